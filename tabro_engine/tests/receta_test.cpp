// Cleaning recipes: every step's message and description, the run and its stop at the
// first failing step, and the recipe document's writing and reading.
#include "tabro_engine/receta.hpp"

#include "funciones_casos.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ordenes_prueba.hpp"

namespace tabro {
namespace {

using P = PasoReceta;

using prueba::n;
using prueba::t;
// A default-constructed cell is the empty one; a row made only of these is what the empty-row step
// removes.
const ValorCelda kV;

// Every row is there for a count checked below: the first and fourth are duplicates, the third is
// empty, and the last has a price of 0 and no name. The header " precio " is padded and in lower
// case while the steps ask for Precio, so the tests also rely on column lookup ignoring case and
// outer spaces.
TablaDatos tabla_receta() {
    TablaDatos d;
    d.nombre_archivo = "ventas.csv";
    d.encabezados = {"SKU", " precio ", "Nombre"};
    d.filas = Filas({{t("a"), n(10), t("  uno ")},
                     {t("b"), n(5), t("dos")},
                     {kV, kV, kV},
                     {t("a"), n(10), t("  uno ")},
                     {t("c"), n(0), kV}});
    d.normalizar();
    return d;
}

// A fresh set of linked tables holding one catalogue. Its codes a and b occur in the sales table
// and z does not, just as the SKU c has no match here, so the kinds of join give different row
// counts.
struct Enlaces {
    TablasEnlazadas enlaces;
    Enlaces() {
        TablaDatos cat;
        cat.encabezados = {"Codigo", "Stock"};
        cat.filas = Filas({{t("a"), n(7)}, {t("b"), n(1)}, {t("z"), n(0)}});
        cat.normalizar();
        enlaces.agregar("Catalogo", std::make_shared<const TablaDatos>(std::move(cat)));
    }
};

// Lets the case tables name just the alternative, without spelling out the step that wraps it.
P paso(P::Variante v) { return P{std::move(v)}; }

TEST(Receta, MensajesYDescripciones) {
    struct Caso {
        P paso;
        std::string mensaje, descripcion;
    };
    // The counts follow from the sample table. Filtering SKU by 'A' ignores case and keeps the two
    // rows with a, so 3 of 5 go. The inner join keeps a, b and a, hence 5 -> 3. Trimming changes
    // the two padded uno cells but not dos, and filling blanks touches the two empty names.
    // [Precio] > 5 holds only for the two tens. Names in the messages are quoted as the step gives
    // them, spaces included.
    const Caso casos[] = {
        {paso(P::EliminarFilasVacias{}), "Filas vacías eliminadas: 1.", "Eliminar filas completamente vacías"},
        {paso(P::EliminarDuplicados{}), "Filas duplicadas eliminadas: 1.", "Eliminar filas duplicadas"},
        {paso(P::FiltrarContiene{std::nullopt, "   "}), "Filtro aplicado ('   '): 0 filas descartadas.",
         "Conservar filas que contengan '   '"},
        {paso(P::FiltrarContiene{"SKU", "A"}), "Filtro aplicado ('A'): 3 filas descartadas.",
         "Conservar filas donde '[SKU]' contenga 'A'"},
        {paso(P::RenombrarColumna{"Precio", "  Total "}), "Columna 'Precio' renombrada a '  Total '.",
         "Renombrar columna '[Precio]' -> '  Total '"},
        {paso(P::EliminarColumna{"nombre"}), "Columna 'nombre' eliminada.", "Eliminar columna '[nombre]'"},
        {paso(P::CambiarTipoColumna{"Precio", TipoColumna::Numero}), "Columna 'Precio' convertida a Número.",
         "Convertir '[Precio]' a tipo Número"},
        {paso(P::AgregarColumnaCalculada{"Doble", "[Precio] * 2", TipoColumna::Automatico}),
         "Columna calculada 'Doble' aplicada.", "Columna calculada 'Doble' (Automático) = [Precio] * 2"},
        {paso(P::UnirTabla{"catalogo", "SKU", "Codigo", TipoUnion::Interna, false, ""}),
         "Unión Interna (INNER JOIN) con 'catalogo' (5 -> 3 filas).",
         "Unir (Interna (INNER JOIN)) con 'catalogo' por [SKU] = [Codigo]"},
        {paso(P::AnexarTabla{"Catalogo"}), "Anexada tabla 'Catalogo' (+3 filas, total 8).",
         "Anexar filas de tabla 'Catalogo'"},
        {paso(P::OrdenarPorColumna{"Precio", false}), "Tabla ordenada por 'Precio' (descendente).",
         "Ordenar por '[Precio]' (Descendente)"},
        {paso(P::OrdenarPorColumna{"SKU", true}), "Tabla ordenada por 'SKU' (ascendente).",
         "Ordenar por '[SKU]' (Ascendente)"},
        {paso(P::TransformarTextoColumna{"Nombre", {TransformacionTexto::Tipo::RecortarEspacios, {}}}),
         "Transformación 'Limpiar espacios extra (Trim)' aplicada en 'Nombre' (2 celdas actualizadas).",
         "Transformar '[Nombre]': Limpiar espacios extra (Trim)"},
        {paso(P::TransformarTextoColumna{"Nombre", {TransformacionTexto::Tipo::RellenarVacios, "x"}}),
         "Transformación 'Rellenar celdas vacías' aplicada en 'Nombre' (2 celdas actualizadas).",
         "Transformar '[Nombre]': Rellenar celdas vacías"},
        {paso(P::FiltrarFormula{"[Precio] > 5"}), "Filtro por fórmula aplicado: 2 filas conservadas (3 descartadas).",
         "Filtrar filas donde se cumpla: [Precio] > 5"},
    };
    for (const Caso& c : casos) {
        // Steps change the table in place, so each case needs its own copy for its counts to hold.
        TablaDatos d = tabla_receta();
        Enlaces e;
        const auto r = aplicar_paso_receta(c.paso, d, e.enlaces);
        ASSERT_TRUE(r) << c.descripcion << ": " << r.error().mensaje();
        EXPECT_EQ(*r, c.mensaje);
        // The description comes from the step alone: it needs no table and reads the same before
        // and after the run.
        EXPECT_EQ(c.paso.describir(), c.descripcion);
    }
}

TEST(Receta, EfectosSobreLaTabla) {
    Enlaces e;
    TablaDatos d = tabla_receta();
    ASSERT_TRUE(aplicar_paso_receta(paso(P::RenombrarColumna{"Precio", "  Total "}), d, e.enlaces));
    // The new name is stored trimmed, although the message of the same step quotes it with its
    // spaces.
    EXPECT_EQ(d.encabezados[1], "Total");
    const TablaDatos antes = d;
    // Two spaces trim down to nothing, so the step is refused, and the comparison with antes shows
    // that it left the table alone.
    const auto r = aplicar_paso_receta(paso(P::RenombrarColumna{"Total", "  "}), d, e.enlaces);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), "Argumentos inválidos: El nuevo nombre de columna no puede estar vacío.");
    EXPECT_EQ(d, antes);

