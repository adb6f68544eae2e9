#!/usr/bin/env bash
# A user's walk through velto_ferzo under a virtual X server with a window manager (openbox),
# with real pointer and key input (xdotool) on a 1280x800 screen, over files made by real
# tools: a CSV (Python's csv) and a workbook (openpyxl) in a folder, JSON, a pdflatex
# tabular, an ImageMagick scan placed on a page by pdflatex and ImageMagick images.
# The folder: chosen in the folder dialog, a listed file's path copied (read back with
# xclip), renamed with a prefix (the preview then shows the folder as it is, nothing pending,
# and the button renames nothing twice), consolidated and opened in the real velto_tabro. The
# converter: a JSON file exported as JSON Lines, JSON, XML, xlsx and .vtbr (read back by
# Python, jq and openpyxl; the .vtbr opened by velto_tabro) and sent from the cell menu to a
# stand-in receiver that records its arguments. The PDF: the column gap and row tolerance
# dragged (the table follows the released value), the raw text, and a scan whose extraction
# finds no text read with OCR instead. OCR: an image, a folder of images, the demo with its
# cell copies, the text edited and rebuilt, one column a line, and a Tesseract path typed.
# The light theme over every mode (the configuration's other keys left alone), the profile
# saved with Ctrl+S, a setting changed and the window closed: the question is asked, then
# the profile saved in place. Reopened, the profile brings its folder and settings back, and
# its Tesseract path waits for "Usar esta ruta". Last, a folder of seven files named on the
# command line: the rename asks first (Escape and "Cancelar" leave the files), the profile
# stores the folder's absolute path, a rename that fails keeps its long message on the status
# line (cut, and whole on hover), F1 opens the control centre on this program's manual, and
# the window closed with a setting unsaved discards it. Screenshots of every screen stay in
# the output folder.
#   ferzo_ui/tests/paseo.sh build/paseo/bin/velto_ferzo /tmp/paseo_ferzo
# The clicks follow the layout of the main window at 1280x800.
set -euo pipefail
programa_real="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify xclip jq pdflatex convert tesseract pdftoppm pdfinfo
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta python3-openpyxl"; exit 77; }
[[ -x "$(dirname "$programa_real")/velto_tabro" ]] || { echo "falta velto_tabro junto a $programa_real"; exit 1; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
datos="$salida/datos"
config="$APPDATA/VudivVelto/VeltoTabro/config.json"
puente="$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr"
mkdir -p "$datos/lote" "$datos/fotos" "$salida/bin" "$(dirname "$config")"
# Settings of other programs, which the theme switch must leave as they are.
printf '{"zoom_tabla": 1.25, "max_recientes": 5, "mostrar_barra_formula": false}\n' >"$config"

# ---- Files made by real tools.
py "$datos" <<'PY'
import csv, json, sys, openpyxl
d = sys.argv[1]
with open(f"{d}/lote/Ventas Enero.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Producto", "Unidades", "Importe"])
    w.writerows([["Cable", 3, 12.5], ["Tubo", 10, 3], ["Codo", 4, 1.25]])
libro = openpyxl.Workbook()
hoja = libro.active
hoja.append(["Importe", "Producto", "Unidades"])
hoja.append([20.0, "Válvula", 2])
hoja.append([7.5, "Llave", 1])
libro.save(f"{d}/lote/Año Febrero.xlsx")
json.dump([{"sku": "A1", "precio": 12.5, "stock": {"almacen": 3, "tienda": 1}},
           {"sku": "B2", "precio": 7, "stock": {"almacen": 0, "tienda": 5}}], open(f"{d}/pedidos.json", "w"))
PY
fuente=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
imagen() { convert -font "$fuente" -pointsize 24 -background white -fill black "label:$1" "$2"; }
imagen $'SKU    Concepto                  Piezas  Importe\n00142  Sensor Optico Velto       12      17766.00\n00208  Valvula Neumatica         30      18600.00\n00315  Rodamiento Sellado        45      15525.00' \
  "$datos/remision.png"
