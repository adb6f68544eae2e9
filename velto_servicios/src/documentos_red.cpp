// Readers of the server's catalogue and telemetry summary and of version.json, each
// record described once by its table of members.
#include "velto_servicios/documentos_red.hpp"

#include "velto_servicios/http.hpp"
#include "velto_servicios/trabajo.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto {

namespace json = tabro::json;

namespace {

using ParModulo = std::pair<std::string, std::uint64_t>;

constexpr std::string_view kTuplaDeDos = "a tuple of size 2";

// [module, count]: exactly two values; an object in its place is refused.
bool leer_par_modulo(json::Lector& l, ParModulo& par) {
    if (!l.abrir_arreglo(kTuplaDeDos)) return false;
    bool hay = false;
    if (!l.siguiente_elemento(hay)) return false;
    if (!hay) return l.fallar(json::mensajes::longitud_invalida(0, kTuplaDeDos));
    if (!l.leer(par.first) || !l.siguiente_elemento(hay)) return false;
    if (!hay) return l.fallar(json::mensajes::longitud_invalida(1, kTuplaDeDos));
    if (!l.leer(par.second)) return false;
    return l.cerrar_arreglo_registro(2);
}

struct FormatoModulos {
    static bool leer(json::Lector& l, std::vector<ParModulo>& v) { return json::leer_lista(l, v, leer_par_modulo); }
    static void escribir(json::Escritor& e, const std::vector<ParModulo>& v) {
        e.abrir_arreglo();
        for (const auto& [modulo, cuenta] : v) {
            e.abrir_arreglo();
            e.cadena(modulo);
            e.natural(cuenta);
            e.cerrar_arreglo();
        }
        e.cerrar_arreglo();
    }
};

using json::kRequerido;

constexpr json::CampoDe<PaqueteServidorLan> kCamposPaquete[] = {
    json::campo<&PaqueteServidorLan::id>("id"),
    json::campo<&PaqueteServidorLan::nombre>("nombre", kRequerido),
    json::campo<&PaqueteServidorLan::version>("version"),
    json::campo<&PaqueteServidorLan::categoria>("categoria"),
    json::campo<&PaqueteServidorLan::archivo>("archivo", kRequerido),
    json::campo<&PaqueteServidorLan::tamano_bytes>("tamano_bytes"),
    json::campo<&PaqueteServidorLan::sha256>("sha256"),
    json::campo<&PaqueteServidorLan::fecha_subida>("fecha_subida"),
    json::campo<&PaqueteServidorLan::notas>("notas"),
    json::campo<&PaqueteServidorLan::es_actualizacion_suite>("es_actualizacion_suite"),
    json::campo<&PaqueteServidorLan::url_descarga>("url_descarga"),
};
constexpr json::RegistroDe<PaqueteServidorLan> kRegistroPaquete{"PaqueteServidorLan", kCamposPaquete};

constexpr json::CampoDe<EquipoTelemetriaRed> kCamposEquipo[] = {
    json::campo<&EquipoTelemetriaRed::equipo>("equipo", kRequerido),
    json::campo<&EquipoTelemetriaRed::version_suite>("version_suite"),
    json::campo<&EquipoTelemetriaRed::ultimo_contacto>("ultimo_contacto"),
    json::campo<&EquipoTelemetriaRed::ultimo_modulo>("ultimo_modulo"),
    json::campo<&EquipoTelemetriaRed::eventos>("eventos"),
};
constexpr json::RegistroDe<EquipoTelemetriaRed> kRegistroEquipo{"EquipoTelemetriaRed", kCamposEquipo};

}  // namespace

// Nested records, found by the list format of the documents below.
bool deserializar(json::Lector& l, PaqueteServidorLan& p) { return json::leer_registro(l, kRegistroPaquete, p); }
void serializar(const PaqueteServidorLan& p, json::Escritor& e) { json::escribir_registro(e, kRegistroPaquete, p); }
bool deserializar(json::Lector& l, EquipoTelemetriaRed& q) { return json::leer_registro(l, kRegistroEquipo, q); }
void serializar(const EquipoTelemetriaRed& q, json::Escritor& e) { json::escribir_registro(e, kRegistroEquipo, q); }

