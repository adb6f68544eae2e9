// The same scripts run on sqlite3 and on our engine over the same tables, and the results
// compared: as multisets, or in order where the query orders by a unique key. The fixtures
// have typed REAL and TEXT columns and untied, integer-valued data, where both dialects
// agree. Where our dialect gives another answer on purpose, the case is listed apart with
// the rule that makes the difference, and both answers are checked.
#include "arbol_sql.hpp"
#include "herramientas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>

#include <unistd.h>

namespace sulko {
namespace {

using namespace prueba;

constexpr const char* kFijos = R"sql(
CREATE TABLE emp (id REAL, nombre TEXT, depto REAL, salario REAL, jefe REAL);
INSERT INTO emp VALUES
  (1, 'Ana', 1, 5200, NULL), (2, 'Bruno', 1, 3100, 1), (3, 'Carla', 2, 2800, 1),
  (4, 'Dario', 2, NULL, 3), (5, 'Elena', 3, 4100, 1), (6, 'Fabio', NULL, 1900, 5),
  (7, 'Gala', 3, 2300, 5), (8, 'Hugo', 9, 3600, NULL), (9, 'Ines', 1, 2050, 2),
  (10, 'Juan Pablo', 2, 4700, 3), (11, 'Karla', 3, -150, 5), (12, 'Luis', NULL, 3350, NULL);
CREATE TABLE r (id REAL, a REAL, b REAL, c REAL);
INSERT INTO r VALUES (1, 0, 3, -2), (2, 1, 1, 4), (3, 2, -1, 0), (4, 3, 3, 3), (5, -4, 2, 1), (6, 5, 0, -3),
  (7, 2, 2, 2), (8, -1, 4, 5), (9, 0, 0, 0), (10, 4, -2, 1), (11, 1, 5, -1), (12, -3, -3, 2);
CREATE TABLE dep (id REAL, nombre TEXT, ciudad TEXT);
INSERT INTO dep VALUES (1, 'Ventas', 'Lima'), (2, 'Compras', 'Quito'), (3, 'Sistemas', 'Lima'), (4, 'Legal', NULL);
)sql";

// A value as both engines can show it: NULL, a number or a text. Truth values count as 1
// and 0, which is how sqlite shows the result of a comparison.
using Celda = std::optional<std::variant<double, std::string>>;
using Filas = std::vector<std::vector<Celda>>;

Celda de_valor(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return std::nullopt;
        case ValorCelda::Tipo::Numero: return v.como_numero();
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? 1.0 : 0.0;
        case ValorCelda::Tipo::Texto: return std::string(v.como_texto());
    }
    return std::nullopt;
}

std::string texto_celda(const Celda& c) {
    if (!c) return "NULL";
    if (const double* d = std::get_if<double>(&*c)) return "n:" + ValorCelda::numero(*d).a_texto();
    return "'" + std::get<std::string>(*c) + "'";
}

std::string texto_filas(const Filas& f) {
    std::string s;
    for (const auto& fila : f) {
        s += "\n  ";
        for (std::size_t i = 0; i < fila.size(); ++i) s += (i ? ", " : "") + texto_celda(fila[i]);
    }
    return s;
}

bool iguales(const Celda& a, const Celda& b) {
    if (!a || !b) return !a && !b;
    if (a->index() != b->index()) return false;
    if (const double* x = std::get_if<double>(&*a)) {
        const double y = std::get<double>(*b);
        return std::fabs(*x - y) <= 1e-9 * std::max(1.0, std::fabs(*x));
    }
    return std::get<std::string>(*a) == std::get<std::string>(*b);
}

bool filas_iguales(const Filas& a, const Filas& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (!iguales(a[i][j], b[i][j])) return false;
    }
    return true;
}

void ordenar(Filas& f) {
    std::sort(f.begin(), f.end(), [](const auto& a, const auto& b) {
        std::string x, y;
        for (const auto& c : a) x += texto_celda(c) + "\x1f";
        for (const auto& c : b) y += texto_celda(c) + "\x1f";
        return x < y;
    });
}

