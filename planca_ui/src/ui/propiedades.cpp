// The designer's property panel: the "Componente" tab edits every property of the selected
// component, with the kind, mask-preset and condition pickers and the position grid; the
// "Formulario y Estilo" tab edits the form's metadata, applies a theme and sets the custom
// colours. Edits go straight into the document; what they ask of the records and the working
// record (column synchronisation, revalidation) is carried out once the panel is drawn.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "comunes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_planca_core/mascaras.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

namespace {

using planca::CampoFormulario;
using planca::TipoCampo;
using velto::EstiloFuente;

using detalle::en_blanco;
using detalle::es_decorativo;

void titulo(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, 12.5f, EstiloFuente::Negrita, paleta.texto);
}
void rotulo(std::string_view texto, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, 11.5f, EstiloFuente::Normal, paleta.texto);
}
void nota(std::string_view texto, float tam, const velto::PaletaSuite& paleta) {
    velto::texto_estilo(texto, tam, EstiloFuente::Normal, paleta.texto_suave);
}
void separador() {
    ImGui::Dummy(ImVec2(0.0f, 1.0f));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 1.0f));
}
// Width for the pickers and multi-line boxes: what is left of the row, but at least 180 pixels.
// With 250 free it gives 250; with 120 it gives 180 and the control runs past the edge.
float ancho_lista() { return std::max(ImGui::GetContentRegionAvail().x, 180.0f); }

// A box over a text of the form (a label, a help text, a name, the options): one line over the
// whole width, or a multi-line box of size `tam`; true when the text changed. The toolkit
// measures and walks the whole buffer a box is given every frame, so while a text longer than
// a screen shows is not being edited the box holds only that visible part, read-only; clicked,
// the box takes the whole text and the keyboard two frames later.
bool caja(const char* id, std::string& valor, const char* pista = nullptr, std::optional<ImVec2> tam = std::nullopt) {
    // Both states of the box, editable and read-only, are drawn through this lambda under the same
    // id, so the toolkit sees one widget throughout and the comparison with clave holds for
    // either.
    const auto dibujar = [&](std::string& texto, ImGuiInputTextFlags flags) {
        if (tam) return ImGui::InputTextMultiline(id, &texto, *tam, flags);
        ImGui::SetNextItemWidth(-FLT_MIN);
        return pista ? ImGui::InputTextWithHint(id, pista, &texto, flags) : ImGui::InputText(id, &texto, flags);
    };
    // Steps of handing the whole text to a clicked box. In frame 1 the click stores Pedida; in
    // frame 2 the whole text is drawn, focus is requested and Enfocada is stored; in frame 3 the
    // focus arrives and Ninguna is stored. From then on the active ID alone keeps the box
    // editable. Enfocada is needed because in frame 3 the box is not yet active when the test
    // below runs, and it would fall back to the shortened text.
    enum Toma : int { Ninguna, Pedida, Enfocada };
    const ImGuiID clave = ImGui::GetID(id);
    // Derived from the box's own ID, so each box has its own step in the window's storage and the
    // entry does not use the key of the widget itself.
    const ImGuiID id_toma = ImHashStr("##toma", 0, clave);
    ImGuiStorage* memoria = ImGui::GetStateStorage();
    const int toma = memoria->GetInt(id_toma, Ninguna);
    const std::string_view visible = velto::parte_visible(valor, ImGui::GetFontSize());
    // The whole text is drawn when nothing was cut off, while the box is being edited, or during
    // the handover. A short text therefore takes this path in every frame and needs no handover.
    if (visible.size() == valor.size() || ImGui::GetActiveID() == clave || toma != Ninguna) {
        // The focus asked for applies in the next frame, when the box takes the whole text.
        if (toma == Pedida) ImGui::SetKeyboardFocusHere();
        // Moves the handover on by one step per frame: Pedida becomes Enfocada, and Enfocada
        // becomes Ninguna. If the focus never arrives, the box returns to its shortened view by
        // itself.
        memoria->SetInt(id_toma, toma == Pedida ? Enfocada : Ninguna);
        return dibujar(valor, 0);
    }
    // Works on a copy, so the shortened text can never be written back over valor. This path
    // always reports no change.
    std::string vista(visible);
    dibujar(vista, ImGuiInputTextFlags_ReadOnly);
    // On activation the toolkit loads the text it was given into its edit state, here only the
    // visible part. Giving up the activation lets the box start again later with the whole text;
    // otherwise an edit would work on the cut version.
    if (ImGui::IsItemActivated()) {
        ImGui::ClearActiveID();
        memoria->SetInt(id_toma, Pedida);
    }
    return false;
}

