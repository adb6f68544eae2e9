// Layout that holds still between the two presses of a double click. A double click is two
// presses of the primary button at one point, the second within the toolkit's double-click
// time of the first; what the first press selects may change the layout meanwhile (a bar
// that wraps anew, a side panel that opens), and the second press would then land on
// whatever moved under the pointer: a column header instead of the cell. Layout that
// follows a selection keeps its last value while a double click may still come.
#pragma once

#include <optional>

#include <imgui.h>

namespace velto {

// Seconds left for a press at the pointer to make a double click with the last press; 0 in
// the frame of the press that makes one; none when a press now could not (the pointer is
// further than the toolkit's double-click distance from the last press, the time passed,
// or the last press made one).
std::optional<double> espera_doble_clic();

// `actual`, or, while a double click may still come, the value returned in the frames before
// (kept in the current window's storage under `id`).
float retener_en_doble_clic(ImGuiID id, float actual);
bool retener_en_doble_clic(ImGuiID id, bool actual);

}  // namespace velto
