// The capture view's rules without drawing (see captura.hpp).
#include "planca_ui/captura.hpp"

#include "comunes.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"
#include "velto_planca_core/plantillas.hpp"

namespace planca_ui {

using planca::CampoFormulario;
using planca::TipoCampo;

namespace {

using detalle::en_blanco;
using detalle::es_decorativo;

}  // namespace

// ---- colours

velto::ColorRgba color_desde_hex(std::string_view texto, velto::ColorRgba defecto) {
    // Blanks around the text and any number of leading # are dropped before the length is checked.
    std::string_view t = tabro::recortar(texto);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    // Only the six-digit form is accepted: the short "#abc" gives the default, as does a text with
    // a character that is not hexadecimal.
    if (t.size() != 6) return defecto;
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < 6; ++i) {
        d[i] = tabro::valor_hex(t[i]);
        if (d[i] < 0) return defecto;
    }
    // Joins two digits into a channel: "1f" gives 1 * 16 + 15 = 31. The result is always opaque.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 16 + d[i + 1]); };
    return velto::ColorRgba{byte(0), byte(2), byte(4), 255};
}

velto::ColorRgba escalar_color(velto::ColorRgba c, float f) {
    auto escala = [f](std::uint8_t v) {
        const float x = std::floor(static_cast<float>(v) * f + 0.5f);
        return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
    };
    return velto::ColorRgba{escala(c.r), escala(c.g), escala(c.b), escala(c.a)};
}

