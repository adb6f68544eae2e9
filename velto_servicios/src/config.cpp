// Reading, normalising and writing the user configuration.
#include "velto_servicios/config.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/archivo_compartido.hpp"

#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/telemetria.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

namespace {

// Indexed by the enum's numeric value in both directions: leer_enum_simple casts a position to the
// enum, and nombre_variante casts the enum back to a position. The order here must follow the
// enumerators, so reading "Claro" gives 1 and the enumerator with value 1 is written as "Claro".
constexpr std::string_view kNombresTema[] = {"Oscuro", "Claro"};
constexpr std::string_view kNombresSeparador[] = {"Automatico", "Coma", "PuntoYComa", "Tabulador"};
constexpr std::string_view kNombresIdioma[] = {"Espanol", "Ingles"};

// desde_texto clamps the zoom to these limits when reading. serializar writes whatever value the
// object holds.
constexpr float kZoomMinimo = 0.65f;
constexpr float kZoomMaximo = 2.0f;

// The keys in the order the file lists them.
enum Clave : std::size_t {
    // Each enumerator is the position of its key in kCampos, counted from 0, so kZoomTabla is 5
    // and "zoom_tabla" must be entry 5 there. A key added in the middle of one list and not the
    // other would send later values to the wrong members.
    kVersion,
    kTema,
    kSeparador,
    kArchivosRecientes,
    kMaxRecientes,
    kZoomTabla,
    kMostrarBarraFiltro,
    kMostrarBarraFormula,
    kMostrarPanelPerfil,
    kMostrarBarraEstado,
    kAccionesRapidas,
    kFuncionesRecientes,
    kOrigenActualizaciones,
    kVerificarActualizaciones,
    kCarpetaPlantillasRed,
    kMarvoCerrar,
    kMarvoVistaInicial,
    kCarpetaTrabajosPlantillas,
    kFuncionesRedActivas,
    kServidorRedUrl,
    kTelemetriaRedActiva,
    kNombreEquipoTelemetria,
    kIdioma,
};

// A new key needs an entry here and in Clave at the same position, a case in leer_campo, a write
// in serializar and a member pointer in aplicar_cambios. The compiler does not tie these five
// places together.
constexpr json::Campo kCampos[] = {
    {"version"},
    {"tema"},
    {"separador_por_defecto"},
    {"archivos_recientes"},
    {"max_recientes"},
    {"zoom_tabla"},
    {"mostrar_barra_filtro"},
    {"mostrar_barra_formula"},
    {"mostrar_panel_perfil"},
    {"mostrar_barra_estado"},
    {"acciones_rapidas"},
    {"funciones_recientes"},
    {"origen_actualizaciones"},
    {"verificar_actualizaciones_al_inicio"},
    {"carpeta_plantillas_red"},
    {"marvo_cerrar_al_abrir_app"},
    {"marvo_vista_inicial"},
    {"carpeta_trabajos_plantillas"},
    {"funciones_red_activas"},
    {"servidor_red_url"},
    {"telemetria_red_activa"},
    {"nombre_equipo_telemetria"},
    {"idioma"},
};
constexpr json::Registro kRegistro{"ConfigUsuario", kCampos};

// Matches the text against the names and casts the matching position to E. On failure destino
// keeps the value it had.
template <class E, std::size_t N>
bool leer_enum_simple(json::Lector& l, const std::string_view (&nombres)[N], E& destino) {
    std::size_t i = 0;
    if (!json::leer_variante(l, nombres, i)) return false;
    destino = static_cast<E>(i);
    return true;
}

// Built on the first call and then shared. It follows the order of kAccionesRapidas, which lets
// leer_acciones use a position found in the names as an index into the actions. The stored views
// need nombre_variante to return text that outlives the list.
const std::vector<std::string_view>& nombres_acciones() {
    static const std::vector<std::string_view> nombres = [] {
        std::vector<std::string_view> v;
        for (AccionRapida a : tabro::kAccionesRapidas) v.push_back(tabro::nombre_variante(a));
        return v;
    }();
    return nombres;
}

// Replaces the list with the one in the text, keeping its order and any repeated action. A name
// that matches no action fails the whole read instead of being skipped, and destino may then be
// partly filled.
bool leer_acciones(json::Lector& l, std::vector<AccionRapida>& destino) {
    // Without this, actions already in the object would stay in front of those read.
    destino.clear();
    if (!l.abrir_arreglo(json::esperado::kSecuencia)) return false;
    for (;;) {
        bool hay = false;
        if (!l.siguiente_elemento(hay)) return false;
        if (!hay) return true;
        std::size_t i = 0;
        if (!json::leer_variante(l, nombres_acciones(), i)) return false;
        destino.push_back(tabro::kAccionesRapidas[i]);
    }
}

// Sends the value at the reader's position to the member that belongs to the key's index. The
// index comes from leer_registro and means a position in kCampos.
bool leer_campo(json::Lector& l, std::size_t campo, ConfigUsuario& c) {
    switch (static_cast<Clave>(campo)) {
        case kVersion: return l.leer(c.version);
        case kTema: return leer_enum_simple(l, kNombresTema, c.tema);
        case kSeparador: return leer_enum_simple(l, kNombresSeparador, c.separador_por_defecto);
        case kArchivosRecientes: return l.leer(c.archivos_recientes);
        case kMaxRecientes: return l.leer(c.max_recientes);
        case kZoomTabla: return l.leer_f32(c.zoom_tabla);
        case kMostrarBarraFiltro: return l.leer(c.mostrar_barra_filtro);
        case kMostrarBarraFormula: return l.leer(c.mostrar_barra_formula);
        case kMostrarPanelPerfil: return l.leer(c.mostrar_panel_perfil);
        case kMostrarBarraEstado: return l.leer(c.mostrar_barra_estado);
        case kAccionesRapidas: return leer_acciones(l, c.acciones_rapidas);
        case kFuncionesRecientes: return l.leer(c.funciones_recientes);
        case kOrigenActualizaciones: return l.leer(c.origen_actualizaciones);
        case kVerificarActualizaciones: return l.leer(c.verificar_actualizaciones_al_inicio);
        case kCarpetaPlantillasRed: return l.leer(c.carpeta_plantillas_red);
        case kMarvoCerrar: return l.leer(c.marvo_cerrar_al_abrir_app);
        case kMarvoVistaInicial: return l.leer(c.marvo_vista_inicial);
        case kCarpetaTrabajosPlantillas: return l.leer(c.carpeta_trabajos_plantillas);
        case kFuncionesRedActivas: return l.leer(c.funciones_red_activas);
        case kServidorRedUrl: return l.leer(c.servidor_red_url);
        case kTelemetriaRedActiva: return l.leer(c.telemetria_red_activa);
        case kNombreEquipoTelemetria: return l.leer(c.nombre_equipo_telemetria);
        case kIdioma: return leer_enum_simple(l, kNombresIdioma, c.idioma);
    }
    // Reached by an index with no case above. The value still has to be consumed so that the
    // reader stands at the next key.
    return l.saltar_valor();
}

bool leer_config(json::Lector& l, ConfigUsuario& c) {
    // Only an object: the array form of records is not a configuration file.
    if (l.mirar() != '{') return l.fallar_tipo("struct ConfigUsuario");
    return json::leer_registro(l, kRegistro, [&c](json::Lector& lector, std::size_t i) {
        return leer_campo(lector, i, c);
    });
}

// Keeps the front of the list, where registrar_archivo_reciente puts the newest entry: five
// entries with a maximum of 3 leave positions 0, 1 and 2. A maximum of 0 counts as 1, so an entry
// just added survives the cut. The narrowing cast runs only when maximo is below the list's size,
// so it cannot lose digits.
void cortar_recientes(std::vector<std::string>& lista, std::uint64_t maximo) {
    if (maximo == 0) maximo = 1;
    if (lista.size() > maximo) lista.resize(static_cast<std::size_t>(maximo));
}

void escribir_lista(json::Escritor& e, const std::vector<std::string>& lista) {
    e.abrir_arreglo();
    for (const auto& s : lista) e.cadena(s);
    e.cerrar_arreglo();
}


}  // namespace

