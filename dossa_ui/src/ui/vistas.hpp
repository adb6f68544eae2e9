// The designer's own parts of the window: bars, start screen, sheet picker. The frame in
// marco.cpp lays them out together with the panels of paneles.hpp and applies each
// one's requests once it is drawn.
#pragma once

#include "dossa_ui/app.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/color.hpp"
#include "velto_ui_common/ventana.hpp"

namespace dossa_ui {

inline constexpr velto::ColorRgba kAcento = velto::color_modulo(velto::TipoModuloSuite::Dossa);
inline constexpr float kAltoBarraSuperior = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;

SolicitudesBarraSuperior barra_superior(AppReportes& app, velto::ContextoVentana& ventana,
                                        const PaletaDiseno& paleta);
SolicitudesBarraHerramientas barra_herramientas(AppReportes& app, const PaletaDiseno& paleta);
void barra_estado(const AppReportes& app, const PaletaDiseno& paleta);
SolicitudesInicio pantalla_inicio(const AppReportes& app, const PaletaDiseno& paleta);
// What a choice on the start screen asks for; `tarjetas` are the cards it showed.
SolicitudesInicio solicitudes_inicio(const velto::AccionBienvenida& eleccion,
                                     const std::vector<velto::PlantillaBienvenida>& tarjetas);
// Asks whether the output actions of a template read from a file may run.
SolicitudesConfirmaciones dibujar_confirmacion_salida(const AppReportes& app, const PaletaDiseno& paleta);

// Which of the keyboard shortcuts were pressed in this frame.
struct AtajosTeclado {
    bool abrir = false;
    bool guardar = false;
    bool pdf = false;
    bool recompilar = false;
    bool ayuda = false;
};
AtajosTeclado leer_atajos_teclado();

}  // namespace dossa_ui
