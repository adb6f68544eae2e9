// The suite's look: dark and light themes, the fourteen-colour palette every panel draws
// with, the card frame, the two kinds of small icon buttons, menu buttons and cut labels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "velto_ui_common/color.hpp"
#include "velto_servicios/config.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace velto {

// A text of the shared widgets with its English twin, chosen by the interface-language flag.
struct TextoBilingue {
    const char* es;
    const char* en;
    const char* operator()() const;
};

struct PaletaSuite {
    ColorRgba fondo_base;
    ColorRgba fondo_panel;
    ColorRgba fondo_tarjeta;
    ColorRgba fondo_control;
    ColorRgba borde;
    ColorRgba acento;
    ColorRgba acento_secundario;
    ColorRgba texto;
    ColorRgba texto_suave;
    ColorRgba azul_claro;
    ColorRgba verde_menta;
    ColorRgba gris;
    ColorRgba verde;
    ColorRgba ambar;

    static PaletaSuite para_tema(TemaSuite tema);
    // Entry i (0 to 13) in the order above: the palette as fourteen colours by index.
    ColorRgba& operator[](std::size_t i);
    const ColorRgba& operator[](std::size_t i) const;
    static constexpr std::size_t kEntradas = 14;
};

// The fixed colours the programs' bars and panels draw with beside the palette, the same in
// both themes, by role. The first four are programs' own colours, which the suite uses for
// these roles everywhere; a program's colour as such is color_modulo(its kind).
inline constexpr ColorRgba kVerdeSuite = color_modulo(TipoModuloSuite::Tabro);  // export, run, go to the sheet
inline constexpr ColorRgba kAzulSuite = color_modulo(TipoModuloSuite::Vanta);   // unchanged, identical, filters
inline constexpr ColorRgba kAmbarSuite = color_modulo(TipoModuloSuite::Rivel);  // modified, reference, pending edit
inline constexpr ColorRgba kRojoSuite = color_modulo(TipoModuloSuite::Dossa);   // errors, removals, the lowest value
inline constexpr ColorRgba kNaranjaSuite = color_modulo(TipoModuloSuite::Sulko);  // slow movers
inline constexpr ColorRgba kGlifoAbrir = rgb(0xE5B85B);     // the open button's glyph
inline constexpr ColorRgba kGlifoGuardar = rgb(0x52A8EC);   // the save button's glyph
inline constexpr ColorRgba kGlifoRecargar = rgb(0x4CC38A);  // the reload button's glyph
inline constexpr ColorRgba kVioletaSuite = rgb(0xA87CF0);   // advanced blocks, columns, templates
inline constexpr ColorRgba kRosaError = rgb(0xFF8A9B);      // error and delete texts on a dark ground
inline constexpr ColorRgba kNaranjaPendiente = rgb(0xF59E0B);  // a step or connection waiting
inline constexpr ColorRgba kTurquesaSuite = rgb(0x2DC4C4);  // the first branch of a split
inline constexpr ColorRgba kGlifoDiccionario = rgb(0x9B6BF2);  // the formula dictionary's glyph
inline constexpr ColorRgba kGlifoDepurar = rgb(0xD95C78);      // the step debugger's glyph

// The complete toolkit style of a theme, built from the toolkit's default style.
ImGuiStyle estilo_suite(TemaSuite tema);
// Installs estilo_suite(tema) as the current context's style, replacing everything.
void aplicar_tema_suite(TemaSuite tema);

struct MarcoTarjeta {
    float margen_interior = 14.0f;
    std::optional<float> margen_vertical;  // top and bottom when they differ from the sides
    float margen_exterior = 0.0f;
    float radio = 8.0f;
    ColorRgba relleno;
    float grosor_borde = 1.0f;
    ColorRgba color_borde;
};

MarcoTarjeta marco_tarjeta(const PaletaSuite& paleta);
// Draws the frame around the content laid out between both calls; the frame is at least
// minimo wide and high (margins included) and grows with its content. Frames nest.
struct RectMarco {
    ImVec2 min;
    ImVec2 max;
};
void comenzar_marco(const MarcoTarjeta& marco, ImVec2 minimo = ImVec2(0.0f, 0.0f));
RectMarco terminar_marco();

// What a widget did in this frame.
struct RespuestaWidget {
    bool clic = false;
    bool doble_clic = false;
    bool clic_secundario = false;
    bool encima = false;
    bool presionado = false;
    ImVec2 min{};
    ImVec2 max{};
};

RespuestaWidget boton_icono_texto(IconoSuite icono, std::string_view texto, ColorRgba color_acento,
                                  const PaletaSuite& paleta);
RespuestaWidget boton_icono_texto_estilo(IconoSuite icono, std::string_view texto, bool destacado,
                                         ColorRgba color_acento, const PaletaSuite& paleta);
RespuestaWidget boton_solo_icono(IconoSuite icono, std::string_view texto_ayuda, ColorRgba color_icono,
                                 bool habilitado, const PaletaSuite& paleta);

// Width and height boton_icono_texto_estilo allocates for a label of the given size.
ImVec2 tamano_boton_icono_texto(ImVec2 tamano_etiqueta);

// Places a bar's items from its right edge leftwards: each siguiente(ancho) moves the cursor
// to where an item of that width ends at the previous one's left, `espacio` apart (the
// row's own spacing when negative; the toolkit's item spacing when that is negative too).
class DesdeLaDerecha {
public:
    DesdeLaDerecha(float derecha, float y, float espacio = -1.0f) : x_(derecha), y_(y), espacio_(espacio) {}
    void siguiente(float ancho, float espacio = -1.0f) {
        if (espacio < 0.0f) espacio = espacio_ < 0.0f ? ImGui::GetStyle().ItemSpacing.x : espacio_;
        x_ -= ancho + (primero_ ? 0.0f : espacio);
        primero_ = false;
        ImGui::SetCursorScreenPos(ImVec2(x_, y_));
    }
    float x() const { return x_; }

private:
    float x_;
    float y_;
    float espacio_;
    bool primero_ = true;
};

// True while the current item flags of the toolkit say "disabled".
bool ui_deshabilitada();

// A gap of `alto` points below the last item.
inline void espacio(float alto) { ImGui::Dummy(ImVec2(0.0f, alto)); }

// A button that opens a menu right below itself, so the menu never covers it. True while the
// menu is open: draw its entries and then call ImGui::EndPopup. Esc closes it.
bool boton_menu(const char* etiqueta, const char* id_menu);
// Closes the popup being drawn (menu, combo list, context menu) when Esc was pressed; call it
// between the popup's Begin and End. The toolkit does so only with keyboard navigation on.
void cerrar_popup_con_escape();

// A drop-down keyed by the node it edits and its own id within the node, so that the pickers
// of two nodes never share their open state. Closed it reads `cara`; the index of the entry
// chosen in this frame, if any. Esc closes the list.
std::optional<std::size_t> desplegable_nodo(std::string_view id_nodo, std::string_view id_widget, const char* cara,
                                            std::span<const std::string> entradas, float ancho);

// The text as it fits in ancho at that size: whole, or its longest prefix of whole characters
// followed by "…". Never cuts inside a character's bytes.
std::string cortar_texto_a_ancho(std::string_view texto, float ancho, float tam,
                                 EstiloFuente estilo = EstiloFuente::Normal);

}  // namespace velto
