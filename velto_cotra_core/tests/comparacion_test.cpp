/*
 * Pins down what comparar_tablas returns for two tables and a set of options: which rows pair, the
 * state and cell changes of each row, the columns compared and the notices. Rows pair by key when
 * a usable key column is named and by position otherwise; Base A's rows come first in the result
 * and the unpaired rows of Comparada B follow. Hand-written cases fix the rules, while random
 * tables and sqlite3 check pairing and cell changes against a second computation. The random tests
 * use fixed seeds, so a failing round can be repeated.
 */
#include "velto_cotra_core/comparacion.hpp"
#include "velto_cotra_core/documento.hpp"

#include "carpeta_temporal.hpp"
#include "celdas_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "tablas_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>

using namespace cotra;
using prueba::B;
using prueba::N;
using prueba::X;
using prueba::V;

namespace {

// Sets the key columns alone; tolerance, case folding and trimming keep their defaults, on which
// the callers' expected values depend.
OpcionesComparacion por_clave(std::vector<std::string> claves) {
    OpcionesComparacion o;
    o.columnas_clave = std::move(claves);
    return o;
}

// Keeps the result's order, so a single comparison checks the shown keys, their order and the
// number of rows.
std::vector<std::string> claves_de(const ResultadoComparacion& r) {
    std::vector<std::string> c;
    for (const auto& f : r.filas) c.push_back(f.clave);
    return c;
}

std::vector<EstadoFila> estados_de(const ResultadoComparacion& r) {
    std::vector<EstadoFila> e;
    for (const auto& f : r.filas) e.push_back(f.estado);
    return e;
}

// The invariants every result keeps, whatever the input.
void comprobar_invariantes(const ResultadoComparacion& r) {
    // The four states partition the rows, so their counters must add up to the total.
    EXPECT_EQ(r.total_comparadas, r.filas.size());
    EXPECT_EQ(r.total_comparadas, r.identicas + r.modificadas + r.eliminadas + r.nuevas);
    // One counter per source row. The indices below go through at(), which throws on an index
    // outside the table instead of writing past the vector.
    std::vector<int> vistas_a(r.filas_base, 0), vistas_b(r.filas_comparada, 0);
    for (const auto& f : r.filas) {
        // Holds in both directions: a modified row lists at least one change, and identical,
        // removed or new rows list none.
        EXPECT_EQ(f.estado == EstadoFila::Modificada, !f.cambios.empty());
        // A row lacks its Base A index exactly when it is new, and its Comparada B index exactly
        // when it was removed.
        EXPECT_EQ(f.fila_base.has_value(), f.estado != EstadoFila::NuevaSoloB);
        EXPECT_EQ(f.fila_comparada.has_value(), f.estado != EstadoFila::EliminadaSoloA);
        if (f.fila_base) ++vistas_a.at(*f.fila_base);
        if (f.fila_comparada) ++vistas_b.at(*f.fila_comparada);
        for (const auto& c : f.cambios) {
            EXPECT_TRUE(c.valor_base && c.valor_comparada);
            // An implication: a percentage needs a delta, but a delta may stand alone, as when the
            // base value is 0.
            EXPECT_TRUE(!c.delta_porcentual || c.delta);
        }
    }
    // Each source row appears exactly once, neither lost nor paired twice. Tables with headers but
    // no common column give no rows at all, so this helper cannot be used on such a result.
    for (int x : vistas_a) EXPECT_EQ(x, 1);
    for (int x : vistas_b) EXPECT_EQ(x, 1);
}

}  // namespace

