// The final messages of the workbench's background jobs.
#pragma once

#include "tabro_core/tabla.hpp"
#include "velto_sulko_core/proyecto_vslk.hpp"
#include "velto_sulko_core/sql_motor.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace sulko_ui {

// The tables travel beside the outcome, not inside it, so the message has a map whether
// `resultado` holds a result or an error text.
struct MensajeSql {
    std::expected<sulko::ResultadoScriptSql, std::string> resultado;
    sulko::MapaTablas tablas;
    std::uint64_t generacion = 0;  // the workspace the run started from
};
// An error text takes the place of the project when the open fails; `ruta` names the file in both
// cases.
struct MensajeProyectoAbierto {
    std::filesystem::path ruta;
    std::expected<sulko::ProyectoVslk, std::string> resultado;
};
struct MensajeImportacion {
    std::filesystem::path ruta;
    // Independent of `tabla`: either field can be filled whatever the other holds.
    std::optional<std::string> texto_json;
    std::expected<tabro::TablaDatos, std::string> tabla;
};
struct MensajeEnvio {
    std::string nombre;
    std::expected<void, std::string> resultado;
};
struct MensajeExportacion {
    std::filesystem::path ruta;
    std::string etiqueta;
    // Success carries no value; a failure carries its text.
    std::expected<void, std::string> resultado;
};

using ResultadoTrabajo = std::variant<MensajeSql, MensajeProyectoAbierto, MensajeImportacion, MensajeEnvio,
                                  MensajeExportacion>;

}  // namespace sulko_ui
