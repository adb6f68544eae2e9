// The headless task mode of velto_rivel: which scheduled task the command line names, and
// its run without any window, which ends in the process exit code.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velto_rivel_core/tareas.hpp"

namespace rivel_ui {

inline constexpr std::string_view kBanderaTarea = "--ejecutar-tarea";
// The form the crontab line uses: the id as lower-case hex of its bytes, so no id can
// change the line.
inline constexpr std::string_view kBanderaTareaHex = "--ejecutar-tarea-hex";

struct TareaPedida {
    std::string id;
    // False for a hex id that does not decode: it names no task.
    bool valida = true;
    // Named in the hex form, as the crontab line names it: cron started the run, so a task the
    // user switched off ends at once without running.
    bool desde_programador = false;
};

// The task the arguments (program path first) ask to run headless: the argument after the
// first one that is exactly one of the two flags, the empty id when the flag is the last
// argument. None: no flag, the window opens.
std::optional<TareaPedida> tarea_pedida(std::span<const std::string> argumentos);

// What the mode reads of a task run.
struct ResultadoTareaSinVentana {
    bool exito = false;
    std::string mensaje;
};

// Runs the task (its last-run fields are written in place) with neither a table nor a flow
// given, so its own data file and flow document are used.
ResultadoTareaSinVentana correr_tarea_programada(rivel::TareaProgramadaRivel& tarea);

// The whole mode: loads the catalogue, runs the first task with the id (a task switched off
// and started by cron ends with 0 and nothing written), stores that task's
// last-run fields back into the catalogue file (under its lock, only those three fields,
// never over a file that could not be read; a failure to store is ignored) and returns the
// exit code. Writes only to `errores`, and only on failure.
int ejecutar_tarea_sin_ventana(const TareaPedida& pedida, const std::filesystem::path& catalogo,
                               std::ostream& errores);

}  // namespace rivel_ui
