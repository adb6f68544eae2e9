// The views of the automation window, one per file: each draws from the state and returns
// what the user asked (solicitudes.hpp), which its caller hands to the state's
// aplicar_solicitudes_* right after the view was drawn.
#pragma once

#include <span>

#include "rivel_ui/app.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "velto_ui_common/ventana.hpp"

namespace rivel_ui {

// The fixed amber accent of the editor's buttons, wires and overlay.
inline constexpr velto::ColorRgba kAcentoRivel = velto::color_modulo(velto::TipoModuloSuite::Rivel);

inline constexpr float kAltoBarraTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;
// The "Pasos" side panel: opening width and its limits.
inline constexpr float kAnchoPasos = 268.0f;
inline constexpr float kAnchoPasosMinimo = 225.0f;
inline constexpr float kAnchoPasosMaximo = 370.0f;

SolicitudesBarraTitulo mostrar_barra_titulo(const AppFlujos& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta);
SolicitudesBarraHerramientas mostrar_barra_herramientas(AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppFlujos& app, const velto::PaletaSuite& paleta);
SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppFlujos& app, const velto::PaletaSuite& paleta);
// The work area below the bars: side panels, the preview panel and the active tab, each
// panel's requests applied once it is drawn.
void mostrar_area_trabajo(AppFlujos& app, const velto::PaletaSuite& paleta, float alto);
// The sheet picker and the shortcuts window, each while its flag is set.
SolicitudesVentanas mostrar_ventanas(AppFlujos& app, const velto::PaletaSuite& paleta);

// Scheduling and bottom panels: the "Previa / Consola" panel (`alto` high), the batch tab
// and the "Programador y Reportes" tab (`tam` its central area).
void mostrar_panel_previa(AppFlujos& app, const velto::PaletaSuite& paleta, float alto);
SolicitudesPestanaLotes mostrar_pestana_lotes(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam);
SolicitudesProgramador mostrar_pestana_programador(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam);
// Chrome: the green of the run and compile buttons, the suite glyph by its number, a
// vertical separator on the current row; the zoom bar the canvas host draws over the canvas, the script tab and the
// function catalogue card of the laboratory tab.
inline velto::IconoSuite icono_rivel(int numero) { return static_cast<velto::IconoSuite>(numero); }
void separador_vertical(const velto::PaletaSuite& paleta, float espacio = 6.0f);
// A card as wide as the space left, around what `contenido` draws.
template <class F>
void tarjeta(const velto::PaletaSuite& paleta, F&& contenido) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    contenido();
    velto::terminar_marco();
}
SolicitudesBarraZoom barra_zoom_lienzo(const AppFlujos& app, const velto::PaletaSuite& paleta);
SolicitudesPestanaScript contenido_pestana_script(AppFlujos& app, const velto::PaletaSuite& paleta);
// The script editor's height: the space left, less the diagnostics card while it shows,
// never under 160 points.
float alto_editor_script(float disponible, bool con_diagnosticos);
void mostrar_catalogo_formulas(AppFlujos& app, const velto::PaletaSuite& paleta);
// The "Pasos" panel's cards: the step palette, the linked tables and the step sequence.
// Face buttons' width for the available width: half of it less 3 points, at least 80.
float ancho_botones_modo_paleta(float disponible);
void selector_modo_paleta(velto::ColorRgba acento, bool& avanzados, float ancho, const velto::PaletaSuite& paleta);
void mostrar_paleta_pasos(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento,
                         SolicitudesPanelPasos& s);
void mostrar_tablas_enlazadas(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesPanelPasos& s);
// One row of the step sequence, as read from the flow and the last run.
struct FilaSecuencia {
    std::string id;
    std::string titulo;
    std::uint32_t numero = 0;
    bool habilitado = true;
    velto::ColorRgba color;
    std::uint32_t nivel = 0;
    // "<rows in>-><rows out>" when the last run has a record of the node.
    std::optional<std::string> traza;
    bool fallo = false;
};
FilaSecuencia fila_secuencia(const AppFlujos& app, std::size_t nodo);
std::vector<FilaSecuencia> filas_secuencia(const AppFlujos& app);
void fila_secuencia_paso(const AppFlujos& app, const FilaSecuencia& fila, const velto::PaletaSuite& paleta,
                         velto::ColorRgba acento, SolicitudesPanelPasos& s);
