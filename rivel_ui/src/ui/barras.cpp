// The title bar (logo, file and run buttons, flow name, and on the right the theme, help,
// shortcuts, hand-off and window buttons), the top panel's tab row and toolbar with their
// command groups, the canvas zoom bar and the status bar. The bars record what was clicked;
// the window applies it once the bar is drawn.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "rivel_ui/comandos_cromo.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "ui/listas_eleccion.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace rivel_ui {

namespace {

using velto::EstiloFuente;

// One tab button: the glyph number handed to icono_rivel and the label, which is also what the row
// measures to place the button.
struct Pestanas {
    int glifo;
    const char* etiqueta;
};
// The order is part of the meaning: fila_pestanas casts the index to Pestana, so the rows must
// follow the enum's values. Swapping two rows here alone would make each button open the other's
// tab.
constexpr std::array<Pestanas, 5> kPestanas = {{{41, "Diagrama Visual"},
                                                {42, "Editor Script"},
                                                {17, "Laboratorio fx"},
                                                {43, "Lotes (Batch)"},
                                                {27, "Programador y Reportes"}}};

// A full-width bar at the cursor: its fill and the border line along the bottom.
void fondo_barra(ImVec2 a, ImVec2 b, const velto::PaletaSuite& paleta) {
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, b.y - 0.5f), ImVec2(b.x, b.y - 0.5f), paleta.borde.u32());
}

// For the suite's own buttons, which report hovering in their answer; plain ImGui items use
// ayuda_item. Both pass the text through "%s", since a tip may hold a percent sign, as
// "Restablecer zoom al 100%" does, and must not be read as a format.
void ayuda(const velto::RespuestaWidget& r, const char* texto) {
    if (r.encima) ImGui::SetTooltip("%s", texto);
}
// Asks about the last item drawn, so it has to follow its button directly. The flag matters for
// greyed buttons: without it ImGui reports them as not hovered and their tip would not appear.
void ayuda_item(const char* texto) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", texto);
}

// The rows need a button's width before it is drawn, to decide whether it still fits on the line.
// A change to the size or style of these buttons' text has to be repeated here, or they would wrap
// too early or run past the margin.
float ancho_boton_icono_texto(std::string_view etiqueta) {
    return velto::tamano_boton_icono_texto(velto::medir_texto(etiqueta, 12.5f, EstiloFuente::Normal)).x;
}
// The last argument leaves out what follows "##", so "Cancelar##conexion" measures as "Cancelar".
// A text 50 wide with a padding of 4 gives 58.
float ancho_boton(const char* etiqueta) {
    return ImGui::CalcTextSize(etiqueta, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// A vertical separator as an item of a wrapping row ending at `derecha`, drawn only when the
// item after it (`ancho_siguiente` wide) stays on the same line.
constexpr float kAnchoSeparador = 9.0f;

// Reads the right edge of the last item, so it must be called straight after the item it
// separates, and before the next one is placed. Separator, gap and next item are tested as one
// piece: with a spacing of 8 and an item 100 wide, 9 + 8 + 100 = 117 has to fit. Otherwise nothing
// is drawn and the next item wraps on its own, with no stray line at the end of the row.
void separador_en_fila(velto::FilaEnvuelta& fila, const velto::PaletaSuite& paleta, float derecha,
                       float ancho_siguiente) {
    constexpr float kAncho = kAnchoSeparador;
    const float espacio = ImGui::GetStyle().ItemSpacing.x;
    if (!velto::cabe_en_la_linea(ImGui::GetItemRectMax().x, espacio, kAncho + espacio + ancho_siguiente, derecha)) {
        return;
    }
    fila.siguiente(kAncho);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = std::max(ImGui::GetFrameHeight(), 24.0f);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + kAncho * 0.5f, p.y + 3.0f),
                                        ImVec2(p.x + kAncho * 0.5f, p.y + alto - 3.0f), paleta.borde.u32());
    // The line is only painted; this gives it a place in the layout, so the next item is measured
    // from the separator's edge.
    ImGui::Dummy(ImVec2(kAncho, alto));
}

// ---- title bar

