// The reports tab: a summary of the open work and its ways out (exports, the project
// document and the report designer). The panel records requests; the host carries them
// out after drawing.
#include <string>

#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui {

namespace {

void tarjeta_resumen(const DatosPanelReportes& d, const velto::PaletaSuite& p) {
    velto::comenzar_marco(velto::marco_tarjeta(p), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Sesión actual", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    if (d.tabla) {
        velto::texto_estilo(d.tabla->nombre + "  •  " + std::to_string(d.tabla->filas) + " filas, " +
                                std::to_string(d.tabla->columnas) + " columnas  •  " + std::to_string(d.filas_visibles) +
                                " visibles",
                            12.0f, velto::EstiloFuente::Normal, p.texto_suave, false);
    } else {
        velto::texto_estilo("Sin tabla cargada", 12.0f, velto::EstiloFuente::Normal, p.texto_suave, false);
    }
    const std::string proyecto = d.archivo_proyecto ? "Proyecto: " + *d.archivo_proyecto : "Proyecto sin guardar";
    velto::texto_estilo(proyecto + (d.cambios_pendientes ? "  •  cambios sin guardar" : ""), 12.0f,
                        velto::EstiloFuente::Normal, d.cambios_pendientes ? p.ambar : p.verde, false);
    velto::terminar_marco();
}

void tarjeta_exportacion(AppHoja& app, const DatosPanelReportes& d, const velto::PaletaSuite& p) {
    velto::comenzar_marco(velto::marco_tarjeta(p), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("CSV y Excel", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    ImGui::BeginDisabled(!d.tabla);
    const std::string visibles = std::to_string(d.filas_visibles);
    if (velto::boton_icono_texto(velto::IconoSuite::Tabla, "Exportar tabla completa (.csv)", p.azul_claro, p).clic)
        app.pedir_exportacion(EtiquetaDialogo::ExportarCsv);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (velto::boton_icono_texto(velto::IconoSuite::Tabla, "Exportar solo filas visibles (" + visibles + ") (.csv)",
                                 p.acento, p)
            .clic)
        app.pedir_exportacion(EtiquetaDialogo::ExportarCsvFiltrado);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    if (velto::boton_icono_texto(velto::IconoSuite::CajaCruzada, "Exportar tabla completa (.xlsx)", p.verde, p).clic)
        app.pedir_exportacion(EtiquetaDialogo::ExportarExcel);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (velto::boton_icono_texto(velto::IconoSuite::CajaCruzada,
                                 "Exportar solo filas visibles (" + visibles + ") (.xlsx)", p.verde, p)
            .clic)
        app.pedir_exportacion(EtiquetaDialogo::ExportarExcelFiltrado);
    ImGui::EndDisabled();
    velto::terminar_marco();
}

void tarjeta_proyecto(AppHoja& app, SolicitudesPanelReportes& s, const velto::PaletaSuite& p) {
    velto::comenzar_marco(velto::marco_tarjeta(p), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Proyecto .vtbr", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    if (velto::boton_icono_texto(velto::IconoSuite::Guardar, "Guardar proyecto (.vtbr)", p.acento, p).clic) {
        if (app.ruta_proyecto) {
            s.guardar_proyecto_en = *app.ruta_proyecto;
        } else {
            app.guardar_proyecto();
        }
    }
    ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Abrir, "Abrir proyecto (.vtbr)...", p.azul_claro, p).clic)
        s.abrir_proyecto = true;
    velto::terminar_marco();
}

void tarjeta_dossa(const velto::PaletaSuite& p, SolicitudesPanelReportes& s) {
    velto::comenzar_marco(velto::marco_tarjeta(p), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo("Reportes Ejecutivos y PDF — Velto Dossa", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    velto::texto_estilo(
        "Genera reportes corporativos en PDF, HTML imprimible y Excel multi-hoja usando directamente esta tabla y "
        "sesión.",
        12.0f, velto::EstiloFuente::Normal, p.texto_suave, true);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (velto::boton_icono_texto(velto::IconoSuite::Rehacer, "Exportar a Velto Dossa", p.acento_secundario, p).clic)
        s.enviar_a_dossa = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Envía la sesión actual y abre el diseñador corporativo Velto Dossa");
    velto::terminar_marco();
}

}  // namespace

void AppHoja::mostrar_pestana_reportes(const velto::PaletaSuite& paleta) {
    const DatosPanelReportes datos = datos_panel_reportes();
    SolicitudesPanelReportes solicitudes;
    ImGui::BeginChild("##reportes", ImVec2(0.0f, 0.0f), false);
    tarjeta_resumen(datos, paleta);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    tarjeta_exportacion(*this, datos, paleta);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    tarjeta_proyecto(*this, solicitudes, paleta);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    tarjeta_dossa(paleta, solicitudes);
    ImGui::EndChild();
    aplicar_solicitudes_reportes(std::move(solicitudes));
}

}  // namespace tabro_ui
