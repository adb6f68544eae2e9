// The local-network server client and the control centre's background network jobs.
#include "velto_servicios/red.hpp"

#include "velto_servicios/http.hpp"
#include "mensaje_idioma.hpp"

#include "tabro_core/texto.hpp"

#include <utility>

namespace velto {

namespace {

// The example in the catalogue's address message: a machine of the local network.
constexpr std::string_view kServidorEjemplo = "http://192.168.1.50:8088";

struct Consulta {
    std::string_view ruta;
    std::uint32_t espera;  // seconds
};

constexpr Consulta kSalud{"/api/salud", 6};
constexpr Consulta kTelemetria{"/api/telemetria", 8};
constexpr Consulta kCatalogo{"/api/catalogo", 8};

// When the address is not http(s): each request has its own message.
std::string direccion_salud() {
    return mensaje_idioma("La URL del servidor debe iniciar con http:// o https://",
                          "The server address must begin with http:// or https://");
}
std::string direccion_telemetria() {
    return mensaje_idioma("Configura primero la URL del servidor LAN en Configuración.",
                          "Set the LAN server address in Settings first.");
}
std::string direccion_catalogo() {
    return mensaje_idioma("Configura una URL válida del servidor local (ej. {}).",
                          "Set a valid address of the local server (e.g. {}).", kServidorEjemplo);
}

bool es_exito(std::uint16_t codigo) { return codigo >= 200 && codigo <= 299; }

// The common steps: the address normalised and checked, the path joined, the request run.
ResultadoHttp consultar(std::string_view servidor, const Consulta& consulta, std::string mensaje_direccion,
                        std::stop_token parada, bool revisar_utf8 = true) {
    const std::string base = normalizar_url_servidor(servidor);
    if (!es_url_http(base)) return std::unexpected(std::move(mensaje_direccion));
    PeticionHttp peticion;
    peticion.url = base + std::string(consulta.ruta);
    peticion.metodo = "GET";
    peticion.tiempo_espera = consulta.espera;
    peticion.limite_cuerpo = kLimiteDocumentoRed;
    peticion.revisar_utf8 = revisar_utf8;
    return ejecutar_peticion_http(peticion, std::move(parada));
}

// A JSON reply's body, taken as received (revisar_utf8 off), read as the client's checked
// body would be: the strict JSON reader fails on any byte sequence that is not UTF-8 (it
// checks every string, and nothing else may hold such bytes), so a body it reads whole is
// one the check hands over unchanged. The check, and the repair, run only when reading fails.
template <class Leer>
auto leer_cuerpo_json(std::string_view cuerpo, Leer leer) -> decltype(leer(cuerpo)) {
    auto leido = leer(cuerpo);
    if (leido || tabro::utf8_valido(cuerpo)) return leido;
    return leer(tabro::utf8_con_reemplazo(cuerpo));
}

// A job: the work runs on a worker of its own with the worker's stop token, and its one
// outcome is the job's final message (it goes nowhere when the slot let the job go).
template <class T, class F>
Trabajo<T> iniciar_red(F trabajo) {
    return empezar_trabajo<T>([t = std::move(trabajo)](EmisorTrabajo<T>& emisor, std::stop_token parada) mutable {
        enviar_fin(emisor, t(std::move(parada)));
    });
}

// One slot's poll: the outcome when it arrived, fallo(the slot's text) when the job ended
// without one.
template <class T, class Fallo>
std::optional<T> sondear_ranura(RanuraTrabajo<T>& ranura, bool& esperando, Fallo fallo) {
    std::optional<T> r;
    (void)ranura.atender([&](T valor) { r = std::move(valor); }, [&](std::string_view aviso) { r = fallo(aviso); });
    if (ranura) esperando = true;
    return r;
}

}  // namespace

ResultadoMensajeRed probar_conexion_servidor(std::string_view servidor, std::stop_token parada) {
    auto r = consultar(servidor, kSalud, direccion_salud(), std::move(parada));
    if (!r) return std::unexpected(std::move(r.error()));
    if (!es_exito(r->codigo)) {
        return std::unexpected(mensaje_idioma("El servidor respondió con estado HTTP {} ({}).",
                                              "The server answered with HTTP status {} ({}).", r->codigo,
                                              tabro::primeros_caracteres(r->cuerpo, 120)));
    }
    return mensaje_idioma("Conexión exitosa con servidor Velto LAN (HTTP {} en {} ms).",
                          "Connected to the Velto LAN server (HTTP {} in {} ms).", r->codigo, r->duracion_ms);
}

ResultadoCatalogoRed consultar_catalogo_servidor(std::string_view servidor, std::stop_token parada) {
    auto r = consultar(servidor, kCatalogo, direccion_catalogo(), std::move(parada), false);
    if (!r) return std::unexpected(std::move(r.error()));
    if (!es_exito(r->codigo)) {
        return std::unexpected(mensaje_idioma("El servidor respondió código HTTP {} al consultar /api/catalogo.",
                                              "The server answered HTTP code {} to /api/catalogo.", r->codigo));
    }
    auto catalogo = leer_cuerpo_json(r->cuerpo, leer_estado_servidor_lan);
    if (!catalogo) {
        return std::unexpected(mensaje_idioma("El servidor respondió JSON de catálogo inválido ({}).",
                                              "The server answered a catalogue of invalid JSON ({}).", catalogo.error()));
    }
    return std::move(*catalogo);
}

ResultadoResumenRed consultar_telemetria_red(std::string_view servidor, std::stop_token parada) {
    auto r = consultar(servidor, kTelemetria, direccion_telemetria(), std::move(parada), false);
    if (!r) return std::unexpected(std::move(r.error()));
    if (!es_exito(r->codigo)) {
        return std::unexpected(mensaje_idioma("El servidor devolvió HTTP {} al consultar telemetría LAN.",
                                              "The server returned HTTP {} to the LAN telemetry request.", r->codigo));
    }
    auto resumen = leer_cuerpo_json(r->cuerpo, leer_resumen_telemetria_red);
    if (!resumen) {
        return std::unexpected(mensaje_idioma("Respuesta de telemetría LAN con formato inválido: {}",
                                              "LAN telemetry reply of an invalid form: {}", resumen.error()));
    }
    return std::move(*resumen);
}

Trabajo<ResultadoMensajeRed> iniciar_prueba_conexion(std::string servidor) {
    return iniciar_red<ResultadoMensajeRed>(
        [s = std::move(servidor)](std::stop_token parada) { return probar_conexion_servidor(s, std::move(parada)); });
}

Trabajo<ResultadoMensajeRed> iniciar_envio_pulso(std::string servidor, EventoTelemetria evento) {
    return iniciar_red<ResultadoMensajeRed>([s = std::move(servidor), e = std::move(evento)](std::stop_token parada) {
        return enviar_evento_telemetria_red(s, e, std::move(parada));
    });
}

Trabajo<ResultadoResumenRed> iniciar_consulta_telemetria_red(std::string servidor) {
    return iniciar_red<ResultadoResumenRed>(
        [s = std::move(servidor)](std::stop_token parada) { return consultar_telemetria_red(s, std::move(parada)); });
}

Trabajo<ResultadoCatalogoRed> iniciar_consulta_catalogo(std::string servidor) {
    return iniciar_red<ResultadoCatalogoRed>([s = std::move(servidor)](std::stop_token parada) {
        return consultar_catalogo_servidor(s, std::move(parada));
    });
}

Trabajo<EstadoVerificacionVersion> iniciar_verificacion_version(std::string version_actual, std::string origen) {
    return iniciar_red<EstadoVerificacionVersion>(
        [v = std::move(version_actual), o = std::move(origen)](std::stop_token parada) {
            return verificar_actualizacion(v, o, std::move(parada));
        });
}

SondeoRed TrabajosRed::sondear() {
    SondeoRed s;
    // The suite's one text for a job without a result reads the same in both languages.
    const auto fallo = [](std::string_view aviso) { return std::unexpected(std::string(aviso)); };
    s.prueba_conexion = sondear_ranura(prueba_conexion, s.esperando, fallo);
    s.pulso = sondear_ranura(pulso, s.esperando, fallo);
    s.resumen = sondear_ranura(resumen, s.esperando, fallo);
    s.catalogo = sondear_ranura(catalogo, s.esperando, fallo);
    s.version = sondear_ranura(version, s.esperando, [](std::string_view aviso) {
        return EstadoVerificacionVersion::error(mensaje_idioma(aviso, "The version check ended unexpectedly."));
    });
    return s;
}

}  // namespace velto
