// The flow graph's operations: node labels, colours and summaries by step category, linking
// with its checks and unlinking, the run order and levels (node ids found through one index
// over the node list), new nodes and where they go, automatic layout and the conversion to and
// from a cleaning recipe.
#include "velto_rivel_core/modelo.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_set>

#include "tabro_core/texto.hpp"

namespace rivel {

namespace {

using Bloque = OperacionAvanzadaRivel;

// These arrays have static storage, so the spans that puertos_salida and puertos_entrada return
// over them stay valid after the node is gone.
constexpr std::array kSalidaPrincipal{PuertoSalida::Principal};
// Order matters in the port arrays: the first entry is the port used when chaining nodes or when
// all ports are taken, and the index sets the vertical offset of a new node.
constexpr std::array kSalidasSiNo{PuertoSalida::Verdadero, PuertoSalida::Falso};
constexpr std::array kSalidasSwitch{PuertoSalida::RamaA, PuertoSalida::RamaB, PuertoSalida::RamaOtros};
constexpr std::array kSalidasBifurcar{PuertoSalida::RamaA, PuertoSalida::RamaB};
constexpr std::array kEntradaPrincipal{PuertoEntrada::Principal};
constexpr std::array kEntradasUnir{PuertoEntrada::Principal, PuertoEntrada::Secundaria};

// Block colours, by block index.
constexpr std::array<ColorRgb, std::variant_size_v<Bloque::Variante>> kColoresBloque{{
    {245, 158, 11},  // CondicionalSi
    {139, 92, 246},  // PuertaLogica
    {245, 158, 11},  // SelectorSwitch
    {6, 182, 212},   // BifurcarRama
    {6, 182, 212},   // UnirRamas
    {236, 72, 153},  // CicloBucle
    {225, 29, 72},   // CompuertaValidacion
    {45, 196, 196},  // EtiquetarRama
}};

// Layout constants, in canvas units.
constexpr float kOrigenRejilla = 40.0F;
constexpr int kAnchoCelda = 270;
constexpr float kAltoCelda = 162.0F;
constexpr float kPasoColumnaAvanzada = 290.0F;
constexpr float kPasoFilaAvanzada = 142.0F;
constexpr float kDesplazamientoSiguiente = 295.0F;
constexpr float kPasoPuerto = 145.0F;
// Lower bound for a node placed beside an upper branch, whose offset could otherwise give a
// negative y.
constexpr float kYMinima = 32.0F;
constexpr float kXTrasEntrada = 325.0F;
constexpr float kPasoFilaEntrada = 135.0F;

std::string_view etiqueta_entrada(PuertoEntrada p) {
    return p == PuertoEntrada::Principal ? "Entrada principal" : "Entrada secundaria (Rama B)";
}

// Trims the user's label and falls back to the default when only blanks remain. The result is an
// owned string because the trimmed text is just a view of the argument.
std::string etiqueta_propia(std::string_view propia, std::string_view por_defecto) {
    const std::string_view limpia = tabro::recortar(propia);
    return std::string(limpia.empty() ? por_defecto : limpia);
}

std::uint64_t hash_id(std::string_view id) { return std::hash<std::string_view>{}(id); }

// Node ids to their last position in the list (the one the run order keeps): an open
// addressing table over the list itself, each slot with its id's hash, no allocation per id.
class IndiceIds {
public:
    // Keeps a reference to the list, so the index is valid only while that vector lives and its
    // nodes are not added, removed or renamed.
    explicit IndiceIds(const std::vector<NodoRivel>& nodos) : nodos_(nodos) {
        // The capacity is a power of two and at least twice the node count, so half the slots or
        // more stay empty and a probe for a missing id must end. With 20 nodes it grows 16, 32,
        // 64.
        std::size_t capacidad = 16;
        while (capacidad < 2 * nodos.size()) capacidad *= 2;
        // With a power of two, the mask does the work of a modulo: capacity 64 gives mask 63.
        mascara_ = capacidad - 1;
        ranuras_.assign(capacidad, Ranura{});
        for (std::size_t i = 0; i < nodos.size(); ++i) {
            const std::uint64_t h = hash_id(nodos[i].id);
            std::size_t r = h & mascara_;
            // Probing stops at an empty slot or at the slot already holding this id. The hash is
            // compared first, so the strings are read only when the hashes agree.
            while (ranuras_[r].posicion != kVacia &&
                   (ranuras_[r].hash != h || nodos[ranuras_[r].posicion].id != nodos[i].id)) {
                r = (r + 1) & mascara_;
            }
            // A repeated id overwrites its own slot, which is how the last position wins: for ids
            // a, b, a the slot of a first holds 0 and then 2.
            ranuras_[r] = {h, i};
        }
    }
    std::optional<std::size_t> buscar(std::string_view id) const {
        const std::uint64_t h = hash_id(id);
        // Follows the same probe sequence as the constructor. Reaching an empty slot proves the id
        // absent, because slots are not freed once filled.
        for (std::size_t r = h & mascara_; ranuras_[r].posicion != kVacia; r = (r + 1) & mascara_) {
            if (ranuras_[r].hash == h && nodos_[ranuras_[r].posicion].id == id) return ranuras_[r].posicion;
        }
        return std::nullopt;
    }

private:
    // Marks an empty slot; no list position can reach this value.
    static constexpr std::size_t kVacia = SIZE_MAX;
    struct Ranura {
        std::uint64_t hash = 0;
        std::size_t posicion = kVacia;
    };
    const std::vector<NodoRivel>& nodos_;
    std::size_t mascara_ = 0;
    std::vector<Ranura> ranuras_;
};

}  // namespace

std::string OperacionAvanzadaRivel::resumen() const {
    // The case numbers are positions in the variant, in the same order as kColoresBloque.
    // Reordering or inserting an alternative means updating both, or std::get throws on the
    // mismatch.
    switch (operacion.index()) {
        case 0: {
            const auto& b = std::get<CondicionalSi>(operacion);
            return fmt::format("Si ({}) -> Sí / No", b.formula_condicion);
        }
        case 1: {
            const auto& b = std::get<PuertaLogica>(operacion);
            switch (b.operador) {
                case OperadorLogico::And: return fmt::format("AND ({}, {})", b.condicion_a, b.condicion_b);
                case OperadorLogico::Or: return fmt::format("OR ({}, {})", b.condicion_a, b.condicion_b);
                case OperadorLogico::Xor: return fmt::format("XOR ({}, {})", b.condicion_a, b.condicion_b);
                case OperadorLogico::Not: return fmt::format("NOT ({})", b.condicion_a);
            }
            // Reached only if the enum holds a value outside its named operators.
            return {};
        }
        case 2: {
            const auto& b = std::get<SelectorSwitch>(operacion);
            return fmt::format("Switch [{}]: A='{}' | B='{}'", b.columna, b.caso_a, b.caso_b);
        }
        case 3: {
            const auto& b = std::get<BifurcarRama>(operacion);
            // Blank branch labels become \"Rama A\" and \"Rama B\" here, while etiqueta_puerto
            // falls back to the shorter \"A\" and \"B\".
            return fmt::format("Bifurcar tabla -> {} y {}", etiqueta_propia(b.etiqueta_rama_a, "Rama A"),
                               etiqueta_propia(b.etiqueta_rama_b, "Rama B"));
        }
        case 4: {
            const auto& b = std::get<UnirRamas>(operacion);
            switch (b.modo) {
                case ModoUnirRamas::AnexarFilas: return "Anexar filas (A + B)";
                case ModoUnirRamas::AnexarSinDuplicados: return "Anexar y quitar duplicados";
                case ModoUnirRamas::CruzarPorClave: return fmt::format("Unir ramas (Join clave [{}])", b.columna_clave);
            }
            return {};
        }
        case 5: {
            const auto& b = std::get<CicloBucle>(operacion);
            // Only the repeat mode shows the iteration count; any other mode is summarised by the
            // column it walks through.
            if (b.modo == ModoCiclo::RepetirNVeces) {
                return fmt::format("Ciclo x{} -> [{}]", b.iteraciones, b.columna_objetivo);
            }
            return fmt::format("Por cada [{}] -> [{}]", b.columna_vudiv, b.columna_objetivo);
        }
        case 6: {
            const auto& b = std::get<CompuertaValidacion>(operacion);
            return fmt::format("Validar {}{}", b.formula_agregada, b.detener_si_falla ? " (bloquea)" : " (desvía No)");
        }
        default: {
            const auto& b = std::get<EtiquetarRama>(operacion);
            return fmt::format("Etiquetar [{}] = '{}'", b.columna_etiqueta, b.valor_etiqueta);
        }
    }
}

// Accepts six hex digits after trimming and dropping any number of leading '#'. Short three-digit
// forms, other lengths and non-hex characters give nullopt, which lets color() fall back to the
// category or block colour.
std::optional<ColorRgb> color_hex_a_rgb(std::string_view texto) {
    std::string_view resto = tabro::recortar(texto);
    while (!resto.empty() && resto.front() == '#') resto.remove_prefix(1);
    if (resto.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> canales{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int alto = tabro::valor_hex(resto[2 * i]);
        const int bajo = tabro::valor_hex(resto[2 * i + 1]);
        if (alto < 0 || bajo < 0) return std::nullopt;
        // Two digits make one channel: \"#F59E0B\" gives 15*16+5 = 245, then 158 and 11.
        canales[i] = static_cast<std::uint8_t>(alto * 16 + bajo);
    }
    return ColorRgb{canales[0], canales[1], canales[2]};
}

CategoriaPaso categoria_paso(const tabro::PasoReceta& paso) {
    using P = tabro::PasoReceta;
    // The category is chosen at compile time from the step's type. A step type added later
    // compiles without a change here and lands in Transformacion, so it needs its own branch if it
    // belongs elsewhere.
    return std::visit(
        [](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, P::EliminarFilasVacias> || std::is_same_v<T, P::EliminarDuplicados>) {
                return CategoriaPaso::Limpieza;
            } else if constexpr (std::is_same_v<T, P::FiltrarContiene> || std::is_same_v<T, P::FiltrarFormula>) {
                return CategoriaPaso::Filtro;
            } else if constexpr (std::is_same_v<T, P::AgregarColumnaCalculada>) {
                return CategoriaPaso::FormulaFx;
            } else if constexpr (std::is_same_v<T, P::UnirTabla> || std::is_same_v<T, P::AnexarTabla>) {
                return CategoriaPaso::MultiTabla;
            } else {
                return CategoriaPaso::Transformacion;
            }
        },
        paso.paso);
}

std::string_view nombre_categoria(CategoriaPaso categoria) {
    switch (categoria) {
        case CategoriaPaso::Limpieza: return "Limpieza";
        case CategoriaPaso::Filtro: return "Filtro";
        case CategoriaPaso::Transformacion: return "Transformación";
        case CategoriaPaso::FormulaFx: return "Fórmula fx";
        case CategoriaPaso::MultiTabla: return "Multi-Tabla";
    }
    return {};
}

ColorRgb color_categoria(CategoriaPaso categoria) {
    switch (categoria) {
        case CategoriaPaso::Limpieza: return {229, 169, 59};
        case CategoriaPaso::Filtro: return {56, 152, 236};
        case CategoriaPaso::Transformacion: return {45, 196, 196};
        case CategoriaPaso::FormulaFx: return {168, 124, 240};
        case CategoriaPaso::MultiTabla: return {40, 180, 114};
    }
    return {};
}

// The ports follow from the block type alone. Plain steps and the blocks not named below have the
// single main output.
std::span<const PuertoSalida> NodoRivel::puertos_salida() const {
    if (!avanzada) return kSalidaPrincipal;
    const auto& op = avanzada->operacion;
    if (std::holds_alternative<Bloque::CondicionalSi>(op) || std::holds_alternative<Bloque::PuertaLogica>(op) ||
        std::holds_alternative<Bloque::CompuertaValidacion>(op)) {
        return kSalidasSiNo;
    }
    if (std::holds_alternative<Bloque::SelectorSwitch>(op)) return kSalidasSwitch;
    if (std::holds_alternative<Bloque::BifurcarRama>(op)) return kSalidasBifurcar;
    return kSalidaPrincipal;
}

std::span<const PuertoEntrada> NodoRivel::puertos_entrada() const {
    if (avanzada && std::holds_alternative<Bloque::UnirRamas>(avanzada->operacion)) return kEntradasUnir;
    return kEntradaPrincipal;
}

// Only CondicionalSi and BifurcarRama carry labels of their own; other blocks with the same ports
// get the fixed texts. The port is not matched against the node's real ports, so asking for RamaA
// on a plain step still answers \"A\".
std::string NodoRivel::etiqueta_puerto(PuertoSalida puerto) const {
    const Bloque::CondicionalSi* si = avanzada ? std::get_if<Bloque::CondicionalSi>(&avanzada->operacion) : nullptr;
    const Bloque::BifurcarRama* bif = avanzada ? std::get_if<Bloque::BifurcarRama>(&avanzada->operacion) : nullptr;
    switch (puerto) {
        case PuertoSalida::Principal: return "Out";
        case PuertoSalida::Verdadero: return si ? etiqueta_propia(si->etiqueta_verdadero, "Sí") : "Sí";
        case PuertoSalida::Falso: return si ? etiqueta_propia(si->etiqueta_falso, "No") : "No";
        case PuertoSalida::RamaA: return bif ? etiqueta_propia(bif->etiqueta_rama_a, "A") : "A";
        case PuertoSalida::RamaB: return bif ? etiqueta_propia(bif->etiqueta_rama_b, "B") : "B";
        case PuertoSalida::RamaOtros: return "Otro";
    }
    return {};
}

ColorRgb NodoRivel::color() const {
    // A colour text that cannot be parsed is ignored and the next rule applies, so a bad value
    // does not leave the node without a colour.
    if (color_hex) {
        if (auto propio = color_hex_a_rgb(*color_hex)) return *propio;
    }
    // The index is in range because the table is sized by the number of variant alternatives.
    if (avanzada) return kColoresBloque[avanzada->operacion.index()];
    return color_categoria(categoria_paso(paso));
}

std::string NodoRivel::resumen() const { return avanzada ? avanzada->resumen() : paso.describir(); }

std::string FlujoVrvl::generar_id_nodo() {
    // Zero counts as a counter not yet started, so the first id is \"n-1\" and the counter moves
    // to 2. Uniqueness rests on the counter alone; the existing nodes are not consulted.
    const std::uint64_t k = siguiente_secuencia == 0 ? 1 : siguiente_secuencia;
    siguiente_secuencia = k + 1;
    return fmt::format("n-{}", k);
}

// Returns the first node with the id, or nullptr. The pointer goes into the nodos vector, so
// adding or removing nodes can invalidate it.
const NodoRivel* FlujoVrvl::buscar_nodo(std::string_view id) const {
    const auto it = std::ranges::find(nodos, id, &NodoRivel::id);
    return it == nodos.end() ? nullptr : &*it;
}

// Runs all its checks before touching the links, so a refused connection leaves the flow as it
// was. On success the input's earlier link is replaced, while an output may feed several nodes.
std::expected<void, std::string> FlujoVrvl::conectar(std::string_view origen, PuertoSalida puerto_origen,
                                                     std::string_view destino, PuertoEntrada puerto_destino) {
    if (origen == destino) return std::unexpected("No puedes conectar un nodo consigo mismo.");
    if (destino == kIdEntrada) {
        return std::unexpected("El bloque de Entrada de Datos es solo origen y no recibe conexiones.");
    }
    // The entry is not stored in nodos, so it has to be exempted from the lookup.
    if (origen != kIdEntrada && buscar_nodo(origen) == nullptr) {
        return std::unexpected(fmt::format("El nodo origen '{}' no existe.", origen));
    }
    const NodoRivel* nodo_destino = buscar_nodo(destino);
    if (nodo_destino == nullptr) return std::unexpected(fmt::format("El nodo destino '{}' no existe.", destino));
    // Comparing iterators from two separate calls is valid because both spans view the same static
    // array. The secondary input passes only for UnirRamas.
    if (std::ranges::find(nodo_destino->puertos_entrada(), puerto_destino) == nodo_destino->puertos_entrada().end()) {
        return std::unexpected(
            fmt::format("El nodo '{}' no tiene puerto '{}'.", nodo_destino->titulo, etiqueta_entrada(puerto_destino)));
    }
    // The entry cannot receive links, so a link leaving it can close no cycle and the search is
    // skipped.
    if (origen != kIdEntrada) {
        // Would the destination reach the origin along the existing links?
        std::unordered_map<std::string_view, std::vector<std::string_view>> sucesores;
        // The link about to be replaced can stay in this map: it ends at the destination, where
        // the search starts, so it makes nothing more reachable.
        for (const ConexionRivel& c : conexiones) sucesores[c.origen_id].push_back(c.destino_id);
        std::deque<std::string_view> cola{destino};
        std::unordered_set<std::string_view> vistos;
        while (!cola.empty()) {
            const std::string_view actual = cola.front();
            cola.pop_front();
            // With n-1 -> n-2 -> n-3 in place, linking n-3 to n-1 starts here at n-1, walks to
            // n-3, finds the origin and is refused.
            if (actual == origen) {
                return std::unexpected(
                    "Esta conexión formaría un ciclo cerrado. Para iterar utiliza el bloque 'Ciclo / Bucle'.");
            }
            // A node reached by two paths is expanded once, which also ends the search if the
            // stored links already contain a loop.
            if (!vistos.insert(actual).second) continue;
            if (auto it = sucesores.find(actual); it != sucesores.end()) {
                for (std::string_view s : it->second) {
                    if (!vistos.contains(s)) cola.push_back(s);
                }
            }
        }
    }
    // The ids are copied before anything is erased, since the origin view may point into the text
    // of a link that the erase removes or moves.
    ConexionRivel nueva{std::string(origen), puerto_origen, std::string(destino), puerto_destino};
    // An input holds one link, so the previous one makes way. This call also sets
    // conexiones_inicializadas, which is why conectar does not.
    desconectar_entrada(destino, puerto_destino);
    conexiones.push_back(std::move(nueva));
    return {};
}

void FlujoVrvl::desconectar_salida(std::string_view id, PuertoSalida puerto) {
    std::erase_if(conexiones, [&](const ConexionRivel& c) { return c.origen_id == id && c.puerto_origen == puerto; });
    // The flag is set even when nothing matched: from here on an empty link list is a deliberate
    // state, and asegurar_conexiones must not rebuild the chain over it.
    conexiones_inicializadas = true;
}

void FlujoVrvl::desconectar_entrada(std::string_view id, PuertoEntrada puerto) {
    std::erase_if(conexiones, [&](const ConexionRivel& c) { return c.destino_id == id && c.puerto_destino == puerto; });
    conexiones_inicializadas = true;
}

void FlujoVrvl::eliminar_conexion(std::size_t posicion) {
    // A position past the end is ignored and leaves the flag unchanged. After a successful erase
    // the later links move down by one, so positions obtained earlier from conexiones_salientes or
    // conexiones_entrantes are stale.
    if (posicion >= conexiones.size()) return;
    conexiones.erase(conexiones.begin() + static_cast<std::ptrdiff_t>(posicion));
    conexiones_inicializadas = true;
}

// Removes links in both directions but leaves the node itself in nodos.
void FlujoVrvl::quitar_conexiones_nodo(std::string_view id) {
    std::erase_if(conexiones, [&](const ConexionRivel& c) { return c.origen_id == id || c.destino_id == id; });
    conexiones_inicializadas = true;
}

// Discards the existing links and joins the nodes in list order, starting at the entry. If n-1 is
// a CondicionalSi followed by n-2, the result is entry/Principal -> n-1 and n-1/Verdadero -> n-2.
// Secondary inputs are left free.
void FlujoVrvl::reconectar_en_cadena() {
    conexiones.clear();
    conexiones_inicializadas = true;
    // First node of each id, as the chain looks the previous node up.
    std::unordered_map<std::string_view, std::size_t> primera;
    primera.reserve(nodos.size());
    for (std::size_t i = 0; i < nodos.size(); ++i) primera.try_emplace(nodos[i].id, i);
    // This view later points at ids inside nodos, which the loop does not modify, so growing
    // conexiones cannot invalidate it.
    std::string_view anterior = kIdEntrada;
    conexiones.reserve(nodos.size());
    for (const NodoRivel& nodo : nodos) {
        PuertoSalida puerto = PuertoSalida::Principal;
        if (anterior != kIdEntrada) {
            if (auto it = primera.find(anterior); it != primera.end()) {
                // The previous node may be a block without a main output, so its first real port
                // is used.
                puerto = nodos[it->second].puertos_salida().front();
            }
        }
        conexiones.push_back({std::string(anterior), puerto, nodo.id, PuertoEntrada::Principal});
        anterior = nodo.id;
    }
}

void FlujoVrvl::asegurar_conexiones() {
    // Builds the chain only for a flow whose links were never set up. If the flag is already set,
    // an empty list means the links were removed on purpose; if links exist, they are kept.
    if (!conexiones_inicializadas && conexiones.empty() && !nodos.empty()) reconectar_en_cadena();
    conexiones_inicializadas = true;
}

// Decides between grid and column layout. One block is enough, and so is one link that uses a
// branch output or the secondary input.
bool FlujoVrvl::es_avanzado() const {
    return std::ranges::any_of(nodos, &NodoRivel::es_bloque) ||
           std::ranges::any_of(conexiones, [](const ConexionRivel& c) {
               return c.puerto_origen != PuertoSalida::Principal || c.puerto_destino == PuertoEntrada::Secundaria;
           });
}

// Pairs each link with its position, ready for eliminar_conexion. The pointers go into conexiones
// and are good only until that vector changes.
std::vector<ConexionEnLista> FlujoVrvl::conexiones_salientes(std::string_view id) const {
    std::vector<ConexionEnLista> r;
    for (std::size_t i = 0; i < conexiones.size(); ++i) {
        if (conexiones[i].origen_id == id) r.push_back({i, &conexiones[i]});
    }
    return r;
}

std::vector<ConexionEnLista> FlujoVrvl::conexiones_entrantes(std::string_view id) const {
    std::vector<ConexionEnLista> r;
    for (std::size_t i = 0; i < conexiones.size(); ++i) {
        if (conexiones[i].destino_id == id) r.push_back({i, &conexiones[i]});
    }
    return r;
}

std::vector<const NodoRivel*> FlujoVrvl::nodos_sin_salida() const {
    std::unordered_set<std::string_view> origenes;
    std::unordered_set<std::string_view> destinos;
    for (const ConexionRivel& c : conexiones) {
        origenes.insert(c.origen_id);
        destinos.insert(c.destino_id);
    }
    std::vector<const NodoRivel*> r;
    for (const NodoRivel& n : nodos) {
        // Requiring an incoming link leaves out isolated nodes, so the result is the ends of
        // linked paths.
        if (!origenes.contains(n.id) && destinos.contains(n.id)) r.push_back(&n);
    }
    return r;
}

// Isolated nodes are included here, since only incoming links are looked at.
std::vector<const NodoRivel*> FlujoVrvl::nodos_sin_entrada() const {
    std::unordered_set<std::string_view> destinos;
    for (const ConexionRivel& c : conexiones) destinos.insert(c.destino_id);
    std::vector<const NodoRivel*> r;
    for (const NodoRivel& n : nodos) {
        if (!destinos.contains(n.id)) r.push_back(&n);
    }
    return r;
}

// Collecting ids in a set first gives the result in list order, and lists a node once even if the
// entry feeds two of its inputs.
std::vector<const NodoRivel*> FlujoVrvl::nodos_desde_entrada() const {
    std::unordered_set<std::string_view> alimentados;
    for (const ConexionRivel& c : conexiones) {
        if (c.origen_id == kIdEntrada) alimentados.insert(c.destino_id);
    }
    std::vector<const NodoRivel*> r;
    for (const NodoRivel& n : nodos) {
        if (alimentados.contains(n.id)) r.push_back(&n);
    }
    return r;
}

namespace {

// The links between nodes indexed once for the run order and the levels. Everything is kept
// per id under the id's last position in the list (its key); links are stored compactly by
// origin (successors) and by destination (incoming, the data entry as kDesdeEntrada).
constexpr std::size_t kDesdeEntrada = SIZE_MAX;

struct GrafoIndexado {
    // Repeated ids share a key: for ids a, b, a the keys are 2, 1, 2.
    std::vector<std::size_t> clave;  // list position -> key
    // Links from the entry are not counted, so a node fed only by the entry is ready from the
    // start.
    std::vector<std::size_t> grado;  // key -> in-degree from other nodes
    // The successors of key k occupy sucesores from inicio_sucesores[k] up to, but not including,
    // inicio_sucesores[k + 1]; the incoming arrays work alike.
    std::vector<std::size_t> inicio_sucesores, sucesores;
    std::vector<std::size_t> inicio_entrantes, entrantes;

