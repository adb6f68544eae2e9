// The tab strip and the body of the "Consola SQL" tab: templates, script editor and the
// console's buttons; and the saved queries of the side panel. The selected tab and the texts
// are edited in place; the buttons are recorded.
#include "ui/vistas.hpp"

#include "sulko_ui/solicitudes.hpp"

#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/iconos.hpp"

#include <imgui_stdlib.h>

namespace sulko_ui {

namespace {

// The position in this array is the value kept in app.pestana, so reordering it changes which tab
// a stored number means. The loops over it count to a fixed 3, and the width array below leaves
// exactly three places for it.
constexpr const char* kPestanas[] = {"Consola SQL", "JSON / APIs Locales", "Crear Tabla Visual"};

}  // namespace

// Works out how high the tab strip will be at a given width without drawing anything. It measures
// its own copies of the labels used in dibujar_pestanas, so a label changed there must be changed
// here too.
float alto_tira_pestanas(float ancho) {
    // The same greedy packing the strip does: each item goes on the current line when it fits.
    const ImGuiStyle& e = ImGui::GetStyle();
    float anchos[7];
    for (int i = 0; i < 3; ++i) anchos[i] = ancho_boton(kPestanas[i]);
    anchos[3] = ImGui::CalcTextSize("|").x;
    anchos[4] = velto::tamano_boton_icono_texto(ImGui::CalcTextSize("Importar CSV/Excel/JSON/.vtbr")).x;
    anchos[5] = velto::tamano_boton_icono_texto(ImGui::CalcTextSize("Ejecutar SQL (Ctrl+Enter)")).x;
    anchos[6] = ancho_boton("Guardar .vslk como...") + 16;
    int lineas = 1;
    float x = 0;
    for (float w : anchos) {
        // The x > 0 test keeps an item wider than the strip from opening an empty first line. With
        // a width of 300 and spacing of 8, items of 120 and 150 fill 278; a third of 110 would
        // reach 396, so it starts line two with x = 110.
        if (x > 0 && x + e.ItemSpacing.x + w > ancho) {
            ++lineas;
            x = w;
        } else {
            x += (x > 0 ? e.ItemSpacing.x : 0) + w;
        }
    }
    // Each line counts with the spacing below it, the last spacing is taken off, and 12 pixels are
    // added. Two lines with a frame height of 20 and spacing of 4 give 48 - 4 + 12 = 56.
    return static_cast<float>(lineas) * ImGui::GetFrameHeightWithSpacing() - e.ItemSpacing.y + 12.0f;
}

// Switching tabs takes effect at once in app and also dismisses the welcome view; the buttons
// after the separator only set the command that is returned.
SolicitudesPestanas dibujar_pestanas(AppSulko& app, const PaletaSulko& p) {
    SolicitudesPestanas s;
    for (std::uint8_t i = 0; i < 3; ++i) {
        // Read once, before the button, because a click changes app.pestana in the middle of the
        // iteration. The active tab pushes four colours and the others three, and the pop below
        // must match what was pushed.
        const bool activa = app.pestana == i;
        ImGui::PushStyleColor(ImGuiCol_Button, a_imvec4(activa ? color_sulko() : p.fondo_tarjeta));
        if (activa) ImGui::PushStyleColor(ImGuiCol_ButtonHovered, a_imvec4(color_sulko()));
        ImGui::PushStyleColor(ImGuiCol_Border, a_imvec4(activa ? color_sulko() : p.borde));
        ImGui::PushStyleColor(ImGuiCol_Text, activa ? velto::kBlanco.vec4() : a_imvec4(p.texto));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        if (ImGui::Button(kPestanas[i])) {
            app.pestana = i;
            app.mostrar_bienvenida = false;
        }
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(activa ? 4 : 3);
        ImGui::SameLine();
    }
    ImGui::TextDisabled("|");
    // A row that runs out of width continues on the next line.
    const char* importar = "Importar CSV/Excel/JSON/.vtbr";
    seguir_en_linea(velto::tamano_boton_icono_texto(ImGui::CalcTextSize(importar)).x);
    if (velto::boton_icono_texto(velto::IconoSuite::Abrir, importar, p.acento, p).clic) {
        s.comando = ComandoBarra::Importar;
    }
    const char* ejecutar = "Ejecutar SQL (Ctrl+Enter)";
    seguir_en_linea(velto::tamano_boton_icono_texto(ImGui::CalcTextSize(ejecutar)).x);
    if (velto::boton_icono_texto(velto::IconoSuite::Ejecutar, ejecutar, p.verde, p).clic) {
        s.comando = ComandoBarra::EjecutarSql;
    }
    seguir_en_linea(ImGui::CalcTextSize("Guardar .vslk como...").x + 16);
    if (ImGui::Button("Guardar .vslk como...")) s.comando = ComandoBarra::GuardarComo;
    return s;
}

// Text typed here goes straight into app, but templates, file actions and the run are only
// reported. A clicked template is returned as text and does not touch the script here.
SolicitudesConsola dibujar_consola(AppSulko& app, const PaletaSulko& p) {
    SolicitudesConsola s;
    // Templates.
    texto_color(p.texto_suave, "Plantillas:");
    for (const PlantillaSql& t : plantillas_sql()) {
        seguir_en_linea(ImGui::CalcTextSize(t.boton.data()).x + 10);
        if (ImGui::SmallButton(std::string(t.boton).c_str())) s.plantilla = t.texto;
    }
    ImGui::Dummy(ImVec2(0, 4));
    // The script in the monospace face, eight lines high.
    ImGui::PushFont(fuente_mono());
    // Eight lines plus 10, but never more than 185: 17-pixel lines give 146, and 24-pixel lines
    // would give 202 and are capped. It is measured with the monospace font already pushed.
    const float alto = std::min(185.0f, ImGui::GetTextLineHeight() * 8 + 10);
    if (ImGui::InputTextMultiline("##sulko_script", &app.proyecto.script_sql, ImVec2(-1, alto),
                                  ImGuiInputTextFlags_AllowTabInput))
        s.script_editado = true;
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));

    // Buttons.
    // The console is the active tab: the run keeps it.
    if (boton_acento("Ejecutar SQL (Ctrl+Enter)##consola", color_sulko())) s.comando = ComandoBarra::EjecutarSql;
    ImGui::SameLine();
    if (ImGui::Button("Abrir .sql...")) s.comando = ComandoBarra::AbrirSql;
    ImGui::SameLine();
    if (ImGui::Button("Guardar .sql...")) s.comando = ComandoBarra::GuardarSql;
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    seguir_en_linea(260);
    ImGui::SetNextItemWidth(150);
    ImGui::InputTextWithHint("##nombre_consulta", "Nombre de consulta...", &app.nombre_consulta);
    ImGui::SameLine();
    if (ImGui::Button("Guardar consulta")) s.comando = ComandoBarra::GuardarConsulta;
    return s;
}

