// Whole frames of the dashboard window drawn headless: the splash, the keys and their
// order, the docked side panels (absent without data, widths held to their limits), the
// data plan's column buttons, a new dashboard and the demo data.
#include <imgui.h>
#include <imgui_internal.h>

#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace vanta_ui::prueba {
namespace {

class VantaVentana : public EntornoVanta {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    // Presses the keys together (Ctrl held when asked) in one frame, releases them in the next.
    void pulsar(const std::vector<int>& teclas, bool ctrl = false) {
        arnes.pulsar_teclas(teclas, ctrl, [&] { app->actualizar(arnes.ventana); });
    }
    AppTablero& lista() {
        AppTablero& a = crear();
        a.splash.activo = false;
        cuadro();
        return a;
    }
    // Whether a child window whose name holds `nombre` was drawn in the last frame.
    bool dibujada(std::string_view nombre) {
        for (ImGuiWindow* w : arnes.contexto()->Windows) {
            if (std::string_view(w->Name).find(nombre) != std::string_view::npos && w->WasActive) return true;
        }
        return false;
    }
    float ancho_de(std::string_view nombre) {
        for (ImGuiWindow* w : arnes.contexto()->Windows) {
            if (std::string_view(w->Name).find(nombre) != std::string_view::npos && w->WasActive) return w->Size.x;
        }
        return -1.0f;
    }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

TEST_F(VantaVentana, SplashSinDatosYLuegoLaVentana) {
    AppTablero& a = crear();
    cuadro();
    EXPECT_TRUE(a.splash.activo);
    pulsar({velto::kTeclaEscape});
    EXPECT_FALSE(a.splash.activo);
    cuadro();
    EXPECT_FALSE(dibujada("vanta_filtros"));
    EXPECT_FALSE(dibujada("vanta_inspector"));
    EXPECT_TRUE(dibujada("vanta_lienzo"));
}

// A status message longer than the bar is cut with an ellipsis before the counters, and the
// pointer over it shows it whole.
TEST_F(VantaVentana, MensajeDeEstadoLargoCortadoYEnteroAlPasar) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    cuadro();
    std::string largo = "Error al leer 'ventas.csv': ";
    for (int i = 0; i < 40; ++i) largo += "la columna " + std::to_string(i) + " no es numérica; ";
    a.mensaje_estado = largo;
    const auto tooltip = [&]() -> const ImGuiWindow* {
        for (ImGuiWindow* w : arnes.contexto()->Windows)
            if (std::string_view(w->Name).starts_with("##Tooltip") && w->WasActive) return w;
        return nullptr;
    };
    arnes.mover_raton(ImVec2(1200.0f, 400.0f));
    cuadro();
    cuadro();
    EXPECT_EQ(tooltip(), nullptr);
    arnes.mover_raton(ImVec2(300.0f, 790.0f));
    cuadro();
    cuadro();
    const ImGuiWindow* t = tooltip();
    ASSERT_NE(t, nullptr);
    // The tooltip holds the whole message, wrapped: many lines of text.
    EXPECT_GT(t->ContentSize.y, 60.0f);
}

TEST_F(VantaVentana, CtrlOYCtrlSEnElMismoCuadroSoloAbre) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    pulsar({'O', 'S'}, true);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Abrir proyecto, tablero o datos — Velto Vanta");
    ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 4u);
    EXPECT_EQ(dialogos->peticiones[0].filtros[0].extensiones,
              (std::vector<std::string>{"vtbr", "vdsh", "csv", "tsv", "txt", "xlsx", "xls", "ods"}));
}

TEST_F(VantaVentana, PresentacionConF11FlechasYEscape) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    cuadro();
    pulsar({velto::kTeclaF11});
    ASSERT_TRUE(a.modo_presentacion);
    cuadro();
    EXPECT_FALSE(dibujada("vanta_filtros"));  // not asked for in presentation
    pulsar({velto::kTeclaIzquierda});                // the first page: nothing
    EXPECT_EQ(a.dashboard.pagina_activa, 0u);
    pulsar({velto::kTeclaDerecha});
    EXPECT_EQ(a.dashboard.pagina_activa, 1u);
    pulsar({velto::kTeclaEscape});
    EXPECT_FALSE(a.modo_presentacion);
    pulsar({velto::kTeclaDerecha});  // outside presentation the arrows do nothing
    EXPECT_EQ(a.dashboard.pagina_activa, 1u);
}

