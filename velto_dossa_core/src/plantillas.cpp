// The built-in templates: the default one, a ready-made template per template kind shaped
// to the table, and the column suggestion both they and the wizard use.
#include "velto_dossa_core/modelo.hpp"

#include "plantillas_comun.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace dossa {

namespace {

// Only the first 1500 rows feed the column suggestion. A category or number that first appears
// further down has no effect on it.
constexpr std::size_t kFilasMuestra = 1500;
// Cap on the distinct values kept per column, which bounds memory on long tables. It has to stay
// above kMaxCategorias: a column with 500 different values stops at 80, which is still over 40 and
// so still rejected as a category.
constexpr std::size_t kMaxDistintos = 80;
constexpr std::size_t kMinCategorias = 2;
constexpr std::size_t kMaxCategorias = 40;
constexpr std::size_t kCategoriasIdeales = 8;

bool declarada_numerica(tabro::TipoColumna t) {
    return t == tabro::TipoColumna::Numero || t == tabro::TipoColumna::Moneda || t == tabro::TipoColumna::Porcentaje;
}

// The "id" test is a prefix match on the lower-cased header, while the others match anywhere in
// it. A match does not exclude a column; it only keeps it from being the first choice for the main
// metric.
bool parece_identificador(std::string_view encabezado) {
    const std::string m = tabro::a_minusculas(encabezado);
    const std::string_view s = m;
    return s.starts_with("id") || s.find("codigo") != s.npos || s.find("código") != s.npos ||
           s.find("sku") != s.npos;
}

// Gives numbers a text form so they can share one set with text cells. Values that agree to four
// decimals count as one: 1.00001 and 1.00002 both become "1.0000". The buffer holds the longest
// finite double, which has 309 integer digits plus sign, point and decimals.
std::string con_cuatro_decimales(double x) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
}

struct TextosTipo {
    // Ends in a dash and a space because the table name is appended straight after it.
    std::string_view titulo;
    std::string_view introduccion;
};

// In the order of EstiloPlantillaReporte.
constexpr TextosTipo kTextosTipo[] = {
    {"Reporte Ejecutivo — ",
     "Síntesis gerencial con los indicadores clave de rendimiento, desglose por categorías prioritarias y estado "
     "general de la información."},
    {"Auditoría de Calidad de Datos — ",
     "Evaluación detallada de completitud, tipos detectados, valores vacíos y cardinalidad por columna para "
     "asegurar integridad operativa."},
    {"Resumen Operativo — ",
     "Vista concisa para revisión diaria con volúmenes, métricas principales y registro muestral de operación."},
    {"Informe Financiero — ",
     "Consolidación numérica y monetaria de los resultados acumulados, ticket promedio y distribución por "
     "segmento."},
};

constexpr std::string_view kTituloDefecto = "Reporte Ejecutivo Velto";
constexpr std::string_view kSubtituloDefecto = "Informe generado sin conexión con Velto Dossa";
using comun::kAutorDefecto;
using comun::kOrganizacionDefecto;
constexpr std::string_view kPieDefecto = "Generado con Velto Dossa";
constexpr std::string_view kIntroduccionDefecto =
    "Resumen estructurado de métricas, agrupaciones y auditoría sobre el conjunto de datos activo.";
constexpr std::string_view kAsuntoDefecto = "Entrega de Reporte Ejecutivo — Velto Dossa";
constexpr std::string_view kTablaSinNombre = "Tabla Activa";
constexpr std::string_view kTituloKpis = "Indicadores Principales";
constexpr std::string_view kTituloCalidadAuditoria = "Perfilado y Completitud por Columna";
constexpr std::string_view kTituloCalidad = "Calidad y Completitud de Columnas";
constexpr std::string_view kTituloMuestra = "Muestra de Registros";
constexpr std::string_view kTituloConclusiones = "Conclusiones y Recomendaciones";
constexpr std::string_view kTextoConclusiones =
    "Documento generado con información verificada dentro de la Suite Velto. Agrega aquí tus observaciones "
    "ejecutivas antes de exportar a PDF o compartir por correo.";

}  // namespace

