// Settings of one template block, laid out per kind of section. The controls change a
// copy taken this frame, handed back to replace the block only when one of them reports a
// change; "Eliminar" asks for the block to go.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "dossa_ui/edicion.hpp"
#include "dossa_ui/paneles.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "ui/tarjetas.hpp"
#include "velto_ui_common/parrafo_rico.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace dossa_ui {

namespace {

using velto::EstiloFuente;
namespace sec = dossa::seccion;

// Bundles what the widget helpers share: the column names, the palette and the caller's change
// flag. `cambiado` is a reference, so the const methods can still write through it, and they only
// raise it or merge into it with `|=`, which keeps an earlier change when a later widget reports
// none. Nothing here is owned, so an Editor must not outlive the names, palette and flag it was
// built from.
struct Editor {
    std::span<const std::string> columnas;
    const PaletaDiseno& paleta;
    bool& cambiado;

    // Suggestion handed to the mode and operation lists, for choices that work on a column.
    // Without columns it is empty rather than an empty name, so the receiver can tell the two
    // apart.
    std::optional<std::string> primera_columna() const {
        if (columnas.empty()) return std::nullopt;
        return columnas.front();
    }

    void etiqueta(const char* texto) const { ImGui::TextUnformatted(texto); }

    // `|=` evaluates its right side in every case, so the field is drawn even when `cambiado` is
    // already true; a short-circuiting `||` would make it vanish after the first change of the
    // frame.
    void campo(const char* id, std::string& valor) const {
        ImGui::SetNextItemWidth(ancho_restante());
        cambiado |= ImGui::InputText(id, &valor);
    }

