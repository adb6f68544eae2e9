// The automation window's state (AppFlujos) and its actions: opening and saving documents,
// the background jobs and what their results install, exports, script compilation and the
// frame. Actions draw nothing, so tests call them directly; the views in src/ui record
// requests that the state applies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "rivel_ui/indice_flujo.hpp"
#include "rivel_ui/lienzo.hpp"
#include "rivel_ui/nodos.hpp"
#include "rivel_ui/previas.hpp"
#include "rivel_ui/trabajos.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_rivel_core/ejecucion_tarea.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/lote.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_rivel_core/programador.hpp"
#include "velto_rivel_core/script.hpp"
#include "velto_rivel_core/tareas.hpp"
#include "tabro_engine/depurador.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace rivel_ui {

namespace fs = std::filesystem;

// The views' request records (solicitudes.hpp).
enum class ComandoCromo : std::uint8_t;
struct SolicitudesBarraTitulo;
struct SolicitudesBarraHerramientas;
struct SolicitudesBarraZoom;
struct SolicitudesBienvenida;
struct SolicitudesPanelPasos;
struct SolicitudesConexion;
struct SolicitudesInspector;
struct SolicitudesPestanaScript;
struct SolicitudesPestanaLaboratorio;
struct SolicitudesPestanaLotes;
struct SolicitudesProgramador;
struct SolicitudesVentanas;

inline constexpr std::string_view kEstadoInicial =
    "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.";
inline constexpr std::string_view kEjecucionDescartada =
    "Ejecución descartada: el flujo o sus datos cambiaron mientras se ejecutaba.";
inline constexpr std::string_view kFormulaLaboratorio = "=SI([Cantidad] > 0, REDONDEAR([Cantidad] * [Precio], 2), 0)";

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int { Abrir = 1, GuardarFlujo, ExportarCsv, ExportarExcel, ExportarReceta, EnlazarTabla };

// The folder and file dialogs of the batch tab and of the task editor; their tags follow
// the window's own.
enum class DialogoProgramador : int {
    CarpetaEntradaLote = 100,
    CarpetaSalidaLote,
    DatosTarea,
    FlujoTarea,
    CarpetaSalidaTarea,
    PlantillaTarea,
    RespaldoTarea,
};

// The tabs of the work area, in tab-bar order.
enum class Pestana : std::uint8_t { Diagrama = 0, Script = 1, Laboratorio = 2, Lotes = 3, Programador = 4 };

// The file-name stem for a flow name: trimmed, every character but ASCII letters, digits
// and '-' made '_', "flujo_velto" when nothing is left.
std::string nombre_archivo_flujo(std::string_view nombre);
// Microseconds as milliseconds with two decimals ("1234.57").
std::string texto_milisegundos(std::uint64_t duracion_us);
// The last path component when it is valid text, else `alternativa`.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa);

class AppFlujos : public velto::PartesPrograma {
public:
    // `documento`: the first command-line argument, opened by its kind. `ruta_config` and
    // `ruta_catalogo`: where the user configuration and the task catalogue live (the
    // suite's places when none; tests give their own).
    explicit AppFlujos(std::optional<std::string> documento, std::optional<fs::path> ruta_config = std::nullopt,
                       std::optional<fs::path> ruta_catalogo = std::nullopt);
    ~AppFlujos();
    AppFlujos(const AppFlujos&) = delete;
    AppFlujos& operator=(const AppFlujos&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    std::array<float, 4> color_fondo() const;
    // Polls the job once and installs its final message; true when the job ended in this
    // call, with or without a result.
    bool atender_trabajo() override;
    void instalar_mensaje_trabajo(ResultadoTrabajo mensaje);
    // Applies an answered file dialog.
    void atender_dialogos() override;
    // This frame's global keys: F1, Escape, and one shortcut while no text field has the
    // keyboard.
    void atender_teclado() override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool preguntando() const override { return cierre.preguntando() || reemplazo.preguntando(); }
    void abrir_soltado(const fs::path& ruta) override { abrir_documento(ruta); }
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void preguntar_reemplazo(const velto::PaletaSuite& paleta) override;
    void tras_dialogos() override { atender_reemplazo_tras_guardar(); }

    // ---- the views' requests, each record applied right after its view was drawn
    void aplicar_solicitudes_barra_titulo(const SolicitudesBarraTitulo& solicitudes, velto::ContextoVentana& ventana);
    void aplicar_solicitudes_barra_herramientas(const SolicitudesBarraHerramientas& solicitudes);
    void aplicar_solicitudes_barra_zoom(const SolicitudesBarraZoom& solicitudes);
    void aplicar_comando_cromo(ComandoCromo comando);
    void aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& solicitudes);
    void aplicar_solicitudes_panel_pasos(const SolicitudesPanelPasos& solicitudes);
    void aplicar_solicitudes_inspector(const SolicitudesInspector& solicitudes);
    void aplicar_solicitudes_pestana_script(const SolicitudesPestanaScript& solicitudes);
    void aplicar_solicitudes_pestana_laboratorio(const SolicitudesPestanaLaboratorio& solicitudes);
    void aplicar_solicitudes_ventanas(const SolicitudesVentanas& solicitudes);

