#!/usr/bin/env bash
# Smoke test of velto_planca under a virtual X server with software OpenGL: the welcome
# screen, the requisition example chosen on it, the template gallery, the floating form and the
# survey mode, the designer on both canvases with both tabs of its property panel, a form built
# from a CSV
# table named on the command line with its records, and the smallest window in the light
# theme, with screenshots.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

ejecutar "$salida/bienvenida.png"
# The example card of the welcome screen: the purchase requisition ready for capture.
ejecutar "$salida/plantilla.png" --accion "clic 775 384"
# The gallery window over it, filtered by "Compras / Inv.".
ejecutar "$salida/galeria.png" --accion "clic 775 384" --accion "clic 414 55"
# The form floating over the records table, and the survey mode without the table.
ejecutar "$salida/flotante.png" --accion "clic 775 384" --accion "clic 402 152"
ejecutar "$salida/encuesta.png" --accion "clic 775 384" --accion "clic 506 152"
# The designer: a number inserted from the palette onto the grid canvas (the "Componente"
# tab shows it); then the free canvas auto-arranged, with the "Formulario y Estilo" tab.
ejecutar "$salida/disenador_cuadricula.png" --accion "clic 775 384" --accion "clic 190 55" --accion "clic 108 288"
ejecutar "$salida/disenador_libre.png" --accion "clic 775 384" --accion "clic 190 55" --accion "clic 396 140" \
  --accion "clic 710 140" --accion "clic 1072 135"
ejecutar "$salida/tabla.png" --reciente solicitudes.csv "$datos/solicitudes.csv"
# The smallest main window in the light theme: the toolbar wraps, nothing overlaps.
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
VELTO_HUMO_TAM=820x520 ejecutar_tras "$salida/minima_clara.png" 4 "$datos/solicitudes.csv"
revisar_capturas bienvenida.png plantilla.png galeria.png flotante.png encuesta.png disenador_cuadricula.png \
  disenador_libre.png tabla.png minima_clara.png
grep -q "solicitudes.csv" "$APPDATA/VudivVelto/VeltoTabro/config.json" || { echo "la tabla no se abrió"; exit 1; }
echo "capturas en $salida"
