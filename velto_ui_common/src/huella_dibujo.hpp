// A frame's fingerprint: what the toolkit asks the window to draw, reduced to one number, so
// that a frame that would draw the same picture as the one on screen is not drawn again.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace velto {

// Over every list's vertices and indices, every command's clip rectangle, texture, offsets
// and count, the display's place and size and the framebuffer's size in pixels. 0 for a
// frame that cannot be judged by its data (a command the program draws itself): such a frame
// is always drawn.
std::uint64_t huella_dibujo(const ImDrawData& datos, int ancho_pixeles, int alto_pixeles) noexcept;

}  // namespace velto
