#!/usr/bin/env bash
# Installs what is missing, builds an optimised suite and starts a program: the sheet
# (velto_tabro), or the program whose id comes first ("velto_dossa informe.vdss").
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
id=velto_tabro
if [[ $# -gt 0 && "$1" =~ ^velto_[a-z]+$ ]]; then
  id="$1"
  shift
fi
bash "$raiz/scripts/deps.sh"
build="$raiz/build/release"
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELTO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# The programs are built side by side in the build's bin folder.
programa="$build/bin/$id"
if [[ ! -x "$programa" ]]; then
  echo "El programa $id todavía no está construido; se construyó el resto de la suite."
  exit 0
fi
exec "$programa" "$@"
