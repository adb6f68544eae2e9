// The SELECT executor: FROM, JOINs, WHERE, result columns, grouping or plain rows,
// ORDER BY, DISTINCT, OFFSET and LIMIT, all in memory over the workspace's tables.
#include "velto_sulko_core/sql_motor.hpp"

#include "sql_union.hpp"

#include "tabro_core/texto.hpp"

#include <cmath>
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

}  // namespace

std::expected<TablaDatos, std::string> ejecutar_select(const MapaTablas& tablas, const ConsultaSelect& q) {
    std::vector<FuenteConsulta> fuentes;
    std::vector<FilaCombinada> filas;

    // FROM and JOINs.
    if (!q.desde) {
        filas.emplace_back();
    } else {
        const auto clave = resolver_nombre_tabla(tablas, q.desde->tabla);
        if (!clave) return std::unexpected("No existe la tabla '" + q.desde->tabla + "' en FROM.");
        const TablaDatos& t = tablas.at(*clave);
        fuentes.push_back({*clave, q.desde->alias.value_or(q.desde->tabla), t.encabezados, &t});
        filas.reserve(t.filas.size());
        for (std::size_t i = 0; i < t.filas.size(); ++i) filas.push_back({i});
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

    // Every expression below sees the same sources.
    CacheColumnas cache;

    // WHERE.
    if (q.donde) {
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
    std::vector<std::vector<const FilaCombinada*>> origenes;
    if (!agrupada) {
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
            origenes.push_back({&f});
        }
    } else {
        std::vector<std::vector<const FilaCombinada*>> grupos;
        if (q.agrupar_por.empty()) {
            grupos.emplace_back();
            for (const auto& f : filas) grupos.back().push_back(&f);
        } else {
            std::unordered_map<std::vector<ValorCelda>, std::size_t, HashFilaExacta, IgualFilaExacta> indice;
            for (const auto& f : filas) {
                std::vector<ValorCelda> clave;
                for (const auto& g : q.agrupar_por) {
                    auto v = evaluar_expresion(g, ContextoFila{fuentes, f, &cache});
                    if (!v) return std::unexpected(v.error());
                    if (v->es_numero() && v->como_numero() == 0) *v = ValorCelda::numero(0.0);
                    clave.push_back(std::move(*v));
                }
                const auto [it, nuevo] = indice.try_emplace(std::move(clave), grupos.size());
                if (nuevo) grupos.emplace_back();
                grupos[it->second].push_back(&f);
            }
        }
        for (auto& g : grupos) {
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
            origenes.push_back(std::move(g));
        }
    }

    // ORDER BY: keys once per row, then a stable merge sort.
    if (!q.ordenar_por.empty() && !resultado.empty()) {
        std::vector<ClaveOrden> claves(resultado.size());
        for (std::size_t r = 0; r < resultado.size(); ++r) {
            for (const auto& orden : q.ordenar_por) {
                const auto& nodo = orden.expresion.nodo;
                std::optional<std::size_t> columna;
                if (const auto* lit = std::get_if<ExpresionSql::Literal>(&nodo)) {
                    if (lit->valor.es_numero()) {
                        const double k = lit->valor.como_numero();
                        if (k >= 1 && k <= static_cast<double>(columnas.size()) && k == std::floor(k))
                            columna = static_cast<std::size_t>(k) - 1;
                    }
                } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&nodo)) {
                    if (!col->tabla)
                        for (std::size_t c = 0; c < columnas.size(); ++c)
                            if (tabro::iguales_sin_mayusculas_ascii(columnas[c].nombre, col->nombre)) {
                                columna = c;
                                break;
                            }
                }
                if (columna) {
                    claves[r].emplace_back(resultado[r][*columna], orden.descendente);
                    continue;
                }
                const auto v = origenes[r].empty()
                                   ? evaluar_expresion(orden.expresion, ContextoFila{})
                                   : evaluar_expresion_vudiv(orden.expresion, fuentes, origenes[r], &cache);
                if (!v) return std::unexpected(v.error());
                claves[r].emplace_back(*v, orden.descendente);
            }
        }
        // The lower-cased texts that comparisons of mixed kinds read, once per key; an item
        // whose keys are all numbers (or all truth values) needs none.
        const std::size_t items = q.ordenar_por.size();
        std::vector<std::vector<std::string>> minusculas(items);
        for (std::size_t i = 0; i < items; ++i) {
            bool numeros = false, booleanos = false, otros = false;
            for (const auto& clave : claves) {
                const ValorCelda& v = clave[i].first;
                numeros = numeros || v.es_numero();
                booleanos = booleanos || v.es_booleano();
                otros = otros || v.es_texto();
            }
            if (!otros && !(numeros && booleanos)) continue;
            minusculas[i].resize(claves.size());
            for (std::size_t r = 0; r < claves.size(); ++r)
                if (!claves[r][i].first.es_vacia()) minusculas[i][r] = tabro::a_minusculas(claves[r][i].first.a_texto());
        }
        // comparar_claves_orden, reading the texts computed above.
        const auto orden = orden_estable(resultado.size(), [&](std::size_t a, std::size_t b) {
            for (std::size_t i = 0; i < items; ++i) {
                const bool con_textos = !minusculas[i].empty();
                const auto c = comparar_valores_con_textos(claves[a][i].first, con_textos ? &minusculas[i][a] : nullptr,
                                                           claves[b][i].first, con_textos ? &minusculas[i][b] : nullptr);
                if (c == 0) continue;
                return claves[a][i].second ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<std::vector<ValorCelda>> ordenado;
        ordenado.reserve(resultado.size());
        for (const std::size_t i : orden) ordenado.push_back(std::move(resultado[i]));
        resultado = std::move(ordenado);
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
