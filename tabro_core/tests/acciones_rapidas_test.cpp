// Quick-action list edits and recent functions.
#include "tabro_core/acciones_rapidas.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tabro {
namespace {

using Accion = AccionRapida;

// Returns a new default list by value on each call, so a case can edit its copy and still compare
// it with an untouched one.
std::vector<AccionRapida> iniciales() { return acciones_rapidas_por_defecto(); }

// Order matters here as much as content: the positions used in Mover rest on GuardarProyecto being
// at 0 and MultiTabla at 6.
TEST(AccionesRapidas, PorDefectoSonLasSiete) {
    const std::vector<AccionRapida> esperado = {Accion::GuardarProyecto,  Accion::Deshacer,
                                                Accion::Rehacer,          Accion::AbrirArchivo,
                                                Accion::BuscarReemplazar, Accion::DiccionarioFormulas,
                                                Accion::MultiTabla};
    EXPECT_EQ(acciones_rapidas_por_defecto(), esperado);
}

// An offset counts places from the item's own position and stops at either end of the list, so
// moving 0 by 100 puts GuardarProyecto last, at index 6.
TEST(AccionesRapidas, Mover) {
    struct Caso {
        std::size_t posicion;
        std::int64_t desplazamiento;
        std::vector<AccionRapida> esperado;
    };
    // The first four rows must leave the list alone: already at an end, a position one past the
    // last item, and a zero offset. {1, 1} and {2, -1} swap the same two neighbours and so share a
    // result. The extreme offsets guard the arithmetic: 2 plus the largest int64 does not fit in
    // an int64, yet the item must simply land last.
    const Caso casos[] = {
        {0, -1, iniciales()},
        {6, 1, iniciales()},
        {7, 1, iniciales()},
        {3, 0, iniciales()},
        {0, 100,
         {Accion::Deshacer, Accion::Rehacer, Accion::AbrirArchivo, Accion::BuscarReemplazar, Accion::DiccionarioFormulas,
          Accion::MultiTabla, Accion::GuardarProyecto}},
        {1, 1,
         {Accion::GuardarProyecto, Accion::Rehacer, Accion::Deshacer, Accion::AbrirArchivo, Accion::BuscarReemplazar,
          Accion::DiccionarioFormulas, Accion::MultiTabla}},
        {2, -1,
         {Accion::GuardarProyecto, Accion::Rehacer, Accion::Deshacer, Accion::AbrirArchivo, Accion::BuscarReemplazar,
          Accion::DiccionarioFormulas, Accion::MultiTabla}},
        {5, std::numeric_limits<std::int64_t>::min(),
         {Accion::DiccionarioFormulas, Accion::GuardarProyecto, Accion::Deshacer, Accion::Rehacer, Accion::AbrirArchivo,
          Accion::BuscarReemplazar, Accion::MultiTabla}},
        {2, std::numeric_limits<std::int64_t>::max(),
         {Accion::GuardarProyecto, Accion::Deshacer, Accion::AbrirArchivo, Accion::BuscarReemplazar,
          Accion::DiccionarioFormulas, Accion::MultiTabla, Accion::Rehacer}},
    };
    for (const Caso& c : casos) {
        auto lista = iniciales();
        mover_accion_rapida(lista, c.posicion, c.desplazamiento);
        EXPECT_EQ(lista, c.esperado) << c.posicion << " " << c.desplazamiento;
    }
    // With no items even position 0 is past the end, so nothing may be read or moved.
    std::vector<AccionRapida> vacia;
    mover_accion_rapida(vacia, 0, 1);
    EXPECT_TRUE(vacia.empty());
}

TEST(AccionesRapidas, AlternarYRestablecer) {
    auto lista = iniciales();
    // An absent action is added at the end; the second call finds it and takes it out, which gives
    // back the starting list.
    alternar_accion_rapida(lista, Accion::CambiarTema);
    ASSERT_EQ(lista.size(), 8u);
    EXPECT_EQ(lista.back(), Accion::CambiarTema);
    alternar_accion_rapida(lista, Accion::CambiarTema);
    EXPECT_EQ(lista, iniciales());

    // Only the first occurrence goes.
    lista = {Accion::Deshacer, Accion::Rehacer, Accion::Deshacer};
    alternar_accion_rapida(lista, Accion::Deshacer);
    EXPECT_EQ(lista, (std::vector<AccionRapida>{Accion::Rehacer, Accion::Deshacer}));

    // The list holds two entries at this point, so the defaults must replace them, not be added
    // after them.
    restablecer_acciones_rapidas(lista);
    EXPECT_EQ(lista, iniciales());
}

TEST(AccionesRapidas, NombresDeVariante) {
    for (const AccionRapida a : kAccionesRapidas) {
        // Starts as the last action, so a lookup that reports success without writing its result
        // fails for the others.
        AccionRapida leida = Accion::CambiarTema;
        ASSERT_TRUE(accion_rapida_desde_variante(nombre_variante(a), leida));
        EXPECT_EQ(leida, a);
    }
    EXPECT_EQ(nombre_variante(Accion::DiccionarioFormulas), "DiccionarioFormulas");
    ASSERT_EQ(nombres_variante_accion_rapida().size(), std::size(kAccionesRapidas));
    EXPECT_EQ(nombres_variante_accion_rapida().back(), "CambiarTema");
    // Names are matched with their case: the lowercase spelling is refused.
    AccionRapida x{};
    EXPECT_FALSE(accion_rapida_desde_variante("deshacer", x));
}

TEST(FuncionesRecientes, Registrar) {
    std::vector<std::string> f;
    // Names are trimmed and uppercased before they are compared, and the newest goes first: {SI},
    // then {SUMA, SI}, then " Si " brings SI back to the front without a second entry.
    for (const char* n : {"si", "suma", " Si "}) registrar_funcion_reciente(f, n);
    EXPECT_EQ(f, (std::vector<std::string>{"SI", "SUMA"}));

    // A name that is blank once trimmed is ignored.
    registrar_funcion_reciente(f, "  \t ");
    EXPECT_EQ(f, (std::vector<std::string>{"SI", "SUMA"}));

    // Full case mapping, and repeated entries already in the list all go.
    f = {"X", "STRASSE", "X"};
    registrar_funcion_reciente(f, "x");
    EXPECT_EQ(f, (std::vector<std::string>{"X", "STRASSE"}));
    // The single letter ß becomes SS in uppercase, so this matches the STRASSE already there and
    // moves it ahead of X.
    registrar_funcion_reciente(f, "straße");
    EXPECT_EQ(f, (std::vector<std::string>{"STRASSE", "X"}));
}

TEST(FuncionesRecientes, SeQuedanLasDoceMasNuevas) {
    std::vector<std::string> f;
    // Thirteen distinct names go in, F0 to F12; the oldest, F0, drops off the end and F1 becomes
    // the last.
    for (int i = 0; i < 13; ++i) registrar_funcion_reciente(f, "f" + std::to_string(i));
    ASSERT_EQ(f.size(), kMaxFuncionesRecientes);
    EXPECT_EQ(f.front(), "F12");
    EXPECT_EQ(f.back(), "F1");
}

TEST(ArchivosRecientes, Limpiar) {
    std::vector<std::string> a = {"/tmp/a.csv", "/tmp/b.vtbr"};
    limpiar_recientes(a);
    EXPECT_TRUE(a.empty());
}

}  // namespace
}  // namespace tabro