// A colour button with the toolkit's picker; the new colour as "#RRGGBB" when it changed.
std::optional<std::string> boton_color(const char* id, velto::ColorRgba actual) {
    // The picker works with floats from 0 to 1, so the bytes are scaled on the way in and back on
    // the way out. The alpha of the given colour is not kept: the result is built with 255.
    float rgb[3] = {static_cast<float>(actual.r) / 255.0f, static_cast<float>(actual.g) / 255.0f,
                    static_cast<float>(actual.b) / 255.0f};
    if (!ImGui::ColorEdit3(id, rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) return std::nullopt;
    // Rounds instead of truncating, so a channel that was not touched survives the round trip: 128
    // / 255 * 255 may come out as 127.99999, which would truncate to 127. The clamp keeps the
    // value within a byte.
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(std::lround(f * 255.0f), 0L, 255L)); };
    return hex_de_color(velto::ColorRgba{byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), 255});
}

// ---- pickers

void lista_tipos_campo(CampoFormulario& f, std::string& texto_opciones, SolicitudesPropiedades& cambios) {
    // The choice goes through elegir_tipo and is not assigned to f.tipo here, because a change of
    // kind also involves the text of the options box and the requests to the caller.
    for (std::size_t k = 0; k < kTiposEnLista.size(); ++k) {
        const TipoCampo tipo = kTiposEnLista[k];
        ImGui::PushID(static_cast<int>(k));
        const std::string texto(nombre_largo_tipo(tipo));
        if (ImGui::Selectable(texto.c_str(), f.tipo == tipo)) elegir_tipo(f, tipo, texto_opciones, cambios);
        ImGui::PopID();
    }
}

// The preset in use is looked up from the mask text, since the component is asked for no preset of
// its own. When the lookup finds none, actual is empty, compares unequal to every k, and no preset
// row is marked.
void lista_presets_mascara(CampoFormulario& f, SolicitudesPropiedades& cambios) {
    const std::optional<std::size_t> actual = preset_de_mascara(f.mascara);
    if (ImGui::Selectable(std::string(kSinMascara).c_str(), en_blanco(f.mascara))) {
        elegir_preset_mascara(f, std::nullopt, cambios);
    }
    for (std::size_t k = 0; k < presets_mascara.size(); ++k) {
        const PresetMascara& p = presets_mascara[k];
        ImGui::PushID(static_cast<int>(k));
        const std::string texto = fmt::format("{} ({})", p.nombre, p.mascara);
        if (ImGui::Selectable(texto.c_str(), actual == k)) elegir_preset_mascara(f, k, cambios);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(p.descripcion).c_str());
        ImGui::PopID();
    }
}

// An empty optional stands for "always visible", both when choosing it and when marking the first
// row. The candidates are pairs of column name and label.
void lista_columnas_condicion(CampoFormulario& f, const std::vector<std::pair<std::string, std::string>>& candidatas,
                              SolicitudesPropiedades& cambios) {
    if (ImGui::Selectable("Siempre visible", !f.visible_si_columna)) elegir_condicion(f, std::nullopt, cambios);
    for (std::size_t k = 0; k < candidatas.size(); ++k) {
        const auto& [columna, etiqueta] = candidatas[k];
        ImGui::PushID(static_cast<int>(k));
        // Only the text shown is shortened to its visible part. The mark and the choice use the
        // whole column name, so two long names that look alike in the list are still told apart.
        if (velto::seleccionable_entero("condicion",
                                        fmt::format("[{}] — {}", velto::parte_visible(columna, ImGui::GetFontSize()),
                                                    velto::parte_visible(etiqueta, ImGui::GetFontSize())),
                                        f.visible_si_columna == columna)) {
            elegir_condicion(f, columna, cambios);
        }
        ImGui::PopID();
    }
}

