// The window shell: requests to the window system, the native window options, the caption
// buttons, the drag zone and the resize edges of the suite's undecorated windows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {

enum class DireccionRedimension : std::uint8_t { Norte, Sur, Este, Oeste, NorEste, NorOeste, SurEste, SurOeste };

// One request to the window system; it takes effect after the frame.
struct ComandoVentana {
    enum class Tipo : std::uint8_t {
        MoverPosicion,     // x, y: outer position
        Redimensionable,   // valor
        TamMinimo,         // x, y: minimum inner size
        Tam,               // x, y: inner size
        Maximizar,         // valor: maximised or restored
        Minimizar,
        Cerrar,
        IniciarArrastre,
        IniciarRedimension,  // direccion
        MoverPuntero,        // x, y: pointer position in the window (smoke tests and demos)
    };
    Tipo tipo = Tipo::Cerrar;
    float x = 0.0f;
    float y = 0.0f;
    bool valor = false;
    DireccionRedimension direccion = DireccionRedimension::Norte;

    friend bool operator==(const ComandoVentana&, const ComandoVentana&) = default;
};

// What the window system reports for this frame, and the requests of this frame.
// The event loop fills the first part before the frame and carries out the second after it.
struct ContextoVentana {
    std::optional<bool> maximizada;
    std::optional<ImVec2> tam_monitor;
    // The window's close was asked for in this frame (the window manager, or the caption's
    // close button during the frame): the program closes with a Cerrar request, or holds it.
    bool cierre_solicitado = false;
    std::vector<std::string> archivos_soltados;  // dropped on the window in this frame

    std::vector<ComandoVentana> comandos;
    std::optional<double> repintar_en;  // seconds until the next frame is wanted, the least asked
    std::optional<std::string> captura;  // PNG path of a screenshot of this frame (smoke tests)
    // Smoke tests: the splash frame (1 the first) whose screenshot is wanted. The splash
    // lasts at least that many frames, whatever the clock says, and reports that frame.
    std::optional<int> humo_cuadro_splash;
    bool humo_splash_listo = false;  // this frame is that splash frame


    void pedir(ComandoVentana c) { comandos.push_back(c); }
    void pedir_repintado(double segundos) {
        if (!repintar_en || segundos < *repintar_en) repintar_en = segundos;
    }
    // Clears this frame's requests and one-frame reports.
    void nuevo_cuadro() {
        comandos.clear();
        repintar_en.reset();
        captura.reset();
        humo_splash_listo = false;
    }
};

struct OpcionesVentanaSuite {
    ImVec2 tam_interior{};
    ImVec2 tam_minimo{};
    std::optional<ImVec2> tam_maximo;
    std::optional<ImVec2> posicion_exterior;
    bool redimensionable = false;
    bool decoraciones = false;
    IconoVentana icono;
};

// tam_pantalla: the primary screen's size, when known; both metrics must be at least 1.
OpcionesVentanaSuite opciones_ventana_suite(float ancho, float alto, IconoVentana icono,
                                            std::optional<ImVec2> tam_pantalla);

enum class AccionBotonVentana : std::uint8_t { Ninguna = 0, Minimizar = 1, MaximizarRestaurar = 2, Cerrar = 3 };

// Close, maximise/restore and minimise, each 32 x 24, evaluated in that order and laid out
// right to left from the group's right edge (the group is kAnchoBotonesVentana wide).
inline constexpr float kAnchoBotonesVentana = 96.0f;
AccionBotonVentana botones_ventana(const PaletaSuite& paleta, bool maximizada, std::string_view texto_cerrar);
// Turns the caption result into a request; the close becomes this frame's close request
// (cierre_solicitado), which the program answers as it answers the window manager's.
void aplicar_accion_boton_ventana(ContextoVentana& ventana, AccionBotonVentana accion, bool maximizada);

// Makes the rectangle [min, max] of the current window a drag handle; call it before the
// title bar's own widgets so they stay clickable on top of it.
void zona_arrastre_ventana(ContextoVentana& ventana, ImVec2 min, ImVec2 max, const char* id);

// Resize cursor and request at the window's edges (margin 5); nothing while maximised.
struct ZonaBorde {
    DireccionRedimension direccion;
    ImGuiMouseCursor cursor;
};
std::optional<ZonaBorde> zona_borde(ImVec2 puntero, ImVec2 min, ImVec2 max);
void bordes_redimension_ventana(ContextoVentana& ventana);

// The program's window over the whole viewport: no decoration, rounding, padding or border,
// `fondo` behind it, `extra` added to its flags. The caller closes it with ImGui::End().
void comenzar_ventana_principal(const char* id, ColorRgba fondo, ImGuiWindowFlags extra = 0);

// A 4-pixel handle at the cursor, drawn as the border line, that resizes the side panel next
// to it: dragging to the right widens a panel on its left (`panel_a_la_izquierda`) and
// narrows one on its right, within [minimo, maximo]. The cursor stays on the same line.
inline constexpr float kGrosorAsaPanel = 4.0f;
void asa_panel_lateral(const char* id, float& ancho, float minimo, float maximo, float alto,
                       bool panel_a_la_izquierda, ColorRgba borde);

// A docked side panel with its handle: a child region `alto` high filled with `relleno`,
// inner margins 10, `contenido` drawn inside it, and the handle above on the side that faces
// the centre (to the right of a panel on the left, which leaves the cursor on the same line).
// The region is `ancho` wide, or `ancho_dibujado` in a window too narrow for the width asked
// for; the handle changes `ancho` within [minimo, maximo].
struct PanelLateral {
    const char* id;
    float minimo;
    float maximo;
    bool a_la_izquierda;
    ColorRgba relleno;
    ImGuiWindowFlags extra = 0;  // added to the region's flags
};
void panel_lateral(const PanelLateral& panel, float& ancho, float alto, ColorRgba borde,
                   const std::function<void()>& contenido, std::optional<float> ancho_dibujado = std::nullopt);

// Ends a bar whose widgets went to channel 1 of `lista` after ChannelsSplit(2): its
// background from `a` (the top left corner), `ancho` wide, down to `fin` on channel 0 with
// the border line along the bottom, then the channels merged and the cursor below the bar.
void cerrar_fondo_barra(ImDrawList* lista, ImVec2 a, float ancho, float fin, const PaletaSuite& paleta);

}  // namespace velto
