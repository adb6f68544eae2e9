// The views of the forms window, one file each: they draw from the state and return what
// the user asked (solicitudes.hpp), which their caller hands to the state's
// aplicar_solicitudes_* right after the view was drawn.
#pragma once

#include <optional>
#include <string_view>

#include "planca_ui/app.hpp"
#include "planca_ui/solicitudes.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {
struct AccionBienvenida;
struct ContextoVentana;
struct PlantillaBienvenida;
}  // namespace velto

namespace planca_ui {

// Top panel: title row (logo, names, document label, right-hand controls) and toolbar.
SolicitudesBarraSuperior mostrar_barra_superior(const AppFormularios& app, velto::ContextoVentana& ventana,
                                                const velto::PaletaSuite& paleta);
void mostrar_barra_herramientas(const AppFormularios& app, const velto::PaletaSuite& paleta,
                                SolicitudesBarraSuperior& s);
void mostrar_barra_estado(const AppFormularios& app, const velto::PaletaSuite& paleta);
inline constexpr float kAltoBarraEstado = 28.0f;

// A selectable entry as wide as its text.
inline bool seleccionable(const char* texto, bool seleccionado) {
    const ImVec2 t = ImGui::CalcTextSize(texto);
    return ImGui::Selectable(texto, seleccionado, 0, ImVec2(t.x, 0.0f));
}

// The document label of the title row: the file's name or the template's, and the mark.
std::string etiqueta_documento(const AppFormularios& app);

// Welcome screen in the central panel.
SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppFormularios& app, const velto::PaletaSuite& paleta);
// The gallery window; the category picked is view state.
SolicitudesPlantillas mostrar_ventana_plantillas(AppFormularios& app, const velto::PaletaSuite& paleta);
// The welcome screen's texts and cards: the catalogue's, or the built-in example when it has none.
velto::DatosBienvenida datos_bienvenida();
// What a welcome choice asks for: a blank form, the open dialog, a recent path or a card's
// file, or the requisition template for the example.
velto::RespuestasBienvenida respuestas_bienvenida(SolicitudesBienvenida& s);

// Capture view: placement, the form panel, the field cards.
void vista_captura(AppFormularios& app, const velto::PaletaSuite& paleta);
SolicitudesCaptura panel_captura(AppFormularios& app, const velto::PaletaSuite& paleta);
bool tarjeta_campo_captura(AppFormularios& app, const PaletaCaptura& paleta, std::size_t indice,
                           const planca::CampoFormulario& campo, float ancho);
// "Separar ventana" / "Modo Encuesta".
void botones_modo_ventana(bool& modo_encuesta, bool& ventana_separada);

// Records panel and table.
SolicitudesRegistros mostrar_panel_registros(AppFormularios& app, const velto::PaletaSuite& paleta);
void tabla_registros(const tabro::TablaDatos& tabla, const std::vector<std::size_t>& filas,
                     std::optional<std::size_t> fila_editando, const MapaAuditoria& auditoria,
                     const velto::PaletaSuite& paleta, SolicitudesRegistros& solicitudes, VistaTablaRegistros& vista,
                     float alto_maximo);
void menu_contextual_registro(std::size_t fila, std::string_view texto_celda, const tabro::TablaDatos& tabla,
                              SolicitudesRegistros& solicitudes);

// The visual designer in the central panel: palette, canvas and property columns, each
// column's requests applied once it is drawn.
void mostrar_disenador(AppFormularios& app, const velto::PaletaSuite& paleta);
SolicitudesPaletaComponentes paleta_componentes(const velto::PaletaSuite& paleta);
SolicitudesPropiedades panel_propiedades(AppFormularios& app, const velto::PaletaSuite& paleta);

}  // namespace planca_ui