    explicit GrafoIndexado(const FlujoVrvl& f) {
        const std::size_t n = f.nodos.size();
        const IndiceIds indice(f.nodos);
        clave.resize(n);
        // The dereference cannot fail because the index was built from these same ids.
        for (std::size_t i = 0; i < n; ++i) clave[i] = *indice.buscar(f.nodos[i].id);
        // Each link once: (origin key or entry, destination key), links naming no node dropped.
        std::vector<std::pair<std::size_t, std::size_t>> enlaces;
        enlaces.reserve(f.conexiones.size());
        for (const ConexionRivel& c : f.conexiones) {
            const auto d = indice.buscar(c.destino_id);
            if (!d) continue;
            if (c.origen_id == kIdEntrada) {
                enlaces.emplace_back(kDesdeEntrada, *d);
            } else if (const auto o = indice.buscar(c.origen_id)) {
                enlaces.emplace_back(*o, *d);
            }
        }
        grado.assign(n, 0);
        inicio_sucesores.assign(n + 1, 0);
        inicio_entrantes.assign(n + 1, 0);
        for (const auto& [o, d] : enlaces) {
            // Counts are stored one place ahead so that the running sum below turns them into
            // start offsets. For three nodes with links 0 -> 1 and 0 -> 2, the successor counts
            // {0, 2, 0, 0} become {0, 2, 2, 2}: node 0 owns [0, 2) and the others nothing.
            ++inicio_entrantes[d + 1];
            if (o == kDesdeEntrada) continue;
            ++grado[d];
            ++inicio_sucesores[o + 1];
        }
        for (std::size_t i = 0; i < n; ++i) {
            inicio_sucesores[i + 1] += inicio_sucesores[i];
            inicio_entrantes[i + 1] += inicio_entrantes[i];
        }
        sucesores.resize(inicio_sucesores[n]);
        entrantes.resize(inicio_entrantes[n]);
        // Write cursors, copied so the start offsets survive the filling. Dropping the last
        // element is valid even with no nodes, as the arrays have n + 1 entries.
        std::vector<std::size_t> libre_s(inicio_sucesores.begin(), inicio_sucesores.end() - 1);
        std::vector<std::size_t> libre_e(inicio_entrantes.begin(), inicio_entrantes.end() - 1);
        for (const auto& [o, d] : enlaces) {
            entrantes[libre_e[d]++] = o;
            if (o != kDesdeEntrada) sucesores[libre_s[o]++] = d;
        }
    }

