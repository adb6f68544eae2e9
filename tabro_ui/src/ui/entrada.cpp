// The frame's keyboard shortcuts, close request and dropped files.
#include <imgui.h>

#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

constexpr float kPasoZoom = 0.1f;

// Auto-repeat included: a held key repeats its action.
bool pulsada_o_repetida(int tecla) { return ImGui::IsKeyPressed(tecla, true); }

}  // namespace

// Requests come in two groups, split by the early return. Those above it work even while a text
// field has the keyboard. Undo, redo, copy, paste and delete come after it, because a field being
// edited handles those same keys itself, and acting on the sheet too would apply one key press
// twice.
SolicitudesTeclado leer_atajos_teclado(bool escribiendo) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool ctrl = io.KeyCtrl;
    SolicitudesTeclado a;
    a.ayuda = velto::tecla_pulsada(velto::kTeclaF1);
    a.nuevo = ctrl && velto::tecla_pulsada('N');
    a.abrir = ctrl && velto::tecla_pulsada('O');
    a.guardar = ctrl && velto::tecla_pulsada('S');
    a.diccionario = ctrl && velto::tecla_pulsada('F');
    a.buscar_reemplazar = ctrl && velto::tecla_pulsada('H');
    a.multitabla = ctrl && velto::tecla_pulsada('M');
    a.depurar = velto::tecla_pulsada(velto::kTeclaF9);
    if (escribiendo) return a;
    a.deshacer = ctrl && !io.KeyShift && velto::tecla_pulsada('Z');
    // Redo accepts Ctrl+Y or Ctrl+Shift+Z. Undo requires Shift to be up, so Ctrl+Shift+Z cannot
    // request both in one frame.
    a.rehacer = ctrl && (velto::tecla_pulsada('Y') || (io.KeyShift && velto::tecla_pulsada('Z')));
    a.copiar = ctrl && velto::tecla_pulsada('C');
    if (ctrl && velto::tecla_pulsada('V')) {
        // A null clipboard makes no paste request. The text is copied into a string because the
        // toolkit keeps ownership of the returned buffer.
        if (const char* texto = ImGui::GetClipboardText(); texto != nullptr) a.pegar = std::string(texto);
    }
    a.suprimir = velto::tecla_pulsada(velto::kTeclaSuprimir);
    return a;
}

void leer_zoom_teclado(SolicitudesHoja& s) {
    // Steps are added to delta_zoom, so opposite keys in the same frame cancel out. Ctrl is not
    // tested here.
    if (pulsada_o_repetida(velto::kTeclaIgual) || pulsada_o_repetida(velto::kTeclaNumericoMas)) s.delta_zoom += kPasoZoom;
    if (pulsada_o_repetida(velto::kTeclaMenos) || pulsada_o_repetida(velto::kTeclaNumericoMenos)) s.delta_zoom -= kPasoZoom;
    if (velto::tecla_pulsada(velto::kTecla0) || velto::tecla_pulsada(velto::kTeclaNumerico0)) s.restablecer_zoom = true;
}

// p is a position within filas_visibles, while fila is a row of the table. With visible rows {2,
// 5, 9} and p = 1, Down selects row 9 and Up row 2. Without p the vertical arrows do nothing.
void navegar_celdas_teclado(std::optional<std::size_t> p, std::span<const std::size_t> filas_visibles, std::size_t fila,
                            std::size_t columna, std::size_t columnas, SolicitudesHoja& s) {
    const bool shift = ImGui::GetIO().KeyShift;
    // An arrow that cannot move falls through to the next test.
    if (pulsada_o_repetida(velto::kTeclaArriba) && p && *p > 0) {
        s.seleccionar = SeleccionCelda{filas_visibles[*p - 1], columna, false, shift};
    } else if (pulsada_o_repetida(velto::kTeclaAbajo) && p && *p + 1 < filas_visibles.size()) {
        s.seleccionar = SeleccionCelda{filas_visibles[*p + 1], columna, false, shift};
    } else if (pulsada_o_repetida(velto::kTeclaIzquierda) && columna > 0) {
        s.seleccionar = SeleccionCelda{fila, columna - 1, false, shift};
    } else if (pulsada_o_repetida(velto::kTeclaDerecha) && columna + 1 < columnas) {
        s.seleccionar = SeleccionCelda{fila, columna + 1, false, shift};
    } else if (velto::tecla_pulsada(velto::kTeclaEnter) || velto::tecla_pulsada(velto::kTeclaNumericoEnter) || velto::tecla_pulsada(velto::kTeclaF2)) {
        s.iniciar_edicion = Celda{fila, columna};
    }
}

bool se_solicito_cerrar_ventana(const velto::ContextoVentana& ventana) { return ventana.cierre_solicitado; }

std::optional<std::filesystem::path> leer_archivo_soltado(const velto::ContextoVentana& ventana) {
    if (ventana.archivos_soltados.empty()) return std::nullopt;
    // When several files are dropped together, the first one is taken and the others are ignored.
    return std::filesystem::path(ventana.archivos_soltados.front());
}

}  // namespace tabro_ui
