// The chart layer.
#include "velto_ui_common/graficos.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tabro_core/numeros.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace velto {

VistaGrafico vista_ajustada(TipoGrafico tipo, std::span<const SerieGrafico> series) {
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    std::size_t max_n = 0;
    for (const SerieGrafico& s : series) {
        max_n = std::max(max_n, s.y.size());
        for (std::size_t i = 0; i < s.y.size(); ++i) {
            if (!std::isfinite(s.y[i])) continue;
            y0 = std::min(y0, s.y[i]);
            y1 = std::max(y1, s.y[i]);
            if (tipo != TipoGrafico::Barras && i < s.x.size() && std::isfinite(s.x[i])) {
                x0 = std::min(x0, s.x[i]);
                x1 = std::max(x1, s.x[i]);
            }
        }
    }
    if (tipo == TipoGrafico::Barras) {
        x0 = -0.5;
        x1 = static_cast<double>(std::max<std::size_t>(max_n, 1)) - 0.5;
        if (!(y0 <= y1)) y0 = y1 = 0.0;
        y0 = std::min(y0, 0.0);
        y1 = std::max(y1, 0.0);
    }
    if (!(x0 <= x1)) x0 = 0.0, x1 = 1.0;
    if (!(y0 <= y1)) y0 = 0.0, y1 = 1.0;
    if (x1 - x0 <= 0.0) x0 -= 0.5, x1 += 0.5;
    if (y1 - y0 <= 0.0) y0 -= 0.5, y1 += 0.5;
    const double my = (y1 - y0) * 0.05;
    VistaGrafico v{x0, x1, y0 - (tipo == TipoGrafico::Barras && y0 == 0.0 ? 0.0 : my), y1 + my};
    if (tipo != TipoGrafico::Barras) {
        const double mx = (x1 - x0) * 0.05;
        v.x0 -= mx;
        v.x1 += mx;
    }
    return v;
}

std::vector<double> marcas_eje(double min, double max, int objetivo) {
    std::vector<double> marcas;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || objetivo < 1) return marcas;
    const double bruto = (max - min) / objetivo;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    double paso = potencia;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        paso = m * potencia;
        if (paso >= bruto) break;
    }
    const double primero = std::ceil(min / paso) * paso;
    for (int i = 0; i < 1000; ++i) {
        double v = primero + paso * i;
        if (v > max + paso * 1e-9) break;
        if (std::fabs(v) < paso * 1e-9) v = 0.0;
        marcas.push_back(v);
    }
    return marcas;
}

VistaGrafico zoom_vista(const VistaGrafico& v, double fx, double fy, double factor) {
    const double ax = v.x0 + (v.x1 - v.x0) * fx;
    const double ay = v.y0 + (v.y1 - v.y0) * fy;
    return VistaGrafico{ax - (ax - v.x0) * factor, ax + (v.x1 - ax) * factor, ay - (ay - v.y0) * factor,
                        ay + (v.y1 - ay) * factor};
}

VistaGrafico desplazar_vista(const VistaGrafico& v, double dx, double dy) {
    const double w = (v.x1 - v.x0) * dx;
    const double h = (v.y1 - v.y0) * dy;
    return VistaGrafico{v.x0 + w, v.x1 + w, v.y0 + h, v.y1 + h};
}

namespace {

std::string numero_eje(double v) {
    if (std::fabs(v) >= 1e6 || (std::fabs(v) < 1e-3 && v != 0.0)) return tabro::numero_corto(v);
    return tabro::numero_texto_plano(std::round(v * 1e6) / 1e6);
}

}  // namespace

std::string texto_punto_grafico(TipoGrafico tipo, const SerieGrafico& serie, std::size_t punto,
                                std::span<const std::string> categorias) {
    std::string t = serie.nombre;
    t += "\nx: ";
    if (tipo == TipoGrafico::Barras) {
        t += punto < categorias.size() ? categorias[punto] : tabro::numero_texto_plano(static_cast<double>(punto));
    } else {
        t += punto < serie.x.size() ? tabro::numero_texto_plano(serie.x[punto]) : "";
    }
    t += "\ny: ";
    t += punto < serie.y.size() ? tabro::numero_texto_plano(serie.y[punto]) : "";
    return t;
}

