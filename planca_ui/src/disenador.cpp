// The form designer's rules without drawing (see disenador.hpp) and the designer's actions on
// the window state: selecting, inserting, duplicating, moving and deleting components, the
// menu's toggles, the switch to the free canvas, auto-arrange and the property panel's
// follow-up.
#include "planca_ui/disenador.hpp"

#include "comunes.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "planca_ui/app.hpp"
#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "velto_planca_core/plantillas.hpp"

namespace planca_ui {

using planca::CampoFormulario;
using planca::TipoCampo;

namespace {

using detalle::es_decorativo;

// The views point at string literals, so they stay valid for the whole run and can be handed out
// without copying.
struct NombresTipo {
    std::string_view corto;
    std::string_view largo;
};
// By kind value.
constexpr std::array<NombresTipo, planca::kCantidadTiposCampo> kNombresTipo = {{
    {"Texto corto", "Texto corto"},
    {"Párrafo / Notas", "Texto largo / notas"},
    {"Número", "Número"},
    {"Moneda ($)", "Moneda ($)"},
    {"Fecha ISO", "Fecha (YYYY-MM-DD)"},
    {"Lista única", "Lista desplegable"},
    {"Sí / No", "Casilla (Sí / No)"},
    {"Código / SKU / Serie", "Folio / SKU / Serie (texto exacto)"},
    {"Escala / NPS", "Escala / Calificación (1..N)"},
    {"Correo", "Correo electrónico"},
    {"Teléfono", "Teléfono"},
    {"Opción múltiple", "Selección múltiple (casillas)"},
    {"Sección", "Encabezado de Sección (visual)"},
    {"Nota visual", "Nota / Aviso informativo (visual)"},
}};

// A kind value past the end of the table is held to the last row, so a document with an unknown
// kind shows the names of the information note instead of reading outside the array.
const NombresTipo& nombres(TipoCampo tipo) {
    return kNombresTipo[std::min<std::size_t>(static_cast<std::size_t>(tipo), kNombresTipo.size() - 1)];
}

// The top of a row below every box of `campos` but the omitted ones, where the palette puts a
// new component: 20 × ⌈(b + 14) ÷ 20⌉, b the lowest bottom edge and at least 6 (20 with no
// box). A box no number can place is passed over.
float fila_debajo(const std::vector<CampoFormulario>& campos, const std::vector<bool>& omitidos = {}) {
    // Starting at 6 makes an empty list give 20 × ⌈20 ÷ 20⌉ = 20. With a lowest edge of 106 the
    // row starts at 120, and with 107 it starts at 140, so at least 14 units stay free above it.
    float fondo = 6.0f;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // The flags may be fewer than the fields; a field without a flag counts as not omitted,
        // which is what the empty default relies on.
        if (i < omitidos.size() && omitidos[i]) continue;
        const float b = campos[i].pos_y + campos[i].alto_px;
        if (std::isfinite(b)) fondo = std::max(fondo, b);
    }
    return 20.0f * std::ceil((fondo + 14.0f) / 20.0f);
}

// ASCII case is ignored, so an existing "lote" blocks "Lote" as well.
bool columna_tomada(const std::vector<CampoFormulario>& campos, std::string_view columna) {
    return std::any_of(campos.begin(), campos.end(), [&](const CampoFormulario& c) {
        return tabro::iguales_sin_mayusculas_ascii(c.columna_destino, columna);
    });
}

}  // namespace

// ---- kinds

std::string_view nombre_corto_tipo(TipoCampo tipo) { return nombres(tipo).corto; }
std::string_view nombre_largo_tipo(TipoCampo tipo) { return nombres(tipo).largo; }

// The order differs from the kind values: multiple selection stands next to the drop-down list
// here but comes twelfth in kNombresTipo. A position in this list must therefore be looked up, not
// cast to a kind. A new kind needs an entry too, since a missing one would compile and leave a
// value-initialised kind at the end.
const std::array<TipoCampo, planca::kCantidadTiposCampo> kTiposEnLista = {
    TipoCampo::TextoCorto, TipoCampo::TextoLargo,        TipoCampo::Numero,      TipoCampo::Moneda,
    TipoCampo::Fecha,      TipoCampo::ListaOpciones,     TipoCampo::SeleccionMultiple,
    TipoCampo::Casilla,    TipoCampo::Escala,            TipoCampo::FolioCodigo, TipoCampo::Correo,
    TipoCampo::Telefono,   TipoCampo::Seccion,           TipoCampo::NotaInformativa,
};