    // Text box `filas` lines high. The monospaced font is pushed before the height is measured, so
    // the lines counted are those of the font really drawn: 5 lines of 13 with a vertical padding
    // of 3 give 5 * 13 + 3 * 2 = 71. The font pushed for `codigo` has to be popped under the same
    // condition.
    void area(const char* id, std::string& valor, int filas, bool codigo = false) const {
        if (codigo) ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Mono));
        const float alto = ImGui::GetTextLineHeight() * static_cast<float>(filas) + ImGui::GetStyle().FramePadding.y * 2.0f;
        // With this flag Tab types a tab character in the code box; without it Tab moves the focus
        // to another widget.
        const ImGuiInputTextFlags flags = codigo ? ImGuiInputTextFlags_AllowTabInput : 0;
        cambiado |= ImGui::InputTextMultiline(id, &valor, ImVec2(ancho_restante(), alto), flags);
        if (codigo) ImGui::PopFont();
    }

    void casilla(const char* texto, bool& valor) const { cambiado |= ImGui::Checkbox(texto, &valor); }

    // Combos are 4 narrower than the remaining width, but at least 40, so a very narrow panel
    // still leaves something to click.
    static void ancho_combo() { ImGui::SetNextItemWidth(std::max(ancho_restante() - 4.0f, 40.0f)); }

    // A column picker: a combo over the table's names, or a text field without columns.
    bool selector_columna(const char* clave, const char* rotulo, std::string& valor) const {
        etiqueta(rotulo);
        // Both inner widgets have fixed ids, so `clave` is what separates two pickers of one
        // block, such as "agr_grp" and "agr_val".
        ImGui::PushID(clave);
        // The change is returned and not merged into `cambiado`, because a caller may pass a
        // temporary string and must then copy the value back itself.
        bool cambio = false;
        if (columnas.empty()) {
            ImGui::SetNextItemWidth(ancho_restante());
            cambio = ImGui::InputText("##texto", &valor);
        } else {
            ancho_combo();
            if (velto::combo_entero("##combo", valor)) {
                lista_nombres_combo(columnas, valor, cambio);
                ImGui::EndCombo();
            }
        }
        ImGui::PopID();
        return cambio;
    }

    // Edits an unsigned 64-bit count through ImGui's int widget. The stored number is written only
    // when the drag reports a change, so a value outside the range survives being displayed.
    // `minimo` must not be negative, since the result is cast back to unsigned.
    void valor_entero(const char* rotulo, const char* id, std::uint64_t& valor, int minimo, int maximo) const {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(rotulo);
        ImGui::SameLine();
        // Clamping before the cast keeps a huge count from turning into a negative or arbitrary
        // int. A stored 5000 is shown as 1000 and stays 5000 until the user edits it; with limits
        // 2 and 50 the edit then stores at most 50.
        int v = static_cast<int>(std::clamp<std::uint64_t>(valor, 0, 1000));
        ImGui::SetNextItemWidth(std::max(ancho_restante(), 60.0f));
        if (ImGui::DragInt(id, &v, 0.25f, minimo, maximo, "%d", ImGuiSliderFlags_AlwaysClamp)) {
            valor = static_cast<std::uint64_t>(std::clamp(v, minimo, maximo));
            cambiado = true;
        }
    }

    // A quit "X" at the right end of a card's heading row.
    static void boton_quitar_elemento(std::size_t posicion, std::optional<std::size_t>& quitar) {
        // Width of the small button: its text plus the frame padding on both sides.
        a_la_derecha(ImGui::CalcTextSize("X").x + ImGui::GetStyle().FramePadding.x * 2.0f);
        // Only the position is noted; the list is still being walked by lista_tarjetas, which
        // removes the element afterwards.
        if (ImGui::SmallButton("X")) quitar = posicion;
    }

    // Opens a borderless card for one list element. Each call needs a matching cerrar_tarjeta,
    // which lista_tarjetas makes after the card's contents.
    void comenzar_tarjeta_elemento() const {
        velto::MarcoTarjeta m;
        m.relleno = paleta.fondo_control;
        m.margen_interior = 6.0f;
        m.radio = 5.0f;
        m.grosor_borde = 0.0f;
        abrir_tarjeta(m, ancho_restante());
    }

    // Draws one indicator and edits it in place. The "##kpi_..." ids are the same for each card
    // and stay distinct only because lista_tarjetas pushes the element's index first. The middle
    // row depends on the mode: a column for sum and average, a formula for FormulaFx, nothing for
    // the other modes.
    void tarjeta_kpi(std::size_t i, dossa::KpiReporte& k, std::optional<std::size_t>& quitar) const {
        velto::texto_estilo("KPI #" + std::to_string(i + 1), 12.0f, EstiloFuente::Negrita, paleta.texto, false);
        boton_quitar_elemento(i, quitar);
        campo("##kpi_titulo", k.titulo);
        ancho_combo();
        if (ImGui::BeginCombo("##kpi_modo", std::string(etiqueta_modo_kpi(k.modo)).c_str())) {
            // A click here may replace the whole mode. The tests below run afterwards, so the row
            // that fits the new mode appears in the same frame.
            lista_modos_kpi(k.modo, cambiado, primera_columna());
            ImGui::EndCombo();
        }
        using T = dossa::ModoKpiReporte::Tipo;
        // The column name and the formula share `modo.texto`; the mode's type decides how that
        // text is offered for editing.
        if (k.modo.tipo == T::SumaColumna || k.modo.tipo == T::PromedioColumna) {
            etiqueta("Columna:");
            if (columnas.empty()) {
                campo("##kpi_c_texto", k.modo.texto);
            } else {
                ancho_combo();
                if (velto::combo_entero("##kpi_c", k.modo.texto)) {
                    lista_nombres_combo(columnas, k.modo.texto, cambiado);
                    ImGui::EndCombo();
                }
            }
        } else if (k.modo.tipo == T::FormulaFx) {
            // The font stays pushed around the field alone, so the prefix and suffix row below
            // returns to the normal one.
            ImGui::PushFont(velto::fuente_suite(12.5f, EstiloFuente::Mono));
            campo("##kpi_fx", k.modo.texto);
            ImGui::PopFont();
        }
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Pref.:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(42.0f);
        cambiado |= ImGui::InputText("##kpi_pref", &k.prefijo);
        ImGui::SameLine();
        ImGui::TextUnformatted("Suf.:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(48.0f);
        cambiado |= ImGui::InputText("##kpi_suf", &k.sufijo);
    }

    void tarjeta_firmante(std::size_t i, dossa::FirmanteReporte& f, std::optional<std::size_t>& quitar) const {
        velto::texto_estilo("Firmante #" + std::to_string(i + 1), 12.0f, EstiloFuente::Negrita, paleta.texto, false);
        boton_quitar_elemento(i, quitar);
        // Pairs each hint with the address of its string so one loop can draw the three fields.
        // The addresses hold for this call because the list of signers is not resized while its
        // cards are drawn.
        const std::pair<const char*, std::string*> campos[] = {
            {"Nombre completo", &f.nombre}, {"Puesto / Cargo", &f.cargo}, {"Área / División", &f.area}};
        for (const auto& [pista, valor] : campos) {
            ImGui::SetNextItemWidth(ancho_restante());
            // The hint also serves as the widget's id, so two fields of a card must not share the
            // same hint.
            cambiado |= ImGui::InputTextWithHint((std::string("##") + pista).c_str(), pista, valor);
        }
    }

    // Draws a card for each element and applies a pending removal once the loop is over. Erasing
    // inside the loop would shift the following elements under the index and invalidate the
    // reference the card is still using. An empty list draws nothing.
    template <class T, class Tarjeta>
    void lista_tarjetas(std::vector<T>& lista, Tarjeta tarjeta) const {
        std::optional<std::size_t> quitar;
        for (std::size_t i = 0; i < lista.size(); ++i) {
            // The index separates cards whose widgets have identical ids.
            ImGui::PushID(static_cast<int>(i));
            comenzar_tarjeta_elemento();
            tarjeta(i, lista[i], quitar);
            cerrar_tarjeta();
            ImGui::PopID();
            ImGui::Dummy(ImVec2(0.0f, 4.0f));
        }
        cambiado |= quitar_pendiente(lista, quitar);
    }

    // The block's title, a button that appends `nuevo()` to the list, then the list's cards.
    template <class T, class Nuevo, class Tarjeta>
    void lista_con_alta(const char* rotulo, std::string& titulo, const char* boton, float espacio,
                        std::vector<T>& lista, Nuevo nuevo, Tarjeta tarjeta) const {
        etiqueta(rotulo);
        campo("##titulo", titulo);
        ImGui::Dummy(ImVec2(0.0f, espacio));
        // The new element is appended before the cards are drawn, so its card shows in this same
        // frame and no reference into the vector is held when it reallocates.
        if (ImGui::Button(boton)) {
            lista.push_back(nuevo());
            cambiado = true;
        }
        ImGui::Dummy(ImVec2(0.0f, espacio));
        lista_tarjetas(lista, tarjeta);
    }

    // Row of buttons that append ready-made fragments. The text goes to the end of the code,
    // wherever the cursor was in the box.
    void botones_fragmento_latex(std::string& codigo) const {
        velto::FilaEnvuelta fila(borde_derecho());
        for (const Fragmento& f : fragmentos_bloque_latex())
            if (velto::boton_pequeno_envuelto(fila, f.etiqueta.c_str())) {
                codigo += f.texto;
                cambiado = true;
            }
    }

    // One `controles` overload exists per kind of section, and std::visit in editor_seccion picks
    // it by the type held. A new kind in the variant needs its own overload here, or the visit
    // does not compile.
    void controles(sec::PortadaYResumen& s) const {
        casilla("Mostrar resumen técnico de la fuente", s.mostrar_metadatos);
        etiqueta("Introducción ejecutiva:");
        area("##intro", s.texto_introduccion, 5);
    }
    void controles(sec::ResumenKpis& s) const {
        lista_con_alta("Título del bloque:", s.titulo, "+ Añadir Indicador KPI", 6.0f, s.kpis,
                       [&] { return nuevo_kpi(columnas); },
                       [&](std::size_t i, dossa::KpiReporte& k, std::optional<std::size_t>& q) { tarjeta_kpi(i, k, q); });
    }
    void controles(sec::TablaAgrupada& s) const {
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        cambiado |= selector_columna("agr_grp", "Agrupar por:", s.col_vudiv);
        etiqueta("Operación:");
        ancho_combo();
        // The enum's numeric value is the index into the table of labels, so the table must keep
        // the order of the enumerators; lista_agregaciones relies on the same match.
        if (ImGui::BeginCombo("##agr_op", std::string(kEntradasAgregacion[static_cast<std::size_t>(s.agregacion)]).c_str())) {
            lista_agregaciones(s.agregacion, s.col_valor, primera_columna(), cambiado);
            ImGui::EndCombo();
        }
        // Counting rows needs no value column, so the picker is hidden. This is tested after the
        // combo, so a change of operation takes effect at once.
        if (s.agregacion != dossa::AgregacionReporte::Conteo) {
            // Showing the first column while none is chosen stores nothing.
            std::string valor = columna_valor_mostrada(s.col_valor, columnas);
            // The picker works on the local `valor`; the block receives it only after a real
            // choice, so an unset column stays unset while its fallback is on screen.
            if (selector_columna("agr_val", "Columna de valor:", valor)) {
                s.col_valor = valor;
                cambiado = true;
            }
        }
        valor_entero("Top N:", "##top_n", s.top_n, 2, 50);
        casilla("Mostrar barras de peso proporcional", s.incluir_barras_visuales);
    }
    void controles(sec::CalidadDeDatos& s) const {
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        valor_entero("Máx. columnas:", "##max_columnas", s.max_columnas, 1, 100);
    }
    void controles(sec::MuestraTabular& s) const {
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        valor_entero("Filas en muestra:", "##max_filas", s.max_filas, 3, 100);
    }
    void controles(sec::NotaConclusiones& s) const {
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        etiqueta("Texto / conclusiones:");
        area("##contenido", s.contenido, 7);
    }
    void controles(sec::DestacadoCallout& s) const {
        etiqueta("Tipo de destacado:");
        ancho_combo();
        // Here too the enum value indexes the label table, whose order has to follow the
        // enumerators.
        if (ImGui::BeginCombo("##callout_nivel", std::string(kEntradasNivel[static_cast<std::size_t>(s.nivel)]).c_str())) {
            lista_niveles_destacado(s.nivel, cambiado);
            ImGui::EndCombo();
        }
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        etiqueta("Contenido destacado:");
        area("##contenido", s.contenido, 5);
    }
    void controles(sec::FirmasAprobacion& s) const {
        lista_con_alta("Título del bloque de firmas:", s.titulo, "+ Añadir firmante", 4.0f, s.firmantes,
                       [] { return dossa::FirmanteReporte::por_defecto(); },
                       [&](std::size_t i, dossa::FirmanteReporte& f, std::optional<std::size_t>& q) {
                           tarjeta_firmante(i, f, q);
                       });
    }
    void controles(sec::SaltoPagina& s) const {
        etiqueta("Etiqueta interna de referencia:");
        campo("##etiqueta", s.etiqueta);
        velto::texto_estilo("Fuerza el inicio de una nueva página en PDF y al imprimir HTML / LaTeX.", 11.0f,
                            EstiloFuente::Normal, paleta.texto_suave);
    }
    void controles(sec::BloqueLatex& s) const {
        casilla("Mostrar encabezado de sección", s.mostrar_titulo);
        etiqueta("Título:");
        campo("##titulo", s.titulo);
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        // The buttons come before the code box so that a fragment just appended is already in the
        // text the box draws.
        botones_fragmento_latex(s.codigo);
        etiqueta("Código Velto-TeX (estilo LaTeX):");
        area("##codigo", s.codigo, 11, true);
    }
};

