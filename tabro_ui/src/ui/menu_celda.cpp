// The context menus of a data cell and of a column header. Every entry writes one request
// of the central sheet and closes the menu; the sheet carries the requests out after
// drawing.
#include <imgui.h>

#include <string>

#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

// The limit counts characters, so it is turned into a byte offset before the cut; slicing at byte
// 24 could split a UTF-8 letter such as ñ.
constexpr std::size_t kCaracteresFiltro = 24;

}  // namespace

// Shortens only the label: a 30-character value shows its first 24 characters, with no ellipsis
// before the closing quote. The filter request is built from the full text, not from this string.
std::string etiqueta_filtrar_por(std::string_view texto) {
    const std::size_t corte = tabro::byte_de_caracter(texto, kCaracteresFiltro);
    return "Filtrar tabla por '" + std::string(texto.substr(0, corte)) + "'";
}

// Needs an open popup, since it only adds entries to the current one. It is called again for each
// frame the menu shows, and an entry returns true just in the frame it is clicked, so the requests
// in s are left alone otherwise.
void menu_contextual_celda(const DatosMenuCelda& d, SolicitudesHoja& s) {
    if (ImGui::MenuItem("Copiar selección (Ctrl+C)")) s.copiar_seleccion = true;
    if (ImGui::MenuItem("Copiar valor exacto")) s.copiar_valor = d.texto;
    if (ImGui::MenuItem("Copiar fila completa (TSV)")) s.copiar_fila = d.fila;
    // A cell with nothing left after trimming gets no filter entry.
    if (!tabro::recortar(d.texto).empty()) {
        const std::string etiqueta = etiqueta_filtrar_por(d.texto);
        // The fixed first argument serves as the entry's identifier, while the visible label
        // changes with the cell. The request holds the column and the untruncated text.
        if (velto::opcion_menu_entera("filtrar_por_valor", etiqueta)) s.filtrar_por_valor = std::pair{d.columna, d.texto};
    }
    if (d.modo_formula) {
        separador_menu();
        const std::string insertar = "Insertar [" + d.nombre_columna + "] en fórmula";
        // The name goes in between square brackets, so a column called Precio inserts [Precio].
        if (velto::opcion_menu_entera("insertar_columna", insertar)) s.barra_fx.texto_a_insertar = "[" + d.nombre_columna + "]";
        if (ImGui::MenuItem("Aplicar fórmula fx a toda la columna")) s.barra_fx.aplicar_a_columna = true;
    }
    // Testing d.formula here is what makes the dereference in the request valid.
    if (d.con_error && d.formula) {
        if (ImGui::MenuItem("Depurar error de fórmula (F9)")) s.depurar_formula = std::pair{d.fila, *d.formula};
    }
    // The request is a bare flag that names no cell, so the entry is offered only when this cell
    // is the focused one.
    if (d.formula && d.es_foco) {
        if (ImGui::MenuItem("Convertir fórmula a valor fijo")) s.convertir_en_valor = true;
    }
    separador_menu();
    if (ImGui::MenuItem("Rellenar serie / fórmula...")) s.rellenar_serie = d.columna;
    if (ImGui::MenuItem("Vaciar celda (Supr)")) s.vaciar_celda = Celda{d.fila, d.columna};
    separador_menu();
    if (ImGui::MenuItem("Insertar nueva fila al final")) s.agregar_fila = true;
    if (ImGui::MenuItem("Eliminar esta fila")) s.eliminar_fila = d.fila;
    separador_menu();
    // BeginMenu returns true only while the submenu is open, and EndMenu may be called only in
    // that case.
    if (ImGui::BeginMenu("Enviar tabla a Suite Velto...")) {
        mostrar_submenu_enviar_a_suite(s.abrir_en_programa);
        ImGui::EndMenu();
    }
}

void menu_contextual_columna(std::size_t columna, const std::string& encabezado, bool modo_formula, SolicitudesHoja& s) {
    // Bold applies to the heading alone; popping the font straight after it keeps the entries
    // below in the menu's own font.
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), velto::EstiloFuente::Negrita));
    ImGui::TextUnformatted(encabezado.c_str());
    ImGui::PopFont();
    separador_menu();
    if (ImGui::MenuItem("Rellenar serie / fórmula...")) s.rellenar_serie = columna;
    // The mode is tested first, so outside formula mode the entry is not even drawn.
    if (modo_formula && ImGui::MenuItem("Insertar columna en fórmula fx")) s.barra_fx.texto_a_insertar = "[" + encabezado + "]";
    separador_menu();
    // The second member of the pair is the descending flag: false for A to Z, true for Z to A.
    if (ImGui::MenuItem("Ordenar Ascendente (A -> Z)")) s.ordenar = std::pair{columna, false};
    if (ImGui::MenuItem("Ordenar Descendente (Z -> A)")) s.ordenar = std::pair{columna, true};
    separador_menu();
    if (ImGui::MenuItem("Renombrar columna")) s.iniciar_renombrado = columna;
    if (ImGui::BeginMenu("Cambiar tipo de dato")) {
        mostrar_lista_tipos_columna(columna, s.cambiar_tipo);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Transformar columna")) {
        mostrar_lista_ajustes_texto_columna(columna, s.transformar);
        ImGui::EndMenu();
    }
}

}  // namespace tabro_ui
