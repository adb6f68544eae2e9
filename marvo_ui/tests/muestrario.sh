#!/usr/bin/env bash
# Screen test of the control centre's views: the showcase program draws each view in the dark
# and the light theme under a virtual X server and leaves a screenshot of each.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere Xvfb identify
pantalla_entorno
pantalla_servidor 1280x800
timeout 120 "$programa" --humo "$salida" || { echo "el muestrario terminó con el código $?"; exit 1; }
cd "$salida"
for vista in miniaturas paquetes manual legal telemetria_offline telemetria_red servidor editor; do
  for tema in oscuro claro; do
    f="${vista}_${tema}.png"
    [[ -s "$f" ]] || { echo "falta $f"; exit 1; }
    t=$(tamano "$f")
    [[ "$t" == 1280x800 ]] || { echo "$f: $t, se esperaba 1280x800"; exit 1; }
    revisar_colores "$f"
  done
done
echo "capturas en $salida"

# "Copiar" on the manual's code block puts exactly the block's text on the clipboard, as
# another program reads it.
pantalla_requiere xdotool xclip
"$programa" --copiar >"$salida/copiar.txt" 2>&1 &
pid=$!
al_salir_matar "$pid"
esperar '[[ -n "$(ventana_de "Muestrario de vistas")" ]]' 30 "el muestrario no abrió su ventana"
esperar_cuadros 3
eval "$(xdotool getwindowgeometry --shell "$(ventana_de "Muestrario de vistas")")"
clic $((X + 1222)) $((Y + 357))
esperado=$'velto_marvo --ayuda --tema tabro\nvelto_marvo --docs   # abre la documentación'
esperar '[[ "$(xclip -selection clipboard -o 2>/dev/null)" == "$esperado" ]]' 10 \
  "el portapapeles no tiene el bloque: '$(xclip -selection clipboard -o 2>&1 || true)'"
echo "portapapeles correcto"
