// The result area of the console tab (summary, actions, grid) and the read-only table view
// with its cell menu, shared with the JSON preview.
#include "ui/vistas.hpp"

#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid_tabla.hpp"

#include <imgui_stdlib.h>

#include <fmt/format.h>

namespace sulko_ui {

namespace {

// Draws the outcome of the last run and a read-only grid with a cell menu. The result area shows
// either the error, a hint, or the time and messages followed by the actions and the grid; button
// clicks come back in a SolicitudesResultado. The grid remembers the right-clicked cell in the
// caller's VistaTablaDatos, because its menu stays open over several frames. Choosing the filter
// in that menu passes a condition up through mostrar_tabla_datos to the `filtro` request, while
// the copy items write to the clipboard at once.
constexpr const char* kBotonesExportacion[] = {"CSV", "Excel", "JSON", ".sql", ".vtbr"};

// Formats by the column's type and the table's currency symbol: 1234.5 in a money column reads
// "$1,234.50".
std::string texto_celda(const TablaDatos& t, std::size_t c, const ValorCelda& v) {
    return texto_celda_resultado(v, t.tipo_columna(c), t.simbolo_moneda);
}

// Returns a condition in the one frame where the filter item is clicked, otherwise nothing. The
// row `f` has to exist, which the caller checks before calling; a column past the headers is named
// "Columna".
std::optional<std::string> menu_contextual_celda(const AppSulko& app, const TablaDatos& t, std::size_t f,
                                                 std::size_t c, bool permitir_filtro) {
    std::optional<std::string> elegido;
    const ValorCelda& v = t.celda(f, c);
    const std::string mostrado = texto_celda(t, c, v);
    const std::string columna = c < t.encabezados.size() ? t.encabezados[c] : "Columna";
    // An empty cell copies as empty text, although the grid shows it as "NULL".
    if (ImGui::MenuItem("Copiar valor exacto")) ImGui::SetClipboardText(v.es_vacia() ? "" : mostrado.c_str());
    if (ImGui::MenuItem("Copiar fila completa (TSV)")) {
        std::string tsv;
        const auto& fila = t.filas[f];
        // Walks the cells the row really has, so a short row gives fewer fields. The cells 7,
        // empty and Ana become 7, two tabs, Ana: an empty cell keeps its place.
        for (std::size_t j = 0; j < fila.size(); ++j) {
            if (j) tsv.push_back('\t');
            tsv += fila[j].es_vacia() ? std::string() : texto_celda(t, j, fila[j]);
        }
        ImGui::SetClipboardText(tsv.c_str());
    }
    if (velto::opcion_menu_entera("copiar_columna", fmt::format("Copiar columna '{}'", columna))) ImGui::SetClipboardText(columna.c_str());
    // Without a condition (a NaN or an infinity, a column name that cannot be quoted) no
    // WHERE item is offered.
    const std::optional<std::string> condicion = app.condicion_where(columna, v, mostrado);
    if (!condicion) return elegido;
    ImGui::Separator();
    if (velto::opcion_menu_entera("copiar_where", fmt::format("Copiar WHERE {}", *condicion)))
        ImGui::SetClipboardText(("WHERE " + *condicion).c_str());
    // When filtering is not permitted the left side ends the test, so the item is not even drawn.
    if (permitir_filtro && velto::opcion_menu_entera("filtrar_consulta", fmt::format("Filtrar consulta por {}", *condicion)))
        elegido = condicion;
    return elegido;
}

}  // namespace

// Draws the grid, then the cell menu over it. `vista` has to live longer than the frame, since it
// keeps the grid's state and the cell the menu is about.
std::optional<std::string> mostrar_tabla_datos(const AppSulko& app, const TablaDatos& tabla, const char* id,
                                               VistaTablaDatos& vista, const PaletaSulko& paleta,
                                               bool permitir_filtro) {
    if (tabla.encabezados.empty()) {
        ImGui::TextDisabled("Tabla sin columnas.");
        return std::nullopt;
    }
    // Uses the height left in the window, but never under 180 pixels, even if that makes the
    // content taller than the window.
    const float alto = std::max(180.0f, ImGui::GetContentRegionAvail().y);
    velto::ModeloGrid modelo = velto::modelo_grid_tabla(tabla);
    modelo.ancho_columna = 135.0f;
    modelo.ancho_numeros = 46.0f;
    modelo.ancho_minimo = 70.0f;
    modelo.texto_esquina = "#";
    // An empty cell reads "NULL"; every kind of value has its own colour.
    // A row shorter than the header leaves its last cells blank, not "NULL".
    modelo.texto_celda = [&tabla](std::size_t f, std::size_t c, std::string& t) {
        if (c >= tabla.filas[f].size()) return;
        const ValorCelda& v = tabla.filas[f][c];
        t = v.es_vacia() ? std::string("NULL") : texto_celda(tabla, c, v);
    };
    modelo.decorar_celda = [&tabla, &paleta](std::size_t f, std::size_t c, ImDrawList*, ImVec2, ImVec2,
                                             velto::EstiloCeldaGrid& e) {
        if (c < tabla.filas[f].size()) e = estilo_celda_resultado(tabla.filas[f][c], paleta);
    };
    // The callbacks set above hold references to `tabla` and `paleta`, so the model must not
    // outlive this call.
    const velto::RespuestaGrid r = velto::grid_virtual(id, modelo, vista.grid, paleta, ImVec2(0, alto));
    if (r.clic_secundario && r.clic_secundario->fila < tabla.filas.size()) {
        vista.celda_menu = r.clic_secundario;
        ImGui::OpenPopup("##menu_celda");
    }
    std::optional<std::string> elegido;
    if (ImGui::BeginPopup("##menu_celda")) {
        // The row is checked again because the table may have shrunk since the click, for instance
        // after a cleaning or a new run.
        if (vista.celda_menu && vista.celda_menu->fila < tabla.filas.size())
            elegido = menu_contextual_celda(app, tabla, vista.celda_menu->fila, vista.celda_menu->columna,
                                            permitir_filtro);
        ImGui::EndPopup();
    }
    return elegido;
}

// Checks in order of precedence: an error hides the result, and without a result there is a hint.
// Whatever the user asks for is returned, not carried out here.
SolicitudesResultado mostrar_area_resultado(AppSulko& app, const PaletaSulko& p) {
    SolicitudesResultado s;
    // A failed run: its error, in the warning colour, in place of a result.
    if (app.error_sql) {
        velto::texto_estilo("Error SQL: " + *app.error_sql, 14.0f, velto::EstiloFuente::Negrita, p.ambar);
        return s;
    }
    if (!app.resultado) {
        texto_color(p.texto_suave, "Ejecuta un comando SQL para ver la tabla resultante.");
        return s;
    }
    // Summary row.
    texto_color(p.verde, fmt::format("Tiempo: {:.2f} ms", app.resultado->tiempo_ms).c_str());
    for (const std::string& m : app.resultado->mensajes) {
        const std::string linea = "• " + m;
        seguir_en_linea(ImGui::CalcTextSize(linea.c_str()).x);
        texto_color(p.texto_suave, linea.c_str());
    }
    // A run that gave no table still shows its time and messages, but has nothing to save, export
    // or send.
    if (!app.resultado->tabla_resultado) return s;
    ImGui::Dummy(ImVec2(0, 6));

    // Action row.
    auto siguiente = [](const char* texto, float extra = 16) { seguir_en_linea(ImGui::CalcTextSize(texto).x + extra); };
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Guardar como tabla:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(135);
    ImGui::InputText("##nombre_tabla_resultado", &app.nombre_tabla_resultado);
    // Goes before the button and with the same label: it asks for the label's width plus 16
    // pixels. A 60 pixel label stays on the row when 76 still fit after the spacing.
    siguiente("Guardar tabla");
    if (ImGui::Button("Guardar tabla")) s.guardar_tabla = true;
    siguiente("Limpiar resultado");
    if (ImGui::Button("Limpiar resultado")) s.limpiar = true;
    // The number recorded is the position in kBotonesExportacion, whose formats follow the order
    // of the side panel's export menu.
    for (std::uint32_t i = 0; i < 5; ++i) {
        siguiente(kBotonesExportacion[i]);
        if (ImGui::Button(kBotonesExportacion[i])) s.exportar = i;
    }
    for (const velto::TipoModuloSuite destino : kDestinosEnvio) {
        const std::string boton = "-> " + std::string(velto::titulo(destino));
        siguiente(boton.c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, velto::color(destino));
        const bool clic = ImGui::Button(boton.c_str());
        ImGui::PopStyleColor();
        if (clic) s.enviar_a = destino;
    }
    ImGui::Dummy(ImVec2(0, 6));
    // The reference holds for the whole drawing because "Limpiar resultado" is merely recorded
    // above and applied by the caller later.
    const TablaDatos& tabla = *app.resultado->tabla_resultado;
    s.filtro = mostrar_tabla_datos(app, tabla, "sulko_tabla_resultado", app.vista_resultado, p, true);
    return s;
}

}  // namespace sulko_ui
