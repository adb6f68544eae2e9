// The preview: sheet geometry, card and bar sizes, sheet colours, paragraph runs, and the
// whole sheet drawn headless over every kind of compiled section.
#include "entorno_edicion.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/vista_previa.hpp"

namespace dossa_ui {
namespace {

using dossa::OrientacionReporte;
using velto::rgb;

// The sheet takes the available width less 16, held between 300 and the orientation's cap: 790
// upright, 1040 sideways. The second number is half of what is then left over, so 1200 sideways
// gives (1200 - 16 - 1040) / 2 = 72. At 200 the sheet stays at 300, wider than its pane, and the
// second number is 0, not negative.
TEST(VistaPrevia, GeometriaDeLaHoja) {
    struct Caso {
        float disponible;
        OrientacionReporte orientacion;
        GeometriaHoja esperada;
    };
    const Caso casos[] = {
        {316.0f, OrientacionReporte::Vertical, {300.0f, 0.0f}},
        {200.0f, OrientacionReporte::Vertical, {300.0f, 0.0f}},
        {900.0f, OrientacionReporte::Horizontal, {884.0f, 0.0f}},
        {1200.0f, OrientacionReporte::Horizontal, {1040.0f, 72.0f}},
        {1000.0f, OrientacionReporte::Vertical, {790.0f, 97.0f}},
        {1001.0f, OrientacionReporte::Vertical, {790.0f, 97.5f}},
    };
    // The available width is printed on failure, since it tells the cases of one orientation
    // apart.
    for (const Caso& c : casos) EXPECT_EQ(geometria_hoja(c.disponible, c.orientacion), c.esperada) << c.disponible;
    // The content is 70 narrower than the sheet, down to a floor of 200: a sheet of 250 would
    // leave 180 and gets 200.
    EXPECT_FLOAT_EQ(ancho_contenido_hoja(790.0f), 720.0f);
    EXPECT_FLOAT_EQ(ancho_contenido_hoja(250.0f), 200.0f);
}

TEST(VistaPrevia, TarjetasYBarras) {
    // Rows are filled four at a time and the last one takes the remainder, so 9 cards give 4, 4
    // and 1; no cards give no rows, not a row of zero.
    EXPECT_EQ(filas_tarjetas_kpi(6), (std::vector<std::size_t>{4, 2}));
    EXPECT_EQ(filas_tarjetas_kpi(4), (std::vector<std::size_t>{4}));
    EXPECT_EQ(filas_tarjetas_kpi(9), (std::vector<std::size_t>{4, 4, 1}));
    EXPECT_TRUE(filas_tarjetas_kpi(0).empty());
    // Six cards: all as wide as four to a row.
    EXPECT_FLOAT_EQ(ancho_tarjeta_kpi(720.0f, 6), (720.0f - 30.0f) / 4.0f);
    // Two cards share the row with one gap of 10: (720 - 10) / 2 = 355.
    EXPECT_FLOAT_EQ(ancho_tarjeta_kpi(720.0f, 2), 355.0f);
    // Four cards in 300 would get 67.5 each; the floor of 120 wins, so the row, 510 with its gaps,
    // is wider than the space it was given.
    EXPECT_FLOAT_EQ(ancho_tarjeta_kpi(300.0f, 4), 120.0f);
    velto::ArnesImGui arnes;  // the suite's fonts, to measure with
    // 172.5 is the width of a card when four share 720. The value's text is 21 high while it fits
    // and shrinks for longer text, but not below 12, even when 80 digits still overflow the card.
    EXPECT_FLOAT_EQ(tamano_valor_kpi("1,225.00", 172.5f), 21.0f);
    EXPECT_LT(tamano_valor_kpi("2,930,108,810.63 \xE2\x82\xAC", 172.5f), 21.0f);
    EXPECT_FLOAT_EQ(tamano_valor_kpi(std::string(80, '9'), 172.5f), 12.0f);
    // Signatures go at most three to a row with gaps of 14, so five of them are sized as three.
    // Two in 200 would get 93 each and are raised to the minimum of 140.
    EXPECT_FLOAT_EQ(ancho_columna_firmas(720.0f, 5), (720.0f - 28.0f) / 3.0f);
    EXPECT_FLOAT_EQ(ancho_columna_firmas(200.0f, 2), 140.0f);

    const std::vector<dossa::FilaAgrupada> negativas = {{"a", 1, -5.0}, {"b", 1, 0.0}};
    // The scale is the largest magnitude, so -5 gives 5. A bar's length does not use the
    // magnitude, though: the negative value and the zero both get the minimum sliver of 2.
    const double m = maximo_barras(negativas);
    EXPECT_DOUBLE_EQ(m, 5.0);
    for (const auto& f : negativas) EXPECT_FLOAT_EQ(ancho_barra(f.valor, m), 2.0f);
    // With no groups the maximum is tiny but not zero, so that dividing by it stays defined.
    EXPECT_DOUBLE_EQ(maximo_barras({}), 1e-9);
    // A full bar is 105 long: 50 of 100 gives 52.5, and a value above the maximum is cut at 105.
    EXPECT_FLOAT_EQ(ancho_barra(50.0, 100.0), 52.5f);
    EXPECT_FLOAT_EQ(ancho_barra(300.0, 100.0), 105.0f);
    // A total of zero, or one as close to it as 1e-13, is replaced by 1 so that the percentages do
    // not divide by it.
    EXPECT_DOUBLE_EQ(divisor_porcentaje(0.0), 1.0);
    EXPECT_DOUBLE_EQ(divisor_porcentaje(1e-13), 1.0);
    EXPECT_DOUBLE_EQ(divisor_porcentaje(250.0), 250.0);
}

TEST(VistaPrevia, ColoresDeLaHoja) {
    dossa::ReporteCompilado r;
    r.estilo_doc.tema = dossa::TemaReporte::ArenaElegante;
    ColoresHoja c = colores_hoja(r);
    EXPECT_EQ(c.papel, rgb(0xFFFDF7));
    EXPECT_EQ(c.tinta, rgb(0x292524));
    EXPECT_EQ(c.fondo_suave, rgb(0xFBF6EA));
    EXPECT_EQ(c.acento, rgb(0xB45309));
    r.estilo_doc.tema = dossa::TemaReporte::BorgonaEditorial;
    // The custom accent replaces the theme's accent alone; paper, ink and soft background still
    // come from the theme.
    r.estilo_doc.acento_personalizado_hex = "#123456";
    c = colores_hoja(r);
    EXPECT_EQ(c.papel, rgb(0xFFFFFF));
    EXPECT_EQ(c.tinta, rgb(0x0F172A));
    EXPECT_EQ(c.fondo_suave, rgb(0xFDF7F8));
    EXPECT_EQ(c.acento, rgb(0x123456));
    // Clears both the theme and the custom accent, leaving the default style's colours.
    r.estilo_doc = {};
    EXPECT_EQ(colores_hoja(r).fondo_suave, rgb(0xF8FAFC));
}

TEST(VistaPrevia, TramosDeUnParrafo) {
    using E = dossa::EstiloFragmento;
    // One fragment for each style, in the order the indices below rely on: t[i] is the run made
    // from f[i].
    const std::vector<dossa::FragmentoTexto> f = {
        {"a", E::de(E::Tipo::Normal)},      {"b", E::de(E::Tipo::Negrita)},     {"c", E::de(E::Tipo::Monoespaciado)},
        {"d", E::con_color("#00ff00")},    {"e", E::con_color("rojo")},       {"f", E::de(E::Tipo::Pequena)},
        {"g", E::de(E::Tipo::Grande)},      {"h", E::de(E::Tipo::Subrayado)},  {"i", E::de(E::Tipo::Matematica)},
    };
    const velto::ColorRgba c = rgb(0x111111), a = rgb(0xAA0000);
    // The base size is 10, c is the body colour and a the accent, two distinct colours so that the
    // checks can tell which one a run took.
    const std::vector<velto::TramoRico> t = tramos_parrafo(f, 10.0f, c, a);
    // Stops the test here when the counts differ, because the lines below index up to t[8].
    ASSERT_EQ(t.size(), f.size());
    EXPECT_EQ(t[0].color, c);
    EXPECT_FLOAT_EQ(t[1].tam, 10.4f);
    // Bold is black whatever the body colour is, besides being slightly larger.
    EXPECT_EQ(t[1].color, rgb(0x000000));
    EXPECT_EQ(t[2].estilo, velto::EstiloFuente::Mono);
    EXPECT_FLOAT_EQ(t[2].tam, 9.5f);
    EXPECT_EQ(t[2].fondo, rgb(0xF1F5F9));
    EXPECT_EQ(t[3].color, rgb(0x00FF00));
    // "rojo" is not a hex colour, so the run falls back to the accent instead of the body colour.
    EXPECT_EQ(t[4].color, a);
    EXPECT_FLOAT_EQ(t[5].tam, 9.0f);
    EXPECT_EQ(t[5].color, rgb(0x64748B));
    EXPECT_FLOAT_EQ(t[6].tam, 12.5f);
    EXPECT_EQ(t[7].subrayado, c);
    EXPECT_TRUE(t[8].cursiva);
}

// Every section kind and Velto-TeX element drawn, in both orientations and a narrow pane,
// with the sheet's menu left closed: nothing changes in the state.
TEST(VistaPrevia, SeDibujaCadaClaseDeSeccion) {
    velto::ArnesImGui arnes;
    AppReportes app(std::filesystem::path(::testing::TempDir()) / "dossa_vista_config.json");
    app.tabla = prueba::tabla_ventas();
    // Emptied so that a block's index equals its type number; the std::get calls on blocks 1 and 9
    // throw if that order changes.
    app.plantilla.bloques.clear();
    for (std::uint32_t tipo = 0; tipo < 10; ++tipo) app.agregar_bloque(tipo);
    auto& kpis = std::get<dossa::seccion::ResumenKpis>(app.plantilla.bloques[1].seccion.variante);
    for (int i = 0; i < 6; ++i) kpis.kpis.push_back(nuevo_kpi(app.tabla->encabezados));
    auto& latex = std::get<dossa::seccion::BloqueLatex>(app.plantilla.bloques[9].seccion.variante);
    latex.codigo +=
        "\n\\section{Uno}\n\\subsection{Dos}\n\\subsubsection{Tres}\n\\begin{quote}cita \\textit{x}\\end{quote}\n"
        "\\begin{callout}[T]{warning}\nhola\n\\end{callout}\n\\table[3]\n$$x^2$$\n\\begin{verbatim}\ncode\n\\end{verbatim}\n"
        "\\begin{signatures}\n A | B | C \\\\\n\\end{signatures}\n\\begin{center}centro\\end{center}\n\\hrule\n\\newpage\n"
        "\\begin{enumerate}\n\\item uno\n\\end{enumerate}\n";
    app.plantilla.estilo_doc.mostrar_indice_contenido = true;
    app.plantilla.estilo_doc.etiqueta_clasificacion = "confidencial";
    app.recompilar = true;
    app.recompilar_si_hace_falta();
    ASSERT_TRUE(app.reporte_compilado);
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Claro);
    // Copied after the compilation, so the comparison at the end covers only what drawing does.
    const dossa::PlantillaVdss antes = app.plantilla;
    for (OrientacionReporte o : {OrientacionReporte::Vertical, OrientacionReporte::Horizontal}) {
        // Set on the compiled report, not on the template, which has to stay equal to the copy.
        app.reporte_compilado->orientacion = o;
        arnes.cuadro_en_ventana(
            [&] { app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta)); });
        arnes.cuadro_en_ventana([&] {
            // 250 is below the sheet's minimum width of 300, so the sheet overflows this pane.
            ImGui::BeginChild("estrecho", ImVec2(250.0f, 600.0f));
            app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta));
            ImGui::EndChild();
        });
    }
    EXPECT_GT(arnes.datos_dibujo()->TotalVtxCount, 1000);
    EXPECT_EQ(app.plantilla, antes);
    EXPECT_FALSE(app.recompilar);
}

