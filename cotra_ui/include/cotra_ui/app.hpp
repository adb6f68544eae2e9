// The comparison window's state (AppComparador) and its actions. Actions draw nothing, so
// tests call them directly; the views in src/ui record requests that are applied after
// they are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cotra_ui/trabajos.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_cotra_core/comparacion.hpp"  // avisos_visibles
#include "velto_cotra_core/documento.hpp"
#include "velto_cotra_core/modelo.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace cotra_ui {

namespace fs = std::filesystem;

inline constexpr std::string_view kTextoEspera = "Espera a que termine la operación en curso.";
inline constexpr std::string_view kEstadoInicial =
    "Listo. Selecciona Base A y Comparada B, abre un .vctr o carga el ejemplo.";
// Two tables holding more rows than this together are compared in a background job.
inline constexpr std::size_t kUmbralComparacion = 1500;
// Seconds without a keystroke after which a typed option is compared.
inline constexpr double kPausaEdicionOpciones = 0.4;

enum class FiltroFilas : std::uint8_t {
    Todas = 0,
    SoloDiferencias = 1,
    Identicas = 2,
    Modificadas = 3,
    SoloEnBase = 4,
    SoloEnComparada = 5,
};
std::string_view etiqueta_filtro(FiltroFilas filtro);
bool pasa_filtro_estado(FiltroFilas filtro, cotra::EstadoFila estado);

// Row visibility of the results grid: a row of `resultado` whose key, changed values or
// changed columns' names hold `busqueda` (already trimmed and lower-cased).
bool fila_visible(FiltroFilas filtro, std::string_view busqueda, const cotra::ResultadoComparacion& resultado,
                  const cotra::FilaComparada& fila);
// The search text as the grid prepares it: trimmed, Unicode lower case.
std::string preparar_busqueda(std::string_view texto);
// What a row is searched in besides its changed columns' names, lower-cased: key and the
// changed cells' values, separated by a control character no typed search holds.
std::string texto_busqueda_fila(const cotra::FilaComparada& fila);
// Per compared column of `resultado`, whether its lower-cased name holds `busqueda`: each
// name is searched once, not once per change in its column.
std::vector<char> columnas_con_busqueda(const cotra::ResultadoComparacion& resultado, std::string_view busqueda);
// A row found by the search: its text (texto_busqueda_fila) holds it, or a change of the
// row is in a column marked by columnas_con_busqueda.
bool fila_con_busqueda(std::string_view texto_fila, const cotra::FilaComparada& fila,
                       const std::vector<char>& columnas, std::string_view busqueda);

std::string describir_cambio_celda(const cotra::ResultadoComparacion& resultado, const cotra::CambioCelda& cambio);
std::string resumen_cambios_fila(const cotra::ResultadoComparacion& resultado, const cotra::FilaComparada& fila);
// Key, tab, state label, tab, summary.
std::string resumen_fila_portapapeles(const cotra::ResultadoComparacion& resultado, const cotra::FilaComparada& fila);
std::string texto_celda_columna(const tabro::TablaDatos& tabla, std::optional<std::size_t> fila,
                                std::string_view columna);
// Keeps, in order, the names present in both header lists (ASCII case ignored, no trimming).
void conservar_nombres_en_ambas(std::vector<std::string>& nombres, const std::vector<std::string>& base,
                                const std::vector<std::string>& comparada);
void quitar_nombre_sin_mayusculas(std::vector<std::string>& nombres, std::string_view nombre);
// The key column proposed for two header lists, if any.
std::optional<std::string> detectar_columna_clave(const std::vector<std::string>& base,
                                                  const std::vector<std::string>& comparada);
// The ignored-columns field: pieces split at ",", trimmed, empty ones dropped.
std::vector<std::string> dividir_columnas_ignoradas(std::string_view texto);
// The numeric tolerance held in 0..1000 (not a number gives 0).
double limitar_tolerancia(double valor);
std::string unir(const std::vector<std::string>& textos, std::string_view separador);
// Hands a text to the toolkit's clipboard.
void copiar_al_portapapeles(std::string_view texto);
// Label and colour of a row state, the same wherever a state is shown.
std::string_view etiqueta_estado_fila(cotra::EstadoFila estado);
velto::ColorRgba color_estado_fila(cotra::EstadoFila estado);
std::string_view etiqueta_decision_menu(cotra::DecisionConciliacion decision);
// The last path component when it is valid UTF-8.
std::optional<std::string> nombre_archivo_ruta(const fs::path& ruta);

