// Scheduled tasks in the user's crontab: one line a task, tagged at its end with the
// task's scheduler name, whose command starts this program with the task id hex-encoded.
// crontab runs through argument vectors (`crontab -l`, `crontab -`), never a shell; the
// line's own texts are quoted and escaped for cron and sh, so no id or path changes it.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "velto_rivel_core/tareas.hpp"
#include "velto_servicios/plataforma.hpp"

namespace rivel {

// The texts the scheduling operations show; they name what really schedules the task.
struct TextosProgramador {
    std::string_view solo_manual;        // a Manual task is never registered
    std::string_view sin_programa;       // prefix of a failure to start the scheduler's tool
    std::string_view error_programa;     // prefix of its non-zero exit
    std::string_view registrada;         // "{}" is the scheduler name
    std::string_view error_eliminar;     // prefix
    std::string_view eliminada;          // "{}" is the scheduler name
    std::string_view no_registrada;
};
inline constexpr TextosProgramador kTextosCron{
    "La frecuencia 'Solo manual' no se registra en cron.",
    "No se pudo ejecutar crontab: ",
    "crontab devolvió error: ",
    "Tarea '{}' registrada en cron (crontab).",
    "No se pudo eliminar tarea en cron: ",
    "Tarea '{}' eliminada de cron.",
    "No registrada aún en cron (crontab).",
};

// Every character that is not an ASCII letter, digit or '-' becomes one '_'.
std::string normalizar_identificador(std::string_view texto);
// Trimmed and normalised; "velto_tarea" when nothing is left.
std::string identificador_tarea_windows(std::string_view texto);
// "VudivVelto\VeltoRivel_<identifier>": the tag of the task's crontab line.
std::string nombre_tarea_windows(std::string_view id);

// The task id as the command line carries it (lower-case hex of its bytes), and back.
std::string codificar_id_hex(std::string_view id);
std::optional<std::string> decodificar_id_hex(std::string_view hex);

// The configuration-folder variables the run started by cron must see, as the window has them.
struct EntornoCron {
    std::optional<std::string> appdata;
    std::optional<std::string> xdg_config_home;
    static EntornoCron actual();
};

// The task's crontab line, or the refusal text (frequency, then the time).
std::expected<std::string, std::string> argumentos_crear_tarea(const TareaProgramadaRivel& tarea,
                                                               const std::filesystem::path& programa,
                                                               const EntornoCron& entorno = EntornoCron::actual());

// Runs crontab; tests put a fake in its place.
using EjecutorCrontab =
    std::function<std::expected<velto::ResultadoProceso, std::string>(const velto::PeticionProceso&)>;
EjecutorCrontab ejecutor_crontab_del_sistema();

// Each gives the status line's text: the success text, or the error text.
std::expected<std::string, std::string> registrar_tarea_en_windows(const TareaProgramadaRivel& tarea,
                                                                   const std::filesystem::path& programa,
                                                                   const EntornoCron& entorno = EntornoCron::actual(),
                                                                   const EjecutorCrontab& ejecutor = {});
std::expected<std::string, std::string> eliminar_tarea_de_windows(std::string_view id,
                                                                  const EjecutorCrontab& ejecutor = {});
// The task's line, "No registrada aún..." when it has none, nothing when crontab cannot run.
std::optional<std::string> consultar_tarea_en_windows(std::string_view id, const EjecutorCrontab& ejecutor = {});
// A task whose id changed: its old line goes, and the task is registered under the new id
// when the old one was registered.
std::expected<std::string, std::string> renombrar_tarea_en_cron(std::string_view id_anterior,
                                                                const TareaProgramadaRivel& tarea,
                                                                const std::filesystem::path& programa,
                                                                const EntornoCron& entorno = EntornoCron::actual(),
                                                                const EjecutorCrontab& ejecutor = {});

}  // namespace rivel
