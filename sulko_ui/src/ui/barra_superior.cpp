// The title bar: logo, name, workspace buttons, workspace name, and on the right the
// caption buttons, configuration, help and theme buttons and the suite launcher. What is
// clicked is recorded.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/ventana.hpp"

namespace sulko_ui {

namespace {

struct EntradaLanzador {
    const char* etiqueta;
    velto::TipoModuloSuite tipo;
};
// In placing order, from the right edge towards the left.
constexpr EntradaLanzador kLanzador[] = {
    {"Ferzo", velto::TipoModuloSuite::Ferzo}, {"Dossa", velto::TipoModuloSuite::Dossa},
    {"Rivel", velto::TipoModuloSuite::Rivel}, {"Vanta", velto::TipoModuloSuite::Vanta},
    {"Tabro", velto::TipoModuloSuite::Tabro}, {"Marvo", velto::TipoModuloSuite::Marvo},
};

}  // namespace

SolicitudesBarraSuperior dibujar_barra_superior(const AppSulko& app, const PaletaSulko& p, bool maximizada) {
    SolicitudesBarraSuperior s;
    const bool red = app.config->funciones_red_activas;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22, 22));
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + 22, pos.y + 22),
                               velto::TipoModuloSuite::Sulko);
    ImGui::SameLine(0, 4);
    ImGui::AlignTextToFramePadding();
    texto_color(p.texto, red ? "Velto Sulko+" : "Velto Sulko");
    ImGui::SameLine();
    texto_color(red ? p.verde : color_sulko(), red ? "SQL Local + APIs HTTP (Red)" : "SQL Local (Offline)");
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    if (velto::boton_solo_icono(velto::IconoSuite::Nuevo, "Nuevo espacio SQL en blanco", p.verde, true, p).clic)
        s.comando = ComandoBarra::Nuevo;
    ImGui::SameLine();
    if (velto::boton_solo_icono(velto::IconoSuite::Abrir, "Abrir proyecto .vslk, .sql, .json o tabla CSV/Excel",
                                p.acento_secundario, true, p)
            .clic)
        s.comando = ComandoBarra::Abrir;
    ImGui::SameLine();
    if (velto::boton_solo_icono(velto::IconoSuite::Guardar, "Guardar espacio de trabajo (.vslk)", p.acento, true, p).clic)
        s.comando = ComandoBarra::Guardar;
    // Right-hand part, placed from the right edge: caption buttons, then the tool buttons,
    // then the launcher. Whatever does not fit between the left part and the caption
    // buttons is left out.
    const float derecha = ImGui::GetWindowContentRegionMax().x;
    const float ancho_botones_ventana = 3 * (ImGui::GetFrameHeight() + 4);
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const float ancho_icono = ImGui::GetFrameHeight() + estilo.ItemSpacing.x;
    const float x = derecha - ancho_botones_ventana - 3 * ancho_icono - 10;
    float ancho_lanzador = ImGui::CalcTextSize("Suite:").x;
    for (const auto& e : kLanzador) ancho_lanzador += ImGui::CalcTextSize(e.etiqueta).x + estilo.FramePadding.x * 2 + 4;
    const float x_lanzador = x - ancho_lanzador - 2 * estilo.ItemSpacing.x - 8;
    const std::string nombre = app.proyecto.nombre + (app.cambios_sin_guardar ? " *" : "");
    ImGui::SameLine();
    if (ImGui::GetCursorPosX() + ancho_boton("Cargar ejemplo") + 8 < derecha - ancho_botones_ventana) {
        if (ImGui::SmallButton("Cargar ejemplo")) s.comando = ComandoBarra::CargarEjemplo;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Carga tablas, consultas SQL y JSON de ejemplo");
        ImGui::SameLine();
        const float x_nombre = ImGui::GetCursorPosX();
        // The workspace name gives way to the launcher and the tool buttons; only in a
        // window too narrow for a short name beside them does it take their place.
        constexpr float kNombreMinimo = 80.0f;
        const float limite = x_nombre + kNombreMinimo + 8 < x_lanzador ? x_lanzador
                             : x_nombre + kNombreMinimo + 8 < x           ? x
                                                                           : derecha - ancho_botones_ventana;
        const float cabe = limite - x_nombre - 8;
        if (cabe > 20) {
            const std::string corto = velto::cortar_texto_a_ancho(nombre, cabe, ImGui::GetFontSize());
            texto_color(p.texto_suave, corto.c_str());
            if (ImGui::IsItemHovered() && corto != nombre) ImGui::SetTooltip("%s", nombre.c_str());
        }
    }
    // Where the left part ends, in window coordinates.
    const float fin_izquierda = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + 8;
    ImGui::SameLine(derecha - ancho_botones_ventana);
    s.ventana = velto::botones_ventana(p, maximizada, "Cerrar Velto Sulko");

    if (x > fin_izquierda) {
        ImGui::SameLine(x);
        if (velto::boton_solo_icono(velto::IconoSuite::Radio, "Alternar tema Oscuro / Claro", p.acento_secundario, true, p)
                .clic)
            s.comando = ComandoBarra::AlternarTema;
        ImGui::SameLine();
        if (velto::boton_solo_icono(velto::IconoSuite::Ayuda, "Guías de uso y documentación en Velto Marvo (F1)",
                                    color_sulko(), true, p)
                .clic)
            s.comando = ComandoBarra::Ayuda;
        ImGui::SameLine();
        if (velto::boton_solo_icono(velto::IconoSuite::Recargar,
                                    "Recargar configuración Offline / Sulko+ desde Velto Marvo", color_sulko(), true, p)
                .clic)
            s.comando = ComandoBarra::RecargarConfiguracion;
    }
    // The launcher: "Suite:" and the six programs, left to right Marvo .. Ferzo.
    if (x_lanzador > fin_izquierda) {
        ImGui::SameLine(x_lanzador);
        texto_color(p.texto_suave, "Suite:");
        for (int i = static_cast<int>(std::size(kLanzador)) - 1; i >= 0; --i) {
            const auto& e = kLanzador[i];
            ImGui::SameLine(0, 4);
            ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(velto::color_modulo(e.tipo)));
            if (ImGui::SmallButton(e.etiqueta)) s.lanzar = e.tipo;
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) {
                const std::string ayuda = "Abrir " + std::string(velto::titulo(e.tipo));
                ImGui::SetTooltip("%s", ayuda.c_str());
            }
        }
    }
    return s;
}

}  // namespace sulko_ui
