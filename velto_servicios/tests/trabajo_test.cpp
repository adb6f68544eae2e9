#include "velto_servicios/crash.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_servicios/trabajo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velto {
namespace {

using namespace std::chrono_literals;

// What the programs' shutdown guard does: workers handed to the process are joined before
// the test program ends, so none outlives it.
class UnirTrabajosAlFinal : public ::testing::Environment {
public:
    void TearDown() override { detener_trabajos_del_proceso(); }
};
[[maybe_unused]] ::testing::Environment* const kUnirTrabajos =
    ::testing::AddGlobalTestEnvironment(new UnirTrabajosAlFinal);

TEST(Canal, EntregaEnOrdenYAvisaCuandoElEmisorSeVa) {
    auto [emisor, receptor] = crear_canal<int>();
    EXPECT_EQ(receptor.intentar_recibir().error(), SinMensaje::Vacio);
    EXPECT_TRUE(emisor.enviar(1));
    EXPECT_TRUE(emisor.enviar(2));
    emisor.cerrar();
    EXPECT_EQ(receptor.intentar_recibir().value(), 1);
    EXPECT_EQ(receptor.intentar_recibir().value(), 2);
    EXPECT_EQ(receptor.intentar_recibir().error(), SinMensaje::Desconectado);
    EXPECT_EQ(receptor.recibir().error(), SinMensaje::Desconectado);
}

TEST(Canal, SinReceptorElEnvioSeDescarta) {
    auto [emisor, receptor] = crear_canal<std::string>();
    { auto r = std::move(receptor); }
    EXPECT_FALSE(emisor.receptor_vivo());
    EXPECT_FALSE(emisor.enviar("nadie escucha"));
}

TEST(Canal, RecibirDuranteDevuelveVacioAlAgotarLaEspera) {
    auto [emisor, receptor] = crear_canal<int>();
    EXPECT_EQ(receptor.recibir_durante(10ms).error(), SinMensaje::Vacio);
}

TEST(Trabajo, ProgresoYResultadoFinal) {
    auto receptor = iniciar_trabajo<int>([](Emisor<int>& e) {
        for (int i = 1; i <= 3; ++i) e.enviar(i);
    });
    int suma = 0;
    for (;;) {
        auto m = receptor.recibir();
        if (!m) {
            EXPECT_EQ(m.error(), SinMensaje::Desconectado);
            break;
        }
        suma += *m;
    }
    EXPECT_EQ(suma, 6);
}

// A fault in a worker ends that job only: the channel closes without a final message,
// the fault reaches the hook, and the program and other jobs carry on.
TEST(Trabajo, UnFalloTerminaSoloEseTrabajo) {
    std::mutex m;
    std::vector<InfoFallo> vistos;
    GanchoFallo previo = tomar_gancho_fallo();
    fijar_gancho_fallo([&](const InfoFallo& info) {
        std::lock_guard lock(m);
        vistos.push_back(info);
    });

    auto fallido = iniciar_trabajo<int>([](Emisor<int>& e) {
        e.enviar(7);
        fallar("índice 9 fuera de la tabla");
    });
    auto sano = iniciar_trabajo<int>([](Emisor<int>& e) { e.enviar(42); });
    auto sin_texto = iniciar_trabajo<int>([](Emisor<int>&) { throw std::runtime_error("texto de excepción"); });

    EXPECT_EQ(fallido.recibir().value(), 7);
    EXPECT_EQ(fallido.recibir().error(), SinMensaje::Desconectado);
    EXPECT_EQ(sano.recibir().value(), 42);
    EXPECT_EQ(sin_texto.recibir().error(), SinMensaje::Desconectado);

    fijar_gancho_fallo(std::move(previo));
    std::lock_guard lock(m);
    ASSERT_EQ(vistos.size(), 2u);
    bool visto_fallar = false;
    for (const auto& v : vistos) {
        if (v.mensaje == "índice 9 fuera de la tabla") {
            visto_fallar = true;
            EXPECT_NE(v.ubicacion.archivo.find("trabajo_test.cpp"), std::string::npos);
            EXPECT_GT(v.ubicacion.linea, 0u);
        } else {
            EXPECT_EQ(v.mensaje, "texto de excepción");
        }
    }
    EXPECT_TRUE(visto_fallar);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

using namespace std::chrono_literals;

// Waits on the stop token without spinning; false when it was never asked to stop.
bool esperar_parada(std::stop_token parada) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return cv.wait_for(lock, parada, 60s, [] { return false; }) || parada.stop_requested();
}

TEST(Hilo, SoltarLaManijaPidePararYEspera) {
    std::atomic<bool> parado{false};
    {
        HiloTrabajo h([&](std::stop_token parada) { parado = esperar_parada(parada); });
        EXPECT_TRUE(h.activo());
    }
    EXPECT_TRUE(parado);

    // Assigning over a running handle stops the old thread first.
    std::atomic<int> vueltas{0};
    HiloTrabajo h([&](std::stop_token parada) { vueltas += esperar_parada(parada) ? 1 : 100; });
    h = HiloTrabajo([&] { vueltas += 10; });
    h.unir();
    EXPECT_EQ(vueltas, 11);
    EXPECT_FALSE(h.activo());
}

// Threads handed to the process (fire-and-forget jobs, the child reaper) are stopped and
// joined when the program ends, before static objects are destroyed.
TEST(Hilo, ElProcesoDetieneYUneLosHilosSoltados) {
    detener_trabajos_del_proceso();
    std::atomic<int> parados{0};
    for (int i = 0; i < 3; ++i) {
        HiloTrabajo([&](std::stop_token parada) {
            if (esperar_parada(parada)) ++parados;
        }).soltar();
    }
    auto receptor = iniciar_trabajo<int>([&](Emisor<int>& e, std::stop_token parada) {
        e.enviar(1);
        if (esperar_parada(parada)) ++parados;
    });
    EXPECT_EQ(receptor.recibir().value(), 1);
    EXPECT_EQ(trabajos_del_proceso_pendientes(), 4u);
    detener_trabajos_del_proceso();
    EXPECT_EQ(parados, 4);
    EXPECT_EQ(trabajos_del_proceso_pendientes(), 0u);
    EXPECT_EQ(receptor.intentar_recibir().error(), SinMensaje::Desconectado);

    // Finished threads do not pile up over a long session: each hand-over joins them.
    for (int i = 0; i < 5000 && (i < 50 || trabajos_del_proceso_pendientes() > 2); ++i) {
        HiloTrabajo([] {}).soltar();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_LE(trabajos_del_proceso_pendientes(), 2u);
    detener_trabajos_del_proceso();
}

TEST(Ranura, ProgresoResultadoYUnSoloTrabajoALaVez) {
    RanuraTrabajo<int> ranura;
    EXPECT_FALSE(ranura);
    EXPECT_EQ(ranura.estado_carga(), nullptr);
    auto [seguir, espera] = crear_canal<int>();
    ASSERT_TRUE(ranura.iniciar("Guardando 'a.vtbr'", "Preparando...",
                               [espera = std::move(espera)](EmisorTrabajo<int>& e) mutable {
                                   enviar_progreso<int>(e, "Paso uno", 1.5f);
                                   (void)espera.recibir();
                                   enviar_progreso<int>(e, "Paso dos", std::nullopt);
                                   enviar_fin<int>(e, 42);
                               }));
    ASSERT_TRUE(ranura);
    EXPECT_EQ(ranura->estado.titulo, "Guardando 'a.vtbr'");
    EXPECT_TRUE(ranura->estado.activo);
    EXPECT_TRUE(ranura->estado.inicio);
    EXPECT_FALSE(ranura.iniciar("Otro", "", [](EmisorTrabajo<int>& e) { enviar_fin<int>(e, 7); }));
    EXPECT_EQ(ranura->estado.titulo, "Guardando 'a.vtbr'");

    for (int i = 0; i < 300000 && ranura->estado.mensaje != "Paso uno"; ++i) {
        EXPECT_FALSE(ranura.recibir());
        std::this_thread::sleep_for(100us);
    }
    EXPECT_EQ(ranura->estado.mensaje, "Paso uno");
    EXPECT_EQ(ranura->estado.progreso, 1.0f);

    seguir.enviar(0);
    std::optional<int> resultado;
    for (int i = 0; i < 300000 && ranura; ++i) {
        resultado = ranura.recibir();
        if (!resultado) std::this_thread::sleep_for(100us);
    }
    EXPECT_EQ(resultado, 42);
    EXPECT_FALSE(ranura);
    EXPECT_TRUE(ranura.iniciar("Otro", "", [](EmisorTrabajo<int>& e) { enviar_fin<int>(e, 7); }));
}

TEST(Ranura, UnTrabajoSinResultadoLiberaLaRanura) {
    RanuraTrabajo<int> ranura;
    ASSERT_TRUE(ranura.iniciar("t", "m", [](EmisorTrabajo<int>& e) { enviar_progreso<int>(e, "a medias", 0.5f); }));
    std::optional<int> resultado;
    for (int i = 0; i < 300000 && ranura; ++i) {
        resultado = ranura.recibir();
        std::this_thread::sleep_for(100us);
    }
    EXPECT_FALSE(ranura);
    EXPECT_FALSE(resultado);
}

// Closing the window during a job stops the worker and waits for it: none outlives
// the slot that owns it.
TEST(Ranura, DetenerPidePararYEsperaAlTrabajador) {
    std::atomic<bool> parado{false};
    {
        RanuraTrabajo<int> ranura;
        ASSERT_TRUE(ranura.iniciar("t", "m", [&](EmisorTrabajo<int>&, std::stop_token parada) {
            parado = esperar_parada(parada);
        }));
        // A body that looks at its stop token can be stopped from the overlay.
        EXPECT_TRUE(ranura.estado_carga()->detenible);
    }
    EXPECT_TRUE(parado);

    parado = false;
    RanuraTrabajo<int> ranura;
    ASSERT_TRUE(ranura.iniciar("t", "m", [&](EmisorTrabajo<int>& e) {
        // A worker without a stop token sees the channel gone.
        while (e.receptor_vivo()) std::this_thread::sleep_for(1ms);
        parado = true;
    }));
    EXPECT_FALSE(ranura.estado_carga()->detenible);
    ranura.detener();
    EXPECT_TRUE(parado);
    EXPECT_FALSE(ranura);
}

}  // namespace
}  // namespace velto
