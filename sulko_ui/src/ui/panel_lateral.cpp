// The side panel: the schema list of the workspace's tables with their quick buttons and
// context menu, then the saved queries; their clicks are recorded.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"
#include "velto_ui_common/etiquetas.hpp"

#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace sulko_ui {

namespace {

// Draws the table list and the saved queries, and gathers the clicks of the frame into a
// SolicitudesPanelLateral that the caller receives. The quick buttons on a card and its
// right-click menu fill the same SolicitudesEsquema, so a query or a deletion takes one path
// whichever way it was asked for. The clipboard copy and the switch to the builder tab act at once
// instead of being recorded. The position of a format in this array is the number recorded for an
// export, so its order is part of the request.
constexpr const char* kExportaciones[] = {"CSV (.csv)", "Excel (.xlsx)", "JSON (.json)", "Dump SQL (.sql)",
                                          "Tabla Velto Tabro (.vtbr)"};

// Gives nothing when the name cannot be quoted as an SQL identifier. The callers then record no
// request, and the click has no effect.
std::optional<std::string> consulta_tabla(const std::string& nombre) {
    auto c = citar_identificador_sql(nombre);
    if (!c) return std::nullopt;
    return "SELECT * FROM " + *c + " LIMIT 500;";
}

// Follows the same quoting rule as consulta_tabla; the count comes back in one column,
// total_filas.
std::optional<std::string> consulta_contar(const std::string& nombre) {
    auto c = citar_identificador_sql(nombre);
    if (!c) return std::nullopt;
    return "SELECT COUNT(*) AS total_filas FROM " + *c + ";";
}

// Runs inside the open popup of one table and writes into the same requests as the card's buttons.
// Requests are stored by table name, copied, so they stay valid after the popup closes.
void dibujar_menu_tabla(const std::string& nombre, SolicitudesEsquema& p) {
    if (ImGui::MenuItem("Consultar tabla (SELECT * LIMIT 500)")) {
        if (auto q = consulta_tabla(nombre)) p.sql_a_ejecutar = *q;
    }
    if (ImGui::MenuItem("Contar filas (SELECT COUNT(*))")) {
        if (auto q = consulta_contar(nombre)) p.sql_a_ejecutar = *q;
    }
    if (ImGui::MenuItem("Copiar nombre de tabla")) ImGui::SetClipboardText(nombre.c_str());
    ImGui::Separator();
    if (ImGui::BeginMenu("Enviar tabla a...")) {
        for (const velto::TipoModuloSuite destino : kDestinosEnvio) {
            const std::string programa(velto::titulo(destino));
            if (ImGui::MenuItem(programa.c_str()))
                p.envio = SolicitudesEsquema::Envio{nombre, std::string(velto::id_programa(destino)), programa};
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Exportar tabla...")) {
        // The bound has to match the length of kExportaciones, and `i` is both the label shown and
        // the format recorded: Excel is stored as 1.
        for (std::uint32_t i = 0; i < 5; ++i)
            if (ImGui::MenuItem(kExportaciones[i])) p.exportacion = std::pair{nombre, i};
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Limpiar espacios y duplicados")) p.tabla_a_limpiar = nombre;
    ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(velto::kRojoSuite));
    if (ImGui::MenuItem("Eliminar tabla local")) p.tabla_a_eliminar = nombre;
    ImGui::PopStyleColor();
}

// Draws one card per table; an empty workspace gets a wrapped hint instead.
void dibujar_lista_tablas(const AppSulko& app, const PaletaSulko& pal, SolicitudesEsquema& p) {
    if (app.proyecto.tablas.empty()) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextDisabled("Sin tablas todavía. Importa un archivo, pega un JSON o crea una tabla visualmente.");
        ImGui::PopTextWrapPos();
        return;
    }
    // The names are copied first and looked up again one by one, so an entry that is gone by its
    // turn is skipped.
    std::vector<std::string> nombres;
    for (const auto& [n, t] : app.proyecto.tablas) nombres.push_back(n);
    for (const std::string& nombre : nombres) {
        auto it = app.proyecto.tablas.find(nombre);
        if (it == app.proyecto.tablas.end()) continue;
        const TablaDatos& t = it->second;
        // The table's own entry names it: a name read as an id could cut at "###" and meet another.
        ImGui::PushID(&it->first);
        // Held in an optional so the card can be closed by hand further down, before the end of
        // the loop body.
        std::optional<ContenidoTarjeta> tarjeta(std::in_place, velto::marco_tarjeta(pal));
        const std::string titulo = fmt::format("{}  ({} filas • {} cols)", nombre, t.filas.size(), t.encabezados.size());
        // A title wider than the card ends in an ellipsis; the hover text gives it whole.
        const ImGuiStyle& estilo = ImGui::GetStyle();
        // With 300 pixels available, a 14 pixel font and a padding of 4, the title gets 300 - 14 -
        // 12 = 274.
        const float ancho_titulo =
            ImGui::GetContentRegionAvail().x - ImGui::GetFontSize() - 3.0f * estilo.FramePadding.x;
        const std::string corto = velto::cortar_texto_a_ancho(titulo, ancho_titulo, ImGui::GetFontSize());
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(pal.texto));
        const bool abierto = velto::encabezado_entero("esq_tbl", corto);
        ImGui::PopStyleColor();
        // The "%s" matters: a percent sign in a table name would otherwise be read as a format.
        if (corto != titulo && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", titulo.c_str());
        if (abierto) {
            for (std::size_t c = 0; c < t.encabezados.size(); ++c) {
                texto_color(pal.texto, t.encabezados[c].c_str());
                ImGui::SameLine();
                texto_color(pal.texto_suave, std::string(tabro::nombre_visible(t.tipo_columna(c))).c_str());
            }
        }
        if (ImGui::SmallButton("SELECT *")) {
            if (auto q = consulta_tabla(nombre)) p.sql_a_ejecutar = *q;
        }
        // Takes the width of the button that follows, so it has to come right before that button.
        // If the width does not fit, the button drops to the next line.
        seguir_en_linea(ancho_boton("Limpiar"));
        if (ImGui::SmallButton("Limpiar")) p.tabla_a_limpiar = nombre;
        seguir_en_linea(ancho_boton("Dump .sql"));
        if (ImGui::SmallButton("Dump .sql")) p.tabla_a_volcar = nombre;
        seguir_en_linea(ancho_boton("X"));
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(velto::kRojoSuite));
        if (ImGui::SmallButton("X")) p.tabla_a_eliminar = nombre;
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Eliminar tabla del espacio local");
        // Runs the card's destructor now, which ends the frame and gives the window back its full
        // content width. The rectangle read next is that of the last item submitted, so this
        // cannot move below it.
        tarjeta.reset();
        const ImVec2 rmin = ImGui::GetItemRectMin();
        const ImVec2 rmax = ImGui::GetItemRectMax();
        // Tests the card's area by hand, so a right click over one of its buttons or the title
        // counts too. The window test drops clicks when a popup or another window lies on top.
        if (ImGui::IsMouseHoveringRect(rmin, rmax) && ImGui::IsMouseClicked(ImGuiMouseButton_Right) &&
            ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            ImGui::OpenPopup("ctx_tbl_sql");
        // Opened and drawn under the same pushed ID, so the menu belongs to this table although
        // the popup name is the same on each card.
        if (ImGui::BeginPopup("ctx_tbl_sql")) {
            dibujar_menu_tabla(nombre, p);
            ImGui::EndPopup();
        }
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::PopID();
    }
}

}  // namespace

