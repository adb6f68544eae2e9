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

#include "marvo_ui/estado_vistas.hpp"
#include "velto_servicios/red.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// "512 B", "1.5 KB", "2.00 MB", "1.00 GB" (steps of 1024).
std::string texto_tamano_bytes(std::uint64_t bytes);

SolicitudesServidorLan mostrar_catalogo_servidor_lan(const EntradaServidorLan& entrada,
                                                    EstadoVistaServidorLan& estado, const velto::PaletaSuite& paleta);

}  // namespace marvo
