// A new card from one of the twelve templates: its columns guessed from the effective
// table, its settings from the template, its place below the page's lowest card.
#include <algorithm>
#include <cmath>

#include "tabro_core/texto.hpp"
#include "vanta_ui/app.hpp"

namespace vanta_ui {

namespace {

using tabro::TipoColumna;
namespace tw = vanta::tipo_widget;

// The guesses read at most this many rows of a column.
constexpr std::size_t kFilasBuscaNumero = 200;
constexpr std::size_t kFilasBuscaTexto = 100;

// Looks at the declared type alone. A column typed as text stays out even when its cells hold
// numbers; numero_en_datos covers that case.
bool tipo_numerico(TipoColumna t) {
    return t == TipoColumna::Numero || t == TipoColumna::Moneda || t == TipoColumna::Porcentaje;
}

// Stops at the first cell that passes, so a match near the top costs little. A table without rows
// gives false.
template <class Prueba>
bool alguna_celda(const tabro::TablaDatos& t, std::size_t columna, std::size_t filas, Prueba prueba) {
    // The cap keeps a click on a large table cheap: with 200 asked for and 80 rows present 80 are
    // read, with a million rows still 200. A match further down is not seen.
    const std::size_t n = std::min(filas, t.filas.size());
    for (std::size_t f = 0; f < n; ++f)
        if (prueba(t.celda(f, columna))) return true;
    return false;
}

// One numeric cell among the rows read is enough, so a mostly textual column can qualify.
bool numero_en_datos(const tabro::TablaDatos& t, std::size_t c) {
    return alguna_celda(t, c, kFilasBuscaNumero, [](const tabro::ValorCelda& v) { return v.es_numero(); });
}

// The declared type rules out numbers and dates before any cell is read. What remains still needs
// one text cell, so a column that is blank in the rows read is no category.
bool es_categoria(const tabro::TablaDatos& t, std::size_t c) {
    const TipoColumna tipo = t.tipo_columna(c);
    if (tipo_numerico(tipo) || tipo == TipoColumna::Fecha) return false;
    return alguna_celda(t, c, kFilasBuscaTexto, [](const tabro::ValorCelda& v) { return v.es_texto(); });
}

// The six column roles, each the first qualifying column in header order.
struct Roles {
    std::string primera;
    // Empty when no column qualifies; the cards built from it then count rows instead of summing.
    std::optional<std::string> valor;
    std::optional<std::string> valor2;
    std::string categoria;
    std::string categoria2;
    std::string fecha;
};

// Every role except the two values falls back to a column name, so construir can fill any template
// even from a table with no headers or no rows.
Roles roles_columnas(const tabro::TablaDatos& t) {
    const std::vector<std::string>& h = t.encabezados;
    Roles r;
    r.primera = h.empty() ? std::string("Columna 1") : h.front();
    for (std::size_t c = 0; c < h.size() && !r.valor; ++c)
        if (tipo_numerico(t.tipo_columna(c))) r.valor = h[c];
    // Runs only when no column is declared numeric, so a declared type beats position: with
    // "Código" (text type holding numbers) before "Total" (currency), the value is "Total".
    for (std::size_t c = 0; c < h.size() && !r.valor; ++c)
        if (numero_en_datos(t, c)) r.valor = h[c];
    for (std::size_t c = 0; c < h.size() && !r.valor2; ++c) {
        // Compared by name, so a second column with the same header as the value is skipped too.
        if (r.valor && h[c] == *r.valor) continue;
        // Both tests share one pass here, unlike the value above: the first column passing either
        // wins, even ahead of a declared numeric one.
        if (tipo_numerico(t.tipo_columna(c)) || numero_en_datos(t, c)) r.valor2 = h[c];
    }
    r.categoria = r.primera;
    if (!t.filas.empty()) {
        for (std::size_t c = 0; c < h.size(); ++c) {
            if (es_categoria(t, c)) {
                r.categoria = h[c];
                break;
            }
        }
    }
    // With a single category column both roles name the same one.
    r.categoria2 = r.categoria;
    for (std::size_t c = 0; c < h.size(); ++c) {
        if (h[c] != r.categoria && es_categoria(t, c)) {
            r.categoria2 = h[c];
            break;
        }
    }
    r.fecha = r.primera;
    for (std::size_t c = 0; c < h.size(); ++c) {
        const std::string m = tabro::a_minusculas(h[c]);
        // Type and name count equally and the first column in header order wins, so a text column
        // called "Fecha alta" beats a declared date column to its right. The name is matched in
        // lower case and anywhere within it.
        if (t.tipo_columna(c) == TipoColumna::Fecha || m.find("fecha") != std::string::npos ||
            m.find("date") != std::string::npos) {
            r.fecha = h[c];
            break;
        }
    }
    return r;
}

// Gives the card its content and size only; agregar_widget adds the id and the position.
vanta::WidgetDashboard construir(PlantillaWidget plantilla, const Roles& r, const tabro::TablaDatos& t) {
    using vanta::AgregacionCruce;
    using vanta::ColorAcentoWidget;
    const std::string valor_o_primera = r.valor.value_or(r.primera);
    // Follows r.valor, so a column found only by its data is summed here, while the KPI card below
    // counts it.
    const AgregacionCruce suma_o_conteo = r.valor ? AgregacionCruce::Suma : AgregacionCruce::Conteo;
    vanta::WidgetDashboard w;
    auto poner = [&w](std::string titulo, std::string subtitulo, ColorAcentoWidget acento, std::uint8_t columnas,
                      float alto, float ancho_libre, vanta::TipoWidget::Variante tipo) {
        w.titulo = std::move(titulo);
        w.subtitulo = std::move(subtitulo);
        w.color_acento = acento;
        w.ancho_columnas = columnas;
        w.altura_px = alto;
        w.ancho_libre_px = ancho_libre;
        w.tipo.variante = std::move(tipo);
    };
    switch (plantilla) {
        case PlantillaWidget::Kpi: {
            // The card sums only a column declared numeric, also when the guess found it by its data.
            const auto it = std::ranges::find(t.encabezados, valor_o_primera);
            // The end test must come first, since the index is only valid for a header that was
            // found. A table without headers gives "Columna 1", which is not in the list, and the
            // card counts.
            const bool numerica =
                it != t.encabezados.end() &&
                tipo_numerico(t.tipo_columna(static_cast<std::size_t>(it - t.encabezados.begin())));
            tw::TarjetaKpi k;
            k.modo.variante = vanta::ModoKpi::ColumnaAgregada{
                valor_o_primera, numerica ? vanta::AgregacionKpi::Suma : vanta::AgregacionKpi::Conteo};
            poner("KPI — " + valor_o_primera, "Métrica filtrada en vivo", ColorAcentoWidget::Azul, 1, 135.0f, 320.0f,
                  std::move(k));
            break;
        }
        case PlantillaWidget::Barras:
        case PlantillaWidget::BajaRotacion: {
            const bool baja = plantilla == PlantillaWidget::BajaRotacion;
            // Both templates share this type; low rotation differs in the two flags derived from
            // baja. The values are positional and must keep the order of the type's fields.
            tw::BarrasCategoria b{r.categoria, r.valor, suma_o_conteo, 10, !baja, true, std::nullopt, baja};
            if (baja) {
                poner("Baja Rotación — Menores " + r.categoria, "Elementos que menos se venden o mueven (Bottom 10)",
                      ColorAcentoWidget::Naranja, 2, 310.0f, 600.0f, std::move(b));
            } else {
                poner("Barras — " + r.categoria, "Ranking por categoría", ColorAcentoWidget::Azul, 2, 300.0f, 600.0f,
                      std::move(b));
            }
            break;
        }
        case PlantillaWidget::Pareto:
            poner("Pareto 80/20 — " + r.categoria, "Vitales acumulados", ColorAcentoWidget::Coral, 2, 300.0f, 600.0f,
                  tw::Pareto{r.categoria, r.valor, suma_o_conteo, 12});
            break;
        case PlantillaWidget::Dona:
            poner("Dona — " + r.categoria, "Participación porcentual", ColorAcentoWidget::Ambar, 1, 300.0f, 320.0f,
                  tw::DonaComposicion{r.categoria, r.valor, suma_o_conteo, 6});
            break;
        case PlantillaWidget::LineaTiempo:
            poner("Línea de Tiempo — " + r.valor.value_or("Registros"), "Evolución cronológica por mes",
                  ColorAcentoWidget::Azul, 2, 310.0f, 600.0f,
                  tw::LineaTiempo{r.fecha, r.valor, suma_o_conteo, vanta::GranularidadTiempo::Mes, true, false});
            break;
        case PlantillaWidget::Histograma:
            poner("Histograma — " + valor_o_primera, "Distribución por intervalos + Media y Mediana",
                  ColorAcentoWidget::Morado, 1, 300.0f, 320.0f, tw::Histograma{valor_o_primera, 10, true});
            break;
        case PlantillaWidget::BarrasSegmento:
            poner(r.categoria + " por " + r.categoria2, "Comparativa agrupada o apilada por segmento",
                  ColorAcentoWidget::Indigo, 2, 310.0f, 600.0f,
                  tw::BarrasSegmentadas{r.categoria, r.categoria2, r.valor, suma_o_conteo, 8, 5, false, true});
            break;
        case PlantillaWidget::MatrizCalor:
            // The second category goes first here, the reverse of the segmented bars.
            poner("Matriz " + r.categoria2 + " × " + r.categoria, "Mapa de calor 2D con Más Alto y Más Bajo por fila",
                  ColorAcentoWidget::Turquesa, 2, 330.0f, 600.0f,
                  tw::MatrizCruce{r.categoria2, r.categoria, r.valor, suma_o_conteo, 15, 10, true});
            break;
        case PlantillaWidget::Tendencia:
            poner("Tendencia — " + valor_o_primera, "Serie secuencial + media móvil", ColorAcentoWidget::Verde, 2,
                  300.0f, 600.0f, tw::LineaTendencia{std::nullopt, valor_o_primera, true, 7, 600});
            break;
        case PlantillaWidget::Dispersion: {
            // Without a second numeric column the x axis takes the first column, which may be the
            // same one as y.
            const std::string x = r.valor2.value_or(r.primera);
            poner("Dispersión — " + valor_o_primera + " vs " + x, "Correlación entre variables",
                  ColorAcentoWidget::Cian, 1, 300.0f, 320.0f, tw::Dispersion{x, valor_o_primera, 800});
            break;
        }
        case PlantillaWidget::TablaDinamica:
            poner("Tabla Dinámica — " + r.categoria, "Resumen tabular agrupado", ColorAcentoWidget::Morado, 1, 300.0f,
                  320.0f, tw::TablaPivot{r.categoria, r.valor, suma_o_conteo, 12});
            break;
    }
    return w;
}

}  // namespace

// Without a table it only sets the status message and leaves the page and the selection as they
// were.
void AppTablero::agregar_widget(PlantillaWidget plantilla) {
    if (!tabla_efectiva) {
        mensaje_estado = "Carga una tabla antes de añadir widgets.";
        return;
    }
    vanta::WidgetDashboard w = construir(plantilla, roles_columnas(*tabla_efectiva), *tabla_efectiva);
    w.id = dashboard.nuevo_id("w");
    // The id is copied out here because w is moved into the page further down.
    widget_seleccionado = w.id;
    // Below the page's lowest card, which on a large page lies far out of view: the canvas
    // scrolls there.
    widget_por_mostrar = w.id;
    if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
        w.pos_x = 16.0f;
        float fondo = 0.0f;
        for (const vanta::WidgetDashboard& o : p->widgets) {
            const float fin = o.pos_y + o.altura_px;
            // An infinite position or height would otherwise send the new card to infinity as
            // well. Starting from 0 also ignores cards that end above the top edge.
            if (std::isfinite(fin)) fondo = std::max(fondo, fin);
        }
        w.pos_y = p->widgets.empty() ? 16.0f : 16.0f + fondo;
        if (p->ajustar_a_rejilla) {
            const float paso = p->tamano_rejilla >= 6 ? static_cast<float>(p->tamano_rejilla) : 5.0f;
            // Rounds up, never down, so the gap of 16 above the card can only grow: a lowest edge
            // at 320 gives 336, and a step of 20 makes it 340.
            w.pos_y = std::ceil(w.pos_y / paso) * paso;
        }
        p->widgets.push_back(std::move(w));
    }
    mostrar_inspector = true;
    marcar_cambio();
    recalcular = true;
}

}  // namespace vanta_ui
