#!/usr/bin/env bash
# Screenshots of velto_tabro's panels under a virtual X server with software OpenGL: the
# multi-table window (opened with Ctrl+M) joining a main table with a linked table into a
# 300-column result, and the automation tab with its recipe builder. Each run opens a
# project written here for it.
set -euo pipefail
programa="$1"
salida="$2"
command -v xdotool >/dev/null || { echo "xdotool no disponible"; exit 77; }
[[ -x /usr/bin/python3 ]] || { echo "python3 no disponible"; exit 77; }
pantalla="$(cd "$(dirname "$0")/../../velto_ui_common/tests" && pwd)/pantalla.sh"
source "$pantalla"
pantalla_preparar

# Two projects: the join (main table SKU, Cantidad, Region; a linked catalogue of SKU and
# 297 more columns, so the join has 300) and the automation tab with linked recipes.
/usr/bin/python3 - "$salida" <<'PY'
import json, sys
salida = sys.argv[1]
def celda(v):
    return {"Numero": v} if isinstance(v, (int, float)) else {"Texto": v}
principal = {
    "nombre_archivo": "pedidos.csv",
    "encabezados": ["SKU", "Cantidad", "Region"],
    "filas": [[celda("SKU-%03d" % (i % 70)), celda(i * 3 % 17), celda(["Norte", "Sur", "Centro"][i % 3])]
              for i in range(80)],
}
columnas = ["SKU"] + ["Atributo_%03d" % c for c in range(1, 298)]
catalogo = {
    "nombre_archivo": "catalogo_ancho.csv",
    "encabezados": columnas,
    "filas": [[celda("SKU-%03d" % r)] + [celda(round(r * 1.25 + c, 2)) if c % 3 else celda("texto %d-%d" % (r, c))
                                        for c in range(1, 298)] for r in range(60)],
}
def proyecto(pestana, extra):
    p = {"version": 1, "nombre": "paneles", "tabla": principal, "pestana_activa": pestana}
    p.update(extra)
    return p
with open(salida + "/cruce.vtbr", "w") as f:
    json.dump(proyecto("DatosYLimpieza", {"tablas_enlazadas": [
        {"alias": "Catalogo", "ruta_origen": "/datos/catalogo_ancho.csv", "tabla": catalogo}],
        "relaciones": [{"nombre": "sku", "tabla_izquierda": "Principal", "columna_izquierda": "SKU",
                        "tabla_derecha": "Catalogo", "columna_derecha": "SKU", "tipo_union": "Izquierda",
                        "solo_primera_coincidencia": False}]}), f)
with open(salida + "/recetas.vtbr", "w") as f:
    json.dump(proyecto("Automatizacion", {"recetas_vinculadas": ["limpieza_erp.vrcp", "normalizar_regiones.vrcp"]}), f)
PY

# Runs the program on a project; once the main window is up (ventana_principal moves it to
# the screen's corner, there being no window manager) `acciones` (xdotool commands, window
# coordinates) are played. Keys and buttons are held for a while: the toolkit reads what
# is down at each frame, so a press and release inside one frame would go unseen. The shell
# inside the virtual server sources pantalla.sh itself: xvfb-run's sh drops exported functions.
ejecutar() {
  local captura="$1" proyecto="$2" acciones="$3"
  VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_TRAS=16 \
    timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
      source "$3"
      "$0" "$1" &
      pid=$!
      ventana=$(ventana_principal "Velto Tabro") || { echo "no apareció la ventana principal"; kill $pid; exit 1; }
      xdotool windowfocus "$ventana" || true
      sleep 1
      [[ -z "$2" ]] || xdotool $2 || true
      wait $pid' "$programa" "$proyecto" "$acciones" "$pantalla"
}
clic() { echo "mousemove $1 $2 sleep 0.3 mousedown 1 sleep 0.3 mouseup 1 sleep 0.5"; }
tecla() { echo "keydown $1 sleep 0.4 keyup $1 sleep 0.8"; }
ejecutar "$salida/multitabla.png" "$salida/cruce.vtbr" "$(tecla ctrl+m)"
# Full screen, with the right-column picker opened.
ejecutar "$salida/multitabla_completa.png" "$salida/cruce.vtbr" \
  "$(tecla ctrl+m) $(clic 980 153) $(clic 300 371)"
# Three steps added with the builder's buttons, then the recipe run.
ejecutar "$salida/automatizacion.png" "$salida/recetas.vtbr" \
  "$(clic 329 545) $(clic 184 545) $(clic 329 545) $(clic 140 717)"
revisar_capturas multitabla.png multitabla_completa.png automatizacion.png
echo "capturas en $salida"