void rejilla_posicion_tamano(CampoFormulario& f, SolicitudesPropiedades& cambios) {
    if (!ImGui::BeginTable("##planca_prop_rejilla", 4, ImGuiTableFlags_SizingStretchProp)) return;
    struct Valor {
        const char* etiqueta;
        float* valor;
        float minimo;
        float maximo;
    };
    // Each row points straight at a member of f, so dragging edits the component in place. The
    // limits also hold for typed numbers because of AlwaysClamp: typing 50 as "Ancho" stores 160.
    const std::array<Valor, 4> valores = {{
        {"X:", &f.pos_x, 0.0f, 2400.0f},
        {"Y:", &f.pos_y, 0.0f, 4000.0f},
        {"Ancho:", &f.ancho_px, 160.0f, 1400.0f},
        {"Alto:", &f.alto_px, 46.0f, 600.0f},
    }};
    for (std::size_t k = 0; k < valores.size(); ++k) {
        // The four table columns hold two label and value pairs, so a new row starts at every even
        // k: X and Y share the first row, "Ancho" and "Alto" the second.
        if (k % 2 == 0) ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(valores[k].etiqueta);
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(-FLT_MIN);
        // All four controls are named "##valor"; the index keeps their IDs apart, without which
        // dragging one would be confused with the others.
        ImGui::PushID(static_cast<int>(k));
        if (ImGui::DragFloat("##valor", valores[k].valor, 2.0f, valores[k].minimo, valores[k].maximo, "%.0f",
                             ImGuiSliderFlags_AlwaysClamp)) {
            cambios.modificado = true;
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

// ---- the "Componente" tab

void pestana_componente(AppFormularios& app, const velto::PaletaSuite& paleta,
                        SolicitudesPropiedades& cambios) {
    auto& campos = app.proyecto.plantilla.campos;
    const std::size_t i = app.campo_seleccionado;
    // Covers an empty form as well as an index left past the end, so the access below is always
    // within range.
    if (i >= campos.size()) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted("Selecciona un componente del lienzo o agrega uno desde el Toolbox.");
        ImGui::PopTextWrapPos();
        return;
    }
    // A reference into the vector, used until the end of the function. Adding or removing
    // components while the panel is being drawn could leave it dangling.
    CampoFormulario& f = campos[i];
    velto::texto_estilo(fmt::format("Componente #{} • {}", i + 1, nombre_corto_tipo(f.tipo)), 13.0f,
                        EstiloFuente::Negrita, acento_texto(kAcentoPlanca, paleta.fondo_panel));
    ImGui::Dummy(ImVec2(0.0f, 4.0f));

    rotulo("Etiqueta visible:", paleta);
    if (caja("##planca_prop_etiqueta", f.etiqueta)) cambios.modificado = true;
    if (!es_decorativo(f.tipo)) {
        rotulo("Columna en tabla:", paleta);
        // The records table follows the name once the edit ends (the box left or Enter):
        // following every keystroke would leave a column for each prefix typed.
        if (caja("##planca_prop_columna", f.columna_destino)) cambios.modificado = true;
        // Asks about the item drawn last, so no other control may come between the column box and
        // this line.
        if (ImGui::IsItemDeactivatedAfterEdit()) cambios.sincronizar = true;
    } else {
        nota("Bloque visual: no genera columna en la tabla.", 10.5f, paleta);
    }

    rotulo("Tipo de control:", paleta);
    ImGui::SetNextItemWidth(ancho_lista());
    if (ImGui::BeginCombo("##planca_prop_tipo_studio", std::string(nombre_largo_tipo(f.tipo)).c_str())) {
        // A new kind is written to f during this call. The sections below test f.tipo again, so
        // they already follow the new kind in the same frame.
        lista_tipos_campo(f, app.texto_opciones, cambios);
        ImGui::EndCombo();
    }

    rotulo("Texto de ayuda / instrucción:", paleta);
    if (caja("##planca_prop_ayuda", f.ayuda)) cambios.modificado = true;

    if (!es_decorativo(f.tipo)) {
        rotulo("Valor por defecto:", paleta);
        if (caja("##planca_prop_defecto", f.valor_defecto)) cambios.modificado = true;
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        // The model stores whether duplicates are allowed while the box shows the opposite, so the
        // value is inverted on reading and again on writing: ticking "Único" stores
        // permitir_duplicado = false.
        bool unico = !f.permitir_duplicado;
        // These three switches change the rules a value is checked against, so they ask for
        // revalidation too. Texts such as the label, the help and the default value only mark the
        // document as modified.
        if (ImGui::Checkbox("Obligatorio", &f.obligatorio)) cambios.modificado = cambios.revalidar = true;
        ImGui::SameLine();
        if (ImGui::Checkbox("Único", &unico)) {
            f.permitir_duplicado = !unico;
            cambios.modificado = cambios.revalidar = true;
        }
        ImGui::SameLine();
        if (ImGui::Checkbox("MAYÚSCULAS", &f.forzar_mayusculas)) cambios.modificado = cambios.revalidar = true;
    }

    if (f.tipo == TipoCampo::TextoCorto || f.tipo == TipoCampo::FolioCodigo || f.tipo == TipoCampo::Telefono) {
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        velto::texto_estilo("Máscara de Captura Estricta", 12.0f, EstiloFuente::Negrita, paleta.texto);
        ImGui::SetNextItemWidth(ancho_lista());
        if (ImGui::BeginCombo("##planca_prop_preset_mascara", std::string(texto_combo_mascara(f.mascara)).c_str())) {
            lista_presets_mascara(f, cambios);
            ImGui::EndCombo();
        }
        rotulo("Patrón de máscara:", paleta);
        // Edits the same string that the preset picker sets, so there is no separate preset to
        // keep in step: in the next frame the picker's text is worked out from whatever was typed
        // here.
        if (caja("##planca_prop_mascara", f.mascara, "Ej. SER-AAA-999999 o SKU-999999")) {
            cambios.modificado = cambios.revalidar = true;
        }
        nota("Tokens: 9/# dígito • A letra • * alfanum. • ? visible • \\ literal", 10.0f, paleta);
        // The example is worked out from the current pattern in every frame, so it follows each
        // keystroke. A blank mask has no example to show.
        if (!en_blanco(f.mascara)) {
            velto::texto_estilo(fmt::format("Ejemplo válido: {}", planca::ejemplo_mascara(f.mascara)), 11.0f,
                                EstiloFuente::Normal, acento_texto(kAcentoPlanca, paleta.fondo_panel));
        }
        rotulo("Prefijo rápido (opcional):", paleta);
        // The box needs a plain string, so an absent prefix is edited as an empty one in a local
        // copy. The component is written only when the text changes, and prefijo_desde_texto
        // decides what is stored.
        std::string prefijo = f.patron_prefijo.value_or(std::string());
        if (caja("##planca_prop_prefijo", prefijo, "Ej. REQ-")) {
            f.patron_prefijo = prefijo_desde_texto(prefijo);
            cambios.modificado = cambios.revalidar = true;
        }
    }

    if (f.tipo == TipoCampo::Escala) {
        titulo("Configuración de Escala:", paleta);
        // The two shortcuts and the drag control below write the same escala_max. The drag control
        // reads it after them, so a click on "1 a 5" shows there in the same frame.
        if (seleccionable("1 a 5", f.escala_max == 5)) {
            f.escala_max = 5;
            cambios.modificado = cambios.revalidar = true;
        }
        ImGui::SameLine();
        if (seleccionable("1 a 10 (NPS)", f.escala_max == 10)) {
            f.escala_max = 10;
            cambios.modificado = cambios.revalidar = true;
        }
        ImGui::SameLine();
        int tope = escala_tope(f.escala_max);
        ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 60.0f));
        // The speed of 0.25 means about four pixels of mouse travel per step, so going from 5 to 7
        // takes about eight. The clamp below also guarantees that the narrowing to a byte receives
        // 2 to 10.
        if (ImGui::DragInt("##planca_prop_escala", &tope, 0.25f, 2, 10, "Máx: %d", ImGuiSliderFlags_AlwaysClamp)) {
            f.escala_max = static_cast<std::uint8_t>(std::clamp(tope, 2, 10));
            cambios.modificado = cambios.revalidar = true;
        }
    }

    if (f.tipo == TipoCampo::Numero || f.tipo == TipoCampo::Moneda) {
        // Draws one limit and stores it as soon as its text changes. The text is rebuilt from the
        // number in every frame, but while the box is active the toolkit keeps its own typed text,
        // so a half-written "1." is not replaced under the user's cursor.
        auto limite = [&](const char* rotulo_limite, const char* id, std::optional<double>& valor) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(rotulo_limite);
            ImGui::SameLine();
            std::string texto = texto_limite(valor);
            ImGui::SetNextItemWidth(68.0f);
            if (ImGui::InputText(id, &texto)) {
                valor = leer_limite(texto);
                cambios.modificado = cambios.revalidar = true;
            }
        };
        limite("Mín:", "##planca_prop_min", f.min_valor);
        ImGui::SameLine();
        limite("Máx:", "##planca_prop_max", f.max_valor);
    }

    if (f.tipo == TipoCampo::ListaOpciones || f.tipo == TipoCampo::SeleccionMultiple) {
        rotulo("Opciones (una por renglón):", paleta);
        // The box edits the raw text kept in the application, and f.opciones is derived from it
        // again at each change. This function never fills that text from f.opciones, so it must
        // already belong to the selected component when the panel is drawn; otherwise the first
        // edit would give this component another one's options.
        if (caja("##planca_prop_opciones", app.texto_opciones, nullptr,
                 ImVec2(ancho_lista(), ImGui::GetTextLineHeight() * 4.0f + 8.0f))) {
            f.opciones = opciones_desde_texto(app.texto_opciones);
            cambios.modificado = cambios.revalidar = true;
        }
    }

    separador();
    titulo("Visibilidad Condicional y Cálculo", paleta);
    rotulo("Mostrar este componente solo si:", paleta);
    // A condition whose column name is blank is shown the same way as no condition at all.
    const std::string vista = f.visible_si_columna && !en_blanco(*f.visible_si_columna) ? *f.visible_si_columna
                                                                                         : std::string("Siempre visible");
    ImGui::SetNextItemWidth(ancho_lista());
    if (velto::combo_entero("##planca_prop_cond_col", vista)) {
        // The candidate columns are gathered only while the list is open, so a closed picker costs
        // nothing however many components the form has.
        lista_columnas_condicion(f, columnas_para_visibilidad(campos, i), cambios);
        ImGui::EndCombo();
    }
    // The value belongs to the condition, so its box appears only when a column is set. Changing
    // it alters which components are shown, hence the revalidation.
    if (f.visible_si_columna) {
        rotulo("Cuando su valor sea (o vacío = cualquiera):", paleta);
        if (caja("##planca_prop_cond_valor", f.visible_si_valor, "Ej. true  o  Sí|Urgente  (separa con |)")) {
            cambios.modificado = cambios.revalidar = true;
        }
    }
    // Only short text, number and currency offer a formula. It is edited as plain text and not
    // checked here; each keystroke asks for a revalidation.
    if (f.tipo == TipoCampo::TextoCorto || f.tipo == TipoCampo::Numero || f.tipo == TipoCampo::Moneda) {
        rotulo("Fórmula automática fx (opcional):", paleta);
        if (caja("##planca_prop_formula", f.formula_calculo, "Ej. [Cantidad] * [Precio]")) {
            cambios.modificado = cambios.revalidar = true;
        }
        nota("Usa [Columna] con + - * / ( ). Bloquea captura manual.", 10.0f, paleta);
    }

    separador();
    titulo("Tamaño, Posición y Acento", paleta);
    // Keeps the column span in step with the switch: 3 when full width, 1 otherwise. An earlier
    // span is not remembered, so a component spanning 2 that is ticked and then unticked ends up
    // with 1.
    if (ImGui::Checkbox("Ancho completo en cuadrícula", &f.ancho_completo)) {
        f.ancho_cols = f.ancho_completo ? 3 : 1;
        cambios.modificado = true;
    }
    rejilla_posicion_tamano(f, cambios);
    // The tick is not stored: it reflects whether the component has a colour at all. Ticking
    // copies the form's accent as a starting point, so nothing jumps at first, but later changes
    // of the form's accent no longer reach this copy. Unticking discards the colour.
    bool propio = f.color_acento_campo.has_value();
    if (ImGui::Checkbox("Color propio:", &propio)) {
        if (propio) {
            f.color_acento_campo = app.proyecto.plantilla.visual.color_acento_hex;
        } else {
            f.color_acento_campo.reset();
        }
        cambios.modificado = true;
    }
    // Tested after the checkbox has acted, so the colour button appears or goes in the same frame
    // as the tick, and the optional is never read while empty.
    if (f.color_acento_campo) {
        ImGui::SameLine();
        if (auto hex = boton_color("##planca_prop_color", color_desde_hex(*f.color_acento_campo, kAcentoPlanca))) {
            f.color_acento_campo = std::move(*hex);
            cambios.modificado = true;
        }
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo(*f.color_acento_campo, 10.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
}

// ---- the "Formulario y Estilo" tab

void tarjeta_tema(AppFormularios& app, const planca::TemaVisualForm& tema, bool actual,
                  const velto::PaletaSuite& paleta, SolicitudesPropiedades& cambios) {
    planca::ConfigVisualForm& v = app.proyecto.plantilla.visual;
    const velto::ColorRgba acento = color_desde_hex(tema.acento, paleta.acento);
    // The theme in use is told apart by its frame alone: a faint tint of its own accent and a
    // thicker border in that accent. The other cards take the colours of the panel.
    velto::MarcoTarjeta m;
    m.radio = 6.0f;
    m.margen_interior = 8.0f;
    m.margen_vertical = 5.0f;
    m.relleno = actual ? escalar_color(acento, 0.16f) : paleta.fondo_control;
    m.color_borde = actual ? acento : paleta.borde;
    m.grosor_borde = actual ? 1.5f : 1.0f;
    // Leaves 18 pixels free at the right but never goes below 160: with 300 available the card
    // asks for 282. The height of 0 leaves it to the content.
    velto::comenzar_marco(m, ImVec2(std::max(ImGui::GetContentRegionAvail().x - 18.0f, 160.0f), 0.0f));
    ImDrawList* lista = ImGui::GetWindowDrawList();
    const std::array<velto::ColorRgba, 4> muestras = {
        color_desde_hex(tema.fondo, paleta.fondo_base), color_desde_hex(tema.tarjeta, paleta.fondo_tarjeta), acento,
        color_desde_hex(tema.texto, paleta.texto)};
    // The height of a line of the name's font, used to centre the 12-pixel swatches on the text: a
    // line of 16 moves them down by 2.
    const float alto = velto::medir_texto("Ag", 11.5f, EstiloFuente::Negrita).y;
    for (const velto::ColorRgba c : muestras) {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const ImVec2 a(p.x, p.y + (alto - 12.0f) * 0.5f);
        lista->AddRectFilled(a, ImVec2(a.x + 12.0f, a.y + 12.0f), c.u32(), 3.0f);
        // Drawing into the list does not move the cursor, so this reserves the swatch's place.
        // With the gap of 4, a new swatch starts every 16 pixels, and the last SameLine puts the
        // theme's name on the same row.
        ImGui::Dummy(ImVec2(12.0f, alto));
        ImGui::SameLine(0.0f, 4.0f);
    }
    velto::texto_estilo(tema.nombre, 11.5f, EstiloFuente::Negrita, paleta.texto, false);
    const velto::RectMarco r = velto::terminar_marco();
    // The whole card takes the click.
    const ImVec2 despues = ImGui::GetCursorScreenPos();
    // The card's size is known only once its frame is closed, so the click area is laid over it
    // afterwards: the cursor goes back to the corner and an invisible button covers the whole
    // rectangle.
    ImGui::SetCursorScreenPos(r.min);
    // Every card uses the same button name, so the theme's id has to make it unique.
    ImGui::PushID(tema.id.c_str());
    if (ImGui::InvisibleButton("##planca_tema", ImVec2(r.max.x - r.min.x, r.max.y - r.min.y))) {
        v.aplicar_tema(tema);
        cambios.modificado = true;
    }
    ImGui::PopID();
    // Undoes the advance made by the button, so the next card starts where the frame left the
    // cursor.
    ImGui::SetCursorScreenPos(despues);
}

// Edits the template in place. Everything on this tab only marks the document as modified: none of
// it asks for column synchronisation or revalidation, unlike the component tab.
void pestana_formulario(AppFormularios& app, const velto::PaletaSuite& paleta,
                        SolicitudesPropiedades& cambios) {
    planca::PlantillaFormulario& p = app.proyecto.plantilla;
    planca::ConfigVisualForm& v = p.visual;
    titulo("Metadatos del Formulario", paleta);
    rotulo("Nombre:", paleta);
    if (caja("##planca_form_nombre", p.nombre)) cambios.modificado = true;
    rotulo("Categoría / División:", paleta);
    if (caja("##planca_form_categoria", p.categoria)) cambios.modificado = true;
    rotulo("Descripción:", paleta);
    if (caja("##planca_form_descripcion", p.descripcion, nullptr,
             ImVec2(ancho_lista(), ImGui::GetTextLineHeight() * 2.0f + 8.0f))) {
        cambios.modificado = true;
    }
    rotulo("Texto del botón enviar:", paleta);
    if (caja("##planca_form_boton", v.texto_boton_enviar)) cambios.modificado = true;
    if (ImGui::Checkbox("Mostrar barra de avance de captura", &v.mostrar_barra_progreso)) cambios.modificado = true;

    separador();
    titulo("Temas Velto (Estilo Visual)", paleta);
    nota("Aplica una paleta corporativa con vista previa para Captura y HTML:", 10.5f, paleta);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // Looked up once before the cards are drawn, so after a click the highlight moves to the new
    // theme in the next frame. With no match the optional is empty and no card is highlighted.
    const std::optional<std::size_t> actual = tema_actual(v.tema_id);
    for (std::size_t k = 0; k < planca::TEMAS_VISUALES_FORM.size(); ++k) {
        tarjeta_tema(app, planca::TEMAS_VISUALES_FORM[k], actual == k, paleta, cambios);
    }

    separador();
    titulo("Colores Personalizados", paleta);
    struct FilaColor {
        const char* nombre;
        std::string* campo;
        velto::ColorRgba defecto;
    };
    // Pairs each label with a pointer to the string it edits and the panel colour handed over as
    // its default. The pointers lead into the live template, so writing through them changes the
    // form directly.
    const std::array<FilaColor, 4> filas = {{
        {"Color de acento / botones:", &v.color_acento_hex, paleta.acento},
        {"Fondo del formulario:", &v.color_fondo_hex, paleta.fondo_base},
        {"Fondo de tarjetas:", &v.color_tarjeta_hex, paleta.fondo_tarjeta},
        {"Color de texto principal:", &v.color_texto_hex, paleta.texto},
    }};
    for (std::size_t k = 0; k < filas.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        // The button writes only the string of its own row and leaves tema_id alone. The index
        // pushed above separates the four buttons, which share one name.
        if (auto hex = boton_color("##planca_form_color", color_desde_hex(*filas[k].campo, filas[k].defecto))) {
            *filas[k].campo = std::move(*hex);
            cambios.modificado = true;
        }
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo(filas[k].nombre, 11.5f, EstiloFuente::Normal, paleta.texto, false);
        ImGui::SameLine();
        // Printed after the button has acted, so the code shown is already the new one in the
        // frame of the change.
        velto::texto_estilo(*filas[k].campo, 10.5f, EstiloFuente::Normal, paleta.texto_suave, false);
    }
}

}  // namespace

