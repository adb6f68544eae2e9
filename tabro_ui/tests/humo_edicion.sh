#!/usr/bin/env bash
# Smoke test of editing with the real program under a virtual X server: opens ventas.csv,
# copies cells with Ctrl+C onto the X clipboard, pastes text that xclip put there, and
# takes a screenshot of the table with a selection, the fill handle and the formula bar
# being edited. Skips (77) when a tool is missing.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb xdotool xclip import identify
pantalla_entorno
pantalla_paseo
datos="$(cd "$(dirname "$0")/data" && pwd)"

"$programa" "$datos/ventas.csv" &
pid=$!
al_salir_matar "$pid"

# The load is installed once the recent-files list names the file.
esperar 'grep -qs "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json' 60 "la carga no se instaló"
ventana_principal "^Velto Tabro$" >/dev/null || { echo "no se encontró la ventana"; exit 1; }

# Points of the window at zoom 1 (the ribbon and the fx bar keep the room of the controls
# a selection shows, whether or not a cell is selected): the cells of the three data
# columns, the fx edit.
fila() { echo $((382 + 24 * ($1 - 1))); }
columna() { echo $((125 + 140 * ($1 - 1))); }

# One cell, then a rectangle of two rows and two columns.
clic "$(columna 1)" "$(fila 1)"
tecla ctrl+c
esperar_portapapeles "Teclado"
clic_con shift "$(columna 2)" "$(fila 2)"
tecla ctrl+c
esperar_portapapeles "$(printf 'Teclado\t2\nRatón\t5')"

# Text put on the clipboard by another program is pasted at the focus cell.
printf 'Silla\t7' | xclip -i -selection clipboard
clic "$(columna 1)" "$(fila 3)"
tecla ctrl+v
clic "$(columna 2)" "$(fila 3)"
tecla ctrl+c
esperar_portapapeles "7"
clic "$(columna 1)" "$(fila 3)"
tecla ctrl+c
esperar_portapapeles "Silla"

# A selection with its fill handle while the fx bar is being edited.
clic "$(columna 1)" "$(fila 1)"
clic_con shift "$(columna 3)" "$(fila 2)"
clic 500 284
escribir "Nuevo precio"
import -window root -crop 1280x800+0+0 "$salida/edicion.png"

# A formula typed in the bar: the insert row and the signature hint show under it.
tecla ctrl+a
escribir "=REDONDEAR([Precio]; "
import -window root -crop 1280x800+0+0 "$salida/formula.png"
revisar_capturas edicion.png formula.png
echo "capturas en $salida"
