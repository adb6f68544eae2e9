#!/usr/bin/env bash
# A user's walk through velto_cotra under a virtual X server, with real pointer and keyboard
# input (xdotool) on a 1280x800 window, over files made by real tools: two inventories as
# CSV (Python's csv module) and as xlsx (openpyxl), and as xls and ods (LibreOffice) when
# soffice is installed. It loads the tables through the window's own file dialog, compares
# by position and then by a key column, changes the comparison rules, filters and searches,
# decides rows from the detail and from the row menu, exports the reconciled workbook and
# the HTML audit, saves the .vctr, closes, opens the .vctr again and exports once more,
# loads the workbook pairs, asks before the built-in example replaces them, and copies a
# row's summary from the example. Under a window manager (openbox) it then asks before
# closing with a decision unsaved, hands the reconciled table to velto_tabro and discards at
# the window manager's close. Last, with
# tables large enough to be compared in the background, it starts with a table that cannot
# be read and types the comparison rules at a person's pace; it is then handed a table with no
# Comparada B to set against it, and switched to the light theme. The files written are checked
# with openpyxl, Python's HTML parser and json; a screenshot of every screen is left in the
# output folder.
#   paseo.sh <velto_cotra> <output folder>
set -uo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta python3-openpyxl"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
datos="$salida/datos"
mkdir -p "$datos" "$salida/sin_programas"

falla() { echo "FALLO: $*"; exit 1; }

# ---- the files a user brings
/usr/bin/python3 - "$datos" <<'PY' || falla "no se pudieron escribir las tablas"
import csv, random, sys
import openpyxl
carpeta = sys.argv[1]
random.seed(7)
productos = ["Válvula de bola", "Sensor óptico", "Bomba centrífuga", "Filtro de aire", "Motor 3HP",
             "Tubo PVC 2\"", "Codo 90°", "Manómetro", "Relé térmico", "Cable 12 AWG", "Brida ciega",
             "Tornillo M8, acero", "Junta tórica", "Rodamiento 6204", "Correa en V", "Polea 4\"",
             "Interruptor", "Contactor", "Fusible 10A", "Caja de paso", "Termopar K", "Tanque 200L",
             "Regulador", "Electroválvula"]
base = [["CDMX" if i % 3 else "MTY", f"A-{1000 + i * 7}", p, round(50 + i * 13.25, 2), 10 + (i * 17) % 90]
        for i, p in enumerate(productos)]
