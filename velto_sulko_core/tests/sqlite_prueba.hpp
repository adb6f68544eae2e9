// Scripts run on sqlite3 and on our engine over the same tables, and their rows set side by
// side: values as both can show them, sqlite3's quote mode read back, and rows compared
// with a tolerance on numbers, in order or as multisets.
#pragma once

#include "arbol_sql.hpp"
#include "herramientas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

namespace sulko::prueba {

// A value as both engines can show it: NULL, a number or a text. Truth values count as 1
// and 0, which is how sqlite shows the result of a comparison.
using Celda = std::optional<std::variant<double, std::string>>;
using FilasPar = std::vector<std::vector<Celda>>;

// Truth values become the same double kind as numbers, so a TRUE from this engine and the 1
// printed by sqlite3 compare equal in celdas_iguales.
inline Celda de_valor(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return std::nullopt;
        case ValorCelda::Tipo::Numero: return v.como_numero();
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? 1.0 : 0.0;
        case ValorCelda::Tipo::Texto: return std::string(v.como_texto());
    }
    return std::nullopt;
}

// The "n:" prefix and the quotes keep the number 5 and the text '5' apart, both in failure
// messages and in the sort key built by ordenar. Quotes inside a text are not doubled here, so the
// result is for showing and sorting, not for reading back with leer_linea.
inline std::string texto_celda(const Celda& c) {
    if (!c) return "NULL";
    if (const double* d = std::get_if<double>(&*c)) return "n:" + ValorCelda::numero(*d).a_texto();
    return "'" + std::get<std::string>(*c) + "'";
}

inline std::string texto_filas(const FilasPar& f) {
    std::string s;
    for (const auto& fila : f) {
        s += "\n  ";
        for (std::size_t i = 0; i < fila.size(); ++i) s += (i ? ", " : "") + texto_celda(fila[i]);
    }
    return s;
}

// Two NULLs are equal here, unlike in SQL's own comparison, because the question is whether both
// engines gave the same cell. The kinds must match too: the number 1 differs from the text '1'.
inline bool celdas_iguales(const Celda& a, const Celda& b) {
    if (!a || !b) return !a && !b;
    if (a->index() != b->index()) return false;
    if (const double* x = std::get_if<double>(&*a)) {
        const double y = std::get<double>(*b);
        // The margin is 1e-9 for numbers up to 1 in size and grows with the first argument above
        // that: for 1000000 it is 0.001.
        return std::fabs(*x - y) <= 1e-9 * std::max(1.0, std::fabs(*x));
    }
    return std::get<std::string>(*a) == std::get<std::string>(*b);
}

// Rows are compared by position. For a comparison that ignores order, pass both sides through
// ordenar first.
inline bool filas_iguales(const FilasPar& a, const FilasPar& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The widths must match before the inner loop, which indexes b's row by the length of a's.
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (!celdas_iguales(a[i][j], b[i][j])) return false;
    }
    return true;
}

// Rows sort by their text, so 10 comes before 9. That is enough, since the aim is one common order
// for both sides and not a numeric one.
inline void ordenar(FilasPar& f) {
    std::sort(f.begin(), f.end(), [](const auto& a, const auto& b) {
        std::string x, y;
        // The separator sorts below printable characters, so a cell comes before a longer one that
        // starts with it: n:1 before n:12.
        for (const auto& c : a) x += texto_celda(c) + "\x1f";
        for (const auto& c : b) y += texto_celda(c) + "\x1f";
        return x < y;
    });
}

// One line of sqlite's quote mode: NULL, numbers, and '...' texts with doubled quotes.
inline std::vector<Celda> leer_linea(const std::string& linea) {
    std::vector<Celda> fila;
    std::size_t i = 0;
    // The bound includes the end of the line so that an empty last field is still read: "1," gives
    // a second, empty field, which then fails the number check below instead of vanishing.
    while (i <= linea.size()) {
        if (i < linea.size() && linea[i] == '\'') {
            std::string t;
            ++i;
            while (i < linea.size()) {
                if (linea[i] == '\'') {
                    // A doubled quote stands for one quote and the text goes on: 'O''Brien' is
                    // read as O'Brien. A single quote ends the text.
                    if (i + 1 < linea.size() && linea[i + 1] == '\'') {
                        t += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += linea[i++];
            }
            fila.emplace_back(std::move(t));
        } else {
            const std::size_t fin = std::min(linea.find(',', i), linea.size());
            const std::string campo = linea.substr(i, fin - i);
            if (campo == "NULL") {
                fila.emplace_back(std::nullopt);
            } else {
                double d = 0;
                const auto r = std::from_chars(campo.data(), campo.data() + campo.size(), d);
                // A field that is not a number is reported without stopping, and the 0 set above
                // is stored for it, so later cells keep their column.
                EXPECT_EQ(r.ec, std::errc()) << "sqlite3 printed '" << campo << "'";
                fila.emplace_back(d);
            }
            i = fin;
        }
        ++i;  // the comma
    }
    return fila;
}

// Runs both parts in a new in-memory database, fed through standard input. The parts are joined
// with nothing between them, so preparacion must end its own last statement; the script may leave
// out its final semicolon. A failed run is recorded as a test failure and gives nullopt.
inline std::optional<FilasPar> con_sqlite(const std::string& preparacion, const std::string& script) {
    const CarpetaPrueba carpeta("velto_sulko_diferencial");
    OpcionesOrden o;
    o.entrada = carpeta.escribir("guion.sql", ".mode quote\n" + preparacion + script + ";\n");
    const Salida sqlite = ejecutar({"sqlite3", "-batch", "-bail", ":memory:"}, o);
    const std::string& salida = sqlite.texto;
    if (sqlite.codigo != 0) {
        ADD_FAILURE() << "sqlite3 failed on: " << script << "\n" << salida;
        return std::nullopt;
    }
    FilasPar filas;
    std::size_t ini = 0;
    // One output line is taken as one row, so the queried texts must hold no line breaks. Rows
    // from several SELECTs would all land in this one list, while con_motor returns a single
    // result table.
    while (ini < salida.size()) {
        const std::size_t fin = std::min(salida.find('\n', ini), salida.size());
        filas.push_back(leer_linea(salida.substr(ini, fin - ini)));
        ini = fin + 1;
    }
    return filas;
}

// The table map starts empty on each call, matching the :memory: database of con_sqlite. An error
// is returned to the caller as text, not reported here.
inline std::expected<FilasPar, std::string> con_motor(const std::string& preparacion, const std::string& script) {
    MapaTablas m;
    const auto r = ejecutar_script_sql(m, preparacion + script);
    if (!r) return std::unexpected(r.error());
    FilasPar filas;
    // A script without a result table gives no rows, as sqlite3 gives when it prints nothing.
    if (!r->tabla_resultado) return filas;
    const TablaDatos& t = *r->tabla_resultado;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        std::vector<Celda> fila;
        // Cells are counted by the table's columns and not by the stored row's length, because
        // filas_iguales also compares widths.
        for (std::size_t j = 0; j < t.columnas(); ++j) fila.push_back(de_valor(t.celda(i, j)));
        filas.push_back(std::move(fila));
    }
    return filas;
}

inline bool sqlite_disponible() { return hay_programa("sqlite3"); }

enum class Modo { EnOrden, Multiconjunto };

}  // namespace sulko::prueba
