// The local-network server tab of the updates section: the connection header and the
// server's catalogue of packages. It draws from an explicit input and returns what the user
// asked for; the application applies it after drawing. A catalogue of hundreds of thousands
// of packages costs a frame what its rows in view cost: every row is as high as its shape
// (which optional lines it has), each line cut to the width with the whole text on hover, so
// the rows out of view are stepped over by their heights without being laid out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velto_servicios/red.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// "512 B", "1.5 KB", "2.00 MB", "1.00 GB" (steps of 1024).
std::string texto_tamano_bytes(std::uint64_t bytes);

struct EntradaServidorLan {
    bool funciones_red_activas = false;
    std::string_view servidor_red_url{};
    const velto::ResultadoCatalogoRed* catalogo = nullptr;  // none: not asked
    bool ingles = false;  // the labels in English
};

struct SolicitudesServidorLan {
    bool ir_configuracion = false;
    bool abrir_portal = false;
    bool actualizar_catalogo = false;
    std::optional<std::string> descargar;  // the package's download address
};

// What the view keeps between frames for the catalogue it shows: each row's shape, where
// each row starts below the list's top, and each shape's height (estimated until a row of
// that shape is drawn). Built again for a new catalogue, in containers of its size.
struct EstadoVistaServidorLan {
    const velto::PaqueteServidorLan* paquetes = nullptr;
    std::size_t cuantos = 0;
    std::vector<std::uint8_t> formas;
    std::vector<double> inicios;  // cuantos + 1: the last is the list's height
    std::array<float, 4> altos{};
    bool medido = false;  // the heights in `inicios` are the measured ones
    std::size_t dibujados = 0;  // rows drawn in the last frame
    // A new catalogue: the next frame builds its rows again.
    void invalidar() { paquetes = nullptr; }
};

SolicitudesServidorLan mostrar_catalogo_servidor_lan(const EntradaServidorLan& entrada,
                                                    EstadoVistaServidorLan& estado, const velto::PaletaSuite& paleta);

}  // namespace marvo
