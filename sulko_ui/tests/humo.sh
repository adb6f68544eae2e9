#!/usr/bin/env bash
# Smoke test of velto_sulko under a virtual X server with software OpenGL: the splash in
# its small window, the welcome screen, then the example workspace loaded by a click on
# "Cargar ejemplo" with its first query run, and the smallest main window.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_preparar

VELTO_HUMO_SPLASH=3 ejecutar_tras "$salida/splash.png" 4
[[ -s "$salida/splash.png" ]] || { echo "falta la captura del splash"; exit 1; }
ejecutar "$salida/bienvenida.png"
[[ "$(tamano "$salida/bienvenida.png")" != "460x260" ]] || { echo "la captura muestra todavía el splash"; exit 1; }
# "Cargar ejemplo" in the title bar loads the example and runs its console script.
clic_ejemplo="${SULKO_HUMO_CLIC_EJEMPLO:-380,16}"
ejecutar "$salida/ejemplo.png" --accion "clic ${clic_ejemplo/,/ }"
# A JSON file named on the command line opens the connector tab with its preview.
ejecutar "$salida/json.png" "$(dirname "$0")/data/ordenes.json"
# "Crear Tabla Visual" in the tab strip shows the builder.
clic_constructor="${SULKO_HUMO_CLIC_CONSTRUCTOR:-307,55}"
ejecutar "$salida/constructor.png" --accion "clic ${clic_constructor/,/ }"
VELTO_HUMO_TAM=460x260 ejecutar_tras "$salida/minima.png" 4
[[ "$(tamano "$salida/minima.png")" == "460x260" ]] || { echo "la ventana mínima no mide 460x260"; exit 1; }
revisar_colores splash.png bienvenida.png ejemplo.png json.png constructor.png minima.png
echo "capturas en $salida"
