// The SQL dump of one table, built batch by batch in one growing text.
#include "velto_sulko_core/volcado_sql.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace sulko {

namespace {

// The leading "--" makes this an SQL comment, and the newline ends it, so the CREATE TABLE
// appended after it is read as a statement.
constexpr std::string_view kCabecera = "-- Exportación SQL generada por Velto Sulko (Vudiv Velto S.A. de C.V.)\n";
constexpr std::string_view kNombrePorDefecto = "tabla_velto";

std::string_view tipo_sql(tabro::TipoColumna tipo) {
    switch (tipo) {
        case tabro::TipoColumna::Numero:
        case tabro::TipoColumna::Moneda:
        case tabro::TipoColumna::Porcentaje: return "REAL";
        case tabro::TipoColumna::Fecha: return "DATE";
        case tabro::TipoColumna::Booleano: return "BOOLEAN";
        default: return "TEXT";
    }
}

// The bound keeps the cast to int64 in anexar_numero_sql in range and, being under 2^53, the
// digits exact. NaN fails the first test and infinity the second.
bool es_entero_sql(double x) { return x == std::trunc(x) && std::fabs(x) < 1e15; }

// A TEXT column whose cells are all finite numbers (NULLs aside, at least one number) is
// declared INTEGER or REAL: sqlite3 then compares and sorts it as numbers, not as texts.
std::string_view tipo_sql_columna(const tabro::TablaDatos& tabla, std::size_t columna) {
    const std::string_view declarado = tipo_sql(tabla.tipo_columna(columna));
    if (declarado != "TEXT") return declarado;
    bool hay_numeros = false, enteros = true;
    for (const auto& fila : tabla.filas) {
        // A cell that a short row lacks counts as empty here, matching the NULL the dump writes
        // for it.
        if (columna >= fila.size() || fila[columna].es_vacia()) continue;
        const tabro::ValorCelda& v = fila[columna];
        // One text, truth value or non-finite number settles the column as TEXT, whatever the
        // other cells hold.
        if (!v.es_numero() || !std::isfinite(v.como_numero())) return declarado;
        hay_numeros = true;
        enteros = enteros && es_entero_sql(v.como_numero());
    }
    if (!hay_numeros) return declarado;
    // Cells 1 and 2 give INTEGER; 1 and 2.5 give REAL, and so does a whole number from 1e15 up,
    // which es_entero_sql rejects.
    return enteros ? "INTEGER" : "REAL";
}

// Picks delimiters the name does not contain, so it can be copied as it is: a"b becomes [a"b], and
// a"b] goes between backticks. A name holding ", ] and ` falls back to double quotes.
void anexar_identificador(std::string& s, std::string_view nombre) {
    auto contiene = [nombre](char c) { return nombre.find(c) != std::string_view::npos; };
    char abre = '"', cierra = '"';
    if (contiene('"')) {
        if (!contiene(']')) {
            abre = '[';
            cierra = ']';
        } else if (!contiene('`')) {
            abre = cierra = '`';
        }
    }
    s += abre;
    if (abre == '"') {
        for (char c : nombre) {
            // Doubling keeps an inner quote from ending the identifier.
            if (c == '"') s += '"';
            s += c;
        }
    } else {
        s += nombre;
    }
    s += cierra;
}

// Doubles each single quote by copying up to and including it, then adding another: O'Brien
// becomes 'O''Brien'. A quote at the very end leaves i at the size, where substr gives an empty
// tail.
void anexar_texto_sql(std::string& s, std::string_view t) {
    s += '\'';
    for (std::size_t i = 0;;) {
        const std::size_t q = t.find('\'', i);
        if (q == std::string_view::npos) {
            s.append(t.substr(i));
            break;
        }
        s.append(t.substr(i, q + 1 - i));
        s += '\'';
        i = q + 1;
    }
    s += '\'';
}

// Expects a finite x; anexar_literal diverts the rest, since to_chars would write a bare inf or
// nan.
void anexar_numero_sql(std::string& s, double x) {
    char buf[64];
    if (es_entero_sql(x)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
        s.append(buf, r.ptr);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    const std::string_view corto(buf, static_cast<std::size_t>(r.ptr - buf));
    // to_chars gives the shortest text that reads back as x, which may carry an exponent, as 1e-07
    // does; those go through numero_texto_plano instead.
    if (corto.find('e') == std::string_view::npos) {
        s += corto;
    } else {
        s += tabro::numero_texto_plano(x);
    }
}

void anexar_literal(std::string& s, const tabro::ValorCelda& v) {
    switch (v.tipo()) {
        case tabro::ValorCelda::Tipo::Vacia: s += "NULL"; return;
        case tabro::ValorCelda::Tipo::Booleano: s += v.como_booleano() ? "TRUE" : "FALSE"; return;
        case tabro::ValorCelda::Tipo::Texto: anexar_texto_sql(s, v.como_texto()); return;
        case tabro::ValorCelda::Tipo::Numero:
            if (std::isfinite(v.como_numero())) {
                anexar_numero_sql(s, v.como_numero());
            } else {
                // Infinity and NaN have no numeric literal in standard SQL, so they go out as
                // quoted text.
                anexar_texto_sql(s, v.a_texto());
            }
            return;
    }
}

// With its double quotes removed, the table name takes the plain double-quoted form in
// anexar_identificador. A name of nothing but quotes ends up empty and gets the default.
std::string nombre_en_script(std::string_view nombre) {
    std::string n;
    for (char c : tabro::recortar(nombre))
        if (c != '"') n += c;
    return n.empty() ? std::string(kNombrePorDefecto) : n;
}

}  // namespace

std::string valor_a_literal_sql(const tabro::ValorCelda& valor) {
    std::string s;
    anexar_literal(s, valor);
    return s;
}

std::string identificador_sql_delimitado(std::string_view nombre) {
    std::string s;
    anexar_identificador(s, nombre);
    return s;
}

std::string exportar_volcado_sql(std::string_view nombre_tabla, const tabro::TablaDatos& tabla) {
    const std::string nombre = nombre_en_script(nombre_tabla);
    const std::size_t columnas = tabla.encabezados.size();
    std::string s;
    // Only an estimate to spare reallocations: 100 rows of 5 columns reserve 256 + 100 * 66 = 6856
    // bytes, and longer cells still fit by growing.
    s.reserve(256 + tabla.filas.size() * (columnas * 12 + 6));
    s += kCabecera;
    s += "CREATE TABLE IF NOT EXISTS ";
    anexar_identificador(s, nombre);
    s += " (\n";
    for (std::size_t j = 0; j < columnas; ++j) {
        s += "  ";
        anexar_identificador(s, tabla.encabezados[j]);
        s += ' ';
        s += tipo_sql_columna(tabla, j);
        if (j + 1 < columnas) s += ',';
        s += '\n';
    }
    s += ");\n\n";

    // Built once and repeated at the head of each batch, so each INSERT stands as a full
    // statement. A table without rows gets none.
    std::string insertar = "INSERT INTO ";
    anexar_identificador(insertar, nombre);
    insertar += " (";
    for (std::size_t j = 0; j < columnas; ++j) {
        if (j) insertar += ", ";
        anexar_identificador(insertar, tabla.encabezados[j]);
    }
    insertar += ") VALUES\n";

    const std::size_t n = tabla.filas.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kFilasPorInsert == 0) s += insertar;
        const auto& fila = tabla.filas[i];
        s += "  (";
        for (std::size_t j = 0; j < columnas; ++j) {
            if (j) s += ", ";
            // The headers set the width: short rows are padded with NULL and cells beyond the last
            // header are left out, so the values match the column list.
            if (j < fila.size()) {
                anexar_literal(s, fila[j]);
            } else {
                s += "NULL";
            }
        }
        // The first test closes a last batch that is not full; the second closes a full one, just
        // before the next row opens a new INSERT.
        const bool ultima = i + 1 == n || (i + 1) % kFilasPorInsert == 0;
        s += ultima ? ");\n\n" : "),\n";
    }
    return s;
}

}  // namespace sulko
