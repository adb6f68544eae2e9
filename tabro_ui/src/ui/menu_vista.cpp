// The ribbon's "Vista" menu: the floating windows, the workspace panels, the table zoom
// and the workspace reset. The boxes of the floating windows edit their open flags in place;
// the formula dictionary's page and the rest go to the ribbon's requests.
#include <imgui.h>

#include <cmath>
#include <string>

#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

struct PanelEspacio {
    const char* texto;
    bool velto::ConfigUsuario::*campo;
};

constexpr PanelEspacio kPaneles[] = {
    {"Barra de filtro y estructura", &velto::ConfigUsuario::mostrar_barra_filtro},
    {"Barra de edición rápida (fx)", &velto::ConfigUsuario::mostrar_barra_formula},
    {"Panel lateral de Perfil", &velto::ConfigUsuario::mostrar_panel_perfil},
    {"Barra de estado", &velto::ConfigUsuario::mostrar_barra_estado},
};

struct OpcionZoom {
    const char* texto;
    float valor;
};

constexpr OpcionZoom kZooms[] = {{"75%", 0.75f}, {"100%", 1.0f}, {"125%", 1.25f}, {"150%", 1.5f}};

void ventanas_flotantes(AppHoja& app, std::size_t abiertas, SolicitudesCinta& s) {
    // The two boxes choose between closed, the dictionary page and the debugger page of
    // the one window; the second reads what the first may have asked in this frame.
    bool diccionario = app.herramientas_formula.ventana_diccionario_abierta && !app.herramientas_formula.diccionario_en_depurador;
    if (ImGui::Checkbox("Diccionario de Fórmulas (fx)", &diccionario))
        s.diccionario = diccionario ? VentanaDiccionario::Diccionario : VentanaDiccionario::Cerrada;
    bool depurador = app.herramientas_formula.ventana_diccionario_abierta && app.herramientas_formula.diccionario_en_depurador;
    if (s.diccionario == VentanaDiccionario::Diccionario) depurador = false;
    if (s.diccionario == VentanaDiccionario::Cerrada) depurador = false;
    if (ImGui::Checkbox("Depurador Paso a Paso (Evaluar fx)", &depurador))
        s.diccionario = depurador ? VentanaDiccionario::Depurador : VentanaDiccionario::Cerrada;
    ImGui::Checkbox("Motor de Fórmulas flotante", &app.herramientas_formula.ventana_motor_formulas_abierta);
    ImGui::Checkbox("Cruces Multi-Tabla y Enlaces", &app.cruces.ventana_multitabla_abierta);
    ImGui::BeginDisabled(!app.tabla_activa);
    ImGui::Checkbox("Buscar y Reemplazar", &app.buscar_reemplazar.modal_buscar_reemplazar);
    ImGui::EndDisabled();
    for (VentanaCruce& v : app.cruces.ventanas_cruce) {
        ImGui::PushID(static_cast<int>(v.id));
        ImGui::Checkbox(("Cruce: " + v.titulo).c_str(), &v.abierta);
        ImGui::PopID();
    }
    if (boton_que_cierra("+ Nueva ventana de Cruce")) s.nueva_ventana_cruce = true;
    ImGui::SameLine();
    ImGui::BeginDisabled(abiertas == 0);
    if (boton_que_cierra("Ocultar todas las ventanas flotantes")) s.ocultar_ventanas_flotantes = true;
    ImGui::EndDisabled();
}

}  // namespace

void mostrar_menu_vista(AppHoja& app, std::size_t ventanas_abiertas, SolicitudesCinta& s) {
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(app.config->tema);
    etiqueta_fuerte("Ventanas flotantes", paleta);
    ventanas_flotantes(app, ventanas_abiertas, s);
    separador_menu();
    etiqueta_fuerte("Paneles del espacio de trabajo", paleta);
    for (const PanelEspacio& p : kPaneles) {
        if (ImGui::Checkbox(p.texto, &((*app.config).*p.campo))) s.configuracion_cambiada = true;
    }
    ImGui::Checkbox("Mostrar \"NULL\" en celdas vacías", &app.mostrar_null_en_vacias);
    separador_menu();
    etiqueta_fuerte("Zoom de tabla", paleta);
    bool primera = true;
    for (const OpcionZoom& z : kZooms) {
        if (!primera) ImGui::SameLine();
        primera = false;
        const bool seleccionada = std::fabs(app.config->zoom_tabla - z.valor) < 0.03f;
        const ImVec2 tam(ImGui::CalcTextSize(z.texto).x + 10.0f, 0.0f);
        if (ImGui::Selectable(z.texto, seleccionada, ImGuiSelectableFlags_DontClosePopups, tam)) s.zoom = z.valor;
    }
    separador_menu();
    if (boton_que_cierra("Restablecer espacio de trabajo")) s.restablecer_espacio = true;
}

}  // namespace tabro_ui