// The three overloads use the enum's value directly as the index, so they expect a declared
// enumerator.
std::string_view nombre_variante(TemaSuite tema) { return kNombresTema[static_cast<std::size_t>(tema)]; }
std::string_view nombre_variante(SeparadorPorDefecto s) { return kNombresSeparador[static_cast<std::size_t>(s)]; }
std::string_view nombre_variante(Idioma idioma) { return kNombresIdioma[static_cast<std::size_t>(idioma)]; }

std::string_view vista_inicial_por_defecto() { return "Aplicaciones"; }

// With no user folder the result is a bare file name, resolved against the working folder.
// carpeta_reportes_fallo detects that case by the missing parent path.
fs::path ruta_config_usuario() {
    auto base = carpeta_config_usuario();
    if (!base) return "velto_tabro_config.json";
    return *base / "VudivVelto" / "VeltoTabro" / "config.json";
}

// Parses first, then checks the version, then brings the values into range. Callers therefore get
// either an error or a configuration whose limits already hold.
std::expected<ConfigUsuario, tabro::ErrorTabla> ConfigUsuario::desde_texto(std::string_view texto) {
    auto leida = json::leer_documento<ConfigUsuario>(texto, leer_config);
    if (!leida) return std::unexpected(tabro::ErrorTabla::json(leida.error().texto()));
    ConfigUsuario c = std::move(*leida);
    // Another version is an error, not something to convert. cargar_config_o_apartar treats it
    // like damaged text and sets the file aside.
    if (c.version != 1) return std::unexpected(tabro::ErrorTabla::version_incompatible(c.version, 1));
    // Corrected in the object as well as in cortar_recientes, so that a 0 is not written back on
    // the next save.
    if (c.max_recientes == 0) c.max_recientes = 1;
    cortar_recientes(c.archivos_recientes, c.max_recientes);
    // std::clamp would let a NaN through, because its comparisons with NaN are false, so
    // finiteness is tested first. For example 3.5 becomes 2.0, 0.1 becomes 0.65, and NaN or
    // infinity becomes 1.0.
    c.zoom_tabla = std::isfinite(c.zoom_tabla) ? std::clamp(c.zoom_tabla, kZoomMinimo, kZoomMaximo) : 1.0f;
    return c;
}

