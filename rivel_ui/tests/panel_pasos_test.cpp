// The "Pasos" panel: the palette's faces and entries, the automatic chain, the step
// sequence's rows and requests, and linked tables loaded by a job. Actions are called
// directly; the panel is drawn headless and clicked where the wiring matters.
#include <imgui.h>
#include <imgui_internal.h>

#include "panel_prueba.hpp"
#include "rivel_ui/paleta.hpp"
#include "ui/vistas.hpp"

namespace rivel_ui::prueba {
namespace {

using tabro::PasoReceta;

// Draws the steps panel headless and, within the same drawing callback, hands the requests it
// returns back to the app, so a simulated click has changed the flow by the time the frame ends.
// Tests therefore either call an app action directly or press an item by its label and id scope,
// then read the flow, the status message and the generated script. lista() has to come first in
// each test, because drawing uses the app it creates.
class RivelPanelPasos : public PanelRivel {
protected:
    RivelPanelPasos()
        : PanelRivel(
              ImVec2(300.0f, 1400.0f),
              [](AppFlujos& a, const velto::PaletaSuite& p) {
                  a.aplicar_solicitudes_panel_pasos(mostrar_panel_pasos(a, p));
              },
              "##rivel_pasos_scroll") {}

    // Keeps the order of the list, so comparing the result checks positions as well as names.
    static std::vector<std::string> alias_de(const AppFlujos& a) {
        std::vector<std::string> v;
        for (const tabro::TablaEnlazada& t : a.tablas_enlazadas) v.push_back(t.alias);
        return v;
    }
};

TEST_F(RivelPanelPasos, BotonesDeModoTomanMitadMenosTresYNuncaMenosDeOchenta) {
    // Half the width minus three, with a floor of 80: 266 gives 133 - 3 = 130, 166 gives 83 - 3 =
    // 80 and just meets the floor, 100 would give 47 and is raised to 80, and 0 would even be
    // negative.
    const std::vector<std::pair<float, float>> casos = {{266.0f, 130.0f}, {166.0f, 80.0f}, {100.0f, 80.0f}, {0.0f, 80.0f}};
    for (auto [disponible, ancho] : casos) EXPECT_FLOAT_EQ(ancho_botones_modo_paleta(disponible), ancho) << disponible;
}

TEST_F(RivelPanelPasos, CadaEntradaDeLaPaletaAgregaSuNodoTrasElSeleccionado) {
    AppFlujos& a = lista();
    // Position i is the palette entry and the value is the alternative its step holds in the
    // variant. The two orders differ: entry 3 creates alternative 11. A new palette entry needs a
    // value here, since the loop indexes this list unchecked.
    const std::vector<std::size_t> esperados = {0, 1, 2, 11, 6, 10, 9, 3, 4, 5, 7, 8};
    for (std::size_t i = 0; i < kPasosPaleta; ++i) {
        // Taken before the call, because adding a node moves the selection to it. The old
        // selection is the expected parent, and with nothing selected the parent is the entry
        // node.
        const std::optional<std::string> antes = a.nodo_seleccionado;
        a.agregar_paso_paleta(i);
        const rivel::NodoRivel& n = a.flujo.nodos.back();
        EXPECT_EQ(n.paso.paso.index(), esperados[i]) << i;
        EXPECT_EQ(a.nodo_seleccionado, n.id);
        const auto entrantes = a.flujo.conexiones_entrantes(n.id);
        ASSERT_EQ(entrantes.size(), 1u);
        EXPECT_EQ(entrantes[0].conexion->origen_id, antes.value_or(std::string(rivel::kIdEntrada)));
    }
    for (std::size_t i = 0; i < kBloquesPaleta.size(); ++i) {
        a.agregar_bloque_paleta(i);
        ASSERT_TRUE(a.flujo.nodos.back().avanzada);
        // Unlike the steps, a block's palette position is also its variant index, so reordering
        // either one alone breaks this.
        EXPECT_EQ(a.flujo.nodos.back().avanzada->operacion.index(), i);
    }
    EXPECT_TRUE(a.modificado);
    // The script text is rewritten by the additions themselves; no separate regeneration is called
    // here.
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    const std::size_t nodos = a.flujo.nodos.size();
    // An index one past the end is ignored in both palettes, leaving the node count as it was.
    a.agregar_paso_paleta(kPasosPaleta);
    a.agregar_bloque_paleta(kBloquesPaleta.size());
    EXPECT_EQ(a.flujo.nodos.size(), nodos);
}

TEST_F(RivelPanelPasos, SinAutoConectarElNodoNuevoQuedaSuelto) {
    AppFlujos& a = lista();
    a.flujo.auto_conectar_basico = false;
    a.agregar_paso_paleta(0);
    EXPECT_TRUE(a.flujo.conexiones_entrantes(a.flujo.nodos[0].id).empty());
}

TEST_F(RivelPanelPasos, ConectarFlujoAutomaticamente) {
    AppFlujos& a = lista();
    // An empty flow is accepted and still reports its count, zero.
    a.conectar_flujo_automaticamente();
    EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (0 conexiones).");
    a.flujo = flujo_de("Tres", 3);
    a.flujo.conexiones.clear();
    // A connection begun but not finished must not survive the automatic chaining, which drops it.
    a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
    a.conectar_flujo_automaticamente();
    EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (3 conexiones).");
    EXPECT_TRUE(a.modificado);
    EXPECT_FALSE(a.conexion_pendiente);
    // Three nodes give three links because the entry counts as a source: entry to first, first to
    // second, second to third.
    ASSERT_EQ(a.flujo.conexiones.size(), 3u);
    EXPECT_EQ(a.flujo.conexiones[0].origen_id, rivel::kIdEntrada);
    EXPECT_EQ(a.flujo.conexiones[2].origen_id, a.flujo.nodos[1].id);
    EXPECT_EQ(a.flujo.conexiones[2].destino_id, a.flujo.nodos[2].id);
}

TEST_F(RivelPanelPasos, LasCarasMuestranSusEntradasYElBotonDeCadenaSeApagaSinNodos) {
    AppFlujos& a = lista();
    // The number in braces is the entry's position in the palette, pushed as an id scope around
    // the button.
    EXPECT_TRUE(hay_item("+ Quitar filas vacías", {0}));
    EXPECT_FALSE(hay_item("+ Condicional (SI / NO)", {0}));
    EXPECT_TRUE(hay_item("Auto-conectar al paso anterior"));
    // Greyed out: a click does nothing.
    (void)pulsar("Conectar flujo automáticamente");
    EXPECT_FALSE(a.modificado);
    // The startup message proves the action never ran: called directly on an empty flow it would
    // have reported 0 connections.
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.");

    ASSERT_TRUE(pulsar("Avanzado"));
    EXPECT_TRUE(a.mostrar_bloques_avanzados);
    EXPECT_FALSE(hay_item("+ Quitar filas vacías", {0}));
    EXPECT_TRUE(hay_item("Auto-conectar al paso anterior"));
    ASSERT_TRUE(pulsar("+ Bifurcar en 2 Ramas", {3}));
    ASSERT_EQ(a.flujo.nodos.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<rivel::OperacionAvanzadaRivel::BifurcarRama>(a.flujo.nodos[0].avanzada->operacion));

    ASSERT_TRUE(pulsar("Básico"));
    EXPECT_FALSE(a.mostrar_bloques_avanzados);
    ASSERT_TRUE(pulsar("+ Ordenar por columna", {6}));
    ASSERT_EQ(a.flujo.nodos.size(), 2u);
    // Removes the links made while adding the two nodes, so the two reported below can only come
    // from the button.
    a.flujo.conexiones.clear();
    ASSERT_TRUE(pulsar("Conectar flujo automáticamente"));
    EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (2 conexiones).");
}

TEST_F(RivelPanelPasos, QuitarAutoConectarMarcaElFlujoModificado) {
    AppFlujos& a = lista();
    ASSERT_TRUE(pulsar("Auto-conectar al paso anterior"));
    EXPECT_FALSE(a.flujo.auto_conectar_basico);
    EXPECT_TRUE(a.modificado);
    // The click changes the setting alone; it adds no node.
    EXPECT_TRUE(a.flujo.nodos.empty());
}

TEST_F(RivelPanelPasos, SoloLosBloquesMuestranSuDescripcionAlPasarEncima) {
    AppFlujos& a = lista();
    // Hovers the item for one frame and tells whether a tooltip was drawn, then moves the mouse
    // away and draws again so that this tooltip cannot be mistaken for one of the next call.
    const auto tooltip_tras_pasar = [&](const char* etiqueta, int i) {
        const auto punto = clicador.buscar("##rivel_pasos_scroll", id_item(etiqueta, {i}));
        EXPECT_TRUE(punto) << etiqueta;
        if (!punto) return false;
        arnes.mover_raton(*punto);
        clicador.cuadro();
        const ImGuiWindow* w = ventana_llamada("##Tooltip_00");
        // ImGui keeps a window's object after it stops being drawn, so finding it is not enough;
        // Active tells whether it was submitted in this frame.
        const bool visible = w != nullptr && w->Active;
        arnes.raton_fuera();
        clicador.cuadro();
        clicador.olvidar();
        return visible;
    };
    EXPECT_FALSE(tooltip_tras_pasar("+ Eliminar duplicados", 1));
    a.mostrar_bloques_avanzados = true;
    EXPECT_TRUE(tooltip_tras_pasar("+ Selector Switch (A / B / Otros)", 2));
}

TEST_F(RivelPanelPasos, FilasDeLaSecuenciaNumeranNivelanYMuestranLaUltimaEjecucion) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    a.flujo.nodos[1].numero_paso_manual = 7;
    a.flujo.quitar_conexiones_nodo(a.flujo.nodos[2].id);
    rivel::ResultadoEjecucion r;
    r.registros.resize(2);
    r.registros[0].id_nodo = a.flujo.nodos[0].id;
    r.registros[0].estado = rivel::EstadoNodo::Exitoso;
    r.registros[0].filas_entrada = 120;
    r.registros[0].filas_salida = 80;
    r.registros[1].id_nodo = a.flujo.nodos[1].id;
    r.registros[1].estado = rivel::EstadoNodo::Error;
    a.resultado = std::move(r);
    const std::vector<FilaSecuencia> filas = filas_secuencia(a);
    ASSERT_EQ(filas.size(), 3u);
    struct Esperado {
        std::uint32_t numero;
        std::uint32_t nivel;
        std::optional<std::string> traza;
        bool fallo;
    };
    // The first row links to the entry, so its level is 1. The second shows its manual 7, and its
    // record without counts reads "0->0". The third takes 3 from its position, not 8 after the
    // manual 7, has level 0 for lack of links and no trace for lack of a record.
    const std::vector<Esperado> esperados = {{1, 1, "120->80", false}, {7, 2, "0->0", true}, {3, 0, std::nullopt, false}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(filas[k].numero, esperados[k].numero) << k;
        EXPECT_EQ(filas[k].nivel, esperados[k].nivel) << k;
        EXPECT_EQ(filas[k].traza, esperados[k].traza) << k;
        EXPECT_EQ(filas[k].fallo, esperados[k].fallo) << k;
        const rivel::ColorRgb c = a.flujo.nodos[k].color();
        EXPECT_EQ(filas[k].color, (velto::ColorRgba{c.r, c.g, c.b, 255}));
    }
}

TEST_F(RivelPanelPasos, LaCasillaDeUnPasoLoDesactivaYReescribeElScript) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    // The flow was assigned directly, which leaves the script behind, so it is brought up to date
    // before the click.
    a.regenerar_script();
    const std::string id = a.flujo.nodos[1].id;
    ASSERT_TRUE(pulsar("##habilitado", {id.c_str()}));
    EXPECT_FALSE(a.flujo.nodos[1].habilitado);
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    ASSERT_TRUE(pulsar("##habilitado", {id.c_str()}));
    EXPECT_TRUE(a.flujo.nodos[1].habilitado);
}

