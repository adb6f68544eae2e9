// The previews of the last run's nodes within their budget, and the ones made again.
#include "rivel_ui/previas.hpp"

#include <algorithm>

namespace rivel_ui {

namespace {

// Keeps the preview tables of the last run's nodes within a count and a byte limit, and runs the
// flow again up to a node whose preview was dropped. instalar starts from a finished run; after
// that mirar collects any answer through atender, marks the node as recently used and starts or
// queues one run. The tables stay in the caller's result while recientes_ holds ids ordered from
// least to most recently used. Every answer carries the serie_ it was asked under, and olvidar
// raises that number so that earlier answers no longer match.
rivel::RegistroNodo* registro_de(rivel::ResultadoEjecucion& resultado, std::string_view id) {
    for (rivel::RegistroNodo& r : resultado.registros) {
        if (r.id_nodo == id) return &r;
    }
    return nullptr;
}

// An estimate from the table's shape: 100 rows of 5 columns count as 500 cells. A table with rows
// but no columns counts as one column wide, and a missing table as 0.
std::size_t bytes_tabla(const std::optional<tabro::TablaDatos>& t) {
    return t ? t->filas.size() * std::max<std::size_t>(t->columnas(), 1) * sizeof(tabro::ValorCelda) : 0;
}

std::size_t bytes_previas(const rivel::RegistroNodo& r) {
    std::size_t b = bytes_tabla(r.vista_previa);
    for (const rivel::SalidaNodo& s : r.salidas) b += bytes_tabla(s.tabla);
    return b;
}

bool con_previa(const rivel::RegistroNodo& r) {
    return r.vista_previa || std::ranges::any_of(r.salidas, [](const rivel::SalidaNodo& s) { return s.tabla.has_value(); });
}

void soltar_previas(rivel::RegistroNodo& r) {
    r.vista_previa.reset();
    for (rivel::SalidaNodo& s : r.salidas) s.tabla.reset();
}

}  // namespace

// The selected node goes in first, so a long list of visible nodes cannot push it out. With "b"
// selected and a, b, c in view the result is b, a, c, cut at kPreviasGuardadas.
std::vector<std::string> nodos_con_previa(const std::optional<std::string>& seleccionado,
                                          std::span<const std::string> a_la_vista) {
    std::vector<std::string> ids;
    if (seleccionado) ids.push_back(*seleccionado);
    for (const std::string& id : a_la_vista) {
        if (ids.size() == kPreviasGuardadas) break;
        if (!seleccionado || id != *seleccionado) ids.push_back(id);
    }
    return ids;
}

// Looking at the first output is enough because soltar_previas empties all the tables of a record
// together. A node without outputs never counts as missing its preview.
bool sin_previa(const rivel::RegistroNodo& registro) {
    return !registro.salidas.empty() && !registro.salidas.front().tabla;
}

void PreviasNodos::instalar(std::shared_ptr<const EntradaEjecucion> entrada, rivel::ResultadoEjecucion& resultado) {
    // Must come before entrada_ is set, since olvidar clears it along with everything tied to the
    // earlier run.
    olvidar();
    entrada_ = std::move(entrada);
    for (const rivel::RegistroNodo& r : resultado.registros) {
        if (con_previa(r)) recientes_.push_back(r.id_nodo);
    }
    recortar(resultado);
}

void PreviasNodos::olvidar() {
    ++serie_;
    entrada_.reset();
    recientes_.clear();
    pendiente_.soltar();
    siguiente_.reset();
    sin_respuesta_.clear();
}

void PreviasNodos::usar(const std::string& id) {
    const auto it = std::ranges::find(recientes_, id);
    // Moves the id to the recent end and keeps the order of the others: using a in a, b, c gives
    // b, c, a. An id that is not listed changes nothing.
    if (it != recientes_.end()) std::rotate(it, it + 1, recientes_.end());
}

void PreviasNodos::recortar(rivel::ResultadoEjecucion& resultado) {
    std::size_t bytes = 0;
    for (const std::string& id : recientes_) {
        if (const rivel::RegistroNodo* r = registro_de(resultado, id)) bytes += bytes_previas(*r);
    }
    // The least recently looked at go first; the last one looked at always stays.
    while (recientes_.size() > 1 && (recientes_.size() > kPreviasGuardadas || bytes > kBytesPrevias)) {
        if (rivel::RegistroNodo* r = registro_de(resultado, recientes_.front())) {
            // The subtraction is capped at the total, so the unsigned count cannot wrap round to a
            // huge value and empty the rest of the list.
            bytes -= std::min(bytes, bytes_previas(*r));
            soltar_previas(*r);
        }
        recientes_.erase(recientes_.begin());
    }
}

void PreviasNodos::iniciar(const std::string& id) {
    if (!entrada_) return;
    const auto& nodos = entrada_->flujo.nodos;
    const auto n = std::ranges::find(nodos, id, &rivel::NodoRivel::id);
    if (n == nodos.end()) return;
    const auto hasta = static_cast<std::size_t>(n - nodos.begin());
    // The run up to the node reads what the last run read, so the node's outputs are the same.
    id_pendiente_ = id;
    // The job holds its own shared pointer to the input, so olvidar may drop entrada_ while it
    // runs. The serie is copied now, because the member may have moved on by the time the answer
    // arrives.
    pendiente_.reemplazar([entrada = entrada_, id, hasta, serie = serie_](velto::EmisorTrabajo<Respuesta>& e) {
        const std::string solo[] = {id};
        rivel::ResultadoEjecucion r = rivel::ejecutar_flujo(entrada->flujo, entrada->tabla, entrada->enlazadas, hasta,
                                                            kFilasVistaPrevia, solo);
        Respuesta respuesta{serie, id, std::nullopt};
        for (rivel::RegistroNodo& x : r.registros) {
            if (x.id_nodo == id) respuesta.registro = std::move(x);
        }
        velto::enviar_fin(e, std::move(respuesta));
    });
}

void PreviasNodos::instalar_respuesta(Respuesta respuesta, rivel::ResultadoEjecucion& resultado) {
    // An answer from before the last olvidar, or one whose run left no record for the node, is
    // dropped.
    if (respuesta.serie != serie_ || !respuesta.registro) return;
    rivel::RegistroNodo* r = registro_de(resultado, respuesta.id);
    if (!r || !sin_previa(*r)) return;
    r->vista_previa = std::move(respuesta.registro->vista_previa);
    for (rivel::SalidaNodo& s : r->salidas) {
        for (rivel::SalidaNodo& nueva : respuesta.registro->salidas) {
            // Tables are paired by port, not by position. The other fields of the record stay as
            // the last run left them.
            if (nueva.puerto == s.puerto) s.tabla = std::move(nueva.tabla);
        }
    }
    if (std::ranges::find(recientes_, respuesta.id) == recientes_.end()) recientes_.push_back(respuesta.id);
    recortar(resultado);
}

void PreviasNodos::atender(rivel::ResultadoEjecucion& resultado, bool esperando) {
    const auto instalar = [&](Respuesta r) { instalar_respuesta(std::move(r), resultado); };
    // Asked for again, the node's run would end the same way every frame.
    const auto sin_respuesta = [&](std::string_view aviso) {
        sin_respuesta_.push_back(id_pendiente_);
        aviso_ = std::string(aviso);
    };
    // One answer can start the queued node, so the loop goes round again; when waiting, that
    // second run is waited for too.
    while (pendiente_) {
        if (!(esperando ? pendiente_.esperar(instalar, sin_respuesta) : pendiente_.atender(instalar, sin_respuesta))) {
            return;
        }
        if (!siguiente_) return;
        const std::string id = std::move(*siguiente_);
        siguiente_.reset();
        // The queued node is checked again, as its record may be gone or its preview present by
        // now.
        if (const rivel::RegistroNodo* x = registro_de(resultado, id); x && sin_previa(*x)) iniciar(id);
    }
}

void PreviasNodos::mirar(const std::string& id, rivel::ResultadoEjecucion& resultado) {
    atender(resultado, false);
    usar(id);
    const rivel::RegistroNodo* r = registro_de(resultado, id);
    if (!r || !sin_previa(*r) || calculando(id) || std::ranges::find(sin_respuesta_, id) != sin_respuesta_.end()) {
        return;
    }
    if (pendiente_) {
        // There is one waiting place and the latest request takes it: looking at b and then c
        // while a is computed leaves only c queued.
        siguiente_ = id;
    } else {
        iniciar(id);
    }
}

void PreviasNodos::esperar(rivel::ResultadoEjecucion& resultado) { atender(resultado, true); }

}  // namespace rivel_ui
