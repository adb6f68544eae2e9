// Running a flow node by node: the run order of the graph, the tables each node's ports
// produced, and the trace.
//
// Tables are copy-on-write by blocks, so storing an output and handing it to the next node
// costs only its block list. A stored output is dropped as soon as every node it feeds has
// had its turn, unless the result may still be taken from it (the stop node, the last node
// that ran, the last end of the diagram that ran): a long chain over a large table then
// holds about two tables at a time, not one per node.
#include "velto_rivel_core/ejecutor.hpp"

#include <chrono>
#include <map>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rivel {

using tabro::TablaDatos;

std::string_view etiqueta_estado(EstadoNodo estado) {
    switch (estado) {
        case EstadoNodo::Pendiente: return "Pendiente";
        case EstadoNodo::Exitoso: return "Exitoso";
        case EstadoNodo::Omitido: return "Omitido";
        case EstadoNodo::Error: return "Error";
    }
    return "Pendiente";
}

TablaDatos vista_previa_tabla(const TablaDatos& tabla, std::uint64_t filas) {
    if (filas == 0 || tabla.filas.size() <= filas) return tabla;
    TablaDatos vista;
    vista.nombre_archivo = tabla.nombre_archivo;
    vista.encabezados = tabla.encabezados;
    vista.tipos_columnas = tabla.tipos_columnas;
    vista.simbolo_moneda = tabla.simbolo_moneda;
    vista.filas = tabla.filas;  // shares the blocks; the cut below copies only the last one kept
    vista.filas.resize(static_cast<std::size_t>(filas));
    return vista;
}

tabro::TablasEnlazadas mapa_alias(std::span<const tabro::TablaEnlazada> enlazadas) {
    tabro::TablasEnlazadas mapa;
    for (const tabro::TablaEnlazada& t : enlazadas) {
        mapa.agregar(t.alias, std::make_shared<const TablaDatos>(t.tabla));
    }
    return mapa;
}

namespace {

using Reloj = std::chrono::steady_clock;

std::uint64_t microsegundos_desde(Reloj::time_point inicio) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Reloj::now() - inicio).count();
    return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

constexpr std::string_view kEntrada = "__ENTRADA__";

// One stored output: the table a node's port produced and how many links that read it
// belong to nodes that have not had their turn yet.
struct PuertoGuardado {
    TablaDatos tabla;
    std::size_t lectores_pendientes = 0;
};

using ClavePuerto = std::pair<std::string, PuertoSalida>;

class Ejecucion {
public:
    Ejecucion(const FlujoVrvl& flujo, const TablaDatos& entrada, std::span<const tabro::TablaEnlazada> enlazadas,
              std::optional<std::size_t> hasta, std::uint64_t limite_vista,
              std::optional<std::span<const std::string>> con_previa)
        : entrada_(entrada), enlazadas_(enlazadas), limite_vista_(limite_vista) {
        if (con_previa) con_previa_.emplace(con_previa->begin(), con_previa->end());
        // A flow read without links and never linked runs as the chain of its nodes.
        if (!flujo.conexiones_inicializadas && flujo.conexiones.empty() && !flujo.nodos.empty()) {
            encadenado_ = flujo;
            encadenado_->reconectar_en_cadena();
            flujo_ = &*encadenado_;
        } else {
            flujo_ = &flujo;
        }
        if (hasta && *hasta < flujo_->nodos.size()) id_parada_ = flujo_->nodos[*hasta].id;
    }

    ResultadoEjecucion ejecutar() {
        const Reloj::time_point inicio = Reloj::now();
        alias_ = mapa_alias(enlazadas_);
        const auto niveles = flujo_->calcular_niveles();
        const std::vector<std::string> orden = flujo_->orden_topologico();
        indexar();
        guardar(std::string(kEntrada), PuertoSalida::Principal, entrada_);

        for (const std::string& id : orden) {
            if (error_) parar_ = true;
            const auto it = nodos_.find(id);
            if (it == nodos_.end() || registros_.contains(id)) continue;
            const NodoRivel& nodo = *it->second;
            RegistroNodo& registro = registros_[id];
            registro.id_nodo = nodo.id;
            registro.titulo = nodo.titulo;
            if (const auto n = niveles.find(id); n != niveles.end()) registro.nivel = n->second;
            if (parar_) {
                registro.estado = EstadoNodo::Pendiente;
                registro.mensaje = std::string(error_ ? kTextoErrorPrevio : kTextoFueraDeRango);
                registro.filas_entrada = registro.filas_salida = entrada_.filas.size();
                registro.columnas_entrada = registro.columnas_salida = entrada_.columnas();
                continue;
            }
            ejecutar_nodo(nodo, registro);
            if (id_parada_ && id == *id_parada_) parar_ = true;
        }

        ResultadoEjecucion resultado;
        resultado.registros.reserve(flujo_->nodos.size());
        for (const NodoRivel& nodo : flujo_->nodos) {
            if (auto r = registros_.find(nodo.id); r != registros_.end()) resultado.registros.push_back(r->second);
        }
        if (!error_) resultado.tabla_resultado = tabla_resultado();
        resultado.exito = !error_;
        resultado.duracion_us = microsegundos_desde(inicio);
        return resultado;
    }

private:
    void indexar() {
        for (const NodoRivel& nodo : flujo_->nodos) nodos_.try_emplace(nodo.id, &nodo);
        for (const ConexionRivel& c : flujo_->conexiones) {
            entrantes_[c.destino_id].push_back(&c);
            ++lectores_[{c.origen_id, c.puerto_origen}];
            tiene_salida_.insert(c.origen_id);
        }
    }

