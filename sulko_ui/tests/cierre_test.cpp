// Closing the workbench: the window manager's close and the caption's close button ask
// before a workspace or console script with unsaved changes is lost.
#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"

namespace sulko_ui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuardar = "Guardar espacio de trabajo (.vslk) y continuar";

class SulkoCierre : public prueba::EntornoSulko {
protected:
    AppSulko& abrir() {
        arnes.emplace();
        app.reset();
        AppSulko& a = crear();
        a.splash.activo = false;
        a.nuevo_espacio();
        return a;
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(SulkoCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        AppSulko& a = abrir();
        const fs::path destino = raiz / (std::string(c.nombre) + ".vslk");
        // A folder where the workspace should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        a.ruta_proyecto = destino;
        if (c.cambios) {
            // A console edit, as the console's text field records it.
            a.proyecto.script_sql = "SELECT 'sin guardar';";
            a.cambios_sin_guardar = true;
        }
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.update(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        if (c.cambios) {
            EXPECT_EQ(a.proyecto.script_sql, "SELECT 'sin guardar';");
        }
        const bool guardado = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(a.cambios_sin_guardar, c.cambios && !guardado);
        if (guardado) {
            auto leido = sulko::ProyectoVslk::cargar_archivo(destino);
            ASSERT_TRUE(leido);
            EXPECT_EQ(leido->script_sql, "SELECT 'sin guardar';");
        }
        if (c.guardado_falla) {
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar .vslk: ")) << a.mensaje_estado;
        }
    }
}

// A workspace never saved asks where; a cancelled dialog brings the question back, and a
// chosen path is written before the window closes.
TEST_F(SulkoCierre, GuardarSinRutaPideDonde) {
    AppSulko& a = abrir();
    a.cambios_sin_guardar = true;
    const auto ui = [&] { a.update(arnes->ventana); };
    responder(std::nullopt);
    EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    EXPECT_TRUE(velto::prueba::pregunta_visible());
    EXPECT_TRUE(a.cambios_sin_guardar);
    responder(raiz / "espacio.vslk");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    ASSERT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_EQ(dialogos->peticiones[1].titulo, "Guardar proyecto Velto Sulko (.vslk)");
    EXPECT_TRUE(fs::is_regular_file(raiz / "espacio.vslk"));
    EXPECT_FALSE(a.cambios_sin_guardar);
}

// Behind the open question the workspace, its script and the status stay as they are,
// whatever is clicked or pressed (Ctrl+Enter included).
TEST_F(SulkoCierre, NadaDetrasDeLaPreguntaReacciona) {
    AppSulko& a = abrir();
    a.cambios_sin_guardar = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.update(arnes->ventana); }, [&] {
        return std::to_string(a.proyecto.tablas.size()) + "|" + a.proyecto.script_sql + "|" + a.mensaje_estado + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace sulko_ui
