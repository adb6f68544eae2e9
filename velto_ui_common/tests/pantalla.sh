# Shared pieces of the programs' screen tests, sourced by each program's tests/humo.sh and
# tests/paseo.sh once `programa` (the binary) and `salida` (the output folder) are set: a
# clean output folder that holds the program's configuration, a virtual X server of the
# test's own with software OpenGL, input that waits on the program's frames, and the checks
# on the screenshots the program leaves.

# pantalla_requiere <tool>...: the test is skipped (77) where one of them is missing.
pantalla_requiere() {
  local h
  for h in "$@"; do command -v "$h" >/dev/null || { echo "falta $h: la prueba se omite"; exit 77; }; done
}

# Empties the output folder and points the configuration, runtime and cache folders into it,
# with software OpenGL and no leak report at exit. The program appends a byte per frame drawn
# to $VELTO_HUMO_CUADROS, which the input helpers below wait on.
pantalla_entorno() {
  rm -rf "$salida"
  mkdir -p "$salida/appdata" "$salida/runtime" "$salida/cache"
  chmod 700 "$salida/runtime"
  export APPDATA="$salida/appdata"
  export XDG_RUNTIME_DIR="$salida/runtime"
  export XDG_CACHE_HOME="$salida/cache"
  export LIBGL_ALWAYS_SOFTWARE=1
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
  export VELTO_HUMO_CUADROS="$salida/cuadros"
}

# The smoke tests' set-up: pantalla_entorno, the test skipped (77) where there is no Xvfb, no
# xdotool to find the window with or no ImageMagick to look at the screenshots with, and the
# watch on the test's time.
pantalla_preparar() {
  pantalla_requiere Xvfb xdotool identify
  pantalla_entorno
  pantalla_vigilar
}

# pantalla_vigilar: CTest ends a test past its time limit ($VELTO_PRUEBA_LIMITE, which the
# build sets) with nothing said of where it stood. Twenty seconds before that limit, what the
# test is running is printed, with the screen in fallo.png, and the test is ended, so that
# it fails with that report and its exit steps run. The watch is no child of the test's
# shell, which may wait for all its children, and it holds the test's output only to write
# the report: it leaves within a second of the test's end.
pantalla_vigilar() {
  local limite=${VELTO_PRUEBA_LIMITE:-0}
  ((limite > 40)) || return 0
  local principal=$BASHPID fin=$((SECONDS + limite - 20))
  ( (
    local hijos
    while ((SECONDS < fin)); do
      kill -0 "$principal" 2>/dev/null || exit 0
      sleep 1
    done
    exec >>"/proc/$principal/fd/1" 2>&1 || exit 0
    echo "la prueba sigue tras $((limite - 20)) s; lo que tiene en marcha (proceso, segundos, orden):"
    ps -e -o pid=,ppid=,etimes=,args= | awk -v raiz="$principal" '
      { padre[$1] = $2; linea[$1] = $0; orden[NR] = $1 }
      END {
        for (i = 1; i <= NR; i++) {
          p = orden[i]
          for (a = p; a in padre && a != raiz; a = padre[a]) {}
          if (a == raiz && p != raiz) { sub(/^ *[0-9]+ +[0-9]+ +/, "", linea[p]); print "  " p " " linea[p] }
        }
      }'
    foto_fallo
    hijos=$(pgrep -P "$principal" || true)
    kill "$principal" 2>/dev/null || true
    kill $hijos 2>/dev/null || true
  ) </dev/null >/dev/null 2>&1 & )
}

# What to undo when the shell (or the subshell) that asked for it ends: "<shell pid> <command>"
# entries, the latest first. A subshell inherits the list but runs only its own entries. The
# trap calls no function: bash loses track of its function scopes when a subshell made inside
# a function runs one from its exit trap.
pantalla_al_salir=()
al_salir() {
  pantalla_al_salir=("$BASHPID $1" "${pantalla_al_salir[@]}")
  trap 'for e in "${pantalla_al_salir[@]}"; do
          if [[ "${e%% *}" == "$BASHPID" ]]; then eval "${e#* }" >/dev/null 2>&1 || true; fi
        done' EXIT
}