// ---- mask presets

const std::array<PresetMascara, 8> presets_mascara = {{
    {"Código de Serie Estándar", "Prefijo SER + código alfanumérico/familia de 3 letras + 6 dígitos consecutivos.",
     "SER-AAA-999999", true},
    {"Número de Parte Industrial (PN)", "Prefijo PN + familia de 3 letras + 4 dígitos + revisión de 2 alfanuméricos.",
     "PN-AAA-9999-**", true},
    {"Código SKU Logística", "Prefijo SKU + 6 dígitos con ceros iniciales conservados.", "SKU-999999", true},
    {"Lote de Producción", "Lote anual con prefijo LOT, año, planta de 2 letras y consecutivo de 3 dígitos.",
     "LOT-9999-AA-999", true},
    {"Ubicación de Almacén", "Rack/Zona de almacén: ALM + pasillo (1 letra y 2 dígitos) + nivel (2 dígitos).",
     "ALM-A99-99", true},
    {"Ticket Atención al Cliente", "Folio estandarizado de soporte: TCK + año + 4 dígitos.", "TCK-9999-9999", true},
    {"Incidente Ciberseguridad / TI", "Código de incidente o vulnerabilidad: INC + año + 5 dígitos.",
     "INC-9999-99999", true},
    {"Teléfono Corporativo / MX", "Teléfono a 10 dígitos con lada entre paréntesis.", "(999) 999-9999", false},
}};

// Gives a position in presets_mascara. Only surrounding blanks are forgiven; the rest must match
// exactly, case included. A blank mask matches no preset and gives nullopt, the same answer as a
// custom mask, so callers must tell those two apart themselves.
std::optional<std::size_t> preset_de_mascara(std::string_view mascara) {
    const std::string_view m = tabro::recortar(mascara);
    for (std::size_t i = 0; i < presets_mascara.size(); ++i) {
        if (presets_mascara[i].mascara == m) return i;
    }
    return std::nullopt;
}

// Presets are tried first, then blank masks, and what remains was typed by hand. A mask made of
// blanks alone counts as none.
std::string_view texto_combo_mascara(std::string_view mascara) {
    if (const auto p = preset_de_mascara(mascara)) return presets_mascara[*p].nombre;
    if (tabro::recortar(mascara).empty()) return kSinMascara;
    return "Máscara personalizada";
}

// ---- component palette

namespace {
using T = TipoCampo;
constexpr std::string_view kBasica = "Captura Básica";
constexpr std::string_view kEncuestas = "Encuestas y Marketing";
constexpr std::string_view kIndustria = "Industria y Máscaras";
constexpr std::string_view kVisual = "Estructura Visual";
}  // namespace

// Rows for visual components leave the column empty because componente_nuevo never gives them one.
// A row of another kind needs a column name, which becomes the base for the numbered names when it
// is already taken. Both scale rows share one kind and differ in their maximum, which also decides
// their width.
const std::array<ComponentePaleta, 20> kComponentesPaleta = {{
    {kBasica, "+ Texto corto", T::TextoCorto, "Texto", "", ""},
    {kBasica, "+ Párrafo / Notas", T::TextoLargo, "Notas", "", ""},
    {kBasica, "+ Número", T::Numero, "Cantidad", "", ""},
    {kBasica, "+ Moneda ($)", T::Moneda, "Importe", "", ""},
    {kBasica, "+ Fecha (ISO)", T::Fecha, "Fecha", "", ""},
    {kBasica, "+ Casilla Sí/No", T::Casilla, "Confirmado", "", ""},
    {kEncuestas, "+ Escala (1-5)", T::Escala, "Calificacion", "1 = Muy bajo  •  5 = Excelente", "", 5, false, false,
     true},
    {kEncuestas, "+ Escala NPS (1-10)", T::Escala, "NPS", "1 = Nada probable  •  10 = Muy probable", "", 10, false,
     false, true},
    {kEncuestas, "+ Lista desplegable", T::ListaOpciones, "Categoria", "", ""},
    {kEncuestas, "+ Selección múltiple", T::SeleccionMultiple, "Opciones", "", ""},
    {kEncuestas, "+ Correo electrónico", T::Correo, "Correo", "Ej. nombre@empresa.com", ""},
    {kEncuestas, "+ Teléfono (10 díg.)", T::Telefono, "Telefono", "10 dígitos con lada", "(999) 999-9999"},
    {kIndustria, "+ Código / Serie (SER)", T::FolioCodigo, "NumeroSerie",
     "SER + código de 3 letras + 6 dígitos de serie.", "SER-AAA-999999", 5, true, true, true},
    {kIndustria, "+ Núm. Parte (PN)", T::FolioCodigo, "NumeroParte", "PN + familia 3 letras + 4 dígitos + revisión.",
     "PN-AAA-9999-**", 5, true, false, true},
    {kIndustria, "+ SKU Logística", T::FolioCodigo, "SKU", "Código SKU de 6 dígitos con ceros conservados.",
     "SKU-999999", 5, true, true, true},
    {kIndustria, "+ Lote Producción", T::TextoCorto, "Lote", "LOT-Año-Planta-Consecutivo.", "LOT-9999-AA-999", 5,
     true, false, true},
    {kIndustria, "+ Ubicación Almacén", T::TextoCorto, "Ubicacion", "Rack ALM + Pasillo + Nivel.", "ALM-A99-99", 5,
     true, false, true},
    {kIndustria, "+ Folio / Código libre", T::FolioCodigo, "Folio", "", "", 5, true, true, true},
    {kVisual, "+ Encabezado / Sección", T::Seccion, "", "Agrupación visual de preguntas (no agrega columna).", ""},
    {kVisual, "+ Nota Informativa", T::NotaInformativa, "", "Instrucción o aviso destacado para quien responde.", ""},
}};