// Moves each channel, alpha included, from `de` at t = 0 to `hacia` at t = 1: from 100 to 200 with
// t = 0.18 gives 118. The subtraction is done in float because the target may be lower than the
// start.
velto::ColorRgba mezclar_color(velto::ColorRgba de, velto::ColorRgba hacia, float t) {
    auto canal = [t](std::uint8_t a, std::uint8_t b) {
        const float x = std::floor(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
        return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
    };
    return velto::ColorRgba{canal(de.r, hacia.r), canal(de.g, hacia.g), canal(de.b, hacia.b), canal(de.a, hacia.a)};
}

velto::ColorRgba color_texto_sobre(velto::ColorRgba fondo) {
    // Weighted brightness from 0 to 255, with green counting most. Pure green gives about 150 and
    // takes the dark ink; pure red gives about 76 and takes white.
    const double luminancia = 0.299 * fondo.r + 0.587 * fondo.g + 0.114 * fondo.b;
    return luminancia > 145.0 ? velto::kTintaSobreClaro : velto::kBlanco;
}

// The WCAG contrast ratio: 1 for equal colours, 21 for black on white. The order of the arguments
// does not matter, and alpha is ignored, so a translucent colour has to be blended with what lies
// under it before it is passed.
double razon_contraste(velto::ColorRgba a, velto::ColorRgba b) {
    auto luminancia = [](velto::ColorRgba c) {
        auto lineal = [](std::uint8_t v) {
            const double x = static_cast<double>(v) / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lineal(c.r) + 0.7152 * lineal(c.g) + 0.0722 * lineal(c.b);
    };
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Finds a shade of the accent that can be read as text on this background. On a light background
// it starts from the accent at 55 %, and then moves towards black, or towards white on a dark one,
// until the ratio reaches 4.5.
velto::ColorRgba acento_texto(velto::ColorRgba acento, velto::ColorRgba fondo) {
    const bool fondo_oscuro = color_texto_sobre(fondo) == velto::kBlanco;
    velto::ColorRgba base = fondo_oscuro ? acento : escalar_color(acento, 0.55f);
    // escalar_color has scaled alpha too, so the accent's own value is put back; the mix in the
    // loop needs the same.
    base.a = acento.a;
    const velto::ColorRgba hacia = fondo_oscuro ? velto::kBlanco : velto::kNegro;
    velto::ColorRgba c = base;
    for (int paso = 1; paso <= 20 && razon_contraste(c, fondo) < 4.5; ++paso) {
        // Each step mixes from base and not from the last result, so the steps are even: 5 %, 10 %
        // and so on. Step 20 is the white or black itself, and the loop ends there whatever the
        // ratio.
        c = mezclar_color(base, hacia, 0.05f * static_cast<float>(paso));
        c.a = acento.a;
    }
    return c;
}

PaletaCaptura PaletaCaptura::desde_visual(const planca::ConfigVisualForm& visual, const velto::PaletaSuite& paleta) {
    PaletaCaptura p;
    p.acento = color_desde_hex(visual.color_acento_hex, kAcentoPlanca);
    p.fondo = color_desde_hex(visual.color_fondo_hex, paleta.fondo_base);
    p.tarjeta = color_desde_hex(visual.color_tarjeta_hex, paleta.fondo_tarjeta);
    p.texto = color_desde_hex(visual.color_texto_hex, paleta.texto);
    // The soft text and the border come from the final text colour, so they follow a custom one.
    // Scaling lowers their alpha as well, to 173 and 56, and they blend with what is under them;
    // the grid colour is mixed instead and stays opaque when both its sources are.
    p.texto_suave = escalar_color(p.texto, 0.68f);
    p.borde = escalar_color(p.texto, 0.22f);
    p.rejilla = mezclar_color(p.fondo, p.texto, 0.18f);
    return p;
}

velto::ColorRgba acento_de_campo(const CampoFormulario& campo, const PaletaCaptura& paleta) {
    // A field colour that cannot be parsed falls back to the form's accent, just like a field
    // without one.
    return campo.color_acento_campo ? color_desde_hex(*campo.color_acento_campo, paleta.acento) : paleta.acento;
}

// ---- field selections

std::string texto_opciones_de(const planca::PlantillaFormulario& plantilla, std::size_t campo) {
    // Also covers a template without fields, for which the window still asks for field 0.
    if (campo >= plantilla.campos.size()) return {};
    std::string r;
    for (const std::string& o : plantilla.campos[campo].opciones) {
        if (!r.empty()) r += '\n';
        r += o;
    }
    return r;
}

std::vector<std::size_t> campos_visibles(const planca::ProyectoVplc& proyecto, const planca::Registro& registro,
                                         std::size_t inicio, std::size_t fin) {
    std::vector<std::size_t> r;
    const std::vector<bool> visible = proyecto.visibilidad_campos(registro);
    // The range is half open, and its end is cut to the field count, so a caller may pass a larger
    // value to mean "up to the last".
    fin = std::min(fin, visible.size());
    for (std::size_t i = inicio; i < fin; ++i) {
        if (visible[i]) r.push_back(i);
    }
    return r;
}

std::vector<std::size_t> campos_obligatorios_visibles(const planca::ProyectoVplc& proyecto,
                                                      const planca::Registro& registro) {
    std::vector<std::size_t> r;
    const auto& campos = proyecto.plantilla.campos;
    const std::vector<bool> visible = proyecto.visibilidad_campos(registro);
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // Visibility is read at the field's own position, so the list has to run parallel to
        // campos. A hidden required field is left out and does not count in the progress.
        if (!es_decorativo(campos[i].tipo) && campos[i].obligatorio && visible[i]) {
            r.push_back(i);
        }
    }
    return r;
}

std::vector<std::size_t> campos_capturables_visibles(const planca::ProyectoVplc& proyecto,
                                                     const planca::Registro& registro) {
    std::vector<std::size_t> r;
    const auto& campos = proyecto.plantilla.campos;
    const std::vector<bool> visible = proyecto.visibilidad_campos(registro);
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (!es_decorativo(campos[i].tipo) && visible[i]) r.push_back(i);
    }
    return r;
}

std::vector<std::pair<std::string, std::string>> columnas_para_visibilidad(const std::vector<CampoFormulario>& campos,
                                                                           std::size_t excluido) {
    std::vector<std::pair<std::string, std::string>> r;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        // A field is not offered as the condition of its own visibility, and one without a target
        // column has nothing a rule could refer to. The pairs hold the column first, then the
        // label to show.
        if (i == excluido || es_decorativo(campos[i].tipo) || en_blanco(campos[i].columna_destino)) continue;
        r.emplace_back(campos[i].columna_destino, campos[i].etiqueta);
    }
    return r;
}

// ---- header and submit bar

std::optional<AvanceCaptura> avance_captura(const planca::ProyectoVplc& proyecto, const planca::Registro& registro) {
    // Progress counts the visible required fields, or all visible fields that take data when none
    // is required. With 3 required and 2 filled it gives 2 of 3. A form with nothing to count
    // gives no progress at all, which spares the caller a division by zero.
    std::vector<std::size_t> contados = campos_obligatorios_visibles(proyecto, registro);
    if (contados.empty()) contados = campos_capturables_visibles(proyecto, registro);
    if (contados.empty()) return std::nullopt;
    AvanceCaptura a;
    a.contados = contados.size();
    for (std::size_t i : contados) {
        // A field beyond the end of the record counts as empty.
        if (i < registro.size() && !en_blanco(registro[i])) ++a.llenos;
    }
    return a;
}

