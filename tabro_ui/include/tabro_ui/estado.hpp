// The sheet window's state, one record a concern, as AppHoja holds it (`app.relleno`, ...).
// A view may read any of them; what it may write is its request record and the fields its
// widgets edit in place. Each record's fields keep the names the rest of the code uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "tabro_core/historial.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/perfil.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_engine/receta.hpp"
#include "velto_ui_common/graficos.hpp"
#include "velto_ui_common/grid.hpp"

namespace tabro_ui {

using Celda = std::pair<std::size_t, std::size_t>;  // (fila, columna), 0-based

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

    // The lower-case phrase the unsaved-changes question names the action with.
    std::string_view descripcion() const;

    friend bool operator==(const AccionDocumento&, const AccionDocumento&) = default;
};

// The document: its undo history, whether it has unsaved changes, the action held while
// the unsaved-changes question is open (and a close that question already allowed), where
// it came from (the project, the data file, the workbook with its sheets) and what its
// project carries besides the table (the linked recipes, the dashboard for vanta).
struct EstadoDocumento {
    tabro::HistorialCambios historial;
    bool cambios_sin_guardar = false;
    bool cierre_confirmado = false;
    std::optional<AccionDocumento> accion_pendiente;
    std::optional<std::filesystem::path> ruta_proyecto;
    std::optional<std::string> ruta_datos_origen;
    std::optional<std::filesystem::path> ruta_libro_excel;
    std::vector<std::string> hojas_excel;
    std::optional<std::string> hoja_excel_actual;
    std::vector<std::string> recetas_vinculadas;
    std::optional<tabro::json::ValorJson> dashboard_vanta;
};

// The selection: the selected column, the focus cell and the cells picked with ctrl or
// shift.
struct EstadoSeleccion {
    std::optional<std::size_t> columna_seleccionada;
    std::optional<Celda> celda_seleccionada;
    std::set<Celda> seleccion_multiple;
};

// The fx bar: the cell being typed into in place, the bar's text and its caret (in
// characters), whether it takes the keyboard next frame, whether it is in formula mode,
// and whether a formula it applies stays live or is stored as its values.
struct EstadoBarraFx {
    std::optional<Celda> edicion_celda_pendiente;
    std::string texto_barra_fx;
    std::optional<std::size_t> cursor_barra_fx;
    bool enfocar_barra_fx = false;
    bool modo_formula_fx = false;
    bool mantener_formula = true;
};

// What the central sheet's grid keeps from frame to frame, written by the sheet view as any
// grid writes its own velto::EstadoGrid: its scroll and sizes, the cell and the column whose
// context menu is open, and the fill handle's drag in progress (origin row, target row,
// column).
struct EstadoVistaHoja {
    velto::EstadoGrid estado_grid;
    std::optional<Celda> celda_menu_contextual;
    std::optional<std::size_t> columna_menu_contextual;
    std::optional<std::tuple<std::size_t, std::size_t, std::size_t>> arrastre_relleno;
};

enum class EstiloEncabezadosNuevo : std::uint8_t { Numerados, Letras, Personalizados };

// The new-document dialog: whether it is open and the fields it edits.
struct EstadoNuevoDocumento {
    bool modal_nuevo_documento = false;
    std::string nuevo_nombre_tabla = "Nueva_tabla";
    std::uint32_t nuevo_num_columnas = 6;
    std::uint32_t nuevo_num_filas = 25;
    EstiloEncabezadosNuevo nuevo_estilo_encabezados = EstiloEncabezadosNuevo::Numerados;
    std::string nuevo_encabezados = "SKU, Descripcion, Cantidad, Precio, Total";
    tabro::TipoColumna nuevo_tipo_columna = tabro::TipoColumna::Automatico;
    std::string nuevo_simbolo_moneda = "$";
};

// The find-and-replace dialog: whether it is open, its texts and its options.
struct EstadoBuscarReemplazar {
    bool modal_buscar_reemplazar = false;
    std::string texto_buscar;
    std::string texto_reemplazar;
    bool buscar_solo_columna = false;
    bool buscar_distinguir_mayusculas = false;
    bool buscar_celda_completa = false;
};

// The automation tab's recipe builder: the cleaning recipe being built, the log of its last
// successful run, the path typed to link a recipe to the project and the filter step's
// column (none, or past the headers: the whole row) and the text to keep.
struct EstadoRecetas {
    tabro::RecetaVrcp receta_en_edicion = tabro::RecetaVrcp::nueva();
    std::vector<std::string> registro_receta;
    std::string texto_receta_vincular;
    std::optional<std::size_t> receta_columna_filtro;
    std::string receta_texto_filtro;
};

// The fill-series dialog: whether it is open, its last failure and the fields it edits.
struct EstadoRelleno {
    bool modal_rellenar_serie = false;
    // The fill dialog's last failure, shown until a fill succeeds or the dialog closes.
    std::optional<std::string> error_rellenar_serie;
    std::size_t rellenar_columna = 0;
    std::size_t rellenar_desde = 1;  // 1-based
    std::size_t rellenar_hasta = 100;
    double rellenar_inicio = 1.0;
    double rellenar_paso = 1.0;
    std::uint32_t rellenar_ceros = 0;
    bool rellenar_con_formula = false;
    bool rellenar_mantener_formula = true;
    std::string rellenar_prefijo;
    std::string formula_relleno = "=N";
};

