#include "tabro_core/tabla.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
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

// ---- copies on several threads (also run under ThreadSanitizer by scripts/test.sh) ------

double suma(const Filas& f) {
    double s = 0;
    for (const Fila& x : f) s += x[0].como_numero();
    return s;
}

// A snapshot handed to a worker is read there and dropped, while the table it came from
// goes on being written: the writer copies a block while the worker holds it, and writes
// in place once the worker has let go, never before its reads are done.
TEST(FilasHilos, CopiaEntregadaAOtroHiloMientrasSeEscribe) {
    Filas tabla(filas(4 * static_cast<int>(Filas::kBloque)));
    const double inicial = suma(tabla);
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        Filas foto = tabla;
        const double esperada = suma(foto);
        std::atomic<bool> leida{false};
        std::thread trabajador([f = std::move(foto), esperada, &leida]() mutable {
            EXPECT_EQ(suma(f), esperada);
            f = Filas();  // lets go of every block
            leida.store(true, std::memory_order_relaxed);
        });
        for (std::size_t i = 0; i < tabla.size(); i += 97) {
            Fila& f = tabla.mut(i);
            f[0] = ValorCelda::numero(f[0].como_numero() + 1);
        }
        trabajador.join();
        EXPECT_TRUE(leida.load());
        EXPECT_EQ(tabla.bloques_compartidos(), 0u);
    }
    EXPECT_EQ(suma(tabla), inicial + 20.0 * static_cast<double>((tabla.size() + 96) / 97));
}

// Several threads copy one table, write their copies, take and drop snapshots, and each
// ends with its own rows, the original untouched.
TEST(FilasHilos, CopiasEscritasEnVariosHilos) {
    const std::vector<Fila> modelo = filas(3 * static_cast<int>(Filas::kBloque) + 5);
    const Filas original(modelo);
    constexpr int kHilos = 4;
    std::vector<Filas> copias(kHilos, original);
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
        hilos.emplace_back([&copias, &modelo, h] {
            Filas& f = copias[static_cast<std::size_t>(h)];
            std::vector<Fila> propio = modelo;
            std::mt19937 azar(static_cast<unsigned>(h + 1));
            std::vector<Filas> fotos;
            for (int paso = 0; paso < 300; ++paso) {
                const std::size_t i = azar() % propio.size();
                f.mut(i)[0] = ValorCelda::numero(h * 1000000 + paso);
                propio[i][0] = ValorCelda::numero(h * 1000000 + paso);
                if (paso % 50 == 0) fotos.push_back(f);
                if (paso % 70 == 0) fotos.clear();
                if (paso % 90 == 0) {
                    f.push_back(fila(paso));
                    propio.push_back(fila(paso));
                }
            }
            EXPECT_EQ(f.a_vector(), propio);
        });
    }
    for (auto& h : hilos) h.join();
    EXPECT_EQ(original.a_vector(), modelo);
    for (const Filas& c : copias) EXPECT_NE(c.a_vector(), modelo);
}

}  // namespace
