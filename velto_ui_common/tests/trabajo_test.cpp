/*
 * Checks the typed channel between a sender and a receiver, and the background jobs built on it. A
 * job gets the sender and its caller keeps the receiver, so progress, results and the end of the
 * job all arrive through the same queue. The end shows as Desconectado, whether the job returned
 * or failed. The fault test also swaps the process-wide fault hook and puts the earlier one back.
 */
#include "velto_ui_common/crash.hpp"
#include "velto_ui_common/trabajo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace velto {
namespace {

using namespace std::chrono_literals;

TEST(Canal, EntregaEnOrdenYAvisaCuandoElEmisorSeVa) {
    auto [emisor, receptor] = crear_canal<int>();
    // Vacio means nothing is waiting yet but the sender is still there; Desconectado comes only
    // once the sender has gone and the queue is drained.
    EXPECT_EQ(receptor.intentar_recibir().error(), SinMensaje::Vacio);
    EXPECT_TRUE(emisor.enviar(1));
    EXPECT_TRUE(emisor.enviar(2));
    // Closing does not discard what is queued: 1 and 2 still come out in order, and only the third
    // read reports the disconnection.
    emisor.cerrar();
    EXPECT_EQ(receptor.intentar_recibir().value(), 1);
    EXPECT_EQ(receptor.intentar_recibir().value(), 2);
    EXPECT_EQ(receptor.intentar_recibir().error(), SinMensaje::Desconectado);
    EXPECT_EQ(receptor.recibir().error(), SinMensaje::Desconectado);
}

TEST(Canal, SinReceptorElEnvioSeDescarta) {
    auto [emisor, receptor] = crear_canal<std::string>();
    { auto r = std::move(receptor); }
    // The receiver was moved into a local of the inner block and died at its closing brace, so the
    // sender is now alone.
    EXPECT_FALSE(emisor.receptor_vivo());
    EXPECT_FALSE(emisor.enviar("nadie escucha"));
}

TEST(Canal, RecibirDuranteDevuelveVacioAlAgotarLaEspera) {
    auto [emisor, receptor] = crear_canal<int>();
    // The sender is still in scope, so running out of time gives Vacio and not Desconectado.
    EXPECT_EQ(receptor.recibir_durante(10ms).error(), SinMensaje::Vacio);
}

TEST(Trabajo, ProgresoYResultadoFinal) {
    auto receptor = iniciar_trabajo<int>([](Emisor<int>& e) {
        for (int i = 1; i <= 3; ++i) e.enviar(i);
    });
    int suma = 0;
    // The loop has no count of its own; it ends when the job returns and its channel closes, after
    // 1 + 2 + 3 = 6 has been added up.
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
    // The hook runs while jobs are working, so the list it fills is guarded by this mutex.
    std::mutex m;
    std::vector<InfoFallo> vistos;
    // The earlier hook is kept because the new one captures locals of this test by reference and
    // must not stay installed after they are gone.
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

    // The 7 was sent before the fault, so it is still delivered ahead of the disconnection.
    EXPECT_EQ(fallido.recibir().value(), 7);
    EXPECT_EQ(fallido.recibir().error(), SinMensaje::Desconectado);
    EXPECT_EQ(sano.recibir().value(), 42);
    EXPECT_EQ(sin_texto.recibir().error(), SinMensaje::Desconectado);

    // Both failing channels have already reported Desconectado, so the count below relies on a
    // fault reaching the hook before its channel closes.
    fijar_gancho_fallo(std::move(previo));
    std::lock_guard lock(m);
    ASSERT_EQ(vistos.size(), 2u);
    bool visto_fallar = false;
    // The two failing jobs run independently, so their faults may be recorded in either order and
    // are told apart by message.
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
