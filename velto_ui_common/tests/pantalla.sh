# Shared pieces of the programs' screen tests, sourced by each program's tests/humo.sh and
# tests/paseo.sh once `programa` (the binary) and `salida` (the output folder) are set: a
# clean output folder that holds the program's configuration, a virtual X server with
# software OpenGL, and the checks on the screenshots the program leaves.

# Empties the output folder and points the configuration, runtime and cache folders into it,
# with software OpenGL and no leak report at exit.
pantalla_entorno() {
  rm -rf "$salida"
  mkdir -p "$salida/appdata" "$salida/runtime" "$salida/cache"
  chmod 700 "$salida/runtime"
  export APPDATA="$salida/appdata"
  export XDG_RUNTIME_DIR="$salida/runtime"
  export XDG_CACHE_HOME="$salida/cache"
  export LIBGL_ALWAYS_SOFTWARE=1
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
}

# The smoke tests' set-up: pantalla_entorno, the test skipped (77) where there is no xvfb-run.
pantalla_preparar() {
  command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
  pantalla_entorno
}

# pantalla_paseo <script> [arguments...]: a walk runs itself again, once, inside a virtual X
# server of its own with a 1280x800 screen; inside it this returns.
pantalla_paseo() {
  if [[ "${VELTO_PASEO_EN_PANTALLA:-}" != 1 ]]; then
    VELTO_PASEO_EN_PANTALLA=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
  fi
}

# ventana_principal <window name>: waits (up to a minute) for the main window to take its
# working size after the splash, moves it to the screen's corner and prints its id. Moving
# it earlier is undone by the splash, which centres itself on its first frame.
ventana_principal() {
  local v="" i
  for ((i = 0; i < 240; i++)); do
    v=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$v" ]] && xdotool getwindowgeometry "$v" | grep -q "Geometry: 1280x800" && break
    v=""
    sleep 0.25
  done
  [[ -n "$v" ]] || return 1
  xdotool windowmove "$v" 0 0
  sleep 1
  echo "$v"
}

# ejecutar <screenshot> <seconds> [arguments...]: runs the program on a fresh virtual screen;
# it saves the screenshot that many seconds after its first frame and quits.
ejecutar() {
  local captura="$1" tras="$2"
  shift 2
  VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_TRAS="$tras" \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$programa" "$@"
}

# A PNG's size as WIDTHxHEIGHT, read from its header.
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

# Fails on a screenshot of one flat colour (nothing was drawn); needs ImageMagick's identify.
revisar_colores() {
  command -v identify >/dev/null || return 0
  local f colores
  for f in "$@"; do
    colores=$(identify -format '%k' "$salida/$f")
    (( colores > 8 )) || { echo "$f: captura de un solo color ($colores colores)"; exit 1; }
  done
}

# Every named screenshot in the output folder exists, shows the main window rather than the
# splash, and is not of one colour.
revisar_capturas() {
  local f
  for f in "$@"; do
    [[ -s "$salida/$f" ]] || { echo "falta la captura $f"; exit 1; }
    [[ "$(tamano "$salida/$f")" != "460x260" ]] || { echo "$f muestra todavía el splash"; exit 1; }
    revisar_colores "$f"
  done
}
