// The virtualised grid every program's table view uses: fixed column headers and row
// numbers, any number of rows and columns, only the visible cells drawn. The grid knows no
// table type: it asks for counts, widths and cell texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <imgui.h>

#include "velto_ui_common/tema.hpp"

namespace velto {

struct CeldaGrid {
    std::size_t fila = 0;
    std::size_t columna = 0;
    friend bool operator==(const CeldaGrid&, const CeldaGrid&) = default;
};

struct EstiloCeldaGrid {
    std::optional<ColorRgba> color;
    bool negrita = false;
};

struct ModeloGrid {
    std::size_t filas = 0;
    std::size_t columnas = 0;
    // One width per column; empty gives every column ancho_columna.
    std::span<const float> anchos;
    float ancho_columna = 110.0f;
    float alto_fila = 22.0f;
    float alto_encabezado = 26.0f;
    float ancho_numeros = 70.0f;  // row-number column; 0 hides it
    // Writes the text of a cell into `texto` (cleared before each call).
    std::function<void(std::size_t fila, std::size_t columna, std::string& texto)> texto_celda;
    // Optional look of one cell: its text colour and whether it is bold; empty function
    // or no colour gives the palette's text in the regular face.
    std::function<EstiloCeldaGrid(std::size_t fila, std::size_t columna)> estilo_celda;
    // Header text; empty function gives "A", "B", ... "AA".
    std::function<void(std::size_t columna, std::string& texto)> texto_encabezado;
};

struct EstadoGrid {
    std::size_t primera_fila = 0;
    double desplazamiento_x = 0.0;
    std::optional<CeldaGrid> cursor;  // the active cell
    std::optional<CeldaGrid> ancla;   // other corner of the selected rectangle
    bool enfocado = false;
};

struct RespuestaGrid {
    std::optional<CeldaGrid> clic;
    std::optional<CeldaGrid> doble_clic;
    std::optional<CeldaGrid> clic_secundario;
    std::optional<CeldaGrid> encima;
    std::optional<std::size_t> clic_encabezado;
    bool seleccion_cambiada = false;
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
