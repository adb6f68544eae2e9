// The strict JSON pull reader: blanks, literals, strings, numbers, containers, skipping.
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include "json_bytes.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabro::json {

namespace {

// The four blanks JSON allows between tokens. A form feed or a vertical tab is not one of them, so
// saltar_blancos stops there and the caller meets it as an unexpected byte.
constexpr bool es_blanco(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Bytes a string may hold as they are on the fast path: not the quote, the backslash,
// a control character or the start of a multi-byte sequence (those are checked).
constexpr bool byte_simple(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

// True when none of eight bytes needs a look: no quote, backslash, control character or
// byte of a multi-byte sequence.
bool palabra_simple(const char* p) {
    const std::uint64_t w = detalle::palabra(p);
    // The high bits are added to the escape marks because a byte from 0x80 on has to go through
    // the UTF-8 check, which the writer's test for escapes leaves out.
    return (detalle::marcas_de_escape(w) | (w & detalle::kAltos)) == 0;
}

// Whether the n bytes at a and at b are the same, for texts as short as keys: compared as
// words that may overlap, never byte by byte.
bool mismos_bytes(const char* a, const char* b, std::size_t n) {
    // The loop stops before the word that would reach the end, and the last compare covers the
    // final eight bytes, overlapping what was already compared. With n = 11 the words start at 0
    // and 3; with n = 8 the loop does not run and one compare is enough. No byte past n is read.
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (detalle::palabra(a + i) != detalle::palabra(b + i)) return false;
        return detalle::palabra(a + n - 8) == detalle::palabra(b + n - 8);
    }
    // From four to seven bytes, the first four and the last four cover everything: for n = 5 the
    // words start at 0 and 1.
    if (n >= 4) {
        std::uint32_t x[2] = {}, y[2] = {};
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + n - 4, 4);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Advances over the bytes a string holds as they are.
const char* saltar_simples(const char* p, const char* fin) {
#if defined(__SSE2__)
    // Sixteen bytes at a time; a signed comparison finds the controls and the bytes of
    // multi-byte sequences (negative as signed) at once.
    while (fin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // As signed bytes, 0xC3 is -61 and so falls below 0x20 together with the controls. One
        // comparison therefore serves both, and only the quote and the backslash need tests of
        // their own.
        const __m128i mirar = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                           _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(mirar));
        // Bit i of the mask stands for byte i, so the count of trailing zeros is the distance to
        // the first byte that needs a look: a mask of 0b1000 gives p + 3.
        if (m != 0) return p + std::countr_zero(m);
        p += 16;
    }
#endif
    while (fin - p >= 8 && palabra_simple(p)) p += 8;
    while (p < fin && byte_simple(static_cast<unsigned char>(*p))) ++p;
    // The result is fin or the first byte that is not simple. Callers compare it with fin before
    // reading through it.
    return p;
}

}  // namespace

// The reader keeps pointers into the caller's text and copies nothing here, so the text has to
// outlive the reader and every view into it that the reader hands out.
Lector::Lector(std::string_view texto) noexcept
    : ini_(texto.data()), p_(texto.data()), fin_(texto.data() + texto.size()) {}

// mirar has taken the reader standing at the byte wanted, or one blank before it.
char Lector::saltar_blancos() noexcept {
#if defined(__SSE2__)
    // A line break and its indentation, sixteen bytes at a time.
    while (fin_ - p_ >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
        const __m128i blancos =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
        // The complement also sets the bits above the sixteen the mask uses; without the 0xFFFF
        // they would make a block of sixteen blanks look as if something else stood in it.
        const auto otros = ~static_cast<unsigned>(_mm_movemask_epi8(blancos)) & 0xFFFFU;
        if (otros != 0) {
            p_ += std::countr_zero(otros);
            return *p_;
        }
        p_ += 16;
    }
#endif
    // Takes the tail of fewer than sixteen bytes, or the whole run where SSE2 is not available.
    while (p_ < fin_) {
        char c = *p_;
        if (c == ' ') {
            // Indentation comes in long runs of blanks: eight bytes at a time.
            while (fin_ - p_ >= 8) {
                std::uint64_t w = 0;
                std::memcpy(&w, p_, 8);
                // A blank XORed with 0x20 gives a zero byte, so the first non-zero byte of x is
                // the first byte that is not a space. With four spaces and then a quote (0x22),
                // the lowest set bit is bit 33, and 33 / 8 = 4 bytes are skipped.
                std::uint64_t x = w ^ 0x2020202020202020ULL;
                if (x != 0) {
                    if constexpr (std::endian::native == std::endian::little) {
                        p_ += std::countr_zero(x) / 8;
                    } else {
                        // On a big-endian machine the first byte in memory is the word's highest,
                        // so the zeros are counted from the top.
                        p_ += std::countl_zero(x) / 8;
                    }
                    break;
                }
                p_ += 8;
            }
            while (p_ < fin_ && *p_ == ' ') ++p_;
            // The run of spaces may end in a line break or a tab, so the byte reached is tested
            // again from the start.
            continue;
        }
        if (!es_blanco(c)) return c;
        ++p_;
    }
    // The end of the text gives the same '\0' that a NUL byte in the text would give. That is why
    // callers test p_ == fin_ after mirar and do not rely on the character.
    return '\0';
}

// Records the first failure and ignores later ones, so an outer method that fails as a consequence
// cannot replace the original message. It returns false in both cases, which lets callers write
// `return fallar(...)`.
bool Lector::fallar_en(std::size_t indice, std::string_view mensaje) {
    if (fallo_) return false;
    fallo_ = true;
    const char* lim = ini_ + indice;
    std::size_t linea = 1;
    const char* inicio_linea = ini_;
    for (const char* q = ini_; q < lim; ++q) {
        if (*q == '\n') {
            ++linea;
            inicio_linea = q + 1;
        }
    }
    error_ = ErrorJson{std::string(mensaje), linea, static_cast<std::size_t>(lim - inicio_linea)};
    return false;
}

// Reports at the reader's position. Callers step over the offending byte first when the column has
// to count it, which explains the ++p_ that stands before many calls.
bool Lector::fallar(std::string_view mensaje) { return fallar_en(posicion(), mensaje); }

// For a byte that was looked at but not consumed: it reports the column the reader would have
// after taking it. At the end of the text there is no such byte, so the index is held at the
// text's length.
bool Lector::fallar_adelante(std::string_view mensaje) {
    std::size_t i = std::min(posicion() + 1, static_cast<std::size_t>(fin_ - ini_));
    return fallar_en(i, mensaje);
}

// Places the fault just after the closing quote of the last key that siguiente_clave delivered,
// wherever the reader stands by now. Before any key has been read it uses the current position.
bool Lector::fallar_tras_clave(std::string_view mensaje) {
    return fallar_en(static_cast<std::size_t>((fin_clave_ ? fin_clave_ : p_) - ini_), mensaje);
}

bool Lector::entrar_nivel() {
    // Callers come here with p_ still on the bracket, so fallar_adelante points at the bracket
    // that goes too deep. The level that brings the count to zero is refused: starting from 3, two
    // levels can be open and the third fails.
    if (--restante_ == 0) return fallar_adelante(mensajes::kLimiteRecursion);
    // Set after the count has changed, so the mark belongs to the level just entered. It tells
    // siguiente_elemento and siguiente_clave that no comma is due yet.
    primero_[nivel_actual()] = true;
    return true;
}

// The caller has already consumed the first letter, so `resto` is "ull", "rue" or "alse". A wrong
// byte is consumed before the failure so that the column counts it. What follows the literal is
// not looked at here: in "nullx" the x is left for whoever reads next.
bool Lector::leer_literal(std::string_view resto) {
    for (char c : resto) {
        if (p_ == fin_) return fallar(mensajes::kFinEnValor);
        if (*p_++ != c) return fallar(mensajes::kSeEsperabaIdentificador);
    }
    return true;
}

// ---- strings ------------------------------------------------------------------------

namespace {
// Head of this thread's chain of live DevolucionLectura objects, the innermost first, linked
// through anterior_.
thread_local DevolucionLectura* t_devolucion = nullptr;
// Strings from this long on are copied in pieces, each piece's source given back behind it.
constexpr std::size_t kCadenaDevolvible = std::size_t{8} << 20;
constexpr std::size_t kPiezaDevuelta = std::size_t{4} << 20;

// Bytes from p to the quote that closes the string p stands in (or to fin), p standing
// after a whole character or escape: a quote closes it unless an odd number of
// backslashes stands before it.
std::size_t largo_hasta_comilla(const char* p, const char* fin) noexcept {
    for (const char* q = p;;) {
        const void* hallada = std::memchr(q, '"', static_cast<std::size_t>(fin - q));
        if (!hallada) return static_cast<std::size_t>(fin - p);
        const char* comilla = static_cast<const char*>(hallada);
        std::size_t barras = 0;
        // The count of backslashes does not go back past p, which stands after a whole character
        // or escape. In `a\"b"` the first quote has one backslash before it and is skipped, so the
        // result is 4; in `a\\"` there are two, the quote closes the string and the result is 3.
        for (const char* b = comilla; b > p && b[-1] == '\\'; --b) ++barras;
        if (barras % 2 == 0) return static_cast<std::size_t>(comilla - p);
        q = comilla + 1;
    }
}
}  // namespace

// Reads from just after the opening quote and leaves p_ just after the closing one. Without
// escapes `destino` is a view into the input; with them it is a view of auxiliar_, which the next
// string with escapes overwrites. Callers tell the two apart by comparing data() with
// auxiliar_.data(), and copy the text if they need it for longer.
bool Lector::leer_cadena_tras_comilla(std::string_view& destino) {
    const char* inicio = p_;
    // Fast path: no escape, the text is a view into the input.
    for (;;) {
        p_ = saltar_simples(p_, fin_);
        if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
        auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            destino = std::string_view(inicio, static_cast<std::size_t>(p_ - inicio));
            ++p_;
            return true;
        }
        if (c == '\\') break;
        if (c < 0x20) {
            ++p_;
            return fallar(mensajes::kCaracterDeControl);
        }
        // The byte is 0x80 or above, since every other kind was handled before it. A whole valid
        // sequence is stepped over at once; a length of 0 means that the sequence is invalid.
        std::size_t n = largo_utf8_valido(std::string_view(p_, static_cast<std::size_t>(fin_ - p_)), 0);
        if (n == 0) {
            ++p_;
            return fallar(mensajes::kCodigoInvalido);
        }
        p_ += n;
    }
    // Slow path: copy into the scratch text while resolving escapes.
    std::string& s = auxiliar_;
    // Only the text before the backslash is copied. p_ stays on the backslash, so the loop below
    // treats the first escape like the later ones.
    s.assign(inicio, p_);
    // A long string of a text that may be given back: the scratch is sized once for the rest
    // of it, and the content behind the reading handed back piece by piece.
    const char* devuelto = inicio;
    DevolucionLectura* devolucion = nullptr;
    bool mirada = false;
    for (;;) {
        // At the top of the loop, everything from `inicio` to p_ has already been decoded into s,
        // so the source bytes behind p_ are no longer needed for this string. Strings that stay
        // under one piece do not pay for the search.
        if (static_cast<std::size_t>(p_ - devuelto) >= kPiezaDevuelta) {
            if (!mirada) {
                mirada = true;
                devolucion = DevolucionLectura::para({inicio, static_cast<std::size_t>(fin_ - inicio)});
                if (devolucion) s.reserve(s.size() + largo_hasta_comilla(p_, fin_));
            }
            if (devolucion) devolucion->devolver(devuelto, p_);
            // Moved forward even when there is nothing to give back to, so the condition above
            // holds again only after another whole piece.
            devuelto = p_;
        }
        const char* tramo = p_;
        p_ = saltar_simples(p_, fin_);
        s.append(tramo, p_);
        if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
        auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            // The view points at the scratch text itself, and leer_cadena and
            // leer_clave_tras_mirar recognise it by that address.
            destino = s;
            return true;
        }
        if (c < 0x20) {
            ++p_;
            return fallar(mensajes::kCaracterDeControl);
        }
        if (c != '\\') {
            std::size_t n = largo_utf8_valido(std::string_view(p_, static_cast<std::size_t>(fin_ - p_)), 0);
            if (n == 0) {
                ++p_;
                return fallar(mensajes::kCodigoInvalido);
            }
            s.append(p_, n);
            p_ += n;
            continue;
        }
        ++p_;
        if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
        // The letter of the escape is consumed before the switch, so an unknown one is reported
        // with the column just past it.
        char e = *p_++;
        switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                // Reads exactly four hexadecimal digits, each consumed before it is judged. On
                // failure the error is already recorded, and the caller has only to return false.
                auto hex4 = [&](std::uint32_t& v) -> bool {
                    v = 0;
                    for (int i = 0; i < 4; ++i) {
                        if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
                        int h = valor_hex(*p_++);
                        if (h < 0) return fallar(mensajes::kEscapeInvalido);
                        v = v * 16 + static_cast<std::uint32_t>(h);
                    }
                    return true;
                };
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fallar(mensajes::kSustitutoSolitario);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
                    if (*p_ != '\\') {
                        ++p_;
                        return fallar(mensajes::kFinDeEscapeHex);
                    }
                    ++p_;
                    if (p_ == fin_) return fallar(mensajes::kFinEnCadena);
                    if (*p_ != 'u') {
                        ++p_;
                        return fallar(mensajes::kFinDeEscapeHex);
                    }
                    ++p_;
                    std::uint32_t bajo = 0;
                    if (!hex4(bajo)) return false;
                    if (bajo < 0xDC00 || bajo > 0xDFFF) return fallar(mensajes::kSustitutoSolitario);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (bajo - 0xDC00);
                }
                anexar_utf8(s, cp);
                break;
            }
            default: return fallar(mensajes::kEscapeInvalido);
        }
    }
}

