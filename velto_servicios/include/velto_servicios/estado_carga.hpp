// What the loading overlay shows of a running job: title, step, progress and start. The job
// slot keeps it up to date without a window; carga.hpp draws it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velto {

struct EstadoCarga {
    std::string titulo;
    std::string mensaje;
    std::optional<float> progreso;
    std::optional<std::chrono::steady_clock::time_point> inicio;
    bool activo = false;
    bool detenible = false;  // the job looks at its stop request: the overlay offers "Detener"
};

}  // namespace velto
