// The tool bar's first row: the wizard, the theme chip that opens the style window, the
// editor mode, the page orientation and, for workbooks of several sheets, the sheet. The chip
// opens and closes the style window; the rest is recorded.
#include <imgui.h>

#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "dossa_ui/ventanas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "ui/vistas.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;
using velto::IconoSuite;

// Glyph numbers of the suite's icon set.
using velto::glifo;

// Starts with SameLine and doesn't test for room, so it stays on the line of the item before it.
// Whether what follows wraps is up to siguiente.
void separador(const PaletaDiseno& paleta) {
    ImGui::SameLine(0.0f, 6.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 2.0f), ImVec2(p.x, p.y + alto - 2.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine(0.0f, 6.0f);
}

// Sits on the current line when it fits, else starts the next one.
void siguiente(float ancho) {
    // Must come right after an item, as it first continues that item's line and then measures from
    // there. NewLine takes the move back when the width would pass the content edge.
    ImGui::SameLine();
    const float limite = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetCursorScreenPos().x + ancho > limite) ImGui::NewLine();
}

// An invisible button provides the layout space, hover and click, and the chip is then painted
// over its rectangle. The size therefore has to be worked out before anything is drawn.
void chip_tema(AppReportes& app, const PaletaDiseno& paleta) {
    const std::array<velto::ColorRgba, 4> muestras = muestras_chip_tema(app.plantilla);
    const std::string texto = texto_chip_tema(app.plantilla);
    const float lado = 10.0f;
    const ImVec2 tam_texto = velto::medir_texto(texto, 11.5f);
    // Padding, four swatches, three gaps, the gap before the text, the text and padding again: 8 +
    // 40 + 10.5 + 4 + 8 = 70.5 plus the text. It must agree with the steps of x below.
    const float ancho = 8.0f + 4.0f * lado + 3.0f * 3.5f + 4.0f + tam_texto.x + 8.0f;
    const float alto = std::max(tam_texto.y, lado) + 6.0f;
    siguiente(ancho);
    // Read before the button, which moves the cursor on.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clic = ImGui::InvisibleButton("##chip_tema", ImVec2(ancho, alto));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Personalizar entre 10 temas editoriales, tipografía, índice y clasificación");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Read before the click is applied, so the chip shows its new look from the next frame.
    const bool abierto = app.mostrar_estilo;
    const velto::ColorRgba relleno = abierto ? velto::multiplicar_gamma(kAcento, 0.22f) : paleta.fondo_tarjeta;
    const velto::ColorRgba borde = abierto ? kAcento : paleta.borde;
    dl->AddRectFilled(p, ImVec2(p.x + ancho, p.y + alto), relleno.u32(), 5.0f);
    dl->AddRect(p, ImVec2(p.x + ancho, p.y + alto), borde.u32(), 5.0f, 0, 1.0f);
    float x = p.x + 8.0f;
    const float y = p.y + (alto - lado) * 0.5f;
    for (const velto::ColorRgba& c : muestras) {
        dl->AddRectFilled(ImVec2(x, y), ImVec2(x + lado, y + lado), c.u32(), 2.0f);
        dl->AddRect(ImVec2(x, y), ImVec2(x + lado, y + lado), paleta.borde.u32(), 2.0f, 0, 0.8f);
        x += lado + 3.5f;
    }
    // The loop leaves x one gap of 3.5 past the last swatch. Taking it off again puts the text 4
    // pixels after the swatch, at 8 + 54 + 0.5 = 62.5 from the chip's left edge.
    velto::dibujar_texto(dl, ImVec2(x + 4.0f - 3.5f, p.y + (alto - tam_texto.y) * 0.5f), texto, 11.5f,
                         EstiloFuente::Normal, paleta.texto);
    if (clic) app.mostrar_estilo = !app.mostrar_estilo;
}

void texto_en_fila(const char* texto, const PaletaDiseno& paleta) {
    siguiente(velto::medir_texto(texto, 12.0f).x);
    // Lowers the text to the baseline of framed widgets, so it lines up with the buttons beside
    // it.
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(texto, 12.0f, EstiloFuente::Normal, paleta.texto_suave, false);
}

}  // namespace

// Mode, orientation and sheet are only recorded in `s`; the template itself is left as it is. The
// highlights read `app`, so they change once the caller has applied the request.
void dibujar_fila_modos(AppReportes& app, const PaletaDiseno& paleta, SolicitudesBarraHerramientas& s) {
    const velto::RespuestaWidget asistente =
        velto::boton_icono_texto(glifo(22), "Asistente de Reporte", velto::kAmbarSuite, paleta);
    if (asistente.encima)
        ImGui::SetTooltip(
            "Asistente guiado unificado: elige tipo de informe, tema editorial, tipografía, columnas y secciones");
    if (asistente.clic) s.comando = ComandoBarra::Asistente;
    chip_tema(app, paleta);
    separador(paleta);
    texto_en_fila("Modo:", paleta);

    ImGui::SameLine();
    const velto::RespuestaWidget visual =
        velto::boton_icono_texto_estilo(glifo(45), "Editor Visual", !app.plantilla.modo_codigo_latex, kAcento, paleta);
    if (visual.encima) ImGui::SetTooltip("Arma el documento agregando bloques visuales guiados");
    if (visual.clic) s.comando = ComandoBarra::EditorVisual;
    ImGui::SameLine();
    const velto::RespuestaWidget codigo = velto::boton_icono_texto_estilo(
        glifo(15), "Código LaTeX", app.plantilla.modo_codigo_latex, velto::kVioletaSuite, paleta);
    if (codigo.encima) ImGui::SetTooltip("Edición avanzada por código Velto-TeX estilo LaTeX con macros de datos en vivo");
    if (codigo.clic) s.comando = ComandoBarra::ModoCodigo;

    separador(paleta);
    texto_en_fila("Página:", paleta);
    const std::pair<const char*, dossa::OrientacionReporte> paginas[] = {
        {"Vertical (Carta)", dossa::OrientacionReporte::Vertical},
        {"Horizontal (Apaisada)", dossa::OrientacionReporte::Horizontal}};
    for (const auto& [texto, orientacion] : paginas) {
        siguiente(ImGui::CalcTextSize(texto).x);
        ImGui::AlignTextToFramePadding();
        // The explicit size matters: without one a Selectable stretches across the rest of the row
        // and leaves no room for the second choice.
        if (ImGui::Selectable(texto, app.plantilla.orientacion == orientacion, 0, ImGui::CalcTextSize(texto))) {
            // A click on the orientation already in use is recorded too, so a request doesn't
            // always mean a change.
            s.orientacion = orientacion;
        }
    }

    // A book with one sheet, or data with none, leaves nothing to choose, so the separator and the
    // list are left out.
    if (app.hojas_libro.size() > 1) {
        separador(paleta);
        const std::string nombre = app.hoja_actual.value_or("Hoja");
        ImGui::SetNextItemWidth(180.0f);
        if (velto::combo_entero("##hoja_libro", "Hoja: " + nombre)) {
            for (std::size_t i = 0; i < app.hojas_libro.size(); ++i) {
                // The entries share the id "hoja", so the index is what tells them apart.
                ImGui::PushID(static_cast<int>(i));
                if (velto::seleccionable_entero("hoja", app.hojas_libro[i], app.hojas_libro[i] == nombre))
                    s.hoja = app.hojas_libro[i];
                ImGui::PopID();
            }
            // Belongs inside the branch, because ImGui expects EndCombo only when the list is
            // open.
            ImGui::EndCombo();
        }
    }
}

}  // namespace dossa_ui
