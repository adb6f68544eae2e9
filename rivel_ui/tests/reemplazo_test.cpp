// Replacing the open flow: the two examples, and the unsaved-changes question before a flow,
// a recipe or an example replaces a modified flow.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "velto_rivel_core/demo.hpp"

namespace rivel_ui::prueba {
namespace {

using R = velto::RespuestaCambiosSinGuardar;

// Every test gets its flow from crear with files written under raiz, so what was saved can be read
// back from disk and compared with what is in memory.
class RivelReemplazo : public EntornoRivel {
protected:
    // A saved flow, opened and then changed.
    AppFlujos& modificada() {
        // The file on disk keeps the name "Propio" while the flow in memory is renamed below. That
        // difference is how the tests tell whether a save took place.
        AppFlujos& a = crear(escribir_vrvl("propio.vrvl", "Propio", 2).string());
        a.flujo.nombre = "Propio editado";
        // The name is assigned straight to the field, so the flag has to be set by hand; the
        // question about unsaved changes depends on it.
        a.modificado = true;
        return a;
    }
};

TEST_F(RivelReemplazo, EjemplosSeInstalanYSeEjecutan) {
    struct Caso {
        bool ramas;
        // A position in flujo.nodos, turned into that node's id below; 1 expects the second node,
        // and nullopt expects no selection at all.
        std::optional<std::size_t> seleccionado;
        std::optional<std::size_t> filas;
    };
    // The basic example selects nothing; the advanced one shows its condition.
    for (const Caso& c : {Caso{false, std::nullopt, 5}, Caso{true, 1, std::nullopt}}) {
        // Starting from a flow opened from a file gives the example a path to clear; without it
        // the check on ruta_flujo would prove nothing.
        AppFlujos& a = crear(escribir_vrvl("abierto.vrvl", "Abierto", 1).string());
        c.ramas ? a.cargar_demo_ramas() : a.cargar_demo_basico();
        EXPECT_EQ(a.flujo, c.ramas ? rivel::flujo_demo_ramas() : rivel::flujo_demo_basico());
        EXPECT_EQ(a.tabla_entrada, c.ramas ? rivel::tabla_demo_ramas() : rivel::tabla_demo_basica());
        EXPECT_EQ(a.nodo_seleccionado, c.seleccionado ? std::optional(a.flujo.nodos[*c.seleccionado].id) : std::nullopt);
        EXPECT_EQ(a.mostrar_bloques_avanzados, c.ramas);
        EXPECT_FALSE(a.modificado);
        EXPECT_FALSE(a.mostrar_bienvenida);
        EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
        // A new flow: Ctrl+S asks for its file instead of writing over the one opened before.
        EXPECT_FALSE(a.ruta_flujo);
        // Nothing here asks for a run: loading the example starts one by itself.
        ASSERT_TRUE(a.trabajo);
        esperar_trabajo(a);
        ASSERT_TRUE(a.resultado);
        if (c.filas) {
            ASSERT_TRUE(a.resultado->tabla_resultado);
            EXPECT_EQ(a.resultado->tabla_resultado->filas.size(), *c.filas);
        }
        // Either ending passes, since this checks that the run finished and reported, not that it
        // succeeded.
        EXPECT_TRUE(a.mensaje_estado.starts_with("Flujo ejecutado en ") ||
                    a.mensaje_estado.starts_with("Ejecución detenida por error"))
            << a.mensaje_estado;
    }
}

TEST_F(RivelReemplazo, UnFlujoModificadoNoSeReemplazaSinPreguntar) {
    const fs::path otro = escribir_vrvl("otro.vrvl", "Otro", 3);
    struct Caso {
        R respuesta;
        std::string nombre;
        bool guardado;
    };
    // modificada writes propio.vrvl again on each pass, so a name saved by one case cannot reach
    // the next.
    for (const Caso& c : {Caso{R::Cancelar, "Propio editado", false}, Caso{R::Descartar, "Otro", false},
                          Caso{R::Guardar, "Otro", true}}) {
        AppFlujos& a = modificada();
        a.abrir_documento(otro);
        // Opening only leaves the request pending; the edited flow stays until the answer arrives.
        EXPECT_EQ(a.flujo.nombre, "Propio editado");
        ASSERT_TRUE(a.reemplazo.pendiente);
        a.responder_reemplazo(c.respuesta);
        EXPECT_FALSE(a.reemplazo.pendiente);
        EXPECT_EQ(a.flujo.nombre, c.nombre);
        // Read from disk, because after Descartar or Guardar the flow in memory is already "Otro".
        EXPECT_EQ(rivel::FlujoVrvl::cargar_archivo(raiz / "propio.vrvl")->nombre,
                  c.guardado ? "Propio editado" : "Propio");
        EXPECT_EQ(a.modificado, c.respuesta == R::Cancelar);
    }

    // The examples and recipes ask too; data files do not replace the flow and do not ask.
    AppFlujos& a = modificada();
    a.cargar_demo_basico();
    EXPECT_TRUE(a.reemplazo.pendiente);
    // The example's automatic run has to wait for the answer as well.
    EXPECT_FALSE(a.trabajo);
    // Cancelling clears the pending request, so the next check on it speaks for the CSV alone.
    a.responder_reemplazo(R::Cancelar);
    a.abrir_documento(escribir_csv("ventas.csv"));
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);
    EXPECT_EQ(a.flujo.nombre, "Propio editado");
}

TEST_F(RivelReemplazo, DescartarHaciaUnArchivoRotoConservaElFlujo) {
    escribir_archivo(raiz / "roto.vrvl", "no es json");
    AppFlujos& a = modificada();
    // The broken content comes to light only after the answer, so discarding must not drop the
    // edited flow before the new one has loaded.
    a.abrir_documento(raiz / "roto.vrvl");
    a.responder_reemplazo(R::Descartar);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al abrir .vrvl: ")) << a.mensaje_estado;
    EXPECT_EQ(a.flujo.nombre, "Propio editado");
    EXPECT_TRUE(a.modificado);
}

TEST_F(RivelReemplazo, GuardarUnFlujoNuevoPideSuArchivoAntesDeReemplazar) {
    const fs::path otro = escribir_vrvl("otro.vrvl", "Otro", 3);
    for (const bool cancelar : {true, false}) {
        // Created without a path, so saving has no file to write to and must ask for one.
        AppFlujos& a = crear();
        a.flujo.nombre = "Nuevo";
        a.modificado = true;
        a.abrir_documento(otro);
        // The dialog's answer is set up before Guardar opens it; nullopt stands for a dialog
        // closed without choosing.
        responder(cancelar ? std::nullopt : std::optional<fs::path>(raiz / "nuevo.vrvl"));
        a.responder_reemplazo(R::Guardar);
        EXPECT_TRUE(a.reemplazo.guardando);
        // The dialog's answer is taken first, and only then can the pending replacement go on or
        // be dropped. When cancelled, "Nuevo" stays open and no file appears; otherwise nuevo.vrvl
        // is written and "Otro" opens.
        a.atender_dialogos();
        a.atender_reemplazo_tras_guardar();
        EXPECT_FALSE(a.reemplazo.pendiente);
        EXPECT_FALSE(a.reemplazo.guardando);
        EXPECT_EQ(a.flujo.nombre, cancelar ? "Nuevo" : "Otro");
        EXPECT_EQ(fs::exists(raiz / "nuevo.vrvl"), !cancelar);
    }
}

}  // namespace
}  // namespace rivel_ui::prueba
