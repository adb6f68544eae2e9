// Fields and their kinds: defaults, the column a kind owns and its type, and the two
// conversions between a field's text and a cell of the records table.
#include "velto_planca_core/modelo.hpp"
#include "velto_planca_core/validador.hpp"

#include "comun.hpp"

namespace planca {

using tabro::TipoColumna;
using tabro::ValorCelda;

// Decides which kinds of field hold data and carries their values between text and table cells.
// Every path asks this question first, so sections and notes get no header, an empty cell and
// empty text. Typed text becomes a cell in celda_desde_texto; on the way back columna_de_campo
// finds the column and texto_de_fila reads it, while columnas_de_campos does the lookup once for a
// caller that reads many rows. encabezados and tipos_columnas filter the same fields in the same
// order, so their entries pair up by index.
bool agrega_columna(TipoCampo tipo) { return tipo != TipoCampo::Seccion && tipo != TipoCampo::NotaInformativa; }

TipoColumna tipo_columna(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::Numero:
        case TipoCampo::Escala: return TipoColumna::Numero;
        case TipoCampo::Moneda: return TipoColumna::Moneda;
        case TipoCampo::Fecha: return TipoColumna::Fecha;
        case TipoCampo::Casilla: return TipoColumna::Booleano;
        // Also reached by the kinds without a column, so callers filter with agrega_columna first,
        // as tipos_columnas does.
        default: return TipoColumna::Texto;
    }
}

CampoFormulario CampoFormulario::por_defecto() {
    CampoFormulario c;
    c.id = "campo";
    c.etiqueta = "Nuevo campo";
    c.columna_destino = "Nuevo campo";
    // A new field's place differs from what a document without positions reads as (0.0).
    c.pos_x = 20.0F;
    c.pos_y = 20.0F;
    return c;
}

std::string CampoFormulario::valor_inicial() const {
    if (!agrega_columna(tipo)) return {};
    // A tick box has no blank state: a blank default starts as "false", while any other default is
    // returned as written.
    if (tipo == TipoCampo::Casilla && tabro::recortar(valor_defecto).empty()) return "false";
    return valor_defecto;
}

ValorCelda CampoFormulario::celda_desde_texto(std::string_view texto) const {
    if (!agrega_columna(tipo)) return ValorCelda::vacia();
    const std::string_view t = tabro::recortar(texto);
    // Tested before the empty check, so a blank tick box gives a false cell and not an empty one.
    if (tipo == TipoCampo::Casilla) return ValorCelda::booleano(detalle::es_texto_verdadero(t));
    if (t.empty()) return ValorCelda::vacia();
    if (tipo == TipoCampo::Numero || tipo == TipoCampo::Moneda || tipo == TipoCampo::Escala) {
        // "$1,250.50" is stored as the number 1250.5; text that is no number falls through and is
        // kept as text instead of being lost.
        if (const auto x = parsear_numero_flexible(t)) return ValorCelda::numero(*x);
    }
    return ValorCelda::texto(t);
}

std::string CampoFormulario::texto_desde_fila(std::span<const std::string> encabezados, tabro::VistaFila fila) const {
    std::string texto;
    if (agrega_columna(tipo)) detalle::texto_de_fila(*this, columna_de_campo(*this, encabezados), fila, texto);
    return texto;
}

namespace detalle {

void texto_de_fila(const CampoFormulario& campo, std::optional<std::size_t> columna, tabro::VistaFila fila,
                   std::string& destino) {
    // Covers a field without a column and a row shorter than its headers; the text is then empty
    // even for a tick box.
    if (!columna || *columna >= fila.size()) {
        destino.clear();
        return;
    }
    const ValorCelda& celda = fila[*columna];
    if (campo.tipo == TipoCampo::Casilla) {
        // A tick may also arrive as text or a number, so a cell that is not boolean is judged by
        // its text.
        const bool marcada = celda.es_booleano() ? celda.como_booleano() : es_texto_verdadero(celda.a_texto());
        destino = marcada ? "true" : "false";
    } else if (celda.es_texto()) {
        destino.assign(celda.como_texto());
    } else {
        destino = celda.a_texto();
    }
}

std::vector<std::optional<std::size_t>> columnas_de_campos(const PlantillaFormulario& plantilla,
                                                           std::span<const std::string> encabezados) {
    std::vector<std::optional<std::size_t>> r;
    r.reserve(plantilla.campos.size());
    for (const CampoFormulario& c : plantilla.campos)
        r.push_back(agrega_columna(c.tipo) ? columna_de_campo(c, encabezados) : std::nullopt);
    return r;
}

}  // namespace detalle

std::vector<std::string> PlantillaFormulario::encabezados() const {
    std::vector<std::string> r;
    for (const CampoFormulario& c : campos)
        if (agrega_columna(c.tipo)) r.push_back(c.columna_destino);
    return r;
}

std::vector<TipoColumna> PlantillaFormulario::tipos_columnas() const {
    std::vector<TipoColumna> r;
    for (const CampoFormulario& c : campos)
        if (agrega_columna(c.tipo)) r.push_back(tipo_columna(c.tipo));
    return r;
}

std::optional<std::size_t> columna_de_campo(const CampoFormulario& campo, std::span<const std::string> encabezados) {
    const std::string_view nombre = tabro::recortar(campo.columna_destino);
    // Without this a blank name would match a column whose header is blank. Among equal headers
    // the first one wins.
    if (nombre.empty()) return std::nullopt;
    for (std::size_t i = 0; i < encabezados.size(); ++i)
        if (tabro::iguales_sin_mayusculas_ascii(encabezados[i], nombre)) return i;
    return std::nullopt;
}

// Copies the theme's id and four colours; the canvas mode, grid and button settings stay as they
// were.
void ConfigVisualForm::aplicar_tema(const TemaVisualForm& tema) {
    tema_id = tema.id;
    color_acento_hex = tema.acento;
    color_fondo_hex = tema.fondo;
    color_tarjeta_hex = tema.tarjeta;
    color_texto_hex = tema.texto;
}

}  // namespace planca