TEST(ComparacionEjemplo, OchoFilasEnOrdenConSusCambios) {
    const ProyectoVctr p = crear_tablas_ejemplo();
    const auto r = comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones);
    comprobar_invariantes(r);
    // The first six keys follow Base A's order; 00740 and 00805 exist just in Comparada B and are
    // appended.
    EXPECT_EQ(claves_de(r), (std::vector<std::string>{"00142", "00208", "00315", "00419", "00501", "00612", "00740",
                                                      "00805"}));
    using E = EstadoFila;
    EXPECT_EQ(estados_de(r), (std::vector<E>{E::Modificada, E::Identica, E::Modificada, E::EliminadaSoloA,
                                             E::Modificada, E::EliminadaSoloA, E::NuevaSoloB, E::NuevaSoloB}));
    // The counts tie together: 1 identical + 3 modified + 2 removed + 2 new = 8, and each table
    // has 1 + 3 + 2 = 6 rows. The 5 changed cells are 2 + 1 + 2 over the three modified rows.
    EXPECT_EQ((std::vector<std::size_t>{r.total_comparadas, r.filas_base, r.filas_comparada, r.identicas,
                                        r.modificadas, r.eliminadas, r.nuevas, r.celdas_modificadas}),
              (std::vector<std::size_t>{8, 6, 6, 1, 3, 2, 2, 5}));
    EXPECT_EQ(r.columnas_comparadas,
              (std::vector<std::string>{"SKU", "Producto", "Almacen", "CostoUnitario", "Stock", "Estatus"}));
    EXPECT_TRUE(r.columnas_solo_base.empty());
    EXPECT_EQ(r.columnas_solo_comparada, std::vector<std::string>{"UltimaRevision"});
    // A column found on one side yields a notice but no cell change, so row 00208 can still be
    // identical.
    EXPECT_EQ(r.avisos, std::vector<std::string>{"Columnas nuevas presentes solo en Comparada B: UltimaRevision"});

    struct Cambio {
        std::size_t fila;
        std::string columna;
        tabro::ValorCelda a, b;
        std::optional<double> delta, porcentaje;
    };
    // Percentages are relative to the base value and rounded here to two decimals: 1480 to 1595 is
    // 115 / 1480 = 7.770 %, and 42 to 38 is -4 / 42 = -9.524 %. That is why they are compared
    // within 0.005 while the whole-number deltas must match exactly. The text change has neither
    // figure.
    const Cambio esperados[] = {
        {0, "CostoUnitario", N(1480), N(1595), 115, 7.77},   {0, "Stock", N(42), N(38), -4, -9.52},
        {2, "Stock", N(85), N(120), 35, 41.18},               {4, "CostoUnitario", N(890), N(845), -45, -5.06},
        {4, "Estatus", X("Activo"), X("Revisado"), {}, {}},
    };
    // Runs on across the three modified rows, so the changes must come in the order of the
    // expected list.
    std::size_t k = 0;
    for (std::size_t fila : {0, 2, 4}) {
        for (const CambioCelda& c : r.filas[fila].cambios) {
            // Stops before reading past the expected list if there are more changes than foreseen;
            // the check after the loops catches too few.
            ASSERT_LT(k, std::size(esperados));
            const Cambio& e = esperados[k++];
            EXPECT_EQ(fila, e.fila);
            EXPECT_EQ(r.nombre_columna(c), e.columna);
            EXPECT_EQ(c.valor_base, e.a);
            EXPECT_EQ(c.valor_comparada, e.b);
            EXPECT_EQ(c.delta, e.delta);
            ASSERT_EQ(c.delta_porcentual.has_value(), e.porcentaje.has_value());
            if (e.porcentaje) { EXPECT_NEAR(*c.delta_porcentual, *e.porcentaje, 0.005); }
        }
    }
    EXPECT_EQ(k, std::size(esperados));
    // The index refers to the row in Comparada B, not to the position in the result: result row 6
    // is B's row 4.
    EXPECT_EQ(r.filas[6].fila_comparada, 4u);
    EXPECT_EQ(r.filas[7].fila_comparada, 5u);
}

TEST(ComparacionEjemplo, DocumentoEnBlancoComparaPorPosicion) {
    const ProyectoVctr p = ProyectoVctr::nuevo();
    const auto r = comparar_tablas(p.tabla_base, p.tabla_comparada, p.opciones);
    EXPECT_TRUE(r.filas.empty());
    EXPECT_EQ(r.columnas_comparadas, std::vector<std::string>{"Columna 1"});
    EXPECT_TRUE(r.columnas_solo_base.empty() && r.columnas_solo_comparada.empty());
    // The counters are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(r.total_comparadas + r.identicas + r.modificadas + r.eliminadas + r.nuevas + r.celdas_modificadas, 0u);
    EXPECT_TRUE(r.avisos.empty());
}

TEST(ComparacionEjemplo, CadaLlamadaDaUnDocumentoNuevo) {
    ProyectoVctr p = crear_tablas_ejemplo();
    // Changes the first document's rows and options before asking for a second, which would show
    // the edits if the two shared any state.
    p.tabla_base.filas.push_back({X("x")});
    p.opciones.columnas_clave.clear();
    const ProyectoVctr q = crear_tablas_ejemplo();
    EXPECT_EQ(q.tabla_base.filas.size(), 6u);
    EXPECT_EQ(q.opciones.columnas_clave, std::vector<std::string>{"SKU"});
}

TEST(ComparacionColumnas, EmparejaPorNombreRecortadoSinMayusculasAscii) {
    const auto a = prueba::tabla("a", {"SKU", "Precio", "Stock"}, {});
    const auto bb = prueba::tabla("b", {" sku ", "PRECIO", "Nuevo"}, {});
    // The option silences the notices and nothing else: the lists of unmatched columns are filled
    // either way. Matched columns carry Base A's spelling, hence "Precio" and not "PRECIO".
    for (bool reportar : {true, false}) {
        OpcionesComparacion o;
        o.reportar_columnas_extras = reportar;
        const auto r = comparar_tablas(a, bb, o);
        EXPECT_EQ(r.columnas_comparadas, (std::vector<std::string>{"SKU", "Precio"}));
        EXPECT_EQ(r.columnas_solo_base, std::vector<std::string>{"Stock"});
        EXPECT_EQ(r.columnas_solo_comparada, std::vector<std::string>{"Nuevo"});
        const std::vector<std::string> avisos = {"Columnas presentes solo en Base A: Stock",
                                                 "Columnas nuevas presentes solo en Comparada B: Nuevo"};
        EXPECT_EQ(r.avisos, reportar ? avisos : std::vector<std::string>{});
    }
    // Accented letters do not fold; repeated names take the next unmatched column.
    const auto r = comparar_tablas(prueba::tabla("a", {"código", "x", "x", "x"}, {}),
                                   prueba::tabla("b", {"CÓDIGO", "X", "x"}, {}), OpcionesComparacion{});
    EXPECT_EQ(r.columnas_comparadas, (std::vector<std::string>{"x", "x"}));
    // Base A has three x columns and Comparada B two, so the third is left over, along with the
    // accented name.
    EXPECT_EQ(r.columnas_solo_base, (std::vector<std::string>{"código", "x"}));
    EXPECT_EQ(r.columnas_solo_comparada, std::vector<std::string>{"CÓDIGO"});
}

