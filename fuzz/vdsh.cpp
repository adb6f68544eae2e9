// Fuzz target: the dashboard document (.vdsh). A document that opens must write a text that
// opens again to the same text, and go through the value a sheet project keeps and back to
// that text; a document that does not open must say why, with the fault's position.
#include "comun.hpp"

#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto d = vanta::DashboardVanta::desde_json(texto);
    if (!d) {
        const std::string mensaje = d.error().mensaje();
        if (mensaje.empty()) velto_fuzz::fallo("a dashboard that does not open gives no reason");
        if (d.error().tipo == tabro::ErrorTabla::Tipo::Json && mensaje.find(" at line ") == std::string::npos)
            velto_fuzz::fallo("a reading fault without its position: " + mensaje);
        velto_fuzz::detalle(mensaje);
        return 0;
    }
    if (d->paginas.empty() || d->pagina_activa >= d->paginas.size()) velto_fuzz::fallo("an opened dashboard without its page");
    const auto escrito = d->a_texto_json();
    if (!escrito) velto_fuzz::fallo("an opened dashboard does not write: " + escrito.error().mensaje());
    auto releido = vanta::DashboardVanta::desde_json(*escrito);
    if (!releido) velto_fuzz::fallo("a written dashboard does not open: " + releido.error().mensaje());
    if (*releido->a_texto_json() != *escrito) velto_fuzz::fallo("a dashboard writes two texts");
    const auto valor = d->a_valor_json();
    if (!valor) velto_fuzz::fallo("an opened dashboard has no project value: " + valor.error().mensaje());
    auto desde_valor = vanta::DashboardVanta::desde_proyecto(*valor);
    if (!desde_valor) velto_fuzz::fallo("a project value does not read back: " + desde_valor.error().mensaje());
    if (*desde_valor->a_texto_json() != *escrito) velto_fuzz::fallo("the project value changes the dashboard");
    velto_fuzz::detalle(std::to_string(d->paginas.size()) + " pages");
    return 0;
}
