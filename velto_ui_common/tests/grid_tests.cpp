/*
 * Exercises the grid at two levels. Its helpers for column names, text cutting, column positions
 * and selection ranges are called directly with plain values. The whole widget is drawn frame by
 * frame through Fijo, which turns pointer, wheel and key input into frames and keeps the grid's
 * reply in r. Scroll, cursor and user widths live in EstadoGrid between frames, so later steps of
 * a test depend on the earlier ones. The closing part checks the model built over a table, with
 * and without a row filter.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/grid.hpp"

namespace velto {
namespace {

// The letters count without a zero digit, so the step after Z is AA, not BA. With 26 one-letter
// names (0 to 25) and 676 two-letter ones (26 to 701), three letters begin at 702.
TEST(Grid, NombresDeColumna) {
    const std::pair<std::size_t, const char*> casos[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"},
                                                         {701, "ZZ"}, {702, "AAA"}};
    for (auto [c, t] : casos) EXPECT_EQ(nombre_columna_letras(c), t);
}

// A cell with line breaks would spill into the next row: its first line and "…" are shown.
TEST(Grid, TextoDeVariasLineasMuestraSuPrimeraLinea) {
    const std::pair<const char*, const char*> casos[] = {{"línea uno\nlínea dos", "línea uno…"},
                                                         {"a\r\nb", "a…"},
                                                         {"\nb", "…"},
                                                         {"sin salto", "sin salto"},
                                                         {"", ""}};
    for (auto [entrada, esperado] : casos) {
        std::string t = entrada;
        cortar_en_primera_linea(t);
        EXPECT_EQ(t, esperado) << entrada;
    }
}

// With widths 50, 100 and 25 the left edges are 0, 50 and 150 and the total is 175. A column owns
// its left edge but not its right one, so 50 already belongs to column 1.
TEST(Grid, PosicionesDeColumnas) {
    const float anchos[] = {50, 100, 25};
    const PosicionesColumnas p(anchos, 80, 3);
    EXPECT_EQ(p.izquierda(0), 0);
    EXPECT_EQ(p.izquierda(2), 150);
    EXPECT_EQ(p.total(), 175);
    EXPECT_EQ(p.columna_en(0), 0u);
    EXPECT_EQ(p.columna_en(49.9), 0u);
    EXPECT_EQ(p.columna_en(50), 1u);
    EXPECT_EQ(p.columna_en(174), 2u);
    // At the total width the answer is the column count, 3, which is not a valid column index: a
    // caller has to test for it.
    EXPECT_EQ(p.columna_en(175), 3u);
    // With no widths given, the 80 applies to all columns: the last one starts at 999999 * 80 =
    // 79999920, and 160.5 falls just inside column 2.
    const PosicionesColumnas u({}, 80, 1000000);
    EXPECT_EQ(u.izquierda(999999), 79999920.0);
    EXPECT_EQ(u.columna_en(160.5), 2u);
}

TEST(Grid, Rango) {
    EstadoGrid e;
    EXPECT_FALSE(rango_seleccionado(e));
    // Cursor and anchor sit on opposite corners on purpose. The range takes the minimum and
    // maximum of rows and columns separately, so (5,1) and (2,3) give (2,1) to (5,3), both ends
    // included.
    e.cursor = CeldaGrid{5, 1};
    e.ancla = CeldaGrid{2, 3};
    const auto r = rango_seleccionado(e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->desde, (CeldaGrid{2, 1}));
    EXPECT_EQ(r->hasta, (CeldaGrid{5, 3}));
    EXPECT_TRUE(r->contiene(3, 2));
    EXPECT_FALSE(r->contiene(6, 2));
}

// Holds one grid and its state across simulated frames. The text callback captures this, so a copy
// of the object would still count its cells in the original.
struct Fijo {
    ArnesImGui arnes{ImVec2(800, 600)};
    PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    ModeloGrid modelo;
    EstadoGrid estado;
    RespuestaGrid r;
    std::size_t celdas_pedidas = 0;
    Fijo() {
        modelo.filas = 1'000'000;
        modelo.columnas = 200;
        modelo.ancho_columna = 100;
        modelo.texto_celda = [this](std::size_t f, std::size_t c, std::string& t) {
            ++celdas_pedidas;
            t = std::to_string(f) + ":" + std::to_string(c);
        };
    }
    // The grid covers (0,0)-(800,600): header 26 high, numbers 70 wide.
    void cuadro() {
        // Zero padding and a window at the origin make grid coordinates equal to screen
        // coordinates, which the pointer positions in the tests rely on. The reply is overwritten
        // on each frame, so an event that lasts one frame has to be read before the next one.
        arnes.cuadro([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("g", nullptr, ImGuiWindowFlags_NoDecoration);
            r = grid_virtual("grid", modelo, estado, paleta, ImVec2(800, 600));
            ImGui::End();
            ImGui::PopStyleVar();
        });
    }
    // Press and release get a frame apiece, so that a later press of the same key counts as a new
    // one. Modifiers are left to the caller, who sets them before and clears them after.
    void tecla(int k) {
        arnes.tecla(k, true);
        cuadro();
        arnes.tecla(k, false);
        cuadro();
    }
    void clic(ImVec2 p) {
        arnes.mover_raton(p);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        // The grid reports a click on the press frame. That reply is saved and put back after the
        // release frame, which would otherwise replace it.
        const RespuestaGrid primero = r;
        arnes.boton_raton(0, false);
        cuadro();
        r = primero;
    }
    // Press at `desde` once the pointer has rested there, drag to `hasta`, release.
    void arrastrar(ImVec2 desde, ImVec2 hasta) {
        arnes.mover_raton(desde);
        cuadro();
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        arnes.mover_raton(hasta);
        cuadro();
        arnes.boton_raton(0, false);
        // Unlike clic, this leaves r holding the reply of the release frame.
        cuadro();
    }
};

TEST(Grid, SoloSePidenLasCeldasVisibles) {
    Fijo f;
    f.cuadro();
    // About 26 visible rows by 8 visible columns.
    EXPECT_GT(f.celdas_pedidas, 100u);
    // The body is 600 - 26 = 574 high, just over 26 rows of 22, and 800 - 70 = 730 wide, just over
    // 7 columns of 100: about 27 * 8 = 216 requests in one frame. Asking for the full model would
    // mean 200 million.
    EXPECT_LT(f.celdas_pedidas, 400u);
}

TEST(Grid, ClicEnUnaCeldaYEncabezado) {
    Fijo f;
    // Past the row numbers, 150 lies in column 1 (100 to 200). Below the header, 22 * 3 + 5 = 71
    // lies in row 3 (66 to 88).
    f.clic(ImVec2(70 + 150, 26 + 22 * 3 + 5));
    ASSERT_TRUE(f.r.clic);
    EXPECT_EQ(*f.r.clic, (CeldaGrid{3, 1}));
    EXPECT_EQ(f.estado.cursor, (CeldaGrid{3, 1}));
    f.clic(ImVec2(70 + 250, 10));
    ASSERT_TRUE(f.r.clic_encabezado);
    EXPECT_EQ(*f.r.clic_encabezado, 2u);
}

TEST(Grid, RuedaYTeclasDesplazan) {
    Fijo f;
    f.arnes.mover_raton(ImVec2(300, 300));
    f.cuadro();
    // Two wheel notches scroll six rows, three for each notch.
    f.arnes.rueda(-2.0f);
    f.cuadro();
    EXPECT_EQ(f.estado.primera_fila, 6u);
    // The click puts the cursor on a cell before the keys move it.
    f.clic(ImVec2(300, 300));
    f.arnes.modificadores(true, false);
    f.tecla(GLFW_KEY_END);
    f.arnes.modificadores(false, false);
    ASSERT_TRUE(f.estado.cursor);
    EXPECT_EQ(*f.estado.cursor, (CeldaGrid{999'999, 199}));
    // The cursor is brought into view: the last row is the last visible row.
    EXPECT_GT(f.estado.primera_fila, 999'900u);
    // The columns add up to 200 * 100 = 20000 and about 730 are visible, so showing the last one
    // needs an offset near 19270.
    EXPECT_GT(f.estado.desplazamiento_x, 19000.0);
    f.arnes.modificadores(false, true);
    f.tecla(GLFW_KEY_UP);
    f.arnes.modificadores(false, false);
    // The anchor stays on row 999'999 while the cursor goes up one, and the range comes back
    // ordered from top to bottom.
    const auto rango = rango_seleccionado(f.estado);
    ASSERT_TRUE(rango);
    EXPECT_EQ(rango->desde, (CeldaGrid{999'998, 199}));
    EXPECT_EQ(rango->hasta, (CeldaGrid{999'999, 199}));
}

TEST(Grid, AsaDeRellenoSeArrastraYNoSeleccionaLaCelda) {
    Fijo f;
    // With this set, the grid reports clicks but leaves estado.cursor alone, as the checks below
    // confirm.
    f.modelo.seleccion_externa = true;
    f.modelo.asa_relleno = CeldaGrid{2, 1};
    // Cell (2, 1) spans x 170..270 and y 70..92; the handle is its last 7.5 points.
    const ImVec2 asa(266, 88);
    f.arnes.mover_raton(asa);
    f.cuadro();
    f.cuadro();
    EXPECT_TRUE(f.r.asa_activa);
    f.arnes.boton_raton(0, true);
    f.cuadro();
    EXPECT_TRUE(f.r.asa_arrastre_inicio);
    EXPECT_FALSE(f.r.clic);
    // Held down, the pointer's row counts wherever the pointer is sideways.
    f.arnes.mover_raton(ImVec2(700, 26 + 22 * 5 + 5));
    f.cuadro();
    EXPECT_EQ(f.r.fila_bajo_puntero, 5u);
    f.arnes.boton_raton(0, false);
    f.cuadro();
    // The pointer still rests over row 5. The row is cleared because the drag has ended.
    EXPECT_FALSE(f.r.fila_bajo_puntero);
    EXPECT_FALSE(f.estado.cursor) << "la selección es del llamador";

    // A click on a cell is only reported; a double click on the handle is its own.
    f.clic(ImVec2(120, 26 + 22 * 4 + 5));
    EXPECT_EQ(f.r.clic, (CeldaGrid{4, 0}));
    EXPECT_FALSE(f.estado.cursor);
    f.arnes.mover_raton(asa);
    f.cuadro();
    f.cuadro();
    // Gathered over both presses, because the next frame replaces the reply that carries the
    // double click.
    bool doble = false;
    for (int i = 0; i < 2; ++i) {
        f.arnes.boton_raton(0, true);
        f.cuadro();
        doble = doble || f.r.asa_doble_clic;
        EXPECT_FALSE(f.r.doble_clic);
        f.arnes.boton_raton(0, false);
        f.cuadro();
    }
    EXPECT_TRUE(doble);
}

TEST(Grid, BordeDeEncabezadoCambiaElAnchoConElZoom) {
    Fijo f;
    // The border between columns 0 and 1 is at x = 170.
    f.arnes.mover_raton(ImVec2(171, 10));
    f.cuadro();
    f.cuadro();
    f.arnes.boton_raton(0, true);
    f.cuadro();
    EXPECT_FALSE(f.r.clic_encabezado);
    f.arnes.mover_raton(ImVec2(230, 10));
    f.cuadro();
    f.arnes.boton_raton(0, false);
    f.cuadro();
    ASSERT_GE(f.estado.anchos_usuario.size(), 1u);
    // The border ends near x = 230, so column 0 is 230 - 70 = 160 wide, or 1.6 times the common
    // 100. The tolerance leaves room for the one point between the grab position and the border.
    EXPECT_NEAR(f.estado.anchos_usuario[0], 1.6f, 0.01f);
    // The widths are kept as multiples of the column width: a zoom scales them.
    f.modelo.ancho_columna = 200;
    // At 1.6 * 200 = 320 the border is now at 70 + 320, so 310 still falls in column 0 and 330 in
    // column 1.
    f.clic(ImVec2(70 + 310, 26 + 5));
    EXPECT_EQ(f.r.clic, (CeldaGrid{0, 0}));
    f.clic(ImVec2(70 + 330, 26 + 5));
    EXPECT_EQ(f.r.clic, (CeldaGrid{0, 1}));
    // Never below the minimum.
    f.arrastrar(ImVec2(70 + 320, 10), ImVec2(0, 10));
    EXPECT_NEAR(f.estado.anchos_usuario[0] * 200.0f, 20.0f, 0.01f);
    // A column's own minimum holds over the common one.
    const std::vector<float> minimos = {50.0f};
    f.modelo.anchos_minimos = minimos;
    // The drag starts at 70 + 20, where the previous one left the border. The column grows from 20
    // to 50 even though the pointer moves left.
    f.arrastrar(ImVec2(70 + 20, 10), ImVec2(0, 10));
    EXPECT_NEAR(f.estado.anchos_usuario[0] * 200.0f, 50.0f, 0.01f);
}

TEST(Grid, TablaVaciaNoFalla) {
    Fijo f;
    f.modelo.filas = 0;
    f.modelo.columnas = 0;
    f.clic(ImVec2(300, 300));
    EXPECT_FALSE(f.r.clic);
    EXPECT_EQ(f.celdas_pedidas, 0u);
}

}  // namespace
}  // namespace velto

#include "velto_ui_common/grid_tabla.hpp"

namespace velto {
namespace {

TEST(GridTabla, TextosDeLaTabla) {
    tabro::TablaDatos t;
    t.encabezados = {"Producto", "Cantidad"};
    t.agregar_fila();
    t.agregar_fila();
    t.establecer_celda(0, 0, "Tornillo");
    t.establecer_celda(1, 1, "12");
    const ModeloGrid m = modelo_grid_tabla(t);
    EXPECT_EQ(m.filas, 2u);
    EXPECT_EQ(m.columnas, 2u);
    std::string s;
    m.texto_celda(0, 0, s);
    EXPECT_EQ(s, "Tornillo");
    m.texto_celda(1, 1, s);
    EXPECT_EQ(s, "12");
    m.texto_encabezado(1, s);
    EXPECT_EQ(s, "Cantidad");
    // The string still holds "Cantidad" from the call before, so this also shows that an unset
    // cell overwrites it rather than leaving it as it was.
    m.texto_celda(0, 1, s);
    EXPECT_EQ(s, "");

    // Over a filter's rows, in their order: grid row i is table row filas[i].
    const std::vector<std::size_t> filas = {1, 0};
    const ModeloGrid filtrado = modelo_grid_tabla(t, filas);
    EXPECT_EQ(filtrado.filas, 2u);
    filtrado.texto_celda(0, 1, s);
    EXPECT_EQ(s, "12");
    filtrado.texto_celda(1, 0, s);
    EXPECT_EQ(s, "Tornillo");
    // An empty filter means no rows, which differs from passing no filter at all, where the whole
    // table is shown.
    EXPECT_EQ(modelo_grid_tabla(t, std::span<const std::size_t>{}).filas, 0u);
}

}  // namespace
}  // namespace velto
