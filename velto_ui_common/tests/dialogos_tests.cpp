#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"

namespace velto {
namespace {

namespace fs = std::filesystem;

TEST(Dialogos, ArgumentosDeZenity) {
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.titulo = "Exportar tabla";
    p.filtros = {{"Archivos CSV", {"csv"}}};
    p.nombre_propuesto = "limpio_ventas.csv";
    p.carpeta_inicial = fs::path("/home/ana/Documentos");
    const std::vector<std::string> esperado = {
        "zenity",
        "--file-selection",
        "--title=Exportar tabla",
        "--save",
        "--confirm-overwrite",
        "--filename=/home/ana/Documentos/limpio_ventas.csv",
        "--file-filter=Archivos CSV | *.csv *.CSV",
        "--file-filter=Todos los archivos | *",
    };
    EXPECT_EQ(argumentos_zenity(p), esperado);

    PeticionDialogo c;
    c.tipo = TipoDialogo::Carpeta;
    c.filtros = {{"Archivos CSV", {"csv"}}};
    EXPECT_EQ(argumentos_zenity(c), (std::vector<std::string>{"zenity", "--file-selection", "--directory"}));

    // A name with shell characters stays one argument.
    PeticionDialogo raro;
    raro.tipo = TipoDialogo::Guardar;
    raro.nombre_propuesto = "a; rm -rf ~ $(x).csv";
    EXPECT_EQ(argumentos_zenity(raro).back(), "--filename=a; rm -rf ~ $(x).csv");
}

TEST(Dialogos, SalidaDeZenity) {
    EXPECT_EQ(ruta_de_salida_zenity(0, "/tmp/a b.csv\n"), fs::path("/tmp/a b.csv"));
    EXPECT_EQ(ruta_de_salida_zenity(1, ""), std::nullopt);
    EXPECT_EQ(ruta_de_salida_zenity(0, "\n"), std::nullopt);
    EXPECT_EQ(ruta_de_salida_zenity(5, "/tmp/x\n"), std::nullopt);
}

TEST(Dialogos, Filtros) {
    const FiltroArchivo excel{"Libro de Excel", {"xlsx", "xlsm"}};
    EXPECT_TRUE(pasa_filtro("/a/Libro.XLSX", excel));
    EXPECT_TRUE(pasa_filtro("/a/b.xlsm", excel));
    EXPECT_FALSE(pasa_filtro("/a/b.csv", excel));
    EXPECT_FALSE(pasa_filtro("/a/xlsx", excel));
    EXPECT_TRUE(pasa_filtro("/a/b", FiltroArchivo{"Todos", {}}));
}

std::optional<ResultadoDialogo> esperar(DialogosArchivo& d) {
    for (int i = 0; i < 500; ++i) {
        if (auto r = d.tomar_resultado()) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(Dialogos, ProcesoHijoSinShell) {
    auto d = crear_dialogos_zenity(std::string(VELTO_TEST_DATA) + "/zenity_falso.sh");
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.nombre_propuesto = "informe $(whoami).csv";
    p.carpeta_inicial = fs::path("/tmp");
    p.etiqueta = 7;
    ASSERT_TRUE(d->pedir(p));
    EXPECT_FALSE(d->pedir(p));
    const auto r = esperar(*d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->etiqueta, 7);
    EXPECT_EQ(r->ruta, fs::path("/tmp/informe $(whoami).csv"));
    EXPECT_FALSE(d->abierto());

    PeticionDialogo cancelar;
    cancelar.etiqueta = 3;
    ASSERT_TRUE(d->pedir(cancelar));
    const auto r2 = esperar(*d);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->etiqueta, 3);
    EXPECT_FALSE(r2->ruta);
}

TEST(Dialogos, ProgramaQueNoExisteCancela) {
    auto d = crear_dialogos_zenity("/nonexistent/zenity");
    ASSERT_TRUE(d->pedir(PeticionDialogo{}));
    const auto r = esperar(*d);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ruta);
}

TEST(Dialogos, Falsos) {
    DialogosFalsos d;
    d.respuestas = {fs::path("/x/a.csv"), std::nullopt};
    PeticionDialogo p;
    p.etiqueta = 1;
    EXPECT_TRUE(d.pedir(p));
    EXPECT_TRUE(d.abierto());
    EXPECT_FALSE(d.pedir(p));
    auto r = d.tomar_resultado();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ruta, fs::path("/x/a.csv"));
    EXPECT_FALSE(d.tomar_resultado());
    EXPECT_TRUE(d.pedir(p));
    r = d.tomar_resultado();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ruta);
    EXPECT_EQ(d.peticiones.size(), 2u);
}

TEST(Dialogos, EnVentanaSeCancelaConEscape) {
    ArnesImGui arnes;
    auto d = crear_dialogos_en_ventana();
    PeticionDialogo p;
    p.carpeta_inicial = fs::path(VELTO_TEST_DATA);
    p.etiqueta = 9;
    ASSERT_TRUE(d->pedir(p));
    const PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    for (int i = 0; i < 3; ++i) arnes.cuadro_en_ventana([&] { d->dibujar(paleta); });
    EXPECT_TRUE(d->abierto());
    arnes.tecla(256, true);
    arnes.cuadro_en_ventana([&] { d->dibujar(paleta); });
    arnes.tecla(256, false);
    arnes.cuadro_en_ventana([&] { d->dibujar(paleta); });
    const auto r = d->tomar_resultado();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->etiqueta, 9);
    EXPECT_FALSE(r->ruta);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(Dialogos, EnVentanaPreguntaAntesDeReemplazar) {
    ArnesImGui arnes(ImVec2(1280, 800));
    aplicar_tema_suite(TemaSuite::Oscuro);
    const PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    auto d = crear_dialogos_en_ventana();
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.carpeta_inicial = std::filesystem::path(VELTO_TEST_DATA);
    p.nombre_propuesto = "zenity_falso.sh";
    ASSERT_TRUE(d->pedir(p));
    auto ui = [&] { d->dibujar(paleta); };
    auto clic = [&](ImVec2 pos) {
        arnes.mover_raton(pos);
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, true);
        arnes.cuadro_en_ventana(ui);
        arnes.boton_raton(0, false);
        arnes.cuadro_en_ventana(ui);
    };
    arnes.cuadro_en_ventana(ui);
    arnes.cuadro_en_ventana(ui);
    // The 720 x 480 dialog is centred: its "Guardar" button is the first of the bottom row.
    clic(ImVec2(357, 615));
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    // "Reemplazar" follows the question on the same row.
    std::optional<ResultadoDialogo> r;
    for (float x = 440; x < 1000 && !r; x += 12) {
        clic(ImVec2(x, 615));
        r = d->tomar_resultado();
    }
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->ruta);
    EXPECT_EQ(r->ruta->filename(), "zenity_falso.sh");
}

}  // namespace
}  // namespace velto
