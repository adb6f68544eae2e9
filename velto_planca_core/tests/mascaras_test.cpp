// Input masks: parsing, examples, the check and its messages, fitting typed values, and the
// shape of e-mail addresses.
#include "velto_planca_core/mascaras.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace planca {
namespace {

// Exercises input masks from the parsed tokens up to the text a user types. A mask mixes places
// for digits, letters or other characters with fixed characters, and a backslash makes the next
// character fixed. The example, the check and the fitting must agree on that reading, which the
// random test confirms by passing generated examples through the other two. Lengths and positions
// count characters, not UTF-8 bytes. The e-mail check at the end is independent of masks.
TEST(Mascaras, Ejemplos) {
    // Digits run from 1 to 9 and start over without a 0, and letters repeat after ABCMXPRS. The A
    // of ALM is itself a letter place, so it takes the A and the later place gets B. The escaped
    // question mark in the first ?\?-## literal keeps older C++ standards from reading a trigraph.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"(999) 999-9999", "(123) 456-7891"}, {"SKU-999999", "SKU-123456"},     {"LOT-9999-AA-999", "LOT-1234-AB-567"},
        {"ALM-A99-99", "ALM-B12-34"},         {"SER-AAA-999999", "SER-ABC-123456"}, {"PN-AAA-9999-**", "PN-ABC-1234-5X"},
        {"?\?-##", "XX-12"},                   {"  ", ""},                       {"\\", "\\"},
        {"\\A-999", "A-123"},                 {"AAAAAAAAA", "ABCMXPRSA"},       {"9999999999", "1234567891"},
        {"**", "A1"},                         {"aÑ\\9#", "aÑ91"},
    };
    for (const auto& [mascara, ejemplo] : casos) EXPECT_EQ(ejemplo_mascara(mascara), ejemplo) << mascara;
    // The backslash and its A form one fixed token, so six characters make five tokens.
    EXPECT_EQ(analizar_mascara("\\A-999").size(), 5U);
    EXPECT_TRUE(analizar_mascara(" \t ").empty());
    // A backslash at the very end has nothing to escape and stands for itself.
    EXPECT_EQ(analizar_mascara("a\\"), (std::vector<TokenMascara>{{TokenMascara::Tipo::Fijo, U'a'},
                                                                 {TokenMascara::Tipo::Fijo, U'\\'}}));
}

TEST(Mascaras, Comprobacion) {
    const std::optional<std::string> valido;
    struct Caso {
        std::string valor;
        std::string mascara;
        std::optional<std::string> mensaje;
    };
    // Length is compared first, so 3315550192 gets the format message and no position. After that
    // the first mismatch is reported, counted from 1: the x of éé1x is at position 4 although it
    // is the sixth byte. Fixed characters ignore case for plain letters, so sku matches SKU, but ñ
    // doesn't match Ñ. An empty value fails a mask that has places, so a caller with optional
    // fields must test for emptiness itself.
    const std::vector<Caso> casos = {
        {"(331) 555-0192", "(999) 999-9999", valido},
        {"3315550192", "(999) 999-9999", "Formato requerido '(999) 999-9999' (longitud 14, ejemplo: (123) 456-7891)."},
        {"(331) 555-01A2", "(999) 999-9999",
         "Carácter 'A' inválido en posición 13 para '(999) 999-9999': se esperaba un dígito (0-9) (ej. (123) 456-7891)."},
        {"sku-000101", "SKU-999999", valido},
        {"LOT-2026-M1-010", "LOT-9999-AA-999",
         "Carácter '1' inválido en posición 11 para 'LOT-9999-AA-999': se esperaba una letra (A-Z) (ej. LOT-1234-AB-567)."},
        {"ALN-A01-01", "ALM-A99-99",
         "Carácter 'N' inválido en posición 3 para 'ALM-A99-99': se esperaba el carácter fijo 'M' (ej. ALM-B12-34)."},
        {"PN-AVN-2040-R_", "PN-AAA-9999-**",
         "Carácter '_' inválido en posición 14 para 'PN-AAA-9999-**': se esperaba una letra o dígito (A-Z / 0-9) (ej. "
         "PN-ABC-1234-5X)."},
        {"cualquier cosa", "   ", valido},
        {" ABC-12 ", " AAA-99 ", valido},
        {"ñ", "Ñ", "Carácter 'ñ' inválido en posición 1 para 'Ñ': se esperaba el carácter fijo 'Ñ' (ej. Ñ)."},
        {"Ñ", "A", "Carácter 'Ñ' inválido en posición 1 para 'A': se esperaba una letra (A-Z) (ej. A)."},
        {"Ñ", "*", "Carácter 'Ñ' inválido en posición 1 para '*': se esperaba una letra o dígito (A-Z / 0-9) (ej. A)."},
        {"Ñ", "?", valido},
        {"a b", "???", "Carácter ' ' inválido en posición 2 para '??\?': se esperaba un carácter visible sin espacios (ej. XXX)."},
        {"A", "\\A", valido},
        {"B", "\\A", "Carácter 'B' inválido en posición 1 para '\\A': se esperaba el carácter fijo 'A' (ej. A)."},
        {"a", "a", valido},
        {"\\", "\\", valido},
        {"éé1x", "??9?", valido},
        {"éé1x", "??99", "Carácter 'x' inválido en posición 4 para '??99': se esperaba un dígito (0-9) (ej. XX12)."},
        {"", "99", "Formato requerido '99' (longitud 2, ejemplo: 12)."},
    };
    for (const Caso& c : casos) EXPECT_EQ(validar_mascara(c.valor, c.mascara), c.mensaje) << c.valor << " / " << c.mascara;
}

