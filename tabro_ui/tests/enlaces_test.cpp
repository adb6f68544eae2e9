// Linked tables and joins of the sheet: aliases, linking, removing, renaming, swapping and
// appending, the join (every kind checked against sqlite3 on the table core's fixtures),
// relations in the project, the exports of the join and its preview rows.
#include <gtest/gtest.h>

#include <sstream>

#include "entorno_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tabro_core/cargadores.hpp"
#include "ui/multitabla.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {


// Builds a linked table without a source path, holding one column "a" and no rows. It serves the
// tests where only the alias and the position in the list matter.
tabro::TablaEnlazada enlazada(std::string alias) { return {std::move(alias), std::nullopt, tabla_de_textos("t.csv", {"a"}, {})}; }

// A wished alias is trimmed, a blank one becomes "Tabla", and a taken one gets the first free
// number from 2 up. The comparison ignores case, but the result keeps the spelling that was asked
// for. With "Ventas" and "VENTAS_2" present, "ventas" is taken and "ventas_2" is too, so the
// answer is "ventas_3".
TEST(AliasUnico, Casos) {
    struct Caso {
        std::vector<std::string> existentes;
        std::string deseado;
        std::string esperado;
    };
    const Caso casos[] = {
        {{}, " ventas ", "ventas"},
        {{"ventas"}, "ventas", "ventas_2"},
        {{"ventas"}, "VENTAS", "VENTAS_2"},
        {{"Ventas", "VENTAS_2"}, "ventas", "ventas_3"},
        {{}, "   ", "Tabla"},
        {{"Tabla"}, "", "Tabla_2"},
        // Told apart as formulas reach them: full lower case, not only ASCII.
        {{"AÑO"}, " año ", "año_2"},
        {{"ventas_2"}, "ventas", "ventas"},
    };
    for (const Caso& c : casos) {
        std::vector<tabro::TablaEnlazada> tablas;
        // The aliases go in as they stand, without passing through alias_unico, so a case can
        // start from a list such as "ventas_2" without "ventas".
        for (const std::string& a : c.existentes) tablas.push_back(enlazada(a));
        EXPECT_EQ(alias_unico(tablas, c.deseado), c.esperado) << c.deseado;
    }
}

// Fixture for the linked-table tests, working on the sheet state that crear() builds. Each call of
// crear() replaces the app the fixture owns, so a reference taken from an earlier call must not be
// used afterwards. Input files are written under raiz or read from the shared sample folders.
class Enlaces : public EntornoHoja {
protected:
    // Returns the full path, so the result can be passed straight to enlazar. Two files of the
    // same name are told apart by their subfolder.
    fs::path csv(const fs::path& relativa, std::string_view contenido) {
        const fs::path ruta = raiz / relativa;
        escribir_archivo(ruta, contenido);
        return ruta;
    }

    // Links a file through the background job, as the multi-table window does.
    void enlazar(AppHoja& a, const fs::path& ruta, std::optional<std::string> hoja = std::nullopt) {
        // This only starts the job. The linked table, the status text and the flags are there to
        // check once esperar_trabajo returns, so a test that wants to look at the running job
        // calls this method directly.
        a.enlazar_tabla_archivo(ruta, std::move(hoja));
        esperar_trabajo(a);
    }

    // The sales of the table core's join fixtures as the active table.
    AppHoja& con_ventas() {
        // Builds a new app, which ends the life of one made earlier in the same test.
        AppHoja& a = crear();
        a.abrir_archivo(kDatosUnion / "ventas.csv");
        esperar_trabajo(a);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a reference.
        EXPECT_TRUE(a.tabla_activa);
        return a;
    }
};

// Both files have the stem "ventas", so the second link must get a numbered alias while its path
// still tells which file it came from. The last linked table also becomes the right side of the
// join.
TEST_F(Enlaces, EnlazarDosArchivosDelMismoNombre) {
    AppHoja& a = crear();
    enlazar(a, csv("uno/ventas.csv", "id,importe\n1,10\n2,20\n"));
    EXPECT_EQ(a.mensaje_estado, "Tabla 'ventas' enlazada (2 filas, 2 columnas).");
    // Lowered after the first link, so the check further down proves that the second link raises
    // it by itself.
    a.documento.cambios_sin_guardar = false;
    // These are column positions in the right table. Position 1 is "importe" in the first file,
    // but the second file has a single column, so a choice kept across the change would point at
    // nothing.
    a.cruces.columnas_derecha_cruce = {1};
    enlazar(a, csv("dos/ventas.csv", "id\n7\n"));
    EXPECT_EQ(a.mensaje_estado, "Tabla 'ventas_2' enlazada (1 filas, 1 columnas).");
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 2u);
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].alias, "ventas_2");
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].ruta_origen, (raiz / "dos/ventas.csv").string());
    EXPECT_EQ(a.cruces.indice_tabla_derecha, 1u);
    EXPECT_TRUE(a.cruces.ventana_multitabla_abierta);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.metricas_sucias);
    EXPECT_TRUE(a.cruces.cruce_desactualizado);
    EXPECT_TRUE(a.cruces.columnas_derecha_cruce.empty());
}

// A file that does not exist still starts a job, and the failure shows only when the job ends. The
// list, the window and the unsaved mark must then be as they were before.
TEST_F(Enlaces, EnlazarUnArchivoQueFallaNoCambiaNada) {
    AppHoja& a = crear();
    a.enlazar_tabla_archivo(raiz / "falta.csv");
    // The job has to be checked before the wait, while it is still held by the state; the next
    // line reads its title.
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Enlazando 'falta.csv'");
    esperar_trabajo(a);
    // rfind with start position 0 can match only at the very beginning, so this tests for a
    // prefix. The rest of the message may vary, apart from the file name checked next.
    EXPECT_EQ(a.mensaje_estado.rfind("Error al enlazar tabla: ", 0), 0u) << a.mensaje_estado;
    EXPECT_NE(a.mensaje_estado.find("falta.csv"), std::string::npos) << a.mensaje_estado;
    EXPECT_TRUE(a.cruces.tablas_enlazadas.empty());
    EXPECT_FALSE(a.cruces.ventana_multitabla_abierta);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
}

