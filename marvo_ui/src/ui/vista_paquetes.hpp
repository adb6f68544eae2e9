// The packages section of the control centre: where the suite is, the package source, the
// nine programs and the resource folders with their ticks, and applying the selection. It
// writes ticks and the source field straight into EstadoPaquetes and returns what else the
// user asked for; the application carries those out after drawing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "marvo_ui/estado_vistas.hpp"
#include "marvo_ui/paquetes.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

// The whole section, header included, inside the current window.
SolicitudesPaquetes dibujar_panel_paquetes(EstadoPaquetes& estado, EstadoVistaPaquetes& vista,
                                          const EntradaVistaPaquetes& entrada, const velto::PaletaSuite& paleta);

// The folder picker of "Elegir carpeta...".
velto::PeticionDialogo peticion_carpeta_paquete(bool ingles);
// The picker's answer: a folder replaces texto_origen with its display text; a cancel
// (none) changes nothing.
void aplicar_carpeta_paquete(EstadoPaquetes& estado, const std::optional<std::filesystem::path>& elegida);
// The selection back to what is installed, the control centre ticked.
void restablecer_seleccion(EstadoPaquetes& estado);
// All nine programs, docs and ejemplos ticked.
void marcar_suite_completa(EstadoPaquetes& estado);

}  // namespace marvo
