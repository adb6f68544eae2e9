// The unsaved-changes question and the held close of a program's window.
#include "velto_ui_common/cierre.hpp"

#include <imgui.h>

#include "velto_ui_common/pregunta.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {

// The action completes the question and has to read well after "antes de". A detail, when there is
// one, follows after a blank line.
std::string texto_cambios_sin_guardar(std::string_view accion, std::string_view detalle) {
    std::string texto =
        "Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de " + std::string(accion) + "?";
    if (!detalle.empty()) texto.append("\n\n").append(detalle);
    return texto;
}

RespuestaCambiosSinGuardar dialogo_cambios_sin_guardar(std::string_view texto, const char* etiqueta_guardar,
                                                       const PaletaSuite& paleta) {
    // The order of these labels is tied to the case numbers below. No answer yet becomes 3, which
    // falls to Ninguna, so the caller simply asks again in the next frame.
    const char* const botones[] = {etiqueta_guardar, "Descartar cambios", "Cancelar"};
    switch (pregunta_modal("Cambios sin guardar", texto, botones, 2, paleta).value_or(3)) {
        case 0: return RespuestaCambiosSinGuardar::Guardar;
        case 1: return RespuestaCambiosSinGuardar::Descartar;
        case 2: return RespuestaCambiosSinGuardar::Cancelar;
        default: return RespuestaCambiosSinGuardar::Ninguna;
    }
}

// Decides between closing and asking, but only sets flags: the question is drawn and the command
// sent by atender. Once confirmado_ is set, later requests close without asking.
void CierreVentana::solicitar(bool cambios_sin_guardar) {
    if (!cambios_sin_guardar || confirmado_) {
        cerrar_ = true;
        return;
    }
    preguntando_ = true;
}

// Meant to run once per frame. The steps go in order: note a request, settle a finished save, give
// way to another question, ask, and send the close last, so a decision taken here takes effect in
// the same call.
void CierreVentana::atender(ContextoVentana& ventana, bool cambios_sin_guardar, bool ocupado,
                            const TextosCierre& textos, const PaletaSuite& paleta,
                            const std::function<void()>& guardar) {
    // Kept in a flag so the request survives frames in which it has to wait.
    if (ventana.cierre_solicitado) en_espera_ = true;
    // The save answered earlier has ended (its dialog answered, its job done).
    if (guardando_ && !ocupado) {
        guardando_ = false;
        if (!cambios_sin_guardar) {
            preguntando_ = false;
            confirmado_ = true;
            cerrar_ = true;
        }
    }
    // Another question in this frame: the close's question waits, asked again once that one
    // is answered. Only a close that would close at once goes on.
    const bool otra_pregunta = hay_pregunta_en_cuadro();
    // While a save is running the close's question is not on screen, so a question raised by the
    // save must not withdraw it.
    if (otra_pregunta && preguntando_ && !guardando_) {
        preguntando_ = false;
        en_espera_ = true;
    }
    if (en_espera_ && (!otra_pregunta || !cambios_sin_guardar || confirmado_)) {
        en_espera_ = false;
        solicitar(cambios_sin_guardar);
    }
    if (preguntando_ && !guardando_) {
        switch (dialogo_cambios_sin_guardar(texto_cambios_sin_guardar(textos.accion, textos.detalle),
                                            textos.etiqueta_guardar, paleta)) {
            case RespuestaCambiosSinGuardar::Guardar:
                // preguntando_ stays set on purpose: it brings the question back if the save
                // leaves changes. The repaint lets the next frame look at the outcome without
                // waiting for input.
                guardando_ = true;
                guardar();
                ventana.pedir_repintado(0.0);
                break;
            case RespuestaCambiosSinGuardar::Descartar:
                preguntando_ = false;
                confirmado_ = true;
                cerrar_ = true;
                break;
            case RespuestaCambiosSinGuardar::Cancelar: preguntando_ = false; break;
            case RespuestaCambiosSinGuardar::Ninguna: break;
        }
    }
    if (cerrar_) {
        // Cleared before the command is sent, so one decision sends one close.
        cerrar_ = false;
        ventana.pedir({ComandoVentana::Tipo::Cerrar});
    }
}

}  // namespace velto
