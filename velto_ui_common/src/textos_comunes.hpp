// Texts that more than one of the shared widgets shows.
#pragma once

#include "velto_ui_common/tema.hpp"

namespace velto::detalle {

inline constexpr TextoBilingue kAbrir{"Abrir", "Open"};

}  // namespace velto::detalle
