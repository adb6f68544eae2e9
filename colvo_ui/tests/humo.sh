#!/usr/bin/env bash
# Smoke test of velto_colvo under a virtual X server, with real pointer input on a 1280x800
# window: the splash, then every page of the install wizard in Spanish and English (folder,
# components, shortcuts and file types, the progress page while the run is held on its last
# step, and the finish page) over a package of stand-in programs, the installed desktop
# entries judged by desktop-file-validate; "Finalizar" starts the installed velto_marvo
# (the real one when it is built beside this program), whose packages section removes
# velto_rivel and whose wizard button opens the modify wizard (velto_uninstall --modificar
# --ruta --origen), which puts velto_rivel back with its desktop entry; the installer of a
# newer package over the installation, which says it will update it and replaces every file
# that differs (checked with cmp); a command line it cannot read; the home folder refused
# before the uninstall is confirmed; and the installed velto_uninstall's confirmation and
# finish pages, after which only the user's own file is left in the installation, the
# desktop entries, shortcuts, file types, generated databases and temporary folder are gone,
# and a find of the home folder shows nothing new but the configuration kept.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_preparar

# The user's folders inside the output folder, the configuration and the suite's temporary
# folder under the home folder as on a desktop; a package of stand-in programs.
export HOME="$salida/home" XDG_DATA_HOME="$salida/home/.local/share" XDG_CONFIG_HOME="$salida/home/.config"
export XDG_CACHE_HOME="$HOME/.cache"
unset APPDATA
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# What the home folder holds before the suite comes.
find "$HOME" | sort >"$salida/casa_antes.txt"
paquete="$salida/Suite_Velto_Portable"
mkdir -p "$paquete/docs" "$paquete/ejemplos" "$paquete/plantillas" "$paquete/legal"
for id in marvo tabro vanta rivel dossa ferzo sulko planca cotra; do
  printf '#!/bin/sh\nexit 0\n' > "$paquete/velto_$id"
  chmod 755 "$paquete/velto_$id"
done
cp "$programa" "$paquete/velto_colvo"
# The real control centre, where it is built, so that its packages section and its wizard
# button are walked from the installation.
marvo_real=""
if [[ -x "$(dirname "$programa")/velto_marvo" ]]; then
  cp "$(dirname "$programa")/velto_marvo" "$paquete/velto_marvo"
  marvo_real=1
fi
echo "# Manual" > "$paquete/docs/01_Manual.md"
echo "a,b" > "$paquete/ejemplos/ventas.csv"
echo "# Cambios" > "$paquete/CHANGELOG.md"
instalada="$XDG_DATA_HOME/VudivVelto/SuiteVelto"

# update-desktop-database, the run's last step, waits for $salida/seguir, so that the progress
# page can be looked at while the run goes; then it does its work. It waits two minutes at
# most: left waiting by a test that failed, it would keep the test's output open, and the
# test would run on to its time limit instead of failing.
herramientas="$salida/herramientas"
mkdir -p "$herramientas"
real=$(command -v update-desktop-database || true)
cat > "$herramientas/update-desktop-database" <<EOF
#!/bin/sh
: > "$salida/esperando"
i=0
while [ ! -e "$salida/seguir" ] && [ \$i -lt 2400 ]; do sleep 0.05; i=\$((i + 1)); done
[ -z "$real" ] || exec "$real" "\$@"
EOF
chmod 755 "$herramientas/update-desktop-database"
export PATH="$herramientas:$PATH"

VELTO_HUMO_SPLASH=3 ejecutar_tras "$salida/splash.png" 4 --origen "$paquete"
[[ "$(tamano "$salida/splash.png")" == "460x260" ]] || { echo "el splash no mide 460x260"; exit 1; }

pantalla_paseo
# The rightmost button of the bottom row, and the language toggle of the title bar.
siguiente() { clic 1235 773; esperar_calma; }
idioma() { clic 1143 22; }
# abrir <program> <arguments...>: the window of a new run, its id in $pid_programa.
abrir() {
  local p="$1"
  shift
  "$p" "$@" >>"$salida/salida.txt" 2>&1 &
  pid_programa=$!
  al_salir_matar "$pid_programa"
  ventana_principal "^Velto Colvo" >/dev/null || fallo "la ventana principal no apareció"
}
terminar() { kill "$pid_programa" 2>/dev/null || true; wait "$pid_programa" 2>/dev/null || true; }
# cerrado: waits for the program to end by itself.
cerrado() { esperar "! kill -0 $pid_programa 2>/dev/null" 30 "${1:-el programa no se cerró}"; }
# recibido <window name> <program path>: a window that another program started, once past its
# splash, its process id in $pid_programa; it must run from that path.
recibido() {
  local nombre="$1" v=""
  esperar 'v=$(ventana_de "$nombre"); [[ -n "$v" ]]' 60 "no apareció la ventana $1"
  pid_programa=$(xdotool getwindowpid "$v")
  al_salir_matar "$pid_programa"
  [[ "$(readlink "/proc/$pid_programa/exe")" == "$2" ]] || fallo "$1 arrancó $(readlink "/proc/$pid_programa/exe")"
  ventana_principal "$1" >/dev/null || fallo "$1 no pasó de su splash"
}

