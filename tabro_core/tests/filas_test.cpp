#include "tabro_core/tabla.hpp"

#include <gtest/gtest.h>

#include "nucleos_prueba.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tabro;

Fila fila(int n) { return {ValorCelda::numero(n), ValorCelda::texto("fila " + std::to_string(n) + " con texto largo")}; }

// Rows of 0 to 4 cells, some texts long enough to live outside the cell.
Fila fila_desigual(int n) {
    Fila f;
    for (int j = 0; j < n % 5; ++j)
        f.push_back(j % 2 ? ValorCelda::numero(n * 10 + j) : ValorCelda::texto("celda " + std::to_string(n) + " de texto largo"));
    return f;
}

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
    b.quitar_columna(1);
    EXPECT_EQ(b.bloques_compartidos(), 0u);
    EXPECT_EQ(a[10].size(), 2u);
    EXPECT_EQ(b[10].size(), 1u);
}

// Random edits against a plain vector of rows, with snapshots that must never change.
TEST(Filas, OperacionesAlAzarComoUnVector) {
    std::mt19937 azar(7);
    std::vector<Fila> modelo;
    for (int i = 0; i < 3000; ++i) modelo.push_back(fila_desigual(i));
    Filas f(modelo);
    std::vector<std::pair<Filas, std::vector<Fila>>> fotos;
    int siguiente = 100000;
    for (int paso = 0; paso < 400; ++paso) {
        if (paso % 40 == 0) fotos.emplace_back(f, modelo);
        switch (azar() % 13) {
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
                    // Growing a row (its block may be shared with a snapshot).
                    f.ajustar_ancho(i, f[i].size() + 1);
                    f.mut(i)[f[i].size() - 1] = ValorCelda::booleano(true);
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
                f.retener([m](std::size_t i, VistaFila) { return i % static_cast<std::size_t>(m) != 0; });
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
            case 8: {
                const std::size_t c = azar() % 4;
                f.insertar_columna(c);
                for (Fila& m : modelo) m.insert(m.begin() + static_cast<std::ptrdiff_t>(std::min(c, m.size())), ValorCelda());
                break;
            }
            case 9: {
                const std::size_t c = azar() % 4;
                f.quitar_columna(c);
                for (Fila& m : modelo)
                    if (m.size() > c) m.erase(m.begin() + static_cast<std::ptrdiff_t>(c));
                break;
            }
            case 10: {
                // A value for some rows only; the others keep their width.
                const std::size_t c = azar() % 5, ancho = azar() % 6;
                std::vector<ValorCelda> valores;
                for (std::size_t i = 0; i < modelo.size() / 2; ++i)
                    valores.push_back(ValorCelda::texto("nuevo valor largo " + std::to_string(i)));
                std::vector<ValorCelda> copia = valores;
                f.poner_columna(c, valores, ancho);
                for (std::size_t i = 0; i < copia.size(); ++i) {
                    if (modelo[i].size() < std::max(ancho, c + 1)) modelo[i].resize(std::max(ancho, c + 1));
                    modelo[i][c] = copia[i];
                }
                break;
            }
            case 11: {
                const std::size_t ancho = azar() % 5;
                f.ensanchar(ancho);
                for (Fila& m : modelo)
                    if (m.size() < ancho) m.resize(ancho);
                break;
            }
            case 12:
                if (!modelo.empty()) {
                    // A copy of one of its own rows, which may sit in the block that grows.
                    const std::size_t i = modelo.size() - 1 - azar() % std::min<std::size_t>(modelo.size(), 3);
                    f.push_back(f[i]);
                    modelo.push_back(modelo[i]);
                }
                break;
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
    for (const auto& x : f) {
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
    f.emplace_back(2)[1] = ValorCelda::numero(1);
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], (Fila{ValorCelda(), ValorCelda::numero(1)}));
    Filas g{{ValorCelda::numero(1)}, {}};
    EXPECT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[1].empty());
    g.clear();
    EXPECT_TRUE(g.empty());
    EXPECT_TRUE(g == Filas());
}

