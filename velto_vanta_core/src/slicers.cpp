// The rows a page's slicers let through, the category key of a cell, and the column
// summaries the slicer panel offers.
#include "velto_vanta_core/motor.hpp"

#include "widgets_comun.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vanta {

namespace {

using tabro::TablaDatos;
using tabro::ValorCelda;

using detalle::celda_en;

// Full Unicode lower case; ASCII text, the usual case, skips ICU (its lower case is the same).
std::string minusculas(std::string_view s) {
    return tabro::solo_ascii(s) ? tabro::a_minusculas_ascii(s) : tabro::a_minusculas(s);
}

// valores points at the set inside the slicer, so the filter is good only while the caller's
// slicers are.
struct FiltroCategorias {
    std::size_t columna;
    const std::set<std::string>* valores;
};
struct FiltroRango {
    std::size_t columna;
    std::optional<double> min, max;

    // Both bounds are inclusive: with 0 and 10, the values 0 and 10 pass. A missing, non-numeric
    // or non-finite cell fails, so a range slicer also hides the rows without a number.
    bool pasa(const ValorCelda* c) const {
        if (!c || !c->es_numero() || !std::isfinite(c->como_numero())) return false;
        const double v = c->como_numero();
        return (!min || *min <= v) && (!max || v <= *max);
    }
};
// Together with equal_to<>, is_transparent lets the map be searched with a string_view, so no
// string is built for a text already seen.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct FiltroTexto {
    std::size_t columna;
    // Must arrive trimmed and in lower case, because pasa lowers only the text of the cell.
    std::string consulta;
    // Texts repeat in a column: each distinct text is lower-cased once per call (up to a
    // bounded number of them).
    std::unordered_map<std::string, bool, HashTexto, std::equal_to<>> vistos;

    // Not const, since it records verdicts as it goes. Cells that are not text are matched on
    // their displayed form and are not recorded.
    bool pasa(const ValorCelda* c) {
        if (!c) return false;
        if (!c->es_texto()) return minusculas(c->texto_mostrado()).find(consulta) != std::string::npos;
        const std::string_view texto = c->como_texto();
        if (const auto it = vistos.find(texto); it != vistos.end()) return it->second;
        const bool r = minusculas(texto).find(consulta) != std::string::npos;
        if (vistos.size() < kMaxVistos) vistos.emplace(texto, r);
        return r;
    }
    // 65536 texts. Past that the filter still answers correctly, but lowers each new text every
    // time it meets it.
    static constexpr std::size_t kMaxVistos = 1 << 16;
};

// The display text of a cell; the empty text for none.
std::string_view texto_de(const ValorCelda* c, std::string& tmp) {
    if (!c || c->es_vacia()) return {};
    if (c->es_texto()) return c->como_texto();
    // The returned view may point into tmp, so it holds only until the next call with the same
    // buffer.
    tmp = c->texto_mostrado();
    return tmp;
}

