// HTTP requests through libcurl. Redirects are followed here rather than by libcurl so
// that request headers (credentials, tokens) never travel to another host.
#include "velto_servicios/http.hpp"

#include "mensaje_idioma.hpp"

#include "lector_documento_red.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <tuple>

#include <curl/curl.h>

namespace velto {

namespace {

// Runs one HTTP request to its end on the calling thread and returns the reply or a typed fault.
// Method, headers and wait are normalised first, then a loop makes one transfer per address until
// a reply is no redirect, the redirect limit is passed or something fails. During a transfer
// libcurl calls back for each piece of body and to ask about cancellation, and both callbacks stop
// it through their return value. One deadline spans the whole loop. Thin wrappers turn the fault
// into text and run the request as a background job.
constexpr int kMaxRedirecciones = 5;
constexpr std::string_view kTipoContenidoPorDefecto = "application/json; charset=utf-8";

// call_once makes threads that start their first requests together wait for a single global
// initialisation, which has to be done before curl_easy_init.
void iniciar_curl_una_vez() {
    static std::once_flag una_vez;
    std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr release libcurl's objects on each of the many early returns below.
struct BorrarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct BorrarLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct BorrarUrl {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Bytes libcurl hands over at a time: fewer, larger reads of a long reply.
constexpr long kBufferRecepcion = 256 * 1024;

// The reply body as it arrives, up to its cap.
struct Cuerpo {
    // Not owned: the handle of the running transfer, asked for the announced length when the first
    // bytes arrive.
    CURL* curl = nullptr;
    std::string datos;
    // Bytes allowed in `datos`, whose size never passes it.
    std::size_t limite = 0;
    // Tells a reply over the cap from other write errors, since libcurl reports both with the same
    // code.
    bool excedido = false;
};

// libcurl's write callback: any answer other than the bytes offered ends the transfer with
// CURLE_WRITE_ERROR. Exceptions are caught here because they must not unwind through libcurl's C
// frames.
std::size_t recibir_datos(char* datos, std::size_t tam, std::size_t n, void* destino) {
    try {
        auto* cuerpo = static_cast<Cuerpo*>(destino);
        // Compared by subtraction, which cannot wrap because `datos` never exceeds the limit. With
        // a limit of 100 and 90 bytes held, a piece of 10 is taken and one of 11 is refused whole.
        if (tam * n > cuerpo->limite - cuerpo->datos.size()) {
            cuerpo->excedido = true;
            return 0;
        }
        if (cuerpo->datos.empty()) {
            // The announced length, within the cap, is room for the whole body at once (the
            // text's block holds one byte more, its terminating zero).
            curl_off_t largo = -1;
            // The length is -1 when the server announces none; the text then simply grows as
            // pieces are appended.
            if (curl_easy_getinfo(cuerpo->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo) == CURLE_OK && largo > 0) {
                const std::size_t anunciado = std::min(static_cast<std::size_t>(largo), cuerpo->limite);
                cuerpo->datos.reserve(tabro::bytes_en_paginas_grandes(anunciado + 1) - 1);
                tabro::pedir_paginas_grandes(cuerpo->datos.data(), cuerpo->datos.capacity());
            }
        }
        cuerpo->datos.append(datos, tam * n);
        return tam * n;
    } catch (...) {
        return 0;  // ends the transfer with a write error
    }
}

// Called by libcurl during the transfer (about once a second at the least): a non-zero
// answer aborts it.
int mirar_parada(void* parada, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The pointer is to realizar_peticion_http's own `parada`, which outlives the transfer.
    return static_cast<const std::stop_token*>(parada)->stop_requested() ? 1 : 0;
}

// Only exact multiples of 1048576 are shown in MiB, so the limit is never rounded: 10485760 gives
// "10 MiB", 1500000 gives "1500000 bytes".
std::string megabytes(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Scheme, host and port of an address, to tell whether a redirect leaves the server.
std::optional<std::tuple<std::string, std::string, std::string>> origen(const std::string& url) {
    // Gives nullopt when the address cannot be parsed or lacks one of the parts.
    std::unique_ptr<CURLU, BorrarUrl> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    std::string partes[3];
    const CURLUPart cuales[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (int i = 0; i < 3; ++i) {
        char* p = nullptr;
        if (curl_url_get(u.get(), cuales[i], &p, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
        partes[i] = tabro::a_minusculas_ascii(p);
        curl_free(p);
    }
    return std::tuple{partes[0], partes[1], partes[2]};
}

// Trims before cutting, so leading blank lines don't yield an empty result: "\r\nuno\r\ndos" gives
// "uno".
std::string primera_linea(std::string_view texto) {
    texto = tabro::recortar(texto);
    auto fin = texto.find('\n');
    if (fin != std::string_view::npos) texto = texto.substr(0, fin);
    if (!texto.empty() && texto.back() == '\r') texto.remove_suffix(1);
    return std::string(texto);
}

FalloHttp fallo(FalloHttp::Tipo tipo, const std::string& url, std::string_view detalle) {
    return FalloHttp{tipo, url, primera_linea(detalle)};
}

FalloHttp error_conexion(const std::string& url, std::string_view detalle) {
    return fallo(FalloHttp::Tipo::Conexion, url, detalle);
}

// The address as libcurl takes it: blanks, control bytes and non-ASCII bytes after the host
// are percent-encoded, as browsers send them; everything else, escapes included, stays.
std::string codificar_url(std::string_view url) {
    const std::size_t esquema = url.find("://");
    // The search starts past "://" so that its slashes are not taken for the path. An address with
    // no path, query or fragment is returned unchanged.
    const std::size_t ruta = esquema == std::string_view::npos ? 0 : url.find_first_of("/?#", esquema + 3);
    if (ruta == std::string_view::npos) return std::string(url);
    std::string r(url.substr(0, ruta));
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : url.substr(ruta)) {
        const auto b = static_cast<unsigned char>(c);
        // Works byte by byte, so a multi-byte character becomes several escapes: "/a b" turns into
        // "/a%20b", and the UTF-8 bytes C3 A9 into "%C3%A9". A '%' is left alone, which keeps
        // existing escapes from being encoded twice.
        if (b <= 0x20 || b >= 0x7F) {
            r += '%';
            r += kHex[b >> 4];
            r += kHex[b & 0xF];
        } else {
            r += c;
        }
    }
    return r;
}

// Other 3xx codes, such as 304, count as final replies and go back to the caller.
bool es_redireccion(long codigo) {
    return codigo == 301 || codigo == 302 || codigo == 303 || codigo == 307 || codigo == 308;
}

}  // namespace

std::string FalloHttp::mensaje() const {
    switch (tipo) {
        case Tipo::UrlNoHttp:
            return mensaje_idioma("La URL debe iniciar con http:// o https://",
                                  "The address must begin with http:// or https://");
        case Tipo::SinCliente:
            return mensaje_idioma("No se pudo invocar cliente HTTP local: {}", "The local HTTP client could not be started: {}",
                                  detalle);
        case Tipo::RespuestaNoReconocida:
            return mensaje_idioma("Respuesta HTTP no reconocida al consultar '{}': {}",
                                  "Unrecognised HTTP reply from '{}': {}", url, detalle);
        case Tipo::Conexion:
            break;
    }
    // Only connection faults get here; a blank detail is replaced by a general explanation.
    if (tabro::recortar(detalle).empty()) {
        return mensaje_idioma("Error al conectar con '{}': Servidor inaccesible o tiempo de espera agotado",
                              "Error connecting to '{}': server unreachable or timed out", url);
    }
    return mensaje_idioma("Error al conectar con '{}': {}", "Error connecting to '{}': {}", url, detalle);
}

// Blank means GET, and " post " becomes "POST". The request code compares methods with upper-case
// literals, so it depends on this.
std::string metodo_http_normalizado(std::string_view metodo) {
    metodo = tabro::recortar(metodo);
    if (metodo.empty()) return "GET";
    return tabro::a_mayusculas_ascii(metodo);
}

// Nameless headers are dropped and empty values kept. For a repeated name the last value wins; the
// comparison is case-sensitive, so "Accept" and "accept" remain two entries.
std::map<std::string, std::string> encabezados_normalizados(
    const std::vector<std::pair<std::string, std::string>>& encabezados) {
    std::map<std::string, std::string> r;
    for (const auto& [nombre, valor] : encabezados) {
        std::string_view n = tabro::recortar(nombre);
        if (n.empty()) continue;
        r[std::string(n)] = std::string(tabro::recortar(valor));
    }
    return r;
}

// Keeps the wait within 2 to 120 seconds: 0 becomes 2, and 300 becomes 120.
std::uint32_t tiempo_espera_acotado(std::uint32_t segundos) {
    return segundos < 2 ? 2 : (segundos > 120 ? 120 : segundos);
}

std::expected<SalidaWrapperHttp, std::string> leer_salida_wrapper_http(std::string_view texto) {
    namespace json = tabro::json;
    static constexpr json::Campo kCampos[] = {{"codigo", true}, {"cuerpo", true}};
    static constexpr json::Registro kRegistro{"SalidaWrapperHttp", kCampos};
    return detalle_red::leer_documento_red<SalidaWrapperHttp>(texto, [](json::Lector& l, SalidaWrapperHttp& s) {
        return json::leer_registro(l, kRegistro, [&s](json::Lector& lector, std::size_t i) {
            // `i` is the member's position in kCampos, so the table's order and this choice must
            // change together.
            return i == 0 ? lector.leer(s.codigo) : lector.leer(s.cuerpo);
        });
    });
}

// An HTTP error status such as 404 is a normal result here; the unexpected side is for requests
// that produced no usable reply. Faults carry the address first asked for, even after redirects.
std::expected<RespuestaHttp, FalloHttp> realizar_peticion_http(const PeticionHttp& peticion,
                                                               std::stop_token parada) {
    const std::string url(tabro::recortar(peticion.url));
    if (!es_url_http(url)) return std::unexpected(FalloHttp{FalloHttp::Tipo::UrlNoHttp, url, {}});
    const auto inicio = std::chrono::steady_clock::now();

    std::string metodo = metodo_http_normalizado(peticion.metodo);
    const auto encabezados = encabezados_normalizados(peticion.encabezados);
    const std::string cuerpo = peticion.cuerpo.value_or(std::string());
    // A single deadline for all redirects: with a wait of 10 seconds and 4 spent on the first
    // address, the next transfer gets about 6.
    const auto limite = inicio + std::chrono::seconds(tiempo_espera_acotado(peticion.tiempo_espera));
    // A body given with any other method, DELETE included, is not sent.
    bool con_cuerpo = !cuerpo.empty() && (metodo == "POST" || metodo == "PUT" || metodo == "PATCH");

    iniciar_curl_una_vez();
    std::unique_ptr<CURL, BorrarCurl> curl(curl_easy_init());
    if (!curl) return std::unexpected(fallo(FalloHttp::Tipo::SinCliente, url, mensaje_idioma("no se pudo crear la conexión", "the connection could not be made")));
    CURL* h = curl.get();

    std::string actual = codificar_url(url);
    bool con_encabezados = true;
    Cuerpo respuesta{h, {}, peticion.limite_cuerpo, false};
    long codigo = 0;
    for (int redirecciones = 0;; ++redirecciones) {
        // Clears the options of the previous round, including its pointers to a freed header list
        // and an old error buffer, while open connections stay available for reuse. Every option
        // must therefore be set again in each round.
        curl_easy_reset(h);
        // The body of a redirect reply is discarded, so the cap applies to each reply separately.
        respuesta.datos.clear();
        char error[CURL_ERROR_SIZE] = {};
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        // This must return before the option is set, because libcurl takes a timeout of 0 as no
        // limit at all.
        if (restante.count() <= 0)
            return std::unexpected(error_conexion(url, mensaje_idioma("Se agotó el tiempo de espera", "Timed out")));

        curl_easy_setopt(h, CURLOPT_URL, actual.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // With following off, libcurl reports the next address through CURLINFO_REDIRECT_URL,
        // which the end of the loop reads.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for timeouts, which does not suit requests made from
        // worker threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // Sets the lowest version accepted; later TLS versions can still be negotiated.
        curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // Despite its name this is needed for cancellation: with progress off, mirar_parada would
        // not be called.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, mirar_parada);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &parada);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(restante.count()));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, recibir_datos);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &respuesta);
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kBufferRecepcion);

        curl_slist* lista = nullptr;
        auto agregar = [&lista](const std::string& linea) {
            // curl_slist_append returns null on failure and leaves the list as it was, so the old
            // pointer is kept for release.
            if (curl_slist* l = curl_slist_append(lista, linea.c_str())) lista = l;
        };
        bool tiene_tipo = false;
        if (con_encabezados) {
            for (const auto& [nombre, valor] : encabezados) {
                if (tabro::iguales_sin_mayusculas_ascii(nombre, "content-type")) tiene_tipo = true;
                // "Name;" is how libcurl is told to send a header with an empty value.
                agregar(valor.empty() ? nombre + ";" : nombre + ": " + valor);
            }
        }
        // A header name with nothing after the colon tells libcurl to leave that header out;
        // otherwise it would add a form type of its own to a POST.
        if (!tiene_tipo)
            agregar(con_cuerpo ? "Content-Type: " + std::string(kTipoContenidoPorDefecto) : "Content-Type:");
        // Removes "Expect: 100-continue", which can make libcurl pause for the server's consent
        // before sending a larger body.
        agregar("Expect:");
        // libcurl keeps only the pointer to the list, so the list has to live until the transfer
        // is over.
        std::unique_ptr<curl_slist, BorrarLista> guardia(lista);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);

        if (metodo == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (metodo == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            // A POST without a body still goes through here, to be sent with an explicit length of
            // zero.
            if (con_cuerpo || metodo == "POST") {
                const std::string& enviado = con_cuerpo ? cuerpo : std::string();
                // The size must come before COPYPOSTFIELDS, which copies that many bytes at once;
                // without it the copy would end at the first zero byte. Copying is needed because
                // `enviado` is gone before the transfer starts.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(enviado.size()));
                curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, enviado.c_str());
            }
            // Replaces only the method's name: PUT and PATCH with a body travel as a POST does,
            // the rest as a GET.
            if (metodo != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, metodo.c_str());
        }

        const CURLcode rc = curl_easy_perform(h);
        if (rc == CURLE_WRITE_ERROR && respuesta.excedido)
            return std::unexpected(
                error_conexion(url, mensaje_idioma("La respuesta supera el tamaño máximo de {}", "The reply is larger than the limit of {}",
                                                       megabytes(respuesta.limite))));
        if (rc == CURLE_ABORTED_BY_CALLBACK) return std::unexpected(error_conexion(url, mensaje_idioma("Petición cancelada", "Request cancelled")));
        // The buffer holds the more specific text but may be empty, hence the general description
        // of the code.
        if (rc != CURLE_OK) return std::unexpected(error_conexion(url, error[0] ? error : curl_easy_strerror(rc)));
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &codigo);

        char* siguiente = nullptr;
        // A redirect status without a target address ends the loop as an ordinary reply.
        if (!es_redireccion(codigo) || curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &siguiente) != CURLE_OK ||
            siguiente == nullptr)
            break;
        // The count starts at 0, so five redirects are followed and a redirect in the sixth reply
        // is the failure.
        if (redirecciones == kMaxRedirecciones)
            return std::unexpected(error_conexion(url, mensaje_idioma("Se superó el máximo de 5 redirecciones", "More than 5 redirects")));
        // Copied because the string belongs to the handle, which is reset in the next round.
        const std::string destino = siguiente;
        if (!es_url_http(destino))
            return std::unexpected(error_conexion(url, mensaje_idioma("Redirección a una dirección que no es http ni https",
                                                                  "Redirect to an address that is neither http nor https")));
        // Never set back to true: once a redirect has changed scheme, host or port, the caller's
        // headers stay out even if a later one returns to the first server.
        if (origen(destino) != origen(actual)) con_encabezados = false;
        // A POST answered with 302 continues as a GET without its body, while a PUT answered with
        // 302, or any method with 307 or 308, is repeated as it was.
        if ((codigo == 303 && metodo != "HEAD") || ((codigo == 301 || codigo == 302) && metodo == "POST")) {
            metodo = "GET";
            con_cuerpo = false;
        }
        actual = destino;
    }

    // Checked before the narrowing to 16 bits below, which would otherwise wrap silently.
    if (codigo < 0 || codigo > 65535) {
        return std::unexpected(
            fallo(FalloHttp::Tipo::RespuestaNoReconocida, url,
                  mensaje_idioma("número de estado fuera de rango", "status number out of range")));
    }
    RespuestaHttp r;
    r.codigo = static_cast<std::uint16_t>(codigo);
    // Invalid UTF-8 is replaced; a valid body is handed over without a copy.
    const bool como_llego = !peticion.revisar_utf8 || tabro::utf8_valido(respuesta.datos);
    r.cuerpo = como_llego ? std::move(respuesta.datos) : tabro::utf8_con_reemplazo(respuesta.datos);
    // Measured from the start of the call, so it covers all redirects and the UTF-8 check.
    r.duracion_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count());
    return r;
}

// The same request for callers that only need the fault as text in the user's language.
ResultadoHttp ejecutar_peticion_http(const PeticionHttp& peticion, std::stop_token parada) {
    auto r = realizar_peticion_http(peticion, std::move(parada));
    if (!r) return std::unexpected(r.error().mensaje());
    return std::move(*r);
}

// The job owns the request, so the caller need not keep it alive. The job's stop token reaches the
// transfer, where a stop ends it as a cancelled request.
Trabajo<ResultadoHttp> iniciar_peticion_http(PeticionHttp peticion) {
    return empezar_trabajo<ResultadoHttp>(
        [p = std::move(peticion)](EmisorTrabajo<ResultadoHttp>& emisor, std::stop_token parada) {
            enviar_fin(emisor, ejecutar_peticion_http(p, std::move(parada)));
        });
}

}  // namespace velto
