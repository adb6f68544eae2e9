// The report designer's window state (AppReportes) and its commands. Commands draw
// nothing, so tests call them directly; the panels record requests that the state applies
// once each panel is drawn (solicitudes.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dossa_ui/trabajos.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_dossa_core/asistente.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_dossa_core/demo.hpp"
#include "velto_dossa_core/modelo.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace dossa_ui {

namespace fs = std::filesystem;

// The fourteen colours every panel draws with, chosen each frame by the interface theme.
using PaletaDiseno = velto::PaletaSuite;

// The views' request records (solicitudes.hpp).
enum class ComandoBarra : std::uint8_t;
struct SolicitudesBarraSuperior;
struct SolicitudesBarraHerramientas;
struct SolicitudesInicio;
struct SolicitudesPanelDocumento;
struct SolicitudesInspector;
struct SolicitudesEditorCodigo;
struct SolicitudesVistaPrevia;
struct SolicitudesAsistente;
struct SolicitudesEstilo;
struct SolicitudesSelectorHoja;
struct SolicitudesConfirmaciones;

inline constexpr std::string_view kEstadoInicial =
    "Listo. Abre datos, un proyecto .vtbr, una plantilla .vdss o carga un demo.";
inline constexpr std::string_view kTextoEspera = "Espera a que termine la tarea en curso.";

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int {
    Abrir = 1,
    GuardarPlantilla,
    ExportarPdf,
    ExportarHtml,
    ExportarExcel,
    ExportarLatex,
    ExportarMarkdown,
    ExportarPaquete,  // a folder
};

// The title with every character that is not an ASCII letter, digit or "-" replaced by "_".
std::string nombre_archivo_seguro(std::string_view texto);
// The base of the file names proposed for saving and exporting: the trimmed title made
// safe, "reporte_velto" when nothing remains.
std::string nombre_base_archivo(std::string_view titulo);

// The ten-row sample table of the demo.
using dossa::tabla_demo;

// The column count of a table on the sheet, counted over its rows once.
struct ColumnasTablaHoja {
    const void* filas = nullptr;  // the rows it was counted over
    std::size_t cuantas_filas = 0;
    std::size_t columnas = 0;
};

// What the preview keeps between frames, by the table's id on the sheet: the scroll of each
// table too wide for the toolkit's tables, shown in the grid, and each table's column count,
// forgotten when the report is compiled again.
struct EstadoVistaPrevia {
    std::unordered_map<std::string, velto::EstadoGrid> rejillas;
    std::unordered_map<std::string, ColumnasTablaHoja> columnas_tablas;
};

