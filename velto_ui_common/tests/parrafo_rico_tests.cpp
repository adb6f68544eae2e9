/*
 * Tests paragraph layout in two ways. Most cases pass disponer_parrafo a measure based on byte
 * counts, so line breaks, positions and the ellipsis can be worked out by hand. The last paragraph
 * test draws with the suite's fonts inside a frame, where only bounds can be checked. A final test
 * covers the row of small buttons that wraps by the same idea of remaining width.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace velto {
namespace {

// One unit per byte at size 10: widths are byte counts scaled by the size.
float medida_bytes(std::string_view texto, const TramoRico& t) { return float(texto.size()) * t.tam / 10.0f; }

// At the default size of 10 the measure gives exactly one unit per byte, so the widths in the
// tests read as byte counts.
TramoRico tramo(std::string texto, float tam = 10.0f) {
    TramoRico t;
    t.texto = std::move(texto);
    t.tam = tam;
    return t;
}

// Each line as its pieces' texts joined with "|" between runs.
std::vector<std::string> lineas(const DisposicionParrafo& d) {
    std::vector<std::string> r;
    for (const LineaParrafo& l : d.lineas) {
        std::string s;
        for (std::size_t i = 0; i < l.piezas.size(); ++i) s += (i ? "|" : "") + l.piezas[i].texto;
        r.push_back(s);
    }
    return r;
}

TEST(ParrafoRico, EnvuelveEnBlancosYCortaPalabrasLargas) {
    struct Caso {
        std::vector<TramoRico> tramos;
        float ancho;
        std::vector<std::string> esperado;
    };
    // At width 7, "uno dos" fits exactly and the blank at the break is dropped from both lines. In
    // the run case "uno " and "dos" take 4 + 3 = 7 of 8, so " tres" moves down without its blank.
    // In the last case "cd" at size 20 takes 4 units, and 3 + 4 exceeds 6.
    const Caso casos[] = {
        {{tramo("uno dos tres")}, 100, {"uno dos tres"}},
        {{tramo("uno dos tres")}, 7, {"uno dos", "tres"}},
        {{tramo("uno dos tres")}, 6, {"uno", "dos", "tres"}},
        // Runs keep their own pieces on a shared line.
        {{tramo("uno "), tramo("dos"), tramo(" tres")}, 8, {"uno |dos", "tres"}},
        // A word wider than the line is cut between characters.
        {{tramo("abcdefghij")}, 4, {"abcd", "efgh", "ij"}},
        // Never inside a character's bytes: "ñ" is two bytes.
        {{tramo("ññññ")}, 3, {"ñ", "ñ", "ñ", "ñ"}},
        {{tramo("a\nb\n\nc")}, 50, {"a", "b", "", "c"}},
        // A larger run takes more room.
        {{tramo("ab "), tramo("cd", 20.0f)}, 6, {"ab", "cd"}},
    };
    for (const Caso& c : casos) {
        const DisposicionParrafo d = disponer_parrafo(c.tramos, c.ancho, medida_bytes);
        EXPECT_EQ(lineas(d), c.esperado) << c.ancho;
        EXPECT_FALSE(d.recortado);
        // The blank dropped at a break must not count in the line's width either: "uno dos" with
        // it would measure 8 in a width of 7.
        for (const LineaParrafo& l : d.lineas) EXPECT_LE(l.ancho, c.ancho);
    }
}

TEST(ParrafoRico, ElLimiteDeLineasCierraConElipsis) {
    const std::vector<TramoRico> tramos = {tramo("uno dos tres cuatro")};
    // "…" is three bytes: three units at size 10.
    const DisposicionParrafo d = disponer_parrafo(tramos, 8, medida_bytes, 2);
    // The second line is the last one allowed and text remains, so it takes the mark: "tres" is 4
    // and the mark 3, which fits in 8.
    EXPECT_EQ(lineas(d), (std::vector<std::string>{"uno dos", "tres\u2026"}));
    EXPECT_TRUE(d.recortado);
    EXPECT_LE(d.lineas.back().ancho, 8.0f);

    // Characters come off the end until the mark fits.
    const std::vector<TramoRico> largo = {tramo("abcdefgh ijkl")};
    const DisposicionParrafo e = disponer_parrafo(largo, 8, medida_bytes, 1);
    // "abcdefgh" already fills the 8 units. Three characters go, leaving 5 + 3 = 8.
    EXPECT_EQ(lineas(e), (std::vector<std::string>{"abcde\u2026"}));

    // Text that fits exactly in the allowed lines is not marked.
    const DisposicionParrafo f = disponer_parrafo(tramos, 8, medida_bytes, 3);
    EXPECT_FALSE(f.recortado);
    EXPECT_EQ(f.lineas.size(), 3u);
    const std::vector<TramoRico> con_salto = {tramo("uno\n")};
    // A line break at the very end leaves no text behind it, so a limit of one line does not count
    // as a cut.
    EXPECT_FALSE(disponer_parrafo(con_salto, 50, medida_bytes, 1).recortado);
}

TEST(ParrafoRico, PosicionesYAltos) {
    const std::vector<TramoRico> tramos = {tramo("ab "), tramo("cd", 20.0f), tramo(" e")};
    const DisposicionParrafo d = disponer_parrafo(tramos, 100, medida_bytes);
    ASSERT_EQ(d.lineas.size(), 1u);
    const LineaParrafo& l = d.lineas[0];
    ASSERT_EQ(l.piezas.size(), 3u);
    // Pieces follow one another without gaps: "ab " covers 0 to 3, "cd" at double size 3 to 7, and
    // " e" 7 to 9. The line takes the height of its largest run.
    EXPECT_FLOAT_EQ(l.piezas[1].x, 3.0f);
    EXPECT_FLOAT_EQ(l.piezas[1].ancho, 4.0f);
    EXPECT_FLOAT_EQ(l.piezas[2].x, 7.0f);
    EXPECT_FLOAT_EQ(l.alto, 20.0f);
    EXPECT_FLOAT_EQ(d.alto, 20.0f);
    EXPECT_FLOAT_EQ(d.ancho, 9.0f);
    // Even without runs there is one line, so a caller can count on a first line being there.
    EXPECT_TRUE(disponer_parrafo({}, 10, medida_bytes).lineas.size() == 1);
}

TEST(ParrafoRico, SePintaConLasFuentesDeLaSuite) {
    ArnesImGui arnes;
    std::vector<TramoRico> tramos = {tramo("Texto con "), tramo("negrita", 12.5f), tramo(" y código")};
    tramos[1].estilo = EstiloFuente::Negrita;
    tramos[2].fondo = ColorRgba{241, 245, 249, 255};
    tramos[2].cursiva = true;
    tramos[2].subrayado = ColorRgba{0, 0, 0, 255};
    DisposicionParrafo d;
    arnes.cuadro_en_ventana([&] { d = parrafo_rico(tramos, 120.0f, 2); });
    EXPECT_FALSE(d.lineas.empty());
    // Exact widths depend on the loaded fonts, so only the limit is checked here, and below that
    // something was drawn.
    for (const LineaParrafo& l : d.lineas) EXPECT_LE(l.ancho, 120.0f);
    EXPECT_GT(arnes.datos_dibujo()->TotalVtxCount, 0);
}

TEST(FilaEnvuelta, PasaALaLineaSiguienteCuandoNoCabe) {
    // 100 + 8 + 50 is exactly 158 and still fits; one unit more does not.
    EXPECT_TRUE(cabe_en_la_linea(100, 8, 50, 158));
    EXPECT_FALSE(cabe_en_la_linea(100, 8, 51, 158));

    ArnesImGui arnes(ImVec2(200, 400));
    std::vector<float> ys;
    arnes.cuadro_en_ventana([&] {
        FilaEnvuelta fila;
        for (const char* e : {"+ Portada", "+ KPIs", "+ Agrupada", "+ Destacado", "+ Calidad"}) {
            boton_pequeno_envuelto(fila, e);
            // The item rectangle belongs to the last item submitted, so it has to be read right
            // after the button.
            ys.push_back(ImGui::GetItemRectMin().y);
            EXPECT_LE(ImGui::GetItemRectMax().x, 200.0f);
        }
    });
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_EQ(ys.front(), ys[1]);
    EXPECT_GT(ys.back(), ys.front());
}

}  // namespace
}  // namespace velto
