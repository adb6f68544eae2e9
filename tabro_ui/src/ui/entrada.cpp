// The frame's keyboard shortcuts, close request and dropped files.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

// Key codes of the window system (GLFW), which the toolkit's backend uses as indexes.
constexpr int kTeclaF1 = 290;
constexpr int kTeclaF9 = 298;
constexpr int kTeclaSuprimir = 261;

bool pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, false); }

}  // namespace

AtajosTeclado leer_atajos_teclado(bool escribiendo) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool ctrl = io.KeyCtrl;
    AtajosTeclado a;
    a.ayuda = pulsada(kTeclaF1);
    a.nuevo = ctrl && pulsada('N');
    a.abrir = ctrl && pulsada('O');
    a.guardar = ctrl && pulsada('S');
    a.diccionario = ctrl && pulsada('F');
    a.buscar_reemplazar = ctrl && pulsada('H');
    a.multitabla = ctrl && pulsada('M');
    a.depurar = pulsada(kTeclaF9);
    if (escribiendo) return a;
    a.deshacer = ctrl && !io.KeyShift && pulsada('Z');
    a.rehacer = ctrl && (pulsada('Y') || (io.KeyShift && pulsada('Z')));
    a.copiar = ctrl && pulsada('C');
    if (ctrl && pulsada('V')) {
        if (const char* texto = ImGui::GetClipboardText(); texto != nullptr) a.pegar = std::string(texto);
    }
    a.suprimir = pulsada(kTeclaSuprimir);
    return a;
}

bool se_solicito_cerrar_ventana(const velto::ContextoVentana& ventana) { return ventana.cierre_solicitado; }

std::optional<std::filesystem::path> leer_archivo_soltado(const velto::ContextoVentana& ventana) {
    if (ventana.archivos_soltados.empty()) return std::nullopt;
    return std::filesystem::path(ventana.archivos_soltados.front());
}

}  // namespace tabro_ui
