// The function signature hint under the formula editors: the call open at the cursor with
// its parameters, the current one marked and described, and name completions.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "tabro_core/texto.hpp"
#include "tabro_engine/catalogo.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

constexpr float kTamMono = 12.5f;

// One piece of the signature row, on the line of the previous one.
void trozo(std::string_view texto, velto::EstiloFuente estilo, velto::ColorRgba color, bool primero) {
    // No spacing, so that the pieces read as one text. The first piece skips it, or it would join
    // whatever was drawn before.
    if (!primero) ImGui::SameLine(0.0f, 0.0f);
    velto::texto_estilo(texto, kTamMono, estilo, color, false);
}

}  // namespace

// Replaces the word that ends at the cursor with the name and an opening parenthesis, keeping what
// follows. Positions count characters and become bytes just for cutting, so accented letters are
// not split. For "=SUM+1", cursor 4, word "SUM" and name "SUMA", the start is 4 - 3 = 1 and the
// result is "=SUMA(+1".
std::string completar_funcion(std::string_view formula, std::size_t cursor, std::string_view palabra,
                              std::string_view nombre) {
    const std::size_t c = std::min(cursor, tabro::contar_caracteres(formula));
    const std::size_t k = tabro::contar_caracteres(palabra);
    // Unsigned subtraction would wrap if the word were longer than the text before the cursor; the
    // start is then 0.
    const std::size_t inicio = c > k ? c - k : 0;
    std::string r(formula.substr(0, tabro::byte_de_caracter(formula, inicio)));
    r += nombre;
    r += '(';
    r += formula.substr(tabro::byte_de_caracter(formula, c));
    return r;
}

void mostrar_ayuda_firma_funcion(std::string& formula, std::optional<std::size_t> cursor,
                                 const velto::PaletaSuite& paleta) {
    // Without a known cursor the hint works as if it were at the end of the formula.
    const std::size_t posicion = cursor.value_or(tabro::contar_caracteres(formula));
    const std::optional<tabro::ContextoCursor> ctx = tabro::funcion_activa_en_cursor(formula, posicion);
    if (!ctx) return;
    // Completions need a word already begun, since that is what completar_funcion replaces.
    const bool con_sugerencias = !ctx->sugerencias.empty() && !ctx->palabra_actual.empty();
    // Leaving here, before the frame is opened, avoids an empty box and keeps its begin and end
    // calls paired.
    if (ctx->entrada == nullptr && !ctx->funcion && !con_sugerencias) return;

    velto::MarcoTarjeta marco;
    marco.margen_interior = 8.0f;
    marco.margen_vertical = 5.0f;
    marco.radio = 4.0f;
    marco.relleno = paleta.fondo_control;
    marco.grosor_borde = 1.0f;
    marco.color_borde = velto::multiplicar_gamma(paleta.acento, 0.75f);
    velto::comenzar_marco(marco);
    if (const tabro::EntradaCatalogo* e = ctx->entrada) {
        trozo(std::string(e->nombre) + "(", velto::EstiloFuente::Mono, paleta.texto, true);
        const std::size_t n = e->argumentos.size();
        // An index past the last parameter marks the last one: with 2 parameters, index 4 becomes
        // 1. The zero case is apart because n - 1 would wrap.
        const std::size_t actual = n == 0 ? 0 : std::min(ctx->indice_argumento, n - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const tabro::ArgumentoCatalogo& a = e->argumentos[i];
            if (i > 0) trozo(", ", velto::EstiloFuente::Mono, paleta.texto_suave, false);
            std::string texto(a.nombre);
            if (a.opcional) texto.insert(0, 1, '[').push_back(']');
            if (i == actual) {
                trozo(texto, velto::EstiloFuente::Mono, paleta.acento, false);
            } else {
                trozo(texto, velto::EstiloFuente::Mono, paleta.texto_suave, false);
            }
        }
        trozo(")", velto::EstiloFuente::Mono, paleta.texto, false);
        if (n > 0) {
            const tabro::ArgumentoCatalogo& a = e->argumentos[actual];
            velto::texto_estilo(std::string(a.nombre) + ": " + std::string(a.descripcion), 11.0f,
                                velto::EstiloFuente::Normal, paleta.texto_suave, true);
        }
    } else if (ctx->funcion) {
        // A function known just by name has no parameter list, so its position is given instead,
        // counted from 1: index 0 reads "parámetro 1".
        velto::texto_estilo(*ctx->funcion + "(...) — parámetro " + std::to_string(ctx->indice_argumento + 1), 11.5f,
                            velto::EstiloFuente::Mono, paleta.texto_suave, false);
    }
    if (con_sugerencias) {
        ImGui::AlignTextToFramePadding();
        velto::texto_estilo("Sugerencias:", 11.0f, velto::EstiloFuente::Normal, paleta.texto_suave, false);
        for (const tabro::EntradaCatalogo* e : ctx->sugerencias) {
            ImGui::SameLine();
            const std::string nombre(e->nombre);
            ImGui::PushID(nombre.c_str());
            if (ImGui::SmallButton(nombre.c_str())) {
                // The new text is built in full from the old one before it is assigned. `posicion`
                // belongs to the old text, so it is not valid for the edited formula.
                formula = completar_funcion(formula, posicion, ctx->palabra_actual, e->nombre);
            }
            // The description is passed with its length, so it need not end in a null character.
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(e->descripcion.size()), e->descripcion.data());
            ImGui::PopID();
        }
    }
    velto::terminar_marco();
}

}  // namespace tabro_ui
