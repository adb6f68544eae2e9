// The "Previa / Consola" panel: which table and title the preview shows for each state of
// the last run and the selection, the branch chips with the whole tables' row counts, and
// the panel drawn headless (chips clicked, the console after a failed run, the grid's cap).
#include <imgui.h>
#include <imgui_internal.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "flujos_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui::prueba {
namespace {

using rivel::PuertoSalida;

tabro::TablaDatos tabla_de(std::size_t filas, std::size_t columnas = 2) {
    std::vector<std::string> encabezados;
    for (std::size_t c = 0; c < columnas; ++c) encabezados.push_back("C" + std::to_string(c + 1));
    std::vector<std::vector<std::string>> celdas(filas, std::vector<std::string>(columnas, "1"));
    return ::prueba::tabla_de_textos("t", std::move(encabezados), std::move(celdas));
}

// A run of three nodes: a filter with one output, a condition with both branches (previews
// of 3 and 2 rows of tables of 500 and 120 rows) and a node with only a preview.
rivel::ResultadoEjecucion corrida() {
    rivel::ResultadoEjecucion r;
    auto registro = [](std::string id, std::string titulo) {
        rivel::RegistroNodo reg;
        reg.id_nodo = std::move(id);
        reg.titulo = std::move(titulo);
        reg.estado = rivel::EstadoNodo::Exitoso;
        return reg;
    };
    rivel::RegistroNodo filtro = registro("n-1", "1. Filtro");
    filtro.salidas.push_back({PuertoSalida::Principal, tabla_de(4), 4});
    rivel::RegistroNodo si = registro("n-2", "2. Mayoreo");
    si.salidas.push_back({PuertoSalida::Verdadero, tabla_de(3), 500});
    si.salidas.push_back({PuertoSalida::Falso, tabla_de(2), 120});
    rivel::RegistroNodo previo = registro("n-3", "3. Ciclo");
    previo.filas_salida = 900;
    previo.vista_previa = tabla_de(180);
    r.registros = {filtro, si, previo};
    r.tabla_resultado = tabla_de(7, 3);
    r.exito = true;
    return r;
}

class RivelPrevia : public EntornoRivel {
protected:
    AppFlujos& lista() {
        AppFlujos& a = crear();
        a.splash.activo = false;
        a.mostrar_bienvenida = false;
        return a;
    }
    void cuadro() { arnes.cuadro([&] { app->actualizar(arnes.ventana); }); }
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
};

TEST_F(RivelPrevia, TituloYTablaSegunCorridaSeleccionYPuerto) {
    struct Caso {
        bool con_corrida;
        bool con_entrada;
        std::optional<std::string> nodo;
        std::optional<PuertoSalida> puerto;
        std::string titulo;
        std::optional<std::size_t> filas_tabla;
    };
    const std::vector<Caso> casos = {
        {false, false, std::nullopt, std::nullopt, "Sin tabla", std::nullopt},
        {false, true, "n-1", std::nullopt, "Tabla de entrada inicial (4 filas x 2 cols)", 4},
        {true, true, std::nullopt, std::nullopt, "Resultado final del flujo (7 filas x 3 cols)", 7},
        // A single output: no port suffix.
        {true, true, "n-1", PuertoSalida::Principal, "Salida tras '1. Filtro' (4 filas)", 4},
        // Branches: the whole table's count, not the preview's rows.
        {true, true, "n-2", PuertoSalida::Verdadero, "Salida tras '2. Mayoreo' [Sí] (500 filas)", 3},
        {true, true, "n-2", PuertoSalida::Falso, "Salida tras '2. Mayoreo' [No] (120 filas)", 2},
        {true, true, "n-3", std::nullopt, "Salida tras '3. Ciclo' (180 filas mostradas de 900)", 180},
        // A node that did not run, or a port it lacks with no preview: the final result.
        {true, true, "no-corrio", std::nullopt, "Resultado final del flujo (7 filas x 3 cols)", 7},
        {true, true, "n-1", PuertoSalida::RamaB, "Resultado final del flujo (7 filas x 3 cols)", 7},
    };
    for (const Caso& c : casos) {
        AppFlujos& a = lista();
        if (c.con_corrida) a.resultado = corrida();
        if (c.con_entrada) a.tabla_entrada = tabla_de(4);
        a.nodo_seleccionado = c.nodo;
        const VistaPrevia v = titulo_y_tabla_previa(a, c.puerto);
        EXPECT_EQ(v.titulo, c.titulo);
        ASSERT_EQ(v.tabla != nullptr, c.filas_tabla.has_value()) << c.titulo;
        if (v.tabla) {
            EXPECT_EQ(v.tabla->filas.size(), *c.filas_tabla) << c.titulo;
        }
    }
}

// A run keeps the previews of the selected node and of the cards on screen only. Another
// node looked at has its preview made again, "Calculando..." meanwhile, the same as a run
// that kept them all; those kept never pass the budget, the least recently looked at going.
TEST_F(RivelPrevia, SoloLasPreviasQueSeMiranYLasDemasRehechas) {
    AppFlujos& a = lista();
    a.tabla_entrada = ventas();
    const std::size_t n = kPreviasGuardadas + 6;
    std::vector<rivel::NodoRivel> nodos;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string c = "c" + std::to_string(i);
        nodos.push_back(rivel::nodo_paso(
            c, {tabro::PasoReceta::AgregarColumnaCalculada{c, "=[Cantidad] * " + std::to_string(i), tabro::TipoColumna::Automatico}}));
    }
    a.flujo = rivel::cadena(nodos);
    const rivel::ResultadoEjecucion todas = rivel::ejecutar_flujo(a.flujo, *a.tabla_entrada, {}, std::nullopt, kFilasVistaPrevia);
    a.nodo_seleccionado = "c3";
    a.nodos_a_la_vista = {"c0", "c1"};
    a.ejecutar_flujo_en_segundo_plano(std::nullopt);
    esperar_trabajo(a);
    ASSERT_TRUE(a.resultado);
    for (const rivel::RegistroNodo& r : a.resultado->registros)
        EXPECT_EQ(r.vista_previa.has_value(), r.id_nodo == "c3" || r.id_nodo == "c0" || r.id_nodo == "c1") << r.id_nodo;
    // Every other node looked at in turn: its preview is made, as a whole run would have it.
    for (std::size_t i = 4; i < n; ++i) {
        const std::string id = "c" + std::to_string(i);
        a.nodo_seleccionado = id;
        a.mirar_previa_seleccionada();
        const VistaPrevia v = titulo_y_tabla_previa(a, puerto_previa_actual(a));
        EXPECT_TRUE(v.calculando) << id;
        EXPECT_EQ(v.titulo, "Salida tras 'Paso " + id + "' (4 filas)");
        a.previas.esperar(*a.resultado);
        const VistaPrevia hecha = titulo_y_tabla_previa(a, puerto_previa_actual(a));
        ASSERT_NE(hecha.tabla, nullptr) << id;
        EXPECT_EQ(*hecha.tabla, *todas.registros[i].salidas[0].tabla) << id;
    }
    std::size_t con_previa = 0;
    for (const rivel::RegistroNodo& r : a.resultado->registros) con_previa += r.vista_previa.has_value();
    EXPECT_EQ(con_previa, kPreviasGuardadas);
    EXPECT_FALSE(a.resultado->registros[0].vista_previa);  // looked at least recently
}

