// The rules behind the capture view, its field cards, the records table and the template
// gallery, without drawing: colours of the form, which fields show and how the grid groups
// them, the free layout's boxes, the widgets' readings of a field's text, the records filter
// and the copied row, the gallery's categories and the proposed file names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "velto_planca_core/modelo.hpp"
#include "velto_ui_common/color.hpp"
#include "velto_ui_common/tema.hpp"

namespace planca_ui {

// Failing rows of the records table by row index.
using MapaAuditoria = std::map<std::size_t, planca::ResultadoValidacion>;

inline constexpr velto::ColorRgba kAcentoPlanca = velto::color_modulo(velto::TipoModuloSuite::Planca);

// ---- colours
// Six hexadecimal digits after the trimmed text's leading '#'s, else the default.
velto::ColorRgba color_desde_hex(std::string_view texto, velto::ColorRgba defecto);
// Each byte, alpha included, times f, rounded and kept within 0..255.
velto::ColorRgba escalar_color(velto::ColorRgba color, float factor);
// The colour the fraction t of the way from `de` to `hacia`, alpha included.
velto::ColorRgba mezclar_color(velto::ColorRgba de, velto::ColorRgba hacia, float t);
// Dark text on a bright fill, white on a dark one.
velto::ColorRgba color_texto_sobre(velto::ColorRgba fondo);
// The contrast ratio of two colours by their relative luminance, from 1 to 21; alpha is not
// looked at.
double razon_contraste(velto::ColorRgba a, velto::ColorRgba b);
// The accent as the colour of a text on `fondo`: itself on a dark background; on a light
// one a darker shade of it, as a pale accent such as the fixed green cannot be read there.
// A colour still under 4.5:1 against `fondo` goes on towards white on a dark background
// and towards black on a light one until it reaches it. Fills keep the accent itself.
velto::ColorRgba acento_texto(velto::ColorRgba acento, velto::ColorRgba fondo);

struct PaletaCaptura {
    velto::ColorRgba acento;
    velto::ColorRgba fondo;
    velto::ColorRgba tarjeta;
    velto::ColorRgba texto;
    velto::ColorRgba texto_suave;
    velto::ColorRgba borde;
    // The free canvas's grid: part of the way from the background to the text, so that it
    // shows on a dark background as on a light one.
    velto::ColorRgba rejilla;

