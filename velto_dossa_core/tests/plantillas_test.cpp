// Built-in templates: the default one, the four kinds over tables with and without a
// category column, and the column suggestion.
#include "velto_dossa_core/modelo.hpp"

#include "celdas_cortas.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tablas_prueba.hpp"

namespace dossa {
namespace {

using tabro::Filas;
using tabro::TipoColumna;
using tabro::ValorCelda;
using Sec = SeccionReporte;
using E = EstiloPlantillaReporte;

using prueba::n;
using prueba::t;

// Types come before rows here, while the shared helper takes rows first. The leading :: picks the
// global prueba namespace, not one nested in dossa. The file name matters too, as the expected
// titles contain it.
TablaDatos tabla_tipada(std::vector<std::string> encabezados, std::vector<TipoColumna> tipos, std::vector<tabro::Fila> filas) {
    return ::prueba::tabla("ventas.csv", std::move(encabezados), std::move(filas), std::move(tipos));
}

// Región (5 regions) and Importe (currency), in euros.
TablaDatos tabla_con_categoria() {
    // Twenty rows over five regions, so each region appears four times; the amounts run from 0 to
    // 199.5.
    std::vector<tabro::Fila> filas;
    const char* regiones[] = {"Norte", "Sur", "Este", "Oeste", "Centro"};
    for (int i = 0; i < 20; ++i) filas.push_back({t(regiones[i % 5]), n(10.5 * i)});
    TablaDatos d = tabla_tipada({"Región", "Importe"}, {TipoColumna::Texto, TipoColumna::Moneda}, std::move(filas));
    // The blanks around the symbol are deliberate: the indicators are expected to show a trimmed
    // "€".
    d.simbolo_moneda = " € ";
    return d;
}

// Only numbers: no column can be a category.
TablaDatos tabla_sin_categoria() {
    // With no category column, the kinds leave out the grouped table, which is the other half of
    // the block cases below.
    return tabla_tipada({"Monto"}, {TipoColumna::Numero}, {{n(1)}, {n(2)}, {n(3)}});
}

// Pins the texts a user sees in a new report as well as its settings, so any change of wording in
// the default template must be repeated here.
TEST(Plantillas, PorDefecto) {
    const PlantillaVdss p = PlantillaVdss::por_defecto();
    EXPECT_EQ(p.version, 1u);
    EXPECT_EQ(p.titulo, "Reporte Ejecutivo Velto");
    EXPECT_EQ(p.subtitulo, "Informe generado sin conexión con Velto Dossa");
    EXPECT_EQ(p.organizacion, "Mi Organización");
    EXPECT_EQ(p.autor, "Analista");
    EXPECT_EQ(p.pie_pagina, "Generado con Velto Dossa");
    EXPECT_EQ(p.estilo, E::EjecutivoCorporativo);
    EXPECT_EQ(p.orientacion, OrientacionReporte::Vertical);
    // An ASSERT, because the next check indexes the first block.
    ASSERT_EQ(p.bloques.size(), 1u);
    EXPECT_EQ(p.bloques[0],
              (BloqueReporte{"sec-1", true,
                             {Sec::PortadaYResumen{"Resumen estructurado de métricas, agrupaciones y auditoría sobre el "
                                                   "conjunto de datos activo.",
                                                   true}}}));
    EXPECT_EQ(p.accion_salida,
              (AccionSalidaReporte{false, "", false, "", "Entrega de Reporte Ejecutivo — Velto Dossa"}));
    // The only block uses sec-1, so the next free number is 2.
    EXPECT_EQ(p.siguiente_secuencia, 2u);
    EXPECT_EQ(p.ruta_logo, "");
    EXPECT_TRUE(p.mostrar_numero_pagina);
    EXPECT_EQ(p.estilo_doc, EstiloDocumentoReporte{});
    EXPECT_FALSE(p.modo_codigo_latex);
    EXPECT_EQ(p.codigo_latex_documento, "");
    // No theme or custom accent is set, so colour and name both come from the template kind.
    EXPECT_EQ(p.estilo_doc.acento_hex(p.estilo), "#E0647A");
    EXPECT_EQ(p.estilo_doc.nombre_tema(p.estilo), "Corporativo Velto");
}

// One block as the kinds' table lists it: id number, kind, visible, and its size
// (quality columns, sample rows, top groups; 0 for the rest).
struct Fila {
    std::string id;
    std::size_t tipo;
    bool visible;
    std::uint64_t tamano;
    // Compares all four members, which lets whole vectors of rows be checked with one EXPECT_EQ.
    friend bool operator==(const Fila&, const Fila&) = default;
};

// Reduces a template to the rows of the expected table. Titles and texts are left out on purpose;
// the indicator test below covers some of them.
std::vector<Fila> filas_de_plantilla(const PlantillaVdss& p) {
    std::vector<Fila> r;
    for (const BloqueReporte& b : p.bloques) {
        std::uint64_t tamano = 0;
        // get_if gives null for any other kind of section, so at most one of these three
        // conditions sets the size and the rest keep 0.
        if (auto* c = std::get_if<Sec::CalidadDeDatos>(&b.seccion.variante)) tamano = c->max_columnas;
        if (auto* m = std::get_if<Sec::MuestraTabular>(&b.seccion.variante)) tamano = m->max_filas;
        if (auto* g = std::get_if<Sec::TablaAgrupada>(&b.seccion.variante)) tamano = g->top_n;
        r.push_back({b.id, b.seccion.variante.index(), b.visible, tamano});
    }
    return r;
}

// These are positions in the section variant, compared with index(). Reordering its alternatives
// breaks the expected rows even if the templates stay the same.
constexpr std::size_t kPortada = 0, kKpis = 1, kAgrupada = 2, kCalidad = 3, kMuestra = 4, kNota = 5;

// Covers the four kinds with both tables, and checks order, ids, visibility and sizes together.
TEST(Plantillas, BloquesDeCadaTipo) {
    struct Caso {
        E estilo;
        bool con_categoria;
        std::vector<Fila> bloques;
    };
    // Ids start at sec-2, the counter value the default template ends on. The audit kind puts
    // quality before the grouped table and widens it to 24 columns; the operational and financial
    // kinds keep the quality block but hide it; the operational sample has 25 rows instead of 15.
    // Without a category the grouped block is absent, not hidden, so the ids after it move down by
    // one.
    const Caso casos[] = {
        {E::EjecutivoCorporativo, true,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kAgrupada, true, 10},
          {"sec-5", kCalidad, true, 18}, {"sec-6", kMuestra, true, 15}, {"sec-7", kNota, true, 0}}},
        {E::AuditoriaCalidad, true,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kCalidad, true, 24},
          {"sec-5", kAgrupada, true, 10}, {"sec-6", kMuestra, true, 15}, {"sec-7", kNota, true, 0}}},
        {E::OperativoCompacto, true,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kAgrupada, true, 10},
          {"sec-5", kCalidad, false, 18}, {"sec-6", kMuestra, true, 25}, {"sec-7", kNota, true, 0}}},
        {E::ResumenFinanciero, true,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kAgrupada, true, 10},
          {"sec-5", kCalidad, false, 18}, {"sec-6", kMuestra, true, 15}, {"sec-7", kNota, true, 0}}},
        {E::EjecutivoCorporativo, false,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kCalidad, true, 18},
          {"sec-5", kMuestra, true, 15}, {"sec-6", kNota, true, 0}}},
        {E::AuditoriaCalidad, false,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kCalidad, true, 24},
          {"sec-5", kMuestra, true, 15}, {"sec-6", kNota, true, 0}}},
        {E::OperativoCompacto, false,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kCalidad, false, 18},
          {"sec-5", kMuestra, true, 25}, {"sec-6", kNota, true, 0}}},
        {E::ResumenFinanciero, false,
         {{"sec-2", kPortada, true, 0}, {"sec-3", kKpis, true, 0}, {"sec-4", kCalidad, false, 18},
          {"sec-5", kMuestra, true, 15}, {"sec-6", kNota, true, 0}}},
    };
    for (const Caso& c : casos) {
        const TablaDatos d = c.con_categoria ? tabla_con_categoria() : tabla_sin_categoria();
        const PlantillaVdss p = PlantillaVdss::predeterminada_por_tipo(c.estilo, d);
        // Names the kind and the table in any failure, since the same checks run for eight cases.
        SCOPED_TRACE(std::string(nombre_variante(c.estilo)) + (c.con_categoria ? " con categoría" : " sin categoría"));
        EXPECT_EQ(filas_de_plantilla(p), c.bloques);
        EXPECT_EQ(p.estilo, c.estilo);
        // Numbering starts at 2, so six blocks end at sec-7 and leave the counter at 8, and five
        // leave it at 7.
        EXPECT_EQ(p.siguiente_secuencia, c.bloques.size() + 2);
        // The kind must not fix a theme: with none set, accent and theme name keep following the
        // kind.
        EXPECT_FALSE(p.estilo_doc.tema);
        EXPECT_EQ(p.version, 1u);
    }
}

