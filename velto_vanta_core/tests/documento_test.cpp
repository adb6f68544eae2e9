// The dashboard as JSON: the .vdsh document (layout judged by Python's json module, reading
// rules and messages, opening checks, atomic saving) and the value kept in a sheet project.
#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/json.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_core/texto.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vanta {
namespace {

using tabro::ErrorTabla;
using tabro::json::ValorJson;

// Flattens the outcome of the text reader into one string, so that a table of cases needs a single
// comparison each: "(ok)" on success, with the dashboard dropped, or the full error message.
std::string error_de(std::string_view texto) {
    auto r = DashboardVanta::desde_json(texto);
    return r ? "(ok)" : r.error().mensaje();
}

// Parses a text into the generic JSON value that the project road starts from. A text that does
// not parse is reported with EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that
// returns a value; the caller then goes on with a default value.
ValorJson valor(std::string_view texto) {
    auto v = tabro::json::leer_documento<ValorJson>(texto, [](tabro::json::Lector& l, ValorJson& x) { return l.leer(x); });
    EXPECT_TRUE(v) << texto;
    return v ? *v : ValorJson{};
}

// Same idea as error_de for the value road. The text is first turned into a value, which keeps no
// positions, so these messages carry no line or column.
std::string error_valor(std::string_view texto) {
    auto r = DashboardVanta::desde_proyecto(valor(texto));
    return r ? "(ok)" : r.error().mensaje();
}

// A dashboard with every kind of card, slicer and calculated column, hostile texts and the
// numbers whose layout matters.
DashboardVanta completo() {
    DashboardVanta d = DashboardVanta::nuevo();
    // Mixes what needs escaping (quotes, newline, backslash, the control byte 0x01) with what must
    // pass through as it is (ñ, the slash and 0x7F).
    d.nombre = "Ventas \"2024\"\n\\ ñandú \x01 / \x7f";
    d.ruta_origen_sugerida = "/datos/ventas.csv";
    d.estilo.tema = TemaTablero::VeltoPapelEditorial;
    d.estilo.color_acento_custom = ColorRgb{255, 0, 12};
    // Given out of order on purpose: the document must list A, b, ñ, which is byte order, with
    // capitals before small letters and the accented letter last.
    d.plan_datos.columnas_excluidas = {"b", "A", "ñ"};
    d.plan_datos.descartar_ceros_en = "Importe";
    d.plan_datos.exclusiones_categoria.push_back({"Zona", {"Norte", "(Vacío)"}});
    // One calculated column for each operation. Its name takes the position of the alternative in
    // the variant, so the five names differ without a separate counter.
    for (const OperacionColumnaCalculada& o :
         {OperacionColumnaCalculada{OperacionColumnaCalculada::Resta{"a", "b"}},
          OperacionColumnaCalculada{OperacionColumnaCalculada::MargenPorcentaje{"i", "c"}},
          OperacionColumnaCalculada{OperacionColumnaCalculada::Multiplicacion{"a", "b"}},
          OperacionColumnaCalculada{OperacionColumnaCalculada::Division{"n", "d"}},
          OperacionColumnaCalculada{OperacionColumnaCalculada::Suma{"a", "b"}}})
        d.plan_datos.columnas_calculadas.push_back({"c" + std::to_string(o.variante.index()), o});
    // This refers into d.paginas, so it must not be used after the second page is pushed below,
    // which may move the first one.
    PaginaDashboard& p = d.paginas[0];
    using W = TipoWidget;
    // Covers each kind of card, with optional columns both set and empty. The numbers stay where
    // Python writes plain decimals too: 1e15 and 0.00012 look the same in both, while 0.00001
    // would be 1e-05 in Python and is left to NumerosFueraDeLoPlano. The largest 64-bit count
    // checks that integers do not pass through a double.
    const W tipos[] = {
        W{W::TarjetaKpi{ModoKpi{ModoKpi::ColumnaAgregada{"Importe", AgregacionKpi::Mediana}}, FormatoValorKpi::Moneda,
                        "$", "", 1e15}},
        W{W::TarjetaKpi{ModoKpi{ModoKpi::FormulaPersonalizada{"=SUMA([x])"}}, FormatoValorKpi::Entero, "", "u", {}}},
        W{W::BarrasCategoria{"Zona", std::nullopt, AgregacionCruce::Conteo, 10, true, true, 0.00012, true}},
        W{W::Pareto{"Zona", "Importe", AgregacionCruce::Suma, 15}},
        W{W::DonaComposicion{"Zona", "Importe", AgregacionCruce::Promedio, 6}},
        W{W::LineaTendencia{std::nullopt, "Importe", true, 7, 600}},
        W{W::LineaTiempo{"Fecha", "Importe", AgregacionCruce::Maximo, GranularidadTiempo::Anio, true, false}},
        W{W::Histograma{"Importe", 10, true}},
        W{W::BarrasSegmentadas{"Zona", "Canal", std::nullopt, AgregacionCruce::Minimo, 8, 5, true, false}},
        W{W::MatrizCruce{"Zona", "Canal", "Importe", AgregacionCruce::Suma, 15, 10, false}},
        W{W::Dispersion{"A", "B", 1000}},
        W{W::TablaPivot{"Zona", std::nullopt, AgregacionCruce::Conteo, std::numeric_limits<std::uint64_t>::max()}},
    };
    for (const W& t : tipos) {
        WidgetDashboard w = WidgetDashboard::nuevo(d.nuevo_id("w"), "Título", "", ColorAcentoWidget::Grafito, t);
        // 0.1 has no exact float, so it tells the two roads apart: the document writes the
        // shortest digits of the float, 0.1, and the value road writes the digits of the float
        // widened to double.
        w.altura_px = 0.1F;
        w.pos_x = 120.0F;
        w.ancho_libre_px = 1234.5F;
        p.widgets.push_back(w);
    }
    p.slicers.push_back({d.nuevo_id("sl"), "Zona", true, TipoSlicer{TipoSlicer::Categorias{"Zona", {"Sur", "Norte"}}}});
    // Only the lower bound is set, so the round trip also covers a range open at one end, in a
    // slicer whose flag is false.
    p.slicers.push_back({d.nuevo_id("sl"), "Rango", false, TipoSlicer{TipoSlicer::RangoNumerico{"Importe", 10.0, {}}}});
    p.slicers.push_back({d.nuevo_id("sl"), "Texto", true, TipoSlicer{TipoSlicer::TextoContiene{"Cliente", "ana"}}});
    PaginaDashboard libre;
    libre.id = "pag-9";
    libre.nombre = "Libre";
    libre.modo_lienzo = ModoLienzo::Libre;
    d.paginas.push_back(libre);
    // This must be the index of an existing page. The text reader pulls a larger index back to the
    // last page, and the dashboard read would then differ from the one saved.
    d.pagina_activa = 1;
    return d;
}

// ---- the text road --------------------------------------------------------------------------

TEST(DocumentoVdsh, IdaYVueltaConLosBytesDePython) {
    const prueba::CarpetaPrueba dir("vdsh");
    const DashboardVanta d = completo();
    const auto ruta = dir.ruta() / "tablero.vdsh";
    ASSERT_TRUE(d.guardar_archivo(ruta));
    const std::string texto = prueba::leer_archivo(ruta);
    // The saved bytes are exactly the text kept in memory, so the checks on texto below hold for
    // both ways of writing.
    EXPECT_EQ(texto, *d.a_texto_json());
    EXPECT_TRUE(prueba::json_valido_para_python(ruta));
    // Numbers of this dashboard lie where Python writes them as we do.
    const auto py = prueba::python(dir, R"(import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    t = f.read()
sys.stdout.write('igual' if json.dumps(json.loads(t), indent=2, ensure_ascii=False) == t else 'distinto')
)", {ruta.string()});
    // Stricter than being valid JSON: Python parses the text and writes it again with a two-space
    // indent and unescaped accents, so indentation, separators, escapes, member order and the
    // spelling of numbers must all agree.
    EXPECT_EQ(py.texto, "igual");
    auto leido = DashboardVanta::abrir_archivo(ruta);
    ASSERT_TRUE(leido) << leido.error().mensaje();
    // Equality covers the whole model, so a member that was written but not read, or the reverse,
    // shows up here when its value is not the default.
    EXPECT_EQ(*leido, d);
    EXPECT_NE(texto.find("\"nombre\": \"Ventas \\\"2024\\\"\\n\\\\ ñandú \\u0001 / \x7f\""), std::string::npos);
    EXPECT_NE(texto.find("\"altura_px\": 0.1,"), std::string::npos);
    EXPECT_NE(texto.find("\"meta_objetivo\": 1000000000000000.0"), std::string::npos);
    EXPECT_NE(texto.find("\"columnas_excluidas\": [\n      \"A\",\n      \"b\",\n      \"ñ\"\n    ]"),
              std::string::npos);
    EXPECT_NE(texto.find("\"color_acento_custom\": [\n      255,\n      0,\n      12\n    ]"), std::string::npos);
    // The document ends at its closing brace, with no newline after it.
    EXPECT_EQ(texto.back(), '}');
    // Saving twice gives the same bytes.
    ASSERT_TRUE(d.guardar_archivo(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), texto);
}

// Pins where the writer changes to exponents and how it spells them. Upwards, 1e15 is still plain
// in the round trip and 1e16 becomes 1e+16; downwards, 0.00001 is plain and 0.000001 becomes 1e-6.
// Python would write the last two as 1e-05 and 1e-06, which is why this test compares with fixed
// strings.
TEST(DocumentoVdsh, NumerosFueraDeLoPlano) {
    DashboardVanta d;
    auto& w = d.paginas[0].widgets.emplace_back();
    w.tipo = TipoWidget{TipoWidget::TarjetaKpi{{}, FormatoValorKpi::Automatico, "", "", 1e16}};
    auto& s = d.paginas[0].slicers.emplace_back();
    s.tipo = TipoSlicer{TipoSlicer::RangoNumerico{"x", 0.00001, 0.000001}};
    const std::string t = *d.a_texto_json();
    EXPECT_NE(t.find("\"meta_objetivo\": 1e+16"), std::string::npos);
    EXPECT_NE(t.find("\"min\": 0.00001,"), std::string::npos);
    EXPECT_NE(t.find("\"max\": 1e-6"), std::string::npos);
    // A whole number held in a float keeps its ".0". The 135 is the height of a
    // default-constructed widget, not the 280 that a missing height reads as.
    EXPECT_NE(t.find("\"altura_px\": 135.0,"), std::string::npos);
}

// A card's size or place that is not finite would be written null, which no reader takes:
// it is written as the value a missing member reads as.
TEST(DocumentoVdsh, MedidasNoFinitasSeEscribenComoSuValorPorDefecto) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    DashboardVanta d;
    auto& w = d.paginas[0].widgets.emplace_back();
    w.id = "w-1";
    // NaN and both infinities are spread over the four measures, so that each kind of non-finite
    // value goes through the writer.
    w.altura_px = nan;
    w.pos_x = inf;
    w.pos_y = -inf;
    w.ancho_libre_px = nan;
    w.tipo = TipoWidget{TipoWidget::TarjetaKpi{{}, FormatoValorKpi::Automatico, "", "", std::nan("")}};
    d.paginas[0].slicers.push_back({"s", "s", true, TipoSlicer{TipoSlicer::RangoNumerico{"x", -std::nan(""), inf}}});
    auto leido = DashboardVanta::desde_json(*d.a_texto_json());
    ASSERT_TRUE(leido) << leido.error().mensaje();
    const auto& r = leido->paginas[0].widgets[0];
    EXPECT_EQ(r.altura_px, 280.0F);
    EXPECT_EQ(r.pos_x, 0.0F);
    EXPECT_EQ(r.pos_y, 0.0F);
    EXPECT_EQ(r.ancho_libre_px, 420.0F);
    // Optional numbers have no default to fall back on: a goal or a bound that is not finite comes
    // back as absent.
    EXPECT_FALSE(std::get<TipoWidget::TarjetaKpi>(r.tipo.variante).meta_objetivo);
    const auto& rango = std::get<TipoSlicer::RangoNumerico>(leido->paginas[0].slicers[0].tipo.variante);
    EXPECT_FALSE(rango.min || rango.max);
    // The value road must apply the same replacements as the text road.
    auto desde_valor = DashboardVanta::desde_proyecto(*d.a_valor_json());
    ASSERT_TRUE(desde_valor) << desde_valor.error().mensaje();
    // Compared with the widget read from the text, not with the original: the original holds NaN,
    // which is not equal even to itself.
    EXPECT_EQ(desde_valor->paginas[0].widgets[0], r);
}