TEST_F(RivelPanelPasos, OrdenYSeleccionDesdeLaSecuencia) {
    AppFlujos& a = lista();
    a.flujo = flujo_de("Tres", 3);
    // Copies of the ids, because a move changes which node sits at each index.
    const std::string primero = a.flujo.nodos[0].id, segundo = a.flujo.nodos[1].id, tercero = a.flujo.nodos[2].id;
    // Up on the first: nothing, not even the modified flag.
    ASSERT_TRUE(pulsar("^", {primero.c_str()}));
    EXPECT_EQ(a.flujo.nodos[0].id, primero);
    EXPECT_FALSE(a.modificado);
    ASSERT_TRUE(pulsar("v", {primero.c_str()}));
    ASSERT_EQ(a.flujo.nodos[0].id, segundo);
    EXPECT_EQ(a.flujo.nodos[1].id, primero);
    EXPECT_TRUE(a.modificado);
    // A basic flow follows the new order: entry -> second -> first -> third.
    EXPECT_EQ(a.flujo.conexiones_entrantes(segundo)[0].conexion->origen_id, rivel::kIdEntrada);
    EXPECT_EQ(a.flujo.conexiones_entrantes(primero)[0].conexion->origen_id, segundo);
    EXPECT_EQ(a.flujo.conexiones_entrantes(tercero)[0].conexion->origen_id, primero);
    a.puerto_seleccionado = rivel::PuertoSalida::RamaA;
    // ImGui hashes a label only from "###" on, so the row's visible text can change without
    // changing its id.
    ASSERT_TRUE(pulsar("###paso", {tercero.c_str()}));
    EXPECT_EQ(a.nodo_seleccionado, tercero);
    EXPECT_FALSE(a.puerto_seleccionado);
}

