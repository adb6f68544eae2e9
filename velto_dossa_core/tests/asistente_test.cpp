// The report wizard: the answers each document type presets, and the template built from
// the answers, its Velto-TeX text included.
#include "velto_dossa_core/asistente.hpp"

#include "velto_dossa_core/latex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace dossa {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;
using Sec = SeccionReporte;
using TipoDocumento = TipoDocumentoAsistente;

// `columnas` headers: Región (text, 4 values), Importe (number), then plain text columns.
TablaDatos tabla(std::size_t columnas, TipoColumna tipo_importe = TipoColumna::Numero) {
    TablaDatos d;
    d.nombre_archivo = "ventas.csv";
    d.encabezados = {"Región", "Importe"};
    // Only the first two columns get a declared type. The filler columns have a header but no
    // entry here.
    d.tipos_columnas = {TipoColumna::Texto, tipo_importe};
    while (d.encabezados.size() < columnas) d.encabezados.push_back("Nota" + std::to_string(d.encabezados.size()));
    std::vector<tabro::Fila> filas;
    const char* regiones[] = {"Norte", "Sur", "Este", "Oeste"};
    // Twelve rows give each region three times, and Importe runs from 0 to 27.5. Filler cells join
    // row and column number, as in "único 3-2", so each filler column has 12 distinct values. That
    // scores 12 - 8 = 4 in the column suggestion, the same as Región with 8 - 4 = 4, and Región
    // wins the tie only because it comes first. Changing the row count or the column order can
    // change the category the tests expect.
    for (int i = 0; i < 12; ++i) {
        tabro::Fila f = {ValorCelda::texto(regiones[i % 4]), ValorCelda::numero(i * 2.5)};
        while (f.size() < columnas) f.push_back(ValorCelda::texto("único " + std::to_string(i) + "-" + std::to_string(f.size())));
        filas.push_back(std::move(f));
    }
    d.filas = tabro::Filas(std::move(filas));
    return d;
}

TEST(Asistente, PorDefecto) {
    const AsistenteReporte a = AsistenteReporte::por_defecto();
    EXPECT_EQ(a.titulo, "Informe Ejecutivo");
    EXPECT_EQ(a.subtitulo, "Generado con el Asistente Profesional de Velto Dossa");
    EXPECT_EQ(a.clasificacion, "USO INTERNO");
    // Joined with || so the check passes only if all three optionals are empty; a failure does not
    // say which one was set.
    EXPECT_FALSE(a.col_categoria || a.col_metrica_principal || a.col_metrica_secundaria);
    EXPECT_TRUE(a.incluir_portada && a.incluir_kpis && a.incluir_tabla_agrupada && a.incluir_calidad &&
                a.incluir_muestra && a.incluir_destacado && a.incluir_conclusiones);
    EXPECT_FALSE(a.incluir_firmas || a.abrir_modo_codigo || a.mostrar_indice_contenido);
    EXPECT_EQ(a.tema, TemaReporte::AzulEjecutivo);
    EXPECT_EQ(a.tipo_documento, TipoDocumento::InformeEjecutivo);
}

