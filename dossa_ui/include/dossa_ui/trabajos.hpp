// Background jobs of the report designer: what each worker sends back and the worker
// bodies. Workers get their own copies of what they work on, never the window state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/csv.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/exportes.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace dossa_ui {

namespace fs = std::filesystem;

// The final messages of the jobs; each job sends any number of progress steps and then
// exactly one of these.
namespace mensaje {

// The project reader's result.
struct Proyecto {
    std::expected<tabro::ProyectoVtbr, std::string> resultado;
    fs::path ruta;
};
// The sheet lister's result.
struct HojasLibro {
    std::expected<std::vector<std::string>, std::string> resultado;
    fs::path ruta;
};
// The sheet reader's and the CSV reader's result.
struct TablaCargada {
    fs::path ruta;
    std::vector<std::string> hojas;
    std::optional<std::string> hoja;
    std::expected<tabro::TablaDatos, std::string> resultado;
};
// An export worker's result.
struct Exportacion {
    fs::path ruta;
    std::string etiqueta;
    dossa::ReporteCompilado reporte;
    std::optional<std::string> error;
};
// The hand-off worker's result.
struct Puente {
    std::string nombre;
    std::optional<std::string> error;
};

// A worker body that failed with an exception: the job ends with its text.
struct Fallo {
    std::string texto;
};

}  // namespace mensaje

using ResultadoTrabajo = std::variant<mensaje::Proyecto, mensaje::HojasLibro, mensaje::TablaCargada,
                                      mensaje::Exportacion, mensaje::Puente, mensaje::Fallo>;
// What a worker sends: progress steps, then one result.
using MensajeTrabajo = velto::MensajeTrabajo<ResultadoTrabajo>;
using EmisorDossa = velto::EmisorTrabajo<ResultadoTrabajo>;
// The running job: its channel, its worker and what the loading overlay shows.
using TrabajoFondo = velto::Trabajo<ResultadoTrabajo>;

}  // namespace dossa_ui

namespace dossa_ui {

// The package's four files, in the order they are written.
struct RutasPaquete {
    fs::path pdf;
    fs::path html;
    fs::path xlsx;
    fs::path md;
};

// Which writer a single export job runs.
enum class FormatoExportacion : std::uint8_t { Pdf, Html, Excel, Latex };

void trabajo_cargar_proyecto(const fs::path& ruta, EmisorDossa& e);
void trabajo_listar_hojas(const fs::path& ruta, EmisorDossa& e);
void trabajo_cargar_csv(const fs::path& ruta, tabro::SeparadorPorDefecto separador, EmisorDossa& e);
void trabajo_cargar_hoja_excel(const fs::path& ruta, const std::optional<std::string>& hoja, EmisorDossa& e);
// The Excel writer also needs the table; the others ignore it.
void trabajo_exportar(FormatoExportacion formato, const fs::path& ruta, dossa::ReporteCompilado reporte,
                      const tabro::TablaDatos* tabla, const dossa::OpcionesHtml& html, EmisorDossa& e);
void trabajo_exportar_paquete(const RutasPaquete& rutas, dossa::ReporteCompilado reporte,
                              const tabro::TablaDatos& tabla, const dossa::OpcionesHtml& html, EmisorDossa& e);
// Writes the document as the bridge document and starts the program with it.
void trabajo_enviar_puente(const tabro::ProyectoVtbr& documento, const std::optional<fs::path>& carpeta_programas,
                           const std::string& id, const std::string& nombre, EmisorDossa& e);

}  // namespace dossa_ui
