// Built-in text functions. Lengths and positions count characters (code points), never
// bytes; case mapping is full Unicode mapping ("straße" upper-cased is "STRASSE").
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabro {

using namespace integradas;

namespace {

using Args = ArgumentosFuncion;

// Implements the text functions of the formula language as free functions that read a span of
// argument values and return a cell value or an error. The table near the end ties each one to its
// names, argument limits and usage message, and funciones_texto hands that table out. Arguments up
// to a function's minimum count are indexed without a check, so callers must respect the limits in
// the table. Functions that cut by position decode the text to code points first, while the checks
// against kLargoMaximoTexto measure UTF-8 bytes. No state is kept between calls.
ValorCelda texto(std::string_view t) { return ValorCelda::texto(t); }

// One slot per byte is reserved, which is enough because a code point takes at least one byte. The
// loop has no step of its own: siguiente_codigo moves pos forward.
std::vector<char32_t> caracteres(std::string_view t) {
    std::vector<char32_t> cps;
    cps.reserve(t.size());
    for (std::size_t pos = 0; pos < t.size();) cps.push_back(siguiente_codigo(t, pos));
    return cps;
}

// Encodes the half-open range [desde, hasta). The range also stops at the end of cps, and
// IZQUIERDA relies on this: asking for 10 of 3 characters gives all 3.
std::string utf8(const std::vector<char32_t>& cps, std::size_t desde, std::size_t hasta) {
    std::string t;
    for (std::size_t i = desde; i < hasta && i < cps.size(); ++i) anexar_utf8(t, cps[i]);
    return t;
}

// Digits and other numbers count as part of a word, so PROPIO turns "2DO" into "2do". An
// apostrophe does not, so "o'neil" becomes "O'Neil".
bool es_caracter_de_palabra(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
    const auto tipo = u_charType(cp);
    return tipo == U_DECIMAL_DIGIT_NUMBER || tipo == U_LETTER_NUMBER || tipo == U_OTHER_NUMBER;
}

// The character count of IZQUIERDA and DERECHA: 1 by default, negatives give 0.
std::size_t cuenta_caracteres(Args a) {
    if (a.size() < 2) return 1;
    const auto n = valor_como_numero(a[1]);
    if (!n) return 1;
    // Negatives are raised to 0 before the cast, since a negative value would wrap to a huge
    // unsigned count.
    return static_cast<std::size_t>(std::max(entero(*n), 0LL));
}

ResultadoFormula concat(Args a) {
    std::string t;
    for (const auto& v : a) {
        t += v.a_texto();
        // Testing after each append means the text never passes the limit by more than one
        // argument.
        if (t.size() > kLargoMaximoTexto) return texto_demasiado_largo("CONCAT");
    }
    return texto(t);
}

// A change of case may lengthen a text (one character into three).
ResultadoFormula con_caso(std::string t, std::string_view funcion) {
    if (t.size() > kLargoMaximoTexto) return texto_demasiado_largo(funcion);
    return texto(t);
}

ResultadoFormula mayus(Args a) { return con_caso(a_mayusculas(a[0].a_texto()), "MAYUS"); }
ResultadoFormula minus(Args a) { return con_caso(a_minusculas(a[0].a_texto()), "MINUS"); }

// Maps one character at a time and carries inicio_palabra across the loop: the first word
// character after a separator is upper-cased, the following ones are lower-cased.
ResultadoFormula propio(Args a) {
    const std::string origen = a[0].a_texto();
    std::string t;
    t.reserve(origen.size());
    bool inicio_palabra = true;
    for (std::size_t pos = 0; pos < origen.size();) {
        const char32_t c = siguiente_codigo(origen, pos);
        // The case mapping works on strings because one character may become several: "ßa" gives
        // "SSa". This is also why the length is tested inside the loop.
        std::string uno;
        anexar_utf8(uno, c);
        if (es_caracter_de_palabra(c)) {
            t += inicio_palabra ? a_mayusculas(uno) : a_minusculas(uno);
            inicio_palabra = false;
        } else {
            t += uno;
            inicio_palabra = true;
        }
        if (t.size() > kLargoMaximoTexto) return texto_demasiado_largo("PROPIO");
    }
    return texto(t);
}

// Collects characters into palabra and writes a word out only when a blank or the end closes it.
// Blanks at both ends vanish and inner runs shrink to one space: "  a   b " gives "a b".
ResultadoFormula recortar_(Args a) {
    const std::string origen = a[0].a_texto();
    std::string t;
    std::string palabra;
    auto cerrar = [&] {
        // Second and later blanks of a run find no pending word, so they add nothing.
        if (palabra.empty()) return;
        if (!t.empty()) t.push_back(' ');
        t += palabra;
        palabra.clear();
    };
    for (std::size_t pos = 0; pos < origen.size();) {
        const char32_t c = siguiente_codigo(origen, pos);
        if (es_espacio_blanco(c))
            cerrar();
        else
            anexar_utf8(palabra, c);
    }
    // The last word may have no blank after it and must be closed here.
    cerrar();
    return texto(t);
}

ResultadoFormula largo(Args a) {
    return numero(static_cast<double>(contar_caracteres(a[0].a_texto())));
}

ResultadoFormula izquierda(Args a) {
    const auto cps = caracteres(a[0].a_texto());
    return texto(utf8(cps, 0, cuenta_caracteres(a)));
}

ResultadoFormula derecha(Args a) {
    const auto cps = caracteres(a[0].a_texto());
    // Capping the count at the text's length keeps the subtraction below from wrapping under zero:
    // 5 characters of "abc" gives n = 3 and a start of 0.
    const std::size_t n = std::min(cuenta_caracteres(a), cps.size());
    return texto(utf8(cps, cps.size() - n, cps.size()));
}

// Positions start at 1. For EXTRAE("abcdef", 3, 2), inicio is 2 and cuantos is 2, which gives
// "cd".
ResultadoFormula extrae(Args a) {
    auto posicion = leer_numero(a[1], "La posición inicial de EXTRAE debe ser numérica.");
    if (!posicion) return std::unexpected(posicion.error());
    auto longitud = leer_numero(a[2], "La longitud de EXTRAE debe ser numérica.");
    if (!longitud) return std::unexpected(longitud.error());
    // This must come before the casts to unsigned types below, where a negative number would wrap.
    if (*posicion < 1 || *longitud < 0) return invalido("EXTRAE requiere posicion >= 1 y longitud >= 0.");
    const auto cps = caracteres(a[0].a_texto());
    const auto inicio = static_cast<std::size_t>(entero(*posicion) - 1);
    // A start past the end gives an empty text, not an error. It also guarantees that cps.size() -
    // inicio is positive in the next step.
    if (inicio >= cps.size()) return texto("");
    const std::size_t cuantos = std::min(static_cast<std::size_t>(entero(*longitud)), cps.size() - inicio);
    return texto(utf8(cps, inicio, inicio + cuantos));
}

// Returns a position counted from 1, or 0 when nothing is found. No case mapping is done, so the
// search is case-sensitive, unlike CONTIENE.
ResultadoFormula encontrar(Args a) {
    const auto buscado = caracteres(a[0].a_texto());
    const auto cps = caracteres(a[1].a_texto());
    double inicio = 1.0;
    // A start that is not a number leaves 1 in place; otherwise it is raised to at least 1 and its
    // fraction dropped, so 2.7 becomes 2.
    if (a.size() > 2)
        if (auto n = valor_como_numero(a[2])) inicio = std::trunc(std::max(*n, 1.0));
    // An empty search text matches at the start position itself, even when that lies beyond the
    // text.
    if (buscado.empty()) return numero(inicio);
    // Compared as doubles so that a huge start is rejected before it becomes an iterator offset.
    // With 2 characters sought in 3 from position 3, 2 + 2 > 3 gives 0.
    if (inicio - 1.0 + static_cast<double>(buscado.size()) > static_cast<double>(cps.size())) return numero(0.0);
    const auto desde = cps.begin() + static_cast<std::ptrdiff_t>(inicio - 1.0);
    const auto en = std::search(desde, cps.end(), buscado.begin(), buscado.end());
    if (en == cps.end()) return numero(0.0);
    // Counted from the beginning of the text, not from the start position: ENCONTRAR("a",
    // "banana", 3) gives 4.
    return numero(static_cast<double>(en - cps.begin() + 1));
}

ResultadoFormula sustituir(Args a) {
    const std::string origen = a[0].a_texto();
    const std::string viejo = a[1].a_texto();
    const std::string nuevo = a[2].a_texto();
    std::string t;
    // An empty search text would match forever at the same place in the loop below. Instead the
    // new text goes before each character and at the end: "ab" with "-" gives "-a-b-".
    if (viejo.empty()) {
        if (nuevo.size() * (contar_caracteres(origen) + 1) + origen.size() > kLargoMaximoTexto)
            return texto_demasiado_largo("SUSTITUIR");
        for (std::size_t pos = 0; pos < origen.size();) {
            t += nuevo;
            anexar_utf8(t, siguiente_codigo(origen, pos));
        }
        t += nuevo;
        return texto(t);
    }
    std::size_t desde = 0;
    // The search resumes after the match in origen, so inserted text is not searched again and
    // matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba". Searching bytes is enough
    // because a match in valid UTF-8 cannot begin inside a character.
    for (std::size_t en; (en = origen.find(viejo, desde)) != std::string::npos; desde = en + viejo.size()) {
        t.append(origen, desde, en - desde);
        t += nuevo;
        if (t.size() > kLargoMaximoTexto) return texto_demasiado_largo("SUSTITUIR");
    }
    t.append(origen, desde);
    return texto(t);
}

ResultadoFormula repetir(Args a) {
    const std::string origen = a[0].a_texto();
    // A count that is not a number becomes 0, and the cast below drops any fraction, so 2.9
    // repeats twice.
    const double veces = std::clamp(numero_o(a[1], 0.0), 0.0, 5000.0);
    std::string t;
    const auto n = static_cast<std::size_t>(veces);
    // The final size is known in advance, so an oversized result is refused before memory is
    // reserved.
    if (origen.size() * n > kLargoMaximoTexto) return texto_demasiado_largo("REPETIR");
    t.reserve(origen.size() * n);
    for (std::size_t i = 0; i < n; ++i) t += origen;
    return texto(t);
}

// Walks from delimiter to delimiter, counting parts from 1, and trims the part found. For "a, b,
// c" with "," and part 2, desde moves to 2, the next delimiter is at 4, and " b" is returned as
// "b".
ResultadoFormula dividir_parte(Args a) {
    const std::string origen = a[0].a_texto();
    const std::string delimitador = a[1].a_texto();
    auto parte = leer_numero(a[2], "DIVIDIR_PARTE requiere un número de parte >= 1.");
    if (!parte) return std::unexpected(parte.error());
    // An empty delimiter would be found without ever advancing through the text, so it yields an
    // empty cell.
    if (*parte < 1 || delimitador.empty()) return ValorCelda::vacia();
    const long long buscada = entero(*parte);
    long long actual = 1;
    std::size_t desde = 0;
    for (;;) {
        const std::size_t en = origen.find(delimitador, desde);
        // Tested before the end of the text is, because the last part has no delimiter after it.
        if (actual == buscada) {
            const std::string_view s(origen);
            return texto(recortar(s.substr(desde, en == std::string::npos ? s.npos : en - desde)));
        }
        if (en == std::string::npos) return ValorCelda::vacia();
        desde = en + delimitador.size();
        ++actual;
    }
}

// Both texts are lower-cased, so case is ignored. An empty substring is found in every text.
ResultadoFormula contiene(Args a) {
    const std::string t = a_minusculas(a[0].a_texto());
    const std::string sub = a_minusculas(a[1].a_texto());
    return ValorCelda::booleano(t.find(sub) != std::string::npos);
}

// The number unchanged, a negative zero included.
ResultadoFormula a_numero(Args a) {
    if (auto n = valor_como_numero(a[0])) return ValorCelda::numero(*n);
    // A value that does not read as a number gives an empty cell, not an error.
    return ValorCelda::vacia();
}

ResultadoFormula a_texto(Args a) { return texto(a[0].a_texto()); }

// Going byte by byte works because the bytes of multi-byte UTF-8 characters lie outside ASCII.
// Signs and separators are dropped too: "1.5" gives "15".
ResultadoFormula solo_digitos(Args a) {
    std::string t;
    for (char c : a[0].a_texto())
        if (es_digito_ascii(c)) t.push_back(c);
    return texto(t);
}

// Shared by both padding functions. A text already long enough is returned whole, never cut; "7"
// padded on the left to 3 with the default '0' gives "007".
ResultadoFormula completar(Args a, std::string_view mensaje, char32_t defecto, bool a_la_izquierda) {
    auto longitud = leer_numero(a[1], mensaje);
    if (!longitud) return std::unexpected(longitud.error());
    // The clamp keeps a negative length from wrapping in the cast and limits the target to 1000
    // characters.
    const auto objetivo = static_cast<std::size_t>(std::clamp(*longitud, 0.0, 1000.0));
    char32_t relleno = defecto;
    if (a.size() > 2) {
        const std::string r = a[2].a_texto();
        std::size_t pos = 0;
        // Only the first character of the third argument is used; an empty one keeps the default.
        if (!r.empty()) relleno = siguiente_codigo(r, pos);
    }
    std::string t = a[0].a_texto();
    const std::size_t actual = contar_caracteres(t);
    if (actual >= objetivo) return texto(t);
    std::string pad;
    for (std::size_t i = actual; i < objetivo; ++i) anexar_utf8(pad, relleno);
    return texto(a_la_izquierda ? pad + t : t + pad);
}
ResultadoFormula completar_izq(Args a) {
    return completar(a, "La longitud en COMPLETAR_IZQ debe ser numérica.", U'0', true);
}
ResultadoFormula completar_der(Args a) {
    return completar(a, "La longitud en COMPLETAR_DER debe ser numérica.", U' ', false);
}

ResultadoFormula unir_cadenas(Args a) {
    const std::string delimitador = a[0].a_texto();
    const bool omitir = valor_es_verdadero(a[1]);
    std::string t;
    // A flag is needed because t may still be empty after the first item: joining "" and "a" with
    // "," without skipping must give ",a".
    bool primero = true;
    for (const auto& v : a.subspan(2)) {
        std::string item = v.a_texto();
        // Trimming only decides whether an item counts as blank; items that are kept are joined
        // with their spaces.
        if (omitir && (v.es_vacia() || recortar(item).empty())) continue;
        if (!primero) t += delimitador;
        t += item;
        primero = false;
        if (t.size() > kLargoMaximoTexto) return texto_demasiado_largo("UNIR_CADENAS");
    }
    return texto(t);
}

// Several names may lead to one function. CONCAT needs no usage message, since it accepts any
// number of arguments.
constexpr FuncionRegistrada kFuncionesTexto[] = {
    {{"CONCAT"}, 0, kSinLimite, {}, concat},
    {{"MAYUS", "UPPER"}, 1, 1, "MAYUS requiere 1 argumento.", mayus},
    {{"MINUS", "LOWER"}, 1, 1, "MINUS requiere 1 argumento.", minus},
    {{"PROPIO", "PROPER"}, 1, 1, "PROPIO requiere 1 argumento.", propio},
    {{"RECORTAR", "TRIM"}, 1, 1, "RECORTAR requiere 1 argumento.", recortar_},
    {{"LARGO", "LEN"}, 1, 1, "LARGO requiere 1 argumento.", largo},
    {{"IZQUIERDA", "LEFT"}, 1, 2, "IZQUIERDA requiere 1 o 2 argumentos: IZQUIERDA(texto, [num_caracteres]).",
     izquierda},
    {{"DERECHA", "RIGHT"}, 1, 2, "DERECHA requiere 1 o 2 argumentos: DERECHA(texto, [num_caracteres]).",
     derecha},
    {{"EXTRAE", "MID"}, 3, 3, "EXTRAE requiere 3 argumentos: EXTRAE(texto, posicion_inicial, longitud).",
     extrae},
    {{"ENCONTRAR", "FIND"}, 2, 3, "ENCONTRAR requiere 2 o 3 argumentos: ENCONTRAR(buscar, texto, [pos_inicial]).",
     encontrar},
    {{"SUSTITUIR", "SUBSTITUTE"}, 3, 3,
     "SUSTITUIR requiere 3 argumentos: SUSTITUIR(texto, texto_original, texto_nuevo).", sustituir},
    {{"REPETIR", "REPT"}, 2, 2, "REPETIR requiere 2 argumentos: REPETIR(texto, veces).", repetir},
    {{"DIVIDIR_PARTE", "SPLIT_PART"}, 3, 3,
     "DIVIDIR_PARTE requiere 3 argumentos: DIVIDIR_PARTE(texto, delimitador, parte_1based).", dividir_parte},
    {{"CONTIENE", "CONTAINS"}, 2, 2, "CONTIENE requiere 2 argumentos: CONTIENE(texto, subcadena).", contiene},
    {{"A_NUMERO", "NUM"}, 1, 1, "A_NUMERO requiere 1 argumento.", a_numero},
    {{"A_TEXTO", "TEXT"}, 1, 1, "A_TEXTO requiere 1 argumento.", a_texto},
    {{"SOLO_DIGITOS", "DIGITS_ONLY"}, 1, 1, "SOLO_DIGITOS requiere 1 argumento.", solo_digitos},
    {{"COMPLETAR_IZQ", "LPAD"}, 2, 3,
     "COMPLETAR_IZQ requiere 2 o 3 argumentos: COMPLETAR_IZQ(texto, longitud, [caracter]).", completar_izq},
    {{"COMPLETAR_DER", "RPAD"}, 2, 3,
     "COMPLETAR_DER requiere 2 o 3 argumentos: COMPLETAR_DER(texto, longitud, [caracter]).", completar_der},
    {{"UNIR_CADENAS", "TEXTJOIN"}, 3, kSinLimite,
     "UNIR_CADENAS requiere al menos 3 argumentos: UNIR_CADENAS(delimitador, ignorar_vacios, texto1, ...).",
     unir_cadenas},
};

}  // namespace

// The span points into a constexpr table with static storage, so it stays valid for the whole run.
std::span<const FuncionRegistrada> funciones_texto() { return kFuncionesTexto; }

}  // namespace tabro