// Runs each document type through aplicar_tipo_documento and compares the presets with one row of
// expected values. A new preset field needs a member in Caso, a value in each row and a check in
// the loop.
TEST(Asistente, CadaTipoPreajustaSuFila) {
    using Te = TemaReporte;
    using Ti = TipografiaReporte;
    using D = DensidadReporte;
    using O = OrientacionReporte;
    struct Caso {
        TipoDocumento tipo;
        // Width of the table built for the case. It matters for the audit type, which appears
        // twice: 8 columns turn the page horizontal and 7 leave it vertical. The other types stay
        // vertical even at 8.
        std::size_t columnas;
        std::string_view titulo, subtitulo, clasificacion;
        Te tema;
        Ti tipografia;
        D densidad;
        bool indice, calidad, firmas, codigo;
        O orientacion;
    };
    const Caso casos[] = {
        {TipoDocumento::InformeEjecutivo, 8, "Informe Ejecutivo — ventas.csv", "Síntesis gerencial de resultados e indicadores clave",
         "CONFIDENCIAL", Te::AzulEjecutivo, Ti::Sans, D::Amplia, true, true, true, false, O::Vertical},
        {TipoDocumento::ComercialVentas, 8, "Comercial / Ventas — ventas.csv",
         "Análisis comercial de volumen, ticket y segmentos destacados", "USO INTERNO", Te::CorporativoRosa, Ti::Sans,
         D::Estandar, false, false, false, false, O::Vertical},
        {TipoDocumento::AuditoriaCalidad, 8, "Auditoría y Calidad — ventas.csv",
         "Evaluación de integridad, completitud y consistencia tabular", "AUDITORÍA", Te::AeroespacialCian, Ti::Sans,
         D::Estandar, false, true, false, false, O::Horizontal},
        {TipoDocumento::AuditoriaCalidad, 7, "Auditoría y Calidad — ventas.csv",
         "Evaluación de integridad, completitud y consistencia tabular", "AUDITORÍA", Te::AeroespacialCian, Ti::Sans,
         D::Estandar, false, true, false, false, O::Vertical},
        {TipoDocumento::OperacionLogistica, 8, "Operación / Logística — ventas.csv",
         "Control operativo diario de cargas, rutas y entregas", "USO INTERNO", Te::AmbarIndustrial, Ti::Sans,
         D::Compacta, false, false, false, false, O::Vertical},
        {TipoDocumento::ResumenFinanciero, 8, "Resumen Financiero — ventas.csv", "Estado consolidado de ingresos, egresos y márgenes",
         "CONFIDENCIAL", Te::EsmeraldaFinanciero, Ti::Sans, D::Estandar, true, false, true, false, O::Vertical},
        {TipoDocumento::TecnicoLatex, 8, "Técnico / Editorial LaTeX — ventas.csv",
         "Documento técnico con macros de datos y edición en código LaTeX", "USO INTERNO", Te::AcademicoLatex,
         Ti::Serif, D::Amplia, true, true, false, true, O::Vertical},
    };
    for (const Caso& c : casos) {
        const AsistenteReporte a = AsistenteReporte::aplicar_tipo_documento(c.tipo, tabla(c.columnas));
        // Adds title and column count to failure messages, since the two audit rows share a title
        // and differ only in width.
        SCOPED_TRACE(std::string(c.titulo) + " " + std::to_string(c.columnas));
        EXPECT_EQ(a.titulo, c.titulo);
        EXPECT_EQ(a.subtitulo, c.subtitulo);
        EXPECT_EQ(a.organizacion, "Mi Organización");
        EXPECT_EQ(a.autor, "Analista");
        EXPECT_EQ(a.clasificacion, c.clasificacion);
        EXPECT_EQ(a.tema, c.tema);
        EXPECT_EQ(a.tipografia, c.tipografia);
        EXPECT_EQ(a.densidad, c.densidad);
        EXPECT_EQ(a.mostrar_indice_contenido, c.indice);
        EXPECT_EQ(a.incluir_calidad, c.calidad);
        EXPECT_EQ(a.incluir_firmas, c.firmas);
        EXPECT_EQ(a.abrir_modo_codigo, c.codigo);
        EXPECT_EQ(a.orientacion, c.orientacion);
        // These come from the data and not from the type, so the same three values hold for every
        // row. The secondary metric is empty because Importe is the only numeric column.
        EXPECT_EQ(a.col_categoria, "Región");
        EXPECT_EQ(a.col_metrica_principal, "Importe");
        EXPECT_EQ(a.col_metrica_secundaria, std::nullopt);
        EXPECT_TRUE(a.incluir_tabla_agrupada && a.incluir_portada && a.incluir_kpis && a.incluir_muestra &&
                    a.incluir_destacado && a.incluir_conclusiones);
        EXPECT_EQ(a.tipo_documento, c.tipo);
        // Ties the expected title to titulo_tipo_documento, so the label and the preset title
        // cannot drift apart.
        EXPECT_EQ(std::string(titulo_tipo_documento(c.tipo)) + " — ventas.csv", c.titulo);
    }
    TablaDatos sin_nombre = tabla(2);
    sin_nombre.nombre_archivo = "  ";
    EXPECT_EQ(AsistenteReporte::aplicar_tipo_documento(TipoDocumento::InformeEjecutivo, sin_nombre).titulo,
              "Informe Ejecutivo — Conjunto de Datos");
    // A table with no columns offers no category, so the preset must also switch the grouped table
    // off.
    const AsistenteReporte sin_categoria = AsistenteReporte::aplicar_tipo_documento(TipoDocumento::InformeEjecutivo, TablaDatos{});
    EXPECT_FALSE(sin_categoria.incluir_tabla_agrupada);
    EXPECT_FALSE(sin_categoria.col_categoria);
}

