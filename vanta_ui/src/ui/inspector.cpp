// The widget inspector: the action row, the appearance card and the data card of the selected
// widget of the active page. Editors work on a copy of the widget; the copy goes back to the
// state only in a frame where one of them reported a change, so an idle inspector costs
// nothing.
#include "ui/inspector.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/desplegable_local.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using W = vanta::TipoWidget;

// Indexed by the alternative held in the TipoWidget variant, with no bounds check in
// nombre_tipo_inspector. The order must be that of the variant's alternatives, and a new
// alternative needs a name here.
constexpr std::array<std::string_view, 11> kNombresTipo = {
    "Tarjeta KPI",        "Barras",          "Pareto 80/20",  "Dona",
    "Tendencia",          "Línea de Tiempo", "Histograma",    "Barras por Segmento",
    "Matriz de Calor 2D", "Dispersión",      "Tabla Dinámica"};
// The index is cast to ColorAcentoWidget and back, so the order must match that enumeration. The
// length also sets how many circles paleta_acentos draws.
constexpr std::array<std::string_view, 12> kNombresAcento = {
    "Azul Vanta", "Verde Esmeralda", "Ámbar", "Coral", "Morado",   "Cian",
    "Índigo",     "Naranja",         "Rosa",  "Lima",  "Turquesa", "Grafito"};
// The list index chosen by the user is cast straight to AgregacionCruce, so reordering these names
// would select a different aggregation from the one displayed. The same holds for kGranularidades
// and GranularidadTiempo.
constexpr std::array<std::string_view, 5> kAgregaciones = {"Conteo", "Suma", "Promedio", "Mínimo", "Máximo"};
constexpr std::array<std::string_view, 5> kGranularidades = {"Día", "Semana", "Mes", "Trimestre", "Año"};
constexpr std::string_view kSecuencial = "Secuencial (Nº fila)";

// The editors sit inside a card frame: their right edge stops at its inner margin.

