// Scalar functions of the SQL dialect: one entry per name in one table. Counts and
// positions are in characters; float counts are cut toward zero and saturate.
#include "velto_sulko_core/sql_motor.hpp"

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>

namespace sulko {

namespace {

using Args = std::span<const ValorCelda>;
using tabro::ValorCelda;

// Splits text into code points so that callers can index and cut by character. The byte length is
// reserved because a character takes at least one byte, so the vector does not grow while it is
// filled.
std::vector<char32_t> caracteres(std::string_view t) {
    std::vector<char32_t> cps;
    cps.reserve(t.size());
    for (std::size_t pos = 0; pos < t.size();) cps.push_back(tabro::siguiente_codigo(t, pos));
    return cps;
}

// Turns the half-open range [desde, hasta) back into UTF-8. An end past the last character is cut
// there, and an empty or inverted range gives "".
std::string utf8(const std::vector<char32_t>& cps, std::size_t desde, std::size_t hasta) {
    std::string t;
    for (std::size_t i = desde; i < hasta && i < cps.size(); ++i) tabro::anexar_utf8(t, cps[i]);
    return t;
}

// A count or position argument: nothing when absent or not numeric.
std::optional<double> numero_arg(Args a, std::size_t i) {
    if (i >= a.size()) return std::nullopt;
    return valor_a_numero(a[i]);
}

// Truncation comes first, so 2.9 counts as 2. The saturating conversion then keeps a huge double
// from being cast outside the integer's range.
std::uint64_t cuenta(double x) { return tabro::a_natural_saturado(std::trunc(x)); }

ValorSql len(Args a) {
    if (a.empty() || a[0].es_vacia()) return ValorCelda::vacia();
    return ValorCelda::numero(static_cast<double>(tabro::contar_caracteres(a[0].a_texto())));
}

// One body for the text-to-text functions, with the mapping fixed at compile time so that the
// table can hold plain function pointers. A call with no argument gives "", while a null argument
// stays null.
template <std::string (*Mapa)(std::string_view)>
ValorSql mapear(Args a) {
    if (a.empty()) return ValorCelda::texto("");
    if (a[0].es_vacia()) return ValorCelda::vacia();
    return ValorCelda::texto(Mapa(a[0].a_texto()));
}

// The trimmed piece becomes a string of its own, which is the return type mapear asks of its
// mapping.
std::string recortado(std::string_view t) { return std::string(tabro::recortar(t)); }

// A missing or non-numeric count gives "". LEFT('HOLA', 2.9) takes k = 2 and keeps [0, 2), "HO";
// RIGHT with the same count keeps [4 - 2, 4), "LA".
ValorSql izquierda_derecha(Args a, bool izquierda) {
    if (a.empty()) return ValorCelda::texto("");
    const auto n = numero_arg(a, 1);
    if (!n) return ValorCelda::texto("");
    const auto cps = caracteres(a[0].a_texto());
    // The minimum is taken in 64 bits, before narrowing. It also keeps k within the text, so
    // cps.size() - k cannot wrap.
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(cuenta(*n), cps.size()));
    return ValorCelda::texto(izquierda ? utf8(cps, 0, k) : utf8(cps, cps.size() - k, cps.size()));
}

ValorSql substr(Args a) {
    if (a.empty()) return std::unexpected("SUBSTR requiere texto e inicio.");
    if (a[0].es_vacia()) return ValorCelda::vacia();
    const auto cps = caracteres(a[0].a_texto());
    std::uint64_t inicio = 0;
    // Raising the start to at least 1 before subtracting keeps the unsigned result from wrapping,
    // so starts of -5, 0 and 1 all mean the first character, as does an absent or non-numeric one.
    if (const auto n = numero_arg(a, 1)) inicio = cuenta(std::max(*n, 1.0)) - 1;
    inicio = std::min<std::uint64_t>(inicio, cps.size());
    std::uint64_t fin = cps.size();
    if (const auto n = numero_arg(a, 2)) {
        const std::uint64_t largo = cuenta(std::max(*n, 0.0));
        // The length is capped by what remains before it is added, so a saturated length cannot
        // overflow. SUBSTR('HOLA', 2, 2) has inicio 1 and fin 3, which gives "OL".
        fin = inicio + std::min<std::uint64_t>(largo, cps.size() - inicio);
    }
    return ValorCelda::texto(utf8(cps, inicio, fin));
}

// Nulls are skipped instead of making the result null, so CONCAT of nulls alone gives "".
ValorSql concat(Args a) {
    std::string t;
    for (const auto& v : a)
        if (!v.es_vacia()) {
            t += v.a_texto();
            if (t.size() > tabro::kLargoMaximoTexto) return texto_demasiado_largo("CONCAT");
        }
    return ValorCelda::texto(t);
}

ValorSql replace(Args a) {
    if (a.size() < 3) return std::unexpected("REPLACE requiere (texto, buscar, reemplazo).");
    if (a[0].es_vacia()) return ValorCelda::vacia();
    const std::string texto = a[0].a_texto(), buscar = a[1].a_texto(), por = a[2].a_texto();
    std::string r;
    if (buscar.empty()) {
        // `por` before every character: the size is known before it is built.
        const std::size_t caracteres = tabro::contar_caracteres(texto);
        // The division is tested first: once caracteres + 1 fits the quotient, the product after
        // it cannot overflow. REPLACE('ab', '', '-') gives "-a-b-", that is 3 * 1 + 2 = 5 bytes.
        if (por.size() != 0 && (caracteres + 1 > tabro::kLargoMaximoTexto / por.size() ||
                                (caracteres + 1) * por.size() + texto.size() > tabro::kLargoMaximoTexto))
            return texto_demasiado_largo("REPLACE");
        for (std::size_t pos = 0; pos < texto.size();) {
            const std::size_t ini = pos;
            tabro::siguiente_codigo(texto, pos);
            r += por;
            r.append(texto, ini, pos - ini);
        }
        r += por;
        return ValorCelda::texto(r);
    }
    std::size_t desde = 0;
    for (;;) {
        const std::size_t k = texto.find(buscar, desde);
        if (k == std::string::npos) break;
        r.append(texto, desde, k - desde);
        r += por;
        if (r.size() > tabro::kLargoMaximoTexto) return texto_demasiado_largo("REPLACE");
        // The search resumes in the source, past the match, so inserted text is not searched again
        // and matches do not overlap: REPLACE('aaa', 'aa', 'b') gives "ba".
        desde = k + buscar.size();
    }
    r.append(texto, desde);
    return ValorCelda::texto(r);
}

ValorSql coalesce(Args a) {
    for (const auto& v : a)
        if (!v.es_vacia()) return v;
    return ValorCelda::vacia();
}

ValorSql nullif(Args a) {
    if (a.size() < 2) return std::unexpected("NULLIF requiere 2 argumentos.");
    if (valores_iguales(a[0], a[1]) == ResultadoIgualdad::Iguales) return ValorCelda::vacia();
    return a[0];
}

template <double (*F)(double)>
ValorSql numerica(Args a, const char* mensaje) {
    if (a.empty() || a[0].es_vacia()) return ValorCelda::vacia();
    const auto n = valor_a_numero(a[0]);
    if (!n) return std::unexpected(std::string(mensaje));
    // Adding 0.0 turns a negative zero, such as the one from CEIL(-0.5), into plain zero.
    return ValorCelda::numero(F(*n) + 0.0);
}

// Functions with a single signature, since the standard library's overloaded names are not meant
// to have their address taken as template arguments.
double valor_absoluto(double x) { return std::fabs(x); }
double piso(double x) { return std::floor(x); }
double techo(double x) { return std::ceil(x); }

ValorSql round(Args a) {
    if (a.empty()) return std::unexpected("ROUND requiere al menos 1 argumento.");
    if (a[0].es_vacia()) return ValorCelda::vacia();
    const auto x = valor_a_numero(a[0]);
    if (!x) return std::unexpected("ROUND requiere un argumento numérico.");
    double d = 0;
    // Decimals are held between 0 and 10, so a negative count acts as 0 and 1.9 as 1.
    if (const auto n = numero_arg(a, 1)) d = std::trunc(std::clamp(*n, 0.0, 10.0));
    const double escala = std::pow(10.0, d);
    const double escalado = *x * escala;
    // A number too large to scale has no decimals left to round.
    if (!std::isfinite(escalado)) return ValorCelda::numero(*x);
    // Halves round away from zero: ROUND(12.75, 1) scales to 127.5, rounds to 128 and gives 12.8.
    return ValorCelda::numero(std::round(escalado) / escala + 0.0);
}

struct FuncionEscalar {
    std::string_view nombre;
    ValorSql (*aplicar)(Args);
};

// Names are compared exactly and the parser upper-cases the ones it reads, so an entry has to be
// in capitals. The lambdas capture nothing, which lets them convert to function pointers.
const FuncionEscalar kFunciones[] = {
    {"LEN", len},
    {"LENGTH", len},
    {"UPPER", mapear<tabro::a_mayusculas>},
    {"MAYUS", mapear<tabro::a_mayusculas>},
    {"LOWER", mapear<tabro::a_minusculas>},
    {"MINUS", mapear<tabro::a_minusculas>},
    {"TRIM", mapear<recortado>},
    {"LEFT", [](Args a) { return izquierda_derecha(a, true); }},
    {"RIGHT", [](Args a) { return izquierda_derecha(a, false); }},
    {"SUBSTR", substr},
    {"SUBSTRING", substr},
    {"CONCAT", concat},
    {"REPLACE", replace},
    {"IFNULL", coalesce},
    {"COALESCE", coalesce},
    {"NULLIF", nullif},
    {"ABS", [](Args a) { return numerica<valor_absoluto>(a, "ABS requiere un número."); }},
    {"FLOOR", [](Args a) { return numerica<piso>(a, "FLOOR requiere un número."); }},
    {"CEIL", [](Args a) { return numerica<techo>(a, "CEIL requiere un número."); }},
    {"CEILING", [](Args a) { return numerica<techo>(a, "CEIL requiere un número."); }},
    {"ROUND", round},
};

}  // namespace

// The bound is spelled out in the message, so it has to change together with
// tabro::kLargoMaximoTexto.
std::unexpected<std::string> texto_demasiado_largo(std::string_view operacion) {
    return std::unexpected("El texto resultante de " + std::string(operacion) + " supera el máximo de 64 MiB.");
}

ValorSql evaluar_funcion_escalar(std::string_view nombre, std::span<const ValorCelda> argumentos) {
    for (const auto& f : kFunciones)
        if (f.nombre == nombre) return f.aplicar(argumentos);
    return std::unexpected("Función SQL '" + std::string(nombre) + "' no reconocida.");
}

}  // namespace sulko