// The mask takes precedence and is shown above the row's help. A row with neither, such as the
// short text one, falls back to the long name of its kind.
std::string ayuda_componente_paleta(const ComponentePaleta& fila) {
    if (!fila.mascara.empty()) return fmt::format("Máscara: {}\n{}", fila.mascara, fila.ayuda);
    if (!fila.ayuda.empty()) return std::string(fila.ayuda);
    return std::string(nombre_largo_tipo(fila.tipo));
}

// Builds the component without adding it; `campos` is read for the id, a free column name and the
// position, so it must be the list before the insertion. `hoy` serves date fields only, as their
// default.
CampoFormulario componente_nuevo(const ComponentePaleta& fila, const std::vector<CampoFormulario>& campos,
                                 std::string_view hoy) {
    const std::size_t n = campos.size();
    CampoFormulario c;
    c.id = fmt::format("cmp_{}", n + 1);
    // The label doubles as button text, so its leading "+ " is cut: "+ Número" becomes "Número".
    std::string_view etiqueta = fila.etiqueta;
    while (etiqueta.starts_with("+ ")) etiqueta.remove_prefix(2);
    c.etiqueta = std::string(etiqueta);
    c.tipo = fila.tipo;
    if (!es_decorativo(fila.tipo)) {
        c.columna_destino = std::string(fila.columna);
        // Numbering starts at 2 and is always built from the row's own name: with "Lote" and
        // "Lote_2" in use, the result is "Lote_3", not "Lote_2_2". The loop ends because a finite
        // list can block only so many names.
        for (std::size_t k = 2; columna_tomada(campos, c.columna_destino); ++k) {
            c.columna_destino = fmt::format("{}_{}", fila.columna, k);
        }
    }
    // Both kinds need something to choose from, so they start with three sample options for the
    // user to replace.
    if (fila.tipo == T::ListaOpciones || fila.tipo == T::SeleccionMultiple) {
        c.opciones = {"Opción A", "Opción B", "Opción C"};
    }
    if (fila.tipo == T::Fecha) {
        c.valor_defecto = std::string(hoy);
    } else if (fila.tipo == T::Casilla) {
        c.valor_defecto = "false";
    } else if (fila.tipo == T::Escala) {
        // The default is held to 5 at most: the 1-10 scale starts at 5, and a scale with a maximum
        // of 3 would start at 3.
        c.valor_defecto = std::to_string(std::min<int>(fila.escala_max, 5));
    }
    bool completo = false;
    switch (fila.tipo) {
        // A scale of seven or more steps takes the whole row, so the NPS one is wide and the 1-5
        // one is not.
        case T::Escala: completo = fila.escala_max >= 7; break;
        case T::TextoLargo:
        case T::SeleccionMultiple:
        case T::Seccion:
        case T::NotaInformativa: completo = true; break;
        default: break;
    }
    c.ancho_completo = completo;
    c.ancho_cols = completo ? 2 : 1;
    // The widths fit together: two normal boxes of 340 and a gap of 20 make 700, the same measures
    // colocar_como_cuadricula reaches with two columns.
    c.ancho_px = completo ? 700.0f : 340.0f;
    switch (fila.tipo) {
        case T::TextoLargo: c.alto_px = 122.0f; break;
        case T::Escala: c.alto_px = 96.0f; break;
        case T::SeleccionMultiple: c.alto_px = 112.0f; break;
        case T::Seccion: c.alto_px = 52.0f; break;
        case T::NotaInformativa: c.alto_px = 64.0f; break;
        default: c.alto_px = 86.0f; break;
    }
    c.pos_x = 20.0f;
    c.pos_y = fila_debajo(campos);
    c.ayuda = std::string(fila.ayuda);
    c.mascara = std::string(fila.mascara);
    c.escala_max = fila.escala_max;
    c.forzar_mayusculas = fila.mayusculas;
    // The palette states uniqueness while the field stores whether duplicates are allowed, hence
    // the negation.
    c.permitir_duplicado = !fila.unico;
    c.obligatorio = fila.obligatorio;
    return c;
}

