#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <string>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/etiquetas.hpp"

namespace velto {
namespace {

// Vertices the window's draw list gained while fn drew: each visible glyph adds four, so a
// text cut at "##" draws fewer than one of the same length without "#".
int vertices_de(ArnesImGui& arnes, const std::function<void()>& fn) {
    int n = 0;
    arnes.cuadro_en_ventana([&] {
        const int antes = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        fn();
        n = ImGui::GetWindowDrawList()->VtxBuffer.Size - antes;
    });
    return n;
}

TEST(Etiquetas, ElTextoSeDibujaEntero) {
    using Widget = std::function<void(std::string_view)>;
    struct Caso {
        const char* nombre;
        Widget widget;
    };
    bool marcada = false;
    const Caso casos[] = {
        {"seleccionable", [](std::string_view t) { seleccionable_entero("s", t); }},
        {"boton", [](std::string_view t) { boton_entero("b", t); }},
        {"boton pequeno", [](std::string_view t) { boton_pequeno_entero("p", t); }},
        {"opcion de menu", [](std::string_view t) { opcion_menu_entera("m", t); }},
        {"casilla", [&](std::string_view t) { casilla_entera("c", t, &marcada); }},
        {"encabezado", [](std::string_view t) { encabezado_entero("e", t); }},
        {"cabecera", [](std::string_view t) {
             if (ImGui::BeginTable("tabla", 1)) {
                 ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
                 ImGui::TableSetColumnIndex(0);
                 cabecera_tabla_entera("h", t);
                 ImGui::EndTable();
             }
         }},
        {"combo", [](std::string_view t) {
             if (combo_entero("##combo", t)) ImGui::EndCombo();
         }},
    };
    // Each text against one of the same length whose "#" are letters.
    const std::pair<const char*, const char*> textos[] = {
        {"Ventas##2024", "VentasXX2024"},
        {"Hoja###1", "HojaXXX1"},
        {"##oculta", "XXoculta"},
        {"Ventas", "Ventas"},
    };
    ArnesImGui arnes;
    for (const auto& c : casos) {
        for (const auto& [texto, llano] : textos) {
            const int con = vertices_de(arnes, [&] { c.widget(texto); });
            const int sin = vertices_de(arnes, [&] { c.widget(llano); });
            EXPECT_EQ(con, sin) << c.nombre << " " << texto;
            EXPECT_GT(con, 0) << c.nombre;
        }
    }
}

TEST(Etiquetas, MismoTamanoQueElWidgetLlano) {
    ArnesImGui arnes;
    ImVec2 llano{}, entero{};
    arnes.cuadro_en_ventana([&] {
        ImGui::Button("Ventas");
        llano = ImGui::GetItemRectSize();
        boton_entero("b", "Ventas");
        entero = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(llano.x, entero.x);
    EXPECT_EQ(llano.y, entero.y);
    arnes.cuadro_en_ventana([&] {
        ImGui::Selectable("Ventas");
        llano = ImGui::GetItemRectSize();
        seleccionable_entero("s", "Ventas");
        entero = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(llano.x, entero.x);
    EXPECT_EQ(llano.y, entero.y);
    bool marcada = false;
    arnes.cuadro_en_ventana([&] {
        ImGui::Checkbox("Ventas", &marcada);
        llano = ImGui::GetItemRectSize();
        casilla_entera("c", "Ventas", &marcada);
        entero = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(llano.x, entero.x);
    EXPECT_EQ(llano.y, entero.y);
}

TEST(Etiquetas, NombresConElMismoIdOcultoSonDosEntradas) {
    const std::string nombres[] = {"Ventas###2024", "Costes###2024"};
    ArnesImGui arnes;
    ImVec2 segunda{};
    int elegida = -1;
    auto lista = [&] {
        for (int i = 0; i < 2; ++i) {
            ImGui::PushID(i);
            if (seleccionable_entero("col", nombres[i])) elegida = i;
            if (i == 1) segunda = ImVec2(ImGui::GetItemRectMin().x + 4.0f, ImGui::GetItemRectMin().y + 4.0f);
            ImGui::PopID();
        }
    };
    arnes.cuadro_en_ventana(lista);
    arnes.clic(segunda, [&] { en_ventana_completa(lista); });
    EXPECT_EQ(elegida, 1);
}

}  // namespace
}  // namespace velto
