// The card of one field in the capture view: a section heading, a note, or a framed field
// with its header row, the widget of its kind editing the working record, and the feedback
// line (its error, the calculated-field note or its help).
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "comunes.hpp"
#include "tabro_core/texto.hpp"
#include "ui/vistas.hpp"
#include "velto_planca_core/mascaras.hpp"
#include "velto_ui_common/etiquetas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace planca_ui {

namespace {

using planca::CampoFormulario;
using planca::TipoCampo;
using velto::EstiloFuente;

using detalle::en_blanco;

// The box's edit callback of a field that forces capitals: the whole text in upper case,
// the caret kept at the same character.
int a_mayusculas_al_editar(ImGuiInputTextCallbackData* datos) {
    if (datos->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
    const std::string_view texto(datos->Buf, static_cast<std::size_t>(datos->BufTextLen));
    const std::string mayusculas = tabro::a_mayusculas(texto);
    // Text already in capitals is left alone, which also keeps the caret and the selection as they
    // are.
    if (mayusculas == texto) return 0;
    // CursorPos counts bytes, and upper-casing may change how many bytes a character takes, so the
    // caret is carried over as a character index. It has to be worked out before DeleteChars,
    // because texto is a view of the very buffer that is about to be rewritten.
    const std::size_t caracter = tabro::caracter_de_byte(texto, static_cast<std::size_t>(datos->CursorPos));
    datos->DeleteChars(0, datos->BufTextLen);
    datos->InsertChars(0, mayusculas.data(), mayusculas.data() + mayusculas.size());
    datos->CursorPos = static_cast<int>(tabro::byte_de_caracter(mayusculas, caracter));
    // The old selection offsets belong to the replaced text, so the selection is collapsed onto
    // the caret.
    datos->SelectionStart = datos->SelectionEnd = datos->CursorPos;
    return 0;
}

// Returns true in the frame in which the text was edited. The edit flag and the callback go
// together: without forced capitals neither is passed.
bool caja_texto(const char* id, const char* pista, std::string& valor, float ancho, bool mayusculas) {
    ImGui::SetNextItemWidth(ancho);
    const ImGuiInputTextFlags flags = mayusculas ? ImGuiInputTextFlags_CallbackEdit : 0;
    return ImGui::InputTextWithHint(id, pista, &valor, flags, mayusculas ? a_mayusculas_al_editar : nullptr);
}

// The mask comes before the kind: a Moneda field with a mask shows the mask's example, not "0.00".
// Kinds without a case get an empty hint.
std::string pista_de(const CampoFormulario& campo) {
    if (!en_blanco(campo.mascara)) return "Ej. " + planca::ejemplo_mascara(campo.mascara);
    switch (campo.tipo) {
        case TipoCampo::Numero: return "0";
        case TipoCampo::Moneda: return "0.00";
        case TipoCampo::Correo: return "nombre@empresa.com";
        case TipoCampo::Telefono: return "(331) 555-0192";
        default: return {};
    }
}

// The font size of 9.5 and the side margin of 5 are repeated in ancho_chip, which has to foresee
// the width before the chip is drawn; change them together.
void chip(std::string_view texto, velto::ColorRgba acento) {
    velto::MarcoTarjeta m;
    m.relleno = escalar_color(acento, 0.15f);
    m.grosor_borde = 0.0f;
    m.radio = 4.0f;
    m.margen_interior = 5.0f;
    m.margen_vertical = 1.0f;
    velto::comenzar_marco(m);
    velto::texto_estilo(texto, 9.5f, EstiloFuente::Normal, acento, false);
    velto::terminar_marco();
}

// A note under a field, wrapped at its blanks only, so that a number in it ("7.0000000004")
// is never split across lines as the toolkit's wrap, which breaks after a point, would.
// A text past a few screens' lines is drawn by its visible part as any long text.
void nota_bajo_campo(std::string_view texto, float tam, velto::ColorRgba color, float ancho) {
    constexpr std::size_t kLargoParrafo = 4096;
    if (texto.size() > kLargoParrafo) {
        // The wrap position is an x inside the window, not a width, hence the cursor's x plus the
        // width.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ancho);
        velto::texto_estilo(texto, tam, velto::EstiloFuente::Normal, color);
        ImGui::PopTextWrapPos();
        return;
    }
    velto::TramoRico tramo;
    tramo.texto = std::string(texto);
    tramo.tam = tam;
    tramo.color = color;
    // The paragraph takes a list of runs; a note is a list of one, so the whole text shares one
    // size and colour.
    velto::parrafo_rico(std::span(&tramo, 1), ancho);
}

// Text width at the chip's own font size plus its margin of 5 on both sides: a text 40 px wide
// gives 50.
float ancho_chip(std::string_view texto) { return velto::medir_texto(texto, 9.5f).x + 10.0f; }

bool boton_con_ayuda(const char* etiqueta, const char* ayuda) {
    const bool clic = ImGui::Button(etiqueta);
    // Refers to the last item drawn, so it must directly follow the button. The "%s" keeps a
    // percent sign in the help text from being read as a format.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ayuda);
    return clic;
}

// The widget of the field's kind; true when it changed the text. `valor` is none when the
// record has no text for the field: text boxes are then left out, the rest write nothing.
bool widget_campo(AppFormularios& app, const PaletaCaptura& pc, velto::ColorRgba acento, std::size_t indice,
                  const CampoFormulario& campo, std::string* valor, float v) {
    // Read by the kinds that are drawn even without a text in the record, which then look empty.
    // It is never written: each assignment below sits behind a test of valor.
    std::string vacio;
    std::string& texto = valor ? *valor : vacio;
    const bool mascara = !en_blanco(campo.mascara);
    const std::string pista = pista_de(campo);
    bool cambio = false;
    switch (campo.tipo) {
        case TipoCampo::TextoLargo: {
            if (!valor) break;
            const ImGuiInputTextFlags flags = campo.forzar_mayusculas ? ImGuiInputTextFlags_CallbackEdit : 0;
            cambio = ImGui::InputTextMultiline("##texto_largo", valor, ImVec2(v, 62.0f), flags,
                                               campo.forzar_mayusculas ? a_mayusculas_al_editar : nullptr);
            break;
        }
        case TipoCampo::Fecha: {
            if (!valor) break;
            // Leaves 62 px for the spacing and the "Hoy" button, with a minimum of 110: v = 300
            // gives a box of 238.
            cambio = caja_texto("##fecha", "YYYY-MM-DD", *valor, std::max(v - 62.0f, 110.0f), false);
            ImGui::SameLine();
            if (ImGui::Button("Hoy")) {
                *valor = fecha_hoy_iso();
                cambio = true;
            }
            break;
        }
        case TipoCampo::ListaOpciones: {
            ImGui::PushID("planca_combo");
            ImGui::PushID(static_cast<int>(indice));
            ImGui::SetNextItemWidth(v);
            // The closed box shows the record's text even when it is not among the options, so a
            // value from an older list of options stays visible until another is picked.
            if (velto::combo_entero("##lista", texto.empty() ? std::string_view("-- Seleccionar opción --")
                                                             : velto::parte_visible(texto, ImGui::GetFontSize()))) {
                for (std::size_t k = 0; k < campo.opciones.size(); ++k) {
                    ImGui::PushID(static_cast<int>(k));
                    // Selection compares the full texts, not the visible parts, so two long
                    // options that differ only past the cut are not confused. The widget's name is
                    // the same for all options; the index pushed above tells them apart, even when
                    // two have equal texts.
                    if (velto::seleccionable_entero("opcion", velto::parte_visible(campo.opciones[k], ImGui::GetFontSize()),
                                                    campo.opciones[k] == texto) &&
                        valor) {
                        *valor = campo.opciones[k];
                        cambio = true;
                    }
                    ImGui::PopID();
                }
                // Belongs inside the if: EndCombo may only be called when the combo was open. The
                // two PopID after it run in both cases, matching the two pushes.
                ImGui::EndCombo();
            }
            ImGui::PopID();
            ImGui::PopID();
            break;
        }
        case TipoCampo::Casilla: {
            bool marcada = casilla_marcada(texto);
            // Captions on the form's own card colour, whatever the window's theme.
            ImGui::PushStyleColor(ImGuiCol_Text, pc.texto.vec4());
            // The caption changes with the state, but the ID after "###" does not, so a click does
            // not turn it into another widget. A click stores "true" or "false"; until then the
            // record's text is left as it was, even if blank.
            if (ImGui::Checkbox(marcada ? "Sí / Confirmado###casilla" : "No###casilla", &marcada) && valor) {
                *valor = marcada ? "true" : "false";
                cambio = true;
            }
            ImGui::PopStyleColor();
            break;
        }
        case TipoCampo::FolioCodigo: {
            if (!valor) break;
            // Room for the buttons at the right: 142 with "Sugerir" and "Formato", 78 with
            // "Sugerir" alone. For v = 400 the box is 258 or 322 wide, and never under 100.
            const float r = mascara ? 142.0f : 78.0f;
            cambio = caja_texto("##folio", pista.c_str(), *valor, std::max(v - r, 100.0f), campo.forzar_mayusculas);
            ImGui::SameLine();
            if (boton_con_ayuda("Sugerir", "Generar siguiente código/folio único")) {
                // When no folio comes back, the text stays and no change is reported.
                if (auto folio = app.proyecto.siguiente_folio(indice, app.proyecto.registros)) {
                    *valor = std::move(*folio);
                    cambio = true;
                }
            }
            if (mascara) {
                ImGui::SameLine();
                // The mask is applied on this click only; the text box above accepts text that
                // does not fit it.
                if (boton_con_ayuda("Formato", "Aplicar formato automático de máscara")) {
                    *valor = planca::ajustar_a_mascara(*valor, campo.mascara, campo.forzar_mayusculas);
                    cambio = true;
                }
            }
            break;
        }
        case TipoCampo::Escala: {
            const int tope = escala_tope(campo.escala_max);
            // None when the text gives no choice; then no number is highlighted and the clear
            // button is not drawn. It is read before the buttons, so a click shows its effect in
            // the next frame.
            const std::optional<int> eleccion = escala_eleccion(texto);
            // Takes the right limit in screen coordinates. Before each item, siguiente is told the
            // width it will need, so that a row that is full can break.
            velto::FilaEnvuelta fila(ImGui::GetCursorScreenPos().x + v);
            for (int n = 1; n <= tope; ++n) {
                // Must match the width given to the number's button below, or the row would break
                // too early or too late.
                fila.siguiente(28.0f);
                const bool elegido = eleccion == n;
                ImGui::PushID(n);
                ImGui::PushStyleColor(ImGuiCol_Button, (elegido ? acento : pc.fondo).vec4());
                ImGui::PushStyleColor(ImGuiCol_Text, (elegido ? color_texto_sobre(acento) : pc.texto).vec4());
                ImGui::PushStyleColor(ImGuiCol_Border, escalar_color(acento, 0.5f).vec4());
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
                ImGui::PushFont(velto::fuente_suite(ImGui::GetFontSize(), EstiloFuente::Negrita));
                const std::string numero = std::to_string(n);
                if (ImGui::Button(numero.c_str(), ImVec2(28.0f, 26.0f)) && valor) {
                    *valor = numero;
                    cambio = true;
                }
                ImGui::PopFont();
                ImGui::PopStyleVar();
                ImGui::PopStyleColor(3);
                ImGui::PopID();
            }
            if (eleccion) {
                // The width a Button takes: its text plus the frame padding on both sides.
                fila.siguiente(ImGui::CalcTextSize("×").x + 2.0f * ImGui::GetStyle().FramePadding.x);
                if (boton_con_ayuda("×", "Limpiar selección") && valor) {
                    valor->clear();
                    cambio = true;
                }
            }
            break;
        }
        case TipoCampo::SeleccionMultiple: {
            // Indexed in step with campo.opciones, and worked out once from the text as it was
            // before any click in this frame.
            const std::vector<bool> marcadas = opciones_marcadas(campo.opciones, texto);
            velto::FilaEnvuelta fila(ImGui::GetCursorScreenPos().x + v);
            ImGui::PushStyleColor(ImGuiCol_Text, pc.texto.vec4());
            for (std::size_t k = 0; k < campo.opciones.size(); ++k) {
                const std::string_view opcion = velto::parte_visible(campo.opciones[k], ImGui::GetFontSize());
                // What a checkbox with a caption takes: the square, the inner spacing and the
                // text. Only the visible part is measured, since that is what is drawn.
                fila.siguiente(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                               ImGui::CalcTextSize(opcion.data(), opcion.data() + opcion.size()).x);
                // A vector<bool> has no bool whose address could be passed, so the widget works on
                // a local copy. The copy then holds the new state that alternar_opcion needs.
                bool marcada = marcadas[k];
                ImGui::PushID(static_cast<int>(k));
                if (velto::casilla_entera("opcion", opcion, &marcada) && valor) {
                    *valor = alternar_opcion(campo.opciones, *valor, k, marcada);
                    cambio = true;
                }
                ImGui::PopID();
            }
            ImGui::PopStyleColor();
            break;
        }
        // The card draws these two by itself and returns before it gets here; the case keeps them
        // from falling into the text box of default.
        case TipoCampo::Seccion:
        case TipoCampo::NotaInformativa: break;
        default: {
            if (!valor) break;
            // A calculated field takes its value from the formula only.
            const bool calculado = !en_blanco(campo.formula_calculo);
            // A calculated field gets no "Formato" button, as that would write over the formula's
            // value. Its box then takes the full width: for v = 300 it is 300 wide, against 232
            // with the button beside it.
            const bool con_formato = mascara && !calculado;
            ImGui::BeginDisabled(calculado);
            cambio = caja_texto("##texto", pista.c_str(), *valor, con_formato ? std::max(v - 68.0f, 100.0f) : v,
                                campo.forzar_mayusculas);
            ImGui::EndDisabled();
            if (con_formato) {
                ImGui::SameLine();
                if (boton_con_ayuda("Formato", "Ajustar caracteres a la máscara")) {
                    *valor = planca::ajustar_a_mascara(*valor, campo.mascara, campo.forzar_mayusculas);
                    cambio = true;
                }
            }
            break;
        }
    }
    return cambio;
}

}  // namespace

// Returns true when the widget changed the record's text, and only then; headings and notes hold
// no value and return false. It does not validate: the caller turns the result into a request.
// Each early return has its own PopID to match the push at the top.
bool tarjeta_campo_captura(AppFormularios& app, const PaletaCaptura& pc, std::size_t indice,
                           const CampoFormulario& campo, float ancho) {
    const velto::ColorRgba acento = acento_de_campo(campo, pc);
    // Widget names such as "##texto" repeat from card to card; the field's index keeps them apart.
    ImGui::PushID(static_cast<int>(indice));
    if (campo.tipo == TipoCampo::Seccion) {
        // The card's width less its margin of 4 on both sides.
        const float interior = ancho - 8.0f;
        velto::MarcoTarjeta m;
        m.relleno = velto::kTransparente;
        m.grosor_borde = 0.0f;
        m.margen_interior = 4.0f;
        velto::comenzar_marco(m, ImVec2(ancho, 0.0f));
        velto::texto_estilo(campo.etiqueta, 14.0f, EstiloFuente::Negrita, acento);
        if (!en_blanco(campo.ayuda)) velto::texto_estilo(campo.ayuda, 11.0f, EstiloFuente::Normal, pc.texto_suave);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddLine(p, ImVec2(p.x + interior, p.y), acento.u32(), 1.5f);
        // Lines drawn through the draw list take up no layout space, so the Dummy reserves it and
        // keeps the frame around the rule.
        ImGui::Dummy(ImVec2(interior, 2.0f));
        velto::terminar_marco();
        ImGui::PopID();
        return false;
    }
    if (campo.tipo == TipoCampo::NotaInformativa) {
        velto::MarcoTarjeta m;
        m.relleno = escalar_color(acento, 0.11f);
        m.color_borde = escalar_color(acento, 0.65f);
        m.margen_interior = 10.0f;
        m.radio = 7.0f;
        velto::comenzar_marco(m, ImVec2(ancho, 0.0f));
        // Has no height but sets the width, so a short note still fills its card: the 20 taken off
        // is the margin of 10 on both sides.
        ImGui::Dummy(ImVec2(std::max(ancho - 20.0f, 120.0f), 0.0f));
        velto::texto_estilo(campo.etiqueta, 12.5f, EstiloFuente::Negrita, pc.texto);
        if (!en_blanco(campo.ayuda)) velto::texto_estilo(campo.ayuda, 11.5f, EstiloFuente::Normal, pc.texto_suave);
        velto::terminar_marco();
        ImGui::PopID();
        return false;
    }

    // The record can be shorter than the field list; the null pointer then reaches widget_campo,
    // which writes nothing for it.
    std::string* valor = indice < app.registro_actual.size() ? &app.registro_actual[indice] : nullptr;
    // The result of the last validation. An edit made further down is not judged in this card, so
    // the message can lag behind the text until the caller has revalidated.
    const std::optional<std::string_view> error = app.validacion_actual.error_de_campo(indice);
    // A blank field with an error stays quiet until mostrar_errores is set, so a new form does not
    // open all in red; once it holds text, its error shows at once. When this is true error has a
    // value, which the feedback line below relies on.
    const bool muestra_error = error && (app.mostrar_errores || (valor && !en_blanco(*valor)));
    velto::MarcoTarjeta m;
    m.relleno = pc.tarjeta;
    m.color_borde = muestra_error ? velto::kRojoSuite : pc.borde;
    m.margen_interior = 10.0f;
    m.radio = 7.0f;
    velto::comenzar_marco(m, ImVec2(ancho, 0.0f));
    // Width inside the margins: a card of 300 gives 280. The Dummy that follows stretches the
    // frame to it even when the contents are narrow.
    const float interior = std::max(ancho - 20.0f, 130.0f);
    ImGui::Dummy(ImVec2(interior, 0.0f));

    // Header row, wrapping inside the card: a long label breaks into lines, and the column
    // name and the chips go to the next line when they no longer fit beside it.
    velto::FilaEnvuelta cabecera(ImGui::GetCursorScreenPos().x + interior);
    // The label asks for no width because it wraps by itself at the position pushed below; only
    // the items after it are moved to a new line when they do not fit.
    cabecera.siguiente(0.0f);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + interior);
    // Only what the card can show of a long label is copied to add the mark.
    const std::string_view etiqueta = velto::parte_visible(campo.etiqueta, 12.5f);
    // Both branches become a view. The marked copy is a temporary that lives until the call ends,
    // so it must not be kept in a variable of that type.
    velto::texto_estilo(campo.obligatorio ? fmt::format("{} *", etiqueta) : etiqueta, 12.5f, EstiloFuente::Negrita,
                        pc.texto);
    ImGui::PopTextWrapPos();
    if (!en_blanco(campo.columna_destino)) {
        const std::string columna = fmt::format("[{}]", velto::parte_visible(campo.columna_destino, 10.0f));
        // Measured on the same text and at the same size as it is drawn with; a difference would
        // make the row break in the wrong place.
        cabecera.siguiente(velto::medir_texto(columna, 10.0f).x);
        velto::texto_estilo(columna, 10.0f, EstiloFuente::Normal, pc.texto_suave, false);
    }
    if (!en_blanco(campo.mascara)) {
        cabecera.siguiente(ancho_chip(campo.mascara));
        chip(campo.mascara, acento);
    }
    if (!en_blanco(campo.formula_calculo)) {
        cabecera.siguiente(ancho_chip("fx auto"));
        chip("fx auto", acento);
    }

    // A card of 300 has an interior of 280 and a widget of 276; the widget never gets less than
    // 120.
    const float v = std::max(interior - 4.0f, 120.0f);
    const bool cambio = widget_campo(app, pc, acento, indice, campo, valor, v);

    // One line at most, by precedence: the error, then the note on the calculation, then the help.
    // Help on a calculated field is therefore not shown.
    if (muestra_error) {
        nota_bajo_campo(*error, 11.0f, velto::kRojoSuite, interior);
    } else if (!en_blanco(campo.formula_calculo)) {
        nota_bajo_campo(
            fmt::format("Calculado automáticamente: {}", velto::parte_visible(campo.formula_calculo, 10.5f)), 10.5f,
            acento_texto(acento, pc.tarjeta), interior);
    } else if (!en_blanco(campo.ayuda)) {
        nota_bajo_campo(campo.ayuda, 10.5f, pc.texto_suave, interior);
    }
    velto::terminar_marco();
    ImGui::PopID();
    return cambio;
}

}  // namespace planca_ui
