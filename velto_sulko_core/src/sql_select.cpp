// The SELECT executor: FROM, JOINs, WHERE, result columns, grouping or plain rows,
// ORDER BY, DISTINCT, OFFSET and LIMIT, all in memory over the workspace's tables. Each
// stage is a function of its own: the sources and working rows (FilasCombinadas) go from
// one to the next, the result rows are built into the result table, and ejecutar_select
// only runs the stages in their order.
#include "velto_sulko_core/sql_motor.hpp"

#include "sql_agregacion.hpp"
#include "sql_union.hpp"
#include "sql_union_agrupada.hpp"

#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <numeric>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace sulko {

std::optional<std::string> resolver_nombre_tabla(const MapaTablas& tablas, std::string_view nombre) {
    if (const auto it = tablas.find(std::string(nombre)); it != tablas.end()) return it->first;
    for (const auto& [clave, tabla] : tablas)
        if (tabro::iguales_sin_mayusculas_ascii(clave, nombre)) return clave;
    return std::nullopt;
}

bool comparar_claves_orden(const ClaveOrden& a, const ClaveOrden& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto c = comparar_valores(a[i].first, b[i].first);
        if (c == 0) continue;
        return a[i].second ? c > 0 : c < 0;
    }
    return false;
}

namespace {

struct ColumnaSalida {
    std::string nombre;
    ExpresionSql expresion;
    TipoColumna tipo = TipoColumna::Automatico;
};

TipoColumna tipo_de(const FuenteConsulta& f, std::size_t c) {
    return f.tabla ? f.tabla->tipo_columna(c) : TipoColumna::Automatico;
}

void agregar_columnas_de(const FuenteConsulta& f, std::vector<ColumnaSalida>& salida) {
    for (std::size_t c = 0; c < f.encabezados.size(); ++c)
        salida.push_back({f.encabezados[c],
                          ExpresionSql::de(ExpresionSql::Columna{f.alias, f.encabezados[c]}),
                          tipo_de(f, c)});
}

std::string nombre_de_columna(const ElementoSelect::Expresion& el, std::size_t posicion) {
    if (el.alias) return *el.alias;
    if (const auto* c = std::get_if<ExpresionSql::Columna>(&el.expresion.nodo)) return c->nombre;
    if (const auto* f = std::get_if<ExpresionSql::Funcion>(&el.expresion.nodo)) {
        if (f->asterisco) return f->nombre + "(*)";
        if (!f->argumentos.empty())
            if (const auto* c = std::get_if<ExpresionSql::Columna>(&f->argumentos.front().nodo))
                return f->nombre + "(" + c->nombre + ")";
        return f->nombre;
    }
    return "col_" + std::to_string(posicion);
}

// Row `r` offered to a heap of the `k` first rows under `menor`: kept while the heap is not
// full, else in place of its last row when it comes before it.
template <class Menor>
void ofrecer_a_monton(std::vector<std::size_t>& monton, std::size_t k, std::size_t r, const Menor& menor) {
    if (monton.size() < k) {
        monton.push_back(r);
        std::push_heap(monton.begin(), monton.end(), menor);
    } else if (menor(r, monton.front())) {
        std::pop_heap(monton.begin(), monton.end(), menor);
        monton.back() = r;
        std::push_heap(monton.begin(), monton.end(), menor);
    }
}

// The ORDER BY keys of n rows and their stable merge order. Row r's key of item i is a
// value that outlives the sort: a stored cell, or one evaluated here (a deque keeps the
// addresses of those).
class OrdenResultado {
public:
    OrdenResultado(std::size_t n, const std::vector<OrdenSql>& orden)
        : n_(n), items_(orden.size()), clases_(orden.size(), 0), directas_(orden.size()) {
        for (const auto& o : orden) descendente_.push_back(o.descendente ? 1 : 0);
    }

    void poner(std::size_t r, std::size_t i, const ValorCelda* v) {
        if (claves_.empty()) claves_.resize(n_ * items_);
        claves_[r * items_ + i] = v;
        notar(i, *v);
    }
    void poner(std::size_t r, std::size_t i, ValorCelda v) {
        evaluadas_.push_back(std::move(v));
        poner(r, i, &evaluadas_.back());
    }
    // Item i's key of row r is the cell of column `columna` of `tabla` in the row that
    // working row r of `filas` (one source) names: read when compared, never stored.
    // Item i's key is `v` on every row.
    void poner_constante(std::size_t i, const ValorCelda& v) {
        directas_[i].constante = &v;
        notar(i, v);
    }
    // Only primeras_si_coherente reads such items.
    void poner_columna(std::size_t i, const FilasCombinadas& filas, const TablaDatos& tabla, std::size_t columna) {
        directas_[i] = Directa{&filas, &tabla, columna};
    }

    // The first k rows of a coherent order among those `filtro` keeps (a function from a
    // row to true, false or an error), kept in a bounded heap as the rows go: under a
    // coherent order (key, position) is a strict order whose first rows are the merge
    // order's. Nothing as soon as the keys seen turn out not to be coherent; items read in
    // place are checked row by row, before their row is compared.
    template <class Filtro>
    std::expected<std::optional<std::vector<std::size_t>>, std::string> primeras_si_coherente(std::size_t k,
                                                                                              Filtro&& filtro) {
        if (!coherente()) return std::nullopt;
        std::vector<std::size_t> directas;
        for (std::size_t i = 0; i < items_; ++i)
            if (directas_[i].tabla) directas.push_back(i);
        const auto menor = [this](std::size_t a, std::size_t b) {
            const auto c = this->orden(a, b);
            return c < 0 || (c == 0 && a < b);
        };
        std::vector<std::size_t> monton;
        monton.reserve(std::min(k, n_));
        for (std::size_t r = 0; r < n_; ++r) {
            // The texts a few rows ahead are asked for now, so that they are at hand when
            // their rows are compared.
            if (r + kAdelanto < n_)
                for (const std::size_t i : directas)
                    if (const ValorCelda& v = clave(r + kAdelanto, i); v.es_texto())
                        __builtin_prefetch(v.como_texto().data());
            const std::expected<bool, std::string> queda = filtro(r);
            if (!queda) return std::unexpected(queda.error());
            if (!*queda || k == 0) continue;
            for (const std::size_t i : directas) {
                notar(i, clave(r, i));
                if (!item_coherente(clases_[i])) return std::nullopt;
            }
            ofrecer_a_monton(monton, k, r, menor);
        }
        std::sort_heap(monton.begin(), monton.end(), menor);
        return monton;
    }

    // Whether every item's keys are of one kind apart from empties, without NaN: then the
    // order is transitive and the merge order is the plain order of (key, position).
    bool coherente() const noexcept {
        return std::all_of(clases_.begin(), clases_.end(), [](unsigned c) { return item_coherente(c); });
    }

