// The widget inspector and the KPI editors: the mode switch, lookup templates, targets,
// aggregation fallbacks and the saturated count view as tables of cases; the inspector drawn
// headless over the demo dashboard for its hints, its action row, typed titles and drags; a
// KPI formula too deep for the engine shown as the engine's message.
#include <imgui.h>
#include <imgui_internal.h>

#include <limits>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/inspector.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using M = vanta::ModoKpi;
using vanta::AgregacionCruce;

// The helpers under test take plain values and edit them in place, so the cases run as a bare
// TEST, with no window or fixture.
TEST(EditorKpi, ModoYPlantillas) {
    struct Caso {
        M inicial;
        // The mode asked for: true for a formula, false for an aggregated column.
        bool formula;
        std::vector<std::string> columnas;
        // The return value expected. When it is false, esperado equals inicial, so a refused
        // switch must also leave the mode untouched.
        bool cambia;
        M esperado;
    };
    // Cliente with Conteo is deliberately not what a switch builds, which is the first column with
    // Suma. If asking for the mode already in force rebuilt it, the fifth case would give Ingreso
    // with Suma and fail.
    const M columna{M::ColumnaAgregada{"Cliente", vanta::AgregacionKpi::Conteo}};
    const M formula{M::FormulaPersonalizada{"=MAX([x])"}};
    const std::vector<Caso> casos = {
        {columna, true, cols({"Ingreso", "Cliente"}), true, M{M::FormulaPersonalizada{"=SUMA([Ingreso])"}}},
        {columna, true, {}, true, M{M::FormulaPersonalizada{"=SUMA([Col])"}}},
        {formula, false, cols({"Ingreso"}), true, M{M::ColumnaAgregada{"Ingreso", vanta::AgregacionKpi::Suma}}},
        {formula, false, {}, true, M{M::ColumnaAgregada{"", vanta::AgregacionKpi::Suma}}},
        {columna, false, cols({"Ingreso"}), false, columna},  // the mode in force: nothing
        {formula, true, cols({"Ingreso"}), false, formula},
    };
    for (const Caso& c : casos) {
        M modo = c.inicial;
        EXPECT_EQ(cambiar_modo_kpi(modo, c.formula, c.columnas), c.cambia);
        EXPECT_EQ(modo, c.esperado);
    }

    // The first column serves twice, as the bracketed reference and as the quoted key of the other
    // table. Ingreso does not appear, "Valor" is fixed, and with no columns the key falls back to
    // Clave.
    const std::string buscarx = R"(BUSCARX([Cliente], "Clientes", "Cliente", "Valor"))";
    EXPECT_EQ(plantilla_buscarx(cols({"Cliente", "Ingreso"}), "Clientes"), buscarx);
    EXPECT_EQ(plantilla_buscarx({}, "Zonas"), R"(BUSCARX([Clave], "Zonas", "Clave", "Valor"))");
    // Text that is empty or only spaces and tabs is replaced by a whole formula with its own
    // equals sign. Otherwise the template goes after the existing text and one space, without a
    // second equals sign.
    const std::vector<std::pair<std::string, std::string>> inserciones = {
        {"", "=" + buscarx},
        {"  \t ", "=" + buscarx},
        {"=SUMA([Ingreso])", "=SUMA([Ingreso]) " + buscarx},
    };
    for (const auto& [antes, despues] : inserciones) {
        std::string f = antes;
        insertar_plantilla_buscarx(f, buscarx);
        EXPECT_EQ(f, despues);
    }

    // Targets: a previous value is never kept.
    std::optional<double> meta = 250.0;
    // Switching off empties the optional, so the 250 is gone and switching on again can only give
    // the default passed in, 100.
    alternar_meta(meta, false, 100.0);
    EXPECT_FALSE(meta);
    alternar_meta(meta, true, 100.0);
    EXPECT_EQ(meta, 100.0);
    std::optional<double> linea = 77.0;
    alternar_meta(linea, false, 1000.0);
    alternar_meta(linea, true, 1000.0);
    EXPECT_EQ(linea, 1000.0);
}

