// The central sheet of "Datos y Limpieza": the formula bar above, then the welcome view,
// the empty-file message, or the cell grid (only its header row, over a message, when the
// filter matches no row), its in-place editors, the fill handle and the context menus.
// Nothing here changes the table: the frame's requests are recorded in SolicitudesHoja
// and carried out once everything has been drawn.
#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "formulas_hoja.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/teclas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/doble_clic.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid.hpp"

namespace tabro_ui {

namespace {

// Grid rows searched around the first row in view for the focus cell's position: the
// handle and the editor are only drawn in view, and the list can hold a million rows.
constexpr std::size_t kFilasAntesDeLaVista = 64;
constexpr std::size_t kFilasTrasLaVista = 320;

void mensaje_centrado(const char* texto) {
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    const ImVec2 tam = ImGui::CalcTextSize(texto);
    const ImVec2 origen = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(origen.x + (disponible.x - tam.x) * 0.5f, origen.y + (disponible.y - tam.y) * 0.5f));
    ImGui::TextUnformatted(texto);
}

// Formula mode as the bar left it in this frame (`fx`).
bool en_modo_formula(const AppHoja& app, const SolicitudesBarraFx& fx) {
    return fx.modo_formula.value_or(app.barra_fx.modo_formula_fx) && !app.barra_fx.edicion_celda_pendiente && app.seleccion.celda_seleccionada &&
           formulas::es_formula(app.barra_fx.texto_barra_fx);
}

std::optional<std::size_t> posicion_cerca_de_la_vista(const AppHoja& app, std::size_t fila) {
    const std::size_t n = app.filas_visibles.size();
    const std::size_t primera = app.vista_hoja.estado_grid.primera_fila;
    const std::size_t desde = primera > kFilasAntesDeLaVista ? primera - kFilasAntesDeLaVista : 0;
    const std::size_t hasta = std::min(n, primera + kFilasTrasLaVista);
    for (std::size_t i = desde; i < hasta; ++i) {
        if (app.filas_visibles[i] == fila) return i;
    }
    return std::nullopt;
}

std::string nombre_columna_menu(const TablaDatos& tabla, std::size_t columna) {
    if (columna < tabla.encabezados.size()) return tabla.encabezados[columna];
    return "Columna " + std::to_string(columna + 1);
}

// A rectangle filled with `color` scaled by `factor` and outlined in `color`.
void marcar_rect(ImDrawList* dl, ImVec2 a, ImVec2 b, velto::ColorRgba color, float factor, float grosor) {
    dl->AddRectFilled(a, b, velto::multiplicar_gamma(color, factor).u32(), 2.0f);
    dl->AddRect(a, b, color.u32(), 2.0f, 0, grosor);
}

void triangulo(ImDrawList* dl, ImVec2 a, float lado, velto::ColorRgba color) {
    dl->AddTriangleFilled(a, ImVec2(a.x + lado, a.y), ImVec2(a.x, a.y + lado), color.u32());
}

// The editor opens with the caret after the text instead of the whole text selected; the
// flag lives in the toolkit's storage under the editor's id. Tab completes nothing: the
// completion callback only keeps the key inside the editor.
int llamada_editor(ImGuiInputTextCallbackData* datos) {
    auto* pendiente = static_cast<bool*>(datos->UserData);
    if (*pendiente && datos->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        datos->CursorPos = datos->BufTextLen;
        datos->SelectionStart = datos->BufTextLen;
        datos->SelectionEnd = datos->BufTextLen;
        *pendiente = false;
    }
    return 0;
}

// The printable characters typed in this frame, as UTF-8; none while Ctrl or Alt is held
// (those keys are shortcuts).
std::string texto_tecleado(bool ctrl) {
    const ImGuiIO& io = ImGui::GetIO();
    std::string texto;
    if (ctrl || io.KeyAlt) return texto;
    for (const ImWchar c : io.InputQueueCharacters) {
        if (c < 0x20 || c == 0x7F) continue;
        char utf8[5] = {};
        ImTextCharToUtf8(utf8, c);
        texto += utf8;
    }
    return texto;
}

// An in-place text editor over a rectangle of the grid that holds the keyboard focus.
// Returns whether it is active after drawing.
bool editor_en_rect(const char* id, const velto::RectGrid& rect, std::string& texto) {
    const float ancho = std::max(rect.max.x - rect.min.x, 60.0f);
    const float alto = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(rect.min.x, rect.min.y + std::max(0.0f, (rect.max.y - rect.min.y - alto) * 0.5f)));
    const ImGuiID clave = ImGui::GetID(id);
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    if (ImGui::GetActiveID() != clave) {
        ImGui::SetKeyboardFocusHere();
        memoria->SetBool(clave + 1, true);
    }
    bool pendiente = memoria->GetBool(clave + 1, false);
    ImGui::SetNextItemWidth(ancho);
    ImGui::InputText(id, &texto, ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackCompletion,
                     llamada_editor, &pendiente);
    memoria->SetBool(clave + 1, pendiente);
    return ImGui::IsItemActive();
}

