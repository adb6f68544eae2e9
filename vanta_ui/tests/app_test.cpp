// The window state's start-up, its job slot and the page's figures: the one-job rule, the
// order in which queued messages apply, a worker that ends without its result, the active
// page's rows and results, and the memo that spares a cosmetic edit any recompute.
#include <gtest/gtest.h>


#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_servicios/trabajo.hpp"

namespace vanta_ui::prueba {
namespace {

class VantaApp : public EntornoVanta {
protected:
    // A job whose channel the test feeds.
    velto::Emisor<velto::MensajeTrabajo<MensajeFinal>> trabajo_falso(AppTablero& a) {
        auto [emisor, receptor] = velto::crear_canal<velto::MensajeTrabajo<MensajeFinal>>();
        velto::Trabajo<MensajeFinal> t;
        t.receptor = std::move(receptor);
        t.estado.activo = true;
        a.trabajo = std::move(t);
        return std::move(emisor);
    }
};

TEST_F(VantaApp, ArranqueSinArgumento) {
    AppTablero& a = crear();
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre un proyecto .vtbr, un tablero .vdsh o datos CSV/Excel.");
    ASSERT_EQ(a.dashboard.paginas.size(), 1u);
    EXPECT_TRUE(a.dashboard.paginas[0].widgets.empty());
    EXPECT_FALSE(a.tabla_cargada);
    EXPECT_TRUE(a.mostrar_panel_filtros);
    EXPECT_TRUE(a.mostrar_inspector);
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.borrador_columna_calculada.nombre_calculada, "Margen ($)");
    EXPECT_DOUBLE_EQ(a.splash.duracion, 1.0);
}

TEST_F(VantaApp, ArranqueConRutaYaTieneElTrabajoEnMarcha) {
    const fs::path csv = escribir("ventas.csv", kVentas);
    AppTablero& a = crear(csv.string());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Cargando 'ventas.csv'");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Leyendo registros CSV / TSV en segundo plano...");
    terminar(a);
    EXPECT_EQ(a.mensaje_estado, "Datos cargados desde 'ventas.csv' (4 filas).");
    ASSERT_TRUE(a.tabla_efectiva);
    EXPECT_EQ(a.filas_activas.size(), 4u);
    EXPECT_FALSE(a.resultados_widgets.empty());
    EXPECT_EQ(recientes().front(), csv.string());
    // While a job runs every other start is refused without a word.
    a.abrir_archivo(csv);
    ASSERT_TRUE(a.trabajo);
    const std::string titulo = a.trabajo->estado.titulo;
    a.abrir_archivo(escribir("otro.vdsh", "{}"));
    a.exportar_html_en(raiz / "x.html");
    a.editar_en_tabro();
    EXPECT_EQ(a.trabajo->estado.titulo, titulo);
    EXPECT_EQ(a.mensaje_estado, "Datos cargados desde 'ventas.csv' (4 filas).");
}

TEST_F(VantaApp, TresProgresosYElResultadoEnUnSoloSondeo) {
    AppTablero& a = crear();
    auto emisor = trabajo_falso(a);
    std::vector<std::string> vistos;
    emisor.enviar(velto::ProgresoTrabajo{"uno", 0.2f});
    emisor.enviar(velto::ProgresoTrabajo{"dos", 1.7f});
    emisor.enviar(velto::ProgresoTrabajo{"tres", -1.0f});
    emisor.enviar(velto::FinTrabajo<MensajeFinal>{
        ResultadoTrabajo::HtmlExportado{"tablero.html", std::nullopt}});
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "Reporte Web HTML exportado en 'tablero.html'.");

    // Progress alone: the last text and its fraction clamped, the job still running.
    auto otro = trabajo_falso(a);
    otro.enviar(velto::ProgresoTrabajo{"uno", 0.2f});
    otro.enviar(velto::ProgresoTrabajo{"dos", 1.7f});
    EXPECT_FALSE(a.atender_trabajo());
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.mensaje, "dos");
    EXPECT_EQ(a.trabajo->estado.progreso, 1.0f);
    // The worker ends without its final message: the slot is free, and the status says the
    // job failed instead of keeping the last outcome as if this one had worked.
    otro.cerrar();
    EXPECT_TRUE(a.atender_trabajo());
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.mensaje_estado, "La operación en segundo plano terminó sin resultado.");
}

TEST_F(VantaApp, FilasYResultadosDeLaPaginaActiva) {
    AppTablero& a = crear();
    // No table: nothing computed, the flags cleared.
    a.refiltrar = a.recalcular = true;
    a.recalcular_vista();
    EXPECT_TRUE(a.filas_activas.empty());
    EXPECT_FALSE(a.refiltrar || a.recalcular);

    a.cargar_dataset_demo();
    a.recalcular_vista();
    EXPECT_EQ(a.filas_activas.size(), 18u);
    const auto& pagina = a.dashboard.paginas[0];
    EXPECT_EQ(a.resultados_widgets.size(), pagina.widgets.size());
    EXPECT_EQ(a.widget_seleccionado, pagina.widgets.front().id);

    // pagina_activa past the end: the last page is computed, the index stays.
    a.dashboard.pagina_activa = 99;
    a.refiltrar = true;
    a.recalcular_vista();
    EXPECT_EQ(a.dashboard.pagina_activa, 99u);
    for (const auto& w : a.dashboard.paginas.back().widgets) EXPECT_TRUE(a.resultados_widgets.contains(w.id));

    // A slicer on the page filters the rows.
    a.seleccionar_pagina(0);
    vanta::SlicerDashboard s;
    s.id = "sl-1";
    s.tipo.variante = vanta::TipoSlicer::Categorias{"Ruta", {"Ruta Norte"}};
    a.dashboard.paginas[0].slicers.push_back(s);
    a.refiltrar = true;
    a.recalcular_vista();
    EXPECT_EQ(a.filas_activas.size(), 5u);

    // No page at all: every row is active and no result exists.
    a.dashboard.paginas.clear();
    a.refiltrar = true;
    a.recalcular_vista();
    EXPECT_EQ(a.filas_activas.size(), 18u);
    EXPECT_TRUE(a.resultados_widgets.empty());
}

