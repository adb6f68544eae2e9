// The report compiler: the template's visible blocks (or its whole markup document in code
// mode) evaluated over the table into sections whose numbers and texts are final.
// Column profiles are the costly part on large tables: each column is profiled at most
// once per compilation, whichever sections and indicators ask for it.
#include "velto_dossa_core/compilador.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_engine/evaluador.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dossa {

namespace {

// A compilation gathers the template, the table, the linked tables and the cached calculations in
// a Contexto, then takes one of two paths: block by block, or the whole markup document at once.
// Either path appends finished sections to the ReporteCompilado and titles to its table of
// contents. A problem with a column or a formula becomes a visible text or notice in its place, so
// the rest of the report still compiles. CacheCompilacion keeps the calculations between
// compilations while the table has the same cells. CacheCompilacion::Datos::preparar must
// therefore run before anything else reads the cache.
constexpr std::string_view kTituloPorDefecto = "Reporte Velto";
constexpr std::string_view kFuenteEnMemoria = "Tabla en memoria";
// Upper limits for the sizes a template may ask for. They are applied through acotar, so a
// template with a huge "top_n" or "max_filas" still gives a bounded report.
constexpr std::uint64_t kMaxGrupos = 50;
constexpr std::uint64_t kMaxColumnasCalidad = 100;
constexpr std::uint64_t kMaxFilasMuestra = 120;
constexpr std::size_t kColumnasMuestraPorDefecto = 10;

// Brings a requested size into 1..hasta. With hasta 50, a request of 0 gives 1, 12 stays 12 and
// 200 gives 50, so a block set to zero still shows one row.
std::uint64_t acotar(std::uint64_t v, std::uint64_t hasta) { return std::clamp<std::uint64_t>(v, 1, hasta); }

using detalle::en_blanco;

// Joins the three parts with a single allocation. It adds no quotes itself: they belong to inicio
// and fin, which is why it also serves for the "fx: " prefix.
std::string entre_comillas(std::string_view inicio, std::string_view valor, std::string_view fin) {
    std::string r;
    r.reserve(inicio.size() + valor.size() + fin.size());
    r += inicio;
    r += valor;
    r += fin;
    return r;
}

}  // namespace

// What one cache remembers about the last table it saw. The table copy, the completeness and the
// calculations belong together, and preparar replaces or clears them as a set.
struct CacheCompilacion::Datos {
    // Sharing the blocks of the table everything below was computed over.
    std::optional<TablaDatos> tabla;
    std::optional<double> completitud;
    std::optional<CalculosLocales> calculos;
    std::size_t calculos_olvidados = 0;  // worked out over tables since left behind

    // Counts across table changes: the amount carried over from earlier tables plus that of the
    // current calculations, if there are any.
    std::size_t total_calculos() const { return calculos_olvidados + (calculos ? calculos->calculos() : 0); }

    // Same cells: rows that point into the same blocks, same headers and types.
    bool es_la_misma(const TablaDatos& t) const {
        // The cheap comparisons go first. The equal row counts checked here are also what lets the
        // loop below advance both iterators while testing only one for the end.
        if (!tabla || tabla->filas.size() != t.filas.size() || tabla->encabezados != t.encabezados ||
            tabla->tipos_columnas != t.tipos_columnas || tabla->simbolo_moneda != t.simbolo_moneda ||
            tabla->nombre_archivo != t.nombre_archivo)
            return false;
        auto a = tabla->filas.begin();
        // Compares the address and length of each row, not the cell contents. The cost grows with
        // the rows and not with the cells, and a table with equal values in other blocks counts as
        // different.
        for (auto b = t.filas.begin(); b != t.filas.end(); ++a, ++b)
            if (a->data() != b->data() || a->size() != b->size()) return false;
        return true;
    }

