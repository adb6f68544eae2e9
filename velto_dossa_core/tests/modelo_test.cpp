// The template model's shared rules: hexadecimal colours, accent, typography and theme
// name in force, and new block ids.
#include "velto_dossa_core/modelo.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace dossa {
namespace {

// Outer white space is trimmed, leading # marks are dropped whether there are none, one or two,
// and exactly six hexadecimal digits in either case must remain. Every other text gives nullopt
// rather than a partly read colour.
TEST(ColorHex, TextosAceptadosYRechazados) {
    struct Caso {
        std::string_view texto;
        std::optional<ColorRgb> esperado;
    };
    // "1D4ED8" read in pairs: 0x1D is 29, 0x4E is 78 and 0xD8 is 216.
    const ColorRgb azul{29, 78, 216};
    // "#12 456" and "#-12345" have six characters after the mark, so a length check alone would
    // let them through; each character has to be a digit, with no sign or inner blank.
    const Caso casos[] = {
        {"  #1d4ed8 \t", azul},
        {"##1D4ED8", azul},
        {"1D4ED8", azul},
        {"\u00A0#1D4ED8\u2003", azul},  // Unicode white space goes too
        {"#0a0B0c", ColorRgb{10, 11, 12}},
        {"#1D4ED", std::nullopt},
        {"#1D4ED8FF", std::nullopt},
        {"#1D4ZD8", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#1D4E\u00D1", std::nullopt},  // six characters, one of them not ASCII
        {"#12 456", std::nullopt},
        {"#-12345", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(parsear_color_hex(c.texto), c.esperado) << c.texto;
}

// Three sources in order: a custom accent that parses, then the chosen theme, then the default of
// the template kind. The theme name skips the first source, so a custom accent never changes it.
TEST(EstiloDocumento, AcentoTipografiaYNombreEnVigor) {
    using E = EstiloPlantillaReporte;
    struct Caso {
        std::optional<TemaReporte> tema;
        std::optional<std::string> acento;
        E estilo;
        std::string_view hex;
        std::string_view nombre;
    };
    // The first row's "#1D4ED" has five digits, so it is ignored and the theme's own accent
    // stands. The next two rows share a name but not a colour: #3898EC belongs to the audit kind,
    // #0284C7 to the theme chosen outright. Accepted custom accents come out normalised, " 9f1239
    // " as "#9F1239".
    const Caso casos[] = {
        {TemaReporte::AzulEjecutivo, "#1D4ED", E::EjecutivoCorporativo, "#1D4ED8", "Azul Ejecutivo"},
        {std::nullopt, std::nullopt, E::AuditoriaCalidad, "#3898EC", "Aeroespacial Cian"},
        {TemaReporte::AeroespacialCian, std::nullopt, E::AuditoriaCalidad, "#0284C7", "Aeroespacial Cian"},
        {std::nullopt, std::nullopt, E::EjecutivoCorporativo, "#E0647A", "Corporativo Velto"},
        {std::nullopt, std::nullopt, E::OperativoCompacto, "#E5A93B", "Ámbar Industrial"},
        {std::nullopt, std::nullopt, E::ResumenFinanciero, "#28B472", "Esmeralda Financiero"},
        {TemaReporte::AmbarIndustrial, std::nullopt, E::ResumenFinanciero, "#D97706", "Ámbar Industrial"},
        {std::nullopt, "#0a0b0c", E::OperativoCompacto, "#0A0B0C", "Ámbar Industrial"},
        {TemaReporte::BorgonaEditorial, " 9f1239 ", E::EjecutivoCorporativo, "#9F1239", "Borgoña Editorial"},
        {TemaReporte::ArenaElegante, std::nullopt, E::EjecutivoCorporativo, "#B45309", "Arena y Oro Editorial"},
    };
    for (const Caso& c : casos) {
        EstiloDocumentoReporte s;
        s.tema = c.tema;
        s.acento_personalizado_hex = c.acento;
        EXPECT_EQ(s.acento_hex(c.estilo), c.hex) << c.hex;
        EXPECT_EQ(s.nombre_tema(c.estilo), c.nombre) << c.hex;
    }
    // Same colour as the second row above, here as numbers: both accessors must resolve the accent
    // alike.
    EXPECT_EQ(EstiloDocumentoReporte{}.color_acento(E::AuditoriaCalidad), (ColorRgb{0x38, 0x98, 0xEC}));

    // Leaves the accent unset, so only the theme and the explicit typeface decide the result.
    auto tipografia = [](std::optional<TemaReporte> tema, std::optional<TipografiaReporte> t) {
        EstiloDocumentoReporte s;
        s.tema = tema;
        s.tipografia = t;
        return s.tipografia_efectiva();
    };
    // An explicit typeface beats the theme's, as the last check shows; without one, these two
    // themes ask for Serif, and having no theme at all means Sans.
    EXPECT_EQ(tipografia(TemaReporte::ArenaElegante, std::nullopt), TipografiaReporte::Serif);
    EXPECT_EQ(tipografia(TemaReporte::AcademicoLatex, std::nullopt), TipografiaReporte::Serif);
    EXPECT_EQ(tipografia(TemaReporte::IndigoTecnologico, std::nullopt), TipografiaReporte::Sans);
    EXPECT_EQ(tipografia(std::nullopt, std::nullopt), TipografiaReporte::Sans);
    EXPECT_EQ(tipografia(TemaReporte::BorgonaEditorial, TipografiaReporte::MonoTecnico), TipografiaReporte::MonoTecnico);
}

// A page break carries no data, so blocks built here differ only in their id.
BloqueReporte bloque(std::string id) {
    return {std::move(id), true, {SeccionReporte::SaltoPagina{}}};
}

TEST(IdBloque, ContadorQueSoloCrece) {
    struct Caso {
        std::uint64_t contador;
        std::string_view id;
        std::uint64_t despues;
    };
    // A counter of 0 is treated as 1: numbering starts at sec-1, and the counter is left one past
    // the number handed out.
    const Caso casos[] = {{0, "sec-1", 2}, {1, "sec-1", 2}, {7, "sec-7", 8}};
    for (const Caso& c : casos) {
        PlantillaVdss p;
        // An id already in use would push the number on, so the list must be empty for the counter
        // alone to decide.
        p.bloques.clear();
        p.siguiente_secuencia = c.contador;
        EXPECT_EQ(p.nuevo_id_bloque(), c.id);
        EXPECT_EQ(p.siguiente_secuencia, c.despues);
    }
    // A deleted block's number is never handed out again.
    PlantillaVdss p;
    // The id is drawn before its block is added; four draws use sec-1 to sec-4 and leave the
    // counter at 5.
    for (int i = 0; i < 4; ++i) p.bloques.push_back(bloque(p.nuevo_id_bloque()));
    ASSERT_EQ(p.bloques[2].id, "sec-3");
    // With sec-3 gone, three blocks remain. Numbering by block count would give sec-4, which is
    // still in use, and filling the gap would give sec-3 again.
    p.bloques.erase(p.bloques.begin() + 2);
    EXPECT_EQ(p.siguiente_secuencia, 5u);
    EXPECT_EQ(p.nuevo_id_bloque(), "sec-5");
}

// A template read with a counter below its own ids: the new id must not be one in use,
// or a later deletion by id would take two blocks at once.
TEST(IdBloque, ContadorAtrasadoNoRepiteIdsEnUso) {
    struct Caso {
        std::vector<std::string> ids;
        std::uint64_t contador;
        std::string_view nuevo;
    };
    // The new number is the counter or one past the highest in use, whichever is greater: with
    // sec-9 present and a counter of 4 it is 10, not the free 5. "sec-007" counts as 7, while
    // "intro" and "sec-x" carry no number. In the last row the highest 64-bit number is taken and
    // adding one would overflow, so a free low number is used, skipping sec-1.
    const Caso casos[] = {
        {{"sec-1", "sec-2"}, 1, "sec-3"},
        {{"sec-1", "sec-2"}, 0, "sec-3"},
        {{"sec-9", "sec-2"}, 4, "sec-10"},
        {{"sec-007"}, 1, "sec-8"},
        {{"intro", "sec-x"}, 1, "sec-1"},
        {{"sec-3"}, 10, "sec-10"},
        {{"sec-18446744073709551615", "sec-1"}, 18446744073709551615u, "sec-2"},
    };
    for (const Caso& c : casos) {
        PlantillaVdss p;
        p.bloques.clear();
        for (const auto& id : c.ids) p.bloques.push_back(bloque(id));
        p.siguiente_secuencia = c.contador;
        const std::string id = p.nuevo_id_bloque();
        EXPECT_EQ(id, c.nuevo) << c.ids[0];
        for (const auto& usado : c.ids) EXPECT_NE(id, usado);
        // Ten more in a row stay distinct from everything in use.
        p.bloques.push_back(bloque(id));
        for (int i = 0; i < 10; ++i) {
            const std::string otro = p.nuevo_id_bloque();
            for (const auto& b : p.bloques) ASSERT_NE(otro, b.id);
            p.bloques.push_back(bloque(otro));
        }
    }
}

// Reading neither renumbers blocks nor corrects a counter that lags behind them; the counter stays
// at 1 and the clash is resolved only when a new id is requested.
TEST(IdBloque, DocumentoLeidoConservaSusIds) {
    auto p = plantilla_vdss_desde_json(R"({"version": 1, "siguiente_secuencia": 1, "bloques": [
        {"id": "sec-2", "seccion": {"SaltoPagina": {}}},
        {"id": "sec-1", "seccion": {"SaltoPagina": {}}}]})");
    // Must be an ASSERT: the lines below dereference the result, which holds no template if
    // reading failed.
    ASSERT_TRUE(p) << p.error().mensaje();
    EXPECT_EQ(p->bloques[0].id, "sec-2");
    EXPECT_EQ(p->bloques[1].id, "sec-1");
    EXPECT_EQ(p->siguiente_secuencia, 1u);
    EXPECT_EQ(p->nuevo_id_bloque(), "sec-3");
}

}  // namespace
}  // namespace dossa
