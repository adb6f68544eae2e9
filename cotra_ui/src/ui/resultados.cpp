// The results view: counter cards, filter bar and the results grid with its row menu. The
// cards and the bar set the filter in place; the grid's click and the menu's choice are
// recorded, and applied before the detail card under it is drawn.
#include <imgui.h>

#include <array>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace cotra_ui {

namespace {

// One counter card: the figure it shows and the filter a click on it sets.
struct TarjetaKpi {
    const char* titulo;
    // A pointer to member, so the constant table can say which counter to read from whatever
    // result is current when the card is drawn.
    std::size_t cotra::ResultadoComparacion::*valor;
    FiltroFilas filtro;
    velto::ColorRgba color;  // alpha 0: the palette's main text
};
// In screen order. mostrar_tira_kpi divides the width by five cards and four gaps with literal
// numbers, so a card added here needs those changed too.
constexpr std::array<TarjetaKpi, 5> kTarjetas = {{
    {"Comparadas", &cotra::ResultadoComparacion::total_comparadas, FiltroFilas::Todas, velto::kTransparente},
    {"Idénticas", &cotra::ResultadoComparacion::identicas, FiltroFilas::Identicas, velto::kAzulSuite},
    {"Modificadas", &cotra::ResultadoComparacion::modificadas, FiltroFilas::Modificadas, velto::kAmbarSuite},
    {"Eliminadas (A)", &cotra::ResultadoComparacion::eliminadas, FiltroFilas::SoloEnBase, velto::kRojoSuite},
    {"Nuevas (B)", &cotra::ResultadoComparacion::nuevas, FiltroFilas::SoloEnComparada, velto::kVerdeSuite},
}};

// The position is the column number used by texto_celda, by both width arrays and by the grid's
// callbacks; moving a column means moving it in all of them.
constexpr std::array<const char*, 6> kColumnas = {"Estado", "Clave / Fila", "Fila A", "Fila B", "Cambios",
                                                  "Detalle de variaciones"};
// Initial widths (the last column's is what is left) and the least a dragged border leaves.
constexpr std::array<float, 6> kAnchosIniciales = {125.0f, 150.0f, 64.0f, 64.0f, 80.0f, 0.0f};
// The last value applies when the grid is too narrow: the summary keeps 220 and the columns
// together become wider than the grid.
constexpr std::array<float, 6> kAnchosMinimos = {110.0f, 90.0f, 50.0f, 50.0f, 65.0f, 220.0f};

void mostrar_tira_kpi(AppComparador& app, const velto::PaletaSuite& paleta) {
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    // With 1040 available and a spacing of 8, each card is (1040 - 32) / 5 = 201.6 wide.
    const float ancho = (ImGui::GetContentRegionAvail().x - espacio * 4.0f) / 5.0f;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    for (std::size_t k = 0; k < kTarjetas.size(); ++k) {
        const TarjetaKpi& t = kTarjetas[k];
        if (k > 0) ImGui::SameLine();
        // Taken before the button, which moves the cursor; the card is then painted by hand over
        // the button's area.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::PushID(static_cast<int>(k));
        // ImGui does not accept an invisible button of zero size, hence the minimum of 1. The
        // filter is set before `activa` is computed, so the clicked card is highlighted in the
        // same frame.
        if (ImGui::InvisibleButton("##kpi", ImVec2(std::max(ancho, 1.0f), 56.0f))) app.filtro_estado = t.filtro;
        ImGui::PopID();
        // No card stands for SoloDiferencias, so with that filter none is highlighted.
        const bool activa = app.filtro_estado == t.filtro;
        const velto::ColorRgba color = t.color.a == 0 ? paleta.texto : t.color;
        const ImVec2 q(p.x + ancho, p.y + 56.0f);
        lista->AddRectFilled(p, q, (activa ? paleta.fondo_control : paleta.fondo_tarjeta).u32(), 8.0f);
        lista->AddRect(p, q, (activa ? color : paleta.borde).u32(), 8.0f, 0, activa ? 1.8f : 1.0f);
        velto::dibujar_texto(lista, ImVec2(p.x + 10.0f, p.y + 8.0f), t.titulo, 11.0f, velto::EstiloFuente::Normal,
                             paleta.texto_suave);
        velto::dibujar_texto(lista, ImVec2(p.x + 10.0f, p.y + 24.0f), std::to_string(app.resultado.*t.valor), 20.0f,
                             velto::EstiloFuente::Negrita, color);
    }
}

void mostrar_barra_filtro(AppComparador& app, const velto::PaletaSuite& paleta) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Buscar clave o variación:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220.0f);
    // Edits the state's string directly; the callback resizes it as the text grows, so `data()`
    // and `capacity()` are taken anew each frame.
    ImGui::InputTextWithHint("##buscar", "SKU, producto, campo...", app.texto_busqueda.data(),
                             app.texto_busqueda.capacity() + 1, ImGuiInputTextFlags_CallbackResize, al_editar_texto,
                             &app.texto_busqueda);
    ImGui::SameLine(0.0f, 14.0f);
    // The box is derived from the filter and has no state of its own: picking a card such as
    // "Modificadas" unticks it, and unticking it by hand goes back to all rows.
    bool solo = app.filtro_estado == FiltroFilas::SoloDiferencias;
    if (ImGui::Checkbox("Solo diferencias", &solo)) app.filtro_estado = solo ? FiltroFilas::SoloDiferencias : FiltroFilas::Todas;
    ImGui::SameLine(0.0f, 10.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + alto - 3.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(std::to_string(app.resultado.celdas_modificadas) + " celda(s) modificada(s) en total", 12.0f,
                        velto::EstiloFuente::Normal, paleta.texto_suave, false);
}