// The right-hand group, from the right edge inwards; gives its left edge.
float botones_barra_titulo(const AppFlujos& app, const velto::PaletaSuite& paleta, bool maximizada,
                           SolicitudesBarraTitulo& s, float derecha, float y) {
    // Every siguiente() call reserves a width to the left of the previous one, so the code order
    // is the reverse of what is seen: the window buttons come first because they are outermost.
    // Each width must match the item drawn right after it.
    velto::DesdeLaDerecha fila(derecha, y);
    fila.siguiente(velto::kAnchoBotonesVentana);
    s.ventana = velto::botones_ventana(paleta, maximizada, "Cerrar Velto Rivel");

    // A slot one pixel wide for a line that is painted straight on the draw list, without an item
    // of its own.
    fila.siguiente(1.0f, 8.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + 21.0f), paleta.borde.u32());

    fila.siguiente(24.0f, 8.0f);
    // The tip names the theme the click leads to, not the current one. `app.config` must be set
    // before the bar is drawn.
    const bool oscuro = app.config->tema == velto::TemaSuite::Oscuro;
    if (velto::boton_solo_icono(icono_rivel(20), oscuro ? "Cambiar a tema claro" : "Cambiar a tema oscuro",
                                paleta.ambar, true, paleta)
            .clic) {
        s.comando = ComandoCromo::AlternarTema;
    }
    fila.siguiente(24.0f);
    if (velto::boton_solo_icono(icono_rivel(47), "Centro de Ayuda y Guías Prácticas en Velto Marvo (F1)", kAcentoRivel,
                                true, paleta)
            .clic) {
        s.comando = ComandoCromo::Ayuda;
    }
    fila.siguiente(24.0f);
    if (velto::boton_solo_icono(icono_rivel(21), "Ver atajos de teclado", paleta.texto_suave, true, paleta).clic) {
        s.comando = ComandoCromo::Atajos;
    }
    // These two buttons exist only while there is a table to send. The group is then wider, its
    // returned left edge moves inwards and the flow name loses that room.
    if (app.tabla_actual()) {
        fila.siguiente(ancho_boton_icono_texto("Velto Vanta"));
        const velto::RespuestaWidget vanta =
            velto::boton_icono_texto(icono_rivel(38), "Velto Vanta", velto::kAzulSuite, paleta);
        ayuda(vanta, "Enviar tabla resultante a Velto Vanta para dashboards");
        if (vanta.clic) s.comando = ComandoCromo::EnviarVanta;
        fila.siguiente(ancho_boton_icono_texto("Velto Tabro"));
        const velto::RespuestaWidget tabro =
            velto::boton_icono_texto(icono_rivel(38), "Velto Tabro", velto::kVerdeSuite, paleta);
        ayuda(tabro, "Abrir tabla resultante en Velto Tabro");
        if (tabro.clic) s.comando = ComandoCromo::EnviarTabro;
    }
    return fila.x();
}

}  // namespace

// Needs an item before it on the line and leaves the cursor on that same line, ready for the next
// one. Unlike separador_en_fila it does not check the room left. With `espacio` 8 it takes 8 + 1 +
// 8 = 17 pixels.
void separador_vertical(const velto::PaletaSuite& paleta, float espacio) {
    ImGui::SameLine(0.0f, espacio);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = std::max(ImGui::GetFrameHeight(), 24.0f);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 3.0f), ImVec2(p.x, p.y + alto - 3.0f), paleta.borde.u32());
    ImGui::Dummy(ImVec2(1.0f, alto));
    ImGui::SameLine(0.0f, espacio);
}

