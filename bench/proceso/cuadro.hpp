// What the window drivers measure of a frame drawn headless: the seconds the user waits for
// it, and a fingerprint of what the frame asks the window to draw.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include <time.h>

namespace velto_bench {

// The monotonic clock's seconds, to the nanosecond. A frame is timed by the clock, not by
// its thread's processor time: a frame that waits for a lock, a worker or the disk keeps the
// user waiting as long.
inline double segundos_reloj() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a frame asks the window to draw, reduced to one number: two frames with the same
// fingerprint draw the same picture, and the window does not draw the second.
inline std::uint64_t huella(const ImDrawData& d) {
    std::uint64_t h = 1469598103934665603ULL;
    const auto mezclar = [&h](const void* datos, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(datos);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    };
    for (int i = 0; i < d.CmdListsCount; ++i) {
        const ImDrawList* l = d.CmdLists[i];
        mezclar(l->VtxBuffer.Data, static_cast<std::size_t>(l->VtxBuffer.Size) * sizeof(ImDrawVert));
        mezclar(l->IdxBuffer.Data, static_cast<std::size_t>(l->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : l->CmdBuffer) {
            mezclar(&c.ClipRect, sizeof(c.ClipRect));
            mezclar(&c.ElemCount, sizeof(c.ElemCount));
        }
    }
    return h;
}

}  // namespace velto_bench