// Reads the whole file, checks its encoding and hands it to desde_texto. It takes no lock;
// escribir_cambios holds one around its call.
std::expected<ConfigUsuario, tabro::ErrorTabla> ConfigUsuario::cargar(const fs::path& ruta) {
    const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist yet is a normal start and gives the defaults. Other failures,
        // such as a denied permission, are errors, so that defaults are not mistaken for the
        // user's settings.
        if (errno == ENOENT) return ConfigUsuario{};
        return std::unexpected(tabro::ErrorTabla::io(tabro::texto_error_sistema(errno)));
    }
    std::string texto;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            const int e = errno;
            close(fd);
            return std::unexpected(tabro::ErrorTabla::io(tabro::texto_error_sistema(e)));
        }
        texto.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // Invalid bytes come back replaced, so any difference from the original shows that the text
    // was not valid UTF-8. Rejecting it here prevents replaced characters from being saved over
    // the user's text.
    if (tabro::utf8_con_reemplazo(texto) != texto)
        return std::unexpected(tabro::ErrorTabla::io("el archivo no contiene texto UTF-8 válido"));
    return desde_texto(texto);
}

// Writes the keys under the same names and in the same order as kCampos. Enums go out as names, so
// their numeric values do not reach the file.
std::expected<std::string, tabro::ErrorTabla> ConfigUsuario::serializar() const {
    return json::escribir_documento([this](json::Escritor& e) {
        e.abrir_objeto();
        e.clave("version");
        e.natural(version);
        e.clave("tema");
        e.cadena(nombre_variante(tema));
        e.clave("separador_por_defecto");
        e.cadena(nombre_variante(separador_por_defecto));
        e.clave("archivos_recientes");
        escribir_lista(e, archivos_recientes);
        e.clave("max_recientes");
        e.natural(max_recientes);
        e.clave("zoom_tabla");
        e.numero_f32(zoom_tabla);
        e.clave("mostrar_barra_filtro");
        e.booleano(mostrar_barra_filtro);
        e.clave("mostrar_barra_formula");
        e.booleano(mostrar_barra_formula);
        e.clave("mostrar_panel_perfil");
        e.booleano(mostrar_panel_perfil);
        e.clave("mostrar_barra_estado");
        e.booleano(mostrar_barra_estado);
        e.clave("acciones_rapidas");
        e.abrir_arreglo();
        for (AccionRapida a : acciones_rapidas) e.cadena(tabro::nombre_variante(a));
        e.cerrar_arreglo();
        e.clave("funciones_recientes");
        escribir_lista(e, funciones_recientes);
        e.clave("origen_actualizaciones");
        e.cadena(origen_actualizaciones);
        e.clave("verificar_actualizaciones_al_inicio");
        e.booleano(verificar_actualizaciones_al_inicio);
        e.clave("carpeta_plantillas_red");
        e.cadena(carpeta_plantillas_red);
        e.clave("marvo_cerrar_al_abrir_app");
        e.booleano(marvo_cerrar_al_abrir_app);
        e.clave("marvo_vista_inicial");
        e.cadena(marvo_vista_inicial);
        e.clave("carpeta_trabajos_plantillas");
        e.cadena(carpeta_trabajos_plantillas);
        e.clave("funciones_red_activas");
        e.booleano(funciones_red_activas);
        e.clave("servidor_red_url");
        e.cadena(servidor_red_url);
        e.clave("telemetria_red_activa");
        e.booleano(telemetria_red_activa);
        e.clave("nombre_equipo_telemetria");
        e.cadena(nombre_equipo_telemetria);
        e.clave("idioma");
        e.cadena(nombre_variante(idioma));
        e.cerrar_objeto();
    });
}

