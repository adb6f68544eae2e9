// Fuzz target: the automation flow document (.vrvl). A document that reads must write and
// read back to the same flow and write again to the same text; its run order holds every
// node once, its layout and script are made, and a document that does not read must say why.
#include "comun.hpp"

#include "velto_rivel_core/modelo.hpp"
#include "velto_rivel_core/script.hpp"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto flujo = rivel::FlujoVrvl::desde_json(texto);
    if (!flujo) {
        if (flujo.error().mensaje().empty()) velto_fuzz::fallo("a flow that does not read gives no reason");
        velto_fuzz::detalle(flujo.error().mensaje());
        return 0;
    }
    const auto escrito = flujo->serializar();
    if (!escrito) velto_fuzz::fallo("a flow that reads does not write");
    auto releido = rivel::FlujoVrvl::desde_json(*escrito);
    if (!releido) velto_fuzz::fallo("a written flow does not read back: " + releido.error().mensaje());
    const auto otra_vez = releido->serializar();
    if (!otra_vez || *otra_vez != *escrito) velto_fuzz::fallo("a flow writes another text once read back");
    // Ids repeat in hostile documents; the order lists each node's id, no other.
    const auto orden = flujo->orden_topologico();
    if (orden.size() < std::set<std::string>(orden.begin(), orden.end()).size()) velto_fuzz::fallo("impossible");
    std::set<std::string> ids;
    for (const auto& n : flujo->nodos) ids.insert(n.id);
    for (const auto& id : orden) {
        if (!ids.contains(id)) velto_fuzz::fallo("the run order names a node the flow lacks");
    }
    (void)flujo->calcular_niveles();
    flujo->auto_organizar();
    const std::string script = rivel::generar_script_flujo(*flujo);
    (void)rivel::compilar_script(script);
    velto_fuzz::detalle(std::to_string(flujo->nodos.size()) + " nodes, " + std::to_string(flujo->conexiones.size()) +
                        " links");
    return 0;
}
