#!/usr/bin/env bash
# A user's walk through the whole of velto_vanta under a virtual X server with a window
# manager (openbox), with real pointer and key input (xdotool) on a 1280x800 screen, over
# files made by real tools: a CSV written by Python's csv module, and a project with a linked
# workbook (openpyxl) that the real velto_tabro links and saves first.
# - The chrome: pages added, duplicated from a tab's menu, renamed by a double click,
#   deleted; a slicer of each kind added and filtered with; the toolbar's menus opened and a
#   chart added from one; the light/dark switch (the configuration read by jq: the theme key
#   alone changed) and presentation mode; the dashboard saved with Ctrl+S, read by Python.
# - The canvas: a card added from the canvas menu, the page switched to the free canvas, a
#   card dragged and released between grid steps (it snaps), resized by its handle and past
#   1400 from the inspector (it stops), duplicated and deleted from a card's menu, and the
#   page in presentation mode.
# - The editors over the sheet's project: a data plan with an exclusion and both margins,
#   the wizard's three steps, a KPI formula from the lookup template towards the linked
#   table, the inspector's title, the theme window; the project saved (.vtbr, read back),
#   the page exported to HTML and seen in headless Chromium, the dashboard and the project
#   opened again, the hand-off that the real velto_tabro opens, and the window closed with
#   work unsaved: the question appears, "Cancelar" keeps the window, and after the window
#   manager's close "Descartar cambios" ends it.
# - A second session: the welcome screen's recent files (a report template opens in the
#   real velto_dossa), the charts' labels, legends, axes, titles and a narrow pivot in both
#   looks, the theme window's buttons, the exported Pareto's labels and time line's caption
#   checked and seen in Chromium, a doughnut's total of ten digits inside its hole, a page
#   of 50,000 cards that answers the pointer, and a card added to 50,000 on a free canvas
#   that the view goes to.
# Screenshots of every screen stay in the output folder.
#   vanta_ui/tests/paseo.sh build/test/bin/velto_vanta /tmp/paseo_vanta
# The clicks follow the layout of the main window at 1280x800 with both side panels at
# their opening widths.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify jq
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "openpyxl no disponible"; exit 77; }
tabro="$(dirname "$programa")/velto_tabro"
[[ -x "$tabro" ]] || { echo "falta velto_tabro junto a $programa: constrúyelo para el paseo"; exit 1; }
[[ -x "$(dirname "$programa")/velto_dossa" ]] || { echo "falta velto_dossa junto a $programa: constrúyelo para el paseo"; exit 1; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
datos="$salida/datos"
mkdir -p "$datos" "$APPDATA/VudivVelto/VeltoTabro"
config="$APPDATA/VudivVelto/VeltoTabro/config.json"
# Settings of other programs, which the theme switch must leave as they are.
printf '{"zoom_tabla": 1.25, "max_recientes": 5, "mostrar_barra_formula": false}\n' >"$config"
/usr/bin/python3 - "$datos" <<'PY'
import csv, os, random, sys
random.seed(7)
rutas = ["Ruta Norte", "Ruta Sur", "Ruta Centro", "Ruta Occidente"]
productos = ["Sensor", "Conector", "Adaptador", "Etiqueta", "Arnés"]
with open(os.path.join(sys.argv[1], "ventas.csv"), "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Fecha", "Ruta", "Producto", "Unidades", "Venta", "Costo"])
    for i in range(240):
        venta = random.randint(200, 9000)
        w.writerow(["2026-%02d-%02d" % (1 + i % 12, 1 + i % 28), random.choice(rutas), random.choice(productos),
                    random.randint(1, 200), venta, int(venta * random.uniform(0.4, 0.8))])
# The sheet's project: orders whose first column is the customer, and a workbook of
# customers with the "Valor" column that the lookup template returns.
clientes = ["Abarrotes Lupita", "Ferretería Hidalgo", "Papelería Centro", "Farmacia San José", "Tienda La Esquina",
            "Distribuidora Sol"]
with open(os.path.join(sys.argv[1], "pedidos.csv"), "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Cliente", "Fecha", "Ruta", "Producto", "Unidades", "Venta", "Costo", "Estado"])
    for i in range(120):
        venta = random.randint(300, 8000)
        w.writerow([random.choice(clientes), "2026-%02d-%02d" % (1 + i % 12, 1 + i % 27), random.choice(rutas[:3]),
                    random.choice(productos[:3]), random.randint(1, 90), venta, int(venta * random.uniform(0.45, 0.8)),
                    random.choice(["Entregado", "Entregado", "Cancelado"])])
