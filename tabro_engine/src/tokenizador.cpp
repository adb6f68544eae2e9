// The formula tokenizer and the debug form of its tokens.
#include "tokenizador.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace tabro {
namespace {

using T = TokenFormula::Tipo;

// Indexed by the token type in forma_depuracion, so the order must follow TokenFormula::Tipo.
constexpr std::array<std::string_view, 21> kNombresToken = {
    "Numero", "Texto",    "Ident",      "Columna", "Mas",     "Menos",    "Por",
    "Div",    "Mod",      "Igual",      "Distinto", "Menor",  "MenorIgual", "Mayor",
    "MayorIgual", "YLogico", "OLogico", "NoLogico", "ParIzq", "ParDer",   "Coma",
};

ErrorFormula error_de_sintaxis(std::string mensaje) { return ErrorFormula::sintaxis(std::move(mensaje)); }

// Uses the Unicode property, so accented letters and other scripts work in identifiers: año is one
// name.
bool es_alfabetico(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

// Covers more than the decimal digits. A character such as ² can continue an identifier but not
// start one, because siguiente tests only for letters and the underscore there.
bool es_numerico(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

// Digits with at most one point; a literal beyond the float range is infinity.
double leer_literal_numero(std::string_view digitos) {
    double valor = 0.0;
    auto [fin, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    (void)fin;
    // from_chars leaves valor unchanged when out of range, so the digits must show which end was
    // passed. A non-zero digit before the point means too large; only zeros up to the point means
    // a fraction too small, which becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Without a sign or exponent only a huge integer part or a tiny fraction can
        // leave the range.
        for (char c : digitos) {
            if (c == '.') return 0.0;
            if (c != '0') return std::numeric_limits<double>::infinity();
        }
        return 0.0;
    }
    return valor;
}

// Escapes a payload as a double-quoted debug text.
void anexar_texto_depuracion(std::string& destino, std::string_view texto) {
    destino += '"';
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const char32_t c = siguiente_codigo(texto, pos);
        switch (c) {
            case '"': destino += "\\\""; break;
            case '\\': destino += "\\\\"; break;
            case '\n': destino += "\\n"; break;
            case '\r': destino += "\\r"; break;
            case '\t': destino += "\\t"; break;
            case 0: destino += "\\0"; break;
            default:
                if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
                    constexpr char kHex[] = "0123456789abcdef";
                    std::string hex;
                    for (char32_t v = c; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xf]);
                    destino += "\\u{" + hex + "}";
                } else {
                    anexar_utf8(destino, c);
                }
        }
    }
    destino += '"';
}

// Several texts may share one type: "<>" and "!=" both give Distinto, and ";" separates just as
// "," does.
struct Operador {
    std::string_view texto;
    T tipo;
};

// Two-character operators come before their one-character prefixes.
constexpr std::array<Operador, 20> kOperadores = {{
    {"!=", T::Distinto}, {"&&", T::YLogico},  {"<=", T::MenorIgual}, {"<>", T::Distinto},
    {"==", T::Igual},    {">=", T::MayorIgual}, {"||", T::OLogico},  {"!", T::NoLogico},
    {"%", T::Mod},       {"(", T::ParIzq},    {")", T::ParDer},      {"*", T::Por},
    {"+", T::Mas},       {",", T::Coma},      {";", T::Coma},        {"-", T::Menos},
    {"/", T::Div},       {"<", T::Menor},     {"=", T::Igual},       {">", T::Mayor},
}};

// Makes one pass over the text and is used once, since ejecutar moves the tokens out. texto_ is
// only a view, so the text must outlive the object. pos_ counts bytes and stands at the start of a
// character between tokens.
class Tokenizador {
public:
    explicit Tokenizador(std::string_view texto) : texto_(texto) {}

    std::expected<std::vector<TokenFormula>, ErrorFormula> ejecutar() {
        while (true) {
            saltar_espacios();
            // Tested after the spaces are skipped, so trailing blanks end the run cleanly. An
            // empty or blank text gives an empty list, not an error.
            if (pos_ >= texto_.size()) break;
            // The loop ends only because siguiente either moves pos_ forward or returns an error;
            // a new kind of token must keep to that.
            if (auto e = siguiente(); !e) return std::unexpected(std::move(e.error()));
        }
        return std::move(tokens_);
    }

private:
    // Decodes the character at pos_ without moving; fin receives the position after it, which the
    // caller assigns to pos_ to accept the character. pos_ must be inside the text.
    char32_t mirar(std::size_t& fin) const {
        fin = pos_;
        return siguiente_codigo(texto_, fin);
    }

    void saltar_espacios() {
        while (pos_ < texto_.size()) {
            std::size_t fin;
            if (!es_espacio_blanco(mirar(fin))) return;
            pos_ = fin;
        }
    }

    void agregar(T tipo, std::string texto = {}, double numero = 0.0) {
        tokens_.push_back(TokenFormula{tipo, numero, std::move(texto)});
    }