SolicitudesBarraTitulo mostrar_barra_titulo(const AppFlujos& app, velto::ContextoVentana& ventana,
                                            const velto::PaletaSuite& paleta) {
    SolicitudesBarraTitulo s;
    // A state not known yet counts as not maximised.
    const bool maximizada = ventana.maximizada.value_or(false);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraTitulo);
    fondo_barra(a, b, paleta);
    // The whole bar moves the window and a double click on it toggles maximised; its
    // buttons lie on top and take their own clicks.
    velto::zona_arrastre_ventana(ventana, a, b, "##rivel_titulo/arrastre_rivel");

    // The right-hand group first: the left part is cut where it begins.
    const float y_botones = a.y + (kAltoBarraTitulo - 24.0f) * 0.5f;
    // The left part has no fixed width: it ends 12 pixels before the right-hand group, whose size
    // depends on whether a table can be sent.
    const float limite = botones_barra_titulo(app, paleta, maximizada, s, b.x - 10.0f, y_botones) - 12.0f;

    const float fila = kAltoBarraTitulo - 8.0f;
    // Sets only the height at which the next item starts and keeps its x. It has to come after
    // SameLine, which puts the cursor back at the previous item's top. In a row of 32 a button of
    // 24 starts 4 + (32 - 24) / 2 = 8 pixels below the bar's top.
    auto centrado = [&](float alto_item) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, a.y + 4.0f + (fila - alto_item) * 0.5f));
    };
    ImGui::SetCursorScreenPos(ImVec2(a.x + 10.0f, a.y + 4.0f));
    const ImVec2 logo(ImGui::GetCursorScreenPos().x, a.y + (kAltoBarraTitulo - 22.0f) * 0.5f);
    velto::pintar_icono_modulo(ImGui::GetWindowDrawList(), logo, ImVec2(logo.x + 22.0f, logo.y + 22.0f),
                               velto::TipoModuloSuite::Rivel);
    // The icon is painted on the draw list and takes no room by itself; this item reserves it, and
    // SameLine continues from here.
    ImGui::Dummy(ImVec2(22.0f, fila));
    ImGui::SameLine(0.0f, 4.0f);
    // "Ag" has both an ascender and a descender, so it stands for the full line height whatever
    // the real text is.
    centrado(velto::medir_texto("Ag", 14.5f, EstiloFuente::Negrita).y);
    velto::texto_estilo("Velto Rivel", 14.5f, EstiloFuente::Negrita, paleta.texto, false);
    ImGui::SameLine();
    centrado(velto::medir_texto("Ag", 11.0f).y);
    velto::texto_estilo("Automatización & Scripts", 11.0f, EstiloFuente::Normal, kAcentoRivel, false);

    ImGui::SameLine();
    centrado(24.0f);
    separador_vertical(paleta, 8.0f);
    centrado(24.0f);
    if (velto::boton_solo_icono(icono_rivel(1), "Abrir .vrvl, .vrcp, .vtbr o CSV/Excel (Ctrl+O)", velto::kGlifoAbrir,
                                true, paleta)
            .clic) {
        s.comando = ComandoCromo::Abrir;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(icono_rivel(2), "Guardar flujo .vrvl (Ctrl+S)", velto::kGlifoGuardar, true, paleta)
            .clic) {
        s.comando = ComandoCromo::Guardar;
    }
    ImGui::SameLine();
    // Both run buttons need an input table; running up to a node needs a selected node as well.
    const bool con_datos = app.tabla_entrada.has_value();
    if (velto::boton_solo_icono(icono_rivel(39), "Ejecutar flujo completo (F5)", velto::kVerdeSuite, con_datos, paleta)
            .clic) {
        s.comando = ComandoCromo::EjecutarTodo;
    }
    ImGui::SameLine();
    if (velto::boton_solo_icono(icono_rivel(40), "Ejecutar hasta nodo seleccionado (F10)", kAcentoRivel,
                                con_datos && app.nodo_seleccionado.has_value(), paleta)
            .clic) {
        s.comando = ComandoCromo::EjecutarHastaSeleccion;
    }
    separador_vertical(paleta, 8.0f);

    const std::string etiqueta = texto_titulo_flujo(app);
    // The flow name gets what is left between the buttons and the right-hand group: with the limit
    // at 700 and the cursor at 500, it is cut to 200. At 24 or less it is left out altogether, as
    // hardly more than an ellipsis would be readable.
    const float ancho_etiqueta = limite - ImGui::GetCursorScreenPos().x;
    if (ancho_etiqueta > 24.0f) {
        centrado(velto::medir_texto("Ag", 12.0f).y);
        velto::texto_estilo(velto::cortar_texto_a_ancho(etiqueta, ancho_etiqueta, 12.0f), 12.0f, EstiloFuente::Normal,
                            paleta.texto_suave, false);
    }
    // The empty item makes the window count the bar's full height, since moving the cursor alone
    // is not a reliable way to extend it. That item also advances the cursor by the item spacing,
    // so the position is set a second time and the next bar starts right at the bottom edge.
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
    ImGui::SetCursorScreenPos(ImVec2(a.x, b.y));
    return s;
}

namespace {

// ---- tab row

void vudiv_botones_pestanas(const AppFlujos& app, SolicitudesBarraHerramientas& s, float derecha, float y) {
    // Placed from the right edge inwards, so "Exportar .vrcp" is the outermost button.
    // fila_pestanas adds up these same three labels to choose the line; a button added or renamed
    // here must be changed there too.
    velto::DesdeLaDerecha fila(derecha, y);
    fila.siguiente(ancho_boton("Exportar .vrcp"));
    ImGui::PushStyleColor(ImGuiCol_Button, velto::kVerdeSuite.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, velto::multiplicar_gamma(velto::kVerdeSuite, 1.1f).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kBlanco.vec4());
    ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), EstiloFuente::Negrita));
    const bool exportar = ImGui::Button("Exportar .vrcp");
    // The bold font and the three colours are popped before the tip is drawn, so it keeps the
    // usual look. The hover test still refers to the button, because popping styles draws no item.
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
    ayuda_item("Exportar pasos activos como receta compatible con Velto Tabro (Ctrl+E)");
    if (exportar) s.comando = ComandoCromo::ExportarReceta;

    fila.siguiente(ancho_boton("Guardar .vrvl..."));
    const bool guardar = ImGui::Button("Guardar .vrvl...");
    ayuda_item("Guardar proyecto visual de flujo");
    if (guardar) s.comando = ComandoCromo::GuardarComo;

    fila.siguiente(ancho_boton("Exportar resultado"));
    // The menu is available only once an input table is loaded.
    ImGui::BeginDisabled(!app.tabla_entrada);
    // The branch runs while the menu is open, not just on the click that opens it, so EndPopup
    // belongs inside it.
    if (velto::boton_menu("Exportar resultado", "menu_exportar_resultado")) {
        if (ImGui::MenuItem("CSV limpio (.csv)...")) {
            ImGui::CloseCurrentPopup();
            s.comando = ComandoCromo::ExportarCsv;
        }
        if (ImGui::MenuItem("Excel (.xlsx)...")) {
            ImGui::CloseCurrentPopup();
            s.comando = ComandoCromo::ExportarExcel;
        }
        ImGui::EndPopup();
    }
    ImGui::EndDisabled();
}

