// The updates section: the version tab (state badge, the manifest's version, channel, date,
// notes and installer, the change log) and the local-network server tab (its header and
// one row per package with "Descargar", the size and the sha256).
#include <imgui.h>

#include <fmt/format.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_servicios/documentos_red.hpp"
#include "velto_servicios/http.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace marvo_ui {

namespace {

using Tipo = velto::EstadoVerificacionVersion::Tipo;
using velto::EstiloFuente;

void pestana_versiones(AppCentro& app, const velto::PaletaSuite& paleta) {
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
    if (ImGui::Button(app.tr("Verificar ahora", "Check now"))) app.verificar_version();
    ImGui::EndDisabled();
    const velto::EstadoVerificacionVersion& e = app.estado_version;
    if (e.tipo == Tipo::Error) velto::texto_estilo(e.mensaje, 12.0f, EstiloFuente::Normal, paleta.ambar);
    if (e.tipo == Tipo::AlDia || e.tipo == Tipo::NuevaVersion) {
        const velto::ManifiestoVersion& m = e.manifiesto;
        velto::texto_estilo(fmt::format("v{} • {} • {}", m.version, m.canal, m.fecha_publicacion), 12.5f,
                            EstiloFuente::Normal, paleta.texto);
        for (const std::string& nota : m.notas) {
            velto::texto_estilo("• " + nota, 12.0f, EstiloFuente::Normal, paleta.texto_suave);
        }
        if (ImGui::Button(app.tr("Abrir instalador", "Open installer"))) app.abrir_instalador_version();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", m.ruta_instalador.c_str());
    }
    velto::terminar_marco();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    if (ImGui::Button("Recargar CHANGELOG.md")) app.recargar_changelog();
    ImGui::BeginChild("##marvo_changelog", ImVec2(0.0f, 0.0f), true);
    velto::texto_estilo(app.changelog, 12.0f, EstiloFuente::Normal, paleta.texto);
    ImGui::EndChild();
}

std::string texto_tamano(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    const double b = static_cast<double>(bytes);
    if (b < 1024.0 * 1024.0) return fmt::format("{:.1f} KB", b / 1024.0);
    if (b < 1024.0 * 1024.0 * 1024.0) return fmt::format("{:.2f} MB", b / (1024.0 * 1024.0));
    return fmt::format("{:.2f} GB", b / (1024.0 * 1024.0 * 1024.0));
}

void fila_paquete(AppCentro& app, const velto::PaqueteServidorLan& p, int indice, const velto::PaletaSuite& paleta) {
    ImGui::PushID(indice);
    velto::comenzar_marco(velto::marco_tarjeta(paleta), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    ImGui::BeginGroup();
    velto::texto_estilo(p.nombre, 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    if (!p.version.empty()) {
        ImGui::SameLine();
        velto::texto_estilo("v" + p.version, 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
    if (!p.categoria.empty()) {
        ImGui::SameLine();
        velto::texto_estilo("[" + p.categoria + "]", 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
    if (p.es_actualizacion_suite) {
        ImGui::SameLine();
        velto::texto_estilo("Actualización oficial Suite Velto", 11.5f, EstiloFuente::Normal, paleta.verde, false);
    }
    velto::texto_estilo(fmt::format("{} • {} • {}", p.archivo, texto_tamano(p.tamano_bytes), p.fecha_subida), 11.5f,
                        EstiloFuente::Normal, paleta.texto_suave, false);
    if (!tabro::recortar(p.notas).empty()) velto::texto_estilo(p.notas, 12.0f, EstiloFuente::Normal, paleta.texto);
    ImGui::EndGroup();
    const std::string direccion = velto::direccion_descarga_paquete(app.config->servidor_red_url, p);
    if (!direccion.empty()) {
        // Only an http(s) address is offered; the size and digest stand beside it so the
        // user can check the file downloaded.
        const bool web = velto::es_url_http(direccion);
        ImGui::BeginDisabled(!web);
        if (ImGui::Button("Descargar")) app.descargar_paquete(p);
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", direccion.c_str());
        ImGui::SameLine();
        velto::texto_estilo(fmt::format("{} • sha256: {}", texto_tamano(p.tamano_bytes),
                                        p.sha256.empty() ? std::string("—") : p.sha256),
                            11.0f, EstiloFuente::Mono, paleta.texto_suave, false);
    }
    velto::terminar_marco();
    ImGui::PopID();
}

void pestana_servidor(AppCentro& app, const velto::PaletaSuite& paleta) {
    const std::string servidor = velto::normalizar_url_servidor(app.config->servidor_red_url);
    const bool conectado = app.config->funciones_red_activas && velto::es_url_http(servidor);
    velto::texto_estilo("Servidor Local LAN — Descarga de Software y Herramientas", 14.5f, EstiloFuente::Negrita,
                        paleta.texto);
    velto::texto_estilo(conectado ? fmt::format("Conectado a: {}", servidor)
                                  : std::string("Modo Offline o sin URL configurada. Activa Funciones de Red en "
                                                "Configuración."),
                        12.0f, EstiloFuente::Normal, paleta.texto_suave);
    if (!conectado) {
        if (ImGui::Button("Configurar Red ->")) app.seccion = Seccion::Configuracion;
        return;
    }
    if (ImGui::Button("Abrir portal web LAN")) {
        if (auto r = velto::abrir_ruta_o_url(servidor); !r) app.fijar_estado(r.error());
    }
    ImGui::SameLine();
    if (ImGui::Button("Actualizar catálogo")) app.consultar_catalogo();
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    if (!app.catalogo_servidor) return;
    if (!app.catalogo_servidor->has_value()) {
        velto::texto_estilo(app.catalogo_servidor->error(), 12.0f, EstiloFuente::Normal, paleta.ambar);
        return;
    }
    const velto::EstadoServidorLan& c = **app.catalogo_servidor;
    ImGui::BeginChild("##marvo_paquetes_lan", ImVec2(0.0f, 0.0f));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(c.paquetes.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
            fila_paquete(app, c.paquetes[static_cast<std::size_t>(i)], i, paleta);
    ImGui::EndChild();
}

}  // namespace

void seccion_actualizaciones(AppCentro& app, const velto::PaletaSuite& paleta) {
    encabezado_seccion(app.tr("Versiones y Actualizaciones", "Versions & Updates"),
                       app.tr("Comprueba si hay una versión nueva y consulta el software del servidor LAN.",
                              "Check for a new version and browse the LAN server's software."),
                       paleta);
    if (ImGui::BeginTabBar("##marvo_pestanas_versiones")) {
        if (ImGui::BeginTabItem(fmt::format("{}###versiones", app.tr("Versiones", "Versions")).c_str())) {
            app.pestana_versiones = PestanaVersiones::Versiones;
            pestana_versiones(app, paleta);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem(fmt::format("{}###servidor", app.tr("Servidor LAN", "LAN server")).c_str())) {
            app.pestana_versiones = PestanaVersiones::ServidorLan;
            pestana_servidor(app, paleta);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
}

}  // namespace marvo_ui