    // The calculations over `t`: those learnt over the same cells, or new ones.
    CalculosLocales& preparar(const TablaDatos& t) {
        if (es_la_misma(t)) {
            // The stored results are kept, but the calculations are handed the table of this call,
            // which may be another object than the one they were created with.
            calculos->leer_de(t);
            return *calculos;
        }
        // The total has to be taken before emplace below, which destroys the old calculations
        // along with their own count.
        calculos_olvidados = total_calculos();
        tabla = t;
        // Completeness belongs to the previous table. Left in place, it would be reported for the
        // new one, since compilar_reporte computes it only when it is empty.
        completitud.reset();
        return calculos.emplace(t);
    }
};

CacheCompilacion::CacheCompilacion() : d_(std::make_unique<Datos>()) {}
// Defined here because destroying the unique_ptr needs the complete Datos type.
CacheCompilacion::~CacheCompilacion() = default;
CacheCompilacion::CacheCompilacion(CacheCompilacion&&) noexcept = default;
CacheCompilacion& CacheCompilacion::operator=(CacheCompilacion&&) noexcept = default;

// Drops the table copy and the results but carries the running count over, so the number given by
// calculos() does not fall.
void CacheCompilacion::vaciar() {
    // Read before d_ is replaced, because the count lives in the object about to be destroyed.
    const std::size_t calculos = this->calculos();
    d_ = std::make_unique<Datos>();
    d_->calculos_olvidados = calculos;
}

// A cache that has been moved from holds no Datos, and reports zero.
std::size_t CacheCompilacion::calculos() const noexcept { return d_ ? d_->total_calculos() : 0; }