TEST(ComparacionColumnas, IgnoradasSalenDeLaComparacionPeroSirvenDeClave) {
    const auto a = prueba::tabla("a", {"SKU", "Precio"}, {{X("1"), N(10)}, {X("2"), N(20)}});
    const auto bb = prueba::tabla("b", {"SKU", "Precio"}, {{X("2"), N(20)}, {X("1"), N(99)}});
    auto o = por_clave({"SKU"});
    // Ignored names are trimmed and matched without regard to case, and a blank entry matches
    // nothing. Listing the key column stops its cells from being compared, but it still pairs the
    // rows.
    o.columnas_ignoradas = {"  precio ", "   ", "sku"};
    const auto r = comparar_tablas(a, bb, o);
    EXPECT_TRUE(r.columnas_comparadas.empty());
    // Key 1 has prices 10 and 99, yet its row is identical because no compared column is left to
    // differ.
    EXPECT_EQ(estados_de(r), (std::vector<EstadoFila>{EstadoFila::Identica, EstadoFila::Identica}));
    // The key does the pairing: Base A's first row finds its partner in B's second.
    EXPECT_EQ(r.filas[0].fila_comparada, 1u);
}

// Tables with headers but no column in common pair no row and say so; a common column,
// even ignored, or a table without headers, keeps the usual pairing.
TEST(ComparacionColumnas, SinColumnasEnComunNoHayFilas) {
    const std::string kAviso = "Base A y Comparada B no comparten ninguna columna; no hay filas que comparar.";
    const auto a = prueba::tabla("a", {"SKU", "Precio"}, {{X("1"), N(10)}, {X("2"), N(20)}});
    const auto bb = prueba::tabla("b", {"Nombre", "Ciudad"}, {{X("Ana"), X("León")}, {X("Luis"), X("Tula")}});
    const auto sin_encabezados = prueba::tabla("c", {}, {});
    const auto comun_sku = prueba::tabla("b", {"sku"}, {{X("1")}, {X("9")}});
    // The cases hold references, so the tables must be named objects that outlive the array; a
    // temporary placed in the list below could leave one dangling.
    struct Caso {
        const char* nombre;
        const tabro::TablaDatos& base;
        const tabro::TablaDatos& comparada;
        std::vector<std::string> clave, ignoradas;
        std::size_t filas;
        bool aviso;
    };
    // With a, which has two rows, an ignored common column still pairs by position and gives 2
    // rows. A table without headers or rows leaves a's 2 rows unpaired but listed. Ignoring
    // "Nombre", which exists on one side, does not make the tables share a column.
    const Caso casos[] = {
        {"posicional", a, bb, {}, {}, 0, true},
        {"con clave", a, bb, {"SKU"}, {}, 0, true},
        {"sin columnas ignoradas", a, bb, {}, {"Nombre"}, 0, true},
        {"común ignorada", a, comun_sku, {}, {"SKU"}, 2, false},
        {"B sin encabezados", a, sin_encabezados, {}, {}, 2, false},
    };
    for (const Caso& c : casos) {
        OpcionesComparacion o;
        o.columnas_clave = c.clave;
        o.columnas_ignoradas = c.ignoradas;
        const auto r = comparar_tablas(c.base, c.comparada, o);
        EXPECT_EQ(r.filas.size(), c.filas) << c.nombre;
        EXPECT_EQ(std::ranges::count(r.avisos, kAviso), c.aviso ? 1 : 0) << c.nombre;
        // The input row counts are still reported when no row is compared, so they cannot be
        // derived from the result rows in this case.
        EXPECT_EQ(r.filas_base, c.base.filas.size()) << c.nombre;
        EXPECT_EQ(r.filas_comparada, c.comparada.filas.size()) << c.nombre;
        EXPECT_EQ(r.total_comparadas, r.filas.size()) << c.nombre;
        if (c.aviso) {
            EXPECT_EQ(r.identicas + r.modificadas + r.eliminadas + r.nuevas, 0u) << c.nombre;
        }
    }
    const auto r = comparar_tablas(a, bb, {});
    // The two column notices come first and the no-common-column notice last; es_aviso_de_esquema
    // must accept the former and reject the latter.
    EXPECT_EQ(r.avisos, (std::vector<std::string>{"Columnas presentes solo en Base A: SKU, Precio",
                                                  "Columnas nuevas presentes solo en Comparada B: Nombre, Ciudad",
                                                  kAviso}));
    EXPECT_TRUE(es_aviso_de_esquema(r.avisos[0]));
    EXPECT_TRUE(es_aviso_de_esquema(r.avisos[1]));
    EXPECT_FALSE(es_aviso_de_esquema(r.avisos[2]));
}

