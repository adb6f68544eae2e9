// Lookups into linked tables: matching rules, argument forms, messages and the key-index cache.
#include "tabro_engine/busquedas.hpp"

#include "funciones_casos.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

using prueba::describir;

using prueba::n;
using prueba::t;

// Builds a table from headers and rows, both moved in. The call to normalizar comes last, when
// headers and rows are both in place.
TablaDatos tabla(std::vector<std::string> encabezados, std::vector<Fila> filas) {
    TablaDatos d;
    d.encabezados = std::move(encabezados);
    d.filas = Filas(std::move(filas));
    d.normalizar();
    return d;
}

// An active table and three linked ones, built anew by each test so that cached indexes do not
// pass from one test to another. Catalogo has the key " A " in its third row and "a" in its fifth,
// which are equal under the matching rule, so the order of these rows decides what a lookup
// returns. It also has a row with an empty key, and the texts "5" and "5.0", which stay different
// keys. Vacia has no columns at all.
struct Fixture {
    TablaDatos activa = tabla({"Col", "SKU", "Descripcion"},
                              {{t("x"), t("a"), t("uno")}, {ValorCelda::vacia(), n(5), t("dos")}, {t("y")}});
    // Lookups add key indexes to this member as they run, so successive calls on one fixture share
    // them.
    TablasEnlazadas enlaces;

    Fixture() {
        enlaces.agregar("Catalogo", std::make_shared<const TablaDatos>(tabla(
                                        {"SKU", "Precio", "Nota"},
                                        {{t("b"), n(1), t("n1")},
                                         {t("c"), n(2)},
                                         {t(" A "), n(3), t("primera")},
                                         {ValorCelda::vacia(), n(4)},
                                         {t("a"), n(5), t("segunda")},
                                         {t("5"), t("7"), t("cinco")},
                                         {t("5.0"), n(8)},
                                         {t("TRUE"), n(9)},
                                         {t("2.5"), n(10)}})));
        enlaces.agregar("T3", std::make_shared<const TablaDatos>(tabla({"K", "R", "S"}, {{n(5), t("r5"), t("s5")}})));
        enlaces.agregar("Vacia", std::make_shared<const TablaDatos>(TablaDatos{}));
    }

    // Evaluates a formula for row f of the active table. A parse error is returned with the same
    // "e:" prefix as an evaluation error, so a case can expect either in one form.
    std::string fila(std::string_view formula, std::size_t f = 0) {
        const auto arbol = parsear_formula(formula);
        if (!arbol) return "e:" + arbol.error().mensaje();
        return describir(evaluar_en_fila(*arbol, activa, f, false, 0, enlaces));
    }
    // Evaluates the formula as a global metric, with no current row; a column reference that needs
    // a row's value then gives an error.
    std::string global(std::string_view formula) { return describir(evaluar_formula_texto(formula, activa, enlaces)); }
};

