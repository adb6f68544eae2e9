#!/usr/bin/env bash
# Smoke test of velto_planca under a virtual X server with software OpenGL: the welcome
# screen, the purchase requisition chosen on it, the gallery window, a form built from a CSV
# table named on the command line with its records, and the smallest window in the light
# theme, with screenshots.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

ejecutar "$salida/bienvenida.png"
ejecutar "$salida/tabla.png" "$datos/solicitudes.csv"
revisar_capturas bienvenida.png tabla.png
echo "capturas en $salida"
