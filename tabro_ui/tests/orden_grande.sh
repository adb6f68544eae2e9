#!/usr/bin/env bash
# A sort of a million-row table with the real program under a virtual X server: the sort
# runs as a job, its overlay's clock moves while nothing is pressed, and the sorted table
# is drawn when the job ends, again without input. The table is written by a quick Python
# loop into the output folder; its first column counts the rows up and its second holds
# names whose order differs from the count's, so a descending sort by name changes the
# first row shown.
#
# Then a live formula typed into the sorted table's first row, with its column's profile
# open: the toolbar's row and column tools stay together on its second line, and the fx
# bar's "Recalcular" and "Auto: Sí" stay inside its frame beside the profile panel.
#
# Screenshots left to be looked at: the table loaded, two during the sort, the sorted
# table, the live formula. Checked: the clock's area differs between the two taken during the sort (with a
# frame marked as animating a job between them), and the table's first rows differ between
# the loaded and the sorted screenshots, and so does the status line (the load's text, then
# the sort's). Skips (77) when a tool is missing.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool import identify compare convert
pantalla_entorno
pantalla_paseo

/usr/bin/python3 - "$salida/millon.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("id,nombre,importe\n")
    f.writelines("%d,cliente %07d,%d.5\n" % (i, (i * 7919) % 1000003, i % 1000) for i in range(1, 1000001))
PY

pid=""
"$programa" "$salida/millon.csv" &
pid=$!
al_salir_matar "$pid"
ventana_principal "^Velto Tabro$" >/dev/null || { echo "no apareció la ventana principal"; exit 1; }
esperar_reciente millon.csv
foto 1_cargada

# The name column selected, then its descending sort (the filter bar's "Desc", placed
# after the column profile has opened).
clic 270 382
clic 330 234
# Frames drawn while a job's overlay animates are marked '+'.
antes=$(cuadros_dibujados)
foto 2_ordenando
marca=$(cuadros_dibujados)
sleep 1
foto 3_ordenando
despues=$(cuadros_dibujados)
tail -c +"$((marca + 1))" "$VELTO_HUMO_CUADROS" | head -c "$((despues - marca))" | grep -q '+' ||
  { echo "el orden no corría como trabajo entre las dos capturas"; exit 1; }
(( despues > antes )) || { echo "no se dibujó ningún cuadro durante el orden"; exit 1; }

# The overlay's card is centred in the window; its clock ("0.2 s") ends the card's last line,
# away from the spinner and the bar. The two captures must differ there: the clock moved
# with nothing pressed.
recorte() { convert "$salida/$1.png" -crop 60x22+790+429 +repage "$salida/$1_reloj.png"; }
recorte 2_ordenando
recorte 3_ordenando
distintos=$(compare -metric AE "$salida/2_ordenando_reloj.png" "$salida/3_ordenando_reloj.png" null: 2>&1 || true)
(( ${distintos%%.*} > 0 )) || { echo "el reloj del indicador no avanzó entre las dos capturas"; exit 1; }

# The job ends by itself and its result is drawn without any input.
esperar_calma 120
foto 4_ordenada
kill -0 "$pid" 2>/dev/null || { echo "el programa terminó durante el orden"; exit 1; }
# zona <name> <geometry>: whether that area differs between the loaded and the sorted table.
zona() {
  convert "$salida/1_cargada.png" -crop "$2" +repage "$salida/1_cargada_$1.png"
  convert "$salida/4_ordenada.png" -crop "$2" +repage "$salida/4_ordenada_$1.png"
  local cambio
  cambio=$(compare -metric AE "$salida/1_cargada_$1.png" "$salida/4_ordenada_$1.png" null: 2>&1 || true)
  (( ${cambio%%.*} > 0 ))
}
zona filas 1000x100+0+370 || { echo "la tabla ordenada no se dibujó"; exit 1; }
zona estado 600x24+0+766 || { echo "la línea de estado no cambió tras el orden"; exit 1; }

clic 130 382                                    # the first row's "id"
clic 560 283                                    # the fx bar's edit
tecla ctrl+a
escribir "=[importe] * 2"
tecla Return
esperar_calma 120
foto 5_formula
kill -0 "$pid" 2>/dev/null || { echo "el programa terminó al aplicar la fórmula"; exit 1; }
revisar_capturas 1_cargada.png 2_ordenando.png 3_ordenando.png 4_ordenada.png 5_formula.png
echo "orden de un millón de filas: capturas en $salida"
