// The loading overlay: a dim, input-swallowing backdrop with a centred card showing a busy
// ring, the job's title and step, a progress bar, the elapsed time and, for a job that can
// be stopped, the button "Detener".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "velto_servicios/estado_carga.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {

// segmentos + 1 points of the arc from angulo_inicio over barrido radians.
std::vector<ImVec2> puntos_arco_indicador(ImVec2 centro, float radio, float angulo_inicio, float barrido,
                                          int segmentos);
// Span [x0, x1] of the bar over a track starting at izquierda, none when nothing is drawn.
std::optional<std::pair<float, float>> tramo_barra_carga(std::optional<float> progreso, float izquierda, float ancho,
                                                          float t);
// "45% · 3.2 s" with a progress, "3.2 s" without.
std::string texto_tiempo_carga(std::optional<float> progreso, float segundos);
// Seconds since inicio as a 32-bit float; 0 without inicio.
float segundos_desde(const std::optional<std::chrono::steady_clock::time_point>& inicio,
                     std::chrono::steady_clock::time_point ahora);

// A window over the whole screen, on top of everything drawn so far, that takes every click,
// drag and hover (so no tooltip behind it shows), filled with `color`.
void fondo_bloqueante(const char* id, ImVec4 color);

// Draws the overlay on top of everything while estado.activo; does nothing otherwise.
// True on the frame "Detener" is pressed (shown only while estado.detenible): the caller
// stops its job.
bool mostrar_carga(ContextoVentana& ventana, const EstadoCarga& estado, const PaletaSuite& paleta, ColorRgba color);

}  // namespace velto
