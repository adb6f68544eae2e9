// The central area while a table is loaded: the filter row and the read-only grid of the
// visible rows. The view records what the user asked for; the application carries it out
// after drawing.
#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid.hpp"
#include "velto_ui_common/grid_tabla.hpp"

namespace tabro_ui {

namespace {

void texto_centrado(const char* texto) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam = ImGui::CalcTextSize(texto);
    const ImVec2 origen = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origen.x + (disponible.x - tam.x) * 0.5f, origen.y + (disponible.y - tam.y) * 0.5f));
    ImGui::TextUnformatted(texto);
}

// Keeps the next item, `ancho` wide, on the line of the last one when it still fits there.
void en_la_misma_linea_si_cabe(float ancho, float espacio = -1.0f) {
    const float separacion = espacio < 0.0f ? ImGui::GetStyle().ItemSpacing.x : espacio;
    const float borde = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + separacion + ancho <= borde) ImGui::SameLine(0.0f, espacio);
}

void fila_filtro(const AppHoja& app, const TablaDatos& tabla, SolicitudesHoja& s, const velto::PaletaSuite& paleta) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Filtrar:");
    ImGui::SameLine();
    // The search box gives up width before anything else leaves the window.
    const ImGuiStyle& estilo = ImGui::GetStyle();
    const char* kSoloColumna = "Solo columna activa";
    const float ancho_casilla = ImGui::GetFrameHeight() + estilo.ItemInnerSpacing.x + ImGui::CalcTextSize(kSoloColumna).x;
    const float resto = ImGui::GetContentRegionAvail().x - estilo.ItemSpacing.x - ancho_casilla;
    ImGui::SetNextItemWidth(std::clamp(resto, 120.0f, 280.0f));
    std::string filtro = app.filtro_texto;
    if (ImGui::InputTextWithHint("##filtro", "Texto a buscar en las filas...", &filtro)) s.filtro_texto = std::move(filtro);
    en_la_misma_linea_si_cabe(ancho_casilla);
    bool solo_columna = app.solo_columna_activa;
    if (ImGui::Checkbox(kSoloColumna, &solo_columna)) s.solo_columna_activa = solo_columna;
    const std::string cuenta = std::to_string(app.filas_visibles.size()) + " de " + std::to_string(tabla.filas.size()) +
                               " filas  •  " + std::to_string(tabla.columnas()) + " columnas";
    en_la_misma_linea_si_cabe(velto::medir_texto(cuenta, 12.0f).x, 16.0f);
    velto::texto_estilo(cuenta, 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::Spacing();
}

// The grid keeps its own scroll and cursor in estado; the rest is recorded.
void tabla_celdas(const AppHoja& app, const TablaDatos& tabla, velto::EstadoGrid& estado, SolicitudesHoja& s,
                  const velto::PaletaSuite& paleta) {
    const velto::ModeloGrid modelo = velto::modelo_grid_tabla(tabla, app.filas_visibles);
    const velto::RespuestaGrid r = velto::grid_virtual("tabla_activa", modelo, estado, paleta);
    if (r.clic_encabezado) s.seleccionar_columna = *r.clic_encabezado;
    if (r.seleccion_cambiada && estado.cursor) {
        if (const auto rango = velto::rango_seleccionado(estado)) s.seleccionar = SeleccionGrid{*estado.cursor, *rango};
    }
}

void dibujar_hoja(const AppHoja& app, velto::EstadoGrid& estado, SolicitudesHoja& s, const velto::PaletaSuite& paleta) {
    if (!app.tabla_activa) {
        s.accion_documento = mostrar_bienvenida_hoja(app, paleta);
        return;
    }
    const TablaDatos& tabla = *app.tabla_activa;
    if (tabla.columnas() == 0) {
        texto_centrado("El archivo está vacío o no tiene encabezados.");
        return;
    }
    fila_filtro(app, tabla, s, paleta);
    if (app.filas_visibles.empty() && !tabro::recortar(app.filtro_texto).empty()) {
        texto_centrado("No hay filas que coincidan con el filtro actual.");
        return;
    }
    tabla_celdas(app, tabla, estado, s, paleta);
}

}  // namespace

void mostrar_vista_central(AppHoja& app, const velto::PaletaSuite& paleta) {
    SolicitudesHoja solicitudes;
    dibujar_hoja(app, app.estado_grid, solicitudes, paleta);
    app.aplicar_solicitudes_hoja(std::move(solicitudes));
}

}  // namespace tabro_ui