// `indice` is a row of the result, not a position in the filtered grid. Column 0 appends to `t`
// and so relies on it arriving empty; the others assign it.
void texto_celda(const AppComparador& app, std::size_t indice, std::size_t columna, std::string& t) {
    const cotra::FilaComparada& f = app.resultado.filas[indice];
    switch (columna) {
        case 0:
            if (app.fila_seleccionada == indice) t = "▶ ";
            t += etiqueta_estado_fila(f.estado);
            break;
        case 1: t = f.clave; break;
        // Row indices count from 0 and are shown from 1, so index 0 reads "1". A row that is
        // missing on this side shows "-".
        case 2: t = f.fila_base ? std::to_string(*f.fila_base + 1) : "-"; break;
        case 3: t = f.fila_comparada ? std::to_string(*f.fila_comparada + 1) : "-"; break;
        case 4: t = std::to_string(f.cambios.size()); break;
        default: t = resumen_cambios_fila(app.resultado, f); break;
    }
}

}  // namespace

std::array<float, 6> anchos_columnas_resultados(velto::EstadoGrid& estado, float unidad, float ancho_grid) {
    // The grid keeps the widths the user dragged as multiples of its column unit. The last
    // column has none of its own: it takes what the others leave.
    if (estado.anchos_usuario.size() >= kAnchosIniciales.size()) estado.anchos_usuario[5] = 0.0f;
    std::array<float, 6> anchos = kAnchosIniciales;
    // With nothing dragged the first five columns take 483, so a grid 1000 wide leaves 503 for the
    // summary; one 600 wide would leave 103, which is raised to 220.
    float ocupado = 0.0f;
    for (std::size_t c = 0; c + 1 < anchos.size(); ++c) {
        // With a unit of 100, a stored 1.8 gives 180, while 0.3 in the key column gives 30 and is
        // raised to its minimum of 90. A zero or missing entry means the column was not dragged
        // and keeps its initial width.
        const float propio = c < estado.anchos_usuario.size() ? estado.anchos_usuario[c] * unidad : 0.0f;
        if (propio > 0.0f) anchos[c] = std::max(propio, kAnchosMinimos[c]);
        ocupado += anchos[c];
    }
    // 14: the vertical scroll bar.
    anchos[5] = std::max(kAnchosMinimos[5], ancho_grid - ocupado - 14.0f);
    return anchos;
}

