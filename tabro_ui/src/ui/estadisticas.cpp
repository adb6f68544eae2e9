// The statistics tab's panel: the header card with the column, type, chart and axis
// selectors, then the analysis blocks of the selected column (KPI cards, analysis by type,
// composition, chart, frequent values, custom metrics), and the framed layout of those
// blocks. The panel records what was asked in SolicitudesEstadisticas; the tab hands it to
// the application after drawing.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "tabro_core/numeros.hpp"
#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/graficos.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

using velto::espacio;

// A percentage from 0 to 100 when parte does not exceed total. The divisor is at least 1, so
// cuota(0, 0) gives 0 instead of NaN; cuota(3, 8) gives 37.5.
double cuota(std::size_t parte, std::size_t total) {
    return static_cast<double>(parte) / static_cast<double>(std::max<std::size_t>(total, 1)) * 100.0;
}

std::string etiqueta_tipo(tabro::TipoColumna tipo) { return std::string(tabro::nombre_visible(tipo)); }

}  // namespace

std::string decimal_uno(double x) { return tabro::numero_fijo(x, 1); }

// A table without rows counts as complete, so it gives 100 and not a division by zero. The counts
// are unsigned: if vacias exceeded total_filas the subtraction would wrap to a huge number, so
// that case counts as no filled rows. With 200 rows and 10 empty the result is 95.0.
double completitud_perfil(const tabro::PerfilColumna& p) {
    if (p.total_filas == 0) return 100.0;
    const std::size_t llenas = p.vacias > p.total_filas ? 0 : p.total_filas - p.vacias;
    return static_cast<double>(llenas) / static_cast<double>(p.total_filas) * 100.0;
}

// The first two cards have a fixed subject. The third and fourth take the first case for which the
// profile has data, so the order of the tests decides what is shown. All four slots are filled on
// every path, which lets the caller lay out a fixed row.
std::array<TarjetaKpi, 4> tarjetas_kpi(const tabro::PerfilColumna& p, std::string_view simbolo,
                                       const velto::PaletaSuite& c) {
    auto stat = [&](double x) { return formatear_numero_estadistica(p.tipo, simbolo, x); };
    std::array<TarjetaKpi, 4> t;
    t[0] = {"TOTAL FILAS", std::to_string(p.total_filas), 24.0f, c.texto,
            "Únicos: " + std::to_string(p.valores_unicos) + " • " + etiqueta_tipo(p.tipo), c.acento};
    const double completitud = completitud_perfil(p);
    // The colour tests the unrounded percentage: exactly 95 is already green, while 94.96 is amber
    // even if its rounded text looks the same.
    t[1] = {"COMPLETITUD", decimal_uno(completitud) + "%", 24.0f, completitud >= 95.0 ? c.verde : c.ambar,
            "Vacíos: " + std::to_string(p.vacias), c.texto_suave};
    // An average wins over the column type, so a Boolean column whose profile carries one shows
    // the average and not the true/false counts.
    if (p.promedio) {
        t[2] = {"PROMEDIO", stat(*p.promedio), 24.0f, c.azul_claro,
                "Mediana: " + (p.mediana ? stat(*p.mediana) : std::string("N/A")), c.texto_suave};
    } else if (p.tipo == tabro::TipoColumna::Booleano) {
        t[2] = {"VERDADERO", std::to_string(p.verdaderos), 24.0f, c.verde, "Falso: " + std::to_string(p.falsos),
                c.texto_suave};
    } else {
        const double q = p.total_filas == 0 ? 0.0 : cuota(p.textos, p.total_filas);
        t[2] = {"VALORES TEXTO", std::to_string(p.textos), 24.0f, c.verde_menta, decimal_uno(q) + "% del total",
                c.texto_suave};
    }
    // Both ends are needed for a range. The sum and the deviation are optional on their own and
    // leave an empty text after their label when absent.
    if (p.minimo && p.maximo) {
        t[3] = {"RANGO (MÍN / MÁX)", stat(*p.minimo) + " .. " + stat(*p.maximo), 18.0f, c.texto,
                "Suma: " + (p.suma ? stat(*p.suma) : std::string()) + " • σ: " +
                    (p.desviacion_estandar ? tabro::numero_fijo(*p.desviacion_estandar, 2) : std::string()),
                c.texto_suave};
    } else if (p.tipo == tabro::TipoColumna::Fecha) {
        t[3] = {"RANGO DE FECHAS", p.fecha_minima.value_or("Sin fecha"), 17.0f, c.texto,
                "Hasta: " + p.fecha_maxima.value_or("N/A"), c.texto_suave};
    } else if (!p.frecuentes.empty()) {
        // The front entry is presented as the main value, so this card depends on the profile
        // listing the most frequent value first.
        t[3] = {"VALOR PRINCIPAL", p.frecuentes.front().texto, 20.0f, c.texto,
                "Frecuencia: " + std::to_string(p.frecuentes.front().conteo), c.texto_suave};
    } else {
        t[3] = {"VALOR PRINCIPAL", "Sin datos", 20.0f, c.texto, "Columna vacía", c.texto_suave};
    }
    return t;
}

