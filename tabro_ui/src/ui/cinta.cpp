// The ribbon: the tab cards with the menus and the control-centre pill, the command
// buttons, and on the data tab the filter and column toolbar. The widgets record what was
// asked in a SolicitudesCinta, carried out after the panel (AppHoja::aplicar_solicitudes_cinta).
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/tema.hpp"

namespace tabro_ui {

namespace {

// Used by the card itself and by fila_pestanas, which centres the right-hand group on the cards
// and tells from its height whether the group wrapped.
constexpr float kAltoTarjeta = 34.0f;

// The logo gives the card its icon and, through color_modulo, the colour of its border, underline
// and subtitle when selected.
struct TarjetaPestana {
    tabro::PestanaActiva pestana;
    const char* titulo;
    const char* subtitulo;
    velto::TipoModuloSuite logo;
};

constexpr TarjetaPestana kTarjetas[] = {
    {tabro::PestanaActiva::DatosYLimpieza, "Datos y Limpieza", "Hoja de cálculo y edición",
     velto::TipoModuloSuite::Tabro},
    {tabro::PestanaActiva::EstadisticasYGraficas, "Gráficas Rápidas", "Perfil y vista rápida",
     velto::TipoModuloSuite::Vanta},
    {tabro::PestanaActiva::Automatizacion, "Fórmulas y Recetas", "Columnas y .vrcp", velto::TipoModuloSuite::Rivel},
    {tabro::PestanaActiva::ReportesYExportacion, "Exportar y Proyecto", "CSV, Excel y .vtbr",
     velto::TipoModuloSuite::Dossa},
};

// Scales the alpha as well as the colour, so a factor below 1 also makes the result more
// transparent: with 0.6, a channel of 100 becomes 60 and an opaque alpha of 255 becomes 153. The
// clamp comes before the cast because converting a float outside the byte's range is undefined.
velto::ColorRgba escalar(velto::ColorRgba c, float f) {
    auto canal = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f + 0.5f, 0.0f, 255.0f)); };
    return {canal(c.r), canal(c.g), canal(c.b), canal(c.a)};
}

// Measures the label without any part after "##", plus the padding on both sides, to decide on
// wrapping before the button is drawn. On true the popup is open and the caller must call
// EndPopup.
bool menu_en_linea(const char* etiqueta, const char* id) {
    en_linea_si_cabe(ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x);
    return velto::boton_menu(etiqueta, id);
}

// A menu button at the right end of the window: its menu opens below it, aligned to its
// right edge so that it stays inside the window.
bool menu_a_la_derecha(const char* etiqueta, const char* id) {
    en_linea_si_cabe(ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x);
    if (ImGui::Button(etiqueta)) ImGui::OpenPopup(id);
    // SetNextWindowPos acts on the next window begun, so it is reached only when this popup is
    // about to be that window.
    if (!ImGui::IsPopupOpen(id)) return false;
    // The pivot (1, 0) puts the popup's top right corner at the given point: under a button ending
    // at x = 900, a menu 200 wide covers 700 to 900. The item rectangle is still the button's, as
    // nothing has been drawn since.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y + 2.0f), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    if (!ImGui::BeginPopup(id)) return false;
    velto::cerrar_popup_con_escape();
    return true;
}

