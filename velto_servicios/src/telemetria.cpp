// Telemetry events: the local log with its line cap and the send to the LAN server.
#include "velto_servicios/telemetria.hpp"

#include "mensaje_idioma.hpp"

#include "lector_documento_red.hpp"
#include "telemetria_fecha.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/trabajo.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

// One object whose keys match kCamposEvento, used both as a log line and as the POST body. The log
// needs it on a single line, since guardar_evento_local adds the closing '\n' and
// lineas_conservadas splits at each one. A new field has to be added here and in kCamposEvento, or
// it is lost on reading back.
std::expected<std::string, std::string> evento_a_json(const EventoTelemetria& evento) {
    // Texts are written as valid UTF-8 so every line stays readable JSON.
    auto texto = [](json::Escritor& e, std::string_view clave, std::string_view valor) {
        e.clave(clave);
        e.cadena(tabro::utf8_con_reemplazo(valor));
    };
    return json::escribir_documento(
        [&](json::Escritor& e) {
            e.abrir_objeto();
            texto(e, "timestamp_utc", evento.timestamp_utc);
            texto(e, "equipo", evento.equipo);
            texto(e, "modulo", evento.modulo);
            texto(e, "accion", evento.accion);
            texto(e, "detalle", evento.detalle);
            texto(e, "version_suite", evento.version_suite);
            e.clave("modo_red");
            e.booleano(evento.modo_red);
            e.clave("sincronizado_red");
            e.booleano(evento.sincronizado_red);
            e.cerrar_objeto();
        },
        json::OpcionesEscritor{.sangria = ""});
}

namespace {

// The first four fields must be present or the line is rejected. The others may be missing and
// then keep the value of the object being read over, so lines written without them still load.
constexpr json::CampoDe<EventoTelemetria> kCamposEvento[] = {
    json::campo<&EventoTelemetria::timestamp_utc>("timestamp_utc", json::kRequerido),
    json::campo<&EventoTelemetria::equipo>("equipo", json::kRequerido),
    json::campo<&EventoTelemetria::modulo>("modulo", json::kRequerido),
    json::campo<&EventoTelemetria::accion>("accion", json::kRequerido),
    json::campo<&EventoTelemetria::detalle>("detalle"),
    json::campo<&EventoTelemetria::version_suite>("version_suite"),
    json::campo<&EventoTelemetria::modo_red>("modo_red"),
    json::campo<&EventoTelemetria::sincronizado_red>("sincronizado_red"),
};
constexpr json::RegistroDe<EventoTelemetria> kRegistroEvento{"EventoTelemetria", kCamposEvento};

}  // namespace

std::expected<EventoTelemetria, std::string> leer_evento_telemetria(std::string_view linea) {
    // A line without version_suite reads as empty, not as the running version.
    EventoTelemetria vacio;
    vacio.version_suite.clear();
    return detalle_red::leer_documento_red<EventoTelemetria>(
        linea, [](json::Lector& l, EventoTelemetria& e) { return json::leer_registro_sobre(l, kRegistroEvento, e); },
        std::move(vacio));
}

// Rounds down to whole seconds; escribir_fecha_utc then takes an instant before 1970 as second 0.
// For 1700000000 the day part is 19675 and the rest 80000 s, which gives 2023-11-14T22:13:20Z. The
// fixed-width parts make text order equal time order for four-digit years.
std::string fecha_utc_texto(std::chrono::system_clock::time_point instante) {
    const auto segundos = std::chrono::floor<std::chrono::seconds>(instante.time_since_epoch()).count();
    char buf[32];
    const std::size_t n = detalle_fecha::escribir_fecha_utc(static_cast<long long>(segundos), ':', buf);
    return std::string(buf, n);
}

std::string fecha_utc_texto() { return fecha_utc_texto(std::chrono::system_clock::now()); }

