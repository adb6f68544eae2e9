// AppHoja: the one application state of velto_tabro and its operations. Everything here
// runs on the GUI thread; the views read the fields while they draw and record what the
// user asked for in a request record (Solicitudes*), which the operations below carry out
// after the view; the operations report through mensaje_estado. The state of each dialog,
// tool and window is one record of tabro_ui/estado.hpp (app.cruces, app.relleno, ...).
// Drawing lives in src/ui, never here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/historial.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/receta.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_core/filtro_filas.hpp"
#include "tabro_ui/estado.hpp"
#include "tabro_ui/solicitudes.hpp"
#include "tabro_ui/trabajos.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/graficos.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {
enum class TipoModuloSuite : std::uint8_t;
}

namespace tabro_ui {

using tabro::TablaDatos;

struct ResultadoMetrica {
    std::string nombre;
    std::string formula;
    bool es_error = false;
    std::string texto;
};

// What the reports tab shows, built from the state every frame.
struct TablaResumida {
    std::string nombre;
    std::size_t filas = 0;
    std::size_t columnas = 0;
};

struct DatosPanelReportes {
    velto::PaletaSuite paleta;
    std::string filtro;
    std::optional<TablaResumida> tabla;
    std::optional<std::string> archivo_proyecto;
    std::size_t filas_visibles = 0;
    bool cambios_pendientes = false;
    std::string nombre_excel_completo;
    std::string nombre_excel_visible;
};

// Request records of the menus (tabro_ui/menus.hpp).
struct SolicitudesCinta;
struct SolicitudesMenusHoja;
struct SolicitudesBarraRapida;

// What the automation tab shows, built from the state every frame.
struct DatosPanelAutomatizacion {
    bool hay_tabla = false;
    bool hay_filtro = false;  // the row filter text is not blank
    std::vector<std::string> columnas;
};

inline constexpr std::size_t kFilasVistaPreviaCruce = 50;
VistaPreviaCruce vista_previa_cruce(const TablaDatos& tabla, std::size_t maximo = kFilasVistaPreviaCruce);

// From this many rows in the two tables together, the frame's join refresh runs as a
// background job.
inline constexpr std::size_t kFilasCruceEnSegundoPlano = 200'000;
// From this many rows, the cross-tab windows are computed by a background job.
inline constexpr std::size_t kFilasCruceTablaEnSegundoPlano = 200'000;
// From this many rows, sorting, removing duplicates and changing a column's type run as a
// background job with the loading overlay.
inline constexpr std::size_t kFilasEdicionEnSegundoPlano = 200'000;

// A free alias for a new linked table: the wanted one trimmed ("Tabla" when blank), else
// "<base>_2", "<base>_3", ...; aliases are told apart as the formula engine tells them.
std::string alias_unico(std::span<const tabro::TablaEnlazada> tablas, std::string_view deseado);

// The analysis blocks of the statistics tab, in the order they are laid out.
enum class BloqueAnalisis : std::uint8_t { Kpis, MetricasTipo, Composicion, Grafica, TopFrecuentes, MetricasFormula };

class AppHoja : public velto::PartesPrograma {
public:
    // Loads the configuration, sets every field to its start value and, with a start
    // path, opens it in the background.
    explicit AppHoja(std::optional<std::filesystem::path> ruta_inicial = std::nullopt);
    ~AppHoja();
    AppHoja(const AppHoja&) = delete;
    AppHoja& operator=(const AppHoja&) = delete;

    // ---- Document, history and status
    std::optional<TablaDatos> tabla_activa;
    EstadoDocumento documento;
    // The one background job: loads, saves, exports and hand-offs, under the loading overlay.
    RanuraTrabajoHoja trabajo;
    std::string mensaje_estado;
    tabro::PestanaActiva pestana_activa = tabro::PestanaActiva::DatosYLimpieza;

    // ---- Configuration and window
    // The shared user configuration: `config->tema` and so on.
    velto::SesionConfig config{velto::ruta_config_usuario()};
    velto::MarcoPrograma marco;
    velto::EstadoSplash estado_splash{std::nullopt, 1.0, true, false};

