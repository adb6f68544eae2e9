// The flow's index for the views and the flow summary, made in one pass over the nodes and one
// over the links whenever the flow changes.
#include "rivel_ui/indice_flujo.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rivel_ui {

namespace {

// An empty list gives the word "Ninguno", so the summary fields filled from here never stay blank;
// two titles "A" and "B" give "A, B".
std::string titulos(const std::vector<const rivel::NodoRivel*>& nodos) {
    if (nodos.empty()) return "Ninguno";
    std::string t;
    for (const rivel::NodoRivel* n : nodos) {
        if (!t.empty()) t += ", ";
        t += n->titulo;
    }
    return t;
}

// The margin widens the box on all four sides, and the comparisons are strict: a box starting at x
// 100 with margin 10 does not meet a rectangle ending at x 90, but does meet one ending at 91.
bool corta_con_margen(const RectanguloLienzo& caja, const RectanguloLienzo& r, float margen) {
    return caja.x0 - margen < r.x1 && r.x0 < caja.x1 + margen && caja.y0 - margen < r.y1 && r.y0 < caja.y1 + margen;
}

// A band is as tall as about three rows of cards; a box across more than 64 bands (a wire
// from the top of a tall diagram to its bottom) is kept apart.
constexpr float kAltoBanda = 400.0f;
constexpr std::size_t kBandasMaximas = 64;

// First and last band a vertical range touches: 350 to 850 gives bands 0 and 2. Anything at or
// above y 0 falls in band 0, and the cap keeps the float within what the cast can hold. Callers
// subtract the two as unsigned numbers, so y0 must not exceed y1.
std::pair<std::size_t, std::size_t> bandas_de(float y0, float y1) {
    const auto banda = [](float y) {
        return y > 0.0f ? static_cast<std::size_t>(std::min(y / kAltoBanda, 1e7f)) : std::size_t{0};
    };
    return {banda(y0), banda(y1)};
}

// `i` leaves the bands and its stack; when it was on top, the item below it, drawn the same
// way and so with the same box, takes its place in the bands.
template <class Bandas, class Pilas>
void retirar(Bandas& bandas, Pilas& pilas, const std::vector<RectanguloLienzo>& cajas, std::size_t i) {
    // Both steps need the box the item was inserted with, because the bands are worked out again
    // from it; callers change the box only afterwards. The top must also be asked for before
    // `sacar` unlinks the item.
    if (pilas.arriba(i)) bandas.quitar(i, cajas[i]);
    if (const auto debajo = pilas.sacar(i)) bandas.insertar(*debajo, cajas[*debajo]);
}

// `i`, alone, takes its place: in the stack of the items drawn as it is, when there is one,
// else in the bands.
template <class Bandas, class Pilas, class Igual>
void colocar(Bandas& bandas, Pilas& pilas, const std::vector<RectanguloLienzo>& cajas, std::size_t i, Igual&& igual) {
    // The bands hold only the tops of stacks, so whatever is found here is a top. When `poner`
    // slips the item in below that top, the bands already list the right one and stay as they are.
    const auto cima = bandas.buscar(cajas[i], igual);
    if (!cima) {
        bandas.insertar(i, cajas[i]);
    } else if (pilas.poner(i, *cima)) {
        bandas.quitar(*cima, cajas[*cima]);
        bandas.insertar(i, cajas[i]);
    }
}

// Keys carry the raw bit patterns of the coordinates, so two drawings share a stack only when they
// match to the last bit, with no tolerance.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace

ResumenFlujo resumen_flujo(const rivel::FlujoVrvl& flujo) {
    ResumenFlujo r;
    r.modo = flujo.es_avanzado() ? "Avanzado (DAG / Ramas)" : "Básico (Lineal)";
    r.nodos = flujo.nodos.size();
    r.conexiones = flujo.conexiones.size();
    for (const auto& [id, nivel] : flujo.calcular_niveles()) r.profundidad = std::max(r.profundidad, nivel);
    r.entrada = titulos(flujo.nodos_sin_entrada());
    // The ends are the nodes no link leaves, a node without any link among them.
    std::unordered_set<std::string_view> origenes;
    // The set holds views into the links' own strings, which is sound because the flow is not
    // changed during this call.
    for (const rivel::ConexionRivel& c : flujo.conexiones) origenes.insert(c.origen_id);
    std::vector<const rivel::NodoRivel*> sin_salida;
    for (const rivel::NodoRivel& n : flujo.nodos) {
        if (!origenes.contains(n.id)) sin_salida.push_back(&n);
    }
    r.salida = titulos(sin_salida);
    return r;
}

// Keeps two caches, each with its own stamp: the flow's index and the run's records. The stamps
// compare addresses and sizes, so a change made in place, such as an edited title, is noticed only
// through a new `revision`.
void IndiceFlujo::actualizar(const rivel::FlujoVrvl& flujo, std::uint64_t revision,
                             const rivel::ResultadoEjecucion* resultado) {
    const Origen origen{flujo.nodos.data(), flujo.nodos.size(), flujo.conexiones.data(), flujo.conexiones.size(),
                        revision};
    const bool nuevo = origen != origen_;
    if (nuevo) {
        origen_ = origen;
        construir(flujo);
    }
    const OrigenRegistros de_registros = resultado ? OrigenRegistros{resultado->registros.data(), resultado->registros.size()}
                                                   : OrigenRegistros{};
    // The records are matched to nodes by position, so a rebuilt flow forces this part to be
    // redone even when the result is the same one.
    if (!nuevo && de_registros == origen_registros_) return;
    origen_registros_ = de_registros;
    registros_.clear();
    registros_por_id_.clear();
    if (!resultado) return;
    // With repeated ids the first record wins. The map and `registros_` keep pointers into the
    // result's own vector, so they hold only while that vector stays in place.
    for (const rivel::RegistroNodo& r : resultado->registros) registros_por_id_.try_emplace(r.id_nodo, &r);
    registros_.assign(flujo.nodos.size(), nullptr);
    for (std::size_t k = 0; k < flujo.nodos.size(); ++k) {
        if (const auto it = registros_por_id_.find(flujo.nodos[k].id); it != registros_por_id_.end())
            registros_[k] = it->second;
    }
}

// Rebuilds everything in dependency order: positions first, since links are resolved through them;
// then link ends and lists; then card boxes, link boxes, stacks and bands.
void IndiceFlujo::construir(const rivel::FlujoVrvl& flujo) {
    const std::size_t n = flujo.nodos.size();
    posiciones_.clear();
    posiciones_.reserve(n);
    primero_.resize(n);
    habilitados_ = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const rivel::NodoRivel& nodo = flujo.nodos[k];
        // A repeated id keeps its first position, and later nodes with that id point back to it:
        // ids A, B, A give `primero_` 0, 1, 0.
        primero_[k] = posiciones_.try_emplace(nodo.id, k).first->second;
        if (nodo.habilitado) ++habilitados_;
    }
    // Levels are stored at the first place of each id, so a later node repeating an id stays at
    // level 0.
    niveles_.assign(n, 0);
    for (const auto& [id, nivel] : flujo.calcular_niveles()) {
        if (const auto p = posicion(id)) niveles_[*p] = nivel;
    }
    entrantes_.assign(n, 0);
    salientes_.assign(n, 0);
    enlaces_.assign(flujo.conexiones.size(), Enlace{});
    // Each node's links counted, then listed (a link from a node to itself listed once).
    inicio_enlaces_.assign(n + 1, 0);
    salidas_entrada_ = 0;
    for (std::size_t i = 0; i < flujo.conexiones.size(); ++i) {
        const rivel::ConexionRivel& c = flujo.conexiones[i];
        Enlace& e = enlaces_[i];
        // The flow's data input is not a node: its links get the marker `kEntrada` and a counter
        // of their own, and are listed only under their destination.
        if (c.origen_id == rivel::kIdEntrada) {
            e.origen = kEntrada;
            ++salidas_entrada_;
        } else if (const auto p = posicion(c.origen_id)) {
            e.origen = *p;
            ++salientes_[*p];
            // Counts go one slot to the right so that the running sum below turns them into start
            // offsets. Three nodes with 2, 0 and 1 links hold 0, 2, 0, 1 here and 0, 2, 2, 3
            // afterwards, so node 2 owns slot 2 alone.
            ++inicio_enlaces_[*p + 1];
        }
        if (const auto p = posicion(c.destino_id)) {
            e.destino = *p;
            ++entrantes_[*p];
            if (e.origen != e.destino) ++inicio_enlaces_[*p + 1];
        }
    }
    for (std::size_t k = 0; k < n; ++k) inicio_enlaces_[k + 1] += inicio_enlaces_[k];
    lista_enlaces_.resize(inicio_enlaces_[n]);
    // The next free slot of each node, in a copy, because filling the list must not disturb the
    // start offsets. The tests in the loop must match those used for counting, or a node's links
    // would spill into its neighbour's slots.
    std::vector<std::size_t> llenos(inicio_enlaces_.begin(), inicio_enlaces_.end() - 1);
    for (std::size_t i = 0; i < enlaces_.size(); ++i) {
        const Enlace& e = enlaces_[i];
        if (e.origen && *e.origen != kEntrada) lista_enlaces_[llenos[*e.origen]++] = i;
        if (e.destino && e.destino != e.origen) lista_enlaces_[llenos[*e.destino]++] = i;
    }
    tarjetas_.resize(n);
    bandas_tarjetas_.vaciar();
    // The canvas never gets smaller than this, however few cards there are. Setting it here is
    // also the only way it shrinks, as moves only enlarge it.
    extension_ = {2600.0f, 1600.0f};
    for (std::size_t k = 0; k < n; ++k) {
        tarjetas_[k] = rect_tarjeta(flujo.nodos[k].pos_visual, 1.0f);
        ampliar_extension(flujo.nodos[k].pos_visual);
    }
    // Stacks come before bands: cards with the same box are listed in the bands once, through the
    // top of their stack, so a pile of identical cards costs a query a single entry per band.
    pilas_tarjetas_.apilar_todos(n, [](std::size_t) { return true; }, [&](std::size_t k) { return clave_tarjeta(k); });
    for (std::size_t k = 0; k < n; ++k) {
        if (pilas_tarjetas_.arriba(k)) bandas_tarjetas_.insertar(k, tarjetas_[k]);
    }
    cajas_enlaces_.assign(enlaces_.size(), RectanguloLienzo{});
    claves_enlaces_.assign(enlaces_.size(), Clave{});
    bandas_enlaces_.vaciar();
    for (std::size_t i = 0; i < enlaces_.size(); ++i) caja_enlace(flujo, i);
    // A link with an end not placed is not drawn.
    const auto colocado = [&](std::size_t i) { return enlaces_[i].origen && enlaces_[i].destino; };
    pilas_enlaces_.apilar_todos(enlaces_.size(), colocado, [&](std::size_t i) { return claves_enlaces_[i]; });
    for (std::size_t i = 0; i < enlaces_.size(); ++i) {
        if (colocado(i) && pilas_enlaces_.arriba(i)) bandas_enlaces_.insertar(i, cajas_enlaces_[i]);
    }
    resumen_ = resumen_flujo(flujo);
}

