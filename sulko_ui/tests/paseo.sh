#!/usr/bin/env bash
# A user's walk through velto_sulko under a virtual X server, with real pointer and key
# input (xdotool) on a 1280x800 screen: files made by real tools (a CSV by Python's csv
# module, a workbook by openpyxl, a script by sqlite3 .dump) are imported and opened, queries
# run from the console, the templates and the schema panel, a result is filtered from a cell
# menu, exported in the five formats (read back by python, openpyxl and sqlite3), the
# workspace saved and opened again, the JSON connector asked against a local http.server on
# 127.0.0.1 and the visual builder's statement run by sqlite3; then, under a window manager
# (openbox), the close asked about with an unsaved console edit, the result handed to
# velto_tabro and the window manager's close answered by discarding. Screenshots of every
# screen stay in the output folder.
#   sulko_ui/tests/paseo.sh build/test/bin/velto_sulko /tmp/paseo_sulko
# The clicks follow the layout of the main window at 1280x800 with the side panel at its
# default width.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool xclip import identify convert sqlite3
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta openpyxl"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
datos="$salida/datos"
res="$salida/resultados"
mkdir -p "$datos" "$res" "$salida/appdata/VudivVelto/VeltoTabro"
# Network functions on, so the connector is offered.
printf '{"funciones_red_activas": true}\n' >"$APPDATA/VudivVelto/VeltoTabro/config.json"