    // ---- Selection and editing
    EstadoSeleccion seleccion;
    EstadoBarraFx barra_fx;
    bool recalculo_automatico = true;
    std::map<Celda, std::string> errores_formula_celda;
    std::optional<std::size_t> renombrar_columna_pendiente;
    std::string texto_renombrar_columna;
    std::optional<std::pair<std::size_t, bool>> orden_actual;  // (column, descending)

    // ---- Filter and derived views
    std::string filtro_texto;
    bool solo_columna_activa = false;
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
    EstadoCruces cruces;
    // Editor boxes of the user metrics.
    std::string nombre_nueva_metrica = "Métrica personalizada";
    std::string formula_nueva_metrica;
    // The automation tab's recipe builder.
    EstadoRecetas recetas;

    // Linked tables (src/app_enlaces.cpp). Every change ends with cambios_sin_guardar,
    // metricas_sucias, cruce_desactualizado set and columnas_derecha_cruce emptied.
    // The file is read by a background job (nothing happens while another one runs); the
    // table is linked when the job ends.
    void enlazar_tabla_archivo(const std::filesystem::path& ruta, std::optional<std::string> hoja = std::nullopt);
    void agregar_instantanea_enlazada();
    void quitar_tabla_enlazada(std::size_t indice);
    void renombrar_alias_tabla_enlazada();
    // Clears both undo stacks: a snapshot of the former main table would bring it back
    // and drop the table that took its place.
    void intercambiar_tabla_principal(std::size_t indice);
    void anexar_tabla_enlazada(std::size_t indice);
    // The join of the active table with the right table into resultado_cruce.
    void calcular_cruce();
    // The frame's refresh of a stale join while the multi-table window is open: at once
    // for small tables, as a background job for large ones.
    void refrescar_cruce();
    void aplicar_cruce_a_tabla_activa();
    void guardar_relacion();
    void cargar_relacion_guardada(std::size_t indice);
    void exportar_cruce_csv(const std::filesystem::path& ruta);
    void exportar_cruce_excel(const std::filesystem::path& ruta);
    // "Usar en Join": the linked table becomes the join's right table, its columns chosen anew.
    void usar_en_cruce(std::size_t indice);
    // "Renombrar": the row's alias editor opens with the alias in it.
    void empezar_renombrado_alias(std::size_t indice);
    // Before the multi-table window is drawn: a right table past the list goes back to the
    // first, the key columns within their tables (while the join builder can show them).
    void ajustar_cruce_a_tablas();
    // A change of the join settings: the join is marked stale and refreshed, at once for
    // small tables and as a background job for large ones.
    void cruce_cambiado();
    // The multi-table window's requests (src/app_multitabla.cpp).
    void aplicar_solicitudes_multitabla(SolicitudesMultitabla solicitudes);

    // Cross-tab windows and user metrics (src/app_cruces.cpp).
    void abrir_ventana_cruce(bool solo_seleccion);
    void agregar_metrica_personalizada();
    void eliminar_metrica_personalizada(std::size_t indice);

    // Automation tab and recipes (src/app_recetas.cpp).
    void cargar_receta(const std::filesystem::path& ruta);
    void guardar_receta_en(const std::filesystem::path& ruta);
    // All or nothing: the steps run on a copy that replaces the table only when every
    // step succeeded.
    void ejecutar_receta();
    void vincular_receta();
    void desvincular_receta(std::size_t indice);
    DatosPanelAutomatizacion datos_panel_automatizacion() const;
    void aplicar_solicitudes_automatizacion(SolicitudesPanelAutomatizacion solicitudes);
    // The automation tab: draws its panel and carries out the panel's requests.
    void mostrar_pestana_automatizacion(const velto::PaletaSuite& paleta);
    // The file dialogs of the recipe builder and of the multi-table window, with their
    // filters and proposed names; the answer goes to the operation (atender_dialogos).
    void pedir_dialogo_paneles(EtiquetaDialogo etiqueta);

    // ---- Dialogs: the new document, find and replace
    EstadoNuevoDocumento nuevo_documento;
    EstadoBuscarReemplazar buscar_reemplazar;