// The fifth word is always 0 for cards; links use that place for their label flag.
IndiceFlujo::Clave IndiceFlujo::clave_tarjeta(std::size_t nodo) const {
    const RectanguloLienzo& r = tarjetas_[nodo];
    return {{bits(r.x0), bits(r.y0), bits(r.x1), bits(r.y1), 0}};
}

// Sets the box and the key together, so the two always describe the same drawing. A link with an
// unresolved end keeps what it had.
void IndiceFlujo::caja_enlace(const rivel::FlujoVrvl& flujo, std::size_t i) {
    const Enlace& e = enlaces_[i];
    if (!e.origen || !e.destino) return;
    const rivel::ConexionRivel& c = flujo.conexiones[i];
    const auto a = *e.origen == kEntrada ? centro_puerto_datos(1.0f)
                                         : centro_puerto_salida(flujo.nodos[*e.origen], c.puerto_origen, 1.0f);
    const auto b = centro_puerto_entrada(flujo.nodos[*e.destino], c.puerto_destino, 1.0f);
    // The curve's control points lie as far from its ends at every zoom, in canvas units.
    const auto [c1, c2] = controles_cable(a, b, 1.0f);
    // The control points can reach past the ends sideways, so they widen the box. Its height comes
    // from the ends alone, which relies on the control points staying between them vertically.
    cajas_enlaces_[i] = {std::min({a.first, b.first, c1.first, c2.first}), std::min(a.second, b.second),
                         std::max({a.first, b.first, c1.first, c2.first}), std::max(a.second, b.second)};
    // Two links with the same ends are still drawn differently when one leaves a port other than
    // `Principal`, so the flag keeps them in separate stacks.
    const bool etiqueta = *e.origen != kEntrada && c.puerto_origen != rivel::PuertoSalida::Principal;
    claves_enlaces_[i] = {{bits(a.first), bits(a.second), bits(b.first), bits(b.second), etiqueta ? 1u : 0u}};
}