comparada = [list(f) + [f"Proveedor {i % 4 + 1}"] for i, f in enumerate(base)]
comparada[2][3] = round(comparada[2][3] * 1.08, 2)   # A-1014: price up
comparada[5][3] = round(comparada[5][3] - 4.5, 2)    # A-1035: price down
comparada[9][4] = comparada[9][4] - 3                 # A-1063: stock only
comparada[11][3] = comparada[11][3] + 0.0004          # A-1077: inside the tolerance
comparada[0][2] = comparada[0][2].upper()             # A-1000: only the case differs
del comparada[20]                                     # A-1140: only in Base A
del comparada[14]                                     # A-1098: only in Base A
comparada.append(["GDL", "A-2001", "Sensor de nivel", 310.0, 4, "Proveedor 2"])
comparada.append(["GDL", "A-2002", "Válvula check", 95.5, 12, "Proveedor 3"])
random.shuffle(comparada)
encabezados = ["Almacen", "Codigo", "Producto", "Precio", "Stock"]
for nombre, cab, filas in (("inventario_base", encabezados, base),
                           ("inventario_comparada", encabezados + ["Proveedor"], comparada)):
    with open(f"{carpeta}/{nombre}.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(cab)
        w.writerows(filas)
    libro = openpyxl.Workbook()
    hoja = libro.active
    hoja.title = nombre
    hoja.append(cab)
    for fila in filas:
        hoja.append(fila)
    libro.save(f"{carpeta}/{nombre}.xlsx")
# Two inventories of 1200 rows: together above the size compared in the background.
# Comparada B's prices are 2.3 higher and its stock 1 higher on every row, and its last row
# repeats the code G-5.
for nombre, precio, stock in (("grande_base", 0, 0), ("grande_comparada", 2.3, 1)):
    filas = [["CDMX", f"G-{i}", f"Pieza {i}", round(100 + i + precio, 2), i % 40 + stock] for i in range(1200)]
    if precio:
        filas.append(list(filas[5]))
    with open(f"{carpeta}/{nombre}.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(encabezados)
        w.writerows(filas)
PY
libreoffice=0
if command -v soffice >/dev/null; then
  libreoffice=1
  for par in "inventario_base.csv xls" "inventario_comparada.csv ods"; do
    set -- $par
    # Numbers read with the C locale's point whatever the machine's language.
    LC_ALL=C.UTF-8 soffice -env:UserInstallation="file://$salida/perfil_lo" --headless --infilter=CSV:44,34,76,1 \
      --convert-to "$2" --outdir "$datos" "$datos/$1" >"$salida/soffice.txt" 2>&1 || falla "soffice no convirtió $1"
  done
fi

# ---- driving the window
captura() { foto "$1"; }
# The window's own file dialog has the focus in its name box: the name replaces what it
# proposes, Enter accepts.
elegir_en_dialogo() { tecla ctrl+a; escribir "$1"; tecla Return; }
# A file written by a background job; once it is there the loading overlay goes away.
esperar_archivo() { esperar "[[ -s '$datos/$1' ]]" 60 "no se escribió $1"; esperar_calma; }

pid=""
abrir_programa() {
  # Without zenity on the search path the program uses its own dialog, whatever is installed.
  (cd "$datos" && PATH="$salida/sin_programas" exec "$programa" "$@" >>"$salida/salida.txt" 2>&1) &
  pid=$!
  # After the splash the window takes its working size; it is then moved to the corner.
  ventana_principal "Velto Cotra" >/dev/null || falla "la ventana principal no apareció"
}
cerrar_programa() {
  pulsar 1246 21                                 # the close button at the right end of the title row
  esperar "! kill -0 $pid 2>/dev/null" 60 "la ventana no se cerró"
  wait "$pid" || falla "el programa terminó con error"
}

# Toolbar (first row) and welcome screen.
BASE="52 51"; COMPARADA="160 51"; GUARDAR="545 51"; HTML="662 51"; CONCILIADA="938 51"; ABRIR_BIENVENIDA="452 248"
# Counter cards, search box, first grid row (key column).
TARJETA_COMPARADAS="397 140"; TARJETA_MODIFICADAS="790 140"; BUSCAR="562 197"; FILA1_Y=277

# 1. Welcome, then both tables through the toolbar.
abrir_programa
captura 01_bienvenida
clic $BASE
escribir "inventario_base.csv"
captura 02_dialogo_base
tecla Return; esperar_reciente inventario_base.csv
captura 03_base_cargada
clic $COMPARADA; elegir_en_dialogo "inventario_comparada.csv"; esperar_reciente inventario_comparada.csv
captura 04_por_posicion                          # no key is proposed: rows are paired by position

# 2. Compare by the "Codigo" key, then change the rules: case counts, "Stock" is ignored.
clic 32 463                                       # key column "Codigo" in the side panel
captura 05_por_clave
clic 32 644                                       # "Ignorar mayúsculas / minúsculas" off
rueda 140 600 12                                  # the side panel scrolled to its end
captura 06_panel_desplazado
clic 140 673                                      # "Ignorar columnas"
escribir "Stock"
tecla Return
captura 07_reglas

# 3. Filter by a counter card, then search a key and decide from the detail.
clic $TARJETA_MODIFICADAS
captura 08_solo_modificadas
clic $TARJETA_COMPARADAS
clic $BUSCAR; escribir "A-1014"
clic 470 $FILA1_Y                                 # the one row listed
captura 09_busqueda_detalle
clic 799 355                                      # "Usar B" in the detail
captura 10_usar_b

# 4. Decide from the row menu: A-1035 left out, the new A-2001 taken from B.
menu_decision() {
  local y=$FILA1_Y
  clic 470 "$y" 3
  mover 560 $((y + 42))                          # "Decisión de conciliación..."
  captura "$2"
  mover 720 $((y + 42))
  clic 740 $((y + $1))
}
clic $BUSCAR; tecla ctrl+a; escribir "A-1035"
menu_decision 80 11_menu_omitir                   # "Omitir en resultado"
clic $BUSCAR; tecla ctrl+a; escribir "A-2001"
menu_decision 61 12_menu_usar_b                   # "Usar Comparada (B)"
clic $BUSCAR; tecla ctrl+a; tecla BackSpace
mover 900 720
captura 13_decisiones

# 5. Exports and save.
clic $CONCILIADA; captura 14_dialogo_conciliada; tecla Return
esperar_archivo Conciliada_VeltoCotra.xlsx
clic $HTML; tecla Return
esperar_archivo Auditoria_VeltoCotra.html
clic $GUARDAR; elegir_en_dialogo "inventario.vctr"
esperar_archivo inventario.vctr
captura 15_guardado
cerrar_programa

# 6. The saved comparison opened again from the welcome screen keeps its decisions.
abrir_programa
clic $ABRIR_BIENVENIDA; elegir_en_dialogo "inventario.vctr"; esperar_reciente inventario.vctr
captura 16_reabierto
clic $CONCILIADA; elegir_en_dialogo "conciliada_reabierta.xlsx"
esperar_archivo conciliada_reabierta.xlsx

# 7. The same inventories as workbooks: openpyxl's, then LibreOffice's.
clic $BASE; elegir_en_dialogo "inventario_base.xlsx"; esperar_reciente inventario_base.xlsx
clic $COMPARADA; elegir_en_dialogo "inventario_comparada.xlsx"; esperar_reciente inventario_comparada.xlsx
captura 17_libros_openpyxl
clic $HTML; elegir_en_dialogo "auditoria_openpyxl.html"
esperar_archivo auditoria_openpyxl.html
if ((libreoffice)); then
  clic $BASE; elegir_en_dialogo "inventario_base.xls"; esperar_reciente inventario_base.xls
  clic $COMPARADA; elegir_en_dialogo "inventario_comparada.ods"; esperar_reciente inventario_comparada.ods
  captura 18_libros_libreoffice
  clic $HTML; elegir_en_dialogo "auditoria_libreoffice.html"
  esperar_archivo auditoria_libreoffice.html
fi

# 8. The built-in example over the workbooks just loaded, not saved: the question asks
# first and "Cancelar" keeps them; asked again, "Descartar cambios" loads the example. The
# row menu of its third row copies the row's summary.
DESCARTAR="710 440"; CANCELAR="828 440"
clic 65 82                                        # "Cargar ejemplo"
captura 19_pregunta_reemplazo
clic $CANCELAR
captura 19_reemplazo_cancelado
clic 65 82
clic $DESCARTAR
captura 19_ejemplo
clic 470 327 3
clic 540 413                                      # "Copiar resumen de fila"
if command -v xclip >/dev/null; then
  esperar_portapapeles $'00315\tModificada\tStock: 85 -> 120 (+35.00)'
fi

# 9. A decision taken in the detail is unsaved work: the title bar's close asks first and
# "Cancelar" keeps the window. The reconciled table goes to velto_tabro, started from beside
# this program; the window manager's close is then answered by discarding.
sigue_abierto() { esperar_cuadros 4; kill -0 "$pid" 2>/dev/null || falla "se cerró sin preguntar: $1"; }
clic 470 $FILA1_Y                                 # the first row, 00142, selected
clic 793 530                                      # "Usar B" in its detail
pulsar 1246 21                                    # the close button
sigue_abierto "botón de cierre"
captura 20_pregunta_cierre
clic $CANCELAR
sigue_abierto "Cancelar"
clic 1080 51                                      # "Conciliada -> Tabro"
entrega_recibida "^Velto Tabro$" velto_tabro
captura 21_conciliada_en_tabro
wmctrl -c "Velto Tabro"                           # nothing to save there: it closes at once
esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "velto_tabro no se cerró"
wmctrl -c "Velto Cotra"
sigue_abierto "cierre del gestor"
captura 22_pregunta_gestor
pulsar $DESCARTAR                                 # the window closes on the release
esperar "! kill -0 $pid 2>/dev/null" 60 "la ventana no se cerró tras descartar"
wait "$pid" || falla "el programa terminó con error"

# 10. Large tables named on the command line, Comparada B missing: its error stays on the
# status line and its side shows the reason, naming the file; no row is reported removed.
abrir_programa grande_base.csv falta.csv
esperar_calma
captura 23_carga_fallida
clic $COMPARADA; elegir_en_dialogo "grande_comparada.csv"; esperar_reciente grande_comparada.csv
captura 24_grandes_comparadas                     # 1200 modified rows: prices and stock differ
# Typed at a person's pace, each key lands in its field: the comparison waits for the pause
# and takes no keys. The tolerance 2.5 covers both differences once prices are ignored.
rueda 140 600 12                                  # the side panel scrolled to its end
clic 140 744                                      # "Ignorar columnas"
xdotool type --delay 150 "Precio"
esperar_calma
xdotool keydown ctrl; esperar_cuadros
clic 200 686                                      # Ctrl+click: the tolerance typed
xdotool keyup ctrl; esperar_cuadros
xdotool type --delay 150 "2.5"
esperar_calma
captura 25_reglas_tecleadas                       # 1200 identical rows, the repeated one new
tecla Return
clic 32 437                                       # key column "Codigo": the repeated key is noticed
captura 26_clave_repetida
clic $GUARDAR; elegir_en_dialogo "grande.vctr"
esperar_archivo grande.vctr
cerrar_programa

# 11. A hand-off before any Comparada B is chosen (the sheet's bridge document as the one
# argument): Comparada B says it holds no table, nothing is compared against it and no schema
# difference is shown. Then, after the theme switch, Comparada B named but missing: its side
# names the file. Each closes by discarding.
py "$datos/velto_suite_puente.vtbr" <<'PY' || falla "no se pudo escribir el puente"
import json, sys
filas = [[{"Texto": f"A-{1000 + i}"}, {"Numero": 12.5 * i}] for i in range(1, 6)]
tabla = {"nombre_archivo": "ventas.csv", "encabezados": ["Codigo", "Monto"], "filas": filas,
         "tipos_columnas": ["Texto", "Numero"], "simbolo_moneda": "$"}
json.dump({"version": 1, "nombre": "", "tabla": tabla}, open(sys.argv[1], "w", encoding="utf-8"))
PY
cerrar_descartando() {
  pulsar 1246 21
  esperar_cuadros 4
  pulsar $DESCARTAR
  esperar "! kill -0 $pid 2>/dev/null" 60 "la ventana no se cerró tras descartar"
  wait "$pid" || falla "el programa terminó con error"
}
abrir_programa velto_suite_puente.vtbr
esperar_calma
captura 27_entrega_sin_comparada
clic 1109 20                                      # the theme switch: light
mover 1270 700                                    # away from the switch and its hover text
captura 28_entrega_sin_comparada_clara
cerrar_descartando
abrir_programa grande_base.csv no_esta.csv
esperar_calma
captura 29_archivo_que_falta_claro
cerrar_descartando

! grep -E "AddressSanitizer|runtime error|LeakSanitizer" "$salida/salida.txt" || falla "el programa informó un fallo de memoria"

# ---- what the walk wrote, read by real tools
/usr/bin/python3 - "$datos" "$libreoffice" <<'PY' || falla "los archivos exportados no son los esperados"
import json, re, sys
from html.parser import HTMLParser
import openpyxl
carpeta, libreoffice = sys.argv[1], sys.argv[2] == "1"

def filas_conciliadas(nombre):
    libro = openpyxl.load_workbook(f"{carpeta}/{nombre}")
    assert libro.sheetnames == ["Conciliada_VeltoCotra"], libro.sheetnames
    filas = list(libro.active.iter_rows(values_only=True))
    assert filas[0] == ("Almacen", "Codigo", "Producto", "Precio", "Stock", "Proveedor"), filas[0]
    return {f[1]: f for f in filas[1:]}

conciliada = filas_conciliadas("Conciliada_VeltoCotra.xlsx")
# 24 rows of Base A, without A-1035 (left out), with A-2001 (taken from B); A-2002 stays out.
assert len(conciliada) == 24, len(conciliada)
assert "A-1035" not in conciliada and "A-2002" not in conciliada
assert conciliada["A-2001"][2:] == ("Sensor de nivel", 310, 4, "Proveedor 2"), conciliada["A-2001"]
assert conciliada["A-1014"][3] == 82.62 and conciliada["A-1014"][5].startswith("Proveedor"), conciliada["A-1014"]
assert conciliada["A-1000"][2] == "Válvula de bola" and conciliada["A-1000"][5] is None, conciliada["A-1000"]
assert "A-1140" in conciliada and "A-1098" in conciliada
assert filas_conciliadas("conciliada_reabierta.xlsx") == conciliada, "las decisiones no volvieron con el .vctr"

documento = json.load(open(f"{carpeta}/inventario.vctr", encoding="utf-8"))
assert documento["opciones"]["columnas_clave"] == ["Codigo"], documento["opciones"]
assert documento["opciones"]["ignorar_mayusculas"] is False
assert documento["opciones"]["columnas_ignoradas"] == ["Stock"]
assert sorted(d["decision"] for d in documento["decisiones_conciliacion"]) == ["Omitir", "UsarB", "UsarB"]

grande = json.load(open(f"{carpeta}/grande.vctr", encoding="utf-8"))
assert grande["opciones"]["columnas_ignoradas"] == ["Precio"], grande["opciones"]
assert grande["opciones"]["tolerancia_numerica"] == 2.5, grande["opciones"]
assert grande["opciones"]["columnas_clave"] == ["Codigo"], grande["opciones"]

class Pagina(HTMLParser):
    def __init__(self):
        super().__init__()
        self.pila, self.errores, self.filas = [], [], 0
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.filas += 1
        if tag != "meta": self.pila.append(tag)
    def handle_endtag(self, tag):
        if not self.pila or self.pila.pop() != tag: self.errores.append(tag)

def contadores(nombre):
    texto = open(f"{carpeta}/{nombre}", encoding="utf-8").read()
    p = Pagina()
    p.feed(texto)
    p.close()
    assert not p.errores and not p.pila, (nombre, p.errores, p.pila)
    assert p.filas == 27, (nombre, p.filas)        # the head row and 26 result rows
    return [int(v) for v in re.findall(r'<div class="v">(\d+)</div>', texto)]

esperados = [26, 19, 3, 2, 2]
assert contadores("Auditoria_VeltoCotra.html") == esperados, contadores("Auditoria_VeltoCotra.html")
assert contadores("auditoria_openpyxl.html") == esperados, contadores("auditoria_openpyxl.html")
if libreoffice:
    assert contadores("auditoria_libreoffice.html") == esperados, contadores("auditoria_libreoffice.html")
PY
echo "paseo completo; capturas en $salida"
