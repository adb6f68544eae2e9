// The central area while a table is loaded: the filter row and the read-only grid of the
// visible rows.
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid.hpp"

namespace tabro_ui {

namespace {

void texto_centrado(const char* texto) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam = ImGui::CalcTextSize(texto);
    const ImVec2 origen = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origen.x + (disponible.x - tam.x) * 0.5f, origen.y + (disponible.y - tam.y) * 0.5f));
    ImGui::TextUnformatted(texto);
}

// A selection this large is cut: the summary of a million cells is already slow.
constexpr std::size_t kMaxCeldasSeleccion = 1'000'000;

// The grid's cursor and rectangle become the selected cell, column and multi-selection.
void seleccionar_desde_grid(AppHoja& app) {
    const velto::EstadoGrid& e = app.estado_grid;
    const auto rango = velto::rango_seleccionado(e);
    if (!e.cursor || !rango || e.cursor->fila >= app.filas_visibles.size()) return;
    const std::size_t columna = e.cursor->columna;
    const bool columna_cambia = app.columna_seleccionada != columna;
    app.celda_seleccionada = Celda{app.filas_visibles[e.cursor->fila], columna};
    app.columna_seleccionada = columna;
    app.seleccion_multiple.clear();
    for (std::size_t f = rango->desde.fila; f <= rango->hasta.fila && f < app.filas_visibles.size(); ++f) {
        for (std::size_t c = rango->desde.columna; c <= rango->hasta.columna; ++c) {
            if (app.seleccion_multiple.size() >= kMaxCeldasSeleccion) break;
            app.seleccion_multiple.insert(Celda{app.filas_visibles[f], c});
        }
    }
    app.resumen_sucio = true;
    if (columna_cambia) {
        app.perfil_sucio = true;
        app.grafica_sucia = true;
        if (app.solo_columna_activa && !app.filtro_texto.empty()) app.filas_visibles_sucias = true;
    }
}

}  // namespace

void mostrar_vista_central(AppHoja& app, const velto::PaletaSuite& paleta) {
    if (!app.tabla_activa) {
        mostrar_bienvenida_hoja(app, paleta);
        return;
    }
    const TablaDatos& tabla = *app.tabla_activa;
    if (tabla.columnas() == 0) {
        texto_centrado("El archivo está vacío o no tiene encabezados.");
        return;
    }

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Filtrar:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(280.0f);
    if (ImGui::InputTextWithHint("##filtro", "Texto a buscar en las filas...", &app.filtro_texto))
        app.filas_visibles_sucias = true;
    ImGui::SameLine();
    if (ImGui::Checkbox("Solo columna activa", &app.solo_columna_activa)) app.filas_visibles_sucias = true;
    ImGui::SameLine(0.0f, 16.0f);
    const std::string cuenta = std::to_string(app.filas_visibles.size()) + " de " + std::to_string(tabla.filas.size()) +
                               " filas  •  " + std::to_string(tabla.columnas()) + " columnas";
    velto::texto_estilo(cuenta, 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::Spacing();

    if (app.filas_visibles.empty() && !tabro::recortar(app.filtro_texto).empty()) {
        texto_centrado("No hay filas que coincidan con el filtro actual.");
        return;
    }

    velto::ModeloGrid modelo;
    modelo.filas = app.filas_visibles.size();
    modelo.columnas = tabla.columnas();
    modelo.texto_celda = [&](std::size_t f, std::size_t c, std::string& texto) {
        const std::size_t fila = app.filas_visibles[f];
        texto = tabro::formatear_celda_para_mostrar(tabla.celda(fila, c), tabla.tipo_columna(c), tabla.simbolo_moneda);
    };
    modelo.texto_encabezado = [&](std::size_t c, std::string& texto) { texto = tabla.encabezados[c]; };
    const velto::RespuestaGrid r = velto::grid_virtual("tabla_activa", modelo, app.estado_grid, paleta);
    if (r.seleccion_cambiada) seleccionar_desde_grid(app);
    if (r.clic_encabezado && *r.clic_encabezado < tabla.columnas() && app.columna_seleccionada != *r.clic_encabezado) {
        app.columna_seleccionada = *r.clic_encabezado;
        app.mensaje_estado = "Columna seleccionada: '" + tabla.encabezados[*r.clic_encabezado] + "'";
        app.perfil_sucio = true;
        app.grafica_sucia = true;
        app.filas_visibles_sucias = true;
    }
}

}  // namespace tabro_ui
