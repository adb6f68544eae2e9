// The control centre's state: start-up and the command line, the shared configuration's
// keys this window writes, telemetry events, programs and recents started through the
// launcher, templates and the save-as-template window, documentation and packages, and
// what the sections recorded, applied after each is drawn.
#include "marvo_ui/app.hpp"

#include <malloc.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "ui/editor_plantilla.hpp"
#include "ui/vista_paquetes.hpp"
#include "ui/vista_telemetria.hpp"
#include "velto_servicios/crash.hpp"
#include "velto_servicios/lanzador.hpp"

namespace marvo_ui {

namespace {

// Turns what the drawn sections ask for into actions on the control centre's state. Each
// aplicar_solicitudes method reads one section's requests and calls the methods that do the work,
// and most of these report through fijar_estado, where a later message replaces an earlier one.
// Settings are changed in config and written by guardar_config_centro. File dialogs are answered
// in a later frame: pedir_dialogo tags the request and atender_dialogos acts on the answer by that
// tag. Derived data, such as the filtered templates and the packages view's memory, has to be
// renewed or invalidated whenever its source changes.
constexpr std::array<std::string_view, kNumSecciones> kNombresSeccion = {
    "Aplicaciones", "Recientes", "Plantillas", "Documentacion",
    "Telemetria",   "Actualizaciones", "Paquetes", "Configuracion",
};

// Text of blanks alone counts as not set: "  " gives none. The result is a view, so use it while
// the text it came from still lives.
std::optional<std::string_view> no_vacio(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    if (t.empty()) return std::nullopt;
    return t;
}

// A label in Spanish, one in English, and a key that is the same in both languages.
constexpr std::array<AyudaRapida, 6> kAyudasRapidas = {{
    {"¿Qué app usar?", "Which app?", "guia_que_app_usar"},
    {"Pareto 80/20", "Pareto 80/20", "pareto"},
    {"Margen y baja rotación", "Margin & slow movers", "margen"},
    {"Tiempo, flujos y carga", "Timeline, flows & loading", "guia_tiempo_flujos_y_carga"},
    {"Manual de Tabro", "Tabro manual", "tabro"},
    {"Manual de Rivel", "Rivel manual", "rivel"},
}};

}  // namespace

// Acts on the whole process; main calls it before the application object exists.
void devolver_memoria_al_liberar() {
    // A fixed trim threshold also fixes the mapping threshold at its start value: large
    // blocks get mappings of their own, given back when freed, and a heap's free top past
    // 1 MiB is trimmed.
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
}

std::span<const AyudaRapida> ayudas_rapidas() { return kAyudasRapidas; }

// Uses the enumeration's value as the index, so kNombresSeccion must keep the order of Seccion.
std::string_view nombre_seccion(Seccion s) { return kNombresSeccion[static_cast<std::size_t>(s)]; }

// The inverse of nombre_seccion, used for the configured first section. The comparison is exact,
// and an unknown or empty name gives Aplicaciones, so a mistyped setting still starts the window.
Seccion seccion_por_nombre(std::string_view nombre) {
    for (std::size_t i = 0; i < kNombresSeccion.size(); ++i)
        if (kNombresSeccion[i] == nombre) return static_cast<Seccion>(i);
    return Seccion::Aplicaciones;
}

// Unknown arguments are skipped without a message, and a repeated "--tema" keeps the last topic. A
// "--tema" at the end, with no value after it, is ignored too.
ArgumentosCentro leer_argumentos(std::span<const std::string> argumentos) {
    ArgumentosCentro a;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& arg = argumentos[i];
        if (arg == "--ayuda" || arg == "--docs") {
            a.documentacion = true;
        } else if (arg == "--tema" && i + 1 < argumentos.size()) {
            // Takes the next argument whatever it looks like and steps over it: "--tema --docs"
            // gives the topic "--docs" and leaves documentacion false.
            a.tema = argumentos[++i];
        }
    }
    return a;
}

