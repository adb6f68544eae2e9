// The local-network server tab of the updates section: the connection header and the
// server's catalogue of packages. It draws from an explicit input and returns what the user
// asked for; the application applies it after drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velto_servicios/red.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// "512 B", "1.5 KB", "2.00 MB", "1.00 GB" (steps of 1024).
std::string texto_tamano_bytes(std::uint64_t bytes);

struct EntradaServidorLan {
    bool funciones_red_activas = false;
    std::string_view servidor_red_url{};
    const velto::ResultadoCatalogoRed* catalogo = nullptr;  // none: not asked
};

struct SolicitudesServidorLan {
    bool ir_configuracion = false;
    bool abrir_portal = false;
    bool actualizar_catalogo = false;
    std::optional<std::string> descargar;  // the package's download address
};

SolicitudesServidorLan mostrar_catalogo_servidor_lan(const EntradaServidorLan& entrada,
                                                    const velto::PaletaSuite& paleta);

}  // namespace marvo
