// Readers of the server's catalogue and telemetry summary and of version.json, each
// record described once by its table of members.
#include "velto_servicios/documentos_red.hpp"

#include "velto_servicios/http.hpp"

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/texto.hpp"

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

struct FormatoPaquetes {
    static bool leer(json::Lector& l, std::vector<PaqueteServidorLan>& v) {
        v.reserve(tabro::bytes_en_paginas_grandes(l.restantes() / kBytesPorPaquete * sizeof(PaqueteServidorLan)) /
                  sizeof(PaqueteServidorLan));
        tabro::pedir_paginas_grandes(v.data(), v.capacity() * sizeof(PaqueteServidorLan));
        // The packages come default-constructed from the list: each is read over them.
        return json::leer_lista(l, v, [](json::Lector& lec, PaqueteServidorLan& p) {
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
