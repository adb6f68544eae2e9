#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, and runs every
# test; then a second, small build with ThreadSanitizer of only the tests that exercise
# threads (rows shared between copies, the channel, the worker helper, running a child
# program: CTest label
# "concurrencia") runs those. Arguments go to the first ctest. At the end it prints where the
# time went, by library or program (scripts/reparto_ci.py).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/deps.sh"
jobs=$(nproc)
# The compile cache keys on paths relative to the clone, so a fresh clone in another folder
# reuses what an earlier one compiled.
export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1

# configurar <folder> <options...>: a Ninja build folder; one left by another generator is
# made anew.
configurar() {
  local carpeta="$1"
  shift
  if [[ -f "$carpeta/CMakeCache.txt" ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$carpeta/CMakeCache.txt"; then
    rm -rf "$carpeta"
  fi
  cmake -G Ninja -S "$raiz" -B "$carpeta" -DCMAKE_BUILD_TYPE=Debug -DVELTO_TESTS=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" "$@" >/dev/null
}

build="$raiz/build/test"
configurar "$build" -DVELTO_SANITIZE=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Two tests more than cores: a screen test waits on its program's frames for half its time,
# and another test runs meanwhile.
(cd "$build" && ctest --output-on-failure -j "$((jobs + 2))" "$@")

# ThreadSanitizer: only the test programs that have concurrency tests, each built from those alone.
tsan="$raiz/build/tsan"
configurar "$tsan" -DVELTO_TSAN=ON
cmake --build "$tsan" -j "$jobs" --target velto_pruebas_concurrencia
# Races, lock-order faults and threads left running at exit end the run.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# Some kernels randomise mappings beyond what ThreadSanitizer expects: run without ASLR
# where the system allows it.
sin_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  sin_aslr=(setarch "$(uname -m)" -R)
fi
# Where the time went, before the last ctest, whose closing lines end the output.
/usr/bin/python3 "$raiz/scripts/reparto_ci.py" "$build" "$tsan" || true
(cd "$tsan" && "${sin_aslr[@]}" ctest --output-on-failure -j "$jobs" -L concurrencia)
