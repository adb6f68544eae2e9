// The .vctr document: its records, reading and saving, and the reconciliation decisions
// it keeps by row pair.
#include "velto_cotra_core/documento.hpp"

#include "velto_cotra_core/comparacion.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/tabla_json.hpp"

#include <array>
#include <limits>
#include <map>
#include <new>
#include <utility>

namespace cotra {

namespace json = tabro::json;

namespace {

// Keeps a comparison as a JSON document and brings it back. One field table per record drives both
// writing and reading. The comparison result is not stored: abrir_comparacion loads the project,
// checks the size of its keys, compares the two tables again and then lays the saved decisions
// over the new rows by row pair. Saving goes the other way, from a copy of the project with its
// decisions noted to the text and the file. Load and save failures return as a message in
// std::expected.
constexpr std::string_view kErrorLeer = "Error al leer archivo .vctr: ";
constexpr std::string_view kErrorEstructura = "El archivo .vctr no tiene una estructura válida: ";
constexpr std::string_view kErrorGuardar = "Error al guardar archivo .vctr: ";

// Writing indexes this array by the enum's numeric value, and reading uses the position found here
// as an index into kDecisiones. Both arrays and the enum must keep one order, or a decision would
// be saved under another's name.
constexpr std::array<std::string_view, 3> kNombresDecision = {"UsarA", "UsarB", "Omitir"};
constexpr DecisionConciliacion kDecisiones[] = {DecisionConciliacion::UsarA, DecisionConciliacion::UsarB,
                                                DecisionConciliacion::Omitir};

// A tolerance that is not finite is written as null; null reads back as not-a-number
// (which compares as 0), so a document the program wrote always opens again.
struct FormatoTolerancia {
    // Null is tried first and becomes NaN. comparar_tablas keeps a tolerance only if t >= 0.0,
    // which is false for NaN, so it ends as 0.
    static bool leer(json::Lector& l, double& v) {
        bool nulo = false;
        if (!l.leer_nulo_si_hay(nulo)) return false;
        if (nulo) {
            v = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        return l.leer_f64(v);
    }
    static void escribir(json::Escritor& e, double v) { e.numero(v); }
};

// A table with all seven of its members, the empty formula maps too ("{}"); read by the
// table core's own reader.
struct FormatoTabla {
    static bool leer(json::Lector& l, tabro::TablaDatos& t) { return tabro::deserializar_tabla(l, t); }
    // Cells and column types go through the table core's serializers, because leer hands the whole
    // object to that core's reader.
    static void escribir(json::Escritor& e, const tabro::TablaDatos& t) {
        e.abrir_objeto();
        e.clave("nombre_archivo");
        e.cadena(t.nombre_archivo);
        e.clave("encabezados");
        json::Formato<std::vector<std::string>>::escribir(e, t.encabezados);
        e.clave("filas");
        e.abrir_arreglo();
        for (std::size_t i = 0; i < t.filas.size(); ++i) {
            const auto& fila = t.filas[i];
            // A row is written at its own length, without padding to the number of headers.
            e.abrir_arreglo();
            for (const tabro::ValorCelda& c : fila) tabro::serializar_celda(c, e);
            e.cerrar_arreglo();
        }
        e.cerrar_arreglo();
        e.clave("tipos_columnas");
        e.abrir_arreglo();
        for (const tabro::TipoColumna tipo : t.tipos_columnas) tabro::serializar_tipo_columna(tipo, e);
        e.cerrar_arreglo();
        e.clave("simbolo_moneda");
        e.cadena(t.simbolo_moneda);
        e.clave("formulas_columna");
        json::Formato<std::map<std::uint64_t, std::string>>::escribir(e, t.formulas_columna);
        e.clave("formulas_celda");
        json::Formato<std::map<std::string, std::string>>::escribir(e, t.formulas_celda);
        e.cerrar_objeto();
    }
};

// Each string is the member's name in the file, so changing one changes the format, while renaming
// the C++ member alone does not.
constexpr json::CampoDe<OpcionesComparacion> kCamposOpciones[] = {
    json::campo<&OpcionesComparacion::columnas_clave>("columnas_clave"),
    json::campo<&OpcionesComparacion::ignorar_mayusculas>("ignorar_mayusculas"),
    json::campo<&OpcionesComparacion::recortar_espacios>("recortar_espacios"),
    json::campo<&OpcionesComparacion::tolerancia_numerica, FormatoTolerancia>("tolerancia_numerica"),
    json::campo<&OpcionesComparacion::reportar_columnas_extras>("reportar_columnas_extras"),
    json::campo<&OpcionesComparacion::columnas_ignoradas>("columnas_ignoradas"),
};
constexpr json::RegistroDe<OpcionesComparacion> kRegistroOpciones{"OpcionesComparacion", kCamposOpciones};

// Only the decision is marked as required: a row found in one table alone has no index for the
// other side.
constexpr json::CampoDe<DecisionGuardada> kCamposDecision[] = {
    json::campo<&DecisionGuardada::fila_base>("fila_base"),
    json::campo<&DecisionGuardada::fila_comparada>("fila_comparada"),
    json::campo<&DecisionGuardada::decision>("decision", json::kRequerido),
};
constexpr json::RegistroDe<DecisionGuardada> kRegistroDecision{"DecisionGuardada", kCamposDecision};

// Both tables name FormatoTabla explicitly, so they are written with all their members. The list
// of decisions is empty when every row keeps UsarA.
constexpr json::CampoDe<ProyectoVctr> kCamposProyecto[] = {
    json::campo<&ProyectoVctr::version>("version", json::kRequerido),
    json::campo<&ProyectoVctr::nombre>("nombre", json::kRequerido),
    json::campo<&ProyectoVctr::ruta_base>("ruta_base"),
    json::campo<&ProyectoVctr::ruta_comparada>("ruta_comparada"),
    json::campo<&ProyectoVctr::tabla_base, FormatoTabla>("tabla_base", json::kRequerido),
    json::campo<&ProyectoVctr::tabla_comparada, FormatoTabla>("tabla_comparada", json::kRequerido),
    json::campo<&ProyectoVctr::opciones>("opciones", json::kRequerido),
    json::campo<&ProyectoVctr::decisiones_conciliacion>("decisiones_conciliacion", json::kOmitidoSiVacio),
};
constexpr json::RegistroDe<ProyectoVctr> kRegistroProyecto{"ProyectoVctr", kCamposProyecto};

using ParFilas = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;

}  // namespace

// There is no range check: d must be one of the three named decisions, as its value is the array
// index.
void serializar(DecisionConciliacion d, json::Escritor& e) { e.cadena(kNombresDecision[static_cast<std::size_t>(d)]); }

bool deserializar(json::Lector& l, DecisionConciliacion& d) {
    std::size_t i = 0;
    if (!json::leer_variante(l, kNombresDecision, i)) return false;
    d = kDecisiones[i];
    return true;
}

// In this pair and the two below, writer and reader share one field table, so a field added there
// is handled in both directions.
void serializar(const OpcionesComparacion& o, json::Escritor& e) { json::escribir_registro(e, kRegistroOpciones, o); }
bool deserializar(json::Lector& l, OpcionesComparacion& o) { return json::leer_registro(l, kRegistroOpciones, o); }
void serializar(const DecisionGuardada& d, json::Escritor& e) { json::escribir_registro(e, kRegistroDecision, d); }
bool deserializar(json::Lector& l, DecisionGuardada& d) { return json::leer_registro(l, kRegistroDecision, d); }
void serializar(const ProyectoVctr& p, json::Escritor& e) { json::escribir_registro(e, kRegistroProyecto, p); }
bool deserializar(json::Lector& l, ProyectoVctr& p) { return json::leer_registro(l, kRegistroProyecto, p); }

ProyectoVctr ProyectoVctr::nuevo() {
    ProyectoVctr p;
    p.version = 1;
    p.nombre = "Nueva comparación";
    const auto simbolo = tabro::simbolo_moneda_por_defecto();
    // Both tables start with no columns and no rows, and share one currency symbol.
    p.tabla_base = tabro::TablaDatos::con_filas_vacias("Base_A", {}, 0, tabro::TipoColumna::Automatico, simbolo);
    p.tabla_comparada =
        tabro::TablaDatos::con_filas_vacias("Comparada_B", {}, 0, tabro::TipoColumna::Automatico, simbolo);
    // With 0.001, 10 and 10.0005 count as equal, while 10 and 10.002 are a change.
    p.opciones.tolerancia_numerica = 0.001;
    return p;
}

std::expected<ProyectoVctr, std::string> ProyectoVctr::desde_json(std::string_view texto) {
    // The lambda selects the overload for ProyectoVctr; the overloaded name could not be passed on
    // its own.
    auto p = json::leer_documento<ProyectoVctr>(texto, [](json::Lector& l, ProyectoVctr& v) { return deserializar(l, v); });
    if (!p) return std::unexpected(std::string(kErrorEstructura) + p.error().texto());
    return std::move(*p);
}

std::expected<ProyectoVctr, std::string> ProyectoVctr::cargar(const std::filesystem::path& ruta) {
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) return std::unexpected(std::string(kErrorLeer) + bytes.error().detalle);
    // A structure error already carries its own prefix from desde_json, so it is returned without
    // kErrorLeer.
    return desde_json(*bytes);
}

std::string ProyectoVctr::a_json() const {
    return json::escribir_documento([this](json::Escritor& e) { serializar(*this, e); });
}

std::expected<void, std::string> ProyectoVctr::guardar(const std::filesystem::path& ruta) const {
    // The whole text is built before the write is called, so a failure while building it leaves
    // the file untouched.
    auto escrito = tabro::escribir_archivo_atomico(ruta, a_json());
    if (!escrito) return std::unexpected(std::string(kErrorGuardar) + escrito.error().detalle);
    return {};
}

// The decisions go by row position in `resultado`, so both must come from the same comparison.
// UsarA is not stored, because restaurar_decisiones starts every row with it.
void anotar_decisiones(ProyectoVctr& proyecto, const ResultadoComparacion& resultado,
                       const std::vector<DecisionConciliacion>& decisiones) {
    // Clearing first makes a repeated call replace the earlier list instead of adding to it.
    proyecto.decisiones_conciliacion.clear();
    for (std::size_t k = 0; k < resultado.filas.size(); ++k) {
        const DecisionConciliacion d = decision_de_fila(decisiones, k);
        if (d == DecisionConciliacion::UsarA) continue;
        const FilaComparada& f = resultado.filas[k];
        proyecto.decisiones_conciliacion.push_back({f.fila_base, f.fila_comparada, d});
    }
}

// Returns one decision per row of `resultado`. Matching by row pair rather than by position lets a
// decision follow its pair if the order of the result changes; a saved pair that no longer occurs
// is dropped.
std::vector<DecisionConciliacion> restaurar_decisiones(const ProyectoVctr& proyecto,
                                                       const ResultadoComparacion& resultado) {
    std::vector<DecisionConciliacion> decisiones(resultado.filas.size(), DecisionConciliacion::UsarA);
    if (proyecto.decisiones_conciliacion.empty()) return decisiones;
    std::map<ParFilas, DecisionConciliacion> por_par;
    // If a pair is saved twice, the later entry wins. An absent index is part of the map key, so
    // (3, none) and (3, 3) stay apart.
    for (const DecisionGuardada& d : proyecto.decisiones_conciliacion) por_par[{d.fila_base, d.fila_comparada}] = d.decision;
    for (std::size_t k = 0; k < resultado.filas.size(); ++k) {
        const FilaComparada& f = resultado.filas[k];
        auto it = por_par.find({f.fila_base, f.fila_comparada});
        if (it != por_par.end()) decisiones[k] = it->second;
    }
    return decisiones;
}

// The keys can outgrow the file because a key name repeated in the options adds its column's text
// again for only a few bytes of JSON. Without usable keys bytes_claves gives 0 and the test
// passes.
bool claves_en_proporcion(const ProyectoVctr& proyecto, std::size_t bytes_archivo) {
    // Keys of any document the program writes take at most about twice its bytes (a cell
    // costs more in the file than in its key); the fixed part serves small files.
    constexpr std::size_t kHolgura = std::size_t{64} << 20;
    const std::size_t bytes = bytes_claves(proyecto.tabla_base, proyecto.tabla_comparada, proyecto.opciones);
    // The subtraction runs only above kHolgura, so it cannot wrap, and dividing by 4 avoids
    // overflow from multiplying the file size. A 10 MiB file allows about 64 + 40 = 104 MiB of
    // keys.
    return bytes <= kHolgura || (bytes - kHolgura) / 4 <= bytes_archivo;
}

std::expected<ComparacionAbierta, std::string> abrir_comparacion(const std::filesystem::path& ruta) {
    // A document too large for memory ends in a text, as any other that cannot be opened.
    const auto sin_memoria = [&ruta] {
        return std::unexpected("Memoria insuficiente para abrir la comparación '" + ruta.filename().string() + "'.");
    };
    try {
        auto proyecto = ProyectoVctr::cargar(ruta);
        if (!proyecto) return std::unexpected(proyecto.error());
        std::error_code ec;
        const std::uintmax_t bytes_archivo = std::filesystem::file_size(ruta, ec);
        // This must come before the comparison, which is what builds the keys. If the file size
        // cannot be read it counts as 0, leaving just the fixed allowance.
        if (!claves_en_proporcion(*proyecto, ec ? 0 : static_cast<std::size_t>(bytes_archivo))) return sin_memoria();
        // The project is moved here, so the steps after it read abierta.proyecto and no longer
        // `proyecto`.
        ComparacionAbierta abierta{std::move(*proyecto), {}, {}};
        abierta.resultado =
            comparar_tablas(abierta.proyecto.tabla_base, abierta.proyecto.tabla_comparada, abierta.proyecto.opciones);
        // Needs the finished result, whose rows supply the pairs to look up.
        abierta.decisiones = restaurar_decisiones(abierta.proyecto, abierta.resultado);
        return abierta;
    } catch (const std::bad_alloc&) {
        // By now the locals of the try block are destroyed, so their memory is free again for
        // building the message.
        return sin_memoria();
    }
}

std::expected<void, std::string> guardar_comparacion(const ProyectoVctr& proyecto,
                                                     const ResultadoComparacion& resultado,
                                                     const std::vector<DecisionConciliacion>& decisiones,
                                                     const std::filesystem::path& ruta) {
    // A copy of a table shares its rows with the original: this copies no cell.
    ProyectoVctr con_decisiones = proyecto;
    // Replaces the list in the copy only; the caller's project keeps the decisions it had.
    anotar_decisiones(con_decisiones, resultado, decisiones);
    return con_decisiones.guardar(ruta);
}

}  // namespace cotra
