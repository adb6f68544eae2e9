#!/usr/bin/env bash
# A user's walk through velto_rivel under a virtual X server with a window manager (openbox),
# with real pointer and key input (xdotool) on a 1280x800 screen, over files made by real
# tools: sales as CSV (Python's csv module) and a price list as xlsx (LibreOffice headless
# when soffice is installed, else openpyxl). The diagram: both examples, a card dragged,
# ports connected by dragging and by two clicks, a pending link cancelled with Escape, every
# context menu, Ctrl+wheel zoom and fit. The panels: both palette faces, a step and a block
# added and edited in the Inspector, the CSV and the workbook linked, steps reordered and
# toggled. The chrome: toolbar, tab bar, the script compiled with an error and without,
# panels toggled and "Ampliar", the theme switched (the configuration read back by
# python3 -m json.tool with only "tema" changed). The scheduling view: a task created,
# edited and run, its report opened (an xdg-open stub on PATH records its arguments), the
# preview per branch and the console, a batch over a folder. Then the result handed to
# velto_tabro, and the close asked about with unsaved work. Where CI or VELTO_PRUEBA_CRONTAB
# is set, the task is also registered in the user's real crontab: its line's command run by
# sh -c under cron's bare environment runs the task, the view reloaded shows the run, the
# line is removed, and the user's crontab is put back as it was whatever happens. Last, a
# flow of 100,000 steps opened from the command line takes steps at the end of its chain, a
# sort step's title following the column typed.
# Screenshots of every screen stay in the output folder.
#   rivel_ui/tests/paseo.sh build/test/bin/velto_rivel /tmp/paseo_rivel
# The clicks follow the layout of the main window at 1280x800 with the side panels at their
# default widths.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta python3-openpyxl"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
datos="$salida/datos"
res="$salida/resultados"
config="$APPDATA/VudivVelto/VeltoTabro/config.json"
catalogo="$APPDATA/VudivVelto/VeltoTabro/tareas_rivel.json"
mkdir -p "$datos/lote" "$res/lote" "$salida/bin" "$(dirname "$config")"
# The task's reports go to a folder whose path is as wide on screen wherever the build is
# (digits are equally wide), so that the button after the draft's path stays in place.
until informes="/tmp/paseo_rivel_$(printf '%05d%05d' $RANDOM $RANDOM)" && mkdir "$informes" 2>/dev/null; do :; done
al_salir "rm -rf '$informes'"

# ---- Files made by real tools: the sales as CSV, the price list as xlsx (LibreOffice from a
# CSV when it is installed), two more sales files for the batch.
py "$datos" <<'EOF'
import csv, sys
d = sys.argv[1]
filas = [["Gdl Norte", "Cafe Espresso", 6, 45, "ok"], ["Mty", "Te Chai", 0, 38, "cancelado"],
         ["Cdmx Sur", "Croissant", 12, 29.5, ""], ["León", "Latte Vainilla", 4, 52, "ok"],
         ["Puebla", "Matcha", 9, 58, "promoción"], ["Gdl Sur", "Americano", 15, 32, "ok"]]
def escribir(ruta, filas):
    with open(ruta, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["Sucursal", "Producto", "Cantidad", "Precio", "Observaciones"])
        w.writerows(filas)
escribir(f"{d}/ventas.csv", filas)
escribir(f"{d}/lote/enero.csv", filas[:3])
escribir(f"{d}/lote/febrero.csv", filas[3:])
with open(f"{d}/precios.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Producto", "Precio lista"])
    w.writerows([["Cafe Espresso", 48], ["Te Chai", 40], ["Croissant", 31.5], ["Matcha", 61]])
EOF
# LibreOffice converts while the walk starts; the workbook is first needed for linking.
pid_libreoffice=""
if command -v soffice >/dev/null; then
  LC_ALL=C.UTF-8 timeout 120 soffice --headless -env:UserInstallation="file://$salida/lo" \
    --convert-to xlsx --outdir "$datos" "$datos/precios.csv" >"$salida/soffice.txt" 2>&1 &
  pid_libreoffice=$!
  al_salir_matar "$pid_libreoffice"
else
  py "$datos" <<'EOF'
import csv, openpyxl, sys
d = sys.argv[1]
libro = openpyxl.Workbook()
for fila in csv.reader(open(f"{d}/precios.csv", encoding="utf-8")):
    libro.active.append([float(v) if v.replace(".", "").isdigit() else v for v in fila])
