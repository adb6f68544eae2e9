// The toolbar and its menus: the texts the bars compose (document label, data-plan count,
// theme chip, counters, kind names, shares), the light/dark switch as it reaches the shared
// configuration (judged by jq), the controls that need a table, the add-widget menu, the
// wizard's button, and the new widgets the templates build.
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using velto::prueba::Clicador;
using velto::prueba::id_en;
using velto::prueba::Tramo;
using velto::prueba::ventana_llamada;
using vanta::ColorRgb;

class VantaBarras : public EntornoVanta {};

TEST_F(VantaBarras, EtiquetaDelDocumento) {
    AppTablero& a = crear();
    struct Caso {
        const char* que;
        std::optional<fs::path> proyecto;
        std::optional<std::string> tabla;
        bool cambios;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {"no table", {}, {}, false, "Sin datos cargados"},
        {"no table, a page added", {}, {}, true, "Sin datos cargados *"},
        {"the table's name", {}, "ventas_q1.csv", false, "ventas_q1.csv"},
        {"a table without a name", {}, "", true, "Sin datos cargados *"},
        {"the project wins", raiz / "ventas.vtbr", "otra.csv", false, "ventas.vtbr"},
        {"the project edited", raiz / "ventas.vtbr", "otra.csv", true, "ventas.vtbr *"},
    };
    for (const Caso& c : casos) {
        a.ruta_proyecto = c.proyecto;
        a.tabla_efectiva.reset();
        if (c.tabla) {
            a.tabla_efectiva = tabro::TablaDatos::nueva();
            a.tabla_efectiva->nombre_archivo = *c.tabla;
        }
        a.cambios_sin_guardar = c.cambios;
        EXPECT_EQ(etiqueta_documento(a), c.etiqueta) << c.que;
    }
}

TEST(TextosBarras, PlanDeDatosCuentaColumnasYFiltroDeCeros) {
    struct Caso {
        const char* que;
        vanta::PlanDatosVanta plan;
        const char* texto;
    };
    vanta::ColumnaCalculadaVanta margen{"Margen", {vanta::OperacionColumnaCalculada::Resta{"Venta", "Costo"}}};
    const Caso casos[] = {
        {"neutral", {}, "Plan de Datos"},
        {"two excluded, one calculated, a zero filter", {{"A", "B"}, false, "Venta", {}, {margen}}, "Plan de Datos (4)"},
        {"a zero filter on a blank name still counts", {{}, false, " ", {}, {}}, "Plan de Datos (1)"},
        {"empty rows and category exclusions are not counted",
         {{}, true, std::nullopt, {{"Zona", {"Norte"}}}, {}},
         "Plan de Datos"},
    };
    for (const Caso& c : casos) EXPECT_EQ(texto_plan_datos(c.plan), c.texto) << c.que;
}

