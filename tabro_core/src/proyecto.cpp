// The sheet project document: its records, their JSON forms and the load-time repairs.
#include "tabro_core/proyecto.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/tabla_json.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace tabro {

namespace {

constexpr std::string_view kNombresPestana[] = {"DatosYLimpieza", "EstadisticasYGraficas", "Automatizacion",
                                                "ReportesYExportacion"};
constexpr PestanaActiva kPestanas[] = {PestanaActiva::DatosYLimpieza, PestanaActiva::EstadisticasYGraficas,
                                       PestanaActiva::Automatizacion, PestanaActiva::ReportesYExportacion};

const auto kNombresUnion = [] {
    std::array<std::string_view, std::size(kTiposUnion)> nombres{};
    for (std::size_t i = 0; i < nombres.size(); ++i) nombres[i] = nombre_variante(kTiposUnion[i]);
    return nombres;
}();

constexpr json::Campo kCamposProyecto[] = {
    {"version", true},      {"nombre"},          {"tabla"},
    {"ruta_datos_origen"},  {"columna_seleccionada"}, {"filtro"},
    {"pestana_activa"},     {"recetas_vinculadas"},   {"metricas_personalizadas"},
    {"analisis_config"},    {"tablas_enlazadas"},     {"relaciones"},
    {"dashboard_vanta"},
};
constexpr json::Registro kRegistroProyecto{"ProyectoVtbr", kCamposProyecto};

constexpr json::Campo kCamposFiltro[] = {{"texto"}, {"solo_columna_activa"}};
constexpr json::Registro kRegistroFiltro{"EstadoFiltro", kCamposFiltro};

constexpr json::Campo kCamposMetrica[] = {{"nombre", true}, {"formula", true}};
constexpr json::Registro kRegistroMetrica{"MetricaPersonalizada", kCamposMetrica};

constexpr json::Campo kCamposAnalisis[] = {
    {"mostrar_kpis"},     {"mostrar_metricas_tipo"},  {"mostrar_percentiles"},      {"mostrar_composicion"},
    {"mostrar_grafica"},  {"mostrar_top_frecuentes"}, {"mostrar_metricas_formula"},
};
constexpr json::Registro kRegistroAnalisis{"ConfigAnalisis", kCamposAnalisis};

constexpr json::Campo kCamposEnlazada[] = {{"alias", true}, {"ruta_origen"}, {"tabla", true}};
constexpr json::Registro kRegistroEnlazada{"TablaEnlazada", kCamposEnlazada};

constexpr json::Campo kCamposRelacion[] = {
    {"nombre"},          {"tabla_izquierda"}, {"columna_izquierda", true}, {"tabla_derecha", true},
    {"columna_derecha", true}, {"tipo_union"}, {"solo_primera_coincidencia"},
};
constexpr json::Registro kRegistroRelacion{"RelacionTablas", kCamposRelacion};

// The seven flags in member order, for reading and writing alike.
std::array<bool ConfigAnalisis::*, 7> kBanderas = {
    &ConfigAnalisis::mostrar_kpis,        &ConfigAnalisis::mostrar_metricas_tipo,
    &ConfigAnalisis::mostrar_percentiles, &ConfigAnalisis::mostrar_composicion,
    &ConfigAnalisis::mostrar_grafica,     &ConfigAnalisis::mostrar_top_frecuentes,
    &ConfigAnalisis::mostrar_metricas_formula,
};

bool leer_texto_opcional(json::Lector& l, std::optional<std::string>& d) {
    bool nulo = false;
    if (!l.leer_nulo_si_hay(nulo)) return false;
    if (nulo) {
        d.reset();
        return true;
    }
    return l.leer_cadena(d.emplace());
}

void escribir_texto_opcional(const std::optional<std::string>& t, json::Escritor& e) {
    if (t) {
        e.cadena(*t);
    } else {
        e.nulo();
    }
}

template <class T>
bool leer_lista(json::Lector& l, std::vector<T>& lista) {
    if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
    lista.clear();
    bool hay = false;
    for (;;) {
        if (!l.siguiente_elemento(hay)) return false;
        if (!hay) return true;
        if (!deserializar(l, lista.emplace_back())) return false;
    }
}

template <class T>
void escribir_lista(const std::vector<T>& lista, json::Escritor& e) {
    e.abrir_arreglo();
    for (const T& x : lista) serializar(x, e);
    e.cerrar_arreglo();
}

ErrorTabla error_json(const json::ErrorJson& e) { return ErrorTabla::json(e.texto()); }

constexpr std::size_t kPieza = 1 << 20;

}  // namespace

