// Closing the comparison window: the window manager's close and the caption's close button
// ask before a comparison or reconciliation decisions with unsaved changes are lost, and
// every edit of the comparison counts as such a change.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "cierre_prueba.hpp"
#include "cotra_ui/solicitudes.hpp"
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

// Every edit of the comparison counts as unsaved work, through the window as the user makes
// it: the tables chosen or swapped, the key columns, the rules, the tolerance and ignored
// columns typed, a decision. Closing then asks, and "Cancelar" keeps the edit. Looking around
// (a row selected, a filter, a search, the theme) changes nothing to save.
TEST_F(CotraCierre, CadaCambioDeLaComparacionCuenta) {
    struct Caso {
        const char* nombre;
        std::function<void(AppComparador&)> hacer;
        bool cuenta;
    };
    const auto ui = [&] { app->actualizar(arnes->ventana); };
    // An item of the side panel, clicked where hovering finds it.
    const auto pulsar_lateral = [&](const char* etiqueta, std::initializer_list<velto::prueba::Tramo> bajo = {}) {
        // The panel's items are at least a check box wide and a text line high.
        velto::prueba::Clicador clicador(*arnes, ui, velto::prueba::Barrido{6.0f, 4.0f, 14.0f, 9.0f});
        clicador.cuadro();
        const ImGuiWindow* lateral = velto::prueba::ventana_llamada("##cotra_lateral_scroll");
        ASSERT_NE(lateral, nullptr);
        ASSERT_TRUE(clicador.pulsar("##cotra_lateral_scroll", velto::prueba::id_en(lateral, etiqueta, bajo)))
            << etiqueta;
    };
    const auto teclear = [&](std::string_view texto) {
        for (char c : texto) {
            arnes->caracter(static_cast<unsigned char>(c));
            arnes->cuadro(ui);
        }
        arnes->pulsar_tecla(velto::kTeclaEnter, ui);
    };
    const fs::path tabla = raiz / "otra.csv";
    prueba::escribir_csv(tabla, 4);
    const auto cargar = [&](AppComparador& a, bool es_base) {
        a.cargar_tabla_lado(tabla, es_base);
        velto::prueba::esperar_trabajo(a);
        ASSERT_FALSE(a.estado_es_error) << a.mensaje_estado;
    };
    const Caso casos[] = {
        {"Base A cargada", [&](AppComparador& a) { cargar(a, true); }, true},
        {"Comparada B cargada", [&](AppComparador& a) { cargar(a, false); }, true},
        {"Base A elegida en el panel",
         [&](AppComparador& a) {
             responder(tabla);
             pulsar_lateral("Cambiar Base A...");
             arnes->cuadro(ui);
             velto::prueba::esperar_trabajo(a);
             ASSERT_EQ(a.proyecto.ruta_base, tabla.string());
         },
         true},
        {"Intercambiar A <-> B", [](AppComparador& a) { a.aplicar_comando_barra(ComandoBarra::Intercambiar); }, true},
        {"columna clave marcada",
         [&](AppComparador& a) {
             pulsar_lateral("##columna", {1});
             ASSERT_EQ(a.proyecto.opciones.columnas_clave, (std::vector<std::string>{"SKU", "Producto"}));
         },
         true},
        {"Posicional",
         [&](AppComparador& a) {
             pulsar_lateral("Posicional");
             ASSERT_TRUE(a.proyecto.opciones.columnas_clave.empty());
         },
         true},
        {"Ignorar mayúsculas", [&](AppComparador&) { pulsar_lateral("Ignorar mayúsculas / minúsculas"); }, true},
        {"Recortar espacios", [&](AppComparador&) { pulsar_lateral("Recortar espacios al inicio/fin"); }, true},
        {"Alertar columnas exclusivas", [&](AppComparador&) { pulsar_lateral("Alertar columnas exclusivas"); }, true},
        {"tolerancia tecleada",
         [&](AppComparador& a) {
             arnes->modificadores(true, false);
             pulsar_lateral("##tolerancia");
             arnes->modificadores(false, false);
             teclear("3");
             ASSERT_EQ(a.proyecto.opciones.tolerancia_numerica, 3.0);
         },
         true},
        {"columnas ignoradas tecleadas",
         [&](AppComparador& a) {
             // The field lies below the fold of the example's panel: scrolled into view.
             arnes->mover_raton(ImVec2(150.0f, 400.0f));
             arnes->rueda(-10.0f);
             arnes->cuadro(ui);
             arnes->cuadro(ui);
             pulsar_lateral("##ignoradas");
             teclear("Stock");
             ASSERT_EQ(a.proyecto.opciones.columnas_ignoradas, std::vector<std::string>{"Stock"});
         },
         true},
        {"decisión del menú de fila",
         [](AppComparador& a) {
             a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Decidir{DecisionConciliacion::Omitir, 2}});
         },
         true},
        {"fila seleccionada", [](AppComparador& a) { a.aplicar_accion_fila(2, std::nullopt); }, false},
        {"filtro del menú de fila",
         [](AppComparador& a) {
             a.aplicar_accion_fila(std::nullopt, AccionMenuFila{AccionMenuFila::Filtrar{FiltroFilas::SoloDiferencias}});
         },
         false},
        {"búsqueda", [](AppComparador& a) { a.texto_busqueda = "00142"; }, false},
        {"tema alternado", [](AppComparador& a) { a.aplicar_comando_barra(ComandoBarra::AlternarTema); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppComparador& a = con_ejemplo();
        arnes->cuadro(ui);
        arnes->cuadro(ui);
        ASSERT_FALSE(a.sin_guardar);
        const cotra::ProyectoVctr antes = a.proyecto;
        c.hacer(a);
        arnes->cuadro(ui);
        EXPECT_EQ(a.sin_guardar, c.cuenta);
        if (!c.cuenta) {
            EXPECT_TRUE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Ninguna, kGuardar));
            continue;
        }
        const cotra::ProyectoVctr editado = a.proyecto;
        const std::vector<DecisionConciliacion> decisiones = a.decisiones;
        EXPECT_TRUE(editado != antes || decisiones.at(2) == DecisionConciliacion::Omitir);
        EXPECT_FALSE(velto::prueba::cerrar_con_respuesta(*arnes, ui, velto::prueba::RespuestaCierre::Cancelar, kGuardar));
        EXPECT_EQ(a.proyecto, editado);
        EXPECT_EQ(a.decisiones, decisiones);
        EXPECT_TRUE(a.sin_guardar);
    }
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