libro.save(f"{d}/precios.xlsx")
EOF
fi
libro_listo() {
  # The conversion's end; what tells it worked is the workbook, as bash may have reaped the
  # finished process already ("not a child of this shell") and no longer knows its status.
  if [[ -n "$pid_libreoffice" ]]; then
    wait "$pid_libreoffice" 2>/dev/null || true
    [[ -s "$datos/precios.xlsx" ]] || fallo "LibreOffice no convirtió el CSV: $(cat "$salida/soffice.txt")"
  fi
  [[ -s "$datos/precios.xlsx" ]] || fallo "no se hizo precios.xlsx"
}

# ---- An xdg-open stand-in first on PATH: it records what it was asked to open.
cat >"$salida/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$salida/xdg_open.txt"
EOF
chmod +x "$salida/bin/xdg-open"
export PATH="$salida/bin:$PATH"

# ---- Input helpers: pantalla.sh's (captura, vivo, esperar_archivo, en_dialogo, fallo, py)
# and the walk's own.
# A menu entry: the right click at a point, then the entry at an offset from it.
menu() {
  clic "$1" "$2" 3
  captura "$3"
  clic $(($1 + $4)) $(($2 + $5))
}
# The flow saved to a new file through the toolbar's "Guardar .vrvl...".
guardar_como() {
  rm -f "$1"
  clic 1107 56
  en_dialogo "$1"
  esperar_archivo "$1"
}

# ---- Start: splash, then the main window with the welcome screen.
cd "$datos"
arrancar "Velto Rivel"
captura 01_bienvenida

# ---- The basic example from the welcome screen: installed and run at once, at zoom 100 %.
clic 800 410
captura 02_ejemplo_basico
# The card "1. Limpiar filas vacías" dragged by its body 10 left and 20 down.
arrastrar 700 255 690 275
# A wire dragged from the first card's output to the input of "4. Quitar duplicados".
arrastrar 815 246 582 388
captura 03_conectado_arrastrando
# Two clicks: the entry card's output, then the input of "5. Filtrar Cantidad > 0".
clic 555 226
clic 312 388
captura 04_conectado_dos_clics
# A pending link from "4. Quitar duplicados" cancelled with Escape.
clic 825 388
captura 05_conexion_pendiente
tecla Escape
# The context menus: the canvas's ("Ejecutar flujo completo (F5)"), a card's
# ("Deshabilitar paso" on "5. Filtrar Cantidad > 0"), the entry port's ("Conectar desde
# aquí ->", then the input of "4. Quitar duplicados"), an input port's ("Desconectar esta
# entrada" on "4. Quitar duplicados") and an output port's ("Conectar desde aquí ->" on
# "5. Filtrar Cantidad > 0", then the input of "4. Quitar duplicados", free again).
menu 700 310 06_menu_lienzo 20 39
menu 430 420 07_menu_tarjeta 20 115
menu 555 226 08_menu_puerto_entrada 20 39
clic 582 388
menu 582 388 09_menu_entrada 20 39
menu 555 388 10_menu_salida 20 39
clic 582 388
captura 11_conectado_desde_salida
# Ctrl+wheel over the canvas: three steps out, one in; then the toolbar's "Encuadrar".
xdotool keydown ctrl
esperar_cuadros
rueda 700 310 3
rueda 700 310 1 4
xdotool keyup ctrl
captura 12_zoom_rueda
clic 1140 84
captura 13_encuadrado
guardar_como "$res/diagrama.vrvl"
py "$res/diagrama.vrvl" <<'PY' || fallo "el diagrama guardado: $(cat "$res/diagrama.vrvl")"
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8"))
nodos = {n["titulo"]: n for n in f["nodos"]}
ids = {n["id"]: n["titulo"] for n in f["nodos"]}
ids["__ENTRADA__"] = "Entrada"
enlaces = {(ids[c["origen_id"]], ids[c["destino_id"]]) for c in f["conexiones"]}
uno, dos = nodos["1. Limpiar filas vacías"], nodos["2. Normalizar espacios"]
assert uno["pos_visual"][1] == dos["pos_visual"][1] + 20, (uno, dos)
assert not nodos["5. Filtrar Cantidad > 0"]["habilitado"]
assert ("Entrada", "5. Filtrar Cantidad > 0") in enlaces, enlaces
assert ("5. Filtrar Cantidad > 0", "4. Quitar duplicados") in enlaces, enlaces
assert ("1. Limpiar filas vacías", "4. Quitar duplicados") not in enlaces, enlaces
PY