namespace comun {

std::string nombre_tabla_o(const TablaDatos& tabla, std::string_view sin_nombre) {
    if (tabro::recortar(tabla.nombre_archivo).empty()) return std::string(sin_nombre);
    return tabla.nombre_archivo;
}

std::string simbolo_moneda(const TablaDatos& tabla) {
    const std::string_view s = tabro::recortar(tabla.simbolo_moneda);
    return s.empty() ? std::string(tabro::simbolo_moneda_por_defecto()) : std::string(s);
}

std::string texto_o(std::string_view texto, std::string_view en_blanco) {
    return std::string(tabro::recortar(texto).empty() ? en_blanco : texto);
}

// The id comes from the template's own sequence, so the order of calls fixes both a block's
// position and its id. A hidden block takes an id as well.
void agregar_bloque(PlantillaVdss& p, SeccionReporte::Variante seccion, bool visible) {
    BloqueReporte b;
    b.id = p.nuevo_id_bloque();
    b.visible = visible;
    b.seccion.variante = std::move(seccion);
    p.bloques.push_back(std::move(b));
}

std::vector<KpiReporte> kpis_fijos() {
    return {
        {"Total de Registros", ModoKpiReporte::conteo_filas(), "", ""},
        {"Completitud Global", ModoKpiReporte::completitud_global(), "", "%"},
    };
}

}  // namespace comun

// Classifies each column from its declared type and sampled cells. Numeric columns compete for the
// two metric slots, where the first to qualify wins, and the rest compete for the category slot by
// score. Any slot may stay empty, so callers must test each one before use.
SugerenciaColumnas sugerir_columnas(const TablaDatos& tabla) {
    SugerenciaColumnas s;
    const std::size_t filas = std::min(tabla.filas.size(), kFilasMuestra);
    std::size_t mejor_puntaje = 0;
    for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) {
        std::size_t textos = 0;
        std::size_t numeros = 0;
        std::unordered_set<std::string> distintos;
        for (std::size_t f = 0; f < filas; ++f) {
            const tabro::ValorCelda& v = tabla.celda(f, c);
            if (v.es_texto()) {
                const std::string_view t = tabro::recortar(v.como_texto());
                // Blank text counts neither as text nor as a distinct value, so a half-filled
                // column is judged by its filled cells alone.
                if (t.empty()) continue;
                ++textos;
                if (distintos.size() < kMaxDistintos) distintos.emplace(t);
            } else if (v.es_numero() && std::isfinite(v.como_numero())) {
                ++numeros;
                if (distintos.size() < kMaxDistintos) distintos.insert(con_cuatro_decimales(v.como_numero()));
            }
        }
        // A declared numeric type wins whatever the cells hold. Otherwise numbers must at least
        // equal texts: 6 and 6 is numeric, 5 and 6 is not. Requiring one number keeps a column
        // with no usable cells from passing as 0 >= 0.
        const bool numerica = declarada_numerica(tabla.tipo_columna(c)) || (numeros > 0 && numeros >= textos);
        if (numerica) {
            // An identifier-like header falls through to the secondary slot. With numeric headers
            // ID, Importe, Costo, ID becomes secondary, Importe becomes principal and Costo finds
            // both slots taken.
            if (!parece_identificador(tabla.encabezados[c]) && !s.principal) {
                s.principal = c;
            } else if (!s.secundaria) {
                s.secundaria = c;
            }
            continue;
        }
        const std::size_t k = distintos.size();
        // One value gives nothing to group by, and more than 40 gives too many groups.
        if (k < kMinCategorias || k > kMaxCategorias) continue;
        // Distance from the ideal of 8, branched because the operands are unsigned: k = 5 scores 3
        // and k = 12 scores 4.
        const std::size_t puntaje = k > kCategoriasIdeales ? k - kCategoriasIdeales : kCategoriasIdeales - k;
        // Lower is better, and the strict comparison keeps the leftmost column on a tie: 6 and 10
        // values both score 2, so the earlier one stays. The first candidate is taken without
        // looking at mejor_puntaje, which starts at 0 and would otherwise beat everything.
        if (!s.categoria || puntaje < mejor_puntaje) {
            s.categoria = c;
            mejor_puntaje = puntaje;
        }
    }
    // Reached with a value when the only numeric columns look like identifiers. Principal and
    // secondary then name the same column, so a caller using both must allow for equal indices.
    if (!s.principal) s.principal = s.secundaria;
    return s;
}

