// The "Laboratorio fx" tab: the function catalogue beside the test bench, where the lab
// formula is written, given column references, evaluated step by step on a row of the
// current table and injected into the flow as a node (requests applied after the tab).
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "rivel_ui/solicitudes.hpp"
#include "ui/listas_eleccion.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace rivel_ui {

namespace {

using velto::EstiloFuente;

// The gap between the two cards, taken off the width before it is halved and added again when the
// second card is placed.
constexpr float kEspacioColumnas = 12.0f;
// This width and the two below are used twice each: to ask the wrapping row for room and to size
// the widget. Both uses must agree, or the row would wrap at the wrong place.
constexpr float kAnchoCampoFila = 90.0f;
constexpr float kAnchoNombreColumna = 135.0f;
constexpr float kAnchoTipoColumna = 130.0f;
// The least height of the step list. When less is left, the card's own region scrolls instead of
// squeezing the list.
constexpr float kAltoMinimoPasos = 120.0f;

// The right edge of what the current window shows, as a screen x.
float borde_derecho() { return ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x; }

// A label that sits on the row of framed widgets it precedes.
void etiqueta_fila(velto::FilaEnvuelta& fila, const char* texto, float tam, const velto::PaletaSuite& paleta) {
    // The row is told the width before the text is drawn, so that it can choose between this line
    // and the next.
    fila.siguiente(velto::medir_texto(texto, tam).x);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(texto, tam, EstiloFuente::Normal, paleta.texto_suave, false);
}

// A card filling `tam`, its content in a region of its own that scrolls when it overflows.
template <class F>
void tarjeta_columna(const char* id, ImVec2 tam, const velto::PaletaSuite& paleta, F&& contenido) {
    // `tam` is the outer size: a card 300 wide with a margin of 10 holds a region of 280. The
    // frame already gives the margin, so the region has no padding, and its clear background lets
    // the card's fill show. Both settings stay in force while the content is drawn.
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const float margen = marco.margen_interior;
    velto::comenzar_marco(marco, tam);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, velto::kTransparente.vec4());
    // The floor of 1 matters because a child size of zero or less has another meaning for the
    // toolkit: it is measured from the room that is left.
    ImGui::BeginChild(id, ImVec2(std::max(tam.x - 2.0f * margen, 1.0f), std::max(tam.y - 2.0f * margen, 1.0f)), false);
    contenido();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    velto::terminar_marco();
}

void botones_columnas_laboratorio(std::string& formula, std::span<const std::string> columnas,
                                  const velto::PaletaSuite& paleta) {
    velto::FilaEnvuelta fila(borde_derecho());
    etiqueta_fila(fila, "Columnas:", 11.5f, paleta);
    // Only the first `kColumnasLaboratorio` columns get a button; a reference to a later one has
    // to be typed.
    for (std::size_t i = 0; i < std::min(columnas.size(), kColumnasLaboratorio); ++i) {
        const std::string texto = "[" + columnas[i] + "]";
        ImGui::PushID(static_cast<int>(i));
        // The reference goes to the end of the formula, wherever the caret was: "2*" and a click
        // on Precio give "2*[Precio]".
        if (velto::boton_pequeno_envuelto(fila, texto.c_str())) formula += texto;
        ImGui::PopID();
    }
}

// `evaluar` is raised on a click and otherwise left alone, so the caller must pass it in as false.
// The row number is stored in `app` at once.
void fila_depuracion_laboratorio(AppFlujos& app, std::size_t ultima_fila, velto::ColorRgba acento,
                                 const velto::PaletaSuite& paleta, bool& evaluar) {
    velto::FilaEnvuelta fila(borde_derecho());
    etiqueta_fila(fila, "Fila prueba:", 13.0f, paleta);
    // The field shows the row the evaluation reads; the stored row changes only when the
    // user changes the field.
    const ImU64 minimo = 0;
    const ImU64 maximo = ultima_fila;
    // With 50 stored and a table of 10 rows the field shows 9. The 50 is kept, and comes back when
    // a longer table is current.
    ImU64 mostrada = std::min<ImU64>(app.fila_laboratorio, maximo);
    fila.siguiente(kAnchoCampoFila);
    ImGui::SetNextItemWidth(kAnchoCampoFila);
    // At a speed of 0.25, four pixels of dragging move one row. The clamp flag applies the limits
    // to typed numbers as well as to dragging.
    if (ImGui::DragScalar("##rivel_fila_laboratorio", ImGuiDataType_U64, &mostrada, 0.25f, &minimo, &maximo, "%llu",
                          ImGuiSliderFlags_AlwaysClamp)) {
        app.fila_laboratorio = static_cast<std::size_t>(mostrada);
    }
    const char* depurar = "Depurar paso a paso";
    // The button's size is asked for beforehand, since the row must know its width before placing
    // it.
    fila.siguiente(velto::tamano_boton_icono_texto(ImGui::CalcTextSize(depurar)).x);
    if (velto::boton_icono_texto(icono_rivel(17), depurar, acento, paleta).clic) evaluar = true;
}

