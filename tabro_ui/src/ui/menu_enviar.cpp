// The two ways to hand the table to another program of the suite: the suite switcher's
// program list and the cell context menu's "send to" submenu.
#include <imgui.h>

#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/modulos.hpp"

namespace tabro_ui {

namespace {

struct ProgramaLista {
    velto::TipoModuloSuite tipo;
    const char* descripcion;
};

// The seven other data programs; never the sheet itself nor the control centre.
constexpr ProgramaLista kProgramas[] = {
    {velto::TipoModuloSuite::Vanta, "Dashboards BI y HTML"},
    {velto::TipoModuloSuite::Rivel, "Automatización y Tareas"},
    {velto::TipoModuloSuite::Dossa, "Reportes PDF y Excel"},
    {velto::TipoModuloSuite::Ferzo, "Conectores, PDF y OCR"},
    {velto::TipoModuloSuite::Sulko, "Motor SQL local y JSON"},
    {velto::TipoModuloSuite::Planca, "Formularios con validación"},
    {velto::TipoModuloSuite::Cotra, "Auditoría comparativa"},
};

struct DestinoSubmenu {
    const char* texto;
    velto::TipoModuloSuite tipo;
};

// A shorter choice than kProgramas: Ferzo and Planca are absent here, so a change to one table
// does not reach the other.
constexpr DestinoSubmenu kDestinos[] = {
    {"Velto Vanta (Dashboards)", velto::TipoModuloSuite::Vanta},
    {"Velto Dossa (PDF / LaTeX)", velto::TipoModuloSuite::Dossa},
    {"Velto Rivel (Automatización)", velto::TipoModuloSuite::Rivel},
    {"Velto Sulko (SQL)", velto::TipoModuloSuite::Sulko},
    {"Velto Cotra (Comparar)", velto::TipoModuloSuite::Cotra},
};

}  // namespace

// Draws a row of icon and button per program and stores the chosen enum value, whereas the cell
// submenu below stores a text key. Must run inside an open popup, since a click closes the current
// one.
void mostrar_menu_enviar_a_programa(std::optional<velto::TipoModuloSuite>& elegido, const velto::PaletaSuite& paleta) {
    // An item with width but no height: it keeps the menu at least 250 pixels wide without adding
    // a visible row.
    ImGui::Dummy(ImVec2(250.0f, 0.0f));
    velto::texto_estilo("Enviar tabla activa a otro módulo", 11.0f, velto::EstiloFuente::Negrita, paleta.texto_suave,
                        false);
    separador_menu();
    for (const ProgramaLista& p : kProgramas) {
        // The position is read before Dummy, which moves the cursor on. Dummy reserves the 16 by
        // 16 square, the icon is painted over it through the draw list, and SameLine then places
        // the button to its right.
        const ImVec2 a = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(16.0f, 16.0f));
        velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), a, ImVec2(a.x + 16.0f, a.y + 16.0f), p.tipo);
        ImGui::SameLine();
        // This text is also the button's ImGui identifier, so two rows must not end up with the
        // same title and description.
        const std::string texto = std::string(velto::titulo(p.tipo)) + "  •  " + p.descripcion;
        ImGui::PushFont(velto::fuente_suite(12.0f));
        const bool clic = ImGui::Button(texto.c_str());
        ImGui::PopFont();
        if (clic) {
            elegido = p.tipo;
            // A plain Button, unlike a MenuItem, does not close the popup it sits in.
            ImGui::CloseCurrentPopup();
        }
    }
}

// Shares the boton_que_cierra pattern of the column lists: clave changes only on a click and
// receives its own std::string copy of the program's key, taken from the enum value rather than
// from the label shown.
void mostrar_submenu_enviar_a_suite(std::optional<std::string>& clave) {
    for (const DestinoSubmenu& d : kDestinos) {
        if (boton_que_cierra(d.texto)) clave = std::string(velto::palabra(d.tipo));
    }
}

}  // namespace tabro_ui
