// The signature hint drawn under formula edits: the call open at the caret with its
// current parameter, and completions of the name being typed. Also the single-line edit
// that reports its caret, which the formula tools pass to the hint.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "tabro_core/texto.hpp"
#include "ui/analisis.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace tabro_ui {

namespace {

using velto::EstiloFuente;

// Carries the caller's caret through the toolkit's untyped user pointer. Both pointers are
// borrowed and need to hold only for the duration of the edit call.
struct DatosCursor {
    std::optional<std::size_t>* cursor;
    const std::string* texto;
};

// Reads the toolkit's live buffer, since the caller's string may lag behind the edit. In "=AÑO(" a
// caret after the Ñ is at byte 4 but at character 3, because Ñ takes two bytes.
int recibir_cursor(ImGuiInputTextCallbackData* datos) {
    auto* d = static_cast<DatosCursor*>(datos->UserData);
    // The toolkit counts bytes; the hint counts characters.
    const std::string_view texto(datos->Buf, static_cast<std::size_t>(datos->BufTextLen));
    *d->cursor = tabro::contar_caracteres(texto.substr(0, static_cast<std::size_t>(std::max(datos->CursorPos, 0))));
    return 0;
}

}  // namespace

// `x` is a window coordinate. When the line already reaches past it, the next item follows the
// last one instead of overlapping it.
void a_la_derecha(float x) {
    ImGui::SameLine();
    ImGui::SetCursorPosX(std::max(x, ImGui::GetCursorPosX()));
}

// Measures from the last item drawn, so call it straight after that item. If it ends at 300, with
// a spacing of 8 and a right edge at 400, a width of 92 fits and 93 does not.
bool cabe_en_fila(float ancho) {
    const float derecha = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    return ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ancho <= derecha;
}

bool entrada_con_cursor(const char* id, const char* pista, std::string& texto, float ancho,
                        std::optional<std::size_t>& cursor) {
    DatosCursor datos{&cursor, &texto};
    ImGui::SetNextItemWidth(ancho);
    const bool cambio = ImGui::InputTextWithHint(id, pista, &texto, ImGuiInputTextFlags_CallbackAlways,
                                                 recibir_cursor, &datos);
    // The callback runs only while the edit is active, so an old caret would otherwise remain
    // after the focus has left. The test refers to the last item: draw nothing between it and the
    // edit.
    if (!ImGui::IsItemActive()) cursor.reset();
    return cambio;
}

// Replaces the `k` characters before the caret with the name and an opening parenthesis. For
// "=SU+1" with the caret at 3, `k` of 2 and "SUMA", the start is 1 and the result "=SUMA(+1". A
// caret past the end is held to the end, and a `k` larger than the caret starts at 0.
std::string completar_funcion(std::string_view formula, std::size_t cursor, std::size_t k, std::string_view nombre) {
    const std::size_t c = std::min(cursor, tabro::contar_caracteres(formula));
    const std::size_t inicio = c > k ? c - k : 0;
    std::string r(formula.substr(0, tabro::byte_de_caracter(formula, inicio)));
    r += nombre;
    r += '(';
    r += formula.substr(tabro::byte_de_caracter(formula, c));
    return r;
}

void mostrar_ayuda_firma_funcion(std::string& formula, std::optional<std::size_t> cursor,
                                 const velto::PaletaSuite& c) {
    // Without a caret the hint works as if it stood at the end of the formula.
    const std::size_t pos = cursor.value_or(tabro::contar_caracteres(formula));
    const std::optional<tabro::ContextoCursor> ctx = tabro::funcion_activa_en_cursor(formula, pos);
    if (!ctx) return;
    const bool hay_sugerencias = !ctx->sugerencias.empty() && !ctx->palabra_actual.empty();
    // Leaves before the frame is opened, so that no empty box is drawn.
    if (!ctx->entrada && !ctx->funcion && !hay_sugerencias) return;
    velto::MarcoTarjeta m;
    m.margen_interior = 8.0f;
    m.margen_vertical = 5.0f;
    m.radio = 4.0f;
    m.relleno = c.fondo_control;
    const velto::ColorRgba b = c.acento;
    // Three quarters of the accent in each channel, alpha included; the added 0.5 rounds instead
    // of truncating, so 101 gives 76.
    m.color_borde = velto::ColorRgba{static_cast<std::uint8_t>(b.r * 0.75f + 0.5f), static_cast<std::uint8_t>(b.g * 0.75f + 0.5f),
                                     static_cast<std::uint8_t>(b.b * 0.75f + 0.5f), static_cast<std::uint8_t>(b.a * 0.75f + 0.5f)};
    ImGui::PushID("##ayuda_firma");
    velto::comenzar_marco(m);
    if (ctx->entrada) {
        const tabro::EntradaCatalogo& e = *ctx->entrada;
        const std::size_t n = e.argumentos.size();
        // An argument past the declared ones keeps the last highlighted: index 4 of 2 arguments
        // gives 1. The test for 0 keeps `n - 1` from wrapping round.
        const std::size_t actual = n == 0 ? 0 : std::min(ctx->indice_argumento, n - 1);
        // The signature is drawn in pieces for the sake of its colours; without horizontal spacing
        // they read as one text.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ImGui::GetStyle().ItemSpacing.y));
        velto::texto_estilo(std::string(e.nombre) + "(", 12.5f, EstiloFuente::Mono, c.texto, false);
        for (std::size_t i = 0; i < n; ++i) {
            ImGui::SameLine();
            if (i > 0) {
                velto::texto_estilo(", ", 12.5f, EstiloFuente::Mono, c.texto_suave, false);
                ImGui::SameLine();
            }
            const tabro::ArgumentoCatalogo& a = e.argumentos[i];
            const std::string t = a.opcional ? "[" + std::string(a.nombre) + "]" : std::string(a.nombre);
            velto::texto_estilo(t, 12.5f, EstiloFuente::Mono, i == actual ? c.acento : c.texto_suave, false);
        }
        ImGui::SameLine();
        velto::texto_estilo(")", 12.5f, EstiloFuente::Mono, c.texto, false);
        ImGui::PopStyleVar();
        if (n > 0) {
            const tabro::ArgumentoCatalogo& a = e.argumentos[actual];
            velto::texto_estilo(std::string(a.nombre) + ": " + std::string(a.descripcion), 11.0f, EstiloFuente::Normal,
                                c.texto_suave, false);
        }
    } else if (ctx->funcion) {
        // With no catalogue entry only the name and position can be shown; the index counts from
        // 0, the label from 1.
        velto::texto_estilo(*ctx->funcion + "(...) — parámetro " + std::to_string(ctx->indice_argumento + 1), 11.5f,
                            EstiloFuente::Mono, c.texto_suave, false);
    }
    if (hay_sugerencias) {
        velto::texto_estilo("Sugerencias:", 11.0f, EstiloFuente::Normal, c.texto_suave, false);
        std::optional<std::string_view> elegida;
        for (const tabro::EntradaCatalogo* e : ctx->sugerencias) {
            ImGui::SameLine();
            const std::string nombre(e->nombre);
            // Keeps the entry's own name, as the local string ends with each turn of the loop. The
            // formula is rewritten only after the loop, because `pos` and the typed word were
            // worked out from the old text.
            if (ImGui::SmallButton(nombre.c_str())) elegida = e->nombre;
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(e->descripcion).c_str());
        }
        if (elegida)
            formula = completar_funcion(formula, pos, tabro::contar_caracteres(ctx->palabra_actual), *elegida);
    }
    velto::terminar_marco();
    ImGui::PopID();
}

}  // namespace tabro_ui
