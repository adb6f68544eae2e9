#!/usr/bin/env bash
# A double click on a first-row cell with the real program under a virtual X server and a
# window manager, in a window 1440 wide: there the profile panel that the first press opens
# narrows the sheet and the fx bar takes a second line. The second press still lands on the
# cell, whose editor opens with its text; what is typed goes into the cell, not into the
# column's name. Screenshots of the editor and of the result are left to be looked at.
# Skips (77) when a tool is missing.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool xclip import identify
pantalla_entorno
pantalla_vigilar
pantalla_servidor 1440x900
pantalla_gestor
datos="$(cd "$(dirname "$0")/data" && pwd)"

"$programa" "$datos/ventas.csv" >"$salida/salida.txt" 2>&1 &
pid=$!
al_salir_matar "$pid"
esperar 'grep -qs "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json' 60 "la carga no se instaló"
# The main window takes the screen once past its splash.
v=""
esperar 'v=$(ventana_de "^Velto Tabro$"); [[ -n "$v" ]] && xdotool getwindowgeometry "$v" | grep -q "Geometry: 1440x900"' 60 \
  "la ventana principal no tomó la pantalla"
esperar_calma
foto antes

# Row 1 of "Cantidad" at zoom 1, below the ribbon and the fx bar's one line.
x=260
y=320
xdotool mousemove "$x" "$y"
esperar_cuadros 3
xdotool click --repeat 2 --delay 80 1
esperar_cuadros 4
foto editor
escribir "9"
tecla Return
esperar_calma
foto despues
revisar_capturas antes.png editor.png despues.png

# The cell holds its old text with the typed one after it: "29". Two presses seen as two
# clicks would have typed over the selected cell ("9"); a second press on the header would
# have renamed the column and left "2". Enter moved the focus down, and the grid has gone
# down under the panel's second line since: the cell is reached with the keyboard.
tecla Up
tecla ctrl+c
esperar "[[ \"\$(portapapeles)\" == 29 ]]" 20 || fallo "la celda tiene '$(portapapeles)' en lugar de '29'"
echo "capturas en $salida"
