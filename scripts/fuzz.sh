#!/usr/bin/env bash
# Longer fuzzing sessions of the readers with libFuzzer's engine, driven by g++'s coverage
# instrumentation (fuzz/cobertura_gcc.cpp), under ASan and UBSan.
#
#   bash scripts/fuzz.sh [-s SECONDS] [-j WORKERS] [TARGET...]
#
# TARGET: vtbr csv libro formula receta vdss vctr latex vslk json reporte (all when none). Each runs for SECONDS (300 by
# default) with WORKERS processes (1), all targets at once. New inputs the engine finds go
# to build/libfuzzer/corpus/<target>/ (the seeds in fuzz/corpus/ are only read); crashes,
# timeouts and out-of-memory inputs to build/libfuzzer/hallazgos/<target>/. A finding is
# replayed with:  build/libfuzzer/fuzz/fuzz_<target>_libfuzzer FILE
# Save its minimal form (add -minimize_crash=1 -runs=10000) in fuzz/reproducers/<target>/
# once the reader is fixed, or in fuzz/reproducers/pendientes/ until then.
#
# The brief CI runs (ctest -L fuzz) use the replay driver instead and need none of this.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

segundos=300
trabajadores=1
while getopts "s:j:h" opcion; do
  case $opcion in
    s) segundos=$OPTARG ;;
    j) trabajadores=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
objetivos=("$@")
((${#objetivos[@]})) || objetivos=(vtbr csv libro formula receta vdss vctr latex vslk json reporte)
destinos=()
for o in "${objetivos[@]}"; do
  [[ -f "$raiz/fuzz/$o.cpp" ]] || { echo "unknown fuzz target: $o" >&2; exit 2; }
  destinos+=("fuzz_${o}_libfuzzer")
done

bash "$raiz/scripts/deps.sh"
# libFuzzer's engine (libclang_rt.fuzzer), only for these sessions.
if ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libclang-rt-14-dev
fi

build="$raiz/build/libfuzzer"
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DVELTO_SANITIZE=ON -DVELTO_TESTS=OFF -DVELTO_GUI=OFF -DVELTO_BENCH=OFF -DVELTO_FUZZ_LIBFUZZER=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${destinos[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
for o in "${objetivos[@]}"; do
  trabajo="$build/corpus/$o"
  hallazgos="$build/hallazgos/$o"
  mkdir -p "$trabajo" "$hallazgos"
  dicc=()
  [[ -f "$raiz/fuzz/diccionarios/$o.dict" ]] && dicc=(-dict="$raiz/fuzz/diccionarios/$o.dict")
  paralelo=()
  ((trabajadores > 1)) && paralelo=(-jobs="$trabajadores" -workers="$trabajadores")
  semillas=("$raiz/fuzz/corpus/$o")
  [[ -d "$raiz/fuzz/reproducers/$o" ]] && semillas+=("$raiz/fuzz/reproducers/$o")
  echo "fuzz $o: $segundos s, $trabajadores worker(s), log $build/$o.log"
  (
    cd "$hallazgos"
    "$build/fuzz/fuzz_${o}_libfuzzer" "${dicc[@]}" -max_total_time="$segundos" -timeout=10 \
      -rss_limit_mb=3072 -malloc_limit_mb=1024 -max_len=1048576 -len_control=50 -print_final_stats=1 \
      -artifact_prefix="$hallazgos/" "${paralelo[@]}" \
      "$trabajo" "${semillas[@]}" >"$build/$o.log" 2>&1
  ) &
  pids+=($!)
done

fallos=0
for i in "${!objetivos[@]}"; do
  wait "${pids[$i]}" || true
  o=${objetivos[$i]}
  mapfile -t hallados < <(find "$build/hallazgos/$o" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' \
                                -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) | sort)
  ejecuciones=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$build/$o.log" "$build/hallazgos/$o"/fuzz-*.log \
                  2>/dev/null | awk '{s += $2} END {print s + 0}' || true)
  if ((${#hallados[@]})); then
    fallos=1
    echo "fuzz $o: ${#hallados[@]} finding(s) after $ejecuciones runs:"
    printf '  %s\n' "${hallados[@]}"
  else
    echo "fuzz $o: no findings in $ejecuciones runs"
  fi
done
exit $fallos