class AppReportes : public velto::PartesPrograma {
public:
    // `ruta_inicial`: the document named on the command line. `ruta_config_usuario`:
    // where the user configuration lives (the suite's place when none, tests give their own).
    static std::unique_ptr<AppReportes> nueva(std::optional<std::string> ruta_inicial,
                                              std::optional<fs::path> ruta_config_usuario = std::nullopt);
    explicit AppReportes(std::optional<fs::path> ruta_config_usuario = std::nullopt);
    ~AppReportes();
    AppReportes(const AppReportes&) = delete;
    AppReportes& operator=(const AppReportes&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    std::array<float, 4> color_fondo() const;
    // Compiles the template over the table when `recompilar` is set.
    void recompilar_si_hace_falta();
    // Polls the job once and handles its result; true when the job ended in this call.
    bool atender_trabajo() override;
    void aplicar_resultado_trabajo(ResultadoTrabajo resultado);
    // Keyboard shortcuts of this frame; at most one fires.
    void atajos_teclado();
    // Applies an answered file dialog.
    void atender_dialogos() override;
    // The window's close, asked about while the template has unsaved changes.
    void atender_cierre(velto::ContextoVentana& ventana, const PaletaDiseno& paleta) override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override { return velto::color_modulo(velto::TipoModuloSuite::Dossa); }
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool preguntando() const override {
        return cierre.preguntando() || reemplazo.preguntando() || salida_pendiente.has_value();
    }
    void atender_teclado() override { atajos_teclado(); }
    void abrir_soltado(const fs::path& ruta) override { abrir_ruta(ruta); }
    void preparar_cuadro(velto::ContextoVentana&) override { recompilar_si_hace_falta(); }
    void dibujar_programa(velto::ContextoVentana& ventana, const PaletaDiseno& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    // The "Cambios sin guardar" question over a template file or a new report held while
    // the template has unsaved edits; after the dialogs, a replacement waiting for its save.
    void preguntar_reemplazo(const PaletaDiseno& paleta) override;
    void tras_dialogos() override;

    // ---- the views' requests, each record applied right after its view was drawn
    void aplicar_comando_barra(ComandoBarra comando);
    void aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& solicitudes,
                                            velto::ContextoVentana& ventana);
    void aplicar_solicitudes_barra_herramientas(const SolicitudesBarraHerramientas& solicitudes);
    void aplicar_solicitudes_inicio(const SolicitudesInicio& solicitudes);
    void aplicar_solicitudes_panel_documento(const SolicitudesPanelDocumento& solicitudes);
    void aplicar_solicitudes_inspector(const SolicitudesInspector& solicitudes);
    void aplicar_solicitudes_editor_codigo(const SolicitudesEditorCodigo& solicitudes);
    void aplicar_solicitudes_vista_previa(const SolicitudesVistaPrevia& solicitudes);
    void aplicar_solicitudes_asistente(const SolicitudesAsistente& solicitudes);
    void aplicar_solicitudes_estilo(const SolicitudesEstilo& solicitudes);
    void aplicar_solicitudes_selector_hoja(const SolicitudesSelectorHoja& solicitudes);
    void aplicar_solicitudes_confirmaciones(const SolicitudesConfirmaciones& solicitudes);

    // ---- opening tables and templates
    void abrir_con_dialogo();
    void abrir_ruta(const fs::path& ruta);
    void cargar_hoja(const fs::path& libro, std::optional<std::string> hoja);
    // The answer to the question asked before a template file or a new report replaces a
    // template with unsaved edits (reemplazo): save first, lose the edits, or keep them.
    void responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta);
    void instalar_tabla(tabro::TablaDatos tabla, bool conservar_plantilla);

    // ---- exports, template saving and hand-off (without `ruta`, a save dialog asks)
    void exportar_pdf(std::optional<fs::path> ruta = std::nullopt);
    void exportar_html(std::optional<fs::path> ruta = std::nullopt);
    void exportar_excel(std::optional<fs::path> ruta = std::nullopt);
    void exportar_latex(std::optional<fs::path> ruta = std::nullopt);
    void exportar_markdown(std::optional<fs::path> ruta = std::nullopt);
    // `carpeta`: where the four files go.
    void exportar_paquete(std::optional<fs::path> carpeta = std::nullopt);
    // Without `como` and with a known path, saves there at once; else asks for a path
    // (or uses `ruta` when given).
    void guardar_plantilla(bool como, std::optional<fs::path> ruta = std::nullopt);
    // Hands the current table to another program through the bridge document.
    void enviar_a_modulo(std::string_view id_modulo, std::string_view nombre);
    // "<etiqueta> exportado en '<archivo>'" with the output actions' summary. Output
    // actions of a template read from a file that copy outside the export's folder wait
    // for the user's answer (salida_pendiente) the first time.
    void anunciar_exportacion(const fs::path& ruta, std::string_view etiqueta, const dossa::ReporteCompilado& reporte);
    // The answer to the question about the output actions: run them now, or leave them.
    void confirmar_acciones_salida(bool ejecutar);
    // What the HTML export may read besides the report: the logo, when the user chose it.
    dossa::OpcionesHtml opciones_html() const { return {.logo_confirmado = logo_confiable}; }

    // ---- sample data, new report, wizard
    void cargar_demo();
    // The welcome screen's new report: asked about over unsaved edits of the template.
    void pedir_nuevo_reporte();
    void nuevo_reporte();
    void abrir_asistente();
    // Applies the wizard's answers to a new template (the wizard window's last step).
    void generar_desde_asistente();

