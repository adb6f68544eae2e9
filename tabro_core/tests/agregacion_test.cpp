// The hash aggregate against a plain grouping (each row's key searched among the groups made
// so far, in order), on random tables of every kind of cell, for one and several threads; and
// what classes of its groups gather, against a plain walk.
#include "tabro_core/agregacion.hpp"

#include "celdas_prueba.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using prueba::B;
using prueba::N;
using prueba::V;
using prueba::X;
using tabro::ValorCelda;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cell of any kind from a few values, so keys repeat: numbers with -0, both NaNs and an
// infinity, booleans, short texts (the empty one too) and longer ones, each made anew.
ValorCelda celda_al_azar(std::mt19937& r) {
    static const std::vector<std::string> textos = {"",        "a",          "Norte", "abcdef", "abcdefg",
                                                    "Mérida",  "Morelia",    "NORTE", "norte ",
                                                    "un texto bastante más largo que dieciséis bytes"};
    static const std::vector<double> numeros = {0.0, -0.0, 1.0, 1.5, kNaN, -kNaN,
                                                std::numeric_limits<double>::infinity(), 3.0};
    switch (r() % 5) {
        case 0: return V();
        case 1: return N(numeros[r() % numeros.size()]);
        case 2: return B(r() % 2 == 0);
        default: return X(textos[r() % textos.size()]);
    }
}

tabro::Filas filas_al_azar(std::mt19937& r, std::size_t n) {
    std::vector<tabro::Fila> filas;
    for (std::size_t i = 0; i < n; ++i) {
        tabro::Fila f;
        // Some rows are short: their missing cells are empty ones.
        const std::size_t ancho = r() % 8 == 0 ? r() % 3 : 3;
        for (std::size_t j = 0; j < ancho; ++j) f.push_back(celda_al_azar(r));
        filas.push_back(std::move(f));
    }
    return tabro::Filas(std::move(filas));
}

const ValorCelda& celda(tabro::VistaFila f, std::size_t c) {
    static const ValorCelda vacia;
    return c < f.size() ? f[c] : vacia;
}

bool iguales(const ValorCelda& a, const ValorCelda& b, bool cero) {
    if (a.tipo() != b.tipo()) return false;
    switch (a.tipo()) {
        case ValorCelda::Tipo::Vacia: return true;
        case ValorCelda::Tipo::Numero: {
            double x = a.como_numero(), y = b.como_numero();
            if (cero && x == 0) x = 0;
            if (cero && y == 0) y = 0;
            return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        }
        case ValorCelda::Tipo::Texto: return a.como_texto() == b.como_texto();
        case ValorCelda::Tipo::Booleano: return a.como_booleano() == b.como_booleano();
    }
    return false;
}

