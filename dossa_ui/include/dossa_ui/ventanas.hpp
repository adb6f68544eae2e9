// The designer's floating windows and tool-bar row: the report wizard, the style window,
// the shortcuts window and the mode row with its theme chip. Their rules (card tables,
// the document type a card click sets, window sizes, the theme a template shows, the accent
// edit) are free functions that tests drive without drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "dossa_ui/app.hpp"

namespace dossa_ui {

// ---- wizard ------------------------------------------------------------------------------

struct TarjetaTipoDocumento {
    std::string_view titulo;
    std::uint32_t color;
    dossa::TemaReporte tema_sin_datos;
    std::string_view descripcion;
};
std::span<const TarjetaTipoDocumento> tarjetas_tipo_documento();

struct DatosTema {
    std::uint32_t papel;
    std::uint32_t secundario;
    std::uint32_t acento;
    dossa::TipografiaReporte tipografia;
    std::string_view descripcion;
};
const DatosTema& datos_tema(dossa::TemaReporte tema);
// "Ámbar Industrial"
std::string_view nombre_visible_tema(dossa::TemaReporte tema);

// A click on document type card i: the type's answers (its preset over the table, or the
// defaults with the type's theme without one); a non-blank organisation and author stay.
void elegir_tipo_documento(dossa::AsistenteReporte& asistente, std::size_t tipo, const tabro::TablaDatos* tabla);

// Size and first position of a floating window on a screen: the largest size is the screen
// less (32, 48) and never under the smallest; the default size is the largest clamped
// between the smallest and `tope`; the window first opens centred, at least at (16, 24).
struct GeometriaVentana {
    ImVec2 maximo;
    ImVec2 defecto;
    ImVec2 minimo;
    ImVec2 posicion;
};
GeometriaVentana geometria_ventana(ImVec2 pantalla, ImVec2 minimo, ImVec2 tope);

// The step after "Siguiente ->" (at most 2) and after "<- Anterior" (at least 0).
inline std::uint64_t paso_siguiente(std::uint64_t paso) { return paso >= 2 ? 2 : paso + 1; }
inline std::uint64_t paso_anterior(std::uint64_t paso) { return paso == 0 ? 0 : paso - 1; }

// ---- style window and theme chip -----------------------------------------------------------

// The theme a template shows: its own, else the one its kind stands for.
dossa::TemaReporte tema_mostrado(const dossa::PlantillaVdss& plantilla);
// A theme card clicked in the style window: theme, its typography and kind, no custom
// accent; the accent edit shows the accent now in force.
void elegir_tema_documento(dossa::PlantillaVdss& plantilla, std::string& texto_acento, dossa::TemaReporte tema);
// The accent edit's text, applied only when it reads as a colour; true when applied.
bool aplicar_texto_acento(dossa::PlantillaVdss& plantilla, std::string_view texto);
// "Usar color del tema": no custom accent, and the edit shows the theme's.
void usar_color_del_tema(dossa::PlantillaVdss& plantilla, std::string& texto_acento);

// "Tema: <name>" of the chip.
std::string texto_chip_tema(const dossa::PlantillaVdss& plantilla);
// The chip's four swatches: paper, tint, accent, secondary.
std::array<velto::ColorRgba, 4> muestras_chip_tema(const dossa::PlantillaVdss& plantilla);

// ---- drawing ------------------------------------------------------------------------------

// The ten theme cards in two columns; a click sets the theme (and the typography when
// `fijar_tipografia`) and raises `cambiado`.
void tarjetas_tema(dossa::TemaReporte& tema, bool fijar_tipografia, dossa::TipografiaReporte& tipografia,
                   bool& cambiado, const PaletaDiseno& paleta);

}  // namespace dossa_ui