    // The run order as list positions: Kahn's algorithm where the ready node earliest in
    // the list goes first (a min-heap of positions, as re-sorting a ready list would give),
    // then the nodes never reached, in list order.
    std::vector<std::size_t> orden() const {
        const std::size_t n = clave.size();
        // A working copy, because the loop counts it down and the method is const.
        std::vector<std::size_t> pendiente = grado;
        std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> listos;
        std::vector<char> en_lista(n, 0);
        // For a repeated id with no predecessors each of its positions is queued. The earliest is
        // popped first and marks the shared key, and the rest are discarded by the visited check.
        for (std::size_t i = 0; i < n; ++i) {
            if (pendiente[clave[i]] == 0) {
                listos.push(i);
                en_lista[i] = 1;
            }
        }
        std::vector<char> visitado(n, 0);
        std::vector<std::size_t> r;
        r.reserve(n);
        while (!listos.empty()) {
            const std::size_t p = listos.top();
            listos.pop();
            en_lista[p] = 0;
            const std::size_t k = clave[p];
            if (visitado[k] != 0) continue;
            visitado[k] = 1;
            r.push_back(p);
            for (std::size_t j = inicio_sucesores[k]; j < inicio_sucesores[k + 1]; ++j) {
                const std::size_t s = sucesores[j];
                // Parallel links were counted separately and are subtracted separately, so the
                // node is released only after the last one. The guard keeps the unsigned count
                // from wrapping below zero.
                if (pendiente[s] > 0) --pendiente[s];
                // For nodes 0, 1, 2 with the link 2 -> 0, the queue starts with 1 and 2; popping 2
                // releases 0 and the order is 1, 2, 0.
                if (pendiente[s] == 0 && visitado[s] == 0 && en_lista[s] == 0) {
                    listos.push(s);
                    en_lista[s] = 1;
                }
            }
        }
        // A repeated id left out of the order is listed at each of its places.
        for (std::size_t i = 0; i < n; ++i) {
            // What remains is nodes inside a loop or downstream of one, whose pending count did
            // not reach zero. Appending them keeps them in the result, though without a dependency
            // order.
            if (visitado[clave[i]] == 0) r.push_back(i);
        }
        return r;
    }
};

}  // namespace

// Returns copies of the ids, so the order outlives later changes to the nodes.
std::vector<std::string> FlujoVrvl::orden_topologico() const {
    std::vector<std::string> ids;
    const auto posiciones = GrafoIndexado(*this).orden();
    ids.reserve(posiciones.size());
    for (std::size_t p : posiciones) ids.push_back(nodos[p].id);
    return ids;
}

// A node's level is its longest distance from the entry, with 1 for a node fed directly and 0 for
// one the entry does not reach. With entry -> a, entry -> b and a -> b, a gets 1 and b gets max(1,
// 2) = 2.
std::unordered_map<std::string, std::uint32_t> FlujoVrvl::calcular_niveles() const {
    const GrafoIndexado grafo(*this);
    std::vector<std::int64_t> nivel(nodos.size(), -1);  // -1: not yet in the map
    std::unordered_map<std::string, std::uint32_t> niveles;
    niveles.reserve(nodos.size());
    // Walking in run order means the predecessors' levels are already known, except within loops.
    for (std::size_t p : grafo.orden()) {
        const std::size_t k = grafo.clave[p];
        std::int64_t propio = 0;
        for (std::size_t j = grafo.inicio_entrantes[k]; j < grafo.inicio_entrantes[k + 1]; ++j) {
            const std::size_t o = grafo.entrantes[j];
            if (o == kDesdeEntrada) {
                propio = std::max<std::int64_t>(propio, 1);
            } else if (nivel[o] > 0) {
                propio = std::max(propio, nivel[o] + 1);
            }
        }
        nivel[k] = propio;
        niveles[nodos[p].id] = static_cast<std::uint32_t>(std::min<std::int64_t>(propio, UINT32_MAX));
    }
    return niveles;
}

tabro::RecetaVrcp FlujoVrvl::a_receta() const {
    tabro::RecetaVrcp receta;
    receta.version = 1;
    receta.nombre = nombre;
    receta.descripcion = descripcion;
    // Steps are taken in list order, not run order. Blocks and disabled nodes are dropped, and
    // links, titles and positions have no place in the recipe.
    for (const NodoRivel& n : nodos) {
        if (n.habilitado && !n.es_bloque()) receta.pasos.push_back(n.paso);
    }
    return receta;
}

PuertoSalida FlujoVrvl::primer_puerto_libre(const NodoRivel& nodo) const {
    for (PuertoSalida p : nodo.puertos_salida()) {
        const bool ocupado = std::ranges::any_of(
            conexiones, [&](const ConexionRivel& c) { return c.origen_id == nodo.id && c.puerto_origen == p; });
        if (!ocupado) return p;
    }
    // With all ports taken the first is shared. Nodes added after a selected CondicionalSi go to
    // Verdadero, then Falso, then Verdadero again.
    return nodo.puertos_salida().front();
}

PuntoEnlace FlujoVrvl::resolver_origen_enlace(const std::optional<OrigenEnlace>& seleccion) const {
    // A selection whose node no longer exists is treated as no selection and falls through to the
    // last node in the list. An explicitly chosen port is used as given, even if it already has a
    // link.
    if (seleccion) {
        if (seleccion->id == kIdEntrada) return {std::string(kIdEntrada), PuertoSalida::Principal};
        if (const NodoRivel* nodo = buscar_nodo(seleccion->id)) {
            return {nodo->id, seleccion->puerto ? *seleccion->puerto : primer_puerto_libre(*nodo)};
        }
    }
    if (nodos.empty()) return {std::string(kIdEntrada), PuertoSalida::Principal};
    return {nodos.back().id, primer_puerto_libre(nodos.back())};
}

PosicionVisual celda_rejilla(std::size_t cantidad) {
    const std::size_t fila = cantidad / 3;
    std::size_t columna = cantidad % 3;
    // Odd rows run right to left, so consecutive cells stay adjacent. Cell 2 is the third column
    // of row 0, and cell 3 (row 1, column 0 turned into 2) lies right below it at x = 580, y =
    // 202.
    if (fila % 2 == 1) columna = 2 - columna;
    return {static_cast<float>(static_cast<int>(columna) * kAnchoCelda) + kOrigenRejilla,
            static_cast<float>(fila) * kAltoCelda + kOrigenRejilla};
}

// Must run before the new node joins nodos and before its link is made, because both the grid cell
// and the row beside the entry are derived from the current counts.
PosicionVisual FlujoVrvl::posicion_nuevo_nodo(const std::optional<PuntoEnlace>& punto) const {
    const PosicionVisual celda = celda_rejilla(nodos.size() + 1);
    if (!punto) return celda;
    // A plain flow continuing through the main port keeps the grid; anything else is placed beside
    // its origin.
    if (!es_avanzado() && punto->puerto == PuertoSalida::Principal) return celda;
    if (punto->id == kIdEntrada) {
        const auto desde_entrada = std::ranges::count(conexiones, kIdEntrada, &ConexionRivel::origen_id);
        // Each link already leaving the entry pushes the new node one row down: with two of them,
        // y = 40 + 2 * 135 = 310.
        return {kXTrasEntrada, kOrigenRejilla + kPasoFilaEntrada * static_cast<float>(desde_entrada)};
    }
    const NodoRivel* nodo = buscar_nodo(punto->id);
    if (nodo == nullptr) return celda;
    const auto puertos = nodo->puertos_salida();
    const auto it = std::ranges::find(puertos, punto->puerto);
    const double i = it == puertos.end() ? 0.0 : static_cast<double>(it - puertos.begin());
    const double cantidad = static_cast<double>(puertos.size());
    // Centres the ports around the origin's height: three ports give -145, 0 and 145, two give
    // -72.5 and 72.5. From y = 40 the top one of three would land at -105 and is raised to 32.
    const double desplazamiento = puertos.size() == 1 ? 0.0 : (i - (cantidad - 1.0) / 2.0) * kPasoPuerto;
    return {nodo->pos_visual.x + kDesplazamientoSiguiente,
            std::max(static_cast<float>(nodo->pos_visual.y + desplazamiento), kYMinima)};
}

std::string FlujoVrvl::agregar_nodo(std::string titulo, tabro::PasoReceta paso,
                                    std::optional<OperacionAvanzadaRivel> bloque,
                                    const std::optional<OrigenEnlace>& seleccion) {
    // Has to come first. conectar marks the links as initialised, so a list still without its
    // chain would no longer get one, and the free port must be judged with the chain in place.
    asegurar_conexiones();
    // Resolved before the insertion, otherwise the last node in the list would be the new node
    // itself.
    PuntoEnlace punto = resolver_origen_enlace(seleccion);
    std::string id = generar_id_nodo();
    NodoRivel nodo;
    nodo.id = id;
    nodo.titulo = std::move(titulo);
    // A block node carries an empty step, which a_receta leaves out because it skips blocks.
    nodo.paso = bloque ? tabro::PasoReceta{} : std::move(paso);
    nodo.pos_visual = posicion_nuevo_nodo(punto);
    nodo.avanzada = std::move(bloque);
    nodos.push_back(std::move(nodo));
    if (auto_conectar_basico) {
        // A refused link leaves the new node unlinked, without a message.
        (void)conectar(punto.id, punto.puerto, id, PuertoEntrada::Principal);
    }
    return id;
}

// The four public variants differ in whether the title is copied from a view or moved in, and in
// whether a step or a block is passed; all the work is done in agregar_nodo.
std::string FlujoVrvl::agregar_nodo_paso_txt(std::string_view titulo, tabro::PasoReceta paso,
                                             const std::optional<OrigenEnlace>& seleccion) {
    return agregar_nodo(std::string(titulo), std::move(paso), std::nullopt, seleccion);
}

std::string FlujoVrvl::agregar_nodo_paso_cadena(std::string titulo, tabro::PasoReceta paso,
                                                const std::optional<OrigenEnlace>& seleccion) {
    return agregar_nodo(std::move(titulo), std::move(paso), std::nullopt, seleccion);
}

std::string FlujoVrvl::agregar_nodo_avanzado_txt(std::string_view titulo, OperacionAvanzadaRivel bloque,
                                                 const std::optional<OrigenEnlace>& seleccion) {
    return agregar_nodo(std::string(titulo), {}, std::move(bloque), seleccion);
}

std::string FlujoVrvl::agregar_nodo_avanzado_cadena(std::string titulo, OperacionAvanzadaRivel bloque,
                                                    const std::optional<OrigenEnlace>& seleccion) {
    return agregar_nodo(std::move(titulo), {}, std::move(bloque), seleccion);
}

FlujoVrvl FlujoVrvl::desde_receta(tabro::RecetaVrcp receta) {
    FlujoVrvl flujo;
    // The name is trimmed only for the blank test; a name with content is kept with its outer
    // spaces.
    flujo.nombre = tabro::recortar(receta.nombre).empty() ? std::string("Receta importada") : std::move(receta.nombre);
    flujo.descripcion = std::move(receta.descripcion);
    std::size_t n = 0;
    for (tabro::PasoReceta& paso : receta.pasos) {
        // The title must be built before the step is moved away, since the category is read from
        // it. The first step might be titled \"1. Limpieza\".
        std::string titulo = fmt::format("{}. {}", ++n, nombre_categoria(categoria_paso(paso)));
        // Without a selection each node hangs from the one before it and the first from the entry,
        // provided automatic linking is on.
        flujo.agregar_nodo_paso_cadena(std::move(titulo), std::move(paso), std::nullopt);
    }
    return flujo;
}

void FlujoVrvl::auto_organizar() {
    if (!es_avanzado()) {
        // Starts at cell 1, as posicion_nuevo_nodo does, so a node keeps the place it would get
        // when added.
        for (std::size_t i = 0; i < nodos.size(); ++i) nodos[i].pos_visual = celda_rejilla(i + 1);
        return;
    }
    const auto niveles = calcular_niveles();
    // Rows taken so far in each column.
    std::unordered_map<std::uint32_t, std::size_t> filas;
    for (NodoRivel& nodo : nodos) {
        const auto it = niveles.find(nodo.id);
        // Nodes the entry does not reach (level 0) share column 1 with those it feeds directly.
        const std::uint32_t columna = it == niveles.end() || it->second == 0 ? 1 : it->second;
        // Rows are handed out in list order. A new column starts at 0, so the third node of level
        // 2 lands at x = 2 * 290 + 40 = 620, y = 2 * 142 + 40 = 324.
        const std::size_t fila = filas[columna]++;
        nodo.pos_visual = {static_cast<float>(columna) * kPasoColumnaAvanzada + kOrigenRejilla,
                           static_cast<float>(fila) * kPasoFilaAvanzada + kOrigenRejilla};
    }
}

}  // namespace rivel