// A block reduced to what the order checks need: its id and which section kind it holds.
struct Bloque {
    std::string id;
    std::size_t tipo;
    friend bool operator==(const Bloque&, const Bloque&) = default;
};

// Flattens the template for comparison and, along the way, expects each block to be visible, so a
// hidden block fails any test that calls this.
std::vector<Bloque> bloques(const PlantillaVdss& p) {
    std::vector<Bloque> r;
    for (const auto& b : p.bloques) {
        EXPECT_TRUE(b.visible);
        // The index is the position of the alternative in SeccionReporte::Variante, with the cover
        // at 0. Reordering those alternatives changes the numbers expected below without any
        // change in the wizard.
        r.push_back({b.id, b.seccion.variante.index()});
    }
    return r;
}

// Finds the first block that holds an S. The result refers into p, so p must outlive it; with a
// temporary template, use or copy the result within the same expression.
template <class S>
const S& seccion(const PlantillaVdss& p) {
    for (const auto& b : p.bloques)
        if (auto* s = std::get_if<S>(&b.seccion.variante)) return *s;
    // Records the failure without stopping, so something must still be returned. The static empty
    // section keeps the reference valid, and the caller's comparisons then fail as well.
    ADD_FAILURE() << "section missing";
    static const S vacia{};
    return vacia;
}

// Takes the executive type, whose presets switch on all the sections, and checks the whole
// template: block order, ids, texts and style.
TEST(Asistente, PlantillaGeneradaCompleta) {
    const TablaDatos d = tabla(3);
    AsistenteReporte a = AsistenteReporte::aplicar_tipo_documento(TipoDocumento::InformeEjecutivo, d);
    // White space alone must fall back to the default organisation, both in the template and in
    // the signature lines checked below.
    a.organizacion = " \t";
    // The surrounding spaces must be gone from estilo_doc, which expects plain "CONFIDENCIAL".
    a.clasificacion = "  CONFIDENCIAL  ";
    // Nota2 holds text, yet it still gets an indicator: the chosen column is taken as answered,
    // without a check of its type.
    a.col_metrica_secundaria = "Nota2";
    const PlantillaVdss p = a.generar_plantilla(d);
    // Eight blocks take sec-2 to sec-9. The wizard starts from a sequence at 2, so sec-1 does not
    // appear.
    EXPECT_EQ(bloques(p), (std::vector<Bloque>{{"sec-2", 0}, {"sec-3", 1}, {"sec-4", 6}, {"sec-5", 2}, {"sec-6", 3},
                                               {"sec-7", 4}, {"sec-8", 5}, {"sec-9", 7}}));
    // Start of 2 plus eight blocks.
    EXPECT_EQ(p.siguiente_secuencia, 10u);
    EXPECT_EQ(p.titulo, "Informe Ejecutivo — ventas.csv");
    EXPECT_EQ(p.organizacion, "Mi Organización");
    EXPECT_EQ(p.autor, "Analista");
    // The kind follows the theme, here AzulEjecutivo, and not the document type, so an executive
    // report carries the audit kind.
    EXPECT_EQ(p.estilo, EstiloPlantillaReporte::AuditoriaCalidad);
    EXPECT_EQ(p.estilo_doc, (EstiloDocumentoReporte{TemaReporte::AzulEjecutivo, TipografiaReporte::Sans, std::nullopt,
                                                    DensidadReporte::Amplia, true, "CONFIDENCIAL"}));
    EXPECT_EQ(p.pie_pagina, "Generado con Velto Dossa");
    EXPECT_EQ(p.accion_salida.correo_asunto, "Entrega de Reporte Ejecutivo — Velto Dossa");
    EXPECT_EQ(p.version, 1u);
    // Two fixed indicators, total and average for the main metric, and only a total for the
    // secondary one. The prefixes are empty because Importe is declared a plain number and this
    // type does not force a currency.
    EXPECT_EQ(seccion<Sec::ResumenKpis>(p),
              (Sec::ResumenKpis{"Indicadores Clave de Rendimiento",
                                {{"Total de Registros", ModoKpiReporte::conteo_filas(), "", ""},
                                 {"Completitud Global", ModoKpiReporte::completitud_global(), "", "%"},
                                 {"Total Importe", ModoKpiReporte::suma_columna("Importe"), "", ""},
                                 {"Promedio Importe", ModoKpiReporte::promedio_columna("Importe"), "", ""},
                                 {"Total Nota2", ModoKpiReporte::suma_columna("Nota2"), "", ""}}}));
    EXPECT_EQ(seccion<Sec::TablaAgrupada>(p),
              (Sec::TablaAgrupada{"Desglose por Región", "Región", "Importe", AgregacionReporte::Suma, 12, true}));
    EXPECT_EQ(seccion<Sec::DestacadoCallout>(p),
              (Sec::DestacadoCallout{"Hallazgo Ejecutivo Destacado", NivelDestacado::Info,
                                     "Este bloque destaca la lectura prioritaria del informe para alinear decisiones "
                                     "inmediatas entre áreas."}));
    EXPECT_EQ(seccion<Sec::CalidadDeDatos>(p), (Sec::CalidadDeDatos{"Auditoría de Calidad e Integridad", 24}));
    // 15 rows because the density is Amplia; only the compact one raises it to 25.
    EXPECT_EQ(seccion<Sec::MuestraTabular>(p), (Sec::MuestraTabular{"Muestra de Registros", 15, {}}));
    EXPECT_EQ(seccion<Sec::NotaConclusiones>(p).titulo, "Conclusiones y Siguientes Pasos");
    EXPECT_EQ(seccion<Sec::FirmasAprobacion>(p),
              (Sec::FirmasAprobacion{"Firmas y Validación Formal",
                                     {{"Analista", "Elaboró / Analista", "Mi Organización"},
                                      {"Dirección / Gerencia", "Revisó y Aprobó", "Mi Organización"}}}));
    EXPECT_EQ(std::get<Sec::PortadaYResumen>(p.bloques[0].seccion.variante),
              (Sec::PortadaYResumen{"Síntesis ejecutiva con los principales indicadores, agrupaciones relevantes y "
                                    "conclusiones accionables.",
                                    true}));
    // Regenerating from the finished template must give the stored text. This would fail if the
    // wizard wrote the text first and then changed a block or a style.
    EXPECT_EQ(p.codigo_latex_documento, generar_codigo_latex_desde_bloques(p, d));
    // The text is filled in even when the template does not open in code mode.
    EXPECT_FALSE(p.modo_codigo_latex);
}

