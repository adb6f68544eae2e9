// Whole frames of the automation window drawn headless: the global keys and their order,
// typing in a text field, dropped files, the title bar, the side panel's limits and the
// theme.
#include <imgui.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace rivel_ui::prueba {
namespace {

class RivelVentana : public EntornoRivel {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    // Presses the keys together (Ctrl held when asked) in one frame, releases them in the next.
    void pulsar(const std::vector<int>& teclas, bool ctrl = false) {
        arnes.pulsar_teclas(teclas, ctrl, [&] { app->actualizar(arnes.ventana); });
    }
    // The window past its splash, with the sales table and a saved flow of three steps.
    AppFlujos& lista() {
        AppFlujos& a = crear(escribir_vrvl("ventas.vrvl", "Ventas", 3).string());
        a.tabla_entrada = ventas();
        a.splash.activo = false;
        cuadro();
        return a;
    }
    bool pidio_maximizar(bool valor) const {
        for (const velto::ComandoVentana& c : arnes.ventana.comandos)
            if (c.tipo == velto::ComandoVentana::Tipo::Maximizar && c.valor == valor) return true;
        return false;
    }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

TEST_F(RivelVentana, CadaAtajoHaceSuAccion) {
    struct Caso {
        std::vector<int> teclas;
        bool ctrl;
        std::size_t dialogos;
        bool trabajo;
    };
    const std::vector<Caso> casos = {
        {{'O'}, true, 1, false},
        {{'E'}, true, 1, false},          // the recipe export asks for its file
        {{velto::kTeclaF5}, false, 0, true},
        {{velto::kTeclaF10}, true, 0, true},         // with or without modifiers
        {{'O', velto::kTeclaF5}, true, 1, false},  // the first of the list wins
        {{'S', velto::kTeclaF5}, true, 0, false},  // saved in place, nothing run
        {{'O'}, false, 0, false},         // without Ctrl, no shortcut
    };
    for (const Caso& c : casos) {
        AppFlujos& a = lista();
        a.modificado = true;
        pulsar(c.teclas, c.ctrl);
        EXPECT_EQ(dialogos->peticiones.size(), c.dialogos) << a.mensaje_estado;
        // A run may already have ended and installed its result.
        EXPECT_EQ(a.trabajo || a.resultado, c.trabajo);
        esperar_trabajo(a);
    }
}

TEST_F(RivelVentana, GuardarConCtrlS) {
    AppFlujos& a = lista();
    a.flujo.nombre = "Renombrado";
    a.modificado = true;
    pulsar({'S'}, true);
    EXPECT_EQ(a.mensaje_estado, "Flujo .vrvl guardado.");
    EXPECT_FALSE(a.modificado);
    EXPECT_EQ(rivel::FlujoVrvl::cargar_archivo(raiz / "ventas.vrvl")->nombre, "Renombrado");
}

TEST_F(RivelVentana, EscribiendoEnUnCampoCtrlSNoGuardaYF1AyudaIgual) {
    AppFlujos& a = lista();
    a.flujo.nombre = "Renombrado";
    a.modificado = true;
    char texto[32] = "abc";
    bool enfocar = true;
    auto con_campo = [&] {
        arnes.cuadro([&] {
            app->actualizar(arnes.ventana);
            ImGui::Begin("Campo de prueba");
            if (enfocar) ImGui::SetKeyboardFocusHere();
            enfocar = false;
            ImGui::InputText("##campo", texto, sizeof(texto));
            ImGui::End();
        });
    };
    for (int i = 0; i < 3; ++i) con_campo();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    const std::string estado = a.mensaje_estado;
    arnes.modificadores(true, false);
    arnes.tecla('S', true);
    arnes.tecla(velto::kTeclaF1, true);
    con_campo();
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(rivel::FlujoVrvl::cargar_archivo(raiz / "ventas.vrvl")->nombre, "Ventas");
    // Help is looked for in the test's empty program folder: its failure is the status.
    EXPECT_NE(a.mensaje_estado, estado);
    EXPECT_NE(a.mensaje_estado, "Flujo .vrvl guardado.");
}

TEST_F(RivelVentana, EscapeCancelaSoloUnaConexionPendiente) {
    AppFlujos& a = lista();
    const std::string estado = a.mensaje_estado;
    pulsar({velto::kTeclaEscape});
    EXPECT_EQ(a.mensaje_estado, estado);
    a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
    pulsar({velto::kTeclaEscape});
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Conexión de puerto cancelada.");
}

TEST_F(RivelVentana, DeTresArchivosSoltadosSeAbreElPrimero) {
    AppFlujos& a = lista();
    arnes.ventana.archivos_soltados = {escribir_vrvl("a.vrvl", "Primero", 2).string(),
                                       escribir_vrvl("b.vrvl", "Segundo", 1).string(), escribir_csv("c.csv").string()};
    cuadro();
    EXPECT_EQ(a.flujo.nombre, "Primero");
    EXPECT_EQ(a.mensaje_estado, "Flujo 'Primero' cargado (2 nodos).");
    EXPECT_FALSE(a.trabajo);
}

TEST_F(RivelVentana, EjecutarHastaElNodoElegido) {
    struct Caso {
        std::optional<std::size_t> seleccion;
        std::optional<std::size_t> hasta;
    };
    for (const Caso& c : {Caso{2, 2}, Caso{std::nullopt, std::nullopt}, Caso{99, std::nullopt}}) {
        AppFlujos& a = lista();
        a.nodo_seleccionado.reset();
        if (c.seleccion) a.nodo_seleccionado = *c.seleccion < 3 ? a.flujo.nodos[*c.seleccion].id : "no-existe";
        // Rows enough for the run to outlast the frames of the second press.
        std::vector<std::vector<std::string>> filas(50000, {"Norte", "5"});
        a.tabla_entrada = ::prueba::tabla_de_textos("ventas.csv", {"Sucursal", "Cantidad"}, filas);
        pulsar({velto::kTeclaF10});
        // The second press finds the job running and does nothing; a run that ended in the
        // same frame, before the keys were read, lets it start another.
        const auto inicio = a.trabajo->estado.inicio;
        pulsar({velto::kTeclaF10});
        if (a.trabajo && !a.resultado) {
            EXPECT_EQ(a.trabajo->estado.inicio, inicio);
        }
        esperar_trabajo(a);
        EXPECT_EQ(a.ultima_ejecucion_hasta, c.hasta);
        ASSERT_TRUE(a.resultado);
    }
}

TEST_F(RivelVentana, ElResultadoSeMuestraSinEsperarAlRaton) {
    AppFlujos& a = lista();
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    cuadro();
    // While the job runs the overlay keeps the frames coming.
    ASSERT_TRUE(arnes.ventana.repintar_en.has_value());
    EXPECT_LE(*arnes.ventana.repintar_en, 1.0 / 30.0);
    for (int i = 0; i < 100000 && a.trabajo; ++i) {
        cuadro();
        if (a.trabajo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(a.trabajo);
    // The frame that installed the result asks for the next one at once.
    EXPECT_EQ(arnes.ventana.repintar_en, std::optional<double>(0.0));
    EXPECT_TRUE(a.mensaje_estado.starts_with("Flujo ejecutado en ")) << a.mensaje_estado;
}

TEST_F(RivelVentana, BarraDeTituloDe38ConDobleClicQueMaximiza) {
    lista();
    auto doble_clic = [&](float y) {
        arnes.mover_raton(ImVec2(640.0f, y));
        for (int i = 0; i < 2; ++i) {
            arnes.boton_raton(0, true);
            cuadro();
            if (i == 1) break;
            arnes.boton_raton(0, false);
            cuadro();
        }
        const bool pedido = pidio_maximizar(true);
        arnes.boton_raton(0, false);
        cuadro();
        return pedido;
    };
    EXPECT_TRUE(doble_clic(2.0f));
    EXPECT_TRUE(doble_clic(37.0f));
    EXPECT_FALSE(doble_clic(39.0f));
    arnes.ventana.maximizada = true;
    doble_clic(20.0f);
}

TEST_F(RivelVentana, PanelPasosEntre225Y370AbreEn268) {
    AppFlujos& a = lista();
    EXPECT_EQ(a.ancho_panel_pasos, 268.0f);
    auto arrastrar = [&](float desde, float hasta) {
        arnes.mover_raton(ImVec2(desde, 300.0f));
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.mover_raton(ImVec2(hasta, 300.0f));
        cuadro();
        arnes.boton_raton(0, false);
        cuadro();
    };
    arrastrar(a.ancho_panel_pasos + 2.0f, 40.0f);
    EXPECT_EQ(a.ancho_panel_pasos, 225.0f);
    arrastrar(a.ancho_panel_pasos + 2.0f, 900.0f);
    EXPECT_EQ(a.ancho_panel_pasos, 370.0f);
}

TEST_F(RivelVentana, CuadrosDeCadaPestanaYElTemaUnaVez) {
    AppFlujos& a = lista();
    EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Oscuro);
    a.resultado_lote = rivel::ResumenLote{{{"a.csv", "OK", "procesado_a.csv", 2, 2, true}}, 1, 1, 0};
    for (Pestana p : {Pestana::Script, Pestana::Laboratorio, Pestana::Lotes, Pestana::Programador, Pestana::Diagrama}) {
        a.pestana = p;
        cuadro();
    }
    a.mostrar_atajos = true;
    a.hojas_libro = {"Uno", "Dos"};
    a.mostrar_selector_hoja = true;
    a.mostrar_bienvenida = true;
    cuadro();
    a.config->tema = velto::TemaSuite::Claro;
    cuadro();
    EXPECT_EQ(a.marco.tema_aplicado, velto::TemaSuite::Claro);
    const std::array<float, 4> fondo = a.color_fondo();
    EXPECT_EQ(fondo[0], 242.0f / 255.0f);
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    cuadro();
    // Applied once: a style changed afterwards stays until the theme changes again.
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_Text].y, 0.0f);
}

// Whether the panel (a child window named after its id) was drawn in the last frame.
bool dibujado(std::string_view id) {
    const ImGuiWindow* w = velto::prueba::ventana_llamada(id);
    return w != nullptr && w->Active;
}

TEST_F(RivelVentana, PanelesSegunPestanaYBienvenida) {
    AppFlujos& a = lista();
    struct Caso {
        bool bienvenida;
        Pestana pestana;
        bool pasos, inspector, previa;
    };
    const std::vector<Caso> casos = {
        {false, Pestana::Diagrama, true, true, true},
        {false, Pestana::Script, false, false, true},
        {false, Pestana::Programador, false, false, true},
        {true, Pestana::Diagrama, false, false, false},
    };
    for (const Caso& c : casos) {
        a.mostrar_bienvenida = c.bienvenida;
        a.pestana = c.pestana;
        cuadro();
        EXPECT_EQ(dibujado("##rivel_pasos_"), c.pasos) << static_cast<int>(c.pestana);
        EXPECT_EQ(dibujado("##rivel_inspector_"), c.inspector);
        EXPECT_EQ(dibujado("##rivel_previa_panel"), c.previa);
        EXPECT_EQ(dibujado("##rivel_bienvenida"), c.bienvenida);
    }
}

TEST_F(RivelVentana, ElSelectorDeHojaCargaLaElegida) {
    for (const bool con_libro : {true, false}) {
        AppFlujos& a = lista();
        a.hojas_libro = {"Uno", "Dos"};
        a.mostrar_selector_hoja = true;
        if (con_libro) a.libro_pendiente = raiz / "libro.xlsx";
        velto::prueba::Clicador clicador(arnes, [&] { app->actualizar(arnes.ventana); });
        clicador.cuadro();
        const ImGuiWindow* w = velto::prueba::ventana_llamada("Seleccionar hoja de Excel");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(clicador.pulsar("Seleccionar hoja de Excel", velto::prueba::id_en(w, "Dos", {1})));
        EXPECT_FALSE(a.mostrar_selector_hoja);
        EXPECT_FALSE(a.libro_pendiente);
        // The sheet job starts only with a workbook to read it from.
        ASSERT_EQ(static_cast<bool>(a.trabajo), con_libro);
        if (con_libro) {
            EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'libro.xlsx'");
            esperar_trabajo(a);
            EXPECT_TRUE(a.mensaje_estado.starts_with("Error al cargar datos: ")) << a.mensaje_estado;
        }
    }
}

}  // namespace
}  // namespace rivel_ui::prueba