bool Lector::leer_cadena_vista(std::string_view& destino) {
    char c = mirar();
    // The end is tested before the character, because '\0' would otherwise be reported as a value
    // of the wrong type.
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    if (c != '"') return fallar_tipo(esperado::kCadena);
    ++p_;
    return leer_cadena_tras_comilla(destino);
}

// Registers the object as the innermost of its thread. The destructor puts back the one before it,
// so these objects have to end in the reverse order of their creation and on the thread that
// created them.
DevolucionLectura::DevolucionLectura(std::string_view texto, Devolver funcion, void* contexto) noexcept
    : texto_(texto), devolver_(funcion), contexto_(contexto), anterior_(t_devolucion) {
    t_devolucion = this;
}

DevolucionLectura::~DevolucionLectura() { t_devolucion = anterior_; }

// Finds the innermost registered text that contains the whole of v, or nullptr when there is none.
// A view that only overlaps a registered text does not count, and neither does one in a reader's
// scratch text.
DevolucionLectura* DevolucionLectura::para(std::string_view v) noexcept {
    for (DevolucionLectura* d = t_devolucion; d; d = d->anterior_) {
        const auto* ini = d->texto_.data();
        if (v.data() >= ini && v.data() + v.size() <= ini + d->texto_.size()) return d;
    }
    return nullptr;
}

