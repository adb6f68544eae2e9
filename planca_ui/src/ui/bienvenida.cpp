// The welcome screen (the suite's shared screen with this program's texts, its recent files
// and the catalogue's form templates, or the built-in example when the catalogue has none)
// and the gallery window of the built-in templates filtered by category. Both return the
// user's choice as a request.
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "planca_ui/solicitudes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace planca_ui {

using velto::EstiloFuente;

// The braces fill the struct by position, so a text moved here lands in another slot. The empty
// pair before the last value leaves that member at its default.
velto::DatosBienvenida datos_bienvenida() {
    return {velto::TipoModuloSuite::Planca, "Bienvenido a Velto Planca",
            "Diseñador visual de formularios, encuestas y captura validada con máscaras. Inicia en blanco, abre un "
            ".vplc o parte desde una plantilla.",
            "Nuevo formulario en blanco", "Abrir .vplc / tabla...",
            velto::TextoEntrada{"Ejemplo: Requisición de Compra",
                                "Formulario guiado con folios únicos y validación numérica"},
            {}, velto::CatalogoBienvenida::EnLugarDeLasPropias};
}

// Each callback holds a reference to s and sets one member of it, so s must outlive the returned
// object. The order is positional: blank form, open dialog, recent path, built-in example.
velto::RespuestasBienvenida respuestas_bienvenida(SolicitudesBienvenida& s) {
    return {[&s] { s.en_blanco = true; }, [&s] { s.abrir_dialogo = true; },
            [&s](const std::filesystem::path& ruta) { s.abrir = ruta; }, [&s] { s.requisicion = true; }};
}

SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppFormularios& app, const velto::PaletaSuite& paleta) {
    SolicitudesBienvenida s;
    // The callbacks write into the local s while this call runs, and their holder is a temporary
    // that dies before s does. With nothing clicked, s goes back in its default state.
    velto::pantalla_bienvenida(paleta, datos_bienvenida(), app.config->archivos_recientes, respuestas_bienvenida(s));
    return s;
}