// The side panel from top to bottom: title with its two buttons, table list, saved queries.
// AppSulko is not const here because "+ Tabla" changes the active tab directly.
SolicitudesPanelLateral dibujar_panel_lateral(AppSulko& app, const PaletaSulko& pal) {
    SolicitudesPanelLateral s;
    const float derecha = ImGui::GetWindowContentRegionMax().x;
    const float ancho_botones =
        ancho_boton("+ Tabla") + ancho_boton("+ Importar") + ImGui::GetStyle().ItemSpacing.x;
    const bool caben = ImGui::CalcTextSize("Esquema SQL Local").x + ancho_botones + 24 < ImGui::GetContentRegionAvail().x;
    texto_color(pal.texto, "Esquema SQL Local");
    // The buttons sit at the right edge, on their own line when the panel is narrow.
    if (caben) {
        ImGui::SameLine(derecha - ancho_botones);
    } else {
        ImGui::SetCursorPosX(derecha - ancho_botones);
    }
    if (ImGui::SmallButton("+ Importar")) s.importar = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Importar CSV, Excel, JSON o .vtbr como tabla SQL");
    ImGui::SameLine();
    if (ImGui::SmallButton("+ Tabla")) app.pestana = 2;
    ImGui::Dummy(ImVec2(0, 4));

    // The list gets 58% of the height left, but at least 160: 500 pixels give 290, while 200 would
    // give 116 and are raised to 160.
    const float alto = std::max(160.0f, ImGui::GetContentRegionAvail().y * 0.58f);
    ImGui::BeginChild("##sulko_esquema", ImVec2(0, alto));
    dibujar_lista_tablas(app, pal, s.esquema);
    ImGui::EndChild();

    ImGui::Dummy(ImVec2(0, 8));
    ImGui::Separator();
    texto_color(color_sulko(), "Consultas Guardadas");
    ImGui::Dummy(ImVec2(0, 4));
    // Without a size the child takes the rest of the panel, so the table list has to be laid out
    // first.
    ImGui::BeginChild("##sulko_consultas");
    s.consulta = dibujar_consultas_guardadas(app, pal);
    ImGui::EndChild();
    return s;
}

}  // namespace sulko_ui
