// The top bar, row 1 of the toolbar: the page tabs with their menu, the rename field or the
// page icons, the active page's canvas settings, the linked tables, the workbook's sheet and
// at the right end the document group (save menu, HTML export, presentation).
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "tabro_core/texto.hpp"
#include "ui/listas_opciones.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace vanta_ui {

namespace {

using velto::EstiloFuente;

constexpr velto::ColorRgba kBlanco = velto::rgb(0xFFFFFF);
constexpr velto::ColorRgba kRojoEliminar = velto::rgb(0xE0647A);
constexpr velto::ColorRgba kVerdeExportar = velto::rgb(0x28B472);

using velto::glifo;

float ancho_boton(const char* etiqueta) {
    return ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void texto_fila(std::string_view texto, float tam, velto::ColorRgba color) {
    ImGui::AlignTextToFramePadding();
    velto::texto_estilo(texto, tam, EstiloFuente::Normal, color, false);
}

// A label that can be chosen, as wide as its text; true when clicked.
bool seleccionable_fila(const char* texto, bool seleccionado, const char* ayuda = nullptr) {
    const bool r = ImGui::Selectable(texto, seleccionado, 0, ImGui::CalcTextSize(texto, nullptr, true));
    if (ayuda && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda);
    return r;
}

// What a tab's menu asked for, applied after every tab is drawn.
struct AccionPagina {
    enum class Tipo : std::uint8_t { Renombrar, Duplicar, Nueva, Eliminar };
    Tipo tipo;
    std::size_t indice;
};

// Step 2: one tab per page; the click and the menu's request, applied in that order.
void pestanas(AppTablero& app, const velto::PaletaSuite& paleta) {
    std::optional<std::size_t> clic;
    std::optional<AccionPagina> accion;
    const std::size_t n = app.dashboard.paginas.size();
    for (std::size_t i = 0; i < n; ++i) {
        const vanta::PaginaDashboard& p = app.dashboard.paginas[i];
        const bool activa = app.dashboard.pagina_activa == i;
        ImGui::PushID(static_cast<int>(i));
        ImGui::SameLine();
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, (activa ? kAcentoVanta : paleta.fondo_tarjeta).vec4());
        ImGui::PushStyleColor(ImGuiCol_Border, (activa ? kAcentoVanta : paleta.borde).vec4());
        ImGui::PushStyleColor(ImGuiCol_Text, (activa ? kBlanco : paleta.texto).vec4());
        ImGui::PushFont(velto::fuente_suite(12.0f, activa ? EstiloFuente::Negrita : EstiloFuente::Normal));
        const bool pulsada = velto::boton_entero("pestana", p.nombre);
        ImGui::PopFont();
        ImGui::PopStyleColor(3);
        ImGui::PopStyleVar();
        // The release that ends a double click is not a click of its own: it would close the
        // rename field the double click opened.
        if (pulsada && ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] < 2) clic = i;
        if (activa && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            app.nombre_pagina_editado = p.nombre;
            app.renombrando_pagina = true;
        }
        if (ImGui::BeginPopupContextItem("##menu_pagina")) {
            velto::cerrar_popup_con_escape();
            velto::texto_estilo(p.nombre, ImGui::GetFontSize(), EstiloFuente::Negrita, paleta.texto, false);
            ImGui::Separator();
            if (ImGui::MenuItem("Renombrar página")) accion = AccionPagina{AccionPagina::Tipo::Renombrar, i};
            if (ImGui::MenuItem("Duplicar página")) accion = AccionPagina{AccionPagina::Tipo::Duplicar, i};
            if (ImGui::MenuItem("Nueva página")) accion = AccionPagina{AccionPagina::Tipo::Nueva, i};
            if (n >= 2) {
                ImGui::Separator();
                if (ImGui::MenuItem("Eliminar página")) accion = AccionPagina{AccionPagina::Tipo::Eliminar, i};
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    if (clic) app.seleccionar_pagina(*clic);
    if (!accion) return;
    switch (accion->tipo) {
        case AccionPagina::Tipo::Renombrar:
            app.seleccionar_pagina(accion->indice);
            app.abrir_renombrar_pagina();
            break;
        case AccionPagina::Tipo::Duplicar: app.duplicar_pagina(accion->indice); break;
        case AccionPagina::Tipo::Nueva: app.agregar_pagina(); break;
        case AccionPagina::Tipo::Eliminar: app.eliminar_pagina(accion->indice); break;
    }
}

// Steps 3 and 4: the rename field, or the three page icons.
void renombrar_o_iconos(AppTablero& app, const velto::PaletaSuite& paleta) {
    ImGui::SameLine();
    if (app.renombrando_pagina) {
        ImGui::SetNextItemWidth(130.0f);
        ImGui::InputText("##nombre_pagina", &app.nombre_pagina_editado);
        ImGui::SameLine();
        if (ImGui::SmallButton("OK")) {
            app.confirmar_renombrar_pagina();
        } else {
            ImGui::SameLine();
            if (ImGui::SmallButton("Cancelar")) app.renombrando_pagina = false;
        }
        return;
    }
    if (velto::boton_solo_icono(glifo(14), "Renombrar página activa", paleta.texto_suave, true, paleta).clic) {
        app.abrir_renombrar_pagina();
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(glifo(12), "Agregar nueva página al dashboard", paleta.verde, true, paleta).clic) {
        app.agregar_pagina();
    }
    if (app.dashboard.paginas.size() >= 2) {
        ImGui::SameLine();
        if (velto::boton_solo_icono(glifo(13), "Eliminar página activa", kRojoEliminar, true, paleta).clic) {
            app.eliminar_pagina_activa();
        }
    }
}

// Step 6: the active page's canvas: grid columns, or free mode with its grid step.
void ajustes_lienzo(AppTablero& app, const velto::PaletaSuite& paleta) {
    vanta::PaginaDashboard mostrada;  // grid, 3 columns, step 20, snapping on
    mostrada.columnas_cuadricula = 3;
    mostrada.tamano_rejilla = 20;
    mostrada.ajustar_a_rejilla = true;
    if (const std::optional<std::size_t> i = app.indice_pagina_activa()) mostrada = app.dashboard.paginas[*i];
    const float ancho_lienzo = app.ancho_lienzo_para(ImGui::GetIO().DisplaySize.x);
    // Each change goes to the active page, held to the last one.
    auto cambiar = [&app](auto&& cambio) {
        if (vanta::PaginaDashboard* p = app.pagina_activa_ajustada()) {
            cambio(*p);
            app.marcar_cambio();
        }
    };
    const bool libre = mostrada.modo_lienzo == vanta::ModoLienzo::Libre;
    ImGui::SameLine();
    texto_fila("Lienzo:", 12.0f, paleta.texto_suave);
    ImGui::SameLine();
    if (seleccionable_fila("Cuadrícula", !libre, "Acomoda widgets automáticamente en columnas fijas")) {
        app.cambiar_modo_lienzo(vanta::ModoLienzo::Cuadricula, ancho_lienzo);
    }
    ImGui::SameLine();
    if (seleccionable_fila("Libre", libre, "Arrastra y redimensiona cada gráfica libremente con ajuste a rejilla")) {
        app.cambiar_modo_lienzo(vanta::ModoLienzo::Libre, ancho_lienzo);
    }
    if (libre) {
        ImGui::SameLine();
        texto_fila("Paso:", 11.5f, paleta.texto_suave);
        static constexpr std::pair<const char*, std::uint16_t> kPasos[] = {{"10px", 10}, {"20px", 20}, {"40px", 40}};
        for (const auto& [texto, paso] : kPasos) {
            ImGui::SameLine();
            if (seleccionable_fila(texto, mostrada.tamano_rejilla == paso)) {
                cambiar([paso = paso](vanta::PaginaDashboard& p) { p.tamano_rejilla = paso; });
            }
        }
        ImGui::SameLine();
        bool iman = mostrada.ajustar_a_rejilla;
        if (ImGui::Checkbox("Imán", &iman)) cambiar([iman](vanta::PaginaDashboard& p) { p.ajustar_a_rejilla = iman; });
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ajusta posición y tamaño al múltiplo de rejilla al soltar");
        ImGui::SameLine();
        if (ImGui::SmallButton("Auto-organizar")) app.reacomodar_pagina_activa(ancho_lienzo);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reacomoda los widgets del lienzo libre sin traslapes");
    } else {
        static constexpr std::pair<const char*, std::uint8_t> kColumnas[] = {{"1 col", 1}, {"2 col", 2}, {"3 col", 3}};
        for (const auto& [texto, columnas] : kColumnas) {
            ImGui::SameLine();
            if (seleccionable_fila(texto, mostrada.columnas_cuadricula == columnas)) {
                cambiar([c = columnas](vanta::PaginaDashboard& p) { p.columnas_cuadricula = c; });
            }
        }
    }
}

void separador_fila(const velto::PaletaSuite& paleta) {
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 2.0f, p.y + 2.0f), ImVec2(p.x + 2.0f, p.y + alto - 2.0f),
                                        paleta.borde.u32());
    ImGui::Dummy(ImVec2(5.0f, alto));
}

}  // namespace

