#!/usr/bin/env bash
# Smoke test of velto_dossa under a virtual X server with software OpenGL: the start
# screen (no argument), then the designer started with a template, a project, a CSV file
# and a one-sheet workbook, each with a screenshot.
set -euo pipefail
programa="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
datos="$(cd "$(dirname "$0")/data" && pwd)"
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/runtime" "$salida/archivos"
chmod 700 "$salida/runtime"
export APPDATA="$salida/appdata"
export XDG_RUNTIME_DIR="$salida/runtime"
export XDG_CACHE_HOME="$salida/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
ejecutar() {
  local captura="$1" tras="$2"
  shift 2
  VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_TRAS="$tras" \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$programa" "$@"
}
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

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

ejecutar "$salida/inicio.png" 3
ejecutar "$salida/plantilla.png" 3 "$datos/cierre_comercial.vdss"
ejecutar "$salida/proyecto.png" 4 "$datos/resultados_comerciales.vtbr"
ejecutar "$salida/csv.png" 4 "$archivos/ventas_region.csv"
ejecutar "$salida/libro.png" 4 "$archivos/inventario.xlsx"
# The smallest main window in the light theme: the tool bar wraps, nothing overlaps.
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
VELTO_HUMO_TAM=820x520 ejecutar "$salida/minima_clara.png" 4 "$archivos/ventas_region.csv"

for f in inicio.png plantilla.png proyecto.png csv.png libro.png minima_clara.png; do
  [[ -s "$salida/$f" ]] || { echo "falta la captura $f"; exit 1; }
  [[ "$(tamano "$salida/$f")" != "460x260" ]] || { echo "$f muestra todavía el splash"; exit 1; }
  if command -v identify >/dev/null; then
    colores=$(identify -format '%k' "$salida/$f")
    (( colores > 8 )) || { echo "$f: captura de un solo color ($colores colores)"; exit 1; }
  fi
done
# Every document was opened: the recent files name them.
config="$APPDATA/VudivVelto/VeltoTabro/config.json"
for nombre in cierre_comercial.vdss resultados_comerciales.vtbr ventas_region.csv inventario.xlsx; do
  grep -q "$nombre" "$config" || { echo "$nombre no se abrió"; exit 1; }
done
echo "capturas en $salida"
