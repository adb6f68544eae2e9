// Closing a program that holds unsaved work: the window's close request (the window
// manager's or the caption's close button) is held, the "Cambios sin guardar" question asks
// to save, discard or cancel, and the window closes only once the answer allows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "velto_ui_common/tema.hpp"

namespace velto {

struct ContextoVentana;

enum class RespuestaCambiosSinGuardar : std::uint8_t { Ninguna, Guardar, Descartar, Cancelar };

// "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de <accion>?"
std::string texto_cambios_sin_guardar(std::string_view accion);

// The question, one frame: a centred window "Cambios sin guardar" without a close button,
// the text, then the program's save answer, "Descartar cambios" and "Cancelar" (Escape
// cancels too). Returns what was pressed in this frame.
RespuestaCambiosSinGuardar dialogo_cambios_sin_guardar(std::string_view texto, const char* etiqueta_guardar,
                                                       const PaletaSuite& paleta);

struct TextosCierre {
    std::string_view accion;      // "cerrar Velto Dossa"
    const char* etiqueta_guardar;  // "Guardar plantilla .vdss y continuar"
};

// The close of a program's window, held while its work is unsaved.
class CierreVentana {
public:
    // A close request: without unsaved work, or once the user chose to close, the window
    // is to close; otherwise the question is asked.
    void solicitar(bool cambios_sin_guardar);
    bool preguntando() const noexcept { return preguntando_; }

    // One frame, after the program has attended its file dialogs and its job: takes this
    // frame's close request, draws the question while it is asked and carries out the
    // answer, and sends the window the close once it is due. `guardar` is the program's
    // save, which may ask for a path first; `ocupado` is true while such a dialog or a save
    // job is under way. The window closes when the save leaves no unsaved work; a save that
    // failed or whose dialog was cancelled leaves the question open.
    void atender(ContextoVentana& ventana, bool cambios_sin_guardar, bool ocupado, const TextosCierre& textos,
                 const PaletaSuite& paleta, const std::function<void()>& guardar);

private:
    bool preguntando_ = false;
    bool guardando_ = false;
    bool cerrar_ = false;
    bool confirmado_ = false;
};

}  // namespace velto
