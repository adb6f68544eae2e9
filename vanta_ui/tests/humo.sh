#!/usr/bin/env bash
# Smoke test of velto_vanta. Without a display the program says why it cannot start and ends
# with code 1. Under a virtual X server with software OpenGL: the splash with a CSV opened
# from the command line, the welcome screen, the CSV's executive dashboard with its panels
# and status line, a dashboard document that finds its data beside it, the demo data, and
# the wizard and the data-plan window over it, and the hand-off that the real velto_tabro
# opens; in both themes, with screenshots.
set -euo pipefail
programa="$(realpath "$1")"
salida="$2"
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_entorno

codigo=0
env -u DISPLAY -u WAYLAND_DISPLAY "$programa" 2>"$salida/errores.txt" >/dev/null || codigo=$?
[[ $codigo == 1 ]] || { echo "sin pantalla: código $codigo"; exit 1; }
grep -q "^Error: " "$salida/errores.txt" || { echo "sin pantalla: $(cat "$salida/errores.txt")"; exit 1; }

pantalla_requiere Xvfb xdotool identify
mkdir -p "$salida/archivos"
/usr/bin/python3 - "$salida/archivos" <<'PY'
import csv, json, os, random, sys
carpeta = sys.argv[1]
random.seed(7)
rutas = ["Ruta Norte", "Ruta Sur", "Ruta Centro", "Ruta Occidente"]
productos = ["Sensor", "Conector", "Adaptador", "Etiqueta", "Arnés"]
with open(os.path.join(carpeta, "ventas.csv"), "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(["Fecha", "Ruta", "Producto", "Unidades", "Venta", "Costo"])
    for i in range(240):
        venta = random.randint(200, 9000)
        w.writerow(["2026-%02d-%02d" % (1 + i % 12, 1 + i % 28), random.choice(rutas), random.choice(productos),
                    random.randint(1, 200), venta, int(venta * random.uniform(0.4, 0.8))])
PY
# The splash with the CSV being read meanwhile.
VELTO_HUMO_SPLASH=3 ejecutar_tras "$salida/splash.png" 1 "$salida/archivos/ventas.csv"
[[ "$(tamano "$salida/splash.png")" == "460x260" ]] || { echo "splash.png no muestra el splash"; exit 1; }
revisar_colores splash.png
ejecutar "$salida/bienvenida.png"
# The CSV from the command line: its executive dashboard, the panels and the status line
# "Datos cargados desde 'ventas.csv' (240 filas).".
ejecutar "$salida/ventas.png" --reciente ventas.csv "$salida/archivos/ventas.csv"
# The same dashboard saved as a document with Ctrl+S through the in-window dialog (no project
# or dashboard path yet), its suggested source then made a bare file name; opened alone from
# another folder it finds the CSV beside it and loads it.
tablero="$salida/archivos/tablero.vdsh"
ejecutar "$salida/guardar.png" --reciente ventas.csv --accion "tecla ctrl+s" --accion "tecla ctrl+a" \
  --accion "escribir $tablero" --accion "tecla Return" "$salida/archivos/ventas.csv"
[[ -s "$tablero" ]] || { echo "Ctrl+S no escribió $tablero"; exit 1; }
/usr/bin/python3 - "$tablero" <<'PY'
import json, sys
ruta = sys.argv[1]
tablero = json.load(open(ruta, encoding="utf-8"))
assert tablero["ruta_origen_sugerida"].endswith("/ventas.csv"), tablero["ruta_origen_sugerida"]
tablero["ruta_origen_sugerida"] = "ventas.csv"
json.dump(tablero, open(ruta, "w", encoding="utf-8"), indent=2, ensure_ascii=False)
PY
(cd / && ejecutar "$salida/tablero.png" --reciente tablero.vdsh "$tablero")
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
recientes = json.load(open(sys.argv[1]))["archivos_recientes"]
assert recientes[0].endswith("/tablero.vdsh"), recientes
PY
# The demo data from the welcome screen's example card.
ejecutar "$salida/demo.png" --accion "clic 860 410"
# A gallery of every card body over the CSV, six cards a page, in two documents beside it.
/usr/bin/python3 - "$tablero" <<'PY'
import copy, json, os, sys
ruta = sys.argv[1]
base = json.load(open(ruta, encoding="utf-8"))
cuerpos = [
    [("Barras", {"BarrasCategoria": {"col_categoria": "Producto", "col_valor": "Venta", "agregacion": "Suma",
        "top_n": 10, "ordenar_desc": True, "mostrar_linea_promedio": True, "meta_referencia": 150000.0,
        "orientacion_horizontal": False}}),
     ("Barras horizontales", {"BarrasCategoria": {"col_categoria": "Ruta", "col_valor": "Venta", "agregacion": "Suma",
        "top_n": 10, "ordenar_desc": True, "mostrar_linea_promedio": True, "meta_referencia": None,
        "orientacion_horizontal": True}}),
     ("Pareto", {"Pareto": {"col_categoria": "Producto", "col_valor": "Venta", "agregacion": "Suma",
        "max_categorias": 15}}),
     ("Dona", {"DonaComposicion": {"col_categoria": "Ruta", "col_valor": "Venta", "agregacion": "Suma",
        "max_segmentos": 6}}),
     ("Tabla dinámica", {"TablaPivot": {"col_fila": "Producto", "col_valor": "Venta", "agregacion": "Suma",
        "max_filas": 12}}),
     ("Matriz de calor", {"MatrizCruce": {"col_fila": "Ruta", "col_columna": "Producto", "col_valor": "Venta",
        "agregacion": "Suma", "max_filas": 10, "max_columnas": 6, "mostrar_resumen_extremos": True}})],
    [("Tendencia", {"LineaTendencia": {"col_x": "Venta", "col_y": "Costo", "mostrar_media_movil": True,
        "ventana_media_movil": 10, "max_puntos": 800}}),
     ("Línea de tiempo", {"LineaTiempo": {"col_fecha": "Fecha", "col_valor": "Venta", "agregacion": "Suma",
        "granularidad": "Mes", "mostrar_promedio": True, "mostrar_acumulado": False}}),
     ("Histograma", {"Histograma": {"col_valor": "Venta", "num_intervalos": 10, "mostrar_media_mediana": True}}),
     ("Segmentos apilados", {"BarrasSegmentadas": {"col_categoria": "Ruta", "col_segmento": "Producto",
        "col_valor": "Venta", "agregacion": "Suma", "top_categorias": 6, "top_segmentos": 4, "apiladas": True,
        "ordenar_desc": True}}),
     ("Segmentos agrupados", {"BarrasSegmentadas": {"col_categoria": "Ruta", "col_segmento": "Producto",
        "col_valor": "Venta", "agregacion": "Suma", "top_categorias": 6, "top_segmentos": 3, "apiladas": False,
        "ordenar_desc": True}}),
     ("Dispersión", {"Dispersion": {"col_x": "Venta", "col_y": "Costo", "max_puntos": 1000}})],
]
plantilla = base["paginas"][0]["widgets"][0]
for n, grupo in enumerate(cuerpos):
    doc = copy.deepcopy(base)
    pagina = doc["paginas"][0]
    pagina["widgets"] = []
    pagina["slicers"] = []
    pagina["columnas_cuadricula"] = 3
    for i, (titulo, tipo) in enumerate(grupo):
        w = copy.deepcopy(plantilla)
        w.update({"id": "g%d" % i, "titulo": titulo, "subtitulo": "Galería de cuerpos", "ancho_columnas": 1,
                  "altura_px": 320.0, "tipo": tipo})
        pagina["widgets"].append(w)
    doc["paginas"] = [pagina]
    doc["pagina_activa"] = 0
    json.dump(doc, open(os.path.join(os.path.dirname(ruta), "galeria_%d.vdsh" % (n + 1)), "w", encoding="utf-8"),
              indent=2, ensure_ascii=False)
PY
# The pointer over the doughnut's first segment, right of the ring's centre: it grows and
# shows its tooltip.
(cd / && ejecutar "$salida/galeria_1.png" --accion "puntero 376 561" "$salida/archivos/galeria_1.vdsh")
(cd / && ejecutar "$salida/galeria_2.png" "$salida/archivos/galeria_2.vdsh")
# The wizard and the data-plan window over the demo, from the toolbar.
ejecutar "$salida/asistente.png" --accion "clic 860 410" --accion "clic 835 87"
ejecutar "$salida/plan_datos.png" --accion "clic 860 410" --accion "clic 703 87"
# The light theme.
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
ejecutar "$salida/ventas_clara.png" --reciente ventas.csv "$salida/archivos/ventas.csv"
ejecutar "$salida/bienvenida_clara.png"
for n in 1 2; do
  (cd / && ejecutar "$salida/galeria_${n}_clara.png" "$salida/archivos/galeria_$n.vdsh")
done
# "Editar en Velto Tabro" with no project remembered: the bridge document is written and the
# real velto_tabro, beside this program, opens it (skipped where it is not built).
if [[ -x "$(dirname "$programa")/velto_tabro" ]]; then
  pantalla_servidor 1280x800
  "$programa" "$salida/archivos/ventas.csv" >>"$salida/salida.txt" 2>&1 &
  pid_programa=$!
  al_salir_matar "$pid_programa"
  ventana_principal "^Velto Vanta" >/dev/null || fallo "la ventana principal no apareció"
  esperar_reciente ventas.csv
  clic 990 18
  entrega_recibida "^Velto Tabro" velto_tabro
  esperar_calma
  foto entrega
  /usr/bin/python3 - "$XDG_CACHE_HOME/velto/velto_suite_puente.vtbr" <<'PY'
import json, sys
p = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(p["tabla"]["filas"]) == 240, len(p["tabla"]["filas"])
assert p["dashboard_vanta"]["nombre"] == "Tablero — ventas.csv", p["dashboard_vanta"]["nombre"]
assert p["ruta_datos_origen"].endswith("/ventas.csv"), p["ruta_datos_origen"]
PY
  revisar_colores entrega.png
else
  echo "falta velto_tabro junto a $programa: la entrega no se prueba"
fi
revisar_capturas bienvenida.png ventas.png tablero.png demo.png asistente.png plan_datos.png ventas_clara.png \
  bienvenida_clara.png galeria_1.png galeria_2.png galeria_1_clara.png galeria_2_clara.png
echo "capturas en $salida"
