#!/usr/bin/env bash
# Smoke test of velto_ferzo. Without a display the program says why it cannot start and ends
# with code 1. Under a virtual X server with software OpenGL: the splash, the welcome status,
# a profile, a folder and a PDF named on the command line (each starting its job; only the
# first argument counts), the OCR demo and the folder mode in both themes, and a CSV table
# with the send buttons in both themes. The user's walk through every panel, the exports,
# the hand-offs and the close question is tests/paseo.sh.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_entorno

codigo=0
env -u DISPLAY -u WAYLAND_DISPLAY "$programa" 2>"$salida/errores.txt" >/dev/null || codigo=$?
[[ $codigo == 1 ]] || { echo "sin pantalla: código $codigo"; exit 1; }
grep -q "^Error: " "$salida/errores.txt" || { echo "sin pantalla: $(cat "$salida/errores.txt")"; exit 1; }

pantalla_requiere Xvfb xdotool identify
archivos="$salida/archivos"
mkdir -p "$archivos/lote"
printf 'Producto,Importe\nCable,12.5\nTubo,3\nCodo,1.25\n' >"$archivos/ventas.csv"
cp "$archivos/ventas.csv" "$archivos/lote/enero.csv"
printf '%%PDF-1.4\n%%%%EOF\n' >"$archivos/factura.pdf"
/usr/bin/python3 - "$archivos" <<'PY'
import json, os, sys
d = sys.argv[1]
perfil = {"version": 1, "nombre": "Cierre Mensual", "modo": "Carpetas", "ruta_carpeta": os.path.join(d, "lote")}
json.dump(perfil, open(os.path.join(d, "cierre.vfrz"), "w"), indent=2)
PY
config="$APPDATA/VudivVelto/VeltoTabro/config.json"

VELTO_HUMO_SPLASH=3 ejecutar_tras "$salida/splash.png" 1
[[ "$(tamano "$salida/splash.png")" == "460x260" ]] || { echo "splash.png no muestra el splash"; exit 1; }
revisar_colores splash.png
ejecutar "$salida/bienvenida.png"
# The profile: read in the background, its linked folder listed, remembered as a recent file.
ejecutar "$salida/perfil.png" --reciente cierre.vfrz "$archivos/cierre.vfrz"
# A folder: the folder mode and its scan.
ejecutar "$salida/carpeta.png" "$archivos/lote/"
# The OCR demonstration from the welcome screen's first card.
ejecutar "$salida/ocr.png" --accion "clic 865 353"
# A PDF, with a second argument that is ignored.
ejecutar "$salida/pdf.png" --reciente factura.pdf "$archivos/factura.pdf" "$archivos/ventas.csv"
/usr/bin/python3 - "$config" <<'PY'
import json, sys
recientes = json.load(open(sys.argv[1]))["archivos_recientes"]
assert recientes[0].endswith("/factura.pdf"), recientes
assert not any(r.endswith("/ventas.csv") for r in recientes), recientes
PY
# The converter with a table in the dark theme.
ejecutar "$salida/conversor.png" --reciente ventas.csv "$archivos/ventas.csv"
# A table in the light theme: the send buttons show in the title row.
/usr/bin/python3 - "$config" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
ejecutar "$salida/tabla_clara.png" --reciente ventas.csv "$archivos/ventas.csv"
ejecutar "$salida/ocr_clara.png" --accion "clic 865 353"
ejecutar "$salida/carpeta_clara.png" "$archivos/lote/"

revisar_capturas conversor.png ocr.png ocr_clara.png carpeta_clara.png bienvenida.png perfil.png carpeta.png pdf.png tabla_clara.png
echo "capturas en $salida"