// paquetes is built from entorno_paquetes. Members are initialised in the order the class declares
// them, so entorno_paquetes must stay declared before paquetes.
AppCentro::AppCentro(std::span<const std::string> argumentos, std::optional<fs::path> ruta_config,
                     std::optional<marvo::EntornoPaquetes> entorno)
    : config(ruta_config ? std::move(*ruta_config) : velto::ruta_config_usuario()),
      entorno_paquetes(entorno ? std::move(*entorno) : marvo::EntornoPaquetes::actual()),
      paquetes(marvo::EstadoPaquetes::nuevo(entorno_paquetes)) {
    velto::fijar_idioma_global(config->idioma);
    if (ingles()) estado = "Control centre ready.";
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();

    // Set before recargar_galeria, which reads it to find the personal templates.
    carpeta_personal = marvo::carpeta_plantillas_personales();
    recargar_galeria();
    recargar_documentacion();
    changelog.id = "CHANGELOG.md";
    changelog.titulo = "CHANGELOG.md";
    changelog.categoria = marvo::CategoriaDocumento::Manuales;
    changelog.contenido = marvo::cargar_changelog();
    vigilar_crashes();
    ruta_log_telemetria_ = tabro::ruta_como_texto(velto::ruta_telemetria_local());

    texto_servidor = config->servidor_red_url;
    texto_origen_actualizaciones = config->origen_actualizaciones;

    // The first section: the documentation centre for help, else the configured one.
    const ArgumentosCentro args = leer_argumentos(argumentos);
    // The configured section comes first so that the arguments can override it. A "--tema" alone
    // also opens the documentation, even when its text is blank.
    seccion = seccion_por_nombre(config->marvo_vista_inicial);
    if (args.documentacion || args.tema) seccion = Seccion::Documentacion;
    // Searches biblioteca, so the documentation must be loaded by now. A blank topic opens the
    // section with nothing selected.
    if (args.tema && !tabro::recortar(*args.tema).empty()) {
        documento_seleccionado = marvo::buscar_documento_por_tema(biblioteca, *args.tema);
    }

    // Also fills eventos, since registrar_evento_centro reads the local log back after writing.
    registrar_evento_centro(kNombreCentro, "inicio_sesion", "Centro de control iniciado");
    if (config->verificar_actualizaciones_al_inicio && no_vacio(config->origen_actualizaciones)) verificar_version();
}

AppCentro::~AppCentro() = default;

velto::PaletaSuite AppCentro::paleta() const { return velto::PaletaSuite::para_tema(config->tema); }

// Scales the theme's base background from 0–255 to 0–1, so 51 becomes 0.2. The alpha is fixed at
// opaque whatever the palette holds.
std::array<float, 4> AppCentro::color_limpieza() const {
    const velto::ColorRgba c = paleta().fondo_base;
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, 1.0f};
}

void AppCentro::fijar_estado(std::string texto) { estado = std::move(texto); }

// On failure the error is already in the status text when this returns false. A caller with a
// message of its own must check the result first, or it would cover the error. The change in
// memory is not undone.
bool AppCentro::guardar_config_centro() {
    if (auto r = config.guardar(); !r) {
        fijar_estado(fmt::format(fmt::runtime(tr("No se pudo guardar configuración: {}", "The settings could not be saved: {}")),
                                 r.error().mensaje()));
        return false;
    }
    return true;
}

// Reads the log again after each event so that the telemetry section shows it without a manual
// reload. That costs one read of the local log per event.
void AppCentro::registrar_evento_centro(std::string_view modulo, std::string_view accion, std::string_view detalle) {
    velto::registrar_evento_telemetria(modulo, accion, detalle, *config);
    eventos = velto::leer_telemetria_local();
}

// ---- programs, recents and documents

