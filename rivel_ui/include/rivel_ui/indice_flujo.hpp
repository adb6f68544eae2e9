// What the window's views read of the flow without walking it every frame: each node's place by
// id, its level, links in and out and card rectangle; each link's ends and the box its wire
// covers; the canvas extent, the flow summary, and the last run's record of each node. It is
// made again when the flow changes (the window's revision of it, or its node or link list
// replaced or resized) or the run's result does; a card moved on the canvas updates only its
// own entries. A flow of 100,000 steps then costs a frame what the cards on screen cost, and
// so does one whose steps stand at one point: of cards at the same point, and of wires with
// the same ends, only the one drawn over the others is offered to the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rivel_ui/lienzo.hpp"
#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/modelo.hpp"

namespace rivel_ui {

// The inspector's flow summary.
struct ResumenFlujo {
    std::string modo;
    std::size_t nodos = 0;
    std::size_t conexiones = 0;
    std::uint32_t profundidad = 0;
    // Titles joined by ", ", or "Ninguno": the nodes no link enters, and those no link leaves.
    std::string entrada;
    std::string salida;
};
ResumenFlujo resumen_flujo(const rivel::FlujoVrvl& flujo);

class IndiceFlujo {
public:
    // Brings the index up to the flow at the window's `revision` and to the run's result.
    void actualizar(const rivel::FlujoVrvl& flujo, std::uint64_t revision, const rivel::ResultadoEjecucion* resultado);

    // The first node with the id.
    std::optional<std::size_t> posicion(std::string_view id) const;
    // Depth from the data entry (0: not reached), and the links into and out of the node's id.
    std::uint32_t nivel(std::size_t nodo) const { return niveles_[primero_[nodo]]; }
    std::size_t entrantes(std::size_t nodo) const { return entrantes_[primero_[nodo]]; }
    std::size_t salientes(std::size_t nodo) const { return salientes_[primero_[nodo]]; }
    std::size_t habilitados() const { return habilitados_; }
    // The links that leave the data entry.
    std::size_t salidas_entrada() const { return salidas_entrada_; }
    const ResumenFlujo& resumen() const { return resumen_; }
    // The last run's first record of the node's id, if any; by id, of a node the flow may no
    // longer hold.
    const rivel::RegistroNodo* registro(std::size_t nodo) const {
        return registros_.empty() ? nullptr : registros_[primero_[nodo]];
    }
    const rivel::RegistroNodo* registro(std::string_view id) const;
    // The links that start or end at the node's id: places in the link list, in list order.
    std::span<const std::size_t> enlaces_de(std::size_t nodo) const;
    // As extension_lienzo.
    std::pair<float, float> extension() const { return extension_; }

    // The nodes, in list order, whose card (canvas units) widened by `margen` on every side
    // meets `r`, and that no later node at the same point covers.
    void nodos_en(const RectanguloLienzo& r, float margen, std::vector<std::size_t>& salida) const;
    // The links both of whose ends are placed, in list order, whose wire's curve (canvas
    // units, the bounding box of its ends and control points) widened by `margen` meets `r`,
    // and that no later link drawn the same way covers: the same ends, both with a label
    // pill or both without.
    void enlaces_en(const RectanguloLienzo& r, float margen, std::vector<std::size_t>& salida) const;