TEST_F(VantaVentana, PanelesLateralesYSusLimites) {
    struct Caso {
        float pedido, minimo, maximo, libre, esperado;
    };
    const std::vector<Caso> casos = {
        {100.0f, kAnchoFiltrosMinimo, kAnchoFiltrosMaximo, 2000.0f, 210.0f},
        {500.0f, kAnchoFiltrosMinimo, kAnchoFiltrosMaximo, 2000.0f, 360.0f},
        {100.0f, kAnchoInspectorMinimo, kAnchoInspectorMaximo, 2000.0f, 245.0f},
        {999.0f, kAnchoInspectorMinimo, kAnchoInspectorMaximo, 2000.0f, 420.0f},
        {300.0f, kAnchoInspectorMinimo, kAnchoInspectorMaximo, 200.0f, 200.0f},  // never past the free width
    };
    for (const Caso& c : casos) EXPECT_EQ(ancho_panel_lateral(c.pedido, c.minimo, c.maximo, c.libre), c.esperado);

    AppTablero& a = lista();
    a.cargar_dataset_demo();
    a.ancho_panel_filtros = 50.0f;
    a.ancho_panel_inspector = 900.0f;
    cuadro();
    cuadro();
    EXPECT_TRUE(dibujada("vanta_filtros"));
    EXPECT_TRUE(dibujada("vanta_inspector"));
    EXPECT_EQ(ancho_de("vanta_filtros"), 210.0f);
    EXPECT_EQ(ancho_de("vanta_inspector"), 420.0f);
    // A window briefly narrower than both panels (the splash growing into the window) draws
    // them narrower, and at its working size they are back at the widths asked for.
    a.ancho_panel_filtros = kAnchoFiltros;
    a.ancho_panel_inspector = kAnchoInspector;
    ImGui::GetIO().DisplaySize = ImVec2(460.0f, 260.0f);
    cuadro();
    cuadro();
    EXPECT_LT(ancho_de("vanta_inspector"), kAnchoInspectorMinimo);
    ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 800.0f);
    cuadro();
    cuadro();
    EXPECT_EQ(ancho_de("vanta_filtros"), kAnchoFiltros);
    EXPECT_EQ(ancho_de("vanta_inspector"), kAnchoInspector);
    // The flags hide them.
    a.mostrar_inspector = false;
    a.mostrar_panel_filtros = false;
    cuadro();
    cuadro();
    EXPECT_FALSE(dibujada("vanta_filtros"));
    EXPECT_FALSE(dibujada("vanta_inspector"));
}

TEST_F(VantaVentana, DemoYSoloClave) {
    const tabro::TablaDatos demo = tabla_demo();
    EXPECT_EQ(demo.filas.size(), 18u);
    EXPECT_EQ(demo.tipo_columna(5), tabro::TipoColumna::Moneda);
    EXPECT_EQ(columnas_solo_clave(demo), (std::set<std::string>{"Unidades"}));

    AppTablero& a = lista();
    a.ruta_proyecto = raiz / "x.vtbr";
    a.cargar_dataset_demo();
    EXPECT_FALSE(a.ruta_proyecto);
    EXPECT_EQ(a.tabla_cargada->filas.size(), 18u);
    EXPECT_EQ(a.mensaje_estado,
              "Dataset comercial demo cargado (Pareto, Rutas, Márgenes, Baja Rotación y Línea de Tiempo).");
    EXPECT_FALSE(a.cambios_sin_guardar);
    a.solo_columnas_clave();
    EXPECT_EQ(a.dashboard.plan_datos.columnas_excluidas, (std::set<std::string>{"Unidades"}));
    EXPECT_FALSE(a.cambios_sin_guardar);  // the window's apply marks it
    a.aplicar_plan_datos();
    EXPECT_FALSE(a.tabla_efectiva->encabezados.empty());
    EXPECT_FALSE(a.tabla_efectiva->indice_columna("Unidades"));
    EXPECT_TRUE(a.tabla_cargada->indice_columna("Unidades"));
    a.incluir_todas_columnas();
    EXPECT_TRUE(a.dashboard.plan_datos.columnas_excluidas.empty());

    // The wizard starts from the plan in force, and generating keeps the look.
    a.solo_columnas_clave();
    a.dashboard.estilo.tema = vanta::TemaTablero::EjecutivoClaro;
    a.abrir_asistente();
    EXPECT_TRUE(a.mostrar_asistente);
    EXPECT_EQ(a.roles_asistente.plan_datos, a.dashboard.plan_datos);
    a.generar_desde_asistente();
    EXPECT_FALSE(a.mostrar_asistente);
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_EQ(a.dashboard.estilo.tema, vanta::TemaTablero::EjecutivoClaro);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Dashboard personalizado (Ventas y Rutas Comerciales) generado con "))
        << a.mensaje_estado;

    a.nuevo_tablero();
    ASSERT_TRUE(a.reemplazo.pendiente);  // the wizard's dashboard is not saved
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    EXPECT_EQ(a.mensaje_estado, "Nuevo tablero BI en blanco creado.");
    EXPECT_EQ(a.tabla_cargada->encabezados, (std::vector<std::string>{"Columna 1", "Columna 2", "Columna 3"}));
    EXPECT_EQ(a.tabla_cargada->filas.size(), 5u);
    EXPECT_FALSE(a.widget_seleccionado);
    // No document remembered: Ctrl+S asks for a path.
    a.guardar_rapido();
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar tablero Velto Vanta (.vdsh)");
}