TEST_F(RivelPrevia, PuertosDelNodoElegidoConSusFilasTotales) {
    AppFlujos& a = lista();
    EXPECT_TRUE(puertos_previa(a).empty());
    a.resultado = corrida();
    a.nodo_seleccionado = "n-2";
    const std::vector<PuertoPrevia> p = puertos_previa(a);
    ASSERT_EQ(p.size(), 2U);
    EXPECT_EQ(p[0].filas, 500U);
    EXPECT_EQ(p[1].filas, 120U);
    // No port chosen, or one the node does not have: its first port.
    EXPECT_EQ(puerto_previa_actual(a), PuertoSalida::Verdadero);
    a.puerto_previa = PuertoSalida::RamaA;
    EXPECT_EQ(puerto_previa_actual(a), PuertoSalida::Verdadero);
    a.puerto_previa = PuertoSalida::Falso;
    EXPECT_EQ(puerto_previa_actual(a), PuertoSalida::Falso);
    a.nodo_seleccionado = "n-3";
    EXPECT_EQ(puerto_previa_actual(a), std::nullopt);
}

TEST_F(RivelPrevia, ElegirLaRamaNoVuelveALaVistaPrevia) {
    AppFlujos& a = lista();
    a.resultado = corrida();
    a.nodo_seleccionado = "n-2";
    a.subpestana_previa = 1;
    velto::prueba::Clicador clicador(arnes, [&] { a.actualizar(arnes.ventana); });
    clicador.cuadro();
    const ImGuiWindow* panel = velto::prueba::ventana_llamada("##rivel_previa_panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(clicador.pulsar("##rivel_previa_panel",
                                velto::prueba::id_en(panel, "No (120 f)", {static_cast<int>(PuertoSalida::Falso)})));
    EXPECT_EQ(a.puerto_previa, PuertoSalida::Falso);
    EXPECT_EQ(a.subpestana_previa, 0);
    EXPECT_EQ(titulo_y_tabla_previa(a, puerto_previa_actual(a)).titulo, "Salida tras '2. Mayoreo' [No] (120 filas)");
}