// Keys match without regard to case or outer spaces, and the first match wins: 'a' finds " A " and
// returns 3, while SUMA_EN takes both rows and gives 3 + 5 = 8. Positions count from 1 and
// fractions are cut, so column 2.9 is column 2 and row 0.5 becomes 0, an error. A row past the end
// gives an empty result instead, even for 10 to the power of 30.
TEST(Busquedas, CasosEnFila) {
    Fixture f;
    // The fallback argument is evaluated only when the key is missing, which is why 1/0 does no
    // harm when 'a' is found. An empty key finds nothing in a linked table, although Catalogo has
    // such a row, but COINCIDIR does find an empty cell in a local column. Messages about the
    // number of arguments use the Spanish name even when the alias was called; messages about an
    // invalid text argument use the name as written.
    const prueba::Caso casos[] = {
        {"BUSCARX('a', 'Catalogo', 'SKU', 'Precio')", "n:3"},
        {"XLOOKUP('A', ' catalogo ', 'sku', 'precio')", "n:3"},
        {"BUSCARX([SKU], [CATALOGO], 'SKU', 'Nota')", "t:primera"},
        {"BUSCARX('zz', 'Catalogo', 'SKU', 'Precio')", "vacia"},
        {"BUSCARX('zz', 'Catalogo', 'SKU', 'Precio', 0)", "n:0"},
        {"BUSCARX('a', 'Catalogo', 'SKU', 'Precio', 1/0)", "n:3"},
        {"BUSCARX('zz', 'Catalogo', 'SKU', 'Precio', 1/0)", "e:División por cero en fórmula"},
        {"BUSCARX('c', 'Catalogo', 'SKU', 'Nota')", "vacia"},
        {"BUSCARV(5, 'Catalogo', 3)", "t:cinco"},
        {"BUSCARV('5', 'T3', 2)", "t:r5"},
        {"BUSCARV(2.5, 'Catalogo', 2)", "n:10"},
        {"BUSCARV(VERDADERO, 'Catalogo', 2)", "n:9"},
        {"BUSCARV('a', 'Catalogo', 1)", "t: A "},
        {"BUSCARV('a', 'Catalogo', 2.9)", "n:3"},
        {"BUSCARV('a', 'Catalogo', [Nota])", "t:primera"},
        {"BUSCARV('a', 'Catalogo', 'Precio')", "n:3"},
        {"BUSCARV('a', 'Catalogo', '2')", "e:Columna no encontrada: '[Catalogo.[2]]'"},
        {"BUSCARV('a', 'T3', 0)", "e:Argumentos inválidos: BUSCARV: el índice de columna 0 está fuera de rango (1..=3) en 'T3'."},
        {"BUSCARV('a', 'T3', VERDADERO)", "e:Argumentos inválidos: BUSCARV requiere un número de columna (>= 1) o un nombre de columna."},
        {"BUSCARV('a', 'Vacia', 1)", "e:Argumentos inválidos: La tabla enlazada 'Vacia' no tiene columnas."},
        {"BUSCARV('q', 'T3', 2, 'no')", "t:no"},
        {"EXISTE_EN(VACIO, 'Catalogo', 'SKU')", "b:false"},
        {"EXISTS_IN('b', 'Catalogo', 'SKU')", "b:true"},
        {"CONTAR_EN('a', 'Catalogo', 'SKU')", "n:2"},
        {"SUMA_EN('a', 'Catalogo', 'SKU', 'Precio')", "n:8"},
        {"SUMA_EN('5', 'Catalogo', 'SKU', 'Precio')", "n:0"},
        {"PROMEDIO_EN('a', 'Catalogo', 'SKU', 'Precio')", "n:4"},
        {"PROMEDIO_EN('5', 'Catalogo', 'SKU', 'Precio')", "n:0"},
        {"AVG_IN('zz', 'Catalogo', 'SKU', 'Precio')", "n:0"},
        {"COINCIDIR('a', 'Catalogo', 'SKU')", "n:3"},
        {"COINCIDIR('zz', 'Catalogo', 'SKU')", "vacia"},
        {"COINCIDIR(VACIO, [Col])", "n:2"},
        {"MATCH('Y', [Col])", "n:3"},
        {"COINCIDIR('5', [SKU])", "n:2"},
        {"INDICE([Descripcion], 2)", "t:dos"},
        {"INDICE([Descripcion], 1.7)", "t:uno"},
        {"INDICE([Descripcion], 3)", "vacia"},
        {"INDICE([Descripcion], 99)", "vacia"},
        {"INDICE([Descripcion], POTENCIA(10, 30))", "vacia"},
        {"INDICE([Descripcion], 'x')", "vacia"},
        {"INDICE([Descripcion], 0)", "e:Argumentos inválidos: INDICE requiere un número de fila >= 1."},
        {"INDICE([Descripcion], 0.5)", "e:Argumentos inválidos: INDICE requiere un número de fila >= 1."},
        {"INDICE([Nada], 1)", "e:Columna no encontrada: '[Nada]'"},
        {"INDEX('Catalogo', 'Nota', 3)", "t:primera"},
        {"INDICE('Catalogo', 'Falta', 3)", "e:Columna no encontrada: '[Catalogo.[Falta]]'"},
        {"BUSCARX('a', 'Principal', 'SKU', 'Precio')",
         "e:Argumentos inválidos: La tabla enlazada 'Principal' no está disponible en el contexto actual."},
        {"BUSCARX('a', '  ', 'SKU', 'Precio')", "e:Argumentos inválidos: BUSCARX requiere un texto válido para la tabla enlazada."},
        {"XLOOKUP('a', 'Catalogo', '', 'Precio')",
         "e:Argumentos inválidos: XLOOKUP requiere un texto válido para la columna clave remota."},
        {"BUSCARX('a', 'Catalogo', 'SKU', VACIO)", "e:Argumentos inválidos: BUSCARX requiere un texto válido para la columna de retorno."},
        {"SUMA_EN('a', 'Catalogo', 'SKU', ' ')", "e:Argumentos inválidos: SUMA_EN requiere un texto válido para la columna a sumar."},
        {"PROMEDIO_EN('a', 'Catalogo', 'SKU', ' ')", "e:Argumentos inválidos: PROMEDIO_EN requiere un texto válido para la columna a promediar."},
        {"COINCIDIR('a', ' ')", "e:Argumentos inválidos: COINCIDIR requiere un texto válido para la columna de búsqueda."},
        {"INDICE(' ', 1)", "e:Argumentos inválidos: INDICE requiere un texto válido para la columna objetivo."},
        {"INDEX(1)", "e:Argumentos inválidos: INDICE requiere 2 args locales (INDICE([Col], num_fila)) o 3 remotos (INDICE(\"Tabla\", \"Col\", num_fila))."},
        {"MATCH(1)", "e:Argumentos inválidos: COINCIDIR requiere 2 args locales (COINCIDIR(valor, [Col])) o 3 remotos (COINCIDIR(valor, \"Tabla\", \"ColClave\"))."},
        {"XLOOKUP(1, 2, 3)", "e:Argumentos inválidos: BUSCARX requiere 4 o 5 argumentos: BUSCARX(valor, \"Tabla\", \"ColClave\", \"ColRetorno\", [si_no_existe])."},
        {"VLOOKUP(1, 2)", "e:Argumentos inválidos: BUSCARV requiere 3 o 4 argumentos: BUSCARV(valor, \"Tabla\", num_o_col_retorno, [si_no_existe])."},
        {"EXISTE_EN(1, 2)", "e:Argumentos inválidos: EXISTE_EN requiere 3 argumentos: EXISTE_EN(valor, \"Tabla\", \"ColClave\")."},
        {"COUNT_IN(1, 2)", "e:Argumentos inválidos: CONTAR_EN requiere 3 argumentos: CONTAR_EN(valor, \"Tabla\", \"ColClave\")."},
        {"SUM_IN(1, 2, 3)", "e:Argumentos inválidos: SUMA_EN requiere 4 argumentos: SUMA_EN(valor, \"Tabla\", \"ColClave\", \"ColSuma\")."},
        {"AVG_IN(1, 2, 3)", "e:Argumentos inválidos: PROMEDIO_EN requiere 4 argumentos: PROMEDIO_EN(valor, \"Tabla\", \"ColClave\", \"ColPromedio\")."},
    };
    // All the cases run on the same fixture, so later ones may use indexes built by earlier ones;
    // their results must not depend on that.
    for (const auto& c : casos) EXPECT_EQ(f.fila(c.formula), c.esperado) << c.formula;
}

