// The OCR mode's pieces: the fidelity notice, the OCR card (open a scan, batch OCR, re-run,
// the demo, the engine report, engine, language and separator, the Tesseract path, the view
// switch and the run's figures) and the editor of the OCR text. The options and the text are
// edited in place; the buttons and a new splitting record requests.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "ferzo_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace ferzo_ui {

namespace {

// Draws the OCR mode from AppConector and reports clicks through SolicitudesVistaModo; no
// recognition runs here. The profile's OCR options and the recognised text are edited in place.
// Changing how columns or headers are split asks for the table to be rebuilt from the existing
// text, while engine and language are merely stored. The small formatting functions turn the
// engine state and the last result into the texts and the colour the card shows.
constexpr std::string_view kTextoAviso =
    "Aviso de fidelidad OCR: La precisión de los datos extraídos depende directamente de la resolución, iluminación, "
    "enfoque, inclinación y nitidez del archivo escaneado. Revisa folios, SKUs e importes antes de incorporarlos a "
    "reportes oficiales de Vudiv Velto S.A. de C.V.";

// Label and combo on one line. The entries come as a callable, invoked only while the list is
// open; its result says whether the choice changed, and a closed list returns false.
template <class Entradas>
bool desplegable(const char* etiqueta_antes, const char* id, float ancho, std::string_view cara, Entradas entradas) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(etiqueta_antes);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ancho);
    bool cambio = false;
    // The ## prefix hides the id from the screen, since the visible label is already drawn to the
    // left.
    const std::string etiqueta_combo = std::string("##") + id;
    if (velto::combo_entero(etiqueta_combo.c_str(), cara)) {
        velto::cerrar_popup_con_escape();
        cambio = entradas();
        ImGui::EndCombo();
    }
    return cambio;
}

}  // namespace

// The first match wins: with Windows OCR available its message is shown even if a Tesseract path
// is known too.
std::string informe_motores_ocr(const ferzo::EstadoMotoresOcr& e) {
    if (e.windows_ocr_disponible) return e.mensaje;
    if (e.ruta_tesseract) return "Tesseract listo: " + tabro::ruta_como_texto(*e.ruta_tesseract);
    return "Sin motor detectado (revisa idioma Windows OCR o ruta Tesseract)";
}

// The percentage is rounded for reading only; color_resumen_ocr compares the raw value. The row
// count is taken from the rebuilt table.
std::string resumen_ocr(const ferzo::ResultadoOcr& r) {
    return fmt::format("{}  •  {} pág(s)  •  Calidad estimada: {}%  •  {} filas", r.motor, r.paginas,
                       porcentaje_redondeado(r.legibilidad), r.tabla.filas.size());
}

velto::ColorRgba color_resumen_ocr(const ferzo::ResultadoOcr& r, const velto::PaletaSuite& paleta) {
    // The unrounded value decides: 79.6 reads "80%" and is still below the mark.
    return r.legibilidad >= 80.0F ? paleta.verde : paleta.ambar;
}

void mostrar_aviso_fidelidad_ocr(const velto::PaletaSuite& paleta) {
    velto::texto_estilo("AVISO IMPORTANTE:", ImGui::GetFontSize(), velto::EstiloFuente::Negrita, paleta.ambar, false);
    ImGui::SameLine();
    velto::texto_estilo(kTextoAviso, 12.0f, velto::EstiloFuente::Normal, paleta.texto, true);
}