// The formula tools: the dictionary and step-debugger window (its page, filter, the function
// shown with the wizard's arguments, the debugger's formula, row, step and trace), the
// formula-engine window (its KPI and result) and the calculated column both edit.
struct EstadoHerramientasFormula {
    bool ventana_diccionario_abierta = false;
    bool diccionario_en_depurador = false;
    bool diccionario_maximizado = false;
    // The dictionary's filter: 0-6 a catalogue category, 7 all, 8 AutoSum, 9 recent.
    std::uint8_t diccionario_categoria = 7;
    std::string diccionario_busqueda;
    std::string funcion_diccionario = "SUMA";
    std::vector<std::string> argumentos_asistente;
    std::size_t argumento_activo = 0;
    std::string formula_depurador = "=SI([Cantidad] > 0, REDONDEAR([Precio] / [Cantidad], 2), 0)";
    std::size_t fila_depurador = 0;
    std::size_t paso_depurador = 0;
    bool modo_global_depurador = false;
    std::optional<tabro::ResultadoDepuracion> estado_depurador;
    bool ventana_motor_formulas_abierta = false;
    bool motor_formulas_maximizado = false;
    std::string formula_kpi_ventana;
    // "Resultado: <text>" (a value) or "Error: <text>" (an error); none before the first run.
    std::optional<std::expected<std::string, std::string>> resultado_ventana_formula;
    std::string nombre_columna_calculada = "Importe";
    std::string formula_columna_calculada;
    tabro::TipoColumna tipo_columna_calculada = tabro::TipoColumna::Numero;
};

// One floating cross-tab window.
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
    // 0 pivot table, 1 bar chart, 2 summary of the selected cells.
    std::uint8_t modo = 0;
    // The computation running in the background for this window, if any (its generation).
    std::optional<std::uint64_t> calculo_en_curso;
    // Zoom and pan of its bar chart.
    velto::EstadoGrafico estado_grafica;
};

// The rows of the join result preview (vista_previa_cruce), as its grid draws them: at most `maximo` rows,
// numbered from 1, each cell's display text by its column's type, rows padded or cut to
// the header count.
struct FilaVistaPrevia {
    std::size_t numero = 0;
    std::vector<std::string> celdas;
};
struct VistaPreviaCruce {
    std::vector<std::string> encabezados;
    std::vector<FilaVistaPrevia> filas;
    std::size_t filas_totales = 0;
};
// The preview and its column widths as the grid draws them.
struct VistaPreviaConAnchos {
    VistaPreviaCruce vista;
    std::vector<float> anchos;
};
// The same kept from frame to frame with what it was made from (the result's headers,
// types, currency and the cells of the rows shown): formatting and measuring every cell
// again each frame would cost what the whole preview costs.
struct VistaPreviaGuardada : VistaPreviaConAnchos {
    std::vector<std::string> encabezados;
    std::vector<tabro::TipoColumna> tipos;
    std::string simbolo_moneda;
    std::size_t filas_totales = 0;
    std::vector<std::vector<tabro::ValorCelda>> celdas;
};

// The multi-table window and the cross-tabs: the linked tables and the saved relations,
// the join's choices and its last result, the alias editor, the cross-tab windows and the
// window's own layout and preview.
struct EstadoCruces {
    std::vector<tabro::TablaEnlazada> tablas_enlazadas;
    std::vector<tabro::RelacionTablas> relaciones;
    bool cruce_desactualizado = false;
    bool ventana_multitabla_abierta = false;
    std::vector<VentanaCruce> ventanas_cruce;
    // The join: the right table (may be out of range of tablas_enlazadas), the two key
    // columns, the right columns brought (empty: all but the key) and the options.
    std::size_t indice_tabla_derecha = 0;
    std::size_t columna_izquierda_cruce = 0;
    std::size_t columna_derecha_cruce = 0;
    std::set<std::size_t> columnas_derecha_cruce;
    tabro::TipoUnion tipo_union_cruce = tabro::TipoUnion::Izquierda;
    bool solo_primera_coincidencia = false;
    bool incluir_clave_derecha = false;
    std::string prefijo_derecha = "Der_";
    // Set once a join was applied: the result already holds the right columns, so no join
    // is computed (none offered, none applied again) until the user chooses one anew.
    bool cruce_sin_elegir = false;
    // Last computed join; absent whenever error_cruce is present.
    std::optional<tabro::ResultadoUnion> resultado_cruce;
    std::optional<std::string> error_cruce;
    std::optional<std::size_t> renombrar_alias_pendiente;
    std::string texto_alias;
    std::uint64_t contador_ventanas_cruce = 1;
    // The multi-table window fills the program's window instead of floating.
    bool multitabla_pantalla_completa = false;
    // It was full screen in the last frame: leaving full screen puts it back at its
    // floating place and size.
    bool multitabla_estaba_fija = false;
    // View state of the join preview's grid.
    velto::EstadoGrid estado_vista_previa_cruce;
    VistaPreviaGuardada vista_previa_guardada;
};

}  // namespace tabro_ui
