#!/usr/bin/env bash
# A user's walk through velto_planca under a virtual X server with a window manager, with real
# pointer and key input (xdotool) on a 1280x800 screen: the welcome screen, the purchase
# requisition chosen in the template gallery, two records captured, one edited, a search, the
# audit and "Solo con errores", a row copied as tab-separated text (read back with xclip), the
# records exported to xlsx (read by openpyxl) and the form to HTML (run by headless Chromium),
# the records handed to velto_tabro when it is built beside the program, responses written by
# Python's csv module imported, the form changed in the designer (one component of each palette
# group, a card menu, three grid columns, a mask preset, a condition, the free canvas with
# auto-arrange, a resize and two drags, a theme), saved, checked by python3 -m json.tool, opened
# again and saved again equal, its proposed folio changed and the close asking for it, a record
# captured with it, the light theme, and the window closed
# with unsaved work: the question holds the window on "Cancelar" and saves before closing on
# "Guardar formulario .vplc y continuar". Then forms of 63, 200 and 1,000 fields opened from CSV
# tables of as many columns, the last one closed over a typed, unsaved working record. Last, a
# form written without positions laid out on the free canvas, and the gallery in both themes.
# Screenshots of every screen stay in the output folder.
#   planca_ui/tests/paseo.sh build/test/bin/velto_planca /tmp/paseo_planca
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify xclip wmctrl /usr/bin/chromium
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta python3-openpyxl"; exit 77; }
pantalla_entorno
pantalla_paseo
pantalla_gestor
res="$salida/resultados"
mkdir -p "$res"
capturas=()

# Responses as Python's csv module writes them: a quoted comma and quotes, a line break inside a
# field, and a third row repeating the first one's folio without a requester.
py "$res/respuestas.csv" <<'PY'
import csv, sys
with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Folio", "Fecha", "Solicitante", "Departamento", "SKU", "Cantidad", "CostoUnitario", "Urgente", "Notas"])
    w.writerow(["REQ-2026-101", "2026-03-02", "Marta Gil", "Compras", "SKU-00142", "12", "45.50", "true", 'Tóner, "urgente"'])
    w.writerow(["REQ-2026-102", "2026-03-03", "Pedro Sanz", "Logística", "SKU-00077", "3", "1200", "false", "Línea 1\nLínea 2"])
    w.writerow(["REQ-2026-101", "2026-03-04", "", "Compras", "SKU-1", "0", "0", "false", ""])
