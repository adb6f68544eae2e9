// The frame shell of every program's window: the steps each frame takes, in one order, with
// each program's own parts filled in. In order: the job's poll; the theme, installed once per
// change; the splash, behind which only the close is answered; the resize edges; the keys and
// the first dropped file, neither read while a question is open; the program's preparation,
// panels and windows, which take no input while a question stands; the file dialogs and
// their answers; the replacement question; the close, which waits while another question
// stands (one question at a time); the loading overlay; the repaint requests.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "velto_servicios/config.hpp"
#include "velto_servicios/estado_carga.hpp"
#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/splash.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {

class DialogosArchivo;

// How often the frame comes back while background work runs, and while a file dialog is open.
inline constexpr double kSondeoTrabajo = 1.0 / 30.0;
inline constexpr double kSondeoDialogo = 0.1;

// What the splash shows in this frame.
struct SplashPrograma {
    EstadoSplash& estado;
    TipoModuloSuite modulo;
    std::string_view subtitulo;
    std::string_view texto;
    std::string_view titulo_propio = {};
};

// A program's own parts, which the shell calls in its order. Every program's state implements
// them; a part a program does not have keeps its default.
class PartesPrograma {
public:
    virtual ~PartesPrograma() = default;

    // ---- look
    virtual TemaSuite tema_programa() const = 0;
    virtual PaletaSuite paleta_programa() const { return PaletaSuite::para_tema(tema_programa()); }
    virtual SplashPrograma splash_programa() = 0;
    virtual ColorRgba color_carga() const = 0;

    // ---- background work
    // Polls the job once; true when it ended or brought news worth a repaint at once.
    virtual bool atender_trabajo() = 0;
    // The loading overlay's state while a job runs; none otherwise.
    virtual const EstadoCarga* carga_programa() const = 0;
    // Work under way that wants the frame back soon (a job, a recompute, a request).
    virtual bool sondeando() const { return carga_programa() != nullptr; }
    virtual double espera_sondeo() const { return kSondeoTrabajo; }
    // "Detener" pressed on the overlay.
    virtual void detener_trabajo() {}

    // ---- input: neither read while a question is open
    // A question of the program's own that holds the input (asked in this frame and not
    // yet drawn, or drawn outside a modal popup): the program's windows are then drawn
    // without input, all but the question's own.
    virtual bool preguntando() const { return false; }
    // Help and the shortcuts, at most one action a frame.
    virtual void atender_teclado() {}
    virtual void abrir_soltado(const std::filesystem::path& ruta) { (void)ruta; }

    // ---- the window
    // What the frame needs before anything is drawn (a recompilation, a refresh).
    virtual void preparar_cuadro(ContextoVentana& ventana) { (void)ventana; }
    // The main window with its panels, then the floating windows.
    virtual void dibujar_programa(ContextoVentana& ventana, const PaletaSuite& paleta) = 0;

    // ---- dialogs, the replacement question and the close
    virtual DialogosArchivo* dialogos_programa() = 0;
    virtual void atender_dialogos() {}
    // The unsaved-changes question held for a replacement of the document, if any.
    virtual void preguntar_reemplazo(const PaletaSuite& paleta) { (void)paleta; }
    // After the dialogs were answered: a replacement waiting for its save goes on.
    virtual void tras_dialogos() {}
    // Takes this frame's close request and answers it (the unsaved-changes question).
    virtual void atender_cierre(ContextoVentana& ventana, const PaletaSuite& paleta) = 0;

    // A job runs (the one the loading overlay shows) or a file dialog is open: what a save
    // answered on a question may still be waiting for (CierreVentana::atender,
    // AccionesReemplazo::ocupado).
    bool ocupado();
};

// The shell, one per window.
struct MarcoPrograma {
    // The theme installed in the toolkit; reset, the next frame installs it again.
    std::optional<TemaSuite> tema_aplicado;

    void cuadro(ContextoVentana& ventana, PartesPrograma& partes);
};

}  // namespace velto
