// The documentation centre: the library's list grouped by category with its filter and
// search, and the selected document's title over its body in the documentation viewer. The
// search and the selection are edited in place; "Recargar" and the suggested program go back
// to the state.
#include <imgui.h>
#include <imgui_internal.h>  // SetNextWindowScroll
#include <imgui_stdlib.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo_ui {

using velto::EstiloFuente;

SolicitudesDocumentacion seccion_documentacion(AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesDocumentacion s;
    encabezado_seccion(app.tr("Centro de Documentación", "Documentation Centre"),
                       app.tr("Guías paso a paso, manuales, novedades, ejemplos y documentos legales.",
                              "Step-by-step guides, manuals, change log, examples and legal texts."),
                       paleta);
    const float alto = ImGui::GetContentRegionAvail().y;
    ImGui::BeginChild("##marvo_lista_docs", ImVec2(300.0f, alto), true);
    ImGui::SetNextItemWidth(-1.0f);
    ImGui::InputTextWithHint("##busqueda_docs", app.tr("Buscar en la documentación...", "Search documentation..."),
                             &app.busqueda_documentos);
    if (ImGui::Button(app.tr("Recargar", "Reload"))) s.recargar = true;
    const std::string buscado = tabro::a_minusculas(tabro::recortar(app.busqueda_documentos));
    const std::vector<std::size_t> indices =
        marvo::seleccionar_documentos(app.biblioteca, app.filtro_documentos, buscado);
    for (std::uint8_t c = 0; c < 4; ++c) {
        const auto categoria = static_cast<marvo::CategoriaDocumento>(c);
        const std::vector<std::size_t> grupo = marvo::documentos_de_categoria(indices, app.biblioteca, categoria);
        if (grupo.empty()) continue;
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        velto::texto_estilo(marvo::etiqueta_categoria(categoria, app.ingles()), 12.0f, EstiloFuente::Negrita,
                            kAcentoMarvo);
        for (std::size_t i : grupo) {
            const marvo::DocumentoAyuda& d = app.biblioteca[i];
            const std::string& titulo = d.titulo_en_idioma(app.ingles());
            ImGui::PushID(static_cast<int>(i));
            // A title longer than the list ends in "…"; the tooltip gives it whole.
            const std::string visible =
                velto::cortar_texto_a_ancho(titulo, ImGui::GetContentRegionAvail().x, ImGui::GetFontSize());
            if (velto::seleccionable_entero("##doc", visible, app.documento_seleccionado == i))
                app.documento_seleccionado = i;
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s\n%s", titulo.c_str(), d.descripcion_en_idioma(app.ingles()).c_str());
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::BeginChild("##marvo_documento", ImVec2(0.0f, alto), true);
    if (app.documento_seleccionado && *app.documento_seleccionado < app.biblioteca.size()) {
        const marvo::DocumentoAyuda& d = app.biblioteca[*app.documento_seleccionado];
        velto::texto_estilo(d.titulo_en_idioma(app.ingles()), 17.0f, EstiloFuente::Negrita, paleta.texto);
        velto::texto_estilo(d.descripcion_en_idioma(app.ingles()), 12.0f, EstiloFuente::Normal, paleta.texto_suave);
        if (d.programa_sugerido) {
            if (ImGui::Button(app.tr("Abrir programa sugerido", "Open suggested program")))
                s.lanzar = std::string(d.programa_sugerido->id);
        }
        ImGui::Separator();
        // The body scrolls under the fixed title; the viewer draws only what is in view. Another
        // document opens at its top.
        if (!marvo::visor_muestra(app.visor_docs, d)) ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
        ImGui::BeginChild("##cuerpo_documento", ImVec2(0.0f, 0.0f), false);
        marvo::dibujar_visor_documentos(app.visor_docs, d, paleta, kAcentoMarvo, app.ingles());
        ImGui::EndChild();
    } else {
        velto::texto_estilo(app.tr("Elige un documento de la lista.", "Choose a document from the list."), 12.5f,
                            EstiloFuente::Normal, paleta.texto_suave);
    }
    ImGui::EndChild();
    return s;
}

}  // namespace marvo_ui
