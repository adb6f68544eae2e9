// The mask language: parsing, the example value, the check with its messages, fitting a typed
// value, and the shape of e-mail addresses.
#include "velto_planca_core/mascaras.hpp"

#include "tabro_core/texto.hpp"

namespace planca {

namespace {

using Tipo = TokenMascara::Tipo;

// Sample letters for the examples, taken in turn; the ninth letter starts over at 'A'.
constexpr std::string_view kLetrasEjemplo = "ABCMXPRS";

// Decodes into code points so that one index is one character; siguiente_codigo moves i forward,
// so the loop has no step of its own.
std::u32string caracteres(std::string_view texto) {
    std::u32string r;
    for (std::size_t i = 0; i < texto.size();) r += tabro::siguiente_codigo(texto, i);
    return r;
}

std::string utf8(char32_t c) {
    std::string s;
    tabro::anexar_utf8(s, c);
    return s;
}

constexpr bool es_letra(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool es_digito(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr char32_t minuscula(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Equal, or the same ASCII letter in another case (Ñ and ñ stay different).
constexpr bool mismo_fijo(char32_t valor, char32_t fijo) {
    return valor == fijo || (es_letra(valor) && es_letra(fijo) && minuscula(valor) == minuscula(fijo));
}

// Letters and digits are ASCII only: 'Ñ' fails Letra and Alfanumerico, and fits only Visible or a
// fixed 'Ñ'.
bool encaja(const TokenMascara& t, char32_t c) {
    switch (t.tipo) {
        case Tipo::Digito: return es_digito(c);
        case Tipo::Letra: return es_letra(c);
        case Tipo::Alfanumerico: return es_letra(c) || es_digito(c);
        case Tipo::Visible: return !tabro::es_espacio_blanco(c);
        case Tipo::Fijo: return mismo_fijo(c, t.caracter);
    }
    return false;
}

// The phrase that validar_mascara puts after "se esperaba". Fijo leaves the switch because its
// text has to quote the token's own character.
std::string esperado(const TokenMascara& t) {
    switch (t.tipo) {
        case Tipo::Digito: return "un dígito (0-9)";
        case Tipo::Letra: return "una letra (A-Z)";
        case Tipo::Alfanumerico: return "una letra o dígito (A-Z / 0-9)";
        case Tipo::Visible: return "un carácter visible sin espacios";
        case Tipo::Fijo: break;
    }
    return "el carácter fijo '" + utf8(t.caracter) + "'";
}

std::string ejemplo_de(const std::vector<TokenMascara>& tokens) {
    std::string r;
    // d counts the digits written and l the letter and alphanumeric positions passed. Digits run 1
    // to 9 and then start over, so 0 is not used. An Alfanumerico writes a letter when l is even
    // and a digit when it is odd, and advances l either way: "***" gives "A1C", and "AA-##" gives
    // "AB-12".
    std::size_t d = 0, l = 0;
    const auto digito = [&] { r += static_cast<char>('1' + d++ % 9); };
    for (const TokenMascara& t : tokens) {
        switch (t.tipo) {
            case Tipo::Digito: digito(); break;
            case Tipo::Letra: r += kLetrasEjemplo[l++ % kLetrasEjemplo.size()]; break;
            case Tipo::Alfanumerico:
                if (l % 2 == 0) {
                    r += kLetrasEjemplo[l % kLetrasEjemplo.size()];
                } else {
                    digito();
                }
                ++l;
                break;
            case Tipo::Visible: r += 'X'; break;
            case Tipo::Fijo: tabro::anexar_utf8(r, t.caracter); break;
        }
    }
    return r;
}

// Whether `valor` from `desde` on begins with `prefijo` (fixed-character rule), with enough
// characters left.
bool empieza_con(const std::u32string& valor, std::size_t desde, const std::u32string& prefijo) {
    // The subtraction is unsigned, so `desde` must not be past the end of `valor`; the caller's
    // loop condition ensures it.
    if (valor.size() - desde < prefijo.size()) return false;
    for (std::size_t k = 0; k < prefijo.size(); ++k)
        if (!mismo_fijo(valor[desde + k], prefijo[k])) return false;
    return true;
}

// The mask's positions one by one from its trimmed text, without building the list.
class LectorMascara {
public:
    // Only a view is kept, so the mask text must outlive the reader.
    explicit LectorMascara(std::string_view mascara) : m_(tabro::recortar(mascara)) {}

    // Gives one token per call and returns false at the end, leaving `t` as it was. A token may
    // take two mask characters: "\9#" yields a fixed '9' and then a digit position.
    bool siguiente(TokenMascara& t) {
        if (p_ >= m_.size()) return false;
        const char32_t c = tabro::siguiente_codigo(m_, p_);
        if (c == U'\\') {
            // A backslash fixes the character after it; the last one stands for itself.
            t = {Tipo::Fijo, p_ < m_.size() ? tabro::siguiente_codigo(m_, p_) : U'\\'};
            return true;
        }
        switch (c) {
            // Both signs ask for a digit, so a literal 9 has to be written with a backslash. Only
            // the capital 'A' asks for a letter; a lower-case 'a' is a fixed character.
            case U'#':
            case U'9': t = {Tipo::Digito, 0}; break;
            case U'A': t = {Tipo::Letra, 0}; break;
            case U'*': t = {Tipo::Alfanumerico, 0}; break;
            case U'?': t = {Tipo::Visible, 0}; break;
            default: t = {Tipo::Fijo, c};
        }
        return true;
    }

private:
    std::string_view m_;
    std::size_t p_ = 0;
};

}  // namespace

std::vector<TokenMascara> analizar_mascara(std::string_view mascara) {
    std::vector<TokenMascara> tokens;
    LectorMascara lector(mascara);
    for (TokenMascara t; lector.siguiente(t);) tokens.push_back(t);
    return tokens;
}

std::string ejemplo_mascara(std::string_view mascara) { return ejemplo_de(analizar_mascara(mascara)); }

// Returns nothing when the value fits and the message for the user when it does not. A blank mask
// accepts any value, while an empty value fails any other mask on its length.
std::optional<std::string> validar_mascara(std::string_view valor, std::string_view mascara) {
    // Every value of every record goes through here: nothing is built unless it fails.
    const std::string_view m = tabro::recortar(mascara);
    const std::string_view v = tabro::recortar(valor);
    // The length is counted in tokens, not bytes: "\A-##" has five bytes but asks for four
    // characters.
    std::size_t tokens = 0;
    LectorMascara contar(m);
    for (TokenMascara t; contar.siguiente(t);) ++tokens;
    if (tokens == 0) return std::nullopt;
    std::size_t caracteres_valor = 0;
    for (std::size_t p = 0; p < v.size(); ++caracteres_valor) tabro::siguiente_codigo(v, p);
    // The counts must match before the next loop, which decodes one character of the value per
    // token without checking for its end.
    if (caracteres_valor != tokens) {
        return "Formato requerido '" + std::string(m) + "' (longitud " + std::to_string(tokens) + ", ejemplo: " +
               ejemplo_mascara(m) + ").";
    }
    LectorMascara lector(m);
    TokenMascara t;
    // i counts characters for the message, while p is the byte offset in the trimmed value. With
    // "AA-##", the value "AB-1X" is reported at position 5.
    for (std::size_t i = 0, p = 0; lector.siguiente(t); ++i) {
        const char32_t c = tabro::siguiente_codigo(v, p);
        if (encaja(t, c)) continue;
        return "Carácter '" + utf8(c) + "' inválido en posición " + std::to_string(i + 1) + " para '" + std::string(m) +
               "': se esperaba " + esperado(t) + " (ej. " + ejemplo_mascara(m) + ").";
    }
    return std::nullopt;
}

// Does its best and reports no failure: characters that do not fit are skipped, and the result may
// be shorter than the mask, so it can still fail validar_mascara. With "AA-##" and capitals
// forced, "ab12" becomes "AB-12".
std::string ajustar_a_mascara(std::string_view valor, std::string_view mascara, bool forzar_mayusculas) {
    const std::vector<TokenMascara> tokens = analizar_mascara(mascara);
    const std::string_view recortado = tabro::recortar(valor);
    if (tokens.empty()) return forzar_mayusculas ? tabro::a_mayusculas(recortado) : std::string(recortado);
    const std::u32string v = caracteres(recortado);
    std::string r;
    std::size_t t = 0, i = 0;
    // Stops when either side runs out. Input left over is dropped, and fixed characters after the
    // last typed one are not added: "12" with "##-" stays "12".
    while (t < tokens.size() && i < v.size()) {
        if (tokens[t].tipo != Tipo::Fijo) {
            while (i < v.size() && !encaja(tokens[t], v[i])) ++i;
            if (i == v.size()) break;
            char32_t c = v[i++];
            // Only ASCII letters are raised here, and only in variable positions; fixed characters
            // keep the mask's case.
            if (forzar_mayusculas && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
            tabro::anexar_utf8(r, c);
            ++t;
            continue;
        }
        // A run of fixed characters: typed whole, or typed as its letters and digits alone,
        // or not typed at all; it is written as the mask has it.
        std::u32string tramo, alfanumericos;
        // The run is gathered whole so it can be compared in both forms. For "REG-###", tramo is
        // "REG-" and alfanumericos is "REG", so "reg-5", "reg5" and "5" all give "REG-5".
        for (; t < tokens.size() && tokens[t].tipo == Tipo::Fijo; ++t) {
            tramo += tokens[t].caracter;
            if (es_letra(tokens[t].caracter) || es_digito(tokens[t].caracter)) alfanumericos += tokens[t].caracter;
        }
        // The full form goes first: matching "REG" alone in "reg-5" would leave the hyphen in the
        // input, where a Visible position would take it as data.
        if (empieza_con(v, i, tramo)) {
            i += tramo.size();
        } else if (!alfanumericos.empty() && empieza_con(v, i, alfanumericos)) {
            i += alfanumericos.size();
        }
        for (const char32_t c : tramo) tabro::anexar_utf8(r, c);
    }
    return r;
}

// Checks the shape only, on the trimmed text: one '@', no white space, no stray dots and a domain
// of at least two labels. Other characters in the local part are not restricted.
bool es_correo_valido(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    for (std::size_t i = 0; i < t.size();)
        if (tabro::es_espacio_blanco(tabro::siguiente_codigo(t, i))) return false;
    const std::size_t arroba = t.find('@');
    if (arroba == std::string_view::npos) return false;
    const std::string_view local = t.substr(0, arroba), dominio = t.substr(arroba + 1);
    if (local.empty() || dominio.empty() || dominio.find('@') != std::string_view::npos) return false;
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    std::size_t etiquetas = 0;
    std::string_view ultima;
    // Walks the domain label by label and leaves the last one in `ultima`. An empty label fails,
    // which covers a dot at the start, a dot at the end and two together.
    for (std::size_t inicio = 0;;) {
        const std::size_t punto = dominio.find('.', inicio);
        ultima = dominio.substr(inicio, punto == std::string_view::npos ? punto : punto - inicio);
        if (ultima.empty()) return false;
        ++etiquetas;
        if (punto == std::string_view::npos) break;
        inicio = punto + 1;
    }
    if (etiquetas < 2 || ultima.size() < 2) return false;
    for (const char c : ultima)
        if (!tabro::es_letra_ascii(c)) return false;
    return true;
}

}  // namespace planca