    // ---- block commands (section list, inspector, code editor)
    dossa::BloqueReporte nuevo_bloque(std::uint32_t tipo);
    void agregar_bloque(std::uint32_t tipo);
    void insertar_bloque_despues(std::string_view id, std::uint32_t tipo);
    void duplicar_bloque(std::string_view id);
    void eliminar_bloque(std::string_view id);
    void fijar_modo_codigo(bool activo);
    void generar_codigo_desde_bloques();

    // ---- other commands of the bars
    void alternar_tema();
    void lanzar_programa(std::string_view id);
    void abrir_ayuda();
    // Marks the template changed: title mark and a new compilation.
    void marcar_modificada();

    // ---- state
    velto::EstadoSplash splash;
    std::optional<tabro::ProyectoVtbr> proyecto;
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    // The shared user configuration: `config->tema` and so on.
    velto::SesionConfig config;
    dossa::AsistenteReporte asistente;
    std::string acento_hex;
    std::string mensaje_estado{kEstadoInicial};
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::vector<std::string> hojas_libro;
    dossa::PlantillaVdss plantilla;
    std::optional<tabro::TablaDatos> tabla;
    std::optional<fs::path> ruta_proyecto;
    std::optional<fs::path> ruta_plantilla;
    std::optional<fs::path> ruta_datos;
    std::optional<std::string> hoja_actual;
    std::optional<fs::path> libro_pendiente;
    std::optional<std::string> bloque_seleccionado;
    std::optional<dossa::ReporteCompilado> reporte_compilado;
    std::uint64_t paso_asistente = 0;
    bool mostrar_panel_secciones = true;
    bool mostrar_inspector = true;
    bool mostrar_atajos = false;
    bool asistente_abierto = false;
    bool mostrar_estilo = false;
    bool selector_hoja_abierto = false;
    bool plantilla_modificada = false;
    bool recompilar = false;
    velto::MarcoPrograma marco;
    velto::CierreVentana cierre;

    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    // What replaces the template with unsaved edits once the question lets it: a template
    // file, or the blank new report when none.
    struct ReemplazoPendiente {
        std::optional<fs::path> plantilla;
    };
    velto::ReemplazoDocumento<ReemplazoPendiente> reemplazo;
    // An export whose output actions wait for the user's answer.
    struct SalidaPendiente {
        fs::path ruta;
        std::string etiqueta;
        dossa::ReporteCompilado reporte;
    };
    std::optional<SalidaPendiente> salida_pendiente;
    // False from reading a template file until the user lets its output actions write
    // outside the export's folder.
    bool acciones_salida_confirmadas = true;
    // False from reading a template file until the user picks its logo with "Elegir
    // logo...": only then does the HTML export read that file into the page.
    bool logo_confiable = true;

    // Widths of the side panels, kept while the window lives.
    float ancho_secciones = 275.0f;
    float ancho_inspector = 295.0f;
    // What compiling learnt about the table (profiles, groupings), for the next compilation.
    dossa::CacheCompilacion cache_compilacion;
    EstadoVistaPrevia vista_previa;

    // True, with the waiting text in `mensaje_estado`, while a job runs.
    bool rechazar_si_ocupado();
    // Starts a job on the worker with the overlay's title and first detail. An exception
    // that escapes the body ends the job with its text.
    void iniciar_trabajo(std::string titulo, std::string detalle, std::function<void(EmisorDossa&)> cuerpo);

    // Asks for a file dialog; the answer comes back through atender_dialogos.
    void pedir_dialogo(DialogoPendiente dialogo);

private:
    // Reads a template file and makes it current, whatever the edits of the current one.
    void abrir_plantilla(const fs::path& ruta);
    velto::AccionesReemplazo<ReemplazoPendiente> acciones_reemplazo();
    // The exports that run as jobs (PDF, HTML, Excel, LaTeX), told apart by their dialog.
    void exportar_en_trabajo(DialogoPendiente dialogo, std::optional<fs::path> ruta);
    void atender_dialogo(DialogoPendiente dialogo, fs::path ruta);
};

}  // namespace dossa_ui
