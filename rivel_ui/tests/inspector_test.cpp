// The inspector: the flow summary's figures, node categories, and the node header editing
// the selected node through its working copy, drawn headless.
#include <imgui.h>
#include <imgui_internal.h>

#include "panel_prueba.hpp"
#include "ui/vistas.hpp"

namespace rivel_ui::prueba {
namespace {

using tabro::PasoReceta;
using O = rivel::OperacionAvanzadaRivel;

// Clicks and types in the inspector panel headless, then checks what reached the application
// state. Drawing returns requests, which the fixture's draw callback hands to AppFlujos; the tests
// read the flow, the script and the status message from there. A test that draws first installs a
// flow and selects one of its nodes by id, since the panel edits the selected node. The summary,
// the categories, the origin candidates and the connection requests are checked by direct calls,
// without a frame.
class RivelInspector : public PanelRivel {
protected:
    RivelInspector()
        : PanelRivel(
              ImVec2(320.0f, 1000.0f),
              [](AppFlujos& a, const velto::PaletaSuite& p) {
                  // The panel has finished drawing by the time its returned requests are applied,
                  // so they cannot alter the flow halfway through the panel's drawing.
                  a.aplicar_solicitudes_inspector(mostrar_contenido_inspector(a, p));
              },
              "##inspector_nodo") {}

    // Clicks the text box and types the text after erasing what it held.
    void escribir_en(const char* etiqueta, std::string_view texto) {
        // A failed assertion returns from this helper only; the calling test carries on with its
        // own checks.
        ASSERT_TRUE(pulsar(etiqueta));
        // Ctrl+A selects the old text so that Delete removes it whole. Ctrl must be released
        // before typing, because the toolkit's text box ignores characters while it is held.
        arnes.modificadores(true, false);
        arnes.pulsar_tecla('A', [this] { dibujar(); });
        arnes.modificadores(false, false);
        arnes.pulsar_tecla(261, [this] { dibujar(); });  // Delete
        // One character goes in per byte, which suits the ASCII texts typed here; a multi-byte
        // letter would be split. With an empty text nothing is queued and the box stays erased.
        for (char c : texto) arnes.caracter(static_cast<unsigned char>(c));
        // This frame lets the box take in the queued characters before Enter ends the edit.
        clicador.cuadro();
        arnes.pulsar_tecla(257, [this] { dibujar(); });  // Enter leaves the box
        clicador.cuadro();
    }
};

TEST_F(RivelInspector, ResumenDelFlujo) {
    rivel::FlujoVrvl vacio = rivel::FlujoVrvl::nuevo();
    rivel::FlujoVrvl cadena = flujo_de("Cadena", 3);
    cadena.nodos[0].titulo = "A";
    cadena.nodos[1].titulo = "B";
    cadena.nodos[2].titulo = "C";
    rivel::FlujoVrvl suelto = cadena;
    // The chain has three links: entry to A, A to B and B to C. Detaching B removes the last two,
    // which leaves 1 connection and a depth of 1, with B and C lacking an input and none of the
    // three nodes feeding another.
    suelto.quitar_conexiones_nodo(suelto.nodos[1].id);  // B alone; C without input
    rivel::FlujoVrvl ramas = cadena;
    // The block alone switches the mode to advanced: the wiring is untouched, so the other figures
    // match the plain chain's.
    ramas.nodos[2].avanzada = O{O::BifurcarRama{}};
    struct Caso {
        const rivel::FlujoVrvl* flujo;
        ResumenFlujo esperado;
    };
    // The last two texts list the titles of nodes without an incoming link and of nodes without an
    // outgoing one, joined by commas, or "Ninguno" when there are none. The empty flow gives
    // "Ninguno" for both.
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
    // Builds a loose node, outside any flow: the category depends on its step and its optional
    // block, not on its links.
    const auto nodo = [](PasoReceta::Variante paso, std::optional<O::Variante> bloque = std::nullopt) {
        rivel::NodoRivel n;
        n.paso = PasoReceta{std::move(paso)};
        if (bloque) n.avanzada = O{std::move(*bloque)};
        return n;
    };
    // A block can outweigh the step: FiltrarFormula alone is "Filtro", but with a SelectorSwitch
    // the same step is "Condicional".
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
    // Comparing names rather than indices ties the function to the order of kCategoriasNodo:
    // reordering one without the other fails here.
    for (const auto& [n, nombre] : casos) EXPECT_EQ(kCategoriasNodo[indice_categoria_nodo(n)], nombre);
}

TEST_F(RivelInspector, NumeroManualColoresYTituloVuelvenAlFlujo) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    a.regenerar_script();
    // Marked as hand-edited so that the check after the click can show that an inspector edit
    // drops the mark.
    a.script_editado = true;
    const std::string id = a.flujo.nodos[2].id;
    a.nodo_seleccionado = id;
    ASSERT_TRUE(pulsar("Manual"));
    // The manual number starts from the node's one-based position: index 2 gives 3. A second click
    // on the same control clears it.
    EXPECT_EQ(a.flujo.nodos[2].numero_paso_manual, 3u);
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(a.script_editado);
    ASSERT_TRUE(pulsar("Manual"));
    EXPECT_FALSE(a.flujo.nodos[2].numero_paso_manual);