// Three wrapping rows share one right edge: actions, options and view. The Tesseract path field
// sits between the last two when that engine is chosen.
void mostrar_panel_ocr(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                       SolicitudesVistaModo& s) {
    ferzo::OpcionesOcr& o = app.perfil.opciones_ocr;
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;

    // Actions.
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_boton_icono("Abrir imagen / PDF escaneado..."));
        if (velto::boton_icono_texto(glifo(1), "Abrir imagen / PDF escaneado...", acento, paleta).clic) {
            s.abrir_ocr = true;
        }
        fila.siguiente(ancho_boton_icono("OCR Carpeta (lote)..."));
        // The response is kept because two parts of it are needed: hovering shows the tooltip, a
        // click raises the request.
        const velto::RespuestaWidget lote = velto::boton_icono_texto(glifo(43), "OCR Carpeta (lote)...", acento, paleta);
        if (lote.encima) ImGui::SetTooltip("Procesa todas las imágenes de una carpeta y consolida los resultados en una tabla");
        if (lote.clic) s.ocr_carpeta = true;
        fila.siguiente(ancho_boton("Re-ejecutar OCR"));
        // Running again needs a loaded file; without one the button is greyed out and cannot raise
        // ejecutar_ocr.
        ImGui::BeginDisabled(!app.ruta_archivo);
        if (ImGui::Button("Re-ejecutar OCR")) s.ejecutar_ocr = true;
        ImGui::EndDisabled();
        fila.siguiente(ancho_boton("Demo escaneo Vudiv Velto"));
        if (ImGui::Button("Demo escaneo Vudiv Velto")) s.demo_ocr = true;
        fila.siguiente(kAnchoSeparadorFila);
        separador_en_fila(paleta);
        const std::string informe = informe_motores_ocr(app.estado_motores_ocr);
        // Measured at 11, the size it is drawn with; a different size would make the row break in
        // the wrong place.
        fila.siguiente(velto::medir_texto(informe, 11.0f).x);
        ImGui::AlignTextToFramePadding();
        etiqueta_tam(informe, 11.0f, paleta.texto_suave);
        // A path that came with a profile runs nothing until the user accepts it.
        if (!o.ruta_tesseract.empty() && app.ruta_tesseract_confirmada != o.ruta_tesseract) {
            // The path and its button stay until ruta_tesseract_confirmada equals the profile's
            // path. The click only raises the request; the confirmed path is not written here.
            const std::string perfil = "Ruta del perfil: " + o.ruta_tesseract;
            fila.siguiente(velto::medir_texto(perfil, 11.0f).x);
            etiqueta_tam(perfil, 11.0f, paleta.ambar);
            fila.siguiente(ancho_boton("Usar esta ruta"));
            if (ImGui::Button("Usar esta ruta")) s.usar_ruta_tesseract = true;
        }
    }
    espacio(6.0f);

    // Options.
    {
        // Remembered before the dropdowns are drawn, because the separator's list writes
        // o.separador directly and the comparison below needs the old value.
        const ferzo::SeparadorOcr separador_antes = o.separador;
        velto::FilaEnvuelta fila(derecha);
        // The boxes keep their widths unless the longest entry would be cut there.
        const float espacio_etiqueta = ImGui::GetStyle().ItemSpacing.x;
        const float motor = ancho_desplegable(235.0f, kOpcionesMotorOcr);
        fila.siguiente(ancho_etiqueta("Motor:") + espacio_etiqueta + motor);
        (void)desplegable("Motor:", "ocr_motor_combo", motor, etiqueta_opcion(kOpcionesMotorOcr, o.motor),
                          [&] { return entradas_motor_ocr(o.motor); });
        // The current language is measured along with the three listed ones, so a profile holding
        // some other code still fits its box.
        const float idioma = ancho_desplegable(90.0f, {kIdiomasOcr[0], kIdiomasOcr[1], kIdiomasOcr[2], o.idioma});
        fila.siguiente(ancho_etiqueta("Idioma:") + espacio_etiqueta + idioma);
        (void)desplegable("Idioma:", "ocr_idioma_combo", idioma, o.idioma, [&] { return entradas_idioma_ocr(o.idioma); });
        const float columnas = ancho_desplegable(175.0f, kOpcionesSeparadorOcr);
        fila.siguiente(ancho_etiqueta("Columnas:") + espacio_etiqueta + columnas);
        (void)desplegable("Columnas:", "ocr_sep_combo", columnas, etiqueta_opcion(kOpcionesSeparadorOcr, o.separador),
                          [&] { return entradas_separador_ocr(o.separador); });
        fila.siguiente(ancho_casilla("1.ª fila encabezados"));
        // The ##ocr suffix is not displayed; it gives this checkbox an id of its own, apart from
        // the PDF card's checkbox with the same visible text.
        const bool casilla = ImGui::Checkbox("1.ª fila encabezados##ocr", &o.primera_fila_encabezados);
        // A new splitting shows at once; engine and language wait for the next run.
        if ((casilla || o.separador != separador_antes) && !tabro::recortar(app.texto_ocr).empty()) {
            s.reconstruir_tabla = true;
        }
    }

    // Tested after the engine dropdown, so choosing Tesseract shows the field in the same frame.
    if (o.motor == ferzo::MotorOcr::TesseractLocal) {
        espacio(4.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Ruta de tesseract (opcional):");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(310.0f);
        // A path the user types is the user's choice: the engines are checked with it.
        if (ImGui::InputTextWithHint("##ferzo_ruta_tesseract", "Vacío = buscar en PATH", &o.ruta_tesseract)) {
            s.usar_ruta_tesseract = true;
        }
    }
    espacio(6.0f);

    // View.
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_casilla("Tabla reconstruida"));
        // Both radios mirror ocr_ver_texto, and each click assigns its own side, so the view
        // cannot end up with neither or both selected.
        if (ImGui::RadioButton("Tabla reconstruida##ocr", !app.ocr_ver_texto)) app.ocr_ver_texto = false;
        fila.siguiente(ancho_casilla("Texto OCR (corregir manualmente)"));
        if (ImGui::RadioButton("Texto OCR (corregir manualmente)", app.ocr_ver_texto)) app.ocr_ver_texto = true;
        // The figures appear once there is a result and follow the rounded quality text with the
        // colour of the unrounded one.
        if (app.resultado_ocr) {
            const std::string resumen = resumen_ocr(*app.resultado_ocr);
            fila.siguiente(kAnchoSeparadorFila);
            separador_en_fila(paleta);
            fila.siguiente(velto::medir_texto(resumen, 11.5f).x);
            ImGui::AlignTextToFramePadding();
            etiqueta_tam(resumen, 11.5f, color_resumen_ocr(*app.resultado_ocr, paleta));
        }
    }
}