    d = tabla_receta();
    ASSERT_TRUE(aplicar_paso_receta(paso(P::UnirTabla{"Catalogo", "SKU", "Codigo", TipoUnion::Izquierda, false, ""}), d,
                                    e.enlaces));
    // The right-hand key Codigo is not repeated in the result; only Stock is added, after the
    // existing columns. Row 0 has SKU a and so receives 7.
    EXPECT_EQ(d.encabezados, (std::vector<std::string>{"SKU", " precio ", "Nombre", "Stock"}));
    EXPECT_EQ(d.celda(0, 3), n(7));
}

// The filter accepts more than booleans: a padded " Sí " and the negative number -2 both count as
// true. Of the nine rows five stay, in their original order, which is why those two are still rows
// 0 and 1.
TEST(Receta, FiltroPorFormula) {
    TablaDatos d;
    d.encabezados = {"V"};
    d.filas = Filas({{t(" Sí ")}, {n(-2)}, {t("yes")}, {n(0)}, {kV}, {t("VERDADERO")}, {t("1")}, {ValorCelda::booleano(true)},
                     {t("x")}});
    d.normalizar();
    const TablasEnlazadas sin;
    const auto r = aplicar_paso_receta(paso(P::FiltrarFormula{"[V]"}), d, sin);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "Filtro por fórmula aplicado: 5 filas conservadas (4 descartadas).");
    EXPECT_EQ(d.celda(0, 0), t(" Sí "));
    EXPECT_EQ(d.celda(1, 0), n(-2));

    TablaDatos e = tabla_receta();
    const TablaDatos antes = e;
    // The first row gives 10 / 10 > 1, which is false, and only later does a price of 0 make the
    // division fail. A filter that removed rows while evaluating would already have lost that
    // first row; the comparison with antes requires the table to stay whole on error.
    auto fallo = aplicar_paso_receta(paso(P::FiltrarFormula{"10 / [Precio] > 1"}), e, sin);
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error(), ErrorFormula::division_por_cero());
    EXPECT_EQ(e, antes);
    // In a filter [ANTERIOR] is an ordinary column reference, so it fails like any other name
    // missing from the table.
    fallo = aplicar_paso_receta(paso(P::FiltrarFormula{"[ANTERIOR] > 1"}), e, sin);
    EXPECT_EQ(fallo.error(), ErrorFormula::columna_no_encontrada("ANTERIOR"));

    TablaDatos vacia;
    vacia.encabezados = {"A"};
    // With no rows the formula is never evaluated, so a column that does not exist goes unnoticed
    // and the step succeeds with zero counts.
    EXPECT_EQ(*aplicar_paso_receta(paso(P::FiltrarFormula{"[Nada] > 1"}), vacia, sin),
              "Filtro por fórmula aplicado: 0 filas conservadas (0 descartadas).");
    EXPECT_EQ(*aplicar_paso_receta(paso(P::EliminarFilasVacias{}), vacia, sin), "Filas vacías eliminadas: 0.");
    // Removing a column looks the name up whatever the number of rows, so here the missing name is
    // an error even on an empty table.
    EXPECT_EQ(aplicar_paso_receta(paso(P::EliminarColumna{"Nada"}), vacia, sin).error(),
              ErrorFormula::columna_no_encontrada("Nada"));
}