TEST(TextosBarras, ChipDelTema) {
    struct Caso {
        const char* que;
        vanta::EstiloDashboard estilo;
        std::array<ColorRgb, 4> colores;
        const char* nombre;
    };
    vanta::EstiloDashboard coral;
    coral.tema = vanta::TemaTablero::VeltoCoralEjecutivo;
    coral.color_acento_custom = ColorRgb{0xAA, 0xBB, 0xCC};
    coral.color_texto_custom = ColorRgb{1, 2, 3};  // not shown by the chip
    vanta::EstiloDashboard turquesa;
    turquesa.tema = vanta::TemaTablero::VeltoTurquesaAnalitico;
    vanta::EstiloDashboard papel;
    papel.tema = vanta::TemaTablero::VeltoPapelEditorial;
    papel.color_fondo_custom = ColorRgb{1, 1, 1};
    papel.color_tarjeta_custom = ColorRgb{2, 2, 2};
    const Caso casos[] = {
        {"default", {}, {{{0x0D, 0x11, 0x17}, {0x16, 0x1C, 0x24}, {0x38, 0x98, 0xEC}, {0x28, 0xB4, 0x72}}},
         "Velto Clásico Oscuro"},
        {"custom accent on coral", coral,
         {{{0x1B, 0x10, 0x16}, {0x27, 0x18, 0x20}, {0xAA, 0xBB, 0xCC}, {0xEC, 0x40, 0x7A}}}, "Velto Coral Ejecutivo"},
        {"turquoise repeats its accent", turquesa,
         {{{0x0B, 0x1A, 0x1E}, {0x13, 0x27, 0x2D}, {0x2D, 0xC4, 0xC4}, {0x2D, 0xC4, 0xC4}}}, "Velto Turquesa Analítico"},
        {"custom background and card", papel,
         {{{1, 1, 1}, {2, 2, 2}, {0xF5, 0x7C, 0x00}, {0x38, 0x98, 0xEC}}}, "Velto Papel Editorial"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(colores_chip(c.estilo), c.colores) << c.que;
        EXPECT_EQ(ayuda_chip_tema(c.estilo), std::string("Tema activo: ") + c.nombre +
                                                 "\nPrevisualización de fondo, tarjeta y acentos + colores de "
                                                 "exportación HTML")
            << c.que;
    }
    EXPECT_EQ(nombre_tema_tablero(vanta::TemaTablero::AmbarIndustrial), "Velto Ámbar Industrial");
    EXPECT_EQ(nombre_tema_tablero(vanta::TemaTablero::VeltoEscalaGrises), "Velto Escala de Grises");
}

TEST(TextosBarras, ContadoresNombresYPorcentajes) {
    EXPECT_EQ(texto_contador_estado(12, 240, 3), "12 / 240 filas activas  |  3 páginas");
    EXPECT_EQ(texto_registros_activos(12, 240), "12 / 240 registros activos");
    EXPECT_EQ(texto_filas_activas(12, 240), "12 de 240 filas activas");
    // While the page's rows are filtered off the frame, no count of 0 stands for them.
    EXPECT_EQ(texto_contador_estado(std::nullopt, 1000000, 1), "Calculando... / 1000000 filas activas  |  1 páginas");
    EXPECT_EQ(texto_registros_activos(std::nullopt, 240), "Calculando... / 240 registros activos");
    EXPECT_EQ(texto_filas_activas(std::nullopt, 1000000), "Calculando... de 1000000 filas activas");
    EXPECT_EQ(texto_cruces(2), "• 2 cruce(s)");
    EXPECT_EQ(ayuda_cruces({{"Clientes", "", {}}, {"Rutas", "", {}}}),
              "Tablas disponibles para cruces BUSCARX en KPIs:\nClientes, Rutas");
    struct Caso {
        double porcentaje;
        const char* texto;
    };
    for (const Caso c : {Caso{12.34, "12.3%"}, Caso{0.0, "0.0%"}, Caso{100.0, "100.0%"}, Caso{99.96, "100.0%"}}) {
        EXPECT_EQ(texto_porcentaje(c.porcentaje), c.texto);
    }
    const std::pair<vanta::TipoWidget, const char*> tipos[] = {
        {{vanta::TipoWidget::TarjetaKpi{}}, "Tarjeta KPI"},
        {{vanta::TipoWidget::LineaTiempo{}}, "Línea de Tiempo"},
        {{vanta::TipoWidget::MatrizCruce{}}, "Matriz de Calor 2D"},
        {{vanta::TipoWidget::TablaPivot{}}, "Tabla Dinámica"},
    };
    for (const auto& [tipo, nombre] : tipos) EXPECT_EQ(nombre_corto_widget(tipo), nombre);
    EXPECT_EQ(kAtajos.front().tecla, "Ctrl + O");
    EXPECT_EQ(kAtajos.back().descripcion, "Restablecer vista original de la gráfica");
}

// The switch writes the theme key alone over what is on disk, and a configuration that
// cannot be written still switches the window.
TEST_F(VantaBarras, InterruptorClaroOscuroEscribeSoloElTema) {
    if (!::prueba::hay_programa("jq")) GTEST_SKIP() << "jq is not installed";
    velto::ConfigUsuario inicial;
    inicial.archivos_recientes = {"/datos/a.csv"};
    inicial.zoom_tabla = 1.25f;
    ASSERT_TRUE(inicial.guardar(ruta_config()));
    AppTablero& a = crear();
    // Another program changes a setting after this one started.
    velto::ConfigUsuario otro = *velto::ConfigUsuario::cargar(ruta_config());
    otro.max_recientes = 3;
    otro.mostrar_barra_formula = false;
    ASSERT_TRUE(otro.guardar(ruta_config()));
    auto jq = [&](const char* filtro) {
        const ::prueba::Salida s = ::prueba::ejecutar({"jq", "-S", filtro, ruta_config().string()});
        EXPECT_EQ(s.codigo, 0) << s.texto;
        return s.texto;
    };
    const std::string resto = jq("del(.tema)");
    a.marco.tema_aplicado = velto::TemaSuite::Oscuro;
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    EXPECT_FALSE(a.marco.tema_aplicado);  // the next frame applies the light look
    EXPECT_EQ(jq(".tema"), "\"Claro\"\n");
    EXPECT_EQ(jq("del(.tema)"), resto);

    // A configuration that cannot be written: the window still changes, the file keeps its
    // theme. A read-only folder binds other users; the superuser is stopped by a folder in
    // the file's place, which no reader takes for a configuration.
    const fs::path carpeta_config = ruta_config().parent_path();
    fs::path aparte = ruta_config();
    aparte += ".aparte";
    if (geteuid() != 0) {
        fs::permissions(carpeta_config, fs::perms::owner_read | fs::perms::owner_exec);
        a.alternar_tema();
        fs::permissions(carpeta_config, fs::perms::owner_all);
        EXPECT_EQ(a.config->tema, velto::TemaSuite::Oscuro);
        EXPECT_EQ(jq(".tema"), "\"Claro\"\n");
        a.alternar_tema();
    }
    fs::rename(ruta_config(), aparte);
    fs::create_directory(ruta_config());
    a.alternar_tema();
    fs::remove(ruta_config());
    fs::rename(aparte, ruta_config());
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Oscuro);
    EXPECT_EQ(jq(".tema"), "\"Claro\"\n");
}