// ---- component actions

std::vector<EntradaMenuComponente> entradas_menu_componente(std::size_t indice, std::size_t cantidad, bool captura,
                                                            bool obligatorio, bool ancho_completo) {
    using A = AccionComponente;
    std::vector<EntradaMenuComponente> r;
    r.push_back({"Duplicar componente", A::Duplicar, true});
    r.push_back({"Subir una posición", A::Subir, indice != 0});
    // Written as a sum because `cantidad - 1` would wrap around to a huge number for an empty
    // list.
    r.push_back({"Bajar una posición", A::Bajar, indice + 1 < cantidad});
    r.push_back({});
    // Components that capture nothing get no toggles: neither being required nor the width switch
    // is offered for them.
    if (captura) {
        r.push_back({obligatorio ? "Quitar marca de Obligatorio" : "Marcar como Obligatorio *", A::AlternarObligatorio,
                     true});
        r.push_back({ancho_completo ? "Cambiar a ancho normal" : "Expandir a ancho completo", A::AlternarAnchoCompleto,
                     true});
    }
    r.push_back({});
    // The last remaining component cannot be deleted; aplicar_accion_componente holds to the same
    // limit, so the two must change together.
    r.push_back({"Eliminar componente", A::Eliminar, cantidad >= 2});
    return r;
}

// `n` is the number of components and `s` the selected position. With a single component selected,
// only "Duplicar" is enabled: there is nowhere to move it, and a form keeps at least one.
std::array<BotonComponente, 4> botones_componente(std::size_t n, std::size_t s) {
    using A = AccionComponente;
    return {{
        {"Subir", A::Subir, s > 0 && s < n},
        {"Bajar", A::Bajar, s + 1 < n},
        {"Duplicar", A::Duplicar, s < n},
        {"Eliminar", A::Eliminar, n >= 2 && s < n},
    }};
}

// ---- layout

AnchosDisenador anchos_columnas_disenador(float disponible) {
    AnchosDisenador a;
    a.propiedades = disponible >= 1120.0f ? 338.0f : 300.0f;
    // The canvas gets what the side columns and 20 units of spacing leave. Below its floor of 280
    // the columns together need more than `disponible`, so the caller must cope with a row wider
    // than the window.
    a.lienzo = std::max(disponible - a.paleta - a.propiedades - 20.0f, 280.0f);
    return a;
}

// The floor of 10 also keeps ajustar_a_paso from dividing by zero or by a negative step. NaN needs
// its own test because std::max would return it unchanged when it is the first argument.
float paso_rejilla(float paso_documento) {
    // A NaN step reads as the smallest one.
    return std::isnan(paso_documento) ? 10.0f : std::max(paso_documento, 10.0f);
}

// Rounds to the nearest multiple and applies the minimum afterwards, so the minimum itself may lie
// off the grid: a height of 41 with step 20 rounds to 40 and ends at 46.
float ajustar_a_paso(float valor, float paso, float minimo) {
    const float s = paso_rejilla(paso);
    const float r = s * std::round(valor / s);
    // Besides a bad value, this catches an infinite step: the division gives 0, infinity times 0
    // gives NaN, and the result is `minimo`.
    return std::isfinite(r) ? std::max(r, minimo) : minimo;
}

namespace {
// The stored value, or the smallest one where it is not finite.
float finito_o(float valor, float minimo) { return std::isfinite(valor) ? valor : minimo; }
}  // namespace