// One line of sqlite's quote mode: NULL, numbers, and '...' texts with doubled quotes.
std::vector<Celda> leer_linea(const std::string& linea) {
    std::vector<Celda> fila;
    std::size_t i = 0;
    while (i <= linea.size()) {
        if (i < linea.size() && linea[i] == '\'') {
            std::string t;
            ++i;
            while (i < linea.size()) {
                if (linea[i] == '\'') {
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
                EXPECT_EQ(r.ec, std::errc()) << "sqlite3 printed '" << campo << "'";
                fila.emplace_back(d);
            }
            i = fin;
        }
        ++i;  // the comma
    }
    return fila;
}

std::optional<Filas> con_sqlite(const std::string& script) {
    const CarpetaPrueba carpeta("velto_sulko_diferencial");
    OpcionesOrden o;
    o.entrada = carpeta.escribir("guion.sql", ".mode quote\n" + std::string(kFijos) + script + ";\n");
    const Salida sqlite = ejecutar({"sqlite3", "-batch", "-bail", ":memory:"}, o);
    const std::string& salida = sqlite.texto;
    if (sqlite.codigo != 0) {
        ADD_FAILURE() << "sqlite3 failed on: " << script << "\n" << salida;
        return std::nullopt;
    }
    Filas filas;
    std::size_t ini = 0;
    while (ini < salida.size()) {
        const std::size_t fin = std::min(salida.find('\n', ini), salida.size());
        filas.push_back(leer_linea(salida.substr(ini, fin - ini)));
        ini = fin + 1;
    }
    return filas;
}

std::expected<Filas, std::string> con_motor(const std::string& script) {
    MapaTablas m;
    const auto r = ejecutar_script_sql(m, std::string(kFijos) + script);
    if (!r) return std::unexpected(r.error());
    Filas filas;
    if (!r->tabla_resultado) return filas;
    const TablaDatos& t = *r->tabla_resultado;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        std::vector<Celda> fila;
        for (std::size_t j = 0; j < t.columnas(); ++j) fila.push_back(de_valor(t.celda(i, j)));
        filas.push_back(std::move(fila));
    }
    return filas;
}

bool sqlite_disponible() { return hay_programa("sqlite3"); }

enum class Modo { EnOrden, Multiconjunto };

struct CasoDiferencial {
    const char* script;
    Modo modo;
};

