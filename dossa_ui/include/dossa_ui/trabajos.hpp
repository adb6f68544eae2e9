// Background jobs of the report designer: what each worker sends back and the worker
// bodies. Workers get their own copies of what they work on, never the window state.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_ui_common/config.hpp"
#include "velto_ui_common/ranura_trabajo.hpp"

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

}  // namespace mensaje

using ResultadoTrabajo =
    std::variant<mensaje::Proyecto, mensaje::HojasLibro, mensaje::TablaCargada, mensaje::Exportacion, mensaje::Puente>;
// What a worker sends: progress steps, then one result.
using MensajeTrabajo = velto::MensajeTrabajo<ResultadoTrabajo>;
using EmisorDossa = velto::EmisorTrabajo<ResultadoTrabajo>;
// The running job: its channel, its worker and what the loading overlay shows.
using TrabajoFondo = velto::Trabajo<ResultadoTrabajo>;

}  // namespace dossa_ui
