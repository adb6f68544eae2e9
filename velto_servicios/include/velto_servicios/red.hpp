// The control centre's network: the three requests to the local-network server
// (/api/salud, /api/catalogo, GET /api/telemetria), and the five background jobs that run
// them, the manual heartbeat and the version check off the window's thread.
//
// Each starter moves its inputs into a worker of the process (joined at exit, a running
// request aborted first) and returns the receiving end of the job's channel at once. The
// job sends exactly one outcome; a job that faults sends none and its channel closes.
// TrabajosRed keeps one receiving end per kind: a new start of a kind drops the earlier
// one, whose outcome then goes nowhere.
#pragma once

#include "velto_servicios/actualizaciones.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_servicios/trabajo.hpp"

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
Receptor<ResultadoMensajeRed> iniciar_prueba_conexion(std::string servidor);
Receptor<ResultadoMensajeRed> iniciar_envio_pulso(std::string servidor, EventoTelemetria evento);
Receptor<ResultadoResumenRed> iniciar_consulta_telemetria_red(std::string servidor);
Receptor<ResultadoCatalogoRed> iniciar_consulta_catalogo(std::string servidor);
Receptor<EstadoVerificacionVersion> iniciar_verificacion_version(std::string version_actual, std::string origen);

// While a job is out, the window polls again this much later.
inline constexpr std::chrono::milliseconds kEsperaSondeoRed{90};

// What one poll found.
struct SondeoRed {
    std::optional<ResultadoMensajeRed> prueba_conexion;
    std::optional<ResultadoMensajeRed> pulso;
    std::optional<ResultadoResumenRed> resumen;
    std::optional<ResultadoCatalogoRed> catalogo;
    // The check's result, or the Error of a check that ended without one.
    std::optional<EstadoVerificacionVersion> version;
    // A job is still out: ask for a frame kEsperaSondeoRed later.
    bool esperando = false;
};

// The receiving ends the control centre keeps, one per kind; an empty Receptor is an
// empty slot. Starting a job is assigning its starter's result to the slot.
struct TrabajosRed {
    Receptor<ResultadoMensajeRed> prueba_conexion;
    Receptor<ResultadoMensajeRed> pulso;
    Receptor<ResultadoResumenRed> resumen;
    Receptor<ResultadoCatalogoRed> catalogo;
    Receptor<EstadoVerificacionVersion> version;

    // Never waits. A slot whose outcome arrived, or whose job ended without one, is emptied;
    // of the latter only the version check says so (kVersionTerminoSinResultado).
    SondeoRed sondear();
};

}  // namespace velto
