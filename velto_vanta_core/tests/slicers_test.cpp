// Slicer filtering, category keys, column summaries and point reduction; text search and
// category counts judged by Python and sqlite3.
#include "velto_vanta_core/motor.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "sqlite_prueba.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "tableros_prueba.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <random>

namespace vanta {
namespace {

using tabro::TablaDatos;
using tabro::ValorCelda;
using prueba::N;
using prueba::X;

TEST(Slicers, CategoriaDeCelda) {
    struct Caso {
        // Absent stands for the null pointer, the cell a short row lacks; it shares its key with
        // an empty cell.
        std::optional<ValorCelda> celda;
        std::string clave;
    };
    // Spaces are trimmed, the no-break space too, and text left blank becomes "(Vacío)". A whole
    // number has no decimals, 3.5 shows two, and -0.0 loses its sign.
    const Caso casos[] = {
        {std::nullopt, "(Vacío)"}, {V, "(Vacío)"},      {X(" \u00A0 "), "(Vacío)"}, {X("  Norte "), "Norte"},
        {N(3), "3"},               {N(3.5), "3.50"},     {N(-0.0), "0"},             {ValorCelda::booleano(true), "Verdadero"},
    };
    for (const Caso& c : casos) EXPECT_EQ(categoria_de_celda(c.celda ? &*c.celda : nullptr), c.clave);
}

TEST(Slicers, FiltrarFilas) {
    const TablaDatos t = prueba::tabla("t", {"Zona", "V"},
                                       {
                                           {X("Norte"), N(10)},      // 0
                                           {X("NORESTE"), N(20)},    // 1
                                           {X("Sur"), N(9.99)},      // 2
                                           {X("  "), X("15")},       // 3
                                           {V, V},                   // 4
                                           {X("norte")},             // 5: short row
                                           {N(1.25), N(-3)},         // 6
                                           {X("Oeste"), N(0)},       // 7
                                       });
    using S = TipoSlicer;
    struct Caso {
        const char* que;
        std::vector<SlicerDashboard> slicers;
        std::vector<std::size_t> filas;
    };
    const std::vector<std::size_t> todas = {0, 1, 2, 3, 4, 5, 6, 7};
    // Bounds are inclusive: 10 and 20 pass, 9.99 does not, nor does the text "15", which is no
    // number. The query " nor " is trimmed and ignores case, so it finds rows 0, 1 and 5. The
    // query "1" finds the number 10 and the text "15" alike. With two slicers, the text leaves 0,
    // 1 and 5, and the lower bound 15 leaves row 1 of those, as row 0 has 10 and row 5 has no
    // value.
    const Caso casos[] = {
        {"no slicers", {}, todas},
        {"inactive", {slicer({S::Categorias{"Zona", {"Sur"}}}, false)}, todas},
        {"nothing selected, no bounds, blank query, unknown column",
         {slicer({S::Categorias{"Zona", {}}}), slicer({S::RangoNumerico{"V", {}, {}}}),
          slicer({S::TextoContiene{"Zona", "  "}}), slicer({S::Categorias{"Nada", {"x"}}})},
         todas},
        {"range [10, 20]", {slicer({S::RangoNumerico{"v", 10.0, 20.0}})}, {0, 1}},
        {"only max 0", {slicer({S::RangoNumerico{"V", {}, 0.0}})}, {6, 7}},
        {"text ' nor '", {slicer({S::TextoContiene{"Zona", " nor "}})}, {0, 1, 5}},
        {"text 1.2 matches the number 1.25", {slicer({S::TextoContiene{"Zona", "1.2"}})}, {6}},
        {"a short row never matches a text", {slicer({S::TextoContiene{"V", "1"}})}, {0, 3}},
        {"(Vacío) keeps empty, blank and missing", {slicer({S::Categorias{"V", {"(Vacío)"}}})}, {4, 5}},
        {"case matters in categories", {slicer({S::Categorias{"Zona", {"norte", "Sur"}}})}, {2, 5}},
        {"two slicers: both must pass",
         {slicer({S::TextoContiene{"Zona", "nor"}}), slicer({S::RangoNumerico{"V", 15.0, {}}})},
         {1}},
    };
    // Through the cache too, one cache learning the columns across the cases.
    CacheColumnas cache;
    // t does not change between the cases, so one version number serves them all.
    cache.usar_version(1);
    for (const Caso& c : casos) {
        EXPECT_EQ(filtrar_filas_por_slicers(t, c.slicers), c.filas) << c.que;
        EXPECT_EQ(filtrar_filas_por_slicers(t, c.slicers, &cache), c.filas) << c.que << " (cache)";
    }
}

// The cache keeps what it learnt while the owner's version number stays, forgets it when the
// number changes, and learns a column again when the row count no longer matches.
TEST(Slicers, CacheSigueLaVersionDeLaTabla) {
    TablaDatos t = prueba::tabla("t", {"Zona"}, {{X("Norte")}, {X(" Sur ")}, {N(2)}, {V}});
    CacheColumnas cache;
    cache.usar_version(7);
    const auto& c = cache.categorias(t, 0);
    // Keys are trimmed and listed in order of first appearance; a row's id is an index into that
    // list.
    EXPECT_EQ(c.claves, (std::vector<std::string>{"Norte", "Sur", "2", "(Vacío)"}));
    EXPECT_EQ(c.ids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // Lower-cased texts keep their spaces, and an empty cell is "" here, not "(Vacío)".
    EXPECT_EQ(cache.textos(t, 0).minusculas, (std::vector<std::string>{"norte", " sur ", "2", ""}));

    const std::vector<SlicerDashboard> norte = {slicer({TipoSlicer::Categorias{"Zona", {"Norte"}}})};
    t.establecer_celda(1, 0, "Norte");
    cache.usar_version(7);  // the owner forgot to count the edit: the old verdict stands
    EXPECT_EQ(filtrar_filas_por_slicers(t, norte, &cache), (std::vector<std::size_t>{0}));
    cache.usar_version(8);
    EXPECT_EQ(cache.version(), 8U);
    EXPECT_EQ(filtrar_filas_por_slicers(t, norte, &cache), (std::vector<std::size_t>{0, 1}));

    // The row is added under the same version 8: five rows against the four learnt force the
    // column to be read again, so row 4 is found.
    t.filas.push_back(tabro::Fila{X("Norte")});
    EXPECT_EQ(filtrar_filas_por_slicers(t, norte, &cache), (std::vector<std::size_t>{0, 1, 4}));
    // The texts were learnt under version 7, with " sur " in row 1. Finding row 1 shows that the
    // change of version dropped them along with the categories.
    const std::vector<SlicerDashboard> texto = {slicer({TipoSlicer::TextoContiene{"Zona", "ORT"}})};
    EXPECT_EQ(filtrar_filas_por_slicers(t, texto, &cache), (std::vector<std::size_t>{0, 1, 4}));
}

TEST(Slicers, ContarCategoriasYRango) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const TablaDatos t = prueba::tabla("t", {"C", "N"}, {{X("B"), N(3)}, {X("A"), N(-2)}, {X("B"), N(kInf)}, {V, X("9")}});
    using Cuentas = std::vector<std::pair<std::string, std::uint64_t>>;
    // A limit of 0 means no limit. Counts go down, and equal counts follow byte order, where "("
    // comes before "A".
    EXPECT_EQ(contar_categorias(t, "C", 0), (Cuentas{{"B", 2}, {"(Vacío)", 1}, {"A", 1}}));
    EXPECT_EQ(contar_categorias(t, "c", 1), (Cuentas{{"B", 2}}));
    EXPECT_EQ(contar_categorias(t, "X", 0), Cuentas{});
    // Infinity and the text "9" are left out, so the range is -2 to 3; a column without numbers
    // has no range.
    EXPECT_EQ(rango_numerico_columna(t, "N"), (std::pair{-2.0, 3.0}));
    EXPECT_FALSE(rango_numerico_columna(t, "C"));
    EXPECT_FALSE(rango_numerico_columna(t, "X"));
}

TEST(Slicers, FilasPorIndicesYReducirPuntos) {
    const TablaDatos t = prueba::tabla("t", {"A"}, {{N(0)}, {N(1)}, {N(2)}});
    const std::vector<std::size_t> indices = {2, 0, 7};
    // The rows come in the order of the indexes, and 7, past the end, is skipped.
    EXPECT_EQ(filas_por_indices(t, indices), (std::vector<tabro::Fila>{{N(2)}, {N(0)}}));

    std::vector<Punto> diez;
    for (int i = 0; i < 10; ++i) diez.emplace_back(i, i * 10);
    struct Caso {
        std::uint64_t n;
        std::vector<double> xs;
    };
    // From n = 2 on, the positions are spread evenly with both ends kept: 4 of 10 gives i * 9 / 3
    // = 0, 3, 6, 9, and 3 gives 0, 4.5, 9, cut down to 0, 4, 9. One keeps the first point; 0, or a
    // number not below the size, changes nothing.
    const Caso casos[] = {
        {4, {0, 3, 6, 9}}, {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {0}}, {3, {0, 4, 9}}, {2, {0, 9}},
    };
    for (const Caso& c : casos) {
        std::vector<double> xs;
        for (const Punto& p : reducir_puntos(diez, c.n)) xs.push_back(p.first);
        EXPECT_EQ(xs, c.xs) << c.n;
    }
    EXPECT_TRUE(reducir_puntos({}, 3).empty());
}

// The text search lower-cases as Python's str.lower() does and finds the same cells.
TEST(Slicers, TextoContieneComoPython) {
    // In these texts lower-casing is not letter for letter. Python turns İ into i plus a combining
    // dot, and Σ into ς at the end of a word but σ elsewhere. It leaves ß as it is, so "ss" finds
    // STRASSE and not Straße.
    const std::vector<std::string> celdas = {
        "İstanbul", "ISTANBUL", "ΣΟΦΙΑ", "σοφία", "ΟΔΟΣ", "a\u00A0b", "A\u00A0B", "ab", "STRASSE", "Straße", "ǅemal", "",
        "ΟΔΟΣ", "İstanbul", "a\u00A0b",  // repeated texts: the same answer as the first time
    };
    // The no-break space alone is blank once stripped: in Python an empty text is found in every
    // cell, and here a blank query filters nothing, so both give the whole list.
    const std::vector<std::string> consultas = {"i̇", "İ", "σ", "Σ", "ς", "a\u00A0b", "\u00A0", "ss", "ǆ", "stanbul"};
    std::vector<tabro::Fila> filas;
    for (const auto& c : celdas) filas.push_back({X(c)});
    const TablaDatos t = prueba::tabla("t", {"C"}, filas);

    prueba::CarpetaPrueba carpeta("vanta_texto");
    std::string entrada;
    // Each text ends in a newline, so the empty cell is a line of its own; the script cuts off the
    // piece after the last newline and the indexes stay aligned.
    for (const auto& c : celdas) entrada += c + "\n";
    carpeta.escribir("celdas.txt", entrada);
    std::string qs;
    for (const auto& q : consultas) qs += q + "\n";
    carpeta.escribir("consultas.txt", qs);
    const prueba::Salida s = prueba::python(carpeta, R"(
celdas = open('celdas.txt', encoding='utf-8').read().split('\n')[:-1]
for q in open('consultas.txt', encoding='utf-8').read().split('\n')[:-1]:
    q = q.strip().lower()
    print(' '.join(str(i) for i, c in enumerate(celdas) if q in c.lower()))
)");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    // A query with no match prints an empty line, and this loop keeps it; dropping it would pair
    // later answers with the wrong query.
    for (std::size_t p; (p = s.texto.find('\n', inicio)) != std::string::npos; inicio = p + 1)
        lineas.push_back(s.texto.substr(inicio, p - inicio));
    ASSERT_EQ(lineas.size(), consultas.size()) << s.texto;
    for (std::size_t k = 0; k < consultas.size(); ++k) {
        std::string nuestras;
        const SlicerDashboard sl[] = {slicer({TipoSlicer::TextoContiene{"C", consultas[k]}})};
        for (const std::size_t i : filtrar_filas_por_slicers(t, sl)) nuestras += (nuestras.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(nuestras, lineas[k]) << consultas[k];
    }
}

// Category counts and a category slicer's rows equal sqlite3's on the same CSV.
TEST(Slicers, ConteosComoSqlite) {
    if (!prueba::hay_sqlite()) GTEST_SKIP() << "sqlite3 is not installed";
    // The standard fixes this generator's sequence, so seed 7 gives the same draws on each
    // platform.
    std::mt19937 rng(7);
    const std::vector<std::string> zonas = {"Norte", "Sur", "Este", "Oeste", "Centro", "Bajío", "", "  "};
    std::vector<tabro::Fila> filas;
    for (int i = 0; i < 500; ++i) filas.push_back({X(zonas[rng() % zonas.size()]), N(static_cast<double>(rng() % 100))});
    const TablaDatos t = prueba::tabla("t", {"Zona", "V"}, filas);
    prueba::CarpetaPrueba carpeta("vanta_sqlite");
    prueba::escribir_para_sqlite(t, 0, carpeta / "t.csv");
    // Casting the key to BLOB sorts ties by bytes, as contar_categorias does. sqlite's trim
    // removes plain spaces, the only blanks in these zones, so "" and "  " join under "(Vacío)".
    const auto sql = prueba::ejecutar_sqlite(carpeta.ruta(), R"(.import t.csv t
SELECT CASE WHEN trim(c0) = '' THEN '(Vacío)' ELSE trim(c0) END AS k, count(*) AS n FROM t
GROUP BY k ORDER BY n DESC, CAST(k AS BLOB) ASC;
)");
    const auto nuestras = contar_categorias(t, "Zona", 0);
    ASSERT_EQ(nuestras.size(), sql.size());
    for (std::size_t i = 0; i < sql.size(); ++i) {
        EXPECT_EQ(nuestras[i].first, sql[i][0]);
        EXPECT_EQ(std::to_string(nuestras[i].second), sql[i][1]);
    }
    const SlicerDashboard sl[] = {slicer({TipoSlicer::Categorias{"Zona", {"Norte", "(Vacío)"}}}),
                                  slicer({TipoSlicer::RangoNumerico{"V", 10.0, 60.0}})};
    const auto filtradas = filtrar_filas_por_slicers(t, sl);
    // BETWEEN includes both ends, as the range slicer does. Column fila holds the row's index in t
    // and is cast because, as text, 10 would sort before 2.
    const auto filas_sql = prueba::ejecutar_sqlite(carpeta.ruta(), R"(.import t.csv t
SELECT fila FROM t WHERE (trim(c0) = '' OR c0 = 'Norte') AND CAST(c1 AS REAL) BETWEEN 10 AND 60 ORDER BY CAST(fila AS INTEGER);
)");
    ASSERT_EQ(filtradas.size(), filas_sql.size());
    for (std::size_t i = 0; i < filtradas.size(); ++i) EXPECT_EQ(std::to_string(filtradas[i]), filas_sql[i][0]);
}

}  // namespace
}  // namespace vanta