// Each case starts from two full blocks and one of 3 rows, a snapshot of it kept aside.
TEST(Filas, CambiosJuntoAlLimiteDeUnBloque) {
    const std::size_t k = Filas::kBloque;
    struct Caso {
        const char* nombre;
        void (*hacer)(Filas&, std::vector<Fila>&);
    };
    const Caso casos[] = {
        {"borrar la última del primer bloque",
         [](Filas& f, std::vector<Fila>& m) {
             f.erase(Filas::kBloque - 1);
             m.erase(m.begin() + Filas::kBloque - 1);
         }},
        {"insertar la primera del segundo bloque",
         [](Filas& f, std::vector<Fila>& m) {
             f.insert(Filas::kBloque, fila(-1));
             m.insert(m.begin() + Filas::kBloque, fila(-1));
         }},
        {"ensanchar la última del primer bloque",
         [](Filas& f, std::vector<Fila>& m) {
             f.ajustar_ancho(Filas::kBloque - 1, 5);
             m[Filas::kBloque - 1].resize(5);
         }},
        {"acortar la primera del segundo bloque",
         [](Filas& f, std::vector<Fila>& m) {
             f.ajustar_ancho(Filas::kBloque, 0);
             m[Filas::kBloque].clear();
         }},
        {"recortar hasta el límite",
         [](Filas& f, std::vector<Fila>& m) {
             f.resize(2 * Filas::kBloque);
             m.resize(2 * Filas::kBloque);
         }},
        {"llenar el último bloque y pasar al siguiente",
         [](Filas& f, std::vector<Fila>& m) {
             for (int i = 0; i < static_cast<int>(Filas::kBloque); ++i) {
                 f.push_back(fila_desigual(i));
                 m.push_back(fila_desigual(i));
             }
         }},
        {"invertir y repetir filas",
         [](Filas& f, std::vector<Fila>& m) {
             std::vector<std::size_t> orden;
             for (std::size_t i = m.size(); i-- > 0;) orden.push_back(i);
             orden.push_back(Filas::kBloque);
             orden.push_back(Filas::kBloque);
             std::vector<Fila> nuevo;
             for (std::size_t i : orden) nuevo.push_back(m[i]);
             f.reordenar(orden);
             m = nuevo;
         }},
        {"columna insertada y otra quitada",
         [](Filas& f, std::vector<Fila>& m) {
             f.insertar_columna(1);
             f.quitar_columna(0);
             for (Fila& x : m) {
                 x.insert(x.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(x.size())), ValorCelda());
                 if (!x.empty()) x.erase(x.begin());
             }
         }},
    };
    std::vector<Fila> inicial;
    for (int i = 0; i < static_cast<int>(2 * k + 3); ++i) inicial.push_back(fila_desigual(i));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Filas f(inicial);
        const Filas foto = f;
        std::vector<Fila> modelo = inicial;
        caso.hacer(f, modelo);
        EXPECT_EQ(f.a_vector(), modelo);
        EXPECT_EQ(foto.a_vector(), inicial);
        // Indexing and walking agree once blocks no longer hold kBloque rows each.
        std::size_t i = 0;
        for (const VistaFila& x : f) ASSERT_EQ(x, f[i++]);
        EXPECT_EQ(i, f.size());
    }
}

