#!/usr/bin/env bash
# The whole sheet walked through as a user would, with the real program under a virtual X
# server driven by xdotool, on files made by real tools: a CSV with accents, quoted fields,
# a line break inside a field and empty cells written by Python's csv module, and a
# workbook written by openpyxl. The walk opens the CSV, looks at the quick-action
# customisation at its first size, edits two cells, adds a calculated column, filters,
# sorts, types a live formula in the fx bar picking its columns from the headers (the insert
# row lies above the grid), links the workbook and joins it in the multi-table window (the
# formula kept with its row), shows a column profile and a chart, builds, saves and runs a
# recipe, saves the project, exports an xlsx, closes the program and opens the project
# again; then, under a window manager (openbox), it asks before closing with an edit unsaved
# (the title bar's close, Alt+F4, after which Ctrl+A still works), hands the table to
# velto_dossa, discards its changes for a workbook that does not open (a truncated copy of
# the linked one), and the window manager's close still asks, answered by discarding.
#
# A screenshot of every screen is left in the output folder to be looked at. The script
# checks what it can: the program is alive at every screen, no screenshot is of one
# colour, and every file it wrote is read back by a real tool (json, openpyxl) with the
# edits, the calculated column and the join in it. Skips (77) when a tool is missing.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "openpyxl no disponible"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
mkdir -p "$salida/datos"
datos="$salida/datos"