cp "$datos/remision.png" "$datos/fotos/a_remision.png"
imagen $'Folio  Total\nA-17   300.00' "$datos/fotos/B_recibo.jpg"
cat >"$datos/tabla.tex" <<'TEX'
\documentclass{article}\pagestyle{empty}\begin{document}
\begin{tabular}{lrr}
Producto & Unidades & Importe\\
Cable & 3 & 12.50\\
Tubo & 10 & 3.00\\
Codo & 4 & 1.25\\
\end{tabular}
\end{document}
TEX
# ImageMagick's policy here writes no PDF: pdflatex places the scan on a page.
cat >"$datos/escaneo.tex" <<'TEX'
\documentclass{article}\usepackage{graphicx}\pagestyle{empty}\begin{document}
\noindent\includegraphics[width=\textwidth]{remision.png}
\end{document}
TEX
(cd "$datos" && for t in tabla escaneo; do pdflatex -interaction=batchmode -halt-on-error "$t.tex" >/dev/null; done)

# The program runs from a folder of its own, beside the real velto_tabro and a stand-in
# velto_dossa that records its arguments (the suite's programs find each other there).
ln -f "$programa_real" "$salida/bin/velto_ferzo" 2>/dev/null || cp "$programa_real" "$salida/bin/velto_ferzo"
ln -f "$(dirname "$programa_real")/velto_tabro" "$salida/bin/velto_tabro" 2>/dev/null ||
  cp "$(dirname "$programa_real")/velto_tabro" "$salida/bin/velto_tabro"
cat >"$salida/bin/velto_dossa" <<EOF
#!/bin/sh
printf '%s\n' "\$0" "\$@" >"$salida/dossa.tmp" && mv "$salida/dossa.tmp" "$salida/dossa.txt"
EOF
chmod +x "$salida/bin/velto_dossa"
programa="$salida/bin/velto_ferzo"
# The dialogs open in the working folder, then in the folder the last one showed (or chose): they
# are answered with whole paths, and a folder is gone to by typing its path.
cd "$datos"

doble_clic() {
  xdotool mousemove "$1" "$2"; esperar_cuadros
  xdotool mousedown 1; esperar_cuadros 1; xdotool mouseup 1; esperar_cuadros 1
  xdotool mousedown 1; esperar_cuadros 1; xdotool mouseup 1; esperar_cuadros 4
}
# copia <x> <y> <entry's y offset>: a context menu opened on a point, one entry clicked.
copia() {
  clic "$1" "$2" 3
  clic $(($1 + 45)) $(($2 + $3))
  esperar_calma
}
# exportar_menu <entry's y> <path>: the tab row's "Exportar tabla..." menu, an entry, the
# save dialog answered; waits for the file.
exportar_menu() {
  clic 1212 55
  clic 1200 "$1"
  en_dialogo "$2"
  esperar_archivo "$2"
}
# Folder dialog: the folder's path typed (Enter goes there), then chosen.
elegir_carpeta() {
  en_dialogo "$1"
  clic 357 616  # "Elegir carpeta"
  esperar_calma
}
esperar_fin() { esperar '! kill -0 "$pid_programa" 2>/dev/null' 30 "PASEO: la ventana no se cerró"; pid_programa=""; }

arrancar "^Velto Ferzo"
captura bienvenida