    // The swatches share one label, so the colour pushed as an id tells which one is clicked.
    ASSERT_TRUE(pulsar("##muestra", {"#2DC4C4"}));
    EXPECT_EQ(a.flujo.nodos[2].color_hex, "#2DC4C4");
    ASSERT_TRUE(pulsar("Auto"));
    EXPECT_FALSE(a.flujo.nodos[2].color_hex);
    // The surrounding spaces are trimmed and the lower-case digits are kept as typed.
    escribir_en("##hex", "  #a87cf0 ");
    EXPECT_EQ(a.flujo.nodos[2].color_hex, "#a87cf0");
    escribir_en("##hex", "");
    // An emptied box means no colour at all, not a colour holding an empty text.
    EXPECT_FALSE(a.flujo.nodos[2].color_hex);

    escribir_en("##titulo_nodo", "Filtro final");
    EXPECT_EQ(a.flujo.nodos[2].titulo, "Filtro final");
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    // The working copy replaces the node it came from instead of being added beside it.
    EXPECT_EQ(a.flujo.nodos.size(), 3u);
}

TEST_F(RivelInspector, OrigenesOfrecidosPorPuerto) {
    rivel::FlujoVrvl f = flujo_de("Dos", 2);
    f.nodos[0].titulo = "Si";
    f.nodos[0].avanzada = O{O::CondicionalSi{}};
    f.nodos[1].titulo = "Paso";
    rivel::NodoRivel otro = f.nodos[1];
    // The copy needs an id of its own, since the candidates are requested by id and the target
    // must not be offered as its own origin.
    otro.id = "n-9";
    otro.titulo = "Elegido";
    f.nodos.push_back(otro);
    std::vector<std::string> textos;
    // The entry gives one candidate, the two-way condition one per output and the plain step one
    // without a port name: 1 + 2 + 1 = 4. The target itself is left out.
    for (const OrigenCandidato& c : origenes_candidatos(f, "n-9")) textos.push_back(c.texto);
    EXPECT_EQ(textos, (std::vector<std::string>{"Entrada de Datos", "Si [Sí]", "Si [No]", "Paso"}));
}

TEST_F(RivelInspector, SolicitudesDeConexion) {
    using P = SolicitudesConexion;
    AppFlujos& a = lista();
    const auto preparar = [&] {
        a.flujo = flujo_de("Tres", 3);
        a.modificado = false;
        a.conexion_pendiente.reset();
        a.mensaje_estado = "";
    };
    preparar();
    // Each call starts from an empty request, so a field set for one case cannot leak into the
    // next.
    const auto pedir = [&](const std::string& id, auto&& llenar) {
        P p;
        llenar(p);
        a.aplicar_solicitudes_conexion(id, p);
    };
    const std::string primero = a.flujo.nodos[0].id, segundo = a.flujo.nodos[1].id;
    // The second node fed by its own successor: refused, the links kept.
    const auto antes = a.flujo.conexiones;
    // The tuple holds the origin's id, its output port and the input port to feed; the destination
    // is the id passed alongside. The second node already feeds the third, so this link would
    // close a loop.
    pedir(segundo, [&](P& p) {
        p.origen_solicitado = std::tuple{a.flujo.nodos[2].id, rivel::PuertoSalida::Principal,
                                         rivel::PuertoEntrada::Principal};
    });
    EXPECT_EQ(a.flujo.conexiones, antes);
    EXPECT_EQ(a.mensaje_estado,
              "Esta conexión formaría un ciclo cerrado. Para iterar utiliza el bloque 'Ciclo / Bucle'.");
    EXPECT_FALSE(a.modificado);
    // Only the first request present is applied.
    pedir(segundo, [](P& p) {
        // The number is a position in the flow's connection list: 1 is the link from the first
        // node to the second, and removing it leaves 2 of 3. The port chosen in the same request
        // is ignored, so no connection becomes pending.
        p.conexion_a_eliminar = 1;
        p.puerto_elegido = rivel::PuertoSalida::Principal;
    });
    EXPECT_EQ(a.flujo.conexiones.size(), 2u);
    EXPECT_EQ(a.mensaje_estado, "Conexión eliminada.");
    EXPECT_FALSE(a.conexion_pendiente);
    pedir(segundo, [](P& p) {
        p.origen_solicitado = std::tuple{std::string(rivel::kIdEntrada), rivel::PuertoSalida::Principal,
                                         rivel::PuertoEntrada::Principal};
    });
    EXPECT_EQ(a.mensaje_estado, "Conexión agregada correctamente.");
    EXPECT_EQ(a.flujo.conexiones_entrantes(segundo)[0].conexion->origen_id, rivel::kIdEntrada);
    pedir(primero, [](P& p) { p.puerto_elegido = rivel::PuertoSalida::Principal; });
    EXPECT_EQ(a.conexion_pendiente, (std::pair{primero, rivel::PuertoSalida::Principal}));
    EXPECT_EQ(a.mensaje_estado, "Haz clic en una bolita de entrada en el diagrama (Esc cancela).");
    // Disconnecting also drops the pending connection that starts at this node.
    pedir(primero, [](P& p) { p.desconectar_solicitado = true; });
    EXPECT_TRUE(a.flujo.conexiones_entrantes(primero).empty());
    EXPECT_TRUE(a.flujo.conexiones_salientes(primero).empty());
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Nodo desconectado del diagrama. Usa las bolitas para reconectar.");
}

TEST_F(RivelInspector, SeccionDeConexionesDelNodo) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    const std::string id = a.flujo.nodos[1].id;
    a.nodo_seleccionado = id;
    a.flujo.nodos[1].avanzada = O{O::UnirRamas{}};
    // Two pickers on a merge node, one per input.
    EXPECT_TRUE(hay_item("##desplegable_nodo", {id.c_str(), "con_in/0"}));
    EXPECT_TRUE(hay_item("##desplegable_nodo", {id.c_str(), "con_in/1"}));
    // The incoming link (second of the list)'s "X" removes it.
    ASSERT_TRUE(pulsar("X", {1, "entrada"}));
    EXPECT_TRUE(a.flujo.conexiones_entrantes(id).empty());
    EXPECT_EQ(a.mensaje_estado, "Conexión eliminada.");
    // The "X" removed only the incoming link; the one to the third node must go too before the
    // node counts as unlinked. Calling the flow directly leaves the status message as it was.
    a.flujo.quitar_conexiones_nodo(id);
    a.modificado = false;
    // Without links the node cannot be disconnected: the button does nothing.
    (void)pulsar("Desconectar este nodo");
    EXPECT_FALSE(a.modificado);
    EXPECT_EQ(a.mensaje_estado, "Conexión eliminada.");
}

