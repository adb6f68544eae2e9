// Screenshots for smoke tests under a virtual X server: the current OpenGL framebuffer
// written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// rgba: ancho x alto pixels, rows from the top.
bool guardar_png(const std::string& ruta, int ancho, int alto, const std::vector<std::uint8_t>& rgba);
// Reads the bound framebuffer (ancho x alto) and writes it as PNG.
bool capturar_framebuffer_png(const std::string& ruta, int ancho, int alto);

}  // namespace velto