TEST(ComparacionClaves, CompuestaYNombresInutilizables) {
    const auto a = prueba::tabla("a", {"SKU", "Almacen", "Código"}, {{X("00142"), X(" Matriz CDMX "), N(1)}});
    const auto bb = prueba::tabla("b", {"sku", "ALMACEN", "Código"}, {{X("00142"), X("matriz cdmx"), N(1)}});
    auto r = comparar_tablas(a, bb, por_clave({"SKU", "Nada", "Almacen"}));
    // The shown key joins the usable parts with " | ", in the order of the key list, using Base
    // A's text trimmed. "Nada" is dropped with a notice and the other two columns still form the
    // key.
    EXPECT_EQ(claves_de(r), std::vector<std::string>{"00142 | Matriz CDMX"});
    EXPECT_EQ(r.filas[0].estado, EstadoFila::Identica);
    EXPECT_EQ(r.avisos, std::vector<std::string>{"La columna clave 'Nada' no existe en ambas tablas; se omite."});

    // Código is matched byte for byte, so "Codigo" names nothing: positional mode.
    r = comparar_tablas(a, bb, por_clave({"Codigo"}));
    // Once no key name is usable the rows pair by position and are labelled from 1. Both notices
    // appear, first the omitted name and then the change of mode.
    EXPECT_EQ(claves_de(r), std::vector<std::string>{"Fila #1"});
    EXPECT_EQ(r.avisos,
              (std::vector<std::string>{"La columna clave 'Codigo' no existe en ambas tablas; se omite.",
                                        "No quedaron claves válidas en común; aplicando comparación posicional por fila."}));
    // An empty key list is positional without a notice.
    r = comparar_tablas(a, bb, OpcionesComparacion{});
    EXPECT_EQ(claves_de(r), std::vector<std::string>{"Fila #1"});
    EXPECT_TRUE(r.avisos.empty());
}

// The key bytes counted ahead are those the comparison builds: every row's matched and
// shown key, parts and separators, short rows and repeated names included (an upper bound
// where trimming shortens the shown key).
TEST(ComparacionClaves, BytesDeClavesSonLosQueSeConstruyen) {
    // The second row is short and the third is empty, so a key part may come from a cell the row
    // does not have.
    const auto a = prueba::tabla("a", {"SKU", "Almacen", "N"}, {{X("00142"), X("Matriz"), N(1.5)}, {X("7")}, {}});
    const auto bb = prueba::tabla("b", {"sku", "N", "Almacen"}, {{X("00142"), N(12), X(" Norte ")}});
    struct Caso {
        std::vector<std::string> claves;
        std::vector<std::size_t> columnas_a, columnas_b;
        bool exacto;
    };
    // In the second case "sku" repeats SKU and is counted again, while "Nada" adds no column. The
    // third is an upper bound because " Norte " loses its spaces in the shown key.
    const Caso casos[] = {
        {{"SKU"}, {0}, {0}, true},
        {{"SKU", "N", "sku", "Nada"}, {0, 2, 0}, {0, 1, 0}, true},
        {{"almacen"}, {1}, {2}, false},
        {{"Nada"}, {}, {}, true},
        {{}, {}, {}, true},
    };
    for (const Caso& c : casos) {
        std::size_t construidos = 0;
        for (const auto& [t, columnas] : {std::pair{&a, c.columnas_a}, std::pair{&bb, c.columnas_b}}) {
            // Without a usable key column the comparison is positional and builds no keys, so the
            // expected count stays at 0.
            if (columnas.empty()) continue;
            for (std::size_t i = 0; i < t->filas.size(); ++i) {
                const ClaveFila k = construir_clave(*t, i, columnas, true, true);
                // Both forms of the key are held for each row, so both are counted.
                construidos += k.normalizada.size() + k.mostrada.size();
            }
        }
        const std::size_t contados = bytes_claves(a, bb, por_clave(c.claves));
        if (c.exacto) {
            EXPECT_EQ(contados, construidos) << c.claves.size();
        } else {
            EXPECT_GE(contados, construidos) << c.claves.size();
        }
    }
}