TEST_F(VantaApp, SeleccionarPagina) {
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    a.recalcular_vista();
    const std::size_t paginas = a.dashboard.paginas.size();
    ASSERT_GE(paginas, 2u);
    a.textos_rango["sl-9"] = {"1", "2"};
    a.seleccionar_pagina(paginas);  // one past the end: nothing changes, not even the selection
    EXPECT_EQ(a.dashboard.pagina_activa, 0u);
    EXPECT_FALSE(a.textos_rango.empty());
    a.seleccionar_pagina(1);
    EXPECT_EQ(a.dashboard.pagina_activa, 1u);
    EXPECT_TRUE(a.textos_rango.empty());
    EXPECT_TRUE(a.refiltrar && a.recalcular);
    EXPECT_EQ(a.widget_seleccionado, a.dashboard.paginas[1].widgets.front().id);
    a.dashboard.paginas[1].widgets.clear();
    a.seleccionar_pagina(1);
    EXPECT_FALSE(a.widget_seleccionado);
}

// A table large enough for the worker: the cards wait with "Calculando...", the newest
// request wins, and a cosmetic edit (a title) starts no recompute at all.
TEST_F(VantaApp, RecalculoFueraDelCuadroConMemoPorWidget) {
    AppTablero& a = crear();
    std::vector<std::vector<std::string>> filas;
    for (std::size_t i = 0; i < kFilasEnCuadro + 10; ++i) {
        filas.push_back({i % 3 == 0 ? "Norte" : "Sur", std::to_string(i % 17)});
    }
    a.instalar_tabla(::prueba::tabla_de_textos("grande.csv", {"Ruta", "Unidades"}, filas), false);
    a.recalcular_vista();
    ASSERT_TRUE(a.calculando());
    const vanta::WidgetDashboard primero = a.dashboard.paginas[0].widgets.front();
    EXPECT_EQ(resumen_widget(a, primero), "Calculando...");
    // The counters wait for the rows too, rather than read 0.
    EXPECT_EQ(texto_filas_activas(filas_activas_mostradas(a), a.tabla_efectiva->filas.size()),
              "Calculando... de " + std::to_string(kFilasEnCuadro + 10) + " filas activas");
    // A second request before the first answers: only its answer is installed.
    a.recalcular = true;
    a.recalcular_vista();
    a.esperar_recalculo();
    EXPECT_FALSE(a.calculando());
    EXPECT_EQ(a.filas_activas.size(), kFilasEnCuadro + 10);
    EXPECT_EQ(filas_activas_mostradas(a), kFilasEnCuadro + 10);
    EXPECT_EQ(a.resultados_widgets.size(), a.dashboard.paginas[0].widgets.size());
    const vanta::DatosWidget antes = a.resultados_widgets.at(primero.id);

    a.dashboard.paginas[0].widgets.front().titulo = "Otro título";
    a.recalcular = true;
    a.recalcular_vista();
    EXPECT_FALSE(a.calculando());
    EXPECT_EQ(a.resultados_widgets.at(primero.id), antes);

    // A setting that changes the figures goes to the worker again.
    auto& kpi = a.dashboard.paginas[0].widgets.front();
    kpi.tipo.variante = vanta::TipoWidget::TarjetaKpi{};
    a.recalcular = true;
    a.recalcular_vista();
    EXPECT_TRUE(a.calculando());
    a.esperar_recalculo();
}

// A page of many cards over a small table holds the frame as long as one card over a large
// one: it goes to the worker too, and every card gets its figure.
TEST_F(VantaApp, MuchasTarjetasSobrePocasFilasFueraDelCuadro) {
    AppTablero& a = crear();
    std::vector<std::vector<std::string>> filas;
    for (std::size_t i = 0; i < 1'000; ++i) filas.push_back({i % 2 == 0 ? "Norte" : "Sur", std::to_string(i)});
    a.instalar_tabla(::prueba::tabla_de_textos("ventas.csv", {"Ruta", "Unidades"}, filas), false);
    a.recalcular_vista();
    a.esperar_recalculo();
    auto& widgets = a.dashboard.paginas[0].widgets;
    ASSERT_FALSE(widgets.empty());
    const vanta::WidgetDashboard modelo = widgets.front();
    const std::size_t tarjetas = kVisitasEnCuadro / filas.size() + 1;
    widgets.clear();
    for (std::size_t i = 0; i < tarjetas; ++i) {
        vanta::WidgetDashboard& w = widgets.emplace_back(modelo);
        w.id = "w-muchas-" + std::to_string(i);
    }
    a.recalcular = true;
    a.recalcular_vista();
    ASSERT_TRUE(a.calculando());
    a.esperar_recalculo();
    EXPECT_EQ(a.resultados_widgets.size(), tarjetas);
    EXPECT_EQ(a.resultados_widgets.at("w-muchas-0"),
              a.resultados_widgets.at("w-muchas-" + std::to_string(tarjetas - 1)));
}

}  // namespace
}  // namespace vanta_ui::prueba