// Draws the items inside a popup that is already open and reads the row unchecked, so the caller
// must test `indice` first. The result is empty in every frame without a choice.
std::optional<AccionMenuFila> menu_contextual_fila(std::size_t indice, const cotra::ResultadoComparacion& resultado) {
    const cotra::FilaComparada& fila = resultado.filas[indice];
    std::optional<AccionMenuFila> accion;
    if (ImGui::Selectable("Inspeccionar cambios de esta fila")) accion = AccionMenuFila{AccionMenuFila::Inspeccionar{indice}};
    ImGui::Separator();
    if (ImGui::BeginMenu("Decisión de conciliación...")) {
        constexpr cotra::DecisionConciliacion kDecisiones[] = {cotra::DecisionConciliacion::UsarA,
                                                               cotra::DecisionConciliacion::UsarB,
                                                               cotra::DecisionConciliacion::Omitir};
        for (auto d : kDecisiones) {
            // The std::string supplies the terminated text ImGui needs and lives until the call
            // ends.
            if (ImGui::Selectable(std::string(etiqueta_decision_menu(d)).c_str())) {
                accion = AccionMenuFila{AccionMenuFila::Decidir{d, indice}};
            }
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::Selectable("Copiar clave / ID")) accion = AccionMenuFila{AccionMenuFila::Copiar{fila.clave}};
    if (ImGui::Selectable("Copiar resumen de fila")) {
        accion = AccionMenuFila{AccionMenuFila::Copiar{resumen_fila_portapapeles(resultado, fila)}};
    }
    const std::string filtrar = "Filtrar tabla por '" + std::string(etiqueta_estado_fila(fila.estado)) + "'";
    if (ImGui::Selectable(filtrar.c_str())) {
        // Relies on FiltroFilas listing the per-state filters in the same order as the row states,
        // two places later: state 0 becomes filter 2. Reordering or inserting values in either
        // enum breaks this.
        accion = AccionMenuFila{AccionMenuFila::Filtrar{static_cast<FiltroFilas>(static_cast<int>(fila.estado) + 2)}};
    }
    // Placed after EndMenu, so it closes the row menu itself even when the choice was made in the
    // submenu.
    if (accion) ImGui::CloseCurrentPopup();
    return accion;
}

// The cards and the bar go first because they change the filter; the visible rows are asked for
// afterwards, so the grid already follows a click or a key typed in this frame.
SolicitudesResultados mostrar_resultados(AppComparador& app, const velto::PaletaSuite& paleta) {
    SolicitudesResultados s;
    mostrar_tira_kpi(app, paleta);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    mostrar_barra_filtro(app, paleta);
    for (std::string_view aviso : avisos_visibles(app.resultado)) {
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        velto::texto_estilo(aviso, 12.0f, velto::EstiloFuente::Normal, velto::kAmbarSuite);
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    // Holds indices into `app.resultado.filas`, while the grid counts positions in this list: with
    // {2, 5, 9}, grid row 1 is result row 5. Every callback and click below has to go through it.
    const std::vector<std::size_t>& visibles = app.filas_visibles();
    // The grid gets at most 56% of the remaining height, leaving the rest for the detail card, but
    // the limit never falls below 200: 500 gives 280, and 300 gives 200 instead of 168.
    const float limite = std::max(0.56f * ImGui::GetContentRegionAvail().y, 200.0f);

    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.margen_interior = 10.0f;
    velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    if (visibles.empty()) {
        ImGui::TextUnformatted("Ninguna fila coincide con el filtro actual.");
    } else {
        // The card's right margin is not part of what the group reports as available.
        const float ancho = ImGui::GetContentRegionAvail().x - 10.0f;
        velto::ModeloGrid modelo;
        const std::array<float, 6> anchos = anchos_columnas_resultados(app.estado_grid, modelo.ancho_columna, ancho);
        modelo.filas = visibles.size();
        modelo.columnas = kColumnas.size();
        modelo.anchos = anchos;
        modelo.anchos_minimos = kAnchosMinimos;
        modelo.alto_fila = 25.0f;
        modelo.alto_encabezado = 26.0f;
        modelo.ancho_numeros = 0.0f;
        // The "▶ " before the state is the only mark of the selected row: no cell cursor.
        modelo.seleccion_externa = true;
        // The callbacks capture locals by reference, which holds because the grid is drawn in this
        // same block.
        modelo.texto_celda = [&](std::size_t f, std::size_t c, std::string& t) {
            texto_celda(app, visibles[f], c, t);
            // The key and the summary are cut with an ellipsis on one line.
            if (c == 1 || c == 5) {
                // The text is measured with the weight it is drawn in: decorar_celda makes the key
                // bold and the summary normal. A mismatch would cut it too early or too late.
                t = velto::cortar_texto_a_ancho(t, anchos[c] - 10.0f, 13.0f,
                                                c == 1 ? velto::EstiloFuente::Negrita : velto::EstiloFuente::Normal);
            }
        };
        modelo.decorar_celda = [&](std::size_t f, std::size_t c, ImDrawList*, ImVec2, ImVec2, velto::EstiloCeldaGrid& e) {
            if (c == 0) e.color = color_estado_fila(app.resultado.filas[visibles[f]].estado);
            e.negrita = c <= 1;
        };
        modelo.texto_encabezado = [](std::size_t c, std::string& t) { t = kColumnas[c]; };
        // The header, 25 per row and 16 spare, the same heights as given to the model: 5 rows need
        // 167, while 100 rows would need 2542 and stop at the limit.
        const float alto = std::min(limite, 26.0f + 25.0f * static_cast<float>(visibles.size()) + 16.0f);
        const velto::RespuestaGrid r = velto::grid_virtual("##cotra_resultados", modelo, app.estado_grid, paleta,
                                                           ImVec2(ancho, alto));
        if (r.clic && r.clic->fila < visibles.size()) s.fila_clic = visibles[r.clic->fila];
        if (r.clic_secundario && r.clic_secundario->fila < visibles.size()) {
            // Kept in the state because the click is reported once, while the menu stays open over
            // many frames and needs its row in each of them.
            app.fila_menu = visibles[r.clic_secundario->fila];
            ImGui::OpenPopup("##cotra_menu_fila");
        }
    }
    // Outside the branch above, so an open menu is still drawn when the filter leaves no rows. It
    // stays inside the card because OpenPopup and BeginPopup must see the same ImGui id stack.
    if (ImGui::BeginPopup("##cotra_menu_fila")) {
        // A new comparison may have left fewer rows while the menu was open; then it closes
        // instead of reading a row that no longer exists.
        if (app.fila_menu && *app.fila_menu < app.resultado.filas.size()) {
            s.accion = menu_contextual_fila(*app.fila_menu, app.resultado);
        } else {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    velto::terminar_marco();
    return s;
}

}  // namespace cotra_ui
