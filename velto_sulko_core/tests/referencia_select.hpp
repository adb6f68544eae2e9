// A plain SELECT executor for tests, written straight from the rules of the language: joins
// by nested loops, WHERE row by row, groups found by walking the groups made so far, each
// group's aggregates computed over its rows, keys sorted by the stable merge order, DISTINCT
// by comparing with every earlier row. Slow and obvious; the engine must give the very same
// tables wherever this one answers.
#pragma once

#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/texto.hpp"

#include <cmath>

namespace sulko::prueba {

// Runs a parsed SELECT over a map of tables by the plainest method for each clause, to give tests
// an answer to compare the engine with. Rows are not copied while the query is worked out: a
// working row is a list of row numbers, one per source, which FROM and the joins build and WHERE
// thins out. The select list is then expanded into columns, and these are evaluated per row or per
// group into result rows. ORDER BY, DISTINCT, OFFSET and LIMIT act on a list of result row
// numbers, and the table is assembled last. The first error met ends the run.
inline std::expected<TablaDatos, std::string> select_de_referencia(const MapaTablas& tablas, const ConsultaSelect& q) {
    using Error = std::unexpected<std::string>;
    std::vector<FuenteConsulta> fuentes;
    std::vector<std::vector<std::size_t>> filas;  // working rows: one entry per source

    if (!q.desde) {
        // Without FROM there is one working row with no sources, so SELECT 1 gives one row. An
        // empty list would give none.
        filas.emplace_back();
    } else {
        const auto clave = resolver_nombre_tabla(tablas, q.desde->tabla);
        if (!clave) return Error("No existe la tabla '" + q.desde->tabla + "' en FROM.");
        const TablaDatos& t = tablas.at(*clave);
        // Without an alias the source goes by the name as written in the query, while the resolved
        // key is kept beside it. The pointer refers into tablas, so the map must not change while
        // the query runs.
        fuentes.push_back({*clave, q.desde->alias.value_or(q.desde->tabla), t.encabezados, &t});
        for (std::size_t i = 0; i < t.filas.size(); ++i) filas.push_back({i});
        for (const auto& j : q.joins) {
            const auto cj = resolver_nombre_tabla(tablas, j.tabla);
            if (!cj) return Error("No existe la tabla '" + j.tabla + "' en JOIN.");
            const TablaDatos& tj = tablas.at(*cj);
            // The joined table becomes a source before its condition is evaluated. ON can
            // therefore use this table and those before it, but not the ones joined later.
            fuentes.push_back({*cj, j.alias.value_or(j.tabla), tj.encabezados, &tj});
            std::vector<std::vector<std::size_t>> nuevas;
            // Keeps working row f with row k of the joined table when the condition holds.
            const auto par = [&](std::vector<std::size_t> f, std::size_t k) -> std::expected<bool, std::string> {
                // The row is a copy, so the caller can try the same f against the next k. After
                // this push it has one entry per source, as the context requires.
                f.push_back(k);
                const auto v = evaluar_expresion(j.condicion, ContextoFila{fuentes, std::span<const std::size_t>(f)});
                if (!v) return std::unexpected(v.error());
                if (!es_verdadero(*v)) return false;
                nuevas.push_back(std::move(f));
                return true;
            };
            // RIGHT puts the joined table in the outer loop, so its result follows the order of
            // that table. The other kinds follow the rows made so far.
            if (j.tipo == TipoJoin::Right) {
                for (std::size_t k = 0; k < tj.filas.size(); ++k) {
                    bool alguna = false;
                    for (const auto& f : filas) {
                        const auto ok = par(f, k);
                        if (!ok) return Error(ok.error());
                        alguna = alguna || *ok;
                    }
                    if (!alguna) {
                        // There are fuentes.size() - 1 sources before the joined one, and none of
                        // them has a matching row. As the third source, row k gives {kSinFila,
                        // kSinFila, k}.
                        nuevas.emplace_back(fuentes.size() - 1, kSinFila);
                        nuevas.back().push_back(k);
                    }
                }
            } else {
                for (const auto& f : filas) {
                    bool alguna = false;
                    for (std::size_t k = 0; k < tj.filas.size(); ++k) {
                        const auto ok = par(f, k);
                        if (!ok) return Error(ok.error());
                        alguna = alguna || *ok;
                    }
                    // Checked after the whole inner loop, because only then is it known that no
                    // row matched. An INNER join falls through here and drops the row.
                    if (!alguna && j.tipo == TipoJoin::Left) {
                        nuevas.push_back(f);
                        nuevas.back().push_back(kSinFila);
                    }
                }
            }
            // Replaced only when the join is complete, since the loops above are still reading
            // filas. The next join starts from these longer rows.
            filas = std::move(nuevas);
        }
    }
    // The context is a view of the row and does not own it, so f must outlive the evaluation. The
    // callers pass elements of filas, which stay in place meanwhile.
    const auto contexto = [&](const std::vector<std::size_t>& f) {
        return ContextoFila{fuentes, std::span<const std::size_t>(f)};
    };

    // WHERE comes after all the joins, so it also sees the rows a LEFT or RIGHT join filled with
    // kSinFila and can discard them.
    if (q.donde) {
        std::vector<std::vector<std::size_t>> quedan;
        for (const auto& f : filas) {
            const auto v = evaluar_expresion(*q.donde, contexto(f));
            if (!v) return Error(v.error());
            if (es_verdadero(*v)) quedan.push_back(f);
        }
        filas = std::move(quedan);
    }

    struct Columna {
        std::string nombre;
        ExpresionSql expresion;
        TipoColumna tipo;
    };
    // A table may carry fewer types than headers; the columns past the end of the list count as
    // Automatico.
    const auto tipo_de = [](const FuenteConsulta& f, std::size_t c) {
        return c < f.tabla->tipos_columnas.size() ? f.tabla->tipos_columnas[c] : TipoColumna::Automatico;
    };
    std::vector<Columna> columnas;
    // Writes the star out as ordinary columns qualified by the alias, so that later steps need no
    // special case for it. The qualifier keeps equal headers of two tables apart.
    const auto todas_de = [&](const FuenteConsulta& f) {
        for (std::size_t c = 0; c < f.encabezados.size(); ++c)
            columnas.push_back({f.encabezados[c], ExpresionSql::de(ExpresionSql::Columna{f.alias, f.encabezados[c]}),
                                tipo_de(f, c)});
    };
    for (std::size_t k = 0; k < q.columnas.size(); ++k) {
        const auto& el = q.columnas[k].elemento;
        if (std::holds_alternative<ElementoSelect::Todas>(el)) {
            if (fuentes.empty()) return Error("SELECT * requiere al menos una tabla en FROM.");
            for (const auto& f : fuentes) todas_de(f);
        } else if (const auto* td = std::get_if<ElementoSelect::TodasDeTabla>(&el)) {
            // The first source that matches by alias or by table key wins, without regard to ASCII
            // case, so t.* and T.* mean the same.
            const FuenteConsulta* hallada = nullptr;
            for (const auto& f : fuentes)
                if (!hallada && (tabro::iguales_sin_mayusculas_ascii(f.alias, td->tabla) ||
                                 tabro::iguales_sin_mayusculas_ascii(f.clave, td->tabla)))
                    hallada = &f;
            if (!hallada) return Error("La tabla o alias '" + td->tabla + "' no está en FROM.");
            todas_de(*hallada);
        } else {
            const auto& ex = std::get<ElementoSelect::Expresion>(el);
            // The number is the position in the select list as written, not in the expanded
            // result: in SELECT *, 1+1 the second item is col_2 even when the star stands for five
            // columns.
            std::string nombre = "col_" + std::to_string(k + 1);
            TipoColumna tipo = TipoColumna::Automatico;
            const auto* col = std::get_if<ExpresionSql::Columna>(&ex.expresion.nodo);
            const auto* fun = std::get_if<ExpresionSql::Funcion>(&ex.expresion.nodo);
            if (ex.alias) {
                nombre = *ex.alias;
            } else if (col) {
                nombre = col->nombre;
            } else if (fun) {
                const auto* arg = fun->argumentos.empty()
                                      ? nullptr
                                      : std::get_if<ExpresionSql::Columna>(&fun->argumentos.front().nodo);
                // A function is named after its first argument when that is a plain column,
                // without its table: SUM(v.total) becomes SUM(total). With any other argument just
                // the function name remains.
                nombre = fun->asterisco ? fun->nombre + "(*)" : arg ? fun->nombre + "(" + arg->nombre + ")" : fun->nombre;
            }
            // A plain column keeps its type even under an alias. If the name does not resolve,
            // nothing is reported here and the type stays Automatico; the error appears when the
            // column is evaluated.
            if (col)
                if (const auto r = resolver_columna(fuentes, col->tabla, col->nombre)) tipo = tipo_de(fuentes[r->first], r->second);
            columnas.push_back({nombre, ex.expresion, tipo});
        }
    }

    // HAVING alone, or one aggregate anywhere in the select list, is enough to group the query,
    // even without GROUP BY.
    bool agrupada = !q.agrupar_por.empty() || q.having.has_value();
    for (const auto& c : columnas) agrupada = agrupada || contiene_agregado(c.expresion);

    // Every working row in one array, so that a group is a list of row numbers.
    FilasCombinadas todas(fuentes.size());
    for (const auto& f : filas) todas.agregar(FilaCombinada(std::span<const std::size_t>(f)));
    std::vector<tabro::Fila> resultado;
    std::vector<std::vector<std::size_t>> origen;  // per result row, its working rows
    if (!agrupada) {
        for (std::size_t r = 0; r < filas.size(); ++r) {
            tabro::Fila fila;
            for (const auto& c : columnas) {
                auto v = evaluar_expresion(c.expresion, contexto(filas[r]));
                if (!v) return Error(v.error());
                fila.push_back(std::move(*v));
            }
            resultado.push_back(std::move(fila));
            // A plain result row counts as a group of one, so ORDER BY can evaluate its
            // expressions the same way for both kinds of query.
            origen.push_back({r});
        }
    } else {
        std::vector<std::vector<ValorCelda>> claves;
        std::vector<std::vector<std::size_t>> grupos;
        if (q.agrupar_por.empty()) {
            // Without GROUP BY there is exactly one group, even over no rows, which is why
            // COUNT(*) on an empty table gives one row. With GROUP BY an empty input gives no
            // groups.
            grupos.emplace_back();
            for (std::size_t r = 0; r < filas.size(); ++r) grupos[0].push_back(r);
        }
        for (std::size_t r = 0; r < filas.size() && !q.agrupar_por.empty(); ++r) {
            std::vector<ValorCelda> clave;
            for (const auto& e : q.agrupar_por) {
                auto v = evaluar_expresion(e, contexto(filas[r]));
                if (!v) return Error(v.error());
                // Negative zero also compares equal to 0, so both are stored as 0.0 and fall into
                // the same group.
                if (v->es_numero() && v->como_numero() == 0) *v = ValorCelda::numero(0.0);
                clave.push_back(std::move(*v));
            }
            // Searches the groups made so far; reaching the end means the key is new. Groups
            // therefore stay in the order in which their first rows appear.
            std::size_t g = 0;
            for (; g < claves.size(); ++g) {
                bool iguales = true;
                for (std::size_t k = 0; k < clave.size(); ++k) iguales = iguales && iguales_exactos(clave[k], claves[g][k]);
                if (iguales) break;
            }
            if (g == claves.size()) {
                claves.push_back(clave);
                grupos.emplace_back();
            }
            grupos[g].push_back(r);
        }
        for (const auto& grupo : grupos) {
            if (q.having) {
                // HAVING is decided before the columns are computed, so an expression that fails
                // for a discarded group raises no error.
                const auto v = evaluar_expresion_vudiv(*q.having, fuentes, todas, grupo);
                if (!v) return Error(v.error());
                if (!es_verdadero(*v)) continue;
            }
            tabro::Fila fila;
            for (const auto& c : columnas) {
                auto v = evaluar_expresion_vudiv(c.expresion, fuentes, todas, grupo);
                if (!v) return Error(v.error());
                fila.push_back(std::move(*v));
            }
            resultado.push_back(std::move(fila));
            origen.push_back(grupo);
        }
    }

    std::vector<std::size_t> orden(resultado.size());
    for (std::size_t r = 0; r < orden.size(); ++r) orden[r] = r;
    if (!q.ordenar_por.empty() && !resultado.empty()) {
        std::vector<ClaveOrden> claves(resultado.size());
        for (std::size_t r = 0; r < resultado.size(); ++r) {
            for (const auto& o : q.ordenar_por) {
                // An ORDER BY item is tried as a position in the result, then as the name of a
                // result column, and is otherwise evaluated over the source rows.
                std::optional<std::size_t> columna;
                if (const auto* lit = std::get_if<ExpresionSql::Literal>(&o.expresion.nodo)) {
                    const double k = lit->valor.es_numero() ? lit->valor.como_numero() : 0;
                    // With three columns, 2 selects index 1. Values such as 0, 4 or 2.5 are no
                    // position and become a constant key, which leaves the order as it is. The
                    // range is tested before the conversion to an integer.
                    if (k >= 1 && k <= static_cast<double>(columnas.size()) && k == std::floor(k))
                        columna = static_cast<std::size_t>(k) - 1;
                } else if (const auto* col = std::get_if<ExpresionSql::Columna>(&o.expresion.nodo); col && !col->tabla) {
                    // Only a name without a table is looked for here, so an alias hides a source
                    // column of the same name. If several columns share it, the first is used.
                    for (std::size_t c = 0; c < columnas.size() && !columna; ++c)
                        if (tabro::iguales_sin_mayusculas_ascii(columnas[c].nombre, col->nombre)) columna = c;
                }
                if (columna) {
                    claves[r].emplace_back(resultado[r][*columna], o.descendente);
                    continue;
                }
                // Over the group's rows: for the one group of no rows, aggregates over no rows
                // and empty columns, as in the result's columns.
                auto v = evaluar_expresion_vudiv(o.expresion, fuentes, todas, origen[r]);
                if (!v) return Error(v.error());
                claves[r].emplace_back(std::move(*v), o.descendente);
            }
        }
        // Sorts row numbers instead of rows. Rows with equal keys keep the order in which they
        // were produced, so ties also have one definite answer.
        orden = orden_estable(resultado.size(),
                              [&](std::size_t a, std::size_t b) { return comparar_claves_orden(claves[a], claves[b]); });
    }
    // Runs after the sort, so of several equal rows the one that comes first in the sorted order
    // stays, and the rest keep their order.
    if (q.distinto) {
        std::vector<std::size_t> unicas;
        for (const std::size_t r : orden) {
            bool repetida = false;
            for (const std::size_t u : unicas) {
                bool iguales = true;
                for (std::size_t c = 0; c < resultado[r].size(); ++c)
                    iguales = iguales && iguales_exactos(resultado[r][c], resultado[u][c]);
                repetida = repetida || iguales;
            }
            if (!repetida) unicas.push_back(r);
        }
        orden = std::move(unicas);
    }
    // An offset past the end is cut to the number of rows: with 3 rows and OFFSET 5, desde is 3
    // and nothing is left, and the subtraction below cannot go under zero.
    const auto desde = static_cast<std::size_t>(std::min<std::uint64_t>(q.desplazamiento.value_or(0), orden.size()));
    std::size_t hasta = orden.size();
    // Compares the limit with the rows left, because desde plus a huge limit could overflow. With
    // 10 rows, OFFSET 4 and LIMIT 3, 3 < 6 gives hasta = 7; a limit of 6 or more leaves it at 10.
    if (q.limite && *q.limite < hasta - desde) hasta = desde + static_cast<std::size_t>(*q.limite);

    std::vector<std::string> encabezados;
    for (const auto& c : columnas) encabezados.push_back(c.nombre);
    // A star over tables without headers yields no columns at all, and the result still gets one
    // placeholder column.
    if (encabezados.empty()) encabezados.push_back("Columna 1");
    TablaDatos t = TablaDatos::con_filas_vacias(q.desde ? "resultado_" + q.desde->tabla : "resultado_sql",
                                                encabezados, 0, TipoColumna::Automatico, "$");
    for (std::size_t c = 0; c < columnas.size(); ++c) t.tipos_columnas[c] = columnas[c].tipo;
    for (std::size_t k = desde; k < hasta; ++k) {
        tabro::Fila fila = resultado[orden[k]];
        // Adds the one cell that the placeholder column needs; in the other cases the row already
        // has this size.
        fila.resize(encabezados.size());
        t.filas.push_back(std::move(fila));
    }
    return t;
}

}  // namespace sulko::prueba