namespace {

// The package list is sized beforehand from the bytes left in the reply, by the least a
// package takes as the server writes it (every member, a digest of 64 digits): a growing
// list would move its packages and touch fresh memory at every step. The guess costs only
// address space where the reply holds fewer; a compact reply with more still reads, growing.
// The total the server announces is not trusted for this.
constexpr std::size_t kBytesPorPaquete = 256;

// ---- documents as the server writes them --------------------------------------------------
//
// A package is first read straight into its record: an object whose members come in the
// table's order (any but the required ones may be missing), blanks anywhere between them,
// strings without escapes, the size a plain natural number. A package in any other form
// (another order, an unknown or repeated member, an escape, null, a fraction, a byte that is
// not UTF-8, a fault...) is read again from its opening brace by the strict reader, which
// gives the same record or its own message: this reading never fails a document. The
// catalogue read while it arrives (LecturaCatalogoEnCurso) reads every package this way.

// The members in the table's order, each with where its value goes.
struct MiembroPaquete {
    std::string_view nombre;
    tabro::TextoFijo PaqueteServidorLan::*texto = nullptr;
    std::uint64_t PaqueteServidorLan::*natural = nullptr;
    bool PaqueteServidorLan::*bandera = nullptr;
};
constexpr MiembroPaquete kMiembrosPaquete[] = {
    {"id", &PaqueteServidorLan::id},
    {"nombre", &PaqueteServidorLan::nombre},
    {"version", &PaqueteServidorLan::version},
    {"categoria", &PaqueteServidorLan::categoria},
    {"archivo", &PaqueteServidorLan::archivo},
    {"tamano_bytes", nullptr, &PaqueteServidorLan::tamano_bytes},
    {"sha256", &PaqueteServidorLan::sha256},
    {"fecha_subida", &PaqueteServidorLan::fecha_subida},
    {"notas", &PaqueteServidorLan::notas},
    {"es_actualizacion_suite", nullptr, nullptr, &PaqueteServidorLan::es_actualizacion_suite},
    {"url_descarga", &PaqueteServidorLan::url_descarga},
};

constexpr bool mismos_miembros() {
    if (std::size(kMiembrosPaquete) != std::size(kCamposPaquete)) return false;
    for (std::size_t i = 0; i < std::size(kCamposPaquete); ++i)
        if (kMiembrosPaquete[i].nombre != kCamposPaquete[i].nombre) return false;
    return true;
}
static_assert(mismos_miembros(), "the direct reading follows the package's table");
static_assert(std::size(kCamposPaquete) <= 32);

constexpr std::uint32_t requeridos_paquete() {
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < std::size(kCamposPaquete); ++i)
        if (kCamposPaquete[i].presencia == kRequerido) r |= std::uint32_t{1} << i;
    return r;
}

constexpr bool es_blanco_json(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The direct reading's position over a text, which may be the part of a document received so
// far. Every step returns false where the form above ends; nothing is recorded, but whether
// the step ran into the end of the text (falto_texto: more of it could have made it go on).
class CursorDirecto {
public:
    explicit CursorDirecto(std::string_view texto) noexcept
        : ini_(texto.data()), p_(texto.data()), fin_(texto.data() + texto.size()) {}

    std::size_t tomados() const noexcept { return static_cast<std::size_t>(p_ - ini_); }
    bool falto_texto() const noexcept { return falto_; }

    // Skips blanks: the next byte, '\0' at the end.
    char mirar() noexcept {
        while (p_ < fin_ && es_blanco_json(*p_)) ++p_;
        if (p_ == fin_) {
            falto_ = true;
            return '\0';
        }
        return *p_;
    }
    // Where a line starts among the blanks ahead (just after the last line break in them),
    // counted from the text's start; npos when they hold none. Nothing is taken.
    std::size_t linea_en_blancos() const noexcept {
        std::size_t r = std::string_view::npos;
        for (const char* q = p_; q < fin_ && es_blanco_json(*q); ++q)
            if (*q == '\n') r = static_cast<std::size_t>(q + 1 - ini_);
        return r;
    }
    bool tomar(char c) noexcept {
        if (mirar() != c || p_ == fin_) return false;
        ++p_;
        return true;
    }

    // The key `nombre` in quotes, taken when it stands next.
    bool clave(std::string_view nombre) noexcept {
        mirar();
        const std::size_t n = nombre.size();
        if (static_cast<std::size_t>(fin_ - p_) < n + 2) {
            falto_ = true;
            return false;
        }
        if (p_[0] != '"' || p_[n + 1] != '"' || std::memcmp(p_ + 1, nombre.data(), n) != 0) return false;
        p_ += n + 2;
        return true;
    }

    // A string without escapes or control characters, well-formed UTF-8, as a view.
    bool cadena(std::string_view& destino) noexcept {
        if (!tomar('"')) return false;
        const char* inicio = p_;
        const char* alto = nullptr;  // the first byte of a multi-byte sequence, checked at the end
#if defined(__SSE2__)
        while (fin_ - p_ >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            // The quote, the backslash and the bytes below 0x20 (compared unsigned).
            const __m128i parar = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                _mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))),
                               _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80))));
            const auto m = static_cast<unsigned>(_mm_movemask_epi8(parar));
            auto a = static_cast<unsigned>(_mm_movemask_epi8(v));
            if (m != 0) a &= (m & (0U - m)) - 1;  // only the bytes before the first stop
            if (a != 0 && alto == nullptr) alto = p_ + std::countr_zero(a);
            if (m != 0) {
                p_ += std::countr_zero(m);
                return cerrar_cadena(inicio, alto, destino);
            }
            p_ += 16;
        }
