// The dashboard window's state (AppTablero) and its actions: opening documents and data,
// the background jobs and what their results install, the data plan, a new dashboard and
// the demo data, saving, the HTML export, the hand-off to the sheet program, and the frame.
// Actions draw nothing, so tests call them directly; the views in src/ui record requests
// that the state applies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabro_core/json.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "vanta_ui/recalculo.hpp"
#include "vanta_ui/trabajos.hpp"
#include "velto_servicios/config.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/marco_programa.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_vanta_core/auto_dashboard.hpp"
#include "velto_vanta_core/modelo.hpp"
#include "velto_vanta_core/motor.hpp"

namespace velto {
struct ContextoVentana;
}

namespace vanta_ui {

namespace fs = std::filesystem;

// What the views record (vanta_ui/solicitudes.hpp).
struct SolicitudesBarraTitulo;
struct SolicitudesBarraHerramientas;
struct SolicitudesBarraSuperior;
struct SolicitudesFilaVista;
struct SolicitudesPestanas;
struct SolicitudesSegmentadores;
struct SolicitudesInspector;
struct SolicitudesTemas;
struct SolicitudesPresentacion;
struct SolicitudesLienzo;
struct SolicitudesSelectorHoja;
struct SolicitudesAsistente;
struct SolicitudesPlanDatos;

inline constexpr std::string_view kEstadoInicial = "Listo. Abre un proyecto .vtbr, un tablero .vdsh o datos CSV/Excel.";

// The file dialogs the window asks for; the tag comes back with the answer.
enum class DialogoPendiente : int { Abrir = 1, GuardarTablero, GuardarProyecto, ExportarHtml };

// The input fields of the data-plan editor, shared by the data-plan window and the wizard's
// step 2, so a half-typed entry survives closing either.
struct EstadoEditorPlan {
    std::string nombre_calculada = "Margen ($)";
    std::string operando_a;
    std::string operando_b;
    std::string columna_exclusion;
    std::string valores_exclusion;
    unsigned operacion_calculada = 0;  // 0 to 4: the operations' list order
    friend bool operator==(const EstadoEditorPlan&, const EstadoEditorPlan&) = default;
};
using BorradorColumnaCalculada = EstadoEditorPlan;

// The new-widget templates of the toolbar, its menus and the canvas menus, in their order.
enum class PlantillaWidget : std::uint8_t {
    Kpi,
    Barras,
    BajaRotacion,
    Pareto,
    Dona,
    LineaTiempo,
    Histograma,
    BarrasSegmento,
    MatrizCalor,
    Tendencia,
    Dispersion,
    TablaDinamica,
};

// A bound typed in a range slicer's box: the text trimmed and every "," dropped, read as a
// decimal number; only a finite number counts ("inf", "nan", hexadecimal and overflow give
// no bound).
std::optional<double> leer_numero_rango(std::string_view texto);

// The side panels' widths: opening width and limits (the user drags the edge).
inline constexpr float kAnchoFiltros = 250.0f;
inline constexpr float kAnchoFiltrosMinimo = 210.0f;
inline constexpr float kAnchoFiltrosMaximo = 360.0f;
inline constexpr float kAnchoInspector = 290.0f;
inline constexpr float kAnchoInspectorMinimo = 245.0f;
inline constexpr float kAnchoInspectorMaximo = 420.0f;

// The file-name stem for a name: trimmed, every character but ASCII letters, digits and '-'
// made one '_', "dashboard" when nothing is left.
std::string nombre_archivo_seguro(std::string_view nombre);
// The last path component when it is valid text, else `alternativa`.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa);
// The built-in sales table of the demo, and the blank table of a new dashboard.
tabro::TablaDatos tabla_demo();
tabro::TablaDatos tabla_nuevo_tablero();
// "Solo clave": the columns to exclude so that only numbers, dates and the key dimensions stay.
std::set<std::string> columnas_solo_clave(const tabro::TablaDatos& tabla);
// The width a side panel keeps: within its limits and the width still free.
float ancho_panel_lateral(float pedido, float minimo, float maximo, float libre);

class AppTablero : public velto::PartesPrograma {
public:
    // `ruta_inicial`: the first command-line argument, opened by its kind. `ruta_config`:
    // where the user configuration lives (the suite's place when none; tests give their own).
    explicit AppTablero(std::optional<std::string> ruta_inicial, std::optional<fs::path> ruta_config = std::nullopt);
    ~AppTablero();
    AppTablero(const AppTablero&) = delete;
    AppTablero& operator=(const AppTablero&) = delete;