bool AppCentro::lanzar_programa(std::string_view id_modulo, std::optional<std::string> documento) {
    // A view into documento, which lives until this method returns, so it holds for the launch
    // below.
    std::optional<std::string_view> argumento;
    if (documento) argumento = *documento;
    // A failed launch stops here: no event is recorded and the window is not asked to close.
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, id_modulo, argumento); !r) {
        fijar_estado(r.error());
        return false;
    }
    // The identifier stands in for the name when the module table has no entry for it.
    std::string nombre(id_modulo);
    for (const velto::ModuloSuite& m : velto::tabla_modulos())
        if (m.id == id_modulo) nombre = std::string(m.nombre);
    // The detail keeps the identifier and not the display name, for example "velto_tabro
    // (/ruta/hoja.vtbr)".
    registrar_evento_centro(kNombreCentro, "lanzar_modulo",
                            documento ? fmt::format("{} ({})", id_modulo, *documento) : std::string(id_modulo));
    fijar_estado(documento ? fmt::format(fmt::runtime(tr("{} iniciado con '{}'.", "{} started with '{}'.")), nombre, *documento)
                           : fmt::format(fmt::runtime(tr("{} iniciado.", "{} started.")), nombre));
    // Just raises a flag; this method does not close the window itself, so its caller can still
    // finish, as abrir_plantilla does.
    if (config->marvo_cerrar_al_abrir_app) cerrar_pedido = true;
    return true;
}

void AppCentro::abrir_reciente(const std::string& ruta) {
    std::error_code ec;
    // With the error code the check does not throw. A path that cannot be examined gives false and
    // is treated like a missing document.
    if (!fs::exists(fs::path(ruta), ec)) {
        // Marks the entry at once, without waiting for the next revisar_recientes, and not twice.
        // The entry itself stays in the configuration until quitar_reciente removes it.
        if (!reciente_falta(ruta)) recientes_que_faltan_.push_back(ruta);
        fijar_estado(fmt::format(fmt::runtime(tr("El documento ya no existe: '{}'.", "The document no longer exists: '{}'.")),
                                 ruta));
        return;
    }
    // The file decides which program opens it; lanzar_programa reports the outcome.
    const velto::TipoModuloSuite tipo = velto::modulo_para_archivo(fs::path(ruta));
    lanzar_programa(velto::id_programa(tipo), ruta);
}

// The configuration is reloaded before the entry is erased, so the removal applies to the list as
// it was last saved, not to the copy this window read earlier.
void AppCentro::quitar_reciente(const std::string& ruta) {
    (void)config.recargar();
    std::erase(config->archivos_recientes, ruta);
    std::erase(recientes_que_faltan_, ruta);
    // Keeps the save error on screen in place of the success message below.
    if (!guardar_config_centro()) return;
    fijar_estado(fmt::format(fmt::runtime(tr("'{}' ya no figura en los documentos recientes.",
                                             "'{}' is no longer among the recent documents.")),
                             tabro::nombre_archivo_unicode(fs::path(ruta)).value_or(ruta)));
}

// Checks the disk again when the list of recents has changed or a second has passed. In between it
// returns at once, so calling it in each frame does not query the disk each time.
void AppCentro::revisar_recientes() {
    const auto ahora = std::chrono::steady_clock::now();
    // Compares with the list as it was last checked, so an added or removed entry is noticed
    // without waiting for the second. The steady clock is not affected by changes to the system
    // time.
    if (recientes_revisados_ == config->archivos_recientes && ahora - hora_recientes_ < std::chrono::seconds(1)) return;
    recientes_revisados_ = config->archivos_recientes;
    hora_recientes_ = ahora;
    recientes_que_faltan_.clear();
    for (const std::string& r : recientes_revisados_) {
        std::error_code ec;
        if (!fs::exists(fs::path(r), ec)) recientes_que_faltan_.push_back(r);
    }
}

// Answers from the last check and does not touch the disk.
bool AppCentro::reciente_falta(std::string_view ruta) const {
    return std::ranges::find(recientes_que_faltan_, ruta) != recientes_que_faltan_.end();
}

