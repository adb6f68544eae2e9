#!/usr/bin/env bash
# Screenshots of the sheet's analysis tools under a virtual X server with software OpenGL:
# the statistics tab with each chart kind, the cross-tab window as table and as bars, the
# formula dictionary in both languages, the step debugger, the formula-engine window and the profile panel.
# Each must exist, be 1280x800 and hold more than a handful of colours.
set -euo pipefail
programa="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
datos="$(cd "$(dirname "$0")/data" && pwd)/analisis_ventas.csv"
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/runtime"
chmod 700 "$salida/runtime"
export APPDATA="$salida/appdata"
export XDG_RUNTIME_DIR="$salida/runtime"
export XDG_CACHE_HOME="$salida/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
for escena in histograma frecuencias linea dispersion cruce cruce_barras diccionario diccionario_en depurador motor perfil; do
  timeout 120 xvfb-run -a -s "-screen 0 1400x900x24" "$programa" "$datos" "$escena" "$salida/$escena.png"
  [[ -s "$salida/$escena.png" ]] || { echo "falta la captura $escena"; exit 1; }
  [[ "$(tamano "$salida/$escena.png")" == "1280x800" ]] || { echo "$escena no mide 1280x800"; exit 1; }
  if command -v identify >/dev/null; then
    colores=$(identify -format '%k' "$salida/$escena.png")
    (( colores > 8 )) || { echo "$escena: captura de un solo color ($colores colores)"; exit 1; }
  fi
done
echo "capturas en $salida"
