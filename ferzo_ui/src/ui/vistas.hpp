// The panels of the connector window, one file each: they draw from the state and record
// what the user asked (solicitudes.hpp), which their caller hands to the state's
// aplicar_solicitudes_* right after the panel was drawn.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferzo_ui/app.hpp"
#include "ferzo_ui/solicitudes.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace ferzo_ui {

inline constexpr float kAltoFilaTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;

// ---- the window's four panels, top to bottom

// The title row (fila_titulo.cpp): logo, names, file tools, and from the right edge the
// caption buttons, help, theme and, with a table, the send-to-program buttons.
SolicitudesFilaTitulo mostrar_fila_titulo(const AppConector& app, velto::ContextoVentana& ventana,
                                          const velto::PaletaSuite& paleta, bool maximizada);
// The mode-tab row (fila_modos.cpp).
SolicitudesFilaModos mostrar_fila_modos(const AppConector& app, const velto::PaletaSuite& paleta);
// The central panel (central.cpp), which applies its views' requests once they are drawn.
void mostrar_panel_central(AppConector& app, const velto::PaletaSuite& paleta);
// The status bar (barra_estado.cpp).
void mostrar_barra_estado(const AppConector& app, const velto::PaletaSuite& paleta);

// A panel of fixed height with its fill and inner margins; its border line goes along the
// edge that faces the central panel.
void comenzar_panel(const char* id, float alto, ImVec2 margen, velto::ColorRgba fondo);
void terminar_panel(const velto::PaletaSuite& paleta, bool borde_abajo);
// A vertical line `alto` high in a slot 13 points wide.
void separador_vertical(const velto::PaletaSuite& paleta, float alto);

// The grid menu's destinations.
struct DestinoMenu {
    const char* id_programa;
    const char* nombre;
};
inline constexpr std::array<DestinoMenu, 4> kDestinosMenuTabla = {{
    {"velto_tabro", "Velto Tabro"},
    {"velto_vanta", "Velto Vanta"},
    {"velto_dossa", "Velto Dossa"},
    {"velto_rivel", "Velto Rivel"},
}};

// ---- mode-tab row (fila_modos.cpp)

// The height the mode-tab row needs at a width: its tabs wrap, then the table's caption.
float alto_fila_modos(const AppConector& app, float ancho);
std::string titulo_tabla_activa(const tabro::TablaDatos& tabla);

// ---- preview grid and table menus (rejilla.cpp)

// A cell as the grid shows and copies it; a column past the types is Automatico.
std::string texto_celda_vista(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna);
// The row's cells as shown, joined by tabs.
std::string texto_fila_tsv(const tabro::TablaDatos& tabla, std::size_t fila);
// The grid of at most `filas` rows in a scrolling frame of size `tam`.
void mostrar_rejilla_vista_previa(VistaRejilla& vista, const tabro::TablaDatos& tabla,
                                  const velto::PaletaSuite& paleta, std::size_t filas, ImVec2 tam,
                                  std::optional<AccionMenuTabla>& accion);
// The "Exportar tabla..." menu and the caption, right to left from the cursor's right edge.
void menu_exportar_y_titulo(std::string_view titulo, const velto::PaletaSuite& paleta,
                            std::optional<ferzo::FormatoSalidaConector>& eleccion);
float ancho_menu_exportar_y_titulo(std::string_view titulo);

// ---- central view (central.cpp)

SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppConector& app, const velto::PaletaSuite& paleta);
SolicitudesVistaModo mostrar_vista_modo(AppConector& app, const velto::PaletaSuite& paleta);
// The caption, the grid in a card, and the action the grid's menus chose.
std::optional<AccionMenuTabla> vista_previa_tabla(AppConector& app, const velto::PaletaSuite& paleta,
                                                  std::size_t limite);
std::string titulo_vista_previa(std::size_t filas, std::size_t columnas, std::size_t limite);

// ---- mode panels

void mostrar_panel_pdf(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                       SolicitudesVistaModo& s);
// The offer to read with OCR a PDF without text, or (with `aviso`, naming them) the pages of
// one whose text does not read.
void mostrar_oferta_ocr_pdf(const velto::PaletaSuite& paleta, std::string_view aviso, bool& aceptar);
void mostrar_texto_crudo_pdf(const ferzo::ResultadoPdf& resultado);
std::string resumen_pdf(const ferzo::ResultadoPdf& resultado);

