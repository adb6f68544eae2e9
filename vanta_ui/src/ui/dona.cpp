// The doughnut body: the ring of segments painted piece by piece with the total in its
// centre and the hovered segment enlarged, and the scrollable legend beside it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"
#include "vanta_ui/cuerpos.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace vanta_ui {

namespace {

constexpr double kPi = std::numbers::pi;

// θ brought into [inicio, inicio + 2π) and tested against the sweep.
bool en_barrido(double theta, double inicio, double barrido) {
    double t = std::fmod(theta - inicio, 2.0 * kPi);
    if (t < 0.0) t += 2.0 * kPi;
    return t <= barrido;
}

struct Polar {
    double rho, theta;
};
Polar polar(ImVec2 rel) {
    return Polar{std::sqrt(static_cast<double>(rel.x) * rel.x + static_cast<double>(rel.y) * rel.y),
                 std::atan2(static_cast<double>(rel.y), static_cast<double>(rel.x))};
}

}  // namespace

float tamano_dona(float alto, float ancho) {
    const float ha = std::max(alto, 120.0f);
    const float wa = std::max(ancho, 160.0f);
    return std::clamp(std::min(ha, 0.48f * wa), 110.0f, 185.0f);
}

namespace {
constexpr float kFilaLeyenda = 16.0f;
// A legend row's parts besides its label: the dot and its gap, the widest share ("100.0%")
// and the gap before it.
constexpr float kAnchoFijoLeyenda = 16.0f + 42.0f + 6.0f;
}  // namespace

bool leyenda_bajo_dona(float alto, float ancho) {
    const float ha = std::max(alto, 120.0f), wa = std::max(ancho, 160.0f);
    const float lado = tamano_dona(ha, wa);
    const float etiquetas_al_lado = std::max(wa - lado - 14.0f, 80.0f) - 6.0f - kAnchoFijoLeyenda;
    return etiquetas_al_lado < 64.0f && alto >= lado + 6.0f + kFilaLeyenda;
}

double barrido_segmento(double valor, double total) {
    if (!(total > 0.0)) return 0.0;
    const double s = valor / total * 2.0 * kPi;
    if (!(s > 0.0)) return 0.0;  // also NaN
    return std::min(s, 2.0 * kPi);
}

int piezas_segmento(double barrido) {
    const double n = std::ceil(barrido / (kPi / 32.0));
    if (!(n > 3.0)) return 3;
    return static_cast<int>(std::min(n, 64.0));
}

std::optional<std::size_t> segmento_bajo_puntero(const vanta::DatosWidget::DonaComposicion& d, float lado,
                                                 ImVec2 relativo) {
    const double R = 0.45 * lado, ri = 0.27 * lado;
    const Polar p = polar(relativo);
    if (!(p.rho >= ri && p.rho <= R + 4.0)) return std::nullopt;
    std::optional<std::size_t> r;
    double inicio = -kPi / 2.0;
    for (std::size_t i = 0; i < d.segmentos.size(); ++i) {
        const double s = barrido_segmento(d.segmentos[i].valor, d.total);
        if (en_barrido(p.theta, inicio, s)) r = i;
        inicio += s;
    }
    return r;
}

namespace {
constexpr float kTamTotalDona = 13.0f;
constexpr float kTamTotalDonaMinimo = 7.0f;
constexpr float kMargenHueco = 2.0f;
// The total's line is centred this far above the ring's centre, "Total" under it.
constexpr float kSubidaTotal = 6.0f;
}  // namespace

float ancho_total_dona(float lado, float tam) {
    const float ri = 0.27f * lado;
    const float lejos = kSubidaTotal + velto::medir_texto("0", tam).y * 0.5f;
    const float medio = std::sqrt(std::max(ri * ri - lejos * lejos, 0.0f));
    return std::max(2.0f * (medio - kMargenHueco), 0.0f);
}