void fila_pestanas(AppHoja& app, SolicitudesCinta& s, const velto::PaletaSuite& p) {
    // Kept before the cards are drawn, because the right-hand group is later placed at this
    // height.
    const float y = ImGui::GetCursorScreenPos().y;
    bool primera = true;
    for (std::size_t k = 0; k < std::size(kTarjetas); ++k) {
        const TarjetaPestana& t = kTarjetas[k];
        // Must give the same width as tarjeta_pestana computes, including the 49 around the text;
        // otherwise the wrap test would decide for a card of another size.
        const float ancho =
            std::max(velto::medir_texto(t.titulo, 12.5f).x, velto::medir_texto(t.subtitulo, 10.0f).x) + 49.0f;
        if (!primera) en_linea_si_cabe(ancho);
        primera = false;
        ImGui::PushID(static_cast<int>(k));
        // Uses the tab clicked in this frame, if there is one, so the cards after the clicked one
        // are already drawn with the new choice.
        if (tarjeta_pestana(t.titulo, t.subtitulo, t.logo, s.pestana.value_or(app.pestana_activa) == t.pestana, p).clic)
            s.pestana = t.pestana;
        ImGui::PopID();
    }

    const std::size_t abiertas = contar_ventanas_flotantes(app);
    // ImGui takes the identity from the part after "###", so the button stays the same one while
    // its visible count changes, for example from "Vista" to "Vista (2)".
    const std::string vista = abiertas == 0 ? "Vista###vista" : "Vista (" + std::to_string(abiertas) + ")###vista";
    // The group sits at the right end when it fits beside the cards, else it starts a line
    // of its own and wraps like the other rows.
    const ImGuiStyle& estilo = ImGui::GetStyle();
    auto ancho_menu = [&](const char* t) { return ImGui::CalcTextSize(t, nullptr, true).x + 2.0f * estilo.FramePadding.x; };
    const float ancho_pastilla = 12.0f + velto::medir_texto("Marvo", 11.5f).x + 36.0f + 5.0f +
                                 velto::medir_texto("Suite Velto", 11.5f, velto::EstiloFuente::Negrita).x +
                                 2.0f * estilo.FramePadding.x;
    // Six items stand in the group (pill, separator, three menus and the shortcuts button), hence
    // five gaps.
    const float ancho_grupo = ancho_pastilla + kAnchoSeparadorVertical + ancho_menu("Proyecto") +
                              ancho_menu(vista.c_str()) + ancho_menu("Preferencias") +
                              velto::tamano_boton_icono_texto(velto::medir_texto("Atajos", 12.5f)).x +
                              5.0f * estilo.ItemSpacing.x;
    // The estimate corrected by what the group measured once drawn on one line (the labels
    // change, the correction does not); until then with some room to spare.
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const ImGuiID clave = ImGui::GetID("##ajuste_grupo_derecho");
    // If the estimate is 500 and the group measured 512, the stored correction is 12; when a
    // longer label raises the estimate to 520, the group is expected to take 532.
    const float ancho = ancho_grupo + memoria->GetFloat(clave, 3.0f * estilo.ItemSpacing.x);
    const float borde = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine();
    // The preceding SameLine moved the cursor beside the last card, so this asks whether the group
    // fits from there. With the cursor at 700, a width of 532 and the edge at 1280, it does
    // (1232), and the group then starts at 748.
    const bool al_borde = ImGui::GetCursorScreenPos().x + ancho <= borde;
    if (al_borde) {
        ImGui::SetCursorScreenPos(
            ImVec2(borde - ancho, y + std::max(0.0f, (kAltoTarjeta - ImGui::GetFrameHeight()) * 0.5f - 2.0f)));
    } else {
        // Undoes the SameLine above and moves to a fresh line.
        ImGui::NewLine();
    }
    // Grouping makes the whole set one item, which the measurement at the end relies on; lines
    // that wrap inside it start at the group's left edge.
    ImGui::BeginGroup();
    velto::MarcoTarjeta pastilla;
    pastilla.margen_interior = 6.0f;
    pastilla.margen_vertical = 2.0f;
    pastilla.radio = 6.0f;
    pastilla.relleno = p.fondo_control;
    pastilla.color_borde = p.borde;
    velto::comenzar_marco(pastilla);
    acceso_centro_control(s, p);
    velto::terminar_marco();
    // In a narrow window the group wraps like the other rows.
    en_linea_si_cabe(kAnchoSeparadorVertical);
    // Drawn even if it had to start a new line, unlike in separador_en_linea.
    separador_vertical(p);
    if (menu_a_la_derecha("Proyecto", "menu_proyecto")) {
        mostrar_menu_proyecto(app, s);
        ImGui::EndPopup();
    }
    if (menu_a_la_derecha(vista.c_str(), "menu_vista")) {
        mostrar_menu_vista(app, abiertas, s);
        ImGui::EndPopup();
    }
    if (menu_a_la_derecha("Preferencias", "menu_preferencias")) {
        mostrar_menu_preferencias(app, s);
        ImGui::EndPopup();
    }
    en_linea_si_cabe(velto::tamano_boton_icono_texto(velto::medir_texto("Atajos", 12.5f)).x);
    if (boton_con_ayuda(velto::IconoSuite::Teclado, "Atajos", p.texto, "Mostrar guía de atajos de teclado", p))
        s.comando = ComandoCinta::Atajos;
    ImGui::EndGroup();
    // Stores the correction only when the group stood beside the cards on a single line, since the
    // width of a wrapped group says nothing about its one-line width. The difference is taken from
    // the bare estimate, not from the corrected width, so corrections do not add up from frame to
    // frame.
    if (al_borde && ImGui::GetItemRectSize().y < kAltoTarjeta + 4.0f)
        memoria->SetFloat(clave, ImGui::GetItemRectSize().x - ancho_grupo);
}

