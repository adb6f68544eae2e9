// The texts built into the control centre (guides, manuals and the change log), by file
// name, as marvo_ui/textos holds them.
#pragma once

#include <span>
#include <string_view>

namespace marvo {

struct TextoIncluido {
    std::string_view nombre;
    std::string_view contenido;
};

std::span<const TextoIncluido> textos_incluidos();

}  // namespace marvo
