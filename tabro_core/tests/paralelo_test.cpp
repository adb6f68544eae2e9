/*
 * Checks the number of cores the library counts on and the number of pieces it cuts a job into.
 * The first test asks the running system, pinning the current thread and comparing with the real
 * affinity and quota. The second feeds quota texts straight to the parsers. The third writes small
 * group trees into a temporary folder and passes that folder as the root, so its results don't
 * depend on the machine.
 */
#include "tabro_core/paralelo.hpp"

#include <gtest/gtest.h>

#include "carpeta_temporal.hpp"
#include "nucleos_prueba.hpp"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace tabro;

using prueba::Fijar;

TEST(NucleosDisponibles, SiguenLosProcesadoresALosQueSeFijaElHilo) {
    const unsigned sin_fijar = nucleos_disponibles();
    ASSERT_GE(sin_fijar, 1u);
    {
        // The pinning must end with this block: the last checks expect the count taken before it,
        // and the next block pins again.
        const Fijar uno(1);
        ASSERT_TRUE(uno.hecho());
        EXPECT_EQ(nucleos_disponibles(), 1u);
        // However large the job, one core gets one piece, and so do the threads it starts.
        EXPECT_EQ(piezas_para(std::size_t{1} << 40, 1), 1u);
        std::atomic<unsigned> en_hilo{0};
        // Piece 1 notes the count it sees from inside the parallel run; the variable is atomic
        // because that piece may run on another thread.
        ASSERT_TRUE(en_paralelo(2, [&](std::size_t k) {
            if (k == 1) en_hilo = nucleos_disponibles();
        }));
        EXPECT_EQ(en_hilo.load(), 1u);
    }
    {
        // A quota on the process still applies while pinned, so the expected count is the smaller
        // of the two: a quota of 1 gives 1 even with two processors.
        const auto cuota = detalle::nucleos_de_cgroup();
        const Fijar dos(2);
        // Pinning to two processors may fail here, and the checks are then skipped rather than
        // failed.
        if (dos.hecho()) {
            EXPECT_EQ(nucleos_disponibles(), cuota ? std::min(2u, *cuota) : 2u);
            EXPECT_LE(piezas_para(std::size_t{1} << 40, 1), 2u);
        }
    }
    EXPECT_EQ(nucleos_disponibles(), sin_fijar);
    if (const auto afinidad = detalle::nucleos_de_afinidad()) {
        EXPECT_LE(sin_fijar, *afinidad);
    }
    // Started under `taskset -c 0` (a test of its own), the whole process has one core.
    if (const char* esperados = std::getenv("VELTO_NUCLEOS_ESPERADOS")) {
        EXPECT_EQ(sin_fijar, static_cast<unsigned>(std::atoi(esperados)));
    }
}

TEST(NucleosDisponibles, CuotaDelGrupoRedondeadaHaciaArriba) {
    struct Caso {
        std::string_view cpu_max;
        std::optional<unsigned> nucleos;
    };
    // Quota over period, rounded up: 150000/100000 is 1.5 and gives 2, and 50000/100000 gives 1.
    // "max", a zero on either side, a missing period or a word in place of a number mean no limit.
    const Caso casos[] = {
        {"max 100000\n", std::nullopt},   {"200000 100000\n", 2u}, {"150000 100000", 2u},
        {"50000 100000\n", 1u},           {"100000 100000", 1u},   {"0 100000", std::nullopt},
        {"200000 0", std::nullopt},       {"", std::nullopt},      {"dos 100000", std::nullopt},
        {"200000", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(detalle::nucleos_de_cpu_max(c.cpu_max), c.nucleos) << c.cpu_max;

    struct CasoCfs {
        std::string_view cuota, periodo;
        std::optional<unsigned> nucleos;
    };
    const CasoCfs cfs[] = {
        {"-1\n", "100000\n", std::nullopt}, {"200000\n", "100000\n", 2u}, {"250000", "100000", 3u},
        {"10000", "100000", 1u},            {"200000", "", std::nullopt},
    };
    for (const CasoCfs& c : cfs) EXPECT_EQ(detalle::nucleos_de_cfs(c.cuota, c.periodo), c.nucleos) << c.cuota;
}

// The quota is the smallest among every group of the process and their ancestors, below
// both places each hierarchy may be mounted; lines that are no group, controllers other than
// the processor's and missing files add nothing.
TEST(NucleosDisponibles, CuotaDeLosGruposYSusAntecesores) {
    struct Caso {
        std::string_view grupos;  // the text of /proc/self/cgroup
        std::vector<std::pair<std::string_view, std::string_view>> archivos;  // under the root
        std::optional<unsigned> nucleos;
    };
    // In the third case the group allows 2 and its parent 1, so 1 wins. A file under "b" is
    // ignored for group "/a/b", since "b" is not one of its ancestors. In the last case two
    // hierarchies give 3 and 2, and the result is 2.
    const Caso casos[] = {
        {"0::/a/b\n", {}, std::nullopt},
        {"0::/a/b\n", {{"a/b/cpu.max", "200000 100000\n"}, {"a/cpu.max", "max 100000\n"}}, 2u},
        {"0::/a/b\n", {{"a/b/cpu.max", "200000 100000\n"}, {"a/cpu.max", "100000 100000\n"}}, 1u},
        {"0::/a/b\n", {{"cpu.max", "50000 100000\n"}, {"a/b/cpu.max", "max 100000\n"}}, 1u},
        {"0::/a/b", {{"unified/a/b/cpu.max", "300000 100000\n"}}, 3u},
        {"0::/a//b/\n", {{"a/b/cpu.max", "200000 100000\n"}}, 2u},
        {"0::/\n", {{"cpu.max", "400000 100000\n"}}, 4u},
        {"0::/a/b\n", {{"b/cpu.max", "100000 100000\n"}}, std::nullopt},
        {"4:cpu,cpuacct:/g\n", {{"cpu,cpuacct/g/cpu.cfs_quota_us", "250000\n"}, {"cpu,cpuacct/g/cpu.cfs_period_us", "100000\n"}}, 3u},
        {"4:cpu,cpuacct:/g\n", {{"cpu/cpu.cfs_quota_us", "100000\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}}, 1u},
        {"4:cpu,cpuacct:/g\n", {{"cpu,cpuacct/g/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/g/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        {"4:cpu,cpuacct:/g\n", {{"cpu,cpuacct/g/cpu.cfs_quota_us", "200000\n"}}, std::nullopt},
        {"3:cpuset:/g\n", {{"cpuset/g/cpu.cfs_quota_us", "100000\n"}, {"cpuset/g/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        {"sin grupo\n\n1:cpu\n", {{"cpu.max", "100000 100000\n"}}, std::nullopt},
        {"1:cpu:/\n0::/v\n", {{"cpu/cpu.cfs_quota_us", "300000"}, {"cpu/cpu.cfs_period_us", "100000"}, {"v/cpu.max", "200000 100000"}}, 2u},
    };
    for (const Caso& c : casos) {
        const ::prueba::CarpetaPrueba raiz("cgroup");
        for (const auto& [ruta, texto] : c.archivos) raiz.escribir(ruta, texto);
        EXPECT_EQ(detalle::nucleos_de_cgroup(c.grupos, raiz.ruta().string()), c.nucleos) << c.grupos;
    }
}

}  // namespace