// The shift is added to the stored position, so each call must pass just the movement since the
// previous one. Nothing is snapped here, which lets the card follow the pointer smoothly until
// soltar_tarjeta.
void mover_tarjeta(CampoFormulario& c, float dx, float dy) {
    c.pos_x = std::max(finito_o(c.pos_x, 4.0f) + dx, 4.0f);
    c.pos_y = std::max(finito_o(c.pos_y, 4.0f) + dy, 4.0f);
}

// The margin on release is 8, wider than the 4 allowed while dragging, so a card left at the very
// edge moves in a little: with step 10, a position of 4 rounds to 0 and becomes 8.
void soltar_tarjeta(CampoFormulario& c, float paso) {
    c.pos_x = ajustar_a_paso(c.pos_x, paso, 8.0f);
    c.pos_y = ajustar_a_paso(c.pos_y, paso, 8.0f);
}

// The top left corner stays put and the right and bottom edges move. The floors of 160 and 46 are
// the ones caja_tarjeta_libre applies, so the stored size and the box agree.
void redimensionar_tarjeta(CampoFormulario& c, float dx, float dy) {
    c.ancho_px = std::max(finito_o(c.ancho_px, 160.0f) + dx, 160.0f);
    c.alto_px = std::max(finito_o(c.alto_px, 46.0f) + dy, 46.0f);
}

void soltar_redimension(CampoFormulario& c, float paso) {
    c.ancho_px = ajustar_a_paso(c.ancho_px, paso, 160.0f);
    c.alto_px = ajustar_a_paso(c.alto_px, paso, 46.0f);
}

// Gives a usable box without touching the document, so looking at a form does not change it.
CajaCampo caja_tarjeta_libre(const CampoFormulario& c) {
    // A document may hold any number here: what is not finite takes the smallest box.
    auto al_menos = [](float v, float minimo) { return std::max(finito_o(v, minimo), minimo); };
    return {al_menos(c.pos_x, 4.0f), al_menos(c.pos_y, 4.0f), al_menos(c.ancho_px, 160.0f), al_menos(c.alto_px, 46.0f)};
}

// Leaves 40 units past the farthest finite edges, and never goes under 760 × 560. A box of 340 at
// x = 380 ends at 720 and fits the smallest width exactly.
std::pair<float, float> tam_lienzo_disenador(const std::vector<CampoFormulario>& campos, float disponible) {
    float ancho = std::max(disponible, 760.0f);
    float alto = 560.0f;
    for (const CampoFormulario& c : campos) {
        const float derecha = c.pos_x + c.ancho_px + 40.0f;
        const float abajo = c.pos_y + c.alto_px + 40.0f;
        if (std::isfinite(derecha)) ancho = std::max(ancho, derecha);
        if (std::isfinite(abajo)) alto = std::max(alto, abajo);
    }
    return {ancho, alto};
}

// Returns the full-row width and the width of one cell, with gaps of 8 between cells. For 706
// available and two columns: 706 − 6 = 700, then (700 − 8) ÷ 2 = 346. Zero columns count as one,
// which avoids a division by zero.
std::pair<float, float> anchos_cuadricula_disenador(float disponible, std::size_t columnas) {
    const float completo = std::max(disponible - 6.0f, 240.0f);
    const float c = static_cast<float>(std::max<std::size_t>(columnas, 1));
    return {completo, std::max((completo - (c * 8.0f - 8.0f)) / c, 135.0f)};
}

// Heights in the grid depend on the kind alone; the stored `alto_px` belongs to the free canvas
// and is not read here.
float alto_tarjeta_cuadricula(TipoCampo tipo) {
    switch (tipo) {
        case T::TextoLargo:
        case T::SeleccionMultiple: return 82.0f;
        case T::Seccion: return 46.0f;
        case T::NotaInformativa: return 54.0f;
        default: return 64.0f;
    }
}

// A component counts as lacking a place when another one has exactly the same corner. All members
// of such a group are returned, the first included, while a lone component at the origin is left
// where it is.
std::vector<std::size_t> componentes_sin_lugar(const std::vector<CampoFormulario>& campos) {
    std::vector<std::pair<std::pair<float, float>, std::size_t>> esquinas;
    esquinas.reserve(campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // The corrected box is compared, not the raw numbers: positions of 0 and 2 both become 4
        // and collide. It also keeps NaN out of the sort, which needs a consistent order.
        const CajaCampo caja = caja_tarjeta_libre(campos[i]);
        esquinas.push_back({{caja.x, caja.y}, i});
    }
    // Sorting by corner puts equal corners side by side, so checking both neighbours is enough.
    std::sort(esquinas.begin(), esquinas.end());
    std::vector<std::size_t> r;
    for (std::size_t k = 0; k < esquinas.size(); ++k) {
        const bool igual_anterior = k > 0 && esquinas[k - 1].first == esquinas[k].first;
        const bool igual_siguiente = k + 1 < esquinas.size() && esquinas[k + 1].first == esquinas[k].first;
        if (igual_anterior || igual_siguiente) r.push_back(esquinas[k].second);
    }
    // Back to field order, since the sort above arranged them by position.
    std::sort(r.begin(), r.end());
    return r;
}

