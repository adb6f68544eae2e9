// The SELECT executor: FROM, JOINs, WHERE, result columns, grouping or plain rows,
// ORDER BY, DISTINCT, OFFSET and LIMIT, all in memory over the workspace's tables.
#include "velto_sulko_core/sql_motor.hpp"

#include "sql_union.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <span>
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

struct HashFilaExacta {
    std::size_t operator()(const std::vector<ValorCelda>& f) const noexcept {
        std::size_t h = f.size();
        for (const auto& v : f) h = h * 1000003u ^ hash_exacto(v);
        return h;
    }
};
struct IgualFilaExacta {
    bool operator()(const std::vector<ValorCelda>& a, const std::vector<ValorCelda>& b) const noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!iguales_exactos(a[i], b[i])) return false;
        return true;
    }
};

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

// The ORDER BY keys of n rows and their stable merge order. Row r's key of item i is a
// value that outlives the sort: a stored cell, or one evaluated here (a deque keeps the
// addresses of those).
class OrdenResultado {
public:
    OrdenResultado(std::size_t n, const std::vector<OrdenSql>& orden)
        : n_(n), items_(orden.size()), claves_(n * orden.size()) {
        for (const auto& o : orden) descendente_.push_back(o.descendente ? 1 : 0);
    }

    void poner(std::size_t r, std::size_t i, const ValorCelda* v) { claves_[r * items_ + i] = v; }
    void poner(std::size_t r, std::size_t i, ValorCelda v) {
        evaluadas_.push_back(std::move(v));
        claves_[r * items_ + i] = &evaluadas_.back();
    }

    // The lower-cased texts that comparisons of mixed kinds read, once per key; an item
    // whose keys are all numbers (or all truth values) needs none, and an ASCII text is
    // lowered byte by byte as it is compared rather than stored. Also finds whether every
    // item's keys are of one kind apart from empties, without NaN: then the order is
    // transitive and the merge order is the plain order of (key, position).
    void preparar() {
        con_textos_.assign(items_, 0);
        minusculas_.assign(items_, {});
        crudos_.assign(items_, {});
        for (std::size_t i = 0; i < items_; ++i) {
            bool numeros = false, booleanos = false, otros = false, nan = false;
            for (std::size_t r = 0; r < n_; ++r) {
                const ValorCelda& v = clave(r, i);
                numeros = numeros || v.es_numero();
                booleanos = booleanos || v.es_booleano();
                otros = otros || v.es_texto();
                nan = nan || (v.es_numero() && std::isnan(v.como_numero()));
            }
            coherente_ = coherente_ && !nan && (int{numeros} + int{booleanos} + int{otros}) <= 1;
            if (!otros && !(numeros && booleanos)) continue;
            con_textos_[i] = 1;
            minusculas_[i].resize(n_);
            crudos_[i].assign(n_, 0);
            for (std::size_t r = 0; r < n_; ++r) {
                const ValorCelda& v = clave(r, i);
                if (v.es_texto() && tabro::solo_ascii(v.como_texto())) crudos_[i][r] = 1;
                else if (!v.es_vacia()) minusculas_[i][r] = tabro::a_minusculas(v.a_texto());
            }
        }
    }
    bool coherente() const noexcept { return coherente_; }

    // The rows in stable merge order; with `primeras`, only that many first ones (the order
    // must then be coherent).
    std::vector<std::size_t> ordenar(std::optional<std::uint64_t> primeras) const {
        const auto antes = [this](std::size_t a, std::size_t b) { return this->antes(a, b); };
        if (!primeras || *primeras >= n_) return orden_estable(n_, antes);
        std::vector<std::size_t> orden(n_);
        for (std::size_t r = 0; r < n_; ++r) orden[r] = r;
        const auto k = static_cast<std::ptrdiff_t>(*primeras);
        std::partial_sort(orden.begin(), orden.begin() + k, orden.end(), [this](std::size_t a, std::size_t b) {
            const auto c = this->orden(a, b);
            return c < 0 || (c == 0 && a < b);
        });
        orden.resize(static_cast<std::size_t>(*primeras));
        return orden;
    }

private:
    const ValorCelda& clave(std::size_t r, std::size_t i) const { return *claves_[r * items_ + i]; }

