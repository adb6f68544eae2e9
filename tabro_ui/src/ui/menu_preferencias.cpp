// The ribbon's "Preferencias" menu: theme, language, default CSV separator and the
// quick-action customisation. Choices are written to the configuration at once.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

// A choice that leaves the menu open.
bool opcion(const char* texto, bool seleccionada) {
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

void mostrar_menu_preferencias(AppHoja& app) {
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(app.config->tema);
    etiqueta_fuerte("Tema visual", paleta);
    const velto::TemaSuite tema = app.config->tema;
    if (opcion("Oscuro industrial", tema == velto::TemaSuite::Oscuro) && tema == velto::TemaSuite::Claro) {
        app.config->tema = velto::TemaSuite::Oscuro;
        app.guardar_configuracion();
    }
    if (opcion("Claro industrial", tema == velto::TemaSuite::Claro) && tema == velto::TemaSuite::Oscuro) {
        app.config->tema = velto::TemaSuite::Claro;
        app.guardar_configuracion();
    }
    separador_menu();
    etiqueta_fuerte("Idioma / Language", paleta);
    const velto::Idioma idioma = app.config->idioma;
    if (opcion("Español (ES)", idioma == velto::Idioma::Espanol)) app.cambiar_idioma(velto::Idioma::Espanol);
    if (opcion("English (EN)", idioma == velto::Idioma::Ingles)) app.cambiar_idioma(velto::Idioma::Ingles);
    separador_menu();
    etiqueta_fuerte("Separador CSV por defecto", paleta);
    const velto::SeparadorPorDefecto separador = app.config->separador_por_defecto;
    for (const OpcionSeparador& o : kSeparadores) {
        if (opcion(o.texto, separador == o.valor) && separador != o.valor) {
            app.config->separador_por_defecto = o.valor;
            app.guardar_configuracion();
        }
    }
    separador_menu();
    if (boton_que_cierra("Personalizar acciones rápidas...")) app.modal_acciones_rapidas = true;
}

}  // namespace tabro_ui