abrir "$programa" --origen "$paquete"
captura carpeta
idioma; captura folder_en
siguiente; captura components_en
idioma; captura componentes
siguiente; captura accesos
clic 261 194  # desktop shortcuts too
idioma; captura shortcuts_en
# The run, in English, held on its last step.
pulsar 1235 773
esperar "[[ -e '$salida/esperando' ]]" 60 "la instalación no llegó a su último paso"
mover 1270 700; foto progress_en; capturas+=(progress_en)
idioma; mover 1270 700; foto progreso; capturas+=(progreso)
idioma; touch "$salida/seguir"
esperar "[[ -e '$instalada/manifiesto_instalacion.json' && -x '$instalada/velto_uninstall' ]]" 60 \
  "la instalación no dejó velto_uninstall"
captura finish_en
idioma; captura final
[[ -f "$XDG_DATA_HOME/applications/velto_cotra.desktop" && -f "$HOME/Desktop/velto_cotra.desktop" ]] ||
  fallo "la instalación no dejó las entradas"
if command -v desktop-file-validate >/dev/null; then
  for e in "$XDG_DATA_HOME"/applications/*.desktop "$HOME"/Desktop/*.desktop; do
    desktop-file-validate "$e" || fallo "desktop-file-validate rechaza $e"
  done
fi

# "Finalizar" closes the wizard and starts the installed velto_marvo.
pulsar 1235 773
cerrado "el asistente no se cerró al finalizar"
if [[ -n "$marvo_real" ]]; then
  recibido "^Velto Marvo" "$instalada/velto_marvo"
  # The packages section: velto_rivel unticked and the change applied.
  clic 100 365
  rueda 730 600 10  # to the bottom, whatever the height of the folder texts above
  clic 531 421
  clic 300 732
  esperar "[[ ! -e '$instalada/velto_rivel' ]]" 30 "el centro de control no retiró velto_rivel"
  captura marvo_paquetes
  # Its wizard button starts the installed copy of the installer on this installation.
  pid_marvo=$pid_programa
  clic 1120 69
  recibido "^Velto Colvo" "$instalada/velto_uninstall"
  linea=$(tr '\0' ' ' <"/proc/$pid_programa/cmdline")
  [[ "$linea" == "$instalada/velto_uninstall --modificar --ruta $instalada --origen $paquete " ]] ||
    fallo "el botón del asistente arrancó: $linea"
else
  abrir "$instalada/velto_uninstall" --modificar --ruta "$instalada" --origen "$paquete"
fi
captura modificar
idioma; captura modify_en
if [[ -n "$marvo_real" ]]; then
  # velto_rivel put back, with its entry and file types.
  siguiente
  clic 291 192
  siguiente
  siguiente
  esperar "[[ -x '$instalada/velto_rivel' && -f '$XDG_DATA_HOME/applications/velto_rivel.desktop' ]]" 60 \
    "la modificación no devolvió velto_rivel"
  grep -q "application/x-velto-vrvl=velto_rivel.desktop" "$XDG_CONFIG_HOME/mimeapps.list" ||
    fallo "la modificación no devolvió los tipos de velto_rivel"
  captura modified_en
  pulsar 1235 773
  cerrado "el asistente de modificación no se cerró"
  pid_programa=$pid_marvo
fi
terminar

# ---- An update: the installer of a newer package run over the installation. Its first page
# says the folder holds an installation that will be updated; the run replaces every file of
# the suite that differs (each checked with cmp), adds the new manual and keeps the user's
# note; the final page names what was replaced.
echo "mis notas" > "$instalada/notas de ana.txt"
paquete2="$salida/Suite_Velto_Portable_2.1"
cp -a "$paquete" "$paquete2"
printf '# 2.1\n' >>"$paquete2/velto_tabro"
echo "# Novedades 2.1" > "$paquete2/docs/02_Novedades.md"
printf '# Cambios\n\n## 2.1\n- Actualización del instalador\n' > "$paquete2/CHANGELOG.md"
abrir "$paquete2/velto_colvo"
captura actualizar
idioma; captura update_en
idioma; siguiente; captura actualizar_componentes
siguiente; captura actualizar_accesos
siguiente
esperar "[[ -e '$instalada/docs/02_Novedades.md' ]] && cmp -s '$paquete2/velto_tabro' '$instalada/velto_tabro'" 60 \
  "la actualización no reemplazó velto_tabro"
captura actualizado
idioma; captura updated_en
idioma
(cd "$paquete2" && find . -type f) | while read -r f; do
  cmp "$paquete2/$f" "$instalada/$f" || fallo "la actualización dejó distinto $f"
done
[[ "$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["dir_origen"])' "$instalada/origen_paquete.json")" == "$paquete2" ]] ||
  fallo "origen_paquete.json no nombra el paquete nuevo"
[[ "$(cat "$instalada/notas de ana.txt")" == "mis notas" ]] || fallo "la actualización tocó el archivo del usuario"
pulsar 1250 22  # the window's close: the run is over
cerrado "el asistente de actualización no se cerró"
# A package whose velto_planca and legal/ are symbolic links: the components page counts the
# program out and names what will be left out, in both languages.
paquete3="$salida/Suite_Velto_Enlaces"
cp -a "$paquete2" "$paquete3"
ln -sf "$paquete2/velto_planca" "$paquete3/velto_planca"
rm -rf "$paquete3/legal"
ln -s "$paquete2/legal" "$paquete3/legal"
abrir "$paquete3/velto_colvo" --ruta "$HOME/Otra Suite"
siguiente; captura enlaces
idioma; captura links_en
terminar
[[ ! -e "$HOME/Otra Suite" ]] || fallo "mirar el paquete creó la carpeta"
# A hand-off of the suite left its bridge document in the private temporary folder.
mkdir -m 700 -p "$XDG_CACHE_HOME/velto"
echo "{}" > "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr"

abrir "$programa" --borrar-todo
captura error
idioma; captura error_en
terminar

# The home folder is never an installation: said before the uninstall is confirmed.
abrir "$programa" --desinstalar --ruta "$HOME"
siguiente
captura rechazo_home
terminar
[[ -d "$HOME/Desktop" && -d "$instalada" ]] || fallo "el rechazo tocó la carpeta personal"

# The installed copy, started under its own name, uninstalls; the user's file stays.
abrir "$instalada/velto_uninstall"
captura desinstalar
idioma; captura uninstall_en
idioma; siguiente
esperar "[[ ! -e '$instalada/velto_uninstall' ]]" 60 "la desinstalación dejó velto_uninstall"
captura desinstalado
idioma; captura uninstalled_en
[[ "$(ls -A "$instalada")" == "notas de ana.txt" && "$(cat "$instalada/notas de ana.txt")" == "mis notas" ]] ||
  fallo "la desinstalación no dejó solo el archivo del usuario: $(ls -A "$instalada")"
[[ ! -e "$XDG_DATA_HOME/applications/velto_cotra.desktop" && -d "$HOME/Desktop" && -z "$(ls -A "$HOME/Desktop")" ]] ||
  fallo "la desinstalación dejó las entradas o se llevó el escritorio"
[[ ! -s "$XDG_CONFIG_HOME/mimeapps.list" ]] || fallo "la desinstalación dejó tipos en mimeapps.list"
terminar
# The home folder as it was, but for what the wizard says it keeps: the configuration (and
# the personal templates) and the user's file in the installation folder.
find "$HOME" | sort >"$salida/casa_despues.txt"
faltan=$(comm -23 "$salida/casa_antes.txt" "$salida/casa_despues.txt")
[[ -z "$faltan" ]] || fallo "la desinstalación se llevó: $faltan"
comm -13 "$salida/casa_antes.txt" "$salida/casa_despues.txt" | while read -r r; do
  case "$r" in
    "$XDG_CONFIG_HOME/VudivVelto" | "$XDG_CONFIG_HOME/VudivVelto/"* | "$HOME/Documents" | "$HOME/Documents/Mis Plantillas"*) ;;
    "$XDG_DATA_HOME/VudivVelto" | "$instalada" | "$instalada/notas de ana.txt") ;;
    "$XDG_CACHE_HOME/mesa_shader_cache"*) ;;  # the OpenGL driver's own cache
    *) fallo "la desinstalación dejó $r" ;;
  esac
done

revisar_capturas "${capturas[@]/%/.png}"
echo "capturas en $salida"