# ---- The folder: chosen, a listed file's path copied, renamed with a prefix, consolidated,
# opened in the real sheet.
clic 866 502  # "Consolidar y Renombrar Carpetas"
clic 86 111   # "Elegir carpeta..."
elegir_carpeta "$datos/lote"
captura carpeta_listada
copia 80 348 19  # "• Año Febrero.xlsx (5 KB)", "Copiar ruta completa"
portapapeles_es "$datos/lote/Año Febrero.xlsx" "Copiar ruta completa"
clic 257 195  # "2. Normalizar nombres de archivo"
clic 122 306  # "Prefijo:"
escribir "2024_"
captura renombrado
clic 432 306  # "Aplicar renombrado (2 archivos)": a handful, renamed at once
esperar "[[ -f '$datos/lote/2024_Ano_Febrero.xlsx' && -f '$datos/lote/2024_Ventas_Enero.csv' ]]" 30 "PASEO: no se renombró"
esperar_calma
# The preview shows the folder as it now is, nothing pending: the button renames nothing more.
captura renombrado_aplicado
clic 432 306
esperar_calma
[[ "$(ls "$datos/lote")" == $'2024_Ano_Febrero.xlsx\n2024_Ventas_Enero.csv' ]] || fallo "se renombró otra vez: $(ls "$datos/lote")"
clic 37 195   # "1. Consolidar archivos en 1 tabla"
clic 327 265  # "Consolidar 2 archivo(s)"
esperar_calma
captura consolidado
clic 480 265  # "Abrir en Velto Tabro"
entrega_recibida "^Velto Tabro" velto_tabro
esperar_calma
foto entrega_tabro
capturas+=(entrega_tabro)
py "$puente" <<'PY'
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))
t = p["tabla"]
assert t["encabezados"] == ["Archivo_Origen", "Importe", "Producto", "Unidades"], t["encabezados"]
origenes = [f[0]["Texto"] for f in t["filas"]]
assert origenes == ["2024_Ano_Febrero.xlsx"] * 2 + ["2024_Ventas_Enero.csv"] * 3, origenes
PY
cerrar_recibido "^Velto Ferzo"

# ---- The converter: JSON read, exported in every text format and as a workbook and a sheet
# project, sent to a stand-in from the cell menu.
clic 457 55   # "Conversor Universal"
clic 171 111  # "Cargar archivo (CSV/Excel/JSON/XML/PDF/ZIP)..."
en_dialogo "$datos/pedidos.json"
esperar_reciente pedidos.json
captura conversor_json
clic 280 153  # "Convertir y exportar como:"
clic 240 242  # "JSON Lines (.jsonl)"
clic 450 153  # "Exportar archivo..."
en_dialogo "$datos/pedidos.jsonl"
# The first export of the walk: on a loaded machine its job may start and end late, so the
# file is polled for longer than a step's minute before the walk gives up on it.
esperar "[[ -s '$datos/pedidos.jsonl' ]]" 180 "PASEO: no se escribió $datos/pedidos.jsonl"
esperar_calma 120
exportar_menu 119 "$datos/pedidos_tabla.json"  # "JSON (.json)"
exportar_menu 157 "$datos/pedidos.xml"         # "XML (.xml)"
exportar_menu 176 "$datos/pedidos.vtbr"        # "Proyecto Velto (.vtbr)"
clic 175 271 3  # a cell's menu: "Exportar tabla como...", "Excel (.xlsx)"
mover 230 353
mover 400 353
clic 410 372
en_dialogo "$datos/pedidos.xlsx"
esperar_archivo "$datos/pedidos.xlsx"
py "$datos" <<'PY'
import json, sys, openpyxl, xml.etree.ElementTree as ET
d = sys.argv[1]
lineas = [json.loads(l) for l in open(f"{d}/pedidos.jsonl", encoding="utf-8")]
assert [l["sku"] for l in lineas] == ["A1", "B2"] and lineas[0]["stock.tienda"] == 1, lineas
raiz = ET.parse(f"{d}/pedidos.xml").getroot()
filas = [{c.tag: c.text for c in f} for f in raiz.findall("fila")]
assert raiz.get("nombre") == "pedidos" and filas[1]["stock_almacen"] == "0", (raiz.attrib, filas)
h = openpyxl.load_workbook(f"{d}/pedidos.xlsx").active
assert [[c.value for c in f] for f in h.iter_rows()] == [
    ["precio", "sku", "stock.almacen", "stock.tienda"], [12.5, "A1", 3, 1], [7, "B2", 0, 5]], list(h.values)
PY
[[ "$(jq -c '[.[].precio]' "$datos/pedidos_tabla.json")" == "[12.5,7]" ]] || fallo "JSON: $(cat "$datos/pedidos_tabla.json")"
[[ "$(jq -c '[.nombre, .tabla.encabezados[1], (.tabla.filas | length)]' "$datos/pedidos.vtbr")" == '["pedidos","sku",2]' ]] ||
  fallo ".vtbr: $(head -c 300 "$datos/pedidos.vtbr")"
