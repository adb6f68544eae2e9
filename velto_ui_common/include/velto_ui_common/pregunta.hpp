// A question that guards the user's data (unsaved changes, replacing a file, deleting,
// discarding), asked modally: while it is open nothing behind it takes the pointer, the
// keyboard, a shortcut or a dropped file, and no tooltip of the window behind covers it.
// It exists while it is drawn: a question its program no longer asks leaves nothing open.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "velto_ui_common/tema.hpp"

namespace velto {

// The question `titulo` (also its window's id) for this frame, centred on the screen over a
// backdrop that takes every click; its content follows, then terminar_pregunta_modal. Called
// every frame while the question stands.
void comenzar_pregunta_modal(const char* titulo);
void terminar_pregunta_modal();

// Escape pressed in this frame in the question being drawn.
bool escape_en_pregunta();

// One frame of a question with its text (wrapped at 420 points) and its buttons in a row;
// Escape answers `escape`. Gives the index of the answer chosen in this frame.
std::optional<std::size_t> pregunta_modal(const char* titulo, std::string_view texto,
                                          std::span<const char* const> botones, std::optional<std::size_t> escape,
                                          const PaletaSuite& paleta);

// True while a question was drawn in the last frame (or a modal popup of the toolkit is
// shown): the frame shell then reads no keys and no dropped files.
bool hay_pregunta_modal();

// True when a question has been drawn so far in this frame (or a modal popup of the toolkit,
// an in-window file dialog, is drawn in it): another question asked now would stand beside it.
bool hay_pregunta_en_cuadro();

// The toolkit's input withheld from what is drawn while one lives: no key, modifier, typed
// character, mouse button, click, release, wheel, pointer motion or navigation input reaches
// the windows behind a standing question, whether their widgets take it through the toolkit
// or read the keys and the pointer themselves. A question drawn meanwhile (between
// comenzar_pregunta_modal and terminar_pregunta_modal) has the real input; when the guard
// ends the input is as it was, for the question asked later in the frame, the file dialogs
// and the next frame. The frame shell holds one while it draws a program's windows behind a
// question; one at a time, in the current toolkit context.
class EntradaRetenida {
public:
    EntradaRetenida();
    ~EntradaRetenida();
    EntradaRetenida(const EntradaRetenida&) = delete;
    EntradaRetenida& operator=(const EntradaRetenida&) = delete;

    struct Entrada;

private:
    std::unique_ptr<Entrada> real_;
};

}  // namespace velto
