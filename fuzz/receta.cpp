// Fuzz target: the cleaning recipe document (.vrcp). A document that reads must write and
// read back to the same recipe, describe each step, and run on a small fixed table with
// one linked table; a document that does not read must say why. Only recipes of up to
// 64 steps are run: a longer one (thousands of appends) is legitimate work, not a fault.
#include "comun.hpp"

#include "tabro_engine/receta.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct Contexto {
    tabro::TablasEnlazadas enlaces = velto_fuzz::enlaces_pequenos();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static const Contexto ctx;
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto receta = tabro::RecetaVrcp::desde_json(texto);
    if (!receta) {
        if (receta.error().mensaje().empty()) velto_fuzz::fallo("a recipe that does not read gives no reason");
        velto_fuzz::detalle(receta.error().mensaje());
        return 0;
    }
    auto escrito = receta->serializar();
    if (!escrito) velto_fuzz::fallo("a recipe that reads does not write: " + escrito.error().mensaje());
    auto releida = tabro::RecetaVrcp::desde_json(*escrito);
    if (!releida) velto_fuzz::fallo("a written recipe does not read back: " + releida.error().mensaje());
    if (!(*releida == *receta)) velto_fuzz::fallo("a recipe changes when written and read back");  // no numbers in it
    for (const tabro::PasoReceta& paso : receta->pasos) {
        if (paso.describir().empty()) velto_fuzz::fallo("a step has no description");
    }
    if (receta->pasos.size() <= 64) {
        tabro::TablaDatos tabla = velto_fuzz::tabla_pequena();
        auto r = receta->ejecutar(tabla, ctx.enlaces);
        if (!r && r.error().mensaje().empty()) velto_fuzz::fallo("a failing recipe gives no reason");
        velto_fuzz::detalle(std::to_string(receta->pasos.size()) + " steps: " +
                            (r ? std::to_string(r->pasos_aplicados) + " applied" : r.error().mensaje()));
    }
    return 0;
}
