// The data-plan editor: three cards over one PlanDatosVanta (columns to use, cleaning rules,
// calculated metrics). Edits change the plan in place; "Quitar" buttons remove their element
// after the whole list is drawn.
#include "ui/editor_plan.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "tabro_core/texto.hpp"
#include "ui/desplegable_local.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

// Lets the user shape a data plan before charting, with the plan and the editor's own state passed
// in and changed in place. The state holds half-made input, such as the column and values of an
// exclusion or the operands of a metric, which reaches the plan only through the add buttons;
// checkboxes and the zero filter write to the plan at once. Each frame first fills the empty
// choices from the table's headers, then draws the cards. The helpers after the anonymous
// namespace do the matching, parsing and labelling without drawing. Key words like these guess a
// column's role, the earlier ones taking precedence.
constexpr std::array<std::string_view, 4> kClavesVenta = {"venta", "ingreso", "importe", "total"};
constexpr std::array<std::string_view, 4> kClavesCosto = {"costo", "costos", "gasto", "compra"};
// Key words must be lower case, as they are searched inside lowered headers. A part of the header
// is enough: "unitario" finds "Precio Unitario".
constexpr std::array<std::string_view, 2> kClavesPrecio = {"precio", "unitario"};
constexpr std::array<std::string_view, 4> kClavesCantidad = {"unidad", "cantidad", "piezas", "qty"};

// Serves both as entry 0 of the zero-filter list and as its closed face when the plan has no such
// filter.
constexpr std::string_view kSinFiltroCeros = "(No filtrar ceros)";

// A small button: the label one step smaller than the body text.
bool boton_pequeno(const char* etiqueta) {
    ImGui::PushFont(velto::fuente_suite(11.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 2.0f));
    const bool r = ImGui::Button(etiqueta);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    return r;
}

// A button with white text on the accent.
bool boton_acento_de_tamano(const char* etiqueta, velto::ColorRgba acento, float tam) {
    // Hover gets the same accent as rest, so the button does not change under the pointer; the
    // pressed colour stays the theme's. The count popped below must match these three pushes.
    ImGui::PushStyleColor(ImGuiCol_Button, acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, acento.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(tam));
    const bool r = ImGui::Button(etiqueta);
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
    return r;
}

// Keeps the next item on the row while it fits, else starts a new row.
// `derecha`: the screen x where the card's content ends.
void mismo_renglon_si_cabe(float ancho_siguiente, float derecha) {
    // Measures from the last drawn item, so it must be called right after the item on the left.
    // With that item ending at 300, a gap of 8 and a next width of 160, the end is 468: it stays
    // on the row if `derecha` is 468 or more.
    const float fin = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ancho_siguiente;
    if (fin <= derecha) ImGui::SameLine();
}

