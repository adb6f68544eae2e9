// The start-up splash.
#include "velto_ui_common/splash.hpp"

#include <algorithm>
#include <string>

#include <GLFW/glfw3.h>

#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_servicios/telemetria.hpp"

namespace velto {

// Shows the start-up splash and, when its time is over or the user skips it, asks the window to
// take its working shape. mostrar_splash is called once per frame and keeps its progress in the
// caller's EstadoSplash: the centring done, the start time, the frames drawn and whether the
// splash is still active. The elapsed fraction drives both the message and the bar. A smoke run
// can name a frame that must be drawn before the splash may end.
float progreso_splash(double inicio, double ahora, double duracion) {
    const double p = duracion > 0.0 ? (ahora - inicio) / duracion : 1.0;
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

// The limits belong to the later message: 0.34 still shows the first, 0.35 the second and 0.7 the
// third.
std::string_view mensaje_progreso_splash(float progreso) {
    if (progreso < 0.35f) return TextoBilingue{"Inicializando núcleo...", "Starting the core..."}();
    if (progreso < 0.7f) return TextoBilingue{"Cargando preferencias de usuario...", "Loading user preferences..."}();
    return TextoBilingue{"Preparando espacio de trabajo...", "Preparing the workspace..."}();
}

namespace {

// A button counts on its release, so the press is already over when the splash closes. Keys count
// on the first press, without repeats.
bool pide_saltar() {
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
        if (ImGui::IsMouseReleased(b)) return true;
    }
    for (int tecla : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE, GLFW_KEY_ESCAPE}) {
        if (ImGui::IsKeyPressed(tecla, false)) return true;
    }
    return false;
}

void texto_centrado(std::string_view texto, float tam, EstiloFuente estilo, ColorRgba color) {
    const float ancho = ImGui::GetContentRegionAvail().x;
    const ImVec2 t = medir_texto(texto, tam, estilo);
    // Text wider than the room stays at the left edge instead of starting outside it. With 412
    // available and a text of 200, the cursor moves 106 to the right.
    if (t.x < ancho) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (ancho - t.x) * 0.5f);
    texto_estilo(texto, tam, estilo, color, true);
}

}  // namespace

void mostrar_splash(ContextoVentana& ventana, EstadoSplash& estado, const PaletaSuite& paleta, TipoModuloSuite tipo,
                    std::string_view subtitulo, std::string_view texto_estado, std::string_view titulo_propio) {
    // Waits for the frame in which the monitor's size is known and then runs once. On 1920 by 1080
    // it asks for position 730, 410; a monitor smaller than the splash gives 0 rather than a
    // negative position.
    if (!estado.centrado && ventana.tam_monitor) {
        ComandoVentana c{ComandoVentana::Tipo::MoverPosicion};
        c.x = std::max((ventana.tam_monitor->x - 460.0f) * 0.5f, 0.0f);
        c.y = std::max((ventana.tam_monitor->y - 260.0f) * 0.5f, 0.0f);
        ventana.pedir(c);
        estado.centrado = true;
    }
    const double ahora = ImGui::GetTime();
    const bool saltar = pide_saltar();
    // The clock starts at the first frame shown, not at program start, so slow loading before it
    // does not shorten the splash.
    if (!estado.inicio) estado.inicio = ahora;
    const float progreso = progreso_splash(*estado.inicio, ahora, estado.duracion);
    // With a smoke frame of 3, the calls that find 0, 1 or 2 frames drawn must draw, even if the
    // time is over. A skip made meanwhile is not remembered.
    const bool retenido = ventana.humo_cuadro_splash && estado.cuadros < *ventana.humo_cuadro_splash;
    if ((progreso >= 1.0f || saltar) && !retenido) {
        // The closing frame draws nothing and returns before any style is pushed, so there is
        // nothing to pop here.
        estado.activo = false;
        using T = ComandoVentana::Tipo;
        ventana.pedir({T::Redimensionable, 0, 0, true});
        ventana.pedir({T::TamMinimo, 820.0f, 520.0f});
        ventana.pedir({T::Tam, 1280.0f, 800.0f});
        ventana.pedir({T::Maximizar, 0, 0, true});
        return;
    }
    // The bar moves with time and not with input, so the next frame has to be requested.
    ventana.pedir_repintado(0.016);
    ++estado.cuadros;
    // Raised in the same call that draws the named frame; from the next call on the splash may
    // close.
    if (ventana.humo_cuadro_splash && estado.cuadros == *ventana.humo_cuadro_splash) ventana.humo_splash_listo = true;
    const std::string_view mensaje = mensaje_progreso_splash(progreso);
    const ColorRgba color = color_modulo(tipo);

    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, paleta.fondo_tarjeta.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, color.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24.0f, 24.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    // No vertical spacing between items: the gaps come from the explicit calls to espacio.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 0.0f));
    constexpr ImGuiWindowFlags banderas = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##velto_splash", nullptr, banderas);

    const float ancho = ImGui::GetContentRegionAvail().x;
    // The icon is painted straight on the draw list, which does not move the cursor; the 38 units
    // of space that follow reserve its height.
    const ImVec2 inicio_logo(ImGui::GetCursorScreenPos().x + (ancho - 38.0f) * 0.5f, ImGui::GetCursorScreenPos().y);
    pintar_icono_modulo(ImGui::GetWindowDrawList(), inicio_logo, ImVec2(inicio_logo.x + 38.0f, inicio_logo.y + 38.0f),
                        tipo);
    espacio(38.0f);
    espacio(6.0f);
    texto_centrado("VUDIV VELTO", 12.0f, EstiloFuente::Negrita, paleta.acento_secundario);
    espacio(4.0f);
    // A program's own title replaces the one of its module type when given.
    texto_centrado(titulo_propio.empty() ? titulo(tipo) : titulo_propio, 30.0f, EstiloFuente::Negrita, paleta.texto);
    texto_centrado(subtitulo, 13.0f, EstiloFuente::Normal, paleta.texto_suave);
    espacio(18.0f);
    texto_centrado(mensaje, 12.5f, EstiloFuente::Normal, paleta.texto);
    espacio(6.0f);
    {
        const float w = std::max(ImGui::GetContentRegionAvail().x, 96.0f);
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const ImVec2 b(a.x + w, a.y + 8.0f);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(a, b, paleta.fondo_control.u32(), 4.0f);
        // Skipped at zero, so no empty rounded rectangle is drawn. At 0.25 and a width of 400 the
        // filled part is 100 wide.
        if (progreso > 0.0f) dl->AddRectFilled(a, ImVec2(a.x + w * progreso, b.y), color.u32(), 4.0f);
        ImGui::Dummy(ImVec2(w, 8.0f));
    }
    espacio(10.0f);
    texto_centrado(texto_estado, 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    espacio(8.0f);
    std::string pie = "v";
    pie += kVersionSuite;
    pie += " • Vudiv Velto S.A. de C.V. • ";
    pie += TextoBilingue{"Clic o tecla para continuar", "Click or press a key to continue"}();
    texto_centrado(pie, 11.0f, EstiloFuente::Normal, paleta.texto_suave);

    ImGui::End();
    // The counts must match the four style variables and two colours pushed above, or the styles
    // leak into later windows.
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
}

}  // namespace velto
