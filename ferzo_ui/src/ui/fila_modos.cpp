// The mode-tab row under the title row: the four working modes, and with a table its caption
// and export menu; the row grows when its tabs wrap. A tab or an export chosen is recorded.
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "ferzo_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace ferzo_ui {

namespace {

using ferzo::ModoTrabajoConector;

// A tab's mode, the number for glifo() and its label. The label also decides the tab's width.
struct Pestana {
    ModoTrabajoConector modo;
    int glifo;
    const char* etiqueta;
};
// Both the height calculation and the drawing walk this array, so a tab added here is measured and
// shown alike.
constexpr std::array<Pestana, 4> kPestanas = {{
    {ModoTrabajoConector::ExtractorPdf, 44, "Extractor PDF -> Tabla"},
    {ModoTrabajoConector::OcrEscaneo, 9, "OCR (Imágenes y Escaneados)"},
    {ModoTrabajoConector::ConversorUniversal, 32, "Conversor Universal"},
    {ModoTrabajoConector::Carpetas, 43, "Carpetas y Lotes"},
}};

constexpr float kEspacioPestanas = 8.0f;
// The height counted for one line of tabs; it has to follow the real height of the buttons.
constexpr float kAltoPestana = 24.0f;

}  // namespace

// Built in one place because the same text is measured for the row's height and then drawn; a
// different text could wrap differently.
std::string titulo_tabla_activa(const tabro::TablaDatos& tabla) {
    return fmt::format("Tabla activa: {} ({} filas x {} cols)", tabla.nombre_archivo, tabla.filas.size(),
                       tabla.columnas());
}

float alto_fila_modos(const AppConector& app, float ancho) {
    // The same wrapping as the row's: a tab goes on when it fits, the caption area too.
    float x = 0.0f;
    int lineas = 1;
    auto colocar = [&](float w) {
        // With a width of 500 and 400 used, a tab of 95 needs 400 + 8 + 95 = 503 and goes to a new
        // line. The test x > 0 keeps a tab wider than the row from leaving an empty line before
        // it.
        if (x > 0.0f && x + kEspacioPestanas + w > ancho) {
            ++lineas;
            x = 0.0f;
        }
        x += (x > 0.0f ? kEspacioPestanas : 0.0f) + w;
    };
    for (const Pestana& p : kPestanas) colocar(ancho_boton_icono(p.etiqueta));
    if (app.tabla) colocar(ancho_menu_exportar_y_titulo(titulo_tabla_activa(*app.tabla)));
    // Two lines give 2 * 24 + 6 + 12 = 66: the tabs, the gap between lines and the panel's margins
    // of 6 above and below.
    return static_cast<float>(lineas) * kAltoPestana + static_cast<float>(lineas - 1) * 6.0f + 12.0f;
}

namespace {

void pestanas_modo(const AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                   SolicitudesFilaModos& s) {
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kEspacioPestanas, 6.0f));
    bool primera = true;
    auto siguiente = [&](float w) {
        if (!primera) {
            ImGui::SameLine();
            // SameLine has already added the gap, so this is the same test as in alto_fila_modos.
            // If they differed, the row would be too low or too high for its tabs.
            if (ImGui::GetCursorScreenPos().x + w > derecha) ImGui::NewLine();
        }
        primera = false;
    };
    for (const Pestana& p : kPestanas) {
        siguiente(ancho_boton_icono(p.etiqueta));
        if (velto::boton_icono_texto_estilo(glifo(p.glifo), p.etiqueta, app.perfil.modo == p.modo, acento, paleta).clic) {
            s.modo = p.modo;
        }
    }
    if (app.tabla) {
        const std::string titulo = titulo_tabla_activa(*app.tabla);
        const float w = ancho_menu_exportar_y_titulo(titulo);
        siguiente(w);
        const float y = ImGui::GetCursorScreenPos().y;
        // Pushes the caption and menu to the right edge, but never left of the cursor, so they do
        // not cover the last tab when space is short.
        ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, derecha - w), y));
        menu_exportar_y_titulo(titulo, paleta, s.exportar);
    }
    ImGui::PopStyleVar();
}

}  // namespace

// Measures first, because the panel needs its height before any tab is drawn, and returns the
// chosen tab or export for the caller to apply.
SolicitudesFilaModos mostrar_fila_modos(const AppConector& app, const velto::PaletaSuite& paleta) {
    SolicitudesFilaModos s;
    const float alto = alto_fila_modos(app, ImGui::GetContentRegionAvail().x - 24.0f);
    comenzar_panel("##ferzo_modos", alto, ImVec2(12.0f, 6.0f), paleta.fondo_panel);
    pestanas_modo(app, kAcentoFerzo, paleta, s);
    terminar_panel(paleta, true);
    return s;
}

}  // namespace ferzo_ui
