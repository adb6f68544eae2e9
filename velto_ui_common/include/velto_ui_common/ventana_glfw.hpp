// The event loop of every program: a GLFW window with an OpenGL 3 context running the
// toolkit, carrying out the frame's window requests (move, size, maximise, drag, resize,
// close) and reporting the window's state, close requests and dropped files.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "velto_ui_common/ventana.hpp"

namespace velto {

// The primary monitor's video mode, when the window system can tell.
std::optional<ImVec2> tam_pantalla_principal();

// Runs frames until a Cerrar request; cuadro draws one frame. Returns the process exit code
// (1 when no window could be made). The suite's fonts are loaded into the toolkit.
// With VELTO_HUMO_CAPTURA=<file.png> in the environment the frame drawn VELTO_HUMO_TRAS
// seconds (default 2) after the first one is written to that file and the window closes;
// VELTO_HUMO_TAM=<w>x<h> holds the window to that inner size from half that time, and
// VELTO_HUMO_CLIC=<x>,<y> clicks there 0.6 s before the capture. VELTO_HUMO_SPLASH=<n> in
// place of the delay captures the splash's n-th frame (see ContextoVentana::humo_cuadro_splash),
// and VELTO_HUMO_PEDIDO=<file> in place of the delay captures the third frame after that file
// appears, so a script asks for the capture once its input is sent. VELTO_HUMO_CUADROS=<file>
// (with or without a capture) appends one byte to that file per frame drawn, ten frames a
// second at least: its size tells a script how many frames have gone by since its last input,
// and the byte whether the frame was at rest ('.') or animating a job, a request or the splash
// ('+').
int ejecutar_ventana_suite(const OpcionesVentanaSuite& opciones, const std::string& titulo,
                           const std::function<void(ContextoVentana&)>& cuadro);

}  // namespace velto
