// A message of the services in the interface language of the process-wide flag
// (fijar_idioma_global): its Spanish text and English twin, with the same values put in.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "velto_servicios/lanzador.hpp"

namespace velto {

template <class... A>
std::string mensaje_idioma(std::string_view es, std::string_view en, const A&... valores) {
    return fmt::format(fmt::runtime(idioma_global_ingles() ? en : es), valores...);
}

}  // namespace velto
