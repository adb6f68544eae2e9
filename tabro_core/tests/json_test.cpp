// The strict JSON reader and writer: messages and positions, numbers, strings, layout,
// records and enumerations.
#include "tabro_core/json.hpp"

#include "json_prueba.hpp"
#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace json = tabro::json;

namespace {

using ::prueba::leer_valor;

// Builds `niveles` arrays inside each other with `dentro` in the innermost one: anidado(2, "1") is
// [[1]]. Depth counts brackets, so containers inside `dentro` add their own levels.
std::string anidado(int niveles, std::string_view dentro = "") {
    return std::string(static_cast<std::size_t>(niveles), '[') + std::string(dentro) +
           std::string(static_cast<std::size_t>(niveles), ']');
}

// A text and the error it must give. Lines and columns count from 1, and column 0 appears only for
// the empty text, where nothing has been read yet. Where a test says so, an empty message stands
// for a text that must be accepted.
struct CasoError {
    std::string texto;
    std::string mensaje;
    std::size_t linea;
    std::size_t columna;
};

TEST(JsonLector, ErroresDeSintaxisConSuPosicion) {
    const CasoError casos[] = {
        {"", "EOF while parsing a value", 1, 0},
        {"   ", "EOF while parsing a value", 1, 3},
        {"\xEF\xBB\xBF{}", "expected value", 1, 1},
        {"{} x", "trailing characters", 1, 4},
        {"{}\n}\n", "trailing characters", 2, 1},
        {"[1,]", "trailing comma", 1, 4},
        {"{\"a\":1,}", "trailing comma", 1, 8},
        {"{\"a\" 1}", "expected `:`", 1, 6},
        {"[1 2]", "expected `,` or `]`", 1, 4},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
        {"[tru]", "expected ident", 1, 5},
        {"nul", "EOF while parsing a value", 1, 3},
        {"\"abc", "EOF while parsing a string", 1, 4},
        {"[1", "EOF while parsing a list", 1, 2},
        {"{\"a\":1", "EOF while parsing an object", 1, 6},
        {"\"a\\x\"", "invalid escape", 1, 4},
        {"01", "invalid number", 1, 2},
        {"[1.]", "invalid number", 1, 4},
        {"1e", "EOF while parsing a value", 1, 2},
        {"1ex", "invalid number", 1, 3},
        {"-", "EOF while parsing a value", 1, 1},
        {"-x", "invalid number", 1, 2},
        {"+1", "expected value", 1, 1},
        {".5", "expected value", 1, 1},
        {"1e400", "number out of range", 1, 5},
        {"-1e309", "number out of range", 1, 6},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
        {"{1:2}", "key must be a string", 1, 2},
        {"\"\\udc00\"", "lone leading surrogate in hex escape", 1, 7},
        {"\"\\ud800x\"", "unexpected end of hex escape", 1, 8},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
        {"\"\xff\"", "invalid unicode code point", 1, 2},
        {"{\n  \"a\": [\n    1,\n    x\n  ]\n}", "expected value", 4, 5},
        {anidado(128), "recursion limit exceeded", 1, 128},
    };
    for (const auto& c : casos) {
        auto r = leer_valor(c.texto);
        ASSERT_FALSE(r.has_value()) << c.texto;
        EXPECT_EQ(r.error().mensaje, c.mensaje) << c.texto;
        EXPECT_EQ(r.error().linea, c.linea) << c.texto;
        EXPECT_EQ(r.error().columna, c.columna) << c.texto;
    }
}

TEST(JsonLector, ElTextoDelErrorLlevaLaPosicion) {
    auto r = leer_valor("[1,]");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), "trailing comma at line 1 column 4");
}

TEST(JsonLector, CientoVeintisieteNivelesSeAceptan) {
    // Arrays and objects count alike towards the limit of 127 open levels. One object around 126
    // arrays makes exactly 127 and passes; around 127 arrays it makes 128 and fails.
    EXPECT_TRUE(leer_valor(anidado(127, "1")).has_value());
    EXPECT_TRUE(leer_valor("{\"a\":" + anidado(126) + "}").has_value());
    EXPECT_FALSE(leer_valor("{\"a\":" + anidado(127) + "}").has_value());
}

TEST(JsonLector, ProfundidadEnormeNoRompeLaPila) {
    // The reader gives up at level 128 however long the text is, so its use of the stack stays
    // bounded. Without the limit, recursion a million levels deep could exhaust it.
    auto r = leer_valor(anidado(1'000'000));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "recursion limit exceeded");
}

TEST(JsonLector, ArbolDeValores) {
    // The kind of a number follows its text: 1 is unsigned, -2 is signed, and -0 becomes a double
    // because an integer would lose the sign. 18446744073709551616 is 2^64, one more than an
    // unsigned 64-bit integer holds, so it becomes a double too. 1e-400 is too small for a double
    // and reads as zero, while 1e400 is an error. The two surrogate escapes join into one
    // four-byte UTF-8 character.
    auto r = leer_valor(R"({"b": [1, -2, 2.5, -0, 18446744073709551616, true, null, "x\u00f1\ud83d\ude00"], "a": {}, "b2": 1e-400})");
    ASSERT_TRUE(r) << r.error().texto();
    const auto& o = std::get<json::ValorJson::Objeto>(r->v);
    ASSERT_EQ(o.size(), 3u);
    // Members are kept sorted by key, not in the order of the text, where "b" comes first.
    EXPECT_EQ(o.begin()->first, "a");
    const auto& a = std::get<json::ValorJson::Arreglo>(o.at("b").v);
    EXPECT_EQ(std::get<std::uint64_t>(a[0].v), 1u);
    EXPECT_EQ(std::get<std::int64_t>(a[1].v), -2);
    EXPECT_EQ(std::get<double>(a[2].v), 2.5);
    EXPECT_TRUE(std::signbit(std::get<double>(a[3].v)));
    EXPECT_EQ(std::get<double>(a[4].v), 18446744073709551616.0);
    EXPECT_TRUE(std::get<bool>(a[5].v));
    EXPECT_TRUE(a[6].es_nulo());
    EXPECT_EQ(std::get<std::string>(a[7].v), "x\xC3\xB1\xF0\x9F\x98\x80");
    EXPECT_EQ(std::get<double>(o.at("b2").v), 0.0);
}

TEST(JsonLector, ClaveRepetidaEnUnArbolGuardaLaUltima) {
    // Only the value tree accepts a repeated key, the later value replacing the earlier one; a
    // record reports it as a duplicate field.
    auto r = leer_valor(R"({"a": 1, "a": 2})");
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<std::uint64_t>(std::get<json::ValorJson::Objeto>(r->v).at("a").v), 2u);
}