// Turns the counts into consecutive stretches of a bar measured from 0 to 1. With 100 rows holding
// 60 numbers, 30 texts, no booleans and 10 empties, the stretches are 0 to 0.6, 0.6 to 0.9, none,
// and 0.9 to 1.
std::array<ParteComposicion, 4> composicion_perfil(const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    const std::pair<const char*, std::size_t> cuentas[] = {
        {"Números", p.numericas},
        {"Textos", p.textos},
        {"Booleanos", p.verdaderos + p.falsos},
        {"Vacíos", p.vacias},
    };
    // Matched to cuentas by index, so a reordering there must be repeated here.
    const velto::ColorRgba colores[] = {c.azul_claro, c.verde_menta, c.verde, c.gris};
    std::array<ParteComposicion, 4> partes;
    double x = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [nombre, n] = cuentas[i];
        // The label and colour are set before the zero test below, so a category without rows
        // still appears in the legend with 0 and merely has no stretch.
        partes[i].etiqueta = std::string(nombre) + ": " + std::to_string(n) + " (" + decimal_uno(cuota(n, p.total_filas)) + "%)";
        partes[i].color = colores[i];
        if (n == 0 || p.total_filas == 0) continue;
        // The cap at 1 absorbs floating-point drift and counts that add up to more than
        // total_filas; without it a stretch could be painted past the end of the bar.
        const double fin = std::min(x + static_cast<double>(n) / static_cast<double>(p.total_filas), 1.0);
        partes[i].tramo = std::pair{x, fin};
        x = fin;
    }
    return partes;
}

// The two figures of a row have different bases. The percentage is over the non-empty rows, while
// the bar fraction is relative to the largest count. With 50 rows, 10 of them empty, and counts of
// 20 and 10, the texts say 50% and 25%, but the bars fill 1.0 and 0.5.
std::vector<FilaFrecuente> filas_frecuentes(const tabro::PerfilColumna& p) {
    // Starting at 1 keeps the division below valid even if every count is zero. Scanning for the
    // maximum means the bars do not depend on the order of the list.
    std::size_t mayor = 1;
    for (const tabro::ValorFrecuente& v : p.frecuentes) mayor = std::max(mayor, v.conteo);
    const std::size_t con_valor = p.vacias > p.total_filas ? 0 : p.total_filas - p.vacias;
    std::vector<FilaFrecuente> filas;
    for (const tabro::ValorFrecuente& v : p.frecuentes) {
        filas.push_back({v.texto, std::to_string(v.conteo) + " (" + decimal_uno(cuota(v.conteo, con_valor)) + "%)",
                         static_cast<double>(v.conteo) / static_cast<double>(mayor)});
    }
    return filas;
}

// Entry 0 is the heading, and each branch then adds exactly one line, so the result has two
// entries. Inside a line the labels are separated by " | ", which fila_etiquetas looks for when it
// splits the line; changing the separator here alone would draw the whole line as a single label.
std::vector<std::string> textos_analisis_tipo(const tabro::PerfilColumna& p, std::string_view simbolo,
                                              bool mostrar_percentiles) {
    auto stat = [&](double x) { return formatear_numero_estadistica(p.tipo, simbolo, x); };
    std::vector<std::string> t{"Análisis específico — Tipo: " + etiqueta_tipo(p.tipo)};
    const bool hay_longitudes = p.longitud_minima && p.longitud_maxima && p.longitud_promedio;
    switch (p.tipo) {
        case tabro::TipoColumna::Texto:
            if (hay_longitudes) {
                t.push_back("Longitud mínima: " + std::to_string(*p.longitud_minima) + " chars | Longitud máxima: " +
                            std::to_string(*p.longitud_maxima) + " chars | Longitud promedio: " +
                            decimal_uno(*p.longitud_promedio) + " chars | Cardinalidad: " +
                            decimal_uno(cuota(p.valores_unicos, p.total_filas)) + "% únicos");
            } else {
                t.emplace_back("No hay valores de texto en esta columna.");
            }
            break;
        case tabro::TipoColumna::Fecha:
            t.push_back("Fecha mínima detectada: " + p.fecha_minima.value_or("No reconocida") +
                        " | Fecha máxima detectada: " + p.fecha_maxima.value_or("No reconocida") +
                        " | Fechas distintas: " + std::to_string(p.valores_unicos));
            break;
        case tabro::TipoColumna::Booleano: {
            // The shares are taken over the recognised booleans, not over all rows: 30 true and 10
            // false give 75% and 25% however many cells are empty.
            const std::size_t base = p.verdaderos + p.falsos;
            t.push_back("Verdadero: " + std::to_string(p.verdaderos) + " (" + decimal_uno(cuota(p.verdaderos, base)) +
                        "%) | Falso: " + std::to_string(p.falsos) + " (" + decimal_uno(cuota(p.falsos, base)) +
                        "%) | Vacíos / no booleanos: " + std::to_string(p.textos + p.vacias));
            break;
        }
        default:
            // The remaining types are told apart by what the profile holds. Quartiles come first,
            // then text lengths for a column that turned out to be mostly text, and last a notice.
            // All three quartiles must be present because the line below dereferences each of
            // them.
            if (p.q1 && p.mediana && p.q3) {
                if (mostrar_percentiles) {
                    t.push_back("Q1 (25%): " + stat(*p.q1) + " | Mediana (50%): " + stat(*p.mediana) +
                                " | Q3 (75%): " + stat(*p.q3) + " | RIC (Q3-Q1): " + stat(*p.q3 - *p.q1));
                } else {
                    t.emplace_back("Percentiles ocultos según configuración de análisis.");
                }
            } else if (hay_longitudes) {
                t.push_back("Columna predominantemente textual • Longitud mín: " + std::to_string(*p.longitud_minima) +
                            " | máx: " + std::to_string(*p.longitud_maxima) + " | promedio: " +
                            decimal_uno(*p.longitud_promedio) + " caracteres");
            } else {
                t.emplace_back("Sin valores suficientes para análisis específico.");
            }
    }
    return t;
}