// A label and a drag field over a count's saturated 32-bit view; the count is written back,
// zero-extended, only when the field changed.
bool editor_entero(const char* etiqueta, std::uint64_t& campo, std::uint32_t minimo, std::uint32_t maximo,
                   float velocidad = 0.25f) {
    // The widget edits a 32-bit copy, so a stored count of 5,000,000,000 shows as 4,294,967,295
    // and stays as it was until the user changes the field. Drawing alone must not alter it, or an
    // idle inspector would report no change and yet hold a modified copy.
    std::uint32_t vista = vista_u32(campo);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(etiqueta);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    // Every count field uses the same "##entero" identifier, so the label is what tells them
    // apart. Two fields of one widget therefore need different labels, such as "Filas:" and
    // "Cols:".
    ImGui::PushID(etiqueta);
    // AlwaysClamp applies the limits to typed values too; without it ImGui enforces them only
    // while dragging.
    const bool r = ImGui::DragScalar("##entero", ImGuiDataType_U32, &vista, velocidad, &minimo, &maximo, "%u",
                                     ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopID();
    if (r) campo = vista;
    return r;
}

bool editor_real(const char* id, float& campo, float minimo, float maximo, float velocidad, float ancho) {
    // A NaN or infinite value is shown as the minimum, because a drag that starts from it could
    // never reach a usable number. The field itself is replaced only when the user makes an edit.
    float vista = vista_finita(campo, minimo);
    ImGui::SetNextItemWidth(ancho);
    if (!ImGui::DragFloat(id, &vista, velocidad, minimo, maximo, "%.3f", ImGuiSliderFlags_AlwaysClamp)) return false;
    campo = std::clamp(vista, minimo, maximo);
    return true;
}

bool casilla(const char* etiqueta, bool& valor) { return ImGui::Checkbox(etiqueta, &valor); }

// The aggregation editor shared by the kinds that aggregate a value column.
bool editor_agregacion(std::string_view id_widget, std::string_view prefijo, vanta::AgregacionCruce& agregacion,
                       std::optional<std::string>& col_valor, std::span<const std::string> columnas) {
    bool cambiado = false;
    ImGui::TextUnformatted("Agregación:");
    // The remainder keeps the index inside the list for an enumeration value beyond it: 7 % 5 = 2
    // would show "Promedio". The stored value is not touched by this.
    const auto actual = static_cast<std::size_t>(agregacion) % kAgregaciones.size();
    if (auto e = desplegable_editor<std::string_view>({id_widget, prefijo, "agr"}, std::string(kAgregaciones[actual]),
                                                      kAgregaciones, actual, ancho_lista())) {
        // Goes through elegir_agregacion instead of a plain assignment, so that an aggregation
        // that needs values gets a column at the same moment.
        elegir_agregacion(agregacion, col_valor, static_cast<vanta::AgregacionCruce>(*e), columnas);
        cambiado = true;
    }
    // A count needs no value column, so the selector is hidden. The column chosen earlier stays
    // stored and comes back when another aggregation is picked.
    if (agregacion == vanta::AgregacionCruce::Conteo) return cambiado;
    ImGui::TextUnformatted("Columna de valor:");
    // With no column stored, the drop-down shows the first one without writing it to the widget. A
    // stored name that is no longer among the columns is still shown as it is.
    const std::string mostrada = columna_valor_mostrada(col_valor, columnas);
    if (auto e = desplegable_editor<std::string>({id_widget, prefijo, "val"}, mostrada, columnas,
                                                 indice_de<std::string>(columnas, mostrada), ancho_lista())) {
        col_valor = columnas[*e];
        cambiado = true;
    }
    return cambiado;
}

// Two selectable labels in a row bound to one boolean.
bool par_opciones(const char* si, const char* no, bool& valor) {
    bool cambiado = false;
    // Each label gets half of what is left after the gap between them: 200 px with a spacing of 8
    // gives 96 each. Clicking the option that is already active also reports a change.
    const float ancho = (ancho_campo() - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    if (ImGui::Selectable(si, valor, 0, ImVec2(ancho, 0.0f))) valor = true, cambiado = true;
    ImGui::SameLine();
    if (ImGui::Selectable(no, !valor, 0, ImVec2(ancho, 0.0f))) valor = false, cambiado = true;
    return cambiado;
}

void paleta_acentos(vanta::ColorAcentoWidget& acento, const velto::PaletaSuite& paleta, bool& cambiado) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, 6.0f));
    ImDrawList* lista = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < kNombresAcento.size(); ++i) {
        if (i > 0) {
            // Right edge the next circle would have on this row: the previous circle's edge, the 6
            // px gap and its own 22 px. If the previous one ends at 172, this is 200. The circle
            // stays on the row only if that fits before the card's inner margin; otherwise
            // SameLine is skipped and ImGui starts a new row.
            const float fin = ImGui::GetItemRectMax().x + 6.0f + 22.0f;
            if (fin <=
                ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - velto::MarcoTarjeta{}.margen_interior)
                ImGui::SameLine();
        }
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::InvisibleButton("##acento", ImVec2(22.0f, 22.0f))) {
            acento = static_cast<vanta::ColorAcentoWidget>(i);
            cambiado = true;
        }
        // The rectangle and the hover test below both refer to the invisible button, because
        // painting on the draw list submits no item in between.
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 centro(a.x + 11.0f, a.y + 11.0f);
        const vanta::ColorRgb c = vanta::color_acento(static_cast<vanta::ColorAcentoWidget>(i));
        lista->AddCircleFilled(centro, 8.5f, velto::ColorRgba{c.r, c.g, c.b, 255}.u32());
        if (static_cast<std::size_t>(acento) == i) lista->AddCircle(centro, 10.5f, paleta.texto.u32(), 0, 2.0f);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(kNombresAcento[i]).c_str());
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
}

