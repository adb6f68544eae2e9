// The page canvas without a window: grid rows and sizes, the free canvas's rectangles, moves,
// snapping and resizing, and the actions of the card and canvas menus.
#include <cmath>
#include <limits>

#include "entorno_prueba.hpp"
#include "vanta_ui/lienzo_acciones.hpp"

namespace vanta_ui::prueba {
namespace {

// Checks the dashboard canvas logic by building pages in memory, calling the layout and action
// functions directly, and comparing the results with figures worked out by hand. The first tests
// need only a page or a card, made by two small builders. The fixture tests go through an
// application object: interactions from a frame are applied first and may yield card actions,
// which a second call carries out on the page. Most of these tests clear or read the
// unsaved-changes flag, so each check must start from a fresh page or a reset flag. The two
// non-finite constants feed damaged stored values into the same paths.
constexpr float kNaN32 = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf32 = std::numeric_limits<float>::infinity();

// The defaults matter to other tests: a height of 135 is the starting size in the move and resize
// table, and the title "T a" is what the duplicate test extends with its suffix.
vanta::WidgetDashboard widget(std::string id, std::uint8_t columnas = 1, float alto = 135.0f) {
    vanta::WidgetDashboard w;
    w.id = std::move(id);
    // Reads w.id and not id, because id has already been moved from on the line above.
    w.titulo = "T " + w.id;
    w.ancho_columnas = columnas;
    w.altura_px = alto;
    return w;
}

// The column count is stored raw, so a test can pass 0 or 5 and see how the layout code limits it.
vanta::PaginaDashboard pagina_con(std::uint8_t columnas, std::vector<vanta::WidgetDashboard> widgets) {
    vanta::PaginaDashboard p;
    p.columnas_cuadricula = columnas;
    p.widgets = std::move(widgets);
    return p;
}

// The span of each card, row by row, as the rows are packed.
std::vector<std::vector<int>> anchos(const vanta::PaginaDashboard& p, const std::vector<FilaCuadricula>& filas) {
    std::vector<std::vector<int>> r;
    for (const FilaCuadricula& f : filas) {
        r.emplace_back();
        // A row is a start index and a count into the page's card list, so this loop depends on
        // the rows covering consecutive cards.
        for (std::size_t i = f.primera; i < f.primera + f.cuantas; ++i)
            r.back().push_back(ancho_efectivo(p.widgets[i].ancho_columnas, columnas_efectivas(p.columnas_cuadricula)));
    }
    return r;
}

// Column counts are held to 1 through 3, and spans are then cut to that count. Rows fill greedily:
// with three columns and spans 2, 2, 1, the second card does not fit in the one column left, so it
// opens a new row, and the last card joins it there.
TEST(LienzoCuadricula, ColumnasYFilas) {
    EXPECT_EQ(columnas_efectivas(0), 1);
    EXPECT_EQ(columnas_efectivas(2), 2);
    EXPECT_EQ(columnas_efectivas(5), 3);
    struct Caso {
        std::uint8_t columnas;
        std::vector<std::uint8_t> spans;
        std::vector<std::vector<int>> filas;
    };
    // The second case shows that gaps are not filled later: spans 1, 3, 1 give three rows,
    // although the last card would fit beside the first. In the fourth, a span of 4 on two columns
    // is cut to 2 and takes a whole row.
    const std::vector<Caso> casos = {
        {3, {2, 2, 1}, {{2}, {2, 1}}},
        {3, {1, 3, 1}, {{1}, {3}, {1}}},
        {3, {0, 0, 0, 0}, {{1, 1, 1}, {1}}},
        {2, {4, 1, 1}, {{2}, {1, 1}}},
        {0, {3, 2}, {{1}, {1}}},
        {5, {1, 1, 1, 1}, {{1, 1, 1}, {1}}},
        {3, {}, {}},
    };
    for (const Caso& c : casos) {
        std::vector<vanta::WidgetDashboard> ws;
        for (std::size_t i = 0; i < c.spans.size(); ++i) ws.push_back(widget("w" + std::to_string(i), c.spans[i]));
        const vanta::PaginaDashboard p = pagina_con(c.columnas, ws);
        const auto filas = filas_cuadricula(p);
        // The cast to int makes a failure print the column count as a number, since a std::uint8_t
        // would be streamed as a character.
        EXPECT_EQ(anchos(p, filas), c.filas) << "columnas " << int(c.columnas);
        // Page order is kept across the rows: each row starts where the one before ended.
        std::size_t i = 0;
        for (const auto& f : filas) {
            EXPECT_EQ(f.primera, i);
            i += f.cuantas;
        }
        // Together with the start checks, this proves that no card is skipped or placed twice. For
        // the empty page the loop does not run and both sides are 0.
        EXPECT_EQ(i, ws.size());
    }
}

TEST(LienzoCuadricula, AltosYAnchos) {
    struct Caso {
        std::vector<float> altos;
        float fila;
    };
    // A row is as high as its tallest card, held between 130 and 640. An infinite height does not
    // count as very tall: it gives the minimum 130, just as NaN does.
    for (const Caso& c : std::vector<Caso>{{{50, 50}, 130}, {{50, 1000}, 640}, {{300, 200}, 300},
                                           {{kNaN32}, 130}, {{kInf32}, 130}, {{-kInf32, 120}, 130}}) {
        std::vector<vanta::WidgetDashboard> f;
        for (float a : c.altos) f.push_back(widget("w", 1, a));
        EXPECT_EQ(alto_fila(f), c.fila) << c.altos.front();
    }
    // From 500 available, 8 are set aside, leaving 492. Three columns have two gaps of 12 between
    // them, so each gets (492 - 24) / 3 = 156.
    const MedidasCuadricula m = medidas_cuadricula(500.0f, 3);
    EXPECT_EQ(m.ancho_total, 492.0f);
    EXPECT_EQ(m.ancho_columna, 156.0f);
    EXPECT_EQ(medidas_cuadricula(100.0f, 1).ancho_total, 320.0f);
    // The total is raised to 320 first, which would leave under 99 for each of three columns, so
    // the column minimum of 150 decides. The columns can therefore be wider together than the
    // total.
    EXPECT_EQ(medidas_cuadricula(200.0f, 3).ancho_columna, 150.0f);
    EXPECT_EQ(medidas_cuadricula(kNaN32, 2).ancho_total, 320.0f);
    // A card spanning two columns also covers the gap between them: 2 * 156 + 12 = 324.
    EXPECT_EQ(ancho_tarjeta_cuadricula(2, 156.0f), 324.0f);
    EXPECT_EQ(ancho_tarjeta_cuadricula(1, 156.0f), 156.0f);
}

TEST(LienzoLibre, RectangulosYExtension) {
    struct Caso {
        float x, y, ancho, alto;
        RectLibre r;
    };
    // Positions stop at 0 on the low side, widths stay within 200 to 1400 and heights within 110
    // to 720. A non-finite position becomes 0 and a non-finite size becomes the minimum, even for
    // positive infinity.
    const std::vector<Caso> casos = {
        {10, 20, 320, 135, {10, 20, 320, 135}},
        {-40, -1, 50, 50, {0, 0, 200, 110}},
        {5, 5, 5000, 5000, {5, 5, 1400, 720}},
        {kNaN32, kInf32, kNaN32, kNaN32, {0, 0, 200, 110}},
        {-kInf32, 3, kInf32, -kInf32, {0, 3, 200, 110}},
    };
    for (const Caso& c : casos) {
        vanta::WidgetDashboard w = widget("w", 1, c.alto);
        w.pos_x = c.x;
        w.pos_y = c.y;
        w.ancho_libre_px = c.ancho;
        const RectLibre r = rect_libre(w);
        // Exact comparison works as a guard here too: NaN equals nothing, not even itself, so one
        // that got through would fail the check.
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.ancho, c.r.ancho);
        EXPECT_EQ(r.alto, c.r.alto);
    }
    vanta::WidgetDashboard lejos = widget("a", 1, 300);
    lejos.pos_x = 900;
    lejos.pos_y = kNaN32;
    lejos.ancho_libre_px = 400;
    // The width is the card's right edge, 900 + 400 = 1300, beyond the 500 passed in. The height
    // of 520 is more than both the card's bottom edge at 300 and the 400 passed in, so it is not
    // simply the larger of those two.
    EXPECT_EQ(extension_lienzo_libre(pagina_con(3, {lejos}), 500, 400), std::make_pair(1300.0f, 520.0f));
    EXPECT_EQ(extension_lienzo_libre(pagina_con(3, {}), 900, 600), std::make_pair(900.0f, 600.0f));
    // Steps under 5 are raised to 5, which the snapping cases below rely on when they set a grid
    // of 3.
    EXPECT_EQ(paso_rejilla(3), 5.0f);
    EXPECT_EQ(paso_rejilla(0), 5.0f);
    EXPECT_EQ(paso_rejilla(6), 6.0f);
    EXPECT_EQ(paso_rejilla(20), 20.0f);
}

// Fixture for the tests that need an application object. Its helpers look only at page 0, and the
// references they return point into the page's own vectors, so adding or removing cards can
// invalidate a card reference.
class VantaLienzo : public EntornoVanta {
protected:
    // One page of cards "a", "b", "c", the first selected, nothing marked.
    AppTablero& con_tarjetas(std::vector<vanta::WidgetDashboard> ws = {widget("a"), widget("b"), widget("c")}) {
        AppTablero& a = crear();
        a.dashboard.paginas = {pagina_con(3, std::move(ws))};
        a.dashboard.pagina_activa = 0;
        // An empty page has no first card to read, so the selection is left empty there.
        a.widget_seleccionado = a.dashboard.paginas[0].widgets.empty()
                                    ? std::nullopt
                                    : std::optional(a.dashboard.paginas[0].widgets[0].id);
        // Cleared last, after the page is set up, so that a flag found true later comes from the
        // call under test.
        a.cambios_sin_guardar = a.recalcular = false;
        return a;
    }
    static std::vector<std::string> ids(const AppTablero& a) {
        std::vector<std::string> r;
        for (const auto& w : a.dashboard.paginas[0].widgets) r.push_back(w.id);
        return r;
    }
    static vanta::WidgetDashboard& w0(AppTablero& a) { return a.dashboard.paginas[0].widgets[0]; }
};

// While a drag goes on, movement is added and limited but not snapped; snapping waits for the
// frame that ends it. Released at 100 - 88 = 12 with a step of 5, the card goes to 10, while at 13
// it goes to 15. For the resize, 329 by 146 on a grid of 20 becomes 320 by 140.
TEST_F(VantaLienzo, MoverYRedimensionarEnLibre) {
    struct Caso {
        const char* nombre;
        std::uint16_t rejilla;
        bool ajustar;
        InteraccionTarjeta r;
        float x, y, ancho, alto;  // what is written back
    };
    auto mover = [](float dx, float dy, bool fin) {
        InteraccionTarjeta r;
        r.mover_x = dx;
        r.mover_y = dy;
        r.fin_mover = fin;
        return r;
    };
    auto redim = [](float dx, float dy, bool fin) {
        InteraccionTarjeta r;
        r.redimensionar_x = dx;
        r.redimensionar_y = dy;
        r.fin_redimensionar = fin;
        return r;
    };
    // The card starts at (100, 40), 320 × 135.
    const std::vector<Caso> casos = {
        {"arrastre", 20, true, mover(5, 7, false), 105, 47, 320, 135},
        {"pasado el borde", 20, true, mover(-500, -90, false), 0, 0, 320, 135},
        {"suelta en 12 paso 3", 3, true, mover(-88, 0, true), 10, 40, 320, 135},
        {"suelta en 13 paso 3", 3, true, mover(-87, 0, true), 15, 40, 320, 135},
        {"sin ajuste", 3, false, mover(-87, 1, true), 13, 41, 320, 135},
        {"muy pequeña", 20, true, redim(-900, -900, false), 100, 40, 200, 110},
        {"muy grande", 20, true, redim(5000, 5000, true), 100, 40, 1400, 720},
        {"ajuste al soltar", 20, true, redim(9, 11, true), 100, 40, 320, 140},
        {"movimiento no finito", 20, true, mover(kNaN32, kInf32, false), 100, 40, 320, 135},
    };
    for (const Caso& c : casos) {
        vanta::WidgetDashboard w = widget("a");
        w.pos_x = 100;
        w.pos_y = 40;
        w.ancho_libre_px = 320;
        // A new page for each case keeps one case's movement from adding to the next.
        AppTablero& a = con_tarjetas({w, widget("b")});
        a.dashboard.paginas[0].tamano_rejilla = c.rejilla;
        a.dashboard.paginas[0].ajustar_a_rejilla = c.ajustar;
        std::vector<AccionTarjeta> acciones;
        aplicar_interacciones_tarjetas(a, {{"a", c.r}}, acciones);
        const vanta::WidgetDashboard& v = w0(a);
        EXPECT_EQ(v.pos_x, c.x) << c.nombre;
        EXPECT_EQ(v.pos_y, c.y) << c.nombre;
        EXPECT_EQ(v.ancho_libre_px, c.ancho) << c.nombre;
        EXPECT_EQ(v.altura_px, c.alto) << c.nombre;
        // A movement that is not finite moves nothing and marks nothing.
        const bool cambia = c.x != 100 || c.y != 40 || c.ancho != 320 || c.alto != 135;
        // The expected flag is derived from the expected rectangle, so a new row in the table
        // needs no separate entry for it.
        EXPECT_EQ(a.cambios_sin_guardar, cambia) << c.nombre;
        EXPECT_TRUE(acciones.empty());
    }
}

// The stored values are made finite before the movement is added, otherwise NaN + 12 would stay
// NaN. The card starts from the rectangle (0, 0, 200, 110), which gives 12, 3, 210 and 120. No
// release is flagged, so nothing is snapped.
TEST_F(VantaLienzo, ValoresNoFinitosSeEscribenAcotados) {
    vanta::WidgetDashboard w = widget("a", 1, kNaN32);
    w.pos_x = kNaN32;
    w.pos_y = -kInf32;
    w.ancho_libre_px = kInf32;
    AppTablero& a = con_tarjetas({w});
    InteraccionTarjeta r;
    r.mover_x = 12;
    r.mover_y = 3;
    r.redimensionar_x = 10;
    r.redimensionar_y = 10;
    std::vector<AccionTarjeta> acciones;
    aplicar_interacciones_tarjetas(a, {{"a", r}}, acciones);
    const vanta::WidgetDashboard& v = w0(a);
    EXPECT_EQ(v.pos_x, 12.0f);
    EXPECT_EQ(v.pos_y, 3.0f);
    EXPECT_EQ(v.ancho_libre_px, 210.0f);
    EXPECT_EQ(v.altura_px, 120.0f);
}

TEST_F(VantaLienzo, ClicSeleccionaSaloEnPresentacionYAccionSeRecoge) {
    AppTablero& a = con_tarjetas();
    InteraccionTarjeta r;
    r.clic = true;
    r.accion = AccionTarjeta{"b", AccionTarjeta::Duplicar{}};
    InteraccionTarjeta desconocida;
    desconocida.mover_x = 4;
    std::vector<AccionTarjeta> acciones;
    // The duplicate request is only handed back in acciones and not carried out, which is why the
    // unsaved flag stays false.
    aplicar_interacciones_tarjetas(a, {{"b", r}, {"zz", desconocida}}, acciones);
    EXPECT_EQ(a.widget_seleccionado, "b");
    ASSERT_EQ(acciones.size(), 1u);
    EXPECT_FALSE(a.cambios_sin_guardar);  // a click and an unknown id change nothing
    a.modo_presentacion = true;
    // Drops the action so that the reused interaction carries just the click.
    r.accion.reset();
    aplicar_interacciones_tarjetas(a, {{"c", r}}, acciones);
    EXPECT_EQ(a.widget_seleccionado, "b");
}

TEST_F(VantaLienzo, AccionesDeTarjeta) {
    using T = AccionTarjeta;
    struct Caso {
        const char* nombre;
        AccionTarjeta accion;
        std::vector<std::string> orden;
        bool marcado;
    };
    const std::vector<Caso> casos = {
        {"antes en la primera", {"a", T::Mover{-1}}, {"a", "b", "c"}, false},
        {"después en la última", {"c", T::Mover{+1}}, {"a", "b", "c"}, false},
        {"después en la primera", {"a", T::Mover{+1}}, {"b", "a", "c"}, true},
        {"antes en la última", {"c", T::Mover{-1}}, {"a", "c", "b"}, true},
        {"id desconocido", {"zz", T::Mover{-1}}, {"a", "b", "c"}, false},
        {"ancho desconocido", {"zz", T::AnchoColumnas{2}}, {"a", "b", "c"}, false},
    };
    for (const Caso& c : casos) {
        AppTablero& a = con_tarjetas();
        aplicar_acciones_lienzo(a, {c.accion}, std::nullopt);
        EXPECT_EQ(ids(a), c.orden) << c.nombre;
        EXPECT_EQ(a.cambios_sin_guardar, c.marcado) << c.nombre;
    }
    // Spans are limited to 1 through 3 when stored. The pairs use int so that a failure prints the
    // requested span as a number.
    for (auto [pedido, guardado] : std::vector<std::pair<int, int>>{{0, 1}, {5, 3}, {2, 2}, {3, 3}}) {
        AppTablero& a = con_tarjetas({widget("a", 3)});
        aplicar_acciones_lienzo(a, {{"a", T::AnchoColumnas{static_cast<std::uint8_t>(pedido)}}}, std::nullopt);
        EXPECT_EQ(w0(a).ancho_columnas, guardado) << pedido;
        EXPECT_TRUE(a.cambios_sin_guardar) << pedido;  // also when the span stays
    }
    AppTablero& a = con_tarjetas();
    // Hidden first, so that finding the inspector visible afterwards shows that the action opened
    // it.
    a.mostrar_inspector = false;
    aplicar_acciones_lienzo(a, {{"c", T::EditarEnInspector{}}}, std::nullopt);
    EXPECT_TRUE(a.mostrar_inspector);
    EXPECT_EQ(a.widget_seleccionado, "c");
}

// Switching to the free layout arranges the cards only if none has been placed. Offsets as small
// as 0.4 and -0.6 still count as the origin, while a single placed card is enough to keep every
// position as it was.
TEST_F(VantaLienzo, CambiarModo) {
    using L = AccionLienzo;
    struct Caso {
        const char* nombre;
        std::vector<std::pair<float, float>> posiciones;
        bool reacomoda;
    };
    const std::vector<Caso> casos = {
        {"todas en el origen", {{0, 0}, {0, 0}, {0.4f, -0.6f}}, true},
        {"una colocada", {{0, 0}, {0.5f, 300}}, false},
    };
    for (const Caso& c : casos) {
        std::vector<vanta::WidgetDashboard> ws;
        for (auto [x, y] : c.posiciones) {
            ws.push_back(widget("w" + std::to_string(ws.size())));
            ws.back().pos_x = x;
            ws.back().pos_y = y;
        }
        AppTablero& a = con_tarjetas(ws);
        // This has to be a copy: a reference would follow the switch and always compare equal.
        const auto antes = a.dashboard.paginas[0].widgets;
        aplicar_acciones_lienzo(a, {}, L{L::CambiarModo{true, 1000.0f}});
        EXPECT_EQ(a.dashboard.paginas[0].modo_lienzo, vanta::ModoLienzo::Libre) << c.nombre;
        EXPECT_EQ(a.dashboard.paginas[0].widgets != antes, c.reacomoda) << c.nombre;
        EXPECT_TRUE(a.cambios_sin_guardar);
        // Back to the grid keeps the positions; the same mode again changes nothing.
        const auto libres = a.dashboard.paginas[0].widgets;
        aplicar_acciones_lienzo(a, {}, L{L::CambiarModo{false, 1000.0f}});
        EXPECT_EQ(a.dashboard.paginas[0].widgets, libres);
        a.cambios_sin_guardar = false;
        aplicar_acciones_lienzo(a, {}, L{L::CambiarModo{false, 1000.0f}});
        EXPECT_FALSE(a.cambios_sin_guardar);
    }
    AppTablero& g = con_tarjetas();
    g.tabla_efectiva = tabla_demo();
    aplicar_acciones_lienzo(g, {}, L{L::AgregarWidget{PlantillaWidget::Pareto}});
    // Stops the test here if the card was not added, since the next lines read index 3.
    ASSERT_EQ(g.dashboard.paginas[0].widgets.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<vanta::TipoWidget::Pareto>(g.dashboard.paginas[0].widgets[3].tipo.variante));
    EXPECT_EQ(g.widget_seleccionado, g.dashboard.paginas[0].widgets[3].id);

    // A card stored at an endless height does not push the new one out of reach.
    g.dashboard.paginas[0].widgets[0].pos_y = kInf32;
    g.dashboard.paginas[0].widgets[1].altura_px = kNaN32;
    aplicar_acciones_lienzo(g, {}, L{L::AgregarWidget{PlantillaWidget::Kpi}});
    EXPECT_TRUE(std::isfinite(g.dashboard.paginas[0].widgets.back().pos_y));

    AppTablero& a = con_tarjetas();
    a.dashboard.paginas.clear();
    // With no pages there is nothing to switch, so the call must return without marking a change.
    // Opening the data plan needs no page and still works.
    aplicar_acciones_lienzo(a, {}, L{L::CambiarModo{true, 1000.0f}});
    EXPECT_FALSE(a.cambios_sin_guardar);
    aplicar_acciones_lienzo(a, {}, L{L::AbrirPlanDatos{}});
    EXPECT_TRUE(a.mostrar_plan_datos);
}

TEST_F(VantaLienzo, DuplicarYEliminar) {
    vanta::WidgetDashboard w = widget("a", 2);
    w.pos_x = 100;
    w.pos_y = 40;
    w.subtitulo = "sub";
    AppTablero& a = con_tarjetas({w, widget("b"), widget("c")});
    aplicar_acciones_lienzo(a, {{"a", AccionTarjeta::Duplicar{}}}, std::nullopt);
    auto& ws = a.dashboard.paginas[0].widgets;
    ASSERT_EQ(ws.size(), 4u);
    // Copies the id, because the next duplicate can move the cards to new storage. The reference
    // ws stays usable, as it names the vector and not one of its elements.
    const std::string copia = ws[3].id;
    EXPECT_NE(copia, "a");
    EXPECT_EQ(ws[3].titulo, "T a (copia)");
    EXPECT_EQ(ws[3].subtitulo, "sub");
    EXPECT_EQ(ws[3].ancho_columnas, 2);
    // A copy is placed 24 to the right of and 24 below its source, so (100, 40) gives (124, 64),
    // and copying that copy gives (148, 88).
    EXPECT_EQ(std::make_pair(ws[3].pos_x, ws[3].pos_y), std::make_pair(124.0f, 64.0f));
    EXPECT_EQ(a.widget_seleccionado, copia);
    EXPECT_TRUE(a.cambios_sin_guardar && a.recalcular);
    a.duplicar_widget(copia);
    ASSERT_EQ(ws.size(), 5u);
    EXPECT_EQ(ws[4].titulo, "T a (copia) (copia)");
    EXPECT_EQ(std::make_pair(ws[4].pos_x, ws[4].pos_y), std::make_pair(148.0f, 88.0f));
    a.duplicar_widget("zz");
    EXPECT_EQ(ws.size(), 5u);

    // Deleting: the selected one moves the selection to the first left, results dropped.
    a.widget_seleccionado = "a";
    a.resultados_widgets["a"] = vanta::DatosWidget{};
    a.resultados_widgets["b"] = vanta::DatosWidget{};
    // Actions run in list order, so the move names a card that the first action has already
    // deleted and must be ignored.
    aplicar_acciones_lienzo(a, {{"a", AccionTarjeta::Eliminar{}}, {"a", AccionTarjeta::Mover{1}}}, std::nullopt);
    EXPECT_EQ(ws.front().id, "b");
    EXPECT_EQ(a.widget_seleccionado, "b");
    EXPECT_FALSE(a.resultados_widgets.contains("a"));
    EXPECT_TRUE(a.resultados_widgets.contains("b"));
    a.eliminar_widget("c");
    EXPECT_EQ(a.widget_seleccionado, "b");  // another's removal keeps the selection

    // A source stored off the canvas: the copy is written beside where it is drawn.
    vanta::WidgetDashboard perdido = widget("p");
    perdido.pos_x = kNaN32;
    perdido.pos_y = -kInf32;
    AppTablero& d = con_tarjetas({perdido});
    d.duplicar_widget("p");
    const auto& copia_p = d.dashboard.paginas[0].widgets.back();
    // The non-finite position is taken as (0, 0) before the offset of 24 is added.
    EXPECT_EQ(std::make_pair(copia_p.pos_x, copia_p.pos_y), std::make_pair(24.0f, 24.0f));

    AppTablero& b = con_tarjetas({widget("x")});
    b.eliminar_widget("x");
    // With no card left to take over, the selection becomes empty and does not keep the deleted
    // id.
    EXPECT_FALSE(b.widget_seleccionado);
    EXPECT_TRUE(b.cambios_sin_guardar && b.recalcular);
}

TEST(LienzoMenus, ListaNuevoWidget) {
    // The size is asserted before the fixed indexes 8 and 9 are read.
    ASSERT_EQ(kListaNuevoWidget.size(), 10u);
    EXPECT_STREQ(kListaNuevoWidget[8].texto, "Gráfico de Dona");
    EXPECT_EQ(kListaNuevoWidget[8].plantilla, PlantillaWidget::Dona);
    EXPECT_EQ(kListaNuevoWidget[9].plantilla, PlantillaWidget::TablaDinamica);
    // Tendencia and Dispersion are valid templates, but this list must not offer them.
    for (const EntradaNuevoWidget& e : kListaNuevoWidget) {
        EXPECT_NE(e.plantilla, PlantillaWidget::Tendencia);
        EXPECT_NE(e.plantilla, PlantillaWidget::Dispersion);
    }
}

}  // namespace
}  // namespace vanta_ui::prueba