TEST(DiferencialSqlite, MismosResultados) {
    if (!sqlite_disponible()) GTEST_SKIP() << "sqlite3 is not installed";
    const CasoDiferencial casos[] = {
        {"SELECT id, nombre FROM emp WHERE salario > 3000 ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE salario >= 2050 AND salario <= 3600 OR depto = 3 ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE salario <> 3100 AND NOT depto < 2 ORDER BY id", Modo::EnOrden},
        {"SELECT id, nombre FROM emp WHERE nombre >= 'Elena' AND nombre < 'Juan' ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE salario BETWEEN 2000 AND 4000 ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE salario NOT BETWEEN 2000 AND 4000 ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE depto IN (1, 3) ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE depto NOT IN (1, 3) ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE nombre LIKE '%a' OR nombre LIKE 'j_an%' ORDER BY id", Modo::EnOrden},
        {"SELECT id, CASE WHEN salario >= 4000 THEN 'alto' WHEN salario >= 2000 THEN 'medio' ELSE 'bajo' END "
         "FROM emp ORDER BY id",
         Modo::EnOrden},
        {"SELECT id, CASE depto WHEN 1 THEN 'uno' WHEN 2 THEN 'dos' END FROM emp ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE jefe IS NULL ORDER BY id", Modo::EnOrden},
        {"SELECT id FROM emp WHERE depto IS NOT NULL AND jefe IS NOT NULL ORDER BY id", Modo::EnOrden},
        {"SELECT id, COALESCE(jefe, depto, -1), NULLIF(depto, 2), IFNULL(salario, 0) FROM emp ORDER BY id",
         Modo::EnOrden},
        {"SELECT id, ABS(salario - 3000), ROUND(salario / 7, 2), ROUND(salario / 1000), -salario FROM emp ORDER BY id",
         Modo::EnOrden},
        {"SELECT id, salario / 4, salario * 2 + 1, salario - id FROM emp ORDER BY id", Modo::EnOrden},
        {"SELECT id, LENGTH(nombre), REPLACE(nombre, 'a', 'o'), nombre || '-' || nombre, UPPER(nombre), LOWER(nombre) "
         "FROM emp ORDER BY id",
         Modo::EnOrden},
        {"SELECT id, SUBSTR(nombre, 2, 3), TRIM('  ' || nombre || ' ') FROM emp ORDER BY id", Modo::EnOrden},
        {"SELECT e.id, d.nombre, d.ciudad FROM emp e INNER JOIN dep d ON e.depto = d.id ORDER BY e.id", Modo::EnOrden},
        {"SELECT e.id, d.nombre FROM emp e LEFT JOIN dep d ON e.depto = d.id ORDER BY e.id", Modo::EnOrden},
        {"SELECT d.id, e.id FROM emp e RIGHT JOIN dep d ON e.depto = d.id", Modo::Multiconjunto},
        {"SELECT e.nombre, j.nombre FROM emp e JOIN emp j ON e.jefe = j.id WHERE j.salario > e.salario",
         Modo::Multiconjunto},
        {"SELECT e.id, d.nombre, j.nombre FROM emp e LEFT JOIN dep d ON d.id = e.depto LEFT JOIN emp j ON j.id = e.jefe",
         Modo::Multiconjunto},
        {"SELECT depto, COUNT(*), SUM(salario), AVG(salario), MIN(salario), MAX(salario), COUNT(jefe) FROM emp "
         "GROUP BY depto",
         Modo::Multiconjunto},
        {"SELECT depto, COUNT(*) FROM emp GROUP BY depto HAVING COUNT(*) > 2", Modo::Multiconjunto},
        {"SELECT d.ciudad, COUNT(e.id), SUM(e.salario) FROM dep d LEFT JOIN emp e ON e.depto = d.id "
         "WHERE d.ciudad IS NOT NULL GROUP BY d.ciudad",
         Modo::Multiconjunto},
        {"SELECT COUNT(*), COUNT(salario), SUM(salario), MIN(nombre), MAX(nombre), COUNT(DISTINCT depto) FROM emp",
         Modo::Multiconjunto},
        {"SELECT depto, MAX(salario) - MIN(salario) FROM emp WHERE salario > 0 GROUP BY depto HAVING SUM(salario) > 5000",
         Modo::Multiconjunto},
        {"SELECT DISTINCT depto FROM emp", Modo::Multiconjunto},
        {"SELECT DISTINCT d.ciudad FROM emp e JOIN dep d ON e.depto = d.id", Modo::Multiconjunto},
        {"SELECT id FROM emp ORDER BY id LIMIT 3 OFFSET 2", Modo::EnOrden},
        {"SELECT id, salario FROM emp ORDER BY salario DESC LIMIT 5", Modo::EnOrden},
        {"SELECT id, salario FROM emp ORDER BY salario LIMIT 4", Modo::EnOrden},
        {"SELECT nombre FROM emp ORDER BY nombre DESC LIMIT 20 OFFSET 1", Modo::EnOrden},
        {"UPDATE emp SET salario = salario * 2 WHERE depto = 1; DELETE FROM emp WHERE jefe IS NULL; "
         "INSERT INTO emp VALUES (100, 'Nuevo', 2, 1000, 1), (101, NULL, NULL, NULL, NULL); "
         "INSERT INTO emp (id, nombre) VALUES (102, 'Solo'); SELECT * FROM emp ORDER BY id",
         Modo::EnOrden},
        {"UPDATE emp SET nombre = nombre || '!', jefe = NULL WHERE salario BETWEEN 2000 AND 3000; "
         "DELETE FROM dep WHERE ciudad = 'Lima'; SELECT * FROM emp ORDER BY id",
         Modo::EnOrden},
        {"DELETE FROM dep WHERE ciudad = 'Lima' OR ciudad IS NULL; SELECT * FROM dep ORDER BY id", Modo::EnOrden},
        {"CREATE TABLE resumen AS SELECT depto, COUNT(*) AS n, SUM(salario) AS total FROM emp GROUP BY depto; "
         "SELECT * FROM resumen ORDER BY depto",
         Modo::EnOrden},
        {"CREATE TABLE ricos AS SELECT id, nombre FROM emp WHERE salario > 3500; SELECT * FROM ricos", Modo::Multiconjunto},
    };
    for (const auto& c : casos) {
        auto esperado = con_sqlite(c.script);
        ASSERT_TRUE(esperado.has_value()) << c.script;
        auto obtenido = con_motor(c.script);
        ASSERT_TRUE(obtenido.has_value()) << c.script << "\n" << obtenido.error();
        if (c.modo == Modo::Multiconjunto) {
            ordenar(*esperado);
            ordenar(*obtenido);
        }
        EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
            << c.script << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
    }
}

// Random conditions over a table without NULLs: precedence of NOT, AND, OR, arithmetic,
// BETWEEN and IN, one comparison per predicate (sqlite3 ranks = below <, we do not).
class Condiciones {
public:
    explicit Condiciones(unsigned semilla) : g_(semilla) {}