// The text is a plain pointer and is used only during the call, so a string built by the caller
// must live until the button has been drawn.
struct BotonComando {
    velto::IconoSuite icono;
    const char* texto;
    velto::ColorRgba color;
    const char* ayuda;  // nullptr: none
};

// The "%s" keeps a percent sign in the help text from being read as a format.
bool comando(const BotonComando& b, const velto::PaletaSuite& p, bool destacado = false) {
    en_linea_si_cabe(velto::tamano_boton_icono_texto(velto::medir_texto(b.texto, 12.5f)).x);
    const velto::RespuestaWidget r = velto::boton_icono_texto_estilo(b.icono, b.texto, destacado, b.color, p);
    if (b.ayuda != nullptr && r.encima) ImGui::SetTooltip("%s", b.ayuda);
    return r.clic;
}

void fila_comandos(AppHoja& app, SolicitudesCinta& s, const velto::PaletaSuite& p) {
    using I = velto::IconoSuite;
    bool primera = true;
    // The first button skips the wrap test. The last item at that point is the spacer above the
    // row, and the test would pull the button up onto the spacer's line.
    auto siguiente = [&](const BotonComando& b, bool destacado = false) {
        if (primera) {
            primera = false;
            const velto::RespuestaWidget r = velto::boton_icono_texto_estilo(b.icono, b.texto, destacado, b.color, p);
            if (b.ayuda != nullptr && r.encima) ImGui::SetTooltip("%s", b.ayuda);
            return r.clic;
        }
        return comando(b, p, destacado);
    };
    if (siguiente({I::Nuevo, "Nuevo", velto::kGlifoNuevo, "Crear una tabla o proyecto desde cero (Ctrl+N)"}))
        s.accion_documento = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    if (siguiente({I::Abrir, "Abrir", velto::kGlifoAbrir, "Abrir CSV, Excel o proyecto .vtbr (Ctrl+O)"}))
        s.accion_documento = AccionDocumento{AccionDocumento::AbrirDialogo{}};
    if (siguiente({I::Guardar, "Guardar", velto::kGlifoGuardar, "Guardar proyecto .vtbr (Ctrl+S)"}))
        s.comando = ComandoCinta::Guardar;
    // An empty undo stack greys the button out and a disabled button reports no click, so no undo
    // is requested with nothing to undo. Redo works the same way with its own stack.
    ImGui::BeginDisabled(app.documento.historial.pila_deshacer.empty());
    if (siguiente({I::Deshacer, "Deshacer", p.texto, "Deshacer último cambio (Ctrl+Z)"})) s.comando = ComandoCinta::Deshacer;
    ImGui::EndDisabled();
    ImGui::BeginDisabled(app.documento.historial.pila_rehacer.empty());
    if (siguiente({I::Rehacer, "Rehacer", p.texto, "Rehacer cambio (Ctrl+Y)"})) s.comando = ComandoCinta::Rehacer;
    ImGui::EndDisabled();
    separador_en_linea(p);

    const bool con_tabla = app.tabla_activa.has_value();
    // Covers the buttons up to the column menu; the formula and multi-table buttons after it stay
    // usable without a table.
    ImGui::BeginDisabled(!con_tabla);
    if (siguiente({I::Buscar, "Buscar/Reemp.", velto::kGlifoBuscar, "Buscar y reemplazar en la tabla (Ctrl+H)"}))
        s.comando = ComandoCinta::BuscarReemplazar;
    if (siguiente({I::ListaCruz, "Quitar vacías", p.acento_secundario, nullptr})) s.comando = ComandoCinta::QuitarVacias;
    if (siguiente({I::Copiar, "Duplicados", p.acento_secundario, nullptr})) s.comando = ComandoCinta::QuitarDuplicados;
    // Without a selected column a gap as wide as the menu button takes its place, so selecting one
    // does not make the rest of the row wrap differently.
    if (!app.seleccion.columna_seleccionada) {
        hueco_en_fila(ImVec2(ImGui::CalcTextSize("Transformar col.", nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x,
                             ImGui::GetFrameHeight()));
    } else if (menu_en_linea("Transformar col.", "menu_transformar_columna")) {
        mostrar_menu_texto_columna(s.transformacion_texto, app.texto_relleno_vacias);
        ImGui::EndPopup();
    }
    ImGui::EndDisabled();

    // The dictionary and the debugger share one open flag, and the second flag says which of them
    // is showing, so at most one of the two buttons is highlighted. Pressing this one while the
    // debugger shows asks for the dictionary; pressing it while the dictionary shows asks to
    // close.
    const bool diccionario = app.herramientas_formula.ventana_diccionario_abierta && !app.herramientas_formula.diccionario_en_depurador;
    if (siguiente({I::FxAlterno, "Diccionario fx", velto::kGlifoDiccionario,
                   "Biblioteca de funciones, parámetros y asistente (Ctrl+F)"},
                  diccionario))
        s.diccionario = diccionario ? VentanaDiccionario::Cerrada : VentanaDiccionario::Diccionario;
    const bool depurador = app.herramientas_formula.ventana_diccionario_abierta && app.herramientas_formula.diccionario_en_depurador;
    if (siguiente({I::Paso, "Depurar fx", velto::kGlifoDepurar, "Ejecutar y diagnosticar fórmulas paso a paso (F9)"},
                  depurador))
        s.comando = ComandoCinta::DepurarFx;
    const std::string multitabla = app.cruces.tablas_enlazadas.empty()
                                       ? std::string("Multi-Tabla")
                                       : "Multi-Tabla (" + std::to_string(app.cruces.tablas_enlazadas.size()) + ")";
    if (siguiente({I::Enlazar, multitabla.c_str(), velto::kGlifoEnlazar,
                   "Tablas enlazadas, Hash Joins, Append y BUSCARX (Ctrl+M)"},
                  app.cruces.ventana_multitabla_abierta))
        s.comando = ComandoCinta::AlternarMultitabla;
    separador_en_linea(p);

    ImGui::BeginDisabled(!con_tabla);
    if (menu_en_linea("Exportar", "menu_exportar_cinta")) {
        mostrar_menu_exportar(s.exportar);
        ImGui::EndPopup();
    }
    ImGui::EndDisabled();

    // With one sheet or none there is nothing to choose, and the selector is left out.
    if (app.documento.hojas_excel.size() > 1) {
        separador_en_linea(p);
        const std::string actual = app.documento.hoja_excel_actual.value_or("Hoja1");
        // Tests the label, the gap and the 130-wide combo as one piece, so the label is never left
        // alone at the end of a line.
        en_linea_si_cabe(ImGui::CalcTextSize("Hoja:").x + ImGui::GetStyle().ItemSpacing.x + 130.0f);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Hoja:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(130.0f);
        if (velto::combo_entero("##selector_hoja_excel", actual.empty() ? "Hoja1" : actual)) {
            velto::cerrar_popup_con_escape();
            for (std::size_t i = 0; i < app.documento.hojas_excel.size(); ++i) {
                const std::string& hoja = app.documento.hojas_excel[i];
                // Every entry has the same id, "hoja", so the index is what tells them apart.
                ImGui::PushID(static_cast<int>(i));
                if (velto::seleccionable_entero("hoja", hoja, hoja == actual)) s.hoja_excel = hoja;
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
}

}  // namespace

// Works from the last item drawn, so it must be called before anything else is added. An item
// ending at 700 with a spacing of 8 leaves room for 100 if the edge is at 808 or beyond.
bool cabe_en_linea(float ancho) {
    const float separacion = ImGui::GetStyle().ItemSpacing.x;
    const float borde = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    return ImGui::GetItemRectMax().x + separacion + ancho <= borde;
}

// When the width does not fit nothing is done: ImGui has already moved the cursor to the next line
// after the last item. That is why callers may ignore the result.
bool en_linea_si_cabe(float ancho) {
    if (!cabe_en_linea(ancho)) return false;
    ImGui::SameLine();
    return true;
}

void hueco_en_fila(ImVec2 tam) {
    en_linea_si_cabe(tam.x);
    ImGui::Dummy(tam);
}

// Pads the last item on its right up to the given width: an item of 150 with a target of 180 gets
// 30 more. The padding becomes the last item, so the next wrap test measures from the padded edge.
// Less than 1 missing is ignored.
void completar_ancho(float ancho) {
    const float resto = ancho - ImGui::GetItemRectSize().x;
    if (resto < 1.0f) return;
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(ImVec2(resto, ImGui::GetItemRectSize().y));
}

// The caller must close the panel with EndChild. The colours and sizes are read when the child
// begins, so they are popped straight after it and do not reach the panel's contents; the pop
// counts must follow the pushes.
void comenzar_panel_fijo(const char* id, ImVec2 tam, ImVec2 margen, const velto::PaletaSuite& p) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, p.fondo_panel.vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, p.borde.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::BeginChild(id, tam, true,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
}

float ancho_de_fila() { return ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x; }

// Draws nothing when there is no room, so a line never begins with a separator; the next item
// makes its own wrap test.
void separador_en_linea(const velto::PaletaSuite& p) {
    if (en_linea_si_cabe(kAnchoSeparadorVertical)) separador_vertical(p);
}

// The Dummy reserves the room, because drawing into the draw list does not move the cursor. The
// half added to x centres the line: for a width of 9 the margin is 4 and the line runs at 4.5.
void separador_vertical(const velto::PaletaSuite& p) {
    const float espacio = (kAnchoSeparadorVertical - 1.0f) * 0.5f;
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float alto = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(kAnchoSeparadorVertical, alto));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x + espacio + 0.5f, a.y + 2.0f),
                                        ImVec2(a.x + espacio + 0.5f, a.y + alto - 2.0f), p.borde.u32(), 1.0f);
}

