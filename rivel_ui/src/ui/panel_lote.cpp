// The "Lotes (Batch)" tab: the folder card with the batch options and the run button, and
// after a batch the summary card with one row per processed file. The options are edited
// in place; the dialogs and the run are requests.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "rivel_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vista_programador.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

// Draws the batch tab from the application's state and returns what the user asked for in this
// frame. Option widgets write straight into app.opciones_lote, while folder dialogs and the run
// only set fields of the returned requests. The summary card is drawn from app.resultado_lote and
// appears once that holds a value. Tables, children and style pushes are nested, so each is closed
// in reverse order of opening.
constexpr std::array<const char*, 3> kFormatosLote = {"CSV (.csv)", "Excel (.xlsx)", "Proyecto Velto (.vtbr)"};

// A folder as an editable text; an edit replaces the folder.
void campo_carpeta(const char* id, fs::path& carpeta) {
    // The text is rebuilt from the path on each frame and written back only when InputText reports
    // an edit, so a folder picked elsewhere shows up by itself.
    std::string texto = tabro::ruta_como_texto(carpeta);
    ImGui::SetNextItemWidth(420.0f);
    if (ImGui::InputText(id, &texto)) carpeta = fs::path(texto);
}

// Fills the three-column options table, which must already be open: label, field and, for the two
// folders, a browse button.
void filas_opciones_lote(AppFlujos& app, SolicitudesPestanaLotes& s) {
    rivel::OpcionesLote& o = app.opciones_lote;
    fila_rejilla("Carpeta de entrada:");
    campo_carpeta("##lote_entrada", o.carpeta_entrada);
    ImGui::TableNextColumn();
    // What follows ## is not displayed but counts towards the ID, which keeps the two
    // "Examinar..." buttons apart.
    if (ImGui::Button("Examinar...##lote_entrada")) s.dialogo = DialogoProgramador::CarpetaEntradaLote;
    fila_rejilla("Carpeta de salida:");
    campo_carpeta("##lote_salida", o.carpeta_salida);
    ImGui::TableNextColumn();
    if (ImGui::Button("Examinar...##lote_salida")) s.dialogo = DialogoProgramador::CarpetaSalidaLote;
    fila_rejilla("Extensiones permitidas:");
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputText("##lote_extensiones", &o.extensiones);
    fila_rejilla("Prefijo de salida:");
    ImGui::SetNextItemWidth(180.0f);
    ImGui::InputText("##lote_prefijo", &o.prefijo_salida);
    fila_rejilla("Formato resultante:");
    // The enum's number serves as index into kFormatosLote, so its values must be 0 to 2 in the
    // order of those labels. Choosing the third label stores the value 2.
    const auto actual = static_cast<std::size_t>(o.tipo_salida);
    if (ImGui::BeginCombo("##combo_lote_formato", kFormatosLote[actual])) {
        for (std::size_t i = 0; i < kFormatosLote.size(); ++i) {
            if (ImGui::Selectable(kFormatosLote[i], i == actual)) o.tipo_salida = static_cast<rivel::FormatoSalidaLote>(i);
        }
        ImGui::EndCombo();
    }
    // The first TableNextColumn enters the label column and leaves it blank; the second puts the
    // checkbox under the fields.
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TableNextColumn();
    ImGui::Checkbox("Detener lote si falla un archivo", &o.detener_en_error);
}

