// The control centre's window state (AppCentro) and its actions: start-up and the command
// line, the eight sections, program cards and recents started through the launcher, the
// gallery with its filters and the save-as-template window, the documentation library,
// the packages state, the local telemetry, the five network job slots with their
// outcomes, the version check and the settings written key by key to the shared
// configuration. Actions draw nothing, so tests call them directly; the views in src/ui
// record requests that the state applies after each view (aplicar_solicitudes_*).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "marvo_ui/estado_vistas.hpp"
#include "marvo_ui/paquetes.hpp"
#include "marvo_ui/plantillas.hpp"
#include "marvo_ui/solicitudes.hpp"
#include "marvo_ui/visor_docs.hpp"
#include "velto_servicios/actualizaciones.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/red.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace marvo_ui {

namespace fs = std::filesystem;

inline constexpr std::string_view kNombreCentro = "Velto Marvo";

// The sections of the window, in the navigation's order; their names are the values of
// `marvo_vista_inicial`.
enum class Seccion : std::uint8_t {
    Aplicaciones,
    Recientes,
    Plantillas,
    Documentacion,
    Telemetria,
    Actualizaciones,
    Paquetes,
    Configuracion,
};
inline constexpr std::size_t kNumSecciones = 8;
// "Aplicaciones" ... "Configuracion": the configuration's word for the section.
std::string_view nombre_seccion(Seccion s);
// The section a configuration word names; "Aplicaciones" for any other text.
Seccion seccion_por_nombre(std::string_view nombre);

// The command line: "--ayuda" and "--docs" open the documentation centre, "--tema <word>"
// also selects the document of that help topic; anything else is ignored.
struct ArgumentosCentro {
    bool documentacion = false;
    std::optional<std::string> tema;
};
ArgumentosCentro leer_argumentos(std::span<const std::string> argumentos);

// A quick-help button of the applications section: its labels and the help topic (a guide
// id or a keyword) it shows in the documentation centre.
struct AyudaRapida {
    const char* es;
    const char* en;
    std::string_view tema;
};
std::span<const AyudaRapida> ayudas_rapidas();

// The two tabs of the versions section.
enum class PestanaVersiones : std::uint8_t { Versiones, ServidorLan };

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int { ExportarTelemetria = 1, PlantillaManifiesto, OrigenPlantilla, CarpetaPaquete };

// The messages several places share.
inline constexpr std::string_view kEstadoInicial = "Centro de control listo.";
inline constexpr std::string_view kIdiomaIngles = "Language set to English.";
inline constexpr std::string_view kIdiomaEspanol = "Idioma configurado en Español.";

// Called once at start-up: memory freed goes back to the system as it is freed, from every
// thread's arena. By default the allocator raises its thresholds after large blocks are
// freed and then keeps tens of MB of a replaced server catalogue (read on the job's thread)
// for good.
void devolver_memoria_al_liberar();

class AppCentro : public velto::PartesPrograma {
public:
    // `argumentos`: the command line after the program's name. `ruta_config`: the shared
    // configuration (the suite's place when none; tests give their own). `entorno`: what
    // the packages section asks of the process (tests give their own).
    explicit AppCentro(std::span<const std::string> argumentos, std::optional<fs::path> ruta_config = std::nullopt,
                       std::optional<marvo::EntornoPaquetes> entorno = std::nullopt);
    ~AppCentro();
    AppCentro(const AppCentro&) = delete;
    AppCentro& operator=(const AppCentro&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    velto::PaletaSuite paleta() const;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    // The network jobs: what they sent is applied; while one is out the frame comes back
    // kEsperaSondeoRed later.
    bool atender_trabajo() override;
    const velto::EstadoCarga* carga_programa() const override { return nullptr; }
    bool sondeando() const override { return red_en_curso_; }
    double espera_sondeo() const override;
    // While the telemetry section shows: the crash reports counted again when their folder
    // changed; while the recents show, the missing documents looked for.
    void preparar_cuadro(velto::ContextoVentana& ventana) override;
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    // A question that guards data stands: deleting a template, clearing the telemetry log.
    bool preguntando() const override { return plantilla_por_eliminar.has_value() || limpieza_por_confirmar; }
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    // The window closes after a launch (marvo_cerrar_al_abrir_app) and on the caption's close.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    std::array<float, 4> color_limpieza() const;
    bool ingles() const { return config->idioma == velto::Idioma::Ingles; }
    // The Spanish or the English text, as the interface language says.
    const char* tr(const char* es, const char* en) const { return ingles() ? en : es; }

    // ---- common operations
    void fijar_estado(std::string texto);
    // Writes the keys this window changed; on failure the status says so.
    bool guardar_config_centro();
    // Records one telemetry event and reloads the loaded list from the local log.
    void registrar_evento_centro(std::string_view modulo, std::string_view accion, std::string_view detalle);

    // ---- what the window's own views recorded (marvo_ui/solicitudes.hpp), each applied in
    // its record's order
    void aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s);
    void aplicar_solicitudes_aplicaciones(const SolicitudesAplicaciones& s);
    void aplicar_solicitudes_recientes(const SolicitudesRecientes& s);
    void aplicar_solicitudes_plantillas(const SolicitudesPlantillas& s);
    void aplicar_solicitudes_documentacion(const SolicitudesDocumentacion& s);
    void aplicar_solicitudes_actualizaciones(const SolicitudesActualizaciones& s);
    void aplicar_solicitudes_configuracion(const SolicitudesConfiguracion& s);

