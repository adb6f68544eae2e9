// Whether a press may still make a double click, as the toolkit counts one (two presses
// within 0.3 s and 6 points), and a value held meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/doble_clic.hpp"

namespace velto {
namespace {

const ImVec2 kPuntoDelClic(200.0f, 150.0f);

TEST(DobleClic, EsperaMientrasUnaSegundaPulsacionPuedeHacerlo) {
    // Each step is one frame's input; the frame tells whether a press may still make a double
    // click (and, in the frame of the one that makes it, 0).
    struct Paso {
        std::function<void(ArnesImGui&)> entrada;
        bool espera;
    };
    const auto pulsar = [](ArnesImGui& a) { a.boton_raton(0, true); };
    const auto soltar = [](ArnesImGui& a) { a.boton_raton(0, false); };
    const auto nada = [](ArnesImGui&) {};
    const auto a_puntos = [](float dx) {
        return [dx](ArnesImGui& a) { a.mover_raton(ImVec2(kPuntoDelClic.x + dx, kPuntoDelClic.y)); };
    };
    struct Caso {
        const char* nombre;
        std::vector<Paso> pasos;
    };
    const std::vector<Paso> clic = {{pulsar, true}, {soltar, true}};
    const auto tras_un_clic = [&](std::vector<Paso> resto) {
        std::vector<Paso> p = clic;
        p.insert(p.end(), resto.begin(), resto.end());
        return p;
    };
    const Caso casos[] = {
        {"sin pulsar", {{nada, false}}},
        {"tras un clic, quieto", tras_un_clic({{nada, true}, {nada, true}})},
        {"el puntero se mueve 3 puntos", tras_un_clic({{a_puntos(3.0f), true}})},
        // The toolkit looks at the distance when the second press comes: back at the point,
        // a press would still make a double click.
        {"el puntero se va 8 puntos y vuelve", tras_un_clic({{a_puntos(8.0f), false}, {a_puntos(0.0f), true}})},
        {"la segunda pulsación hace el doble clic", tras_un_clic({{pulsar, true}, {soltar, false}, {nada, false}})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ArnesImGui arnes;
        arnes.mover_raton(kPuntoDelClic);
        arnes.cuadro([] {});
        for (std::size_t i = 0; i < c.pasos.size(); ++i) {
            SCOPED_TRACE(i);
            c.pasos[i].entrada(arnes);
            std::optional<double> espera;
            arnes.cuadro([&] { espera = espera_doble_clic(); });
            EXPECT_EQ(espera.has_value(), c.pasos[i].espera);
            if (espera) {
                EXPECT_LE(*espera, 0.3 + 1e-6);
            }
        }
    }
}

TEST(DobleClic, LaEsperaAcabaConElTiempoDelDobleClic) {
    ArnesImGui arnes;
    arnes.mover_raton(kPuntoDelClic);
    arnes.cuadro([] {});
    arnes.boton_raton(0, true);
    std::optional<double> espera;
    arnes.cuadro([&] { espera = espera_doble_clic(); });
    ASSERT_TRUE(espera);
    EXPECT_NEAR(*espera, 0.3, 1e-6);
    arnes.boton_raton(0, false);
    // 0.3 s are 18 frames of 1/60 s: the frames before wait less and less, that one no more.
    for (int i = 1; i <= 18; ++i) {
        SCOPED_TRACE(i);
        arnes.cuadro([&] { espera = espera_doble_clic(); });
        if (i < 18) {
            ASSERT_TRUE(espera);
            EXPECT_NEAR(*espera, 0.3 - i / 60.0, 1e-3);
        } else {
            EXPECT_FALSE(espera);
        }
    }
}

TEST(DobleClic, ElValorRetenidoEsElDeAntesDelClic) {
    ArnesImGui arnes;
    arnes.mover_raton(kPuntoDelClic);
    const ImGuiID id = 1234;
    float alto = 0.0f;
    bool panel = false;
    const auto cuadro = [&](float alto_actual, bool panel_actual) {
        arnes.cuadro_en_ventana([&] {
            alto = retener_en_doble_clic(id, alto_actual);
            panel = retener_en_doble_clic(id + 1, panel_actual);
        });
    };
    cuadro(30.0f, false);
    EXPECT_EQ(alto, 30.0f);
    arnes.boton_raton(0, true);
    cuadro(30.0f, false);
    arnes.boton_raton(0, false);
    // What the click selected would change the layout: it waits.
    cuadro(58.0f, true);
    EXPECT_EQ(alto, 30.0f);
    EXPECT_FALSE(panel);
    // Once the pointer goes, the layout follows.
    arnes.mover_raton(ImVec2(kPuntoDelClic.x, kPuntoDelClic.y + 20.0f));
    cuadro(58.0f, true);
    EXPECT_EQ(alto, 58.0f);
    EXPECT_TRUE(panel);
}

}  // namespace
}  // namespace velto