    std::expected<void, ErrorFormula> siguiente() {
        // Looking at one byte is enough for these tests, because in UTF-8 an ASCII byte is never
        // part of a longer character. A number must start with a digit: ".5" ends in the
        // unexpected character error.
        const char c = texto_[pos_];
        if (c == '"' || c == '\'') return literal_texto(c);
        if (c == '[') return columna();
        if (es_digito_ascii(c)) {
            numero();
            return {};
        }
        std::size_t fin;
        const char32_t cp = mirar(fin);
        if (cp == '_' || es_alfabetico(cp)) {
            identificador();
            return {};
        }
        // The first match wins: "<=" gives one MenorIgual, where trying "<" first would give Menor
        // and then Igual. A single "&" or "|" matches nothing and is an error.
        for (const Operador& op : kOperadores) {
            if (texto_.substr(pos_).starts_with(op.texto)) {
                pos_ += op.texto.size();
                agregar(op.tipo);
                return {};
            }
        }
        std::string mostrado;
        anexar_utf8(mostrado, cp);
        return std::unexpected(error_de_sintaxis("Carácter inesperado '" + mostrado + "'."));
    }

    std::expected<void, ErrorFormula> literal_texto(char comilla) {
        ++pos_;
        std::string contenido;
        while (pos_ < texto_.size()) {
            char32_t c = siguiente_codigo(texto_, pos_);
            // Only the quote that opened the literal closes it, so "it's" needs no escape.
            if (c == static_cast<char32_t>(comilla)) {
                agregar(T::Texto, std::move(contenido));
                return {};
            }
            if (c == '\\') {
                if (pos_ >= texto_.size()) break;
                // After a backslash, n and t become a line break and a tab, and any other
                // character stands for itself. That is how a literal holds its own quote or a
                // backslash.
                c = siguiente_codigo(texto_, pos_);
                if (c == 'n') c = '\n';
                else if (c == 't') c = '\t';
            }
            anexar_utf8(contenido, c);
        }
        return std::unexpected(error_de_sintaxis("Literal de texto sin comilla de cierre."));
    }

    std::expected<void, ErrorFormula> columna() {
        // The first "]" closes the reference and there is no escape, so a name containing that
        // character cannot be written here.
        const std::size_t cierre = texto_.find(']', pos_ + 1);
        if (cierre == std::string_view::npos) {
            return std::unexpected(error_de_sintaxis("Falta cerrar corchete ']' en referencia de columna."));
        }
        // For "[ Total ]" at position 0, cierre is 8, the 7 bytes between are " Total " and the
        // name is "Total". A name of only blanks counts as empty.
        const std::string_view nombre = recortar(texto_.substr(pos_ + 1, cierre - pos_ - 1));
        if (nombre.empty()) return std::unexpected(error_de_sintaxis("Referencia de columna '[]' vacía."));
        pos_ = cierre + 1;
        agregar(T::Columna, std::string(nombre));
        return {};
    }

    void numero() {
        const std::size_t inicio = pos_;
        bool punto = false;
        while (pos_ < texto_.size()) {
            const char c = texto_[pos_];
            // Only the first point belongs to the number. "1.2.3" gives 1.2 and then fails at the
            // second point, while "1e5" gives the number 1 and the identifier e5. A sign is a
            // token of its own.
            if (c == '.' && !punto) {
                punto = true;
            } else if (!es_digito_ascii(c)) {
                break;
            }
            ++pos_;
        }
        agregar(T::Numero, {}, leer_literal_numero(texto_.substr(inicio, pos_ - inicio)));
    }

    void identificador() {
        const std::size_t inicio = pos_;
        while (pos_ < texto_.size()) {
            std::size_t fin;
            const char32_t c = mirar(fin);
            if (c != '_' && !es_alfabetico(c) && !es_numerico(c)) break;
            pos_ = fin;
        }
        std::string nombre(texto_.substr(inicio, pos_ - inicio));
        // Names over 6 bytes cannot be one of the four words, so they skip the upper-casing. A
        // word followed by a parenthesis stays an identifier: "a y b" gives the operator, "Y(a;
        // b)" a name.
        if (nombre.size() <= 6 && !sigue_parentesis()) {
            const std::string mayus = a_mayusculas(nombre);
            if (mayus == "Y" || mayus == "AND") return agregar(T::YLogico);
            if (mayus == "O" || mayus == "OR") return agregar(T::OLogico);
        }
        agregar(T::Ident, std::move(nombre));
    }

    // Whether the next character that is not white space is "(".
    bool sigue_parentesis() const {
        // Works on a copy of the position, so looking ahead uses up nothing.
        std::size_t p = pos_;
        while (p < texto_.size()) {
            const char32_t c = siguiente_codigo(texto_, p);
            if (!es_espacio_blanco(c)) return c == '(';
        }
        return false;
    }

    std::string_view texto_;
    std::size_t pos_ = 0;
    std::vector<TokenFormula> tokens_;
};

}  // namespace

std::string forma_depuracion(const TokenFormula& token) {
    std::string salida(kNombresToken[static_cast<std::size_t>(token.tipo)]);
    switch (token.tipo) {
        case T::Numero: {
            std::string cifras = numero_texto_plano(token.numero);
            // A number without a point gets ".0", so 5 appears as Numero(5.0) and 2.5 as
            // Numero(2.5).
            if (cifras.find_first_not_of("-0123456789") == std::string::npos) cifras += ".0";
            salida += "(" + cifras + ")";
            break;
        }
        case T::Texto:
        case T::Ident:
        case T::Columna:
            salida += '(';
            anexar_texto_depuracion(salida, token.texto);
            salida += ')';
            break;
        default: break;
    }
    return salida;
}

// The tokens own their strings, so the text need not outlive this call.
std::expected<std::vector<TokenFormula>, ErrorFormula> tokenizar_formula(std::string_view texto) {
    return Tokenizador(texto).ejecutar();
}

}  // namespace tabro
