// Font loading and lookup by size.
#include "velto_ui_common/fuentes.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <imgui_internal.h>

namespace velto {
namespace {

struct FuenteCargada {
    float tam;
    EstiloFuente estilo;
    ImFont* fuente;
};

struct Registro {
    ImFontAtlas* atlas = nullptr;
    std::vector<FuenteCargada> fuentes;
};

Registro& registro() {
    static Registro r;
    return r;
}

// What the suite's own texts write and what documents commonly hold, at every size:
// Latin-1, Latin Extended-A/B, Greek (the statistics cards write σ), General Punctuation,
// Arrows, Mathematical Operators, Geometric Shapes.
constexpr ImWchar kRangos[] = {
    0x0020, 0x024F, 0x0391, 0x03C9, 0x2000, 0x206F, 0x20AC, 0x20AC, 0x2190, 0x21FF,
    0x2200, 0x22FF, 0x25A0, 0x25FF, 0,
};
// Merged in at one sample a pixel, to keep the atlas small: the rest of Greek, Cyrillic,
// Latin Extended Additional, the currency signs, Letterlike Symbols, Number Forms,
// Miscellaneous Technical, Box Drawing, Block Elements, Miscellaneous Symbols (★) and
// Dingbats (✓), where DejaVu has them.
constexpr ImWchar kRangosAmpliados[] = {
    0x0370, 0x0390, 0x03CA, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF, 0x20A0, 0x20AB, 0x20AD, 0x20CF,
    0x2100, 0x218F, 0x2300, 0x23FF, 0x2500, 0x259F, 0x2600, 0x27BF, 0,
};

struct Tamanos {
    EstiloFuente estilo;
    const char* archivo;
    std::vector<float> tams;
};

const std::vector<Tamanos>& tabla_tamanos() {
    static const std::vector<Tamanos> t = {
        {EstiloFuente::Normal, "DejaVuSans.ttf", {13.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.5f, 14.5f, 15.5f}},
        {EstiloFuente::Negrita, "DejaVuSans-Bold.ttf", {12.0f, 12.5f, 13.5f, 14.5f, 15.5f, 21.0f, 30.0f}},
        {EstiloFuente::Mono, "DejaVuSansMono.ttf", {12.5f, 13.0f}},
    };
    return t;
}

}  // namespace

bool cargar_fuentes_suite(ImFontAtlas* atlas, const std::string& carpeta) {
    Registro& r = registro();
    std::vector<FuenteCargada> cargadas;
    for (const Tamanos& t : tabla_tamanos()) {
        const std::string ruta = carpeta + "/" + t.archivo;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ruta, ec)) return false;
        for (float tam : t.tams) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            cfg.PixelSnapH = false;
            ImFont* f = atlas->AddFontFromFileTTF(ruta.c_str(), tam, &cfg, kRangos);
            if (f == nullptr) return false;
            ImFontConfig ampliada;
            ampliada.MergeMode = true;
            ampliada.OversampleH = 1;
            ampliada.OversampleV = 1;
            ampliada.PixelSnapH = false;
            if (atlas->AddFontFromFileTTF(ruta.c_str(), tam, &ampliada, kRangosAmpliados) == nullptr) return false;
            cargadas.push_back({tam, t.estilo, f});
        }
    }
    r.atlas = atlas;
    r.fuentes = std::move(cargadas);
    return true;
}

ImFont* fuente_suite(float tam, EstiloFuente estilo) {
    const Registro& r = registro();
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    if (r.atlas == nullptr || ImGui::GetIO().Fonts != r.atlas) return ImGui::GetFont();
    ImFont* mejor = nullptr;
    float distancia = 1e9f;
    for (const FuenteCargada& f : r.fuentes) {
        if (f.estilo != estilo) continue;
        const float d = std::fabs(f.tam - tam);
        if (d < distancia) {
            distancia = d;
            mejor = f.fuente;
        }
    }
    return mejor != nullptr ? mejor : ImGui::GetFont();
}

namespace {

// What a screen can show of a text at a size: its lines, and the bytes of one line.
struct Pantalla {
    std::size_t lineas;
    std::size_t bytes_linea;
};

Pantalla pantalla_para(float tam) {
    ImVec2 pantalla(3840.0f, 2160.0f);
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().DisplaySize.x > 0.0f) pantalla = ImGui::GetIO().DisplaySize;
    const float alto = std::max(tam, 1.0f);
    // Four bytes to the character, a quarter of the size to the narrowest glyph.
    return {static_cast<std::size_t>(pantalla.y / alto) + 2,
            (static_cast<std::size_t>(pantalla.x / (alto * 0.25f)) + 2) * 4};
}

// The first `largo` bytes of a text, or fewer so as not to cut a character.
std::string_view prefijo_de(std::string_view texto, std::size_t largo) {
    if (texto.size() <= largo) return texto;
    while (largo > 0 && (static_cast<unsigned char>(texto[largo]) & 0xC0) == 0x80) --largo;
    return texto.substr(0, largo);
}

// Texts up to this length are drawn by the toolkit as they are; longer ones line by line,
// only the lines inside the clip, so that no call draws more glyphs than a screen holds (a
// draw list reaches at most 65,536 vertices at a time).
constexpr std::size_t kLargoDirecto = 2048;

