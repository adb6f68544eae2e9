// Where new nodes attach and land, node creation, flows from recipes and the automatic layout.
#include <gtest/gtest.h>

#include "flujos_prueba.hpp"

namespace rivel {
namespace {

using B = OperacionAvanzadaRivel;
using P = PuertoSalida;
using E = PuertoEntrada;
using Paso = tabro::PasoReceta;
// Positions come back in node order, so one comparison checks both where the nodes lie and the
// order in which the flow holds them.
std::vector<PosicionVisual> posiciones(const FlujoVrvl& f) {
    std::vector<PosicionVisual> r;
    for (const NodoRivel& n : f.nodos) r.push_back(n.pos_visual);
    return r;
}

TEST(Disposicion, FlujoBasicoEnSerpentina) {
    FlujoVrvl f;
    for (int i = 0; i < 7; ++i) f.agregar_nodo_paso_txt("p", Paso{}, std::nullopt);
    // Columns stand 270 apart and rows 162. The cell at (40, 40) stays free and the first node
    // takes the one after it. The second row runs right to left, 580, 310, 40, and the third turns
    // back, so consecutive nodes stay neighbours.
    const std::vector<PosicionVisual> esperadas{{310, 40}, {580, 40}, {580, 202}, {310, 202},
                                                {40, 202}, {40, 364}, {310, 364}};
    EXPECT_EQ(posiciones(f), esperadas);
    EXPECT_EQ(f.nodos.front().id, "n-1");
    EXPECT_EQ(f.conexiones.front(), (ConexionRivel{kEntrada, P::Principal, "n-1", E::Principal}));
    // Rebuilding the chain on a copy must give the same links in the same order, which shows that
    // adding the nodes one by one linked them exactly as a chain.
    FlujoVrvl cadena = f;
    cadena.reconectar_en_cadena();
    EXPECT_EQ(f.conexiones, cadena.conexiones);

    // The positions are wiped first, so the expected cells can only come from auto_organizar and
    // not from the places given when the nodes were added.
    for (NodoRivel& n : f.nodos) n.pos_visual = {};
    f.auto_organizar();
    EXPECT_EQ(posiciones(f), esperadas);
}

TEST(Disposicion, ResolverOrigen) {
    FlujoVrvl vacio;
    EXPECT_EQ(vacio.resolver_origen_enlace(OrigenEnlace{"nadie", std::nullopt}),
              (PuntoEnlace{kEntrada, P::Principal}));

    FlujoVrvl f = flujo_con({"a"});
    f.nodos.push_back(nodo_bloque("si", B{B::CondicionalSi{}}));
    f.nodos.push_back(nodo_paso("z"));
    struct Caso {
        std::optional<OrigenEnlace> seleccion;
        PuntoEnlace punto;
    };
    // Without a selection, or with an id the flow lacks, the last node z is the origin. The entry
    // gives its main port whatever port is named, and a block selected without a port gives its
    // first one, Verdadero.
    const std::vector<Caso> casos{
        {std::nullopt, {"z", P::Principal}},
        {OrigenEnlace{kEntrada, P::Verdadero}, {kEntrada, P::Principal}},
        {OrigenEnlace{"si", std::nullopt}, {"si", P::Verdadero}},
        {OrigenEnlace{"a", P::RamaOtros}, {"a", P::RamaOtros}},  // taken as named
        {OrigenEnlace{"nadie", std::nullopt}, {"z", P::Principal}},
    };
    for (const Caso& c : casos) EXPECT_EQ(f.resolver_origen_enlace(c.seleccion), c.punto);
}

TEST(Disposicion, RamasDeUnBloque) {
    FlujoVrvl f;
    f.nodos.push_back(nodo_bloque("si", B{B::CondicionalSi{}}));
    f.nodos.back().pos_visual = {400, 200};
    const OrigenEnlace sel{"si", std::nullopt};
    // The selection names no port, so the first free one is taken: Verdadero for a, Falso for b.
    // With both used, c goes back to Verdadero and shares it.
    const std::string a = f.agregar_nodo_paso_txt("a", Paso{}, sel);
    const std::string b = f.agregar_nodo_paso_txt("b", Paso{}, sel);
    const std::string c = f.agregar_nodo_paso_txt("c", Paso{}, sel);
    // New nodes go 295 to the right of their origin, 400 + 295 = 695. The two ports spread 145
    // apart around the block's own height: 200 - 72.5 and 200 + 72.5.
    EXPECT_EQ(f.nodos[1].pos_visual, (PosicionVisual{695, 127.5F}));
    EXPECT_EQ(f.nodos[2].pos_visual, (PosicionVisual{695, 272.5F}));
    EXPECT_EQ(f.conexiones_entrantes(a)[0].conexion->puerto_origen, P::Verdadero);
    EXPECT_EQ(f.conexiones_entrantes(b)[0].conexion->puerto_origen, P::Falso);
    EXPECT_EQ(f.conexiones_entrantes(c)[0].conexion->puerto_origen, P::Verdadero);

    FlujoVrvl sw;
    sw.nodos.push_back(nodo_bloque("sw", B{B::SelectorSwitch{}}));
    sw.nodos.back().pos_visual = {100, 60};
    // Three ports spread by the same 145. RamaOtros lands at 60 + 145 = 205; RamaA would land at
    // 60 - 145 = -85 and is held at 32 instead.
    EXPECT_EQ(sw.posicion_nuevo_nodo(PuntoEnlace{"sw", P::RamaA}), (PosicionVisual{395, 32}));
    EXPECT_EQ(sw.posicion_nuevo_nodo(PuntoEnlace{"sw", P::RamaOtros}), (PosicionVisual{395, 205}));
    // A port the node lacks counts as its first.
    EXPECT_EQ(sw.posicion_nuevo_nodo(PuntoEnlace{"sw", P::Principal}), (PosicionVisual{395, 32}));
    EXPECT_EQ(sw.posicion_nuevo_nodo(PuntoEnlace{"nadie", P::RamaA}), celda_rejilla(2));

    // Two links already leave the entry of an advanced flow.
    enlazar(sw, kEntrada, "sw");
    sw.nodos.push_back(nodo_paso("p"));
    enlazar(sw, kEntrada, "p");
    EXPECT_EQ(sw.posicion_nuevo_nodo(PuntoEnlace{kEntrada, P::Principal}), (PosicionVisual{325, 310}));
}

TEST(Disposicion, SinAutoConexionYFlujoLeidoSinEnlaces) {
    FlujoVrvl f;
    f.auto_conectar_basico = false;
    f.agregar_nodo_avanzado_txt("si", B{B::CondicionalSi{}}, std::nullopt);
    EXPECT_TRUE(f.conexiones.empty());
    EXPECT_EQ(f.nodos[0].pos_visual, (PosicionVisual{310, 40}));
    EXPECT_EQ(f.nodos[0].paso, Paso{});
    EXPECT_TRUE(f.nodos[0].es_bloque());

    FlujoVrvl leido = flujo_con({"a", "b"});
    // A cleared flag marks links that were never set up. Adding c must first build entry to a to
    // b, or the nodes already there would stay unlinked.
    leido.conexiones_inicializadas = false;
    leido.siguiente_secuencia = 3;
    const std::string id = leido.agregar_nodo_paso_cadena("c", Paso{}, OrigenEnlace{"a", std::nullopt});
    EXPECT_EQ(id, "n-3");
    // The chain first, then a second link out of a's only port.
    EXPECT_EQ(leido.conexiones.size(), 3U);
    EXPECT_EQ(leido.conexiones_salientes("a").size(), 2U);
    EXPECT_EQ(leido.nodos.back().id, "n-3");
}

TEST(Disposicion, DesdeReceta) {
    tabro::RecetaVrcp receta;
    // A name made of blanks counts as missing and gets the fallback. The last check of this test
    // shows that a real name keeps its outer blanks.
    receta.nombre = "  ";
    receta.descripcion = "d";
    receta.pasos = {Paso{Paso::EliminarDuplicados{}}, Paso{Paso::FiltrarFormula{"=[a]>1"}},
                    Paso{Paso::UnirTabla{}}};
    const FlujoVrvl f = FlujoVrvl::desde_receta(receta);
    EXPECT_EQ(f.nombre, "Receta importada");
    EXPECT_EQ(f.descripcion, "d");
    ASSERT_EQ(f.nodos.size(), 3U);
    EXPECT_EQ(f.nodos[0].titulo, "1. Limpieza");
    EXPECT_EQ(f.nodos[1].titulo, "2. Filtro");
    EXPECT_EQ(f.nodos[2].titulo, "3. Multi-Tabla");
    EXPECT_EQ(f.nodos[1].paso, receta.pasos[1]);
    FlujoVrvl cadena = f;
    cadena.reconectar_en_cadena();
    EXPECT_EQ(f.conexiones, cadena.conexiones);
    EXPECT_EQ(f.a_receta().pasos, receta.pasos);

    receta.nombre = " Mía ";
    EXPECT_EQ(FlujoVrvl::desde_receta(receta).nombre, " Mía ");
}

TEST(Disposicion, AutoOrganizarAvanzado) {
    FlujoVrvl f;
    f.nodos.push_back(nodo_bloque("A", B{B::CondicionalSi{}}));
    f.nodos.push_back(nodo_paso("B"));
    f.nodos.push_back(nodo_paso("C"));
    f.nodos.push_back(nodo_paso("D"));
    enlazar(f, kEntrada, "A");
    enlazar(f, "A", "B", P::Verdadero);
    enlazar(f, "A", "C", P::Falso);
    f.auto_organizar();
    // Columns are 290 apart and rows 142. A follows the entry, its two targets share the next
    // column, and D, which has no links, goes below A in the first.
    EXPECT_EQ(posiciones(f), (std::vector<PosicionVisual>{{330, 40}, {620, 40}, {620, 182}, {330, 182}}));
}

}  // namespace
}  // namespace rivel
