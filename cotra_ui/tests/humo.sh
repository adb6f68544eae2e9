#!/usr/bin/env bash
# Smoke test of velto_cotra under a virtual X server with software OpenGL: a screenshot of
# the welcome screen (no arguments), then one of the results of the two sample tables with
# the first row's detail open.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

ejecutar "$salida/bienvenida.png"
ejecutar "$salida/resultados.png" "$datos/inventario_octubre.csv" "$datos/inventario_noviembre.csv"
# The smallest main window in the light theme: the toolbar wraps, nothing overlaps.
mkdir -p "$APPDATA/VudivVelto/VeltoTabro"
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
VELTO_HUMO_TAM=820x520 ejecutar_tras "$salida/minima_clara.png" 4 "$datos/inventario_octubre.csv" "$datos/inventario_noviembre.csv"

revisar_capturas bienvenida.png resultados.png minima_clara.png
# Both tables were installed: the recent files name them.
grep -q "inventario_noviembre.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json || { echo "las tablas no se cargaron"; exit 1; }
echo "capturas en $salida"
