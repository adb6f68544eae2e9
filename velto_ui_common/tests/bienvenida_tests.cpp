/*
 * Checks the welcome panel in layers, from pure functions up to real clicks. The first tests cover
 * the ordering and labelling of recent files, the card width and the button label colour. The next
 * ones draw the panel through an ImGui harness, feed it mouse input frame by frame and compare the
 * returned action with a default one, which means nothing was chosen. The last group leaves
 * drawing out: it builds the card list from program data and a catalogue, then applies a choice by
 * its position in that list and records which callback ran. The interface language is global state
 * shared by the tests.
 */
#include <gtest/gtest.h>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto {
namespace {

// For Dossa the three .pdf files move to the front, and within each group the input order is kept.
// Three own files leave five of the eight places for the rest, so /d/a.csv to /d/g.csv fit while
// /d/h.vtbr and /d/j.csv drop out.
TEST(Recientes, LosDelProgramaPrimeroYLimite) {
    const std::vector<std::string> rutas = {"/d/a.csv", "/d/b.pdf", "/d/c.xlsx", "/d/d.csv", "/d/e.pdf",
                                            "/d/f.sql", "/d/g.csv", "/d/h.vtbr", "/d/i.pdf", "/d/j.csv"};
    const std::vector<std::string> esperado = {"/d/b.pdf", "/d/e.pdf", "/d/i.pdf", "/d/a.csv",
                                               "/d/c.xlsx", "/d/d.csv", "/d/f.sql", "/d/g.csv"};
    EXPECT_EQ(ordenar_recientes_bienvenida(rutas, TipoModuloSuite::Dossa, 8), esperado);
}

// Paths are compared after trimming and without regard to case, and the first spelling wins: the
// three Ventas variants collapse into "/datos/Ventas.CSV". Blank entries vanish, which leaves two
// results.
TEST(Recientes, DuplicadosPorMayusculasYBlancos) {
    const std::vector<std::string> rutas = {"/datos/Ventas.CSV", "  /datos/ventas.csv ", "/DATOS/VENTAS.CSV", "", "   ",
                                            "/datos/LEEME"};
    const auto r = ordenar_recientes_bienvenida(rutas, TipoModuloSuite::Tabro, 8);
    // ASSERT rather than EXPECT, because r[0] and r[1] are read below and a shorter list must end
    // the test here.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], "/datos/Ventas.CSV");
    const TextoEntrada t = texto_entrada_reciente(r[0]);
    EXPECT_EQ(t.titulo, "Ventas.CSV");
    // The title keeps the case of the file name, but the extension in the detail is lowercased.
    EXPECT_EQ(t.detalle, "Velto Tabro • .csv");
    // LEEME has no extension, so the detail falls back to the word "archivo".
    EXPECT_EQ(texto_entrada_reciente(r[1]).detalle, "Velto Tabro • archivo");
    // The root path has no file name part, so the whole path serves as the title instead of an
    // empty one.
    EXPECT_EQ(texto_entrada_reciente("/").titulo, "/");
    EXPECT_EQ(texto_entrada_reciente("/x/informe.pdf").detalle, "Velto Dossa • .pdf");
}

// Blanks must be dropped before the limit is applied. With two blanks and nine files, counting the
// blanks would leave only six files; here /r/0.csv to /r/7.csv fill all eight places and only
// /r/8.csv is cut.
TEST(Recientes, BlancosNoCuentan) {
    std::vector<std::string> rutas = {" ", "\t"};
    for (int i = 0; i < 9; ++i) rutas.push_back("/r/" + std::to_string(i) + ".csv");
    const auto r = ordenar_recientes_bienvenida(rutas, TipoModuloSuite::Tabro, 8);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r.front(), "/r/0.csv");
    EXPECT_EQ(r.back(), "/r/7.csv");
}