// Writes directly into the widget it receives, which cuerpo_inspector makes a copy, and only ever
// sets the change flag to true. The caller can therefore pass one flag through both cards and test
// it once at the end.
void tarjeta_apariencia(vanta::WidgetDashboard& w, const velto::PaletaSuite& paleta, bool libre, bool& cambiado) {
    velto::texto_estilo("Apariencia (" + std::string(nombre_tipo_inspector(w.tipo)) + ")", 12.5f,
                        velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::TextUnformatted("Título:");
    ImGui::SetNextItemWidth(ancho_campo());
    if (ImGui::InputText("##titulo", &w.titulo)) cambiado = true;
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::TextUnformatted("Subtítulo:");
    ImGui::SetNextItemWidth(ancho_campo());
    if (ImGui::InputText("##subtitulo", &w.subtitulo)) cambiado = true;
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // A free canvas places widgets by position and pixel width, the other mode by a width of 1 to
    // 3 columns. Only the fields of the current mode are shown; those of the other keep their
    // values, so switching modes loses nothing here.
    if (libre) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("X:");
        ImGui::SameLine();
        if (editor_real("##pos_x", w.pos_x, 0.0f, 3000.0f, 4.0f, 70.0f)) cambiado = true;
        ImGui::SameLine();
        ImGui::TextUnformatted("Y:");
        ImGui::SameLine();
        if (editor_real("##pos_y", w.pos_y, 0.0f, 3000.0f, 4.0f, 70.0f)) cambiado = true;
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Ancho libre:");
        ImGui::SameLine();
        if (editor_real("##ancho_libre", w.ancho_libre_px, 200.0f, 1400.0f, 5.0f, 90.0f)) cambiado = true;
    } else {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Ancho (cols):");
        for (std::uint8_t n = 1; n <= 3; ++n) {
            ImGui::SameLine(0.0f, 6.0f);
            const std::string texto = std::to_string(n);
            if (ImGui::Selectable(texto.c_str(), w.ancho_columnas == n, 0, ImVec2(22.0f, 0.0f))) {
                w.ancho_columnas = n;
                cambiado = true;
            }
        }
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Altura (px):");
    ImGui::SameLine();
    // The slider works on a local value, so a height that is not a multiple of 10, or lies outside
    // the range, stays stored until the slider is moved.
    float altura = vista_finita(w.altura_px, 110.0f);
    ImGui::SetNextItemWidth(ancho_campo());
    if (ImGui::SliderFloat("##altura", &altura, 110.0f, 640.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp)) {
        // Snaps to steps of 10 px: 247 becomes 24.7, rounds to 25 and is stored as 250. The clamp
        // comes after the rounding, so the result cannot leave the range from 110 to 640.
        w.altura_px = std::clamp(std::round(altura / 10.0f) * 10.0f, 110.0f, 640.0f);
        cambiado = true;
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::TextUnformatted("Color de acento (paleta extendida):");
    paleta_acentos(w.color_acento, paleta, cambiado);
}

void datos_widget(std::string_view id, W& tipo, std::span<const std::string> columnas,
                  std::span<const std::string> alias, const velto::PaletaSuite& paleta, bool& c) {
    // These four helpers exist to join each editor's result to the shared flag. They set it and
    // never clear it, so an unchanged editor cannot erase a change reported by an earlier one.
    const auto col = [&](const char* clave, const char* etiqueta, std::string& valor) {
        if (selector_columna(id, clave, etiqueta, valor, columnas)) c = true;
    };
    const auto agr = [&](const char* prefijo, vanta::AgregacionCruce& a, std::optional<std::string>& v) {
        if (editor_agregacion(id, prefijo, a, v, columnas)) c = true;
    };
    const auto entero = [&](const char* etiqueta, std::uint64_t& v, std::uint32_t mn, std::uint32_t mx,
                            float velocidad = 0.25f) {
        if (editor_entero(etiqueta, v, mn, mx, velocidad)) c = true;
    };
    const auto caja = [&](const char* etiqueta, bool& v) {
        if (casilla(etiqueta, v)) c = true;
    };
    // The visitor takes the alternative by reference, so the editors write into the variant
    // itself; the kind of widget does not change here. The chain has no final else: an alternative
    // without a branch would compile and show an empty card.
    std::visit(
        [&](auto& w) {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, W::TarjetaKpi>) {
                editores_kpi(id, w, columnas, alias, paleta, c);
            } else if constexpr (std::is_same_v<T, W::BarrasCategoria>) {
                // The short key joins the widget's id to identify the drop-down, so the keys used
                // within one branch have to differ. The same goes for the prefixes given to agr.
                col("bar_cat", "Categoría:", w.col_categoria);
                agr("bar", w.agregacion, w.col_valor);
                entero("Cantidad:", w.top_n, 2, 40);
                if (par_opciones("Top N (Mayores)", "Bottom N (Menores)", w.ordenar_desc)) c = true;
                caja("Barras horizontales", w.orientacion_horizontal);
                caja("Mostrar línea de promedio", w.mostrar_linea_promedio);
                // The check box needs a plain boolean, while the model keeps the target as an
                // optional number. The optional is tested again below, so the value field follows
                // the new state in the same frame.
                bool meta = w.meta_referencia.has_value();
                if (ImGui::Checkbox("Línea de meta fija", &meta)) {
                    alternar_meta(w.meta_referencia, meta, 1000.0);
                    c = true;
                }
                if (w.meta_referencia) {
                    ImGui::AlignTextToFramePadding();
                    ImGui::TextUnformatted("Valor meta:");
                    ImGui::SameLine();
                    ImGui::SetNextItemWidth(ancho_campo());
                    // A target that is not finite is edited from 0, and a typed value that is not
                    // finite is discarded, leaving the stored target as it was.
                    double vista = std::isfinite(*w.meta_referencia) ? *w.meta_referencia : 0.0;
                    if (ImGui::DragScalar("##valor_meta", ImGuiDataType_Double, &vista, 10.0f) &&
                        std::isfinite(vista)) {
                        w.meta_referencia = vista;
                        c = true;
                    }
                }
            } else if constexpr (std::is_same_v<T, W::Pareto>) {
                col("par_cat", "Categoría:", w.col_categoria);
                agr("par", w.agregacion, w.col_valor);
                entero("Máx. categorías:", w.max_categorias, 3, 35);
            } else if constexpr (std::is_same_v<T, W::DonaComposicion>) {
                col("don_cat", "Categoría:", w.col_categoria);
                agr("don", w.agregacion, w.col_valor);
                entero("Segmentos principales:", w.max_segmentos, 2, 7);
            } else if constexpr (std::is_same_v<T, W::LineaTendencia>) {
                ImGui::TextUnformatted("Eje X (opcional):");
                // The sequential entry comes first, so a column's position in this list is one
                // more than its position in columnas.
                std::vector<std::string> opciones{std::string(kSecuencial)};
                opciones.insert(opciones.end(), columnas.begin(), columnas.end());
                std::optional<std::size_t> actual = 0;
                if (w.col_x && !w.col_x->empty()) {
                    // The search skips the sequential entry and adds 1 afterwards. With the
                    // columns Fecha and Venta, "Venta" is found at 1 and becomes entry 2. Skipping
                    // it also means that a column with the same text as that entry is found at its
                    // own place. A column that is missing leaves no entry marked, though its name
                    // still shows on the closed drop-down.
                    actual =
                        indice_de<std::string>(std::span(opciones).subspan(1), *w.col_x).transform([](std::size_t i) {
                            return i + 1;
                        });
                }
                const std::string cara = w.col_x && !w.col_x->empty() ? *w.col_x : std::string(kSecuencial);
                if (auto e = desplegable_editor<std::string>({id, "lin_x"}, cara, opciones, actual, ancho_lista())) {
                    // Entry 0 is stored as an absent column, not as its display text, which would
                    // otherwise be taken for a column name.
                    if (*e == 0) {
                        w.col_x.reset();
                    } else {
                        w.col_x = opciones[*e];
                    }
                    c = true;
                }
                col("lin_y", "Eje Y (numérico):", w.col_y);
                caja("Mostrar media móvil", w.mostrar_media_movil);
                if (w.mostrar_media_movil) entero("Ventana:", w.ventana_media_movil, 2, 50);
                // The drag speed is a hundred times the default, because the range up to 5000
                // would take too long to cross at 0.25 per pixel.
                entero("Máx. puntos:", w.max_puntos, 50, 5000, 25.0f);
            } else if constexpr (std::is_same_v<T, W::LineaTiempo>) {
                col("lt_fecha", "Columna de fecha:", w.col_fecha);
                ImGui::TextUnformatted("Agrupar por:");
                const auto g = static_cast<std::size_t>(w.granularidad) % kGranularidades.size();
                if (auto e = desplegable_editor<std::string_view>({id, "lt_gran"}, std::string(kGranularidades[g]),
                                                                  kGranularidades, g, ancho_lista())) {
                    w.granularidad = static_cast<vanta::GranularidadTiempo>(*e);
                    c = true;
                }
                agr("lt", w.agregacion, w.col_valor);
                caja("Mostrar línea de promedio", w.mostrar_promedio);
                caja("Ver acumulado creciente", w.mostrar_acumulado);
            } else if constexpr (std::is_same_v<T, W::Histograma>) {
                col("hist_val", "Columna numérica:", w.col_valor);
                entero("Intervalos (bins):", w.num_intervalos, 3, 25);
                caja("Mostrar líneas de Media y Mediana", w.mostrar_media_mediana);
            } else if constexpr (std::is_same_v<T, W::BarrasSegmentadas>) {
                col("bs_cat", "Categoría principal:", w.col_categoria);
                col("bs_seg", "Segmentar por:", w.col_segmento);
                agr("bs", w.agregacion, w.col_valor);
                entero("Top cat.:", w.top_categorias, 2, 20);
                ImGui::SameLine();
                entero("Seg.:", w.top_segmentos, 2, 10);
                caja("Modo apilado (stacked)", w.apiladas);
                caja("Ordenar categorías de mayor a menor", w.ordenar_desc);
            } else if constexpr (std::is_same_v<T, W::MatrizCruce>) {
                col("mc_fila", "Filas (ej. Ruta / Marca):", w.col_fila);
                col("mc_col", "Columnas (ej. Producto):", w.col_columna);
                agr("mc", w.agregacion, w.col_valor);
                entero("Filas:", w.max_filas, 2, 30);
                ImGui::SameLine();
                entero("Cols:", w.max_columnas, 2, 20);
                caja("Mostrar columnas '★ Más Alto' y '▼ Más Bajo'", w.mostrar_resumen_extremos);
            } else if constexpr (std::is_same_v<T, W::Dispersion>) {
                col("dis_x", "Eje X (numérico):", w.col_x);
                col("dis_y", "Eje Y (numérico):", w.col_y);
                entero("Máx. puntos:", w.max_puntos, 50, 5000, 25.0f);
            } else if constexpr (std::is_same_v<T, W::TablaPivot>) {
                col("piv_fila", "Agrupar por:", w.col_fila);
                agr("piv", w.agregacion, w.col_valor);
                entero("Máx. filas:", w.max_filas, 3, 80);
            }
        },
        tipo.variante);
}

// Both colours are popped before returning the click, so the style stack stays balanced for the
// buttons that follow.
bool boton_eliminar(const velto::PaletaSuite& paleta) {
    ImGui::PushStyleColor(ImGuiCol_Button, paleta.fondo_tarjeta.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kRosaError.vec4());
    const bool r = ImGui::Button("Eliminar");
    ImGui::PopStyleColor(2);
    return r;
}

// The selected widget on the active page, if it is there.
const vanta::WidgetDashboard* widget_inspeccionado(const AppTablero& app) {
    // Returns a pointer into the dashboard's own list, so it must not be kept once the pages or
    // widgets change. A selection that belongs to another page gives null, the same as no
    // selection.
    const std::optional<std::size_t> pagina = app.indice_pagina_activa();
    if (!app.widget_seleccionado || !pagina) return nullptr;
    for (const vanta::WidgetDashboard& w : app.dashboard.paginas[*pagina].widgets) {
        if (w.id == *app.widget_seleccionado) return &w;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string_view> aviso_inspector(const AppTablero& app) {
    // Tells apart no selection and a selected id that is not on the active page. The result is
    // empty exactly when widget_inspeccionado finds the widget, which is why cuerpo_inspector may
    // dereference it after a null result.
    if (!app.widget_seleccionado) {
        return "Haz clic sobre cualquier tarjeta o gráfica en el lienzo para editar sus propiedades.";
    }
    if (widget_inspeccionado(app) == nullptr) return "Selecciona un widget del tablero.";
    return std::nullopt;
}

std::uint32_t vista_u32(std::uint64_t valor) {
    // Saturates instead of truncating: a plain cast would turn 4,294,967,296 into 0, while this
    // gives 4,294,967,295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(valor, std::numeric_limits<std::uint32_t>::max()));
}

float vista_finita(float valor, float minimo) { return std::isfinite(valor) ? valor : minimo; }

void elegir_agregacion(vanta::AgregacionCruce& agregacion, std::optional<std::string>& col_valor,
                       vanta::AgregacionCruce nueva, std::span<const std::string> columnas) {
    agregacion = nueva;
    // Fills in the first column only when the new aggregation needs one and none is set. From
    // Conteo with no column and the headers Venta and Costo, choosing Suma stores "Venta"; a
    // column already chosen is kept. With no headers it stays unset.
    if (nueva != vanta::AgregacionCruce::Conteo && (!col_valor || col_valor->empty()) && !columnas.empty()) {
        col_valor = columnas.front();
    }
}

std::string columna_valor_mostrada(const std::optional<std::string>& col_valor, std::span<const std::string> columnas) {
    if (col_valor && !col_valor->empty()) return *col_valor;
    return columnas.empty() ? std::string() : columnas.front();
}

std::string_view nombre_tipo_inspector(const vanta::TipoWidget& tipo) { return kNombresTipo[tipo.variante.index()]; }

bool selector_columna(std::string_view id_widget, std::string_view clave, const char* etiqueta, std::string& valor,
                      std::span<const std::string> columnas) {
    ImGui::TextUnformatted(etiqueta);
    // The current value is also the text on the closed drop-down, so a column missing from the
    // list remains visible and is replaced only when the user picks another.
    if (auto e = desplegable_editor<std::string>({id_widget, clave}, valor, columnas,
                                                 indice_de<std::string>(columnas, valor), ancho_lista())) {
        valor = columnas[*e];
        return true;
    }
    return false;
}

void acciones_fila_inspector(const velto::PaletaSuite& paleta, SolicitudesInspector& s) {
    // The requests are only written on a click and otherwise keep the value they came with. The
    // sign is the direction of the move: -1 towards the start, +1 towards the end.
    if (ImGui::Button("<- Mover")) s.mover = -1;
    ImGui::SameLine();
    if (ImGui::Button("Mover ->")) s.mover = +1;
    ImGui::SameLine();
    if (ImGui::Button("Duplicar")) s.duplicar = true;
    ImGui::SameLine();
    if (boton_eliminar(paleta)) s.eliminar = true;
}

SolicitudesInspector cuerpo_inspector(const velto::PaletaSuite& paleta, const AppTablero& app, bool libre,
                                      std::span<const std::string> columnas, std::span<const std::string> alias) {
    SolicitudesInspector s;
    velto::texto_estilo("Inspector de Widget", 14.0f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const vanta::WidgetDashboard* origen = widget_inspeccionado(app);
    if (origen == nullptr) {
        velto::texto_estilo(*aviso_inspector(app), 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
        return s;
    }
    // The copy is taken anew in each frame, so an edit that the caller does not apply is gone in
    // the next one.
    vanta::WidgetDashboard copia = *origen;
    const std::string id = copia.id;
    // The id is filled in even when nothing changed, because the action buttons need a target as
    // well. It is kept in its own string, since the copy may be moved away at the end.
    s.id = id;
    // Scoping by widget id stops ImGui from carrying state over, such as a button being held, when
    // the selection moves to another widget.
    ImGui::PushID(id.c_str());
    acciones_fila_inspector(paleta, s);
    ImGui::PopID();
    // A removed widget has nothing left to edit.
    if (s.eliminar) return s;
    bool cambiado = false;
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Begun outside the widget's id scope, so the child window is the same one whichever widget is
    // selected. The id is pushed again inside because a child window has its own identifier stack.
    // The early return for a removal comes before this point, so no child is left open.
    ImGui::BeginChild("##vanta_inspector_cuerpo");
    ImGui::PushID(id.c_str());
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    tarjeta_apariencia(copia, paleta, libre, cambiado);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    velto::texto_estilo("Datos y Métrica", 12.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    datos_widget(id, copia.tipo, columnas, alias, paleta, cambiado);
    velto::terminar_marco();
    ImGui::PopID();
    // ImGui requires EndChild after every BeginChild, whatever that call returned.
    ImGui::EndChild();
    if (cambiado) s.widget = std::move(copia);
    return s;
}

SolicitudesInspector mostrar_inspector_widget(const AppTablero& app, const velto::PaletaSuite& paleta) {
    const std::optional<std::size_t> pagina = app.indice_pagina_activa();
    // With no active page this is false; the body then finds no widget either and shows only its
    // notice.
    const bool libre = pagina && app.dashboard.paginas[*pagina].modo_lienzo == vanta::ModoLienzo::Libre;
    // Without an effective table the editors get an empty column list, and the helpers that take a
    // first column check for that case.
    const std::vector<std::string> columnas =
        app.tabla_efectiva ? app.tabla_efectiva->encabezados : std::vector<std::string>{};
    std::vector<std::string> alias;
    // The aliases of the linked tables are used by the KPI editors alone; the other kinds work
    // with the columns of the effective table.
    for (const tabro::TablaEnlazada& t : app.tablas_enlazadas) alias.push_back(t.alias);
    return cuerpo_inspector(paleta, app, libre, columnas, alias);
}

}  // namespace vanta_ui