// Writes the object as it stands, without merging or locking. When several programs share the
// file, escribir_cambios is the route that keeps the others' changes.
std::expected<void, tabro::ErrorTabla> ConfigUsuario::guardar(const fs::path& ruta) const {
    if (ruta.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(ruta.parent_path(), ec);
        if (ec) return std::unexpected(tabro::ErrorTabla::io(tabro::texto_error_sistema(ec.value())));
    }
    // The text is complete before the file is touched, so a failure here leaves the previous
    // configuration in place.
    auto texto = serializar();
    if (!texto) return std::unexpected(texto.error());
    return tabro::escribir_archivo_atomico(ruta, *texto);
}

// Moves the path to the front without duplicating it. With a maximum of 3, adding b to [a, b, c]
// gives [b, a, c], and adding d to that gives [d, b, a]. Blank text is ignored. Paths are compared
// as exact text, so two spellings of one file count as two entries.
void ConfigUsuario::registrar_archivo_reciente(std::string_view ruta) {
    const std::string_view limpia = tabro::recortar(ruta);
    if (limpia.empty()) return;
    std::erase(archivos_recientes, limpia);
    archivos_recientes.insert(archivos_recientes.begin(), std::string(limpia));
    cortar_recientes(archivos_recientes, max_recientes);
}

