// The script runner: parses the whole script, then runs its statements one by one over the
// workspace's table map. No rollback: what ran before a failure stays.
#include "velto_sulko_core/sql_motor.hpp"

#include "sql_union.hpp"

#include "tabro_core/texto.hpp"

#include <chrono>
#include <new>
#include <stdexcept>

namespace sulko {

namespace {

// Success carries a value and failure carries the message text; each step hands the error on
// unchanged until ejecutar_script_sql returns it.
template <class T>
using Res = std::expected<T, std::string>;

std::string n(std::uint64_t x) { return std::to_string(x); }

// Scans from the left and returns the first match, so a header repeated in the table resolves to
// its leftmost column. Case is folded for ASCII letters: "PRECIO" finds "Precio".
std::optional<std::size_t> columna_por_nombre(const TablaDatos& t, std::string_view nombre) {
    for (std::size_t c = 0; c < t.encabezados.size(); ++c)
        if (tabro::iguales_sin_mayusculas_ascii(t.encabezados[c], nombre)) return c;
    return std::nullopt;
}

// The header ALTER TABLE ... ADD gives a column: the name trimmed, or "Columna <k>".
std::string encabezado_nuevo(const TablaDatos& t, std::string_view nombre) {
    // A name made of blanks counts as no name. With three headers already present the generated
    // one is "Columna 4".
    const std::string_view r = tabro::recortar(nombre);
    return r.empty() ? "Columna " + n(t.encabezados.size() + 1) : std::string(r);
}

// The source keeps a pointer to t, not a snapshot, so t must stay in place while the source is
// used, and cells written meanwhile are seen through it.
FuenteConsulta fuente_de(const std::string& clave, const TablaDatos& t) {
    return {clave, clave, t.encabezados, &t};
}

// Rows may be shorter than the header list. The row is widened first and its size is tested again
// before the write, because indexing past its end would be undefined behaviour. The value is
// converted to the column's type on the way in.
void guardar(TablaDatos& t, std::size_t fila, std::size_t columna, ValorCelda v) {
    if (t.filas[fila].size() <= columna) t.extender_fila(fila);
    if (t.filas[fila].size() <= columna) return;  // a column past the headers: nothing to store into
    t.filas.mut(fila)[columna] = valor_para_columna(std::move(v), t.tipo_columna(columna));
}

// Runs the statements of one script, one instance per script. Each statement type has its own paso
// overload, which works directly on the caller's map and adds to resultado. On success every
// overload returns true, so the bool tells nothing more; a failure is the unexpected text.
class Ejecutor {
public:
    Ejecutor(MapaTablas& tablas, const LimitesSql& limites) : tablas_(tablas), limites_(limites), vigia_(limites.parada) {}

    // Accumulates over the whole script: messages are appended and affected rows summed, while
    // tabla_resultado is overwritten, so the last statement that yields a table decides what the
    // caller gets.
    ResultadoScriptSql resultado;

    Res<bool> ejecutar(const SentenciaSql& s) {
        // The overload is picked from the alternative held by the variant, so a new kind of
        // statement needs its own paso here.
        return std::visit([&](const auto& x) { return paso(x); }, s.sentencia);
    }

private:
    Res<std::string> resolver(const std::string& nombre) {
        // Returns the key found in the map, not the name as typed. Callers use that key for
        // tablas_.at and in their messages.
        if (auto k = resolver_nombre_tabla(tablas_, nombre)) return *k;
        return std::unexpected("No existe la tabla '" + nombre + "'.");
    }
    void mensaje(std::string m) { resultado.mensajes.push_back(std::move(m)); }
    // Asked on every row: true once a stop is requested.
    bool detenida() { return vigia_.detenida(); }

