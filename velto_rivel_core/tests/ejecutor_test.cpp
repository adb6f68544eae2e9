/*
 * Runs small hand-built flows through the executor and checks the record of each node (state,
 * message, row and column counts, previews) together with the result table. Most tests start from
 * one four-row table, build the nodes, link them by id from the entry `__ENTRADA__`, and run them
 * with `correr_flujo`. They cover linking, skipped and disabled nodes, errors, partial runs,
 * preview limits, and inputs staying unchanged. The last test draws random graphs and passes each
 * run to `comprobar_con_la_traza`, which works out the expected inputs and result again from the
 * records alone. That check needs whole-table previews, so it relies on a preview limit of 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "flujos_prueba.hpp"
#include "tablas_prueba.hpp"
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {
namespace {

using tabro::PasoReceta;
using tabro::TablaDatos;

// The row counts in the tests come from these quantities: `> 0` keeps 5, 12 and 3 (three rows), `>
// 4` keeps 5 and 12 (two), `> 10` keeps only 12 (one). Changing a quantity or the order of the
// rows breaks expectations all through the tests.
TablaDatos ventas() {
    return prueba::tabla_de_textos("ventas.csv", {"Sucursal", "Cantidad"},
                                   {{"Norte", "5"}, {"Sur", "0"}, {"Centro", "12"}, {"Este", "3"}});
}

PasoReceta calculada(std::string nombre, std::string formula) {
    return {PasoReceta::AgregarColumnaCalculada{std::move(nombre), std::move(formula), tabro::TipoColumna::Automatico}};
}

// Keeps the order of the records, so one comparison checks the state of every node and also how
// many records there are.
std::vector<EstadoNodo> estados(const ResultadoEjecucion& r) {
    std::vector<EstadoNodo> e;
    for (const RegistroNodo& x : r.registros) e.push_back(x.estado);
    return e;
}

std::vector<std::string> mensajes(const ResultadoEjecucion& r) {
    std::vector<std::string> m;
    for (const RegistroNodo& x : r.registros) m.push_back(x.mensaje);
    return m;
}

// The defaults run the whole flow and, with a limit of 0, keep whole tables in the previews. No
// list of ids is passed, so every node keeps its previews; a test that wants fewer calls
// `ejecutar_flujo` directly.
ResultadoEjecucion correr_flujo(const FlujoVrvl& f, const TablaDatos& t, std::optional<std::size_t> hasta = std::nullopt,
                          std::uint64_t limite = 0) {
    return ejecutar_flujo(f, t, {}, hasta, limite);
}

TEST(Ejecucion, FlujoVacioDevuelveLaEntrada) {
    const ResultadoEjecucion r = correr_flujo(FlujoVrvl{}, ventas());
    EXPECT_TRUE(r.exito);
    EXPECT_TRUE(r.registros.empty());
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(*r.tabla_resultado, ventas());
}

TEST(Ejecucion, FlujoNuncaEnlazadoCorreEnCadena) {
    FlujoVrvl f;
    // With this flag false and no links given, the nodes run as a chain in list order: "b" gets
    // the three rows that "a" let through, not the four of the input.
    f.conexiones_inicializadas = false;
    f.nodos = {nodo_paso("a", filtro("=[Cantidad] > 0")), nodo_paso("b", calculada("Doble", "=[Cantidad] * 2"))};
    // The chain must be made up for the run only; the copy shows that the caller's flow does not
    // gain links or change its flag.
    const FlujoVrvl antes = f;
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    EXPECT_EQ(f, antes);
    ASSERT_TRUE(r.exito);
    EXPECT_EQ(estados(r), (std::vector{EstadoNodo::Exitoso, EstadoNodo::Exitoso}));
    EXPECT_EQ(r.registros[0].nivel, 1U);
    EXPECT_EQ(r.registros[1].nivel, 2U);
    EXPECT_EQ(r.registros[1].filas_entrada, 3U);
    EXPECT_EQ(r.registros[1].columnas_salida, 3U);
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(r.tabla_resultado->filas.size(), 3U);
    // Indices start at 0: the third row left after the filter is Este with 3, and the third column
    // is the added one, so 3 * 2 = 6.
    EXPECT_EQ(r.tabla_resultado->celda(2, 2), tabro::ValorCelda::numero(6));
}

TEST(Ejecucion, NodosSinEntradaSeOmitenConSuMotivo) {
    // "b" hangs from a port the data entry never fills; "c" has no link at all; "d" follows "b".
    FlujoVrvl f = flujo_con({"a", "b", "c", "d"});
    enlazar(f, "__ENTRADA__", "a");
    // The entry fills only its main port, so a link from another of its ports exists but carries
    // nothing. That is why "b" is reported as an inactive branch and not as disconnected.
    enlazar(f, "__ENTRADA__", "b", PuertoSalida::Verdadero);
    enlazar(f, "b", "d");
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    // Skipped nodes do not make a run fail; only a node in error does.
    ASSERT_TRUE(r.exito);
    EXPECT_EQ(estados(r), (std::vector{EstadoNodo::Exitoso, EstadoNodo::Omitido, EstadoNodo::Omitido,
                                       EstadoNodo::Omitido}));
    EXPECT_EQ(r.registros[1].mensaje, "Rama inactiva (el nodo origen no produjo datos para este puerto).");
    EXPECT_EQ(r.registros[2].mensaje, "Nodo desconectado (sin señal de entrada).");
    // Being skipped spreads: "b" produced nothing, so "d" gets the same message as "b" although
    // its own link uses the default port.
    EXPECT_EQ(r.registros[3].mensaje, "Rama inactiva (el nodo origen no produjo datos para este puerto).");
    EXPECT_EQ(r.registros[2].filas_entrada + r.registros[2].columnas_salida, 0U);
    EXPECT_FALSE(r.registros[2].vista_previa);
}

TEST(Ejecucion, FalloEnElTerceroDeCinco) {
    // Nodes 1 and 2 pass three rows on, then node 3 names a column that does not exist. The two
    // nodes after it must be left pending, not skipped.
    FlujoVrvl f = cadena({nodo_paso("1", filtro("=[Cantidad] > 0")), nodo_paso("2", calculada("X", "=1")),
                          nodo_paso("3", filtro("=[NoExiste] > 0")), nodo_paso("4"), nodo_paso("5")});
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    EXPECT_FALSE(r.exito);
    // A failed run gives no table at all, not even the output of the last node that ended well.
    EXPECT_FALSE(r.tabla_resultado);
    EXPECT_EQ(estados(r), (std::vector{EstadoNodo::Exitoso, EstadoNodo::Exitoso, EstadoNodo::Error,
                                       EstadoNodo::Pendiente, EstadoNodo::Pendiente}));
    EXPECT_NE(r.registros[2].mensaje.find("NoExiste"), std::string::npos) << r.registros[2].mensaje;
    EXPECT_EQ(r.registros[2].filas_salida, 3U);  // what it received
    EXPECT_EQ(r.registros[3].mensaje, "No ejecutado debido a un error en un paso previo.");
    EXPECT_EQ(r.registros[4].mensaje, "No ejecutado debido a un error en un paso previo.");
    EXPECT_EQ(r.registros[4].filas_entrada, 4U);  // a node not run shows the input's size
}

TEST(Ejecucion, HastaUnNodo) {
    struct Caso {
        // Zero-based index of the last node to run, so 0 runs one node and 1 runs two.
        std::optional<std::size_t> hasta;
        std::vector<EstadoNodo> estados;
        std::size_t filas_resultado;
    };
    const FlujoVrvl f = cadena({nodo_paso("1", filtro("=[Cantidad] > 0")), nodo_paso("2", filtro("=[Cantidad] > 4")),
                                nodo_paso("3", filtro("=[Cantidad] > 10"))});
    const std::vector<Caso> casos = {
        {0, {EstadoNodo::Exitoso, EstadoNodo::Pendiente, EstadoNodo::Pendiente}, 3},
        {1, {EstadoNodo::Exitoso, EstadoNodo::Exitoso, EstadoNodo::Pendiente}, 2},
        {7, {EstadoNodo::Exitoso, EstadoNodo::Exitoso, EstadoNodo::Exitoso}, 1},  // past the list: whole run
    };
    for (const Caso& c : casos) {
        const ResultadoEjecucion r = correr_flujo(f, ventas(), c.hasta);
        // Stopping early on request counts as success, unlike the pending nodes left behind by an
        // error.
        EXPECT_TRUE(r.exito);
        EXPECT_EQ(estados(r), c.estados) << *c.hasta;
        ASSERT_TRUE(r.tabla_resultado);
        EXPECT_EQ(r.tabla_resultado->filas.size(), c.filas_resultado) << *c.hasta;
        for (const RegistroNodo& x : r.registros) {
            if (x.estado == EstadoNodo::Pendiente) {
                // Pending has two causes, and the message tells them apart: here the node lies
                // past the stop, while after an error it names the earlier failure.
                EXPECT_EQ(x.mensaje, "Fuera del rango de ejecución parcial.");
            }
        }
    }
    // A stop node that received nothing gives back the input.
    FlujoVrvl suelto = flujo_con({"a", "b"});
    enlazar(suelto, "__ENTRADA__", "a");
    // Index 1 is "b", which has no link. The result is taken from the stop node itself, so the run
    // does not fall back to the output of "a".
    const ResultadoEjecucion r = correr_flujo(suelto, ventas(), 1);
    EXPECT_EQ(mensajes(r)[1], "Nodo desconectado (sin señal de entrada).");
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(*r.tabla_resultado, ventas());
}

TEST(Ejecucion, ElResultadoSaleDelUltimoFinalEjecutado) {
    // Two branches from the entry: a -> b and c; c runs last, so it gives the result.
    FlujoVrvl f;
    f.nodos = {nodo_paso("a", filtro("=[Cantidad] > 0")), nodo_paso("b", filtro("=[Cantidad] > 4")),
               nodo_paso("c", filtro("=[Cantidad] > 10"))};
    enlazar(f, "__ENTRADA__", "a");
    enlazar(f, "a", "b");
    enlazar(f, "__ENTRADA__", "c");
    ResultadoEjecucion r = correr_flujo(f, ventas());
    ASSERT_TRUE(r.tabla_resultado);
    // One row can only be the output of "c"; "b" is an end too, but it would give two rows (5 and
    // 12).
    EXPECT_EQ(r.tabla_resultado->filas.size(), 1U);

    // With no end that ran, the last node that ran: "b" listens on a port "a" never fills.
    f.conexiones.clear();
    enlazar(f, "__ENTRADA__", "a");
    enlazar(f, "a", "b", PuertoSalida::Falso);
    // Both links leave "a" by ports it does not fill, so "b" and "c", the only nodes without
    // outgoing links, are skipped. "a" is not an end, yet it is the last node that ran, and its
    // three rows become the result.
    enlazar(f, "a", "c", PuertoSalida::Verdadero);
    r = correr_flujo(f, ventas());
    EXPECT_EQ(estados(r), (std::vector{EstadoNodo::Exitoso, EstadoNodo::Omitido, EstadoNodo::Omitido}));
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(r.tabla_resultado->filas.size(), 3U);
}

TEST(Ejecucion, UnaSalidaLeidaPorVariosNodos) {
    // "a" feeds b, c and d; each must see a's table, however the store drops what was read.
    FlujoVrvl f;
    f.nodos = {nodo_paso("a", filtro("=[Cantidad] > 0")), nodo_paso("b", calculada("B", "=1")),
               nodo_paso("c", calculada("C", "=2")), nodo_paso("d", filtro("=[Cantidad] > 10"))};
    enlazar(f, "__ENTRADA__", "a");
    for (const char* id : {"b", "c", "d"}) enlazar(f, "a", id);
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    ASSERT_TRUE(r.exito);
    EXPECT_EQ(r.registros[1].filas_entrada, 3U);
    // The two columns of the input plus the one "b" adds. If "c" were given the table that "b" had
    // already extended, its own count below would be 4.
    EXPECT_EQ(r.registros[1].columnas_salida, 3U);
    EXPECT_EQ(r.registros[2].columnas_salida, 3U);  // not b's column
    EXPECT_EQ(r.registros[3].filas_entrada, 3U);
    ASSERT_TRUE(r.tabla_resultado);
    // "d" is the last end to run and keeps only the row with 12.
    EXPECT_EQ(r.tabla_resultado->filas.size(), 1U);
}

TEST(Ejecucion, LaUltimaConexionConTablaGanaLaEntrada) {
    FlujoVrvl f;
    f.nodos = {nodo_paso("a", filtro("=[Cantidad] > 4")), nodo_paso("b", filtro("=[Cantidad] > 10")),
               nodo_paso("c")};
    enlazar(f, "__ENTRADA__", "a");
    enlazar(f, "__ENTRADA__", "b");
    // "a" outputs two rows and "b" one, so the row count that "c" receives tells which link won.
    // List order decides, and a later link without a table does not displace an earlier one that
    // has one.
    enlazar(f, "a", "c");
    enlazar(f, "b", "c");
    enlazar(f, "a", "c", PuertoSalida::Falso);  // never filled: passed over
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    EXPECT_EQ(r.registros[2].filas_entrada, 1U);
}

TEST(Ejecucion, BloqueDesactivadoPasaTodoATodosSusPuertos) {
    // If enabled, the condition would split the rows two and two: 5 and 12 on one side, 0 and 3 on
    // the other. Getting four on each port below shows that it was not evaluated.
    OperacionAvanzadaRivel si{OperacionAvanzadaRivel::CondicionalSi{"=[Cantidad] > 4", "", ""}};
    FlujoVrvl f;
    f.nodos = {nodo_bloque("si", si), nodo_paso("v"), nodo_paso("f")};
    f.nodos[0].habilitado = false;
    enlazar(f, "__ENTRADA__", "si");
    enlazar(f, "si", "v", PuertoSalida::Verdadero);
    enlazar(f, "si", "f", PuertoSalida::Falso);
    const ResultadoEjecucion r = correr_flujo(f, ventas());
    ASSERT_TRUE(r.exito);
    const RegistroNodo& bloque = r.registros[0];
    // The state is the same as for a node that got no data, but here the outputs are filled and
    // the nodes after it run. Code that reads the records must look at the message or the outputs
    // to tell the two cases apart.
    EXPECT_EQ(bloque.estado, EstadoNodo::Omitido);
    EXPECT_EQ(bloque.mensaje, "Paso desactivado (omitido; datos transferidos).");
    ASSERT_EQ(bloque.salidas.size(), 2U);
    EXPECT_EQ(bloque.salidas[0].puerto, PuertoSalida::Verdadero);
    EXPECT_EQ(bloque.salidas[1].puerto, PuertoSalida::Falso);
    EXPECT_EQ(r.registros[1].filas_entrada, 4U);
    EXPECT_EQ(r.registros[2].filas_entrada, 4U);
}

// A step that runs out of memory fails its node with a message; nothing escapes the run.
TEST(Ejecucion, SinMemoriaElPasoFallaConSuMensaje) {
    TablaDatos grande = prueba::tabla_de_textos("g.csv", {"n"}, {});
    for (int i = 0; i < 5000; ++i) grande.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i)});
    const FlujoVrvl f = cadena({nodo_paso("a", filtro("=[n] > 10")), nodo_paso("b")});
    // Armed only once the input and the flow are built, so that the failure falls inside the run
    // and not in the setup.
    tabro::detalle::fallar_reserva_de_celdas(1);
    const ResultadoEjecucion r = correr_flujo(f, grande);
    // Cleared before the first check, so neither the checks nor later tests in the same process
    // run with the failure still armed.
    tabro::detalle::fallar_reserva_de_celdas(0);
    EXPECT_FALSE(r.exito);
    EXPECT_EQ(estados(r), (std::vector{EstadoNodo::Error, EstadoNodo::Pendiente}));
    EXPECT_EQ(r.registros[0].mensaje, kTextoSinMemoria);
}

// A run told which nodes' previews to keep keeps only those: the other records keep their
// counts and their outputs' ports and row counts. The run itself is the same.
TEST(Ejecucion, SoloLasVistasPedidas) {
    FlujoVrvl f;
    f.nodos = {nodo_paso("a", filtro("=[Cantidad] > 0")), nodo_paso("b", calculada("Doble", "=[Cantidad] * 2")),
               nodo_bloque("si", OperacionAvanzadaRivel{OperacionAvanzadaRivel::CondicionalSi{"=[Cantidad] > 4", "", ""}})};
    // Setting `nodos` by hand creates no links, so the chain a, b, si has to be made explicitly.
    f.reconectar_en_cadena();
    // An empty list keeps no previews, which differs from passing no list, as the reference run
    // does to keep them all. "otro" matches no node and must have no effect.
    const std::vector<std::string> pedidos[] = {{}, {"b"}, {"si", "otro"}};
    const ResultadoEjecucion todas = correr_flujo(f, ventas(), std::nullopt, 2);
    for (const auto& ids : pedidos) {
        const ResultadoEjecucion r = ejecutar_flujo(f, ventas(), {}, std::nullopt, 2, ids);
        ASSERT_EQ(r.registros.size(), todas.registros.size());
        EXPECT_EQ(r.tabla_resultado, todas.tabla_resultado);
        for (std::size_t i = 0; i < r.registros.size(); ++i) {
            const RegistroNodo& x = r.registros[i];
            const RegistroNodo& y = todas.registros[i];
            const bool pedido = std::ranges::find(ids, x.id_nodo) != ids.end();
            EXPECT_EQ(x.vista_previa, pedido ? y.vista_previa : std::nullopt) << x.id_nodo;
            ASSERT_EQ(x.salidas.size(), y.salidas.size()) << x.id_nodo;
            for (std::size_t k = 0; k < x.salidas.size(); ++k) {
                EXPECT_EQ(x.salidas[k].puerto, y.salidas[k].puerto);
                EXPECT_EQ(x.salidas[k].filas_totales, y.salidas[k].filas_totales);
                EXPECT_EQ(x.salidas[k].tabla, pedido ? y.salidas[k].tabla : std::nullopt) << x.id_nodo;
            }
            // Compared as tuples, so one check covers the state, the message and both output
            // counts, whether or not the preview was asked for.
            EXPECT_EQ(std::tie(x.estado, x.mensaje, x.filas_salida, x.columnas_salida),
                      std::tie(y.estado, y.mensaje, y.filas_salida, y.columnas_salida));
        }
    }
}

TEST(Ejecucion, LasVistasGuardanElLimiteYLaCuentaEntera) {
    TablaDatos grande = prueba::tabla_de_textos("g.csv", {"n"}, {});
    for (int i = 0; i < 1000; ++i) grande.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i)});
    // A cell formula in the input makes the check below meaningful: a preview cut to the limit
    // must carry no cell formulas.
    grande.formulas_celda[tabro::clave_formula_celda(0, 0)] = "=1";
    const FlujoVrvl f = cadena({nodo_paso("a", calculada("m", "=[n] * 2"))});
    const ResultadoEjecucion r = correr_flujo(f, grande, std::nullopt, 180);
    const RegistroNodo& x = r.registros[0];
    EXPECT_EQ(x.filas_salida, 1000U);
    ASSERT_TRUE(x.vista_previa);
    EXPECT_EQ(x.vista_previa->filas.size(), 180U);
    EXPECT_TRUE(x.vista_previa->formulas_celda.empty());
    ASSERT_EQ(x.salidas.size(), 1U);
    ASSERT_TRUE(x.salidas[0].tabla);
    EXPECT_EQ(x.salidas[0].tabla->filas.size(), 180U);
    // The cut touches only the stored copy. The total still counts the 1000 rows, and so does the
    // result table, which is not cut.
    EXPECT_EQ(x.salidas[0].filas_totales, 1000U);
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(r.tabla_resultado->filas.size(), 1000U);
    // A limit of 0 means no limit, and a limit equal to the row count has nothing to cut; both
    // give back a table equal to the original.
    EXPECT_EQ(vista_previa_tabla(grande, 0), grande);
    EXPECT_EQ(vista_previa_tabla(grande, 1000), grande);
}

// Every table a record keeps is cut to the limit, whatever the node (a step, a disabled
// step, a block of two ports), while the counts are the whole tables'.
TEST(Ejecucion, CadaVistaDeCadaNodoSeCortaAlLimite) {
    TablaDatos grande = prueba::tabla_de_textos("g.csv", {"n"}, {});
    for (int i = 0; i < 1000; ++i) grande.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i)});
    NodoRivel apagado = nodo_paso("b", calculada("m", "=[n] * 3"));
    apagado.habilitado = false;
    const FlujoVrvl f = cadena({nodo_paso("a", calculada("m", "=[n] * 2")), apagado,
                                nodo_bloque("si", OperacionAvanzadaRivel{OperacionAvanzadaRivel::CondicionalSi{
                                                      "=[n] < 600", "", ""}})});
    const ResultadoEjecucion r = correr_flujo(f, grande, std::nullopt, 180);
    ASSERT_TRUE(r.exito);
    // One entry per output port: the step and the disabled step each pass 1000 rows, and the block
    // splits 0..999 at 600 into 600 and 400. All are above 180, so every stored table must be cut.
    const std::vector<std::vector<std::uint64_t>> totales = {{1000}, {1000}, {600, 400}};
    ASSERT_EQ(r.registros.size(), totales.size());
    for (std::size_t i = 0; i < r.registros.size(); ++i) {
        const RegistroNodo& x = r.registros[i];
        ASSERT_TRUE(x.vista_previa) << x.id_nodo;
        EXPECT_EQ(x.vista_previa->filas.size(), std::min<std::uint64_t>(x.filas_salida, 180)) << x.id_nodo;
        ASSERT_EQ(x.salidas.size(), totales[i].size()) << x.id_nodo;
        for (std::size_t k = 0; k < x.salidas.size(); ++k) {
            EXPECT_EQ(x.salidas[k].filas_totales, totales[i][k]) << x.id_nodo;
            ASSERT_TRUE(x.salidas[k].tabla) << x.id_nodo;
            EXPECT_EQ(x.salidas[k].tabla->filas.size(), std::min<std::uint64_t>(totales[i][k], 180)) << x.id_nodo;
        }
    }
}

// A step that rewrites its own column changes the cells of the table it received as it
// goes: the input table, and the outputs that other nodes read too, keep theirs, whether the
// step ends well or fails halfway.
TEST(Ejecucion, UnPasoQueReescribeSuColumnaNoTocaLaEntradaNiOtrasRamas) {
    const auto construir = [] {
        TablaDatos t = prueba::tabla_de_textos("t.csv", {"X", "D"}, {});
        for (int i = 0; i < 3000; ++i) {
            t.filas.push_back(tabro::Fila{tabro::ValorCelda::texto("texto de la fila " + std::to_string(i)),
                                          tabro::ValorCelda::numero(i == 2500 ? 0 : 1)});
        }
        return t;
    };
    const TablaDatos entrada = construir();
    FlujoVrvl f;
    f.nodos = {nodo_paso("a", calculada("X", "=[X] + '!'")), nodo_paso("b", calculada("X", "=[X] + 'b'")),
               nodo_paso("c", calculada("X", "=[X] + 'c'")), nodo_paso("d", calculada("X", "=[X] + 'd'"))};
    enlazar(f, "__ENTRADA__", "a");
    enlazar(f, "a", "b");
    enlazar(f, "a", "c");
    enlazar(f, "__ENTRADA__", "d");
    const ResultadoEjecucion r = correr_flujo(f, entrada);
    ASSERT_TRUE(r.exito);
    // In record order. "b" and "c" each add to the text from "a" ("!b", "!c"), so neither sees the
    // other's change; "d" reads the entry, so it has no "!".
    const std::string sufijos[] = {"!", "!b", "!c", "d"};
    for (std::size_t k = 0; k < r.registros.size(); ++k) {
        const RegistroNodo& x = r.registros[k];
        ASSERT_TRUE(x.vista_previa) << x.id_nodo;
        // Rows from the start, the middle and the end. Row 2999 can be read from the preview only
        // because the default limit of 0 keeps the whole table.
        for (const std::size_t i : {0, 1500, 2999}) {
            EXPECT_EQ(x.vista_previa->celda(i, 0).como_texto(), "texto de la fila " + std::to_string(i) + sufijos[k])
                << x.id_nodo << " " << i;
        }
    }
    // Compared with a table built anew and not with a copy, so the check does not depend on how
    // copies hold their cells.
    EXPECT_EQ(entrada, construir());

    // "b" fails at row 2500, after it changed the rows before it.
    f.nodos[1].paso = calculada("X", "=[X] + 1 / [D]");
    const ResultadoEjecucion fallida = correr_flujo(f, entrada);
    EXPECT_FALSE(fallida.exito);
    EXPECT_EQ(fallida.registros[1].mensaje, "División por cero en fórmula");
    ASSERT_TRUE(fallida.registros[0].vista_previa);
    // The output "b" was reading when it failed still holds the text "a" wrote, without any trace
    // of the half-finished rewrite.
    EXPECT_EQ(fallida.registros[0].vista_previa->celda(0, 0).como_texto(), "texto de la fila 0!");
    EXPECT_EQ(entrada, construir());
}

TEST(Ejecucion, LosAliasSeNormalizanYGanaElUltimo) {
    // The first and third aliases become the same key, "precios", once trimmed and put in lower
    // case, so the later table replaces the earlier one. The empty alias gets no entry.
    const std::vector<tabro::TablaEnlazada> enlazadas = {
        {"  Precios ", std::nullopt, prueba::tabla_de_textos("p1", {"x"}, {{"1"}})},
        {"", std::nullopt, prueba::tabla_de_textos("sin", {"x"}, {{"9"}})},
        {"precios", std::nullopt, prueba::tabla_de_textos("p2", {"x"}, {{"2"}})},
    };
    const tabro::TablasEnlazadas mapa = mapa_alias(enlazadas);
    ASSERT_EQ(mapa.tablas.size(), 1U);
    EXPECT_EQ(mapa.tablas.at("precios")->nombre_archivo, "p2");
}

// What a run must give, worked out literally from its own trace: with whole-table previews the
// outputs of every node are in its record, so each node's input and the result can be found
// again as the run's rules say, with every output kept to the end.
void comprobar_con_la_traza(const FlujoVrvl& f, const TablaDatos& entrada, const ResultadoEjecucion& r) {
    // Tables by node and port, held as pointers into `entrada` and `r`, which both outlive this
    // call. A missing key means the port was not filled.
    std::map<std::pair<std::string, PuertoSalida>, const TablaDatos*> puertos;
    puertos[{"__ENTRADA__", PuertoSalida::Principal}] = &entrada;
    std::map<std::string, const RegistroNodo*> por_id;
    for (const RegistroNodo& x : r.registros) por_id[x.id_nodo] = &x;
    std::vector<std::string> ejecutados;
    // Nodes are replayed in the flow's own order, and each one's outputs are added after its
    // inputs are looked up. A link from a node not yet visited, as in a cycle, therefore finds no
    // table and is passed over.
    for (const std::string& id : f.orden_topologico()) {
        const RegistroNodo& x = *por_id.at(id);
        if (x.estado == EstadoNodo::Pendiente) continue;
        const TablaDatos* principal = nullptr;
        const TablaDatos* secundaria = nullptr;
        // There is no early exit, so a later link with a table overwrites an earlier one,
        // separately for the main and the secondary input.
        for (const ConexionRivel& c : f.conexiones) {
            if (c.destino_id != id) continue;
            const auto t = puertos.find({c.origen_id, c.puerto_origen});
            if (t == puertos.end()) continue;
            (c.puerto_destino == PuertoEntrada::Secundaria ? secundaria : principal) = t->second;
        }
        // The secondary table stands in as the input only when no main link brought one.
        const TablaDatos* recibida = principal != nullptr ? principal : secundaria;
        EXPECT_EQ(x.filas_entrada, recibida == nullptr ? 0 : recibida->filas.size()) << id;
        // Skipped for lack of data must coincide exactly with having received no table. A disabled
        // node is also marked as skipped, so its message is used to leave it out.
        EXPECT_EQ(x.estado == EstadoNodo::Omitido && x.mensaje != "Paso desactivado (omitido; datos transferidos).", recibida == nullptr) << id;
        // Needs the run to have kept the table of every output; with a filtered list of ids this
        // optional could be empty. With a cut preview the row counts would no longer match.
        for (const SalidaNodo& s : x.salidas) puertos[{id, s.puerto}] = &*s.tabla;
        // Judged by outputs and not by state, so a disabled node that passed its data on can also
        // give the result.
        if (!x.salidas.empty()) ejecutados.push_back(id);
    }
    // A node with several ports is represented by its first filled port, in the order its node
    // type lists them.
    const auto primera = [&](const std::string& id) -> const TablaDatos* {
        for (PuertoSalida p : f.buscar_nodo(id)->puertos_salida()) {
            if (auto t = puertos.find({id, p}); t != puertos.end()) return t->second;
        }
        return nullptr;
    };
    const TablaDatos* esperada = nullptr;
    // Walks back from the last node that produced output to the first one without outgoing links.
    // Failing that, the last node with output is used, and if none had any, the input itself.
    for (auto it = ejecutados.rbegin(); it != ejecutados.rend() && esperada == nullptr; ++it) {
        if (f.conexiones_salientes(*it).empty()) esperada = primera(*it);
    }
    if (esperada == nullptr && !ejecutados.empty()) esperada = primera(ejecutados.back());
    ASSERT_TRUE(r.tabla_resultado);
    EXPECT_EQ(*r.tabla_resultado, esperada == nullptr ? entrada : *esperada);
}

TEST(Ejecucion, GrafosAlAzarComoLaTrazaDice) {
    // The fixed seed makes the same build draw the same graphs again, so a failing round can be
    // reproduced from its number.
    std::mt19937 azar(20261218);
    TablaDatos entrada = prueba::tabla_de_textos("n.csv", {"n"}, {});
    // Values run from 0 to 96, and the thresholds below are drawn from the same range. `> 0` drops
    // 31 of the 3000 rows, while `> 96` drops them all, so empty tables also travel through the
    // graphs.
    for (int i = 0; i < 3000; ++i) entrada.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i % 97)});
    // Listing the main port three times gives it three chances in four. The other port is not
    // filled by a step, so about a quarter of the links carry nothing.
    const std::vector<PuertoSalida> puertos = {PuertoSalida::Principal, PuertoSalida::Principal,
                                               PuertoSalida::Principal, PuertoSalida::Verdadero};
    for (int vuelta = 0; vuelta < 60; ++vuelta) {
        FlujoVrvl f;
        // From 2 to 10 nodes, and below from 0 to 2n links, so some graphs have unlinked nodes and
        // others have several links into one input.
        const int n = 2 + static_cast<int>(azar() % 9);
        for (int i = 0; i < n; ++i) {
            const std::string id = "n-" + std::to_string(i);
            NodoRivel nodo = nodo_paso(id, azar() % 2 == 0 ? filtro("=[n] > " + std::to_string(azar() % 97))
                                                           : calculada("c" + std::to_string(i), "=[n] + 1"));
            nodo.habilitado = azar() % 6 != 0;
            f.nodos.push_back(std::move(nodo));
        }
        const int enlaces = static_cast<int>(azar() % (2 * n + 1));
        for (int k = 0; k < enlaces; ++k) {
            const int destino = static_cast<int>(azar() % n);
            // The cast comes before the subtraction because the draw is unsigned and 0 - 1 would
            // wrap around. Origin and destination are drawn independently, so a node may also be
            // linked to itself.
            const int origen = static_cast<int>(azar() % (n + 1)) - 1;  // -1: the data entry; later nodes make cycles
            enlazar(f, origen < 0 ? "__ENTRADA__" : "n-" + std::to_string(origen), "n-" + std::to_string(destino),
                    puertos[azar() % puertos.size()],
                    azar() % 4 == 0 ? PuertoEntrada::Secundaria : PuertoEntrada::Principal);
        }
        // The limit of 0 is required by the check that follows, which reads whole tables from the
        // records.
        const ResultadoEjecucion r = ejecutar_flujo(f, entrada, {}, std::nullopt, 0);
        ASSERT_TRUE(r.exito) << vuelta;
        ASSERT_EQ(r.registros.size(), f.nodos.size());
        comprobar_con_la_traza(f, entrada, r);
        // A fatal check inside the helper returns only from the helper, so the loop has to look
        // for failures itself; it stops at the first bad round and names it.
        if (HasFailure()) FAIL() << "vuelta " << vuelta;
    }
}

}  // namespace
}  // namespace rivel
