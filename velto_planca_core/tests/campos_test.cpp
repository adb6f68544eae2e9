// Fields and kinds: the column a kind owns, a new record's text, and the conversions between
// a field's text and a records cell.
#include "velto_planca_core/modelo.hpp"

#include "formularios_prueba.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planca {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

using prueba::campo;

// The column name is fixed at "C" because the checks that use this look only at the kind and at
// its default text.
CampoFormulario con_defecto(TipoCampo tipo, std::string defecto) {
    CampoFormulario c = campo("C", tipo);
    c.valor_defecto = std::move(defecto);
    return c;
}

TEST(CamposFormulario, DeTextoACelda) {
    const ValorCelda vacia;
    struct Caso {
        TipoCampo tipo;
        std::string texto;
        ValorCelda celda;
    };
    // Text is trimmed before it is judged. A Numero that does not parse is kept as text, so "doce"
    // is not lost, while blanks give the empty cell. Moneda drops the sign, the grouping comma and
    // the code, so "$ 1,250.50 MXN" becomes 1250.5. A Casilla gives a boolean even for an empty
    // text, and a word it does not recognise is false. Letter case is ignored for ASCII only,
    // which is why "SI" is true and "SÍ" is not. FolioCodigo stays text, or "007" would lose its
    // zeros.
    const std::vector<Caso> casos = {
        {TipoCampo::Numero, " 12.5 ", ValorCelda::numero(12.5)},
        {TipoCampo::Numero, "doce", ValorCelda::texto("doce")},
        {TipoCampo::Numero, "   ", vacia},
        {TipoCampo::Moneda, "$ 1,250.50 MXN", ValorCelda::numero(1250.5)},
        {TipoCampo::Escala, "4", ValorCelda::numero(4)},
        {TipoCampo::Casilla, "1", ValorCelda::booleano(true)},
        {TipoCampo::Casilla, "SI", ValorCelda::booleano(true)},
        {TipoCampo::Casilla, "True", ValorCelda::booleano(true)},
        {TipoCampo::Casilla, " sí ", ValorCelda::booleano(true)},
        {TipoCampo::Casilla, "SÍ", ValorCelda::booleano(false)},
        {TipoCampo::Casilla, "yes", ValorCelda::booleano(false)},
        {TipoCampo::Casilla, "0", ValorCelda::booleano(false)},
        {TipoCampo::Casilla, "", ValorCelda::booleano(false)},
        {TipoCampo::TextoCorto, "  palabra  ", ValorCelda::texto("palabra")},
        {TipoCampo::Fecha, "2024-01-31", ValorCelda::texto("2024-01-31")},
        {TipoCampo::FolioCodigo, "007", ValorCelda::texto("007")},
        {TipoCampo::Seccion, "texto", vacia},
        {TipoCampo::NotaInformativa, "texto", vacia},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campo("Valor", c.tipo).celda_desde_texto(c.texto), c.celda) << nombre_variante(c.tipo) << " '" << c.texto << "'";
}

