#!/usr/bin/env bash
# Smoke test of the suite's window shell: runs the demo under a virtual X server with
# software OpenGL, lets it take its screenshots and checks their sizes.
set -euo pipefail
demo="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
rm -rf "$salida"
mkdir -p "$salida"
cd "$(dirname "$0")"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$demo" --humo "$salida"

tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
esperar() {
  local archivo="$salida/$1" esperado="$2"
  [[ -s "$archivo" ]] || { echo "falta $archivo"; exit 1; }
  local t; t=$(tamano "$archivo")
  [[ "$t" == "$esperado" ]] || { echo "$1: $t, se esperaba $esperado"; exit 1; }
}
esperar splash.png 460x260
for f in bienvenida.png bienvenida_claro.png dialogo.png grid.png grafico_barras.png grafico_lineas.png grafico_dispersion.png carga.png; do
  esperar "$f" 1280x800
done
# A screenshot of one flat colour means nothing was drawn.
if command -v identify >/dev/null; then
  for f in "$salida"/*.png; do
    colores=$(identify -format '%k' "$f")
    (( colores > 8 )) || { echo "$f: solo $colores colores"; exit 1; }
  done
fi
echo "capturas en $salida"