    // ---- programs, recents and documents
    // Starts a program alone or with a document; records "lanzar_modulo". With
    // `marvo_cerrar_al_abrir_app` the window closes after a launch that started.
    bool lanzar_programa(std::string_view id_modulo, std::optional<std::string> documento = std::nullopt);
    // The program of a recent document is the launcher's table's for its extension; a
    // document no longer there starts nothing and is marked missing.
    void abrir_reciente(const std::string& ruta);
    // Takes the document off the recent files, read again from disk first so the entries
    // other programs added meanwhile stay, and saves them.
    void quitar_reciente(const std::string& ruta);
    // Which recent documents are missing, looked at again when the list changed or a second
    // has passed (while the recents show); reciente_falta answers for the list as it is.
    void revisar_recientes();
    bool reciente_falta(std::string_view ruta) const;
    // A working copy of the template opened with its program and recorded as recent.
    void abrir_plantilla(const marvo::PlantillaGaleria& plantilla);
    void eliminar_plantilla(const marvo::PlantillaGaleria& plantilla);
    // A card's "Eliminar" asks first: the template waits for the answer, which deletes it
    // or leaves it.
    void pedir_eliminar_plantilla(const marvo::PlantillaGaleria& plantilla) { plantilla_por_eliminar = plantilla; }
    void responder_eliminar_plantilla(bool eliminar);
    // A program card's install action: ticked in the packages state, packages shown.
    void instalar_programa(std::string_view id_modulo);
    // A program card's guide: the document of its help topic, in the documentation centre.
    void mostrar_guia(std::string_view tema);

    // ---- gallery
    void recargar_galeria();
    // Replaces the list (a reload does so) and the lower-cased texts kept with it.
    void fijar_galeria(std::vector<marvo::PlantillaGaleria> plantillas);
    // The templates that pass the three filters, in list order (kept until a filter or the
    // list changes).
    const std::vector<std::size_t>& plantillas_visibles();
    // The blank-document cards shown above the templates (none unless the rule allows).
    std::vector<marvo::OpcionDocumentoEnBlanco> documentos_en_blanco_visibles() const;
    void abrir_nueva_plantilla() { nueva_plantilla.abierto = true; }
    void guardar_nueva_plantilla();
    // "Examinar...": the file picker; its answer goes through aplicar_archivo_origen.
    void elegir_origen_plantilla();
    // The editor window's requests: browse, save, cancel (or its close button).
    void aplicar_solicitudes_editor_plantilla(const marvo::SolicitudesEditorPlantilla& p);

    // ---- documentation
    // A reload drops the selection and the viewer's classification with it.
    void recargar_documentacion();
    void recargar_changelog();

    // ---- packages
    void abrir_asistente();
    void refrescar_paquetes();
    // Applies the ticks to the installation folder; the outcome goes to the status line
    // and, when it succeeded, to the "modificar_paquetes" event.
    void aplicar_paquetes();
    // The packages view's requests (its folder picker through the file dialogs); every
    // action also makes the view search the source again.
    void aplicar_solicitudes_paquetes(const marvo::SolicitudesPaquetes& p);

    // ---- telemetry
    void recargar_telemetria();
    void limpiar_historial();
    void exportar_telemetria();
    void abrir_carpeta_crashes();
    // The crash reports counted again when their folder changed since the last count (its
    // modification time moves with every report written or removed, and for two seconds
    // after a change the folder is listed every call, so a report written in the same tick
    // as a count is not missed): one look at the folder's time otherwise.
    void vigilar_crashes();
    // The check box's new value saved key by key, then the outcome in the status line.
    void fijar_telemetria_red(bool activa);
    // The telemetry view's requests: filter, network flag, jobs, export and the folders.
    void aplicar_solicitudes_telemetria(const marvo::SolicitudesTelemetria& p);
    // What the telemetry view draws from, built from this state.
    marvo::EntradaVistaTelemetria entrada_telemetria() const;

