#!/usr/bin/env bash
# Smoke test and user walk of velto_marvo under a virtual X server with software OpenGL:
# every section in the dark and the light theme and in Spanish and English, the template
# editor, the documentation centre opened on a help topic from the command line, and, when
# velto_tabro is built beside it, the sheet's F1 starting the control centre on the Tabro
# manual. The dark Spanish look is also a walk under a window manager (openbox), run from
# an installation folder of its own with a package folder laid out as the portable package
# is, against a local http.server on 127.0.0.1 that serves a version.json and the LAN
# server's documents: a missing program installed from the packages section and opened from
# its card, the installer's modify wizard started from the packages section, a recent CSV
# (written by Python's csv) opened in velto_tabro, an openpyxl workbook saved as a personal
# template through the editor and its file dialog and opened as a working copy, the
# connection test, the version check and the version.json template (read back by
# json.tool), the server's catalogue, the local telemetry exported (read back by Python's
# csv) and cleared after its question, the heartbeat and the network summary, the language
# toggle twice, and the window manager's close. Along the way: the wizard offered only once
# the folder is a recognised installation, the manuals unticked (the user's own file in docs/
# kept), a recent document that is gone marked and removed from the list, the crash count
# following the crash folder, a document of the documentation centre opened at its top after
# another was scrolled to its end, and a server catalogue of 200,000 packages that answers
# the pointer, then replaced by one of two. Screenshots stay in the output folder.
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
# seccion <n>: the n-th entry of the navigation (entries 48 apart).
seccion() { clic 100 $((77 + 48 * $1)); }
# capturar_secciones <tema> <idioma>: each section chosen in the navigation and captured,
# then the gallery's "+ Guardar como plantilla" opening the template editor.
capturar_secciones() {
  local i
  for i in "${!secciones[@]}"; do
    seccion "$i"
    captura "${secciones[i]}_$1_$2"
  done
  seccion 2
  clic 1120 126
  captura "editor_$1_$2"
}
# config_clave <key>: a key of the configuration file as JSON.
config_clave() { jq -c ".$1" "$config"; }
# pedido <method and path> [n] [seconds]: waits for the local server to have answered that
# request (n times, once unless told), then (up to a minute unless told) for the window to
# show the outcome.
pedido() {
  esperar "(( \$(grep -c '\"$1 ' '$salida/http.txt') >= ${2:-1} ))" 30 "el servidor local no recibió $1"
  esperar_calma "${3:-60}"
}

# The walk needs the programs it hands off to beside this one; where they are not built the
# dark look is captured without it.
bin="$(dirname "$programa")"
paseo=1
for p in velto_tabro velto_rivel velto_colvo; do [[ -x "$bin/$p" ]] || paseo=""; done
if [[ -n "$paseo" ]]; then
  pantalla_requiere openbox wmctrl jq
  /usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "falta openpyxl"; exit 77; }
fi

