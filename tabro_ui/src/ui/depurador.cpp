// The step debugger view, the second mode of the dictionary window: the formula and its
// evaluation row, the outcome, the detail of one step and the whole reduction history.
// The shown step is the view's own; the analysis and the hand-off to the formula bar go to
// the dictionary window's requests.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

// The value and the error exclude each other: the value is read only when the result holds one,
// and error() only when it does not.
std::string texto_resultado_paso(const tabro::ResultadoPaso& r) {
    return r ? r->a_texto() : "ERROR: " + r.error();
}

using velto::espacio;

}  // namespace

// Reads the overall result, not the last step's, and the view picks the text colour by the same
// condition.
std::string texto_desenlace_depuracion(const tabro::ResultadoDepuracion& r) {
    return r.resultado ? "Resultado final: " + r.resultado->a_texto() : "Error detectado: " + r.resultado.error();
}

// An error step takes precedence over the end of the trace; without steps or an error step there
// is no button. The view picks the target in the same order, so change both together. That order
// also keeps its n - 1 valid, because the button then exists only when there are steps.
std::optional<std::string> boton_salto_depuracion(const tabro::ResultadoDepuracion& r) {
    if (r.paso_error) return "Ir al paso del error";
    if (!r.pasos.empty()) return "Ir al resultado final";
    return std::nullopt;
}

// A step at level 2 with number 3 and title T becomes four spaces, then "3. T  ->  " and its
// result, then the expression in brackets. Indentation stops growing at level 5, ten spaces.
std::string linea_historial_depuracion(const tabro::PasoDepuracion& p) {
    std::string l;
    for (std::size_t i = 0; i < std::min<std::size_t>(p.nivel, 5); ++i) l += "  ";
    l += std::to_string(p.numero) + ". " + p.titulo + "  ->  " + texto_resultado_paso(p.resultado) +
         "   [Expresión: " + p.expresion + "]";
    return l;
}