// An empty notice means the file was read or did not exist; otherwise the defaults come with a
// message for the user. No lock is taken here, so escribir_cambios acquires it before calling.
CargaConfig cargar_config_o_apartar(const fs::path& ruta) {
    auto cargada = ConfigUsuario::cargar(ruta);
    if (cargada) return {std::move(*cargada), {}};

    std::string aviso = "No se pudo leer la configuración: " + cargada.error().mensaje() + ".";
    // When the move succeeds the path is free and a later cargar yields defaults. When it fails
    // the unreadable file stays, and a later cargar fails again.
    if (auto aparte = velto::apartar_archivo_danado(ruta); !aparte) {
        aviso += " Tampoco se pudo apartar el archivo (" + aparte.error() + ").";
    } else {
        aviso += " El archivo se conservó como '" + aparte->string() + "' y se usan los valores por defecto.";
    }
    return {ConfigUsuario{}, std::move(aviso)};
}

namespace {

// Three-way merge, one member pointer at a time: a member goes to destino only if actual differs
// from base. With a zoom of 1.0 in both base and actual and 1.5 on disk, 1.5 stays; with the theme
// changed from Oscuro to Claro, Claro wins whatever the disk holds. Both branches are void because
// the conditional needs one type.
template <class... Campos>
void copiar_cambiados(ConfigUsuario& destino, const ConfigUsuario& base, const ConfigUsuario& actual,
                      Campos... campos) {
    ((base.*campos != actual.*campos ? void(destino.*campos = actual.*campos) : void()), ...);
}

void aplicar_cambios(ConfigUsuario& disco, const ConfigUsuario& base, const ConfigUsuario& actual) {
    using C = ConfigUsuario;
    // A member left out of this list would be edited in memory but never reach the file through a
    // merged save. Lists are compared and replaced whole, not entry by entry.
    copiar_cambiados(disco, base, actual, &C::version, &C::tema, &C::separador_por_defecto,
                     &C::archivos_recientes, &C::max_recientes, &C::zoom_tabla, &C::mostrar_barra_filtro,
                     &C::mostrar_barra_formula, &C::mostrar_panel_perfil, &C::mostrar_barra_estado,
                     &C::acciones_rapidas, &C::funciones_recientes, &C::origen_actualizaciones,
                     &C::verificar_actualizaciones_al_inicio, &C::carpeta_plantillas_red,
                     &C::marvo_cerrar_al_abrir_app, &C::marvo_vista_inicial, &C::carpeta_trabajos_plantillas,
                     &C::funciones_red_activas, &C::servidor_red_url, &C::telemetria_red_activa,
                     &C::nombre_equipo_telemetria, &C::idioma);
}

// The key-wise write under the lock. With `apartar` an unreadable file is first moved
// aside (its notice goes to `aviso`); without, or when it cannot be moved, the write is
// refused. `reciente`, when not empty, joins the list read from the file.
std::expected<ConfigUsuario, tabro::ErrorTabla> escribir_cambios(const fs::path& ruta, const ConfigUsuario& base,
                                                                 const ConfigUsuario& actual, std::string_view reciente,
                                                                 bool apartar, std::string& aviso) {
    // Held until the function returns, so the read, the merge and the write form one step for
    // programs that take the same lock. Its constructor also creates the parent folder.
    CerrojoArchivo cerrojo(ruta);
    // Only the notice is kept, since the file is read again below. If another program has
    // meanwhile left a readable file, nothing is moved and the merge starts from that one.
    if (apartar) aviso = cargar_config_o_apartar(ruta).aviso;
    auto disco = ConfigUsuario::cargar(ruta);
    if (!disco) return std::unexpected(disco.error());
    aplicar_cambios(*disco, base, actual);
    // Added after the merge, so the entry joins the list on disk and is cut to the merged
    // max_recientes.
    if (!reciente.empty()) disco->registrar_archivo_reciente(reciente);
    if (auto r = disco->guardar(ruta); !r) return std::unexpected(r.error());
    return std::move(*disco);
}

// A path relative to the working folder would not reopen from another one.
std::string ruta_reciente_absoluta(std::string_view documento) {
    const std::string_view limpio = tabro::recortar(documento);
    if (limpio.empty()) return {};
    std::error_code ec;
    const fs::path absoluta = fs::absolute(fs::path(limpio), ec);
    // Dots are resolved in the text alone, without following links: from /home/u, "datos/../x.csv"
    // becomes "/home/u/x.csv". This gives one file one spelling for the duplicate check. If the
    // working folder cannot be obtained, the trimmed text is used as given.
    return ec ? std::string(limpio) : absoluta.lexically_normal().string();
}

}  // namespace