    // The rows in stable merge order; with `primeras` (the order must then be coherent),
    // only that many first ones, kept in a bounded heap as the rows go: under a coherent
    // order (key, position) is a strict order whose first rows are the merge order's.
    std::vector<std::size_t> ordenar(std::optional<std::uint64_t> primeras) {
        if (!primeras || *primeras >= n_) {
            preparar();
            return orden_estable(n_, [this](std::size_t a, std::size_t b) { return this->antes(a, b); });
        }
        const auto menor = [this](std::size_t a, std::size_t b) {
            const auto c = this->orden(a, b);
            return c < 0 || (c == 0 && a < b);
        };
        const auto k = static_cast<std::size_t>(*primeras);
        std::vector<std::size_t> monton;
        if (k == 0) return monton;
        monton.reserve(k);
        for (std::size_t r = 0; r < n_; ++r) {
            ofrecer_a_monton(monton, k, r, menor);
        }
        std::sort_heap(monton.begin(), monton.end(), menor);
        return monton;
    }

private:
    static constexpr unsigned kNumeros = 1, kBooleanos = 2, kTextos = 4, kNan = 8;
    static constexpr std::uint32_t kCrudo = UINT32_MAX;  // an ASCII text, lowered as it is compared
    static constexpr std::size_t kAdelanto = 16;          // rows read ahead by the heap

    struct Directa {
        const FilasCombinadas* filas = nullptr;
        const TablaDatos* tabla = nullptr;
        std::size_t columna = 0;
        const ValorCelda* constante = nullptr;
    };

    const ValorCelda& clave(std::size_t r, std::size_t i) const {
        if (const Directa& d = directas_[i]; d.tabla) return leer_celda(*d.tabla, (*d.filas)[r][0], d.columna);
        else if (d.constante) return *d.constante;
        return *claves_[r * items_ + i];
    }

    static bool item_coherente(unsigned clases) noexcept {
        const unsigned tipos = clases & (kNumeros | kBooleanos | kTextos);
        return (clases & kNan) == 0 && (tipos & (tipos - 1)) == 0;
    }
    void notar(std::size_t i, const ValorCelda& v) {
        if (v.es_numero()) clases_[i] |= std::isnan(v.como_numero()) ? kNumeros | kNan : kNumeros;
        else if (v.es_booleano()) clases_[i] |= kBooleanos;
        else if (v.es_texto()) clases_[i] |= kTextos;
    }

    // The lower-cased texts that comparisons of mixed kinds read, once per key, for the
    // full sort; an item whose keys are all numbers (or all truth values) needs none, and an
    // ASCII text is lowered byte by byte as it is compared rather than stored.
    void preparar() {
        minusculas_.assign(items_, {});
        texto_de_.assign(items_, {});
        for (std::size_t i = 0; i < items_; ++i) {
            const bool textos = (clases_[i] & kTextos) != 0;
            const bool numeros_y_booleanos = (clases_[i] & (kNumeros | kBooleanos)) == (kNumeros | kBooleanos);
            if (!textos && !numeros_y_booleanos) continue;
            texto_de_[i].assign(n_, kCrudo);
            for (std::size_t r = 0; r < n_; ++r) {
                const ValorCelda& v = clave(r, i);
                if (v.es_vacia() || (v.es_texto() && tabro::solo_ascii(v.como_texto()))) continue;
                texto_de_[i][r] = static_cast<std::uint32_t>(minusculas_[i].size());
                minusculas_[i].push_back(tabro::a_minusculas(v.a_texto()));
            }
        }
    }

    // Two texts, each lowered byte by byte (ASCII) or given lowered.
    static std::strong_ordering comparar_textos(std::string_view tx, bool crudo_x, std::string_view ty, bool crudo_y) {
        const std::size_t m = std::min(tx.size(), ty.size());
        for (std::size_t k = 0; k < m; ++k) {
            const auto cx = static_cast<unsigned char>(crudo_x ? tabro::minuscula_ascii(tx[k]) : tx[k]);
            const auto cy = static_cast<unsigned char>(crudo_y ? tabro::minuscula_ascii(ty[k]) : ty[k]);
            if (cx != cy) return cx < cy ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        return tx.size() <=> ty.size();
    }

    // comparar_valores, over the texts above once they are prepared.
    std::strong_ordering comparar(std::size_t i, std::size_t a, std::size_t b) const {
        const ValorCelda& x = clave(a, i);
        const ValorCelda& y = clave(b, i);
        if (x.es_vacia() || y.es_vacia() || (x.es_numero() && y.es_numero()) || (x.es_booleano() && y.es_booleano()))
            return comparar_valores_con_textos(x, nullptr, y, nullptr);
        if (i < texto_de_.size() && !texto_de_[i].empty()) {
            const std::uint32_t ix = texto_de_[i][a], iy = texto_de_[i][b];
            const bool crudo_x = ix == kCrudo, crudo_y = iy == kCrudo;
            return comparar_textos(crudo_x ? x.como_texto() : std::string_view(minusculas_[i][ix]), crudo_x,
                                   crudo_y ? y.como_texto() : std::string_view(minusculas_[i][iy]), crudo_y);
        }
        // Not prepared: two texts byte by byte while their bytes are ASCII (lowering each
        // ASCII character alone gives what lowering the whole text gives, up to the first
        // other byte), anything else through its lowered text.
        if (x.es_texto() && y.es_texto()) {
            const std::string_view tx = x.como_texto(), ty = y.como_texto();
            const std::size_t m = std::min(tx.size(), ty.size());
            std::size_t k = 0;
            for (; k < m; ++k) {
                const auto cx = static_cast<unsigned char>(tx[k]), cy = static_cast<unsigned char>(ty[k]);
                if ((cx | cy) >= 0x80) break;
                const auto lx = static_cast<unsigned char>(tabro::minuscula_ascii(tx[k]));
                const auto ly = static_cast<unsigned char>(tabro::minuscula_ascii(ty[k]));
                if (lx != ly) return lx < ly ? std::strong_ordering::less : std::strong_ordering::greater;
            }
            // One text is a prefix of the other: the shorter one, lowered, is a prefix of the
            // longer one lowered, and shorter.
            if (k == m) return tx.size() <=> ty.size();
        }
        return comparar_valores_con_textos(x, nullptr, y, nullptr);
    }
    // The first item that differs decides, reversed when descending.
    std::strong_ordering orden(std::size_t a, std::size_t b) const {
        for (std::size_t i = 0; i < items_; ++i) {
            const auto c = comparar(i, a, b);
            if (c == 0) continue;
            return descendente_[i] ? 0 <=> c : c;
        }
        return std::strong_ordering::equal;
    }
    // comparar_claves_orden: the first item that differs decides.
    bool antes(std::size_t a, std::size_t b) const { return orden(a, b) < 0; }

    std::size_t n_, items_;
    std::vector<const ValorCelda*> claves_;
    std::deque<ValorCelda> evaluadas_;
    std::vector<char> descendente_;
    std::vector<unsigned> clases_;                       // per item, the kinds of its keys
    std::vector<Directa> directas_;                      // per item, when read in place
    std::vector<std::vector<std::string>> minusculas_;   // per item, the texts kept lowered
    std::vector<std::vector<std::uint32_t>> texto_de_;  // per item and row: kCrudo or an index above
};

struct HashFila {
    const tabro::Filas* filas;
    std::size_t operator()(std::size_t k) const noexcept {
        const tabro::VistaFila f = (*filas)[k];
        std::size_t h = f.size();
        for (const ValorCelda& v : f) h = h * 1000003u ^ hash_exacto(v);
        return h;
    }
};
struct IgualFila {
    const tabro::Filas* filas;
    bool operator()(std::size_t a, std::size_t b) const noexcept {
        const tabro::VistaFila x = (*filas)[a], y = (*filas)[b];
        if (x.size() != y.size()) return false;
        for (std::size_t c = 0; c < x.size(); ++c)
            if (!iguales_exactos(x[c], y[c])) return false;
        return true;
    }
};

template <class T>
using Res = std::expected<T, std::string>;

// What the statement asks of the stages below, read once from it.
struct Plan {
    bool agrupada = false;
    // How many first rows of the order the result keeps (OFFSET and LIMIT), if limited.
    std::optional<std::uint64_t> primeras;
    // WHERE over joined sources filters the rows as the last join makes them.
    bool donde_en_union = false;
    // A grouped query takes the last join's rows as they are made, never keeping them.
    bool union_en_flujo = false;

