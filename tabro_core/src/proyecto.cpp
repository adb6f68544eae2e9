// The sheet project document: its records, their JSON forms and the load-time repairs.
#include "tabro_core/proyecto.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/tabla_json.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace tabro {

namespace {

constexpr std::string_view kNombresPestana[] = {"DatosYLimpieza", "EstadisticasYGraficas", "Automatizacion",
                                                "ReportesYExportacion"};
constexpr PestanaActiva kPestanas[] = {PestanaActiva::DatosYLimpieza, PestanaActiva::EstadisticasYGraficas,
                                       PestanaActiva::Automatizacion, PestanaActiva::ReportesYExportacion};

// ---- the records, each member named once -------------------------------------------

constexpr json::CampoDe<EstadoFiltro> kCamposFiltro[] = {
    json::campo<&EstadoFiltro::texto>("texto"),
    json::campo<&EstadoFiltro::solo_columna_activa>("solo_columna_activa"),
};
constexpr json::RegistroDe<EstadoFiltro> kRegistroFiltro{"EstadoFiltro", kCamposFiltro};

constexpr json::CampoDe<MetricaPersonalizada> kCamposMetrica[] = {
    json::campo<&MetricaPersonalizada::nombre>("nombre", json::kRequerido),
    json::campo<&MetricaPersonalizada::formula>("formula", json::kRequerido),
};
constexpr json::RegistroDe<MetricaPersonalizada> kRegistroMetrica{"MetricaPersonalizada", kCamposMetrica};

constexpr json::CampoDe<ConfigAnalisis> kCamposAnalisis[] = {
    json::campo<&ConfigAnalisis::mostrar_kpis>("mostrar_kpis"),
    json::campo<&ConfigAnalisis::mostrar_metricas_tipo>("mostrar_metricas_tipo"),
    json::campo<&ConfigAnalisis::mostrar_percentiles>("mostrar_percentiles"),
    json::campo<&ConfigAnalisis::mostrar_composicion>("mostrar_composicion"),
    json::campo<&ConfigAnalisis::mostrar_grafica>("mostrar_grafica"),
    json::campo<&ConfigAnalisis::mostrar_top_frecuentes>("mostrar_top_frecuentes"),
    json::campo<&ConfigAnalisis::mostrar_metricas_formula>("mostrar_metricas_formula"),
};
constexpr json::RegistroDe<ConfigAnalisis> kRegistroAnalisis{"ConfigAnalisis", kCamposAnalisis};

constexpr json::CampoDe<TablaEnlazada> kCamposEnlazada[] = {
    json::campo<&TablaEnlazada::alias>("alias", json::kRequerido),
    json::campo<&TablaEnlazada::ruta_origen>("ruta_origen"),
    json::campo<&TablaEnlazada::tabla>("tabla", json::kRequerido),
};
constexpr json::RegistroDe<TablaEnlazada> kRegistroEnlazada{"TablaEnlazada", kCamposEnlazada};

constexpr json::CampoDe<RelacionTablas> kCamposRelacion[] = {
    json::campo<&RelacionTablas::nombre>("nombre"),
    json::campo<&RelacionTablas::tabla_izquierda>("tabla_izquierda"),
    json::campo<&RelacionTablas::columna_izquierda>("columna_izquierda", json::kRequerido),
    json::campo<&RelacionTablas::tabla_derecha>("tabla_derecha", json::kRequerido),
    json::campo<&RelacionTablas::columna_derecha>("columna_derecha", json::kRequerido),
    json::campo<&RelacionTablas::tipo_union>("tipo_union"),
    json::campo<&RelacionTablas::solo_primera_coincidencia>("solo_primera_coincidencia"),
};
constexpr json::RegistroDe<RelacionTablas> kRegistroRelacion{"RelacionTablas", kCamposRelacion};

// Thirteen members, written in this order.
constexpr json::CampoDe<ProyectoVtbr> kCamposProyecto[] = {
    json::campo<&ProyectoVtbr::version>("version", json::kRequerido),
    json::campo<&ProyectoVtbr::nombre>("nombre"),
    json::campo<&ProyectoVtbr::tabla>("tabla"),
    json::campo<&ProyectoVtbr::ruta_datos_origen>("ruta_datos_origen"),
    json::campo<&ProyectoVtbr::columna_seleccionada>("columna_seleccionada"),
    json::campo<&ProyectoVtbr::filtro>("filtro"),
    json::campo<&ProyectoVtbr::pestana_activa>("pestana_activa"),
    json::campo<&ProyectoVtbr::recetas_vinculadas>("recetas_vinculadas"),
    json::campo<&ProyectoVtbr::metricas_personalizadas>("metricas_personalizadas"),
    json::campo<&ProyectoVtbr::analisis_config>("analisis_config"),
    json::campo<&ProyectoVtbr::tablas_enlazadas>("tablas_enlazadas"),
    json::campo<&ProyectoVtbr::relaciones>("relaciones"),
    json::campo<&ProyectoVtbr::dashboard_vanta>("dashboard_vanta"),
};
constexpr json::RegistroDe<ProyectoVtbr> kRegistroProyecto{"ProyectoVtbr", kCamposProyecto};

ErrorTabla error_json(const json::ErrorJson& e) { return ErrorTabla::json(e.texto()); }

constexpr std::size_t kPieza = 1 << 20;

}  // namespace

