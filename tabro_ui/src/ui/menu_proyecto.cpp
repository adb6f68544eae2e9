// The ribbon's "Proyecto" menu: new, open, save, save as and the recent files.
#include <imgui.h>

#include <string>

#include "tabro_core/rutas.hpp"
#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

// Draws the project menu as popup content and turns each press into a request in SolicitudesCinta
// instead of acting on it. Document changes go into accion_documento and the plain commands into
// comando, which the caller reads afterwards. boton_que_cierra ties a press to closing the popup,
// and the separator and heading helpers divide the groups.
void separador_menu() {
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
}

void etiqueta_fuerte(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, paleta.texto, false);
}

// CloseCurrentPopup acts on the popup being drawn, so this has to be called between that popup's
// begin and end.
bool boton_que_cierra(const char* texto) {
    if (!ImGui::Button(texto)) return false;
    ImGui::CloseCurrentPopup();
    return true;
}

void mostrar_menu_proyecto(const AppHoja& app, SolicitudesCinta& s) {
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(app.config->tema);
    if (boton_que_cierra("Nuevo documento / proyecto... (Ctrl+N)"))
        s.accion_documento = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    separador_menu();
    if (boton_que_cierra("Abrir proyecto (.vtbr)..."))
        s.accion_documento = AccionDocumento{AccionDocumento::AbrirProyectoDialogo{}};
    if (boton_que_cierra("Guardar proyecto (Ctrl+S)")) s.comando = ComandoCinta::Guardar;
    if (boton_que_cierra("Guardar proyecto como (.vtbr)...")) s.comando = ComandoCinta::GuardarComo;
    separador_menu();
    etiqueta_fuerte("Recientes", paleta);
    if (app.config->archivos_recientes.empty()) {
        ImGui::TextDisabled("Sin archivos recientes");
    }
    for (std::size_t i = 0; i < app.config->archivos_recientes.size(); ++i) {
        const std::string& entrada = app.config->archivos_recientes[i];
        // When no file name can be taken from the entry, the whole entry becomes the label.
        const std::string texto = tabro::nombre_archivo_unicode(entrada).value_or(entrada);
        // Each row's button has the same id, "reciente", so the index is what tells the rows
        // apart, even for files with equal names.
        ImGui::PushID(static_cast<int>(i));
        if (velto::boton_entero("reciente", texto)) {
            ImGui::CloseCurrentPopup();
            // The request carries the full entry, not the shortened label.
            s.accion_documento = AccionDocumento{AccionDocumento::AbrirRuta{entrada}};
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", entrada.c_str());
        ImGui::PopID();
    }
    separador_menu();
    if (boton_que_cierra("Limpiar recientes")) s.comando = ComandoCinta::LimpiarRecientes;
}

}  // namespace tabro_ui
