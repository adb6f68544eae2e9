// The updates section: the version tab (state badge, the manifest's version, channel, date,
// notes and installer, the change log in the documentation viewer) and the local-network
// server tab (the server view). The tab shown is kept in place; the buttons of both tabs go
// back to the state.
#include <imgui.h>
#include <imgui_internal.h>  // SetNextWindowScroll

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/comun.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo_ui {

namespace {

using Tipo = velto::EstadoVerificacionVersion::Tipo;
using velto::EstiloFuente;

void pestana_versiones(AppCentro& app, const velto::PaletaSuite& paleta, SolicitudesActualizaciones& s) {
    const InsigniaVersion insignia = insignia_version(app, paleta);
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(fmt::format("Suite Velto {} — {}", velto::kVersionSuite, insignia.texto), 14.0f,
                        EstiloFuente::Negrita, insignia.color);
    const std::string origen(tabro::recortar(app.config->origen_actualizaciones));
    velto::texto_estilo(origen.empty() ? std::string(app.tr("Sin origen de actualizaciones configurado.",
                                                            "No update source configured."))
                                       : fmt::format("{} {}", app.tr("Origen:", "Source:"), origen),
                        12.0f, EstiloFuente::Normal, paleta.texto_suave);
    ImGui::BeginDisabled(tabro::recortar(app.texto_origen_actualizaciones).empty() ||
                         app.estado_version.tipo == Tipo::Verificando);
    if (ImGui::Button(app.tr("Verificar ahora", "Check now"))) s.verificar = true;
    ImGui::EndDisabled();
    const velto::EstadoVerificacionVersion& e = app.estado_version;
    if (e.tipo == Tipo::Error) velto::texto_estilo(e.mensaje, 12.0f, EstiloFuente::Normal, paleta.ambar);
    if (e.tipo == Tipo::AlDia || e.tipo == Tipo::NuevaVersion) {
        const velto::ManifiestoVersion& m = e.manifiesto;
        // The version, channel and date present, so an empty one leaves no empty slot.
        std::string linea = marvo::vistas::con_v(m.version);
        for (const std::string& parte : {m.canal, m.fecha_publicacion}) {
            if (!tabro::recortar(parte).empty()) linea += " • " + std::string(tabro::recortar(parte));
        }
        velto::texto_estilo(linea, 12.5f, EstiloFuente::Normal, paleta.texto);
        for (const std::string& nota : m.notas) {
            velto::texto_estilo("• " + nota, 12.0f, EstiloFuente::Normal, paleta.texto_suave);
        }
        if (ImGui::Button(app.tr("Abrir instalador", "Open installer"))) s.abrir_instalador = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m.ruta_instalador.c_str());
    }
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    if (ImGui::Button(app.tr("Recargar CHANGELOG.md", "Reload CHANGELOG.md"))) s.recargar_changelog = true;
    // The change log read again opens at its top.
    if (!marvo::visor_muestra(app.visor_changelog, app.changelog)) ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
    ImGui::BeginChild("##marvo_changelog", ImVec2(0.0f, 0.0f), true);
    marvo::dibujar_visor_documentos(app.visor_changelog, app.changelog, paleta, kAcentoMarvo, app.ingles());
    ImGui::EndChild();
}

}  // namespace

SolicitudesActualizaciones seccion_actualizaciones(AppCentro& app, const velto::PaletaSuite& paleta) {
    SolicitudesActualizaciones s;
    encabezado_seccion(app.tr("Versiones y Actualizaciones", "Versions & Updates"),
                       app.tr("Comprueba si hay una versión nueva y consulta el software del servidor LAN.",
                              "Check for a new version and browse the LAN server's software."),
                       paleta);
    if (ImGui::BeginTabBar("##marvo_pestanas_versiones")) {
        // A tab chosen by the state (a guide, a test) is selected until the bar shows it;
        // meanwhile the tab drawn does not overwrite the choice.
        const bool forzar = app.pestana_versiones != app.pestana_dibujada;
        const auto banderas = [&](PestanaVersiones p) {
            return forzar && app.pestana_versiones == p ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
        };
        const auto mostrada = [&](PestanaVersiones p) {
            app.pestana_dibujada = p;
            if (!forzar) app.pestana_versiones = p;
        };
        if (ImGui::BeginTabItem(fmt::format("{}###versiones", app.tr("Versiones", "Versions")).c_str(), nullptr,
                                banderas(PestanaVersiones::Versiones))) {
            mostrada(PestanaVersiones::Versiones);
            pestana_versiones(app, paleta, s);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem(fmt::format("{}###servidor", app.tr("Servidor LAN", "LAN server")).c_str(), nullptr,
                                banderas(PestanaVersiones::ServidorLan))) {
            mostrada(PestanaVersiones::ServidorLan);
            const marvo::EntradaServidorLan entrada{app.config->funciones_red_activas, app.config->servidor_red_url,
                                                    app.catalogo_servidor ? &*app.catalogo_servidor : nullptr,
                                                    app.ingles()};
            s.servidor_lan = marvo::mostrar_catalogo_servidor_lan(entrada, app.vista_servidor_lan, paleta);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    return s;
}

}  // namespace marvo_ui