void mostrar_aviso_fidelidad_ocr(const velto::PaletaSuite& paleta);
void mostrar_panel_ocr(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                       SolicitudesVistaModo& s);
void mostrar_editor_texto_ocr(AppConector& app, SolicitudesVistaModo& s);
std::string informe_motores_ocr(const ferzo::EstadoMotoresOcr& estado);
std::string resumen_ocr(const ferzo::ResultadoOcr& resultado);
velto::ColorRgba color_resumen_ocr(const ferzo::ResultadoOcr& resultado, const velto::PaletaSuite& paleta);

void mostrar_panel_conversor(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                             SolicitudesVistaModo& s);

void mostrar_panel_carpetas(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                            SolicitudesVistaModo& s);
void mostrar_panel_consolidacion(AppConector& app, const velto::PaletaSuite& paleta, SolicitudesVistaModo& s);
void mostrar_lista_archivos(const std::vector<ferzo::ArchivoCarpeta>& archivos, std::optional<fs::path>& explorador);
SolicitudesRenombrado mostrar_opciones_renombrado(AppConector& app);
void mostrar_vista_previa_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas,
                                     const velto::PaletaSuite& paleta);
SolicitudesPreguntaRenombrado mostrar_pregunta_renombrado(const AppConector& app, const velto::PaletaSuite& paleta);
// A listed file's size in KB: the bytes over 1024, and 1 for less than that.
std::uint64_t kb_listados(std::uint64_t bytes);

// ---- lists and menus (listas.cpp)

template <class T>
struct OpcionLista {
    T valor;
    const char* etiqueta;
};
extern const std::array<OpcionLista<ferzo::FormatoSalidaConector>, 6> kOpcionesFormato;
extern const std::array<OpcionLista<ferzo::MotorOcr>, 3> kOpcionesMotorOcr;
extern const std::array<OpcionLista<ferzo::SeparadorOcr>, 6> kOpcionesSeparadorOcr;
extern const std::array<const char*, 3> kIdiomasOcr;
template <class T, std::size_t N>
const char* etiqueta_opcion(const std::array<OpcionLista<T>, N>& opciones, T valor) {
    for (const OpcionLista<T>& o : opciones) {
        if (o.valor == valor) return o.etiqueta;
    }
    return "";
}
// The entries of an open drop-down; true when a click changed the field.
bool entradas_formato_salida(ferzo::FormatoSalidaConector& valor);
bool entradas_motor_ocr(ferzo::MotorOcr& valor);
bool entradas_separador_ocr(ferzo::SeparadorOcr& valor);
bool entradas_idioma_ocr(std::string& valor);
void fila_acciones_conversor(const velto::PaletaSuite& paleta, bool con_tabla, SolicitudesVistaModo& s);
// Attached to the last item: the listed file's context menu.
void menu_contexto_archivo(const ferzo::ArchivoCarpeta& archivo, std::optional<fs::path>& explorador);
std::string_view estado_propuesta(const ferzo::PropuestaRenombrado& propuesta);
// Inside a table of three columns.
void filas_vista_previa_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas,
                                   const velto::PaletaSuite& paleta);
void etiqueta_pista(std::string_view texto, const velto::PaletaSuite& paleta);

// ---- small pieces every panel uses (piezas.cpp)

velto::IconoSuite glifo(int numero);
// Widths of the row items, for wrapping rows.
float ancho_boton(std::string_view texto);
float ancho_casilla(std::string_view texto);
float ancho_etiqueta(std::string_view texto);
float ancho_boton_icono(std::string_view texto);
// A drop-down's width: `ancho`, or more where the longest of its labels would be cut.
float ancho_desplegable(float ancho, std::initializer_list<std::string_view> etiquetas);
template <class T, std::size_t N>
float ancho_desplegable(float ancho, const std::array<OpcionLista<T>, N>& opciones) {
    float w = ancho;
    for (const OpcionLista<T>& o : opciones) w = std::max(w, ancho_desplegable(ancho, {o.etiqueta}));
    return w;
}
// A label in a colour at the default size, or at `tam`.
void etiqueta(std::string_view texto, velto::ColorRgba color);
void etiqueta_tam(std::string_view texto, float tam, velto::ColorRgba color);
// A vertical line in the current row, 6 points either side.
void separador_en_fila(const velto::PaletaSuite& paleta);
inline constexpr float kAnchoSeparadorFila = 13.0f;
// A card as wide as the space left.
void comenzar_tarjeta(const velto::PaletaSuite& paleta);
void terminar_tarjeta();
void espacio(float alto);

}  // namespace ferzo_ui
