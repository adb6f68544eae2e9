// What the sheet window's views ask for in one frame: a view reads AppHoja and records here
// what the user asked; the window carries each record out right after its view
// (AppHoja::aplicar_solicitudes_*), in the order the record lists its fields. The small
// menus' records are in tabro_ui/menus.hpp. With them the values the records carry: a file
// dialog's tag, a selected cell, a program of the suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/receta.hpp"
#include "tabro_ui/estado.hpp"
#include "velto_ui_common/cierre.hpp"

namespace tabro_ui {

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
    GuardarReceta,
    CargarReceta,
    EnlazarArchivo,
    ExportarCruceCsv,
    ExportarCruceExcel,
};

// What the reports tab asked for in one frame, carried out by the host in field order.
struct SolicitudesPanelReportes {
    std::optional<EtiquetaDialogo> dialogo_exportacion;  // an export button: its save dialog
    bool dialogo_guardar_como = false;                  // where to save the project
    std::optional<std::filesystem::path> exportar_csv;
    std::optional<std::filesystem::path> exportar_csv_filtrado;
    std::optional<std::filesystem::path> exportar_excel;
    std::optional<std::filesystem::path> exportar_excel_filtrado;
    std::optional<std::filesystem::path> guardar_proyecto_en;
    bool abrir_proyecto = false;
    bool enviar_a_dossa = false;
};

enum class ResultadoRenombrado : std::uint8_t { Confirmar, Cancelar };
enum class ResultadoEdicionCelda : std::uint8_t { Confirmar, ConfirmarYBajar, ConfirmarYDerecha, Cancelar };

// What the formula bar asked for in one frame (cells and headers in formula mode and the
// cell menu also write texto_a_insertar and aplicar_a_columna).
struct SolicitudesBarraFx {
    // The edit as the bar left it, carried out first: its formula mode, the focus it was
    // asked to take (enfocar_barra_fx) taken, its caret (characters) while it is active.
    std::optional<bool> modo_formula;
    bool foco_tomado = false;
    std::optional<std::size_t> cursor;
    bool alternar_recalculo = false;  // "Auto: Sí" / "Auto: Manual"
    std::optional<std::string> depurar;  // the bar's text as "Depurar (F9)" was pressed
    bool aplicar = false;
    bool aplicar_a_columna = false;
    bool salir_fx = false;
    bool control_usado = false;
    bool recalcular = false;
    std::optional<std::string> texto_a_insertar;
    bool edicion_activa = false;
};

// A click or arrow key on a cell: table row, column and the modifiers.
struct SeleccionCelda {
    std::size_t fila = 0;
    std::size_t columna = 0;
    bool ctrl = false;
    bool shift = false;
    friend bool operator==(const SeleccionCelda&, const SeleccionCelda&) = default;
};

// What the central sheet (filter row, grid, its editors and menus, the formula bar and the
// welcome view) asked for in one frame, carried out by aplicar_solicitudes_hoja in its
// fixed order. Rows are table rows.
struct SolicitudesHoja {
    std::optional<std::string> filtro_texto;
    std::optional<bool> solo_columna_activa;
    std::optional<ResultadoRenombrado> resultado_renombrado;
    std::optional<ResultadoEdicionCelda> resultado_edicion_celda;
    SolicitudesBarraFx barra_fx;
    // A pointer click (press and release) happened anywhere in the window this frame.
    bool clic_en_ventana = false;
    std::optional<std::size_t> iniciar_renombrado;
    std::optional<std::size_t> seleccionar_columna;
    std::optional<Celda> iniciar_edicion;
    // Text typed on the focus cell: its editor opens with this text in place of the cell's.
    std::optional<std::string> texto_inicial_edicion;
    std::optional<SeleccionCelda> seleccionar;
    std::optional<AccionDocumento> accion_documento;
    std::optional<std::pair<std::size_t, bool>> ordenar;  // (column, descending)
    std::optional<std::pair<std::size_t, tabro::TipoColumna>> cambiar_tipo;
    std::optional<std::pair<std::size_t, tabro::TransformacionTexto>> transformar;
    std::optional<std::size_t> rellenar_serie;
    bool convertir_en_valor = false;
    bool copiar_seleccion = false;
    std::optional<std::string> copiar_valor;
    std::optional<std::size_t> copiar_fila;
    std::optional<std::pair<std::size_t, std::string>> filtrar_por_valor;
    bool agregar_fila = false;
    std::optional<std::size_t> eliminar_fila;
    std::optional<std::string> abrir_en_programa;  // "rivel", "cotra", "vanta", "sulko" or "dossa"
    std::optional<Celda> vaciar_celda;
    std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> terminar_arrastre;  // (from, to, column)
    bool ctrl = false;  // Ctrl (or the command key) held this frame: a drag copies
    std::optional<Celda> autocompletar;
    std::optional<std::pair<std::size_t, std::string>> depurar_formula;  // (row, formula)
    float delta_zoom = 0.0f;
    bool restablecer_zoom = false;
};

