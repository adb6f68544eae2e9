#!/usr/bin/env bash
# Smoke test of velto_tabro under a virtual X server with software OpenGL: opens
# ventas.csv and takes a screenshot of the splash, then one of the main window after
# the load has arrived, then one of the smallest window after a click on its title bar.
set -euo pipefail
programa="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
datos="$(cd "$(dirname "$0")/data" && pwd)"
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/runtime"
chmod 700 "$salida/runtime"
export APPDATA="$salida/appdata"
export XDG_RUNTIME_DIR="$salida/runtime"
export XDG_CACHE_HOME="$salida/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# ejecutar <captura> <seconds after the first frame | splash:<n> for the splash's n-th frame>
ejecutar() {
  local cuando=(VELTO_HUMO_TRAS="$2")
  [[ "$2" != splash:* ]] || cuando=(VELTO_HUMO_SPLASH="${2#splash:}")
  env VELTO_HUMO_CAPTURA="$1" "${cuando[@]}" \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$programa" "$datos/ventas.csv"
}
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

# First the splash in its small window (its third frame, however slow the machine), then the
# main window with the table.
ejecutar "$salida/splash.png" splash:3
[[ -s "$salida/splash.png" ]] || { echo "falta la captura del splash"; exit 1; }
[[ "$(tamano "$salida/splash.png")" == "460x260" ]] || { echo "el splash no mide 460x260"; exit 1; }
ejecutar "$salida/ventas.png" 4

# The smallest main window after a click on its title bar: the caption buttons stay in view
# and the ribbon's rows wrap.
VELTO_HUMO_TAM=460x260 VELTO_HUMO_CLIC=180,25 ejecutar "$salida/minima.png" 5
[[ "$(tamano "$salida/minima.png")" == "460x260" ]] || { echo "la ventana mínima no mide 460x260"; exit 1; }

[[ -s "$salida/ventas.png" ]] || { echo "falta la captura"; exit 1; }
tamano=$(tamano "$salida/ventas.png")
# After the splash the window has grown from 460x260 into the main window.
[[ "$tamano" != "460x260" ]] || { echo "la captura muestra todavía el splash"; exit 1; }
if command -v identify >/dev/null; then
  for f in splash.png ventas.png minima.png; do
    colores=$(identify -format '%k' "$salida/$f")
    (( colores > 8 )) || { echo "$f: captura de un solo color ($colores colores)"; exit 1; }
  done
fi
# The recent-files list records the loaded file once the load has been installed.
grep -q "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json || { echo "la carga no se instaló"; exit 1; }
echo "captura en $salida/ventas.png ($tamano)"
