#!/usr/bin/env bash
# Screenshots of the sheet's chrome under a virtual X server, in both themes: the ribbon,
# open menus and each dialog, reached by clicks and keys (xdotool) on ventas.csv. The
# pictures are left in the output folder to be looked at; the script checks that each one
# was taken and is not of one colour.
set -euo pipefail
programa="$1"
salida="$2"
command -v xdotool >/dev/null || { echo "xdotool no disponible"; exit 77; }
pantalla="$(cd "$(dirname "$0")/../../velto_ui_common/tests" && pwd)/pantalla.sh"
source "$pantalla"
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

# escena <tema> <nombre> <acción>...: one run of the program with ventas.csv; each action is
# "clic X Y" (window coordinates of a 1280x800 window) or "tecla K"; the capture follows.
escena() {
  local tema="$1" nombre="$2"
  shift 2
  local dir="$salida/$tema-$nombre"
  mkdir -p "$dir/appdata/VudivVelto/VeltoTabro" "$dir/runtime"
  chmod 700 "$dir/runtime"
  printf '{"version": 1, "tema": "%s"}\n' "$tema" > "$dir/appdata/VudivVelto/VeltoTabro/config.json"
  local acciones=""
  for a in "$@"; do
    read -r tipo x y <<<"$a"
    case "$tipo" in
      clic) acciones+="xdotool mousemove --window \$w $x $y; sleep 0.3; xdotool click 1; sleep 0.6; " ;;
      tecla) acciones+="xdotool key --window \$w $x; sleep 0.6; " ;;
    esac
  done
  APPDATA="$dir/appdata" XDG_RUNTIME_DIR="$dir/runtime" XDG_CACHE_HOME="$dir/cache" \
  VELTO_HUMO_CAPTURA="$salida/$tema-$nombre.png" VELTO_HUMO_TRAS=12 \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "
      source '$pantalla'
      '$programa' '$datos/ventas.csv' &
      # Without a window manager the window opens partly off the screen, where the pointer
      # would be held at the screen's edge: ventana_principal moves it to the corner.
      w=\$(ventana_principal 'Velto Tabro') || { echo 'no apareció la ventana principal'; exit 1; }
      $acciones
      xdotool mousemove --window \$w 1270 600
      wait"
  revisar_capturas "$tema-$nombre.png"
}

for tema in Oscuro Claro; do
  escena "$tema" cinta
  escena "$tema" menu_vista "clic 1062 71"
  escena "$tema" menu_suite "clic 884 72"
  escena "$tema" menu_preferencias "clic 1139 71"
  escena "$tema" menu_barra_rapida "clic 460 26"
  escena "$tema" cambios_sin_guardar "clic 772 205" "clic 52 128"
  escena "$tema" nuevo_documento "clic 52 128"
  escena "$tema" buscar_reemplazar "clic 512 128"
  escena "$tema" rellenar_serie "clic 911 205"
  escena "$tema" atajos "clic 1228 71"
  escena "$tema" personalizar "clic 460 26" "clic 533 560"
done
echo "capturas en $salida"
