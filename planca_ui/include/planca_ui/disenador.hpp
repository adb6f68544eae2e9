// The rules behind the form designer, without drawing: the names of the field kinds, the
// mask presets, the component palette and what an inserted component looks like, the
// component menu's entries, the three columns' widths, the canvases' geometry with its
// snapping and the grid's layout given to the free canvas, and the property panel's edits
// of one field with the follow-up they ask for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planca_ui/captura.hpp"
#include "velto_planca_core/modelo.hpp"

namespace planca_ui {

// ---- kinds
// The card header's short name and the pickers' long name of a kind.
std::string_view nombre_corto_tipo(planca::TipoCampo tipo);
std::string_view nombre_largo_tipo(planca::TipoCampo tipo);
// The kinds in the order of the kind drop-down.
extern const std::array<planca::TipoCampo, planca::kCantidadTiposCampo> kTiposEnLista;

// ---- mask presets
struct PresetMascara {
    std::string_view nombre;
    std::string_view descripcion;
    std::string_view mascara;
    bool forzar_mayusculas = true;
};
extern const std::array<PresetMascara, 8> presets_mascara;
inline constexpr std::string_view kSinMascara = "Sin máscara / Texto libre";
// The preset whose mask equals the trimmed mask exactly.
std::optional<std::size_t> preset_de_mascara(std::string_view mascara);
// What the closed mask drop-down shows.
std::string_view texto_combo_mascara(std::string_view mascara);

// ---- component palette
struct ComponentePaleta {
    std::string_view grupo;
    std::string_view etiqueta;
    planca::TipoCampo tipo = planca::TipoCampo::TextoCorto;
    std::string_view columna;
    std::string_view ayuda;
    std::string_view mascara;  // empty: none
    std::uint8_t escala_max = 5;
    bool mayusculas = false;
    bool unico = false;
    bool obligatorio = false;
};
// The twenty buttons in palette order; rows of one group follow each other.
extern const std::array<ComponentePaleta, 20> kComponentesPaleta;
// The button's hover text.
std::string ayuda_componente_paleta(const ComponentePaleta& fila);
// The component a palette row appends to these fields (`hoy` fills a date's default).
planca::CampoFormulario componente_nuevo(const ComponentePaleta& fila, const std::vector<planca::CampoFormulario>& campos,
                                         std::string_view hoy);
inline constexpr std::string_view kComponenteAnadido = "Nuevo componente añadido al lienzo.";
inline constexpr std::string_view kPosicionesReorganizadas = "Posiciones libres reorganizadas.";

// ---- component actions
enum class AccionComponente : std::uint8_t {
    Duplicar,
    Subir,
    Bajar,
    AlternarObligatorio,
    AlternarAnchoCompleto,
    Eliminar,
};
// What a card's menu asked for; applied once every card of the canvas has been drawn.
struct AccionPendiente {
    AccionComponente accion = AccionComponente::Duplicar;
    std::size_t indice = 0;
};
// One line of a card's menu: an entry, or a separator when it has no text.
struct EntradaMenuComponente {
    std::string_view texto;
    AccionComponente accion = AccionComponente::Duplicar;
    bool habilitada = true;
    bool es_separador() const { return texto.empty(); }
};
std::vector<EntradaMenuComponente> entradas_menu_componente(std::size_t indice, std::size_t cantidad, bool captura,
                                                            bool obligatorio, bool ancho_completo);
// The four toolbar buttons of the selected component, left to right, and whether each is
// enabled for `cantidad` components and the selection `seleccionado`.
struct BotonComponente {
    std::string_view texto;
    AccionComponente accion;
    bool habilitado;
};
std::array<BotonComponente, 4> botones_componente(std::size_t cantidad, std::size_t seleccionado);

// ---- layout
struct AnchosDisenador {
    float paleta = 212.0f;
    float lienzo = 280.0f;
    float propiedades = 300.0f;
};
AnchosDisenador anchos_columnas_disenador(float disponible);
// The free canvas's step: the document's, never below 10.
float paso_rejilla(float paso_documento);
// The value at the nearest multiple of the step (halves away from zero), never below `minimo`.
float ajustar_a_paso(float valor, float paso, float minimo);
// A card being dragged or resized by (dx, dy), and the snapping when the drag stops.
void mover_tarjeta(planca::CampoFormulario& campo, float dx, float dy);
void soltar_tarjeta(planca::CampoFormulario& campo, float paso);
void redimensionar_tarjeta(planca::CampoFormulario& campo, float dx, float dy);
void soltar_redimension(planca::CampoFormulario& campo, float paso);
// The card's box on the free canvas, from the canvas origin.
CajaCampo caja_tarjeta_libre(const planca::CampoFormulario& campo);
// The free canvas's size from the raw boxes of every component.
std::pair<float, float> tam_lienzo_disenador(const std::vector<planca::CampoFormulario>& campos, float disponible);
// The grid canvas's full width and cell width.
std::pair<float, float> anchos_cuadricula_disenador(float disponible, std::size_t columnas);
float alto_tarjeta_cuadricula(planca::TipoCampo tipo);
// Components with no place of their own on the free canvas, in list order: every one whose
// card is drawn at the same corner as another's, so that one hides the other (a document
// without positions reads all of them at 0, 0; the blank form has its three at 20, 20).
std::vector<std::size_t> componentes_sin_lugar(const std::vector<planca::CampoFormulario>& campos);
// Gives the listed components boxes as the grid of `columnas` lays them out: its rows in list
// order, 700 wide from x 20 with columns 20 apart, a card alone in its row at full width,
// rows 14 apart and as tall as their tallest card at its free-canvas height. The first row
// is where the palette would put a new component below the components not listed: y 20 when
// every one is listed.
void colocar_como_cuadricula(std::vector<planca::CampoFormulario>& campos, const std::vector<std::size_t>& indices,
                             std::uint8_t columnas);

// ---- property edits of one field
// What the property panel's edits ask for once it is drawn (its fields are edited in place).
struct SolicitudesPropiedades {
    bool modificado = false;
    bool sincronizar = false;
    bool revalidar = false;
};
// The kind drop-down's choice (the current kind too): the kind, default options or scale.
void elegir_tipo(planca::CampoFormulario& campo, planca::TipoCampo tipo, std::string& texto_opciones,
                 SolicitudesPropiedades& cambios);
// The mask drop-down's choice: none is "Sin máscara / Texto libre", else a preset's index.
void elegir_preset_mascara(planca::CampoFormulario& campo, std::optional<std::size_t> preset,
                           SolicitudesPropiedades& cambios);
// The condition drop-down's choice: none is "Siempre visible", else the column's name.
void elegir_condicion(planca::CampoFormulario& campo, std::optional<std::string> columna,
                      SolicitudesPropiedades& cambios);
// A typed range limit: a finite number of the trimmed text, else none (the limit removed).
std::optional<double> leer_limite(std::string_view texto);
std::string texto_limite(std::optional<double> limite);
// The options editor's lines, trimmed, empty ones left out.
std::vector<std::string> opciones_desde_texto(std::string_view texto);
// The theme preset marked current: the one whose id equals `tema_id` exactly.
std::optional<std::size_t> tema_actual(std::string_view tema_id);
// "#RRGGBB" in capitals, alpha dropped.
std::string hex_de_color(velto::ColorRgba color);
// The quick prefix stored from its box: trimmed, absent when empty.
std::optional<std::string> prefijo_desde_texto(std::string_view texto);

}  // namespace planca_ui
