// The host of the sheet's six dialogs, drawn in a fixed order after the sheet: the
// unsaved-changes question, the new document, find and replace, the quick-action
// customisation, the shortcut guide and the fill series. Each window gives back what was
// pressed; the application carries it out before the next window is drawn.
#include <algorithm>
#include <iterator>
#include <string>
#include <variant>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/cierre.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

// Draws the dialogs one after another, each only while its flag, or the pending document action,
// is set in the application. What a dialog returns goes through aplicar_solicitudes_dialogos
// before the next condition is read, so a dialog closed or opened by one request is seen by the
// checks after it in the same frame. The new-document dialog writes its text fields and counts
// straight to the application, while combo choices, currency presets, creating and closing travel
// as requests. The helpers for Escape, centring and spacing depend on where they are called
// relative to Begin and End.
std::string_view AccionDocumento::descripcion() const {
    struct Visitante {
        std::string_view operator()(NuevoDocumento) const { return "crear un nuevo documento en blanco"; }
        std::string_view operator()(const AbrirRuta&) const { return "abrir otro archivo"; }
        std::string_view operator()(AbrirDialogo) const { return "abrir un archivo nuevo"; }
        std::string_view operator()(AbrirProyectoDialogo) const { return "abrir otro proyecto .vtbr"; }
        std::string_view operator()(CerrarVentana) const { return "cerrar Velto Tabro"; }
    };
    // std::visit needs an overload for every alternative of the variant, so adding a kind of
    // action without a phrase in Visitante stops the build.
    return std::visit(Visitante{}, valor);
}

std::string texto_cambios_sin_guardar(const AccionDocumento& accion) {
    return velto::texto_cambios_sin_guardar(accion.descripcion());
}