// The title bar and the toolbar of a whole frame, without and with a table, on a screen just
// tall enough for them; the sweep visits the three rows only.
class VantaCromo : public EntornoVanta {
protected:
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    AppTablero& lista() {
        AppTablero& a = crear();
        a.splash.activo = false;
        cuadro();
        return a;
    }
    static constexpr const char* kPrincipal = "##velto_vanta";
    static constexpr const char* kBarraSuperior = "##vanta_barra_superior";
    ImGuiID id_icono(int glifo, const char* ayuda) {
        cuadro();
        return id_en(ventana_llamada(kPrincipal), "##boton_solo_icono", {Tramo(glifo), Tramo(ayuda)});
    }
    // A suite button with icon and text, inside `ventana`, under the pushed ids `bajo`.
    ImGuiID id_boton(const char* ventana, const char* texto, std::initializer_list<Tramo> bajo = {}) {
        cuadro();
        std::vector<Tramo> ruta(bajo);
        ImGuiWindow* w = ventana_llamada(ventana);
        if (ruta.empty()) return id_en(w, "##boton_icono_texto", {Tramo(texto)});
        return id_en(w, "##boton_icono_texto", {ruta[0], Tramo(texto)});
    }
    bool pulsar(const char* ventana, ImGuiID id) { return clicador.pulsar(ventana, id); }
    bool hay(const char* ventana, ImGuiID id) { return clicador.buscar(ventana, id).has_value(); }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 120.0f)};
    Clicador clicador{arnes, [this] { app->actualizar(arnes.ventana); },
                      velto::prueba::Barrido{.x0 = 6.0f, .y0 = 19.0f, .paso_x = 10.0f, .paso_y = 34.5f}};
};

