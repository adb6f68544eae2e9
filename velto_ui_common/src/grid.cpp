// The virtualised grid: own scrolling by row index (pixel offsets of a million rows do not
// fit a float), cells drawn with per-cell clipping, own scroll bars.
#include "velto_ui_common/grid.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include "velto_ui_common/fuentes.hpp"

namespace velto {

PosicionesColumnas::PosicionesColumnas(std::span<const float> anchos, float ancho_uniforme, std::size_t columnas)
    : uniforme_(ancho_uniforme), columnas_(columnas) {
    if (!anchos.empty()) {
        inicios_.resize(columnas + 1);
        double x = 0.0;
        for (std::size_t c = 0; c < columnas; ++c) {
            inicios_[c] = x;
            x += c < anchos.size() ? static_cast<double>(std::max(anchos[c], 1.0f)) : ancho_uniforme;
        }
        inicios_[columnas] = x;
    }
}

double PosicionesColumnas::izquierda(std::size_t c) const {
    if (!inicios_.empty()) return inicios_[std::min(c, columnas_)];
    return static_cast<double>(std::min(c, columnas_)) * uniforme_;
}

double PosicionesColumnas::ancho(std::size_t c) const { return izquierda(c + 1) - izquierda(c); }

double PosicionesColumnas::total() const { return izquierda(columnas_); }

std::size_t PosicionesColumnas::columna_en(double x) const {
    if (x < 0.0) return 0;
    if (!inicios_.empty()) {
        const auto it = std::upper_bound(inicios_.begin(), inicios_.end(), x);
        const auto i = static_cast<std::size_t>(it - inicios_.begin());
        return i == 0 ? 0 : std::min(i - 1, columnas_);
    }
    if (uniforme_ <= 0.0) return columnas_;
    return std::min(static_cast<std::size_t>(x / uniforme_), columnas_);
}

void cortar_en_primera_linea(std::string& texto) {
    const std::size_t salto = texto.find_first_of("\r\n");
    if (salto == std::string::npos) return;
    texto.erase(salto);
    texto += "…";
}

std::string nombre_columna_letras(std::size_t columna) {
    std::string s;
    std::size_t n = columna + 1;
    while (n > 0) {
        const std::size_t r = (n - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

std::optional<RangoGrid> rango_seleccionado(const EstadoGrid& e) {
    if (!e.cursor) return std::nullopt;
    const CeldaGrid a = e.ancla.value_or(*e.cursor);
    const CeldaGrid& b = *e.cursor;
    return RangoGrid{{std::min(a.fila, b.fila), std::min(a.columna, b.columna)},
                     {std::max(a.fila, b.fila), std::max(a.columna, b.columna)}};
}

namespace {

constexpr float kBarra = 12.0f;

// A scroll bar over [0, maximo] with a thumb for `visible` of `total`; returns the new value.
double barra_desplazamiento(const char* id, ImVec2 a, ImVec2 b, bool vertical, double valor, double maximo,
                            double visible, double total, const PaletaSuite& paleta) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, paleta.fondo_base.u32());
    if (maximo <= 0.0 || total <= 0.0) return 0.0;
    const float largo = vertical ? b.y - a.y : b.x - a.x;
    const float pulgar = std::max(static_cast<float>(largo * std::min(visible / total, 1.0)), 24.0f);
    const float recorrido = std::max(largo - pulgar, 1.0f);
    const float pos = static_cast<float>(std::clamp(valor / maximo, 0.0, 1.0)) * recorrido;

    ImGui::SetCursorScreenPos(a);
    ImGui::InvisibleButton(id, ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)));
    const ImGuiID clave = ImGui::GetItemID();
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const float raton = vertical ? ImGui::GetIO().MousePos.y - a.y : ImGui::GetIO().MousePos.x - a.x;
    if (ImGui::IsItemActivated()) {
        // Grabbing the thumb keeps the grab point; a click elsewhere centres the thumb there.
        const bool en_pulgar = raton >= pos && raton <= pos + pulgar;
        memoria->SetFloat(clave, en_pulgar ? raton - pos : pulgar * 0.5f);
    }
    if (ImGui::IsItemActive()) {
        const float agarre = memoria->GetFloat(clave, pulgar * 0.5f);
        valor = std::clamp(static_cast<double>((raton - agarre) / recorrido), 0.0, 1.0) * maximo;
    }
    const float nueva = static_cast<float>(std::clamp(valor / maximo, 0.0, 1.0)) * recorrido;
    const ImU32 color = (ImGui::IsItemActive() || ImGui::IsItemHovered()) ? paleta.texto_suave.u32() : paleta.borde.u32();
    if (vertical) {
        dl->AddRectFilled(ImVec2(a.x + 2, a.y + nueva), ImVec2(b.x - 2, a.y + nueva + pulgar), color, 4.0f);
    } else {
        dl->AddRectFilled(ImVec2(a.x + nueva, a.y + 2), ImVec2(a.x + nueva + pulgar, b.y - 2), color, 4.0f);
    }
    return valor;
}

}  // namespace