    // ---- network and versions
    void probar_conexion();
    void enviar_pulso();
    void consultar_resumen_red();
    void consultar_catalogo();
    // Trims the update-source field, stores and saves it, then starts the check (or
    // SinOrigen for a blank source).
    void verificar_version();
    void usar_servidor_como_origen();
    void exportar_plantilla_manifiesto();
    // The manifest's installer: an http(s) address in the browser, a path's folder (never
    // the file); anything else refused.
    void abrir_instalador_version();
    // "Descargar": only an http(s) address is opened.
    void descargar_direccion(std::string_view direccion);
    void abrir_portal_servidor();
    // The server tab's requests.
    void aplicar_solicitudes_servidor_lan(const marvo::SolicitudesServidorLan& p);
    // Applies what the network jobs sent; true while one is still out.
    bool atender_red();
    void aplicar_sondeo(velto::SondeoRed sondeo);

    // ---- settings
    void alternar_tema();
    // The top bar's toggle reported a switch: save and say so.
    void idioma_cambiado();
    void fijar_idioma(velto::Idioma idioma);
    void atender_dialogos() override;

    // ---- state
    velto::EstadoSplash splash;
    velto::SesionConfig config;
    std::string estado{kEstadoInicial};
    Seccion seccion = Seccion::Aplicaciones;
    bool cerrar_pedido = false;

    // gallery
    std::vector<marvo::PlantillaGaleria> galeria;
    fs::path carpeta_personal;
    std::optional<fs::path> carpeta_suite;
    marvo::FiltroCategoriaPlantilla filtro_categoria = marvo::FiltroCategoriaPlantilla::Todas;
    std::uint8_t filtro_modulo = 0;
    std::string busqueda_galeria;
    marvo::EstadoNuevaPlantilla nueva_plantilla;
    std::optional<marvo::PlantillaGaleria> plantilla_por_eliminar;

    // documentation
    std::vector<marvo::DocumentoAyuda> biblioteca;
    std::optional<std::size_t> documento_seleccionado;
    std::uint8_t filtro_documentos = marvo::kTodasLasCategorias;
    std::string busqueda_documentos;
    marvo::EstadoVisorDocs visor_docs;
    // The versions tab's change log, drawn by a viewer of its own.
    marvo::DocumentoAyuda changelog;
    marvo::EstadoVisorDocs visor_changelog;

    // packages
    marvo::EntornoPaquetes entorno_paquetes;
    marvo::EstadoPaquetes paquetes;
    marvo::EstadoVistaPaquetes vista_paquetes;

    // telemetry
    std::vector<velto::EventoTelemetria> eventos;
    std::string filtro_modulo_telemetria;
    std::size_t num_crashes = 0;  // reports in the crash folder, counted on (re)load
    // "Limpiar historial" was pressed: the log is deleted once the question is answered yes.
    bool limpieza_por_confirmar = false;

    // network: the five job slots and what they brought
    velto::TrabajosRed trabajos_red;
    std::optional<velto::ResultadoMensajeRed> ultima_prueba;
    std::optional<velto::ResultadoMensajeRed> ultimo_pulso;
    std::optional<velto::ResultadoResumenRed> resumen_red;
    std::optional<velto::ResultadoCatalogoRed> catalogo_servidor;
    marvo::EstadoVistaServidorLan vista_servidor_lan;
    std::string texto_servidor;  // the settings' server field

    // versions
    velto::EstadoVerificacionVersion estado_version;
    std::string texto_origen_actualizaciones;  // the settings' update-source field
    // The tab shown; setting it selects that tab in the next frames.
    PestanaVersiones pestana_versiones = PestanaVersiones::Versiones;
    PestanaVersiones pestana_dibujada = PestanaVersiones::Versiones;  // the tab the last frame drew

    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    velto::MarcoPrograma marco;

private:
    void pedir_dialogo(DialogoPendiente tag, velto::PeticionDialogo peticion);
    std::string servidor_normalizado() const;
    std::string ruta_log_telemetria_;  // the local log's path as text, for the telemetry view
    bool red_en_curso_ = false;        // a network job was still out at the last poll
    std::optional<fs::file_time_type> hora_crashes_;  // the crash folder's time at the last count
    // The recent files as last looked at, those of them missing, and when.
    std::vector<std::string> recientes_revisados_;
    std::vector<std::string> recientes_que_faltan_;
    std::chrono::steady_clock::time_point hora_recientes_{};

    // The gallery's lower-cased texts, and the rows listed for the last filters.
    std::vector<marvo::TextosBusquedaPlantilla> textos_galeria_;
    std::uint64_t version_galeria_ = 0;
    struct ClaveFiltro {
        std::uint64_t version = ~std::uint64_t{0};
        marvo::FiltroCategoriaPlantilla categoria = marvo::FiltroCategoriaPlantilla::Todas;
        std::uint8_t modulo = 0;
        std::string busqueda;
        friend bool operator==(const ClaveFiltro&, const ClaveFiltro&) = default;
    };
    ClaveFiltro clave_filtro_;
    std::vector<std::size_t> visibles_;
};

}  // namespace marvo_ui