bool Lector::leer_cadena(std::string& destino) {
    std::string_view v;
    if (!leer_cadena_vista(v)) return false;
    // A long string with escapes was written into the scratch text: it is taken, not copied.
    if (v.size() >= kCadenaDevolvible && v.data() == auxiliar_.data()) {
        // The swap leaves the old buffer of `destino` as the scratch text. Shorter strings are
        // copied below instead, so the scratch keeps the room it has already grown.
        destino.swap(auxiliar_);
        return true;
    }
    DevolucionLectura* d = v.size() >= kCadenaDevolvible ? DevolucionLectura::para(v) : nullptr;
    if (!d) {
        destino.assign(v);
        return true;
    }
    // A view into the text itself (a string without escapes): its content is needed no more
    // once copied.
    destino.clear();
    // With the room reserved once, the appends below do not move what has already been copied.
    destino.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); i += kPiezaDevuelta) {
        const std::string_view pieza = v.substr(i, kPiezaDevuelta);
        destino.append(pieza);
        // Given back only after the append, since the piece is a view of those very bytes. A
        // string of 10 MiB goes in pieces of 4, 4 and 2 MiB, as substr cuts the last one short.
        d->devolver(pieza.data(), pieza.data() + pieza.size());
    }
    return true;
}

// ---- numbers ------------------------------------------------------------------------

