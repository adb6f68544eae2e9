// The operations on the open flow's nodes that the diagram, the step list, the inspector,
// the palettes and the context menus offer: move, duplicate, delete, disconnect, and add a
// step or an advanced block whose fields start from the current table's columns.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <variant>

#include "comunes.hpp"
#include "rivel_ui/app.hpp"
#include "tabro_core/texto.hpp"

namespace rivel_ui {

namespace {

using Bloque = rivel::OperacionAvanzadaRivel;

// The selected node as the attach point of a new node, with the flow's own port choice; none
// when nothing is selected or the selected node is gone.
std::optional<rivel::OrigenEnlace> enlace_tras_seleccion(const AppFlujos& app) {
    if (!app.nodo_seleccionado || !app.flujo.buscar_nodo(*app.nodo_seleccionado)) return std::nullopt;
    // The empty port leaves the choice to the flow; a port selected in the view is not consulted
    // here.
    return rivel::OrigenEnlace{*app.nodo_seleccionado, std::nullopt};
}

// The titles that name a parameter, for steps and for blocks.
std::optional<std::string> titulo_de_paso(const tabro::PasoReceta::Variante& paso) {
    using P = tabro::PasoReceta;
    using R = std::optional<std::string>;
    // The generic lambda takes every step type without a lambda of its own, so a new type simply
    // has no parameter title until one is added.
    return std::visit(
        Visitante{
            [](const P::FiltrarContiene& p) -> R {
                if (!p.columna) return std::nullopt;
                return "Filtrar texto (" + *p.columna + ")";
            },
            [](const P::TransformarTextoColumna& p) -> R { return "Normalizar (" + p.columna + ")"; },
            [](const P::OrdenarPorColumna& p) -> R { return "Ordenar (" + p.columna + ")"; },
            [](const P::RenombrarColumna& p) -> R { return "Renombrar " + p.actual; },
            [](const P::EliminarColumna& p) -> R { return "Quitar " + p.nombre; },
            [](const P::CambiarTipoColumna& p) -> R { return "Tipificar " + p.nombre; },
            [](const P::UnirTabla& p) -> R { return "Unir con " + p.alias_tabla_derecha; },
            [](const P::AnexarTabla& p) -> R { return "Anexar " + p.alias_tabla; },
            [](const auto&) -> R { return std::nullopt; },
        },
        paso);
}

// `bloque_de_tipo` dereferences this result for `SelectorSwitch` and `CicloBucle` without checking
// it, so those two must keep returning a title.
std::optional<std::string> titulo_de_bloque(const Bloque::Variante& bloque) {
    using R = std::optional<std::string>;
    return std::visit(Visitante{
                          [](const Bloque::SelectorSwitch& b) -> R { return "Switch (" + b.columna + ")"; },
                          [](const Bloque::CicloBucle& b) -> R { return "Ciclo por [" + b.columna_vudiv + "]"; },
                          [](const auto&) -> R { return std::nullopt; },
                      },
                      bloque);
}

// Builds the step for a palette number together with its title. With col1 "Total", number 7 gives
// the title "Renombrar Total" and the new name "Total_nuevo". Numbers above 10 end in `default`,
// as an appended table.
std::pair<std::string, tabro::PasoReceta::Variante> paso_de_tipo(std::uint8_t tipo, const std::string& col1,
                                                                 const std::string& col2, const std::string& alias) {
    using P = tabro::PasoReceta;
    // The title is read into a local first because the step is moved in the return. Sharing
    // `titulo_de_paso` keeps a new step's title the same as the one worked out later from its
    // parameters.
    const auto con_titulo = [](P::Variante paso) {
        std::string titulo = titulo_de_paso(paso).value_or(std::string());
        return std::pair{std::move(titulo), std::move(paso)};
    };
    switch (tipo) {
        case 0: return {"Limpiar filas vacías", P::EliminarFilasVacias{}};
        case 1: return {"Eliminar duplicados", P::EliminarDuplicados{}};
        case 2: return con_titulo(P::FiltrarContiene{col1, ""});
        case 3: return {"Filtro condicional fx", P::FiltrarFormula{"=[" + col1 + "] != \"\""}};
        case 4: return {"Nueva columna fx", P::AgregarColumnaCalculada{"Calculada", "=[" + col1 + "]",
                                                                       tabro::TipoColumna::Automatico}};
        case 5:
            return con_titulo(P::TransformarTextoColumna{col1, {tabro::TransformacionTexto::Tipo::RecortarEspacios, ""}});
        case 6: return con_titulo(P::OrdenarPorColumna{col1, true});
        case 7: return con_titulo(P::RenombrarColumna{col1, col1 + "_nuevo"});
        case 8: return con_titulo(P::EliminarColumna{col1});
        case 9: return con_titulo(P::CambiarTipoColumna{col1, tabro::TipoColumna::Numero});
        case 10: return con_titulo(P::UnirTabla{alias, col1, col2, tabro::TipoUnion::Izquierda, true, ""});
        default: return con_titulo(P::AnexarTabla{alias});
    }
}

// `numerica` feeds the comparisons with zero and the sum; `primera` serves wherever any column
// will do. With "Cliente" and "Importe", the conditional starts as "=[Importe] > 0" and the loop
// is titled "Ciclo por [Cliente]".
std::pair<std::string, Bloque::Variante> bloque_de_tipo(TipoBloqueAvanzado tipo, const std::string& primera,
                                                       const std::string& numerica) {
    const std::string mayor_que_cero = "=[" + numerica + "] > 0";
    switch (tipo) {
        case TipoBloqueAvanzado::CondicionalSi:
            return {"Condicional SI / NO", Bloque::CondicionalSi{mayor_que_cero, "Sí", "No"}};
        case TipoBloqueAvanzado::PuertaLogica:
            return {"Puerta Lógica (AND/OR)", Bloque::PuertaLogica{rivel::OperadorLogico::And, mayor_que_cero,
                                                                   "=[" + primera + "] != \"\"", "CumpleRegla"}};
        case TipoBloqueAvanzado::SelectorSwitch: {
            Bloque::Variante b = Bloque::SelectorSwitch{primera, "A", "B", false};
            // Braces evaluate from left to right, so the title is read before the block is handed
            // over.
            return {*titulo_de_bloque(b), std::move(b)};
        }
        case TipoBloqueAvanzado::BifurcarRama:
            return {"Bifurcar en 2 ramas", Bloque::BifurcarRama{"Rama A", "Rama B"}};
        case TipoBloqueAvanzado::UnirRamas:
            return {"Unir Ramas (Merge)", Bloque::UnirRamas{rivel::ModoUnirRamas::AnexarFilas, primera}};
        case TipoBloqueAvanzado::CicloBucle: {
            Bloque::Variante b = Bloque::CicloBucle{rivel::ModoCiclo::IterarPorVudiv, 1, primera, "Subtotal_Vudiv",
                                                    "=SUMA([" + numerica + "])", ""};
            return {*titulo_de_bloque(b), std::move(b)};
        }
        case TipoBloqueAvanzado::CompuertaValidacion:
            return {"Compuerta Validación QA",
                    Bloque::CompuertaValidacion{"=CONTAR([" + primera + "]) > 0", false, "Tabla vacía o inválida"}};
        // Leaves the switch for the final return, which also gives a result for a value that
        // matches no case.
        case TipoBloqueAvanzado::EtiquetarRama:
            break;
    }
    return {"Etiquetar Rama", Bloque::EtiquetarRama{"Rama", "Procesado"}};
}

}  // namespace

// An advanced operation takes precedence over the plain step. No value means that the title of
// this kind of node names no parameter.
std::optional<std::string> titulo_de_parametros(const rivel::NodoRivel& nodo) {
    return nodo.avanzada ? titulo_de_bloque(nodo.avanzada->operacion) : titulo_de_paso(nodo.paso.paso);
}

// Never returns an empty list: callers take the first and last column without checking. The result
// is a copy, so it does not depend on the table afterwards.
std::vector<std::string> columnas_por_defecto(const tabro::TablaDatos* tabla) {
    if (!tabla || tabla->encabezados.empty()) return {"Columna 1"};
    return tabla->encabezados;
}

// Goes by names, not by the data: the first column whose lowercase name contains a fragment, else
// the last one. "Ciudad", "Cantidad", "Total" gives "Cantidad"; "Ciudad", "Fecha" gives "Fecha".
// The list must not be empty, and the reference lives only as long as the list.
const std::string& columna_numerica(std::span<const std::string> columnas) {
    static constexpr std::array<std::string_view, 5> kFragmentos{"cant", "total", "precio", "importe", "monto"};
    for (const std::string& c : columnas) {
        const std::string minusculas = tabro::a_minusculas(c);
        if (std::ranges::any_of(kFragmentos, [&](std::string_view f) { return minusculas.contains(f); })) return c;
    }
    return columnas.back();
}

// Swaps two nodes rather than shifting those between: in A, B, C, D, moving A by 2 gives C, B, A,
// D. An unknown id or a target outside the list changes nothing.
void AppFlujos::mover_nodo(std::string_view id, int desplazamiento) {
    auto& nodos = flujo.nodos;
    const auto it = std::ranges::find(nodos, id, &rivel::NodoRivel::id);
    if (it == nodos.end()) return;
    const auto i = static_cast<std::ptrdiff_t>(it - nodos.begin());
    // Signed arithmetic lets a move up from the first place come out as -1 and be refused, where
    // an unsigned index would wrap round.
    const std::ptrdiff_t j = i + desplazamiento;
    if (j < 0 || j >= static_cast<std::ptrdiff_t>(nodos.size())) return;
    std::swap(nodos[static_cast<std::size_t>(i)], nodos[static_cast<std::size_t>(j)]);
    // In a linear flow the list order is the chain, so the links are made again from it; an
    // advanced flow keeps the links it has.
    if (!flujo.es_avanzado()) flujo.reconectar_en_cadena();
    flujo.auto_organizar();
    marcar_flujo_cambiado();
}

void AppFlujos::duplicar_nodo(std::string_view id) {
    const rivel::NodoRivel* original = flujo.buscar_nodo(id);
    if (!original) return;
    // A full copy, not a reference: `original` points into the vector that `push_back` below may
    // reallocate. The links are stored apart from the nodes and name them by id, so under its new
    // id the copy starts unconnected.
    rivel::NodoRivel copia = *original;
    copia.id = flujo.generar_id_nodo();
    copia.titulo += " (copia)";
    copia.pos_visual.x += 35.0f;
    copia.pos_visual.y += 40.0f;
    // Taken before the copy is moved into the list, while its id is still there.
    nodo_seleccionado = copia.id;
    flujo.nodos.push_back(std::move(copia));
    puerto_seleccionado.reset();
    marcar_flujo_cambiado();
}

// `id` must not view the text of the node being removed, because it is still compared after the
// erase.
void AppFlujos::eliminar_nodo(std::string_view id) {
    if (!flujo.buscar_nodo(id)) return;
    flujo.quitar_conexiones_nodo(id);
    std::erase_if(flujo.nodos, [&](const rivel::NodoRivel& n) { return n.id == id; });
    // A connection begun at this node would otherwise wait for a second end with its first one
    // gone.
    if (conexion_pendiente && conexion_pendiente->first == id) conexion_pendiente.reset();
    if (nodo_seleccionado == id) {
        nodo_seleccionado.reset();
        // The selection passes to the first node left, or to none when the flow is now empty.
        // Deleting a node that was not selected leaves the selection and its port alone.
        if (!flujo.nodos.empty()) nodo_seleccionado = flujo.nodos.front().id;
        puerto_seleccionado.reset();
    }
    marcar_flujo_cambiado();
}

// Removes the node's links and any connection begun from it, but keeps the node and its place in
// the list.
void AppFlujos::desconectar_nodo(std::string_view id) {
    if (!flujo.buscar_nodo(id)) return;
    flujo.quitar_conexiones_nodo(id);
    if (conexion_pendiente && conexion_pendiente->first == id) conexion_pendiente.reset();
    modificado = true;
    // The script keeps its text, but a run already going no longer matches the flow.
    ++generacion;
    diagrama_cambiado();
    mensaje_estado = "Nodo desconectado del diagrama. Usa las bolitas para reconectar.";
}

void AppFlujos::agregar_paso_receta(std::uint8_t tipo) {
    const std::vector<std::string> columnas = columnas_por_defecto(tabla_actual());
    // With a single column, both places of a join use that same one.
    const std::string& col2 = columnas.size() >= 2 ? columnas[1] : columnas[0];
    // With no linked table the step still gets an alias, a placeholder for the user to replace.
    const std::string alias = tablas_enlazadas.empty() ? std::string("Catalogo") : tablas_enlazadas.front().alias;
    auto [titulo, paso] = paso_de_tipo(tipo, columnas[0], col2, alias);
    // The attach point is read before the assignment, so the new node follows the one selected
    // until now and only then becomes the selection itself.
    nodo_seleccionado =
        flujo.agregar_nodo_paso_cadena(std::move(titulo), tabro::PasoReceta{std::move(paso)}, enlace_tras_seleccion(*this));
    // The selected port belonged to the previous selection and means nothing for the new node.
    puerto_seleccionado.reset();
    marcar_flujo_cambiado();
}

void AppFlujos::agregar_bloque_avanzado(TipoBloqueAvanzado tipo) {
    const std::vector<std::string> columnas = columnas_por_defecto(tabla_actual());
    // `columna_numerica` returns a reference into `columnas`, which therefore has to be a named
    // local that outlives this call.
    auto [titulo, bloque] = bloque_de_tipo(tipo, columnas.front(), columna_numerica(columnas));
    nodo_seleccionado = flujo.agregar_nodo_avanzado_cadena(std::move(titulo), Bloque{std::move(bloque)},
                                                           enlace_tras_seleccion(*this));
    puerto_seleccionado.reset();
    marcar_flujo_cambiado();
}

}  // namespace rivel_ui
