// Lexer: equality of token kinds. Its cases (tokens, positions, faults) are the data file
// tests/data/sql/lexico.casos.
#include "velto_sulko_core/sql_lexer.hpp"

#include <gtest/gtest.h>


namespace sulko {
namespace {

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