PY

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
# The page as headless Chromium builds it: every field's label and the stored-answers counter.
py "$res/formulario.html" "$salida/chromium" <<'PY' || fallo "Chromium no muestra el formulario exportado"
import re, subprocess, sys
dom = subprocess.run(["/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                      "--user-data-dir=" + sys.argv[2], "file://" + sys.argv[1]],
                     capture_output=True, text=True, timeout=60).stdout
titulos = re.findall(r'<label class="titulo" for="f_\d+">([^<]*)', dom)
assert len(titulos) == 9 and titulos[0].startswith("Folio de Requisici"), titulos
assert "respuesta(s) guardada(s)" in dom, dom[-2000:]
PY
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

# ---- Responses from the CSV file imported through "Importar CSV": three rows, one breaking the
# rules (the status line says so, in red).
clic 644 55
en_dialogo "$res/respuestas.csv"
captura 11_respuestas_importadas

# ---- The designer: a number, an NPS scale and a serial code from three palette groups, three
# grid columns, the SKU mask preset and a condition on the department for the serial code, a
# section from the fourth group (the palette scrolled), and the number's card widened from its
# menu; then the free canvas auto-arranged, the first card resized and dragged (both snapped to
# 20 px), the date card dragged from where it lies over the first one (the card on top moves),
# and the "Marketing Creativo" theme.
clic 190 55
clic 108 288
clic 108 485
clic 108 682
clic 525 140
clic 1090 502
clic 1050 589
clic 1090 711
clic 1040 624
rueda 108 600 10
clic 108 696
clic 560 520 3
captura 12_menu_tarjeta
clic 649 626
captura 13_disenador_cuadricula
clic 396 140
clic 710 140
arrastrar 606 386 646 426
arrastrar 350 340 500 380
arrastrar 724 373 824 373
clic 1072 135
clic 1080 522
captura 14_disenador_libre

# ---- Saved as .vplc, read by python3 -m json.tool and json; opened again, saved again under
# another name and compared: the reopened form is the saved one.
clic 885 55
en_dialogo "$res/disenado.vplc"
esperar_archivo "$res/disenado.vplc"
/usr/bin/python3 -m json.tool "$res/disenado.vplc" >/dev/null || fallo "python3 -m json.tool rechaza disenado.vplc"
py "$res/disenado.vplc" <<'PY' || fallo "el formulario diseñado no se guardó como se diseñó"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
p = d["plantilla"]
v = p["visual"]
assert (v["modo_lienzo"], v["columnas_cuadricula"], v["tema_id"]) == ("Libre", 3, "marketing_creativo"), v
c = p["campos"]
assert len(c) == 13, len(c)
caja = lambda k: (c[k]["pos_x"], c[k]["pos_y"], c[k]["ancho_px"], c[k]["alto_px"])
assert caja(0) == (180, 60, 380, 120), c[0]
assert caja(1) == (480, 20, 340, 86), c[1]
assert (c[9]["etiqueta"], c[9]["ancho_completo"], caja(9)) == ("Número", True, (20, 556, 700, 86)), c[9]
assert (c[11]["mascara"], c[11]["visible_si_columna"]) == ("SKU-999999", "Departamento"), c[11]
assert (c[12]["tipo"], c[12]["columna_destino"]) == ("Seccion", ""), c[12]
r = d["registros"]
assert r["encabezados"][-3:] == ["Cantidad_2", "NPS", "NumeroSerie"], r["encabezados"]
assert len(r["filas"]) == 5, len(r["filas"])
notas = [f[8] for f in r["filas"]]
assert {"Texto": 'Tóner, "urgente"'} in notas and {"Texto": "Línea 1\nLínea 2"} in notas, notas
PY
clic 528 55
en_dialogo "$res/disenado.vplc"
clic 66 55
captura 15_reabierto
clic 885 55
en_dialogo "$res/disenado_2.vplc"
esperar_archivo "$res/disenado_2.vplc"
py "$res/disenado.vplc" "$res/disenado_2.vplc" <<'PY' || fallo "el formulario abierto de nuevo no es el guardado"
import json, sys
a, b = (json.load(open(r, encoding="utf-8")) for r in sys.argv[1:3])
assert a == b
PY

# ---- A pre-filled field changed is unsaved work: an X typed after the proposed folio and the
# field left; the window manager's close then asks first and "Cancelar" keeps the window.
# The X is taken back.
clic 350 386
tecla End
escribir "X"
clic 640 791
wmctrl -c "Velto Planca"
esperar_cuadros 4
vivo
captura 15_pregunta_folio
clic 821 453
esperar_cuadros 4
vivo
clic 350 386
tecla End
tecla BackSpace
clic 640 791

# ---- A record captured with the designed form on its free canvas: the requester, the unit cost
# and, scrolled down, the serial code in its SKU mask.
clic 210 446
escribir "Rosa Vidal"
clic 210 646
tecla ctrl+a
escribir "80"
rueda 300 500 8
clic 138 571
tecla ctrl+a
escribir "SKU-000042"
clic 98 718
captura 16_registro_capturado

# ---- The light theme.
clic 1112 21
captura 17_clara

# ---- Closing with the new record unsaved: the window manager's close asks first and
# "Cancelar" keeps the window; asked again, "Guardar formulario .vplc y continuar" saves the
# form to its file and the program ends.
wmctrl -c "Velto Planca"
esperar_cuadros 4
vivo
captura 18_pregunta_cierre
clic 821 440
esperar_cuadros 4
vivo
wmctrl -c "Velto Planca"
esperar_cuadros 4
pulsar 533 440
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: velto_planca no se cerró tras guardar"
wait "$pid_programa" || fallo "velto_planca terminó con error"
pid_programa=""
py "$res/disenado_2.vplc" <<'PY' || fallo "el registro capturado no se guardó al cerrar"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))["registros"]
fila = dict(zip(r["encabezados"], r["filas"][-1]))
assert len(r["filas"]) == 6, len(r["filas"])
assert fila["Solicitante"] == {"Texto": "Rosa Vidal"}, fila
assert fila["NumeroSerie"] == {"Texto": "SKU-000042"}, fila
assert fila["CostoUnitario"] == {"Numero": 80.0}, fila
PY