TEST_F(VantaCromo, SinTablaLoQueNecesitaDatosNoResponde) {
    AppTablero& a = lista();
    const std::string estado = a.mensaje_estado;
    // Save, reload, the add-widget group and the document group answer nothing.
    ASSERT_TRUE(pulsar(kPrincipal, id_icono(2, "Guardar tablero / proyecto (Ctrl+S)")));
    ASSERT_TRUE(pulsar(kPrincipal, id_icono(37, "Recargar datos de origen sin perder diseño (F5)")));
    ASSERT_TRUE(pulsar(kPrincipal, id_boton(kPrincipal, "+ KPI", {Tramo(0)})));
    ASSERT_TRUE(pulsar(kBarraSuperior, id_boton(kBarraSuperior, "Exportar HTML")));
    ASSERT_TRUE(pulsar(kBarraSuperior, id_boton(kBarraSuperior, "Presentación (F11)")));
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_EQ(a.mensaje_estado, estado);
    EXPECT_FALSE(a.modo_presentacion);
    EXPECT_FALSE(hay(kPrincipal, id_boton(kPrincipal, "Editar en Velto Tabro")));
    // Open, shortcuts, the switch and the panel toggles answer.
    ASSERT_TRUE(pulsar(kPrincipal, id_icono(1, "Abrir proyecto .vtbr, .vdsh o CSV/Excel (Ctrl+O)")));
    EXPECT_EQ(dialogos->peticiones.size(), 1u);
    ASSERT_TRUE(pulsar(kPrincipal, id_icono(21, "Ver atajos de teclado")));
    EXPECT_TRUE(a.mostrar_atajos);
    ASSERT_TRUE(pulsar(kPrincipal, id_boton(kPrincipal, "Filtros (Slicers)")));
    EXPECT_FALSE(a.mostrar_panel_filtros);
    ASSERT_TRUE(pulsar(kPrincipal, id_icono(20, "Cambiar a tema claro")));
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
}

TEST_F(VantaCromo, ConTablaLosGruposResponden) {
    AppTablero& a = lista();
    a.cargar_dataset_demo();
    cuadro();
    EXPECT_TRUE(hay(kPrincipal, id_boton(kPrincipal, "Editar en Velto Tabro")));
    const std::size_t antes = a.dashboard.paginas[0].widgets.size();
    ASSERT_TRUE(pulsar(kPrincipal, id_boton(kPrincipal, "+ Pareto 80/20", {Tramo(3)})));
    ASSERT_EQ(a.dashboard.paginas[0].widgets.size(), antes + 1);
    EXPECT_TRUE(std::holds_alternative<vanta::TipoWidget::Pareto>(a.dashboard.paginas[0].widgets.back().tipo.variante));
    // The data-plan toggle shows the plan's count and opens its window.
    const std::string plan = texto_plan_datos(a.dashboard.plan_datos);
    ASSERT_TRUE(pulsar(kPrincipal, id_boton(kPrincipal, plan.c_str())));
    EXPECT_TRUE(a.mostrar_plan_datos);
    ASSERT_TRUE(pulsar(kBarraSuperior, id_boton(kBarraSuperior, "Presentación (F11)")));
    EXPECT_TRUE(a.modo_presentacion);
}

// The wizard's navigation button: "Siguiente ->" adds a step; from step 2 it asks to generate.
TEST(PiezasVanta, BotonSiguienteDelAsistente) {
    velto::ArnesImGui arnes(ImVec2(400.0f, 100.0f));
    unsigned paso = 1;
    bool generar = false;
    auto dibujar = [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f));
        ImGui::Begin("Asistente", nullptr, ImGuiWindowFlags_NoDecoration);
        boton_siguiente_asistente(paso, kAcentoVanta, generar);
        ImGui::End();
    };
    Clicador clicador(arnes, dibujar);
    arnes.cuadro(dibujar);
    ASSERT_TRUE(clicador.pulsar("Asistente", id_en(ventana_llamada("Asistente"), "Siguiente ->")));
    EXPECT_EQ(paso, 2u);
    EXPECT_FALSE(generar);
    ASSERT_TRUE(clicador.pulsar("Asistente", id_en(ventana_llamada("Asistente"), "Generar Dashboard Personalizado")));
    EXPECT_EQ(paso, 2u);
    EXPECT_TRUE(generar);
}

