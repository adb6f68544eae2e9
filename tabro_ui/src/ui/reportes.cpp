// The reports tab: four summary cards of the open work, then its ways out: the CSV and
// Excel exports, the project document and the report designer. The panel records what was
// asked; the host carries it out right after drawing (AppHoja::aplicar_solicitudes_reportes).
#include <algorithm>
#include <string>

#include <imgui.h>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"

namespace tabro_ui {

// Decides the cards' texts and colours without drawing, so mostrar_panel_reportes only has to
// place them by index. With no table loaded, the rows and columns read 0, while the visible count
// is still taken from filas_visibles as given.
std::array<TarjetaResumen, 4> tarjetas_resumen(const DatosPanelReportes& d) {
    const velto::PaletaSuite& p = d.paleta;
    // The result of recortar serves both the empty test and the quoted text, so the card can't
    // announce a filter and then show a different one.
    const std::string filtro(tabro::recortar(d.filtro));
    const std::size_t filas = d.tabla ? d.tabla->filas : 0;
    const std::size_t columnas = d.tabla ? d.tabla->columnas : 0;
    // The outer braces are for std::array, the inner ones for the array it holds. Each entry gives
    // the title, value, value size, value colour and detail, in that order.
    return {{
        {"TABLA ACTIVA", d.tabla ? d.tabla->nombre : "Sin tabla cargada", 15.0f, p.texto,
         filtro.empty() ? "Sin filtro activo" : "Filtro: '" + filtro + "'"},
        {"DIMENSIONES", std::to_string(filas) + " filas", 18.0f, p.azul_claro,
         std::to_string(d.filas_visibles) + " visibles • " + std::to_string(columnas) + " cols"},
        {"PROYECTO (.VTBR)", d.archivo_proyecto.value_or("Sin archivo .vtbr"), 15.0f, p.texto,
         d.archivo_proyecto ? "Proyecto vinculado" : "Proyecto temporal"},
        {"ESTADO DE SESIÓN", d.cambios_pendientes ? "Cambios pendientes" : "Todo guardado", 16.0f,
         d.cambios_pendientes ? p.ambar : p.verde, "Vudiv Velto Tabro v2.0"},
    }};
}

namespace {

using velto::espacio;

// A separator as wide as the card's content (the toolkit's spans the whole window), with
// 6 points of spacing.
void separador_tarjeta(const velto::PaletaSuite& p, float ancho) {
    // ImGui puts its own gap between items, so half of it is taken off on either side of the line.
    // With ItemSpacing.y at 4 the argument is 3 - 2 = 1; above 6 it turns negative.
    espacio(3.0f - ImGui::GetStyle().ItemSpacing.y * 0.5f);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // A line put in the draw list takes up no room in the layout. The Dummy after it reserves the
    // one point it covers, so that what follows goes below.
    ImGui::GetWindowDrawList()->AddLine(a, ImVec2(a.x + ancho, a.y), p.borde.u32(), 1.0f);
    ImGui::Dummy(ImVec2(ancho, 1.0f));
    espacio(3.0f - ImGui::GetStyle().ItemSpacing.y * 0.5f);
}

// A card frame whose content is `ancho` wide and at least `alto` high.
void comenzar_tarjeta_de_alto(const velto::PaletaSuite& p, float ancho, float alto) {
    // The frame is given its outer size, so both margins are added to the content: 68 points of
    // content with a vertical margin of 10 ask for 88. Each caller has to close the frame with
    // velto::terminar_marco.
    const velto::MarcoTarjeta marco = velto::marco_tarjeta(p);
    const float mv = marco.margen_vertical.value_or(marco.margen_interior);
    velto::comenzar_marco(marco, ImVec2(ancho + 2.0f * marco.margen_interior, alto + 2.0f * mv));
}

void tarjeta_resumen(const TarjetaResumen& t, const velto::PaletaSuite& p, float ancho) {
    comenzar_tarjeta_de_alto(p, ancho, 68.0f);
    velto::texto_estilo(t.titulo, 10.5f, velto::EstiloFuente::Normal, p.texto_suave, false);
    // The text is cut with the same size and style it is drawn in. If one changes without the
    // other, the value may run past the card or be cut too early.
    velto::texto_estilo(velto::cortar_texto_a_ancho(t.valor, ancho, t.tam_valor, velto::EstiloFuente::Negrita),
                        t.tam_valor, velto::EstiloFuente::Negrita, t.color_valor, false);
    velto::texto_estilo(velto::cortar_texto_a_ancho(t.detalle, ancho, 11.5f), 11.5f, velto::EstiloFuente::Normal,
                        p.texto_suave, false);
    // An item with full width and no height makes the content `ancho` wide even when all three
    // texts are short.
    ImGui::Dummy(ImVec2(ancho, 0.0f));
    velto::terminar_marco();
}

void tarjeta_exportacion(const DatosPanelReportes& d, SolicitudesPanelReportes& s, float ancho) {
    const velto::PaletaSuite& p = d.paleta;
    comenzar_tarjeta_de_alto(p, ancho, 215.0f);
    velto::texto_estilo("Exportación CSV y Excel (.xlsx)", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    velto::texto_estilo("Conserva tus códigos, SKUs e importes al exportar la tabla completa o filtrada.", 11.5f,
                        velto::EstiloFuente::Normal, p.texto_suave, true);
    espacio(10.0f);
    // The field is written only when the buttons return a request, so a frame without a click
    // leaves it as it came in.
    if (auto pedido = botones_exportar_tabla(d.tabla.has_value(), d.filas_visibles, ancho, p))
        s.dialogo_exportacion = pedido;
    ImGui::Dummy(ImVec2(ancho, 0.0f));
    velto::terminar_marco();
}

void tarjeta_proyecto(const AppHoja& app, const DatosPanelReportes& d, SolicitudesPanelReportes& s, float ancho) {
    const velto::PaletaSuite& p = d.paleta;
    comenzar_tarjeta_de_alto(p, ancho, 215.0f);
    velto::texto_estilo("Proyecto Velto Tabro (.vtbr)", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    velto::texto_estilo("Guarda tabla, fórmulas fx, columnas calculadas, enlaces multi-tabla y recetas en un solo proyecto.",
                        11.5f, velto::EstiloFuente::Normal, p.texto_suave, true);
    espacio(10.0f);
    if (velto::boton_icono_texto(velto::IconoSuite::Guardar, "Guardar proyecto (.vtbr)", p.acento, p).clic) {
        // A project that already has a path is saved there directly. Without one, the button asks
        // for the same dialog as "Guardar como...".
        if (app.documento.ruta_proyecto) {
            s.guardar_proyecto_en = *app.documento.ruta_proyecto;
        } else {
            s.dialogo_guardar_como = true;
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Guardar como...")) s.dialogo_guardar_como = true;
    ImGui::SameLine();
    if (velto::boton_icono_texto(velto::IconoSuite::Abrir, "Abrir proyecto (.vtbr)...", p.acento_secundario, p).clic)
        s.abrir_proyecto = true;
    espacio(12.0f);
    separador_tarjeta(p, ancho);
    espacio(8.0f);
    velto::texto_estilo(
        "Soporte nativo .xlsx/.xls/.ods con conservación estricta de ceros iniciales, auditoría con Velto Cotra y "
        "sincronización directa con el resto de la Suite Velto.",
        12.0f, velto::EstiloFuente::Normal, p.texto_suave, true);
    ImGui::Dummy(ImVec2(ancho, 0.0f));
    velto::terminar_marco();
}

// One constant for the button drawn and for the width tarjeta_reportes measures beforehand; with
// two different texts the button would be misplaced.
constexpr const char* kTextoEnviarDossa = "Exportar a Velto Dossa";

void mostrar_encabezado_tarjeta_reportes(const velto::PaletaSuite& p) {
    velto::texto_estilo("Reportes Ejecutivos y PDF — Velto Dossa", 14.5f, velto::EstiloFuente::Negrita, p.texto, false);
    velto::texto_estilo(
        "Genera reportes corporativos en PDF, HTML imprimible y Excel multi-hoja usando directamente esta tabla y "
        "sesión.",
        12.0f, velto::EstiloFuente::Normal, p.texto_suave, true);
}

// `enviar` is only ever raised here, never lowered, so the caller must supply it as false at the
// start of the frame.
void mostrar_boton_enviar_a_dossa(const velto::PaletaSuite& p, bool& enviar) {
    if (velto::boton_icono_texto_estilo(velto::IconoSuite::Rehacer, kTextoEnviarDossa, false, p.acento, p).clic)
        enviar = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Envía la sesión actual y abre el diseñador corporativo Velto Dossa");
}

// Text on the left, button on the right, centred on the text's height. That height is known only
// once the text has been wrapped, so the text is drawn first and the button is positioned
// afterwards. The zero minimum height lets the text set the size of the card.
void tarjeta_reportes(const velto::PaletaSuite& p, SolicitudesPanelReportes& s, float ancho) {
    comenzar_tarjeta_de_alto(p, ancho, 0.0f);
    const ImVec2 boton = velto::tamano_boton_icono_texto(velto::medir_texto(kTextoEnviarDossa, 12.5f));
    const float x0 = ImGui::GetCursorPosX();
    const float y0 = ImGui::GetCursorPosY();
    // Leaves 16 points between text and button, but keeps at least 120 for the text. With `ancho`
    // 800 and a button 200 wide, the text gets 584.
    const float ancho_texto = std::max(ancho - boton.x - 16.0f, 120.0f);
    ImGui::BeginGroup();
    // The wrap position is measured from the window's left edge, not from the cursor, hence the
    // added x0.
    ImGui::PushTextWrapPos(x0 + ancho_texto);
    mostrar_encabezado_tarjeta_reportes(p);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // After EndGroup the last item is the whole group, so this is the height of both texts
    // together.
    const float alto = ImGui::GetItemRectSize().y;
    ImGui::SameLine();
    // With `ancho` 800, a button of 200 by 30 and text 60 high, the offsets are max(600, 592) =
    // 600 and 15. The second term of the max keeps the button 8 points clear of the text when the
    // card is narrow.
    ImGui::SetCursorPos(ImVec2(x0 + std::max(ancho - boton.x, ancho_texto + 8.0f), y0 + std::max(0.0f, (alto - boton.y) * 0.5f)));
    mostrar_boton_enviar_a_dossa(p, s.enviar_a_dossa);
    velto::terminar_marco();
}

}  // namespace

void mostrar_panel_reportes(const AppHoja& app, const DatosPanelReportes& d, SolicitudesPanelReportes& s) {
    const velto::PaletaSuite& p = d.paleta;
    // EndChild has to be called whatever BeginChild returns, which is why the result isn't tested.
    ImGui::BeginChild("##reportes", ImVec2(0.0f, 0.0f), false);
    const float ancho = std::max(ImGui::GetContentRegionAvail().x - 4.0f, 360.0f);
    const float x0 = ImGui::GetCursorPosX();
    const float hueco = ImGui::GetStyle().ItemSpacing.x;
    velto::texto_estilo("Exportación, Reportes y Proyecto (.vtbr)", 20.0f, velto::EstiloFuente::Negrita, p.texto, false);
    ImGui::PushTextWrapPos(x0 + ancho);
    velto::texto_estilo(
        "Exporta datos a CSV o Excel (.xlsx), genera informes ejecutivos en Velto Dossa y administra proyectos .vtbr.",
        ImGui::GetFontSize(), velto::EstiloFuente::Normal, p.texto_suave, true);
    ImGui::PopTextWrapPos();
    espacio(12.0f);

    // The widths below allow 22 points of margins per card, and take off more only when the real
    // margins exceed that.
    const float margen = 2.0f * velto::marco_tarjeta(p).margen_interior;
    const float col4 = (ancho - 3.0f * hueco) / 4.0f;
    const std::array<TarjetaResumen, 4> tarjetas = tarjetas_resumen(d);
    for (std::size_t i = 0; i < tarjetas.size(); ++i) {
        if (i > 0) ImGui::SameLine(x0 + static_cast<float>(i) * (col4 + hueco));
        // With `ancho` 1024 and a gap of 8, col4 is 250. Margins of 28 give 228 - 6 = 222 of
        // content, and 222 + 28 fills the column exactly.
        tarjeta_resumen(tarjetas[i], p, std::max(col4 - 22.0f, 120.0f) - std::max(0.0f, margen - 22.0f));
    }
    espacio(12.0f);

    const float col2 = (ancho - hueco) / 2.0f;
    const float contenido2 = std::max(col2 - 22.0f, 220.0f) - std::max(0.0f, margen - 22.0f);
    tarjeta_exportacion(d, s, contenido2);
    // The position is counted from the window's start, so the second card begins at its column
    // whatever width the first one took.
    ImGui::SameLine(x0 + col2 + hueco);
    tarjeta_proyecto(app, d, s, contenido2);
    espacio(12.0f);

    tarjeta_reportes(p, s, std::max(ancho - 24.0f, 320.0f) - std::max(0.0f, margen - 24.0f));
    ImGui::EndChild();
}

void AppHoja::mostrar_pestana_reportes(const velto::PaletaSuite& paleta) {
    DatosPanelReportes datos = datos_panel_reportes();
    // The palette has to be set before drawing, since the panel and its cards take their colours
    // from datos.paleta.
    datos.paleta = paleta;
    // A new record on each call, so a request lasts for one frame and isn't carried out twice.
    SolicitudesPanelReportes solicitudes;
    mostrar_panel_reportes(*this, datos, solicitudes);
    aplicar_solicitudes_reportes(std::move(solicitudes));
}

}  // namespace tabro_ui