void AppCentro::abrir_plantilla(const marvo::PlantillaGaleria& plantilla) {
    // Stays empty when the setting is blank, which leaves the choice of folder to
    // crear_copia_de_trabajo.
    std::optional<fs::path> carpeta_trabajos;
    if (auto t = no_vacio(config->carpeta_trabajos_plantillas)) carpeta_trabajos = fs::path(std::string(*t));
    // What opens is a working copy, so edits do not go into the template. If the copy cannot be
    // made, nothing is launched and nothing is added to the recents.
    auto copia = marvo::crear_copia_de_trabajo(plantilla, std::nullopt, carpeta_trabajos);
    if (!copia) {
        fijar_estado(std::move(copia.error()));
        return;
    }
    const std::string texto = tabro::ruta_como_texto(*copia);
    // The recent entry first: a window that closes after the launch keeps it too.
    const std::string aviso = config.registrar_reciente(texto);
    // lanzar_programa writes its own status, so a warning from saving the recent entry is shown
    // afterwards and replaces the "started" text. If the launch fails, its error stays instead.
    if (lanzar_programa(plantilla.id_modulo, texto) && !aviso.empty()) fijar_estado(aviso);
}

// The name is read after recargar_galeria has replaced galeria, so the argument must not refer to
// an element of that vector. responder_eliminar_plantilla passes a copy of its own.
void AppCentro::eliminar_plantilla(const marvo::PlantillaGaleria& plantilla) {
    if (auto r = marvo::eliminar_plantilla_personal(carpeta_personal, plantilla); !r) {
        fijar_estado(std::move(r.error()));
        return;
    }
    recargar_galeria();
    fijar_estado(fmt::format(fmt::runtime(tr("Plantilla '{}' eliminada.", "Template '{}' deleted.")), plantilla.nombre));
}

void AppCentro::responder_eliminar_plantilla(bool eliminar) {
    std::optional<marvo::PlantillaGaleria> p = std::move(plantilla_por_eliminar);
    // A moved-from optional still holds a value, so it needs the reset to end the pending
    // question. This happens for either answer.
    plantilla_por_eliminar.reset();
    if (eliminar && p) eliminar_plantilla(*p);
}

// instalar_programa and mostrar_guia each change the section, so if both were requested the
// guide's would remain.
void AppCentro::aplicar_solicitudes_aplicaciones(const SolicitudesAplicaciones& s) {
    if (s.lanzar) lanzar_programa(*s.lanzar);
    if (s.instalar) instalar_programa(*s.instalar);
    if (s.guia) mostrar_guia(*s.guia);
}

void AppCentro::aplicar_solicitudes_recientes(const SolicitudesRecientes& s) {
    if (s.abrir) abrir_reciente(*s.abrir);
    if (s.quitar) quitar_reciente(*s.quitar);
}

// Installs nothing by itself: it marks the program in the packages state and shows that section,
// where the user still has to apply the selection.
void AppCentro::instalar_programa(std::string_view id_modulo) {
    marvo::marcar_modulo_para_instalar(paquetes, id_modulo);
    vista_paquetes.invalidar();
    seccion = Seccion::Paquetes;
}

void AppCentro::mostrar_guia(std::string_view tema) {
    // A topic without a document keeps the previous selection; the section changes either way.
    if (auto i = marvo::buscar_documento_por_tema(biblioteca, tema)) documento_seleccionado = *i;
    seccion = Seccion::Documentacion;
}

// ---- gallery

void AppCentro::recargar_galeria() {
    carpeta_suite = marvo::buscar_carpeta_plantillas_suite();
    // red is a view into carpeta_red, which therefore has to outlive the loading call. A blank
    // setting leaves it empty, meaning no network folder.
    std::optional<std::string_view> red;
    const std::string carpeta_red = std::string(tabro::recortar(config->carpeta_plantillas_red));
    if (!carpeta_red.empty()) red = carpeta_red;
    fijar_galeria(marvo::cargar_galeria_plantillas(carpeta_suite, carpeta_personal, red));
}

