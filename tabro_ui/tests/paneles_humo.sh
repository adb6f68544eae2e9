#!/usr/bin/env bash
# Screenshots of velto_tabro's panels under a virtual X server with software OpenGL: the
# multi-table window (opened with Ctrl+M) joining a main table with a linked table into a
# 300-column result, and the automation tab with its recipe builder. Each run opens a
# project written here for it.
set -euo pipefail
programa="$1"
salida="$2"
[[ -x /usr/bin/python3 ]] || { echo "python3 no disponible"; exit 77; }
source "$(dirname "$0")/../../velto_ui_common/tests/pantalla.sh"
pantalla_requiere xdotool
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

ejecutar "$salida/multitabla.png" --reciente cruce.vtbr --accion "tecla ctrl+m" "$salida/cruce.vtbr"
# Full screen, with the right-column picker opened.
ejecutar "$salida/multitabla_completa.png" --reciente cruce.vtbr --accion "tecla ctrl+m" --accion "clic 980 153" \
  --accion "clic 300 371" "$salida/cruce.vtbr"
# Three steps added with the builder's buttons, then the recipe run.
ejecutar "$salida/automatizacion.png" --reciente recetas.vtbr --accion "clic 329 545" --accion "clic 184 545" \
  --accion "clic 329 545" --accion "clic 140 717" "$salida/recetas.vtbr"
revisar_capturas multitabla.png multitabla_completa.png automatizacion.png
echo "capturas en $salida"