    // ---- The program's surroundings (replaced by tests)
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where the launcher looks for the other programs first; none: the search path only.
    std::optional<std::filesystem::path> carpeta_programas;
    // Set by the close action; the next frame asks the window to close.
    bool cerrar_ventana_pedido = false;
    // What the central sheet's grid keeps from frame to frame.
    EstadoVistaHoja vista_hoja;

    // ---- Derived views, resets, configuration, language
    void marcar_vistas_sucias();
    void actualizar_vistas_derivadas();
    void reiniciar_estado_vista();
    void limpiar_multitabla();
    // The join's choices and result back to their start, the linked tables kept.
    void reiniciar_cruce();
    void guardar_configuracion();
    void cambiar_idioma(velto::Idioma idioma);

    // ---- Table editing with undo, quick actions, statistics
    std::uint8_t opcion_estadisticas = 0;  // the statistics panel's own setting
    // Zoom and pan of the statistics chart, one per chart kind.
    std::array<velto::EstadoGrafico, 4> estados_grafica_estadisticas;
    // The row filter's lower-cased texts. Dropped by marcar_vistas_sucias, which every
    // change of tabla_activa must call, and by reiniciar_estado_vista.
    tabro::FiltroFilas filtro_filas;

    // Each keeps an undo copy (before the call, or only when something changed), calls one
    // table operation, adjusts the selection, marks the views stale and writes the status.
    // Sorting, removing duplicates and changing a type run as a job on a table of
    // filas_edicion_en_segundo_plano rows or more; the result is installed when it comes.
    std::size_t filas_edicion_en_segundo_plano = kFilasEdicionEnSegundoPlano;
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
    void aplicar_solicitudes_teclado(SolicitudesTeclado solicitudes);

    // The statistics tab: draws its panel and carries out the panel's requests.
    void mostrar_pestana_estadisticas(const velto::PaletaSuite& paleta);
    void aplicar_solicitudes_estadisticas(SolicitudesEstadisticas solicitudes);
    // The statistics tab always has a column: on that tab without one, the first is
    // selected (its status text, views brought up to date). Run after the ribbon.
    void elegir_columna_estadisticas();

    // ---- Live formulas
    // Full recalculation of every live formula ("Recalcular").
    void recalcular_formulas();
    // Refresh after the cell (fila, columna) changed; a column past the last means none.
    void recalcular_dependientes(std::size_t fila, std::size_t columna);
    // The fx bar's formula ("Aplicar a col.") over every row of the selected column.
    void aplicar_formula_columna();
    // The formula-engine window's calculated column (values only).
    void aplicar_columna_calculada();

    // ---- Cell selection and the fx bar
    void seleccionar_celda(std::size_t fila, std::size_t columna, bool ctrl, bool shift);
    void cargar_celda_en_barra_fx();
    void cancelar_edicion_celda();
    void aplicar_barra_fx();
    void preparar_formula_en_barra_fx(std::string_view formula);
    void insertar_texto_en_barra_fx(std::string_view texto);
    void convertir_formula_en_valor();
    void agregar_fila();
    void agregar_columna();
    // What the fx bar shows for a cell: its formula (own, else its column's), else its value.
    std::string texto_fx_de_celda(std::size_t fila, std::size_t columna) const;

    // ---- Fill series and drag fill
    EstadoRelleno relleno;

    void abrir_modal_rellenar_serie(bool usar_columna, std::size_t columna);
    // The dialog's choices, then its fields within their limits (the column within the table).
    void aplicar_solicitudes_relleno(const SolicitudesRelleno& solicitudes);
    // None on success, else the text the dialog shows while it stays open.
    std::optional<std::string> rellenar_serie();
    void rellenar_por_arrastre(std::size_t origen, std::size_t destino, std::size_t columna, bool copiar_sin_serie);
    void autocompletar_hacia_abajo(std::size_t fila, std::size_t columna);
    void confirmar_arrastre(TablaDatos antes, TablaDatos copia, std::size_t origen, std::size_t destino,
                            std::size_t columna, std::string estado);
    // The per-row step a numeric drag continues with, read from the multi-selection or the
    // neighbouring row of `tabla`; none when the number is to be copied.
    std::optional<double> paso_de_arrastre(const TablaDatos& tabla, std::size_t origen, std::size_t columna,
                                           int direccion) const;