// The row menu's choice of this frame.
struct AccionMenuFila {
    struct Inspeccionar {
        std::size_t fila = 0;
    };
    struct Decidir {
        cotra::DecisionConciliacion decision = cotra::DecisionConciliacion::UsarA;
        std::size_t fila = 0;
    };
    struct Filtrar {
        FiltroFilas filtro = FiltroFilas::Todas;
    };
    // The clipboard text of "Copiar clave / ID" or "Copiar resumen de fila".
    struct Copiar {
        std::string texto;
    };
    std::variant<Inspeccionar, Decidir, Filtrar, Copiar> accion;
};

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int {
    TablaBase = 1,
    TablaComparada,
    AbrirVctr,
    GuardarVctr,
    ExportarHtml,
    ExportarDiferencias,
    ExportarConciliada,
};

// The views' request records (solicitudes.hpp).
enum class ComandoBarra : std::uint8_t;
struct SolicitudesBarraSuperior;
struct SolicitudesBienvenida;
struct SolicitudesPanelLateral;
struct SolicitudesResultados;
struct SolicitudesDetalle;

class AppComparador : public velto::PartesPrograma {
public:
    // `primer_argumento` and `segundo_argumento`: the command line after the program.
    AppComparador(std::optional<fs::path> primer_argumento, std::optional<fs::path> segundo_argumento,
                  std::optional<fs::path> ruta_config_usuario = std::nullopt);
    ~AppComparador();
    AppComparador(const AppComparador&) = delete;
    AppComparador& operator=(const AppComparador&) = delete;

    // ---- commands
    // Opening a comparison and "En blanco" / "Cargar ejemplo" replace the open one: while it
    // holds unsaved changes they wait on the question (`reemplazo`).
    void abrir_proyecto(fs::path ruta);
    void cargar_tabla_lado(fs::path ruta, bool es_base);
    void ejecutar_comparacion();
    void enviar_diferencias_a_modulo(std::string_view id, std::string_view nombre);
    struct TablaInstalada {
        std::string nombre;
        std::size_t filas = 0;
    };
    TablaInstalada aplicar_tabla_cargada(const fs::path& ruta, tabro::TablaDatos tabla, bool es_base);
    void guardar_resultado(cotra::ResultadoComparacion resultado);
    // The side holds a table: one loaded or read from a document, not a new comparison's
    // blank placeholder (neither a source nor rows), which is no table chosen yet.
    bool lado_con_tabla(bool es_base) const;
    bool lados_con_tabla() const;
    void aplicar_resultado_trabajo(ResultadoTrabajo mensaje);
    // Polls the job once; true when the job ended in this call (with or without a result).
    bool atender_trabajo() override;