TEST(Plantillas, IndicadoresYTablaAgrupadaDelTipo) {
    // Relies on the indicators being the second block in every kind; std::get throws if another
    // section is there. It returns a copy, so it can be used on a temporary template.
    auto kpis = [](const PlantillaVdss& p) { return std::get<Sec::ResumenKpis>(p.bloques[1].seccion.variante); };
    // These two open the list in every template checked here, so column indicators start at index
    // 2: the total first, then the average. The last two fields are prefix and suffix.
    const std::vector<KpiReporte> fijos = {{"Total de Registros", ModoKpiReporte::conteo_filas(), "", ""},
                                           {"Completitud Global", ModoKpiReporte::completitud_global(), "", "%"}};

    PlantillaVdss p = PlantillaVdss::predeterminada_por_tipo(E::EjecutivoCorporativo, tabla_con_categoria());
    EXPECT_EQ(p.titulo, "Reporte Ejecutivo — ventas.csv");
    // A copy, because the unchanged pair is needed again for the table without numbers.
    auto esperados = fijos;
    esperados.push_back({"Total Importe", ModoKpiReporte::suma_columna("Importe"), "€", ""});
    esperados.push_back({"Promedio Importe", ModoKpiReporte::promedio_columna("Importe"), "€", ""});
    EXPECT_EQ(kpis(p), (Sec::ResumenKpis{"Indicadores Principales", esperados}));
    // The category found becomes the grouping column and the first amount column is summed,
    // limited to the top 10 groups.
    EXPECT_EQ(std::get<Sec::TablaAgrupada>(p.bloques[2].seccion.variante),
              (Sec::TablaAgrupada{"Desglose por Región", "Región", "Importe", AgregacionReporte::Suma, 10, true}));
    EXPECT_EQ(std::get<Sec::PortadaYResumen>(p.bloques[0].seccion.variante).texto_introduccion,
              "Síntesis gerencial con los indicadores clave de rendimiento, desglose por categorías prioritarias y "
              "estado general de la información.");

    // A blank currency symbol gives "$"; a blank name "Tabla Activa"; a leading blank stays.
    TablaDatos d = tabla_con_categoria();
    d.simbolo_moneda = "  ";
    d.nombre_archivo = " \t";
    p = PlantillaVdss::predeterminada_por_tipo(E::EjecutivoCorporativo, d);
    EXPECT_EQ(kpis(p).kpis[2].prefijo, "$");
    EXPECT_EQ(p.titulo, "Reporte Ejecutivo — Tabla Activa");
    // Trimming decides only whether the name is blank. The title takes the name as it stands,
    // hence two blanks after the dash in the expected text.
    d.nombre_archivo = " datos.csv";
    EXPECT_EQ(PlantillaVdss::predeterminada_por_tipo(E::AuditoriaCalidad, d).titulo,
              "Auditoría de Calidad de Datos —  datos.csv");

    // A plain number column takes the currency prefix only in the financial kind.
    const TablaDatos numeros = tabla_sin_categoria();
    // Index 2 is the total of Monto in the financial kind; index 3 on the next line is its average
    // in the operational kind, where the prefix stays empty.
    EXPECT_EQ(kpis(PlantillaVdss::predeterminada_por_tipo(E::ResumenFinanciero, numeros)).kpis[2].prefijo, "$");
    EXPECT_EQ(kpis(PlantillaVdss::predeterminada_por_tipo(E::OperativoCompacto, numeros)).kpis[3].prefijo, "");

    // No numeric column: the two fixed indicators, and the grouped table counts rows.
    const TablaDatos textos = tabla_tipada({"Estado"}, {TipoColumna::Texto}, {{t("a")}, {t("b")}, {t("a")}});
    p = PlantillaVdss::predeterminada_por_tipo(E::OperativoCompacto, textos);
    EXPECT_EQ(kpis(p).kpis, fijos);
    // Without a value column there is nothing to sum, so the aggregation changes to Conteo and the
    // value column is nullopt.
    EXPECT_EQ(std::get<Sec::TablaAgrupada>(p.bloques[2].seccion.variante),
              (Sec::TablaAgrupada{"Desglose por Estado", "Estado", std::nullopt, AgregacionReporte::Conteo, 10, true}));
}

