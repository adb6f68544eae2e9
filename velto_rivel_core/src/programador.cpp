// Scheduled tasks in the user's crontab: the task's line (schedule, quoted command, the tag
// with its hex-encoded id), and registering, removing, finding and renaming it by reading
// the whole table with `crontab -l` and writing it back with `crontab -`.
#include "velto_rivel_core/programador.hpp"

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <vector>

#include "tabro_core/texto.hpp"

namespace rivel {

namespace fs = std::filesystem;

namespace {

// The day names written into the weekday field; argumentos_crear_tarea compares against them in
// upper case.
constexpr std::array<std::string_view, 7> kDias{"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// An 8-bit number: ASCII digits with at most one leading '+'.
std::optional<unsigned> numero_hora(std::string_view pieza) {
    // Only one sign is removed. std::from_chars takes no '+' and no minus for an unsigned type, so
    // \"++5\" and \"-5\" are refused.
    if (pieza.starts_with('+')) pieza.remove_prefix(1);
    if (pieza.empty()) return std::nullopt;
    unsigned valor = 0;
    const auto r = std::from_chars(pieza.data(), pieza.data() + pieza.size(), valor);
    // The end pointer check rejects trailing text such as \"30x\", and an overflowing number
    // arrives as an error code.
    if (r.ec != std::errc{} || r.ptr != pieza.data() + pieza.size() || valor > 255) return std::nullopt;
    return valor;
}

// Quotes a value for the shell. A single quote cannot be escaped inside single quotes, so the text
// is closed, an escaped quote added and the text reopened: it's becomes 'it'\\''s'.
std::string comillas_simples(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') {
            r += "'\\''";
        } else {
            r += c;
        }
    }
    r += '\'';
    return r;
}

bool tiene_salto(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The lines of a crontab text, without their line feeds.
std::vector<std::string_view> lineas(std::string_view texto) {
    std::vector<std::string_view> r;
    while (!texto.empty()) {
        const std::size_t fin = texto.find('\n');
        r.push_back(texto.substr(0, fin));
        if (fin == std::string_view::npos) break;
        texto.remove_prefix(fin + 1);
    }
    return r;
}

// Matches the tag at the end of the trimmed line. The leading \" # \" makes the whole name count,
// so a task whose name merely ends like another's is not taken for it.
bool es_linea_de(std::string_view linea, std::string_view nombre) {
    const std::string etiqueta = " # " + std::string(nombre);
    return tabro::recortar(linea).ends_with(etiqueta);
}

// Returns a reference to the argument or to one shared system runner, so a caller's runner must
// outlive its use.
const EjecutorCrontab& ejecutor_o_sistema(const EjecutorCrontab& e) {
    static const EjecutorCrontab kSistema = ejecutor_crontab_del_sistema();
    return e ? e : kSistema;
}

std::string unir_errores(const velto::ResultadoProceso& r) {
    std::string s(tabro::recortar(tabro::utf8_con_reemplazo(r.errores)));
    const std::string salida(tabro::recortar(tabro::utf8_con_reemplazo(r.salida)));
    if (!salida.empty()) {
        if (!s.empty()) s += ' ';
        s += salida;
    }
    return s;
}

// The user's table; empty when the user has none yet.
std::expected<std::string, std::string> leer_tabla(const EjecutorCrontab& ejecutor) {
    auto r = ejecutor({"crontab", {"-l"}, std::nullopt});
    if (!r) return std::unexpected(std::string(kTextosCron.sin_programa) + r.error());
    // A table read only in part would be written back without its end.
    if (r->codigo == 0 && r->salida_truncada) {
        return std::unexpected(std::string(kTextosCron.error_programa) + "la tabla de crontab es demasiado grande.");
    }
    // A zero exit code with complete output is the only case where the text is used as the table.
    if (r->codigo == 0) return std::move(r->salida);
    // crontab reports a missing table as an error; recognising its message lets the first task be
    // registered. Other failures must stay errors, or the following write would replace a table
    // that could not be read.
    if (r->errores.find("no crontab for") != std::string::npos) return std::string();
    return std::unexpected(std::string(kTextosCron.error_programa) + unir_errores(*r));
}

std::expected<void, std::string> escribir_tabla(const EjecutorCrontab& ejecutor, std::string tabla) {
    // crontab expects the last line to end in a line feed. An empty table stays empty, which is
    // what remains after removing the only line.
    if (!tabla.empty() && !tabla.ends_with('\n')) tabla += '\n';
    velto::PeticionProceso p{"crontab", {"-"}, std::move(tabla)};
    auto r = ejecutor(p);
    if (!r) return std::unexpected(std::string(kTextosCron.sin_programa) + r.error());
    if (r->codigo != 0) return std::unexpected(std::string(kTextosCron.error_programa) + unir_errores(*r));
    return {};
}

// The table without the lines of `nombre`; `habia` tells whether it had one.
std::string tabla_sin(std::string_view tabla, std::string_view nombre, bool& habia) {
    std::string r;
    habia = false;
    for (std::string_view l : lineas(tabla)) {
        if (es_linea_de(l, nombre)) {
            habia = true;
            continue;
        }
        r += l;
        r += '\n';
    }
    return r;
}

}  // namespace

std::string normalizar_identificador(std::string_view texto) {
    std::string r;
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const char c = texto[pos];
        const std::size_t inicio = pos;
        tabro::siguiente_codigo(texto, pos);
        // A character of several bytes becomes a single underscore, because the position advances
        // by whole code points: \"año-1\" gives \"a_o-1\".
        r += pos == inicio + 1 && (tabro::es_alfanumerico_ascii(c) || c == '-') ? c : '_';
    }
    return r;
}