// The same tests through the cache: each distinct category and text is judged once, then
// every row looks its verdict up by id.
std::vector<std::size_t> filtrar_con_cache(const TablaDatos& tabla, const std::vector<FiltroCategorias>& categorias,
                                           const std::vector<FiltroRango>& rangos,
                                           const std::vector<FiltroTexto>& textos, CacheColumnas& cache) {
    // One filter turned into a table: ids gives the text of each row and pasa the verdict on that
    // text. With ids {0, 1, 0} and pasa {1, 0}, rows 0 and 2 pass.
    struct Veredictos {
        // Points into the cache while later filters may still add columns to it, so the cache must
        // keep its entries at fixed addresses.
        const std::vector<std::uint32_t>* ids;
        std::vector<char> pasa;
    };
    std::vector<Veredictos> tablas;
    for (const FiltroCategorias& f : categorias) {
        const CacheColumnas::Categorias& c = cache.categorias(tabla, f.columna);
        Veredictos v{&c.ids, std::vector<char>(c.claves.size())};
        for (std::size_t k = 0; k < c.claves.size(); ++k) v.pasa[k] = f.valores->contains(c.claves[k]) ? 1 : 0;
        tablas.push_back(std::move(v));
    }
    for (const FiltroTexto& f : textos) {
        const CacheColumnas::Textos& t = cache.textos(tabla, f.columna);
        // Works on the lowered texts kept by the cache, so a new query costs one search per
        // distinct text and no conversion of case.
        Veredictos v{&t.ids, std::vector<char>(t.minusculas.size())};
        for (std::size_t k = 0; k < t.minusculas.size(); ++k)
            v.pasa[k] = t.minusculas[k].find(f.consulta) != std::string::npos ? 1 : 0;
        tablas.push_back(std::move(v));
    }
    std::vector<std::size_t> r;
    const std::size_t n = tabla.filas.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Every filter has to agree. The lookup by i relies on each ids list having one entry per
        // row of this table.
        if (!std::all_of(tablas.begin(), tablas.end(), [&](const Veredictos& v) { return v.pasa[(*v.ids)[i]] != 0; }))
            continue;
        // Ranges are tested on the cells themselves, after the cheaper lookups, and the row is not
        // fetched when there are none.
        if (!rangos.empty()) {
            const tabro::VistaFila fila = tabla.filas[i];
            if (!std::all_of(rangos.begin(), rangos.end(), [&](const FiltroRango& f) {
                    const ValorCelda* c = f.columna < fila.size() ? &fila[f.columna] : nullptr;
                    return f.pasa(c);
                }))
                continue;
        }
        r.push_back(i);
    }
    return r;
}

}  // namespace

// A new version empties the cache, and references handed out before are then invalid. The caller
// must change the version whenever the data changes: columna compares only the number of rows and
// would not notice an edited cell.
void CacheColumnas::usar_version(std::uint64_t version) {
    if (version == version_) return;
    version_ = version;
    columnas_.clear();
}

// Numbers the distinct displayed texts of a column in order of first appearance. The cells "A",
// "B", "A" give the ids 0, 1, 0 and the texts "A", "B". The category and lower-case tables are
// both derived from this.
CacheColumnas::Columna& CacheColumnas::columna(const TablaDatos& tabla, std::size_t col) {
    Columna& c = columnas_[col];
    // An entry just created by the lookup above is empty and gets built. So is that of a table
    // without rows, which costs nothing to repeat.
    if (c.ids.size() == tabla.filas.size() && !(c.ids.empty() && c.mostrados.empty())) return c;
    // Also discards the category and lower-case tables derived from the old ids.
    c = Columna{};
    std::unordered_map<std::string, std::uint32_t, HashTexto, std::equal_to<>> vistos;
    c.ids.reserve(tabla.filas.size());
    std::string tmp;
    for (const tabro::VistaFila fila : tabla.filas) {
        const std::string_view texto = texto_de(col < fila.size() ? &fila[col] : nullptr, tmp);
        auto it = vistos.find(texto);
        if (it == vistos.end()) {
            // The id is the size of mostrados before the text is appended, so the two steps must
            // keep this order. The key is a copy because texto may lie in tmp, which the next row
            // overwrites.
            it = vistos.emplace(std::string(texto), static_cast<std::uint32_t>(c.mostrados.size())).first;
            c.mostrados.emplace_back(texto);
        }
        c.ids.push_back(it->second);
    }
    return c;
}