std::expected<ConfigUsuario, tabro::ErrorTabla> guardar_cambios_config(const fs::path& ruta, const ConfigUsuario& base,
                                                                       const ConfigUsuario& actual) {
    // Stays empty because apartar is false: an unreadable file makes the call fail and is left
    // where it is.
    std::string sin_aviso;
    return escribir_cambios(ruta, base, actual, {}, false, sin_aviso);
}

// base_ holds what was last read or written and actual_ is the copy that changes; their difference
// is what a save writes. After a failed load the error is kept and the file stays untouched until
// the first write.
SesionConfig::SesionConfig(fs::path ruta) : ruta_(std::move(ruta)) {
    auto cargada = ConfigUsuario::cargar(ruta_);
    if (cargada) {
        base_ = std::move(*cargada);
        actual_ = base_;
    } else {
        error_carga_ = std::move(cargada.error());
        apartar_antes_de_escribir_ = true;
    }
}

std::expected<void, tabro::ErrorTabla> SesionConfig::escribir(std::string_view reciente, std::string& aviso) {
    // After a failed load nothing of the file is in the base: every key that differs from
    // the defaults is this program's.
    if (apartar_antes_de_escribir_) base_ = ConfigUsuario::por_defecto();
    auto escrita = escribir_cambios(ruta_, base_, actual_, reciente, apartar_antes_de_escribir_, aviso);
    // Cleared whatever the result, so one failed load causes one attempt to set the file aside. If
    // it could not be moved, later writes are still refused because cargar fails again.
    apartar_antes_de_escribir_ = false;
    if (!escrita) return std::unexpected(std::move(escrita.error()));
    // Taking the merged result brings in changes made by other programs. With base_ equal to
    // actual_ again, the next save writes only newer edits. After a failed write actual_ keeps its
    // edits for another try.
    actual_ = *escrita;
    base_ = std::move(*escrita);
    return {};
}

std::expected<void, tabro::ErrorTabla> SesionConfig::guardar() {
    std::string aviso;
    return escribir({}, aviso);
}

// Discards edits in actual_ that were not saved. If the file cannot be read, the session stays as
// it was, including any earlier load error.
std::expected<void, tabro::ErrorTabla> SesionConfig::recargar() {
    auto cargada = ConfigUsuario::cargar(ruta_);
    if (!cargada) return std::unexpected(std::move(cargada.error()));
    base_ = std::move(*cargada);
    actual_ = base_;
    error_carga_.reset();
    apartar_antes_de_escribir_ = false;
    return {};
}

// Returns a notice for the user, empty when there is nothing to tell. The write also carries any
// other pending edits in actual_.
std::string SesionConfig::registrar_reciente(std::string_view documento) {
    const std::string absoluta = ruta_reciente_absoluta(documento);
    if (absoluta.empty() || es_documento_puente(absoluta)) return {};
    std::string aviso;
    if (auto r = escribir(absoluta, aviso); !r) {
        // Keeps the entry in memory after a failed write. base_ does not have it, so the next save
        // sees the list as changed and writes it.
        actual_.registrar_archivo_reciente(absoluta);
        if (!aviso.empty()) aviso += ' ';
        aviso += "No se pudo guardar la configuración: " + r.error().mensaje() + ".";
    }
    return aviso;
}

// Appends the notice to estado after a space, keeping a message already there.
void SesionConfig::registrar_reciente(const fs::path& documento, std::string& estado) {
    const std::string aviso = registrar_reciente(tabro::ruta_como_texto(documento));
    if (aviso.empty()) return;
    if (!estado.empty()) estado += ' ';
    estado += aviso;
}

}  // namespace velto
