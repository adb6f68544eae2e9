// Running a program and reading its output (ejecutar_proceso), without a window.
#include "velto_servicios/plataforma.hpp"

#include "carpeta_prueba.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stop_token>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

PeticionProceso sh(std::string orden) {
    PeticionProceso p;
    p.programa = "/bin/sh";
    p.argumentos = {"-c", std::move(orden)};
    return p;
}

// Output, error, exit code, input and the output limit, each case one run.
TEST(Proceso, SalidaEntradaYCodigo) {
    const std::string grande(1 << 20, 'x');
    struct Caso {
        const char* nombre;
        PeticionProceso peticion;
        std::string salida;
        std::string errores;
        int codigo;
        bool salida_truncada = false;
        bool errores_truncados = false;
    };
    auto con = [](PeticionProceso p, auto cambio) {
        cambio(p);
        return p;
    };
    const Caso casos[] = {
        {"salida, errores y código", sh("printf uno; printf dos >&2; exit 3"), "uno", "dos", 3},
        // Each argument arrives whole and untouched: no shell sees them.
        {"argumentos tal cual",
         con(PeticionProceso{}, [](PeticionProceso& p) {
             p.programa = "printf";
             p.argumentos = {"%s|", "$(whoami)", "a b", "*", "'\"", ""};
         }),
         "$(whoami)|a b|*|'\"||", "", 0},
        {"entrada", con(sh("cat; printf fin"), [](PeticionProceso& p) { p.entrada = "hola\nmundo\n"; }),
         "hola\nmundo\nfin", "", 0},
        {"entrada vacía", con(sh("cat; printf fin"), [](PeticionProceso& p) { p.entrada = ""; }), "fin", "", 0},
        // Without input text the child reads an empty input instead of waiting on ours.
        {"sin entrada", sh("cat; printf fin"), "fin", "", 0},
        // A megabyte in and out at once: neither side may wait on the other.
        {"entrada grande con límite",
         con(PeticionProceso{}, [&](PeticionProceso& p) {
             p.programa = "cat";
             p.entrada = grande;
             p.limite_salida = 1000;
         }),
         grande.substr(0, 1000), "", 0, true},
        {"límite de errores",
         con(sh("printf 0123456789 >&2; printf ok"), [](PeticionProceso& p) { p.limite_salida = 4; }), "ok", "0123",
         0, false, true},
        // Variables of the request join the caller's, replacing a namesake.
        {"entorno", con(sh("printf '%s|%s|%s' \"$VELTO_A\" \"$HOME\" \"${PATH:+hay}\""),
                        [](PeticionProceso& p) { p.entorno = {"VELTO_A=uno=dos", "HOME=/nada"}; }),
         "uno=dos|/nada|hay", "", 0},
        // A child that reads nothing: the input is dropped, no SIGPIPE ends this program.
        {"hijo que no lee", con(sh("exit 0"), [&](PeticionProceso& p) { p.entrada = grande; }), "", "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto r = ejecutar_proceso(c.peticion);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->salida, c.salida);
        EXPECT_EQ(r->errores, c.errores);
        EXPECT_EQ(r->codigo, c.codigo);
        EXPECT_FALSE(r->senal);
        EXPECT_EQ(r->salida_truncada, c.salida_truncada);
        EXPECT_EQ(r->errores_truncados, c.errores_truncados);
        EXPECT_FALSE(r->tiempo_agotado);
        EXPECT_FALSE(r->detenido);
    }
}

TEST(Proceso, ProgramaQueNoSeInicia) {
    for (const char* programa : {"/nonexistent/velto", "velto_programa_que_no_existe", ""}) {
        SCOPED_TRACE(programa);
        PeticionProceso p;
        p.programa = programa;
        const auto r = ejecutar_proceso(p);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("No se pudo iniciar")) << r.error();
    }
}

bool proceso_ido(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The time limit ends the child and what it started, also a child that ignores SIGTERM;
// what it wrote before is kept.
TEST(Proceso, TiempoLimite) {
    struct Caso {
        const char* nombre;
        const char* orden;
        int senal;
    };
    const Caso casos[] = {
        {"termina", "sleep 30 & echo $!; wait", SIGTERM},
        {"ignora SIGTERM", "trap '' TERM; sleep 30 & echo $!; wait; wait", SIGKILL},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        PeticionProceso p = sh(c.orden);
        p.tiempo_limite = 300ms;
        const auto inicio = std::chrono::steady_clock::now();
        const auto r = ejecutar_proceso(p);
        ASSERT_TRUE(r) << r.error();
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 20s);
        EXPECT_TRUE(r->tiempo_agotado);
        EXPECT_FALSE(r->detenido);
        EXPECT_EQ(r->senal, c.senal);
        EXPECT_EQ(r->codigo, -1);
        const pid_t nieto = std::atoi(r->salida.c_str());
        ASSERT_GT(nieto, 0) << r->salida;
        EXPECT_TRUE(proceso_ido(nieto)) << "the child's own child " << nieto << " is still running";
    }
}