#endif
        for (; p_ < fin_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c >= 0x80 && alto == nullptr) alto = p_;
        }
        return cerrar_cadena(inicio, alto, destino);
    }
    // Into a std::string or a tabro::TextoFijo: made anew and moved in (for a string, one
    // allocation and none of assign's steps for a text that overlaps its own).
    template <class Texto>
        requires(!std::same_as<Texto, std::string_view>)
    bool cadena(Texto& destino) {
        std::string_view v;
        if (!cadena(v)) return false;
        destino = Texto(v);
        return true;
    }

    // Digits without a leading zero, within 64 bits, not followed by a fraction or an exponent.
    bool natural(std::uint64_t& destino) noexcept {
        mirar();
        const char* inicio = p_;
        std::uint64_t n = 0;
        // Nineteen digits always fit in 64 bits; the twentieth may not, and a twenty-first never.
        const char* seguro = p_ + std::min<std::ptrdiff_t>(fin_ - p_, 19);
        for (; p_ < seguro && tabro::es_digito_ascii(*p_); ++p_) n = n * 10 + static_cast<std::uint64_t>(*p_ - '0');
        if (p_ < fin_ && p_ == seguro && tabro::es_digito_ascii(*p_)) {
            if (__builtin_mul_overflow(n, std::uint64_t{10}, &n) ||
                __builtin_add_overflow(n, static_cast<std::uint64_t>(*p_ - '0'), &n))
                return false;
            if (++p_ < fin_ && tabro::es_digito_ascii(*p_)) return false;
        }
        if (p_ == fin_) falto_ = true;  // more digits may follow
        if (p_ == inicio || (*inicio == '0' && p_ - inicio > 1)) return false;
        if (p_ < fin_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        destino = n;
        return true;
    }

    bool booleano(bool& destino) noexcept {
        mirar();
        const std::string_view resto(p_, static_cast<std::size_t>(fin_ - p_));
        for (const bool b : {true, false}) {
            const std::string_view literal = b ? "true" : "false";
            if (resto.starts_with(literal)) {
                destino = b;
                p_ += literal.size();
                return true;
            }
            if (literal.starts_with(resto)) falto_ = true;
        }
        return false;
    }

    // The bytes of `s` next, as they are (no blank skipped before them): taken when they
    // stand there.
    template <std::size_t N>
    bool exacto(const std::array<char, N>& s) noexcept {
        if (static_cast<std::size_t>(fin_ - p_) < N) {
            falto_ = true;
            return false;
        }
        if (std::memcmp(p_, s.data(), N) != 0) return false;
        p_ += N;
        return true;
    }

    struct Marca {
        const char* p;
        bool falto;
    };
    Marca marca() const noexcept { return {p_, falto_}; }
    void volver(Marca m) noexcept {
        p_ = m.p;
        falto_ = m.falto;
    }

private:
    bool cerrar_cadena(const char* inicio, const char* alto, std::string_view& destino) noexcept {
        if (p_ == fin_) falto_ = true;
        if (p_ == fin_ || *p_ != '"') return false;
        destino = std::string_view(inicio, static_cast<std::size_t>(p_ - inicio));
        const char* fin = p_++;
        return alto == nullptr || tabro::utf8_valido(std::string_view(alto, static_cast<std::size_t>(fin - alto)));
    }

    const char* ini_;
    const char* p_;
    const char* fin_;
    bool falto_ = false;
};

// What stands before member I's value in the server's own layout: `{"id": ` for the first,
// `, "nombre": ` and so on for the others.
template <std::size_t I>
constexpr auto kAntesDeMiembro = [] {
    constexpr std::string_view nombre = kMiembrosPaquete[I].nombre;
    constexpr std::string_view antes = I == 0 ? "{\"" : ", \"";
    std::array<char, antes.size() + nombre.size() + 3> r{};
    std::size_t k = 0;
    for (const char ch : antes) r[k++] = ch;
    for (const char ch : nombre) r[k++] = ch;
    for (const char ch : std::string_view("\": ")) r[k++] = ch;
    return r;
}();
constexpr std::array<char, 1> kFinDePaquete{'}'};

template <std::size_t I>
bool miembro_como_servidor(CursorDirecto& c, PaqueteServidorLan& p) {
    constexpr MiembroPaquete m = kMiembrosPaquete[I];
    if (!c.exacto(kAntesDeMiembro<I>)) return false;
    if constexpr (m.texto != nullptr) return c.cadena(p.*m.texto);
    if constexpr (m.natural != nullptr) return c.natural(p.*m.natural);
    return c.booleano(p.*m.bandera);
}

// A package laid out exactly as the server writes it: every member, in order, ", " between
// them and ": " after each key. Most packages are; the others take the general reading.
template <std::size_t... I>
bool paquete_como_servidor(CursorDirecto& c, PaqueteServidorLan& p, std::index_sequence<I...>) {
    return (miembro_como_servidor<I>(c, p) && ...) && c.exacto(kFinDePaquete);
}

// A package at the cursor into `p` (default-constructed) by the form above; false, `p`
// possibly part-filled, when it is in another form or the text ends within it.
bool leer_paquete_directo(CursorDirecto& c, PaqueteServidorLan& p) {
    c.mirar();
    const CursorDirecto::Marca inicio = c.marca();
    if (paquete_como_servidor(c, p, std::make_index_sequence<std::size(kMiembrosPaquete)>{})) return true;
    c.volver(inicio);
    p = PaqueteServidorLan{};
    if (!c.tomar('{')) return false;
    constexpr std::size_t n = std::size(kMiembrosPaquete);
    std::uint32_t vistos = 0;
    std::size_t siguiente = 0;
    for (;;) {
        std::size_t i = siguiente;
        while (i < n && !c.clave(kMiembrosPaquete[i].nombre)) ++i;
        if (i == n || !c.tomar(':')) return false;
        const MiembroPaquete& m = kMiembrosPaquete[i];
        const bool leido = m.texto ? c.cadena(p.*m.texto) : m.natural ? c.natural(p.*m.natural) : c.booleano(p.*m.bandera);
        if (!leido) return false;
        vistos |= std::uint32_t{1} << i;
        siguiente = i + 1;
        if (c.tomar('}')) break;
        if (!c.tomar(',')) return false;
    }
    return (vistos & requeridos_paquete()) == requeridos_paquete();
}