std::string texto_insignia_estado(std::optional<std::size_t> fila_editando) {
    return fila_editando ? fmt::format("Editando #{}", *fila_editando + 1) : std::string("Nuevo registro");
}

std::string texto_boton_enviar(const planca::ConfigVisualForm& visual, std::optional<std::size_t> fila_editando) {
    // Editing takes precedence over the form's own button text, so the user sees that a stored row
    // will be overwritten.
    if (fila_editando) return fmt::format("Actualizar registro #{}", *fila_editando + 1);
    if (!en_blanco(visual.texto_boton_enviar)) return visual.texto_boton_enviar;
    return "Guardar registro";
}

// ---- grid layout

std::size_t columnas_de_cuadricula(std::uint8_t columnas) {
    // Keeps the count between 1 and 3: 0 becomes 1 and 5 becomes 3. anchos_cuadricula divides by
    // this number, so it must not be 0.
    if (columnas == 0) return 1;
    return std::min<std::size_t>(columnas, 3);
}

bool ocupa_fila_completa(const CampoFormulario& campo, std::size_t columnas) {
    // A span counts only when it covers the whole grid: a field of 2 columns fills the row on a
    // grid of two, but takes a single cell on a grid of three.
    return es_decorativo(campo.tipo) || campo.ancho_completo || campo.ancho_cols >= columnas ||
           campo.tipo == TipoCampo::TextoLargo || campo.tipo == TipoCampo::SeleccionMultiple || columnas == 1;
}

// Fills rows from left to right without reordering, and returns indices into campos, not into
// visibles. With two columns and the fields A, B, C, D, where C is full width, the rows are A B,
// then C, then D.
std::vector<std::vector<std::size_t>> filas_cuadricula(const std::vector<CampoFormulario>& campos,
                                                       const std::vector<std::size_t>& visibles, std::size_t columnas) {
    std::vector<std::vector<std::size_t>> filas;
    std::size_t k = 0;
    while (k < visibles.size()) {
        const std::size_t i = visibles[k++];
        filas.push_back({i});
        if (ocupa_fila_completa(campos[i], columnas)) continue;
        // Stops before a full-width field without consuming it; the outer loop then opens a row
        // for it, even if the current row has free cells.
        while (k < visibles.size() && filas.back().size() < columnas &&
               !ocupa_fila_completa(campos[visibles[k]], columnas)) {
            filas.back().push_back(visibles[k++]);
        }
    }
    return filas;
}

std::pair<float, float> anchos_cuadricula(float disponible, std::size_t columnas) {
    // Returns the full width and that of one cell, with 8 between columns. From 806 available, the
    // full width is 800 and a cell measures 396 with two columns. The minimums win in a narrow
    // panel, where three cells of 170 take more than the full width of 260.
    const float completo = std::max(disponible - 6.0f, 260.0f);
    const float c = static_cast<float>(columnas);
    return {completo, std::max((completo - 8.0f * (c - 1.0f)) / c, 170.0f)};
}

// ---- free layout

float alto_minimo_libre(TipoCampo tipo) {
    // These minimums serve both caja_libre and tam_lienzo_libre, so that the canvas grows with the
    // height at which a box is really drawn.
    if (es_decorativo(tipo)) return 48.0f;
    if (tipo == TipoCampo::TextoLargo || tipo == TipoCampo::SeleccionMultiple) return 108.0f;
    return 94.0f;
}

CajaCampo caja_libre(const CampoFormulario& campo) {
    // Boxes saved at the canvas edge keep a margin from it.
    return {std::max(campo.pos_x, 4.0f), std::max(campo.pos_y, 4.0f), std::max(campo.ancho_px, 160.0f),
            std::max(campo.alto_px, alto_minimo_libre(campo.tipo))};
}

std::pair<float, float> tam_lienzo_libre(const std::vector<CampoFormulario>& campos,
                                         const std::vector<std::size_t>& dibujados, float disponible) {
    // The canvas is never smaller than 740 by 420 and leaves a margin after the furthest box: a
    // field at x = 700 with a width of 300 needs 1024. Only the fields listed in dibujados can
    // enlarge it.
    float ancho = std::max(disponible, 740.0f);
    float alto = 420.0f;
    for (std::size_t i : dibujados) {
        const CampoFormulario& c = campos[i];
        ancho = std::max(ancho, c.pos_x + c.ancho_px + 24.0f);
        alto = std::max(alto, c.pos_y + std::max(c.alto_px, alto_minimo_libre(c.tipo)) + 32.0f);
    }
    return {ancho, alto};
}