std::string texto_combo_hoja(const std::optional<std::string>& hoja) { return "Hoja: " + hoja.value_or("Hoja"); }

std::string texto_cruces(std::size_t n) { return "• " + std::to_string(n) + " cruce(s)"; }

std::string ayuda_cruces(const std::vector<tabro::TablaEnlazada>& tablas) {
    std::string r = "Tablas disponibles para cruces BUSCARX en KPIs:\n";
    for (std::size_t i = 0; i < tablas.size(); ++i) {
        if (i > 0) r += ", ";
        r += tablas[i].alias;
    }
    return r;
}

void menu_guardar(AppTablero& app) {
    if (ImGui::MenuItem("Guardar tablero (.vdsh)")) app.guardar_tablero_como();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Guarda únicamente el tablero reutilizable (.vdsh)");
    if (ImGui::MenuItem("Guardar proyecto completo (.vtbr)")) app.guardar_proyecto_como();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Guarda proyecto unificado completo (.vtbr)");
}

float vudiv_guardar_exportar(AppTablero& app, bool con_tabla, const velto::PaletaSuite& paleta) {
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    velto::DesdeLaDerecha fila(inicio.x, inicio.y);
    fila.siguiente(ancho_boton("Guardar..."));
    ImGui::BeginDisabled(!con_tabla);
    // At the window's right edge the menu opens leftwards, its right edge under the button's.
    if (ImGui::Button("Guardar...")) ImGui::OpenPopup("menu_guardar_vanta");
    if (ImGui::IsPopupOpen("menu_guardar_vanta")) {
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y + 2.0f), ImGuiCond_Always,
                                ImVec2(1.0f, 0.0f));
        if (ImGui::BeginPopup("menu_guardar_vanta")) {
            velto::cerrar_popup_con_escape();
            menu_guardar(app);
            ImGui::EndPopup();
        }
    }
    ImGui::EndDisabled();
    fila.siguiente(ancho_boton_icono_texto("Exportar HTML"));
    ImGui::BeginDisabled(!con_tabla);
    const velto::RespuestaWidget html = velto::boton_icono_texto(glifo(32), "Exportar HTML", kVerdeExportar, paleta);
    if (html.encima) ImGui::SetTooltip("Exportar tablero a página web autocontenida offline (.html)");
    if (html.clic) app.exportar_html();
    ImGui::EndDisabled();
    fila.siguiente(ancho_boton_icono_texto("Presentación (F11)"));
    ImGui::BeginDisabled(!con_tabla);
    if (velto::boton_icono_texto_estilo(glifo(31), "Presentación (F11)", app.modo_presentacion, kAcentoVanta, paleta)
            .clic) {
        app.modo_presentacion = !app.modo_presentacion;
    }
    ImGui::EndDisabled();
    return fila.x();
}

