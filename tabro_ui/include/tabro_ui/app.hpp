// AppHoja: the one application state of velto_tabro and its operations. Everything here
// runs on the GUI thread; the views read the fields while they draw and record what the
// user asked for in a request record (Solicitudes*), which the operations below carry out
// after the view; the operations report through mensaje_estado. Drawing lives in src/ui,
// never here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/historial.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_core/filtro_filas.hpp"
#include "tabro_ui/trabajos.hpp"
#include "velto_ui_common/config.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace tabro_ui {

using tabro::TablaDatos;

// One requested document action.
struct AccionDocumento {
    struct NuevoDocumento {
        friend bool operator==(NuevoDocumento, NuevoDocumento) = default;
    };
    struct AbrirRuta {
        std::filesystem::path ruta;
        friend bool operator==(const AbrirRuta&, const AbrirRuta&) = default;
    };
    struct AbrirDialogo {
        friend bool operator==(AbrirDialogo, AbrirDialogo) = default;
    };
    struct AbrirProyectoDialogo {
        friend bool operator==(AbrirProyectoDialogo, AbrirProyectoDialogo) = default;
    };
    struct CerrarVentana {
        friend bool operator==(CerrarVentana, CerrarVentana) = default;
    };
    std::variant<NuevoDocumento, AbrirRuta, AbrirDialogo, AbrirProyectoDialogo, CerrarVentana> valor;

    friend bool operator==(const AccionDocumento&, const AccionDocumento&) = default;
};

enum class EstiloEncabezadosNuevo : std::uint8_t { Numerados, Letras, Personalizados };

struct ResultadoMetrica {
    std::string nombre;
    std::string formula;
    bool es_error = false;
    std::string texto;
};

struct VentanaCruce {
    std::uint64_t id = 0;
    std::string titulo;
    std::size_t columna_vudiv = 0;
    std::optional<std::size_t> columna_valor;
    tabro::AgregacionCruceTabla agregacion = tabro::AgregacionCruceTabla::Conteo;
    bool solo_seleccion = false;
    bool abierta = true;
    bool desactualizada = true;
    std::optional<tabro::ResultadoCruce> resultado;
    bool mostrar_grafico = false;
};

// What a file dialog was asked for; its answer is dispatched by this tag.
enum class EtiquetaDialogo : int {
    AbrirDocumento = 1,
    AbrirProyecto,
    GuardarProyecto,
    GuardarProyectoYContinuar,
    ExportarCsv,
    ExportarCsvFiltrado,
    ExportarExcel,
    ExportarExcelFiltrado,
};

using Celda = std::pair<std::size_t, std::size_t>;  // (fila, columna), 0-based

// What the reports tab shows, built from the state every frame.
struct TablaResumida {
    std::string nombre;
    std::size_t filas = 0;
    std::size_t columnas = 0;
};

struct DatosPanelReportes {
    std::string filtro;
    std::optional<TablaResumida> tabla;
    std::optional<std::string> archivo_proyecto;
    std::size_t filas_visibles = 0;
    bool cambios_pendientes = false;
    std::string nombre_excel_completo;
    std::string nombre_excel_visible;
};

// What the reports tab asked for in one frame, carried out by the host in field order.
struct SolicitudesPanelReportes {
    std::optional<std::filesystem::path> exportar_csv;
    std::optional<std::filesystem::path> exportar_csv_filtrado;
    std::optional<std::filesystem::path> exportar_excel;
    std::optional<std::filesystem::path> exportar_excel_filtrado;
    std::optional<std::filesystem::path> guardar_proyecto_en;
    bool abrir_proyecto = false;
    bool enviar_a_dossa = false;
};

// The grid's selection in one frame: the active cell and the selected rectangle, in grid
// rows (positions in filas_visibles) and columns.
struct SeleccionGrid {
    velto::CeldaGrid cursor;
    velto::RangoGrid rango;
};

// What the central sheet (filter row, grid and welcome view) asked for in one frame,
// carried out by the host in field order.
struct SolicitudesHoja {
    std::optional<std::string> filtro_texto;
    std::optional<bool> solo_columna_activa;
    std::optional<std::size_t> seleccionar_columna;  // header click
    std::optional<SeleccionGrid> seleccionar;
    std::optional<AccionDocumento> accion_documento;
};

// A program of the suite the table can be handed to.
struct ProgramaSuite {
    std::string id;
    std::string nombre;
    friend bool operator==(const ProgramaSuite&, const ProgramaSuite&) = default;
};

// What the title bar, the tab selector and the status bar asked for in one frame, carried
// out by the host in field order.
struct SolicitudesChrome {
    std::optional<AccionDocumento> accion_documento;
    bool guardar_proyecto = false;
    std::optional<EtiquetaDialogo> exportar;
    std::optional<ProgramaSuite> enviar_a;
    bool abrir_centro_control = false;
    bool cerrar_ventana = false;
    std::optional<tabro::PestanaActiva> pestana;
    std::optional<float> zoom;  // the status bar's zoom control, before clamping
};

