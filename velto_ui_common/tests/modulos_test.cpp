/*
 * Pins down the table of programs in both directions: from a type to its number, colour, title,
 * word and program id, and from a word back to its type. The expected values are written out
 * literally, so a change to the shared table shows up here.
 */
#include "velto_servicios/modulos.hpp"

#include "velto_ui_common/color.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// One expected row. The number is stated rather than taken from the enum, so reordering the
// enumerators fails the test.
struct CasoModulo {
    TipoModuloSuite tipo;
    int valor;
    ColorRgb color;
    std::string_view titulo;
    std::string_view palabra;
};

TEST(Modulos, TablaDeLosNueveProgramas) {
    const CasoModulo casos[] = {
        {TipoModuloSuite::Marvo, 0, {0x7C, 0x6A, 0xF0}, "Velto Marvo", "marvo"},
        {TipoModuloSuite::Tabro, 1, {40, 180, 114}, "Velto Tabro", "tabro"},
        {TipoModuloSuite::Vanta, 2, {56, 152, 236}, "Velto Vanta", "vanta"},
        {TipoModuloSuite::Rivel, 3, {229, 169, 59}, "Velto Rivel", "rivel"},
        {TipoModuloSuite::Dossa, 4, {224, 100, 122}, "Velto Dossa", "dossa"},
        {TipoModuloSuite::Ferzo, 5, {38, 198, 218}, "Velto Ferzo", "ferzo"},
        {TipoModuloSuite::Sulko, 6, {245, 124, 0}, "Velto Sulko", "sulko"},
        {TipoModuloSuite::Planca, 7, {156, 204, 101}, "Velto Planca", "planca"},
        {TipoModuloSuite::Cotra, 8, {0xEC, 0x40, 0x7A}, "Velto Cotra", "cotra"},
    };
    // A program added to the list without a row here stops the test. Equal sizes also keep the
    // indexing below within the list.
    ASSERT_EQ(std::size(casos), std::size(kTiposModuloSuite));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        EXPECT_EQ(static_cast<int>(c.tipo), c.valor);
        // The list must be in enum order, because the number serves as its index.
        EXPECT_EQ(kTiposModuloSuite[c.valor], c.tipo);
        const ColorRgb rgb = color_rgb(c.tipo);
        EXPECT_EQ(rgb.r, c.color.r);
        EXPECT_EQ(rgb.g, c.color.g);
        EXPECT_EQ(rgb.b, c.color.b);
        EXPECT_EQ(color(c.tipo), IM_COL32(c.color.r, c.color.g, c.color.b, 255));
        EXPECT_EQ(titulo(c.tipo), c.titulo);
        EXPECT_EQ(palabra(c.tipo), c.palabra);
        EXPECT_EQ(id_programa(c.tipo), "velto_" + std::string(c.palabra));
        EXPECT_EQ(tipo_por_palabra(c.palabra), c.tipo);
    }
}

// The lookup is exact: capitals, a trailing blank, the full program id and a shortened word all
// give no type.
TEST(Modulos, PalabraQueNoEsDeUnPrograma) {
    for (std::string_view texto : {"", "Tabro", "tabro ", "velto_tabro", "tabr", "hoja"})
        EXPECT_EQ(tipo_por_palabra(texto), std::nullopt) << texto;
}

}  // namespace
}  // namespace velto
