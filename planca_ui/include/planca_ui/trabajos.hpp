// Background jobs of the forms window: the final result of each kind of job and the worker
// bodies. Workers get their own copies of what they work on, never the window state, and
// every path through a body ends with its result.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_planca_core/modelo.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace planca_ui {

namespace fs = std::filesystem;

namespace ResultadoTrabajoFormulario {

struct FormularioAbierto {
    fs::path ruta;
    std::expected<planca::ProyectoVplc, std::string> resultado;
};
struct TablaExterna {
    fs::path ruta;
    std::expected<tabro::TablaDatos, std::string> resultado;
};
struct RespuestasCsv {
    std::expected<std::pair<planca::ProyectoVplc, planca::ResumenImportacionCsv>, std::string> resultado;
};
struct Exportacion {
    std::string mensaje;
    std::optional<std::string> error;
};
struct Envio {
    std::string mensaje;
    std::optional<std::string> error;
};

}  // namespace ResultadoTrabajoFormulario

using ResultadoTrabajo =
    std::variant<ResultadoTrabajoFormulario::FormularioAbierto, ResultadoTrabajoFormulario::TablaExterna,
                 ResultadoTrabajoFormulario::RespuestasCsv, ResultadoTrabajoFormulario::Exportacion,
                 ResultadoTrabajoFormulario::Envio>;
using EmisorPlanca = velto::EmisorTrabajo<ResultadoTrabajo>;

// The sheet project that carries the records table to a .vtbr export or another program.
tabro::ProyectoVtbr proyecto_con_registros(const tabro::TablaDatos& registros);

struct EntradaPuente {
    tabro::ProyectoVtbr proyecto;
    std::optional<fs::path> carpeta_programas;
    std::string id_programa;
    std::string nombre_programa;
    std::uint64_t registros = 0;
};

void trabajo_escribir_puente(const EntradaPuente& entrada, EmisorPlanca& e);
void trabajo_leer_tabla_externa(const fs::path& ruta, EmisorPlanca& e);
void abrir_documento_formulario(const fs::path& ruta, EmisorPlanca& e);
void trabajo_exportar_html(const planca::PlantillaFormulario& plantilla, const fs::path& ruta, EmisorPlanca& e);
void trabajo_exportar_registros(const fs::path& ruta, const tabro::TablaDatos& registros, std::uint64_t filas,
                                EmisorPlanca& e);
void trabajo_importar_respuestas_csv(planca::ProyectoVplc proyecto, const fs::path& ruta, EmisorPlanca& e);

}  // namespace planca_ui