TEST(EditorInspector, AgregacionVistasYNombres) {
    const std::vector<std::string> columnas = cols({"Ruta", "Venta"});
    AgregacionCruce a = AgregacionCruce::Conteo;
    std::optional<std::string> valor;
    EXPECT_EQ(columna_valor_mostrada(valor, columnas), "Ruta");  // shown, not stored
    EXPECT_FALSE(valor);
    // Leaving Conteo stores the column that was merely being shown, so the widget aggregates the
    // one the user sees selected.
    elegir_agregacion(a, valor, AgregacionCruce::Suma, columnas);
    EXPECT_EQ(valor, "Ruta");
    valor = "Venta";
    elegir_agregacion(a, valor, AgregacionCruce::Conteo, columnas);  // hidden, kept
    EXPECT_EQ(a, AgregacionCruce::Conteo);
    EXPECT_EQ(valor, "Venta");
    // The column kept through Conteo wins over the fallback: Venta comes back, not the first
    // column, Ruta.
    elegir_agregacion(a, valor, AgregacionCruce::Maximo, columnas);
    EXPECT_EQ(valor, "Venta");
    std::optional<std::string> sin;
    // With no columns there is nothing to fall back on: the value stays unset instead of becoming
    // an empty name.
    elegir_agregacion(a, sin, AgregacionCruce::Promedio, {});
    EXPECT_FALSE(sin);
    EXPECT_EQ(columna_valor_mostrada(sin, {}), "");

    // Held in 64 bits so that u32 + 1 is 4294967296 and does not wrap. A plain narrowing cast
    // would turn that case into 0, where the view must stop at 4294967295.
    constexpr std::uint64_t u32 = std::numeric_limits<std::uint32_t>::max();
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> vistas = {
        {0, 0},
        {40, 40},
        {u32, 4294967295u},
        {u32 + 1, 4294967295u},
        {std::numeric_limits<std::uint64_t>::max(), 4294967295u}};
    for (const auto& [campo, vista] : vistas) EXPECT_EQ(vista_u32(campo), vista);
    // NaN and the infinities give way to the fallback in the second argument; a finite value
    // passes through even when it differs from the fallback.
    EXPECT_EQ(vista_finita(std::numeric_limits<float>::quiet_NaN(), 110.0f), 110.0f);
    EXPECT_EQ(vista_finita(-std::numeric_limits<float>::infinity(), 200.0f), 200.0f);
    EXPECT_EQ(vista_finita(37.5f, 200.0f), 37.5f);

    const std::vector<std::pair<vanta::TipoWidget, std::string_view>> nombres = {
        {vanta::TipoWidget{vanta::TipoWidget::TarjetaKpi{}}, "Tarjeta KPI"},
        {vanta::TipoWidget{vanta::TipoWidget::MatrizCruce{}}, "Matriz de Calor 2D"},
        {vanta::TipoWidget{vanta::TipoWidget::TablaPivot{}}, "Tabla Dinámica"},
    };
    for (const auto& [tipo, nombre] : nombres) EXPECT_EQ(nombre_tipo_inspector(tipo), nombre);
}

