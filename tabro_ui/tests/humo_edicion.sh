#!/usr/bin/env bash
# Smoke test of editing with the real program under a virtual X server: opens ventas.csv,
# copies cells with Ctrl+C onto the X clipboard, pastes text that xclip put there, and
# takes a screenshot of the table with a selection, the fill handle and the formula bar
# being edited. Skips (77) when a tool is missing.
set -euo pipefail
programa="$1"
salida="$2"
for herramienta in xvfb-run xdotool xclip import; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta no disponible"; exit 77; }
done
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_paseo "$0" "$@"
pantalla_entorno
datos="$(cd "$(dirname "$0")/data" && pwd)"

"$programa" "$datos/ventas.csv" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The load is installed once the recent-files list names the file.
for _ in $(seq 1 120); do
  grep -qs "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json && break
  sleep 0.5
done
grep -qs "ventas.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json || { echo "la carga no se instaló"; exit 1; }
ventana_principal "^Velto Tabro$" >/dev/null || { echo "no se encontró la ventana"; exit 1; }
sleep 1

# Points of the window at zoom 1 (the ribbon and the fx bar keep the room of the controls
# a selection shows, whether or not a cell is selected): the cells of the three data
# columns, the fx edit.
fila() { echo $((382 + 24 * ($1 - 1))); }
columna() { echo $((125 + 140 * ($1 - 1))); }
clic() { xdotool mousemove "$1" "$2" click 1; sleep 0.8; }
# Each event in its own frame: a key released in the frame of the click would not count.
clic_shift() {
  xdotool mousemove "$1" "$2" keydown shift
  sleep 0.5
  xdotool click 1
  sleep 0.5
  xdotool keyup shift
  sleep 0.5
}
# Ctrl and a letter, each press and release in its own frame (the toolkit reads key states).
ctrl() {
  xdotool keydown ctrl
  sleep 0.3
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
  xdotool keyup ctrl
  sleep 0.5
}
portapapeles() { xclip -o -selection clipboard 2>/dev/null || true; }
esperar_portapapeles() {
  for _ in $(seq 1 20); do
    [[ "$(portapapeles)" == "$1" ]] && return 0
    sleep 0.3
  done
  echo "portapapeles: '$(portapapeles)' en lugar de '$1'"
  exit 1
}

# One cell, then a rectangle of two rows and two columns.
clic "$(columna 1)" "$(fila 1)"
ctrl c
esperar_portapapeles "Teclado"
clic_shift "$(columna 2)" "$(fila 2)"
ctrl c
esperar_portapapeles "$(printf 'Teclado\t2\nRatón\t5')"

# Text put on the clipboard by another program is pasted at the focus cell.
printf 'Silla\t7' | xclip -i -selection clipboard
clic "$(columna 1)" "$(fila 3)"
ctrl v
clic "$(columna 2)" "$(fila 3)"
ctrl c
esperar_portapapeles "7"
clic "$(columna 1)" "$(fila 3)"
ctrl c
esperar_portapapeles "Silla"

# A selection with its fill handle while the fx bar is being edited.
clic "$(columna 1)" "$(fila 1)"
clic_shift "$(columna 3)" "$(fila 2)"
clic 500 284
xdotool type --delay 60 "Nuevo precio"
sleep 1.5
import -window root -crop 1280x800+0+0 "$salida/edicion.png"

# A formula typed in the bar: the insert row and the signature hint show under it.
ctrl a
sleep 0.3
xdotool type --delay 60 "=REDONDEAR([Precio]; "
sleep 1.5
import -window root -crop 1280x800+0+0 "$salida/formula.png"
revisar_capturas edicion.png formula.png
echo "capturas en $salida"