// Each case gives the column indexes expected for principal, secundaria and categoria, in that
// order; nullopt means that no column fits.
TEST(SugerirColumnas, Casos) {
    using S = SugerenciaColumnas;
    const auto N = TipoColumna::Numero;
    const auto T = TipoColumna::Texto;
    // Texts such as "a0" and "a1". A different prefix per column keeps the values of two columns
    // apart.
    auto distintos = [](int k, std::string_view prefijo) {
        std::vector<std::string> v;
        for (int i = 0; i < k; ++i) v.push_back(std::string(prefijo) + std::to_string(i));
        return v;
    };
    // Columns of texts: column c takes value i % |c| in row i.
    auto de_textos = [](std::vector<std::vector<std::string>> columnas, std::size_t filas) {
        // No types are declared, so the cells alone must show that these are text columns. The
        // headers C0, C1 and so on do not look like identifiers. Each value list must hold at
        // least one text, or the remainder below would divide by zero.
        TablaDatos d;
        for (std::size_t c = 0; c < columnas.size(); ++c) d.encabezados.push_back("C" + std::to_string(c));
        std::vector<tabro::Fila> fs(filas);
        for (std::size_t f = 0; f < filas; ++f)
            for (const auto& col : columnas) fs[f].push_back(t(col[f % col.size()]));
        d.filas = Filas(std::move(fs));
        return d;
    };
    struct Caso {
        std::string nombre;
        TablaDatos tabla;
        S esperada;
    };
    // A vector and not an array, because the row limit case is added after the list. Principal
    // avoids columns named like identifiers: among ID, Ventas and Costo it is Ventas at 1, and ID
    // goes to secundaria. A lone SKU fills both, while a lone ordinary number column leaves
    // secundaria empty. A category needs 2 to 40 distinct values and the count nearest 8 wins: 12
    // is 4 away and 7 is 1 away, so 7 is chosen; 6 and 10 tie and the first column stays.
    std::vector<Caso> casos = {
        {"ID, Ventas y Costo", tabla_tipada({"ID", "Ventas", "Costo"}, {N, N, N}, {}), S{1, 0, std::nullopt}},
        {"solo SKU", tabla_tipada({"SKU"}, {N}, {}), S{0, 0, std::nullopt}},
        {"sin filas ni tipos", tabla_tipada({"A", "B"}, {}, {}), S{}},
        {"Código Postal e Identidad",
         tabla_tipada({"Código Postal", "Identidad", "Peso"}, {N, N, N}, {}), S{2, 0, std::nullopt}},
        // Full lower-casing: the accented capital of "CÓDIGO" must become "ó".
        {"CÓDIGO en mayúsculas", tabla_tipada({"CÓDIGO", "Monto"}, {N, N}, {}), S{1, 0, std::nullopt}},
        {"SKU sin declarar", tabla_tipada({"sku_interno"}, {}, {{n(1)}, {n(2)}}), S{0, 0, std::nullopt}},
        {"empate a distancia 2", de_textos({distintos(6, "a"), distintos(10, "b")}, 30), S{std::nullopt, std::nullopt, 0}},
        {"más cercana a 8 gana", de_textos({distintos(12, "a"), distintos(7, "b")}, 24), S{std::nullopt, std::nullopt, 1}},
        {"41 y 1 valores nunca", de_textos({distintos(41, "a"), distintos(1, "b")}, 82), S{}},
        {"40 valores sí", de_textos({distintos(40, "a")}, 80), S{std::nullopt, std::nullopt, 0}},
        {"más textos que números",
         tabla_tipada({"Mixta"}, {}, {{t("a")}, {t("b")}, {n(1)}, {t("a")}}), S{std::nullopt, std::nullopt, 0}},
        {"tantos números como textos",
         tabla_tipada({"Mixta"}, {}, {{t("a")}, {t("b")}, {n(1)}, {n(2)}}), S{0, std::nullopt, std::nullopt}},
        {"texto en blanco no cuenta",
         tabla_tipada({"Mixta"}, {T}, {{t("  ")}, {t("")}, {n(1)}, {n(2)}}), S{0, std::nullopt, std::nullopt}},
        // The number 1.00001 is written with four decimals, the same text as "1.0000": one value.
        {"números con cuatro decimales",
         tabla_tipada({"Mixta"}, {}, {{t("1.0000")}, {t(" 1.0000 ")}, {n(1.00001)}}), S{}},
        {"vacías, booleanos y no finitos se ignoran",
         tabla_tipada({"Mixta"}, {}, {{t("a")}, {t("b")}, {ValorCelda::booleano(true)}, {n(std::numeric_limits<double>::infinity())}, {ValorCelda{}}}),
         S{std::nullopt, std::nullopt, 0}},
        {"filas cortas", tabla_tipada({"A", "B"}, {}, {{t("x")}, {t("y"), n(1)}}), S{1, std::nullopt, 0}},
    };
    // Rows from 1501 on change nothing: here they would make the column numeric and give
    // it 50 more distinct values.
    {
        // The first 1500 rows alternate two texts, the fewest distinct values a category may have.
        // If the 3000 numbers after them were read, they would outnumber the texts two to one and
        // the column would become principal instead of categoria.
        std::vector<tabro::Fila> fs;
        for (int i = 0; i < 1500; ++i) fs.push_back({t(i % 2 ? "sí" : "no")});
        for (int i = 0; i < 3000; ++i) fs.push_back({n(i % 50)});
        casos.push_back({"tope de 1500 filas", tabla_tipada({"Estado"}, {}, std::move(fs)), S{std::nullopt, std::nullopt, 0}});
    }
    for (const Caso& c : casos) {
        // The three fields are compared one by one, so a failure shows which suggestion is wrong
        // as well as the case it belongs to.
        const S s = sugerir_columnas(c.tabla);
        EXPECT_EQ(s.principal, c.esperada.principal) << c.nombre;
        EXPECT_EQ(s.secundaria, c.esperada.secundaria) << c.nombre;
        EXPECT_EQ(s.categoria, c.esperada.categoria) << c.nombre;
    }
}

}  // namespace
}  // namespace dossa