// Draws the heading and the controls for the section held in `copia`. Edits go straight into that
// copy, and `cambiado` is raised but not cleared, so what the caller recorded before the call is
// kept.
void editor_seccion(dossa::BloqueReporte& copia, std::span<const std::string> columnas, const PaletaDiseno& paleta,
                    bool& cambiado) {
    velto::texto_estilo(nombre_tipo_seccion(copia.seccion), 12.5f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const Editor editor{columnas, paleta, cambiado};
    // The block id keeps two blocks' combo boxes apart.
    ImGui::PushID(copia.id.c_str());
    // `s` refers to the value inside `copia`, not to another copy; taking it by value would lose
    // the edits.
    std::visit([&](auto& s) { editor.controles(s); }, copia.seccion.variante);
    ImGui::PopID();
}

// Right-aligned button with its own text and background colours. The two colours pushed must be
// popped together, or they would leak into the widgets that follow.
bool boton_eliminar_seccion(const PaletaDiseno& paleta) {
    const char* texto = "Eliminar";
    a_la_derecha(ImGui::CalcTextSize(texto).x + ImGui::GetStyle().FramePadding.x * 2.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, velto::kRosaError.vec4());
    ImGui::PushStyleColor(ImGuiCol_Button, paleta.fondo_tarjeta.vec4());
    const bool clic = ImGui::Button(texto);
    ImGui::PopStyleColor(2);
    return clic;
}

}  // namespace

