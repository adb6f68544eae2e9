// The "Previa / Consola" panel under the work area: the preview grid of the table the user
// is looking at (a node's output port, the final result or the input table) and the
// console with the per-node log of the last run.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vista_programador.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// Together with the row limit this bounds the work of a frame, since the preview draws its cells
// without a clipper: at most 60 rows of 20 values, plus the row numbers.
constexpr std::size_t kColumnasPrevia = 20;
constexpr std::size_t kFilasPrevia = 60;

bool etiqueta_seleccionable(const char* texto, bool seleccionado) {
    // The size is that of the text, because a selectable without a width fills the line and would
    // leave no room for the labels that follow it.
    return ImGui::Selectable(texto, seleccionado, 0, ImGui::CalcTextSize(texto));
}

// Clicks change `app` directly. The sub-tab is read again after the header, so it switches in the
// same frame; `vista` was looked up before, so a new branch changes the title and the table in the
// next one.
void cabecera(AppFlujos& app, const velto::PaletaSuite& paleta, const VistaPrevia& vista) {
    if (etiqueta_seleccionable("Vista Previa de Datos", app.subpestana_previa == 0)) app.subpestana_previa = 0;
    ImGui::SameLine();
    if (etiqueta_seleccionable("Consola de Ejecución", app.subpestana_previa == 1)) app.subpestana_previa = 1;
    const std::vector<PuertoPrevia> puertos = puertos_previa(app);
    // With one port or none there is nothing to choose, and the branch labels are left out.
    if (puertos.size() > 1) {
        const std::optional<rivel::PuertoSalida> actual = puerto_previa_actual(app);
        ImGui::SameLine();
        ImGui::TextDisabled("|");
        ImGui::SameLine();
        velto::texto_estilo("Rama:", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
        ImGui::PushFont(velto::fuente_suite(11.0f));
        for (const PuertoPrevia& p : puertos) {
            ImGui::SameLine();
            // The port's value serves as id, so two ports with the same text and row count would
            // still be told apart.
            ImGui::PushID(static_cast<int>(p.puerto));
            const std::string texto =
                std::string(etiqueta_puerto_previa(p.puerto)) + " (" + std::to_string(p.filas) + " f)";
            // `actual` may be empty, and then no branch is marked.
            if (etiqueta_seleccionable(texto.c_str(), actual == p.puerto)) {
                app.puerto_previa = p.puerto;
                // Choosing a branch also leaves the console, since the choice only shows in the
                // preview.
                app.subpestana_previa = 0;
            }
            ImGui::PopID();
        }
        ImGui::PopFont();
    }
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    velto::texto_estilo(vista.titulo, 11.5f, velto::EstiloFuente::Normal, paleta.texto, false);
}

// One node's line of the console table, numbered from 1.
void linea_consola(const rivel::RegistroNodo& r, std::size_t numero, const velto::PaletaSuite& paleta) {
    // Fills six cells in the order of the headings set in `consola`. A column added here needs its
    // heading and the table's column count changed there.
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(std::to_string(numero).c_str());
    ImGui::TableNextColumn();
    velto::texto_estilo(r.titulo, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
    ImGui::TableNextColumn();
    // The soft colour stays for states that are neither a success nor an error.
    velto::ColorRgba color = paleta.texto_suave;
    if (r.estado == rivel::EstadoNodo::Exitoso) color = paleta.verde;
    if (r.estado == rivel::EstadoNodo::Error) color = velto::kRojoSuite;
    velto::texto_estilo(rivel::etiqueta_estado(r.estado), 13.0f, velto::EstiloFuente::Normal, color, false);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted((std::to_string(r.filas_entrada) + " -> " + std::to_string(r.filas_salida)).c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted((texto_milisegundos(r.duracion_us) + " ms").c_str());
    ImGui::TableNextColumn();
    velto::texto_estilo(r.mensaje, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
}

// Shows the records of the last result held in `app`. Before there is one it leaves a hint and
// returns with nothing opened, so there is nothing to close.
void consola(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    if (!app.resultado) {
        velto::texto_estilo("Aún no has ejecutado el flujo en esta sesión (presiona F5 o 'Ejecutar Todo').", 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave);
        return;
    }
    ImGui::BeginChild("##rivel_consola", ImVec2(0.0f, 0.0f), false);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7.0f, 2.5f));
    // The table is ended only if it began, while the style value and the child are closed in
    // either case.
    if (ImGui::BeginTable("##rivel_consola_grid", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        // These six names must match the 6 given to `BeginTable`.
        for (const char* c : {"#", "Paso", "Estado", "Filas", "Tiempo", "Detalle"}) ImGui::TableSetupColumn(c);
        ImGui::TableHeadersRow();
        // Only the lines in view are built: a run of a long flow logs every node.
        const std::vector<rivel::RegistroNodo>& registros = app.resultado->registros;
        ImGuiListClipper recorte;
        recorte.Begin(static_cast<int>(registros.size()));
        while (recorte.Step()) {
            for (int i = recorte.DisplayStart; i < recorte.DisplayEnd; ++i)
                linea_consola(registros[static_cast<std::size_t>(i)], static_cast<std::size_t>(i) + 1, paleta);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

// The hint of an empty preview, in its frame.
void aviso_previa_vacia(const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Carga una tabla o ejecuta el flujo para previsualizar filas y columnas aquí.",
                        ImGui::GetFontSize(), velto::EstiloFuente::Normal, paleta.texto_suave);
    velto::terminar_marco();
}

// No table and a table without columns get different messages. A table with columns but no rows
// still shows its header row.
void previa(const velto::PaletaSuite& paleta, const tabro::TablaDatos* tabla) {
    if (!tabla) {
        aviso_previa_vacia(paleta);
        return;
    }
    if (tabla->columnas() == 0) {
        ImGui::TextUnformatted("Tabla sin columnas.");
        return;
    }
    // A table of 35 columns and 1000 rows is shown as 20 columns and 60 rows; a smaller one is
    // shown whole.
    const std::size_t columnas = std::min(tabla->columnas(), kColumnasPrevia);
    const std::size_t filas = std::min(tabla->filas.size(), kFilasPrevia);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7.0f, 2.0f));
    // One column more than the data, for the row numbers.
    if (ImGui::BeginTable("##rivel_previa", static_cast<int>(columnas) + 1,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                              ImGuiTableFlags_SizingFixedFit)) {
        // Keeps the row numbers and the header in sight while scrolling. It has to be set before
        // the first row is begun.
        ImGui::TableSetupScrollFreeze(1, 1);
        // A plain row painted as a header: the toolkit leaves a header row's own content out of
        // the columns' fitted width, which would clip the names longer than their values.
        ImGui::TableNextRow();
        // Applies to the row just begun, so it must follow `TableNextRow`. It replaces the colour
        // of the alternating stripes for this row.
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ImGui::GetColorU32(ImGuiCol_TableHeaderBg));
        ImGui::TableNextColumn();
        velto::texto_estilo("#", 11.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
        for (std::size_t c = 0; c < columnas; ++c) {
            ImGui::TableNextColumn();
            velto::texto_estilo(tabla->encabezados[c], 11.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
        }
        for (std::size_t f = 0; f < filas; ++f) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            velto::texto_estilo(std::to_string(f + 1), 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
            for (std::size_t c = 0; c < columnas; ++c) {
                ImGui::TableNextColumn();
                // A row shorter than the header gives empty cells here.
                const tabro::ValorCelda& v = tabla->celda(f, c);
                // Empty cells are tested first and get the soft colour; of the others, numbers are
                // light blue and the rest have the text colour.
                const velto::ColorRgba color =
                    v.es_vacia() ? paleta.texto_suave : (v.es_numero() ? paleta.azul_claro : paleta.texto);
                velto::texto_estilo(v.texto_mostrado(), 11.5f, velto::EstiloFuente::Normal, color, false);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

// The order matters: a pending error picks the sub-tab, the selection is looked at, the view is
// built from it, and only then are the header and the body drawn.
void mostrar_panel_previa(AppFlujos& app, const velto::PaletaSuite& paleta, float alto) {
    // A run that stopped on an error opens the console once.
    if (app.mostrar_consola_error) {
        app.subpestana_previa = 1;
        // Cleared once used. Otherwise the console would be forced open in every frame and the
        // user could not go back to the preview.
        app.mostrar_consola_error = false;
    }
    // The padding and background are read when the child begins, so they are pushed before it. A
    // child without a border ignores the padding unless it has the flag given below.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 8.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_panel.vec4());
    ImGui::BeginChild("##rivel_previa_panel", ImVec2(0.0f, alto), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Called before the title and table are looked up, so that they follow whatever it changes in
    // `app`.
    app.mirar_previa_seleccionada();
    const VistaPrevia vista = titulo_y_tabla_previa(app, puerto_previa_actual(app));
    cabecera(app, paleta, vista);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    if (app.subpestana_previa == 1) {
        consola(app, paleta);
    } else if (vista.calculando) {
        // Tested before the table is drawn, so the preview shows this notice and no rows while the
        // calculation is pending.
        velto::texto_estilo(kCalculandoPrevia, 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    } else {
        previa(paleta, vista.tabla);
    }
    // Child, colour and padding are closed in the reverse of the order they were opened, whichever
    // body was drawn.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace rivel_ui