TEST(Receta, ErroresDeNombres) {
    Enlaces e;
    struct Caso {
        P paso;
        std::string mensaje;
    };
    // An empty column name is not the same as no column: "" is looked up and fails, while nullopt
    // searches the whole row. In a join the linked table is checked first, so a step with a wrong
    // table and wrong columns reports the table. A column missing on the right side is reported
    // with the name of its table in front.
    const Caso casos[] = {
        {paso(P::FiltrarContiene{"", "a"}), "Columna no encontrada: '[]'"},
        {paso(P::UnirTabla{"Nada", "Falta", "Falta", TipoUnion::Izquierda, false, ""}),
         "Argumentos inválidos: La tabla enlazada 'Nada' no está disponible en el contexto actual."},
        {paso(P::UnirTabla{"Catalogo", "Falta", "Codigo", TipoUnion::Izquierda, false, ""}),
         "Columna no encontrada: '[Falta]'"},
        {paso(P::UnirTabla{"Catalogo", "SKU", "Falta", TipoUnion::Izquierda, false, ""}),
         "Columna no encontrada: '[Catalogo.[Falta]]'"},
        {paso(P::AnexarTabla{" nada "}),
         "Argumentos inválidos: La tabla enlazada ' nada ' no está disponible en el contexto actual."},
        {paso(P::AgregarColumnaCalculada{" ", "1", TipoColumna::Texto}),
         "Argumentos inválidos: El nombre de la columna calculada no puede estar vacío."},
        {paso(P::OrdenarPorColumna{"X", true}), "Columna no encontrada: '[X]'"},
    };
    for (const Caso& c : casos) {
        TablaDatos d = tabla_receta();
        const TablaDatos antes = d;
        const auto r = aplicar_paso_receta(c.paso, d, e.enlaces);
        ASSERT_FALSE(r) << c.mensaje;
        EXPECT_EQ(r.error().mensaje(), c.mensaje);
        // A step that fails on a name must do so before changing anything, which callers can rely
        // on for a single step but not for a whole recipe.
        EXPECT_EQ(d, antes);
    }
}

