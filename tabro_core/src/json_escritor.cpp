// The JSON writer: layout, string escapes and the text of numbers.
#include "tabro_core/json.hpp"

#include "json_bytes.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tabro::json {

namespace {

// Lays out the shortest scientific text of to_chars ("-1.2345e+20") by the document rule:
// plain for E in [e_min, e_max], otherwise d.ddde±x.
void colocar_numero(std::string& s, const char* ini, const char* fin, int e_min, int e_max, bool signo) {
    const char* p = ini;
    if (*p == '-') {
        s += '-';
        ++p;
    }
    char digitos[32];
    int n = 0;
    for (; p < fin && *p != 'e'; ++p)
        if (*p != '.') digitos[n++] = *p;
    int e = 0;
    if (p < fin) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), fin, e);

    if (e >= 0 && e <= e_max) {
        if (n <= e + 1) {
            s.append(digitos, static_cast<std::size_t>(n));
            s.append(static_cast<std::size_t>(e + 1 - n), '0');
            s += ".0";
        } else {
            s.append(digitos, static_cast<std::size_t>(e + 1));
            s += '.';
            s.append(digitos + e + 1, static_cast<std::size_t>(n - e - 1));
        }
    } else if (e < 0 && e >= e_min) {
        s += "0.";
        s.append(static_cast<std::size_t>(-e - 1), '0');
        s.append(digitos, static_cast<std::size_t>(n));
    } else {
        s += digitos[0];
        if (n > 1) {
            s += '.';
            s.append(digitos + 1, static_cast<std::size_t>(n - 1));
        }
        s += 'e';
        if (e < 0) {
            s += '-';
        } else if (signo) {
            s += '+';
        }
        char buf[8];
        auto r = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
        s.append(buf, r.ptr);
    }
}

template <class F>
bool numero_especial(std::string& s, F x) {
    if (std::isnan(x)) {
        s += "NaN";
    } else if (std::isinf(x)) {
        s += x < 0 ? "-inf" : "inf";
    } else if (x == 0) {
        s += std::signbit(x) ? "-0.0" : "0.0";
    } else {
        return false;
    }
    return true;
}

constexpr char kHex[] = "0123456789abcdef";

// Bytes that a string cannot hold as they are: the quote, the backslash, controls.
constexpr bool necesita_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// True when one of eight bytes needs an escape.
bool palabra_con_escape(const char* p) { return detalle::marcas_de_escape(detalle::palabra(p)) != 0; }

// necesita_escape by table, one load a byte.
constexpr auto kNecesitaEscape = [] {
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c) t[c] = necesita_escape(static_cast<unsigned char>(c));
    return t;
}();

