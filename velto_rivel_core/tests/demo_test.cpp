// The two examples: their sample tables and flows, and what running them gives; the totals
// per branch of the advanced example are set against sqlite3's own grouping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "carpeta_temporal.hpp"
#include "sqlite_prueba.hpp"
#include "tabro_core/csv.hpp"
#include "celdas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "velto_rivel_core/demo.hpp"
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {
namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;
using prueba::N;
using prueba::V;
using prueba::X;
using P = PuertoSalida;
using E = PuertoEntrada;


// Takes a column by its header, so that steps which add columns do not shift what a test looks at.
// The values come in row order, which means comparisons also check the order of the rows. An
// unknown header records a failure and gives an empty list.
std::vector<ValorCelda> valores_por_nombre(const TablaDatos& tabla, std::string_view nombre) {
    std::vector<ValorCelda> v;
    const auto c = tabla.indice_columna(nombre);
    EXPECT_TRUE(c) << nombre;
    if (!c) return v;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) v.push_back(tabla.celda(i, *c));
    return v;
}

std::vector<std::string> titulos(const FlujoVrvl& f) {
    std::vector<std::string> v;
    for (const NodoRivel& nodo : f.nodos) v.push_back(nodo.titulo);
    return v;
}

// The flow as a new document holds it, and read back from its document unchanged.
void es_documento_nuevo(const FlujoVrvl& f) {
    EXPECT_EQ(f.version, 2U);
    EXPECT_FALSE(f.ruta_datos_prueba);
    EXPECT_TRUE(f.auto_conectar_basico);
    EXPECT_TRUE(f.conexiones_inicializadas);
    const auto texto = f.serializar();
    // ASSERT leaves only this helper, not the test that called it, so the caller goes on with its
    // own checks after a failure here. It also requires the helper to return void.
    ASSERT_TRUE(texto);
    const auto leido = FlujoVrvl::desde_json(*texto);
    ASSERT_TRUE(leido) << leido.error().mensaje();
    EXPECT_EQ(*leido, f);
}

// Finds the table a node gave out at one port, which matters for a condition, whose two ports
// carry different rows. The pointer leads into the result passed in and is good only while that
// result lives. Without a match a failure is recorded and null returned, so callers check before
// use.
const TablaDatos* salida_de(const ResultadoEjecucion& r, std::string_view id, P puerto) {
    for (const RegistroNodo& registro : r.registros) {
        if (registro.id_nodo != id) continue;
        // The outputs are walked by reference because the address of the table is returned; a copy
        // would be gone by the end of the loop. An output without a table is passed over even when
        // its port matches.
        for (const SalidaNodo& s : registro.salidas)
            if (s.puerto == puerto && s.tabla) return &*s.tabla;
    }
    ADD_FAILURE() << "sin salida de " << id;
    return nullptr;
}

TEST(Demo, TablaBasica) {
    const TablaDatos tabla = tabla_demo_basica();
    EXPECT_EQ(tabla.nombre_archivo, "demo_pedidos_sucio.csv");
    EXPECT_EQ(tabla.encabezados, (std::vector<std::string>{"Sucursal", "Producto", "Cantidad", "Precio", "Observacion"}));
    EXPECT_EQ(tabla.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Automatico, TipoColumna::Automatico,
                                                               TipoColumna::Automatico, TipoColumna::Moneda,
                                                               TipoColumna::Automatico}));
    EXPECT_EQ(tabla.simbolo_moneda, "$");
    EXPECT_TRUE(tabla.formulas_columna.empty());
    EXPECT_TRUE(tabla.formulas_celda.empty());
    ASSERT_EQ(tabla.filas.size(), 8U);
    // Cells typed into their columns: numbers read as numbers, the price as money.
    EXPECT_EQ(valores_por_nombre(tabla, "Cantidad"), (std::vector<ValorCelda>{N(6), N(0), N(6), N(12), {}, N(4), N(9), N(15)}));
    EXPECT_EQ(valores_por_nombre(tabla, "Precio"),
              (std::vector<ValorCelda>{N(45), N(38), N(45), N(29.5), {}, N(52), N(58), N(32)}));
    // The third row repeats the first in every cell, which gives the step that removes duplicates
    // something to do.
    EXPECT_EQ(tabla.filas[2], tabla.filas[0]);
    // The fifth row is five empty cells and is what the cleaning of blank rows takes out. The
    // fourth row has only its last cell empty, so it must survive that step.
    EXPECT_EQ(tabla.filas[4], tabro::VistaFila(tabro::Fila(5)));
    EXPECT_EQ(tabla.celda(3, 4), ValorCelda());
    // The sample holds this branch in lower case; after the title-case step EjecutarBasico expects
    // "León".
    EXPECT_EQ(tabla.celda(5, 0), X("león"));
    EXPECT_EQ(tabla.celda(1, 4), X("cancelado"));
}

