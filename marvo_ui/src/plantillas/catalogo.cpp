// The template catalogue document: one table of members drives both the strict reader
// and the pretty writer.
#include "marvo_ui/plantillas.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <array>

namespace marvo {

namespace fs = std::filesystem;
namespace json = tabro::json;

namespace {

// Converts the catalogue between JSON text and ArchivoCatalogoJson, and gives each thumbnail kind
// its stored name and its two labels. Nested values go through the deserializar and serializar
// overloads, so an entry's members and a kind's name are handled from the same tables in both
// directions. Reading and writing a whole document both insist on valid UTF-8 and report a failure
// as text. The folder reader at the end reduces a failed read or parse to an empty optional.
struct DatosMiniatura {
    std::string_view nombre;
    std::string_view etiqueta;
    std::string_view etiqueta_en;
};

// Indexed by the numeric value of MiniaturaPlantilla, so the rows must keep the enum's order. The
// assertion below checks only how many there are: two swapped rows would still compile and give
// each kind the other's name. The first column is what catalogues store, so changing it leaves
// saved files holding a name the table no longer has.
constexpr DatosMiniatura kMiniaturas[] = {
    {"Tabla", "Tabla tabular", "Table"},
    {"Presupuesto", "Presupuesto / Gráfica", "Budget / Chart"},
    {"Finanzas", "Control financiero", "Financial control"},
    {"Factura", "Factura / Cotización", "Invoice / Quote"},
    {"Calendario", "Calendario / Planificador", "Calendar / Planner"},
    {"Formulario", "Formulario guiado", "Guided form"},
    {"Auditoria", "Auditoría comparativa", "Comparative audit"},
    {"Dashboard", "Dashboard BI", "BI dashboard"},
    {"Sql", "Consulta SQL", "SQL query"},
    {"Reporte", "Reporte ejecutivo", "Executive report"},
    {"Flujo", "Flujo ETL", "ETL flow"},
    {"DocumentoEnBlanco", "En blanco", "Blank"},
};
static_assert(std::size(kMiniaturas) == kNumMiniaturas);

// Position i holds the name of kind i. It is derived from the table at compile time, so the names
// read and the names written cannot drift apart.
constexpr auto kNombresMiniatura = [] {
    std::array<std::string_view, kNumMiniaturas> n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = kMiniaturas[i].nombre;
    return n;
}();

}  // namespace

// The index is unchecked: the value must be a declared kind.
std::string_view nombre_miniatura(MiniaturaPlantilla m) { return kMiniaturas[static_cast<std::size_t>(m)].nombre; }

std::string_view etiqueta_miniatura(MiniaturaPlantilla m, bool ingles) {
    const DatosMiniatura& d = kMiniaturas[static_cast<std::size_t>(m)];
    return ingles ? d.etiqueta_en : d.etiqueta;
}

// The kind as its variant name, or {"Name": null}; the case of the name counts.
bool deserializar(json::Lector& l, MiniaturaPlantilla& m) { return json::leer_nombre(l, kNombresMiniatura, m); }
void serializar(MiniaturaPlantilla m, json::Escritor& e) { e.cadena(nombre_miniatura(m)); }

namespace {

// Only nombre and archivo are marked as required, so {"nombre": "A", "archivo": "a.csv"} is a
// complete entry.
constexpr json::CampoDe<RegistroCatalogoJson> kCamposRegistro[] = {
    json::campo<&RegistroCatalogoJson::nombre>("nombre", json::kRequerido),
    json::campo<&RegistroCatalogoJson::descripcion>("descripcion"),
    json::campo<&RegistroCatalogoJson::categoria>("categoria"),
    json::campo<&RegistroCatalogoJson::archivo>("archivo", json::kRequerido),
    json::campo<&RegistroCatalogoJson::miniatura>("miniatura"),
    json::campo<&RegistroCatalogoJson::modulo_sugerido>("modulo_sugerido"),
};
constexpr json::RegistroDe<RegistroCatalogoJson> kRegistro{"RegistroCatalogoJson", kCamposRegistro};

}  // namespace

bool deserializar(json::Lector& l, RegistroCatalogoJson& r) { return json::leer_registro(l, kRegistro, r); }
void serializar(const RegistroCatalogoJson& r, json::Escritor& e) { json::escribir_registro(e, kRegistro, r); }

namespace {

constexpr json::CampoDe<ArchivoCatalogoJson> kCamposArchivo[] = {
    json::campo<&ArchivoCatalogoJson::version>("version"),
    json::campo<&ArchivoCatalogoJson::plantillas>("plantillas"),
};
constexpr json::RegistroDe<ArchivoCatalogoJson> kArchivo{"ArchivoCatalogoJson", kCamposArchivo};

// The optional member is checked only when present; miniatura needs no check because its written
// name comes from the table above.
bool textos_utf8(const RegistroCatalogoJson& r) {
    return tabro::utf8_valido(r.nombre) && tabro::utf8_valido(r.descripcion) && tabro::utf8_valido(r.categoria) &&
           tabro::utf8_valido(r.archivo) && (!r.modulo_sugerido || tabro::utf8_valido(*r.modulo_sugerido));
}

}  // namespace

std::expected<ArchivoCatalogoJson, std::string> ArchivoCatalogoJson::leer(std::string_view texto) {
    // Strings are checked by the reader; this also refuses stray bytes between tokens.
    if (!tabro::utf8_valido(texto)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    // The root is read with kArchivo directly; its entries then go through the overload for
    // RegistroCatalogoJson.
    auto r = json::leer_documento<ArchivoCatalogoJson>(
        texto, [](json::Lector& l, ArchivoCatalogoJson& a) { return json::leer_registro(l, kArchivo, a); });
    if (!r) return std::unexpected(r.error().texto());
    return std::move(*r);
}

// The check covers all entries before any output is built, so the caller gets a whole document or
// a message, not a partial text.
std::expected<std::string, std::string> ArchivoCatalogoJson::serializar() const {
    // What the reader would refuse is never written.
    for (const RegistroCatalogoJson& r : plantillas)
        if (!textos_utf8(r)) return std::unexpected(std::string("texto no válido en UTF-8 en la plantilla"));
    return json::escribir_documento([&](json::Escritor& e) { json::escribir_registro(e, kArchivo, *this); });
}

// A missing catalogue and a malformed one look the same to the caller. That suits listing a
// folder, which goes on without a catalogue; code about to write one has to tell the two cases
// apart itself, as guardar_como_plantilla_personal does.
std::optional<ArchivoCatalogoJson> leer_catalogo_carpeta(const fs::path& carpeta) {
    auto texto = tabro::leer_archivo(carpeta / kArchivoCatalogo, kLimiteCatalogo);
    if (!texto) return std::nullopt;
    auto catalogo = ArchivoCatalogoJson::leer(*texto);
    if (!catalogo) return std::nullopt;
    return std::move(*catalogo);
}

}  // namespace marvo