// For a sheet of a workbook the alias comes from the sheet name instead of the file name. The
// spaces around " Cobros 2024 " are dropped both for finding the sheet and for the alias.
TEST_F(Enlaces, EnlazarUnaHojaDeLibroUsaSuNombreRecortado) {
    AppHoja& a = crear();
    const fs::path libro = fs::path(VELTO_TEST_DATA) / "cobros.xlsx";
    enlazar(a, libro, " Cobros 2024 ");
    EXPECT_EQ(a.mensaje_estado, "Tabla 'Cobros 2024' enlazada (2 filas, 2 columnas).");
    // Without a sheet name the first sheet is read and the file stem names it.
    enlazar(a, libro);
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 2u);
    // "cobros" needs no number, since the alias already present is "Cobros 2024" and only a whole
    // match counts as taken.
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].alias, "cobros");
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].tabla.encabezados, std::vector<std::string>{"total"});
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].ruta_origen, libro.string());
}

TEST_F(Enlaces, InstantaneaDeLaTablaActiva) {
    AppHoja& a = crear();
    a.agregar_instantanea_enlazada();
    EXPECT_EQ(a.mensaje_estado, "No hay tabla activa para enlazar.");
    // con_ventas replaces the app, so the reference a above is dead from here on and the test goes
    // on with b alone.
    AppHoja& b = con_ventas();
    // Two snapshots of the same table: the first takes the alias "ventas" and the second has to
    // move on to "ventas_2".
    b.agregar_instantanea_enlazada();
    b.agregar_instantanea_enlazada();
    EXPECT_EQ(b.mensaje_estado, "Instantánea 'ventas_2' agregada como tabla enlazada.");
    ASSERT_EQ(b.cruces.tablas_enlazadas.size(), 2u);
    EXPECT_EQ(b.cruces.tablas_enlazadas[0].tabla, *b.tabla_activa);
    EXPECT_EQ(b.cruces.tablas_enlazadas[0].ruta_origen, b.documento.ruta_datos_origen);
    // As with a linked file, the newest entry becomes the right table of the join.
    EXPECT_EQ(b.cruces.indice_tabla_derecha, 1u);
    // A copy: editing the active table leaves the snapshot as it was.
    b.tabla_activa->establecer_celda(0, 0, "cambiada");
    EXPECT_NE(b.cruces.tablas_enlazadas[0].tabla, *b.tabla_activa);
}

// Relations name their table by alias and the join names it by position, so removing an entry has
// to put both in order.
TEST_F(Enlaces, QuitarBorraSusRelacionesYVuelveAlPrimerIndice) {
    AppHoja& a = crear();
    a.cruces.tablas_enlazadas = {enlazada("clientes"), enlazada("Productos")};
    tabro::RelacionTablas r1, r2;
    // Written in another case than the alias "Productos", so the relation goes only if aliases are
    // compared without regard to case.
    r1.tabla_derecha = "PRODUCTOS";
    r2.tabla_derecha = "clientes";
    a.cruces.relaciones = {r1, r2};
    a.cruces.indice_tabla_derecha = 1;
    // A rename waiting for entry 0. It is dropped although entry 1 is the one removed, because a
    // stored position cannot be relied on once the list has changed.
    a.cruces.renombrar_alias_pendiente = 0;
    // With two entries, position 5 is out of range and the call must do nothing.
    a.quitar_tabla_enlazada(5);
    EXPECT_EQ(a.cruces.tablas_enlazadas.size(), 2u);
    a.quitar_tabla_enlazada(1);
    EXPECT_EQ(a.mensaje_estado, "Tabla enlazada 'Productos' quitada.");
    EXPECT_EQ(a.cruces.relaciones, std::vector<tabro::RelacionTablas>{r2});
    // The join pointed at position 1, which is past the end once a single table is left.
    EXPECT_EQ(a.cruces.indice_tabla_derecha, 0u);
    EXPECT_FALSE(a.cruces.renombrar_alias_pendiente);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
}

