// Closing a program that holds unsaved work: the window's close request (the window
// manager's or the caption's close button) is held, the "Cambios sin guardar" question asks
// to save, discard or cancel, and the window closes only once the answer allows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "velto_ui_common/tema.hpp"

namespace velto {

struct ContextoVentana;

enum class RespuestaCambiosSinGuardar : std::uint8_t { Ninguna, Guardar, Descartar, Cancelar };

// "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de <accion>?",
// then, when given, the paragraph that names unsaved work kept outside the document.
std::string texto_cambios_sin_guardar(std::string_view accion, std::string_view detalle = {});

// The question, one frame: a centred modal question "Cambios sin guardar" without a close
// button, the text, then the program's save answer, "Descartar cambios" and "Cancelar"
// (Escape cancels too). Returns what was pressed in this frame.
RespuestaCambiosSinGuardar dialogo_cambios_sin_guardar(std::string_view texto, const char* etiqueta_guardar,
                                                       const PaletaSuite& paleta);

struct TextosCierre {
    std::string_view accion;      // "cerrar Velto Dossa"
    const char* etiqueta_guardar;  // "Guardar plantilla .vdss y continuar"
    // Names unsaved work the program keeps outside its document, as a paragraph after the
    // question; empty when there is none.
    std::string_view detalle = {};
};

// The close of a program's window, held while its work is unsaved.
class CierreVentana {
public:
    // A close request: without unsaved work, or once the user chose to close, the window
    // is to close; otherwise the question is asked.
    void solicitar(bool cambios_sin_guardar);
    // The question is asked, or the request waits for another question's answer.
    bool preguntando() const noexcept { return preguntando_ || en_espera_; }

    // One frame, after the program has attended its file dialogs and its job: takes this
    // frame's close request, draws the question while it is asked and carries out the
    // answer, and sends the window the close once it is due. `guardar` is the program's
    // save, which may ask for a path first; `ocupado` is true while such a dialog or a save
    // job is under way. The window closes when the save leaves no unsaved work; a save that
    // failed or whose dialog was cancelled leaves the question open.
    //
    // One question at a time: while another is drawn in the frame before this call (a
    // replacement's, an in-window file dialog, a question of the program's own), a close that
    // would ask waits for it to be answered and is then taken with the work as it is by then
    // (a document the answer replaced closes without a question). The close's own question
    // gives way the same way to one that came while it stood.
    void atender(ContextoVentana& ventana, bool cambios_sin_guardar, bool ocupado, const TextosCierre& textos,
                 const PaletaSuite& paleta, const std::function<void()>& guardar);

private:
    bool preguntando_ = false;
    bool guardando_ = false;
    bool cerrar_ = false;
    bool confirmado_ = false;
    bool en_espera_ = false;  // a request waiting for another question's answer
};

// What a program does for a replacement of its open document held on the question.
template <class Pendiente>
struct AccionesReemplazo {
    std::function<void()> guardar;               // the program's save, which may ask for a path first
    std::function<bool()> sin_guardar;           // unsaved work remains
    std::function<bool()> ocupado;               // a save dialog or a save job is under way
    std::function<void(Pendiente)> reemplazar;  // opens, creates or installs what was held
};

// A replacement of the open document (another file, a new document, an example) held while
// the "Cambios sin guardar" question is asked. `Pendiente` says what replaces it.
template <class Pendiente>
class ReemplazoDocumento {
public:
    std::optional<Pendiente> pendiente;
    bool guardando = false;  // the answer was to save: waiting for the save dialog or job

    // Holds `p` and asks.
    void retener(Pendiente p) {
        pendiente = std::move(p);
        guardando = false;
    }

    // With unsaved work, holds `p` and asks (true); otherwise holds nothing, and the caller
    // replaces at once.
    bool preguntar(bool cambios_sin_guardar, const Pendiente& p) {
        if (!cambios_sin_guardar) return false;
        retener(p);
        return true;
    }

    // The question is on screen: something is held and no save is under way for it.
    bool preguntando() const noexcept { return pendiente.has_value() && !guardando; }

    // The answer: save first, discard the changes, or keep the document and replace nothing.
    // A save that failed replaces nothing; one that asks for a path waits for the dialog.
    // A discarded edit stays marked until the replacement is installed, so a file that does
    // not open leaves the document as it was.
    void responder(RespuestaCambiosSinGuardar respuesta, const AccionesReemplazo<Pendiente>& acciones) {
        using R = RespuestaCambiosSinGuardar;
        if (!pendiente || respuesta == R::Ninguna) return;
        if (respuesta == R::Cancelar) {
            pendiente.reset();
            return;
        }
        if (respuesta == R::Guardar) {
            acciones.guardar();
            if (acciones.sin_guardar()) {
                guardando = acciones.ocupado();
                if (!guardando) pendiente.reset();
                return;
            }
        }
        reemplazar_ahora(acciones);
    }

    // One frame, after the program has drawn its dialogs: draws the question while it is
    // asked and carries out the answer.
    // `detalle`: as the close's (TextosCierre::detalle).
    void preguntar_en_pantalla(std::string_view accion, const char* etiqueta_guardar, const PaletaSuite& paleta,
                               const AccionesReemplazo<Pendiente>& acciones, std::string_view detalle = {}) {
        if (!preguntando()) return;
        responder(dialogo_cambios_sin_guardar(texto_cambios_sin_guardar(accion, detalle), etiqueta_guardar, paleta),
                  acciones);
    }

    // After the dialogs and the save job: a replacement waiting for its save goes on once
    // the save is done, and is dropped when the save failed or was cancelled.
    void atender_tras_guardar(const AccionesReemplazo<Pendiente>& acciones) {
        if (!guardando || acciones.ocupado()) return;
        guardando = false;
        if (acciones.sin_guardar()) {
            pendiente.reset();
            return;
        }
        if (pendiente) reemplazar_ahora(acciones);
    }

private:
    void reemplazar_ahora(const AccionesReemplazo<Pendiente>& acciones) {
        Pendiente p = std::move(*pendiente);
        pendiente.reset();
        acciones.reemplazar(std::move(p));
    }
};

}  // namespace velto