# ---- The user's sales CSV loaded as the input table through the toolbar.
clic 737 84
en_dialogo "$datos/ventas.csv"
captura 14_csv_cargado
# The basic palette: "+ Filtrar con fórmula fx" after the selected step, retitled in the
# Inspector; its parameters further down.
clic 127 331
clic 1115 366
tecla ctrl+a
escribir "8. Solo caros"
rueda 1115 450 9
captura 15_parametros_paso
# The step's condition typed over the proposed one.
clic 1067 417
tecla ctrl+a
escribir "=[Precio] > 40"
# The advanced palette: "+ Condicional (SI / NO)" after it, retitled at the Inspector's top.
clic 180 198
clic 127 268
rueda 1115 400 12 4
captura 16_bloque_agregado
clic 1115 366
tecla ctrl+a
escribir "9. Mucha cantidad"
rueda 1115 450 9
captura 17_parametros_bloque
# Linked tables from the palette's card below: the CSV as "Precios", the workbook as "Lista".
rueda 130 400 3
clic 118 462
tecla ctrl+a
escribir "Precios"
clic 97 491
en_dialogo "$datos/precios.csv"
clic 118 462
tecla ctrl+a
escribir "Lista"
libro_listo
clic 97 491
en_dialogo "$datos/precios.xlsx"
captura 18_xlsx_enlazado
# The step sequence further down: "5. Filtrar Cantidad > 0" enabled again, "8. Solo caros"
# one place up; then the whole flow run (F5).
rueda 130 400 10
captura 19_secuencia
clic 37 365
clic 193 480
tecla F5
captura 20_ejecutado
guardar_como "$res/paseo.vrvl"
py "$res/paseo.vrvl" <<'PY' || fallo "el flujo guardado: $(cat "$res/paseo.vrvl")"
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8"))
titulos = [n["titulo"] for n in f["nodos"]]
assert titulos[6:] == ["8. Solo caros", "7. Ordenar por Importe", "9. Mucha cantidad"], titulos
nodos = {n["titulo"]: n for n in f["nodos"]}
assert nodos["5. Filtrar Cantidad > 0"]["habilitado"]
assert nodos["8. Solo caros"]["paso"] == {"FiltrarFormula": {"formula": "=[Precio] > 40"}}, nodos["8. Solo caros"]
assert nodos["9. Mucha cantidad"]["avanzada"], nodos["9. Mucha cantidad"]
PY

# ---- The result handed to velto_tabro from the title bar, which opens it.
clic 907 18
entrega_recibida "^Velto Tabro" velto_tabro
captura 21_resultado_en_tabro
# What it received: the three rows of the result and both linked tables, the CSV and the
# workbook read alike.
py "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr" <<'PY' || fallo "el puente hacia velto_tabro no lleva lo esperado"
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(p["tabla"]["filas"]) == 3, p["tabla"]
enlazadas = {t["alias"]: t for t in p["tablas_enlazadas"]}
assert sorted(enlazadas) == ["Lista", "Precios"], list(enlazadas)
assert enlazadas["Lista"]["ruta_origen"].endswith("precios.xlsx")
for t in enlazadas.values():
    del t["tabla"]["nombre_archivo"]
assert enlazadas["Lista"]["tabla"] == enlazadas["Precios"]["tabla"], enlazadas
assert enlazadas["Lista"]["tabla"]["filas"][2] == [{"Texto": "Croissant"}, {"Numero": 31.5}], enlazadas["Lista"]
PY
wmctrl -c "Velto Tabro"
esperar "! kill -0 $pid_recibido 2>/dev/null" 30 "PASEO: velto_tabro no se cerró"

# ---- The scheduling view: a new task, named, with the CSV and the saved flow.
clic 565 56
clic 62 174
captura 22_tarea_nueva
clic 567 229
tecla ctrl+a
escribir "Cierre del paseo"
clic 635 409
escribir "$datos/ventas.csv"
clic 635 438
escribir "$res/paseo.vrvl"
captura 23_tarea_editada
# Its report into a folder of the walk's own, as an Excel workbook; then run at once from
# the view's header: the workbook read back by openpyxl.
rueda 770 400 6
clic 653 222
tecla ctrl+a
escribir "$informes"
clic 560 280
captura 24_formatos_reporte
clic 560 351
captura 25_tarea_reporte
rueda 770 300 8 4
clic 555 130
esperar "ls '$informes'/*.xlsx >/dev/null 2>&1" 60 "PASEO: la tarea no dejó su libro"
esperar_calma
py "$informes" <<'PY' || fallo "el libro de la tarea: $(ls "$informes")"
import glob, openpyxl, sys
libro = openpyxl.load_workbook(glob.glob(sys.argv[1] + "/*.xlsx")[0])
filas = [list(f) for f in libro["Datos"].iter_rows(values_only=True)]
assert filas == [["Sucursal", "Producto", "Cantidad", "Precio", "Observaciones"],
                 ["Gdl Norte", "Cafe Espresso", 6, 45, "ok"], ["León", "Latte Vainilla", 4, 52, "ok"],
                 ["Puebla", "Matcha", 9, 58, "promoción"]], filas