void colocar_como_cuadricula(std::vector<CampoFormulario>& campos, const std::vector<std::size_t>& indices,
                             std::uint8_t columnas) {
    constexpr float kMargen = 20.0f;
    constexpr float kAncho = 700.0f;
    constexpr float kEntreColumnas = 20.0f;
    constexpr float kEntreFilas = 14.0f;
    // Marking first drops repeated and out-of-range indices and makes the layout follow field
    // order, whatever the order of `indices`.
    std::vector<bool> a_colocar(campos.size(), false);
    for (const std::size_t i : indices) {
        if (i < campos.size()) a_colocar[i] = true;
    }
    std::vector<std::size_t> lista;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (a_colocar[i]) lista.push_back(i);
    }
    const std::size_t c = columnas_de_cuadricula(columnas);
    const float n = static_cast<float>(c);
    // Two columns give (700 − 20) ÷ 2 = 340, and three give (700 − 40) ÷ 3 = 220.
    const float celda = (kAncho - kEntreColumnas * (n - 1.0f)) / n;
    // The components about to be placed are left out of the measure; otherwise their old boxes
    // would push the new rows down.
    float y = fila_debajo(campos, a_colocar);
    for (const std::vector<std::size_t>& fila : filas_cuadricula(campos, lista, c)) {
        float alto_fila = 0.0f;
        for (std::size_t k = 0; k < fila.size(); ++k) {
            CampoFormulario& campo = campos[fila[k]];
            campo.pos_x = kMargen + static_cast<float>(k) * (celda + kEntreColumnas);
            campo.pos_y = y;
            // A component alone in its row is stretched to the full width instead of leaving the
            // rest empty.
            campo.ancho_px = fila.size() == 1 ? kAncho : celda;
            campo.alto_px = planca::alto_libre_de_tipo(campo.tipo);
            alto_fila = std::max(alto_fila, campo.alto_px);
        }
        // The tallest component sets the distance to the next row, so no box reaches into the row
        // below.
        y += alto_fila + kEntreFilas;
    }
}

// ---- property edits

void elegir_tipo(CampoFormulario& campo, TipoCampo tipo, std::string& texto_opciones,
                 SolicitudesPropiedades& cambios) {
    campo.tipo = tipo;
    // Options already present survive a change of kind. When samples are filled in, the panel's
    // text is set along with them, so both show the same three lines.
    if ((tipo == T::ListaOpciones || tipo == T::SeleccionMultiple) && campo.opciones.empty()) {
        campo.opciones = {"Opción 1", "Opción 2", "Opción 3"};
        texto_opciones = "Opción 1\nOpción 2\nOpción 3";
    }
    // A scale needs at least two steps, so a smaller maximum is replaced by 5.
    if (tipo == T::Escala && campo.escala_max < 2) campo.escala_max = 5;
    // The columns are synchronised as well because a change of kind can turn a field that holds a
    // value into a decorative one, or the reverse.
    cambios.modificado = cambios.sincronizar = cambios.revalidar = true;
}

void elegir_preset_mascara(CampoFormulario& campo, std::optional<std::size_t> preset,
                           SolicitudesPropiedades& cambios) {
    // Without a preset, or with an index past the list, the mask is cleared but the upper-case
    // setting stays as the user had it.
    if (preset && *preset < presets_mascara.size()) {
        campo.mascara = std::string(presets_mascara[*preset].mascara);
        campo.forzar_mayusculas = presets_mascara[*preset].forzar_mayusculas;
    } else {
        campo.mascara.clear();
    }
    cambios.modificado = cambios.revalidar = true;
}

void elegir_condicion(CampoFormulario& campo, std::optional<std::string> columna,
                      SolicitudesPropiedades& cambios) {
    // Without a column the expected value has no meaning and goes too. Switching from one column
    // to another keeps it.
    if (!columna) campo.visible_si_valor.clear();
    campo.visible_si_columna = std::move(columna);
    cambios.modificado = cambios.revalidar = true;
}