// The formula and the global mode are edited in place, while the row, the step, the analysis and
// the hand-off are asked for through s. The view evaluates nothing itself: everything from the
// navigation down is drawn from the stored estado_depurador.
void mostrar_vista_depurador(AppHoja& app, const velto::PaletaSuite& c, SolicitudesDiccionario& s) {
    ImGui::PushTextWrapPos(0.0f);
    velto::texto_estilo("Evalúa cualquier fórmula compleja subexpresión por subexpresión para ver qué valores toma en "
                        "cada paso y localizar exactamente dónde ocurre un error.",
                        12.0f, EstiloFuente::Normal, c.texto_suave);
    ImGui::PopTextWrapPos();
    espacio(6.0f);
    std::optional<std::size_t> cursor;
    // Follows the window width but never drops below 260: with 700 pixels available the field gets
    // 692, with 200 it gets 260.
    entrada_con_cursor("##formula_depurador", "Ej. =SI([Cantidad] > 0, REDONDEAR([Precio] / [Cantidad], 2), 0)",
                       app.herramientas_formula.formula_depurador, std::max(ImGui::GetContentRegionAvail().x - 8.0f, 260.0f), cursor);
    mostrar_ayuda_firma_funcion(app.herramientas_formula.formula_depurador, cursor, c);
    espacio(6.0f);

    ImGui::Checkbox("Evaluar como KPI global (sin fila)", &app.herramientas_formula.modo_global_depurador);
    // A global evaluation has no row, so the row controls are hidden; the stored row is not
    // cleared.
    if (!app.herramientas_formula.modo_global_depurador) {
        ImGui::SameLine();
        ImGui::TextUnformatted("Fila a depurar:");
        ImGui::SameLine();
        // Capped at 2^30 before narrowing to int, so that a huge count cannot turn negative.
        const int filas = app.tabla_activa ? static_cast<int>(std::min<std::size_t>(app.tabla_activa->filas.size(), 1u << 30)) : 0;
        // Shown counting from 1 while the stored row counts from 0: row 0 appears as 1, and the
        // request below subtracts the 1 again. The cap leaves room for the addition.
        int mostrada = static_cast<int>(std::min<std::size_t>(app.herramientas_formula.fila_depurador, 1u << 30)) + 1;
        ImGui::SetNextItemWidth(90.0f);
        // With no table or no rows the range becomes 1 to 1 instead of an inverted one.
        // AlwaysClamp applies the range to typed numbers too, not just to dragging.
        if (ImGui::DragInt("##fila_depurador", &mostrada, 0.25f, 1, std::max(filas, 1), "%d", ImGuiSliderFlags_AlwaysClamp))
            s.fila = static_cast<std::size_t>(std::max(mostrada - 1, 0));
        if (app.seleccion.celda_seleccionada) {
            ImGui::SameLine();
            // Only the label adds 1; the request carries the row index as selected.
            const std::string usar = "Usar fila activa (" + std::to_string(app.seleccion.celda_seleccionada->first + 1) + ")";
            if (ImGui::SmallButton(usar.c_str())) s.fila = app.seleccion.celda_seleccionada->first;
        }
    }
    ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Paso, "Analizar pasos", velto::kGlifoDepurar, c).clic)
        s.analizar_pasos = true;
    ImGui::SameLine();
    if (velto::boton_icono_texto_estilo(velto::IconoSuite::Fx, "Usar en barra fx", true, c.acento, c).clic)
        s.a_barra_fx = app.herramientas_formula.formula_depurador;
    espacio(8.0f);
    ImGui::Separator();
    espacio(6.0f);

    // Without a stored analysis only the hint is drawn. The return is required, since the code
    // below dereferences the state.
    if (!app.herramientas_formula.estado_depurador) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(c.texto_suave.vec4(), "%s",
                           "Escribe una fórmula y haz clic en 'Analizar pasos' para inspeccionar la traza de ejecución.");
        ImGui::PopTextWrapPos();
        return;
    }
    const tabro::ResultadoDepuracion& r = *app.herramientas_formula.estado_depurador;
    const std::size_t n = r.pasos.size();
    // 7. Navigation and outcome.
    // The step shown below is the one a button chose in this frame.
    const std::size_t actual = app.herramientas_formula.paso_depurador;
    // On the first step this also keeps the unsigned actual - 1 from wrapping around to a huge
    // index.
    ImGui::BeginDisabled(actual == 0);
    if (ImGui::Button("< Paso anterior")) s.paso = actual - 1;
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Written as an addition because n - 1 would wrap when there are no steps. With five steps,
    // index 4 gives 5 >= 5 and the button is disabled.
    ImGui::BeginDisabled(actual + 1 >= n);
    if (ImGui::Button("Siguiente paso >")) s.paso = actual + 1;
    ImGui::EndDisabled();
    if (const std::optional<std::string> salto = boton_salto_depuracion(r)) {
        ImGui::SameLine();
        if (ImGui::Button(salto->c_str())) s.paso = r.paso_error ? *r.paso_error : n - 1;
    }
    // Only the buttons above count here. A click in the history comes after the detail has been
    // drawn, so the detail cannot reflect it in the same frame.
    const std::size_t paso = s.paso.value_or(actual);
    ImGui::SameLine();
    ImGui::TextColored(c.borde.vec4(), "|");
    ImGui::SameLine();
    ImGui::PushTextWrapPos(0.0f);
    velto::texto_estilo(texto_desenlace_depuracion(r), 13.0f, EstiloFuente::Negrita, r.resultado ? c.verde : c.ambar);
    ImGui::PopTextWrapPos();

    // 8. Detail of the current step.
    espacio(6.0f);
    // An empty trace, or an index beyond its end, draws no card; the history below is still shown.
    if (paso < n) {
        const tabro::PasoDepuracion& p = r.pasos[paso];
        const velto::ColorRgba color = p.resultado ? c.acento : c.ambar;
        velto::MarcoTarjeta m;
        m.margen_interior = 10.0f;
        m.radio = 5.0f;
        m.relleno = c.fondo_control;
        m.color_borde = color;
        // This is the width for text; the frame adds the 10 pixel margin on both sides. With 620
        // available the text gets 600 and the frame 620, and the frame is never narrower than 220.
        const float ancho = std::max(ImGui::GetContentRegionAvail().x - 20.0f, 200.0f);
        velto::comenzar_marco(m, ImVec2(ancho + 20.0f, 0.0f));
        // Wrap positions are window coordinates, so the text width is added to the cursor inside
        // the frame.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho);
        velto::texto_estilo("Paso " + std::to_string(p.numero) + " de " + std::to_string(n), 13.0f, EstiloFuente::Negrita,
                            color, false);
        ImGui::SameLine();
        ImGui::TextColored(c.borde.vec4(), "|");
        ImGui::SameLine();
        velto::texto_estilo(p.titulo, 13.0f, EstiloFuente::Negrita, c.texto);
        espacio(4.0f);
        velto::texto_estilo("Subexpresión evaluada:  " + p.detalle, 12.0f, EstiloFuente::Mono, c.texto_suave);
        velto::texto_estilo("Fórmula reducida:       " + p.expresion, 12.5f, EstiloFuente::Mono, c.texto);
        if (p.resultado) {
            velto::texto_estilo("Valor obtenido:         " + p.resultado->a_texto(), 12.5f, EstiloFuente::Mono, c.verde);
        } else {
            velto::texto_estilo("Falla en este paso:     " + p.resultado.error(), 12.5f, EstiloFuente::Mono, c.ambar);
        }
        ImGui::PopTextWrapPos();
        velto::terminar_marco();
    }
    // 9-10. History.
    espacio(8.0f);
    velto::texto_estilo("Historial completo de reducción:", 13.0f, EstiloFuente::Negrita, c.texto, false);
    // Takes the remaining height less 12 pixels, but at least 150. The horizontal scrollbar is
    // there because history lines are not wrapped.
    ImGui::BeginChild("##historial_depurador", ImVec2(0.0f, std::max(ImGui::GetContentRegionAvail().y - 12.0f, 150.0f)),
                      true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushFont(velto::fuente_suite(11.5f, EstiloFuente::Mono));
    for (std::size_t i = 0; i < n; ++i) {
        const tabro::PasoDepuracion& p = r.pasos[i];
        ImGui::PushID(static_cast<int>(i));
        // Push and pop test the same condition, so the style stack stays balanced for failed and
        // successful steps alike.
        if (!p.resultado) ImGui::PushStyleColor(ImGuiCol_Text, c.ambar.vec4());
        // The index pushed above separates the rows, which all use the id "paso".
        if (velto::seleccionable_entero("paso", linea_historial_depuracion(p), paso == i)) s.paso = i;
        if (!p.resultado) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::PopFont();
    // ImGui requires EndChild whether or not the child is visible, so BeginChild's result is not
    // consulted.
    ImGui::EndChild();
}

}  // namespace tabro_ui