# al_salir_matar <pid>: that process is ended when the shell ends, if it still runs then. Its
# start time is noted now and looked at again then: tests run side by side and process numbers
# come round within minutes, so a number that has since gone to another test's process (whose
# end would fail that test) is left alone.
al_salir_matar() {
  local inicio
  inicio=$(awk '{sub(/^.*[)] /, ""); print $20}' "/proc/$1/stat" 2>/dev/null) || return 0
  [[ -n "$inicio" ]] || return 0
  al_salir "[[ \"\$(awk '{sub(/^.*[)] /, \"\"); print \$20}' /proc/$1/stat 2>/dev/null)\" == '$inicio' ]] && kill $1"
}

# pantalla_servidor <W>x<H>: starts an X server of this shell's own with one screen of that
# size and exports DISPLAY; the server is stopped when the shell ends. Xvfb picks a free
# display itself and writes its number to the pipe once it accepts clients, so two tests
# side by side neither race for a number nor guess how long the start takes. -noreset: by
# default the server resets when its last client leaves, and a program connecting during
# that reset (just after a probe by xdotool) fails with "Failed to open display".
pantalla_servidor() {
  local dir numero=""
  dir=$(mktemp -d)
  mkfifo "$dir/numero"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$dir/numero" >"$dir/xvfb.txt" 2>&1 &
  local pid=$!
  al_salir "kill $pid; wait $pid; rm -rf '$dir'"
  # The server closes the pipe without a number when it cannot start.
  read -r -t 30 numero <"$dir/numero" || true
  if [[ ! "$numero" =~ ^[0-9]+$ ]]; then
    echo "Xvfb no arrancó en 30 s:"
    cat "$dir/xvfb.txt"
    exit 1
  fi
  export DISPLAY=":$numero"
}

# pantalla_paseo: a walk runs on a 1280x800 screen of its own.
pantalla_paseo() { pantalla_servidor 1280x800; }

# pantalla_gestor: starts openbox, a window manager, on this shell's X server (after
# pantalla_servidor), so that the programs get the window manager's close request (Alt+F4,
# wmctrl -c); it is stopped when the shell ends. The test is skipped (77) where openbox or
# wmctrl is missing. Returns once the manager has taken the screen.
pantalla_gestor() {
  pantalla_requiere openbox wmctrl
  openbox --sm-disable >"$salida/openbox.txt" 2>&1 &
  local pid=$!
  al_salir "kill $pid; wait $pid"
  esperar "wmctrl -m >/dev/null 2>&1" 30 "openbox no arrancó en 30 s"
}

# ventana_de <window name>: the id of the first window of that name ("" when there is none).
ventana_de() { xdotool search --name "$1" 2>/dev/null | head -1 || true; }

# entrega_recibida <window name> <program id>: after a hand-off, waits (up to a minute) for
# the other program's window to show past its splash (460x260), checks that the program
# running it is <program id> from the folder of $programa (the suite's programs find each
# other there, in an installation as in the build's bin folder), and leaves its process id
# in $pid_recibido. That program is ended when the shell ends, should the test stop before
# closing it. Not to be called in a subshell, whose end would end the program at once.
pid_recibido=""
entrega_recibida() {
  local nombre="$1" v="" exe
  pid_recibido=""
  [[ -x "$(dirname "$programa")/$2" ]] || { echo "falta $2 junto a $programa: constrúyelo para la entrega"; exit 1; }
  esperar 'v=$(ventana_de "$nombre"); [[ -n "$v" ]] && pid_recibido=$(xdotool getwindowpid "$v" 2>/dev/null)' 60 ||
    { echo "no apareció la ventana $nombre tras la entrega"; exit 1; }
  al_salir_matar "$pid_recibido"
  exe=$(readlink "/proc/$pid_recibido/exe")
  [[ "$exe" == "$(realpath "$(dirname "$programa")")/$2" ]] || { echo "la entrega arrancó $exe"; exit 1; }
  esperar '! xdotool getwindowgeometry "$v" | grep -q "Geometry: 460x260"' 60 "$nombre no pasó de su splash"
}