// Merges displayed texts that give the same category once trimmed. For the texts " A", "A" and "",
// de_mostrado is 0, 0, 1 and the keys are "A" and kCategoriaVacia. The result is kept in the
// column entry, so it is worked out once per version.
const CacheColumnas::Categorias& CacheColumnas::categorias(const TablaDatos& tabla, std::size_t col) {
    Columna& c = columna(tabla, col);
    if (c.categorias) return *c.categorias;
    Categorias r;
    // The keys are views into c.mostrados, which does not change while this function runs.
    std::unordered_map<std::string_view, std::uint32_t> indice;
    std::vector<std::uint32_t> de_mostrado;
    de_mostrado.reserve(c.mostrados.size());
    for (const std::string& m : c.mostrados) {
        std::string_view clave = tabro::recortar(m);
        if (clave.empty()) clave = kCategoriaVacia;
        auto it = indice.find(clave);
        if (it == indice.end()) {
            it = indice.emplace(clave, static_cast<std::uint32_t>(r.claves.size())).first;
            r.claves.emplace_back(clave);
        }
        de_mostrado.push_back(it->second);
    }
    r.ids.reserve(c.ids.size());
    // Rows go from text id to category id by number alone, without touching their texts again.
    for (const std::uint32_t id : c.ids) r.ids.push_back(de_mostrado[id]);
    return c.categorias.emplace(std::move(r));
}

const CacheColumnas::Textos& CacheColumnas::textos(const TablaDatos& tabla, std::size_t col) {
    Columna& c = columna(tabla, col);
    if (c.textos) return *c.textos;
    Textos r;
    // The ids are taken over unchanged: "Ana" and "ANA" keep separate entries even though both are
    // lowered to "ana". That is harmless, as each entry gets its own verdict.
    r.ids = c.ids;
    r.minusculas.reserve(c.mostrados.size());
    for (const std::string& m : c.mostrados) r.minusculas.push_back(minusculas(m));
    return c.textos.emplace(std::move(r));
}

// The one definition of a category key: the trimmed displayed text, or kCategoriaVacia when
// nothing is left. The data plan, the slicers and the counts compare these keys, and
// CacheColumnas::categorias repeats the rule on distinct texts, so a change belongs in both.
std::string categoria_de_celda(const ValorCelda* celda) {
    if (!celda || celda->es_vacia()) return std::string(kCategoriaVacia);
    std::string_view recortado;
    // Declared outside the branch because recortado may point into it until the return.
    std::string mostrado;
    if (celda->es_texto()) {
        recortado = tabro::recortar(celda->como_texto());
    } else {
        mostrado = celda->texto_mostrado();
        recortado = tabro::recortar(mostrado);
    }
    return recortado.empty() ? std::string(kCategoriaVacia) : std::string(recortado);
}

// Returns the positions of the passing rows in ascending order, each once. A slicer that is
// inactive, has no criterion or names an unknown column is ignored rather than hiding everything.
// A cache passed in must already be set to the version of this table.
std::vector<std::size_t> filtrar_filas_por_slicers(const TablaDatos& tabla, std::span<const SlicerDashboard> slicers,
                                                   CacheColumnas* cache) {
    std::vector<FiltroCategorias> categorias;
    std::vector<FiltroRango> rangos;
    std::vector<FiltroTexto> textos;
    for (const SlicerDashboard& s : slicers) {
        if (!s.activo) continue;
        const auto col = tabla.indice_columna(s.tipo.col());
        if (!col) continue;
        if (const auto* c = std::get_if<TipoSlicer::Categorias>(&s.tipo.variante)) {
            if (!c->seleccionadas.empty()) categorias.push_back({*col, &c->seleccionadas});
        } else if (const auto* r = std::get_if<TipoSlicer::RangoNumerico>(&s.tipo.variante)) {
            if (r->min || r->max) rangos.push_back({*col, r->min, r->max});
        } else if (const auto* t = std::get_if<TipoSlicer::TextoContiene>(&s.tipo.variante)) {
            const std::string_view q = tabro::recortar(t->consulta);
            // Trimmed and lowered once here, as both ways of testing texts expect.
            if (!q.empty()) textos.push_back({*col, minusculas(q), {}});
        }
    }
    const std::size_t n = tabla.filas.size();
    std::vector<std::size_t> r;
    // With no filter left every row passes, so the positions 0 to n - 1 are returned without
    // looking at a cell.
    if (categorias.empty() && rangos.empty() && textos.empty()) {
        r.resize(n);
        for (std::size_t i = 0; i < n; ++i) r[i] = i;
        return r;
    }
    if (cache) return filtrar_con_cache(tabla, categorias, rangos, textos, *cache);
    for (std::size_t i = 0; i < n; ++i) {
        const tabro::VistaFila fila = tabla.filas[i];
        const auto celda = [&](std::size_t j) { return j < fila.size() ? &fila[j] : nullptr; };
        // Tests stop at the first failure, and the text search comes last because it may have to
        // lower the case of the cell.
        const bool pasa =
            std::all_of(categorias.begin(), categorias.end(),
                        [&](const FiltroCategorias& f) { return f.valores->contains(categoria_de_celda(celda(f.columna))); }) &&
            std::all_of(rangos.begin(), rangos.end(), [&](const FiltroRango& f) { return f.pasa(celda(f.columna)); }) &&
            std::all_of(textos.begin(), textos.end(), [&](FiltroTexto& f) { return f.pasa(celda(f.columna)); });
        if (pasa) r.push_back(i);
    }
    return r;
}

