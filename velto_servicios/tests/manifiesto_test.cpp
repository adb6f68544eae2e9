// The install manifest: its document, which folders are installations, and removing only
// what it lists.
#include "velto_servicios/manifiesto.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

namespace velto {
namespace {

namespace fs = std::filesystem;
using ::prueba::escribir_archivo;
using ::prueba::leer_archivo;

// HOME inside one test folder while the test runs.
class Manifiesto : public ::testing::Test {
protected:
    // The temporary folder comes first because the other paths are built on it. The installation
    // lies two levels below the test's HOME, which leaves folders above it, HOME among them, for
    // the tests that must see them refused.
    void SetUp() override {
        carpeta.emplace("manifiesto");
        raiz = carpeta->ruta();
        fs::create_directories(raiz / "home");
        hogar.emplace("HOME", (raiz / "home").string());
        instalacion = raiz / "home" / "apps" / "Suite";
        fs::create_directories(instalacion);
    }
    // Undone in the reverse order of `SetUp`, so HOME is given up before the folder it points
    // into.
    void TearDown() override {
        hogar.reset();
        carpeta.reset();
    }

    // An empty manifest that names `instalacion` as its folder. That name also decides where
    // `escribir_manifiesto` puts the document, and the folder is recognised only if the two agree.
    ManifiestoInstalacion nuevo() const {
        ManifiestoInstalacion m;
        m.carpeta = instalacion.string();
        return m;
    }
    // The base folder for each kind of root: installation, user data and desktop. `SetUp` creates
    // just the first; a test that needs the others makes them.
    RaicesManifiesto raices() const { return {instalacion, raiz / "data", raiz / "escritorio"}; }

