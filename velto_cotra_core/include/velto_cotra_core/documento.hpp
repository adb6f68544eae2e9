// The comparison document (.vctr): both tables whole, their paths, a name, the format
// version, the options and the reconciliation decisions the user made; its JSON form both
// ways, reading and saving a file, and the blank and sample documents.
#pragma once

#include "velto_cotra_core/modelo.hpp"

#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cotra {

// One reconciliation decision other than the default, kept by the pair of rows it was
// made for: after the comparison runs again on open, it finds its result row by that pair.
struct DecisionGuardada {
    std::optional<std::size_t> fila_base;
    std::optional<std::size_t> fila_comparada;
    DecisionConciliacion decision = DecisionConciliacion::UsarA;

    friend bool operator==(const DecisionGuardada&, const DecisionGuardada&) = default;
};

struct ProyectoVctr {
    std::uint32_t version = 1;
    std::string nombre;
    std::optional<std::string> ruta_base;
    std::optional<std::string> ruta_comparada;
    tabro::TablaDatos tabla_base;
    tabro::TablaDatos tabla_comparada;
    OpcionesComparacion opciones;
    // Written as the member "decisiones_conciliacion" only when not empty, after the seven
    // members every reader knows; readers that do not know it skip it.
    std::vector<DecisionGuardada> decisiones_conciliacion;

    // The blank comparison: "Nueva comparación", two one-column tables without rows.
    static ProyectoVctr nuevo();

    // Errors: "Error al leer archivo .vctr: ..." or
    // "El archivo .vctr no tiene una estructura válida: <reader's message> at line L column C".
    static std::expected<ProyectoVctr, std::string> cargar(const std::filesystem::path& ruta);
    // The document from its text; the structure message on failure.
    static std::expected<ProyectoVctr, std::string> desde_json(std::string_view texto);
    // The text: two-blank indent, no final line break.
    std::string a_json() const;
    // Writes the text atomically: a failure leaves the previous file whole.
    // Error: "Error al guardar archivo .vctr: <system's error>".
    std::expected<void, std::string> guardar(const std::filesystem::path& ruta) const;

    friend bool operator==(const ProyectoVctr&, const ProyectoVctr&) = default;
};

// The built-in inventory audit, October against November, keyed by SKU.
ProyectoVctr crear_tablas_ejemplo();

// Keeps in the document the decisions of `resultado`'s rows that are not UsarA, each under
// its row pair, in place of those it held.
void anotar_decisiones(ProyectoVctr& proyecto, const ResultadoComparacion& resultado,
                       const std::vector<DecisionConciliacion>& decisiones);
// One decision per row of `resultado`: the stored decision of its row pair, else UsarA.
std::vector<DecisionConciliacion> restaurar_decisiones(const ProyectoVctr& proyecto,
                                                       const ResultadoComparacion& resultado);

// Whether comparing the tables of a document read from `bytes_archivo` bytes builds its key
// texts (bytes_claves) within memory in proportion to the file. A key list that names one
// column thousands of times over rows without cells would otherwise need gigabytes.
bool claves_en_proporcion(const ProyectoVctr& proyecto, std::size_t bytes_archivo);

// A document opened as the open job opens it: read, its tables compared with its options,
// and its stored decisions put back on the rows of that result. A document whose keys are
// out of proportion (claves_en_proporcion) is refused as one too large for memory.
struct ComparacionAbierta {
    ProyectoVctr proyecto;
    ResultadoComparacion resultado;
    std::vector<DecisionConciliacion> decisiones;
};
std::expected<ComparacionAbierta, std::string> abrir_comparacion(const std::filesystem::path& ruta);

// Saves the document with the decisions made on `resultado`'s rows (the window's list), so
// that a save that reports success holds what the user decided. `proyecto` is not changed.
std::expected<void, std::string> guardar_comparacion(const ProyectoVctr& proyecto,
                                                     const ResultadoComparacion& resultado,
                                                     const std::vector<DecisionConciliacion>& decisiones,
                                                     const std::filesystem::path& ruta);

void serializar(DecisionConciliacion d, tabro::json::Escritor& e);
bool deserializar(tabro::json::Lector& l, DecisionConciliacion& d);
void serializar(const OpcionesComparacion& o, tabro::json::Escritor& e);
bool deserializar(tabro::json::Lector& l, OpcionesComparacion& o);
void serializar(const DecisionGuardada& d, tabro::json::Escritor& e);
bool deserializar(tabro::json::Lector& l, DecisionGuardada& d);
void serializar(const ProyectoVctr& p, tabro::json::Escritor& e);
bool deserializar(tabro::json::Lector& l, ProyectoVctr& p);

}  // namespace cotra
