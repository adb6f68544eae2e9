#!/usr/bin/env bash
# Smoke test of velto_cotra under a virtual X server with software OpenGL: a screenshot of
# the welcome screen (no arguments), then one of the results of the two sample tables with
# the first row's detail open.
set -euo pipefail
programa="$1"
salida="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run no disponible"; exit 77; }
datos="$(cd "$(dirname "$0")/data" && pwd)"
rm -rf "$salida"
mkdir -p "$salida/appdata" "$salida/runtime"
chmod 700 "$salida/runtime"
export APPDATA="$salida/appdata"
export XDG_RUNTIME_DIR="$salida/runtime"
export XDG_CACHE_HOME="$salida/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
ejecutar() {
  local captura="$1" tras="$2"
  shift 2
  VELTO_HUMO_CAPTURA="$captura" VELTO_HUMO_TRAS="$tras" \
    timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" "$programa" "$@"
}
tamano() { /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

ejecutar "$salida/bienvenida.png" 3
ejecutar "$salida/resultados.png" 4 "$datos/inventario_octubre.csv" "$datos/inventario_noviembre.csv"
# The smallest main window in the light theme: the toolbar wraps, nothing overlaps.
mkdir -p "$APPDATA/VudivVelto/VeltoTabro"
/usr/bin/python3 - "$APPDATA/VudivVelto/VeltoTabro/config.json" <<'PY'
import json, sys
ruta = sys.argv[1]
config = json.load(open(ruta))
config["tema"] = "Claro"
json.dump(config, open(ruta, "w"))
PY
VELTO_HUMO_TAM=820x520 ejecutar "$salida/minima_clara.png" 4 "$datos/inventario_octubre.csv" "$datos/inventario_noviembre.csv"

for f in bienvenida.png resultados.png minima_clara.png; do
  [[ -s "$salida/$f" ]] || { echo "falta la captura $f"; exit 1; }
  [[ "$(tamano "$salida/$f")" != "460x260" ]] || { echo "$f muestra todavía el splash"; exit 1; }
  if command -v identify >/dev/null; then
    colores=$(identify -format '%k' "$salida/$f")
    (( colores > 8 )) || { echo "$f: captura de un solo color ($colores colores)"; exit 1; }
  fi
done
# Both tables were installed: the recent files name them.
grep -q "inventario_noviembre.csv" "$APPDATA"/VudivVelto/VeltoTabro/config.json || { echo "las tablas no se cargaron"; exit 1; }
echo "capturas en $salida"