// What the statistics panel asked for in one frame, carried out by the host in field order.
struct SolicitudesEstadisticas {
    bool marcar_cambios = false;
    std::optional<std::pair<std::size_t, tabro::TipoColumna>> tipo_columna;
    std::optional<std::uint8_t> opcion_estadisticas;
    // The chart's X column: an index, or absent for the row number.
    std::optional<std::optional<std::size_t>> columna_eje_x;
    std::optional<std::size_t> seleccionar_columna;
    std::optional<std::size_t> quitar_metrica;
    bool agregar_metrica = false;
    bool enviar_a_vanta = false;
};

// The analysis blocks of the statistics tab, in the order they are laid out.
enum class BloqueAnalisis : std::uint8_t { Kpis, MetricasTipo, Composicion, Grafica, TopFrecuentes, MetricasFormula };

class AppHoja {
public:
    // Loads the configuration, sets every field to its start value and, with a start
    // path, opens it in the background.
    explicit AppHoja(std::optional<std::filesystem::path> ruta_inicial = std::nullopt);
    ~AppHoja();
    AppHoja(const AppHoja&) = delete;
    AppHoja& operator=(const AppHoja&) = delete;

    // ---- Document, history and status
    std::optional<TablaDatos> tabla_activa;
    tabro::HistorialCambios historial;
    bool cambios_sin_guardar = false;
    bool cierre_confirmado = false;
    std::optional<AccionDocumento> accion_pendiente;
    bool modal_nuevo_documento = false;
    // The one background job: loads, saves, exports and hand-offs, under the loading overlay.
    RanuraTrabajoHoja trabajo_en_curso;
    std::string mensaje_estado;
    std::optional<std::filesystem::path> ruta_proyecto;
    std::optional<std::string> ruta_datos_origen;
    std::optional<std::filesystem::path> ruta_libro_excel;
    std::vector<std::string> hojas_excel;
    std::optional<std::string> hoja_excel_actual;
    std::vector<std::string> recetas_vinculadas;
    std::optional<tabro::json::ValorJson> dashboard_vanta;
    tabro::PestanaActiva pestana_activa = tabro::PestanaActiva::DatosYLimpieza;

    // ---- Configuration and window
    velto::ConfigUsuario config;
    std::filesystem::path ruta_config;
    std::uint8_t tema_aplicado = 2;  // 2: no theme applied yet
    velto::EstadoSplash estado_splash{std::nullopt, 1.0, true, false};

    // ---- Selection and editing
    std::optional<std::size_t> columna_seleccionada;
    std::optional<Celda> celda_seleccionada;
    std::set<Celda> seleccion_multiple;
    std::optional<Celda> edicion_celda_pendiente;
    std::string texto_barra_fx;
    std::optional<std::size_t> cursor_barra_fx;
    bool enfocar_barra_fx = false;
    bool modo_formula_fx = false;
    bool mantener_formula = true;
    bool recalculo_automatico = true;
    std::map<Celda, std::string> errores_formula_celda;
    std::optional<std::size_t> renombrar_columna_pendiente;
    std::string texto_renombrar_columna;
    std::optional<std::pair<std::size_t, bool>> orden_actual;  // (column, descending)

    // ---- Filter and derived views
    std::string filtro_texto;
    bool solo_columna_activa = true;
    std::vector<std::size_t> filas_visibles;
    std::optional<tabro::PerfilColumna> perfil_columna;
    std::optional<std::size_t> columna_eje_x;
    std::vector<std::pair<double, double>> puntos_grafica;
    std::size_t puntos_totales = 0;
    std::optional<tabro::ResumenSeleccion> resumen_seleccion;
    std::vector<tabro::MetricaPersonalizada> metricas_personalizadas;
    std::vector<ResultadoMetrica> resultados_metricas;
    tabro::ConfigAnalisis analisis_config;
    bool filas_visibles_sucias = false;
    bool perfil_sucio = false;
    bool grafica_sucia = false;
    bool resumen_sucio = false;
    bool metricas_sucias = false;

    // ---- Multi-table, joins and cross-tabs
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::vector<tabro::RelacionTablas> relaciones;
    bool cruce_desactualizado = false;
    bool ventana_multitabla_abierta = false;
    std::vector<VentanaCruce> ventanas_cruce;