    static Plan de(const ConsultaSelect& q) {
        Plan p;
        p.agrupada = !q.agrupar_por.empty() || q.having.has_value();
        for (const auto& c : q.columnas)
            if (const auto* ex = std::get_if<ElementoSelect::Expresion>(&c.elemento))
                p.agrupada = p.agrupada || contiene_agregado(ex->expresion);
        if (q.limite) {
            const std::uint64_t saltar = q.desplazamiento.value_or(0);
            p.primeras = *q.limite > UINT64_MAX - saltar ? UINT64_MAX : *q.limite + saltar;
        }
        p.donde_en_union = q.donde && !q.joins.empty();
        p.union_en_flujo = p.agrupada && !q.joins.empty();
        return p;
    }
};

// What every stage shares: the statement, its sources (complete once the joins are added:
// every expression after them sees the same ones, so one cache of column references serves
// them all), the memory it may fill and the stop request.
struct Contexto {
    Contexto(const ConsultaSelect& consulta, const LimitesSql& limites)
        : q(consulta), memoria(limites.memoria), vigia(limites.parada), parada(limites.parada),
          progreso(limites.progreso) {
        fuentes.reserve(1 + consulta.joins.size());
    }

    Res<void> detenida() {
        if (vigia.detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
        return {};
    }
    // The stored cell an expression reads on a working row, when it is a column or a literal.
    const ValorCelda* celda_directa(const ExpresionSql& e, FilaCombinada f) {
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&e.nodo)) return &lit->valor;
        const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo);
        if (!col) return nullptr;
        const ColumnaResuelta& r = cache.resolver(fuentes, col, col->tabla, col->nombre);
        if (!r) return nullptr;
        const auto [s, c] = *r;
        if (s >= f.size() || f[s] == kSinFila || !fuentes[s].tabla) return nullptr;
        return &leer_celda(*fuentes[s].tabla, f[s], c);
    }
    ContextoFila fila(FilaCombinada f) { return ContextoFila{fuentes, f, &cache}; }

    const ConsultaSelect& q;
    std::vector<FuenteConsulta> fuentes;
    CacheColumnas cache;
    interno::Memoria memoria;
    interno::Vigia vigia;
    std::stop_token parada;
    std::function<void(double)> progreso;
};

// The working rows FROM and the JOINs make. With `pendiente`, the last join's source is in
// and its rows are still to be made: a grouped query takes them as they come.
struct Origen {
    FilasCombinadas filas;
    const JoinSql* pendiente = nullptr;
};

// What each working row of a plain query costs once it is a result row: its cells and
// where it came from, its ORDER BY keys and place in the order, its entry among the
// DISTINCT rows seen. Under ORDER BY and LIMIT only the first rows may be built: then only
// the rows' own stage is counted here, and the result is sized when it is built.
std::size_t bytes_de_resultado(const ConsultaSelect& q, std::span<const FuenteConsulta> fuentes) {
    if (q.limite && !q.ordenar_por.empty()) return 0;
    std::size_t columnas = 0;
    for (const auto& c : q.columnas) {
        if (std::holds_alternative<ElementoSelect::Todas>(c.elemento)) {
            for (const auto& f : fuentes) columnas += f.encabezados.size();
        } else if (const auto* td = std::get_if<ElementoSelect::TodasDeTabla>(&c.elemento)) {
            for (const auto& f : fuentes)
                if (tabro::iguales_sin_mayusculas_ascii(f.alias, td->tabla) ||
                    tabro::iguales_sin_mayusculas_ascii(f.clave, td->tabla)) {
                    columnas += f.encabezados.size();
                    break;
                }
        } else {
            ++columnas;
        }
    }
    std::size_t bytes = columnas * sizeof(ValorCelda) + sizeof(std::size_t);
    if (!q.ordenar_por.empty())
        bytes += q.ordenar_por.size() * (sizeof(ValorCelda) + sizeof(void*)) + 2 * sizeof(std::size_t);
    if (q.distinto) bytes += 4 * sizeof(std::size_t);
    return bytes;
}

// What a join of the statement does with its rows: the last one keeps only those WHERE
// keeps (when the query has both) and, for plain rows in join order under LIMIT, stops once
// it has those the result keeps.
interno::ReglasUnion reglas_de_union(Contexto& ctx, const Plan& plan, bool ultima) {
    const ConsultaSelect& q = ctx.q;
    interno::ReglasUnion reglas;
    reglas.memoria = &ctx.memoria;
    reglas.parada = ctx.parada;
    reglas.progreso = ctx.progreso;
    if (ultima) {
        if (plan.donde_en_union) {
            reglas.donde = &*q.donde;
            reglas.cache = &ctx.cache;
        }
        if (plan.primeras && !plan.agrupada && !q.distinto && q.ordenar_por.empty())
            reglas.primeras = static_cast<std::size_t>(std::min<std::uint64_t>(*plan.primeras, SIZE_MAX));
        if (!plan.agrupada) reglas.bytes_despues = bytes_de_resultado(q, ctx.fuentes);
    }
    return reglas;
}

