// The XML pull reader (see lector_xml.hpp).
#include "lector_xml.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace ferzo::detalle {

namespace {

// The four characters XML counts as white space, tested directly so that no locale can change the
// answer.
constexpr bool es_blanco(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool empieza_sin_mayusculas(std::string_view s, std::string_view prefijo) {
    return tabro::empieza_sin_mayusculas_ascii(s, prefijo);
}

}  // namespace

// The result is a view into the same characters, so it lives only as long as they do. A string of
// nothing but blanks comes back empty, which the attribute walk relies on to know it has finished.
std::string_view recortar_xml(std::string_view s) noexcept {
    while (!s.empty() && es_blanco(s.front())) s.remove_prefix(1);
    while (!s.empty() && es_blanco(s.back())) s.remove_suffix(1);
    return s;
}

// Copies each run of plain text in one piece and replaces the reference after it, in a single
// pass: `&amp;lt;` gives `&lt;`, since what has been written is never read again. The destination
// is emptied first, so `crudo` must not be a view into it.
bool resolver_referencias(std::string_view crudo, std::string& destino) {
    destino.clear();
    // Enough for the whole result: every accepted reference is longer than the UTF-8 bytes that
    // replace it.
    destino.reserve(crudo.size());
    std::size_t i = 0;
    while (i < crudo.size()) {
        const std::size_t amp = crudo.find('&', i);
        if (amp == std::string_view::npos) {
            destino.append(crudo.substr(i));
            break;
        }
        destino.append(crudo.substr(i, amp - i));
        // The nearest ';' is taken however far away it is, so a bare '&' as in `a & b; c` gives
        // the name ` b` and fails below.
        const std::size_t fin = crudo.find(';', amp + 1);
        if (fin == std::string_view::npos) return false;
        const std::string_view ref = crudo.substr(amp + 1, fin - amp - 1);
        if (ref == "lt") {
            destino += '<';
        } else if (ref == "gt") {
            destino += '>';
        } else if (ref == "amp") {
            destino += '&';
        } else if (ref == "quot") {
            destino += '"';
        } else if (ref == "apos") {
            destino += '\'';
        } else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lowercase x marks hexadecimal: `&#x41;` is read as 41 in base 16, which is
            // 65, an 'A'. With `&#X41;` the X is left among decimal digits and fails.
            const bool hex = ref[1] == 'x';
            const std::string_view digitos = ref.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), cp, hex ? 16 : 10);
            // from_chars stops quietly at the first character that is no digit, so the end pointer
            // is checked too: `&#65a;` would otherwise pass as 65. A number too big for 32 bits
            // shows in `ec`.
            if (digitos.empty() || r.ec != std::errc() || r.ptr != digitos.data() + digitos.size()) return false;
            // Only characters XML allows: no NUL, no surrogate, nothing past U+10FFFF.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
            tabro::anexar_utf8(destino, static_cast<char32_t>(cp));
        } else {
            return false;
        }
        i = fin + 1;
    }
    return true;
}

// The description must not be empty, because a non-empty error_ is what makes later calls to
// siguiente keep answering Error.
LectorXml::Evento LectorXml::fallar(std::size_t en, std::string descripcion) {
    inicio_ = en;
    error_ = std::move(descripcion);
    pos_ = texto_.size();
    return Evento::Error;
}

