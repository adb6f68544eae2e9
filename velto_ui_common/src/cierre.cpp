// The unsaved-changes question and the held close of a program's window.
#include "velto_ui_common/cierre.hpp"

#include <imgui.h>

#include "velto_ui_common/ventana.hpp"

namespace velto {

std::string texto_cambios_sin_guardar(std::string_view accion) {
    return "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de " + std::string(accion) + "?";
}

RespuestaCambiosSinGuardar dialogo_cambios_sin_guardar(std::string_view texto, const char* etiqueta_guardar,
                                                       const PaletaSuite& paleta) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin("Cambios sin guardar", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    const bool escape = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    ImGui::Dummy(ImVec2(380.0f, 0.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
    ImGui::TextUnformatted(texto.data(), texto.data() + texto.size());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    RespuestaCambiosSinGuardar respuesta = RespuestaCambiosSinGuardar::Ninguna;
    if (ImGui::Button(etiqueta_guardar)) respuesta = RespuestaCambiosSinGuardar::Guardar;
    ImGui::SameLine();
    if (ImGui::Button("Descartar cambios")) respuesta = RespuestaCambiosSinGuardar::Descartar;
    ImGui::SameLine();
    if (ImGui::Button("Cancelar") || escape) respuesta = RespuestaCambiosSinGuardar::Cancelar;
    ImGui::End();
    return respuesta;
}

void CierreVentana::solicitar(bool cambios_sin_guardar) {
    if (!cambios_sin_guardar || confirmado_) {
        cerrar_ = true;
        return;
    }
    preguntando_ = true;
}

void CierreVentana::atender(ContextoVentana& ventana, bool cambios_sin_guardar, bool ocupado,
                            const TextosCierre& textos, const PaletaSuite& paleta,
                            const std::function<void()>& guardar) {
    if (ventana.cierre_solicitado) solicitar(cambios_sin_guardar);
    // The save answered earlier has ended (its dialog answered, its job done).
    if (guardando_ && !ocupado) {
        guardando_ = false;
        if (!cambios_sin_guardar) {
            preguntando_ = false;
            confirmado_ = true;
            cerrar_ = true;
        }
    }
    if (preguntando_ && !guardando_) {
        switch (dialogo_cambios_sin_guardar(texto_cambios_sin_guardar(textos.accion), textos.etiqueta_guardar, paleta)) {
            case RespuestaCambiosSinGuardar::Guardar:
                guardando_ = true;
                guardar();
                ventana.pedir_repintado(0.0);
                break;
            case RespuestaCambiosSinGuardar::Descartar:
                preguntando_ = false;
                confirmado_ = true;
                cerrar_ = true;
                break;
            case RespuestaCambiosSinGuardar::Cancelar: preguntando_ = false; break;
            case RespuestaCambiosSinGuardar::Ninguna: break;
        }
    }
    if (cerrar_) {
        cerrar_ = false;
        ventana.pedir({ComandoVentana::Tipo::Cerrar});
    }
}

}  // namespace velto