// Leaves 600 units free to the right of and below the furthest card. It only ever grows, so
// dragging a card back does not shrink the canvas.
void IndiceFlujo::ampliar_extension(const rivel::PosicionVisual& p) {
    extension_.first = std::max(extension_.first, p.x + kAnchoTarjeta + 600.0f);
    extension_.second = std::max(extension_.second, p.y + kAltoTarjeta + 600.0f);
}

void IndiceFlujo::Bandas::vaciar() {
    bandas_.clear();
    largas_.clear();
}

void IndiceFlujo::Bandas::insertar(std::size_t i, const RectanguloLienzo& caja) {
    const auto [b0, b1] = bandas_de(caja.y0, caja.y1);
    if (b1 - b0 >= kBandasMaximas) {
        largas_.push_back(i);
        return;
    }
    for (std::size_t b = b0; b <= b1; ++b) bandas_[b].push_back(i);
}

// Must be given the very box used in `insertar`; with another one the item would linger in bands
// that are not visited here. Emptied bands are dropped, so queries walk only occupied ones.
void IndiceFlujo::Bandas::quitar(std::size_t i, const RectanguloLienzo& caja) {
    const auto [b0, b1] = bandas_de(caja.y0, caja.y1);
    if (b1 - b0 >= kBandasMaximas) {
        std::erase(largas_, i);
        return;
    }
    for (std::size_t b = b0; b <= b1; ++b) {
        const auto it = bandas_.find(b);
        if (it == bandas_.end()) continue;
        std::erase(it->second, i);
        if (it->second.empty()) bandas_.erase(it);
    }
}

