#!/usr/bin/env bash
# Smoke test of velto_sulko under a virtual X server with software OpenGL: the splash in
# its small window, the welcome screen, then the example workspace loaded by a click on
# "Cargar ejemplo" with its first query run, and the smallest main window.
set -euo pipefail
programa="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/runtime"
chmod 700 "$salida/runtime"
export APPDATA="$salida/appdata"
export XDG_RUNTIME_DIR="$salida/runtime"
export XDG_CACHE_HOME="$salida/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
ejecutar() {
  VELTO_HUMO_CAPTURA="$1" VELTO_HUMO_TRAS="$2" \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$programa" "${@:3}"
}
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

ejecutar "$salida/splash.png" 0.4
[[ -s "$salida/splash.png" ]] || { echo "falta la captura del splash"; exit 1; }
ejecutar "$salida/bienvenida.png" 3
[[ "$(tamano "$salida/bienvenida.png")" != "460x260" ]] || { echo "la captura muestra todavía el splash"; exit 1; }
# "Cargar ejemplo" in the title bar loads the example and runs its console script.
VELTO_HUMO_CLIC="${SULKO_HUMO_CLIC_EJEMPLO:-380,16}" ejecutar "$salida/ejemplo.png" 4
# A JSON file named on the command line opens the connector tab with its preview.
ejecutar "$salida/json.png" 4 "$(dirname "$0")/data/ordenes.json"
# "Crear Tabla Visual" in the tab strip shows the builder.
VELTO_HUMO_CLIC="${SULKO_HUMO_CLIC_CONSTRUCTOR:-307,55}" ejecutar "$salida/constructor.png" 4
VELTO_HUMO_TAM=460x260 ejecutar "$salida/minima.png" 4
[[ "$(tamano "$salida/minima.png")" == "460x260" ]] || { echo "la ventana mínima no mide 460x260"; exit 1; }
if command -v identify >/dev/null; then
  for f in splash.png bienvenida.png ejemplo.png json.png constructor.png minima.png; do
    colores=$(identify -format '%k' "$salida/$f")
    (( colores > 8 )) || { echo "$f: captura de un solo color ($colores colores)"; exit 1; }
  done
fi
echo "capturas en $salida"