# cerrar_recibido [window name]: ends the program of the last hand-off, waits for its process
# and its window to go, and gives the keyboard back to the window named (the program under
# test): a click right after the kill would otherwise land on a window still closing.
cerrar_recibido() {
  [[ -n "$pid_recibido" ]] || return 0
  kill "$pid_recibido" 2>/dev/null || true
  esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "el programa de la entrega no terminó"
  pid_recibido=""
  if [[ -n "${1:-}" ]]; then
    local v
    v=$(ventana_de "$1")
    [[ -z "$v" ]] || xdotool windowactivate --sync "$v" 2>/dev/null || true
    esperar_cuadros 3
  fi
}

# esperar <condition> [seconds] [message]: polls a shell condition (up to a minute unless told)
# every tenth of a second, or as often as $pantalla_sondeo says; false at the end, or the test
# fails with the message when one is given.
esperar() {
  local limite=$((SECONDS + ${2:-60}))
  while ((SECONDS < limite)); do
    eval "$1" && return 0
    sleep "${pantalla_sondeo:-0.1}"
  done
  eval "$1" && return 0
  [[ -z "${3:-}" ]] || { echo "$3"; foto_fallo; exit 1; }
  return 1
}

# Frames the program has drawn so far (the size of $VELTO_HUMO_CUADROS).
cuadros_dibujados() { stat -c %s "$VELTO_HUMO_CUADROS" 2>/dev/null || echo 0; }
# esperar_cuadros [n]: waits (up to 30 s) until n more frames (2 unless told) are drawn. Input
# sent before the call is seen by the second of them at the latest: the first may have
# read its events already. An event wakes the program for four frames in a row; past them
# it draws one every tenth of a second while it counts its frames.
esperar_cuadros() {
  local meta=$(($(cuadros_dibujados) + ${1:-2}))
  pantalla_sondeo=0.02 esperar "(( \$(cuadros_dibujados) >= $meta ))" 30 "el programa no dibujó ${1:-2} cuadros en 30 s"
}

# esperar_calma [seconds]: waits (up to a minute unless told) for the program to be at rest:
# three more frames drawn, so that input sent before has been seen and a job it starts has
# shown in a frame, and the latest frame not animating a job's overlay.
esperar_calma() {
  local meta=$(($(cuadros_dibujados) + 3))
  pantalla_sondeo=0.02 esperar "(( \$(cuadros_dibujados) >= $meta )) && [[ \$(tail -c 1 '$VELTO_HUMO_CUADROS') == . ]]" \
    "${1:-60}" "el programa no quedó en reposo en ${1:-60} s"
}

