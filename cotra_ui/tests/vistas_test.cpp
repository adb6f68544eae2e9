// Whole frames of the comparison window drawn headless: the layouts after the splash and
// what the side panel does to the options while it is drawn.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"

#include <imgui_internal.h>

namespace cotra_ui {
namespace {

using namespace prueba;

class CotraVistas : public EntornoCotra {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    velto::ArnesImGui arnes;
};

TEST_F(CotraVistas, CuadrosDeCadaDisposicion) {
    AppComparador& a = crear();
    a.splash.activo = false;
    cuadro();  // welcome
    EXPECT_EQ(a.tema_aplicado, 0);
    a.comparacion_en_blanco(true);
    cuadro();  // results with row 0 in the detail
    a.texto_busqueda = "ninguna-coincidencia";
    cuadro();
    EXPECT_TRUE(a.filas_visibles().empty());
    a.texto_busqueda.clear();
    a.fila_seleccionada.reset();
    a.alternar_tema();
    cuadro();
    EXPECT_EQ(a.tema_aplicado, 1);
}

TEST_F(CotraVistas, PanelLateralLimitaLaTolerancia) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    a.proyecto.opciones.tolerancia_numerica = 5000.0;
    cuadro();
    EXPECT_EQ(a.proyecto.opciones.tolerancia_numerica, 1000.0);
    EXPECT_TRUE(a.sin_guardar);
}

TEST_F(CotraVistas, ListaVisibleSigueAFiltroYBusqueda) {
    AppComparador& a = crear();
    a.comparacion_en_blanco(true);
    const std::size_t todas = a.filas_visibles().size();
    EXPECT_EQ(todas, a.resultado.filas.size());
    a.filtro_estado = FiltroFilas::SoloDiferencias;
    const std::size_t diferencias = a.filas_visibles().size();
    EXPECT_EQ(diferencias, a.resultado.filas.size() - a.resultado.identicas);
    a.texto_busqueda = "  00142 ";
    ASSERT_EQ(a.filas_visibles().size(), 1u);
    EXPECT_EQ(a.resultado.filas[a.filas_visibles()[0]].clave, "00142");
    // A new result is searched afresh.
    a.comparacion_en_blanco(false);
    EXPECT_TRUE(a.filas_visibles().empty());
}


// A click on a grid row selects the result row it shows, also under a filter, and a
// secondary click opens that row's menu.
TEST_F(CotraVistas, ClicEnLaRejillaSeleccionaLaFilaDelResultado) {
    AppComparador& a = crear();
    a.splash.activo = false;
    a.comparacion_en_blanco(true);
    a.filtro_estado = FiltroFilas::SoloEnComparada;
    a.fila_seleccionada.reset();
    cuadro();
    const std::vector<std::size_t> visibles = a.filas_visibles();
    ASSERT_GE(visibles.size(), 2u);
    std::optional<float> y_fila;
    for (float y = 240.0f; y < 560.0f && !y_fila; y += 6.0f) {
        arnes.clic(ImVec2(900.0f, y), [&] { a.actualizar(arnes.ventana); });
        if (a.fila_seleccionada) y_fila = y;
    }
    ASSERT_TRUE(y_fila) << "ninguna fila respondió al clic";
    EXPECT_EQ(a.fila_seleccionada, visibles[0]);
    EXPECT_NE(visibles[0], 0u);  // the first listed row is not the first result row
    arnes.clic(ImVec2(900.0f, *y_fila + 25.0f), [&] { a.actualizar(arnes.ventana); });
    EXPECT_EQ(a.fila_seleccionada, visibles[1]);
    arnes.clic(ImVec2(900.0f, *y_fila), [&] { a.actualizar(arnes.ventana); }, 1);
    EXPECT_EQ(a.fila_menu, visibles[0]);
    EXPECT_EQ(a.fila_seleccionada, visibles[1]);  // the menu alone selects nothing

    // Through the decision submenu: the second entry is "Usar Comparada (B)".
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    const ImVec2 menu = GImGui->OpenPopupStack[0].Window->Pos;
    for (float y = menu.y + 4.0f; y < menu.y + 120.0f && GImGui->OpenPopupStack.Size < 2; y += 4.0f) {
        arnes.mover_raton(ImVec2(menu.x + 30.0f, y));
        cuadro();
        cuadro();
    }
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 2) << "el submenú no se abrió";
    const ImGuiWindow* sub = GImGui->OpenPopupStack[1].Window;
    ASSERT_NE(sub, nullptr);
    const float alto = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 usar_b(sub->Pos.x + 30.0f, sub->Pos.y + ImGui::GetStyle().WindowPadding.y + alto * 1.5f);
    arnes.mover_raton(ImVec2(usar_b.x, sub->Pos.y + 6.0f));
    cuadro();
    arnes.clic(usar_b, [&] { a.actualizar(arnes.ventana); });
    EXPECT_EQ(a.mensaje_estado, "Conciliación de fila #" + std::to_string(visibles[0] + 1) + ": Usar Comparada (B).");
    EXPECT_EQ(a.decisiones[visibles[0]], cotra::DecisionConciliacion::UsarB);
    EXPECT_EQ(a.fila_seleccionada, visibles[0]);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
}

}  // namespace
}  // namespace cotra_ui
