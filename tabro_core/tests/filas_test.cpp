#include "tabro_core/tabla.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace tabro;

Fila fila(int n) { return {ValorCelda::numero(n), ValorCelda::texto("fila " + std::to_string(n) + " con texto largo")}; }

std::vector<Fila> filas(int n) {
    std::vector<Fila> r;
    for (int i = 0; i < n; ++i) r.push_back(fila(i));
    return r;
}

TEST(Filas, CopiarCompartePorBloquesYEscribirCopiaUnSoloBloque) {
    Filas a(filas(5000));
    EXPECT_EQ(a.size(), 5000u);
    EXPECT_EQ(a.bloques_compartidos(), 0u);
    Filas b = a;
    EXPECT_EQ(a.bloques_compartidos(), 5u);
    // Reading never copies.
    const Filas& lectura = b;
    EXPECT_EQ(lectura[4999][0].como_numero(), 4999);
    EXPECT_EQ(b.bloques_compartidos(), 5u);
    b.mut(3000)[0] = ValorCelda::numero(-1);
    EXPECT_EQ(b.bloques_compartidos(), 4u);
    EXPECT_EQ(a[3000][0].como_numero(), 3000);
    EXPECT_EQ(b[3000][0].como_numero(), -1);
    EXPECT_FALSE(a == b);
    b.mut(3000)[0] = ValorCelda::numero(3000);
    EXPECT_TRUE(a == b);
    for (Fila& f : b.mutables()) f.pop_back();
    EXPECT_EQ(b.bloques_compartidos(), 0u);
    EXPECT_EQ(a[10].size(), 2u);
    EXPECT_EQ(b[10].size(), 1u);
}

// Random edits against a plain vector of rows, with snapshots that must never change.
TEST(Filas, OperacionesAlAzarComoUnVector) {
    std::mt19937 azar(7);
    std::vector<Fila> modelo = filas(3000);
    Filas f(modelo);
    std::vector<std::pair<Filas, std::vector<Fila>>> fotos;
    int siguiente = 100000;
    for (int paso = 0; paso < 400; ++paso) {
        if (paso % 40 == 0) fotos.emplace_back(f, modelo);
        switch (azar() % 8) {
            case 0: {
                std::size_t i = modelo.empty() ? 0 : azar() % modelo.size();
                if (!modelo.empty()) {
                    f.erase(i);
                    modelo.erase(modelo.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            }
            case 1: {
                std::size_t i = azar() % (modelo.size() + 1);
                f.insert(i, fila(siguiente));
                modelo.insert(modelo.begin() + static_cast<std::ptrdiff_t>(i), fila(siguiente));
                ++siguiente;
                break;
            }
            case 2:
                f.push_back(fila(siguiente));
                modelo.push_back(fila(siguiente++));
                break;
            case 3:
                if (!modelo.empty()) {
                    f.pop_back();
                    modelo.pop_back();
                }
                break;
            case 4:
                if (!modelo.empty()) {
                    std::size_t i = azar() % modelo.size();
                    f.mut(i).push_back(ValorCelda::booleano(true));
                    modelo[i].push_back(ValorCelda::booleano(true));
                }
                break;
            case 5: {
                std::size_t n = azar() % 4000;
                f.resize(n);
                modelo.resize(n);
                break;
            }
            case 6: {
                int m = 2 + static_cast<int>(azar() % 5);
                f.retener([m](std::size_t i, const Fila&) { return i % static_cast<std::size_t>(m) != 0; });
                std::vector<Fila> quedan;
                for (std::size_t i = 0; i < modelo.size(); ++i)
                    if (i % static_cast<std::size_t>(m) != 0) quedan.push_back(modelo[i]);
                modelo = quedan;
                break;
            }
            case 7: {
                // A selection with repeats and out-of-range indexes.
                std::vector<std::size_t> orden;
                for (std::size_t k = 0; k < modelo.size(); ++k) orden.push_back(azar() % (modelo.size() + 3));
                std::vector<Fila> nuevo;
                for (std::size_t i : orden)
                    if (i < modelo.size()) nuevo.push_back(modelo[i]);
                f.reordenar(orden);
                modelo = nuevo;
                break;
            }
        }
        ASSERT_EQ(f.size(), modelo.size()) << paso;
        if (!modelo.empty()) {
            std::size_t i = azar() % modelo.size();
            ASSERT_EQ(f[i], modelo[i]) << paso;
            ASSERT_EQ(f.back(), modelo.back()) << paso;
        }
    }
    EXPECT_EQ(f.a_vector(), modelo);
    std::size_t n = 0;
    for (const Fila& x : f) {
        ASSERT_EQ(x, modelo[n]);
        ++n;
    }
    EXPECT_EQ(n, modelo.size());
    for (const auto& [foto, esperado] : fotos) EXPECT_EQ(foto.a_vector(), esperado);
}

TEST(Filas, VaciasYPequenas) {
    Filas f;
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.begin(), f.end());
    f.pop_back();
    f.erase(3);
    f.emplace_back(2).push_back(ValorCelda::numero(1));
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].size(), 3u);
    Filas g{{ValorCelda::numero(1)}, {}};
    EXPECT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[1].empty());
    g.clear();
    EXPECT_TRUE(g.empty());
    EXPECT_TRUE(g == Filas());
}

}  // namespace
