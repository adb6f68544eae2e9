// The row filter with kept lower-cased texts gives exactly the rows of the table's own
// filter, for every kind of cell, rows of every length and after edits.
#include "tabro_core/filtro_filas.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tabro {
namespace {

ValorCelda t(std::string_view s) { return ValorCelda::texto(s); }
ValorCelda n(double x) { return ValorCelda::numero(x); }

TEST(FiltroFilasTest, DaLasMismasFilasQueLaTabla) {
    std::mt19937 azar(7);
    const std::vector<ValorCelda> muestras = {
        t("Árbol"), t("ÁRBOL grande"), t("straße"), t("STRASSE"), t("  espacios "), t("a\tb"),
        t(std::string("x\0y", 3)), t("una cadena de texto bastante larga para no caber"), {},
        n(1.5), n(-0.0), n(1234567), n(0.125), n(2.675), n(-3.5), n(1e-7), n(123456789.125), n(-1e300), n(1e21),
        n(std::numeric_limits<double>::infinity()), n(std::numeric_limits<double>::quiet_NaN()),
        ValorCelda::booleano(true), ValorCelda::booleano(false),
    };
    const std::vector<std::string> agujas = {
        "", " ", "r", "árbol", "ÁR", "ss", "ß", "1.5", "1.50", "0.13", "-0", "nan", "1,2", "1234567", "ver",
        "true", "fals", "a\tb", std::string("x\0y", 3), std::string("\0", 1), "larga para", "zzz", "  espacios  ",
    };
    TablaDatos tb;
    tb.encabezados = {"A", "B", "C"};
    for (int i = 0; i < 300; ++i) {
        Fila f;
        // Rows of every length, some shorter and some longer than the headers.
        const std::size_t largo = azar() % 5;
        for (std::size_t j = 0; j < largo; ++j) f.push_back(muestras[azar() % muestras.size()]);
        tb.filas.push_back(std::move(f));
    }
    const std::optional<std::size_t> columnas[] = {std::nullopt, 0, 3, 9};
    FiltroFilas filtro;
    for (int ronda = 0; ronda < 3; ++ronda) {
        for (const std::string& aguja : agujas) {
            for (const std::optional<std::size_t> columna : columnas) {
                SCOPED_TRACE(aguja);
                EXPECT_EQ(filtro.filtrar(tb, columna, aguja), tb.indices_filas_filtradas(columna, aguja));
            }
        }
        // An edit, told to the filter as every edit path tells it.
        for (int k = 0; k < 40; ++k) {
            const std::size_t i = azar() % tb.filas.size();
            if (!tb.filas[i].empty()) tb.filas.mut(i)[azar() % tb.filas[i].size()] = muestras[azar() % muestras.size()];
        }
        filtro.invalidar();
    }
}

// A table large enough for the columns to be built side by side.
TEST(FiltroFilasTest, LasColumnasConstruidasEnParaleloDanLoMismo) {
    TablaDatos tb;
    tb.encabezados = {"A", "B", "C", "D"};
    for (std::size_t i = 0; i < 80'000; ++i)
        tb.filas.push_back({t("fila" + std::to_string(i)), n(static_cast<double>(i) / 8),
                            ValorCelda::booleano(i % 3 == 0),
                            i % 7 == 0 ? ValorCelda{} : t("Ñandú " + std::to_string(i % 1000))});
    FiltroFilas filtro;
    for (const std::string aguja : {"fila7", "12.5", "true", "ñandú 99", "ÑANDÚ 1", "x"}) {
        SCOPED_TRACE(aguja);
        EXPECT_EQ(filtro.filtrar(tb, std::nullopt, aguja), tb.indices_filas_filtradas(std::nullopt, aguja));
    }
    EXPECT_EQ(filtro.columnas_guardadas(), 4u);
}

TEST(FiltroFilasTest, GuardaSoloLasColumnasBuscadas) {
    TablaDatos tb;
    tb.encabezados = {"A", "B"};
    tb.filas.push_back({t("uno"), t("dos")});
    FiltroFilas filtro;
    EXPECT_EQ(filtro.filtrar(tb, std::nullopt, "  "), (std::vector<std::size_t>{0}));
    EXPECT_EQ(filtro.columnas_guardadas(), 0u);
    EXPECT_EQ(filtro.filtrar(tb, 1, "do"), (std::vector<std::size_t>{0}));
    EXPECT_EQ(filtro.columnas_guardadas(), 1u);
    EXPECT_TRUE(filtro.filtrar(tb, 1, "uno").empty());
    // A table of another shape is never searched through the old texts.
    tb.filas.push_back({t("tres"), t("cuatro")});
    EXPECT_EQ(filtro.filtrar(tb, 1, "cuatro"), (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace tabro
