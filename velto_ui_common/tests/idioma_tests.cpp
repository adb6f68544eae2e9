// The language toggle: a click switches the value and the process-wide flag together, a frame
// without one changes nothing, and the button's texts follow the language shown.
#include <gtest/gtest.h>

#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/idioma.hpp"

namespace velto {
namespace {

class BotonIdioma : public ::testing::Test {
protected:
    void TearDown() override { fijar_idioma_global(false); }

    // One frame with the button at the window's corner; whether it reported a switch.
    bool cuadro(Idioma& idioma) {
        bool cambio = false;
        arnes.cuadro_en_ventana([&] {
            ImGui::SetCursorScreenPos(ImVec2(10.0f, 10.0f));
            cambio = boton_idioma(idioma, paleta) || cambio;
        });
        return cambio;
    }
    bool clic(Idioma& idioma) {
        // The window must stand under the pointer before the press: one frame first.
        arnes.mover_raton(ImVec2(20.0f, 20.0f));
        bool cambio = cuadro(idioma);
        arnes.boton_raton(0, true);
        cambio = cuadro(idioma) || cambio;
        arnes.boton_raton(0, false);
        cambio = cuadro(idioma) || cambio;
        arnes.raton_fuera();
        return cambio;
    }

    ArnesImGui arnes{ImVec2(400.0f, 300.0f)};
    PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Claro);
};

TEST_F(BotonIdioma, DosClicsDevuelvenElPrimerIdioma) {
    struct Paso {
        Idioma tras;
        bool bandera_ingles;
    };
    Idioma idioma = Idioma::Espanol;
    for (const Paso paso : {Paso{Idioma::Ingles, true}, Paso{Idioma::Espanol, false}}) {
        EXPECT_TRUE(clic(idioma));
        EXPECT_EQ(idioma, paso.tras);
        EXPECT_EQ(idioma_global_ingles(), paso.bandera_ingles);
    }
}

TEST_F(BotonIdioma, SinClicNadaCambia) {
    for (const Idioma inicial : {Idioma::Espanol, Idioma::Ingles}) {
        // The flag is left apart from the value: a frame without a click touches neither.
        fijar_idioma_global(inicial == Idioma::Espanol);
        Idioma idioma = inicial;
        arnes.mover_raton(ImVec2(20.0f, 20.0f));
        EXPECT_FALSE(cuadro(idioma));
        EXPECT_FALSE(cuadro(idioma));
        EXPECT_EQ(idioma, inicial);
        EXPECT_EQ(idioma_global_ingles(), inicial == Idioma::Espanol);
        arnes.raton_fuera();
    }
}

TEST_F(BotonIdioma, TextosPorIdioma) {
    struct Caso {
        Idioma idioma;
        std::string_view texto;
        std::string_view ayuda;
    };
    const Caso casos[] = {
        {Idioma::Espanol, "ES", "Idioma: Español — clic para cambiar a English (EN)"},
        {Idioma::Ingles, "EN", "Language: English — click to switch to Español (ES)"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(texto_boton_idioma(c.idioma), c.texto);
        EXPECT_EQ(ayuda_boton_idioma(c.idioma), c.ayuda);
    }
}

}  // namespace
}  // namespace velto