// nullopt means no limit, and text that cannot be read as a number gives the same answer.
std::optional<double> leer_limite(std::string_view texto) {
    const std::optional<double> x = tabro::leer_numero_decimal(tabro::recortar(texto));
    // "inf" and "nan" read as numbers but make no limit a record could be held to.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// The counterpart of leer_limite: a missing or non-finite limit becomes empty text, so the panel
// shows no limit in both cases.
std::string texto_limite(std::optional<double> limite) {
    return limite && std::isfinite(*limite) ? tabro::numero_texto_plano(*limite) : std::string();
}

// One option per line, trimmed, with blank lines dropped and repeated ones kept. "A\r\n\n B" gives
// "A" and "B".
std::vector<std::string> opciones_desde_texto(std::string_view texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        // Without a further line break `find` returns npos, which the minimum turns into the end
        // of the text; `inicio` then passes the size and the loop ends after the last line.
        const std::size_t fin = std::min(texto.find('\n', inicio), texto.size());
        std::string_view linea = texto.substr(inicio, fin - inicio);
        if (linea.ends_with('\r')) linea.remove_suffix(1);
        linea = tabro::recortar(linea);
        if (!linea.empty()) r.emplace_back(linea);
        inicio = fin + 1;
    }
    return r;
}

std::optional<std::size_t> tema_actual(std::string_view tema_id) {
    for (std::size_t i = 0; i < planca::TEMAS_VISUALES_FORM.size(); ++i) {
        if (planca::TEMAS_VISUALES_FORM[i].id == tema_id) return i;
    }
    return std::nullopt;
}

