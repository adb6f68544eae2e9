/*
 * Checks how the platform helpers pick the user's folders, prepare the private temporary folder,
 * name the running program and start others. The folder tests steer each helper through
 * environment variables, set or unset by guards that live as long as the case. The private folder
 * is then inspected on disk, since its mode and kind matter as much as its path. The launch tests
 * run or fail to run a real process and judge it by its error or by the file it leaves.
 */
#include "velto_ui_common/plataforma.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::VariableEntorno;

TEST(Plataforma, CarpetaDeConfiguracion) {
    {
        VariableEntorno a("APPDATA", "/datos/appdata");
        EXPECT_EQ(carpeta_config_usuario(), fs::path("/datos/appdata"));
    }
    {
        VariableEntorno a("APPDATA", "");
        EXPECT_EQ(carpeta_config_usuario(), fs::path(""));
    }
    {
        VariableEntorno a("APPDATA", std::nullopt);
        VariableEntorno x("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(carpeta_config_usuario(), fs::path("/xdg/config"));
    }
    {
        // Both earlier sources have to be unset before HOME is consulted, which then gives .config
        // for settings and .local/share for data.
        VariableEntorno a("APPDATA", std::nullopt);
        VariableEntorno x("XDG_CONFIG_HOME", std::nullopt);
        VariableEntorno h("HOME", "/home/ana");
        EXPECT_EQ(carpeta_config_usuario(), fs::path("/home/ana/.config"));
        EXPECT_EQ(carpeta_datos_usuario(), fs::path("/home/ana/.local/share"));
    }
}

TEST(Plataforma, CarpetaDeDocumentos) {
    const fs::path home = prueba::carpeta_nueva();
    VariableEntorno h("HOME", home.string());
    VariableEntorno x("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(carpeta_documentos_usuario(), home / "Documents");
    fs::create_directories(home / ".config");
    // A comment and another folder's entry come before the wanted line, so the reader has to
    // search by key, and $HOME has to be expanded to the folder set above. The second call sees
    // the new file, so the first answer is not kept.
    prueba::escribir_archivo(home / ".config" / "user-dirs.dirs",
                             "# comentario\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    EXPECT_EQ(carpeta_documentos_usuario(), home / "Documentos");
}

TEST(Plataforma, CarpetaTemporalPrivada) {
    const fs::path runtime = prueba::carpeta_nueva();
    VariableEntorno x("XDG_RUNTIME_DIR", runtime.string());

    auto c = carpeta_temporal_privada();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(*c, runtime / "velto");
    struct stat st {};
    // lstat describes the entry itself, where stat would follow a link and report its target.
    ASSERT_EQ(lstat(c->c_str(), &st), 0);
    // st_mode also carries the file type; the mask leaves the permission bits, and 0700 is the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder others may enter is closed again.
    chmod(c->c_str(), 0777);
    ASSERT_TRUE(carpeta_temporal_privada());
    ASSERT_EQ(lstat(c->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is refused.
    fs::remove(*c);
    const fs::path otra = prueba::carpeta_nueva();
    fs::create_directory_symlink(otra, *c);
    auto r = carpeta_temporal_privada();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("no es segura"), std::string::npos);
}

TEST(Plataforma, SinRuntimeUsaTmpConElUsuario) {
    VariableEntorno x("XDG_RUNTIME_DIR", std::nullopt);
    auto c = carpeta_temporal_privada();
    ASSERT_TRUE(c) << c.error();
    // /tmp is shared by all users, so the effective user id in the name keeps their folders apart.
    EXPECT_EQ(*c, fs::path("/tmp/velto-" + std::to_string(geteuid())));
}

TEST(Plataforma, ProgramaYArgumentos) {
    auto exe = ruta_programa_actual();
    ASSERT_TRUE(exe);
    EXPECT_TRUE(exe->is_absolute());
    EXPECT_TRUE(fs::is_regular_file(*exe));
    EXPECT_EQ(nombre_archivo_programa("velto_marvo"), "velto_marvo");
    // A leading dash could be taken for an option, so "./" goes in front; an absolute path starts
    // with a slash and stays as it is.
    EXPECT_EQ(argumento_ruta_seguro("-x.csv"), "./-x.csv");
    EXPECT_EQ(argumento_ruta_seguro("/a/-x.csv"), "/a/-x.csv");
    EXPECT_EQ(argumento_ruta_seguro(""), "");
}

TEST(Plataforma, IniciarProgramaInexistente) {
    const std::string args[] = {"a"};
    auto r = iniciar_programa("/no/existe/programa_h5", args);
    ASSERT_FALSE(r);
    // The system's own text and number reach the caller, so a failed start is not mistaken for a
    // program that ran.
    EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
}

TEST(Plataforma, IniciarProgramaNoEsperaNiUsaShell) {
    const fs::path carpeta = prueba::carpeta_nueva();
    const fs::path salida = carpeta / "salida.txt";
    // The argument would run a command if a shell saw it.
    const std::string args[] = {"-c", "import sys; open(sys.argv[1], 'w').write(sys.argv[2] + '\\n')",
                                salida.string(), "$(touch " + (carpeta / "inyectado").string() + ")"};
    ASSERT_TRUE(iniciar_programa("python3", args));
    // The launch returns without waiting for the child, so the test has to wait for its file.
    auto texto = prueba::esperar_archivo(salida);
    ASSERT_TRUE(texto);
    // After -c, Python's argv[1] is the output path and argv[2] is args[3]. A shell would have
    // replaced $(...) before Python saw it.
    EXPECT_EQ(*texto, args[3] + "\n");
    EXPECT_FALSE(fs::exists(carpeta / "inyectado"));
}

TEST(Plataforma, NombreDeEquipo) { EXPECT_FALSE(nombre_equipo_sistema().empty()); }

}  // namespace
}  // namespace velto