// Draws the lines of `texto` from `pos` that fall inside `recorte`, each cut to what a screen's
// row holds; `ancho_envoltura` > 0 wraps them at that width. Gives the height of all the lines.
float dibujar_por_lineas(ImDrawList* lista, ImFont* f, float tam, ImVec2 pos, std::string_view texto, ImU32 color,
                         float ancho_envoltura, const ImVec4& recorte) {
    const Pantalla p = pantalla_para(tam);
    const float escala = tam / f->FontSize;
    float y = pos.y;
    std::size_t i = 0;
    while (true) {
        const std::size_t salto = std::min(texto.find('\n', i), texto.size());
        std::string_view linea = texto.substr(i, salto - i);
        do {
            std::string_view tramo = linea;
            if (ancho_envoltura > 0.0f) {
                const char* fin = f->CalcWordWrapPositionA(escala, linea.data(), linea.data() + linea.size(),
                                                           ancho_envoltura);
                if (fin == linea.data() && !linea.empty()) ++fin;
                tramo = linea.substr(0, static_cast<std::size_t>(fin - linea.data()));
                linea.remove_prefix(tramo.size());
                // The blanks a wrap leaves at the start of the next row.
                while (!linea.empty() && linea.front() == ' ') linea.remove_prefix(1);
            } else {
                linea = {};
            }
            if (lista != nullptr && y + tam >= recorte.y && y <= recorte.w && !tramo.empty()) {
                tramo = prefijo_de(tramo, p.bytes_linea);
                lista->AddText(f, tam, ImVec2(pos.x, y), color, tramo.data(), tramo.data() + tramo.size(), 0.0f,
                               &recorte);
            }
            y += tam;
        } while (!linea.empty());
        if (salto >= texto.size()) break;
        i = salto + 1;
    }
    return y - pos.y;
}

}  // namespace

std::string_view parte_visible(std::string_view texto, float tam) {
    const Pantalla p = pantalla_para(tam);
    return prefijo_de(texto, p.lineas * p.bytes_linea);
}

void texto_estilo(std::string_view texto_entero, float tam, EstiloFuente estilo, ColorRgba color, bool envolver) {
    const std::string_view texto = parte_visible(texto_entero, tam);
    ImFont* f = fuente_suite(tam, estilo);
    if (texto.size() > kLargoDirecto && f != nullptr) {
        // Wrapped at the enclosing wrap position when one is set, else at the window's edge.
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        const ImVec2 pos = w->DC.CursorPos;
        float ancho = 0.0f;
        if (envolver) {
            const float posicion = w->DC.TextWrapPos;
            ancho = posicion > 0.0f ? ImGui::GetWindowPos().x + posicion - pos.x
                                    : ImGui::GetContentRegionMaxAbs().x - pos.x;
            ancho = std::max(ancho, 1.0f);
        }
        const float alto = dibujar_por_lineas(w->DrawList, f, tam, pos, texto, color.u32(), ancho, w->ClipRect.ToVec4());
        const float ancho_item = envolver ? ancho : medir_texto(texto, tam, estilo).x;
        ImGui::ItemSize(ImVec2(ancho_item, alto));
        return;
    }
    ImGui::PushFont(f);
    const float escala = tam / f->FontSize;
    const bool escalar = escala < 0.999f || escala > 1.001f;
    if (escalar) ImGui::SetWindowFontScale(escala);
    ImGui::PushStyleColor(ImGuiCol_Text, color.vec4());
    // Wraps at the enclosing wrap position when one is set, else at the window's edge.
    const float actual = ImGui::GetCurrentWindow()->DC.TextWrapPos;
    const bool empujar = !envolver || actual < 0.0f;
    if (empujar) ImGui::PushTextWrapPos(envolver ? 0.0f : -1.0f);
    ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
    if (empujar) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    if (escalar) ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

ImVec2 medir_texto(std::string_view texto_entero, float tam, EstiloFuente estilo, float ancho_envoltura) {
    const std::string_view texto = parte_visible(texto_entero, tam);
    ImFont* f = fuente_suite(tam, estilo);
    if (f == nullptr) return ImVec2(0, 0);
    return f->CalcTextSizeA(tam, 1e9f, ancho_envoltura > 0 ? ancho_envoltura : 0.0f, texto.data(),
                            texto.data() + texto.size());
}

void dibujar_texto(ImDrawList* lista, ImVec2 pos, std::string_view texto_entero, float tam, EstiloFuente estilo,
                   ColorRgba color, const ImVec4* recorte) {
    const std::string_view texto = parte_visible(texto_entero, tam);
    ImFont* f = fuente_suite(tam, estilo);
    if (f == nullptr || texto.empty()) return;
    if (texto.size() <= kLargoDirecto) {
        lista->AddText(f, tam, pos, color.u32(), texto.data(), texto.data() + texto.size(), 0.0f, recorte);
        return;
    }
    dibujar_por_lineas(lista, f, tam, pos, texto, color.u32(), 0.0f,
                       recorte != nullptr ? *recorte : lista->_ClipRectStack.back());
}

}  // namespace velto