    // ---- documents
    void abrir_documento(const fs::path& ruta);
    void abrir_archivo_dialogo();
    // To `ruta_flujo`, or through the save dialog when the flow has no file yet.
    void guardar_flujo();
    void guardar_flujo_como();
    void guardar_flujo_en(const fs::path& ruta);
    // Without `ruta` the save dialog asks first.
    void exportar_resultado_csv(std::optional<fs::path> ruta = std::nullopt);
    void exportar_resultado_excel(std::optional<fs::path> ruta = std::nullopt);
    void exportar_receta_vrcp(std::optional<fs::path> ruta = std::nullopt);
    // The script text into a new flow; false (diagnostics kept) when it has errors.
    bool compilar_script();
    // The script text from the flow.
    void regenerar_script();
    // The result table of the last run, else the input table, else none.
    const tabro::TablaDatos* tabla_actual() const;
    // The preview panel looks at the selected node's outputs: their previews are asked for
    // when the last run did not keep them.
    void mirar_previa_seleccionada();

    // ---- jobs (each refused silently while another job runs)
    void ejecutar_flujo_en_segundo_plano(std::optional<std::size_t> hasta);
    void ejecutar_hasta_seleccion();
    void abrir_libro_excel(const fs::path& ruta, std::optional<std::string> hoja);
    void cargar_datos_en_segundo_plano(const fs::path& ruta);
    // The flow over every admitted file of the batch options' input folder.
    void procesar_carpeta_en_segundo_plano();
    void enviar_tabla_a_modulo(std::string_view id_programa, std::string_view nombre);

