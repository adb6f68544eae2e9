#!/usr/bin/env bash
# Builds the portable package dist/Suite_Velto_Portable from an optimised build: the suite's
# programs (the installer velto_colvo among them), the built-in manuals and guides as docs/,
# sample files as ejemplos/, the template gallery as plantillas/, the legal texts as legal/
# and CHANGELOG.md. velto_colvo started from that folder installs the suite from it.
#   bash scripts/paquete_portable.sh [build folder]
# VELTO_HILOS: parallel compile jobs; VELTO_SIN_COMPILAR=1: package the programs already in
# <build folder>/bin as they are (no install of packages, no build); VELTO_DIST: the folder
# that receives Suite_Velto_Portable (dist/ of the repository unless told).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$raiz/build/release}"
if [[ -z "${VELTO_SIN_COMPILAR:-}" ]]; then
  bash "$raiz/scripts/deps.sh"
  cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELTO_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${VELTO_HILOS:-$(nproc)}"
fi

dist="${VELTO_DIST:-$raiz/dist}"
destino="$dist/Suite_Velto_Portable"
mkdir -p "$dist"
nuevo=$(mktemp -d "$dist/.nuevo.XXXXXX")
trap 'rm -rf "$nuevo"' EXIT
paquete="$nuevo/Suite_Velto_Portable"
mkdir -p "$paquete/docs" "$paquete/ejemplos" "$paquete/plantillas" "$paquete/legal"

programas=0
for p in "$build"/bin/velto_*; do
  [[ -f "$p" && -x "$p" ]] || continue
  install -m 755 "$p" "$paquete/"
  programas=$((programas + 1))
done
((programas > 0)) || { echo "No hay programas construidos en $build/bin."; exit 1; }
[[ -x "$paquete/velto_colvo" ]] || { echo "Falta el instalador velto_colvo en $build/bin."; exit 1; }

# The manuals name the suite's version where they say @VERSION_SUITE@: the one line of
# velto_servicios/version.hpp, as the built-in copies in velto_marvo do.
version=$(sed -n 's/.*kVersionSuite = "\([0-9.]*\)".*/\1/p' "$raiz/velto_servicios/include/velto_servicios/version.hpp")
[[ -n "$version" ]] || { echo "No se encontró la versión de la suite en velto_servicios/version.hpp."; exit 1; }
textos="$raiz/marvo_ui/textos"
for t in "$textos"/*.md; do
  nombre=$(basename "$t")
  [[ "$nombre" == CHANGELOG.md ]] && continue
  sed "s/@VERSION_SUITE@/$version/g" "$t" > "$paquete/docs/$nombre"
  chmod 644 "$paquete/docs/$nombre"
done
install -m 644 "$textos/CHANGELOG.md" "$paquete/CHANGELOG.md"
demo="$raiz/velto_ui_common/demo/plantillas"
install -m 644 "$demo"/* "$paquete/plantillas/"
for e in "$demo"/*.csv "$demo"/*.sql; do install -m 644 "$e" "$paquete/ejemplos/"; done
install -m 644 "$raiz"/colvo_ui/paquete/legal/* "$paquete/legal/"

# The new package replaces the old one whole.
rm -rf "$destino.anterior"
[[ ! -e "$destino" ]] || mv "$destino" "$destino.anterior"
mv "$paquete" "$destino"
rm -rf "$destino.anterior"
echo "Paquete listo en $destino ($programas programas)."