// ---- numbers written ----------------------------------------------------------------

TEST(JsonNumeros, TextoMasCortoSegunLaPotenciaDeDiez) {
    // The pairs around each edge fix where the form changes: 1e15 is still plain and 1e16 is not,
    // 0.00001 is plain and 0.000001 is not. The literal 9007199254740993.0 is 2^53 + 1, which no
    // double holds, so it is already 9007199254740992 before it is written. The largest and the
    // smallest positive double close the list.
    const std::pair<double, std::string_view> casos[] = {
        {5.0, "5.0"},
        {-2.5, "-2.5"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {123.456, "123.456"},
        {0.5, "0.5"},
        {0.05, "0.05"},
        {1.2345e20, "1.2345e+20"},
        {9007199254740993.0, "9007199254740992.0"},
        {1234567.0, "1234567.0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const auto& [x, texto] : casos) {
        std::string s;
        json::anexar_numero(s, x);
        EXPECT_EQ(s, texto);
        auto r = leer_valor(s);
        ASSERT_TRUE(r) << s;
        // The ".0" of whole numbers is what makes them read back as doubles and not as integers.
        // If another kind came back, -1 would stand in for it, and no case has that value.
        double leido = std::holds_alternative<double>(r->v) ? std::get<double>(r->v) : -1;
        // Comparing bits tells -0.0 from 0.0, which == does not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(leido), std::bit_cast<std::uint64_t>(x)) << s;
    }
}

// The document rule laid out by hand from the shortest digits std::to_chars gives: whole
// numbers below 2^53 with ".0", plain for a first digit at 10^-5 to 10^15, else d.ddde±x.
std::string numero_por_la_regla(double x) {
    // Zero goes first because the integer conversion in the next step would lose the sign of -0.0.
    if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
    // Below 2^53 the conversion to a 64-bit integer is exact, so the integer's digits are the
    // number's own.
    if (std::fabs(x) < 0x1p53 && std::trunc(x) == x) return std::to_string(static_cast<std::int64_t>(x)) + ".0";
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back to the same double. For
    // 1234.5 that is "1.2345e+03", from which the digits 12345 and the exponent 3 are taken. The
    // sign is left out here and put back in front later.
    const char* fin = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
    const std::string_view t(buf, static_cast<std::size_t>(fin - buf));
    std::string digitos;
    for (const char c : t.substr(0, t.find('e')))
        if (c != '.') digitos += c;
    const int e = std::stoi(std::string(t.substr(t.find('e') + 1)));
    const int n = static_cast<int>(digitos.size());
    std::string r = x < 0 ? "-" : "";
    if (e >= 0 && e <= 15) {
        // With no more digits than places before the point, zeros fill the rest: 9.1e15 has the
        // digits 91 and exponent 15, so 14 zeros follow. Otherwise the point goes in after e + 1
        // digits, and 12345 with exponent 3 becomes 1234.5.
        if (n <= e + 1) return r + digitos + std::string(static_cast<std::size_t>(e + 1 - n), '0') + ".0";
        return r + digitos.substr(0, static_cast<std::size_t>(e + 1)) + "." + digitos.substr(static_cast<std::size_t>(e + 1));
    }
    // The zeros after the point are one fewer than the size of the exponent: 0.00002 has exponent
    // -5 and gets four.
    if (e < 0 && e >= -5) return r + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digitos;
    // What remains takes the exponent form. The point is written only when a second digit follows,
    // so 1e16 is "1e+16" and not "1.e+16".
    r += digitos.substr(0, 1);
    if (n > 1) r += "." + digitos.substr(1);
    return r + "e" + (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
}

// Numbers of a few decimals, as tables hold them, reach their digits by a shorter way: of
// every size, both signs and around the edge of the exponent form, the text is the rule's.
TEST(JsonNumeros, PocosDecimalesComoLaRegla) {
    // A fixed starting value makes a failure repeatable. It must not be zero, because shifts and
    // xors of zero give zero for ever.
    std::uint64_t s = 0x2545F4914F6CDD1DULL;
    const auto azar = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    constexpr double kPotencias[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    for (int i = 0; i < 200000; ++i) {
        // The bound is one of 10 to 1e12, so small and large numbers of digits are about equally
        // frequent. Dividing by a power of ten then places the point: 12345 over 1e2 is 123.45. On
        // odd turns the sign is negative, and a zero drawn there tests -0.0 as well.
        const double m = static_cast<double>(azar() % static_cast<std::uint64_t>(kPotencias[1 + azar() % 12]));
        const double x = (i % 2 ? -m : m) / kPotencias[azar() % std::size(kPotencias)];
        std::string texto;
        json::anexar_numero(texto, x);
        ASSERT_EQ(texto, numero_por_la_regla(x)) << i;
    }
    // Values at the edges that chance would hardly hit: 0.00001 is the smallest power of ten still
    // written plainly, and 0.0000099, just below it, must take the exponent form.
    for (const double x : {0.00001, 0.00002, 0.000015, 0.0000099, 0.1, 123456789.12345678, 1125899906842.5}) {
        std::string texto;
        json::anexar_numero(texto, x);
        EXPECT_EQ(texto, numero_por_la_regla(x));
    }
}

// Reading is correctly rounded: the same double as from_chars, for short decimals (the fast
// path) and for any shortest text.
TEST(JsonNumeros, LecturaCorrectamenteRedondeada) {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    auto siguiente = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        // Up to 16 digits reach past 2^53, about 9.007e15, so some of these numbers are not exact
        // as doubles and must be rounded.
        std::string texto = std::to_string(siguiente() % 10000000000000000ULL);
        std::size_t punto = siguiente() % (texto.size() + 1);
        // The point goes only between two digits, because JSON allows neither ".5" nor "5."; a
        // position at either end leaves a whole number. For example "12345" with position 2
        // becomes "12.345".
        if (punto > 0 && punto < texto.size()) texto.insert(punto, ".");
        if (siguiente() % 2) texto.insert(0, "-");
        double esperado = 0;
        // The standard library's result is the reference, taken from the very text that the reader
        // gets next.
        std::from_chars(texto.data(), texto.data() + texto.size(), esperado);
        json::Lector l(texto);
        double x = 0;
        ASSERT_TRUE(l.leer_f64(x) && l.terminar()) << texto;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(esperado)) << texto;

        // Random bits taken as a double reach all exponents, very small numbers included, which
        // the decimal texts above do not. Infinities and NaN are passed over because JSON has no
        // number for them.
        double y = std::bit_cast<double>(siguiente());
        if (!std::isfinite(y)) continue;
        std::string escrito;
        json::anexar_numero(escrito, y);
        json::Lector l2(escrito);
        double z = 0;
        ASSERT_TRUE(l2.leer_f64(z) && l2.terminar()) << escrito;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(z), std::bit_cast<std::uint64_t>(y)) << escrito;
    }
}

TEST(JsonNumeros, ExponenteSinSignoYFlotantesDe32Bits) {
    std::string s;
    // The last argument leaves out the plus sign of a positive exponent.
    json::anexar_numero(s, 1e16, false);
    EXPECT_EQ(s, "1e16");
    // Digits are the fewest that give back the same float, so 0.1f is "0.1" and not the longer
    // text of its double. The plain form also covers another range than for doubles: 1e12 and
    // 0.000001 are still plain, 1e13 and 1e-7 are not.
    const std::pair<float, std::string_view> casos[] = {
        {0.1f, "0.1"},        {1e12f, "1000000000000.0"}, {1e13f, "1e+13"}, {0.000001f, "0.000001"},
        {1e-7f, "1e-7"},      {20.0f, "20.0"},            {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& [x, texto] : casos) {
        // The function appends to the string, so the previous text has to go first.
        s.clear();
        json::anexar_numero_f32(s, x);
        EXPECT_EQ(s, texto);
    }
}

TEST(JsonEscritor, NoFinitosSeEscribenNull) {
    std::string s;
    json::Escritor e(s, {.sangria = ""});
    // JSON has no infinity and no NaN, so both widths of float write null in their place and the
    // array keeps its three elements.
    e.abrir_arreglo();
    e.numero(std::numeric_limits<double>::infinity());
    e.numero(std::nan(""));
    e.numero_f32(-std::numeric_limits<float>::infinity());
    e.cerrar_arreglo();
    EXPECT_EQ(s, "[null,null,null]");
}

// ---- strings ------------------------------------------------------------------------

TEST(JsonEscritor, EscapesDeCadenas) {
    std::string s;
    json::anexar_cadena(s, std::string_view("q\"b\\n\nt\tu\x01 r\r f\f b\b /\x7f\xC3\xB1", 24));
    EXPECT_EQ(s, "\"q\\\"b\\\\n\\nt\\tu\\u0001 r\\r f\\f b\\b /\x7f\xC3\xB1\"");
    auto r = leer_valor(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<std::string>(r->v), std::string_view("q\"b\\n\nt\tu\x01 r\r f\f b\b /\x7f\xC3\xB1", 24));
    s.clear();
    // The length is given because a string literal taken without it would end at the zero byte.
    json::anexar_cadena(s, std::string_view("\x00\x1f", 2));
    EXPECT_EQ(s, "\"\\u0000\\u001f\"");
}

// With solo_utf8 the writer replaces bad sequences in keys, strings and raw texts as it goes:
// the text is byte for byte what utf8_con_reemplazo makes of the text written without it, in
// either layout, whole or handed over in pieces of any size, the sequences at any offset.
TEST(JsonEscritor, SoloUtf8ComoReemplazarDespues) {
    // Besides whole characters and characters that need an escape, the pieces hold the ways UTF-8
    // goes wrong: a lone continuation byte, sequences cut short, an overlong form, an encoded
    // surrogate and a value past the last code point. Joined in pairs they may also mend each
    // other, as "\xE2\x82" followed by "\x80" is one valid character.
    const std::string_view trozos[] = {
        "plano",           "ñandú",           "\xF0\x9F\x98\x80", "\x80",      "\xE2\x82",  "\xC0\xAF",
        "\xED\xA0\x80", "\xF5\x80\x80", "\xFF",                "\xC3",      "\"",         "\\",
        "\n",             "\x01",           "\xE2\x82\"",        "\xC3\n",   "\xF0\x9F\x98", "\x7f",
    };
    std::vector<std::string> textos;
    // 18 pieces in pairs with three paddings make 972 texts. The paddings of 0, 5 and 9 letters
    // move the sequences to other offsets within the string.
    for (std::size_t i = 0; i < std::size(trozos); ++i)
        for (std::size_t j = 0; j < std::size(trozos); ++j)
            for (std::size_t relleno : {0, 5, 9}) textos.push_back(std::string(relleno, 'a') + std::string(trozos[i]) + std::string(trozos[j]));
    const auto escribir = [&textos](json::Escritor& e) {
        e.abrir_arreglo();
        for (std::size_t k = 0; k < textos.size(); ++k) {
            e.abrir_objeto();
            e.clave(textos[k]);
            // The factors 7 and 3 put different texts into the key, the string and the raw text of
            // one object. 7 has no common factor with 972, so each text also takes its turn as a
            // string.
            e.cadena(textos[(k * 7) % textos.size()]);
            e.clave("crudo");
            // Raw text is not escaped, so a quote in it may leave the document invalid as JSON.
            // That does no harm here, because only bytes are compared and nothing is read back.
            e.crudo("\"" + textos[(k * 3) % textos.size()] + "\"");
            e.clave("n");
            e.natural(k);
            e.cerrar_objeto();
        }
        json::ValorJson::Objeto o;
        // Every fifth text goes through a value tree as well, whose keys and strings are written
        // by a single call to valor.
        for (std::size_t k = 0; k < textos.size(); k += 5) o[textos[k]].v = textos[(k + 1) % textos.size()];
        e.valor(json::ValorJson{std::move(o)});
        e.cerrar_arreglo();
    };
    for (const std::string_view sangria : {std::string_view("  "), std::string_view()}) {
        const std::string crudo = json::escribir_documento(escribir, {.sangria = sangria});
        const std::string esperado = tabro::utf8_con_reemplazo(crudo);
        // These two conditions keep the test meaningful: there must be something to replace, and
        // the text must be longer than the largest piece of 64 KiB, or it would never be split.
        ASSERT_NE(crudo, esperado);
        ASSERT_GT(esperado.size(), std::size_t{64} << 10);
        EXPECT_EQ(json::escribir_documento(escribir, {.sangria = sangria, .solo_utf8 = true}), esperado);
        for (std::size_t pieza : {std::size_t{1}, std::size_t{4096}, std::size_t{64} << 10}) {
            std::string juntas;
            json::escribir_en_piezas(escribir, [&juntas](std::string_view p) { juntas += p; }, pieza,
                                     {.sangria = sangria, .solo_utf8 = true});
            EXPECT_EQ(juntas, esperado) << pieza;
        }
    }
}

// Strings are scanned several bytes at a time: a special byte at any offset is seen.
TEST(JsonLector, BytesEspecialesEnCualquierPosicion) {
    const std::string_view especiales[] = {"\"", "\\", "\n", "\xC3\xB1", "\x01", "\xF0\x9F\x98\x80", "/"};
    for (std::size_t k = 0; k < 40; ++k) {
        for (auto e : especiales) {
            // The special bytes stand after k letters and are followed by 39 - k others, so they
            // pass through each position of the first 40 bytes. anexar_cadena escapes what needs
            // it and the reader must give back the original.
            std::string original = std::string(k, 'a') + std::string(e) + std::string(39 - k, 'b');
            std::string texto;
            json::anexar_cadena(texto, original);
            auto r = leer_valor(texto);
            ASSERT_TRUE(r) << texto;
            EXPECT_EQ(std::get<std::string>(r->v), original);
        }
        // The control character is written here unescaped, which must fail. The opening quote is
        // column 1 and k letters follow, so the byte is at column k + 2.
        std::string crudo = "\"" + std::string(k, 'a') + "\x02" + std::string(12, 'b') + "\"";
        auto r = leer_valor(crudo);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().columna, k + 2);
        // \xC3 announces a continuation byte, but "(" is none, so the sequence is broken at a
        // position that moves with k.
        crudo = "\"" + std::string(k, 'a') + "\xC3(" + std::string(12, 'b') + "\"";
        r = leer_valor(crudo);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().mensaje, "invalid unicode code point");
    }
}