// Asking the caller's worker to stop ends the child at once.
TEST(Proceso, ParadaTerminaElHijo) {
    std::stop_source parada;
    std::jthread pedir([&] {
        std::this_thread::sleep_for(200ms);
        parada.request_stop();
    });
    PeticionProceso p = sh("echo $$; exec sleep 30");
    p.tiempo_limite.reset();
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = ejecutar_proceso(p, parada.get_token());
    ASSERT_TRUE(r) << r.error();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 20s);
    EXPECT_TRUE(r->detenido);
    EXPECT_FALSE(r->tiempo_agotado);
    EXPECT_EQ(r->senal, SIGTERM);
    // Reaped too: no zombie is left.
    EXPECT_TRUE(proceso_ido(std::atoi(r->salida.c_str())));
}

// The pipes (fd > 2) a new child holds, by pipe identity.
std::set<std::string> tubos_de_un_hijo() {
    const auto r = ejecutar_proceso(sh("ls -l /proc/$$/fd"));
    EXPECT_TRUE(r);
    std::set<std::string> tubos;
    if (!r) return tubos;
    std::size_t inicio = 0;
    while (inicio < r->salida.size()) {
        std::size_t fin = r->salida.find('\n', inicio);
        if (fin == std::string::npos) fin = r->salida.size();
        const std::string l = r->salida.substr(inicio, fin - inicio);
        inicio = fin + 1;
        const std::size_t flecha = l.find(" -> pipe:");
        if (flecha == std::string::npos) continue;
        const std::size_t antes = l.rfind(' ', flecha - 1);
        if (std::atoi(l.substr(antes + 1, flecha - antes - 1).c_str()) > 2) tubos.insert(l.substr(flecha + 4));
    }
    return tubos;
}

// A child started from another thread while one runs does not inherit its pipes.
TEST(Proceso, OtroHijoNoHeredaLosTubos) {
    const std::set<std::string> antes = tubos_de_un_hijo();
    std::stop_source parada;
    std::optional<std::expected<ResultadoProceso, std::string>> largo;
    std::jthread hilo([&] {
        PeticionProceso p = sh("echo listo; cat; sleep 30");
        p.entrada = std::string(1 << 20, 'x');  // keeps the input pipe open as well
        p.limite_salida = 16;
        largo = ejecutar_proceso(p, parada.get_token());
    });
    std::this_thread::sleep_for(200ms);
    const std::set<std::string> durante = tubos_de_un_hijo();
    parada.request_stop();
    hilo.join();
    EXPECT_EQ(durante, antes);
    ASSERT_TRUE(largo && *largo);
    EXPECT_TRUE((*largo)->detenido);
    EXPECT_TRUE((*largo)->salida.starts_with("listo\n"));
}

// Bare names are looked up in the absolute folders of the search path only.
TEST(Proceso, BuscarPrograma) {
    prueba::CarpetaUsuario carpeta("velto_proceso");
    const fs::path bin = carpeta.raiz() / "bin";
    fs::create_directories(bin);
    const fs::path script = bin / "velto_eco";
    std::ofstream(script) << "#!/bin/sh\necho eco \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(bin / "velto_carpeta");

    const char* anterior = std::getenv("PATH");
    const std::string ruta_anterior = anterior ? anterior : "";
    const fs::path trabajo = fs::current_path();
    fs::current_path(bin);
    struct Caso {
        std::string path;
        const char* nombre;
        std::optional<fs::path> esperado;
    };
    const Caso casos[] = {
        {bin.string() + ":" + ruta_anterior, "velto_eco", script},
        {"/nonexistent:" + bin.string(), "velto_eco", script},
        // The working folder, named or empty, is never searched.
        {".:" + ruta_anterior, "velto_eco", std::nullopt},
        {":" + ruta_anterior, "velto_eco", std::nullopt},
        {"../bin:" + ruta_anterior, "velto_eco", std::nullopt},
        {bin.string(), "velto_carpeta", std::nullopt},
        {bin.string(), "bin/velto_eco", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.path + " " + c.nombre);
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(buscar_programa(c.nombre), c.esperado);
    }
    setenv("PATH", (bin.string() + ":" + ruta_anterior).c_str(), 1);
    PeticionProceso p;
    p.programa = "velto_eco";
    p.argumentos = {"a"};
    const auto r = ejecutar_proceso(p);
    setenv("PATH", ruta_anterior.c_str(), 1);
    fs::current_path(trabajo);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->salida, "eco a\n");
}

}  // namespace
}  // namespace velto
