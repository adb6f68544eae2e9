// The node operations on the open flow and the steps and blocks added with defaults taken
// from the current table: what each leaves selected, linked, modified and in the script.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"
#include "velto_rivel_core/demo.hpp"

namespace rivel_ui::prueba {
namespace {

using Bloque = rivel::OperacionAvanzadaRivel;

// Builds small flows and checks what the operations leave behind. Most tests start from con_flujo
// or crear, call one operation and then compare nodes, links, selection and script with values
// worked out by hand or by the core library.
class RivelNodos : public EntornoRivel {
protected:
    // A basic flow of three chained steps, the first selected, nothing modified.
    AppFlujos& con_flujo(std::size_t pasos = 3) {
        AppFlujos& a = crear();
        a.flujo = flujo_de("Ventas", pasos);
        // The flow is assigned directly, so the script has to be brought up to date by hand.
        // Otherwise a test that expects an unchanged script would start from a stale one.
        a.regenerar_script();
        a.nodo_seleccionado = a.flujo.nodos.front().id;
        return a;
    }
    static std::string id(const AppFlujos& a, std::size_t i) { return a.flujo.nodos.at(i).id; }
    // Builds a link between the two main ports, the kind that a basic chain uses. Branch links
    // through other ports are compared by their fields instead.
    static rivel::ConexionRivel enlace(std::string_view origen, std::string_view destino) {
        return {std::string(origen), rivel::PuertoSalida::Principal, std::string(destino),
                rivel::PuertoEntrada::Principal};
    }
    // Column names without any rows: the defaults under test come from the headers alone.
    static tabro::TablaDatos tabla(std::vector<std::string> columnas) {
        return ::prueba::tabla_de_textos("t.csv", std::move(columnas), {});
    }
    // The new selected node, which must be the last one added.
    static const rivel::NodoRivel& elegido(const AppFlujos& a) {
        // The empty id and the fallback to the first node turn a lost selection into a reported
        // failure instead of a null dereference. The fallback still needs a flow with at least one
        // node.
        EXPECT_TRUE(a.nodo_seleccionado);
        const rivel::NodoRivel* n = a.flujo.buscar_nodo(a.nodo_seleccionado.value_or(""));
        EXPECT_NE(n, nullptr);
        return n ? *n : a.flujo.nodos.front();
    }
    // The state after an operation that rewrites the script: the flow counts as modified, the text
    // equals a fresh generation, and neither a hand edit nor an old message is left over.
    static void espera_script_al_dia(const AppFlujos& a) {
        EXPECT_TRUE(a.modificado);
        EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
        EXPECT_FALSE(a.script_editado);
        EXPECT_TRUE(a.mensajes_script.empty());
    }
};

TEST_F(RivelNodos, MoverFueraDeLosExtremosOConIdDesconocidoNoHaceNada) {
    AppFlujos& a = con_flujo();
    const rivel::FlujoVrvl antes = a.flujo;
    a.mover_nodo(id(a, 0), -1);
    a.mover_nodo(id(a, 2), +1);
    a.mover_nodo("n-999", +1);
    // From index 0 a step of +3 lands on index 3, one past the last of the three nodes. It is
    // ignored whole rather than cut down to the nearest valid place.
    a.mover_nodo(id(a, 0), +3);
    EXPECT_EQ(a.flujo, antes);
    EXPECT_FALSE(a.modificado);
}

TEST_F(RivelNodos, MoverEnUnFlujoBasicoRehaceLaCadenaEnElNuevoOrden) {
    AppFlujos& a = con_flujo();
    const std::string n1 = id(a, 0), n2 = id(a, 1), n3 = id(a, 2);
    // A marker text: if the move wrote a status message, the check below would no longer find it.
    a.mensaje_estado = "sin cambios";
    a.mover_nodo(n1, +1);
    EXPECT_EQ(id(a, 0), n2);
    EXPECT_EQ(id(a, 1), n1);
    // With n1 moved down the order is n2, n1, n3, so the links become entry to n2, n2 to n1 and n1
    // to n3. All are made anew, as each of the old ones had n1 or a changed neighbour at one end
    // or followed the old order.
    EXPECT_EQ(a.flujo.conexiones, (std::vector<rivel::ConexionRivel>{enlace(rivel::kIdEntrada, n2), enlace(n2, n1),
                                                                     enlace(n1, n3)}));
    EXPECT_EQ(a.mensaje_estado, "sin cambios");
    espera_script_al_dia(a);
}

TEST_F(RivelNodos, MoverEnUnFlujoAvanzadoConservaLosEnlacesYReorganiza) {
    AppFlujos& a = crear();
    a.flujo = rivel::flujo_demo_ramas();
    const auto enlaces = a.flujo.conexiones;
    rivel::FlujoVrvl esperado = a.flujo;
    // Moving index 2 up by one equals swapping indices 1 and 2. The layout is then redone on this
    // copy too, because the node comparison below may cover positions as well as order.
    std::swap(esperado.nodos[1], esperado.nodos[2]);
    esperado.auto_organizar();
    a.mover_nodo(id(a, 2), -1);
    EXPECT_EQ(a.flujo.conexiones, enlaces);
    EXPECT_EQ(a.flujo.nodos, esperado.nodos);
    EXPECT_TRUE(a.modificado);
}

TEST_F(RivelNodos, DuplicarCopiaTodoMenosLosEnlacesYSeleccionaLaCopia) {
    AppFlujos& a = con_flujo();
    rivel::NodoRivel& original = a.flujo.nodos[1];
    original.titulo = "3. Filtro";
    original.notas = "revisar";
    original.color_hex = "#112233";
    original.numero_paso_manual = 7;
    original.pos_visual = {100.0f, 50.0f};
    // A copy by value, taken before the call: adding a node may reallocate the vector, and the
    // reference above would then dangle.
    const rivel::NodoRivel copia_de = original;
    const auto enlaces = a.flujo.conexiones;
    a.puerto_seleccionado = rivel::PuertoSalida::Falso;
    a.duplicar_nodo(copia_de.id);
    ASSERT_EQ(a.flujo.nodos.size(), 4u);
    const rivel::NodoRivel& copia = a.flujo.nodos.back();
    EXPECT_EQ(copia.titulo, "3. Filtro (copia)");
    EXPECT_NE(copia.id, copia_de.id);
    // The copy is shifted by 35 across and 40 down, so (100, 50) becomes (135, 90) and it does not
    // cover the original.
    EXPECT_EQ(copia.pos_visual, (rivel::PosicionVisual{135.0f, 90.0f}));
    // The three fields that must differ are set back to the original's, and then the nodes are
    // compared whole. Notes, colour and manual step number are covered this way, and so is any
    // field that takes part in the comparison later on.
    rivel::NodoRivel igual = copia;
    igual.id = copia_de.id;
    igual.titulo = copia_de.titulo;
    igual.pos_visual = copia_de.pos_visual;
    EXPECT_EQ(igual, copia_de);
    EXPECT_EQ(a.flujo.conexiones, enlaces);
    EXPECT_EQ(a.nodo_seleccionado, copia.id);
    EXPECT_FALSE(a.puerto_seleccionado);
    espera_script_al_dia(a);
}

TEST_F(RivelNodos, EliminarMueveLaSeleccionYCancelaLaConexionPendiente) {
    AppFlujos& a = con_flujo();
    const std::string n1 = id(a, 0), n2 = id(a, 1), n3 = id(a, 2);
    // The half-made connection starts at the node about to be removed. Left in place, it would
    // name an origin that is no longer in the flow.
    a.conexion_pendiente = std::pair{n1, rivel::PuertoSalida::Principal};
    a.mensaje_estado = "antes";
    a.eliminar_nodo(n1);
    // The selection passes to the node that followed the removed one.
    EXPECT_EQ(a.nodo_seleccionado, n2);
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "antes");
    // The chain is not rebuilt: the entry no longer feeds anything.
    EXPECT_EQ(a.flujo.conexiones, (std::vector<rivel::ConexionRivel>{enlace(n2, n3)}));
    espera_script_al_dia(a);