TEST(DocumentoVdsh, AperturasCorrectas) {
    // Only the version is required. The rest falls back to defaults, and a document without pages
    // gets one default page, so that index 0 is a valid active page.
    auto d = DashboardVanta::desde_json(R"({"version": 1})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nombre, "");
    ASSERT_EQ(d->paginas.size(), 1u);
    EXPECT_EQ(d->paginas[0], PaginaDashboard::predeterminada());
    EXPECT_EQ(d->pagina_activa, 0u);
    EXPECT_EQ(d->siguiente_secuencia, 1u);
    EXPECT_EQ(d->estilo, EstiloDashboard{});
    EXPECT_EQ(d->plan_datos, PlanDatosVanta{});
    const std::string escrito = *d->a_texto_json();
    // The newline and exactly two spaces before the name match top-level members alone; a nested
    // member called nombre is indented further and cannot satisfy the search.
    for (const char* k : {"version", "nombre", "ruta_origen_sugerida", "paginas", "pagina_activa", "siguiente_secuencia",
                          "estilo", "plan_datos"})
        EXPECT_NE(escrito.find("\n  \"" + std::string(k) + "\": "), std::string::npos) << k;
    // An absent optional member is written as null instead of being left out.
    EXPECT_NE(escrito.find("\"ruta_origen_sugerida\": null"), std::string::npos);

    // An object may also be given as an array, read by position: version first, then nombre. The
    // six members after them take their defaults.
    EXPECT_EQ(DashboardVanta::desde_json("[1, \"Ventas\"]")->nombre, "Ventas");
    // An older version number is accepted and kept as it was read, not raised to the current one.
    EXPECT_EQ(DashboardVanta::desde_json(R"({"version": 0})")->version, 0u);
    const std::string dos = R"({"id": "a", "nombre": "a"}, {"id": "b", "nombre": "b"})";
    // With two pages, an active page of 7 is brought down to 1, the last valid index.
    EXPECT_EQ(DashboardVanta::desde_json(R"({"version": 1, "pagina_activa": 7, "paginas": [)" + dos + "]}")->pagina_activa,
              1u);

    // A widget of id, title and kind, and the kinds' defaults that are not the model's.
    d = DashboardVanta::desde_json(R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "widgets": [
        {"id": "w", "titulo": "t", "comentario": [[{"x": null}]], "tipo": {"LineaTiempo": {"col_fecha": "f", "agregacion": "Suma"}}},
        {"id": "w2", "titulo": "t", "tipo": {"BarrasSegmentadas": ["c", "s", null, "Conteo", 3, 2]}},
        {"id": "w3", "titulo": "t", "tipo": {"MatrizCruce": {"col_fila": "f", "col_columna": "c", "agregacion": "Conteo", "max_filas": 1, "max_columnas": 2}}},
        {"id": "w4", "titulo": "t", "tipo": {"TarjetaKpi": [{"FormulaPersonalizada": ["=1"]}, "Numero"]}}],
      "slicers": [{"id": "s", "titulo": "t", "tipo": {"Categorias": {"col": "c", "seleccionadas": ["Norte", "Centro", "Norte"]}}}],
      "modo_lienzo": {"Libre": null}}],
      "plan_datos": {"exclusiones_categoria": [["Zona", ["Norte", "Centro", "Norte"]]]}, "estilo": []})");
    ASSERT_TRUE(d) << d.error().mensaje();
    const auto& ws = d->paginas[0].widgets;
    EXPECT_EQ(ws[0].altura_px, 280.0F);
    EXPECT_EQ(ws[0].ancho_libre_px, 420.0F);
    EXPECT_EQ(ws[0].ancho_columnas, 1);
    // The kind gives no granularity, and the reader settles on months.
    EXPECT_EQ(std::get<TipoWidget::LineaTiempo>(ws[0].tipo.variante).granularidad, GranularidadTiempo::Mes);
    // This kind came as an array of six values, so the flags after them take defaults, and the
    // order is descending. BarrasCategoria is different: AperturasFallidas shows that leaving out
    // its ordenar_desc is an error.
    EXPECT_TRUE(std::get<TipoWidget::BarrasSegmentadas>(ws[1].tipo.variante).ordenar_desc);
    EXPECT_TRUE(std::get<TipoWidget::MatrizCruce>(ws[2].tipo.variante).mostrar_resumen_extremos);
    // A choice without data may be written as an object whose only key is its name and whose value
    // is null. It is saved again in the short form, the plain string.
    EXPECT_EQ(d->paginas[0].modo_lienzo, ModoLienzo::Libre);
    const std::string t = *d->a_texto_json();
    // Members the reader does not know are dropped, so opening and saving a document loses them.
    EXPECT_EQ(t.find("comentario"), std::string::npos);
    // Norte, Centro, Norte comes out as Centro, Norte: sorted and without the repeat. The newline
    // right after the last name, with no comma, proves that nothing follows it.
    EXPECT_NE(t.find("\"seleccionadas\": [\n                \"Centro\",\n                \"Norte\"\n"), std::string::npos);
    EXPECT_NE(t.find("\"valores_excluidos\": [\n          \"Centro\",\n          \"Norte\"\n"), std::string::npos);
    EXPECT_NE(t.find("\"modo_lienzo\": \"Libre\""), std::string::npos);
    EXPECT_NE(t.find("\"altura_px\": 280.0,"), std::string::npos);

    // Unknown members are skipped however deep they nest.
    const std::string hondo = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // A million nested brackets rule out skipping by one function call for each level, which would
    // exhaust an ordinary stack.
    EXPECT_EQ(error_de(R"({"version": 1, "otro": )" + hondo + "}"), "(ok)");
    EXPECT_EQ(error_de(R"({"version": 1, "paginas": [{"id": "a", "nombre": "b", "x": )" + hondo + "}]}"), "(ok)");
}

