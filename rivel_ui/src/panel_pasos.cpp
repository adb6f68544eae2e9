// The actions of the "Pasos" panel: nodes added from the palette, the automatic chain, a
// step enabled or disabled, a step moved in the sequence and a linked table removed.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "rivel_ui/app.hpp"
#include "rivel_ui/paleta.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/texto.hpp"
#include "velto_rivel_core/script.hpp"

namespace rivel_ui {

// Carries out the step panel's edits on the shared flow and loads linked tables in a background
// job. The edits that look a node up by id do nothing when it is gone; the others finish by
// marking the flow or diagram as changed, some with a status message. A linked table takes several
// steps: `enlazar_tabla` asks for the file, `enlazar_tabla_desde` starts the job,
// `trabajo_tabla_enlazada` reads the file and sends the result, and `instalar_tabla_enlazada` puts
// it in the list.
void AppFlujos::agregar_paso_paleta(std::size_t indice) {
    if (indice < kPasosPaleta) agregar_paso_receta(static_cast<std::uint8_t>(indice));
}

// The position in the palette is used as the enumeration's value, so `kBloquesPaleta` must keep
// the order of `TipoBloqueAvanzado`. An index past its end is ignored.
void AppFlujos::agregar_bloque_paleta(std::size_t indice) {
    if (indice < kBloquesPaleta.size()) agregar_bloque_avanzado(static_cast<TipoBloqueAvanzado>(indice));
}

void AppFlujos::conectar_flujo_automaticamente() {
    flujo.reconectar_en_cadena();
    // A connection begun by hand is dropped, since the wires it was started among have just been
    // replaced.
    conexion_pendiente.reset();
    marcar_flujo_cambiado();
    mensaje_estado = "Flujo conectado automáticamente (" + std::to_string(flujo.conexiones.size()) + " conexiones).";
}

void AppFlujos::alternar_habilitado(std::string_view id) {
    auto it = std::ranges::find(flujo.nodos, id, &rivel::NodoRivel::id);
    if (it == flujo.nodos.end()) return;
    it->habilitado = !it->habilitado;
    marcar_flujo_cambiado();
}

// Swaps the step with the one `desplazamiento` places away and doesn't shift those in between: in
// A B C D, moving A by 2 gives C B A D. A target beyond either end is ignored.
void AppFlujos::mover_paso(std::string_view id, int desplazamiento) {
    auto it = std::ranges::find(flujo.nodos, id, &rivel::NodoRivel::id);
    if (it == flujo.nodos.end()) return;
    // Signed, so that moving the first step up gives -1 and is rejected instead of wrapping round
    // to a huge index.
    const auto i = static_cast<std::ptrdiff_t>(it - flujo.nodos.begin());
    const std::ptrdiff_t j = i + desplazamiento;
    if (j < 0 || j >= static_cast<std::ptrdiff_t>(flujo.nodos.size())) return;
    std::swap(flujo.nodos[static_cast<std::size_t>(i)], flujo.nodos[static_cast<std::size_t>(j)]);
    // A simple flow is wired in list order, so the swap calls for a new chain. An advanced one
    // keeps the wires it has.
    if (!flujo.es_avanzado()) flujo.reconectar_en_cadena();
    flujo.auto_organizar();
    marcar_flujo_cambiado();
}

void AppFlujos::reemplazar_nodo(rivel::NodoRivel copia) {
    // The copy takes the place of the node with its id, so the order stays. The old node must
    // survive until the titles have been compared, which is why the move comes last.
    auto it = std::ranges::find(flujo.nodos, copia.id, &rivel::NodoRivel::id);
    if (it == flujo.nodos.end()) return;
    // A title the palette made from the parameters follows them, unless the user renamed the
    // card, before or in this same edit.
    if (const auto antes = titulo_de_parametros(*it); antes && it->titulo == *antes && copia.titulo == *antes) {
        // The new title comes from the copy's parameters; if they yield none, the copy keeps the
        // title it brought.
        if (auto ahora = titulo_de_parametros(copia)) copia.titulo = std::move(*ahora);
    }
    *it = std::move(copia);
    marcar_flujo_cambiado();
}

// Handles one request per call, in this order of precedence. `id` is the destination when an
// origin was requested, and the origin when one of its ports was chosen.
void AppFlujos::aplicar_solicitudes_conexion(const std::string& id, const SolicitudesConexion& p) {
    if (p.conexion_a_eliminar) {
        flujo.eliminar_conexion(*p.conexion_a_eliminar);
        diagrama_cambiado();
        modificado = true;
        mensaje_estado = "Conexión eliminada.";
    } else if (p.origen_solicitado) {
        const auto& [origen, puerto, entrada] = *p.origen_solicitado;
        if (auto r = flujo.conectar(origen, puerto, id, entrada); r) {
            diagrama_cambiado();
            modificado = true;
            mensaje_estado = "Conexión agregada correctamente.";
        } else {
            mensaje_estado = r.error();
        }
    } else if (p.puerto_elegido) {
        // Nothing is connected yet: the port waits in the same field the canvas uses, until an
        // input is clicked or the wait is cancelled.
        conexion_pendiente = std::pair{id, *p.puerto_elegido};
        mensaje_estado = "Haz clic en una bolita de entrada en el diagrama (Esc cancela).";
    } else if (p.desconectar_solicitado) {
        desconectar_nodo(id);
    }
}

void AppFlujos::quitar_tabla_enlazada(std::size_t indice) {
    // Later tables move down one place, so indices taken before the removal no longer hold.
    if (indice < tablas_enlazadas.size()) tablas_enlazadas.erase(tablas_enlazadas.begin() + static_cast<std::ptrdiff_t>(indice));
}

void AppFlujos::enlazar_tabla() { pedir_dialogo(DialogoPendiente::EnlazarTabla); }

void AppFlujos::enlazar_tabla_desde(const fs::path& ruta) {
    // One job at a time: a file chosen while another job is active is dropped.
    if (trabajo) return;
    // The alias is the one the field shows as the file is chosen.
    std::string alias(tabro::recortar(alias_tabla_enlazada));
    // A blank alias falls back to the file's name without its extension: "ventas.csv" gives
    // "ventas".
    if (alias.empty()) alias = nombre_archivo_o(ruta.stem(), "Auxiliar");
    // The job receives its own copies of the path, alias and separator, so later edits in the
    // window can't alter a load in progress.
    trabajo.iniciar("Enlazando '" + nombre_archivo_o(ruta, "tabla") + "'", "Leyendo tabla auxiliar para cruces...",
                    [r = ruta, alias = std::move(alias), separador = config->separador_por_defecto](EmisorRivel& e) {
                        trabajo_tabla_enlazada(r, alias, separador, e);
                    });
}

void AppFlujos::instalar_tabla_enlazada(MensajeTrabajo::TablaEnlazada mensaje) {
    if (!mensaje.resultado) {
        // A failed load leaves the list as it was, including a table already linked under that
        // alias.
        mensaje_estado = "Error al cargar tabla enlazada: " + mensaje.resultado.error();
        return;
    }
    // The new table replaces one with the same alias, so "Ventas" takes the place of "ventas".
    // Only ASCII letters ignore case: "Área" and "área" remain two tables.
    std::erase_if(tablas_enlazadas, [&](const tabro::TablaEnlazada& t) {
        return tabro::iguales_sin_mayusculas_ascii(t.alias, mensaje.alias);
    });
    // Written before the alias is moved into the list below.
    mensaje_estado = "Tabla enlazada '" + mensaje.alias + "' lista para cruces.";
    tablas_enlazadas.push_back(
        tabro::TablaEnlazada{std::move(mensaje.alias), mensaje.ruta.string(), std::move(*mensaje.resultado)});
}

void trabajo_tabla_enlazada(const fs::path& ruta, std::string alias, tabro::SeparadorPorDefecto separador,
                            EmisorRivel& e) {
    velto::enviar_progreso<ResultadoTrabajo>(e, "Interpretando delimitadores y tipos...", std::nullopt);
    tabro::OpcionesCarga opciones;
    opciones.programa = tabro::ProgramaDatos::Rivel;
    opciones.tipos.proyecto = false;
    opciones.separador = separador;
    opciones.tsv_con_tabulador = true;
    // Just a starting value; both branches below replace it, with the table or with the error's
    // text.
    std::expected<tabro::TablaDatos, std::string> resultado = std::unexpected(std::string());
    if (auto tabla = tabro::cargar_tabla_archivo(ruta, opciones)) {
        resultado = std::move(*tabla);
    } else {
        resultado = std::unexpected(tabla.error().mensaje());
    }
    // Success and failure leave by the same message, so the window always learns that the reading
    // ended. The alias goes with it because the field may have changed meanwhile.
    velto::enviar_fin<ResultadoTrabajo>(e, MensajeTrabajo::TablaEnlazada{ruta, std::move(alias), std::move(resultado)});
}

}  // namespace rivel_ui