// A rename either changes the alias together with the relations that use it, or changes nothing.
// In contrast to linking, a taken alias is refused here and gets no number. The entry's own alias
// does not count as taken, so "clientes" may become "CLIENTES".
TEST_F(Enlaces, RenombrarAlias) {
    struct Caso {
        std::size_t indice;
        std::string texto;
        std::string alias_esperado;  // of entry `indice` afterwards
        std::string mensaje;         // empty: the status does not change
    };
    const Caso casos[] = {
        {0, "CLIENTES", "CLIENTES", "Alias actualizado: 'clientes' -> 'CLIENTES'."},
        {0, "  Compradores ", "Compradores", "Alias actualizado: 'clientes' -> 'Compradores'."},
        {0, "PRODUCTOS", "clientes", "Ya existe otra tabla enlazada con el alias 'PRODUCTOS'."},
        {0, "   ", "clientes", ""},
        {7, "otro", "", ""},
    };
    for (const Caso& c : casos) {
        AppHoja& a = crear();
        a.cruces.tablas_enlazadas = {enlazada("clientes"), enlazada("productos")};
        tabro::RelacionTablas r;
        // Differs in case from the alias "clientes", so the rename must find it without regard to
        // case to carry it along.
        r.tabla_derecha = "Clientes";
        a.cruces.relaciones = {r};
        // A marker text. If it is still there after the call, the rename left the status alone.
        a.mensaje_estado = "antes";
        a.cruces.renombrar_alias_pendiente = c.indice;
        a.cruces.texto_alias = c.texto;
        a.renombrar_alias_tabla_enlazada();
        // The pending rename ends in each of the cases, including the refused, the blank and the
        // out-of-range one.
        EXPECT_FALSE(a.cruces.renombrar_alias_pendiente);
        EXPECT_EQ(a.mensaje_estado, c.mensaje.empty() ? "antes" : c.mensaje) << c.texto;
        // The case with index 7 has no entry to look at; reading it would run past the two tables.
        if (c.indice < 2) {
            EXPECT_EQ(a.cruces.tablas_enlazadas[c.indice].alias, c.alias_esperado);
        }
        // Of the expected messages only the two successful ones start with "Alias"; the refusal
        // starts with "Ya" and the others are empty. The unsaved mark and the alias in the
        // relation have to follow this one condition.
        const bool cambio = c.mensaje.starts_with("Alias");
        EXPECT_EQ(a.documento.cambios_sin_guardar, cambio) << c.texto;
        EXPECT_EQ(a.cruces.relaciones[0].tabla_derecha, cambio ? c.alias_esperado : "Clientes") << c.texto;
    }
}

// The linked table becomes the main one and the former main table takes its slot in the list, with
// its edits and its source path. What pointed into the old main table, namely history, selection
// and join columns, is cleared.
TEST_F(Enlaces, IntercambiarLaTablaPrincipalVaciaElHistorial) {
    AppHoja& a = con_ventas();
    const tabro::TablaDatos principal = *a.tabla_activa;
    const auto origen = a.documento.ruta_datos_origen;
    // The target sits at position 1, behind another entry, so the test also shows that the former
    // main table goes into the same slot and not to the end. It has no source path, and therefore
    // the document has none after the swap.
    a.cruces.tablas_enlazadas = {enlazada("otra"), {"catalogo", std::nullopt, tabla_de_textos("catalogo.csv", {"sku"}, {{"a1"}})}};
    // An edit with its undo snapshot before the swap.
    a.documento.historial.registrar(*a.tabla_activa);
    a.tabla_activa->establecer_celda(0, 0, "99");
    // Copied after the edit: the linked entry must hold the value "99", not the table as it was
    // opened.
    const tabro::TablaDatos editada = *a.tabla_activa;
    a.documento.historial.registrar(principal);
    // Puts something in the redo stack too, so that an empty stack after the swap means it was
    // cleared.
    a.documento.historial.pila_rehacer.push_back(principal);
    a.cruces.indice_tabla_derecha = 1;
    a.cruces.columnas_derecha_cruce = {0};
    a.seleccion.seleccion_multiple = {{0, 0}};

    a.intercambiar_tabla_principal(1);
    EXPECT_EQ(a.mensaje_estado, "Tabla principal intercambiada con 'catalogo'.");
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "catalogo.csv");
    EXPECT_FALSE(a.documento.ruta_datos_origen);
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 2u);
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].alias, "ventas");
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].tabla, editada);
    EXPECT_EQ(a.cruces.tablas_enlazadas[1].ruta_origen, origen);
    // No snapshot of the former main table may come back over the new one.
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_TRUE(a.documento.historial.pila_rehacer.empty());
    EXPECT_EQ(a.seleccion.columna_seleccionada, 0u);
    EXPECT_TRUE(a.seleccion.seleccion_multiple.empty());
    // The join pointed at slot 1, which now holds a table with other columns, so it returns to the
    // first entry and drops the chosen columns.
    EXPECT_EQ(a.cruces.indice_tabla_derecha, 0u);
    EXPECT_TRUE(a.cruces.columnas_derecha_cruce.empty());
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.filas_visibles_sucias);

    // Out of range or without a table: nothing.
    a.intercambiar_tabla_principal(2);
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "catalogo.csv");
}

// Rows are appended by column name, not by position, and the change can be undone in one step.
TEST_F(Enlaces, AnexarUnaTablaEnlazada) {
    AppHoja& a = crear();
    // Here there is neither an active table nor a linked one; further down, position 1 is refused
    // with the same message when one table is linked.
    a.anexar_tabla_enlazada(0);
    EXPECT_EQ(a.mensaje_estado, "Selecciona una tabla enlazada válida para anexar.");
    a.tabla_activa = tabla_de_textos("base.csv", {"id", "n"}, {{"1", "a"}, {"2", "b"}});
    // The columns are in the reverse order of the active table. The row {"c", "3"} must arrive as
    // id "3" and n "c", which is why cell (2, 0) is checked for "3".
    a.cruces.tablas_enlazadas = {{"mas", std::nullopt, tabla_de_textos("mas.csv", {"n", "id"}, {{"c", "3"}})}};
    a.anexar_tabla_enlazada(1);
    EXPECT_EQ(a.mensaje_estado, "Selecciona una tabla enlazada válida para anexar.");
    const tabro::TablaDatos antes = *a.tabla_activa;
    a.anexar_tabla_enlazada(0);
    EXPECT_EQ(a.mensaje_estado, "Anexada 'mas': 2 -> 3 filas.");
    EXPECT_EQ(a.tabla_activa->celda(2, 0).a_texto(), "3");
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "base.csv");
    // One step, holding the table of two rows. The two refused calls before it must not have added
    // a step of their own.
    ASSERT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_EQ(a.documento.historial.pila_deshacer.back(), antes);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
}