// `app` is read-only here; the result carries the requests. At most one of `eliminar` and
// `editado` is set, since a click on the delete button returns before the edited copy is handed
// over, and both stay empty when nothing is selected or changed.
SolicitudesInspector panel_inspector(const AppReportes& app, const PaletaDiseno& paleta) {
    SolicitudesInspector s;
    // A view of the table's headers, not a copy. Without a table it is empty, which turns the
    // column pickers into plain text fields.
    const std::span<const std::string> columnas =
        app.tabla ? std::span<const std::string>(app.tabla->encabezados) : std::span<const std::string>{};
    velto::texto_estilo("Editor de Sección", 14.0f, EstiloFuente::Negrita, paleta.texto);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    if (!app.bloque_seleccionado) {
        velto::texto_estilo("Selecciona una sección del panel izquierdo para editarla.", 12.0f, EstiloFuente::Normal,
                            paleta.texto_suave);
        return s;
    }
    const std::string id = *app.bloque_seleccionado;
    const auto& bloques = app.plantilla.bloques;
    const auto it = std::find_if(bloques.begin(), bloques.end(), [&](const dossa::BloqueReporte& b) { return b.id == id; });
    // The selection is kept as an id and may match no block in the template; then only the panel's
    // heading is drawn.
    if (it == bloques.end()) return s;

    dossa::BloqueReporte copia = *it;
    bool cambiado = false;
    // This checkbox and the delete button sit outside the scrolling child, so they stay in view
    // while long settings scroll.
    cambiado |= ImGui::Checkbox("Incluir en el reporte", &copia.visible);
    if (boton_eliminar_seccion(paleta)) {
        // Nothing more of the block is drawn; its copy, whatever changed in it, goes with it.
        s.eliminar = id;
        return s;
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    // A zero size takes the space left in the panel. EndChild has to follow whatever BeginChild
    // returns, so its result is not tested.
    ImGui::BeginChild("inspector_desplazable", ImVec2(0.0f, 0.0f));
    abrir_tarjeta(velto::marco_tarjeta(paleta));
    editor_seccion(copia, columnas, paleta, cambiado);
    cerrar_tarjeta();
    ImGui::EndChild();
    if (cambiado) s.editado = std::move(copia);
    return s;
}

}  // namespace dossa_ui