// Blanks are skipped several bytes at a time: a run of any length and mix ends at its byte.
TEST(JsonLector, BlancosDeCualquierLargo) {
    const std::string_view mezcla = " \t\r  \t ";
    for (std::size_t n = 0; n < 40; ++n) {
        std::string blancos;
        for (std::size_t i = 0; i < n; ++i) blancos += mezcla[i % mezcla.size()];
        auto r = leer_valor("[" + blancos + "1" + blancos + "]");
        ASSERT_TRUE(r) << n;
        // The line break restarts the column, so after it come n blanks and the x stands at column
        // n + 1. The first run must not disturb the count, and the carriage returns in the mix
        // must not count as lines, or the line would not be 2.
        r = leer_valor("[" + blancos + "\n" + blancos + "x]");
        ASSERT_FALSE(r) << n;
        EXPECT_EQ(r.error().mensaje, "expected value");
        EXPECT_EQ(r.error().linea, 2U);
        EXPECT_EQ(r.error().columna, n + 1) << n;
    }
}

// ---- layout -------------------------------------------------------------------------

TEST(JsonEscritor, SangriaDeDosBlancosYContenedoresVacios) {
    // The writer adds commas, line breaks and indentation by itself; the caller only has to close
    // what it opens, in order, and give a key before each member. An empty container closes on the
    // line where it opened, and no line break follows the last brace.
    std::string s = json::escribir_documento([](json::Escritor& e) {
        e.abrir_objeto();
        e.clave("a");
        e.natural(1);
        e.clave("vacio");
        e.abrir_arreglo();
        e.cerrar_arreglo();
        e.clave("obj");
        e.abrir_objeto();
        e.cerrar_objeto();
        e.clave("lista");
        e.abrir_arreglo();
        e.abrir_arreglo();
        e.cerrar_arreglo();
        e.abrir_objeto();
        e.clave("x");
        e.entero(-3);
        e.cerrar_objeto();
        e.cerrar_arreglo();
        e.cerrar_objeto();
    });
    EXPECT_EQ(s,
              "{\n  \"a\": 1,\n  \"vacio\": [],\n  \"obj\": {},\n  \"lista\": [\n    [],\n    {\n      \"x\": -3\n"
              "    }\n  ]\n}");
}