    void guardar(const std::string& id, PuertoSalida puerto, TablaDatos tabla) {
        ClavePuerto clave{id, puerto};
        const auto l = lectores_.find(clave);
        const std::size_t lectores = l == lectores_.end() ? 0 : l->second;
        almacen_.insert_or_assign(std::move(clave), PuertoGuardado{std::move(tabla), lectores});
    }

    // The first stored table among the node's ports, in their drawing order.
    std::optional<TablaDatos> primera_salida_nodo(const std::string& id) const {
        const auto n = nodos_.find(id);
        if (n == nodos_.end()) return std::nullopt;
        for (PuertoSalida puerto : n->second->puertos_salida()) {
            if (auto t = almacen_.find({id, puerto}); t != almacen_.end()) return t->second.tabla;
        }
        return std::nullopt;
    }

    bool es_final(const std::string& id) const { return !tiene_salida_.contains(id); }

    // Whether the result may still be taken from the node's outputs once nothing reads them:
    // the last end of the diagram that ran, and the stop node. The last node that ran needs
    // no keeping: a node that reads it either runs (and is then the last) or fails the run.
    bool protegido(const std::string& id) const {
        return id == ultimo_final_ || (id_parada_ && id == *id_parada_);
    }

    void soltar_nodo(const std::string& id) {
        const auto n = nodos_.find(id);
        if (n == nodos_.end()) return;
        for (PuertoSalida puerto : n->second->puertos_salida()) {
            const auto t = almacen_.find({id, puerto});
            if (t != almacen_.end() && t->second.lectores_pendientes == 0) almacen_.erase(t);
        }
    }

    void marcar_ejecutado(const std::string& id) {
        const std::string anterior = std::exchange(ultimo_ejecutado_, id);
        std::string anterior_final;
        if (es_final(id)) anterior_final = std::exchange(ultimo_final_, id);
        for (const std::string& libre : {anterior, anterior_final}) {
            if (!libre.empty() && !protegido(libre)) soltar_nodo(libre);
        }
    }

    // The node's inputs from the stored outputs its links start from; of several links into
    // one input the last whose source holds a table wins. A source read for the last time is
    // dropped from the store, so the node owns its copy alone and changes it in place.
    void reunir_entradas(const NodoRivel& nodo, std::optional<TablaDatos>& principal,
                         std::optional<TablaDatos>& secundaria, bool& hay_enlaces) {
        const auto e = entrantes_.find(nodo.id);
        if (e == entrantes_.end()) return;
        hay_enlaces = !e->second.empty();
        for (const ConexionRivel* c : e->second) {
            const auto t = almacen_.find({c->origen_id, c->puerto_origen});
            if (t == almacen_.end()) continue;
            (c->puerto_destino == PuertoEntrada::Secundaria ? secundaria : principal) = t->second.tabla;
        }
        for (const ConexionRivel* c : e->second) {
            const auto t = almacen_.find({c->origen_id, c->puerto_origen});
            if (t == almacen_.end() || t->second.lectores_pendientes == 0) continue;
            if (--t->second.lectores_pendientes == 0 && !protegido(c->origen_id)) almacen_.erase(t);
        }
    }

    bool previa_de(const std::string& id) const { return !con_previa_ || con_previa_->contains(id); }
    std::optional<TablaDatos> previa(const std::string& id, const TablaDatos& tabla) const {
        if (!previa_de(id)) return std::nullopt;
        return vista_previa_tabla(tabla, limite_vista_);
    }