// Names and heights are filled in step, so index i refers to the same bin in both. The chart's
// hover text relies on that pairing.
BarrasGrafica barras_histograma(const tabro::PerfilColumna& p) {
    BarrasGrafica b;
    for (const tabro::TramoHistograma& t : p.histograma) {
        b.nombres.push_back(tabro::numero_fijo(t.desde, 2) + " – " + tabro::numero_fijo(t.hasta, 2));
        b.alturas.push_back(static_cast<double>(t.conteo));
    }
    return b;
}

BarrasGrafica barras_frecuentes(const tabro::PerfilColumna& p) {
    BarrasGrafica b;
    for (const tabro::ValorFrecuente& v : p.frecuentes) {
        b.nombres.push_back(v.texto);
        b.alturas.push_back(static_cast<double>(v.conteo));
    }
    return b;
}

std::string texto_muestreo_grafica(std::size_t dibujados, std::size_t total) {
    return "Mostrando " + std::to_string(dibujados) + " de " + std::to_string(total) + " puntos numéricos válidos.";
}

// Values above 3 are read as the last type, the same limit bloque_grafica applies, so the title
// and the drawn chart agree.
const char* nombre_tipo_grafica(std::uint8_t tipo) {
    static constexpr const char* kNombres[] = {"Histograma", "Top Frecuencias", "Línea (Serie)", "Dispersión (X vs Y)"};
    return kNombres[std::min<std::size_t>(tipo, 3)];
}

namespace {

// Labels of one line joined by " | " drawn as a wrapping row with thin separators.
void fila_etiquetas(const std::string& linea, const velto::PaletaSuite& c, std::span<const velto::ColorRgba> colores,
                    float ancho) {
    std::size_t desde = 0;
    std::size_t i = 0;
    // The right edge is fixed in screen coordinates before anything is drawn, because the cursor
    // moves with each label.
    const float limite = ImGui::GetCursorScreenPos().x + ancho;
    // Splits on the three-character separator. For "A | B", fin is 1 and gives "A", then desde
    // becomes 4 and the rest gives "B". When no separator is left, find returns npos, which min
    // turns into the length of the line. An empty line still yields one empty label.
    while (desde <= linea.size()) {
        const std::size_t fin = std::min(linea.find(" | ", desde), linea.size());
        const std::string parte = linea.substr(desde, fin - desde);
        if (i > 0) {
            // SameLine goes first so that the cursor stands where the next label would begin,
            // which is the position the width test needs. NewLine then undoes it when the label
            // does not fit.
            ImGui::SameLine();
            const float ancho_parte = ImGui::CalcTextSize(parte.c_str()).x;
            // The row wraps when the next label would pass the right edge.
            if (ImGui::GetCursorScreenPos().x + ancho_parte + 14.0f > limite) ImGui::NewLine();
            else {
                ImGui::TextColored(c.borde.vec4(), "|");
                ImGui::SameLine();
            }
        }
        // Colours are matched by label position, and labels beyond the end of the span use the
        // normal text colour, so a caller may pass fewer colours or none.
        const velto::ColorRgba color = i < colores.size() ? colores[i] : c.texto;
        ImGui::TextColored(color.vec4(), "%s", parte.c_str());
        ++i;
        if (fin >= linea.size()) break;
        desde = fin + 3;
    }
}

// A card as wide as the space left; gives the width of its content. The frame does not
// narrow the toolkit's content region, so the blocks lay out within this width.
float comenzar_tarjeta_ancha(const velto::PaletaSuite& c) {
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(c);
    // The minimum leaves at least 120 of content after both margins are taken off. Each caller
    // must close the card with terminar_marco on all its paths.
    const float ancho = std::max(ImGui::GetContentRegionAvail().x, 2.0f * marco.margen_interior + 120.0f);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    return ancho - 2.0f * marco.margen_interior;
}

void tarjeta_kpi(const TarjetaKpi& t, const velto::PaletaSuite& c, float ancho) {
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(c);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    const float interior = std::max(ancho - 2.0f * marco.margen_interior, 40.0f);
    velto::texto_estilo(t.titulo, 11.0f, EstiloFuente::Normal, c.texto_suave, false);
    // The value is cut with the same size and weight it is drawn with; measuring with another font
    // would let it overrun the card or cut it too early.
    velto::texto_estilo(velto::cortar_texto_a_ancho(t.valor, interior, t.tam_valor, EstiloFuente::Negrita), t.tam_valor,
                        EstiloFuente::Negrita, t.color_valor, false);
    velto::texto_estilo(velto::cortar_texto_a_ancho(t.detalle, interior, 12.0f), 12.0f, EstiloFuente::Normal,
                        t.color_detalle, false);
    // A zero-height item as wide as the content, so the laid-out width does not depend on how
    // short the texts are.
    ImGui::Dummy(ImVec2(interior, 0.0f));
    velto::terminar_marco();
}

// Dereferences tabla_activa, so it may only be called with a table loaded. The panel checks that
// before drawing its blocks.
void bloque_kpis(const AppHoja& app, const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    const std::array<TarjetaKpi, 4> t = tarjetas_kpi(p, app.tabla_activa->simbolo_moneda, c);
    const float hueco = ImGui::GetStyle().ItemSpacing.x;
    // Four equal cards share the row with three gaps between them: 840 available and a gap of 8
    // give (840 - 24) / 4 = 204 each. Below 120 they stop shrinking.
    const float ancho = std::max((ImGui::GetContentRegionAvail().x - 3.0f * hueco) / 4.0f, 120.0f);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        tarjeta_kpi(t[i], c, ancho);
        ImGui::PopID();
    }
}

