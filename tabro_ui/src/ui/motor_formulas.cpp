// The formula-engine window: a KPI formula evaluated once over the whole table, and the
// calculated column of the main table, with insert buttons and hand-offs to the formula
// bar, the dictionary and the debugger. Its requests go back to the frame, which hands
// them to the application after the window.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <span>

#include "ui/analisis.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

using velto::espacio;

// Draws two formula editors in one window, a KPI over the table and a calculated column, and
// evaluates nothing itself: each press is noted in SolicitudesMotorFormulas.
// mostrar_ventana_motor_formulas places the window, takes the headers of the active table and
// draws the content only when Begin reports it visible. The text fields write straight to
// app.herramientas_formula, so a button drawn after a field hands over the text as edited in the
// same frame. The column, alias and template buttons all feed the calculated column's formula, not
// the KPI's.
void contenido_motor(AppHoja& app, const velto::PaletaSuite& c, std::span<const std::string> columnas,
                     SolicitudesMotorFormulas& s) {
    // 1. Header row.
    ImGui::TextColored(c.texto_suave.vec4(), "Evaluación de KPI global y columnas calculadas");
    const char* boton = app.herramientas_formula.motor_formulas_maximizado ? "Ventana flotante" : "Pantalla completa";
    const float ancho_boton = ImGui::CalcTextSize(boton).x + 2.0f * ImGui::GetStyle().FramePadding.x;
    // The button's width is its text plus the padding on both sides. With the content ending at
    // 600, a text of 100 and a padding of 4, the button starts at 492 and ends flush with the
    // edge.
    a_la_derecha(ImGui::GetWindowContentRegionMax().x - ancho_boton);
    if (ImGui::SmallButton(boton)) s.alternar_pantalla_completa = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Alternar entre ventana flotante y pantalla completa");
    ImGui::Separator();
    // A child of size zero fills the rest of the window, so the header row stays in place while
    // the body scrolls.
    ImGui::BeginChild("##cuerpo_motor", ImVec2(0.0f, 0.0f), false);
    // 3-6. KPI.
    velto::texto_estilo("Evaluar fórmula KPI / agregada", 14.0f, EstiloFuente::Negrita, c.texto, false);
    std::optional<std::size_t> cursor_kpi;
    // The field leaves 210 pixels for the buttons beside it, within 180 to 520: 600 available
    // gives 390, 300 gives 180 and 900 gives 520.
    entrada_con_cursor("##formula_kpi", "Ej. = SUMA([Precio]) / CONTAR([SKU])", app.herramientas_formula.formula_kpi_ventana,
                       std::clamp(ImGui::GetContentRegionAvail().x - 210.0f, 180.0f, 520.0f), cursor_kpi);
    ImGui::SameLine();
    if (ImGui::Button("Evaluar")) s.evaluar = true;
    if (boton_en_fila("Usar en fx")) s.a_barra_fx = app.herramientas_formula.formula_kpi_ventana;
    if (boton_en_fila("Depurar")) s.depurar = app.herramientas_formula.formula_kpi_ventana;
    // The cursor position comes from the field drawn above and stays empty if that call did not
    // set it, so the field has to be drawn first.
    mostrar_ayuda_firma_funcion(app.herramientas_formula.formula_kpi_ventana, cursor_kpi, c);
    // There are two levels here: the outer one is empty until there is a result to show, and the
    // inner one holds either the value or the error text.
    if (app.herramientas_formula.resultado_ventana_formula) {
        // TextColored does not wrap by itself; a wrap position of zero breaks long results and
        // errors at the window's edge. The push needs its pop on both branches.
        ImGui::PushTextWrapPos(0.0f);
        if (*app.herramientas_formula.resultado_ventana_formula) {
            ImGui::TextColored(c.verde.vec4(), "Resultado: %s", app.herramientas_formula.resultado_ventana_formula->value().c_str());
        } else {
            ImGui::TextColored(c.ambar.vec4(), "Error: %s", app.herramientas_formula.resultado_ventana_formula->error().c_str());
        }
        ImGui::PopTextWrapPos();
    }
    espacio(10.0f);
    ImGui::Separator();
    espacio(6.0f);
    // 8-10. Calculated column.
    velto::texto_estilo("Crear / actualizar columna calculada", 14.0f, EstiloFuente::Negrita, c.texto, false);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Columna:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    ImGui::InputText("##nombre_columna_motor", &app.herramientas_formula.nombre_columna_calculada);
    ImGui::SameLine();
    ImGui::TextUnformatted("Tipo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::BeginCombo("##flotante_formula_tipo", tabro::nombre_visible(app.herramientas_formula.tipo_columna_calculada).data())) {
        // The choice goes to the request, so the combo goes on showing the stored type until the
        // application has applied it.
        for (const tabro::TipoColumna t : tabro::kTiposColumna)
            if (ImGui::Selectable(tabro::nombre_visible(t).data(), t == app.herramientas_formula.tipo_columna_calculada)) s.tipo_columna = t;
        velto::cerrar_popup_con_escape();
        ImGui::EndCombo();
    }
    espacio(4.0f);
    std::optional<std::size_t> cursor_columna;
    // Takes the available width less 12 pixels, but at least 240: 500 gives 488, while 200 still
    // gives 240.
    entrada_con_cursor("##formula_columna_motor", "Ej. = REDONDEAR([Cantidad] * [Precio], 2)", app.herramientas_formula.formula_columna_calculada,
                       std::max(ImGui::GetContentRegionAvail().x - 12.0f, 240.0f), cursor_columna);
    mostrar_ayuda_firma_funcion(app.herramientas_formula.formula_columna_calculada, cursor_columna, c);
    espacio(6.0f);
    // 11. Columns.
    if (!columnas.empty()) {
        velto::texto_estilo("Columnas:", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
        // At most the first twelve columns get a button, which bounds the row on wide tables; the
        // others can still be typed into the formula.
        for (std::size_t k = 0; k < columnas.size() && k < 12; ++k) {
            ImGui::PushID(static_cast<int>(k));
            // The header goes in square brackets, the form in which the example formulas above
            // refer to a column.
            const std::string b = "[" + columnas[k] + "]";
            if (boton_en_fila(b, "columna")) s.insertar_en_columna = b;
            ImGui::PopID();
        }
    }
    // 12. Lookups.
    espacio(4.0f);
    velto::texto_estilo("Cruces:", 11.5f, EstiloFuente::Normal, c.texto_suave, false);
    for (std::size_t k = 0; k < app.cruces.tablas_enlazadas.size(); ++k) {
        // Starting at 1000 keeps these ids apart from those of the column buttons, which run from
        // 0 to 11.
        ImGui::PushID(static_cast<int>(1000 + k));
        // An alias is inserted in double quotes, unlike a column name, which goes in brackets.
        const std::string b = "\"" + app.cruces.tablas_enlazadas[k].alias + "\"";
        if (boton_en_fila(b, "alias")) s.insertar_en_columna = b;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Insertar alias enlazado");
        ImGui::PopID();
    }
    const std::pair<const char*, std::string_view> plantillas[] = {
        {"BUSCARX", kPlantillaBuscarx}, {"EXISTE_EN", kPlantillaExisteEn}, {"SUMA_EN", kPlantillaSumaEn}};
    for (const auto& [etiqueta, texto] : plantillas)
        if (boton_en_fila(etiqueta)) s.insertar_en_columna = std::string(texto);
    if (boton_en_fila("Multi-Tabla...")) s.abrir_multitabla = true;
    // 13. Actions.
    espacio(8.0f);
    if (ImGui::Button("Aplicar columna calculada")) s.aplicar_columna = true;
    ImGui::SameLine();
    // Fills the same request field as the KPI's own hand-off button, here with the column's
    // formula.
    if (velto::boton_icono_texto_estilo(velto::IconoSuite::Fx, "Usar en barra fx", true, c.acento, c).clic)
        s.a_barra_fx = app.herramientas_formula.formula_columna_calculada;
    // The next button stays on this line only if 150 pixels are left; otherwise it starts a new
    // one.
    if (cabe_en_fila(150.0f)) ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::FxAlterno, "Diccionario fx", velto::kGlifoDiccionario, c).clic)
        s.diccionario = VentanaDiccionario::Diccionario;
    if (cabe_en_fila(170.0f)) ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Paso, "Depurar paso a paso", velto::kGlifoDepurar, c).clic)
        s.depurar = app.herramientas_formula.formula_columna_calculada;
    ImGui::EndChild();
}

}  // namespace