// What code written against a row reads and writes through the views.
TEST(Filas, VistasDeFila) {
    Filas f{{ValorCelda::numero(1), ValorCelda::texto("uno")}, {ValorCelda::numero(2)}};
    const auto& v = f[0];
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v, (Fila{ValorCelda::numero(1), ValorCelda::texto("uno")}));
    EXPECT_EQ((Fila{ValorCelda::numero(2)}), f[1]);
    EXPECT_FALSE(f[0] == f[1]);
    const Fila copia = f[1].a_fila();
    EXPECT_EQ(copia, Fila{ValorCelda::numero(2)});
    for (auto& fila_escrita : f.mutables()) fila_escrita[0] = ValorCelda::numero(fila_escrita[0].como_numero() * 10);
    double suma_vista = 0;
    for (auto& x : f) suma_vista += x[0].como_numero();
    EXPECT_EQ(suma_vista, 30);
    // Rows built elsewhere become blocks as they are; bad row ends are refused.
    ConstructorFilas c(2);
    for (int i = 0; i < static_cast<int>(Filas::kBloque) + 1; ++i) c.nueva_fila()[1] = ValorCelda::numero(i);
    const Filas hecha = Filas::de_bloques(std::move(c).terminar());
    ASSERT_EQ(hecha.size(), Filas::kBloque + 1);
    EXPECT_EQ(hecha[Filas::kBloque], (Fila{ValorCelda(), ValorCelda::numero(Filas::kBloque)}));
    std::vector<Filas::CeldasBloque> malos(1);
    malos[0].celdas.resize(3);
    malos[0].fines() = {2};
    EXPECT_THROW(Filas::de_bloques(std::move(malos)), std::invalid_argument);
}

// Rows of `ancho` cells, a number and texts long enough to live outside the cell.
std::vector<Fila> filas_anchas(std::size_t n, std::size_t ancho) {
    std::vector<Fila> r(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < ancho; ++j)
            r[i].push_back(j == 0 ? ValorCelda::numero(static_cast<double>(i))
                                  : ValorCelda::texto("celda " + std::to_string(i) + "," + std::to_string(j) + " larga"));
    return r;
}

std::vector<ValorCelda> valores_nuevos(std::size_t n) {
    std::vector<ValorCelda> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(ValorCelda::texto("valor nuevo largo " + std::to_string(i)));
    return v;
}

// The cell arrays asked for from here on fail from the n-th on this thread, until it ends.
class FalloDeReserva {
public:
    explicit FalloDeReserva(std::size_t n) { detalle::fallar_reserva_de_celdas(n); }
    ~FalloDeReserva() { detalle::fallar_reserva_de_celdas(0); }
    FalloDeReserva(const FalloDeReserva&) = delete;
    FalloDeReserva& operator=(const FalloDeReserva&) = delete;
};

// Room reserved for the first rows gives the same rows as none, whether more or fewer rows
// come; rows that fill exactly what was reserved take one cell array of their size (a second
// one, were it asked for to shrink it, would fail here).
TEST(Filas, ConstructorConFilasReservadas) {
    constexpr std::size_t kAncho = 3;
    struct Caso {
        std::size_t reservadas, hechas;
    };
    const Caso kCasos[] = {{3, 3}, {3, 0}, {0, 5}, {5, 2}, {2, 5}, {1, 1}, {Filas::kBloque, Filas::kBloque},
                           {Filas::kBloque + 5, Filas::kBloque + 5}, {10, Filas::kBloque + 1}};
    for (const Caso& k : kCasos) {
        const std::vector<Fila> modelo = filas_anchas(k.hechas, kAncho);
        ConstructorFilas c(kAncho);
        std::optional<FalloDeReserva> una_sola;
        if (k.reservadas == k.hechas && k.hechas <= Filas::kBloque) una_sola.emplace(2);
        c.reservar(k.reservadas);
        for (const Fila& m : modelo) std::ranges::copy(m, c.nueva_fila().begin());
        std::vector<Filas::CeldasBloque> bloques = std::move(c).terminar();
        if (una_sola && k.hechas > 0) {
            ASSERT_EQ(bloques.size(), 1u);
            EXPECT_EQ(bloques[0].celdas.capacity(), Filas::celdas_con_holgura(k.hechas * kAncho, k.hechas));
        }
        una_sola.reset();
        const Filas f = Filas::de_bloques(std::move(bloques));
        EXPECT_EQ(f.a_vector(), modelo) << k.reservadas << " " << k.hechas;
    }
}

