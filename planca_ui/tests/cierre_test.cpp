// Closing the forms window with and without unsaved work, through the whole frame: the
// suite's cases of the "Cambios sin guardar" question, and a dropped file over a modified
// form asking first.
#include <imgui.h>

#include "cierre_prueba.hpp"
#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"

namespace planca_ui::prueba {
namespace {

constexpr const char* kGuardar = "Guardar formulario .vplc y continuar";

class PlancaCierre : public EntornoPlanca {
protected:
    AppFormularios& con_ruta(const fs::path& ruta) {
        arnes.emplace();
        app.reset();
        AppFormularios& a = lista();
        a.ruta_actual = ruta;
        return a;
    }
    std::optional<velto::ArnesImGui> arnes;
};

TEST_F(PlancaCierre, CasosDeLaPregunta) {
    for (const velto::prueba::CasoCierre& c : velto::prueba::kCasosCierre) {
        SCOPED_TRACE(c.nombre);
        const fs::path destino = raiz / (std::string(c.nombre) + ".vplc");
        // A folder where the form should go: the write fails.
        if (c.guardado_falla) fs::create_directories(destino / "dentro");
        AppFormularios& a = con_ruta(destino);
        a.sin_guardar = c.cambios;
        const bool cerrada = velto::prueba::cerrar_con_respuesta(
            *arnes, [&] { a.actualizar(arnes->ventana); }, c.respuesta, kGuardar);
        EXPECT_EQ(cerrada, c.cierra);
        const bool guardado = c.respuesta == velto::prueba::RespuestaCierre::Guardar && !c.guardado_falla;
        EXPECT_EQ(fs::is_regular_file(destino), guardado);
    }
}

// A value typed in the working record and not yet saved to the records is unsaved work: the
// close asks, its question names the record, and saving saves the record, then the form.
TEST_F(PlancaCierre, UnRegistroEnCapturaSinGuardarPregunta) {
    const auto teclear = [](AppFormularios& a, std::string_view etiqueta, std::string valor) {
        for (std::size_t i = 0; i < a.proyecto.plantilla.campos.size(); ++i) {
            if (a.proyecto.plantilla.campos[i].etiqueta == etiqueta) a.registro_actual[i] = std::move(valor);
        }
        a.revalidar_registro_captura();
    };
    // Untouched, just saved, or a record opened and left as it was: nothing to ask.
    AppFormularios& a = con_ruta(raiz / "limpio.vplc");
    EXPECT_FALSE(a.registro_sin_guardar());
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    a.sin_guardar = false;
    EXPECT_FALSE(a.registro_sin_guardar());
    a.editar_registro(0);
    EXPECT_FALSE(a.registro_sin_guardar());
    teclear(a, "Concepto", "Tinta");
    EXPECT_EQ(a.registro_sin_guardar(),
              "Los cambios del registro #1 que estás editando aún no están guardados en los registros.");

    const fs::path destino = raiz / "captura.vplc";
    AppFormularios& b = con_ruta(destino);
    teclear(b, "Concepto", "Sobres");
    EXPECT_FALSE(b.sin_guardar);
    EXPECT_EQ(b.registro_sin_guardar(), "El registro que estás capturando aún no está guardado en los registros.");
    EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { b.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Cancelar, kGuardar));
    teclear(b, "Importe", "25");
    EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(
        *arnes, [&] { b.actualizar(arnes->ventana); }, velto::prueba::RespuestaCierre::Guardar, kGuardar));
    ASSERT_EQ(b.proyecto.registros.filas.size(), 1u);
    const auto leido = planca::ProyectoVplc::cargar_archivo(destino);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->registros.filas.size(), 1u);

    // Replacing the form asks as well; saving keeps the record in the form that was open.
    AppFormularios& c = con_ruta(raiz / "reemplazo.vplc");
    teclear(c, "Concepto", "Grapas");
    c.formulario_en_blanco();
    ASSERT_TRUE(c.reemplazo.preguntando());
    c.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Guardar);
    EXPECT_FALSE(c.reemplazo.preguntando());
    const auto guardado = planca::ProyectoVplc::cargar_archivo(raiz / "reemplazo.vplc");
    ASSERT_TRUE(guardado);
    EXPECT_EQ(guardado->registros.filas.size(), 1u);
    EXPECT_TRUE(c.proyecto.registros.filas.empty());
    EXPECT_FALSE(c.registro_sin_guardar());
}

TEST_F(PlancaCierre, SoltarUnaTablaSobreUnFormularioModificadoPregunta) {
    AppFormularios& a = con_ruta(raiz / "f.vplc");
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    arnes->ventana.archivos_soltados = {dato_planca("solicitudes.csv").string()};
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    arnes->ventana.archivos_soltados.clear();
    arnes->cuadro([&] { a.actualizar(arnes->ventana); });
    EXPECT_TRUE(velto::prueba::pregunta_visible());
    EXPECT_FALSE(a.trabajo);
    ImGuiWindow* pregunta = velto::prueba::ventana_llamada("Cambios sin guardar");
    ASSERT_NE(pregunta, nullptr);
    velto::prueba::Clicador clicador(*arnes, [&] { a.actualizar(arnes->ventana); });
    ASSERT_TRUE(clicador.pulsar("Cambios sin guardar", velto::prueba::id_en(pregunta, "Descartar cambios")));
    esperar_trabajo(a);
    EXPECT_EQ(a.proyecto.plantilla.nombre, "solicitudes");
    EXPECT_EQ(a.proyecto.registros.filas.size(), 4u);
}

TEST_F(PlancaCierre, EstudioVisualConSeleccionFueraDeRango) {
    AppFormularios& a = lista();
    a.texto_opciones = "viejo";
    a.campo_seleccionado = 40;
    a.ir_a_disenador();
    EXPECT_TRUE(a.modo_diseno);
    EXPECT_EQ(a.texto_opciones, "");
}

// Behind the open question the form, its records and the status stay as they are, whatever
// is clicked or pressed (the record's "X", the palette, the bars, the shortcuts).
TEST_F(PlancaCierre, NadaDetrasDeLaPreguntaReacciona) {
    AppFormularios& a = con_ruta(raiz / "formulario.vplc");
    a.sin_guardar = true;
    velto::prueba::nada_detras_de_la_pregunta(*arnes, [&] { a.actualizar(arnes->ventana); }, [&] {
        return a.proyecto.a_json() + "|" + a.estado + "|" + (a.modo_diseno ? "diseno" : "captura") + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace planca_ui::prueba
