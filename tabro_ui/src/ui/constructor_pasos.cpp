// The recipe builder card of the automation tab: the recipe's name and description, the
// buttons that append steps built from the sheet's current settings, the filter step row,
// the list of steps, the run button and the messages of the last run.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/texto.hpp"
#include "ui/automatizacion.hpp"
#include "ui/fila_envolvente.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

using tabro::PasoReceta;

// Returns nothing when the name or the formula is blank after trimming, so a name of three spaces
// counts as missing. The formula's syntax is not checked here.
std::optional<PasoReceta> paso_columna_calculada(const AppHoja& app) {
    // Both are own copies, so the moves below leave the editor's fields in app untouched.
    std::string nombre(tabro::recortar(app.herramientas_formula.nombre_columna_calculada));
    std::string formula(tabro::recortar(app.herramientas_formula.formula_columna_calculada));
    if (nombre.empty() || formula.empty()) return std::nullopt;
    return PasoReceta{
        PasoReceta::AgregarColumnaCalculada{std::move(nombre), std::move(formula), app.herramientas_formula.tipo_columna_calculada}};
}

// Builds a join step from the current multi-table settings. It needs an active table, a linked
// table at the chosen index and a valid key column on each side; if one is missing, it returns
// nothing rather than a partial step.
std::optional<PasoReceta> paso_unir_tabla(const AppHoja& app) {
    // Must come first: the next line takes a reference at this index.
    if (!app.tabla_activa || app.cruces.indice_tabla_derecha >= app.cruces.tablas_enlazadas.size()) return std::nullopt;
    const tabro::TablaEnlazada& derecha = app.cruces.tablas_enlazadas[app.cruces.indice_tabla_derecha];
    // The stored positions may not suit the tables at hand. With three headers on the right, a
    // position of 3 is refused, since the last valid one is 2.
    if (app.cruces.columna_izquierda_cruce >= app.tabla_activa->encabezados.size() ||
        app.cruces.columna_derecha_cruce >= derecha.tabla.encabezados.size()) {
        return std::nullopt;
    }
    // The keys travel as header names: a recipe runs on other files with other orders.
    PasoReceta::UnirTabla u;
    // The right table is recorded by alias, not by its position in the list of linked tables.
    u.alias_tabla_derecha = derecha.alias;
    u.columna_izquierda = app.tabla_activa->encabezados[app.cruces.columna_izquierda_cruce];
    u.columna_derecha = derecha.tabla.encabezados[app.cruces.columna_derecha_cruce];
    u.tipo = app.cruces.tipo_union_cruce;
    u.solo_primera_coincidencia = app.cruces.solo_primera_coincidencia;
    u.prefijo_derecha = app.cruces.prefijo_derecha;
    return PasoReceta{std::move(u)};
}

// Stacking rows needs no keys, so unlike paso_unir_tabla this asks for neither an active table nor
// key columns. The step holds just the alias.
std::optional<PasoReceta> paso_anexar_tabla(const AppHoja& app) {
    if (app.cruces.indice_tabla_derecha >= app.cruces.tablas_enlazadas.size()) return std::nullopt;
    return PasoReceta{PasoReceta::AnexarTabla{app.cruces.tablas_enlazadas[app.cruces.indice_tabla_derecha].alias}};
}

std::optional<PasoReceta> paso_filtro_contiene(const AppHoja& app, std::span<const std::string> columnas) {
    PasoReceta::FiltrarContiene filtro;
    filtro.texto = std::string(tabro::recortar(app.recetas.receta_texto_filtro));
    if (filtro.texto.empty()) return std::nullopt;
    if (app.recetas.receta_columna_filtro && *app.recetas.receta_columna_filtro < columnas.size()) {
        filtro.columna = columnas[*app.recetas.receta_columna_filtro];
    }
    return PasoReceta{std::move(filtro)};
}

// Uses the same range test as paso_filtro_contiene, so the label and the step agree about an index
// that no longer fits. Change both together.
std::string texto_columna_filtro(std::optional<std::size_t> columna, std::span<const std::string> columnas) {
    if (columna && *columna < columnas.size()) return columnas[*columna];
    return "Toda la fila";
}

