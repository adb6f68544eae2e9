// The title bar: the program's logo and name, the file and send menus, and the window
// buttons; and the tab selector below it. Both record what was asked for; the application
// carries it out after drawing.
#include <imgui.h>

#include <iterator>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui {

namespace {

// The drag zone has this height and the separator sits 2 below it. The 24-high logo placed 6 down
// leaves 6 free under it: 6 + 24 + 6 = 36.
constexpr float kAltoBarra = 36.0f;

struct ProgramaDestino {
    const char* id;
    const char* nombre;
};

constexpr ProgramaDestino kProgramasDestino[] = {
    {"velto_vanta", "Velto Vanta"}, {"velto_dossa", "Velto Dossa"}, {"velto_rivel", "Velto Rivel"},
    {"velto_sulko", "Velto Sulko"}, {"velto_cotra", "Velto Cotra"},
};

// Ties a menu label to the dialog tag recorded in SolicitudesChrome::exportar. The label does not
// choose the export; the tag beside it does, so the two must be changed together.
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

// Each click only fills a field of s. The key names are text that ImGui shows at the right of the
// item; MenuItem does not react to those keys.
void menu_archivo(const AppHoja& app, SolicitudesChrome& s) {
    if (ImGui::MenuItem("Nuevo documento / proyecto...", "Ctrl+N"))
        s.accion_documento = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    if (ImGui::MenuItem("Abrir archivo...", "Ctrl+O")) s.accion_documento = AccionDocumento{AccionDocumento::AbrirDialogo{}};
    if (ImGui::MenuItem("Abrir proyecto .vtbr..."))
        s.accion_documento = AccionDocumento{AccionDocumento::AbrirProyectoDialogo{}};
    if (ImGui::MenuItem("Guardar proyecto", "Ctrl+S")) s.guardar_proyecto = true;
    ImGui::Separator();
    // Without a table the four export items are drawn greyed out, and a disabled MenuItem returns
    // false, so s.exportar stays empty.
    const bool con_tabla = app.tabla_activa.has_value();
    for (const Exportacion& e : kExportaciones) {
        if (ImGui::MenuItem(e.etiqueta, nullptr, false, con_tabla)) s.exportar = e.dialogo;
    }
}

void menu_suite(SolicitudesChrome& s) {
    for (const ProgramaDestino& p : kProgramasDestino) {
        if (ImGui::MenuItem(p.nombre)) s.enviar_a = ProgramaSuite{p.id, p.nombre};
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Velto Marvo (centro de control)")) s.abrir_centro_control = true;
}

void dibujar_barra_superior(const AppHoja& app, velto::ContextoVentana& ventana, SolicitudesChrome& s,
                            const velto::PaletaSuite& paleta) {
    // The bar's origin is kept because the cursor moves with every item; the menus, the window
    // buttons and the separator are all placed from it.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    // The zone ends where the window buttons begin. The same width constant places those buttons
    // further down, so both uses must stay equal or the zone would overlap them.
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
    // Sets the menu row's height from the origin again, so the 3 added to lower the title does not
    // carry over to the menu buttons.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 6.0f));
    // The body runs while the popup is open, so EndPopup belongs inside the branch; calling it
    // with the popup closed would break ImGui's window stack.
    if (velto::boton_menu("Archivo", "menu_archivo")) {
        menu_archivo(app, s);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (velto::boton_menu("Suite Velto", "menu_suite")) {
        menu_suite(s);
        ImGui::EndPopup();
    }
    ImGui::SetCursorScreenPos(ImVec2(a.x + ancho - velto::kAnchoBotonesVentana, a.y + 6.0f));
    // A window state that is not known yet counts as not maximised.
    const bool maximizada = ventana.maximizada.value_or(false);
    const velto::AccionBotonVentana boton = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Tabro");
    if (boton == velto::AccionBotonVentana::Cerrar) {
        // The close button goes through the same question as the window system's close.
        s.cerrar_ventana = true;
    } else {
        // Unlike the close request, this is applied while the bar is still being drawn, using the
        // state read before the buttons.
        velto::aplicar_accion_boton_ventana(ventana, boton, maximizada);
    }
    // Returns the cursor to the left edge, since the window buttons left it at the right; what
    // follows the bar starts under this separator.
    ImGui::SetCursorScreenPos(ImVec2(a.x, a.y + kAltoBarra + 2.0f));
    ImGui::Separator();
}

}  // namespace

// Drawing gets the application as const and fills a local request; the change is made once the bar
// is finished, so both menus are drawn from the same state.
void mostrar_barra_superior(AppHoja& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta) {
    SolicitudesChrome solicitudes;
    dibujar_barra_superior(app, ventana, solicitudes, paleta);
    app.aplicar_solicitudes_chrome(std::move(solicitudes));
}

void mostrar_selector_pestanas(AppHoja& app, const velto::PaletaSuite& paleta) {
    struct Pestana {
        tabro::PestanaActiva pestana;
        velto::IconoSuite icono;
    };
    // The order here is the order on screen, from left to right.
    constexpr Pestana kPestanas[] = {
        {tabro::PestanaActiva::DatosYLimpieza, velto::IconoSuite::Tabla},
        {tabro::PestanaActiva::EstadisticasYGraficas, velto::IconoSuite::GraficoBarras},
        {tabro::PestanaActiva::Automatizacion, velto::IconoSuite::Ejecutar},
        {tabro::PestanaActiva::ReportesYExportacion, velto::IconoSuite::Exportar},
    };
    SolicitudesChrome solicitudes;
    // In a narrow window the tabs keep only their icons (the name is the hover text), so
    // none is pushed past the edge.
    float ancho_con_nombres = ImGui::GetStyle().ItemSpacing.x * (std::size(kPestanas) - 1);
    // Adds each tab's width with its name to the gaps between them. With four tabs there are three
    // gaps: widths of 100, 120, 110 and 90 with a spacing of 8 give 420 + 24 = 444, so 430 of
    // available width leads to icons only. The text size 12.5 has to match what the buttons draw.
    for (const Pestana& p : kPestanas)
        ancho_con_nombres += velto::tamano_boton_icono_texto(velto::medir_texto(nombre_pestana(p.pestana), 12.5f)).x;
    const bool solo_iconos = ancho_con_nombres > ImGui::GetContentRegionAvail().x;
    bool primera = true;
    for (const Pestana& p : kPestanas) {
        if (!primera) ImGui::SameLine();
        primera = false;
        // Read from the application, not from the request, so a clicked tab is shown as active
        // from the next frame on.
        const bool activa = app.pestana_activa == p.pestana;
        const bool clic =
            solo_iconos
                ? velto::boton_solo_icono(p.icono, nombre_pestana(p.pestana), activa ? paleta.acento : paleta.texto, true,
                                          paleta)
                      .clic
                : velto::boton_icono_texto_estilo(p.icono, nombre_pestana(p.pestana), activa, paleta.acento, paleta).clic;
        if (clic) solicitudes.pestana = p.pestana;
    }
    ImGui::Spacing();
    app.aplicar_solicitudes_chrome(std::move(solicitudes));
}

}  // namespace tabro_ui