    // ---- frame (the shell's order, with the parts below)
    void actualizar(velto::ContextoVentana& ventana);
    std::array<float, 4> color_fondo() const;
    // Polls the job once and installs its final message; true when the job ended in this
    // call, with or without a result.
    bool atender_trabajo() override;
    void instalar_mensaje_trabajo(MensajeFinal mensaje);
    // Applies an answered file dialog.
    void atender_dialogos() override;
    // This frame's keys: F1 whatever has the focus, then one shortcut while no text field
    // has the keyboard.
    void atender_teclado() override;
    velto::TemaSuite tema_programa() const override { return config->tema; }
    velto::SplashPrograma splash_programa() override;
    velto::ColorRgba color_carga() const override;
    const velto::EstadoCarga* carga_programa() const override { return trabajo.estado_carga(); }
    bool sondeando() const override { return trabajo || calculando(); }
    bool preguntando() const override { return cierre.preguntando() || reemplazo.pendiente.has_value(); }
    void abrir_soltado(const fs::path& ruta) override { abrir_archivo(ruta); }
    // A finished recompute, then the page's rows and widget results.
    void preparar_cuadro(velto::ContextoVentana& ventana) override;
    void dibujar_programa(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;
    velto::DialogosArchivo* dialogos_programa() override { return dialogos.get(); }
    void preguntar_reemplazo(const velto::PaletaSuite& paleta) override;
    void tras_dialogos() override { atender_reemplazo_tras_guardar(); }
    // Step 9 of the frame: the active rows and the widget results of the active page, in
    // the frame when that is quick, else on a worker (newest request wins).
    void recalcular_vista();
    // Takes a finished recompute; true when one was installed.
    bool atender_recalculo();
    bool calculando() const { return recalculo.ocupado(); }
    // Waits for a running recompute and installs it (benchmarks and tests).
    void esperar_recalculo();
    void seleccionar_pagina(std::size_t indice);
    // Index of the page the frame computes: pagina_activa, or the last page past the end.
    std::optional<std::size_t> indice_pagina_activa() const;

    // ---- opening (each job start refused silently while another job runs)
    void dialogo_abrir_archivo();
    // Asks first while the dashboard has unsaved changes: the file may replace it.
    void abrir_archivo(const fs::path& ruta);
    // A recent file of the welcome screen: the dashboard's own documents and the data files
    // (the sheet's kinds) open here; a document of another program of the suite (a report
    // template, a form, a PDF...) opens in that program, as the control centre opens it.
    void abrir_reciente(const fs::path& ruta);
    void cargar_csv(const fs::path& ruta, bool conservar_tablero);
    void cargar_excel(const fs::path& ruta, std::optional<std::string> hoja, bool conservar_tablero);
    void cargar_datos_origen(const fs::path& ruta);
    void recargar_datos();
    // The sheet picker's choice.
    void elegir_hoja_pendiente(const std::string& hoja);

    // ---- saving, export, hand-off
    void guardar_rapido();
    void guardar_tablero_como();
    void guardar_proyecto_como();
    void guardar_tablero_en(const fs::path& ruta);
    void guardar_proyecto_en(const fs::path& ruta);
    tabro::ProyectoVtbr construir_proyecto() const;
    void exportar_html();
    void exportar_html_en(const fs::path& ruta);
    void editar_en_tabro();

    // ---- data plan, wizard, new dashboard, demo
    void aplicar_plan_datos();
    void invalidar_calculos();
    void instalar_tabla(tabro::TablaDatos tabla, bool conservar_tablero);
    void abrir_asistente();
    void generar_desde_asistente();
    void nuevo_tablero();
    void cargar_dataset_demo();
    // The data-plan window's column buttons (the plan is applied by the window's own apply).
    void incluir_todas_columnas();
    void solo_columnas_clave();
    // Every edit of the dashboard goes through here: the unsaved mark and the edit count.
    void marcar_cambio();

    // ---- pages (an index or a request that no longer fits is ignored)
    void agregar_pagina();
    void duplicar_pagina(std::size_t indice);
    void eliminar_pagina_activa();
    void eliminar_pagina(std::size_t indice);
    // The rename field: opened on a page's name, confirmed by "OK" (a blank name keeps the
    // old one), closed by "Cancelar".
    void abrir_renombrar_pagina();
    void confirmar_renombrar_pagina();
    // The active page's canvas settings; nothing without pages. `ancho_lienzo`: the width a
    // free layout is made for.
    void cambiar_modo_lienzo(vanta::ModoLienzo modo, float ancho_lienzo);
    void reacomodar_pagina_activa(float ancho_lienzo);
    // The width a free layout is made for in a window `ancho_ventana` wide: the side panels'
    // room taken off by their flags alone, at least 720.
    float ancho_lienzo_para(float ancho_ventana) const;
    // `pagina_activa` held to the last page and written back; none without pages.
    vanta::PaginaDashboard* pagina_activa_ajustada();

    // ---- slicers
    void agregar_slicer();
    // The slicer panel's summaries of a column of the effective table, kept until the table
    // is rebuilt.
    const std::vector<std::pair<std::string, std::uint64_t>>& categorias_columna(const std::string& columna);
    std::optional<std::pair<double, double>> rango_columna(const std::string& columna);
    // "Limpiar todo": every slicer of the active page cleared, the typed bounds forgotten;
    // the unsaved mark stays as it was.
    void limpiar_slicers();
    // What a slicer card reports after drawing: its edited copy replaces the slicer of the
    // same id on the active page; a removal takes that slicer and its typed bounds away.
    // Either marks the dashboard changed and the page to be filtered again.
    void reemplazar_slicer(const vanta::SlicerDashboard& editado);
    void quitar_slicer(const std::string& id);

    // ---- widgets
    void agregar_widget(PlantillaWidget plantilla);
    // A copy of the active page's widget at the end of the page, 24 right of and below its
    // source, titled "<title> (copia)", under a new id, selected. An unknown id does nothing.
    void duplicar_widget(const std::string& id);
    // Removes the active page's widgets of this id and their results; the selection moves to
    // the first widget left when it was the removed one.
    void eliminar_widget(const std::string& id);
    // Swaps the widget with its neighbour before (-1) or after (+1); false past either end.
    bool mover_widget(const std::string& id, int delta);
    // The widget's grid span, held to 1 … 3; marks a change even when the span stays.
    void ancho_columnas_widget(const std::string& id, std::uint8_t columnas);

    // ---- the data-plan window, the wizard and the widget editors
    // "Aplicar Plan al Tablero" (or, with `restablecer`, "Restablecer todo" on an emptied
    // plan): applied, marked changed and reported; a large table is worked off the frame.
    void aplicar_plan_ventana(bool restablecer);
    void instalar_plan_aplicado(ResultadoTrabajo::PlanAplicado& p);
    void instalar_tablero_generado(ResultadoTrabajo::TableroGenerado& g);

    // ---- replacing a modified dashboard
    // What waits for the answer to the unsaved-changes question: a file to open, a new
    // dashboard or the demo data.
    struct ReemplazoPendiente {
        enum class Tipo : std::uint8_t { Archivo, Nuevo, Demo };
        Tipo tipo = Tipo::Archivo;
        fs::path ruta;
    };
    // The answer: save first (through the save dialog when no document is remembered),
    // discard the changes, or keep the dashboard and replace nothing.
    void responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta);
    // After the dialogs and the save job: a replacement waiting for its save goes on once
    // the save is done, and is dropped when the save failed or was cancelled.
    void atender_reemplazo_tras_guardar();