// `alto`: the grid's height; none fills the panel.
void tabla_celdas(AppHoja& app, const TablaDatos& tabla, SolicitudesHoja& s, const velto::PaletaSuite& paleta,
                  std::optional<float> alto_grid = std::nullopt) {
    const float z = app.config->zoom_tabla;
    const bool modo_formula = en_modo_formula(app, s.barra_fx);
    const bool hay_formulas = !tabla.formulas_celda.empty() || !tabla.formulas_columna.empty();
    const std::vector<std::size_t>& filas = app.filas_visibles;
    const auto& arrastre = app.vista_hoja.arrastre_relleno;
    const ImGuiIO& io = ImGui::GetIO();

    velto::ModeloGrid m;
    m.filas = filas.size();
    m.columnas = tabla.columnas();
    m.ancho_columna = 140.0f * z;
    m.ancho_minimo = 65.0f * z;
    m.ancho_numeros = 55.0f * z;
    m.alto_fila = 24.0f * z;
    m.alto_encabezado = 28.0f * z;
    m.tam_texto = 13.0f * z;
    m.tam_encabezado = 13.0f * z;
    m.texto_esquina = "#";
    m.seleccion_externa = true;
    m.numero_fila = [&filas](std::size_t f) { return filas[f] + 1; };
    m.texto_encabezado = [&](std::size_t c, std::string& t) {
        t = tabla.encabezados[c];
        if (app.orden_actual && app.orden_actual->first == c) t += app.orden_actual->second ? " [Desc]" : " [Asc]";
    };
    m.texto_celda = [&](std::size_t f, std::size_t c, std::string& t) {
        const tabro::ValorCelda& v = tabla.celda(filas[f], c);
        if (v.es_vacia()) {
            if (app.mostrar_null_en_vacias) t = "NULL";
            return;
        }
        t = tabro::formatear_celda_para_mostrar(v, tabla.tipo_columna(c), tabla.simbolo_moneda);
    };
    m.decorar_celda = [&](std::size_t f, std::size_t c, ImDrawList* dl, ImVec2 a, ImVec2 b, velto::EstiloCeldaGrid& e) {
        const std::size_t fila = filas[f];
        const Celda celda{fila, c};
        if (app.barra_fx.edicion_celda_pendiente == celda) {
            e.sin_texto = true;
            return;
        }
        const bool foco = app.seleccion.celda_seleccionada == celda;
        if (foco || (!app.seleccion.seleccion_multiple.empty() && app.seleccion.seleccion_multiple.contains(celda))) {
            marcar_rect(dl, a, b, paleta.acento, foco ? 0.24f : 0.14f, foco ? 1.3f : 0.7f);
        }
        if (arrastre && std::get<2>(*arrastre) == c) {
            const auto [desde, hasta] = std::minmax(std::get<0>(*arrastre), std::get<1>(*arrastre));
            if (fila >= desde && fila <= hasta) marcar_rect(dl, a, b, paleta.verde, 0.16f, 1.2f);
        }
        const bool error = !app.errores_formula_celda.empty() && app.errores_formula_celda.contains(celda);
        if (error) {
            dl->AddRect(a, b, velto::kRojoSuite.u32(), 0.0f, 0, 1.0f);
            triangulo(dl, a, 6.5f, velto::kRojoSuite);
        } else if (hay_formulas && tabla.formula_de_celda(fila, c)) {
            triangulo(dl, a, 6.0f, paleta.verde);
        }
        const tabro::ValorCelda& v = tabla.celda(fila, c);
        if (v.es_numero()) {
            e.color = paleta.azul_claro;
        } else if (v.es_booleano()) {
            e.negrita = true;
            e.color = v.como_booleano() ? paleta.verde : paleta.ambar;
        } else if (v.es_vacia()) {
            e.color = paleta.gris;
        }
    };
    if (app.seleccion.celda_seleccionada && !modo_formula) {
        if (auto p = posicion_cerca_de_la_vista(app, app.seleccion.celda_seleccionada->first))
            m.asa_relleno = velto::CeldaGrid{*p, app.seleccion.celda_seleccionada->second};
        m.ayuda_asa = "Arrastra para rellenar o haz doble clic para autocompletar hasta la última fila";
    }
    if (app.barra_fx.edicion_celda_pendiente) {
        if (auto p = posicion_cerca_de_la_vista(app, app.barra_fx.edicion_celda_pendiente->first))
            m.celda_editor = velto::CeldaGrid{*p, app.barra_fx.edicion_celda_pendiente->second};
    }
    m.encabezado_editor = app.renombrar_columna_pendiente;

    // The grid fills the panel; it scrolls by itself below a fixed header row.
    const float alto = alto_grid ? *alto_grid : std::max(ImGui::GetContentRegionAvail().y, 180.0f);
    const velto::RespuestaGrid r =
        velto::grid_virtual("tabla_activa", m, app.vista_hoja.estado_grid, paleta, ImVec2(0.0f, alto));

    // The fill handle.
    if (r.asa_doble_clic && app.seleccion.celda_seleccionada) {
        s.autocompletar = *app.seleccion.celda_seleccionada;
        app.vista_hoja.arrastre_relleno.reset();
    } else if (r.asa_arrastre_inicio && app.seleccion.celda_seleccionada) {
        app.vista_hoja.arrastre_relleno = std::tuple{app.seleccion.celda_seleccionada->first, app.seleccion.celda_seleccionada->first,
                                          app.seleccion.celda_seleccionada->second};
    }
    if (app.vista_hoja.arrastre_relleno && io.MouseDown[ImGuiMouseButton_Left] && r.fila_bajo_puntero) {
        std::get<1>(*app.vista_hoja.arrastre_relleno) = filas[*r.fila_bajo_puntero];
    }

    // Cells: editing, selecting, or inserting a reference in formula mode.
    if (!r.asa_activa && !r.asa_doble_clic) {
        if (r.doble_clic) {
            s.iniciar_edicion = Celda{filas[r.doble_clic->fila], r.doble_clic->columna};
        } else if (r.clic) {
            const std::size_t columna = r.clic->columna;
            if (modo_formula && columna < tabla.encabezados.size()) {
                s.barra_fx.texto_a_insertar = "[" + tabla.encabezados[columna] + "]";
            } else {
                s.seleccionar = SeleccionCelda{filas[r.clic->fila], columna, s.ctrl, io.KeyShift};
            }
        }
    }
    if (r.encima && !r.asa_activa) {
        const Celda celda{filas[r.encima->fila], r.encima->columna};
        if (auto it = app.errores_formula_celda.find(celda); it != app.errores_formula_celda.end()) {
            ImGui::SetTooltip("Error en fórmula: %s\n(Clic derecho o F9 para depurar paso a paso)", it->second.c_str());
        }
    }
    if (r.clic_secundario) {
        app.vista_hoja.celda_menu_contextual = Celda{filas[r.clic_secundario->fila], r.clic_secundario->columna};
        ImGui::OpenPopup("##menu_celda");
    }

    // Headers: rename, select, or insert a reference in formula mode.
    if (r.doble_clic_encabezado && !modo_formula) {
        s.iniciar_renombrado = *r.doble_clic_encabezado;
    } else if (r.clic_encabezado) {
        if (modo_formula) {
            s.barra_fx.texto_a_insertar = "[" + tabla.encabezados[*r.clic_encabezado] + "]";
        } else {
            s.seleccionar_columna = *r.clic_encabezado;
        }
    }
    if (modo_formula && r.encima_encabezado && *r.encima_encabezado < tabla.encabezados.size()) {
        ImGui::SetTooltip("Clic para insertar [%s] en la fórmula fx", tabla.encabezados[*r.encima_encabezado].c_str());
    }
    if (r.clic_secundario_encabezado) {
        app.vista_hoja.columna_menu_contextual = *r.clic_secundario_encabezado;
        ImGui::OpenPopup("##menu_columna");
    }

    // The in-place editors over their cell or header.
    const ImVec2 tras_grid = ImGui::GetCursorScreenPos();
    if (r.rect_editor) {
        const bool activo = editor_en_rect("##editor_celda", *r.rect_editor, app.barra_fx.texto_barra_fx);
        if (ImGui::IsKeyPressed(velto::kTeclaEscape, false) && (activo || ImGui::IsItemDeactivated())) {
            s.resultado_edicion_celda = ResultadoEdicionCelda::Cancelar;
        } else if ((ImGui::IsKeyPressed(velto::kTeclaEnter, false) || ImGui::IsKeyPressed(velto::kTeclaNumericoEnter, false)) &&
                   (activo || ImGui::IsItemDeactivated())) {
            s.resultado_edicion_celda = ResultadoEdicionCelda::ConfirmarYBajar;
        } else if (ImGui::IsKeyPressed(velto::kTeclaTab, false) && activo) {
            s.resultado_edicion_celda = ResultadoEdicionCelda::ConfirmarYDerecha;
        } else if (ImGui::IsItemDeactivated()) {
            s.resultado_edicion_celda = ResultadoEdicionCelda::Confirmar;
        }
    }
    if (r.rect_encabezado_editor) {
        const bool activo = editor_en_rect("##editor_encabezado", *r.rect_encabezado_editor, app.texto_renombrar_columna);
        if (ImGui::IsKeyPressed(velto::kTeclaEscape, false) && (activo || ImGui::IsItemDeactivated())) {
            s.resultado_renombrado = ResultadoRenombrado::Cancelar;
        } else if ((ImGui::IsKeyPressed(velto::kTeclaEnter, false) || ImGui::IsKeyPressed(velto::kTeclaNumericoEnter, false)) &&
                   (activo || ImGui::IsItemDeactivated())) {
            s.resultado_renombrado = ResultadoRenombrado::Confirmar;
        } else if (ImGui::IsItemDeactivated()) {
            s.resultado_renombrado = ResultadoRenombrado::Confirmar;
        }
    }
    ImGui::SetCursorScreenPos(tras_grid);

    // The context menus.
    if (ImGui::BeginPopup("##menu_celda")) {
        if (app.vista_hoja.celda_menu_contextual) {
            const auto [fila, columna] = *app.vista_hoja.celda_menu_contextual;
            DatosMenuCelda d;
            d.fila = fila;
            d.columna = columna;
            d.texto = tabla.celda(fila, columna).a_texto();
            d.nombre_columna = nombre_columna_menu(tabla, columna);
            if (auto f = tabla.formula_de_celda(fila, columna)) d.formula = std::string(*f);
            d.con_error = app.errores_formula_celda.contains(Celda{fila, columna});
            d.es_foco = app.seleccion.celda_seleccionada == Celda{fila, columna};
            d.modo_formula = modo_formula;
            menu_contextual_celda(d, s);
        }
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopup("##menu_columna")) {
        if (app.vista_hoja.columna_menu_contextual && *app.vista_hoja.columna_menu_contextual < tabla.encabezados.size()) {
            const std::size_t c = *app.vista_hoja.columna_menu_contextual;
            menu_contextual_columna(c, tabla.encabezados[c], modo_formula, s);
        }
        ImGui::EndPopup();
    }
}