    // Optional so that both objects can be created in `SetUp` and ended in `TearDown` at a chosen
    // moment.
    std::optional<::prueba::CarpetaPrueba> carpeta;
    std::optional<::prueba::VariableEntorno> hogar;
    fs::path raiz;
    fs::path instalacion;
};

TEST_F(Manifiesto, ElDocumentoSeLeeComoSeEscribeYRechazaLoQueNoEs) {
    ManifiestoInstalacion m = nuevo();
    m.anotar(RaizManifiesto::Instalacion, "velto_tabro", TipoEntradaManifiesto::Archivo, "velto_tabro");
    m.anotar(RaizManifiesto::DatosUsuario, "applications/velto_tabro.desktop", TipoEntradaManifiesto::Archivo,
             "velto_tabro");
    m.anotar(RaizManifiesto::Instalacion, "docs", TipoEntradaManifiesto::Carpeta, "docs");
    m.anotar(RaizManifiesto::Instalacion, "docs", TipoEntradaManifiesto::Carpeta, "docs");  // once only
    ASSERT_EQ(m.entradas.size(), 3u);
    // Many at once: what is listed already, or earlier in the same batch, is left out; the
    // same path under another root is another entry.
    ManifiestoInstalacion varias = m;
    // Of the four, the first is listed already and the last repeats a path from this same batch;
    // its different component does not make it a new entry. So 3 + 2 = 5.
    varias.anotar_todas({{RaizManifiesto::Instalacion, "docs", TipoEntradaManifiesto::Carpeta, "docs"},
                         {RaizManifiesto::Instalacion, "docs/a.md", TipoEntradaManifiesto::Archivo, "docs"},
                         {RaizManifiesto::DatosUsuario, "velto_tabro", TipoEntradaManifiesto::Archivo, "suite"},
                         {RaizManifiesto::Instalacion, "docs/a.md", TipoEntradaManifiesto::Archivo, "otro"}});
    // Adding one by one must give the same entries in the same order, which makes the batch call a
    // plain replacement for a loop.
    ManifiestoInstalacion una_a_una = m;
    una_a_una.anotar(RaizManifiesto::Instalacion, "docs/a.md", TipoEntradaManifiesto::Archivo, "docs");
    una_a_una.anotar(RaizManifiesto::DatosUsuario, "velto_tabro", TipoEntradaManifiesto::Archivo, "suite");
    EXPECT_EQ(varias.entradas, una_a_una.entradas);
    EXPECT_EQ(varias.entradas.size(), 5u);
    auto leido = leer_texto_manifiesto(texto_manifiesto(m));
    ASSERT_TRUE(leido) << leido.error();
    EXPECT_EQ(leido->entradas, m.entradas);
    EXPECT_EQ(leido->carpeta, m.carpeta);

    struct Caso {
        const char* texto;
        const char* error;
    };
    // Only part of each message is compared. The last document has no `entradas` either, yet what
    // must be reported is the text after its closing brace.
    const Caso casos[] = {
        {R"({"version":1,"entradas":[]})", "missing field `carpeta`"},
        {R"({"carpeta":"/x","entradas":[{"raiz":"Raiz","ruta":"a","tipo":"Archivo"}]})", "unknown variant `Raiz`"},
        {R"({"carpeta":"/x","entradas":[{"raiz":"Instalacion","tipo":"Archivo"}]})", "missing field `ruta`"},
        {R"({"carpeta":"/x"} x)", "trailing characters"},
    };
    for (const Caso& c : casos) {
        auto r = leer_texto_manifiesto(c.texto);
        ASSERT_FALSE(r) << c.texto;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.texto << " -> " << r.error();
    }
}

TEST_F(Manifiesto, SoloUnaCarpetaQueSuManifiestoNombraEsUnaInstalacion) {
    ASSERT_TRUE(escribir_manifiesto(nuevo()));
    fs::create_directories(raiz / "otra");
    ManifiestoInstalacion ajeno = nuevo();
    ajeno.carpeta = (raiz / "otra").string();
    escribir_archivo(raiz / "copiada" / kArchivoManifiesto, texto_manifiesto(nuevo()));  // names `instalacion`
    // HOME holds a manifest here and must be refused all the same, for being HOME and not for what
    // the document says.
    escribir_archivo(raiz / "home" / kArchivoManifiesto, texto_manifiesto(ajeno));
    fs::create_directories(raiz / "vacia");
    fs::create_directory_symlink(instalacion, raiz / "enlace");

    struct Caso {
        fs::path carpeta;
        const char* motivo;  // nullptr: recognised
    };
    // The folder is judged by where it leads, not by how it is written: the link to the
    // installation is accepted, while `home/apps/../..`, which is HOME again, is refused.
    // `copiada` holds a well-formed manifest that names another folder, so copying an
    // installation's manifest elsewhere does not make that place removable.
    const Caso casos[] = {
        {instalacion, nullptr},
        {raiz / "enlace", nullptr},  // the same folder by another way
        {"/", "es la raíz"},
        {raiz / "home", "es la raíz, la carpeta personal"},
        {raiz, "una carpeta que la contiene"},
        {raiz / "home" / "apps" / ".." / "..", "una carpeta que la contiene"},
        {"relativa/Suite", "no es absoluta"},
        {raiz / "vacia", "no se pudo leer manifiesto_instalacion.json"},
        {raiz / "copiada", "nombra otra carpeta"},
        {raiz / "falta", "no es una carpeta"},
    };
    for (const Caso& c : casos) {
        auto r = reconocer_instalacion(c.carpeta);
        if (c.motivo == nullptr) {
            EXPECT_TRUE(r) << c.carpeta << ": " << r.error();
            continue;
        }
        ASSERT_FALSE(r) << c.carpeta;
        // Each refusal carries its own reason and the common sentence checked below, so callers
        // can show the text as it comes.
        EXPECT_NE(r.error().find(c.motivo), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("no es una instalación reconocida de Suite Velto"), std::string::npos);
    }
}

TEST_F(Manifiesto, SeRetiraSoloLoListadoYLasCarpetasVaciasConservandoLoDelUsuario) {
    ManifiestoInstalacion m = nuevo();
    using T = TipoEntradaManifiesto;
    using R = RaizManifiesto;
    escribir_archivo(instalacion / "velto_tabro", "programa");
    escribir_archivo(instalacion / "docs" / "manual.md", "manual");
    // Not listed in the manifest: this file is what must keep `docs` from being removed.
    escribir_archivo(instalacion / "docs" / "notas_mias.txt", "del usuario");
    escribir_archivo(instalacion / "ejemplos" / "a" / "b.csv", "x");
    escribir_archivo(raiz / "data" / "applications" / "velto_tabro.desktop", "[Desktop Entry]");
    escribir_archivo(raiz / "fuera" / "importante.txt", "no tocar");
    // Both links are listed as entries themselves. Removing them must take away the link and leave
    // the folder `fuera` and its file alone.
    fs::create_symlink(raiz / "fuera" / "importante.txt", instalacion / "enlace_listado");
    fs::create_directory_symlink(raiz / "fuera", instalacion / "carpeta_enlace");
    m.anotar(R::Instalacion, "velto_tabro", T::Archivo, "velto_tabro");
    m.anotar(R::Instalacion, "docs", T::Carpeta, "docs");
    m.anotar(R::Instalacion, "docs/manual.md", T::Archivo, "docs");
    // The folders are listed before what they hold, as they are created. Removing in that order
    // would find them still full, so the contents have to go first for `ejemplos` to disappear.
    m.anotar(R::Instalacion, "ejemplos", T::Carpeta, "ejemplos");
    m.anotar(R::Instalacion, "ejemplos/a", T::Carpeta, "ejemplos");
    m.anotar(R::Instalacion, "ejemplos/a/b.csv", T::Archivo, "ejemplos");
    m.anotar(R::Instalacion, "enlace_listado", T::Archivo, "suite");
    m.anotar(R::Instalacion, "carpeta_enlace", T::Carpeta, "suite");
    m.anotar(R::Instalacion, "carpeta_enlace/importante.txt", T::Archivo, "suite");  // through a link
    m.anotar(R::Instalacion, "../fuera/importante.txt", T::Archivo, "suite");
    m.anotar(R::Instalacion, "/etc/hostname", T::Archivo, "suite");
    // The same file as `docs/manual.md`, written another way. This spelling is refused and stays
    // listed, while the plain entry above removes the file.
    m.anotar(R::Instalacion, "docs/./manual.md", T::Archivo, "docs");
    // An entry with nothing on disk is not an error: it just leaves the list.
    m.anotar(R::Instalacion, "ya_no_esta", T::Archivo, "suite");
    m.anotar(R::DatosUsuario, "applications/velto_tabro.desktop", T::Archivo, "velto_tabro");
    // An empty path stands for the root folder itself.
    m.anotar(R::Instalacion, "", T::Carpeta, "suite");
    // The user's desktop and data folders themselves, empty, and a path a NUL cuts short to
    // the user's note.
    fs::create_directories(raiz / "escritorio");
    m.anotar(R::Escritorio, "", T::Carpeta, "suite");
    m.anotar(R::DatosUsuario, "", T::Carpeta, "suite");
    // The length is given because a string built from the literal alone would end at the NUL: 19
    // characters of path, the NUL and 4 of `.bak` make 24.
    m.anotar(R::Instalacion, std::string("docs/notas_mias.txt\0.bak", 24), T::Archivo, "docs");

    // Changes `m` as well as the disk: entries that were dealt with leave it, so the manifest can
    // be written again with what remains.
    const InformeRetiro informe = retirar_entradas(m, raices());

    EXPECT_FALSE(fs::exists(instalacion / "velto_tabro"));
    EXPECT_FALSE(fs::exists(instalacion / "docs" / "manual.md"));
    EXPECT_FALSE(fs::exists(instalacion / "ejemplos"));
    EXPECT_FALSE(fs::exists(raiz / "data" / "applications" / "velto_tabro.desktop"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(instalacion / "enlace_listado")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(instalacion / "carpeta_enlace")));
    EXPECT_EQ(leer_archivo(raiz / "fuera" / "importante.txt"), "no tocar");
    EXPECT_EQ(leer_archivo(instalacion / "docs" / "notas_mias.txt"), "del usuario");
    // Stays because `docs` is still inside it. The desktop folder below is empty and stays too,
    // since it belongs to the user.
    EXPECT_TRUE(fs::is_directory(instalacion));
    EXPECT_TRUE(fs::is_directory(raiz / "escritorio"));
    EXPECT_TRUE(fs::is_directory(raiz / "data"));

    // A folder that could not be emptied is reported here, and the next list names the unlisted
    // file that kept it, so the user can be told why.
    EXPECT_EQ(informe.conservados, std::vector<std::string>{(instalacion / "docs").string()});
    EXPECT_EQ(informe.ajenos, std::vector<std::string>{(instalacion / "docs" / "notas_mias.txt").string()});
    // Nine paths stay listed, as checked at the end. Take away `docs`, which was kept, and the
    // empty path of the installation, and seven refused entries are left.
    ASSERT_EQ(informe.omitidos.size(), 7u);
    for (const char* motivo : {"pasa por un enlace", "contiene '..'", "es una ruta absoluta", "nombra su carpeta base",
                               "caracteres de control"}) {
        EXPECT_TRUE(std::ranges::any_of(informe.omitidos,
                                        [&](const std::string& o) { return o.find(motivo) != std::string::npos; }))
            << motivo;
    }
    EXPECT_TRUE(informe.errores.empty());
    // What stays listed: the refused entries, the kept folder and the installation itself.
    std::vector<std::string> quedan;
    for (const EntradaManifiesto& e : m.entradas) quedan.push_back(e.ruta);
    // The list is compared as a set with repeats, whatever order the removal leaves it in.
    std::ranges::sort(quedan);
    EXPECT_EQ(quedan, (std::vector<std::string>{"", "", "", "../fuera/importante.txt", "/etc/hostname",
                                                "carpeta_enlace/importante.txt", "docs", "docs/./manual.md",
                                                std::string("docs/notas_mias.txt\0.bak", 24)}));
}

// What stands under a listed name may no longer be what was made there.
TEST_F(Manifiesto, LoQueOcupaElLugarDeUnaEntradaSeRetiraSoloSiEsSeguro) {
    using T = TipoEntradaManifiesto;
    escribir_archivo(raiz / "fuera" / "importante.txt", "no tocar");
    struct Caso {
        const char* nombre;
        T tipo;
        std::string ruta;
        // Run just before the removal of its own case. The cases share one installation folder and
        // leave things in it, which is why each uses a name of its own.
        std::function<void()> preparar;
        int retirados;
        const char* omitida;  // nullptr: not skipped
        bool sigue_listada;
    };
    // A listed folder that is now a file, or a listed file that is now a link, is removed, since
    // that takes away one name and nothing below it. A folder in place of a file may hold
    // anything, so it is skipped and stays listed. Where nothing stands, even with the parent
    // gone, the entry is dropped with a count of 0. A file or an outside link in the middle of the
    // path stops the removal.
    const Caso casos[] = {
        {"una carpeta en lugar del archivo", T::Archivo, "manual.md",
         [&] { escribir_archivo(instalacion / "manual.md" / "dentro.txt", "x"); }, 0, "es una carpeta y no figura como tal",
         true},
        {"un archivo en lugar de la carpeta", T::Carpeta, "docs", [&] { escribir_archivo(instalacion / "docs", "x"); }, 1,
         nullptr, false},
        {"un enlace colgante en lugar del archivo", T::Archivo, "velto_tabro",
         [&] { fs::create_symlink(raiz / "no_existe", instalacion / "velto_tabro"); }, 1, nullptr, false},
        {"nada", T::Archivo, "ya_no_esta", [] {}, 0, nullptr, false},
        {"su carpeta ya no está", T::Archivo, "ejemplos/a/b.csv", [] {}, 0, nullptr, false},
        {"un archivo en el camino", T::Archivo, "plantillas/catalogo.json",
         [&] { escribir_archivo(instalacion / "plantillas", "x"); }, 0,
         "pasa por un enlace o un archivo que lleva fuera de su carpeta", true},
        {"un enlace a una carpeta de fuera en el camino", T::Archivo, "legal/importante.txt",
         [&] { fs::create_directory_symlink(raiz / "fuera", instalacion / "legal"); }, 0,
         "pasa por un enlace o un archivo que lleva fuera de su carpeta", true},
    };
    for (const Caso& c : casos) {
        c.preparar();
        // A new manifest with a single entry, so the counts below belong to this case alone.
        ManifiestoInstalacion m = nuevo();
        m.anotar(RaizManifiesto::Instalacion, c.ruta, c.tipo, "suite");
        const InformeRetiro informe = retirar_entradas(m, raices());
        EXPECT_EQ(informe.retirados, c.retirados) << c.nombre;
        EXPECT_TRUE(informe.errores.empty()) << c.nombre;
        if (c.omitida) {
            ASSERT_EQ(informe.omitidos.size(), 1u) << c.nombre;
            EXPECT_NE(informe.omitidos[0].find(c.omitida), std::string::npos) << informe.omitidos[0];
        } else {
            EXPECT_TRUE(informe.omitidos.empty()) << c.nombre;
        }
        // A skipped entry has to stay listed, or a later removal would no longer know of it.
        EXPECT_EQ(m.entradas.size(), c.sigue_listada ? 1u : 0u) << c.nombre;
    }
    EXPECT_EQ(leer_archivo(instalacion / "manual.md" / "dentro.txt"), "x");
    EXPECT_FALSE(fs::exists(instalacion / "docs"));
    // `fs::exists` on the path would follow the dangling link and say false even with the link
    // still there; `symlink_status` looks at the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(instalacion / "velto_tabro")));
    EXPECT_EQ(leer_archivo(instalacion / "plantillas"), "x");
    EXPECT_EQ(leer_archivo(raiz / "fuera" / "importante.txt"), "no tocar");
}

TEST_F(Manifiesto, UnComponenteSeRetiraSinTocarLosDemas) {
    ManifiestoInstalacion m = nuevo();
    using T = TipoEntradaManifiesto;
    escribir_archivo(instalacion / "velto_rivel", "r");
    escribir_archivo(instalacion / "velto_tabro", "t");
    m.anotar(RaizManifiesto::Instalacion, "velto_rivel", T::Archivo, "velto_rivel");
    m.anotar(RaizManifiesto::Instalacion, "velto_tabro", T::Archivo, "velto_tabro");
    // The filter picks by component. Entries it turns down keep both their file and their place in
    // the manifest, so one program can be taken out and the rest removed later.
    const InformeRetiro informe =
        retirar_entradas(m, raices(), [](const EntradaManifiesto& e) { return e.componente == "velto_rivel"; });
    EXPECT_EQ(informe.retirados, 1);
    EXPECT_FALSE(fs::exists(instalacion / "velto_rivel"));
    EXPECT_TRUE(fs::exists(instalacion / "velto_tabro"));
    ASSERT_EQ(m.entradas.size(), 1u);
    EXPECT_EQ(m.entradas[0].ruta, "velto_tabro");
}

}  // namespace
}  // namespace velto
