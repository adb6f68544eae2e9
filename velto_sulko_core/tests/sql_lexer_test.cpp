// Lexer: token kinds and payloads, positions in characters, and the five faults.
#include "velto_sulko_core/sql_lexer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sulko {
namespace {

// Tokens written one per word: I:x identifier, D:x delimited, S:x string, N:x number,
// and the punctuation by its kind name.
std::string describir(std::string_view script) {
    const auto r = tokenizar_sql(script);
    if (!r) return "error: " + r.error();
    static const char* const kNombres[] = {"I", "D", "S", "N", ",", ".", ";", "(", ")", "+", "-",
                                           "*", "/", "%", "||", "=", "<>", "<", "<=", ">", ">="};
    std::string s;
    for (const auto& t : *r) {
        if (!s.empty()) s += ' ';
        s += kNombres[static_cast<int>(t.tipo.clase)];
        switch (t.tipo.clase) {
            case ClaseTokenSql::Identificador:
            case ClaseTokenSql::IdentificadorDelimitado:
            case ClaseTokenSql::Cadena: s += ":" + t.tipo.texto; break;
            case ClaseTokenSql::Numero: {
                s += ":" + std::to_string(t.tipo.numero);
                break;
            }
            default: break;
        }
        s += "@" + std::to_string(t.posicion);
    }
    return s;
}

struct CasoLexer {
    const char* script;
    const char* esperado;
};

TEST(LexerSql, TokensYPosiciones) {
    const CasoLexer casos[] = {
        {"SELECT 'it''s'", "I:SELECT@0 S:it's@7"},
        {"\"a\"\"b\"", "D:a@0 D:b@3"},
        {"[x y] `z`", "D:x y@0 D:z@6"},
        {"a /**/ b", "I:a@0 I:b@7"},
        {"a -- nota\nb", "I:a@0 I:b@10"},
        {"a -- al final", "I:a@0"},
        {"a<>b a!=b a<=b a< =b", "I:a@0 <>@1 I:b@3 I:a@5 <>@6 I:b@8 I:a@10 <=@11 I:b@13 I:a@15 <@16 =@18 I:b@19"},
        {"t1.col_2 1a", "I:t1@0 .@2 I:col_2@3 N:1.000000@9 I:a@10"},
        {"1e5 .5 1.2.3 12.", "N:1.000000@0 I:e5@1 .@4 N:5.000000@5 N:1.200000@7 .@10 N:3.000000@11 N:12.000000@13"},
        {"-5", "-@0 N:5.000000@1"},
        {"ñandú año_2024 a$b _x", "I:ñandú@0 I:año_2024@6 I:a$b@15 I:_x@19"},
        {"a\u00a0b\u3000c\u2028d", "I:a@0 I:b@2 I:c@4 I:d@6"},
        {"'é' x", "S:é@0 I:x@4"},
        {"a || b", "I:a@0 ||@2 I:b@5"},
        {"(1,2);*/%+", "(@0 N:1.000000@1 ,@2 N:2.000000@3 )@4 ;@5 *@6 /@7 %@8 +@9"},
        {"", ""},
        {"  -- solo\n /* nada */ ", ""},
        {"x٣", "I:x٣@0"},
        // An ill-formed sequence is one character, read as U+FFFD.
        {"'a\xFF" "b' x", "S:a\uFFFDb@0 I:x@6"},
        {"'\xE2\x82' ñ", "S:\uFFFD@0 I:ñ@4"},
        {"\"\xFF\" 1", "D:\uFFFD@0 N:1.000000@4"},
    };
    for (const auto& c : casos) EXPECT_EQ(describir(c.script), c.esperado) << c.script;
}

TEST(LexerSql, Fallos) {
    const CasoLexer casos[] = {
        {"'é' ?", "error: Carácter SQL inesperado '?' en posición 4."},
        {"'abc", "error: Cadena SQL '...' sin cerrar desde la posición 0."},
        {"x = 'abc", "error: Cadena SQL '...' sin cerrar desde la posición 4."},
        {"[col", "error: Identificador delimitado '[...]' sin cerrar en posición 0."},
        {"a \"b", "error: Identificador delimitado '\"...\"' sin cerrar en posición 2."},
        {"a /* x", "error: Comentario SQL de bloque /* ... */ sin cerrar en posición 2."},
        {"a ! b", "error: Carácter SQL inesperado '!' en posición 2."},
        {"a | b", "error: Carácter SQL inesperado '|' en posición 2."},
        {"#", "error: Carácter SQL inesperado '#' en posición 0."},
        {":", "error: Carácter SQL inesperado ':' en posición 0."},
        {"$a", "error: Carácter SQL inesperado '$' en posición 0."},
        {"ñ €", "error: Carácter SQL inesperado '€' en posición 2."},
        // A character that prints nothing is named by its code point.
        {"\xEF\xBB\xBFSELECT 1", "error: Carácter SQL inesperado 'U+FEFF' en posición 0."},
        {"a \x01", "error: Carácter SQL inesperado 'U+0001' en posición 2."},
        {"a \xE2\x80\x8B", "error: Carácter SQL inesperado 'U+200B' en posición 2."},
        {"a \xF3\xA0\x80\x81", "error: Carácter SQL inesperado 'U+E0001' en posición 2."},
        {"ab\xFF", "error: Carácter SQL inesperado '\uFFFD' en posición 2."},
        {"x \xC3", "error: Carácter SQL inesperado '\uFFFD' en posición 2."},
    };
    for (const auto& c : casos) EXPECT_EQ(describir(c.script), c.esperado) << c.script;
}

TEST(LexerSql, IgualdadDeTipos) {
    EXPECT_EQ((TipoTokenSql{ClaseTokenSql::Identificador, "a", 0}), (TipoTokenSql{ClaseTokenSql::Identificador, "a", 0}));
    EXPECT_NE((TipoTokenSql{ClaseTokenSql::Identificador, "a", 0}), (TipoTokenSql{ClaseTokenSql::Identificador, "A", 0}));
    EXPECT_NE((TipoTokenSql{ClaseTokenSql::Identificador, "a", 0}),
              (TipoTokenSql{ClaseTokenSql::IdentificadorDelimitado, "a", 0}));
    EXPECT_EQ((TipoTokenSql{ClaseTokenSql::Numero, {}, 2}), (TipoTokenSql{ClaseTokenSql::Numero, {}, 2.0}));
    EXPECT_EQ(TipoTokenSql::de(ClaseTokenSql::Coma), TipoTokenSql::de(ClaseTokenSql::Coma));
}

}  // namespace
}  // namespace sulko
