// Calculated fields and folios: the expression language over a record, how results are
// written, the two passes, and the next folio of a field.
#include "velto_planca_core/modelo.hpp"

#include "formularios_prueba.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace planca {
namespace {

using tabro::ValorCelda;

// Checks calculated fields and folio proposals against documents built from small templates. A
// field's index is also the index of its value in the record, and formulas name other fields by
// column or id. calcular_formulas rewrites the record in place and leaves the old value where a
// formula fails, while siguiente_folio reads the stored rows and returns an empty optional when
// nothing can follow. Each table case builds its own document, so no case depends on an earlier
// one.
CampoFormulario campo_con_formula(std::string columna, TipoCampo tipo, std::string formula = "") {
    CampoFormulario c = prueba::campo(std::move(columna), tipo);
    c.formula_calculo = std::move(formula);
    return c;
}

TEST(FormulasCalculadas, ExpresionesYResultados) {
    // Stands in the result cell beforehand, so a formula that fails (the text stays) can be told
    // from one that gives 0.
    const std::string previo = "previo";
    struct Caso {
        std::string formula;
        TipoCampo tipo;
        Registro valores;  // Cantidad, Precio, Piezas
        std::string resultado;
    };
    // 200 nested parentheses must evaluate and 300 must fail, so the depth limit lies between
    // them. The case with 100000 minus signs shows that chained signs are bounded too, not only
    // parentheses.
    const std::string hondo = std::string(200, '(') + "1" + std::string(200, ')');
    const std::string demasiado_hondo = std::string(300, '(') + "1" + std::string(300, ')');
    // Empty or non-numeric operands count as 0, but an unknown column fails. A divisor of
    // 0.0000000000001 is refused like 0, while 0.000000000001 still divides. Results near a whole
    // number lose their decimals in a Numero field, so 7.0000000004 gives 7, but Moneda writes
    // 7.00; at 1000000000000 the decimals come back. 1e200 is read from a cell, though a literal
    // such as 1.5e3 is refused, and its square overflows, so the old text stays.
    const std::vector<Caso> casos = {
        {"=[Cantidad] * [Precio]", TipoCampo::Moneda, {"3", "$1,250.50", ""}, "3751.50"},
        {"[Cantidad]*[Precio]", TipoCampo::Numero, {"", "5", ""}, "0"},
        {"[Cantidad]*[Precio]", TipoCampo::Numero, {"3", "n/a", ""}, "0"},
        {"10 - 2 - 3", TipoCampo::Numero, {}, "5"},
        {"8 / 4 / 2", TipoCampo::Numero, {}, "1"},
        {"2 + 3 * 4", TipoCampo::Numero, {}, "14"},
        {"-(2 + 3)", TipoCampo::Numero, {}, "-5"},
        {"+5 + ++5 - --5", TipoCampo::Numero, {}, "5"},
        {"  =  2 *\u00A03 ", TipoCampo::Numero, {}, "6"},
        {"(2 + 3", TipoCampo::Numero, {}, previo},
        {"[Precio] / [Piezas]", TipoCampo::Numero, {"", "10", "0"}, previo},
        {"[Precio] / [Piezas]", TipoCampo::Numero, {"", "10", "0.0000000000001"}, previo},
        {"[Precio] / [Piezas]", TipoCampo::Numero, {"", "10", "0.000000000001"}, "10000000000000.00"},
        {"1.5e3", TipoCampo::Numero, {}, previo},
        {"1,5", TipoCampo::Numero, {}, previo},
        {"1.2.3", TipoCampo::Numero, {}, previo},
        {".", TipoCampo::Numero, {}, previo},
        {"[precio] + [ id_piezas ]", TipoCampo::Numero, {"", "2", "3"}, "5"},
        {"[Descuento]", TipoCampo::Numero, {}, previo},
        {"[Precio", TipoCampo::Numero, {}, previo},
        {"", TipoCampo::Numero, {}, previo},
        {"7.0000000004", TipoCampo::Numero, {}, "7"},
        {"7.0000000004", TipoCampo::Moneda, {}, "7.00"},
        {"2.5", TipoCampo::Numero, {}, "2.50"},
        {"-0.5", TipoCampo::Numero, {}, "-0.50"},
        {"1234.567", TipoCampo::Numero, {}, "1234.57"},
        {"1000000000000", TipoCampo::Numero, {}, "1000000000000.00"},
        {"1 / 3", TipoCampo::Numero, {}, "0.33"},
        {"0.125", TipoCampo::Numero, {}, "0.12"},
        {"[Cantidad] * [Cantidad]", TipoCampo::Numero, {"1e200", "", ""}, previo},
        {hondo, TipoCampo::Numero, {}, "1"},
        {demasiado_hondo, TipoCampo::Numero, {}, previo},
        {std::string(100000, '-') + "1", TipoCampo::Numero, {}, previo},
    };
    for (const Caso& c : casos) {
        PlantillaFormulario p;
        // The section sits at index 4, past the end of the four-value record, and carries a
        // formula of its own; the size check below proves that it adds no value.
        p.campos = {campo_con_formula("Cantidad", TipoCampo::Numero), campo_con_formula("Precio", TipoCampo::Moneda),
                    campo_con_formula("Piezas", TipoCampo::Numero), campo_con_formula("Total", c.tipo, c.formula),
                    campo_con_formula("S", TipoCampo::Seccion, "1 + 1")};
        const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
        // Pads the three inputs with empty text, so that the sentinel always lands at index 3, the
        // place of Total.
        Registro r = c.valores;
        r.resize(3);
        r.push_back(previo);
        d.calcular_formulas(r);
        EXPECT_EQ(r[3], c.resultado) << c.formula.substr(0, 60);
        EXPECT_EQ(r.size(), 4U);
    }

    // The value and where reading stopped.
    const ProyectoVplc vacio;
    // Reading stops at the x, index 6, after the blank that follows the 3. Success therefore
    // doesn't mean that the whole text was read: a caller that needs this must compare the
    // position with the length.
    const auto r = evaluar_formula_campo("2 + 3 x", vacio, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->valor, 5.0);
    EXPECT_EQ(r->posicion, 6U);
}

TEST(FormulasCalculadas, DosPasadas) {
    PlantillaFormulario p;
    // A depends on B, which comes after it. The first pass gives A = 0 + 1 = 1 and B = 5 * 2 = 10,
    // and the second gives A = 10 + 1 = 11.
    p.campos = {campo_con_formula("A", TipoCampo::Numero, "[B] + 1"), campo_con_formula("B", TipoCampo::Numero, "[C] * 2"),
                campo_con_formula("C", TipoCampo::Numero)};
    const ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    Registro r = {"0", "0", "5"};
    d.calcular_formulas(r);
    EXPECT_EQ(r, (Registro{"11", "10", "5"}));
    // A field past the end of the record gets nothing.
    Registro corto = {"x"};
    // B lies outside this record and reads as 0, so A becomes 1.
    d.calcular_formulas(corto);
    EXPECT_EQ(corto, (Registro{"1"}));
}

TEST(FormulasCalculadas, SiguienteFolio) {
    // An absent prefix and an empty one differ: with no rows the first gives REG-001 and the
    // second 001.
    struct Caso {
        std::vector<ValorCelda> filas;
        std::string valor_defecto;
        std::optional<std::string> prefijo;
        std::optional<std::string> folio;
    };
    const auto t = [](std::string_view s) { return ValorCelda::texto(s); };
    const ValorCelda v;
    const std::optional<std::string> nada;
    // The last filled cell gives the prefix, and the highest number under that prefix, in any
    // case, gives the count: reg-0008 then REG-0007 makes REG-0009. Zeros keep the width, which
    // grows when needed, as from A-99 to A-100. With no filled cell the default is the base, and
    // without a default the row count plus one is used, so 41 empty rows make 042.
    // 18446744073709551615 is the largest unsigned 64-bit value, so nothing can follow it.
    const std::vector<Caso> casos = {
        {{t("REQ-2024-008"), t("REQ-2024-009"), v, t("  ")}, "", nada, "REQ-2024-010"},
        {{t("A-99")}, "", nada, "A-100"},
        {{t("ABC")}, "", nada, nada},
        {{t("reg-0008"), t("REG-0007")}, "", nada, "REG-0009"},
        {{}, "", nada, "REG-001"},
        {std::vector<ValorCelda>(41), "", "OC-", "OC-042"},
        {std::vector<ValorCelda>(1200), "", nada, "REG-1201"},
        {{}, "", "", "001"},
        {{}, "REG-001", nada, "REG-002"},
        {{v, v}, " F-9 ", nada, "F-10"},
        {{ValorCelda::numero(41)}, "", nada, "42"},
        {{t(" 007 ")}, "", nada, "008"},
        {{t("A-18446744073709551615")}, "", nada, nada},
        {{t("A-18446744073709551615"), t("A-18446744073709551614")}, "", nada, nada},
        {{t("A-18446744073709551616")}, "", nada, nada},
        {{t("A-18446744073709551613"), t("a-18446744073709551614"), t("A-18446744073709551613")}, "", nada,
         "A-18446744073709551615"},
    };
    for (const Caso& c : casos) {
        PlantillaFormulario p;
        CampoFormulario f = campo_con_formula("Folio", TipoCampo::FolioCodigo);
        f.valor_defecto = c.valor_defecto;
        f.patron_prefijo = c.prefijo;
        p.campos = {campo_con_formula("Otro", TipoCampo::TextoCorto), f};
        ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
        for (const ValorCelda& celda : c.filas) d.registros.filas.push_back({ValorCelda::texto("x"), celda});
        EXPECT_EQ(d.siguiente_folio(1, d.registros), c.folio) << c.filas.size() << " rows, default " << c.valor_defecto;
        // Index 0 is a plain text field and index 2 is past the last field; neither gets a folio.
        EXPECT_EQ(d.siguiente_folio(0, d.registros), nada);
        EXPECT_EQ(d.siguiente_folio(2, d.registros), nada);
    }
    // Without the field's column the default is the base and nothing is compared.
    PlantillaFormulario p;
    CampoFormulario f = campo_con_formula("Folio", TipoCampo::FolioCodigo);
    f.valor_defecto = "X-1";
    p.campos = {f};
    ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    d.registros.encabezados = {"Otra"};
    d.registros.filas.push_back({ValorCelda::texto("X-2")});
    // Had the stored X-2 been compared, the answer would be X-3.
    EXPECT_EQ(d.siguiente_folio(0, d.registros), "X-2");
}

}  // namespace
}  // namespace planca
