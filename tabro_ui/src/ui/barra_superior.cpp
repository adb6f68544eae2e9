// The title bar: the program's logo and name, the file and send menus, and the window
// buttons.
#include <imgui.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui {

namespace {

constexpr float kAltoBarra = 36.0f;

struct ProgramaDestino {
    const char* id;
    const char* nombre;
};

constexpr ProgramaDestino kProgramasDestino[] = {
    {"velto_vanta", "Velto Vanta"}, {"velto_dossa", "Velto Dossa"}, {"velto_rivel", "Velto Rivel"},
    {"velto_sulko", "Velto Sulko"}, {"velto_cotra", "Velto Cotra"},
};

struct Exportacion {
    const char* etiqueta;
    EtiquetaDialogo dialogo;
};

constexpr Exportacion kExportaciones[] = {
    {"Exportar tabla completa (.csv)", EtiquetaDialogo::ExportarCsv},
    {"Exportar solo filas visibles (.csv)", EtiquetaDialogo::ExportarCsvFiltrado},
    {"Exportar tabla completa (.xlsx)", EtiquetaDialogo::ExportarExcel},
    {"Exportar solo filas visibles (.xlsx)", EtiquetaDialogo::ExportarExcelFiltrado},
};

void menu_archivo(AppHoja& app) {
    if (ImGui::MenuItem("Nuevo documento / proyecto...", "Ctrl+N"))
        app.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    if (ImGui::MenuItem("Abrir archivo...", "Ctrl+O")) app.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    if (ImGui::MenuItem("Abrir proyecto .vtbr..."))
        app.solicitar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
    if (ImGui::MenuItem("Guardar proyecto", "Ctrl+S")) app.guardar_proyecto();
    ImGui::Separator();
    const bool con_tabla = app.tabla_activa.has_value();
    for (const Exportacion& e : kExportaciones) {
        if (ImGui::MenuItem(e.etiqueta, nullptr, false, con_tabla)) app.pedir_exportacion(e.dialogo);
    }
}

void menu_suite(AppHoja& app) {
    for (const ProgramaDestino& p : kProgramasDestino) {
        if (ImGui::MenuItem(p.nombre)) app.enviar_a_programa_suite(p.id, p.nombre);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Velto Marvo (centro de control)")) app.abrir_centro_control();
}

}  // namespace

void mostrar_barra_superior(AppHoja& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    velto::zona_arrastre_ventana(ventana, a, ImVec2(a.x + ancho - velto::kAnchoBotonesVentana, a.y + kAltoBarra),
                                 "tabro_arrastre");
    ImGui::SetCursorScreenPos(ImVec2(a.x + 4.0f, a.y + 6.0f));
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(24.0f, 24.0f));
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 24.0f, logo.y + 24.0f),
                               velto::TipoModuloSuite::Tabro);
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3.0f);
    velto::texto_estilo("Velto Tabro", 13.5f, velto::EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine(0.0f, 20.0f);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 6.0f));
    if (ImGui::Button("Archivo")) ImGui::OpenPopup("menu_archivo");
    if (ImGui::BeginPopup("menu_archivo")) {
        menu_archivo(app);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Suite Velto")) ImGui::OpenPopup("menu_suite");
    if (ImGui::BeginPopup("menu_suite")) {
        menu_suite(app);
        ImGui::EndPopup();
    }
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - velto::kAnchoBotonesVentana, a.y + 6.0f));
    const bool maximizada = ventana.maximizada.value_or(false);
    const velto::AccionBotonVentana boton = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Tabro");
    if (boton == velto::AccionBotonVentana::Cerrar) {
        // The close button goes through the same question as the window system's close.
        if (app.atender_cierre()) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
    } else {
        velto::aplicar_accion_boton_ventana(ventana, boton, maximizada);
    }
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + kAltoBarra + 2.0f));
    ImGui::Separator();
}

void mostrar_selector_pestanas(AppHoja& app, const velto::PaletaSuite& paleta) {
    struct Pestana {
        tabro::PestanaActiva pestana;
        velto::IconoSuite icono;
    };
    constexpr Pestana kPestanas[] = {
        {tabro::PestanaActiva::DatosYLimpieza, velto::IconoSuite::Tabla},
        {tabro::PestanaActiva::EstadisticasYGraficas, velto::IconoSuite::GraficoBarras},
        {tabro::PestanaActiva::Automatizacion, velto::IconoSuite::Ejecutar},
        {tabro::PestanaActiva::ReportesYExportacion, velto::IconoSuite::Exportar},
    };
    bool primera = true;
    for (const Pestana& p : kPestanas) {
        if (!primera) ImGui::SameLine();
        primera = false;
        if (velto::boton_icono_texto_estilo(p.icono, nombre_pestana(p.pestana), app.pestana_activa == p.pestana,
                                            paleta.acento, paleta)
                .clic)
            app.pestana_activa = p.pestana;
    }
    ImGui::Spacing();
}

}  // namespace tabro_ui