// A one-member object written at once is the text of its four calls, in both layouts, with
// and without solo_utf8, as an array's first or later element, after a key, at the top and
// deeper than the prepared indentation reaches.
TEST(JsonEscritor, ObjetoDeUnMiembroComoSusLlamadas) {
    // NaN turns into null on both ways, and the string "\xff\xC3" is not valid UTF-8, so it makes
    // the solo_utf8 layout do its replacement.
    const std::vector<double> numeros = {1.5, -0.0, 3, 1e300, 0.00001, std::nan(""), 1234.56};
    const std::vector<std::string> cadenas = {"", "a\"b", "ñandú", "\xff\xC3", "tab\t"};
    // Writes one and the same document in either way, chosen by de_una_vez. The text of the
    // separate calls is the reference, so a change to the layout needs no new expected text here.
    const auto escribir = [&](const json::OpcionesEscritor& o, int profundidad, bool de_una_vez) {
        std::string s;
        json::Escritor e(s, o);
        const auto objeto = [&](const char* k, const auto& valor) {
            if (de_una_vez) {
                // The type of the value selects the call at compile time: doubles go to the number
                // form and the rest, being strings, to the string form. With a plain if, both
                // calls would have to compile for both types.
                if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, double>) {
                    e.objeto_numero(k, valor);
                } else {
                    e.objeto_cadena(k, valor);
                }
                return;
            }
            e.abrir_objeto();
            e.clave_sin_escapes(k);
            if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, double>) {
                e.numero(valor);
            } else {
                e.cadena(valor);
            }
            e.cerrar_objeto();
        };
        for (int i = 0; i < profundidad; ++i) e.abrir_arreglo();
        e.abrir_objeto();
        e.clave("dentro");
        objeto("Numero", 2.25);
        e.clave("lista");
        e.abrir_arreglo();
        for (const double x : numeros) objeto("Numero", x);
        for (const std::string& t : cadenas) objeto("Texto", t);
        if (de_una_vez) {
            // This form takes the value as finished JSON text, hence the quoted "true", where the
            // separate calls pass a bool.
            e.objeto_de_un_miembro("Booleano", "true");
        } else {
            e.abrir_objeto();
            e.clave_sin_escapes("Booleano");
            e.booleano(true);
            e.cerrar_objeto();
        }
        e.cerrar_arreglo();
        e.cerrar_objeto();
        for (int i = 0; i < profundidad; ++i) e.cerrar_arreglo();
        return s;
    };
    for (const json::OpcionesEscritor o : {json::OpcionesEscritor{}, json::OpcionesEscritor{.sangria = ""},
                                           json::OpcionesEscritor{.solo_utf8 = true}}) {
        // At each depth the arrays around the object add one level of indentation each, and the
        // same number of closing calls ends the document.
        for (const int profundidad : {0, 1, 15, 40}) {
            EXPECT_EQ(escribir(o, profundidad, true), escribir(o, profundidad, false)) << profundidad;
        }
    }
    std::string s;
    json::Escritor e(s);
    e.objeto_numero("Numero", 7.5);
    EXPECT_EQ(s, "{\n  \"Numero\": 7.5\n}");
}