// Every join kind through the sheet's operation, row by row against sqlite3.
TEST_F(Enlaces, CadaTipoDeCruceIgualQueSqlite) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    AppHoja& a = con_ventas();
    enlazar(a, kDatosUnion / "catalogo.csv");
    ASSERT_EQ(a.cruces.tablas_enlazadas.size(), 1u);
    // References, not copies: both follow the sheet's own tables. They serve as the join's input
    // until the result is applied, which changes what izq shows.
    const tabro::TablaDatos& izq = *a.tabla_activa;
    const tabro::TablaDatos& der = a.cruces.tablas_enlazadas[0].tabla;
    // Key positions: "sku" is the second column of the sales and the first of the catalogue.
    const std::size_t kiz = 1, kder = 0;
    escribir_para_sqlite(izq, kiz, raiz / "l.csv");
    escribir_para_sqlite(der, kder, raiz / "r.csv");

    // One sqlite query and the join settings it stands for: the kind, whether only the first match
    // counts, and the text that follows FROM.
    struct Consulta {
        tabro::TipoUnion tipo;
        bool primera;
        std::string desde;
    };
    // Limits a left row to the matching right row with the lowest fila. Placed in the ON condition
    // rather than in WHERE, it keeps the unmatched rows of the outer joins.
    const std::string primera = "r.fila = (SELECT min(r2.fila) FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')";
    // An empty key pairs with nothing, not even with another empty key; plain equality would join
    // those rows to each other.
    const std::string igual = "r.kt = l.kt AND l.kt <> ''";
    const std::string existe = "EXISTS (SELECT 1 FROM r r2 WHERE r2.kt = l.kt AND l.kt <> '')";
    using enum tabro::TipoUnion;
    // For the last two kinds, ON 0 never pairs a row. The columns of r can still be named in the
    // SELECT but come out null, and WHERE alone decides which left rows stay.
    const Consulta consultas[] = {
        {Izquierda, false, "l LEFT JOIN r ON " + igual},  {Izquierda, true, "l LEFT JOIN r ON " + primera},
        {Interna, false, "l JOIN r ON " + igual},         {Interna, true, "l JOIN r ON " + primera},
        {Derecha, false, "l RIGHT JOIN r ON " + igual},   {Derecha, true, "l RIGHT JOIN r ON " + primera},
        {Completa, false, "l FULL JOIN r ON " + igual},   {Completa, true, "l FULL JOIN r ON " + primera},
        {AntiIzquierda, false, "l LEFT JOIN r ON 0 WHERE NOT " + existe},
        {SemiIzquierda, false, "l LEFT JOIN r ON 0 WHERE " + existe},
    };
    // All queries go into one script, so sqlite3 is started once. The two imports come first
    // because the queries read the tables they create.
    std::ostringstream sql;
    sql << ".import --csv " << (raiz / "l.csv").string() << " l\n.import --csv " << (raiz / "r.csv").string()
        << " r\n";
    for (std::size_t q = 0; q < std::size(consultas); ++q) {
        tabro::OpcionesUnion o;
        o.columna_izquierda = kiz;
        o.columna_derecha = kder;
        o.tipo_union = consultas[q].tipo;
        // Two leading columns are for the test itself: the number of the query, to sort the mixed
        // output afterwards, and 1 or 0 for whether the row is a real pair.
        sql << "SELECT " << q << ", l.fila IS NOT NULL AND r.fila IS NOT NULL";
        for (std::size_t k = 0; k < izq.columnas(); ++k) sql << ", l.c" << k;
        // Asks the table core which right columns this join brings, so the SELECT lists the same
        // columns in the same order as the sheet's result.
        const auto traidas = tabro::columnas_derecha_a_traer(der, o);
        ASSERT_TRUE(traidas);
        for (const std::size_t k : *traidas) sql << ", r.c" << k;
        // Left rows in their order, each with its matches in right order, then the right rows
        // without a partner, since IS NULL gives 0 before 1. The casts are needed because as text
        // "10" would sort before "2".
        sql << " FROM " << consultas[q].desde
            << " ORDER BY l.fila IS NULL, CAST(l.fila AS INTEGER), CAST(r.fila AS INTEGER);\n";
    }
    std::vector<std::vector<std::vector<std::string>>> por_consulta(std::size(consultas));
    for (const auto& s : ejecutar_sqlite(raiz, sql.str())) {
        ASSERT_GE(s.size(), 2u) << s.at(0);
        // Sorts the rows by the query number in their first column. Their order within a query is
        // kept, and the comparison below depends on it.
        por_consulta.at(std::stoul(s[0])).push_back(s);
    }

    for (std::size_t q = 0; q < std::size(consultas); ++q) {
        const Consulta& c = consultas[q];
        const std::string caso = std::string(tabro::nombre_variante(c.tipo)) + (c.primera ? " primera" : "");
        // The same four settings the multi-table window works with. They are set again for each
        // query, and calcular_cruce leaves its result ready on return.
        a.cruces.columna_izquierda_cruce = kiz;
        a.cruces.columna_derecha_cruce = kder;
        a.cruces.tipo_union_cruce = c.tipo;
        a.cruces.solo_primera_coincidencia = c.primera;
        a.calcular_cruce();
        ASSERT_TRUE(a.cruces.resultado_cruce) << caso << ": " << a.cruces.error_cruce.value_or("");
        const tabro::TablaDatos& t = a.cruces.resultado_cruce->tabla;
        // The result is named after the active table's file name and the alias of the linked
        // table.
        EXPECT_EQ(t.nombre_archivo, "ventas.csv + catalogo") << caso;
        const auto& suyas = por_consulta[q];
        EXPECT_FALSE(suyas.empty()) << caso;
        // ASSERT, because the loop below reads the result by the row numbers of sqlite's output
        // and must not run past its end.
        ASSERT_EQ(t.filas.size(), suyas.size()) << caso;
        std::size_t emparejadas = 0;
        for (std::size_t i = 0; i < suyas.size(); ++i) {
            std::vector<std::string> nuestra;
            for (std::size_t k = 0; k < t.columnas(); ++k) nuestra.push_back(t.celda(i, k).a_texto());
            // Skips the query number and the pair flag, which are not part of the join.
            EXPECT_EQ(std::vector<std::string>(suyas[i].begin() + 2, suyas[i].end()), nuestra) << caso << " fila " << i;
            emparejadas += suyas[i][1] == "1";
        }
        // The semi join is left out because its query pairs nothing and its flags add up to 0,
        // which says nothing about the matches the sheet counts. The anti join has the same zeros
        // but is compared: it must report no pairs.
        if (c.tipo != SemiIzquierda) {
            EXPECT_EQ(a.cruces.resultado_cruce->emparejadas, emparejadas) << caso;
        }
    }

    // Applying the last join installs its table as one undo step.
    const tabro::TablaDatos antes = *a.tabla_activa;
    const tabro::TablaDatos unida = a.cruces.resultado_cruce->tabla;
    a.aplicar_cruce_a_tabla_activa();
    EXPECT_EQ(*a.tabla_activa, unida);
    ASSERT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_EQ(a.documento.historial.pila_deshacer.back(), antes);
    // The counts come from the result, which is still held after being applied; only its stale
    // flag is raised.
    EXPECT_EQ(a.mensaje_estado, "Cruce aplicado: " + std::to_string(unida.filas.size()) + " filas resultantes (" +
                                    std::to_string(a.cruces.resultado_cruce->emparejadas) + " emparejadas).");
    EXPECT_TRUE(a.cruces.cruce_desactualizado);
}

