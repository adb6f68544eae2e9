// The applications section (a card per data program: installed state, open, install, guide)
// and the recent documents, each opened in the program of its extension. Both give back
// what was pressed.
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "tabro_core/rutas.hpp"
#include "ui/comun.hpp"
#include "ui/vistas.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace marvo_ui {

namespace {

using velto::EstiloFuente;

// Draws one card and records presses in s, which all cards share; nothing is launched or installed
// from here.
void tarjeta_programa(const AppCentro& app, const velto::ModuloSuite& m, float ancho, const velto::PaletaSuite& paleta,
                      SolicitudesAplicaciones& s) {
    const bool instalado = velto::modulo_instalado_en(app.carpeta_programas, m.id);
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    marco.radio = 10.0f;
    // The cards repeat the same button labels, so the module's id keeps their ImGui identifiers
    // apart. Passing both ends of the text means it need not end in a null character.
    ImGui::PushID(m.id.data(), m.id.data() + m.id.size());
    // The outer group makes the whole card one item, which is what lets the caller put the next
    // card beside it with SameLine.
    ImGui::BeginGroup();
    velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), p, ImVec2(p.x + 32.0f, p.y + 32.0f), m.indice);
    // Painting into the draw list does not move the cursor, so this reserves the icon's 32 by 32
    // area; without it the name would be drawn over the icon.
    ImGui::Dummy(ImVec2(32.0f, 32.0f));
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::BeginGroup();
    velto::texto_estilo(m.nombre, 14.0f, EstiloFuente::Negrita, paleta.texto, false);
    velto::texto_estilo(instalado ? app.tr("Instalado", "Installed") : app.tr("No instalado", "Not installed"), 10.5f,
                        EstiloFuente::Normal, instalado ? paleta.verde : paleta.ambar, false);
    ImGui::EndGroup();
    // The text wraps at the card's inner width: a 300 wide card with a margin of 12 wraps 276 to
    // the right of the cursor.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho - 2.0f * marco.margen_interior);
    velto::texto_estilo(m.descripcion_en_idioma(app.ingles()), 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (instalado) {
        if (ImGui::Button(app.tr("Abrir", "Open"))) s.lanzar = std::string(m.id);
    } else if (ImGui::Button(app.tr("Instalar...", "Install..."))) {
        s.instalar = std::string(m.id);
    }
    ImGui::SameLine();
    // The guide is named by the module's word, in the same field the quick help buttons fill with
    // their topic.
    if (ImGui::Button(app.tr("Guía", "Guide"))) s.guia = std::string(velto::palabra(m.indice));
    velto::terminar_marco();
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace

SolicitudesAplicaciones seccion_aplicaciones(const AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesAplicaciones s;
    encabezado_seccion(app.tr("Aplicaciones de Suite Velto", "Suite Velto Applications"),
                       app.tr("Abre cualquier programa de la suite, instala los que faltan o consulta su guía.",
                              "Open any program of the suite, install missing ones or read its guide."),
                       paleta);
    const float disponible = ImGui::GetContentRegionAvail().x;
    // One column for each full 300 of width, from 1 to 4: 1000 gives 3, 200 gives 0 and is raised
    // to 1, 1500 gives 5 and is cut to 4.
    const int columnas = std::clamp(static_cast<int>(disponible / 300.0f), 1, 4);
    const float espacio = 12.0f;
    // The gaps between columns come off before the division: 1000 with 3 columns leaves 976, about
    // 325 a card.
    const float ancho = (disponible - espacio * static_cast<float>(columnas - 1)) / static_cast<float>(columnas);
    int columna = 0;
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) {
        // The control centre does not list itself. Skipping before columna is touched leaves no
        // hole in the row.
        if (m.indice == velto::TipoModuloSuite::Marvo) continue;
        if (columna > 0) ImGui::SameLine(0.0f, espacio);
        tarjeta_programa(app, m, ancho, paleta, s);
        if (++columna == columnas) {
            columna = 0;
            ImGui::Dummy(ImVec2(0.0f, espacio - ImGui::GetStyle().ItemSpacing.y));
        }
    }
    // A full last row has already set columna back to 0 and added its gap; this serves a row left
    // short, such as 7 cards in 3 columns.
    if (columna != 0) ImGui::NewLine();
    // Quick help: a guide or a manual in the documentation centre.
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    velto::texto_estilo(app.tr("Ayuda rápida", "Quick help"), 13.5f, EstiloFuente::Negrita, kAcentoMarvo);
    for (const AyudaRapida& a : ayudas_rapidas()) {
        ImGui::PushID(a.tema.data(), a.tema.data() + a.tema.size());
        if (ImGui::Button(app.tr(a.es, a.en))) s.guia = std::string(a.tema);
        ImGui::PopID();
        ImGui::SameLine();
    }
    // Each button ends with SameLine, the last one too, so the row has to be closed here.
    ImGui::NewLine();
    return s;
}