// The parameters' items sit under their own pushed id.
TEST_F(RivelInspector, ParametrosSinTablaUsanCajasDeTexto) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Uno", 1);
    a.flujo.nodos[0].paso = PasoReceta{PasoReceta::FiltrarContiene{.columna = std::nullopt, .texto = "x"}};
    // A column of nullopt means any column, which is distinct from the empty name that unticking
    // the box gives when no table is loaded.
    a.nodo_seleccionado = a.flujo.nodos[0].id;
    // Without data, unticking "any column" picks the empty name and the picker is a text box.
    ASSERT_TRUE(pulsar("Buscar en cualquier columna", {"parametros"}));
    auto* p = std::get_if<PasoReceta::FiltrarContiene>(&a.flujo.nodos[0].paso.paso);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->columna, "");
    EXPECT_TRUE(hay_item("##filt_col", {"parametros"}));
    ASSERT_TRUE(pulsar("Buscar en cualquier columna", {"parametros"}));
    EXPECT_FALSE(std::get<PasoReceta::FiltrarContiene>(a.flujo.nodos[0].paso.paso).columna);
    // With data, the first column.
    a.tabla_entrada = ventas();
    ASSERT_TRUE(pulsar("Buscar en cualquier columna", {"parametros"}));
    // With a table loaded, unticking takes its first column, and the text box is no longer drawn.
    EXPECT_EQ(std::get<PasoReceta::FiltrarContiene>(a.flujo.nodos[0].paso.paso).columna, "Sucursal");
    EXPECT_FALSE(hay_item("##filt_col", {"parametros"}));
}