    // ---- toolbar
    void intercambiar_tablas();
    void guardar_proyecto_en(const fs::path& ruta);
    void exportar_html(fs::path ruta);
    void exportar_diferencias(fs::path ruta);
    void exportar_conciliada(fs::path ruta);
    void enviar_conciliada_a_tabro();
    void comparacion_en_blanco(bool ejemplo);
    // What waits for the answer to the question: a comparison document to open, or a new
    // comparison (blank, or the example).
    struct ReemplazoPendiente {
        std::optional<fs::path> documento;
        bool ejemplo = false;
    };
    void responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta);
    void alternar_tema();
    void lanzar_programa(std::string_view id);
    void abrir_ayuda();
    // Asks for a file dialog; refused exports write their refusal here, before any dialog.
    void pedir_dialogo(DialogoPendiente dialogo);
    // Applies an answered dialog.
    void atender_dialogos() override;

    // ---- side panel edits
    void editar_columnas_ignoradas(std::string texto);
    // A clicked option: compared at once, or as soon as the running job ends.
    void marcar_cambio_opciones();
    // A typed option (`ahora` in seconds): compared once typing pauses.
    void anotar_edicion_opciones(double ahora);
    // Starts the comparison of the changed options when it is due: no job runs, and the
    // typing paused kPausaEdicionOpciones seconds or no field is being edited any more.
    // The job runs without the loading overlay, so the field keeps its focus and keys.
    void atender_opciones_pendientes(double ahora, bool editando);
    bool opciones_pendientes() const { return opciones_pendientes_desde_.has_value(); }

    // ---- row menu and grid outputs
    void aplicar_accion_fila(std::optional<std::size_t> fila_clic, std::optional<AccionMenuFila> accion);
    // Indices of the rows the grid lists; recomputed only when the result, the filter or
    // the search changed.
    const std::vector<std::size_t>& filas_visibles();

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    // The window's close, asked about while the comparison or its decisions are unsaved.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    std::array<float, 4> color_fondo() const;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    // A comparison waiting for the typing to pause is work about to start, not rest.
    bool sondeando() const override { return trabajo || opciones_pendientes(); }
    bool preguntando() const override { return cierre.preguntando() || reemplazo.preguntando(); }
    // F1 unless a text field has the keyboard.
    void atender_teclado() override;
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void preguntar_reemplazo(const velto::PaletaSuite& paleta) override;
    void tras_dialogos() override { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

    // ---- the views' requests, each record applied right after its view was drawn
    void aplicar_comando_barra(ComandoBarra comando);
    void aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& solicitudes,
                                            velto::ContextoVentana& ventana);
    void aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& solicitudes);
    void aplicar_solicitudes_panel_lateral(const SolicitudesPanelLateral& solicitudes);
    void aplicar_solicitudes_resultados(const SolicitudesResultados& solicitudes);
    void aplicar_solicitudes_detalle(const SolicitudesDetalle& solicitudes);

    // ---- state
    velto::EstadoSplash splash;
    cotra::ProyectoVctr proyecto;
    cotra::ResultadoComparacion resultado;
    std::vector<cotra::DecisionConciliacion> decisiones;
    std::optional<std::size_t> fila_seleccionada;
    FiltroFilas filtro_estado = FiltroFilas::Todas;
    std::string texto_busqueda;
    std::string texto_columnas_ignoradas;
    std::optional<fs::path> ruta_proyecto;
    bool sin_guardar = false;
    bool mostrar_bienvenida = true;
    std::string mensaje_estado{kEstadoInicial};
    bool estado_es_error = false;
    // Why a table given at start-up could not be loaded; its side stays empty meanwhile.
    std::optional<std::string> error_carga_base;
    std::optional<std::string> error_carga_comparada;
    velto::RanuraTrabajo<ResultadoTrabajo> trabajo;
    // The shared user configuration: `config->tema`, the recent files and so on.
    velto::SesionConfig config;
    velto::MarcoPrograma marco;
    velto::CierreVentana cierre;
    velto::ReemplazoDocumento<ReemplazoPendiente> reemplazo;

    // Generation of the tables and options: raised by every comparison started, so a
    // result made from older tables or options is known when it arrives.
    std::uint64_t generacion = 0;
    // Generation the stored result was made from.
    std::uint64_t generacion_resultado = 0;

    std::unique_ptr<velto::DialogosArchivo> dialogos;
    std::optional<fs::path> carpeta_programas;
    // View state kept by the toolkit side between frames.
    std::optional<std::size_t> fila_menu;  // row whose menu is open
    velto::EstadoGrid estado_grid;
    float ancho_panel_lateral = 290.0f;
    float alto_barra_superior = 0.0f;  // as last drawn (the toolbar row may wrap); 0 before

private:
    bool rechazar_si_ocupado();
    velto::AccionesReemplazo<ReemplazoPendiente> acciones_reemplazo();
    // The replacements once allowed: the open job, and the new comparison installed.
    void iniciar_apertura(fs::path ruta);
    void instalar_comparacion_nueva(bool ejemplo);
    void reiniciar_decisiones_por_tabla();

    // Edited options not compared yet, since this time (-infinity: a click, due at once).
    std::optional<double> opciones_pendientes_desde_;
    // The dropped decisions' note, for the status line of the comparison job's end.
    std::string nota_decisiones_;

    // Cache of the visible list and the lower-cased texts of the current result.
    std::uint64_t version_resultado_ = 1;
    std::uint64_t version_cache_ = 0;
    FiltroFilas filtro_cache_ = FiltroFilas::Todas;
    std::string busqueda_cache_;
    std::vector<std::size_t> visibles_;
    std::uint64_t version_textos_ = 0;
    std::vector<std::string> textos_busqueda_;
};

}  // namespace cotra_ui
