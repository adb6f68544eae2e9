#!/usr/bin/env bash
# Smoke test of velto_marvo under a virtual X server with software OpenGL: every section in
# the dark and the light theme and in Spanish and English, the documentation centre opened
# on a help topic from the command line, and, when velto_tabro is built beside it, the
# sheet's F1 starting the control centre on the Tabro manual. Screenshots stay in the
# output folder.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_preparar
config="$APPDATA/VudivVelto/VeltoTabro/config.json"

# configurar <tema> <idioma> <sección inicial>: the configuration the next run starts from.
configurar() {
  mkdir -p "$(dirname "$config")"
  /usr/bin/python3 - "$config" "$1" "$2" "$3" <<'PY'
import json, os, sys
ruta, tema, idioma, vista = sys.argv[1:]
config = json.load(open(ruta)) if os.path.exists(ruta) else {}
config.update({"tema": tema, "idioma": idioma, "marvo_vista_inicial": vista,
               "verificar_actualizaciones_al_inicio": False,
               "archivos_recientes": ["/datos/limpieza.vrcp", "/datos/informe.vdss", "/datos/ventas.csv"]})
json.dump(config, open(ruta, "w"), ensure_ascii=False, indent=2)
PY
}

# Two personal templates for the gallery.
personales="$APPDATA/VudivVelto/SuiteVelto/Plantillas"
mkdir -p "$personales"
printf 'mes,ventas\nenero,10\n' >"$personales/ventas_mensuales.csv"
printf 'SELECT 1;\n' >"$personales/clientes.sql"

secciones=(Aplicaciones Recientes Plantillas Documentacion Telemetria Actualizaciones Paquetes Configuracion)
capturas=()
# One run per look: each section chosen in the navigation (entries 48 apart) and captured.
for variante in "Oscuro Espanol" "Claro Ingles"; do
  read -r tema idioma <<<"$variante"
  configurar "$tema" "$idioma" Aplicaciones
  (
    pantalla_servidor 1280x800
    arrancar "^Velto Marvo"
    al_salir "kill $pid_programa"
    for i in "${!secciones[@]}"; do
      clic 100 $((77 + 48 * i))
      captura "${secciones[i]}_${tema}_${idioma}"
    done
  )
  for s in "${secciones[@]}"; do capturas+=("${s}_${tema}_${idioma}.png"); done
done

# Help on a topic: the documentation centre with the sheet's manual selected.
configurar Claro Espanol Aplicaciones
ejecutar "$salida/ayuda_tabro.png" --ayuda --tema " Tabro "
capturas+=(ayuda_tabro.png)
# The real velto_tabro beside this program (skipped where it is not built): F1 starts the
# control centre on the sheet's manual, and the ribbon's Marvo chip starts it plain.
if [[ -x "$(dirname "$programa")/velto_tabro" ]]; then
  configurar Oscuro Espanol Aplicaciones
  (
    pantalla_servidor 1280x800
    "$(dirname "$programa")/velto_tabro" >>"$salida/salida.txt" 2>&1 &
    pid_programa=$!
    al_salir "kill $pid_programa"
    ventana_principal "^Velto Tabro" >/dev/null || fallo "la ventana de velto_tabro no apareció"
    mover 640 600
    tecla F1
    entrega_recibida "^Velto Marvo" velto_marvo
    linea=$(tr '\0' ' ' <"/proc/$pid_recibido/cmdline")
    [[ "$linea" == *"--ayuda --tema tabro "* ]] || fallo "F1 arrancó: $linea"
    sleep 1
    import -window root "$salida/f1_desde_tabro.png"
    kill "$pid_recibido"
    # The next launch must not find this window on its way out.
    esperar '[[ -z "$(ventana_de "^Velto Marvo")" ]]' 30 "la ventana de Velto Marvo no se cerró"
    clic 803 73
    entrega_recibida "^Velto Marvo" velto_marvo
    linea=$(tr '\0' ' ' <"/proc/$pid_recibido/cmdline")
    [[ "$linea" != *"--ayuda"* ]] || fallo "el acceso a Marvo arrancó: $linea"
    sleep 1
    import -window root "$salida/marvo_desde_tabro.png"
  )
  capturas+=(f1_desde_tabro.png marvo_desde_tabro.png)
fi
revisar_capturas "${capturas[@]}"
echo "capturas en $salida"