// Gives one event per call and leaves pos_ just past it. The name, content and attributes are kept
// as views into the input, so the input must outlive their use. End tags are not matched against
// start tags here.
LectorXml::Evento LectorXml::siguiente() {
    if (!error_.empty()) return Evento::Error;
    // Comments, processing instructions and the document type are passed over in this loop.
    for (;;) {
        // Set again on every round, so that posicion gives the start of the event itself and not
        // of a comment skipped before it.
        inicio_ = pos_;
        if (pos_ >= texto_.size()) return Evento::FinDocumento;
        if (texto_[pos_] != '<') {
            // Without another '<' the find gives npos, and the minimum turns that into the end of
            // the input. The run holds at least one character, so a Texto is never empty.
            const std::size_t fin = std::min(texto_.find('<', pos_), texto_.size());
            contenido_ = texto_.substr(pos_, fin - pos_);
            pos_ = fin;
            return Evento::Texto;
        }
        const std::string_view resto = texto_.substr(pos_);
        // `desde` is the length of the opening mark, so the closing one cannot overlap it: `<!-->`
        // is not a whole comment. On npos the error is already recorded, and the caller has only
        // to return Error.
        const auto hasta = [&](std::string_view cierre, std::size_t desde, std::string_view que) -> std::size_t {
            const std::size_t f = texto_.find(cierre, pos_ + desde);
            if (f == std::string_view::npos) {
                fallar(pos_, std::string(que) + " not closed: unexpected end of input");
                return std::string_view::npos;
            }
            return f;
        };
        if (resto.starts_with("<!--")) {
            const std::size_t f = hasta("-->", 4, "comment");
            if (f == std::string_view::npos) return Evento::Error;
            pos_ = f + 3;
            continue;
        }
        if (resto.starts_with("<![CDATA[")) {
            const std::size_t f = hasta("]]>", 9, "CDATA section");
            if (f == std::string_view::npos) return Evento::Error;
            // In `<![CDATA[a<b]]>` at position 0 the closing mark is found at 12, and 12 - 0 - 9
            // leaves the three characters `a<b`.
            contenido_ = texto_.substr(pos_ + 9, f - pos_ - 9);
            pos_ = f + 3;
            return Evento::CData;
        }
        if (empieza_sin_mayusculas(resto, "<!DOCTYPE")) {
            // Up to the '>' outside the internal subset and outside quoted literals.
            int corchetes = 0;
            char comilla = 0;
            std::size_t cierre = std::string_view::npos;
            // In `<!DOCTYPE a [<!ENTITY b "x>y">]>` the first '>' is inside quotes and the second
            // inside brackets, so only the last one closes the declaration.
            for (std::size_t i = pos_ + 9; i < texto_.size(); ++i) {
                const char c = texto_[i];
                if (comilla) {
                    if (c == comilla) comilla = 0;
                } else if (c == '"' || c == '\'') {
                    comilla = c;
                } else if (c == '[') {
                    ++corchetes;
                } else if (c == ']') {
                    // An unpaired ']' must not take the count below zero, or the closing '>' would
                    // never be seen at depth zero.
                    if (corchetes > 0) --corchetes;
                } else if (c == '>' && corchetes == 0) {
                    cierre = i;
                    break;
                }
            }
            if (cierre == std::string_view::npos)
                return fallar(pos_, "document type declaration not closed: unexpected end of input");
            pos_ = cierre + 1;
            continue;
        }
        // Has to come after the comment, CDATA and DOCTYPE tests, which begin with the same two
        // characters.
        if (resto.starts_with("<!")) return fallar(pos_, "unknown markup declaration after `<!`");
        if (resto.starts_with("<?")) {
            const std::size_t f = hasta("?>", 2, "processing instruction");
            if (f == std::string_view::npos) return Evento::Error;
            pos_ = f + 2;
            continue;
        }
        if (resto.starts_with("</")) {
            const std::size_t f = hasta(">", 2, "end tag");
            if (f == std::string_view::npos) return Evento::Error;
            // Trimmed because blanks may stand before the '>', as in `</a >`.
            nombre_ = recortar_xml(texto_.substr(pos_ + 2, f - pos_ - 2));
            pos_ = f + 1;
            return Evento::Fin;
        }
        // A start or empty-element tag: up to the '>' outside quoted attribute values.
        char comilla = 0;
        std::size_t f = pos_ + 1;
        for (; f < texto_.size(); ++f) {
            const char c = texto_[f];
            if (comilla) {
                if (c == comilla) comilla = 0;
            } else if (c == '"' || c == '\'') {
                comilla = c;
            } else if (c == '>') {
                break;
            }
        }
        if (f >= texto_.size()) return fallar(pos_, "start tag not closed: unexpected end of input");
        std::string_view dentro = texto_.substr(pos_ + 1, f - pos_ - 1);
        pos_ = f + 1;
        // The slash counts only right before the '>', and is removed before the name is cut, so
        // that `<br/>` is named `br`.
        const bool vacio = dentro.ends_with('/');
        if (vacio) dentro.remove_suffix(1);
        std::size_t n = 0;
        while (n < dentro.size() && !es_blanco(dentro[n])) ++n;
        nombre_ = dentro.substr(0, n);
        // pos_ is already past the tag, so the error is placed at inicio_. Both `<>` and `< a>`
        // end here.
        if (nombre_.empty()) return fallar(inicio_, "tag without a name");
        // Kept unread until the attributes are asked for, so a caller that ignores them pays
        // nothing for them.
        crudo_atributos_ = dentro.substr(n);
        return vacio ? Evento::Vacio : Evento::Inicio;
    }
}

