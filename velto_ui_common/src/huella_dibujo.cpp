// A frame's fingerprint: the toolkit's draw lists and the display's size mixed into one 64-bit
// number, eight bytes at a time.
#include "huella_dibujo.hpp"

#include <imgui.h>

#include <cstring>
#include <span>

namespace velto {

namespace {

// Eight bytes at a time through a multiply and a rotation: a vertex buffer of a busy window
// (a few MB) takes a fraction of a millisecond, and two pictures that differ in one vertex
// give different numbers but for chance.
class Huella {
public:
    void bytes(const void* datos, std::size_t n) noexcept {
        const auto* p = static_cast<const unsigned char*>(datos);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t palabra;
            std::memcpy(&palabra, p + i, 8);
            mezclar(palabra);
        }
        if (i < n) {
            std::uint64_t palabra = 0;
            std::memcpy(&palabra, p + i, n - i);
            mezclar(palabra ^ (static_cast<std::uint64_t>(n - i) << 56));
        }
        mezclar(n);
    }
    template <class T>
    void valor(const T& v) noexcept {
        bytes(&v, sizeof v);
    }
    std::uint64_t fin() const noexcept { return h_ ^ (h_ >> 31); }

private:
    void mezclar(std::uint64_t palabra) noexcept {
        h_ = (h_ ^ palabra) * 0x9E3779B97F4A7C15ULL;
        h_ = (h_ << 27) | (h_ >> 37);
    }
    std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

}  // namespace

std::uint64_t huella_dibujo(const ImDrawData& datos, int ancho_pixeles, int alto_pixeles) noexcept {
    Huella h;
    h.valor(ancho_pixeles);
    h.valor(alto_pixeles);
    h.valor(datos.DisplayPos);
    h.valor(datos.DisplaySize);
    h.valor(datos.FramebufferScale);
    h.valor(datos.CmdListsCount);
    for (const ImDrawList* lista : std::span(datos.CmdLists, static_cast<std::size_t>(datos.CmdListsCount))) {
        h.bytes(lista->VtxBuffer.Data, static_cast<std::size_t>(lista->VtxBuffer.Size) * sizeof(ImDrawVert));
        h.bytes(lista->IdxBuffer.Data, static_cast<std::size_t>(lista->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : lista->CmdBuffer) {
            h.valor(c.ClipRect);
            h.valor(c.TextureId);
            h.valor(c.VtxOffset);
            h.valor(c.IdxOffset);
            h.valor(c.ElemCount);
            // A command the program draws itself cannot be judged by its data.
            if (c.UserCallback != nullptr) return 0;
        }
    }
    return h.fin();
}

}  // namespace velto