// The same at the strict reader's position, which moves past the package when it is read.
bool leer_paquete_directo(json::Lector& l, PaqueteServidorLan& p) {
    if (!l.cabe_un_nivel()) return false;
    CursorDirecto c(l.pendiente());
    if (!leer_paquete_directo(c, p)) return false;
    l.avanzar(c.tomados());
    return true;
}

// The package list sized beforehand for `bytes` of text, by the least a package takes
// (kBytesPorPaquete), in large pages.
void reservar_paquetes(std::vector<PaqueteServidorLan>& v, std::size_t bytes) {
    v.reserve(tabro::bytes_en_paginas_grandes(bytes / kBytesPorPaquete * sizeof(PaqueteServidorLan)) /
              sizeof(PaqueteServidorLan));
    tabro::pedir_paginas_grandes(v.data(), v.capacity() * sizeof(PaqueteServidorLan));
}

struct FormatoPaquetes {
    static bool leer(json::Lector& l, std::vector<PaqueteServidorLan>& v) {
        reservar_paquetes(v, l.restantes());
        // The packages come default-constructed from the list: each is read over them.
        return json::leer_lista(l, v, [](json::Lector& lec, PaqueteServidorLan& p) {
            if (leer_paquete_directo(lec, p)) return true;
            p = PaqueteServidorLan{};
            return json::leer_registro_sobre(lec, kRegistroPaquete, p);
        });
    }
    static void escribir(json::Escritor& e, const std::vector<PaqueteServidorLan>& v) {
        json::Formato<std::vector<PaqueteServidorLan>>::escribir(e, v);
    }
};

constexpr json::CampoDe<EstadoServidorLan> kCamposEstado[] = {
    json::campo<&EstadoServidorLan::nombre_servidor>("nombre_servidor"),
    json::campo<&EstadoServidorLan::version_suite_actual>("version_suite_actual"),
    json::campo<&EstadoServidorLan::total_paquetes>("total_paquetes"),
    json::campo<&EstadoServidorLan::paquetes, FormatoPaquetes>("paquetes"),
    json::campo<&EstadoServidorLan::ultima_actualizacion>("ultima_actualizacion"),
};
constexpr json::RegistroDe<EstadoServidorLan> kRegistroEstado{"EstadoServidorLan", kCamposEstado};

// ---- the catalogue read while it arrives ---------------------------------------------------

// The catalogue's members, each with where its value goes (neither: the package list).
struct MiembroEstado {
    std::string_view nombre;
    std::string EstadoServidorLan::*texto = nullptr;
    std::uint64_t EstadoServidorLan::*natural = nullptr;
};
constexpr MiembroEstado kMiembrosEstado[] = {
    {"nombre_servidor", &EstadoServidorLan::nombre_servidor},
    {"version_suite_actual", &EstadoServidorLan::version_suite_actual},
    {"total_paquetes", nullptr, &EstadoServidorLan::total_paquetes},
    {"paquetes"},
    {"ultima_actualizacion", &EstadoServidorLan::ultima_actualizacion},
};

constexpr bool mismos_miembros_estado() {
    if (std::size(kMiembrosEstado) != std::size(kCamposEstado)) return false;
    for (std::size_t i = 0; i < std::size(kCamposEstado); ++i) {
        if (kMiembrosEstado[i].nombre != kCamposEstado[i].nombre || kCamposEstado[i].presencia == kRequerido)
            return false;
    }
    return true;
}
static_assert(mismos_miembros_estado(), "the catalogue's direct reading follows its table, where nothing is required");

// Texts shorter than this are read as they arrive by the receiving thread itself: a
// worker would save little.
constexpr std::size_t kMinimoEnCurso = std::size_t{1} << 20;

// The received text goes to the worker in pieces of this size, which it hands back to be
// filled again: the text never needs memory of its own beyond a few pieces.
constexpr std::size_t kPieza = std::size_t{128} << 10;
// Pieces waiting for the worker at the most; the receiving thread waits for it beyond.
constexpr std::size_t kPiezasEnEspera = 8;

}  // namespace

// Outside the anonymous namespace: the state of LecturaCatalogoEnCurso holds one.
namespace lectura_directa {

// Packages read ahead, in a piece not yet read, from a place that looks like the end of a
// package followed by another (desde) to the end of the last whole one after it (hasta).
// Whether desde is such a place only the reading that gets there can tell: a package of the
// reading ending exactly there.
struct Adelanto {
    std::size_t desde = 0;
    std::size_t hasta = 0;
    std::vector<PaqueteServidorLan> paquetes;
    std::size_t corte = 0;           // the last line start before one of them, 0 when none
    std::size_t corte_paquetes = 0;  // of them before it
};

// The packages of `pieza` (at position `inicio` of the text) read ahead: from its first closing
// brace followed by a comma and an opening brace, each package after a comma, in the direct
// reading's form, up to the first that is not or does not end in the piece.
std::optional<Adelanto> adelantar(std::string_view pieza, std::size_t inicio) {
    auto saltar = [&pieza](std::size_t i) {
        while (i < pieza.size() && es_blanco_json(pieza[i])) ++i;
        return i;
    };
    std::size_t s = std::string_view::npos;
    for (std::size_t i = pieza.find('}'); i != std::string_view::npos; i = pieza.find('}', i + 1)) {
        const std::size_t j = saltar(i + 1);
        if (j >= pieza.size() || pieza[j] != ',') continue;
        if (const std::size_t k = saltar(j + 1); k < pieza.size() && pieza[k] == '{') {
            s = i + 1;
            break;
        }
    }
    if (s == std::string_view::npos) return std::nullopt;
    CursorDirecto c(pieza.substr(s));
    Adelanto a;
    a.desde = a.hasta = inicio + s;
    a.paquetes.reserve((pieza.size() - s) / kBytesPorPaquete + 1);
    for (;;) {
        if (!c.tomar(',')) break;
        const std::size_t linea = c.linea_en_blancos();
        PaqueteServidorLan p;
        if (!leer_paquete_directo(c, p)) break;
        if (linea != std::string_view::npos) {
            a.corte = inicio + s + linea;
            a.corte_paquetes = a.paquetes.size();
        }
        a.paquetes.push_back(std::move(p));
        a.hasta = inicio + s + c.tomados();
    }
    if (a.paquetes.empty()) return std::nullopt;
    return a;
}

// The catalogue by the direct reading over a text that grows: each step takes one whole
// piece of it (the opening brace, a member, a package, a separator) as far as the text
// received allows, and the next call goes on from there. Inside the package list the text
// already read is no longer needed up to a line start between two packages (corte), and
// the text that stands for it (texto_previo) is made from the records when the catalogue
// has to be read whole after all.
class CatalogoDirecto {
public:
    enum class Paso : std::uint8_t {
        Falta,      // the text so far is read: more is needed
        Fuera,      // the text is not in the form the direct reading takes
        Hecho,      // the whole catalogue is read
        Alcanzado,  // a package ended at the limit: the reading stops there
    };