// The messages are compared whole, positions included, so a change in wording or in the moment a
// fault is noticed breaks a case here.
TEST(DocumentoVdsh, AperturasFallidas) {
    const std::string pre = "Error al procesar JSON: ";
    // The text put before the widget is 66 characters long and counts in the expected columns: the
    // array ["w", "t", "", 1] has 17, so its fault is at column 83. Changing this wrapper shifts
    // the columns of every case built with it.
    auto widget = [](std::string_view w) {
        return R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "widgets": [)" + std::string(w) + "]}]}";
    };
    // Adds 35 characters to the 66 of widget, so a kind starts after column 101: the 8 characters
    // of "Pareto" with its quotes end at column 109.
    auto tipo = [&](std::string_view t) { return widget(R"({"id": "w", "titulo": "t", "tipo": )" + std::string(t) + "}"); };
    // Columns count from 1 along the line and show how far the reader had got. In {"version": -1}
    // the bad number ends at column 14. A missing member is only known at the closing brace,
    // column 2 for {}. A text with nothing in it fails at column 0. An unsupported version is an
    // error of its own, without the JSON prefix or a position.
    const std::pair<std::string, std::string> casos[] = {
        {"[]", pre + "invalid length 0, expected struct DashboardVanta with 8 elements at line 1 column 2"},
        {"{}", pre + "missing field `version` at line 1 column 2"},
        {R"({"version": 2})", "Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {R"({"version": -1})", pre + "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {R"({"version": 1.0})", pre + "invalid type: floating point `1.0`, expected u32 at line 1 column 15"},
        {R"({"version": 1, "nombre": "a", "nombre": "a"})", pre + "duplicate field `nombre` at line 1 column 38"},
        {R"({"version": 1, "nombre": null})", pre + "invalid type: null, expected a string at line 1 column 29"},
        {R"({"version": 1, "pagina_activa": 1.5})", pre + "invalid type: floating point `1.5`, expected usize at line 1 column 35"},
        {R"({"version": 1, "siguiente_secuencia": -1})", pre + "invalid value: integer `-1`, expected u64 at line 1 column 40"},
        {R"({"version": 1, "estilo": {"tema": "Oscuro"}})",
         pre + "unknown variant `Oscuro`, expected one of `VudivVeltoOscuro`, `EjecutivoClaro`, `AzulCorporativo`, "
               "`EsmeraldaFinanciero`, `AmbarIndustrial`, `ContrastePresentacion`, `VeltoAzulCalido`, "
               "`VeltoVerdeBosque`, `VeltoTurquesaAnalitico`, `VeltoNaranjaTerracota`, `VeltoCoralEjecutivo`, "
               "`VeltoVioletaMarvo`, `VeltoEscalaGrises`, `VeltoPapelEditorial` at line 1 column 42"},
        {R"({"version": 1, "estilo": {"tema": null}})", pre + "expected value at line 1 column 35"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "modo_lienzo": "libre"}]})",
         pre + "unknown variant `libre`, expected `Cuadricula` or `Libre` at line 1 column 76"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "modo_lienzo": {"Libre": 0}}]})",
         pre + "invalid type: integer `0`, expected unit at line 1 column 80"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "modo_lienzo": 1}]})", pre + "expected value at line 1 column 70"},
        {R"({"version": 1, "paginas": [{"id": "p"}]})", pre + "missing field `nombre` at line 1 column 38"},
        {R"({"version": 1, "paginas": [["p"]]})", pre + "invalid length 1, expected struct PaginaDashboard with 8 elements at line 1 column 32"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "columnas_cuadricula": 300}]})",
         pre + "invalid value: integer `300`, expected u8 at line 1 column 80"},
        {R"({"version": 1, "estilo": {"color_acento_custom": [255, 0]}})",
         pre + "invalid length 2, expected an array of length 3 at line 1 column 57"},
        {R"({"version": 1, "estilo": {"color_acento_custom": [1, 2, 3, 4]}})", pre + "trailing characters at line 1 column 60"},
        {R"({"version": 1, "estilo": {"color_acento_custom": "#FF0000"}})",
         pre + "invalid type: string \"#FF0000\", expected an array of length 3 at line 1 column 58"},
        {"\xEF\xBB\xBF{\"version\": 1}", pre + "expected value at line 1 column 1"},
        {"", pre + "EOF while parsing a value at line 1 column 0"},
        {R"({"version": 1} x)", pre + "trailing characters at line 1 column 16"},
        {widget(R"(["w", "t", "", 1])"), pre + "invalid length 9, expected struct WidgetDashboard with 10 elements at line 1 column 83"},
        {widget(R"({"id": "w", "titulo": "t", "subtitulo": null, "tipo": {}})"),
         pre + "invalid type: null, expected a string at line 1 column 110"},
        {tipo(R"({"BarrasCategoria": {"col_categoria": "c", "agregacion": "Conteo", "top_n": 1}})"),
         pre + "missing field `ordenar_desc` at line 1 column 179"},
        {tipo(R"({"BarrasCategoria": {"col_categoria": "c", "agregacion": "Mediana", "top_n": 1, "ordenar_desc": true}})"),
         pre + "unknown variant `Mediana`, expected one of `Conteo`, `Suma`, `Promedio`, `Minimo`, `Maximo` at line 1 column 167"},
        {tipo(R"({"LineaTendencia": []})"),
         pre + "invalid length 1, expected struct variant TipoWidget::LineaTendencia with 5 elements at line 1 column 122"},
        {tipo(R"({"TarjetaKpi": [{"FormulaPersonalizada": []}, "Numero"]})"),
         pre + "invalid length 0, expected struct variant ModoKpi::FormulaPersonalizada with 1 element at line 1 column 144"},
        {tipo(R"({"Pareto": null})"), pre + "invalid type: null, expected struct variant TipoWidget::Pareto at line 1 column 116"},
        {tipo(R"("Pareto")"), pre + "invalid type: unit variant, expected struct variant at line 1 column 109"},
        {tipo(R"({"Histograma": {"col_valor": null, "num_intervalos": 3}})"),
         pre + "invalid type: null, expected a string at line 1 column 134"},
        {tipo(R"({"Pareto": {"col_categoria": "c", "agregacion": "Suma", "max_categorias": 3.0}})"),
         pre + "invalid type: floating point `3.0`, expected usize at line 1 column 178"},
        {tipo(R"({"Pareto": ["c", null, "Suma", 1], "Dona": 1})"), pre + "expected value at line 1 column 134"},
        {R"({"version": 1, "plan_datos": {"columnas_calculadas": [{"nombre": "x", "operacion": "Resta"}]}})",
         pre + "invalid type: unit variant, expected struct variant at line 1 column 90"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "slicers": [["s", "t"]]}]})",
         pre + "invalid length 3, expected struct SlicerDashboard with 4 elements at line 1 column 76"},
        {"{\"version\": 1, \"otro\": " + std::string(200, '[') + "}", pre + "expected value at line 1 column 224"},
    };
    // In errors about short arrays, the length is the number of elements settled before the first
    // one that is required and missing. A widget given as four values reports 9, because elements
    // five to nine have defaults and the tenth, the kind, does not. An empty LineaTendencia
    // reports 1, because its first column is optional.
    for (const auto& [texto, mensaje] : casos) EXPECT_EQ(error_de(texto), mensaje) << texto;
    auto r = DashboardVanta::desde_json(R"({"version": 2})");
    ASSERT_FALSE(r);
    // The version error is also compared as a value, the version found and then the highest
    // supported, and not only through its message.
    EXPECT_EQ(r.error(), ErrorTabla::version_incompatible(2, 1));
}