TEST(ComparacionClaves, RepetidasSeEmparejanPorOcurrencia) {
    // The number 7 and the text "7" give the same key, so the two column types must not keep these
    // rows apart.
    const auto a = prueba::tabla("a", {"K", "V"}, {{N(7), N(1)}, {X("x"), N(0)}, {N(7), N(2)}, {X("x"), N(0)}});
    const auto bb = prueba::tabla("b", {"K", "V"}, {{X("7"), N(1)}, {X("7"), N(3)}, {X("x"), N(0)}, {X("7"), N(4)}});
    const auto r = comparar_tablas(a, bb, por_clave({"K"}));
    comprobar_invariantes(r);
    // Traced by occurrence: A's first 7 takes B's row 0 and both hold 1; A's second 7 takes B's
    // row 1, where 2 against 3 is a change. A's second x has no partner and is removed, and B's
    // third 7, in row 3, is new. The suffix (#n) appears from the second occurrence on.
    EXPECT_EQ(claves_de(r), (std::vector<std::string>{"7", "x", "7 (#2)", "x (#2)", "7 (#3)"}));
    using E = EstadoFila;
    EXPECT_EQ(estados_de(r), (std::vector<E>{E::Identica, E::Identica, E::Modificada, E::EliminadaSoloA, E::NuevaSoloB}));
    EXPECT_EQ(r.filas[2].fila_comparada, 1u);
    EXPECT_EQ(r.filas[4].fila_comparada, 3u);
    // Only repetitions in Comparada B are counted.
    EXPECT_EQ(r.avisos, std::vector<std::string>{
                            "Se detectaron 1 clave(s) repetida(s) en Comparada B; se emparejan por orden de ocurrencia."});
}

TEST(ComparacionClaves, MayusculasYEspaciosSegunOpciones) {
    struct Caso {
        std::string clave_a, clave_b;
        bool mayusculas, recortar;
        bool emparejan;
    };
    // Keys fold accented letters, unlike headers, but ß does not expand to SS, so straße and
    // STRASSE stay apart. Trimming also removes a no-break space. Two empty keys are equal and
    // pair.
    const Caso casos[] = {
        {"abc", "ABC", true, true, true},      {"abc", "ABC", false, true, false},
        {"ÁRBOL", "árbol", true, false, true}, {"straße", "STRASSE", true, false, false},
        {" 42", "42", false, false, false},    {" 42", "42", false, true, true},
        {"42\u00A0", "42", false, true, true}, {"", "", true, true, true},
    };
    for (const Caso& c : casos) {
        const auto a = prueba::tabla("a", {"K"}, {{X(c.clave_a)}});
        const auto bb = prueba::tabla("b", {"K"}, {{X(c.clave_b)}});
        auto o = por_clave({"K"});
        o.ignorar_mayusculas = c.mayusculas;
        o.recortar_espacios = c.recortar;
        const auto r = comparar_tablas(a, bb, o);
        // A pair gives one result row; keys that do not match give one removed and one new row.
        EXPECT_EQ(r.filas.size(), c.emparejan ? 1u : 2u) << c.clave_a << " / " << c.clave_b;
        // The shown key is Base A's, trimmed whatever the options say.
        EXPECT_EQ(r.filas[0].clave, std::string(c.clave_a == "42\u00A0" ? "42" : c.clave_a == " 42" ? "42" : c.clave_a));
    }
}