    // `texto`: the text from position `base` to all received so far (base is never past
    // corte()); `entero`: no more will come; `anunciado`: the length the whole text is said
    // to have. Stops at once, Fuera, when told to.
    // With a `limite`, Alcanzado when a package ends exactly there.
    Paso avanzar(std::string_view texto, std::size_t base, bool entero, std::size_t anunciado,
                 const std::atomic<bool>& dejar, std::size_t limite = std::string_view::npos) {
        for (;;) {
            if (dejar.load(std::memory_order_relaxed)) return Paso::Fuera;
            CursorDirecto c(texto.substr(pos_ - base));
            const Tramo tramo = uno(c, std::max(anunciado, base + texto.size()) - pos_);
            if (tramo == Tramo::Tomado) {
                pos_ += c.tomados();
                if (pos_ == limite && fase_ == Fase::TrasPaquete) return Paso::Alcanzado;
                continue;
            }
            if (tramo == Tramo::Fin) {
                if (!c.falto_texto()) return Paso::Fuera;  // something after the catalogue
                if (entero) return Paso::Hecho;
                pos_ += c.tomados();
                return Paso::Falta;
            }
            return c.falto_texto() && !entero ? Paso::Falta : Paso::Fuera;
        }
    }

    // The last line start found between two whole packages (or before the first), 0 before
    // any: the text before it holds the catalogue's opening, its members before the list,
    // the list's opening and corte_paquetes_ packages, each with its comma.
    std::size_t corte() const noexcept { return corte_; }
    // Where the next step starts.
    std::size_t posicion() const noexcept { return pos_; }

    // Goes on past the packages read ahead from where this reading stopped (Alcanzado at
    // a.desde), as if it had read them itself.
    void adoptar(Adelanto&& a) {
        auto& v = estado_.paquetes;
        const std::size_t antes = v.size();
        v.insert(v.end(), std::make_move_iterator(a.paquetes.begin()), std::make_move_iterator(a.paquetes.end()));
        if (a.corte > 0) {
            corte_ = a.corte;
            corte_paquetes_ = antes + a.corte_paquetes;
            vistos_en_corte_ = vistos_;
        }
        pos_ = a.hasta;
    }

    // A text that the strict reader reads as it reads the text before corte(), given the line
    // breaks in it: the same members and packages, compact, then those line breaks, so that
    // whatever follows stands on the same line and column. Its strings are the ones read,
    // which hold no escapes.
    std::string texto_previo(std::size_t lineas) const {
        std::string t = "{";
        for (std::size_t i = 0; i < std::size(kMiembrosEstado); ++i) {
            const MiembroEstado& m = kMiembrosEstado[i];
            if (((vistos_en_corte_ >> i) & 1U) == 0 || (m.texto == nullptr && m.natural == nullptr)) continue;
            json::anexar_cadena(t, m.nombre);
            t += ':';
            if (m.texto) json::anexar_cadena(t, estado_.*m.texto);
            if (m.natural) t += std::to_string(estado_.*m.natural);
            t += ',';
        }
        t += R"("paquetes":[)";
        for (std::size_t i = 0; i < corte_paquetes_; ++i) {
            json::Escritor e(t, json::OpcionesEscritor{.sangria = ""});
            serializar(estado_.paquetes[i], e);
            t += ',';
        }
        t.append(lineas, '\n');
        return t;
    }

    EstadoServidorLan& estado() noexcept { return estado_; }

private:
    enum class Fase : std::uint8_t { Abrir, PrimerMiembro, Miembro, TrasMiembro, PrimerPaquete, TrasPaquete, Cierre };
    enum class Tramo : std::uint8_t { Tomado, Fallo, Fin };