// The inspector panel drawn alone over the demo dashboard.
class PanelInspector : public EntornoVanta {
protected:
    // One frame's content, run by the clicker for each frame it draws. It reads app, so con_demo()
    // must come before the first frame.
    void dibujar() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(330.0f, 900.0f));
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
        // The drawing returns its requests and they are applied only after it has finished, so
        // removing a widget cannot pull it from under the code still drawing it.
        app->aplicar_solicitudes_inspector(mostrar_inspector_widget(*app, paleta));
        ImGui::End();
    }
    AppTablero& con_demo() {
        AppTablero& a = crear();
        a.splash.activo = false;
        a.cargar_dataset_demo();
        return a;
    }
    // Looks the widget up by id on each call, because a reference kept across frames dangles once
    // the page's vector changes. It needs an active page, and throws when the selection is empty
    // or on another page, as there is nothing to refer to.
    vanta::WidgetDashboard& seleccionado() {
        for (vanta::WidgetDashboard& w : app->dashboard.paginas[*app->indice_pagina_activa()].widgets)
            if (w.id == app->widget_seleccionado) return w;
        throw std::runtime_error("sin widget");
    }
    // Selects the first widget of that kind on the active page.
    template <class T>
    vanta::WidgetDashboard& elegir() {
        for (vanta::WidgetDashboard& w : app->dashboard.paginas[*app->indice_pagina_activa()].widgets) {
            if (std::holds_alternative<T>(w.tipo.variante)) {
                app->widget_seleccionado = w.id;
                return w;
            }
        }
        // The page has no widget of this kind, so one with the kind's default settings is added
        // and the tests do not depend on what the demo contains.
        vanta::WidgetDashboard nuevo =
            vanta::WidgetDashboard::nuevo("w-prueba", "Prueba", "", {}, vanta::TipoWidget{T{}});
        // This may move the page's widgets in memory: references to them taken before elegir() are
        // no longer valid.
        app->dashboard.paginas[*app->indice_pagina_activa()].widgets.push_back(nuevo);
        app->widget_seleccionado = nuevo.id;
        // The element stored in the page, not the local it was copied from, so that the caller's
        // edits reach the dashboard.
        return app->dashboard.paginas[*app->indice_pagina_activa()].widgets.back();
    }
    // Where to click a field of the inspector's body. A frame is drawn first so that the window
    // and its layout match the current state. The field's id depends on the selected widget's id
    // as well as its label, so a widget must be selected; the result is empty when the body was
    // not drawn.
    std::optional<ImVec2> punto(const char* etiqueta) {
        clicador.cuadro();
        ImGuiWindow* w = velto::prueba::ventana_llamada("vanta_inspector_cuerpo");
        if (w == nullptr) return std::nullopt;
        return clicador.buscar("vanta_inspector_cuerpo",
                               velto::prueba::id_en(w, etiqueta, {app->widget_seleccionado->c_str()}));
    }
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    // Declared before the clicker, which is built from it: members are initialised in declaration
    // order.
    velto::ArnesImGui arnes{ImVec2(340.0f, 900.0f)};
    velto::prueba::Clicador clicador{arnes, [this] { dibujar(); },
                                     velto::prueba::Barrido{.x0 = 8.0f, .y0 = 4.0f, .paso_x = 24.0f, .paso_y = 6.0f}};
};

TEST_F(PanelInspector, AvisosSinWidgetEditable) {
    AppTablero& a = con_demo();
    EXPECT_EQ(aviso_inspector(a), std::nullopt);
    a.widget_seleccionado.reset();
    EXPECT_EQ(aviso_inspector(a),
              "Haz clic sobre cualquier tarjeta o gráfica en el lienzo para editar sus propiedades.");
    // The id is a real one, but the first page is the active one, and only its widgets can be
    // edited.
    a.widget_seleccionado = a.dashboard.paginas[1].widgets.front().id;  // another page's widget
    EXPECT_EQ(aviso_inspector(a), "Selecciona un widget del tablero.");
    a.dashboard.paginas.clear();
    EXPECT_EQ(aviso_inspector(a), "Selecciona un widget del tablero.");
    // A frame must still draw with no pages at all, showing the hint and leaving out the body.
    clicador.cuadro();
    EXPECT_EQ(velto::prueba::ventana_llamada("vanta_inspector_cuerpo"), nullptr);
}

