/*
 * Checks how a failure becomes a report on disk and a telemetry event. The first tests take the
 * parts alone: file name, text, folder, listing and writing. The next ones call atender_fallo in
 * this process and read back what it left under APPDATA, which they point at a new folder so that
 * configuration, reports and telemetry land together. The last four install the reporter in a
 * child process, because the hook and signal handlers cannot be removed. The child fails there,
 * and the parent, which shares only a folder with it, judges the outcome from the files and the
 * exit status.
 */
#include "velto_servicios/crash.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/telemetria.hpp"
#include "velto_servicios/trabajo.hpp"

#include "json_prueba.hpp"
#include "plataforma_prueba.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <cstdlib>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::VariableEntorno;
using ::prueba::miembro;

TEST(Crash, NombreDelReporte) {
    // Colons in the time become hyphens and the space in the module name becomes an underscore.
    EXPECT_EQ(nombre_reporte_fallo("2026-03-05T07:08:09Z", "Velto Sulko"), "crash_2026-03-05T07-08-09Z_Velto_Sulko.txt");
    // Replacement goes by character, not by byte: ñ takes two bytes in UTF-8 but gives one
    // underscore, and the plus sign gives another.
    EXPECT_EQ(nombre_reporte_fallo("2026-03-05T07:08:09Z", "Velto Año+"), "crash_2026-03-05T07-08-09Z_Velto_A_o_.txt");
}

TEST(Crash, TextoDelReporte) {
    const std::string t = texto_reporte_fallo("2026-03-05T07:08:09Z", "Velto Tabro", "índice fuera de rango",
                                              "src/app.rs:10:5");
    // The whole text is compared, so the order of the seven lines and the final newline are fixed
    // here. Later tests rely on it when they pick lines by index.
    EXPECT_EQ(t,
              "=== Reporte de Diagnóstico Velto ===\n"
              "Fecha UTC: 2026-03-05T07:08:09Z\n"
              "Módulo: Velto Tabro\n"
              "Versión Suite: 2.1.0\n"
              "Sistema: linux (" + std::string(nombre_arquitectura()) + ")\n"
              "Ubicación: src/app.rs:10:5\n"
              "Detalle: índice fuera de rango\n");
}

TEST(Crash, CarpetaDeReportes) {
    VariableEntorno a("APPDATA", "/datos");
    EXPECT_EQ(carpeta_reportes_fallo(), fs::path("/datos/VudivVelto/VeltoTabro/crashes"));
}