    // ---- Formula tools: step debugger, dictionary and the formula-engine window
    EstadoHerramientasFormula herramientas_formula;

    void depurar_formula_barra_fx();
    // The row debugged is `fila` when given, else the focus cell's (else the last one).
    void enviar_formula_a_depurador(std::string_view formula, std::optional<std::size_t> fila = std::nullopt);
    void analizar_pasos_depurador();
    void seleccionar_funcion_diccionario(std::string_view nombre);
    void evaluar_formula_ventana();
    void aplicar_solicitudes_motor_formulas(SolicitudesMotorFormulas solicitudes);
    // The function goes first among the recent ones, written to the configuration at once.
    void registrar_funcion_usada(std::string_view nombre);
    void aplicar_solicitudes_diccionario(SolicitudesDiccionario solicitudes);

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
    // Answers of the unsaved-changes dialog other than saving. Discarding runs the held
    // action; the table stays marked unsaved until a new document replaces it.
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
    bool atender_trabajo() override;
    // Takes a file dialog's answer, if any, and carries it out.
    void atender_dialogos() override;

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

    // ---- Menus of the ribbon, the column and the quick-access bar; the reports panel
    // The grid shows the text NULL in empty cells (not saved).
    bool mostrar_null_en_vacias = false;
    bool modal_acciones_rapidas = false;
    bool modal_atajos = false;
    // The text "Aplicar relleno a vacíos" writes into empty cells; kept for the run.
    std::string texto_relleno_vacias = "N/D";
    // Asks where to save the project ("Guardar como"); the answer goes to guardar_proyecto_en.
    void pedir_guardar_proyecto_como();
    // The requests of the ribbon, of the column menus and of the quick-access bar's
    // options menu, each record in its own order (src/app_menus.cpp).
    void aplicar_solicitudes_cinta(SolicitudesCinta solicitudes);
    void aplicar_solicitudes_menus_hoja(SolicitudesMenusHoja solicitudes);
    void aplicar_solicitudes_barra_rapida(SolicitudesBarraRapida solicitudes);

    // ---- The views' requests, carried out after their view was drawn
    void aplicar_solicitudes_hoja(SolicitudesHoja solicitudes);
    // Ends with the derived views brought up to date: the sheet beside the panel is drawn next.
    void aplicar_solicitudes_perfil(SolicitudesPerfil solicitudes);
    // The entry after `fila` in filas_visibles; none when it is the last or not shown.
    std::optional<std::size_t> fila_visible_siguiente(std::size_t fila) const;
    // A header click: the column selected, its status text when it exists, views stale.
    void seleccionar_columna_de_hoja(std::size_t columna);
    // The header's rename editor opens on the column, which is selected; a cell edit in
    // progress is confirmed first.
    void empezar_renombrado_columna(std::size_t columna);
    // A close request sets cerrar_ventana_pedido once the unsaved-changes question allows it.
    void aplicar_solicitudes_chrome(SolicitudesChrome solicitudes);
    void aplicar_solicitudes_dialogos(SolicitudesDialogos solicitudes);
    void aplicar_solicitudes_personalizacion(const SolicitudesPersonalizacion& solicitudes);
    void cerrar_dialogo(DialogoHoja dialogo);
    void cambiar_ventana_diccionario(VentanaDiccionario ventana);
    // Clamped to 0.65..2.0; saved only when it moves by more than 0.005.
    void cambiar_zoom(float zoom);

    // ---- Hand-off to the other programs
    void enviar_a_programa_suite(std::string_view id_programa, std::string_view nombre_programa);
    void enviar_a_programa_suite(velto::TipoModuloSuite tipo);
    // A menu's request by the program's word ("vanta"): any program that takes a table;
    // the sheet itself, the control centre and unknown words are ignored.
    void enviar_a_programa_por_palabra(std::string_view palabra);
    void abrir_centro_control();
    void abrir_ayuda();

