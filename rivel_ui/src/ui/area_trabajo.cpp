// The hosts of the work area: the "Pasos" side panel, the inspector, the "Previa / Consola"
// panel and the central panel of each tab. Their contents are placeholders that the editor's
// views replace.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

constexpr float kAnchoInspectorMinimo = 260.0f;
constexpr float kAnchoInspectorMaximo = 420.0f;
constexpr float kAltoPreviaMinimo = 130.0f;
constexpr float kAltoPreviaMaximo = 420.0f;
constexpr std::size_t kFilasPreviaMostradas = 60;

// A child region of the given size with its margin and fill; `contenido` draws inside it.
template <class F>
void panel(const char* id, ImVec2 tam, float margen, velto::ColorRgba relleno, F&& contenido) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margen, margen));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, relleno.vec4());
    ImGui::BeginChild(id, tam, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    contenido();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void tarjeta(const velto::PaletaSuite& paleta, const char* titulo, const std::string& texto) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(titulo, 13.0f, velto::EstiloFuente::Negrita, paleta.texto);
    velto::texto_estilo(texto, 11.5f, velto::EstiloFuente::Normal, paleta.texto_suave);
    velto::terminar_marco();
}

void contenido_previa(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    const tabro::TablaDatos* tabla = app.tabla_actual();
    if (!tabla) {
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        velto::texto_estilo("Carga una tabla o ejecuta el flujo para previsualizar filas y columnas aquí.", 12.0f,
                            velto::EstiloFuente::Normal, paleta.texto_suave);
        velto::terminar_marco();
        return;
    }
    const int columnas = static_cast<int>(std::min<std::size_t>(tabla->columnas(), 64));
    if (columnas == 0) return;
    if (!ImGui::BeginTable("##rivel_previa", columnas,
                           ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                               ImGuiTableFlags_RowBg)) {
        return;
    }
    for (int c = 0; c < columnas; ++c) {
        ImGui::TableSetupColumn(tabla->encabezados[static_cast<std::size_t>(c)].c_str(), ImGuiTableColumnFlags_WidthFixed,
                                110.0f);
    }
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableHeadersRow();
    const std::size_t filas = std::min<std::size_t>(tabla->filas.size(), kFilasPreviaMostradas);
    for (std::size_t f = 0; f < filas; ++f) {
        ImGui::TableNextRow();
        for (int c = 0; c < columnas; ++c) {
            ImGui::TableNextColumn();
            const std::string texto = tabla->celda(f, static_cast<std::size_t>(c)).a_texto();
            ImGui::TextUnformatted(texto.c_str());
        }
    }
    ImGui::EndTable();
}

// The flow's cards where they stand, until the canvas draws them.
void contenido_diagrama(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    if (app.flujo.nodos.empty()) {
        tarjeta(paleta, "Diagrama vacío", "Agrega pasos desde la paleta o abre un flujo .vrvl.");
        return;
    }
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    for (const rivel::NodoRivel& n : app.flujo.nodos) {
        const rivel::ColorRgb c = n.color();
        const ImVec2 a(origen.x + n.pos_visual.x * app.zoom, origen.y + n.pos_visual.y * app.zoom);
        const ImVec2 b(a.x + 200.0f * app.zoom, a.y + 56.0f * app.zoom);
        lista->AddRectFilled(a, b, paleta.fondo_tarjeta.u32(), 6.0f);
        lista->AddRectFilled(a, ImVec2(b.x, a.y + 5.0f), IM_COL32(c.r, c.g, c.b, 255), 6.0f,
                             ImDrawFlags_RoundCornersTop);
        const bool elegido = app.nodo_seleccionado == n.id;
        lista->AddRect(a, b, (elegido ? kAcentoRivel : paleta.borde).u32(), 6.0f, 0, elegido ? 2.0f : 1.0f);
        velto::dibujar_texto(lista, ImVec2(a.x + 10.0f, a.y + 14.0f), n.titulo, 12.5f, velto::EstiloFuente::Negrita,
                             paleta.texto);
    }
}

// The batch tab's two cards: the folder run and, after a batch, its summary.
void contenido_lotes(AppFlujos& app, const velto::PaletaSuite& paleta) {
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Procesamiento Automático por Lotes (Carpeta)", 16.0f, velto::EstiloFuente::Negrita,
                        paleta.texto);
    velto::texto_estilo("Aplica los " + std::to_string(app.flujo.a_receta().pasos.size()) +
                            " paso(s) activos del flujo '" + app.flujo.nombre +
                            "' a todos los archivos coincidentes de una carpeta.",
                        12.0f, velto::EstiloFuente::Normal, paleta.texto_suave);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    if (velto::boton_icono_texto(static_cast<velto::IconoSuite>(43), "Ejecutar Flujo sobre Carpeta", kAcentoRivel,
                                 paleta)
            .clic) {
        app.procesar_carpeta_en_segundo_plano();
    }
    velto::terminar_marco();
    if (!app.resultado_lote) return;
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    const rivel::ResumenLote& r = *app.resultado_lote;
    std::string detalle;
    for (const rivel::ResultadoArchivoLote& f : r.archivos) {
        detalle += f.archivo + "  ->  " + f.salida.value_or("-") + "  |  " + (f.exito ? "OK" : "Error") + "  |  " +
                   f.mensaje + "\n";
    }
    tarjeta(paleta,
            ("Resumen de Lote: " + std::to_string(r.procesados) + " procesados  |  " + std::to_string(r.exitosos) +
             " exitosos  |  " + std::to_string(r.con_error) + " con error")
                .c_str(),
            detalle);
}