std::string identificador_tarea_windows(std::string_view texto) {
    std::string r = normalizar_identificador(tabro::recortar(texto));
    return r.empty() ? std::string("velto_tarea") : r;
}

std::string nombre_tarea_windows(std::string_view id) { return "VudivVelto\\VeltoRivel_" + identificador_tarea_windows(id); }

// Hex keeps the id to digits and letters, so it needs no quoting in the crontab line: \"a-1\"
// becomes \"612d31\".
std::string codificar_id_hex(std::string_view id) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string r;
    r.reserve(id.size() * 2);
    // unsigned char matters: a negative char would shift to a negative index into the digit table.
    for (unsigned char c : id) {
        r += kHex[c >> 4];
        r += kHex[c & 0xF];
    }
    return r;
}

// Reverses codificar_id_hex. Odd length or a non-hex digit gives nullopt, while an empty text
// decodes to an empty id.
std::optional<std::string> decodificar_id_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string r;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int alto = tabro::valor_hex(hex[i]);
        const int bajo = tabro::valor_hex(hex[i + 1]);
        if (alto < 0 || bajo < 0) return std::nullopt;
        r += static_cast<char>(alto * 16 + bajo);
    }
    return r;
}

EntornoCron EntornoCron::actual() {
    // cron starts jobs with a minimal environment, so these values are captured now and written
    // into the line. An unset variable adds no assignment.
    return {velto::variable_entorno("APPDATA"), velto::variable_entorno("XDG_CONFIG_HOME")};
}