    std::string condicion(int nivel) {
        const unsigned k = g_() % (nivel > 0 ? 6 : 3);
        switch (k) {
            case 0: return aritmetica(2) + " " + comparador() + " " + aritmetica(2);
            case 1: return aritmetica(1) + (g_() % 2 ? " NOT" : "") + " BETWEEN " + aritmetica(1) + " AND " + aritmetica(1);
            case 2: {
                std::string s = aritmetica(1) + (g_() % 2 ? " NOT" : "") + " IN (";
                for (unsigned i = 0, n = 1 + g_() % 3; i < n; ++i) s += (i ? ", " : "") + aritmetica(1);
                return s + ")";
            }
            case 3: return "NOT " + condicion(nivel - 1);
            case 4: return condicion(nivel - 1) + " AND " + condicion(nivel - 1);
            default: return "(" + condicion(nivel - 1) + " OR " + condicion(nivel - 1) + ")";
        }
    }

private:
    std::string aritmetica(int nivel) {
        static const char* const kHojas[] = {"a", "b", "c", "1", "2", "0", "-a", "-1"};
        if (nivel == 0 || g_() % 3 == 0) return kHojas[g_() % std::size(kHojas)];
        static const char* const kOps[] = {" + ", " - ", " * "};
        std::string s = aritmetica(nivel - 1) + kOps[g_() % 3] + aritmetica(nivel - 1);
        return g_() % 2 ? "(" + s + ")" : s;
    }
    std::string comparador() {
        static const char* const kComp[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
        return kComp[g_() % std::size(kComp)];
    }
    std::mt19937 g_;
};

TEST(DiferencialSqlite, CondicionesAlAzar) {
    if (!sqlite_disponible()) GTEST_SKIP() << "sqlite3 is not installed";
    Condiciones gen(2026);
    for (int i = 0; i < 120; ++i) {
        const std::string script = "SELECT id FROM r WHERE " + gen.condicion(3) + " ORDER BY id";
        const auto esperado = con_sqlite(script);
        ASSERT_TRUE(esperado.has_value()) << script;
        const auto obtenido = con_motor(script);
        ASSERT_TRUE(obtenido.has_value()) << script << "\n" << obtenido.error();
        EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
            << script << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
    }
}

// Where our dialect answers otherwise on purpose. Each case names its rule, gives our
// answer, and checks that sqlite3 really answers something else.
TEST(DiferencialSqlite, DiferenciasDeliberadas) {
    if (!sqlite_disponible()) GTEST_SKIP() << "sqlite3 is not installed";
    struct Diferencia {
        const char* regla;
        const char* script;
        const char* nuestro;  // our rows as texto_filas writes them, or "error: ..."
    };
    const Diferencia casos[] = {
        {"division is always a float division", "SELECT 7 / 2", "\n  n:3.5"},
        {"AND and OR are never NULL: NULL counts as false", "SELECT NULL AND 1, NULL OR 0", "\n  n:0, n:0"},
        {"equality is tolerant across kinds: 1 = '1.0'", "SELECT 1 = '1.0', 1 = '1'", "\n  n:1, n:1"},
        {"modulo is the floating remainder", "SELECT 7.5 % 2", "\n  n:1.5"},
        {"texts compare by their lower-cased text", "SELECT 'a' < 'B', 'Z' > 'b'", "\n  n:1, n:1"},
        {"a number shows in text by its shortest form", "SELECT 1.0 || 'x', LENGTH(salario) FROM emp WHERE id = 1",
         "\n  '1x', n:4"},
        {"SUM over no values is 0", "SELECT SUM(salario) FROM emp WHERE id > 100", "\n  n:0"},
        {"arithmetic on a text that is not a number fails", "SELECT 'abc' + 1", "error: Valor 'abc' no es numérico."},
        {"case mapping and LIKE use full Unicode", "SELECT UPPER('ñandú'), 'ÑU' LIKE 'ñu'", "\n  'ÑANDÚ', n:1"},
        {"ORDER BY a number and a text compares their lower-cased texts",
         "SELECT id FROM emp WHERE id < 3 ORDER BY CASE WHEN id = 1 THEN 10 ELSE '!x' END", "\n  n:2\n  n:1"},
        {"a number in text is the shortest form of the number", "SELECT nombre || id FROM emp WHERE id = 1",
         "\n  'Ana1'"},
    };
    for (const auto& d : casos) {
        const auto theirs = con_sqlite(d.script);
        ASSERT_TRUE(theirs.has_value()) << d.script;
        const auto ours = con_motor(d.script);
        const std::string nuestro = ours ? texto_filas(*ours) : "error: " + ours.error();
        EXPECT_EQ(nuestro, d.nuestro) << d.regla << ": " << d.script;
        EXPECT_NE(texto_filas(*theirs), nuestro) << d.regla << ": sqlite3 now agrees on " << d.script;
    }
}

}  // namespace
}  // namespace sulko
