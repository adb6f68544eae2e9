#include "velto_servicios/config.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/plataforma.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::carpeta_nueva;
using prueba::crear_programa;
using prueba::esperar_archivo;
using prueba::lineas;

TEST(Lanzador, ModuloJuntoAlProgramaRecibeLaRuta) {
    const fs::path carpeta = carpeta_nueva();
    const fs::path salida = carpeta / "args.txt";
    crear_programa(carpeta, "velto_cotra", salida);

    ASSERT_TRUE(lanzar_modulo_en(carpeta, "velto_cotra", std::string_view("/datos/puente.vtbr")));
    auto texto = esperar_archivo(salida);
    ASSERT_TRUE(texto);
    // The program writes its own path on the first line and then one line per argument, in
    // brackets so that an empty or padded argument can still be seen.
    EXPECT_EQ(lineas(*texto), (std::vector<std::string>{(carpeta / "velto_cotra").string(), "[/datos/puente.vtbr]"}));
}

TEST(Lanzador, ArgumentoVacioOAusente) {
    const fs::path carpeta = carpeta_nueva();
    const fs::path salida = carpeta / "args.txt";
    crear_programa(carpeta, "velto_rivel", salida);

    // An empty text and no text differ: the first still passes one argument, written as `[]`,
    // while nullopt passes none and leaves just the program's line.
    ASSERT_TRUE(lanzar_modulo_en(carpeta, "velto_rivel", std::string_view("")));
    auto texto = esperar_archivo(salida);
    ASSERT_TRUE(texto);
    EXPECT_EQ(lineas(*texto).size(), 2u);
    EXPECT_EQ(lineas(*texto)[1], "[]");

    // Without this the wait below could find the file of the first launch and compare old output.
    fs::remove(salida);
    ASSERT_TRUE(lanzar_modulo_en(carpeta, "velto_rivel", std::nullopt));
    texto = esperar_archivo(salida);
    ASSERT_TRUE(texto);
    EXPECT_EQ(lineas(*texto).size(), 1u);
}

TEST(Lanzador, RutaQueEmpiezaConGuionNoPareceUnaOpcion) {
    const fs::path carpeta = carpeta_nueva();
    const fs::path salida = carpeta / "args.txt";
    crear_programa(carpeta, "velto_vanta", salida);
    ASSERT_TRUE(lanzar_modulo_en(carpeta, "velto_vanta", std::string_view("--borrar-todo.vdsh")));
    auto texto = esperar_archivo(salida);
    ASSERT_TRUE(texto);
    // The added `./` names the same file but no longer begins with a dash, so the module cannot
    // take it for an option.
    EXPECT_EQ(lineas(*texto)[1], "[./--borrar-todo.vdsh]");
}

