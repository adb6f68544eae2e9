// The flow model: ids, ports and labels, colours, summaries.
#include <gtest/gtest.h>

#include "flujos_prueba.hpp"

namespace rivel {
namespace {

using B = OperacionAvanzadaRivel;
using P = PuertoSalida;

// A new flow must come with these defaults. The id takes the counter's current number, and the
// counter then moves one past it.
TEST(Flujo, NuevoYGenerarId) {
    FlujoVrvl f = FlujoVrvl::nuevo();
    EXPECT_EQ(f.nombre, "Nuevo flujo Velto");
    EXPECT_EQ(f.version, 2U);
    EXPECT_TRUE(f.auto_conectar_basico);
    EXPECT_TRUE(f.conexiones_inicializadas);
    EXPECT_EQ(f.generar_id_nodo(), "n-1");
    EXPECT_EQ(f.siguiente_secuencia, 2U);

    struct Caso {
        std::uint64_t antes;
        std::string id;
        std::uint64_t despues;
    };
    // A counter of 0 is treated as 1, so it gives n-1 and ends at 2 rather than producing n-0.
    // From 7 the id is n-7 and the counter moves to 8.
    for (const Caso& c : {Caso{0, "n-1", 2}, Caso{7, "n-7", 8}}) {
        f.siguiente_secuencia = c.antes;
        EXPECT_EQ(f.generar_id_nodo(), c.id);
        EXPECT_EQ(f.siguiente_secuencia, c.despues);
    }
}

TEST(Flujo, PuertosYEtiquetas) {
    struct Caso {
        std::optional<B> bloque;
        std::vector<P> salidas;
        std::size_t entradas;
    };
    // An empty block stands for a plain step: one way in, one way out. The order of the output
    // ports is part of the expectation, and joining branches is the one case here with two inputs.
    const std::vector<Caso> casos{
        {std::nullopt, {P::Principal}, 1},
        {B{B::CondicionalSi{}}, {P::Verdadero, P::Falso}, 1},
        {B{B::PuertaLogica{}}, {P::Verdadero, P::Falso}, 1},
        {B{B::SelectorSwitch{}}, {P::RamaA, P::RamaB, P::RamaOtros}, 1},
        {B{B::BifurcarRama{}}, {P::RamaA, P::RamaB}, 1},
        {B{B::UnirRamas{}}, {P::Principal}, 2},
        {B{B::CicloBucle{}}, {P::Principal}, 1},
        {B{B::CompuertaValidacion{}}, {P::Verdadero, P::Falso}, 1},
        {B{B::EtiquetarRama{}}, {P::Principal}, 1},
    };
    for (const Caso& c : casos) {
        NodoRivel n;
        n.avanzada = c.bloque;
        const auto salidas = n.puertos_salida();
        // The ports are copied into a vector so that the comparison covers both their number and
        // their order, whatever container the node returns.
        EXPECT_EQ(std::vector<P>(salidas.begin(), salidas.end()), c.salidas);
        EXPECT_EQ(n.puertos_entrada().size(), c.entradas);
    }

    NodoRivel si;
    // Custom labels are trimmed, so " Aprobado " shows as "Aprobado". One made only of blanks
    // counts as missing and falls back to "No".
    si.avanzada = B{B::CondicionalSi{"[x] > 1", " Aprobado ", "  "}};
    EXPECT_EQ(si.etiqueta_puerto(P::Verdadero), "Aprobado");
    EXPECT_EQ(si.etiqueta_puerto(P::Falso), "No");
    NodoRivel puerta;
    puerta.avanzada = B{B::PuertaLogica{}};
    EXPECT_EQ(puerta.etiqueta_puerto(P::Verdadero), "Sí");
    NodoRivel sw;
    // The switch's comparison values "x" and "y" do not become port labels; the ports keep "A" and
    // "Otro".
    sw.avanzada = B{B::SelectorSwitch{"c", "x", "y", false}};
    EXPECT_EQ(sw.etiqueta_puerto(P::RamaA), "A");
    EXPECT_EQ(sw.etiqueta_puerto(P::RamaOtros), "Otro");
    NodoRivel bif;
    // Trimming also covers Unicode blanks, here a no-break space before the name and an em space
    // after it. The empty second name falls back to "B".
    bif.avanzada = B{B::BifurcarRama{"\u00a0Norte\u2003", ""}};
    EXPECT_EQ(bif.etiqueta_puerto(P::RamaA), "Norte");
    EXPECT_EQ(bif.etiqueta_puerto(P::RamaB), "B");
    NodoRivel paso;
    EXPECT_EQ(paso.etiqueta_puerto(P::Principal), "Out");
    // A plain step has no true port, yet asking for its label still gives the default text instead
    // of failing.
    EXPECT_EQ(paso.etiqueta_puerto(P::Verdadero), "Sí");
}

TEST(Flujo, ColorHex) {
    struct Caso {
        std::string_view texto;
        std::optional<ColorRgb> color;
    };
    // Outer blanks and repeated # signs are dropped, then exactly six hex digits must remain. For
    // #A87cF0 the pairs give 10*16+8=168, 7*16+12=124 and 15*16+0=240. Three digits, eight digits,
    // a non-hex letter or an empty text give no colour.
    for (const Caso& c : {
             Caso{"##00ff00", ColorRgb{0, 255, 0}},
             Caso{" 00FF00 ", ColorRgb{0, 255, 0}},
             Caso{"#A87cF0", ColorRgb{168, 124, 240}},
             Caso{"#0f0", std::nullopt},
             Caso{"#00ff0g", std::nullopt},
             Caso{"#00ff00ff", std::nullopt},
             Caso{"", std::nullopt},
         }) {
        EXPECT_EQ(color_hex_a_rgb(c.texto), c.color) << c.texto;
    }
}

TEST(Flujo, ColorDelNodo) {
    NodoRivel unir = nodo_paso("n-1", tabro::PasoReceta{tabro::PasoReceta::UnirTabla{}});
    EXPECT_EQ(unir.color(), (ColorRgb{40, 180, 114}));
    unir.color_hex = "#0f0";  // invalid: the category colour stays
    EXPECT_EQ(unir.color(), (ColorRgb{40, 180, 114}));
    // A readable colour of the node's own wins over its category colour: hex 10, 20 and 30 are 16,
    // 32 and 48.
    unir.color_hex = "#102030";
    EXPECT_EQ(unir.color(), (ColorRgb{16, 32, 48}));
    NodoRivel ciclo = nodo_bloque("n-2", B{B::CicloBucle{}});
    EXPECT_EQ(ciclo.color(), (ColorRgb{236, 72, 153}));
    EXPECT_EQ(nodo_paso("n-3", tabro::PasoReceta{tabro::PasoReceta::FiltrarFormula{}}).color(),
              (ColorRgb{56, 152, 236}));
}

TEST(Flujo, Resumenes) {
    struct Caso {
        B bloque;
        std::string texto;
    };
    // Empty or blank labels show their defaults, as in "Sí / No" and "Rama A y Rama B". NOT names
    // only its first operand although the second is filled in.
    const std::vector<Caso> casos{
        {B{B::CondicionalSi{"[a] > 1", "", ""}}, "Si ([a] > 1) -> Sí / No"},
        {B{B::PuertaLogica{OperadorLogico::Xor, "x", "y", ""}}, "XOR (x, y)"},
        {B{B::PuertaLogica{OperadorLogico::Not, "x", "y", ""}}, "NOT (x)"},
        {B{B::SelectorSwitch{"Zona", "N", "S", true}}, "Switch [Zona]: A='N' | B='S'"},
        {B{B::BifurcarRama{" ", ""}}, "Bifurcar tabla -> Rama A y Rama B"},
        {B{B::UnirRamas{ModoUnirRamas::AnexarFilas, ""}}, "Anexar filas (A + B)"},
        {B{B::UnirRamas{ModoUnirRamas::AnexarSinDuplicados, ""}}, "Anexar y quitar duplicados"},
        {B{B::UnirRamas{ModoUnirRamas::CruzarPorClave, "id"}}, "Unir ramas (Join clave [id])"},
        {B{B::CicloBucle{ModoCiclo::RepetirNVeces, 3, "", "Saldo", "", ""}}, "Ciclo x3 -> [Saldo]"},
        {B{B::CicloBucle{ModoCiclo::IterarPorVudiv, 3, "Grupo", "Saldo", "", ""}}, "Por cada [Grupo] -> [Saldo]"},
        {B{B::CompuertaValidacion{"SUMA([total]) > 0", false, ""}}, "Validar SUMA([total]) > 0 (desvía No)"},
        {B{B::CompuertaValidacion{"x", true, ""}}, "Validar x (bloquea)"},
        {B{B::EtiquetarRama{"Origen", "A"}}, "Etiquetar [Origen] = 'A'"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.bloque.resumen(), c.texto);
    // A node adds nothing of its own to the summary: it passes on the block's text when it has a
    // block, and otherwise the step's description.
    EXPECT_EQ(nodo_bloque("n-1", casos[0].bloque).resumen(), casos[0].texto);
    NodoRivel paso = nodo_paso("n-2", tabro::PasoReceta{tabro::PasoReceta::EliminarDuplicados{}});
    EXPECT_EQ(paso.resumen(), paso.paso.describir());
}

}  // namespace
}  // namespace rivel