    Res<bool> paso(const SentenciaSql::CrearTabla& s) {
        // The existence test uses the same lookup as the other statements, so a name that would
        // already resolve to a table can't be created a second time. With si_no_existe the
        // existing table is left as it is and the step still succeeds.
        if (const auto k = resolver_nombre_tabla(tablas_, s.nombre)) {
            if (!s.si_no_existe) return std::unexpected("La tabla '" + *k + "' ya existe en el espacio SQL.");
            mensaje("Tabla '" + *k + "' ya existe (omitida).");
            return true;
        }
        std::vector<std::string> nombres;
        for (const auto& c : s.columnas) nombres.push_back(c.nombre);
        TablaDatos t = TablaDatos::con_filas_vacias(s.nombre, std::move(nombres), 0, TipoColumna::Automatico, "$");
        // The table is built with one default type, then the list is refilled in the order of
        // s.columnas, so that type c belongs to header c.
        t.tipos_columnas.clear();
        for (const auto& c : s.columnas) t.tipos_columnas.push_back(c.tipo);
        tablas_[s.nombre] = std::move(t);
        resultado.espacio_modificado = true;
        mensaje("Tabla '" + s.nombre + "' creada correctamente.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::CrearTablaDesdeSelect& s) {
        if (const auto k = resolver_nombre_tabla(tablas_, s.nombre)) {
            if (!s.si_no_existe) return std::unexpected("La tabla '" + *k + "' ya existe en el espacio SQL.");
            mensaje("Tabla '" + *k + "' ya existe (omitida).");
            return true;
        }
        // The query runs before the map is touched, so a failing SELECT leaves no new table
        // behind.
        auto t = ejecutar_select(tablas_, *s.consulta, limites_);
        if (!t) return std::unexpected(t.error());
        t->nombre_archivo = s.nombre;
        const std::size_t filas = t->filas.size();
        // Copy first, move second: the table goes both to the workspace and to the result, and the
        // move on the next line leaves *t without usable content.
        tablas_[s.nombre] = *t;
        resultado.tabla_resultado = std::move(*t);
        resultado.filas_afectadas += filas;
        resultado.espacio_modificado = true;
        mensaje("Tabla '" + s.nombre + "' creada con " + n(filas) + " fila(s) desde SELECT.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::EliminarTabla& s) {
        const auto k = resolver_nombre_tabla(tablas_, s.nombre);
        if (!k) {
            if (!s.si_existe) return std::unexpected("No existe la tabla '" + s.nombre + "'.");
            mensaje("Tabla '" + s.nombre + "' no existía (omitida).");
            return true;
        }
        tablas_.erase(*k);
        resultado.espacio_modificado = true;
        mensaje("Tabla '" + *k + "' eliminada.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::AgregarColumna& s) {
        const auto k = resolver(s.tabla);
        if (!k) return std::unexpected(k.error());
        TablaDatos& t = tablas_.at(*k);
        // The duplicate check looks at the header the column will really get.
        const std::string encabezado = encabezado_nuevo(t, s.columna.nombre);
        // A generated name can clash too: with three headers, one of them "columna 4", a blank
        // name becomes "Columna 4" and is refused here.
        if (columna_por_nombre(t, encabezado))
            return std::unexpected("La columna '" + encabezado + "' ya existe en '" + *k + "'.");
        // The column has to exist before it can be given its type; the returned index says where
        // it was placed.
        const std::size_t c = t.agregar_columna(encabezado);
        t.convertir_tipo_columna(c, s.columna.tipo);
        resultado.espacio_modificado = true;
        mensaje("Columna '" + encabezado + "' añadida a la tabla '" + *k + "'.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::Insertar& s) {
        const auto k = resolver(s.tabla);
        if (!k) return std::unexpected(k.error());
        TablaDatos& t = tablas_.at(*k);
        // Maps the position of a value to its column index. For headers a, b, c and INSERT (c, a),
        // destino is {2, 0}, so the values (7, 8) give a = 8 and c = 7, and b keeps its default
        // cell. Without a column list it is 0, 1, 2.
        std::vector<std::size_t> destino;
        if (s.columnas.empty()) {
            for (std::size_t c = 0; c < t.encabezados.size(); ++c) destino.push_back(c);
        } else {
            for (const auto& nombre : s.columnas) {
                const auto c = columna_por_nombre(t, nombre);
                if (!c) return std::unexpected("La columna '" + nombre + "' no existe en '" + *k + "'.");
                destino.push_back(*c);
            }
        }
        std::uint64_t insertadas = 0;
        for (const auto& valores : s.filas) {
            if (detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
            // Checked for each row, before any of its values is evaluated. Rows already appended
            // by this statement stay in the table.
            if (valores.size() != destino.size())
                return std::unexpected("Número de valores (" + n(valores.size()) +
                                       ") no coincide con las columnas destino (" + n(destino.size()) +
                                       ") en INSERT INTO '" + *k + "'.");
            // The row starts at full header width, so every index in destino is valid and columns
            // not listed keep a default-constructed cell.
            tabro::Fila fila(t.encabezados.size());
            for (std::size_t i = 0; i < valores.size(); ++i) {
                // The context is empty: VALUES has no source row, so there is no column for an
                // expression to read.
                auto v = evaluar_expresion(valores[i], ContextoFila{});
                if (!v) return std::unexpected(v.error());
                fila[destino[i]] = valor_para_columna(std::move(*v), t.tipo_columna(destino[i]));
            }
            // Appended only once all its values have been evaluated and converted, so an error
            // never leaves a half-filled row.
            t.filas.push_back(std::move(fila));
            ++insertadas;
        }
        resultado.filas_afectadas += insertadas;
        resultado.espacio_modificado = true;
        mensaje(n(insertadas) + " fila(s) insertada(s) en '" + *k + "'.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::Actualizar& s) {
        const auto k = resolver(s.tabla);
        if (!k) return std::unexpected(k.error());
        TablaDatos& t = tablas_.at(*k);
        // Parallel to s.asignaciones: entry a is the target of assignment a. All names are
        // resolved before the first row is changed, so an unknown column fails with the table
        // untouched.
        std::vector<std::size_t> columnas;
        for (const auto& [nombre, e] : s.asignaciones) {
            const auto c = columna_por_nombre(t, nombre);
            if (!c) return std::unexpected("La columna '" + nombre + "' no existe en '" + *k + "'.");
            columnas.push_back(*c);
        }
        const FuenteConsulta fuente = fuente_de(*k, t);
        // One cache serves all rows; the headers don't change during the loop.
        CacheColumnas cache;
        std::uint64_t actualizadas = 0;
        std::vector<ValorCelda> valores;
        for (std::size_t i = 0; i < t.filas.size(); ++i) {
            if (detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
            const FilaCombinada fila = FilaCombinada::de_una(i);
            const ContextoFila ctx{std::span(&fuente, 1), fila, &cache};
            if (s.donde) {
                const auto v = evaluar_expresion(*s.donde, ctx);
                if (!v) return std::unexpected(v.error());
                if (!es_verdadero(*v)) continue;
            }
            // Two phases per row: every right-hand side is evaluated against the old values, then
            // all are written. With a = 1 and b = 2, SET a = b, b = a gives a = 2 and b = 1;
            // writing at once would give 2 and 2. An error also leaves the current row unwritten,
            // though earlier rows keep their new values.
            valores.clear();
            for (const auto& [nombre, e] : s.asignaciones) {
                auto v = evaluar_expresion(e, ctx);
                if (!v) return std::unexpected(v.error());
                valores.push_back(std::move(*v));
            }
            for (std::size_t a = 0; a < valores.size(); ++a) guardar(t, i, columnas[a], std::move(valores[a]));
            resultado.espacio_modificado = true;
            ++actualizadas;
        }
        resultado.filas_afectadas += actualizadas;
        resultado.espacio_modificado = true;
        mensaje(n(actualizadas) + " fila(s) actualizada(s) en '" + *k + "'.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::EliminarFilas& s) {
        const auto k = resolver(s.tabla);
        if (!k) return std::unexpected(k.error());
        TablaDatos& t = tablas_.at(*k);
        // Taken before the deletion, since the number of deleted rows is the difference between
        // the two sizes.
        const std::size_t antes = t.filas.size();
        if (!s.donde) {
            // The argument lists the rows to keep, so an empty list removes them all.
            t.conservar_filas({});
        } else {
            // Every condition is evaluated before any row goes, so an error changes nothing.
            const FuenteConsulta fuente = fuente_de(*k, t);
            CacheColumnas cache;
            // Collects the rows that stay, in ascending order. With five rows and a condition true
            // for rows 1 and 3, it holds {0, 2, 4} and borradas comes out as 2.
            std::vector<std::size_t> quedan;
            for (std::size_t i = 0; i < antes; ++i) {
                if (detenida()) return std::unexpected(std::string(kTextoSqlDetenido));
                const FilaCombinada fila = FilaCombinada::de_una(i);
                const auto v = evaluar_expresion(*s.donde, ContextoFila{std::span(&fuente, 1), fila, &cache});
                if (!v) return std::unexpected(v.error());
                if (!es_verdadero(*v)) quedan.push_back(i);
            }
            t.conservar_filas(quedan);
        }
        const std::size_t borradas = antes - t.filas.size();
        resultado.filas_afectadas += borradas;
        resultado.espacio_modificado = true;
        mensaje(n(borradas) + " fila(s) eliminada(s) de '" + *k + "'.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::MostrarTablas&) {
        // The row count is fixed here from the map size, and i advances once per table, so rows
        // follow the map's iteration order.
        TablaDatos r = TablaDatos::con_filas_vacias("esquema_tablas", {"Tabla", "Filas", "Columnas", "Campos"},
                                                    tablas_.size(), TipoColumna::Automatico, "$");
        std::size_t i = 0;
        for (const auto& [clave, t] : tablas_) {
            r.establecer_celda(i, 0, clave);
            // Counts are stored as numeric cells directly, while names go in as text through
            // establecer_celda.
            r.filas.mut(i)[1] = ValorCelda::numero(static_cast<double>(t.filas.size()));
            r.filas.mut(i)[2] = ValorCelda::numero(static_cast<double>(t.encabezados.size()));
            std::string campos;
            for (std::size_t c = 0; c < t.encabezados.size(); ++c) campos += (c ? ", " : "") + t.encabezados[c];
            r.establecer_celda(i, 3, campos);
            ++i;
        }
        resultado.tabla_resultado = std::move(r);
        mensaje("SHOW TABLES: " + n(tablas_.size()) + " tabla(s) en el espacio local.");
        return true;
    }

    Res<bool> paso(const SentenciaSql::Describir& s) {
        const auto k = resolver(s.tabla);
        if (!k) return std::unexpected(k.error());
        // Read-only access: DESCRIBE builds a separate table and doesn't mark the workspace as
        // modified.
        const TablaDatos& t = tablas_.at(*k);
        TablaDatos r = TablaDatos::con_filas_vacias("describe_" + *k, {"#", "Columna", "Tipo"}, t.encabezados.size(),
                                                    TipoColumna::Automatico, "$");
        for (std::size_t i = 0; i < t.encabezados.size(); ++i) {
            r.filas.mut(i)[0] = ValorCelda::numero(static_cast<double>(i + 1));
            r.establecer_celda(i, 1, t.encabezados[i]);
            r.establecer_celda(i, 2, tabro::nombre_visible(t.tipo_columna(i)));
        }
        resultado.tabla_resultado = std::move(r);
        mensaje("DESCRIBE '" + *k + "': " + n(t.encabezados.size()) + " columna(s), " + n(t.filas.size()) +
                " fila(s).");
        return true;
    }

    Res<bool> paso(const SentenciaSql::Seleccionar& s) {
        auto t = ejecutar_select(tablas_, s.consulta, limites_);
        if (!t) return std::unexpected(t.error());
        // The row count must be read before the table is moved into the result. SELECT rows are
        // reported in the message but not added to filas_afectadas.
        mensaje("SELECT devolvió " + n(t->filas.size()) + " fila(s).");
        resultado.tabla_resultado = std::move(*t);
        return true;
    }

    // Both references belong to the caller and must outlive this object.
    MapaTablas& tablas_;
    const LimitesSql& limites_;
    // Built from the stop token in the limits and polled by the row loops here; SELECT receives
    // the limits themselves instead.
    interno::Vigia vigia_;
};

}  // namespace

// Replaces each NUL character with a backslash and a zero, since code that treats the text as a C
// string would stop at the first NUL. The search resumes at i + 2, just past the two inserted
// characters: in a text of 'a', NUL, 'b' the replacement fills positions 1 and 2 and the search
// goes on at 3, the 'b'.
std::string nulos_visibles(std::string mensaje) {
    for (std::size_t i = mensaje.find('\0'); i != std::string::npos; i = mensaje.find('\0', i + 2))
        mensaje.replace(i, 1, "\\0");
    return mensaje;
}

std::expected<ResultadoScriptSql, std::string> ejecutar_script_sql(MapaTablas& tablas, std::string_view script,
                                                                   const LimitesSql& limites) {
    // Started before parsing, so the reported time covers parsing as well as execution.
    const auto inicio = std::chrono::steady_clock::now();
    // Nothing throws out of here: an allocation that fails ends the statement with a text.
    try {
        // A syntax error anywhere, even in the last statement, returns before any statement has
        // run, leaving the map untouched.
        const auto sentencias = parsear_sql(script);
        if (!sentencias) return std::unexpected(nulos_visibles(sentencias.error()));
        Ejecutor ej(tablas, limites);
        for (const auto& s : *sentencias) {
            // Asked between statements too, because steps such as DROP TABLE have no row loop that
            // would notice the stop.
            if (limites.parada.stop_requested()) return std::unexpected(std::string(kTextoSqlDetenido));
            const auto r = ej.ejecutar(s);
            // The caller receives only the text: messages and counts gathered by earlier
            // statements are dropped, even though their changes remain in the map.
            if (!r) return std::unexpected(nulos_visibles(r.error()));
        }
        const auto transcurrido = std::chrono::steady_clock::now() - inicio;
        ej.resultado.tiempo_ms = std::chrono::duration<double, std::milli>(transcurrido).count();
        // resultado is a member, not a local variable, so without std::move the tables and
        // messages would be copied.
        return std::move(ej.resultado);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kTextoSqlSinMemoria));
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked for more than their maximum size; it
        // is reported with the same text as a failed allocation.
        return std::unexpected(std::string(kTextoSqlSinMemoria));
    }
}

}  // namespace sulko