// `igual` judges items by index and compares their keys, not just their boxes, since two links may
// have equal boxes and yet different ends.
template <class Igual>
std::optional<std::size_t> IndiceFlujo::Bandas::buscar(const RectanguloLienzo& caja, Igual&& igual) const {
    // An equal box is listed in the first band it spans, or apart when it spans very many.
    const auto [b0, b1] = bandas_de(caja.y0, caja.y1);
    const std::vector<std::size_t>* lista = &largas_;
    if (b1 - b0 < kBandasMaximas) {
        const auto it = bandas_.find(b0);
        if (it == bandas_.end()) return std::nullopt;
        lista = &it->second;
    }
    const auto it = std::ranges::find_if(*lista, igual);
    if (it == lista->end()) return std::nullopt;
    return *it;
}

// Works in the manner of FNV-1a, but on whole words. Multiplying carries bits only upwards, and
// floats of round coordinates end in many zero bits (400.0 has 19), so the shift brings the high
// bits back down.
std::size_t IndiceFlujo::HashClave::operator()(const Clave& c) const noexcept {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint32_t b : c.bits) {
        h = (h ^ b) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

void IndiceFlujo::Pilas::vaciar(std::size_t n) {
    encima_.assign(n, kNinguno);
    debajo_.assign(n, kNinguno);
}

// Items are visited in ascending order, so in each stack the highest index ends on top: items 0, 2
// and 5 with one key give 5 over 2 over 0. Left-out items have no neighbours, just like lone ones,
// so callers must filter them again.
template <class Incluido, class ClaveDe>
void IndiceFlujo::Pilas::apilar_todos(std::size_t n, Incluido&& incluido, ClaveDe&& clave) {
    vaciar(n);
    // The top so far of each key: for a moment, one entry per distinct drawing.
    std::unordered_map<Clave, std::uint32_t, HashClave> cimas;
    cimas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!incluido(i)) continue;
        const auto [it, nueva] = cimas.try_emplace(clave(i), static_cast<std::uint32_t>(i));
        if (nueva) continue;
        debajo_[i] = it->second;
        encima_[it->second] = static_cast<std::uint32_t>(i);
        it->second = static_cast<std::uint32_t>(i);
    }
}

// Keeps the stack in list order and tells whether `i` became the top. Putting 3 into 5 over 2 over
// 0 links it between 5 and 2 and returns false. `i` must come unlinked, as `sacar` leaves it,
// since the first branch does not touch what lies above it.
bool IndiceFlujo::Pilas::poner(std::size_t i, std::size_t cima) {
    const auto k = static_cast<std::uint32_t>(i);
    if (i > cima) {
        encima_[cima] = k;
        debajo_[i] = static_cast<std::uint32_t>(cima);
        return true;
    }
    // Down the stack to the first item before it in list order.
    auto j = static_cast<std::uint32_t>(cima);
    while (debajo_[j] != kNinguno && debajo_[j] > k) j = debajo_[j];
    const std::uint32_t d = debajo_[j];
    debajo_[j] = k;
    encima_[i] = j;
    debajo_[i] = d;
    if (d != kNinguno) encima_[d] = k;
    return false;
}