// Only the category filter is stored in app. The chosen template and the wish to close travel back
// in the result, and nothing here hides the window.
SolicitudesPlantillas mostrar_ventana_plantillas(AppFormularios& app, const velto::PaletaSuite& paleta) {
    SolicitudesPlantillas eleccion;
    const ImVec2 centro = ImGui::GetMainViewport()->GetCenter();
    // The 0.5 pivot puts the window's middle on the viewport's centre. The position is imposed
    // only on appearing, so the user can drag the window afterwards, whereas the size below is
    // imposed every frame.
    ImGui::SetNextWindowPos(centro, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(660.0f, 480.0f));
    if (!ImGui::Begin("Plantillas Velto Planca — Vudiv Velto", nullptr,
                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        // ImGui wants End after every Begin, even one that returned false.
        ImGui::End();
        return eleccion;
    }
    ImGui::TextUnformatted(
        "Elige una plantilla por división o genera un formulario desde una tabla (Abrir / Importar).");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // The right limit is in screen coordinates: the content region's maximum is relative to the
    // window, so the window's position is added.
    velto::FilaEnvuelta fila(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
    for (const CategoriaPlantillas& c : kCategoriasPlantillas) {
        const std::string etiqueta(c.etiqueta);
        fila.siguiente(ImGui::CalcTextSize(etiqueta.c_str()).x + 8.0f);
        // Every chip passes the same "categoria", so the label is pushed as the ID scope that
        // tells them apart.
        ImGui::PushID(etiqueta.c_str());
        if (velto::seleccionable_entero("categoria", etiqueta, app.categoria_plantillas == etiqueta, 0,
                                        ImVec2(ImGui::CalcTextSize(etiqueta.c_str()).x + 8.0f, 0.0f))) {
            // The list is fetched after this loop and so follows the new category in this same
            // frame. A chip drawn earlier in the loop keeps its old highlight until the next one.
            app.categoria_plantillas = etiqueta;
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    // The list scrolls in what is left above the closing row: the window itself never does.
    const ImGuiStyle& estilo_ventana = ImGui::GetStyle();
    // Height kept for the closing row. With 380 left and a foot of 30 the list gets 350; with 110
    // left it gets the floor of 100, since ImGui reads a zero or negative child height as "fill
    // the rest".
    const float pie = ImGui::GetFrameHeightWithSpacing() + estilo_ventana.ItemSpacing.y;
    ImGui::BeginChild("##galeria_plantillas", ImVec2(0.0f, std::max(ImGui::GetContentRegionAvail().y - pie, 100.0f)));
    const std::vector<planca::PlantillaFormulario> plantillas = plantillas_de_categoria(app.categoria_plantillas);
    for (std::size_t i = 0; i < plantillas.size(); ++i) {
        const planca::PlantillaFormulario& p = plantillas[i];
        // All the cards carry the same button label, so the index keeps their IDs distinct.
        ImGui::PushID(static_cast<int>(i));
        // A mask made only of blanks does not count: it is trimmed before the test.
        bool con_mascaras = false;
        for (const planca::CampoFormulario& c : p.campos)
            con_mascaras = con_mascaras || !tabro::recortar(c.mascara).empty();
        velto::MarcoTarjeta marco;
        const ImGuiStyle& estilo = ImGui::GetStyle();
        marco.margen_interior = 6.0f;
        const ImU32 relleno = ImGui::ColorConvertFloat4ToU32(estilo.Colors[ImGuiCol_FrameBg]);
        // Each shift and narrowing keeps one channel: with shifts of 0, 8 and 16, 0x80332211 gives
        // 0x11, 0x22 and 0x33. Alpha is forced to 255, so a translucent theme colour still gives
        // an opaque card.
        marco.relleno = velto::ColorRgba{static_cast<std::uint8_t>(relleno >> IM_COL32_R_SHIFT),
                                         static_cast<std::uint8_t>(relleno >> IM_COL32_G_SHIFT),
                                         static_cast<std::uint8_t>(relleno >> IM_COL32_B_SHIFT), 255};
        const ColoresTarjetaPlantilla colores = colores_tarjeta_plantilla(p, marco.relleno);
        marco.color_borde = paleta.borde;
        marco.radio = estilo.FrameRounding;
        // The card's right edge, inside the list's scrollbar: the button keeps the card's margin.
        const float derecha = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
        velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        const ImVec2 barra = ImGui::GetCursorScreenPos();
        // Drawing through the draw list takes no room in the layout, so the Dummy of the same 6 by
        // 44 reserves it and also keeps the row at least 44 high.
        ImGui::GetWindowDrawList()->AddRectFilled(barra, ImVec2(barra.x + 6.0f, barra.y + 44.0f), colores.barra.u32(),
                                                  3.0f);
        ImGui::Dummy(ImVec2(6.0f, 44.0f));
        ImGui::SameLine(0.0f, 10.0f);
        // The same width ImGui gives the button, text plus both paddings, which is what lets it be
        // right-aligned before it is drawn. With x_boton at 524 and the cursor at 40, the text
        // column gets 524 - 12 - 40 = 472.
        const float ancho_boton = ImGui::CalcTextSize("Usar plantilla").x + 2.0f * estilo.FramePadding.x;
        const float x_boton = derecha - marco.margen_interior - ancho_boton;
        const float ancho_columna = std::max(x_boton - 12.0f - ImGui::GetCursorScreenPos().x, 40.0f);
        // The group turns the text lines into one item, so the SameLine after it returns to the
        // top of the text and not to its last line.
        ImGui::BeginGroup();
        // The wrap position is local to the window, unlike the screen coordinates used for the
        // button.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho_columna);
        velto::texto_estilo(p.nombre, 13.0f, EstiloFuente::Negrita, paleta.texto, false);
        if (con_mascaras) {
            ImGui::SameLine();
            velto::MarcoTarjeta insignia;
            insignia.relleno = colores.fondo_insignia;
            insignia.grosor_borde = 0.0f;
            insignia.radio = 4.0f;
            insignia.margen_interior = 5.0f;
            insignia.margen_vertical = 1.0f;
            velto::comenzar_marco(insignia);
            velto::texto_estilo("Máscaras", 10.0f, EstiloFuente::Normal, colores.texto_insignia, false);
            velto::terminar_marco();
        }
        velto::texto_estilo(fmt::format("{} • {} campos de captura", p.categoria, campos_de_captura(p)), 11.5f,
                            EstiloFuente::Normal, colores.linea);
        velto::texto_estilo(p.descripcion, 11.5f, EstiloFuente::Normal, paleta.texto_suave);
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();
        ImGui::SameLine();
        ImGui::SetCursorScreenPos(ImVec2(x_boton, ImGui::GetCursorScreenPos().y));
        if (ImGui::Button("Usar plantilla")) eleccion.plantilla = p;
        velto::terminar_marco();
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::Separator();
    if (ImGui::Button("Cerrar")) eleccion.cerrar = true;
    ImGui::End();
    return eleccion;
}

}  // namespace planca_ui