// Closing the window with unsaved changes asks first; without them it closes at once.
TEST_F(VantaVentana, CerrarConCambiosSinGuardarPregunta) {
    auto cierra = [this] {
        for (const velto::ComandoVentana& c : arnes.ventana.comandos) {
            if (c.tipo == velto::ComandoVentana::Tipo::Cerrar) return true;
        }
        return false;
    };
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    a.marcar_cambio();
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    arnes.ventana.cierre_solicitado = false;
    EXPECT_TRUE(a.cierre.preguntando());
    EXPECT_FALSE(cierra());
    // The keys wait while the question is asked.
    pulsar({velto::kTeclaF11});
    EXPECT_FALSE(a.modo_presentacion);

    AppTablero& b = lista();
    arnes.ventana.cierre_solicitado = true;
    cuadro();
    arnes.ventana.cierre_solicitado = false;
    EXPECT_FALSE(b.cierre.preguntando());
    EXPECT_TRUE(cierra());
}

// Of the files dropped in one frame only the first opens; an item without a path opens nothing.
TEST_F(VantaVentana, ArchivosSoltados) {
    AppTablero& a = lista();
    arnes.ventana.archivos_soltados = {"", (raiz / "a.csv").string()};
    cuadro();
    arnes.ventana.archivos_soltados.clear();
    EXPECT_FALSE(a.trabajo);
    arnes.ventana.archivos_soltados = {(raiz / "b.csv").string(), (raiz / "c.vdsh").string(), (raiz / "d.csv").string()};
    cuadro();
    arnes.ventana.archivos_soltados.clear();
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Cargando 'b.csv'");
    esperar_trabajo(a);
}

TEST_F(VantaVentana, AsistenteSinDatos) {
    AppTablero& a = lista();
    a.abrir_asistente();
    EXPECT_EQ(a.mensaje_estado, "Carga datos primero para usar el Asistente.");
    EXPECT_FALSE(a.mostrar_asistente);
    const vanta::DashboardVanta antes = a.dashboard;
    a.generar_desde_asistente();
    EXPECT_EQ(a.dashboard, antes);
}

// Behind the open "Cambios sin guardar" question the dashboard, its pages and the status stay
// as they are, whatever is clicked or pressed (F11 and the arrows included).
TEST_F(VantaVentana, NadaDetrasDeLaPreguntaReacciona) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    velto::prueba::esperar_trabajo(a);
    a.cambios_sin_guardar = true;
    velto::prueba::nada_detras_de_la_pregunta(arnes, [&] { a.actualizar(arnes.ventana); }, [&] {
        std::string widgets;
        for (const auto& p : a.dashboard.paginas) widgets += std::to_string(p.widgets.size()) + ",";
        return widgets + "|" + a.mensaje_estado + "|" + (a.modo_presentacion ? "presentacion" : "") + "|" +
               std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
    });
}

}  // namespace
}  // namespace vanta_ui::prueba
