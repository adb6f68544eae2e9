// The ribbon's "Preferencias" menu: theme, language, default CSV separator and the
// quick-action customisation. A choice that differs goes to the ribbon's requests, which
// write it to the configuration.
#include <imgui.h>

#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

// A choice that leaves the menu open.
bool opcion(const char* texto, bool seleccionada) {
    // Selectable closes its popup on a click unless this flag is given. It returns true for a
    // click on the row already selected too, so callers that want only real changes must compare
    // values themselves.
    return ImGui::Selectable(texto, seleccionada, ImGuiSelectableFlags_DontClosePopups);
}

struct OpcionSeparador {
    const char* texto;
    velto::SeparadorPorDefecto valor;
};

constexpr OpcionSeparador kSeparadores[] = {
    {"Automático (, / ; / Tab)", velto::SeparadorPorDefecto::Automatico},
    {"Coma (,)", velto::SeparadorPorDefecto::Coma},
    {"Punto y coma (;)", velto::SeparadorPorDefecto::PuntoYComa},
    {"Tabulado (TSV)", velto::SeparadorPorDefecto::Tabulador},
};

}  // namespace

// Reads app.config without a check, so it must not be null. Choices go to s and the configuration
// is left untouched here, so the marks follow a choice only after the request has been applied.
void mostrar_menu_preferencias(const AppHoja& app, SolicitudesCinta& s) {
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(app.config->tema);
    etiqueta_fuerte("Tema visual", paleta);
    const velto::TemaSuite tema = app.config->tema;
    // The call to opcion stands left of && because it also draws the row; with the comparison
    // first, the row would vanish whenever that test failed. Clicking the theme already in use
    // requests nothing.
    if (opcion("Oscuro industrial", tema == velto::TemaSuite::Oscuro) && tema == velto::TemaSuite::Claro)
        s.tema = velto::TemaSuite::Oscuro;
    if (opcion("Claro industrial", tema == velto::TemaSuite::Claro) && tema == velto::TemaSuite::Oscuro)
        s.tema = velto::TemaSuite::Claro;
    separador_menu();
    etiqueta_fuerte("Idioma / Language", paleta);
    const velto::Idioma idioma = app.config->idioma;
    if (opcion("Español (ES)", idioma == velto::Idioma::Espanol)) s.idioma = velto::Idioma::Espanol;
    if (opcion("English (EN)", idioma == velto::Idioma::Ingles)) s.idioma = velto::Idioma::Ingles;
    separador_menu();
    etiqueta_fuerte("Separador CSV por defecto", paleta);
    const velto::SeparadorPorDefecto separador = app.config->separador_por_defecto;
    for (const OpcionSeparador& o : kSeparadores) {
        // With Coma stored, clicking Coma writes nothing, while clicking Tabulado (TSV) requests
        // Tabulador.
        if (opcion(o.texto, separador == o.valor) && separador != o.valor) s.separador = o.valor;
    }
    separador_menu();
    // Closes the menu, unlike the choices above.
    if (boton_que_cierra("Personalizar acciones rápidas...")) s.comando = ComandoCinta::PersonalizarAcciones;
}

}  // namespace tabro_ui