bool Lector::leer_numero_tras_mirar(Numero& d, bool convertir) {
    // Expects p_ on a '-' or a digit, which the callers have checked, and reads it without testing
    // for the end. It leaves p_ just after the number. When `convertir` is false a float gets its
    // type but no value.
    const char* inicio = p_;
    bool negativo = false;
    if (*p_ == '-') {
        negativo = true;
        ++p_;
    }
    if (p_ == fin_) return fallar(mensajes::kFinEnValor);
    std::uint64_t entero = 0;
    bool desborde = false;
    // Significant digits (up to 19) and their power of ten, for the exact fast path.
    std::uint64_t mantisa = 0;
    // For 12.5 these end as mantisa = 125, digitos = 3 and exp10 = -1, so the value is mantisa *
    // 10^exp10.
    int digitos = 0;
    int exp10 = 0;
    bool truncado = false;
    if (*p_ == '0') {
        ++p_;
        // JSON does not allow a leading zero: "0" and "0.5" go on, "01" fails at the second digit.
        if (p_ < fin_ && es_digito_ascii(*p_)) return fallar_adelante(mensajes::kNumeroInvalido);
    } else if (es_digito_ascii(*p_)) {
        // The digits are walked with a cursor of its own, kept in a register: through the
        // reader's own position every byte read would make it be stored and read again (a
        // byte may alias anything). Nineteen digits cannot overflow 64 bits: the first ones
        // go without the checks, and the integer is then the significand.
        const char* q = p_;
        const char* sin_desborde = q + std::min<std::ptrdiff_t>(fin_ - q, 19);
        while (q < sin_desborde && es_digito_ascii(*q)) {
            mantisa = mantisa * 10 + static_cast<std::uint64_t>(*q - '0');
            ++q;
        }
        digitos = static_cast<int>(q - p_);
        entero = mantisa;
        // From the twentieth digit on, the integer may or may not fit. 18446744073709551615 still
        // does and stays a natural; one more sets desborde, and the number becomes a float.
        while (q < fin_ && es_digito_ascii(*q)) {
            auto dig = static_cast<std::uint64_t>(*q - '0');
            // Both steps wrap on overflow; the value is then never used.
            desborde |= __builtin_mul_overflow(entero, std::uint64_t{10}, &entero);
            desborde |= __builtin_add_overflow(entero, dig, &entero);
            // mantisa stops at nineteen digits while entero goes on, so it no longer holds the
            // whole number and the exact path below must not use it.
            truncado = true;
            ++q;
        }
        p_ = q;
    } else {
        ++p_;
        return fallar(mensajes::kNumeroInvalido);
    }
    bool flotante = false;
    bool exponente = false;
    if (p_ < fin_ && *p_ == '.') {
        flotante = true;
        ++p_;
        if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
        if (!es_digito_ascii(*p_)) return fallar_adelante(mensajes::kNumeroInvalido);
        const char* q = p_;
        while (q < fin_ && es_digito_ascii(*q)) {
            // Fraction digits past the nineteenth are left out of mantisa and marked as truncated;
            // from_chars then reads them from the text. Zeros at the start of the fraction count
            // as digits here: 0.001 gives mantisa = 1, digitos = 3, exp10 = -3.
            if (digitos < 19) {
                mantisa = mantisa * 10 + static_cast<std::uint64_t>(*q - '0');
                ++digitos;
                --exp10;
            } else {
                truncado = true;
            }
            ++q;
        }
        p_ = q;
    }
    if (p_ < fin_ && (*p_ == 'e' || *p_ == 'E')) {
        flotante = true;
        // The exponent's digits are only checked for form. Its value is left to from_chars, so a
        // number with an exponent does not take the exact path.
        exponente = true;
        ++p_;
        if (p_ < fin_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == fin_) return fallar(mensajes::kFinEnValor);
        if (!es_digito_ascii(*p_)) {
            ++p_;
            return fallar(mensajes::kNumeroInvalido);
        }
        const char* q = p_;
        while (q < fin_ && es_digito_ascii(*q)) ++q;
        p_ = q;
    }
    // Without a fraction or an exponent the number stays an integer as long as it fits, so large
    // identifiers keep all their digits instead of being rounded to a double.
    if (!flotante && !desborde) {
        if (!negativo) {
            d.tipo = Numero::Tipo::Natural;
            d.natural = entero;
            return true;
        }
        // -0 is the float negative zero; below the 64-bit range it is a float too.
        if (entero != 0 && entero <= std::uint64_t{1} << 63) {
            d.tipo = Numero::Tipo::Negativo;
            // The subtraction is done unsigned, where it wraps, so 2^63 becomes the lowest int64
            // without the overflow that negating a signed value would have.
            d.negativo = static_cast<std::int64_t>(0 - entero);
            return true;
        }
    }
    d.tipo = Numero::Tipo::Flotante;
    if (!convertir) return true;
    // Exact fast path: the digits and the power of ten are both exact doubles, so one
    // multiplication or division rounds correctly.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // All the conditions are needed: the digits complete, the significand at most 2^53, and the
    // power within the table. 12.5 becomes 125 / 10. "-0" comes here too, with mantisa = 0, and
    // the sign applied afterwards makes it -0.0.
    if (!exponente && !truncado && mantisa <= (std::uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 0) {
        double m = static_cast<double>(mantisa);
        double x = exp10 == 0 ? m : m / kPotencias[-exp10];
        d.flotante = negativo ? -x : x;
        return true;
    }
    // Reads the number again from its own text, sign included, and rounds correctly however many
    // digits there are.
    auto r = std::from_chars(inicio, p_, d.flotante);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports underflow and overflow alike: tell them apart by the power of
        // ten of the first significant digit. Too small becomes zero; too large fails.
        const char* q = inicio + (negativo ? 1 : 0);
        long digitos_enteros = 0;
        long ceros_fraccion = 0;
        bool significativo = false;
        for (; q < p_ && es_digito_ascii(*q); ++q) {
            if (*q != '0') significativo = true;
            if (significativo) ++digitos_enteros;
        }
        if (q < p_ && *q == '.')
            for (++q; q < p_ && es_digito_ascii(*q); ++q) {
                if (*q != '0') significativo = true;
                if (!significativo) ++ceros_fraccion;
            }
        // The power of ten of the first digit that is not zero: 12 gives 1, and 0.0012, with two
        // zeros after the point, gives -3.
        long e10 = digitos_enteros > 0 ? digitos_enteros - 1 : -(ceros_fraccion + 1);
        long exp = 0;
        bool exp_negativo = false;
        if (q < p_ && (*q == 'e' || *q == 'E')) {
            ++q;
            if (*q == '+' || *q == '-') exp_negativo = *q++ == '-';
            // The cap keeps an exponent of many digits from overflowing the long; by then its sign
            // alone decides for any number of ordinary length.
            for (; q < p_; ++q) exp = std::min(exp * 10 + (*q - '0'), 1000000L);
        }
        // For 12e400 the sum is 1 + 400 = 401, too large, and the read fails. For 0.0012e-400 it
        // is -3 - 400 = -403, and the number becomes a zero that keeps its sign.
        if (e10 + (exp_negativo ? -exp : exp) >= 0) return fallar(mensajes::kNumeroFueraDeRango);
        d.flotante = negativo ? -0.0 : 0.0;
    }
    return true;
}

