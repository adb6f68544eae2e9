// The views of the automation window, one per file: each draws from the state and applies
// its requests through the state's actions.
#pragma once

#include "rivel_ui/app.hpp"
#include "velto_ui_common/ventana.hpp"

namespace rivel_ui {

// The fixed amber accent of the editor's buttons, wires and overlay.
inline constexpr velto::ColorRgba kAcentoRivel = velto::rgb(0xE5A93B);

inline constexpr float kAltoBarraTitulo = 38.0f;
inline constexpr float kAltoBarraEstado = 24.0f;
// The "Pasos" side panel: opening width and its limits.
inline constexpr float kAnchoPasos = 268.0f;
inline constexpr float kAnchoPasosMinimo = 225.0f;
inline constexpr float kAnchoPasosMaximo = 370.0f;

void mostrar_barra_titulo(AppFlujos& app, velto::ContextoVentana& ventana, const velto::PaletaSuite& paleta);
void mostrar_barra_herramientas(AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(const AppFlujos& app, const velto::PaletaSuite& paleta);
void mostrar_pantalla_bienvenida(AppFlujos& app, const velto::PaletaSuite& paleta);
// The work area below the bars: side panels, the preview panel and the active tab.
void mostrar_area_trabajo(AppFlujos& app, const velto::PaletaSuite& paleta, float alto);
// The sheet picker and the shortcuts window, each while its flag is set.
void mostrar_ventanas(AppFlujos& app, const velto::PaletaSuite& paleta);

// The "Pasos" panel's cards: the step palette, the linked tables and the step sequence.
// Face buttons' width for the available width: half of it less 3 points, at least 80.
float ancho_botones_modo_paleta(float disponible);
void selector_modo_paleta(velto::ColorRgba acento, bool& avanzados, float ancho, const velto::PaletaSuite& paleta);
void mostrar_paleta_pasos(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento);
void mostrar_tablas_enlazadas(AppFlujos& app, const velto::PaletaSuite& paleta);
// One row of the step sequence, as read from the flow and the last run.
struct FilaSecuencia {
    std::string id;
    std::string titulo;
    std::uint32_t numero = 0;
    bool habilitado = true;
    velto::ColorRgba color;
    std::uint32_t nivel = 0;
    // "<rows in>-><rows out>" when the last run has a record of the node.
    std::optional<std::string> traza;
    bool fallo = false;
};
std::vector<FilaSecuencia> filas_secuencia(const AppFlujos& app);
// What the sequence's clicks ask for, applied after its last row.
struct PeticionesSecuencia {
    std::optional<std::string> alternar;
    std::optional<std::pair<std::string, int>> mover;
};
void fila_secuencia_paso(AppFlujos& app, const FilaSecuencia& fila, const velto::PaletaSuite& paleta,
                         velto::ColorRgba acento, PeticionesSecuencia& peticiones);
// The "^" and "v" buttons at the row's right end: -1, +1 or nothing clicked.
std::optional<int> botones_orden_paso();
bool boton_quitar_fila();
void mostrar_secuencia_pasos(AppFlujos& app, const velto::PaletaSuite& paleta, velto::ColorRgba acento);
// The three cards stacked in a scrolling region.
void mostrar_panel_pasos(AppFlujos& app, const velto::PaletaSuite& paleta);

}  // namespace rivel_ui
