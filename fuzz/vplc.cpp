// Fuzz target: the form document (.vplc). A document that opens must write a text that opens
// again to the same text, and its template's compact text must read as the same template; a
// document that does not open must say why, with the fault's position.
#include "comun.hpp"

#include "velto_planca_core/modelo.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto d = planca::ProyectoVplc::desde_json(texto);
    if (!d) {
        const std::string mensaje = d.error().texto();
        if (d.error().mensaje.empty()) velto_fuzz::fallo("a form that does not open gives no reason");
        velto_fuzz::detalle(mensaje);
        return 0;
    }
    const std::string escrito = d->a_json();
    auto releido = planca::ProyectoVplc::desde_json(escrito);
    if (!releido) velto_fuzz::fallo("a written form does not open: " + releido.error().texto());
    if (releido->a_json() != escrito) velto_fuzz::fallo("a form writes two texts");
    const std::string compacto = d->plantilla.a_json_compacto();
    auto envuelto = planca::ProyectoVplc::desde_json(R"({"version": 1, "plantilla": )" + compacto +
                                                     R"(, "registros": {"nombre_archivo": "", "encabezados": [], "filas": []}})");
    if (!envuelto) velto_fuzz::fallo("a compact template does not read: " + envuelto.error().texto());
    if (envuelto->plantilla.a_json_compacto() != compacto) velto_fuzz::fallo("a compact template changes");
    velto_fuzz::detalle(std::to_string(d->plantilla.campos.size()) + " fields, " +
                        std::to_string(d->registros.filas.size()) + " rows");
    return 0;
}