TEST(Asistente, RespuestasQueCambianLaPlantilla) {
    const TablaDatos d = tabla(2);
    // Each call returns fresh presets for the same two-column table, so the changes in one case do
    // not leak into the next.
    auto base = [&d](TipoDocumento tipo) { return AsistenteReporte::aplicar_tipo_documento(tipo, d); };

    AsistenteReporte apagado = base(TipoDocumento::InformeEjecutivo);
    apagado.incluir_portada = apagado.incluir_kpis = apagado.incluir_tabla_agrupada = apagado.incluir_calidad =
        apagado.incluir_muestra = apagado.incluir_destacado = apagado.incluir_conclusiones = apagado.incluir_firmas =
            false;
    PlantillaVdss p = apagado.generar_plantilla(d);
    EXPECT_TRUE(p.bloques.empty());
    // Sections that are switched off must not use up ids, so the sequence stays at its start.
    EXPECT_EQ(p.siguiente_secuencia, 2u);
    EXPECT_EQ(p.codigo_latex_documento, generar_codigo_latex_desde_bloques(p, d));
    // With no blocks at all the generated document still contains a table macro, so the text is
    // not empty.
    EXPECT_NE(p.codigo_latex_documento.find("\\table[12]"), std::string::npos);

    // The flag alone is not enough: without a category column the grouped table is left out even
    // though it was asked for.
    AsistenteReporte sin_categoria = base(TipoDocumento::InformeEjecutivo);
    sin_categoria.col_categoria.reset();
    sin_categoria.incluir_tabla_agrupada = true;
    // The loop binds to a member of the returned template, which keeps that whole temporary alive
    // until the loop ends.
    for (const auto& b : sin_categoria.generar_plantilla(d).bloques)
        EXPECT_FALSE(std::holds_alternative<Sec::TablaAgrupada>(b.seccion.variante));

    AsistenteReporte igual = base(TipoDocumento::InformeEjecutivo);
    igual.col_metrica_secundaria = igual.col_metrica_principal;
    // Two fixed indicators plus total and average. Choosing the same column twice must not add a
    // second "Total Importe", which would make five.
    EXPECT_EQ(seccion<Sec::ResumenKpis>(igual.generar_plantilla(d)).kpis.size(), 4u);

    // The secondary metric does not step in for a missing main one. It keeps its single total,
    // giving 2 + 1 = 3 indicators, while the grouped table has no value column and falls back to
    // counting rows.
    AsistenteReporte solo_secundaria = base(TipoDocumento::ResumenFinanciero);
    solo_secundaria.col_metrica_principal.reset();
    solo_secundaria.col_metrica_secundaria = "Importe";
    p = solo_secundaria.generar_plantilla(d);
    const auto& kpis = seccion<Sec::ResumenKpis>(p).kpis;
    // Has to be an ASSERT, because the next line reads index 2.
    ASSERT_EQ(kpis.size(), 3u);
    // The prefix is empty even in the financial type, which does put a currency on the main
    // metric.
    EXPECT_EQ(kpis[2], (KpiReporte{"Total Importe", ModoKpiReporte::suma_columna("Importe"), "", ""}));
    EXPECT_EQ(seccion<Sec::TablaAgrupada>(p).col_valor, std::nullopt);
    EXPECT_EQ(seccion<Sec::TablaAgrupada>(p).agregacion, AgregacionReporte::Conteo);

    // The currency prefix: by the type, or by the declared type of the first matching header.
    struct Prefijo {
        TipoDocumento tipo;
        TipoColumna columna;
        std::string simbolo;
        std::string prefijo;
    };
    // Each row isolates one condition. The sales and financial types force a prefix on a plain
    // number column, the executive type needs the column declared as Moneda, a blank symbol
    // becomes "$", and " £ " is trimmed to "£".
    const Prefijo prefijos[] = {
        {TipoDocumento::ComercialVentas, TipoColumna::Numero, "€", "€"},
        {TipoDocumento::ComercialVentas, TipoColumna::Numero, "   ", "$"},
        {TipoDocumento::ResumenFinanciero, TipoColumna::Numero, " £ ", "£"},
        {TipoDocumento::InformeEjecutivo, TipoColumna::Numero, "€", ""},
        {TipoDocumento::InformeEjecutivo, TipoColumna::Moneda, "€", "€"},
    };
    for (const Prefijo& c : prefijos) {
        TablaDatos t = tabla(2, c.columna);
        t.simbolo_moneda = c.simbolo;
        // Copies the indicators out, since the template they belong to is a temporary that ends
        // with this statement.
        const auto k = seccion<Sec::ResumenKpis>(AsistenteReporte::aplicar_tipo_documento(c.tipo, t).generar_plantilla(t)).kpis;
        ASSERT_EQ(k.size(), 4u);
        // Indices 2 and 3 are the total and the average of the main metric, after the two fixed
        // indicators; both must carry the same prefix.
        EXPECT_EQ(k[2].prefijo, c.prefijo) << c.simbolo;
        EXPECT_EQ(k[3].prefijo, c.prefijo) << c.simbolo;
    }

    // The kind follows the theme; a compact density samples 25 rows.
    const std::pair<TemaReporte, EstiloPlantillaReporte> estilos[] = {
        {TemaReporte::AzulEjecutivo, EstiloPlantillaReporte::AuditoriaCalidad},
        {TemaReporte::ArenaElegante, EstiloPlantillaReporte::OperativoCompacto},
        {TemaReporte::EsmeraldaFinanciero, EstiloPlantillaReporte::ResumenFinanciero},
        {TemaReporte::GrafitoMinimal, EstiloPlantillaReporte::EjecutivoCorporativo},
    };
    for (const auto& [tema, estilo] : estilos) {
        // The document type stays fixed while the theme changes, so a different kind can only come
        // from the theme.
        AsistenteReporte a = base(TipoDocumento::InformeEjecutivo);
        a.tema = tema;
        EXPECT_EQ(a.generar_plantilla(d).estilo, estilo);
    }
    AsistenteReporte compacta = base(TipoDocumento::TecnicoLatex);
    // The technical type presets the Amplia density, so this shows that the row count follows the
    // current answer and not the type's preset.
    compacta.densidad = DensidadReporte::Compacta;
    p = compacta.generar_plantilla(d);
    EXPECT_EQ(seccion<Sec::MuestraTabular>(p).max_filas, 25u);
    // The technical type presets abrir_modo_codigo, which the template carries over as its code
    // mode.
    EXPECT_TRUE(p.modo_codigo_latex);
    // Here the compact density comes from the type's own preset.
    EXPECT_EQ(seccion<Sec::MuestraTabular>(base(TipoDocumento::OperacionLogistica).generar_plantilla(d)).max_filas, 25u);
}

