#!/usr/bin/env bash
# Screenshots of the sheet's analysis tools under a virtual X server with software OpenGL:
# the statistics tab with each chart kind, the cross-tab window as table and as bars, the
# formula dictionary in both languages, the step debugger, the formula-engine window and the profile panel.
# Each must exist, be 1280x800 and hold more than a handful of colours.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)/analisis_ventas.csv"
pantalla_preparar
for escena in histograma frecuencias linea dispersion cruce cruce_barras diccionario diccionario_en depurador motor perfil; do
  ( pantalla_servidor 1400x900; timeout 120 "$programa" "$datos" "$escena" "$salida/$escena.png" ) ||
    { echo "$escena: el programa terminó con el código $?"; exit 1; }
  [[ -s "$salida/$escena.png" ]] || { echo "falta la captura $escena"; exit 1; }
  [[ "$(tamano "$salida/$escena.png")" == "1280x800" ]] || { echo "$escena no mide 1280x800"; exit 1; }
  revisar_colores "$escena.png"
done
echo "capturas en $salida"