// A button's width with its whole label, "##" and all.
float ancho_boton_entero(const char* etiqueta) {
    return ImGui::CalcTextSize(etiqueta).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

void titulo_tarjeta(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
}

// The plan stores the excluded names, not the included ones, so a column the plan has never seen
// starts ticked. The count in the title is made before the buttons act and catches up in the next
// frame.
void tarjeta_columnas(const tabro::TablaDatos& tabla, vanta::PlanDatosVanta& plan, const velto::PaletaSuite& paleta,
                      float derecha) {
    const std::string titulo = titulo_columnas_plan(plan, tabla.encabezados);
    velto::texto_estilo(titulo, 13.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    // "Incluir todas" at the right end, "Solo clave" to its left.
    const float y = ImGui::GetItemRectMin().y;
    // Font and padding are pushed here rather than through boton_pequeno so that the widths are
    // measured with the same settings the buttons are drawn with.
    ImGui::PushFont(velto::fuente_suite(11.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 2.0f));
    velto::DesdeLaDerecha fila(derecha, y);
    fila.siguiente(ancho_boton_entero("Incluir todas"));
    // Empties the whole set, including names that are not headers of this table.
    if (ImGui::Button("Incluir todas")) plan.columnas_excluidas.clear();
    fila.siguiente(ancho_boton_entero("Solo clave"));
    if (ImGui::Button("Solo clave")) plan.columnas_excluidas = columnas_solo_clave(tabla);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) {
        const std::string& encabezado = tabla.encabezados[c];
        const std::string etiqueta = etiqueta_columna_plan(tabla, c);
        bool incluida = !plan.columnas_excluidas.contains(encabezado);
        // A checkbox is a square of the frame's height, the inner gap and its label; the sum
        // decides whether it still fits on the row.
        const float ancho =
            ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(etiqueta.c_str()).x;
        if (c > 0) mismo_renglon_si_cabe(ancho, derecha);
        // The position keeps the widget IDs of equal labels apart. The exclusion goes by name,
        // though, so two columns with the same header are ticked and unticked together.
        ImGui::PushID(static_cast<int>(c));
        if (ImGui::Checkbox(etiqueta.c_str(), &incluida)) {
            // The checkbox has already flipped `incluida`, so it holds the new state here.
            if (incluida) {
                plan.columnas_excluidas.erase(encabezado);
            } else {
                plan.columnas_excluidas.insert(encabezado);
            }
        }
        ImGui::PopID();
    }
}

void tarjeta_limpieza(const tabro::TablaDatos& tabla, vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado,
                      const velto::PaletaSuite& paleta, std::string_view id, float derecha) {
    titulo_tarjeta("2. Reglas de limpieza básica antes de graficar", paleta);
    ImGui::Checkbox("Descartar filas completamente vacías", &plan.descartar_filas_vacias);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Descartar filas con valor <= 0 en:");
    ImGui::SameLine();
    {
        // Entry 0 means no filter, which shifts each header one place: header 2 is option 3. The
        // conversions below depend on that shift.
        std::vector<std::string> opciones{std::string(kSinFiltroCeros)};
        opciones.insert(opciones.end(), tabla.encabezados.begin(), tabla.encabezados.end());
        // Searches past entry 0 and adds the 1 back. If the plan names a column the table lacks,
        // no entry is marked, yet the closed face still shows the saved name, so the setting stays
        // visible.
        const std::optional<std::size_t> actual =
            plan.descartar_ceros_en ? indice_de<std::string>(std::span(opciones).subspan(1), *plan.descartar_ceros_en)
                                          .transform([](std::size_t i) { return i + 1; })
                                    : std::optional<std::size_t>(0);
        const std::string cara = plan.descartar_ceros_en.value_or(std::string(kSinFiltroCeros));
        if (auto e = desplegable_editor<std::string>({id, "ceros_col"}, cara, opciones, actual, 200.0f)) {
            if (*e == 0) {
                plan.descartar_ceros_en.reset();
            } else {
                plan.descartar_ceros_en = opciones[*e];
            }
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Excluir valores específicos en:");
    mismo_renglon_si_cabe(160.0f, derecha);
    if (auto e = desplegable_editor<std::string>({id, "excl_col"}, estado.columna_exclusion, tabla.encabezados,
                                                 indice_de<std::string>(tabla.encabezados, estado.columna_exclusion),
                                                 160.0f)) {
        // This list has no extra first entry, so the chosen index is a header index without any
        // shift.
        estado.columna_exclusion = tabla.encabezados[*e];
    }
    mismo_renglon_si_cabe(150.0f, derecha);
    ImGui::SetNextItemWidth(150.0f);
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::InputTextWithHint("##valores_exclusion", "Ej. Cancelado, Prueba", &estado.valores_exclusion);
    ImGui::PopID();
    mismo_renglon_si_cabe(ancho_boton_entero("Agregar exclusión"), derecha);
    // The result is not needed: when there is nothing to add, the plan and the typed text stay as
    // they were.
    if (boton_pequeno("Agregar exclusión")) agregar_exclusion(plan, estado);

    // Holds the position until the loop ends, because erasing inside it would shift the later
    // rules and leave `regla` pointing at the wrong one or past the end.
    std::optional<std::size_t> quitar;
    ImGui::PushID("reglas");
    for (std::size_t i = 0; i < plan.exclusiones_categoria.size(); ++i) {
        const vanta::ReglaExclusionCategoria& regla = plan.exclusiones_categoria[i];
        // A rule without values has no row, but it still counts in `i`, so the position noted by a
        // button is the real one in the plan.
        if (regla.valores_excluidos.empty()) continue;
        ImGui::PushID(static_cast<int>(i));
        velto::texto_estilo(texto_regla_exclusion(regla), 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave,
                            false);
        ImGui::SameLine();
        if (boton_pequeno("Quitar")) quitar = i;
        ImGui::PopID();
    }
    ImGui::PopID();
    if (quitar) plan.exclusiones_categoria.erase(plan.exclusiones_categoria.begin() + static_cast<long>(*quitar));
}

void tarjeta_calculadas(const tabro::TablaDatos& tabla, vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado,
                        const velto::PaletaSuite& paleta, velto::ColorRgba acento, std::string_view id, float derecha) {
    titulo_tarjeta("3. Métricas Calculadas (sin abrir Velto Tabro)", paleta);
    // Keeps the first preset from being placed beside the card's title.
    bool primero = true;
    // The presets are rebuilt from the headers each frame, and the list lives until the loop ends.
    // The reference is not const so that a clicked preset can give up its operation by move.
    for (PresetCalculada& p : presets_calculadas(tabla.encabezados)) {
        const std::string etiqueta(p.etiqueta);
        if (!primero) mismo_renglon_si_cabe(ancho_boton_entero(etiqueta.c_str()), derecha);
        primero = false;
        if (boton_acento_de_tamano(etiqueta.c_str(), acento, 11.5f)) {
            insertar_columna_calculada(plan, p.nombre, std::move(p.operacion));
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::SetNextItemWidth(130.0f);
    ImGui::InputTextWithHint("##nombre_calculada", "Nombre métrica", &estado.nombre_calculada);
    ImGui::PopID();
    mismo_renglon_si_cabe(170.0f, derecha);
    // Limits the stored number to the last entry, so that reading the name cannot run past the
    // array.
    const unsigned op = std::min<unsigned>(estado.operacion_calculada, kOperacionesCalculadas.size() - 1);
    if (auto e = desplegable_editor<std::string_view>({id, "calc_op"}, std::string(kOperacionesCalculadas[op]),
                                                      kOperacionesCalculadas, op, 170.0f)) {
        estado.operacion_calculada = static_cast<unsigned>(*e);
    }
    mismo_renglon_si_cabe(120.0f, derecha);
    if (auto e =
            desplegable_editor<std::string>({id, "calc_a"}, estado.operando_a, tabla.encabezados,
                                            indice_de<std::string>(tabla.encabezados, estado.operando_a), 120.0f)) {
        estado.operando_a = tabla.encabezados[*e];
    }
    mismo_renglon_si_cabe(120.0f, derecha);
    if (auto e =
            desplegable_editor<std::string>({id, "calc_b"}, estado.operando_b, tabla.encabezados,
                                            indice_de<std::string>(tabla.encabezados, estado.operando_b), 120.0f)) {
        estado.operando_b = tabla.encabezados[*e];
    }
    mismo_renglon_si_cabe(ancho_boton_entero("+ Agregar"), derecha);
    if (ImGui::Button("+ Agregar")) {
        // A view into the name field, valid because that text is not changed before the insertion
        // copies it. A name of only blanks adds nothing. The field keeps its text afterwards, so
        // pressing again with other operands updates the same metric instead of adding a second
        // one.
        const std::string_view nombre = tabro::recortar(estado.nombre_calculada);
        if (!nombre.empty()) {
            insertar_columna_calculada(
                plan, nombre, operacion_por_indice(estado.operacion_calculada, estado.operando_a, estado.operando_b));
        }
    }
    // As with the exclusion rules, the removal waits for the end of the loop so that positions
    // stay true while rows are drawn.
    std::optional<std::size_t> quitar;
    ImGui::PushID("calculadas");
    for (std::size_t i = 0; i < plan.columnas_calculadas.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        velto::texto_estilo(texto_columna_calculada(plan.columnas_calculadas[i]), 12.0f, velto::EstiloFuente::Normal,
                            paleta.verde_menta, false);
        ImGui::SameLine();
        if (boton_pequeno("Quitar")) quitar = i;
        ImGui::PopID();
    }
    ImGui::PopID();
    if (quitar) plan.columnas_calculadas.erase(plan.columnas_calculadas.begin() + static_cast<long>(*quitar));
}

}  // namespace

// The cases follow the order of the operation list in the calculated-metrics card; reordering one
// without the other would build a different operation from the one shown. Position 0 and any
// unknown number give the subtraction. `a` goes first, which matters for the subtraction, the
// margin and the division.
vanta::OperacionColumnaCalculada operacion_por_indice(unsigned indice, std::string a, std::string b) {
    using O = vanta::OperacionColumnaCalculada;
    switch (indice) {
        case 1:
            return O{O::MargenPorcentaje{std::move(a), std::move(b)}};
        case 2:
            return O{O::Multiplicacion{std::move(a), std::move(b)}};
        case 3:
            return O{O::Division{std::move(a), std::move(b)}};
        case 4:
            return O{O::Suma{std::move(a), std::move(b)}};
        default:
            return O{O::Resta{std::move(a), std::move(b)}};
    }
}

// Key words are tried in order and each one goes through all the headers, so the priority of the
// word beats the position of the column: with "Total" before "Venta neta", the sales words pick
// "Venta neta" because "venta" comes before "total". The header is returned in its original
// spelling, as the plan refers to columns by name.
std::optional<std::string> buscar_columna_por_claves(std::span<const std::string> encabezados,
                                                     std::span<const std::string_view> claves) {
    // Lowered once up front, since each key word scans all the headers again.
    std::vector<std::string> minusculas;
    minusculas.reserve(encabezados.size());
    for (const std::string& e : encabezados) minusculas.push_back(tabro::a_minusculas(e));
    for (std::string_view clave : claves) {
        for (std::size_t i = 0; i < encabezados.size(); ++i) {
            if (minusculas[i].find(clave) != std::string::npos) return encabezados[i];
        }
    }
    return std::nullopt;
}

// A metric whose name differs only in letter case is updated rather than duplicated: inserting
// "margen (%)" over "Margen (%)" changes the operation and keeps the old spelling and place in the
// list.
void insertar_columna_calculada(vanta::PlanDatosVanta& plan, std::string_view nombre,
                                vanta::OperacionColumnaCalculada operacion) {
    for (vanta::ColumnaCalculadaVanta& c : plan.columnas_calculadas) {
        if (tabro::iguales_sin_mayusculas_ascii(c.nombre, nombre)) {
            c.operacion = std::move(operacion);
            return;
        }
    }
    plan.columnas_calculadas.push_back({std::string(nombre), std::move(operacion)});
}

// Offers a preset only when both of its columns are found. "Ingreso" and "Costo" give the two
// margins; "Precio" and "Cantidad" give the product; a table with neither pair gives an empty list
// and so no buttons.
std::vector<PresetCalculada> presets_calculadas(std::span<const std::string> encabezados) {
    using O = vanta::OperacionColumnaCalculada;
    std::vector<PresetCalculada> r;
    const auto venta = buscar_columna_por_claves(encabezados, kClavesVenta);
    const auto costo = buscar_columna_por_claves(encabezados, kClavesCosto);
    if (venta && costo) {
        // Sales go first because the subtraction takes its second operand from the first, as the
        // label says.
        r.push_back({"+ Margen ($ = Venta - Costo)", "Margen ($)", O{O::Resta{*venta, *costo}}});
        r.push_back({"+ Margen (%)", "Margen (%)", O{O::MargenPorcentaje{*venta, *costo}}});
    }
    const auto precio = buscar_columna_por_claves(encabezados, kClavesPrecio);
    const auto cantidad = buscar_columna_por_claves(encabezados, kClavesCantidad);
    if (precio && cantidad) {
        r.push_back({"+ Importe (Precio × Cant.)", "Importe Calculado", O{O::Multiplicacion{*precio, *cantidad}}});
    }
    return r;
}

// Splits the typed text at commas, trims the pieces and drops the empty ones: "Cancelado, ,
// Prueba," yields Cancelado and Prueba. Returns false, changing nothing, when no column is chosen
// or no value is left.
bool agregar_exclusion(vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado) {
    if (estado.columna_exclusion.empty()) return false;
    std::set<std::string> valores;
    std::string_view resto = estado.valores_exclusion;
    while (true) {
        const std::size_t coma = resto.find(',');
        // Without a comma, `coma` is npos and substr takes all that remains, so the last value
        // needs no separate handling.
        const std::string_view pieza = tabro::recortar(resto.substr(0, coma));
        if (!pieza.empty()) valores.emplace(pieza);
        // Must come before the prefix is removed: npos + 1 wraps to 0, which would leave the text
        // as it is and repeat forever.
        if (coma == std::string_view::npos) break;
        resto.remove_prefix(coma + 1);
    }
    if (valores.empty()) return false;
    // One rule per column: new values join the existing rule, and those it already has are not
    // repeated.
    auto regla = std::ranges::find(plan.exclusiones_categoria, estado.columna_exclusion,
                                   &vanta::ReglaExclusionCategoria::columna);
    if (regla != plan.exclusiones_categoria.end()) {
        regla->valores_excluidos.merge(valores);
    } else {
        plan.exclusiones_categoria.push_back({estado.columna_exclusion, std::move(valores)});
    }
    // Cleared last, since the pieces were views into this text; the set owns copies by now. The
    // column stays chosen for the next exclusion.
    estado.valores_exclusion.clear();
    return true;
}

// Fills only the empty fields, so it can run every frame without undoing a choice; a name that no
// longer matches a header also stays. With no recognised column, "Fecha" and "Zona" become the
// first and second operands.
void completar_campos_editor(EstadoEditorPlan& estado, std::span<const std::string> encabezados) {
    if (estado.columna_exclusion.empty() && !encabezados.empty()) estado.columna_exclusion = encabezados.front();
    if (estado.operando_a.empty()) {
        if (auto v = buscar_columna_por_claves(encabezados, kClavesVenta)) {
            estado.operando_a = std::move(*v);
        } else if (!encabezados.empty()) {
            estado.operando_a = encabezados.front();
        }
    }
    if (estado.operando_b.empty()) {
        if (auto c = buscar_columna_por_claves(encabezados, kClavesCosto)) {
            estado.operando_b = std::move(*c);
        } else if (encabezados.size() >= 2) {
            estado.operando_b = encabezados[1];
        } else {
            // With one column or none, the second operand repeats the first, which is why
            // `operando_a` has to be settled earlier.
            estado.operando_b = estado.operando_a;
        }
    }
}

// Counts the headers that are not excluded instead of subtracting the set's size, because the set
// can hold names absent from this table. Five headers with "Zona" and a missing "Vieja" excluded
// give 4 de 5, not 3.
std::string titulo_columnas_plan(const vanta::PlanDatosVanta& plan, std::span<const std::string> encabezados) {
    const auto incluidas =
        std::ranges::count_if(encabezados, [&](const std::string& e) { return !plan.columnas_excluidas.contains(e); });
    return "1. Columnas a usar (" + std::to_string(incluidas) + " de " + std::to_string(encabezados.size()) +
           " incluidas)";
}

// Builds a line such as • Excluir en 'Estado': Cancelado, Prueba. The separator is added only once
// some text is present, so none leads or trails.
std::string texto_regla_exclusion(const vanta::ReglaExclusionCategoria& regla) {
    std::string valores;
    for (const std::string& v : regla.valores_excluidos) {
        if (!valores.empty()) valores += ", ";
        valores += v;
    }
    return "• Excluir en '" + regla.columna + "': " + valores;
}

std::string texto_columna_calculada(const vanta::ColumnaCalculadaVanta& columna) {
    return "• " + columna.nombre + " = " + columna.operacion.formula_texto();
}

// `columna` must be a valid header position, as the access is not checked.
std::string etiqueta_columna_plan(const tabro::TablaDatos& tabla, std::size_t columna) {
    return tabla.encabezados[columna] + " (" + std::string(tabro::nombre_visible(tabla.tipo_columna(columna))) + ")";
}

void mostrar_editor_plan(const tabro::TablaDatos& tabla, vanta::PlanDatosVanta& plan, EstadoEditorPlan& estado,
                         const velto::PaletaSuite& paleta, velto::ColorRgba acento, std::string_view id) {
    // Comes before the cards so that their lists and fields already show the default choices in
    // the first frame.
    completar_campos_editor(estado, tabla.encabezados);
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    const float ancho = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    // Taken in screen coordinates before any frame opens, while the cursor is still at the cards'
    // outer left edge. A cursor at 20, a width of 400 and a margin of 12 give 408, which serves
    // the three cards because they share left edge and width.
    const float derecha = ImGui::GetCursorScreenPos().x + ancho - marco.margen_interior;
    ImGui::PushID(id.data(), id.data() + id.size());
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    tarjeta_columnas(tabla, plan, paleta, derecha);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    tarjeta_limpieza(tabla, plan, estado, paleta, id, derecha);
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    tarjeta_calculadas(tabla, plan, estado, paleta, acento, id, derecha);
    velto::terminar_marco();
    ImGui::PopID();
}

}  // namespace vanta_ui