    // ---- replacing a modified flow
    // What waits for the answer to the unsaved-changes question: a flow or recipe file, or
    // one of the two examples.
    struct ReemplazoPendiente {
        std::optional<fs::path> documento;
        bool demo_ramas = false;
    };
    // The answer: save first (through the save dialog when the flow has no file), discard
    // the changes, or keep the flow and open nothing.
    void responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta);
    // After the dialogs: a replacement waiting for its save goes on once the save is done.
    void atender_reemplazo_tras_guardar();

    // ---- examples: the sample table and flow installed and run at once
    void cargar_demo_basico();
    void cargar_demo_ramas();

    // ---- other commands
    void guardar_catalogo_tareas();
    void alternar_tema();
    void lanzar_programa(std::string_view id);
    void abrir_ayuda();
    // A change made to the flow on the diagram: marks it modified, regenerates the script
    // and makes a running job's result outdated.
    void marcar_flujo_cambiado();
    // Any other change of the flow's nodes, links or places: the views' index is made again.
    void diagrama_cambiado() { ++revision_diagrama; }
    // The views' index of the flow, brought up to date with it first.
    const IndiceFlujo& indice() const;
    // The window's close, asked about while the flow has unsaved changes.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;

    // ---- scheduling: the batch tab's folders, the task list and the task editor's requests
    // (every change of the catalogue is saved at once).
    void pedir_dialogo_programador(DialogoProgramador dialogo);
    void aplicar_dialogo_programador(DialogoProgramador dialogo, const fs::path& ruta);
    // Numbered by the first number no task's scheduler line uses.
    void nueva_tarea();
    // The selected task, unless it is the last one left; its crontab line goes with it.
    void eliminar_tarea();
    void seleccionar_tarea(std::size_t indice);
    // The selected task (its index clamped to the last); none while the catalogue is empty.
    rivel::TareaProgramadaRivel* tarea_actual();
    void aplicar_solicitudes_programador(const SolicitudesProgramador& solicitudes);
    void aplicar_solicitudes_pestana_lotes(const SolicitudesPestanaLotes& solicitudes);
    // "Ejecutar ahora y generar reporte": the selected task run as a job.
    void ejecutar_tarea_en_segundo_plano();
    void instalar_tarea_ejecutada(MensajeTrabajo::Tarea& mensaje);

    // ---- diagram: node operations (an id not in the flow, or a move past either end, does nothing)
    // Exchanges the node with its neighbour `desplazamiento` places away (-1 up, +1 down).
    void mover_nodo(std::string_view id, int desplazamiento);
    // A copy titled "<title> (copia)", unconnected, at the end of the list, selected.
    void duplicar_nodo(std::string_view id);
    void eliminar_nodo(std::string_view id);
    // Removes the node's links only; the script is left as it was.
    void desconectar_nodo(std::string_view id);
    // A step node of kind 0 to 11 (the step palette's order) from the current table's columns.
    void agregar_paso_receta(std::uint8_t tipo);
    // An advanced block from the current table's columns, after the selected node.
    void agregar_bloque_avanzado(TipoBloqueAvanzado tipo);
    // The node canvas of the diagram tab (zoom, fit, scroll area, cards, wires and zoom bar),
    // with `color_cable` for wires that have no colour of their own.
    void mostrar_lienzo(const velto::PaletaSuite& paleta, velto::ColorRgba color_cable);
    // One frame's canvas requests, in their fixed order.
    void aplicar_solicitudes_lienzo(SolicitudesLienzo solicitudes);

    // ---- the "Pasos" panel: palette, step sequence and linked tables
    // A palette entry as a new node after the selected one, selected: basic step 0 to 11,
    // advanced block 0 to 7 (out of range: nothing).
    void agregar_paso_paleta(std::size_t indice);
    void agregar_bloque_paleta(std::size_t indice);
    // Every link replaced by the chain entry -> nodes in list order, with a status text.
    void conectar_flujo_automaticamente();
    // The first node with the id enabled or disabled.
    void alternar_habilitado(std::string_view id);
    // The node one place up (-1) or down (+1) in the list; out of range: nothing.
    void mover_paso(std::string_view id, int desplazamiento);
    void quitar_tabla_enlazada(std::size_t indice);
    // Asks for a table file and links it under the alias field's name, loaded by a job.
    void enlazar_tabla();
    void enlazar_tabla_desde(const fs::path& ruta);
    void instalar_tabla_enlazada(MensajeTrabajo::TablaEnlazada mensaje);
    // The inspector's edited copy back in place of the node with its id (dropped when none).
    void reemplazar_nodo(rivel::NodoRivel copia);
    // The inspector's connection section, applied to the node `id`.
    void aplicar_solicitudes_conexion(const std::string& id, const SolicitudesConexion& solicitudes);
    // The lab formula step by step on the current table's row `fila_laboratorio` (the last
    // row past the end; no row on a table without rows), with the linked tables.
    void evaluar_formula_laboratorio();

    // ---- the formula laboratory: its formula added to the flow as a node that follows the
    // last one, selected, with the diagram tab shown
    // A calculated column named after the name field, trimmed ("Calculada" when blank), of
    // the chosen type.
    void inyectar_columna_laboratorio();
    void inyectar_filtro_laboratorio();

    // ---- state (field order and first values as the window starts)
    velto::EstadoSplash splash;
    // The "run up to" node index of the last finished run.
    std::optional<std::size_t> ultima_ejecucion_hasta;
    std::optional<tabro::ResultadoDepuracion> resultado_laboratorio;
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    rivel::CatalogoTareasRivel catalogo_tareas;
    std::optional<fs::path> ruta_proyecto;
    std::optional<fs::path> ruta_flujo;
    std::optional<fs::path> ruta_datos;
    std::optional<fs::path> libro_pendiente;
    std::optional<std::pair<std::string, rivel::PuertoSalida>> conexion_pendiente;
    std::optional<rivel::ResumenLote> resultado_lote;
    std::optional<rivel::ResultadoEjecucion> resultado;
    // The previews of the last run's nodes within their budget, and those made again.
    PreviasNodos previas;
    // The cards the canvas showed in its last frame.
    std::vector<std::string> nodos_a_la_vista;
    // The nodes whose card or port the pointer held, or whose menu was open, in the canvas's
    // last frame: their areas are laid out in the next one even off the view.
    std::vector<std::string> nodos_en_uso_lienzo;
    // The last "run task now" of the programmer view.
    std::optional<rivel::ResultadoEjecucionTarea> resultado_tarea;
    std::optional<tabro::ProyectoVtbr> proyecto;
    // The shared user configuration: `config->tema`, the recent files and so on.
    velto::SesionConfig config;
    std::string mensaje_estado{kEstadoInicial};
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::vector<std::string> hojas_libro;
    rivel::FlujoVrvl flujo = rivel::FlujoVrvl::nuevo();
    std::string texto_script;
    std::vector<rivel::ErrorScript> mensajes_script;
    std::string formula_laboratorio{kFormulaLaboratorio};
    std::string busqueda_catalogo;
    std::string columna_laboratorio = "ColumnaCalculada";
    rivel::OpcionesLote opciones_lote = rivel::OpcionesLote::nuevas();
    std::string alias_tabla_enlazada = "Catalogo";
    std::optional<tabro::TablaDatos> tabla_entrada;
    std::optional<std::string> hoja_actual;
    std::optional<std::string> nodo_seleccionado;
    // The programmer view's state: the scheduler's answer about the selected task, and
    // the selected task.
    std::optional<std::string> estado_windows;
    std::size_t fila_laboratorio = 0;
    std::size_t tarea_seleccionada = 0;
    float zoom = 1.0f;
    bool mostrar_consola_error = false;
    bool mostrar_pasos = true;
    bool mostrar_inspector = true;
    bool mostrar_previa = true;
    bool ampliar = false;
    std::array<bool, 3> paneles_guardados{true, true, true};
    bool encuadrar_pendiente = false;
    // The canvas scrolls back to its top-left corner on the next frame (a new flow, a fit).
    bool lienzo_al_origen = false;
    bool mostrar_atajos = false;
    bool mostrar_bienvenida = true;
    bool mostrar_selector_hoja = false;
    bool modificado = false;
    bool mostrar_bloques_avanzados = false;
    bool script_editado = false;
    velto::MarcoPrograma marco;
    Pestana pestana = Pestana::Diagrama;
    // The port new nodes attach after; none: the first free one.
    std::optional<rivel::PuertoSalida> puerto_seleccionado;
    tabro::TipoColumna tipo_columna_laboratorio = tabro::TipoColumna::Numero;
    // The preview panel: 0 the preview, 1 the console; the output port shown (none: the
    // node's main output).
    std::uint8_t subpestana_previa = 0;
    std::optional<rivel::PuertoSalida> puerto_previa;

    // Raised by every change of the flow or of its input data: a run made from an older
    // generation is not installed.
    std::uint64_t generacion = 0;
    // Raised by every change of the flow's nodes, links or places (diagrama_cambiado).
    std::uint64_t revision_diagrama = 0;
    velto::CierreVentana cierre;
    velto::ReemplazoDocumento<ReemplazoPendiente> reemplazo;
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    fs::path ruta_catalogo;
    // Sizes of the side panels and of the preview panel, kept while the window lives.
    float ancho_panel_pasos = 268.0f;
    float ancho_panel_inspector = 316.0f;
    float alto_panel_previa = 210.0f;
    // Scheduling and preview: how crontab is run (tests give a fake), how a produced file
    // or folder is opened (xdg-open; tests record it) and the program path cron starts.
    rivel::EjecutorCrontab ejecutor_crontab = rivel::ejecutor_crontab_del_sistema();
    std::function<std::expected<void, std::string>(const fs::path&)> abrir_externo =
        velto::abrir_con_aplicacion_predeterminada;
    std::optional<fs::path> programa_cron = velto::ruta_programa_actual();
    float ancho_lista_tareas = 275.0f;

