#!/usr/bin/env bash
# A user's walk through velto_planca under a virtual X server with a window manager, with real
# pointer and key input (xdotool) on a 1280x800 screen: the welcome screen, the purchase
# requisition chosen in the template gallery, two records captured, one edited, a search, the
# audit and "Solo con errores", a row copied as tab-separated text (read back with xclip), the
# records exported to xlsx (read by openpyxl) and the form to HTML, the records handed to
# velto_tabro when it is built beside the program, the form changed in the designer, saved and
# opened again, and the light theme. Screenshots of every
# screen stay in the output folder.
#   planca_ui/tests/paseo.sh build/test/bin/velto_planca /tmp/paseo_planca
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify xclip wmctrl
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta python3-openpyxl"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
res="$salida/resultados"
mkdir -p "$res"
capturas=()

arrancar "^Velto Planca"
captura 01_bienvenida

# ---- The gallery: the requisition, the first template of "Todas".
clic 414 55
captura 02_galeria
clic 891 263
captura 03_requisicion

# ---- Two records: the requester and the unit cost filled in, then "Guardar registro".
capturar_registro() {
  clic 152 423
  tecla ctrl+a
  escribir "$1"
  clic 152 617
  tecla ctrl+a
  escribir "$2"
  clic 98 718
}
capturar_registro "Ana Ruiz" "250"
capturar_registro "Luis Paz" "99"
captura 04_dos_registros

# ---- The first record edited from the table.
clic 692 199
clic 152 423
tecla ctrl+a
escribir "Ana Ruiz Gomez"
clic 98 718
captura 05_editado

# ---- A search, then the audit with "Solo con errores".
clic 940 141
escribir "gomez"
captura 06_busqueda
tecla ctrl+a
tecla BackSpace
clic 75 85
clic 1049 141
captura 07_solo_con_errores
clic 1049 141

# ---- The second row copied as TSV from its cell's menu.
clic 850 224 3
captura 08_menu_fila
clic 905 302
esperar '[[ "$(portapapeles)" == REQ-2026-007* ]]' 30 "PASEO: la fila no llegó al portapapeles"
portapapeles >"$res/fila.tsv"
py "$res/fila.tsv" <<'PY' || fallo "la fila copiada: $(cat "$res/fila.tsv")"
import sys
campos = open(sys.argv[1], encoding="utf-8").read().split("\t")
assert campos[0] == "REQ-2026-007", campos
assert "Luis Paz" in campos, campos
PY

# ---- Exports: the records to xlsx, the form to HTML, each through the file dialog.
clic 997 55
en_dialogo "$res/registros.xlsx"
esperar_archivo "$res/registros.xlsx"
py "$res/registros.xlsx" <<'PY' || fallo "el libro exportado no lleva los registros"
import openpyxl, sys
h = openpyxl.load_workbook(sys.argv[1]).active
filas = list(h.iter_rows(values_only=True))
assert len(filas) == 3, filas
assert "Ana Ruiz Gomez" in filas[1] and "Luis Paz" in filas[2], filas
PY
clic 1118 55
en_dialogo "$res/formulario.html"
esperar_archivo "$res/formulario.html"
grep -q "Requisici" "$res/formulario.html" || fallo "el HTML no lleva el formulario"
captura 09_exportado

# ---- The records handed to velto_tabro, when it is built beside this program.
if [[ -x "$(dirname "$programa")/velto_tabro" ]]; then
  clic 980 23
  entrega_recibida "^Velto Tabro" velto_tabro
  captura 10_en_tabro
  py "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr" <<'PY' || fallo "el puente hacia velto_tabro no lleva lo esperado"
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(p["tabla"]["filas"]) == 2, p["tabla"]
PY
  wmctrl -c "Velto Tabro"
  esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "PASEO: velto_tabro no se cerró"
fi

# ---- The designer: a number, an NPS scale and a serial code from three palette groups, three
# grid columns, the SKU mask preset and a condition on the department for the serial code; then
# the free canvas auto-arranged, the first card resized and dragged (both snapped to 20 px), the
# "Marketing Creativo" theme, the form saved as .vplc (read by python) and opened again.
clic 190 55
clic 108 288
clic 108 485
clic 108 682
clic 525 140
clic 1090 502
clic 1050 589
clic 1090 711
clic 1040 624
captura 11_disenador_cuadricula
clic 396 140
clic 710 140
arrastrar 606 386 646 426
arrastrar 350 340 500 380
clic 1072 135
clic 1080 522
captura 12_disenador_libre
clic 885 55
en_dialogo "$res/disenado.vplc"
esperar_archivo "$res/disenado.vplc"
py "$res/disenado.vplc" <<'PY' || fallo "el formulario diseñado no se guardó como se diseñó"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
p = d["plantilla"]
v = p["visual"]
assert (v["modo_lienzo"], v["columnas_cuadricula"], v["tema_id"]) == ("Libre", 3, "marketing_creativo"), v
c = p["campos"]
assert len(c) == 12, len(c)
assert (c[0]["pos_x"], c[0]["pos_y"], c[0]["ancho_px"], c[0]["alto_px"]) == (180, 60, 380, 120), c[0]
assert (c[11]["mascara"], c[11]["visible_si_columna"]) == ("SKU-999999", "Departamento"), c[11]
assert d["registros"]["encabezados"][-3:] == ["Cantidad_2", "NPS", "NumeroSerie"], d["registros"]["encabezados"]
assert len(d["registros"]["filas"]) == 2
PY
clic 528 55
en_dialogo "$res/disenado.vplc"
clic 66 55
captura 13_reabierto

# ---- The light theme.
clic 1112 21
captura 14_clara

for f in "${capturas[@]}"; do
  colores=$(identify -format '%k' "$salida/$f.png")
  ((colores > 16)) || fallo "$f: captura casi de un solo color ($colores colores)"
done
echo "paseo completo; capturas en $salida"