// A wide table's full blocks keep room for added columns: a column is added and the rows
// are sorted without asking for a single new cell array, and every cell lands where it should.
TEST(Filas, ColumnaNuevaYOrdenEnSitio) {
    constexpr std::size_t kFilas = 3 * Filas::kBloque, kAncho = 10;
    ConstructorFilas c(kAncho);
    const std::vector<Fila> modelo = filas_anchas(kFilas, kAncho);
    for (const Fila& m : modelo) std::ranges::copy(m, c.nueva_fila().begin());
    Filas f = Filas::de_bloques(std::move(c).terminar());
    std::vector<Fila> esperado = modelo;
    {
        const FalloDeReserva ninguna(1);
        std::vector<ValorCelda> valores = valores_nuevos(kFilas);
        f.poner_columna(kAncho, valores);
        f.insertar_columna(3);
        std::vector<std::size_t> orden(kFilas);
        for (std::size_t k = 0; k < kFilas; ++k) orden[k] = (k * 7919) % kFilas;  // 7919 is prime
        f.reordenar(orden);
        std::vector<Fila> antes = esperado;
        for (std::size_t i = 0; i < kFilas; ++i) {
            antes[i].push_back(ValorCelda::texto("valor nuevo largo " + std::to_string(i)));
            antes[i].insert(antes[i].begin() + 3, ValorCelda());
        }
        for (std::size_t k = 0; k < kFilas; ++k) esperado[k] = antes[orden[k]];
    }
    EXPECT_EQ(f.a_vector(), esperado);
    // A selection (a row twice) is no permutation: it takes the copying path, still right.
    std::vector<std::size_t> seleccion = {5, 5, 0};
    f.reordenar(seleccion);
    EXPECT_EQ(f.a_vector(), (std::vector<Fila>{esperado[5], esperado[5], esperado[0]}));
}

// Rows kept by a mask move up in place when the table holds its blocks alone, without asking
// for a single cell array; with a snapshot holding the blocks they are copied instead, and the
// snapshot keeps its rows.
TEST(Filas, ConservarFilasEnSitio) {
    constexpr std::size_t kFilas = 3 * Filas::kBloque + 17, kAncho = 4;
    const std::vector<Fila> modelo = filas_anchas(kFilas, kAncho);
    std::mt19937 azar(11);
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        ConstructorFilas c(kAncho);
        for (const Fila& m : modelo) std::ranges::copy(m, c.nueva_fila().begin());
        Filas f = Filas::de_bloques(std::move(c).terminar());
        std::vector<bool> queda(kFilas);
        std::vector<Fila> esperado;
        for (std::size_t i = 0; i < kFilas; ++i) {
            queda[i] = vuelta == 2 ? i >= kFilas - 5 : azar() % 3 != 0;
            if (queda[i]) esperado.push_back(modelo[i]);
        }
        std::optional<Filas> foto;
        if (vuelta == 1) foto = f;
        {
            std::optional<FalloDeReserva> ninguna;
            if (!foto) ninguna.emplace(1);
            EXPECT_EQ(f.retener([&](std::size_t i, VistaFila) { return static_cast<bool>(queda[i]); }),
                      kFilas - esperado.size());
        }
        EXPECT_EQ(f.a_vector(), esperado) << vuelta;
        if (foto) {
            EXPECT_EQ(foto->a_vector(), modelo);
        }
    }
}