void bloque_analisis_tipo(const AppHoja& app, const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    const float interior = comenzar_tarjeta_ancha(c);
    const std::vector<std::string> t =
        textos_analisis_tipo(p, app.tabla_activa->simbolo_moneda, app.analisis_config.mostrar_percentiles);
    velto::texto_estilo(t[0], 14.0f, EstiloFuente::Negrita, c.texto, false);
    espacio(6.0f);
    std::vector<velto::ColorRgba> colores;
    // Two colours match the first two labels, true and false. The third, for empty and non-boolean
    // cells, falls back to the text colour.
    if (p.tipo == tabro::TipoColumna::Booleano) colores = {c.verde, c.ambar};
    for (std::size_t i = 1; i < t.size(); ++i) fila_etiquetas(t[i], c, colores, interior);
    velto::terminar_marco();
}

void bloque_composicion(const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    const float interior = comenzar_tarjeta_ancha(c);
    velto::texto_estilo("Composición de Tipos", 14.0f, EstiloFuente::Negrita, c.texto, false);
    espacio(6.0f);
    const float ancho = std::max(interior, 80.0f);
    // The corner is read before Dummy advances the cursor. Dummy reserves the room in the layout,
    // and the bar is then painted there through the draw list, which does not move the cursor
    // itself.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(ancho, 16.0f));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, ImVec2(a.x + ancho, a.y + 16.0f), c.fondo_control.u32(), 4.0f);
    const std::array<ParteComposicion, 4> partes = composicion_perfil(p, c);
    std::vector<velto::ColorRgba> colores;
    std::string linea;
    for (const ParteComposicion& parte : partes) {
        if (parte.tramo) {
            // The stretches are fractions of the bar's width: 0.6 to 0.9 in a bar 400 wide covers
            // 240 to 360 from its left edge. They are painted after the background so that they
            // lie over it.
            dl->AddRectFilled(ImVec2(a.x + static_cast<float>(parte.tramo->first) * ancho, a.y),
                              ImVec2(a.x + static_cast<float>(parte.tramo->second) * ancho, a.y + 16.0f),
                              parte.color.u32());
        }
        if (!linea.empty()) linea += " | ";
        linea += parte.etiqueta;
        // One colour is added per label, including labels without a stretch, so that the positions
        // still match after fila_etiquetas splits the joined line.
        colores.push_back(parte.color);
    }
    espacio(6.0f);
    fila_etiquetas(linea, c, colores, interior);
    velto::terminar_marco();
}

void bloque_frecuentes(const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    const float interior = comenzar_tarjeta_ancha(c);
    velto::texto_estilo("Top 5 Valores Frecuentes", 14.0f, EstiloFuente::Negrita, c.texto, false);
    espacio(8.0f);
    const std::vector<FilaFrecuente> filas = filas_frecuentes(p);
    if (filas.empty()) velto::texto_estilo("No hay valores registrados en esta columna.", 13.0f, EstiloFuente::Normal, c.texto_suave);
    for (const FilaFrecuente& f : filas) {
        const float ancho = std::max(interior, 60.0f);
        // The count text is measured first and keeps its full width, and the value is cut to what
        // remains. With a width of 300 and a count text 60 wide, the value gets 300 - 60 - 16 =
        // 224, and never less than 30.
        const float ancho_detalle = velto::medir_texto(f.detalle, 13.0f).x;
        const float x0 = ImGui::GetCursorPosX();
        velto::texto_estilo(velto::cortar_texto_a_ancho(f.valor, std::max(ancho - ancho_detalle - 16.0f, 30.0f), 13.0f,
                                                        EstiloFuente::Negrita),
                            13.0f, EstiloFuente::Negrita, c.texto, false);
        a_la_derecha(x0 + ancho - ancho_detalle);
        velto::texto_estilo(f.detalle, 13.0f, EstiloFuente::Normal, c.texto_suave, false);
        // The track and the filled part start at the same corner, and the fraction scales only the
        // second. The corner must be taken before Dummy moves the cursor to the next row.
        const ImVec2 a = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(ancho, 8.0f));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(a, ImVec2(a.x + ancho, a.y + 8.0f), c.fondo_control.u32(), 3.0f);
        dl->AddRectFilled(a, ImVec2(a.x + static_cast<float>(f.fraccion) * ancho, a.y + 8.0f), c.acento.u32(), 3.0f);
        espacio(6.0f);
    }
    velto::terminar_marco();
}