// The name and type of the column are edited in `app` directly, while the two buttons only report
// their clicks in `s`.
void inyectar_formula_como_nodo(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesPestanaLaboratorio& s) {
    const float derecha = borde_derecho();
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    // The fields and buttons wrap at the inner edge of the card: with the window's edge at 600 and
    // a margin of 10, at 590.
    const float limite = derecha - velto::marco_tarjeta(paleta).margen_interior;
    velto::texto_estilo("Inyectar al Diagrama como Nodo", 12.5f, EstiloFuente::Negrita, paleta.texto, false);
    {
        // The fields have a wrapping row of their own in this block. A second one is made after
        // it, so the buttons start on a new line.
        velto::FilaEnvuelta fila(limite);
        etiqueta_fila(fila, "Columna:", 13.0f, paleta);
        fila.siguiente(kAnchoNombreColumna);
        ImGui::SetNextItemWidth(kAnchoNombreColumna);
        ImGui::InputText("##rivel_columna_laboratorio", &app.columna_laboratorio);
        fila.siguiente(kAnchoTipoColumna);
        ImGui::SetNextItemWidth(kAnchoTipoColumna);
        if (ImGui::BeginCombo("##lab_tipo_col", etiqueta_opcion(kOpcionesTipoColumna, app.tipo_columna_laboratorio))) {
            (void)lista_tipos_columna(app.tipo_columna_laboratorio);
            // Needed only when the list is open, so it stays inside the condition.
            ImGui::EndCombo();
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    velto::FilaEnvuelta fila(limite);
    const char* columna = "+ Nodo Columna Calculada";
    const char* filtro = "+ Nodo Filtro Fórmula";
    fila.siguiente(velto::tamano_boton_icono_texto(ImGui::CalcTextSize(columna)).x);
    // Written in each frame, so it is true only in the frame of the click. The filter request
    // below works the same way.
    s.inyectar_columna = velto::boton_icono_texto(icono_rivel(15), columna, velto::kVioletaSuite, paleta).clic;
    fila.siguiente(velto::tamano_boton_icono_texto(ImGui::CalcTextSize(filtro)).x);
    s.inyectar_filtro = velto::boton_icono_texto(icono_rivel(33), filtro, velto::kAzulSuite, paleta).clic;
    velto::terminar_marco();
}

// The step's value at the right end of its title row, cut to the room left there; on a line
// of its own when the title leaves too little.
void valor_paso_depurador(const tabro::PasoDepuracion& paso, float derecha, const velto::PaletaSuite& paleta) {
    // A step holds either a value or an error text, and the two differ in size, face and colour.
    // It must be called right after the title is drawn, because it continues that line.
    const bool error = !paso.resultado.has_value();
    const std::string texto = error ? paso.resultado.error() : paso.resultado->texto_mostrado();
    const float tam = error ? 11.0f : 11.5f;
    const EstiloFuente estilo = error ? EstiloFuente::Normal : EstiloFuente::Mono;
    const velto::ColorRgba color = error ? velto::kRosaError : paleta.verde;
    constexpr float kHueco = 12.0f;
    constexpr float kMinimo = 60.0f;
    ImGui::SameLine(0.0f, kHueco);
    float izquierda = ImGui::GetCursorScreenPos().x;
    // With the right end at 400, a title ending at 350 leaves 38 after the gap, less than the 60
    // needed, so the value moves to the next line. A title ending at 300 leaves 88 and keeps it
    // beside.
    if (derecha - izquierda < kMinimo) {
        ImGui::NewLine();
        izquierda = ImGui::GetCursorScreenPos().x;
    }
    // Cutting, measuring and drawing use the same size and face; otherwise the text would not end
    // at the right edge.
    const std::string visible = velto::cortar_texto_a_ancho(texto, derecha - izquierda, tam, estilo);
    const float ancho = velto::medir_texto(visible, tam, estilo).x;
    // Aligned to the right, but not further left than the end of the title: with 312 on the left,
    // 400 on the right and a text of 50, it starts at 350.
    ImGui::SetCursorScreenPos(ImVec2(std::max(izquierda, derecha - ancho), ImGui::GetCursorScreenPos().y));
    velto::texto_estilo(visible, tam, estilo, color, false);
}

// One frame description serves all the steps and only its border changes, so the border colour is
// set for both outcomes on each turn.
void lista_pasos_depuracion(const tabro::ResultadoDepuracion& resultado, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 6.0f;
    marco.radio = 5.0f;
    marco.relleno = paleta.fondo_control;
    for (const tabro::PasoDepuracion& paso : resultado.pasos) {
        const bool error = !paso.resultado.has_value();
        marco.color_borde = error ? velto::kRojoSuite : paleta.borde;
        // The screen x where the value must end, inside the frame's margin of 6.
        const float derecha = borde_derecho() - marco.margen_interior;
        velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        velto::texto_estilo("Paso " + std::to_string(paso.numero) + " (Niv. " + std::to_string(paso.nivel) +
                                "): " + paso.titulo,
                            11.5f, EstiloFuente::Negrita, paleta.texto, false);
        valor_paso_depurador(paso, derecha, paleta);
        // The title row may have cut the value or the error; this line gives it without that cut,
        // and a value in its `a_texto` form.
        const std::string valor = error ? paso.resultado.error() : paso.resultado->a_texto();
        velto::texto_estilo("Subexpresión: " + paso.detalle + "  ->  " + valor, 11.0f, EstiloFuente::Mono,
                            paleta.texto_suave);
        velto::terminar_marco();
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
    }
}

}  // namespace

// The formula is edited in `app` directly, while evaluating and injecting are left as requests.
// The result shown below is the stored one, so editing the formula does not change it until
// another evaluation is stored.
void mostrar_banco_pruebas(AppFlujos& app, const velto::PaletaSuite& paleta, std::span<const std::string> columnas,
                           std::size_t ultima_fila, velto::ColorRgba acento, SolicitudesPestanaLaboratorio& s) {
    velto::texto_estilo("Banco de Pruebas y Depurador AST", 14.0f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Whole-pixel lines, as in the script editor, so that underscores stay visible.
    ImGui::PushFont(velto::fuente_suite(13.0f, EstiloFuente::Mono));
    // Three lines of text plus the padding above and below: 45 for a line of 13 and a padding of
    // 3. It is measured with the mono face pushed, since the line height depends on it.
    const float alto = 3.0f * ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().FramePadding.y;
    ImGui::InputTextMultiline("##rivel_formula_laboratorio", &app.formula_laboratorio,
                              ImVec2(ImGui::GetContentRegionAvail().x, alto));
    ImGui::PopFont();
    // No table, or one without headings, leaves out the row of column buttons.
    if (!columnas.empty()) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        botones_columnas_laboratorio(app.formula_laboratorio, columnas, paleta);
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    fila_depuracion_laboratorio(app, ultima_fila, acento, paleta, s.evaluar);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    inyectar_formula_como_nodo(app, paleta, s);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));

    // Until a result is stored, the bench ends with this hint.
    if (!app.resultado_laboratorio) {
        velto::texto_estilo("Presiona 'Depurar paso a paso' para inspeccionar cómo se evalúa cada subexpresión "
                            "sobre la fila seleccionada.",
                            12.0f, EstiloFuente::Normal, paleta.texto_suave);
        return;
    }
    const tabro::ResultadoDepuracion& resultado = *app.resultado_laboratorio;
    // The final outcome is kept apart from the steps. The steps are listed below in both cases, so
    // a failed formula can still be followed.
    if (resultado.resultado) {
        velto::texto_estilo("Resultado final: " + resultado.resultado->a_texto(), 13.0f, EstiloFuente::Negrita,
                            paleta.verde);
    } else {
        velto::texto_estilo("Error de evaluación: " + resultado.resultado.error(), 13.0f, EstiloFuente::Negrita,
                            velto::kRojoSuite);
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // Takes the height that is left, but at least 120. With only 40 left it overflows, and the
    // card around it scrolls.
    ImGui::BeginChild("##rivel_lab_pasos", ImVec2(0.0f, std::max(ImGui::GetContentRegionAvail().y, kAltoMinimoPasos)),
                      false);
    lista_pasos_depuracion(resultado, paleta);
    ImGui::EndChild();
}

// Looks up the table once and gives both cards half of the width. What the buttons ask for is
// returned, so the table is not replaced while its column names are in use.
SolicitudesPestanaLaboratorio mostrar_pestana_laboratorio(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesPestanaLaboratorio s;
    // The table the lab reads, looked up anew each frame.
    const tabro::TablaDatos* tabla = app.tabla_actual();
    // A view of the table's own headings, without a copy. It holds only while that table exists
    // and its headings are not changed.
    const std::span<const std::string> columnas =
        tabla ? std::span<const std::string>(tabla->encabezados) : std::span<const std::string>();
    // The last valid position: 249 for 250 rows. Without rows it is 0, because subtracting 1 from
    // an unsigned zero would wrap to a huge number.
    const std::size_t ultima_fila = tabla && !tabla->filas.empty() ? tabla->filas.size() - 1 : 0;
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    // A width of 812 less the gap of 12 gives two cards of 400. The floor of 1 keeps the sizes
    // positive in a very small window.
    const ImVec2 tam(std::max((disponible.x - kEspacioColumnas) * 0.5f, 1.0f), std::max(disponible.y, 1.0f));
    tarjeta_columna("##rivel_lab_catalogo", tam, paleta, [&] { mostrar_catalogo_formulas(app, paleta); });
    // Beside the first card, its top aligned with the first's.
    ImGui::SetCursorScreenPos(ImVec2(inicio.x + tam.x + kEspacioColumnas, inicio.y));
    tarjeta_columna("##rivel_lab_banco", tam, paleta,
                    [&] { mostrar_banco_pruebas(app, paleta, columnas, ultima_fila, kAcentoRivel, s); });
    return s;
}

}  // namespace rivel_ui