// A sample and a Velto-TeX table as wide as the document makes them: up to the toolkit's
// limit on the sheet as a table, past it (65, 200 and 1,000 columns) in the grid, every
// column kept and the toolkit's column limit never reached.
TEST(VistaPrevia, LasTablasMasAnchasQueElLimiteDelToolkitVanALaRejilla) {
    velto::ArnesImGui arnes;
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Claro);
    for (const std::size_t n : {std::size_t{64}, std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
        AppReportes app(std::filesystem::path(::testing::TempDir()) / "dossa_vista_ancha.json");
        std::vector<std::string> nombres;
        std::string tabular = "\\begin{tabular}\n";
        for (std::size_t c = 0; c < n; ++c) {
            nombres.push_back("C" + std::to_string(c + 1));
            tabular += (c > 0 ? " & " : "") + nombres.back();
        }
        // The second row has n - 1 separators and nothing between them, which makes n empty cells.
        tabular += " \\\\\n" + std::string(n - 1, '&') + "\n\\end{tabular}\n";
        app.tabla = tabro::TablaDatos::con_filas_vacias("ancha.csv", nombres, 3, tabro::TipoColumna::Automatico, "$");
        app.plantilla.bloques.clear();
        app.agregar_bloque(4);
        app.agregar_bloque(9);
        std::get<dossa::seccion::MuestraTabular>(app.plantilla.bloques[0].seccion.variante).columnas_incluidas = nombres;
        std::get<dossa::seccion::BloqueLatex>(app.plantilla.bloques[1].seccion.variante).codigo = tabular;
        app.recompilar = true;
        app.recompilar_si_hace_falta();
        ASSERT_TRUE(app.reporte_compilado);
        const auto& muestra = std::get<dossa::compilada::Muestra>(app.reporte_compilado->secciones[0].variante);
        EXPECT_EQ(muestra.encabezados.size(), n);
        // Drawn twice so that a grid created anew on each frame would show up as four entries
        // instead of two.
        for (int cuadro = 0; cuadro < 2; ++cuadro)
            arnes.cuadro_en_ventana([&] { app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta)); });
        EXPECT_EQ(app.vista_previa.rejillas.size(), n > 64 ? 2u : 0u) << n;
        EXPECT_EQ(tabla_cabe_en_hoja(n), n <= 64);
    }
}

