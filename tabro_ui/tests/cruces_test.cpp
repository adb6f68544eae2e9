// Cross-tab windows and user metrics of the sheet: how a window picks its columns, its
// numbering, and the figures of windows and metrics against a sqlite3 GROUP BY.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "entorno_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "tablas_prueba.hpp"

namespace tabro_ui::prueba {
namespace {


using tabro::AgregacionCruceTabla;
using tabro::TipoColumna;

// Checks how cross-tab windows and metrics are set up, using small tables built in place, and
// checks their figures on a fixture file by having sqlite3 compute the same ones. For the
// comparison, escribir_grupos dumps the group and value columns to a CSV, a query aggregates it,
// and the results are matched within a tolerance. Windows and metrics are recomputed by
// actualizar_vistas_derivadas, so the tests change the state first, call it, and only then read
// results.
tabro::TablaDatos tabla_de(std::vector<std::string> encabezados, const std::vector<std::vector<std::string>>& filas,
                           std::vector<TipoColumna> tipos = {}) {
    return tabla_de_textos("t.csv", std::move(encabezados), filas, std::move(tipos));
}

// Text that does not start with a number leaves x as NaN, and NaN fails any nearness check, so an
// empty or broken figure cannot pass by accident.
double numero(const std::string& s) {
    double x = NAN;
    std::from_chars(s.data(), s.data() + s.size(), x);
    return x;
}

// The tolerance is relative above 1 and absolute below it: against 50000 it allows 5e-5, against
// 0.2 it allows 1e-9.
void esperar_cerca(double nuestro, double suyo, const std::string& caso) {
    EXPECT_NEAR(nuestro, suyo, 1e-9 * std::max(1.0, std::fabs(suyo))) << caso;
}

class Cruces : public EntornoHoja {
protected:
    AppHoja& con_fixture() {
        AppHoja& a = crear();
        a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "cruce_ventas.csv");
        esperar_trabajo(a);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(a.tabla_activa);
        return a;
    }
};

// The group is the selected column, or the first one if none is selected. The value is a numeric
// column other than the group, and without one the window counts rows instead of adding up.
TEST_F(Cruces, LaVentanaEligeGrupoYValor) {
    struct Caso {
        const char* nombre;
        tabro::TablaDatos tabla;
        std::optional<std::size_t> seleccionada;
        std::size_t grupo;
        std::optional<std::size_t> valor;
    };
    // In the third case the columns have no type and the "3" in the first row is enough, despite
    // the "q" below it. In the fourth the currency column 2 wins over the untyped "4" in column 1.
    // In the last, the selection 8 is brought back to column 1, which is then the group, so its
    // number cannot also be the value.
    const Caso casos[] = {
        {"el único numérico es el tercero",
         tabla_de({"a", "b", "c"}, {{"x", "y", "1"}}, {TipoColumna::Texto, TipoColumna::Texto, TipoColumna::Numero}), 0,
         0, 2},
        {"solo texto", tabla_de({"a", "b"}, {{"x", "y"}}), 1, 1, std::nullopt},
        {"automático con número en la primera fila", tabla_de({"a", "b", "c"}, {{"x", "y", "3"}, {"z", "w", "q"}}),
         std::nullopt, 0, 2},
        {"moneda antes que un número sin tipo",
         tabla_de({"a", "b", "c"}, {{"x", "4", "5"}}, {TipoColumna::Texto, TipoColumna::Automatico, TipoColumna::Moneda}),
         0, 0, 2},
        {"el grupo no es su propio valor", tabla_de({"n", "m"}, {{"1", "2"}}, {TipoColumna::Porcentaje}), 0, 0, 1},
        {"columna seleccionada más allá de la última", tabla_de({"a", "b"}, {{"x", "1"}}), 8, 1, std::nullopt},
    };
    for (const Caso& c : casos) {
        AppHoja& a = crear();
        a.tabla_activa = c.tabla;
        a.seleccion.columna_seleccionada = c.seleccionada;
        // Asks for the selection only, although no case selects any cells.
        a.abrir_ventana_cruce(true);
        ASSERT_EQ(a.cruces.ventanas_cruce.size(), 1u) << c.nombre;
        const VentanaCruce& v = a.cruces.ventanas_cruce[0];
        EXPECT_EQ(v.columna_vudiv, c.grupo) << c.nombre;
        EXPECT_EQ(v.columna_valor, c.valor) << c.nombre;
        EXPECT_EQ(v.agregacion, c.valor ? AgregacionCruceTabla::Suma : AgregacionCruceTabla::Conteo) << c.nombre;
        // Nothing multi-selected: the wish is not kept.
        EXPECT_FALSE(v.solo_seleccion) << c.nombre;
        EXPECT_TRUE(v.abierta);
        EXPECT_FALSE(v.desactualizada);
        // The result is there without any refresh, so opening the window already computes it.
        EXPECT_TRUE(v.resultado) << c.nombre;
    }
}

TEST_F(Cruces, SinTablaOSinColumnas) {
    AppHoja& a = crear();
    a.abrir_ventana_cruce(false);
    EXPECT_EQ(a.mensaje_estado, "Carga o crea una tabla antes de cruzar datos.");
    // A table without columns is refused silently, whereas having no table at all gives a message.
    // Neither attempt uses up a window number: the counter stays at 1.
    a.tabla_activa = tabro::TablaDatos{};
    a.mensaje_estado = "antes";
    a.abrir_ventana_cruce(false);
    EXPECT_EQ(a.mensaje_estado, "antes");
    EXPECT_TRUE(a.cruces.ventanas_cruce.empty());
    EXPECT_EQ(a.cruces.contador_ventanas_cruce, 1u);
}

TEST_F(Cruces, LosNumerosDeVentanaNoSeReutilizan) {
    AppHoja& a = crear();
    a.tabla_activa = tabla_de({"a"}, {{"x"}});
    a.abrir_ventana_cruce(false);
    a.abrir_ventana_cruce(false);
    // Closing #1 leaves one window open. A number taken from the count of windows would now give
    // #2 again, but the counter goes on to #3.
    a.cruces.ventanas_cruce.erase(a.cruces.ventanas_cruce.begin());
    a.abrir_ventana_cruce(false);
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 2u);
    EXPECT_EQ(a.cruces.ventanas_cruce[0].titulo, "Cruce de datos #2");
    EXPECT_EQ(a.cruces.ventanas_cruce[1].titulo, "Cruce de datos #3");
    EXPECT_EQ(a.cruces.ventanas_cruce[1].id, 3u);
}

