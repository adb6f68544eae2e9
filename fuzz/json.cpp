// Fuzz target: the JSON and JSON Lines importer with its record paths, and the JSON export
// of what it imported. An imported table has unique columns and rows as wide as them; its
// export imports again with as many rows; every failure says why.
#include "comun.hpp"

#include "velto_sulko_core/importar_json.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

void comprobar(std::string_view texto, const std::optional<std::string>& ruta) {
    auto tabla = sulko::importar_json_a_tabla(texto, "t", ruta);
    if (!tabla) {
        if (tabla.error().empty()) velto_fuzz::fallo("an import that fails gives no reason");
        velto_fuzz::detalle("import: " + tabla.error());
        return;
    }
    const std::size_t columnas = tabla->encabezados.size();
    if (columnas == 0 || tabla->tipos_columnas.size() != columnas) velto_fuzz::fallo("an imported table has no columns or types");
    if (std::set<std::string>(tabla->encabezados.begin(), tabla->encabezados.end()).size() != columnas)
        velto_fuzz::fallo("an imported table repeats a column");
    for (std::size_t i = 0; i < tabla->filas.size(); ++i)
        if (tabla->filas[i].size() != columnas) velto_fuzz::fallo("an imported row is not as wide as the columns");
    auto exportado = sulko::tabla_a_json(*tabla);
    if (!exportado) velto_fuzz::fallo("an imported table does not export: " + exportado.error());
    auto otra = sulko::importar_json_a_tabla(*exportado, "t", std::nullopt);
    if (!otra || otra->filas.size() != tabla->filas.size()) velto_fuzz::fallo("an exported table does not import again");
    velto_fuzz::detalle("import: " + std::to_string(tabla->filas.size()) + " rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    comprobar(texto, std::nullopt);
    auto rutas = sulko::detectar_rutas_json(texto);
    if (!rutas) {
        if (rutas.error().empty()) velto_fuzz::fallo("a path detection that fails gives no reason");
        return 0;
    }
    if (!rutas->empty()) comprobar(texto, rutas->back());
    return 0;
}
