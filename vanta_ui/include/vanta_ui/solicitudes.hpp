// What each view of the dashboard window records while it draws. A view reads the state,
// writes only what its widgets edit by reference (text fields, the side panels' and windows'
// open flags, its working copies) and records the rest here; the frame hands the record to
// AppTablero::aplicar_solicitudes_<view> right after the view is drawn, which applies it in
// the order its fields are listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vanta_ui/app.hpp"
#include "vanta_ui/lienzo_acciones.hpp"
#include "velto_vanta_core/modelo.hpp"

namespace vanta_ui {

// ---- the title bar
enum class ComandoBarraTitulo : std::uint8_t { Abrir, Guardar, Recargar, AlternarTema, AbrirAyuda, EditarEnTabro };
struct SolicitudesBarraTitulo {
    std::optional<ComandoBarraTitulo> comando;
};

// ---- the toolbar
// A page tab: the click, then the entry chosen in its menu (applied after the last tab, so
// the rest of the top bar draws the page they made active).
struct AccionPagina {
    enum class Tipo : std::uint8_t { Renombrar, Duplicar, Nueva, Eliminar };
    Tipo tipo;
    std::size_t indice;
};
struct SolicitudesPestanas {
    std::optional<std::size_t> seleccionar;
    std::optional<AccionPagina> accion;
};

// Row 1 after the tabs, in the order of its steps; the document group at its right end
// first, as it is drawn first.
enum class ComandoDocumento : std::uint8_t { GuardarTablero, GuardarProyecto, ExportarHtml, Presentacion };
enum class ComandoPagina : std::uint8_t { ConfirmarNombre, Renombrar, Agregar, EliminarActiva };
struct SolicitudesBarraSuperior {
    std::optional<ComandoDocumento> documento;
    std::optional<ComandoPagina> pagina;
    // The active page's canvas: a mode with the width a free layout is made for, a grid
    // step, the snapping switch, "Auto-organizar" (at that width) and the grid columns.
    std::optional<vanta::ModoLienzo> modo_lienzo;
    float ancho_lienzo = 0.0f;
    std::optional<std::uint16_t> paso_rejilla;
    std::optional<bool> iman;
    bool reacomodar = false;
    std::optional<std::uint8_t> columnas;
    // The sheet chosen in the workbook's combo, read again over the dashboard.
    std::optional<std::string> hoja;
};

// Row 2: a widget template (a button or "+ Más gráficos ▾") and the wizard.
struct SolicitudesFilaVista {
    std::optional<PlantillaWidget> agregar_widget;
    bool abrir_asistente = false;
};

struct SolicitudesBarraHerramientas {
    SolicitudesBarraSuperior superior;
    SolicitudesFilaVista fila_vista;
};

// ---- the slicer panel: "Limpiar todo", "Añadir filtro", the cards' edited copies in list
// order, then the card whose "X" was pressed.
struct SolicitudesSegmentadores {
    bool limpiar_todo = false;
    bool agregar = false;
    std::vector<vanta::SlicerDashboard> editados;
    std::optional<std::string> quitar;
};

// ---- the inspector: the action row on widget `id`, then the editors' copy (none when no
// editor changed it). A removed widget takes no copy.
struct SolicitudesInspector {
    std::string id;
    std::optional<int> mover;
    bool duplicar = false;
    bool eliminar = false;
    std::optional<vanta::WidgetDashboard> widget;
};

// ---- the theme window: a theme of the list, the colour editor's copy of the style (its
// custom colours and the presentation grid), "Restablecer colores del tema", "Exportar HTML".
struct SolicitudesTemas {
    std::optional<vanta::TemaTablero> tema;
    std::optional<vanta::EstiloDashboard> colores;
    bool restablecer = false;
    bool exportar_html = false;
};

// ---- the canvas
// The presentation header: its controls, drawn first from the right end, then a page label
// (applied by the canvas right after the header, so the page below is drawn as they left it).
struct SolicitudesPresentacion {
    bool salir = false;
    bool alternar_filtros = false;
    bool exportar_html = false;
    std::optional<std::size_t> pagina;
};
// The welcome screen's choice, then what the cards reported in drawing order (clicks
// select, menus act, the free canvas's drags move and resize), then the canvas menu, and
// whether the page was laid out with AppTablero::widget_por_mostrar brought into view (or
// without such a card on it).
struct SolicitudesLienzo {
    enum class Bienvenida : std::uint8_t { Nuevo, Abrir, Demo };
    std::optional<Bienvenida> bienvenida;
    std::optional<std::filesystem::path> abrir_reciente;
    TarjetasDibujadas tarjetas;
    std::optional<AccionLienzo> accion_lienzo;
    bool widget_mostrado = false;
};

// ---- the floating windows
// The sheet picker: a sheet chosen, or the window closed.
struct SolicitudesSelectorHoja {
    std::optional<std::string> hoja;
    bool cerrar = false;
};
// The wizard: "Generar Dashboard Personalizado".
struct SolicitudesAsistente {
    bool generar = false;
};
// The data-plan window: the editor's copy of the plan (none when unchanged), then
// "Restablecer todo" or "Aplicar Plan al Tablero".
struct SolicitudesPlanDatos {
    std::optional<vanta::PlanDatosVanta> plan;
    bool restablecer = false;
    bool aplicar = false;
};

}  // namespace vanta_ui