// Draws one card per saved query and reports at most one text to load and one position to delete.
// The list is not changed during the loop, so the indices and the reference c stay valid; the
// position refers to the list as drawn.
AccionConsulta dibujar_consultas_guardadas(const AppSulko& app, const PaletaSulko& p) {
    AccionConsulta accion;
    for (std::size_t i = 0; i < app.proyecto.consultas_guardadas.size(); ++i) {
        const sulko::ConsultaGuardada& c = app.proyecto.consultas_guardadas[i];
        // The rows repeat the same labels, "Cargar" and "X", so the index on the ID stack is
        // needed to tell their buttons apart.
        ImGui::PushID(static_cast<int>(i));
        if (i > 0) ImGui::Dummy(ImVec2(0, 4));
        ContenidoTarjeta tarjeta(velto::marco_tarjeta(p));
        ImGui::PushStyleColor(ImGuiCol_Text, a_imvec4(p.texto));
        const float botones = ancho_boton("Cargar") + ancho_boton("X") + 2 * ImGui::GetStyle().ItemSpacing.x;
        // The name gets what the two buttons and their gaps leave, but at least 40 pixels: 200
        // available with 90 for the buttons gives 110, while 100 available would leave 10 and is
        // raised to 40.
        const float ancho = std::max(40.0f, ImGui::GetContentRegionAvail().x - botones);
        // A long name ends in an ellipsis before the buttons; the hover text then gives it whole.
        const std::string corto = velto::cortar_texto_a_ancho(c.nombre, ancho, ImGui::GetFontSize());
        if (velto::seleccionable_entero("consulta", corto, false, 0, ImVec2(ancho, 0))) accion.sql_a_cargar = c.sql;
        ImGui::PopStyleColor();
        // IsItemHovered asks about the last item submitted, so this check has to stay between the
        // name and the "Cargar" button.
        if (ImGui::IsItemHovered()) {
            if (corto != c.nombre) {
                ImGui::SetTooltip("%s\n%s", c.nombre.c_str(), c.descripcion.c_str());
            } else {
                ImGui::SetTooltip("%s", c.descripcion.c_str());
            }
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Cargar")) accion.sql_a_cargar = c.sql;
        ImGui::SameLine();
        if (ImGui::SmallButton("X")) accion.posicion_a_eliminar = i;
        ImGui::PopID();
    }
    return accion;
}

}  // namespace sulko_ui
