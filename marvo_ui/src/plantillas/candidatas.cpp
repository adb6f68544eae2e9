// Where the running control centre looks for the resources installed beside it. Apart from
// the gallery so that reading a folder needs nothing of the running process.
#include "marvo_ui/plantillas.hpp"

#include "velto_servicios/plataforma.hpp"

#include <system_error>

namespace marvo {

namespace fs = std::filesystem;

std::vector<fs::path> carpetas_base_candidatas() {
    std::optional<fs::path> trabajo;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) trabajo = std::move(cwd);
    return carpetas_base_candidatas(velto::ruta_programa_actual(), trabajo);
}

std::optional<fs::path> buscar_carpeta_plantillas_suite() {
    return buscar_carpeta_plantillas_suite(carpetas_base_candidatas());
}

}  // namespace marvo
