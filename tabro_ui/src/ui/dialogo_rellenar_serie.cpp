// The fill-series dialog: a numeric series (start, step, prefix, zero padding) or a formula
// evaluated row by row over a range of one column. The boxes edit AppHoja's fields in place;
// the buttons, the column and the mode are requests (SolicitudesRelleno), and "Aplicar
// relleno" runs AppHoja::rellenar_serie after the window, whose failure stays on show in
// the dialog until a fill succeeds or the dialog closes.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

// Draws the fill dialog for the active table and gathers its clicks into one request. The dialog
// function checks that there is a table with columns, then contenido lays out target column, row
// range, mode and buttons, handing the middle part to modo_formula or modo_serie. Choices made in
// the frame are read back through the request before the stored fields, so the range warning and
// the mode shown already match the click. Closing wins over applying when the result is put
// together.
struct Preajuste {
    const char* boton;
    const char* formula;
};

constexpr Preajuste kPreajustes[] = {
    {"1, 2, 3... (=N)", "=N"},
    {"N + 1", "=N + 1"},
    {"Múltiplos (=N * 10)", "=N * 10"},
    {"=[ANTERIOR] + 1", "=[ANTERIOR] + 1"},
};

// The bottom buttons, kept apart from SolicitudesRelleno because the dialog still has to weigh
// them against Escape and the title bar before it asks for a fill.
struct PulsadoRelleno {
    bool aplicar = false;
    bool cancelar = false;
};

// Only the text box and the checkbox change the state directly. Presets and column buttons record
// s.formula or s.insertar, and their text reaches the box once the application has carried the
// request out.
void modo_formula(AppHoja& app, const std::vector<std::string>& encabezados, const velto::PaletaSuite& p,
                  SolicitudesRelleno& s) {
    velto::texto_estilo("Usa N para el número de fila (1..N) o [ANTERIOR] para el valor de la fila previa:",
                        ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.texto_suave, true);
    espacio_vertical(4.0f);
    bool primero = true;
    for (const Preajuste& pre : kPreajustes) {
        // The argument is the width the button will take, its text plus the frame padding on both
        // sides: 60 pixels of text with a padding of 4 make 68. The first button skips the call
        // and starts the row.
        if (!primero) en_linea_si_cabe(ImGui::CalcTextSize(pre.boton).x + 2.0f * ImGui::GetStyle().FramePadding.x);
        primero = false;
        if (ImGui::SmallButton(pre.boton)) s.formula = pre.formula;
    }
    espacio_vertical(6.0f);
    ImGui::SetNextItemWidth(470.0f);
    ImGui::InputTextWithHint("##formula_relleno", "=N + 1  o  =[Precio] * [Piezas]", &app.relleno.formula_relleno);
    espacio_vertical(4.0f);
    // The column buttons stay on one line however many there are and scroll sideways; the
    // scrollbar's own size is added to the height so that it does not cover them.
    ImGui::BeginChild("##insertar_columnas", ImVec2(470.0f, 24.0f + ImGui::GetStyle().ScrollbarSize), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Insertar:");
    for (std::size_t i = 0; i < encabezados.size(); ++i) {
        ImGui::SameLine();
        // The index keeps the ids distinct when two columns carry the same header.
        ImGui::PushID(static_cast<int>(i));
        const std::string referencia = "[" + encabezados[i] + "]";
        if (velto::boton_pequeno_entero("referencia", referencia)) s.insertar = referencia;
        ImGui::PopID();
    }
    ImGui::EndChild();
    espacio_vertical(6.0f);
    ImGui::Checkbox("Mantener fórmula activa (desmarca para guardar solo valores fijos)", &app.relleno.rellenar_mantener_formula);
}

void modo_serie(AppHoja& app, const velto::PaletaSuite& p) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Inicio:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    // The data type must match the double behind the pointer. The null limits leave the value
    // unbounded, and %.10g shows 1 as "1" without trailing zeros.
    ImGui::DragScalar("##rellenar_inicio", ImGuiDataType_Double, &app.relleno.rellenar_inicio, 0.5f, nullptr, nullptr, "%.10g");
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::TextUnformatted("Paso (incremento):");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::DragScalar("##rellenar_paso", ImGuiDataType_Double, &app.relleno.rellenar_paso, 0.5f, nullptr, nullptr, "%.10g");
    espacio_vertical(6.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Prefijo (opc.):");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110.0f);
    ImGui::InputTextWithHint("##rellenar_prefijo", "Ej. SKU- o FOL-", &app.relleno.rellenar_prefijo);
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::TextUnformatted("Ceros (dígitos):");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70.0f);
    const std::uint32_t min_ceros = 0;
    ImGui::DragScalar("##rellenar_ceros", ImGuiDataType_U32, &app.relleno.rellenar_ceros, 0.25f, &min_ceros,
                      &kCerosMaximosRelleno);
    espacio_vertical(8.0f);
    // DragScalar's limits hold while dragging but not for a value typed into the box, so the
    // maximum is applied again here for the preview.
    const std::string vista = vista_previa_serie(app.relleno.rellenar_inicio, app.relleno.rellenar_paso, app.relleno.rellenar_prefijo,
                                                 std::min(app.relleno.rellenar_ceros, kCerosMaximosRelleno));
    velto::texto_estilo(vista, ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.verde, true);
}