    // ---- The frame (src/partes_programa.cpp): the shell's order, with the parts below
    void actualizar(velto::ContextoVentana& ventana);
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    // The unsaved-changes question holds the keyboard.
    bool preguntando() const override { return documento.accion_pendiente.has_value(); }
    // F1, then at most one shortcut.
    void atender_teclado() override;
    void abrir_soltado(const std::filesystem::path& ruta) override {
        solicitar_accion_documento({AccionDocumento::AbrirRuta{ruta}});
    }
    void preparar_cuadro(velto::ContextoVentana&) override { actualizar_vistas_derivadas(); }
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    // The window's close request, held while there are unsaved changes, and a close the
    // question allowed.
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;

private:
    // The end of every change to the linked tables.
    void epilogo_tablas_enlazadas();
    void instalar_tabla_enlazada(TablaEnlazadaCargada cargada);
    // The join's inputs checked, the key columns clamped; none when there is nothing to
    // join (resultado_cruce and error_cruce then say so).
    std::optional<tabro::OpcionesUnion> preparar_cruce();
    void instalar_cruce_calculado(CruceCalculado calculado);
    // Cross-tab windows of large tables are computed by a background job; a result for a
    // window changed since is dropped.
    void actualizar_ventanas_cruce();
    void instalar_cruces_tabla(CrucesTablaCalculados calculados);
    std::uint64_t generacion_cruces_tabla_ = 0;
    // Counts the joins asked for: a background result of an older one is dropped.
    std::uint64_t generacion_cruce_ = 0;
    // Table editing helpers.
    std::vector<Celda> celdas_de_la_seleccion() const;
    // A whole new table in place: nothing stays selected or half-typed, then as above.
    void tras_reemplazar_tabla();
    void tras_cambio_de_tabla();
    void restaurar_desde_historial(bool rehaciendo);
    // An editing operation over the whole table: at once, or as a job on a large table.
    void editar_tabla(const EdicionTabla& edicion);
    void aplicar_edicion_tabla(EdicionCalculada calculada);
    // Counts the changes of tabla_activa (marcar_vistas_sucias): a job's result computed
    // from an older table is dropped.
    std::uint64_t version_tabla_ = 0;

    bool iniciar_guardado(const std::filesystem::path& ruta_pedida, bool continuar);
    void iniciar_exportacion(TipoExportacion tipo, const std::filesystem::path& ruta);
    void aplicar_proyecto_guardado(const ProyectoGuardado& guardado);
    void aplicar_tabla_exportada(const TablaExportada& exportada);
    // The rest of a reports-tab record whose earlier request started a job; carried out,
    // in its order, when that job ends.
    std::optional<SolicitudesPanelReportes> solicitudes_reportes_en_espera_;
    void instalar_tabla_cargada(const std::filesystem::path& ruta, TablaDatos tabla, bool limpiar_enlaces);
    // Tables that go are freed on a worker when they are large: freeing millions of cells
    // would hold the window for seconds. Through these, the active table replaced and the
    // undo history emptied.
    void soltar_tablas(std::vector<TablaDatos> tablas);
    void reemplazar_tabla_activa(std::optional<TablaDatos> nueva);
    void vaciar_historial();
    void aplicar_proyecto_cargado(tabro::ProyectoVtbr proyecto, const std::filesystem::path& ruta);
    void pedir_dialogo(velto::PeticionDialogo peticion, EtiquetaDialogo etiqueta);
};

// One item of a numeric fill series: the prefix (trimmed) and the value, zero-padded to
// `digitos` digits when it is a whole number that is not negative.
std::string texto_serie_numerica(double valor, std::string_view prefijo, std::uint32_t digitos);

// A text split before its trailing run of ASCII digits.
struct PrefijoNumero {
    std::string prefijo;
    std::uint64_t numero = 0;
    std::size_t ancho = 0;  // digit count when zero-padded ("007": 3), else 0
    friend bool operator==(const PrefijoNumero&, const PrefijoNumero&) = default;
};
// None without trailing digits or when they do not fit in 64 bits.
std::optional<PrefijoNumero> separar_prefijo_numero(std::string_view texto);

// The proposed name of a CSV export: the prefix and the table's name as it is, or the
// name's stem with ".csv" when it carries another extension.
std::string nombre_exportacion_csv(std::string_view prefijo, std::string_view nombre_archivo);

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

}  // namespace tabro_ui
