// The workbench's views, one per file; each draws from AppSulko and returns what the user
// asked for (solicitudes.hpp), which its caller hands to AppSulko::aplicar_solicitudes_*
// right after the view was drawn.
#pragma once

#include "sulko_ui/app.hpp"
#include "sulko_ui/solicitudes.hpp"

#include <imgui.h>

#include "velto_ui_common/iconos.hpp"

namespace sulko_ui {

// The programs a table or a result is sent to, in menu order.
inline constexpr velto::TipoModuloSuite kDestinosEnvio[] = {velto::TipoModuloSuite::Tabro, velto::TipoModuloSuite::Vanta,
                                                           velto::TipoModuloSuite::Dossa};
// The workbench's own colour, from the suite's catalogue.
inline velto::ColorRgba color_sulko() { return velto::color_modulo(velto::TipoModuloSuite::Sulko); }
inline ImVec4 a_imvec4(velto::ColorRgba c) {
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
void texto_color(velto::ColorRgba c, const char* texto);

// A card's content: full-width items (headers, editors, the grid) stop at the card's inner
// right edge instead of pushing its border out of the panel.
class ContenidoTarjeta {
public:
    explicit ContenidoTarjeta(const velto::MarcoTarjeta& marco);
    ~ContenidoTarjeta();
    ContenidoTarjeta(const ContenidoTarjeta&) = delete;
    ContenidoTarjeta& operator=(const ContenidoTarjeta&) = delete;

private:
    float trabajo_ = 0;
    float contenido_ = 0;
};

// Continues the row when `ancho` still fits, else starts a new line.
void seguir_en_linea(float ancho);
float ancho_boton(const char* texto, bool pequeno = false);
bool boton_acento(const char* etiqueta, velto::ColorRgba fondo);
// The monospace face at the current size, for the SQL, JSON and DDL editors.
ImFont* fuente_mono();

SolicitudesBarraSuperior dibujar_barra_superior(const AppSulko& app, const PaletaSulko& paleta, bool maximizada);
SolicitudesPestanas dibujar_pestanas(AppSulko& app, const PaletaSulko& paleta);
SolicitudesPanelLateral dibujar_panel_lateral(AppSulko& app, const PaletaSulko& paleta);
AccionConsulta dibujar_consultas_guardadas(const AppSulko& app, const PaletaSulko& paleta);
// The welcome screen or the active tab's views, each one's requests applied once drawn.
void dibujar_panel_central(AppSulko& app, const PaletaSulko& paleta);
SolicitudesConsola dibujar_consola(AppSulko& app, const PaletaSulko& paleta);
SolicitudesResultado mostrar_area_resultado(AppSulko& app, const PaletaSulko& paleta);
SolicitudesConector dibujar_conector(AppSulko& app, const PaletaSulko& paleta);
SolicitudesConstructor mostrar_constructor_visual(AppSulko& app, const PaletaSulko& paleta);
void dibujar_barra_estado(const AppSulko& app, const PaletaSulko& paleta);
// The status bar's right-hand text for a bar this wide: the table count, mode and publisher,
// or only the count, or nothing, whichever leaves room for the whole status message.
std::string texto_derecha_estado(const AppSulko& app, float ancho);
// Height of the tab bar for a window this wide: the strip wraps onto as many lines as it needs.
float alto_tira_pestanas(float ancho);

// The read-only table view; gives the condition of the cell whose "Filtrar consulta por"
// was chosen in this frame.
std::optional<std::string> mostrar_tabla_datos(const AppSulko& app, const TablaDatos& tabla, const char* id,
                                               VistaTablaDatos& vista, const PaletaSulko& paleta,
                                               bool permitir_filtro);

}  // namespace sulko_ui
