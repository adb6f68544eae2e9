// Fuzz target: the install manifest (manifiesto_instalacion.json), read strictly. A failure
// must say where; a manifest that reads must write, read back equal and write the same text
// again; a listed path accepted for removal is relative, names something inside its folder
// (never the folder itself) and never climbs out of it.
#include "comun.hpp"

#include "velto_servicios/manifiesto.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    auto m = velto::leer_texto_manifiesto(texto);
    if (!m) {
        if (m.error().find(" at line ") == std::string::npos) velto_fuzz::fallo("a reader's error without its position");
        velto_fuzz::detalle(m.error());
        return 0;
    }
    const std::string escrito = velto::texto_manifiesto(*m);
    auto releido = velto::leer_texto_manifiesto(escrito);
    if (!releido || releido->entradas != m->entradas || releido->carpeta != m->carpeta)
        velto_fuzz::fallo("a manifest changes when written and read back");
    if (velto::texto_manifiesto(*releido) != escrito) velto_fuzz::fallo("a manifest is written twice differently");
    // Only looked at (lstat), never removed: the roots are the system's own folders.
    const velto::RaicesManifiesto raices{"/nonexistent-velto", "/usr/share", "/usr/lib"};
    for (const velto::EntradaManifiesto& e : m->entradas) {
        auto r = velto::ruta_listada(raices, e);
        if (!r) continue;
        const std::string ruta = e.ruta;
        if (ruta.empty() || ruta.find('\0') != std::string::npos) velto_fuzz::fallo("a root folder or a cut path is accepted");
        if (ruta.starts_with('/') || ruta == ".." || ruta.starts_with("../") || ruta.find("/../") != std::string::npos ||
            ruta.ends_with("/.."))
            velto_fuzz::fallo("a path that leaves its folder is accepted");
    }
    velto_fuzz::detalle("manifiesto de " + std::to_string(m->entradas.size()) + " entradas");
    return 0;
}
