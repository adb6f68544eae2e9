#!/usr/bin/env bash
# Screenshots of the sheet's chrome under a virtual X server, in both themes: the ribbon,
# open menus and each dialog, reached by clicks and keys (xdotool) on ventas.csv. The
# pictures are left in the output folder to be looked at; the script checks that each one
# was taken and is not of one colour.
set -euo pipefail
programa="$1"
salida="$2"
pantalla="$(cd "$(dirname "$0")/../../velto_ui_common/tests" && pwd)/pantalla.sh"
source "$pantalla"
pantalla_requiere xdotool
datos="$(cd "$(dirname "$0")/data" && pwd)"
pantalla_preparar

# escena <tema> <nombre> <acción>...: one run of the program with ventas.csv on a virtual
# screen of its own; each action is "clic X Y" (window coordinates of a 1280x800 window) or
# "tecla K". Once the actions are drawn the script asks the program for its capture and the
# program takes it and quits. Its messages go to <tema>-<nombre>.txt.
escena() {
  local tema="$1" nombre="$2"
  shift 2
  local dir="$salida/$tema-$nombre" a argumentos=()
  mkdir -p "$dir/appdata/VudivVelto/VeltoTabro" "$dir/runtime"
  chmod 700 "$dir/runtime"
  printf '{"version": 1, "tema": "%s"}\n' "$tema" > "$dir/appdata/VudivVelto/VeltoTabro/config.json"
  export APPDATA="$dir/appdata" XDG_RUNTIME_DIR="$dir/runtime" XDG_CACHE_HOME="$dir/cache"
  export VELTO_HUMO_CUADROS="$dir/cuadros"
  # The pointer ends at the window's edge, where it lights up nothing.
  for a in "$@" "puntero 1270 600"; do argumentos+=(--accion "$a"); done
  ejecutar "$salida/$tema-$nombre.png" --reciente ventas.csv "${argumentos[@]}" "$datos/ventas.csv"
  revisar_capturas "$tema-$nombre.png"
  touch "$dir/hecha"
}

# The scenes run side by side, each on its own screen, a few at a time.
paralelas=${VELTO_CAPTURAS_PARALELAS:-2}
escenas=()
lanzar() {
  while (($(jobs -rp | wc -l) >= paralelas)); do wait -n || true; done
  escenas+=("$1-$2")
  (escena "$@" >"$salida/$1-$2.txt" 2>&1) &
}

for tema in Oscuro Claro; do
  lanzar "$tema" cinta
  lanzar "$tema" menu_vista "clic 1062 71"
  lanzar "$tema" menu_suite "clic 884 72"
  lanzar "$tema" menu_preferencias "clic 1139 71"
  lanzar "$tema" menu_barra_rapida "clic 460 26"
  lanzar "$tema" cambios_sin_guardar "clic 44 234" "clic 52 128"
  lanzar "$tema" nuevo_documento "clic 52 128"
  lanzar "$tema" buscar_reemplazar "clic 512 128"
  lanzar "$tema" rellenar_serie "clic 184 234"
  lanzar "$tema" atajos "clic 1228 71"
  lanzar "$tema" personalizar "clic 460 26" "clic 533 560"
done
wait
fallos=0
for e in "${escenas[@]}"; do
  [[ -e "$salida/$e/hecha" ]] && continue
  echo "== $e"
  cat "$salida/$e.txt"
  fallos=1
done
((fallos == 0)) || exit 1
echo "capturas en $salida"