// The first name that is not blank wins: the configured one, COMPUTERNAME, HOSTNAME, the system's
// name, then a constant. The result is therefore never empty, which suits the required "equipo"
// field.
std::string resolver_nombre_equipo(std::string_view configurado) {
    if (auto t = tabro::recortar(configurado); !t.empty()) return std::string(t);
    for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
        auto v = variable_entorno(variable);
        // If the repair changes the value it was not valid UTF-8, and the next source is tried
        // instead of using a name with replacement characters.
        if (!v || tabro::utf8_con_reemplazo(*v) != *v) continue;
        if (auto t = tabro::recortar(*v); !t.empty()) return std::string(t);
    }
    const std::string sistema = nombre_equipo_sistema();
    if (auto t = tabro::recortar(sistema); !t.empty()) return std::string(t);
    return "Equipo-Velto";
}

// The log sits beside the user's configuration file. When that path has no directory part, the log
// is a relative name in the working directory.
fs::path ruta_telemetria_local() {
    const fs::path config = ruta_config_usuario();
    if (!config.has_parent_path()) return "telemetria_local.jsonl";
    return config.parent_path() / "telemetria_local.jsonl";
}

namespace {

// Non-blank lines of the log; an unreadable or non-UTF-8 log counts as empty.
std::vector<std::string> lineas_conservadas(const fs::path& ruta) {
    auto leido = tabro::leer_archivo(ruta);
    // The check covers the whole file, so one bad sequence gives no lines at all.
    // guardar_evento_local then counts zero lines and appends, leaving the existing bytes in place
    // instead of rewriting them.
    if (!leido || tabro::utf8_con_reemplazo(*leido) != *leido) return {};
    const std::string& texto = *leido;
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    // The limit is inclusive so the piece after the last '\n' is also visited. "a\nb" gives "a"
    // and then "b" although no newline closes it; "a\n" gives "a" and an empty piece that the
    // blank test drops. Setting inicio to fin + 1 takes it past the size and ends the loop.
    while (inicio <= texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        std::string_view l(texto.data() + inicio, fin - inicio);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (!tabro::recortar(l).empty()) lineas.emplace_back(l);
        inicio = fin + 1;
    }
    return lineas;
}

// write may take fewer bytes than asked, so the loop goes on from the first byte not yet written.
// An interrupted call is retried. A return of 0 sets no errno, so it is reported as EIO rather
// than with a stale code. After an error, part of the data may already be in the file.
std::expected<void, std::string> escribir_todo(int fd, std::string_view datos) {
    std::size_t hecho = 0;
    while (hecho < datos.size()) {
        const ssize_t n = write(fd, datos.data() + hecho, datos.size() - hecho);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(tabro::texto_error_sistema(n < 0 ? errno : EIO));
        hecho += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

// Adds one event to the log in one of two ways: a plain append while there is room, or a rewrite
// with the newest lines once the cap is reached. The event is serialised before the log is read or
// opened, so one that cannot be encoded leaves the log as it was.
std::expected<void, std::string> guardar_evento_local(const fs::path& ruta, const EventoTelemetria& evento) {
    if (ruta.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(ruta.parent_path(), ec);
        if (ec) return std::unexpected("No se pudo preparar telemetría: " + tabro::texto_error_sistema(ec.value()));
    }
    auto linea = evento_a_json(evento);
    if (!linea) return std::unexpected("No se pudo serializar evento de telemetría: " + linea.error());

    std::vector<std::string> lineas = lineas_conservadas(ruta);
    // One place is kept for the new line. With a cap of 5, a log of 4 lines is appended to and
    // reaches 5; a log of 5 keeps its last 4 and gets the new one, again 5. Blank lines do not
    // count and disappear in the rewrite.
    if (lineas.size() > kMaxLineasTelemetria - 1) {
        std::string todo;
        for (auto it = lineas.end() - static_cast<std::ptrdiff_t>(kMaxLineasTelemetria - 1); it != lineas.end(); ++it) {
            todo += *it;
            todo += '\n';
        }
        todo += *linea;
        todo += '\n';
        auto r = tabro::escribir_archivo_atomico(ruta, todo);
        if (!r) return std::unexpected("No se pudo rotar telemetría local: " + r.error().detalle);
        return {};
    }

    // O_APPEND moves to the end of the file at each write, even if another program has made it
    // grow since it was opened. O_CLOEXEC keeps the descriptor out of programs started by this
    // process.
    const int fd = open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected("No se pudo abrir bitácora de telemetría: " + tabro::texto_error_sistema(errno));
    // One write per line, so programs appending at the same time do not mix their lines.
    auto r = escribir_todo(fd, *linea + "\n");
    // Closed before the result is looked at, so the error path does not leak the descriptor.
    close(fd);
    if (!r) return std::unexpected("No se pudo guardar evento de telemetría: " + r.error());
    return {};
}

// Lines that do not parse are skipped, so one damaged entry does not hide the rest. The log grows
// at its end, so the reversal puts the latest entry first; the order is that of writing, and
// timestamp_utc is not compared.
std::vector<EventoTelemetria> leer_eventos_telemetria(const fs::path& ruta) {
    std::vector<EventoTelemetria> eventos;
    for (const std::string& linea : lineas_conservadas(ruta)) {
        if (auto e = leer_evento_telemetria(linea)) eventos.push_back(std::move(*e));
    }
    std::reverse(eventos.begin(), eventos.end());
    return eventos;
}

std::vector<EventoTelemetria> leer_telemetria_local() { return leer_eventos_telemetria(ruta_telemetria_local()); }

// Counts over the events given, in any order. A "crash" adds to fallos only; "inicio_sesion" and
// "lanzar_modulo" both add to the module's ranking. One session start of "Velto Marvo", two
// launches of X and one crash of X give fallos 1, sesiones_centro 1, and a ranking of X with 2 and
// "Velto Marvo" with 1.
ResumenTelemetriaLocal resumir_telemetria_local(std::span<const EventoTelemetria> eventos) {
    ResumenTelemetriaLocal r;
    r.total_eventos = eventos.size();
    // std::less<> on std::string compares bytes as unsigned char: the ranking's tie order.
    std::map<std::string, std::size_t, std::less<>> cuentas;
    for (const EventoTelemetria& e : eventos) {
        if (e.accion == "crash") ++r.fallos;
        const bool inicio = e.accion == "inicio_sesion";
        if (inicio && e.modulo == "Velto Marvo") ++r.sesiones_centro;
        if (inicio || e.accion == "lanzar_modulo") ++cuentas[e.modulo];
    }
    r.ranking.assign(cuentas.begin(), cuentas.end());
    // The map hands its entries over sorted by name, and the stable sort keeps that order among
    // equal counts: A 1, B 3, C 3 becomes B, C, A. A plain sort could swap B and C.
    std::stable_sort(r.ranking.begin(), r.ranking.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return r;
}

std::string escapar_campo_csv(std::string_view texto) {
    std::string r;
    tabro::anexar_campo_csv(r, texto, ',');
    return r;
}

std::expected<void, std::string> exportar_telemetria_csv(std::span<const EventoTelemetria> eventos,
                                                         const fs::path& destino) {
    // The text starts with the UTF-8 byte order mark, which helps spreadsheet programs detect the
    // encoding. The literal is split because the "Fec" of "FechaUTC" would otherwise be read as
    // more digits of the hex escape.
    std::string csv = "\xEF\xBB\xBF" "FechaUTC,Equipo,Modulo,Accion,Detalle,VersionSuite,ModoRed,EnviadoLAN\n";
    for (const EventoTelemetria& e : eventos) {
        // The eight values must stay in the order of the header's columns.
        const std::string_view campos[] = {e.timestamp_utc, e.equipo, e.modulo,
                                           e.accion, e.detalle, e.version_suite,
                                           e.modo_red ? "Red" : "Offline", e.sincronizado_red ? "Si" : "No"};
        tabro::anexar_registro_csv(csv, campos, ',');
    }
    if (auto r = tabro::escribir_archivo_atomico(destino, csv); !r)
        return std::unexpected(mensaje_idioma("No se pudo exportar telemetría CSV en '{}': {}",
                                              "The telemetry CSV could not be exported to '{}': {}", destino.string(),
                                              r.error().detalle));
    return {};
}

// Clearing a log that does not exist is a success. symlink_status looks at the path itself, so a
// link whose target is gone still counts as present and is removed.
std::expected<void, std::string> limpiar_telemetria(const fs::path& ruta) {
    std::error_code ec;
    // A log whose metadata cannot be read is taken as absent.
    if (fs::symlink_status(ruta, ec).type() == fs::file_type::not_found || ec) return {};
    // remove also returns false, with no error set, when the file vanished after the check above;
    // only a real error is reported.
    if (!fs::remove(ruta, ec) && ec)
        return std::unexpected(mensaje_idioma("No se pudo limpiar la telemetría local: {}",
                                              "The local telemetry could not be cleared: {}",
                                              tabro::texto_error_sistema(ec.value())));
    return {};
}

std::expected<void, std::string> limpiar_telemetria_local() { return limpiar_telemetria(ruta_telemetria_local()); }

// Runs the request on the calling thread, so both iniciar_envio_pulso and
// registrar_evento_telemetria call it from inside a job. An event that cannot be encoded returns
// before any request is made.
std::expected<std::string, std::string> enviar_evento_telemetria_red(std::string_view servidor,
                                                                     const EventoTelemetria& evento,
                                                                     std::stop_token parada) {
    const std::string base = normalizar_url_servidor(servidor);
    auto cuerpo = evento_a_json(evento);
    if (!cuerpo) {
        return std::unexpected(mensaje_idioma("No se pudo codificar evento de telemetría: {}",
                                              "The telemetry event could not be encoded: {}", cuerpo.error()));
    }
    PeticionHttp peticion;
    peticion.url = base + "/api/telemetria";
    peticion.metodo = "POST";
    peticion.cuerpo = std::move(*cuerpo);
    // In seconds, the same wait as the health request.
    peticion.tiempo_espera = 6;
    auto respuesta = ejecutar_peticion_http(peticion, std::move(parada));
    if (!respuesta) return std::unexpected(respuesta.error());
    // Any 2xx code counts as received and the reply's body is not looked at; other codes become an
    // error text that carries the number.
    if (respuesta->codigo >= 200 && respuesta->codigo <= 299) {
        return mensaje_idioma("Evento enviado correctamente al servidor LAN (HTTP {}).",
                              "Event sent to the LAN server (HTTP {}).", respuesta->codigo);
    }
    return std::unexpected(mensaje_idioma("El servidor LAN devolvió HTTP {} al recibir telemetría.",
                                          "The LAN server returned HTTP {} on receiving telemetry.", respuesta->codigo));
}

// Builds the event, logs it locally and, when the settings allow, starts the send in the
// background. The results of both the log write and the send are dropped, so telemetry trouble
// does not reach the caller.
EventoTelemetria registrar_evento_telemetria(std::string_view modulo, std::string_view accion,
                                             std::string_view detalle, const ConfigUsuario& config) {
    const std::string servidor = normalizar_url_servidor(config.servidor_red_url);
    // version_suite is not assigned below and keeps the value a new EventoTelemetria starts with.
    EventoTelemetria evento;
    evento.timestamp_utc = fecha_utc_texto();
    evento.equipo = resolver_nombre_equipo(config.nombre_equipo_telemetria);
    evento.modulo = std::string(tabro::recortar(modulo));
    evento.accion = std::string(tabro::recortar(accion));
    evento.detalle = std::string(tabro::recortar(detalle));
    evento.modo_red = config.funciones_red_activas;
    // Settled before the log write, so the stored line carries it, and it also decides whether the
    // send below starts. It takes both network switches and an http(s) address.
    evento.sincronizado_red = config.funciones_red_activas && config.telemetria_red_activa && es_url_http(servidor);

    (void)guardar_evento_local(ruta_telemetria_local(), evento);

    // The job gets its own copies of the address and the event, because it runs on another thread
    // and may outlast this call.
    if (evento.sincronizado_red) {
        (void)iniciar_trabajo<std::monostate>(
            [servidor, evento](Emisor<std::monostate>&, std::stop_token parada) {
                (void)enviar_evento_telemetria_red(servidor, evento, std::move(parada));
            });
    }
    return evento;
}

}  // namespace velto