TEST(Demo, TablaRamas) {
    const TablaDatos tabla = tabla_demo_ramas();
    EXPECT_EQ(tabla.nombre_archivo, "demo_ramas_comerciales.csv");
    EXPECT_EQ(tabla.encabezados, (std::vector<std::string>{"Sucursal", "Producto", "Cantidad", "Precio"}));
    EXPECT_EQ(tabla.tipos_columnas, (std::vector<TipoColumna>{TipoColumna::Automatico, TipoColumna::Automatico,
                                                               TipoColumna::Automatico, TipoColumna::Moneda}));
    // Each branch has two rows, one with a quantity of at least 8 and one below it: GDL has 12 and
    // 4, CDMX 8 and 2. Every total per branch therefore needs rows from both sides of the
    // condition.
    EXPECT_EQ(valores_por_nombre(tabla, "Sucursal"), (std::vector<ValorCelda>{X("GDL"), X("GDL"), X("MTY"), X("MTY"), X("CDMX"),
                                                                    X("CDMX"), X("AGS"), X("AGS")}));
    EXPECT_EQ(valores_por_nombre(tabla, "Cantidad"), (std::vector<ValorCelda>{N(12), N(4), N(10), N(3), N(8), N(2), N(15), N(5)}));
    EXPECT_EQ(valores_por_nombre(tabla, "Precio"),
              (std::vector<ValorCelda>{N(180), N(45), N(320), N(65), N(410), N(90), N(210), N(22)}));
    EXPECT_EQ(tabla.celda(0, 1), X("Sensor Óptico X1"));
    EXPECT_EQ(tabla.celda(7, 1), X("Fusible Serie 11S"));
}

TEST(Demo, FlujoBasicoEsUnaCadena) {
    const FlujoVrvl f = flujo_demo_basico();
    EXPECT_EQ(f.nombre, "Pipeline Comercial Demo");
    EXPECT_EQ(f.descripcion, "Limpia vacíos y duplicados, normaliza sucursal, filtra cantidades > 0 y calcula Importe.");
    es_documento_nuevo(f);
    EXPECT_FALSE(f.es_avanzado());
    EXPECT_EQ(titulos(f), (std::vector<std::string>{"1. Limpiar filas vacías", "2. Normalizar espacios",
                                                    "3. Sucursal a Título", "4. Quitar duplicados",
                                                    "5. Filtrar Cantidad > 0", "6. Calcular Importe Neto",
                                                    "7. Ordenar por Importe"}));
    // The flow must already be the plain chain: rebuilding the connections of a copy in node order
    // has to give the same list, in the same order.
    FlujoVrvl cadena = f;
    cadena.reconectar_en_cadena();
    EXPECT_EQ(f.conexiones, cadena.conexiones);
    EXPECT_EQ(f.conexiones.front().origen_id, kIdEntrada);
    // Index 5 is the sixth step in the list of titles above. The formula names its columns in
    // brackets, so Cantidad and Precio must keep those headers up to this point.
    EXPECT_EQ(f.nodos[5].paso, (tabro::PasoReceta{tabro::PasoReceta::AgregarColumnaCalculada{
                                   "Importe", "=REDONDEAR([Cantidad] * [Precio], 2)", TipoColumna::Moneda}}));
}

