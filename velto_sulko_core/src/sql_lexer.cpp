// The SQL lexer: one pass over the script decoded into characters, so that every position
// is a character index and looking one character ahead is direct.
#include "velto_sulko_core/sql_lexer.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

namespace sulko {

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

bool es_alfabetico(char32_t c) {
    if (c < 0x80) return es_letra_ascii(c);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool es_alfanumerico(char32_t c) {
    if (c < 0x80) return es_letra_ascii(c) || (c >= U'0' && c <= U'9');
    if (es_alfabetico(c)) return true;
    const auto tipo = u_charType(static_cast<UChar32>(c));
    return tipo == U_DECIMAL_DIGIT_NUMBER || tipo == U_LETTER_NUMBER || tipo == U_OTHER_NUMBER;
}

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
            for (char32_t x = c; x != 0 || cifras.size() < 4; x >>= 4) cifras.insert(cifras.begin(), kHex[x & 0xF]);
            m += "U+" + cifras;
            return;
        }
        default: tabro::anexar_utf8(m, c);
    }
}

class Lexer {
public:
    explicit Lexer(std::string_view texto) {
        cps_.reserve(texto.size());
        for (std::size_t pos = 0; pos < texto.size();) cps_.push_back(tabro::siguiente_codigo(texto, pos));
    }

    std::expected<std::vector<TokenSql>, std::string> ejecutar() {
        std::vector<TokenSql> tokens;
        while (i_ < cps_.size()) {
            const char32_t c = cps_[i_];
            const std::size_t inicio = i_;
            auto emitir = [&](ClaseTokenSql clase, std::size_t largo) {
                tokens.push_back({TipoTokenSql::de(clase), inicio});
                i_ += largo;
            };
            if (tabro::es_espacio_blanco(c)) {
                ++i_;
            } else if (c == U'-' && sig(1) == U'-') {
                while (i_ < cps_.size() && cps_[i_] != U'\n') ++i_;
            } else if (c == U'/' && sig(1) == U'*') {
                i_ += 2;
                bool cerrado = false;
                while (i_ < cps_.size()) {
                    if (cps_[i_] == U'*' && sig(1) == U'/') {
                        i_ += 2;
                        cerrado = true;
                        break;
                    }
                    ++i_;
                }
                if (!cerrado)
                    return std::unexpected("Comentario SQL de bloque /* ... */ sin cerrar en posición " +
                                           std::to_string(inicio) + ".");
            } else if (c == U'\'') {
                std::string texto;
                ++i_;
                bool cerrado = false;
                while (i_ < cps_.size()) {
                    if (cps_[i_] == U'\'') {
                        if (sig(1) == U'\'') {
                            texto += '\'';
                            i_ += 2;
                            continue;
                        }
                        ++i_;
                        cerrado = true;
                        break;
                    }
                    tabro::anexar_utf8(texto, cps_[i_++]);
                }
                if (!cerrado)
                    return std::unexpected("Cadena SQL '...' sin cerrar desde la posición " + std::to_string(inicio) +
                                           ".");
                tokens.push_back({{ClaseTokenSql::Cadena, std::move(texto), 0}, inicio});
            } else if (c == U'"' || c == U'`' || c == U'[') {
                const char32_t cierre = c == U'[' ? U']' : c;
                std::string texto;
                ++i_;
                bool cerrado = false;
                while (i_ < cps_.size()) {
                    if (cps_[i_] == cierre) {
                        ++i_;
                        cerrado = true;
                        break;
                    }
                    tabro::anexar_utf8(texto, cps_[i_++]);
                }
                if (!cerrado) {
                    std::string m = "Identificador delimitado '";
                    tabro::anexar_utf8(m, c);
                    m += "...";
                    tabro::anexar_utf8(m, cierre);
                    return std::unexpected(m + "' sin cerrar en posición " + std::to_string(inicio) + ".");
                }
                tokens.push_back({{ClaseTokenSql::IdentificadorDelimitado, std::move(texto), 0}, inicio});
            } else if (es_digito(c)) {
                std::string run;
                bool punto = false;
                while (i_ < cps_.size() && (es_digito(cps_[i_]) || (cps_[i_] == U'.' && !punto))) {
                    if (cps_[i_] == U'.') punto = true;
                    run += static_cast<char>(cps_[i_++]);
                }
                // "12." is accepted: the cell grammar needs a digit after the point.
                const std::string lectura = run.back() == '.' ? run.substr(0, run.size() - 1) : run;
                const auto n = tabro::leer_numero_decimal(lectura);
                if (!n)
                    return std::unexpected("Número SQL inválido '" + run + "' en posición " + std::to_string(inicio) +
                                           ": formato de número no válido");
                tokens.push_back({{ClaseTokenSql::Numero, {}, *n}, inicio});
            } else if (c == U'_' || es_alfabetico(c)) {
                std::string texto;
                while (i_ < cps_.size() && (es_alfanumerico(cps_[i_]) || cps_[i_] == U'_' || cps_[i_] == U'$'))
                    tabro::anexar_utf8(texto, cps_[i_++]);
                tokens.push_back({{ClaseTokenSql::Identificador, std::move(texto), 0}, inicio});
            } else if (c == U'<' && sig(1) == U'=') {
                emitir(ClaseTokenSql::MenorIgual, 2);
            } else if (c == U'<' && sig(1) == U'>') {
                emitir(ClaseTokenSql::Distinto, 2);
            } else if (c == U'>' && sig(1) == U'=') {
                emitir(ClaseTokenSql::MayorIgual, 2);
            } else if (c == U'!' && sig(1) == U'=') {
                emitir(ClaseTokenSql::Distinto, 2);
            } else if (c == U'|' && sig(1) == U'|') {
                emitir(ClaseTokenSql::Concatenar, 2);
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
                    default: {
                        std::string m = "Carácter SQL inesperado '";
                        anexar_caracter_visible(m, c);
                        return std::unexpected(m + "' en posición " + std::to_string(inicio) + ".");
                    }
                }
                emitir(clase, 1);
            }
        }
        return tokens;
    }

private:
    char32_t sig(std::size_t k) const { return i_ + k < cps_.size() ? cps_[i_ + k] : U'\0'; }

    std::vector<char32_t> cps_;
    std::size_t i_ = 0;
};

}  // namespace

std::expected<std::vector<TokenSql>, std::string> tokenizar_sql(std::string_view texto) {
    return Lexer(texto).ejecutar();
}

}  // namespace sulko