// The width follows the available space but is held between 480 and 960, so 300 is raised, 700
// passes unchanged and 2000 is capped.
TEST(Bienvenida, AnchoDeLaTarjeta) {
    EXPECT_EQ(ancho_tarjeta_bienvenida(300), 480);
    EXPECT_EQ(ancho_tarjeta_bienvenida(700), 700);
    EXPECT_EQ(ancho_tarjeta_bienvenida(2000), 960);
}

// The label turns dark on light accents and white on dark ones. The two near-identical greys pin
// the switching point: 145 in all three channels still gets white, and one more step of red alone
// is enough for the dark label.
TEST(Bienvenida, EtiquetaDelBotonPrincipal) {
    const ColorRgba oscuro{17, 22, 29, 255};
    struct Caso {
        ColorRgba acento;
        ColorRgba etiqueta;
    };
    const Caso casos[] = {
        {rgb(0x28B472), kBlanco},
        {rgb(0x9CCC65), oscuro},
        {ColorRgba{145, 145, 145, 255}, kBlanco},
        {ColorRgba{146, 145, 145, 255}, oscuro},
        {rgb(0x26C6DA), oscuro},
        {rgb(0x7C6AF0), kBlanco},
    };
    for (const auto& c : casos) EXPECT_EQ(color_etiqueta_sobre(c.acento), c.etiqueta);
}

// Shared content for the panel tests. It leaves tipo at its default, and the click test below
// relies on that default ranking .csv files ahead of .pdf ones.
ContenidoBienvenida contenido() {
    ContenidoBienvenida c;
    c.titulo = "Bienvenido a Velto Tabro";
    c.descripcion = "Hoja de cálculo de la suite.";
    c.texto_boton_principal = "Crear documento en blanco...";
    c.texto_boton_secundario = "Abrir archivo...";
    c.recientes = {"/tmp/a.csv", "/tmp/b.pdf"};
    c.plantillas = {{"Ejemplo", "Integrado", std::nullopt, TipoModuloSuite::Tabro}};
    return c;
}

TEST(Bienvenida, PanelSinEleccionDaNinguna) {
    ArnesImGui arnes(ImVec2(1280, 800));
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    AccionBienvenida a;
    // Both languages are drawn without any mouse input. The action is overwritten on each frame,
    // so the check applies to the third one, after the layout has had time to settle.
    for (bool ingles : {false, true}) {
        fijar_idioma_global(ingles);
        for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana([&] { a = panel_bienvenida(p, contenido()); });
        EXPECT_EQ(a, AccionBienvenida{});
    }
    // The language is global, so it is put back for the tests that run afterwards.
    fijar_idioma_global(false);
    // Empty lists of recents and templates must still draw and report no choice.
    ContenidoBienvenida vacio = contenido();
    vacio.recientes.clear();
    vacio.plantillas.clear();
    arnes.cuadro_en_ventana([&] { a = panel_bienvenida(p, vacio); });
    EXPECT_EQ(a, AccionBienvenida{});
}

TEST(Bienvenida, ClicEnUnaEntrada) {
    ArnesImGui arnes(ImVec2(800, 600));
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Claro);
    bool elegida = false;
    ImVec2 a, b;
    auto ui = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        ImGui::BeginChild("col", ImVec2(300, 200));
        // The result is accumulated with |= because a click is reported in a single frame and a
        // later idle frame would otherwise erase it. The operator does not short-circuit, so the
        // card is drawn in every frame.
        elegida |= tarjeta_entrada_bienvenida(p, TipoModuloSuite::Tabro, "Ejemplo", "", std::nullopt);
        // ImGui answers this for the last item submitted, so it has to follow the card directly
        // and come before EndChild.
        a = ImGui::GetItemRectMin();
        b = ImGui::GetItemRectMax();
        ImGui::EndChild();
    };
    // The first frame only lays out the card, which gives the rectangle needed to aim the mouse.
    arnes.cuadro_en_ventana(ui);
    EXPECT_NEAR(b.x - a.x, 300 - 6, 1.0);
    // Move, press and release each get a frame of their own, so that ImGui sees the hover first,
    // then the button going down and then coming up over the same item.
    arnes.mover_raton(ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2));
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, true);
    arnes.cuadro_en_ventana(ui);
    arnes.boton_raton(0, false);
    arnes.cuadro_en_ventana(ui);
    EXPECT_TRUE(elegida);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Clicks down a vertical line of the panel until something is chosen.
