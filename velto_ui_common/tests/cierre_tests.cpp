// The held close and its question over a program reduced to a flag of unsaved work and a
// save that works or fails, at once or after a file dialog.
#include <gtest/gtest.h>

#include "cierre_prueba.hpp"
#include "velto_ui_common/cierre.hpp"

namespace velto {
namespace {

struct ProgramaFalso {
    bool cambios = false;
    bool guardado_falla = false;
    // The save asks for a path first: the dialog stays open for this many frames.
    int cuadros_dialogo = 0;
    bool dialogo_cancelado = false;
    int guardados = 0;
    int dialogo_abierto = 0;
    CierreVentana cierre;

    void cuadro(ContextoVentana& v) {
        en_ventana_completa([] { ImGui::TextUnformatted("documento"); });
        if (dialogo_abierto > 0 && --dialogo_abierto == 0 && !dialogo_cancelado) guardar_ya();
        cierre.atender(v, cambios, dialogo_abierto > 0, {"cerrar Velto Prueba", "Guardar prueba y continuar"},
                       PaletaSuite::para_tema(TemaSuite::Oscuro), [this] {
                           if (cuadros_dialogo > 0) {
                               dialogo_abierto = cuadros_dialogo;
                           } else {
                               guardar_ya();
                           }
                       });
    }
    void guardar_ya() {
        ++guardados;
        if (!guardado_falla) cambios = false;
    }
};

TEST(Cierre, TextoDeLaPregunta) {
    EXPECT_EQ(texto_cambios_sin_guardar("cerrar Velto Dossa"),
              "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cerrar Velto Dossa?");
    EXPECT_EQ(texto_cambios_sin_guardar("cerrar Velto Planca", "El registro no está guardado."),
              "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de cerrar Velto Planca?"
              "\n\nEl registro no está guardado.");
}

TEST(Cierre, CasosDeLaPregunta) {
    for (const prueba::CasoCierre& c : prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        ArnesImGui arnes;
        ProgramaFalso p;
        p.cambios = c.cambios;
        p.guardado_falla = c.guardado_falla;
        const bool cerrada = prueba::cerrar_con_respuesta(
            arnes, [&] { p.cuadro(arnes.ventana); }, c.respuesta, "Guardar prueba y continuar");
        EXPECT_EQ(cerrada, c.cierra);
        EXPECT_EQ(p.guardados, c.respuesta == prueba::RespuestaCierre::Guardar ? 1 : 0);
        // Cancelling and a failed save keep the work unsaved, and the failed save's question.
        if (!c.cierra) {
            EXPECT_TRUE(p.cambios);
        }
        EXPECT_EQ(prueba::pregunta_visible(), c.guardado_falla);
    }
}

// A save that asks for a path first: the question waits behind the dialog, closes the
// window once the path is written, and comes back when the dialog is cancelled.
TEST(Cierre, GuardarTrasElDialogo) {
    for (const bool cancelado : {false, true}) {
        SCOPED_TRACE(cancelado ? "cancelado" : "guardado");
        ArnesImGui arnes;
        ProgramaFalso p;
        p.cambios = true;
        p.cuadros_dialogo = 2;
        p.dialogo_cancelado = cancelado;
        const bool cerrada = prueba::cerrar_con_respuesta(
            arnes, [&] { p.cuadro(arnes.ventana); }, prueba::RespuestaCierre::Guardar, "Guardar prueba y continuar");
        EXPECT_EQ(cerrada, !cancelado);
        EXPECT_EQ(p.cambios, cancelado);
        EXPECT_EQ(prueba::pregunta_visible(), cancelado);
    }
}

// Escape cancels; once the user chose to close, a second request is not asked again.
TEST(Cierre, EscapeYCierreConfirmado) {
    ArnesImGui arnes;
    ProgramaFalso p;
    p.cambios = true;
    const auto ui = [&] { p.cuadro(arnes.ventana); };
    arnes.ventana.cierre_solicitado = true;
    arnes.cuadro(ui);
    arnes.cuadro(ui);
    ASSERT_TRUE(prueba::pregunta_visible());
    arnes.pulsar_tecla(ImGui::GetKeyIndex(ImGuiKey_Escape), ui);
    arnes.cuadro(ui);
    EXPECT_FALSE(prueba::pregunta_visible());
    EXPECT_TRUE(p.cambios);

    EXPECT_TRUE(prueba::cerrar_con_respuesta(arnes, ui, prueba::RespuestaCierre::Descartar, "Guardar prueba y continuar"));
    // Still unsaved (discarding leaves the document as it is), but no longer asked.
    arnes.ventana.cierre_solicitado = true;
    arnes.cuadro(ui);
    EXPECT_EQ(arnes.ventana.comandos, (std::vector<ComandoVentana>{{ComandoVentana::Tipo::Cerrar}}));
    EXPECT_FALSE(prueba::pregunta_visible());
}

}  // namespace
}  // namespace velto