TEST(Receta, EjecutarSeDetieneEnElPrimerFallo) {
    const TablasEnlazadas sin;
    RecetaVrcp receta = RecetaVrcp::nueva();
    TablaDatos d = tabla_receta();
    // A recipe without steps is a success that reports nothing done, not an error.
    auto vacio = receta.ejecutar(d, sin);
    ASSERT_TRUE(vacio);
    EXPECT_TRUE(vacio->mensajes.empty());
    EXPECT_EQ(vacio->pasos_aplicados, 0u);
    EXPECT_EQ(vacio->filas_antes, vacio->filas_despues);

    receta.pasos = {paso(P::EliminarFilasVacias{}), paso(P::EliminarDuplicados{})};
    auto r = receta.ejecutar(d, sin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensajes, (std::vector<std::string>{"Filas vacías eliminadas: 1.", "Filas duplicadas eliminadas: 1."}));
    EXPECT_EQ(r->pasos_aplicados, 2u);
    // The row counts span the whole run, not its last step: 5 rows, 4 after dropping the empty
    // one, 3 after dropping the duplicate.
    EXPECT_EQ(r->filas_antes, 5u);
    EXPECT_EQ(r->filas_despues, 3u);

    // The previous run changed the table, so the failing recipe needs a new one for its count to
    // mean anything.
    d = tabla_receta();
    receta.pasos = {paso(P::EliminarFilasVacias{}), paso(P::EliminarColumna{"Falta"}), paso(P::EliminarDuplicados{})};
    const auto fallo = receta.ejecutar(d, sin);
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error(), ErrorFormula::columna_no_encontrada("Falta"));
    // Steps applied before the failure are not undone. The empty row is gone, leaving 4; had the
    // third step run as well there would be 3. A caller who wants all or nothing must work on a
    // copy.
    EXPECT_EQ(d.filas.size(), 4u);
}

// Uses each kind of step at least once, with and without its optional parts, and values that
// differ from the defaults, such as the semi join with its flag set and the prefix R_. A field
// lost in writing or reading then shows up as a difference. The quotes and the line break in the
// texts exercise the escaping. A new kind of step should be added here too.
RecetaVrcp completa() {
    RecetaVrcp r;
    r.nombre = "Limpieza \"mensual\"";
    r.descripcion = "línea 1\nlínea 2";
    r.pasos = {
        paso(P::EliminarFilasVacias{}),
        paso(P::EliminarDuplicados{}),
        paso(P::FiltrarContiene{std::nullopt, "x"}),
        paso(P::FiltrarContiene{"Col", "y"}),
        paso(P::RenombrarColumna{"a", "b"}),
        paso(P::EliminarColumna{"c"}),
        paso(P::CambiarTipoColumna{"d", TipoColumna::Porcentaje}),
        paso(P::AgregarColumnaCalculada{"e", "[a] * 2", TipoColumna::Moneda}),
        paso(P::UnirTabla{"T", "k", "K", TipoUnion::SemiIzquierda, true, "R_"}),
        paso(P::AnexarTabla{"U"}),
        paso(P::OrdenarPorColumna{"f", false}),
        paso(P::TransformarTextoColumna{"g", {TransformacionTexto::Tipo::Titulo, {}}}),
        paso(P::TransformarTextoColumna{"h", {TransformacionTexto::Tipo::RellenarVacios, "N/D"}}),
        paso(P::FiltrarFormula{"[a] > 0"}),
    };
    return r;
}

TEST(RecetaDocumento, TextoExactoYVueltaCompleta) {
    RecetaVrcp r;
    r.pasos = {paso(P::EliminarDuplicados{}), paso(P::FiltrarContiene{std::nullopt, "x"})};
    // The layout is pinned byte for byte: two spaces of indentation, no final line break, fields
    // in this order. A step without fields is a bare string and one with fields is an object with
    // a single key. A missing column is written as null rather than left out, and an empty list
    // stays on one line.
    EXPECT_EQ(*r.serializar(),
              "{\n  \"version\": 1,\n  \"nombre\": \"Nueva receta\",\n  \"descripcion\": \"\",\n  \"pasos\": [\n"
              "    \"EliminarDuplicados\",\n    {\n      \"FiltrarContiene\": {\n        \"columna\": null,\n"
              "        \"texto\": \"x\"\n      }\n    }\n  ]\n}");
    EXPECT_EQ(*RecetaVrcp::nueva().serializar(),
              "{\n  \"version\": 1,\n  \"nombre\": \"Nueva receta\",\n  \"descripcion\": \"\",\n  \"pasos\": []\n}");
    const RecetaVrcp c = completa();
    const auto texto = c.serializar();
    ASSERT_TRUE(texto);
    const auto leida = RecetaVrcp::desde_json(*texto);
    ASSERT_TRUE(leida) << leida.error().mensaje();
    // Compares the whole recipe, so the kind, the order and the fields of every step must survive
    // the round trip.
    EXPECT_EQ(*leida, c);
}

