// The open lists of the inspector's and the wizard's combo boxes: one selectable entry per
// choice, the current one marked; a click writes the choice (again, when it was already
// chosen).
#include <imgui.h>

#include <string>

#include "dossa_ui/edicion.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace dossa_ui {

// The loop index doubles as the number of the mode: it marks the current entry and tells
// modo_kpi_elegido which one was clicked. The whole mode is replaced, its text included, with
// `sugerida` passed along as the proposed column.
void lista_modos_kpi(dossa::ModoKpiReporte& modo, bool& cambiado, const std::optional<std::string>& sugerida) {
    for (std::size_t i = 0; i < std::size(kEntradasModoKpi); ++i) {
        const bool marcada = static_cast<std::size_t>(modo.tipo) == i;
        if (ImGui::Selectable(std::string(kEntradasModoKpi[i]).c_str(), marcada)) {
            modo = modo_kpi_elegido(i, sugerida);
            cambiado = true;
        }
    }
}

// The operation and its value column go together to elegir_agregacion, along with the suggested
// column. `cambiado` is only raised, so the caller must initialise it.
void lista_agregaciones(dossa::AgregacionReporte& agregacion, std::optional<std::string>& col_valor,
                        const std::optional<std::string>& sugerida, bool& cambiado) {
    for (std::size_t i = 0; i < std::size(kEntradasAgregacion); ++i) {
        const bool marcada = static_cast<std::size_t>(agregacion) == i;
        if (ImGui::Selectable(std::string(kEntradasAgregacion[i]).c_str(), marcada)) {
            elegir_agregacion(i, agregacion, col_valor, sugerida);
            cambiado = true;
        }
    }
}

void lista_niveles_destacado(dossa::NivelDestacado& nivel, bool& cambiado) {
    for (std::size_t i = 0; i < std::size(kEntradasNivel); ++i) {
        const bool marcada = static_cast<std::size_t>(nivel) == i;
        if (ImGui::Selectable(std::string(kEntradasNivel[i]).c_str(), marcada)) {
            // The cast holds only while kEntradasNivel lists the levels in the order of the enum,
            // starting at 0.
            nivel = static_cast<dossa::NivelDestacado>(i);
            cambiado = true;
        }
    }
}

// Has no change flag; the outcome is in `elegida` alone. The first entry empties it, and it is the
// marked one while nothing is chosen.
void lista_columnas_combo(std::optional<std::string>& elegida, std::span<const std::string> columnas) {
    if (ImGui::Selectable(std::string(kNinguna).c_str(), !elegida.has_value())) elegida.reset();
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // `elegida` is tested before it is dereferenced, since it may be empty.
        if (velto::seleccionable_entero("columna", columnas[i], elegida && *elegida == columnas[i])) elegida = columnas[i];
        ImGui::PopID();
    }
}

void lista_nombres_combo(std::span<const std::string> nombres, std::string& texto, bool& cambiado) {
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        // The index keeps entries with equal names apart for ImGui. If two columns are both called
        // "Total", each can be clicked, and both appear marked when that name is chosen.
        ImGui::PushID(static_cast<int>(i));
        if (velto::seleccionable_entero("nombre", nombres[i], nombres[i] == texto)) {
            texto = nombres[i];
            cambiado = true;
        }
        ImGui::PopID();
    }
}

}  // namespace dossa_ui
