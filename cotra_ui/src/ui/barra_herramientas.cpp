// The toolbar row: tables, swap, open and save, the three exports, the reconciled hand-off,
// blank comparison and the built-in example. Wraps onto further lines when narrow.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace cotra_ui {

namespace {

enum class Orden : std::uint8_t {
    Base, Comparada, Intercambiar, Separador, Abrir, Guardar, Html, Excel, Conciliada, ATabro, Blanco, Ejemplo
};

struct BotonBarra {
    Orden orden;
    int glifo;  // -1: the toolkit's plain button
    const char* etiqueta;
    velto::ColorRgba color;
    const char* ayuda;
};

// Colour 0 stands for the palette's secondary text.
constexpr BotonBarra kBotones[] = {
    {Orden::Base, 1, "Base A...", kAzulBase, nullptr},
    {Orden::Comparada, 1, "Comparada B...", kColorModulo, nullptr},
    {Orden::Intercambiar, 19, "Intercambiar A <-> B", velto::ColorRgba{0, 0, 0, 0}, nullptr},
    {Orden::Separador, -2, "", velto::ColorRgba{}, nullptr},
    {Orden::Abrir, 1, "Abrir .vctr", kColorModulo, nullptr},
    {Orden::Guardar, 2, "Guardar .vctr", kColorModulo, nullptr},
    {Orden::Html, 32, "Exportar HTML", kColorError, nullptr},
    {Orden::Excel, 5, "Exportar Excel/CSV", kVerde, nullptr},
    {Orden::Conciliada, 5, "Conciliada (.xlsx)", kColorModulo,
     "Exporta la tabla combinada aplicando las decisiones Usar A / Usar B / Omitir"},
    {Orden::ATabro, 38, "Conciliada -> Tabro", kVerde, "Abre la tabla conciliada directamente en Velto Tabro"},
    {Orden::Blanco, -1, "En blanco", velto::ColorRgba{}, nullptr},
    {Orden::Ejemplo, -1, "Cargar ejemplo", velto::ColorRgba{}, nullptr},
};

void ejecutar(AppComparador& app, Orden orden) {
    switch (orden) {
        case Orden::Base: app.pedir_dialogo(DialogoPendiente::TablaBase); break;
        case Orden::Comparada: app.pedir_dialogo(DialogoPendiente::TablaComparada); break;
        case Orden::Intercambiar: app.intercambiar_tablas(); break;
        case Orden::Separador: break;
        case Orden::Abrir: app.pedir_dialogo(DialogoPendiente::AbrirVctr); break;
        case Orden::Guardar: app.pedir_dialogo(DialogoPendiente::GuardarVctr); break;
        case Orden::Html: app.pedir_dialogo(DialogoPendiente::ExportarHtml); break;
        case Orden::Excel: app.pedir_dialogo(DialogoPendiente::ExportarDiferencias); break;
        case Orden::Conciliada: app.pedir_dialogo(DialogoPendiente::ExportarConciliada); break;
        case Orden::ATabro: app.enviar_conciliada_a_tabro(); break;
        case Orden::Blanco: app.comparacion_en_blanco(false); break;
        case Orden::Ejemplo: app.comparacion_en_blanco(true); break;
    }
}

}  // namespace

void mostrar_barra_herramientas(AppComparador& app, const velto::PaletaSuite& paleta) {
    const float izquierda = ImGui::GetCursorScreenPos().x;
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 12.0f;
    const ImGuiStyle& estilo = ImGui::GetStyle();
    bool primero = true;
    for (const BotonBarra& b : kBotones) {
        float ancho = 0.0f;
        if (b.glifo >= 0) {
            ancho = velto::tamano_boton_icono_texto(velto::medir_texto(b.etiqueta, 12.5f)).x;
        } else if (b.glifo == -1) {
            ancho = ImGui::CalcTextSize(b.etiqueta).x + estilo.FramePadding.x * 2.0f;
        } else {
            ancho = 13.0f;
        }
        if (!primero) {
            ImGui::SameLine(0.0f, b.glifo == -2 ? 6.0f : -1.0f);
            if (ImGui::GetCursorScreenPos().x + ancho > derecha) {
                ImGui::NewLine();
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
            const velto::ColorRgba color = b.color.a == 0 ? paleta.texto_suave : b.color;
            const velto::RespuestaWidget r =
                velto::boton_icono_texto(static_cast<velto::IconoSuite>(b.glifo), b.etiqueta, color, paleta);
            clic = r.clic;
            if (r.encima && b.ayuda) ImGui::SetTooltip("%s", b.ayuda);
        }
        ImGui::PopID();
        if (clic) ejecutar(app, b.orden);
    }
}

}  // namespace cotra_ui