TEST(JsonEscritor, FormaCompacta) {
    // "b" is put in first but "a" is written first, because the object keeps its keys sorted. With
    // an empty indentation there are no line breaks, nor a blank after the colon or the comma.
    json::ValorJson::Objeto o;
    o["b"].v = json::ValorJson::Arreglo{json::ValorJson{std::uint64_t{1}}, json::ValorJson{2.5}};
    o["a"].v = std::string("x");
    json::ValorJson v{o};
    std::string s = json::escribir_documento([&](json::Escritor& e) { e.valor(v); }, {.sangria = ""});
    EXPECT_EQ(s, R"({"a":"x","b":[1,2.5]})");
}

// ---- records and enumerations -------------------------------------------------------

// Member names that need no escape are written without looking at their bytes again; the
// text is the one Escritor::clave gives for every name, escaped or not, nested or not, in
// both layouts.
struct Nombres {
    std::uint32_t plano = 1;
    std::string comilla = "x";
    bool barra = true;
    std::vector<std::uint32_t> control{2, 3};
    std::string acento = "ñ";
};

// The names cover a plain one, a quote, a backslash, control characters and letters outside ASCII,
// which need no escape. Members are written in the order of this table, so the hand-written
// version in the test below must follow the same order.
constexpr json::CampoDe<Nombres> kCamposNombres[] = {
    json::campo<&Nombres::plano>("plano"),
    json::campo<&Nombres::comilla>("con \"comilla\""),
    json::campo<&Nombres::barra>("barra\\"),
    json::campo<&Nombres::control>("tab\t\x01"),
    json::campo<&Nombres::acento>("ñandú"),
};
constexpr json::RegistroDe<Nombres> kRegistroNombres{"Nombres", kCamposNombres};

TEST(JsonRegistro, NombresConYSinEscapesComoClave) {
    for (const json::OpcionesEscritor opciones : {json::OpcionesEscritor{}, json::OpcionesEscritor{.sangria = ""},
                                                  json::OpcionesEscritor{.sangria = "\t"}}) {
        const Nombres n;
        const std::string escrito = json::escribir_documento(
            [&](json::Escritor& e) {
                // The record is written once as an array element and once as the value of a key,
                // so its members appear at two different depths.
                e.abrir_arreglo();
                json::escribir_registro(e, kRegistroNombres, n);
                e.abrir_objeto();
                e.clave("dentro");
                json::escribir_registro(e, kRegistroNombres, n);
                e.cerrar_objeto();
                e.cerrar_arreglo();
            },
            opciones);
        const auto registro = [&n](json::Escritor& e) {
            e.abrir_objeto();
            e.clave("plano");
            e.natural(n.plano);
            e.clave("con \"comilla\"");
            e.cadena(n.comilla);
            e.clave("barra\\");
            e.booleano(n.barra);
            e.clave("tab\t\x01");
            e.abrir_arreglo();
            for (const std::uint32_t x : n.control) e.natural(x);
            e.cerrar_arreglo();
            e.clave("ñandú");
            e.cadena(n.acento);
            e.cerrar_objeto();
        };
        const std::string esperado = json::escribir_documento(
            [&](json::Escritor& e) {
                e.abrir_arreglo();
                registro(e);
                e.abrir_objeto();
                e.clave("dentro");
                registro(e);
                e.cerrar_objeto();
                e.cerrar_arreglo();
            },
            opciones);
        EXPECT_EQ(escrito, esperado) << opciones.sangria.size();
        // Equality alone would also hold if both ways forgot the escapes, so the escaped names are
        // looked for in the text itself.
        EXPECT_NE(escrito.find(R"("con \"comilla\"")"), std::string::npos);
        EXPECT_NE(escrito.find(R"("tab\t\u0001")"), std::string::npos);
    }
}

// The initial values show up in the results: a member that the text does not give keeps its own,
// so `b` stays "def".
struct Prueba {
    std::uint32_t a = 0;
    std::string b = "def";
    bool c = false;
};

// Only `a` is required. The position in this table is the index that leer_prueba receives and also
// the place of the field when a record is given as an array.
constexpr json::Campo kCampos[] = {{"a", true}, {"b"}, {"c"}};
constexpr json::Registro kRegistro{"Prueba", kCampos};

// leer_registro finds the key and calls back with its index in kCampos, so the cases must follow
// the order of that table. A false result from any read ends the whole reading with that error.
bool leer_prueba(json::Lector& l, Prueba& p) {
    return json::leer_registro(l, kRegistro, [&](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer(p.a);
            case 1: return lec.leer_cadena(p.b);
            default: return lec.leer_booleano(p.c);
        }
    });
}

json::Resultado<Prueba> prueba(std::string_view texto) { return json::leer_documento<Prueba>(texto, leer_prueba); }

TEST(JsonRegistro, FormasAceptadas) {
    // Members may come in any order, and one that the table does not know is skipped together with
    // all it contains.
    auto r = prueba(R"({"c": true, "otro": {"x": [1, {"y": null}]}, "a": 7})");
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_EQ(r->a, 7u);
    EXPECT_EQ(r->b, "def");
    EXPECT_TRUE(r->c);
    // A record may also be an array, its elements taken in table order. Fields left out at the end
    // keep their initial values, as `c` does here.
    r = prueba(R"([3, "x"])");
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_EQ(r->a, 3u);
    EXPECT_EQ(r->b, "x");
    EXPECT_FALSE(r->c);
    // An unknown member is skipped up to the nesting limit, the record's own level included.
    // The record, 123 arrays and three levels inside make 127.
    const std::string dentro = "{\"k\": [1, {}], \"m\": {\"n\": \"]\"}}";
    // The record, 124 arrays and the three levels inside make 128, one too many. The bracket
    // within the string "]" must not be taken for the end of an array.
    r = prueba("{\"a\": 1, \"z\": " + anidado(124, dentro) + "}");
    EXPECT_FALSE(r);
    r = prueba("{\"a\": 1, \"z\": " + anidado(123, dentro) + "}");
    ASSERT_TRUE(r) << r.error().texto();
    r = prueba("{\"a\": 1, \"z\": " + anidado(126) + "}");
    ASSERT_TRUE(r) << r.error().texto();
    // A skipped number is checked for its form but not converted, so one too large for a double
    // does no harm; read as a value it would be out of range.
    r = prueba(R"({"a": 1, "z": 1e999})");
    EXPECT_TRUE(r);
}