// A large table's rows take a new order in pieces side by side: in place for a permutation
// of rows of one width held by the table alone, its cycles cut where they are long;
// otherwise into new blocks built side by side, copying only what a snapshot shares. Every
// kind of order gives the rows a plain vector gets, held to one core (one piece) as on
// every core, and the snapshot keeps its rows.
TEST(Filas, OrdenNuevoEnPiezasComoUnVector) {
    constexpr std::size_t kFilas = 40000;
    // One text a row long enough to live outside its cell; the others fit in it.
    std::vector<Fila> iguales(kFilas);
    for (std::size_t i = 0; i < kFilas; ++i)
        iguales[i] = {ValorCelda::numero(static_cast<double>(i)), ValorCelda::texto("fila " + std::to_string(i) + " con texto largo"),
                      ValorCelda::texto(std::to_string(i % 97)), ValorCelda::booleano(i % 2 == 0)};
    std::vector<Fila> desiguales = iguales;
    for (std::size_t i = 0; i < kFilas; i += 7) desiguales[i].resize(2);
    const auto como = [](const Filas& f, const std::vector<Fila>& filas) {
        if (f.size() != filas.size()) return false;
        for (std::size_t i = 0; i < filas.size(); ++i)
            if (!(f[i] == filas[i])) return false;
        return true;
    };
    std::mt19937 azar(11);
    struct Caso {
        const char* nombre;
        std::function<std::size_t(std::size_t)> origen;  // row k takes the old row origen(k)
        bool permutacion = true;
    };
    std::vector<std::size_t> barajado(kFilas), casi(kFilas), seleccion(kFilas);
    std::iota(barajado.begin(), barajado.end(), 0);
    std::shuffle(barajado.begin(), barajado.end(), azar);
    std::iota(casi.begin(), casi.end(), 0);
    for (int i = 0; i < 100; ++i) std::swap(casi[azar() % kFilas], casi[azar() % kFilas]);
    for (std::size_t& i : seleccion) i = azar() % (kFilas + kFilas / 10);
    const std::vector<Caso> casos = {
        {"al azar", [&](std::size_t k) { return barajado[k]; }},
        {"casi en orden", [&](std::size_t k) { return casi[k]; }},
        // Pairs, almost none holding a cut.
        {"al revés", [](std::size_t k) { return kFilas - 1 - k; }},
        // One cycle through every row.
        {"rotación", [](std::size_t k) { return (k + 1) % kFilas; }},
        // Cycles of 7 rows, and of 150 rows none of which is a cut (the cuts fall every 256th row).
        {"ciclos de 7", [](std::size_t k) {
             const std::size_t base = k - k % 7;
             return base + 7 > kFilas ? k : base + (k % 7 + 1) % 7;
         }},
        {"ciclos largos sin corte", [](std::size_t k) {
             const std::size_t base = k - k % 256, r = k % 256;
             return r == 0 || r > 150 || base + 150 >= kFilas ? k : base + r % 150 + 1;
         }},
        // Rows repeated, and indexes past the end (skipped).
        {"selección", [&](std::size_t k) { return seleccion[k]; }, false},
    };
    for (const auto* modelo : {&iguales, &desiguales}) {
        for (const Caso& c : casos) {
            std::vector<std::size_t> orden(kFilas);
            for (std::size_t k = 0; k < kFilas; ++k) orden[k] = c.origen(k);
            std::vector<Fila> esperado;
            for (std::size_t i : orden)
                if (i < kFilas) esperado.push_back((*modelo)[i]);
            for (const unsigned nucleos : {1u, 0u}) {
                std::optional<prueba::Fijar> fijado;
                if (nucleos) {
                    ASSERT_TRUE(fijado.emplace(nucleos).hecho());
                }
                for (const bool compartida : {false, true}) {
                    // Shared, both kinds of rows take the same path.
                    if (compartida && modelo == &desiguales) continue;
                    Filas f(*modelo);
                    std::optional<Filas> foto;
                    if (compartida) foto.emplace(f);
                    // In place: not a single cell array is asked for.
                    std::optional<FalloDeReserva> ninguna;
                    if (modelo == &iguales && c.permutacion && !compartida) ninguna.emplace(1);
                    f.reordenar(orden);
                    const std::string donde = std::string(c.nombre) + (modelo == &iguales ? ", filas iguales" : ", desiguales") +
                                              (compartida ? ", compartida" : "") + (nucleos ? ", un núcleo" : ", todos");
                    EXPECT_TRUE(como(f, esperado)) << donde;
                    if (foto) {
                        EXPECT_TRUE(como(*foto, *modelo)) << donde;
                    }
                }
            }
        }
    }
}