/usr/bin/python3 - "$datos" <<'PY'
import csv, sys
import openpyxl
datos = sys.argv[1]
filas = [
    ["Cliente", "Ciudad", "SKU", "Cantidad", "Precio", "Nota"],
    ["José Pérez", "Córdoba", "SKU-01", "3", "19.50", "Entrega urgente, frágil"],
    ["Ñandú Ibáñez", "León", "SKU-02", "", "8.25", ""],
    ["María \"la jefa\" Gómez", "Mérida", "SKU-03", "10", "4.00", "Dijo \"después\""],
    ["Zoë Müller", "Cádiz", "SKU-01", "1", "19.50", "línea uno\nlínea dos"],
    ["Ana Lucía", "", "SKU-04", "7", "", "sin ciudad"],
    ["Óscar Núñez", "Málaga", "SKU-09", "2", "120.00", ""],
    ["Íñigo Arrúe", "Ávila", "SKU-02", "5", "8.25", "pago, en efectivo"],
    ["Çelik Ünal", "Jaén", "SKU-03", "12", "4.00", ""],
]
with open(datos + "/clientes.csv", "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(filas)
libro = openpyxl.Workbook()
hoja = libro.active
hoja.title = "Catálogo"
hoja.append(["SKU", "Descripción", "Categoría", "Peso kg"])
for fila in [["SKU-01", "Teclado mecánico", "Periféricos", 1.2], ["SKU-02", "Ratón óptico", "Periféricos", 0.1],
             ["SKU-03", "Cable HDMI, 2 m", "Cables", 0.25], ["SKU-04", "Monitor 27\"", "Pantallas", 6.5],
             ["SKU-05", "Silla ergonómica", "Muebles", 14.0]]:
    hoja.append(fila)
libro.save(datos + "/catalogo.xlsx")
# The same workbook cut in half, as an interrupted copy leaves it.
entero = open(datos + "/catalogo.xlsx", "rb").read()
open(datos + "/roto.xlsx", "wb").write(entero[: len(entero) // 2])
PY

pid=""

# Starts the program on a file and waits for its main window (the splash has grown into
# it), which is moved to the screen's corner: without a window manager it opens off-centre.
# Points below are in that 1280x800 window.
arrancar() {
  "$programa" "$1" &
  pid=$!
  al_salir_matar "$pid"
  ventana_principal "^Velto Tabro$" >/dev/null || { echo "no apareció la ventana principal"; exit 1; }
}
vivo() { kill -0 "$pid" 2>/dev/null || { echo "el programa terminó durante: $1"; exit 1; }; }
n=0
# A screenshot once the program is at rest (no job running), checked for more than a
# handful of colours.
captura() {
  esperar_calma
  vivo "$1"
  n=$((n + 1))
  local f
  f="$(printf '%02d' "$n")_$1"
  foto "$f"
  revisar_colores "$f.png"
}
esperar_archivo() { esperar "[[ -s '$1' ]]" 60 "no se escribió $1"; esperar_calma; }
# A file dialog of the program: the name box has the keyboard and its text selected.
en_dialogo() { escribir "$1"; tecla Return; }

# 1. The CSV opened as from a file manager; the load is installed once the recent-files
# list names it.
arrancar "$datos/clientes.csv"
esperar_reciente clientes.csv
captura abierto

# 1b. The quick-action customisation at its first size: every label of the order list shows
# whole beside its "Subir" and "Bajar" ("6. Diccionario de fórmulas" on two lines).
clic 1139 71                                    # "Preferencias"
clic 1077 384                                   # "Personalizar acciones rápidas..."
captura personalizar
clic 258 466                                    # "Cerrar"

# 2. Two cells edited: Ñandú's empty quantity and Ana's empty city (Enter edits, Enter confirms).
fila() { echo $((382 + 24 * ($1 - 1))); }
clic 550 "$(fila 2)"
tecla Return
escribir "4"
tecla Return
clic 270 "$(fila 5)"
tecla Return
escribir "Toledo"
tecla Return
captura celdas_editadas

# 3. A calculated column on the formulas tab.
clic 419 72
clic 600 350
escribir "[Precio] * [Cantidad]"
captura columna_calculada
clic 119 380
clic 100 72
captura hoja_con_importe

# 4. The filter on the SKU column, then one that matches nothing (the header row stays
# above the message), then cleared.
clic 400 "$(fila 1)"
clic 145 205
escribir "sku-01"
captura filtro
escribir "x"
captura filtro_sin_filas
clic 549 205

# 5. Descending sort by quantity.
clic 540 "$(fila 3)"
clic 330 234
captura orden

# 5b. A live formula for the first Importe cell (Çelik's, after the sort), typed in the fx
# bar with its columns picked by clicking their headers: the insert row lies above the grid,
# whose headers go down below it and stay in view. The formula travels with its row through
# the join below and is saved with the project.
CABECERAS_CON_FORMULA=402
clic 950 "$(fila 1)"
clic 560 283                                    # the fx bar's edit
tecla ctrl+a
escribir "="
captura fila_insertar
clic 690 $CABECERAS_CON_FORMULA                 # "Precio"
escribir " * "
clic 550 $CABECERAS_CON_FORMULA                 # "Cantidad"
captura formula_con_referencias
tecla Return
captura formula_viva

# 6. The workbook linked in the multi-table window and joined on SKU, the join put in
# place of the table.
clic 1178 128
clic 480 198
en_dialogo "$datos/catalogo.xlsx"
captura tabla_enlazada
clic 466 424
clic 430 488
captura cruce
rueda 640 250 6 5
captura cruce_resultado
clic 316 536
clic 1032 121
captura hoja_cruzada

# 7. The profile of the calculated column.
clic 950 "$(fila 1)"
captura perfil

# 8. The chart of the calculated column: the page scrolled from above the chart (the wheel
# over the chart zooms it), then the chart zoomed out.
clic 264 72
clic 210 305
clic 150 445
rueda 640 380 5 5
captura grafica
rueda 640 620 3 5
captura grafica_alejada

# 9. A recipe built step by step, saved, and run.
clic 419 72
clic 184 545
clic 329 545
clic 368 584
escribir "sku-0"
clic 523 584
clic 183 501
tecla ctrl+a
escribir "Limpieza clientes"
clic 931 461
en_dialogo "$salida/limpieza.vrcp"
esperar_archivo "$salida/limpieza.vrcp"
clic 140 717
captura receta

# 10. The project saved.
clic 100 72
clic 203 128
en_dialogo "$salida/proyecto.vtbr"
esperar_archivo "$salida/proyecto.vtbr"
captura proyecto_guardado

# 11. The table exported to xlsx.
clic 51 159
clic 100 221
en_dialogo "$salida/exportado.xlsx"
esperar_archivo "$salida/exportado.xlsx"
captura exportado

# 12. The program closed from its title bar (nothing is left unsaved, so it closes at
# once), and the project opened again.
cerrar() {
  pulsar 1246 26
  if ! esperar "! kill -0 $pid 2>/dev/null" 30; then
    captura cierre_retenido
    echo "el programa no se cerró"
    exit 1
  fi
  wait "$pid" || { echo "el programa terminó con error"; exit 1; }
  pid=""
}
cerrar
arrancar "$salida/proyecto.vtbr"
esperar_reciente proyecto.vtbr
captura proyecto_reabierto

# 13. Under the window manager (openbox), with a cell edited and not saved: the title bar's
# close and Alt+F4 ask first, what is typed meanwhile reaches nothing behind them, and
# "Cancelar" keeps the window; after Alt+F4, Ctrl+A still
# selects the whole name in the save dialog. The table then goes to velto_dossa, started from
# beside this program, and the window manager's close is answered by discarding.
DESCARTAR="716 440"; CANCELAR="821 440"
sigue_abierto() { esperar_cuadros 4; vivo "$1"; }
clic 270 "$(fila 3)"
tecla Return
escribir "Sevilla"
tecla Return
pulsar 1246 26
sigue_abierto "el botón de cierre con cambios"
captura pregunta_cierre
# Typed while the question stands, nothing reaches the cell behind it: after "Cancelar",
# Enter opens the cell's editor on what it held ("Sevilla"), which Escape leaves.
escribir "abc"
captura pregunta_con_tecleo
clic $CANCELAR
sigue_abierto "Cancelar"
tecla Return
captura editor_tras_pregunta
tecla Escape
alt_f4
sigue_abierto "Alt+F4 con cambios"
captura pregunta_alt_f4
clic $CANCELAR
clic 570 72                                     # "Exportar y Proyecto"
clic 885 451                                    # "Guardar como..."
tecla End
tecla ctrl+a
en_dialogo "$salida/tras_alt_f4.vtbr"
esperar "[[ -s '$salida/tras_alt_f4.vtbr' ]]" 30 "Ctrl+A no funcionó tras Alt+F4"
grep -q Sevilla "$salida/tras_alt_f4.vtbr" && ! grep -q abc "$salida/tras_alt_f4.vtbr" ||
  { echo "lo tecleado tras la pregunta llegó a la tabla"; exit 1; }
esperar_calma
clic 1175 669                                   # "Exportar a Velto Dossa"
entrega_recibida "^Velto Dossa$" velto_dossa
esperar_calma
foto "$(printf '%02d' $((n + 1)))_entregado_a_dossa"
n=$((n + 1))
wmctrl -c "Velto Dossa"                         # nothing to save there: it closes at once
esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "velto_dossa no se cerró"
clic 100 72                                     # back to the sheet
clic 270 "$(fila 3)"
tecla Return
escribir "Cádiz"
tecla Return
# Ctrl+O, "Descartar cambios", and a workbook that does not open: the edited table stays,
# still marked "Sin guardar", so the close below still asks.
tecla ctrl+o
captura pregunta_abrir
clic $DESCARTAR
en_dialogo "$datos/roto.xlsx"
captura apertura_fallida
wmctrl -c "Velto Tabro"
sigue_abierto "el cierre del gestor con cambios"
captura pregunta_gestor
pulsar $DESCARTAR                               # the window closes on the release
esperar "! kill -0 $pid 2>/dev/null" 30 "no se cerró tras descartar"
wait "$pid" || { echo "el programa terminó con error"; exit 1; }
pid=""

# What the walk wrote, read back by real tools.
/usr/bin/python3 - "$salida" <<'PY'
import json, sys
import openpyxl
salida = sys.argv[1]
def falla(texto):
    print(texto)
    sys.exit(1)

receta = json.load(open(salida + "/limpieza.vrcp", encoding="utf-8"))
if receta["nombre"] != "Limpieza clientes" or len(receta["pasos"]) != 3:
    falla("receta inesperada: %r" % receta)

proyecto = json.load(open(salida + "/proyecto.vtbr", encoding="utf-8"))
tabla = proyecto["tabla"]
esperados = ["Cliente", "Ciudad", "SKU", "Cantidad", "Precio", "Nota", "Importe", "Descripción", "Categoría",
             "Peso kg"]
if tabla["encabezados"] != esperados:
    falla("encabezados del proyecto: %r" % tabla["encabezados"])
if len(tabla["filas"]) != 8:
    falla("filas del proyecto: %d" % len(tabla["filas"]))
if [t["alias"] for t in proyecto["tablas_enlazadas"]] != ["catalogo"]:
    falla("tablas enlazadas: %r" % proyecto["tablas_enlazadas"])
# The live formula came through the join with its row.
formulas = tabla.get("formulas_celda", {})
if list(formulas.values()) != ["=[Precio] * [Cantidad]"]:
    falla("fórmulas del proyecto: %r" % formulas)
fila_formula, columna_formula = (int(x) for x in next(iter(formulas)).split(":"))
if tabla["filas"][fila_formula][0] != {"Texto": "Çelik Ünal"} or columna_formula != 6:
    falla("la fórmula no está en su fila: %r" % formulas)

libro = openpyxl.load_workbook(salida + "/exportado.xlsx")
filas = list(libro.worksheets[0].iter_rows(values_only=True))
if list(filas[0]) != esperados:
    falla("encabezados del xlsx: %r" % (filas[0],))
por_cliente = {f[0]: f for f in filas[1:]}
if len(por_cliente) != 8:
    falla("filas del xlsx: %r" % filas)
def fila(cliente):
    if cliente not in por_cliente:
        falla("falta %r en el xlsx" % cliente)
    return por_cliente[cliente]
# The sort is descending by quantity.
cantidades = [f[3] for f in filas[1:]]
if cantidades != sorted(cantidades, reverse=True):
    falla("cantidades no ordenadas: %r" % cantidades)
comprobaciones = [
    (fila("Ñandú Ibáñez")[3], 4),                          # edited
    (fila("Ñandú Ibáñez")[6], 33),                         # 8.25 * 4
    (fila("Ana Lucía")[1], "Toledo"),                      # edited
    (fila("Ana Lucía")[4], None),                          # empty price
    (fila("María \"la jefa\" Gómez")[5], "Dijo \"después\""),
    (fila("Zoë Müller")[5], "línea uno\nlínea dos"),
    (fila("José Pérez")[6], 58.5),
    (fila("José Pérez")[7], "Teclado mecánico"),           # joined
    (fila("Íñigo Arrúe")[8], "Periféricos"),
    (fila("Óscar Núñez")[7], None),                        # SKU-09 has no match
    (fila("Çelik Ünal")[9], 0.25),
]
for obtenido, esperado in comprobaciones:
    if obtenido != esperado:
        falla("xlsx: %r en lugar de %r" % (obtenido, esperado))
PY
echo "paseo completo; capturas en $salida"