// Skipping keeps no recursion, but counts depth: the level that is one too many fails at
// its bracket, as it does in a member that is read.
TEST(JsonRegistro, MiembroDesconocidoCuentaLaProfundidad) {
    const std::string pre = "{\"a\": 1, \"z\": ";  // the record is level 1
    const std::string objetos = [] {
        std::string t;
        for (int i = 0; i < 127; ++i) t += "{\"k\": ";
        t += "0";
        for (int i = 0; i < 127; ++i) t += "}";
        return t;
    }();
    // The error belongs to the bracket that opens level 128. The record takes one level, so that
    // is the 127th bracket after `pre`; when one more array stands inside or around the record, it
    // is the 126th. The text with 100,000 levels fails at the same column as the one with 127,
    // which shows that the reader stops there and does not go on to the end.
    const CasoError casos[] = {
        {pre + anidado(127) + "}", "recursion limit exceeded", 1, pre.size() + 127},
        {pre + "[0, " + anidado(126) + "]}", "recursion limit exceeded", 1, pre.size() + 4 + 126},
        {pre + anidado(100'000) + "}", "recursion limit exceeded", 1, pre.size() + 127},
        {pre + objetos + "}", "recursion limit exceeded", 1, pre.size() + 126 * 6 + 1},  // {"k": is six bytes
        {"[" + pre + anidado(126) + "}]", "recursion limit exceeded", 1, 1 + pre.size() + 126},
    };
    // Reads an array of records, for the one case whose text begins with a bracket; in it the
    // outer list takes a level of its own.
    auto lista = [](std::string_view texto) {
        return json::leer_documento<std::vector<Prueba>>(
            texto, [](json::Lector& l, std::vector<Prueba>& v) { return json::leer_lista(l, v, leer_prueba); });
    };
    for (const auto& c : casos) {
        // The two branches have results of different types, so the error is copied out and
        // compared once below.
        json::ErrorJson error;
        if (c.texto.front() == '[') {
            auto r = lista(c.texto);
            ASSERT_FALSE(r.has_value()) << c.texto.substr(0, 60);
            error = r.error();
        } else {
            auto r = prueba(c.texto);
            ASSERT_FALSE(r.has_value()) << c.texto.substr(0, 60);
            error = r.error();
        }
        EXPECT_EQ(error.mensaje, c.mensaje) << c.texto.substr(0, 60);
        EXPECT_EQ(error.linea, c.linea) << c.texto.substr(0, 60);
        EXPECT_EQ(error.columna, c.columna) << c.texto.substr(0, 60);
    }
    // The reader stays usable for the levels it was given back.
    EXPECT_TRUE(prueba(pre + anidado(126) + ", \"b\": " + "\"x\"}"));
}

TEST(JsonRegistro, Fallos) {
    // A repeated key is reported at its closing quote: in {"a":1,"a":2} that is column 10. A
    // missing field is known only at the closing brace. A string, number or null of the wrong type
    // is reported at its last character, but a sequence or map at the character before its
    // bracket, since the bracket is not yet consumed. Numbers with a point or an exponent count as
    // floating point even when whole, so 1e2 is no u32.
    const CasoError casos[] = {
        {R"({"a":1,"a":2})", "duplicate field `a`", 1, 10},
        {R"({"a":1,"b":"x","c":true,"a":2})", "duplicate field `a`", 1, 27},
        {R"({"a":1,"b":"x","b":"y"})", "duplicate field `b`", 1, 18},
        {R"({"b":"x"})", "missing field `a`", 1, 9},
        {"{\n  \"b\": \"x\"\n}", "missing field `a`", 3, 1},
        {"[]", "invalid length 0, expected struct Prueba with 3 elements", 1, 2},
        {R"([1,"x",true,4])", "trailing characters", 1, 13},
        {R"([1,"x",true,])", "trailing comma", 1, 13},
        {"null", "invalid type: null, expected struct Prueba", 1, 4},
        {"\"s\"", "invalid type: string \"s\", expected struct Prueba", 1, 3},
        {R"({"a":"1"})", "invalid type: string \"1\", expected u32", 1, 8},
        {R"({"a":1.0})", "invalid type: floating point `1.0`, expected u32", 1, 8},
        {R"({"a":1e2})", "invalid type: floating point `100.0`, expected u32", 1, 8},
        {R"({"a":-1})", "invalid value: integer `-1`, expected u32", 1, 7},
        {R"({"a":-0})", "invalid type: floating point `-0.0`, expected u32", 1, 7},
        {R"({"a":4294967296})", "invalid value: integer `4294967296`, expected u32", 1, 15},
        {R"({"a":1,"b":null})", "invalid type: null, expected a string", 1, 15},
        {R"({"a":1,"b":5})", "invalid type: integer `5`, expected a string", 1, 12},
        {R"({"a":1,"c":"no"})", "invalid type: string \"no\", expected a boolean", 1, 15},
        {R"({"a":1,"c":[]})", "invalid type: sequence, expected a boolean", 1, 11},
        {R"({"a":1,"c":{}})", "invalid type: map, expected a boolean", 1, 11},
        {R"({"a":1,"b":"q\"\\"})", "", 0, 0},
    };
    for (const auto& c : casos) {
        auto r = prueba(c.texto);
        // The case without a message is a text that must read well: its string holds an escaped
        // quote and an escaped backslash.
        if (c.mensaje.empty()) {
            EXPECT_TRUE(r) << c.texto;
            continue;
        }
        ASSERT_FALSE(r.has_value()) << c.texto;
        EXPECT_EQ(r.error().mensaje, c.mensaje) << c.texto;
        EXPECT_EQ(r.error().linea, c.linea) << c.texto;
        EXPECT_EQ(r.error().columna, c.columna) << c.texto;
    }
}

// A record table's names that need no escape are looked for in the text as they stand;
// whatever the text holds, the record reads as it does through the general reading of keys
// (the same fields as a hand-made table), to the same values or the same error and place.
struct Claves {
    std::uint32_t id = 0;
    std::uint32_t ide = 0;
    std::string nota;
    // Lets the test compare whole records once both ways of reading have succeeded.
    friend bool operator==(const Claves&, const Claves&) = default;
};

// "id" is the beginning of "ide", so a name may only match together with its closing quote. The
// texts below add "i", "idex" and "notas", which come close to a field but are unknown members.
constexpr json::CampoDe<Claves> kCamposClaves[] = {
    json::campo<&Claves::id>("id", json::kRequerido),
    json::campo<&Claves::ide>("ide"),
    json::campo<&Claves::nota>("nota"),
};
constexpr json::RegistroDe<Claves> kRegistroClaves{"Claves", kCamposClaves};
// Must list the same names in the same order, with the same one required, as kCamposClaves; the
// switch in the test picks the member by its index here.
constexpr json::Campo kCamposClavesGenerales[] = {{"id", true}, {"ide"}, {"nota"}};
constexpr json::Registro kRegistroClavesGenerales{"Claves", kCamposClavesGenerales};

TEST(JsonRegistro, ClavesPrevistasComoLaLecturaGeneral) {
    const std::string_view textos[] = {
        R"({"id": 1, "ide": 2, "nota": "x"})",
        "{\n  \"id\": 1,\n  \"ide\": 2\n}",
        R"({"ide": 2, "id": 1, "nota": "x"})",
        R"({"\u0069d": 1, "ide": 2})",
        R"({"id": 1, "i\u0064e": 2, "nota": "x"})",
        R"({"i": 5, "id": 1, "idex": 3, "nota": "x", "notas": "y"})",
        R"({"ide": 2})",
        R"({"id": 1, "id": 2})",
        R"({"ide": 2, "id": 1, "ide": 3})",
        R"({"id": 1, "ide": 2, "nota": "x", "nota": "y"})",
        R"({"id" 1})",
        R"({"id": 1, "ide"})",
        R"({"id)",
        R"({"id")",
        R"({"id": 1, "ide": 2, "nota": "x",})",
        R"({"id": 1, "nota": "\u00f1", "ide": "2"})",
    };
    for (const std::string_view t : textos) {
        const auto previsto = json::leer_documento<Claves>(
            t, [](json::Lector& l, Claves& c) { return json::leer_registro(l, kRegistroClaves, c); });
        const auto general = json::leer_documento<Claves>(t, [](json::Lector& l, Claves& c) {
            return json::leer_registro(l, kRegistroClavesGenerales, [&c](json::Lector& lec, std::size_t i) {
                switch (i) {
                    case 0: return lec.leer(c.id);
                    case 1: return lec.leer(c.ide);
                    default: return lec.leer_cadena(c.nota);
                }
            });
        });
        // Both readings must agree on success before either value or error is touched, because
        // only one of the two exists in a result.
        ASSERT_EQ(previsto.has_value(), general.has_value()) << t;
        if (general) {
            EXPECT_EQ(*previsto, *general) << t;
            continue;
        }
        EXPECT_EQ(previsto.error().mensaje, general.error().mensaje) << t;
        EXPECT_EQ(previsto.error().linea, general.error().linea) << t;
        EXPECT_EQ(previsto.error().columna, general.error().columna) << t;
    }
}