// FROM and the JOINs: the sources, and the working rows they make.
Res<Origen> desde_y_uniones(const MapaTablas& tablas, Contexto& ctx, const Plan& plan) {
    const ConsultaSelect& q = ctx.q;
    Origen origen;
    if (!q.desde) {
        origen.filas.agregar(FilaCombinada{});
        return origen;
    }
    const auto clave = resolver_nombre_tabla(tablas, q.desde->tabla);
    if (!clave) return std::unexpected("No existe la tabla '" + q.desde->tabla + "' en FROM.");
    const TablaDatos& t = tablas.at(*clave);
    ctx.fuentes.push_back({*clave, q.desde->alias.value_or(q.desde->tabla), t.encabezados, &t});
    origen.filas = FilasCombinadas::todas(t.filas.size());
    for (const auto& join : q.joins) {
        const auto cj = resolver_nombre_tabla(tablas, join.tabla);
        if (!cj) return std::unexpected("No existe la tabla '" + join.tabla + "' en JOIN.");
        const TablaDatos& tj = tablas.at(*cj);
        ctx.fuentes.push_back({*cj, join.alias.value_or(join.tabla), tj.encabezados, &tj});
        const bool ultima = &join == &q.joins.back();
        if (ultima && plan.union_en_flujo) {
            origen.pendiente = &join;
            break;
        }
        auto nuevas = interno::unir(ctx.fuentes, origen.filas, join, reglas_de_union(ctx, plan, ultima));
        if (!nuevas) return std::unexpected(nuevas.error());
        origen.filas = std::move(*nuevas);
    }
    return origen;
}

// The result columns, from the select items in written order.
Res<std::vector<ColumnaSalida>> columnas_resultado(const ConsultaSelect& q, std::span<const FuenteConsulta> fuentes) {
    std::vector<ColumnaSalida> columnas;
    columnas.reserve(q.columnas.size());
    for (std::size_t k = 0; k < q.columnas.size(); ++k) {
        const auto& el = q.columnas[k].elemento;
        if (std::holds_alternative<ElementoSelect::Todas>(el)) {
            if (fuentes.empty()) return std::unexpected("SELECT * requiere al menos una tabla en FROM.");
            for (const auto& f : fuentes) agregar_columnas_de(f, columnas);
        } else if (const auto* td = std::get_if<ElementoSelect::TodasDeTabla>(&el)) {
            const auto hallada = std::find_if(fuentes.begin(), fuentes.end(), [&](const FuenteConsulta& f) {
                return tabro::iguales_sin_mayusculas_ascii(f.alias, td->tabla) ||
                       tabro::iguales_sin_mayusculas_ascii(f.clave, td->tabla);
            });
            if (hallada == fuentes.end()) return std::unexpected("La tabla o alias '" + td->tabla + "' no está en FROM.");
            agregar_columnas_de(*hallada, columnas);
        } else {
            const auto& ex = std::get<ElementoSelect::Expresion>(el);
            TipoColumna tipo = TipoColumna::Automatico;
            if (const auto* c = std::get_if<ExpresionSql::Columna>(&ex.expresion.nodo))
                if (const auto r = resolver_columna(fuentes, c->tabla, c->nombre))
                    tipo = tipo_de(fuentes[r->first], r->second);
            columnas.push_back({nombre_de_columna(ex, k + 1), ex.expresion, tipo});
        }
    }
    return columnas;
}

// The result column each ORDER BY item names, by position or by name.
std::vector<std::optional<std::size_t>> columnas_de_orden(const ConsultaSelect& q,
                                                          const std::vector<ColumnaSalida>& columnas) {
    std::vector<std::optional<std::size_t>> columna_de(q.ordenar_por.size());
    for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
        const auto& nodo = q.ordenar_por[i].expresion.nodo;
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&nodo)) {
            if (lit->valor.es_numero()) {
                const double k = lit->valor.como_numero();
                if (k >= 1 && k <= static_cast<double>(columnas.size()) && k == std::floor(k))
                    columna_de[i] = static_cast<std::size_t>(k) - 1;
            }
        } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&nodo); col && !col->tabla) {
            for (std::size_t c = 0; c < columnas.size(); ++c)
                if (tabro::iguales_sin_mayusculas_ascii(columnas[c].nombre, col->nombre)) {
                    columna_de[i] = c;
                    break;
                }
        }
    }
    return columna_de;
}

// The result table without rows: its name, headers and column types.
TablaDatos tabla_resultado(const ConsultaSelect& q, const std::vector<ColumnaSalida>& columnas) {
    std::vector<std::string> encabezados;
    encabezados.reserve(columnas.size());
    for (const auto& c : columnas) encabezados.push_back(c.nombre);
    const std::string nombre = q.desde ? "resultado_" + q.desde->tabla : "resultado_sql";
    TablaDatos t = TablaDatos::con_filas_vacias(nombre, std::move(encabezados), 0, TipoColumna::Automatico, "$");
    for (std::size_t c = 0; c < columnas.size(); ++c) t.tipos_columnas[c] = columnas[c].tipo;
    return t;
}

// WHERE over the working rows, in order. `column LIKE 'literal'` over one table reads the
// cell in place with the pattern's form read once, giving what evaluating the condition would.
Res<FilasCombinadas> filtrar(Contexto& ctx, const FilasCombinadas& filas) {
    const ExpresionSql& donde = *ctx.q.donde;
    FilasCombinadas quedan(filas.ancho());
    const auto* like = std::get_if<ExpresionSql::Like>(&donde.nodo);
    const auto* col_like = like ? std::get_if<ExpresionSql::Columna>(&like->expresion->nodo) : nullptr;
    const auto* lit_like = like ? std::get_if<ExpresionSql::Literal>(&like->patron->nodo) : nullptr;
    std::optional<std::pair<std::size_t, std::size_t>> col_donde;
    if (col_like && lit_like && ctx.fuentes.size() == 1 && ctx.fuentes[0].tabla)
        if (const ColumnaResuelta& c = ctx.cache.resolver(ctx.fuentes, col_like, col_like->tabla, col_like->nombre); c)
            col_donde = *c;
    const std::optional<PatronLike> patron =
        col_donde ? std::optional<PatronLike>(std::in_place, lit_like->valor) : std::nullopt;
    for (std::size_t r = 0; r < filas.size(); ++r) {
        if (auto d = ctx.detenida(); !d) return std::unexpected(d.error());
        const FilaCombinada fila = filas[r];
        if (patron && col_donde->first < fila.size() && fila[col_donde->first] != kSinFila) {
            const ValorCelda& celda =
                leer_celda(*ctx.fuentes[col_donde->first].tabla, fila[col_donde->first], col_donde->second);
            if (es_verdadero(patron->aplicar(celda, like->negado))) quedan.agregar(fila);
            continue;
        }
        const auto v = evaluar_expresion(donde, ctx.fila(fila));
        if (!v) return std::unexpected(v.error());
        if (es_verdadero(*v)) quedan.agregar(fila);
    }
    return quedan;
}

