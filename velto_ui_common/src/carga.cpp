// The loading overlay.
#include "velto_ui_common/carga.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "tabro_core/numeros.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto {

// Returns segmentos + 1 points, because both ends of the arc are included. The busy ring asks for
// 18 segments over 2.2619469 rad, so it gets 19 points 7.2 degrees apart. Screen y grows
// downwards, so a positive sweep runs clockwise.
std::vector<ImVec2> puntos_arco_indicador(ImVec2 centro, float radio, float angulo_inicio, float barrido,
                                          int segmentos) {
    std::vector<ImVec2> puntos;
    // At least one segment, since n is the divisor below: a request for 0 still gives the two end
    // points.
    const int n = std::max(segmentos, 1);
    puntos.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float a = angulo_inicio + barrido * static_cast<float>(i) / static_cast<float>(n);
        puntos.emplace_back(centro.x + radio * std::cos(a), centro.y + radio * std::sin(a));
    }
    return puntos;
}

// Gives the left and right x of the filled part of the bar, or nothing when there is no part to
// draw. With a known progress the fill grows from the left edge; without one, a segment crosses
// the track again and again, driven by the time t in seconds.
std::optional<std::pair<float, float>> tramo_barra_carga(std::optional<float> progreso, float izquierda, float ancho,
                                                          float t) {
    if (progreso) {
        const float p = std::clamp(*progreso, 0.0f, 1.0f);
        // Up to one percent nothing is drawn. Above it, 0.5 on a track starting at 100 and 400
        // wide fills from 100 to 300.
        if (!(p > 0.01f)) return std::nullopt;
        return std::pair{izquierda, izquierda + p * ancho};
    }
    // The fractional part of 0.75 * t, so a crossing takes about 1.33 s. At t = 2 the product is
    // 1.5 and the phase 0.5.
    const float fase = 0.75f * t - std::floor(0.75f * t);
    // Three tenths of the track, but 40 at least, so the segment stays visible on a narrow track:
    // 120 for a width of 400, 40 for a width of 100.
    const float segmento = std::max(0.3f * ancho, 40.0f);
    // The segment starts wholly left of the track and leaves wholly at its right. With izquierda
    // 0, ancho 400 and phase 0.5 it starts at -120 + 520 * 0.5 = 140 and ends at 260. At phase 0.9
    // it runs from 348 to 468, and the limits below cut it at 400.
    const float inicio = izquierda - segmento + (ancho + segmento) * fase;
    const float x0 = std::max(inicio, izquierda);
    const float x1 = std::min(inicio + segmento, izquierda + ancho);
    // At phase 0 the segment ends exactly where the track begins, so nothing of it is visible.
    if (!(x1 > x0)) return std::nullopt;
    return std::pair{x0, x1};
}

// Joins the percentage, when progress is known, with the elapsed seconds. A progress of 0.5 asks
// for 50 with no decimals, and the seconds are asked for with one decimal. Without progress the
// text holds just the time.
std::string texto_tiempo_carga(std::optional<float> progreso, float segundos) {
    std::string s;
    if (progreso) {
        s = tabro::numero_fijo(static_cast<double>(100.0f * *progreso), 0);
        s += "% · ";
    }
    s += tabro::numero_fijo(static_cast<double>(segundos), 1);
    s += " s";
    return s;
}

// Whole seconds and the nanoseconds left over are converted apart and added as doubles: 2.5 s
// becomes 2 + 500000000 / 1e9. Without a start the result is 0, so the time text can be built
// before a start is set.
float segundos_desde(const std::optional<std::chrono::steady_clock::time_point>& inicio,
                     std::chrono::steady_clock::time_point ahora) {
    if (!inicio) return 0.0f;
    const auto d = ahora - *inicio;
    const auto seg = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - seg);
    return static_cast<float>(static_cast<double>(seg.count()) + static_cast<double>(ns.count()) / 1e9);
}

// Covers the main viewport with a coloured window that takes the mouse. The style values are
// pushed before Begin, which reads them, and popped after End in equal number: one colour and
// three variables.
void fondo_bloqueante(const char* id, ImVec4 color) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, color);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Raised in every frame it is drawn, so that it covers the program's windows. Whatever must
    // show above it has to be raised later in the same frame, as mostrar_carga does with its card.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // This button fills the viewport and catches the clicks meant for what lies below. ImGui
    // asserts on an invisible button of zero size, hence the minimum of 1 for a viewport with no
    // area.
    ImGui::InvisibleButton("##bloqueo", ImVec2(std::max(vp->Size.x, 1.0f), std::max(vp->Size.y, 1.0f)));
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

