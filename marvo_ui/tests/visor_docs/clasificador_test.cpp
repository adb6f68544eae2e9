/*
 * Checks how a document's body is split, line by line, into the elements the viewer draws.
 * Markdown and legal texts have separate classifiers that return the same element type. Most
 * Markdown results are compared as whole lists, so kind, text, table rows and block number must
 * all agree. Tables and code share one block counter that starts at 1; other elements keep 0.
 */
#include "marvo_ui/clasificador_docs.hpp"

#include <gtest/gtest.h>

namespace marvo {
namespace {

using T = TipoElementoDoc;
using Filas = std::vector<std::vector<std::string>>;

ElementoDoc el(T tipo, std::string texto = {}, Filas filas = {}, int bloque = 0) {
    return ElementoDoc{tipo, std::move(texto), std::move(filas), bloque};
}

TEST(Clasificador, LineasYSusElementos) {
    struct Caso {
        std::string_view nombre;
        std::string_view cuerpo;
        std::vector<ElementoDoc> esperado;
    };
    // A table needs a separator row of dashes under its header, and that row yields no cells.
    // Short rows are kept short, not padded. An unclosed fence runs to the end of the text, and
    // code keeps its indentation.
    const Caso casos[] = {
        {"valla sin cerrar", "```\n  uno\ndos", {el(T::Codigo, "  uno\ndos", {}, 1)}},
        {"valla con lenguaje", "```python\nx = 1\n```\ndespués",
         {el(T::Codigo, "x = 1", {}, 1), el(T::Parrafo, "después")}},
        {"separador con dos puntos", "| a | b |\n|:---:|---:|\n| 1 | 2 |",
         {el(T::Tabla, {}, {{"a", "b"}, {"1", "2"}}, 1)}},
        {"tuberías sin guiones", "| a | b |\n| 1 | 2 |", {el(T::Parrafo, "| a | b |"), el(T::Parrafo, "| 1 | 2 |")}},
        {"cabecera en negrita y acentos graves", "| **Campo** | `tipo` |\n|---|---|",
         {el(T::Tabla, {}, {{"Campo", "tipo"}}, 1)}},
        {"filas cortas y ||x|", "| a | b | c |\n|---|---|---|\n| 1 |\n||x|",
         {el(T::Tabla, {}, {{"a", "b", "c"}, {"1"}, {"x"}}, 1)}},
        {"#### x", "#### x", {el(T::Parrafo, "#### x")}},
        {"#x", "#x", {el(T::Parrafo, "#x")}},
        {"títulos", "# Uno\n## Dos\n### Tres", {el(T::Titulo1, "Uno"), el(T::Titulo2, "Dos"), el(T::Titulo3, "Tres")}},
        {"----", "----", {el(T::Parrafo, "----")}},
        {"---", "  ---  ", {el(T::Regla)}},
        {"viñeta sangrada", "    - hijo\n* otra", {el(T::Vineta, "hijo"), el(T::Vineta, "otra")}},
        {"negrita y acentos graves quitados", "**Nota:** usa `SUMA` y *cursiva*_",
         {el(T::Parrafo, "Nota: usa SUMA y *cursiva*_")}},
        {"cita y marcadores solos", "> cita\n>\n#", {el(T::Cita, "cita"), el(T::Parrafo, ">"), el(T::Parrafo, "#")}},
        {"en blanco y CRLF", "a\r\n\r\nb", {el(T::Parrafo, "a"), el(T::Espacio), el(T::Parrafo, "b")}},
        {"numerada", "1. Paso", {el(T::Parrafo, "1. Paso")}},
        {"formato", "%s%n {}", {el(T::Parrafo, "%s%n {}")}},
        {"vacío", "", {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(clasificar_markdown(c.cuerpo), c.esperado) << c.nombre;
}

TEST(Clasificador, BloquesNumeradosEnOrden) {
    // The blank line becomes element 1 but takes no block number, so the table and the two fences
    // are blocks 1, 2 and 3.
    const auto e = clasificar_markdown("| a |\n|---|\n\n```\nx\n```\n```\ny\n```");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].tipo, T::Tabla);
    EXPECT_EQ(e[0].bloque, 1);
    EXPECT_EQ(e[2].bloque, 2);
    EXPECT_EQ(e[3].bloque, 3);
}

TEST(Clasificador, MarcasYFilas) {
    // Double asterisks are removed from the left, so three leave one; underscores and links stay
    // as typed.
    EXPECT_EQ(quitar_marcas_en_linea("***a** `b` _c_ [d](e)"), "*a b _c_ [d](e)");
    // Runs of pipes at both ends add no cells, while the gap between two inner pipes stays as an
    // empty cell.
    EXPECT_EQ(dividir_fila_tabla("|| a |  | **b** |||"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(dividir_fila_tabla("|"), (std::vector<std::string>{""}));
}

TEST(Clasificador, LineasLegales) {
    struct Caso {
        std::string_view linea;
        T tipo;
    };
    // The cases tell a clause by a leading digit, after optional spaces, and a dot anywhere in the
    // line, so 7 alone is plain text.
    const Caso casos[] = {
        {"1.1 Objeto", T::LegalClausula}, {"  3. Uso", T::LegalClausula}, {"Art 2", T::LegalTexto},
        {"7", T::LegalTexto},            {"====", T::LegalSeparador},    {"", T::LegalTexto},
        {"2 términos, v1.0", T::LegalClausula},
    };
    for (const Caso& c : casos) {
        const auto e = clasificar_legal(c.linea);
        ASSERT_EQ(e.size(), c.linea.empty() ? 0u : 1u) << c.linea;
        if (!e.empty()) {
            EXPECT_EQ(e[0].tipo, c.tipo) << c.linea;
            EXPECT_EQ(e[0].texto, c.linea);
        }
    }
    const auto dos = clasificar_legal("a\n\nb");
    ASSERT_EQ(dos.size(), 3u);
    EXPECT_EQ(dos[1].texto, "");
}

// A long body is read in one pass: 50,000 table rows, then 20,000 fences.
TEST(Clasificador, CuerpoGrandeEnUnaPasada) {
    std::string cuerpo = "| a | b |\n|---|---|\n";
    for (int i = 0; i < 50000; ++i) cuerpo += "|x|y|\n";
    for (int i = 0; i < 20000; ++i) cuerpo += "```\n";
    const auto e = clasificar_markdown(cuerpo);
    // The 20,000 fences pair up into 10,000 empty code blocks after the one table, whose rows
    // include the header. The table is block 1, so the last block is 10,001.
    ASSERT_EQ(e.size(), 1u + 10000u);
    EXPECT_EQ(e[0].filas.size(), 50001u);
    EXPECT_EQ(e.back().bloque, 10001);
}

}  // namespace
}  // namespace marvo