TEST(CamposFormulario, DeFilaATexto) {
    const std::vector<std::string> encabezados = {"Otra", "NOMBRE", "Activo", "Corta"};
    struct Caso {
        CampoFormulario campo;
        tabro::Fila fila;
        std::string texto;
    };
    const ValorCelda v;
    // The column is found by its header with blanks trimmed and case ignored, so " nombre " reads
    // the cell under "NOMBRE" at index 1. A boolean is written "Verdadero" for a text field but
    // "true" or "false" for a Casilla, which also accepts texts and numbers in the cell. A missing
    // column and a kind without a column give the empty text.
    const std::vector<Caso> casos = {
        {campo(" nombre ", TipoCampo::TextoCorto), {v, ValorCelda::texto("Ana")}, "Ana"},
        {campo("nombre", TipoCampo::Numero), {v, ValorCelda::numero(1250.5)}, "1250.5"},
        {campo("Activo", TipoCampo::TextoCorto), {v, v, ValorCelda::booleano(true)}, "Verdadero"},
        {campo("Activo", TipoCampo::Casilla), {v, v, ValorCelda::booleano(false)}, "false"},
        {campo("Activo", TipoCampo::Casilla), {v, v, ValorCelda::texto("sí")}, "true"},
        {campo("Activo", TipoCampo::Casilla), {v, v, ValorCelda::numero(1)}, "true"},
        {campo("Activo", TipoCampo::Casilla), {v, v, ValorCelda::texto("x")}, "false"},
        {campo("Activo", TipoCampo::Casilla), {v, v, ValorCelda::texto(" si")}, "false"},  // not trimmed
        {campo("Corta", TipoCampo::TextoCorto), {v, v, v}, ""},                              // row too short
        {campo("Ausente", TipoCampo::TextoCorto), {v, v, v, v}, ""},
        {campo("Otra", TipoCampo::Seccion), {ValorCelda::texto("x")}, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.campo.texto_desde_fila(encabezados, c.fila), c.texto) << c.campo.columna_destino;
}

TEST(CamposFormulario, ColumnasYValorInicialPorTipo) {
    PlantillaFormulario p;
    p.campos = {campo("Nombre", TipoCampo::TextoCorto), campo("S", TipoCampo::Seccion), campo("Edad", TipoCampo::Numero),
                campo("N", TipoCampo::NotaInformativa)};
    EXPECT_EQ(p.encabezados(), (std::vector<std::string>{"Nombre", "Edad"}));
    EXPECT_EQ(p.tipos_columnas(), (std::vector<TipoColumna>{TipoColumna::Texto, TipoColumna::Numero}));
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // The new record has one entry for each field, including the two without a column, so its size
    // is 4 although the table has 2 columns.
    EXPECT_EQ(d.registro_por_defecto().size(), 4U);

    // Indexed by the numeric value of TipoCampo, so a kind inserted in the enum needs its entry
    // here at the same position.
    const TipoColumna esperados[kCantidadTiposCampo] = {
        TipoColumna::Texto,  TipoColumna::Texto,    TipoColumna::Numero, TipoColumna::Moneda, TipoColumna::Fecha,
        TipoColumna::Texto,  TipoColumna::Booleano, TipoColumna::Texto,  TipoColumna::Numero, TipoColumna::Texto,
        TipoColumna::Texto,  TipoColumna::Texto,    TipoColumna::Texto,  TipoColumna::Texto};
    for (std::size_t i = 0; i < kCantidadTiposCampo; ++i) {
        const auto t = static_cast<TipoCampo>(i);
        EXPECT_EQ(tipo_columna(t), esperados[i]) << nombre_variante(t);
        // Values 12 and 13 are Seccion and NotaInformativa. They own no column, yet tipo_columna
        // still answers Texto for them.
        EXPECT_EQ(agrega_columna(t), i < 12) << nombre_variante(t);
    }

    // A blank default of a Casilla turns into "false", but the other defaults are passed on
    // untrimmed; the trimming happens later, when the text becomes a cell.
    EXPECT_EQ(con_defecto(TipoCampo::Casilla, "  ").valor_inicial(), "false");
    EXPECT_EQ(con_defecto(TipoCampo::Casilla, " sí ").valor_inicial(), " sí ");
    EXPECT_EQ(con_defecto(TipoCampo::Casilla, " sí ").celda_desde_texto(" sí "), ValorCelda::booleano(true));
    EXPECT_EQ(con_defecto(TipoCampo::TextoCorto, " x ").valor_inicial(), " x ");
    EXPECT_EQ(con_defecto(TipoCampo::Seccion, "x").valor_inicial(), "");

    // A new field starts at 20, 20, unlike one read from a document without positions, which gets
    // 0, 0.
    const CampoFormulario nuevo = CampoFormulario::por_defecto();
    EXPECT_EQ(nuevo.id, "campo");
    EXPECT_EQ(nuevo.etiqueta, "Nuevo campo");
    EXPECT_EQ(nuevo.pos_x, 20.0F);
    EXPECT_EQ(nuevo.pos_y, 20.0F);
}

}  // namespace
}  // namespace planca
