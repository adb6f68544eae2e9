// What the installer's views ask for in one frame. A view draws from the state and records
// here what the user asked; the window applies each record right after its view was drawn
// (AppInstalador::aplicar_solicitudes_*). The folders, the choices and the language are
// edited in place.
#pragma once

#include <cstdint>
#include <optional>

#include "colvo_ui/app.hpp"
#include "velto_ui_common/ventana.hpp"

namespace colvo {

struct SolicitudesBarraTitulo {
    velto::AccionBotonVentana ventana = velto::AccionBotonVentana::Ninguna;
};

// A folder dialog of the page.
struct SolicitudesPagina {
    std::optional<DialogoColvo> dialogo;
};

// The button row; a value also numbers its button's id.
enum class BotonAsistente : std::uint8_t { Cancelar, Atras, Siguiente, Finalizar };
struct SolicitudesBotones {
    std::optional<BotonAsistente> boton;
};

}  // namespace colvo
