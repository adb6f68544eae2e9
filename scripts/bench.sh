#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them in two parts.
# 1. Whole-process cases (bench/comparar.py): each case as a fresh process on both sides, the
#    same files and the same result, both pinned to the same cores, on two cores and on all;
#    prints the median of interleaved pairs with its spread, the cold first pair beside it,
#    the target and whether it is met.
# 2. Warm micro-benchmarks (bench/*_bench.cpp, Google Benchmark), for reference only: each of
#    ours (<case>/velto) beside its in-process peer (<case>/par), plus every "ratio" counter.
#    VELTO_BENCH_MICRO=0 leaves them out; arguments go to every micro-benchmark executable.
# VELTO_BENCH_DIR picks the build folder, VELTO_JOBS the build jobs, VELTO_BENCH_DATOS a folder
# that keeps the generated inputs between runs (by default a temporary one, removed at the
# end), VELTO_BENCH_CASOS a filter on the whole-process case names (pieces, by commas).
# DuckDB, a peer of several cases, is installed from npm into the build folder (the version
# bench/duckdb/package-lock.json pins); it stays out of the build and the tests.
# The last line counts the targets met and missed on two cores; the exit status is non-zero
# when one is missed, a result differs or a case fails.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/deps.sh" --bench
build="${VELTO_BENCH_DIR:-$raiz/build/bench}"
# File by file, not in batches: a driver then links only the library objects it calls, and
# with them only the shared libraries those call, as a program built for one job would.
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELTO_BENCH=ON -DVELTO_TESTS=OFF \
      -DVELTO_GUI=OFF -DVELTO_UNIDAD=OFF >/dev/null
cmake --build "$build" -j "${VELTO_JOBS:-$(nproc)}"
duckdb="$build/duckdb"
if ! cmp -s "$raiz/bench/duckdb/package-lock.json" "$duckdb/package-lock.json"; then
  echo "== instalando DuckDB (@duckdb/node-api) en $duckdb" >&2
  mkdir -p "$duckdb"
  cp "$raiz/bench/duckdb/package.json" "$raiz/bench/duckdb/package-lock.json" "$duckdb/"
  if ! (cd "$duckdb" && npm ci --no-audit --no-fund --loglevel=error >&2); then
    # Nothing half installed stays: the next run tries again, and this one leaves its rows out.
    rm -rf "$duckdb/node_modules" "$duckdb/package-lock.json"
    echo "   DuckDB no se instaló: sus filas quedan fuera" >&2
  fi
fi

salida=$(mktemp -d)
if [[ -n "${VELTO_BENCH_DATOS:-}" ]]; then
  datos="$VELTO_BENCH_DATOS"
  trap 'rm -rf "$salida"' EXIT
else
  datos=$(mktemp -d)
  trap 'rm -rf "$salida" "$datos"' EXIT
fi
echo "== generando los datos en $datos" >&2
"$build/bench/velto_bench_datos" "$datos"
estado=0
export VELTO_BENCH_RESUMEN="$salida/resumen.txt"
/usr/bin/python3 "$raiz/bench/comparar.py" "$build" "$datos" "${VELTO_BENCH_CASOS:-}" || estado=$?
resumen() {
  if [[ -s "$VELTO_BENCH_RESUMEN" ]]; then cat "$VELTO_BENCH_RESUMEN"; else echo "metas: comparar.py no terminó"; fi
}

if [[ "${VELTO_BENCH_MICRO:-1}" == 0 ]]; then
  echo
  resumen
  exit "$estado"
fi
echo
echo "Micro-benchmarks en caliente (referencia; las metas son las de arriba)"
shopt -s nullglob
for exe in "$build"/bench/*_bench; do
  [[ -f "$exe" && -x "$exe" ]] || continue
  nombre=$(basename "$exe")
  echo "== $nombre" >&2
  "$exe" --benchmark_out="$salida/$nombre.json" --benchmark_out_format=json "$@" >&2 || \
    echo "   $nombre terminó con error" >&2
done

/usr/bin/python3 - "$salida" <<'PY'
import json, pathlib, re, sys

UNIDAD = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SUFIJOS = re.compile(r"(/(iterations|repeats|min_time|real_time|manual_time|threads)(:[^/]*)?)+$")

def segundos(b):
    return b["real_time"] * UNIDAD.get(b.get("time_unit", "ns"), 1e-9)

def texto_tiempo(s):
    for nombre, f in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if s >= f:
            return f"{s / f:.3f} {nombre}"
    return f"{s / 1e-9:.0f} ns"

filas, contadores = [], []
for archivo in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    try:
        datos = json.loads(archivo.read_text())
    except ValueError:
        print(f"{archivo.stem}: salida ilegible")
        continue
    casos = {}
    for b in datos.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
            continue
        nombre = SUFIJOS.sub("", b.get("run_name", b["name"]))
        casos.setdefault(nombre, b)
        for k, v in b.items():
            if k.startswith("ratio") and isinstance(v, (int, float)):
                contadores.append((archivo.stem, nombre, k, v))
    for nombre, b in casos.items():
        if nombre.endswith("/par"):
            continue
        if not nombre.endswith("/velto"):
            # A measurement of ours alone (no peer): its time, for the record.
            if not b.get("error_occurred"):
                filas.append((archivo.stem, nombre, texto_tiempo(segundos(b)), "sin par", ""))
            continue
        caso = nombre[: -len("/velto")]
        par = casos.get(caso + "/par")
        if b.get("error_occurred"):
            filas.append((archivo.stem, caso, "error", "", ""))
        elif par is None:
            filas.append((archivo.stem, caso, texto_tiempo(segundos(b)), "sin par", ""))
        elif par.get("error_occurred"):
            filas.append((archivo.stem, caso, texto_tiempo(segundos(b)), "omitido: " + par.get("error_message", ""), ""))
        else:
            filas.append((archivo.stem, caso, texto_tiempo(segundos(b)), texto_tiempo(segundos(par)),
                          f"{segundos(b) / segundos(par):.2f}"))

print()
print(f"{'ejecutable':<20} {'caso':<32} {'velto':>14} {'par':>14} {'velto/par':>10}")
for e, c, v, p, r in filas:
    print(f"{e:<20} {c:<32} {v:>14} {p:>14} {r:>10}")
if contadores:
    print()
    for e, c, k, v in contadores:
        print(f"{e:<20} {c:<32} {k} = {v:.3f}")
PY
echo
resumen
exit "$estado"
