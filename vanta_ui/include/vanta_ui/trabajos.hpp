// Background jobs of the dashboard window: the final message of each kind of job, the
// worker bodies and the functions the readers share. Workers get their own copies of
// what they work on and never see the window state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/csv.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_vanta_core/modelo.hpp"

namespace vanta_ui {

namespace fs = std::filesystem;

// What cargar_archivo_datos gives: the table with its linked tables, and for a workbook the
// listed sheet names and the sheet read.
struct DatosCargados {
    tabro::TablaDatos tabla;
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::vector<std::string> hojas;
    std::optional<std::string> hoja;
};

// The final messages, one per kind of job; progress goes through the job slot's own
// progress message.
namespace ResultadoTrabajo {

struct ProyectoLeido {
    std::expected<tabro::ProyectoVtbr, std::string> resultado;
    fs::path ruta;
    bool solo_datos = false;
};
struct TableroLeido {
    fs::path ruta;
    std::expected<vanta::DashboardVanta, std::string> resultado;
    std::optional<std::pair<fs::path, DatosCargados>> datos;
};
struct LibroInspeccionado {
    std::expected<std::vector<std::string>, std::string> resultado;
    fs::path ruta;
};
struct TablaLeida {
    fs::path ruta;
    std::vector<std::string> hojas;
    std::optional<std::string> hoja;
    std::expected<tabro::TablaDatos, std::string> resultado;
    bool conservar_tablero = false;
};
struct HtmlExportado {
    std::string nombre_archivo;
    std::optional<std::string> error;
};
struct SesionEnviada {
    std::string programa;
    std::optional<std::string> error;
    // The project's own file was written (the launch may still have failed), and the
    // window's edit count when the hand-off began.
    bool proyecto_escrito = false;
    std::uint64_t edicion = 0;
};
// A project written by a save run as a job (a large table takes longer than a frame): the
// project itself comes back to become the base of the next save.
struct ProyectoGuardado {
    fs::path ruta;
    bool con_dialogo = false;
    std::uint64_t edicion = 0;  // the window's edit count when the save started
    std::expected<tabro::ProyectoVtbr, std::string> resultado;
};

// The data plan applied to a large loaded table off the frame: the effective table it gives.
struct PlanAplicado {
    tabro::TablaDatos efectiva;
};
// A dashboard generated from the wizard over a large table, with the table it was generated
// from and the effective table under its plan.
struct TableroGenerado {
    vanta::DashboardVanta dashboard;
    tabro::TablaDatos cargada;
    tabro::TablaDatos efectiva;
    std::string etiqueta_tipo;
};

}  // namespace ResultadoTrabajo

using MensajeFinal = std::variant<ResultadoTrabajo::ProyectoLeido, ResultadoTrabajo::TableroLeido,
                                  ResultadoTrabajo::LibroInspeccionado, ResultadoTrabajo::TablaLeida,
                                  ResultadoTrabajo::HtmlExportado, ResultadoTrabajo::SesionEnviada,
                                  ResultadoTrabajo::ProyectoGuardado, ResultadoTrabajo::PlanAplicado,
                                  ResultadoTrabajo::TableroGenerado>;
using EmisorVanta = velto::EmisorTrabajo<MensajeFinal>;

// ---- shared by the readers (any thread)

// The kind of a data file by its extension, in the dashboard's words: a project, a workbook,
// else delimited text (".tsv" always with tabs, the rest with `separador`).
tabro::OpcionesCarga opciones_datos(tabro::SeparadorPorDefecto separador);
tabro::TipoArchivoTabla tipo_datos(const fs::path& ruta);

// A project file, a workbook sheet (the given one, else the first listed) or delimited text
// (".tsv" always with tabs). Errors are the ErrorTabla message.
std::expected<DatosCargados, std::string> cargar_archivo_datos(const fs::path& ruta,
                                                              const std::optional<std::string>& hoja,
                                                              tabro::SeparadorPorDefecto separador);

// The data file a shared dashboard names: the text as it is, else beside the dashboard or
// up to three folders above it, beside the program or up to three above it, or in the
// working folder. Only a regular file counts; a "\" in the text is also tried as "/".
std::optional<fs::path> resolver_ruta_datos(const fs::path& ruta_tablero, std::string_view sugerida,
                                            const std::optional<fs::path>& carpeta_programa);

// ---- worker bodies

void trabajo_cargar_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, bool conservar_tablero,
                        EmisorVanta& e);
void trabajo_cargar_excel(const fs::path& ruta, const std::optional<std::string>& hoja, bool conservar_tablero,
                          EmisorVanta& e);
void trabajo_inspeccionar_libro(const fs::path& ruta, EmisorVanta& e);
void trabajo_abrir_tablero(const fs::path& ruta, bool hay_tabla, tabro::SeparadorPorDefecto separador,
                           const std::optional<fs::path>& carpeta_programa, EmisorVanta& e);
void trabajo_abrir_proyecto(const fs::path& ruta, bool solo_datos, EmisorVanta& e);

struct EntradaExportacion {
    fs::path ruta;
    vanta::DashboardVanta dashboard;
    tabro::TablaDatos tabla;
    std::vector<tabro::TablaEnlazada> enlazadas;
    std::string nombre_archivo;
};
void trabajo_exportar_html(const EntradaExportacion& entrada, EmisorVanta& e);

struct EntradaSesion {
    tabro::ProyectoVtbr proyecto;
    std::optional<fs::path> ruta_proyecto;
    std::optional<fs::path> carpeta_programas;
    std::uint64_t edicion = 0;
};
void trabajo_sesion_tabro(const EntradaSesion& entrada, EmisorVanta& e);

void trabajo_guardar_proyecto(tabro::ProyectoVtbr proyecto, const fs::path& ruta, bool con_dialogo,
                              std::uint64_t edicion, EmisorVanta& e);

}  // namespace vanta_ui
