#!/usr/bin/env bash
# Smoke test of velto_rivel. Without a display: the headless task mode with an unknown task
# (the message, exit code 1, no catalogue written) and a task whose failed run is stored in
# the catalogue. Under a virtual X server with software OpenGL: the welcome screen, a flow
# named on the command line and its script tab in both themes, the examples on the canvas,
# the console after the advanced example, the scheduled tasks view, and the formula laboratory
# (a formula debugged on a row, then injected as both kinds of node) in both themes, with
# screenshots.
set -euo pipefail
programa="$1"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_entorno
catalogo="$APPDATA/VudivVelto/VeltoTabro/tareas_rivel.json"

# The headless mode needs no display.
codigo=0
env -u DISPLAY "$programa" --ejecutar-tarea nope 2>"$salida/errores.txt" >"$salida/salida.txt" || codigo=$?
[[ $codigo == 1 ]] || { echo "tarea desconocida: código $codigo"; exit 1; }
[[ "$(cat "$salida/errores.txt")" == "No se encontró la tarea programada 'nope'." ]] ||
  { echo "mensaje: $(cat "$salida/errores.txt")"; exit 1; }
[[ ! -s "$salida/salida.txt" ]] || { echo "el modo sin ventana escribió en la salida estándar"; exit 1; }
[[ ! -e "$catalogo" ]] || { echo "una tarea desconocida escribió el catálogo"; exit 1; }

# A task without a data file fails, and its outcome is stored; the crontab form of the id.
mkdir -p "$(dirname "$catalogo")"
cat >"$catalogo" <<'JSON'
{"version": 1, "tareas": [{"id": "cierre diario", "nombre": "Cierre", "activa": true, "frecuencia": "Diaria",
  "hora_hhmm": "08:00", "dia_semana": "MON", "dia_mes": 1, "ruta_datos_entrada": "", "ruta_flujo_vrvl": null,
  "vincular_dossa": false, "ruta_plantilla_vdss": null, "estilo_reporte": "EjecutivoCorporativo",
  "formato_reporte": "PdfNativo", "titulo_reporte": "", "carpeta_salida": "", "nombre_base_salida": "cierre",
  "carpeta_respaldo": null, "generar_borrador_eml": false, "correo_destino": "", "correo_asunto": "",
  "ultima_ejecucion": null, "ultimo_resultado": null, "ultimo_archivo_generado": null}]}
JSON
codigo=0
env -u DISPLAY "$programa" --ejecutar-tarea-hex "$(printf 'cierre diario' | od -An -tx1 | tr -d ' \n')" \
  2>"$salida/errores.txt" || codigo=$?
[[ $codigo == 1 ]] || { echo "tarea fallida: código $codigo"; exit 1; }
/usr/bin/python3 - "$catalogo" "$salida/errores.txt" <<'PY'
import json, sys
tarea = json.load(open(sys.argv[1]))["tareas"][0]
mensaje = open(sys.argv[2]).read()
assert tarea["ultima_ejecucion"] and tarea["ultima_ejecucion"].endswith(" UTC"), tarea
assert tarea["ultimo_resultado"] + "\n" == mensaje, (tarea, mensaje)
PY

pantalla_requiere Xvfb xdotool identify compare
mkdir -p "$salida/archivos"
cat >"$salida/archivos/ventas.csv" <<'CSV'
Sucursal,Producto,Cantidad,Precio
Norte,Cable,12,3.5
Sur,Tubo,0,12
Centro,Codo,7,1.25
Norte,Llave,3,8.4
CSV
# A flow of three steps whose test data is the CSV file above.
/usr/bin/python3 - "$salida/archivos/cierre.vrvl" "$salida/archivos/ventas.csv" <<'PY2'
import json, sys
def nodo(i, titulo, paso):
    return {"id": "n-%d" % i, "titulo": titulo, "habilitado": True, "notas": "", "paso": paso,
            "pos_visual": [40.0 + 240.0 * (i - 1), 60.0], "avanzada": None, "color_hex": None, "jerarquia": "",
            "numero_paso_manual": None}
nodos = [nodo(1, "1. Limpieza", "EliminarFilasVacias"), nodo(2, "2. Duplicados", "EliminarDuplicados"),
         nodo(3, "3. Filtro", {"FiltrarFormula": {"formula": "=[Cantidad] > 0"}})]
origenes = ["__ENTRADA__", "n-1", "n-2"]
conexiones = [{"origen_id": o, "puerto_origen": "Principal", "destino_id": n["id"], "puerto_destino": "Principal"}
              for o, n in zip(origenes, nodos)]
flujo = {"version": 2, "nombre": "Cierre Mensual", "descripcion": "", "ruta_datos_prueba": sys.argv[2],
         "nodos": nodos, "conexiones": conexiones, "auto_conectar_basico": True, "conexiones_inicializadas": True,
         "siguiente_secuencia": 4}
json.dump(flujo, open(sys.argv[1], "w"), indent=2)
flujo["ruta_datos_prueba"] = None
json.dump(flujo, open(sys.argv[1].replace("cierre.vrvl", "demo.vrvl"), "w"), indent=2)
PY2

