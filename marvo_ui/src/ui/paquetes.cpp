// The packages section's frame: its header with the installer's wizard and the refresh, and
// the programs card (labels, state, tick boxes, "Restablecer" and "Marcar Suite Completa").
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace marvo_ui {

namespace {

using velto::EstiloFuente;

// Draws the packages section as a header with two buttons and, in a child window below, a grid of
// program cards, three to a row. seccion_paquetes lays out the page and calls tarjeta_modulo once
// per module; the same index reads the module table, the installed flags and the selection, so all
// three must keep one order. Tick boxes write straight into app.paquetes.seleccion, while the
// buttons call AppCentro at once, in the middle of the frame. The result of an operation appears
// under the grid when app.paquetes.mensaje holds one.
void tarjeta_modulo(AppCentro& app, std::size_t i, float ancho, const velto::PaletaSuite& paleta) {
    const velto::ModuloSuite& m = velto::tabla_modulos()[i];
    const bool instalado = app.paquetes.instalados.modulos[i];
    const bool marcado = app.paquetes.seleccion.modulos[i];
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.relleno = paleta.fondo_panel;
    marco.margen_interior = 10.0f;
    marco.radio = 6.0f;
    const velto::ColorRgba c = velto::color_modulo(m.indice);
    // The border follows the tick, not the installed state. The tick was read before the checkbox
    // is drawn, so a click changes the border from the next frame on.
    marco.color_borde = marcado ? velto::ColorRgba{c.r, c.g, c.b, 166} : paleta.borde;
    // Every card uses the same "##sel" label for its checkbox; the index on the ID stack keeps
    // them apart.
    ImGui::PushID(static_cast<int>(i));
    // The group makes the whole card one item, which lets the caller's SameLine place the next
    // card beside it.
    ImGui::BeginGroup();
    velto::comenzar_marco(marco, ImVec2(ancho, 78.0f));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), p, ImVec2(p.x + 24.0f, p.y + 24.0f), m.indice);
    ImGui::Dummy(ImVec2(24.0f, 24.0f));
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::BeginGroup();
    const std::string_view nombre =
        (i == 6 && app.config->funciones_red_activas) ? std::string_view("Velto Sulko+") : m.nombre;
    velto::texto_estilo(nombre, 13.0f, EstiloFuente::Negrita, paleta.texto, false);
    velto::texto_estilo(instalado ? app.tr("Instalado", "Installed") : app.tr("No instalado", "Not installed"), 10.5f,
                        EstiloFuente::Normal, instalado ? paleta.verde : paleta.ambar, false);
    ImGui::EndGroup();
    // The offset counts from the card's inner left edge (the group it draws in).
    ImGui::SameLine(ancho - 2.0f * marco.margen_interior - ImGui::GetFrameHeight());
    // The first module is the running program itself, so its tick cannot be changed here.
    ImGui::BeginDisabled(i == 0);
    ImGui::Checkbox("##sel", &app.paquetes.seleccion.modulos[i]);
    ImGui::EndDisabled();
    // ImGui reports a disabled item as not hovered unless this flag is given, and the tooltip
    // exists precisely for the disabled box. The test reads the last item, so it has to come
    // before anything else is drawn.
    if (i == 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::SetTooltip("%s", app.tr("Velto Marvo está en ejecución; usa Desinstalar Suite Velto para retirarlo",
                                       "Velto Marvo is currently running; use Suite Velto Uninstaller to remove it"));
    }
    // The wrap position is measured in the window, not the card, hence the cursor's x is added. A
    // card 300 wide with margins of 10 wraps 280 to the right of the cursor.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho - 2.0f * marco.margen_interior);
    velto::texto_estilo(m.descripcion, 11.0f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::PopTextWrapPos();
    velto::terminar_marco();
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace

void seccion_paquetes(AppCentro& app, const velto::PaletaSuite& paleta) {
    // The header is drawn first and the buttons are then placed back at its top, so both its start
    // and its end are remembered.
    const float inicio = ImGui::GetCursorPosY();
    encabezado_seccion(app.tr("Paquetes e Instalación Modular — Suite Velto", "Packages & Modular Setup — Suite Velto"),
                       app.tr("Agrega o retira programas, manuales (docs/) y ejemplos (ejemplos/) después de instalar, "
                              "100% sin conexión.",
                              "Add or remove applications, manuals (docs/) & examples (ejemplos/) after setup, 100% "
                              "offline."),
                       paleta);
    const float fin = ImGui::GetCursorPosY();
    // The header's buttons at its right end.
    const char* asistente = app.tr("Asistente (accesos directos y tipos de archivo)", "Wizard (shortcuts & file types)");
    const char* refrescar = app.tr("Refrescar estado", "Refresh status");
    const ImGuiStyle& st = ImGui::GetStyle();
    const float w1 = ImGui::CalcTextSize(asistente).x + st.FramePadding.x * 2.0f;
    const float w2 = ImGui::CalcTextSize(refrescar).x + st.FramePadding.x * 2.0f;
    const float derecha = ImGui::GetWindowContentRegionMax().x;
    // Right-aligns both buttons with 8 between them: with the right edge at 900 and widths of 300
    // and 110, the first starts at 482 and the second at 600.
    ImGui::SetCursorPos(ImVec2(derecha - w1 - w2 - 8.0f, inicio));
    // The cards are drawn later in the frame, so they read app.paquetes as this call leaves it.
    if (ImGui::Button(refrescar)) app.refrescar_paquetes();
    ImGui::SameLine(0.0f, 8.0f);
    if (ImGui::Button(asistente)) app.abrir_asistente();
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", app.tr("Abre velto_uninstall o velto_colvo en modo modificar (--modificar) para el "
                                       "menú de aplicaciones, el escritorio y los tipos de archivo.",
                                       "Opens velto_uninstall or velto_colvo in modify mode (--modificar) for the "
                                       "applications menu, the desktop and file types."));
    }
    // Returns to the end of the header; otherwise the child window would start just under the
    // buttons and cover the header's text.
    ImGui::SetCursorPosY(fin);

    ImGui::BeginChild("##marvo_paquetes");
    velto::texto_estilo(fmt::format("{} {}", app.tr("Carpeta instalada:", "Installed folder:"),
                                    tabro::ruta_como_texto(app.paquetes.carpeta_instalada)),
                        12.0f, EstiloFuente::Normal, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const int instalados =
        static_cast<int>(std::count(app.paquetes.instalados.modulos.begin(), app.paquetes.instalados.modulos.end(), true));
    // The format text depends on the language at run time, so fmt::runtime is needed in place of
    // the compile-time check. Both texts must keep exactly one placeholder, and their literal 9
    // has to follow kNumModulos.
    velto::texto_estilo(fmt::format(fmt::runtime(app.tr("Programas de la Suite ({}/9 instalados)",
                                                        "Suite Applications ({}/9 installed)")),
                                    instalados),
                        14.0f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    const char* completa = app.tr("Marcar Suite Completa (9 + recursos)", "Select Complete Suite (9 + resources)");
    const char* restablecer = app.tr("Restablecer", "Reset");
    const float a1 = ImGui::CalcTextSize(completa).x + st.FramePadding.x * 2.0f;
    const float a2 = ImGui::CalcTextSize(restablecer).x + st.FramePadding.x * 2.0f;
    // In a narrow window the buttons stay right after the title instead of sliding back over it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - a1 - a2 - 8.0f));
    if (ImGui::Button(completa)) app.marcar_suite_completa();
    ImGui::SameLine(0.0f, 8.0f);
    if (ImGui::Button(restablecer)) app.restablecer_seleccion();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    const float espacio = 10.0f;
    // Three columns leave two gaps: 920 available gives cards of 300.
    const float ancho = (ImGui::GetContentRegionAvail().x - 2.0f * espacio) / 3.0f;
    for (std::size_t i = 0; i < marvo::kNumModulos; ++i) {
        if (i % 3 != 0) ImGui::SameLine(0.0f, espacio);
        tarjeta_modulo(app, i, ancho, paleta);
        // Closes a row after its third card. The height allows for the spacing ImGui adds around
        // the item: with a vertical spacing of 4, rows end up 4 + 2 + 4 = 10 apart, like the
        // columns.
        if (i % 3 == 2) ImGui::Dummy(ImVec2(0.0f, 6.0f - st.ItemSpacing.y));
    }
    if (app.paquetes.mensaje) {
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
        velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        velto::texto_estilo(app.paquetes.mensaje->texto, 13.0f, EstiloFuente::Normal,
                            app.paquetes.mensaje->exito ? paleta.verde : paleta.ambar);
        velto::terminar_marco();
    }
    // ImGui requires this call whatever BeginChild returned.
    ImGui::EndChild();
}

}  // namespace marvo_ui
