// The ribbon's "Proyecto" menu: new, open, save, save as and the recent files.
#include <imgui.h>

#include <string>

#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

void separador_menu() {
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
}

void etiqueta_fuerte(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, paleta.texto, false);
}

bool boton_que_cierra(const char* texto) {
    if (!ImGui::Button(texto)) return false;
    ImGui::CloseCurrentPopup();
    return true;
}

void mostrar_menu_proyecto(AppHoja& app, std::optional<AccionDocumento>& accion) {
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(app.config->tema);
    if (boton_que_cierra("Nuevo documento / proyecto... (Ctrl+N)"))
        accion = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    separador_menu();
    if (boton_que_cierra("Abrir proyecto (.vtbr)...")) accion = AccionDocumento{AccionDocumento::AbrirProyectoDialogo{}};
    if (boton_que_cierra("Guardar proyecto (Ctrl+S)")) app.guardar_proyecto();
    if (boton_que_cierra("Guardar proyecto como (.vtbr)...")) app.pedir_guardar_proyecto_como();
    separador_menu();
    etiqueta_fuerte("Recientes", paleta);
    if (app.config->archivos_recientes.empty()) {
        ImGui::TextDisabled("Sin archivos recientes");
    }
    // Clearing the list below ends the loop at once; the buttons of this frame are drawn
    // from a copy of the entry.
    for (std::size_t i = 0; i < app.config->archivos_recientes.size(); ++i) {
        const std::string entrada = app.config->archivos_recientes[i];
        const std::string texto = tabro::nombre_archivo_unicode(entrada).value_or(entrada);
        ImGui::PushID(static_cast<int>(i));
        if (velto::boton_entero("reciente", texto)) {
            ImGui::CloseCurrentPopup();
            accion = AccionDocumento{AccionDocumento::AbrirRuta{entrada}};
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", entrada.c_str());
        ImGui::PopID();
    }
    separador_menu();
    if (boton_que_cierra("Limpiar recientes")) {
        tabro::limpiar_recientes(app.config->archivos_recientes);
        app.guardar_configuracion();
    }
}

}  // namespace tabro_ui
