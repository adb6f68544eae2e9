// The telemetry section: indicators, the local event list with its module filter and the
// network card. It draws from an explicit input and returns what the user asked for; the
// application applies it after drawing (changing the filter or the network-telemetry flag,
// starting jobs, saving the configuration, switching sections).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "marvo_ui/estado_vistas.hpp"
#include "velto_servicios/red.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// The ten module names the filter offers after "Todos", in order.
std::span<const std::string_view> modulos_filtro_telemetria();

struct ModoTelemetria {
    std::string_view etiqueta;
    velto::ColorRgba color;
};
ModoTelemetria modo_telemetria(bool funciones_red_activas, bool telemetria_red_activa, const velto::PaletaSuite& paleta,
                               bool ingles = false);

// The events the list shows: from the newest (the list's start), those of the filter's
// module (byte for byte; empty: all), at most 150.
inline constexpr std::size_t kMaxFilasTelemetria = 150;
std::vector<std::size_t> eventos_visibles(std::span<const velto::EventoTelemetria> eventos, std::string_view filtro);

// "Telemetría Local + Red activada." / "Telemetría restringida a solo catálogo local.", or
// their English twins.
std::string_view texto_cambio_telemetria_red(bool activa, bool ingles = false);

// The section, header included, inside the current window.
SolicitudesTelemetria mostrar_seccion_telemetria(const EntradaVistaTelemetria& entrada,
                                                const velto::PaletaSuite& paleta);

}  // namespace marvo
