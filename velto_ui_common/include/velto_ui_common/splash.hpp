// The splash every program shows for one second in its small borderless window before the
// window grows into the main window.
#pragma once

#include <optional>
#include <string_view>

#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/tema.hpp"
#include "velto_ui_common/ventana.hpp"

namespace velto {

struct EstadoSplash {
    std::optional<double> inicio;
    double duracion = 1.0;
    bool activo = true;
    bool centrado = false;
    int cuadros = 0;  // splash frames drawn
};

// Fraction of the splash shown, 0..1, as a 32-bit float.
float progreso_splash(double inicio, double ahora, double duracion);
// "Inicializando núcleo...", "Cargando preferencias de usuario..." or "Preparando espacio de trabajo...".
std::string_view mensaje_progreso_splash(float progreso);

// One splash frame, or the end of the splash with the requests that grow the window. While
// a smoke test waits for splash frame ventana.humo_cuadro_splash the splash does not end.
// The title is the program kind's unless `titulo_propio` names another (the installer,
// which is none of the nine kinds, shows its own under the kind's logo and colour).
void mostrar_splash(ContextoVentana& ventana, EstadoSplash& estado, const PaletaSuite& paleta, TipoModuloSuite tipo,
                    std::string_view subtitulo, std::string_view texto_estado, std::string_view titulo_propio = {});

}  // namespace velto