PY
# What it produced, opened by the desktop's opener: the workbook, the folder, the draft.
rueda 770 400 8
captura 26_tarea_ejecutada
clic 381 483
clic 537 483
clic 890 522
esperar "(( \$(wc -l <'$salida/xdg_open.txt' 2>/dev/null || echo 0) >= 3 ))" 20 "PASEO: no se abrió lo generado"
py "$salida/xdg_open.txt" "$informes" <<'PY' || fallo "xdg-open recibió: $(cat "$salida/xdg_open.txt")"
import os, sys
abiertos = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(abiertos) == 3, abiertos
assert abiertos[0].endswith(".xlsx") and os.path.dirname(abiertos[0]) == sys.argv[2], abiertos
assert os.path.samefile(abiertos[1], sys.argv[2]), abiertos
assert abiertos[2].endswith("_borrador.eml") and os.path.isfile(abiertos[2]), abiertos
PY
rm "$salida/xdg_open.txt"

# ---- The user's real crontab, only where allowed: kept aside now, put back at the end
# whatever happens. The task registered from the view; its line is in crontab -l.
crontab_real=""
if [[ -n "${CI:-}${VELTO_PRUEBA_CRONTAB:-}" ]] && command -v crontab >/dev/null; then
  crontab_real=1
  if crontab -l >"$salida/crontab_antes.txt" 2>/dev/null; then
    al_salir "crontab '$salida/crontab_antes.txt'"
  else
    al_salir "crontab -r"
  fi
  rueda 770 300 8 4
  clic 393 302
  clic 676 302
  captura 27_registrada_en_cron
  crontab -l | grep -F ' # VudivVelto\VeltoRivel_tarea_velto_2' >"$salida/linea_cron.txt" ||
    fallo "la tarea no está en crontab -l: $(crontab -l 2>&1)"
  [[ ! -s "$salida/crontab_antes.txt" ]] || crontab -l | grep -qxF "$(head -1 "$salida/crontab_antes.txt")" ||
    fallo "el registro borró el crontab del usuario"
fi

# ---- The advanced example from the advanced palette's card: the preview of the condition's
# "No" branch, then the console.
clic 75 56
clic 180 198
rueda 130 400 20 4
rueda 130 400 3
clic 127 362
captura 28_ejemplo_avanzado
# Fitted with the zoom bar's "Fit": the smallest zoom.
clic 770 531
captura 29_ejemplo_avanzado_encuadrado
# The example left no file behind: Ctrl+S asks where to save instead of overwriting the flow
# saved before.
cp "$res/paseo.vrvl" "$salida/paseo_antes.vrvl"
tecla ctrl+s
captura 30_guardar_ejemplo
tecla Escape
esperar_calma
cmp -s "$res/paseo.vrvl" "$salida/paseo_antes.vrvl" || fallo "Ctrl+S tras el ejemplo escribió sobre paseo.vrvl"
clic 376 586
captura 31_rama_no
clic 199 587
captura 32_consola
clic 72 587

# ---- A batch over the folder of two sales files, into a folder of its own.
clic 424 56
clic 383 203
escribir "$datos/lote"
clic 383 234
escribir "$res/lote"
clic 121 407
esperar "(( \$(ls '$res/lote' | wc -l) >= 2 ))" 60 "PASEO: el lote no escribió sus archivos"
captura 33_lote
py "$res/lote" <<'PY' || fallo "el lote: $(ls "$res/lote")"
import csv, os, sys
d = sys.argv[1]
assert sorted(os.listdir(d)) == ["procesado_enero.csv", "procesado_febrero.csv"], os.listdir(d)
filas = list(csv.reader(open(f"{d}/procesado_febrero.csv", encoding="utf-8")))
assert filas[0][:4] == ["Sucursal", "Producto", "Cantidad", "Precio"] and len(filas) == 4, filas
PY