// Settings may outlive the tables they were chosen for, so out-of-range positions must not break
// the join. Key columns are pulled back into range, unknown columns to bring are skipped, and a
// missing right table gives no result.
TEST_F(Enlaces, CruceConOpcionesYColumnasFueraDeRango) {
    AppHoja& a = crear();
    a.tabla_activa = tabla_de_textos("pedidos.csv", {"id", "sku"}, {{"1", "a"}, {"2", "b"}});
    a.cruces.tablas_enlazadas = {{"cat", std::nullopt, tabla_de_textos("cat.csv", {"sku", "precio", "id"}, {{"A", "5", "x"}})}};
    a.cruces.columna_izquierda_cruce = 9;
    a.cruces.columna_derecha_cruce = 9;
    // Positions 1 and 2 are "precio" and "id"; 40 does not exist in a table of three columns and
    // is ignored.
    a.cruces.columnas_derecha_cruce = {1, 2, 40};
    a.cruces.prefijo_derecha = "Cat_";
    a.calcular_cruce();
    // Key columns clamped to the last column of each table: sku with id gives no pair.
    EXPECT_EQ(a.cruces.columna_izquierda_cruce, 1u);
    EXPECT_EQ(a.cruces.columna_derecha_cruce, 2u);
    a.cruces.columna_derecha_cruce = 0;
    a.calcular_cruce();
    ASSERT_TRUE(a.cruces.resultado_cruce);
    // "precio" is new and keeps its name, while "id" is already in the left table and gets the
    // prefix. The single pair is "a" with "A", so keys match without regard to case.
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.encabezados, (std::vector<std::string>{"id", "sku", "precio", "Cat_id"}));
    EXPECT_EQ(a.cruces.resultado_cruce->emparejadas, 1u);

    // The right table out of range: no result and no error.
    a.cruces.indice_tabla_derecha = 3;
    a.calcular_cruce();
    EXPECT_FALSE(a.cruces.resultado_cruce);
    EXPECT_FALSE(a.cruces.error_cruce);
    // With no result at hand, applying only reports that and leaves the table as it is.
    a.aplicar_cruce_a_tabla_activa();
    EXPECT_EQ(a.mensaje_estado, "No hay un cruce válido para aplicar.");

    // An active table without columns.
    a.cruces.indice_tabla_derecha = 0;
    a.tabla_activa = tabro::TablaDatos{};
    a.calcular_cruce();
    EXPECT_FALSE(a.cruces.resultado_cruce);
    EXPECT_EQ(a.cruces.error_cruce, "Una de las tablas no tiene columnas definidas.");
}

// The result is held apart from the active table and can be applied after that table is gone.
// There is then no earlier table to go back to, so no undo step is made.
TEST_F(Enlaces, AplicarSinTablaActivaNoDejaPasoDeshacer) {
    AppHoja& a = crear();
    a.tabla_activa = tabla_de_textos("p.csv", {"k"}, {{"1"}});
    a.cruces.tablas_enlazadas = {{"d", std::nullopt, tabla_de_textos("d.csv", {"k", "v"}, {{"1", "x"}})}};
    a.calcular_cruce();
    ASSERT_TRUE(a.cruces.resultado_cruce);
    a.tabla_activa.reset();
    a.aplicar_cruce_a_tabla_activa();
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->encabezados, (std::vector<std::string>{"k", "v"}));
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
}