// Two lists because the message depends on the length: two names are joined with "or", while four
// are listed after "one of".
constexpr std::string_view kDos[] = {"Cuadricula", "Libre"};
constexpr std::string_view kCuatro[] = {"A", "B", "C", "D"};

TEST(JsonEnum, NombresYFormaDeObjeto) {
    struct Caso {
        std::string texto;
        std::span<const std::string_view> nombres;
        std::string mensaje;  // empty: reads as variant `indice`
        std::size_t indice;
    };
    // A variant is either its name as a string or an object whose only key is the name and whose
    // value is null. Names are compared exactly, so "libre" is not "Libre". Texts of any other
    // shape, an empty object or a second key included, give just "expected value".
    const Caso casos[] = {
        {"\"Libre\"", kDos, "", 1},
        {"{\"Libre\": null}", kDos, "", 1},
        {"\"libre\"", kDos, "unknown variant `libre`, expected `Cuadricula` or `Libre`", 0},
        {"\"E\"", kCuatro, "unknown variant `E`, expected one of `A`, `B`, `C`, `D`", 0},
        {"{\"E\": null}", kCuatro, "unknown variant `E`, expected one of `A`, `B`, `C`, `D`", 0},
        {"{\"A\": 1}", kCuatro, "invalid type: integer `1`, expected unit", 0},
        {"{\"A\": null, \"B\": null}", kCuatro, "expected value", 0},
        {"{}", kCuatro, "expected value", 0},
        {"null", kCuatro, "expected value", 0},
        {"5", kCuatro, "expected value", 0},
        {"[\"A\"]", kCuatro, "expected value", 0},
        {"{5: null}", kCuatro, "key must be a string", 0},
    };
    for (const auto& c : casos) {
        // 99 is no valid index, so a reading that succeeds without setting the variant fails the
        // comparison below. The int of the document is only there because a result type is needed;
        // the answer comes out through `i`.
        std::size_t i = 99;
        auto r = json::leer_documento<int>(c.texto, [&](json::Lector& l, int&) {
            return json::leer_variante(l, c.nombres, i);
        });
        if (c.mensaje.empty()) {
            ASSERT_TRUE(r) << c.texto << ": " << r.error().texto();
            EXPECT_EQ(i, c.indice);
        } else {
            ASSERT_FALSE(r) << c.texto;
            EXPECT_EQ(r.error().mensaje, c.mensaje) << c.texto;
        }
    }
}

