// Handing the session to another program: a stand-in receiver in the program folder
// records the path it was started with and copies the document it names.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

// Each test sends the session through enviar_a_programa_suite, waits for that job with
// esperar_trabajo and then looks at what a shell script standing in for the other program left
// under raiz. The script writes two files, the path it was given and a copy of the document at
// that path. argumento() has to be called before copia_recibida(), because only argumento() waits
// for the script to finish.
class Enviar : public EntornoHoja {
protected:
    void SetUp() override {
        EntornoHoja::SetUp();
        if (HasFatalFailure()) return;
        receptor("velto_dossa");
    }

    void receptor(const std::string& id) {
        const fs::path guion = raiz / "programas" / id;
        const fs::path recibido = raiz / (id + ".argumento");
        const fs::path copia = raiz / (id + ".copia");
        // The document is copied before the argument is recorded, so once .argumento exists the
        // copy is complete. Both files are written as .tmp and then renamed, which keeps the
        // polling reader from seeing half a file. With no argument, cp and the first mv fail
        // silently and an empty .argumento is still written.
        escribir_archivo(guion, "#!/bin/sh\ncp \"$1\" '" + copia.string() + ".tmp' 2>/dev/null; mv '" + copia.string() +
                            ".tmp' '" + copia.string() + "' 2>/dev/null\nprintf '%s' \"$1\" > '" + recibido.string() +
                            ".tmp'\nmv '" + recibido.string() + ".tmp' '" + recibido.string() + "'\n");
        fs::permissions(guion, fs::perms::owner_all);
    }

    // The argument the stand-in received, once it has run.
    std::string argumento(const std::string& id = "velto_dossa") {
        const fs::path recibido = raiz / (id + ".argumento");
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The script is a process of its own and may finish after the job has ended, hence the
        // polling, every 5 ms for at most 60 seconds.
        while (!fs::exists(recibido) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string a = leer_archivo(recibido);
        // Removed so that a second hand-off in the same test waits for its own record instead of
        // reading the previous one.
        fs::remove(recibido);
        return a;
    }

    tabro::ProyectoVtbr copia_recibida(const std::string& id = "velto_dossa") {
        auto p = tabro::ProyectoVtbr::desde_json(leer_archivo(raiz / (id + ".copia")));
        // An ASSERT cannot be used in a function that returns a value, so a bad copy records a
        // failure and yields an empty project.
        EXPECT_TRUE(p.has_value());
        return p ? *p : tabro::ProyectoVtbr{};
    }

    // On disk under the cache folder, never in the runtime folder (memory on most desktops).
    fs::path puente() const { return raiz / "cache" / "velto" / "velto_suite_puente.vtbr"; }
};

TEST_F(Enviar, SinProyectoGuardadoSeEscribeElPuente) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    a.enviar_a_programa_suite("velto_dossa", "Velto Dossa");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Dossa");
    EXPECT_EQ(a.trabajo->estado.mensaje, "Preparando transferencia de datos hacia Velto Dossa...");
    // A second request while the first runs does nothing.
    a.enviar_a_programa_suite("velto_vanta", "Velto Vanta");
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Dossa");
    esperar_trabajo(a);
    EXPECT_EQ(a.mensaje_estado, "Velto Dossa iniciado con los datos actuales.");
    EXPECT_EQ(argumento(), puente().string());
    EXPECT_FALSE(fs::exists(raiz / "runtime" / "velto"));
    const tabro::ProyectoVtbr recibido = copia_recibida();
    EXPECT_EQ(recibido.nombre, "ventas.csv");
    ASSERT_TRUE(recibido.tabla);
    EXPECT_EQ(*recibido.tabla, *a.tabla_activa);
    // The bridge document must not become the session's project, or the next save would go to it.
    EXPECT_FALSE(a.documento.ruta_proyecto);
}

TEST_F(Enviar, SinTablaElPuenteSeLlamaSesionVelto) {
    AppHoja& a = crear();
    a.enviar_a_programa_suite("velto_dossa", "Velto Dossa");
    esperar_trabajo(a);
    EXPECT_EQ(argumento(), puente().string());
    const tabro::ProyectoVtbr recibido = copia_recibida();
    EXPECT_EQ(recibido.nombre, "Sesion_Velto");
    EXPECT_FALSE(recibido.tabla);
    EXPECT_NE(leer_archivo(puente()).find("\"tabla\": null"), std::string::npos);
}

TEST_F(Enviar, ProyectoGuardadoSinCambiosSePasaTalCual) {
    AppHoja& a = crear();
    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    esperar_trabajo(a);
    const fs::path proyecto = raiz / "guardado.vtbr";
    ASSERT_TRUE(a.guardar_proyecto_en(proyecto));
    esperar_trabajo(a);
    a.enviar_a_programa_suite("velto_dossa", "Velto Dossa");
    esperar_trabajo(a);
    EXPECT_EQ(argumento(), proyecto.string());
    EXPECT_FALSE(fs::exists(puente()));
    EXPECT_EQ(copia_recibida().nombre, "guardado");

    // One more change: the session goes through the bridge document again.
    a.tabla_activa->establecer_celda(0, 0, "Cambiado");
    // The cell is edited directly on the table, so the test also sets the flag that rules out
    // passing the saved project as it is.
    a.documento.cambios_sin_guardar = true;
    a.enviar_a_programa_suite("velto_dossa", "Velto Dossa");
    esperar_trabajo(a);
    EXPECT_EQ(argumento(), puente().string());
    // argumento() has just waited for the second run, so the copy is already the new one.
    EXPECT_EQ(copia_recibida().tabla->celda(0, 0).a_texto(), "Cambiado");
    EXPECT_EQ(a.documento.ruta_proyecto, proyecto);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
}

TEST_F(Enviar, ReceptorAusente) {
    AppHoja& a = crear();
    // Only the launch is made to fail here; the bridge document is written before it.
    a.carpeta_programas = raiz / "vacia";
    a.enviar_a_programa_suite("velto_rivel", "Velto Rivel");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo iniciar '")) << a.mensaje_estado;
    EXPECT_TRUE(a.mensaje_estado.ends_with(
        "). Compila o instala el módulo correspondiente en la carpeta de la suite."));
    // The bridge document stays written.
    EXPECT_TRUE(fs::exists(puente()));
}

TEST_F(Enviar, PuenteQueNoSePuedeEscribir) {
    AppHoja& a = crear();
    // A file where the private folder should be is refused.
    escribir_archivo(raiz / "cache" / "velto", "no soy una carpeta");
    a.enviar_a_programa_suite("velto_dossa", "Velto Dossa");
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo preparar la sesión para Velto Dossa: ")) << a.mensaje_estado;
    EXPECT_FALSE(fs::exists(raiz / "velto_dossa.argumento"));
}

TEST_F(Enviar, CentroDeControl) {
    receptor("velto_marvo");
    AppHoja& a = crear();
    a.abrir_centro_control();
    EXPECT_EQ(a.mensaje_estado, "Velto Marvo iniciado.");
    // No document is passed, so "$1" is empty in the script, which still records it.
    EXPECT_EQ(argumento("velto_marvo"), "");
    a.carpeta_programas = raiz / "vacia";
    a.abrir_centro_control();
    EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo iniciar '")) << a.mensaje_estado;
}

}  // namespace
}  // namespace tabro_ui::prueba