TEST(Mascaras, Ajuste) {
    struct Caso {
        std::string mascara;
        bool mayusculas;
        std::string valor;
        std::string resultado;
    };
    const std::vector<Caso> casos = {
        {"(999) 999-9999", false, "3315550192", "(331) 555-0192"},
        {"(999) 999-9999", false, "331", "(331"},
        {"(999) 999-9999", false, "(331) 555-0192", "(331) 555-0192"},
        {"(999) 999-9999", false, "331.555.0192", "(331) 555-0192"},
        {"(999) 999-9999", false, "5", "(5"},
        {"99-99", false, "55 12-34", "55-12"},
        {"9999", false, "12a", "12"},
        {"SKU-999999", true, "sku-101", "SKU-101"},
        {"SKU-999999", true, "sku101", "SKU-101"},
        {"SKU-999999", true, "101", "SKU-101"},
        {"LOT-9999-AA-999", true, "lot2026mx010", "LOT-2026-MX-010"},
        {"LOT-9999-AA-999", false, "lot2026mx010", "LOT-2026-mx-010"},
        {"ALM-A99-99", true, "alm a0101", "ALM-A01-01"},
        {"ALM-A99-99", true, "a01-01", "ALM-"},
        {"(999)", false, "   ", ""},
        {"", true, " ñandú ", "ÑANDÚ"},
        {"  ", false, " ñandú ", "ñandú"},
        {"???", true, "ñab", "ñAB"},
        {"SKU-99", true, "sk", "SKU-"},  // too few characters left to compare the run: nothing skipped
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ajustar_a_mascara(c.valor, c.mascara, c.mayusculas), c.resultado) << c.mascara << " / " << c.valor;
}

// Any mask's example passes its own check. (A mask that begins with an escaped blank is left
// out: its example begins with that blank, which the check trims away.)
TEST(Mascaras, ElEjemploDeCualquierMascaraLaCumple) {
    // Each piece is a whole character, so joining them never splits the two bytes of Ñ or é.
    const std::vector<std::string> piezas = {"#", "9", "A", "*", "?", "\\", "a", "X", "-", "(", ")", " ", "Ñ", "é", "S", "0"};
    // The fixed seed and the plain remainder, with no library distribution, give the same masks on
    // every platform, so a failure can be repeated.
    std::mt19937 azar(58);
    for (int n = 0; n < 3000; ++n) {
        std::string m;
        const int largo = static_cast<int>(azar() % 16);
        for (int i = 0; i < largo; ++i) m += piezas[azar() % piezas.size()];
        // The npos test comes first because substr would throw on an empty or all-blank mask;
        // those masks stay in the test.
        if (m.find_first_not_of(' ') != std::string::npos && m.substr(m.find_first_not_of(' ')).starts_with("\\ ")) continue;
        EXPECT_EQ(validar_mascara(ejemplo_mascara(m), m), std::nullopt) << "'" << m << "'";
        // Fitting the example to its mask keeps it.
        EXPECT_EQ(ajustar_a_mascara(ejemplo_mascara(m), m, false), ejemplo_mascara(m)) << "'" << m << "'";
    }
}

TEST(Mascaras, FormaDeCorreo) {
    // Blanks around the address are ignored, but one inside fails, the no-break space included.
    // Dots can't begin or end either side of the @ or stand together. The last part of the domain
    // needs at least two plain letters, so c, c0 and có all fail, while ñ is accepted before the
    // @.
    const std::vector<std::pair<std::string, bool>> casos = {
        {"a@b.co", true},        {" ana.perez@empresa.com.mx ", true}, {"a+b_c@x-y.org", true},
        {"ñ@dominio.es", true},  {".ana@b.co", false},                 {"ana.@b.co", false},
        {"an..a@b.co", false},   {"ana@b..co", false},                 {"ana@.b.co", false},
        {"ana@b.co.", false},    {"ana@b.c", false},                   {"ana@b.c0", false},
        {"ana@bco", false},      {"an a@b.co", false},                 {"ana@b@c.co", false},
        {"@b.co", false},        {"ana@", false},                      {"a@b.c\u00A0o", false},
        {"a@b.có", false},
    };
    for (const auto& [texto, valido] : casos) EXPECT_EQ(es_correo_valido(texto), valido) << texto;
}

}  // namespace
}  // namespace planca