std::expected<std::string, std::string> argumentos_crear_tarea(const TareaProgramadaRivel& tarea,
                                                               const fs::path& programa, const EntornoCron& entorno) {
    if (tarea.frecuencia == FrecuenciaTarea::Manual) return std::unexpected(std::string(kTextosCron.solo_manual));
    const std::string_view hora = tabro::recortar(tarea.hora_hhmm);
    const std::size_t dos_puntos = hora.find(':');
    // Exactly one colon is accepted, so a time with seconds is refused.
    if (dos_puntos == std::string_view::npos || hora.find(':', dos_puntos + 1) != std::string_view::npos) {
        return std::unexpected("La hora debe tener formato HH:MM (24 horas, ej. 08:30).");
    }
    const auto h = numero_hora(hora.substr(0, dos_puntos));
    const auto m = numero_hora(hora.substr(dos_puntos + 1));
    if (!h || !m) return std::unexpected("Hora inválida; usa dígitos HH:MM.");
    // Both parts are validated even for the hourly frequency, which then uses only the minute.
    if (*h > 23 || *m > 59) return std::unexpected("La hora debe estar entre 00:00 y 23:59.");

    std::string tiempo;
    // cron puts the minute before the hour: 08:30 on \"fri\" gives \"30 08 * * FRI\". An unknown
    // weekday becomes MON.
    switch (tarea.frecuencia) {
        case FrecuenciaTarea::CadaHora: tiempo = fmt::format("{:02} * * * *", *m); break;
        case FrecuenciaTarea::Diaria: tiempo = fmt::format("{:02} {:02} * * *", *m, *h); break;
        case FrecuenciaTarea::Semanal: {
            const std::string dia = tabro::a_mayusculas(tabro::recortar(tarea.dia_semana));
            const bool valido = std::ranges::find(kDias, dia) != kDias.end();
            tiempo = fmt::format("{:02} {:02} * * {}", *m, *h, valido ? dia : std::string("MON"));
            break;
        }
        default: {
            // Limiting the day to 28 makes the task run in every month, February included.
            const unsigned dia = std::clamp<unsigned>(tarea.dia_mes, 1, 28);
            tiempo = fmt::format("{:02} {:02} {} * *", *m, *h, dia);
        }
    }

    const std::string ruta = programa.string();
    const auto valor = [](const std::optional<std::string>& v) { return v.value_or(""); };
    // A crontab entry is one line, so a line break would split it. The id needs no such test: it
    // enters hex-encoded and as a normalised name.
    if (tiene_salto(ruta) || tiene_salto(valor(entorno.appdata)) || tiene_salto(valor(entorno.xdg_config_home))) {
        return std::unexpected("La ruta del programa o de la configuración tiene un salto de línea y no cabe en cron.");
    }
    std::string orden;
    if (entorno.appdata) orden += "APPDATA=" + comillas_simples(*entorno.appdata) + ' ';
    if (entorno.xdg_config_home) orden += "XDG_CONFIG_HOME=" + comillas_simples(*entorno.xdg_config_home) + ' ';
    orden += comillas_simples(ruta) + " --ejecutar-tarea-hex " + codificar_id_hex(tarea.id);
    // cron turns a bare '%' into a line break.
    std::string escapada;
    for (char c : orden) {
        if (c == '%') escapada += '\\';
        escapada += c;
    }
    // The tag follows the command as a shell comment. It is added after the '%' escaping, which it
    // does not need because normalised names contain no '%'.
    return tiempo + ' ' + escapada + " # " + nombre_tarea_windows(tarea.id);
}

EjecutorCrontab ejecutor_crontab_del_sistema() {
    return [](const velto::PeticionProceso& p) { return velto::ejecutar_proceso(p); };
}

std::expected<std::string, std::string> registrar_tarea_en_windows(const TareaProgramadaRivel& tarea,
                                                                   const fs::path& programa,
                                                                   const EntornoCron& entorno,
                                                                   const EjecutorCrontab& ejecutor) {
    // The line is built first, so invalid task data fails before crontab is run.
    auto linea = argumentos_crear_tarea(tarea, programa, entorno);
    if (!linea) return std::unexpected(linea.error());
    const EjecutorCrontab& e = ejecutor_o_sistema(ejecutor);
    auto tabla = leer_tabla(e);
    if (!tabla) return std::unexpected(tabla.error());
    const std::string nombre = nombre_tarea_windows(tarea.id);
    bool habia = false;
    // Dropping any earlier line of the task before appending makes registering again an update
    // instead of a duplicate.
    std::string nueva = tabla_sin(*tabla, nombre, habia) + *linea + '\n';
    if (auto r = escribir_tabla(e, std::move(nueva)); !r) return std::unexpected(r.error());
    // fmt::runtime defers the format check to run time, so a malformed message text would throw
    // here.
    return fmt::format(fmt::runtime(kTextosCron.registrada), nombre);
}

