// The SQL lexer: one pass over the script, each character decoded as it is reached and
// counted, so that every position is a character index.
#include "velto_sulko_core/sql_lexer.hpp"

#include "sql_lector.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

namespace sulko {

// Compares just the field that the class gives meaning to; the others may hold anything. A bare
// and a delimited identifier with the same text are different, and text is compared with case.
bool operator==(const TipoTokenSql& a, const TipoTokenSql& b) noexcept {
    if (a.clase != b.clase) return false;
    switch (a.clase) {
        case ClaseTokenSql::Identificador:
        case ClaseTokenSql::IdentificadorDelimitado:
        case ClaseTokenSql::Cadena: return a.texto == b.texto;
        case ClaseTokenSql::Numero: return a.numero == b.numero;
        default: return true;
    }
}

namespace {

bool es_letra_ascii(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// ASCII is answered without asking ICU, which keeps the common case cheap; above it the Unicode
// Alphabetic property decides.
bool es_alfabetico(char32_t c) {
    if (c < 0x80) return es_letra_ascii(c);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Besides letters, this accepts decimal digits, letter numbers and other numbers of any script, so
// "x²" is one name. Such a character can continue a name, while starting one takes es_alfabetico
// or an underscore.
bool es_alfanumerico(char32_t c) {
    if (c < 0x80) return es_letra_ascii(c) || (c >= U'0' && c <= U'9');
    if (es_alfabetico(c)) return true;
    const auto tipo = u_charType(static_cast<UChar32>(c));
    return tipo == U_DECIMAL_DIGIT_NUMBER || tipo == U_LETTER_NUMBER || tipo == U_OTHER_NUMBER;
}

// ASCII digits alone begin or continue a number, which lets the lexer treat a run of them as one
// byte per character.
bool es_digito(char32_t c) { return c >= U'0' && c <= U'9'; }

// The character as a message shows it: itself, \0 for NUL, or U+XXXX when it would print
// nothing (controls, format characters such as the byte order mark, unassigned code points).
void anexar_caracter_visible(std::string& m, char32_t c) {
    if (c == 0) {
        m += "\\0";
        return;
    }
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE: {
            constexpr char kHex[] = "0123456789ABCDEF";
            std::string cifras;
            // Digits are put in front from the lowest up, and the loop goes on past zero until
            // there are four: 7 gives "0007", 0xFEFF gives "FEFF" and 0xE0001 keeps its five.
            for (char32_t x = c; x != 0 || cifras.size() < 4; x >>= 4) cifras.insert(cifras.begin(), kHex[x & 0xF]);
            m += "U+" + cifras;
            return;
        }
        default: tabro::anexar_utf8(m, c);
    }
}

}  // namespace

namespace interno {

// Keeps c_ and l_ in step with b_, so it has to run after each move. A zero c_ does not prove the
// end, because the script may contain a NUL character; fin() is what tells.
void LectorTokens::leer() {
    if (fin()) {
        c_ = 0;
        l_ = 0;
        return;
    }
    if (const auto byte = static_cast<unsigned char>(texto_[b_]); byte < 0x80) {
        c_ = byte;
        l_ = 1;
        return;
    }
    std::size_t p = b_;
    c_ = tabro::siguiente_codigo(texto_, p);
    l_ = p - b_;
}

// Looks ahead without moving. The zero given at the end is harmless to the callers, which compare
// the result with printable characters.
char32_t LectorTokens::sig() const {
    std::size_t p = b_ + l_;
    if (p >= texto_.size()) return U'\0';
    if (const auto byte = static_cast<unsigned char>(texto_[p]); byte < 0x80) return byte;
    return tabro::siguiente_codigo(texto_, p);
}

// Each turn of the loop either skips one blank or comment and goes round again, or returns a
// token, the end or a fault. The order of the branches matters: comments are tried before the
// minus and slash operators, and two-character operators before their one-character prefixes.
std::expected<bool, std::string> LectorTokens::siguiente(TokenSql& t) {
    for (;;) {
        if (fin()) return false;
        const char32_t c = c_;
        const std::size_t inicio = n_;
        t.posicion = inicio;
        // The token may still hold the previous one's number and text, so both are reset here;
        // clearing keeps the string's capacity.
        t.tipo.numero = 0;
        t.tipo.texto.clear();
        const auto emitir = [&](ClaseTokenSql clase, std::size_t largo) {
            t.tipo.clase = clase;
            for (std::size_t k = 0; k < largo; ++k) avanzar();
            return true;
        };
        if (tabro::es_espacio_blanco(c)) {
            avanzar();
        } else if (c == U'-' && sig() == U'-') {
            while (!fin() && c_ != U'\n') avanzar();
        } else if (c == U'/' && sig() == U'*') {
            avanzar();
            avanzar();
            bool cerrado = false;
            while (!fin()) {
                if (c_ == U'*' && sig() == U'/') {
                    avanzar();
                    avanzar();
                    cerrado = true;
                    break;
                }
                avanzar();
            }
            if (!cerrado)
                return std::unexpected("Comentario SQL de bloque /* ... */ sin cerrar en posición " +
                                       std::to_string(inicio) + ".");
        } else if (c == U'\'') {
            std::string& texto = t.tipo.texto;
            avanzar();
            bool cerrado = false;
            while (!fin()) {
                if (c_ == U'\'') {
                    // A doubled quote stands for one quote inside the string, so 'a''b' reads as
                    // a'b. The test has to come before a lone quote is taken as the end.
                    if (sig() == U'\'') {
                        texto += '\'';
                        avanzar();
                        avanzar();
                        continue;
                    }
                    avanzar();
                    cerrado = true;
                    break;
                }
                tabro::anexar_utf8(texto, c_);
                avanzar();
            }
            if (!cerrado)
                return std::unexpected("Cadena SQL '...' sin cerrar desde la posición " + std::to_string(inicio) +
                                       ".");
            t.tipo.clase = ClaseTokenSql::Cadena;
            return true;
        } else if (c == U'"' || c == U'`' || c == U'[') {
            // A bracket closes with its partner, the other two with themselves. The first closing
            // character ends the name even when doubled, so "a""b" reads as two tokens.
            const char32_t cierre = c == U'[' ? U']' : c;
            std::string& texto = t.tipo.texto;
            avanzar();
            bool cerrado = false;
            while (!fin()) {
                if (c_ == cierre) {
                    avanzar();
                    cerrado = true;
                    break;
                }
                tabro::anexar_utf8(texto, c_);
                avanzar();
            }
            if (!cerrado) {
                std::string m = "Identificador delimitado '";
                tabro::anexar_utf8(m, c);
                m += "...";
                tabro::anexar_utf8(m, cierre);
                return std::unexpected(m + "' sin cerrar en posición " + std::to_string(inicio) + ".");
            }
            t.tipo.clase = ClaseTokenSql::IdentificadorDelimitado;
            return true;
        } else if (es_digito(c)) {
            // Digits and points are one byte each: the run is the script's bytes.
            const std::size_t desde = b_;
            // One point at most belongs to a number: "1.2.3" gives 1.2, then a point and 3. Signs
            // and exponents are not part of it either, so "1e5" is the number 1 followed by the
            // name e5.
            bool punto = false;
            while (!fin() && (es_digito(c_) || (c_ == U'.' && !punto))) {
                if (c_ == U'.') punto = true;
                avanzar();
            }
            const std::string_view run = texto_.substr(desde, b_ - desde);
            // "12." is accepted: the cell grammar needs a digit after the point.
            const auto n = tabro::leer_numero_decimal(run.back() == '.' ? run.substr(0, run.size() - 1) : run);
            if (!n)
                return std::unexpected("Número SQL inválido '" + std::string(run) + "' en posición " +
                                       std::to_string(inicio) + ": formato de número no válido");
            t.tipo.clase = ClaseTokenSql::Numero;
            t.tipo.numero = *n;
            return true;
        } else if (c == U'_' || es_alfabetico(c)) {
            // The name's own bytes: each of its characters was decoded from a well-formed
            // sequence (U+FFFD, what an ill-formed one reads as, is no letter or digit).
            const std::size_t desde = b_;
            while (!fin() && (es_alfanumerico(c_) || c_ == U'_' || c_ == U'$')) avanzar();
            // A dollar sign can continue a name but not start one. Keywords leave here as plain
            // identifiers; telling them apart is left to the parser.
            t.tipo.clase = ClaseTokenSql::Identificador;
            t.tipo.texto.assign(texto_.substr(desde, b_ - desde));
            return true;
        } else if (c == U'<' && sig() == U'=') {
            // Taken whole before the single-character switch, which would otherwise split "<="
            // into Menor and Igual.
            return emitir(ClaseTokenSql::MenorIgual, 2);
        } else if (c == U'<' && sig() == U'>') {
            return emitir(ClaseTokenSql::Distinto, 2);
        } else if (c == U'>' && sig() == U'=') {
            return emitir(ClaseTokenSql::MayorIgual, 2);
        } else if (c == U'!' && sig() == U'=') {
            return emitir(ClaseTokenSql::Distinto, 2);
        } else if (c == U'|' && sig() == U'|') {
            return emitir(ClaseTokenSql::Concatenar, 2);
        } else {
            ClaseTokenSql clase;
            switch (c) {
                case U',': clase = ClaseTokenSql::Coma; break;
                case U'.': clase = ClaseTokenSql::Punto; break;
                case U';': clase = ClaseTokenSql::PuntoYComa; break;
                case U'(': clase = ClaseTokenSql::ParentesisAbre; break;
                case U')': clase = ClaseTokenSql::ParentesisCierra; break;
                case U'+': clase = ClaseTokenSql::Mas; break;
                case U'-': clase = ClaseTokenSql::Menos; break;
                case U'*': clase = ClaseTokenSql::Asterisco; break;
                case U'/': clase = ClaseTokenSql::Barra; break;
                case U'%': clase = ClaseTokenSql::Porcentaje; break;
                case U'=': clase = ClaseTokenSql::Igual; break;
                case U'<': clase = ClaseTokenSql::Menor; break;
                case U'>': clase = ClaseTokenSql::Mayor; break;
                // A lone "|" or "!" also ends here, since those two have meaning just as part of
                // "||" and "!=".
                default: {
                    std::string m = "Carácter SQL inesperado '";
                    anexar_caracter_visible(m, c);
                    return std::unexpected(m + "' en posición " + std::to_string(inicio) + ".");
                }
            }
            return emitir(clase, 1);
        }
    }
}

}  // namespace interno

// One token object is filled again and again; moving it into the list is fine because siguiente
// resets its text before use. A fault anywhere discards the tokens already collected.
std::expected<std::vector<TokenSql>, std::string> tokenizar_sql(std::string_view texto) {
    std::vector<TokenSql> tokens;
    interno::LectorTokens lector(texto);
    for (TokenSql t;;) {
        const auto hay = lector.siguiente(t);
        if (!hay) return std::unexpected(std::move(hay.error()));
        if (!*hay) return tokens;
        // The loop ends through the returns above: a fault, or false at the end of the script.
        tokens.push_back(std::move(t));
    }
}

}  // namespace sulko
