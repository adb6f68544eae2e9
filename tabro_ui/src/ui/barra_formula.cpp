// The formula (fx) bar above the grid: the text of the focus cell or a formula, its
// buttons, the two formula switches, the column-reference buttons and the signature hint.
// It changes only its text, caret and switches; the rest goes to SolicitudesBarraFx.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "formulas_hoja.hpp"
#include "tabro_core/texto.hpp"
#include "ui/fila_envolvente.hpp"
#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

constexpr const char* kIdEdicion = "##texto_barra_fx";

// The caret the edit must take once it is active (a byte offset plus one; 0: none) and the
// caret it reported in this frame, kept in the toolkit's storage under the edit's id.
struct CaretBarra {
    ImGuiStorage* memoria;
    ImGuiID clave_pendiente;
    int reportado = -1;
};

int llamada_edicion(ImGuiInputTextCallbackData* datos) {
    auto* c = static_cast<CaretBarra*>(datos->UserData);
    const int pendiente = c->memoria->GetInt(c->clave_pendiente, 0);
    if (pendiente > 0) {
        const int byte = std::min(pendiente - 1, datos->BufTextLen);
        datos->CursorPos = byte;
        datos->SelectionStart = byte;
        datos->SelectionEnd = byte;
        c->memoria->SetInt(c->clave_pendiente, 0);
    }
    c->reportado = datos->CursorPos;
    return 0;
}

// Keeps the room of a control that is not shown, so that the row wraps the same with it.
void hueco(float ancho) { hueco_en_fila(ImVec2(ancho, ImGui::GetFrameHeight())); }

void separador_de_grupos() {
    if (en_linea_si_cabe(8.0f)) {
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    }
}

}  // namespace

constexpr const char* kEtiquetaSinCelda = "Haz clic en una celda (Ctrl+Click o Shift+Click para selección múltiple)";

std::string etiqueta_barra_formulas(const AppHoja& app) {
    if (!app.seleccion.celda_seleccionada) return kEtiquetaSinCelda;
    const auto [fila, columna] = *app.seleccion.celda_seleccionada;
    const std::string nombre = app.tabla_activa && columna < app.tabla_activa->encabezados.size()
                                   ? app.tabla_activa->encabezados[columna]
                                   : std::string("?");
    return "Fila " + std::to_string(fila + 1) + " • Columna '" + nombre + "'";
}

