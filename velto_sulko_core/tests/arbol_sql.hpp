// Test helpers: an expression tree written as a compact prefix form, and small tables.
#pragma once

#include "velto_sulko_core/sql_motor.hpp"

#include <string>

namespace sulko::prueba {

// Turns SQL expressions and tables into short strings, so that a test can compare a whole result
// with one string equality. The cell writer is shared by the expression and table printers, and
// its kind prefixes keep the number 1 ("n:1") apart from the text 1 ("t:1"). Expected tables go
// the other way, from rows of one-letter cell makers into a table. Parsing an expression folds
// failure into the same string, with "error: " in front, so one expectation covers both outcomes.
inline std::string valor(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return "NULL";
        case ValorCelda::Tipo::Numero: return "n:" + v.a_texto();
        case ValorCelda::Tipo::Texto: return "t:" + std::string(v.como_texto());
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? "TRUE" : "FALSE";
    }
    return "?";
}

inline std::string arbol(const ExpresionSql& e) {
    // Indexed by the numeric value of the binary operator, so the order here must follow that
    // enumeration. An operator added in the middle of it shifts every name after it.
    static const char* const kOps[] = {"+", "-", "*", "/", "%", "||", "=", "<>", "<", "<=", ">", ">=", "AND", "OR"};
    using X = ExpresionSql;
    // The branch is picked at compile time from the node's type, so a new kind of node needs its
    // own branch here. Children are printed by calling arbol again, which makes the nesting of the
    // parentheses the shape of the tree.
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, X::Literal>) {
                return valor(x.valor);
            } else if constexpr (std::is_same_v<T, X::Columna>) {
                // A column keeps its qualifier only if it was written with one: "v.a" against
                // plain "a".
                return x.tabla ? *x.tabla + "." + x.nombre : x.nombre;
            } else if constexpr (std::is_same_v<T, X::Unaria>) {
                return std::string(x.operador == OperadorUnarioSql::No ? "(NOT " : "(NEG ") + arbol(*x.expresion) + ")";
            } else if constexpr (std::is_same_v<T, X::Binaria>) {
                return std::string("(") + kOps[static_cast<int>(x.operador)] + " " + arbol(*x.izquierda) + " " +
                       arbol(*x.derecha) + ")";
            } else if constexpr (std::is_same_v<T, X::Cadena>) {
                // As the left-nested binary nodes it stands for.
                std::string s = arbol(x.operandos[0]);
                // Each turn wraps what is already printed as the left operand: a, b, c under + go
                // from "a" to "(+ a b)" to "(+ (+ a b) c)". The first operand is read before the
                // loop, so the node must hold at least one.
                for (std::size_t i = 1; i < x.operandos.size(); ++i)
                    s = std::string("(") + kOps[static_cast<int>(x.operador)] + " " + s + " " + arbol(x.operandos[i]) + ")";
                return s;
            } else if constexpr (std::is_same_v<T, X::EsNulo>) {
                return std::string(x.negado ? "(NOTNULL " : "(ISNULL ") + arbol(*x.expresion) + ")";
            } else if constexpr (std::is_same_v<T, X::Like>) {
                return std::string(x.negado ? "(NOTLIKE " : "(LIKE ") + arbol(*x.expresion) + " " + arbol(*x.patron) +
                       ")";
            } else if constexpr (std::is_same_v<T, X::EnLista>) {
                std::string s = std::string(x.negado ? "(NOTIN " : "(IN ") + arbol(*x.expresion) + " [";
                for (std::size_t i = 0; i < x.lista.size(); ++i) s += (i ? " " : "") + arbol(x.lista[i]);
                return s + "])";
            } else if constexpr (std::is_same_v<T, X::Entre>) {
                return std::string(x.negado ? "(NOTBETWEEN " : "(BETWEEN ") + arbol(*x.expresion) + " " +
                       arbol(*x.minimo) + " " + arbol(*x.maximo) + ")";
            } else if constexpr (std::is_same_v<T, X::Caso>) {
                std::string s = "(CASE";
                // The operand is optional and so is ELSE, hence the test and then two
                // dereferences. Without an operand the branches follow "(CASE" directly.
                if (x.operando) s += " " + arbol(**x.operando);
                for (const auto& r : x.ramas) s += " [" + arbol(*r.cuando) + " " + arbol(*r.entonces) + "]";
                if (x.sino) s += " ELSE " + arbol(**x.sino);
                return s + ")";
            } else if constexpr (std::is_same_v<T, X::Funcion>) {
                std::string s = x.nombre + "(";
                if (x.distinto) s += "DISTINCT ";
                if (x.asterisco) s += "*";
                for (std::size_t i = 0; i < x.argumentos.size(); ++i) s += (i ? " " : "") + arbol(x.argumentos[i]);
                return s + ")";
            }
        },
        e.nodo);
}

inline std::string arbol_de(std::string_view texto) {
    const auto e = parsear_expresion_sql(texto);
    return e ? arbol(*e) : "error: " + e.error();
}

// A table from header names and rows (cells written as in `valor`).
inline TablaDatos tabla(std::string nombre, std::vector<std::string> encabezados, std::vector<tabro::Fila> filas,
                        std::vector<TipoColumna> tipos = {}) {
    // Starts with no rows and automatic types; given types replace the whole list. Rows are then
    // appended as they come, neither padded nor cut to the headers, so a test can build short or
    // empty ones.
    TablaDatos t = TablaDatos::con_filas_vacias(std::move(nombre), std::move(encabezados), 0,
                                                TipoColumna::Automatico, "$");
    if (!tipos.empty()) t.tipos_columnas = std::move(tipos);
    for (auto& f : filas) t.filas.push_back(std::move(f));
    return t;
}

inline ValorCelda N(double x) { return ValorCelda::numero(x); }
inline ValorCelda T(std::string_view s) { return ValorCelda::texto(s); }
inline ValorCelda B(bool b) { return ValorCelda::booleano(b); }
inline ValorCelda V() { return ValorCelda::vacia(); }

// The cells of a table, rows separated by " | " and cells by ",".
inline std::string filas_de(const TablaDatos& t) {
    std::string s;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        if (i) s += " | ";
        const auto& fila = t.filas[i];
        // Goes by the row's own length, so a short row shows fewer cells and an empty one shows
        // nothing. Text is not escaped: a comma inside a cell looks like a separator.
        for (std::size_t j = 0; j < fila.size(); ++j) s += (j ? "," : "") + valor(fila[j]);
    }
    return s;
}

inline std::string encabezados_de(const TablaDatos& t) {
    std::string s;
    for (std::size_t i = 0; i < t.encabezados.size(); ++i) s += (i ? "," : "") + t.encabezados[i];
    return s;
}

}  // namespace sulko::prueba
