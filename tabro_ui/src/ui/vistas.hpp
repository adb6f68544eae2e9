// The views of the sheet's window, one per file, drawn by the per-frame update. Each view
// reads the state and records what the user asked for in its request record; the
// application carries the record out right after the view (AppHoja::aplicar_solicitudes_*).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabro_ui/app.hpp"
#include "tabro_ui/menus.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace tabro_ui {

// This frame's keys; undo, redo, copy, paste and delete only while no text field has the
// keyboard (`escribiendo`).
SolicitudesTeclado leer_atajos_teclado(bool escribiendo);
bool se_solicito_cerrar_ventana(const velto::ContextoVentana& ventana);
std::optional<std::filesystem::path> leer_archivo_soltado(const velto::ContextoVentana& ventana);

// ---- The chrome at the top of the window.
// The quick-access bar, which is the window's title bar; its requests are carried out after it.
void mostrar_barra_acceso_rapido(AppHoja& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
// The document's name in the title bar: the project's file name, else the table's name,
// else "Sin documento".
std::string etiqueta_documento(const AppHoja& app);
// A quick action's glyph colour as drawn on the theme's panels: pale colours are darkened
// on the light theme.
velto::ColorRgba color_glifo_legible(velto::ColorRgba color, const velto::PaletaSuite& paleta);
// The title bar's right end: shortcut guide, help, theme toggle and caption buttons, laid
// out from the cursor over ancho_controles_barra_titulo() points.
void controles_barra_titulo(const velto::PaletaSuite& paleta, bool maximizada, velto::TemaSuite tema,
                            SolicitudesBarraRapida& s);
float ancho_controles_barra_titulo();
// The theme toggle's hover text.
const char* texto_boton_tema(velto::TemaSuite tema);
// "Pantalla completa" / "Ventana flotante"; the bilingual one follows the language.
void boton_pantalla_completa(bool& pantalla_completa);
void boton_pantalla_completa_bilingue(bool& pantalla_completa, velto::Idioma idioma);

// The ribbon: tab cards, menus, command buttons and, on the data tab, the filter and column
// toolbar; its requests are carried out after it.
void mostrar_cinta_superior(AppHoja& app, const velto::PaletaSuite& paleta);
velto::RespuestaWidget tarjeta_pestana(const char* titulo, const char* subtitulo, velto::TipoModuloSuite logo,
                                       bool seleccionada, const velto::PaletaSuite& paleta);
void mostrar_barra_filtro(AppHoja& app, SolicitudesCinta& s, const velto::PaletaSuite& paleta);
// "Solo en: <header>" or "Solo en: Ninguna"; "Tipo: <declared type>".
std::string etiqueta_solo_en(const TablaDatos& tabla, std::optional<std::size_t> columna);
std::string etiqueta_tipo_columna(const TablaDatos& tabla, std::size_t columna);
// The control-centre pill: the Marvo chip and the "Suite Velto" menu.
void acceso_centro_control(SolicitudesCinta& s, const velto::PaletaSuite& paleta);
velto::RespuestaWidget chip_modulo(velto::TipoModuloSuite tipo, std::string_view etiqueta,
                                   const velto::PaletaSuite& paleta);
velto::RespuestaWidget boton_abrir_en_modulo(velto::TipoModuloSuite tipo, std::string_view etiqueta,
                                             const velto::PaletaSuite& paleta);
// Pieces of the rows: keep the next item `ancho` wide on this line when it fits (true
// then; in a narrow window the row wraps instead of running past its edge); a
// vertical separator with 6 points on each side; an icon-and-text button with a hover text.
bool en_linea_si_cabe(float ancho);
// Whether an item `ancho` wide fits on the line of the last item, without moving there.
bool cabe_en_linea(float ancho);
// The room of a control hidden in this frame, kept empty: the row wraps the same with the
// control or without it, so what lies below does not move when it shows.
void hueco_en_fila(ImVec2 tam);
// Pads the item just drawn on to `ancho` from its left edge, so what follows it on the
// line stays in place whatever the item's own width.
void completar_ancho(float ancho);
// A panel of fixed size that neither scrolls nor takes the wheel: a child window with the
// palette's panel fill, a 1-point border, square corners and `margen` as its padding, so
// rows wrap at the margin. Ended with ImGui::EndChild.
void comenzar_panel_fijo(const char* id, ImVec2 tam, ImVec2 margen, const velto::PaletaSuite& paleta);
// The most a row's item can take: the width between the window's padding.
float ancho_de_fila();
// A vertical separator with 6 points on each side of its line.
inline constexpr float kAnchoSeparadorVertical = 13.0f;
void separador_vertical(const velto::PaletaSuite& paleta);
// The separator on the line of the last item when it fits there; at a line's end, none.
void separador_en_linea(const velto::PaletaSuite& paleta);
bool boton_con_ayuda(velto::IconoSuite icono, const char* texto, velto::ColorRgba color, const char* ayuda,
                     const velto::PaletaSuite& paleta);
// A small button on the line of the last item when it fits. With an id, the text is the
// user's (a column, an alias) and is shown whole under that id.
bool boton_en_fila(const std::string& texto, const char* id = nullptr);
// A separator as wide as a card's content, with 6 points of spacing.
void separador(const velto::PaletaSuite& paleta, float ancho);
// The central area: the formula bar, then the welcome panel, the two messages or the
// table; carries out the frame's requests after drawing.
void mostrar_vista_central(AppHoja& app, const velto::PaletaSuite& paleta);
// Keyboard reading of the sheet, outside text fields: Ctrl with Plus/Equals, Minus or 0
// (zoom), and the arrows, Enter and F2 on the focus cell, whose position in filas_visibles
// is `posicion` (absent when the row is filtered out).
void leer_zoom_teclado(SolicitudesHoja& s);
void navegar_celdas_teclado(std::optional<std::size_t> posicion, std::span<const std::size_t> filas_visibles,
                            std::size_t fila, std::size_t columna, std::size_t columnas, SolicitudesHoja& s);
// The formula bar (its panel is drawn by the caller): `etiqueta` names the focus cell,
// `encabezados` feed the insert buttons.
void mostrar_barra_formulas(AppHoja& app, const velto::PaletaSuite& paleta, const std::string& etiqueta,
                            std::span<const std::string> encabezados, bool hay_formulas, bool hay_celda,
                            SolicitudesBarraFx& s);
// "Fila <n> • Columna '<c>'" for the focus cell, or the hint to click one.
std::string etiqueta_barra_formulas(const AppHoja& app);
// The function signature hint under a formula editor: the call open at the cursor (a
// character index; the end of the text when absent) with its parameters, and name
// completions, which rewrite `formula`.
void mostrar_ayuda_firma_funcion(std::string& formula, std::optional<std::size_t> cursor,
                                 const velto::PaletaSuite& paleta);
// What a completion leaves in the text: the word before the cursor (characters) replaced
// by the name and "(".
std::string completar_funcion(std::string_view formula, std::size_t cursor, std::string_view palabra,
                              std::string_view nombre);
// The context menus of a data cell and of a column header; their entries write requests.
struct DatosMenuCelda {
    std::size_t fila = 0;
    std::size_t columna = 0;
    std::string texto;
    std::string nombre_columna;
    std::optional<std::string> formula;
    bool con_error = false;
    bool es_foco = false;
    bool modo_formula = false;
};
void menu_contextual_celda(const DatosMenuCelda& d, SolicitudesHoja& s);
void menu_contextual_columna(std::size_t columna, const std::string& encabezado, bool modo_formula, SolicitudesHoja& s);
// "Filtrar tabla por '<v>'" with v the first 24 characters of the text.
std::string etiqueta_filtrar_por(std::string_view texto);
// The welcome panel; the document action the user chose, if any.
std::optional<AccionDocumento> mostrar_bienvenida_hoja(const AppHoja& app, const velto::PaletaSuite& paleta);
void dibujar_barra_estado(AppHoja& app, const velto::PaletaSuite& paleta);

// The status bar's texts in a row `ancho` wide, cut with "…" where they do not fit, and
// where the zoom control (ancho_zoom wide) starts, from the row's left edge.
struct FilaBarraEstado {
    std::string mensaje;
    std::string seleccion;  // empty without a selection summary
    std::string lugar;
    float x_derecha = 0.0f;
};
FilaBarraEstado disponer_barra_estado(std::string_view mensaje, std::string_view seleccion, std::string_view lugar,
                                      float ancho_zoom, float ancho);
// ---- The dialogs: the host draws them in its fixed order (src/ui/modales.cpp); each
// dialog_* draws one window while its flag holds, closes it itself and gives back what
// else was pressed, which the host hands to the application before the next dialog.
void mostrar_modales(AppHoja& app, const velto::PaletaSuite& paleta);
std::string texto_cambios_sin_guardar(const AccionDocumento& accion);
SolicitudesDialogos dialogo_buscar_reemplazar(AppHoja& app, const velto::PaletaSuite& paleta);
SolicitudesDialogos dialogo_acciones_rapidas(AppHoja& app, const velto::PaletaSuite& paleta);
SolicitudesDialogos dialogo_atajos(const velto::PaletaSuite& paleta);
SolicitudesDialogos dialogo_rellenar_serie(AppHoja& app, const velto::PaletaSuite& paleta);
// The find-and-replace column label: the selected column's header, else "Sin columna".
std::string etiqueta_columna_busqueda(const AppHoja& app);
// The fill dialog's series preview ("Vista previa: 1, 2, 3, 4, ...") and its warning about
// rows to be added, when the last row lies past the table.
std::string vista_previa_serie(double inicio, double paso, std::string_view prefijo, std::uint32_t ceros);
std::optional<std::string> aviso_filas_nuevas(std::size_t hasta, std::size_t filas);
// Shared by the dialogs: Esc while the window has the keyboard, a window centred on the
// screen, vertical space of `alto` points between two items.
bool escape_en_dialogo();
void centrar_siguiente_ventana();
void espacio_vertical(float alto);

// "Datos y Limpieza", "Estadísticas y Gráficas", ...
const char* nombre_pestana(tabro::PestanaActiva pestana);

// ---- The sheet's small menus. Each draws its entries into the current menu or window;
// an entry that closes the menu closes the popup being drawn.
// Pieces they share: a separator with 6 points of spacing, a strong label, a button that
// closes the menu when clicked.
void separador_menu();
void etiqueta_fuerte(std::string_view texto, const velto::PaletaSuite& paleta);
bool boton_que_cierra(const char* texto);

// "Proyecto": new, open, save, save as and the recent files, into the ribbon's record.
void mostrar_menu_proyecto(const AppHoja& app, SolicitudesCinta& s);
// "Preferencias": theme, language, separator and the quick-action customisation into the
// ribbon's record.
void mostrar_menu_preferencias(const AppHoja& app, SolicitudesCinta& s);
// "Vista": the floating windows' boxes edit their open flags in place; the dictionary's
// page, panels, zoom, reset and the cross-tab buttons go to the ribbon's record.
// `ventanas_abiertas` is contar_ventanas_flotantes.
void mostrar_menu_vista(AppHoja& app, std::size_t ventanas_abiertas, SolicitudesCinta& s);
// The suite switcher's program list: the program the table is to be handed to.
void mostrar_menu_enviar_a_programa(std::optional<velto::TipoModuloSuite>& elegido, const velto::PaletaSuite& paleta);
// The cell menu's "Enviar tabla a Suite Velto..." submenu: the chosen program's key.
void mostrar_submenu_enviar_a_suite(std::optional<std::string>& clave);
// The column menu's lists, for the column the menu was opened on.
void mostrar_lista_tipos_columna(std::size_t columna, std::optional<std::pair<std::size_t, tabro::TipoColumna>>& elegido);
void mostrar_lista_ajustes_texto_columna(std::size_t columna,
                                         std::optional<std::pair<std::size_t, tabro::TransformacionTexto>>& elegido);
// The ribbon's "Transformar col." menu; the fill text is edited in place.
void mostrar_menu_texto_columna(std::optional<tabro::TransformacionTexto>& elegido, std::string& texto_relleno);
// The ribbon's "Exportar" menu: the whole-table export whose save dialog is asked for.
void mostrar_menu_exportar(std::optional<EtiquetaDialogo>& exportar);
// The statistics tab's "Personalizar análisis" menu; `cambiado` is set when a box changed.
void mostrar_menu_bloques_analisis(tabro::ConfigAnalisis& config, bool& cambiado, const velto::PaletaSuite& paleta);
// The quick-access bar's options menu.
void mostrar_menu_opciones_barra_rapida(const std::vector<tabro::AccionRapida>& acciones, SolicitudesBarraRapida& s,
                                        const velto::PaletaSuite& paleta);
// The keyboard shortcut guide's grid, keys and description per row.
void mostrar_filas_guia_atajos(const velto::PaletaSuite& paleta);
// The grid of a join result's preview, `ancho` wide, every column of the result; gives
// the number of rows drawn (at most 50).
inline constexpr std::size_t kMaxFilasVistaPreviaCruce = kFilasVistaPreviaCruce;
std::size_t mostrar_vista_previa_cruce(AppHoja& app, const TablaDatos& tabla, const velto::PaletaSuite& paleta,
                                       float ancho);
// The preview's column widths: each column's widest text, between 80 and 260 points.
std::vector<float> anchos_vista_previa_cruce(const VistaPreviaCruce& vista, float tam_fuente);
// The preview and its widths kept in `guardada`, made again whenever the result's headers,
// types, currency or shown cells differ from what they were made from.
const VistaPreviaConAnchos& vista_previa_cruce_con_anchos(VistaPreviaGuardada& guardada, const TablaDatos& tabla);

// The export card's four buttons, disabled without a table; the export asked for, whose
// save dialog the caller asks for (AppHoja::pedir_exportacion).
std::optional<EtiquetaDialogo> botones_exportar_tabla(bool habilitado, std::size_t filas_visibles, float ancho,
                                                      const velto::PaletaSuite& paleta);

// ---- The reports tab: the panel records what was asked in `s`, the save dialogs of the
// export buttons and of the project included; `app` gives the project's path.
void mostrar_panel_reportes(const AppHoja& app, const DatosPanelReportes& datos, SolicitudesPanelReportes& s);
// One of the four summary cards: a caption, a value in its size and colour, a detail line.
struct TarjetaResumen {
    const char* titulo;
    std::string valor;
    float tam_valor;
    velto::ColorRgba color_valor;
    std::string detalle;
};
std::array<TarjetaResumen, 4> tarjetas_resumen(const DatosPanelReportes& datos);

}  // namespace tabro_ui