TEST(Lanzador, ProgramaQueFaltaDaElMensaje) {
    const fs::path carpeta = carpeta_nueva();
    // PATH is left as it is in this test, so the name has to be one that no machine is likely to
    // have.
    auto r = lanzar_modulo_en(carpeta, "velto_no_existe_h5", std::string_view("x.csv"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "No se pudo iniciar 'velto_no_existe_h5' (No existe el archivo o la carpeta (No such file or directory, os error 2)). "
              "Compila o instala el módulo correspondiente en la carpeta de la suite.");
}

// Where the program is found decides what starts and what a failure names; an entry of
// any kind beside the suite counts as installed, and is tried as it is.
TEST(Lanzador, ProgramaJuntoALaSuiteOEnLaRutaDeBusqueda) {
    enum class Junto { Nada, Programa, Carpeta };
    struct Caso {
        std::string_view nombre;
        Junto junto;
        bool en_path;
        bool instalado;
        std::string_view error;  // empty: it starts
    };
    // In the first case the program is in both places and the one beside the suite must win. In
    // the last, a folder holds the name there and starting it fails with error 13, although PATH
    // has a program that would work: there is no falling back once something stands beside the
    // suite. The message then names the full path, and just the bare name when nothing was there.
    const Caso casos[] = {
        {"junto al programa", Junto::Programa, true, true, ""},
        {"solo en la ruta de busqueda", Junto::Nada, true, false, ""},
        {"en ningun sitio", Junto::Nada, false, false,
         "No se pudo iniciar 'velto_tabro' (No existe el archivo o la carpeta (No such file or directory, os error 2)). Compila o instala el módulo "
         "correspondiente en la carpeta de la suite."},
        {"una carpeta con su nombre", Junto::Carpeta, true, true,
         "No se pudo iniciar '{suite}/velto_tabro' (Permiso denegado (Permission denied, os error 13)). Compila o instala el módulo "
         "correspondiente en la carpeta de la suite."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The space in the folder name, like those in the file path below, would split the call if
        // it ever went through a shell unquoted.
        const fs::path suite = carpeta_nueva() / "mi suite";
        const fs::path ruta_busqueda = carpeta_nueva();
        const fs::path salida = carpeta_nueva() / "args.txt";
        fs::create_directories(suite);
        if (c.junto == Junto::Programa) crear_programa(suite, "velto_tabro", salida);
        if (c.junto == Junto::Carpeta) fs::create_directory(suite / "velto_tabro");
        if (c.en_path) crear_programa(ruta_busqueda, "velto_tabro", salida);
        // The test's folder comes first, so its program is found before one of the same name in
        // the system folders.
        prueba::VariableEntorno path("PATH", ruta_busqueda.string() + ":/usr/bin:/bin");

        EXPECT_EQ(modulo_instalado_en(suite, "velto_tabro"), c.instalado);
        auto r = lanzar_modulo_en(suite, "velto_tabro", std::string_view("/datos/mis tablas/ventas 2026.csv"));
        if (!c.error.empty()) {
            ASSERT_FALSE(r);
            std::string esperado(c.error);
            // The suite folder is new for each case, so the table holds the 7-character mark
            // `{suite}` and the real path is put in here.
            if (auto p = esperado.find("{suite}"); p != std::string::npos) esperado.replace(p, 7, suite.string());
            EXPECT_EQ(r.error(), esperado);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        auto texto = esperar_archivo(salida);
        ASSERT_TRUE(texto);
        const fs::path esperado = (c.junto == Junto::Programa ? suite : ruta_busqueda) / "velto_tabro";
        EXPECT_EQ(lineas(*texto), (std::vector<std::string>{esperado.string(), "[/datos/mis tablas/ventas 2026.csv]"}));
    }
    // With no suite folder nothing counts as installed, and neither does an id that tries to climb
    // out of the folder.
    EXPECT_FALSE(modulo_instalado_en(std::nullopt, "velto_tabro"));
    EXPECT_FALSE(modulo_instalado_en(carpeta_nueva(), "../velto_tabro"));
    // The launcher does not wait for its programs, yet those that end must still be reaped, or
    // each would remain as a zombie of this process.
    EXPECT_TRUE(prueba::esperar_sin_hijos_terminados());
}

// xdg-open gets the trimmed text as one argument that cannot read as one of its options.
TEST(Lanzador, AbrirRutaOUrl) {
    const fs::path carpeta = carpeta_nueva();
    const fs::path con_espacios = carpeta / "mis informes";
    fs::create_directories(con_espacios);
    prueba::escribir_archivo(carpeta / "hoja.csv", "a\n");
    const fs::path programas = carpeta_nueva();
    const fs::path salida = carpeta / "args.txt";
    crear_programa(programas, "xdg-open", salida);
    prueba::VariableEntorno path("PATH", programas.string() + ":/usr/bin:/bin");
    const std::string cwd = fs::current_path().string();
    struct Caso {
        std::string texto;
        std::string argumento;
    };
    const Caso casos[] = {
        {"  " + con_espacios.string() + " \t", con_espacios.string()},
        {"\u00a0" + (carpeta / "hoja.csv").string(), (carpeta / "hoja.csv").string()},
        {" https://intranet.local/buscar?q=ventas&anio=2026 ", "https://intranet.local/buscar?q=ventas&anio=2026"},
        {"--help", cwd + "/--help"},
        {"-x://truco", "./-x://truco"},
        {"no existe.pdf", cwd + "/no existe.pdf"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // All the cases share one output file; an old one left here would be read as the answer to
        // the next case.
        fs::remove(salida);
        auto r = abrir_ruta_o_url(c.texto);
        ASSERT_TRUE(r) << r.error();
        auto texto = esperar_archivo(salida);
        ASSERT_TRUE(texto);
        EXPECT_EQ(lineas(*texto), (std::vector<std::string>{(programas / "xdg-open").string(), "[" + c.argumento + "]"}));
    }
    for (std::string_view blanco : {"", "   ", "\t\n\u3000"}) {
        auto r = abrir_ruta_o_url(blanco);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "No hay ruta o URL configurada para abrir.");
    }
    EXPECT_TRUE(prueba::esperar_sin_hijos_terminados());
}

TEST(Lanzador, AbrirSinXdgOpen) {
    const fs::path vacia = carpeta_nueva();
    // PATH holds a single empty folder, so `xdg-open` cannot be found and the launch itself fails.
    prueba::VariableEntorno path("PATH", vacia.string());
    auto r = abrir_ruta_o_url(" " + vacia.string());
    ASSERT_FALSE(r);
    // An existing folder gets its own wording, "abrir la carpeta", with the trimmed path; the URL
    // below gets the general one.
    EXPECT_EQ(r.error(), "No se pudo abrir la carpeta '" + vacia.string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)");
    r = abrir_ruta_o_url("https://a.b/?x=1&y=2");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No se pudo abrir 'https://a.b/?x=1&y=2': No existe el archivo o la carpeta (No such file or directory, os error 2)");
}

TEST(Lanzador, RecetasYPlantillasDeReporte) {
    struct Caso {
        std::string_view ruta;
        bool vrcp, vdss;
    };
    // Only the last extension counts, in any case: `.vrcp` alone is a hidden name without one, and
    // `x.vdss.` ends in an empty one. In `x.\xffvdss` the hex escape stops at `v`, which is no hex
    // digit, so the extension is a byte that is not UTF-8 followed by `vdss`, and must not match.
    const Caso casos[] = {
        {"limpieza.VRCP", true, false},  {"limpieza.vrcp.bak", false, false}, {".vrcp", false, false},
        {"limpieza.vrc", false, false},  {"a/informe.Vdss", false, true},     {"..", false, false},
        {"x.vdss.", false, false},       {"x.\xffvdss", false, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(es_archivo_vrcp(std::string(c.ruta)), c.vrcp) << c.ruta;
        EXPECT_EQ(es_archivo_vdss(std::string(c.ruta)), c.vdss) << c.ruta;
    }
}

TEST(Lanzador, IdDeModuloQueNoEsUnNombreSimple) {
    const fs::path carpeta = carpeta_nueva();
    // The id is refused before any search. `/bin/true` shows why: taken as a path it would start
    // on most systems, and the launch would seem to have worked.
    for (std::string_view id : {"../bin/sh", "-velto", "", "velto tabro", "/bin/true"}) {
        auto r = lanzar_modulo_en(carpeta, id, std::nullopt);
        ASSERT_FALSE(r) << id;
        EXPECT_NE(r.error().find("(nombre de módulo no válido)"), std::string::npos) << r.error();
    }
}

TEST(Lanzador, AyudaConYSinTema) {
    struct Caso {
        std::optional<std::string_view> tema;
        std::vector<std::string> esperado;
    };
    // A topic of blanks counts as no topic, so `--tema` is never passed without a value after it.
    const Caso casos[] = {
        {std::nullopt, {"[--ayuda]"}},
        {std::string_view("   "), {"[--ayuda]"}},
        {std::string_view("  sql "), {"[--ayuda]", "[--tema]", "[sql]"}},
        {std::string_view("tabro"), {"[--ayuda]", "[--tema]", "[tabro]"}},
    };
    for (const auto& c : casos) {
        const fs::path carpeta = carpeta_nueva();
        const fs::path salida = carpeta / "args.txt";
        crear_programa(carpeta, "velto_marvo", salida);
        ASSERT_TRUE(abrir_ayuda_centro_control_en(carpeta, c.tema));
        auto texto = esperar_archivo(salida);
        ASSERT_TRUE(texto);
        auto l = lineas(*texto);
        // The first line is the program's path, which changes with the folder of each case; the
        // arguments alone are compared.
        l.erase(l.begin());
        EXPECT_EQ(l, c.esperado);
    }
}

TEST(Lanzador, AyudaSinCentroDeControl) {
    const fs::path carpeta = carpeta_nueva();
    // Keeps a control centre installed on the machine from being found and started by the test.
    prueba::VariableEntorno path("PATH", carpeta.string());
    auto r = abrir_ayuda_centro_control_en(carpeta, std::string_view("tabro"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No se pudo abrir la ayuda en Velto Marvo 'velto_marvo' (No existe el archivo o la carpeta (No such file or directory, os error 2)).");
}

TEST(Lanzador, PuenteEnCarpetaPrivada) {
    const fs::path cache = carpeta_nueva();
    const fs::path runtime = carpeta_nueva();
    prueba::VariableEntorno xdg("XDG_CACHE_HOME", cache.string());
    prueba::VariableEntorno memoria("XDG_RUNTIME_DIR", runtime.string());
    auto ruta = ruta_puente_sesion();
    ASSERT_TRUE(ruta) << ruta.error();
    // Both XDG folders are set, and to different places, so this shows that the cache folder is
    // the one chosen.
    EXPECT_EQ(*ruta, cache / "velto" / "velto_suite_puente.vtbr");
    // Asking for the path creates its folder but not the file.
    EXPECT_FALSE(fs::exists(*ruta));
    struct stat st {};
    ASSERT_EQ(stat(ruta->parent_path().c_str(), &st), 0);
    // The mask drops the file type bits of `st_mode` and leaves the permissions: the owner has
    // full access, group and others have none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Lanzador, DestinoDelGestorDeArchivos) {
    const fs::path carpeta = carpeta_nueva();
    prueba::escribir_archivo(carpeta / "a.csv", "x\n");
    EXPECT_EQ(destino_explorador(carpeta), carpeta);
    EXPECT_EQ(destino_explorador(carpeta / "a.csv"), carpeta);
    EXPECT_EQ(destino_explorador(carpeta / "falta.csv"), carpeta);
    // A bare name has no parent folder to show, so it comes back unchanged instead of as an empty
    // path.
    EXPECT_EQ(destino_explorador("solo_nombre_h5.csv"), fs::path("solo_nombre_h5.csv"));
}

TEST(Lanzador, ExtensionDeRuta) {
    struct Caso {
        std::string_view ruta;
        std::optional<std::string> ext;
    };
    // An absent extension (nullopt) differs from an empty one, as in `nombre.`. Letter case is
    // kept, a dot in a parent folder does not count, and a slash at the end is ignored, so
    // `carpeta/x.csv/` still gives `csv`.
    const Caso casos[] = {
        {"Informe.PDF", "PDF"},    {"LEEME", std::nullopt}, {"nombre.", ""},
        {".bashrc", std::nullopt}, {"a/b.c/d", std::nullopt}, {"a/b.tar.gz", "gz"},
        {"carpeta/x.csv/", "csv"}, {"..", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(extension_de_ruta(c.ruta), c.ext) << c.ruta;
}

TEST(Lanzador, ModuloYEtiquetaPorExtension) {
    struct Caso {
        std::string_view ruta;
        TipoModuloSuite modulo;
        std::string_view etiqueta;
    };
    // Tabro is the fallback for what no other module claims. The label is the extension in lower
    // case with its dot, or `archivo` when it is absent, empty, blank or not valid UTF-8, so the
    // raw bytes of a name do not reach the screen through it.
    const Caso casos[] = {
        {"Informe.PDF", TipoModuloSuite::Dossa, ".pdf"},
        {"datos.JSONL", TipoModuloSuite::Sulko, ".jsonl"},
        {"notas.txt", TipoModuloSuite::Tabro, ".txt"},
        {"tabla.csv", TipoModuloSuite::Tabro, ".csv"},
        {"LEEME", TipoModuloSuite::Tabro, "archivo"},
        {"Reporte.XLSX", TipoModuloSuite::Tabro, ".xlsx"},
        {"termina.", TipoModuloSuite::Tabro, "archivo"},
        {"x.vdsh", TipoModuloSuite::Vanta, ".vdsh"},
        {"x.VRCP", TipoModuloSuite::Rivel, ".vrcp"},
        {"foto.Jpeg", TipoModuloSuite::Ferzo, ".jpeg"},
        {"f.vplc", TipoModuloSuite::Planca, ".vplc"},
        {"c.vctr", TipoModuloSuite::Cotra, ".vctr"},
        {"raro.\xff\xfe", TipoModuloSuite::Tabro, "archivo"},
        {"espacio. ", TipoModuloSuite::Tabro, "archivo"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(modulo_para_archivo(std::string(c.ruta)), c.modulo) << c.ruta;
        EXPECT_EQ(etiqueta_extension(std::string(c.ruta)), c.etiqueta) << c.ruta;
    }
}

TEST(Lanzador, Predicados) {
    EXPECT_TRUE(es_ruta_libro_excel("a.XLSB"));
    EXPECT_TRUE(es_ruta_libro_excel("a.Ods"));
    EXPECT_TRUE(es_ruta_libro_excel("a.xls"));
    // The whole extension must match; beginning with a known one is not enough.
    EXPECT_FALSE(es_ruta_libro_excel("a.xlsxx"));
    EXPECT_FALSE(es_ruta_libro_excel("a.csv"));
    EXPECT_TRUE(es_proyecto_vslk("consulta.VSLK"));
    EXPECT_FALSE(es_proyecto_vslk("consulta."));
    EXPECT_TRUE(es_ruta_proyecto_vtbr("p.VTBR"));
    EXPECT_FALSE(es_ruta_proyecto_vtbr("vtbr"));
}

TEST(Lanzador, IdiomaGlobal) {
    // The language is state shared by the whole process. This line needs it still at its starting
    // value, and the test puts it back to not English before ending, for whatever runs after it.
    EXPECT_FALSE(idioma_global_ingles());
    fijar_idioma_global(Idioma::Ingles);
    EXPECT_TRUE(idioma_global_ingles());
    fijar_idioma_global(false);
    EXPECT_FALSE(idioma_global_ingles());
}

}  // namespace
}  // namespace velto
