// The SQL dialect's cases kept as data files (tests/data/sql/*.casos, read by casos_sql.hpp),
// run here by kind:
//   tokens       the script's tokens, one word each (I:x identifier, D:x delimited, S:x
//                string, N:x number, punctuation by its text; @ and the position), or
//                "error: <message>"
//   expresion    the expression's tree in prefix form, or "error: <message>"
//   sentencias   the statements' shapes, or "error: <message>"
//   consulta     the script over the file's tables: "error: <message>", or the result's
//                rows one a line (cells as n:, t:, NULL, TRUE, FALSE), after any of the
//                lines "tabla: <name>", "encabezados: <headers>", "tipos: <types>"
//   script       the script over the file's tables: "mensajes: <messages joined by ' / '>"
//                or "error: <message>", then, after "en <table>: <headers>", that table's
//                rows as they stand after the run ("en <table>: (no existe)" for none)
//   sqlite <en_orden|multiconjunto>   the rows sqlite3 gives for the file's preparation and
//                the script, in order or as multisets; nothing is written after "----"
//   diferencia <rule>   where the dialect answers otherwise on purpose: our rows (cells
//                joined by ", ") or "error: <message>", and sqlite3 must answer otherwise
#include "casos_sql.hpp"
#include "sqlite_prueba.hpp"

#include "velto_sulko_core/sql_lexer.hpp"

#include <gtest/gtest.h>