TEST(Demo, FlujoRamasSeBifurcaYSeUne) {
    const FlujoVrvl f = flujo_demo_ramas();
    EXPECT_EQ(f.nombre, "Flujo Avanzado: Condicional + Ramas + Ciclo");
    EXPECT_EQ(f.descripcion,
              "Divide pedidos Mayoreo vs Menudeo, aplica descuentos por rama, unifica y suma por sucursal.");
    es_documento_nuevo(f);
    EXPECT_TRUE(f.es_avanzado());
    EXPECT_EQ(titulos(f), (std::vector<std::string>{"1. Limpiar vacías", "2. ¿Cantidad >= 8?", "3A. Canal Mayoreo",
                                                    "4A. Total Mayoreo", "3B. Canal Menudeo", "4B. Total Menudeo",
                                                    "5. Unificar Ramas", "6. Ciclo Total Sucursal"}));
    // Connections name their nodes by id, so the ids are collected in node order and the expected
    // links are written by position.
    std::vector<std::string> ids;
    for (const NodoRivel& nodo : f.nodos) ids.push_back(nodo.id);
    const std::string entrada(kIdEntrada);
    // The condition at position 1 sends its true side to 2 and 3 and its false side to 4 and 5.
    // Both meet at 6, the wholesale side on the main input and the retail side on the secondary
    // one; swapping them would change the order of the merged rows.
    const std::vector<ConexionRivel> esperadas{
        {entrada, P::Principal, ids[0], E::Principal}, {ids[0], P::Principal, ids[1], E::Principal},
        {ids[1], P::Verdadero, ids[2], E::Principal},  {ids[2], P::Principal, ids[3], E::Principal},
        {ids[1], P::Falso, ids[4], E::Principal},      {ids[4], P::Principal, ids[5], E::Principal},
        {ids[3], P::Principal, ids[6], E::Principal},  {ids[5], P::Principal, ids[6], E::Secundaria},
        {ids[6], P::Principal, ids[7], E::Principal},
    };
    // Both lists are sorted by the same four fields before comparing, so the test fixes which
    // connections exist but not the order in which the flow stores them.
    std::vector<ConexionRivel> hechas = f.conexiones, ordenadas = esperadas;
    const auto clave = [](const ConexionRivel& c) {
        return std::tuple(c.origen_id, c.puerto_origen, c.destino_id, c.puerto_destino);
    };
    std::ranges::sort(hechas, {}, clave);
    std::ranges::sort(ordenadas, {}, clave);
    EXPECT_EQ(hechas, ordenadas);
    // Laid out by level: the two branches side by side, the merge after both.
    const auto x = [&f](std::size_t i) { return f.nodos[i].pos_visual.x; };
    // Positions 2 and 4 open the two branches, 3 and 5 close them. As 3 and 5 share one x, the
    // later check that 5 lies left of 6 holds for both branches.
    EXPECT_EQ(x(2), x(4));
    EXPECT_EQ(x(3), x(5));
    EXPECT_LT(x(1), x(2));
    EXPECT_LT(x(5), x(6));
    EXPECT_LT(x(6), x(7));
}

TEST(Demo, EjecutarBasico) {
    const ResultadoEjecucion r = ejecutar_flujo(flujo_demo_basico(), tabla_demo_basica(), {}, std::nullopt, 0);
    ASSERT_TRUE(r.exito);
    for (const RegistroNodo& registro : r.registros) EXPECT_EQ(registro.estado, EstadoNodo::Exitoso) << registro.mensaje;
    ASSERT_TRUE(r.tabla_resultado);
    const TablaDatos& tabla = *r.tabla_resultado;
    // The blank row, the copy of the first and the zero quantity are gone.
    EXPECT_EQ(valores_por_nombre(tabla, "Sucursal"),
              (std::vector<ValorCelda>{X("Puebla"), X("Gdl Sur"), X("Cdmx Sur"), X("Gdl Norte"), X("León")}));
    // Sorted from the highest amount down: 9 x 58 = 522, 15 x 32 = 480, 12 x 29.5 = 354, 6 x 45 =
    // 270 and 4 x 52 = 208. Eight rows less the blank one, the copy and the zero quantity leave
    // these five.
    EXPECT_EQ(valores_por_nombre(tabla, "Importe"), (std::vector<ValorCelda>{N(522), N(480), N(354), N(270), N(208)}));
    EXPECT_EQ(tabla.tipo_columna(*tabla.indice_columna("Importe")), TipoColumna::Moneda);
}