bool boton_con_ayuda(velto::IconoSuite icono, const char* texto, velto::ColorRgba color, const char* ayuda,
                     const velto::PaletaSuite& p) {
    const velto::RespuestaWidget r = velto::boton_icono_texto(icono, texto, color, p);
    if (r.encima && ayuda != nullptr) ImGui::SetTooltip("%s", ayuda);
    return r.clic;
}

// An invisible button takes the click and the hover, and the card is painted over its rectangle.
// Its id is fixed, so the caller needs a PushID for each card.
velto::RespuestaWidget tarjeta_pestana(const char* titulo, const char* subtitulo, velto::TipoModuloSuite logo,
                                       bool seleccionada, const velto::PaletaSuite& p) {
    const ImVec2 t = velto::medir_texto(titulo, 12.5f);
    const ImVec2 st = velto::medir_texto(subtitulo, 10.0f);
    // Of the 49, 10 lie left of the icon, 20 are the icon and 7 separate it from the text, which
    // leaves 12 at the right.
    const ImVec2 tam(std::max(t.x, st.x) + 49.0f, kAltoTarjeta);
    velto::RespuestaWidget r;
    r.clic = ImGui::InvisibleButton("##tarjeta_pestana", tam);
    r.encima = ImGui::IsItemHovered();
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    // A card outside the visible area skips only the painting; the click and the rectangle are
    // still returned.
    if (!ImGui::IsItemVisible()) return r;
    const velto::ColorRgba color_modulo = velto::color_modulo(logo);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Selection goes before hover, so a selected card looks the same under the mouse.
    const velto::ColorRgba relleno = seleccionada ? p.fondo_control : (r.encima ? p.fondo_tarjeta : p.fondo_base);
    const velto::ColorRgba borde = seleccionada ? color_modulo : (r.encima ? p.borde : escalar(p.borde, 0.6f));
    dl->AddRectFilled(r.min, r.max, relleno.u32(), 5.0f);
    dl->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f), borde.u32(), 5.0f, 0,
                1.0f);
    if (seleccionada)
        dl->AddRectFilled(ImVec2(r.min.x + 4.0f, r.max.y - 2.5f), ImVec2(r.max.x - 4.0f, r.max.y), color_modulo.u32(),
                          1.0f);
    const float cy = (r.min.y + r.max.y) * 0.5f;
    velto::pintar_icono_modulo(dl, ImVec2(r.min.x + 10.0f, cy - 10.0f), ImVec2(r.min.x + 30.0f, cy + 10.0f), logo);
    const float x = r.min.x + 30.0f + 7.0f;
    velto::dibujar_texto(dl, ImVec2(x, r.min.y + 4.0f), titulo, 12.5f, velto::EstiloFuente::Normal, p.texto);
    velto::dibujar_texto(dl, ImVec2(x, r.max.y - 4.0f - st.y), subtitulo, 10.0f, velto::EstiloFuente::Normal,
                         seleccionada ? color_modulo : p.texto_suave);
    return r;
}