std::string_view nombre_variante(PestanaActiva pestana) { return kNombresPestana[static_cast<std::size_t>(pestana)]; }

std::string_view alias_principal_por_defecto() { return "Principal"; }

// ---- member records -----------------------------------------------------------------

void serializar(const EstadoFiltro& f, json::Escritor& e) { json::escribir_registro(e, kRegistroFiltro, f); }
bool deserializar(json::Lector& l, EstadoFiltro& f) { return json::leer_registro(l, kRegistroFiltro, f); }

void serializar(const MetricaPersonalizada& m, json::Escritor& e) { json::escribir_registro(e, kRegistroMetrica, m); }
bool deserializar(json::Lector& l, MetricaPersonalizada& m) { return json::leer_registro(l, kRegistroMetrica, m); }

void serializar(const ConfigAnalisis& c, json::Escritor& e) { json::escribir_registro(e, kRegistroAnalisis, c); }
bool deserializar(json::Lector& l, ConfigAnalisis& c) { return json::leer_registro(l, kRegistroAnalisis, c); }

void serializar(const TablaEnlazada& t, json::Escritor& e) { json::escribir_registro(e, kRegistroEnlazada, t); }
bool deserializar(json::Lector& l, TablaEnlazada& t) { return json::leer_registro(l, kRegistroEnlazada, t); }

void serializar(const RelacionTablas& r, json::Escritor& e) { json::escribir_registro(e, kRegistroRelacion, r); }
bool deserializar(json::Lector& l, RelacionTablas& r) { return json::leer_registro(l, kRegistroRelacion, r); }

void serializar(PestanaActiva p, json::Escritor& e) { e.cadena(nombre_variante(p)); }

bool deserializar(json::Lector& l, PestanaActiva& p) {
    std::size_t i = 0;
    if (!json::leer_variante(l, kNombresPestana, i)) return false;
    p = kPestanas[i];
    return true;
}

void serializar(TipoUnion t, json::Escritor& e) { e.cadena(nombre_variante(t)); }

bool deserializar(json::Lector& l, TipoUnion& t) {
    std::size_t i = 0;
    if (!json::leer_variante(l, nombres_variante_tipo_union(), i)) return false;
    t = kTiposUnion[i];
    return true;
}

// ---- the document -------------------------------------------------------------------

void serializar(const ProyectoVtbr& p, json::Escritor& e) { json::escribir_registro(e, kRegistroProyecto, p); }
bool deserializar(json::Lector& l, ProyectoVtbr& p) { return json::leer_registro(l, kRegistroProyecto, p); }

ProyectoVtbr::ProyectoVtbr() = default;
ProyectoVtbr::ProyectoVtbr(const ProyectoVtbr&) = default;
ProyectoVtbr::ProyectoVtbr(ProyectoVtbr&&) noexcept = default;
ProyectoVtbr& ProyectoVtbr::operator=(const ProyectoVtbr&) = default;
ProyectoVtbr& ProyectoVtbr::operator=(ProyectoVtbr&&) noexcept = default;
ProyectoVtbr::~ProyectoVtbr() = default;
bool operator==(const ProyectoVtbr&, const ProyectoVtbr&) = default;