std::expected<std::string, std::string> eliminar_tarea_de_windows(std::string_view id, const EjecutorCrontab& ejecutor) {
    const EjecutorCrontab& e = ejecutor_o_sistema(ejecutor);
    auto tabla = leer_tabla(e);
    if (!tabla) return std::unexpected(tabla.error());
    const std::string nombre = nombre_tarea_windows(id);
    bool habia = false;
    std::string nueva = tabla_sin(*tabla, nombre, habia);
    // With no matching line the table is not written back.
    if (!habia) return std::unexpected(std::string(kTextosCron.error_eliminar) + "la tarea no tiene línea en crontab.");
    if (auto r = escribir_tabla(e, std::move(nueva)); !r) {
        return std::unexpected(std::string(kTextosCron.error_eliminar) + r.error());
    }
    return fmt::format(fmt::runtime(kTextosCron.eliminada), nombre);
}

std::optional<std::string> consultar_tarea_en_windows(std::string_view id, const EjecutorCrontab& ejecutor) {
    const EjecutorCrontab& e = ejecutor_o_sistema(ejecutor);
    auto r = e({"crontab", {"-l"}, std::nullopt});
    // nullopt means crontab could not be run at all; a nonzero exit, such as when the user has no
    // table, counts as not registered.
    if (!r) return std::nullopt;
    if (r->codigo != 0) return std::string(kTextosCron.no_registrada);
    const std::string nombre = nombre_tarea_windows(id);
    for (std::string_view l : lineas(r->salida)) {
        if (es_linea_de(l, nombre)) return tabro::utf8_con_reemplazo(tabro::recortar(l));
    }
    return std::string(kTextosCron.no_registrada);
}

// Removal and replacement are prepared in memory and written once, so an invalid schedule returns
// its error with the old line still in place.
std::expected<std::string, std::string> renombrar_tarea_en_cron(std::string_view id_anterior,
                                                                const TareaProgramadaRivel& tarea,
                                                                const fs::path& programa, const EntornoCron& entorno,
                                                                const EjecutorCrontab& ejecutor) {
    const EjecutorCrontab& e = ejecutor_o_sistema(ejecutor);
    auto tabla = leer_tabla(e);
    if (!tabla) return std::unexpected(tabla.error());
    bool habia = false;
    std::string nueva = tabla_sin(*tabla, nombre_tarea_windows(id_anterior), habia);
    // A task without a line is reported as a normal result, and no new line is created for it.
    if (!habia) return std::string(kTextosCron.no_registrada);
    std::string mensaje = fmt::format(fmt::runtime(kTextosCron.eliminada), nombre_tarea_windows(id_anterior));
    // A task changed to manual only loses its old line, and the removal message stands.
    if (tarea.frecuencia != FrecuenciaTarea::Manual) {
        auto linea = argumentos_crear_tarea(tarea, programa, entorno);
        if (!linea) return std::unexpected(linea.error());
        bool otra = false;
        // Lines already under the new id are removed too, so the renamed task ends up with one
        // line.
        nueva = tabla_sin(nueva, nombre_tarea_windows(tarea.id), otra) + *linea + '\n';
        mensaje = fmt::format(fmt::runtime(kTextosCron.registrada), nombre_tarea_windows(tarea.id));
    }
    if (auto r = escribir_tabla(e, std::move(nueva)); !r) return std::unexpected(r.error());
    return mensaje;
}

}  // namespace rivel