clic 175 271 3  # "Enviar tabla a Suite Velto...", "Velto Dossa"
mover 230 334
mover 400 334
clic 410 372
esperar_archivo "$salida/dossa.txt"
py "$salida/dossa.txt" "$puente" "$salida/bin/velto_dossa" "$datos/pedidos.json" <<'PY'
import json, sys
argumentos = open(sys.argv[1]).read().splitlines()
assert argumentos == [sys.argv[3], sys.argv[2]], argumentos
p = json.load(open(sys.argv[2], encoding="utf-8"))
assert p["nombre"] == "pedidos" and p["ruta_datos_origen"] == sys.argv[4], (p["nombre"], p["ruta_datos_origen"])
PY
captura envio_dossa
# The exported project opens in the sheet.
"$salida/bin/velto_tabro" "$datos/pedidos.vtbr" >>"$salida/salida.txt" 2>&1 &
pid_tabro=$!
al_salir_matar "$pid_tabro"
esperar_reciente pedidos.vtbr
esperar 'v=$(ventana_de "^Velto Tabro") && [[ -n "$v" ]] && ! xdotool getwindowgeometry "$v" | grep -q "Geometry: 460x260"' 60 \
  "PASEO: velto_tabro no abrió pedidos.vtbr"
foto vtbr_en_tabro
capturas+=(vtbr_en_tabro)
kill "$pid_tabro"
wait "$pid_tabro" 2>/dev/null || true
xdotool windowactivate --sync "$(ventana_de "^Velto Ferzo")" 2>/dev/null || true
esperar_cuadros 3

# ---- The PDF: a pdflatex tabular, its column gap and row tolerance dragged while the
# extractions run; a scan, whose extraction finds no text, read with OCR instead.
clic 90 55   # "Extractor PDF -> Tabla"
clic 73 111  # "Abrir PDF..."
en_dialogo "$datos/tabla.pdf"
esperar_reciente tabla.pdf
captura pdf_tabla
doble_clic 524 111  # "Brecha columna X:" typed over its selected text: 10, and the headers split
escribir 10
tecla Return
esperar_calma
captura pdf_brecha
clic 177 153  # "Texto plano crudo"
captura pdf_texto
clic 37 153   # "Tabla reconstruida"
arrastrar 332 111 532 111  # "Tolerancia Y:" from 4 to its top, 25
captura pdf_tolerancia
exportar_menu 81 "$datos/tabla.csv"  # "CSV (.csv)"
py "$datos/tabla.csv" <<'PY'
import csv, sys
filas = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
# The columns split at the gap of 10; the first three lines within 25 points of the first
# are one row, which names the columns: the table follows the released values.
assert filas == [["Producto Cable Tubo", "Unidades 10 3", "Importe 12.50 3.00"], ["Codo", "4", "1.25"]], filas
PY
clic 73 111  # "Abrir PDF...": the scan
en_dialogo "$datos/escaneo.pdf"
esperar_reciente escaneo.pdf
captura pdf_escaneado
clic 677 224  # "Procesar este PDF con OCR"
esperar_calma
captura pdf_ocr
exportar_menu 81 "$datos/escaneo.csv"
grep -q "Sensor Optico Velto" "$datos/escaneo.csv" && grep -q "17766" "$datos/escaneo.csv" ||
  fallo "OCR del PDF escaneado: $(cat "$datos/escaneo.csv")"