void mostrar_barra_formulas(AppHoja& app, const velto::PaletaSuite& paleta, const std::string& etiqueta,
                            std::span<const std::string> encabezados, bool hay_formulas, bool hay_celda,
                            SolicitudesBarraFx& s) {
    const bool formula_al_inicio = formulas::es_formula(app.barra_fx.texto_barra_fx);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo("fx", 13.5f, velto::EstiloFuente::Negrita, paleta.acento, false);
    // The label keeps the room of the longest usual one (the text shown without a cell), so
    // selecting a cell moves neither the edit nor, by a different wrap, the grid below.
    const float ancho_etiqueta =
        std::max(velto::medir_texto(etiqueta, 12.5f).x, velto::medir_texto(kEtiquetaSinCelda, 12.5f).x);
    const bool etiqueta_cabe = en_linea_si_cabe(ancho_etiqueta);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(etiqueta, 12.5f, velto::EstiloFuente::Normal, paleta.texto_suave, !etiqueta_cabe);
    if (etiqueta_cabe) completar_ancho(ancho_etiqueta);
    separador_de_grupos();

    ImGui::BeginDisabled(!hay_celda);
    const ImGuiID id = ImGui::GetID(kIdEdicion);
    CaretBarra caret{ImGui::GetStateStorage(), id + 1};
    if (app.barra_fx.enfocar_barra_fx && hay_celda) {
        ImGui::SetKeyboardFocusHere();
        if (app.barra_fx.cursor_barra_fx) {
            const std::size_t byte = tabro::byte_de_caracter(app.barra_fx.texto_barra_fx, *app.barra_fx.cursor_barra_fx);
            caret.memoria->SetInt(caret.clave_pendiente, static_cast<int>(byte) + 1);
        }
    }
    // The edit gives up width (down to 160) before the buttons that always follow it wrap.
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const float cola = ancho_boton("Aplicar") + ancho_boton("Depurar (F9)") + 8.0f + ImGui::GetFrameHeight() +
                       estilo.ItemInnerSpacing.x + ImGui::CalcTextSize("Mantener fórmula").x + 4.0f * estilo.ItemSpacing.x;
    const float resto = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ImGui::GetItemRectMax().x -
                        estilo.ItemSpacing.x - cola;
    const float ancho_edicion = std::min({350.0f, ImGui::GetContentRegionAvail().x, std::max(resto, 160.0f)});
    if (!en_linea_si_cabe(ancho_edicion)) ImGui::NewLine();
    ImGui::SetNextItemWidth(std::max(ancho_edicion, 60.0f));
    // Without a cell the disabled edit shows its hint, not the text of a cell no longer selected.
    std::string sin_celda;
    ImGui::InputTextWithHint(kIdEdicion, "Valor o fórmula (=SUMA(...) / =N + 1 / =BUSCARX(...))...",
                             hay_celda ? &app.barra_fx.texto_barra_fx : &sin_celda, ImGuiInputTextFlags_CallbackAlways,
                             llamada_edicion, &caret);
    const bool activa = ImGui::IsItemActive();
    const bool desactivada = ImGui::IsItemDeactivated();
    const bool escape = ImGui::IsKeyPressed(velto::kTeclaEscape, false);
    const bool enter = ImGui::IsKeyPressed(velto::kTeclaEnter, false) || ImGui::IsKeyPressed(velto::kTeclaNumericoEnter, false);
    // Esc and Enter end the edit in the frame they are pressed: it had the focus then.
    const bool con_foco = activa || ImGui::IsItemActivated() || (desactivada && escape);
    const bool es_formula = formulas::es_formula(app.barra_fx.texto_barra_fx);
    if (con_foco) {
        s.edicion_activa = true;
        s.modo_formula = es_formula;
    } else if (!es_formula) {
        s.modo_formula = false;
    }
    const bool modo_formula = s.modo_formula.value_or(app.barra_fx.modo_formula_fx);
    if (app.barra_fx.enfocar_barra_fx && hay_celda) {
        s.foco_tomado = true;
        s.edicion_activa = true;
    } else if (activa && caret.reportado >= 0) {
        s.cursor = tabro::caracter_de_byte(app.barra_fx.texto_barra_fx, static_cast<std::size_t>(caret.reportado));
    }
    if ((con_foco || modo_formula) && escape) {
        s.salir_fx = true;
        if (activa) ImGui::ClearActiveID();
    } else if (desactivada && enter) {
        s.aplicar = true;
    }

    en_linea_si_cabe(ancho_boton("Aplicar"));
    if (ImGui::Button("Aplicar")) s.aplicar = true;
    // "Aplicar a col." and, further on, the recalculation controls come and go with the text
    // and with the first live formula; their room stays, so that the row keeps its lines.
    if (formula_al_inicio) {
        en_linea_si_cabe(ancho_boton("Aplicar a col."));
        if (ImGui::Button("Aplicar a col.")) s.aplicar_a_columna = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Evalúa esta fórmula sobre todas las filas de la columna activa");
    } else {
        hueco(ancho_boton("Aplicar a col."));
    }
    en_linea_si_cabe(ancho_boton("Depurar (F9)"));
    if (ImGui::SmallButton("Depurar (F9)")) {
        s.depurar = app.barra_fx.texto_barra_fx;
        s.control_usado = true;
    }
    if (modo_formula) {
        en_linea_si_cabe(ancho_boton("Salir fx (Esc)"));
        if (ImGui::SmallButton("Salir fx (Esc)")) {
            s.salir_fx = true;
            if (ImGui::GetActiveID() == id) ImGui::ClearActiveID();
        }
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Sale del modo edición de fórmula para seleccionar otra celda normalmente");
    }
    ImGui::EndDisabled();

    separador_de_grupos();
    en_linea_si_cabe(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("Mantener fórmula").x);
    if (ImGui::Checkbox("Mantener fórmula", &app.barra_fx.mantener_formula)) s.control_usado = true;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "Si está marcado, guarda la fórmula viva en la celda/columna para recalcularse al editar otros datos; si "
            "se desmarca, guarda únicamente el valor calculado.");
    if (hay_formulas) {
        en_linea_si_cabe(ancho_boton("Recalcular"));
        if (ImGui::Button("Recalcular")) {
            s.recalcular = true;
            s.control_usado = true;
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Recalcula todas las fórmulas activas de la tabla");
        const char* texto_auto = app.recalculo_automatico ? "Auto: Sí" : "Auto: Manual";
        en_linea_si_cabe(ImGui::CalcTextSize(texto_auto).x);
        ImGui::AlignTextToFramePadding();
        if (ImGui::Selectable(texto_auto, app.recalculo_automatico, 0, ImGui::CalcTextSize(texto_auto))) {
            s.alternar_recalculo = true;
            s.control_usado = true;
        }
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Alterna recálculo automático al editar vs recálculo manual para máximo rendimiento");
    } else {
        hueco(ancho_boton("Recalcular"));
        hueco(ImGui::CalcTextSize("Auto: Manual").x);
    }

    // The insert row and the signature hint, while a formula is being edited.
    if (!(hay_celda && modo_formula && formulas::es_formula(app.barra_fx.texto_barra_fx))) return;
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo("Clic en columna o celda para insertar [Col]:", 12.0f, velto::EstiloFuente::Normal,
                        paleta.acento_secundario, false);
    en_linea_si_cabe(120.0f);
    // A thin scroll bar keeps the buttons and the bar within the strip's 24 points.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 7.0f);
    ImGui::BeginChild("##tira_insertar", ImVec2(0.0f, 24.0f), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    if (ImGui::SmallButton("N (fila)")) s.texto_a_insertar = std::string(1, 'N');
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Inserta N (número de fila 1, 2, 3...)");
    ImGui::SameLine();
    if (ImGui::SmallButton("[ANTERIOR]")) s.texto_a_insertar = "[ANTERIOR]";
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Inserta [ANTERIOR] (valor de la fila previa en esta columna)");
    for (std::size_t c = 0; c < encabezados.size(); ++c) {
        ImGui::SameLine();
        const std::string texto = "[" + encabezados[c] + "]";
        ImGui::PushID(static_cast<int>(c));
        if (velto::boton_pequeno_entero("columna", texto)) s.texto_a_insertar = texto;
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0.0f, 3.0f));
    mostrar_ayuda_firma_funcion(app.barra_fx.texto_barra_fx, s.cursor ? s.cursor : app.barra_fx.cursor_barra_fx, paleta);
}

}  // namespace tabro_ui