// A document that skips without limit keeps only a byte per open level of a skipped
// member; the members it reads still count.
TEST(JsonRegistro, SaltoSinLimite) {
    auto leer = [](const std::string& texto) {
        return json::leer_documento<Prueba>(texto, [](json::Lector& l, Prueba& p) {
            // The limit is lifted on the reader before the record begins, because the skipping
            // happens while the record is read.
            l.saltar_sin_limite();
            return leer_prueba(l, p);
        });
    };
    EXPECT_TRUE(leer("{\"a\": 1, \"z\": " + anidado(1'000'000) + "}"));
    // substr(1) takes away one opening bracket, so the arrays end one bracket early. The closing
    // bracket left over stands where the record expects a comma or its brace, which shows that
    // brackets are still matched at this depth.
    auto r = leer("{\"a\": 1, \"z\": " + anidado(1'000'000).substr(1) + "}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "expected `,` or `}`");
}

// A text written from a value tree, read by the rules of values.
TEST(JsonEnum, ReglasDeValores) {
    // The same shapes as in the test above get other messages, which name the type that was found.
    // An empty message marks the text that must be accepted.
    const std::pair<std::string, std::string> enumeraciones[] = {
        {"{\"A\": null, \"B\": null}", "invalid value: map, expected map with a single key"},
        // The member count is judged before the member's name and content.
        {"{\"E\": 1, \"B\": null}", "invalid value: map, expected map with a single key"},
        {"{}", "invalid value: map, expected map with a single key"},
        {"{\"E\": null}", "unknown variant `E`, expected one of `A`, `B`, `C`, `D`"},
        {"null", "invalid type: null, expected string or map"},
        {"5", "invalid type: integer `5`, expected string or map"},
        {"[\"A\"]", "invalid type: sequence, expected string or map"},
        {"{\"A\": 1}", "invalid type: integer `1`, expected unit"},
        {"{\"B\": null}", ""},
    };
    for (const auto& [texto, mensaje] : enumeraciones) {
        std::size_t i = 99;
        auto r = json::leer_documento<int>(texto, [&](json::Lector& l, int&) {
            // Has to be called before the variant is read, since it changes the rules by which
            // this reader judges what follows.
            l.leer_como_valor();
            return json::leer_variante(l, kCuatro, i);
        });
        EXPECT_EQ(r ? std::string() : r.error().mensaje, mensaje) << texto;
    }
    // The length in the message counts all five elements, those beyond the third included, so the
    // array is gone through to its end. Under the ordinary rules the first extra element is
    // already an error, "trailing characters".
    auto r = json::leer_documento<Prueba>("[1, \"x\", true, 4, [5]]", [](json::Lector& l, Prueba& p) {
        l.leer_como_valor();
        return leer_prueba(l, p);
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "invalid length 5, expected fewer elements in array");
}

TEST(JsonEscritor, Flotantes32ComoDobles) {
    // The float is widened before its digits are chosen. The double nearest to 0.1F needs 17
    // digits, while numero_f32 without this option writes the shorter "0.1".
    std::string s = json::escribir_documento([](json::Escritor& e) { e.numero_f32(0.1F); },
                                             {.sangria = "", .f32_como_f64 = true});
    EXPECT_EQ(s, "0.10000000149011612");
}

TEST(JsonEnum, HalladoDeCadenaEscapaComillasYBarras) {
    // The text found is quoted and escaped inside the message, so a line break in the input cannot
    // break the message into two lines.
    EXPECT_EQ(json::mensajes::hallado_cadena("a\"b\\c\nd"), "string \"a\\\"b\\\\c\\nd\"");
}

// A long string read out of a text that may be given back: the content behind the reading is
// handed back (here zeroed, as the system's pages read after it), never a byte outside the
// quotes, and what is read, errors and their positions included, is as without it.
TEST(JsonLector, CadenaLargaDevuelveSoloSuContenido) {
    // Both strings are 9 MiB long. The second ends in an escape, two bytes in the text that stand
    // for one character, so it cannot be taken over from the text unchanged to its end.
    const std::string largo(std::size_t{9} << 20, 'x');
    const std::string escapado = std::string(std::size_t{9} << 20, 'y') + "\\n";
    // The broken last element makes the reading fail after both long strings have been read, so
    // the position of the error is also tested behind the parts handed back.
    const std::string texto = "[\n\"" + largo + "\",\n\"" + escapado + "\", \"corto\",\n tru]";
    const auto leer = [](std::string_view t) {
        return json::leer_documento<std::vector<std::string>>(t, [](json::Lector& l, std::vector<std::string>& v) {
            return json::leer_lista(l, v, [](json::Lector& lj, std::string& s) { return lj.leer_cadena(s); });
        });
    };
    // The reference comes from a text that nothing is handed back from, read before the
    // DevolucionLectura object exists.
    const auto esperado = leer(texto);
    ASSERT_FALSE(esperado);

    std::string copia = texto;
    std::vector<std::pair<const char*, const char*>> devueltos;
    {
        struct Registro {
            std::vector<std::pair<const char*, const char*>>* rangos;
        } registro{&devueltos};
        // The object covers the text for as long as it lives, so the reading has to happen within
        // this block. The pointer to `registro` comes back as the first argument of the callback,
        // and both must outlive the reading.
        const json::DevolucionLectura devolucion(
            copia,
            [](void* c, const char* desde, const char* hasta) noexcept {
                static_cast<Registro*>(c)->rangos->emplace_back(desde, hasta);
                // Zeroing at once makes a mistake visible: if the reader looked again at a byte it
                // had handed back, it would find a zero and its result would differ from the
                // reference. The const_cast is allowed because `copia` itself is not const.
                std::memset(const_cast<char*>(desde), 0, static_cast<std::size_t>(hasta - desde));
            },
            &registro);
        const auto r = leer(copia);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), esperado.error());
    }
    // Both strings' contents and nothing else: the one without escapes whole, the other up
    // to where its escape is read.
    const char* primero = copia.data() + 3;
    // The first content starts after the bracket, the line break and the quote, three bytes.
    // Between the two contents stand a quote, a comma, a line break and a quote, which makes the
    // four added here.
    const char* segundo = primero + largo.size() + 4;
    std::size_t cubierto_primero = 0, cubierto_segundo = 0;
    // Each range must lie inside one of the two contents, and the lengths are added up for each.
    // Sums equal to the full lengths then show that nothing was left out, except the two bytes of
    // the escape in the second string.
    for (const auto& [desde, hasta] : devueltos) {
        if (desde < segundo) {
            EXPECT_GE(desde, primero);
            EXPECT_LE(hasta, primero + largo.size());
            cubierto_primero += static_cast<std::size_t>(hasta - desde);
        } else {
            EXPECT_LE(hasta, segundo + escapado.size() - 2);
            cubierto_segundo += static_cast<std::size_t>(hasta - desde);
        }
    }
    EXPECT_EQ(cubierto_primero, largo.size());
    EXPECT_EQ(cubierto_segundo, escapado.size() - 2);

    // The same list closed: the strings read whole.
    std::string valido = texto.substr(0, texto.rfind(",\n tru]")) + "]";
    // The broken element was cut off and the list closed, so the reading can now succeed. The
    // callback does nothing, because here only the strings that come out matter.
    const json::DevolucionLectura devolucion(
        valido, [](void*, const char*, const char*) noexcept {}, nullptr);
    const auto r = leer(valido);
    ASSERT_TRUE(r) << r.error().texto();
    ASSERT_EQ(r->size(), 3U);
    EXPECT_EQ((*r)[0], largo);
    // The two bytes of the escape become a single line break, so the string is one shorter than
    // its text.
    EXPECT_EQ((*r)[1].size(), escapado.size() - 1);
    EXPECT_EQ((*r)[2], "corto");
}

}  // namespace
