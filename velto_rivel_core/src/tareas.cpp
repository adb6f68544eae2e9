// The scheduled-task catalogue: the task record's members and its variant names, the document
// read and written by the suite's JSON reader, and the catalogue's loads and locked, atomic
// saves shared by the window and the runs cron starts.
#include "velto_rivel_core/tareas.hpp"

#include <array>
#include <system_error>

#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/archivo_compartido.hpp"
#include "velto_servicios/plataforma.hpp"

namespace rivel {

namespace json = tabro::json;
namespace fs = std::filesystem;

namespace {

using T = TareaProgramadaRivel;

// Indexed by the enumerator's integer value in nombre_variante, and also the list
// json::leer_nombre matches against, so the order must follow the enum and the spelling is part of
// the saved file. Renaming an entry makes catalogues already on disk unreadable.
constexpr std::array<std::string_view, 5> kNombresFrecuencia{"Manual", "CadaHora", "Diaria", "Semanal", "Mensual"};
constexpr std::array<std::string_view, 4> kNombresFormato{"PdfNativo", "HtmlOffline", "ExcelMultiHoja", "Markdown"};
// Parallel to kNombresFormato: one FormatoSalidaTarea value indexes both, so position 2 gives
// "ExcelMultiHoja" there and "xlsx" here. A new format needs an entry in both arrays at the same
// position.
constexpr std::array<std::string_view, 4> kExtensiones{"pdf", "html", "xlsx", "md"};
constexpr std::string_view kCorreoEjemplo = "reportes@vudivvelto.example";

// Pairs a reader and a writer for one enum member of the task record. Both ends rest on
// kNombresFrecuencia, so a value written as "Diaria" comes back as the same enumerator.
struct FormatoFrecuencia {
    static bool leer(json::Lector& l, FrecuenciaTarea& f) { return identificar_frecuencia_tarea(l, f); }
    static void escribir(json::Escritor& e, FrecuenciaTarea f) { e.cadena(nombre_variante(f)); }
};
struct FormatoEstilo {
    static bool leer(json::Lector& l, dossa::EstiloPlantillaReporte& v) { return identificar_estilo_reporte(l, v); }
    static void escribir(json::Escritor& e, dossa::EstiloPlantillaReporte v) { e.cadena(dossa::nombre_variante(v)); }
};
struct FormatoSalidaDeTarea {
    static bool leer(json::Lector& l, FormatoSalidaTarea& f) { return identificar_formato_salida(l, f); }
    static void escribir(json::Escritor& e, FormatoSalidaTarea f) { e.cadena(nombre_variante(f)); }
};

// Ties the JSON keys to the task's members. Only id and nombre are marked required, so a document
// without the other keys can still load. The position of an entry is what identificar_campo_tarea
// returns: "id" is 0 and "frecuencia" is 3, so inserting a field in the middle shifts the indices
// after it.
constexpr json::CampoDe<T> kCamposTarea[] = {
    json::campo<&T::id>("id", json::kRequerido),
    json::campo<&T::nombre>("nombre", json::kRequerido),
    json::campo<&T::activa>("activa"),
    json::campo<&T::frecuencia, FormatoFrecuencia>("frecuencia"),
    json::campo<&T::hora_hhmm>("hora_hhmm"),
    json::campo<&T::dia_semana>("dia_semana"),
    json::campo<&T::dia_mes>("dia_mes"),
    json::campo<&T::ruta_datos_entrada>("ruta_datos_entrada"),
    json::campo<&T::ruta_flujo_vrvl>("ruta_flujo_vrvl"),
    json::campo<&T::vincular_dossa>("vincular_dossa"),
    json::campo<&T::ruta_plantilla_vdss>("ruta_plantilla_vdss"),
    json::campo<&T::estilo_reporte, FormatoEstilo>("estilo_reporte"),
    json::campo<&T::formato_reporte, FormatoSalidaDeTarea>("formato_reporte"),
    json::campo<&T::titulo_reporte>("titulo_reporte"),
    json::campo<&T::carpeta_salida>("carpeta_salida"),
    json::campo<&T::nombre_base_salida>("nombre_base_salida"),
    json::campo<&T::carpeta_respaldo>("carpeta_respaldo"),
    json::campo<&T::generar_borrador_eml>("generar_borrador_eml"),
    json::campo<&T::correo_destino>("correo_destino"),
    json::campo<&T::correo_asunto>("correo_asunto"),
    json::campo<&T::ultima_ejecucion>("ultima_ejecucion"),
    json::campo<&T::ultimo_resultado>("ultimo_resultado"),
    json::campo<&T::ultimo_archivo_generado>("ultimo_archivo_generado"),
};
constexpr json::RegistroDe<T> kRegistroTarea{"TareaProgramadaRivel", kCamposTarea};

// Reading goes through the public leer_lista_tareas, which comes back to kRegistroTarea for each
// element; writing walks the same record table by hand between the array brackets, so both
// directions share one field list.
struct FormatoTareas {
    static bool leer(json::Lector& l, std::vector<T>& v) { return leer_lista_tareas(l, v); }
    static void escribir(json::Escritor& e, const std::vector<T>& v) {
        e.abrir_arreglo();
        for (const T& t : v) json::escribir_registro(e, kRegistroTarea, t);
        e.cerrar_arreglo();
    }
};

constexpr json::CampoDe<CatalogoTareasRivel> kCamposCatalogo[] = {
    json::campo<&CatalogoTareasRivel::version>("version", json::kRequerido),
    json::campo<&CatalogoTareasRivel::tareas, FormatoTareas>("tareas", json::kRequerido),
};
constexpr json::RegistroDe<CatalogoTareasRivel> kRegistroCatalogo{"CatalogoTareasRivel", kCamposCatalogo};

// Prefers the private temporary folder and falls back to the system one. The error_code overload
// does not throw for a missing temporary folder but returns an empty path, which leaves the
// relative name "VudivVelto_Reportes".
std::string carpeta_reportes_por_defecto() {
    auto temporal = velto::carpeta_temporal_privada();
    std::error_code ec;
    const fs::path base = temporal ? *temporal : fs::temp_directory_path(ec);
    return (base / "VudivVelto_Reportes").string();
}

// A blank path means "not set" and is returned untouched, since resolving it would turn it into a
// location under the current folder. Otherwise, with /srv/velto as current folder,
// "datos/../ventas.csv" becomes "/srv/velto/ventas.csv". Normalising is purely textual: the file
// need not exist and links are not resolved. If resolving fails, the text stays as given.
std::string absoluta(const std::string& ruta) {
    if (tabro::recortar(ruta).empty()) return ruta;
    std::error_code ec;
    const fs::path a = fs::absolute(fs::path(ruta), ec);
    return ec ? ruta : a.lexically_normal().string();
}

// Keeps an absent path absent; a present one goes to the string overload, which is the exact match
// for *ruta, so this does not call itself.
std::optional<std::string> absoluta(const std::optional<std::string>& ruta) {
    if (!ruta) return ruta;
    return absoluta(*ruta);
}

// The file as it stands: none when it does not exist; the reason when it cannot be read.
struct LecturaDisco {
    bool existe = false;
    std::optional<CatalogoTareasRivel> catalogo;
    std::string error;
};

LecturaDisco leer_disco(const fs::path& ruta) {
    LecturaDisco r;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as an existing file, as does
    // a path whose status cannot be determined. Both then surface as a read error instead of
    // passing for a missing catalogue that may be freely replaced.
    r.existe = fs::symlink_status(ruta, ec).type() != fs::file_type::not_found;
    if (!r.existe) return r;
    auto texto = tabro::leer_archivo_utf8(ruta);
    if (!texto) {
        r.error = texto.error().mensaje();
        return r;
    }
    auto catalogo = CatalogoTareasRivel::deserializar(*texto);
    if (!catalogo) {
        r.error = "Error al procesar JSON: " + catalogo.error().texto();
        return r;
    }
    r.catalogo = std::move(*catalogo);
    return r;
}

}  // namespace

std::string_view nombre_variante(FrecuenciaTarea f) { return kNombresFrecuencia[static_cast<std::size_t>(f)]; }
std::string_view nombre_variante(FormatoSalidaTarea f) { return kNombresFormato[static_cast<std::size_t>(f)]; }
std::string_view extension_salida(FormatoSalidaTarea f) { return kExtensiones[static_cast<std::size_t>(f)]; }

std::string hora_hhmm_por_defecto() { return "08:30"; }
std::string dia_semana_por_defecto() { return "MON"; }
std::string nombre_base_por_defecto() { return "Reporte_Velto"; }

// Members not set here keep the defaults of the type. The id is a fixed text, and searches by id
// stop at the first match, so tasks kept in one catalogue need ids of their own.
TareaProgramadaRivel TareaProgramadaRivel::nueva() {
    TareaProgramadaRivel t;
    t.id = "tarea_velto";
    t.nombre = "Nueva Tarea — Vudiv Velto";
    t.titulo_reporte = "Reporte Operativo Automatizado — Vudiv Velto";
    t.carpeta_salida = carpeta_reportes_por_defecto();
    t.generar_borrador_eml = true;
    t.correo_destino = kCorreoEjemplo;
    t.correo_asunto = "Reporte Diario Automatizado — Vudiv Velto S.A. de C.V.";
    return t;
}

TareaProgramadaRivel TareaProgramadaRivel::de_ejemplo() {
    TareaProgramadaRivel t;
    t.id = "cierre_diario_vudiv_velto";
    t.nombre = "Cierre Diario de Ventas — Vudiv Velto";
    t.titulo_reporte = "Cierre Diario de Ventas — Vudiv Velto S.A. de C.V.";
    t.carpeta_salida = carpeta_reportes_por_defecto();
    t.nombre_base_salida = "Cierre_Ventas_VudivVelto";
    t.generar_borrador_eml = true;
    t.correo_destino = kCorreoEjemplo;
    t.correo_asunto = "Cierre Diario de Ventas — Vudiv Velto";
    return t;
}

// Cron starts a run from a different working folder than the window, so a relative path would
// point elsewhere there. Works on a copy; nombre_base_salida is left alone because it is a name,
// not a path.
TareaProgramadaRivel TareaProgramadaRivel::con_rutas_absolutas() const {
    TareaProgramadaRivel t = *this;
    t.ruta_datos_entrada = absoluta(t.ruta_datos_entrada);
    t.ruta_flujo_vrvl = absoluta(t.ruta_flujo_vrvl);
    t.ruta_plantilla_vdss = absoluta(t.ruta_plantilla_vdss);
    t.carpeta_salida = absoluta(t.carpeta_salida);
    t.carpeta_respaldo = absoluta(t.carpeta_respaldo);
    return t;
}

bool leer_tarea_programada(json::Lector& l, TareaProgramadaRivel& destino) {
    return json::leer_registro(l, kRegistroTarea, destino);
}

bool leer_lista_tareas(json::Lector& l, std::vector<TareaProgramadaRivel>& destino) {
    return json::leer_lista(l, destino, leer_tarea_programada);
}

// A linear, case-sensitive search over kCamposTarea; an unknown key gives nullopt, not an error.
std::optional<std::size_t> identificar_campo_tarea(std::string_view clave) {
    for (std::size_t i = 0; i < std::size(kCamposTarea); ++i) {
        if (kCamposTarea[i].nombre == clave) return i;
    }
    return std::nullopt;
}

bool identificar_frecuencia_tarea(json::Lector& l, FrecuenciaTarea& destino) {
    return json::leer_nombre(l, kNombresFrecuencia, destino);
}

bool identificar_estilo_reporte(json::Lector& l, dossa::EstiloPlantillaReporte& destino) {
    return dossa::deserializar(l, destino);
}

bool identificar_formato_salida(json::Lector& l, FormatoSalidaTarea& destino) {
    return json::leer_nombre(l, kNombresFormato, destino);
}

// Writes key and value as a pair into an object the caller has already opened. The key literal
// repeats the one in kCamposTarea and must change together with it.
void escribir_campo_frecuencia(json::Escritor& e, FrecuenciaTarea f) {
    e.clave("frecuencia");
    FormatoFrecuencia::escribir(e, f);
}

void escribir_campo_estilo_reporte(json::Escritor& e, dossa::EstiloPlantillaReporte estilo) {
    e.clave("estilo_reporte");
    FormatoEstilo::escribir(e, estilo);
}

void escribir_campo_formato_salida(json::Escritor& e, FormatoSalidaTarea f) {
    e.clave("formato_reporte");
    FormatoSalidaDeTarea::escribir(e, f);
}

// Version 1 with a single task; cargar_catalogo hands this out when there is no catalogue it can
// use.
CatalogoTareasRivel CatalogoTareasRivel::de_ejemplo() { return {1, {TareaProgramadaRivel::de_ejemplo()}}; }

std::expected<CatalogoTareasRivel, json::ErrorJson> CatalogoTareasRivel::deserializar(std::string_view texto) {
    return json::leer_documento<CatalogoTareasRivel>(
        texto, [](json::Lector& l, CatalogoTareasRivel& c) { return json::leer_registro(l, kRegistroCatalogo, c); });
}

std::string CatalogoTareasRivel::serializar() const {
    return json::escribir_documento([this](json::Escritor& e) { json::escribir_registro(e, kRegistroCatalogo, *this); });
}

// Drops the error, so a damaged file looks the same as a missing one: both give the example
// catalogue. Use cargar_catalogo where the difference must reach the user.
CatalogoTareasRivel CatalogoTareasRivel::cargar(const fs::path& ruta) { return cargar_catalogo(ruta).catalogo; }

// Takes no lock and does not look at what is on disk. For the shared catalogue, call it while a
// CerrojoArchivo is held, as guardar_catalogo_tareas and registrar_ultima_ejecucion do; otherwise
// another process's change can be lost between its read and this write.
std::expected<void, std::string> CatalogoTareasRivel::guardar(const fs::path& ruta) const {
    if (auto r = tabro::crear_carpetas_padre(ruta); !r) {
        return std::unexpected("No se pudo crear carpeta de tareas: " + r.error().detalle);
    }
    if (auto r = tabro::escribir_archivo_atomico(ruta, serializar()); !r) {
        return std::unexpected("Error al guardar tareas programadas: " + r.error().detalle);
    }
    return {};
}

// The pointer leads into tareas: it dangles once the vector is resized or the catalogue goes away.
// With a repeated id the first task wins.
const TareaProgramadaRivel* CatalogoTareasRivel::buscar(std::string_view id) const {
    for (const TareaProgramadaRivel& t : tareas) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// Without a user configuration folder the name is relative, so two processes then share the
// catalogue only if they run from the same folder.
fs::path ruta_catalogo_tareas() {
    if (auto carpeta = velto::carpeta_config_usuario()) return *carpeta / "VudivVelto" / "VeltoTabro" / "tareas_rivel.json";
    return "velto_rivel_tareas.json";
}

// Always yields a usable catalogue. A missing file gives the example with no error; an unreadable
// one gives the example together with the reason, so the caller can warn before the example is
// taken for the user's tasks.
CatalogoCargado cargar_catalogo(const fs::path& ruta) {
    LecturaDisco disco = leer_disco(ruta);
    if (disco.catalogo) return {std::move(*disco.catalogo), std::nullopt};
    CatalogoCargado r{CatalogoTareasRivel::de_ejemplo(), std::nullopt};
    if (disco.existe) r.error = std::move(disco.error);
    return r;
}

std::expected<CatalogoTareasRivel, std::string> guardar_catalogo_tareas(const fs::path& ruta,
                                                                       const CatalogoTareasRivel& catalogo,
                                                                       bool apartar, std::string& aviso) {
    // Taken before the read and held until return, so that the comparison with the disk and the
    // write form one step against a run recording its outcome.
    velto::CerrojoArchivo cerrojo(ruta);
    LecturaDisco disco = leer_disco(ruta);
    // A file that exists but cannot be read may still hold the user's tasks, so it is replaced
    // only when apartar allows it and only after it has been moved aside.
    if (disco.existe && !disco.catalogo) {
        if (!apartar) {
            return std::unexpected("El catálogo de tareas no se pudo leer y no se sobrescribe: " + disco.error);
        }
        auto aparte = velto::apartar_archivo_danado(ruta);
        if (!aparte) {
            return std::unexpected("El catálogo de tareas no se pudo leer ni apartar (" + aparte.error() +
                                   "); no se sobrescribe.");
        }
        aviso = "No se pudo leer el catálogo de tareas (" + disco.error + "). El archivo se conservó como '" +
                aparte->string() + "'.";
    }
    // The copy is what gets returned, so the caller can take over the absolute paths and merged
    // outcomes. Tasks found only on disk are not brought back: the caller's list decides which
    // tasks exist.
    CatalogoTareasRivel escrito = catalogo;
    for (TareaProgramadaRivel& t : escrito.tareas) {
        t = t.con_rutas_absolutas();
        // A run that ended after the window loaded the catalogue keeps its outcome.
        const TareaProgramadaRivel* en_disco = disco.catalogo ? disco.catalogo->buscar(t.id) : nullptr;
        // Plain text comparison, which follows time only if the stamps sort as text. An absent
        // stamp counts as "", so a recorded run beats a task that has none, and a tie keeps the
        // caller's values. The three outcome fields move together, or the result would describe a
        // different run.
        if (en_disco && en_disco->ultima_ejecucion.value_or("") > t.ultima_ejecucion.value_or("")) {
            t.ultima_ejecucion = en_disco->ultima_ejecucion;
            t.ultimo_resultado = en_disco->ultimo_resultado;
            t.ultimo_archivo_generado = en_disco->ultimo_archivo_generado;
        }
    }
    if (auto r = escrito.guardar(ruta); !r) return std::unexpected(r.error());
    return escrito;
}

// Rereads the catalogue under the lock and changes only the outcome of one task, so edits saved
// from the window while the run was going on survive. An empty optional overwrites too and clears
// the earlier value.
std::expected<void, std::string> registrar_ultima_ejecucion(const fs::path& ruta, std::string_view id,
                                                           const std::optional<std::string>& ultima_ejecucion,
                                                           const std::optional<std::string>& ultimo_resultado,
                                                           const std::optional<std::string>& ultimo_archivo) {
    velto::CerrojoArchivo cerrojo(ruta);
    LecturaDisco disco = leer_disco(ruta);
    if (!disco.catalogo) {
        return std::unexpected(disco.existe ? "El catálogo de tareas no se pudo leer y no se sobrescribe: " + disco.error
                                            : std::string("El catálogo de tareas no existe."));
    }
    for (TareaProgramadaRivel& t : disco.catalogo->tareas) {
        if (t.id != id) continue;
        t.ultima_ejecucion = ultima_ejecucion;
        t.ultimo_resultado = ultimo_resultado;
        t.ultimo_archivo_generado = ultimo_archivo;
        return disco.catalogo->guardar(ruta);
    }
    // Reached when the task was deleted during its run; it is not recreated and nothing is
    // written.
    return std::unexpected("La tarea '" + std::string(id) + "' ya no está en el catálogo.");
}

}  // namespace rivel
