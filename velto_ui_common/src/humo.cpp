// Framebuffer screenshots.
#include "velto_ui_common/humo.hpp"

#include <algorithm>

#include <GL/gl.h>

#include "stb_image_write.h"

namespace velto {

// Reads the framebuffer through OpenGL, turns the rows top first, makes the picture opaque and
// writes it as a four-channel PNG. Bad sizes or a short buffer give false before anything is
// written. Capturing needs a current OpenGL context.
bool guardar_png(const std::string& ruta, int ancho, int alto, const std::vector<std::uint8_t>& rgba) {
    if (ancho <= 0 || alto <= 0 || rgba.size() < static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto) * 4)
        return false;
    return stbi_write_png(ruta.c_str(), ancho, alto, 4, rgba.data(), ancho * 4) != 0;
}

bool capturar_framebuffer_png(const std::string& ruta, int ancho, int alto) {
    if (ancho <= 0 || alto <= 0) return false;
    const std::size_t fila = static_cast<std::size_t>(ancho) * 4;
    std::vector<std::uint8_t> abajo_arriba(fila * static_cast<std::size_t>(alto));
    // Rows are packed with no padding, matching the buffer's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, ancho, alto, GL_RGBA, GL_UNSIGNED_BYTE, abajo_arriba.data());
    // OpenGL gives the bottom row first.
    std::vector<std::uint8_t> rgba(abajo_arriba.size());
    for (int y = 0; y < alto; ++y) {
        // With alto = 3, output row 0 comes from read row 2.
        std::copy_n(&abajo_arriba[fila * static_cast<std::size_t>(alto - 1 - y)], fila,
                    &rgba[fila * static_cast<std::size_t>(y)]);
    }
    // Blending can leave alpha below 255, which would show as transparency.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return guardar_png(ruta, ancho, alto, rgba);
}

}  // namespace velto