// What the column profile beside the sheet asked for, carried out before the sheet is drawn.
struct SolicitudesPerfil {
    std::optional<std::pair<std::size_t, tabro::TipoColumna>> tipo;
    bool cerrar = false;
    bool abrir_analisis = false;
};

// The keys pressed in a frame, read before anything is drawn: help, then at most one
// shortcut, the first that holds in field order.
struct SolicitudesTeclado {
    bool ayuda = false;
    bool nuevo = false;
    bool abrir = false;
    bool guardar = false;
    bool diccionario = false;
    bool buscar_reemplazar = false;
    bool multitabla = false;
    bool depurar = false;
    bool deshacer = false;
    bool rehacer = false;
    bool copiar = false;
    std::optional<std::string> pegar;  // the clipboard's text
    bool suprimir = false;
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

// What the automation tab asked for in one frame, carried out by the host in field order.
struct SolicitudesPanelAutomatizacion {
    // The calculated column's result type and the filter step's column (none: the whole row).
    std::optional<tabro::TipoColumna> tipo_calculada;
    std::optional<std::optional<std::size_t>> columna_filtro;
    std::optional<EtiquetaDialogo> dialogo_receta;  // "Guardar .vrcp..." or "Cargar .vrcp..."
    bool eliminar_filas_vacias = false;
    bool eliminar_duplicados = false;
    bool aplicar_filtro_permanente = false;
    bool aplicar_columna_calculada = false;
    std::optional<tabro::PasoReceta> agregar_paso;
    std::optional<std::size_t> quitar_paso;
    bool ejecutar_receta = false;
    std::optional<std::filesystem::path> guardar_receta_en;
    std::optional<std::filesystem::path> cargar_receta;
    std::optional<std::size_t> desvincular_receta;
    bool vincular_receta = false;
    bool enviar_a_rivel = false;
};

// A lookup template of the multi-table window: its function and the formula made from the
// join settings.
struct PlantillaBusqueda {
    const char* funcion;
    std::string formula;
};

// What the multi-table window asked for in one frame, carried out after the window in
// field order: the linked tables' header and rows, the join builder, the saved relations
// and the lookup templates.
struct SolicitudesMultitabla {
    // The header's full-screen toggle, and whether the window was laid out fixed (full
    // screen) in this frame.
    bool alternar_pantalla_completa = false;
    std::optional<bool> fija;
    bool enlazar_archivo = false;            // its file dialog
    std::optional<std::string> enlazar_hoja;  // a sheet of the open workbook
    bool clonar_tabla = false;
    bool guardar_alias = false;
    std::optional<std::size_t> usar_en_cruce;
    std::optional<std::size_t> anexar;
    std::optional<std::size_t> paso_anexar;
    std::optional<std::size_t> hacer_principal;
    std::optional<std::size_t> quitar;
    // A linked table's alias editor opened on it, or closed by "Cancelar".
    std::optional<std::size_t> renombrar_alias;
    bool cancelar_alias = false;
    // The join builder's choices: its kind, the two key columns and the right columns
    // brought (the set as its boxes left it). Then a changed setting joins again.
    std::optional<tabro::TipoUnion> tipo_union;
    std::optional<std::size_t> columna_izquierda;
    std::optional<std::size_t> columna_derecha;
    std::optional<std::set<std::size_t>> columnas_derecha;
    bool cruce_cambiado = false;
    bool aplicar_cruce = false;
    bool guardar_relacion = false;
    std::optional<tabro::PasoReceta> paso_cruce;
    std::optional<EtiquetaDialogo> exportar_cruce;  // its save dialog
    std::optional<std::size_t> cargar_relacion;
    std::optional<std::size_t> quitar_relacion;
    std::optional<PlantillaBusqueda> plantilla;
    bool abrir_motor_formulas = false;
    bool cerrar = false;  // its close box
};

// The quick-action customisation dialog's requests of one frame, carried out in field
// order, each followed by writing the configuration.
struct SolicitudesPersonalizacion {
    std::optional<tabro::AccionRapida> alternar;
    std::optional<std::pair<std::size_t, int>> mover;  // position, -1 or +1
    bool restablecer = false;
};

// The fill dialog's limits: rows 1..kFilaMaximaRelleno, at most kCerosMaximosRelleno digits.
inline constexpr std::uint64_t kFilaMinimaRelleno = 1;
inline constexpr std::uint64_t kFilaMaximaRelleno = 500000;
inline constexpr std::uint32_t kCerosMaximosRelleno = 12;

// The fill dialog's choices made with buttons (its boxes edit their fields in place): a
// preset formula, a column reference put at the formula's end, the target column, the
// "1..100" range and the mode. The dialog's fields are brought within their limits after.
struct SolicitudesRelleno {
    std::optional<std::string> formula;
    std::optional<std::string> insertar;
    std::optional<std::size_t> columna;
    bool rango_inicial = false;
    std::optional<bool> con_formula;
};

// The sheet's dialogs that close themselves (the unsaved-changes question is answered instead).
enum class DialogoHoja : std::uint8_t { NuevoDocumento, BuscarReemplazar, AccionesRapidas, Atajos, RellenarSerie };

// What a request does to the formula dictionary window: close it, open it on the page it
// shows, or open it on the dictionary or on the step-debugger page.
enum class VentanaDiccionario : std::uint8_t { Cerrada, Abierta, Diccionario, Depurador };

// What one of the sheet's dialogs asked for in a frame. The host carries each dialog's
// record out before it draws the next dialog: an answer may open that one. A dialog that
// was closed (its button, Esc or its close box) names itself in `cerrar`, carried out first.
struct SolicitudesDialogos {
    std::optional<DialogoHoja> cerrar;
    // The new-document dialog's lists (its boxes edit their fields in place).
    std::optional<EstiloEncabezadosNuevo> estilo_encabezados;
    std::optional<tabro::TipoColumna> tipo_columna;
    std::optional<std::string> simbolo_moneda;
    velto::RespuestaCambiosSinGuardar cambios_sin_guardar = velto::RespuestaCambiosSinGuardar::Ninguna;
    bool crear_documento = false;
    bool reemplazar_todo = false;
    SolicitudesPersonalizacion personalizacion;
    // Present when the fill dialog was drawn; its failure stays on show until a fill succeeds.
    std::optional<SolicitudesRelleno> relleno;
    bool aplicar_relleno = false;
};

// The buttons of the dictionary's function card.
enum class AccionTarjetaFuncion : std::uint8_t { PegarEjemplo, DepurarEjemplo, UsarFormula, ColumnaCalculada,
                                                 KpiGlobal, Depurar };
// A card button's request: the function it names, which goes first among the recent ones,
// and the formula it hands on (the example, or the wizard's ready formula).
struct SolicitudTarjetaFuncion {
    AccionTarjetaFuncion accion = AccionTarjetaFuncion::UsarFormula;
    std::string funcion;
    std::string formula;
};
// What the dictionary window asked for in one frame, carried out after it in field order:
// its header (the page, full screen), the library's category chip and "Limpiar", the
// function chosen (in the list, or the first listed when the one shown is filtered out),
// the wizard's copy of its arguments (its boxes and insert buttons) and its active
// argument, the function card's button, then the step debugger's row and step and its two buttons.
struct SolicitudesDiccionario {
    std::optional<bool> en_depurador;
    bool alternar_pantalla_completa = false;
    std::optional<std::uint8_t> categoria;
    bool limpiar_busqueda = false;
    std::optional<std::string> seleccionar_funcion;
    std::optional<std::vector<std::string>> argumentos;
    std::optional<std::size_t> argumento_activo;
    std::optional<SolicitudTarjetaFuncion> tarjeta;
    std::optional<std::size_t> fila;
    std::optional<std::size_t> paso;
    bool analizar_pasos = false;
    std::optional<std::string> a_barra_fx;
};

// What the formula-engine window asked for in one frame (and the calculated-column editor,
// which edits the same fields), carried out after it in field order.
struct SolicitudesMotorFormulas {
    bool alternar_pantalla_completa = false;
    std::optional<tabro::TipoColumna> tipo_columna;  // the calculated column's result type
    std::optional<std::string> depurar;  // a formula for the step debugger
    std::optional<std::string> a_barra_fx;
    bool evaluar = false;
    // An insert button: the text goes at the end of the calculated column's formula.
    std::optional<std::string> insertar_en_columna;
    bool aplicar_columna = false;
    bool abrir_multitabla = false;
    std::optional<VentanaDiccionario> diccionario;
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

}  // namespace tabro_ui