// The sort step's column list is the last run's table: its note says so.
TEST_F(RivelInspector, LaListaDeOrdenarDiceQueEjecutarAnadeLasCalculadas) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Uno", 1);
    a.flujo.nodos[0].paso = PasoReceta{PasoReceta::OrdenarPorColumna{"Sucursal", true}};
    a.nodo_seleccionado = a.flujo.nodos[0].id;
    a.tabla_entrada = ventas();
    // The toolkit ends a log with the first window that ends: the inspector drawn alone.
    std::string textos;
    // Each frame overwrites the text, so the second frame's is the one checked.
    for (int i = 0; i < 2; ++i) {
        arnes.cuadro_en_ventana([&] {
            ImGui::LogToBuffer();
            (void)mostrar_contenido_inspector(a, paleta);
            // The text is copied before LogFinish, which empties the log buffer. The panel's
            // requests are discarded, as only its wording matters here.
            textos = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
    }
    EXPECT_NE(textos.find("Las columnas que crea un paso calculado aparecen en la lista al ejecutar el flujo."),
              std::string::npos)
        << textos;
}

TEST_F(RivelInspector, InsertarColumnasYProbarEnElLaboratorio) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Uno", 1);
    a.nodo_seleccionado = a.flujo.nodos[0].id;
    // Without data no insert row.
    EXPECT_FALSE(hay_item("[c1]", {"parametros", 0}));
    std::vector<std::string> encabezados;
    // Fifteen columns exceed the twelve buttons offered. Each button's id is its zero-based
    // position, so c12 sits at 11 and c13, at 12, must be absent.
    for (int i = 1; i <= 15; ++i) encabezados.push_back("c" + std::to_string(i));
    a.tabla_entrada = ::prueba::tabla_de_textos("t", encabezados, {std::vector<std::string>(15, "1")});
    EXPECT_TRUE(hay_item("[c12]", {"parametros", 11}));
    EXPECT_FALSE(hay_item("[c13]", {"parametros", 12}));
    std::get<PasoReceta::FiltrarFormula>(a.flujo.nodos[0].paso.paso).formula = "=";
    // The button adds the bracketed name to what the formula already holds: "=" becomes "=[c2]".
    ASSERT_TRUE(pulsar("[c2]", {"parametros", 1}));
    EXPECT_EQ(std::get<PasoReceta::FiltrarFormula>(a.flujo.nodos[0].paso.paso).formula, "=[c2]");
    // An empty formula goes to the laboratory as it is, evaluated there at once.
    std::get<PasoReceta::FiltrarFormula>(a.flujo.nodos[0].paso.paso).formula.clear();
    // Cleared because the column insertion edited the flow; the last check then shows that trying
    // a formula does not mark it modified.
    a.modificado = false;
    ASSERT_TRUE(pulsar("Probar en Laboratorio fx...", {"parametros"}));
    EXPECT_EQ(a.pestana, Pestana::Laboratorio);
    EXPECT_EQ(a.formula_laboratorio, "");
    EXPECT_TRUE(a.resultado_laboratorio);
    EXPECT_FALSE(a.modificado);
}

TEST_F(RivelInspector, PuertaNotOcultaLaCondicionBSinBorrarla) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Uno", 1);
    // NOT reads a single condition, so only A's box is drawn, yet B starts with a text to show
    // that hiding it does not erase it.
    a.flujo.nodos[0].avanzada = O{O::PuertaLogica{.operador = rivel::OperadorLogico::Not, .condicion_a = "=1",
                                                   .condicion_b = "=2", .columna_bandera = ""}};
    a.nodo_seleccionado = a.flujo.nodos[0].id;
    EXPECT_TRUE(hay_item("##condicion_a", {"parametros"}));
    EXPECT_FALSE(hay_item("##condicion_b", {"parametros"}));
    // Switching to a two-condition operator brings B's box back with "=2" still stored.
    std::get<O::PuertaLogica>(a.flujo.nodos[0].avanzada->operacion).operador = rivel::OperadorLogico::Xor;
    EXPECT_TRUE(hay_item("##condicion_b", {"parametros"}));
    EXPECT_EQ(std::get<O::PuertaLogica>(a.flujo.nodos[0].avanzada->operacion).condicion_b, "=2");
}

}  // namespace
}  // namespace rivel_ui::prueba
