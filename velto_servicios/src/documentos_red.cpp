// Readers of the server's catalogue and telemetry summary and of version.json, each
// record described once by its table of members.
#include "velto_servicios/documentos_red.hpp"

#include "lector_documento_red.hpp"
#include "velto_servicios/http.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/textos_en_lote.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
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
// gives the same record or its own message: this reading never fails a document.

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

// The direct reading's position over the text from a package's opening brace on. Every step
// returns false where the form above ends, and nothing is recorded.
class CursorDirecto {
public:
    explicit CursorDirecto(std::string_view texto) noexcept
        : ini_(texto.data()), p_(texto.data()), fin_(texto.data() + texto.size()) {}

    std::size_t tomados() const noexcept { return static_cast<std::size_t>(p_ - ini_); }

    // Skips blanks: the next byte, '\0' at the end.
    char mirar() noexcept {
        while (p_ < fin_ && es_blanco_json(*p_)) ++p_;
        return p_ == fin_ ? '\0' : *p_;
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
        if (static_cast<std::size_t>(fin_ - p_) < n + 2) return false;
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
        }
        return false;
    }

    // The bytes of `s` next, as they are (no blank skipped before them): taken when they
    // stand there.
    template <std::size_t N>
    bool exacto(const std::array<char, N>& s) noexcept {
        if (static_cast<std::size_t>(fin_ - p_) < N || std::memcmp(p_, s.data(), N) != 0) return false;
        p_ += N;
        return true;
    }

    const char* marca() const noexcept { return p_; }
    void volver(const char* marca) noexcept { p_ = marca; }

private:
    bool cerrar_cadena(const char* inicio, const char* alto, std::string_view& destino) noexcept {
        if (p_ == fin_ || *p_ != '"') return false;
        destino = std::string_view(inicio, static_cast<std::size_t>(p_ - inicio));
        const char* fin = p_++;
        return alto == nullptr || tabro::utf8_valido(std::string_view(alto, static_cast<std::size_t>(fin - alto)));
    }

    const char* ini_;
    const char* p_;
    const char* fin_;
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
    const char* inicio = c.marca();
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

// The whole text as one record.
template <class T>
std::expected<T, std::string> leer_documento_red(std::string_view texto, const json::RegistroDe<T>& registro) {
    return detalle_red::leer_documento_red<T>(
        texto, [&registro](json::Lector& l, T& valor) { return json::leer_registro(l, registro, valor); });
}

std::string_view sin_barras_iniciales(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

}  // namespace

std::expected<EstadoServidorLan, std::string> leer_estado_servidor_lan(std::string_view texto) {
    const tabro::TextosEnLote lote;
    return leer_documento_red(texto, kRegistroEstado);
}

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
