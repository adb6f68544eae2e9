// The PDF card (open a PDF, the row and column distances, the header option, the view
// switch and the extraction's figures), the card that offers OCR for a PDF without rows, and
// the raw text view. The options are edited in place; a change asks for a new extraction.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "ferzo_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace ferzo_ui {

namespace {

// A drag field whose value, dragged or typed, stays inside its range; true when the
// extraction should follow it. A drag asks in every frame its value changes; a typed number
// asks once it is entered: asking at each keystroke would start a job whose overlay takes the
// field away after its first digit.
bool campo_arrastre(const char* id, float& valor, float paso, float minimo, float maximo) {
    ImGui::SetNextItemWidth(70.0f);
    const bool cambio = ImGui::DragFloat(id, &valor, paso, minimo, maximo, "%.2f", ImGuiSliderFlags_AlwaysClamp);
    const ImGuiID campo = ImGui::GetItemID();
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const ImGuiID tecleado = ImHashStr("##tecleado", 0, campo);
    if (ImGui::TempInputIsActive(campo)) {
        if (cambio) memoria->SetBool(tecleado, true);
        return false;
    }
    if (memoria->GetBool(tecleado)) {
        memoria->SetBool(tecleado, false);
        return true;
    }
    return cambio;
}

}  // namespace

std::string resumen_pdf(const ferzo::ResultadoPdf& r) {
    return fmt::format("{} flujos  |  {} fragmentos  |  {} filas", r.flujos, r.cantidad_fragmentos, r.tabla.filas.size());
}

void mostrar_panel_pdf(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                       SolicitudesVistaModo& s) {
    ferzo::OpcionesPdf& o = app.perfil.opciones_pdf;
    const std::string nombre = app.ruta_archivo ? nombre_archivo_o(*app.ruta_archivo, "Ningún PDF cargado")
                                                : std::string("Ningún PDF cargado");
    velto::FilaEnvuelta fila(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
    bool reextraer = false;

    fila.siguiente(ancho_boton_icono("Abrir PDF..."));
    if (velto::boton_icono_texto(glifo(1), "Abrir PDF...", acento, paleta).clic) s.abrir_pdf = true;
    fila.siguiente(velto::medir_texto(nombre, ImGui::GetFontSize(), velto::EstiloFuente::Negrita).x);
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(nombre, ImGui::GetFontSize(), velto::EstiloFuente::Negrita, paleta.texto, false);
    fila.siguiente(kAnchoSeparadorFila);
    separador_en_fila(paleta);
    fila.siguiente(ancho_etiqueta("Tolerancia Y:") + 78.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tolerancia Y:");
    ImGui::SameLine();
    reextraer |= campo_arrastre("##ferzo_tolerancia_y", o.tolerancia_y, 0.25f, 0.5f, 25.0f);
    fila.siguiente(ancho_etiqueta("Brecha columna X:") + 78.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Brecha columna X:");
    ImGui::SameLine();
    reextraer |= campo_arrastre("##ferzo_brecha_x", o.umbral_espacio_col, 0.5f, 2.0f, 80.0f);
    fila.siguiente(ancho_casilla("1.ª fila encabezados"));
    reextraer |= ImGui::Checkbox("1.ª fila encabezados##pdf", &o.primera_fila_encabezados);
    fila.siguiente(ancho_boton("Re-extraer"));
    reextraer |= ImGui::Button("Re-extraer");
    s.reextraer_pdf = reextraer;

    espacio(6.0f);
    if (ImGui::RadioButton("Tabla reconstruida##pdf", !app.pdf_ver_texto)) app.pdf_ver_texto = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("Texto plano crudo", app.pdf_ver_texto)) app.pdf_ver_texto = true;
    if (app.resultado_pdf) {
        ImGui::SameLine();
        separador_en_fila(paleta);
        ImGui::SameLine();
        etiqueta(resumen_pdf(*app.resultado_pdf), paleta.texto_suave);
    }
}

void mostrar_oferta_ocr_pdf(const velto::PaletaSuite& paleta, std::string_view aviso, bool& aceptar) {
    constexpr std::string_view kTexto =
        "No se detectó texto digital en este PDF. Si proviene de un escáner o fotografía, procésalo con OCR:";
    // Some pages read and others not: the notice names those, and OCR reads only them.
    const std::string_view texto = aviso.empty() ? kTexto : aviso;
    const char* boton = aviso.empty() ? "Procesar este PDF con OCR" : "Procesar esas páginas con OCR";
    velto::FilaEnvuelta fila(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
    fila.siguiente(ancho_etiqueta(texto));
    ImGui::AlignTextToFramePadding();
    etiqueta(texto, paleta.ambar);
    fila.siguiente(ancho_boton(boton));
    if (ImGui::Button(boton)) aceptar = true;
}

void mostrar_texto_crudo_pdf(const ferzo::ResultadoPdf& resultado) {
    // A copy each frame, read-only: selecting and copying work, and typing changes nothing (a
    // field that took the keys would keep showing them while it holds the keyboard).
    std::string copia = resultado.texto_crudo;
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Mono));
    const float alto = std::max(ImGui::GetTextLineHeight() * 4.0f + ImGui::GetStyle().FramePadding.y * 2.0f,
                                ImGui::GetContentRegionAvail().y);
    ImGui::InputTextMultiline("##ferzo_texto_crudo", &copia, ImVec2(-1.0f, alto), ImGuiInputTextFlags_ReadOnly);
    ImGui::PopFont();
}

}  // namespace ferzo_ui
