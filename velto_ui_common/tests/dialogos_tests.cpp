#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <signal.h>
#include <sys/types.h>

#include "plataforma_prueba.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_servicios/plataforma.hpp"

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
    for (int i = 0; i < 6000; ++i) {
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

namespace velto {
namespace {

// The in-window dialog driven by the keyboard alone: typing goes to the name box, Enter
// confirms, a typed folder opens that folder, and the next dialog starts where the last
// one was left.
class DialogoEnVentana : public ::testing::Test {
protected:
    void SetUp() override {
        raiz = prueba::carpeta_nueva();
        fs::create_directories(raiz / "sub");
        std::ofstream(raiz / "sub" / "a.csv") << "x\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(raiz, ec);
    }

    void cuadros(int n) {
        for (int i = 0; i < n; ++i) arnes.cuadro_en_ventana([&] { d->dibujar(paleta); });
    }
    void escribir(std::string_view texto) {
        for (char c : texto) arnes.caracter(static_cast<unsigned char>(c));
        cuadros(1);
    }
    // Enter, and a few frames for the name box to take the keyboard again.
    void intro() {
        arnes.tecla(257, true);
        cuadros(1);
        arnes.tecla(257, false);
        cuadros(3);
    }

    ArnesImGui arnes;
    PaletaSuite paleta = PaletaSuite::para_tema(TemaSuite::Oscuro);
    std::unique_ptr<DialogosArchivo> d = crear_dialogos_en_ventana();
    fs::path raiz;
};

TEST_F(DialogoEnVentana, IntroConfirmaYUnaCarpetaEscritaSeAbre) {
    PeticionDialogo p;
    p.carpeta_inicial = raiz;
    p.etiqueta = 4;
    ASSERT_TRUE(d->pedir(p));
    cuadros(3);
    escribir("sub");
    intro();
    // "sub" is a folder: the dialog goes into it and stays open.
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    escribir("a.csv");
    intro();
    auto r = d->tomar_resultado();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->etiqueta, 4);
    ASSERT_TRUE(r->ruta);
    EXPECT_EQ(*r->ruta, raiz / "sub" / "a.csv");

    // Without a folder from the caller, the next dialog starts where this one ended; an
    // absolute folder path typed there opens it.
    ASSERT_TRUE(d->pedir(PeticionDialogo{}));
    cuadros(3);
    escribir("a.csv");
    intro();
    r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, raiz / "sub" / "a.csv");

    ASSERT_TRUE(d->pedir(PeticionDialogo{}));
    cuadros(3);
    escribir(raiz.string());
    intro();
    EXPECT_FALSE(d->tomar_resultado());
    escribir("nuevo.csv");
    intro();
    r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, raiz / "nuevo.csv");
}

TEST_F(DialogoEnVentana, GuardarConIntroPreguntaAntesDeReemplazar) {
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.carpeta_inicial = raiz / "sub";
    p.nombre_propuesto = "a.csv";
    ASSERT_TRUE(d->pedir(p));
    cuadros(3);
    intro();
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    intro();
    auto r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, raiz / "sub" / "a.csv");
}

// Choosing a folder, the box takes a path: Enter goes there (a folder that is not there is
// refused), and Enter with the box empty chooses the folder shown.
TEST_F(DialogoEnVentana, UnaCarpetaSeEligeEscribiendoSuRuta) {
    PeticionDialogo p;
    p.tipo = TipoDialogo::Carpeta;
    p.carpeta_inicial = raiz;
    p.etiqueta = 2;
    ASSERT_TRUE(d->pedir(p));
    cuadros(3);
    escribir("falta");
    intro();
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    EXPECT_FALSE(fs::exists(raiz / "falta"));
    // The box's text is selected again: typing replaces it.
    escribir("sub/");
    intro();
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    intro();
    auto r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(r->etiqueta, 2);
    EXPECT_EQ(*r->ruta, raiz / "sub");

    // An absolute path, then the folder shown at once.
    p.carpeta_inicial = raiz / "sub";
    ASSERT_TRUE(d->pedir(p));
    cuadros(3);
    escribir(raiz.string());
    intro();
    intro();
    r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, raiz);
}

// Typing replaces the proposed name; a name through folders that are not there is refused
// (nothing made on disk) until it is corrected.
TEST_F(DialogoEnVentana, GuardarEnUnaCarpetaQueNoExisteSeRechaza) {
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.carpeta_inicial = raiz;
    p.nombre_propuesto = "propuesto.vtbr";
    ASSERT_TRUE(d->pedir(p));
    cuadros(3);
    escribir("falta/dentro/b.vtbr");
    intro();
    EXPECT_TRUE(d->abierto());
    EXPECT_FALSE(d->tomar_resultado());
    EXPECT_FALSE(fs::exists(raiz / "falta"));
    EXPECT_FALSE(fs::exists(raiz / "propuesto.vtbrfalta"));
    escribir("b.vtbr");
    intro();
    auto r = d->tomar_resultado();
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, raiz / "b.vtbr");
}

