// The installer's engine: command line, desktop entry quoting, install, modify and
// uninstall in a user's folders, judged by the desktop's own tools where present.
#include "velto_colvo_core/instalador.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "entorno_instalador.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"

namespace colvo::prueba {
namespace {

using velto::kArchivoManifiesto;

// Each row gives arguments and the name the program was started under. With no mode flag the name
// decides: no arguments under "velto_uninstall" read as Desinstalar, under "velto_colvo" as
// Instalar. An explicit flag beats the name, as in the row that passes --modificar to
// velto_uninstall. The refused rows are an option without its value, an empty value, an unknown
// option and two modes at once.
TEST(ArgumentosColvo, LasBanderasInglesasActuanComoLasEspanolas) {
    struct Caso {
        std::vector<std::string> args;
        const char* nombre;
        std::optional<ArgumentosInstalador> esperado;  // none: refused
    };
    const fs::path d = "/opt/Suite Velto";
    const fs::path o = "/media/paquete";
    const Caso casos[] = {
        {{}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Instalar, {}, {}}},
        {{"--modificar", "--ruta", d, "--origen", o}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Modificar, d, o}},
        {{"--modify", "--path", d, "--source", o}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Modificar, d, o}},
        {{"--modificar", "--ruta", d}, "velto_uninstall", ArgumentosInstalador{ModoInstalador::Modificar, d, {}}},
        {{}, "velto_uninstall", ArgumentosInstalador{ModoInstalador::Desinstalar, {}, {}}},
        {{"--desinstalar", "--ruta", d}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Desinstalar, d, {}}},
        {{"--uninstall", "--path", d}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Desinstalar, d, {}}},
        {{"--ruta", d}, "velto_colvo", ArgumentosInstalador{ModoInstalador::Instalar, d, {}}},
        {{"--ruta"}, "velto_colvo", std::nullopt},
        {{"--origen", ""}, "velto_colvo", std::nullopt},
        {{"--borrar-todo"}, "velto_colvo", std::nullopt},
        {{"--modify", "--uninstall"}, "velto_colvo", std::nullopt},
    };
    for (const Caso& c : casos) {
        // The result holds either the parsed arguments or an error text. Refused rows leave the
        // loop early because they have no expected value to dereference. For the others the ASSERT
        // comes before *r, and its failure ends the whole test, so later rows then go unchecked.
        auto r = leer_argumentos(c.args, c.nombre);
        if (!c.esperado) {
            EXPECT_FALSE(r) << c.args.size();
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, *c.esperado);
    }
}

