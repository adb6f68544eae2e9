#!/usr/bin/env bash
# Smoke test of velto_ferzo. Without a display the program says why it cannot start and ends
# with code 1. Under a virtual X server with software OpenGL: the splash, the welcome status,
# a profile, a folder and a PDF named on the command line (each starting its job; only the
# first argument counts), the OCR demo and the folder mode in both themes, a CSV table with
# the send buttons, and the hand-off: first to a stand-in receiver that records its
# arguments, then to the real velto_tabro. Last, a walk through the OCR demo: copies from the
# cell menu read back with xclip, the OCR text edited and rebuilt, one column a line; and a
# JSON file converted and exported as XML; a folder renamed with a prefix, consolidated and
# opened in the sheet.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_entorno

codigo=0
env -u DISPLAY -u WAYLAND_DISPLAY "$programa" 2>"$salida/errores.txt" >/dev/null || codigo=$?
[[ $codigo == 1 ]] || { echo "sin pantalla: código $codigo"; exit 1; }
grep -q "^Error: " "$salida/errores.txt" || { echo "sin pantalla: $(cat "$salida/errores.txt")"; exit 1; }

pantalla_requiere Xvfb xdotool identify xclip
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

# The hand-off. The program finds its siblings beside itself: a link of it in a folder of its
# own, beside a stand-in "velto_dossa" that records its arguments.
mkdir -p "$salida/bin"
ln -f "$programa" "$salida/bin/velto_ferzo" 2>/dev/null || cp "$programa" "$salida/bin/velto_ferzo"
cat >"$salida/bin/velto_dossa" <<EOF
#!/bin/sh
printf '%s\n' "\$0" "\$@" >"$salida/dossa.tmp" && mv "$salida/dossa.tmp" "$salida/dossa.txt"
EOF
chmod +x "$salida/bin/velto_dossa"
pantalla_servidor 1280x800
al_salir '[[ -z "$pid_programa" ]] || kill "$pid_programa"'
programa_real="$programa"
programa="$salida/bin/velto_ferzo"
"$programa" "$archivos/ventas.csv" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
captura envio_antes
# "Dossa", the rightmost send button of the title row.
clic 1055 19
esperar_archivo "$salida/dossa.txt"
/usr/bin/python3 - "$salida/dossa.txt" "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr" "$salida/bin/velto_dossa" <<'PY'
import json, sys
argumentos = open(sys.argv[1]).read().splitlines()
assert argumentos == [sys.argv[3], sys.argv[2]], argumentos
p = json.load(open(sys.argv[2], encoding="utf-8"))
assert p["nombre"] == "ventas", p["nombre"]
assert len(p["tabla"]["filas"]) == 3, p["tabla"]
assert p["ruta_datos_origen"].endswith("/ventas.csv"), p["ruta_datos_origen"]
PY
captura envio_dossa
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

# Then the real velto_tabro, beside the real program (skipped where it is not built).
programa="$programa_real"
if [[ -x "$(dirname "$programa")/velto_tabro" ]]; then
  "$programa" "$archivos/ventas.csv" >>"$salida/salida.txt" 2>&1 &
  pid_programa=$!
  ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
  esperar_reciente ventas.csv
  # "Velto Tabro", the leftmost send button.
  clic 826 19
  entrega_recibida "^Velto Tabro" velto_tabro
  esperar_calma
  foto entrega
  revisar_colores entrega.png
  kill "$pid_recibido" "$pid_programa"
  wait "$pid_programa" 2>/dev/null || true
  pid_programa=""
else
  echo "falta velto_tabro junto a $programa: la entrega no se prueba"
fi
# The OCR walk: the demo, the cell menu's copies read back from the X clipboard, the text
# edited and the table rebuilt from it, then one column a line.
"$programa" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
clic 865 353
esperar_calma
copia() {  # copia <x> <y> <entry's y offset>: a cell's context menu, one entry
  clic "$1" "$2" 3
  clic $(($1 + 45)) $(($2 + $3))
  esperar_calma
}
copia 250 376 19
[[ "$(portapapeles)" == "Sensor Industrial Optico Velto" ]] || fallo "Copiar valor: '$(portapapeles)'"
copia 250 376 38
[[ "$(portapapeles)" == $'00142\tSensor Industrial Optico Velto\tMatriz CDMX\t12\t17766' ]] ||
  fallo "Copiar fila completa: '$(portapapeles)'"
clic 177 258
clic 600 420
tecla ctrl+End
tecla Return
escribir "00901    Cable Velto    Matriz CDMX    2    300.00"
captura ocr_texto
clic 588 329
esperar_calma
copia 100 464 19
[[ "$(portapapeles)" == "00901" ]] || fallo "la fila escrita no se reconstruyó: '$(portapapeles)'"
captura ocr_reconstruida
clic 612 217
clic 625 342
esperar_calma
copia 100 376 19
[[ "$(portapapeles)" == 00142*17766.00 ]] || fallo "una columna por renglón: '$(portapapeles)'"
captura ocr_una_columna
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

