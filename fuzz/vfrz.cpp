// Fuzz target: the connector profile (.vfrz). A text that reads must write, the written text
// must read back, and from there writing and reading again changes nothing (a distance
// beyond the float range is written as null, which reads as its default: one round settles
// it); a text that does not read must say why, with its place.
#include "comun.hpp"

#include "velto_ferzo_core/perfil.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto perfil = ferzo::PerfilVfrz::desde_json(texto);
    if (!perfil) {
        if (!perfil.error().starts_with("Error leyendo perfil .vfrz: ") || perfil.error().find(" at line ") == std::string::npos)
            velto_fuzz::fallo("a profile that does not read does not say why and where");
        velto_fuzz::detalle(perfil.error());
        return 0;
    }
    auto escrito = perfil->a_json();
    if (!escrito) velto_fuzz::fallo("a profile that reads does not write");
    auto releido = ferzo::PerfilVfrz::desde_json(*escrito);
    if (!releido) velto_fuzz::fallo("a written profile does not read back: " + releido.error());
    auto reescrito = releido->a_json();
    if (!reescrito) velto_fuzz::fallo("a profile read back does not write");
    auto tercero = ferzo::PerfilVfrz::desde_json(*reescrito);
    if (!tercero || tercero->a_json() != reescrito || *tercero != *releido)
        velto_fuzz::fallo("a profile changes when written and read back");
    velto_fuzz::detalle("profile: read");
    return 0;
}
