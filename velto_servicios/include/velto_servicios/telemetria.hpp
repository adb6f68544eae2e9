// Usage events: one JSON line per event in a local log beside the configuration (at most
// 1500 lines), and a copy posted to the local-network server when the user allows it.
#pragma once

#include "velto_servicios/config.hpp"
#include "velto_servicios/version.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

inline constexpr std::size_t kMaxLineasTelemetria = 1500;

struct EventoTelemetria {
    std::string timestamp_utc;
    std::string equipo;
    std::string modulo;
    std::string accion;
    std::string detalle;
    std::string version_suite = std::string(kVersionSuite);
    bool modo_red = false;
    bool sincronizado_red = false;

    friend bool operator==(const EventoTelemetria&, const EventoTelemetria&) = default;
};

// The event as one compact JSON object, keys in the order above.
std::expected<std::string, std::string> evento_a_json(const EventoTelemetria& evento);
// One line of the local log, read as strictly as the network documents: timestamp_utc,
// equipo, modulo and accion required; detalle and version_suite empty and the flags false
// when absent; no null. The error is the JSON reader's message with its position.
std::expected<EventoTelemetria, std::string> leer_evento_telemetria(std::string_view linea);

// Records an event in the local log and, when the configuration allows it, sends it on a
// worker thread. Failures never reach the caller.
EventoTelemetria registrar_evento_telemetria(std::string_view modulo, std::string_view accion,
                                             std::string_view detalle, const ConfigUsuario& config);
// The same with the configuration first, as some programs call it.
inline EventoTelemetria registrar_evento_telemetria(const ConfigUsuario& config, std::string_view modulo,
                                                    std::string_view accion, std::string_view detalle) {
    return registrar_evento_telemetria(modulo, accion, detalle, config);
}
// Appends one event to the log, dropping the oldest lines beyond the cap.
std::expected<void, std::string> guardar_evento_local(const std::filesystem::path& ruta,
                                                      const EventoTelemetria& evento);
// Posts one event to <server>/api/telemetria and waits for the answer; a stop request
// aborts the request.
std::expected<std::string, std::string> enviar_evento_telemetria_red(std::string_view servidor,
                                                                     const EventoTelemetria& evento,
                                                                     std::stop_token parada = {});

// "2026-03-05T07:08:09Z"; a time before 1970 gives 1970-01-01T00:00:00Z.
std::string fecha_utc_texto();
std::string fecha_utc_texto(std::chrono::system_clock::time_point instante);
// The configured name, else COMPUTERNAME, HOSTNAME, the system's host name, "Equipo-Velto".
std::string resolver_nombre_equipo(std::string_view configurado);
std::filesystem::path ruta_telemetria_local();

// The control centre's side of the log. The events of a log file, newest (last line)
// first; blank and unreadable lines are skipped, and a missing, unreadable or non-UTF-8
// file gives none.
std::vector<EventoTelemetria> leer_eventos_telemetria(const std::filesystem::path& ruta);
std::vector<EventoTelemetria> leer_telemetria_local();

struct ResumenTelemetriaLocal {
    // Session starts and program launches per module text, most first, ties in byte order.
    std::vector<std::pair<std::string, std::size_t>> ranking;
    std::size_t total_eventos = 0;
    std::size_t sesiones_centro = 0;  // "inicio_sesion" of "Velto Marvo"
    std::size_t fallos = 0;           // "crash"
};
ResumenTelemetriaLocal resumir_telemetria_local(std::span<const EventoTelemetria> eventos);

// A text as one CSV field: quoted, inner quotes doubled, when it holds a comma, a quote,
// CR or LF; unchanged otherwise.
std::string escapar_campo_csv(std::string_view texto);
// BOM, header and one line per event in the order given, LF line ends, written
// atomically (a failure leaves the previous file as it was).
std::expected<void, std::string> exportar_telemetria_csv(std::span<const EventoTelemetria> eventos,
                                                         const std::filesystem::path& destino);
// Removes the log; a log that is not there is already clear.
std::expected<void, std::string> limpiar_telemetria_local();
std::expected<void, std::string> limpiar_telemetria(const std::filesystem::path& ruta);

}  // namespace velto