// The same sum bit for bit, any NaN for a NaN: which operand's NaN an addition passes on is
// the compiler's choice.
bool mismo_numero(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What a group gathers in these tests: its rows and, in row order, the sum of the numbers of
// column 2 (so a sum added in any other order shows).
struct Suma {
    std::vector<double> sumas;
    std::vector<std::size_t> filas;
    bool solo_con_numero = false;

    bool cuenta(tabro::VistaFila f) const { return !solo_con_numero || celda(f, 2).es_numero(); }
    void nuevo() {
        sumas.push_back(0);
        filas.push_back(0);
    }
    void sumar(std::uint32_t g, tabro::VistaFila f) {
        ++filas[g];
        if (const ValorCelda& v = celda(f, 2); v.es_numero()) sumas[g] += v.como_numero() * 0.1;
    }
};

// The same, gathered from the kept word of column 2 where the grouping keeps it.
struct SumaGuardada : Suma {
    static constexpr bool kSumaGuardadas = true;
    template <class Fila>
    void sumar_guardadas(std::uint32_t g, const std::uint64_t* w, const Fila& fila) {
        ++filas[g];
        const ValorCelda v = ValorCelda::palabra_de_texto_largo(w[0]) ? celda(fila(), 2) : ValorCelda::de_palabra_propia(w[0]);
        if (v.es_numero()) sumas[g] += v.como_numero() * 0.1;
    }
};

struct Referencia {
    std::vector<std::size_t> primeras;  // position of each group's first row
    std::vector<std::uint32_t> grupo;   // per position
    std::vector<double> sumas;
    std::vector<std::size_t> filas;
};

Referencia agrupar_a_mano(const tabro::Filas& filas, tabro::SeleccionFilas sel, const std::vector<std::size_t>& cols,
                          bool cero, bool solo_con_numero) {
    Referencia r;
    for (std::size_t k = 0; k < sel.size(); ++k) {
        const tabro::VistaFila f = filas[sel.fila(k)];
        if (solo_con_numero && !celda(f, 2).es_numero()) {
            r.grupo.push_back(tabro::kSinGrupo);
            continue;
        }
        std::size_t g = 0;
        for (; g < r.primeras.size(); ++g) {
            const tabro::VistaFila p = filas[sel.fila(r.primeras[g])];
            bool mismo = true;
            for (const std::size_t c : cols) mismo = mismo && iguales(celda(p, c), celda(f, c), cero);
            if (mismo) break;
        }
        if (g == r.primeras.size()) {
            r.primeras.push_back(k);
            r.sumas.push_back(0);
            r.filas.push_back(0);
        }
        r.grupo.push_back(static_cast<std::uint32_t>(g));
        ++r.filas[g];
        if (const ValorCelda& v = celda(f, 2); v.es_numero()) r.sumas[g] += v.como_numero() * 0.1;
    }
    return r;
}

TEST(AgruparFilas, IgualQueLaAgrupacionALaManoConUnoOVariosHilos) {
    std::mt19937 r(20240611);
    const tabro::Filas filas = filas_al_azar(r, 1500);
    std::vector<std::size_t> elegidas;
    std::vector<std::uint32_t> elegidas_32;
    for (std::size_t i = 0; i < filas.size(); ++i)
        if (r() % 3 != 0) {
            elegidas.push_back(i);
            elegidas_32.push_back(static_cast<std::uint32_t>(i));
        }
    struct Caso {
        const char* nombre;
        tabro::SeleccionFilas sel;
    };
    const Caso selecciones[] = {{"todas", tabro::SeleccionFilas::todas(filas.size())},
                                {"indices", tabro::SeleccionFilas::de(elegidas)},
                                {"indices de 32 bits", tabro::SeleccionFilas::de(elegidas_32)},
                                {"ninguna", tabro::SeleccionFilas::todas(0)}};
    const std::vector<std::vector<std::size_t>> claves = {{0}, {1, 0}, {5}};
    for (const Caso& caso : selecciones)
        for (const auto& cols : claves)
            for (const bool cero : {false, true})
                for (const bool solo_con_numero : {false, true}) {
                    const Referencia ref = agrupar_a_mano(filas, caso.sel, cols, cero, solo_con_numero);
                    for (const unsigned partes : {1u, 2u, 3u, 5u})
                    for (const bool por_posicion : {true, false}) {
                        SCOPED_TRACE(std::string(caso.nombre) + ", columnas " + std::to_string(cols.size()) +
                                     (cero ? ", -0 es 0" : "") + (solo_con_numero ? ", solo con número" : "") +
                                     ", hilos " + std::to_string(partes) + (por_posicion ? ", grupo por posición" : ""));
                        tabro::OpcionesAgrupacion op;
                        op.cero_negativo_es_cero = cero;
                        // Without each position's group the partitions keep less: both ways.
                        op.grupo_por_posicion = por_posicion;
                        op.partes = partes;
                        // A stretch of more groups than this splits them by hash: both ways are tried.
                        op.grupos_por_tramo = cero ? 4 : 1 << 14;
                        op.columna_numero = 2;
                        op.columnas_guardadas = {2};
                        // Gathered from the rows and from the kept words: the same sums.
                        SumaGuardada guardada;
                        guardada.solo_con_numero = solo_con_numero;
                        const auto b = tabro::agrupar_filas(filas, caso.sel, cols, op, guardada);
                        Suma modelo;
                        modelo.solo_con_numero = solo_con_numero;
                        const auto a = tabro::agrupar_filas(filas, caso.sel, cols, op, modelo);
                        ASSERT_EQ(a.grupos.size(), ref.primeras.size());
                        ASSERT_EQ(b.grupos.size(), ref.primeras.size());
                        for (std::size_t g = 0; g < ref.primeras.size(); ++g) {
                            ASSERT_EQ(a.grupos.primera(g), ref.primeras[g]) << g;
                            const Suma& e = a.estado(g);
                            EXPECT_EQ(e.filas[a.grupos.local(g)], ref.filas[g]) << g;
                            EXPECT_TRUE(mismo_numero(e.sumas[a.grupos.local(g)], ref.sumas[g])) << g;
                            const Suma& eb = b.estado(g);
                            EXPECT_EQ(eb.filas[b.grupos.local(g)], ref.filas[g]) << g;
                            EXPECT_TRUE(mismo_numero(eb.sumas[b.grupos.local(g)], ref.sumas[g])) << g;
                        }
                        if (!por_posicion) continue;
                        EXPECT_EQ(std::vector<std::uint32_t>(a.grupos.de_posicion().begin(), a.grupos.de_posicion().end()),
                                  ref.grupo);
                        // Each row that took part keeps its finite number in column 2, NaN for none.
                        ASSERT_EQ(a.grupos.numeros().size(), caso.sel.size());
                        for (std::size_t k = 0; k < caso.sel.size(); ++k) {
                            if (ref.grupo[k] == tabro::kSinGrupo) continue;
                            const ValorCelda& v = celda(filas[caso.sel.fila(k)], 2);
                            const double esperado = v.es_numero() && std::isfinite(v.como_numero())
                                                        ? v.como_numero()
                                                        : std::numeric_limits<double>::quiet_NaN();
                            EXPECT_TRUE(mismo_numero(a.grupos.numeros()[k], esperado)) << k;
                        }
                    }
                }
}

TEST(AgruparFilas, BuscarTexto) {
    const tabro::Filas filas = {{X("Norte")}, {N(3)}, {X("un texto largo")}, {V()}, {X("un texto largo")}};
    for (const auto& [partes, por_tramo] : {std::pair{1u, 8u}, {4u, 8u}, {4u, 1u}}) {
        tabro::OpcionesAgrupacion op;
        op.partes = partes;
        op.grupos_por_tramo = por_tramo;
        op.conservar_claves = true;
        const std::size_t cols[] = {0};
        const auto a = tabro::agrupar_filas(filas, tabro::SeleccionFilas::todas(filas.size()), cols, op, Suma{});
        ASSERT_EQ(a.grupos.size(), 4u);
        EXPECT_EQ(a.grupos.buscar_texto("Norte"), 0u);
        EXPECT_EQ(a.grupos.buscar_texto("un texto largo"), 2u);
        // The number 3 is not the text "3", and a text no row holds is no group.
        EXPECT_EQ(a.grupos.buscar_texto("3"), std::nullopt);
        EXPECT_EQ(a.grupos.buscar_texto("otro texto largo"), std::nullopt);
        EXPECT_EQ(a.grupos.buscar_texto(""), std::nullopt);
    }
}

// Groups put in classes (several groups to one class, some to none), each class's rows summed
// in row order, for one and several ways of classing and of threads.
TEST(ReunirPorClases, CadaClaseEnOrdenDeFilas) {
    std::mt19937 r(7);
    const tabro::Filas filas = filas_al_azar(r, 3000);
    const tabro::SeleccionFilas sel = tabro::SeleccionFilas::todas(filas.size());
    tabro::OpcionesAgrupacion op;
    op.grupo_por_posicion = true;
    op.columna_numero = 2;
    const std::size_t cols[] = {0, 1};
    Suma modelo;
    modelo.solo_con_numero = true;
    const auto a = tabro::agrupar_filas(filas, sel, cols, op, modelo);
    ASSERT_GT(a.grupos.size(), 20u);
    // Way i puts group g in class (g * (i + 1)) % (3 + 4 * i), none for every seventh group.
    std::vector<std::vector<std::uint32_t>> clases(3);
    std::vector<tabro::ClasesDeGrupos> vias;
    for (std::size_t i = 0; i < clases.size(); ++i) {
        for (std::uint32_t g = 0; g < a.grupos.size(); ++g)
            clases[i].push_back(g % 7 == 3 ? tabro::kSinGrupo : static_cast<std::uint32_t>((g * (i + 1)) % (3 + 4 * i)));
        vias.push_back({clases[i], 3 + 4 * i});
    }
    // A row's finite number in column 2, tenfold smaller; 0 for any other cell.
    const auto valor = [](tabro::VistaFila f) {
        const tabro::ValorCelda& c = celda(f, 2);
        return c.es_numero() && std::isfinite(c.como_numero()) ? c.como_numero() * 0.1 : 0.0;
    };
    std::vector<std::vector<double>> esperado(vias.size());
    for (std::size_t i = 0; i < vias.size(); ++i) {
        esperado[i].assign(vias[i].clases, 0);
        for (std::size_t k = 0; k < sel.size(); ++k)
            if (const std::uint32_t g = a.grupos.de_posicion()[k]; g != tabro::kSinGrupo && clases[i][g] != tabro::kSinGrupo)
                esperado[i][clases[i][g]] += valor(filas[k]);
    }
    for (const std::size_t n_vias : {1u, 3u})
        for (const unsigned partes : {1u, 2u, 5u}) {
            SCOPED_TRACE("vías " + std::to_string(n_vias) + ", hilos " + std::to_string(partes));
            const auto obtenido = tabro::reunir_por_clases<double>(
                a.grupos, std::span(vias).first(n_vias),
                [&](double& suma, double x) { suma += std::isfinite(x) ? x * 0.1 : 0.0; }, partes);
            ASSERT_EQ(obtenido.size(), n_vias);
            for (std::size_t i = 0; i < n_vias; ++i) {
                ASSERT_EQ(obtenido[i].size(), vias[i].clases);
                for (std::size_t c = 0; c < vias[i].clases; ++c)
                    EXPECT_TRUE(mismo_numero(obtenido[i][c], esperado[i][c]))
                        << obtenido[i][c] << " " << esperado[i][c] << ", vía " << i << ", clase " << c;
            }
        }
}

}  // namespace