void dibujar_hoja(AppHoja& app, SolicitudesHoja& s, const velto::PaletaSuite& paleta) {
    if (!app.tabla_activa) {
        if (auto accion = mostrar_bienvenida_hoja(app, paleta)) s.accion_documento = std::move(accion);
        return;
    }
    const TablaDatos& tabla = *app.tabla_activa;
    if (tabla.columnas() == 0) {
        mensaje_centrado("El archivo está vacío o no tiene encabezados.");
        return;
    }
    const bool sin_coincidencias = app.filas_visibles.empty() && !tabro::recortar(app.filtro_texto).empty();
    // Ctrl + wheel over the grid zooms, one step per frame.
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 disponible = ImGui::GetContentRegionAvail();
    if (s.ctrl && ImGui::IsMouseHoveringRect(a, ImVec2(a.x + disponible.x, a.y + disponible.y)) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
        const float rueda = ImGui::GetIO().MouseWheel;
        if (rueda > 0.0f) s.delta_zoom += 0.1f;
        if (rueda < 0.0f) s.delta_zoom -= 0.1f;
    }
    if (!sin_coincidencias) {
        tabla_celdas(app, tabla, s, paleta);
        return;
    }
    // The header row stays above the message, so another column can be picked (or the
    // column's menu used) without clearing the filter first.
    const float alto_encabezado = 28.0f * app.config->zoom_tabla + ImGui::GetStyle().ScrollbarSize + 2.0f;
    tabla_celdas(app, tabla, s, paleta, alto_encabezado);
    mensaje_centrado("No hay filas que coincidan con el filtro actual.");
}

