// The function catalogue card of the laboratory tab: the formula language's functions with
// signature, description and example, filtered by a search text, each with a button that
// inserts its template into the formula under test.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "rivel_ui/comandos_cromo.hpp"
#include "tabro_engine/catalogo.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui {

namespace {

using velto::EstiloFuente;

// At the right end of the row, `derecha` (a screen x), or right after the signature when that
// leaves no room.
bool boton_insertar_funcion(float derecha) {
    const float ancho = ImGui::CalcTextSize("Insertar").x + 2.0f * ImGui::GetStyle().FramePadding.x;
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(std::max(p.x, derecha - ancho), p.y));
    return ImGui::SmallButton("Insertar");
}

void tarjeta_funcion_catalogo(const tabro::EntradaCatalogo& entrada, std::string& formula, float derecha,
                              const velto::PaletaSuite& paleta) {
    velto::texto_estilo(entrada.firma(false), 12.5f, EstiloFuente::Mono, paleta.acento, false);
    if (boton_insertar_funcion(derecha)) insertar_funcion(formula, entrada.plantilla);
    velto::texto_estilo(entrada.descripcion, 11.5f, EstiloFuente::Normal, paleta.texto_suave);
    velto::texto_estilo("Ejemplo: " + std::string(entrada.ejemplo), 11.0f, EstiloFuente::Normal, paleta.texto_suave);
}

void lista_catalogo_formulas(std::string& formula, std::string_view clave, const velto::PaletaSuite& paleta) {
    for (std::size_t i = 0; i < tabro::CATALOGO_FUNCIONES.size(); ++i) {
        const tabro::EntradaCatalogo& entrada = tabro::CATALOGO_FUNCIONES[i];
        if (!entrada_coincide(entrada, clave)) continue;
        ImGui::PushID(static_cast<int>(i));
        // The card spans the list's width; its content ends at its inner margin.
        const velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
        const float ancho = ImGui::GetContentRegionAvail().x;
        const float derecha = ImGui::GetCursorScreenPos().x + ancho - marco.margen_interior;
        velto::comenzar_marco(marco, ImVec2(ancho, 0.0f));
        tarjeta_funcion_catalogo(entrada, formula, derecha, paleta);
        velto::terminar_marco();
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
    }
}

}  // namespace

void mostrar_catalogo_formulas(AppFlujos& app, const velto::PaletaSuite& paleta) {
    velto::texto_estilo("Catálogo de Fórmulas (tabro_engine)", 14.0f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    ImGui::InputTextWithHint("##rivel_busqueda_catalogo", "Buscar función (ej. BUSCARX, SI, REDONDEAR, FECHA)...",
                             &app.busqueda_catalogo);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const std::string clave = clave_busqueda_catalogo(app.busqueda_catalogo);
    ImGui::BeginChild("##rivel_catalogo_lista", ImVec2(0.0f, std::max(ImGui::GetContentRegionAvail().y, 260.0f)),
                      false);
    lista_catalogo_formulas(app.formula_laboratorio, clave, paleta);
    ImGui::EndChild();
}

}  // namespace rivel_ui