namespace {

// What the section builders share during one compilation. It owns nothing but the completeness
// figure, so the referenced objects must outlive it. calculos is not const because asking for a
// profile or a grouping may store it for later sections.
struct Contexto {
    const PlantillaVdss& plantilla;
    const TablaDatos& tabla;
    const tabro::TablasEnlazadas& enlaces;
    double completitud;
    CalculosTabla& calculos;
};

// Shared by the sum and average indicators, with promedio choosing the figure. Each failure gives
// "N/D" and its own detail: the column is missing, it has no profile, or it has no numeric values.
// Prefix and suffix are added only to a real figure, so "N/D" never carries a currency symbol.
KpiCompilado kpi_columna(const KpiReporte& kpi, Contexto& cx, bool promedio) {
    KpiCompilado k{kpi.titulo, {}, {}};
    const std::string& nombre = kpi.modo.texto;
    const std::optional<std::size_t> col = cx.tabla.indice_columna(nombre);
    if (!col) return {kpi.titulo, "N/D", entre_comillas("Columna '", nombre, "' no encontrada")};
    const std::optional<tabro::PerfilColumna>& perfil = cx.calculos.perfil(*col);
    if (!perfil) return {kpi.titulo, "N/D", "Sin datos en columna"};
    const std::optional<double>& cifra = promedio ? perfil->promedio : perfil->suma;
    if (!cifra) return {kpi.titulo, "N/D", entre_comillas("'", nombre, "' no contiene valores numéricos")};
    k.valor = kpi.prefijo + tabro::formatear_numero_miles(*cifra, 2) + kpi.sufijo;
    k.detalle = std::to_string(perfil->numericas) + " valores numéricos en " + nombre;
    return k;
}

// Calls the evaluator directly instead of going through cx.calculos. This matters because a
// formula can also depend on the linked tables, which are not part of the comparison that keeps
// the cache.
KpiCompilado kpi_formula(const KpiReporte& kpi, const Contexto& cx) {
    const std::string_view formula = tabro::recortar(kpi.modo.texto);
    if (formula.empty()) return {kpi.titulo, "—", "Fórmula sin definir"};
    const tabro::ResultadoFormula r = tabro::evaluar_formula_texto(kpi.modo.texto, cx.tabla, cx.enlaces);
    if (!r) return {kpi.titulo, "Error", r.error().mensaje()};
    // Only finite numbers get the two-decimal format. Texts, infinities and NaN use the result's
    // own display text. Prefix and suffix are added in both cases.
    std::string valor = r->es_numero() && std::isfinite(r->como_numero())
                            ? tabro::formatear_numero_miles(r->como_numero(), 2)
                            : r->texto_mostrado();
    return {kpi.titulo, kpi.prefijo + valor + kpi.sufijo, entre_comillas("fx: ", formula, "")};
}

KpiCompilado valor_kpi(const KpiReporte& kpi, Contexto& cx) {
    using Tipo = ModoKpiReporte::Tipo;
    switch (kpi.modo.tipo) {
        case Tipo::ConteoFilas:
            return {kpi.titulo, kpi.prefijo + tabro::formatear_numero_miles(double(cx.tabla.filas.size()), 0) + kpi.sufijo,
                    std::to_string(cx.tabla.columnas()) + " columnas analizadas"};
        case Tipo::CompletitudGlobal:
            // An empty suffix becomes "%", while a suffix set in the template replaces it.
            return {kpi.titulo,
                    kpi.prefijo + tabro::formatear_numero_miles(cx.completitud, 1) +
                        (kpi.sufijo.empty() ? std::string("%") : kpi.sufijo),
                    "Celdas no vacías en toda la tabla"};
        case Tipo::SumaColumna: return kpi_columna(kpi, cx, false);
        case Tipo::PromedioColumna: return kpi_columna(kpi, cx, true);
        case Tipo::FormulaFx: return kpi_formula(kpi, cx);
    }
    // Reached only if tipo holds a value that none of the cases names, for example after a bad
    // cast.
    return {kpi.titulo, "—", {}};
}

// Checks the group column, then the value column, then the aggregation, and returns a notice under
// the block's title at the first problem. The section thus keeps its place and its entry in the
// table of contents.
SeccionCompilada agrupada(const seccion::TablaAgrupada& b, Contexto& cx) {
    auto aviso = [&](std::string m) { return SeccionCompilada{compilada::Aviso{b.titulo, std::move(m)}}; };
    const std::optional<std::size_t> col = cx.tabla.indice_columna(b.col_vudiv);
    if (!col) return aviso(entre_comillas("No existe la columna de agrupación '", b.col_vudiv, "'."));
    std::optional<std::size_t> col_valor;
    // A blank column name counts as no value column, the same as an absent one. This is accepted
    // only for Conteo; other aggregations need something to add up or compare.
    const bool con_valor = b.col_valor && !en_blanco(*b.col_valor);
    if (con_valor) {
        col_valor = cx.tabla.indice_columna(*b.col_valor);
        if (!col_valor) return aviso(entre_comillas("No existe la columna de valor '", *b.col_valor, "'."));
    } else if (b.agregacion != AgregacionReporte::Conteo) {
        return aviso("Selecciona una columna numérica de valor para esta agregación.");
    }
    // The cast relies on both enumerations giving the same value to each aggregation. Reordering
    // one alone would silently calculate something else.
    const auto agregacion = static_cast<tabro::AgregacionCruceTabla>(b.agregacion);
    const std::optional<tabro::ResultadoCruce>& cruce = cx.calculos.cruce(*col, col_valor, agregacion);
    if (!cruce) return aviso("No se pudo calcular la tabla agrupada.");

    compilada::TablaAgrupada s;
    s.titulo = b.titulo;
    s.col_vudiv = b.col_vudiv;
    // The label uses the table's own header. Dereferencing col_valor is valid because con_valor
    // without a matching column has already returned.
    s.etiqueta_valor = con_valor ? std::string(tabro::nombre_visible(agregacion)) + " de " + cx.tabla.encabezados[*col_valor]
                                 : std::string("Conteo");
    // Taken from the whole grouping before the rows are cut. With more groups than top_n, the rows
    // shown need not add up to it.
    s.total = cruce->total;
    s.incluir_barras_visuales = b.incluir_barras_visuales;
    // With 30 groups and top_n 12 this is 12, and with top_n 200 the limit of 50 applies first,
    // leaving 30. Rows keep the order in which the grouping gives them.
    const std::size_t n = std::min<std::size_t>(cruce->filas.size(), acotar(b.top_n, kMaxGrupos));
    s.filas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const tabro::FilaCruce& f = cruce->filas[i];
        s.filas.push_back({f.vudiv, f.conteo, f.valor});
    }
    return {std::move(s)};
}

