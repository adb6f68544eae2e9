// The function catalogue: its hundred entries and categories, examples that evaluate,
// look-ups, signatures and the call at the cursor.
#include "tabro_engine/catalogo.hpp"

#include "tabro_engine/evaluador.hpp"

#include "funciones_casos.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>

namespace tabro {
namespace {

using prueba::n;
using prueba::t;

// Collects the names in list order, so comparing the result checks order as well as content. The
// views point into the catalogue entries and copy no text.
std::vector<std::string_view> nombres(const std::vector<const EntradaCatalogo*>& lista) {
    std::vector<std::string_view> s;
    for (const EntradaCatalogo* e : lista) s.push_back(e->nombre);
    return s;
}

// The expected counts add up to 100. A new function must be counted in its category here, and one
// inserted before BUSCARX also shifts the fixed position 75.
TEST(Catalogo, CienEntradasEnSusCategorias) {
    std::map<CategoriaFuncion, int> cuenta;
    std::set<std::string_view> vistos;
    for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
        ++cuenta[e.categoria];
        // Inserting a name already in the set returns false, so a repeated name is reported.
        // Aliases are not included in this check.
        EXPECT_TRUE(vistos.insert(e.nombre).second) << e.nombre;
        EXPECT_FALSE(e.descripcion.empty()) << e.nombre;
        EXPECT_FALSE(e.plantilla.empty()) << e.nombre;
    }
    const std::map<CategoriaFuncion, int> esperado = {
        {CategoriaFuncion::Financieras, 9}, {CategoriaFuncion::Logicas, 13},     {CategoriaFuncion::Texto, 20},
        {CategoriaFuncion::FechaHora, 11},  {CategoriaFuncion::Busqueda, 9},     {CategoriaFuncion::Matematicas, 23},
        {CategoriaFuncion::Estadisticas, 15},
    };
    EXPECT_EQ(cuenta, esperado);
    EXPECT_EQ(CATALOGO_FUNCIONES.front().nombre, "SUMA");
    EXPECT_EQ(CATALOGO_FUNCIONES[75].nombre, "BUSCARX");
    EXPECT_EQ(CATALOGO_FUNCIONES.back().nombre, "MARKUP");
    EXPECT_EQ(CATALOGO_FUNCIONES.back().alias, "SOBREPRECIO");
    EXPECT_EQ(etiqueta_categoria(CategoriaFuncion::Matematicas), "Matemáticas y trig.");
}

// Every example runs on a small table with a linked catalogue; a number or a quoted text
// given as the example's result is what the example gives.
TEST(Catalogo, LosEjemplosSeEvaluan) {
    // The headers and first row supply the columns that the examples name; examples are evaluated
    // on row 0, and the second row matters to whole-column functions and lookups. A new example
    // may need a column added here.
    TablaDatos tabla;
    tabla.encabezados = {"Importe", "Precio", "Cantidad", "Radio", "SKU", "Email", "Categoria", "Activo", "Nivel", "Nombre"};
    tabla.filas = Filas({{n(150), n(108.17), n(3), n(2), t("A-100"), ValorCelda::vacia(), t("Ropa"),
                          ValorCelda::booleano(true), n(2), t("Camisa")},
                         {n(80), n(50), n(0), n(1), t("B-200"), t("a@b.c"), t("Hogar"), ValorCelda::booleano(false),
                          n(1), t("Mesa")}});
    tabla.normalizar();
    TablaDatos catalogo;
    catalogo.encabezados = {"SKU", "Precio", "Descripcion"};
    catalogo.filas = Filas({{t("A-100"), n(120), t("Camisa azul")}, {t("B-200"), n(300), t("Mesa de pino")}});
    catalogo.normalizar();
    TablasEnlazadas enlaces;
    // The catalogue is moved into shared ownership, so it has to be filled and normalized before
    // this point.
    enlaces.agregar("Catalogo", std::make_shared<const TablaDatos>(std::move(catalogo)));

    for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
        const auto arbol = parsear_formula(e.ejemplo);
        ASSERT_TRUE(arbol) << e.ejemplo;
        const auto r = evaluar_en_fila(*arbol, tabla, 0, false, 0, enlaces);
        // The error text is read only when the assertion fails, which is the one case where an
        // error exists.
        ASSERT_TRUE(r) << e.ejemplo << ": " << r.error().mensaje();
        const std::string_view esperado = e.resultado_ejemplo;
        // A result that reads as a number is compared within 0.005, enough for an example rounded
        // to two decimals: 0.33 is accepted for 1 / 3. A result in quotes is compared exactly, but
        // only if its second quote is the last character, so a description with several quoted
        // parts is not taken as one text. Other results are not compared; there the example just
        // has to evaluate.
        if (const auto x = texto_como_numero(esperado)) {
            ASSERT_TRUE(r->es_numero()) << e.ejemplo;
            EXPECT_NEAR(r->como_numero(), *x, 0.005) << e.ejemplo;
        } else if (esperado.size() >= 2 && esperado.front() == '"' && esperado.back() == '"' &&
                   esperado.find('"', 1) == esperado.size() - 1) {
            EXPECT_EQ(r->a_texto(), esperado.substr(1, esperado.size() - 2)) << e.ejemplo;
        }
    }
}

