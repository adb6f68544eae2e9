/*
 * Checks that widgets taking an id and a separate text draw that text whole, "##" included, and
 * otherwise look like the toolkit's own. Each case draws through one harness, and the vertices its
 * frame added are copied out and compared: by count against a same-length text without "#", then
 * vertex by vertex against the plain widget. A second test clicks one of two entries whose texts
 * share what follows "###".
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace velto {
namespace {

// The vertices the window's draw list gained while fn drew. Each visible glyph adds four, so
// a text cut at "##" draws fewer than one of the same length without "#".
std::vector<ImDrawVert> vertices_de(ArnesImGui& arnes, const std::function<void()>& fn) {
    std::vector<ImDrawVert> v;
    arnes.cuadro_en_ventana([&] {
        const ImDrawList* lista = ImGui::GetWindowDrawList();
        const int antes = lista->VtxBuffer.Size;
        fn();
        // Data is read again after fn because drawing can reallocate the buffer; the copy is
        // needed because the next frame reuses it.
        v.assign(lista->VtxBuffer.Data + antes, lista->VtxBuffer.Data + lista->VtxBuffer.Size);
    });
    return v;
}

// Exact float comparison is right here: equal input must give the same vertices in the same order,
// with no tolerance. The size check comes first so that b is never read past its end.
bool vertices_iguales(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].uv.x != b[i].uv.x || a[i].uv.y != b[i].uv.y ||
            a[i].col != b[i].col)
            return false;
    }
    return true;
}

void en_tabla(const std::function<void()>& fn) {
    if (!ImGui::BeginTable("tabla", 1)) return;
    ImGui::TableSetupColumn("Ventas");
    // A header cell must be submitted inside a row and a column, so both are opened before fn
    // draws.
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    ImGui::TableSetColumnIndex(0);
    fn();
    ImGui::EndTable();
}

TEST(Etiquetas, ElTextoSeDibujaEnteroYUnNombreComunComoEnElWidgetLlano) {
    struct Caso {
        const char* nombre;
        std::function<void(std::string_view)> entero;
        std::function<void(const char*)> llano;
    };
    bool marcada = false;
    const Caso casos[] = {
        {"seleccionable", [](std::string_view t) { seleccionable_entero("s", t); },
         [](const char* t) { ImGui::Selectable(t); }},
        {"opcion de menu", [](std::string_view t) { opcion_menu_entera("m", t); },
         [](const char* t) { ImGui::MenuItem(t); }},
        {"boton", [](std::string_view t) { boton_entero("b", t); }, [](const char* t) { ImGui::Button(t); }},
        {"boton pequeno", [](std::string_view t) { boton_pequeno_entero("p", t); },
         [](const char* t) { ImGui::SmallButton(t); }},
        {"casilla", [&](std::string_view t) { casilla_entera("c", t, &marcada); },
         [&](const char* t) { ImGui::Checkbox(t, &marcada); }},
        {"encabezado", [](std::string_view t) { encabezado_entero("e", t); },
         [](const char* t) { ImGui::CollapsingHeader(t); }},
        {"cabecera de tabla", [](std::string_view t) { en_tabla([&] { cabecera_tabla_entera("h", t); }); },
         [](const char* t) { en_tabla([&] { ImGui::TableHeader(t); }); }},
        {"combo", [](std::string_view t) {
             // The toolkit wants EndCombo only after an opening that returned true.
             if (combo_entero("##combo", t)) ImGui::EndCombo();
         },
         [](const char* t) {
             if (ImGui::BeginCombo("##combo", t)) ImGui::EndCombo();
         }},
    };
    // Each text against one of the same length whose "#" are letters.
    const std::pair<const char*, const char*> textos[] = {
        {"Ventas##2024", "VentasXX2024"},
        {"Hoja###1", "HojaXXX1"},
        {"##oculta", "XXoculta"},
    };
    ArnesImGui arnes;
    for (const auto& c : casos) {
        // "Ventas##2024" has 12 characters: whole it gives 48 glyph vertices, cut at "##" only 24,
        // so the counts differ if the mark hides anything.
        for (const auto& [texto, llano] : textos) {
            const auto con = vertices_de(arnes, [&] { c.entero(texto); });
            const auto sin = vertices_de(arnes, [&] { c.entero(llano); });
            EXPECT_EQ(con.size(), sin.size()) << c.nombre << " " << texto;
        }
        // Without "#" the plain widget cuts nothing either, so position, texture coordinates and
        // colour must all match.
        const auto entero = vertices_de(arnes, [&] { c.entero("Ventas 2024"); });
        const auto llano = vertices_de(arnes, [&] { c.llano("Ventas 2024"); });
        EXPECT_TRUE(vertices_iguales(entero, llano)) << c.nombre << ": " << entero.size() << " / " << llano.size();
    }
}

TEST(Etiquetas, NombresConElMismoIdOcultoSonDosEntradas) {
    const std::string nombres[] = {"Ventas###2024", "Costes###2024"};
    ArnesImGui arnes;
    ImVec2 segunda{};
    int elegida = -1;
    auto lista = [&] {
        for (int i = 0; i < 2; ++i) {
            // Both calls pass "col" and both texts end in "###2024", so the pushed index is what
            // keeps their ids apart.
            ImGui::PushID(i);
            if (seleccionable_entero("col", nombres[i])) elegida = i;
            if (i == 1) segunda = ImVec2(ImGui::GetItemRectMin().x + 4.0f, ImGui::GetItemRectMin().y + 4.0f);
            ImGui::PopID();
        }
    };
    // This frame only finds where the second entry lies; the click needs that point beforehand.
    arnes.cuadro_en_ventana(lista);
    arnes.clic(segunda, [&] { en_ventana_completa(lista); });
    EXPECT_EQ(elegida, 1);
}

}  // namespace
}  // namespace velto