namespace {

using velto::espacio;

// The three header buttons, right to left from the row's right end; under the title when
// they do not fit beside it.
void botones_cabecera(SolicitudesPanelAutomatizacion& s, float x_inicio, float ancho) {
    const char* guardar = "Guardar .vrcp...";
    const char* cargar = "Cargar .vrcp...";
    const char* rivel = "Abrir en Velto Rivel";
    const float sep = ImGui::GetStyle().ItemSpacing.x;
    const float total = ancho_boton(guardar) + ancho_boton(cargar) + ancho_boton(rivel) + 2.0f * sep;
    // With the card at 100, a width of 600 and buttons taking 350 in total, the row starts at 350
    // and ends at the card's right edge, 700.
    const float x = x_inicio + ancho - total;
    // GetItemRectMax refers to the last item drawn, which must be the title: drawing something
    // between the title and this call would change the decision. With a gap of 8, a title ending
    // at 300 leaves room for a start at 350, one ending at 345 does not.
    if (x >= ImGui::GetItemRectMax().x + sep) {
        misma_linea_en(x);
    } else {
        // The cursor is already on the line below the title, so only x changes. The maximum keeps
        // the buttons from starting left of the card when they are wider than it.
        ImGui::SetCursorScreenPos(ImVec2(std::max(x, x_inicio), ImGui::GetCursorScreenPos().y));
    }
    if (ImGui::Button(guardar)) s.dialogo_receta = EtiquetaDialogo::GuardarReceta;
    ImGui::SameLine();
    if (ImGui::Button(cargar)) s.dialogo_receta = EtiquetaDialogo::CargarReceta;
    ImGui::SameLine();
    if (ImGui::Button(rivel)) s.enviar_a_rivel = true;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Exporta tus datos actuales y abre el automatizador visual Velto Rivel");
}

}  // namespace

