// The inspector: the flow summary's figures, node categories, and the node header editing
// the selected node through its working copy, drawn headless.
#include <imgui.h>
#include <imgui_internal.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace rivel_ui::prueba {
namespace {

using tabro::PasoReceta;
using O = rivel::OperacionAvanzadaRivel;

class RivelInspector : public EntornoRivel {
protected:
    AppFlujos& lista() {
        AppFlujos& a = crear();
        a.splash.activo = false;
        return a;
    }
    void dibujar() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(320.0f, 1000.0f));
        ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoDecoration);
        mostrar_contenido_inspector(*app, paleta);
        ImGui::End();
    }
    bool pulsar(const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
        clicador.cuadro();
        return clicador.pulsar("##inspector_nodo", id_en(ventana_llamada("##inspector_nodo"), etiqueta, bajo));
    }
    // Clicks the text box and types the text after erasing what it held.
    void escribir_en(const char* etiqueta, std::string_view texto) {
        ASSERT_TRUE(pulsar(etiqueta));
        arnes.modificadores(true, false);
        arnes.pulsar_tecla('A', [this] { dibujar(); });
        arnes.modificadores(false, false);
        arnes.pulsar_tecla(261, [this] { dibujar(); });  // Delete
        for (char c : texto) arnes.caracter(static_cast<unsigned char>(c));
        clicador.cuadro();
        arnes.pulsar_tecla(257, [this] { dibujar(); });  // Enter leaves the box
        clicador.cuadro();
    }

    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::ArnesImGui arnes{ImVec2(340.0f, 1000.0f)};
    Clicador clicador{arnes, [this] { dibujar(); }, Barrido{.x0 = 6.0f, .y0 = 3.0f, .paso_x = 8.0f, .paso_y = 6.0f}};
};

TEST_F(RivelInspector, ResumenDelFlujo) {
    rivel::FlujoVrvl vacio = rivel::FlujoVrvl::nuevo();
    rivel::FlujoVrvl cadena = flujo_de("Cadena", 3);
    cadena.nodos[0].titulo = "A";
    cadena.nodos[1].titulo = "B";
    cadena.nodos[2].titulo = "C";
    rivel::FlujoVrvl suelto = cadena;
    suelto.quitar_conexiones_nodo(suelto.nodos[1].id);  // B alone; C without input
    rivel::FlujoVrvl ramas = cadena;
    ramas.nodos[2].avanzada = O{O::BifurcarRama{}};
    struct Caso {
        const rivel::FlujoVrvl* flujo;
        ResumenFlujo esperado;
    };
    const std::vector<Caso> casos = {
        {&vacio, {"Básico (Lineal)", 0, 0, 0, "Ninguno", "Ninguno"}},
        {&cadena, {"Básico (Lineal)", 3, 3, 3, "Ninguno", "C"}},
        {&suelto, {"Básico (Lineal)", 3, 1, 1, "B, C", "A, B, C"}},
        {&ramas, {"Avanzado (DAG / Ramas)", 3, 3, 3, "Ninguno", "C"}},
    };
    for (const Caso& c : casos) {
        const ResumenFlujo r = resumen_flujo(*c.flujo);
        EXPECT_EQ(r.modo, c.esperado.modo);
        EXPECT_EQ(r.nodos, c.esperado.nodos);
        EXPECT_EQ(r.conexiones, c.esperado.conexiones);
        EXPECT_EQ(r.profundidad, c.esperado.profundidad);
        EXPECT_EQ(r.entrada, c.esperado.entrada);
        EXPECT_EQ(r.salida, c.esperado.salida) << c.flujo->conexiones.size();
    }
}

TEST_F(RivelInspector, CategoriaDeCadaNodo) {
    const auto nodo = [](PasoReceta::Variante paso, std::optional<O::Variante> bloque = std::nullopt) {
        rivel::NodoRivel n;
        n.paso = PasoReceta{std::move(paso)};
        if (bloque) n.avanzada = O{std::move(*bloque)};
        return n;
    };
    const std::vector<std::pair<rivel::NodoRivel, std::string_view>> casos = {
        {nodo(PasoReceta::EliminarDuplicados{}), "Limpieza"},
        {nodo(PasoReceta::FiltrarFormula{}), "Filtro"},
        {nodo(PasoReceta::OrdenarPorColumna{}), "Transformación"},
        {nodo(PasoReceta::AgregarColumnaCalculada{}), "Fórmula fx"},
        {nodo(PasoReceta::AnexarTabla{}), "Multi-Tabla"},
        {nodo(PasoReceta::FiltrarFormula{}, O::SelectorSwitch{}), "Condicional"},
        {nodo(PasoReceta::EliminarFilasVacias{}, O::PuertaLogica{}), "Puerta Lógica"},
        {nodo(PasoReceta::EliminarFilasVacias{}, O::UnirRamas{}), "Ramas DAG"},
        {nodo(PasoReceta::EliminarFilasVacias{}, O::CicloBucle{}), "Ciclo / Bucle"},
        {nodo(PasoReceta::EliminarFilasVacias{}, O::CompuertaValidacion{}), "Validación QA"},
        {nodo(PasoReceta::UnirTabla{}, O::EtiquetarRama{}), "Transformación"},
    };
    for (const auto& [n, nombre] : casos) EXPECT_EQ(kCategoriasNodo[categoria_nodo(n)], nombre);
}

TEST_F(RivelInspector, NumeroManualColoresYTituloVuelvenAlFlujo) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    a.regenerar_script();
    a.script_editado = true;
    const std::string id = a.flujo.nodos[2].id;
    a.nodo_seleccionado = id;
    ASSERT_TRUE(pulsar("Manual"));
    EXPECT_EQ(a.flujo.nodos[2].numero_paso_manual, 3u);
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(a.script_editado);
    ASSERT_TRUE(pulsar("Manual"));
    EXPECT_FALSE(a.flujo.nodos[2].numero_paso_manual);

    ASSERT_TRUE(pulsar("##muestra", {"#2DC4C4"}));
    EXPECT_EQ(a.flujo.nodos[2].color_hex, "#2DC4C4");
    ASSERT_TRUE(pulsar("Auto"));
    EXPECT_FALSE(a.flujo.nodos[2].color_hex);
    escribir_en("##hex", "  #a87cf0 ");
    EXPECT_EQ(a.flujo.nodos[2].color_hex, "#a87cf0");
    escribir_en("##hex", "");
    EXPECT_FALSE(a.flujo.nodos[2].color_hex);

    escribir_en("##titulo_nodo", "Filtro final");
    EXPECT_EQ(a.flujo.nodos[2].titulo, "Filtro final");
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    EXPECT_EQ(a.flujo.nodos.size(), 3u);
}

}  // namespace
}  // namespace rivel_ui::prueba
