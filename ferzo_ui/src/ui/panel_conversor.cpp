// The converter card: load any supported file as the current table, choose the output
// format (a profile setting, edited in place), export it or open it in the sheet.
#include <imgui.h>

#include "ferzo_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace ferzo_ui {

// Draws the converter card in two wrapping rows: loading and the current path first, then the
// output format and its actions. The chosen format goes straight into the profile, while the
// buttons raise flags in s for the caller. Whether a table exists is passed to the action buttons
// as a bool.
void mostrar_panel_conversor(AppConector& app, velto::ColorRgba acento, const velto::PaletaSuite& paleta,
                             SolicitudesVistaModo& s) {
    const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    constexpr std::string_view kCargar = "Cargar archivo (CSV/Excel/JSON/XML/PDF/ZIP)...";
    {
        velto::FilaEnvuelta fila(derecha);
        fila.siguiente(ancho_boton_icono(kCargar));
        if (velto::boton_icono_texto(glifo(1), kCargar, acento, paleta).clic) s.abrir_archivo = true;
        if (app.ruta_archivo) {
            const std::string ruta = tabro::ruta_como_texto(*app.ruta_archivo);
            fila.siguiente(ancho_etiqueta(ruta));
            ImGui::AlignTextToFramePadding();
            etiqueta(ruta, paleta.texto_suave);
        }
    }
    espacio(6.0f);
    velto::FilaEnvuelta fila(derecha);
    // 190 is the minimum; a longer format label widens the box.
    const float ancho = ancho_desplegable(190.0f, kOpcionesFormato);
    // Label, gap and box are reserved together, so the row cannot break between them.
    fila.siguiente(ancho_etiqueta("Convertir y exportar como:") + ImGui::GetStyle().ItemSpacing.x + ancho);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Convertir y exportar como:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ancho);
    if (velto::combo_entero("##ferzo_fmt_salida", etiqueta_opcion(kOpcionesFormato, app.perfil.formato_salida))) {
        velto::cerrar_popup_con_escape();
        (void)entradas_formato_salida(app.perfil.formato_salida);
        // EndCombo belongs inside the branch: ImGui allows it only when the list is open.
        ImGui::EndCombo();
    }
    // Reserves both buttons and the gap between them as one item, so the pair moves to the next
    // line together.
    fila.siguiente(ancho_boton_icono("Exportar archivo...") + ImGui::GetStyle().ItemSpacing.x +
                   ancho_boton_icono("Abrir en Velto Tabro"));
    fila_acciones_conversor(paleta, app.tabla.has_value(), s);
}

}  // namespace ferzo_ui