// Takes the state as mutable for one reason, the name field, which edits the flow directly. A tab
// click is only recorded in `s`.
void fila_pestanas(AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesBarraHerramientas& s, float derecha) {
    // The row wraps at the right margin.
    velto::FilaEnvuelta fila(derecha);
    for (std::size_t i = 0; i < kPestanas.size(); ++i) {
        fila.siguiente(ancho_boton_icono_texto(kPestanas[i].etiqueta));
        const Pestana p = static_cast<Pestana>(i);
        if (velto::boton_icono_texto_estilo(icono_rivel(kPestanas[i].glifo), kPestanas[i].etiqueta, app.pestana == p,
                                            kAcentoRivel, paleta)
                .clic) {
            s.pestana = p;
        }
    }
    // Label, gap and field as one width, for instance 36 + 8 + 175 = 219, so that they wrap
    // together. The 175 must agree with the field's width below.
    const float ancho_nombre = ImGui::CalcTextSize("Flujo:").x + ImGui::GetStyle().ItemSpacing.x + 175.0f;
    separador_en_fila(fila, paleta, derecha, ancho_nombre);
    fila.siguiente(ancho_nombre);
    // The group turns label and field into a single item; the position of the right-hand buttons
    // is worked out from its rectangle.
    ImGui::BeginGroup();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Flujo:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(175.0f);
    // The text is already in the flow when this returns true; the flag just tells the window that
    // the name was edited.
    if (ImGui::InputText("##rivel_nombre_flujo", &app.flujo.nombre)) s.nombre_editado = true;
    ImGui::EndGroup();
    // Read before anything else is drawn. If the tabs have wrapped, this is the top of the last
    // line, not of the first.
    const float y = ImGui::GetItemRectMin().y;
    const float fin_izquierda = ImGui::GetItemRectMax().x;
    const float fin_fila = ImGui::GetItemRectMax().y;
    // The right-hand buttons go on their own line when the row is too narrow for them.
    const float ancho_derecha = ancho_boton("Exportar .vrcp") + ancho_boton("Guardar .vrvl...") +
                                ancho_boton("Exportar resultado") + 2.0f * ImGui::GetStyle().ItemSpacing.x;
    // With the margin at 1000 and buttons 380 wide, the group would start at 620. A left part
    // ending at 600 leaves the 12 pixels of air and both share the line; one ending at 610 does
    // not, and the buttons go 4 pixels below it.
    const float y_derecha = derecha - ancho_derecha > fin_izquierda + 12.0f ? y : fin_fila + 4.0f;
    vudiv_botones_pestanas(app, s, derecha, y_derecha);
}

// ---- toolbar