TEST(Crash, ListaDeReportes) {
    const fs::path carpeta = prueba::carpeta_nueva() / "crashes";
    // Only the first two names qualify. The extension match is case-sensitive, which drops
    // notas.TXT, and std::filesystem treats ".txt" as a name with no extension.
    for (const char* nombre : {"crash_b.txt", "crash_a.txt", "notas.TXT", "leeme", ".txt"})
        prueba::escribir_archivo(carpeta / nombre, "x");
    // A folder is left out even when its name ends in .txt.
    fs::create_directories(carpeta / "viejos.txt");
    // The target is relative, so it resolves inside the folder itself. A link to a regular file is
    // listed under the link's own name.
    fs::create_symlink("crash_a.txt", carpeta / "enlace.txt");
    fs::create_symlink("no_existe", carpeta / "roto.txt");
    // The order is by name, descending: enlace, crash_b, crash_a. The dangling link is absent.
    EXPECT_EQ(listar_reportes_fallo(carpeta),
              (std::vector<fs::path>{carpeta / "enlace.txt", carpeta / "crash_b.txt", carpeta / "crash_a.txt"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(listar_reportes_fallo(carpeta / "falta").empty());

    // From here on the overload without arguments is tested, which takes its folder from APPDATA.
    // Nothing has created that folder yet, so the first call finds no reports.
    VariableEntorno a("APPDATA", prueba::carpeta_nueva().string());
    EXPECT_TRUE(listar_reportes_fallo().empty());
    prueba::escribir_archivo(carpeta_reportes_fallo() / "crash_b.txt", "x");
    prueba::escribir_archivo(carpeta_reportes_fallo() / "crash_a.txt", "x");
    prueba::escribir_archivo(carpeta_reportes_fallo() / "notas.TXT", "x");
    prueba::escribir_archivo(carpeta_reportes_fallo() / "leeme", "x");
    fs::create_directories(carpeta_reportes_fallo() / "viejos.txt");
    EXPECT_EQ(listar_reportes_fallo(), (std::vector<fs::path>{carpeta_reportes_fallo() / "crash_b.txt",
                                                              carpeta_reportes_fallo() / "crash_a.txt"}));
}

TEST(Crash, EscribirReporte) {
    const fs::path base = prueba::carpeta_nueva();
    // Neither "a" nor "crashes" exists yet, so the writer has to create both levels.
    auto r = escribir_reporte_fallo(base / "a" / "crashes", "Velto Dossa", "m", "x.cpp:1:2");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->parent_path(), base / "a" / "crashes");
    EXPECT_EQ(prueba::lineas(prueba::leer_archivo(*r)).size(), 7u);

    // A regular file where a parent folder is needed makes the creation fail whatever the user's
    // permissions, so the test also holds when run as root.
    prueba::escribir_archivo(base / "archivo", "x");
    r = escribir_reporte_fallo(base / "archivo" / "crashes", "Velto Dossa", "m", "x.cpp:1:2");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo crear carpeta de crashes: ")) << r.error();
}

// Death tests re-run the test body in a new process; the folder travels to it through
// the environment so that both look at the same place.
class CarpetaCompartida {
public:
    // The parent finds no variable, so it makes the folder and exports the path. The child
    // inherits the environment, runs the test from its start and takes the first branch. The
    // object must therefore be built before the death-test statement.
    CarpetaCompartida() {
        if (const char* c = std::getenv(kVariable)) {
            ruta_ = c;
        } else {
            ruta_ = prueba::carpeta_nueva();
            setenv(kVariable, ruta_.c_str(), 1);
        }
    }
    // Without this the next death test would reuse the folder, find the earlier report there and
    // fail its count of one.
    ~CarpetaCompartida() { unsetenv(kVariable); }
    const fs::path& ruta() const { return ruta_; }

private:
    static constexpr const char* kVariable = "VELTO_PRUEBA_CARPETA_HIJO";
    fs::path ruta_;
};

// With the error code, a folder that cannot be opened gives an empty list, so the caller's size
// check fails instead of an exception ending the test. The order of the entries is unspecified.
std::vector<fs::path> reportes_en(const fs::path& carpeta) {
    std::vector<fs::path> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(carpeta, ec)) r.push_back(e.path());
    return r;
}

TEST(Crash, AtenderFalloEscribeReporteYEvento) {
    const fs::path base = prueba::carpeta_nueva();
    VariableEntorno a("APPDATA", base.string());
    VariableEntorno c("COMPUTERNAME", "PC-9");
    const fs::path config = base / "VudivVelto" / "VeltoTabro";
    fs::create_directories(config);
    // An unreadable configuration: the defaults apply.
    prueba::escribir_archivo(config / "config.json", "{ roto");

    InfoFallo info;
    // Longer than the event's detail may be, so that the report and the event can be told apart:
    // the first keeps all 300 characters, the second is cut.
    info.mensaje = std::string(300, 'x');
    info.ubicacion = {"src/hoja.cpp", 12, 7};
    atender_fallo("Velto Tabro", info);

    auto reportes = reportes_en(config / "crashes");
    ASSERT_EQ(reportes.size(), 1u);
    const auto lineas = prueba::lineas(prueba::leer_archivo(reportes[0]));
    ASSERT_EQ(lineas.size(), 7u);
    EXPECT_EQ(lineas[5], "Ubicación: src/hoja.cpp:12:7");
    EXPECT_EQ(lineas[6], "Detalle: " + std::string(300, 'x'));

    const auto eventos = prueba::lineas(prueba::leer_archivo(config / "telemetria_local.jsonl"));
    ASSERT_EQ(eventos.size(), 1u);
    const auto e = ::prueba::leer_objeto(eventos[0]);
    EXPECT_EQ(miembro<std::string>(e, "modulo"), "Velto Tabro");
    EXPECT_EQ(miembro<std::string>(e, "accion"), "crash");
    EXPECT_EQ(miembro<std::string>(e, "equipo"), "PC-9");
    const auto detalle = miembro<std::string>(e, "detalle");
    ASSERT_TRUE(detalle) << eventos[0];
    // The limit covers the location too: "src/hoja.cpp:12:7 | " takes 20 characters, which leaves
    // room for at most 220 of the 300.
    EXPECT_EQ(tabro::contar_caracteres(*detalle), 240u);
    EXPECT_TRUE(detalle->starts_with("src/hoja.cpp:12:7 | xxx"));
    EXPECT_EQ(miembro<bool>(e, "modo_red"), false);
    EXPECT_EQ(miembro<bool>(e, "sincronizado_red"), false);
    // The configuration that could not be read stays as it was.
    EXPECT_EQ(prueba::leer_archivo(config / "config.json"), "{ roto");
}

TEST(Crash, RedActivaSinServidorMarcaSincronizadoSinEnviar) {
    const fs::path base = prueba::carpeta_nueva();
    VariableEntorno a("APPDATA", base.string());
    ConfigUsuario config;
    config.funciones_red_activas = true;
    config.telemetria_red_activa = true;
    // Must come after APPDATA is set and before atender_fallo, which reads the configuration from
    // this path.
    ASSERT_TRUE(config.guardar(ruta_config_usuario()));

    // With no message, the event's detail carries a fixed text after the location.
    atender_fallo("Velto Cotra", InfoFallo{std::nullopt, {"a.cpp", 1, 1}});
    const auto eventos = prueba::lineas(prueba::leer_archivo(ruta_telemetria_local()));
    ASSERT_EQ(eventos.size(), 1u);
    const auto e = ::prueba::leer_objeto(eventos[0]);
    EXPECT_EQ(miembro<std::string>(e, "detalle"), "a.cpp:1:1 | Fallo inesperado sin mensaje");
    EXPECT_EQ(miembro<bool>(e, "modo_red"), true);
    EXPECT_EQ(miembro<bool>(e, "sincronizado_red"), true);
}

TEST(Crash, LaCarpetaQueNoSePuedeCrearNoImpideElEvento) {
    const fs::path base = prueba::carpeta_nueva();
    VariableEntorno a("APPDATA", base.string());
    fs::create_directories(base / "VudivVelto" / "VeltoTabro");
    // A file already holds the name of the reports folder, so no report can be written. The event
    // must still be stored.
    prueba::escribir_archivo(base / "VudivVelto" / "VeltoTabro" / "crashes", "ocupado");
    atender_fallo("Velto Rivel", InfoFallo{"m", {"a.cpp", 1, 1}});
    EXPECT_EQ(prueba::lineas(prueba::leer_archivo(ruta_telemetria_local())).size(), 1u);
}

TEST(Crash, ElGanchoInstaladoLlamaAlAnterior) {
    // In a child process: the hook and the handlers stay for the life of the process.
    CarpetaCompartida compartida;
    const fs::path base = compartida.ruta();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Inside the child, the test's own hook is set before the reporter is installed, since the
    // reporter can only pass the failure on to a hook that is already there. The variable anterior
    // lives in the child's memory, so the exit code carries the result: 0 only if that hook ran
    // and the receiver saw the worker disconnect.
    EXPECT_EXIT(
        {
            setenv("APPDATA", base.c_str(), 1);
            bool anterior = false;
            fijar_gancho_fallo([&anterior](const InfoFallo&) { anterior = true; });
            instalar_reporte_fallos("Velto Sulko");
            // A fault in a worker ends that worker only and is reported.
            auto r = iniciar_trabajo<int>([](Emisor<int>&) { fallar("fallo del trabajo"); });
            const bool cerrado = r.recibir().error() == SinMensaje::Desconectado;
            std::exit(cerrado && anterior ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    auto reportes = reportes_en(base / "VudivVelto" / "VeltoTabro" / "crashes");
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_TRUE(reportes[0].filename().string().ends_with("_Velto_Sulko.txt"));
    const auto l = prueba::lineas(prueba::leer_archivo(reportes[0]));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[2], "Módulo: Velto Sulko");
    // The location is that of the call to fallar in this test. Only the file name is searched,
    // because the folder before it depends on the build.
    EXPECT_TRUE(l[5].starts_with("Ubicación: ") && l[5].find("crash_test.cpp:") != std::string::npos) << l[5];
    EXPECT_EQ(l[6], "Detalle: fallo del trabajo");
}

TEST(Crash, FalloQueTerminaElPrograma) {
    CarpetaCompartida compartida;
    const fs::path base = compartida.ruta();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The noexcept lambda lets nothing escape, so here the failure ends the whole process, unlike
    // the one in a worker. The empty pattern accepts any error output.
    EXPECT_DEATH(
        {
            setenv("APPDATA", base.c_str(), 1);
            instalar_reporte_fallos("Velto Tabro");
            []() noexcept { fallar("tabla sin columnas: 0"); }();
        },
        "");
    auto reportes = reportes_en(base / "VudivVelto" / "VeltoTabro" / "crashes");
    // Exactly one: the failure and the end of the process that follows it must not each leave a
    // report.
    ASSERT_EQ(reportes.size(), 1u);
    const auto l = prueba::lineas(prueba::leer_archivo(reportes[0]));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "=== Reporte de Diagnóstico Velto ===");
    EXPECT_TRUE(l[1].starts_with("Fecha UTC: 20"));
    EXPECT_EQ(l[2], "Módulo: Velto Tabro");
    EXPECT_EQ(l[3], "Versión Suite: 2.1.0");
    EXPECT_EQ(l[4], "Sistema: linux (" + std::string(nombre_arquitectura()) + ")");
    EXPECT_NE(l[5].find("crash_test.cpp:"), std::string::npos);
    EXPECT_EQ(l[6], "Detalle: tabla sin columnas: 0");
    const auto eventos = prueba::lineas(prueba::leer_archivo(base / "VudivVelto" / "VeltoTabro" / "telemetria_local.jsonl"));
    ASSERT_EQ(eventos.size(), 1u);
    // This searches the raw line, so it also needs the JSON to have no space after the colon.
    EXPECT_NE(eventos[0].find("\"accion\":\"crash\""), std::string::npos);
}

TEST(Crash, SenalFatal) {
    CarpetaCompartida compartida;
    const fs::path base = compartida.ruta();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The signal is raised directly, without a call to fallar, so the report has to come from the
    // signal handler.
    EXPECT_DEATH(
        {
            setenv("APPDATA", base.c_str(), 1);
            instalar_reporte_fallos("Velto Vanta");
            std::raise(SIGSEGV);
        },
        "");
    auto reportes = reportes_en(base / "VudivVelto" / "VeltoTabro" / "crashes");
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_TRUE(reportes[0].filename().string().ends_with("_Velto_Vanta.txt"));
    const auto l = prueba::lineas(prueba::leer_archivo(reportes[0]));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "=== Reporte de Diagnóstico Velto ===");
    // The time is the real one, so only its length is compared: 20 characters after the label.
    EXPECT_EQ(l[1].size(), std::string("Fecha UTC: 2026-03-05T07:08:09Z").size());
    EXPECT_EQ(l[2], "Módulo: Velto Vanta");
    EXPECT_EQ(l[3], "Versión Suite: 2.1.0");
    EXPECT_NE(l[6].find("SIGSEGV"), std::string::npos);
}

TEST(Crash, AccesoInvalidoReal) {
    CarpetaCompartida compartida;
    const fs::path base = compartida.ruta();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Unlike a raised signal, a real fault repeats: if the handler simply returned, the same store
    // would run and fault again. The handler has to end the process, and the count of one below
    // shows that it reported once. The volatile access keeps the compiler from dropping the store.
    EXPECT_DEATH(
        {
            setenv("APPDATA", base.c_str(), 1);
            instalar_reporte_fallos("Velto Ferzo");
            // A page nobody may touch: the processor faults (sanitizers do not step in first).
            void* pagina = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(pagina) = 1;
        },
        "");
    auto reportes = reportes_en(base / "VudivVelto" / "VeltoTabro" / "crashes");
    ASSERT_EQ(reportes.size(), 1u);
    const auto l = prueba::lineas(prueba::leer_archivo(reportes[0]));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_NE(l[6].find("SIGSEGV"), std::string::npos);
}

}  // namespace
}  // namespace velto