// Applying a join keeps the live formulas with their rows; they compute the same on the
// joined table and are saved with the project. The same join is not offered again.
TEST_F(Enlaces, AplicarElCruceConservaLasFormulasYNoVuelveAOfrecerlo) {
    AppHoja& a = crear();
    // With the splash screen still active the frames further down would not reach the sheet's
    // views.
    a.estado_splash.activo = false;
    a.tabla_activa = tabla_de_textos("pedidos.csv", {"id", "sku", "cant", "doble", "nota"},
                              {{"1", "a", "2", "", ""}, {"2", "b", "3", "", ""}, {"3", "a", "5", "", ""},
                               {"4", "z", "1", "", ""}});
    // "a" stands twice in the catalogue, so the orders with "a" become two rows each, and "z" has
    // no match. This moves the rows that the cell formulas are tied to.
    a.cruces.tablas_enlazadas = {{"cat", std::nullopt, tabla_de_textos("cat.csv", {"sku", "precio"}, {{"a", "10"}, {"b", "20"}, {"a", "11"}})}};
    // Only the column of the selected cell matters for a column formula; it fills "doble" for all
    // rows.
    a.seleccionar_celda(0, 3, false, false);
    a.barra_fx.texto_barra_fx = "=[cant] * 2";
    a.aplicar_formula_columna();
    a.seleccionar_celda(2, 4, false, false);
    // A formula for one cell, row 2 of "nota": 5 + 3 gives 8. Unlike the column formula, it has to
    // follow its row.
    a.barra_fx.texto_barra_fx = "=[cant] + [id]";
    a.aplicar_barra_fx();
    ASSERT_EQ(a.tabla_activa->celda(2, 4).a_texto(), "8");

    a.cruces.columna_izquierda_cruce = 1;
    a.cruces.ventana_multitabla_abierta = true;
    velto::ArnesImGui arnes;
    const auto cuadro = [&] { arnes.cuadro([&] { a.actualizar(arnes.ventana); }); };
    // The join is computed by the frame, since the window is open and the join is stale.
    cuadro();
    ASSERT_TRUE(a.cruces.resultado_cruce);
    a.aplicar_cruce_a_tabla_activa();
    // a matches twice: rows 0-1 come from id 1, row 2 from id 2, rows 3-4 from id 3.
    const tabro::TablaDatos& t = *a.tabla_activa;
    // Two rows each for ids 1 and 3, one for id 2, and one for id 4, which the left join keeps
    // without a match: 2 + 1 + 2 + 1.
    ASSERT_EQ(t.filas.size(), 6u);
    EXPECT_EQ(t.formulas_columna, (std::map<std::uint64_t, std::string>{{3, "=[cant] * 2"}}));
    // Keys are "row:column". The formula of old row 2 now stands in rows 3 and 4, both made from
    // that row, while the column stays 4 because the left columns come first.
    EXPECT_EQ(t.formulas_celda,
              (std::map<std::string, std::string>{{"3:4", "=[cant] + [id]"}, {"4:4", "=[cant] + [id]"}}));
    // Gives each row as id, "doble" and "nota" joined by colons, so "3:10:8" is id 3 with 5 * 2
    // and 5 + 3.
    const auto valores = [&] {
        std::vector<std::string> r;
        for (std::size_t f = 0; f < a.tabla_activa->filas.size(); ++f) {
            r.push_back(a.tabla_activa->celda(f, 0).a_texto() + ":" + a.tabla_activa->celda(f, 3).a_texto() + ":" +
                        a.tabla_activa->celda(f, 4).a_texto());
        }
        return r;
    };
    const std::vector<std::string> esperados = {"1:4:", "1:4:", "2:6:", "3:10:8", "3:10:8", "4:2:"};
    EXPECT_EQ(valores(), esperados);
    // Before this the values could simply have been copied along. Computing them again from the
    // formulas shows that these fit the new rows.
    a.recalcular_formulas();
    EXPECT_EQ(valores(), esperados);
    EXPECT_TRUE(a.errores_formula_celda.empty());

    // No join on the joined table until the user chooses one: not in the window, not after
    // an edit, not by the apply button.
    cuadro();
    EXPECT_FALSE(a.cruces.resultado_cruce);
    // Row 5 is the order with "z". The edit changes an input of the join, which would otherwise be
    // a reason to compute it again.
    a.seleccionar_celda(5, 2, false, false);
    a.barra_fx.texto_barra_fx = "7";
    a.aplicar_barra_fx();
    cuadro();
    EXPECT_FALSE(a.cruces.resultado_cruce);
    a.aplicar_cruce_a_tabla_activa();
    EXPECT_EQ(a.mensaje_estado, "No hay un cruce válido para aplicar.");
    EXPECT_EQ(a.tabla_activa->filas.size(), 6u);
    // Choosing a table for the join is the user's act that lets it be computed once more.
    a.usar_en_cruce(0);
    cuadro();
    ASSERT_TRUE(a.cruces.resultado_cruce);
    // "precio" is already in the table from the first join, so the second one gets the default
    // prefix.
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.encabezados.back(), "Der_precio");

    // The project keeps them.
    const fs::path ruta = raiz / "cruce.vtbr";
    ASSERT_TRUE(a.guardar_proyecto_en(ruta));
    esperar_trabajo(a);
    const tabro::TablaDatos guardada = *a.tabla_activa;
    // Empties the sheet first, so the formulas compared below can only come from the saved
    // project.
    a.crear_documento_en_blanco();
    a.abrir_archivo(ruta);
    esperar_trabajo(a);
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->formulas_columna, guardada.formulas_columna);
    EXPECT_EQ(a.tabla_activa->formulas_celda, guardada.formulas_celda);
}