TEST(RecetaDocumento, LecturaTolerante) {
    // Every field of the document is optional, so an empty object, and even an empty array, reads
    // as a new recipe.
    for (std::string_view vacio : {"{}", "[]", " { } "}) {
        const auto r = RecetaVrcp::desde_json(vacio);
        ASSERT_TRUE(r) << vacio;
        EXPECT_EQ(*r, RecetaVrcp::nueva());
    }
    // Unknown keys are skipped at both levels, here autor and otro, and keys may come in any
    // order. Structures may also be written as arrays, with fields taken by position, and a
    // variant without data may carry null.
    auto r = RecetaVrcp::desde_json(
        R"({"autor": {"x": [1]}, "pasos": [{"OrdenarPorColumna": {"columna": "a", "otro": 1}},
            {"UnirTabla": {"alias_tabla_derecha": "T", "columna_izquierda": "a", "columna_derecha": "b"}},
            {"FiltrarContiene": {"texto": "t"}}, {"EliminarDuplicados": null}, {"EliminarColumna": ["c"]},
            {"TransformarTextoColumna": {"columna": "x", "transformacion": {"Mayusculas": null}}},
            {"TransformarTextoColumna": ["x", {"RellenarVacios": "-"}]}],
            "nombre": "n"})");
    ASSERT_TRUE(r) << r.error().mensaje();
    ASSERT_EQ(r->pasos.size(), 7u);
    EXPECT_EQ(r->nombre, "n");
    // The direction was left out and reads as ascending. Likewise the join in the next step
    // becomes a left join, without its flag and with an empty prefix.
    EXPECT_EQ(r->pasos[0], paso(P::OrdenarPorColumna{"a", true}));
    EXPECT_EQ(r->pasos[1], paso(P::UnirTabla{"T", "a", "b", TipoUnion::Izquierda, false, ""}));
    EXPECT_EQ(r->pasos[2], paso(P::FiltrarContiene{std::nullopt, "t"}));
    EXPECT_EQ(r->pasos[3], paso(P::EliminarDuplicados{}));
    EXPECT_EQ(r->pasos[4], paso(P::EliminarColumna{"c"}));
    EXPECT_EQ(r->pasos[5], paso(P::TransformarTextoColumna{"x", {TransformacionTexto::Tipo::Mayusculas, {}}}));
    EXPECT_EQ(r->pasos[6], paso(P::TransformarTextoColumna{"x", {TransformacionTexto::Tipo::RellenarVacios, "-"}}));
    // Written back, the step without a column gains "columna": null before "texto".
    RecetaVrcp una;
    una.pasos = {r->pasos[2]};
    EXPECT_NE(una.serializar()->find("\"columna\": null,\n        \"texto\": \"t\""), std::string::npos);
}

