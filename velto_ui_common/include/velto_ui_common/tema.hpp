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
inline constexpr ColorRgba kGlifoNuevo = rgb(0x78C896);        // the new-table button's glyph
inline constexpr ColorRgba kGlifoBuscar = rgb(0x64B5F6);       // the find-and-replace button's glyph
inline constexpr ColorRgba kGlifoEnlazar = rgb(0x31A898);      // the multi-table link button's glyph
inline constexpr ColorRgba kGlifoDeshacer{200, 210, 223, 255};  // undo and redo in the actions catalogue
inline constexpr ColorRgba kVerdeAgua = rgb(0x45C4B0);        // the autosum chip, the multi-table action
inline constexpr ColorRgba kGlifoLatex = rgb(0x8B5CF6);        // the LaTeX export button's glyph
inline constexpr ColorRgba kRosaDiagnostico = rgb(0xFF9EAA);   // a script's diagnostics under the editor
inline constexpr ColorRgba kRojoAviso{240, 98, 98, 255};       // the installer's warnings and failed steps
inline constexpr ColorRgba kTintaSobreClaro = rgb(0x11161D);   // text on a light accent

// The formula dictionary's categories, by family (the other families use the suite's red,
// blue and amber).
inline constexpr ColorRgba kFormulasFinancieras = rgb(0x3FB97D);
inline constexpr ColorRgba kFormulasLogicas = rgb(0xC074E6);
inline constexpr ColorRgba kFormulasTexto = rgb(0x4EA8F5);
inline constexpr ColorRgba kFormulasMatematicas = rgb(0x4EC994);

// The sheet's quick-actions catalogue, where its glyphs differ from the ribbon's.
inline constexpr ColorRgba kAccionExportarExcel = rgb(0x2EB872);
inline constexpr ColorRgba kAccionExportarCsv = rgb(0x6CC4FF);
inline constexpr ColorRgba kAccionDiccionario = rgb(0xC084FC);
inline constexpr ColorRgba kAccionDepurar = rgb(0xE06C75);

// The report preview's sheet: paper and ink of its looks, the sheet's fixed tints, and its
// code blocks. The sheet is paper in both themes.
inline constexpr ColorRgba kPapelBlanco = rgb(0xFFFFFF);
inline constexpr ColorRgba kPapelMarfil = rgb(0xFFFDF7);     // the warm sand look
inline constexpr ColorRgba kTintaPizarra = rgb(0x0F172A);
inline constexpr ColorRgba kTintaSepia = rgb(0x292524);      // the warm sand look
inline constexpr ColorRgba kContornoHoja = rgb(0xE2E8F0);
inline constexpr ColorRgba kTextoSecundarioHoja = rgb(0x475569);
inline constexpr ColorRgba kTextoPequenoHoja = rgb(0x64748B);
inline constexpr ColorRgba kFondoSuaveHoja = rgb(0xF8FAFC);
inline constexpr ColorRgba kFondoSuaveBorgona = rgb(0xFDF7F8);
inline constexpr ColorRgba kFondoSuaveAcademico = rgb(0xF9FAFB);
inline constexpr ColorRgba kFondoSuaveArena = rgb(0xFBF6EA);
inline constexpr ColorRgba kFondoCodigoEnLinea = rgb(0xF1F5F9);
inline constexpr ColorRgba kFondoBloqueCodigo = rgb(0x1E293B);
inline constexpr ColorRgba kTextoBloqueCodigo = rgb(0xE2E8F0);
// A highlighted block's colour by level, from information to note.
inline constexpr ColorRgba kNivelesDestacado[] = {rgb(0x2563EB), rgb(0x16A34A), rgb(0xD97706), rgb(0xDC2626),
                                                  rgb(0x7C3AED)};

// The template thumbnails: their light card and the grey strokes beside the accent, the
// same under both themes.
inline constexpr ColorRgba kMiniaturaFondo = rgb(0xF6F8FB);
inline constexpr ColorRgba kMiniaturaBorde = rgb(0xC9D2E0);
inline constexpr ColorRgba kMiniaturaReglas = rgb(0xD8E0EB);
inline constexpr ColorRgba kMiniaturaCeldaCalendario{119, 123, 129, 140};
inline constexpr ColorRgba kMiniaturaBarraSecundaria{102, 113, 128, 191};
inline constexpr ColorRgba kMiniaturaCajaSecundaria = rgb(0x8896AB);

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