    // A node that is not selected leaves the selection where it is.
    a.eliminar_nodo(n3);
    EXPECT_EQ(a.nodo_seleccionado, n2);
    // The last node goes, so there is nothing left to select and the selection must be empty
    // rather than keep the old id.
    a.eliminar_nodo(n2);
    EXPECT_TRUE(a.flujo.nodos.empty());
    EXPECT_FALSE(a.nodo_seleccionado);
}

TEST_F(RivelNodos, DesconectarQuitaLosEnlacesYDejaElScript) {
    AppFlujos& a = con_flujo();
    const std::string n2 = id(a, 1);
    const std::string script = a.texto_script;
    a.conexion_pendiente = std::pair{n2, rivel::PuertoSalida::Principal};
    a.desconectar_nodo(n2);
    EXPECT_TRUE(a.flujo.conexiones_salientes(n2).empty());
    EXPECT_TRUE(a.flujo.conexiones_entrantes(n2).empty());
    // The chain had three links: entry to n1, n1 to n2 and n2 to n3. Taking out n2 removes the
    // last two and leaves the first.
    EXPECT_EQ(a.flujo.conexiones.size(), 1u);
    EXPECT_FALSE(a.conexion_pendiente);
    // Unlike removal, disconnecting marks the flow as modified without writing the script again,
    // so the text is compared with the one kept from before.
    EXPECT_EQ(a.texto_script, script);
    EXPECT_EQ(a.nodo_seleccionado, id(a, 0));
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(a.mensaje_estado, "Nodo desconectado del diagrama. Usa las bolitas para reconectar.");
}

TEST_F(RivelNodos, PasosNuevosTomanLasColumnasDeLaTablaActual) {
    struct Caso {
        std::uint8_t tipo;
        const char* titulo;
        tabro::PasoReceta::Variante paso;
    };
    using P = tabro::PasoReceta;
    const Caso casos[] = {
        {0, "Limpiar filas vacías", P::EliminarFilasVacias{}},
        {1, "Eliminar duplicados", P::EliminarDuplicados{}},
        {2, "Filtrar texto (Sucursal)", P::FiltrarContiene{"Sucursal", ""}},
        {3, "Filtro condicional fx", P::FiltrarFormula{"=[Sucursal] != \"\""}},
        {4, "Nueva columna fx", P::AgregarColumnaCalculada{"Calculada", "=[Sucursal]", tabro::TipoColumna::Automatico}},
        {5, "Normalizar (Sucursal)", P::TransformarTextoColumna{"Sucursal", {}}},
        {6, "Ordenar (Sucursal)", P::OrdenarPorColumna{"Sucursal", true}},
        {7, "Renombrar Sucursal", P::RenombrarColumna{"Sucursal", "Sucursal_nuevo"}},
        {8, "Quitar Sucursal", P::EliminarColumna{"Sucursal"}},
        {9, "Tipificar Sucursal", P::CambiarTipoColumna{"Sucursal", tabro::TipoColumna::Numero}},
        // The result table wins over the input table; no linked table: "Catalogo".
        {10, "Unir con Catalogo", P::UnirTabla{"Catalogo", "Sucursal", "Monto", tabro::TipoUnion::Izquierda, true, ""}},
        {11, "Anexar Catalogo", P::AnexarTabla{"Catalogo"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        AppFlujos& a = con_flujo(1);
        // The input and the result share no column name. A default taken from the wrong table
        // would therefore show at once as "A" or "B" in the title or the step.
        a.tabla_entrada = tabla({"A", "B", "C"});
        a.resultado = rivel::ResultadoEjecucion{};
        a.resultado->tabla_resultado = tabla({"Sucursal", "Monto"});
        // Noted before the call, because the new step becomes the selected node and must hang from
        // the one that was selected until then.
        const std::string antes = id(a, 0);
        a.agregar_paso_receta(c.tipo);
        const rivel::NodoRivel& n = elegido(a);
        EXPECT_EQ(n.titulo, c.titulo);
        EXPECT_EQ(n.paso.paso, c.paso);
        EXPECT_EQ(a.flujo.conexiones_entrantes(n.id).size(), 1u);
        EXPECT_EQ(a.flujo.conexiones_entrantes(n.id).front().conexion->origen_id, antes);
        espera_script_al_dia(a);
    }
}

TEST_F(RivelNodos, PasosSinDatosUsanColumna1YLaPrimeraTablaEnlazada) {
    AppFlujos& a = crear();
    a.agregar_paso_receta(7);
    // This refers into the node list, so it must be read before the next step is added, which may
    // move the nodes.
    const auto& renombrar = std::get<tabro::PasoReceta::RenombrarColumna>(elegido(a).paso.paso);
    EXPECT_EQ(elegido(a).titulo, "Renombrar Columna 1");
    EXPECT_EQ(renombrar.actual, "Columna 1");
    EXPECT_EQ(renombrar.nuevo, "Columna 1_nuevo");

    a.tabla_entrada = tabla({"Solo"});
    a.tablas_enlazadas.push_back({"Precios", std::nullopt, tabla({"X"})});
    // A second linked table, so that the test can tell the first one from the last.
    a.tablas_enlazadas.push_back({"Otra", std::nullopt, tabla({"Y"})});
    a.agregar_paso_receta(10);
    EXPECT_EQ(elegido(a).titulo, "Unir con Precios");
    const auto& unir = std::get<tabro::PasoReceta::UnirTabla>(elegido(a).paso.paso);
    EXPECT_EQ(unir.columna_izquierda, "Solo");
    // With two columns the join took the second for its right side, as "Monto" above. Here there
    // is just one, so it serves for both sides. The linked table's own column "X" is not
    // consulted.
    EXPECT_EQ(unir.columna_derecha, "Solo");
}

TEST_F(RivelNodos, LaColumnaNumericaEsLaPrimeraConUnFragmentoEnMinusculas) {
    struct Caso {
        std::vector<std::string> columnas;
        const char* numerica;
    };
    // A fragment may sit anywhere in the name: "Cantidades" and "IMPORTE_TOTAL" match, and the
    // first match in column order wins, so "SubTotal" comes before "Precio". When nothing matches,
    // the list of two gives its second name, "Zona", and the list of one gives its only name.
    const Caso casos[] = {
        {{"Sucursal", "Producto", "Cantidad", "Precio"}, "Cantidad"},
        {{"Fecha", "IMPORTE_TOTAL"}, "IMPORTE_TOTAL"},
        {{"Cliente", "Zona"}, "Zona"},
        {{"Cantidades", "Monto"}, "Cantidades"},
        {{"Fecha", "SubTotal", "Precio"}, "SubTotal"},
        // Non-ASCII names lower-case whole: "ímporte" holds no fragment, "precio_ñ" does.
        {{"ÍMPORTE", "PRECIO_Ñ"}, "PRECIO_Ñ"},
        {{"Columna 1"}, "Columna 1"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(columna_numerica(c.columnas), c.numerica);
    }
}

TEST_F(RivelNodos, BloquesNuevosTomanSusValoresDeLasColumnas) {
    struct Caso {
        TipoBloqueAvanzado tipo;
        const char* titulo;
        Bloque::Variante bloque;
    };
    const Caso casos[] = {
        {TipoBloqueAvanzado::CondicionalSi, "Condicional SI / NO", Bloque::CondicionalSi{"=[Cantidad] > 0", "Sí", "No"}},
        {TipoBloqueAvanzado::PuertaLogica, "Puerta Lógica (AND/OR)",
         Bloque::PuertaLogica{rivel::OperadorLogico::And, "=[Cantidad] > 0", "=[Sucursal] != \"\"", "CumpleRegla"}},
        {TipoBloqueAvanzado::SelectorSwitch, "Switch (Sucursal)", Bloque::SelectorSwitch{"Sucursal", "A", "B", false}},
        {TipoBloqueAvanzado::BifurcarRama, "Bifurcar en 2 ramas", Bloque::BifurcarRama{"Rama A", "Rama B"}},
        {TipoBloqueAvanzado::UnirRamas, "Unir Ramas (Merge)",
         Bloque::UnirRamas{rivel::ModoUnirRamas::AnexarFilas, "Sucursal"}},
        {TipoBloqueAvanzado::CicloBucle, "Ciclo por [Sucursal]",
         Bloque::CicloBucle{rivel::ModoCiclo::IterarPorVudiv, 1, "Sucursal", "Subtotal_Vudiv", "=SUMA([Cantidad])", ""}},
        {TipoBloqueAvanzado::CompuertaValidacion, "Compuerta Validación QA",
         Bloque::CompuertaValidacion{"=CONTAR([Sucursal]) > 0", false, "Tabla vacía o inválida"}},
        {TipoBloqueAvanzado::EtiquetarRama, "Etiquetar Rama", Bloque::EtiquetarRama{"Rama", "Procesado"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        AppFlujos& a = con_flujo(1);
        // The first column and the first numeric one are different here, Sucursal and Cantidad.
        // The expected blocks thus show which of the two each default uses: the switch takes the
        // first, the condition the numeric one, and the loop both.
        a.tabla_entrada = tabla({"Sucursal", "Producto", "Cantidad", "Precio"});
        a.mensaje_estado = "antes";
        a.agregar_bloque_avanzado(c.tipo);
        const rivel::NodoRivel& n = elegido(a);
        EXPECT_EQ(n.titulo, c.titulo);
        // Fatal, because the next line dereferences it: a node without a block would otherwise
        // crash the test instead of failing it.
        ASSERT_TRUE(n.avanzada);
        EXPECT_EQ(n.avanzada->operacion, c.bloque);
        EXPECT_EQ(a.mensaje_estado, "antes");
        espera_script_al_dia(a);
    }
}

TEST_F(RivelNodos, BloquesSinDatosYTrasUnaEjecucion) {
    AppFlujos& a = crear();
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::CondicionalSi);
    EXPECT_EQ(std::get<Bloque::CondicionalSi>(elegido(a).avanzada->operacion).formula_condicion, "=[Columna 1] > 0");
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::SelectorSwitch);
    EXPECT_EQ(elegido(a).titulo, "Switch (Columna 1)");

    // A run whose result added "Importe": the result's columns are the ones used.
    a.tabla_entrada = tabla({"Cliente", "Zona"});
    a.resultado = rivel::ResultadoEjecucion{};
    a.resultado->tabla_resultado = tabla({"Cliente", "Zona", "Importe"});
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::CondicionalSi);
    EXPECT_EQ(std::get<Bloque::CondicionalSi>(elegido(a).avanzada->operacion).formula_condicion, "=[Importe] > 0");
}

TEST_F(RivelNodos, UnTituloHechoDeParametrosLosSigueSalvoQueSeRenombre) {
    using P = tabro::PasoReceta;
    AppFlujos& a = crear();
    a.tabla_entrada = tabla({"Id", "Importe"});
    a.agregar_paso_receta(6);
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::SelectorSwitch);
    a.agregar_paso_receta(0);
    // Works as an editor panel would: it changes a copy and hands it over whole, so the stored
    // node still has its old title and parameters when the replacement arrives. The title is
    // returned by value, so later edits do not alter it.
    const auto editar = [&a](std::size_t i, auto&& cambio) {
        rivel::NodoRivel copia = a.flujo.nodos.at(i);
        cambio(copia);
        a.reemplazar_nodo(std::move(copia));
        return a.flujo.nodos.at(i).titulo;
    };
    // The column is captured by value because the inner function is called after this one has
    // returned and its parameter is gone.
    const auto ordenar_por = [](std::string columna) {
        return [columna](rivel::NodoRivel& n) { std::get<P::OrdenarPorColumna>(n.paso.paso).columna = columna; };
    };
    EXPECT_EQ(a.flujo.nodos[0].titulo, "Ordenar (Id)");
    // The old title was the one that the old parameters give, "Ordenar (Id)", so it counts as
    // automatic and is made again from the new column.
    EXPECT_EQ(editar(0, ordenar_por("Importe")), "Ordenar (Importe)");
    EXPECT_EQ(editar(1, [](rivel::NodoRivel& n) {
                  std::get<Bloque::SelectorSwitch>(n.avanzada->operacion).columna = "Importe";
              }),
              "Switch (Importe)");
    // Renamed in the same edit, or before: the user's title stays.
    EXPECT_EQ(editar(0, [](rivel::NodoRivel& n) {
                  n.titulo = "Por monto";
                  std::get<P::OrdenarPorColumna>(n.paso.paso).columna = "Id";
              }),
              "Por monto");
    // "Por monto" is not the title that column "Id" would give, so a later change of column leaves
    // it alone.
    EXPECT_EQ(editar(0, ordenar_por("Importe")), "Por monto");
    // A kind whose title names no parameter keeps it.
    EXPECT_EQ(editar(2, [](rivel::NodoRivel& n) { n.paso.paso = P::EliminarDuplicados{}; }), "Limpiar filas vacías");
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
}

TEST_F(RivelNodos, ElPuntoDeEnlaceEsLaSeleccionConElPuertoAutomatico) {
    AppFlujos& a = crear();
    a.flujo = rivel::flujo_demo_ramas();
    // The condition: a chosen port of it is not used, the flow's own choice is.
    const std::string condicion = id(a, 1);
    // The test depends on the demo's second node being a block, so it stops here if the demo
    // changes.
    ASSERT_TRUE(a.flujo.nodos[1].es_bloque());
    a.nodo_seleccionado = condicion;
    a.puerto_seleccionado = rivel::PuertoSalida::Falso;
    // Asked before the block is added, since the new link could change which port the flow picks.
    // The empty port means automatic choice, in place of the false port selected above.
    const rivel::PuntoEnlace esperado = a.flujo.resolver_origen_enlace(rivel::OrigenEnlace{condicion, std::nullopt});
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::EtiquetarRama);
    auto entrantes = a.flujo.conexiones_entrantes(elegido(a).id);
    ASSERT_EQ(entrantes.size(), 1u);
    EXPECT_EQ(entrantes.front().conexion->origen_id, condicion);
    EXPECT_EQ(entrantes.front().conexion->puerto_origen, esperado.puerto);
    // The chosen port belonged to the earlier selection. Once the new node is selected, it must
    // not carry over.
    EXPECT_FALSE(a.puerto_seleccionado);

    // A selection that names no node any more: placed as with nothing selected.
    rivel::FlujoVrvl sin_seleccion = a.flujo;
    // The same block is added to a copy of the flow with no origin given, and this serves as the
    // expected result. The copy has to be taken before the real call so that both start from equal
    // flows.
    const std::string nuevo_sin = sin_seleccion.agregar_nodo_avanzado_cadena(
        "Etiquetar Rama", Bloque{Bloque::EtiquetarRama{"Rama", "Procesado"}}, std::nullopt);
    a.nodo_seleccionado = "n-borrado";
    a.agregar_bloque_avanzado(TipoBloqueAvanzado::EtiquetarRama);
    // The ids agree as well, so a new id must depend on the flow's contents and not on chance or a
    // shared counter. The whole-list comparisons below rely on that.
    EXPECT_EQ(a.nodo_seleccionado, nuevo_sin);
    EXPECT_EQ(a.flujo.nodos, sin_seleccion.nodos);
    EXPECT_EQ(a.flujo.conexiones, sin_seleccion.conexiones);
}

}  // namespace
}  // namespace rivel_ui::prueba