PlantillaVdss PlantillaVdss::por_defecto() {
    PlantillaVdss p;
    p.version = kVersionSoportada;
    p.titulo = kTituloDefecto;
    p.subtitulo = kSubtituloDefecto;
    p.organizacion = kOrganizacionDefecto;
    p.autor = kAutorDefecto;
    p.pie_pagina = kPieDefecto;
    p.bloques.push_back({"sec-1", true, {SeccionReporte::PortadaYResumen{std::string(kIntroduccionDefecto), true}}});
    p.accion_salida.correo_asunto = kAsuntoDefecto;
    // The cover above already uses "sec-1", so the sequence has to start past it or ids would
    // repeat.
    p.siguiente_secuencia = 2;
    return p;
}

PlantillaVdss PlantillaVdss::predeterminada_por_tipo(EstiloPlantillaReporte estilo, const TablaDatos& tabla) {
    using Sec = SeccionReporte;
    PlantillaVdss p = por_defecto();
    p.estilo = estilo;
    // Drops the default cover so that one with this kind's introduction can replace it. The
    // sequence is not rewound and stays at 2.
    p.bloques.clear();
    // The enumerator's value is the row index, so kTextosTipo needs one row per enumerator, in the
    // same order.
    const TextosTipo& textos = kTextosTipo[static_cast<std::size_t>(estilo)];
    p.titulo = std::string(textos.titulo) + comun::nombre_tabla_o(tabla, kTablaSinNombre);

    const SugerenciaColumnas sug = sugerir_columnas(tabla);
    std::optional<std::string> metrica;
    std::optional<std::string> categoria;
    if (sug.principal) metrica = tabla.encabezados[*sug.principal];
    if (sug.categoria) categoria = tabla.encabezados[*sug.categoria];
    const bool auditoria = estilo == EstiloPlantillaReporte::AuditoriaCalidad;

    comun::agregar_bloque(p, Sec::PortadaYResumen{std::string(textos.introduccion), true});

    std::vector<KpiReporte> kpis = comun::kpis_fijos();
    if (metrica) {
        // metrica is set only when sug.principal is, so the index exists here. The financial kind
        // shows a currency prefix even on a plain number column.
        const bool moneda = tabla.tipo_columna(*sug.principal) == tabro::TipoColumna::Moneda ||
                            estilo == EstiloPlantillaReporte::ResumenFinanciero;
        const std::string prefijo = moneda ? comun::simbolo_moneda(tabla) : std::string();
        kpis.push_back({"Total " + *metrica, ModoKpiReporte::suma_columna(*metrica), prefijo, ""});
        kpis.push_back({"Promedio " + *metrica, ModoKpiReporte::promedio_columna(*metrica), prefijo, ""});
    }
    comun::agregar_bloque(p, Sec::ResumenKpis{std::string(kTituloKpis), std::move(kpis)});

    // The audit kind puts data quality ahead of the grouping; the other kinds add it after, with a
    // smaller figure.
    if (auditoria) comun::agregar_bloque(p, Sec::CalidadDeDatos{std::string(kTituloCalidadAuditoria), 24});
    if (categoria) {
        // Without a metric there is nothing to add up, so the table counts rows per category and
        // its value column stays empty.
        comun::agregar_bloque(p, Sec::TablaAgrupada{"Desglose por " + *categoria, *categoria, metrica,
                                                    metrica ? AgregacionReporte::Suma : AgregacionReporte::Conteo,
                                                    10, true});
    }
    if (!auditoria) {
        // Outside the executive kind the block is still added, but hidden, so it exists in the
        // template and can be shown later.
        comun::agregar_bloque(p, Sec::CalidadDeDatos{std::string(kTituloCalidad), 18},
                              estilo == EstiloPlantillaReporte::EjecutivoCorporativo);
    }
    const std::uint64_t filas_muestra = estilo == EstiloPlantillaReporte::OperativoCompacto ? 25 : 15;
    comun::agregar_bloque(p, Sec::MuestraTabular{std::string(kTituloMuestra), filas_muestra, {}});
    comun::agregar_bloque(p, Sec::NotaConclusiones{std::string(kTituloConclusiones), std::string(kTextoConclusiones)});
    return p;
}

}  // namespace dossa