AccionBienvenida primera_eleccion_en(float x, const ContenidoBienvenida& c) {
    ArnesImGui arnes(ImVec2(1280, 800));
    const PaletaSuite p = PaletaSuite::para_tema(TemaSuite::Oscuro);
    AccionBienvenida elegida;
    auto ui = [&] {
        const AccionBienvenida a = panel_bienvenida(p, c);
        // Only a real choice is stored, so idle frames after the click do not reset it to the
        // default.
        if (!(a == AccionBienvenida{})) elegida = a;
    };
    arnes.cuadro_en_ventana(ui);
    // Steps of 7 pixels from y = 20 to 699 try up to 98 heights, and the sweep ends at the first
    // one that yields a choice. The result is therefore the topmost clickable thing on that
    // vertical line.
    for (float y = 20; y < 700 && elegida == AccionBienvenida{}; y += 7) {
        arnes.mover_raton(ImVec2(x, y));
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, true);
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, false);
        arnes.cuadro_en_ventana(ui);
    }
    return elegida;
}

TEST(Bienvenida, LosClicsDanSuAccion) {
    // Card 960 wide centred in 1264: from x 160; the columns split it at about 640.
    ContenidoBienvenida c = contenido();
    // The .pdf is listed first and the .csv carries blanks, so the expected /tmp/a.csv proves both
    // the reordering and the trimming.
    c.recientes = {"/tmp/otro.pdf", "  /tmp/a.csv "};
    EXPECT_EQ(primera_eleccion_en(200, c), AccionBienvenida{AccionBienvenida::BotonPrincipal{}});
    EXPECT_EQ(primera_eleccion_en(480, c), AccionBienvenida{AccionBienvenida::BotonSecundario{}});
    // The calling program's file comes first, trimmed.
    EXPECT_EQ(primera_eleccion_en(580, c),
              AccionBienvenida{AccionBienvenida::AbrirReciente{std::filesystem::path("/tmp/a.csv")}});
    // The new card has a different kind from the one already there and is still the first one hit,
    // with index 0. The index refers to the position in the list passed in.
    c.plantillas.insert(c.plantillas.begin(), PlantillaBienvenida{"Otra", "", std::nullopt, TipoModuloSuite::Sulko});
    EXPECT_EQ(primera_eleccion_en(900, c), AccionBienvenida{AccionBienvenida::ElegirPlantilla{0}});
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Leaves otras_tarjetas and catalogo at their defaults. The example is optional, and its presence
// shifts every catalogue card by one position.
DatosBienvenida datos_de_prueba(bool con_ejemplo) {
    DatosBienvenida d;
    d.tipo = TipoModuloSuite::Cotra;
    d.titulo = "Bienvenido";
    d.descripcion = "Compara dos tablas.";
    d.texto_boton_principal = "Nueva";
    d.texto_boton_secundario = "Abrir...";
    if (con_ejemplo) d.ejemplo = TextoEntrada{"Ejemplo", "Integrado"};
    return d;
}

// The second entry has no path, so it shows up as a card but choosing it calls nothing.
const std::vector<PlantillaBienvenida> kCatalogo = {
    {"Inventario", "Del catálogo", std::filesystem::path("/p/inventario.vctr"), TipoModuloSuite::Cotra},
    {"Sin archivo", "", std::nullopt, TipoModuloSuite::Cotra},
};

TEST(PantallaBienvenida, ElEjemploVaAntesDelCatalogo) {
    for (bool con_ejemplo : {false, true}) {
        const ContenidoBienvenida c = contenido_bienvenida(datos_de_prueba(con_ejemplo), {"/r/a.csv"}, kCatalogo);
        EXPECT_EQ(c.tipo, TipoModuloSuite::Cotra);
        EXPECT_EQ(c.titulo, "Bienvenido");
        EXPECT_EQ(c.descripcion, "Compara dos tablas.");
        EXPECT_EQ(c.texto_boton_principal, "Nueva");
        EXPECT_EQ(c.texto_boton_secundario, "Abrir...");
        EXPECT_EQ(c.recientes, std::vector<std::string>{"/r/a.csv"});
        std::vector<std::string> nombres;
        for (const auto& t : c.plantillas) nombres.push_back(t.nombre);
        if (con_ejemplo) {
            EXPECT_EQ(nombres, (std::vector<std::string>{"Ejemplo", "Inventario", "Sin archivo"}));
            EXPECT_EQ(c.plantillas[0].detalle, "Integrado");
            EXPECT_FALSE(c.plantillas[0].ruta);
            EXPECT_EQ(c.plantillas[0].tipo, TipoModuloSuite::Cotra);
        } else {
            EXPECT_EQ(nombres, (std::vector<std::string>{"Inventario", "Sin archivo"}));
        }
    }
}

// A choice carries only a position, so its meaning depends on whether the example is there.
// Position 1 opens inventario.vctr with an example but lands on the entry without a path when
// there is none. Positions past the end, such as 3 of three cards or 9 of two, are ignored.
TEST(PantallaBienvenida, CadaEleccionLlamaASuRespuesta) {
    using A = AccionBienvenida;
    struct Caso {
        A eleccion;
        bool con_ejemplo;
        std::string esperado;
    };
    // The cards as the screen builds them: with an example, it stands first.
    const Caso casos[] = {
        {A{A::BotonPrincipal{}}, true, "principal"},
        {A{A::BotonSecundario{}}, false, "secundario"},
        {A{A::AbrirReciente{"/r/b.csv"}}, true, "abrir /r/b.csv"},
        {A{A::ElegirPlantilla{0}}, true, "ejemplo"},
        {A{A::ElegirPlantilla{1}}, true, "abrir /p/inventario.vctr"},
        {A{A::ElegirPlantilla{2}}, true, ""},
        {A{A::ElegirPlantilla{3}}, true, ""},
        {A{A::ElegirPlantilla{0}}, false, "abrir /p/inventario.vctr"},
        {A{A::ElegirPlantilla{1}}, false, ""},
        {A{A::ElegirPlantilla{9}}, false, ""},
        {A{}, true, ""},
    };
    for (const Caso& c : casos) {
        // Stays empty when no callback runs, which is what the cases with an empty esperado check.
        std::string llamada;
        RespuestasBienvenida r;
        r.boton_principal = [&] { llamada = "principal"; };
        r.boton_secundario = [&] { llamada = "secundario"; };
        r.abrir = [&](const std::filesystem::path& ruta) { llamada = "abrir " + ruta.string(); };
        r.ejemplo = [&] { llamada = "ejemplo"; };
        // The list and the con_ejemplo flag passed next must agree, since the flag decides whether
        // position 0 is the example or a catalogue entry.
        const auto tarjetas = contenido_bienvenida(datos_de_prueba(c.con_ejemplo), {}, kCatalogo).plantillas;
        aplicar_eleccion_bienvenida(c.eleccion, tarjetas, c.con_ejemplo, r);
        EXPECT_EQ(llamada, c.esperado) << c.eleccion.valor.index() << " " << c.con_ejemplo;
    }
    // A program without an answer for a choice ignores it.
    aplicar_eleccion_bienvenida(A{A::BotonPrincipal{}}, kCatalogo, false, RespuestasBienvenida{});
    // Catalogue entry 0 has a path, so this choice reaches the point where a file would be opened,
    // with no callback set for it.
    aplicar_eleccion_bienvenida(A{A::ElegirPlantilla{0}}, kCatalogo, false, RespuestasBienvenida{});
}

// The built-in cards (example, then the further ones in their own kinds) against the
// catalogue, for each place the catalogue may take; and what a choice of each card calls.
TEST(PantallaBienvenida, TarjetasPropiasYCatalogo) {
    using C = CatalogoBienvenida;
    using A = AccionBienvenida;
    // An empty catalogue cannot replace the built-in cards, so EnLugarDeLasPropias then falls back
    // to them, while Ninguno leaves the catalogue out even when it has entries. llamadas needs one
    // entry per card, as the loop below indexes it by card position.
    struct Caso {
        C catalogo;
        bool con_catalogo;
        std::vector<std::string> nombres;
        // What choosing each card in turn calls.
        std::vector<std::string> llamadas;
    };
    const Caso casos[] = {
        {C::DespuesDeLasPropias, true, {"Ejemplo", "Pdf", "Carpetas", "Inventario", "Sin archivo"},
         {"ejemplo", "otra 0", "otra 1", "abrir /p/inventario.vctr", ""}},
        {C::DespuesDeLasPropias, false, {"Ejemplo", "Pdf", "Carpetas"}, {"ejemplo", "otra 0", "otra 1"}},
        {C::EnLugarDeLasPropias, true, {"Inventario", "Sin archivo"}, {"abrir /p/inventario.vctr", ""}},
        {C::EnLugarDeLasPropias, false, {"Ejemplo", "Pdf", "Carpetas"}, {"ejemplo", "otra 0", "otra 1"}},
        {C::Ninguno, true, {"Ejemplo", "Pdf", "Carpetas"}, {"ejemplo", "otra 0", "otra 1"}},
    };
    for (const Caso& c : casos) {
        DatosBienvenida d = datos_de_prueba(true);
        d.otras_tarjetas = {{"Pdf", "Extrae", std::nullopt, TipoModuloSuite::Dossa},
                            {"Carpetas", "Lotes", std::nullopt, TipoModuloSuite::Tabro}};
        d.catalogo = c.catalogo;
        const std::vector<PlantillaBienvenida> catalogo =
            c.con_catalogo ? kCatalogo : std::vector<PlantillaBienvenida>{};
        const auto tarjetas = contenido_bienvenida(d, {}, catalogo).plantillas;
        std::vector<std::string> nombres;
        for (const auto& t : tarjetas) nombres.push_back(t.nombre);
        EXPECT_EQ(nombres, c.nombres) << static_cast<int>(c.catalogo) << " " << c.con_catalogo;
        // Tells whether the built-in cards are in the list, which depends on the catalogue's size
        // as well as on its chosen place. The same answer has to reach
        // aplicar_eleccion_bienvenida, or positions would be read against the wrong layout.
        const bool propias = con_tarjetas_propias(d, catalogo.size());
        if (propias) {
            // The further cards sit right after the example and keep their own kinds instead of
            // taking the program's Cotra.
            EXPECT_EQ(tarjetas[1].tipo, TipoModuloSuite::Dossa);
            EXPECT_EQ(tarjetas[2].tipo, TipoModuloSuite::Tabro);
        }
        for (std::size_t i = 0; i < tarjetas.size(); ++i) {
            std::string llamada;
            RespuestasBienvenida r;
            r.abrir = [&](const std::filesystem::path& ruta) { llamada = "abrir " + ruta.string(); };
            r.ejemplo = [&] { llamada = "ejemplo"; };
            r.otra_tarjeta = [&](std::size_t j) { llamada = "otra " + std::to_string(j); };
            // The last argument says how many further cards follow the example. With two of them,
            // position 1 becomes "otra 0", position 2 "otra 1" and position 3 the first catalogue
            // entry. It is zero when the catalogue has replaced them, so position 0 is already
            // Inventario.
            aplicar_eleccion_bienvenida(A{A::ElegirPlantilla{i}}, tarjetas, propias, r,
                                        propias ? d.otras_tarjetas.size() : 0);
            EXPECT_EQ(llamada, c.llamadas[i]) << i;
        }
    }
}

}  // namespace
}  // namespace velto
