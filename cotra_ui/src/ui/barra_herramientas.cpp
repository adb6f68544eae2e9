// The toolbar row: tables, swap, open and save, the three exports, the reconciled hand-off,
// blank comparison and the built-in example. Wraps onto further lines when narrow; the
// button clicked is recorded.
#include <imgui.h>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace cotra_ui {

namespace {

// The values serve only as ImGui ids through PushID, so they must be unique within the bar; the
// order on screen is that of kBotones.
enum class Orden : std::uint8_t {
    Base, Comparada, Intercambiar, Separador, Abrir, Guardar, Html, Excel, Conciliada, ATabro, Blanco, Ejemplo
};

// `orden` names the button's id; the separator has no command.
struct BotonBarra {
    Orden orden;
    // -2 marks the separator, and zero or more is cast to velto::IconoSuite. Measuring and drawing
    // both branch on these same three cases.
    int glifo;  // -1: the toolkit's plain button
    const char* etiqueta;
    velto::ColorRgba color;
    const char* ayuda;
    std::optional<ComandoBarra> comando;
};

// Colour 0 stands for the palette's secondary text.
constexpr BotonBarra kBotones[] = {
    {Orden::Base, 1, "Base A...", velto::kAzulSuite, nullptr, ComandoBarra::TablaBase},
    {Orden::Comparada, 1, "Comparada B...", kColorModulo, nullptr, ComandoBarra::TablaComparada},
    {Orden::Intercambiar, 19, "Intercambiar A <-> B", velto::kTransparente, nullptr,
     ComandoBarra::Intercambiar},
    {Orden::Separador, -2, "", velto::ColorRgba{}, nullptr, std::nullopt},
    {Orden::Abrir, 1, "Abrir .vctr", kColorModulo, nullptr, ComandoBarra::AbrirVctr},
    {Orden::Guardar, 2, "Guardar .vctr", kColorModulo, nullptr, ComandoBarra::GuardarVctr},
    {Orden::Html, 32, "Exportar HTML", velto::kRojoSuite, nullptr, ComandoBarra::ExportarHtml},
    {Orden::Excel, 5, "Exportar Excel/CSV", velto::kVerdeSuite, nullptr, ComandoBarra::ExportarDiferencias},
    {Orden::Conciliada, 5, "Conciliada (.xlsx)", kColorModulo,
     "Exporta la tabla combinada aplicando las decisiones Usar A / Usar B / Omitir", ComandoBarra::ExportarConciliada},
    {Orden::ATabro, 38, "Conciliada -> Tabro", velto::kVerdeSuite,
     "Abre la tabla conciliada directamente en Velto Tabro", ComandoBarra::ConciliadaATabro},
    {Orden::Blanco, -1, "En blanco", velto::ColorRgba{}, nullptr, ComandoBarra::EnBlanco},
    {Orden::Ejemplo, -1, "Cargar ejemplo", velto::ColorRgba{}, nullptr, ComandoBarra::Ejemplo},
};

}  // namespace

// Each item is measured before it is drawn, because the choice to wrap must come first. comando is
// written only on a click, so a command already stored by the title row survives a frame without
// one here.
void mostrar_barra_herramientas(const velto::PaletaSuite& paleta, std::optional<ComandoBarra>& comando) {
    const float izquierda = ImGui::GetCursorScreenPos().x;
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 12.0f;
    const ImGuiStyle& estilo = ImGui::GetStyle();
    bool primero = true;
    for (const BotonBarra& b : kBotones) {
        float ancho = 0.0f;
        if (b.glifo >= 0) {
            ancho = velto::tamano_boton_icono_texto(velto::medir_texto(b.etiqueta, 12.5f)).x;
        } else if (b.glifo == -1) {
            // The plain button adds its frame padding on both sides: a label 50 wide with padding
            // 4 takes 58. This must agree with what ImGui::Button draws below.
            ancho = ImGui::CalcTextSize(b.etiqueta).x + estilo.FramePadding.x * 2.0f;
        } else {
            // Reserves more than the one pixel drawn, leaving air around the line.
            ancho = 13.0f;
        }
        if (!primero) {
            // A spacing of -1 asks ImGui for its default gap; the separator uses a fixed 6.
            ImGui::SameLine(0.0f, b.glifo == -2 ? 6.0f : -1.0f);
            // The cursor already stands where the item would start. At 700 with a width of 120 and
            // a limit of 800, it would end at 820 and so moves to the next line. The first item is
            // never tested.
            if (ImGui::GetCursorScreenPos().x + ancho > derecha) {
                ImGui::NewLine();
                // NewLine goes back to the window's own line start, not to the bar's margin, so x
                // is restored by hand.
                ImGui::SetCursorScreenPos(ImVec2(izquierda, ImGui::GetCursorScreenPos().y));
            }
        }
        primero = false;
        ImGui::PushID(static_cast<int>(b.orden));
        bool clic = false;
        if (b.glifo == -2) {
            const ImVec2 p = ImGui::GetCursorScreenPos();
            ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + 21.0f), paleta.borde.u32());
            ImGui::Dummy(ImVec2(1.0f, 24.0f));
        } else if (b.glifo == -1) {
            clic = ImGui::Button(b.etiqueta, ImVec2(0.0f, 24.0f));
        } else {
            // Only alpha is tested, so an opaque black would still be used as given.
            const velto::ColorRgba color = b.color.a == 0 ? paleta.texto_suave : b.color;
            const velto::RespuestaWidget r =
                velto::boton_icono_texto(static_cast<velto::IconoSuite>(b.glifo), b.etiqueta, color, paleta);
            clic = r.clic;
            // Help texts are shown only in this branch; one given to a plain button would not
            // appear.
            if (r.encima && b.ayuda) ImGui::SetTooltip("%s", b.ayuda);
        }
        ImGui::PopID();
        if (clic) comando = b.comando;
    }
}

}  // namespace cotra_ui