// New blocks that cannot all be had (memory running out halfway, on one core or in one of
// the pieces side by side) leave the rows as they were, in the table and in its snapshot.
TEST(Filas, OrdenNuevoQueFallaNoCambiaNada) {
    constexpr std::size_t kFilas = 40000;
    const std::vector<Fila> modelo = filas_anchas(kFilas, 4);
    std::vector<std::size_t> orden(kFilas);
    for (std::size_t k = 0; k < kFilas; ++k) orden[k] = kFilas - 1 - k;
    for (const unsigned nucleos : {1u, 0u}) {
        std::optional<prueba::Fijar> fijado;
        if (nucleos) {
            ASSERT_TRUE(fijado.emplace(nucleos).hecho());
        }
        Filas f(modelo);
        const Filas foto = f;
        {
            const FalloDeReserva segunda(2);
            EXPECT_THROW(f.reordenar(orden), std::bad_alloc);
        }
        EXPECT_EQ(f.a_vector(), modelo);
        EXPECT_EQ(foto.a_vector(), modelo);
        EXPECT_EQ(f.bloques_compartidos(), (kFilas + Filas::kBloque - 1) / Filas::kBloque);
    }
}

// Widening fails at a block in the middle (its array cannot be had): the blocks already
// widened go back, so the rows, a snapshot sharing them and the values handed in are all
// as they were. Blocks of the table's own without room, blocks shared with a snapshot.
TEST(Filas, EnsancharQueFallaAMitadNoCambiaNada) {
    constexpr std::size_t kFilas = 5 * Filas::kBloque + 3;
    struct Caso {
        const char* nombre;
        bool compartida;
        std::function<void(Filas&, std::vector<ValorCelda>&)> operar;
    };
    const Caso casos[] = {
        {"columna nueva", false, [](Filas& f, std::vector<ValorCelda>& v) { f.poner_columna(3, v); }},
        {"columna nueva, compartida", true, [](Filas& f, std::vector<ValorCelda>& v) { f.poner_columna(3, v); }},
        {"columna existente más ancha", false, [](Filas& f, std::vector<ValorCelda>& v) { f.poner_columna(1, v, 5); }},
        {"insertar", false, [](Filas& f, std::vector<ValorCelda>&) { f.insertar_columna(1); }},
        {"insertar, compartida", true, [](Filas& f, std::vector<ValorCelda>&) { f.insertar_columna(0); }},
        {"ensanchar", false, [](Filas& f, std::vector<ValorCelda>&) { f.ensanchar(4); }},
    };
    const std::vector<Fila> modelo = filas_anchas(kFilas, 3);
    for (const Caso& c : casos) {
        for (std::size_t falla : {1u, 3u, 6u}) {
            Filas f(modelo);
            std::optional<Filas> foto;
            if (c.compartida) foto = f;
            const std::size_t compartidos = f.bloques_compartidos();
            std::vector<ValorCelda> valores = valores_nuevos(kFilas - 1);
            const std::vector<ValorCelda> valores_antes = valores;
            {
                const FalloDeReserva fallo(falla);
                EXPECT_THROW(c.operar(f, valores), std::bad_alloc) << c.nombre << " " << falla;
            }
            EXPECT_EQ(f.a_vector(), modelo) << c.nombre << " " << falla;
            EXPECT_EQ(valores, valores_antes) << c.nombre << " " << falla;
            EXPECT_EQ(f.bloques_compartidos(), compartidos) << c.nombre << " " << falla;
            if (foto) {
                EXPECT_EQ(foto->a_vector(), modelo) << c.nombre;
            }
            // Done again with memory to spare, it is done in full.
            c.operar(f, valores);
            EXPECT_NE(f.a_vector(), modelo) << c.nombre;
            if (foto) {
                EXPECT_EQ(foto->a_vector(), modelo) << c.nombre;
            }
        }
    }
}

// ---- copies on several threads (also run under ThreadSanitizer by scripts/test.sh) ------

double suma(const Filas& f) {
    double s = 0;
    for (const VistaFila& x : f) s += x[0].como_numero();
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
            const FilaMutable f = tabla.mut(i);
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

// Whether the page holding `p` is mapped and resident.
bool residente(const void* p) {
    const auto pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* inicio = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / pagina * pagina);
    unsigned char v = 0;
    return ::mincore(inicio, 1, &v) == 0 && (v & 1) != 0;
}

