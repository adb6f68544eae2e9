// The frame loop of the windows' benchmarks: each timed iteration is one frame of the
// headless toolkit, with the pointer crossing an area of the window or resting in it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "velto_ui_common/arnes.hpp"

namespace velto_bench {

// With `raton` the pointer moves a few points each frame over [a, a + tam]; without it it
// rests at `a`, and the counter "repintado_pedido" tells whether any frame asked for a
// repaint (an idle frame must not).
inline void medir_cuadros(benchmark::State& state, velto::ArnesImGui& arnes, const std::function<void()>& cuadro,
                          ImVec2 a, ImVec2 tam, bool raton) {
    const auto ancho = static_cast<std::int64_t>(std::max(tam.x, 1.0f));
    const auto alto = static_cast<std::int64_t>(std::max(tam.y, 1.0f));
    arnes.mover_raton(a);
    cuadro();
    std::int64_t i = 0;
    bool repintado = false;
    for (auto _ : state) {
        if (raton) {
            ++i;
            arnes.mover_raton(ImVec2(a.x + static_cast<float>((i * 7) % ancho), a.y + static_cast<float>((i * 5) % alto)));
        }
        cuadro();
        repintado = repintado || arnes.ventana.repintar_en.has_value();
    }
    if (!raton) state.counters["repintado_pedido"] = repintado ? 1 : 0;
}

}  // namespace velto_bench