TEST_F(RivelPanelPasos, QuitarUnaTablaEnlazadaDejaLasDemasEnOrden) {
    AppFlujos& a = lista();
    EXPECT_TRUE(hay_item("##boton_icono_texto", {"Enlazar CSV / Excel..."}));
    EXPECT_FALSE(hay_item("X", {0}));
    for (const char* alias : {"A", "B", "C"}) a.tablas_enlazadas.push_back({alias, std::nullopt, ventas()});
    ASSERT_TRUE(pulsar("X", {1}));
    EXPECT_EQ(alias_de(a), (std::vector<std::string>{"A", "C"}));
    // Linked tables are not counted as a change to the flow, and removing one is silent.
    EXPECT_FALSE(a.modificado);
    EXPECT_EQ(a.mensaje_estado, "Listo. Abre datos, un proyecto .vtbr, una receta .vrcp o crea un flujo.");
}

TEST_F(RivelPanelPasos, EnlazarTablaCargaEnSegundoPlanoYReemplazaElMismoAlias) {
    AppFlujos& a = lista();
    a.tablas_enlazadas.push_back({"catalogo", std::nullopt, ventas()});
    a.tablas_enlazadas.push_back({"Otra", std::nullopt, ventas()});
    struct Caso {
        std::string archivo;
        std::string texto;
        std::string alias_campo;
        std::string estado;
        std::vector<std::string> alias;
    };
    // The cases share one app, so each expected list builds on the last. "  Catalogo " is trimmed
    // and matches "catalogo" regardless of case: the old entry goes and the new one is appended,
    // after "Otra". An empty alias falls back to the file name without extension. A failed load
    // leaves the list alone.
    const std::vector<Caso> casos = {
        {"cat.tsv", "Clave\tNombre\n1\tUno\n", "  Catalogo ", "Tabla enlazada 'Catalogo' lista para cruces.",
         {"Otra", "Catalogo"}},
        {"precios.csv", "Clave,Precio\n1,3\n", "", "Tabla enlazada 'precios' lista para cruces.",
         {"Otra", "Catalogo", "precios"}},
        {"roto.xlsx", "no es un libro", "Roto", "Error al cargar tabla enlazada: ", {"Otra", "Catalogo", "precios"}},
    };
    for (const Caso& c : casos) {
        a.alias_tabla_enlazada = c.alias_campo;
        // The dialog's answer is queued before the request; attending the dialogs then collects it
        // and starts the job.
        responder(escribir_csv(c.archivo, c.texto));
        a.enlazar_tabla();
        a.atender_dialogos();
        ASSERT_TRUE(a.trabajo) << c.archivo;  // never loaded on the window's thread
        // The table being replaced stays in the list while its successor loads.
        EXPECT_TRUE(a.tablas_enlazadas.size() >= 2u);
        esperar_trabajo(a);
        EXPECT_TRUE(a.mensaje_estado.starts_with(c.estado)) << a.mensaje_estado;
        EXPECT_EQ(alias_de(a), c.alias) << c.archivo;
    }
    // Index 1 is the table from the first case, which the later two cases left in place.
    EXPECT_EQ(a.tablas_enlazadas[1].tabla.encabezados, (std::vector<std::string>{"Clave", "Nombre"}));
    EXPECT_EQ(a.tablas_enlazadas[1].ruta_origen, (raiz / "cat.tsv").string());
    // After the failed load the typed alias is still in the field.
    EXPECT_EQ(a.alias_tabla_enlazada, "Roto");
    // Cancelled: nothing happens.
    responder(std::nullopt);
    a.enlazar_tabla();
    a.atender_dialogos();
    EXPECT_FALSE(a.trabajo);
}

}  // namespace
}  // namespace rivel_ui::prueba