// Replace the gallery through here. textos_galeria_ matches galeria index by index, and the raised
// version makes plantillas_visibles filter again even when the filters have not changed.
void AppCentro::fijar_galeria(std::vector<marvo::PlantillaGaleria> plantillas) {
    galeria = std::move(plantillas);
    textos_galeria_.clear();
    textos_galeria_.reserve(galeria.size());
    for (const marvo::PlantillaGaleria& p : galeria) textos_galeria_.push_back(marvo::TextosBusquedaPlantilla::de(p));
    ++version_galeria_;
}

// Returns positions in galeria, kept until the key changes. The reference is to a member that a
// later call may refill, so do not hold it across a change of filter or gallery.
const std::vector<std::size_t>& AppCentro::plantillas_visibles() {
    // Holds whatever the result depends on: the gallery's version, both filters and the search
    // text in its search form. A new filter has to be added here too, or the old list would be
    // returned.
    ClaveFiltro clave{version_galeria_, filtro_categoria, filtro_modulo,
                      marvo::clave_busqueda_plantillas(busqueda_galeria)};
    if (clave == clave_filtro_) return visibles_;
    visibles_.clear();
    for (std::size_t i = 0; i < galeria.size(); ++i) {
        if (marvo::coincide_filtro_textos(galeria[i], textos_galeria_[i], clave.categoria, clave.modulo,
                                          clave.busqueda))
            visibles_.push_back(i);
    }
    // Moved after the loop, because the loop still reads the filters from it.
    clave_filtro_ = std::move(clave);
    return visibles_;
}

std::vector<marvo::OpcionDocumentoEnBlanco> AppCentro::documentos_en_blanco_visibles() const {
    using F = marvo::FiltroCategoriaPlantilla;
    // Blank documents appear under the "all" and "blank" categories and give way to any search
    // text. A search of spaces counts as none.
    if (filtro_categoria != F::Todas && filtro_categoria != F::EnBlanco) return {};
    if (!tabro::recortar(busqueda_galeria).empty()) return {};
    return marvo::filtrar_documentos_en_blanco(filtro_modulo);
}

void AppCentro::aplicar_solicitudes_plantillas(const SolicitudesPlantillas& s) {
    if (s.lanzar) lanzar_programa(*s.lanzar);
    if (s.usar) abrir_plantilla(*s.usar);
    // Just opens the question. The deletion waits for respuesta_eliminar, which arrives with a
    // later answer.
    if (s.eliminar) pedir_eliminar_plantilla(*s.eliminar);
    if (s.respuesta_eliminar) responder_eliminar_plantilla(*s.respuesta_eliminar);
}

void AppCentro::guardar_nueva_plantilla() {
    marvo::EstadoNuevaPlantilla& n = nueva_plantilla;
    auto r = marvo::guardar_como_plantilla_personal(carpeta_personal,
                                                    fs::path(std::string(tabro::recortar(n.ruta_origen))), n.nombre,
                                                    n.categoria, n.descripcion, n.miniatura);
    // The window stays open with what was typed, so the user can correct it and save again.
    if (!r) {
        fijar_estado(std::move(r.error()));
        return;
    }
    recargar_galeria();
    // Switches to the personal templates, where the new one belongs. The module filter and the
    // search text are left as they were.
    filtro_categoria = marvo::FiltroCategoriaPlantilla::MisPlantillas;
    fijar_estado(fmt::format(
        fmt::runtime(tr("Plantilla '{}' guardada en Mis Plantillas.", "Template '{}' saved to My Templates.")), r->nombre));
    // Name and description are cleared for the next use; the source path, category and thumbnail
    // are kept.
    n.abierto = false;
    n.nombre.clear();
    n.descripcion.clear();
}

// ---- documentation

void AppCentro::recargar_documentacion() {
    biblioteca = marvo::cargar_biblioteca_documentos();
    // Indices change with the library: the selection goes.
    documento_seleccionado.reset();
    visor_docs.invalidar();
}

