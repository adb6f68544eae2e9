// Meaning of SQL expressions: truth, numeric view, equality and ordering of values, column
// resolution, operators, LIKE and BETWEEN, and evaluation over one row or over a group.
#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace sulko {

using tabro::ValorCelda;

// Blank text, the exact text "0" and "false" in any ASCII case are false. The last two tests look
// at the untrimmed text, so "0.0" is true. An empty value is false, which is why callers that need
// an unknown result test for emptiness before coming here.
bool es_verdadero(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return false;
        case ValorCelda::Tipo::Booleano: return v.como_booleano();
        case ValorCelda::Tipo::Numero: return v.como_numero() != 0;  // NaN is true
        case ValorCelda::Tipo::Texto: {
            const std::string_view t = v.como_texto();
            if (tabro::recortar(t).empty()) return false;
            if (t == "0") return false;
            return !(t.size() == 5 && tabro::iguales_sin_mayusculas_ascii(t, "false"));
        }
    }
    return false;
}

// A value leaves here only as a finite double. Empty values, NaN, infinities and text that does
// not parse all give nullopt, so callers need one test to tell number from no number. Booleans
// count as 1 and 0.
std::optional<double> valor_a_numero(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Numero:
            if (std::isfinite(v.como_numero())) return v.como_numero();
            return std::nullopt;
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? 1.0 : 0.0;
        case ValorCelda::Tipo::Texto: {
            const auto n = tabro::leer_numero_decimal(tabro::recortar(v.como_texto()));
            if (n && std::isfinite(*n)) return *n;
            return std::nullopt;
        }
        case ValorCelda::Tipo::Vacia: return std::nullopt;
    }
    return std::nullopt;
}

// Equality has three outcomes: an empty value on either side makes it unknown, even against
// another empty one. Text against text is compared byte for byte, so 'a' and 'A' differ here
// although comparar_valores ranks them equal.
ResultadoIgualdad valores_iguales(const ValorCelda& a, const ValorCelda& b) {
    auto res = [](bool iguales) { return iguales ? ResultadoIgualdad::Iguales : ResultadoIgualdad::Distintos; };
    if (a.es_vacia() || b.es_vacia()) return ResultadoIgualdad::Desconocido;
    if (a.es_texto() && b.es_texto()) return res(a.como_texto() == b.como_texto());
    // The tolerance is absolute and absorbs rounding: 0.1 + 0.2 and 0.3 differ by about 5.6e-17
    // and count as equal. It also makes this relation non-transitive, so it cannot serve as the
    // equality of a hash set; iguales_exactos does that.
    if (a.es_numero() && b.es_numero()) return res(std::fabs(a.como_numero() - b.como_numero()) < 1e-9);
    if (a.es_booleano() && b.es_booleano()) return res(a.como_booleano() == b.como_booleano());
    // Mixed types meet as numbers when both convert, so '5' equals 5 and true equals 1. If either
    // side does not convert, as with 'abc' against 5, their text forms decide.
    const auto na = valor_a_numero(a), nb = valor_a_numero(b);
    if (na && nb) return res(std::fabs(*na - *nb) < 1e-9);
    return res(a.a_texto() == b.a_texto());
}