# A JSON file converted and exported as XML through the tab row's menu and the save dialog;
# the file read back by Python's XML parser.
printf '[{"sku":"A1","precio":12.5,"stock":{"almacen":3}},{"sku":"B2","precio":7,"stock":{"almacen":0}}]' \
  >"$archivos/pedidos.json"
"$programa" "$archivos/pedidos.json" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
captura conversor_json
clic 1212 55
clic 1200 157  # "XML (.xml)"
en_dialogo "$archivos/pedidos.xml"
esperar_archivo "$archivos/pedidos.xml"
/usr/bin/python3 - "$archivos/pedidos.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
raiz = ET.parse(sys.argv[1]).getroot()
filas = [{c.tag: c.text for c in f} for f in raiz.findall("fila")]
assert raiz.get("nombre") == "pedidos", raiz.attrib
assert filas == [{"precio": "12.5", "sku": "A1", "stock_almacen": "3"},
                 {"precio": "7", "sku": "B2", "stock_almacen": "0"}], filas
PY
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

# A folder: names normalised with a prefix, the folder consolidated and the table handed to
# a stand-in "velto_tabro" beside the program, which records its arguments.
cat >"$salida/bin/velto_tabro" <<EOF
#!/bin/sh
printf '%s\n' "\$0" "\$@" >"$salida/tabro.tmp" && mv "$salida/tabro.tmp" "$salida/tabro.txt"
EOF
chmod +x "$salida/bin/velto_tabro"
mkdir -p "$archivos/lote2"
printf 'Producto,Importe\nCable,12.5\nTubo,3\n' >"$archivos/lote2/Enero Ventas.csv"
"$salida/bin/velto_ferzo" "$archivos/lote2/" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
clic 257 195  # "2. Normalizar nombres de archivo"
clic 122 306  # "Prefijo:"
escribir "2024_"
captura renombrado
clic 432 306  # "Aplicar renombrado (1 archivos)"
esperar "[[ -f '$archivos/lote2/2024_Enero_Ventas.csv' ]]" 30 "no se renombró"
esperar_calma
clic 37 195   # "1. Consolidar archivos en 1 tabla"
clic 327 265  # "Consolidar 1 archivo(s)"
esperar_calma
captura consolidado
clic 480 265  # "Abrir en Velto Tabro"
esperar_archivo "$salida/tabro.txt"
/usr/bin/python3 - "$salida/tabro.txt" "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr" <<'PY'
import json, sys
argumentos = open(sys.argv[1]).read().splitlines()
assert argumentos[1:] == [sys.argv[2]], argumentos
p = json.load(open(sys.argv[2], encoding="utf-8"))
assert len(p["tabla"]["filas"]) == 2, p["tabla"]
assert "Archivo_Origen" in p["tabla"]["encabezados"], p["tabla"]["encabezados"]
PY
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

# A text PDF made by hand (three rows 10 points apart), opened; "Tolerancia Y:" dragged to
# its top while extractions run: the table exported afterwards follows the released value
# (all rows within 25 points become one).
/usr/bin/python3 - "$archivos/tabla.pdf" <<'PY'
import sys
filas = [(700, ["Producto", "Importe"]), (690, ["Cable", "12.5"]), (680, ["Tubo", "3"])]
texto = "BT /F1 10 Tf\n" + "".join(
    f"1 0 0 1 {x} {y} Tm ({c}) Tj\n" for y, celdas in filas for x, c in zip((72, 300), celdas)) + "ET\n"
objetos = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    f"<< /Length {len(texto)} >>\nstream\n{texto}endstream",
]
salida = b"%PDF-1.4\n"
posiciones = []
for i, o in enumerate(objetos, 1):
    posiciones.append(len(salida))
    salida += f"{i} 0 obj\n{o}\nendobj\n".encode()
xref = len(salida)
salida += f"xref\n0 {len(objetos) + 1}\n0000000000 65535 f \n".encode()
salida += "".join(f"{p:010d} 00000 n \n" for p in posiciones).encode()
salida += f"trailer\n<< /Size {len(objetos) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(salida)
PY
"$programa" "$archivos/tabla.pdf" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Ferzo" >/dev/null || fallo "la ventana principal no apareció"
esperar_calma
captura pdf_tabla
arrastrar 344 111 544 111  # "Tolerancia Y:" from 4 to its top, 25
esperar_calma
captura pdf_tolerancia
clic 1212 55
clic 1200 81  # "CSV (.csv)"
en_dialogo "$archivos/tabla.csv"
esperar_archivo "$archivos/tabla.csv"
/usr/bin/python3 - "$archivos/tabla.csv" <<'PY'
import csv, sys
filas = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
# One row holding the three lines, under generic headers: nothing is left of the first table.
assert len(filas) == 2 and "Cable" in filas[1][0], filas
PY
kill "$pid_programa"
wait "$pid_programa" 2>/dev/null || true
pid_programa=""

revisar_capturas conversor.png pdf_tabla.png pdf_tolerancia.png renombrado.png consolidado.png conversor_json.png ocr.png ocr_clara.png carpeta_clara.png ocr_texto.png ocr_reconstruida.png ocr_una_columna.png bienvenida.png perfil.png carpeta.png pdf.png tabla_clara.png envio_antes.png envio_dossa.png
echo "capturas en $salida"