// Lists the results already calculated and adds a form for a new metric. Removing and adding are
// only recorded in s, while the two text fields write directly into app, so a half-typed formula
// survives from one frame to the next.
void bloque_metricas(AppHoja& app, const velto::PaletaSuite& c, SolicitudesEstadisticas& s) {
    const float interior = comenzar_tarjeta_ancha(c);
    velto::texto_estilo("Métricas Personalizadas (Motor de Fórmulas)", 14.0f, EstiloFuente::Negrita, c.texto, false);
    espacio(6.0f);
    for (std::size_t i = 0; i < app.resultados_metricas.size(); ++i) {
        const ResultadoMetrica& r = app.resultados_metricas[i];
        // All rows have a button with the same label. The index pushed as an id tells them apart,
        // since otherwise a click could not be matched to its row.
        ImGui::PushID(static_cast<int>(i));
        const float x0 = ImGui::GetCursorPosX();
        const float ancho = interior;
        velto::texto_estilo(r.nombre, 13.0f, EstiloFuente::Negrita, c.texto, false);
        ImGui::SameLine();
        velto::texto_estilo("(" + r.formula + ")", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
        // The button's width is worked out ahead, as its label plus the padding on both sides,
        // because the value before it must be placed first.
        const float ancho_boton = ImGui::CalcTextSize("Quitar").x + 2.0f * ImGui::GetStyle().FramePadding.x;
        const float ancho_valor = velto::medir_texto(r.texto, 13.0f, EstiloFuente::Negrita).x;
        // Aligns the value and the button to the right edge. a_la_derecha does not move the cursor
        // backwards, so a long name and formula push the value to the right and are not drawn
        // over.
        a_la_derecha(x0 + ancho - ancho_boton - ancho_valor - 12.0f);
        velto::texto_estilo(r.texto, 13.0f, EstiloFuente::Negrita, r.es_error ? c.ambar : c.azul_claro, false);
        ImGui::SameLine();
        // Only the index is kept. Erasing the entry here would change the vector while the loop is
        // walking it and would leave r dangling.
        if (ImGui::Button("Quitar")) s.quitar_metrica = i;
        separador(c, interior);
        ImGui::PopID();
    }
    if (!app.resultados_metricas.empty()) espacio(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    ImGui::InputText("##nombre_metrica", &app.nombre_nueva_metrica);
    ImGui::SameLine();
    ImGui::TextUnformatted("Fórmula:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(260.0f);
    ImGui::InputTextWithHint("##formula_metrica", "Ej. = SUMA([Precio]) / CONTAR([SKU])", &app.formula_nueva_metrica);
    ImGui::SameLine();
    if (ImGui::Button("Agregar métrica")) s.agregar_metrica = true;
    velto::terminar_marco();
}

void bloque_grafica(AppHoja& app, const tabro::PerfilColumna& p, const velto::PaletaSuite& c) {
    // There is one state per chart type, picked by the same index as the type, so zooming or
    // moving one chart does not alter the view of another.
    std::array<velto::EstadoGrafico, 4>& estados = app.estados_grafica_estadisticas;
    const float ancho = comenzar_tarjeta_ancha(c);
    // Besides choosing the chart, this value indexes estados, which has four entries, so it must
    // be limited to 3 before use.
    const std::uint8_t tipo = std::min<std::uint8_t>(app.opcion_estadisticas, 3);
    const float x0 = ImGui::GetCursorPosX();
    const std::string titulo = std::string("Gráfica Interactiva: ") + nombre_tipo_grafica(tipo) + " — " + p.nombre;
    const char* pista = "Rueda: zoom • Arrastrar: mover • Doble clic: restablecer";
    const float ancho_pista = velto::medir_texto(pista, 11.5f).x;
    // The hint on the right keeps its full width and the title is cut to the rest, with a floor of
    // 60.
    velto::texto_estilo(velto::cortar_texto_a_ancho(titulo, std::max(ancho - ancho_pista - 16.0f, 60.0f), 14.0f,
                                                    EstiloFuente::Negrita),
                        14.0f, EstiloFuente::Negrita, c.texto, false);
    a_la_derecha(x0 + ancho - ancho_pista);
    velto::texto_estilo(pista, 11.5f, EstiloFuente::Normal, c.texto_suave, false);
    espacio(8.0f);

    // The stored axis may be empty or point past the last column, for instance when the table has
    // fewer columns than before. In both cases the title falls back to the row index.
    const std::string eje_x = app.columna_eje_x && app.tabla_activa && *app.columna_eje_x < app.tabla_activa->columnas()
                                  ? app.tabla_activa->encabezados[*app.columna_eje_x]
                                  : std::string("Índice de fila");
    // Axis titles stand outside the chart: the Y title above it, the X title under it.
    auto ejes = [&](const std::string& x, const std::string& y) {
        velto::texto_estilo("↑ " + y, 11.0f, EstiloFuente::Normal, c.texto_suave, false);
        return x;
    };
    const float alto = 310.0f;
    std::string titulo_x;
    // Types 0 and 1 draw bars taken from the column's profile. Types 2 and 3 draw the points
    // already prepared in app.puntos_grafica, so they do not read the profile's lists.
    if (tipo <= 1) {
        const BarrasGrafica b = tipo == 0 ? barras_histograma(p) : barras_frecuentes(p);
        if (b.alturas.empty()) {
            velto::texto_estilo(tipo == 0 ? "Esta columna no contiene valores numéricos suficientes para un histograma."
                                          : "No hay valores frecuentes registrados para graficar.",
                                13.0f, EstiloFuente::Normal, c.texto_suave);
            // The card was opened at the start of the function, so leaving early must close it
            // too; otherwise the begin and end calls would no longer pair up.
            velto::terminar_marco();
            return;
        }
        titulo_x = ejes(tipo == 0 ? p.nombre : "Top categorías", tipo == 0 ? "Frecuencia" : "Conteo");
        const velto::SerieGrafico serie{p.nombre, {}, b.alturas, tipo == 0 ? c.acento : c.acento_secundario};
        // Captures b and tipo by reference. That holds because the chart is drawn inside this same
        // block, while both are alive; the function must not be kept for later use.
        const velto::TextoPuntoGrafico hover = [&](std::size_t, std::size_t i) {
            const std::pair<double, double> punto{static_cast<double>(i), b.alturas[i]};
            return tipo == 0 ? etiqueta_histograma(b.nombres[i], punto) : etiqueta_frecuencias(b.nombres[i], punto);
        };
        velto::grafico(tipo == 0 ? "plot_histograma_velto" : "plot_frecuencias_velto", velto::TipoGrafico::Barras,
                       std::span(&serie, 1), estados[tipo], c, ImVec2(ancho, alto), b.nombres, hover);
    } else {
        if (app.puntos_grafica.empty()) {
            velto::texto_estilo(tipo == 2 ? "Se requieren valores numéricos válidos en los ejes seleccionados para "
                                            "dibujar la serie."
                                          : "Se requieren valores numéricos válidos en los ejes seleccionados para "
                                            "dibujar la dispersión.",
                                13.0f, EstiloFuente::Normal, c.texto_suave);
            velto::terminar_marco();
            return;
        }
        titulo_x = ejes(eje_x, p.nombre);
        velto::SerieGrafico serie{p.nombre, {}, {}, tipo == 2 ? c.acento : c.acento_secundario};
        serie.x.reserve(app.puntos_grafica.size());
        serie.y.reserve(app.puntos_grafica.size());
        // The chart takes separate x and y lists, so each point is split and appended to both,
        // which keeps them the same length and in the order of the points.
        for (const auto& [x, y] : app.puntos_grafica) {
            serie.x.push_back(x);
            serie.y.push_back(y);
        }
        velto::grafico(tipo == 2 ? "plot_linea_velto" : "plot_dispersion_velto",
                       tipo == 2 ? velto::TipoGrafico::Lineas : velto::TipoGrafico::Dispersion, std::span(&serie, 1),
                       estados[tipo], c, ImVec2(ancho, alto));
    }
    const float ancho_titulo = velto::medir_texto(titulo_x + " →", 11.0f).x;
    // Centres the X title under the chart: with a chart 600 wide and a title 100 wide it starts
    // 250 from the left. A title wider than the chart starts at the left edge instead of before
    // it.
    ImGui::SetCursorPosX(x0 + std::max((ancho - ancho_titulo) * 0.5f, 0.0f));
    velto::texto_estilo(titulo_x + " →", 11.0f, EstiloFuente::Normal, c.texto_suave, false);
    // The note belongs to the point charts alone. It compares the points drawn with the total, so
    // the reader can tell when the chart shows a sample.
    if (tipo >= 2) {
        espacio(4.0f);
        velto::texto_estilo(texto_muestreo_grafica(app.puntos_grafica.size(), app.puntos_totales), 11.5f,
                            EstiloFuente::Normal, c.texto_suave, false);
    }
    velto::terminar_marco();
}

void boton_vanta(SolicitudesEstadisticas& s) {
    if (ImGui::Button("Abrir en Velto Vanta")) s.enviar_a_vanta = true;
}

void combo_tipo(const char* id, tabro::TipoColumna actual, float ancho, std::size_t columna,
                SolicitudesEstadisticas& s) {
    ImGui::SetNextItemWidth(ancho);
    if (ImGui::BeginCombo(id, tabro::nombre_visible(actual).data())) {
        for (const tabro::TipoColumna t : tabro::kTiposColumna) {
            // The column goes with the type, so the request still names its target when it is
            // applied after drawing. The names are passed to the toolkit through data(), so
            // nombre_visible has to return null-terminated text.
            if (ImGui::Selectable(tabro::nombre_visible(t).data(), t == actual)) s.tipo_columna = std::pair{columna, t};
        }
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
}

void tarjeta_cabecera(AppHoja& app, const velto::PaletaSuite& c, SolicitudesEstadisticas& s) {
    const TablaDatos& tabla = *app.tabla_activa;
    const float ancho = std::max(ImGui::GetContentRegionAvail().x - 4.0f, 320.0f);
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(c);
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    const float interior = ancho - 2.0f * marco.margen_interior;
    const float x0 = ImGui::GetCursorPosX();
    velto::texto_estilo("Gráficas Rápidas y Perfil", 16.0f, EstiloFuente::Negrita, c.texto, false);
    ImGui::SameLine();
    const std::string linea = "•  " + tabla.nombre_archivo + " (" + std::to_string(tabla.filas.size()) + " filas • " +
                              std::to_string(tabla.columnas()) + " cols)";
    // Room for both buttons: two labels, padding on both sides of each, and two item gaps, one
    // between the buttons and one before the first. The file line is cut to end before this room
    // begins.
    const float ancho_botones = ImGui::CalcTextSize("Personalizar análisis").x + ImGui::CalcTextSize("Abrir en Velto Vanta").x +
                                4.0f * ImGui::GetStyle().FramePadding.x + 2.0f * ImGui::GetStyle().ItemSpacing.x;
    const float libre = x0 + interior - ancho_botones - ImGui::GetCursorPosX();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3.0f);
    velto::texto_estilo(velto::cortar_texto_a_ancho(linea, std::max(libre, 40.0f), 12.0f), 12.0f, EstiloFuente::Normal,
                        c.texto_suave, false);
    // Adds back the gap reserved before the first button, so that the pair ends at the card's
    // inner edge and not one gap short of it.
    a_la_derecha(x0 + interior - ancho_botones + ImGui::GetStyle().ItemSpacing.x);
    // The branch runs while the menu is open, and EndPopup belongs inside it: the toolkit requires
    // that call exactly when the popup was begun.
    if (velto::boton_menu("Personalizar análisis", "##menu_bloques_analisis")) {
        bool cambiado = false;
        mostrar_menu_bloques_analisis(app.analisis_config, cambiado, c);
        if (cambiado) s.marcar_cambios = true;
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    boton_vanta(s);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Abrir la tabla en el programa de tableros Velto Vanta");
    espacio(6.0f);
    separador(c, interior);
    espacio(6.0f);

    // Selector row.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Columna (Y):");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(190.0f);
    const std::optional<std::size_t> col = app.seleccion.columna_seleccionada;
    // The selection can be left pointing past the last column, so it is checked before indexing
    // encabezados, and the prompt text is shown instead.
    const bool col_valida = col && *col < tabla.columnas();
    if (velto::combo_entero("##selector_col_estadisticas", col_valida ? tabla.encabezados[*col].c_str() : "Selecciona una columna")) {
        for (std::size_t k = 0; k < tabla.encabezados.size(); ++k) {
            ImGui::PushID(static_cast<int>(k));
            // Comparing an optional with an index is false when the optional is empty, so without
            // a selection no entry is marked. The ids are pushed by index because headers may
            // repeat.
            if (velto::seleccionable_entero("columna", tabla.encabezados[k], col == k)) s.seleccionar_columna = k;
            ImGui::PopID();
        }
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    if (col) {
        ImGui::SameLine();
        ImGui::TextUnformatted("Tipo:");
        ImGui::SameLine();
        // tipos_columnas may be shorter than the column index; a column without a stored type is
        // shown as automatic.
        const tabro::TipoColumna tipo = *col < tabla.tipos_columnas.size() ? tabla.tipos_columnas[*col] : tabro::TipoColumna::Automatico;
        combo_tipo("##selector_tipo_col_estadisticas", tipo, 120.0f, *col, s);
    }
    ImGui::SameLine();
    ImGui::TextColored(c.borde.vec4(), "|");
    ImGui::SameLine();
    ImGui::TextUnformatted("Gráfica:");
    for (std::uint8_t k = 0; k < 4; ++k) {
        ImGui::SameLine();
        const char* nombre = nombre_tipo_grafica(k);
        // The explicit width matters: with a width of 0 a Selectable stretches over the rest of
        // the row and would also take the clicks meant for its neighbours.
        if (ImGui::Selectable(nombre, app.opcion_estadisticas == k, 0, ImVec2(ImGui::CalcTextSize(nombre).x, 0.0f)))
            s.opcion_estadisticas = k;
    }
    if (app.opcion_estadisticas == 2 || app.opcion_estadisticas == 3) {
        // The axis selector goes on the same row while it fits, else under it.
        if (cabe_en_fila(160.0f + ImGui::CalcTextSize("| Eje X:").x + 40.0f)) {
            ImGui::SameLine();
            ImGui::TextColored(c.borde.vec4(), "|");
            ImGui::SameLine();
        }
        ImGui::TextUnformatted("Eje X:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(160.0f);
        const std::optional<std::size_t> eje = app.columna_eje_x;
        const bool eje_valido = eje && *eje < tabla.columnas();
        if (velto::combo_entero("##selector_eje_x_plot", eje_valido ? tabla.encabezados[*eje].c_str() : "Índice de fila")) {
            // The request is an optional within an optional. The outer one says a choice was made
            // and the inner one holds the column, empty for the row index. Assigning nullopt
            // directly would empty the outer level, and the choice of the row index would be lost.
            if (ImGui::Selectable("Índice de fila", !eje)) s.columna_eje_x = std::optional<std::size_t>{};
            for (std::size_t k = 0; k < tabla.encabezados.size(); ++k) {
                ImGui::PushID(static_cast<int>(k));
                if (velto::seleccionable_entero("columna", tabla.encabezados[k], eje == k)) s.columna_eje_x = std::optional<std::size_t>{k};
                ImGui::PopID();
            }
            velto::cerrar_popup_con_escape();
            ImGui::EndCombo();
        }
    }
    ImGui::Dummy(ImVec2(interior, 0.0f));
    velto::terminar_marco();
}

}  // namespace

// Handles three cases in order: no table, a table without columns, and a table to analyse. The
// later branches dereference tabla_activa, so the first test must stay first. Each case leaves
// through the common end, where the child window and the pushed colour are closed.
SolicitudesEstadisticas mostrar_panel_estadisticas(AppHoja& app, const velto::PaletaSuite& c) {
    SolicitudesEstadisticas s;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, c.fondo_base.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::BeginChild("##panel_estadisticas", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The padding is read when the child window begins, so it can be popped at once. Left in place
    // it would also reach the windows opened inside the panel.
    ImGui::PopStyleVar();
    if (!app.tabla_activa) {
        const float ancho = std::min(500.0f, ImGui::GetContentRegionAvail().x);
        // Centres the card in the room left. The width was already limited to that room, so in a
        // narrow window the offset is 0.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((ImGui::GetContentRegionAvail().x - ancho) * 0.5f, 0.0f));
        const velto::MarcoTarjeta marco = velto::marco_tarjeta(c);
        velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
        const float interior = ancho - 2.0f * marco.margen_interior;
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + interior);
        velto::texto_estilo("Estadísticas y Gráficas Rápidas", 16.0f, EstiloFuente::Negrita, c.texto);
        espacio(4.0f);
        velto::texto_estilo("Carga un archivo CSV/Excel, un proyecto .vtbr o crea una tabla para analizar KPIs y "
                            "gráficas interactivas.",
                            13.0f, EstiloFuente::Normal, c.texto_suave);
        ImGui::PopTextWrapPos();
        espacio(6.0f);
        boton_vanta(s);
        ImGui::Dummy(ImVec2(interior, 0.0f));
        velto::terminar_marco();
    } else if (app.tabla_activa->columnas() == 0) {
        const char* texto = "La tabla actual no contiene columnas para perfilar.";
        const ImVec2 t = ImGui::CalcTextSize(texto);
        const ImVec2 d = ImGui::GetContentRegionAvail();
        ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + std::max((d.x - t.x) * 0.5f, 0.0f),
                                   ImGui::GetCursorPosY() + std::max((d.y - t.y) * 0.5f, 0.0f)));
        ImGui::TextUnformatted(texto);
    } else {
        // The header is drawn even without a profile, because its column selector is where the
        // user picks the column to be profiled.
        tarjeta_cabecera(app, c, s);
        espacio(10.0f);
        if (!app.perfil_columna) {
            ImGui::TextUnformatted("Selecciona una columna para generar su perfil estadístico.");
        } else {
            // A child window of its own lets the blocks scroll while the header stays in place.
            // EndChild must follow whatever BeginChild returns.
            ImGui::BeginChild("##bloques_estadisticas", ImVec2(0.0f, 0.0f), false);
            // Refers to the profile inside app, so no block may replace or reset it while drawing;
            // a block that needs a change records it in s.
            const tabro::PerfilColumna& p = *app.perfil_columna;
            for (const BloqueAnalisis b : bloques_analisis_visibles(app.analisis_config)) {
                // The block's own value serves as id scope, so the row indices that several blocks
                // push do not clash, and a block keeps its ids when others are hidden or shown.
                ImGui::PushID(static_cast<int>(b));
                switch (b) {
                    case BloqueAnalisis::Kpis: bloque_kpis(app, p, c); break;
                    case BloqueAnalisis::MetricasTipo: bloque_analisis_tipo(app, p, c); break;
                    case BloqueAnalisis::Composicion: bloque_composicion(p, c); break;
                    case BloqueAnalisis::Grafica: bloque_grafica(app, p, c); break;
                    case BloqueAnalisis::TopFrecuentes: bloque_frecuentes(p, c); break;
                    case BloqueAnalisis::MetricasFormula: bloque_metricas(app, c, s); break;
                }
                ImGui::PopID();
                if (b != BloqueAnalisis::MetricasFormula) espacio(10.0f);
            }
            ImGui::EndChild();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return s;
}

void AppHoja::mostrar_pestana_estadisticas(const velto::PaletaSuite& paleta) {
    // The panel returns before the requests are applied, so changes to the table or the profile
    // cannot invalidate the references its blocks held while drawing.
    aplicar_solicitudes_estadisticas(mostrar_panel_estadisticas(*this, paleta));
}

// Walks the visible blocks and leaves the content of each to dibujar. The first one drawn gets no
// frame, whichever block that is, and each later one is framed. The callback must leave the
// toolkit's begin and end calls balanced, or the group closed here would not match.
void mostrar_bloques_analisis(const tabro::ConfigAnalisis& config, const std::function<void(BloqueAnalisis)>& dibujar) {
    constexpr float kEspacioTrasBloque = 10.0f;
    bool primero = true;
    for (const BloqueAnalisis b : bloques_analisis_visibles(config)) {
        ImGui::PushID(static_cast<int>(b));
        if (primero) {
            // The first block is a row of cards that wrap by themselves.
            dibujar(b);
            primero = false;
        } else {
            // The group makes the whole block count as a single item, so the item rectangle read
            // after EndGroup covers everything dibujar drew.
            ImGui::BeginGroup();
            dibujar(b);
            ImGui::EndGroup();
            const ImGuiStyle& estilo = ImGui::GetStyle();
            // The frame is drawn after the block because its size is not known earlier. It reaches
            // outwards by the frame padding: with a padding of 4 by 3, a block from (100, 200) to
            // (500, 300) gets a frame from (96, 197) to (504, 303). It takes no room in the
            // layout.
            ImGui::GetWindowDrawList()->AddRect(ImVec2(ImGui::GetItemRectMin().x - estilo.FramePadding.x,
                                                       ImGui::GetItemRectMin().y - estilo.FramePadding.y),
                                                ImVec2(ImGui::GetItemRectMax().x + estilo.FramePadding.x,
                                                       ImGui::GetItemRectMax().y + estilo.FramePadding.y),
                                                ImGui::GetColorU32(ImGuiCol_Border), estilo.FrameRounding);
        }
        ImGui::PopID();
        // Added after the id scope closes and after each block, the last one included. The gap
        // also keeps one block's frame, which extends past its content, away from the next.
        ImGui::Dummy(ImVec2(0.0f, kEspacioTrasBloque));
    }
}

}  // namespace tabro_ui