TEST(DocumentoVdsh, ArchivosQueNoSeAbrenNiSeGuardan) {
    const prueba::CarpetaPrueba dir("vdsh");
    // The byte 0xF1 is ñ in Latin-1. In UTF-8 it opens a four-byte sequence, and the quote after
    // it cannot continue one.
    auto r = DashboardVanta::abrir_archivo(dir.escribir("latin1.vdsh", "{\"version\": 1, \"nombre\": \"\xF1\"}"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), "Error de entrada/salida: stream did not contain valid UTF-8");
    // Bytes that are not UTF-8 fail as such wherever they are, even after an earlier fault of
    // the document; valid UTF-8 gets the reader's own error.
    struct Caso {
        std::string texto;
        // True when the bytes are valid UTF-8, in which case the error expected is the one the
        // text reader gives.
        bool utf8;
    };
    // The bad byte is placed after a syntax fault, inside a skipped member, in a member's name,
    // after an unsupported version and past the end of the document. The last two cases repeat two
    // of those faults with a properly encoded ñ, to show that the encoding alone changes the
    // error.
    const Caso casos[] = {
        {"{\"version\": x, \"nombre\": \"\xF1\"}", false},
        {"{\"version\": 1, \"otro\": [\"\xC3\"]}", false},
        {"{\"version\": 1, \"o\xF1\": 1}", false},
        {"{\"version\": 2, \"nombre\": \"\xF1\"}", false},
        {"{\"version\": 1} \xF1", false},
        {"{\"version\": x, \"nombre\": \"\xC3\xB1\"}", true},
        {"{\"version\": 2, \"nombre\": \"\xC3\xB1\"}", true},
    };
    for (const Caso& c : casos) {
        const auto e = DashboardVanta::abrir_archivo(dir.escribir("caso.vdsh", c.texto));
        ASSERT_FALSE(e) << c.texto;
        if (c.utf8)
            EXPECT_EQ(e.error(), DashboardVanta::desde_json(c.texto).error()) << c.texto;
        else
            EXPECT_EQ(e.error().mensaje(), "Error de entrada/salida: stream did not contain valid UTF-8") << c.texto;
    }
    // The counterpart of the failures above: the same letter in proper UTF-8 opens and keeps its
    // two bytes.
    const auto bien = DashboardVanta::abrir_archivo(dir.escribir("bien.vdsh", "{\"version\": 1, \"nombre\": \"\xC3\xB1\"}"));
    ASSERT_TRUE(bien);
    EXPECT_EQ(bien->nombre, "\xC3\xB1");
    EXPECT_EQ(DashboardVanta::abrir_archivo(dir.ruta() / "no.vdsh").error().tipo, ErrorTabla::Tipo::Io);
    // The parent folder does not exist. Saving has to fail with an input/output error and must not
    // create the folder to make room for the file.
    const auto ruta = dir.ruta() / "falta" / "t.vdsh";
    auto g = DashboardVanta::nuevo().guardar_archivo(ruta);
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().tipo, ErrorTabla::Tipo::Io);
    EXPECT_FALSE(std::filesystem::exists(ruta.parent_path()));
    // A header from a file in another encoding is written so that the document reads back.
    DashboardVanta d;
    // A name in memory may hold bytes that are not UTF-8, while the file must be valid. The byte
    // 0xF1 is saved as U+FFFD, the bytes EF BF BD, so what is read back differs from what was in
    // memory.
    d.nombre = "a\xF1";
    ASSERT_TRUE(d.guardar_archivo(dir.ruta() / "t.vdsh"));
    auto leido = DashboardVanta::abrir_archivo(dir.ruta() / "t.vdsh");
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(leido->nombre, "a\xEF\xBF\xBD");
    // The same in a document saved in several pieces: the file holds the text's bytes.
    for (int i = 0; i < 400; ++i)
        d.paginas[0].widgets.push_back(WidgetDashboard::nuevo("w-" + std::to_string(i), "t\xF1tulo " + std::to_string(i),
                                                              "", ColorAcentoWidget::Azul, {}));
    ASSERT_TRUE(d.guardar_archivo(dir.ruta() / "t.vdsh"));
    const std::string texto = prueba::leer_archivo(dir.ruta() / "t.vdsh");
    // Guards the premise of this part: a text that shrank below 128 KiB might be saved in one go,
    // and the comparison below would prove less.
    EXPECT_GT(texto.size(), std::size_t{128} << 10);
    EXPECT_EQ(texto, *d.a_texto_json());
    leido = DashboardVanta::abrir_archivo(dir.ruta() / "t.vdsh");
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(leido->paginas[0].widgets.back().titulo, "t\xEF\xBF\xBDtulo 399");
}