RespuestaGrafico grafico(const char* id, TipoGrafico tipo, std::span<const SerieGrafico> series, EstadoGrafico& estado,
                         const PaletaSuite& paleta, ImVec2 tamano, std::span<const std::string> categorias,
                         const TextoPuntoGrafico& texto_punto) {
    RespuestaGrafico r;
    ImGui::PushID(id);
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    const ImVec2 tam(tamano.x > 0 ? tamano.x : std::max(disp.x, 120.0f), tamano.y > 0 ? tamano.y : std::max(disp.y, 90.0f));
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##grafico", tam);
    const bool encima = ImGui::IsItemHovered();
    const ImGuiIO& io = ImGui::GetIO();

    // Plot area inside the axes' labels.
    const ImVec2 a(origen.x + 58.0f, origen.y + 10.0f);
    const ImVec2 b(origen.x + tam.x - 12.0f, origen.y + tam.y - 26.0f);
    const float w = std::max(b.x - a.x, 1.0f);
    const float h = std::max(b.y - a.y, 1.0f);

    VistaGrafico v = estado.vista.value_or(vista_ajustada(tipo, series));
    if (encima && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        estado.vista.reset();
        v = vista_ajustada(tipo, series);
        r.vista_cambiada = true;
    } else {
        if (encima && io.MouseWheel != 0.0f) {
            const double fx = std::clamp((io.MousePos.x - a.x) / w, 0.0f, 1.0f);
            const double fy = std::clamp((b.y - io.MousePos.y) / h, 0.0f, 1.0f);
            v = zoom_vista(v, fx, fy, std::pow(0.85, io.MouseWheel));
            estado.vista = v;
            r.vista_cambiada = true;
        }
        if (ImGui::IsItemActive() && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
            v = desplazar_vista(v, -io.MouseDelta.x / w, io.MouseDelta.y / h);
            estado.vista = v;
            r.vista_cambiada = true;
        }
    }
    auto px = [&](double x) { return a.x + static_cast<float>((x - v.x0) / (v.x1 - v.x0)) * w; };
    auto py = [&](double y) { return b.y - static_cast<float>((y - v.y0) / (v.y1 - v.y0)) * h; };

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origen, ImVec2(origen.x + tam.x, origen.y + tam.y), paleta.fondo_base.u32(), 6.0f);
    ImFont* fuente = fuente_suite(11.0f);
    // Grid lines and tick labels.
    for (double y : marcas_eje(v.y0, v.y1, std::max(2, static_cast<int>(h / 45.0f)))) {
        const float yy = py(y);
        dl->AddLine(ImVec2(a.x, yy), ImVec2(b.x, yy), paleta.borde.u32());
        const std::string t = numero_eje(y);
        const float tw = fuente->CalcTextSizeA(11.0f, 1e9f, 0.0f, t.c_str()).x;
        dl->AddText(fuente, 11.0f, ImVec2(a.x - 6.0f - tw, yy - 6.0f), paleta.texto_suave.u32(), t.c_str());
    }
    if (tipo == TipoGrafico::Barras) {
        const double desde = std::max(std::ceil(v.x0), 0.0);
        const double paso = std::max(1.0, std::ceil((v.x1 - v.x0) / std::max(w / 70.0f, 1.0f)));
        for (double x = desde; x <= v.x1; x += paso) {
            const auto i = static_cast<std::size_t>(x);
            // Zoomed out, the axis runs past the last bar: no label where there is no category.
            if (!categorias.empty() && i >= categorias.size()) break;
            const std::string t = i < categorias.size() ? categorias[i] : numero_eje(x);
            const float tw = fuente->CalcTextSizeA(11.0f, 1e9f, 0.0f, t.c_str()).x;
            dl->AddText(fuente, 11.0f, ImVec2(px(x) - tw * 0.5f, b.y + 6.0f), paleta.texto_suave.u32(), t.c_str());
        }
    } else {
        for (double x : marcas_eje(v.x0, v.x1, std::max(2, static_cast<int>(w / 90.0f)))) {
            const float xx = px(x);
            dl->AddLine(ImVec2(xx, a.y), ImVec2(xx, b.y), paleta.borde.u32());
            const std::string t = numero_eje(x);
            const float tw = fuente->CalcTextSizeA(11.0f, 1e9f, 0.0f, t.c_str()).x;
            dl->AddText(fuente, 11.0f, ImVec2(xx - tw * 0.5f, b.y + 6.0f), paleta.texto_suave.u32(), t.c_str());
        }
    }

    // Data, and the hovered point: the nearest within 10 points (bars: the one under the pointer).
    dl->PushClipRect(a, b, true);
    float mejor = 10.0f * 10.0f;
    const std::size_t n_series = series.size();
    for (std::size_t s = 0; s < n_series; ++s) {
        const SerieGrafico& serie = series[s];
        const ImU32 color = serie.color.u32();
        if (tipo == TipoGrafico::Barras) {
            const double ancho = 0.8 / static_cast<double>(std::max<std::size_t>(n_series, 1));
            const std::size_t i0 = static_cast<std::size_t>(std::max(std::floor(v.x0), 0.0));
            const std::size_t i1 = std::min(serie.y.size(), static_cast<std::size_t>(std::max(std::ceil(v.x1) + 1, 0.0)));
            for (std::size_t i = i0; i < i1; ++i) {
                if (!std::isfinite(serie.y[i])) continue;
                const double x = static_cast<double>(i) - 0.4 + ancho * static_cast<double>(s);
                ImVec2 p0(px(x), py(std::max(serie.y[i], 0.0)));
                ImVec2 p1(px(x + ancho), py(std::min(serie.y[i], 0.0)));
                const bool sobre = encima && io.MousePos.x >= p0.x && io.MousePos.x < p1.x && io.MousePos.y >= p0.y &&
                                   io.MousePos.y <= p1.y;
                dl->AddRectFilled(p0, p1, sobre ? multiplicar_gamma(serie.color, 1.25f).u32() : color, 2.0f);
                if (sobre) {
                    r.serie = s;
                    r.punto = i;
                }
            }
            continue;
        }
        const std::size_t n = std::min(serie.x.size(), serie.y.size());
        ImVec2 previo;
        bool hay_previo = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(serie.x[i]) || !std::isfinite(serie.y[i])) {
                hay_previo = false;
                continue;
            }
            const ImVec2 p(px(serie.x[i]), py(serie.y[i]));
            if (tipo == TipoGrafico::Lineas) {
                if (hay_previo) dl->AddLine(previo, p, color, 2.0f);
                previo = p;
                hay_previo = true;
            } else {
                dl->AddCircleFilled(p, 3.0f, color, 10);
            }
            if (encima) {
                const float dx = p.x - io.MousePos.x;
                const float dy = p.y - io.MousePos.y;
                if (dx * dx + dy * dy < mejor) {
                    mejor = dx * dx + dy * dy;
                    r.serie = s;
                    r.punto = i;
                }
            }
        }
    }
    if (r.serie && tipo != TipoGrafico::Barras) {
        const SerieGrafico& s = series[*r.serie];
        dl->AddCircle(ImVec2(px(s.x[*r.punto]), py(s.y[*r.punto])), 6.0f, paleta.texto.u32(), 16, 1.5f);
    }
    dl->PopClipRect();
    dl->AddRect(a, b, paleta.borde.u32());
    if (r.serie && !ImGui::IsItemActive()) {
        const std::string t = texto_punto ? texto_punto(*r.serie, *r.punto)
                                          : texto_punto_grafico(tipo, series[*r.serie], *r.punto, categorias);
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(t.c_str());
        ImGui::EndTooltip();
    }
    ImGui::PopID();
    return r;
}

}  // namespace velto
