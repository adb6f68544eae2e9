// What a card shows: the entry point, the KPI card and the kinds built on the grouping of
// a category column (bars, Pareto, doughnut, pivot table).
#include "widgets_comun.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_engine/evaluador.hpp"

#include <memory>
#include <unordered_set>

namespace vanta {

namespace {

using namespace detalle;

// The total belongs to the whole grouping. Callers may cut grupos down afterwards, but total still
// covers the groups that were removed.
struct Agrupacion {
    std::vector<VudivAgregado> grupos;  // largest value first
    double total = 0;
    std::string etiqueta;
};

// Shared first step of the bar, Pareto, doughnut and pivot cards. It gives either the groups or a
// finished error card, and each caller tests for the card first and returns it unchanged.
std::variant<Agrupacion, DatosWidget> agrupar_por_categoria(const TablaDatos& t, std::span<const std::size_t> filas,
                                                            const std::string& col_categoria,
                                                            const std::optional<std::string>& col_valor,
                                                            AgregacionCruce agregacion) {
    const auto cat = t.indice_columna(col_categoria);
    if (!cat) return error(con_columna("Columna '", col_categoria, "' no encontrada."));
    std::optional<std::size_t> valor;
    if (const std::string* v = columna_opcional(col_valor)) {
        valor = t.indice_columna(*v);
        if (!valor) return error(con_columna("Columna de valor '", *v, "' no encontrada."));
    } else if (agregacion != AgregacionCruce::Conteo) {
        return error("Selecciona una columna numérica de valor para esta agregación.");
    }
    std::optional<std::span<const std::size_t>> subconjunto;
    // A selection as long as the table is taken to be the whole table, and no subset is passed.
    // That holds because the indices are expected to be distinct, as filtrar_filas_por_slicers
    // gives them.
    if (filas.size() != t.filas.size()) subconjunto = filas;
    // The cast passes the number of the aggregation straight through, so both enumerations must
    // list their values in the same order.
    const auto cruce = tabro::calcular_cruce(t, *cat, valor, static_cast<tabro::AgregacionCruceTabla>(agregacion),
                                             subconjunto);
    if (!cruce) return error("No se pudo calcular el cruce con la configuración elegida.");
    Agrupacion r;
    r.total = cruce->total;
    r.etiqueta = etiqueta_valor(agregacion, t, valor);
    r.grupos.reserve(cruce->filas.size());
    for (const tabro::FilaCruce& f : cruce->filas) r.grupos.push_back({f.vudiv, f.conteo, f.valor});
    return r;
}

// Groups whose value is finite and above zero, in grouping order.
std::vector<VudivAgregado> solo_positivos(std::vector<VudivAgregado> g) {
    // Shares of a whole need positive parts; Pareto and the doughnut use this, while bars and the
    // pivot table keep negative groups.
    std::erase_if(g, [](const VudivAgregado& a) { return !(std::isfinite(a.valor) && a.valor > 0); });
    return g;
}

std::string texto_kpi(const TipoWidget::TarjetaKpi& w, double valor, const TablaDatos& t) {
    return w.prefijo + formatear_valor_kpi(w.formato, valor, t.simbolo_moneda) + w.sufijo;
}

// Two ways to a value: an aggregation over one column, or a formula evaluated on the selected
// rows. Both end with the same text format and the same progress against the goal.
DatosWidget calcular_kpi(const TipoWidget::TarjetaKpi& w, const TablaDatos& t, std::span<const std::size_t> filas,
                         std::span<const tabro::TablaEnlazada> enlazadas) {
    DatosWidget::TarjetaKpi r;
    r.meta_objetivo = w.meta_objetivo;
    if (const auto* m = std::get_if<ModoKpi::ColumnaAgregada>(&w.modo.variante)) {
        const auto col = t.indice_columna(m->columna);
        if (!col) return error(con_columna("Columna '", m->columna, "' no encontrada en la tabla."));
        // These two look at every cell that is not empty, whatever its type. The other
        // aggregations use numbers only, which is why they can end without data while these simply
        // give 0.
        if (m->agregacion == AgregacionKpi::Conteo || m->agregacion == AgregacionKpi::Unicos) {
            std::uint64_t n = 0;
            std::unordered_set<std::string> unicos;
            for (const std::size_t i : filas) {
                const ValorCelda* c = celda_en(t, i, *col);
                if (!c || c->es_vacia()) continue;
                if (m->agregacion == AgregacionKpi::Conteo) {
                    ++n;
                } else {
                    // Distinct values are compared as category keys, so "A" and " A " count as
                    // one.
                    unicos.insert(categoria_de_celda(c));
                }
            }
            if (m->agregacion == AgregacionKpi::Conteo) {
                r.valor = static_cast<double>(n);
                r.detalle = std::to_string(n) + " valores no vacíos en " + m->columna;
            } else {
                r.valor = static_cast<double>(unicos.size());
                r.detalle = "Categorías únicas en " + m->columna;
            }
        } else {
            std::vector<double> numeros;
            for (const std::size_t i : filas)
                if (const auto v = numero_de(celda_en(t, i, *col))) numeros.push_back(*v);
            // Must come before the switch: the mean divides by the size, and the minimum and
            // maximum dereference an iterator that would be the end of an empty list.
            if (numeros.empty()) return sin_datos(con_columna("Sin datos numéricos en '", m->columna, "'."));
            double suma = 0;
            for (const double v : numeros) suma += v;
            double valor = 0;
            switch (m->agregacion) {
                case AgregacionKpi::Suma: valor = suma; break;
                case AgregacionKpi::Promedio: valor = suma / static_cast<double>(numeros.size()); break;
                case AgregacionKpi::Minimo: valor = *std::min_element(numeros.begin(), numeros.end()); break;
                case AgregacionKpi::Maximo: valor = *std::max_element(numeros.begin(), numeros.end()); break;
                default: {  // Mediana; finite numbers only, so < is a strict weak order
                    // mediana_ordenada needs its input sorted; the order of the numbers is not
                    // used again.
                    std::sort(numeros.begin(), numeros.end());
                    valor = mediana_ordenada(numeros);
                }
            }
            r.valor = valor;
            r.detalle = std::string(nombre_agregacion(m->agregacion)) + " sobre " + std::to_string(numeros.size()) +
                        " registros (" + m->columna + ")";
        }
        r.texto_valor = texto_kpi(w, *r.valor, t);
    } else {
        const auto& f = std::get<ModoKpi::FormulaPersonalizada>(w.modo.variante);
        const std::string_view formula = tabro::recortar(f.formula);
        // The trimmed text serves this test and the detail line; the evaluator gets the formula as
        // it was written.
        if (formula.empty()) return sin_datos("Define una fórmula de KPI.");
        tabro::TablasEnlazadas enlaces;
        for (const tabro::TablaEnlazada& e : enlazadas) {
            // A formula can refer to a linked table only by its alias, so one with a blank alias
            // is left out.
            if (tabro::recortar(e.alias).empty()) continue;
            enlaces.agregar(e.alias, std::make_shared<const TablaDatos>(e.tabla));
        }
        tabro::ResultadoFormula res;
        // The evaluator takes a table and no list of rows. When all rows are selected the table is
        // used directly, and no copy is made.
        if (filas.size() == t.filas.size()) {
            res = tabro::evaluar_formula_texto(f.formula, t, enlaces);
        } else {
            // A table of the selected rows only, with the same headings, types and currency
            // symbol, so that the formula finds its columns as before.
            TablaDatos sub;
            sub.nombre_archivo = t.nombre_archivo;
            sub.encabezados = t.encabezados;
            sub.tipos_columnas = t.tipos_columnas;
            sub.simbolo_moneda = t.simbolo_moneda;
            for (tabro::Fila& fila : filas_por_indices(t, filas)) sub.filas.push_back(std::move(fila));
            res = tabro::evaluar_formula_texto(f.formula, sub, enlaces);
        }
        if (!res) return error("Error en fórmula: " + res.error().mensaje());
        r.detalle = "Fórmula: " + std::string(formula);
        // Only a numeric result sets valor. Any other result is shown as text between prefix and
        // suffix, and the card then has no progress.
        if (const auto v = numero_de(&*res)) {
            r.valor = *v;
            r.texto_valor = texto_kpi(w, *v, t);
        } else {
            r.texto_valor = w.prefijo + res->texto_mostrado() + w.sufijo;
        }
    }
    // A ratio, not a percentage: 75 against a goal of 100 gives 0.75. It is not limited to 1, so a
    // goal that is exceeded gives more. A goal within 1e-12 of zero gives no progress.
    if (r.valor && w.meta_objetivo && std::isfinite(*w.meta_objetivo) && std::fabs(*w.meta_objetivo) > 1e-12)
        r.progreso = static_cast<float>(*r.valor / *w.meta_objetivo);
    return {std::move(r)};
}

DatosWidget calcular_barras(const TipoWidget::BarrasCategoria& w, const TablaDatos& t,
                            std::span<const std::size_t> filas) {
    auto g = agrupar_por_categoria(t, filas, w.col_categoria, w.col_valor, w.agregacion);
    if (auto* e = std::get_if<DatosWidget>(&g)) return std::move(*e);
    Agrupacion& a = std::get<Agrupacion>(g);
    if (a.grupos.empty()) return sin_datos("Sin categorías para graficar.");
    // The groups already come largest first, so only the ascending order needs sorting. It has to
    // happen before the cut below, so that the smallest groups are the ones kept.
    if (!w.ordenar_desc)
        ordenar_por_valor(a.grupos, false, [](const VudivAgregado& x) { return x.valor; },
                          [](const VudivAgregado& x) -> const std::string& { return x.categoria; });
    // At least one bar and at most 50, whatever the setting says.
    const std::size_t k = w.top_n == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(w.top_n, 50));
    if (a.grupos.size() > k) a.grupos.resize(k);
    // Shares are taken of the total of all groups, not of the bars shown: 50 out of 200 is 25
    // percent even if other bars were cut. When the total cancels out, as with 30 and -30, the sum
    // of the positive bars shown is used, giving 100 and -100. If there is none, the divisor stays
    // 1.
    double denominador = 1;
    if (std::fabs(a.total) > 1e-12) {
        denominador = a.total;
    } else {
        double positivos = 0;
        for (const auto& x : a.grupos) positivos += std::max(x.valor, 0.0);
        if (positivos > 1e-12) denominador = positivos;
    }
    DatosWidget::BarrasCategoria r;
    double suma = 0;
    for (const auto& x : a.grupos) {
        r.filas.push_back({x.categoria, x.valor, x.registros, x.valor / denominador * 100});
        suma += x.valor;
    }
    // Mean of the bars shown, while total below still covers every group. The divisor is not zero,
    // because an empty grouping has returned earlier and the cut leaves at least one bar.
    r.promedio = suma / static_cast<double>(a.grupos.size());
    r.total = a.total;
    r.etiqueta_valor = std::move(a.etiqueta);
    r.meta_referencia = w.meta_referencia;
    r.mostrar_linea_promedio = w.mostrar_linea_promedio;
    r.orientacion_horizontal = w.orientacion_horizontal;
    r.ordenar_desc = w.ordenar_desc;
    return {std::move(r)};
}

// Ranks the positive groups, folds the tail into one row and accumulates the shares to mark the
// vital few.
DatosWidget calcular_pareto(const TipoWidget::Pareto& w, const TablaDatos& t, std::span<const std::size_t> filas) {
    auto g = agrupar_por_categoria(t, filas, w.col_categoria, w.col_valor, w.agregacion);
    if (auto* e = std::get_if<DatosWidget>(&g)) return std::move(*e);
    std::vector<VudivAgregado> grupos = solo_positivos(std::move(std::get<Agrupacion>(g).grupos));
    if (grupos.empty()) return sin_datos("Se requieren valores positivos para el análisis Pareto 80/20.");
    // Summed again after dropping the groups that are not positive, since the grouping's own total
    // may include negative ones and the shares would not add up to 100.
    double total = 0;
    for (const auto& x : grupos) total += x.valor;
    const std::size_t k = w.max_categorias < 3 ? 2 : static_cast<std::size_t>(std::min<std::uint64_t>(w.max_categorias, 40));
    // The limit includes the row for the rest. With k = 5 and 8 groups, the first 4 stay and the
    // groups at indices 4 to 7 are added into "Otros", making 5 rows.
    if (grupos.size() > k) {
        VudivAgregado otros{"Otros", 0, 0};
        for (std::size_t i = k - 1; i < grupos.size(); ++i) {
            otros.registros = sumar_saturado(otros.registros, grupos[i].registros);
            otros.valor += grupos[i].valor;
        }
        // The resize has to follow the loop above, which still reads the groups being removed.
        // "Otros" goes last even when it is larger than the rows before it.
        grupos.resize(k - 1);
        grupos.push_back(std::move(otros));
    }
    DatosWidget::Pareto r;
    r.total = total;
    double acumulado = 0;
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        const double porcentaje = grupos[i].valor / total * 100;
        // Judged on the share accumulated before this row, so the category that crosses 80 is
        // still vital. Shares of 50, 35 and 15 meet 0, 50 and 85: the first two are vital and the
        // third is not.
        const bool vital = i == 0 || acumulado < 80;
        // The cap keeps rounding errors in the sum from showing more than 100.
        acumulado = std::min(acumulado + porcentaje, 100.0);
        r.filas.push_back({grupos[i].categoria, grupos[i].valor, porcentaje, acumulado, vital});
        if (vital) ++r.vitales;
    }
    return {std::move(r)};
}