    // ---- Formula tools and dialogs (only what the frame's shortcuts and the new-document
    // dialog use; the rest arrives with the tool that needs it)
    bool ventana_diccionario_abierta = false;
    bool diccionario_en_depurador = false;
    std::string nuevo_nombre_tabla = "Nueva_tabla";
    std::uint32_t nuevo_num_columnas = 6;
    std::uint32_t nuevo_num_filas = 25;
    EstiloEncabezadosNuevo nuevo_estilo_encabezados = EstiloEncabezadosNuevo::Numerados;
    std::string nuevo_encabezados = "SKU, Descripcion, Cantidad, Precio, Total";
    tabro::TipoColumna nuevo_tipo_columna = tabro::TipoColumna::Automatico;
    std::string nuevo_simbolo_moneda = "$";
    bool modal_buscar_reemplazar = false;

    // ---- The program's surroundings (replaced by tests)
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where the launcher looks for the other programs first; none: the search path only.
    std::optional<std::filesystem::path> carpeta_programas;
    // Set by the close action; the next frame asks the window to close.
    bool cerrar_ventana_pedido = false;
    // View state of the sheet grid.
    velto::EstadoGrid estado_grid;

    // ---- Derived views, resets, configuration, language
    void marcar_vistas_sucias();
    void actualizar_vistas_derivadas();
    void reiniciar_estado_vista();
    void limpiar_multitabla();
    void guardar_configuracion();
    void cambiar_idioma(velto::Idioma idioma);

    // ---- Table editing with undo, quick actions, statistics
    // Find and replace (its dialog edits them).
    std::string texto_buscar;
    std::string texto_reemplazar;
    bool buscar_solo_columna = false;
    bool buscar_distinguir_mayusculas = false;
    bool buscar_celda_completa = false;
    std::uint8_t opcion_estadisticas = 0;  // the statistics panel's own setting
    bool ventana_motor_formulas_abierta = false;  // provided by the formulas/links work
    // The row filter's lower-cased texts. Dropped by marcar_vistas_sucias, which every
    // change of tabla_activa must call, and by reiniciar_estado_vista.
    tabro::FiltroFilas filtro_filas;

    // Each keeps an undo copy (before the call, or only when something changed), calls one
    // table operation, adjusts the selection, marks the views stale and writes the status.
    void ordenar_por_columna(std::size_t columna, bool descendente);
    void cambiar_tipo_columna(std::size_t columna, tabro::TipoColumna tipo);
    void eliminar_fila_seleccionada();
    void eliminar_columna();
    void renombrar_columna();
    void eliminar_filas_duplicadas();
    void eliminar_filas_vacias();
    void aplicar_filtro_permanente();
    void transformar_texto_columna(const tabro::TransformacionTexto& transformacion);
    void buscar_y_reemplazar();
    void vaciar_celdas_seleccionadas();
    void pegar_desde_portapapeles(std::string_view texto);
    // Puts the selected cells on the toolkit's clipboard as tab-separated text.
    void copiar_seleccion_tsv();
    void deshacer();
    void rehacer();

    // One button of the quick-access bar.
    void ejecutar_accion_rapida(tabro::AccionRapida accion);

    // The statistics tab: draws its panel and carries out the panel's requests.
    void mostrar_pestana_estadisticas(const velto::PaletaSuite& paleta);
    void aplicar_solicitudes_estadisticas(SolicitudesEstadisticas solicitudes);

    // provided by the formulas/links work
    void depurar_formula_barra_fx();
    void agregar_metrica_personalizada();
    void eliminar_metrica_personalizada(std::size_t indice);

    // ---- Live formulas
    // Full recalculation of every live formula ("Recalcular").
    void recalcular_formulas();
    // Refresh after the cell (fila, columna) changed; a column past the last means none.
    void recalcular_dependientes(std::size_t fila, std::size_t columna);

    // ---- Document actions and background loading
    void ejecutar_accion_documento(AccionDocumento accion);
    // What every menu, shortcut and drop does: held in accion_pendiente while there are
    // unsaved changes (replacing a held one), else carried out at once.
    void solicitar_accion_documento(AccionDocumento accion);
    void abrir_archivo(const std::filesystem::path& ruta);
    void abrir_proyecto_vtbr(const std::filesystem::path& ruta);
    void abrir_libro_excel(const std::filesystem::path& ruta, std::optional<std::string> hoja);
    void cambiar_hoja_excel(const std::string& hoja);
    void crear_documento_en_blanco();
    // Answers of the unsaved-changes dialog other than saving.
    void descartar_y_continuar();
    // A close request: false when it is held for the unsaved-changes question.
    bool atender_cierre();
    void cancelar_accion_pendiente();

    // Drains the job channel: progress into the overlay, the final result out. The slot is
    // emptied when the final result arrives or the worker ended without one.
    std::optional<ResultadoTrabajoHoja> recibir_mensajes_trabajo();
    void aplicar_resultado_trabajo(ResultadoTrabajoHoja resultado);
    // Both of the above, then the reports tab's requests that waited for the job; true
    // when the job ended in this call.
    bool atender_trabajo();
    // Takes a file dialog's answer, if any, and carries it out.
    void atender_dialogos();

