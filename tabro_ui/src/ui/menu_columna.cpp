// The column menu's type and text-transformation lists and the ribbon's "Transformar col."
// menu. Each records the choice in its owner's slot and closes the menu.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

using Tipo = tabro::TransformacionTexto::Tipo;

struct OpcionTipo {
    const char* texto;
    tabro::TipoColumna tipo;
};

// Table order is display order, and the texts double as ImGui identifiers, so they must differ
// within a menu.
constexpr OpcionTipo kTipos[] = {
    {"Automático", tabro::TipoColumna::Automatico}, {"Texto", tabro::TipoColumna::Texto},
    {"Número", tabro::TipoColumna::Numero},         {"Moneda", tabro::TipoColumna::Moneda},
    {"Porcentaje", tabro::TipoColumna::Porcentaje}, {"Fecha", tabro::TipoColumna::Fecha},
    {"Booleano", tabro::TipoColumna::Booleano},
};

struct OpcionAjuste {
    const char* texto;
    Tipo tipo;
};

// Holds the same four transformations as kAjustesCinta under other labels; a transformation meant
// for both menus has to be added to both tables.
constexpr OpcionAjuste kAjustesColumna[] = {
    {"Limpiar espacios (Trim)", Tipo::RecortarEspacios},
    {"MAYÚSCULAS", Tipo::Mayusculas},
    {"minúsculas", Tipo::Minusculas},
    {"Formato Título", Tipo::Titulo},
};

constexpr OpcionAjuste kAjustesCinta[] = {
    {"Recortar espacios (Trim)", Tipo::RecortarEspacios},
    {"Convertir a MAYÚSCULAS", Tipo::Mayusculas},
    {"Convertir a minúsculas", Tipo::Minusculas},
    {"Formato Título", Tipo::Titulo},
};

}  // namespace

// Without a click elegido keeps whatever it held, so the caller has to clear it once the request
// is handled. The column index travels with the type because the list itself keeps no record of
// which column it was opened on.
void mostrar_lista_tipos_columna(std::size_t columna, std::optional<std::pair<std::size_t, tabro::TipoColumna>>& elegido) {
    for (const OpcionTipo& o : kTipos) {
        if (boton_que_cierra(o.texto)) elegido = std::pair{columna, o.tipo};
    }
}

void mostrar_lista_ajustes_texto_columna(std::size_t columna,
                                         std::optional<std::pair<std::size_t, tabro::TransformacionTexto>>& elegido) {
    for (const OpcionAjuste& o : kAjustesColumna) {
        // The second member, the text, stays empty here; in these menus only the fill of empty
        // cells supplies one.
        if (boton_que_cierra(o.texto)) elegido = std::pair{columna, tabro::TransformacionTexto{o.tipo, {}}};
    }
}

// The result carries no column, unlike the two lists above, so the receiver must decide where it
// applies. The caller owns texto_relleno, which has to outlive the frame because the text is typed
// over many frames.
void mostrar_menu_texto_columna(std::optional<tabro::TransformacionTexto>& elegido, std::string& texto_relleno) {
    for (const OpcionAjuste& o : kAjustesCinta) {
        if (boton_que_cierra(o.texto)) elegido = tabro::TransformacionTexto{o.tipo, {}};
    }
    separador_menu();
    ImGui::TextUnformatted("Rellenar celdas vacías:");
    ImGui::SetNextItemWidth(140.0f);
    // The ## prefix hides the label but still gives the field its identifier. The std::string
    // overload from imgui_stdlib grows the string as the user types.
    ImGui::InputText("##texto_relleno_vacias", &texto_relleno);
    // Copies the text as it stands at the click; an empty one is passed on unchanged.
    if (boton_que_cierra("Aplicar relleno a vacíos")) elegido = tabro::TransformacionTexto{Tipo::RellenarVacios, texto_relleno};
}

}  // namespace tabro_ui