// The fixture for sqlite: fila, g (the group's text, "(Vacío)" for a blank one), v (the
// number of the value column, '' when the cell holds none) and t (the value cell's text).
void escribir_grupos(const tabro::TablaDatos& t, std::size_t grupo, std::size_t valor, const fs::path& ruta) {
    // The stream closes when the function returns, so the file is complete before sqlite3 imports
    // it.
    std::ofstream out(ruta);
    out << "fila,g,v,t\n";
    for (std::size_t i = 0; i < t.filas.size(); ++i) {
        std::string g = t.celda(i, grupo).a_texto();
        if (g.empty()) g = "(Vacío)";
        const tabro::ValorCelda& v = t.celda(i, valor);
        // A cell without a number is written as an empty v, which the queries turn into NULL so
        // that the aggregates skip it. Its text still goes into t.
        out << i << "," << csv_campo(g) << "," << (v.es_numero() ? numero_exacto(v.como_numero()) : "") << ","
            << csv_campo(v.a_texto()) << "\n";
    }
}

TEST_F(Cruces, VentanasIgualQueGroupBy) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    AppHoja& a = con_fixture();
    a.seleccion.columna_seleccionada = 0;
    a.abrir_ventana_cruce(true);
    // A second window over the multi-selected rows 0, 2, 5 and 7 (cells of two columns).
    a.seleccion.seleccion_multiple = {{0, 0}, {0, 1}, {2, 0}, {5, 3}, {7, 0}, {7, 2}};
    // The six selected cells lie on four distinct rows. Row 0 is selected in two columns but must
    // count once, as it does in the query's row filter.
    a.abrir_ventana_cruce(true);
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 2u);
    ASSERT_EQ(a.cruces.ventanas_cruce[0].columna_valor, 2u);
    ASSERT_TRUE(a.cruces.ventanas_cruce[1].solo_seleccion);
    escribir_grupos(*a.tabla_activa, 0, 2, raiz / "d.csv");

    // One condition per window, in the order they were opened: "1" is true for every row, and the
    // other keeps the selected rows.
    const std::string filtros[] = {"1", "fila IN (0, 2, 5, 7)"};
    std::ostringstream sql;
    sql << ".import --csv " << (raiz / "d.csv").string() << " d\n";
    for (std::size_t w = 0; w < 2; ++w) {
        // In a group without numbers sqlite's total gives 0 but avg, min and max give NULL. The
        // coalesce turns those into 0, the figure the window is expected to show.
        sql << "SELECT " << w << ", g, count(*), count(x), total(x), coalesce(avg(x), 0), coalesce(min(x), 0), "
            << "coalesce(max(x), 0) FROM (SELECT g, CAST(NULLIF(v, '') AS REAL) AS x FROM d WHERE " << filtros[w]
            << ") GROUP BY g;\n";
    }
    // [window][group] -> count(*), count(x), total, avg, min, max
    std::map<std::string, std::vector<double>> suyos[2];
    for (const auto& s : ejecutar_sqlite(raiz, sql.str())) {
        ASSERT_EQ(s.size(), 8u) << s.at(0);
        std::vector<double> cifras;
        // Columns 0 and 1 are the window and the group, so the six figures land in positions 0 to
        // 5.
        for (std::size_t k = 2; k < 8; ++k) cifras.push_back(numero(s[k]));
        suyos[std::stoul(s[0])][s[1]] = std::move(cifras);
    }
    // Guards against an empty comparison: the whole table must give five groups and the selected
    // rows three.
    ASSERT_EQ(suyos[0].size(), 5u);
    ASSERT_EQ(suyos[1].size(), 3u);

    for (const AgregacionCruceTabla agregacion : tabro::kAgregacionesCruce) {
        for (VentanaCruce& v : a.cruces.ventanas_cruce) {
            v.agregacion = agregacion;
            // Assigning the aggregation does not mark the window as stale here, so the flag is set
            // by hand for the refresh to recompute it.
            v.desactualizada = true;
        }
        a.actualizar_vistas_derivadas();
        for (std::size_t w = 0; w < 2; ++w) {
            const std::string caso = std::string(tabro::nombre_visible(agregacion)) + " ventana " + std::to_string(w);
            ASSERT_TRUE(a.cruces.ventanas_cruce[w].resultado) << caso;
            const tabro::ResultadoCruce& r = *a.cruces.ventanas_cruce[w].resultado;
            ASSERT_EQ(r.filas.size(), suyos[w].size()) << caso;
            for (const tabro::FilaCruce& f : r.filas) {
                ASSERT_TRUE(suyos[w].contains(f.vudiv)) << caso << " " << f.vudiv;
                const std::vector<double>& s = suyos[w][f.vudiv];
                const bool conteo = agregacion == AgregacionCruceTabla::Conteo;
                // When counting, conteo covers all the rows of the group; with the other
                // aggregations it covers only those whose value is a number.
                EXPECT_EQ(static_cast<double>(f.conteo), conteo ? s[0] : s[1]) << caso << " " << f.vudiv;
                // Relies on the enumerators' values following the order of the query's columns:
                // the one with value 1 reads s[2], the total. Counting is handled apart, and its
                // value is the number of numeric cells, s[1].
                const double esperado = conteo ? s[1] : s[1 + static_cast<std::size_t>(agregacion)];
                esperar_cerca(f.valor, esperado, caso + " " + f.vudiv);
            }
        }
    }

    // A data change marks every window for recomputation.
    a.marcar_vistas_sucias();
    EXPECT_TRUE(a.cruces.ventanas_cruce[0].desactualizada && a.cruces.ventanas_cruce[1].desactualizada);
}