// The first byte at or after p that needs an escape, or fin.
const char* siguiente_escape(const char* p, const char* fin) {
    while (fin - p >= 8 && !palabra_con_escape(p)) p += 8;
    while (p < fin && !kNecesitaEscape[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

constexpr std::string_view kComilla = "\"";

// Copies n bytes; the short pieces the writer joins (a comma, a line's indentation, a key,
// a quote) by two overlapping moves of a fixed size instead of a call.
inline void copiar(char* d, const char* s, std::size_t n) {
    if (n >= 16) {
        std::memcpy(d, s, n);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// Appends the pieces with one check of the room left and no filling.
template <class... Partes>
    requires(std::same_as<Partes, std::string_view> && ...)
void anexar_juntas(std::string& s, Partes... partes) {
    const std::size_t n = s.size();
    const std::size_t total = (partes.size() + ...);
    // The size asked for is returned, not the one handed over: growing, some library
    // versions hand over the new capacity instead.
    s.resize_and_overwrite(n + total, [&](char* d, std::size_t) {
        char* w = d + n;
        // An empty piece may have no address at all: it is left out.
        ((copiar(w, partes.data(), partes.size()), w += partes.size()), ...);
        return n + total;
    });
}

// Whether a text needs no escape, a word at a time. Keys and most values are short: their bytes
// are read as overlapping words (a byte read twice changes nothing), never one by one.
// `marcas(w)` is non-zero for a word with a byte that asks for more than copying.
template <class Marcas>
bool sin_marcas(std::string_view t, Marcas marcas) {
    const char* p = t.data();
    const std::size_t n = t.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (marcas(detalle::palabra(p + i)) != 0) return false;
        return marcas(detalle::palabra(p + n - 8)) == 0;
    }
    if (n == 0) return true;
    std::uint64_t w = 0;
    if (n >= 4) {
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        w = a | std::uint64_t{b} << 32;
    } else {
        const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        w = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16 | (detalle::kUnos * ' ' & ~std::uint64_t{0xFFFFFF});
    }
    return marcas(w) == 0;
}

bool sin_escapes(std::string_view t) { return sin_marcas(t, detalle::marcas_de_escape); }

// ASCII needing no escape: such a text is copied as it is, with no UTF-8 check either.
bool ascii_sin_escapes(std::string_view t) {
    return sin_marcas(t, [](std::uint64_t w) { return detalle::marcas_de_escape(w) | (w & detalle::kAltos); });
}

// A whole number below 2^53 (2^24 for a float) is its own shortest text: written at once as
// the integer and ".0", as the general layout would write it.
template <class F>
bool anexar_entero_exacto(std::string& s, F x) {
    constexpr F kLimite = sizeof(F) == 4 ? F(16777216) : F(9007199254740992.0);
    if (!(x > -kLimite && x < kLimite) || x != static_cast<F>(static_cast<std::int64_t>(x))) return false;
    char buf[24];
    char* fin = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x)).ptr;
    *fin++ = '.';
    *fin++ = '0';
    s.append(buf, fin);
    return true;
}

}  // namespace

void anexar_numero(std::string& s, double x, bool signo_exponente) {
    if (numero_especial(s, x) || anexar_entero_exacto(s, x)) return;
    // A few decimals (most numbers a table holds) at or past 1e-5 are plain, without the
    // general search for the shortest digits.
    if (const auto d = decimal_corto(x)) {
        char digitos[24];
        const auto n = static_cast<int>(std::to_chars(digitos, digitos + sizeof digitos, d->m).ptr - digitos);
        if (n - d->k >= -4) {
            if (x < 0) s += '-';
            anexar_digitos_planos(s, std::string_view(digitos, static_cast<std::size_t>(n)), n - d->k);
            return;
        }
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    colocar_numero(s, buf, r.ptr, -5, 15, signo_exponente);
}

void anexar_numero_f32(std::string& s, float x, bool signo_exponente) {
    if (numero_especial(s, x) || anexar_entero_exacto(s, x)) return;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    colocar_numero(s, buf, r.ptr, -6, 12, signo_exponente);
}

void anexar_cadena(std::string& s, std::string_view t) {
    // Mostly nothing needs an escape: the text goes in one step.
    if (sin_escapes(t)) {
        anexar_juntas(s, kComilla, t, kComilla);
        return;
    }
    s += '"';
    const char* p = t.data();
    const char* fin = p + t.size();
    while (p < fin) {
        const char* q = siguiente_escape(p, fin);
        s.append(p, q);
        if (q == fin) break;
        auto c = static_cast<unsigned char>(*q);
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\b': s += "\\b"; break;
            case '\t': s += "\\t"; break;
            case '\n': s += "\\n"; break;
            case '\f': s += "\\f"; break;
            case '\r': s += "\\r"; break;
            default: {
                char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                s.append(u, sizeof u);
            }
        }
        p = q + 1;
    }
    s += '"';
}

Escritor::Escritor(std::string& salida, OpcionesEscritor opciones, std::size_t nivel)
    : salida_(salida), opciones_(opciones), nivel_base_(nivel) {
    pila_.reserve(32);
}

namespace {

// The line break and the indentation of sixteen levels past `nivel`, which lines are cut from.
[[gnu::noinline]] void preparar_sangrias(std::string& sangrias, std::string_view sangria, std::size_t nivel) {
    sangrias.clear();
    sangrias.push_back('\n');
    for (std::size_t i = 0; i < nivel + 16; ++i) sangrias += sangria;
}

}  // namespace

// A line break and the indentation, cut from one prepared text that goes on at least fifteen
// bytes past it; nothing when compact.
std::string_view Escritor::linea(std::size_t nivel) {
    const std::size_t unidad = opciones_.sangria.size();
    if (unidad == 0) return {};
    const std::size_t n = 1 + nivel * unidad;
    if (sangrias_.size() < n + 15) preparar_sangrias(sangrias_, opciones_.sangria, nivel);
    return {sangrias_.data(), n};
}

void Escritor::nueva_linea(std::size_t nivel) { salida_ += linea(nivel); }

void Escritor::antes_de_valor() {
    if (tras_clave_) {
        tras_clave_ = false;
        return;
    }
    if (pila_.empty()) return;
    if (pila_.back()) salida_ += ',';
    pila_.back() = 1;
    nueva_linea(nivel());
}

void Escritor::clave(std::string_view k) {
    const std::string_view coma = pila_.back() ? std::string_view(",") : std::string_view();
    pila_.back() = 1;
    const std::string_view separador = opciones_.sangria.empty() ? std::string_view(":") : std::string_view(": ");
    if (opciones_.solo_utf8 ? ascii_sin_escapes(k) : sin_escapes(k)) {
        anexar_juntas(salida_, coma, linea(nivel()), kComilla, k, kComilla, separador);
    } else {
        anexar_juntas(salida_, coma, linea(nivel()));
        anexar_texto(salida_, k);
        salida_ += separador;
    }
    tras_clave_ = true;
}

// A key's or a string's text in quotes, escaped; with solo_utf8 its bad sequences replaced
// first (they are not ASCII, so the escapes stay the same).
void Escritor::anexar_texto(std::string& destino, std::string_view t) const {
    if (!opciones_.solo_utf8) {
        anexar_cadena(destino, t);
    } else if (ascii_sin_escapes(t)) {
        anexar_juntas(destino, kComilla, t, kComilla);
    } else if (utf8_valido(t)) {
        anexar_cadena(destino, t);
    } else {
        anexar_cadena(destino, utf8_con_reemplazo(t));
    }
}

// The most frequent piece of a document: every member of a record. The comma, the quotes
// and the separator are stored whether they are wanted or not, and the line is moved sixteen
// bytes at a time (its prepared text goes on past it); what lands past a piece's end is
// overwritten by the next one or left past the text's end.
void Escritor::clave_sin_escapes(std::string_view k) {
    const std::size_t coma = pila_.back() ? 1 : 0;
    pila_.back() = 1;
    const std::string_view l = linea(nivel());
    const std::size_t separador = opciones_.sangria.empty() ? 1 : 2;
    const std::size_t n = salida_.size();
    const std::size_t total = coma + l.size() + k.size() + 2 + separador;
    constexpr std::size_t kHolgura = 16;
    salida_.resize_and_overwrite(n + total + kHolgura, [&](char* d, std::size_t) {
        char* w = d + n;
        *w = ',';
        w += coma;
        for (std::size_t i = 0; i < l.size(); i += 16) std::memcpy(w + i, l.data() + i, 16);
        w += l.size();
        *w++ = '"';
        copiar(w, k.data(), k.size());
        w += k.size();
        std::memcpy(w, "\": ", 3);
        w += 1 + separador;
        return n + total;
    });
    tras_clave_ = true;
}

void Escritor::objeto_de_un_miembro(std::string_view k, std::string_view valor) {
    const std::size_t nivel_objeto = nivel();
    // The deepest line first: asking for it may prepare the indentation again, which would
    // leave a shallower one already taken pointing nowhere.
    const std::string_view dentro = linea(nivel_objeto + 1), fuera = linea(nivel_objeto);
    std::size_t coma = 0;
    std::string_view antes;
    if (tras_clave_) {
        tras_clave_ = false;
    } else if (!pila_.empty()) {
        coma = pila_.back() ? 1 : 0;
        pila_.back() = 1;
        antes = fuera;
    }
    const std::size_t separador = opciones_.sangria.empty() ? 1 : 2;
    const std::size_t n = salida_.size();
    const std::size_t total = coma + antes.size() + 1 + dentro.size() + k.size() + 2 + separador + valor.size() +
                              fuera.size() + 1;
    // As in clave_sin_escapes: lines move sixteen bytes at a time (their prepared text goes on
    // past them) and what lands past a piece's end is overwritten by the next one or left
    // past the text's end.
    constexpr std::size_t kHolgura = 16;
    const auto poner_linea = [](char*& w, std::string_view l) {
        for (std::size_t i = 0; i < l.size(); i += 16) std::memcpy(w + i, l.data() + i, 16);
        w += l.size();
    };
    salida_.resize_and_overwrite(n + total + kHolgura, [&](char* d, std::size_t) {
        char* w = d + n;
        *w = ',';
        w += coma;
        poner_linea(w, antes);
        *w++ = '{';
        poner_linea(w, dentro);
        *w++ = '"';
        copiar(w, k.data(), k.size());
        w += k.size();
        std::memcpy(w, "\": ", 3);
        w += 1 + separador;
        copiar(w, valor.data(), valor.size());
        w += valor.size();
        poner_linea(w, fuera);
        *w = '}';
        return n + total;
    });
    quizas_vaciar();
}

void Escritor::objeto_numero(std::string_view k, double x) {
    valor_.clear();
    if (!std::isfinite(x)) {
        valor_ = "null";
    } else {
        anexar_numero(valor_, x, opciones_.signo_exponente);
    }
    objeto_de_un_miembro(k, valor_);
}

void Escritor::objeto_cadena(std::string_view k, std::string_view t) {
    valor_.clear();
    anexar_texto(valor_, t);
    objeto_de_un_miembro(k, valor_);
}

void Escritor::abrir_objeto() {
    antes_de_valor();
    salida_ += '{';
    pila_.push_back(0);
}

void Escritor::abrir_arreglo() {
    antes_de_valor();
    salida_ += '[';
    pila_.push_back(0);
}

void Escritor::cerrar_objeto() {
    const bool contenido = pila_.back() != 0;
    pila_.pop_back();
    if (contenido) nueva_linea(nivel());
    salida_ += '}';
    quizas_vaciar();
}

void Escritor::cerrar_arreglo() {
    const bool contenido = pila_.back() != 0;
    pila_.pop_back();
    if (contenido) nueva_linea(nivel());
    salida_ += ']';
    quizas_vaciar();
}

void Escritor::al_llenarse(std::size_t umbral, std::function<void(std::string_view)> vaciar) {
    umbral_ = umbral;
    vaciar_ = std::move(vaciar);
}

void Escritor::nulo() {
    antes_de_valor();
    salida_ += "null";
}

void Escritor::booleano(bool b) {
    antes_de_valor();
    salida_ += b ? "true" : "false";
}

void Escritor::cadena(std::string_view s) {
    antes_de_valor();
    anexar_texto(salida_, s);
}

void Escritor::natural(std::uint64_t n) {
    antes_de_valor();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    salida_.append(buf, r.ptr);
}

void Escritor::entero(std::int64_t n) {
    antes_de_valor();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    salida_.append(buf, r.ptr);
}

void Escritor::numero(double x) {
    antes_de_valor();
    if (!std::isfinite(x)) {
        salida_ += "null";
        return;
    }
    anexar_numero(salida_, x, opciones_.signo_exponente);
}

void Escritor::numero_f32(float x) {
    antes_de_valor();
    if (!std::isfinite(x)) {
        salida_ += "null";
        return;
    }
    if (opciones_.f32_como_f64) {
        anexar_numero(salida_, static_cast<double>(x), opciones_.signo_exponente);
        return;
    }
    anexar_numero_f32(salida_, x, opciones_.signo_exponente);
}

void Escritor::crudo(std::string_view texto) {
    antes_de_valor();
    if (opciones_.solo_utf8 && !utf8_valido(texto)) {
        salida_ += utf8_con_reemplazo(texto);
        return;
    }
    salida_ += texto;
}

void Escritor::valor(const ValorJson& v) {
    struct Visitante {
        Escritor& e;
        void operator()(std::monostate) { e.nulo(); }
        void operator()(bool b) { e.booleano(b); }
        void operator()(std::uint64_t n) { e.natural(n); }
        void operator()(std::int64_t n) { e.entero(n); }
        void operator()(double x) { e.numero(x); }
        void operator()(const std::string& s) { e.cadena(s); }
        void operator()(const ValorJson::Arreglo& a) {
            e.abrir_arreglo();
            for (const auto& x : a) e.valor(x);
            e.cerrar_arreglo();
        }
        void operator()(const ValorJson::Objeto& o) {
            e.abrir_objeto();
            for (const auto& [k, x] : o) {
                e.clave(k);
                e.valor(x);
            }
            e.cerrar_objeto();
        }
    };
    std::visit(Visitante{*this}, v.v);
}

}  // namespace tabro::json