SolicitudesRecientes seccion_recientes(const AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesRecientes s;
    encabezado_seccion(app.tr("Documentos recientes", "Recent documents"),
                       app.tr("Cada documento se abre en el programa de su tipo de archivo.",
                              "Each document opens in the program of its file type."),
                       paleta);
    // Held by reference while the rows are drawn, so opening and removing are only noted in s;
    // changing the list inside the loop would disturb the walk.
    const auto& recientes = app.config->archivos_recientes;
    if (recientes.empty()) {
        velto::texto_estilo(app.tr("Aún no hay documentos recientes.", "No recent documents yet."), 12.5f,
                            EstiloFuente::Normal, paleta.texto_suave);
        return s;
    }
    for (std::size_t i = 0; i < recientes.size(); ++i) {
        const std::string& ruta = recientes[i];
        const velto::TipoModuloSuite tipo = velto::modulo_para_archivo(ruta);
        // Every row uses the label "##reciente", so the index is what tells them apart, even if a
        // path is listed twice.
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), ImVec2(p.x, p.y + 4.0f), ImVec2(p.x + 22.0f, p.y + 26.0f),
                                   tipo);
        ImGui::Dummy(ImVec2(22.0f, 30.0f));
        ImGui::SameLine(0.0f, 10.0f);
        // If no file name can be taken from the path, the whole path is shown instead.
        const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or(ruta);
        // Centres the 22 high row in the 30 high space of the Dummy, (30 - 22) / 2 = 4, level with
        // the icon, which starts 4 down as well.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
        const bool falta = app.reciente_falta(ruta);
        // A missing document is marked, cannot be opened, and can be taken off the list.
        const std::string etiqueta =
            falta ? fmt::format("{}   —   {}   ({})", nombre, velto::titulo(tipo), app.tr("no encontrado", "not found"))
                  : fmt::format("{}   —   {}", nombre, velto::titulo(tipo));
        // Width kept free for the remove button and a gap of 12, or 0 when the document exists. A
        // button 120 wide takes 132 from the row, which never gets narrower than 1.
        const float quitar = falta ? marvo::vistas::ancho_boton(app.tr("Quitar de la lista", "Remove from list")) + 12.0f : 0.0f;
        if (falta) ImGui::PushStyleColor(ImGuiCol_Text, paleta.ambar.vec4());
        if (velto::seleccionable_entero("##reciente", etiqueta, false, 0,
                                        ImVec2(std::max(ImGui::GetContentRegionAvail().x - quitar, 1.0f), 22.0f)) &&
            !falta) {
            s.abrir = ruta;
        }
        // Popped under the same condition as the push, and before the remove button, which keeps
        // the normal text colour.
        if (falta) ImGui::PopStyleColor();
        // Refers to the last item drawn, so it must come before the remove button for the tooltip
        // to belong to the row.
        if (ImGui::IsItemHovered()) {
            if (falta) {
                // The pattern depends on the language and is known only at run time, hence
                // fmt::runtime. The finished text goes through "%s" so that a percent sign in a
                // path is not read as a format.
                ImGui::SetTooltip("%s", fmt::format(fmt::runtime(app.tr("El archivo ya no existe en esta ruta:\n{}",
                                                                         "The file no longer exists at this path:\n{}")),
                                                    ruta).c_str());
            } else {
                ImGui::SetTooltip("%s", ruta.c_str());
            }
        }
        if (falta) {
            ImGui::SameLine();
            if (ImGui::Button(app.tr("Quitar de la lista", "Remove from list"))) s.quitar = ruta;
        }
        ImGui::PopID();
    }
    return s;
}

}  // namespace marvo_ui