    // ---- what the views recorded, applied right after each is drawn, each in its record's
    // order (vanta_ui/solicitudes.hpp)
    void aplicar_solicitudes_barra_titulo(SolicitudesBarraTitulo solicitudes);
    // The toolbar's two rows, row 1 first.
    void aplicar_solicitudes_barra_herramientas(SolicitudesBarraHerramientas solicitudes);
    void aplicar_solicitudes_barra_superior(SolicitudesBarraSuperior solicitudes);
    void aplicar_solicitudes_fila_vista(SolicitudesFilaVista solicitudes);
    void aplicar_solicitudes_pestanas(SolicitudesPestanas solicitudes);
    void aplicar_solicitudes_segmentadores(SolicitudesSegmentadores solicitudes);
    void aplicar_solicitudes_inspector(SolicitudesInspector solicitudes);
    void aplicar_solicitudes_temas(SolicitudesTemas solicitudes);
    void aplicar_solicitudes_presentacion(SolicitudesPresentacion solicitudes);
    void aplicar_solicitudes_lienzo(SolicitudesLienzo solicitudes);
    void aplicar_solicitudes_selector_hoja(SolicitudesSelectorHoja solicitudes);
    void aplicar_solicitudes_asistente(SolicitudesAsistente solicitudes);
    void aplicar_solicitudes_plan_datos(SolicitudesPlanDatos solicitudes);

    // ---- other commands
    void alternar_tema();
    void abrir_ayuda();
    void atender_cierre(velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) override;