// Bytes that are not UTF-8 anywhere in a dashboard's texts, beside escapes and accents, in a
// document long enough to be saved in several pieces: its text and its file hold the bytes
// of the same dashboard whose texts had U+FFFD put in beforehand.
TEST(DocumentoVdsh, BytesQueNoSonUtf8ComoReemplazadosAntes) {
    const prueba::CarpetaPrueba dir("vdsh");
    // In order: a lone lead byte, a cut three-byte sequence, two stray continuation bytes, an
    // overlong slash, an encoded surrogate, an impossible byte before a quote, a lead byte before
    // a newline and a backslash, and a cut four-byte sequence. The last two entries are valid and
    // must not be replaced. Entries that mix bad bytes with characters to escape check that both
    // treatments work side by side.
    const std::string_view raros[] = {"\xF1", "\xE2\x82", "\x80\x80", "\xC0\xAF", "\xED\xA0\x80", "\xFF\"",
                                      "\xC3\n\\", "\xF0\x9F\x98", "ñ\u201C", "\x01\x7f"};
    // Puts one entry on each side of the number, so that the digits keep the two apart. The first
    // changes at each step and the second every three: i = 7 takes entries 7 and 2. The pairs
    // repeat after 30 steps.
    const auto texto_raro = [&raros](std::size_t i, std::string_view base) {
        return std::string(base) + std::string(raros[i % std::size(raros)]) + std::to_string(i) +
               std::string(raros[(i / 3) % std::size(raros)]);
    };
    DashboardVanta d = completo();
    // The twin starts as an exact copy, and from here on each text goes to both: raw in d, already
    // replaced here. Any difference between the two outputs then comes from how the writer
    // replaces bytes.
    DashboardVanta reemplazado = d;
    // The replaced copy has to be made first, because the move leaves t without a value to rely
    // on.
    const auto poner = [](std::string& a, std::string& b, std::string t) {
        b = tabro::utf8_con_reemplazo(t);
        a = std::move(t);
    };
    poner(d.nombre, reemplazado.nombre, texto_raro(1, "Tablero "));
    poner(d.ruta_origen_sugerida.emplace(), reemplazado.ruta_origen_sugerida.emplace(), texto_raro(2, "/datos/"));
    for (std::size_t i = 0; i < 600; ++i) {
        d.paginas[0].widgets.push_back(WidgetDashboard::nuevo("w-" + std::to_string(i), "", "", ColorAcentoWidget::Azul, {}));
        // Copied before the texts are set, so that the two widgets agree in everything else, the
        // identifier included.
        reemplazado.paginas[0].widgets.push_back(d.paginas[0].widgets.back());
        poner(d.paginas[0].widgets.back().titulo, reemplazado.paginas[0].widgets.back().titulo, texto_raro(i, "título "));
        // The shift of five gives the subtitle a different first entry from the title of the same
        // widget.
        poner(d.paginas[0].widgets.back().subtitulo, reemplazado.paginas[0].widgets.back().subtitulo,
              texto_raro(i + 5, "sub \"x\" "));
    }
    poner(d.paginas[0].nombre, reemplazado.paginas[0].nombre, texto_raro(7, "Página "));
    const std::string esperado = *reemplazado.a_texto_json();
    ASSERT_TRUE(tabro::utf8_valido(esperado));
    // Checks that the expected text is valid and long enough for the part about pieces to mean
    // something.
    ASSERT_GT(esperado.size(), std::size_t{256} << 10);
    EXPECT_EQ(*d.a_texto_json(), esperado);
    // In pieces, the same text: each piece ends at a closing bracket.
    std::string unidas;
    // Counts the pieces, and also names the faulty one when the check inside the callback fails.
    std::size_t piezas = 0;
    d.escribir_json([&](std::string_view pieza) {
        EXPECT_TRUE(pieza.ends_with('}') || pieza.ends_with(']')) << piezas;
        unidas += pieza;
        ++piezas;
    });
    // Makes sure the writer really split the text; with a single piece, the comparison of the
    // joined text would say nothing about the seams.
    EXPECT_GT(piezas, 2U);
    EXPECT_EQ(unidas, esperado);
    ASSERT_TRUE(d.guardar_archivo(dir.ruta() / "raro.vdsh"));
    EXPECT_EQ(prueba::leer_archivo(dir.ruta() / "raro.vdsh"), esperado);
    const auto leido = DashboardVanta::abrir_archivo(dir.ruta() / "raro.vdsh");
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(*leido, reemplazado);
}