// Two layers of escaping meet in an Exec line. Quoting puts a backslash before a double quote,
// dollar, backtick or backslash, and the desktop file's string rule then doubles every backslash.
// So /a$HOME/x first becomes "/a\$HOME/x" and is written "/a\\$HOME/x", while a single backslash
// in the path ends up as four.
TEST(EscritorioColvo, LaLineaExecCitaCadaCaracterDeLaRuta) {
    struct Caso {
        const char* ruta;
        std::optional<std::string> exec;
    };
    // The raw strings show the bytes as they stand in the file. A percent sign is doubled since
    // Exec uses it for field codes such as %f. Characters such as ; & | and ' pass unchanged,
    // because the surrounding double quotes are enough for them. A newline or tab gives no value
    // at all, so a caller has to handle a path that cannot be written.
    const Caso casos[] = {
        {"/opt/velto/velto_tabro", R"("/opt/velto/velto_tabro")"},
        {"/home/ana/Mis Programas/velto_tabro", R"("/home/ana/Mis Programas/velto_tabro")"},
        {R"(/a"b/x)", R"("/a\\"b/x")"},
        {"/a$HOME/x", R"("/a\\$HOME/x")"},
        {"/a`id`/x", R"("/a\\`id\\`/x")"},
        {R"(/a\b/x)", R"("/a\\\\b/x")"},
        {"/100%f/x", R"("/100%%f/x")"},
        {"/a;b&c|d'e/x", R"("/a;b&c|d'e/x")"},
        {"/a\nb/x", std::nullopt},
        {"/a\tb/x", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(argumento_exec(c.ruta), c.exec) << c.ruta;
}

// Nine extensions lead to eight programs, since vrcp and vrvl both open in velto_rivel. A new
// document type has to be added to this table too, or the size check fails.
TEST(EscritorioColvo, CadaDocumentoVaAlProgramaDelLanzador) {
    const std::pair<std::string_view, std::string_view> esperados[] = {
        {"vtbr", "velto_tabro"}, {"vrcp", "velto_rivel"}, {"vdss", "velto_dossa"},
        {"vslk", "velto_sulko"}, {"vrvl", "velto_rivel"}, {"vdsh", "velto_vanta"},
        {"vplc", "velto_planca"}, {"vfrz", "velto_ferzo"}, {"vctr", "velto_cotra"},
    };
    // Equal sizes together with finding each expected extension rule out an extra, unlisted type.
    // The ASSERT stops the test before the loop when the counts differ.
    ASSERT_EQ(tipos_documento().size(), std::size(esperados));
    for (const auto& [extension, programa] : esperados) {
        // The search projects each entry onto its extension field, so a plain string can be
        // compared with a table of structs. The check against end() must come before *t is read.
        const auto t = std::ranges::find(tipos_documento(), extension, &TipoDocumento::extension);
        ASSERT_NE(t, tipos_documento().end()) << extension;
        EXPECT_EQ(programa_documento(*t), programa) << extension;
    }
}

class Instalador : public EntornoColvo {
protected:
    // Most tests start from this helper. It installs from the fixture's package and hands the
    // folder back, so a test can set its path and install in one statement. It uses EXPECT, so a
    // failed installation is reported with its text but the test goes on.
    fs::path instalar_en(const fs::path& carpeta, SeleccionInstalacion sel = seleccion_completa()) {
        const ResultadoInstalador r = instalar(carpeta, paquete, sel, entorno);
        EXPECT_TRUE(r.exito) << r.texto;
        return carpeta;
    }
    // Every sentence of a run has its English twin; only the lines that name a path or a
    // shared layer's refusal ("+ ", "- ", "! ") may read the same.
    static void con_traduccion(const ResultadoInstalador& r) {
        EXPECT_NE(r.texto.es, r.texto.en);
        for (const TextoDoble& l : r.registro) {
            if (l.es.starts_with("+ ") || l.es.starts_with("- ") || l.es.starts_with("! ")) continue;
            EXPECT_NE(l.es, l.en) << l;
        }
    }
    // Lists files and folders below the given one, as paths relative to it with forward slashes.
    // Two trees can then be compared with ==, though only by name: contents need a check of their
    // own. Links to folders appear as entries but are not entered, which is the iterator's
    // default.
    static std::vector<std::string> arbol(const fs::path& carpeta) {
        std::vector<std::string> v;
        for (auto it = fs::recursive_directory_iterator(carpeta); it != fs::recursive_directory_iterator(); ++it)
            v.push_back(it->path().lexically_relative(carpeta).generic_string());
        // Directory iteration comes in no defined order, so without the sort equal trees could
        // compare as different.
        std::ranges::sort(v);
        return v;
    }
};

// Goes through a full cycle in the default folder: install, compare with the package, uninstall,
// install again. The second installation shows that the first removal left nothing that blocks a
// new one, and the desktop files checked at the end are the ones it wrote.
TEST_F(Instalador, LaInstalacionEsElPaqueteMasElDesinstaladorYSusRegistros) {
    const fs::path carpeta = instalar_en(carpeta_instalacion_por_defecto(entorno));
    EXPECT_EQ(carpeta, raiz / "home/.local/share/VudivVelto/SuiteVelto");
    std::vector<std::string> esperado = arbol(paquete);
    // These three are written by the installation and have no counterpart in the package, so they
    // are added to the package's own listing before comparing. The list is sorted again afterwards
    // because arbol returns sorted paths.
    for (const char* extra : {"velto_uninstall", "origen_paquete.json", "manifiesto_instalacion.json"})
        esperado.emplace_back(extra);
    std::ranges::sort(esperado);
    EXPECT_EQ(arbol(carpeta), esperado);
    // The tree comparison above covers names only; diff -r compares contents as well. The three
    // extra files are excluded because they exist on one side only and would give a non-zero exit
    // code.
    if (auto d = herramienta("diff", {"-r", "-x", "velto_uninstall", "-x", "origen_paquete.json", "-x",
                                      std::string(kArchivoManifiesto), paquete.string(), carpeta.string()})) {
        EXPECT_EQ(d->codigo, 0) << d->salida;
    }
    // The uninstaller is the installer's own program under another name. That works because the
    // command line reader picks the uninstall mode from the name velto_uninstall.
    EXPECT_EQ(leer_archivo(carpeta / "velto_uninstall"), leer_archivo(paquete / "velto_colvo"));
    // Compares the exact text, including the two-space indent and the absence of a final newline,
    // so a change in how the record is written shows up here before the reader below is tried.
    EXPECT_EQ(leer_archivo(carpeta / "origen_paquete.json"), "{\n  \"dir_origen\": \"" + paquete.string() + "\"\n}");
    // The control centre's reader takes it.
    EXPECT_EQ(velto::leer_origen_paquete(carpeta), paquete);
    if (auto j = herramienta("python3", {"-m", "json.tool", (carpeta / kArchivoManifiesto).string()})) {
        EXPECT_EQ(j->codigo, 0) << j->errores;
    }
    EXPECT_TRUE(velto::reconocer_instalacion(carpeta));
    EXPECT_EQ(seleccion_instalada(carpeta, entorno), seleccion_completa());
    // Removed whole, with the folders made above it.
    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    EXPECT_TRUE(r.exito) << r.texto;
    // The check is on the top folder, two levels of the suite's making: removing SuiteVelto alone
    // would leave an empty VudivVelto behind. Folders the installation created are its own to
    // remove, unlike one the user already had.
    EXPECT_FALSE(fs::exists(raiz / "home/.local/share/VudivVelto"));
    EXPECT_EQ(r.texto.en, "Suite Velto was uninstalled from '" + carpeta.string() + "'.");
    EXPECT_EQ(leer_archivo(raiz / "home/.config/mimeapps.list"), "");  // not even the section it began
    con_traduccion(r);
    const ResultadoInstalador de_nuevo = instalar(carpeta, paquete, seleccion_completa(), entorno);
    ASSERT_TRUE(de_nuevo.exito) << de_nuevo.texto;
    EXPECT_EQ(de_nuevo.texto.en, "Suite Velto was installed in '" + carpeta.string() + "' (17 files).");
    con_traduccion(de_nuevo);

    // One entry, icon and type package a program, plus the uninstaller's entry.
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) {
        const std::string id(m.id);
        EXPECT_TRUE(fs::is_regular_file(datos() / "applications" / (id + ".desktop"))) << id;
        EXPECT_TRUE(fs::is_regular_file(datos() / "icons/hicolor/scalable/apps" / (id + ".svg"))) << id;
        // Compares two booleans, so it checks both directions: velto_marvo must have no type
        // package, and every other program must have one. It fits the table of document types,
        // where velto_marvo does not appear.
        EXPECT_EQ(fs::exists(datos() / "mime/packages" / (id + ".xml")), id != "velto_marvo") << id;
    }
    // From here on this local string hides the function of the same name, so any call to uninstall
    // in this test has to stay above this line.
    const std::string desinstalar = leer_archivo(datos() / "applications/velto_uninstall.desktop");
    EXPECT_NE(desinstalar.find("Name=Desinstalar Suite Velto\n"), std::string::npos);
    // The complete selection leaves desktop shortcuts out. Tests that want them set escritorio to
    // true themselves.
    EXPECT_FALSE(fs::exists(raiz / "home/Desktop/velto_tabro.desktop"));
    const std::string mimeapps = leer_archivo(raiz / "home/.config/mimeapps.list");
    EXPECT_NE(mimeapps.find("[Default Applications]\n"), std::string::npos);
    EXPECT_NE(mimeapps.find("application/x-velto-vctr=velto_cotra.desktop\n"), std::string::npos);
    EXPECT_EQ(std::ranges::count(mimeapps, '\n'), 10);  // the header and nine types, nothing else
}

// The copies run on several threads, but the log and the bar move on the caller's thread,
// in the package's order, and nothing is left under a temporary name.
TEST_F(Instalador, ElProgresoLlegaEnOrdenDesdeElHiloQueInstalaYNoQuedanTemporales) {
    // Adds 12 folders of 10 manuals, 120 files, so that there is enough work to spread over
    // several threads. With the two manuals the package already has, 122 are expected below.
    for (int d = 0; d < 12; ++d)
        for (int f = 0; f < 10; ++f)
            escribir_archivo(paquete / "docs" / ("tema" + std::to_string(d)) / ("p" + std::to_string(f) + ".md"), "x");
    std::vector<std::string> programas;
    std::vector<std::string> manuales;
    // The callback only gathers facts in these variables, and the checks run after the
    // installation returns. The flags are joined with |=, so one bad call among many stays visible
    // to the end.
    float ultima = 0.0f;
    bool retrocede = false;
    bool otro_hilo = false;
    const auto yo = std::this_thread::get_id();
    const AvisoProgreso aviso = [&](const TextoDoble& l, std::optional<float> f) {
        otro_hilo |= std::this_thread::get_id() != yo;
        // A line may come without a fraction, meaning the log moves and the bar does not. Only
        // calls with a value are compared with the previous one; equal values are accepted,
        // smaller ones are not.
        if (f) {
            retrocede |= *f < ultima;
            ultima = *f;
        }
        // Both kinds of line carry a two-character prefix, "+ " for programs and single files and
        // two spaces for the contents of docs. substr(2) removes it, so "  docs/tema1/p0.md" is
        // kept as "docs/tema1/p0.md".
        if (l.es.starts_with("+ ")) programas.push_back(l.es.substr(2));
        if (l.es.starts_with("  docs/")) manuales.push_back(l.es.substr(2));
    };
    const fs::path carpeta = raiz / "home" / "Suite";
    const ResultadoInstalador r = instalar(carpeta, paquete, seleccion_completa(), entorno, aviso);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_FALSE(otro_hilo);
    EXPECT_FALSE(retrocede);
    // The expected order is the module table's, then the installer itself, the change log and
    // finally the uninstaller. Because the whole vectors are compared, a line repeated, missing or
    // out of order fails the test.
    std::vector<std::string> esperados;
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) esperados.emplace_back(m.id);
    esperados.emplace_back("velto_colvo");
    esperados.emplace_back("CHANGELOG.md");
    esperados.emplace_back("velto_uninstall (desinstalador)");
    EXPECT_EQ(programas, esperados);
    // Every manual once, in the order the package lists them (each folder's names sorted).
    EXPECT_EQ(manuales.size(), 122u);
    // Sorting whole paths gives the same order as sorting the names folder by folder here:
    // "docs/tema1/p9.md" comes before "docs/tema10/p0.md" because '/' precedes '0'. With the count
    // of 122 this shows that the threads finishing in another order does not change the log.
    std::vector<std::string> ordenados = manuales;
    std::ranges::sort(ordenados);
    EXPECT_EQ(manuales, ordenados);
    // Looks in the three places the installation writes to: the suite's folder, the desktop data
    // and the configuration. A temporary name left in one of them would mean a file was copied but
    // not moved to its final name.
    for (const fs::path& base : {carpeta, datos(), raiz / "home/.config"}) {
        for (const auto& e : fs::recursive_directory_iterator(base)) {
            const std::string n = e.path().filename().string();
            EXPECT_TRUE(n.find(".copia-") == std::string::npos && n.find(".lote-") == std::string::npos &&
                        n.find(".tmp-") == std::string::npos)
                << e.path();
        }
    }
}

// A copy that fails midway in a modification leaves the installation as it was and whole to
// remove: the file in the way stays, and so does everything installed before.
TEST_F(Instalador, UnaModificacionCuyaCopiaFallaNoPierdeLaInstalacion) {
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    SeleccionInstalacion sel = seleccion_completa();
    sel.ejemplos = false;
    // Taking the examples out first frees the name "ejemplos", so that the user's file can be put
    // there. No package is passed, since this change only removes.
    ASSERT_TRUE(modificar(carpeta, std::nullopt, sel, entorno).exito);
    escribir_archivo(carpeta / "ejemplos", "del usuario");
    // Asking for the examples again forces the installer to create a folder where a file now
    // stands, which fails for any user, root included. That makes the failure repeatable without
    // changing permissions.
    sel.ejemplos = true;
    const ResultadoInstalador r = modificar(carpeta, paquete, sel, entorno);
    EXPECT_FALSE(r.exito);
    // The expected text has the operation, the full path, a Spanish reason and then the system's
    // own wording in parentheses. The search stops before the closing parenthesis, so whatever
    // follows that wording does not matter.
    EXPECT_NE(r.texto.es.find("Error creando '" + (carpeta / "ejemplos").string() + "': El archivo ya existe (File exists"), std::string::npos)
        << r.texto;
    EXPECT_EQ(leer_archivo(carpeta / "ejemplos"), "del usuario");
    EXPECT_TRUE(velto::reconocer_instalacion(carpeta));
    EXPECT_TRUE(fs::is_regular_file(carpeta / "velto_tabro"));
    // The failed change must not have damaged the manifest: the uninstall that relies on it still
    // succeeds, removes the programs and reports the user's file as the single thing kept.
    const ResultadoInstalador d = desinstalar(carpeta, entorno);
    EXPECT_TRUE(d.exito) << d.texto;
    EXPECT_EQ(leer_archivo(carpeta / "ejemplos"), "del usuario");
    EXPECT_EQ(d.conservados, std::vector<std::string>{(carpeta / "ejemplos").string()});
    EXPECT_FALSE(fs::exists(carpeta / "velto_tabro"));
}

TEST_F(Instalador, LasHerramientasDelEscritorioAceptanLasEntradasYLosTipos) {
    // The spaces in both folder names make the validator judge quoted Exec lines rather than the
    // simple case.
    const fs::path carpeta = raiz / "home" / "Apps con espacio" / "Suite Velto";
    SeleccionInstalacion sel = seleccion_completa();
    sel.escritorio = true;
    instalar_en(carpeta, sel);
    std::vector<fs::path> entradas;
    for (const auto& e : fs::directory_iterator(datos() / "applications"))
        if (e.path().extension() == ".desktop") entradas.push_back(e.path());
    for (const auto& e : fs::directory_iterator(raiz / "home/Desktop")) entradas.push_back(e.path());
    // Nine program entries and the uninstaller's make ten in the applications folder, and the nine
    // shortcuts on the desktop bring the total to 19. The ASSERT also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(entradas.size(), 19u);
    for (const fs::path& e : entradas) {
        // The tool's absence skips the test rather than failing it, and the skip ends the test
        // body, so the type checks further down do not run either.
        auto v = herramienta("desktop-file-validate", {e.string()});
        if (!v) GTEST_SKIP() << "falta desktop-file-validate";
        EXPECT_EQ(v->codigo, 0) << e << "\n" << v->salida << v->errores;
    }
    // The name has spaces and an accented letter, and the content is a bare {}. The type can
    // therefore be recognised by the extension alone, which is what the suite's type packages
    // declare.
    const fs::path documento = raiz / "home" / "comparación de marzo.vctr";
    escribir_archivo(documento, "{}");
    auto tipo = herramienta("xdg-mime", {"query", "filetype", documento.string()});
    if (!tipo || !velto::buscar_programa("gio") || !velto::buscar_programa("update-mime-database"))
        GTEST_SKIP() << "faltan xdg-mime, gio o update-mime-database";
    EXPECT_EQ(tipo->salida, "application/x-velto-vctr\n") << tipo->errores;
    // This answer comes from another source than the previous one: the type is known through the
    // type packages, while the default program is read from the associations in mimeapps.list.
    auto predeterminado = herramienta("xdg-mime", {"query", "default", "application/x-velto-vctr"});
    ASSERT_TRUE(predeterminado);
    EXPECT_EQ(predeterminado->salida, "velto_cotra.desktop\n");
}

// Checks the quoting from end to end. The rules tested above on plain strings are here read back
// by GLib, which has to find the program in a folder with quotes, dollars, backticks and a
// backslash.
TEST_F(Instalador, UnaEntradaArrancaSuProgramaConElDocumentoEnteroAunqueLaCarpetaTengaComillasYDolares) {
    if (!velto::buscar_programa("gio")) GTEST_SKIP() << "falta gio";
    // GLib looks for the program before it turns "%%" back into "%": a folder with "%" is
    // written by the rules but GLib does not start it.
    const fs::path carpeta = raiz / "home" / R"(Mis "apps" $HOME `x`\y)" / "Suite Velto";
    instalar_en(carpeta);
    const fs::path documento = raiz / "home" / R"(informe "final" $USER.vctr)";
    escribir_archivo(documento, "{}");
    auto r = herramienta("gio", {"launch", (datos() / "applications/velto_cotra.desktop").string(), documento.string()});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->codigo, 0) << r->errores;
    // gio does not wait for the program.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (leer_archivo(raiz / "argumentos.txt").empty() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The whole path is expected on a single line, with its spaces and quotes and with $USER
    // unexpanded. Had the name been split or passed through a shell, the text would differ.
    EXPECT_EQ(leer_archivo(raiz / "argumentos.txt"), documento.string() + "\n");
}

