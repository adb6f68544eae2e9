// Closing the designer: the window manager's close and the caption's close button ask
// before a template with unsaved changes is lost.
#include <imgui.h>

#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"

namespace dossa_ui::prueba {
namespace {

constexpr const char* kGuardar = "Guardar plantilla .vdss y continuar";

class DossaCierre : public EntornoDossa {
protected:
    AppReportes& con_demo() {
        app.reset();
        AppReportes& a = crear();
        a.splash.activo = false;
        a.cargar_demo();
        return a;
    }
    void cuadro() { arnes->cuadro([&] { app->actualizar(arnes->ventana); }); }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(DossaCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        arnes.emplace();
        AppReportes& a = con_demo();
        const fs::path destino = raiz / (std::string(c.nombre) + ".vdss");
        // A folder where the template should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        a.ruta_plantilla = destino;
        if (c.cambios) {
            a.plantilla.titulo = "Informe editado";
            a.marcar_modificada();
        }
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        // The work stays in the window whenever it did not close.
        if (c.cambios) {
            EXPECT_EQ(a.plantilla.titulo, "Informe editado");
        }
        const bool guardada = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(a.plantilla_modificada, c.cambios && !guardada);
        if (guardada) {
            auto leida = dossa::cargar_plantilla_vdss(destino);
            ASSERT_TRUE(leida);
            EXPECT_EQ(leida->titulo, "Informe editado");
        }
        if (c.guardado_falla) {
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vdss: ")) << a.mensaje_estado;
        }
    }
}

// A template never saved asks where; the chosen path is written, then the window closes.
TEST_F(DossaCierre, GuardarSinRutaPideDondeYLuegoCierra) {
    arnes.emplace();
    AppReportes& a = con_demo();
    a.marcar_modificada();
    responder(raiz / "nuevo.vdss");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { a.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar plantilla de reporte (.vdss)");
    EXPECT_TRUE(fs::is_regular_file(raiz / "nuevo.vdss"));
    EXPECT_FALSE(a.plantilla_modificada);
}

// While the question is asked the shortcuts do nothing.
TEST_F(DossaCierre, LaPreguntaTomaElTeclado) {
    arnes.emplace();
    AppReportes& a = con_demo();
    a.marcar_modificada();
    cuadro();
    a.cierre.solicitar(true);
    cuadro();
    ASSERT_TRUE(velto::prueba::pregunta_visible());
    arnes->modificadores(true, false);
    arnes->pulsar_tecla('S', [&] { a.actualizar(arnes->ventana); });
    arnes->modificadores(false, false);
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_TRUE(velto::prueba::pregunta_visible());
}

// Behind the open question the template, the table and the status stay as they are,
// whatever is clicked or pressed.
TEST_F(DossaCierre, NadaDetrasDeLaPreguntaReacciona) {
    arnes.emplace();
    AppReportes& a = con_demo();
    a.plantilla_modificada = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, [&] {
        return a.plantilla.titulo + "|" + std::to_string(a.plantilla.bloques.size()) + "|" + a.mensaje_estado + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.asistente_abierto ? "asistente" : "") + "|" +
               (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace dossa_ui::prueba