// The "^" and "v" buttons at the row's right end: -1, +1 or nothing clicked.
std::optional<int> botones_orden_paso();
bool boton_quitar_fila();
void mostrar_secuencia_pasos(const AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento,
                             SolicitudesPanelPasos& s);
// The three cards stacked in a scrolling region.
SolicitudesPanelPasos mostrar_panel_pasos(AppFlujos& app, const velto::PaletaSuite& paleta);

// The inspector panel: the flow summary (resumen_flujo, indice_flujo.hpp) and the selected
// node's header.
inline constexpr std::array<std::string_view, 10> kCategoriasNodo = {
    "Limpieza",    "Filtro",        "Transformación", "Fórmula fx",    "Multi-Tabla",
    "Condicional", "Puerta Lógica", "Ramas DAG",      "Ciclo / Bucle", "Validación QA"};
// The index in kCategoriasNodo of the node's category (categoria_nodo).
std::size_t indice_categoria_nodo(const rivel::NodoRivel& nodo);
// The flow's name and description are edited in place.
void mostrar_resumen_flujo(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesInspector& s);
// Edits the working copy of a node; `cambiado` is set by any edit and never cleared.
void mostrar_cabecera_nodo(rivel::NodoRivel& nodo, std::size_t posicion, std::uint32_t nivel, velto::ColorRgba color,
                           std::size_t categoria, const velto::PaletaSuite& paleta, bool& cambiado);
SolicitudesInspector mostrar_contenido_inspector(AppFlujos& app, const velto::PaletaSuite& paleta);
// "Out", "Sí", "No", "A", "B", "Otro".
std::string_view etiqueta_puerto_salida(rivel::PuertoSalida puerto);
// An entry of the origin pickers: the data entry, then every other node once per output port.
struct OrigenCandidato {
    std::string texto;
    std::string id;
    rivel::PuertoSalida puerto = rivel::PuertoSalida::Principal;
};
std::vector<OrigenCandidato> origenes_candidatos(const rivel::FlujoVrvl& flujo, std::string_view id);
// The selected node's action row: "Ejecutar hasta aquí", "Desconectar", "Duplicar", "Eliminar".
void fila_acciones_nodo(SolicitudesInspector& s);
// Buttons "[<column>]" for the first twelve columns; a click appends that text to the formula.
void insertar_columna_formula(std::span<const std::string> columnas, std::string& formula, bool& cambiado);
// The editor of the node's block, else of its step; the formula to try in the laboratory
// when "Probar en Laboratorio fx..." was clicked.
std::optional<std::string> mostrar_parametros_nodo(rivel::NodoRivel& nodo, std::span<const std::string> columnas,
                                                   std::span<const std::string> alias,
                                                   const velto::PaletaSuite& paleta, bool& cambiado);
// The node's links by ports; what was clicked comes back as requests.
SolicitudesConexion mostrar_conexiones_nodo(const rivel::FlujoVrvl& flujo, const IndiceFlujo& indice,
                                            const rivel::NodoRivel& nodo,
                                            const velto::PaletaSuite& paleta);

// The formula laboratory: the function catalogue beside the test bench; the bench gives
// column buttons to the first kColumnasLaboratorio columns and rows from 0 to `ultima_fila`.
inline constexpr std::size_t kColumnasLaboratorio = 14;
SolicitudesPestanaLaboratorio mostrar_pestana_laboratorio(AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_banco_pruebas(AppFlujos& app, const velto::PaletaSuite& paleta, std::span<const std::string> columnas,
                           std::size_t ultima_fila, velto::ColorRgba acento, SolicitudesPestanaLaboratorio& s);

}  // namespace rivel_ui