    static PaletaCaptura desde_visual(const planca::ConfigVisualForm& visual, const velto::PaletaSuite& paleta);
};
// The field's own accent when it has a readable one, else the form's.
velto::ColorRgba acento_de_campo(const planca::CampoFormulario& campo, const PaletaCaptura& paleta);

// ---- field selections
// The options of field `campo` one per line, as the designer edits them; empty past the end.
std::string texto_opciones_de(const planca::PlantillaFormulario& plantilla, std::size_t campo);
std::vector<std::size_t> campos_visibles(const planca::ProyectoVplc& proyecto, const planca::Registro& registro,
                                         std::size_t inicio, std::size_t fin);
std::vector<std::size_t> campos_obligatorios_visibles(const planca::ProyectoVplc& proyecto,
                                                      const planca::Registro& registro);
std::vector<std::size_t> campos_capturables_visibles(const planca::ProyectoVplc& proyecto,
                                                     const planca::Registro& registro);
// (column name, label) of every other capturing field with a column name.
std::vector<std::pair<std::string, std::string>> columnas_para_visibilidad(
    const std::vector<planca::CampoFormulario>& campos, std::size_t excluido);

// ---- header and submit bar
struct AvanceCaptura {
    std::size_t llenos = 0;
    std::size_t contados = 0;
};
// The required visible fields (or every visible capturing one when none is required); none
// when nothing is counted.
std::optional<AvanceCaptura> avance_captura(const planca::ProyectoVplc& proyecto, const planca::Registro& registro);
std::string texto_insignia_estado(std::optional<std::size_t> fila_editando);
std::string texto_boton_enviar(const planca::ConfigVisualForm& visual, std::optional<std::size_t> fila_editando);

// ---- grid layout
// 0 gives 1, above 3 gives 3.
std::size_t columnas_de_cuadricula(std::uint8_t columnas);
bool ocupa_fila_completa(const planca::CampoFormulario& campo, std::size_t columnas);
// The visible fields grouped into the grid's rows.
std::vector<std::vector<std::size_t>> filas_cuadricula(const std::vector<planca::CampoFormulario>& campos,
                                                       const std::vector<std::size_t>& visibles, std::size_t columnas);
// Full width and column width for an available width.
std::pair<float, float> anchos_cuadricula(float disponible, std::size_t columnas);

// ---- free layout
struct CajaCampo {
    float x = 0.0f;
    float y = 0.0f;
    float ancho = 0.0f;
    float alto = 0.0f;
};
float alto_minimo_libre(planca::TipoCampo tipo);
// The field's box on the canvas, from the canvas corner.
CajaCampo caja_libre(const planca::CampoFormulario& campo);
// The canvas size that holds every listed field.
std::pair<float, float> tam_lienzo_libre(const std::vector<planca::CampoFormulario>& campos,
                                         const std::vector<std::size_t>& dibujados, float disponible);

// ---- widgets
// The scale's top, escala_max held within 2..10.
int escala_tope(std::uint8_t escala_max);
// A whole number 0..255 read from the trimmed text (one leading '+' allowed).
std::optional<int> escala_eleccion(std::string_view texto);
// "1", or "true" in any ASCII case, exactly.
bool casilla_marcada(std::string_view texto);
// Which options the text ticks (pieces between ';', trimmed, compared exactly).
std::vector<bool> opciones_marcadas(const std::vector<std::string>& opciones, std::string_view texto);
// The text after option i is ticked or unticked: the ticked options in order, joined by "; ".
std::string alternar_opcion(const std::vector<std::string>& opciones, std::string_view texto, std::size_t opcion,
                            bool marcada);
// "YYYY-MM-DD" of a day counted from 1970-01-01 (days before it give that day).
std::string fecha_iso_de_dias(std::int64_t dias);
std::string fecha_hoy_iso();

// ---- records
// A cell's display text by its column's type and the table's currency; empty when missing.
std::string texto_celda_mostrada(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna);
// The row's display texts joined by tabs; empty for a row past the table.
std::string texto_fila_tsv(const tabro::TablaDatos& tabla, std::size_t fila);
// A row's plain display texts lowered, each followed by a NUL, so that one search covers
// every cell and never matches across two.
std::string texto_busqueda_fila(const tabro::TablaDatos& tabla, std::size_t fila);
// The search key the panel uses: trimmed and lowered.
std::string clave_busqueda(std::string_view texto);
// The rows listed, in table order; `busqueda` already trimmed and lowered.
std::vector<std::size_t> filas_registros_filtradas(const tabro::TablaDatos& tabla, bool solo_con_errores,
                                                   const MapaAuditoria& auditoria, std::string_view busqueda);

// ---- template gallery
struct CategoriaPlantillas {
    std::string_view etiqueta;
    std::array<std::string_view, 3> claves;  // empty ones unused; none at all: every template
};
extern const std::array<CategoriaPlantillas, 6> kCategoriasPlantillas;
bool plantilla_en_categoria(const planca::PlantillaFormulario& plantilla, std::string_view categoria);
std::vector<planca::PlantillaFormulario> plantillas_de_categoria(std::string_view categoria);
// Fields that capture data (all kinds but sections and notes).
std::size_t campos_de_captura(const planca::PlantillaFormulario& plantilla);
// The accent colours of a template's gallery card on its fill: the bar and the mask badge's
// fill (at 18 %) in the template's accent, #9CCC65 when it cannot be read; the category line
// and the badge's text in the accent's shade for text on the fill and on the badge.
struct ColoresTarjetaPlantilla {
    velto::ColorRgba barra;
    velto::ColorRgba linea;
    velto::ColorRgba fondo_insignia;
    velto::ColorRgba texto_insignia;
};
ColoresTarjetaPlantilla colores_tarjeta_plantilla(const planca::PlantillaFormulario& plantilla,
                                                  velto::ColorRgba relleno);

// ---- file names
// Every character that is not an ASCII letter or digit as '_', then ".html".
std::string nombre_html_propuesto(std::string_view nombre);

}  // namespace planca_ui
