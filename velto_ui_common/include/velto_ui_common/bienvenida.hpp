// The welcome panel every program shows while no document is open: logo, title,
// description, two action buttons, recent files and templates; and the welcome screen
// around it, to which each program gives only its texts, its example card and its actions.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <imgui.h>

#include "velto_servicios/modulos.hpp"
#include "velto_ui_common/tema.hpp"

namespace velto {

struct PlantillaBienvenida {
    std::string nombre;
    std::string detalle;
    std::optional<std::filesystem::path> ruta;
    TipoModuloSuite tipo = TipoModuloSuite::Tabro;
};

struct ContenidoBienvenida {
    std::string titulo;
    std::string descripcion;
    std::string texto_boton_principal;
    std::string texto_boton_secundario;
    std::vector<std::string> recientes;
    std::vector<PlantillaBienvenida> plantillas;
    TipoModuloSuite tipo = TipoModuloSuite::Tabro;
};

struct AccionBienvenida {
    struct Ninguna {
        friend bool operator==(Ninguna, Ninguna) = default;
    };
    struct BotonPrincipal {
        friend bool operator==(BotonPrincipal, BotonPrincipal) = default;
    };
    struct BotonSecundario {
        friend bool operator==(BotonSecundario, BotonSecundario) = default;
    };
    struct AbrirReciente {
        std::filesystem::path ruta;
        friend bool operator==(const AbrirReciente&, const AbrirReciente&) = default;
    };
    struct ElegirPlantilla {
        std::size_t indice = 0;
        friend bool operator==(ElegirPlantilla, ElegirPlantilla) = default;
    };
    std::variant<Ninguna, BotonPrincipal, BotonSecundario, AbrirReciente, ElegirPlantilla> valor;

    friend bool operator==(const AccionBienvenida&, const AccionBienvenida&) = default;
};

// Trimmed, without blanks and ASCII-case duplicates, the calling program's files first,
// at most `limite`.
std::vector<std::string> ordenar_recientes_bienvenida(const std::vector<std::string>& recientes, TipoModuloSuite tipo,
                                                      std::size_t limite);

// Card width for an available width: clamped to 480..960.
float ancho_tarjeta_bienvenida(float disponible);
// Label colour of the first button over the accent: dark (17, 22, 29) when bright, else white.
ColorRgba color_etiqueta_sobre(ColorRgba acento);
// Title and detail of a recent path's entry.
struct TextoEntrada {
    std::string titulo;
    std::string detalle;
};
TextoEntrada texto_entrada_reciente(std::string_view ruta);

// Draws the whole panel inside the current window and returns this frame's choice.
AccionBienvenida panel_bienvenida(const PaletaSuite& paleta, const ContenidoBienvenida& contenido);

// One entry of either column; true when chosen in this frame.
bool tarjeta_entrada_bienvenida(const PaletaSuite& paleta, TipoModuloSuite tipo, std::string_view titulo,
                                std::string_view detalle, std::optional<std::string_view> ruta);
// The content of an entry's context menu (inside an open popup); sets elegida on "Abrir".
void menu_entrada_bienvenida(std::string_view titulo, std::optional<std::string_view> ruta, bool& elegida);

// One program's welcome screen: its texts and, for a program that has one, the built-in
// example card shown before the catalogue's cards.
struct DatosBienvenida {
    TipoModuloSuite tipo = TipoModuloSuite::Tabro;
    std::string titulo;
    std::string descripcion;
    std::string texto_boton_principal;
    std::string texto_boton_secundario;
    std::optional<TextoEntrada> ejemplo;
};

// What a program does for each choice. abrir serves a recent file and a catalogue card;
// ejemplo is called only when the screen has an example card.
struct RespuestasBienvenida {
    std::function<void()> boton_principal;
    std::function<void()> boton_secundario;
    std::function<void(const std::filesystem::path&)> abrir;
    std::function<void()> ejemplo;
};

// The panel's content: the texts, the recent files, the example card (when there is one)
// and then the catalogue's cards.
ContenidoBienvenida contenido_bienvenida(const DatosBienvenida& datos, std::vector<std::string> recientes,
                                         const std::vector<PlantillaBienvenida>& catalogo);
// Runs a choice. With an example the first card is it; any other card opens its file, and a
// card without a file or beyond the list does nothing.
void aplicar_eleccion_bienvenida(const AccionBienvenida& eleccion, const std::vector<PlantillaBienvenida>& tarjetas,
                                 bool con_ejemplo, const RespuestasBienvenida& respuestas);
// The program's catalogue cards, read from the catalogue file once per run, not every frame.
// Interface thread only.
const std::vector<PlantillaBienvenida>& catalogo_bienvenida(TipoModuloSuite tipo);
// One frame of the welcome screen: builds the content, draws the panel and runs the choice.
void pantalla_bienvenida(const PaletaSuite& paleta, const DatosBienvenida& datos, std::vector<std::string> recientes,
                         const RespuestasBienvenida& respuestas);

}  // namespace velto