# ---- OCR: an image, a folder of images, the demo (cell copies, text edited and rebuilt,
# one column a line), a Tesseract path typed.
clic 130 175  # "Abrir imagen / PDF escaneado..."
en_dialogo "$datos/remision.png"
esperar_calma
captura ocr_imagen
clic 315 175  # "OCR Carpeta (lote)..."
elegir_carpeta "$datos/fotos"
captura ocr_lote
copia 100 376 19
portapapeles_es "B_recibo.jpg" "OCR lote, primera imagen"
clic 602 175  # "Demo escaneo Vudiv Velto"
copia 250 376 19
portapapeles_es "Sensor Industrial Optico Velto" "Copiar valor"
copia 250 376 38
portapapeles_es $'00142\tSensor Industrial Optico Velto\tMatriz CDMX\t12\t17766' "Copiar fila completa"
clic 177 258  # "Texto OCR (corregir manualmente)"
clic 600 420
tecla ctrl+End
tecla Return
escribir "00901    Cable Velto    Matriz CDMX    2    300.00"
captura ocr_texto
clic 588 329  # "Reconstruir tabla desde texto"
esperar_calma
copia 100 464 19
portapapeles_es "00901" "la fila escrita no se reconstruyó"
captura ocr_reconstruida
clic 670 217  # "Columnas:", "Texto por renglón (1 columna)"
clic 663 342
esperar_calma
copia 100 376 19
portapapeles_es 00142*17766.00 "una columna por renglón"
captura ocr_una_columna
clic 205 217  # "Motor:", "Tesseract OCR local"
clic 140 286
clic 350 256  # "Ruta de tesseract (opcional):"
escribir "$(command -v tesseract)"
tecla Return
captura ocr_tesseract

# ---- The light theme over every mode; only "tema" changes in the shared configuration.
antes=$(config_sin_tema "$config" archivos_recientes)
clic 1107 18
captura ocr_clara
comprobar_tema "$config" Claro "$antes" archivos_recientes
clic 90 55
captura pdf_clara
clic 457 55
captura conversor_clara
clic 599 55
captura carpeta_clara
clic 1107 18
[[ "$(jq -r .tema "$config")" == Oscuro ]] || fallo "el tema no volvió a Oscuro"

# ---- The profile saved with Ctrl+S; a setting changed and the window closed: the question,
# cancelled, then answered by saving in place.
perfil="$datos/cierre.vfrz"
tecla ctrl+s
en_dialogo "$perfil"
esperar_archivo "$perfil"
/usr/bin/python3 -m json.tool "$perfil" >/dev/null || fallo "el perfil no es JSON: $(cat "$perfil")"
py "$perfil" "$datos/lote" "$(command -v tesseract)" <<'PY'
import json, sys
texto = open(sys.argv[1], encoding="utf-8").read()
p = json.loads(texto)
assert '"tolerancia_y": 25.0,' in texto and '"umbral_espacio_col": 10.0,' in texto, texto
o = p["opciones_ocr"]
assert (o["motor"], o["separador"], o["ruta_tesseract"]) == ("TesseractLocal", "UnaSolaColumna", sys.argv[3]), o
assert p["opciones_renombrado"]["prefijo"] == "2024_" and p["ruta_carpeta"] == sys.argv[2], p
assert not texto.endswith("\n")
PY
clic 599 55   # "Carpetas y Lotes"
clic 257 195  # "2. Normalizar nombres de archivo"
clic 283 265  # "Todo a minúsculas"
alt_f4
captura pregunta_cierre
clic 806 439  # "Cancelar"
esperar_calma
vivo
alt_f4
pulsar 534 439  # "Guardar perfil .vfrz y continuar": the window closes, no frame follows
esperar_fin
[[ "$(jq -r .opciones_renombrado.minusculas "$perfil")" == true ]] || fallo "el perfil no se guardó al cerrar: $(cat "$perfil")"

# ---- Reopened: the profile's folder listed and its settings back; its Tesseract path runs
# only once the user accepts it.
"$programa" "$perfil" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir_matar "$pid_programa"
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_reciente cierre.vfrz
captura perfil_reabierto
clic 283 55  # "OCR (Imágenes y Escaneados)"
captura perfil_ruta_tesseract
clic 1097 175  # "Usar esta ruta"
captura perfil_ruta_aceptada
xdotool keydown alt; esperar_cuadros
xdotool keydown F4; xdotool keyup alt; xdotool keyup F4
esperar_fin

