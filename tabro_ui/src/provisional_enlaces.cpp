// Stand-ins for the table-editing operations that the automation tab calls, so that this
// library links on its own; the real definitions replace them.
#include "tabro_ui/app.hpp"

namespace tabro_ui {

[[gnu::weak]] void AppHoja::eliminar_filas_vacias() {}
[[gnu::weak]] void AppHoja::eliminar_filas_duplicadas() {}
[[gnu::weak]] void AppHoja::aplicar_filtro_permanente() {}

}  // namespace tabro_ui