// Name, description and filter text are edited in place. Adding or removing a step, choosing the
// filter column, opening a file dialog and running the recipe are only noted in s, so the step
// list stays the same while it is being drawn.
void mostrar_constructor_pasos(AppHoja& app, const DatosPanelAutomatizacion& d, const velto::PaletaSuite& p,
                               SolicitudesPanelAutomatizacion& s, float ancho) {
    tabro::RecetaVrcp& receta = app.recetas.receta_en_edicion;
    const float tam = ImGui::GetFontSize();
    const float x_inicio = ImGui::GetCursorScreenPos().x;
    // An absolute screen position, not a width; the wrapping rows below break against it.
    const float limite = x_inicio + ancho;
    ImGui::PushID("constructor_pasos");

    // 1. Header.
    velto::texto_estilo("Constructor y Ejecutor de Recetas (.vrcp)", tam, velto::EstiloFuente::Negrita, p.texto, false);
    botones_cabecera(s, x_inicio, ancho);

    // 2. Name and description.
    espacio(6.0f);
    {
        FilaEnvolvente fila(limite);
        // Label, gap and field are measured as one piece, so the pair moves to the next line
        // together.
        fila.antes(ancho_texto("Nombre:") + 180.0f + ImGui::GetStyle().ItemSpacing.x);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Nombre:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(180.0f);
        ImGui::InputText("##nombre_receta", &receta.nombre);
        fila.antes(ancho_texto("Descripción:") + 280.0f + ImGui::GetStyle().ItemSpacing.x);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Descripción:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(280.0f);
        ImGui::InputText("##descripcion_receta", &receta.descripcion);
    }

    // 3. Steps built from the current settings.
    espacio(8.0f);
    {
        FilaEnvolvente fila(limite);
        fila.antes(ancho_texto("Agregar paso:"));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Agregar paso:");
        // The width has to be announced to the row before the button is drawn, because that is
        // when the row decides whether to break.
        auto boton = [&](const std::string& texto) {
            fila.antes(ancho_boton(texto));
            return ImGui::Button(texto.c_str());
        };
        // A linked table's alias is the user's text: shown whole, under an id of ours.
        auto boton_con_alias = [&](const char* id, const std::string& texto) {
            fila.antes(ancho_boton(texto));
            return velto::boton_entero(id, texto);
        };
        if (boton("+ Quitar filas vacías")) s.agregar_paso = PasoReceta{PasoReceta::EliminarFilasVacias{}};
        if (boton("+ Quitar duplicados")) s.agregar_paso = PasoReceta{PasoReceta::EliminarDuplicados{}};
        if (boton("+ Paso de columna calculada actual")) {
            // With a blank name or formula the click leaves s as it was.
            if (auto paso = paso_columna_calculada(app)) s.agregar_paso = std::move(paso);
        }
        // Joining and appending are offered only while the chosen index points at a linked table,
        // which also makes reading its alias below valid.
        if (app.cruces.indice_tabla_derecha < app.cruces.tablas_enlazadas.size()) {
            const std::string alias = "\"" + app.cruces.tablas_enlazadas[app.cruces.indice_tabla_derecha].alias + "\"";
            if (boton_con_alias("unir", "+ Unir con " + alias)) {
                // The step may still be refused here, since the enclosing test covers neither the
                // active table nor the key columns.
                if (auto paso = paso_unir_tabla(app)) s.agregar_paso = std::move(paso);
            }
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("Agrega un paso UnirTabla usando la configuración actual de Multi-Tabla");
            // Assigned without a test because the one condition paso_anexar_tabla checks already
            // holds in this block.
            if (boton_con_alias("anexar", "+ Anexar " + alias)) s.agregar_paso = paso_anexar_tabla(app);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Agrega un paso AnexarTabla para apilar filas");
        }
    }

    // 4. The filter step.
    espacio(4.0f);
    {
        FilaEnvolvente fila(limite);
        fila.antes(ancho_texto("Paso de filtro:"));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Paso de filtro:");
        fila.antes(150.0f);
        ImGui::SetNextItemWidth(150.0f);
        const std::string actual = texto_columna_filtro(app.recetas.receta_columna_filtro, d.columnas);
        if (velto::combo_entero("##receta_col_filtro", actual)) {
            // An index past the last column also counts as no choice, so the marked entry matches
            // the label of the closed combo.
            const bool ninguna = !app.recetas.receta_columna_filtro || *app.recetas.receta_columna_filtro >= d.columnas.size();
            // Assigns an empty optional, the same state the stored column has when none is chosen.
            if (ImGui::Selectable("Toda la fila", ninguna)) s.columna_filtro = std::optional<std::size_t>();
            for (std::size_t c = 0; c < d.columnas.size(); ++c) {
                ImGui::PushID(static_cast<int>(c));
                // Comparing the optional with an index is false when it is empty, so no column is
                // marked then.
                if (velto::seleccionable_entero("columna", d.columnas[c], app.recetas.receta_columna_filtro == c))
                    s.columna_filtro = std::optional<std::size_t>(c);
                ImGui::PopID();
            }
            // Stays inside the if: ImGui expects EndCombo only after a combo that opened.
            ImGui::EndCombo();
        }
        fila.antes(180.0f);
        ImGui::SetNextItemWidth(180.0f);
        ImGui::InputTextWithHint("##receta_texto_filtro", "Texto a conservar...", &app.recetas.receta_texto_filtro);
        fila.antes(ancho_boton("+ Filtro contiene"));
        if (ImGui::Button("+ Filtro contiene")) {
            // Blank filter text yields no step, and s is left alone.
            if (auto paso = paso_filtro_contiene(app, d.columnas)) s.agregar_paso = std::move(paso);
        }
    }

    espacio(8.0f);
    // As wide as the card (the toolkit's separator spans the whole window).
    const ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(a, ImVec2(a.x + ancho, a.y), p.borde.u32(), 1.0f);
    // AddLine paints without taking up space; this item moves the layout past the line.
    ImGui::Dummy(ImVec2(ancho, 1.0f));
    espacio(6.0f);

    // 6. The steps.
    if (receta.pasos.empty()) {
        velto::texto_estilo("La receta aún no tiene pasos.", tam, velto::EstiloFuente::Normal, p.texto_suave);
    }
    // One position for every row, so the remove buttons form a column. A card at 20, 500 wide,
    // with a 60 pixel button puts them at 460.
    const float x_quitar = x_inicio + ancho - ancho_boton("Quitar");
    for (std::size_t i = 0; i < receta.pasos.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const std::string linea = std::to_string(i + 1) + ". " + receta.pasos[i].describir();
        const float disponible = x_quitar - x_inicio - ImGui::GetStyle().ItemSpacing.x;
        // Cut one gap short of the button column, so a long description does not run under the
        // button.
        const std::string cortada = velto::cortar_texto_a_ancho(linea, disponible, tam);
        ImGui::TextUnformatted(cortada.c_str());
        // The full line is offered only when something was cut. The hover test must directly
        // follow the text, before the button becomes the last item, and "%s" keeps percent signs
        // in the description from being read as formats.
        if (cortada != linea && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", linea.c_str());
        misma_linea_en(x_quitar);
        // Records the index instead of erasing, which would shift the later steps while the loop
        // is still walking them.
        if (ImGui::SmallButton("Quitar")) s.quitar_paso = i;
        ImGui::PopID();
    }

    // 7. Run.
    espacio(8.0f);
    // Needs both an active table and at least one step.
    ImGui::BeginDisabled(!d.hay_tabla || receta.pasos.empty());
    if (ImGui::Button("Ejecutar receta sobre tabla activa")) s.ejecutar_receta = true;
    ImGui::EndDisabled();

    // 8. The last run.
    if (!app.recetas.registro_receta.empty()) {
        espacio(8.0f);
        velto::texto_estilo("Última ejecución:", tam, velto::EstiloFuente::Negrita, p.texto, false);
        // Messages are listed in stored order, with no limit on their number.
        for (const std::string& m : app.recetas.registro_receta) {
            velto::texto_estilo("• " + m, 12.0f, velto::EstiloFuente::Normal, p.texto_suave);
        }
    }
    ImGui::PopID();
}

}  // namespace tabro_ui
