/*
 * Checks the splash from its progress arithmetic to the moment it gives way to the main window.
 * The fixture draws it frame by frame with a simulated clock, and its state carries over from one
 * frame to the next. Ending the splash, by time, key or click, shows as an inactive state, and the
 * window commands of that frame turn the small splash window into the full one.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/splash.hpp"

namespace velto {
namespace {

TEST(Splash, MensajesPorProgreso) {
    EXPECT_EQ(mensaje_progreso_splash(0.0f), "Inicializando núcleo...");
    EXPECT_EQ(mensaje_progreso_splash(0.349f), "Inicializando núcleo...");
    // Each threshold belongs to the message it starts: 0.349 still shows the first, 0.35 the
    // second.
    EXPECT_EQ(mensaje_progreso_splash(0.35f), "Cargando preferencias de usuario...");
    EXPECT_EQ(mensaje_progreso_splash(0.7f), "Preparando espacio de trabajo...");
    // Elapsed time over duration: (10.5 - 10) / 1 = 0.5. A clock before the start gives -1, held
    // at 0, and three seconds give 3, held at 1.
    EXPECT_FLOAT_EQ(progreso_splash(10.0, 10.5, 1.0), 0.5f);
    EXPECT_FLOAT_EQ(progreso_splash(10.0, 9.0, 1.0), 0.0f);
    EXPECT_FLOAT_EQ(progreso_splash(10.0, 13.0, 1.0), 1.0f);
}

// The commands expected when the splash ends, compared as a list, so a changed order fails as well
// as a changed value.
std::vector<ComandoVentana> comandos_de_crecer() {
    using T = ComandoVentana::Tipo;
    return {{T::Redimensionable, 0, 0, true}, {T::TamMinimo, 820, 520}, {T::Tam, 1280, 800}, {T::Maximizar, 0, 0, true}};
}

struct FijoSplash {
    ArnesImGui arnes{ImVec2(460, 260)};
    EstadoSplash estado;
    PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    void cuadro() {
        arnes.cuadro([&] {
            mostrar_splash(arnes.ventana, estado, paleta, TipoModuloSuite::Tabro,
                           "Velto Tabro — Hoja de cálculo", "Listo");
        });
    }
};

TEST(Splash, TerminaAlSegundoYHaceCrecerLaVentana) {
    FijoSplash f;
    f.arnes.ventana.tam_monitor = ImVec2(1920, 1080);
    f.arnes.delta = 0.25f;
    f.cuadro();
    EXPECT_TRUE(f.estado.activo);
    EXPECT_TRUE(f.estado.centrado);
    ASSERT_FALSE(f.arnes.ventana.comandos.empty());
    // Centred on the monitor: (1920 - 460) / 2 = 730 and (1080 - 260) / 2 = 410.
    EXPECT_EQ(f.arnes.ventana.comandos[0], (ComandoVentana{ComandoVentana::Tipo::MoverPosicion, 730, 410}));
    EXPECT_DOUBLE_EQ(*f.arnes.ventana.repintar_en, 0.016);
    // Time counts from the first frame, so at 0.25 s a frame these reach 0.75 s and the splash
    // stays; the fifth frame reaches 1 s and ends it.
    for (int i = 0; i < 3; ++i) f.cuadro();
    EXPECT_TRUE(f.estado.activo);
    f.cuadro();
    EXPECT_FALSE(f.estado.activo);
    EXPECT_EQ(f.arnes.ventana.comandos, comandos_de_crecer());
    EXPECT_FALSE(f.arnes.ventana.repintar_en.has_value());
}

// A smoke test waiting for the splash's third frame: a frame that took seconds (a loaded
// machine) does not end the splash before it, nor does a key; the frame after it does.
TEST(Splash, EsperaElCuadroDeLaCapturaDeHumo) {
    FijoSplash f;
    f.arnes.ventana.humo_cuadro_splash = 3;
    // Five seconds a frame is well past the splash's one second, and Escape alone would also end
    // it, so both reasons to finish are present from the start.
    f.arnes.delta = 5.0f;
    f.arnes.tecla(GLFW_KEY_ESCAPE, true);
    for (int i = 1; i <= 3; ++i) {
        f.cuadro();
        ASSERT_TRUE(f.estado.activo) << i;
        EXPECT_EQ(f.arnes.ventana.humo_splash_listo, i == 3) << i;
        EXPECT_TRUE(f.arnes.ventana.comandos.empty()) << i;
    }
    f.cuadro();
    EXPECT_FALSE(f.estado.activo);
    EXPECT_FALSE(f.arnes.ventana.humo_splash_listo);
    EXPECT_EQ(f.arnes.ventana.comandos, comandos_de_crecer());
}

TEST(Splash, SinMonitorNoSeCentra) {
    FijoSplash f;
    f.cuadro();
    f.cuadro();
    EXPECT_FALSE(f.estado.centrado);
    f.arnes.tecla(GLFW_KEY_ESCAPE, true);
    f.cuadro();
    EXPECT_FALSE(f.estado.activo);
    EXPECT_FALSE(f.estado.centrado);
    EXPECT_EQ(f.arnes.ventana.comandos, comandos_de_crecer());
}

TEST(Splash, TeclasQueSaltan) {
    struct Caso {
        int tecla;
        bool salta;
    };
    const Caso casos[] = {{GLFW_KEY_ENTER, true}, {GLFW_KEY_SPACE, true}, {GLFW_KEY_ESCAPE, true}, {GLFW_KEY_A, false},
                          {GLFW_KEY_F1, false}};
    for (const auto& c : casos) {
        FijoSplash f;
        f.cuadro();
        f.arnes.tecla(c.tecla, true);
        f.cuadro();
        // Each key gets a fresh fixture, as a splash already ended by one key could say nothing
        // about the next.
        EXPECT_EQ(!f.estado.activo, c.salta) << c.tecla;
    }
}

TEST(Splash, ClicDeCualquierBotonSalta) {
    for (int boton : {0, 1, 2}) {
        FijoSplash f;
        f.arnes.mover_raton(ImVec2(100, 100));
        f.cuadro();
        f.arnes.boton_raton(boton, true);
        f.cuadro();
        // The press alone does not end it; the release in the next frame does.
        EXPECT_TRUE(f.estado.activo);
        f.arnes.boton_raton(boton, false);
        f.cuadro();
        EXPECT_FALSE(f.estado.activo) << boton;
    }
}

}  // namespace
}  // namespace velto