# ---- A folder of many files, named on the command line relative to the working folder: the
# rename asks first, "Cancelar" and Escape leave the files, "Renombrar 7 archivos" renames.
# The profile keeps the folder's absolute path. A long error reads whole over the status line.
# F1 opens the control centre on this program's manual. Closed with a setting unsaved: the
# question, answered "Descartar cambios".
py "$datos/muchos" <<'PY'
import csv, os, sys
os.makedirs(sys.argv[1])
for i in range(7):
    with open(f"{sys.argv[1]}/Remisión {i + 1}.csv", "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows([["Folio", "Total"], [f"R-{i}", 100 + i]])
PY
recibidos="$datos/recibidos"
mkdir -p "$recibidos"
printf 'a,b\n1,2\n' >"$recibidos/$(printf 'Relación de facturas recibidas por correo del proveedor %.0s' 1 2 3) marzo.csv"
cp "$(dirname "$programa_real")/velto_marvo" "$salida/bin/velto_marvo" 2>/dev/null || true
"$programa" muchos >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir_matar "$pid_programa"
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
clic 257 195  # "2. Normalizar nombres de archivo"
clic 122 306  # "Prefijo:"
escribir "P-"
clic 432 306  # "Aplicar renombrado (7 archivos)"
captura pregunta_renombrado
tecla Escape
clic 432 306
clic 617 440  # "Cancelar"
[[ "$(ls "$datos/muchos" | grep -c '^Remisión')" == 7 ]] || fallo "se renombró sin confirmar: $(ls "$datos/muchos")"
clic 432 306
clic 502 440  # "Renombrar 7 archivos"
esperar "[[ -f '$datos/muchos/P-Remision_7.csv' ]]" 30 "PASEO: no se renombraron los 7 archivos"
esperar_calma
captura renombrado_muchos
[[ "$(ls "$datos/muchos" | grep -c '^P-Remision_')" == 7 ]] || fallo "renombrado: $(ls "$datos/muchos")"
perfil2="$datos/muchos.vfrz"
tecla ctrl+s
en_dialogo "$perfil2"
esperar_archivo "$perfil2"
[[ "$(jq -r .ruta_carpeta "$perfil2")" == "$datos/muchos" ]] || fallo "ruta de carpeta del perfil: $(jq -r .ruta_carpeta "$perfil2")"
# A file of a long name, whose proposed name another program takes after the preview: the
# rename fails (it never replaces a file) with a message longer than the status line, which
# keeps it.
clic 86 111  # "Elegir carpeta..."
elegir_carpeta "$recibidos"
touch "$recibidos/P-$(printf 'Relacion_de_facturas_recibidas_por_correo_del_proveedor_%.0s' 1 2 3)marzo.csv"
clic 432 306  # "Aplicar renombrado (1 archivos)"
esperar_calma
[[ -f "$recibidos/$(printf 'Relación de facturas recibidas por correo del proveedor %.0s' 1 2 3) marzo.csv" ]] ||
  fallo "el renombrado reemplazó un archivo: $(ls "$recibidos")"
foto estado_cortado
capturas+=(estado_cortado)
mover 300 787  # over the status line: the whole message in a hover text
esperar_cuadros 6
foto estado_largo
capturas+=(estado_largo)
if [[ -x "$salida/bin/velto_marvo" ]]; then
  tecla F1
  esperar 'v=$(ventana_de "^Velto Marvo"); [[ -n "$v" ]] && ! xdotool getwindowgeometry "$v" | grep -q "Geometry: 460x260"' 60 \
    "PASEO: F1 no abrió el manual en Velto Marvo"
  pid_marvo=$(xdotool getwindowpid "$(ventana_de "^Velto Marvo")")
  al_salir_matar "$pid_marvo"
  xdotool windowmove "$(ventana_de "^Velto Marvo")" 0 0
  rueda 890 500 6  # down to the folder utilities
  foto manual_f1
  capturas+=(manual_f1)
  kill "$pid_marvo"
  xdotool windowactivate "$(ventana_de "^Velto Ferzo")" 2>/dev/null || true
  esperar_cuadros 4
fi
clic 599 55   # "Carpetas y Lotes"
clic 283 265  # "Todo a minúsculas"
alt_f4
captura pregunta_descartar
pulsar 700 439  # "Descartar cambios"
esperar_fin
[[ "$(jq -r .opciones_renombrado.minusculas "$perfil2")" == false ]] || fallo "se guardó lo descartado"

revisar_capturas "${capturas[@]/%/.png}"
echo "capturas en $salida"