void vudiv_ejecucion(const AppFlujos& app, const velto::PaletaSuite& paleta, std::optional<ComandoCromo>& comando) {
    // The two disabled blocks nest and add up: without a table both buttons are greyed, and with a
    // table but no selected node only the second is.
    ImGui::BeginDisabled(!app.tabla_entrada);
    if (velto::boton_icono_texto(icono_rivel(39), "Ejecutar Todo (F5)", velto::kVerdeSuite, paleta).clic) {
        comando = ComandoCromo::EjecutarTodo;
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(!app.nodo_seleccionado);
    if (velto::boton_icono_texto(icono_rivel(40), "Hasta selección (F10)", kAcentoRivel, paleta).clic) {
        comando = ComandoCromo::EjecutarHastaSeleccion;
    }
    ImGui::EndDisabled();
    ImGui::EndDisabled();
}

// Ties a toggle button to its panel. `bandera` is a pointer to the member of AppFlujos that says
// whether the panel is shown; it is read to light the button, while `panel` is what a click
// reports.
struct Interruptor {
    const char* etiqueta;
    int glifo;
    PanelLateral panel;
    bool AppFlujos::*bandera;
};
// Listed from right to left: the first entry ends up nearest the edge.
constexpr std::array<Interruptor, 3> kInterruptores = {{
    {"Inspector", 15, PanelLateral::Inspector, &AppFlujos::mostrar_inspector},
    {"Previa / Consola", 36, PanelLateral::Previa, &AppFlujos::mostrar_previa},
    {"Pasos", 12, PanelLateral::Pasos, &AppFlujos::mostrar_pasos},
}};

// Changes no flag itself, as the state is const here. A click only names the panel in `s`, and the
// button's look follows once the flag has been changed.
void interruptores_paneles(const AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesBarraHerramientas& s,
                           float derecha, float y) {
    velto::DesdeLaDerecha fila(derecha, y);
    // Drawn first, so it is outermost, and only on the diagram tab. ancho_interruptores repeats
    // this condition and the choice of label; the two must change together.
    if (app.pestana == Pestana::Diagrama) {
        const char* etiqueta = app.ampliar ? "Paneles" : "Ampliar";
        fila.siguiente(ancho_boton_icono_texto(etiqueta));
        const velto::RespuestaWidget r =
            velto::boton_icono_texto_estilo(icono_rivel(31), etiqueta, app.ampliar, velto::kAzulSuite, paleta);
        ayuda(r, "Ocultar o restaurar paneles laterales para ampliar el lienzo");
        if (r.clic) s.comando = ComandoCromo::Ampliar;
    }
    for (const Interruptor& i : kInterruptores) {
        fila.siguiente(ancho_boton_icono_texto(i.etiqueta));
        if (velto::boton_icono_texto_estilo(icono_rivel(i.glifo), i.etiqueta, app.*i.bandera, kAcentoRivel, paleta)
                .clic) {
            s.panel = i.panel;
        }
    }
}

// The toolbar's width from its right edge that the panel toggles take.
float ancho_interruptores(const AppFlujos& app) {
    // Three gaps are those between the four buttons of the diagram tab. On the other tabs, with
    // three buttons, one gap is spare and the toggles move to their own line slightly sooner.
    float ancho = 0.0f;
    for (const Interruptor& i : kInterruptores) ancho += ancho_boton_icono_texto(i.etiqueta);
    if (app.pestana == Pestana::Diagrama) ancho += ancho_boton_icono_texto(app.ampliar ? "Paneles" : "Ampliar");
    return ancho + 3.0f * ImGui::GetStyle().ItemSpacing.x;
}

// Shared by the toolbar, with a negative `espacio`, and the canvas zoom bar, with 4. ImGui takes a
// negative spacing as its default one, and here it also means a plain gap instead of a separator
// before the fit button.
void botones_zoom(const AppFlujos& app, const char* ayuda_encuadrar, const char* etiqueta_encuadrar,
                  const velto::PaletaSuite& paleta, float espacio, std::optional<ComandoCromo>& comando) {
    if (ImGui::Button("\xE2\x88\x92##zoom_menos")) comando = ComandoCromo::Alejar;
    ayuda_item("Alejar lienzo (Ctrl + Rueda abajo)");
    ImGui::SameLine(0.0f, espacio);
    if (ImGui::Button((texto_zoom(app.zoom) + "##zoom_100").c_str())) comando = ComandoCromo::ZoomNormal;
    ayuda_item("Restablecer zoom al 100%");
    ImGui::SameLine(0.0f, espacio);
    if (ImGui::Button("+##zoom_mas")) comando = ComandoCromo::Acercar;
    ayuda_item("Acercar lienzo (Ctrl + Rueda arriba)");
    if (espacio < 0.0f) {
        ImGui::SameLine();
    } else {
        separador_vertical(paleta);
    }
    if (ImGui::Button(etiqueta_encuadrar)) comando = ComandoCromo::Encuadrar;
    ayuda_item(ayuda_encuadrar);
}

// The width of the sheet picker's face.
float ancho_selector_hoja(const std::string& vista) {
    // A text 100 wide gives 140; one of 60 would give 100 and is raised to 120.
    return std::max(velto::medir_texto(vista, ImGui::GetFontSize()).x + 40.0f, 120.0f);
}
// Both the estimate in ancho_tras_conexion and the picker itself take their text from here, so the
// width reserved is the width drawn.
std::string vista_selector_hoja(const AppFlujos& app) {
    return app.hoja_actual ? "Hoja: " + *app.hoja_actual : std::string("Hoja");
}
float ancho_grupo_zoom() {
    // The zoom is measured as "200%" whatever its current value, so the room reserved for the
    // group, and with it the wrapping of the row, does not change while zooming.
    return ancho_boton("\xE2\x88\x92") + ancho_boton("200%") + ancho_boton("+") + ancho_boton("Encuadrar") +
           3.0f * ImGui::GetStyle().ItemSpacing.x;
}

// The data and demo buttons: with their labels, or as icons with the labels on hover.
constexpr float kAnchoSoloIcono = 24.0f;
float ancho_datos_y_demo(bool compactos) {
    if (compactos) return 2.0f * kAnchoSoloIcono + ImGui::GetStyle().ItemSpacing.x;
    return ancho_boton_icono_texto("Cargar datos / receta") + ImGui::GetStyle().ItemSpacing.x +
           ancho_boton_icono_texto("Demo completo");
}

// What the toolbar needs to the right of the pending connection's notice: the data and demo
// buttons, the sheet picker, the zoom group and the panel toggles, with their separators.
float ancho_tras_conexion(const AppFlujos& app, bool compactos) {
    // A separator with a gap on each side: 9 + 2 * 8 = 25 with a spacing of 8. The conditions
    // below repeat those of fila_herramientas for the sheet picker and the zoom group; if they
    // drift apart, the notice takes too much room and the row wraps.
    const float separador = kAnchoSeparador + 2.0f * ImGui::GetStyle().ItemSpacing.x;
    float ancho = separador + ancho_datos_y_demo(compactos);
    if (app.hojas_libro.size() >= 2) ancho += separador + ancho_selector_hoja(vista_selector_hoja(app));
    if (app.pestana == Pestana::Diagrama) ancho += separador + ancho_grupo_zoom();
    // The 12 is the air fila_herramientas demands before it keeps the toggles on the same line.
    return ancho + 12.0f + ancho_interruptores(app);
}

constexpr const char* kConectando = "● Conectando puerto -> haz clic en bolita de entrada";

// The room the row leaves the notice's text after "Desconectar".
float libre_para_aviso(const AppFlujos& app, float derecha, bool compactos) {
    // Valid only while "Desconectar" is the last item, because its right edge is the starting
    // point. The part in brackets is a separator, three gaps and "Cancelar": with a spacing of 8
    // and a button of 70, 9 + 24 + 70 = 103. The result is negative when the rest does not fit
    // even without the notice.
    const float e = ImGui::GetStyle().ItemSpacing.x;
    return derecha - ImGui::GetItemRectMax().x - ancho_tras_conexion(app, compactos) -
           (kAnchoSeparador + 3.0f * e + ancho_boton("Cancelar##conexion"));
}

// While a connection is pending: its notice and "Cancelar". So that the toolbar keeps its
// height, and the canvas under it does not move while a wire is dragged to its port, the
// notice takes only the room the row leaves, cut with an ellipsis (whole on hover), and the
// data and demo buttons give up their labels when even its mark has no room.
bool datos_y_demo_compactos(const AppFlujos& app, float derecha) {
    // Tested with the full labels, to learn whether they can stay. With no pending connection the
    // answer is false and the row keeps its normal form.
    return app.conexion_pendiente && libre_para_aviso(app, derecha, false) < velto::medir_texto("●", 11.5f).x;
}

void aviso_conexion(const AppFlujos& app, velto::FilaEnvuelta& fila, const velto::PaletaSuite& paleta, float derecha,
                    bool compactos, std::optional<ComandoCromo>& comando) {
    // Measured again with the form already chosen, since compact buttons leave more room, and
    // before this function draws anything, which would replace the last item.
    const float libre = libre_para_aviso(app, derecha, compactos);
    // The sizes compared next are in bytes: a cut text no longer than the ellipsis alone holds no
    // letter of the notice, and the mark replaces it.
    const std::string cortado = velto::cortar_texto_a_ancho(kConectando, std::max(libre, 0.0f), 11.5f);
    // Nothing but the ellipsis: the mark alone.
    const std::string visible = cortado.size() > std::string_view("…").size() ? cortado : std::string("●");
    const float ancho = velto::medir_texto(visible, 11.5f).x;
    separador_en_fila(fila, paleta, derecha, ancho);
    fila.siguiente(ancho);
    // As tall as the row's buttons, the text centred in it: the row's height stays.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float alto = std::max(ImGui::GetFrameHeight(), 24.0f);
    // Reserves the place and gives the painted text an item that can be hovered.
    ImGui::Dummy(ImVec2(ancho, alto));
    velto::dibujar_texto(ImGui::GetWindowDrawList(),
                         ImVec2(p.x, p.y + (alto - velto::medir_texto(visible, 11.5f).y) * 0.5f), visible, 11.5f,
                         EstiloFuente::Normal, velto::kNaranjaPendiente);
    // The full text is offered only when something was cut away.
    if (visible != kConectando && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kConectando);
    fila.siguiente(ancho_boton("Cancelar##conexion"));
    if (ImGui::Button("Cancelar##conexion")) comando = ComandoCromo::CancelarConexion;
}

void fila_herramientas(const AppFlujos& app, const velto::PaletaSuite& paleta, SolicitudesBarraHerramientas& s,
                       float derecha) {
    // The row wraps at the right margin.
    velto::FilaEnvuelta fila(derecha);
    // A width of zero, because the first item of the row has nothing to wrap after.
    fila.siguiente(0.0f);
    // Grouped so that the next item is measured against both run buttons as one.
    ImGui::BeginGroup();
    vudiv_ejecucion(app, paleta, s.comando);
    ImGui::EndGroup();
    fila.siguiente(ancho_boton_icono_texto("Auto-organizar"));
    const velto::RespuestaWidget organizar =
        velto::boton_icono_texto(icono_rivel(41), "Auto-organizar", paleta.ambar, paleta);
    ayuda(organizar, "Ordena automáticamente las tarjetas en el diagrama");
    if (organizar.clic) s.comando = ComandoCromo::AutoOrganizar;

    fila.siguiente(ancho_boton("Conectar auto."));
    ImGui::BeginDisabled(app.flujo.nodos.empty());
    // The click is kept in a variable so that the tip follows the button directly and the command
    // is recorded after the disabled block ends.
    const bool conectar = ImGui::Button("Conectar auto.");
    ayuda_item("Conecta linealmente todos los pasos en secuencia automática");
    ImGui::EndDisabled();
    if (conectar) s.comando = ComandoCromo::ConectarEnCadena;

    fila.siguiente(ancho_boton("Desconectar"));
    ImGui::BeginDisabled(!app.nodo_seleccionado);
    ImGui::PushStyleColor(ImGuiCol_Text, kAcentoRivel.vec4());
    const bool desconectar = ImGui::Button("Desconectar");
    ImGui::PopStyleColor();
    ayuda_item("Desconecta las entradas y salidas del nodo seleccionado");
    ImGui::EndDisabled();
    if (desconectar && app.nodo_seleccionado) s.comando = ComandoCromo::Desconectar;

    // Has to stay right after "Desconectar", whose edge it reads. It is decided once and passed
    // on, so the notice and the data buttons work with the same form.
    const bool compactos = datos_y_demo_compactos(app, derecha);
    if (app.conexion_pendiente) aviso_conexion(app, fila, paleta, derecha, compactos, s.comando);
    const float ancho_datos = compactos ? kAnchoSoloIcono : ancho_boton_icono_texto("Cargar datos / receta");
    separador_en_fila(fila, paleta, derecha, ancho_datos);
    fila.siguiente(ancho_datos);
    // Both forms give the same command. The icon form receives the label as its tip, so the action
    // can still be recognised.
    if (compactos
            ? velto::boton_solo_icono(icono_rivel(1), "Cargar datos / receta", velto::kAzulSuite, true, paleta).clic
            : velto::boton_icono_texto(icono_rivel(1), "Cargar datos / receta", velto::kAzulSuite, paleta).clic)
        s.comando = ComandoCromo::Abrir;
    if (compactos) {
        fila.siguiente(kAnchoSoloIcono);
        if (velto::boton_solo_icono(icono_rivel(22), "Demo completo", velto::kVioletaSuite, true, paleta).clic)
            s.comando = ComandoCromo::DemoBasico;
    } else {
        fila.siguiente(ancho_boton_icono_texto("Demo completo"));
        const velto::RespuestaWidget demo =
            velto::boton_icono_texto(icono_rivel(22), "Demo completo", velto::kVioletaSuite, paleta);
        ayuda(demo, "Carga datos sucios de ejemplo junto a un flujo de 7 pasos ejecutado");
        if (demo.clic) s.comando = ComandoCromo::DemoBasico;
    }

    // With a single sheet there is nothing to choose, and the picker is left out.
    if (app.hojas_libro.size() >= 2) {
        const std::string vista = vista_selector_hoja(app);
        const float ancho_hoja = ancho_selector_hoja(vista);
        separador_en_fila(fila, paleta, derecha, ancho_hoja);
        fila.siguiente(ancho_hoja);
        ImGui::SetNextItemWidth(ancho_hoja);
        // True only while the list is open, so EndCombo is called only then. Without a current
        // sheet the list gets a null pointer instead of a sheet to mark.
        if (velto::combo_entero("##rivel_hoja_libro", vista)) {
            s.hoja = lista_textos_seleccionables(app.hojas_libro, app.hoja_actual ? &*app.hoja_actual : nullptr);
            ImGui::EndCombo();
        }
    }
    if (app.pestana == Pestana::Diagrama) {
        const float ancho_zoom = ancho_grupo_zoom();
        separador_en_fila(fila, paleta, derecha, ancho_zoom);
        fila.siguiente(ancho_zoom);
        // As one group, the whole zoom block is the last item, and the lines below read its
        // rectangle to place the toggles.
        ImGui::BeginGroup();
        botones_zoom(app, "Ajustar zoom para ver todo el flujo completo", "Encuadrar", paleta, -1.0f, s.comando);
        ImGui::EndGroup();
    }
    // The rectangle of whatever came last on the left: the zoom group on the diagram tab,
    // otherwise the sheet picker or the demo button.
    const float y = ImGui::GetItemRectMin().y;
    const float fin_izquierda = ImGui::GetItemRectMax().x;
    const float fin_fila = ImGui::GetItemRectMax().y;
    const float ancho = ancho_interruptores(app);
    // With the margin at 1388 and toggles 420 wide, they would start at 968. A left part ending at
    // 955 keeps them on its line; one ending at 956 sends them 4 pixels below.
    interruptores_paneles(app, paleta, s, derecha, derecha - ancho > fin_izquierda + 12.0f ? y : fin_fila + 4.0f);
}

}  // namespace

