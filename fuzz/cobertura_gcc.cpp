// Lets g++'s coverage instrumentation drive libFuzzer's engine (scripts/fuzz.sh).
//
// g++ offers -fsanitize-coverage=trace-pc (a call on every basic block) and trace-cmp,
// while libFuzzer 14 reads inline 8-bit counters and treats trace-pc as deprecated. Here
// every block's call bumps an AFL-style edge counter (this block's hashed address against
// the previous one's) in a table registered with libFuzzer as one module of counters; the
// libFuzzer archive is linked with its own __sanitizer_cov_trace_pc weakened (objcopy) so
// that this one wins. Comparisons go straight to libFuzzer's trace-cmp hooks; g++'s
// floating-point comparison hooks, which libFuzzer lacks, are no-ops.
//
// This file itself must not be instrumented (it would call itself): the attributes below
// keep coverage, ASan and UBSan out of it.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* inicio, std::uint8_t* fin);

namespace {
constexpr std::size_t kBitsTabla = 16;
alignas(4096) std::uint8_t g_contadores[std::size_t{1} << kBitsTabla];
thread_local std::uintptr_t g_anterior = 0;
}  // namespace

#define VELTO_SIN_INSTRUMENTAR __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined")))

extern "C" VELTO_SIN_INSTRUMENTAR void __sanitizer_cov_trace_pc() {
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    const std::uintptr_t actual = x & ((std::uintptr_t{1} << kBitsTabla) - 1);
    ++g_contadores[actual ^ g_anterior];
    g_anterior = actual >> 1;
}

extern "C" VELTO_SIN_INSTRUMENTAR void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" VELTO_SIN_INSTRUMENTAR void __sanitizer_cov_trace_cmpd(double, double) {}

namespace {
VELTO_SIN_INSTRUMENTAR __attribute__((constructor)) void registrar_contadores() {
    __sanitizer_cov_8bit_counters_init(g_contadores, g_contadores + sizeof g_contadores);
}
}  // namespace

#undef VELTO_SIN_INSTRUMENTAR