// True when the text holds a data macro the renderer would replace: a macro name after a
// backslash, then blanks, then a brace group that closes.
bool forma_macro_de_datos(std::string_view texto) {
    static constexpr std::string_view kMacros[] = {"var", "fx", "sum", "avg", "min", "max", "count"};
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\\') continue;
        // Walks to the end of the letters after the backslash. The cast to unsigned char is needed
        // because accented UTF-8 bytes can be negative as char, which std::isalpha does not
        // accept.
        std::size_t j = i + 1;
        while (j < texto.size() && std::isalpha(static_cast<unsigned char>(texto[j]))) ++j;
        // For "\sum{" with i = 0, j stops at 4 and the name is the 3 characters from 1, "sum". A
        // backslash with no letter after it gives an empty name, which matches no macro.
        const std::string_view nombre = texto.substr(i + 1, j - i - 1);
        // The whole name must match, so "\summary{x}" is not taken for "sum".
        if (std::find(std::begin(kMacros), std::end(kMacros), nombre) == std::end(kMacros)) continue;
        while (j < texto.size() && texto[j] == ' ') ++j;
        // A brace that never closes does not count. The bounds check comes first because j may
        // already be at the end of the text.
        if (j < texto.size() && texto[j] == '{' && texto.find('}', j) != std::string_view::npos) return true;
    }
    return false;
}