// The bar is a child window above the sheet, and the grid starts below all of it, so the
// insert row and the signature hint never cover the column headers or the first rows that a
// formula refers to. While the user works in the bar (its edit, formula mode, or the grid's
// cell editor, which shares its text) the room it takes only grows: the grid goes down once
// for the insert row and the hint, not up and down with every line the hint gains or loses
// while typing. At rest the room follows the bar's height again. The window is the bar's
// frame: its padding is the frame's margin, so a control that would pass the margin goes to
// the next line instead of being cut at the window's edge.
void panel_barra_formulas(AppHoja& app, SolicitudesHoja& s, const velto::PaletaSuite& paleta) {
    const TablaDatos& tabla = *app.tabla_activa;
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const ImGuiID clave_sitio = ImGui::GetID("##barra_fx_sitio");
    const ImVec2 inicio = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetContentRegionAvail().x;
    // The room of the last frame: the window is sized before its content is laid out.
    const float sitio_previo = memoria->GetFloat(clave_sitio, 30.0f);
    const ImVec2 margen(10.0f, 5.0f);

    comenzar_panel_fijo("##barra_fx", ImVec2(ancho, std::max(sitio_previo, 20.0f)), margen, paleta);
    const bool hay_formulas = !tabla.formulas_celda.empty() || !tabla.formulas_columna.empty();
    mostrar_barra_formulas(app, paleta, etiqueta_barra_formulas(app), tabla.encabezados, hay_formulas,
                           app.seleccion.celda_seleccionada.has_value(), s.barra_fx);
    const float alto = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + margen.y;
    ImGui::EndChild();

    const bool en_uso = s.barra_fx.edicion_activa || s.barra_fx.modo_formula.value_or(app.barra_fx.modo_formula_fx) ||
                        (app.barra_fx.enfocar_barra_fx && !s.barra_fx.foco_tomado) ||
                        app.barra_fx.edicion_celda_pendiente.has_value();
    // A selection may change the bar's lines (a long column name in its label): the grid
    // waits while a double click may still come, so that its second press lands on the
    // cell the first one selected, not on the header that came down under the pointer.
    const float sitio = velto::retener_en_doble_clic(clave_sitio, en_uso ? std::max(sitio_previo, alto) : alto);
    ImGui::SetCursorScreenPos(inicio);
    ImGui::Dummy(ImVec2(ancho, sitio));
    ImGui::Spacing();
}

}  // namespace