// What each template builds from the effective table's guessed columns.
TEST_F(VantaBarras, PlantillasDeWidgets) {
    AppTablero& a = crear();
    a.agregar_widget(PlantillaWidget::Kpi);
    EXPECT_EQ(a.mensaje_estado, "Carga una tabla antes de añadir widgets.");
    EXPECT_TRUE(a.dashboard.paginas[0].widgets.empty());

    // Numbers typed Automatico: found by their data; the KPI counts, the bars sum.
    a.instalar_tabla(::prueba::tabla_de_textos("t", {"Producto", "Update", "Monto", "Zona"},
                                               {{"Sensor", "2026-01-01", "10", "Norte"}, {"Cable", "x", "4", "Sur"}}),
                     false);
    a.dashboard.paginas = {vanta::PaginaDashboard{}};
    a.dashboard.pagina_activa = 5;
    a.dashboard.siguiente_secuencia = 7;
    a.agregar_widget(PlantillaWidget::Kpi);
    a.agregar_widget(PlantillaWidget::Barras);
    a.agregar_widget(PlantillaWidget::LineaTiempo);
    a.agregar_widget(PlantillaWidget::MatrizCalor);
    EXPECT_EQ(a.dashboard.pagina_activa, 0u);
    const auto& w = a.dashboard.paginas[0].widgets;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].id, "w-7");
    EXPECT_EQ(w[1].id, "w-8");
    EXPECT_EQ(a.widget_seleccionado, "w-10");
    EXPECT_EQ(w[0].titulo, "KPI — Monto");
    const auto& kpi = std::get<vanta::TipoWidget::TarjetaKpi>(w[0].tipo.variante);
    EXPECT_EQ(std::get<vanta::ModoKpi::ColumnaAgregada>(kpi.modo.variante).agregacion, vanta::AgregacionKpi::Conteo);
    const auto& barras = std::get<vanta::TipoWidget::BarrasCategoria>(w[1].tipo.variante);
    EXPECT_EQ(barras.agregacion, vanta::AgregacionCruce::Suma);
    EXPECT_EQ(barras.col_categoria, "Producto");
    EXPECT_EQ(std::get<vanta::TipoWidget::LineaTiempo>(w[2].tipo.variante).col_fecha, "Update");
    EXPECT_EQ(w[3].titulo, "Matriz Update × Producto");  // "Update" holds a text: the second category
    // Each card below the last, rounded up to the grid step of 20: 16 -> 20, 20 + 135 + 16 ->
    // 180, 180 + 300 + 16 -> 500.
    EXPECT_EQ(w[0].pos_y, 20.0f);
    EXPECT_EQ(w[1].pos_y, 180.0f);
    EXPECT_EQ(w[2].pos_y, 500.0f);
    EXPECT_TRUE(a.mostrar_inspector && a.cambios_sin_guardar && a.recalcular);

    // A step below 6 counts as 5: a page whose lowest card ends at 312 gets 330.
    vanta::PaginaDashboard p;
    p.tamano_rejilla = 3;
    p.widgets = {vanta::WidgetDashboard{}};
    p.widgets[0].pos_y = 12.0f;
    p.widgets[0].altura_px = 300.0f;
    a.dashboard.paginas = {p};
    a.agregar_widget(PlantillaWidget::Dona);
    EXPECT_EQ(a.dashboard.paginas[0].widgets.back().pos_y, 330.0f);

    // One text column and no numbers: every role names it, aggregations count.
    a.instalar_tabla(::prueba::tabla_de_textos("t", {"Nombre"}, {{"a"}, {"b"}}), false);
    a.dashboard.paginas = {vanta::PaginaDashboard{}};
    a.agregar_widget(PlantillaWidget::LineaTiempo);
    a.agregar_widget(PlantillaWidget::Dispersion);
    const auto& v = a.dashboard.paginas[0].widgets;
    EXPECT_EQ(v[0].titulo, "Línea de Tiempo — Registros");
    EXPECT_EQ(std::get<vanta::TipoWidget::LineaTiempo>(v[0].tipo.variante).agregacion, vanta::AgregacionCruce::Conteo);
    EXPECT_EQ(v[1].titulo, "Dispersión — Nombre vs Nombre");
}

}  // namespace
}  // namespace vanta_ui::prueba