import openpyxl
libro = openpyxl.Workbook()
hoja = libro.active
hoja.title = "Clientes"
hoja.append(["Cliente", "Segmento", "Valor"])
for i, c in enumerate(clientes):
    hoja.append([c, ["Mayoreo", "Menudeo"][i % 2], 1000 * (i + 1)])
libro.save(os.path.join(sys.argv[1], "clientes.xlsx"))
PY
capturas=()
paso() { esperar_calma; foto "$1"; capturas+=("$1.png"); vivo; }
# doble_clic <x> <y>: two clicks in consecutive frames, so that a slow frame never takes both
# as one click (the toolkit counts a double click between frames 0.3 s apart at most).
doble_clic() { xdotool mousemove "$1" "$2"; esperar_cuadros; xdotool click 1; esperar_cuadros 1; xdotool click 1; esperar_cuadros 4; }
# entrega_vista <window name> <program id> <screenshot>: after a hand-off, the other program's
# window seen and captured, then closed by the window manager.
entrega_vista() {
  entrega_recibida "$1" "$2"
  esperar_calma
  foto "$3"
  capturas+=("$3.png")
  wmctrl -i -c "$(ventana_de "$1")"
  esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "PASEO: $2 no se cerró tras la entrega"
}

# ---- The sheet links the workbook in its multi-table window and saves the project; nothing
# is left unsaved, so its title bar's close ends it at once.
"$tabro" "$datos/pedidos.csv" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir_matar "$pid_programa"
ventana_principal "^Velto Tabro" >/dev/null || fallo "velto_tabro no apareció"
esperar_reciente pedidos.csv
clic 1178 128
clic 480 198
en_dialogo "$datos/clientes.xlsx"
paso tabro_enlazada
clic 1032 121
clic 203 128
en_dialogo "$datos/pedidos.vtbr"
esperar_archivo "$datos/pedidos.vtbr"
[[ "$(jq -c '[.tablas_enlazadas[].alias]' "$datos/pedidos.vtbr")" == '["clientes"]' ]] ||
  fallo "tablas enlazadas del proyecto: $(jq -c '.tablas_enlazadas' "$datos/pedidos.vtbr" | head -c 300)"
pulsar 1246 26
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: velto_tabro no se cerró"
xdotool mousemove 640 790
"$programa" "$datos/ventas.csv" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir_matar "$pid_programa"
ventana_principal "^Velto Vanta" >/dev/null || fallo "la ventana principal no apareció"
esperar_reciente ventas.csv
paso inicio

# ---- Pages: "+" adds "Página 3"; the first tab's menu duplicates it; a double click on the
# copy's tab renames it (spaces trimmed); the delete icon removes the active copy.
clic 406 56
clic 125 56 3
paso menu_pagina
clic 178 114
doble_clic 279 56
clic 670 56
tecla ctrl+a
escribir "  Detalle  "
clic 762 56
paso paginas
clic 569 56

# ---- Slicers on "Tendencias y Correlación", now active: one of each kind, then filtering
# with each (two routes ticked, a minimum typed with a thousands comma, a text query).
clic 121 189; clic 60 230; clic 72 243
clic 124 216; clic 121 189; clic 60 256; clic 72 243
clic 187 216; clic 121 189; clic 60 243; clic 72 243
clic 35 326; clic 35 349
clic 77 486; escribir "1,00"; tecla Return
clic 124 579; escribir "SEN"
mover 600 600
paso segmentadores

# ---- The toolbar's menus: a pivot table from "+ Más gráficos", the save menu opened.
clic 567 87
paso menu_graficos
clic 583 253
clic 1229 56
paso menu_guardar
tecla Escape

# ---- The light theme: the theme key alone changes in the shared configuration.
antes=$(config_sin_tema "$config")
clic 1149 18
paso clara
comprobar_tema "$config" Claro "$antes"
clic 994 56
paso presentacion_clara
tecla Escape
clic 1149 18
paso oscura
[[ "$(jq -r .tema "$config")" == Oscuro ]] || fallo "el tema no volvió a Oscuro"