void AppCentro::aplicar_solicitudes_documentacion(const SolicitudesDocumentacion& s) {
    if (s.recargar) recargar_documentacion();
    if (s.lanzar) lanzar_programa(*s.lanzar);
}

void AppCentro::recargar_changelog() {
    // The changelog is held apart from biblioteca, so this leaves the selected document alone. The
    // viewer is invalidated because the text under the same identifier may have changed.
    changelog.contenido = marvo::cargar_changelog();
    visor_changelog.invalidar();
    fijar_estado(tr("CHANGELOG.md recargado.", "CHANGELOG.md reloaded."));
}

// ---- packages

void AppCentro::abrir_asistente() {
    auto r = marvo::abrir_asistente_modificacion(paquetes, entorno_paquetes);
    const bool exito = r.has_value();
    std::string texto = exito ? std::move(*r) : std::move(r.error());
    // Copies the text, which the status line then takes by move; swapping the two lines would
    // leave this message without its text.
    paquetes.mensaje = marvo::MensajePaquetes{exito, texto};
    fijar_estado(std::move(texto));
}

void AppCentro::refrescar_paquetes() {
    paquetes.refrescar();
    fijar_estado(tr("Estado de módulos instalados actualizado.", "Installed module status refreshed."));
}

void AppCentro::aplicar_paquetes() {
    const marvo::MensajePaquetes m = marvo::aplicar_cambios_paquetes(paquetes, entorno_paquetes);
    // A failed or partial application is reported to the user but leaves no telemetry event.
    if (m.exito) registrar_evento_centro(kNombreCentro, "modificar_paquetes", m.texto);
    fijar_estado(m.texto);
}

// The state and the ticks are brought up to date before aplicar_paquetes, so requests that arrive
// together are applied with the new selection.
void AppCentro::aplicar_solicitudes_paquetes(const marvo::SolicitudesPaquetes& p) {
    if (p.refrescar) refrescar_paquetes();
    if (p.restablecer) marvo::restablecer_seleccion(paquetes);
    if (p.marcar_completa) marvo::marcar_suite_completa(paquetes);
    if (p.elegir_carpeta) pedir_dialogo(DialogoPendiente::CarpetaPaquete, marvo::peticion_carpeta_paquete(ingles()));
    if (p.aplicar) aplicar_paquetes();
    if (p.asistente) abrir_asistente();
    // Any action may change what the source search found. The folder dialog is still open at this
    // point, so atender_dialogos invalidates again when its answer arrives.
    if (p.alguna()) vista_paquetes.invalidar();
}

// ---- telemetry

void AppCentro::recargar_telemetria() {
    eventos = velto::leer_telemetria_local();
    num_crashes = velto::listar_reportes_fallo().size();
    fijar_estado(tr("Catálogo local de telemetría actualizado.", "Local telemetry catalogue refreshed."));
}

void AppCentro::limpiar_historial() {
    // If clearing fails, eventos keeps showing the old history. On success the log is read again,
    // so the list reflects the file.
    if (auto r = velto::limpiar_telemetria_local(); !r) {
        fijar_estado(std::move(r.error()));
        return;
    }
    eventos = velto::leer_telemetria_local();
    fijar_estado(tr("Historial local de telemetría limpiado.", "Local telemetry history cleared."));
}

// Just opens the dialog. The file gets the events held when the answer arrives, which may include
// some recorded in the meantime.
void AppCentro::exportar_telemetria() {
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.titulo = tr("Exportar telemetría local de Suite Velto", "Export Suite Velto local telemetry");
    p.nombre_propuesto = "telemetria_velto_local.csv";
    p.filtros = {{tr("Archivo CSV", "CSV file"), {"csv"}}};
    pedir_dialogo(DialogoPendiente::ExportarTelemetria, std::move(p));
}