ejecutar "$salida/bienvenida.png"
# The basic example chosen on the welcome screen: installed and run at once.
ejecutar "$salida/ejemplo.png" --accion "clic 860 410"
# The advanced example: the node canvas with a condition, branches, a merge and a loop.
# The zoom bar's "Encuadrar" fits the whole diagram into view.
ejecutar "$salida/ejemplo_avanzado.png" --accion "clic 860 460" --accion "clic 777 531"
# A blank flow: the empty canvas's welcome card, and the canvas menu opened by a right click.
ejecutar "$salida/lienzo_vacio.png" --accion "clic 266 280" --accion "clic 700 430 3"
# The "Pasos" panel scrolled down to the step sequence, the demo's fourth step chosen there.
ejecutar "$salida/paneles.png" --accion "clic 860 410" --accion "rueda 130 400 12"
# The inspector scrolled down to the selected step's connections and parameters.
ejecutar "$salida/inspector.png" --accion "clic 860 410" --accion "rueda 1120 400 12"
# A flow without test data: the status line reads "Flujo 'Cierre Mensual' cargado (3 nodos).".
ejecutar "$salida/demo.png" --reciente demo.vrvl "$salida/archivos/demo.vrvl"
# The flow from the command line, its test data loaded by a job: the recent files name both.
ejecutar "$salida/flujo.png" --reciente ventas.csv "$salida/archivos/cierre.vrvl"
# The advanced example with its console open; the scheduled tasks view with the task whose
# failed run the headless mode stored above.
ejecutar "$salida/consola.png" --accion "clic 860 460" --accion "clic 199 587"
ejecutar "$salida/tareas.png" --accion "clic 920 56"
# The script tab of that flow, opened from the tab row.
ejecutar "$salida/script.png" --accion "clic 196 56" "$salida/archivos/demo.vrvl"
# The formula laboratory over the flow's test data, the preview panel hidden: row 1 typed into
# the row field (Ctrl+click), then "Depurar paso a paso" lists the steps and the final value.
laboratorio_depurar=(--reciente ventas.csv --accion "clic 310 56" --accion "clic 1113 84"
  --accion "clic_con ctrl 779 277" --accion "escribir 1" --accion "tecla Return" --accion "clic 905 277")
ejecutar "$salida/laboratorio.png" "${laboratorio_depurar[@]}" "$salida/archivos/cierre.vrvl"
# "+ Nodo Columna Calculada", back to the laboratory, "+ Nodo Filtro Fórmula": the diagram
# shows both new nodes, the filter selected.
laboratorio_inyectar=(--reciente ventas.csv --accion "clic 310 56" --accion "clic 760 392" --accion "clic 310 56"
  --accion "clic 940 392")
ejecutar "$salida/laboratorio_nodos.png" "${laboratorio_inyectar[@]}" "$salida/archivos/cierre.vrvl"
# The smallest main window in the light theme.
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY2'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY2
VELTO_HUMO_TAM=820x520 ejecutar_tras "$salida/minima_clara.png" 4 "$salida/archivos/cierre.vrvl"
# The script tab in the light theme.
ejecutar "$salida/script_clara.png" --accion "clic 196 56" "$salida/archivos/demo.vrvl"
# The laboratory in the light theme: SUMA inserted from the catalogue after the formula, whose
# debugging then ends in a syntax error framed in red; and the two injected nodes.
ejecutar "$salida/laboratorio_clara.png" --reciente ventas.csv --accion "clic 310 56" --accion "clic 1113 84" \
  --accion "clic 559 221" --accion "clic 905 277" "$salida/archivos/cierre.vrvl"
ejecutar "$salida/laboratorio_nodos_clara.png" "${laboratorio_inyectar[@]}" "$salida/archivos/cierre.vrvl"
# A flow of 20,000 equal steps at one point draws on the canvas what its one step alone draws:
# the card once, without the garbage that so many vertices in one list drew.
/usr/bin/python3 - "$salida/archivos" <<'PY3'
import json, sys
def flujo(n):
    nodos = [{"id": "n-%d" % i, "titulo": "Paso apilado", "habilitado": True, "notas": "",
              "paso": "EliminarFilasVacias", "pos_visual": [400.0, 260.0], "avanzada": None, "color_hex": None,
              "jerarquia": "P", "numero_paso_manual": 1} for i in range(1, n + 1)]
    return {"version": 2, "nombre": "Pila", "descripcion": "", "ruta_datos_prueba": None, "nodos": nodos,
            "conexiones": [], "auto_conectar_basico": False, "conexiones_inicializadas": True,
            "siguiente_secuencia": n + 1}
json.dump(flujo(1), open(sys.argv[1] + "/uno.vrvl", "w"))
json.dump(flujo(20000), open(sys.argv[1] + "/pila.vrvl", "w"))
PY3
ejecutar "$salida/uno.png" --reciente uno.vrvl "$salida/archivos/uno.vrvl"
ejecutar "$salida/pila.png" --reciente pila.vrvl "$salida/archivos/pila.vrvl"
# The canvas, between the side panels and above its scroll bar.
distintos=$(compare -metric AE -extract 660x420+280+140 "$salida/uno.png" "$salida/pila.png" null: 2>&1 || true)
[[ "$distintos" == 0 ]] || { echo "la pila de 20.000 pasos no se dibuja como un paso: $distintos puntos distintos"; exit 1; }
revisar_capturas uno.png pila.png
revisar_capturas bienvenida.png ejemplo.png ejemplo_avanzado.png lienzo_vacio.png paneles.png inspector.png demo.png \
  flujo.png consola.png tareas.png script.png minima_clara.png script_clara.png laboratorio.png laboratorio_nodos.png \
  laboratorio_clara.png laboratorio_nodos_clara.png
grep -q "cierre.vrvl" "$APPDATA/VudivVelto/VeltoTabro/config.json" || { echo "el flujo no se abrió"; exit 1; }
echo "capturas en $salida"