// Look-up ignores case and outer spaces and accepts the name or the alias, returning the same
// entry for both. It needs the whole name: "SUMAR" does not find SUMA.
TEST(Catalogo, BuscarPorNombre) {
    for (std::string_view nombre : {"sum", "Sum", "SUMA", "  suma "}) {
        const EntradaCatalogo* e = buscar_funcion_catalogo(nombre);
        ASSERT_NE(e, nullptr) << nombre;
        EXPECT_EQ(e->nombre, "SUMA");
    }
    EXPECT_EQ(buscar_funcion_catalogo("SUMAR"), nullptr);
    EXPECT_EQ(buscar_funcion_catalogo("AÑO"), nullptr);
    EXPECT_EQ(buscar_funcion_catalogo("xlookup")->nombre, "BUSCARX");
    EXPECT_EQ(buscar_funcion_catalogo("sobreprecio")->nombre, "MARKUP");
}

// Entries are compared by address, since the filter returns pointers into the catalogue. Searching
// "fecha" must include the whole FechaHora category, but may also bring in others.
TEST(Catalogo, Filtrar) {
    const auto fecha = filtrar_catalogo("fecha", std::nullopt);
    for (const EntradaCatalogo& e : CATALOGO_FUNCIONES) {
        if (e.categoria != CategoriaFuncion::FechaHora) continue;
        EXPECT_NE(std::ranges::find(fecha, &e), fecha.end()) << e.nombre;
    }
    const auto texto = filtrar_catalogo("", CategoriaFuncion::Texto);
    ASSERT_EQ(texto.size(), 20u);
    EXPECT_EQ(texto.front()->nombre, "CONCAT");
    EXPECT_EQ(texto.back()->nombre, "SOLO_DIGITOS");
    EXPECT_TRUE(filtrar_catalogo("xyz", std::nullopt).empty());
    // A search of blanks filters nothing and returns all hundred entries.
    EXPECT_EQ(filtrar_catalogo("  ", std::nullopt).size(), 100u);
    // Neither Spanish name contains LOOKUP, so these two are found through their aliases, in
    // catalogue order.
    EXPECT_EQ(nombres(filtrar_catalogo("LOOKUP", std::nullopt)), (std::vector<std::string_view>{"BUSCARX", "BUSCARV"}));
    EXPECT_EQ(filtrar_catalogo("búsqueda y", std::nullopt).size(), 9u);
}