private:
    mutable IndiceFlujo indice_;
    velto::AccionesReemplazo<ReemplazoPendiente> acciones_reemplazo();
    // Runs the pending script edit's compilation where an action needs it first; false
    // when the script has errors.
    bool compilar_edicion_pendiente();
    void pedir_dialogo(DialogoPendiente dialogo);
    void exportar_tabla(FormatoExportacion formato, std::optional<fs::path> ruta);
    void abrir_proyecto_en_segundo_plano(const fs::path& ruta);
    void instalar_flujo(rivel::FlujoVrvl nuevo);
    void abrir_documento_confirmado(const fs::path& ruta);
    void instalar_demo(bool ramas);
    // A new flow or new input data: the last run no longer matches them.
    void descartar_resultado();
};

// ---- scheduling and preview: the preview's ports and title, the task list's operations
// and the requests of the task editor (no drawing).
struct PuertoPrevia {
    rivel::PuertoSalida puerto = rivel::PuertoSalida::Principal;
    std::uint64_t filas = 0;  // of the port's whole table
};
struct VistaPrevia {
    std::string titulo;
    const tabro::TablaDatos* tabla = nullptr;
    // The node's output is being made again: "Calculando..." stands for the table.
    bool calculando = false;
};
// "Out", "Sí", "No", "A", "B", "Otro".
std::string_view etiqueta_puerto_previa(rivel::PuertoSalida puerto);
// The output ports of the selected node in the last run, with their row counts.
std::vector<PuertoPrevia> puertos_previa(const AppFlujos& app);
// `puerto_previa` when the selected node has it, else its first port.
std::optional<rivel::PuertoSalida> puerto_previa_actual(const AppFlujos& app);
VistaPrevia titulo_y_tabla_previa(const AppFlujos& app, std::optional<rivel::PuertoSalida> puerto);

}  // namespace rivel_ui
