#!/usr/bin/env bash
# Smoke test of velto_colvo under a virtual X server, with real pointer input on a 1280x800
# window: the splash, then every page of the install wizard in Spanish and English (folder,
# components, shortcuts and file types, and the finish page after a real install from a
# package of stand-in programs), the modify wizard of that installation as the control
# centre opens it (velto_uninstall --modificar --ruta --origen), a command line it
# cannot read, and the installed velto_uninstall's confirmation and finish pages, after which
# the installation and its desktop entries are gone. The progress page only shows while a run
# goes and the captures wait for rest: the engine's tests cover its log.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_preparar

# The user's folders inside the output folder; a package of stand-in programs.
export HOME="$salida/home" XDG_DATA_HOME="$salida/home/.local/share" XDG_CONFIG_HOME="$salida/home/.config"
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
paquete="$salida/Suite_Velto_Portable"
mkdir -p "$paquete/docs" "$paquete/ejemplos" "$paquete/plantillas" "$paquete/legal"
for id in marvo tabro vanta rivel dossa ferzo sulko planca cotra; do
  printf '#!/bin/sh\nexit 0\n' > "$paquete/velto_$id"
  chmod 755 "$paquete/velto_$id"
done
cp "$programa" "$paquete/velto_colvo"
echo "# Manual" > "$paquete/docs/01_Manual.md"
echo "a,b" > "$paquete/ejemplos/ventas.csv"
echo "# Cambios" > "$paquete/CHANGELOG.md"
instalada="$XDG_DATA_HOME/VudivVelto/SuiteVelto"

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
  al_salir "kill $pid_programa"
  ventana_principal "^Velto Colvo" >/dev/null || fallo "la ventana principal no apareció"
}
terminar() { kill "$pid_programa" 2>/dev/null || true; wait "$pid_programa" 2>/dev/null || true; }

abrir "$programa" --origen "$paquete"
captura carpeta
idioma; captura folder_en
siguiente; captura components_en
idioma; captura componentes
siguiente; captura accesos
idioma; captura shortcuts_en
idioma; siguiente
esperar "[[ -x '$instalada/velto_uninstall' ]]" 60 "la instalación no dejó velto_uninstall"
captura final
idioma; captura finish_en
[[ -f "$XDG_DATA_HOME/applications/velto_cotra.desktop" ]] || fallo "la instalación no dejó las entradas"
# "Finalizar" closes the wizard (and starts the stand-in velto_marvo).
pulsar 1235 773
esperar "! kill -0 $pid_programa 2>/dev/null" 30 "el asistente no se cerró al finalizar"

# The control centre's wizard button starts the installed copy this way: it modifies.
abrir "$instalada/velto_uninstall" --modificar --ruta "$instalada" --origen "$paquete"
captura modificar
idioma; captura modify_en
terminar

abrir "$programa" --borrar-todo
captura error
terminar

# The installed copy, started under its own name, uninstalls.
abrir "$instalada/velto_uninstall"
captura desinstalar
idioma; captura uninstall_en
idioma; siguiente
esperar "[[ ! -e '$instalada' ]]" 60 "la desinstalación dejó la carpeta"
captura desinstalado
idioma; captura uninstalled_en
[[ ! -e "$XDG_DATA_HOME/applications/velto_cotra.desktop" ]] || fallo "la desinstalación dejó las entradas"
terminar

revisar_capturas "${capturas[@]/%/.png}"
echo "capturas en $salida"