RespuestaGrid grid_virtual(const char* id, const ModeloGrid& m, EstadoGrid& e, const PaletaSuite& paleta,
                           ImVec2 tamano) {
    RespuestaGrid r;
    ImGui::PushID(id);
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam(tamano.x > 0 ? tamano.x : std::max(disponible.x, 50.0f),
                     tamano.y > 0 ? tamano.y : std::max(disponible.y, 50.0f));
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    const ImVec2 fin(origen.x + tam.x, origen.y + tam.y);
    e.rect = RectGrid{origen, fin};
    // The user's widths, where there are any, over the model's.
    std::vector<float> anchos_efectivos;
    if (!e.anchos_usuario.empty()) {
        anchos_efectivos.resize(m.columnas);
        for (std::size_t c = 0; c < m.columnas; ++c) {
            const float propio = c < e.anchos_usuario.size() ? e.anchos_usuario[c] : 0.0f;
            anchos_efectivos[c] = propio > 0.0f ? propio * m.ancho_columna
                                                : (c < m.anchos.size() ? m.anchos[c] : m.ancho_columna);
        }
    }
    const PosicionesColumnas cols(anchos_efectivos.empty() ? m.anchos : std::span<const float>(anchos_efectivos),
                                  m.ancho_columna, m.columnas);
    const bool externa = m.seleccion_externa;

    // Areas: header band, number band, body, scroll bars.
    const ImVec2 cuerpo_a(origen.x + m.ancho_numeros, origen.y + m.alto_encabezado);
    const ImVec2 cuerpo_b(fin.x - kBarra, fin.y - kBarra);
    const float ancho_cuerpo = std::max(cuerpo_b.x - cuerpo_a.x, 1.0f);
    const float alto_cuerpo = std::max(cuerpo_b.y - cuerpo_a.y, 1.0f);
    const float alto_fila = std::max(m.alto_fila, 1.0f);
    const std::size_t filas_enteras = static_cast<std::size_t>(alto_cuerpo / alto_fila);
    const std::size_t max_primera = m.filas > filas_enteras ? m.filas - filas_enteras : 0;
    const double max_x = std::max(cols.total() - ancho_cuerpo, 0.0);

    ImGui::GetWindowDrawList()->AddRectFilled(origen, fin, paleta.fondo_base.u32());

    // Body interaction. Items drawn over the body later (the fill handle, editors) take the
    // pointer from it.
    ImGui::SetCursorScreenPos(cuerpo_a);
    // The button's own answer, not IsItemClicked: an item over the body that had the
    // pointer in the last frame keeps the click.
    const bool pulsado = ImGui::InvisibleButton("##cuerpo", ImVec2(ancho_cuerpo, alto_cuerpo),
                                                ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                                    ImGuiButtonFlags_AllowItemOverlap | ImGuiButtonFlags_PressedOnClick);
    ImGui::SetItemAllowOverlap();
    const bool clic_izquierdo = pulsado && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const bool clic_derecho = pulsado && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    const bool encima = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();
    auto celda_en = [&](ImVec2 p) -> std::optional<CeldaGrid> {
        if (p.x < cuerpo_a.x || p.y < cuerpo_a.y || p.x >= cuerpo_b.x || p.y >= cuerpo_b.y) return std::nullopt;
        const std::size_t f = e.primera_fila + static_cast<std::size_t>((p.y - cuerpo_a.y) / alto_fila);
        const std::size_t c = cols.columna_en(e.desplazamiento_x + (p.x - cuerpo_a.x));
        if (f >= m.filas || c >= m.columnas) return std::nullopt;
        return CeldaGrid{f, c};
    };
    // Ctrl with the wheel belongs to the caller (zoom).
    if (encima && !io.KeyCtrl) {
        r.encima = celda_en(io.MousePos);
        if (io.MouseWheel != 0.0f && !io.KeyShift) {
            const double filas = -io.MouseWheel * 3.0;
            const double nueva = std::clamp(static_cast<double>(e.primera_fila) + filas, 0.0, static_cast<double>(max_primera));
            e.primera_fila = static_cast<std::size_t>(nueva);
        }
        const float rueda_h = io.MouseWheelH != 0.0f ? io.MouseWheelH : (io.KeyShift ? io.MouseWheel : 0.0f);
        if (rueda_h != 0.0f) e.desplazamiento_x = std::clamp(e.desplazamiento_x - rueda_h * 60.0, 0.0, max_x);
    } else if (encima) {
        r.encima = celda_en(io.MousePos);
    }
    if (clic_izquierdo || clic_derecho) e.enfocado = true;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !encima && !ImGui::IsAnyItemActive()) e.enfocado = false;
    if (clic_izquierdo) {
        if (auto c = celda_en(io.MousePos)) {
            if (!externa) {
                if (io.KeyShift && e.cursor) {
                    if (!e.ancla) e.ancla = e.cursor;
                } else {
                    e.ancla.reset();
                }
                e.cursor = c;
                r.seleccion_cambiada = true;
            }
            r.clic = c;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) r.doble_clic = c;
        }
    } else if (!externa && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // Dragging extends the selection.
        if (auto c = celda_en(io.MousePos); c && e.cursor && !(*c == *e.cursor)) {
            if (!e.ancla) e.ancla = e.cursor;
            e.cursor = c;
            r.seleccion_cambiada = true;
        }
    }
    if (clic_derecho) r.clic_secundario = celda_en(io.MousePos);
    if (io.MouseDown[ImGuiMouseButton_Left] && io.MousePos.y >= cuerpo_a.y && io.MousePos.y < cuerpo_b.y) {
        const std::size_t f = e.primera_fila + static_cast<std::size_t>((io.MousePos.y - cuerpo_a.y) / alto_fila);
        if (f < m.filas) r.fila_bajo_puntero = f;
    }

    // Keyboard while the grid has the focus: with the caller's selection only the page keys,
    // which scroll; otherwise the keys move the grid's own cursor.
    if (e.enfocado && m.filas > 0 && m.columnas > 0 && !io.WantTextInput) {
        const std::size_t pagina = std::max<std::size_t>(filas_enteras, 1);
        if (externa) {
            if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_DOWN)) e.primera_fila = std::min(e.primera_fila + pagina, max_primera);
            if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_UP)) e.primera_fila = e.primera_fila > pagina ? e.primera_fila - pagina : 0;
            if (io.KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_HOME)) e.primera_fila = 0;
            if (io.KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_END)) e.primera_fila = max_primera;
        } else {
            CeldaGrid c = e.cursor.value_or(CeldaGrid{0, 0});
            const CeldaGrid antes = c;
            if (ImGui::IsKeyPressed(GLFW_KEY_DOWN)) c.fila = std::min(c.fila + 1, m.filas - 1);
            if (ImGui::IsKeyPressed(GLFW_KEY_UP)) c.fila = c.fila > 0 ? c.fila - 1 : 0;
            if (ImGui::IsKeyPressed(GLFW_KEY_RIGHT)) c.columna = std::min(c.columna + 1, m.columnas - 1);
            if (ImGui::IsKeyPressed(GLFW_KEY_LEFT)) c.columna = c.columna > 0 ? c.columna - 1 : 0;
            if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_DOWN)) c.fila = std::min(c.fila + pagina, m.filas - 1);
            if (ImGui::IsKeyPressed(GLFW_KEY_PAGE_UP)) c.fila = c.fila > pagina ? c.fila - pagina : 0;
            if (ImGui::IsKeyPressed(GLFW_KEY_HOME)) {
                c.columna = 0;
                if (io.KeyCtrl) c.fila = 0;
            }
            if (ImGui::IsKeyPressed(GLFW_KEY_END)) {
                c.columna = m.columnas - 1;
                if (io.KeyCtrl) c.fila = m.filas - 1;
            }
            if (!(c == antes) || (!e.cursor && !(c == antes))) {
                if (io.KeyShift) {
                    if (!e.ancla) e.ancla = e.cursor.value_or(antes);
                } else {
                    e.ancla.reset();
                }
                e.cursor = c;
                r.seleccion_cambiada = true;
                // Keep the cursor in view.
                if (c.fila < e.primera_fila) e.primera_fila = c.fila;
                if (filas_enteras > 0 && c.fila >= e.primera_fila + filas_enteras) e.primera_fila = c.fila + 1 - filas_enteras;
                const double izq = cols.izquierda(c.columna);
                const double der = izq + cols.ancho(c.columna);
                if (izq < e.desplazamiento_x) e.desplazamiento_x = izq;
                if (der > e.desplazamiento_x + ancho_cuerpo) e.desplazamiento_x = der - ancho_cuerpo;
            }
        }
    }
    e.primera_fila = std::min(e.primera_fila, max_primera);
    e.desplazamiento_x = std::clamp(e.desplazamiento_x, 0.0, max_x);

    // Header interaction.
    ImGui::SetCursorScreenPos(ImVec2(cuerpo_a.x, origen.y));
    if (m.alto_encabezado > 0.0f) {
        ImGui::InvisibleButton("##encabezado", ImVec2(ancho_cuerpo, m.alto_encabezado),
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                   ImGuiButtonFlags_AllowItemOverlap);
        ImGui::SetItemAllowOverlap();
        const double x = e.desplazamiento_x + (io.MousePos.x - cuerpo_a.x);
        const std::size_t c = cols.columna_en(x);
        // A column's right border, within 4 points, can be dragged to resize the column.
        std::optional<std::size_t> borde;
        if (ImGui::IsItemHovered() && m.ancho_columna > 0.0f) {
            if (c < m.columnas && std::fabs(cols.izquierda(c + 1) - x) <= 4.0) {
                borde = c;
            } else if (c > 0 && c <= m.columnas && std::fabs(cols.izquierda(c) - x) <= 4.0) {
                borde = c - 1;
            }
        }
        if (borde || e.columna_redimensionada) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if (borde && ImGui::IsItemClicked(ImGuiMouseButton_Left)) e.columna_redimensionada = borde;
        if (e.columna_redimensionada) {
            const std::size_t k = *e.columna_redimensionada;
            if (!io.MouseDown[ImGuiMouseButton_Left] || k >= m.columnas) {
                e.columna_redimensionada.reset();
            } else {
                const float minimo = k < m.anchos_minimos.size() ? m.anchos_minimos[k] : m.ancho_minimo;
                const double ancho = std::max(x - cols.izquierda(k), static_cast<double>(minimo));
                if (e.anchos_usuario.size() < m.columnas) e.anchos_usuario.resize(m.columnas, 0.0f);
                e.anchos_usuario[k] = static_cast<float>(ancho / m.ancho_columna);
            }
        } else if (c < m.columnas && !borde) {
            if (ImGui::IsItemHovered()) r.encima_encabezado = c;
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
                r.clic_encabezado = c;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) r.doble_clic_encabezado = c;
            }
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) r.clic_secundario_encabezado = c;
        }
    }

    // Scroll bars.
    e.primera_fila = static_cast<std::size_t>(barra_desplazamiento(
        "##barra_v", ImVec2(cuerpo_b.x, cuerpo_a.y), ImVec2(fin.x, cuerpo_b.y), true,
        static_cast<double>(e.primera_fila), static_cast<double>(max_primera), static_cast<double>(filas_enteras),
        static_cast<double>(m.filas), paleta) + 0.5);
    e.desplazamiento_x = barra_desplazamiento("##barra_h", ImVec2(cuerpo_a.x, cuerpo_b.y), ImVec2(cuerpo_b.x, fin.y),
                                              false, e.desplazamiento_x, max_x, ancho_cuerpo, cols.total(), paleta);

    // Drawing.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float tam_fuente = m.tam_texto;
    ImFont* fuente = fuente_suite(tam_fuente);
    ImFont* fuente_negrita = fuente_suite(tam_fuente, EstiloFuente::Negrita);
    const float y_texto = (alto_fila - tam_fuente) * 0.5f;
    const float margen_texto = 5.0f * std::max(tam_fuente / 13.0f, 0.5f);
    std::optional<RangoGrid> rango;
    if (!externa) rango = rango_seleccionado(e);
    const ImU32 seleccion = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    const ImU32 linea = paleta.borde.u32();
    const ImU32 texto = paleta.texto.u32();
    const ImU32 texto_suave = paleta.texto_suave.u32();
    std::string buf;

    const std::size_t visibles = std::min(static_cast<std::size_t>(std::ceil(alto_cuerpo / alto_fila)) + 1,
                                          m.filas - std::min(m.filas, e.primera_fila));
    r.filas_en_vista = visibles;
    const std::size_t col_ini = cols.columna_en(e.desplazamiento_x);
    std::size_t col_fin = cols.columna_en(e.desplazamiento_x + ancho_cuerpo);
    col_fin = std::min(col_fin + 1, m.columnas);
    auto rect_celda = [&](std::size_t f, std::size_t c) {
        const float y0 = cuerpo_a.y + static_cast<float>(f - e.primera_fila) * alto_fila;
        const float x0 = cuerpo_a.x + static_cast<float>(cols.izquierda(c) - e.desplazamiento_x);
        return RectGrid{ImVec2(x0, y0), ImVec2(x0 + static_cast<float>(cols.ancho(c)), y0 + alto_fila)};
    };
    auto en_vista = [&](CeldaGrid c) {
        return c.fila >= e.primera_fila && c.fila < e.primera_fila + visibles && c.columna >= col_ini && c.columna < col_fin;
    };

    // Cells.
    dl->PushClipRect(cuerpo_a, cuerpo_b, true);
    for (std::size_t i = 0; i < visibles; ++i) {
        const std::size_t f = e.primera_fila + i;
        const float y0 = cuerpo_a.y + static_cast<float>(i) * alto_fila;
        if (f % 2 == 1) dl->AddRectFilled(ImVec2(cuerpo_a.x, y0), ImVec2(cuerpo_b.x, y0 + alto_fila), paleta.fondo_panel.u32());
        for (std::size_t c = col_ini; c < col_fin; ++c) {
            const float x0 = cuerpo_a.x + static_cast<float>(cols.izquierda(c) - e.desplazamiento_x);
            const float x1 = x0 + static_cast<float>(cols.ancho(c));
            if (rango && rango->contiene(f, c)) dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + alto_fila), seleccion);
            EstiloCeldaGrid estilo;
            if (m.decorar_celda) m.decorar_celda(f, c, dl, ImVec2(x0, y0), ImVec2(x1, y0 + alto_fila), estilo);
            if (estilo.sin_texto) continue;
            buf.clear();
            if (m.texto_celda) m.texto_celda(f, c, buf);
            cortar_en_primera_linea(buf);
            if (!buf.empty()) {
                const ImVec4 recorte(std::max(x0 + 4.0f, cuerpo_a.x), y0, std::min(x1 - 3.0f, cuerpo_b.x), y0 + alto_fila);
                dl->AddText(estilo.negrita ? fuente_negrita : fuente, tam_fuente, ImVec2(x0 + margen_texto, y0 + y_texto),
                            estilo.color ? estilo.color->u32() : texto, buf.data(), buf.data() + buf.size(), 0.0f,
                            &recorte);
            }
        }
        dl->AddLine(ImVec2(cuerpo_a.x, y0 + alto_fila - 0.5f), ImVec2(cuerpo_b.x, y0 + alto_fila - 0.5f), linea);
    }
    for (std::size_t c = col_ini; c < col_fin; ++c) {
        const float x1 = cuerpo_a.x + static_cast<float>(cols.izquierda(c + 1) - e.desplazamiento_x) - 0.5f;
        dl->AddLine(ImVec2(x1, cuerpo_a.y), ImVec2(x1, cuerpo_b.y), linea);
    }
    if (!externa && e.cursor && e.cursor->fila >= e.primera_fila && e.cursor->fila < e.primera_fila + visibles) {
        const RectGrid rc = rect_celda(e.cursor->fila, e.cursor->columna);
        dl->AddRect(ImVec2(rc.min.x + 0.5f, rc.min.y + 0.5f), ImVec2(rc.max.x - 0.5f, rc.max.y - 0.5f),
                    paleta.acento.u32(), 0.0f, 0, 2.0f);
    }
    if (m.asa_relleno && en_vista(*m.asa_relleno)) {
        const RectGrid rc = rect_celda(m.asa_relleno->fila, m.asa_relleno->columna);
        const ImVec2 a(rc.max.x - 7.5f, rc.max.y - 7.5f);
        const ImVec2 b(a.x + 7.0f, a.y + 7.0f);
        dl->AddRectFilled(a, b, paleta.acento.u32(), 1.0f);
        ImGui::SetCursorScreenPos(a);
        ImGui::PushID(static_cast<int>(m.asa_relleno->columna));
        ImGui::InvisibleButton("##asa_relleno", ImVec2(7.0f, 7.0f));
        ImGui::PopID();
        r.asa_activa = ImGui::IsItemHovered() || ImGui::IsItemActive();
        if (r.asa_activa) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
            if (m.ayuda_asa != nullptr && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m.ayuda_asa);
        }
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            r.asa_doble_clic = true;
        } else if (ImGui::IsItemActivated()) {
            r.asa_arrastre_inicio = true;
        }
    }
    dl->PopClipRect();
    if (m.celda_editor && en_vista(*m.celda_editor)) r.rect_editor = rect_celda(m.celda_editor->fila, m.celda_editor->columna);

    // Column headers.
    if (m.alto_encabezado > 0.0f) {
        dl->PushClipRect(ImVec2(cuerpo_a.x, origen.y), ImVec2(cuerpo_b.x, cuerpo_a.y), true);
        dl->AddRectFilled(ImVec2(cuerpo_a.x, origen.y), ImVec2(cuerpo_b.x, cuerpo_a.y), paleta.fondo_control.u32());
        const float y_enc = origen.y + (m.alto_encabezado - m.tam_encabezado) * 0.5f;
        ImFont* fuente_enc = fuente_suite(m.tam_encabezado, EstiloFuente::Negrita);
        for (std::size_t c = col_ini; c < col_fin; ++c) {
            const float x0 = cuerpo_a.x + static_cast<float>(cols.izquierda(c) - e.desplazamiento_x);
            const float x1 = x0 + static_cast<float>(cols.ancho(c));
            if (rango && c >= rango->desde.columna && c <= rango->hasta.columna) {
                dl->AddRectFilled(ImVec2(x0, origen.y), ImVec2(x1, cuerpo_a.y), seleccion);
            }
            if (m.encabezado_editor && *m.encabezado_editor == c) {
                r.rect_encabezado_editor = RectGrid{ImVec2(x0, origen.y), ImVec2(x1, cuerpo_a.y)};
            } else {
                buf.clear();
                if (m.texto_encabezado) {
                    m.texto_encabezado(c, buf);
                } else {
                    buf = nombre_columna_letras(c);
                }
                const ImVec4 recorte(std::max(x0 + 4.0f, cuerpo_a.x), origen.y, std::min(x1 - 3.0f, cuerpo_b.x), cuerpo_a.y);
                dl->AddText(fuente_enc, m.tam_encabezado, ImVec2(x0 + margen_texto, y_enc),
                            m.color_encabezado ? m.color_encabezado->u32() : texto, buf.data(),
                            buf.data() + buf.size(), 0.0f, &recorte);
            }
            dl->AddLine(ImVec2(x1 - 0.5f, origen.y), ImVec2(x1 - 0.5f, cuerpo_a.y), linea);
        }
        dl->AddLine(ImVec2(cuerpo_a.x, cuerpo_a.y - 0.5f), ImVec2(cuerpo_b.x, cuerpo_a.y - 0.5f), linea);
        dl->PopClipRect();
    }

    // Row numbers.
    if (m.ancho_numeros > 0.0f) {
        dl->PushClipRect(ImVec2(origen.x, cuerpo_a.y), ImVec2(cuerpo_a.x, cuerpo_b.y), true);
        dl->AddRectFilled(ImVec2(origen.x, cuerpo_a.y), ImVec2(cuerpo_a.x, cuerpo_b.y), paleta.fondo_panel.u32());
        char numero[24];
        for (std::size_t i = 0; i < visibles; ++i) {
            const std::size_t f = e.primera_fila + i;
            const float y0 = cuerpo_a.y + static_cast<float>(i) * alto_fila;
            if (rango && f >= rango->desde.fila && f <= rango->hasta.fila) {
                dl->AddRectFilled(ImVec2(origen.x, y0), ImVec2(cuerpo_a.x, y0 + alto_fila), seleccion);
            }
            // The caller's number of the row (a table row under a filter), else its position.
            char* fin_numero = numero;
            if (m.numero_fila) {
                fin_numero = std::to_chars(numero, numero + sizeof numero, m.numero_fila(f)).ptr;
            } else {
                fin_numero = std::to_chars(numero, numero + sizeof numero, f + 1).ptr;
            }
            const float w = fuente->CalcTextSizeA(tam_fuente, 1e9f, 0.0f, numero, fin_numero).x;
            dl->AddText(fuente, tam_fuente, ImVec2(cuerpo_a.x - margen_texto - 1.0f - w, y0 + y_texto), texto_suave, numero,
                        fin_numero);
            dl->AddLine(ImVec2(origen.x, y0 + alto_fila - 0.5f), ImVec2(cuerpo_a.x, y0 + alto_fila - 0.5f), linea);
        }
        dl->PopClipRect();
        dl->AddLine(ImVec2(cuerpo_a.x - 0.5f, origen.y), ImVec2(cuerpo_a.x - 0.5f, cuerpo_b.y), linea);
    }
    dl->AddRectFilled(origen, ImVec2(cuerpo_a.x, cuerpo_a.y), paleta.fondo_control.u32());
    if (m.texto_esquina != nullptr && m.ancho_numeros > 0.0f && m.alto_encabezado > 0.0f) {
        const ImVec4 recorte(origen.x, origen.y, cuerpo_a.x, cuerpo_a.y);
        dl->AddText(fuente_suite(m.tam_encabezado, EstiloFuente::Negrita), m.tam_encabezado,
                    ImVec2(origen.x + margen_texto, origen.y + (m.alto_encabezado - m.tam_encabezado) * 0.5f), texto,
                    m.texto_esquina, nullptr, 0.0f, &recorte);
    }
    dl->AddRect(origen, fin, linea);

    ImGui::SetCursorScreenPos(origen);
    ImGui::Dummy(tam);
    ImGui::PopID();
    return r;
}

}  // namespace velto