// Draws the tab selector and the chosen page, and returns the requests gathered on the way. They
// start out fresh in each call, so the caller has to carry them out at once: a request dropped in
// one frame is not repeated in the next.
SolicitudesPropiedades panel_propiedades(AppFormularios& app, const velto::PaletaSuite& paleta) {
    ImGui::PushStyleColor(ImGuiCol_Text, paleta.texto.vec4());
    // The page is changed before the branch below reads it, so a click shows the new tab in the
    // same frame. The choice lives in the application and so outlasts the call.
    if (seleccionable("Componente", app.pagina_panel_diseno == 0)) app.pagina_panel_diseno = 0;
    ImGui::SameLine();
    if (seleccionable("Formulario y Estilo", app.pagina_panel_diseno == 1)) app.pagina_panel_diseno = 1;
    separador();
    SolicitudesPropiedades cambios;
    // The child region takes the remaining space and scrolls on its own, which keeps the tab
    // selector in view. Its EndChild must be reached whatever BeginChild returns, so no early
    // return may be added in between; the pages themselves may return early.
    ImGui::BeginChild("##planca_propiedades", ImVec2(0.0f, 0.0f), false);
    // Any value other than 1 shows the component tab, so an unexpected page number still draws
    // something.
    if (app.pagina_panel_diseno == 1) {
        pestana_formulario(app, paleta, cambios);
    } else {
        pestana_componente(app, paleta, cambios);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return cambios;
}

}  // namespace planca_ui
