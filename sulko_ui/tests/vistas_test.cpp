// The whole frame drawn headless: every tab, the welcome screen, the smallest window,
// a result of a million rows scrolled, and Ctrl+Enter.
#include "entorno_prueba.hpp"

#include "velto_ui_common/arnes.hpp"

#include <imgui.h>

namespace sulko_ui {
namespace {

class Vistas : public prueba::EntornoSulko {
protected:
    AppSulko& abrir(ImVec2 pantalla = ImVec2(1280.0f, 800.0f)) {
        arnes.emplace(pantalla);
        AppSulko& a = crear();
        a.splash.activo = false;
        return a;
    }
    void cuadro() {
        arnes->cuadro([&] { app->update(arnes->ventana); });
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(Vistas, CadaPestanaSeDibujaEnVentanaGrandeYMinima) {
    for (ImVec2 tam : {ImVec2(1280, 800), ImVec2(460, 260)}) {
        AppSulko& a = abrir(tam);
        cuadro();  // welcome screen
        a.cargar_ejemplo();
        prueba::esperar(a);
        for (std::uint8_t p : {0, 1, 2, 7}) {
            a.pestana = p;
            cuadro();
            cuadro();
        }
        a.config.funciones_red_activas = true;
        a.pestana = 1;
        cuadro();
        EXPECT_FALSE(a.mostrar_bienvenida);
        app.reset();
        arnes.reset();
    }
}

TEST_F(Vistas, CtrlEnterEjecutaLaConsola) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    a.proyecto.script_sql = "CREATE TABLE atajo (a TEXT);";
    arnes->modificadores(true, false);
    arnes->pulsar_tecla(257, [&] { app->update(arnes->ventana); });
    arnes->modificadores(false, false);
    prueba::esperar(a);
    EXPECT_TRUE(a.proyecto.tablas.contains("atajo"));
}

TEST_F(Vistas, UnResultadoDeUnMillonDeFilasSeDesplaza) {
    AppSulko& a = abrir();
    a.nuevo_espacio();
    TablaDatos t = TablaDatos::con_filas_vacias("grande", {"n", "texto"}, 0, tabro::TipoColumna::Automatico, "$");
    std::vector<std::vector<ValorCelda>> filas;
    filas.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) filas.push_back({ValorCelda::numero(i), ValorCelda::texto("fila")});
    t.filas = std::move(filas);
    sulko::ResultadoScriptSql r;
    r.tabla_resultado = std::move(t);
    a.resultado = std::move(r);
    a.pestana = 0;
    arnes->mover_raton(ImVec2(700, 600));
    for (int i = 0; i < 20; ++i) {
        arnes->rueda(-50.0f);
        cuadro();
    }
    EXPECT_GT(a.vista_resultado.grid.primera_fila, 0u);
}

}  // namespace
}  // namespace sulko_ui