# ---- The dashboard saved through the in-window dialog and read back.
tablero="$datos/tablero.vdsh"
tecla ctrl+s
en_dialogo "$tablero"
esperar_archivo "$tablero"
/usr/bin/python3 - "$tablero" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
nombres = [p["nombre"] for p in d["paginas"]]
assert nombres == ["Resumen Ejecutivo", "Tendencias y Correlación", "Página 3"], nombres
p = d["paginas"][1]
tipos = [s["tipo"] for s in p["slicers"]]
assert tipos[0] == {"Categorias": {"col": "Ruta", "seleccionadas": ["Ruta Norte", "Ruta Sur"]}}, tipos[0]
assert tipos[1] == {"RangoNumerico": {"col": "Unidades", "min": 100.0, "max": None}}, tipos[1]
assert tipos[2] == {"TextoContiene": {"col": "Producto", "consulta": "SEN"}}, tipos[2]
ids = [int(s["id"].split("-")[1]) for s in p["slicers"]]
assert ids == list(range(ids[0], ids[0] + 3)), ids
assert list(p["widgets"][-1]["tipo"]) == ["TablaPivot"], p["widgets"][-1]["tipo"]
PY
paso guardado
# ---- The canvas on "Página 3", empty: a KPI from the toolbar, then a Pareto from the
# canvas menu below it; the page switched to "Libre" (the cards arranged: the Pareto at
# (16, 180)).
clic 398 56
clic 44 87
clic 600 500 3
mover 690 571
mover 830 571
paso menu_lienzo
clic 855 634
clic 664 56
paso libre
# The Pareto's header dragged by (37, 23) on the 20-point grid: released at (53, 203), it
# snaps to (60, 200); its handle dragged towards the screen's right edge (960 x 380), then
# its free width typed as 2000 in the inspector (a ctrl+click opens the field for typing): it
# stops at 1400.
arrastrar 400 323 437 346
arrastrar 921 614 1275 700
paso redimensionada
clic_con ctrl 1125 312
tecla ctrl+a
escribir 2000
tecla Return
# The KPI card's menu: duplicated (the copy lands 24 points lower right, selected), then
# the copy deleted from its own menu; the page in presentation mode.
clic 440 200 3
paso menu_tarjeta
clic 498 270
paso duplicada
clic 470 260 3
clic 528 430
tecla F11
paso presentacion_libre
tecla Escape
rm -f "$tablero"
tecla ctrl+s
esperar_archivo "$tablero"
py "$tablero" <<'PY'
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))["paginas"][2]
assert p["modo_lienzo"] == "Libre", p["modo_lienzo"]
titulos = [w["titulo"] for w in p["widgets"]]
assert titulos == ["KPI — Unidades", "Pareto 80/20 — Fecha"], titulos
pareto = p["widgets"][1]
assert list(pareto["tipo"]) == ["Pareto"], pareto["tipo"]
assert (pareto["pos_x"], pareto["pos_y"]) == (60.0, 200.0), (pareto["pos_x"], pareto["pos_y"])
assert (pareto["ancho_libre_px"], pareto["altura_px"]) == (1400.0, 380.0), (pareto["ancho_libre_px"], pareto["altura_px"])
PY

# ---- The sheet's project opened from the window (the dashboard is saved: no question);
# its linked table shows as "• 1 cruce(s)" in the top bar.
tecla ctrl+o
en_dialogo "$datos/pedidos.vtbr"
esperar_reciente pedidos.vtbr
paso proyecto

# The data plan: "Cancelado" excluded on Estado, both margin presets, then applied.
clic 703 87
clic 565 460
clic 518 619
clic 730 460
escribir "Cancelado"
clic 865 457
clic 395 571
clic 532 571
paso plan_datos
clic 903 617
paso plan_aplicado

# The wizard: "Rentabilidad y Márgenes", the plan of step 2 kept, the roles of step 3,
# then the dashboard generated (three pages).
clic 835 87
clic 460 375
paso asistente_tipo
clic 953 637
paso asistente_plan
clic 953 637
paso asistente_roles
clic 887 637
paso generado

# The first card's KPI as a formula: the lookup template towards the linked table into the
# emptied field (the card shows the engine's message: a column has no value outside a row),
# then a formula that looks a customer up and divides by the count of orders; the card's
# title typed in the inspector.
clic 1170 451
clic 1134 492
tecla ctrl+a
tecla Delete
clic 1046 541
paso kpi_plantilla
clic 1134 492
tecla ctrl+a
escribir '=BUSCARX("Distribuidora Sol", "clientes", "Cliente", "Valor") / CONTAR([Cliente])'
clic 1134 220
tecla ctrl+a
escribir "Ticket por pedido"
clic 1100 700
paso kpi_formula

