/*
 * Draws text through ImGui in a headless harness, reads it back from the finished draw data and
 * compares it with what was asked for. Each case is a callback that the harness runs inside a
 * window; the reader then gets that frame's draw data together with the shared font atlas. The
 * first test covers many ways of drawing, the second covers wrapped and clipped text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/textos_dibujados.hpp"

namespace velto {
namespace {

// Only the second frame is read, because the draw data is fetched after the loop ends. The
// callback therefore runs twice and must draw the same thing both times.
std::vector<std::string> leidos(ArnesImGui& arnes, const std::function<void()>& fn) {
    // A second frame, so windows that size themselves to their content are laid out.
    for (int i = 0; i < 2; ++i) arnes.cuadro_en_ventana(fn);
    return textos_dibujados(*arnes.datos_dibujo(), *atlas_compartido());
}

// Matches a whole run, not a part of one: "Hola" is not found when the run read back is "Hola
// mundo cruel".
bool hay(const std::vector<std::string>& v, std::string_view t) { return std::ranges::find(v, t) != v.end(); }

// What each way of drawing a text gives back, blanks, accents and sizes included, with
// each run whole and nothing of another text in it.
TEST(TextosDibujados, CadaFormaDeDibujarDevuelveSuTexto) {
    struct Caso {
        const char* nombre;
        std::function<void()> dibujar;
        std::vector<std::string_view> esperados;
    };
    // The checkbox and the input field write through these variables, so they outlive every case.
    // The buffer stays empty because ImGui shows the hint only while the field has no text.
    bool casilla = true;
    char buffer[8] = "";
    const ColorRgba blanco{255, 255, 255, 255};
    const Caso casos[] = {
        {"texto llano", [] { ImGui::TextUnformatted("Hola mundo cruel"); }, {"Hola mundo cruel"}},
        {"acentos y signos", [] { ImGui::TextUnformatted("¿Configuración del año? ¡Sí, ñandú!"); },
         {"¿Configuración del año? ¡Sí, ñandú!"}},
        {"blancos seguidos", [] { ImGui::TextUnformatted("a   |   b"); }, {"a   |   b"}},
        {"dos líneas", [] { ImGui::TextUnformatted("primera línea\nsegunda línea"); },
         {"primera línea", "segunda línea"}},
        {"botones seguidos",
         [] {
             ImGui::Button("Abrir");
             ImGui::SameLine();
             ImGui::Button("Cerrar ahora");
         },
         {"Abrir", "Cerrar ahora"}},
        {"casilla", [&] { ImGui::Checkbox("Funciones de red##id", &casilla); }, {"Funciones de red"}},
        {"pista de un campo", [&] { ImGui::InputTextWithHint("##c", "Buscar plantilla...", buffer, sizeof buffer); },
         {"Buscar plantilla..."}},
        {"tamaños del estilo",
         [&] {
             texto_estilo("Título grande", 19.0f, EstiloFuente::Negrita, blanco, false);
             texto_estilo("pie pequeño", 10.5f, EstiloFuente::Normal, blanco, false);
         },
         {"Título grande", "pie pequeño"}},
        {"pintado en la lista",
         [&] { dibujar_texto(ImGui::GetWindowDrawList(), ImVec2(40, 300), "Directo al lienzo", 13.0f,
                             EstiloFuente::Normal, blanco); },
         {"Directo al lienzo"}},
        {"ayuda emergente",
         [] {
             ImGui::Button("Con ayuda");
             ImGui::SetTooltip("Texto de la ayuda");
         },
         {"Con ayuda", "Texto de la ayuda"}},
    };
    // One harness serves all cases, so text left over from an earlier case would show up in the
    // count below.
    ArnesImGui arnes(ImVec2(1000.0f, 700.0f));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::vector<std::string> t = leidos(arnes, c.dibujar);
        for (std::string_view e : c.esperados) EXPECT_TRUE(hay(t, e)) << e << "\n" << ::testing::PrintToString(t);
        // The count closes what the search leaves open: a run split in two, or a stray extra one,
        // fails here even when each expected text was found.
        EXPECT_EQ(t.size(), c.esperados.size()) << ::testing::PrintToString(t);
    }
}

// A wrapped paragraph reads back line by line, and the lines joined are the paragraph; a
// text half outside its clip rectangle gives none of its cut glyphs.
TEST(TextosDibujados, ParrafoEnvueltoYTextoRecortado) {
    ArnesImGui arnes(ImVec2(1000.0f, 700.0f));
    const std::string parrafo =
        "Registro local de uso por módulo en este equipo; al activar funciones de red también sincroniza métricas.";
    std::vector<std::string> t = leidos(arnes, [&] {
        ImGui::PushTextWrapPos(220.0f);
        ImGui::TextUnformatted(parrafo.c_str());
        ImGui::PopTextWrapPos();
    });
    // At least three lines prove that the wrap at 220 took place; an unwrapped paragraph would
    // pass the joined comparison on its own.
    ASSERT_GT(t.size(), 2u);
    std::string unido;
    // One space goes back between lines because the blank at a wrap point is not part of either
    // line.
    for (const std::string& l : t) unido += (unido.empty() ? "" : " ") + l;
    EXPECT_EQ(unido, parrafo);

    // The child is 60 wide, too narrow for the sentence, so its right-hand part falls outside the
    // clip rectangle.
    t = leidos(arnes, [] {
        ImGui::BeginChild("corte", ImVec2(60.0f, 40.0f), false);
        ImGui::TextUnformatted("Recortado por la derecha");
        ImGui::EndChild();
    });
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(std::string("Recortado por la derecha").starts_with(t.front())) << t.front();
    // Together with the prefix check this demands a real cut: the full text is also a prefix of
    // itself, and only the shorter length rules it out.
    EXPECT_LT(t.front().size(), std::string("Recortado por la derecha").size());
}

}  // namespace
}  // namespace velto
