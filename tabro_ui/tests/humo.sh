#!/usr/bin/env bash
# Smoke test of velto_tabro under a virtual X server with software OpenGL: opens
# ventas.csv and takes a screenshot of the splash, then one of the main window after
# the load has arrived, then one of the smallest window after a click on its title bar.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

# First the splash in its small window (its third frame, however slow the machine), then the
# main window with the table.
VELTO_HUMO_SPLASH=3 ejecutar_tras "$salida/splash.png" 4 "$datos/ventas.csv"
[[ -s "$salida/splash.png" ]] || { echo "falta la captura del splash"; exit 1; }
[[ "$(tamano "$salida/splash.png")" == "460x260" ]] || { echo "el splash no mide 460x260"; exit 1; }
ejecutar "$salida/ventas.png" "$datos/ventas.csv"

# The smallest main window after a click on its title bar: the caption buttons stay in view
# and the ribbon's rows wrap.
VELTO_HUMO_TAM=460x260 VELTO_HUMO_CLIC=180,25 ejecutar_tras "$salida/minima.png" 5 "$datos/ventas.csv"
[[ "$(tamano "$salida/minima.png")" == "460x260" ]] || { echo "la ventana mínima no mide 460x260"; exit 1; }

# After the splash the window has grown from 460x260 into the main window.
revisar_capturas ventas.png
revisar_colores splash.png minima.png
# The recent-files list records the loaded file once the load has been installed.
grep -q "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json || { echo "la carga no se instaló"; exit 1; }
echo "captura en $salida/ventas.png ($(tamano "$salida/ventas.png"))"
