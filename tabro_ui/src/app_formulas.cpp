// Live formulas of the sheet: recalculation.
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::recalcular_formulas() {}

void AppHoja::recalcular_dependientes(std::size_t, std::size_t) {}

}  // namespace tabro_ui