// Lists the reports when the folder's modification time differs from the last one seen, and
// otherwise keeps num_crashes. A folder that cannot be read counts as having no time, so its
// appearing or vanishing is a change too.
void AppCentro::vigilar_crashes() {
    std::error_code ec;
    const fs::file_time_type hora = fs::last_write_time(velto::carpeta_reportes_fallo(), ec);
    const std::optional<fs::file_time_type> actual = ec ? std::nullopt : std::optional(hora);
    // Two reports written close together can leave the same folder time. For two seconds after a
    // change the count is therefore repeated: a change at 10.0 s is still recounted at 11.9 s.
    const bool reciente = actual && fs::file_time_type::clock::now() - *actual < std::chrono::seconds(2);
    if (actual == hora_crashes_ && !reciente) return;
    hora_crashes_ = actual;
    num_crashes = velto::listar_reportes_fallo().size();
}

void AppCentro::abrir_carpeta_crashes() {
    const fs::path carpeta = velto::carpeta_reportes_fallo();
    std::error_code ec;
    // Creates the folder if there has been no report yet, so there is something to open.
    fs::create_directories(carpeta, ec);
    // A failure to open the folder is not shown.
    (void)velto::abrir_ruta_o_url(tabro::ruta_como_texto(carpeta));
}

void AppCentro::fijar_telemetria_red(bool activa) {
    // Takes effect in memory at once and stays so if saving fails; the status then shows the save
    // error.
    config->telemetria_red_activa = activa;
    if (guardar_config_centro()) fijar_estado(std::string(marvo::texto_cambio_telemetria_red(activa, ingles())));
}

void AppCentro::aplicar_solicitudes_telemetria(const marvo::SolicitudesTelemetria& p) {
    if (p.filtro_modulo) filtro_modulo_telemetria = *p.filtro_modulo;
    if (p.telemetria_red) fijar_telemetria_red(*p.telemetria_red);
    if (p.ir_configuracion) seccion = Seccion::Configuracion;
    if (p.actualizar_equipos) consultar_resumen_red();
    if (p.enviar_pulso) enviar_pulso();
    if (p.recargar) recargar_telemetria();
    if (p.exportar_csv) exportar_telemetria();
    // Raises the question. The history is cleared when respuesta_limpiar comes back as true.
    if (p.limpiar_historial) limpieza_por_confirmar = true;
    if (p.abrir_crashes) abrir_carpeta_crashes();
    if (p.respuesta_limpiar) {
        // Either answer closes the question, before the clearing runs and whether or not it
        // succeeds.
        limpieza_por_confirmar = false;
        if (*p.respuesta_limpiar) limpiar_historial();
    }
}

// The pointers lead into this object's members, so the input is meant for the frame being drawn
// and must not be kept past a new pulse or summary.
marvo::EntradaVistaTelemetria AppCentro::entrada_telemetria() const {
    marvo::EntradaVistaTelemetria e;
    e.eventos = eventos;
    e.filtro_modulo = filtro_modulo_telemetria;
    e.funciones_red_activas = config->funciones_red_activas;
    e.telemetria_red_activa = config->telemetria_red_activa;
    e.servidor_red_url = config->servidor_red_url;
    e.ruta_log = ruta_log_telemetria_;
    e.num_crashes = num_crashes;
    // Null while there is no result yet, which the view can tell apart from a failed one.
    e.ultimo_pulso = ultimo_pulso ? &*ultimo_pulso : nullptr;
    e.resumen_red = resumen_red ? &*resumen_red : nullptr;
    e.preguntar_limpiar = limpieza_por_confirmar;
    e.ingles = ingles();
    return e;
}

// ---- settings and dialogs

void AppCentro::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    guardar_config_centro();
}

// Changes no language itself: it saves the one already in config and announces it.
void AppCentro::idioma_cambiado() {
    if (!guardar_config_centro()) return;
    fijar_estado(std::string(ingles() ? kIdiomaIngles : kIdiomaEspanol));
}

