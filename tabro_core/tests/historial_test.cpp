/*
 * Exercises the undo and redo stacks of HistorialCambios with tables that carry an integer mark in
 * nombre_archivo, so each test can tell which snapshot came back. registrar stores a state;
 * deshacer and rehacer take the current table, keep it on the opposite stack and return the stored
 * one, or nothing when their own stack is empty.
 */
#include "tabro_core/historial.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tabro;

TablaDatos tabla_de(std::size_t filas, int marca) {
    TablaDatos t = TablaDatos::nueva();
    t.encabezados = {"n"};
    t.normalizar();
    t.filas.resize(filas);
    t.nombre_archivo = std::to_string(marca);
    return t;
}

int marca(const TablaDatos& t) { return std::stoi(t.nombre_archivo); }

TEST(Historial, TreintaRegistrosGuardanLosVeinticincoUltimos) {
    HistorialCambios h;
    for (int i = 0; i < 30; ++i) h.registrar(tabla_de(3, i));
    ASSERT_EQ(h.pila_deshacer.size(), 25u);
    // Marks 0 to 29 went in and 25 fit, so 0 to 4 were dropped from the front.
    EXPECT_EQ(marca(h.pila_deshacer.front()), 5);
    TablaDatos actual = tabla_de(3, 30);
    for (int i = 29; i >= 5; --i) {
        auto t = h.deshacer(actual);
        ASSERT_TRUE(t);
        EXPECT_EQ(marca(*t), i);
        actual = *t;
    }
    EXPECT_FALSE(h.deshacer(actual));
    // The failed undo above must not push its table, or this would be 26.
    EXPECT_EQ(h.pila_rehacer.size(), 25u);
}

TEST(Historial, LimiteDeTablasGrandes) {
    struct Caso {
        std::size_t filas;
        std::size_t quedan;
    };
    for (const auto& c : {Caso{50001, 5}, Caso{50000, 25}}) {
        HistorialCambios h;
        for (int i = 0; i < 25; ++i) h.registrar(tabla_de(2, i));
        h.registrar(tabla_de(c.filas, 99));
        ASSERT_EQ(h.pila_deshacer.size(), c.quedan);
        EXPECT_EQ(marca(h.pila_deshacer.back()), 99);
        // Of the 26 marks 0..24 and 99, keeping 5 leaves 21, 22, 23, 24, 99, so the front is 26 -
        // 5 = 21; keeping 25 leaves 1.
        EXPECT_EQ(marca(h.pila_deshacer.front()), 26 - static_cast<int>(c.quedan));
    }
}

TEST(Historial, DeshacerRehacerYLimpiar) {
    HistorialCambios h;
    EXPECT_FALSE(h.deshacer(tabla_de(1, 0)));
    EXPECT_FALSE(h.rehacer(tabla_de(1, 0)));
    h.registrar(tabla_de(1, 1));
    auto atras = h.deshacer(tabla_de(1, 2));
    ASSERT_TRUE(atras);
    EXPECT_EQ(marca(*atras), 1);
    auto adelante = h.rehacer(*atras);
    ASSERT_TRUE(adelante);
    EXPECT_EQ(marca(*adelante), 2);
    EXPECT_EQ(h.pila_deshacer.size(), 1u);
    atras = h.deshacer(*adelante);
    // Registering after an undo starts a new branch, which empties the redo stack.
    h.registrar(*atras);
    EXPECT_FALSE(h.rehacer(tabla_de(1, 3)));
    h.limpiar();
    EXPECT_FALSE(h.deshacer(tabla_de(1, 4)));
    EXPECT_FALSE(h.rehacer(tabla_de(1, 4)));
}

// A snapshot shares the row blocks: an edit after registering copies one block, and the
// snapshot keeps the old value.
TEST(Historial, LasInstantaneasCompartenBloques) {
    TablaDatos t = tabla_de(10000, 0);
    for (std::size_t i = 0; i < t.filas.size(); ++i) t.establecer_celda(i, 0, std::to_string(i));
    HistorialCambios h;
    h.registrar(t);
    ASSERT_TRUE(t.establecer_celda(5000, 0, "texto nuevo de la celda"));
    // The block count rounded up, less the one block the edit copied.
    EXPECT_EQ(t.filas.bloques_compartidos(), (10000 + Filas::kBloque - 1) / Filas::kBloque - 1);
    EXPECT_EQ(h.pila_deshacer.back().celda(5000, 0).como_numero(), 5000);
    auto atras = h.deshacer(t);
    ASSERT_TRUE(atras);
    EXPECT_EQ(atras->celda(5000, 0).como_numero(), 5000);
    EXPECT_EQ(h.pila_rehacer.back().celda(5000, 0).como_texto(), "texto nuevo de la celda");
}

}  // namespace
