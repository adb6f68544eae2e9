// Computed columns (all rows or none) and the row-locality test.
#include "tabro_engine/columnas_calculadas.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

ValorCelda n(double x) { return ValorCelda::numero(x); }
ValorCelda t(std::string_view s) { return ValorCelda::texto(s); }

TablaDatos base() {
    TablaDatos d;
    d.encabezados = {"A", "total", "Precio"};
    d.filas = Filas({{n(1), n(0), n(10)}, {n(-2), n(0), n(20)}, {n(3)}});
    d.normalizar();
    return d;
}

TEST(ColumnaCalculada, NuevaAlFinalYTiposAutomatico) {
    TablaDatos d = base();
    const TablasEnlazadas enlaces;
    auto r = agregar_columna_calculada(d, " Clase ", "SI([A] > 0, [A], 'n/d')", TipoColumna::Automatico, enlaces);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 3u);
    EXPECT_EQ(d.encabezados.back(), "Clase");
    EXPECT_EQ(d.celda(0, 3), n(1));
    EXPECT_EQ(d.celda(1, 3), t("n/d"));
    EXPECT_EQ(d.filas[2].size(), 4u);
    EXPECT_EQ(d.tipo_columna(3), TipoColumna::Automatico);
}

TEST(ColumnaCalculada, ReemplazaLeyendoLosValoresAnteriores) {
    TablaDatos d = base();
    const TablasEnlazadas enlaces;
    ASSERT_EQ(*agregar_columna_calculada(d, "Precio", "[Precio] * 2", TipoColumna::Numero, enlaces), 2u);
    EXPECT_EQ(d.celda(0, 2), n(20));
    EXPECT_EQ(d.celda(1, 2), n(40));
    EXPECT_TRUE(d.celda(2, 2).es_vacia());
    EXPECT_EQ(d.tipo_columna(2), TipoColumna::Numero);
    ASSERT_EQ(*agregar_columna_calculada(d, "  Total ", "[A] + 1", TipoColumna::Texto, enlaces), 1u);
    EXPECT_EQ(d.celda(0, 1), t("2"));
    EXPECT_EQ(d.encabezados[1], "total");
}

TEST(ColumnaCalculada, ErroresDejanLaTablaIntacta) {
    const TablasEnlazadas enlaces;
    struct Caso {
        std::string_view nombre, formula, mensaje;
    };
    const Caso casos[] = {
        {"  ", "1", "Argumentos inválidos: El nombre de la columna calculada no puede estar vacío."},
        {"X", "(1", ""},
        {"X", "10 / ([A] - 3)", "División por cero en fórmula"},
        {"X", "[ANTERIOR] + 1", "Columna no encontrada: '[ANTERIOR]'"},
    };
    for (const Caso& c : casos) {
        TablaDatos d = base();
        const TablaDatos antes = d;
        auto r = agregar_columna_calculada(d, c.nombre, c.formula, TipoColumna::Numero, enlaces);
        ASSERT_FALSE(r) << c.formula;
        if (!c.mensaje.empty()) {
            EXPECT_EQ(r.error().mensaje(), c.mensaje);
        }
        EXPECT_EQ(d, antes) << c.formula;
    }
}

TEST(ColumnaCalculada, TablaSinFilas) {
    TablaDatos d;
    d.encabezados = {"A"};
    d.normalizar();
    const TablasEnlazadas enlaces;
    ASSERT_EQ(*agregar_columna_calculada(d, "B", "[Falta] * 2", TipoColumna::Moneda, enlaces), 1u);
    EXPECT_EQ(d.tipo_columna(1), TipoColumna::Moneda);
}

TEST(LocalALaFila, Casos) {
    struct Caso {
        std::string_view formula;
        bool local;
    };
    const Caso casos[] = {
        {"[Precio] * 2", true},
        {"SUMA([A], [B])", true},
        {"SUMA([A])", false},
        {"SUMA([A] + 1)", true},
        {"[ANTERIOR] + 1", false},
        {"[prev]", false},
        {"SI([A] > 0, BUSCARV([A], 'T', 2), 0)", false},
        {"[A] / CONTAR([A])", false},
        {"MAYUS([A])", true},
        {"-[Prev]", false},
        {"UNIQUE([A])", false},
    };
    for (const Caso& c : casos) {
        const auto arbol = parsear_formula(c.formula);
        ASSERT_TRUE(arbol) << c.formula;
        EXPECT_EQ(es_local_a_la_fila(*arbol), c.local) << c.formula;
        EXPECT_EQ(depende_de_otras_filas(*arbol), !c.local) << c.formula;
    }
}

}  // namespace
}  // namespace tabro