// Result rows of a plain query built straight into the result, each from one working row,
// which it remembers for ORDER BY.
class Proyeccion {
public:
    Proyeccion(Contexto& ctx, const std::vector<ColumnaSalida>& columnas, std::size_t ancho)
        : ctx_(ctx), columnas_(columnas), construidas(ancho) {}

    // Whether every column is a column reference or a literal.
    bool simple() const {
        return std::all_of(columnas_.begin(), columnas_.end(), [](const ColumnaSalida& c) {
            return std::holds_alternative<ExpresionSql::Columna>(c.expresion.nodo) ||
                   std::holds_alternative<ExpresionSql::Literal>(c.expresion.nodo);
        });
    }

    // The row of working row `f` of `filas`.
    Res<void> fila(const FilasCombinadas& filas, std::size_t f) {
        const std::span<ValorCelda> destino = construidas.nueva_fila();
        for (std::size_t c = 0; c < columnas_.size(); ++c) {
            // A stored cell or a literal is copied as it is.
            if (const ValorCelda* directa = ctx_.celda_directa(columnas_[c].expresion, filas[f])) {
                destino[c] = *directa;
                continue;
            }
            auto v = evaluar_expresion(columnas_[c].expresion, ctx_.fila(filas[f]));
            if (!v) return std::unexpected(std::move(v.error()));
            destino[c] = std::move(*v);
        }
        origen_fila.push_back(f);
        return {};
    }
    // The rows of the working rows an ORDER BY ... LIMIT chose, in their order.
    Res<void> elegidas(const FilasCombinadas& filas, std::span<const std::size_t> elegidas) {
        construidas.reservar(elegidas.size());
        origen_fila.reserve(elegidas.size());
        for (const std::size_t k : elegidas)
            if (auto ok = fila(filas, k); !ok) return ok;
        return {};
    }
    // Columns and literals fail on every row alike (a column that does not resolve): when
    // only some rows are built, one row shows any fault building them all would.
    Res<void> probar(FilaCombinada f) {
        for (const auto& c : columnas_)
            if (const auto v = evaluar_expresion(c.expresion, ctx_.fila(f)); !v) return std::unexpected(v.error());
        return {};
    }

private:
    Contexto& ctx_;
    const std::vector<ColumnaSalida>& columnas_;

public:
    tabro::ConstructorFilas construidas;
    std::vector<std::size_t> origen_fila;
};

// WHERE over one table, then plain rows of columns and literals ordered by columns of that
// table or literals, under LIMIT: each row is filtered and, when kept, offered to the heap of
// the first rows at once, so the rows kept are never listed. WHERE is evaluated on every row
// in order as filtrar does, and the keys read cells, which cannot fail. False when the order
// is not one this takes (nothing is built then).
Res<bool> primeras_filtradas(Contexto& ctx, std::uint64_t primeras, const FilasCombinadas& filas,
                             const std::vector<ColumnaSalida>& columnas,
                             const std::vector<std::optional<std::size_t>>& columna_de, Proyeccion& salida) {
    const ConsultaSelect& q = ctx.q;
    OrdenResultado orden(filas.size(), q.ordenar_por);
    for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
        const auto& e = columna_de[i] ? columnas[*columna_de[i]].expresion : q.ordenar_por[i].expresion;
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&e.nodo)) {
            orden.poner_constante(i, lit->valor);
        } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo)) {
            const ColumnaResuelta& r = ctx.cache.resolver(ctx.fuentes, col, col->tabla, col->nombre);
            if (!r) return false;
            orden.poner_columna(i, filas, *ctx.fuentes[0].tabla, r->second);
        } else {
            return false;
        }
    }
    // WHERE as `column <op> literal` (either way round): the cell is read in place and the
    // operator applied to it as evaluating the condition would.
    const ExpresionSql& donde = *q.donde;
    const ExpresionSql::Binaria* comparacion = std::get_if<ExpresionSql::Binaria>(&donde.nodo);
    const ValorCelda* literal = nullptr;
    std::optional<std::size_t> columna_donde;
    bool literal_primero = false;
    if (comparacion) {
        const auto* li = std::get_if<ExpresionSql::Literal>(&comparacion->izquierda->nodo);
        const auto* ld = std::get_if<ExpresionSql::Literal>(&comparacion->derecha->nodo);
        const auto* ci = std::get_if<ExpresionSql::Columna>(&comparacion->izquierda->nodo);
        const auto* cd = std::get_if<ExpresionSql::Columna>(&comparacion->derecha->nodo);
        const ExpresionSql::Columna* col = ci && ld ? ci : li && cd ? cd : nullptr;
        if (col)
            if (const ColumnaResuelta& r = ctx.cache.resolver(ctx.fuentes, col, col->tabla, col->nombre); r) {
                columna_donde = r->second;
                literal = ld ? &ld->valor : &li->valor;
                literal_primero = li != nullptr;
            }
    }
    const TablaDatos& tabla = *ctx.fuentes[0].tabla;
    std::optional<std::size_t> primera_fila;
    auto elegidas = orden.primeras_si_coherente(
        static_cast<std::size_t>(std::min<std::uint64_t>(primeras, filas.size())), [&](std::size_t r) -> Res<bool> {
            const auto v = [&]() -> ValorSql {
                if (!columna_donde) return evaluar_expresion(donde, ctx.fila(filas[r]));
                const ValorCelda& celda = leer_celda(tabla, r, *columna_donde);
                return literal_primero ? aplicar_operador_a_valores(*literal, comparacion->operador, celda)
                                       : aplicar_operador_a_valores(celda, comparacion->operador, *literal);
            }();
            if (!v) return std::unexpected(v.error());
            const bool queda = es_verdadero(*v);
            if (queda && !primera_fila) primera_fila = r;
            return queda;
        });
    if (!elegidas) return std::unexpected(elegidas.error());
    if (!*elegidas) return false;
    if (primera_fila)
        if (auto ok = salida.probar(filas[*primera_fila]); !ok) return std::unexpected(ok.error());
    if (auto ok = salida.elegidas(filas, **elegidas); !ok) return std::unexpected(ok.error());
    return true;
}

