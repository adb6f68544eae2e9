// What a program without a window does with the services: reads the shared configuration
// and runs a child program as a job through the job slot. The headers it includes are
// those such a program uses, none of which may need the toolkit.
#include "velto_servicios/config.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_servicios/plataforma.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

#include "carpeta_prueba.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <thread>

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SinVentana : public ::testing::Test {
protected:
    prueba::CarpetaUsuario carpeta{"velto_sin_ventana"};
};

// Another program's settings, read where every program reads them ($APPDATA here).
TEST_F(SinVentana, LeeLaConfiguracionCompartida) {
    const fs::path ruta = ruta_config_usuario();
    EXPECT_EQ(ruta, carpeta.raiz() / "appdata" / "VudivVelto" / "VeltoTabro" / "config.json");
    ConfigUsuario guardada;
    guardada.tema = TemaSuite::Claro;
    guardada.idioma = Idioma::Ingles;
    guardada.registrar_archivo_reciente("/datos/ventas.csv");
    ASSERT_TRUE(guardada.guardar(ruta));

    const CargaConfig leida = cargar_config_o_apartar(ruta);
    EXPECT_EQ(leida.aviso, "");
    EXPECT_EQ(leida.config, guardada);

    // A damaged file is kept aside and the defaults used, without a window to tell it in.
    prueba::escribir_archivo(ruta, "{\"tema\": ");
    const CargaConfig danada = cargar_config_o_apartar(ruta);
    EXPECT_EQ(danada.config, ConfigUsuario::por_defecto());
    EXPECT_NE(danada.aviso, "");
    EXPECT_FALSE(fs::exists(ruta));
}

// The child's answer comes back through the slot as the job's result, with its progress
// on the way; the slot is free again afterwards.
TEST_F(SinVentana, UnTrabajoEjecutaUnProgramaYLeeSuSalida) {
    RanuraTrabajo<std::expected<int, std::string>> ranura;
    ASSERT_TRUE(ranura.iniciar("Contando", "Iniciando...", [](auto& emisor, std::stop_token parada) {
        PeticionProceso p;
        p.programa = "/bin/sh";
        p.argumentos = {"-c", "wc -l"};
        p.entrada = "a\nb\nc\n";
        p.tiempo_limite = 60s;
        enviar_progreso<std::expected<int, std::string>>(emisor, "Contando líneas", 0.5f);
        auto r = ejecutar_proceso(p, std::move(parada));
        if (!r) return enviar_fin<std::expected<int, std::string>>(emisor, std::unexpected(r.error()));
        const std::string& s = r->salida;
        const auto inicio = s.find_first_not_of(' ');
        int lineas = -1;
        std::from_chars(s.data() + std::min(inicio, s.size()), s.data() + s.size(), lineas);
        enviar_fin<std::expected<int, std::string>>(emisor, lineas);
    }));
    std::optional<std::expected<int, std::string>> resultado;
    for (int i = 0; i < 60000 && ranura && !resultado; ++i) {
        resultado = ranura.recibir();
        if (!resultado) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(resultado);
    ASSERT_TRUE(*resultado) << resultado->error();
    EXPECT_EQ(**resultado, 3);
    EXPECT_FALSE(ranura);
    EXPECT_EQ(ranura.estado_carga(), nullptr);
}

}  // namespace
}  // namespace velto