# ---- The script tab: a line with an error compiled (diagnostics), then corrected; the
# compile is refused, as the script would drop the example's advanced blocks.
clic 196 56
clic 640 450
tecla ctrl+End
escribir "
FILTRAR_DISTINTO [Cantidad]"
clic 120 141
captura 34_script_con_error
clic 640 300
tecla ctrl+End
tecla shift+Home
escribir 'ORDENAR "Cantidad" DESC'
clic 120 141
captura 35_script_compilado

# ---- The toolbar over the diagram: auto-organise, run up to the selection, zoom out; the
# side panels hidden and shown, "Ampliar" twice.
clic 75 56
clic 370 84
clic 230 84
clic 980 84
captura 36_barra
clic 928 111
captura 37_sin_pasos
clic 928 111
clic 1230 111
captura 38_ampliado
clic 1230 111

# ---- The light theme, while another program has added a key to the shared configuration:
# read back by python3 -m json.tool, only "tema" changed.
py "$config" <<'PY'
import json, sys
c = json.load(open(sys.argv[1], encoding="utf-8"))
c["funciones_red_activas"] = True
json.dump(c, open(sys.argv[1], "w", encoding="utf-8"))
PY
cp "$config" "$salida/config_antes.json"
clic 1145 18
captura 39_tema_claro
/usr/bin/python3 -m json.tool "$config" >"$salida/config_despues.txt" || fallo "la configuración no es JSON: $(cat "$config")"
py "$salida/config_antes.json" "$config" <<'PY' || fallo "la configuración tras el tema: $(cat "$config")"
import json, sys
antes = json.load(open(sys.argv[1], encoding="utf-8"))
despues = json.load(open(sys.argv[2], encoding="utf-8"))
assert antes.get("tema", "Oscuro") == "Oscuro" and despues["tema"] == "Claro", despues
del antes["tema"], despues["tema"]
assert antes == despues, (antes, despues)
PY

# ---- Closing with unsaved work: the flow renamed; the window manager's close is asked
# about and cancelled, the title bar's close answered by discarding.
clic 800 56
tecla End
escribir " revisado"
wmctrl -c "Velto Rivel"
esperar_cuadros 4
vivo
captura 40_pregunta_cierre
GUARDAR="537 438"; DESCARTAR="697 438"; CANCELAR="805 438"
clic $CANCELAR
vivo
pulsar 1254 18
esperar_cuadros 4
vivo
captura 41_pregunta_boton_cerrar
pulsar $DESCARTAR
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: no se cerró tras descartar"
wait "$pid_programa" || fallo "velto_rivel terminó con error"
pid_programa=""

# ---- The crontab line's command as cron runs it: by sh -c in a bare environment. It runs
# the task, which stores its run in the catalogue; the window opened again shows it and
# opens its new workbook; removing the task from cron deletes the line.
if [[ -n "$crontab_real" ]]; then
  orden=$(py "$salida/linea_cron.txt" <<'PY'
import sys
linea = open(sys.argv[1], encoding="utf-8").read().rstrip("\n")
resto = linea.split(None, 5)[5]
orden, i = "", 0
while i < len(resto) and resto[i] != "%":
    if resto[i] == "\\" and resto[i + 1:i + 2] == "%":
        i += 1
    orden += resto[i]
    i += 1
print(orden)
PY
)
  ls "$informes" >"$salida/reportes_antes.txt"
  ASAN_OPTIONS=detect_leaks=0 env -i HOME="$salida" PATH=/usr/bin:/bin sh -c "$orden" >"$salida/cron.txt" 2>&1 ||
    fallo "la orden de cron falló: $(cat "$salida/cron.txt")"
  py "$catalogo" <<'PY' || fallo "el catálogo tras la corrida de cron: $(cat "$catalogo")"
