#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/trabajo.hpp"

#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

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
    prueba::escribir_archivo(home / ".config" / "user-dirs.dirs",
                             "# comentario\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    EXPECT_EQ(carpeta_documentos_usuario(), home / "Documentos");
}

TEST(Plataforma, CarpetaTemporalPrivada) {
    const fs::path cache = prueba::carpeta_nueva() / "no" / "existe";
    const fs::path runtime = prueba::carpeta_nueva();
    VariableEntorno c("XDG_CACHE_HOME", cache.string());
    // The runtime folder is memory on most desktops: a bridge document of hundreds of MB
    // does not go there.
    VariableEntorno x("XDG_RUNTIME_DIR", runtime.string());

    auto carpeta = carpeta_temporal_privada();
    ASSERT_TRUE(carpeta) << carpeta.error();
    EXPECT_EQ(*carpeta, cache / "velto");
    EXPECT_FALSE(fs::exists(runtime / "velto"));
    struct stat st {};
    ASSERT_EQ(lstat(carpeta->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    // A folder others may enter is closed again.
    chmod(carpeta->c_str(), 0777);
    ASSERT_TRUE(carpeta_temporal_privada());
    ASSERT_EQ(lstat(carpeta->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is refused.
    fs::remove(*carpeta);
    const fs::path otra = prueba::carpeta_nueva();
    fs::create_directory_symlink(otra, *carpeta);
    auto r = carpeta_temporal_privada();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("no es segura"), std::string::npos);

    // So is a file.
    fs::remove(*carpeta);
    std::ofstream(*carpeta) << "x";
    EXPECT_FALSE(carpeta_temporal_privada());
}

TEST(Plataforma, SinCacheUsaLaCarpetaPersonal) {
    const fs::path home = prueba::carpeta_nueva();
    VariableEntorno h("HOME", home.string());
    for (const std::optional<std::string>& cache : {std::optional<std::string>(), std::optional<std::string>("relativa")}) {
        VariableEntorno c("XDG_CACHE_HOME", cache);
        auto carpeta = carpeta_temporal_privada();
        ASSERT_TRUE(carpeta) << carpeta.error();
        EXPECT_EQ(*carpeta, home / ".cache" / "velto");
    }
}

TEST(Plataforma, ProgramaYArgumentos) {
    auto exe = ruta_programa_actual();
    ASSERT_TRUE(exe);
    EXPECT_TRUE(exe->is_absolute());
    EXPECT_TRUE(fs::is_regular_file(*exe));
    EXPECT_EQ(nombre_archivo_programa("velto_marvo"), "velto_marvo");
    EXPECT_EQ(argumento_ruta_seguro("-x.csv"), "./-x.csv");
    EXPECT_EQ(argumento_ruta_seguro("/a/-x.csv"), "/a/-x.csv");
    EXPECT_EQ(argumento_ruta_seguro(""), "");
}

TEST(Plataforma, IniciarProgramaInexistente) {
    const std::string args[] = {"a"};
    auto r = iniciar_programa("/no/existe/programa_h5", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No existe el archivo o la carpeta (No such file or directory, os error 2)");
}

TEST(Plataforma, IniciarProgramaNoEsperaNiUsaShell) {
    const fs::path carpeta = prueba::carpeta_nueva();
    const fs::path salida = carpeta / "salida.txt";
    // The argument would run a command if a shell saw it.
    const std::string args[] = {"-c", "import sys; open(sys.argv[1], 'w').write(sys.argv[2] + '\\n')",
                                salida.string(), "$(touch " + (carpeta / "inyectado").string() + ")"};
    ASSERT_TRUE(iniciar_programa("python3", args));
    auto texto = prueba::esperar_archivo(salida);
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, args[3] + "\n");
    EXPECT_FALSE(fs::exists(carpeta / "inyectado"));
}

// A bare name never starts a program of the working folder, whatever the search path
// says: empty and relative entries are skipped, and the path found is the one started.
TEST(Plataforma, IniciarProgramaNoBuscaEnLaCarpetaDeTrabajo) {
    const fs::path carpeta = prueba::carpeta_nueva();
    const fs::path marca = carpeta / "ejecutado";
    prueba::escribir_archivo(carpeta / "velto_h5_falso", "#!/bin/sh\necho ok > '" + marca.string() + "'\n");
    fs::permissions(carpeta / "velto_h5_falso", fs::perms::owner_all);
    const fs::path antes = fs::current_path();
    fs::current_path(carpeta);
    for (const char* ruta : {"", ".", "./", ":/usr/bin", ".:/usr/bin", "/usr/bin::", "sub/.."}) {
        prueba::VariableEntorno path("PATH", std::string(ruta));
        auto r = iniciar_programa("velto_h5_falso", {});
        ASSERT_FALSE(r) << ruta;
        EXPECT_EQ(r.error(), "No existe el archivo o la carpeta (No such file or directory, os error 2)");
    }
    fs::current_path(antes);
    // Through an absolute folder of the search path it starts.
    prueba::VariableEntorno path("PATH", "/nada:" + carpeta.string());
    ASSERT_TRUE(iniciar_programa("velto_h5_falso", {}));
    EXPECT_TRUE(prueba::esperar_archivo(marca));
}

// Started children are reaped by a worker handed to the process, which the program's end
// stops and joins like any other; no zombie is left once the child has ended.
TEST(Plataforma, LosHijosSeRecogenConUnTrabajadorDelProceso) {
    detener_trabajos_del_proceso();
    const std::string args[] = {"5"};
    ASSERT_TRUE(iniciar_programa("sleep", args));
    EXPECT_EQ(trabajos_del_proceso_pendientes(), 1u);
    // The program's end does not wait for the child.
    detener_trabajos_del_proceso();
    EXPECT_EQ(trabajos_del_proceso_pendientes(), 0u);

    const std::string nada[] = {"-c", "exit 0"};
    ASSERT_TRUE(iniciar_programa("/bin/sh", nada));
    // Peeks without reaping: the child is gone from the table once the worker took it.
    siginfo_t info{};
    int r = 0;
    for (int i = 0; i < 5000; ++i) {
        info = siginfo_t{};
        r = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid != 0) {
            // Only the sleeping child of above may still be there: it is not ours to reap.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        break;
    }
    EXPECT_TRUE(r != 0 || info.si_pid == 0);
    detener_trabajos_del_proceso();
}

TEST(Plataforma, NombreDeEquipo) { EXPECT_FALSE(nombre_equipo_sistema().empty()); }

}  // namespace
}  // namespace velto
