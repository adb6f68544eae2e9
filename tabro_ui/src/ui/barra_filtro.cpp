// The ribbon's filter and column toolbar: the row filter with its count, and the quick
// row and column tools. The filter text and its check box are edited in place; the tools
// go to the ribbon's requests.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/texto.hpp"
#include "tabro_ui/menus.hpp"
#include "ui/fila_envolvente.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

constexpr float kAnchoComboTipo = 130.0f;
// The "Solo en:" label a header of up to about twenty characters fits in.
constexpr const char* kSoloEnReservado = "Solo en: Columna de ejemplo 00";

ImVec2 tam_boton_icono(const char* texto) { return velto::tamano_boton_icono_texto(velto::medir_texto(texto, 12.5f)); }
float ancho_boton_icono(const char* texto) { return tam_boton_icono(texto).x; }

// `seguir`: on the line of the last item when it fits; otherwise the button starts a line.
bool boton_icono_en_fila(velto::IconoSuite icono, const char* texto, velto::ColorRgba color, const char* ayuda,
                   const velto::PaletaSuite& p, bool seguir = true) {
    if (seguir) en_linea_si_cabe(ancho_boton_icono(texto));
    // Two buttons share the label "Col" and two "Fila": the glyph tells them apart.
    ImGui::PushID(static_cast<int>(icono));
    const bool clic = boton_con_ayuda(icono, texto, color, ayuda, p);
    ImGui::PopID();
    return clic;
}

// The check box with its whole label, as velto::casilla_entera draws it.
float ancho_casilla_entera(const std::string& texto) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(texto.c_str()).x;
}

// The row and column tools, from "Fila" to "Cruzar sel.", with the room of those hidden
// without a selection.
float ancho_herramientas() {
    float ancho = kAnchoComboTipo;
    for (const char* texto : {"Fila", "Col", "Rellenar...", "Asc", "Desc", "Renombrar", "Col", "Fila", "Cruzar sel."})
        ancho += ImGui::GetStyle().ItemSpacing.x + ancho_boton_icono(texto);
    return ancho;
}

}  // namespace

std::string etiqueta_solo_en(const TablaDatos& tabla, std::optional<std::size_t> columna) {
    if (columna && *columna < tabla.encabezados.size()) return "Solo en: " + tabla.encabezados[*columna];
    return "Solo en: Ninguna";
}

namespace {

tabro::TipoColumna tipo_declarado(const TablaDatos& tabla, std::size_t columna) {
    return columna < tabla.tipos_columnas.size() ? tabla.tipos_columnas[columna] : tabro::TipoColumna::Automatico;
}

}  // namespace

std::string etiqueta_tipo_columna(const TablaDatos& tabla, std::size_t columna) {
    return "Tipo: " + std::string(tabro::nombre_visible(tipo_declarado(tabla, columna)));
}

