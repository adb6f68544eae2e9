// The control centre's network: the three requests to the local-network server
// (/api/salud, /api/catalogo, GET /api/telemetria), and the five background jobs that run
// them, the manual heartbeat and the version check off the window's thread.
//
// Each starter moves its inputs into a worker of its own and returns the job at once, for
// a slot to take. The job sends exactly one outcome; a job that faults sends none and its
// channel closes. TrabajosRed keeps one job slot per kind: a new start of a kind lets the
// earlier one go (it runs to its end, joined at exit with a running request aborted
// first), and its outcome then goes nowhere.
#pragma once

#include "velto_servicios/actualizaciones.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

#include <chrono>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace velto {

using ResultadoMensajeRed = std::expected<std::string, std::string>;
using ResultadoResumenRed = std::expected<ResumenTelemetriaRed, std::string>;
using ResultadoCatalogoRed = std::expected<EstadoServidorLan, std::string>;

// The requests: the address normalised, checked, joined with the path; GET, no headers,
// no body; a status from 200 to 299 succeeds. Each blocks for its request.
ResultadoMensajeRed probar_conexion_servidor(std::string_view servidor, std::stop_token parada = {});
ResultadoCatalogoRed consultar_catalogo_servidor(std::string_view servidor, std::stop_token parada = {});
ResultadoResumenRed consultar_telemetria_red(std::string_view servidor, std::stop_token parada = {});

// The starters.
Trabajo<ResultadoMensajeRed> iniciar_prueba_conexion(std::string servidor);
Trabajo<ResultadoMensajeRed> iniciar_envio_pulso(std::string servidor, EventoTelemetria evento);
Trabajo<ResultadoResumenRed> iniciar_consulta_telemetria_red(std::string servidor);
Trabajo<ResultadoCatalogoRed> iniciar_consulta_catalogo(std::string servidor);
Trabajo<EstadoVerificacionVersion> iniciar_verificacion_version(std::string version_actual, std::string origen);

// While a job is out, the window polls again this much later.
inline constexpr std::chrono::milliseconds kEsperaSondeoRed{90};

// What one poll found.
struct SondeoRed {
    std::optional<ResultadoMensajeRed> prueba_conexion;
    std::optional<ResultadoMensajeRed> pulso;
    std::optional<ResultadoResumenRed> resumen;
    std::optional<ResultadoCatalogoRed> catalogo;
    std::optional<EstadoVerificacionVersion> version;
    // A job is still out: ask for a frame kEsperaSondeoRed later.
    bool esperando = false;
};

// The job slots the control centre keeps, one per kind. Starting a job is handing its
// starter's job to the slot (reemplazar).
struct TrabajosRed {
    RanuraTrabajo<ResultadoMensajeRed> prueba_conexion;
    RanuraTrabajo<ResultadoMensajeRed> pulso;
    RanuraTrabajo<ResultadoResumenRed> resumen;
    RanuraTrabajo<ResultadoCatalogoRed> catalogo;
    RanuraTrabajo<EstadoVerificacionVersion> version{kVersionTerminoSinResultado};

    // Never waits. A slot whose outcome arrived, or whose job ended without one, is emptied.
    // A job that ended without its outcome gives its kind's failure with the slot's text
    // (the version check's own, kVersionTerminoSinResultado), delivered like any failure.
    SondeoRed sondear();
    bool en_curso() const { return prueba_conexion || pulso || resumen || catalogo || version; }
};

}  // namespace velto
