// Text functions: counting by characters, full Unicode case mapping, padding, search.
#include "funciones_casos.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ordenes_prueba.hpp"

namespace tabro {
namespace {

using prueba::describir;
using prueba::evaluar;

// Positions and lengths count characters, not bytes: 'año' has length 3 though it takes 4 bytes in
// UTF-8. Positions start at 1, and ENCONTRAR gives 0 when nothing is found. SUSTITUIR goes left to
// right without overlap, so 'aaa' with 'aa' replaced by 'b' is 'ba'. A count that is no number
// means 1 in IZQUIERDA, 0 in REPETIR and an error in EXTRAE. UNIR_CADENAS skips blank pieces on
// request but does not trim the others: ' a ' keeps its spaces. COMPLETAR_IZQ pads with zeros by
// default, COMPLETAR_DER with spaces, and neither shortens a longer text.
constexpr prueba::Caso kCasosTexto[] = {
    {"MAYUS('straße')", "t:STRASSE"},
    {"UPPER('ǆemal ﬁn')", "t:ǄEMAL FIN"},
    {"MINUS('ÁRBOL')", "t:árbol"},
    {"LARGO('año')", "n:3"},
    {"LEN('😀a')", "n:2"},
    {"LARGO(VACIO)", "n:0"},
    {"LARGO(12.5)", "n:4"},
    {"MAYUS()", "e:Argumentos inválidos: MAYUS requiere 1 argumento."},
    {"PROPIO('TIENDA SINDICAL GDL')", "t:Tienda Sindical Gdl"},
    {"PROPIO('3er piso')", "t:3er Piso"},
    {"PROPIO(\"o'neil-SMITH 3RD\")", "t:O'Neil-Smith 3rd"},
    {"PROPER('élan ÑANDÚ')", "t:Élan Ñandú"},
    {"RECORTAR('  Cable   USB ')", "t:Cable USB"},
    {"TRIM('\ta\u00a0\u00a0b\n')", "t:a b"},
    {"IZQUIERDA('FERR', 3)", "t:FER"},
    {"IZQUIERDA('FERR')", "t:F"},
    {"IZQUIERDA('FERR', -2)", "t:"},
    {"IZQUIERDA('FERR', 'x')", "t:F"},
    {"LEFT('año', 2)", "t:añ"},
    {"IZQUIERDA('ab', 99)", "t:ab"},
    {"DERECHA(161070, 4)", "t:1070"},
    {"DERECHA('año', 2)", "t:ño"},
    {"RIGHT('ab', 9)", "t:ab"},
    {"IZQUIERDA()",
     "e:Argumentos inválidos: IZQUIERDA requiere 1 o 2 argumentos: IZQUIERDA(texto, [num_caracteres])."},
    {"EXTRAE('FERR1X', 2, 4)", "t:ERR1"},
    {"EXTRAE('abc', 10, 2)", "t:"},
    {"EXTRAE('señal', 3, 99)", "t:ñal"},
    {"EXTRAE('abc', 0, 1)", "e:Argumentos inválidos: EXTRAE requiere posicion >= 1 y longitud >= 0."},
    {"EXTRAE('abc', 1, -1)", "e:Argumentos inválidos: EXTRAE requiere posicion >= 1 y longitud >= 0."},
    {"MID('abc', 'x', 1)", "e:Argumentos inválidos: La posición inicial de EXTRAE debe ser numérica."},
    {"EXTRAE('abc', 1, 'x')", "e:Argumentos inválidos: La longitud de EXTRAE debe ser numérica."},
    {"EXTRAE('abc', POTENCIA(10, 300), 1)", "t:"},
    {"ENCONTRAR('b', 'abcabc')", "n:2"},
    {"ENCONTRAR('b', 'abcabc', 3)", "n:5"},
    {"ENCONTRAR('b', 'abcabc', 99)", "n:0"},
    {"ENCONTRAR('', 'abc', 7)", "n:7"},
    {"ENCONTRAR('B', 'abc')", "n:0"},
    {"FIND('ñ', 'año')", "n:2"},
    {"ENCONTRAR('c', 'abc', -5)", "n:3"},
    {"ENCONTRAR('a')",
     "e:Argumentos inválidos: ENCONTRAR requiere 2 o 3 argumentos: ENCONTRAR(buscar, texto, [pos_inicial])."},
    {"SUSTITUIR('a#b#', '#', '')", "t:ab"},
    {"SUSTITUIR('abc', '', '-')", "t:-a-b-c-"},
    {"SUSTITUIR('aaa', 'aa', 'b')", "t:ba"},
    {"SUBSTITUTE('Año', 'a', 'x')", "t:Año"},
    {"REPETIR('*', 5)", "t:*****"},
    {"REPETIR('*', 'x')", "t:"},
    {"REPT('ab', -3)", "t:"},
    {"DIVIDIR_PARTE('07-nov-26', '-', 2)", "t:nov"},
    {"DIVIDIR_PARTE('07-nov-26', '-', 4)", "vacia"},
    {"DIVIDIR_PARTE('07-nov-26', '-', 0)", "vacia"},
    {"DIVIDIR_PARTE('07-nov-26', '', 1)", "vacia"},
    {"DIVIDIR_PARTE('a, b ,c', ',', 2)", "t:b"},
    {"SPLIT_PART('a::b', '::', 2)", "t:b"},
    {"DIVIDIR_PARTE('a-b', '-', 'x')", "e:Argumentos inválidos: DIVIDIR_PARTE requiere un número de parte >= 1."},
    {"CONTIENE('Limpiador AZUL', 'azul')", "b:true"},
    {"CONTIENE('abc', '')", "b:true"},
    {"CONTAINS('STRASSE', 'straße')", "b:false"},
    {"CONTIENE('abc', 'd')", "b:false"},
    {"A_NUMERO('00142')", "n:142"},
    {"A_NUMERO('abc')", "vacia"},
    {"NUM(VERDADERO)", "n:1"},
    {"A_TEXTO(199.95)", "t:199.95"},
    {"TEXT(VERDADERO)", "t:Verdadero"},
    {"SOLO_DIGITOS('Tel: (33) 3615-1234 ext')", "t:3336151234"},
    {"DIGITS_ONLY('١٢3')", "t:3"},
    {"COMPLETAR_IZQ(45, 5)", "t:00045"},
    {"COMPLETAR_IZQ(45, 5, '-')", "t:---45"},
    {"COMPLETAR_IZQ(123456, 3)", "t:123456"},
    {"LPAD('ñ', 3, 'é')", "t:ééñ"},
    {"COMPLETAR_IZQ(1, 2, '')", "t:01"},
    {"COMPLETAR_DER('SKU', 6, '-')", "t:SKU---"},
    {"COMPLETAR_DER('ab', 4)", "t:ab  "},
    {"COMPLETAR_DER('ab', 'x')", "e:Argumentos inválidos: La longitud en COMPLETAR_DER debe ser numérica."},
    {"UNIR_CADENAS(' - ', VERDADERO, 'GDL', '', 'Norte')", "t:GDL - Norte"},
    {"UNIR_CADENAS(' - ', FALSO, 'GDL', '', 'Norte')", "t:GDL -  - Norte"},
    {"TEXTJOIN(',', 1, ' a ', VACIO, '  ', 2)", "t: a ,2"},
    {"UNIR_CADENAS(',', 1)",
     "e:Argumentos inválidos: UNIR_CADENAS requiere al menos 3 argumentos: UNIR_CADENAS(delimitador, "
     "ignorar_vacios, texto1, ...)."},
    {"CONCAT('a', VACIO, 1, VERDADERO)", "t:a1Verdadero"},
    {"CONCAT()", "t:"},
};

// Non-ASCII rows compare UTF-8 bytes with no normalisation, so the source must stay saved as
// UTF-8, with its accented letters in the composed or decomposed form they have now.
TEST(FuncionesTexto, CasosDeLaTabla) {
    for (const auto& c : kCasosTexto) EXPECT_EQ(describir(evaluar(c.formula)), c.esperado) << c.formula;
}

// Oversized counts are cut down without an error, unlike a result too large as a whole, which is
// refused.
TEST(FuncionesTexto, LosLimitesAcotanLaSalida) {
    const auto r = evaluar("REPETIR('ab', 9999)");
    ASSERT_TRUE(r && r->es_texto());
    // The count 9999 is cut to 5000, and 5000 copies of the two-byte 'ab' make 10000 bytes.
    EXPECT_EQ(r->como_texto().size(), 10000u);
    const auto p = evaluar("COMPLETAR_IZQ('x', 5000)");
    ASSERT_TRUE(p && p->es_texto());
    // The target length 5000 is cut to 1000. size() counts bytes, which equals characters here
    // because the text is ASCII.
    EXPECT_EQ(p->como_texto().size(), 1000u);
}

// Upper case, lower case and length by characters against Python's str, which applies
// the full Unicode mappings (one character may become several, final sigma).
TEST(FuncionesTexto, MayusculasYMinusculasComoPython) {
    // A word must not hold a single quote, a tab or a line break: it is placed inside '...' in a
    // formula, and the files exchanged with Python are split on tabs and line breaks.
    const std::vector<std::string> palabras = {
        "straße", "ÁRBOL", "año", "Ñandú", "ǆemal", "ﬁn ﬂor", "İstanbul", "ΟΔΟΣ ΚΑΙ", "ŉ", "Ǳ", "ΐ",
        "Ⅻ ⅷ", "ｆｕｌｌ", "ꞵ", "Дом", "ﬀ", "Łódź", "ǅ", "ß ẞ", "ǰ", "Σ", "ΑΣ.", "mañana 12:30"};
    const ::prueba::CarpetaPrueba carpeta("velto_texto");
    std::string todas;
    for (const auto& p : palabras) todas += p + "\n";
    const auto entrada = carpeta.escribir("palabras.txt", todas);
    ::prueba::OpcionesOrden solo_salida;
    // Each line of salida.texto is read below as the result for one word, so any other line mixed
    // in would shift the words that follow.
    solo_salida.con_errores = false;
    // The script prints upper case, lower case and length for each word, parted by tabs. Every
    // word is written with a line break after it, so the split leaves an empty last piece, which
    // [:-1] drops.
    const ::prueba::Salida salida = ::prueba::ejecutar(
        {::prueba::kPython, carpeta.escribir("casos.py",
                                           "import sys\n"
                                           "for l in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
                                           "    print(l.upper() + '\\t' + l.lower() + '\\t' + str(len(l)))\n")
                              .string(),
         entrada.string()},
        solo_salida);
    ASSERT_EQ(salida.codigo, 0);

    std::istringstream lineas(salida.texto);
    std::string linea;
    // i lives outside the loop so that the check after it can tell how many words were compared.
    std::size_t i = 0;
    auto literal = [](const std::string& p) { return "'" + p + "'"; };
    // The bound on i keeps palabras[i] in range should the output hold more lines than there are
    // words.
    for (; std::getline(lineas, linea) && i < palabras.size(); ++i) {
        // For "AÑO\taño\t3" the tabs are at bytes 4 and 9, as Ñ and ñ take two bytes each; the
        // lower-case part is then 9 - 4 - 1 = 4 bytes from position 5.
        const auto t1 = linea.find('\t'), t2 = linea.find('\t', t1 + 1);
        const std::string& p = palabras[i];
        EXPECT_EQ(describir(evaluar("MAYUS(" + literal(p) + ")")), "t:" + linea.substr(0, t1)) << p;
        EXPECT_EQ(describir(evaluar("MINUS(" + literal(p) + ")")), "t:" + linea.substr(t1 + 1, t2 - t1 - 1)) << p;
        EXPECT_EQ(describir(evaluar("LARGO(" + literal(p) + ")")), "n:" + linea.substr(t2 + 1)) << p;
    }
    // If Python printed fewer lines than there are words, the loop would end early and the rest
    // would go unchecked; this makes that a failure.
    EXPECT_EQ(i, palabras.size());
}

// The inner calls stay under the limit of 67108864 bytes, so the error must come from the
// outermost operation, whose name stands beside each formula.
TEST(FuncionesTexto, UnTextoDesmedidoEsUnErrorNoUnaCaida) {
    // REPETIR(REPETIR('a', 5000), 5000) makes 25000000 bytes, so two such texts fit and three,
    // 75000000, do not. UNIR_CADENAS gets there through its delimiter, which stands three times
    // between four short pieces. The first three rows would need about 2.5 * 10^11 bytes, so the
    // size has to be checked before the text is built.
    constexpr std::string_view kDesmedidos[][2] = {
        {"REPETIR(REPETIR(REPETIR('ab', 5000), 5000), 5000)", "REPETIR"},
        {"SUSTITUIR(REPETIR(REPETIR('a', 5000), 5000), '', REPETIR('xy', 5000))", "SUSTITUIR"},
        {"SUSTITUIR(REPETIR(REPETIR('a', 5000), 5000), 'a', REPETIR('xy', 5000))", "SUSTITUIR"},
        {"CONCAT(REPETIR(REPETIR('a', 5000), 5000), REPETIR(REPETIR('b', 5000), 5000), REPETIR(REPETIR('c', 5000), "
         "5000))",
         "CONCAT"},
        {"UNIR_CADENAS(REPETIR(REPETIR('a', 5000), 5000), 0, 1, 2, 3, 4)", "UNIR_CADENAS"},
        {"1 + REPETIR(REPETIR('a', 5000), 5000) + 2 + REPETIR(REPETIR('b', 5000), 5000) + "
         "REPETIR(REPETIR('c', 5000), 5000)",
         "+"},
    };
    for (const auto& c : kDesmedidos)
        EXPECT_EQ(describir(evaluar(c[0])), "e:Argumentos inválidos: El texto resultante de " + std::string(c[1]) +
                                                " supera el máximo de 64 MiB.")
            << c[0];
}

}  // namespace
}  // namespace tabro