std::string_view nombre_variante(PestanaActiva pestana) { return kNombresPestana[static_cast<std::size_t>(pestana)]; }

std::string_view alias_principal_por_defecto() { return "Principal"; }

// ---- member records -----------------------------------------------------------------

void serializar(const EstadoFiltro& f, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("texto");
    e.cadena(f.texto);
    e.clave("solo_columna_activa");
    e.booleano(f.solo_columna_activa);
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, EstadoFiltro& f) {
    f = EstadoFiltro{};
    return json::leer_registro(l, kRegistroFiltro, [&f](json::Lector& lec, std::size_t i) {
        return i == 0 ? lec.leer_cadena(f.texto) : lec.leer_booleano(f.solo_columna_activa);
    });
}

void serializar(const MetricaPersonalizada& m, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("nombre");
    e.cadena(m.nombre);
    e.clave("formula");
    e.cadena(m.formula);
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, MetricaPersonalizada& m) {
    m = MetricaPersonalizada{};
    return json::leer_registro(l, kRegistroMetrica, [&m](json::Lector& lec, std::size_t i) {
        return lec.leer_cadena(i == 0 ? m.nombre : m.formula);
    });
}

void serializar(const ConfigAnalisis& c, json::Escritor& e) {
    e.abrir_objeto();
    for (std::size_t i = 0; i < kBanderas.size(); ++i) {
        e.clave(kCamposAnalisis[i].nombre);
        e.booleano(c.*kBanderas[i]);
    }
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, ConfigAnalisis& c) {
    c = ConfigAnalisis{};
    return json::leer_registro(l, kRegistroAnalisis,
                               [&c](json::Lector& lec, std::size_t i) { return lec.leer_booleano(c.*kBanderas[i]); });
}

void serializar(const TablaEnlazada& t, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("alias");
    e.cadena(t.alias);
    e.clave("ruta_origen");
    escribir_texto_opcional(t.ruta_origen, e);
    e.clave("tabla");
    serializar_tabla(t.tabla, e);
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, TablaEnlazada& t) {
    t = TablaEnlazada{};
    return json::leer_registro(l, kRegistroEnlazada, [&t](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer_cadena(t.alias);
            case 1: return leer_texto_opcional(lec, t.ruta_origen);
            default: return deserializar_tabla(lec, t.tabla);
        }
    });
}

void serializar(const RelacionTablas& r, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("nombre");
    e.cadena(r.nombre);
    e.clave("tabla_izquierda");
    e.cadena(r.tabla_izquierda);
    e.clave("columna_izquierda");
    e.cadena(r.columna_izquierda);
    e.clave("tabla_derecha");
    e.cadena(r.tabla_derecha);
    e.clave("columna_derecha");
    e.cadena(r.columna_derecha);
    e.clave("tipo_union");
    serializar(r.tipo_union, e);
    e.clave("solo_primera_coincidencia");
    e.booleano(r.solo_primera_coincidencia);
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, RelacionTablas& r) {
    r = RelacionTablas{};
    return json::leer_registro(l, kRegistroRelacion, [&r](json::Lector& lec, std::size_t i) {
        switch (i) {
            case 0: return lec.leer_cadena(r.nombre);
            case 1: return lec.leer_cadena(r.tabla_izquierda);
            case 2: return lec.leer_cadena(r.columna_izquierda);
            case 3: return lec.leer_cadena(r.tabla_derecha);
            case 4: return lec.leer_cadena(r.columna_derecha);
            case 5: return deserializar(lec, r.tipo_union);
            default: return lec.leer_booleano(r.solo_primera_coincidencia);
        }
    });
}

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
    if (!json::leer_variante(l, kNombresUnion, i)) return false;
    t = kTiposUnion[i];
    return true;
}

// ---- the document -------------------------------------------------------------------