if [[ -n "$paseo" ]]; then
  # ---- An installation of its own (the control centre, the sheet and the installer, with
  # the suite's templates), and a package folder as scripts/paquete_portable.sh lays it out.
  raiz="$(dirname "$0")/../.."
  inst="$salida/instalacion"
  paq="$salida/Suite_Velto_Portable"
  datos="$salida/datos"
  srv="$salida/servidor"
  mkdir -p "$inst/plantillas" "$paq/docs" "$paq/plantillas" "$datos" "$srv/api"
  cp "$bin/velto_marvo" "$bin/velto_tabro" "$bin/velto_colvo" "$inst/"
  cp "$raiz"/velto_ui_common/demo/plantillas/* "$inst/plantillas/"
  cp "$bin/velto_marvo" "$bin/velto_tabro" "$bin/velto_rivel" "$bin/velto_colvo" "$paq/"
  for t in "$raiz"/marvo_ui/textos/*.md; do [[ "$(basename "$t")" == CHANGELOG.md ]] || cp "$t" "$paq/docs/"; done
  cp "$raiz"/velto_ui_common/demo/plantillas/* "$paq/plantillas/"

  # ---- Files made by real tools, and what the local server answers.
  /usr/bin/python3 - "$datos" "$srv" <<'PY'
import csv, json, openpyxl, sys
d, srv = sys.argv[1:]
with open(f"{d}/ventas_2024.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["mes", "región", "ventas"])
    w.writerows([["enero", "Norte", 1520.5], ["febrero", "Sur", 980], ["marzo", "Ñuñoa", 1234.25]])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Presupuesto"
ws.append(["partida", "monto"])
ws.append(["Renta", 12000])
ws.append(["Nómina", 45000.5])
wb.save(f"{d}/presupuesto_anual_2025.xlsx")
escribir = lambda ruta, doc: json.dump(doc, open(ruta, "w", encoding="utf-8"), ensure_ascii=False)
# A version written with its "v", and a key of the publisher's own nested 130 deep, which the
# reader skips whatever its depth.
anidado = {}
for _ in range(130):
    anidado = [anidado]
escribir(f"{srv}/version.json", {"version": "v2.1.1", "fecha_publicacion": "2026-12-15", "canal": "Estable — Vudiv Velto",
                                 "notas": ["Velto Tabro: pegado más rápido.", "Notas con %s%n tal cual."],
                                 "ruta_instalador": "", "obligatorio": False, "anotaciones_internas": anidado})
escribir(f"{srv}/api/salud", {"estado": "ok"})
escribir(f"{srv}/api/catalogo", {
    "nombre_servidor": "Servidor Velto Oficina", "version_suite_actual": "2.1.1", "total_paquetes": 2,
    "paquetes": [{"id": "suite", "nombre": "Suite Velto 2.1.1", "version": "2.1.1", "categoria": "Suite",
                  "archivo": "/descargas/Suite_Velto_2.1.1.zip", "tamano_bytes": 73400320,
                  "sha256": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
                  "fecha_subida": "2026-12-15", "notas": "Actualización oficial %s%n", "es_actualizacion_suite": True},
                 {"id": "finanzas", "nombre": "Plantillas de Finanzas", "archivo": "/descargas/finanzas.zip",
                  "tamano_bytes": 2048, "fecha_subida": "2026-12-10"}]})
escribir(f"{srv}/api/telemetria", {
    "total_equipos": 2, "total_eventos_red": 57,
    "equipos": [{"equipo": "CONTABILIDAD-01", "version_suite": "2.1.0", "ultimo_contacto": "2026-12-18T10:00:00Z",
                 "ultimo_modulo": "Velto Tabro", "eventos": 40},
                {"equipo": "ALMACEN-02", "version_suite": "2.0.9", "ultimo_contacto": "2026-12-17T16:30:00Z",
                 "ultimo_modulo": "Velto Rivel", "eventos": 17}],
    "modulos_mas_usados": [["Velto Tabro", 30], ["Velto Rivel", 17]]})
PY
  /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$srv" >"$salida/http.txt" 2>&1 &
  pid_http=$!
  al_salir_matar "$pid_http"
  esperar '[[ "$(head -1 "$salida/http.txt")" =~ port\ ([0-9]+) ]]' 30 "http.server no arrancó"
  [[ "$(head -1 "$salida/http.txt")" =~ port\ ([0-9]+) ]]
  url="http://127.0.0.1:${BASH_REMATCH[1]}"

  configurar Oscuro Espanol Aplicaciones
  /usr/bin/python3 - "$config" "$url" "$datos/ventas_2024.csv" <<'PY'
import json, sys
ruta, url, reciente = sys.argv[1:]
config = json.load(open(ruta))
config.update({"funciones_red_activas": True, "servidor_red_url": url + "/",
               "archivos_recientes": [reciente, reciente.replace("ventas_2024", "borrado_ayer")]})
json.dump(config, open(ruta, "w"), ensure_ascii=False, indent=2)
PY
  (
    programa="$inst/velto_marvo"
    pantalla_servidor 1280x800
    pantalla_gestor
    arrancar "^Velto Marvo"
    al_salir_matar "$pid_programa"
    capturar_secciones Oscuro Espanol
    clic 589 536  # the editor's "Cancelar"
    # Until now the folder was no recognised installation, and the packages section did not
    # offer the installer's modify wizard (its button disabled in Paquetes_Oscuro_Espanol).
    # From here on it holds the manifest the installer writes, which every change extends.
    printf '{"version": 1, "carpeta": "%s", "entradas": []}\n' "$(realpath "$inst")" >"$inst/manifiesto_instalacion.json"

    # Packages: "Instalar..." on Velto Rivel's card ticks it in the packages section; the
    # folder picker cancelled changes nothing; the package folder typed as the source, the
    # manuals ticked, the changes applied.
    seccion 0
    clic 970 217
    clic 930 201
    captura paseo_selector_carpeta
    clic 495 616  # "Cancelar"
    clic 680 201
    escribir "$paq"
    tecla Tab
    clic 239 707
    clic 300 750
    esperar_archivo "$inst/origen_paquete.json"
    [[ -x "$inst/velto_rivel" && -s "$inst/docs/02_Manual_Velto_Tabro.md" ]] || fallo "no se instalaron velto_rivel y docs/"
    [[ "$(jq -r .dir_origen "$inst/origen_paquete.json")" == "$paq" ]] || fallo "origen_paquete.json: $(cat "$inst/origen_paquete.json")"
    rueda 700 600 10
    captura paseo_paquetes_aplicados
    # The manuals unticked and applied: the manuals go, the user's own file in docs/ stays,
    # and the panel shows them as not installed.
    printf 'mis notas\n' >"$inst/docs/mi_nota.md"
    clic 239 580
    clic 300 625
    esperar "[[ ! -e '$inst/docs/02_Manual_Velto_Tabro.md' ]]" 30 "no se retiraron los manuales"
    [[ -s "$inst/docs/mi_nota.md" ]] || fallo "se borró el archivo del usuario en docs/"
    captura paseo_manuales_retirados
    # The wizard: the installer's modify wizard on this installation, the package preselected.
    clic 915 69
    clic 1120 69
    entrega_recibida "^Velto Colvo" velto_colvo
    linea=$(tr '\0' ' ' <"/proc/$pid_recibido/cmdline")
    [[ "$linea" == *"--modificar --ruta $inst --origen $paq "* ]] || fallo "el asistente arrancó: $linea"
    esperar_calma
    import -window root "$salida/paseo_asistente.png"
    capturas_paseo=(paseo_asistente)
    clic 1117 778  # its "Cancelar" closes it
    esperar '! kill -0 $pid_recibido 2>/dev/null' 30 "el asistente no se cerró con Cancelar"

    # The card of the program just installed opens it; the launch is recorded.
    seccion 0
    clic 957 217
    entrega_recibida "^Velto Rivel" velto_rivel
    kill "$pid_recibido"
    [[ "$(tail -1 "$APPDATA/VudivVelto/VeltoTabro/telemetria_local.jsonl" | jq -r .accion)" == lanzar_modulo ]] ||
      fallo "no se registró lanzar_modulo"
    esperar '[[ -z "$(ventana_de "^Velto Rivel")" ]]' 30 "velto_rivel no se cerró"

    # A recent CSV opens in the sheet.
    seccion 1
    clic 300 126
    entrega_recibida "^Velto Tabro" velto_tabro
    linea=$(tr '\0' ' ' <"/proc/$pid_recibido/cmdline")
    [[ "$linea" == *" $datos/ventas_2024.csv "* ]] || fallo "el reciente arrancó: $linea"
    kill "$pid_recibido"
    esperar '[[ -z "$(ventana_de "^Velto Tabro")" ]]' 30 "velto_tabro no se cerró"
    # The document that is gone reads "(no encontrado)"; a click on it starts nothing, and
    # "Quitar de la lista" takes it out of the recent files.
    seccion 1
    clic 300 166
    captura paseo_reciente_ausente
    sleep 1
    [[ -z "$(ventana_de "^Velto Tabro")" ]] || fallo "el reciente ausente arrancó velto_tabro"
    clic 1200 170
    esperar "[[ \"\$(jq -c .archivos_recientes '$config')\" == '[\"$datos/ventas_2024.csv\"]' ]]" 10 \
      "recientes tras quitar: $(jq -c .archivos_recientes "$config")"

    # Quick help: a guide shown in the documentation centre.
    seccion 0
    clic 375 604
    captura paseo_ayuda_rapida
    # The general manual scrolled to its end, then the change log: it opens at its top.
    seccion 3
    clic 330 326
    rueda 890 450 80
    captura paseo_manual_al_final
    clic 318 478
    captura paseo_changelog_arriba

    # Settings: the working copies' folder typed with blanks around it is stored trimmed; the
    # connection test; the update source, saved and checked against the local server.
    seccion 7
    clic 870 381
    escribir "  $salida/trabajos "
    tecla Tab
    [[ "$(config_clave carpeta_trabajos_plantillas)" == "\"$salida/trabajos\"" ]] || fallo "carpeta de trabajos: $(config_clave carpeta_trabajos_plantillas)"
    clic 1175 566
    pedido "GET /api/salud"
    clic 860 682
    escribir "$url/"
    clic 308 740
    pedido "GET /version.json"
    [[ "$(config_clave origen_actualizaciones)" == "\"$url/\"" ]] || fallo "origen: $(config_clave origen_actualizaciones)"
    captura paseo_configuracion
    # The version.json template, through the save dialog, read back by json.tool.
    clic 495 740
    en_dialogo "$datos/version.json"
    esperar_archivo "$datos/version.json"
    /usr/bin/python3 -m json.tool "$datos/version.json" >/dev/null || fallo "version.json no es JSON"
    [[ "$(jq -r .ruta_instalador "$datos/version.json")" == "$url/" ]] || fallo "plantilla: $(cat "$datos/version.json")"
    seccion 5
    captura paseo_version_nueva
    clic 340 126
    clic 1169 169
    pedido "GET /api/catalogo"
    captura paseo_catalogo_servidor
    # A catalogue of 200,000 packages (about 45 MB): listed, and the pointer moving over the
    # list is seen at once; then one of two packages replaces it.
    cp "$srv/api/catalogo" "$salida/catalogo_corto.json"
    /usr/bin/python3 - "$srv/api/catalogo" <<'PY'
import json, sys
paquetes = [{"id": "p%d" % i, "nombre": "Plantillas %d" % i, "version": "2.%d.%d" % (i % 20, i % 10),
             "categoria": "Utilidades", "archivo": "/d/p%d.zip" % i, "tamano_bytes": 1000 + i,
             "sha256": "%064x" % (i * 7919) if i % 3 == 0 else "", "fecha_subida": "2026-0%d-1%d" % (1 + i % 9, i % 10),
             "notas": "Notas %d: canción" % i, "es_actualizacion_suite": False}
            for i in range(200000)]
texto = json.dumps({"nombre_servidor": "Servidor Velto Grande", "version_suite_actual": "2.1.1",
                    "total_paquetes": len(paquetes), "paquetes": paquetes}, ensure_ascii=False, separators=(",", ":"))
assert 40e6 < len(texto.encode()) < 60e6, len(texto.encode())
open(sys.argv[1], "w", encoding="utf-8").write(texto)
PY
    clic 1169 169
    pedido "GET /api/catalogo" 2 180
    puntero_agil 400 300 "200.000 paquetes"
    rueda 700 500 20
    captura paseo_catalogo_grande
    cp "$salida/catalogo_corto.json" "$srv/api/catalogo"
    clic 1169 169
    pedido "GET /api/catalogo" 3
    captura paseo_catalogo_reemplazado

    # Templates: the workbook saved as a personal template through the editor's file
    # dialog (its name taken from the file), with a description and the chart thumbnail;
    # then opened as a working copy in the sheet.
    seccion 2
    clic 1120 126
    clic 805 329
    en_dialogo "$datos/presupuesto_anual_2025.xlsx"
    clic 655 466
    escribir "Partidas y montos del año"
    clic 615 422
    clic 565 467
    captura paseo_editor_lleno
    clic 467 536
    personal="$APPDATA/VudivVelto/SuiteVelto/Plantillas"
    esperar_archivo "$personal/presupuesto_anual_2025.xlsx"
    [[ "$(jq -c '.plantillas[-1] | [.nombre, .miniatura, .modulo_sugerido]' "$personal/catalogo.json")" == \
       '["presupuesto anual 2025","Presupuesto","Tabro"]' ]] || fallo "catálogo personal: $(cat "$personal/catalogo.json")"
    captura paseo_mis_plantillas
    clic 275 325
    entrega_recibida "^Velto Tabro" velto_tabro
    copia=$(tr '\0' '\n' <"/proc/$pid_recibido/cmdline" | sed -n 2p)
    [[ "$copia" == "$salida/trabajos/presupuesto_anual_2025_"*.xlsx ]] || fallo "copia de trabajo: $copia"
    cmp -s "$copia" "$datos/presupuesto_anual_2025.xlsx" || fallo "la copia de trabajo no es la plantilla"
    [[ "$(jq -r '.archivos_recientes[0]' "$config")" == "$copia" ]] || fallo "la copia no es el reciente más nuevo"
    kill "$pid_recibido"
    esperar '[[ -z "$(ventana_de "^Velto Tabro")" ]]' 30 "velto_tabro no se cerró"

    # Telemetry: two crash reports counted, then one as the other goes, with no reload;
    # exported through the save dialog and read back by Python's csv, cleared after its
    # question (Escape keeps the log), then the heartbeat (the directory server refuses the
    # POST) and the summary after it.
    crashes="$APPDATA/VudivVelto/VeltoTabro/crashes"
    mkdir -p "$crashes"
    printf 'Velto Tabro: fallo de prueba\n' >"$crashes/crash_20261201_100000_velto_tabro.txt"
    printf 'Velto Rivel: fallo de prueba\n' >"$crashes/crash_20261202_110000_velto_rivel.txt"
    seccion 4
    captura paseo_crashes_dos
    rm "$crashes/crash_20261201_100000_velto_tabro.txt"
    sleep 1.5
    esperar_calma
    captura paseo_crashes_uno
    clic 967 230
    en_dialogo "$datos/telemetria.csv"
    esperar_archivo "$datos/telemetria.csv"
    /usr/bin/python3 - "$datos/telemetria.csv" <<'PY' || fallo "el CSV de telemetría no es el esperado"
import csv, sys
filas = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
assert filas[0][:4] == ["FechaUTC", "Equipo", "Modulo", "Accion"], filas[0]
acciones = [f[3] for f in filas[1:]]
assert "inicio_sesion" in acciones and "lanzar_modulo" in acciones and "modificar_paquetes" in acciones, acciones
PY
    log="$APPDATA/VudivVelto/VeltoTabro/telemetria_local.jsonl"
    clic 1085 230
    captura paseo_limpiar_pregunta
    tecla Escape
    [[ -s "$log" ]] || fallo "Escape ante la pregunta borró el historial"
    clic 1085 230
    clic 490 458
    [[ ! -s "$log" ]] || fallo "el historial no se limpió"
    clic 490 467
    pedido "POST /api/telemetria"
    pedido "GET /api/telemetria"
    captura paseo_telemetria_red

    # The language toggle twice: back to Spanish, with nothing but the language written.
    cp "$config" "$salida/config_antes.json"
    clic 1115 21
    captura paseo_ingles
    clic 1115 21
    diff <(jq -S . "$salida/config_antes.json") <(jq -S . "$config") >/dev/null || fallo "el idioma cambió otras claves"
    # The window manager's close: nothing to save, the window goes.
    wmctrl -c "Velto Marvo"
    esperar '! kill -0 $pid_programa 2>/dev/null' 30 "Velto Marvo no se cerró con la petición del gestor"
  )
  capturas+=(paseo_selector_carpeta.png paseo_paquetes_aplicados.png paseo_manuales_retirados.png paseo_asistente.png
             paseo_reciente_ausente.png paseo_ayuda_rapida.png paseo_manual_al_final.png paseo_changelog_arriba.png
             paseo_catalogo_grande.png paseo_catalogo_reemplazado.png paseo_crashes_dos.png paseo_crashes_uno.png
             paseo_limpiar_pregunta.png paseo_configuracion.png
             paseo_version_nueva.png paseo_catalogo_servidor.png paseo_editor_lleno.png paseo_mis_plantillas.png
             paseo_telemetria_red.png paseo_ingles.png)
  for s in "${secciones[@]}" editor; do capturas+=("${s}_Oscuro_Espanol.png"); done
fi

# The light English look (and the dark Spanish one where the walk could not run).
variantes=("Claro Ingles")
[[ -n "$paseo" ]] || variantes+=("Oscuro Espanol")
for variante in "${variantes[@]}"; do
  read -r tema idioma <<<"$variante"
  configurar "$tema" "$idioma" Aplicaciones
  (
    pantalla_servidor 1280x800
    arrancar "^Velto Marvo"
    al_salir_matar "$pid_programa"
    capturar_secciones "$tema" "$idioma"
  )
  for s in "${secciones[@]}" editor; do capturas+=("${s}_${tema}_${idioma}.png"); done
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
    al_salir_matar "$pid_programa"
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