// The opacity is not written, so it cannot be recovered from this text.
std::string hex_de_color(velto::ColorRgba c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

// A blank entry becomes nullopt, so "no prefix" is never stored as an empty string.
std::optional<std::string> prefijo_desde_texto(std::string_view texto) {
    const std::string_view t = tabro::recortar(texto);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// ---- actions on the window state

void AppFormularios::seleccionar_componente(std::size_t indice) {
    // The options text is an editing copy of one component's list, so it must be reloaded on each
    // selection. Callers that change the list select afterwards, because the index and the text
    // refer to the list as it stands now.
    campo_seleccionado = indice;
    pagina_panel_diseno = 0;
    texto_opciones = texto_opciones_de(proyecto.plantilla, indice);
}

void AppFormularios::tras_cambio_de_componentes() {
    // Columns come first, since what follows works on the records. Callers bring the fields, both
    // working records and the selection into step before calling this.
    proyecto.sincronizar_columnas();
    registros_cambiados();
    revalidar_registro_captura();
    recalcular_auditoria();
    sin_guardar = true;
}

void AppFormularios::insertar_componente(const ComponentePaleta& fila) {
    auto& campos = proyecto.plantilla.campos;
    CampoFormulario c = componente_nuevo(fila, campos, fecha_hoy_iso());
    // A working record out of step with the fields is evened out first, so the new value
    // stands at the new component's place. What it held when prefilled follows it.
    for (planca::Registro* r : {&registro_actual, &registro_inicial}) {
        r->resize(campos.size());
        r->push_back(c.valor_defecto);
    }
    // The move comes after the default value has been copied into the records, because it leaves
    // `c` without its contents.
    campos.push_back(std::move(c));
    seleccionar_componente(campos.size() - 1);
    componente_a_mostrar = campos.size() - 1;
    tras_cambio_de_componentes();
    fijar_estado(std::string(kComponenteAnadido));
}

void AppFormularios::duplicar_componente_seleccionado() {
    auto& campos = proyecto.plantilla.campos;
    const std::size_t s = campo_seleccionado;
    if (s >= campos.size()) return;
    // The count includes the copy: with four fields, "cmp_2" becomes "cmp_2_copia_5" and the
    // column "Lote" becomes "Lote_5".
    const std::size_t n = campos.size() + 1;
    CampoFormulario copia = campos[s];
    copia.id = fmt::format("{}_copia_{}", campos[s].id, n);
    copia.etiqueta = fmt::format("{} (copia)", campos[s].etiqueta);
    if (!es_decorativo(copia.tipo)) copia.columna_destino = fmt::format("{}_{}", campos[s].columna_destino, n);
    copia.pos_y = campos[s].pos_y + campos[s].alto_px + 14.0f;
    // Taken before `copia` is moved into the list. The copy starts with the default value, not
    // with what has been typed into the original.
    const std::string valor = copia.valor_defecto;
    campos.insert(campos.begin() + static_cast<std::ptrdiff_t>(s + 1), std::move(copia));
    for (planca::Registro* r : {&registro_actual, &registro_inicial}) {
        // A record too short to hold the original is rebuilt from the defaults. The field is
        // already inserted by then, so the rebuilt record covers the copy too.
        if (s < r->size()) {
            r->insert(r->begin() + static_cast<std::ptrdiff_t>(s + 1), valor);
        } else {
            *r = proyecto.registro_por_defecto();
        }
    }
    seleccionar_componente(s + 1);
    componente_a_mostrar = s + 1;
    tras_cambio_de_componentes();
}

void AppFormularios::aplicar_accion_componente(AccionComponente accion, std::size_t i) {
    auto& campos = proyecto.plantilla.campos;
    const std::size_t n = campos.size();
    if (i >= n) return;
    switch (accion) {
        case AccionComponente::Duplicar:
            seleccionar_componente(i);
            duplicar_componente_seleccionado();
            break;
        case AccionComponente::Subir:
        case AccionComponente::Bajar: {
            const bool sube = accion == AccionComponente::Subir;
            // Repeats the limits of the menu and the buttons, so an action arriving from elsewhere
            // cannot step past either end.
            if (sube ? i == 0 : i + 1 >= n) return;
            const std::size_t j = sube ? i - 1 : i + 1;
            std::swap(campos[i], campos[j]);
            for (planca::Registro* r : {&registro_actual, &registro_inicial}) {
                // Values are stored by position and must move with their field; otherwise each
                // would show under the other component.
                if (std::max(i, j) < r->size()) std::swap((*r)[i], (*r)[j]);
            }
            // The records table and the audit follow columns, which a move leaves alone.
            seleccionar_componente(j);
            sin_guardar = true;
            break;
        }
        case AccionComponente::AlternarObligatorio:
            // Being required changes what is valid but not the columns, so validation and audit
            // are redone without synchronising.
            campos[i].obligatorio = !campos[i].obligatorio;
            seleccionar_componente(i);
            sin_guardar = true;
            revalidar_registro_captura();
            recalcular_auditoria();
            break;
        case AccionComponente::AlternarAnchoCompleto:
            // The width in grid columns stays: a component of two or three columns keeps
            // taking a whole row where the grid has no more.
            campos[i].ancho_completo = !campos[i].ancho_completo;
            seleccionar_componente(i);
            sin_guardar = true;
            break;
        case AccionComponente::Eliminar:
            if (n < 2) return;
            campos.erase(campos.begin() + static_cast<std::ptrdiff_t>(i));
            for (planca::Registro* r : {&registro_actual, &registro_inicial}) {
                if (i < r->size()) r->erase(r->begin() + static_cast<std::ptrdiff_t>(i));
            }
            // `n` is still the count before the deletion, so n − 2 is the new last position.
            // Deleting index 4 of five selects 3; deleting index 1 selects what moved into 1. The
            // check for two components above keeps the subtraction from wrapping.
            seleccionar_componente(std::min(i, n - 2));
            tras_cambio_de_componentes();
            break;
    }
}

void AppFormularios::pasar_a_modo_libre() {
    planca::PlantillaFormulario& p = proyecto.plantilla;
    p.visual.modo_lienzo = planca::ModoLienzoFormulario::Libre;
    sin_guardar = true;
    // Components with a corner of their own keep the position the user gave them; just the
    // piled-up ones are laid out, below the rest.
    const std::vector<std::size_t> sin_lugar = componentes_sin_lugar(p.campos);
    if (sin_lugar.empty()) return;
    colocar_como_cuadricula(p.campos, sin_lugar, p.visual.columnas_cuadricula);
    fijar_estado(fmt::format("{} componentes sin posición colocados como en la cuadrícula.", sin_lugar.size()));
}

void AppFormularios::auto_organizar_libre() {
    proyecto.plantilla.auto_organizar();
    sin_guardar = true;
    fijar_estado(std::string(kPosicionesReorganizadas));
}

void AppFormularios::aplicar_solicitudes_propiedades(const SolicitudesPropiedades& cambios) {
    if (cambios.modificado) sin_guardar = true;
    // Synchronising comes before validation and audit, so both see the current columns. A request
    // that only marks a modification does neither.
    if (cambios.sincronizar) {
        proyecto.sincronizar_columnas();
        registros_cambiados();
    }
    if (cambios.revalidar) revalidar_registro_captura();
    // One audit covers both requests.
    if (cambios.sincronizar || cambios.revalidar) recalcular_auditoria();
}

}  // namespace planca_ui