// Summarizes a column by the first information it has: the numeric range, then the date range,
// then the most frequent text with its count, and a dash if none exists. A range needs both of its
// ends.
std::string rango_top(const tabro::PerfilColumna& p) {
    if (p.minimo && p.maximo)
        return tabro::formatear_numero_miles(*p.minimo, 2) + " .. " + tabro::formatear_numero_miles(*p.maximo, 2);
    if (p.fecha_minima && p.fecha_maxima) return *p.fecha_minima + " .. " + *p.fecha_maxima;
    if (!p.frecuentes.empty())
        return "Frec.: " + p.frecuentes.front().texto + " (" + std::to_string(p.frecuentes.front().conteo) + ")";
    return "—";
}

SeccionCompilada calidad(const seccion::CalidadDeDatos& b, Contexto& cx) {
    compilada::Calidad s;
    s.titulo = b.titulo;
    // The limit counts columns of the table, not rows written. A column without a profile is
    // skipped below and not replaced by a later one.
    const std::size_t n = std::min<std::size_t>(cx.tabla.columnas(), acotar(b.max_columnas, kMaxColumnasCalidad));
    for (std::size_t c = 0; c < n; ++c) {
        const std::optional<tabro::PerfilColumna>& p = cx.calculos.perfil(c);
        if (!p) continue;
        FilaCalidad f;
        f.columna = cx.tabla.encabezados[c];
        f.tipo = std::string(tabro::nombre_visible(cx.tabla.tipo_columna(c)));
        const std::size_t t = p->total_filas;
        const std::size_t e = p->vacias;
        // A column with no rows counts as complete, which also avoids dividing by zero. For 200
        // rows with 10 empty the result is 190 / 200 * 100 = 95. The e > t test keeps the unsigned
        // subtraction from wrapping around.
        f.completitud = t == 0 ? 100.0 : double(e > t ? 0 : t - e) / double(t) * 100.0;
        f.vacios = e;
        f.unicos = p->valores_unicos;
        f.rango_top = rango_top(*p);
        s.filas.push_back(std::move(f));
    }
    return {std::move(s)};
}

SeccionCompilada muestra(const seccion::MuestraTabular& b, const Contexto& cx) {
    std::vector<std::size_t> columnas;
    if (!b.columnas_incluidas.empty()) {
        // Names that the table lacks are dropped without a notice, and the remaining columns
        // follow the order of the list. If none is found the result is the notice below, not the
        // default columns, which are used only for an empty list.
        for (const std::string& nombre : b.columnas_incluidas)
            if (std::optional<std::size_t> c = cx.tabla.indice_columna(nombre)) columnas.push_back(*c);
    } else {
        for (std::size_t c = 0; c < std::min(cx.tabla.columnas(), kColumnasMuestraPorDefecto); ++c) columnas.push_back(c);
    }
    if (columnas.empty()) return {compilada::Aviso{b.titulo, "No hay columnas válidas para mostrar en la muestra."}};

    compilada::Muestra s;
    s.titulo = b.titulo;
    for (std::size_t c : columnas) s.encabezados.push_back(cx.tabla.encabezados[c]);
    const std::size_t n = std::min<std::size_t>(cx.tabla.filas.size(), acotar(b.max_filas, kMaxFilasMuestra));
    s.filas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& fila = cx.tabla.filas[i];
        std::vector<std::string> textos;
        textos.reserve(columnas.size());
        // A row may be shorter than the header. Its missing cells become empty texts, so each
        // sample row has as many entries as there are headers.
        for (std::size_t c : columnas) textos.push_back(c < fila.size() ? fila[c].texto_mostrado() : std::string());
        s.filas.push_back(std::move(textos));
    }
    // The size of the full table, so that a reader of the section can tell how much the sample
    // leaves out.
    s.total_filas = cx.tabla.filas.size();
    return {std::move(s)};
}