void mostrar_vista_central(AppHoja& app, const velto::PaletaSuite& paleta) {
    SolicitudesHoja s;
    const ImGuiIO& io = ImGui::GetIO();
    s.ctrl = io.KeyCtrl || io.KeySuper;
    s.clic_en_ventana = io.MouseReleased[ImGuiMouseButton_Left] || io.MouseReleased[ImGuiMouseButton_Right];

    // Keys of the sheet, only while no editor and no text field has the keyboard.
    if (!app.barra_fx.edicion_celda_pendiente && !app.renombrar_columna_pendiente && !io.WantTextInput && app.tabla_activa) {
        if (s.ctrl) leer_zoom_teclado(s);
        if (app.seleccion.celda_seleccionada && app.tabla_activa->columnas() > 0) {
            const auto [fila, columna] = *app.seleccion.celda_seleccionada;
            // The row's position is only looked for when Up or Down asks for it.
            std::optional<std::size_t> posicion;
            if (ImGui::IsKeyPressed(velto::kTeclaArriba) || ImGui::IsKeyPressed(velto::kTeclaAbajo)) {
                const auto it = std::find(app.filas_visibles.begin(), app.filas_visibles.end(), fila);
                if (it != app.filas_visibles.end()) posicion = static_cast<std::size_t>(it - app.filas_visibles.begin());
            }
            navegar_celdas_teclado(posicion, app.filas_visibles, fila, columna, app.tabla_activa->columnas(), s);
            // Typing on the focus cell replaces its content, as in any spreadsheet: the editor
            // opens with the typed text and the caret after it.
            if (std::string tecleado = texto_tecleado(s.ctrl); !s.iniciar_edicion && !tecleado.empty()) {
                s.iniciar_edicion = Celda{fila, columna};
                s.texto_inicial_edicion = std::move(tecleado);
            }
        }
    } else if (app.barra_fx.edicion_celda_pendiente && !io.WantTextInput) {
        // The editor takes the keyboard a frame or two after it opens: what is typed
        // meanwhile goes to its text, not lost.
        app.barra_fx.texto_barra_fx += texto_tecleado(s.ctrl);
    }

    if (app.tabla_activa && app.config->mostrar_barra_formula) panel_barra_formulas(app, s, paleta);
    dibujar_hoja(app, s, paleta);

    // A fill drag ends when the primary button is no longer down.
    if (app.vista_hoja.arrastre_relleno && !io.MouseDown[ImGuiMouseButton_Left]) {
        s.terminar_arrastre = *app.vista_hoja.arrastre_relleno;
        app.vista_hoja.arrastre_relleno.reset();
    }
    app.aplicar_solicitudes_hoja(std::move(s));
}

}  // namespace tabro_ui
