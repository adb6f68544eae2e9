// The drop-downs' entries: a click stores the value and reports it, the current value is
// the selected entry, and the input origins are labelled by node and port.
#include <imgui.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/listas_eleccion.hpp"
#include "velto_ui_common/arnes.hpp"

namespace rivel_ui::prueba {
namespace {

using velto::prueba::id_en;

// The base environment is built before the harness below and destroyed after it, so whatever it
// sets up spans the harness's whole life.
class RivelListas : public EntornoRivel {
protected:
    velto::ArnesImGui arnes{ImVec2(800.0f, 600.0f)};
};

constexpr const char* kVentanaListas = "Listas de prueba";

TEST_F(RivelListas, UnClicGuardaElValorYLoDice) {
    tabro::TipoUnion union_ = tabro::TipoUnion::Izquierda;
    std::string dia = "MON";
    std::uint8_t salida = 0;
    // The drawing code runs again on each frame, so the flags gather with |=. With plain
    // assignment, a later frame without a click would turn a true back to false before the check.
    bool cambio_union = false, cambio_dia = false, cambio_salida = false;
    std::optional<std::string> hoja;
    const std::vector<std::string> hojas = {"Enero", "Febrero"};
    const std::string actual = "Enero";
    velto::prueba::Clicador clic(arnes, [&] {
        // The window starts at the origin and has the harness's own 800 by 600 size, so its
        // entries are laid out inside the area where a click can land.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
        ImGui::Begin(kVentanaListas, nullptr, ImGuiWindowFlags_NoDecoration);
        // Each list gets its own ID scope. The same names and the entry's zero-based position form
        // the path given to id_en below, so renaming a scope here breaks the lookup there.
        ImGui::PushID("union");
        cambio_union |= lista_tipos_union(union_);
        ImGui::PopID();
        ImGui::PushID("dia");
        cambio_dia |= lista_dias_semana(dia);
        ImGui::PopID();
        ImGui::PushID("salida");
        cambio_salida |= lista_salidas_lote(salida);
        ImGui::PopID();
        ImGui::PushID("hojas");
        // Assigned only when the list returns a value, so frames without a click do not erase the
        // stored choice.
        if (auto h = lista_textos_seleccionables(hojas, &actual)) hoja = h;
        ImGui::PopID();
        ImGui::End();
    });
    // One frame must be drawn first, since the window looked up next exists in ImGui only once
    // Begin has run.
    clic.cuadro();
    const ImGuiWindow* w = velto::prueba::ventana_llamada(kVentanaListas);
    ASSERT_TRUE(clic.pulsar(kVentanaListas, id_en(w, "Solo con cruce (SEMI LEFT)", {"union", 5})));
    EXPECT_EQ(union_, tabro::TipoUnion::SemiIzquierda);
    EXPECT_TRUE(cambio_union);
    ASSERT_TRUE(clic.pulsar(kVentanaListas, id_en(w, "Miércoles", {"dia", 2})));
    EXPECT_EQ(dia, "WED");
    EXPECT_TRUE(cambio_dia);
    ASSERT_TRUE(clic.pulsar(kVentanaListas, id_en(w, "Proyecto Velto (.vtbr)", {"salida", 2})));
    EXPECT_EQ(salida, 2);
    EXPECT_TRUE(cambio_salida);
    // ImGui does not show what follows "##", so this label says nothing of the text. Position 1 is
    // what picks "Febrero" out of the two sheets.
    ASSERT_TRUE(clic.pulsar(kVentanaListas, id_en(w, "##texto", {"hojas", 1})));
    EXPECT_EQ(hoja, "Febrero");
    // The entry of the current value is the selected one.
    EXPECT_STREQ(etiqueta_opcion(kOpcionesTipoUnion, union_), "Solo con cruce (SEMI LEFT)");
    EXPECT_STREQ(etiqueta_opcion(kOpcionesSalidaLote, std::uint8_t{1}), "Excel (.xlsx)");
}

TEST_F(RivelListas, OrigenesPorNodoYPuerto) {
    using B = rivel::OperacionAvanzadaRivel;
    rivel::FlujoVrvl f = flujo_de("Origenes", 1);
    f.nodos[0].titulo = "Limpieza";
    rivel::NodoRivel si = f.nodos[0];
    // The copy shares its id with the first node until this line. The origins are told apart by id
    // and port, so it needs one of its own.
    si.id = "si";
    si.titulo = "Condición";
    // The branch names differ on purpose from Sí and No, so a label built from them would show up
    // in the comparison below.
    si.avanzada = B{B::CondicionalSi{"=[Cantidad] > 0", "Con stock", "Sin stock"}};
    f.nodos.push_back(si);
    const auto origenes = origenes_entrada(f.nodos, rivel::PuertoEntrada::Secundaria);
    std::vector<std::string> etiquetas;
    for (const auto& [etiqueta, solicitud] : origenes) {
        etiquetas.push_back(etiqueta);
        EXPECT_EQ(solicitud.puerto_entrada, rivel::PuertoEntrada::Secundaria);
    }
    // The ports' fixed names, not the block's own labels.
    EXPECT_EQ(etiquetas,
              (std::vector<std::string>{"Entrada de Datos", "Limpieza", "Condición [Sí]", "Condición [No]"}));
    // The flow's entry comes before the nodes, and a condition gives two origins, Sí then No.
    // Index 3 is therefore the false port of "si".
    EXPECT_EQ(origenes[0].second.origen_id, "__ENTRADA__");
    EXPECT_EQ(origenes[3].second,
              (SolicitudOrigen{"si", rivel::PuertoSalida::Falso, rivel::PuertoEntrada::Secundaria}));
}

}  // namespace
}  // namespace rivel_ui::prueba