    // One piece at the cursor; `quedan`: the bytes of the whole text from there on.
    Tramo uno(CursorDirecto& c, std::size_t quedan) {
        switch (fase_) {
            case Fase::Abrir:
                return pasar(c.tomar('{'), Fase::PrimerMiembro);
            case Fase::PrimerMiembro:
                if (c.tomar('}')) return pasar(true, Fase::Cierre);
                return miembro(c, quedan);
            case Fase::Miembro:
                return miembro(c, quedan);
            case Fase::TrasMiembro:
                if (c.tomar(',')) return pasar(true, Fase::Miembro);
                return pasar(c.tomar('}'), Fase::Cierre);
            case Fase::PrimerPaquete:
                if (c.tomar(']')) return pasar(true, Fase::TrasMiembro);
                return paquete(c);
            case Fase::TrasPaquete:
                if (c.tomar(']')) return pasar(true, Fase::TrasMiembro);
                if (!c.tomar(',')) return Tramo::Fallo;
                return paquete(c);
            case Fase::Cierre:
                // Only blanks up to the end: the end of the text is the end of the catalogue.
                c.mirar();
                return Tramo::Fin;
        }
        return Tramo::Fallo;
    }

    Tramo pasar(bool tomado, Fase siguiente) {
        if (!tomado) return Tramo::Fallo;
        fase_ = siguiente;
        return Tramo::Tomado;
    }

    Tramo miembro(CursorDirecto& c, std::size_t quedan) {
        std::size_t i = 0;
        while (i < std::size(kMiembrosEstado) && !c.clave(kMiembrosEstado[i].nombre)) ++i;
        if (i == std::size(kMiembrosEstado) || ((vistos_ >> i) & 1U) != 0 || !c.tomar(':')) return Tramo::Fallo;
        const MiembroEstado& m = kMiembrosEstado[i];
        bool tomado = false;
        Fase siguiente = Fase::TrasMiembro;
        if (m.texto) {
            tomado = c.cadena(estado_.*m.texto);
        } else if (m.natural) {
            tomado = c.natural(estado_.*m.natural);
        } else {
            tomado = c.tomar('[');
            if (tomado) reservar_paquetes(estado_.paquetes, quedan);
            siguiente = Fase::PrimerPaquete;
        }
        if (tomado) vistos_ |= 1U << i;
        return pasar(tomado, siguiente);
    }

    // A package after the list's opening or a comma. A line start among the blanks before it
    // becomes the corte once the package is read: the text before holds whole packages only.
    Tramo paquete(CursorDirecto& c) {
        auto& paquetes = estado_.paquetes;
        const std::size_t linea = c.linea_en_blancos();
        const std::size_t antes = paquetes.size();
        if (!leer_paquete_directo(c, paquetes.emplace_back())) {
            paquetes.pop_back();
            return Tramo::Fallo;
        }
        if (linea != std::string_view::npos) {
            corte_ = pos_ + linea;
            corte_paquetes_ = antes;
            vistos_en_corte_ = vistos_;
        }
        return pasar(true, Fase::TrasPaquete);
    }

    Fase fase_ = Fase::Abrir;
    std::size_t pos_ = 0;      // where the next piece starts
    std::uint32_t vistos_ = 0;  // the members already read
    std::size_t corte_ = 0;
    std::size_t corte_paquetes_ = 0;
    std::uint32_t vistos_en_corte_ = 0;
    EstadoServidorLan estado_;
};

}  // namespace lectura_directa

namespace {

using lectura_directa::CatalogoDirecto;

constexpr json::CampoDe<ResumenTelemetriaRed> kCamposResumen[] = {
    json::campo<&ResumenTelemetriaRed::total_equipos>("total_equipos"),
    json::campo<&ResumenTelemetriaRed::total_eventos_red>("total_eventos_red"),
    json::campo<&ResumenTelemetriaRed::equipos>("equipos"),
    json::campo<&ResumenTelemetriaRed::modulos_mas_usados, FormatoModulos>("modulos_mas_usados"),
};
constexpr json::RegistroDe<ResumenTelemetriaRed> kRegistroResumen{"ResumenTelemetriaRed", kCamposResumen};

constexpr json::CampoDe<ManifiestoVersion> kCamposManifiesto[] = {
    json::campo<&ManifiestoVersion::version>("version", kRequerido),
    json::campo<&ManifiestoVersion::fecha_publicacion>("fecha_publicacion"),
    json::campo<&ManifiestoVersion::canal>("canal"),
    json::campo<&ManifiestoVersion::notas>("notas"),
    json::campo<&ManifiestoVersion::ruta_instalador>("ruta_instalador"),
    json::campo<&ManifiestoVersion::obligatorio>("obligatorio"),
};
constexpr json::RegistroDe<ManifiestoVersion> kRegistroManifiesto{"ManifiestoVersion", kCamposManifiesto};

// The whole text as one record. Values of unknown keys count toward the nesting limit
// too, so no document of any depth costs more than its own bytes.
template <class T>
std::expected<T, std::string> leer_documento_red(std::string_view texto, const json::RegistroDe<T>& registro) {
    auto leido = json::leer_documento<T>(
        texto, [&registro](json::Lector& l, T& valor) { return json::leer_registro(l, registro, valor); });
    if (!leido) return std::unexpected(leido.error().texto());
    return std::move(*leido);
}

std::string_view sin_barras_iniciales(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

}  // namespace

std::expected<EstadoServidorLan, std::string> leer_estado_servidor_lan(std::string_view texto) {
    const tabro::detalle::TextosEnLote lote;
    return leer_documento_red(texto, kRegistroEstado);
}

// The reading and, for a long text, its worker. The receiving thread fills pieces and hands
// them over; the worker adds each to the text it keeps (from the last corte on), reads on
// and gives the piece back. Without a worker the receiving thread does the same itself.
struct LecturaCatalogoEnCurso::Estado {
    // The receiving thread's.
    std::string llenando;    // the piece being filled for the worker
    bool decidido = false;   // the first piece came: the worker kept, or stopped
    bool en_curso = false;   // a worker was started and not yet joined
    std::string completo;    // texto(), once terminar found the reading did not take it all

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable hay_pieza;
    std::condition_variable hay_sitio;
    // A piece handed over, and what the receiving thread read ahead in it while it waited.
    struct Pieza {
        std::string bytes;
        std::size_t inicio = 0;       // its position in the text
        bool visto = false;           // read ahead, or being read ahead
        bool adelantando = false;     // being read ahead: the worker waits for it
        std::optional<lectura_directa::Adelanto> adelanto;
    };
    std::deque<Pieza> llenas;
    std::vector<std::string> vacias;
    std::size_t entregados = 0;  // the bytes handed over so far
    bool entero = false;
    std::atomic<bool> dejar{false};