# ---- Files made by real tools.
/usr/bin/python3 - "$datos" <<'EOF'
import csv, json, openpyxl, sys
d = sys.argv[1]
with open(f"{d}/clientes.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["id", "nombre", "ciudad", "saldo"])
    w.writerows([[1, "O'Brien", "Monterrey", 1520.5], [2, 'Ana "Nena" Ruiz', "Guadalajara", -30],
                 [3, "Luis, Jr.", "Monterrey", ""], [4, "Ñandú Pérez", "Puebla", 99999.25]])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Pedidos"
ws.append(["pedido", "cliente_id", "producto", "cantidad", "precio"])
for fila in [(100, 1, "Teclado", 2, 350.0), (101, 2, "Ratón", 5, 120.5), (102, 1, "Monitor", 1, 4200),
             (103, 4, "Cable HDMI", 10, 85.9), (104, 3, "Silla", 1, 2999)]:
    ws.append(fila)
wb.save(f"{d}/pedidos.xlsx")
json.dump({"ordenes": [{"id": 1, "cliente": "Ana", "total": 120.5, "items": {"n": 2}},
                       {"id": 2, "cliente": "Beto", "total": 80, "items": {"n": 1}}]},
          open(f"{d}/api.json", "w"))
EOF
sqlite3 "$datos/inv.db" "CREATE TABLE inventario (sku TEXT PRIMARY KEY, descripcion TEXT, existencias INTEGER, costo REAL);
  INSERT INTO inventario VALUES ('A-1','Tornillo 3/8',500,0.35),('B-2','Tuerca ''hex''',1200,0.12),('C-3','Arandela',NULL,0.05);"
sqlite3 "$datos/inv.db" .dump >"$datos/inventario.sql"

# ---- A local HTTP server on the loopback interface, and a port nobody listens on.
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$datos" >"$salida/http.txt" 2>&1 &
pid_http=$!
pid_programa=""
al_salir_matar "$pid_http"
puerto=""
esperar 'puerto=$(sed -n "s/.* port \([0-9]*\).*/\1/p" "$salida/http.txt" | head -1); [[ -n "$puerto" ]]' 10 \
  "PASEO: el servidor HTTP local no arrancó"
puerto_cerrado=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# ---- Input helpers (pantalla.sh, with the walk's own: captura, vivo, esperar_archivo,
# en_dialogo, fallo, py).
# Ctrl+Enter runs the console's script as a job.
ejecutar_consola() {
  tecla ctrl+Return
  esperar_calma
}

# ---- Start: splash, then the main window.
cd "$datos"
arrancar "Velto Sulko"
captura 01_bienvenida

# ---- A blank workspace; the CSV through the tab strip's import button.
clic 274 221
clic 487 55
en_dialogo "$datos/clientes.csv"
captura 02_csv_importado
# The cell menu of O'Brien: copy the WHERE clause, then filter the query by it.
clic 520 469 3
captura 03_menu_celda
clic 600 547
esperar_portapapeles "WHERE \"nombre\" = 'O''Brien'"
clic 520 469 3
clic 600 566
captura 04_filtrado
# The console's script is now the filtered query: write it out and run it in sqlite3 too.
clic 611 272
en_dialogo "$res/filtro.sql"
esperar_archivo "$res/filtro.sql"
grep -q "WHERE \"nombre\" = 'O''Brien'" "$res/filtro.sql" || fallo "el filtro no está en la consola: $(cat "$res/filtro.sql")"

# ---- The workbook through the side panel's "+ Importar".
clic 151 109
en_dialogo "$datos/pedidos.xlsx"
captura 05_xlsx_importado

# ---- The side panel's edge dragged wider, then back.
borde() { convert "$salida/$1.png" -format "%[pixel:p{$2,700}]" info:; }
# The pointer held down at the panel's edge (x 275) and dragged.
arrastrar 275 700 370 700
captura 06_panel_ancho
[[ "$(borde 06_panel_ancho 369)" == "$(borde 05_xlsx_importado 274)" ]] || fallo "el borde del panel no siguió al arrastre"
arrastrar 370 700 275 700
captura 07_panel_normal

# ---- The sqlite3 dump: opened into the console; its PRAGMA, BEGIN and COMMIT lines are not
# of the workbench's dialect: run as it is, it fails and its error takes the result's place.
# The user then deletes those lines and runs it.
clic 512 272
en_dialogo "$datos/inventario.sql"
captura 08_dump_abierto
ejecutar_consola
captura 08_dump_fallido
clic 770 200
tecla ctrl+Home
tecla shift+Down
tecla shift+Down
tecla Delete
tecla ctrl+End
tecla shift+Up
tecla Delete
ejecutar_consola
captura 09_dump_ejecutado

# ---- A join typed in the console over the three imported tables.
clic 770 200
tecla ctrl+a
tecla Delete
escribir "SELECT c.nombre, c.ciudad, SUM(p.cantidad * p.precio) AS total FROM clientes AS c INNER JOIN pedidos AS p ON p.cliente_id = c.id GROUP BY c.nombre, c.ciudad ORDER BY total DESC;"
ejecutar_consola
captura 10_join

# ---- The result exported in the five formats.
exportar() {
  clic "$1" 374
  en_dialogo "$res/$2"
  esperar_archivo "$res/$2"
}
exportar 821 totales.csv
exportar 875 totales.xlsx
exportar 932 totales.json
exportar 985 totales.sql
exportar 1036 totales.vtbr
captura 11_exportado

# ---- A run that would not end soon, stopped from the overlay's "Detener": the table its
# first statement made goes with it.
clic 770 200
tecla ctrl+a
tecla Delete
escribir "CREATE TABLE larga AS SELECT 1 AS x FROM pedidos a JOIN pedidos b ON 1 = 1 JOIN pedidos c ON 1 = 1 JOIN pedidos d ON 1 = 1 JOIN pedidos e ON 1 = 1 JOIN pedidos f ON 1 = 1 JOIN pedidos g ON 1 = 1; SELECT COUNT(*) FROM larga a JOIN larga b ON a.x IS NULL;"
tecla ctrl+Return
esperar_cuadros 10
foto 12_ejecucion_larga
clic 801 455
captura 13_detenida
py "$res" <<'EOF' || fallo "las exportaciones no se leen con las herramientas reales"
import csv, json, openpyxl, sqlite3, sys
d = sys.argv[1]
esperado = [["O'Brien", "Monterrey", 4900], ["Luis, Jr.", "Monterrey", 2999], ["Ñandú Pérez", "Puebla", 859],
            ['Ana "Nena" Ruiz', "Guadalajara", 602.5]]
filas = list(csv.reader(open(f"{d}/totales.csv", encoding="utf-8", newline="")))
assert filas[0] == ["nombre", "ciudad", "total"], filas
assert [[a, b, float(c)] for a, b, c in filas[1:]] == esperado, filas
hoja = openpyxl.load_workbook(f"{d}/totales.xlsx").active
assert [[c.value for c in f] for f in hoja.iter_rows(min_row=2)] == esperado
datos = json.load(open(f"{d}/totales.json", encoding="utf-8"))
assert [[r["nombre"], r["ciudad"], r["total"]] for r in datos] == esperado, datos
proyecto = json.load(open(f"{d}/totales.vtbr", encoding="utf-8"))
assert proyecto["tabla"]["encabezados"] == ["nombre", "ciudad", "total"]
assert len(proyecto["tabla"]["filas"]) == 4
con = sqlite3.connect(":memory:")
con.executescript(open(f"{d}/totales.sql", encoding="utf-8").read())
tabla = con.execute("SELECT name FROM sqlite_master WHERE type = 'table'").fetchone()[0]
assert [[a, b, float(c)] for a, b, c in con.execute(f'SELECT * FROM "{tabla}"')] == esperado
EOF

# ---- The result kept as a table, the query kept in the workspace.
clic 491 374
tecla ctrl+a
escribir "Totales 2024!"
clic 621 374
clic 756 272
tecla ctrl+a
escribir "Totales por cliente"
clic 898 272
captura 12_tabla_y_consulta

# ---- The schema panel: the inventory card's context menu counts its rows.
clic 200 420 3
captura 13_menu_tabla
clic 260 454
captura 14_contar_filas

# ---- Saved, a blank workspace, the file opened again and saved under another name.
clic 845 56
en_dialogo "$res/espacio.vslk"
esperar_archivo "$res/espacio.vslk"
clic 311 16
captura 15_en_blanco
clic 343 16
en_dialogo "$res/espacio.vslk"
captura 16_reabierto
clic 845 56
en_dialogo "$res/reabierto.vslk"
esperar_archivo "$res/reabierto.vslk"
py "$res" <<'EOF' || fallo "el espacio reabierto no es el guardado"
import json, sys
d = sys.argv[1]
a = json.load(open(f"{d}/espacio.vslk", encoding="utf-8"))
b = json.load(open(f"{d}/reabierto.vslk", encoding="utf-8"))
assert sorted(a["tablas"]) == ["Totales_2024", "clientes", "inventario", "pedidos"], sorted(a["tablas"])
assert a["tablas"] == b["tablas"]
assert [q["nombre"] for q in b["consultas_guardadas"]] == ["Totales por cliente"]
assert len(a["tablas"]["inventario"]["filas"]) == 3
EOF

# ---- The JSON connector against the local server: a reply, its import, a 404, a closed port.
clic 173 56
consultar() {
  clic 886 111
  tecla ctrl+a
  escribir "$1"
  clic 1112 111
  esperar_calma
}
consultar "http://127.0.0.1:$puerto/api.json"
captura 17_api_200
clic 1147 405
captura 18_api_importada
clic 173 56
consultar "http://127.0.0.1:$puerto/no_existe.json"
captura 19_api_404
consultar "http://127.0.0.1:$puerto_cerrado/api.json"
captura 20_api_puerto_cerrado

# ---- The visual builder: one more column whose name holds brackets; its statement goes to
# the console and out to a file that sqlite3 runs; then the table is created.
clic 307 56
clic 699 142
clic 419 301
tecla ctrl+a
escribir "Precio [MXN]"
captura 21_constructor
clic 578 502
clic 611 272
en_dialogo "$res/ddl.sql"
esperar_archivo "$res/ddl.sql"
sqlite3 :memory: ".read $res/ddl.sql" "SELECT name FROM pragma_table_info('nueva_tabla_sql');" >"$res/ddl_columnas.txt" ||
  fallo "sqlite3 no acepta el DDL del constructor: $(cat "$res/ddl.sql")"
[[ "$(tr '\n' '|' <"$res/ddl_columnas.txt")" == "ID|Concepto|Importe|Fecha|Precio [MXN]|" ]] ||
  fallo "columnas del DDL en sqlite3: $(cat "$res/ddl_columnas.txt")"
clic 307 56
clic 393 502
captura 22_tabla_visual

# ---- The example workspace over the unsaved tables of the connector and the builder: the
# "Cambios sin guardar" question first, answered by discarding; then a template appended to
# its console.
DESCARTAR="742 440"; CANCELAR="848 440"
clic 448 16
esperar_cuadros 4
vivo
captura 23_pregunta_ejemplo
clic $DESCARTAR
esperar_calma
clic 525 106
ejecutar_consola
captura 23_ejemplo_plantilla

# ---- The light theme: written back into the shared configuration without losing the
# network switch that another program set there.
clic 1098 16
captura 24_tema_claro
py "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'EOF' || fallo "la configuración tras cambiar el tema: $(cat "$APPDATA/VudivVelto/VeltoTabro/config.json")"
import json, sys
c = json.load(open(sys.argv[1], encoding="utf-8"))
assert c["tema"] == "Claro" and c["funciones_red_activas"] is True, c
EOF

# ---- Closing with an unsaved console edit asks first: "Cancelar" from the title bar's close
# keeps the window and the script. The result goes to velto_tabro, started from beside this
# program; the window manager's close (openbox) is then answered by discarding.
clic 900 230
escribir " -- revisado"
pulsar 1269 16                                   # the close button
esperar_cuadros 4
vivo
captura 25_pregunta_cierre
clic $CANCELAR
esperar_cuadros 4
vivo
clic 1119 374                                    # "-> Velto Tabro" over the result
entrega_recibida "^Velto Tabro$" velto_tabro
captura 26_resultado_en_tabro
wmctrl -c "Velto Tabro"                          # nothing to save there: it closes at once
esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "PASEO: velto_tabro no se cerró"
wmctrl -c "Velto Sulko"
esperar_cuadros 4
vivo
captura 27_pregunta_gestor
pulsar $DESCARTAR                                # the window closes on the release
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: no se cerró tras descartar"
wait "$pid_programa" || fallo "velto_sulko terminó con error"

for f in "${capturas[@]}"; do
  colores=$(identify -format '%k' "$salida/$f.png")
  ((colores > 16)) || fallo "$f: captura casi de un solo color ($colores colores)"
done
echo "paseo completo; capturas en $salida"
