// The preview grid of the current table (the suite's grid over at most the preview's rows,
// each cell with its context menu), the table action its menus record, and the export menu
// with the caption at the end of the mode-tab row.
#include <imgui.h>

#include <algorithm>

#include "ferzo_ui/solicitudes.hpp"
#include "tabro_core/celda.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid_tabla.hpp"

namespace ferzo_ui {

namespace {

constexpr const char* kMenuCelda = "##ferzo_menu_celda";
constexpr const char* kMenuExportar = "##ferzo_menu_exportar";
constexpr float kAnchoMinimoColumna = 95.0f;
constexpr float kAnchoMaximoColumna = 360.0f;
constexpr float kTamTitulo = 11.5f;

// Column widths by content (headers and the rows shown), measured again only when the table,
// the rows shown or the widest a column may be change. A column is at most 360 wide, or its
// share of the frame when that is more: a table of one or two columns shows its texts whole.
void medir_anchos(VistaRejilla& vista, const tabro::TablaDatos& tabla, std::size_t filas, float ancho_marco) {
    const float maximo = tabla.columnas() == 0 ? kAnchoMaximoColumna
                                               : std::max(kAnchoMaximoColumna,
                                                          ancho_marco / static_cast<float>(tabla.columnas()));
    const void* celda = filas > 0 && tabla.columnas() > 0 ? static_cast<const void*>(&tabla.celda(0, 0)) : nullptr;
    if (celda == vista.medida_celda && filas == vista.medida_filas && tabla.encabezados == vista.medida_encabezados &&
        vista.anchos.size() == tabla.columnas() && maximo == vista.medida_maximo) {
        return;
    }
    vista.medida_celda = celda;
    vista.medida_filas = filas;
    vista.medida_encabezados = tabla.encabezados;
    vista.medida_maximo = maximo;
    vista.anchos.assign(tabla.columnas(), kAnchoMinimoColumna);
    for (std::size_t c = 0; c < tabla.columnas(); ++c) {
        float w = velto::medir_texto(tabla.encabezados[c], 12.5f, velto::EstiloFuente::Negrita).x;
        for (std::size_t f = 0; f < filas && w < maximo; ++f) {
            w = std::max(w, velto::medir_texto(texto_celda_vista(tabla, f, c), 13.0f).x);
        }
        vista.anchos[c] = std::clamp(w + 16.0f, kAnchoMinimoColumna, maximo);
    }
}

void menu_celda(const tabro::TablaDatos& tabla, velto::CeldaGrid celda, std::optional<AccionMenuTabla>& accion) {
    if (ImGui::MenuItem("Copiar valor")) {
        ImGui::SetClipboardText(texto_celda_vista(tabla, celda.fila, celda.columna).c_str());
    }
    if (ImGui::MenuItem("Copiar fila completa (TSV)")) ImGui::SetClipboardText(texto_fila_tsv(tabla, celda.fila).c_str());
    ImGui::Separator();
    if (ImGui::BeginMenu("Enviar tabla a Suite Velto...")) {
        for (const DestinoMenu& d : kDestinosMenuTabla) {
            if (ImGui::MenuItem(d.nombre)) accion = AccionMenuTabla{AccionMenuTabla::Enviar{d.id_programa, d.nombre}};
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Exportar tabla como...")) {
        for (const auto& f : kOpcionesFormato) {
            if (ImGui::MenuItem(f.etiqueta)) accion = AccionMenuTabla{AccionMenuTabla::Exportar{f.valor}};
        }
        ImGui::EndMenu();
    }
}

}  // namespace

std::string texto_celda_vista(const tabro::TablaDatos& tabla, std::size_t fila, std::size_t columna) {
    return tabro::formatear_celda_para_mostrar(tabla.celda(fila, columna), tabla.tipo_columna(columna),
                                               tabla.simbolo_moneda);
}

std::string texto_fila_tsv(const tabro::TablaDatos& tabla, std::size_t fila) {
    std::string tsv;
    const std::size_t celdas = tabla.filas[fila].size();
    for (std::size_t c = 0; c < celdas; ++c) {
        if (c > 0) tsv += '\t';
        tsv += texto_celda_vista(tabla, fila, c);
    }
    return tsv;
}

void mostrar_rejilla_vista_previa(VistaRejilla& vista, const tabro::TablaDatos& tabla,
                                  const velto::PaletaSuite& paleta, std::size_t filas, ImVec2 tam,
                                  std::optional<AccionMenuTabla>& accion) {
    constexpr float kAnchoNumeros = 46.0f;
    filas = std::min(filas, tabla.filas.size());
    // The frame less the row numbers and a scroll bar.
    medir_anchos(vista, tabla, filas, tam.x - kAnchoNumeros - ImGui::GetStyle().ScrollbarSize);
    velto::ModeloGrid modelo = velto::modelo_grid_tabla(tabla, vista.anchos);
    modelo.filas = filas;
    modelo.ancho_minimo = kAnchoMinimoColumna;
    modelo.ancho_columna = kAnchoMinimoColumna;
    modelo.ancho_numeros = kAnchoNumeros;
    modelo.texto_esquina = "#";
    modelo.color_encabezado = paleta.acento;
    modelo.seleccion_externa = true;
    modelo.decorar_celda = [&tabla, &paleta](std::size_t f, std::size_t c, ImDrawList*, ImVec2, ImVec2,
                                             velto::EstiloCeldaGrid& estilo) {
        const tabro::ValorCelda& v = tabla.celda(f, c);
        if (v.es_vacia()) {
            estilo.color = paleta.gris;
        } else if (v.es_numero()) {
            estilo.color = paleta.azul_claro;
        }
    };
    const velto::RespuestaGrid r = velto::grid_virtual("##ferzo_rejilla_vista_previa", modelo, vista.grid, paleta, tam);
    if (r.clic_secundario) {
        vista.celda_menu = r.clic_secundario;
        ImGui::OpenPopup(kMenuCelda);
    }
    if (ImGui::BeginPopup(kMenuCelda)) {
        velto::cerrar_popup_con_escape();
        if (vista.celda_menu && vista.celda_menu->fila < filas) menu_celda(tabla, *vista.celda_menu, accion);
        ImGui::EndPopup();
    }
}

float ancho_menu_exportar_y_titulo(std::string_view titulo) {
    return velto::medir_texto(titulo, kTamTitulo).x + ImGui::GetStyle().ItemSpacing.x +
           ancho_boton("Exportar tabla...");
}

void menu_exportar_y_titulo(std::string_view titulo, const velto::PaletaSuite& paleta,
                            std::optional<ferzo::FormatoSalidaConector>& eleccion) {
    // Laid out from the right: the caption ends where the menu button starts.
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const ImVec2 tam_titulo = velto::medir_texto(titulo, kTamTitulo);
    const float alto = 24.0f;
    ImGui::SetCursorScreenPos(ImVec2(inicio.x, inicio.y + (alto - tam_titulo.y) * 0.5f));
    velto::texto_estilo(titulo, kTamTitulo, velto::EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::SetCursorScreenPos(ImVec2(inicio.x + tam_titulo.x + ImGui::GetStyle().ItemSpacing.x,
                                     inicio.y + (alto - ImGui::GetFrameHeight()) * 0.5f));
    if (ImGui::Button("Exportar tabla...")) ImGui::OpenPopup(kMenuExportar);
    if (!ImGui::IsPopupOpen(kMenuExportar)) return;
    // Below the button, right-aligned with it: the button sits at the window's right edge.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y + 2.0f), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    if (ImGui::BeginPopup(kMenuExportar)) {
        velto::cerrar_popup_con_escape();
        for (const auto& f : kOpcionesFormato) {
            if (ImGui::MenuItem(f.etiqueta)) eleccion = f.valor;
        }
        ImGui::EndPopup();
    }
}

}  // namespace ferzo_ui