# The theme window from the chip: "Velto Ejecutivo Claro".
clic 975 87
clic 650 286
paso temas
clic 806 157

# ---- The whole project saved from "Guardar..." and read back.
proyecto="$datos/proyecto.vtbr"
clic 1229 56
clic 1110 104
en_dialogo "$proyecto"
esperar_archivo "$proyecto"
py "$proyecto" <<'PY'
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))
assert [t["alias"] for t in p["tablas_enlazadas"]] == ["clientes"], p["tablas_enlazadas"]
d = p["dashboard_vanta"]
assert len(d["paginas"]) == 3, [x["nombre"] for x in d["paginas"]]
assert d["estilo"]["tema"] == "EjecutivoClaro", d["estilo"]["tema"]
plan = d["plan_datos"]
assert [c["nombre"] for c in plan["columnas_calculadas"]] == ["Margen ($)", "Margen (%)"], plan["columnas_calculadas"]
w = d["paginas"][0]["widgets"][0]
assert w["titulo"] == "Ticket por pedido", w["titulo"]
formula = w["tipo"]["TarjetaKpi"]["modo"]["FormulaPersonalizada"]["formula"]
assert formula == '=BUSCARX("Distribuidora Sol", "clientes", "Cliente", "Valor") / CONTAR([Cliente])', formula
PY

# ---- The page exported to HTML and seen in headless Chromium.
html="$datos/tablero.html"
clic 1124 56
en_dialogo "$html"
esperar_archivo "$html"
if command -v chromium >/dev/null; then
  cromo=(chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$salida/chromium")
  "${cromo[@]}" --window-size=1280,1400 --screenshot="$salida/html_chromium.png" "file://$html" >/dev/null 2>&1
  revisar_colores html_chromium.png
  "${cromo[@]}" --dump-dom "file://$html" 2>/dev/null >"$salida/html_dom.html"
  for t in "Ticket por pedido" "Margen"; do grep -q "$t" "$salida/html_dom.html" || fallo "el HTML en Chromium no muestra $t"; done
else
  echo "falta chromium: el HTML no se mira en un navegador"
fi

# ---- Both documents opened again: the dashboard of the CSV, then the project.
tecla ctrl+o
en_dialogo "$tablero"
esperar_reciente tablero.vdsh
paso reabierto_vdsh
tecla ctrl+o
en_dialogo "$proyecto"
esperar_reciente proyecto.vtbr
paso reabierto_vtbr

# ---- "Editar en Velto Tabro": the real sheet opens the project with its dashboard.
clic 990 18
entrega_vista "^Velto Tabro" velto_tabro entrega

# ---- Closing with work unsaved: the question, and "Cancelar" keeps the window; then the
# window manager's close (Alt+F4) asks again and "Descartar cambios" ends the program.
clic 44 87
clic 1254 18
paso pregunta_cierre
clic 796 439
paso tras_cancelar
alt_f4
paso pregunta_alt_f4
pulsar 690 439
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: el programa no se cerró al descartar"

# ---- A second session over a year of sales (Python's csv) with the dashboards Python
# writes: the welcome screen's recent files, a report template among them, which opens in
# the report designer; the charts' labels, legends, axes and titles and a pivot one column
# wide, in the dark and the light look; the theme window's buttons whole; the HTML page with
# a Pareto of 40 products and a week time line in Chromium; and a page of 50,000 cards that
# answers the pointer at once.
py "$datos" <<'PY'
import csv, json, os, random, sys
d = sys.argv[1]
random.seed(11)
rutas = ["Ruta Norte", "Ruta Sur", "Ruta Centro", "Ruta Occidente"]
with open(os.path.join(d, "ventas_anio.csv"), "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Fecha", "Producto", "Ruta", "Unidades", "Importe"])
    for i in range(6000):
        dia = 1 + i % 365
        mes, dd = 1, dia
        for m, n in enumerate([31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31], 1):
            if dd <= n:
                mes = m
                break
            dd -= n
        w.writerow(["2024-%02d-%02d" % (mes, dd), "P%03d" % (1 + (i * 7) % 40), random.choice(rutas),
                    random.randint(1, 90), random.randint(5000, 400000)])