SolicitudesBarraHerramientas mostrar_barra_herramientas(AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesBarraHerramientas s;
    constexpr float kMargenX = 12.0f;
    constexpr float kMargenY = 7.0f;
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float ancho = ImGui::GetWindowWidth();
    const float derecha = a.x + ancho - kMargenX;
    // The content goes first on its own channel: the bar grows with it.
    lista->ChannelsSplit(2);
    // The content goes on the upper channel so that the fill, painted afterwards when the height
    // is known, lies beneath it. The split is not merged here: the draw list is handed to
    // cerrar_fondo_barra for that last step.
    lista->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargenX, a.y + kMargenY));
    ImGui::BeginGroup();
    fila_pestanas(app, paleta, s, derecha);
    // The last item is the "Exportar resultado" button, so the second row starts below the
    // right-hand buttons even when they have taken a line of their own.
    ImGui::SetCursorScreenPos(ImVec2(a.x + kMargenX, ImGui::GetItemRectMax().y + 5.0f));
    fila_herramientas(app, paleta, s, derecha);
    ImGui::EndGroup();
    // The group encloses both rows and any lines they wrapped into, so its bottom plus the margin
    // is the bar's real height, with 20 as the least.
    const float fin = std::max(ImGui::GetItemRectMax().y + kMargenY, a.y + 20.0f);
    velto::cerrar_fondo_barra(lista, a, ancho, fin, paleta);
    return s;
}