// Plain rows of columns and literals under ORDER BY and LIMIT: the keys come first and only
// the rows kept are built. False when the keys turn out not to be coherent (nothing is
// built then).
Res<bool> primeras_ordenadas(Contexto& ctx, std::uint64_t primeras, const FilasCombinadas& filas,
                             const std::vector<ColumnaSalida>& columnas,
                             const std::vector<std::optional<std::size_t>>& columna_de, Proyeccion& salida) {
    const ConsultaSelect& q = ctx.q;
    if (auto ok = salida.probar(filas[0]); !ok) return std::unexpected(ok.error());
    OrdenResultado orden(filas.size(), q.ordenar_por);
    for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
        const auto& e = columna_de[i] ? columnas[*columna_de[i]].expresion : q.ordenar_por[i].expresion;
        // A column of the only source is read in place as the rows are compared.
        if (const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo); col && ctx.fuentes.size() == 1) {
            if (const ColumnaResuelta& r = ctx.cache.resolver(ctx.fuentes, col, col->tabla, col->nombre); r) {
                orden.poner_columna(i, filas, *ctx.fuentes[0].tabla, r->second);
                continue;
            }
        }
        for (std::size_t r = 0; r < filas.size(); ++r) {
            if (const ValorCelda* v = ctx.celda_directa(e, filas[r])) {
                orden.poner(r, i, v);
                continue;
            }
            const std::size_t uno[1] = {r};
            auto v = evaluar_expresion_vudiv(e, ctx.fuentes, filas, uno, &ctx.cache);
            if (!v) return std::unexpected(v.error());
            orden.poner(r, i, std::move(*v));
        }
    }
    const auto todas = [](std::size_t) -> Res<bool> { return true; };
    const auto elegidas = orden.primeras_si_coherente(static_cast<std::size_t>(primeras), todas);
    if (!elegidas) return std::unexpected(elegidas.error());
    if (!*elegidas) return false;
    if (auto ok = salida.elegidas(filas, **elegidas); !ok) return std::unexpected(ok.error());
    return true;
}

// Every row of a plain result, refused before it is built when it cannot fit. Without an
// order, a limited result needs only its first rows; one row still shows the faults of
// columns and literals.
Res<void> filas_planas(Contexto& ctx, const Plan& plan, const FilasCombinadas& filas, std::size_t n_columnas,
                       Proyeccion& salida) {
    const ConsultaSelect& q = ctx.q;
    std::size_t hechas = filas.size();
    if (plan.primeras && !q.distinto && q.ordenar_por.empty() && *plan.primeras < hechas) {
        if (!filas.empty())
            if (auto ok = salida.probar(filas[0]); !ok) return ok;
        hechas = static_cast<std::size_t>(*plan.primeras);
    }
    const std::size_t por_fila = n_columnas * sizeof(ValorCelda) + sizeof(std::size_t);
    if (hechas > SIZE_MAX / por_fila || !ctx.memoria.caben(hechas * por_fila))
        return std::unexpected("El resultado de " + std::to_string(hechas) + " filas y " + std::to_string(n_columnas) +
                               " columnas necesitaría unos " + interno::megabytes(hechas * por_fila) +
                               " MB de memoria y solo hay " + interno::megabytes(ctx.memoria()) + " MB disponibles.");
    salida.construidas.reservar(hechas);
    salida.origen_fila.reserve(hechas);
    for (std::size_t f = 0; f < hechas; ++f) {
        if (auto d = ctx.detenida(); !d) return d;
        if (auto ok = salida.fila(filas, f); !ok) return ok;
    }
    return {};
}

// The most rows of a join a grouped query takes one by one, where the join knows ahead how
// many it makes: at some ten million rows a second, about a minute.
constexpr std::size_t kFilasAgrupadasUnaAUna = 500'000'000;

// A grouped query: its groups and their aggregates gathered row by row (see
// Agregacion), the last join's rows taken as they are made, or from each side's rows by key
// (see agrupar_por_claves), then one row per group HAVING keeps, in group order. The faults
// come in the order the stages give them: a join's and WHERE's own, the result columns',
// GROUP BY's keys', then each group's.
Res<TablaDatos> select_agrupada(Contexto& ctx, const Plan& plan, Origen origen,
                                Res<std::vector<ColumnaSalida>> columnas);

// Where each result row came from, for the ORDER BY items evaluated over its sources: its
// one working row (plain), or its group (grouped: the group's first row and its aggregates).
struct Origenes {
    const FilasCombinadas& filas;        // the working rows, or each group's first row
    const std::vector<std::size_t>& de;  // per result row: its working row, or its group
    const AgregadosPrevios* agregados = nullptr;

    ValorSql evaluar(Contexto& ctx, const ExpresionSql& e, std::size_t r) const {
        // The one group of no rows is evaluated as a group of no rows, over the query's
        // sources: its aggregates are what they are over no rows and a column is empty,
        // as they are in the result's columns (not against no sources, where every
        // column, even one inside an aggregate, would be unknown).
        const bool sin_filas = agregados && filas.empty();
        return evaluar_expresion_vudiv(e, ctx.fuentes, filas, std::span<const std::size_t>(&de[r], sin_filas ? 0 : 1),
                                       &ctx.cache, agregados, de[r]);
    }
};

// ORDER BY, DISTINCT, OFFSET and LIMIT over the result table built in working-row or group
// order. With `ordenado` the rows are already in their order.
Res<TablaDatos> ordenar_y_cortar(Contexto& ctx, const Plan& plan, TablaDatos t,
                                 const std::vector<std::optional<std::size_t>>& columna_de, const Origenes& origenes,
                                 bool ordenado) {
    const ConsultaSelect& q = ctx.q;
    const std::size_t n = t.filas.size();
    // Nothing to order or cut: the rows stay as they are.
    if ((ordenado || q.ordenar_por.empty()) && !q.distinto && !q.desplazamiento.value_or(0) &&
        (!q.limite || *q.limite >= n))
        return t;
    std::vector<std::size_t> quedan;
    // ORDER BY: keys once per row, then a stable merge sort (under LIMIT, only its first
    // rows when the order allows).
    if (!ordenado && !q.ordenar_por.empty() && n > 0) {
        OrdenResultado orden(n, q.ordenar_por);
        for (std::size_t r = 0; r < n; ++r) {
            if (auto d = ctx.detenida(); !d) return std::unexpected(d.error());
            for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
                if (columna_de[i]) {
                    orden.poner(r, i, &t.filas[r][*columna_de[i]]);
                    continue;
                }
                auto v = origenes.evaluar(ctx, q.ordenar_por[i].expresion, r);
                if (!v) return std::unexpected(v.error());
                orden.poner(r, i, std::move(*v));
            }
        }
        quedan = orden.ordenar(orden.coherente() && !q.distinto ? plan.primeras : std::nullopt);
    } else {
        quedan.resize(n);
        for (std::size_t r = 0; r < n; ++r) quedan[r] = r;
    }

    if (q.distinto) {
        std::unordered_set<std::size_t, HashFila, IgualFila> vistas(quedan.size(), HashFila{&t.filas},
                                                                  IgualFila{&t.filas});
        std::erase_if(quedan, [&](std::size_t r) { return !vistas.insert(r).second; });
    }
    if (q.desplazamiento && *q.desplazamiento > 0) {
        const std::size_t quitar = static_cast<std::size_t>(std::min<std::uint64_t>(*q.desplazamiento, quedan.size()));
        quedan.erase(quedan.begin(), quedan.begin() + static_cast<std::ptrdiff_t>(quitar));
    }
    if (q.limite && *q.limite < quedan.size()) quedan.resize(static_cast<std::size_t>(*q.limite));

    bool igual = quedan.size() == n;
    for (std::size_t k = 0; igual && k < quedan.size(); ++k) igual = quedan[k] == k;
    if (!igual) t.filas.reordenar(quedan);
    return t;
}

}  // namespace