    // ---- Project saving and exports
    tabro::ProyectoVtbr construir_proyecto(std::string nombre) const;
    std::filesystem::path nombre_proyecto_sugerido() const;
    // Starts the save job (false while another job runs); the outcome reaches the state
    // when the job ends.
    bool guardar_proyecto_en(const std::filesystem::path& ruta);
    void guardar_proyecto();
    void guardar_y_continuar();
    // The exports run as jobs; without a table they do nothing.
    void exportar_csv(const std::filesystem::path& ruta);
    void exportar_csv_filtrado(const std::filesystem::path& ruta);
    void exportar_excel(const std::filesystem::path& ruta);
    void exportar_excel_filtrado(const std::filesystem::path& ruta);
    // Stem of the active table's name for suggested export names ("datos" without one).
    std::string base_nombre_exportacion() const;
    // Opens the save dialog of one export with its suggested name and filter.
    void pedir_exportacion(EtiquetaDialogo etiqueta);
    // The reports tab host: its data before drawing and its requests after.
    DatosPanelReportes datos_panel_reportes() const;
    void aplicar_solicitudes_reportes(SolicitudesPanelReportes solicitudes);
    void mostrar_pestana_reportes(const velto::PaletaSuite& paleta);

    // ---- The views' requests, carried out after their view was drawn
    void aplicar_solicitudes_hoja(SolicitudesHoja solicitudes);
    // A close request sets cerrar_ventana_pedido once the unsaved-changes question allows it.
    void aplicar_solicitudes_chrome(SolicitudesChrome solicitudes);
    // Clamped to 0.65..2.0; saved only when it moves by more than 0.005.
    void cambiar_zoom(float zoom);

    // ---- Hand-off to the other programs
    void enviar_a_programa_suite(std::string_view id_programa, std::string_view nombre_programa);
    void abrir_centro_control();
    void abrir_ayuda();

    // ---- The frame (src/ui)
    void actualizar(velto::ContextoVentana& ventana);

private:
    // Table editing helpers.
    std::vector<Celda> celdas_de_la_seleccion() const;
    void tras_cambio_de_tabla();
    void quitar_filas(std::size_t (TablaDatos::*quitar)(), std::string_view que);
    void restaurar_desde_historial(bool rehaciendo);

    bool iniciar_guardado(const std::filesystem::path& ruta_pedida, bool continuar);
    void iniciar_exportacion(TipoExportacion tipo, const std::filesystem::path& ruta);
    void aplicar_proyecto_guardado(const ProyectoGuardado& guardado);
    void aplicar_tabla_exportada(const TablaExportada& exportada);
    // The rest of a reports-tab record whose earlier request started a job; carried out,
    // in its order, when that job ends.
    std::optional<SolicitudesPanelReportes> solicitudes_reportes_en_espera_;
    // An unreadable configuration file is kept aside before the first save replaces it.
    bool config_sin_leer_ = false;
    void instalar_tabla_cargada(const std::filesystem::path& ruta, TablaDatos tabla, bool limpiar_enlaces);
    void aplicar_proyecto_cargado(tabro::ProyectoVtbr proyecto, const std::filesystem::path& ruta);
    void registrar_reciente(const std::filesystem::path& ruta);
    void pedir_dialogo(velto::PeticionDialogo peticion, EtiquetaDialogo etiqueta);
};

// Headers of a new blank document by the dialog's style.
std::vector<std::string> encabezados_documento_nuevo(EstiloEncabezadosNuevo estilo, std::size_t columnas,
                                                     std::string_view lista);
// The filters of the open-file dialog, in order.
std::vector<velto::FiltroArchivo> filtros_abrir_documento();

// Statistics cards: currency with its symbol and thousands groups, percentages with "%",
// everything else with two decimals.
std::string formatear_numero_estadistica(tabro::TipoColumna tipo, std::string_view simbolo_moneda, double valor);
// Hover texts of the histogram and of the frequency chart.
std::string etiqueta_histograma(std::string_view nombre, std::pair<double, double> punto);
std::string etiqueta_frecuencias(std::string_view nombre, std::pair<double, double> punto);
// The blocks the switches let through, in their fixed order.
std::vector<BloqueAnalisis> bloques_analisis_visibles(const tabro::ConfigAnalisis& config);
// Lays the visible blocks out: the first as one wrapping row, each later one in a framed
// group, 10 points of space after each; `dibujar` draws a block's content.
void mostrar_bloques_analisis(const tabro::ConfigAnalisis& config,
                              const std::function<void(BloqueAnalisis)>& dibujar);
// The statistics panel (provided by the panels work).
SolicitudesEstadisticas mostrar_panel_estadisticas(AppHoja& app, const velto::PaletaSuite& paleta);

}  // namespace tabro_ui