// Needs at least one header, since size() - 1 would wrap round on an empty list;
// dialogo_rellenar_serie returns before this call when the table has no columns.
PulsadoRelleno contenido(AppHoja& app, const std::vector<std::string>& encabezados, std::size_t filas,
                         const velto::PaletaSuite& p, SolicitudesRelleno& s) {
    PulsadoRelleno pulsado;
    // The stored index may come from a wider table: 5 with three headers shows column 2. The field
    // itself is not corrected here.
    const std::size_t columna = std::min(app.relleno.rellenar_columna, encabezados.size() - 1);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Columna destino:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    if (velto::combo_entero("##rellenar_col_destino", encabezados[columna])) {
        velto::cerrar_popup_con_escape();
        for (std::size_t i = 0; i < encabezados.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (velto::seleccionable_entero("columna", encabezados[i], i == columna)) s.columna = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    espacio_vertical(6.0f);
    // The row numbers and their limits go to DragScalar as pointers to 64-bit values, so a
    // narrower size_t would make it read and write past them.
    static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Desde fila:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::DragScalar("##rellenar_desde", ImGuiDataType_U64, &app.relleno.rellenar_desde, 0.25f, &kFilaMinimaRelleno,
                      &kFilaMaximaRelleno);
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::TextUnformatted("Hasta fila:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::DragScalar("##rellenar_hasta", ImGuiDataType_U64, &app.relleno.rellenar_hasta, 0.25f, &kFilaMinimaRelleno,
                      &kFilaMaximaRelleno);
    ImGui::SameLine();
    if (ImGui::SmallButton("1..100")) s.rango_inicial = true;
    // The warning for the range as it stands once the application brought it within limits.
    const std::size_t desde = std::clamp<std::size_t>(s.rango_inicial ? 1 : app.relleno.rellenar_desde, kFilaMinimaRelleno,
                                                      kFilaMaximaRelleno);
    // The start of the range is the lower bound here, so a reversed range collapses to one row: 50
    // to 20 counts as 50 to 50. In the frame of the "1..100" click the fixed numbers stand in for
    // the stored ones.
    const std::size_t hasta =
        std::clamp<std::size_t>(s.rango_inicial ? 100 : app.relleno.rellenar_hasta, desde, kFilaMaximaRelleno);
    if (auto aviso = aviso_filas_nuevas(hasta, filas))
        velto::texto_estilo(*aviso, ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.acento_secundario, true);
    espacio_vertical(8.0f);
    ImGui::Separator();
    if (ImGui::RadioButton("Serie automática", !app.relleno.rellenar_con_formula)) s.con_formula = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("Con fórmula (N, [ANTERIOR], ...)", app.relleno.rellenar_con_formula)) s.con_formula = true;
    ImGui::Separator();
    espacio_vertical(6.0f);
    // An unset con_formula means that neither radio button was clicked, and then the stored mode
    // decides.
    if (s.con_formula.value_or(app.relleno.rellenar_con_formula)) {
        modo_formula(app, encabezados, p, s);
    } else {
        modo_serie(app, p);
    }
    if (app.relleno.error_rellenar_serie) {
        espacio_vertical(6.0f);
        velto::texto_estilo(*app.relleno.error_rellenar_serie, ImGui::GetFontSize(), velto::EstiloFuente::Normal,
                            velto::kRojoSuite, true);
    }
    espacio_vertical(10.0f);
    ImGui::Separator();
    espacio_vertical(6.0f);
    // Three colours and the bold font apply to "Aplicar relleno" alone; both stacks must be popped
    // in full before "Cancelar" is drawn.
    ImGui::PushStyleColor(ImGuiCol_Button, p.acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, p.azul_claro.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    pulsado.aplicar = ImGui::Button("Aplicar relleno");
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
    ImGui::SameLine();
    pulsado.cancelar = ImGui::Button("Cancelar");
    return pulsado;
}

}  // namespace

// Shows the first four terms, each worked out from its position and not from the previous one:
// start 10 and step 5 give 10, 15, 20 and 25 before the prefix and the padding are applied.
std::string vista_previa_serie(double inicio, double paso, std::string_view prefijo, std::uint32_t ceros) {
    std::string texto = "Vista previa: ";
    for (int k = 0; k < 4; ++k) {
        texto += texto_serie_numerica(inicio + k * paso, prefijo, ceros);
        texto += ", ";
    }
    return texto + "...";
}

std::optional<std::string> aviso_filas_nuevas(std::size_t hasta, std::size_t filas) {
    // Returning here also protects the subtraction below, which is unsigned. With 40 rows and a
    // range up to 100 the message announces 60 new ones.
    if (hasta <= filas) return std::nullopt;
    return "Se agregarán " + std::to_string(hasta - filas) + " fila(s) nuevas automáticamente al final (actual: " +
           std::to_string(filas) + ").";
}

SolicitudesDialogos dialogo_rellenar_serie(AppHoja& app, const velto::PaletaSuite& p) {
    SolicitudesDialogos s;
    // The table can go away while the dialog is open; it then asks to close without drawing a
    // window.
    if (!app.tabla_activa || app.tabla_activa->columnas() == 0) {
        s.cerrar = DialogoHoja::RellenarSerie;
        return s;
    }
    const std::vector<std::string> encabezados = app.tabla_activa->encabezados;
    const std::size_t filas = app.tabla_activa->filas.size();
    bool abierta = true;
    centrar_siguiente_ventana();
    // Zero height makes the window fit its content again in each frame, so it follows the change
    // of mode and the appearance of an error.
    ImGui::SetNextWindowSize(ImVec2(510.0f, 0.0f), ImGuiCond_Always);
    ImGui::Begin("Rellenar serie o fórmula", &abierta,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    const bool escape = escape_en_dialogo();
    SolicitudesRelleno relleno;
    const PulsadoRelleno pulsado = contenido(app, encabezados, filas, p, relleno);
    ImGui::End();
    // Passed on in both outcomes, so the frame's other choices are not lost when the dialog
    // closes.
    s.relleno = std::move(relleno);
    // Closing is tested first, so a frame with both a close and an "Aplicar relleno" does not fill
    // anything.
    if (pulsado.cancelar || escape || !abierta) {
        s.cerrar = DialogoHoja::RellenarSerie;
    } else {
        s.aplicar_relleno = pulsado.aplicar;
    }
    return s;
}

}  // namespace tabro_ui