// ---- the value road -------------------------------------------------------------------------

TEST(ValorDashboard, IdaYVueltaEnUnProyecto) {
    const prueba::CarpetaPrueba dir("vdsh");
    DashboardVanta d = completo();
    // 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so the round trip fails
    // if the number passes through either.
    d.siguiente_secuencia = std::numeric_limits<std::uint64_t>::max();
    tabro::ProyectoVtbr p;
    auto v = d.a_valor_json();
    ASSERT_TRUE(v);
    p.dashboard_vanta = *v;
    const auto ruta = dir.ruta() / "p.vtbr";
    ASSERT_TRUE(p.guardar(ruta));
    const std::string texto = prueba::leer_archivo(ruta);
    // The project keeps the float widened to double, with 17 significant digits, where the .vdsh
    // document writes 0.1. Narrowing it on reading gives the same float back, which the equality
    // at the end relies on.
    EXPECT_NE(texto.find("\"altura_px\": 0.10000000149011612,"), std::string::npos);
    EXPECT_NE(texto.find("\"siguiente_secuencia\": 18446744073709551615,"), std::string::npos);
    // Every object under dashboard_vanta lists its keys in byte order.
    const auto py = prueba::python(dir, R"(import json, sys
def ordenado(v):
    if isinstance(v, list):
        return all(ordenado(x) for x in v)
    if isinstance(v, tuple):
        claves = [k.encode('utf-8') for k, _ in v[1]]
        return claves == sorted(claves) and all(ordenado(x) for _, x in v[1])
    return True
with open(sys.argv[1], encoding='utf-8') as f:
    raiz = json.load(f, object_pairs_hook=lambda p: ('obj', p))
dash = dict(raiz[1])['dashboard_vanta']
print(ordenado(dash), [k for k, _ in dash[1]])
)", {ruta.string()});
    // The script reads objects as tagged lists of pairs, so that the order in the file survives
    // and objects can be told from arrays. True covers every level; the list after it shows the
    // top one, sorted by name, with version last.
    EXPECT_EQ(py.texto,
              "True ['estilo', 'nombre', 'pagina_activa', 'paginas', 'plan_datos', 'ruta_origen_sugerida', "
              "'siguiente_secuencia', 'version']\n");
    auto cargado = tabro::ProyectoVtbr::cargar(ruta);
    ASSERT_TRUE(cargado);
    auto leido = DashboardVanta::desde_proyecto(*cargado->dashboard_vanta);
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(*leido, d);
}