TEST(Busquedas, ValorDeLaFilaYModoGlobal) {
    Fixture f;
    // The key comes from the current row: row 0 holds "a", and row 1 holds the number 5, which
    // matches the text key "5". The price found there is the text "7", and it is returned as text.
    EXPECT_EQ(f.fila("BUSCARX([SKU], 'Catalogo', 'SKU', 'Precio')", 0), "n:3");
    EXPECT_EQ(f.fila("BUSCARX([SKU], 'Catalogo', 'SKU', 'Precio')", 1), "t:7");
    // A column reference used as a name is never read, so it works as a global metric.
    EXPECT_EQ(f.global("INDICE([Descripcion], 2)"), "t:dos");
    // Here [SKU] is the value to look up and not a name, so it needs a row. Only the start of the
    // message is compared.
    EXPECT_TRUE(f.global("BUSCARX([SKU], 'Catalogo', 'SKU', 'Precio')")
                    .starts_with("e:Argumentos inválidos: La referencia '[SKU]' en una métrica global"));
}

// An index is kept per table and key column, with the alias compared without case or outer spaces.
// The first three formulas name Catalogo in three ways and use its first column as key, BUSCARV
// implicitly, so they share one index.
TEST(Busquedas, IndiceConstruidoUnaVezPorOperacion) {
    Fixture f;
    EXPECT_TRUE(f.enlaces.indices_clave.empty());
    f.fila("BUSCARX('a', 'Catalogo', 'SKU', 'Precio')");
    f.fila("CONTAR_EN('b', 'CATALOGO', 'SKU')");
    f.fila("BUSCARV('b', 'catalogo', 2)");
    ASSERT_EQ(f.enlaces.indices_clave.size(), 1u);
    // The address is kept to show that a later request returns this same index. Adding the index
    // for Nota must neither rebuild nor move it.
    const IndiceClave* antes = &f.enlaces.indices_clave.begin()->second;
    f.fila("EXISTE_EN('a', 'Catalogo', 'Nota')");
    EXPECT_EQ(f.enlaces.indices_clave.size(), 2u);
    auto otra = indice_clave_de(f.enlaces, " Catalogo", 0);
    ASSERT_TRUE(otra);
    EXPECT_EQ(*otra, antes);
    // A failure after the index was built leaves it cached.
    EXPECT_EQ(f.fila("BUSCARX('a', 'T3', 'K', 'R', 1/0)"), "e:División por cero en fórmula");
    EXPECT_EQ(f.enlaces.indices_clave.size(), 3u);
}