TEST_F(PanelInspector, IdleNoEscribeYEliminarTampoco) {
    AppTablero& a = con_demo();
    const vanta::DashboardVanta antes = a.dashboard;
    // Cleared so that, if it is set after the frames, drawing alone has set it.
    a.recalcular = false;
    clicador.cuadro();
    clicador.cuadro();
    EXPECT_EQ(a.dashboard, antes);
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_FALSE(a.recalcular);

    // Copied, because the removal changes the selection it is read from.
    const std::string id = *a.widget_seleccionado;
    const std::size_t n = a.dashboard.paginas[0].widgets.size();
    const std::uint64_t edicion = a.edicion;
    clicador.cuadro();
    ImGuiWindow* panel = velto::prueba::ventana_llamada("Panel");
    // The action row is in the outer panel, not in the inspector's body, hence the different
    // window name.
    ASSERT_TRUE(clicador.pulsar("Panel", velto::prueba::id_en(panel, "Eliminar", {id.c_str()})));
    EXPECT_EQ(a.dashboard.paginas[0].widgets.size(), n - 1);
    EXPECT_EQ(a.edicion, edicion + 1);  // the removal alone: no write-back
    EXPECT_NE(a.widget_seleccionado, id);
}

TEST_F(PanelInspector, TituloMarcaCambiosYConservaConteosSaturados) {
    AppTablero& a = con_demo();
    vanta::WidgetDashboard& w = elegir<vanta::TipoWidget::BarrasCategoria>();
    const std::string antes = w.titulo;
    // Beyond what 32 bits hold: the editor can show only 4294967295, and writing that view back
    // would lose 705,032,705.
    std::get<vanta::TipoWidget::BarrasCategoria>(w.tipo.variante).top_n = 5'000'000'000ULL;
    a.recalcular = false;
    const auto p = punto("##titulo");
    ASSERT_TRUE(p);
    // The click gives the field the keyboard focus; without it the character typed next would go
    // nowhere.
    arnes.clic(*p, [this] { dibujar(); });
    for (char c : std::string("!")) arnes.caracter(static_cast<unsigned char>(c));
    clicador.cuadro();
    clicador.cuadro();
    // Typed where the caret landed.
    EXPECT_EQ(seleccionado().titulo.size(), antes.size() + 1);
    EXPECT_NE(seleccionado().titulo.find('!'), std::string::npos);
    EXPECT_TRUE(a.cambios_sin_guardar);
    EXPECT_TRUE(a.recalcular);
    // The count's 32-bit view was saturated; not edited, it is kept whole.
    EXPECT_EQ(std::get<vanta::TipoWidget::BarrasCategoria>(seleccionado().tipo.variante).top_n, 5'000'000'000ULL);
}

TEST_F(PanelInspector, ArrastrarXSeDetieneEn3000) {
    AppTablero& a = con_demo();
    a.dashboard.paginas[0].modo_lienzo = vanta::ModoLienzo::Libre;
    // Ten short of the limit, so the drag of 100 pixels below has room to run past it.
    seleccionado().pos_x = 2990.0f;
    const auto p = punto("##pos_x");
    ASSERT_TRUE(p);
    // The pointer rests over the field for one frame before the press, since ImGui starts a drag
    // only on an item it already sees as hovered.
    arnes.mover_raton(*p);
    clicador.cuadro();
    arnes.boton_raton(0, true);
    clicador.cuadro();
    // One frame per step of 10 pixels, as a drag field adds up the mouse movement frame by frame.
    for (int i = 1; i <= 10; ++i) {
        arnes.mover_raton(ImVec2(p->x + 10.0f * static_cast<float>(i), p->y));
        clicador.cuadro();
    }
    arnes.boton_raton(0, false);
    clicador.cuadro();
    EXPECT_EQ(seleccionado().pos_x, 3000.0f);
    EXPECT_TRUE(a.cambios_sin_guardar);
}

// A formula far deeper than the engine allows: the card shows the engine's message.
TEST_F(PanelInspector, FormulaKpiDemasiadoProfunda) {
    AppTablero& a = con_demo();
    vanta::WidgetDashboard& w = elegir<vanta::TipoWidget::TarjetaKpi>();
    auto& kpi = std::get<vanta::TipoWidget::TarjetaKpi>(w.tipo.variante);
    // Also checks the starting point: the call returns true only if the card was not in formula
    // mode already.
    ASSERT_TRUE(cambiar_modo_kpi(kpi.modo, true, a.tabla_efectiva->encabezados));
    EXPECT_EQ(std::get<M::FormulaPersonalizada>(kpi.modo.variante).formula, "=SUMA([Fecha])");
    const std::string profunda = "=" + std::string(10'000, '(') + "1" + std::string(10'000, ')');
    std::get<M::FormulaPersonalizada>(kpi.modo.variante).formula = profunda;
    const std::string id = w.id;
    // The formula was written straight into the widget, without the editor that would ask for the
    // recompute, so the flag is set by hand.
    a.recalcular = true;
    terminar(a);
    // The text is 20,002 characters long, and the input field must neither cut it nor write back a
    // shorter one.
    clicador.cuadro();  // the inspector draws it untouched
    EXPECT_EQ(std::get<M::FormulaPersonalizada>(
                  std::get<vanta::TipoWidget::TarjetaKpi>(seleccionado().tipo.variante).modo.variante)
                  .formula,
              profunda);
    ASSERT_TRUE(a.resultados_widgets.contains(id));
    const auto* error = std::get_if<vanta::DatosWidget::Error>(&a.resultados_widgets.at(id).variante);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->mensaje.starts_with("Error en fórmula: ")) << error->mensaje;
    EXPECT_EQ(resumen_widget(a, seleccionado()), error->mensaje);
}

}  // namespace
}  // namespace vanta_ui::prueba