// Shows the largest positive groups as segments. Unlike Pareto, the remainder comes on top of the
// limit, so k segments can become k + 1.
DatosWidget calcular_dona(const TipoWidget::DonaComposicion& w, const TablaDatos& t,
                          std::span<const std::size_t> filas) {
    auto g = agrupar_por_categoria(t, filas, w.col_categoria, w.col_valor, w.agregacion);
    if (auto* e = std::get_if<DatosWidget>(&g)) return std::move(*e);
    std::vector<VudivAgregado> grupos = solo_positivos(std::move(std::get<Agrupacion>(g).grupos));
    if (grupos.empty()) return sin_datos("No hay valores positivos para construir la dona.");
    // Between 2 and 7 segments; the upper bound equals the number of series colours used below, so
    // no two groups share a palette position.
    const std::size_t k = w.max_segmentos < 3 ? 2 : static_cast<std::size_t>(std::min<std::uint64_t>(w.max_segmentos, 7));
    double resto = 0;
    // Adds up the tail before the resize discards it.
    for (std::size_t i = k; i < grupos.size(); ++i) resto += grupos[i].valor;
    if (grupos.size() > k) grupos.resize(k);
    // Starting from the remainder makes the total cover every positive group, so the percentages
    // including "Otros" add up to 100.
    double total = resto;
    for (const auto& x : grupos) total += x.valor;
    if (!(total > 0)) return sin_datos("Total acumulado nulo.");
    DatosWidget::DonaComposicion r;
    r.total = total;
    for (std::size_t i = 0; i < grupos.size(); ++i)
        r.segmentos.push_back({grupos[i].categoria, grupos[i].valor, grupos[i].valor / total * 100, kPaletaSeries[i % 7]});
    if (resto > 0) r.segmentos.push_back({"Otros", resto, resto / total * 100, kColorOtros});
    return {std::move(r)};
}

