#!/usr/bin/env bash
# A short user walk through velto_cotra under a virtual X server, with real pointer input
# (xdotool): the example, the row menu of the third row, its decision submenu, "Usar
# Comparada (B)", then "Copiar resumen de fila". Leaves screenshots in the output folder
# and checks the clipboard. Run by hand (not in CTest: it depends on pauses and on the
# layout of a 1280x800 window):
#   xvfb-run -a -s "-screen 0 1280x800x24" cotra_ui/tests/paseo.sh build/t/cotra_ui/velto_cotra /tmp/paseo
set -u
programa="$1"
salida="$2"
for h in xdotool xclip import; do command -v "$h" >/dev/null || { echo "falta $h"; exit 77; }; done
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/cache" "$salida/rt"
chmod 700 "$salida/rt"
export APPDATA="$salida/appdata" XDG_CACHE_HOME="$salida/cache" XDG_RUNTIME_DIR="$salida/rt" LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
"$programa" >"$salida/salida.txt" 2>&1 &
pid=$!
sleep 4
w=$(xdotool search --name "Velto Cotra" | head -1)
xdotool windowmove "$w" 0 0
sleep 0.5
clic() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click "$3"; sleep 0.7; }
clic 65 82 1                                   # "Cargar ejemplo"
import -window root "$salida/1_ejemplo.png"
clic 700 327 3                                 # row menu of the third row
xdotool mousemove 740 362; sleep 0.8           # "Decisión de conciliación..."
import -window root "$salida/2_submenu.png"
clic 970 388 1                                 # "Usar Comparada (B)"
import -window root "$salida/3_usar_b.png"
clic 700 327 3
clic 740 413 1                                 # "Copiar resumen de fila"
portapapeles=$(xclip -o -selection clipboard)
kill "$pid"
wait "$pid" 2>/dev/null
esperado=$'00315\tModificada\tStock: 85 -> 120 (+35.00)'
[[ "$portapapeles" == "$esperado" ]] || { echo "portapapeles inesperado: $portapapeles"; exit 1; }
echo "paseo completo; capturas en $salida"
