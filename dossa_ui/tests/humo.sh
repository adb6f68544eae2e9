#!/usr/bin/env bash
# Smoke test of velto_dossa under a virtual X server with software OpenGL: the start
# screen (no argument), then the designer started with a template, a project, a CSV file
# and a one-sheet workbook, each with a screenshot.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar
mkdir -p "$salida/archivos"

# The table files are made here: a CSV file and a workbook written by openpyxl.
archivos="$salida/archivos"
cat > "$archivos/ventas_region.csv" <<'CSV'
Region,Categoria,Unidades,Ingreso
Centro,Bebidas,210,7560
Norte,Bebidas,172,6190
Occidente,Botanas,98,3140
Sur,Higiene,73,2780
CSV
/usr/bin/python3 - "$archivos/inventario.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Inventario"
ws.append(["Almacen", "Producto", "Existencias", "Valor"])
for fila in [["Norte", "Cable", 120, 3400.5], ["Sur", "Tubo", 80, 1200.0], ["Centro", "Codo", 45, 310.25]]:
    ws.append(fila)
wb.save(sys.argv[1])
PY

ejecutar "$salida/inicio.png"
ejecutar "$salida/plantilla.png" "$datos/cierre_comercial.vdss"
ejecutar "$salida/proyecto.png" "$datos/resultados_comerciales.vtbr"
ejecutar "$salida/csv.png" "$archivos/ventas_region.csv"
ejecutar "$salida/libro.png" "$archivos/inventario.xlsx"
# The smallest main window in the light theme: the tool bar wraps, nothing overlaps.
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
VELTO_HUMO_TAM=820x520 ejecutar_tras "$salida/minima_clara.png" 4 "$archivos/ventas_region.csv"

revisar_capturas inicio.png plantilla.png proyecto.png csv.png libro.png minima_clara.png
# Every document was opened: the recent files name them.
config="$APPDATA/VudivVelto/VeltoTabro/config.json"
for nombre in cierre_comercial.vdss resultados_comerciales.vtbr ventas_region.csv inventario.xlsx; do
  grep -q "$nombre" "$config" || { echo "$nombre no se abrió"; exit 1; }
done
echo "capturas en $salida"