// The value road takes what the project holds without the document's checks: no limit on the
// version and no correction of the active page. Code that uses the result has to allow for an
// empty list of pages and an index beyond it.
TEST(ValorDashboard, LecturasSinLasComprobacionesDelDocumento) {
    auto d = DashboardVanta::desde_proyecto(valor(R"({"version": 2, "paginas": [], "pagina_activa": 9})"));
    ASSERT_TRUE(d) << d.error().mensaje();
    EXPECT_EQ(d->version, 2u);
    EXPECT_TRUE(d->paginas.empty());
    EXPECT_EQ(d->pagina_activa, 9u);
    // A repeated member is no error here and the last value stays, while the text reader rejects
    // the same document as a duplicate field.
    d = DashboardVanta::desde_proyecto(valor(R"({"version": 1, "otro": [[[1]]], "nombre": "x", "nombre": "y"})"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nombre, "y");
    EXPECT_EQ(d->siguiente_secuencia, 1u);
    // The form with a single key and null is accepted for a theme as well.
    EXPECT_EQ(error_valor(R"({"version": 1, "estilo": {"tema": {"EjecutivoClaro": null}}})"), "(ok)");
}

TEST(ValorDashboard, LecturasFallidas) {
    const std::string pre = "Error al procesar JSON: ";
    // Unlike the wrapper in AperturasFallidas, the length of this one does not matter, since these
    // messages have no columns.
    auto tipo = [](std::string_view t) {
        return R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "widgets": [{"id": "w", "titulo": "t", "tipo": )" +
               std::string(t) + "}]}]}";
    };
    // The faults mirror those of the text road, but several answers differ. A card kind given as
    // an array is refused here and accepted there. A fourth colour number is a wrong length here
    // and trailing characters there. An object with two kinds gets the same error whether the
    // first is complete or empty, so the number of keys is checked before the contents.
    const std::pair<std::string, std::string> casos[] = {
        {"{}", pre + "missing field `version`"},
        {R"({"pagina_activa": 3})", pre + "missing field `version`"},
        {R"("texto")", pre + "invalid type: string \"texto\", expected struct DashboardVanta"},
        {R"({"version": -1})", pre + "invalid value: integer `-1`, expected u32"},
        {R"({"version": 1.5})", pre + "invalid type: floating point `1.5`, expected u32"},
        {R"({"version": 1, "paginas": [{"id": "p"}]})", pre + "missing field `nombre`"},
        {R"({"version": 1, "paginas": [["p", "n", 3, "Cuadricula", 20, true, [], [], 1]]})",
         pre + "invalid length 9, expected fewer elements in array"},
        {R"({"version": 1, "paginas": [{"id": "p", "nombre": "n", "columnas_cuadricula": 3.0}]})",
         pre + "invalid type: floating point `3.0`, expected u8"},
        {R"({"version": 1, "estilo": {"color_fondo_custom": [1, 2]}})", pre + "invalid length 2, expected an array of length 3"},
        {R"({"version": 1, "estilo": {"color_fondo_custom": [1, 2, 3, 4]}})",
         pre + "invalid length 4, expected fewer elements in array"},
        {R"({"version": 1, "estilo": {"tema": 1}})", pre + "invalid type: integer `1`, expected string or map"},
        {R"({"version": 1, "estilo": {"tema": {}}})", pre + "invalid value: map, expected map with a single key"},
        {R"({"version": 1, "estilo": {"tema": "Oscuro", "mostrar_rejilla_fondo": true}, "paginas": 1})",
         pre + "unknown variant `Oscuro`, expected one of `VudivVeltoOscuro`, `EjecutivoClaro`, `AzulCorporativo`, "
               "`EsmeraldaFinanciero`, `AmbarIndustrial`, `ContrastePresentacion`, `VeltoAzulCalido`, "
               "`VeltoVerdeBosque`, `VeltoTurquesaAnalitico`, `VeltoNaranjaTerracota`, `VeltoCoralEjecutivo`, "
               "`VeltoVioletaMarvo`, `VeltoEscalaGrises`, `VeltoPapelEditorial`"},
        {tipo(R"({"Pareto": ["c", null, "Suma", 1]})"), pre + "invalid type: sequence, expected struct variant"},
        {tipo(R"({"Pareto": null})"), pre + "invalid type: null, expected struct variant"},
        {tipo(R"("Pareto")"), pre + "invalid type: unit variant, expected struct variant"},
        {tipo(R"({"Dispersion": {"col_x": "a", "col_y": "b", "max_puntos": 1}, "Pareto": {}})"),
         pre + "invalid value: map, expected map with a single key"},
        {tipo(R"({"Dispersion": {}, "Pareto": {}})"),
         pre + "invalid value: map, expected map with a single key"},
    };
    for (const auto& [texto, mensaje] : casos) EXPECT_EQ(error_valor(texto), mensaje) << texto;
}

}  // namespace
}  // namespace vanta
