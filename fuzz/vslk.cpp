// Fuzz target: the SQL workspace document (.vslk). A text that reads must write, and the
// written text must read back and write again to the same text; a text that does not read
// must say why. The console script, which runs when the workspace opens, ends in a result
// or a message within the memory given.
#include "comun.hpp"

#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_sulko_core/sql_motor.hpp"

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
    sulko::LimitesSql limites;
    limites.memoria = std::size_t{256} << 20;
    const auto r = sulko::ejecutar_script_sql(proyecto->tablas, proyecto->script_sql, limites);
    if (!r && r.error().empty()) velto_fuzz::fallo("a console script that fails gives no reason");
    velto_fuzz::detalle(r ? "script: ran" : "script: " + r.error());
    return 0;
}