// A relative name goes to the folder shown, and the next dialog shows that folder again: the
// same name typed twice is the same file, not a folder inside itself.
TEST_F(DialogoEnVentana, UnNombreRelativoEscritoDosVecesEsElMismoArchivo) {
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        PeticionDialogo p;
        p.tipo = TipoDialogo::Guardar;
        if (vez == 0) p.carpeta_inicial = raiz;
        p.nombre_propuesto = "propuesto.csv";
        ASSERT_TRUE(d->pedir(p));
        cuadros(3);
        escribir("sub/x.csv");
        intro();
        auto r = d->tomar_resultado();
        ASSERT_TRUE(r && r->ruta);
        EXPECT_EQ(*r->ruta, raiz / "sub" / "x.csv");
    }
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Pipes a started program holds beyond its standard streams, as "pipe:[inode]" texts.
std::set<std::string> tubos_heredados(const fs::path& carpeta, const std::string& nombre) {
    const fs::path salida = carpeta / nombre;
    const std::string orden = "ls -l /proc/$$/fd > '" + salida.string() + ".tmp' && echo fin >> '" +
                              salida.string() + ".tmp' && mv '" + salida.string() + ".tmp' '" + salida.string() + "'";
    const std::string args[] = {"-c", orden};
    EXPECT_TRUE(iniciar_programa("/bin/sh", args));
    const auto texto = prueba::esperar_archivo(salida);
    EXPECT_TRUE(texto);
    std::set<std::string> tubos;
    for (const std::string& l : prueba::lineas(texto.value_or(""))) {
        const std::size_t flecha = l.find(" -> pipe:");
        if (flecha == std::string::npos) continue;
        const std::size_t antes = l.rfind(' ', flecha - 1);
        const int fd = std::atoi(l.substr(antes + 1, flecha - antes - 1).c_str());
        if (fd > 2) tubos.insert(l.substr(flecha + 4));
    }
    return tubos;
}

// The dialog's pipe is close-on-exec: a program started while a dialog is open does not
// inherit it (an inherited write end would keep the dialog's answer from arriving until
// that program ended).
TEST(Dialogos, OtroProgramaNoHeredaElTuboDelDialogo) {
    const fs::path carpeta = prueba::carpeta_nueva();
    prueba::VariableEntorno abierto("VELTO_ZENITY_ABIERTO", (carpeta / "abierto").string());
    prueba::VariableEntorno seguir("VELTO_ZENITY_SEGUIR", (carpeta / "seguir").string());
    const std::set<std::string> antes = tubos_heredados(carpeta, "antes");

    auto d = crear_dialogos_zenity(std::string(VELTO_TEST_DATA) + "/zenity_en_espera.sh");
    PeticionDialogo p;
    p.tipo = TipoDialogo::Guardar;
    p.nombre_propuesto = "a.csv";
    p.carpeta_inicial = carpeta;
    ASSERT_TRUE(d->pedir(p));
    for (int i = 0; i < 12000 && !fs::exists(carpeta / "abierto"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(carpeta / "abierto"));
    const std::set<std::string> durante = tubos_heredados(carpeta, "durante");
    EXPECT_EQ(durante, antes);

    std::ofstream(carpeta / "seguir") << "";
    const auto r = esperar(*d);
    ASSERT_TRUE(r && r->ruta);
    EXPECT_EQ(*r->ruta, carpeta / "a.csv");
}

// Letting the dialog go while zenity is open closes zenity and waits for its worker: the
// child is gone, reaped too (a zombie still answers kill(pid, 0)).
TEST(Dialogos, CerrarConElDialogoAbiertoTerminaElHijo) {
    const fs::path carpeta = prueba::carpeta_nueva();
    prueba::VariableEntorno abierto("VELTO_ZENITY_ABIERTO", (carpeta / "abierto").string());
    prueba::VariableEntorno seguir("VELTO_ZENITY_SEGUIR", (carpeta / "nunca").string());
    auto d = crear_dialogos_zenity(std::string(VELTO_TEST_DATA) + "/zenity_en_espera.sh");
    ASSERT_TRUE(d->pedir(PeticionDialogo{}));
    for (int i = 0; i < 12000 && !fs::exists(carpeta / "abierto"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_t pid = 0;
    std::ifstream(carpeta / "abierto") >> pid;
    ASSERT_GT(pid, 0) << "the stand-in zenity did not start";
    ASSERT_EQ(kill(pid, 0), 0) << "the stand-in zenity is not running";

    d.reset();
    bool ido = false;
    for (int i = 0; i < 1000 && !ido; ++i) {
        ido = kill(pid, 0) != 0 && errno == ESRCH;
        if (!ido) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ido) << "zenity (" << pid << ") is still there after the dialog was let go";
}

}  // namespace
}  // namespace velto
