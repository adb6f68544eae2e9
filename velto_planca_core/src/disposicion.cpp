// The automatic free-canvas layout of a template's fields, and its box heights by kind.
#include "velto_planca_core/modelo.hpp"

#include <algorithm>

namespace planca {

namespace {

// Places the fields in their list order on a canvas of two columns, keeping a running top edge and
// the height of the row still open. Narrow fields fill the left half and then the right, and wide
// ones take a row of their own. The previous position and size of each field are overwritten.
constexpr float kXIzquierda = 20.0F;
// The left edge 20 plus a half width of 340 plus a gap of 20; both halves end at 720, as a full
// width box does.
constexpr float kXDerecha = 380.0F;
constexpr float kAnchoCompleto = 700.0F;
constexpr float kMedioAncho = 340.0F;
constexpr float kSeparacion = 14.0F;
constexpr float kPrimeraFila = 20.0F;

bool ancho_completo(const CampoFormulario& c) {
    return c.ancho_completo || c.ancho_cols > 1 || c.tipo == TipoCampo::TextoLargo ||
           c.tipo == TipoCampo::SeleccionMultiple || c.tipo == TipoCampo::Seccion ||
           c.tipo == TipoCampo::NotaInformativa;
}

}  // namespace

float alto_libre_de_tipo(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::TextoLargo: return 122.0F;
        case TipoCampo::Escala: return 96.0F;
        case TipoCampo::SeleccionMultiple: return 116.0F;
        case TipoCampo::Seccion: return 52.0F;
        case TipoCampo::NotaInformativa: return 64.0F;
        default: return 86.0F;
    }
}

void PlantillaFormulario::auto_organizar() {
    float y = kPrimeraFila;
    float alto_fila = 0.0F;
    bool izquierda_abierta = false;
    for (CampoFormulario& c : campos) {
        const float h = alto_libre_de_tipo(c.tipo);
        if (ancho_completo(c)) {
            if (izquierda_abierta) {
                // Closes a row with only its left half filled: a box 86 high at 20 sends the wide
                // field to 120.
                y += alto_fila + kSeparacion;
                alto_fila = 0.0F;
            }
            c.pos_x = kXIzquierda;
            c.pos_y = y;
            c.ancho_px = kAnchoCompleto;
            c.alto_px = h;
            y += h + kSeparacion;
            izquierda_abierta = false;
            continue;
        }
        c.pos_x = izquierda_abierta ? kXDerecha : kXIzquierda;
        c.pos_y = y;
        c.ancho_px = kMedioAncho;
        c.alto_px = h;
        // The taller half sets the row: 96 beside 86 puts the next row at 20 + 96 + 14 = 130.
        alto_fila = std::max(alto_fila, h);
        if (izquierda_abierta) {
            y += alto_fila + kSeparacion;
            alto_fila = 0.0F;
        }
        izquierda_abierta = !izquierda_abierta;
    }
}

}  // namespace planca
