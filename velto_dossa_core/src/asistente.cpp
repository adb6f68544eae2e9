// The report wizard: what each document type presets, and the template built from the
// answers, ending with its Velto-TeX text.
#include "velto_dossa_core/asistente.hpp"

#include "plantillas_comun.hpp"
#include "tabro_core/texto.hpp"
#include "velto_dossa_core/latex.hpp"

namespace dossa {

namespace {

using TipoDocumento = TipoDocumentoAsistente;

// Each document type is one constant row of presets, and the wizard uses that row twice.
// aplicar_tipo_documento copies its look, switches and classification into a fresh set of editable
// answers, together with the columns suggested for the table. generar_plantilla later turns the
// answers, edited or not, into a template, and goes back to the row for the introduction and the
// callout, which are not among the answers. The link between the two steps is tipo_documento,
// which the first stores and the second uses to find the row again. The template text is produced
// last, from the finished blocks.
struct FilaTipo {
    std::string_view titulo;
    std::string_view subtitulo;
    std::string_view clasificacion;
    TemaReporte tema;
    TipografiaReporte tipografia;
    DensidadReporte densidad;
    bool mostrar_indice_contenido;
    bool incluir_calidad;
    bool incluir_firmas;
    bool abrir_modo_codigo;
    bool apaisado_si_ancha;  // landscape for tables of 8 or more columns
    std::string_view introduccion;
    std::string_view titulo_destacado;
    NivelDestacado nivel_destacado;
    std::string_view contenido_destacado;
};

// Shared by the three rows that have no callout of their own: executive, commercial and
// operations. An edit here changes the reports of all three.
constexpr std::string_view kTituloHallazgo = "Hallazgo Ejecutivo Destacado";
constexpr std::string_view kContenidoHallazgo =
    "Este bloque destaca la lectura prioritaria del informe para alinear decisiones inmediatas entre áreas.";

// In the order of TipoDocumentoAsistente.
constexpr FilaTipo kTipos[] = {
    {"Informe Ejecutivo", "Síntesis gerencial de resultados e indicadores clave", "CONFIDENCIAL",
     TemaReporte::AzulEjecutivo, TipografiaReporte::Sans, DensidadReporte::Amplia, true, true, true, false, false,
     "Síntesis ejecutiva con los principales indicadores, agrupaciones relevantes y conclusiones accionables.",
     kTituloHallazgo, NivelDestacado::Info, kContenidoHallazgo},
    {"Comercial / Ventas", "Análisis comercial de volumen, ticket y segmentos destacados", "USO INTERNO",
     TemaReporte::CorporativoRosa, TipografiaReporte::Sans, DensidadReporte::Estandar, false, false, false, false,
     false,
     "Consolidación comercial de desempeño por segmento, volumen operado y métricas clave para toma de decisiones.",
     kTituloHallazgo, NivelDestacado::Info, kContenidoHallazgo},
    {"Auditoría y Calidad", "Evaluación de integridad, completitud y consistencia tabular", "AUDITORÍA",
     TemaReporte::AeroespacialCian, TipografiaReporte::Sans, DensidadReporte::Estandar, false, true, false, false,
     true,
     "Revisión sistemática de calidad de datos, completitud por columna, valores atípicos e integridad para "
     "auditoría.",
     "Criterio de Validación de Datos", NivelDestacado::Advertencia,
     "Revisa las columnas con completitud inferior al 95% en la tabla de auditoría inferior antes de emitir "
     "dictamen final."},
    {"Operación / Logística", "Control operativo diario de cargas, rutas y entregas", "USO INTERNO",
     TemaReporte::AmbarIndustrial, TipografiaReporte::Sans, DensidadReporte::Compacta, false, false, false, false,
     false,
     "Seguimiento operativo de actividad, distribución por centro y detalle muestral para coordinación diaria.",
     kTituloHallazgo, NivelDestacado::Info, kContenidoHallazgo},
    {"Resumen Financiero", "Estado consolidado de ingresos, egresos y márgenes", "CONFIDENCIAL",
     TemaReporte::EsmeraldaFinanciero, TipografiaReporte::Sans, DensidadReporte::Estandar, true, false, true, false,
     false, "Informe consolidado de cifras monetarias, promedios y comportamiento agregado por categoría.",
     "Control y Trazabilidad Financiera", NivelDestacado::Exito,
     "Las cifras acumuladas reflejan la totalidad de registros vigentes del conjunto analizado sin truncamiento de "
     "redondeo."},
    {"Técnico / Editorial LaTeX", "Documento técnico con macros de datos y edición en código LaTeX", "USO INTERNO",
     TemaReporte::AcademicoLatex, TipografiaReporte::Serif, DensidadReporte::Amplia, true, true, false, true, false,
     "Documento técnico estructurado con soporte completo para edición directa mediante macros y sintaxis estilo "
     "LaTeX.",
     "Nota Metodológica", NivelDestacado::Recomendacion,
     // The macro names stand without a brace group after them: "\sum{...}" here would be
     // a live macro and show a missing-column notice where the words were meant.
     "Puedes insertar ecuaciones, tablas dinámicas y macros \\sum o \\groupby alternando al editor Velto-TeX."},
};

// Indexes by the enumerator's value with no range check, so a type added to TipoDocumentoAsistente
// needs its row at the same position in kTipos. A missing row would be read past the end of the
// array, and a misplaced one would give a type another type's presets.
const FilaTipo& fila(TipoDocumento tipo) { return kTipos[static_cast<std::size_t>(tipo)]; }

// The template kind whose look the theme belongs with, in the order of TemaReporte.
constexpr EstiloPlantillaReporte kEstiloDeTema[] = {
    EstiloPlantillaReporte::EjecutivoCorporativo,  // CorporativoRosa
    EstiloPlantillaReporte::AuditoriaCalidad,      // AzulEjecutivo
    EstiloPlantillaReporte::EjecutivoCorporativo,  // GrafitoMinimal
    EstiloPlantillaReporte::ResumenFinanciero,     // EsmeraldaFinanciero
    EstiloPlantillaReporte::EjecutivoCorporativo,  // BorgonaEditorial
    EstiloPlantillaReporte::AuditoriaCalidad,      // AeroespacialCian
    EstiloPlantillaReporte::OperativoCompacto,     // AmbarIndustrial
    EstiloPlantillaReporte::EjecutivoCorporativo,  // AcademicoLatex
    EstiloPlantillaReporte::EjecutivoCorporativo,  // IndigoTecnologico
    EstiloPlantillaReporte::OperativoCompacto,     // ArenaElegante
};

// The limit is inclusive: an audit report over 8 columns starts in landscape and one over 7 in
// portrait. Types whose row has apaisado_si_ancha false stay in portrait at any width.
constexpr std::size_t kColumnasApaisado = 8;
constexpr std::string_view kConjuntoSinNombre = "Conjunto de Datos";
using comun::kAutorDefecto;
using comun::kOrganizacionDefecto;

}  // namespace

// The views point at string literals in kTipos, so they stay valid for the whole run of the
// program.
std::string_view titulo_tipo_documento(TipoDocumentoAsistente tipo) { return fila(tipo).titulo; }
std::string_view subtitulo_tipo_documento(TipoDocumentoAsistente tipo) { return fila(tipo).subtitulo; }

// A plain lookup by position with no range check. A theme added to TemaReporte needs an entry at
// the same place in kEstiloDeTema.
EstiloPlantillaReporte estilo_de_tema(TemaReporte tema) { return kEstiloDeTema[static_cast<std::size_t>(tema)]; }

// Starts from a new AsistenteReporte, so changing the type discards answers given earlier instead
// of merging them with the new presets.
AsistenteReporte AsistenteReporte::aplicar_tipo_documento(TipoDocumentoAsistente tipo, const TablaDatos& tabla) {
    const FilaTipo& f = fila(tipo);
    const SugerenciaColumnas sug = sugerir_columnas(tabla);
    // Turns a suggested column index into its header text and leaves "no suggestion" as nullopt.
    // The answers hold columns by name because the template's blocks and indicators look them up
    // by name when the report is compiled.
    auto encabezado = [&tabla](std::optional<std::size_t> c) -> std::optional<std::string> {
        if (!c) return std::nullopt;
        return tabla.encabezados[*c];
    };
    AsistenteReporte a;
    a.titulo = std::string(f.titulo) + " — " + comun::nombre_tabla_o(tabla, kConjuntoSinNombre);
    a.subtitulo = f.subtitulo;
    a.organizacion = kOrganizacionDefecto;
    a.autor = kAutorDefecto;
    a.clasificacion = f.clasificacion;
    a.tema = f.tema;
    a.tipografia = f.tipografia;
    a.densidad = f.densidad;
    a.mostrar_indice_contenido = f.mostrar_indice_contenido;
    a.incluir_calidad = f.incluir_calidad;
    a.incluir_firmas = f.incluir_firmas;
    a.abrir_modo_codigo = f.abrir_modo_codigo;
    // Both conditions are needed for landscape: the row must allow it and the table must reach
    // kColumnasApaisado columns.
    a.orientacion = f.apaisado_si_ancha && tabla.columnas() >= kColumnasApaisado ? OrientacionReporte::Horizontal
                                                                                  : OrientacionReporte::Vertical;
    a.col_categoria = encabezado(sug.categoria);
    a.col_metrica_principal = encabezado(sug.principal);
    a.col_metrica_secundaria = encabezado(sug.secundaria);
    // With no category suggested there is nothing to group by, so the grouped table starts
    // switched off.
    a.incluir_tabla_agrupada = sug.categoria.has_value();
    // These five parts start switched on for every type. The quality table and the signatures
    // follow the row instead.
    a.incluir_portada = a.incluir_kpis = a.incluir_muestra = a.incluir_destacado = a.incluir_conclusiones = true;
    // generar_plantilla reads this to find the row again. It supplies the introduction and the
    // callout, and also decides whether amounts count as money.
    a.tipo_documento = tipo;
    return a;
}

// Blocks are appended in the order they should appear in the report, so moving one of the steps
// below moves its section. The answers are only read, and the same wizard can generate again after
// further edits.
PlantillaVdss AsistenteReporte::generar_plantilla(const TablaDatos& tabla) const {
    using Sec = SeccionReporte;
    const FilaTipo& f = fila(tipo_documento);
    // Starting from the default template gives a value to the fields that no answer covers, such
    // as the footer and the output action. Its sample blocks are dropped on the next line so that
    // only the chosen ones remain.
    PlantillaVdss p = PlantillaVdss::por_defecto();
    p.bloques.clear();
    p.titulo = titulo;
    p.subtitulo = subtitulo;
    // A blank organization or author falls back to the default text, whereas the title and
    // subtitle above are taken exactly as answered.
    p.organizacion = comun::texto_o(organizacion, kOrganizacionDefecto);
    p.autor = comun::texto_o(autor, kAutorDefecto);
    // The template kind follows the chosen theme and not the document type. An audit report
    // switched to AmbarIndustrial therefore becomes OperativoCompacto.
    p.estilo = estilo_de_tema(tema);
    p.orientacion = orientacion;
    p.estilo_doc.tema = tema;
    p.estilo_doc.tipografia = tipografia;
    // Clears any accent colour carried by the default template, leaving the theme chosen in the
    // wizard to set the colours.
    p.estilo_doc.acento_personalizado_hex.reset();
    p.estilo_doc.densidad = densidad;
    p.estilo_doc.mostrar_indice_contenido = mostrar_indice_contenido;
    p.estilo_doc.etiqueta_clasificacion = tabro::recortar(clasificacion);

    // May be empty. The indicators and the grouped table below each handle the case of no main
    // metric.
    const std::optional<std::string>& m = col_metrica_principal;
    if (incluir_portada) comun::agregar_bloque(p, Sec::PortadaYResumen{std::string(f.introduccion), true});
    if (incluir_kpis) {
        std::vector<KpiReporte> kpis = comun::kpis_fijos();
        if (m) {
            // The commercial and financial types treat the main metric as money whatever the
            // column's type. The other types do so only when the column itself is typed Moneda.
            bool moneda = tipo_documento == TipoDocumento::ComercialVentas || tipo_documento == TipoDocumento::ResumenFinanciero;
            // Finds the column by its header and stops at the first match, so with repeated
            // headers the first one decides. If no header matches, the indicators are still added,
            // and the compiler later shows them as "N/D".
            for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) {
                if (tabla.encabezados[c] != *m) continue;
                moneda = moneda || tabla.tipo_columna(c) == tabro::TipoColumna::Moneda;
                break;
            }
            const std::string prefijo = moneda ? comun::simbolo_moneda(tabla) : std::string();
            kpis.push_back({"Total " + *m, ModoKpiReporte::suma_columna(*m), prefijo, ""});
            kpis.push_back({"Promedio " + *m, ModoKpiReporte::promedio_columna(*m), prefijo, ""});
        }
        // Skips the secondary metric when it is the same column as the main one, which would
        // repeat its total. With no main metric the two differ, so the secondary total is still
        // added. It carries no currency prefix.
        if (col_metrica_secundaria && col_metrica_secundaria != m) {
            const std::string& s = *col_metrica_secundaria;
            kpis.push_back({"Total " + s, ModoKpiReporte::suma_columna(s), "", ""});
        }
        comun::agregar_bloque(p, Sec::ResumenKpis{"Indicadores Clave de Rendimiento", std::move(kpis)});
    }
    if (incluir_destacado) {
        comun::agregar_bloque(p, Sec::DestacadoCallout{std::string(f.titulo_destacado), f.nivel_destacado,
                                                       std::string(f.contenido_destacado)});
    }
    if (incluir_tabla_agrupada && col_categoria) {
        // Without a metric the block counts rows per group. Conteo is the one aggregation the
        // compiler accepts without a value column; another would turn the section into a notice.
        // Up to 12 groups are listed.
        comun::agregar_bloque(p, Sec::TablaAgrupada{"Desglose por " + *col_categoria, *col_categoria, m,
                                                    m ? AgregacionReporte::Suma : AgregacionReporte::Conteo, 12, true});
    }
    if (incluir_calidad) comun::agregar_bloque(p, Sec::CalidadDeDatos{"Auditoría de Calidad e Integridad", 24});
    if (incluir_muestra) {
        // The compact layout shows 25 rows and the others 15. The empty column list makes the
        // compiler take the first columns of the table, up to ten.
        comun::agregar_bloque(
            p, Sec::MuestraTabular{"Muestra de Registros", densidad == DensidadReporte::Compacta ? 25u : 15u, {}});
    }
    if (incluir_conclusiones) {
        comun::agregar_bloque(p, Sec::NotaConclusiones{"Conclusiones y Siguientes Pasos",
                                                       "Documento generado localmente con datos verificados en Velto "
                                                       "Dossa. Ajusta observaciones, responsables y recomendaciones "
                                                       "antes de distribuir."});
    }
    if (incluir_firmas) {
        // Uses p.autor and p.organizacion rather than the raw answers, so a blank answer is signed
        // with the same default text that the template carries.
        comun::agregar_bloque(p, Sec::FirmasAprobacion{"Firmas y Validación Formal",
                                                       {{p.autor, "Elaboró / Analista", p.organizacion},
                                                        {"Dirección / Gerencia", "Revisó y Aprobó", p.organizacion}}});
    }
    // Must come after the last block is added, because the text is generated from p as it stands
    // here. A block appended later would show in block mode but be missing from the code.
    p.codigo_latex_documento = generar_codigo_latex_desde_bloques(p, tabla);
    // The template carries both the blocks and their text. This flag picks which of the two
    // compilar_reporte evaluates.
    p.modo_codigo_latex = abrir_modo_codigo;
    return p;
}

}  // namespace dossa