# pulsar <x> <y> [button]: a click at a point of the screen, each event in a frame of its
# own: the toolkit reads what is down once a frame, so a press and release inside one frame
# would go unseen. Two presses are kept 0.35 s apart so that they never make a double click.
pantalla_ultima_pulsacion=0
pulsar() {
  xdotool mousemove "$1" "$2"
  esperar_cuadros
  local falta=$((pantalla_ultima_pulsacion + 350000 - ${EPOCHREALTIME/[.,]/}))  # microseconds
  ((falta <= 0)) || sleep "$(printf '0.%06d' "$falta")"
  xdotool mousedown "${3:-1}"
  pantalla_ultima_pulsacion=${EPOCHREALTIME/[.,]/}
  esperar_cuadros
  xdotool mouseup "${3:-1}"
}
# clic <x> <y> [button]: pulsar, then the frames that draw what it did (a window it opens shows
# from its second frame: captures wait two frames more).
clic() { pulsar "$@"; esperar_cuadros 3; }
# clic_con <key> <x> <y>: clic with a key (shift, ctrl) held down.
clic_con() {
  xdotool keydown "$1"
  esperar_cuadros
  clic "$2" "$3"
  xdotool keyup "$1"
  esperar_cuadros 3
}
# mover <x> <y>: the pointer moved there (a hover, or out of the way), then drawn.
mover() { xdotool mousemove "$1" "$2"; esperar_cuadros 4; }
# puntero_agil <x> <y> <what>: the pointer moved 30 times from there (12 right and 9 down
# each time), each move seen in a frame; the test fails when the 30 take over 20 s, as
# over a large document whose frames grow with it.
puntero_agil() {
  local i inicio=$SECONDS
  for ((i = 1; i <= 30; i++)); do
    xdotool mousemove $(($1 + i * 12)) $(($2 + i * 9))
    esperar_cuadros 2
  done
  ((SECONDS - inicio <= 20)) || fallo "30 movimientos del puntero sobre $3 tardaron $((SECONDS - inicio)) s"
}
# arrastrar <x1> <y1> <x2> <y2>: the left button pressed at one point, moved through the
# middle to the other and released there, each step in a frame of its own.
arrastrar() {
  xdotool mousemove "$1" "$2"; esperar_cuadros; xdotool mousedown 1; esperar_cuadros
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)); esperar_cuadros
  xdotool mousemove "$3" "$4"; esperar_cuadros; xdotool mouseup 1; esperar_cuadros 3
}
# tecla <keys>: a key or a combination such as ctrl+shift+s, pressed in order and released in
# reverse, each in a frame of its own, then the frames that draw what it did.
tecla() {
  local teclas k
  IFS=+ read -ra teclas <<<"$1"
  for k in "${teclas[@]}"; do xdotool keydown "$k"; esperar_cuadros; done
  for ((k = ${#teclas[@]} - 1; k >= 0; k--)); do xdotool keyup "${teclas[k]}"; esperar_cuadros; done
  esperar_cuadros 3
}
# alt_f4: the window manager's close shortcut as a hurried hand types it, Alt let go before
# F4: the window manager holds the keyboard from the F4 press on, so the program never
# sees Alt's release.
alt_f4() {
  xdotool keydown alt; esperar_cuadros
  xdotool keydown F4; esperar_cuadros
  xdotool keyup alt; esperar_cuadros
  xdotool keyup F4
  esperar_cuadros 3
}
# escribir <text>: typed (the toolkit queues characters), then drawn.
escribir() { xdotool type --delay 12 "$1"; esperar_cuadros 3; }
# rueda <x> <y> <steps> [button]: the wheel turned down (5) or up (4) over a point.
rueda() {
  local i
  xdotool mousemove "$1" "$2"
  esperar_cuadros
  for ((i = 0; i < $3; i++)); do xdotool click "${4:-5}"; esperar_cuadros 1; done
  esperar_cuadros 3
}
# foto <name>: a screenshot of the whole screen to <name>.png in the output folder, once two
# more frames have been drawn.
foto() { esperar_cuadros 2; import -window root "$salida/$1.png"; }
# The theme switch's checks: `antes=$(config_sin_tema "$config" [key...])` before the click,
# `comprobar_tema "$config" Claro "$antes" [key...]` after it: the shared configuration holds
# that theme, and no key but "tema" (and the keys named, which the same step may change) has
# changed.
config_sin_tema() {
  local filtro="del(.tema" k
  for k in "${@:2}"; do filtro+=", .$k"; done
  jq -S "$filtro)" "$1"
}
comprobar_tema() {
  [[ "$(jq -r .tema "$1")" == "$2" ]] || fallo "el tema guardado es $(jq -r .tema "$1")"
  [[ "$(config_sin_tema "$1" "${@:4}")" == "$3" ]] || fallo "el tema cambió otras claves: $(cat "$1")"
}
# foto_fallo: the screen as a failing test left it, in fallo.png beside the test's other
# screenshots.
foto_fallo() { [[ -n "${DISPLAY:-}" && -n "${salida:-}" ]] && import -window root "$salida/fallo.png" 2>/dev/null || true; }
# portapapeles: the X clipboard's text; esperar_portapapeles <text>: until it holds that text.
portapapeles() { xclip -o -selection clipboard 2>/dev/null || true; }
esperar_portapapeles() {
  esperar "[[ \"\$(portapapeles)\" == $(printf '%q' "$1") ]]" 20 || {
    echo "portapapeles: '$(portapapeles)' en lugar de '$1'"
    exit 1
  }
}
# portapapeles_es <pattern> <what>: waits (up to 20 s) for the clipboard to match the shell
# pattern (a copy reaches the X clipboard a few frames after its click), else the test fails
# naming what was copied and what the clipboard holds.
portapapeles_es() {
  local patron="$1"
  esperar '[[ "$(portapapeles)" == $patron ]]' 20 || fallo "$2: '$(portapapeles)'"
}

# esperar_reciente <file name>: waits (up to a minute) for a load or a save to be installed,
# which puts its file at the head of the suite's recent files, then for the program to rest.
esperar_reciente() {
  esperar "/usr/bin/python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))[\"archivos_recientes\"]
sys.exit(not r or not r[0].endswith(\"/\" + sys.argv[2]))' '$APPDATA/VudivVelto/VeltoTabro/config.json' '$1' 2>/dev/null" \
    60 "no se instaló $1"
  esperar_calma
}

# ---- A walk's helpers (tests/paseo.sh), once $pid_programa holds the program's process id.
# fallo <message>: the test fails with it. vivo: fails the test once the program has ended.
# captura <name>: a screenshot with the pointer out of the way once the program is at rest,
# listed in $capturas. esperar_archivo <path>: waits for a file a step writes, then for
# rest. en_dialogo <path>: answers the in-app file dialog, which opens with its name box
# focused (the path replaces what it holds). py: python3 on the script given on stdin.
pid_programa=""
capturas=()
fallo() {
  echo "PASEO: $*" >&2
  foto_fallo
  exit 1
}
vivo() { kill -0 "$pid_programa" 2>/dev/null || fallo "el programa terminó (ver $salida/salida.txt)"; }
captura() {
  mover 1270 700
  esperar_calma
  foto "$1"
  capturas+=("$1")
  vivo
}
esperar_archivo() { esperar "[[ -s '$1' ]]" 60 "PASEO: no se escribió $1"; esperar_calma; }
# arrancar <window name>: $programa started in the background, its output added to
# $salida/salida.txt, its id in $pid_programa; returns once its main window is up.
arrancar() {
  "$programa" >>"$salida/salida.txt" 2>&1 &
  pid_programa=$!
  al_salir_matar "$pid_programa"
  ventana_principal "$1" >/dev/null || fallo "la ventana principal no apareció"
}
en_dialogo() {
  tecla ctrl+a
  escribir "$1"
  tecla Return
  esperar_calma
}
py() { /usr/bin/python3 - "$@"; }

# ventana_principal <window name>: waits (up to a minute) for the main window to take its
# working size after the splash, moves it to the screen's corner and prints its id. Moving
# it earlier is undone by the splash, which centres itself on its first frame.
ventana_principal() {
  local v=""
  tamano_principal() {
    v=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$v" ]] && xdotool getwindowgeometry "$v" | grep -q "Geometry: 1280x800"
  }
  esperar "tamano_principal '$1'" 60 || return 1
  xdotool windowmove "$v" 0 0
  esperar_cuadros 4 >&2
  echo "$v"
}

# sin_ventana <pid> <frames>: what became of a program whose main window never showed, started
# when <frames> had been drawn: the frames it drew, its exit status when it has ended, the
# windows the server holds otherwise, and any crash report it wrote.
sin_ventana() {
  local estado cuadros=$(($(cuadros_dibujados) - $2))
  if kill -0 "$1" 2>/dev/null; then
    echo "el programa sigue en marcha tras $cuadros cuadros; ventanas:"
    local v
    for v in $(xdotool search --name . 2>/dev/null); do
      echo "  $v '$(xdotool getwindowname "$v" 2>/dev/null)' $(xdotool getwindowgeometry "$v" 2>/dev/null | grep Geometry)"
    done
    foto_fallo
    # Where its threads stand, for a program that hangs: the program is the child of timeout.
    local hijo
    hijo=$(pgrep -P "$1" | head -1)
    if command -v gdb >/dev/null && [[ -n "$hijo" ]]; then
      timeout 30 gdb -p "$hijo" -batch -ex "thread apply all bt 30" 2>/dev/null | grep -E '^(Thread|#)' | head -200 || true
    fi
  else
    wait "$1" && estado=0 || estado=$?
    echo "el programa terminó con el código $estado tras $cuadros cuadros"
  fi
  find "$APPDATA" -name 'crash_*.txt' -exec sh -c 'echo "--- $1"; head -c 4000 "$1"' _ {} \; 2>/dev/null || true
}

# acciones <action>...: plays, in order, "clic X Y [BUTTON]" (1 primary, 3 secondary), "puntero X Y"
# (the pointer moved there) and "rueda X Y N" (N wheel steps down there) in screen coordinates,
# which are the window's once ventana_principal has moved it to the corner, "tecla K" (see tecla),
# "clic_con KEY X Y" (see clic_con) and "escribir TEXT" (the rest of the action typed).
acciones() {
  local a tipo x y n
  for a in "$@"; do
    read -r tipo x y n <<<"$a"
    case "$tipo" in
      clic) clic "$x" "$y" "${n:-1}" ;;
      clic_con) clic_con "$x" "$y" "$n" ;;
      escribir) escribir "${a#escribir }" ;;
      rueda) rueda "$x" "$y" "$n" ;;
      tecla) tecla "$x" ;;
      puntero) xdotool mousemove "$x" "$y"; esperar_cuadros ;;
      *) echo "acción desconocida: $a"; exit 1 ;;
    esac
  done
}