TEST(RecetaDocumento, Errores) {
    // The list names the variants in the order the reader knows them, and the message is compared
    // whole, so a new or moved kind of step changes this text.
    const std::string lista =
        "one of `EliminarFilasVacias`, `EliminarDuplicados`, `FiltrarContiene`, `RenombrarColumna`, `EliminarColumna`, "
        "`CambiarTipoColumna`, `AgregarColumnaCalculada`, `UnirTabla`, `AnexarTabla`, `OrdenarPorColumna`, "
        "`TransformarTextoColumna`, `FiltrarFormula`";
    // An empty mensaje means that only the type of the error is checked, for input whose exact
    // wording is not pinned.
    struct Caso {
        std::string texto, mensaje;
    };
    const std::string j = "Error al procesar JSON de receta: ";
    // The version is judged only after the whole document has been read: version 2 with a wrong
    // pasos reports the type error, not the version. A version of 0 is readable but refused, while
    // -1 and 1.5 already fail as JSON. Columns count from 1 and point to where reading stopped, so
    // the second nombre is reported at column 24, the closing quote of the repeated key.
    const Caso casos[] = {
        {R"({"version": 2})", "Argumentos inválidos: Versión de receta incompatible: v2 (soportada hasta v1)."},
        {R"({"version": 0})", "Argumentos inválidos: Versión de receta incompatible: v0 (soportada hasta v1)."},
        {R"([2, "x"])", "Argumentos inválidos: Versión de receta incompatible: v2 (soportada hasta v1)."},
        {R"({"version": 2, "pasos": 3})", j + "invalid type: integer `3`, expected a sequence at line 1 column 25"},
        {R"({"version": -1})", ""},
        {R"({"version": 1.5})", ""},
        {"\xEF\xBB\xBF{}", ""},
        {R"({"nombre": "a", "nombre": "b"})", j + "duplicate field `nombre` at line 1 column 24"},
        {R"([1, "a", "b", [], 5])", ""},
        {R"("x")", j + "invalid type: string \"x\", expected struct RecetaVrcp at line 1 column 3"},
        {R"({"pasos": ["FiltrarFormula"]})", j + "invalid type: unit variant, expected struct variant at line 1 column 27"},
        {R"({"pasos": ["Nada"]})", j + "unknown variant `Nada`, expected " + lista + " at line 1 column 17"},
        {R"({"pasos": [null]})", j + "expected value at line 1 column 12"},
        {R"({"pasos": [{"RenombrarColumna": ["a"]}]})",
         j + "invalid length 1, expected struct variant PasoReceta::RenombrarColumna with 2 elements at line 1 column 37"},
        {R"({"pasos": [{"EliminarColumna": []}]})",
         j + "invalid length 0, expected struct variant PasoReceta::EliminarColumna with 1 element at line 1 column 33"},
        {R"({"pasos": [{"FiltrarContiene": [null]}]})",
         j + "invalid length 1, expected struct variant PasoReceta::FiltrarContiene with 2 elements at line 1 column 37"},
        {R"({"pasos": [{"FiltrarContiene": []}]})",
         j + "invalid length 0, expected struct variant PasoReceta::FiltrarContiene with 2 elements at line 1 column 33"},
        {R"({"pasos": [{"RenombrarColumna": {"actual": "a"}}]})", j + "missing field `nuevo` at line 1 column 47"},
        {R"({"pasos": [{"AnexarTabla": "x"}]})",
         j + "invalid type: string \"x\", expected struct variant PasoReceta::AnexarTabla at line 1 column 30"},
        {R"({"pasos": [{"TransformarTextoColumna": {"columna": "a", "transformacion": "RellenarVacios"}}]})",
         j + "invalid type: unit variant, expected newtype variant at line 1 column 90"},
        {R"({"pasos": [{"TransformarTextoColumna": {"columna": "a", "transformacion": "Otra"}}]})",
         j + "unknown variant `Otra`, expected one of `RecortarEspacios`, `Mayusculas`, `Minusculas`, `Titulo`, "
             "`RellenarVacios` at line 1 column 80"},
        {R"({"pasos": [{"EliminarDuplicados": 1}]})", j + "invalid type: integer `1`, expected unit at line 1 column 35"},
    };
    for (const Caso& c : casos) {
        const auto r = RecetaVrcp::desde_json(c.texto);
        ASSERT_FALSE(r) << c.texto;
        // Refused versions come back as invalid arguments, so they need their full message in the
        // table; this branch accepts nothing but a JSON error.
        if (c.mensaje.empty()) {
            EXPECT_EQ(r.error().tipo, ErrorFormula::Tipo::JsonReceta) << c.texto << " -> " << r.error().mensaje();
        } else {
            EXPECT_EQ(r.error().mensaje(), c.mensaje) << c.texto;
        }
    }
}

TEST(RecetaDocumento, GuardarCreaCarpetasYEscribeElTexto) {
    const ::prueba::CarpetaPrueba carpeta("receta");
    const std::filesystem::path ruta = carpeta / "a" / "b" / "limpieza.vrcp";
    const RecetaVrcp c = completa();
    // Neither a nor b has been created by the test, so guardar has to make the folders before it
    // can write the file.
    ASSERT_TRUE(c.guardar(ruta));
    const auto bytes = leer_archivo(ruta);
    ASSERT_TRUE(bytes);
    // The file holds exactly the serialized text, with no byte order mark and no line break added.
    // The mark would matter, since the reader rejects a document that starts with one.
    EXPECT_EQ(*bytes, *c.serializar());
    EXPECT_EQ(*RecetaVrcp::desde_json(*bytes), c);

    // ruta is now a regular file, so no folder can be made in its place and the write must fail.
    // This gives an input/output error without depending on permissions.
    const auto fallo = c.guardar(ruta / "dentro");
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error().tipo, ErrorFormula::Tipo::IoReceta);
    // Only the fixed beginning is compared; the rest of the message is left open.
    EXPECT_TRUE(fallo.error().mensaje().starts_with("Error de entrada/salida en receta: ")) << fallo.error().mensaje();
}

}  // namespace
}  // namespace tabro
