// Closing the automation window: the window manager's close asks before a flow with unsaved
// changes is lost, and the same question guards a flow replaced by a dropped file.
#include <imgui.h>
#include <imgui_internal.h>

#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"

namespace rivel_ui::prueba {
namespace {

constexpr const char* kGuardar = "Guardar flujo .vrvl y continuar";

class RivelCierre : public EntornoRivel {
protected:
    AppFlujos& lista(const fs::path& ruta) {
        arnes.emplace();
        app.reset();
        AppFlujos& a = crear(escribir_vrvl("flujo.vrvl", "Flujo", 2).string());
        a.ruta_flujo = ruta;
        a.splash.activo = false;
        return a;
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(RivelCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        const fs::path destino = raiz / (std::string(c.nombre) + ".vrvl");
        // A folder where the flow should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        AppFlujos& a = lista(destino);
        a.flujo.nombre = "Editado";
        a.modificado = c.cambios;
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        const bool guardado = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(fs::is_regular_file(destino), guardado);
    }
}

TEST_F(RivelCierre, SoltarUnFlujoSobreUnoModificadoPregunta) {
    AppFlujos& a = lista(raiz / "flujo.vrvl");
    a.modificado = true;
    arnes->ventana.archivos_soltados = {escribir_vrvl("otro.vrvl", "Otro", 1).string()};
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_TRUE(velto::prueba::pregunta_visible());
    EXPECT_EQ(a.flujo.nombre, "Flujo");
    ImGuiWindow* pregunta = velto::prueba::ventana_llamada("Cambios sin guardar");
    ASSERT_NE(pregunta, nullptr);
    velto::prueba::Clicador clicador(*arnes, [&] { a.actualizar(arnes->ventana); });
    ASSERT_TRUE(clicador.pulsar("Cambios sin guardar", velto::prueba::id_en(pregunta, "Descartar cambios")));
    EXPECT_EQ(a.flujo.nombre, "Otro");
    EXPECT_FALSE(a.modificado);
}

// Behind the open question the flow, its tabs and the status stay as they are, whatever is
// clicked or pressed (the palette, the toolbar, the canvas, the shortcuts).
TEST_F(RivelCierre, NadaDetrasDeLaPreguntaReacciona) {
    AppFlujos& a = lista(raiz / "flujo.vrvl");
    a.cargar_demo_basico();
    velto::prueba::esperar_trabajo(a);
    a.modificado = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, [&] {
        return a.flujo.nombre + "|" + std::to_string(a.flujo.nodos.size()) + "|" + std::to_string(a.flujo.conexiones.size()) +
               "|" + a.mensaje_estado + "|" + std::to_string(static_cast<int>(a.pestana)) + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + std::to_string(abiertos.size()) + "|" +
               (a.trabajo ? "trabajo" : "");
    });
}

// While the question is open no tooltip of the window behind shows, wherever the pointer rests:
// the palette's blocks, the canvas's ports and the toolbar each show one without it.
TEST_F(RivelCierre, NingunaAyudaCubreLaPregunta) {
    AppFlujos& a = lista(raiz / "flujo.vrvl");
    a.cargar_demo_ramas();
    velto::prueba::esperar_trabajo(a);
    a.modificado = true;
    const auto ui = [&] { a.actualizar(arnes->ventana); };
    const auto con_ayuda = [&] {
        for (const ImGuiWindow* w : GImGui->Windows) {
            if (std::string_view(w->Name).starts_with("##Tooltip") && w->Active) return true;
        }
        return false;
    };
    std::vector<ImVec2> con;
    const ImVec2 tam = ImGui::GetIO().DisplaySize;
    for (float y = 30.0f; y < tam.y; y += 17.0f) {
        for (float x = 8.0f; x < tam.x; x += 37.0f) {
            arnes->mover_raton(ImVec2(x, y));
            arnes->cuadro(ui);
            if (con_ayuda()) con.emplace_back(x, y);
        }
    }
    ASSERT_GT(con.size(), 10u);
    arnes->ventana.cierre_solicitado = true;
    arnes->cuadro(ui);
    arnes->cuadro(ui);
    ASSERT_TRUE(velto::prueba::pregunta_visible());
    for (const ImVec2& p : con) {
        arnes->mover_raton(p);
        arnes->cuadro(ui);
        EXPECT_FALSE(con_ayuda()) << p.x << "," << p.y;
    }
    EXPECT_TRUE(velto::prueba::pregunta_visible());
}

}  // namespace
}  // namespace rivel_ui::prueba