std::expected<ProyectoVtbr, ErrorTabla> ProyectoVtbr::desde_json(std::string_view bytes) {
    ProyectoVtbr p;
    json::Lector l(bytes);
    if (!deserializar(l, p) || !l.terminar()) return std::unexpected(error_json(l.error()));
    if (p.version != kVersionSoportada)
        return std::unexpected(ErrorTabla::version_incompatible(p.version, kVersionSoportada));
    if (p.tabla) p.tabla->normalizar();
    for (auto& t : p.tablas_enlazadas) t.tabla.normalizar();
    std::uint64_t columnas = p.tabla ? p.tabla->encabezados.size() : 0;
    if (p.columna_seleccionada && *p.columna_seleccionada >= columnas) p.columna_seleccionada.reset();
    return p;
}

namespace {

// How far past the written text its pages are prepared as it grows.
constexpr std::size_t kAdelantoPaginas = std::size_t{32} << 20;

// Applies `consejo` to the whole pages within [inicio, inicio + n).
void aconsejar(char* inicio, std::size_t n, [[maybe_unused]] int consejo) {
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto a = (reinterpret_cast<std::uintptr_t>(inicio) + pagina - 1) & ~(pagina - 1);
    const auto b = (reinterpret_cast<std::uintptr_t>(inicio) + n) & ~(pagina - 1);
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, consejo);
}

// Maps the whole pages within [inicio, inicio + n) for writing, in one request; where the
// system does not know the request the pages come one by one as before.
void preparar_paginas(char* inicio, std::size_t n) {
#ifdef MADV_POPULATE_WRITE
    aconsejar(inicio, n, MADV_POPULATE_WRITE);
#else
    (void)inicio;
    (void)n;
#endif
}

// Both the text and the file are written the same way: the writer fills a small piece that
// stays in cache and hands it on at a closing bracket once it holds kPieza bytes.
template <class Destino>
void escribir_en_piezas(const ProyectoVtbr& p, Destino&& destino) {
    json::escribir_en_piezas([&p](json::Escritor& e) { serializar(p, e); }, destino, kPieza);
}

}  // namespace

std::expected<std::string, ErrorTabla> ProyectoVtbr::serializar() const {
    // A cell rarely takes more than sixty bytes of text: reserving that spares the copies
    // of a growing text, and costs only address space where the text is shorter.
    std::size_t celdas = 0;
    auto contar = [&celdas](const TablaDatos& t) { celdas += t.filas.size() * std::max<std::size_t>(t.encabezados.size(), 1); };
    if (tabla) contar(*tabla);
    for (const auto& t : tablas_enlazadas) contar(t.tabla);
    std::string texto;
    texto.reserve(4096 + celdas * 64);
    // Large pages: a five-hundred-megabyte text in 2 MiB pages needs a few hundred faults
    // instead of a hundred thousand.
    pedir_paginas_grandes(texto.data(), texto.capacity());
    // Fresh memory is mapped a page at a time on its first write, and a fault per page
    // costs more than writing the text: the pages just ahead are asked for in one call.
    std::size_t preparado = 0;
    const char* base = texto.data();
    escribir_en_piezas(*this, [&](std::string_view pieza) {
        if (texto.data() != base) {  // grown elsewhere: the copied part is mapped already
            base = texto.data();
            preparado = texto.size();
        }
        if (texto.size() + pieza.size() > preparado) {
            const std::size_t hasta = std::min(texto.capacity(), texto.size() + pieza.size() + kAdelantoPaginas);
            preparar_paginas(texto.data() + preparado, hasta - preparado);
            preparado = hasta;
        }
        texto.append(pieza);
    });
    return texto;
}

std::expected<ProyectoVtbr, ErrorTabla> ProyectoVtbr::cargar(const std::filesystem::path& ruta) {
    return leer_documento_utf8(ruta, [](std::string_view texto) { return desde_json(texto); });
}

// The text goes to the file in pieces as it is written, so a big project never exists
// twice in memory.
std::expected<void, ErrorTabla> ProyectoVtbr::guardar(const std::filesystem::path& ruta) const {
    if (auto r = crear_carpetas_padre(ruta); !r) return r;
    return escribir_archivo_atomico(ruta, [this](SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        escribir_en_piezas(*this, [&salida](std::string_view pieza) { salida.escribir(pieza); });
        return {};
    });
}

}  // namespace tabro
