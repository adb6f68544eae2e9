// The tokens of an SQL script read one at a time, as the parser asks for them: the script is
// decoded as it is read, so neither its characters nor its tokens are ever listed whole.
// tokenizar_sql is this reader run to the end.
#pragma once

#include "velto_sulko_core/sql_lexer.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace sulko::interno {

class LectorTokens {
public:
    explicit LectorTokens(std::string_view texto) : texto_(texto) { leer(); }

    // The next token into `t`, whose text reuses the room it had: false at the end of the
    // script; a fault's message, after which the reader must not be asked again.
    std::expected<bool, std::string> siguiente(TokenSql& t);

private:
    // The character at byte b_ into c_ and its length into l_ (none past the end).
    void leer();
    void avanzar() {
        b_ += l_;
        ++n_;
        leer();
    }
    // The character after the current one; U'\0' past the end.
    char32_t sig() const;
    bool fin() const noexcept { return b_ >= texto_.size(); }

    std::string_view texto_;
    std::size_t b_ = 0;  // the current character's first byte
    std::size_t n_ = 0;  // its position: characters before it
    char32_t c_ = 0;
    std::size_t l_ = 0;
};

}  // namespace sulko::interno