def widget(i, titulo, tipo, ancho=1, alto=320.0):
    return {"id": "w-%d" % i, "titulo": titulo, "subtitulo": "", "ancho_columnas": ancho, "altura_px": alto,
            "color_acento": "Azul", "pos_x": 0.0, "pos_y": 0.0, "ancho_libre_px": 360.0, "tipo": tipo}
base = {"version": 1, "nombre": "Gráficos del año", "ruta_origen_sugerida": os.path.join(d, "ventas_anio.csv"),
        "pagina_activa": 0, "siguiente_secuencia": 100,
        "estilo": {"tema": "VudivVeltoOscuro", "color_fondo_custom": None, "color_tarjeta_custom": None,
                   "color_texto_custom": None, "mostrar_rejilla_fondo": False},
        "plan_datos": {"columnas_excluidas": [], "descartar_filas_vacias": False, "descartar_ceros_en": None,
                       "exclusiones_categoria": [], "columnas_calculadas": []}}
graficos = dict(base)
graficos["paginas"] = [{"id": "pag-1", "nombre": "Gráficos", "columnas_cuadricula": 3, "modo_lienzo": "Cuadricula",
                        "tamano_rejilla": 20, "ajustar_a_rejilla": True, "slicers": [], "widgets": [
    widget(2, "Pareto 80/20 de los cuarenta productos del catálogo", {"Pareto": {"col_categoria": "Producto", "col_valor": "Importe", "agregacion": "Suma", "max_categorias": 40}}, 2),
    widget(3, "Resumen dinámico por ruta comercial y canal", {"TablaPivot": {"col_fila": "Ruta", "col_valor": "Importe", "agregacion": "Suma", "max_filas": 12}}, 1),
    widget(4, "Importe semanal del año", {"LineaTiempo": {"col_fecha": "Fecha", "col_valor": "Importe", "agregacion": "Suma", "granularidad": "Semana", "mostrar_promedio": True, "mostrar_acumulado": False}}, 2),
    widget(6, "Importe por producto", {"DonaComposicion": {"col_categoria": "Producto", "col_valor": "Importe", "agregacion": "Suma", "max_segmentos": 6}}, 1),
    widget(5, "Importe por ruta", {"BarrasCategoria": {"col_categoria": "Ruta", "col_valor": "Importe", "agregacion": "Suma", "top_n": 10, "ordenar_desc": True, "mostrar_linea_promedio": True, "meta_referencia": None, "orientacion_horizontal": False}}, 1),
]}]
json.dump(graficos, open(os.path.join(d, "graficos.vdsh"), "w", encoding="utf-8"), ensure_ascii=False, indent=2)
kpi = {"TarjetaKpi": {"modo": {"ColumnaAgregada": {"columna": "Importe", "agregacion": "Suma"}}, "formato": "Entero",
                      "prefijo": "", "sufijo": "", "meta_objetivo": None}}
masivo = dict(base)
masivo["nombre"] = "Cincuenta mil tarjetas"
masivo["siguiente_secuencia"] = 60000
masivo["paginas"] = [{"id": "pag-1", "nombre": "Indicadores", "columnas_cuadricula": 3, "modo_lienzo": "Cuadricula",
                      "tamano_rejilla": 20, "ajustar_a_rejilla": True, "slicers": [],
                      "widgets": [widget(10 + i, "Indicador %d" % i, kpi, 1, 140.0) for i in range(50000)]}]