// Walks the blocks in template order, and each visible one gives exactly one section. Titles enter
// the table of contents before the section is built, so a block that ends as a notice is listed
// too. Covers and page breaks add no title.
void compilar_bloques(Contexto& cx, ReporteCompilado& r) {
    auto al_indice = [&](const std::string& t) { r.indice_contenido.push_back(t); };
    for (const BloqueReporte& bloque : cx.plantilla.bloques) {
        // Skipped before anything is evaluated, so a hidden block costs no calculations and leaves
        // no entry in the table of contents.
        if (!bloque.visible) continue;
        SeccionCompilada s = std::visit(
            [&]<class B>(const B& b) -> SeccionCompilada {
                if constexpr (std::is_same_v<B, seccion::PortadaYResumen>) {
                    const bool con_nombre = !en_blanco(cx.tabla.nombre_archivo);
                    return {compilada::Portada{b.texto_introduccion,
                                               con_nombre ? cx.tabla.nombre_archivo : std::string(kFuenteEnMemoria),
                                               cx.tabla.filas.size(), cx.tabla.columnas(), cx.completitud,
                                               b.mostrar_metadatos}};
                } else if constexpr (std::is_same_v<B, seccion::ResumenKpis>) {
                    al_indice(b.titulo);
                    compilada::Kpis k{b.titulo, {}};
                    k.valores.reserve(b.kpis.size());
                    for (const KpiReporte& kpi : b.kpis) k.valores.push_back(valor_kpi(kpi, cx));
                    return {std::move(k)};
                } else if constexpr (std::is_same_v<B, seccion::TablaAgrupada>) {
                    al_indice(b.titulo);
                    return agrupada(b, cx);
                } else if constexpr (std::is_same_v<B, seccion::CalidadDeDatos>) {
                    al_indice(b.titulo);
                    return calidad(b, cx);
                } else if constexpr (std::is_same_v<B, seccion::MuestraTabular>) {
                    al_indice(b.titulo);
                    return muestra(b, cx);
                } else if constexpr (std::is_same_v<B, seccion::NotaConclusiones>) {
                    al_indice(b.titulo);
                    return {compilada::Nota{b.titulo, b.contenido}};
                } else if constexpr (std::is_same_v<B, seccion::DestacadoCallout>) {
                    al_indice(b.titulo);
                    return {compilada::Destacado{b.titulo, b.contenido, b.nivel}};
                } else if constexpr (std::is_same_v<B, seccion::FirmasAprobacion>) {
                    al_indice(b.titulo);
                    return {compilada::Firmas{b.titulo, b.firmantes}};
                } else if constexpr (std::is_same_v<B, seccion::SaltoPagina>) {
                    return {compilada::SaltoPagina{}};
                } else {
                    // Stops the build if a new kind of section is added to the variant without a
                    // branch of its own here.
                    static_assert(std::is_same_v<B, seccion::BloqueLatex>);
                    // A markup block is listed only when its title is both shown and not blank, so
                    // that the table of contents does not point at a heading the reader cannot
                    // see.
                    if (b.mostrar_titulo && !en_blanco(b.titulo)) al_indice(b.titulo);
                    return {compilada::BloqueLatex{
                        b.titulo,
                        renderizar_codigo_latex(b.codigo, cx.plantilla, cx.tabla, cx.enlaces, cx.completitud,
                                                &cx.calculos),
                        b.mostrar_titulo}};
                }
            },
            bloque.seccion.variante);
        r.secciones.push_back(std::move(s));
    }
}

// Gives one section holding the whole document. When the document text is blank it is generated
// from the blocks first, so switching an untouched template to code mode does not yield an empty
// report.
void compilar_codigo(Contexto& cx, ReporteCompilado& r) {
    const PlantillaVdss& p = cx.plantilla;
    const std::string fuente = en_blanco(p.codigo_latex_documento) ? generar_codigo_latex_desde_bloques(p, cx.tabla)
                                                                   : p.codigo_latex_documento;
    std::vector<ElementoLatex> elementos =
        renderizar_codigo_latex(fuente, p, cx.tabla, cx.enlaces, cx.completitud, &cx.calculos);
    // Headings of level 1 and 2 enter the table of contents, and deeper ones stay out. This loop
    // has to run before elementos is moved into the section.
    for (const ElementoLatex& e : elementos)
        if (const auto* t = std::get_if<ElementoLatex::Titulo>(&e.variante); t && t->nivel <= 2)
            r.indice_contenido.push_back(t->texto);
    r.secciones.push_back({compilada::BloqueLatex{p.titulo, std::move(elementos), false}});
}

}  // namespace

