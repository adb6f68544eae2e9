#include "velto_servicios/crash.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
#include "velto_servicios/trabajo.hpp"
#include "tabro_core/tabla.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// The frame's poll: the result to the program, or the one text for a worker that ended
// without it; a second job while one runs is answered with the text that asks to wait.
TEST(Ranura, AtenderDaElResultadoODiceQueNoLoHubo) {
    struct Caso {
        bool con_resultado;
        std::optional<int> instalado;
        std::string aviso;
    };
    const Caso casos[] = {{true, 42, ""},
                          {false, std::nullopt, "La operación en segundo plano terminó sin resultado."}};
    for (const Caso& c : casos) {
        RanuraTrabajo<int> ranura;
        auto [seguir, espera] = crear_canal<int>();
        ASSERT_TRUE(ranura.iniciar("t", "m", [&, espera = std::move(espera)](EmisorTrabajo<int>& e) mutable {
            (void)espera.recibir();
            if (c.con_resultado) enviar_fin<int>(e, 42);
        }));
        std::optional<int> instalado;
        std::string aviso;
        const auto instalar = [&](int r) { instalado = r; };
        const auto sin_resultado = [&](std::string_view t) { aviso = t; };
        EXPECT_FALSE(ranura.atender(instalar, sin_resultado));
        std::string espera_texto;
        EXPECT_FALSE(ranura.libre([&](std::string_view t) { espera_texto = t; }));
        EXPECT_EQ(espera_texto, "Espera a que termine la operación en curso.");
        seguir.enviar(0);
        bool termino = false;
        for (int i = 0; i < 300000 && !termino; ++i) {
            termino = ranura.atender(instalar, sin_resultado);
            if (!termino) std::this_thread::sleep_for(100us);
        }
        EXPECT_TRUE(termino);
        EXPECT_FALSE(ranura);
        EXPECT_EQ(instalado, c.instalado);
        EXPECT_EQ(aviso, c.aviso);
        EXPECT_TRUE(ranura.libre([](std::string_view) { ADD_FAILURE(); }));
        EXPECT_FALSE(ranura.atender(instalar, sin_resultado));
    }
}