void central(AppFlujos& app, const velto::PaletaSuite& paleta, float ancho, float alto) {
    const ImVec2 tam(ancho, alto);
    switch (app.pestana) {
        case Pestana::Diagrama:
            panel("##rivel_diagrama", tam, 4.0f, paleta.fondo_base, [&] { contenido_diagrama(app, paleta); });
            break;
        case Pestana::Script:
            panel("##rivel_script", tam, 12.0f, paleta.fondo_base, [&] {
                velto::texto_estilo(app.texto_script, 12.0f, velto::EstiloFuente::Mono, paleta.texto);
            });
            break;
        case Pestana::Laboratorio:
            panel("##rivel_laboratorio", tam, 12.0f, paleta.fondo_base,
                  [&] { tarjeta(paleta, "Laboratorio fx", app.formula_laboratorio); });
            break;
        case Pestana::Lotes:
            panel("##rivel_lotes", tam, 14.0f, paleta.fondo_base, [&] { contenido_lotes(app, paleta); });
            break;
        case Pestana::Programador:
            panel("##rivel_programador", tam, 14.0f, paleta.fondo_base, [&] {
                tarjeta(paleta, "Programador y Reportes",
                        std::to_string(app.catalogo_tareas.tareas.size()) + " tarea(s) programada(s).");
            });
            break;
    }
}

}  // namespace

void mostrar_area_trabajo(AppFlujos& app, const velto::PaletaSuite& paleta, float alto) {
    float& alto_previa = app.alto_panel_previa;
    float& ancho_inspector = app.ancho_panel_inspector;
    const float alto_previa_visible = app.mostrar_previa ? std::min(alto_previa, std::max(alto - 60.0f, 0.0f)) : 0.0f;
    const float alto_medio = std::max(alto - alto_previa_visible - (app.mostrar_previa ? velto::kGrosorAsaPanel : 0.0f), 1.0f);
    const ImVec2 inicio = ImGui::GetCursorScreenPos();

    const bool diagrama = app.pestana == Pestana::Diagrama;
    if (app.mostrar_pasos && diagrama) {
        panel("##rivel_pasos", ImVec2(app.ancho_panel_pasos, alto_medio), 10.0f, paleta.fondo_panel,
              [&] { mostrar_panel_pasos(app, paleta); });
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##rivel_pasos_asa", app.ancho_panel_pasos, kAnchoPasosMinimo, kAnchoPasosMaximo,
                                 alto_medio, true, paleta.borde);
    }
    // The tab is read again: the "Pasos" panel may have changed it.
    const bool inspector = app.mostrar_inspector && app.pestana == Pestana::Diagrama;
    float ancho_central = ImGui::GetContentRegionAvail().x;
    if (inspector) ancho_central -= ancho_inspector + velto::kGrosorAsaPanel;
    central(app, paleta, std::max(ancho_central, 1.0f), alto_medio);
    if (inspector) {
        ImGui::SameLine(0.0f, 0.0f);
        velto::asa_panel_lateral("##rivel_inspector_asa", ancho_inspector, kAnchoInspectorMinimo, kAnchoInspectorMaximo,
                                 alto_medio, false, paleta.borde);
        panel("##rivel_inspector", ImVec2(ancho_inspector, alto_medio), 10.0f, paleta.fondo_panel,
              [&] { mostrar_contenido_inspector(app, paleta); });
    }
    if (app.mostrar_previa) {
        ImGui::SetCursorScreenPos(ImVec2(inicio.x, inicio.y + alto_medio));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::InvisibleButton("##rivel_previa_asa", ImVec2(std::max(ImGui::GetWindowWidth(), 1.0f), velto::kGrosorAsaPanel));
        if (ImGui::IsItemActive()) {
            alto_previa = std::clamp(alto_previa - ImGui::GetIO().MouseDelta.y, kAltoPreviaMinimo, kAltoPreviaMaximo);
        }
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 1.5f), ImVec2(p.x + ImGui::GetWindowWidth(), p.y + 1.5f),
                                            paleta.borde.u32());
        panel("##rivel_previa_panel", ImVec2(0.0f, alto_previa_visible), 10.0f, paleta.fondo_panel,
              [&] { contenido_previa(app, paleta); });
    }
    ImGui::SetCursorScreenPos(ImVec2(inicio.x, inicio.y + alto));
}

}  // namespace rivel_ui