// Joins the neighbours above and below to each other. An item is returned only when `i` was the
// top and had one below: from 5 over 2 over 0, taking 5 returns 2, while taking 2 returns nothing.
std::optional<std::size_t> IndiceFlujo::Pilas::sacar(std::size_t i) {
    const std::uint32_t e = encima_[i], d = debajo_[i];
    encima_[i] = debajo_[i] = kNinguno;
    if (d != kNinguno) encima_[d] = e;
    if (e != kNinguno) {
        debajo_[e] = d;
        return std::nullopt;
    }
    if (d == kNinguno) return std::nullopt;
    return d;
}

// The bands narrow the search by height and `probar` then tests the exact box. The result is in
// ascending index order and holds only stack tops, so an item hidden under an identical one is not
// reported.
void IndiceFlujo::Bandas::consultar(const std::vector<RectanguloLienzo>& cajas, const RectanguloLienzo& r,
                                    float margen, std::vector<std::size_t>& salida) const {
    salida.clear();
    const auto probar = [&](std::size_t i) {
        if (corta_con_margen(cajas[i], r, margen)) salida.push_back(i);
    };
    for (const std::size_t i : largas_) probar(i);
    const auto [b0, b1] = bandas_de(r.y0 - margen, r.y1 + margen);
    for (auto it = bandas_.lower_bound(b0); it != bandas_.end() && it->first <= b1; ++it) {
        for (const std::size_t i : it->second) probar(i);
    }
    // A box in several bands is found once per band.
    std::ranges::sort(salida);
    salida.erase(std::unique(salida.begin(), salida.end()), salida.end());
}

std::optional<std::size_t> IndiceFlujo::posicion(std::string_view id) const {
    const auto it = posiciones_.find(id);
    if (it == posiciones_.end()) return std::nullopt;
    return it->second;
}

const rivel::RegistroNodo* IndiceFlujo::registro(std::string_view id) const {
    const auto it = registros_por_id_.find(id);
    return it == registros_por_id_.end() ? nullptr : it->second;
}

// A node that repeats an earlier id gets the links of that earlier node. The span looks into the
// index's own list, so it lasts until the next rebuild.
std::span<const std::size_t> IndiceFlujo::enlaces_de(std::size_t nodo) const {
    const std::size_t k = primero_[nodo];
    return std::span<const std::size_t>(lista_enlaces_).subspan(inicio_enlaces_[k], inicio_enlaces_[k + 1] - inicio_enlaces_[k]);
}

void IndiceFlujo::nodos_en(const RectanguloLienzo& r, float margen, std::vector<std::size_t>& salida) const {
    bandas_tarjetas_.consultar(tarjetas_, r, margen, salida);
}

void IndiceFlujo::enlaces_en(const RectanguloLienzo& r, float margen, std::vector<std::size_t>& salida) const {
    bandas_enlaces_.consultar(cajas_enlaces_, r, margen, salida);
}

// Updates the index for one moved node without a rebuild. The flow must keep the node order it was
// indexed with; when the sizes differ, nothing is touched.
void IndiceFlujo::nodo_movido(const rivel::FlujoVrvl& flujo, std::size_t nodo) {
    if (nodo >= tarjetas_.size() || tarjetas_.size() != flujo.nodos.size()) return;
    // The order matters: out of the bands with the old box, then the new box, then back in. A card
    // dropped exactly on another joins its stack, and one dragged off a stack uncovers the card
    // beneath.
    retirar(bandas_tarjetas_, pilas_tarjetas_, tarjetas_, nodo);
    tarjetas_[nodo] = rect_tarjeta(flujo.nodos[nodo].pos_visual, 1.0f);
    const Clave clave = clave_tarjeta(nodo);
    colocar(bandas_tarjetas_, pilas_tarjetas_, tarjetas_, nodo, [&](std::size_t k) { return clave_tarjeta(k) == clave; });
    ampliar_extension(flujo.nodos[nodo].pos_visual);
    // Links name their ends by id: those of the node's id end at its first place.
    if (primero_[nodo] != nodo) return;
    for (const std::size_t i : enlaces_de(nodo)) {
        // Only links with both ends placed are drawn, and so listed.
        if (!enlaces_[i].origen || !enlaces_[i].destino) continue;
        // Same order as for the card, because `caja_enlace` overwrites the old box and key that
        // `retirar` still needs.
        retirar(bandas_enlaces_, pilas_enlaces_, cajas_enlaces_, i);
        caja_enlace(flujo, i);
        colocar(bandas_enlaces_, pilas_enlaces_, cajas_enlaces_, i,
                [&](std::size_t j) { return claves_enlaces_[j] == claves_enlaces_[i]; });
    }
}

}  // namespace rivel_ui
