// A form built from a table read from elsewhere: field kinds from the header, the column's
// type and its values, option lists from few distinct values, ids from headers, and the
// first field required and unique.
#include <gtest/gtest.h>

#include "tablas_prueba.hpp"
#include "velto_planca_core/modelo.hpp"

namespace {

using planca::TipoCampo;
using tabro::TipoColumna;
using tabro::ValorCelda;

// Each case is a table of one column, so the form has a single field whose kind, options and width
// can be checked alone. A telling header or column type takes precedence over the values: Folio
// with A, B, A stays a code field and Notas with a, b, a stays long text, both without options.
TEST(TablaExterna, TipoPorEncabezadoYValores) {
    struct Caso {
        const char* nombre;
        std::string encabezado;
        TipoColumna tipo;
        std::vector<ValorCelda> celdas;
        TipoCampo esperado;
        std::vector<std::string> opciones;
    };
    const auto n = [](double x) { return ValorCelda::numero(x); };
    const auto t = [](const char* s) { return ValorCelda::texto(s); };
    const auto b = [](bool v) { return ValorCelda::booleano(v); };
    // Blanks are ignored: 1, blank text, empty and 4 still give a number field. Text becomes a
    // list only with more than one and at most eight distinct values, and enough rows: four rows
    // holding three values qualify, two rows holding two do not. Options keep the order of first
    // appearance, and numbers enter as their text, so 1, 2, x, 1 gives "1", "2", "x".
    const std::vector<Caso> casos = {
        {"números y blancos",
         "Cantidad",
         TipoColumna::Automatico,
         {n(1), t("  "), ValorCelda::vacia(), n(4)},
         TipoCampo::Numero,
         {}},
        {"booleanos",
         "Activo",
         TipoColumna::Automatico,
         {b(true), b(false), ValorCelda::vacia()},
         TipoCampo::Casilla,
         {}},
        {"mezcla a opciones",
         "Valor",
         TipoColumna::Automatico,
         {n(1), n(2), t("x"), n(1)},
         TipoCampo::ListaOpciones,
         {"1", "2", "x"}},
        {"opciones en orden",
         "Región",
         TipoColumna::Texto,
         {t("Norte"), t("Sur"), t("Norte"), t("Este")},
         TipoCampo::ListaOpciones,
         {"Norte", "Sur", "Este"}},
        {"dos filas", "Región", TipoColumna::Texto, {t("Norte"), t("Sur")}, TipoCampo::TextoCorto, {}},
        {"un valor", "Región", TipoColumna::Texto, {t("Norte"), t("Norte"), t("Norte")}, TipoCampo::TextoCorto, {}},
        {"nueve valores",
         "Región",
         TipoColumna::Texto,
         {t("a"), t("b"), t("c"), t("d"), t("e"), t("f"), t("g"), t("h"), t("i")},
         TipoCampo::TextoCorto,
         {}},
        {"ocho valores",
         "Región",
         TipoColumna::Texto,
         {t("a"), t("b"), t("c"), t("d"), t("e"), t("f"), t("g"), t("h")},
         TipoCampo::ListaOpciones,
         {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"encabezado de folio", "Folio", TipoColumna::Texto, {t("A"), t("B"), t("A")}, TipoCampo::FolioCodigo, {}},
        {"moneda", "Importe", TipoColumna::Moneda, {n(1), n(2), n(1)}, TipoCampo::Moneda, {}},
        {"notas", "Notas", TipoColumna::Texto, {t("a"), t("b"), t("a")}, TipoCampo::TextoLargo, {}},
    };
    for (const Caso& c : casos) {
        std::vector<tabro::Fila> filas;
        // Every cell becomes a row of its own, so the cells listed in a case also set its row
        // count, on which the list rule depends.
        for (const ValorCelda& v : c.celdas) filas.push_back(tabro::Fila{v});
        auto d =
            planca::ProyectoVplc::desde_tabla_externa("T", ::prueba::tabla("t.csv", {c.encabezado}, filas, {c.tipo}));
        // Fatal, because the checks below index the first field.
        ASSERT_EQ(d.plantilla.campos.size(), 1u) << c.nombre;
        EXPECT_EQ(d.plantilla.campos[0].tipo, c.esperado) << c.nombre;
        EXPECT_EQ(d.plantilla.campos[0].opciones, c.opciones) << c.nombre;
        EXPECT_EQ(d.plantilla.campos[0].ancho_completo, c.esperado == TipoCampo::TextoLargo) << c.nombre;
    }
}

TEST(TablaExterna, IdsRequeridoYDocumento) {
    // The headers cover each way an id is formed: letters go to lower case, while a space or a
    // non-ASCII letter becomes an underscore, so "ÁREA 2" gives "_rea_2". A header with no ASCII
    // letter or digit, such as "_" or "¿?", takes its zero-based position instead: campo_2,
    // campo_3.
    const tabro::TablaDatos tabla = ::prueba::tabla_de_textos(
        "datos.csv", {"Código Postal", "Nombre", "_", "¿?", "ÁREA 2", "_x_"}, {{"1", "a", "b", "c", "d", "e"}});
    const auto d = planca::ProyectoVplc::desde_tabla_externa("datos", tabla);
    const std::vector<std::string> ids = {"c_digo_postal", "nombre", "campo_2", "campo_3", "_rea_2", "_x_"};
    ASSERT_EQ(d.plantilla.campos.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const planca::CampoFormulario& c = d.plantilla.campos[i];
        EXPECT_EQ(c.id, ids[i]);
        // Only the id is normalised; the label and the target column keep the header exactly,
        // which ties the field to its column.
        EXPECT_EQ(c.etiqueta, tabla.encabezados[i]);
        EXPECT_EQ(c.columna_destino, tabla.encabezados[i]);
        // The first column acts as the key of the table: it alone must be filled in and refuses
        // repeated values.
        EXPECT_EQ(c.obligatorio, i == 0);
        EXPECT_EQ(c.permitir_duplicado, i != 0);
    }
    // The form takes its name from the first argument, while the records keep the file name of the
    // source table.
    EXPECT_EQ(d.plantilla.nombre, "datos");
    EXPECT_EQ(d.plantilla.categoria, "Importado");
    EXPECT_EQ(d.plantilla.descripcion, "Formulario generado automáticamente desde una tabla existente.");
    EXPECT_EQ(d.plantilla.visual, planca::ConfigVisualForm::por_defecto());
    EXPECT_EQ(d.registros.filas.size(), 1u);
    EXPECT_EQ(d.registros.nombre_archivo, "datos.csv");
}

}  // namespace
