// XOR, the kind tests, SI_VACIO, ELEGIR and ENTRE.
#include "funciones_casos.hpp"

#include <gtest/gtest.h>

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// XOR is true for an odd count of true arguments, so three ones give true. Empty text is a value,
// not an empty cell: ES_VACIA('') is false and SI_VACIO stops at '' without reaching 'otro'.
// ELEGIR drops the fraction of its index before the range check, so 2.9 picks the second value.
// ENTRE includes its limits, and a boolean does not stand for 1 there: VERDADERO is not between 0
// and 2.
constexpr prueba::Caso kCasosLogica[] = {
    {"XOR(1, 1, 1)", "b:true"},
    {"XOR(1, 0)", "b:true"},
    {"XOR(1, 1)", "b:false"},
    {"XOR('no', 'falso')", "b:false"},
    {"XOR()", "e:Argumentos inválidos: XOR requiere al menos 1 argumento lógico."},
    {"ES_VACIA('')", "b:false"},
    {"ES_VACIA(VACIO)", "b:true"},
    {"ISBLANK()", "e:Argumentos inválidos: ES_VACIA requiere 1 argumento."},
    {"ES_NUMERO('12')", "b:false"},
    {"ES_NUMERO(12)", "b:true"},
    {"ES_TEXTO('12')", "b:true"},
    {"ES_TEXTO(VERDADERO)", "b:false"},
    {"SI_VACIO(VACIO, '', 'otro')", "t:"},
    {"COALESCE(VACIO, 7)", "n:7"},
    {"SI_VACIO()", "vacia"},
    {"ELEGIR(2, 'Bajo', 'Medio', 'Alto')", "t:Medio"},
    {"ELEGIR(2.9, 'a', 'b', 'c')", "t:b"},
    {"CHOOSE(1, VERDADERO)", "b:true"},
    {"ELEGIR(4, 'a', 'b', 'c')", "e:Argumentos inválidos: ELEGIR: índice 4 fuera de rango (1..=3)."},
    {"ELEGIR(0, 'a')", "e:Argumentos inválidos: ELEGIR: índice 0 fuera de rango (1..=1)."},
    {"ELEGIR(-2, 'a')", "e:Argumentos inválidos: ELEGIR: índice -2 fuera de rango (1..=1)."},
    {"ELEGIR('x', 'a')", "e:Argumentos inválidos: El índice en ELEGIR debe ser numérico."},
    {"ELEGIR(1)",
     "e:Argumentos inválidos: ELEGIR requiere al menos 2 argumentos: ELEGIR(indice, valor1, [valor2], ...)."},
    {"ENTRE(15, 10, 20)", "b:true"},
    {"ENTRE(10, 10, 20)", "b:true"},
    {"ENTRE(21, 10, 20)", "b:false"},
    {"ENTRE('b', 'A', 'c')", "b:true"},
    {"ENTRE(VERDADERO, 0, 2)", "b:false"},
    {"BETWEEN(1, 2)", "e:Argumentos inválidos: ENTRE requiere 3 argumentos: ENTRE(valor, minimo, maximo)."},
};

// Formula and result are both compared as text, so a row also pins the kind of the result: "t:" is
// an empty text, "vacia" an empty cell.
TEST(FuncionesLogica, CasosDeLaTabla) {
    for (const auto& c : kCasosLogica) EXPECT_EQ(describir(evaluar(c.formula)), c.esperado) << c.formula;
}

}  // namespace
}  // namespace tabro