namespace {

// The labels stand in the order of EstiloEncabezadosNuevo: the combo casts the enum to an index
// and the chosen index back to the enum. Reordering one side alone would pair labels with the
// wrong style.
constexpr const char* kEstilosEncabezados[] = {"Numerados (Columna 1, 2...)", "Letras (A, B, C...)",
                                                "Personalizados (lista)"};
constexpr const char* kSimbolosMoneda[] = {"$", "MXN $", "USD $", "€"};
// Lowest and highest count. DragScalar receives these by address as ImGuiDataType_U32, so the pair
// has to stay 32-bit unsigned like the fields it limits.
constexpr std::pair<std::uint32_t, std::uint32_t> kColumnasNuevo{1, 100};
constexpr std::pair<std::uint32_t, std::uint32_t> kFilasNuevo{1, 10000};

// Needs a pending action, since accion_pendiente is dereferenced without a test here;
// mostrar_modales checks it before the call.
SolicitudesDialogos dialogo_cambios_sin_guardar(const AppHoja& app, const velto::PaletaSuite& paleta) {
    SolicitudesDialogos s;
    s.cambios_sin_guardar = velto::dialogo_cambios_sin_guardar(texto_cambios_sin_guardar(*app.documento.accion_pendiente),
                                                               "Guardar proyecto (.vtbr) y continuar", paleta);
    return s;
}

SolicitudesDialogos dialogo_nuevo_documento(AppHoja& app, const velto::PaletaSuite& paleta) {
    SolicitudesDialogos s;
    bool abierta = true;
    bool crear = false;
    bool cancelar = false;
    centrar_siguiente_ventana();
    ImGui::Begin("Nuevo documento / proyecto", &abierta,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
    // Read between Begin and End because the focus test refers to the window being drawn.
    const bool escape = escape_en_dialogo();
    // An empty item that gives the auto-resizing window a content width of at least 420 pixels.
    ImGui::Dummy(ImVec2(420.0f, 0.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Nombre del archivo/proyecto:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220.0f);
    ImGui::InputText("##nuevo_nombre", &app.nuevo_documento.nuevo_nombre_tabla);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Columnas:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    // The speed of 0.25 per pixel means a drag of 40 pixels changes the count by 10. AlwaysClamp
    // holds typed values to the limits as well, so entering 500 columns gives 100.
    ImGui::DragScalar("##nuevo_columnas", ImGuiDataType_U32, &app.nuevo_documento.nuevo_num_columnas, 0.25f, &kColumnasNuevo.first,
                      &kColumnasNuevo.second, "%u", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine(0.0f, 16.0f);
    ImGui::TextUnformatted("Filas:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90.0f);
    ImGui::DragScalar("##nuevo_filas", ImGuiDataType_U32, &app.nuevo_documento.nuevo_num_filas, 0.25f, &kFilasNuevo.first,
                      &kFilasNuevo.second, "%u", ImGuiSliderFlags_AlwaysClamp);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Encabezados:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(230.0f);
    const auto estilo = static_cast<std::size_t>(app.nuevo_documento.nuevo_estilo_encabezados);
    if (ImGui::BeginCombo("##modal_nuevo_estilo_enc", kEstilosEncabezados[estilo])) {
        velto::cerrar_popup_con_escape();
        for (std::size_t i = 0; i < std::size(kEstilosEncabezados); ++i) {
            if (ImGui::Selectable(kEstilosEncabezados[i], i == estilo))
                s.estilo_encabezados = static_cast<EstiloEncabezadosNuevo>(i);
        }
        ImGui::EndCombo();
    }
    // The request is applied only after this function returns, so a style picked just now is
    // preferred over the stored one. The list field then appears or disappears in the same frame.
    if (s.estilo_encabezados.value_or(app.nuevo_documento.nuevo_estilo_encabezados) == EstiloEncabezadosNuevo::Personalizados) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        velto::texto_estilo("Encabezados separados por coma:", 12.0f, velto::EstiloFuente::Normal, paleta.texto_suave,
                            false);
        ImGui::SetNextItemWidth(390.0f);
        ImGui::InputText("##nuevo_encabezados", &app.nuevo_documento.nuevo_encabezados);
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tipo inicial de columnas:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(170.0f);
    const std::string actual(tabro::nombre_visible(app.nuevo_documento.nuevo_tipo_columna));
    if (ImGui::BeginCombo("##modal_nuevo_tipo_col", actual.c_str())) {
        velto::cerrar_popup_con_escape();
        for (tabro::TipoColumna tipo : tabro::kTiposColumna) {
            const std::string nombre(tabro::nombre_visible(tipo));
            if (ImGui::Selectable(nombre.c_str(), tipo == app.nuevo_documento.nuevo_tipo_columna)) s.tipo_columna = tipo;
        }
        ImGui::EndCombo();
    }
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Símbolo de moneda:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70.0f);
    ImGui::InputText("##nuevo_simbolo", &app.nuevo_documento.nuevo_simbolo_moneda);
    for (const char* simbolo : kSimbolosMoneda) {
        ImGui::SameLine();
        // The explicit size keeps each preset as wide as its text; a Selectable without one takes
        // the remaining width and the presets would not fit side by side.
        if (ImGui::Selectable(simbolo, app.nuevo_documento.nuevo_simbolo_moneda == simbolo, 0, ImGui::CalcTextSize(simbolo)))
            s.simbolo_moneda = simbolo;
    }
    ImGui::Dummy(ImVec2(0.0f, 14.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    crear = ImGui::Button("Crear documento");
    ImGui::SameLine();
    // The button stands first in the expression so that it is still drawn in the frame where
    // Escape is pressed.
    cancelar = ImGui::Button("Cancelar") || escape;
    ImGui::End();
    // Creating, cancelling, Escape and the title bar's cross all close the dialog, but only the
    // create button also sets crear_documento.
    if (crear || !abierta || cancelar) s.cerrar = DialogoHoja::NuevoDocumento;
    s.crear_documento = crear;
    return s;
}

}  // namespace

// Call it inside the dialog's Begin and End. The false argument turns off key repeat, so holding
// Escape counts as one press.
bool escape_en_dialogo() {
    return ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

// The pivot of 0.5 puts the window's own centre on the viewport's: a 1280 by 720 viewport at the
// origin gives the point 640, 360. It affects the next Begin only, so it has to come right before
// it.
void centrar_siguiente_ventana() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
}

// ImGui adds the item spacing after the Dummy, so it is taken off first: 12 asked with a spacing
// of 4 gives an item of 8 plus 4. A request below the spacing gives an item of zero height, not a
// negative one.
void espacio_vertical(float alto) { ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, alto - ImGui::GetStyle().ItemSpacing.y))); }

void mostrar_modales(AppHoja& app, const velto::PaletaSuite& paleta) {
    if (app.documento.accion_pendiente) app.aplicar_solicitudes_dialogos(dialogo_cambios_sin_guardar(app, paleta));
    if (app.nuevo_documento.modal_nuevo_documento) app.aplicar_solicitudes_dialogos(dialogo_nuevo_documento(app, paleta));
    if (app.buscar_reemplazar.modal_buscar_reemplazar) app.aplicar_solicitudes_dialogos(dialogo_buscar_reemplazar(app, paleta));
    if (app.modal_acciones_rapidas) app.aplicar_solicitudes_dialogos(dialogo_acciones_rapidas(app, paleta));
    if (app.modal_atajos) app.aplicar_solicitudes_dialogos(dialogo_atajos(paleta));
    if (app.relleno.modal_rellenar_serie) app.aplicar_solicitudes_dialogos(dialogo_rellenar_serie(app, paleta));
}

}  // namespace tabro_ui