// Work beside the overlay's job: each start replaces the running one, whose worker is not
// waited for and whose outcome never arrives; a worker that dies gives the slot's own text.
TEST(Ranura, ReemplazarGanaElMasNuevoYNoEsperaAlAnterior) {
    RanuraTrabajo<int> ranura("La petición terminó de otro modo.");
    auto [seguir, espera] = crear_canal<int>();
    std::atomic<bool> viejo_termino{false};
    ranura.reemplazar([&, espera = std::move(espera)](EmisorTrabajo<int>& e) mutable {
        (void)espera.recibir();
        enviar_fin<int>(e, 1);
        viejo_termino = true;
    });
    // No overlay: the window's job slot is another one.
    EXPECT_FALSE(ranura->estado.activo);
    // The first worker is still blocked: replacing it must not wait for it.
    ranura.reemplazar([](EmisorTrabajo<int>& e) { enviar_fin<int>(e, 2); });
    std::vector<int> instalados;
    std::string aviso;
    const auto instalar = [&](int r) { instalados.push_back(r); };
    const auto sin_resultado = [&](std::string_view t) { aviso = t; };
    EXPECT_TRUE(ranura.esperar(instalar, sin_resultado));
    seguir.enviar(0);
    for (int i = 0; i < 300000 && !viejo_termino; ++i) std::this_thread::sleep_for(100us);
    EXPECT_TRUE(viejo_termino);
    EXPECT_FALSE(ranura.atender(instalar, sin_resultado));
    EXPECT_EQ(instalados, std::vector<int>{2});
    EXPECT_EQ(aviso, "");

    GanchoFallo previo = tomar_gancho_fallo();
    fijar_gancho_fallo([](const InfoFallo&) {});
    ranura.reemplazar([](EmisorTrabajo<int>&) { throw std::runtime_error("fallo del cálculo"); });
    EXPECT_TRUE(ranura.esperar(instalar, sin_resultado));
    fijar_gancho_fallo(std::move(previo));
    EXPECT_EQ(aviso, "La petición terminó de otro modo.");
    EXPECT_FALSE(ranura);
    EXPECT_FALSE(ranura.esperar(instalar, sin_resultado));

    // Letting a job go empties the slot at once; its outcome goes nowhere.
    auto [seguir2, espera2] = crear_canal<int>();
    ranura.reemplazar([espera = std::move(espera2)](EmisorTrabajo<int>& e) mutable {
        (void)espera.recibir();
        enviar_fin<int>(e, 3);
    });
    ranura.soltar();
    EXPECT_FALSE(ranura);
    seguir2.enviar(0);
    EXPECT_FALSE(ranura.atender(instalar, sin_resultado));
    EXPECT_EQ(instalados, std::vector<int>{2});
    detener_trabajos_del_proceso();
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

// The window's wake-up as a test sees it: a count of the calls.
std::atomic<int> despertares{0};

class Despertador : public ::testing::Test {
protected:
    void SetUp() override {
        despertares = 0;
        fijar_despertador([]() noexcept { despertares.fetch_add(1); });
    }
    void TearDown() override { fijar_despertador(nullptr); }

    // Waits for the count to reach `n` without looking at any channel; false after 30 s.
    static bool esperar_despertares(int n) {
        for (int i = 0; i < 300000 && despertares.load() < n; ++i) std::this_thread::sleep_for(100us);
        return despertares.load() >= n;
    }
};

// A message into an empty queue and a sender gone wake the window once each; messages that
// pile up before the window took the first do not wake it again.
TEST_F(Despertador, CanalDespiertaConNovedades) {
    auto [emisor, receptor] = crear_canal<int>();
    EXPECT_EQ(despertares, 0);
    emisor.enviar(1);
    EXPECT_EQ(despertares, 1);
    emisor.enviar(2);
    EXPECT_EQ(despertares, 1);
    ASSERT_TRUE(receptor.intentar_recibir());
    ASSERT_TRUE(receptor.intentar_recibir());
    emisor.enviar(3);
    EXPECT_EQ(despertares, 2);
    emisor.cerrar();
    EXPECT_EQ(despertares, 3);
    // Nothing is sent to a receiver that is gone.
    auto [otro_emisor, otro_receptor] = crear_canal<int>();
    otro_receptor = Receptor<int>();
    EXPECT_FALSE(otro_emisor.enviar(4));
    EXPECT_EQ(despertares, 3);
}

// A job's progress and result wake the window from the worker's thread: the window, asleep
// until woken, finds each in the slot.
TEST_F(Despertador, TrabajoDespiertaConProgresoYResultado) {
    RanuraTrabajo<int> ranura;
    std::atomic<bool> seguir{false};
    ASSERT_TRUE(ranura.iniciar("t", "m", [&seguir](EmisorTrabajo<int>& e) {
        enviar_progreso<int>(e, "Ordenando filas...", 0.5f);
        while (!seguir.load()) std::this_thread::sleep_for(100us);
        enviar_fin<int>(e, 7);
    }));
    ASSERT_TRUE(esperar_despertares(1));
    EXPECT_FALSE(ranura.recibir());
    EXPECT_EQ(ranura->estado.mensaje, "Ordenando filas...");
    seguir = true;
    ASSERT_TRUE(esperar_despertares(2));
    EXPECT_EQ(ranura.recibir(), 7);
    EXPECT_FALSE(ranura);
}

// The value handed over is destroyed on another thread; only a moved-from shell on the
// caller's.
TEST(SoltarEnSegundoPlano, DestruyeEnOtroHilo) {
    struct Testigo {
        std::shared_ptr<std::atomic<std::thread::id>> hilo = std::make_shared<std::atomic<std::thread::id>>();
        bool propio = true;
        Testigo() = default;
        Testigo(Testigo&& o) noexcept : hilo(o.hilo), propio(std::exchange(o.propio, false)) {}
        Testigo& operator=(Testigo&&) = delete;
        ~Testigo() {
            if (propio) hilo->store(std::this_thread::get_id());
        }
    };
    Testigo t;
    auto hilo = t.hilo;
    soltar_en_segundo_plano(std::move(t));
    detener_trabajos_del_proceso();
    EXPECT_NE(hilo->load(), std::thread::id());
    EXPECT_NE(hilo->load(), std::this_thread::get_id());
}

// A table let go on a worker shares its row blocks with the table that stays, which is
// written meanwhile: each block's holders are counted across threads, so the write copies
// or owns the block and never touches cells the worker frees.
TEST(SoltarEnSegundoPlano, TablaQueComparteBloques) {
    const std::size_t filas = 8 * tabro::Filas::kBloque + 3;
    tabro::TablaDatos tabla = tabro::TablaDatos::con_filas_vacias("t.csv", {"a", "b"}, filas,
                                                                  tabro::TipoColumna::Automatico, "$");
    for (std::size_t i = 0; i < filas; ++i)
        tabla.filas.mut(i)[0] = tabro::ValorCelda::texto("fila " + std::to_string(i));
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        tabro::TablaDatos copia = tabla;
        soltar_en_segundo_plano(std::move(copia));
        for (std::size_t i = 0; i < filas; i += 97) tabla.filas.mut(i)[1] = tabro::ValorCelda::numero(vuelta);
    }
    detener_trabajos_del_proceso();
    for (std::size_t i = 0; i < filas; ++i) {
        ASSERT_EQ(tabla.filas[i][0], tabro::ValorCelda::texto("fila " + std::to_string(i))) << i;
        if (i % 97 == 0) {
            ASSERT_EQ(tabla.filas[i][1], tabro::ValorCelda::numero(19)) << i;
        }
    }
}

}  // namespace
}  // namespace velto