TEST_F(RivelPrevia, UnaCorridaFallidaAbreLaConsolaUnaVez) {
    AppFlujos& a = lista();
    a.resultado = corrida();
    a.mostrar_consola_error = true;
    cuadro();
    EXPECT_EQ(a.subpestana_previa, 1);
    EXPECT_FALSE(a.mostrar_consola_error);
    a.subpestana_previa = 0;
    cuadro();
    EXPECT_EQ(a.subpestana_previa, 0);
}

// Tables of 25 columns and of more than the toolkit's 64 (65, 200, 1,000): the grid holds
// the row numbers and 20 columns, and no table asks the toolkit for more.
TEST_F(RivelPrevia, LaRejillaMuestraALoSumo20Columnas) {
    AppFlujos& a = lista();
    for (const std::size_t columnas : {std::size_t{25}, std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
        SCOPED_TRACE(columnas);
        a.tabla_entrada = tabla_de(columnas == 25 ? 1000 : 70, columnas);
        cuadro();
        cuadro();
        int mayor = 0;
        for (int i = 0; i < GImGui->Tables.GetMapSize(); ++i) {
            if (const ImGuiTable* t = GImGui->Tables.TryGetMapData(i)) {
                if (t->LastFrameActive == GImGui->FrameCount - 1 || t->LastFrameActive == GImGui->FrameCount) {
                    mayor = std::max(mayor, static_cast<int>(t->ColumnsCount));
                }
            }
        }
        // The row numbers and 20 columns.
        EXPECT_EQ(mayor, 21);
    }
}

// Columns fit their names as well as their values: a long name over short numbers shows whole.
TEST_F(RivelPrevia, LasColumnasCabenSusNombres) {
    AppFlujos& a = lista();
    a.tabla_entrada = ::prueba::tabla_de_textos("t", {"Observaciones del cliente", "N"}, {{"1", "2"}, {"3", "4"}});
    cuadro();
    cuadro();
    const float nombre = velto::medir_texto("Observaciones del cliente", 11.5f, velto::EstiloFuente::Negrita).x;
    ASSERT_GT(nombre, 50.0f);
    const ImGuiTable* previa = nullptr;
    for (int i = 0; i < GImGui->Tables.GetMapSize(); ++i) {
        const ImGuiTable* t = GImGui->Tables.TryGetMapData(i);
        if (t && t->ColumnsCount == 3 && t->LastFrameActive >= GImGui->FrameCount - 1) previa = t;
    }
    ASSERT_NE(previa, nullptr);
    EXPECT_GE(previa->Columns[1].WidthGiven, nombre);
}

}  // namespace
}  // namespace rivel_ui::prueba
