// The views of the control centre's window drawn from its state, one file each: they give
// back what the user asked for (marvo_ui/solicitudes.hpp), which the frame applies right
// after each. The views drawn from their own small input (marvo_vistas) have a header each,
// included here.
#pragma once

#include "marvo_ui/app.hpp"
#include "ui/editor_plantilla.hpp"
#include "ui/miniaturas.hpp"
#include "ui/visor.hpp"
#include "ui/vista_paquetes.hpp"
#include "ui/vista_servidor_lan.hpp"
#include "ui/vista_telemetria.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct ContextoVentana;
}

namespace marvo_ui {

// The control centre's own colour: headings and the selected navigation entry.
inline constexpr velto::ColorRgba kAcentoMarvo = velto::color_modulo(velto::TipoModuloSuite::Marvo);
inline constexpr float kAltoBarraEstado = 28.0f;
inline constexpr float kAnchoNavegacion = 196.0f;

// Title bar (logo, name, version badge, language toggle, theme, caption buttons).
SolicitudesBarraSuperior mostrar_barra_superior(AppCentro& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta);
// The eight sections down the left side.
void mostrar_navegacion(AppCentro& app, const velto::PaletaSuite& paleta);
void mostrar_barra_estado(AppCentro& app, const velto::PaletaSuite& paleta);
// The chosen section in the area right of the navigation, its requests applied after it.
void mostrar_seccion(AppCentro& app, const velto::PaletaSuite& paleta);

// A section's title (19) and subtitle (12.5).
void encabezado_seccion(std::string_view titulo, std::string_view subtitulo, const velto::PaletaSuite& paleta);
// The label of a section in the navigation, in the interface language.
const char* etiqueta_seccion(const AppCentro& app, Seccion s);

SolicitudesAplicaciones seccion_aplicaciones(const AppCentro& app, const velto::PaletaSuite& paleta);
SolicitudesRecientes seccion_recientes(const AppCentro& app, const velto::PaletaSuite& paleta);
SolicitudesPlantillas seccion_plantillas(AppCentro& app, const velto::PaletaSuite& paleta);
SolicitudesDocumentacion seccion_documentacion(AppCentro& app, const velto::PaletaSuite& paleta);
SolicitudesActualizaciones seccion_actualizaciones(AppCentro& app, const velto::PaletaSuite& paleta);
SolicitudesConfiguracion seccion_configuracion(AppCentro& app, const velto::PaletaSuite& paleta);

// The version state as a badge: its text and colour.
struct InsigniaVersion {
    std::string texto;
    velto::ColorRgba color;
};
InsigniaVersion insignia_version(const AppCentro& app, const velto::PaletaSuite& paleta);

}  // namespace marvo_ui
