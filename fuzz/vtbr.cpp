// Fuzz target: the sheet project document (.vtbr) and the table JSON document, the two
// JSON readers every suite document builds on. A text that reads must write, and the
// written text must read back and write again to the same text (texts, not records, are
// compared: a number cell read from null is not-a-number, unequal to itself); a text that
// does not read must say why.
#include "comun.hpp"

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla_json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);

    auto proyecto = tabro::ProyectoVtbr::desde_json(texto);
    if (proyecto) {
        auto escrito = proyecto->serializar();
        if (!escrito) velto_fuzz::fallo("a project that reads does not write: " + escrito.error().mensaje());
        auto releido = tabro::ProyectoVtbr::desde_json(*escrito);
        if (!releido) velto_fuzz::fallo("a written project does not read back: " + releido.error().mensaje());
        auto reescrito = releido->serializar();
        if (!reescrito || *reescrito != *escrito) {
            velto_fuzz::fallo("a project changes when written and read back");
        }
        velto_fuzz::detalle("project: read");
    } else {
        if (proyecto.error().mensaje().empty()) velto_fuzz::fallo("a project that does not read gives no reason");
        velto_fuzz::detalle("project: " + proyecto.error().mensaje());
    }

    auto tabla = tabro::tabla_desde_json(texto);
    if (tabla) {
        const std::string escrito = tabro::tabla_a_json(*tabla);
        auto releida = tabro::tabla_desde_json(escrito);
        if (!releida) velto_fuzz::fallo("a written table does not read back: " + releida.error().texto());
        if (tabro::tabla_a_json(*releida) != escrito) {
            velto_fuzz::fallo("a table changes when written and read back");
        }
        velto_fuzz::detalle("table: read");
    } else {
        if (tabla.error().mensaje.empty()) velto_fuzz::fallo("a table that does not read gives no reason");
        velto_fuzz::detalle("table: " + tabla.error().texto());
    }
    return 0;
}