import json, sys
tarea = [t for t in json.load(open(sys.argv[1], encoding="utf-8"))["tareas"] if t["nombre"] == "Cierre del paseo"][0]
assert tarea["ultimo_resultado"].startswith("Completado (6 -> 3 filas)"), tarea
assert tarea["ultimo_archivo_generado"].endswith(".xlsx"), tarea
PY
  nuevo=$(py "$catalogo" <<'PY'
import json, sys
print([t for t in json.load(open(sys.argv[1], encoding="utf-8"))["tareas"] if t["nombre"] == "Cierre del paseo"][0]["ultimo_archivo_generado"])
PY
)
  grep -qxF "$(basename "$nuevo")" "$salida/reportes_antes.txt" && fallo "la corrida de cron no hizo un libro nuevo"
  arrancar "Velto Rivel"
  clic 565 56
  clic 137 295
  rueda 770 400 8
  captura 42_corrida_de_cron
  clic 377 522
  esperar "[[ -s '$salida/xdg_open.txt' ]]" 20 "PASEO: no se abrió el libro de la corrida de cron"
  [[ "$(cat "$salida/xdg_open.txt")" == "$nuevo" ]] || fallo "xdg-open recibió $(cat "$salida/xdg_open.txt")"
  rueda 770 300 8 4
  clic 537 302
  captura 43_quitada_de_cron
  ! crontab -l 2>/dev/null | grep -qF 'VeltoRivel_tarea_velto_2' || fallo "la línea sigue en crontab -l"
  wmctrl -c "Velto Rivel"
  esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: no se cerró sin cambios"
  wait "$pid_programa" || fallo "velto_rivel terminó con error"
  pid_programa=""
fi

# ---- A flow of 100,000 steps (written by Python as a .vrvl) opened from the command line: the
# diagram draws at once, nothing is selected, so the palette's step goes to the end of the
# chain; saved, the flow holds 100,001 steps, the new one after the last.
py "$res/largo.vrvl" <<'PY'
import json, sys
n = 100_000
nodos = [{"id": f"n-{i}", "titulo": f"{i}. Limpiar filas vacías", "habilitado": True, "notas": "",
          "paso": "EliminarFilasVacias", "pos_visual": [300.0 + 300.0 * ((i - 1) % 3), 60.0 + 160.0 * ((i - 1) // 3)],
          "avanzada": None, "color_hex": None, "jerarquia": "", "numero_paso_manual": None} for i in range(1, n + 1)]
conexiones = [{"origen_id": "__ENTRADA__" if i == 1 else f"n-{i - 1}", "puerto_origen": "Principal",
               "destino_id": f"n-{i}", "puerto_destino": "Principal"} for i in range(1, n + 1)]
json.dump({"version": 1, "nombre": "Largo", "descripcion": "", "ruta_datos_prueba": None, "nodos": nodos,
           "conexiones": conexiones, "auto_conectar_basico": True, "conexiones_inicializadas": True,
           "siguiente_secuencia": n + 1}, open(sys.argv[1], "w", encoding="utf-8"))
PY
"$programa" "$res/largo.vrvl" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir_matar "$pid_programa"
ventana_principal "Velto Rivel" >/dev/null || fallo "la ventana con el flujo largo no apareció"
esperar_calma
captura 44_flujo_100000
clic 127 331
captura 45_flujo_100000_paso_al_final
guardar_como "$res/largo_2.vrvl"
py "$res/largo_2.vrvl" <<'PY' || fallo "el paso nuevo del flujo largo no quedó al final"
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(f["nodos"]) == 100_001, len(f["nodos"])
nuevo = f["nodos"][-1]["id"]
entrantes = [c["origen_id"] for c in f["conexiones"] if c["destino_id"] == nuevo]
assert entrantes == ["n-100000"], entrantes
PY
# The sort step from the palette, at the end too: under its column, the note that a run adds
# the calculated columns; the column typed, its card's title follows it.
clic 127 421
rueda 1115 450 9
captura 46_ordenar_al_final
clic 1115 469
tecla ctrl+a
escribir "Importe"
tecla Return
captura 47_ordenar_por_importe
guardar_como "$res/largo_3.vrvl"
py "$res/largo_3.vrvl" <<'PY' || fallo "el título del paso de ordenar no siguió a su columna"
import json, sys
f = json.load(open(sys.argv[1], encoding="utf-8"))
ultimo = f["nodos"][-1]
assert len(f["nodos"]) == 100_002, len(f["nodos"])
assert ultimo["titulo"] == "Ordenar (Importe)", ultimo
PY
wmctrl -c "Velto Rivel"
esperar "! kill -0 $pid_programa 2>/dev/null" 60 "PASEO: el flujo largo guardado no se cerró"
wait "$pid_programa" || fallo "velto_rivel terminó con error"
pid_programa=""

for f in "${capturas[@]}"; do
  colores=$(identify -format '%k' "$salida/$f.png")
  ((colores > 16)) || fallo "$f: captura casi de un solo color ($colores colores)"
done
echo "paseo completo; capturas en $salida"