// Large cell arrays asked for while a stretch lives are cut from it one after another;
// freed on other threads, they wait until a quarter of the stretch is free, go back to the
// system together, and the last one takes the stretch with it. The others keep their cells.
TEST(FilasHilos, ArreglosDeUnTramoVuelvenAlSistemaPorPartes) {
    constexpr std::size_t kCeldas = detalle::kBytesEnPaginasPropias / sizeof(ValorCelda);
    constexpr std::size_t kArreglos = 8;
    const std::size_t ocupa = detalle::bytes_en_paginas(kCeldas * sizeof(ValorCelda));
    std::vector<std::unique_ptr<CeldasContiguas>> arreglos;
    {
        const detalle::TramoDeBloques tramo(kArreglos * ocupa);
        for (std::size_t a = 0; a < kArreglos; ++a) {
            auto c = std::make_unique<CeldasContiguas>();
            c->reserve(kCeldas);
            for (std::size_t i = 0; i < kCeldas; ++i)
                c->push_back(i % 3 ? ValorCelda::numero(double(a * kCeldas + i)) : ValorCelda::texto(std::string(20, 'a' + char(a))));
            arreglos.push_back(std::move(c));
        }
        // A small array is not cut from the stretch.
        CeldasContiguas pequeno(4);
        for (std::size_t a = 1; a < kArreglos; ++a)
            EXPECT_EQ(reinterpret_cast<const char*>(arreglos[a]->data()),
                      reinterpret_cast<const char*>(arreglos[a - 1]->data()) + ocupa);
    }
    const ValorCelda* primero = arreglos[0]->data();
    const ValorCelda* segundo = arreglos[1]->data();
    const ValorCelda* ultimo = arreglos[kArreglos - 1]->data();
    auto soltar_en_otro_hilo = [&](std::size_t a) { std::thread([c = std::move(arreglos[a])]() mutable { c.reset(); }).join(); };

    soltar_en_otro_hilo(0);
    EXPECT_TRUE(residente(primero)) << "an eighth waits";
    soltar_en_otro_hilo(1);
    EXPECT_FALSE(residente(primero)) << "a quarter goes back";
    EXPECT_FALSE(residente(segundo));
    EXPECT_TRUE(residente(ultimo));
    for (std::size_t a = 2; a + 1 < kArreglos; ++a) {
        soltar_en_otro_hilo(a);
        const CeldasContiguas& c = *arreglos[kArreglos - 1];
        EXPECT_EQ(c[1].como_numero(), double((kArreglos - 1) * kCeldas + 1));
        EXPECT_EQ(c[(kCeldas - 1) / 3 * 3].como_texto(), std::string(20, char('a' + kArreglos - 1)));
    }
    soltar_en_otro_hilo(kArreglos - 1);
    unsigned char v = 0;
    EXPECT_NE(::mincore(const_cast<ValorCelda*>(ultimo), 1, &v), 0) << "the stretch is unmapped";
}

// Without a stretch, or once it is full, arrays get pages of their own as before.
TEST(Filas, ArreglosFueraDelTramo) {
    constexpr std::size_t kCeldas = detalle::kBytesEnPaginasPropias / sizeof(ValorCelda);
    const std::size_t ocupa = detalle::bytes_en_paginas(kCeldas * sizeof(ValorCelda));
    CeldasContiguas suelto;
    suelto.reserve(kCeldas);
    std::vector<CeldasContiguas> dentro(2);
    {
        const detalle::TramoDeBloques tramo(ocupa);
        dentro[0].reserve(kCeldas);
        dentro[1].reserve(kCeldas);  // no room left
        dentro[1].assign(kCeldas, ValorCelda::numero(7));
    }
    dentro[0].assign(kCeldas, ValorCelda::numero(3));
    EXPECT_NE(reinterpret_cast<const char*>(dentro[1].data()), reinterpret_cast<const char*>(dentro[0].data()) + ocupa);
    dentro.clear();
    suelto.assign(kCeldas, ValorCelda::numero(1));
    EXPECT_EQ(suelto.back().como_numero(), 1.0);
}

}  // namespace
