#!/usr/bin/env bash
# The package script over this build's programs, into the output folder: every program of the
# suite and the installer, the built-in manuals and guides as docs/, the change log, the
# sample files, the template gallery and the legal texts; built twice, the second package
# replaces the first whole. Skipped (77) where a program of the suite is not built.
set -euo pipefail
build="$1"
salida="$2"
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
programas=(velto_marvo velto_tabro velto_vanta velto_rivel velto_dossa velto_ferzo velto_sulko velto_planca velto_cotra
           velto_colvo)
for p in "${programas[@]}"; do
  [[ -x "$build/bin/$p" ]] || { echo "falta $p en $build/bin: la prueba se omite"; exit 77; }
done
rm -rf "$salida"
mkdir -p "$salida"
fallo() { echo "PAQUETE: $*" >&2; exit 1; }
VELTO_SIN_COMPILAR=1 VELTO_DIST="$salida" bash "$raiz/scripts/paquete_portable.sh" "$build" >/dev/null
echo "sobra" > "$salida/Suite_Velto_Portable/resto_de_antes.txt"
VELTO_SIN_COMPILAR=1 VELTO_DIST="$salida" bash "$raiz/scripts/paquete_portable.sh" "$build" >/dev/null
paquete="$salida/Suite_Velto_Portable"
[[ "$(ls -A "$salida")" == Suite_Velto_Portable ]] || fallo "quedan carpetas de paso: $(ls -A "$salida")"
[[ ! -e "$paquete/resto_de_antes.txt" ]] || fallo "el paquete nuevo no reemplazó al anterior"
for p in "${programas[@]}"; do
  cmp -s "$build/bin/$p" "$paquete/$p" && [[ -x "$paquete/$p" ]] || fallo "falta o difiere $p"
done
textos="$raiz/marvo_ui/textos"
cmp -s "$textos/CHANGELOG.md" "$paquete/CHANGELOG.md" || fallo "falta CHANGELOG.md"
esperado=$(cd "$textos" && ls *.md | grep -v '^CHANGELOG.md$')
[[ "$(cd "$paquete/docs" && ls)" == "$esperado" ]] || fallo "docs/ no tiene los manuales y guías: $(ls "$paquete/docs")"
version=$(sed -n 's/.*kVersionSuite = "\([0-9.]*\)".*/\1/p' "$raiz/velto_servicios/include/velto_servicios/version.hpp")
! grep -rl "@VERSION_SUITE@" "$paquete/docs" >/dev/null || fallo "docs/ conserva @VERSION_SUITE@ sin la versión"
for m in "$paquete"/docs/0*.md; do
  [[ "$(head -n1 "$m")" == *"— Suite Velto $version" ]] || fallo "$(basename "$m") no se titula con la versión $version"
done
diff -r "$raiz/velto_ui_common/demo/plantillas" "$paquete/plantillas" >/dev/null || fallo "plantillas/ difiere de la galería"
diff -r "$raiz/colvo_ui/paquete/legal" "$paquete/legal" >/dev/null || fallo "legal/ difiere"
[[ -n "$(ls "$paquete/ejemplos")" ]] || fallo "ejemplos/ está vacía"
echo "paquete en $paquete"