// ---- widgets

int escala_tope(std::uint8_t escala_max) { return std::clamp<int>(escala_max, 2, 10); }

std::optional<int> escala_eleccion(std::string_view texto) {
    // Reads a whole number from 0 to 255 with an optional plus sign: "+5" and "005" give 5, while
    // "-1", "4.0" and "256" give nothing. The number is not compared with the scale's own maximum
    // here.
    std::string_view t = tabro::recortar(texto);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // Three digits at most keep n below 1000, so the sum cannot overflow.
    if (t.empty() || t.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : t) {
        if (!tabro::es_digito_ascii(c)) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > 255) return std::nullopt;
    return n;
}

bool casilla_marcada(std::string_view texto) {
    // The text is compared as it is, without trimming; anything else, an empty text included,
    // counts as not ticked.
    return texto == "1" || tabro::iguales_sin_mayusculas_ascii(texto, "true");
}

// Reads a stored multiple choice, separated by semicolons. With the options A, B and C, the text
// "C; A" marks the first and the third. Pieces are trimmed but must match an option exactly,
// letter case included.
std::vector<bool> opciones_marcadas(const std::vector<std::string>& opciones, std::string_view texto) {
    std::vector<std::string_view> piezas;
    std::size_t inicio = 0;
    // The comparison includes the end so that the last piece is handled too; once no separator is
    // left, fin is the text's size and the next start lies past it, which ends the loop.
    while (inicio <= texto.size()) {
        const std::size_t fin = std::min(texto.find(';', inicio), texto.size());
        const std::string_view pieza = tabro::recortar(texto.substr(inicio, fin - inicio));
        if (!pieza.empty()) piezas.push_back(pieza);
        inicio = fin + 1;
    }
    std::vector<bool> marcadas(opciones.size(), false);
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        marcadas[i] = std::find(piezas.begin(), piezas.end(), std::string_view(opciones[i])) != piezas.end();
    }
    return marcadas;
}

std::string alternar_opcion(const std::vector<std::string>& opciones, std::string_view texto, std::size_t opcion,
                            bool marcada) {
    // The text is rebuilt from the marks, so it follows the order of the options and not that of
    // the clicks: marking B in "C; A" gives "A; B; C". Pieces that match no option are lost. An
    // index out of range changes no mark.
    std::vector<bool> marcadas = opciones_marcadas(opciones, texto);
    if (opcion < marcadas.size()) marcadas[opcion] = marcada;
    std::string r;
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        if (!marcadas[i]) continue;
        if (!r.empty()) r += "; ";
        r += opciones[i];
    }
    return r;
}

std::string fecha_iso_de_dias(std::int64_t dias) {
    // Days are counted from 1970-01-01, so 31 gives 1970-02-01; a negative count is taken as 0.
    const std::chrono::sys_days dia{std::chrono::days{std::max<std::int64_t>(dias, 0)}};
    const std::chrono::year_month_day f{dia};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                       static_cast<unsigned>(f.day()));
}

std::string fecha_hoy_iso() {
    const auto ahora = std::chrono::system_clock::now();
    // floor cuts the current time to whole days of the system clock, which counts in UTC, not in
    // local time.
    return fecha_iso_de_dias(std::chrono::floor<std::chrono::days>(ahora).time_since_epoch().count());
}

// ---- records

std::string texto_celda_mostrada(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna) {
    // Rows may be shorter than the header, so a missing cell shows as empty instead of being read
    // out of bounds.
    if (fila >= tabla.filas.size() || columna >= tabla.filas[fila].size()) return {};
    return tabro::formatear_celda_para_mostrar(tabla.filas[fila][columna], tabla.tipo_columna(columna),
                                               tabla.simbolo_moneda);
}

std::string texto_fila_tsv(const tabro::TablaDatos& tabla, std::size_t fila) {
    if (fila >= tabla.filas.size()) return {};
    std::string r;
    // Goes by the headers and not by the row's own cells, so every copied row has the same number
    // of tabs: with three headers, a row holding a and b ends in a tab.
    for (std::size_t k = 0; k < tabla.encabezados.size(); ++k) {
        if (k > 0) r += '\t';
        r += texto_celda_mostrada(tabla, fila, k);
    }
    return r;
}

