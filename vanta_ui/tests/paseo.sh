#!/usr/bin/env bash
# A user's walk through the chrome of velto_vanta under a virtual X server, with real pointer
# and key input (xdotool) on a 1280x800 screen, over a CSV written by Python's csv module:
# pages added, duplicated from a tab's menu, renamed by a double click, deleted; a slicer of
# each kind added and filtered with; the toolbar's menus opened and a chart added from one;
# the light/dark switch (the configuration read by jq: the theme key alone changed) and
# presentation mode; then the dashboard saved with Ctrl+S and read back by Python.
# Screenshots of every screen, in both themes, stay in the output folder.
#   vanta_ui/tests/paseo.sh build/test/bin/velto_vanta /tmp/paseo_vanta
# The clicks follow the layout of the main window at 1280x800 with both side panels at
# their opening widths.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"

source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify jq
pantalla_entorno
pantalla_paseo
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
PY
capturas=()
paso() { esperar_calma; foto "$1"; capturas+=("$1.png"); vivo; }
doble_clic() { xdotool mousemove "$1" "$2"; esperar_cuadros; xdotool click --repeat 2 --delay 60 1; esperar_cuadros 4; }

"$programa" "$datos/ventas.csv" >>"$salida/salida.txt" 2>&1 &
pid_programa=$!
al_salir "kill $pid_programa"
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
antes=$(jq -S 'del(.tema)' "$config")
clic 1149 18
paso clara
[[ "$(jq -r .tema "$config")" == Claro ]] || fallo "el tema guardado es $(jq -r .tema "$config")"
[[ "$(jq -S 'del(.tema)' "$config")" == "$antes" ]] || fallo "el interruptor cambió otras claves: $(cat "$config")"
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
revisar_capturas "${capturas[@]}"
echo "capturas en $salida"