// Percentage of filled cells over rows times columns. Cells that a short row lacks count as empty,
// and cells beyond the last column are ignored. For two rows of three columns, one full and one
// with a single value, it gives 4 / 6, about 66.7. A table without rows or columns counts as 100.
double completitud_global(const TablaDatos& tabla) {
    const std::size_t r = tabla.filas.size();
    const std::size_t c = tabla.columnas();
    if (r == 0 || c == 0) return 100.0;
    std::uint64_t llenas = 0;
    for (const auto& fila : tabla.filas) {
        const std::size_t n = std::min(fila.size(), c);
        for (std::size_t j = 0; j < n; ++j) llenas += fila[j].es_vacia() ? 0 : 1;
    }
    // The factors are converted before multiplying, so the product cannot overflow an integer on
    // very large tables.
    return double(llenas) / (double(r) * double(c)) * 100.0;
}

// Evaluates one indicator outside a report. The template in the context can be empty because no
// indicator mode reads it. The completeness comes from the caller, and the calculations last only
// for this call, so evaluating many indicators this way shares no profiles between them.
KpiCompilado calcular_valor_kpi(const KpiReporte& kpi, const TablaDatos& tabla, const tabro::TablasEnlazadas& enlaces,
                                double completitud) {
    PlantillaVdss vacia;
    CalculosLocales calculos(tabla);
    Contexto cx{vacia, tabla, enlaces, completitud, calculos};
    return valor_kpi(kpi, cx);
}

ReporteCompilado compilar_reporte(const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  std::span<const tabro::TablaEnlazada> tablas_enlazadas) {
    // A cache for this call alone: sections share profiles within the report, and nothing is kept
    // afterwards. Callers that compile repeatedly should pass their own.
    CacheCompilacion cache;
    return compilar_reporte(plantilla, tabla, tablas_enlazadas, cache);
}

ReporteCompilado compilar_reporte(const PlantillaVdss& plantilla, const TablaDatos& tabla,
                                  std::span<const tabro::TablaEnlazada> tablas_enlazadas, CacheCompilacion& cache) {
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(tablas_enlazadas);
    CacheCompilacion::Datos& datos = *cache.d_;
    // Must come before the completeness is consulted, since it clears the figure when the table
    // has changed.
    CalculosLocales& calculos = datos.preparar(tabla);
    if (!datos.completitud) datos.completitud = completitud_global(tabla);
    Contexto cx{plantilla, tabla, enlaces, *datos.completitud, calculos};

    ReporteCompilado r;
    // Only a blank title is replaced. The other texts are copied as they are, even when empty.
    r.titulo = en_blanco(plantilla.titulo) ? std::string(kTituloPorDefecto) : plantilla.titulo;
    r.subtitulo = plantilla.subtitulo;
    r.organizacion = plantilla.organizacion;
    r.autor = plantilla.autor;
    r.pie_pagina = plantilla.pie_pagina;
    r.ruta_logo = plantilla.ruta_logo;
    r.estilo = plantilla.estilo;
    r.orientacion = plantilla.orientacion;
    r.mostrar_numero_pagina = plantilla.mostrar_numero_pagina;
    r.estilo_doc = plantilla.estilo_doc;
    // The modes exclude each other: in code mode the blocks matter only as the source of a blank
    // document.
    if (plantilla.modo_codigo_latex) {
        compilar_codigo(cx, r);
    } else {
        compilar_bloques(cx, r);
    }
    return r;
}

}  // namespace dossa