    void ejecutar_nodo(const NodoRivel& nodo, RegistroNodo& registro) {
        std::optional<TablaDatos> principal;
        std::optional<TablaDatos> secundaria;
        bool hay_enlaces = false;
        reunir_entradas(nodo, principal, secundaria, hay_enlaces);
        if (!principal && !secundaria) {
            registro.estado = EstadoNodo::Omitido;
            registro.mensaje = std::string(hay_enlaces ? kTextoRamaInactiva : kTextoDesconectado);
            return;
        }
        const TablaDatos& recibida = principal ? *principal : *secundaria;
        registro.filas_entrada = recibida.filas.size();
        registro.columnas_entrada = recibida.columnas();

        if (!nodo.habilitado) {
            registro.estado = EstadoNodo::Omitido;
            registro.mensaje = std::string(kTextoDesactivado);
            registro.filas_salida = registro.filas_entrada;
            registro.columnas_salida = registro.columnas_entrada;
            registro.vista_previa = previa(nodo.id, recibida);
            for (PuertoSalida puerto : nodo.puertos_salida()) {
                registro.salidas.push_back({puerto, previa(nodo.id, recibida), recibida.filas.size()});
                guardar(nodo.id, puerto, recibida);
            }
            marcar_ejecutado(nodo.id);
            return;
        }

        const Reloj::time_point inicio = Reloj::now();
        std::expected<ResultadoBloque, std::string> salida;
        // A step that runs out of memory fails its node like any other step: the run itself
        // promises its outcome in the records.
        try {
            salida = ejecutar_paso(nodo, std::move(principal), std::move(secundaria));
        } catch (const std::bad_alloc&) {
            salida = std::unexpected(std::string(kTextoSinMemoria));
        } catch (const std::length_error&) {
            salida = std::unexpected(std::string(kTextoSinMemoria));
        }
        registro.duracion_us = microsegundos_desde(inicio);
        if (!salida) {
            registro.estado = EstadoNodo::Error;
            registro.mensaje = std::move(salida.error());
            registro.filas_salida = registro.filas_entrada;
            registro.columnas_salida = registro.columnas_entrada;
            error_ = true;
            return;
        }
        registro.estado = EstadoNodo::Exitoso;
        registro.mensaje = std::move(salida->texto);
        if (salida->salidas.empty()) {
            registro.filas_salida = registro.filas_entrada;
            registro.columnas_salida = registro.columnas_entrada;
        } else {
            const TablaDatos& primera = salida->salidas.front().second;
            registro.filas_salida = primera.filas.size();
            registro.columnas_salida = primera.columnas();
            registro.vista_previa = previa(nodo.id, primera);
        }
        for (auto& [puerto, tabla] : salida->salidas) {
            registro.salidas.push_back({puerto, previa(nodo.id, tabla), tabla.filas.size()});
            guardar(nodo.id, puerto, std::move(tabla));
        }
        marcar_ejecutado(nodo.id);
    }

    std::expected<ResultadoBloque, std::string> ejecutar_paso(const NodoRivel& nodo,
                                                              std::optional<TablaDatos> principal,
                                                              std::optional<TablaDatos> secundaria) {
        if (nodo.avanzada) {
            return ejecutar_bloque_avanzado(*nodo.avanzada, std::move(principal), std::move(secundaria), alias_,
                                            enlazadas_);
        }
        // The node owns its input and a failed step fails the run: the step may change the
        // table as it goes instead of keeping it whole beside its result.
        TablaDatos tabla = principal ? std::move(*principal) : std::move(*secundaria);
        auto texto = tabro::aplicar_paso_receta(nodo.paso, tabla, alias_, tabro::TablaSiFalla::Desechable);
        if (!texto) return std::unexpected(texto.error().mensaje());
        ResultadoBloque r;
        r.texto = std::move(*texto);
        r.salidas.emplace_back(PuertoSalida::Principal, std::move(tabla));
        return r;
    }

    TablaDatos tabla_resultado() const {
        if (id_parada_) {
            if (auto t = primera_salida_nodo(*id_parada_)) return std::move(*t);
            return entrada_;
        }
        // The last end of the diagram that ran, else the last node that ran: every node that
        // ran stored at least one output, and those two are never dropped.
        for (const std::string& id : {ultimo_final_, ultimo_ejecutado_}) {
            if (id.empty()) continue;
            if (auto t = primera_salida_nodo(id)) return std::move(*t);
        }
        return entrada_;
    }

    const TablaDatos& entrada_;
    std::span<const tabro::TablaEnlazada> enlazadas_;
    std::uint64_t limite_vista_;
    std::optional<std::unordered_set<std::string>> con_previa_;  // none: every node
    std::optional<FlujoVrvl> encadenado_;
    const FlujoVrvl* flujo_ = nullptr;
    std::optional<std::string> id_parada_;

    tabro::TablasEnlazadas alias_;
    std::unordered_map<std::string, const NodoRivel*> nodos_;
    std::unordered_map<std::string, std::vector<const ConexionRivel*>> entrantes_;
    std::map<ClavePuerto, std::size_t> lectores_;
    std::unordered_set<std::string> tiene_salida_;
    std::map<ClavePuerto, PuertoGuardado> almacen_;
    std::unordered_map<std::string, RegistroNodo> registros_;
    std::string ultimo_ejecutado_;
    std::string ultimo_final_;
    bool error_ = false;
    bool parar_ = false;
};

}  // namespace

ResultadoEjecucion ejecutar_flujo(const FlujoVrvl& flujo, const TablaDatos& entrada,
                                  std::span<const tabro::TablaEnlazada> enlazadas, std::optional<std::size_t> hasta,
                                  std::uint64_t limite_vista, std::optional<std::span<const std::string>> con_previa) {
    return Ejecucion(flujo, entrada, enlazadas, hasta, limite_vista, con_previa).ejecutar();
}

}  // namespace rivel