// A sample of 200,000 rows: each frame lays out the header and the rows in view, wherever
// the sheet is scrolled; the one long cell far down widens its column only once it is in
// view, so the rows laid out there are the rows shown there.
TEST(VistaPrevia, UnaTablaLargaSoloDisponeLasFilasALaVista) {
    velto::ArnesImGui arnes;
    AppReportes app(std::filesystem::path(::testing::TempDir()) / "dossa_vista_larga.json");
    app.tabla = prueba::tabla_ventas();
    app.plantilla.bloques.clear();
    app.agregar_bloque(4);
    app.recompilar = true;
    app.recompilar_si_hace_falta();
    ASSERT_TRUE(app.reporte_compilado);
    constexpr std::size_t kFilas = 200'000, kLarga = 150'000;
    const std::string larga = "una celda mucho más larga que todas las demás de la muestra";
    // The compiled sample is edited directly, so nothing may recompile the report after this
    // point: the rows would be built again from the table.
    auto& muestra = std::get<dossa::compilada::Muestra>(app.reporte_compilado->secciones[0].variante);
    muestra.encabezados = {"Id", "Zona", "Monto"};
    // Empty rows but one: built in no time, laid out as rows all the same.
    muestra.filas.assign(kFilas, {});
    muestra.filas[kLarga] = {larga, "Norte", "12.5"};
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Claro);
    const auto cuadro = [&] {
        arnes.cuadro_en_ventana([&] { app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta)); });
    };
    // ImGui keeps tables from earlier frames in its pool, so the one wanted is picked by its three
    // columns and by having been drawn in the current frame. Null when there is none, which the
    // callers assert before reading it.
    const auto tabla = [] {
        for (int i = 0; i < GImGui->Tables.GetMapSize(); ++i) {
            const ImGuiTable* t = GImGui->Tables.TryGetMapData(i);
            if (t && t->ColumnsCount == 3 && t->LastFrameActive == GImGui->FrameCount) return t;
        }
        return static_cast<const ImGuiTable*>(nullptr);
    };
    // Two frames, because ImGui sizes an automatic column from the contents measured in the frame
    // before.
    cuadro();
    cuadro();
    const float ancho_larga = velto::medir_texto(larga, 11.5f).x;
    ASSERT_NE(tabla(), nullptr);
    // CurrentRow starts at 0 and counts the rows submitted, not those skipped; laying out the
    // whole sample would give 200,001 with the header.
    EXPECT_LT(tabla()->CurrentRow + 1, 60);
    EXPECT_LT(tabla()->Columns[0].WidthGiven, ancho_larga);

    ImGuiWindow* panel = nullptr;
    ImGuiWindow* rejilla = nullptr;
    for (ImGuiWindow* w : GImGui->Windows) {
        const std::string_view nombre(w->Name);
        // A child window's name contains its parent's, so the inner area must be tested first or
        // it would be taken for the panel.
        if (nombre.find("rep_mue_0_scr") != std::string_view::npos) rejilla = w;
        else if (nombre.find("vista_previa_hoja") != std::string_view::npos) panel = w;
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(rejilla, nullptr);
    // The area is as tall as its rows, all of one height, with room for the scroll bar.
    EXPECT_FLOAT_EQ(rejilla->ContentSize.y + GImGui->Style.ScrollbarSize + 6.0f, rejilla->Size.y);

    // The long row to the middle of the pane.
    const float alto_fila = rejilla->ContentSize.y / static_cast<float>(kFilas + 1);
    // The header counts as one row, so the middle of the long row lies 150,001.5 row heights below
    // the start of the content.
    const float y_larga = rejilla->DC.CursorStartPos.y + alto_fila * (static_cast<float>(kLarga) + 1.5f);
    // The row's position is on screen and already includes the current scroll, so the distance
    // from the pane's middle is added to that scroll.
    ImGui::SetScrollY(panel, panel->Scroll.y + y_larga - (panel->Pos.y + panel->Size.y * 0.5f));
    // The new scroll takes effect in the first frame, which measures the long cell; the second
    // gives the column its width.
    cuadro();
    cuadro();
    ASSERT_NE(tabla(), nullptr);
    EXPECT_LT(tabla()->CurrentRow + 1, 60);
    EXPECT_GE(tabla()->Columns[0].WidthGiven, ancho_larga);

    // A screen further down the long row is out of view again.
    ImGui::SetScrollY(panel, panel->Scroll.y + panel->Size.y * 2.0f);
    cuadro();
    cuadro();
    ASSERT_NE(tabla(), nullptr);
    EXPECT_LT(tabla()->Columns[0].WidthGiven, ancho_larga);
}

// A secondary click on the sheet opens its menu.
TEST(VistaPrevia, ElClicSecundarioAbreElMenuDeLaHoja) {
    velto::ArnesImGui arnes;
    AppReportes app(std::filesystem::path(::testing::TempDir()) / "dossa_vista_config2.json");
    app.tabla = prueba::tabla_ventas();
    app.recompilar = true;
    app.recompilar_si_hace_falta();
    const PaletaDiseno paleta = PaletaDiseno::para_tema(velto::TemaSuite::Oscuro);
    auto cuadro = [&] { app.aplicar_solicitudes_vista_previa(panel_vista_previa(app, app.vista_previa, paleta)); };
    arnes.cuadro_en_ventana(cuadro);
    // With this flag the name is ignored and any open popup counts. Checked before the click, so
    // that the popup found afterwards is due to it.
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    // Button 1 is ImGui's right button.
    arnes.clic(ImVec2(640.0f, 200.0f), prueba::en_ventana(cuadro), 1);
    arnes.cuadro_en_ventana(cuadro);
    EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

}  // namespace
}  // namespace dossa_ui
