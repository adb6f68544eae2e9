// The virtualised grid every program's table view uses: fixed column headers and row
// numbers, any number of rows and columns, only the visible cells drawn. The grid knows no
// table type: it asks for counts, widths and cell texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "velto_ui_common/tema.hpp"

namespace velto {

struct CeldaGrid {
    std::size_t fila = 0;
    std::size_t columna = 0;
    friend bool operator==(const CeldaGrid&, const CeldaGrid&) = default;
};

// How one cell's text is drawn, as the model's decorar_celda leaves it.
struct EstiloCeldaGrid {
    std::optional<ColorRgba> color;  // the palette's text colour when absent
    bool negrita = false;
    bool sin_texto = false;  // an editor covers the cell
};

// A rectangle in screen coordinates.
struct RectGrid {
    ImVec2 min;
    ImVec2 max;
};

struct ModeloGrid {
    std::size_t filas = 0;
    std::size_t columnas = 0;
    // One width per column; empty gives every column ancho_columna.
    std::span<const float> anchos;
    float ancho_columna = 110.0f;
    float ancho_minimo = 20.0f;  // a dragged border stops here
    // One minimum per column, over ancho_minimo; columns past its end take ancho_minimo.
    std::span<const float> anchos_minimos;
    float alto_fila = 22.0f;
    float alto_encabezado = 26.0f;
    float ancho_numeros = 70.0f;  // row-number column; 0 hides it
    float tam_texto = 13.0f;       // cells and row numbers
    float tam_encabezado = 12.5f;  // bold header texts
    const char* texto_esquina = nullptr;  // bold text over the row numbers
    std::optional<ColorRgba> color_encabezado;  // the palette's text colour when absent
    // Writes the text of a cell into `texto` (cleared before each call).
    std::function<void(std::size_t fila, std::size_t columna, std::string& texto)> texto_celda;
    // Header text; empty function gives "A", "B", ... "AA".
    std::function<void(std::size_t columna, std::string& texto)> texto_encabezado;
    // Number shown for a row; empty function gives its position plus one.
    std::function<std::size_t(std::size_t fila)> numero_fila;
    // Paints under the text of a visible cell (rectangle a..b) and may restyle its text.
    std::function<void(std::size_t fila, std::size_t columna, ImDrawList* lista, ImVec2 a, ImVec2 b,
                       EstiloCeldaGrid& estilo)>
        decorar_celda;
    // The caller keeps the selection: the grid only reports clicks and draws no cursor or
    // selected rectangle of its own; arrows are left to the caller, the page keys scroll.
    bool seleccion_externa = false;
    // The fill handle: a small square at the bottom-right corner of this cell, which can be
    // dragged or double-clicked.
    std::optional<CeldaGrid> asa_relleno;
    const char* ayuda_asa = nullptr;  // hover text of the handle
    // Cells and headers whose screen rectangle the answer reports (in-place editors).
    std::optional<CeldaGrid> celda_editor;
    std::optional<std::size_t> encabezado_editor;
};

struct EstadoGrid {
    std::size_t primera_fila = 0;
    double desplazamiento_x = 0.0;
    std::optional<CeldaGrid> cursor;  // the active cell
    std::optional<CeldaGrid> ancla;   // other corner of the selected rectangle
    bool enfocado = false;
    // Widths the user gave by dragging a header border, as multiples of the model's
    // ancho_columna (so they follow a zoom); empty or 0: the model's width.
    std::vector<float> anchos_usuario;
    std::optional<std::size_t> columna_redimensionada;  // the border being dragged
    // Where the grid was drawn last, in screen coordinates.
    RectGrid rect;
};

struct RespuestaGrid {
    std::optional<CeldaGrid> clic;
    std::optional<CeldaGrid> doble_clic;
    std::optional<CeldaGrid> clic_secundario;
    std::optional<CeldaGrid> encima;
    std::optional<std::size_t> clic_encabezado;
    std::optional<std::size_t> doble_clic_encabezado;
    std::optional<std::size_t> clic_secundario_encabezado;
    std::optional<std::size_t> encima_encabezado;
    bool seleccion_cambiada = false;
    // The fill handle: its drag started, it was double-clicked, it is hovered or dragged.
    bool asa_arrastre_inicio = false;
    bool asa_doble_clic = false;
    bool asa_activa = false;
    // While the primary button is down: the body row (in view) whose vertical span holds
    // the pointer, wherever the pointer is sideways.
    std::optional<std::size_t> fila_bajo_puntero;
    // Where the in-place editors go; absent when their cell or header is out of view.
    std::optional<RectGrid> rect_editor;
    std::optional<RectGrid> rect_encabezado_editor;
    // The body's visible rows: [primera, primera + visibles).
    std::size_t filas_en_vista = 0;
};

// Column positions: left edges and total width of the columns.
class PosicionesColumnas {
public:
    PosicionesColumnas(std::span<const float> anchos, float ancho_uniforme, std::size_t columnas);
    double izquierda(std::size_t columna) const;
    double ancho(std::size_t columna) const;
    double total() const;
    // Column whose span holds x (x >= 0); columnas when past the end.
    std::size_t columna_en(double x) const;

private:
    std::vector<double> inicios_;
    double uniforme_;
    std::size_t columnas_;
};

// "A".."Z", "AA"...
std::string nombre_columna_letras(std::size_t columna);

// A cell's text as the grid's one-line rows show it: up to its first line break, followed
// by "…" when the text goes on.
void cortar_en_primera_linea(std::string& texto);

// Selected rectangle (inclusive) from cursor and anchor.
struct RangoGrid {
    CeldaGrid desde;
    CeldaGrid hasta;
    bool contiene(std::size_t fila, std::size_t columna) const {
        return fila >= desde.fila && fila <= hasta.fila && columna >= desde.columna && columna <= hasta.columna;
    }
};
std::optional<RangoGrid> rango_seleccionado(const EstadoGrid& estado);

// Draws the grid in a region of `tamano` (0 takes the available size) at the cursor.
RespuestaGrid grid_virtual(const char* id, const ModeloGrid& modelo, EstadoGrid& estado, const PaletaSuite& paleta,
                           ImVec2 tamano = ImVec2(0.0f, 0.0f));

}  // namespace velto