TEST(Demo, EjecutarRamasSumaComoSqlite) {
    const FlujoVrvl f = flujo_demo_ramas();
    const ResultadoEjecucion r = ejecutar_flujo(f, tabla_demo_ramas(), {}, std::nullopt, 0);
    ASSERT_TRUE(r.exito);
    for (const RegistroNodo& registro : r.registros) EXPECT_EQ(registro.estado, EstadoNodo::Exitoso) << registro.mensaje;

    // 8 meets ">= 8".
    const TablaDatos* mayoreo = salida_de(r, f.nodos[1].id, P::Verdadero);
    const TablaDatos* menudeo = salida_de(r, f.nodos[1].id, P::Falso);
    ASSERT_TRUE(mayoreo && menudeo);
    // Each side keeps its rows in the order of the input table, and together the two lists hold
    // all eight quantities once.
    EXPECT_EQ(valores_por_nombre(*mayoreo, "Cantidad"), (std::vector<ValorCelda>{N(12), N(10), N(8), N(15)}));
    EXPECT_EQ(valores_por_nombre(*menudeo, "Cantidad"), (std::vector<ValorCelda>{N(4), N(3), N(2), N(5)}));

    // The merge takes the wholesale branch first, then the retail one.
    ASSERT_TRUE(r.tabla_resultado);
    const TablaDatos& tabla = *r.tabla_resultado;
    EXPECT_EQ(tabla.encabezados, (std::vector<std::string>{"Sucursal", "Producto", "Cantidad", "Precio", "Segmento",
                                                           "Importe_Neto", "Total_Sucursal"}));
    const ValorCelda ma = X("Mayoreo (-10%)"), me = X("Menudeo (Lista)");
    EXPECT_EQ(valores_por_nombre(tabla, "Segmento"), (std::vector<ValorCelda>{ma, ma, ma, ma, me, me, me, me}));
    // Wholesale amounts carry the ten percent discount: 12 x 180 = 2160 becomes 1944, and 8 x 410
    // = 3280 becomes 2952. Retail amounts are plain products, such as 4 x 45 = 180.
    EXPECT_EQ(valores_por_nombre(tabla, "Importe_Neto"),
              (std::vector<ValorCelda>{N(1944), N(2880), N(2952), N(2835), N(180), N(195), N(180), N(110)}));

    // The skip comes this late so that the checks on the branches, the merge and the amounts still
    // run on a machine without sqlite3.
    if (!prueba::hay_sqlite()) GTEST_SKIP() << "sqlite3 no instalado";
    prueba::CarpetaPrueba carpeta("demo_ramas");
    ASSERT_TRUE(tabro::exportar_tabla_csv_hoja(tabla, carpeta.ruta() / "resultado.csv"));
    // The table t does not exist yet, so .import creates it and takes the first line of the CSV as
    // its column names. That is why the query can use the headers of the exported table.
    const auto filas = prueba::ejecutar_sqlite(
        carpeta.ruta(), ".import resultado.csv t\n"
                        "SELECT Sucursal, SUM(Importe_Neto) FROM t GROUP BY Sucursal;\n");
    std::map<std::string, double> por_sucursal;
    for (const auto& fila : filas) {
        ASSERT_EQ(fila.size(), 2U);
        por_sucursal[fila[0]] = std::stod(fila[1]);
    }
    // Each sum joins one wholesale and one retail amount: GDL is 1944 + 180 = 2124 and AGS 2835 +
    // 110 = 2945. The doubles can be compared exactly because these are small whole numbers.
    EXPECT_EQ(por_sucursal, (std::map<std::string, double>{{"GDL", 2124}, {"MTY", 3075}, {"CDMX", 3132}, {"AGS", 2945}}));
    const auto sucursales = valores_por_nombre(tabla, "Sucursal");
    const auto totales = valores_por_nombre(tabla, "Total_Sucursal");
    ASSERT_EQ(totales.size(), sucursales.size());
    // The total is repeated on every row of its branch, so GDL's 2124 is expected on rows 0 and 4.
    // Looking it up with at makes a branch that sqlite3 did not return throw, where the index
    // operator would quietly add a zero.
    for (std::size_t i = 0; i < totales.size(); ++i)
        EXPECT_EQ(totales[i], N(por_sucursal.at(sucursales[i].a_texto()))) << "fila " << i;
}

}  // namespace
}  // namespace rivel
