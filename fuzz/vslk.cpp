// Fuzz target: the SQL workspace document (.vslk). A text that reads must write, and the
// written text must read back and write again to the same text; a text that does not read
// must say why.
#include "comun.hpp"

#include "velto_sulko_core/proyecto_vslk.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto proyecto = sulko::ProyectoVslk::desde_json(texto);
    if (!proyecto) {
        if (proyecto.error().mensaje().empty()) velto_fuzz::fallo("a workspace that does not read gives no reason");
        velto_fuzz::detalle("workspace: " + proyecto.error().mensaje());
        return 0;
    }
    auto escrito = proyecto->a_json();
    if (!escrito) velto_fuzz::fallo("a workspace that reads does not write: " + escrito.error().mensaje());
    auto releido = sulko::ProyectoVslk::desde_json(*escrito);
    if (!releido) velto_fuzz::fallo("a written workspace does not read back: " + releido.error().mensaje());
    auto reescrito = releido->a_json();
    if (!reescrito || *reescrito != *escrito) velto_fuzz::fallo("a workspace changes when written and read back");
    velto_fuzz::detalle("workspace: read");
    return 0;
}