// Leaves the cursor wherever the caller put it and draws from there. It offers the same commands
// as the toolbar's zoom group and "Ampliar" button, and the "##" suffix on its own button keeps
// its ImGui identity apart from others with the same label.
SolicitudesBarraZoom barra_zoom_lienzo(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    SolicitudesBarraZoom s;
    botones_zoom(app, "Encuadrar todos los nodos en pantalla", "Fit", paleta, 4.0f, s.comando);
    ImGui::SameLine(0.0f, 4.0f);
    ImGui::PushFont(velto::fuente_suite(11.5f));
    ImGui::PushStyleColor(ImGuiCol_Button, (app.ampliar ? kAcentoRivel : paleta.fondo_tarjeta).vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, (app.ampliar ? velto::kBlanco : paleta.texto).vec4());
    const bool clic = ImGui::Button(app.ampliar ? "Paneles##ampliar_lienzo" : "Ampliar##ampliar_lienzo");
    // Popped before the tip, which would otherwise take on the button's text colour and small
    // font.
    ImGui::PopStyleColor(2);
    ImGui::PopFont();
    ayuda_item("Ocultar o restaurar paneles laterales");
    if (clic) s.comando = ComandoCromo::Ampliar;
    return s;
}

void mostrar_barra_estado(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + ImGui::GetWindowWidth(), a.y + kAltoBarraEstado);
    ImDrawList* lista = ImGui::GetWindowDrawList();
    lista->AddRectFilled(a, b, paleta.fondo_panel.u32());
    lista->AddLine(ImVec2(a.x, a.y + 0.5f), ImVec2(b.x, a.y + 0.5f), paleta.borde.u32());

    // The counters are measured first because they are shown whole; the message gets the rest.
    const std::string contadores = texto_contadores(app);
    const float alto_texto = velto::medir_texto("Ag", 11.5f).y;
    const float ancho_derecha = velto::medir_texto(contadores, 11.5f).x;
    const float y = a.y + (kAltoBarraEstado - alto_texto) * 0.5f;
    // In a bar from 0 to 1000 with counters 150 wide, the limit is 1000 - 12 - 150 - 16 = 822. The
    // message starts at 12 and is cut to 810.
    const float limite = b.x - 12.0f - ancho_derecha - 16.0f;
    ImGui::SetCursorScreenPos(ImVec2(a.x + 12.0f, y));
    // The lower bound of 10 keeps the width positive when the window is narrower than the counters
    // and margins.
    velto::texto_estilo(velto::cortar_texto_a_ancho(app.mensaje_estado, std::max(limite - a.x - 12.0f, 10.0f), 11.5f),
                        11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    ImGui::SetCursorScreenPos(ImVec2(b.x - 12.0f - ancho_derecha, y));
    velto::texto_estilo(contadores, 11.5f, EstiloFuente::Normal, paleta.texto_suave, false);
}

}  // namespace rivel_ui