    // The worker's while it runs, the receiving thread's otherwise.
    std::size_t anunciado = 0;
    std::string ventana;     // the text from `base` on
    std::size_t base = 0;
    std::size_t lineas = 0;  // line breaks before `base`
    std::size_t pendiente = 0;  // the text the step that ran into its end had before it
    CatalogoDirecto lector;
    CatalogoDirecto::Paso paso = CatalogoDirecto::Paso::Falta;
    std::exception_ptr fallo;
    HiloTrabajo hilo;

    // The next piece of the text (the last when `ultima`): kept, read on, and the text that
    // the reading no longer needs dropped. Once the text is found in another form it is all
    // kept, for the strict reader.
    // What was read ahead in it is taken when the reading ends a package where that began.
    void procesar(std::string_view pieza, bool ultima, lectura_directa::Adelanto* adelanto = nullptr) {
        ventana.append(pieza);
        if (paso != CatalogoDirecto::Paso::Falta) return;
        // A step that ran into the end of the text is tried again once the text from its start
        // has doubled: a long one (a text of megabytes, blanks without end) is not read over
        // and over as each piece comes.
        const std::size_t fin = base + ventana.size();
        if (!ultima && fin - lector.posicion() < 2 * pendiente) return;
        paso = lector.avanzar(ventana, base, ultima, anunciado, dejar,
                              adelanto ? adelanto->desde : std::string_view::npos);
        if (paso == CatalogoDirecto::Paso::Alcanzado) {
            lector.adoptar(std::move(*adelanto));
            paso = lector.avanzar(ventana, base, ultima, anunciado, dejar);
        }
        pendiente = fin - lector.posicion();
        if (paso == CatalogoDirecto::Paso::Hecho) {
            std::string().swap(ventana);
        } else if (lector.corte() > base) {
            const std::size_t n = lector.corte() - base;
            // Lines are long: the search for each break is quicker than a count of bytes.
            const char* hasta = ventana.data() + n;
            for (const char* q = ventana.data();
                 (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(hasta - q)))) != nullptr; ++q)
                ++lineas;
            ventana.erase(0, n);
            base = lector.corte();
        }
    }

    void leer() noexcept {
        try {
            // The packages' texts one after another, not a heap block each.
            const tabro::detalle::TextosEnLote lote;
            std::unique_lock bloqueo(mutex);
            for (;;) {
                hay_pieza.wait(bloqueo, [&] {
                    return dejar.load() || (llenas.empty() ? entero : !llenas.front().adelantando);
                });
                if (dejar.load()) return;
                if (llenas.empty()) {
                    bloqueo.unlock();
                    procesar({}, true);
                    return;
                }
                Pieza pieza = std::move(llenas.front());
                llenas.pop_front();
                const bool ultima = entero && llenas.empty();
                bloqueo.unlock();
                hay_sitio.notify_one();
                procesar(pieza.bytes, ultima, pieza.adelanto ? &*pieza.adelanto : nullptr);
                pieza.bytes.clear();
                pieza.adelanto.reset();
                bloqueo.lock();
                vacias.push_back(std::move(pieza.bytes));
                if (ultima) return;
            }
        } catch (...) {
            // Out of memory, say: the text is no longer whole, and terminar says so.
            {
                std::lock_guard bloqueo(mutex);
                fallo = std::current_exception();
            }
            hay_sitio.notify_one();
        }
    }

    // Reads ahead in the latest waiting piece not read ahead yet, but the next one (which the
    // worker may take at once), with the lock left meanwhile: false when there is none.
    bool adelantar_una(std::unique_lock<std::mutex>& bloqueo) {
        Pieza* pieza = nullptr;
        for (std::size_t i = llenas.size(); i-- > 1;) {
            if (!llenas[i].visto) {
                pieza = &llenas[i];
                break;
            }
        }
        if (pieza == nullptr) return false;
        pieza->visto = pieza->adelantando = true;
        bloqueo.unlock();
        std::optional<lectura_directa::Adelanto> adelanto;
        try {
            const tabro::detalle::TextosEnLote lote;
            adelanto = lectura_directa::adelantar(pieza->bytes, pieza->inicio);
        } catch (...) {
            // Out of memory, say: the worker reads the piece itself.
        }
        bloqueo.lock();
        pieza->adelanto = std::move(adelanto);
        pieza->adelantando = false;
        hay_pieza.notify_one();
        return true;
    }

    // Hands the piece being filled to the worker. While too many wait, this thread reads
    // ahead in the latest of them it has not read ahead in (never the next one, which the
    // worker may take at once), and waits once there is none.
    void entregar(bool todo) {
        {
            std::unique_lock bloqueo(mutex);
            while (llenas.size() >= kPiezasEnEspera && fallo == nullptr) {
                if (!adelantar_una(bloqueo)) hay_sitio.wait(bloqueo);
            }
            // The worker failed (out of memory, say): the text is no longer whole, and the
            // request ends here with a write error rather than keep pieces nobody reads.
            if (fallo != nullptr) std::rethrow_exception(fallo);
            if (!llenando.empty()) {
                Pieza& nueva = llenas.emplace_back();
                nueva.inicio = entregados;
                entregados += llenando.size();
                nueva.bytes = std::move(llenando);
            }
            entero = entero || todo;
            llenando = std::string();
            if (!vacias.empty()) {
                llenando = std::move(vacias.back());
                vacias.pop_back();
            }
        }
        hay_pieza.notify_one();
    }

    // Stops the worker, when one runs, and waits for it.
    void detener() {
        if (!en_curso) return;
        dejar.store(true);
        { std::lock_guard bloqueo(mutex); }
        hay_pieza.notify_one();
        hilo.unir();
        en_curso = false;
        dejar.store(false);
    }
};

