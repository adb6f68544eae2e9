// The SQL workspace document (.vslk): its records, reading, writing and saving.
#include "velto_sulko_core/proyecto_vslk.hpp"

#include "tabro_core/archivo_memoria.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/tabla_json.hpp"
#include "tabro_core/texto.hpp"

#include <new>

namespace sulko {

namespace json = tabro::json;

namespace {

constexpr std::string_view kScriptInicial =
    "-- Escribe tus comandos SQL (Ctrl+Enter para ejecutar)\n"
    "SHOW TABLES;\n";

// nombre and sql carry kRequerido and descripcion does not, so a query without a description still
// fits the record.
constexpr json::CampoDe<ConsultaGuardada> kCamposConsulta[] = {
    json::campo<&ConsultaGuardada::nombre>("nombre", json::kRequerido),
    json::campo<&ConsultaGuardada::sql>("sql", json::kRequerido),
    json::campo<&ConsultaGuardada::descripcion>("descripcion"),
};
constexpr json::RegistroDe<ConsultaGuardada> kRegistroConsulta{"ConsultaGuardada", kCamposConsulta};

}  // namespace

// Both directions go through kRegistroConsulta, so a field added to that table is read and written
// alike.
void serializar(const ConsultaGuardada& c, json::Escritor& e) { json::escribir_registro(e, kRegistroConsulta, c); }
bool deserializar(json::Lector& l, ConsultaGuardada& c) { return json::leer_registro(l, kRegistroConsulta, c); }

namespace {

// Six members, written in this order.
constexpr json::CampoDe<ProyectoVslk> kCamposProyecto[] = {
    json::campo<&ProyectoVslk::version>("version", json::kRequerido),
    json::campo<&ProyectoVslk::nombre>("nombre"),
    json::campo<&ProyectoVslk::tablas>("tablas"),
    json::campo<&ProyectoVslk::script_sql>("script_sql"),
    json::campo<&ProyectoVslk::consultas_guardadas>("consultas_guardadas"),
    json::campo<&ProyectoVslk::borrador_json>("borrador_json"),
};
constexpr json::RegistroDe<ProyectoVslk> kRegistroProyecto{"ProyectoVslk", kCamposProyecto};

// 2^20 = 1,048,576 bytes, the piece size shared by a_json and guardar_archivo.
constexpr std::size_t kPieza = std::size_t{1} << 20;

// The writer fills a piece that stays in cache and hands it on once it holds kPieza bytes,
// for the text and the file alike.
template <class Destino>
void escribir_en_piezas(const ProyectoVslk& p, Destino&& destino) {
    json::escribir_en_piezas([&p](json::Escritor& e) { json::escribir_registro(e, kRegistroProyecto, p); }, destino,
                             kPieza);
}

}  // namespace

std::string_view script_inicial_vslk() { return kScriptInicial; }

// Only the name and the script are set; version keeps the default its struct declares, which has
// to equal kVersionSoportada or desde_json would reject the document once saved.
ProyectoVslk ProyectoVslk::nuevo() {
    ProyectoVslk p;
    p.nombre = "Espacio SQL Local";
    p.script_sql = std::string(kScriptInicial);
    return p;
}

std::expected<ProyectoVslk, ErrorTabla> ProyectoVslk::desde_json(std::string_view texto) {
    try {
        ProyectoVslk p;
        json::Lector l(texto);
        // terminar() runs only after the record has been read, and a failure of either is reported
        // from the same l.error().
        if (!json::leer_registro(l, kRegistroProyecto, p) || !l.terminar())
            return std::unexpected(ErrorTabla::json(l.error().texto()));
        // The match is exact, so a lower version is turned away just like a higher one. It comes
        // after the parse: malformed text of another version gives the JSON error instead.
        if (p.version != kVersionSoportada)
            return std::unexpected(ErrorTabla::version_incompatible(p.version, kVersionSoportada));
        // Every table is normalized before the caller gets the document, whether it came through
        // cargar_archivo or straight from a text.
        for (auto& [nombre, tabla] : p.tablas) tabla.normalizar();
        return p;
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::io("memoria insuficiente para leer el documento"));
    }
}

std::expected<ProyectoVslk, ErrorTabla> ProyectoVslk::cargar_archivo(const std::filesystem::path& ruta) {
    return tabro::leer_documento_utf8(ruta, [](std::string_view texto) { return desde_json(texto); });
}

std::expected<std::string, ErrorTabla> ProyectoVslk::a_json() const {
    try {
        std::string texto;
        // Pieces are appended in the order they arrive; growing the string may throw bad_alloc,
        // which becomes an error below.
        escribir_en_piezas(*this, [&texto](std::string_view pieza) { texto += pieza; });
        return texto;
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorTabla::json("memoria insuficiente para escribir el documento"));
    }
}

std::expected<void, ErrorTabla> ProyectoVslk::guardar_archivo(const std::filesystem::path& ruta) const {
    // A folder that cannot be made shows up as the write's own failure.
    (void)tabro::crear_carpetas_padre(ruta);
    // Pieces go straight to salida, so the whole text is never held in one string as a_json holds
    // it.
    return tabro::escribir_archivo_atomico(ruta, [this](tabro::SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        // Caught inside the callback, so running out of memory while writing pieces reaches
        // escribir_archivo_atomico as a returned error, not as an exception passing through it.
        try {
            escribir_en_piezas(*this, [&salida](std::string_view pieza) { salida.escribir(pieza); });
        } catch (const std::bad_alloc&) {
            return std::unexpected(ErrorTabla::json("memoria insuficiente para escribir el documento"));
        }
        return {};
    });
}

}  // namespace sulko
