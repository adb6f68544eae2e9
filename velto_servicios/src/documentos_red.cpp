// Readers of the server's catalogue and telemetry summary and of version.json, each
// record described once by its table of members.
#include "velto_servicios/documentos_red.hpp"

#include "velto_servicios/http.hpp"
#include "velto_servicios/trabajo.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>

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
// catalogue read while it arrives (LecturaCatalogoEnCurso) takes its whole text this way.

// The members in the table's order, each with where its value goes.
struct MiembroPaquete {
    std::string_view nombre;
    std::string PaqueteServidorLan::*texto = nullptr;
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
    bool cadena(std::string& destino) {
        std::string_view v;
        if (!cadena(v)) return false;
        // Made anew and moved in: one allocation, none of assign's steps for a text that
        // overlaps its own.
        destino = std::string(v);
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

// A package at the cursor into `p` (default-constructed) by the form above; false, `p`
// possibly part-filled, when it is in another form or the text ends within it.
bool leer_paquete_directo(CursorDirecto& c, PaqueteServidorLan& p) {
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

// Texts shorter than this are read once they are whole: a worker would save little.
constexpr std::size_t kMinimoEnCurso = std::size_t{1} << 20;

}  // namespace

// Outside the anonymous namespace: the state of LecturaCatalogoEnCurso holds one.
namespace lectura_directa {

// What the reading of a catalogue is told, and tells, while it runs on another thread.
struct SenalesLectura {
    std::atomic<bool> dejar{false};                                          // stop at once
    std::atomic<std::size_t> limite{std::numeric_limits<std::size_t>::max()};  // stop where a package ends here
    std::atomic<std::size_t> leido{0};                                       // where the reading stands
};

// The catalogue by the direct reading over a text that grows: each step takes one whole
// piece of it (the opening brace, a member, a package, a separator) as far as the text
// received allows, and the next call goes on from there. A second reading may take the text
// on from a separation between two packages (tras_paquete): this one then stops where one of
// its packages ends exactly there, which tells the separation is one, and goes on with the
// other's result (seguir_con).
class CatalogoDirecto {
public:
    enum class Paso : std::uint8_t {
        Falta,      // the text so far is read: more is needed
        Fuera,      // the text is not in the form the direct reading takes
        Hecho,      // the whole catalogue is read
        Alcanzado,  // a package ended at the limit: the reading stops there
    };

    // The reading of the rest of a catalogue from `desde`, just after a package's closing
    // brace (a separation between two packages), `quedan` bytes to its end.
    static CatalogoDirecto tras_paquete(std::size_t desde, std::size_t quedan) {
        CatalogoDirecto c;
        c.fase_ = Fase::TrasPaquete;
        c.pos_ = desde;
        c.vistos_ = kVistoPaquetes;
        reservar_paquetes(c.estado_.paquetes, quedan);
        return c;
    }

    // `texto`: all of it so far; `entero`: no more will come; `anunciado`: the length the
    // whole text is said to have. Stops at once, Fuera, when told to.
    Paso avanzar(std::string_view texto, bool entero, std::size_t anunciado, SenalesLectura& senales) {
        for (;;) {
            if (senales.dejar.load(std::memory_order_relaxed)) return Paso::Fuera;
            CursorDirecto c(texto.substr(pos_));
            const Tramo tramo = uno(c, std::max(anunciado, texto.size()) - pos_);
            if (tramo == Tramo::Tomado) {
                pos_ += c.tomados();
                senales.leido.store(pos_, std::memory_order_relaxed);
                // A limit this reading has already passed is no separation: it reads on.
                if (fase_ == Fase::TrasPaquete && pos_ == senales.limite.load(std::memory_order_relaxed))
                    return Paso::Alcanzado;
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

    // Goes on with `resto`, the reading of the text from where this one stopped (Alcanzado)
    // to its end (Hecho): false, nothing changed, when a member read by both is repeated.
    bool seguir_con(CatalogoDirecto& resto) {
        if ((vistos_ & resto.vistos_) != kVistoPaquetes) return false;
        auto& v = estado_.paquetes;
        v.insert(v.end(), std::make_move_iterator(resto.estado_.paquetes.begin()),
                 std::make_move_iterator(resto.estado_.paquetes.end()));
        for (std::size_t i = 0; i < std::size(kMiembrosEstado); ++i) {
            if (((resto.vistos_ >> i) & 1U) == 0) continue;
            const MiembroEstado& m = kMiembrosEstado[i];
            if (m.texto) estado_.*m.texto = std::move(resto.estado_.*m.texto);
            if (m.natural) estado_.*m.natural = resto.estado_.*m.natural;
        }
        vistos_ |= resto.vistos_;
        fase_ = resto.fase_;
        pos_ = resto.pos_;
        return true;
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

    Tramo paquete(CursorDirecto& c) {
        auto& paquetes = estado_.paquetes;
        if (leer_paquete_directo(c, paquetes.emplace_back())) return pasar(true, Fase::TrasPaquete);
        paquetes.pop_back();
        return Tramo::Fallo;
    }

    static constexpr std::uint32_t kVistoPaquetes = [] {
        std::uint32_t r = 0;
        for (std::size_t i = 0; i < std::size(kMiembrosEstado); ++i)
            if (kMiembrosEstado[i].texto == nullptr && kMiembrosEstado[i].natural == nullptr) r |= 1U << i;
        return r;
    }();

    Fase fase_ = Fase::Abrir;
    std::size_t pos_ = 0;      // where the next piece starts
    std::uint32_t vistos_ = 0;  // the members already read
    EstadoServidorLan estado_;
};

}  // namespace lectura_directa

namespace {

using lectura_directa::CatalogoDirecto;
using lectura_directa::SenalesLectura;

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
    return leer_documento_red(texto, kRegistroEstado);
}

// The text and its worker. The worker starts with the text, before its first piece, and
// waits; once a length worth it is announced it reads the text's first `publicado` bytes,
// which never move while it runs: the receiving thread stops it before a piece that would
// not fit the room reserved from that length.
struct LecturaCatalogoEnCurso::Estado {
    std::string texto;
    bool reservado = false;  // the first piece came and the room was reserved
    bool en_curso = false;   // a worker was started and not yet joined
    bool leyendo = false;    // the worker was given the text

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable cambio;
    const char* base = nullptr;  // the text's bytes, once given to the worker
    std::size_t anunciado = 0;
    std::size_t publicado = 0;
    bool entero = false;
    SenalesLectura senales;

    // The worker's while it runs.
    CatalogoDirecto lector;
    CatalogoDirecto::Paso paso = CatalogoDirecto::Paso::Fuera;
    HiloTrabajo hilo;

    void leer() noexcept {
        try {
            std::size_t hasta = 0;
            std::unique_lock bloqueo(mutex);
            for (;;) {
                cambio.wait(bloqueo, [&] {
                    return senales.dejar.load() || (base != nullptr && (entero || publicado > hasta));
                });
                if (senales.dejar.load()) {
                    paso = CatalogoDirecto::Paso::Fuera;
                    return;
                }
                const char* bytes = base;
                const std::size_t largo = anunciado;
                hasta = publicado;
                const bool todo = entero;
                bloqueo.unlock();
                paso = lector.avanzar(std::string_view(bytes, hasta), todo, largo, senales);
                bloqueo.lock();
                if (paso != CatalogoDirecto::Paso::Falta) return;
            }
        } catch (...) {
            // Out of memory, say: the text is read whole afterwards, which says so itself.
            paso = CatalogoDirecto::Paso::Fuera;
        }
    }

    void avisar(bool todo) {
        {
            std::lock_guard bloqueo(mutex);
            publicado = texto.size();
            entero = entero || todo;
        }
        cambio.notify_one();
    }

    // Stops the worker, when one runs, and waits for it.
    void detener() {
        if (!en_curso) return;
        senales.dejar.store(true);
        { std::lock_guard bloqueo(mutex); }
        cambio.notify_one();
        hilo.unir();
        en_curso = false;
    }
};

namespace {

// What is left to the worker once the whole text is in: at least this much is worth
// halving with the thread that waits for it.
constexpr std::size_t kMinimoParaAyudar = std::size_t{256} << 10;

// The first separation between two packages at or after `desde`: the position just after a
// package's closing brace followed by a comma and the next package's opening brace and key
// (blanks allowed between); npos when there is none. Inside a string the same bytes may
// stand: only a reading that ends a package exactly there tells it is one.
std::size_t separacion_de_paquetes(std::string_view t, std::size_t desde) {
    auto saltar = [&t](std::size_t i) {
        while (i < t.size() && es_blanco_json(t[i])) ++i;
        return i;
    };
    for (std::size_t i = t.find('}', desde); i != std::string_view::npos; i = t.find('}', i + 1)) {
        std::size_t j = saltar(i + 1);
        if (j >= t.size() || t[j] != ',') continue;
        j = saltar(j + 1);
        if (j >= t.size() || t[j] != '{') continue;
        j = saltar(j + 1);
        if (j < t.size() && t[j] == '"') return i + 1;
    }
    return std::string_view::npos;
}

}  // namespace

LecturaCatalogoEnCurso::LecturaCatalogoEnCurso() : estado_(std::make_unique<Estado>()) {}

LecturaCatalogoEnCurso::~LecturaCatalogoEnCurso() { estado_->detener(); }

void LecturaCatalogoEnCurso::empezar() {
    Estado& e = *estado_;
    e.detener();
    e.texto.clear();
    e.reservado = false;
    e.leyendo = false;
    e.base = nullptr;
    e.anunciado = 0;
    e.publicado = 0;
    e.entero = false;
    e.senales.dejar.store(false);
    e.senales.limite.store(std::numeric_limits<std::size_t>::max());
    e.senales.leido.store(0);
    e.lector = CatalogoDirecto();
    e.paso = CatalogoDirecto::Paso::Fuera;
    // Started now, it is ready when the first piece comes.
    try {
        e.hilo = HiloTrabajo([&e] { e.leer(); });
        e.en_curso = true;
    } catch (...) {
        // No thread: the text is read once it is whole.
    }
}

void LecturaCatalogoEnCurso::anexar(std::string_view pieza, std::size_t anunciado) {
    Estado& e = *estado_;
    if (!e.reservado) {
        e.reservado = true;
        const std::size_t largo = std::min(anunciado, kLimiteDocumentoRed);
        if (largo > 0) {
            // Room for the whole text at once (the text's block holds its terminating zero too).
            e.texto.reserve(tabro::bytes_en_paginas_grandes(largo + 1) - 1);
            tabro::pedir_paginas_grandes(e.texto.data(), e.texto.capacity());
        }
        if (largo >= kMinimoEnCurso && e.en_curso) {
            std::lock_guard bloqueo(e.mutex);
            e.base = e.texto.data();
            e.anunciado = largo;
            e.leyendo = true;
        } else {
            e.detener();
        }
    }
    // A piece past the room would move the text from under the worker.
    if (e.texto.size() + pieza.size() > e.texto.capacity()) e.detener();
    e.texto.append(pieza);
    if (e.en_curso) e.avisar(false);
}

std::optional<EstadoServidorLan> LecturaCatalogoEnCurso::terminar() {
    using Paso = CatalogoDirecto::Paso;
    Estado& e = *estado_;
    if (!e.leyendo) e.detener();
    if (!e.en_curso) return std::nullopt;
    e.avisar(true);
    const std::string_view texto = e.texto;
    // This thread reads the second half of what the worker has yet to read, from a
    // separation between two packages, where the worker is told to stop.
    std::optional<CatalogoDirecto> segunda;
    Paso paso_segunda = Paso::Fuera;
    const std::size_t leido = e.senales.leido.load();
    if (leido < texto.size() && texto.size() - leido >= kMinimoParaAyudar) {
        const std::size_t s = separacion_de_paquetes(texto, leido + (texto.size() - leido) / 2);
        if (s != std::string_view::npos) {
            e.senales.limite.store(s);
            SenalesLectura propias;
            segunda = CatalogoDirecto::tras_paquete(s, texto.size() - s);
            paso_segunda = segunda->avanzar(texto, true, texto.size(), propias);
        }
    }
    e.hilo.unir();
    e.en_curso = false;
    if (e.paso == Paso::Alcanzado) {
        // The worker ended a package at the separation: the second half follows on from it,
        // or, when it did not read, the rest is read on from there.
        if (paso_segunda == Paso::Hecho && e.lector.seguir_con(*segunda)) {
            e.paso = Paso::Hecho;
        } else {
            e.senales.limite.store(std::numeric_limits<std::size_t>::max());
            e.paso = e.lector.avanzar(texto, true, texto.size(), e.senales);
        }
    }
    if (e.paso != Paso::Hecho) return std::nullopt;
    return std::move(e.lector.estado());
}

std::string_view LecturaCatalogoEnCurso::texto() const noexcept { return estado_->texto; }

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