namespace sulko {
namespace {

using namespace prueba;

// Runs the cases of a data file by turning what the engine produces into text and comparing that
// with the text written in the file. Each test calls correr, which reads one file and sends each
// case to the check for its kind. Tokens, expressions and statements are printed by small writers,
// while queries and scripts run on a fresh copy of the file's tables. The two sqlite3 kinds
// instead build both sides from the file's preparation script. Each failure message starts with
// the file and line of its case.
std::string unir(const std::vector<std::string>& partes, std::string_view separador) {
    std::string s;
    for (std::size_t i = 0; i < partes.size(); ++i) s += (i ? std::string(separador) : "") + partes[i];
    return s;
}

// Prints one word per token, separated by spaces, with its position after the @. A lexer error
// replaces the whole list, so tokens read before it are not shown.
std::string tokens(std::string_view script) {
    const auto r = tokenizar_sql(script);
    if (!r) return "error: " + r.error();
    // Indexed by the numeric value of the token class, so the names must stand in the same order
    // as the members of ClaseTokenSql. A class added in the middle of the enum shifts the names
    // after it.
    static const char* const kNombres[] = {"I", "D", "S", "N", ",", ".", ";", "(", ")", "+", "-",
                                           "*", "/", "%", "||", "=", "<>", "<", "<=", ">", ">="};
    std::string s;
    for (const auto& t : *r) {
        if (!s.empty()) s += ' ';
        s += kNombres[static_cast<int>(t.tipo.clase)];
        // Names, delimited names, strings and numbers carry a value that must be shown. For the
        // rest the name from the table says everything.
        switch (t.tipo.clase) {
            case ClaseTokenSql::Identificador:
            case ClaseTokenSql::IdentificadorDelimitado:
            case ClaseTokenSql::Cadena: s += ":" + t.tipo.texto; break;
            case ClaseTokenSql::Numero: s += ":" + std::to_string(t.tipo.numero); break;
            default: break;
        }
        s += "@" + std::to_string(t.posicion);
    }
    return s;
}

// Each column starts with a space, so the result can be appended directly to the name of a table,
// as in "CREATE t a:Numero b:Texto".
std::string columnas_definidas(const std::vector<DefinicionColumnaSql>& cs) {
    std::string r;
    for (const auto& c : cs) r += " " + c.nombre + ":" + std::string(tabro::nombre_variante(c.tipo));
    return r;
}

// Writes the clauses in a fixed order and leaves out the absent ones, so a clause parsed by
// mistake shows up in the comparison. An alias is set in brackets: FROM ventas v becomes "FROM
// ventas as[v]".
std::string consulta_select(const ConsultaSelect& q) {
    std::string r = q.distinto ? "SELECT DISTINCT" : "SELECT";
    for (const auto& el : q.columnas) {
        if (std::holds_alternative<ElementoSelect::Todas>(el.elemento)) {
            r += " *";
        } else if (const auto* t = std::get_if<ElementoSelect::TodasDeTabla>(&el.elemento)) {
            r += " " + t->tabla + ".*";
        } else {
            const auto& e = std::get<ElementoSelect::Expresion>(el.elemento);
            r += " " + arbol(e.expresion) + (e.alias ? " as[" + *e.alias + "]" : "");
        }
    }
    if (q.desde) r += " FROM " + q.desde->tabla + (q.desde->alias ? " as[" + *q.desde->alias + "]" : "");
    for (const auto& j : q.joins)
        r += std::string(j.tipo == TipoJoin::Inner ? " INNER " : j.tipo == TipoJoin::Left ? " LEFT " : " RIGHT ") +
             j.tabla + (j.alias ? " as[" + *j.alias + "]" : "") + " ON " + arbol(j.condicion);
    if (q.donde) r += " WHERE " + arbol(*q.donde);
    // GROUP BY is shown just by its number of expressions and HAVING by its presence. A case that
    // has to check their content needs another kind, such as consulta.
    if (!q.agrupar_por.empty()) r += " GROUPBY" + std::to_string(q.agrupar_por.size());
    if (q.having) r += " HAVING";
    for (const auto& o : q.ordenar_por) r += " ORDER " + arbol(o.expresion) + (o.descendente ? " DESC" : "");
    if (q.limite) r += " LIMIT " + std::to_string(*q.limite);
    if (q.desplazamiento) r += " OFFSET " + std::to_string(*q.desplazamiento);
    return r;
}

// Joins the shapes of the statements with "; ". A parse error anywhere in the script gives the
// error alone, even when earlier statements were well formed.
std::string sentencias(std::string_view script) {
    const auto lista = parsear_sql(script);
    if (!lista) return "error: " + lista.error();
    std::string s;
    for (const auto& st : *lista) {
        if (!s.empty()) s += "; ";
        s += std::visit(
            [](const auto& x) -> std::string {
                using T = std::decay_t<decltype(x)>;
                using S = SentenciaSql;
                if constexpr (std::is_same_v<T, S::CrearTabla>) {
                    return "CREATE " + x.nombre + (x.si_no_existe ? " ifne" : "") + columnas_definidas(x.columnas);
                } else if constexpr (std::is_same_v<T, S::CrearTablaDesdeSelect>) {
                    // Shows that the statement was recognised, but not its inner SELECT; the shape
                    // of a query is checked where it stands as its own statement.
                    return "CREATEAS " + x.nombre + (x.si_no_existe ? " ifne" : "");
                } else if constexpr (std::is_same_v<T, S::EliminarTabla>) {
                    return "DROP " + x.nombre + (x.si_existe ? " ife" : "");
                } else if constexpr (std::is_same_v<T, S::AgregarColumna>) {
                    return "ALTER " + x.tabla + columnas_definidas({x.columna});
                } else if constexpr (std::is_same_v<T, S::Insertar>) {
                    std::string r = "INSERT " + x.tabla;
                    for (const auto& c : x.columnas) r += " " + c;
                    // A row appears as its number of values: INSERT INTO t (a, b) VALUES (1, 2),
                    // (3, 4) gives "INSERT t a b row2 row2". The values themselves do not appear.
                    for (const auto& f : x.filas) r += " row" + std::to_string(f.size());
                    return r;
                } else if constexpr (std::is_same_v<T, S::Actualizar>) {
                    std::string r = "UPDATE " + x.tabla;
                    for (const auto& [c, e] : x.asignaciones) r += " " + c + "=" + arbol(e);
                    if (x.donde) r += " WHERE " + arbol(*x.donde);
                    return r;
                } else if constexpr (std::is_same_v<T, S::EliminarFilas>) {
                    return "DELETE " + x.tabla + (x.donde ? " WHERE " + arbol(*x.donde) : "");
                } else if constexpr (std::is_same_v<T, S::MostrarTablas>) {
                    return "SHOW";
                } else if constexpr (std::is_same_v<T, S::Describir>) {
                    return "DESCRIBE " + x.tabla;
                } else {
                    // Takes whatever type the branches above did not name, and needs a member
                    // called consulta. A new kind of statement without one stops the build here
                    // until it gets its own branch.
                    return consulta_select(x.consulta);
                }
            },
            st.sentencia);
    }
    return s;
}

// The rows of a table, one string a row, cells as filas_de writes them.
std::vector<std::string> filas_en_lineas(const TablaDatos& t) {
    std::vector<std::string> filas;
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        std::string s;
        const auto& fila = t.filas[i];
        // Loops over the cells the row really has, not over the headers, so a row that is too
        // short or too long differs from the expected line.
        for (std::size_t j = 0; j < fila.size(); ++j) s += (j ? "," : "") + valor(fila[j]);
        filas.push_back(std::move(s));
    }
    return filas;
}

// Whether `linea` is "<clave>: <valor>", giving the value.
std::optional<std::string> campo(const std::string& linea, std::string_view clave) {
    // The size test makes sure that two characters follow the key. For "tabla: t" the key has 5
    // characters and the value starts at 7; an empty value is allowed. A row line such as "n:1"
    // has no space after its colon and is not taken for a field.
    if (linea.size() > clave.size() + 1 && linea.starts_with(clave) && linea.compare(clave.size(), 2, ": ") == 0)
        return linea.substr(clave.size() + 2);
    return std::nullopt;
}

std::string tipos_de(const TablaDatos& t) {
    std::vector<std::string> tipos;
    for (const auto tp : t.tipos_columnas) tipos.emplace_back(tabro::nombre_variante(tp));
    return unir(tipos, ",");
}

// Returns void because the ASSERT macros leave the function with a plain return. A fatal failure
// thus ends this case, and correr goes on with the next one.
void consulta(const ArchivoCasos& a, const CasoSql& c, const std::string& donde) {
    // The script may create or change tables, so it gets a copy; the cases that follow start from
    // the tables as the file gives them.
    MapaTablas m = a.tablas;
    const auto r = ejecutar_script_sql(m, c.entrada);
    // An error is expected only when it is the sole line. If the script succeeds after all, "(sin
    // error)" is shown, so that r.error() is not called on a value.
    if (c.esperado.size() == 1 && c.esperado[0].starts_with("error: ")) {
        EXPECT_EQ(r ? "(sin error)" : "error: " + r.error(), c.esperado[0]) << donde;
        return;
    }
    ASSERT_TRUE(r.has_value()) << donde << ": " << r.error();
    ASSERT_TRUE(r->tabla_resultado.has_value()) << donde;
    const TablaDatos& t = *r->tabla_resultado;
    std::vector<std::string> filas;
    // The field lines are optional and checked only when present; each other line counts as a row.
    // They are recognised by their prefix, so their order does not matter.
    for (const auto& linea : c.esperado) {
        if (const auto v = campo(linea, "tabla")) EXPECT_EQ(t.nombre_archivo, *v) << donde;
        else if (const auto e = campo(linea, "encabezados")) EXPECT_EQ(encabezados_de(t), *e) << donde;
        else if (const auto tp = campo(linea, "tipos")) EXPECT_EQ(tipos_de(t), *tp) << donde;
        else filas.push_back(linea);
    }
    // Comparing one joined string shows a missing, extra or misplaced row in a single message. No
    // expected rows means the result must be empty.
    EXPECT_EQ(unir(filas_en_lineas(t), " | "), unir(filas, " | ")) << donde << " -> " << encabezados_de(t);
}

void script(const ArchivoCasos& a, const CasoSql& c, const std::string& donde) {
    ASSERT_FALSE(c.esperado.empty()) << donde;
    MapaTablas m = a.tablas;
    const auto r = ejecutar_script_sql(m, c.entrada);
    // The messages of all statements are joined into one line, so a case fixes their number and
    // order as well as their wording.
    const std::string obtenido = r ? "mensajes: " + unir(r->mensajes, " / ") : "error: " + r.error();
    EXPECT_EQ(obtenido, c.esperado[0]) << donde;
    // A case that gives just the messages or the error ends here. After an expected error the
    // check below still runs if the case names a table, which shows what the failed script left
    // behind.
    if (c.esperado.size() == 1) return;
    const std::string& en = c.esperado[1];
    const std::size_t dos_puntos = en.find(": ");
    ASSERT_TRUE(en.starts_with("en ") && dos_puntos != std::string::npos) << donde << ": " << en;
    // Skips the three characters of "en " and stops at the colon: in "en ventas: a,b" the colon is
    // at 9, so six characters from 3 give "ventas".
    const std::string nombre = en.substr(3, dos_puntos - 3);
    const auto it = m.find(nombre);
    const std::string descrita =
        it == m.end() ? "(no existe)" : encabezados_de(it->second) + "\n" + unir(filas_en_lineas(it->second), "\n");
    std::vector<std::string> esperada(c.esperado.begin() + 2, c.esperado.end());
    const std::string encabezados = en.substr(dos_puntos + 2);
    // For an absent table the text is "(no existe)" alone. For one without rows both sides end in
    // a line break after the headers, so an empty table and a missing one remain different.
    EXPECT_EQ(descrita, encabezados == "(no existe)" ? encabezados : encabezados + "\n" + unir(esperada, "\n"))
        << donde;
}

// Runs the same preparation and script in sqlite3 and in the engine. The expected rows come from
// sqlite3 at run time, so c.esperado is not used.
void con_sqlite3(const ArchivoCasos& a, const CasoSql& c, const std::string& donde) {
    auto esperado = con_sqlite(a.preparacion, c.entrada);
    ASSERT_TRUE(esperado.has_value()) << donde;
    auto obtenido = con_motor(a.preparacion, c.entrada);
    ASSERT_TRUE(obtenido.has_value()) << donde << "\n" << obtenido.error();
    ASSERT_TRUE(c.argumentos == "en_orden" || c.argumentos == "multiconjunto") << donde;
    // Without ORDER BY the two may return the same rows in different orders. Sorting both sides
    // compares them as multisets, where repeated rows still count.
    if (c.argumentos == "multiconjunto") {
        ordenar(*esperado);
        ordenar(*obtenido);
    }
    EXPECT_TRUE(filas_iguales(*esperado, *obtenido))
        << donde << "\nsqlite3:" << texto_filas(*esperado) << "\nmotor:" << texto_filas(*obtenido);
}

// Checks both halves of a deliberate difference: that the engine gives the answer written in the
// case, and that sqlite3 does not.
void diferencia(const ArchivoCasos& a, const CasoSql& c, const std::string& donde) {
    const auto theirs = con_sqlite(a.preparacion, c.entrada);
    ASSERT_TRUE(theirs.has_value()) << donde;
    const auto ours = con_motor(a.preparacion, c.entrada);
    const std::string nuestro = ours ? texto_filas(*ours) : "error: " + ours.error();
    std::string esperado;
    if (c.esperado.size() == 1 && c.esperado[0].starts_with("error: ")) esperado = c.esperado[0];
    else
        for (const auto& f : c.esperado) esperado += "\n  " + f;
    EXPECT_EQ(nuestro, esperado) << c.argumentos << ": " << donde;
    // Fails when both give the same answer, because the case then no longer describes a difference
    // and belongs under the kind sqlite.
    EXPECT_NE(texto_filas(*theirs), nuestro) << c.argumentos << ": sqlite3 now agrees on " << donde;
}

void correr(const std::string& nombre) {
    const ArchivoCasos a = leer_archivo_casos(nombre);
    // Faults found while reading the file fail the test without stopping it, so the cases that
    // could be read still run.
    for (const auto& f : a.fallos) ADD_FAILURE() << f;
    // A file without cases would otherwise pass without having checked anything.
    ASSERT_FALSE(a.casos.empty()) << a.ruta;
    const bool con_sqlite3_instalado = sqlite_disponible();
    for (const auto& c : a.casos) {
        // Names the place to look for and cuts the script to 300 bytes, so that a long one does
        // not bury the message.
        const std::string donde = a.ruta + ":" + std::to_string(c.linea) + ": " + c.entrada.substr(0, 300);
        const std::string una = unir(c.esperado, "\n");
        if (c.tipo == "tokens") {
            EXPECT_EQ(tokens(c.entrada), una) << donde;
        } else if (c.tipo == "expresion") {
            EXPECT_EQ(arbol_de(c.entrada), una) << donde;
        } else if (c.tipo == "sentencias") {
            EXPECT_EQ(sentencias(c.entrada), una) << donde;
        } else if (c.tipo == "consulta") {
            consulta(a, c, donde);
        } else if (c.tipo == "script") {
            script(a, c, donde);
        } else if (c.tipo == "sqlite" || c.tipo == "diferencia") {
            // The skip macro returns from correr, so the cases after this one in the same file are
            // not run either, whatever their kind. Those before it have already been checked.
            if (!con_sqlite3_instalado) GTEST_SKIP() << "sqlite3 is not installed";
            if (c.tipo == "sqlite") con_sqlite3(a, c, donde);
            else diferencia(a, c, donde);
        } else {
            // A misspelt kind is a failure, since ignoring it would leave the case unchecked
            // without anyone noticing.
            ADD_FAILURE() << donde << ": unknown kind '" << c.tipo << "'";
        }
    }
}

// One test per data file, so each can be run by name and a fatal failure in one does not stop the
// others.
TEST(CasosSql, Lexico) { correr("lexico.casos"); }
TEST(CasosSql, Expresiones) { correr("expresiones.casos"); }
TEST(CasosSql, Sentencias) { correr("sentencias.casos"); }
TEST(CasosSql, Evaluacion) { correr("evaluacion.casos"); }
TEST(CasosSql, Select) { correr("select.casos"); }
TEST(CasosSql, Script) { correr("script.casos"); }
TEST(CasosSql, Sqlite) { correr("sqlite.casos"); }

}  // namespace
}  // namespace sulko
