// Links, the chain, the run order and the levels of a flow; the linking checks and the
// order are also set against coreutils tsort on random link sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "archivos_prueba.hpp"
#include "flujos_prueba.hpp"

namespace rivel {
namespace {

using B = OperacionAvanzadaRivel;
using P = PuertoSalida;
using E = PuertoEntrada;
// Builds a -> b -> c first, so the last case, c -> a, has a path to close into a loop. The table
// also fixes which refusal wins when two apply: entry to entry is both a self-link and a link into
// the entry, and the self-link message is the one expected, so that check has to come first.
TEST(Grafo, RechazosDeConectar) {
    FlujoVrvl f = flujo_con({"a", "b", "c"});
    f.nodos.push_back(nodo_bloque("si", B{B::CondicionalSi{}}));
    f.nodos.push_back(nodo_bloque("unir", B{B::UnirRamas{}}));
    ASSERT_TRUE(f.conectar("a", P::Principal, "b", E::Principal));
    ASSERT_TRUE(f.conectar("b", P::Principal, "c", E::Principal));
    struct Caso {
        std::string origen;
        std::string destino;
        E entrada;
        std::string_view mensaje;
    };
    const std::vector<Caso> casos{
        {kEntrada, kEntrada, E::Principal, "No puedes conectar un nodo consigo mismo."},
        {"a", "a", E::Principal, "No puedes conectar un nodo consigo mismo."},
        {"a", kEntrada, E::Principal, "El bloque de Entrada de Datos es solo origen y no recibe conexiones."},
        {"x", "a", E::Principal, "El nodo origen 'x' no existe."},
        {"a", "x", E::Principal, "El nodo destino 'x' no existe."},
        {"a", "si", E::Secundaria, "El nodo 'Bloque si' no tiene puerto 'Entrada secundaria (Rama B)'."},
        {"c", "a", E::Principal,
         "Esta conexión formaría un ciclo cerrado. Para iterar utiliza el bloque 'Ciclo / Bucle'."},
    };
    // Copy of the links before the refused calls. Each case compares against it, so a refusal has
    // to leave both the links and their order as they were, including any link that already held
    // the requested input.
    const auto antes = f.conexiones;
    for (const Caso& c : casos) {
        auto r = f.conectar(c.origen, P::Principal, c.destino, c.entrada);
        ASSERT_FALSE(r) << c.origen << " -> " << c.destino;
        EXPECT_EQ(r.error(), c.mensaje);
        EXPECT_EQ(f.conexiones, antes);
    }
    // The same secondary input that was refused on the "si" block is accepted on a join block,
    // which shows the port check depends on the kind of the destination node.
    EXPECT_TRUE(f.conectar("a", P::Principal, "unir", E::Secundaria));
}

// An input holds one link while an output may feed several nodes. The flag starts false so that
// the first successful conectar can be seen to set it.
TEST(Grafo, UnaEntradaOcupadaSeReemplaza) {
    FlujoVrvl f = flujo_con({"a", "b", "c"});
    f.conexiones_inicializadas = false;
    ASSERT_TRUE(f.conectar("a", P::Principal, "b", E::Principal));
    EXPECT_TRUE(f.conexiones_inicializadas);
    ASSERT_TRUE(f.conectar("b", P::Principal, "c", E::Principal));
    // The principal input of c is already held by b -> c. The new link drops that one and goes to
    // the end of the list, which leaves a -> b, a -> c, with both links leaving the same output of
    // a.
    ASSERT_TRUE(f.conectar("a", P::Principal, "c", E::Principal));
    EXPECT_EQ(f.conexiones, (std::vector<ConexionRivel>{{"a", P::Principal, "b", E::Principal},
                                                        {"a", P::Principal, "c", E::Principal}}));
    EXPECT_EQ(f.conexiones_salientes("a").size(), 2U);
    // The entry replaces the link into a's input too, with no cycle check.
    ASSERT_TRUE(f.conectar(kEntrada, P::Principal, "a", E::Principal));
    // Same origin and destination as the link before, but from another output port. The input
    // decides what is replaced, so the older entry link goes even though its origin port differs.
    ASSERT_TRUE(f.conectar(kEntrada, P::Verdadero, "a", E::Principal));
    ASSERT_EQ(f.conexiones_entrantes("a").size(), 1U);
    EXPECT_EQ(f.conexiones_entrantes("a")[0].conexion->puerto_origen, P::Verdadero);
    // posicion is the index in f.conexiones: a -> b is 0, a -> c is 1, and the replacing entry
    // link was appended at 2. Callers can hand that index to eliminar_conexion, so it must refer
    // to the full list and not to the filtered one.
    EXPECT_EQ(f.conexiones_entrantes("a")[0].posicion, 2U);
}

// Starts from the chain entry -> a -> b -> c plus a -> c, four links. That last one is added with
// enlazar, which pushes straight into the list; conectar would have replaced b -> c.
TEST(Grafo, QuitarConexiones) {
    FlujoVrvl f = flujo_con({"a", "b", "c"});
    f.reconectar_en_cadena();
    enlazar(f, "a", "c");
    f.conexiones_inicializadas = false;
    // The index equals the size, one past the last link. Such a call must change nothing, not even
    // the flag, whereas the removal of index 0 below sets it.
    f.eliminar_conexion(f.conexiones.size());
    EXPECT_EQ(f.conexiones.size(), 4U);
    EXPECT_FALSE(f.conexiones_inicializadas);
    f.eliminar_conexion(0);
    EXPECT_TRUE(f.conexiones_inicializadas);
    EXPECT_EQ(f.conexiones.front().origen_id, "a");
    // Clears every link leaving that port, here a -> b and a -> c, so only b -> c remains.
    f.desconectar_salida("a", P::Principal);
    EXPECT_EQ(f.conexiones, (std::vector<ConexionRivel>{{"b", P::Principal, "c", E::Principal}}));
    f.reconectar_en_cadena();
    // Removes links on both sides of b, a -> b and b -> c, without joining a to c in its place.
    f.quitar_conexiones_nodo("b");
    EXPECT_EQ(f.conexiones, (std::vector<ConexionRivel>{{kEntrada, P::Principal, "a", E::Principal}}));
    f.desconectar_entrada("a", E::Principal);
    EXPECT_TRUE(f.conexiones.empty());
}

// The chain leaves each node by a port that suits its kind: RamaA for a fork, Verdadero for a
// condition, Principal for a plain step. A flow with no nodes gets no links, not even one from the
// entry.
TEST(Grafo, CadenaLineal) {
    FlujoVrvl vacio;
    vacio.reconectar_en_cadena();
    EXPECT_TRUE(vacio.conexiones.empty());

    FlujoVrvl f;
    f.nodos.push_back(nodo_bloque("bif", B{B::BifurcarRama{}}));
    f.nodos.push_back(nodo_bloque("si", B{B::CondicionalSi{}}));
    f.nodos.push_back(nodo_paso("p"));
    // A disabled node still takes its place in the chain: the expected links run through p and
    // don't skip from si to q.
    f.nodos.back().habilitado = false;
    f.nodos.push_back(nodo_paso("q"));
    f.reconectar_en_cadena();
    EXPECT_EQ(f.conexiones, (std::vector<ConexionRivel>{
                                {kEntrada, P::Principal, "bif", E::Principal},
                                {"bif", P::RamaA, "si", E::Principal},
                                {"si", P::Verdadero, "p", E::Principal},
                                {"p", P::Principal, "q", E::Principal},
                            }));

    // Read without links: the chain once; afterwards an empty list stays empty.
    FlujoVrvl leido = flujo_con({"a", "b"});
    // With the flag false, asegurar_conexiones builds entry -> a and a -> b. That also marks the
    // links as initialised, so the later call respects a list that was emptied on purpose and
    // doesn't rebuild it.
    leido.conexiones_inicializadas = false;
    leido.asegurar_conexiones();
    EXPECT_EQ(leido.conexiones.size(), 2U);
    leido.conexiones.clear();
    leido.asegurar_conexiones();
    EXPECT_TRUE(leido.conexiones.empty());
}

TEST(Grafo, AvanzadoYListasDeNodos) {
    FlujoVrvl f = flujo_con({"a", "b", "c", "solo"});
    enlazar(f, kEntrada, "a");
    enlazar(f, "a", "b");
    enlazar(f, kEntrada, "c");
    // Two links leaving the entry don't make a flow advanced as long as the ports are principal
    // and the nodes are plain steps.
    EXPECT_FALSE(f.es_avanzado());
    auto ids = [](const std::vector<const NodoRivel*>& v) {
        std::vector<std::string> r;
        for (const NodoRivel* n : v) r.push_back(n->id);
        return r;
    };
    // "solo" has no outgoing link either, yet it isn't listed: a node with no links at all counts
    // as lacking an input, not as an end of the flow.
    EXPECT_EQ(ids(f.nodos_sin_salida()), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(ids(f.nodos_sin_entrada()), (std::vector<std::string>{"solo"}));
    EXPECT_EQ(ids(f.nodos_desde_entrada()), (std::vector<std::string>{"a", "c"}));

    // Each copy changes one thing in the basic flow, so each condition is shown to be enough
    // alone: an origin port other than Principal, a secondary destination port, or an advanced
    // block, even an unlinked one.
    FlujoVrvl rama = f;
    rama.conexiones[1].puerto_origen = P::RamaA;
    EXPECT_TRUE(rama.es_avanzado());
    FlujoVrvl secundaria = f;
    secundaria.conexiones[1].puerto_destino = E::Secundaria;
    EXPECT_TRUE(secundaria.es_avanzado());
    FlujoVrvl bloque = f;
    bloque.nodos.push_back(nodo_bloque("x", B{B::EtiquetarRama{}}));
    EXPECT_TRUE(bloque.es_avanzado());
}

TEST(Grafo, OrdenYNiveles) {
    FlujoVrvl f = flujo_con({"n-1", "n-2", "n-3"});
    enlazar(f, kEntrada, "n-3");
    enlazar(f, kEntrada, "n-1");
    enlazar(f, "n-1", "n-2");
    // Ties go by place in the node list, not by link order. n-1 and n-3 start ready and n-1 comes
    // first; that frees n-2, whose place 1 precedes n-3's place 2, so n-2 overtakes it.
    EXPECT_EQ(f.orden_topologico(), (std::vector<std::string>{"n-1", "n-2", "n-3"}));

    // A cycle read from a document, then a free node.
    FlujoVrvl ciclo = flujo_con({"x", "y", "libre"});
    enlazar(ciclo, "x", "y");
    enlazar(ciclo, "y", "x");
    // Only "libre" has no incoming link. x and y wait on each other and never become ready, so
    // they are added at the end in list order; no node is lost.
    EXPECT_EQ(ciclo.orden_topologico(), (std::vector<std::string>{"libre", "x", "y"}));
    const auto niveles_ciclo = ciclo.calcular_niveles();
    EXPECT_EQ(niveles_ciclo.size(), 3U);
    // Levels must also come to an end on a cycle and give every node a value.
    EXPECT_EQ(niveles_ciclo.at("x"), 0U);

    FlujoVrvl g = flujo_con({"A", "B", "C"});
    enlazar(g, kEntrada, "A");
    enlazar(g, "A", "B");
    enlazar(g, "C", "B");
    enlazar(g, "fantasma", "C");
    // A link from the entry puts A at level 1. C's only link comes from an id with no node, so it
    // is ignored and C stays at 0. B takes its deepest origin plus one: max(1, 0) + 1 = 2.
    const auto niveles = g.calcular_niveles();
    EXPECT_EQ(niveles.at("A"), 1U);
    EXPECT_EQ(niveles.at("B"), 2U);
    EXPECT_EQ(niveles.at("C"), 0U);
}

// Only enabled plain steps reach the recipe: a is disabled and b is an advanced block, so c alone
// remains out of three nodes.
TEST(Grafo, Receta) {
    FlujoVrvl f;
    f.nombre = "Limpieza";
    f.descripcion = "d";
    f.nodos.push_back(nodo_paso("a", tabro::PasoReceta{tabro::PasoReceta::EliminarDuplicados{}}));
    f.nodos.back().habilitado = false;
    f.nodos.push_back(nodo_bloque("b", B{B::CondicionalSi{}}));
    f.nodos.push_back(nodo_paso("c", tabro::PasoReceta{tabro::PasoReceta::AnexarTabla{"T"}}));
    const tabro::RecetaVrcp r = f.a_receta();
    EXPECT_EQ(r.version, 1U);
    EXPECT_EQ(r.nombre, "Limpieza");
    EXPECT_EQ(r.descripcion, "d");
    ASSERT_EQ(r.pasos.size(), 1U);
    EXPECT_EQ(r.pasos[0], f.nodos[2].paso);
}

// The order as its description reads, step by step: a ready list re-sorted after each
// node, in-degrees kept by id.
std::vector<std::string> orden_literal(const FlujoVrvl& f) {
    std::map<std::string, std::size_t> posicion;
    std::map<std::string, std::size_t> grado;
    std::map<std::string, std::vector<std::string>> sucesores;
    for (std::size_t i = 0; i < f.nodos.size(); ++i) {
        // With a repeated id the last place wins, while the degree and the successors are shared
        // by all nodes of that id.
        posicion[f.nodos[i].id] = i;
        grado[f.nodos[i].id] = 0;
        sucesores[f.nodos[i].id];
    }
    for (const ConexionRivel& c : f.conexiones) {
        // Links from the entry or touching a missing node don't count towards the degree;
        // otherwise their destination would wait for an origin that is never visited.
        if (c.origen_id == kIdEntrada || !posicion.contains(c.origen_id) || !posicion.contains(c.destino_id)) continue;
        // Parallel links raise the degree twice and add two successor entries, so visiting the
        // origin lowers it twice and the two stay in step.
        ++grado[c.destino_id];
        sucesores[c.origen_id].push_back(c.destino_id);
    }
    std::vector<std::size_t> listos;
    for (std::size_t i = 0; i < f.nodos.size(); ++i) {
        if (grado[f.nodos[i].id] == 0) listos.push_back(i);
    }
    std::sort(listos.begin(), listos.end());
    std::set<std::string> visitados;
    std::vector<std::string> r;
    while (!listos.empty()) {
        const std::size_t p = listos.front();
        listos.erase(listos.begin());
        const std::string& id = f.nodos[p].id;
        // A repeated free id puts several places in the list. For n-5, n-7, n-5, places 0 and 2
        // both start ready; place 0 emits n-5 and place 2 is dropped here.
        if (visitados.contains(id)) continue;
        visitados.insert(id);
        r.push_back(id);
        for (const std::string& s : sucesores[id]) {
            if (grado[s] > 0) --grado[s];
            const std::size_t ps = posicion[s];
            if (grado[s] == 0 && !visitados.contains(s) && std::ranges::find(listos, ps) == listos.end()) {
                listos.push_back(ps);
            }
        }
        std::sort(listos.begin(), listos.end());
    }
    // What is left sits on a cycle or behind one. visitados isn't updated here, so a repeated id
    // among these is emitted once for each node that has it.
    for (const NodoRivel& n : f.nodos) {
        if (!visitados.contains(n.id)) r.push_back(n.id);
    }
    return r;
}

TEST(Grafo, OrdenIgualAlDescritoEnGrafosAlAzar) {
    // The fixed seed makes each run build the same graphs, so the round number in a failure
    // message is enough to find the graph again.
    prueba::Azar azar(20261218);
    for (int ronda = 0; ronda < 300; ++ronda) {
        const std::size_t n = 1 + azar(12);
        FlujoVrvl f;
        for (std::size_t i = 0; i < n; ++i) f.nodos.push_back(nodo_paso("n-" + std::to_string(azar(100))));
        const std::size_t enlaces = azar(3 * n);
        for (std::size_t k = 0; k < enlaces; ++k) {
            // Cycles, repeated ids, links from the entry and to missing nodes all occur.
            const std::string o = azar(6) == 0 ? kEntrada : f.nodos[azar(n)].id;
            const std::string d = azar(10) == 0 ? "fuera" : f.nodos[azar(n)].id;
            enlazar(f, o, d);
        }
        EXPECT_EQ(f.orden_topologico(), orden_literal(f)) << "ronda " << ronda;
    }
}

// True when tsort finds a loop in the edges.
bool tsort_halla_ciclo(const prueba::CarpetaPrueba& carpeta, const std::vector<ConexionRivel>& aristas) {
    std::string texto;
    for (const ConexionRivel& c : aristas) texto += c.origen_id + ' ' + c.destino_id + '\n';
    const auto ruta = carpeta.escribir("aristas.txt", texto);
    const std::string orden = "tsort '" + ruta.string() + "' >/dev/null 2>&1";
    return std::system(orden.c_str()) != 0;
}

TEST(Grafo, ConectarRechazaLosCiclosQueHallaTsort) {
    if (std::system("command -v tsort >/dev/null 2>&1") != 0) GTEST_SKIP() << "tsort no está instalado";
    prueba::CarpetaPrueba carpeta;
    prueba::Azar azar(7);
    for (int ronda = 0; ronda < 6; ++ronda) {
        const std::size_t n = 4 + azar(6);
        FlujoVrvl f;
        for (std::size_t i = 0; i < n; ++i) f.nodos.push_back(nodo_paso("n-" + std::to_string(i + 1)));
        f.nodos.push_back(nodo_bloque("u", B{B::UnirRamas{}}));
        for (int k = 0; k < 25; ++k) {
            const std::string o = f.nodos[azar(f.nodos.size())].id;
            const std::string d = f.nodos[azar(f.nodos.size())].id;
            // conectar refuses a self-link by its own rule, but tsort reads a pair of equal names
            // as a lone item and reports no loop, so the two would disagree here.
            if (o == d) continue;
            const E entrada = d == "u" && azar(2) == 0 ? E::Secundaria : E::Principal;
            // The list conectar should leave if it accepts: the link holding that input removed,
            // the new one appended. Refused links never enter f, so its graph stays free of cycles
            // and a loop found in con can only come from the new link.
            auto con = f.conexiones;
            std::erase_if(con, [&](const ConexionRivel& c) { return c.destino_id == d && c.puerto_destino == entrada; });
            con.push_back({o, P::Principal, d, entrada});
            const bool ciclo = tsort_halla_ciclo(carpeta, con);
            EXPECT_EQ(!f.conectar(o, P::Principal, d, entrada).has_value(), ciclo) << o << " -> " << d;
        }
        // Ids are unique here and each accepted link joins existing nodes, so every origin must
        // stand before its destination in the final order.
        const auto orden = f.orden_topologico();
        for (const ConexionRivel& c : f.conexiones) {
            const auto o = std::ranges::find(orden, c.origen_id);
            const auto d = std::ranges::find(orden, c.destino_id);
            EXPECT_LT(o, d) << c.origen_id << " -> " << c.destino_id;
        }
    }
}

}  // namespace
}  // namespace rivel