TEST_F(Cruces, MetricasIgualQueSqlite) {
    if (!hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    AppHoja& a = con_fixture();
    escribir_grupos(*a.tabla_activa, 0, 2, raiz / "d.csv");
    struct Metrica {
        std::string formula;
        std::string sql;
    };
    // CONTAR is compared with the non-blank texts in t and not with the numbers in x, so a cell
    // holding text counts too. CONTAR_SI counts the matching rows whatever their value is.
    const Metrica metricas[] = {
        {"=SUMA([importe])", "total(x)"},
        {"=PROMEDIO([importe])", "avg(x)"},
        {"=MIN([importe])", "min(x)"},
        {"=MAX([importe])", "max(x)"},
        {"=CONTAR([importe])", "count(NULLIF(t, ''))"},
        {"=SUMA_SI([region], \"Norte\", [importe])", "total(x) FILTER (WHERE g = 'Norte')"},
        {"=CONTAR_SI([region], \"Sur\")", "count(*) FILTER (WHERE g = 'Sur')"},
        {"=PROMEDIO_SI([region], \"Este\", [importe])", "avg(x) FILTER (WHERE g = 'Este')"},
    };
    std::ostringstream sql;
    // The leading 0 lets each metric be appended with its own comma. It also shifts the results,
    // so metric i is read from column i + 1.
    sql << ".import --csv " << (raiz / "d.csv").string() << " d\nSELECT 0";
    for (const Metrica& m : metricas) sql << ", " << m.sql;
    sql << " FROM (SELECT g, t, CAST(NULLIF(v, '') AS REAL) AS x FROM d);\n";
    const auto salida = ejecutar_sqlite(raiz, sql.str());
    ASSERT_EQ(salida.size(), 1u);
    ASSERT_EQ(salida[0].size(), std::size(metricas) + 1);

    for (const Metrica& m : metricas) {
        // Takes six characters after the equals sign, so PROMEDIO and PROMEDIO_SI are both named
        // "PROMED". Repeated names must stay separate metrics for the number of results to match.
        a.nombre_nueva_metrica = m.formula.substr(1, 6);
        // The blanks around the formula must be trimmed, since the stored one is compared with the
        // original below.
        a.formula_nueva_metrica = "  " + m.formula + " ";
        a.agregar_metrica_personalizada();
    }
    // One that names an unknown column fails alone.
    a.nombre_nueva_metrica = "Rota";
    // The formula is not checked when it is added: the usual message appears, and the error shows
    // only in its result after the refresh.
    a.formula_nueva_metrica = "=SUMA([no_existe])";
    a.agregar_metrica_personalizada();
    EXPECT_EQ(a.mensaje_estado, "Métrica 'Rota' agregada al análisis.");
    EXPECT_EQ(a.nombre_nueva_metrica, "Rota");
    EXPECT_TRUE(a.formula_nueva_metrica.empty());
    a.actualizar_vistas_derivadas();
    ASSERT_EQ(a.resultados_metricas.size(), std::size(metricas) + 1);
    for (std::size_t i = 0; i < std::size(metricas); ++i) {
        const ResultadoMetrica& r = a.resultados_metricas[i];
        EXPECT_EQ(r.formula, metricas[i].formula);
        ASSERT_FALSE(r.es_error) << r.formula << ": " << r.texto;
        esperar_cerca(numero(r.texto), numero(salida[0][i + 1]), r.formula);
    }
    EXPECT_TRUE(a.resultados_metricas.back().es_error);
    EXPECT_FALSE(a.resultados_metricas.back().texto.empty());
}

TEST_F(Cruces, AgregarYQuitarMetricas) {
    AppHoja& a = crear();
    struct Caso {
        std::string nombre, formula;
    };
    // A name or a formula made only of blanks counts as missing. Nothing is added, and the formula
    // typed stays in its field to be corrected.
    for (const Caso& c : {Caso{"  ", "=1"}, Caso{"Total", "   "}}) {
        a.nombre_nueva_metrica = c.nombre;
        a.formula_nueva_metrica = c.formula;
        a.agregar_metrica_personalizada();
        EXPECT_EQ(a.mensaje_estado, "Indica un nombre y una fórmula para la métrica.");
        EXPECT_EQ(a.formula_nueva_metrica, c.formula);
        EXPECT_TRUE(a.metricas_personalizadas.empty());
        EXPECT_FALSE(a.documento.cambios_sin_guardar);
    }
    // Assigned directly and not through agregar_metrica_personalizada, so the document still
    // counts as unchanged when the removals start.
    a.metricas_personalizadas = {{"Uno", "=1"}, {"Dos", "=2"}};
    // Index 2 is one past the last of two metrics: it is ignored and does not mark the document as
    // changed.
    a.eliminar_metrica_personalizada(2);
    EXPECT_EQ(a.metricas_personalizadas.size(), 2u);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    a.eliminar_metrica_personalizada(0);
    EXPECT_EQ(a.mensaje_estado, "Métrica 'Uno' eliminada.");
    EXPECT_EQ(a.metricas_personalizadas, (std::vector<tabro::MetricaPersonalizada>{{"Dos", "=2"}}));
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.metricas_sucias);
    // Without a table there are no results.
    a.actualizar_vistas_derivadas();
    // The metric "Dos" is still in the list, so the empty results come from the lack of a table.
    EXPECT_TRUE(a.resultados_metricas.empty());
}

}  // namespace
}  // namespace tabro_ui::prueba