namespace {

Res<TablaDatos> select_agrupada(Contexto& ctx, const Plan& plan, Origen origen,
                                Res<std::vector<ColumnaSalida>> columnas) {
    const ConsultaSelect& q = ctx.q;
    std::vector<const ExpresionSql::Funcion*> llamadas;
    if (columnas)
        for (const auto& c : *columnas) interno::recoger_agregados(c.expresion, llamadas);
    if (q.having) interno::recoger_agregados(*q.having, llamadas);
    for (const auto& o : q.ordenar_por) interno::recoger_agregados(o.expresion, llamadas);
    // Room for every group there can be, taken from memory only as groups appear.
    const std::size_t cota = origen.pendiente ? 0 : std::min<std::size_t>(origen.filas.size(), std::size_t{1} << 22);
    interno::Agregacion agregacion(ctx.fuentes, ctx.cache, q.agrupar_por, std::move(llamadas), cota);
    if (origen.pendiente) {
        // One equality join: gathered from each side's rows by key where that gives what
        // its rows give one by one (a count of its rows alone is counted below).
        bool reunida = false;
        const bool contada = agregacion.solo_cuenta() && !q.donde;
        if (ctx.fuentes.size() == 2 && (!contada || !columnas))
            if (const auto pares = interno::ParesPorValor::de(ctx.fuentes, origen.filas, *origen.pendiente)) {
                // Such a join fails on no row: without WHERE nothing else can come first.
                if (!columnas && !q.donde) return std::unexpected(columnas.error());
                if (columnas) {
                    const interno::ConsultaPorClaves consulta{
                        ctx.fuentes, origen.filas, q.donde ? &*q.donde : nullptr, q.agrupar_por,
                        ctx.cache,   ctx.parada,   ctx.progreso};
                    const auto hecha = interno::agrupar_por_claves(agregacion, *pares, consulta);
                    if (!hecha) return std::unexpected(hecha.error());
                    reunida = *hecha;
                }
            }
        if (!reunida) {
            interno::ReglasUnion reglas = reglas_de_union(ctx, plan, true);
            reglas.destino = [&](FilaCombinada f) -> Res<bool> {
                if (columnas) agregacion.agregar(f);
                return true;
            };
            if (columnas && contada) reglas.resto = [&](std::size_t n) { agregacion.contar(n); };
            reglas.entregadas_maximas = kFilasAgrupadasUnaAUna;
            if (auto hecha = interno::unir(ctx.fuentes, origen.filas, *origen.pendiente, reglas); !hecha)
                return std::unexpected(hecha.error());
        }
        if (!columnas) return std::unexpected(columnas.error());
    } else {
        if (q.donde) {
            auto filtradas = filtrar(ctx, origen.filas);
            if (!filtradas) return std::unexpected(filtradas.error());
            origen.filas = std::move(*filtradas);
        }
        const FilasCombinadas& filas = origen.filas;
        if (agregacion.solo_cuenta() && !filas.empty()) {
            agregacion.agregar(filas[0]);
            agregacion.contar(filas.size() - 1);
        } else if (agregacion.en_bloque()) {
            if (auto d = ctx.detenida(); !d) return std::unexpected(d.error());
            agregacion.agregar_todas(filas);
        } else {
            for (std::size_t r = 0; r < filas.size(); ++r) {
                if (auto d = ctx.detenida(); !d) return std::unexpected(d.error());
                agregacion.agregar(filas[r]);
            }
        }
    }
    if (agregacion.fallo()) return std::unexpected(*agregacion.fallo());
    agregacion.terminar();
    origen.filas = FilasCombinadas();

    const auto columna_de = columnas_de_orden(q, *columnas);
    TablaDatos t = tabla_resultado(q, *columnas);
    tabro::ConstructorFilas construidas(t.encabezados.size());
    const FilasCombinadas& primeras = agregacion.primeras();
    // A column that is one of the calls, or a column of a source, is filled straight from
    // what was gathered or from the group's first row, as evaluating it there would give.
    struct Llenado {
        std::optional<std::size_t> llamada;
        std::optional<std::pair<std::size_t, std::size_t>> celda;
    };
    std::vector<Llenado> llenados(columnas->size());
    for (std::size_t c = 0; c < columnas->size(); ++c) {
        const ExpresionSql& e = (*columnas)[c].expresion;
        if (const auto* f = std::get_if<ExpresionSql::Funcion>(&e.nodo)) {
            llenados[c].llamada = agregacion.indice(*f);
        } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo)) {
            if (const ColumnaResuelta& r = ctx.cache.resolver(ctx.fuentes, col, col->tabla, col->nombre);
                r && ctx.fuentes[r->first].tabla)
                llenados[c].celda = *r;
        }
    }
    // Group g's row into `destino`; the first fault of its columns.
    const auto llenar = [&](std::size_t g, std::span<ValorCelda> destino) -> std::optional<std::string> {
        const std::size_t numero[1] = {g};
        const std::span<const std::size_t> grupo(numero, primeras.empty() ? 0 : 1);
        for (std::size_t c = 0; c < columnas->size(); ++c) {
            const Llenado& l = llenados[c];
            if (l.celda) {
                // The one group of no rows reads nothing.
                if (!primeras.empty()) {
                    const FilaCombinada f = primeras[g];
                    const auto [s, col] = *l.celda;
                    if (s < f.size() && f[s] != kSinFila) destino[c] = leer_celda(*ctx.fuentes[s].tabla, f[s], col);
                }
                continue;
            }
            auto v = l.llamada ? agregacion.valor_de(*l.llamada, g)
                               : evaluar_expresion_vudiv((*columnas)[c].expresion, ctx.fuentes, primeras, grupo,
                                                         &ctx.cache, &agregacion, g);
            if (!v) return std::move(v.error());
            destino[c] = std::move(*v);
        }
        return std::nullopt;
    };
    const std::size_t grupos = agregacion.grupos();
    // Group g's state and first row lie anywhere in memory: they are asked for some groups
    // ahead of their row.
    constexpr std::size_t kGruposAnticipados = 32;
    const auto anticipar = [&](std::size_t g) {
        if (g >= grupos) return;
        agregacion.anticipar(g);
        if (primeras.empty()) return;
        const FilaCombinada f = primeras[g];
        for (const Llenado& l : llenados) {
            if (!l.celda) continue;
            const auto [s, col] = *l.celda;
            if (s < f.size() && f[s] != kSinFila && f[s] < ctx.fuentes[s].tabla->filas.size())
                if (const tabro::VistaFila fila = ctx.fuentes[s].tabla->filas[f[s]]; col < fila.size())
                    __builtin_prefetch(&fila[col]);
        }
    };
    std::vector<std::size_t> grupo_de_fila;  // for ORDER BY
    // Without HAVING, and every column a call or a cell read in place (nothing evaluated
    // through the shared caches), many groups' rows are made side by side: each piece a run
    // of whole blocks, the pieces' blocks then joined in order.
    const bool directas = !q.having && std::all_of(llenados.begin(), llenados.end(), [](const Llenado& l) {
        return l.llamada.has_value() || l.celda.has_value();
    });
    const unsigned piezas = directas ? tabro::piezas_para(grupos * 64, std::size_t{4} << 20, 8) : 1;
    if (piezas > 1) {
        const auto borde = [&](std::size_t p) {
            return p == piezas ? grupos : grupos * p / piezas / tabro::Filas::kBloque * tabro::Filas::kBloque;
        };
        std::vector<std::vector<tabro::Filas::CeldasBloque>> bloques(piezas);
        std::vector<std::optional<std::string>> fallos(piezas);
        const auto hecho = tabro::en_paralelo(piezas, [&](std::size_t p) {
            tabro::ConstructorFilas propias(t.encabezados.size());
            for (std::size_t g = borde(p); g < borde(p + 1) && !fallos[p]; ++g) {
                anticipar(g + kGruposAnticipados);
                fallos[p] = llenar(g, propias.nueva_fila());
            }
            bloques[p] = std::move(propias).terminar();
        });
        if (!hecho) return std::unexpected(hecho.error());
        // The first fault in group order, as one walk over the groups meets it.
        for (auto& f : fallos)
            if (f) return std::unexpected(std::move(*f));
        std::vector<tabro::Filas::CeldasBloque> todos;
        for (auto& b : bloques) std::move(b.begin(), b.end(), std::back_inserter(todos));
        t.filas = tabro::Filas::de_bloques(std::move(todos));
        if (!q.ordenar_por.empty()) {
            grupo_de_fila.resize(grupos);
            std::iota(grupo_de_fila.begin(), grupo_de_fila.end(), std::size_t{0});
        }
    } else {
        for (std::size_t g = 0; g < grupos; ++g) {
            if (auto d = ctx.detenida(); !d) return std::unexpected(d.error());
            if (q.having) {
                const std::size_t numero[1] = {g};
                const std::span<const std::size_t> grupo(numero, primeras.empty() ? 0 : 1);
                const auto v = evaluar_expresion_vudiv(*q.having, ctx.fuentes, primeras, grupo, &ctx.cache, &agregacion, g);
                if (!v) return std::unexpected(v.error());
                if (!es_verdadero(*v)) continue;
            }
            anticipar(g + kGruposAnticipados);
            if (auto fallo = llenar(g, construidas.nueva_fila())) return std::unexpected(std::move(*fallo));
            if (!q.ordenar_por.empty()) grupo_de_fila.push_back(g);
        }
        t.filas = tabro::Filas::de_bloques(std::move(construidas).terminar());
    }
    return ordenar_y_cortar(ctx, plan, std::move(t), columna_de, Origenes{primeras, grupo_de_fila, &agregacion}, false);
}

}  // namespace

