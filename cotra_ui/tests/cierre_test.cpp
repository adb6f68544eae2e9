// Closing the comparison window: the window manager's close and the caption's close button
// ask before a comparison or reconciliation decisions with unsaved changes are lost.
#include <imgui.h>
#include <imgui_internal.h>

#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"

namespace cotra_ui {
namespace {

using cotra::DecisionConciliacion;

constexpr const char* kGuardar = "Guardar comparación .vctr y continuar";

class CotraCierre : public prueba::EntornoCotra {
protected:
    AppComparador& con_ejemplo() {
        arnes.emplace();
        app.reset();
        AppComparador& a = crear();
        a.splash.activo = false;
        a.comparacion_en_blanco(true);
        return a;
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(CotraCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        AppComparador& a = con_ejemplo();
        ASSERT_FALSE(a.sin_guardar);
        const fs::path destino = raiz / (std::string(c.nombre) + ".vctr");
        // A folder where the comparison should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        a.ruta_proyecto = destino;
        if (c.cambios) {
            a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::UsarB, 1}});
        }
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        if (c.cambios) {
            EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
        }
        const bool guardada = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(a.sin_guardar, c.cambios && !guardada);
        if (guardada) {
            auto abierta = cotra::abrir_comparacion(destino);
            ASSERT_TRUE(abierta) << abierta.error();
            EXPECT_EQ(abierta->decisiones.at(1), DecisionConciliacion::UsarB);
        }
        if (c.guardado_falla) {
            EXPECT_TRUE(a.estado_es_error) << a.mensaje_estado;
        }
    }
}

// A decision changed in the variation detail is unsaved work as much as one from the row
// menu: closing then asks.
TEST_F(CotraCierre, DecisionDelDetalleEsTrabajoSinGuardar) {
    AppComparador& a = con_ejemplo();
    a.fila_seleccionada = 1;
    const auto ui = [&] { a.actualizar(arnes->ventana); };
    arnes->cuadro(ui);
    arnes->cuadro(ui);
    ImGuiWindow* central = velto::prueba::ventana_llamada("##cotra_central");
    ASSERT_NE(central, nullptr);
    // The detail's "Usar B" lies in the lower part of the central panel.
    const ImGuiID usar_b = velto::prueba::id_en(central, "Usar B");
    std::optional<ImVec2> punto;
    for (float y = central->Pos.y + central->Size.y * 0.3f; !punto && y < central->Pos.y + central->Size.y; y += 6.0f) {
        for (float x = central->Pos.x + 8.0f; !punto && x < central->Pos.x + central->Size.x; x += 16.0f) {
            arnes->mover_raton(ImVec2(x, y));
            arnes->cuadro(ui);
            if (GImGui->HoveredId == usar_b) punto = ImVec2(x, y);
        }
    }
    ASSERT_TRUE(punto) << "no se encontró \"Usar B\" en el detalle";
    ASSERT_FALSE(a.sin_guardar);
    arnes->clic(*punto, ui);
    EXPECT_EQ(a.decisiones.at(1), DecisionConciliacion::UsarB);
    EXPECT_TRUE(a.sin_guardar);
    EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Cancelar, kGuardar));
}

// Behind the open question the comparison, its decisions and the status stay as they are,
// whatever is clicked or pressed.
TEST_F(CotraCierre, NadaDetrasDeLaPreguntaReacciona) {
    AppComparador& a = con_ejemplo();
    velto::prueba::esperar_trabajo(a);
    a.sin_guardar = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, [&] {
        std::string decisiones;
        for (const auto& d : a.decisiones) decisiones += std::to_string(static_cast<int>(d));
        return decisiones + "|" + a.mensaje_estado + "|" + std::to_string(dialogos->peticiones.size()) + "|" +
               (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace cotra_ui