    // comparar_valores over the texts above.
    std::strong_ordering comparar(std::size_t i, std::size_t a, std::size_t b) const {
        const ValorCelda& x = clave(a, i);
        const ValorCelda& y = clave(b, i);
        if (!con_textos_[i] || x.es_vacia() || y.es_vacia() || (x.es_numero() && y.es_numero()) ||
            (x.es_booleano() && y.es_booleano()))
            return comparar_valores_con_textos(x, nullptr, y, nullptr);
        const bool crudo_x = crudos_[i][a] != 0, crudo_y = crudos_[i][b] != 0;
        const std::string_view tx = crudo_x ? x.como_texto() : std::string_view(minusculas_[i][a]);
        const std::string_view ty = crudo_y ? y.como_texto() : std::string_view(minusculas_[i][b]);
        const std::size_t m = std::min(tx.size(), ty.size());
        for (std::size_t k = 0; k < m; ++k) {
            const auto cx = static_cast<unsigned char>(crudo_x ? tabro::minuscula_ascii(tx[k]) : tx[k]);
            const auto cy = static_cast<unsigned char>(crudo_y ? tabro::minuscula_ascii(ty[k]) : ty[k]);
            if (cx != cy) return cx < cy ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        return tx.size() <=> ty.size();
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
    bool antes(std::size_t a, std::size_t b) const {
        for (std::size_t i = 0; i < items_; ++i) {
            const auto c = comparar(i, a, b);
            if (c == 0) continue;
            return descendente_[i] ? c > 0 : c < 0;
        }
        return false;
    }

    std::size_t n_, items_;
    std::vector<const ValorCelda*> claves_;
    std::deque<ValorCelda> evaluadas_;
    std::vector<char> descendente_;
    std::vector<char> con_textos_;
    std::vector<std::vector<std::string>> minusculas_;
    std::vector<std::vector<char>> crudos_;  // an ASCII text, lowered as it is compared
    bool coherente_ = true;
};

}  // namespace

std::expected<TablaDatos, std::string> ejecutar_select(const MapaTablas& tablas, const ConsultaSelect& q) {
    std::vector<FuenteConsulta> fuentes;
    std::vector<FilaCombinada> filas;
    // Every expression below sees the same sources (the JOINs' sources once they are added).
    CacheColumnas cache;
    bool filtradas = false;

    // FROM and JOINs.
    if (!q.desde) {
        filas.emplace_back();
    } else {
        const auto clave = resolver_nombre_tabla(tablas, q.desde->tabla);
        if (!clave) return std::unexpected("No existe la tabla '" + q.desde->tabla + "' en FROM.");
        const TablaDatos& t = tablas.at(*clave);
        fuentes.push_back({*clave, q.desde->alias.value_or(q.desde->tabla), t.encabezados, &t});
        if (q.joins.empty() && q.donde) {
            // One table: WHERE decides on each row before it becomes a working row.
            for (std::size_t i = 0; i < t.filas.size(); ++i) {
                const std::size_t fila[1] = {i};
                const auto v = evaluar_expresion(*q.donde, ContextoFila{fuentes, fila, &cache});
                if (!v) return std::unexpected(v.error());
                if (es_verdadero(*v)) filas.push_back({i});
            }
            filtradas = true;
        } else {
            filas.reserve(t.filas.size());
            for (std::size_t i = 0; i < t.filas.size(); ++i) filas.push_back({i});
        }
        for (const auto& join : q.joins) {
            const auto cj = resolver_nombre_tabla(tablas, join.tabla);
            if (!cj) return std::unexpected("No existe la tabla '" + join.tabla + "' en JOIN.");
            const TablaDatos& tj = tablas.at(*cj);
            fuentes.push_back({*cj, join.alias.value_or(join.tabla), tj.encabezados, &tj});
            auto nuevas = interno::unir(fuentes, filas, join);
            if (!nuevas) return std::unexpected(nuevas.error());
            filas = std::move(*nuevas);
        }
    }

    // WHERE.
    if (q.donde && !filtradas) {
        std::vector<FilaCombinada> quedan;
        for (auto& f : filas) {
            const auto v = evaluar_expresion(*q.donde, ContextoFila{fuentes, f, &cache});
            if (!v) return std::unexpected(v.error());
            if (es_verdadero(*v)) quedan.push_back(std::move(f));
        }
        filas = std::move(quedan);
    }

    // Result columns.
    std::vector<ColumnaSalida> columnas;
    for (std::size_t k = 0; k < q.columnas.size(); ++k) {
        const auto& el = q.columnas[k].elemento;
        if (std::holds_alternative<ElementoSelect::Todas>(el)) {
            if (fuentes.empty()) return std::unexpected("SELECT * requiere al menos una tabla en FROM.");
            for (const auto& f : fuentes) agregar_columnas_de(f, columnas);
        } else if (const auto* td = std::get_if<ElementoSelect::TodasDeTabla>(&el)) {
            const FuenteConsulta* hallada = nullptr;
            for (const auto& f : fuentes)
                if (tabro::iguales_sin_mayusculas_ascii(f.alias, td->tabla) ||
                    tabro::iguales_sin_mayusculas_ascii(f.clave, td->tabla)) {
                    hallada = &f;
                    break;
                }
            if (!hallada) return std::unexpected("La tabla o alias '" + td->tabla + "' no está en FROM.");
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

    // Rows, plain or grouped; each remembers the working rows it came from.
    bool agrupada = !q.agrupar_por.empty() || q.having.has_value();
    for (const auto& c : columnas) agrupada = agrupada || contiene_agregado(c.expresion);

    std::vector<std::vector<ValorCelda>> resultado;
    std::vector<const FilaCombinada*> miembros;                        // every group's rows
    std::vector<std::span<const FilaCombinada* const>> origenes;  // grouped rows
    std::vector<const FilaCombinada*> origen_fila;             // plain rows
    // The result column an ORDER BY item names, by position or by name.
    std::vector<std::optional<std::size_t>> columna_de(q.ordenar_por.size());
    for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
        const auto& nodo = q.ordenar_por[i].expresion.nodo;
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&nodo)) {
            if (lit->valor.es_numero()) {
                const double k = lit->valor.como_numero();
                if (k >= 1 && k <= static_cast<double>(columnas.size()) && k == std::floor(k))
                    columna_de[i] = static_cast<std::size_t>(k) - 1;
            }
        } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&nodo)) {
            if (!col->tabla)
                for (std::size_t c = 0; c < columnas.size(); ++c)
                    if (tabro::iguales_sin_mayusculas_ascii(columnas[c].nombre, col->nombre)) {
                        columna_de[i] = c;
                        break;
                    }
        }
    }
    // How many first rows of the order the result keeps (OFFSET and LIMIT), if limited.
    std::optional<std::uint64_t> primeras;
    if (q.limite) {
        const std::uint64_t saltar = q.desplazamiento.value_or(0);
        primeras = *q.limite > UINT64_MAX - saltar ? UINT64_MAX : *q.limite + saltar;
    }
    // The stored cell an expression reads on a working row, when it is a column or a literal.
    const auto celda_directa = [&](const ExpresionSql& e, const FilaCombinada& f) -> const ValorCelda* {
        if (const auto* lit = std::get_if<ExpresionSql::Literal>(&e.nodo)) return &lit->valor;
        const auto* col = std::get_if<ExpresionSql::Columna>(&e.nodo);
        if (!col) return nullptr;
        const ColumnaResuelta& r = cache.resolver(fuentes, col, col->tabla, col->nombre);
        if (!r) return nullptr;
        const auto [s, c] = *r;
        if (s >= f.size() || f[s] == kSinFila || !fuentes[s].tabla) return nullptr;
        return &fuentes[s].tabla->celda(f[s], c);
    };

    bool ordenado = false;
    // Plain rows of columns and literals under ORDER BY and LIMIT: the keys come first and
    // only the rows kept are built. Such columns fail on every row alike (a column that does
    // not resolve), so the first row shows any fault the full build would.
    bool simples = !agrupada && !q.distinto && primeras && *primeras < filas.size() && !q.ordenar_por.empty();
    for (const auto& c : columnas)
        simples = simples && (std::holds_alternative<ExpresionSql::Columna>(c.expresion.nodo) ||
                              std::holds_alternative<ExpresionSql::Literal>(c.expresion.nodo));
    if (simples) {
        for (const auto& c : columnas) {
            const auto v = evaluar_expresion(c.expresion, ContextoFila{fuentes, filas.front(), &cache});
            if (!v) return std::unexpected(v.error());
        }
        OrdenResultado orden(filas.size(), q.ordenar_por);
        for (std::size_t r = 0; r < filas.size(); ++r) {
            for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
                const auto& e = columna_de[i] ? columnas[*columna_de[i]].expresion : q.ordenar_por[i].expresion;
                if (const ValorCelda* v = celda_directa(e, filas[r])) {
                    orden.poner(r, i, v);
                    continue;
                }
                const FilaCombinada* grupo[1] = {&filas[r]};
                auto v = evaluar_expresion_vudiv(e, fuentes, grupo, &cache);
                if (!v) return std::unexpected(v.error());
                orden.poner(r, i, std::move(*v));
            }
        }
        orden.preparar();
        if (orden.coherente()) {
            for (const std::size_t k : orden.ordenar(primeras)) {
                std::vector<ValorCelda> fila;
                fila.reserve(columnas.size());
                for (const auto& c : columnas) {
                    auto v = evaluar_expresion(c.expresion, ContextoFila{fuentes, filas[k], &cache});
                    if (!v) return std::unexpected(v.error());
                    fila.push_back(std::move(*v));
                }
                resultado.push_back(std::move(fila));
                origen_fila.push_back(&filas[k]);
            }
            ordenado = true;
        }
    }
    if (!agrupada && !ordenado) {
        resultado.reserve(filas.size());
        for (const auto& f : filas) {
            std::vector<ValorCelda> fila;
            fila.reserve(columnas.size());
            for (const auto& c : columnas) {
                auto v = evaluar_expresion(c.expresion, ContextoFila{fuentes, f, &cache});
                if (!v) return std::unexpected(v.error());
                fila.push_back(std::move(*v));
            }
            resultado.push_back(std::move(fila));
            origen_fila.push_back(&f);
        }
    } else if (agrupada) {
        // Each working row's group (numbered by first appearance), then the groups' rows
        // side by side in one array, each group in row order.
        std::vector<std::size_t> grupo_de(filas.size(), 0);
        std::size_t n_grupos = 1;
        if (!q.agrupar_por.empty()) {
            n_grupos = 0;
            std::unordered_map<std::vector<ValorCelda>, std::size_t, HashFilaExacta, IgualFilaExacta> indice;
            std::vector<ValorCelda> clave;  // reused: a key is copied only for a new group
            for (std::size_t r = 0; r < filas.size(); ++r) {
                clave.clear();
                for (const auto& g : q.agrupar_por) {
                    auto v = evaluar_expresion(g, ContextoFila{fuentes, filas[r], &cache});
                    if (!v) return std::unexpected(v.error());
                    if (v->es_numero() && v->como_numero() == 0) *v = ValorCelda::numero(0.0);
                    clave.push_back(std::move(*v));
                }
                auto it = indice.find(clave);
                if (it == indice.end()) it = indice.emplace(clave, n_grupos++).first;
                grupo_de[r] = it->second;
            }
        }
        std::vector<std::size_t> inicio(n_grupos + 1, 0);
        for (const std::size_t g : grupo_de) ++inicio[g + 1];
        for (std::size_t g = 0; g < n_grupos; ++g) inicio[g + 1] += inicio[g];
        miembros.resize(filas.size());
        {
            std::vector<std::size_t> siguiente(inicio.begin(), inicio.end() - 1);
            for (std::size_t r = 0; r < filas.size(); ++r) miembros[siguiente[grupo_de[r]]++] = &filas[r];
        }
        std::vector<std::span<const FilaCombinada* const>> grupos;
        grupos.reserve(n_grupos);
        for (std::size_t g = 0; g < n_grupos; ++g)
            grupos.emplace_back(miembros.data() + inicio[g], inicio[g + 1] - inicio[g]);
        for (const auto& g : grupos) {
            if (q.having) {
                const auto v = evaluar_expresion_vudiv(*q.having, fuentes, g, &cache);
                if (!v) return std::unexpected(v.error());
                if (!es_verdadero(*v)) continue;
            }
            std::vector<ValorCelda> fila;
            for (const auto& c : columnas) {
                auto v = evaluar_expresion_vudiv(c.expresion, fuentes, g, &cache);
                if (!v) return std::unexpected(v.error());
                fila.push_back(std::move(*v));
            }
            resultado.push_back(std::move(fila));
            origenes.push_back(g);
        }
    }

    // ORDER BY: keys once per row, then a stable merge sort (under LIMIT, only its first
    // rows when the order allows).
    if (!q.ordenar_por.empty() && !resultado.empty() && !ordenado) {
        OrdenResultado orden(resultado.size(), q.ordenar_por);
        for (std::size_t r = 0; r < resultado.size(); ++r) {
            for (std::size_t i = 0; i < q.ordenar_por.size(); ++i) {
                if (columna_de[i]) {
                    orden.poner(r, i, &resultado[r][*columna_de[i]]);
                    continue;
                }
                const auto& expresion = q.ordenar_por[i].expresion;
                const std::span<const FilaCombinada* const> grupo =
                    agrupada ? std::span<const FilaCombinada* const>(origenes[r])
                             : std::span<const FilaCombinada* const>(&origen_fila[r], 1);
                auto v = grupo.empty() ? evaluar_expresion(expresion, ContextoFila{})
                                       : evaluar_expresion_vudiv(expresion, fuentes, grupo, &cache);
                if (!v) return std::unexpected(v.error());
                orden.poner(r, i, std::move(*v));
            }
        }
        orden.preparar();
        const auto indices = orden.ordenar(orden.coherente() && !q.distinto ? primeras : std::nullopt);
        std::vector<std::vector<ValorCelda>> ordenado_;
        ordenado_.reserve(indices.size());
        for (const std::size_t k : indices) ordenado_.push_back(std::move(resultado[k]));
        resultado = std::move(ordenado_);
    }

    // DISTINCT, OFFSET, LIMIT.
    if (q.distinto) {
        std::unordered_set<std::vector<ValorCelda>, HashFilaExacta, IgualFilaExacta> vistas;
        std::vector<std::vector<ValorCelda>> unicas;
        for (auto& f : resultado)
            if (vistas.insert(f).second) unicas.push_back(std::move(f));
        resultado = std::move(unicas);
    }
    if (q.desplazamiento && *q.desplazamiento > 0) {
        const std::size_t quitar =
            static_cast<std::size_t>(std::min<std::uint64_t>(*q.desplazamiento, resultado.size()));
        resultado.erase(resultado.begin(), resultado.begin() + static_cast<std::ptrdiff_t>(quitar));
    }
    if (q.limite && *q.limite < resultado.size()) resultado.resize(static_cast<std::size_t>(*q.limite));

    // The result table.
    std::vector<std::string> encabezados;
    for (const auto& c : columnas) encabezados.push_back(c.nombre);
    const std::string nombre = q.desde ? "resultado_" + q.desde->tabla : "resultado_sql";
    TablaDatos t = TablaDatos::con_filas_vacias(nombre, std::move(encabezados), 0, TipoColumna::Automatico, "$");
    if (!columnas.empty()) {
        t.tipos_columnas.clear();
        for (const auto& c : columnas) t.tipos_columnas.push_back(c.tipo);
    }
    const std::size_t ancho = t.encabezados.size();
    for (auto& f : resultado) {
        f.resize(ancho);
        t.filas.push_back(std::move(f));
    }
    return t;
}

}  // namespace sulko