// The argument chooses between the name and the alias, while the parameter names stay in Spanish.
// Optional parameters appear in brackets, and PI reads the same either way.
TEST(Catalogo, Firma) {
    const EntradaCatalogo* suma = buscar_funcion_catalogo("SUMA");
    EXPECT_EQ(suma->firma(false), "SUMA(numero1_o_col, [numero2])");
    EXPECT_EQ(suma->firma(true), "SUM(numero1_o_col, [numero2])");
    EXPECT_EQ(buscar_funcion_catalogo("PI")->firma(false), "PI()");
    EXPECT_EQ(buscar_funcion_catalogo("PI")->firma(true), "PI()");
    EXPECT_EQ(buscar_funcion_catalogo("REDONDEAR")->firma(true), "ROUND(numero, [num_decimales])");
    EXPECT_EQ(buscar_funcion_catalogo("ELEGIR")->plantilla, "ELEGIR([Nivel], \"Bajo\", \"Medio\", \"Alto\")");
}

std::size_t caracteres(std::string_view s) { return contar_caracteres(s); }

// The cursor is given in characters and argument indexes count from 0, so being after the first
// comma of SUMA means argument 1. The result is empty when there is neither an open call nor a
// word to complete.
TEST(Catalogo, FuncionEnElCursor) {
    const std::string_view f1 = "=SUMA([Importe], 2";
    auto c = funcion_activa_en_cursor(f1, f1.size());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->funcion, std::optional<std::string>("SUMA"));
    EXPECT_EQ(c->indice_argumento, 1u);
    EXPECT_EQ(c->entrada, buscar_funcion_catalogo("SUMA"));
    EXPECT_TRUE(c->sugerencias.empty());

    const std::string_view f2 = "=SI([A] > 0, RED";
    // A cursor far past the end is treated as being at the end.
    c = funcion_activa_en_cursor(f2, 500);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->funcion, std::optional<std::string>("SI"));
    EXPECT_EQ(c->indice_argumento, 1u);
    EXPECT_EQ(c->palabra_actual, "RED");
    EXPECT_EQ(nombres(c->sugerencias),
              (std::vector<std::string_view>{"REDONDEAR", "REDONDEAR_MAS", "REDONDEAR_MENOS"}));

    // Commas inside quotes or brackets do not separate arguments. Of the four commas here only two
    // count, which puts the cursor in argument 2.
    const std::string_view f3 = "=CONCAT(\"a, b\", [x, y], c";
    c = funcion_activa_en_cursor(f3, caracteres(f3));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->indice_argumento, 2u);
    EXPECT_EQ(c->palabra_actual, "c");
    EXPECT_EQ(c->funcion, std::optional<std::string>("CONCAT"));

    // A parenthesis with no name before it is not a call, and a closed call is no longer active.
    EXPECT_FALSE(funcion_activa_en_cursor("=(1 + 2, 3", 10));
    EXPECT_FALSE(funcion_activa_en_cursor("=SUMA(1)", 8));
    EXPECT_FALSE(funcion_activa_en_cursor("=SUMA(1)", 0));

    // With no open call, the word alone gives a result: the function stays empty and the alias
    // XLOOKUP brings up BUSCARX.
    c = funcion_activa_en_cursor("=xlo", 4);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->funcion);
    EXPECT_EQ(c->palabra_actual, "xlo");
    EXPECT_EQ(nombres(c->sugerencias), (std::vector<std::string_view>{"BUSCARX"}));

    c = funcion_activa_en_cursor("=SUMA  (1", 9);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->funcion, std::optional<std::string>("SUMA"));

    // A single letter matches many functions, so the list is cut at its maximum.
    c = funcion_activa_en_cursor("=s", 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sugerencias.size(), MAX_SUGERENCIAS);

    // The text has five characters but six bytes in UTF-8, so a cursor counted in bytes would
    // point elsewhere. An unknown function still reports its name, in capitals, with a null entry
    // that callers must check.
    c = funcion_activa_en_cursor("=año(", 5);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->funcion, std::optional<std::string>("AÑO"));
    EXPECT_EQ(c->entrada, nullptr);
}

}  // namespace
}  // namespace tabro
