// Fuzz target: the template catalogue of the control centre (catalogo.json), read strictly.
// A failure must say where (or that the bytes are not UTF-8); a catalogue that reads must
// write, read back equal and write the same text again; every entry's program resolves to
// one of the eight data programs, and a name becomes a safe file name.
#include "comun.hpp"

#include "marvo_ui/plantillas.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto catalogo = marvo::ArchivoCatalogoJson::leer(texto);
    if (!catalogo) {
        if (catalogo.error().find(" at line ") == std::string::npos &&
            catalogo.error() != "stream did not contain valid UTF-8")
            velto_fuzz::fallo("a reader's error without its position");
        velto_fuzz::detalle(catalogo.error());
        return 0;
    }
    auto escrito = catalogo->serializar();
    if (!escrito) velto_fuzz::fallo("a catalogue that reads cannot be written");
    auto releido = marvo::ArchivoCatalogoJson::leer(*escrito);
    if (!releido || !(*releido == *catalogo)) velto_fuzz::fallo("a catalogue changes when written and read back");
    if (releido->serializar() != escrito) velto_fuzz::fallo("a catalogue is written twice differently");
    for (const auto& e : catalogo->plantillas) {
        const auto m = marvo::resolver_modulo_plantilla(e.archivo, e.modulo_sugerido);
        if (m.indice_modulo == velto::TipoModuloSuite::Marvo) velto_fuzz::fallo("a template opens in the control centre");
        const std::string nombre = marvo::sanear_nombre_archivo(e.nombre);
        if (nombre.empty() || nombre.front() == '_' || nombre.back() == '_' ||
            nombre.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            velto_fuzz::fallo("a template name gives an unsafe file name");
    }
    velto_fuzz::detalle("catálogo de " + std::to_string(catalogo->plantillas.size()) + " plantillas");
    return 0;
}