void mostrar_barra_superior(AppTablero& app, const velto::PaletaSuite& paleta, bool con_tabla) {
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const float derecha = inicio.x + ImGui::GetContentRegionAvail().x;
    // Step 10 first, from the right edge, so the row knows where it ends.
    ImGui::SetCursorScreenPos(ImVec2(derecha, inicio.y));
    const float limite = vudiv_guardar_exportar(app, con_tabla, paleta) - 8.0f;
    ImGui::SetCursorScreenPos(inicio);
    // The rest of the row is cut where the document group begins.
    ImGui::PushClipRect(ImVec2(inicio.x - 1.0f, inicio.y - 4.0f), ImVec2(std::max(inicio.x, limite), inicio.y + 40.0f),
                        true);

    texto_fila("Páginas:", 12.0f, paleta.texto_suave);
    pestanas(app, paleta);
    renombrar_o_iconos(app, paleta);
    separador_fila(paleta);
    ajustes_lienzo(app, paleta);
    separador_fila(paleta);
    if (!app.tablas_enlazadas.empty()) {
        ImGui::SameLine();
        texto_fila(texto_cruces(app.tablas_enlazadas.size()), 11.5f, paleta.verde);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda_cruces(app.tablas_enlazadas).c_str());
    }
    if (app.hojas_excel.size() >= 2) {
        separador_fila(paleta);
        ImGui::SameLine();
        std::optional<std::string> pedida;
        ImGui::SetNextItemWidth(160.0f);
        if (velto::combo_entero("##vanta_hoja_excel", texto_combo_hoja(app.hoja_excel))) {
            lista_hojas(app.hojas_excel, app.hoja_excel, pedida);
            ImGui::EndCombo();
        }
        // The sheet already loaded is read again; without a data path the choice is dropped.
        if (pedida && app.ruta_datos) app.cargar_excel(*app.ruta_datos, std::move(pedida), true);
    }
    ImGui::PopClipRect();
}

}  // namespace vanta_ui
