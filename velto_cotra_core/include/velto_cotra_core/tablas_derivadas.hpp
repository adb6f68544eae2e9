// The two tables a comparison yields: the audit of its differences and the reconciled
// table made by the per-row decisions; and writing either to the file the user chose.
#pragma once

#include "velto_cotra_core/modelo.hpp"

#include "tabro_core/tabla.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace cotra {

// "CostoUnitario: 1480 -> 1595 (+115.00)", "Estatus: Activo -> Revisado"; one per change.
// `cambios` are those of a row of `resultado`, which names their columns.
std::vector<std::string> texto_cambio_auditoria(const ResultadoComparacion& resultado,
                                               const std::vector<CambioCelda>& cambios);

// One row per result row (identical ones left out with `solo_diferencias`): Estado,
// Clave / Fila, Fila_Base_A, Fila_Comparada_B, Campos_Modificados, Detalle_Cambios.
tabro::TablaDatos construir_tabla_auditoria(const ResultadoComparacion& resultado, bool solo_diferencias);

// Both tables' columns (B's joined to A's of the same name), and per result row the Base A
// row, the Base A row with Comparada B's cells over it, or nothing, by its decision.
tabro::TablaDatos construir_tabla_conciliada(const tabro::TablaDatos& base, const tabro::TablaDatos& comparada,
                                             const ResultadoComparacion& resultado,
                                             const std::vector<DecisionConciliacion>& decisiones);

// The file a derived table goes to: CSV under a "csv" extension (any case), otherwise an
// Excel workbook, and then under an "xlsx" extension: a path with another extension, or
// none, gets ".xlsx" in its place, so workbook bytes never sit under a name that claims
// another kind of file.
std::filesystem::path ruta_exportacion_tabla(const std::filesystem::path& ruta);

struct TablaExportada {
    std::filesystem::path ruta;  // where it was written (see ruta_exportacion_tabla)
    std::size_t filas = 0;
};

// Writes the table atomically; the error is the writer's message.
std::expected<TablaExportada, std::string> exportar_tabla_derivada(const tabro::TablaDatos& tabla,
                                                                   const std::filesystem::path& ruta);

}  // namespace cotra
