// The sheet's background job: its final results and the worker bodies. The slot, the
// channel and the overlay state are the suite's (velto_servicios/ranura_trabajo.hpp).
// A worker owns copies of its inputs, reads and writes files, and reports only through
// its channel; it never sees the application state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/csv.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace tabro_ui {

struct CsvCargado {
    std::filesystem::path ruta;
    std::variant<tabro::TablaDatos, std::string> resultado;
};

struct HojaExcelCargada {
    std::filesystem::path ruta;
    std::vector<std::string> hojas;
    std::optional<std::string> hoja;
    std::variant<tabro::TablaDatos, std::string> resultado;
};

struct ErrorLibroExcel {
    std::string texto;
};

struct ProyectoCargado {
    std::variant<tabro::ProyectoVtbr, std::string> resultado;
    std::filesystem::path ruta;
};

struct ProgramaIniciado {
    std::string nombre_programa;
    std::optional<std::string> error_inicio;
};

// A project written by the save job; continuar: the held document action goes on when
// the save succeeded.
struct ProyectoGuardado {
    std::filesystem::path ruta;
    std::optional<std::string> error;
    bool continuar = false;
};

enum class TipoExportacion : std::uint8_t { Csv, CsvFiltrado, Excel, ExcelFiltrado };

struct TablaExportada {
    TipoExportacion tipo = TipoExportacion::Csv;
    std::size_t filas = 0;  // the visible rows written, for the filtered kinds
    std::optional<std::string> error;
};

// A file read to become a linked table (a workbook's sheet when one is named).
struct TablaEnlazadaCargada {
    std::filesystem::path ruta;
    std::optional<std::string> hoja;
    std::variant<tabro::TablaDatos, std::string> resultado;
};

// A join computed in the background; generacion tells whether its inputs are still current.
struct CruceCalculado {
    std::uint64_t generacion = 0;
    std::variant<tabro::ResultadoUnion, std::string> resultado;
};

// Cross-tab windows computed in the background: per window id its result (none when the
// settings give none); generacion tells whether the table is still the one computed.
struct CrucesTablaCalculados {
    std::uint64_t generacion = 0;
    std::vector<std::pair<std::uint64_t, std::optional<tabro::ResultadoCruce>>> resultados;
};

// An editing operation over the whole table: sorting by a column, removing duplicate or
// empty rows, changing a column's type.
struct EdicionTabla {
    enum class Tipo : std::uint8_t { Ordenar, QuitarDuplicados, QuitarVacias, CambiarTipo };
    Tipo tipo = Tipo::Ordenar;
    std::size_t columna = 0;
    bool descendente = false;
    tabro::TipoColumna tipo_columna = tabro::TipoColumna::Automatico;
};

// The table after an editing operation; version: of the table it started from, so that a
// result over a table changed since is dropped.
struct EdicionCalculada {
    EdicionTabla edicion;
    std::uint64_t version = 0;
    tabro::TablaDatos tabla;
    bool cambio = false;     // the operation applied (a sort or conversion), or removed rows
    std::size_t quitadas = 0;  // rows removed
};

using ResultadoTrabajoHoja = std::variant<CsvCargado, HojaExcelCargada, ErrorLibroExcel, ProyectoCargado,
                                          ProgramaIniciado, ProyectoGuardado, TablaExportada, TablaEnlazadaCargada,
                                          CruceCalculado, CrucesTablaCalculados, EdicionCalculada>;

using Progreso = velto::ProgresoTrabajo;
using MensajeTrabajoHoja = velto::MensajeTrabajo<ResultadoTrabajoHoja>;
using EmisorTrabajoHoja = velto::EmisorTrabajo<ResultadoTrabajoHoja>;
// The one job that may run: its worker, its channel and the loading overlay's state.
using TrabajoHoja = velto::Trabajo<ResultadoTrabajoHoja>;
using RanuraTrabajoHoja = velto::RanuraTrabajo<ResultadoTrabajoHoja>;

// The operation over `tabla` (a copy: its rows are shared until written), on the caller's
// thread; trabajo_editar_tabla runs it as a job.
EdicionCalculada calcular_edicion_tabla(tabro::TablaDatos tabla, const EdicionTabla& edicion, std::uint64_t version);
void trabajo_editar_tabla(tabro::TablaDatos tabla, const EdicionTabla& edicion, std::uint64_t version,
                          EmisorTrabajoHoja& emisor);

void trabajo_cargar_csv(const std::filesystem::path& ruta, tabro::SeparadorPorDefecto separador,
                        EmisorTrabajoHoja& emisor);
void trabajo_cargar_proyecto(const std::filesystem::path& ruta, EmisorTrabajoHoja& emisor);
void trabajo_cargar_libro(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                          EmisorTrabajoHoja& emisor);
// A workbook sheet (by extension; the first sheet when none is named) or a delimited text.
void trabajo_cargar_enlazada(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                             tabro::SeparadorPorDefecto separador, EmisorTrabajoHoja& emisor);

// Inputs of the hand-off: the session to write as the bridge document, or a saved
// project passed unchanged; the program folder is where the launcher looks first.
struct EntradaEnvio {
    std::optional<tabro::ProyectoVtbr> proyecto_puente;
    std::string nombre_programa;
    std::string id_programa;
    std::optional<std::filesystem::path> archivo_proyecto;
    std::optional<std::filesystem::path> carpeta_programas;
};
void trabajo_enviar_a_programa(const EntradaEnvio& entrada, EmisorTrabajoHoja& emisor);

// Writes the project document built on the interface thread.
void trabajo_guardar_proyecto(const tabro::ProyectoVtbr& proyecto, const std::filesystem::path& ruta, bool continuar,
                              EmisorTrabajoHoja& emisor);

// A copy of the table (its rows are shared, not copied) and the rows to write (none: all).
struct EntradaExportacion {
    TipoExportacion tipo = TipoExportacion::Csv;
    tabro::TablaDatos tabla;
    std::optional<std::vector<std::size_t>> filas;
    std::filesystem::path ruta;
};
void trabajo_exportar_tabla(const EntradaExportacion& entrada, EmisorTrabajoHoja& emisor);

// Copies of the two tables (rows shared, not copied) and the join's options.
struct EntradaCruce {
    std::uint64_t generacion = 0;
    tabro::TablaDatos izquierda;
    tabro::TablaDatos derecha;
    tabro::OpcionesUnion opciones;
};
void trabajo_calcular_cruce(const EntradaCruce& entrada, EmisorTrabajoHoja& emisor);

// A copy of the table (rows shared) and the settings of each stale cross-tab window.
struct PeticionCruceTabla {
    std::uint64_t id = 0;
    std::size_t columna_vudiv = 0;
    std::optional<std::size_t> columna_valor;
    tabro::AgregacionCruceTabla agregacion = tabro::AgregacionCruceTabla::Conteo;
    std::optional<std::vector<std::size_t>> filas;
};
struct EntradaCrucesTabla {
    std::uint64_t generacion = 0;
    tabro::TablaDatos tabla;
    std::vector<PeticionCruceTabla> peticiones;
};
void trabajo_calcular_cruces_tabla(const EntradaCrucesTabla& entrada, EmisorTrabajoHoja& emisor);

}  // namespace tabro_ui

// The slot and its channel are compiled once, in trabajos.cpp, rather than in every file
// that starts or polls a job.
extern template class velto::Emisor<tabro_ui::MensajeTrabajoHoja>;
extern template class velto::Receptor<tabro_ui::MensajeTrabajoHoja>;
extern template class velto::RanuraTrabajo<tabro_ui::ResultadoTrabajoHoja>;