// Counts the rows of each category, most frequent first. An unknown column gives an empty list,
// and a limit of 0 means no limit.
std::vector<std::pair<std::string, std::uint64_t>> contar_categorias(const TablaDatos& tabla, std::string_view columna,
                                                                    std::size_t limite) {
    const auto col = tabla.indice_columna(columna);
    if (!col) return {};
    std::unordered_map<std::string, std::uint64_t> cuentas;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) ++cuentas[categoria_de_celda(celda_en(tabla, i, *col))];
    std::vector<std::pair<std::string, std::uint64_t>> r(cuentas.begin(), cuentas.end());
    // Equal counts are ordered by name. The hash map has no fixed order, so without this tie-break
    // the list, and what the limit cuts off, could vary.
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (limite > 0 && limite < r.size()) r.resize(limite);
    return r;
}

// Smallest and largest finite number of the column. There is no result when the column is unknown
// or holds no such number; a single number gives two equal ends.
std::optional<std::pair<double, double>> rango_numerico_columna(const TablaDatos& tabla, std::string_view columna) {
    const auto col = tabla.indice_columna(columna);
    if (!col) return std::nullopt;
    std::optional<std::pair<double, double>> r;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        const ValorCelda* c = celda_en(tabla, i, *col);
        if (!c || !c->es_numero() || !std::isfinite(c->como_numero())) continue;
        const double v = c->como_numero();
        if (!r) {
            r = std::pair{v, v};
        } else {
            r->first = std::min(r->first, v);
            r->second = std::max(r->second, v);
        }
    }
    return r;
}

// Keeps the order and the repetitions of the indices. Those past the end of the table are skipped,
// so the result can be shorter than the request.
std::vector<tabro::Fila> filas_por_indices(const TablaDatos& tabla, std::span<const std::size_t> indices) {
    std::vector<tabro::Fila> r;
    r.reserve(indices.size());
    for (const std::size_t i : indices)
        if (i < tabla.filas.size()) r.push_back(tabla.filas[i].a_fila());
    return r;
}

// Thins a series to n points spread evenly by position, keeping the first and the last. Zero means
// no reduction.
std::vector<Punto> reducir_puntos(std::vector<Punto> puntos, std::uint64_t n) {
    const std::uint64_t L = puntos.size();
    if (n == 0 || n >= L) return puntos;
    // Handled apart because the formula below divides by n - 1.
    if (n == 1) return {puntos.front()};
    std::vector<Punto> r;
    r.reserve(n);
    // (L - 1) * i may pass 64 bits: the product is taken in 128.
    __extension__ using Natural128 = unsigned __int128;
    for (std::uint64_t i = 0; i < n; ++i) {
        // With 10 points and n = 5 the positions are 9 * i / 4, rounded down: 0, 2, 4, 6, 9. As n
        // is less than L here, no position repeats.
        const auto pos = static_cast<std::uint64_t>(static_cast<Natural128>(L - 1) * i / (n - 1));
        r.push_back(puntos[pos]);
    }
    return r;
}

}  // namespace vanta