// The two pointers let a caller that compares the same values many times pass lower-cased texts
// made beforehand; null means the text is made here. They are read only when the pair is neither
// two numbers nor two booleans, and they must hold the lower case of a_texto() or the order
// changes.
std::strong_ordering comparar_valores_con_textos(const ValorCelda& a, const std::string* minusculas_a,
                                                 const ValorCelda& b, const std::string* minusculas_b) {
    // Empty values sort before everything else and tie with each other, which gives a complete
    // order. Operators that must answer "unknown" for them check emptiness before calling.
    if (a.es_vacia() || b.es_vacia()) {
        if (a.es_vacia() && b.es_vacia()) return std::strong_ordering::equal;
        return a.es_vacia() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a.es_numero() && b.es_numero()) {
        const double x = a.como_numero(), y = b.como_numero();
        if (std::isnan(x) || std::isnan(y) || x == y) return std::strong_ordering::equal;
        return x < y ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a.es_booleano() && b.es_booleano()) return a.como_booleano() <=> b.como_booleano();
    // These locals own the texts made here, and the pointers are redirected to them, so they have
    // to live until the comparison below. A number beside a text is compared through its text
    // form, with no numeric conversion.
    std::string propia_a, propia_b;
    if (!minusculas_a) minusculas_a = &(propia_a = tabro::a_minusculas(a.a_texto()));
    if (!minusculas_b) minusculas_b = &(propia_b = tabro::a_minusculas(b.a_texto()));
    const int c = minusculas_a->compare(*minusculas_b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::strong_ordering comparar_valores(const ValorCelda& a, const ValorCelda& b) {
    return comparar_valores_con_textos(a, nullptr, b, nullptr);
}

// Sameness for duplicate removal: the types must match and numbers must have identical bits, so 1,
// '1' and true are three different values and two empty values are the same one. Comparing bits
// also makes a NaN equal to itself when its bits agree, which a double comparison would not.
bool iguales_exactos(const ValorCelda& a, const ValorCelda& b) noexcept {
    if (a.tipo() != b.tipo()) return false;
    switch (a.tipo()) {
        case ValorCelda::Tipo::Vacia: return true;
        case ValorCelda::Tipo::Numero:
            return std::bit_cast<std::uint64_t>(a.como_numero()) == std::bit_cast<std::uint64_t>(b.como_numero());
        case ValorCelda::Tipo::Texto: return a.como_texto() == b.como_texto();
        case ValorCelda::Tipo::Booleano: return a.como_booleano() == b.como_booleano();
    }
    return false;
}

// Must agree with iguales_exactos: whatever that function calls equal has to hash alike. Both
// therefore read the raw bits of a number and the exact bytes of a text; a change to one needs the
// same change to the other.
std::size_t hash_exacto(const ValorCelda& v) noexcept {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Vacia: return 0x9e37;
        case ValorCelda::Tipo::Numero: {
            // The bits mixed, so that whole numbers (low bits all zero) spread over the buckets.
            std::uint64_t x = std::bit_cast<std::uint64_t>(v.como_numero());
            // The double 1.0 is 0x3FF0000000000000, with every set bit near the top. The shift by
            // 33 folds those bits into the low half, as 0x1FF80000 here, and the multiplication
            // and second shift spread them further.
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdULL;
            x ^= x >> 33;
            return static_cast<std::size_t>(x);
        }
        case ValorCelda::Tipo::Texto: return std::hash<std::string_view>{}(v.como_texto()) ^ 0x5bd1;
        case ValorCelda::Tipo::Booleano: return v.como_booleano() ? 0x71 : 0x73;
    }
    return 0;
}

namespace {

// resolver_columna, with the first header of source s that matches the name given by
// `primera(s)`.
template <class Primera>
ColumnaResuelta resolver_con(std::span<const FuenteConsulta> fuentes, const std::optional<std::string>& tabla,
                             std::string_view nombre, Primera&& primera) {
    std::optional<std::pair<std::size_t, std::size_t>> hallada;
    // Ambiguity is judged between sources, not inside one: `primera` reports a single position per
    // source, so two equal headers in the same table resolve to the first of them without an
    // error.
    bool varias = false;
    for (std::size_t s = 0; s < fuentes.size(); ++s) {
        const FuenteConsulta& f = fuentes[s];
        // A qualifier may name either the alias or the key of a source. Two sources with the same
        // key can therefore both pass, and a column found in both is then ambiguous even though it
        // was qualified.
        if (tabla && !tabro::iguales_sin_mayusculas_ascii(f.alias, *tabla) &&
            !tabro::iguales_sin_mayusculas_ascii(f.clave, *tabla))
            continue;
        if (const auto c = primera(s)) {
            if (hallada) varias = true;
            else hallada.emplace(s, *c);
        }
    }
    const std::string n(nombre);
    if (tabla) {
        if (!hallada) return std::unexpected("No se encontró la columna '" + *tabla + "." + n + "'.");
        if (varias) return std::unexpected("Referencia ambigua '" + *tabla + "." + n + "'.");
    } else {
        if (!hallada) return std::unexpected("Columna '" + n + "' no existe en ninguna tabla de la consulta.");
        if (varias) return std::unexpected("La columna '" + n + "' es ambigua; califícala como tabla.");
    }
    return *hallada;
}

}  // namespace

// Scans the headers in order without regard to ASCII case. CacheColumnas::resolver must give the
// same answer through its index, so a change in how names match here has to be made there as well.
ColumnaResuelta resolver_columna(std::span<const FuenteConsulta> fuentes, const std::optional<std::string>& tabla,
                                 std::string_view nombre) {
    return resolver_con(fuentes, tabla, nombre, [&](std::size_t s) -> std::optional<std::size_t> {
        const FuenteConsulta& f = fuentes[s];
        for (std::size_t c = 0; c < f.encabezados.size(); ++c)
            if (tabro::iguales_sin_mayusculas_ascii(f.encabezados[c], nombre)) return c;
        return std::nullopt;
    });
}

// Results are remembered by the address of the expression node, and the sources are not part of
// the key. One cache therefore serves one set of sources, and the tree must stay in place while
// the cache is in use. Failed resolutions are stored too, so a bad name is not searched again for
// each row.
const ColumnaResuelta& CacheColumnas::resolver(std::span<const FuenteConsulta> fuentes, const void* nodo,
                                               const std::optional<std::string>& tabla, std::string_view nombre) {
    for (std::size_t i = 0; i < n_primeras_; ++i)
        if (primeras_[i].first == nodo) return primeras_[i].second;
    // References past the first few are kept in the map.
    if (n_primeras_ == primeras_.size())
        if (const auto it = resueltas_.find(nodo); it != resueltas_.end()) return it->second;
    // Sources of many columns (SELECT * over thousands) are looked up through an index of
    // their headers, lower-cased, made once: each header's first position.
    std::size_t columnas = 0;
    for (const auto& f : fuentes) columnas += f.encabezados.size();
    // The emptiness test makes the index a one-time job. Passing the column limit implies at least
    // one source, so the resize below leaves por_nombre_ non-empty and later calls skip this
    // block.
    if (columnas > kColumnasSinIndice && por_nombre_.empty()) {
        por_nombre_.resize(fuentes.size());
        for (std::size_t s = 0; s < fuentes.size(); ++s)
            for (std::size_t c = 0; c < fuentes[s].encabezados.size(); ++c)
                por_nombre_[s].emplace(tabro::a_minusculas_ascii(fuentes[s].encabezados[c]), c);
    }
    // Both routes go through resolver_con, so qualifiers, ambiguity and error texts are the same
    // whichever one is taken; only the search inside a source differs. The name is lower-cased
    // with the same ASCII function that made the index keys, or lookups would miss.
    ColumnaResuelta r = por_nombre_.empty()
                            ? resolver_columna(fuentes, tabla, nombre)
                            : resolver_con(fuentes, tabla, nombre, [&](std::size_t s) -> std::optional<std::size_t> {
                                  const auto& m = por_nombre_[s];
                                  if (const auto e = m.find(tabro::a_minusculas_ascii(nombre)); e != m.end())
                                      return e->second;
                                  return std::nullopt;
                              });
    // The first slots fill in order of first use, and only when they are full do results go to the
    // map. This is why the lookup above consults the map only when n_primeras_ has reached the
    // array's size.
    if (n_primeras_ < primeras_.size()) {
        primeras_[n_primeras_] = {nodo, std::move(r)};
        // The post-increment returns the slot just written and only then counts it as filled.
        return primeras_[n_primeras_++].second;
    }
    return resueltas_.emplace(nodo, std::move(r)).first->second;
}

namespace {

// Results of arithmetic pass through here because iguales_exactos and hash_exacto look at bits: 0
// and -0 would otherwise count as two values under DISTINCT.
ValorCelda numero(double x) { return ValorCelda::numero(x + 0.0); }  // -0 becomes 0

}  // namespace

// The comparison is exact, so the name has to arrive in upper case; "sum" is not recognised as an
// aggregate.
bool es_agregado(std::string_view nombre) {
    return nombre == "COUNT" || nombre == "SUM" || nombre == "AVG" || nombre == "MIN" || nombre == "MAX";
}

namespace {

}  // namespace

ValorSql aplicar_operador_unario(OperadorUnarioSql op, const ValorCelda& v) {
    // Emptiness is tested before truth. es_verdadero gives false for an empty value, so without
    // this line NOT of an empty value would be true instead of empty.
    if (v.es_vacia()) return ValorCelda::vacia();
    if (op == OperadorUnarioSql::No) return ValorCelda::booleano(!es_verdadero(v));
    // Only the minus sign is left at this point. Numeric text is accepted, so the negation of '5'
    // is -5, while text that does not convert is an error rather than an empty value.
    const auto n = valor_a_numero(v);
    if (!n) return std::unexpected("Operador '-' requiere valor numérico.");
    return numero(-*n);
}

// Takes operands that are already evaluated, so it cannot skip the right side of AND or OR; the
// evaluator does that before calling. Errors come from the arithmetic operators and from
// concatenation past the length limit.
ValorSql aplicar_operador_binario(const ValorCelda& a, OperadorBinarioSql op, const ValorCelda& b) {
    using O = OperadorBinarioSql;
    switch (op) {
        case O::Suma:
        case O::Resta:
        case O::Multiplicacion:
        case O::Division:
        case O::Modulo: {
            // An empty operand decides the result before any conversion, so an empty value plus
            // 'abc' is empty and not an error.
            if (a.es_vacia() || b.es_vacia()) return ValorCelda::vacia();
            const auto x = valor_a_numero(a);
            if (!x) return std::unexpected("Valor '" + a.a_texto() + "' no es numérico.");
            const auto y = valor_a_numero(b);
            if (!y) return std::unexpected("Valor '" + b.a_texto() + "' no es numérico.");
            // The gap between 1 and the next double. Divisors of this magnitude or smaller are
            // treated as zero for both division and modulo, so 1 / 1e-17 is reported as a division
            // by zero.
            constexpr double kEpsilon = 2.220446049250313e-16;
            switch (op) {
                case O::Suma: return numero(*x + *y);
                case O::Resta: return numero(*x - *y);
                case O::Multiplicacion: return numero(*x * *y);
                case O::Division:
                    if (std::fabs(*y) <= kEpsilon) return std::unexpected("División entre cero en expresión SQL.");
                    return numero(*x / *y);
                default:
                    if (std::fabs(*y) <= kEpsilon)
                        return std::unexpected("Módulo (%) entre cero en expresión SQL.");
                    // fmod keeps the sign of the dividend and works on fractions: -7 % 3 is -1,
                    // and 5.5 % 2 is 1.5.
                    return numero(std::fmod(*x, *y));
            }
        }
        case O::Concatenar: {
            if (a.es_vacia() || b.es_vacia()) return ValorCelda::vacia();
            std::string t = a.a_texto();
            // A text on the right is viewed in place, so its length can be checked against the
            // limit before anything is appended.
            const std::string_view d = b.es_texto() ? b.como_texto() : std::string_view();
            if (t.size() + (b.es_texto() ? d.size() : 0) > tabro::kLargoMaximoTexto) return texto_demasiado_largo("||");
            if (b.es_texto()) t += d;
            else t += b.a_texto();
            return ValorCelda::texto(t);
        }
        case O::Igual:
        case O::Distinto: {
            const auto r = valores_iguales(a, b);
            if (r == ResultadoIgualdad::Desconocido) return ValorCelda::vacia();
            // Comparing the two booleans covers both operators. For 3 <> 3 the values are equal
            // (true) and the operator is not Igual (false), so the result is false.
            return ValorCelda::booleano((r == ResultadoIgualdad::Iguales) == (op == O::Igual));
        }
        case O::Menor:
        case O::MenorIgual:
        case O::Mayor:
        case O::MayorIgual: {
            // comparar_valores would rank an empty value below everything, making it "less than
            // 1". Returning early keeps the answer empty, as with equality.
            if (a.es_vacia() || b.es_vacia()) return ValorCelda::vacia();
            const auto c = comparar_valores(a, b);
            bool r = false;
            if (op == O::Menor) r = c < 0;
            else if (op == O::MenorIgual) r = c <= 0;
            else if (op == O::Mayor) r = c > 0;
            else r = c >= 0;
            return ValorCelda::booleano(r);
        }
        // AND and OR go by es_verdadero, so an empty operand counts as false and the result is a
        // boolean, not an empty value.
        case O::Y: return ValorCelda::booleano(es_verdadero(a) && es_verdadero(b));
        case O::O: return ValorCelda::booleano(es_verdadero(a) || es_verdadero(b));
    }
    return ValorCelda::vacia();
}

// Both limits are included, and any empty input gives an empty result even under NOT. With the
// limits reversed, as in 5 BETWEEN 10 AND 1, nothing lies inside. The comparison with `negado`
// flips the answer only for NOT BETWEEN.
ValorCelda evaluar_entre(const ValorCelda& valor, const ValorCelda& minimo, const ValorCelda& maximo, bool negado) {
    if (valor.es_vacia() || minimo.es_vacia() || maximo.es_vacia()) return ValorCelda::vacia();
    const bool dentro = comparar_valores(valor, minimo) >= 0 && comparar_valores(valor, maximo) <= 0;
    return ValorCelda::booleano(dentro != negado);
}

namespace {

// LIKE over ASCII texts, whose lower case is byte by byte: '%' takes any run, '_' one
// character. A '%' only ever needs retrying from the latest one seen, so the walk goes back
// at most to just after it.
// The text between the '%' of '%abc%' when the pattern has that form (no other wildcard).
std::optional<std::string_view> aguja_de(std::string_view p) noexcept {
    // The length test keeps a lone '%' out: its one character is both first and last, and size() -
    // 2 below would wrap around. '%%' does pass and gives an empty needle, which matches any text.
    if (p.size() < 2 || p.front() != '%' || p.back() != '%') return std::nullopt;
    const std::string_view aguja = p.substr(1, p.size() - 2);
    for (const char c : aguja)
        if (c == '%' || c == '_') return std::nullopt;
    // The result is a view into the pattern, so it is usable only while the pattern's text lives.
    return aguja;
}

// Both texts must be pure ASCII; callers check this first. `forma` must be the needle that
// aguja_de finds in `p`, because when it is given the pattern itself is not looked at again.
bool like_ascii(std::string_view v, std::string_view p, std::optional<std::string_view> forma) {
    // '%abc%' (the common search) as a plain substring search.
    if (forma) {
        const std::string_view aguja = *forma;
        if (aguja.empty()) return true;
        // Besides being the quick answer, this protects the unsigned subtraction for `ultimo`
        // below, which would wrap around with a needle longer than the text.
        if (aguja.size() > v.size()) return false;
        const char primera = tabro::minuscula_ascii(aguja.front());
        // A lower-case letter and its capital differ only in bit 0x20, and no other byte
        // gives the letter with that bit set.
        const bool letra = tabro::es_minuscula_ascii(primera);
        // Starts at the second character because the caller has already matched the first. The
        // position must not exceed `ultimo`, or v[i + k] would run past the end of the text.
        const auto resto_coincide = [&](std::size_t i) {
            std::size_t k = 1;
            while (k < aguja.size() && tabro::minuscula_ascii(v[i + k]) == tabro::minuscula_ascii(aguja[k])) ++k;
            return k == aguja.size();
        };
        // The last position where the needle still fits: a text of 10 bytes and a needle of 3 give
        // 7.
        const std::size_t ultimo = v.size() - aguja.size();
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time: a byte equals the first character (bit 0x20 set on both
            // sides for a letter) where the word xor the wanted byte is zero. The zero-byte
            // test may also flag a byte just above a true zero; every flagged byte is checked.
            constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
            constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
            // The multiplication copies the byte into all eight places: 'a' (0x61) becomes
            // 0x6161616161616161.
            const std::uint64_t buscado = kUnos * static_cast<unsigned char>(primera);
            const std::uint64_t mascara = letra ? kUnos * 0x20 : 0;
            // The second condition keeps the eight-byte read inside the text. The word may still
            // cover positions after `ultimo`, which is why each flagged position is tested against
            // it below.
            for (; i <= ultimo && i + 8 <= v.size(); i += 8) {
                std::uint64_t w;
                std::memcpy(&w, v.data() + i, 8);
                const std::uint64_t x = (w | mascara) ^ buscado;
                // Each flagged byte has only its top bit set in z, and z &= z - 1 drops the lowest
                // one, so candidates come in text order. In a little-endian word the lowest bits
                // hold the earliest byte: a flag at bit 23 gives 23 / 8 = 2, the third byte.
                for (std::uint64_t z = (x - kUnos) & ~x & kAltos; z != 0; z &= z - 1) {
                    const std::size_t en = i + static_cast<std::size_t>(std::countr_zero(z)) / 8;
                    // Positions only grow from here on, so the first one past `ultimo` means no
                    // start is left in this word or any later one.
                    if (en > ultimo) return false;
                    // The first character is tested again because of the false flags. Searching
                    // for 'a' in "a`", the xor leaves 0x00 and 0x01, the subtraction borrows from
                    // the second byte, and both are flagged although only the first is an 'a'.
                    if (static_cast<char>(v[en] | (letra ? 0x20 : 0)) == primera && resto_coincide(en)) return true;
                }
            }
        }
        // Takes the starts the word loop left, those with fewer than eight bytes after them, and
        // does the whole search on machines that are not little-endian.
        for (; i <= ultimo; ++i) {
            if (letra ? static_cast<char>(v[i] | 0x20) != primera : v[i] != primera) continue;
            if (resto_coincide(i)) return true;
        }
        return false;
    }
    // `comodin` is the place of the latest '%' and `desde` the text position up to which it has
    // taken characters. For "aab" against "%ab", the first try matches 'a' and fails at 'b'; the
    // '%' then takes one 'a', the walk resumes at position 1, and "ab" matches.
    std::size_t i = 0, j = 0, comodin = std::string_view::npos, desde = 0;
    while (i < v.size()) {
        // '%' is ruled out before the characters are compared. Otherwise a '%' in the text would
        // match the one in the pattern as an ordinary character and the wildcard would be lost.
        if (j < p.size() && p[j] != '%' &&
            (p[j] == '_' || tabro::minuscula_ascii(p[j]) == tabro::minuscula_ascii(v[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == '%') {
            comodin = j++;
            desde = i;
        } else if (comodin != std::string_view::npos) {
            // On a mismatch the latest '%' takes one more character and the pattern restarts just
            // after it. `desde` grows each time, which guarantees that the loop ends.
            j = comodin + 1;
            i = ++desde;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '%') ++j;
    // Once the text is used up, remaining '%' signs match nothing and have been skipped; any other
    // character left in the pattern means failure.
    return j == p.size();
}

// Whether every byte is ASCII, eight bytes at a time.
bool solo_ascii_por_palabras(std::string_view t) noexcept {
    // All bytes are merged with OR, so a top bit set anywhere in the text survives to the final
    // mask. The byte order of the machine does not matter, and an empty text counts as ASCII.
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        std::uint64_t w;
        // memcpy reads the word from any address; a cast pointer would need aligned data.
        std::memcpy(&w, t.data() + i, 8);
        bits |= w;
    }
    for (; i < t.size(); ++i) bits |= static_cast<unsigned char>(t[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

}  // namespace

// Examines the pattern once so that aplicar can be run over many values without repeating the
// work. A pattern that is not ASCII text skips the shortcuts and goes through evaluar_like.
PatronLike::PatronLike(const ValorCelda& patron) : patron_(patron) {
    if (!patron_.es_texto() || !solo_ascii_por_palabras(patron_.como_texto())) return;
    ascii_ = true;
    contiene_ = aguja_de(patron_.como_texto()).has_value();
}

// Gives the same answer as evaluar_like. The fast path needs both sides to be ASCII text;
// everything else, including empty values, is left to that function. Cutting two characters from
// the pattern is valid because contiene_ is set only when aguja_de accepted it.
ValorCelda PatronLike::aplicar(const ValorCelda& valor, bool negado) const {
    if (ascii_ && valor.es_texto() && solo_ascii_por_palabras(valor.como_texto())) {
        const std::string_view p = patron_.como_texto();
        return ValorCelda::booleano(
            like_ascii(valor.como_texto(), p,
                       contiene_ ? std::optional<std::string_view>(p.substr(1, p.size() - 2)) : std::nullopt) !=
            negado);
    }
    return evaluar_like(valor, patron_, negado);
}

// Empty on either side gives empty. Two ASCII texts take the byte walk; the rest are lower-cased
// and split into code points, so that '_' stands for one character such as 'ñ' and not for one of
// its bytes. Numbers and booleans take part through their text form.
ValorCelda evaluar_like(const ValorCelda& valor, const ValorCelda& patron, bool negado) {
    if (valor.es_vacia() || patron.es_vacia()) return ValorCelda::vacia();
    if (valor.es_texto() && patron.es_texto() && solo_ascii_por_palabras(valor.como_texto()) &&
        solo_ascii_por_palabras(patron.como_texto()))
        return ValorCelda::booleano(like_ascii(valor.como_texto(), patron.como_texto(),
                                               aguja_de(patron.como_texto())) != negado);
    auto caracteres = [](const std::string& t) {
        std::vector<char32_t> cps;
        for (std::size_t pos = 0; pos < t.size();) cps.push_back(tabro::siguiente_codigo(t, pos));
        return cps;
    };
    const auto v = caracteres(tabro::a_minusculas(valor.a_texto()));
    const auto p = caracteres(tabro::a_minusculas(patron.a_texto()));
    // One row of the table at a time: row i depends only on row i - 1.
    std::vector<char> previa(p.size() + 1, 0), fila(p.size() + 1, 0);
    // previa[j] says whether the characters taken so far match the first j of the pattern. Before
    // any character, the empty pattern matches, and so does a prefix made only of '%' signs, which
    // the next loop fills in.
    previa[0] = 1;
    for (std::size_t j = 1; j <= p.size(); ++j) previa[j] = previa[j - 1] && p[j - 1] == U'%';
    for (std::size_t i = 1; i <= v.size(); ++i) {
        // Once a character has been taken, the empty pattern can no longer match.
        fila[0] = 0;
        for (std::size_t j = 1; j <= p.size(); ++j) {
            const char32_t c = p[j - 1];
            // '%' either takes nothing, so the shorter pattern must already match (fila[j - 1]),
            // or takes this character as well, so the same pattern matched one character earlier
            // (previa[j]).
            if (c == U'%') fila[j] = fila[j - 1] || previa[j];
            else if (c == U'_') fila[j] = previa[j - 1];
            else fila[j] = previa[j - 1] && c == v[i - 1];
        }
        // The finished row becomes the previous one, and the old row is reused without clearing
        // because the next pass writes every cell. The result is therefore read from `previa`,
        // which is also right when the value has no characters and the loop does not run.
        previa.swap(fila);
    }
    return ValorCelda::booleano((previa[p.size()] != 0) != negado);
}

// Tests a node before its children. por_cada_hijo offers every child, but once one has matched the
// remaining ones are passed over without being searched.
bool algun_nodo(const ExpresionSql& e, const std::function<bool(const ExpresionSql&)>& p) {
    if (p(e)) return true;
    bool hallado = false;
    por_cada_hijo(e.nodo, [&](const ExpresionSql& h) { hallado = hallado || algun_nodo(h, p); });
    return hallado;
}

// Looks at any depth, so SUM(x) + 1 counts as containing an aggregate.
bool contiene_agregado(const ExpresionSql& e) {
    return algun_nodo(e, [](const ExpresionSql& n) {
        const auto* f = std::get_if<ExpresionSql::Funcion>(&n.nodo);
        return f && es_agregado(f->nombre);
    });
}

// With nothing summed, SUM gives 0 and AVG gives empty. Any name other than COUNT and SUM is
// averaged, so MIN and MAX must not be sent here.
ValorCelda valor_de_totales(std::string_view funcion, const AgregadosPrevios::Totales& t) {
    if (funcion == "COUNT") return ValorCelda::numero(static_cast<double>(t.cuenta));
    if (funcion == "SUM") return numero(t.total);
    if (t.cuenta == 0) return ValorCelda::vacia();
    return numero(t.total / static_cast<double>(t.cuenta));
}

// `cuenta` depends on the mode: non-empty values when counting, values actually added otherwise.
// For 10, 'abc', '20' and an empty value, counting gives 3, while summing gives a total of 30 over
// 2 values and an average of 15. One Totales therefore cannot serve both COUNT and AVG.
void sumar_a_totales(AgregadosPrevios::Totales& t, const ValorCelda& v, bool contar) {
    if (contar) {
        t.cuenta += v.es_vacia() ? 0 : 1;
    } else if (v.es_numero()) {
        if (std::isfinite(v.como_numero())) {
            t.total += v.como_numero();
            ++t.cuenta;
        }
    } else if (const auto n = valor_a_numero(v)) {
        t.total += *n;
        ++t.cuenta;
    }
}

namespace {

// Declares `var` with the value, or leaves the enclosing function with the error. It expands to
// several statements, so it needs a braced block, and two uses in the same scope need different
// names because each also declares a result variable.
#define SQL_VALOR(var, expr)                                              \
    auto var##_r = (expr);                                                \
    if (!var##_r) return std::unexpected(std::move(var##_r.error()));    \
    ValorCelda var = std::move(*var##_r)

// One evaluator for both modes: over one combined row, or over a group (where aggregates
// are known and a column reads the group's first row).
class Evaluador {
public:
    Evaluador(std::span<const FuenteConsulta> fuentes, FilaCombinada fila, CacheColumnas* cache)
        : fuentes_(fuentes), fila_(fila), cache_(cache) {}
    // `grupo` holds positions in `filas`. The rows are kept by pointer, so they must outlive the
    // evaluator.
    Evaluador(std::span<const FuenteConsulta> fuentes, const FilasCombinadas& filas, std::span<const std::size_t> grupo,
              CacheColumnas* cache, const AgregadosPrevios* previos, std::size_t numero_grupo)
        : fuentes_(fuentes), filas_(&filas), grupo_(grupo), cache_(cache), previos_(previos),
          numero_grupo_(numero_grupo), en_grupo_(true) {
        // An empty group has no first row. fila_ then stays as built, and column reads check for
        // this case before using it.
        if (!grupo.empty()) fila_ = filas[grupo.front()];
    }

    // A plain switch rather than std::visit, and each variant in a frame of its own: a level
    // of the tree costs only the frame of its own variant.
    ValorSql evaluar(const ExpresionSql& e) const {
        const auto& n = e.nodo;
        switch (n.index()) {
            case 0: return evaluar_nodo(*std::get_if<0>(&n));
            case 1: return evaluar_nodo(*std::get_if<1>(&n));
            case 2: return evaluar_nodo(*std::get_if<2>(&n));
            case 3: return evaluar_nodo(*std::get_if<3>(&n));
            case 4: return evaluar_nodo(*std::get_if<4>(&n));
            case 5: return evaluar_nodo(*std::get_if<5>(&n));
            case 6: return evaluar_nodo(*std::get_if<6>(&n));
            case 7: return evaluar_nodo(*std::get_if<7>(&n));
            case 8: return evaluar_nodo(*std::get_if<8>(&n));
            case 9: return evaluar_nodo(*std::get_if<9>(&n));
            // Takes index 10 for granted. A new alternative in the variant needs a case of its
            // own, or get_if<10> would give null here and be dereferenced.
            default: return evaluar_nodo(*std::get_if<10>(&n));
        }
    }

private:
    using X = ExpresionSql;

    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Literal& x) const { return x.valor; }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Columna& x) const {
        // A group without rows can still be evaluated, as with COUNT over no rows; a column
        // outside the aggregates then reads as empty. The test comes before the name is resolved.
        if (en_grupo_ && grupo_.empty()) return ValorCelda::vacia();
        // Without a cache the resolution has to live somewhere while `r` refers to it, so it is
        // held in this local.
        std::optional<ColumnaResuelta> propia;
        const ColumnaResuelta& r = cache_ ? cache_->resolver(fuentes_, &x, x.tabla, x.nombre)
                                          : propia.emplace(resolver_columna(fuentes_, x.tabla, x.nombre));
        if (!r) return std::unexpected(r.error());
        const auto [s, c] = *r;
        // The row may cover fewer sources than the query has, or mark a source as having no row;
        // in both cases its columns read as empty.
        if (s >= fila_.size() || fila_[s] == kSinFila) return ValorCelda::vacia();
        return fuentes_[s].tabla ? leer_celda(*fuentes_[s].tabla, fila_[s], c) : ValorCelda::vacia();
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Unaria& x) const {
        SQL_VALOR(v, evaluar(*x.expresion));
        return aplicar_operador_unario(x.operador, v);
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Binaria& x) const {
        // Two stored cells or literals are read in place: neither can fail, so both sides
        // give what their evaluation would.
        if (const ValorCelda* pa = en_sitio(*x.izquierda))
            if (const ValorCelda* pb = en_sitio(*x.derecha)) return aplicar_operador_a_valores(*pa, x.operador, *pb);
        SQL_VALOR(a, evaluar(*x.izquierda));
        // The right side is skipped only when the left is a real boolean. FALSE AND 1/0 gives
        // false, while 0 AND 1/0 still evaluates the division and returns its error.
        if (x.operador == OperadorBinarioSql::Y && a.es_booleano() && !a.como_booleano())
            return ValorCelda::booleano(false);
        if (x.operador == OperadorBinarioSql::O && a.es_booleano() && a.como_booleano())
            return ValorCelda::booleano(true);
        SQL_VALOR(b, evaluar(*x.derecha));
        return aplicar_operador_binario(a, x.operador, b);
    }
    // As the left-nested binary nodes would give it: the first two operands as one binary
    // node, then each further operand against the value so far.
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Cadena& x) const {
        // The chain must have at least two operands, since ops[1] is read without a check.
        const auto& ops = x.operandos;
        ValorCelda v;
        // The in-place start is taken only when both first operands can be read that way;
        // otherwise the first is evaluated alone. `k` marks the next operand to fold in: 2 after
        // the in-place pair, 1 after a single value.
        const ValorCelda* pa = en_sitio(ops[0]);
        const ValorCelda* pb = pa ? en_sitio(ops[1]) : nullptr;
        std::size_t k = 1;
        if (pb) {
            SQL_VALOR(w, aplicar_operador_a_valores(*pa, x.operador, *pb));
            v = std::move(w);
            k = 2;
        } else {
            SQL_VALOR(w, evaluar(ops[0]));
            v = std::move(w);
        }
        for (; k < ops.size(); ++k) {
            // The same skipping rule as in a binary node, tested before each further operand: once
            // an AND chain is false or an OR chain is true, the rest is not evaluated.
            if (x.operador == OperadorBinarioSql::Y && v.es_booleano() && !v.como_booleano())
                return ValorCelda::booleano(false);
            if (x.operador == OperadorBinarioSql::O && v.es_booleano() && v.como_booleano())
                return ValorCelda::booleano(true);
            SQL_VALOR(b, evaluar(ops[k]));
            SQL_VALOR(w, aplicar_operador_binario(v, x.operador, b));
            v = std::move(w);
        }
        return v;
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::EsNulo& x) const {
        SQL_VALOR(v, evaluar(*x.expresion));
        // The answer is a boolean even for an empty value, unlike the other comparisons.
        return ValorCelda::booleano(v.es_vacia() != x.negado);
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Like& x) const {
        // A column is read in place rather than copied.
        if (const auto* col = std::get_if<X::Columna>(&x.expresion->nodo)) {
            // A null here is not a verdict. The code falls through to the ordinary evaluation,
            // which gives the empty value or the error. When the cell is found the expression
            // cannot fail, so evaluating the pattern next keeps the order in which errors appear.
            const ValorCelda* v = celda(*col);
            if (v) {
                if (const ValorCelda* pp = en_sitio(*x.patron)) return evaluar_like(*v, *pp, x.negado);
                SQL_VALOR(p, evaluar(*x.patron));
                return evaluar_like(*v, p, x.negado);
            }
        }
        SQL_VALOR(v, evaluar(*x.expresion));
        SQL_VALOR(p, evaluar(*x.patron));
        return evaluar_like(v, p, x.negado);
    }
    // A literal's value or the stored cell a column reference reads; null otherwise.
    const ValorCelda* en_sitio(const ExpresionSql& e) const {
        if (const auto* lit = std::get_if<X::Literal>(&e.nodo)) return &lit->valor;
        if (const auto* col = std::get_if<X::Columna>(&e.nodo)) return celda(*col);
        return nullptr;
    }
    // The stored cell a column reference reads on this row; null when it reads none (no row,
    // padding, an error), and then the evaluation above gives the value or the error.
    const ValorCelda* celda(const X::Columna& x) const {
        // Without a cache the answer is null, and the caller's ordinary evaluation resolves the
        // name.
        if (!cache_ || (en_grupo_ && grupo_.empty())) return nullptr;
        const ColumnaResuelta& r = cache_->resolver(fuentes_, &x, x.tabla, x.nombre);
        if (!r) return nullptr;
        const auto [s, c] = *r;
        if (s >= fila_.size() || fila_[s] == kSinFila || !fuentes_[s].tabla) return nullptr;
        return &leer_celda(*fuentes_[s].tabla, fila_[s], c);
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::EnLista& x) const {
        SQL_VALOR(v, evaluar(*x.expresion));
        std::vector<ValorCelda> valores;
        // The whole list is evaluated before anything is compared, so an error in any element is
        // returned even if an earlier element matches or the tested value is empty.
        valores.reserve(x.lista.size());
        for (const auto& h : x.lista) {
            SQL_VALOR(w, evaluar(h));
            valores.push_back(std::move(w));
        }
        if (v.es_vacia()) return ValorCelda::vacia();
        bool desconocido = false;
        for (const auto& w : valores) {
            const auto r = valores_iguales(v, w);
            if (r == ResultadoIgualdad::Iguales) return ValorCelda::booleano(!x.negado);
            // An empty element leaves the answer open but does not stop the search: 1 IN (1, NULL)
            // is true, while 2 IN (1, NULL) is empty, and so is 2 NOT IN (1, NULL).
            if (r == ResultadoIgualdad::Desconocido) desconocido = true;
        }
        if (desconocido) return ValorCelda::vacia();
        return ValorCelda::booleano(x.negado);
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Entre& x) const {
        SQL_VALOR(v, evaluar(*x.expresion));
        SQL_VALOR(lo, evaluar(*x.minimo));
        SQL_VALOR(hi, evaluar(*x.maximo));
        return evaluar_entre(v, lo, hi, x.negado);
    }
    // The operand is evaluated once. Conditions run in order and only the chosen result is
    // evaluated, so CASE WHEN y = 0 THEN 0 ELSE x / y END does not divide by zero.
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Caso& x) const {
        std::optional<ValorCelda> operando;
        if (x.operando) {
            SQL_VALOR(o, evaluar(**x.operando));
            operando = std::move(o);
        }
        for (const auto& rama : x.ramas) {
            SQL_VALOR(w, evaluar(*rama.cuando));
            // With an operand, only a definite equality takes the branch, so an empty operand does
            // not match WHEN NULL. Without one, the truth of the condition decides.
            const bool tomada =
                operando ? valores_iguales(*operando, w) == ResultadoIgualdad::Iguales : es_verdadero(w);
            if (tomada) return evaluar(*rama.entonces);
        }
        if (x.sino) return evaluar(**x.sino);
        return ValorCelda::vacia();
    }
    [[gnu::noinline]] ValorSql evaluar_nodo(const X::Funcion& x) const {
        // An aggregate is caught before its arguments are evaluated, because they belong to each
        // row of the group and not to the first one. Over a single row, aggregate names go on to
        // the scalar functions like any other.
        if (en_grupo_ && es_agregado(x.nombre)) return agregar(x);
        std::vector<ValorCelda> args;
        args.reserve(x.argumentos.size());
        for (const auto& h : x.argumentos) {
            SQL_VALOR(v, evaluar(h));
            args.push_back(std::move(v));
        }
        return evaluar_funcion_escalar(x.nombre, args);
    }

    // Tries the cheapest source first: a value computed beforehand, then the row count for
    // COUNT(*), then running totals. Only DISTINCT, MIN and MAX need the values collected.
    [[gnu::noinline]] ValorSql agregar(const X::Funcion& x) const {
        if (previos_)
            if (auto v = previos_->valor(x, numero_grupo_)) return std::move(*v);
        if (x.nombre == "COUNT" && x.asterisco) return ValorCelda::numero(static_cast<double>(grupo_.size()));
        if (x.argumentos.empty()) return std::unexpected(x.nombre + "(...) requiere un argumento.");
        if (!x.distinto && (x.nombre == "COUNT" || x.nombre == "SUM" || x.nombre == "AVG")) {
            // Counted and summed as the rows go, in the same order as below.
            AgregadosPrevios::Totales t;
            const bool contar = x.nombre == "COUNT";
            // A column that resolves is read in place, row after row.
            const auto* col = std::get_if<X::Columna>(&x.argumentos.front().nodo);
            // A name that does not resolve still gives a non-null pointer, to a stored error; the
            // test below sends it to the row-by-row branch, where the evaluation returns that
            // error.
            const ColumnaResuelta* r = col && cache_ ? &cache_->resolver(fuentes_, col, col->tabla, col->nombre) : nullptr;
            if (r && *r && fuentes_[(*r)->first].tabla) {
                const auto [s, c] = **r;
                const TablaDatos& tabla = *fuentes_[s].tabla;
                for (const std::size_t g : grupo_) {
                    const FilaCombinada f = (*filas_)[g];
                    // Skipping a source with no row gives the same totals as adding an empty
                    // value, which changes neither the count nor the sum.
                    if (s < f.size() && f[s] != kSinFila) sumar_a_totales(t, leer_celda(tabla, f[s], c), contar);
                }
            } else {
                for (const std::size_t g : grupo_) {
                    // Each row gets an evaluator in single-row mode, so columns inside the
                    // argument read that row and not the group's first.
                    const Evaluador fila(fuentes_, (*filas_)[g], cache_);
                    SQL_VALOR(v, fila.evaluar(x.argumentos.front()));
                    sumar_a_totales(t, v, contar);
                }
            }
            return valor_de_totales(x.nombre, t);
        }
        std::vector<ValorCelda> valores;
        valores.reserve(grupo_.size());
        for (const std::size_t g : grupo_) {
            const Evaluador fila(fuentes_, (*filas_)[g], cache_);
            SQL_VALOR(v, fila.evaluar(x.argumentos.front()));
            // Empty values are dropped here, so COUNT(DISTINCT x), MIN and MAX ignore them.
            if (!v.es_vacia()) valores.push_back(std::move(v));
        }
        if (x.distinto) {
            struct Hash {
                std::size_t operator()(const ValorCelda* v) const noexcept { return hash_exacto(*v); }
            };
            struct Igual {
                bool operator()(const ValorCelda* a, const ValorCelda* b) const noexcept {
                    return iguales_exactos(*a, *b);
                }
            };
            // The set holds pointers into `valores`, which must not grow or be reassigned while
            // the loop runs. The first of each set of duplicates is kept, in row order.
            std::unordered_set<const ValorCelda*, Hash, Igual> vistos;
            std::vector<ValorCelda> unicos;
            for (const auto& v : valores)
                if (vistos.insert(&v).second) unicos.push_back(v);
            valores = std::move(unicos);
        }
        if (x.nombre == "COUNT") return ValorCelda::numero(static_cast<double>(valores.size()));
        if (x.nombre == "MIN" || x.nombre == "MAX") {
            if (valores.empty()) return ValorCelda::vacia();
            std::size_t mejor = 0;
            for (std::size_t i = 1; i < valores.size(); ++i) {
                const auto c = comparar_valores(valores[i], valores[mejor]);
                // The strict comparison keeps the earliest of tied values: for 'a' followed by
                // 'A', which compare equal, both MIN and MAX return 'a'.
                if (x.nombre == "MIN" ? c < 0 : c > 0) mejor = i;
            }
            return valores[mejor];
        }
        // Reached by SUM and AVG with DISTINCT. Values that do not convert are left out of both
        // the total and the divisor, so the average is over the values added and not over all
        // distinct ones.
        double total = 0;
        std::size_t sumados = 0;
        for (const auto& v : valores) {
            if (const auto n = valor_a_numero(v)) {
                total += *n;
                ++sumados;
            }
        }
        if (x.nombre == "SUM") return numero(total);
        if (sumados == 0) return ValorCelda::vacia();
        return numero(total / static_cast<double>(sumados));
    }

    std::span<const FuenteConsulta> fuentes_;
    // The row being read, or the first row of the group in group mode.
    FilaCombinada fila_;
    // Set only in group mode; grupo_ holds positions in these rows.
    const FilasCombinadas* filas_ = nullptr;
    std::span<const std::size_t> grupo_;
    CacheColumnas* cache_ = nullptr;
    const AgregadosPrevios* previos_ = nullptr;
    std::size_t numero_grupo_ = 0;
    // A flag of its own, because an empty grupo_ may mean either single-row mode or a group with
    // no rows.
    bool en_grupo_ = false;
};

}  // namespace

ValorSql evaluar_expresion(const ExpresionSql& e, const ContextoFila& ctx) {
    return Evaluador(ctx.fuentes, ctx.fila, ctx.cache).evaluar(e);
}

// `numero_grupo` identifies the group inside `previos` and is not used when that is null. `cache`
// may also be null, at the cost of resolving each column on every read.
ValorSql evaluar_expresion_vudiv(const ExpresionSql& e, std::span<const FuenteConsulta> fuentes,
                                 const FilasCombinadas& filas, std::span<const std::size_t> grupo,
                                 CacheColumnas* cache, const AgregadosPrevios* previos, std::size_t numero_grupo) {
    return Evaluador(fuentes, filas, grupo, cache, previos, numero_grupo).evaluar(e);
}

// Under Automatico only text is reinterpreted: ' 42 ' becomes the number 42, blank text becomes
// empty and ' abc ' is trimmed to 'abc'. Numbers and booleans pass through as they are, and empty
// values stay empty for every column type.
ValorCelda valor_para_columna(ValorCelda v, TipoColumna tipo) {
    if (v.es_vacia()) return v;
    if (tipo == TipoColumna::Automatico) {
        if (!v.es_texto()) return v;
        // parsear_numero_o_texto, with a text that stays as it is kept rather than copied.
        const std::string_view t = tabro::recortar(v.como_texto());
        if (t.empty()) return ValorCelda::vacia();
        if (const auto n = tabro::numero_de_texto(t)) return ValorCelda::numero(*n);
        // Equal lengths mean that trimming removed nothing, so the original value can be returned.
        if (t.size() == v.como_texto().size()) return v;
        return ValorCelda::texto(t);
    }
    // For the other column types the value goes through its text form, whatever its type was, and
    // is parsed again for the column.
    return tabro::parsear_valor_celda(v.a_texto(), tipo);
}

}  // namespace sulko

#undef SQL_VALOR
