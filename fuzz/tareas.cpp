// Fuzz target: the scheduled-task catalogue (tareas_rivel.json). A catalogue that reads must
// write and read back to the same catalogue and write again to the same text; one that does
// not read must say why; every task's crontab line is one line or a refusal.
#include "comun.hpp"

#include "velto_rivel_core/programador.hpp"
#include "velto_rivel_core/tareas.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto catalogo = rivel::CatalogoTareasRivel::deserializar(texto);
    if (!catalogo) {
        if (catalogo.error().mensaje.empty()) velto_fuzz::fallo("a catalogue that does not read gives no reason");
        velto_fuzz::detalle(catalogo.error().texto());
        return 0;
    }
    const std::string escrito = catalogo->serializar();
    auto releido = rivel::CatalogoTareasRivel::deserializar(escrito);
    if (!releido || !(*releido == *catalogo)) velto_fuzz::fallo("a catalogue changes when written and read back");
    if (releido->serializar() != escrito) velto_fuzz::fallo("a catalogue writes another text once read back");
    const rivel::EntornoCron entorno{"/tmp/app%data", std::nullopt};
    for (const auto& t : catalogo->tareas) {
        auto linea = rivel::argumentos_crear_tarea(t, "/opt/velto/velto_rivel", entorno);
        if (linea && linea->find_first_of("\r\n") != std::string::npos) velto_fuzz::fallo("a crontab line breaks");
        if (!linea && linea.error().empty()) velto_fuzz::fallo("a refused task gives no reason");
    }
    velto_fuzz::detalle(std::to_string(catalogo->tareas.size()) + " tasks");
    return 0;
}