DatosWidget calcular_pivot(const TipoWidget::TablaPivot& w, const TablaDatos& t, std::span<const std::size_t> filas) {
    auto g = agrupar_por_categoria(t, filas, w.col_fila, w.col_valor, w.agregacion);
    if (auto* e = std::get_if<DatosWidget>(&g)) return std::move(*e);
    Agrupacion& a = std::get<Agrupacion>(g);
    if (a.grupos.empty()) return sin_datos("Sin filas agrupadas para mostrar.");
    // Between 1 and 100 rows, taken from the largest down. The total passed on is still that of
    // all groups, so it can exceed the sum of the rows shown.
    const std::size_t k = w.max_filas == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(w.max_filas, 100));
    if (a.grupos.size() > k) a.grupos.resize(k);
    return {DatosWidget::TablaPivot{w.col_fila, std::move(a.etiqueta), std::move(a.grupos), a.total}};
}

}  // namespace

// Entry point for every kind of card. A problem comes back as a card with a message rather than as
// an exception raised here. The indices in filas must be distinct rows of tabla, since a list of
// full length is read as the whole table.
DatosWidget calcular_datos_widget(const TipoWidget& tipo, const TablaDatos& tabla, std::span<const std::size_t> filas,
                                  std::span<const tabro::TablaEnlazada> enlazadas) {
    if (tabla.encabezados.empty()) return sin_datos("La tabla activa no tiene columnas definidas.");
    // Tested before the dispatch, so every calculator starts with at least one selected row.
    if (filas.empty()) return sin_datos("Ninguna fila coincide con los filtros activos.");
    // One overload per kind of card; std::visit does not compile if an alternative of the variant
    // has none. The references and spans are used only during the visit.
    struct V {
        const TablaDatos& t;
        std::span<const std::size_t> f;
        std::span<const tabro::TablaEnlazada> e;
        DatosWidget operator()(const TipoWidget::TarjetaKpi& w) const { return calcular_kpi(w, t, f, e); }
        DatosWidget operator()(const TipoWidget::BarrasCategoria& w) const { return calcular_barras(w, t, f); }
        DatosWidget operator()(const TipoWidget::Pareto& w) const { return calcular_pareto(w, t, f); }
        DatosWidget operator()(const TipoWidget::DonaComposicion& w) const { return calcular_dona(w, t, f); }
        DatosWidget operator()(const TipoWidget::LineaTendencia& w) const { return calcular_tendencia(w, t, f); }
        DatosWidget operator()(const TipoWidget::LineaTiempo& w) const { return calcular_linea_tiempo(w, t, f); }
        DatosWidget operator()(const TipoWidget::Histograma& w) const { return calcular_histograma(w, t, f); }
        DatosWidget operator()(const TipoWidget::BarrasSegmentadas& w) const { return calcular_segmentadas(w, t, f); }
        DatosWidget operator()(const TipoWidget::MatrizCruce& w) const { return calcular_matriz(w, t, f); }
        DatosWidget operator()(const TipoWidget::Dispersion& w) const { return calcular_dispersion(w, t, f); }
        DatosWidget operator()(const TipoWidget::TablaPivot& w) const { return calcular_pivot(w, t, f); }
    };
    return std::visit(V{tabla, filas, enlazadas}, tipo.variante);
}

}  // namespace vanta
