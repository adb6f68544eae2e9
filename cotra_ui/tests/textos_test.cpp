// Row texts, row visibility and the name-list rules, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cotra_ui/app.hpp"

namespace cotra_ui {
namespace {

using cotra::CambioCelda;
using cotra::EstadoFila;
using cotra::FilaComparada;
using tabro::ValorCelda;

// The compared columns the rows below name their changes by.
const cotra::ResultadoComparacion& columnas() {
    // The first value of each CambioCelda below is a position in this list, so the order matters:
    // 0 is "Precio", 4 is "Pi", 5 is "B". Add new names at the end, or the existing rows change
    // column.
    static const cotra::ResultadoComparacion r = [] {
        cotra::ResultadoComparacion x;
        x.columnas_comparadas = {"Precio", "Estado", "X", "N", "Pi", "B"};
        return x;
    }();
    return r;
}

FilaComparada fila_modificada() {
    FilaComparada f;
    // The key contains "PRECIOX", which no column name or value does, so a search for "precIOX"
    // can match this row by its key alone.
    f.clave = "SKU-PRECIOX-1";
    f.estado = EstadoFila::Modificada;
    f.fila_base = 0;
    f.fila_comparada = 0;
    // The last two values are the difference, 12.5 - 10 = 2.5, and its share of the base, 2.5 / 10
    // = 25 %. The summary prints the first as "(+2.50)" and leaves out the second.
    f.cambios.push_back(CambioCelda{0, ValorCelda::numero(10), ValorCelda::numero(12.5), 2.5, 25.0});
    // A text change has no difference, so its summary ends after the new value, without
    // parentheses.
    f.cambios.push_back(CambioCelda{1, ValorCelda::texto("Activo"), ValorCelda::texto("Baja"), {}, {}});
    return f;
}

TEST(CotraTextosFila, ResumenDeCambios) {
    EXPECT_EQ(resumen_cambios_fila(columnas(), fila_modificada()), "Precio: 10 -> 12.5 (+2.50) | Estado: Activo -> Baja");
    FilaComparada sin_base;
    sin_base.estado = EstadoFila::Modificada;
    // A missing base value prints as nothing, which leaves two spaces before the arrow.
    sin_base.cambios.push_back(CambioCelda{2, std::nullopt, ValorCelda::numero(1), {}, {}});
    EXPECT_EQ(resumen_cambios_fila(columnas(), sin_base), "X:  -> 1");
    FilaComparada cero;
    // A difference of 0.0 is still a difference and prints "(+0.00)"; only an empty one drops the
    // parentheses. The row's state stays at its default, yet the change is listed.
    cero.cambios.push_back(CambioCelda{3, ValorCelda::numero(3), ValorCelda::numero(3), 0.0, {}});
    EXPECT_EQ(resumen_cambios_fila(columnas(), cero), "N: 3 -> 3 (+0.00)");
    struct Caso {
        EstadoFila estado;
        const char* texto;
    };
    // With no changes to list, the state picks the sentence; a modified row without changes gives
    // an empty text.
    for (const Caso c : {Caso{EstadoFila::Identica, "Sin diferencias en columnas comunes"},
                         Caso{EstadoFila::EliminadaSoloA, "Presente en Base A; ausente en Comparada B"},
                         Caso{EstadoFila::NuevaSoloB, "Registro agregado en Comparada B; ausente en Base A"},
                         Caso{EstadoFila::Modificada, ""}}) {
        FilaComparada f;
        f.clave = "k";
        f.estado = c.estado;
        EXPECT_EQ(resumen_cambios_fila(columnas(), f), c.texto);
    }
    // The state is not set: the expected "Idéntica" relies on Identica being the default. The key
    // must keep its leading zeros.
    FilaComparada identica;
    identica.clave = "00208";
    EXPECT_EQ(resumen_fila_portapapeles(columnas(), identica), "00208\tIdéntica\tSin diferencias en columnas comunes");
}

TEST(CotraTextosFila, VisibilidadPorFiltroYBusqueda) {
    const FilaComparada f = fila_modificada();
    FilaComparada identica;
    identica.clave = "abc";
    FilaComparada numero;
    numero.estado = EstadoFila::Modificada;
    numero.clave = "n";
    numero.cambios.push_back(CambioCelda{4, ValorCelda::numero(3.14159), ValorCelda::numero(2.0), {}, {}});
    FilaComparada booleano;
    booleano.estado = EstadoFila::Modificada;
    // With no key and no compared value, only the column name "B" or the base value's text can
    // match a search.
    booleano.cambios.push_back(CambioCelda{5, ValorCelda::booleano(true), std::nullopt, {}, {}});
    struct Caso {
        const FilaComparada* fila;
        FiltroFilas filtro;
        const char* busqueda;
        bool visible;
    };
    // Numbers are searched by their two-decimal text: 3.14159 is found by "3.14" but not by
    // "3.141". A search of blanks filters nothing, and letter case is ignored.
    const Caso casos[] = {
        {&f, FiltroFilas::SoloDiferencias, "", true},
        {&identica, FiltroFilas::SoloDiferencias, "", false},
        {&identica, FiltroFilas::Identicas, "   ", true},
        {&f, FiltroFilas::Todas, "PRECIO", true},
        {&f, FiltroFilas::Todas, "precIOX", true},
        {&f, FiltroFilas::Todas, "baja", true},
        {&f, FiltroFilas::Todas, "inexistente", false},
        {&f, FiltroFilas::SoloEnBase, "", false},
        {&numero, FiltroFilas::Todas, "3.14", true},
        {&numero, FiltroFilas::Todas, "3.141", false},
        {&numero, FiltroFilas::Todas, "2", true},
        {&booleano, FiltroFilas::Todas, "verdadero", true},
        // A column's name finds the rows changed in that column only.
        {&numero, FiltroFilas::Todas, "PI", true},
        {&f, FiltroFilas::Todas, "pi", false},
        {&identica, FiltroFilas::Todas, "precio", false},
        {&f, FiltroFilas::Todas, "stado", true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(fila_visible(c.filtro, preparar_busqueda(c.busqueda), columnas(), *c.fila), c.visible)
            << c.busqueda << " / " << static_cast<int>(c.filtro);
    }
}

TEST(CotraTextosFila, TextoDeCeldaPorColumna) {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias("t", {"Precio", "Otra"}, 2, tabro::TipoColumna::Automatico, "$");
    t.establecer_celda(0, 0, "12.5");
    struct Caso {
        std::optional<std::size_t> fila;
        const char* columna;
        const char* texto;
    };
    // The column is found despite case and outer spaces. A row past the two that exist, no row at
    // all and an unknown column each give the dash.
    for (const Caso c : {Caso{0, "precio ", "12.50"}, Caso{5, "Precio", "—"}, Caso{std::nullopt, "Precio", "—"},
                         Caso{0, "falta", "—"}}) {
        EXPECT_EQ(texto_celda_columna(t, c.fila, c.columna), c.texto) << c.columna;
    }
}

TEST(CotraListasNombres, ColumnasIgnoradasYClave) {
    EXPECT_EQ(dividir_columnas_ignoradas(" a, ,b ,,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(dividir_columnas_ignoradas("").empty());
    // Blank pieces are dropped, but repeated names are kept.
    EXPECT_EQ(dividir_columnas_ignoradas("x,x"), (std::vector<std::string>{"x", "x"}));

    std::vector<std::string> clave = {"sku", "SKU", "id"};
    // Every spelling that matches goes, not just the first.
    quitar_nombre_sin_mayusculas(clave, "Sku");
    EXPECT_EQ(clave, std::vector<std::string>{"id"});
    std::vector<std::string> nombres = {"ID", "x", " id"};
    // A name stays only if both lists have it, whatever its case: "x" is missing from the second.
    // The survivor keeps its own spelling, "ID".
    conservar_nombres_en_ambas(nombres, {"id", "x"}, {"Id"});
    EXPECT_EQ(nombres, std::vector<std::string>{"ID"});
}

TEST(CotraListasNombres, ToleranciaLimitada) {
    struct Caso {
        double entrada, salida;
    };
    // The range is 0 to 1000. NaN needs its own case because every ordered comparison with it is
    // false, so a plain clamp would let it through.
    for (const Caso c : {Caso{-1.0, 0.0}, Caso{5000.0, 1000.0}, Caso{0.001, 0.001},
                         Caso{std::numeric_limits<double>::quiet_NaN(), 0.0},
                         Caso{std::numeric_limits<double>::infinity(), 1000.0}}) {
        EXPECT_EQ(limitar_tolerancia(c.entrada), c.salida) << c.entrada;
    }
}

}  // namespace
}  // namespace cotra_ui