bool Lector::leer_numero(Numero& d, std::string_view esperado) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    if (c != '-' && !es_digito_ascii(c)) return fallar_tipo(esperado);
    return leer_numero_tras_mirar(d);
}

// An integer outside the range is reported as an invalid value, and a float as an invalid type. So
// 300 for a u8 is a bad value, while 1.0, 1e2 and -0 are bad types, even though the first two are
// whole. `destino` is written only on success.
bool Lector::leer_natural(std::uint64_t& destino, std::uint64_t maximo, std::string_view tipo) {
    Numero n;
    if (!leer_numero(n, tipo)) return false;
    switch (n.tipo) {
        case Numero::Tipo::Natural:
            if (n.natural > maximo) return fallar(mensajes::valor_invalido(n.hallado(), tipo));
            destino = n.natural;
            return true;
        case Numero::Tipo::Negativo: return fallar(mensajes::valor_invalido(n.hallado(), tipo));
        case Numero::Tipo::Flotante: break;
    }
    return fallar(mensajes::tipo_invalido(n.hallado(), tipo));
}

bool Lector::leer(std::uint8_t& d) {
    std::uint64_t v = 0;
    if (!leer_natural(v, 0xFF, "u8")) return false;
    // The maximum passed above makes the narrowing exact; the u16 and u32 overloads rely on the
    // same.
    d = static_cast<std::uint8_t>(v);
    return true;
}

bool Lector::leer(std::uint16_t& d) {
    std::uint64_t v = 0;
    if (!leer_natural(v, 0xFFFF, "u16")) return false;
    d = static_cast<std::uint16_t>(v);
    return true;
}

bool Lector::leer(std::uint32_t& d) {
    std::uint64_t v = 0;
    if (!leer_natural(v, 0xFFFFFFFF, "u32")) return false;
    d = static_cast<std::uint32_t>(v);
    return true;
}

bool Lector::leer(std::uint64_t& d) { return leer_natural(d, std::numeric_limits<std::uint64_t>::max(), "u64"); }

bool Lector::leer_entero(std::int64_t& destino, std::int64_t minimo, std::int64_t maximo, std::string_view tipo) {
    Numero n;
    if (!leer_numero(n, tipo)) return false;
    switch (n.tipo) {
        case Numero::Tipo::Natural:
            // The cast needs a `maximo` that is not negative, as it is in both callers. For an
            // i32, 2147483648 stops here, while -2147483648 arrives as Negativo and passes the
            // check against the minimum.
            if (n.natural > static_cast<std::uint64_t>(maximo)) return fallar(mensajes::valor_invalido(n.hallado(), tipo));
            destino = static_cast<std::int64_t>(n.natural);
            return true;
        case Numero::Tipo::Negativo:
            if (n.negativo < minimo) return fallar(mensajes::valor_invalido(n.hallado(), tipo));
            destino = n.negativo;
            return true;
        case Numero::Tipo::Flotante: break;
    }
    return fallar(mensajes::tipo_invalido(n.hallado(), tipo));
}

