// The suite's HTTP client: one request, blocking or on a worker thread, and the two
// address helpers every network feature applies to the LAN server's address.
// Only http and https, TLS 1.2 or later with certificates verified; at most five
// redirects, and request headers are not carried to another host.
#pragma once

#include "velto_servicios/ranura_trabajo.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

inline constexpr std::size_t kLimiteCuerpoHttp = std::size_t{256} << 20;

struct PeticionHttp {
    std::string url;
    std::string metodo;  // blank: GET
    std::vector<std::pair<std::string, std::string>> encabezados;
    std::optional<std::string> cuerpo;
    std::uint32_t tiempo_espera = 30;  // seconds, sent within 2..120
    // A longer reply body fails the request: a server cannot make the reply's memory grow
    // without bound.
    std::size_t limite_cuerpo = kLimiteCuerpoHttp;
    // False: the body is handed over as received, neither checked for UTF-8 nor repaired,
    // for a reader that checks it itself and repairs it only when reading fails.
    bool revisar_utf8 = true;
};

struct RespuestaHttp {
    std::uint16_t codigo = 0;
    std::string cuerpo;  // UTF-8, invalid sequences replaced (unless revisar_utf8 is false)
    std::uint64_t duracion_ms = 0;

    friend bool operator==(const RespuestaHttp&, const RespuestaHttp&) = default;
};

// Status and body of a reply in the suite's wire form {"codigo": n, "cuerpo": "..."}.
struct SalidaWrapperHttp {
    std::uint16_t codigo = 0;
    std::string cuerpo;
};

// Reads the wire form (an object, or an array of the two values in order); the error is
// the JSON reader's text.
std::expected<SalidaWrapperHttp, std::string> leer_salida_wrapper_http(std::string_view texto);

using ResultadoHttp = std::expected<RespuestaHttp, std::string>;

// Why a request gave no reply: the kind, and the client's own one-line detail that the
// message wraps.
struct FalloHttp {
    enum class Tipo : unsigned char {
        UrlNoHttp,              // refused by es_url_http; nothing was sent
        SinCliente,             // the client could not be set up
        Conexion,               // connection, time-out, TLS, redirects, body cap, stop
        RespuestaNoReconocida,  // the reply's status is not a 16-bit number
    };
    Tipo tipo = Tipo::Conexion;
    std::string url;      // the requested address, trimmed
    std::string detalle;  // one line, may be blank

    // The message of ejecutar_peticion_http.
    std::string mensaje() const;
};

// Blocks until the reply or the failure. 4xx and 5xx replies are replies, not failures.
// A stop request aborts the transfer (within about a second) with a Conexion failure.
std::expected<RespuestaHttp, FalloHttp> realizar_peticion_http(const PeticionHttp& peticion,
                                                               std::stop_token parada = {});
// The same with the failure as its message.
ResultadoHttp ejecutar_peticion_http(const PeticionHttp& peticion, std::stop_token parada = {});
// Runs the request on a worker of its own, a job for a slot to take (RanuraTrabajo::reemplazar);
// its one final message is the result. Letting the slot go aborts the transfer.
Trabajo<ResultadoHttp> iniciar_peticion_http(PeticionHttp peticion);

bool es_url_http(std::string_view texto);
// Base address of the LAN server from the configured text (trailing slashes and a final
// "/version.json" removed).
std::string normalizar_url_servidor(std::string_view texto);

// The request as it is sent, for tests and diagnostics.
std::string metodo_http_normalizado(std::string_view metodo);
std::map<std::string, std::string> encabezados_normalizados(
    const std::vector<std::pair<std::string, std::string>>& encabezados);
std::uint32_t tiempo_espera_acotado(std::uint32_t segundos);

}  // namespace velto