    // The node at `nodo` has a new pos_visual: its card, its links' boxes and the extent follow.
    void nodo_movido(const rivel::FlujoVrvl& flujo, std::size_t nodo);

private:
    struct Origen {
        const void* nodos = nullptr;
        std::size_t cantidad_nodos = 0;
        const void* conexiones = nullptr;
        std::size_t cantidad_conexiones = 0;
        std::uint64_t revision = ~std::uint64_t{0};
        friend bool operator==(const Origen&, const Origen&) = default;
    };
    struct OrigenRegistros {
        const void* registros = nullptr;
        std::size_t cantidad = 0;
        friend bool operator==(const OrigenRegistros&, const OrigenRegistros&) = default;
    };
    // A link's ends: node places, or kEntrada for the data entry; none when not placed.
    static constexpr std::size_t kEntrada = ~std::size_t{0};
    struct Enlace {
        std::optional<std::size_t> origen;
        std::optional<std::size_t> destino;
    };
    // Boxes by horizontal bands of the canvas: each box listed in every band it spans, a box
    // spanning very many apart and looked at always. A query looks at the bands it spans.
    class Bandas {
    public:
        void vaciar();
        void insertar(std::size_t i, const RectanguloLienzo& caja);
        void quitar(std::size_t i, const RectanguloLienzo& caja);
        // The boxes of `cajas` listed here that, widened by `margen`, meet `r`, in index order.
        void consultar(const std::vector<RectanguloLienzo>& cajas, const RectanguloLienzo& r, float margen,
                       std::vector<std::size_t>& salida) const;
        // The first box listed here for which `igual` holds, among those that may meet `caja`.
        template <class Igual>
        std::optional<std::size_t> buscar(const RectanguloLienzo& caja, Igual&& igual) const;

    private:
        // Only the bands that hold a box: a step far down the canvas costs no room for the
        // bands between, and a query walks the bands it meets that hold something.
        std::map<std::size_t, std::vector<std::size_t>> bandas_;
        std::vector<std::size_t> largas_;
    };
    // What makes two drawings the same: a card's rectangle, or a wire's ends and whether it
    // carries a label pill; compared bit for bit.
    struct Clave {
        std::uint32_t bits[5] = {};
        friend bool operator==(const Clave&, const Clave&) = default;
    };
    struct HashClave {
        std::size_t operator()(const Clave& c) const noexcept;
    };
    // Items drawn the same way, as stacks: each linked from its last item in list order, the
    // one drawn over the others, down to its first. Only each stack's top is listed in the
    // bands; the others wait below it for it to move away.
    class Pilas {
    public:
        void vaciar(std::size_t n);
        bool arriba(std::size_t i) const { return encima_[i] == kNinguno; }
        // In list order, in one pass: each item that counts goes on top of the last earlier
        // one with its key.
        template <class Incluido, class ClaveDe>
        void apilar_todos(std::size_t n, Incluido&& incluido, ClaveDe&& clave);
        // `i`, alone so far, goes into the stack whose top is `cima`, at its place in list
        // order: true when it is the new top.
        bool poner(std::size_t i, std::size_t cima);
        // `i` leaves its stack; when it was the top, the item that takes its place.
        std::optional<std::size_t> sacar(std::size_t i);

    private:
        static constexpr std::uint32_t kNinguno = ~std::uint32_t{0};
        std::vector<std::uint32_t> encima_;
        std::vector<std::uint32_t> debajo_;
    };

    void construir(const rivel::FlujoVrvl& flujo);
    void caja_enlace(const rivel::FlujoVrvl& flujo, std::size_t enlace);
    void ampliar_extension(const rivel::PosicionVisual& p);
    Clave clave_tarjeta(std::size_t nodo) const;

    Origen origen_;
    OrigenRegistros origen_registros_;
    std::unordered_map<std::string_view, std::size_t> posiciones_;
    std::vector<std::size_t> primero_;
    std::vector<std::uint32_t> niveles_;
    std::vector<std::uint32_t> entrantes_;
    std::vector<std::uint32_t> salientes_;
    std::vector<RectanguloLienzo> tarjetas_;
    std::vector<Enlace> enlaces_;
    std::vector<RectanguloLienzo> cajas_enlaces_;
    std::vector<Clave> claves_enlaces_;
    Bandas bandas_tarjetas_;
    Bandas bandas_enlaces_;
    Pilas pilas_tarjetas_;
    Pilas pilas_enlaces_;
    // The links of each node (by its first place), one run of `lista_enlaces_` per node.
    std::vector<std::size_t> inicio_enlaces_;
    std::vector<std::size_t> lista_enlaces_;
    std::unordered_map<std::string_view, const rivel::RegistroNodo*> registros_por_id_;
    std::vector<const rivel::RegistroNodo*> registros_;
    std::size_t habilitados_ = 0;
    std::size_t salidas_entrada_ = 0;
    ResumenFlujo resumen_;
    std::pair<float, float> extension_{2600.0f, 1600.0f};
};

}  // namespace rivel_ui