json.dump(masivo, open(os.path.join(d, "masivo.vdsh"), "w", encoding="utf-8"), ensure_ascii=False)
# The same cards on a free canvas in the light look, three a row 160 apart: the lowest ends
# 2,666,716 points down, and a card under it, snapped to the 20-point grid, at 2,666,740.
libre = dict(masivo)
libre["estilo"] = dict(base["estilo"], tema="EjecutivoClaro")
libre["paginas"] = [dict(masivo["paginas"][0], modo_lienzo="Libre", widgets=[
    dict(widget(10 + i, "Indicador %d" % i, kpi, 1, 140.0), pos_x=16.0 + 376.0 * (i % 3), pos_y=16.0 + 160.0 * (i // 3))
    for i in range(50000)])]
json.dump(libre, open(os.path.join(d, "masivo_libre.vdsh"), "w", encoding="utf-8"), ensure_ascii=False)
# A report template of the report designer's, which the dashboard program does not open.
json.dump({"version": 1, "nombre": "Informe QA", "secciones": []}, open(os.path.join(d, "informe_qa.vdss"), "w"))
PY
py "$config" "$datos" <<'PY'
import json, os, sys
c = json.load(open(sys.argv[1], encoding="utf-8"))
c["archivos_recientes"] = [os.path.join(sys.argv[2], n) for n in ("graficos.vdsh", "informe_qa.vdss", "ventas_anio.csv")]
json.dump(c, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False, indent=2)
PY
arrancar "^Velto Vanta"
al_salir_matar "$pid_programa"
paso bienvenida_recientes
clic 400 458
entrega_vista "^Velto Dossa" velto_dossa entrega_dossa
clic 400 404
esperar_reciente graficos.vdsh
paso graficos_oscuro
clic 975 87
clic 650 286
paso temas_botones
clic 806 157
paso graficos_claro
html="$datos/graficos.html"
clic 1124 56
en_dialogo "$html"
esperar_archivo "$html"
# The Pareto's labels in order do not run into one another, and each caption stays inside
# its 560-wide picture (widths by DejaVu Sans's advances, the face Chromium draws them in).
py "$html" <<'PY'
import re, sys
h = open(sys.argv[1], encoding="utf-8").read()
svgs = re.findall(r"<svg viewBox=\"0 0 560 (\d+)\">(.*?)</svg>", h, re.S)
pareto = [s for _, s in svgs if "Vitales (80%)" in s][0]
etiquetas = [(float(x), t) for x, t in re.findall(r'<text x="([0-9.]+)" y="198.0"[^>]*>([^<]*)</text>', pareto)]
assert 3 <= len(etiquetas) <= 15, etiquetas
for (x0, t0), (x1, t1) in zip(etiquetas, etiquetas[1:]):
    assert x1 - x0 >= (len(t0) + len(t1)) / 2 * 0.66 * 9.5, (t0, t1, x1 - x0)
# The doughnut's total of more than a thousand million shrinks to stay in its hole; the
# bars' figures come after the average line, each on a patch of the card's colour.
total = re.search(r'<text x="90" y="92.0"[^>]* font-size="([0-9.]+)" font-weight="700">([^<]*)</text>', h)
assert total and len(total.group(2)) >= 13 and float(total.group(1)) < 13, total and total.groups()
barras = [s for _, s in svgs if "Prom: " in s][0]
assert barras.index('stroke="#E5A93B"') < barras.index('class="fondo-valor"'), barras[:300]
tiempo = [s for _, s in svgs if "Eje X: Semana" in s][0]
pies = re.findall(r'<text x="42" y="([0-9.]+)"[^>]*>([^<]*)</text>', tiempo)
assert [y for y, _ in pies] == ["193.0", "206.0"], pies
for _, t in pies:
    assert 42 + len(t.replace("&gt;", ">")) * 0.66 * 10.5 <= 560, t
PY
if command -v chromium >/dev/null; then
  cromo=(chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$salida/chromium")
  "${cromo[@]}" --window-size=1280,1400 --screenshot="$salida/html_graficos.png" "file://$html" >/dev/null 2>&1
  revisar_colores html_graficos.png
fi
# The page of 50,000 cards, opened over the changed dashboard ("Descartar cambios"): thirty
# pointer moves, each seen in a frame, take seconds at most, and the canvas scrolls.
tecla ctrl+o
en_dialogo "$datos/masivo.vdsh"
paso pregunta_masivo
pulsar 690 439
esperar_reciente masivo.vdsh
paso masivo
puntero_agil 320 260 "50.000 tarjetas"
rueda 600 500 30
paso masivo_abajo
# The same cards on a free canvas: "+ KPI" puts the new card under the lowest, 2,666,740
# down, and the view goes there (the card selected, in the inspector).
tecla ctrl+o
en_dialogo "$datos/masivo_libre.vdsh"
esperar_reciente masivo_libre.vdsh
paso masivo_libre
clic 44 87
paso masivo_libre_kpi
# Work unsaved: the window manager's close asks, and "Descartar cambios" ends the program.
wmctrl -i -c "$(ventana_de "^Velto Vanta")"
paso pregunta_masivo_libre
pulsar 690 439
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: el programa no se cerró"

revisar_capturas "${capturas[@]}"
echo "capturas en $salida"