TEST(ComparacionCeldas, TablaDeIgualdad) {
    struct Caso {
        tabro::ValorCelda a, b;
        double tolerancia;
        bool mayusculas, recortar;
        bool iguales;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A negative or NaN tolerance leaves exact equality: 1 equals 1 but not 1.0000001. NaN differs
    // from itself, and two equal infinities differ as well, even with tolerance 10. Blank text
    // equals an empty cell with trimming off, yet 0 and false do not. Mixed types compare by text,
    // so 5 matches "5" but not "5.0", and true matches "verdadero" just when case is ignored.
    const Caso casos[] = {
        {N(100), N(100.0005), 0.001, true, true, true},
        {N(100), N(102), 0.001, true, true, false},
        {N(1), N(1), -1, true, true, true},
        {N(1), N(1.0000001), -1, true, true, false},
        {N(1), N(1.0000001), nan, true, true, false},
        {N(1), N(1), nan, true, true, true},
        {N(nan), N(nan), 10, true, true, false},
        {N(inf), N(inf), 10, true, true, false},
        {B(true), B(true), 0, true, true, true},
        {B(true), B(false), 0, true, true, false},
        {X("Hola "), X("hola"), 0, true, true, true},
        {X("Hola "), X("hola"), 0, false, true, false},
        {X("Hola "), X("Hola"), 0, false, false, false},
        {V(), V(), 0, false, false, true},
        {X("   "), V(), 0, false, false, true},
        {V(), X(" \t"), 0, false, false, true},
        {X(" x"), V(), 0, false, false, false},
        {N(5), X("5"), 0, false, false, true},
        {N(5), X("5.0"), 0, false, false, false},
        {N(0), V(), 0, true, true, false},
        {V(), B(false), 0, true, true, false},
        {B(true), X("verdadero"), 0, true, true, true},
        {B(true), X("verdadero"), 0, false, true, false},
    };
    for (const Caso& c : casos) {
        const auto a = prueba::tabla("a", {"V"}, {{c.a}});
        const auto bb = prueba::tabla("b", {"V"}, {{c.b}});
        OpcionesComparacion o;
        o.tolerancia_numerica = c.tolerancia;
        o.ignorar_mayusculas = c.mayusculas;
        o.recortar_espacios = c.recortar;
        // No key is set, so the two single rows pair by position whatever they hold, and the row's
        // state reflects nothing but the equality of the cells.
        const auto r = comparar_tablas(a, bb, o);
        ASSERT_EQ(r.filas.size(), 1u);
        EXPECT_EQ(r.filas[0].estado == EstadoFila::Identica, c.iguales)
            << c.a.a_texto() << " / " << c.b.a_texto() << " tol " << c.tolerancia;
    }
}

TEST(ComparacionCeldas, Deltas) {
    struct Caso {
        tabro::ValorCelda a, b;
        std::optional<double> delta, porcentaje;
    };
    // The percentage divides by the size of the base, so -10 to -5 is 5 / 10 = +50 % and its sign
    // follows the delta. A base of 0 has no percentage, nor does 1e-300, although that quotient
    // would still be finite. Text that looks like a number gives no delta, and neither does an
    // infinite value.
    const Caso casos[] = {
        {N(10), N(12.5), 2.5, 25},  {N(0), N(5), 5, {}},        {N(0), N(3), 3, {}},
        {N(100), N(102), 2, 2},     {N(-10), N(-5), 5, 50},     {N(5), X("6"), {}, {}},
        {N(1e-300), N(1), 1, {}},   {N(std::numeric_limits<double>::infinity()), N(1), {}, {}},
    };
    for (const Caso& c : casos) {
        const auto r = comparar_tablas(prueba::tabla("a", {"V"}, {{c.a}}), prueba::tabla("b", {"V"}, {{c.b}}),
                                       OpcionesComparacion{});
        ASSERT_EQ(r.filas[0].cambios.size(), 1u);
        const CambioCelda& cambio = r.filas[0].cambios[0];
        EXPECT_EQ(cambio.delta, c.delta) << c.a.a_texto();
        ASSERT_EQ(cambio.delta_porcentual.has_value(), c.porcentaje.has_value()) << c.a.a_texto();
        if (c.porcentaje) { EXPECT_DOUBLE_EQ(*cambio.delta_porcentual, *c.porcentaje); }
    }
}

TEST(ComparacionCeldas, FilaCortaComparaComoVacia) {
    const auto a = prueba::tabla("a", {"K", "T", "N"}, {{X("1"), X("  "), N(4)}});
    const auto bb = prueba::tabla("b", {"K", "T", "N"}, {{X("1")}});
    const auto r = comparar_tablas(a, bb, por_clave({"K"}));
    // B's row stops after K. The blank text in T equals the missing cell, so just N changes, from
    // 4 to empty.
    ASSERT_EQ(r.filas[0].cambios.size(), 1u);
    const CambioCelda& c = r.filas[0].cambios[0];
    // The index counts within columnas_comparadas, not within either table's headers;
    // nombre_columna resolves it.
    EXPECT_EQ(c.columna, 2u);
    EXPECT_EQ(r.nombre_columna(c), "N");
    // A missing cell is reported as an empty value inside the optional, not as an absent one,
    // which keeps the rule that each change carries both values.
    EXPECT_EQ(c.valor_comparada, std::optional<tabro::ValorCelda>(V()));
    EXPECT_FALSE(c.delta);
}

// Only the columns inside one of a pair's rows are looked at: the changes found are those
// of a walk over every compared column, for rows of any width and columns in any order.
TEST(ComparacionCeldas, FilasCortasContraRecorridoCompleto) {
    const std::vector<std::string> nombres = {"a", "b", "c", "d", "e", "f"};
    const tabro::ValorCelda valores[] = {V(), X("x"), X(" "), N(1), N(2)};
    // The xorshift state must not start at 0, since shifts and exclusive ors would leave it there
    // for good. The fixed seed gives the same sequence on each run.
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    // Returns a value from 0 to n - 1; n must not be 0, because of the remainder.
    auto azar = [&s](std::uint64_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::size_t>(s % n);
    };
    // Asks comparar_tablas about one pair of full-width, single-cell rows. The equality rule is
    // therefore not tested independently here; what is tested is that short rows and shuffled
    // columns miss no change and invent none.
    auto cambia = [](const tabro::ValorCelda& x, const tabro::ValorCelda& y) {
        return !comparar_tablas(prueba::tabla("a", {"v"}, {{x}}), prueba::tabla("b", {"v"}, {{y}}), OpcionesComparacion{})
                    .filas[0]
                    .cambios.empty();
    };
    for (int ronda = 0; ronda < 60; ++ronda) {
        auto generar = [&](std::size_t columnas) {
            std::vector<std::string> encabezados = nombres;
            // A Fisher-Yates shuffle from the end; cutting the list afterwards leaves distinct
            // names in random order, so the same column usually sits at different indices in a and
            // bb.
            for (std::size_t i = encabezados.size(); i > 1; --i) std::swap(encabezados[i - 1], encabezados[azar(i)]);
            encabezados.resize(columnas);
            auto d = prueba::tabla("x", encabezados, {});
            for (std::size_t i = 0, n = azar(6); i < n; ++i) {
                tabro::Fila fila;
                // The width runs from 0 to the number of columns, so rows may be empty or short
                // but never wider than the headers. The 5 must match the size of valores.
                for (std::size_t c = 0, ancho = azar(columnas + 1); c < ancho; ++c) fila.push_back(valores[azar(5)]);
                d.filas.push_back(fila);
            }
            return d;
        };
        const auto a = generar(1 + azar(6));
        const auto bb = generar(1 + azar(6));
        const auto r = comparar_tablas(a, bb, OpcionesComparacion{});
        if (r.columnas_comparadas.empty()) continue;  // no column in common: no rows
        comprobar_invariantes(r);
        // Returns the header count when the name is absent. That does not arise for the names
        // passed in, which come from the compared columns and are spelled alike in both tables.
        auto indice = [](const tabro::TablaDatos& t, std::string_view n) {
            return static_cast<std::size_t>(std::find(t.encabezados.begin(), t.encabezados.end(), n) - t.encabezados.begin());
        };
        // With no key, result row p pairs row p of both tables, up to the shorter one; the rows
        // beyond that have no cell changes to check.
        for (std::size_t p = 0; p < std::min(a.filas.size(), bb.filas.size()); ++p) {
            std::vector<std::size_t> esperadas, obtenidas;
            for (std::size_t k = 0; k < r.columnas_comparadas.size(); ++k) {
                const std::string& n = r.columnas_comparadas[k];
                // k rises, so the expected list is ascending and the final comparison also
                // requires the changes in column order.
                if (cambia(a.celda(p, indice(a, n)), bb.celda(p, indice(bb, n)))) esperadas.push_back(k);
            }
            for (const CambioCelda& c : r.filas[p].cambios) {
                obtenidas.push_back(c.columna);
                EXPECT_EQ(c.valor_base, a.celda(p, indice(a, r.nombre_columna(c))));
                EXPECT_EQ(c.valor_comparada, bb.celda(p, indice(bb, r.nombre_columna(c))));
            }
            ASSERT_EQ(obtenidas, esperadas) << "ronda " << ronda << ", fila " << p;
        }
    }
}

TEST(ComparacionPosicional, FilasDeMasSonNuevasOEliminadas) {
    // Row i holds the number i in any table built here, so the shared leading rows are identical
    // and the length is the sole difference.
    auto filas = [](std::size_t k) {
        std::vector<tabro::Fila> f;
        for (std::size_t i = 0; i < k; ++i) f.push_back({N(static_cast<double>(i))});
        return f;
    };
    auto r = comparar_tablas(prueba::tabla("a", {"V"}, filas(3)), prueba::tabla("b", {"V"}, filas(5)), OpcionesComparacion{});
    comprobar_invariantes(r);
    EXPECT_EQ(claves_de(r), (std::vector<std::string>{"Fila #1", "Fila #2", "Fila #3", "Fila #4", "Fila #5"}));
    EXPECT_EQ(r.filas[3].estado, EstadoFila::NuevaSoloB);
    EXPECT_EQ(r.filas[4].fila_comparada, 4u);
    r = comparar_tablas(prueba::tabla("a", {"V"}, filas(2)), prueba::tabla("b", {"V"}, filas(1)), OpcionesComparacion{});
    EXPECT_EQ(r.filas[1].estado, EstadoFila::EliminadaSoloA);
    // Empty tables with a usable key still report the compared column, although no row exists.
    r = comparar_tablas(prueba::tabla("a", {"V"}, {}), prueba::tabla("b", {"V"}, {}), por_clave({"V"}));
    EXPECT_TRUE(r.filas.empty());
    EXPECT_EQ(r.columnas_comparadas, std::vector<std::string>{"V"});
}

// sqlite3's FULL OUTER JOIN on the key counts the same matched, only-A and only-B rows.
TEST(ComparacionConSqlite, MismosConteosQueUnFullOuterJoin) {
    if (!prueba::hay_programa("sqlite3")) GTEST_SKIP() << "sqlite3 no está instalado";
    ProyectoVctr ejemplo = crear_tablas_ejemplo();
    // A second pair: three hundred generated keys with overlaps on both sides.
    auto generada = [](std::size_t desde, std::size_t hasta, std::size_t paso) {
        // The calls below give K0 to K299 on one side and the even keys K100 to K698 on the other,
        // 300 rows each. They share the 100 even keys from K100 to K298, which leaves 200 on each
        // side alone.
        auto d = prueba::tabla("g", {"SKU", "V"}, {});
        for (std::size_t i = desde; i < hasta; i += paso) d.filas.push_back({X("K" + std::to_string(i)), N(1)});
        return d;
    };
    const std::pair<tabro::TablaDatos, tabro::TablaDatos> pares[] = {
        {ejemplo.tabla_base, ejemplo.tabla_comparada},
        {generada(0, 300, 1), generada(100, 700, 2)},
    };
    for (const auto& [a, bb] : pares) {
        // The keys are unique within each table; a repeated key would multiply rows in the SQL
        // join, whereas the comparison pairs occurrences one to one.
        const auto r = comparar_tablas(a, bb, por_clave({"SKU"}));
        prueba::CarpetaPrueba carpeta;
        // SQLite ignores case in table names, so B here and b in the statements below are the same
        // table.
        std::string sql = "CREATE TABLE a(sku TEXT); CREATE TABLE B(sku TEXT);\n";
        // Column 0 is the SKU in both pairs. Its text goes into the statement unescaped, so test
        // keys must not contain an apostrophe.
        for (std::size_t i = 0; i < a.filas.size(); ++i) sql += "INSERT INTO a VALUES('" + a.celda(i, 0).a_texto() + "');\n";
        for (std::size_t i = 0; i < bb.filas.size(); ++i) sql += "INSERT INTO b VALUES('" + bb.celda(i, 0).a_texto() + "');\n";
        // Each condition is 1 or 0, so the sums count matched, only-A and only-B rows, in the
        // order the expected text joins them with "|".
        sql += "SELECT sum(a.sku IS NOT NULL AND b.sku IS NOT NULL), sum(b.sku IS NULL), sum(a.sku IS NULL) "
               "FROM a FULL OUTER JOIN b ON a.sku = b.sku;\n";
        const auto ruta = carpeta.escribir("consulta.sql", sql);
        const auto salida = prueba::ejecutar_shell("sqlite3 :memory: < '" + ruta.string() + "'");
        ASSERT_EQ(salida.codigo, 0) << salida.texto;
        EXPECT_EQ(salida.texto, std::to_string(r.identicas + r.modificadas) + "|" + std::to_string(r.eliminadas) + "|" +
                                    std::to_string(r.nuevas) + "\n");
    }
}

// Key pairing on random tables with many repeated keys against a plain reference: the
// n-th Base A row of a normalised key takes the n-th Comparada B row of that key, found by
// scanning.
TEST(ComparacionClaves, EmparejamientoContraReferenciaSencilla) {
    // Chosen to collide or not depending on the options: "a" and "A" when case is ignored, "a" and
    // " a" when trimmed. Blank pieces produce empty keys.
    const char* piezas[] = {"a", "A", " a", "b", "Á", "á", "ß", "", " ", "7"};
    std::uint64_t s = 0x2545F4914F6CDD1DULL;
    auto azar = [&s](std::uint64_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s % n;
    };
    for (int ronda = 0; ronda < 40; ++ronda) {
        auto generar = [&](std::size_t filas) {
            auto d = prueba::tabla("x", {"K", "L"}, {});
            for (std::size_t i = 0; i < filas; ++i) {
                // About one key in eight is the number 7, which must pair with the text "7" that
                // the pieces can also form.
                const tabro::ValorCelda k = azar(8) == 0 ? N(7) : X(std::string(piezas[azar(10)]) + piezas[azar(10)]);
                d.filas.push_back({k, X(piezas[azar(3)])});
            }
            return d;
        };
        // From 0 to 29 rows, so an empty table on either side is among the possible inputs.
        const auto a = generar(azar(30));
        const auto bb = generar(azar(30));
        // The lower-case "l" must still find column L, so the compound key also depends on names
        // being matched without regard to case.
        OpcionesComparacion o = por_clave(azar(2) ? std::vector<std::string>{"K"} : std::vector<std::string>{"K", "l"});
        o.ignorar_mayusculas = azar(2) == 0;
        o.recortar_espacios = azar(2) == 0;
        const auto r = comparar_tablas(a, bb, o);
        comprobar_invariantes(r);

        // One index list serves both tables because generar gives them the same headers in the
        // same order.
        const std::vector<std::size_t> ca = o.columnas_clave.size() == 1 ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, 1};
        auto clave = [&](const tabro::TablaDatos& d, std::size_t i) {
            std::string k;
            // The separator after each part keeps compound keys distinct: "ab" with "a" and "a"
            // with "ba" would otherwise both read "aba". Normalisation comes from
            // normalizar_texto, so the independent part of this reference is the pairing.
            for (std::size_t c : ca) k += normalizar_texto(d.celda(i, c).a_texto(), o.ignorar_mayusculas, o.recortar_espacios) + '\x1F';
            return k;
        };
        std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> esperadas;
        std::vector<char> usada(bb.filas.size(), 0);
        for (std::size_t i = 0; i < a.filas.size(); ++i) {
            std::size_t ocurrencia = 0;
            // Counts the earlier Base A rows with this key: 0 for the first, 1 for the second.
            for (std::size_t p = 0; p < i; ++p) ocurrencia += clave(a, p) == clave(a, i);
            std::optional<std::size_t> pareja;
            for (std::size_t j = 0, vistas = 0; j < bb.filas.size() && !pareja; ++j) {
                if (clave(bb, j) != clave(a, i)) continue;
                // Compares before counting, so with ocurrencia 1 the first matching B row is
                // passed over and the second taken. If B has too few, pareja stays empty and the
                // row is expected as removed.
                if (vistas++ == ocurrencia) pareja = j;
            }
            if (pareja) usada[*pareja] = 1;
            esperadas.emplace_back(i, pareja);
        }
        // B rows that nobody took follow after all of Base A's, in their own order.
        for (std::size_t j = 0; j < bb.filas.size(); ++j)
            if (!usada[j]) esperadas.emplace_back(std::nullopt, j);
        std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> obtenidas;
        for (const auto& f : r.filas) obtenidas.emplace_back(f.fila_base, f.fila_comparada);
        // Compares order as well as content, so the right pairs in the wrong sequence fail too.
        ASSERT_EQ(obtenidas, esperadas) << "ronda " << ronda;
    }
}