// The close cross clears the open flag directly through Begin, so closing needs no request. While
// the flag is off, an empty record comes back and nothing is drawn.
SolicitudesMotorFormulas mostrar_ventana_motor_formulas(AppHoja& app, const velto::PaletaSuite& c) {
    SolicitudesMotorFormulas s;
    if (!app.herramientas_formula.ventana_motor_formulas_abierta) return s;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
    if (app.herramientas_formula.motor_formulas_maximizado) {
        // Without a condition the place and size are set in every frame, so the window follows the
        // program's window. A margin of 8 on each side takes 16 off: a work area of 1920 by 1040
        // gives 1904 by 1024.
        ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8.0f, vp->WorkPos.y + 8.0f));
        ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x - 16.0f, vp->WorkSize.y - 16.0f));
        flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
    } else {
        const GeometriaFlotante g = geometria_flotante(vp->WorkPos, vp->WorkSize, kMinMotorFormulas, kMaxMotorFormulas);
        // FirstUseEver applies these defaults only when ImGui has no stored state for the window,
        // so a place or size chosen by the user is kept.
        ImGui::SetNextWindowPos(g.pos_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(g.tam_defecto, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSizeConstraints(g.tam_minimo, g.tam_maximo);
    }
    // Without an active table the span stays empty and the column buttons are left out. It views
    // the table's own headers without copying, so they must not change while the content is drawn.
    std::span<const std::string> columnas;
    if (app.tabla_activa) columnas = app.tabla_activa->encabezados;
    // ImGui takes the id from the part after ###, so the two modes are two windows with their own
    // place and size. Leaving full screen thus brings back the floating geometry.
    const char* titulo = app.herramientas_formula.motor_formulas_maximizado ? "Motor de Fórmulas y Columnas Calculadas###motor_max"
                                                       : "Motor de Fórmulas y Columnas Calculadas###motor";
    // End is needed even when Begin returns false, as it does for a window that is clipped away.
    if (ImGui::Begin(titulo, &app.herramientas_formula.ventana_motor_formulas_abierta, flags)) contenido_motor(app, c, columnas, s);
    ImGui::End();
    return s;
}

}  // namespace tabro_ui