// The searchable text of a row, in lowercase like the key from clave_busqueda; both sides need the
// same treatment or capitals would never match. A change here also concerns the index that
// filas_visibles keeps.
std::string texto_busqueda_fila(const tabro::TablaDatos& tabla, std::size_t fila) {
    std::string r;
    if (fila >= tabla.filas.size()) return r;
    const tabro::VistaFila celdas = tabla.filas[fila];
    for (std::size_t k = 0; k < celdas.size(); ++k) {
        r += tabro::a_minusculas(celdas[k].texto_mostrado());
        // The null character closes each cell, so a search cannot match across two of them: cells
        // "ana" and "ruiz" are not found by "anaruiz".
        r += '\0';
    }
    return r;
}

// A search of blanks only becomes empty, which the filters take as no search.
std::string clave_busqueda(std::string_view texto) { return tabro::a_minusculas(tabro::recortar(texto)); }

// Applies the same two conditions as AppFormularios::filas_visibles, but computes each row's text
// on the spot; the two must stay in step. The search has to come already normalised by
// clave_busqueda.
std::vector<std::size_t> filas_registros_filtradas(const tabro::TablaDatos& tabla, bool solo_con_errores,
                                                   const MapaAuditoria& auditoria, std::string_view busqueda) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        if (solo_con_errores && !auditoria.contains(i)) continue;
        if (!busqueda.empty() && texto_busqueda_fila(tabla, i).find(busqueda) == std::string::npos) continue;
        r.push_back(i);
    }
    return r;
}

// ---- template gallery

const std::array<CategoriaPlantillas, 6> kCategoriasPlantillas = {{
    {"Todas", {}},
    {"Marketing", {"marketing", "encuesta", ""}},
    {"Atención", {"atención", "cliente", ""}},
    {"Logística", {"logística", "producción", ""}},
    {"Ciberseguridad", {"ciberseguridad", "software", ""}},
    {"Compras / Inv.", {"compras", "inventario", "comercial"}},
}};

bool plantilla_en_categoria(const planca::PlantillaFormulario& plantilla, std::string_view categoria) {
    for (const CategoriaPlantillas& c : kCategoriasPlantillas) {
        if (c.etiqueta != categoria) continue;
        // An empty first key marks the category that shows everything.
        if (c.claves[0].empty()) return true;
        const std::string minusculas = tabro::a_minusculas(plantilla.categoria);
        return std::any_of(c.claves.begin(), c.claves.end(), [&](std::string_view clave) {
            // Empty keys only pad the shorter lists and must be skipped, since every text contains
            // the empty string. One key found anywhere in the template's category is enough.
            return !clave.empty() && minusculas.find(clave) != std::string::npos;
        });
    }
    // A category the list does not know shows everything.
    return true;
}

std::vector<planca::PlantillaFormulario> plantillas_de_categoria(std::string_view categoria) {
    std::vector<planca::PlantillaFormulario> r;
    for (planca::PlantillaFormulario& p : planca::plantillas_formulario_integradas()) {
        if (plantilla_en_categoria(p, categoria)) r.push_back(std::move(p));
    }
    return r;
}

std::size_t campos_de_captura(const planca::PlantillaFormulario& plantilla) {
    return static_cast<std::size_t>(std::count_if(plantilla.campos.begin(), plantilla.campos.end(),
                                                  [](const CampoFormulario& c) { return !es_decorativo(c.tipo); }));
}

ColoresTarjetaPlantilla colores_tarjeta_plantilla(const planca::PlantillaFormulario& plantilla,
                                                  velto::ColorRgba relleno) {
    const velto::ColorRgba acento = color_desde_hex(plantilla.visual.color_acento_hex, kAcentoPlanca);
    // The badge is the accent at alpha 46, about 18 %. The blend below uses the same 46, so the
    // two must change together.
    const velto::ColorRgba insignia{acento.r, acento.g, acento.b, 46};
    // The badge's fill as it shows over the card.
    const velto::ColorRgba bajo_insignia = mezclar_color(relleno, acento, 46.0f / 255.0f);
    // The accent is adjusted twice because it is read on two grounds: the card's fill and the
    // badge's tinted one. Measuring the badge text against the bare card would give a contrast
    // other than the one seen.
    return {acento, acento_texto(acento, relleno), insignia, acento_texto(acento, bajo_insignia)};
}

// ---- file names

std::string nombre_html_propuesto(std::string_view nombre) { return tabro::nombre_ascii_seguro(nombre) + ".html"; }

}  // namespace planca_ui