// The callouts and covers the wizard writes are words for the reader: none of them may
// turn into a live value (a "\sum{...}" would show a missing-column notice).
TEST(Asistente, TextosFijosNoFormanMacrosDeDatos) {
    const TablaDatos d = tabla(2);
    // Checks the detector itself first; if it always returned false, the expectations in the loop
    // would pass without proving anything.
    EXPECT_TRUE(forma_macro_de_datos("y macros \\sum{...} o"));
    // After "\sum" and its blank comes an "o" instead of a brace, and "groupby" is not among the
    // listed names, so neither part matches.
    EXPECT_FALSE(forma_macro_de_datos("y macros \\sum o \\groupby{...}"));
    for (TipoDocumento tipo : kTiposDocumento) {
        const PlantillaVdss p = AsistenteReporte::aplicar_tipo_documento(tipo, d).generar_plantilla(d);
        const auto& callout = seccion<Sec::DestacadoCallout>(p);
        EXPECT_FALSE(forma_macro_de_datos(callout.contenido)) << callout.contenido;
        EXPECT_FALSE(forma_macro_de_datos(callout.titulo)) << callout.titulo;
        // Relies on the cover being the first block for each type; std::get throws if another
        // section comes first.
        EXPECT_FALSE(forma_macro_de_datos(std::get<Sec::PortadaYResumen>(p.bloques[0].seccion.variante).texto_introduccion));
        // In the generated text the callout body carries the same words.
        EXPECT_NE(p.codigo_latex_documento.find(callout.contenido), std::string::npos);
    }
    const PlantillaVdss tecnico = AsistenteReporte::aplicar_tipo_documento(TipoDocumento::TecnicoLatex, d).generar_plantilla(d);
    const auto& nota = seccion<Sec::DestacadoCallout>(tecnico);
    EXPECT_EQ(nota.titulo, "Nota Metodológica");
    EXPECT_EQ(nota.nivel, NivelDestacado::Recomendacion);
    // The note must still name the macros. Without these two checks, deleting the names would also
    // satisfy the loop above.
    EXPECT_NE(nota.contenido.find("\\sum"), std::string::npos);
    EXPECT_NE(nota.contenido.find("\\groupby"), std::string::npos);
}

}  // namespace
}  // namespace dossa
