// Background jobs of the automation window: the final message of each kind of job and the
// worker bodies. Workers get their own copies of what they work on, never the window state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/csv.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_rivel_core/ejecucion_tarea.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/lote.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace rivel_ui {

namespace fs = std::filesystem;

struct EntradaEjecucion;

// The final messages, one per kind of job; progress goes through the job slot's own
// progress message.
namespace MensajeTrabajo {

struct Proyecto {
    fs::path ruta;
    std::expected<tabro::ProyectoVtbr, std::string> resultado;
};
struct HojasLibro {
    fs::path ruta;
    std::expected<std::vector<std::string>, std::string> resultado;
};
struct Datos {
    fs::path ruta;
    std::optional<std::string> hoja;
    std::vector<std::string> hojas;  // empty for delimited text
    std::expected<tabro::TablaDatos, std::string> resultado;
};
struct Ejecucion {
    std::uint64_t filas_entrada = 0;  // of the input table when the run started
    rivel::ResultadoEjecucion resultado;
    std::optional<std::size_t> hasta;
    // The flow and data generation the run was made from.
    std::uint64_t generacion = 0;
    // What the run read, to make again the previews it did not keep.
    std::shared_ptr<const EntradaEjecucion> entrada;
};
struct Lote {
    rivel::ResumenLote resumen;
};
struct Envio {
    std::optional<std::string> error;
    std::string nombre_programa;
};
// A table export run as a job (a large table takes longer than a frame).
struct Exportacion {
    std::string texto_exito;
    std::optional<std::string> error;  // the whole status text
};
// A linked table loaded for the "Pasos" panel, under the alias chosen when it was asked for.
struct TablaEnlazada {
    fs::path ruta;
    std::string alias;
    std::expected<tabro::TablaDatos, std::string> resultado;
};

// A scheduled task run from the programmer view: the task with its last-run fields as the
// run left them, and the run's report.
struct Tarea {
    rivel::TareaProgramadaRivel tarea;
    rivel::ResultadoEjecucionTarea resultado;
};

}  // namespace MensajeTrabajo

using ResultadoTrabajo = std::variant<MensajeTrabajo::Proyecto, MensajeTrabajo::HojasLibro, MensajeTrabajo::Datos,
                                      MensajeTrabajo::Ejecucion, MensajeTrabajo::Lote, MensajeTrabajo::Envio,
                                      MensajeTrabajo::Exportacion, MensajeTrabajo::Tarea,
                                      MensajeTrabajo::TablaEnlazada>;
using EmisorRivel = velto::EmisorTrabajo<ResultadoTrabajo>;

// Previews of a run keep at most this many rows per node.
inline constexpr std::uint64_t kFilasVistaPrevia = 180;

struct EntradaEjecucion {
    rivel::FlujoVrvl flujo;
    tabro::TablaDatos tabla;
    std::vector<tabro::TablaEnlazada> enlazadas;
    std::optional<std::size_t> hasta;
    std::uint64_t generacion = 0;
    // The nodes whose previews the run keeps (previas.hpp).
    std::vector<std::string> con_previa;
};

struct EntradaLote {
    rivel::FlujoVrvl flujo;
    rivel::OpcionesLote opciones;
    std::vector<tabro::TablaEnlazada> enlazadas;
};

struct EntradaEnvio {
    tabro::ProyectoVtbr proyecto;
    std::optional<fs::path> carpeta_programas;
    std::string id_programa;
    std::string nombre_programa;
};

// The task run with the window's table and flow standing in for a data file or a flow
// document the task does not name.
struct EntradaTarea {
    rivel::TareaProgramadaRivel tarea;
    std::optional<tabro::TablaDatos> tabla;
    rivel::FlujoVrvl flujo;
};

enum class FormatoExportacion : std::uint8_t { Csv, Excel };

void trabajo_ejecutar_flujo(std::shared_ptr<const EntradaEjecucion> entrada, EmisorRivel& e);
// The requested sheet, else the first listed, else "Hoja1".
void trabajo_hoja_excel(const fs::path& ruta, const std::optional<std::string>& hoja, EmisorRivel& e);
// Two sheets or more (or a listing error): the names; else the only sheet loaded.
void trabajo_hojas_libro(const fs::path& ruta, EmisorRivel& e);
void trabajo_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, EmisorRivel& e);
void trabajo_proyecto(const fs::path& ruta, EmisorRivel& e);
void trabajo_lote(const EntradaLote& entrada, EmisorRivel& e);
// Writes the bridge document and starts the receiving program with it.
void trabajo_enviar_resultado(const EntradaEnvio& entrada, EmisorRivel& e);
void trabajo_tarea_programada(EntradaTarea entrada, EmisorRivel& e);
// A linked table: a workbook's first sheet, or delimited text (".tsv" with tabs).
void trabajo_tabla_enlazada(const fs::path& ruta, std::string alias, tabro::SeparadorPorDefecto separador,
                            EmisorRivel& e);
void trabajo_exportar_tabla(FormatoExportacion formato, const tabro::TablaDatos& tabla, const fs::path& ruta,
                            EmisorRivel& e);

}  // namespace rivel_ui
