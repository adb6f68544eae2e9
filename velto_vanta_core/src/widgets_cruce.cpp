// The cards that cross two category columns: segmented bars and the cross matrix. One
// pass fills statistics per first key, per second key and per pair.
#include "widgets_comun.hpp"

#include <unordered_map>

namespace vanta::detalle {

namespace {

// Lets a pair of keys index an unordered_map, for which the standard library has no hash. Equal
// hashes are harmless, since the map still compares both strings.
struct HashPar {
    std::size_t operator()(const std::pair<std::string, std::string>& p) const noexcept {
        const std::size_t a = std::hash<std::string>{}(p.first), b = std::hash<std::string>{}(p.second);
        // The shifts of a make the mix depend on order, so a pair and its swapped twin normally
        // land on different hashes.
        return a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
    }
};

// Each counted row enters one entry of all three maps, so an empty `primera` means that no row was
// counted. Pairs are keyed (first, second), and lookups must keep that order.
struct Acumulado {
    std::unordered_map<std::string, EstadisticasVudiv> primera, segunda;
    std::unordered_map<std::pair<std::string, std::string>, EstadisticasVudiv, HashPar> pares;
    bool vacio() const { return primera.empty(); }
};

// The same through the cache: statistics per pair of category ids, named at the end.
Acumulado acumular_con_cache(const TablaDatos& t, std::span<const std::size_t> filas, std::size_t c1, std::size_t c2,
                             std::optional<std::size_t> cv, AgregacionCruce agregacion, CacheColumnas& cache) {
    // `ids` gives a category id per table row and `claves` the text per id. k1 is still read after
    // the second call, so that call must leave the first reference valid.
    const CacheColumnas::Categorias& k1 = cache.categorias(t, c1);
    const CacheColumnas::Categorias& k2 = cache.categorias(t, c2);
    const std::uint64_t n2 = k2.claves.size();
    std::unordered_map<std::uint64_t, EstadisticasVudiv> pares;
    std::vector<EstadisticasVudiv> primera(k1.claves.size()), segunda(k2.claves.size());
    // Marks the ids met in the selection. The vectors have a slot for each category of the column,
    // and without the marks one absent from the selected rows would come out as a key with zero
    // rows.
    std::vector<char> vista1(k1.claves.size()), vista2(k2.claves.size());
    for (const std::size_t i : filas) {
        // The ids are indexed by table row, so an index past the table must be dropped before they
        // are read.
        if (i >= t.filas.size()) continue;
        std::optional<double> v;
        if (cv) {
            v = numero_de(celda_en(t, i, *cv));
            // With a value column, a row without a number is left out of all three statistics.
            // When counting it stays, raising `filas` but not `numericos`.
            if (!v && agregacion != AgregacionCruce::Conteo) continue;
        }
        const std::uint32_t a = k1.ids[i], b = k2.ids[i];
        primera[a].contar(v);
        segunda[b].contar(v);
        vista1[a] = vista2[b] = 1;
        // Packs both ids in one integer, unique because b < n2. With n2 = 4, the ids 2 and 3 give
        // 11, and 11 / 4 = 2 and 11 % 4 = 3 recover them below. The 64-bit n2 keeps the product
        // from wrapping at 32 bits.
        pares[a * n2 + b].contar(v);
    }
    Acumulado r;
    // Texts are copied only here, once per category met and not once per row. This relies on each
    // id having its own text, as emplace would keep only the first of two equal keys.
    for (std::size_t k = 0; k < primera.size(); ++k)
        if (vista1[k]) r.primera.emplace(k1.claves[k], primera[k]);
    for (std::size_t k = 0; k < segunda.size(); ++k)
        if (vista2[k]) r.segunda.emplace(k2.claves[k], segunda[k]);
    for (const auto& [par, e] : pares) r.pares.emplace(std::pair{k1.claves[par / n2], k2.claves[par % n2]}, e);
    return r;
}

// The same through the groups of the rows' pairs of cells: each group named by its first
// row's categories, and the statistics gathered per first key, second key and pair (several
// groups may show as one category: "1" and 1, blanks and empty cells).
Acumulado acumular_por_grupos(const TablaDatos& t, std::span<const std::size_t> filas, std::size_t c1, std::size_t c2,
                              const GruposSeleccion& g) {
    const std::size_t n = g.grupos.size();
    // These map a group's number to its class among the first keys, the second keys and the pairs.
    // Classes are numbered from 0 in order of first appearance.
    std::vector<std::uint32_t> clase1(n), clase2(n), clase_par(n);
    std::vector<std::string> nombres1, nombres2;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pares;
    std::unordered_map<std::string, std::uint32_t> indice1, indice2;
    std::unordered_map<std::uint64_t, std::uint32_t> indice_par;
    // Returns the class of a key, adding it if new. The size is taken before the push, so the
    // class is also the key's position in `nombres`. try_emplace copies the key, which leaves it
    // intact for the later move.
    const auto clase_de = [](std::unordered_map<std::string, std::uint32_t>& indice, std::vector<std::string>& nombres,
                             std::string clave) {
        const auto [it, nueva] = indice.try_emplace(clave, static_cast<std::uint32_t>(nombres.size()));
        if (nueva) nombres.push_back(std::move(clave));
        return it->second;
    };
    for (std::size_t k = 0; k < n; ++k) {
        // Groups (1, X), ("1", X) and ("1", Y) get first classes 0, 0, 0, second classes 0, 0, 1
        // and pair classes 0, 0, 1, so the first two are gathered as one pair.
        clase1[k] = clase_de(indice1, nombres1, categoria_de_celda(celda_primera(t, filas, g.grupos, k, c1)));
        clase2[k] = clase_de(indice2, nombres2, categoria_de_celda(celda_primera(t, filas, g.grupos, k, c2)));
        // The first class fills the high 32 bits and the second the low ones, so pairs cannot
        // collide. Widening before the shift keeps the high half.
        const auto [it, nuevo] = indice_par.try_emplace(std::uint64_t{clase1[k]} << 32 | clase2[k],
                                                        static_cast<std::uint32_t>(pares.size()));
        if (nuevo) pares.emplace_back(clase1[k], clase2[k]);
        clase_par[k] = it->second;
    }
    // The order here fixes what e[0], e[1] and e[2] mean below.
    const tabro::ClasesDeGrupos clasificaciones[] = {
        {clase1, nombres1.size()}, {clase2, nombres2.size()}, {clase_par, pares.size()}};
    const auto e = estadisticas_por_clases(g, clasificaciones);
    const auto &e1 = e[0], &e2 = e[1], &ep = e[2];
    Acumulado r;
    // Names are distinct within each list, so no emplace here drops statistics.
    for (std::size_t k = 0; k < e1.size(); ++k) r.primera.emplace(nombres1[k], e1[k]);
    for (std::size_t k = 0; k < e2.size(); ++k) r.segunda.emplace(nombres2[k], e2[k]);
    for (std::size_t k = 0; k < ep.size(); ++k)
        r.pares.emplace(std::pair{nombres1[pares[k].first], nombres2[pares[k].second]}, ep[k]);
    return r;
}

// Picks one of three ways to the same maps: the cache when given, else the grouped rows, else a
// plain walk. A change to which rows count has to be made in each of them.
Acumulado acumular(const TablaDatos& t, std::span<const std::size_t> filas, std::size_t c1, std::size_t c2,
                   std::optional<std::size_t> cv, AgregacionCruce agregacion, CacheColumnas* cache) {
    if (cache) return acumular_con_cache(t, filas, c1, c2, cv, agregacion, *cache);
    const std::size_t columnas[] = {c1, c2};
    // The grouping yields nothing when an index lies past the table, and only then does the walk
    // below run.
    if (const auto g = agrupar_seleccion(t, filas, columnas, cv, agregacion)) return acumular_por_grupos(t, filas, c1, c2, *g);
    Acumulado a;
    for (const std::size_t i : filas) {
        std::optional<double> v;
        if (cv) {
            v = numero_de(celda_en(t, i, *cv));
            if (!v && agregacion != AgregacionCruce::Conteo) continue;
        }
        // For an index past the table celda_en gives null, and the row is filed under the category
        // of a null cell.
        std::string k1 = categoria_de_celda(celda_en(t, i, c1));
        std::string k2 = categoria_de_celda(celda_en(t, i, c2));
        a.primera[k1].contar(v);
        a.segunda[k2].contar(v);
        // The keys are moved only in this last use, so the pair must stay after the two single-key
        // updates.
        a.pares[{std::move(k1), std::move(k2)}].contar(v);
    }
    return a;
}

using Clave = std::pair<std::string, double>;

// The keys with their aggregated values, sorted by value (ties by key), the first `k` kept.
std::vector<Clave> principales(const std::unordered_map<std::string, EstadisticasVudiv>& m, AgregacionCruce a,
                               bool descendente, std::size_t k) {
    std::vector<Clave> v;
    v.reserve(m.size());
    for (const auto& [clave, e] : m) v.emplace_back(clave, e.valor(a));
    // The map is walked in no fixed order. Since its keys are unique, breaking ties by key makes
    // the result, and which keys survive the cut, the same on each run.
    ordenar_por_valor(v, descendente, [](const Clave& c) { return c.second; },
                      [](const Clave& c) -> const std::string& { return c.first; });
    // The test matters: resizing a shorter list to k would add blank keys.
    if (v.size() > k) v.resize(k);
    return v;
}

// Limits a requested number of keys to between 2 and `tope`. With a `tope` of 20, a request of 0
// gives 2, 5 gives 5 and 50 gives 20.
std::size_t corte(std::uint64_t pedido, std::uint64_t tope) {
    return pedido < 3 ? 2 : static_cast<std::size_t>(std::min(pedido, tope));
}

// `valor` is empty when the card has no value column, which later makes its label "Conteo".
struct Cruce {
    Acumulado a;
    std::optional<std::size_t> valor;
};

// The columns of both kinds resolved and the selected rows accumulated, or the message that
// ends the card. `mensaje_*` are the messages of a first or second column not found, around
// the setting; `sin_cruces` the message when no row was counted.
std::variant<Cruce, DatosWidget> cruzar(const TablaDatos& t, std::span<const std::size_t> filas,
                                        const std::string& col1, std::string_view mensaje_col1,
                                        const std::string& col2, std::string_view mensaje_col2,
                                        const std::optional<std::string>& col_valor, AgregacionCruce agregacion,
                                        std::string_view sin_cruces, CacheColumnas* cache) {
    const auto c1 = t.indice_columna(col1);
    if (!c1) return error(con_columna(mensaje_col1, col1, "' no encontrada."));
    const auto c2 = t.indice_columna(col2);
    if (!c2) return error(con_columna(mensaje_col2, col2, "' no encontrada."));
    Cruce r;
    // A value column that is set must exist even when the card only counts rows. A blank setting
    // is the same as none, and is accepted only for counting.
    if (const std::string* v = columna_opcional(col_valor)) {
        r.valor = t.indice_columna(*v);
        if (!r.valor) return error(con_columna("Columna '", *v, "' no encontrada."));
    } else if (agregacion != AgregacionCruce::Conteo) {
        return error("Selecciona una columna de valor numérica.");
    }
    r.a = acumular(t, filas, *c1, *c2, r.valor, agregacion, cache);
    // Reached with an empty selection, or when no selected row holds a number and the aggregation
    // needs one.
    if (r.a.vacio()) return sin_datos(std::string(sin_cruces));
    return r;
}

}  // namespace

// Each series gets one value per category, in the order of `r.categorias`, so bars and labels
// match by position.
DatosWidget calcular_segmentadas(const TipoWidget::BarrasSegmentadas& w, const TablaDatos& t,
                                 std::span<const std::size_t> filas, CacheColumnas* cache) {
    auto cruce = cruzar(t, filas, w.col_categoria, "Columna '", w.col_segmento, "Columna '", w.col_valor, w.agregacion,
                        "Sin categorías ni segmentos suficientes.", cache);
    if (auto* e = std::get_if<DatosWidget>(&cruce)) return std::move(*e);
    const auto& [a, valor] = std::get<Cruce>(cruce);
    // The cut follows the sort, so in ascending order the categories kept are the smallest ones.
    // Segments are ranked from the largest whatever that setting says.
    const auto categorias = principales(a.primera, w.agregacion, w.ordenar_desc, corte(w.top_categorias, 20));
    const auto segmentos = principales(a.segunda, w.agregacion, true, corte(w.top_segmentos, 10));
    DatosWidget::BarrasSegmentadas r;
    for (const auto& c : categorias) r.categorias.push_back(c.first);
    for (std::size_t j = 0; j < segmentos.size(); ++j) {
        // Colours repeat after the seventh series: j = 7 takes colour 0 again.
        SerieSegmento s{segmentos[j].first, {}, kPaletaSeries[j % 7]};
        for (const auto& c : categorias) {
            const auto it = a.pares.find({c.first, segmentos[j].first});
            s.valores.push_back(it == a.pares.end() ? 0.0 : it->second.valor(w.agregacion));
            // Adds up the bars shown, so categories and segments that were cut do not count
            // towards the total.
            r.total += s.valores.back();
        }
        r.series.push_back(std::move(s));
    }
    r.etiqueta_valor = etiqueta_valor(w.agregacion, t, valor);
    r.apiladas = w.apiladas;
    return {std::move(r)};
}

// Rows and columns are both ranked from the largest aggregate over all their counted rows, not
// over the cells that end up shown.
DatosWidget calcular_matriz(const TipoWidget::MatrizCruce& w, const TablaDatos& t, std::span<const std::size_t> filas,
                            CacheColumnas* cache) {
    auto cruce = cruzar(t, filas, w.col_fila, "Columna de fila '", w.col_columna, "Columna de columna '", w.col_valor,
                        w.agregacion, "Sin cruces válidos para construir la matriz 2D.", cache);
    if (auto* e = std::get_if<DatosWidget>(&cruce)) return std::move(*e);
    const auto& [a, valor] = std::get<Cruce>(cruce);
    const auto filas_m = principales(a.primera, w.agregacion, true, corte(w.max_filas, 30));
    const auto columnas = principales(a.segunda, w.agregacion, true, corte(w.max_columnas, 20));
    DatosWidget::MatrizCruce r;
    for (const auto& c : columnas) r.columnas.push_back(c.first);
    // `total` is the row's own aggregate and includes pairs in columns that were cut. For an
    // average it is the average over the rows of that key, not the sum of the cells.
    for (const auto& [fila, total] : filas_m) {
        FilaMatriz f{fila, {}, {}, {}, total};
        std::vector<bool> con_datos;
        std::size_t n_con_datos = 0;
        for (const auto& c : columnas) {
            const auto it = a.pares.find({fila, c.first});
            // Tells a pair without rows, shown as 0, from a pair whose value really is 0. The
            // extremes below depend on it.
            con_datos.push_back(it != a.pares.end());
            n_con_datos += con_datos.back() ? 1 : 0;
            f.valores.push_back(it == a.pares.end() ? 0.0 : it->second.valor(w.agregacion));
            // A NaN fails this comparison, so it never becomes the maximum.
            if (f.valores.back() > r.maximo) r.maximo = f.valores.back();
        }
        if (w.mostrar_resumen_extremos) {
            // Largest: the rightmost of equal values; smallest: the leftmost. Compared on the
            // total order so that a value that is not a number cannot break the choice.
            std::optional<std::size_t> mayor, menor;
            for (std::size_t j = 0; j < f.valores.size(); ++j) {
                const std::uint64_t k = tabro::clave_orden_total(f.valores[j]);
                // Cells without rows compete only if the whole line has none. The >= lets a later
                // equal value win.
                if ((n_con_datos == 0 || con_datos[j]) &&
                    (!mayor || k >= tabro::clave_orden_total(f.valores[*mayor])))
                    mayor = j;
                // Empty cells compete for the smallest when fewer than two hold data. Cells 5,
                // empty, empty give the second column with 0, while 5, empty, 3 give the third
                // with 3.
                if ((n_con_datos < 2 || con_datos[j]) && (!menor || k < tabro::clave_orden_total(f.valores[*menor])))
                    menor = j;
            }
            if (mayor) f.maximo = std::pair{columnas[*mayor].first, f.valores[*mayor]};
            if (menor) f.minimo = std::pair{columnas[*menor].first, f.valores[*menor]};
        }
        // Sums the totals of the rows kept, so cut columns still count here but cut rows do not.
        r.total += total;
        r.filas.push_back(std::move(f));
    }
    r.etiqueta_fila = w.col_fila;
    r.etiqueta_columna = w.col_columna;
    r.etiqueta_valor = etiqueta_valor(w.agregacion, t, valor);
    r.mostrar_resumen_extremos = w.mostrar_resumen_extremos;
    return {std::move(r)};
}

}  // namespace vanta::detalle