// A relation stores the join settings under names, not positions. Saving it a second time adds
// nothing, and loading it back looks the names up again in the present tables.
TEST_F(Enlaces, RelacionesSeGuardanUnaVezYVuelvenConElProyecto) {
    AppHoja& a = con_ventas();
    enlazar(a, kDatosUnion / "catalogo.csv");
    a.cruces.columna_izquierda_cruce = 1;
    a.cruces.columna_derecha_cruce = 0;
    a.cruces.tipo_union_cruce = tabro::TipoUnion::Interna;
    a.cruces.solo_primera_coincidencia = true;
    a.documento.cambios_sin_guardar = false;
    a.guardar_relacion();
    EXPECT_EQ(a.mensaje_estado, "Relación con 'catalogo' guardada en el proyecto.");
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    ASSERT_EQ(a.cruces.relaciones.size(), 1u);
    const tabro::RelacionTablas& r = a.cruces.relaciones[0];
    EXPECT_EQ(r.nombre, "[sku] = catalogo.[sku]");
    EXPECT_EQ(r.tabla_izquierda, "Principal");
    EXPECT_EQ(r.tabla_derecha, "catalogo");
    EXPECT_EQ(r.tipo_union, tabro::TipoUnion::Interna);
    EXPECT_TRUE(r.solo_primera_coincidencia);
    // A marker text: saving the same relation again must not even write to the status.
    a.mensaje_estado = "otro";
    a.guardar_relacion();
    EXPECT_EQ(a.cruces.relaciones.size(), 1u);
    EXPECT_EQ(a.mensaje_estado, "otro");

    const fs::path ruta = raiz / "p.vtbr";
    ASSERT_TRUE(a.guardar_proyecto_en(ruta));
    esperar_trabajo(a);
    const std::string texto = leer_archivo(ruta);
    // The first and the last place of the relation's name are the same when the project holds it a
    // single time.
    EXPECT_EQ(texto.find("[sku] = catalogo.[sku]"), texto.rfind("[sku] = catalogo.[sku]"));
    // Copies, because the blank document clears the lists they are compared with later.
    const auto relaciones = a.cruces.relaciones;
    const auto enlazadas = a.cruces.tablas_enlazadas;
    a.crear_documento_en_blanco();
    EXPECT_TRUE(a.cruces.relaciones.empty());
    a.abrir_archivo(ruta);
    esperar_trabajo(a);
    EXPECT_EQ(a.cruces.relaciones, relaciones);
    EXPECT_EQ(a.cruces.tablas_enlazadas, enlazadas);

    // Loading it back sets the join settings by the key names.
    a.cruces.tipo_union_cruce = tabro::TipoUnion::Izquierda;
    a.cruces.solo_primera_coincidencia = false;
    a.cruces.columna_izquierda_cruce = 0;
    a.cruces.columna_derecha_cruce = 2;
    a.cruces.indice_tabla_derecha = 4;
    a.cruces.columnas_derecha_cruce = {1};
    a.cargar_relacion_guardada(0);
    EXPECT_EQ(a.cruces.indice_tabla_derecha, 0u);
    // "sku" is found again at position 1 on the left and 0 on the right. The columns to bring are
    // not taken from the former choice, so the list is cleared.
    EXPECT_EQ(a.cruces.columna_izquierda_cruce, 1u);
    EXPECT_EQ(a.cruces.columna_derecha_cruce, 0u);
    EXPECT_EQ(a.cruces.tipo_union_cruce, tabro::TipoUnion::Interna);
    EXPECT_TRUE(a.cruces.solo_primera_coincidencia);
    EXPECT_TRUE(a.cruces.columnas_derecha_cruce.empty());
    EXPECT_TRUE(a.cruces.cruce_desactualizado);

    // A relation whose table is gone leaves the settings alone.
    a.cruces.relaciones[0].tabla_derecha = "ya_no";
    // Differs from what the relation would set, which is 0, so a partial load would show.
    a.cruces.columna_derecha_cruce = 2;
    a.cargar_relacion_guardada(0);
    EXPECT_EQ(a.mensaje_estado, "La tabla enlazada 'ya_no' ya no está presente.");
    EXPECT_EQ(a.cruces.columna_derecha_cruce, 2u);
}

// Exporting computes a stale join by itself; no frame is drawn in this test. The extension is
// added when the path lacks it, and a failed write is reported in the status.
TEST_F(Enlaces, ExportarElCruce) {
    AppHoja& a = crear();
    a.exportar_cruce_csv(raiz / "x");
    EXPECT_EQ(a.mensaje_estado, "No hay cruce calculado para exportar.");
    a.tabla_activa = tabla_de_textos("p.csv", {"k", "n"}, {{"1", "uno"}, {"2", "dos"}});
    a.cruces.tablas_enlazadas = {{"d", std::nullopt, tabla_de_textos("d.csv", {"k", "n"}, {{"1", "x,y"}})}};
    a.cruces.cruce_desactualizado = true;

    a.exportar_cruce_csv(raiz / "cruce");
    EXPECT_EQ(a.mensaje_estado, "Cruce exportado a CSV (2 filas).");
    // The right key is not repeated, the second "n" gets the prefix, a value with a comma is
    // quoted, and the row without a match ends in an empty field.
    EXPECT_EQ(leer_archivo(raiz / "cruce.csv"), "k,n,Der_n\n1,uno,\"x,y\"\n2,dos,\n");

    a.exportar_cruce_excel(raiz / "cruce");
    EXPECT_EQ(a.mensaje_estado, "Cruce exportado a Excel (2 filas).");
    auto leida = tabro::cargar_tabla_hoja_excel(raiz / "cruce.xlsx", std::nullopt);
    ASSERT_TRUE(leida);
    EXPECT_EQ(leida->encabezados, (std::vector<std::string>{"k", "n", "Der_n"}));
    EXPECT_EQ(leida->filas.size(), 2u);

    // A plain file where the path needs a folder makes the write fail without relying on access
    // rights.
    escribir_archivo(raiz / "bloqueo", "x");
    a.exportar_cruce_csv(raiz / "bloqueo" / "c.csv");
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al exportar cruce a CSV: ")) << a.mensaje_estado;
}

