// The flow's index checked against the flow's own lookups on random flows: places by id,
// levels and link counts, the cards and wires a rectangle meets (every box of the drawing
// found, as a plain scan of every node and link finds them, but for those a later one drawn
// the same way covers) before and after cards move, and the summary and records.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "rivel_ui/indice_flujo.hpp"

namespace rivel_ui {
namespace {

using rivel::PuertoEntrada;
using rivel::PuertoSalida;

// `n` nodes spread over a large canvas (a few sharing an id, one in seven standing on one of
// four points), links between random ones, some from the entry, some naming no node; a block
// with branch ports now and then.
constexpr rivel::PosicionVisual kPuntosPila[] = {{16.0f, 16.0f}, {500.0f, 300.0f}, {12'000.5f, 700.0f},
                                                 {500.0f, 20'000.0f}};

rivel::FlujoVrvl flujo_al_azar(std::mt19937& azar, std::size_t n) {
    rivel::FlujoVrvl f;
    std::uniform_real_distribution<float> x(16.0f, 30'000.0f), y(16.0f, 60'000.0f);
    for (std::size_t k = 0; k < n; ++k) {
        rivel::NodoRivel nodo;
        nodo.id = "n-" + std::to_string(k % 97 == 96 ? k - 1 : k);
        nodo.titulo = "Paso " + std::to_string(k);
        nodo.habilitado = k % 5 != 0;
        if (k % 11 == 0) nodo.avanzada = rivel::OperacionAvanzadaRivel{rivel::OperacionAvanzadaRivel::CondicionalSi{}};
        nodo.pos_visual = k % 7 == 3 ? kPuntosPila[k % 4] : rivel::PosicionVisual{x(azar), y(azar)};
        f.nodos.push_back(std::move(nodo));
    }
    std::uniform_int_distribution<std::size_t> cual(0, n - 1);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        rivel::ConexionRivel c;
        const std::size_t o = cual(azar), d = cual(azar);
        c.origen_id = i % 13 == 0 ? std::string(rivel::kIdEntrada) : f.nodos[o].id;
        c.puerto_origen = f.nodos[o].puertos_salida().back();
        c.destino_id = i % 29 == 0 ? std::string("falta") : f.nodos[d].id;
        c.puerto_destino = i % 3 == 0 ? PuertoEntrada::Secundaria : PuertoEntrada::Principal;
        f.conexiones.push_back(std::move(c));
    }
    return f;
}

bool mismos_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Each link's ends as the flow finds them.
using Extremos = std::vector<std::pair<const rivel::NodoRivel*, const rivel::NodoRivel*>>;
Extremos extremos(const rivel::FlujoVrvl& f) {
    Extremos e;
    for (const rivel::ConexionRivel& c : f.conexiones) e.emplace_back(f.buscar_nodo(c.origen_id), f.buscar_nodo(c.destino_id));
    return e;
}
// A link's wire at zoom z, when both its ends are placed: its ends and whether it has a label.
struct Trazo {
    std::pair<float, float> a, b;
    bool etiqueta = false;
};
std::optional<Trazo> trazo(const rivel::FlujoVrvl& f, const Extremos& ex, std::size_t i, float z) {
    const rivel::ConexionRivel& c = f.conexiones[i];
    const auto [o, d] = ex[i];
    const bool entrada = c.origen_id == rivel::kIdEntrada;
    if (!d || (!entrada && !o)) return std::nullopt;
    return Trazo{entrada ? centro_puerto_datos(z) : centro_puerto_salida(*o, c.puerto_origen, z),
                 centro_puerto_entrada(*d, c.puerto_destino, z), !entrada && c.puerto_origen != PuertoSalida::Principal};
}

// The cards and wires that a later one drawn the same way covers: a card at the same point, a
// wire between the same points, both with a label or both without.
struct Tapados {
    std::vector<bool> nodos, enlaces;
};
Tapados tapados(const rivel::FlujoVrvl& f, const Extremos& ex) {
    Tapados t{std::vector<bool>(f.nodos.size()), std::vector<bool>(f.conexiones.size())};
    for (std::size_t k = 0; k < f.nodos.size(); ++k) {
        const rivel::PosicionVisual p = f.nodos[k].pos_visual;
        for (std::size_t j = k + 1; j < f.nodos.size() && !t.nodos[k]; ++j) {
            const rivel::PosicionVisual q = f.nodos[j].pos_visual;
            t.nodos[k] = mismos_bits(p.x, q.x) && mismos_bits(p.y, q.y);
        }
    }
    std::vector<std::optional<Trazo>> trazos;
    for (std::size_t i = 0; i < f.conexiones.size(); ++i) trazos.push_back(trazo(f, ex, i, 1.0f));
    for (std::size_t i = 0; i < trazos.size(); ++i) {
        for (std::size_t j = i + 1; j < trazos.size() && trazos[i] && !t.enlaces[i]; ++j) {
            const auto& u = *trazos[i];
            t.enlaces[i] = trazos[j] && mismos_bits(u.a.first, trazos[j]->a.first) &&
                           mismos_bits(u.a.second, trazos[j]->a.second) && mismos_bits(u.b.first, trazos[j]->b.first) &&
                           mismos_bits(u.b.second, trazos[j]->b.second) && u.etiqueta == trazos[j]->etiqueta;
        }
    }
    return t;
}

// The nodes and links whose drawing meets the screen rectangle `vista` at zoom z and that no
// later one covers, found by looking at every one: the reference the index must agree with.
std::vector<std::size_t> nodos_a_mano(const rivel::FlujoVrvl& f, const Tapados& t, const RectanguloLienzo& vista,
                                      float z) {
    std::vector<std::size_t> r;
    for (std::size_t k = 0; k < f.nodos.size(); ++k) {
        if (!t.nodos[k] && caja_tarjeta(f.nodos[k].pos_visual, z).corta(vista)) r.push_back(k);
    }
    return r;
}
std::vector<std::size_t> enlaces_a_mano(const rivel::FlujoVrvl& f, const Extremos& ex, const Tapados& t,
                                        const RectanguloLienzo& vista, float z) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < f.conexiones.size(); ++i) {
        const auto w = trazo(f, ex, i, z);
        if (w && !t.enlaces[i] && caja_cable(w->a, w->b, z, w->etiqueta).corta(vista)) r.push_back(i);
    }
    return r;
}

// What the index offers for the view, narrowed to what is really drawn there.
template <class Exacto>
std::vector<std::size_t> del_indice(const std::vector<std::size_t>& candidatos, Exacto&& exacto) {
    std::vector<std::size_t> r;
    for (std::size_t i : candidatos) {
        if (exacto(i)) r.push_back(i);
    }
    return r;
}

void comparar_vistas(const rivel::FlujoVrvl& f, const IndiceFlujo& indice, std::mt19937& azar) {
    std::uniform_real_distribution<float> x(-500.0f, 40'000.0f), y(-500.0f, 70'000.0f);
    const Extremos ex = extremos(f);
    const Tapados t = tapados(f, ex);
    ASSERT_TRUE(std::ranges::count(t.nodos, true) > 0 && std::ranges::count(t.enlaces, true) > 0);
    for (int v = 0; v < 40; ++v) {
        const float z = std::array{0.35f, 1.0f, 2.0f}[static_cast<std::size_t>(v) % 3];
        // One view in four over a point where cards stand stacked.
        const float x0 = (v % 4 == 0 ? 400.0f : x(azar)) * z, y0 = (v % 4 == 0 ? (v % 8 == 0 ? 19'900.0f : 200.0f) : y(azar)) * z;
        const RectanguloLienzo vista{x0, y0, x0 + 1600.0f, y0 + 900.0f};
        const RectanguloLienzo lienzo{vista.x0 / z, vista.y0 / z, vista.x1 / z, vista.y1 / z};
        std::vector<std::size_t> nodos, enlaces;
        indice.nodos_en(lienzo, margen_tarjeta(z) / z, nodos);
        indice.enlaces_en(lienzo, margen_cable(z) / z, enlaces);
        ASSERT_TRUE(std::ranges::is_sorted(nodos) && std::ranges::is_sorted(enlaces));
        const auto esperados = nodos_a_mano(f, t, vista, z);
        EXPECT_EQ(del_indice(nodos, [&](std::size_t k) { return caja_tarjeta(f.nodos[k].pos_visual, z).corta(vista); }),
                  esperados)
            << v;
        const auto cables = enlaces_a_mano(f, ex, t, vista, z);
        const auto en_cables = [&](std::size_t i) { return std::ranges::binary_search(cables, i); };
        EXPECT_EQ(del_indice(enlaces, en_cables), cables) << v;
    }
}

TEST(IndiceFlujo, IgualQueLasBusquedasDelFlujo) {
    std::mt19937 azar(20261227);
    rivel::FlujoVrvl f = flujo_al_azar(azar, 600);
    IndiceFlujo indice;
    indice.actualizar(f, 1, nullptr);
    const auto niveles = f.calcular_niveles();
    std::size_t habilitados = 0;
    for (std::size_t k = 0; k < f.nodos.size(); ++k) {
        const rivel::NodoRivel& n = f.nodos[k];
        ASSERT_TRUE(indice.posicion(n.id));
        EXPECT_EQ(&f.nodos[*indice.posicion(n.id)], f.buscar_nodo(n.id));
        EXPECT_EQ(indice.nivel(k), niveles.at(n.id)) << k;
        EXPECT_EQ(indice.entrantes(k), f.conexiones_entrantes(n.id).size()) << k;
        EXPECT_EQ(indice.salientes(k), f.conexiones_salientes(n.id).size()) << k;
        if (n.habilitado) ++habilitados;
        // The node's links, in list order, are those that start or end at its id.
        std::vector<std::size_t> suyos;
        for (std::size_t i = 0; i < f.conexiones.size(); ++i) {
            if (f.conexiones[i].origen_id == n.id || f.conexiones[i].destino_id == n.id) suyos.push_back(i);
        }
        const auto de_indice = indice.enlaces_de(k);
        EXPECT_EQ(std::vector<std::size_t>(de_indice.begin(), de_indice.end()), suyos) << k;
    }
    EXPECT_FALSE(indice.posicion("falta"));
    EXPECT_EQ(indice.habilitados(), habilitados);
    EXPECT_EQ(indice.salidas_entrada(),
              static_cast<std::size_t>(std::ranges::count(f.conexiones, rivel::kIdEntrada, &rivel::ConexionRivel::origen_id)));
    EXPECT_EQ(indice.extension(), extension_lienzo(f));
    const ResumenFlujo r = resumen_flujo(f);
    EXPECT_EQ(indice.resumen().entrada, r.entrada);
    EXPECT_EQ(indice.resumen().salida, r.salida);
    comparar_vistas(f, indice, azar);

    // Cards moved one by one, as a drag moves them: the index follows each, a card put on a
    // stack now and then, and the top of a stack taken off it.
    std::uniform_int_distribution<std::size_t> cual(0, f.nodos.size() - 1);
    std::uniform_real_distribution<float> paso(-3000.0f, 3000.0f);
    const auto en_pila = [&](std::size_t k) {
        return std::ranges::any_of(kPuntosPila, [&](const rivel::PosicionVisual& q) {
            return f.nodos[k].pos_visual.x == q.x && f.nodos[k].pos_visual.y == q.y;
        });
    };
    for (int m = 0; m < 300; ++m) {
        std::size_t k = cual(azar);
        if (m % 5 == 1) {
            for (std::size_t j = f.nodos.size(); j-- > 0;) {
                if (en_pila(j)) {
                    k = j;
                    break;
                }
            }
        }
        rivel::PosicionVisual& p = f.nodos[k].pos_visual;
        if (m % 5 == 0) {
            p = kPuntosPila[static_cast<std::size_t>(m / 5) % 4];
        } else {
            p = {std::max(p.x + paso(azar), 16.0f), std::max(p.y + paso(azar), 16.0f)};
        }
        indice.nodo_movido(f, k);
        if (m % 60 == 59) comparar_vistas(f, indice, azar);
    }
}

TEST(IndiceFlujo, SeRehaceConLaRevisionOLasListas) {
    std::mt19937 azar(7);
    rivel::FlujoVrvl f = flujo_al_azar(azar, 40);
    IndiceFlujo indice;
    indice.actualizar(f, 1, nullptr);
    const std::size_t antes = indice.entrantes(3);
    // A link added in place: the same revision keeps the index, a new one remakes it, and
    // so does a list of another length.
    f.conexiones.reserve(f.conexiones.size() + 10);
    indice.actualizar(f, 1, nullptr);
    rivel::ConexionRivel c{f.nodos[0].id, f.nodos[0].puertos_salida().front(), f.nodos[3].id, PuertoEntrada::Principal};
    f.conexiones.front() = c;
    indice.actualizar(f, 2, nullptr);
    EXPECT_EQ(indice.entrantes(3), f.conexiones_entrantes(f.nodos[3].id).size());
    f.conexiones.push_back(c);
    indice.actualizar(f, 2, nullptr);
    EXPECT_EQ(indice.entrantes(3), f.conexiones_entrantes(f.nodos[3].id).size());
    EXPECT_NE(indice.entrantes(3), antes);

    // The run's records by node, remade when the result changes.
    rivel::ResultadoEjecucion resultado;
    rivel::RegistroNodo registro;
    registro.id_nodo = f.nodos[5].id;
    resultado.registros.push_back(registro);
    indice.actualizar(f, 2, &resultado);
    EXPECT_EQ(indice.registro(5), &resultado.registros[0]);
    EXPECT_EQ(indice.registro(6), nullptr);
    registro.id_nodo = f.nodos[6].id;
    resultado.registros.push_back(registro);
    indice.actualizar(f, 2, &resultado);
    EXPECT_EQ(indice.registro(6), &resultado.registros[1]);
    indice.actualizar(f, 2, nullptr);
    EXPECT_EQ(indice.registro(5), nullptr);
}

}  // namespace
}  // namespace rivel_ui
