// The capture view's rules without drawing: colours, the grid's rows, the free layout's
// boxes, the widgets' readings of a text, the records filter and copied row, the gallery's
// categories and the proposed HTML name, each as a table of cases.
#include <gtest/gtest.h>
#include <imgui.h>

#include "planca_ui/captura.hpp"
#include "tablas_prueba.hpp"
#include "velto_planca_core/plantillas.hpp"

namespace planca_ui {
namespace {

using planca::CampoFormulario;
using planca::TipoCampo;

// Calls the capture helpers directly with literal inputs and compares what they return, so no test
// opens a window, a frame or an ImGui context. Most tests walk a table of inputs and expected
// results in one loop, and the streamed text or trace names the row that failed. The colour tests
// build on each other: hex parsing gives an accent, the accent is shaded until it reads on a
// background, and the gallery cards are checked with that same shade. The tests share no mutable
// state and can run in any order. The colour below is an arbitrary fallback that no valid case
// produces, so a rejected text cannot pass for a parsed one.
constexpr velto::ColorRgba kDefecto = velto::rgb(0x123456);

TEST(CapturaColores, HexadecimalDeSeisCifras) {
    // Spaces around the text, the case of the digits and one or more leading # make no difference,
    // but exactly six hex digits must remain. Three-digit shorthand and eight digits with alpha
    // both give the fallback. The last case is six characters long but seven bytes in UTF-8, and
    // its ñ is no hex digit.
    const std::vector<std::pair<std::string, velto::ColorRgba>> casos = {
        {" #9ccc65 ", velto::rgb(0x9CCC65)},
        {"9CCC65", velto::rgb(0x9CCC65)},
        {"##9CCC65", velto::rgb(0x9CCC65)},
        {"#9CC", kDefecto},
        {"#9CCC6G", kDefecto},
        {"", kDefecto},
        {"#9CCC65FF", kDefecto},
        {"#ñCCC65", kDefecto},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(color_desde_hex(texto, kDefecto), esperado) << texto;
}

TEST(CapturaColores, EscalaYTextoSobreRelleno) {
    // Alpha is scaled along with the channels and the result is rounded: 255 * 0.5 = 127.5 becomes
    // 128.
    EXPECT_EQ(escalar_color(velto::ColorRgba{200, 100, 0, 255}, 0.5f), (velto::ColorRgba{100, 50, 0, 128}));
    // Factors above 1 saturate at 255; a plain cast of 510 to a byte would wrap to 254.
    EXPECT_EQ(escalar_color(velto::ColorRgba{255, 255, 255, 255}, 2.0f), (velto::ColorRgba{255, 255, 255, 255}));
    // A light fill takes the dark text and a dark fill takes white.
    EXPECT_EQ(color_texto_sobre(velto::rgb(0x9CCC65)), velto::rgb(0x11161D));
    EXPECT_EQ(color_texto_sobre(velto::rgb(0x1565C0)), velto::rgb(0xFFFFFF));
}

// The free canvas's grid shows on the form's background, and the fixed green accent reads as
// text, in both themes; fills keep the accent itself.
TEST(CapturaColores, RejillaYAcentoSeVenEnAmbosTemas) {
    // Linear mix from the first colour to the second, alpha included: red 0 + 200 * 0.25 = 50,
    // blue 200 - 200 * 0.25 = 150, alpha 255 - 200 * 0.25 = 205.
    EXPECT_EQ(mezclar_color(velto::ColorRgba{0, 100, 200, 255}, velto::ColorRgba{200, 100, 0, 55}, 0.25f),
              (velto::ColorRgba{50, 100, 150, 205}));
    // Perceived brightness on a 0 to 255 scale, a simpler measure than razon_contraste; the
    // thresholds of 25 and 90 below are differences on this scale.
    const auto luminancia = [](velto::ColorRgba c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
    for (const velto::TemaSuite tema : {velto::TemaSuite::Oscuro, velto::TemaSuite::Claro}) {
        SCOPED_TRACE(static_cast<int>(tema));
        const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(tema);
        const PaletaCaptura pc = PaletaCaptura::desde_visual(planca::ConfigVisualForm{}, paleta);
        EXPECT_GE(std::abs(luminancia(pc.rejilla) - luminancia(pc.fondo)), 25.0);
        for (const velto::ColorRgba fondo : {paleta.fondo_panel, paleta.fondo_tarjeta, paleta.fondo_base}) {
            EXPECT_GE(std::abs(luminancia(acento_texto(velto::rgb(0x9CCC65), fondo)) - luminancia(fondo)), 90.0);
        }
    }
    // On the dark background the accent already reads, so it comes back unchanged. On the light
    // one each channel drops to about 0.55 of its value: 156 to 86, 204 to 112, 101 to 56, which
    // is 0x567038.
    EXPECT_EQ(acento_texto(velto::rgb(0x9CCC65), velto::rgb(0x12161C)), velto::rgb(0x9CCC65));
    EXPECT_EQ(acento_texto(velto::rgb(0x9CCC65), velto::rgb(0xF4F6F8)), velto::rgb(0x567038));
    // A shade still under 4.5:1 goes on towards white on a dark background and towards black
    // on a light one, as far as it must.
    struct Caso {
        const char* nombre;
        velto::ColorRgba acento;
        velto::ColorRgba fondo;
    };
    // The grey case fixes the direction for a middle tone: white on 0xA0A0A0 reaches only about
    // 2.6:1, while black reaches about 8:1, so the amber has to darken.
    for (const Caso c : {Caso{"violeta en oscuro", velto::rgb(0x7C6AF0), velto::rgb(0x12161C)},
                         Caso{"azul noche en oscuro", velto::rgb(0x202840), velto::rgb(0x12161C)},
                         Caso{"casi blanco en blanco", velto::rgb(0xF0F0F0), velto::rgb(0xFFFFFF)},
                         Caso{"ámbar en gris", velto::rgb(0xE5A93B), velto::rgb(0xA0A0A0)}}) {
        const velto::ColorRgba t = acento_texto(c.acento, c.fondo);
        EXPECT_GE(razon_contraste(t, c.fondo), 4.5) << c.nombre;
        // The upper bound keeps the shade close to the accent: jumping straight to white or black
        // would pass the 4.5 check but lose the hue.
        EXPECT_LT(razon_contraste(t, c.fondo), 5.5) << c.nombre;
    }
}

// Sets just the properties the row cases vary; the rest keeps the default field's values.
CampoFormulario campo(TipoCampo tipo, std::uint8_t ancho_cols = 1, bool completo = false) {
    CampoFormulario c = CampoFormulario::por_defecto();
    c.tipo = tipo;
    c.ancho_cols = ancho_cols;
    c.ancho_completo = completo;
    return c;
}

TEST(CapturaCuadricula, FilasPorColumnas) {
    // The column count is held to 1 to 3, so a stored 0 still gives a usable grid.
    EXPECT_EQ(columnas_de_cuadricula(0), 1u);
    EXPECT_EQ(columnas_de_cuadricula(2), 2u);
    EXPECT_EQ(columnas_de_cuadricula(5), 3u);
    using Filas = std::vector<std::vector<std::size_t>>;
    struct Caso {
        std::vector<CampoFormulario> campos;
        std::size_t columnas;
        Filas esperado;
    };
    const CampoFormulario corto = campo(TipoCampo::TextoCorto);
    // Rows hold field indices. A row fills by number of fields, not by the sum of their widths: in
    // the second case widths 1 + 2 + 1 = 4 still share one three-column row. A field gets a row to
    // itself when its width reaches the column count, when it is long text or a section, or when
    // it is marked full width. Such a field also closes the row before it, so a short field ahead
    // of it may stand alone with space left over.
    const std::vector<Caso> casos = {
        // A, B, C (long text), D in two columns.
        {{corto, corto, campo(TipoCampo::TextoLargo), corto}, 2, Filas{{0, 1}, {2}, {3}}},
        {{corto, campo(TipoCampo::TextoCorto, 2), corto}, 3, Filas{{0, 1, 2}}},
        {{corto, campo(TipoCampo::TextoCorto, 3), corto}, 3, Filas{{0}, {1}, {2}}},
        {{corto, corto, corto, corto}, 3, Filas{{0, 1, 2}, {3}}},
        {{corto, campo(TipoCampo::Seccion), corto, campo(TipoCampo::TextoCorto, 1, true)},
         2,
         Filas{{0}, {1}, {2}, {3}}},
        {{corto, corto}, 1, Filas{{0}, {1}}},
    };
    for (const Caso& c : casos) {
        std::vector<std::size_t> visibles;
        // Every field is visible here, so a position in the visible list equals the field's index
        // in campos.
        for (std::size_t i = 0; i < c.campos.size(); ++i) visibles.push_back(i);
        EXPECT_EQ(filas_cuadricula(c.campos, visibles, c.columnas), c.esperado) << c.columnas;
    }
}

TEST(CapturaLienzoLibre, CajasConMargenYAltoMinimo) {
    CampoFormulario c = campo(TipoCampo::TextoCorto);
    c.pos_x = 0.0f;
    c.pos_y = 0.0f;
    c.ancho_px = 100.0f;
    c.alto_px = 20.0f;
    // Position 0 is pushed to the margin of 4, and the 100 by 20 size is raised to the minimum for
    // short text, 160 by 94.
    const CajaCampo caja = caja_libre(c);
    EXPECT_EQ(caja.x, 4.0f);
    EXPECT_EQ(caja.y, 4.0f);
    EXPECT_EQ(caja.ancho, 160.0f);
    EXPECT_EQ(caja.alto, 94.0f);
    // The minimum height depends on the field type: a section needs less than short text's 94, a
    // multiple choice more.
    EXPECT_EQ(alto_minimo_libre(TipoCampo::Seccion), 48.0f);
    EXPECT_EQ(alto_minimo_libre(TipoCampo::SeleccionMultiple), 108.0f);
    c.pos_y = 900.0f;
    // The height is the bottom of the lowest box plus 32. The width of 740 is a floor: the 500
    // passed in is smaller, and so is the box's right edge, 4 + 160 = 164.
    const auto [ancho, alto] = tam_lienzo_libre({c}, {0}, 500.0f);
    EXPECT_EQ(ancho, 740.0f);
    EXPECT_EQ(alto, 900.0f + 94.0f + 32.0f);
}

TEST(CapturaBotones, TextosDeEnvioYEstado) {
    planca::ConfigVisualForm v;
    // A label of only spaces counts as empty and gives way to the default text.
    v.texto_boton_enviar = "   ";
    EXPECT_EQ(texto_boton_enviar(v, std::nullopt), "Guardar registro");
    v.texto_boton_enviar = "Enviar";
    EXPECT_EQ(texto_boton_enviar(v, std::nullopt), "Enviar");
    // While a record is being edited its number replaces even a custom label. Indices start at 0
    // and the user sees them from 1, so index 2 reads #3.
    EXPECT_EQ(texto_boton_enviar(v, 2), "Actualizar registro #3");
    EXPECT_EQ(texto_insignia_estado(2), "Editando #3");
    EXPECT_EQ(texto_insignia_estado(std::nullopt), "Nuevo registro");
}

TEST(CapturaWidgets, Escala) {
    // The top of the scale is held to 2 to 10, so 0 and 1 still offer two steps and 15 stops at
    // ten.
    for (const auto& [maximo, tope] : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {5, 5}, {15, 10}}) {
        EXPECT_EQ(escala_tope(static_cast<std::uint8_t>(maximo)), tope) << maximo;
    }
    // Accepts a whole number from 0 to 255 with optional surrounding spaces and a plus sign. 256
    // gives no choice instead of wrapping to 0, and a decimal is rejected, not truncated.
    const std::vector<std::pair<std::string, std::optional<int>>> casos = {
        {"7", 7},           {" +3 ", 3},           {"255", 255},         {"256", std::nullopt},
        {"", std::nullopt}, {"2.5", std::nullopt}, {"-1", std::nullopt}, {"+", std::nullopt},
        {"0", 0},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(escala_eleccion(texto), esperado) << texto;
}

TEST(CapturaWidgets, CasillaYSeleccionMultiple) {
    // The text is compared as it stands, without trimming, so " true" is unchecked although the
    // scale above accepts spaces.
    for (const char* t : {"1", "TRUE", "True", "true"}) EXPECT_TRUE(casilla_marcada(t)) << t;
    for (const char* t : {" true", "sí", "yes", "", "0", "false"}) EXPECT_FALSE(casilla_marcada(t)) << t;
    const std::vector<std::string> opciones = {"A", "B", "C"};
    // The text is split at semicolons, each piece is trimmed, empty pieces are skipped and those
    // outside the option list, such as Z, mark nothing.
    EXPECT_EQ(opciones_marcadas(opciones, "A;;B ; Z"), (std::vector<bool>{true, true, false}));
    // Toggling rewrites the whole text from the option list, in its order, so it also drops Z and
    // the empty piece.
    EXPECT_EQ(alternar_opcion(opciones, "A;;B ; Z", 2, true), "A; B; C");
    EXPECT_EQ(alternar_opcion(opciones, "A; B; C", 0, false), "B; C");
    EXPECT_EQ(alternar_opcion(opciones, "", 1, true), "B");
}

TEST(CapturaWidgets, FechaIso) {
    // Days count from 1970-01-01 and negatives stop there. 59 is 31 + 28, the first of March in a
    // common year; 20454 is 56 * 365 plus 14 leap days; 11016 lands on the leap day of 2000, a
    // century year that does have one.
    const std::vector<std::pair<std::int64_t, const char*>> casos = {
        {0, "1970-01-01"}, {-5, "1970-01-01"}, {59, "1970-03-01"}, {20454, "2026-01-01"}, {11016, "2000-02-29"}};
    for (const auto& [dias, texto] : casos) EXPECT_EQ(fecha_iso_de_dias(dias), texto) << dias;
    // Today's value changes with the clock, so only the length of YYYY-MM-DD is checked.
    EXPECT_EQ(fecha_hoy_iso().size(), 10u);
}

TEST(CapturaRegistros, FiltroYFilaCopiada) {
    using tabro::ValorCelda;
    // A text, an empty cell and 1500 in a money column; a short row; a row of other words.
    const tabro::TablaDatos t =
        ::prueba::tabla("r.csv", {"Texto", "Vacio", "Importe"},
                        {tabro::Fila{ValorCelda::texto("text"), ValorCelda::vacia(), ValorCelda::numero(1500)},
                         tabro::Fila{ValorCelda::texto("mayo"), ValorCelda::vacia(), ValorCelda::numero(3)},
                         tabro::Fila{ValorCelda::texto("Árbol")}},
                        {tabro::TipoColumna::Texto, tabro::TipoColumna::Texto, tabro::TipoColumna::Moneda});
    // An empty cell keeps its place between two tabs, and money is copied as displayed, not as the
    // raw 1500.
    EXPECT_EQ(texto_fila_tsv(t, 0), "text\t\t$1,500.00");
    // A row shorter than the header is padded with empty cells, so pasted columns stay aligned; a
    // row index out of range gives an empty text.
    EXPECT_EQ(texto_fila_tsv(t, 2), "Árbol\t\t");
    EXPECT_EQ(texto_fila_tsv(t, 9), "");
    MapaAuditoria auditoria;
    // The map is keyed by row index. Row 1 alone has an entry, so it is the one the errors filter
    // keeps.
    auditoria[1] = planca::ResultadoValidacion{};
    struct Caso {
        const char* busqueda;
        bool solo_errores;
        std::vector<std::size_t> esperado;
    };
    // The search ignores case, accented letters included, and a blank one keeps every row. "1500"
    // finds the amount although it displays as $1,500.00. Cells are matched one by one, so
    // "text1500" does not match across two neighbours. Both filters must hold: "text" is in row 0,
    // which has no audit entry, so nothing is left.
    const std::vector<Caso> casos = {
        {"MAYO", false, {1}}, {"   ", false, {0, 1, 2}}, {"ÁRBOL", false, {2}},   {"1500", false, {0}},
        {"", true, {1}},      {"text", true, {}},        {"text1500", false, {}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(filas_registros_filtradas(t, c.solo_errores, auditoria, clave_busqueda(c.busqueda)), c.esperado)
            << c.busqueda;
    }
    EXPECT_TRUE(filas_registros_filtradas(t, true, {}, "").empty());
}

TEST(CapturaGaleria, CategoriasYNombres) {
    const auto nombres = [](std::string_view categoria) {
        std::vector<std::string> r;
        for (const auto& p : plantillas_de_categoria(categoria)) r.push_back(p.nombre);
        return r;
    };
    const auto todas = planca::plantillas_formulario_integradas();
    // Stops the test here if the catalogue changes size, since the counts below depend on it.
    ASSERT_EQ(todas.size(), 8u);
    EXPECT_EQ(nombres("Todas").size(), 8u);
    EXPECT_EQ(nombres("Todas").back(), planca::plantilla_formulario_nuevo().nombre);
    // An unknown category falls back to the full gallery instead of an empty one.
    EXPECT_EQ(nombres("otra").size(), 8u);
    EXPECT_EQ(nombres("Compras / Inv."), (std::vector<std::string>{planca::plantilla_requisicion_compra().nombre,
                                                                   planca::plantilla_alta_inventario().nombre,
                                                                   planca::plantilla_directorio_socios().nombre}));
    for (const char* c : {"Marketing", "Atención", "Logística", "Ciberseguridad"})
        EXPECT_EQ(nombres(c).size(), 1u) << c;
    planca::PlantillaFormulario p;
    // The short filter name has to match a longer category in capitals, Ó against ó included.
    p.categoria = "ATENCIÓN AL CLIENTE";
    EXPECT_TRUE(plantilla_en_categoria(p, "Atención"));
    EXPECT_FALSE(plantilla_en_categoria(p, "Marketing"));
    // Each character outside the allowed set becomes one underscore, counted per character and not
    // per byte: space, dash and space give three, and the two-byte ñ gives one.
    EXPECT_EQ(nombre_html_propuesto("Formulario Nuevo — Vudiv Velto"), "Formulario_Nuevo___Vudiv_Velto.html");
    EXPECT_EQ(nombre_html_propuesto("Año 2026"), "A_o_2026.html");
}

// Every built-in template's card reads in both themes: its category line and its mask badge
// reach 4.5:1 on the fill they are drawn on, the card's fill being the theme's widget fill,
// while the bar keeps the accent. The light theme's green on its fill was 1.7:1.
TEST(CapturaGaleria, LaLineaDeCategoriaSeLeeEnAmbosTemas) {
    EXPECT_NEAR(razon_contraste(velto::rgb(0x000000), velto::rgb(0xFFFFFF)), 21.0, 1e-9);
    EXPECT_NEAR(razon_contraste(velto::rgb(0x9CCC65), velto::rgb(0xF2F4F7)), 1.70, 0.01);
    EXPECT_EQ(razon_contraste(velto::rgb(0x1565C0), velto::rgb(0x1565C0)), 1.0);
    for (const velto::TemaSuite tema : {velto::TemaSuite::Claro, velto::TemaSuite::Oscuro}) {
        // The fill is taken from the packed ImGui style colour because that is what the widget
        // paints; each cast to a byte keeps the shifted channel and drops the higher ones.
        const ImU32 u = ImGui::ColorConvertFloat4ToU32(velto::estilo_suite(tema).Colors[ImGuiCol_FrameBg]);
        const velto::ColorRgba relleno{static_cast<std::uint8_t>(u >> IM_COL32_R_SHIFT),
                                       static_cast<std::uint8_t>(u >> IM_COL32_G_SHIFT),
                                       static_cast<std::uint8_t>(u >> IM_COL32_B_SHIFT), 255};
        // Ties the style to the palette, so fondo_base can stand for the card's fill further down.
        EXPECT_EQ(relleno, velto::PaletaSuite::para_tema(tema).fondo_base);
        for (const planca::PlantillaFormulario& p : planca::plantillas_formulario_integradas()) {
            SCOPED_TRACE(p.nombre + (tema == velto::TemaSuite::Claro ? " (claro)" : " (oscuro)"));
            const ColoresTarjetaPlantilla c = colores_tarjeta_plantilla(p, relleno);
            EXPECT_EQ(c.barra, color_desde_hex(p.visual.color_acento_hex, kAcentoPlanca));
            EXPECT_EQ(c.fondo_insignia, (velto::ColorRgba{c.barra.r, c.barra.g, c.barra.b, 46}));
            EXPECT_GE(razon_contraste(c.linea, relleno), 4.5);
            // The badge is painted with alpha 46, so its text is measured against the colour that
            // results on the card, about 18% accent over the fill, and not against the solid
            // accent.
            EXPECT_GE(razon_contraste(c.texto_insignia, mezclar_color(relleno, c.barra, 46.0f / 255.0f)), 4.5);
        }
    }
    // The requisition's green on the light fill: the darker shade the status line uses.
    const velto::ColorRgba claro = velto::PaletaSuite::para_tema(velto::TemaSuite::Claro).fondo_base;
    EXPECT_EQ(colores_tarjeta_plantilla(planca::plantilla_requisicion_compra(), claro).linea, velto::rgb(0x567038));
    // An accent that cannot be read: the fixed green.
    planca::PlantillaFormulario ilegible;
    ilegible.visual.color_acento_hex = "verde";
    EXPECT_EQ(colores_tarjeta_plantilla(ilegible, claro).barra, kAcentoPlanca);
}

}  // namespace
}  // namespace planca_ui