// Linked tables made for one operation keep answering as they did at the start. After the source
// cell changes from 1 to 2, the first set still gives 1, and a set created afterwards gives 2.
TEST(Busquedas, UnaOperacionNuevaVeLosCambios) {
    TablaEnlazada enlazada{"Catalogo", std::nullopt, tabla({"SKU", "Precio"}, {{t("a"), n(1)}})};
    // The formula reads nothing from the active table, so an empty one is enough for row 0.
    const TablaDatos activa;
    const auto arbol = parsear_formula("BUSCARX('a', 'catalogo', 'SKU', 'Precio')");
    auto primera = crear_tablas_enlazadas(std::span(&enlazada, 1));
    EXPECT_EQ(describir(evaluar_en_fila(*arbol, activa, 0, false, 0, primera)), "n:1");
    enlazada.tabla.filas.mut(0)[1] = n(2);
    EXPECT_EQ(describir(evaluar_en_fila(*arbol, activa, 0, false, 0, primera)), "n:1");
    auto segunda = crear_tablas_enlazadas(std::span(&enlazada, 1));
    EXPECT_EQ(describir(evaluar_en_fila(*arbol, activa, 0, false, 0, segunda)), "n:2");
}

// Aliases are trimmed and lowercased, accented letters included, so " año " is taken by "AÑO",
// while "años" remains free.
TEST(Busquedas, AliasPorLaMismaRegla) {
    EXPECT_EQ(normalizar_alias("  AÑO\t"), "año");
    EXPECT_EQ(normalizar_alias("ÉXITO"), "éxito");
    std::vector<TablaEnlazada> tablas{{"AÑO", std::nullopt, {}}, {" ", std::nullopt, {}}, {"Otra", std::nullopt, {}}};
    EXPECT_TRUE(alias_en_uso(tablas, " año "));
    EXPECT_TRUE(alias_en_uso(tablas, "OTRA"));
    EXPECT_TRUE(alias_en_uso(tablas, "   "));
    EXPECT_FALSE(alias_en_uso(tablas, "años"));
    const auto enlaces = crear_tablas_enlazadas(tablas);
    // Three tables go in and two come out, because the one with a blank alias is left out.
    EXPECT_EQ(enlaces.tablas.size(), 2u);
    EXPECT_TRUE(tabla_enlazada_por_alias(enlaces, "Año"));
}

TEST(Busquedas, ConsultasEnCache) {
    Fixture f;
    // The result has two layers: the outer one fails when the table is not available, and the
    // inner one is empty when the key is not found. Column 7 does not exist, but the key does, so
    // the answer is a found value that is an empty cell.
    auto r = buscar_en_enlazada(f.enlaces, "Catalogo", 0, t("a"), 7);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->has_value());
    EXPECT_TRUE((*r)->es_vacia());
    // This position counts from 0, so it is 2 where COINCIDIR gives 3 for the same key.
    EXPECT_EQ(*posicion_en_enlazada(f.enlaces, "Catalogo", 0, t("a")), std::optional<std::size_t>(2));
    // The number 5 matches the text "5" but not "5.0", so the count is 1.
    EXPECT_EQ(*contar_en_enlazada(f.enlaces, "Catalogo", 0, n(5)), 1u);
    EXPECT_DOUBLE_EQ(*suma_en_enlazada(f.enlaces, "Catalogo", 0, t("A"), 1), 8.0);
    // This checks that the call failed, not that the key is absent: an unknown table is an error,
    // and the next check reads its message.
    EXPECT_FALSE(existe_en_enlazada(f.enlaces, "nada", 0, t("a")));
    EXPECT_EQ(existe_en_enlazada(f.enlaces, "nada", 0, t("a")).error().mensaje(),
              "Argumentos inválidos: La tabla enlazada 'nada' no está disponible en el contexto actual.");
}

}  // namespace
}  // namespace tabro
