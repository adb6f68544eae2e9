// Reads a frame's texts back from its vertices: the toolkit writes every visible glyph as four
// vertices carrying the glyph's corners in the font atlas, in the order the text runs, so a
// glyph is found by its texture corners and its place says where its word and line stand.
#include "velto_ui_common/textos_dibujados.hpp"

#include <bit>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

namespace velto {

namespace {

struct ClaveGlifo {
    std::uint64_t arriba;  // U0 and V0, as bits
    std::uint64_t abajo;   // U1 and V1
    friend bool operator==(const ClaveGlifo&, const ClaveGlifo&) = default;
};

struct HashGlifo {
    std::size_t operator()(const ClaveGlifo& c) const noexcept {
        return static_cast<std::size_t>((c.arriba * 0x9E3779B97F4A7C15ULL) ^ (c.abajo + 0x632BE59BD9B4E019ULL));
    }
};

std::uint64_t bits_uv(ImVec2 uv) {
    return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(uv.x)) << 32) | std::bit_cast<std::uint32_t>(uv.y);
}

struct GlifoLeido {
    const ImFont* fuente;
    const ImFontGlyph* glifo;
};

using MapaGlifos = std::unordered_map<ClaveGlifo, GlifoLeido, HashGlifo>;

MapaGlifos mapa_de(const ImFontAtlas& atlas) {
    MapaGlifos mapa;
    for (const ImFont* f : atlas.Fonts) {
        for (const ImFontGlyph& g : f->Glyphs) {
            if (!g.Visible || g.U0 == g.U1 || g.V0 == g.V1) continue;
            mapa.try_emplace({bits_uv(ImVec2(g.U0, g.V0)), bits_uv(ImVec2(g.U1, g.V1))}, GlifoLeido{f, &g});
        }
    }
    return mapa;
}

void anadir_utf8(std::string& s, unsigned int c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A glyph placed on screen: its font, scale, and where its pen started and ends.
struct GlifoEnPantalla {
    const ImFont* fuente;
    unsigned int codigo;
    float escala;
    float x;  // the pen before the glyph
    float y;  // the line's top
    float avance;
};

// The glyph whose four vertices start at `i`, when they are one.
std::optional<GlifoEnPantalla> glifo_en(std::span<const ImDrawVert> v, std::size_t i, const MapaGlifos& mapa) {
    if (i + 4 > v.size()) return std::nullopt;
    const auto it = mapa.find({bits_uv(v[i].uv), bits_uv(v[i + 2].uv)});
    if (it == mapa.end()) return std::nullopt;
    const ImFontGlyph& g = *it->second.glifo;
    if (bits_uv(v[i + 1].uv) != bits_uv(ImVec2(g.U1, g.V0)) || bits_uv(v[i + 3].uv) != bits_uv(ImVec2(g.U0, g.V1)))
        return std::nullopt;
    const float ancho = g.X1 - g.X0;
    const float alto = g.Y1 - g.Y0;
    const float escala = ancho > 0.0f ? (v[i + 1].pos.x - v[i].pos.x) / ancho : (v[i + 2].pos.y - v[i].pos.y) / alto;
    if (!(escala > 0.0f)) return std::nullopt;
    return GlifoEnPantalla{it->second.fuente, g.Codepoint,         escala, v[i].pos.x - g.X0 * escala,
                           v[i].pos.y - g.Y0 * escala, g.AdvanceX * escala};
}

float avance_blanco(const ImFont* f) {
    const ImFontGlyph* g = f->FindGlyphNoFallback(' ');
    return g != nullptr && g->AdvanceX > 0.0f ? g->AdvanceX : f->FontSize * 0.3f;
}

}  // namespace

std::vector<std::string> textos_dibujados(const ImDrawData& datos, const ImFontAtlas& atlas) {
    const MapaGlifos mapa = mapa_de(atlas);
    std::vector<std::string> r;
    for (const ImDrawList* lista : std::span(datos.CmdLists, static_cast<std::size_t>(datos.CmdListsCount))) {
        const std::span<const ImDrawVert> v(lista->VtxBuffer.Data, static_cast<std::size_t>(lista->VtxBuffer.Size));
        std::optional<GlifoEnPantalla> previo;
        std::string actual;
        const auto cerrar = [&] {
            if (!actual.empty()) r.push_back(std::move(actual));
            actual.clear();
            previo.reset();
        };
        for (std::size_t i = 0; i < v.size();) {
            const std::optional<GlifoEnPantalla> g = glifo_en(v, i, mapa);
            if (!g) {
                cerrar();
                ++i;
                continue;
            }
            if (previo) {
                const float tam = g->fuente->FontSize * g->escala;
                const float tolerancia = 0.05f * tam;
                const float hueco = g->x - (previo->x + previo->avance);
                const bool sigue = g->fuente == previo->fuente && std::fabs(g->escala - previo->escala) < 1e-3f * g->escala &&
                                   std::fabs(g->y - previo->y) < tolerancia && hueco > -tolerancia;
                if (!sigue) {
                    cerrar();
                } else if (hueco > tolerancia) {
                    // Blanks draw nothing: as many as fill the gap, at least one.
                    const float blanco = avance_blanco(g->fuente) * g->escala;
                    const long n = std::max(1L, std::lround(hueco / blanco));
                    actual.append(static_cast<std::size_t>(n), ' ');
                }
            }
            anadir_utf8(actual, g->codigo);
            previo = g;
            i += 4;
        }
        cerrar();
    }
    return r;
}

std::vector<std::string> textos_dibujados() {
    const ImDrawData* datos = ImGui::GetDrawData();
    if (datos == nullptr || ImGui::GetIO().Fonts == nullptr) return {};
    return textos_dibujados(*datos, *ImGui::GetIO().Fonts);
}

}  // namespace velto
