// The page canvas without a window: the grid's rows and sizes, the free canvas's card
// rectangles, the card and canvas menu actions and what a card reported in one frame, and
// how the window state applies them after the page has been drawn. Sizes and positions
// stored out of range, or not finite, are drawn at their bounds; a move or a resize always
// writes finite, bounded values back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vanta_ui/app.hpp"
#include "velto_vanta_core/modelo.hpp"

namespace vanta_ui {

// ---- grid layout
inline constexpr float kEspacioCuadricula = 12.0f;
inline constexpr float kAnchoColumnaMinimo = 150.0f;
inline constexpr float kAltoFilaMinimo = 130.0f;
inline constexpr float kAltoCuadriculaMinimo = 110.0f;
inline constexpr float kAltoCuadriculaMaximo = 640.0f;

// Columns 0 count as 1, above 3 as 3.
int columnas_efectivas(std::uint8_t columnas_cuadricula);
// A card's span: 0 counts as 1, more than the page's columns as the page's columns.
int ancho_efectivo(std::uint8_t ancho_columnas, int columnas);

// A grid row: the page's widgets from `primera` on, `cuantas` of them, in page order.
struct FilaCuadricula {
    std::size_t primera = 0;
    std::size_t cuantas = 0;
    friend bool operator==(const FilaCuadricula&, const FilaCuadricula&) = default;
};
// The page's cards packed into rows in page order; a card that does not fit beside the row
// starts the next one.
std::vector<FilaCuadricula> filas_cuadricula(const vanta::PaginaDashboard& pagina);

struct MedidasCuadricula {
    float ancho_total = 0.0f;
    float ancho_columna = 0.0f;
};
MedidasCuadricula medidas_cuadricula(float ancho_disponible, int columnas);
// The row's height: its tallest card held to 110 … 640, at least 130.
float alto_fila(std::span<const vanta::WidgetDashboard> fila);
float ancho_tarjeta_cuadricula(int columnas, float ancho_columna);

// ---- free layout
inline constexpr float kAnchoLibreMinimo = 200.0f;
inline constexpr float kAnchoLibreMaximo = 1400.0f;
inline constexpr float kAltoLibreMinimo = 110.0f;
inline constexpr float kAltoLibreMaximo = 720.0f;
inline constexpr float kMargenLienzoLibre = 80.0f;

// The grid step of the free canvas: below 6 counts as 5.
float paso_rejilla(std::uint16_t tamano_rejilla);

// Where and how large a card is drawn on the free canvas, relative to the canvas origin.
struct RectLibre {
    float x = 0.0f;
    float y = 0.0f;
    float ancho = kAnchoLibreMinimo;
    float alto = kAltoLibreMinimo;
};
RectLibre rect_libre(const vanta::WidgetDashboard& w);
// The free canvas's size: the available size (at least 760 × 520) or the farthest card edge.
std::pair<float, float> extension_lienzo_libre(const vanta::PaginaDashboard& pagina, float ancho_disponible,
                                               float alto_disponible);

// ---- actions
// One entry chosen in a card's context menu.
struct AccionTarjeta {
    struct EditarEnInspector {};
    struct Duplicar {};
    struct Mover {
        int delta = 0;
    };
    struct AnchoColumnas {
        std::uint8_t columnas = 1;
    };
    struct Eliminar {};
    std::string id;
    std::variant<EditarEnInspector, Duplicar, Mover, AnchoColumnas, Eliminar> tipo;
};

// The entry chosen in the canvas context menu.
struct AccionLienzo {
    struct AgregarWidget {
        PlantillaWidget plantilla = PlantillaWidget::Kpi;
    };
    struct AbrirPlanDatos {};
    struct AbrirAsistente {};
    struct CambiarModo {
        bool libre = false;
        float ancho_lienzo = 0.0f;
    };
    std::variant<AgregarWidget, AbrirPlanDatos, AbrirAsistente, CambiarModo> tipo;
};

// What one card reported in one frame: the frame writes the resize and the menu's action,
// the header the click and the move.
struct InteraccionTarjeta {
    bool clic = false;
    float mover_x = 0.0f;
    float mover_y = 0.0f;
    bool fin_mover = false;
    float redimensionar_x = 0.0f;
    float redimensionar_y = 0.0f;
    bool fin_redimensionar = false;
    std::optional<AccionTarjeta> accion;
    bool en_uso = false;  // its header or handle held, or its menu open
};

// The entries of the "add widget" list, in their order.
struct EntradaNuevoWidget {
    const char* texto;
    PlantillaWidget plantilla;
};
extern const std::array<EntradaNuevoWidget, 10> kListaNuevoWidget;

// The cards as drawn: each widget id with what its card reported.
using TarjetasDibujadas = std::vector<std::pair<std::string, InteraccionTarjeta>>;

// The card actions in the order recorded, then the canvas action.
void aplicar_acciones_lienzo(AppTablero& app, const std::vector<AccionTarjeta>& acciones,
                             const std::optional<AccionLienzo>& accion_lienzo);
// The cards after drawing, in drawing order: clicks select (in edit mode), menu actions are
// appended to `acciones`, the free canvas's moves and resizes are written to the page.
void aplicar_interacciones_tarjetas(AppTablero& app, const TarjetasDibujadas& tarjetas,
                                    std::vector<AccionTarjeta>& acciones);

}  // namespace vanta_ui