std::expected<TablaDatos, std::string> ejecutar_select(const MapaTablas& tablas, const ConsultaSelect& q,
                                                       const LimitesSql& limites) {
    Contexto ctx(q, limites);
    const Plan plan = Plan::de(q);
    auto origen = desde_y_uniones(tablas, ctx, plan);
    if (!origen) return std::unexpected(origen.error());
    auto columnas = columnas_resultado(q, ctx.fuentes);
    if (plan.agrupada) {
        // Without a join still to make, the columns' fault comes first.
        if (!columnas && !origen->pendiente) return std::unexpected(columnas.error());
        return select_agrupada(ctx, plan, std::move(*origen), std::move(columnas));
    }
    if (!columnas) return std::unexpected(columnas.error());
    FilasCombinadas& filas = origen->filas;
    const auto columna_de = columnas_de_orden(q, *columnas);
    TablaDatos t = tabla_resultado(q, *columnas);
    Proyeccion salida(ctx, *columnas, t.encabezados.size());

    // Plain rows: under ORDER BY and LIMIT, with columns and literals only, the first rows
    // are chosen before any is built (WHERE over one table goes along); otherwise every row.
    bool ordenado = false;
    const bool primeras_elegibles = plan.primeras && !q.distinto && !q.ordenar_por.empty() && salida.simple();
    if (primeras_elegibles && q.donde && ctx.fuentes.size() == 1) {
        const auto hecho = primeras_filtradas(ctx, *plan.primeras, filas, *columnas, columna_de, salida);
        if (!hecho) return std::unexpected(hecho.error());
        ordenado = *hecho;
    }
    if (!ordenado && q.donde && !plan.donde_en_union) {
        auto filtradas = filtrar(ctx, filas);
        if (!filtradas) return std::unexpected(filtradas.error());
        filas = std::move(*filtradas);
    }
    if (!ordenado && primeras_elegibles && *plan.primeras < filas.size()) {
        const auto hecho = primeras_ordenadas(ctx, *plan.primeras, filas, *columnas, columna_de, salida);
        if (!hecho) return std::unexpected(hecho.error());
        ordenado = *hecho;
    }
    if (!ordenado)
        if (auto ok = filas_planas(ctx, plan, filas, columnas->size(), salida); !ok) return std::unexpected(ok.error());
    t.filas = tabro::Filas::de_bloques(std::move(salida.construidas).terminar());
    return ordenar_y_cortar(ctx, plan, std::move(t), columna_de, Origenes{filas, salida.origen_fila}, ordenado);
}

}  // namespace sulko