bool Lector::leer(std::int32_t& d) {
    std::int64_t v = 0;
    if (!leer_entero(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "i32"))
        return false;
    d = static_cast<std::int32_t>(v);
    return true;
}

bool Lector::leer(std::int64_t& d) {
    return leer_entero(d, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), "i64");
}

bool Lector::leer_f64(double& destino) {
    Numero n;
    if (!leer_numero(n, esperado::kF64)) return false;
    // Integers are accepted as well: leer_numero classifies 3 as Natural, and como_doble gives the
    // double for whichever type was read.
    destino = n.como_doble();
    return true;
}

bool Lector::leer_f32(float& destino) {
    Numero n;
    if (!leer_numero(n, esperado::kF32)) return false;
    destino = static_cast<float>(n.como_doble());
    return true;
}

// ---- literals -----------------------------------------------------------------------

bool Lector::leer_nulo_si_hay(bool& era_nulo) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    // The return value tells only whether reading went well; the answer is in era_nulo. When there
    // is no null, p_ stays on the first byte of the value, so the caller can read it next.
    era_nulo = c == 'n';
    if (!era_nulo) return true;
    ++p_;
    return leer_literal("ull");
}

bool Lector::leer_unidad() {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    if (c != 'n') return fallar_tipo(esperado::kUnidad);
    ++p_;
    return leer_literal("ull");
}

bool Lector::leer_booleano(bool& destino) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    if (c == 't') {
        ++p_;
        // Assigned before the rest of the word is checked, so `destino` means something only when
        // the method returns true.
        destino = true;
        return leer_literal("rue");
    }
    if (c == 'f') {
        ++p_;
        destino = false;
        return leer_literal("alse");
    }
    return fallar_tipo(esperado::kBooleano);
}

// Called when the value found is not of the type wanted; it returns false on every path. Literals,
// strings and numbers are read whole first, so that the message can name them and so that a syntax
// fault inside one is reported instead of the type.
bool Lector::fallar_tipo(std::string_view esperado) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    switch (c) {
        case 'n':
            ++p_;
            if (!leer_literal("ull")) return false;
            return fallar(mensajes::tipo_invalido(mensajes::kNulo, esperado));
        case 't':
            ++p_;
            if (!leer_literal("rue")) return false;
            return fallar(mensajes::tipo_invalido(mensajes::hallado_booleano(true), esperado));
        case 'f':
            ++p_;
            if (!leer_literal("alse")) return false;
            return fallar(mensajes::tipo_invalido(mensajes::hallado_booleano(false), esperado));
        case '"': {
            ++p_;
            std::string_view s;
            if (!leer_cadena_tras_comilla(s)) return false;
            return fallar(mensajes::tipo_invalido(mensajes::hallado_cadena(s), esperado));
        }
        // A container is named by its bracket alone: its content is not read, and the position
        // stays on the bracket.
        case '[': return fallar(mensajes::tipo_invalido(mensajes::kSecuencia, esperado));
        case '{': return fallar(mensajes::tipo_invalido(mensajes::kMapa, esperado));
        default:
            if (c == '-' || es_digito_ascii(c)) {
                Numero n;
                if (!leer_numero_tras_mirar(n)) return false;
                return fallar(mensajes::tipo_invalido(n.hallado(), esperado));
            }
            return fallar_adelante(mensajes::kSeEsperabaValor);
    }
}

// ---- containers ---------------------------------------------------------------------

bool Lector::abrir_contenedor(char apertura, std::string_view esperado) {
    const char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    if (c != apertura) return fallar_tipo(esperado);
    // The level is entered before the bracket is consumed, because entrar_nivel reports a failure
    // as lying one byte ahead.
    if (!entrar_nivel()) return false;
    ++p_;
    return true;
}

bool Lector::abrir_arreglo(std::string_view esperado) { return abrir_contenedor('[', esperado); }

// Moves to the next element or closes the array. When `hay` is true, p_ stands where a value
// should start, and the caller has to read exactly one before calling again. When it is false, the
// bracket has been consumed and the level left.
bool Lector::siguiente_elemento(bool& hay) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnLista);
    if (c == ']') {
        ++p_;
        salir_nivel();
        hay = false;
        return true;
    }
    bool& primero = primero_[nivel_actual()];
    hay = true;
    // No comma is due before the first element. For "[,1]" this returns with p_ on the comma, and
    // reading the value there fails.
    if (primero) {
        primero = false;
        return true;
    }
    if (c != ',') return fallar_adelante(mensajes::kSeEsperabaComaOCorchete);
    ++p_;
    c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    // A comma promises another element, so "[1,]" is refused here with its own message.
    if (c == ']') return fallar_adelante(mensajes::kComaFinal);
    return true;
}

bool Lector::cerrar_arreglo_registro(std::size_t leidos) {
    char c = mirar();
    // In this mode the rest of the array is skipped and counted: after 3 elements read from an
    // array of 5, the message gives a length of 5. The skipped elements still have to be well
    // formed, otherwise their own fault is reported.
    if (como_valor_ && c == ',') {
        // The whole array's length names the fault.
        std::size_t n = leidos;
        for (bool hay = true;;) {
            if (!siguiente_elemento(hay)) return false;
            if (!hay) break;
            ++n;
            if (!saltar_valor()) return false;
        }
        return fallar(mensajes::longitud_invalida(n, esperado::kMenosElementos));
    }
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnLista);
    if (c == ']') {
        ++p_;
        salir_nivel();
        return true;
    }
    if (c == ',') {
        ++p_;
        // The comma is looked past only to choose the message: ",]" is a trailing comma, and
        // anything else counts as surplus text.
        if (mirar() == ']') return fallar_adelante(mensajes::kComaFinal);
    }
    return fallar_adelante(mensajes::kCaracteresSobrantes);
}