// Every round either stops or shortens `s`, which is what ends the loop on malformed text.
template <class F>
void LectorXml::recorrer_atributos(F&& f) const {
    std::string_view s = crudo_atributos_;
    while (true) {
        s = recortar_xml(s);
        if (s.empty()) break;
        std::size_t n = 0;
        while (n < s.size() && !es_blanco(s[n]) && s[n] != '=') ++n;
        const std::string_view nombre = s.substr(0, n);
        std::string_view r = recortar_xml(s.substr(n));
        if (nombre.empty() || r.empty() || r[0] != '=') {
            // No value: this word is skipped.
            s = s.substr(std::max<std::size_t>(n, 1));
            continue;
        }
        r = recortar_xml(r.substr(1));
        if (r.empty() || (r[0] != '"' && r[0] != '\'')) {
            // Unquoted: skipped up to the next blank.
            std::size_t m = 0;
            while (m < r.size() && !es_blanco(r[m])) ++m;
            s = r.substr(m);
            continue;
        }
        // Only the quote that opened the value closes it, so the other kind may appear inside.
        const std::size_t cierre = r.find(r[0], 1);
        if (cierre == std::string_view::npos) break;
        const std::string_view crudo = r.substr(1, cierre - 1);
        s = r.substr(cierre + 1);
        if (!f(nombre, crudo)) break;
    }
}

// Stops at the first attribute and resolves nothing, yet agrees with atributos because both use
// the same walk and a first name cannot be a repeat.
bool LectorXml::tiene_atributos() const {
    bool alguno = false;
    recorrer_atributos([&](std::string_view, std::string_view) {
        alguno = true;
        return false;
    });
    return alguno;
}

// Attributes keep the order of the tag, and of a repeated name the first value stays.
void LectorXml::atributos(std::vector<std::pair<std::string, std::string>>& destino) const {
    destino.clear();
    std::string valor;
    // The names kept so far, as views into the tag: a tag of many attributes is checked for
    // repeats in linear time; a few are compared one by one.
    constexpr std::size_t kPocos = 16;
    std::vector<std::string_view> primeros;
    std::unordered_set<std::string_view> vistos;
    const auto repetido = [&](std::string_view nombre) {
        if (primeros.size() < kPocos) {
            if (std::find(primeros.begin(), primeros.end(), nombre) != primeros.end()) return true;
            primeros.push_back(nombre);
            return false;
        }
        // Empty only when the 17th distinct-name check begins: the 16 names in the vector are
        // copied in once, and from then on the set alone decides.
        if (vistos.empty()) vistos.insert(primeros.begin(), primeros.end());
        return !vistos.insert(nombre).second;
    };
    recorrer_atributos([&](std::string_view nombre, std::string_view crudo) {
        // True here means continue with the next attribute; false would end the walk.
        if (repetido(nombre)) return true;
        // A failed resolution leaves a partial result in `valor`, so the raw text replaces it
        // whole: `x & y` stays as written.
        if (!resolver_referencias(crudo, valor)) valor.assign(crudo);
        destino.emplace_back(std::string(nombre), valor);
        return true;
    });
}

}  // namespace ferzo::detalle