// Typing changes app.texto_ocr at once but leaves the table as it is until the button, placed
// above the editor, asks for a rebuild.
void mostrar_editor_texto_ocr(AppConector& app, SolicitudesVistaModo& s) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Corrige cualquier carácter reconocido erróneamente antes de reconstruir la tabla:");
    ImGui::SameLine();
    if (ImGui::Button("Reconstruir tabla desde texto")) s.reconstruir_tabla = true;
    espacio(6.0f);
    // Pushed before the height is computed, since GetTextLineHeight follows the current font.
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Mono));
    // Sixteen text lines plus the frame's padding: with a line height of 17 and a padding of 4
    // that is 272 + 8 = 280, and the child around it gets 284.
    const float alto = ImGui::GetTextLineHeight() * 16.0f + ImGui::GetStyle().FramePadding.y * 2.0f;
    // Inside the card: its right margin off the width left.
    ImGui::BeginChild("##ferzo_editor_ocr", ImVec2(ImGui::GetContentRegionAvail().x - 14.0f, alto + 4.0f));
    // A negative width makes the field stretch towards the child's right edge.
    ImGui::InputTextMultiline("##ferzo_texto_ocr", &app.texto_ocr, ImVec2(-1.0f, alto));
    ImGui::EndChild();
    // The font was pushed outside the child, so it is popped after EndChild to keep ImGui's stacks
    // balanced per window.
    ImGui::PopFont();
}

}  // namespace ferzo_ui