void serializar(const ProyectoVtbr& p, json::Escritor& e) {
    e.abrir_objeto();
    e.clave("version");
    e.natural(p.version);
    e.clave("nombre");
    e.cadena(p.nombre);
    e.clave("tabla");
    serializar_tabla_opcional(p.tabla, e);
    e.clave("ruta_datos_origen");
    escribir_texto_opcional(p.ruta_datos_origen, e);
    e.clave("columna_seleccionada");
    if (p.columna_seleccionada) {
        e.natural(*p.columna_seleccionada);
    } else {
        e.nulo();
    }
    e.clave("filtro");
    serializar(p.filtro, e);
    e.clave("pestana_activa");
    serializar(p.pestana_activa, e);
    e.clave("recetas_vinculadas");
    e.abrir_arreglo();
    for (const auto& r : p.recetas_vinculadas) e.cadena(r);
    e.cerrar_arreglo();
    e.clave("metricas_personalizadas");
    escribir_lista(p.metricas_personalizadas, e);
    e.clave("analisis_config");
    serializar(p.analisis_config, e);
    e.clave("tablas_enlazadas");
    escribir_lista(p.tablas_enlazadas, e);
    e.clave("relaciones");
    escribir_lista(p.relaciones, e);
    e.clave("dashboard_vanta");
    if (p.dashboard_vanta) {
        e.valor(*p.dashboard_vanta);
    } else {
        e.nulo();
    }
    e.cerrar_objeto();
}

bool deserializar(json::Lector& l, ProyectoVtbr& p) {
    p = ProyectoVtbr{};
    return json::leer_registro(l, kRegistroProyecto, [&p](json::Lector& lec, std::size_t i) {
        bool nulo = false;
        switch (i) {
            case 0: return lec.leer(p.version);
            case 1: return lec.leer_cadena(p.nombre);
            case 2: return deserializar_tabla_opcional(lec, p.tabla);
            case 3: return leer_texto_opcional(lec, p.ruta_datos_origen);
            case 4:
                if (!lec.leer_nulo_si_hay(nulo)) return false;
                if (nulo) {
                    p.columna_seleccionada.reset();
                    return true;
                }
                return lec.leer(p.columna_seleccionada.emplace());
            case 5: return deserializar(lec, p.filtro);
            case 6: return deserializar(lec, p.pestana_activa);
            case 7: return lec.leer(p.recetas_vinculadas);
            case 8: return leer_lista(lec, p.metricas_personalizadas);
            case 9: return deserializar(lec, p.analisis_config);
            case 10: return leer_lista(lec, p.tablas_enlazadas);
            case 11: return leer_lista(lec, p.relaciones);
            default:
                if (!lec.leer_nulo_si_hay(nulo)) return false;
                if (nulo) {
                    p.dashboard_vanta.reset();
                    return true;
                }
                return lec.leer(p.dashboard_vanta.emplace());
        }
    });
}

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

std::expected<std::string, ErrorTabla> ProyectoVtbr::serializar() const {
    // A cell takes about forty bytes of text; reserving spares the copies of a growing text.
    std::size_t celdas = 0;
    auto contar = [&celdas](const TablaDatos& t) { celdas += t.filas.size() * std::max<std::size_t>(t.encabezados.size(), 1); };
    if (tabla) contar(*tabla);
    for (const auto& t : tablas_enlazadas) contar(t.tabla);
    std::string texto;
    texto.reserve(4096 + celdas * 48);
    json::Escritor e(texto);
    tabro::serializar(*this, e);
    return texto;
}

// The text goes to the file in pieces as it is written, so a big project never exists
// twice in memory.
std::expected<void, ErrorTabla> ProyectoVtbr::guardar(const std::filesystem::path& ruta) const {
    if (auto r = crear_carpetas_padre(ruta); !r) return r;
    return escribir_archivo_atomico(ruta, [this](SalidaArchivo& salida) -> std::expected<void, ErrorTabla> {
        std::string texto;
        texto.reserve(kPieza + kPieza / 4);
        json::Escritor e(texto);
        e.al_llenarse(kPieza, [&salida](std::string_view pieza) { salida.escribir(pieza); });
        tabro::serializar(*this, e);
        salida.escribir(texto);
        return {};
    });
}

}  // namespace tabro