bool Lector::abrir_objeto(std::string_view esperado) { return abrir_contenedor('{', esperado); }

bool Lector::leer_dos_puntos() {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnObjeto);
    if (c != ':') return fallar_adelante(mensajes::kSeEsperabaDosPuntos);
    ++p_;
    return true;
}

// The key is kept apart from the value's scratch text so that it outlives the value.
bool Lector::leer_clave_tras_mirar(std::string_view& clave) {
    ++p_;
    if (!leer_cadena_tras_comilla(clave)) return false;
    // A value with escapes, read or skipped, reuses auxiliar_ and would change the key under the
    // caller. The copy lasts until the next key with escapes. A key that is a view into the input
    // needs no copy.
    if (clave.data() == auxiliar_.data()) {
        auxiliar_clave_.assign(clave);
        clave = auxiliar_clave_;
    }
    fin_clave_ = p_;
    return true;
}

// Like siguiente_elemento, but it also reads the key and its colon, so with `hay` true p_ stands
// where the value may begin. `prevista` is a guess that speeds up keys arriving in a known order;
// a wrong or empty guess only leads to the ordinary reading. Repeated keys are handed over each
// time they appear.
bool Lector::siguiente_clave(bool& hay, std::string_view& clave, std::string_view prevista) {
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnObjeto);
    if (c == '}') {
        ++p_;
        salir_nivel();
        hay = false;
        return true;
    }
    bool& primero = primero_[nivel_actual()];
    if (primero) {
        primero = false;
    } else {
        if (c != ',') return fallar_adelante(mensajes::kSeEsperabaComaOLlave);
        ++p_;
        c = mirar();
        if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    }
    // An object that ends normally has returned above, so a closing brace here can only follow a
    // comma.
    if (c == '}') return fallar_adelante(mensajes::kComaFinal);
    if (c != '"') return fallar_adelante(mensajes::kClaveNoCadena);
    hay = true;
    // The expected key's bytes between two quotes: no byte of it can start an escape or end
    // the string early, so the string is that key.
    const std::size_t n = prevista.size();
    // For the guess "id" and the text `"id":7`, n is 2, the quote is expected at p_[3], and p_
    // moves 4 bytes to the colon. The length test comes first so that p_[n + 1] lies within the
    // text.
    if (n > 0 && static_cast<std::size_t>(fin_ - p_) >= n + 2 && p_[n + 1] == '"' &&
        mismos_bytes(p_ + 1, prevista.data(), n)) {
        p_ += n + 2;
        fin_clave_ = p_;
        // The caller gets its own `prevista` back, so this view lasts as long as the caller's text
        // does.
        clave = prevista;
        // The colon mostly follows the key at once.
        if (p_ < fin_ && *p_ == ':') {
            ++p_;
            return true;
        }
        return leer_dos_puntos();
    }
    return leer_clave_tras_mirar(clave) && leer_dos_puntos();
}

// The containers opened while skipping are kept on a small stack of their own, and count
// toward the nesting limit like those read: a skipped member is no way around it.
bool Lector::saltar_valor() {
    // Each open container is one character on the stack, so deep nesting does not use the call
    // stack. For `[1,{"a":2}]` it goes "[", "[{", "[" and empty, and the value has ended.
    std::vector<char>& pila = pila_salto_;
    pila.clear();
    std::string_view s;
    for (;;) {
        // One value starts here.
        char c = mirar();
        if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
        // The same limit as entrar_nivel, without touching restante_: with 3 left, two containers
        // may be open and the third is refused. The test comes before the check for an empty
        // container, so "[]" counts too.
        if ((c == '[' || c == '{') && !salto_sin_limite_ && static_cast<std::size_t>(restante_) <= pila.size() + 1)
            return fallar_adelante(mensajes::kLimiteRecursion);
        switch (c) {
            case 'n':
                ++p_;
                if (!leer_literal("ull")) return false;
                break;
            case 't':
                ++p_;
                if (!leer_literal("rue")) return false;
                break;
            case 'f':
                ++p_;
                if (!leer_literal("alse")) return false;
                break;
            case '"':
                ++p_;
                // The text is dropped, but its escapes and its UTF-8 have been checked as in a
                // string that is read.
                if (!leer_cadena_tras_comilla(s)) return false;
                break;
            case '[':
                ++p_;
                // An empty container is a finished value and does not go on the stack. Any other
                // goes round the loop again, since its first element starts at p_.
                if (mirar() == ']') {
                    ++p_;
                    break;
                }
                pila.push_back('[');
                continue;
            case '{':
                ++p_;
                c = mirar();
                if (c == '}') {
                    ++p_;
                    break;
                }
                if (p_ == fin_) return fallar_adelante(mensajes::kFinEnObjeto);
                if (c != '"') return fallar_adelante(mensajes::kClaveNoCadena);
                ++p_;
                // The first key and its colon are consumed here, so that the loop starts again on
                // the value.
                if (!leer_cadena_tras_comilla(s) || !leer_dos_puntos()) return false;
                pila.push_back('{');
                continue;
            default: {
                if (c != '-' && !es_digito_ascii(c)) return fallar_adelante(mensajes::kSeEsperabaValor);
                // A skipped number is checked for its form only, never for its range.
                Numero n;
                // With `convertir` false, 1e999 can be skipped although reading it would fail.
                if (!leer_numero_tras_mirar(n, false)) return false;
            }
        }
        // The value ended: close what ends with it, up to the next value.
        for (;;) {
            // The value that was asked for has ended. p_ stands right after it, before any blanks.
            if (pila.empty()) return true;
            c = mirar();
            if (pila.back() == '[') {
                if (p_ == fin_) return fallar_adelante(mensajes::kFinEnLista);
                if (c == ']') {
                    ++p_;
                    pila.pop_back();
                    // The container just closed is itself a value that has ended, so the one
                    // around it is examined next.
                    continue;
                }
                if (c != ',') return fallar_adelante(mensajes::kSeEsperabaComaOCorchete);
                ++p_;
                c = mirar();
                if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
                if (c == ']') return fallar_adelante(mensajes::kComaFinal);
                break;
            }
            if (p_ == fin_) return fallar_adelante(mensajes::kFinEnObjeto);
            if (c == '}') {
                ++p_;
                pila.pop_back();
                continue;
            }
            if (c != ',') return fallar_adelante(mensajes::kSeEsperabaComaOLlave);
            ++p_;
            c = mirar();
            if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
            if (c == '}') return fallar_adelante(mensajes::kComaFinal);
            if (c != '"') return fallar_adelante(mensajes::kClaveNoCadena);
            ++p_;
            if (!leer_cadena_tras_comilla(s) || !leer_dos_puntos()) return false;
            break;
        }
    }
}

