#!/usr/bin/env bash
# Builds the hostile-input drivers optimised, with the GUI library (the automation window's
# case runs in its headless toolkit context), and runs bench/hostiles.py: every hostile input
# as a fresh process under an address-space limit (VELTO_HOSTIL_MEMORIA MiB, 4096 by default),
# each ending in its clear message or its correct result. VELTO_HOSTIL_DIR picks the build
# folder, VELTO_JOBS the build jobs.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/deps.sh"
build="${VELTO_HOSTIL_DIR:-$raiz/build/hostiles}"
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELTO_BENCH=ON -DVELTO_TESTS=OFF \
      -DVELTO_GUI=ON -DVELTO_UNIDAD=OFF >/dev/null
cmake --build "$build" -j "${VELTO_JOBS:-$(nproc)}" --target velto_bench_lanzar velto_bench_hostil velto_bench_rivel_ui
datos=$(mktemp -d)
trap 'rm -rf "$datos"' EXIT
/usr/bin/python3 "$raiz/bench/hostiles.py" "$build" "$datos"