TotalDona total_en_hueco(double total, float lado) {
    TotalDona r;
    const std::string entero = tabro::formatear_numero_miles(total, 0);
    // Sized for the hole's chord at the full size's height: a smaller size only widens it.
    r.tam = tam_que_cabe(entero, ancho_total_dona(lado, kTamTotalDona), kTamTotalDona, kTamTotalDonaMinimo);
    r.texto = velto::cortar_texto_a_ancho(entero, ancho_total_dona(lado, r.tam), r.tam);
    r.cortado = r.texto != entero;
    return r;
}

velto::ColorRgba color_segmento_resaltado(vanta::ColorRgb c) {
    return velto::aclarar_lineal(velto::ColorRgba{c.r, c.g, c.b, 255}, 1.18f);
}

namespace {

void dibujar_dona(float d, const vanta::DatosWidget::DonaComposicion& datos, const PaletaTablero& paleta) {
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##dona", ImVec2(d, d));
    const bool encima = ImGui::IsItemHovered() && ImGui::IsMousePosValid();
    const ImVec2 c(p0.x + d * 0.5f, p0.y + d * 0.5f);
    const double R = 0.45 * d, ri = 0.27 * d;
    std::optional<Polar> puntero;
    bool en_hueco = false;
    if (encima) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        const Polar p = polar(ImVec2(m.x - c.x, m.y - c.y));
        if (p.rho >= ri && p.rho <= R + 4.0) puntero = p;
        en_hueco = p.rho < ri;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::optional<std::size_t> resaltado;
    // Pieces meet edge to edge: anti-aliased fills would leave a faint seam between them.
    const ImDrawListFlags banderas = dl->Flags;
    dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    double inicio = -kPi / 2.0;
    for (std::size_t i = 0; i < datos.segmentos.size(); ++i) {
        const vanta::SegmentoDona& seg = datos.segmentos[i];
        const double s = barrido_segmento(seg.valor, datos.total);
        const bool sobre = puntero && en_barrido(puntero->theta, inicio, s);
        if (sobre) resaltado = i;
        const int n = piezas_segmento(s);
        const double r_ext = sobre ? R + 3.5 : R;
        const ImU32 color =
            sobre ? color_segmento_resaltado(seg.color).u32() : velto::ColorRgba{seg.color.r, seg.color.g, seg.color.b, 255}.u32();
        if (s > 0.0) {
            for (int k = 0; k < n; ++k) {
                const double a0 = inicio + s * k / n, a1 = inicio + s * (k + 1) / n;
                const ImVec2 q[4] = {
                    ImVec2(c.x + static_cast<float>(r_ext * std::cos(a0)), c.y + static_cast<float>(r_ext * std::sin(a0))),
                    ImVec2(c.x + static_cast<float>(r_ext * std::cos(a1)), c.y + static_cast<float>(r_ext * std::sin(a1))),
                    ImVec2(c.x + static_cast<float>(ri * std::cos(a1)), c.y + static_cast<float>(ri * std::sin(a1))),
                    ImVec2(c.x + static_cast<float>(ri * std::cos(a0)), c.y + static_cast<float>(ri * std::sin(a0))),
                };
                dl->AddConvexPolyFilled(q, 4, color);
            }
        }
        inicio += s;
    }
    dl->Flags = banderas;
    auto centrado = [&](const std::string& t, float y, float tam, velto::ColorRgba col) {
        const ImVec2 m = velto::medir_texto(t, tam);
        velto::dibujar_texto(dl, ImVec2(c.x - m.x * 0.5f, y - m.y * 0.5f), t, tam, velto::EstiloFuente::Normal, col);
    };
    // A large total shrinks to stay inside the hole instead of running over the ring.
    const TotalDona total = total_en_hueco(datos.total, d);
    centrado(total.texto, c.y - kSubidaTotal, total.tam, paleta[kTexto]);
    centrado("Total", c.y + 9.0f, 10.0f, paleta[kTextoSecundario]);
    if (total.cortado && en_hueco) {
        ImGui::SetTooltip("Total: %s", tabro::formatear_numero_miles(datos.total, 0).c_str());
    } else if (resaltado) {
        const vanta::SegmentoDona& seg = datos.segmentos[*resaltado];
        const std::string t = seg.categoria + "\nValor: " + tabro::formatear_numero_miles(seg.valor, 2) +
                              "\nParticipación: " + tabro::numero_fijo(seg.porcentaje, 1) + "%";
        ImGui::SetTooltip("%s", t.c_str());
    }
}

void leyenda_dona(float ancho, float alto, const vanta::DatosWidget::DonaComposicion& datos, std::string_view id,
                  const PaletaTablero& paleta) {
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::BeginChild("##leyenda_dona", ImVec2(ancho, alto), false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float fila = std::max(ImGui::GetContentRegionAvail().x - 6.0f, 60.0f);
    for (const vanta::SegmentoDona& seg : datos.segmentos) {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const float alto_fila = kFilaLeyenda;
        bool cortada = false;
        if (ImGui::IsRectVisible(p, ImVec2(p.x + fila, p.y + alto_fila))) {
            dl->AddCircleFilled(ImVec2(p.x + 5.0f, p.y + alto_fila * 0.5f), 4.5f,
                                velto::ColorRgba{seg.color.r, seg.color.g, seg.color.b, 255}.u32(), 12);
            const std::string pct = tabro::numero_fijo(seg.porcentaje, 1) + "%";
            const float w = velto::medir_texto(pct, 12.0f).x;
            // In a narrow legend the label gives way to the share instead of running under it.
            const std::string etiqueta = velto::cortar_texto_a_ancho(truncar_texto(seg.categoria, 18),
                                                                     std::max(fila - 16.0f - w - 6.0f, 0.0f), 12.0f);
            cortada = etiqueta != seg.categoria;
            velto::dibujar_texto(dl, ImVec2(p.x + 10.0f + 6.0f, p.y + 1.0f), etiqueta, 12.0f,
                                 velto::EstiloFuente::Normal, paleta[kTexto]);
            velto::dibujar_texto(dl, ImVec2(p.x + fila - w, p.y + 1.0f), pct, 12.0f, velto::EstiloFuente::Normal,
                                 paleta[kTextoSecundario]);
        }
        ImGui::Dummy(ImVec2(fila, alto_fila));
        // A label shortened to fit shows whole, with its share, under the pointer.
        if (cortada && ImGui::IsItemHovered()) {
            ImGui::SetTooltip("%s\nParticipación: %s%%", seg.categoria.c_str(), tabro::numero_fijo(seg.porcentaje, 1).c_str());
        }
    }
    ImGui::EndChild();
    ImGui::PopID();
}

}  // namespace

void dona_con_leyenda(const vanta::DatosWidget::DonaComposicion& d, std::string_view id, const PaletaTablero& paleta) {
    const ImVec2 disp = ImGui::GetContentRegionAvail();
    const float ha = std::max(disp.y, 120.0f), wa = std::max(disp.x, 160.0f);
    const float lado = tamano_dona(ha, wa);
    // In a narrow card the legend beside the ring would cut its labels to a letter: it goes
    // under the ring, centred above it, and scrolls when its rows do not all fit.
    if (leyenda_bajo_dona(disp.y, disp.x)) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((disp.x - lado) * 0.5f, 0.0f));
        dibujar_dona(lado, d, paleta);
        leyenda_dona(disp.x, std::max(disp.y - lado - 6.0f, kFilaLeyenda), d, id, paleta);
        return;
    }
    dibujar_dona(lado, d, paleta);
    ImGui::SameLine(0.0f, 6.0f);
    leyenda_dona(std::max(wa - lado - 14.0f, 80.0f), ha, d, id, paleta);
}

}  // namespace vanta_ui