void mostrar_barra_filtro(AppHoja& app, SolicitudesCinta& s, const velto::PaletaSuite& p) {
    if (!app.tabla_activa) return;
    const TablaDatos& tabla = *app.tabla_activa;
    using I = velto::IconoSuite;

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Filtro:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(175.0f);
    if (ImGui::InputTextWithHint("##barra_filtro", "Escribe para filtrar...", &app.filtro_texto))
        s.filtro_cambiado = true;
    // The checkbox and the count keep a width that fits the usual header and every count of
    // this table, and the hidden controls keep their room: selecting a column or typing a
    // filter does not make the row wrap differently.
    const std::string solo_en = etiqueta_solo_en(tabla, app.seleccion.columna_seleccionada);
    const float ancho_solo_en =
        std::max(ancho_casilla_entera(solo_en), std::min(ancho_casilla_entera(kSoloEnReservado), ancho_de_fila()));
    en_linea_si_cabe(ancho_solo_en);
    if (velto::casilla_entera("solo_en", solo_en, &app.solo_columna_activa)) s.filtro_cambiado = true;
    completar_ancho(ancho_solo_en);
    const std::string total = std::to_string(tabla.filas.size());
    const std::string cuenta = std::to_string(app.filas_visibles.size()) + " / " + total + " filas";
    const float ancho_cuenta =
        std::max(ImGui::CalcTextSize(cuenta.c_str()).x,
                 std::min(ImGui::CalcTextSize((total + " / " + total + " filas").c_str()).x, ancho_de_fila()));
    en_linea_si_cabe(ancho_cuenta);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, p.texto_suave.vec4());
    ImGui::TextUnformatted(cuenta.c_str());
    ImGui::PopStyleColor();
    completar_ancho(ancho_cuenta);
    if (app.filtro_texto.empty()) {
        hueco_en_fila(ImVec2(ancho_boton("Limpiar"), ImGui::GetFrameHeight()));
    } else {
        en_linea_si_cabe(ancho_boton("Limpiar"));
        if (ImGui::Button("Limpiar")) s.limpiar_filtro = true;
    }
    // Tested again: not drawn in the frame in which "Limpiar" asked to empty the text.
    if (app.filtro_texto.empty() || s.limpiar_filtro) {
        hueco_en_fila(ImVec2(ancho_boton("Conservar filtradas"), ImGui::GetFrameHeight()));
    } else {
        en_linea_si_cabe(ancho_boton("Conservar filtradas"));
        if (ImGui::Button("Conservar filtradas")) s.comando = ComandoCinta::ConservarFiltradas;
    }
    // The tools go as one group: after the filter when all of them fit on its line, else
    // from the start of the next one, so that no tool is left alone on a line of its own
    // when the filter's line is full (a narrower window, a count of a million rows).
    const bool tras_el_filtro =
        cabe_en_linea(kAnchoSeparadorVertical + ImGui::GetStyle().ItemSpacing.x + ancho_herramientas());
    if (tras_el_filtro) separador_en_linea(p);

    if (boton_icono_en_fila(I::Mas, "Fila", p.verde, nullptr, p, tras_el_filtro))
        s.comando = ComandoCinta::AgregarFila;
    ImGui::PushID("columna");
    if (boton_icono_en_fila(I::Mas, "Col", p.verde, nullptr, p)) s.comando = ComandoCinta::AgregarColumna;
    ImGui::PopID();
    if (boton_icono_en_fila(I::Sigma, "Rellenar...", p.acento_secundario,
                      "Rellenar columna o rango con una serie numérica o fórmula (N, =N + 1, =[ANTERIOR] + 1)", p))
        s.comando = ComandoCinta::Rellenar;

    if (const std::optional<std::size_t> columna = app.seleccion.columna_seleccionada) {
        if (boton_icono_en_fila(I::OrdenAscendente, "Asc", p.acento, "Ordenar columna seleccionada de forma ascendente", p))
            s.ordenar = std::pair{*columna, false};
        if (boton_icono_en_fila(I::OrdenDescendente, "Desc", p.acento, "Ordenar columna seleccionada de forma descendente",
                          p))
            s.ordenar = std::pair{*columna, true};
        const std::string tipo = etiqueta_tipo_columna(tabla, *columna);
        en_linea_si_cabe(kAnchoComboTipo);
        ImGui::SetNextItemWidth(kAnchoComboTipo);
        if (ImGui::BeginCombo("##barra_tipo_columna", tipo.c_str())) {
            velto::cerrar_popup_con_escape();
            for (tabro::TipoColumna t : tabro::kTiposColumna) {
                const std::string nombre(tabro::nombre_visible(t));
                if (ImGui::Selectable(nombre.c_str(), t == tipo_declarado(tabla, *columna))) s.tipo_columna = {{*columna, t}};
            }
            ImGui::EndCombo();
        }
        if (boton_icono_en_fila(I::CajaDoble, "Renombrar", p.texto, nullptr, p)) s.renombrar_columna = *columna;
        ImGui::PushID("columna");
        if (boton_icono_en_fila(I::Menos, "Col", p.ambar, nullptr, p)) s.comando = ComandoCinta::EliminarColumna;
        ImGui::PopID();
    } else {
        for (const char* texto : {"Asc", "Desc"}) hueco_en_fila(tam_boton_icono(texto));
        hueco_en_fila(ImVec2(kAnchoComboTipo, ImGui::GetFrameHeight()));
        for (const char* texto : {"Renombrar", "Col"}) hueco_en_fila(tam_boton_icono(texto));
    }
    if (!app.seleccion.celda_seleccionada) {
        hueco_en_fila(tam_boton_icono("Fila"));
    } else if (boton_icono_en_fila(I::Menos, "Fila", p.ambar, nullptr, p)) {
        s.comando = ComandoCinta::EliminarFila;
    }
    if (boton_icono_en_fila(I::TablaReglas, "Cruzar sel.", p.acento,
                      "Abrir ventana flotante de cruce con los datos seleccionados", p))
        s.cruce_de_seleccion = true;
}

}  // namespace tabro_ui