LecturaCatalogoEnCurso::LecturaCatalogoEnCurso() : estado_(std::make_unique<Estado>()) {}

LecturaCatalogoEnCurso::~LecturaCatalogoEnCurso() { estado_->detener(); }

void LecturaCatalogoEnCurso::empezar() {
    Estado& e = *estado_;
    e.detener();
    e.llenando.clear();
    e.decidido = false;
    e.completo.clear();
    e.llenas.clear();
    e.entregados = 0;
    e.entero = false;
    e.dejar.store(false);
    e.anunciado = 0;
    e.ventana.clear();
    e.base = 0;
    e.lineas = 0;
    e.pendiente = 0;
    e.lector = CatalogoDirecto();
    e.paso = CatalogoDirecto::Paso::Falta;
    e.fallo = nullptr;
    // Started now, it is ready when the first piece comes.
    try {
        e.hilo = HiloTrabajo([&e] { e.leer(); });
        e.en_curso = true;
    } catch (...) {
        // No thread: the receiving thread reads the text itself.
    }
}

void LecturaCatalogoEnCurso::anexar(std::string_view pieza, std::size_t anunciado) {
    Estado& e = *estado_;
    if (!e.decidido) {
        e.decidido = true;
        e.anunciado = std::min(anunciado, kLimiteDocumentoRed);
        if (e.anunciado < kMinimoEnCurso) e.detener();
    }
    if (!e.en_curso) {
        e.procesar(pieza, false);
        return;
    }
    while (!pieza.empty()) {
        if (e.llenando.capacity() < kPieza) e.llenando.reserve(kPieza);
        const std::size_t n = std::min(pieza.size(), kPieza - e.llenando.size());
        e.llenando.append(pieza.substr(0, n));
        pieza.remove_prefix(n);
        if (e.llenando.size() == kPieza) e.entregar(false);
    }
}

std::optional<EstadoServidorLan> LecturaCatalogoEnCurso::terminar() {
    using Paso = CatalogoDirecto::Paso;
    Estado& e = *estado_;
    if (e.en_curso) {
        e.entregar(true);
        // The worker has the last pieces yet to read: this thread reads ahead in them.
        {
            std::unique_lock bloqueo(e.mutex);
            while (e.fallo == nullptr && e.adelantar_una(bloqueo)) {
            }
        }
        e.hilo.unir();
        e.en_curso = false;
        if (e.fallo) std::rethrow_exception(e.fallo);
    } else {
        e.procesar({}, true);
    }
    if (e.paso == Paso::Hecho) return std::move(e.lector.estado());
    e.completo = e.base > 0 ? e.lector.texto_previo(e.lineas) : std::string();
    e.completo += e.ventana;
    std::string().swap(e.ventana);
    return std::nullopt;
}

std::string_view LecturaCatalogoEnCurso::texto() const noexcept { return estado_->completo; }

std::expected<ResumenTelemetriaRed, std::string> leer_resumen_telemetria_red(std::string_view texto) {
    return leer_documento_red(texto, kRegistroResumen);
}

std::expected<ManifiestoVersion, std::string> leer_manifiesto_version(std::string_view texto) {
    return leer_documento_red(texto, kRegistroManifiesto);
}

std::string escribir_manifiesto_version(const ManifiestoVersion& manifiesto) {
    return json::escribir_documento(
        [&manifiesto](json::Escritor& e) { json::escribir_registro(e, kRegistroManifiesto, manifiesto); });
}

std::string direccion_descarga_paquete(std::string_view servidor, const PaqueteServidorLan& paquete) {
    const std::string base = normalizar_url_servidor(servidor);
    const std::string_view url = tabro::recortar(paquete.url_descarga);
    if (url.empty()) {
        if (base.empty()) return {};
        return base + "/descargas/" + std::string(sin_barras_iniciales(paquete.archivo));
    }
    if (tabro::empieza_sin_mayusculas_ascii(url, "http://") || tabro::empieza_sin_mayusculas_ascii(url, "https://"))
        return std::string(url);
    if (base.empty()) return std::string(url);
    return base + "/" + std::string(sin_barras_iniciales(url));
}

}  // namespace velto