// Draws the backdrop and the card for one frame. Returns true just in the frame in which the stop
// button is pressed; stopping the work is left to the caller. An inactive state returns before any
// window is begun.
bool mostrar_carga(ContextoVentana& ventana, const EstadoCarga& estado, const PaletaSuite& paleta, ColorRgba color) {
    if (!estado.activo) return false;
    // The ring, the moving segment and the elapsed time all follow the clock, so they need new
    // frames even when the user does nothing.
    ventana.pedir_repintado(0.033);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const float t = static_cast<float>(ImGui::GetTime());
    const bool ingles = idioma_global_ingles();

    fondo_bloqueante("##velto_carga_fondo", ImVec4(10 / 255.0f, 14 / 255.0f, 20 / 255.0f, 165 / 255.0f));

    // The card, above the backdrop.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // The content is 390 to 450 wide and the padding adds 20 on each side. The height is
    // practically unlimited, so the automatic resize follows the text.
    ImGui::SetNextWindowSizeConstraints(ImVec2(390.0f + 40.0f, 0.0f), ImVec2(450.0f + 40.0f, 1e9f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f, 20.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, paleta.fondo_tarjeta.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, color.vec4());
    ImGui::Begin("##velto_carga_tarjeta", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoNav);
    // Must come after the backdrop was raised; otherwise the backdrop would cover the card and
    // take the clicks meant for the stop button.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 450.0f);
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Busy ring and texts.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 centro(a.x + 19.0f, a.y + 19.0f);
    // With these constants the radius is 0.42 * 38 = 15.96, so the minimum of 8 does not come into
    // play.
    const float r = std::max(0.42f * 38.0f, 8.0f);
    dl->AddCircle(centro, r, paleta.borde.u32(), 48, 2.5f);
    // At 4.2 rad per second a full turn takes about 1.5 s. The arc spans 129.6 degrees, 36% of the
    // circle.
    const std::vector<ImVec2> arco = puntos_arco_indicador(centro, r, 4.2f * t, 2.2619469f, 18);
    dl->AddPolyline(arco.data(), static_cast<int>(arco.size()), color.u32(), 0, 3.0f);
    // Drawing on the draw list does not move the layout cursor, so this reserves the 38 x 38 box
    // the ring was drawn in.
    ImGui::Dummy(ImVec2(38.0f, 38.0f));
    ImGui::SameLine(0.0f, 6.0f);
    ImGui::BeginGroup();
    // The 44 is the ring's 38 plus the gap of 6, which the cursor has already passed. The text
    // thus wraps at the same right limit as the rest of the card.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 450.0f - 44.0f);
    texto_estilo(estado.titulo, 15.5f, EstiloFuente::Negrita, paleta.texto);
    // Trimming serves the test alone: a message of blanks gets the default text, any other is
    // shown as it came.
    if (!tabro::recortar(estado.mensaje).empty()) {
        texto_estilo(estado.mensaje, 12.5f, EstiloFuente::Normal, paleta.texto_suave);
    } else {
        texto_estilo(ingles ? "Preparing information..." : "Preparando información...", 12.5f, EstiloFuente::Normal,
                     paleta.texto_suave);
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // ImGui adds the item spacing before this dummy, so it is subtracted: with a spacing of 4 the
    // dummy is 10 high and ends 14 below the texts.
    ImGui::Dummy(ImVec2(0.0f, 14.0f - ImGui::GetStyle().ItemSpacing.y));

    // Track and bar.
    const float ancho_pista = std::max(std::min(ImGui::GetContentRegionAvail().x, 450.0f), 390.0f);
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const ImVec2 p1(p0.x + std::max(ancho_pista, 260.0f), p0.y + 8.0f);
    dl->AddRectFilled(p0, p1, paleta.fondo_base.u32(), 4.0f);
    dl->AddRect(ImVec2(p0.x + 0.5f, p0.y + 0.5f), ImVec2(p1.x - 0.5f, p1.y - 0.5f), paleta.borde.u32(), 4.0f, 0, 1.0f);
    // The left edge goes in as a screen coordinate, so the ends come back ready to draw. With no
    // span, the empty track remains.
    if (const auto tramo = tramo_barra_carga(estado.progreso, p0.x, p1.x - p0.x, t)) {
        dl->AddRectFilled(ImVec2(tramo->first, p0.y), ImVec2(tramo->second, p1.y), color.u32(), 4.0f);
    }
    ImGui::Dummy(ImVec2(p1.x - p0.x, 8.0f));
    ImGui::Dummy(ImVec2(0.0f, 10.0f - ImGui::GetStyle().ItemSpacing.y));

    // Footer with the time text right-aligned.
    const float fila_x = ImGui::GetCursorPosX();
    const char* pie = ingles ? "Processing in background without freezing the window"
                             : "Procesando en segundo plano sin congelar la ventana";
    texto_estilo(pie, 11.0f, EstiloFuente::Normal, paleta.texto_suave, false);
    const std::string tiempo =
        texto_tiempo_carga(estado.progreso, segundos_desde(estado.inicio, std::chrono::steady_clock::now()));
    const float w_tiempo = medir_texto(tiempo, 11.0f).x;
    const float w_pie = medir_texto(pie, 11.0f).x;
    // The time ends at the track's right edge unless that would bring it closer than 8 to the
    // footer text. On a track of 450 with a time 60 wide, it starts at 390 after a footer of 300,
    // but at 408 after one of 400.
    ImGui::SameLine(std::max(fila_x + (p1.x - p0.x) - w_tiempo, fila_x + w_pie + 8.0f));
    texto_estilo(tiempo, 11.0f, EstiloFuente::Normal, color, false);

    bool detener = false;
    if (estado.detenible) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        const char* etiqueta = ingles ? "Stop##velto_carga_detener" : "Detener##velto_carga_detener";
        // The button's width is its visible text plus the frame padding on both sides. The true
        // argument leaves the part after "##", which is just the identifier, out of the measure.
        ImGui::SetCursorPosX(fila_x + (p1.x - p0.x) - ImGui::CalcTextSize(etiqueta, nullptr, true).x -
                             2.0f * ImGui::GetStyle().FramePadding.x);
        detener = ImGui::Button(etiqueta);
    }

    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    return detener;
}

}  // namespace velto