# ---- Forms of 63, 200 and 1,000 fields, each a CSV table of that many columns (Python's csv
# module) opened as a form: the records table shows every column. With the 1,000-field form
# a value is typed in the working record only; closing asks, the question names the record,
# and "Descartar cambios" ends the program.
py "$res" <<'PY'
import csv, sys
for n in (63, 200, 1000):
    with open(f"{sys.argv[1]}/campos_{n}.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow([f"Campo_{i:04d}" for i in range(1, n + 1)])
        for r in range(1, 21):
            w.writerow([f"R{r}C{i}" for i in range(1, n + 1)])
PY
for n in 63 200 1000; do
  "$programa" "$res/campos_$n.csv" >>"$salida/salida.txt" 2>&1 &
  pid_programa=$!
  ventana_principal "^Velto Planca" >/dev/null || fallo "la ventana con $n campos no apareció"
  esperar_calma
  vivo
  captura "19_campos_$n"
  if ((n == 1000)); then
    clic 152 314
    tecla ctrl+a
    escribir "Valor sin guardar"
    wmctrl -c "Velto Planca"
    esperar_cuadros 4
    vivo
    captura 20_pregunta_registro_sin_guardar
    pulsar 716 453
  else
    wmctrl -c "Velto Planca"
    esperar_cuadros 4
    captura "19_campos_${n}_pregunta"
    pulsar 716 440
  fi
  esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: velto_planca con $n campos no se cerró"
  wait "$pid_programa" || fallo "velto_planca con $n campos terminó con error"
  pid_programa=""
done

# ---- A form written by hand without positions (prueba.vplc, fourteen components that all read
# at 0, 0 on the free canvas), in the light theme the walk left: the designer's grid, then
# "Modo Libre", which lays them out as the grid does; saved and read back, every box is its
# own and none covers another. The gallery's category lines in the light theme and, after the
# theme switch, in the dark one, with the designer's free canvas again.
cp "$(dirname "$0")/data/prueba.vplc" "$res/prueba.vplc"
"$programa" "$res/prueba.vplc" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
ventana_principal "^Velto Planca" >/dev/null || fallo "la ventana con prueba.vplc no apareció"
esperar_calma
clic 190 55
captura 21_prueba_cuadricula
clic 396 140
captura 22_prueba_libre
rueda 580 500 10
captura 23_prueba_libre_abajo
clic 885 55
en_dialogo "$res/prueba_libre.vplc"
esperar_archivo "$res/prueba_libre.vplc"
py "$res/prueba_libre.vplc" <<'PY' || fallo "el lienzo libre de prueba.vplc deja componentes encimados"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
p = d["plantilla"]
assert p["visual"]["modo_lienzo"] == "Libre", p["visual"]
cajas = [(c["pos_x"], c["pos_y"], max(c["ancho_px"], 160), max(c["alto_px"], 46)) for c in p["campos"]]
assert len(cajas) == 14, cajas
for i, a in enumerate(cajas):
    for j, b in enumerate(cajas[i + 1:], i + 1):
        encima = a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
        assert not encima, (i, a, j, b)
assert cajas[0] == (20, 20, 700, 52) and cajas[1] == (20, 86, 340, 86) and cajas[2] == (380, 86, 340, 86), cajas[:3]
PY
clic 414 55
captura 24_galeria_clara
clic 345 620
clic 1112 21
clic 414 55
captura 25_galeria_oscura
clic 345 620
captura 26_prueba_libre_oscuro
wmctrl -c "Velto Planca"
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "PASEO: velto_planca con prueba.vplc no se cerró"
wait "$pid_programa" || fallo "velto_planca con prueba.vplc terminó con error"
pid_programa=""

for f in "${capturas[@]}"; do
  colores=$(identify -format '%k' "$salida/$f.png")
  ((colores > 16)) || fallo "$f: captura casi de un solo color ($colores colores)"
done
echo "paseo completo; capturas en $salida"
