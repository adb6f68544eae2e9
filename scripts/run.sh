#!/usr/bin/env bash
# Installs what is missing, builds an optimised suite and starts the sheet (velto_tabro).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/deps.sh"
build="$raiz/build/release"
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELTO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
programa="$build/tabro_ui/velto_tabro"
if [[ ! -x "$programa" ]]; then
  echo "La hoja (velto_tabro) todavía no está construida; se construyó el resto de la suite."
  exit 0
fi
exec "$programa" "$@"