    // ---- state: the fields that own heap data, then the plain values
    velto::SesionConfig config;
    std::string mensaje_estado{kEstadoInicial};
    std::optional<tabro::TablaDatos> tabla_cargada;
    std::optional<tabro::TablaDatos> tabla_efectiva;
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::optional<tabro::ProyectoVtbr> proyecto_base;
    std::optional<fs::path> ruta_datos;
    std::optional<fs::path> ruta_proyecto;
    std::optional<fs::path> ruta_tablero;
    std::vector<std::string> hojas_excel;
    std::optional<std::string> hoja_excel;
    std::optional<fs::path> libro_pendiente;
    vanta::RolesAutoDashboard roles_asistente;
    BorradorColumnaCalculada borrador_columna_calculada;
    velto::RanuraTrabajo<MensajeFinal> trabajo;
    vanta::DashboardVanta dashboard = vanta::DashboardVanta::nuevo();
    std::optional<std::string> widget_seleccionado;
    // The cards whose header or handle the pointer held, or whose menu was open, in the
    // canvas's last frame: they are laid out in the next one even out of view, so a drag
    // goes on while the card is scrolled or dragged out of sight.
    std::vector<std::string> tarjetas_en_uso_lienzo;
    // A card just added or duplicated: the canvas's next frame scrolls it into view, however
    // far down a large page puts it.
    std::optional<std::string> widget_por_mostrar;
    std::vector<std::size_t> filas_activas;
    std::map<std::string, vanta::DatosWidget> resultados_widgets;
    std::map<std::string, std::vector<std::pair<std::string, std::uint64_t>>> cache_categorias;
    std::map<std::string, std::optional<std::pair<double, double>>> cache_rangos;
    std::string nombre_pagina_editado;
    std::string columna_nuevo_slicer;
    std::map<std::string, std::pair<std::string, std::string>> textos_rango;

    velto::EstadoSplash splash;
    unsigned paso_asistente = 0;
    unsigned tipo_nuevo_slicer = 0;
    bool modo_presentacion = false;
    bool mostrar_panel_filtros = true;
    bool filtros_en_presentacion = false;
    bool mostrar_inspector = true;
    bool mostrar_ventana_temas = false;
    bool mostrar_atajos = false;
    bool mostrar_selector_hojas = false;
    bool mostrar_asistente = false;
    bool mostrar_plan_datos = false;
    bool cambios_sin_guardar = false;
    bool refiltrar = false;
    bool recalcular = false;
    bool renombrando_pagina = false;
    velto::MarcoPrograma marco;

    // ---- the window's own machinery
    // A project's dashboard value that did not convert, with the dashboard in force when the
    // project was read: saved back unchanged while the dashboard stays that one.
    std::optional<std::pair<tabro::json::ValorJson, vanta::DashboardVanta>> dashboard_no_convertido;
    // Counts the edits of the dashboard: a save that started before the last edit does not
    // clear the unsaved mark.
    std::uint64_t edicion = 0;
    // Counts the versions of the active rows: a widget's memo holds for one version only.
    std::uint64_t version_filas = 0;
    // The active rows are being filtered on the worker.
    bool refiltro_pendiente = false;
    // The recompute of the widget results off the frame, with its memo.
    Recalculo recalculo;
    velto::CierreVentana cierre;
    velto::ReemplazoDocumento<ReemplazoPendiente> reemplazo;
    std::unique_ptr<velto::DialogosArchivo> dialogos;
    // Where sibling programs are looked for (tests point it at a folder of their own).
    std::optional<fs::path> carpeta_programas;
    float ancho_panel_filtros = kAnchoFiltros;
    float ancho_panel_inspector = kAnchoInspector;

private:
    velto::AccionesReemplazo<ReemplazoPendiente> acciones_reemplazo();
    void pedir_dialogo(DialogoPendiente dialogo);
    void reemplazar(const ReemplazoPendiente& reemplazo);
    void abrir_archivo_confirmado(const fs::path& ruta);
    void instalar_nuevo_tablero();
    void instalar_dataset_demo();
    void aplicar_recalculo(RespuestaRecalculo r);
    void seleccionar_primer_widget();
    // `ruta_datos` as text, else the current dashboard's suggestion.
    std::optional<std::string> fuente_sugerida() const;
    const tabro::TablaDatos* tabla_mostrada() const;
    void instalar_proyecto_leido(ResultadoTrabajo::ProyectoLeido& p);
    void instalar_tablero_leido(ResultadoTrabajo::TableroLeido& t);
    void instalar_tabla_leida(ResultadoTrabajo::TablaLeida& t);
    void instalar_proyecto_guardado(ResultadoTrabajo::ProyectoGuardado& g);
    void iniciar_guardado_proyecto(const fs::path& ruta, bool con_dialogo);
};

}  // namespace vanta_ui