// The frame recomputes a stale join only while the multi-table window shows it.
TEST_F(Enlaces, ElCuadroRecalculaElCruceConLaVentanaAbierta) {
    AppHoja& a = crear();
    a.estado_splash.activo = false;
    a.tabla_activa = tabla_de_textos("p.csv", {"k"}, {{"1"}});
    a.cruces.tablas_enlazadas = {{"d", std::nullopt, tabla_de_textos("d.csv", {"k", "v"}, {{"1", "x"}})}};
    // The stale flag alone must not be enough; the first frame runs with the window closed, so the
    // join stays uncomputed and the flag stays up.
    a.cruces.cruce_desactualizado = true;
    velto::ArnesImGui arnes;
    arnes.cuadro([&] { a.actualizar(arnes.ventana); });
    EXPECT_FALSE(a.cruces.resultado_cruce);
    EXPECT_TRUE(a.cruces.cruce_desactualizado);
    a.cruces.ventana_multitabla_abierta = true;
    arnes.cuadro([&] { a.actualizar(arnes.ventana); });
    ASSERT_TRUE(a.cruces.resultado_cruce);
    EXPECT_EQ(a.cruces.resultado_cruce->emparejadas, 1u);
    EXPECT_FALSE(a.cruces.cruce_desactualizado);
}

// Large tables are joined by a background job; a result whose inputs changed meanwhile is
// dropped.
TEST_F(Enlaces, CruceGrandeEnSegundoPlano) {
    AppHoja& a = crear();
    preparar_cruce_grande(a);
    a.refrescar_cruce();
    ASSERT_TRUE(a.trabajo);
    // The flag goes down when the job starts, not when it ends. A change made while the job runs
    // raises it again and so marks the coming result as outdated.
    EXPECT_FALSE(a.cruces.cruce_desactualizado);
    esperar_trabajo(a);
    ASSERT_TRUE(a.cruces.resultado_cruce) << a.cruces.error_cruce.value_or("");
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.filas.size(), kFilasCruceEnSegundoPlano);
    // A left join keeps all rows of the large table. The only key on the right is 3, which matches
    // one in ten of the repeating 0 to 9.
    EXPECT_EQ(a.cruces.resultado_cruce->emparejadas, kFilasCruceEnSegundoPlano / 10);

    a.cruces.tipo_union_cruce = tabro::TipoUnion::Interna;
    a.cruces.cruce_desactualizado = true;
    a.refrescar_cruce();
    ASSERT_TRUE(a.trabajo);
    // Changed while the inner join is still under way, so the result that arrives belongs to
    // settings that no longer hold.
    a.cruces.tipo_union_cruce = tabro::TipoUnion::AntiIzquierda;
    a.cruces.cruce_desactualizado = true;
    esperar_trabajo(a);
    EXPECT_FALSE(a.cruces.resultado_cruce);
    // The flag is still up after the dropped result, so this call starts the join with the present
    // settings.
    a.refrescar_cruce();
    esperar_trabajo(a);
    ASSERT_TRUE(a.cruces.resultado_cruce);
    // The anti join keeps what the key 3 does not match: nine rows in ten.
    EXPECT_EQ(a.cruces.resultado_cruce->tabla.filas.size(), kFilasCruceEnSegundoPlano - kFilasCruceEnSegundoPlano / 10);
}

// The preview shows the first 50 rows unless told otherwise, formats cells as the sheet does, and
// gives each row exactly as many cells as there are headers.
TEST(VistaPreviaCruce, CincuentaFilasConSuFormato) {
    tabro::TablaDatos t;
    t.encabezados = {"n", "precio", "nota"};
    // Two types for three columns, so the preview also has to cope with a column that has no type
    // of its own.
    t.tipos_columnas = {tabro::TipoColumna::Numero, tabro::TipoColumna::Moneda};
    t.simbolo_moneda = "€";
    for (int i = 1; i <= 120; ++i) {
        tabro::Fila f{tabro::ValorCelda::numero(i), tabro::ValorCelda::numero(i * 1000.5)};
        // Rows of uneven length: the first has two cells, the second three and the third four. The
        // missing cell must show as empty text and the surplus "sobra" must be left out.
        if (i == 2) f.push_back(tabro::ValorCelda::texto("nota"));
        if (i == 3) {
            f.push_back(tabro::ValorCelda::texto("a"));
            f.push_back(tabro::ValorCelda::texto("sobra"));
        }
        t.filas.push_back(std::move(f));
    }
    const VistaPreviaCruce v = vista_previa_cruce(t);
    EXPECT_EQ(v.encabezados, t.encabezados);
    // Counts the rows of the whole table, not the 50 shown.
    EXPECT_EQ(v.filas_totales, 120u);
    ASSERT_EQ(v.filas.size(), 50u);
    EXPECT_EQ(v.filas.front().numero, 1u);
    EXPECT_EQ(v.filas.back().numero, 50u);
    for (const FilaVistaPrevia& f : v.filas) ASSERT_EQ(f.celdas.size(), 3u) << f.numero;
    EXPECT_EQ(v.filas[0].celdas[1], tabro::formatear_celda_para_mostrar(t.celda(0, 1), tabro::TipoColumna::Moneda, "€"));
    EXPECT_EQ(v.filas[0].celdas[2], "");
    EXPECT_EQ(v.filas[1].celdas[2], "nota");
    EXPECT_EQ(v.filas[2].celdas[2], "a");
    // A limit above the row count gives the rows there are.
    EXPECT_EQ(vista_previa_cruce(t, 200).filas.size(), 120u);
}

}  // namespace
}  // namespace tabro_ui::prueba
