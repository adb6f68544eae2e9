// The frame's keyboard shortcuts, close request and dropped files.
#include <imgui.h>

#include "ui/teclas.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

constexpr float kPasoZoom = 0.1f;

bool pulsada(int tecla) { return ImGui::IsKeyPressed(tecla, false); }
// Auto-repeat included: a held key repeats its action.
bool pulsada_o_repetida(int tecla) { return ImGui::IsKeyPressed(tecla, true); }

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

void leer_zoom_teclado(SolicitudesHoja& s) {
    if (pulsada_o_repetida(kTeclaIgual) || pulsada_o_repetida(kTeclaNumericoMas)) s.delta_zoom += kPasoZoom;
    if (pulsada_o_repetida(kTeclaMenos) || pulsada_o_repetida(kTeclaNumericoMenos)) s.delta_zoom -= kPasoZoom;
    if (pulsada(kTecla0) || pulsada(kTeclaNumerico0)) s.restablecer_zoom = true;
}

void navegar_celdas_teclado(std::optional<std::size_t> p, std::span<const std::size_t> filas_visibles, std::size_t fila,
                            std::size_t columna, std::size_t columnas, SolicitudesHoja& s) {
    const bool shift = ImGui::GetIO().KeyShift;
    // An arrow that cannot move falls through to the next test.
    if (pulsada_o_repetida(kTeclaArriba) && p && *p > 0) {
        s.seleccionar = SeleccionCelda{filas_visibles[*p - 1], columna, false, shift};
    } else if (pulsada_o_repetida(kTeclaAbajo) && p && *p + 1 < filas_visibles.size()) {
        s.seleccionar = SeleccionCelda{filas_visibles[*p + 1], columna, false, shift};
    } else if (pulsada_o_repetida(kTeclaIzquierda) && columna > 0) {
        s.seleccionar = SeleccionCelda{fila, columna - 1, false, shift};
    } else if (pulsada_o_repetida(kTeclaDerecha) && columna + 1 < columnas) {
        s.seleccionar = SeleccionCelda{fila, columna + 1, false, shift};
    } else if (pulsada(kTeclaEnter) || pulsada(kTeclaNumericoEnter) || pulsada(kTeclaF2)) {
        s.iniciar_edicion = Celda{fila, columna};
    }
}

bool se_solicito_cerrar_ventana(const velto::ContextoVentana& ventana) { return ventana.cierre_solicitado; }

std::optional<std::filesystem::path> leer_archivo_soltado(const velto::ContextoVentana& ventana) {
    if (ventana.archivos_soltados.empty()) return std::nullopt;
    return std::filesystem::path(ventana.archivos_soltados.front());
}

}  // namespace tabro_ui