# ejecutar <screenshot> [--reciente NAME] [--accion ACTION]... [arguments...]: runs the
# program on a fresh virtual screen; once its main window is up (and the file NAME is
# installed, when asked: esperar_reciente), the actions are played (see acciones); once the
# program is at rest, no job running, the screenshot is asked for, and the program takes it
# and quits.
ejecutar() {
  local captura="$1" reciente="" acciones_previas=()
  shift
  while [[ "${1:-}" == --reciente || "${1:-}" == --accion ]]; do
    if [[ "$1" == --reciente ]]; then reciente="$2"; else acciones_previas+=("$2"); fi
    shift 2
  done
  local pedido="${captura%.png}.pedido"
  (
    pantalla_servidor 1600x1000
    rm -f "$pedido"
    local antes
    antes=$(cuadros_dibujados)
    VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_PEDIDO="$pedido" timeout 90 "$programa" "$@" &
    pid=$!
    al_salir_matar "$pid"
    ventana_principal "^Velto" >/dev/null || { echo "no apareció la ventana principal"; sin_ventana "$pid" "$antes"; exit 1; }
    [[ -z "$reciente" ]] || esperar_reciente "$reciente"
    acciones "${acciones_previas[@]}"
    esperar_calma
    touch "$pedido"
    wait "$pid"
  ) || { local estado=$?; echo "$(basename "$programa") terminó con el código $estado al capturar $(basename "$captura")"; exit 1; }
}

# ejecutar_tras <screenshot> <seconds> [arguments...]: runs the program on a fresh virtual
# screen; it saves the screenshot that many seconds after its first frame and quits. For the
# captures the program sets up itself by the clock: VELTO_HUMO_TAM (the window held to a
# size from half that time) and VELTO_HUMO_SPLASH (a splash frame, whatever the seconds).
ejecutar_tras() {
  local captura="$1" tras="$2"
  shift 2
  (
    pantalla_servidor 1600x1000
    VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_TRAS="$tras" timeout 90 "$programa" "$@"
  ) || { local estado=$?; echo "$(basename "$programa") terminó con el código $estado al capturar $(basename "$captura")"; exit 1; }
}

# A PNG's size as WIDTHxHEIGHT, read from its header.
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

# Fails on a screenshot of one flat colour (nothing was drawn), and where ImageMagick's
# identify is missing: a test that cannot look at its screenshots does not pass.
revisar_colores() {
  command -v identify >/dev/null || { echo "falta identify (ImageMagick) para revisar las capturas"; exit 1; }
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