// Needs an open table of five columns, matching the five headings. The headings are an ordinary
// first row, so they scroll away with the results.
void filas_resultado_lote(const rivel::ResumenLote& resumen, const velto::PaletaSuite& paleta) {
    ImGui::TableNextRow();
    for (const char* c : {"Entrada", "Salida", "Filas", "Estado", "Detalle"}) {
        ImGui::TableNextColumn();
        velto::texto_estilo(c, 13.0f, velto::EstiloFuente::Negrita, paleta.texto, false);
    }
    for (const rivel::ResultadoArchivoLote& f : resumen.archivos) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        velto::texto_estilo(f.archivo, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        ImGui::TableNextColumn();
        // A file without an output shows a dash in this column.
        velto::texto_estilo(f.salida.value_or("—"), 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
        ImGui::TableNextColumn();
        // Rows read and rows written, for example "120 -> 95" when the flow dropped 25.
        ImGui::TextUnformatted((std::to_string(f.filas_entrada) + " -> " + std::to_string(f.filas_salida)).c_str());
        ImGui::TableNextColumn();
        if (f.exito) {
            velto::texto_estilo("OK", 13.0f, velto::EstiloFuente::Normal, paleta.verde, false);
        } else {
            velto::texto_estilo("Error", 13.0f, velto::EstiloFuente::Normal, velto::kRojoSuite, false);
        }
        ImGui::TableNextColumn();
        velto::texto_estilo(f.mensaje, 13.0f, velto::EstiloFuente::Normal, paleta.texto, false);
    }
}

// Draws the options card and sets s.procesar on each call, true just in the frame of the click.
void tarjeta_lote_carpeta(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesPestanaLotes& s) {
    velto::texto_estilo("Procesamiento Automático por Lotes (Carpeta)", 16.0f, velto::EstiloFuente::Negrita,
                        paleta.texto);
    // The count comes from the recipe built from the flow, not from its list of nodes. That recipe
    // is built anew on every frame the tab is shown.
    velto::texto_estilo("Aplica los " + std::to_string(app.flujo.a_receta().pasos.size()) +
                            " paso(s) activos del flujo '" + app.flujo.nombre +
                            "' a todos los archivos coincidentes de una carpeta.",
                        12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    // Pushed before BeginTable, which takes the horizontal cell padding for the whole table. The
    // pop stands outside the if, so the stack stays balanced when the table is not drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 4.0f));
    if (ImGui::BeginTable("##rivel_lote_opciones", 3, ImGuiTableFlags_SizingFixedFit)) {
        filas_opciones_lote(app, s);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    s.procesar = velto::boton_icono_texto(static_cast<velto::IconoSuite>(43), "Ejecutar Flujo sobre Carpeta",
                                          kAcentoRivel, paleta)
                     .clic;
}

void tarjeta_resumen_lote(const rivel::ResumenLote& r, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Resumen de Lote: " + std::to_string(r.procesados) + " procesados  |  " +
                            std::to_string(r.exitosos) + " exitosos  |  " + std::to_string(r.con_error) + " con error",
                        13.5f, velto::EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // Takes the height left minus 16, but at least 80: with 300 left it is 284, with 60 left it is
    // 80. Columns fit their contents, so long paths or messages are reached with the horizontal
    // scrollbar.
    ImGui::BeginChild("##rivel_lote_resultados", ImVec2(0.0f, std::max(ImGui::GetContentRegionAvail().y - 16.0f, 80.0f)),
                      false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 2.5f));
    if (ImGui::BeginTable("##rivel_lote_grid", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        filas_resultado_lote(r, paleta);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

}  // namespace

// The requests start at their defaults and describe this frame only, so the caller has to act on
// them before the next call.
SolicitudesPestanaLotes mostrar_pestana_lotes(AppFlujos& app, const velto::PaletaSuite& paleta, ImVec2 tam) {
    SolicitudesPestanaLotes s;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, paleta.fondo_base.vec4());
    // A child without a border ignores WindowPadding unless this flag is given, so the 14 pixels
    // pushed above depend on it.
    ImGui::BeginChild("##rivel_lotes", tam, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    tarjeta_lote_carpeta(app, paleta, s);
    velto::terminar_marco();
    // Without a batch result there is no summary card, nor the gap above it.
    if (app.resultado_lote) {
        ImGui::Dummy(ImVec2(0.0f, 12.0f));
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        tarjeta_resumen_lote(*app.resultado_lote, paleta);
        velto::terminar_marco();
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return s;
}

}  // namespace rivel_ui
