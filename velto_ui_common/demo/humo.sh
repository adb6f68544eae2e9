#!/usr/bin/env bash
# Smoke test of the suite's window shell: runs the demo under a virtual X server with
# software OpenGL, lets it take its screenshots and checks their sizes.
set -euo pipefail
demo="$1"
salida="$2"
source "$(dirname "$0")/../tests/pantalla.sh"
pantalla_requiere Xvfb identify
pantalla_entorno
cd "$(dirname "$0")"
pantalla_servidor 1600x1000
timeout 90 "$demo" --humo "$salida" || { echo "la demostración terminó con el código $?"; exit 1; }

revisar_tamano() {
  local archivo="$salida/$1" esperado="$2"
  [[ -s "$archivo" ]] || { echo "falta $archivo"; exit 1; }
  local t; t=$(tamano "$archivo")
  [[ "$t" == "$esperado" ]] || { echo "$1: $t, se esperaba $esperado"; exit 1; }
}
revisar_tamano splash.png 460x260
for f in bienvenida.png bienvenida_claro.png dialogo.png grid.png grafico_barras.png grafico_lineas.png grafico_dispersion.png carga.png; do
  revisar_tamano "$f" 1280x800
done
# A screenshot of one flat colour means nothing was drawn.
cd "$salida"
revisar_colores *.png
echo "capturas en $salida"