void mostrar_cinta_superior(AppHoja& app, const velto::PaletaSuite& p) {
    SolicitudesCinta s;
    // The panel is as high as its content was in the previous frame: its rows wrap in a
    // narrow window.
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    // Key and storage are taken before the child begins and so belong to the enclosing window; the
    // height written from inside the child is found here in the next frame.
    const ImGuiID clave_alto = ImGui::GetID("##cinta_alto");
    const float alto = memoria->GetFloat(clave_alto, 96.0f);
    const ImVec2 margen(10.0f, 6.0f);
    comenzar_panel_fijo("##cinta", ImVec2(0.0f, alto), margen, p);

    fila_pestanas(app, s, p);
    // ImGui adds its own spacing after the item, so subtracting it here makes the total advance 4.
    ImGui::Dummy(ImVec2(0.0f, 4.0f - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 4.0f - ImGui::GetStyle().ItemSpacing.y));
    fila_comandos(app, s, p);
    // The tab just clicked counts already, so the filter row appears or goes in the same frame.
    // The tab row must therefore be drawn before this.
    if (s.pestana.value_or(app.pestana_activa) == tabro::PestanaActiva::DatosYLimpieza && app.config->mostrar_barra_filtro &&
        app.tabla_activa) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f - ImGui::GetStyle().ItemSpacing.y));
        ImGui::Separator();
        ImGui::Dummy(ImVec2(0.0f, 3.0f - ImGui::GetStyle().ItemSpacing.y));
        mostrar_barra_filtro(app, s, p);
    }
    ImGui::Dummy(ImVec2(0.0f, 2.0f));
    // The cursor already includes the top margin and stands one spacing below the last item. At
    // 104, with a spacing of 4 and a margin of 6, the next height is 106.
    memoria->SetFloat(clave_alto, ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + margen.y);
    ImGui::EndChild();
    app.aplicar_solicitudes_cinta(std::move(s));
}

}  // namespace tabro_ui
