// Display texts of the formula engine's errors.
#include "tabro_engine/errores.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

// Builds formula errors through their factory functions and compares the text of mensaje() with
// the full Spanish sentence, so a changed word, accent or quote fails here.
TEST(ErrorFormula, CadaVarianteMuestraSuTexto) {
    // Names and details go into the text exactly as given, without escaping: Ventas.[Total] is
    // wrapped in one more pair of brackets and shows as '[Ventas.[Total]]'.
    const struct {
        ErrorFormula error;
        std::string_view esperado;
    } casos[] = {
        {ErrorFormula::sintaxis("Falta paréntesis de cierre ')'."),
         "Error de sintaxis en fórmula: Falta paréntesis de cierre ')'."},
        {ErrorFormula::columna_no_encontrada("Precio"), "Columna no encontrada: '[Precio]'"},
        {ErrorFormula::columna_no_encontrada("Ventas.[Total]"), "Columna no encontrada: '[Ventas.[Total]]'"},
        {ErrorFormula::funcion_desconocida("MIFUNCION"), "Función desconocida: 'MIFUNCION'"},
        {ErrorFormula::argumentos_invalidos("La división requiere valores numéricos."),
         "Argumentos inválidos: La división requiere valores numéricos."},
        {ErrorFormula::division_por_cero(), "División por cero en fórmula"},
        {ErrorFormula::json_receta("EOF while parsing a value at line 1 column 0"),
         "Error al procesar JSON de receta: EOF while parsing a value at line 1 column 0"},
        {ErrorFormula::io_receta("permiso denegado"), "Error de entrada/salida en receta: permiso denegado"},
        {ErrorFormula::referencia_circular("[A] -> [B] -> [A]"), "Referencia circular en fórmula: [A] -> [B] -> [A]"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.error.mensaje(), c.esperado);
}

// The expected text comes from the table error itself, so its wording can change freely; what
// fails here is a prefix, such as the ones the formula's own errors carry, put before it.
TEST(ErrorFormula, ErrorDeTablaSeMuestraSinPrefijo) {
    const ErrorTabla tabla = ErrorTabla::operacion_invalida("La columna no existe.");
    EXPECT_EQ(ErrorFormula::de_tabla(tabla).mensaje(), tabla.mensaje());
}

}  // namespace
}  // namespace tabro