TEST_F(Instalador, UnaCarpetaConPorcientoSeInstalaAvisandoQueGLibNoArrancaSusEntradas) {
    // The percent sign is allowed, so the installation succeeds and gives a warning instead of
    // refusing. The warning is expected exactly once, although it concerns the entry of each
    // program.
    const ResultadoInstalador r = instalar(raiz / "home" / "100% apps", paquete, seleccion_completa(), entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_EQ(std::ranges::count_if(r.registro, [](const TextoDoble& l) { return l.en.find("holds '%'") != std::string::npos; }),
              1);
    // In the entry the folder "100% apps" reads "100%% apps", the same doubling as in the Exec
    // test.
    EXPECT_NE(leer_archivo(datos() / "applications/velto_tabro.desktop").find("/100%% apps/velto_tabro"), std::string::npos);
    // The counterpart: a folder without a percent sign must not bring the warning.
    const ResultadoInstalador sin = instalar(raiz / "home" / "apps", paquete, seleccion_completa(), entorno);
    EXPECT_FALSE(std::ranges::any_of(sin.registro, [](const TextoDoble& l) { return l.es.find("'%'") != std::string::npos; }));
}

TEST_F(Instalador, LaModificacionAgregaYRetiraUnProgramaConSuEntradaYSusTipos) {
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    SeleccionInstalacion sel = seleccion_completa();
    sel.modulos[3] = false;  // velto_rivel
    sel.escritorio = true;
    // The user's file sits inside a folder that is about to be deselected, so the removal has to
    // go file by file rather than delete docs whole.
    escribir_archivo(carpeta / "docs" / "mis_notas.txt", "del usuario");
    sel.docs = false;
    // No package is given although escritorio goes from false to true. Desktop shortcuts are
    // generated, not copied, so this counts as a change that needs no source.
    ResultadoInstalador r = modificar(carpeta, std::nullopt, sel, entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_FALSE(fs::exists(carpeta / "velto_rivel"));
    EXPECT_FALSE(fs::exists(datos() / "applications/velto_rivel.desktop"));
    EXPECT_FALSE(fs::exists(datos() / "mime/packages/velto_rivel.xml"));
    // Removing a program also has to take its associations out of mimeapps.list; otherwise the
    // desktop would have a default pointing at an entry that no longer exists.
    EXPECT_EQ(leer_archivo(raiz / "home/.config/mimeapps.list").find("velto_rivel"), std::string::npos);
    EXPECT_TRUE(fs::exists(raiz / "home/Desktop/velto_tabro.desktop"));
    // The manuals went, the user's note stays with its folder and is named.
    EXPECT_FALSE(fs::exists(carpeta / "docs" / "01_Manual.md"));
    EXPECT_EQ(leer_archivo(carpeta / "docs" / "mis_notas.txt"), "del usuario");
    EXPECT_NE(r.texto.es.find((carpeta / "docs" / "mis_notas.txt").string()), std::string::npos) << r.texto;
    EXPECT_EQ(seleccion_instalada(carpeta, entorno), (SeleccionInstalacion{sel.modulos, true, true, true, true, true}));

    // Putting the program back must restore all that its removal took: the file, the entry, the
    // type package and the default association. This time a package is needed to copy the program
    // from.
    sel.modulos[3] = true;
    r = modificar(carpeta, paquete, sel, entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_TRUE(fs::is_regular_file(carpeta / "velto_rivel"));
    EXPECT_TRUE(fs::exists(datos() / "applications/velto_rivel.desktop"));
    EXPECT_TRUE(fs::exists(datos() / "mime/packages/velto_rivel.xml"));
    EXPECT_NE(leer_archivo(raiz / "home/.config/mimeapps.list").find("application/x-velto-vrvl=velto_rivel.desktop"),
              std::string::npos);

    // Adding needs a package; a folder that is no installation is refused.
    sel.ejemplos = true;
    // The examples were installed and stay selected, but with their folder gone from disk they
    // have to be copied again. With no package to take them from, the change is refused.
    fs::remove_all(carpeta / "ejemplos");
    r = modificar(carpeta, std::nullopt, sel, entorno);
    EXPECT_FALSE(r.exito);
    EXPECT_NE(r.texto.es.find("No se encontraron programas"), std::string::npos);
    r = modificar(raiz / "home", paquete, sel, entorno);
    EXPECT_FALSE(r.exito);
    EXPECT_NE(r.texto.es.find("no es una instalación reconocida"), std::string::npos);
}

TEST_F(Instalador, LaDesinstalacionRetiraLoListadoYConservaLoDelUsuario) {
    // The user's associations use the same [Default Applications] section the suite writes to, and
    // a second one it has no part in. After the uninstall the file must match this text byte for
    // byte, blank line included.
    const std::string otros =
        "[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\ntext/csv=libreoffice-calc.desktop;\n";
    escribir_archivo(raiz / "home/.config/mimeapps.list", otros);
    const fs::path carpeta = raiz / "home" / ".local/share/VudivVelto/SuiteVelto";
    SeleccionInstalacion sel = seleccion_completa();
    sel.escritorio = true;
    instalar_en(carpeta, sel);
    // This and the next three files belong to the user in four different places: program settings,
    // templates in Documents, a folder of the suite's own manuals, and the root of the
    // installation. Each must survive, and those within the installation must also be named in the
    // outcome.
    escribir_archivo(raiz / "appdata/VudivVelto/VeltoTabro/config.json", "{\"tema\":\"Oscuro\"}");
    escribir_archivo(raiz / "home/Documents/Mis Plantillas/mia.vtbr", "{}");
    escribir_archivo(carpeta / "docs" / "guias" / "mi_guia.md", "mía");
    escribir_archivo(carpeta / "informe.xlsx", "mío");
    escribir_archivo(raiz / "fuera.txt", "fuera");
    // A listed file that became a link to a file outside.
    fs::remove(carpeta / "CHANGELOG.md");
    // The manifest still lists CHANGELOG.md as the suite's. Removing it must delete the link
    // itself: the outside file keeps its content, and the link is missing from the tree compared
    // below.
    fs::create_symlink(raiz / "fuera.txt", carpeta / "CHANGELOG.md");

    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_EQ(leer_archivo(raiz / "fuera.txt"), "fuera");
    EXPECT_EQ(leer_archivo(raiz / "appdata/VudivVelto/VeltoTabro/config.json"), "{\"tema\":\"Oscuro\"}");
    EXPECT_EQ(leer_archivo(raiz / "home/Documents/Mis Plantillas/mia.vtbr"), "{}");
    // The folders docs and docs/guias remain only because the user's guide lies in them. The
    // comparison is of the whole tree, so a forgotten suite file would show up here.
    EXPECT_EQ(arbol(carpeta), (std::vector<std::string>{"docs", "docs/guias", "docs/guias/mi_guia.md", "informe.xlsx"}));
    for (const char* nombrado : {"mi_guia.md", "informe.xlsx"}) EXPECT_NE(r.texto.es.find(nombrado), std::string::npos) << r.texto;
    // The search is case-sensitive: it catches names such as velto_tabro.svg but not a folder
    // called SuiteVelto.
    for (const auto& e : fs::recursive_directory_iterator(datos()))
        EXPECT_EQ(e.path().filename().string().find("velto"), std::string::npos) << e.path();
    EXPECT_TRUE(fs::is_empty(raiz / "home/Desktop"));
    EXPECT_EQ(leer_archivo(raiz / "home/.config/mimeapps.list"), otros);
    EXPECT_FALSE(velto::reconocer_instalacion(carpeta));
    // The first run removed the manifest, and without it the folder is no longer recognised as an
    // installation, even though the user's files keep it in place.
    EXPECT_FALSE(desinstalar(carpeta, entorno).exito);  // nothing left to recognise
}

TEST_F(Instalador, LaDesinstalacionDejaEnteraLaCarpetaSiNoHayNadaInstaladoEnElla) {
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    const fs::path ajena = raiz / "home" / "Proyectos";
    escribir_archivo(ajena / "datos.csv", "x");
    // A manifest planted in the user's folder, and one that lists "../x", in the installation.
    velto::ManifiestoInstalacion plantado;
    plantado.carpeta = (raiz / "home").string();
    plantado.anotar(velto::RaizManifiesto::Instalacion, "Proyectos/datos.csv", velto::TipoEntradaManifiesto::Archivo, "suite");
    // The planted manifest is well formed and names its own folder correctly, so it would pass for
    // an installation's. The refusal of the home folder must therefore come from the place itself,
    // not from a fault in the manifest.
    escribir_archivo(raiz / "home" / kArchivoManifiesto, velto::texto_manifiesto(plantado));
    auto m = velto::reconocer_instalacion(carpeta);
    ASSERT_TRUE(m);
    // The genuine manifest gains one entry that climbs out of the folder with "..". The other
    // entries stay valid, so the uninstall below has both kinds to deal with in one run.
    m->anotar(velto::RaizManifiesto::Instalacion, "../Proyectos/datos.csv", velto::TipoEntradaManifiesto::Archivo, "suite");
    ASSERT_TRUE(velto::escribir_manifiesto(*m));

    struct Caso {
        fs::path carpeta;
        const char* motivo;
        const char* motivo_en;
    };
    // Each row is refused for a different reason, and both languages must give it. The root and
    // the folders at or above home are judged by position; the last two fail for holding no
    // manifest and for not being a folder.
    const Caso casos[] = {
        {"/", "es la raíz", "it is the root"},
        {raiz / "home", "la carpeta personal", "the home folder"},
        {raiz, "una carpeta que la contiene", "a folder holding it"},
        {ajena, "no se pudo leer manifiesto_instalacion.json", "it holds no manifest"},
        {ajena / "datos.csv", "no es una carpeta", "it is not a folder"},
    };
    for (const Caso& c : casos) {
        const ResultadoInstalador r = desinstalar(c.carpeta, entorno);
        EXPECT_FALSE(r.exito) << c.carpeta;
        EXPECT_NE(r.texto.es.find(c.motivo), std::string::npos) << r.texto;
        EXPECT_NE(r.texto.en.find(c.motivo_en), std::string::npos) << r.texto;
    }
    // Valid entries are carried out and the one with ".." is skipped, so the programs disappear
    // while datos.csv stays. The outcome is still a failure, and the manifest remains on disk to
    // keep the skipped entry on record.
    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    EXPECT_FALSE(r.exito) << r.texto;  // the refused entry stays listed
    EXPECT_TRUE(std::ranges::any_of(r.registro, [](const TextoDoble& l) { return l.es.find("contiene '..'") != std::string::npos; }));
    // The outcome says why, rather than asking to close programs that are not running.
    EXPECT_NE(r.texto.es.find("se omitieron 1 entrada(s) del manifiesto que no son seguras"), std::string::npos) << r.texto;
    EXPECT_NE(r.texto.en.find("1 manifest entr(y/ies) that are not safe were skipped"), std::string::npos) << r.texto;
    EXPECT_TRUE(fs::is_regular_file(carpeta / kArchivoManifiesto));
    EXPECT_EQ(leer_archivo(ajena / "datos.csv"), "x");
    EXPECT_FALSE(fs::exists(carpeta / "velto_tabro"));
}

// Installing into an empty folder is allowed, but the folder existed before and is not the
// installation's to delete. Compare the default folder, which the installer makes and later
// removes with its parents.
TEST_F(Instalador, UnaCarpetaVaciaDelUsuarioSeConservaAlDesinstalar) {
    const fs::path carpeta = raiz / "home" / "Vacia";
    fs::create_directories(carpeta);
    instalar_en(carpeta);
    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    EXPECT_TRUE(r.exito) << r.texto;
    EXPECT_TRUE(fs::is_directory(carpeta));
    EXPECT_TRUE(fs::is_empty(carpeta));
}

TEST_F(Instalador, UnaInstalacionQueFallaSeRetiraEntera) {
    // The applications folder is a file: the desktop entries cannot be written.
    escribir_archivo(datos() / "applications", "no es una carpeta");
    // The suite's temporary folder, in use by another installation's program, is not this
    // installation's to take back.
    entorno.cache_suite = raiz / "home/.cache/velto";
    escribir_archivo(*entorno.cache_suite / "puente_sesion.vtbr", "{}");
    const fs::path carpeta = raiz / "home" / "Suite";
    const ResultadoInstalador r = instalar(carpeta, paquete, seleccion_completa(), entorno);
    EXPECT_FALSE(r.exito);
    EXPECT_NE(r.texto.es.find("Se retiró lo que se había instalado"), std::string::npos) << r.texto;
    // The undo reaches the installation folder and the icons in the desktop data, but not the file
    // that blocked the way.
    EXPECT_FALSE(fs::exists(carpeta));
    EXPECT_EQ(leer_archivo(datos() / "applications"), "no es una carpeta");
    EXPECT_FALSE(fs::exists(datos() / "icons"));
    // A completed uninstall does remove this temporary folder, as a later test checks. Undoing a
    // failed installation must not.
    EXPECT_EQ(leer_archivo(*entorno.cache_suite / "puente_sesion.vtbr"), "{}");
}

TEST_F(Instalador, NoSeInstalaSobreCarpetasAjenasNiFueraDeLugar) {
    escribir_archivo(raiz / "home" / "Ocupada" / "tesis.docx", "x");
    struct Caso {
        fs::path carpeta;
        const char* motivo;
        const char* motivo_en;
    };
    // The refusals cover a folder with foreign contents, a relative path, the home folder itself,
    // a name with a line break, and a destination inside the package. The line break matters
    // because an Exec line cannot hold one.
    const Caso casos[] = {
        {raiz / "home" / "Ocupada", "ya existe y no es una instalación", "already exists and is neither"},
        {"relativa", "ruta absoluta", "absolute path"},
        {raiz / "home", "la carpeta personal", "the home folder"},
        {raiz / "home" / "linea\nnueva", "caracteres de control", "control characters"},
        {paquete / "dentro", "contenerse una a otra", "cannot hold one another"},
    };
    for (const Caso& c : casos) {
        const ResultadoInstalador r = instalar(c.carpeta, paquete, seleccion_completa(), entorno);
        EXPECT_FALSE(r.exito) << c.carpeta;
        EXPECT_NE(r.texto.es.find(c.motivo), std::string::npos) << r.texto;
        EXPECT_NE(r.texto.en.find(c.motivo_en), std::string::npos) << r.texto;
    }
    // A refusal has to come before anything is written or deleted, so the file in the occupied
    // folder is intact.
    EXPECT_EQ(leer_archivo(raiz / "home" / "Ocupada" / "tesis.docx"), "x");
    // Here the nesting is the other way round, with the source folder holding the destination.
    // Only the failure is checked, not its reason.
    EXPECT_FALSE(instalar(raiz / "home/Suite", raiz / "home", seleccion_completa(), entorno).exito);
}

TEST_F(Instalador, NoSeRetiraUnProgramaQueEstaEnEjecucion) {
    // A real program (not a script) so that /proc names it.
    const auto dormir = velto::buscar_programa("sleep");
    if (!dormir) GTEST_SKIP() << "falta sleep";
    // The package already has a velto_tabro, and copy_file reports an error on an existing target
    // unless told to overwrite it.
    fs::copy_file(*dormir, paquete / "velto_tabro", fs::copy_options::overwrite_existing);
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    const pid_t hijo = fork();
    // The child replaces itself with the installed program, which sleeps for 30 seconds, well
    // beyond the 10 second wait below. If execl fails, _exit ends the child at once, without
    // running the test framework's exit handlers a second time.
    if (hijo == 0) {
        execl((carpeta / "velto_tabro").c_str(), "velto_tabro", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Right after fork the child still runs the test's own binary, so the installed program may
    // not be visible yet. Polling waits for the exec to happen instead of relying on a fixed
    // delay.
    while (programas_en_ejecucion(carpeta).empty() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(programas_en_ejecucion(carpeta), std::vector<std::string>{"velto_tabro"});
    // Both attempts run while the program is alive and their results are stored; the checks on
    // them come after the kill. Between fork and kill only EXPECT is used, because an ASSERT would
    // return early and leave the child running.
    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    SeleccionInstalacion sel = seleccion_completa();
    // Index 1 is velto_tabro, the program in execution, so the modification is asked to remove the
    // very file in use.
    sel.modulos[1] = false;
    const ResultadoInstalador m = modificar(carpeta, std::nullopt, sel, entorno);
    kill(hijo, SIGKILL);
    // Waiting collects the killed child, so it is gone before the last uninstall, which must
    // succeed to show that the running program was the only obstacle.
    waitpid(hijo, nullptr, 0);
    EXPECT_FALSE(r.exito);
    EXPECT_NE(r.texto.es.find("Cierra estos programas antes de desinstalar: velto_tabro."), std::string::npos) << r.texto;
    EXPECT_FALSE(m.exito);
    EXPECT_TRUE(fs::exists(carpeta / "velto_tabro"));
    EXPECT_TRUE(desinstalar(carpeta, entorno).exito);
}

// Installing a newer package over an installation updates it: every file of the suite that
// differs is replaced (checked with cmp), the package's new files are added, the user's own
// files stay (also one where the package has a file of that name) and are named, and the
// log and outcome name the version installed and the new one, what was replaced and what was
// added. The uninstall then takes everything of the suite and names every file kept.
TEST_F(Instalador, InstalarSobreUnaInstalacionLaActualizaDesdeElPaquete) {
    // The version is read from the first heading of the change log. This one has it in brackets
    // with a title behind, "## [2.0.0] - ...", and the newer package has a bare "## 2.1"; both
    // forms must be understood.
    escribir_archivo(paquete / "CHANGELOG.md", "# Cambios\n\n## [2.0.0] - Suite completa\n- todo\n");
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    EXPECT_EQ(version_instalada(carpeta), "2.0.0");
    escribir_archivo(carpeta / "mi_nota.txt", "nota");
    escribir_archivo(carpeta / "mis_cosas" / "a.txt", "a");
    escribir_archivo(carpeta / "docs" / "mi_manual.md", "mío");
    // The next package brings a manual with this same name. Since the manifest does not list the
    // user's file, the update has to keep it and leave the package's copy out.
    escribir_archivo(carpeta / "docs" / "03_Propio.md", "mío también");

    const fs::path nuevo = raiz / "paquete2" / "Suite_Velto_Portable";
    crear_paquete(nuevo);
    // Appending a shell comment changes the bytes without changing what the script does, enough
    // for the file to count as different. Files that crear_paquete writes the same in both
    // packages must not be reported as replaced.
    escribir_ejecutable(nuevo / "velto_tabro", std::string(kGuion) + "# 2.1\n");
    escribir_ejecutable(nuevo / "velto_colvo", std::string(kGuion) + "# instalador 2.1\n");
    escribir_archivo(nuevo / "CHANGELOG.md", "# Cambios\n\n## 2.1\n- más\n");
    escribir_archivo(nuevo / "docs" / "01_Manual.md", "# Manual 2.1\n");
    escribir_archivo(nuevo / "docs" / "02_Nuevo.md", "# Nuevo\n");
    escribir_archivo(nuevo / "docs" / "03_Propio.md", "# Del paquete\n");
    fs::remove(nuevo / "velto_planca");  // a program this package lacks stays as installed
    // The installer is now taken to run from the new package, which is where the refreshed
    // velto_uninstall is expected to match.
    entorno.programa = nuevo / "velto_colvo";

    EXPECT_EQ(version_de_paquete(nuevo), "2.1");
    const ResultadoInstalador r = instalar(carpeta, nuevo, seleccion_completa(), entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    // The order is that of the installation: programs, installer, change log, manuals and last the
    // uninstaller, which is replaced because velto_colvo changed.
    const std::vector<std::string> reemplazados = {"velto_tabro", "velto_colvo", "CHANGELOG.md", "docs/01_Manual.md",
                                                   "velto_uninstall"};
    EXPECT_EQ(r.reemplazados, reemplazados);
    EXPECT_EQ(r.agregados, std::vector<std::string>{"docs/02_Nuevo.md"});
    // The text is cut where the list of kept files begins, since that part has its own checks. The
    // numbers follow from the lists: five replaced, one added, and none removed although
    // velto_planca is missing from the new package.
    EXPECT_EQ(r.texto.es.substr(0, r.texto.es.find(" Se conservaron")),
              "Instalación actualizada a la versión 2.1 (antes 2.0.0): 5 archivo(s) reemplazado(s), 1 agregado(s), 0 "
              "componente(s) retirado(s). Reemplazados: velto_tabro, velto_colvo, CHANGELOG.md, docs/01_Manual.md, "
              "velto_uninstall. Agregados: docs/02_Nuevo.md.");
    EXPECT_TRUE(r.texto.en.starts_with("Installation updated to version 2.1 (was 2.0.0): 5 file(s) replaced, 1 added, "
                                       "0 component(s) removed."))
        << r.texto;
    // Calling front() on an empty vector is undefined, so an empty log has to stop the test here.
    ASSERT_FALSE(r.registro.empty());
    EXPECT_EQ(r.registro.front().en, "Updating the installation in '" + carpeta.string() + "' (version 2.0.0) from '" +
                                         nuevo.string() + "' (version 2.1).");
    // Every file replaced and every file added has its line.
    for (const std::string& rel : reemplazados) {
        EXPECT_TRUE(std::ranges::any_of(r.registro, [&](const TextoDoble& l) { return l.es.starts_with("* " + rel + " ("); }))
            << rel;
    }
    EXPECT_TRUE(std::ranges::any_of(r.registro, [](const TextoDoble& l) {
        return l.es == "+ docs/02_Nuevo.md (agregado)" && l.en == "+ docs/02_Nuevo.md (added)";
    }));
    con_traduccion(r);
    for (const std::string& rel : reemplazados) {
        // The package has no file called velto_uninstall; its source is velto_colvo. The other
        // names are the same on both sides.
        const fs::path fuente = rel == "velto_uninstall" ? nuevo / "velto_colvo" : nuevo / rel;
        if (auto c = herramienta("cmp", {fuente.string(), (carpeta / rel).string()})) {
            EXPECT_EQ(c->codigo, 0) << rel << c->salida;
        } else {
            EXPECT_EQ(leer_archivo(carpeta / rel), leer_archivo(fuente)) << rel;
        }
    }
    // Replacing a program must keep it executable. The comparison of contents above would not
    // notice a lost permission.
    EXPECT_EQ(fs::status(carpeta / "velto_tabro").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(leer_archivo(carpeta / "docs" / "02_Nuevo.md"), "# Nuevo\n");
    EXPECT_EQ(leer_archivo(carpeta / "docs" / "03_Propio.md"), "mío también");
    EXPECT_EQ(leer_archivo(carpeta / "docs" / "mi_manual.md"), "mío");
    // Of the user's four files only this one is named by the update, because it is the only one
    // that clashes with a file of the package. The uninstall below names all four.
    EXPECT_EQ(r.conservados, std::vector<std::string>{(carpeta / "docs" / "03_Propio.md").string()});
    EXPECT_EQ(velto::leer_origen_paquete(carpeta), nuevo);
    EXPECT_EQ(leer_archivo(carpeta / "velto_planca"), leer_archivo(paquete / "velto_planca"));
    EXPECT_TRUE(std::ranges::any_of(r.registro, [](const TextoDoble& l) {
        return l.es == "! 'velto_planca' no está en el paquete: se conserva el que está instalado.";
    }));
    // Again from the same package: nothing differs.
    const ResultadoInstalador otra = instalar(carpeta, nuevo, seleccion_completa(), entorno);
    ASSERT_TRUE(otra.exito) << otra.texto;
    EXPECT_TRUE(otra.reemplazados.empty());
    EXPECT_TRUE(otra.texto.es.starts_with(
        "Instalación actualizada a la versión 2.1 (antes 2.1): 0 archivo(s) reemplazado(s), 0 agregado(s)"))
        << otra.texto;
    EXPECT_TRUE(otra.agregados.empty());

    const ResultadoInstalador d = desinstalar(carpeta, entorno);
    ASSERT_TRUE(d.exito) << d.texto;
    // The list is expected in path order, docs before mi_nota.txt and mis_cosas, and it names
    // files only, not the folders that hold them.
    const std::vector<std::string> propios = {(carpeta / "docs" / "03_Propio.md").string(),
                                              (carpeta / "docs" / "mi_manual.md").string(),
                                              (carpeta / "mi_nota.txt").string(), (carpeta / "mis_cosas" / "a.txt").string()};
    EXPECT_EQ(d.conservados, propios);
    for (const std::string& p : propios) EXPECT_NE(d.texto.es.find(p), std::string::npos) << p;
    EXPECT_EQ(arbol(carpeta), (std::vector<std::string>{"docs", "docs/03_Propio.md", "docs/mi_manual.md", "mi_nota.txt",
                                                        "mis_cosas", "mis_cosas/a.txt"}));
}

// Beyond a few names the final text counts the rest; the log names every file kept.
TEST_F(Instalador, LosArchivosConservadosSeNombranTodosEnElRegistro) {
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    // Adding 10 gives names from n10 to n21, all with two digits, so alphabetical and numerical
    // order agree and the name at which the short list ends can be predicted.
    for (int i = 0; i < 12; ++i) escribir_archivo(carpeta / "mios" / ("n" + std::to_string(i + 10) + ".txt"), "x");
    const ResultadoInstalador r = desinstalar(carpeta, entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    EXPECT_EQ(r.conservados.size(), 12u);
    // The outcome names the first eight files, n10 to n17, and counts the other four: 12 - 8 = 4.
    // The log below has a line for each of the twelve.
    EXPECT_NE(r.texto.es.find((carpeta / "mios" / "n17.txt").string() + " y 4 más (ver el registro)."), std::string::npos)
        << r.texto;
    EXPECT_NE(r.texto.en.find(" and 4 more (see the log)."), std::string::npos) << r.texto;
    EXPECT_EQ(std::ranges::count_if(r.registro, [](const TextoDoble& l) { return l.es.starts_with("  conservado: "); }),
              12);
}

// What the suite made around the installation goes with it, and nothing else: a fresh home
// folder is as it was, the generated databases and the temporary folder included; where the
// user has entries, types and defaults of their own, those stay and the databases are rebuilt.
TEST_F(Instalador, LaDesinstalacionRetiraLoQueLaSuiteCreoAlrededor) {
    // The round without user files runs first, while the home folder is still fresh. The second
    // adds the user's entries, types and defaults before the snapshot is taken.
    for (const bool del_usuario : {false, true}) {
        SCOPED_TRACE(del_usuario);
        const fs::path casa = raiz / "home";
        const std::string mimeapps = "[Default Applications]\ntext/plain=gedit.desktop\n";
        if (del_usuario) {
            escribir_archivo(raiz / "home/.config/mimeapps.list", mimeapps);
            escribir_archivo(datos() / "applications/editor.desktop",
                             "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\nMimeType=text/x-mio;\n");
            escribir_archivo(datos() / "mime/packages/mio.xml",
                             "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/"
                             "shared-mime-info\">\n  <mime-type type=\"text/x-mio\"><glob pattern=\"*.mio\"/></mime-type>\n"
                             "</mime-info>\n");
        }
        // The desktop's cache folder stands; the programs make the suite's folder in it.
        fs::create_directories(raiz / "home/.cache");
        entorno.cache_suite = raiz / "home/.cache/velto";
        const std::vector<std::string> antes = arbol(casa);
        const fs::path carpeta = instalar_en(carpeta_instalacion_por_defecto(entorno));
        // A program left a bridge document in the temporary folder.
        escribir_archivo(raiz / "home/.cache/velto/puente_sesion.vtbr", "{}");
        ASSERT_TRUE(desinstalar(carpeta, entorno).exito);
        std::vector<std::string> despues = arbol(casa);
        if (!del_usuario) {
            // With nothing of the user's, the trees must be equal, which also shows that generated
            // files and empty folders are gone.
            EXPECT_EQ(despues, antes);
        } else {
            // The user's own, as they were; the databases rebuilt for them where the tools exist.
            for (const std::string& a : antes) EXPECT_NE(std::ranges::find(despues, a), despues.end()) << a;
            EXPECT_EQ(leer_archivo(raiz / "home/.config/mimeapps.list"), mimeapps);
            for (const std::string& d : despues) {
                EXPECT_EQ(d.find("velto"), std::string::npos) << d;
                EXPECT_EQ(d.find("VudivVelto"), std::string::npos) << d;
            }
            if (velto::buscar_programa("update-mime-database")) {
                // globs2 is generated by update-mime-database from the packages. It must have the
                // user's *.mio pattern and no trace of velto, so it has to be rebuilt after the
                // suite's packages are deleted, not before.
                EXPECT_NE(leer_archivo(datos() / "mime/globs2").find("*.mio"), std::string::npos);
                EXPECT_EQ(leer_archivo(datos() / "mime/globs2").find("velto"), std::string::npos);
            }
            if (velto::buscar_programa("update-desktop-database")) {
                EXPECT_NE(leer_archivo(datos() / "applications/mimeinfo.cache").find("editor.desktop"), std::string::npos);
            }
            fs::remove_all(datos() / "applications");
            fs::remove_all(datos() / "mime");
            fs::remove(raiz / "home/.config/mimeapps.list");
        }
    }
}

// The applications cache the desktop's tool made for the suite goes with it once it holds
// nothing but its header, even where the user keeps desktop entries of their own (the tool
// runs again for them); a cache that stood before the suite came stays.
TEST_F(Instalador, LaCacheDeAplicacionesQueHizoLaSuiteNoQuedaVacia) {
    if (!velto::buscar_programa("update-desktop-database")) GTEST_SKIP() << "sin update-desktop-database";
    const fs::path casa = raiz / "home";
    const fs::path cache = datos() / "applications/mimeinfo.cache";
    // This entry has no MimeType line, so it gives the cache nothing to list. After the suite's
    // entries go, the tool would write just the header.
    escribir_archivo(datos() / "applications/notas.desktop", "[Desktop Entry]\nType=Application\nName=Notas\nExec=true\n");
    // The order of the rounds matters: the first has to begin without a cache and must end without
    // one, and the second writes its own before installing.
    for (const bool cache_previa : {false, true}) {
        SCOPED_TRACE(cache_previa);
        if (cache_previa) escribir_archivo(cache, "[MIME Cache]\n");
        const std::vector<std::string> antes = arbol(casa);
        const fs::path carpeta = instalar_en(carpeta_instalacion_por_defecto(entorno));
        // Shows that the tool did run during the installation; otherwise a missing cache at the
        // end would prove nothing.
        EXPECT_NE(leer_archivo(cache).find("velto_tabro.desktop"), std::string::npos);
        ASSERT_TRUE(desinstalar(carpeta, entorno).exito);
        EXPECT_EQ(arbol(casa), antes);
        EXPECT_EQ(fs::exists(cache), cache_previa);
    }
    // Without file types the suite's cache holds nothing from the start: it goes at once.
    fs::remove(cache);
    SeleccionInstalacion sin_tipos = seleccion_completa();
    sin_tipos.tipos_archivo = false;
    const fs::path carpeta = instalar_en(carpeta_instalacion_por_defecto(entorno), sin_tipos);
    EXPECT_FALSE(fs::exists(cache));
    ASSERT_TRUE(desinstalar(carpeta, entorno).exito);
    EXPECT_FALSE(fs::exists(cache));
}

// A package whose velto_tabro and legal/ are symbolic links, and one of whose manuals is one:
// the links are counted out and never followed. Chosen, the linked program is refused with
// why; unticked, the rest installs and the outcome names what was skipped.
TEST_F(Instalador, LosEnlacesDelPaqueteSeOmitenDiciendoPorQue) {
    fs::remove(paquete / "velto_tabro");
    // A link can be created before its target exists. The target is written on the next line, so
    // it resolves to a real file by the time the package is read and is refused for being a link,
    // not for being broken.
    fs::create_symlink(raiz / "fuera_tabro", paquete / "velto_tabro");
    escribir_archivo(raiz / "fuera_tabro", "fuera");
    escribir_archivo(raiz / "legal_real" / "LICENCIA.txt", "Licencia\n");
    fs::remove_all(paquete / "legal");
    fs::create_directory_symlink(raiz / "legal_real", paquete / "legal");
    fs::create_symlink(raiz / "fuera_tabro", paquete / "docs" / "enlace.md");

    const ContenidoPaquete c = leer_contenido_paquete(paquete);
    EXPECT_EQ(c.carpeta, paquete);
    // Nine programs less the linked one make eight. The linked program is reported in its own slot
    // of programas, index 1, while enlaces lists the other links and does not repeat it.
    EXPECT_EQ(c.disponibles(), 8u);
    EXPECT_EQ(c.programas[1], EstadoEnPaquete::Enlace);
    EXPECT_EQ(c.enlaces, (std::vector<std::string>{"legal", "docs/enlace.md"}));
    EXPECT_EQ(leer_contenido_paquete(raiz / "nada").disponibles(), 0u);

    const fs::path carpeta = raiz / "home" / "Suite";
    ResultadoInstalador r = instalar(carpeta, paquete, seleccion_completa(), entorno);
    EXPECT_FALSE(r.exito);
    EXPECT_EQ(r.texto.es, "'velto_tabro' en '" + paquete.string() +
                              "' es un enlace simbólico y el instalador solo copia archivos reales: desmárcalo o usa un "
                              "paquete sin enlaces.");
    // The refusal comes before the destination is created, so there is nothing to undo.
    EXPECT_FALSE(fs::exists(carpeta));
    SeleccionInstalacion sel = seleccion_completa();
    sel.modulos[1] = false;
    r = instalar(carpeta, paquete, sel, entorno);
    ASSERT_TRUE(r.exito) << r.texto;
    // The count is two and not three: velto_tabro was deselected, so it is not among the things
    // skipped.
    EXPECT_NE(r.texto.es.find(" Se omitieron 2 elemento(s) del paquete por ser enlaces simbólicos: legal, docs/enlace.md."),
              std::string::npos)
        << r.texto;
    EXPECT_TRUE(std::ranges::any_of(r.registro, [](const TextoDoble& l) {
        return l.es == "! Se omitió 'legal' del paquete: es un enlace simbólico, y el instalador solo copia archivos y "
                       "carpetas reales.";
    }));
    // symlink_status looks at the link itself. Plain exists would follow it, and a copied link
    // whose target is missing would then pass as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(carpeta / "legal")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(carpeta / "docs" / "enlace.md")));
    EXPECT_FALSE(fs::exists(carpeta / "velto_tabro"));
    // A package of nothing but links says so.
    const fs::path enlaces = raiz / "solo_enlaces";
    fs::create_directories(enlaces);
    // Each link points to a real program, so the targets are fine and being a link is the only
    // ground for refusing. This case has its own message, different from the one for a folder
    // without programs.
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) fs::create_symlink(paquete / "velto_rivel", enlaces / m.id);
    r = instalar(raiz / "home" / "Otra", enlaces, seleccion_completa(), entorno);
    EXPECT_EQ(r.texto.es, "Los programas de Suite Velto en '" + enlaces.string() +
                              "' son enlaces simbólicos; el instalador solo copia archivos reales.");
}

// A modification moves the bar at each of its steps, not only at the end.
TEST_F(Instalador, LaModificacionMueveLaBarraConElTrabajo) {
    const fs::path carpeta = instalar_en(raiz / "home" / "Suite");
    std::vector<float> fracciones;
    const AvisoProgreso aviso = [&](const TextoDoble&, std::optional<float> f) {
        if (f) fracciones.push_back(*f);
    };
    SeleccionInstalacion sel = seleccion_completa();
    // One program and the manuals are removed, which gives the modification several steps to
    // report without needing a package.
    sel.modulos[3] = false;
    sel.docs = false;
    ASSERT_TRUE(modificar(carpeta, std::nullopt, sel, entorno, aviso).exito);
    ASSERT_GE(fracciones.size(), 4u);
    // is_sorted accepts repeated values, so the bar may stand still but not go back. The last
    // value is compared exactly, which is sound because 1.0 has an exact float form.
    EXPECT_TRUE(std::ranges::is_sorted(fracciones));
    EXPECT_EQ(fracciones.back(), 1.0f);
    // Before the last step (the desktop's databases) the bar stands well past the start.
    EXPECT_TRUE(std::ranges::any_of(fracciones, [](float f) { return f >= 0.2f && f < 0.9f; }));
}

}  // namespace
}  // namespace colvo::prueba