bool Lector::cierra_tras_valor(bool& cierra) {
    // Looks past the value to tell whether it is the last member, then goes back so that the
    // caller can read it; the value's text is gone over twice. Only p_ is put back: escapes in the
    // skipped value overwrite auxiliar_, so a view into it does not survive this call. On failure
    // the reader does not go back.
    const char* guardado = p_;
    if (!saltar_valor()) return false;
    cierra = mirar() == '}';
    p_ = guardado;
    return true;
}

bool Lector::terminar() {
    // An earlier failure still counts here, even if a caller overlooked the false it was given.
    if (fallo_) return false;
    mirar();
    if (p_ != fin_) return fallar_adelante(mensajes::kCaracteresSobrantes);
    return true;
}

// ---- trees and lists ----------------------------------------------------------------

bool Lector::leer_valor_arbol(ValorJson& d) {
    // Calls itself for each nested value; entrar_nivel bounds the depth of those calls. A
    // container is built apart and moved into `d` once it is complete, so a failure inside it
    // leaves `d` as it was.
    char c = mirar();
    if (p_ == fin_) return fallar_adelante(mensajes::kFinEnValor);
    switch (c) {
        case 'n':
            ++p_;
            d.v = std::monostate{};
            return leer_literal("ull");
        case 't':
            ++p_;
            d.v = true;
            return leer_literal("rue");
        case 'f':
            ++p_;
            d.v = false;
            return leer_literal("alse");
        case '"': {
            ++p_;
            std::string_view s;
            if (!leer_cadena_tras_comilla(s)) return false;
            // Copied because the view may be of the scratch text, which the next string with
            // escapes overwrites.
            d.v = std::string(s);
            return true;
        }
        case '[': {
            if (!entrar_nivel()) return false;
            ++p_;
            ValorJson::Arreglo a;
            bool hay = false;
            for (;;) {
                if (!siguiente_elemento(hay)) return false;
                if (!hay) break;
                if (!leer_valor_arbol(a.emplace_back())) return false;
            }
            d.v = std::move(a);
            return true;
        }
        case '{': {
            if (!entrar_nivel()) return false;
            ++p_;
            ValorJson::Objeto o;
            bool hay = false;
            std::string_view clave;
            for (;;) {
                if (!siguiente_clave(hay, clave)) return false;
                if (!hay) break;
                // The key is stored in the object before its value is read: a key with escapes is
                // a view of auxiliar_clave_, which the keys of a nested object may replace.
                ValorJson& v = o[std::string(clave)];
                if (!leer_valor_arbol(v)) return false;
            }
            d.v = std::move(o);
            return true;
        }
        default: {
            if (c != '-' && !es_digito_ascii(c)) return fallar_adelante(mensajes::kSeEsperabaValor);
            Numero n;
            if (!leer_numero_tras_mirar(n)) return false;
            // The tree keeps the three kinds of number apart: 1 is stored unsigned, -1 signed and
            // 1.0 as a double, so the writer can give each its own form again.
            switch (n.tipo) {
                case Numero::Tipo::Natural: d.v = n.natural; break;
                case Numero::Tipo::Negativo: d.v = n.negativo; break;
                case Numero::Tipo::Flotante: d.v = n.flotante; break;
            }
            return true;
        }
    }
}

bool Lector::leer(ValorJson& d) { return leer_valor_arbol(d); }

bool Lector::leer(std::vector<std::string>& d) {
    if (!abrir_arreglo(esperado::kSecuencia)) return false;
    // Cleared only once the array has opened, so a value of another type leaves the list as it
    // was. A failure further on leaves the strings read so far, with the failed one last.
    d.clear();
    bool hay = false;
    for (;;) {
        if (!siguiente_elemento(hay)) return false;
        if (!hay) return true;
        if (!leer_cadena(d.emplace_back())) return false;
    }
}

}  // namespace tabro::json