void AppCentro::fijar_idioma(velto::Idioma idioma) {
    config->idioma = idioma;
    // The configuration and the process-wide language must agree, so both are set before saving.
    // If saving fails, the new language stays in use for this session.
    velto::fijar_idioma_global(idioma);
    guardar_config_centro();
}

void AppCentro::aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s) {
    if (s.alternar_tema) alternar_tema();
    if (s.idioma_cambiado) idioma_cambiado();
}

void AppCentro::aplicar_solicitudes_configuracion(const SolicitudesConfiguracion& s) {
    if (s.guardar) guardar_config_centro();
    if (s.idioma) fijar_idioma(*s.idioma);
    if (s.recargar_galeria) recargar_galeria();
    if (s.probar_conexion) probar_conexion();
    if (s.verificar) verificar_version();
    if (s.exportar_manifiesto) exportar_plantilla_manifiesto();
    if (s.usar_servidor) usar_servidor_como_origen();
}

void AppCentro::elegir_origen_plantilla() {
    pedir_dialogo(DialogoPendiente::OrigenPlantilla, marvo::peticion_archivo_origen(ingles()));
}

void AppCentro::aplicar_solicitudes_editor_plantilla(const marvo::SolicitudesEditorPlantilla& p) {
    if (p.examinar) elegir_origen_plantilla();
    if (p.guardar) guardar_nueva_plantilla();
    // Hides the window and leaves its fields as they are.
    if (p.cancelar) nueva_plantilla.abierto = false;
}

void AppCentro::pedir_dialogo(DialogoPendiente tag, velto::PeticionDialogo peticion) {
    // Without a dialog provider the request is dropped without a message.
    if (!dialogos) return;
    // The tag travels with the request and comes back in the answer, where atender_dialogos turns
    // it back into a DialogoPendiente.
    peticion.etiqueta = static_cast<int>(tag);
    dialogos->pedir(std::move(peticion));
}

void AppCentro::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    // Covers both no answer yet and a cancelled dialog, which brings no path. Neither changes
    // anything.
    if (!r || !r->ruta) return;
    const fs::path ruta = *r->ruta;
    switch (static_cast<DialogoPendiente>(r->etiqueta)) {
        case DialogoPendiente::ExportarTelemetria:
            if (auto e = velto::exportar_telemetria_csv(eventos, ruta); !e) {
                fijar_estado(std::move(e.error()));
            } else {
                fijar_estado(fmt::format(fmt::runtime(tr("Telemetría local exportada en '{}'.", "Local telemetry exported to '{}'.")),
                                         tabro::ruta_como_texto(ruta)));
            }
            break;
        case DialogoPendiente::PlantillaManifiesto: {
            // Uses the update source as it reads in the text field now, which may not be saved in
            // the configuration yet.
            const std::string texto =
                velto::guardar_plantilla_manifiesto(velto::kVersionSuite, texto_origen_actualizaciones);
            if (auto e = tabro::escribir_archivo_atomico(ruta, texto); !e) {
                fijar_estado(fmt::format(fmt::runtime(tr("No se pudo guardar plantilla version.json: {}",
                                                         "The version.json template could not be saved: {}")),
                                         e.error().mensaje()));
            } else {
                fijar_estado(fmt::format(fmt::runtime(tr("Plantilla version.json guardada en '{}'.",
                                                         "version.json template saved to '{}'.")),
                                         tabro::ruta_como_texto(ruta)));
            }
            break;
        }
        case DialogoPendiente::OrigenPlantilla:
            // Receives both fields by name, since choosing a file can fill in the template's name
            // as well as its path.
            marvo::aplicar_archivo_origen(ruta, nueva_plantilla.ruta_origen, nueva_plantilla.nombre);
            break;
        case DialogoPendiente::CarpetaPaquete:
            marvo::aplicar_carpeta_paquete(paquetes, ruta);
            // What the view remembers belongs to the previous source folder.
            vista_paquetes.invalidar();
            break;
    }
}

}  // namespace marvo_ui