namespace vanta_ui::prueba {
namespace {

class AccionesWidget : public EntornoVanta {};

// The action row's operations over the demo's first page.
TEST_F(AccionesWidget, DuplicarMoverEliminar) {
    AppTablero& a = crear();
    a.cargar_dataset_demo();
    // Refers to the page's vector, not to a widget, so it stays valid as widgets come and go,
    // provided the list of pages does not change.
    auto& widgets = a.dashboard.paginas[0].widgets;
    widgets[0].pos_x = 100.0f;
    widgets[0].pos_y = 40.0f;
    const std::string primero = widgets[0].id;
    const std::string titulo = widgets[0].titulo;
    const std::size_t n = widgets.size();
    // The copy goes to the end, is selected, and is shifted by 24 on both axes so it does not
    // cover its source: 100 and 40 become 124 and 64.
    a.duplicar_widget(primero);
    ASSERT_EQ(widgets.size(), n + 1);
    EXPECT_EQ(widgets.back().titulo, titulo + " (copia)");
    EXPECT_EQ(widgets.back().pos_x, 124.0f);
    EXPECT_EQ(widgets.back().pos_y, 64.0f);
    EXPECT_EQ(a.widget_seleccionado, widgets.back().id);
    // A copy of a copy builds on the copy: the suffix repeats and x goes from 124 to 148.
    a.duplicar_widget(widgets.back().id);
    EXPECT_EQ(widgets.back().titulo, titulo + " (copia) (copia)");
    EXPECT_EQ(widgets.back().pos_x, 148.0f);
    a.duplicar_widget("no-existe");
    EXPECT_EQ(widgets.size(), n + 2);

    // Duplicating is an edit too; the mark is cleared so the refused moves can be seen to leave it
    // alone.
    a.cambios_sin_guardar = false;
    EXPECT_FALSE(a.mover_widget(primero, -1));  // the first: nothing
    EXPECT_FALSE(a.mover_widget(widgets.back().id, +1));
    EXPECT_FALSE(a.cambios_sin_guardar);
    EXPECT_TRUE(a.mover_widget(primero, +1));
    EXPECT_EQ(widgets[1].id, primero);
    EXPECT_TRUE(a.cambios_sin_guardar);

    // Removing the selected widget selects the page's first; another selection stays.
    a.widget_seleccionado = widgets[2].id;
    a.eliminar_widget(primero);
    EXPECT_EQ(a.widget_seleccionado, widgets[1].id);
    a.eliminar_widget(*a.widget_seleccionado);
    EXPECT_EQ(a.widget_seleccionado, widgets[0].id);
    while (!widgets.empty()) a.eliminar_widget(widgets.front().id);
    // With the last widget gone there is no first one to select, so the selection becomes empty.
    EXPECT_FALSE(a.widget_seleccionado);
}

}  // namespace
}  // namespace vanta_ui::prueba
