// The welcome panel every program shows while no document is open: logo, title,
// description, two action buttons, recent files and templates; and the welcome screen
// around it, to which each program gives only its texts, its example card and its actions.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Where a welcome screen shows the catalogue's cards: after its built-in cards, in their
// place when the catalogue has any, or not at all.
enum class CatalogoBienvenida : std::uint8_t { DespuesDeLasPropias, EnLugarDeLasPropias, Ninguno };

// One program's welcome screen: its texts and its built-in cards, which stand before the
// catalogue's: the example card, for a program that has one, then any further cards, each
// in its own kind's colour.
struct DatosBienvenida {
    TipoModuloSuite tipo = TipoModuloSuite::Tabro;
    std::string titulo;
    std::string descripcion;
    std::string texto_boton_principal;
    std::string texto_boton_secundario;
    std::optional<TextoEntrada> ejemplo;
    std::vector<PlantillaBienvenida> otras_tarjetas = {};
    CatalogoBienvenida catalogo = CatalogoBienvenida::DespuesDeLasPropias;
};

// What a program does for each choice. abrir serves a recent file and a catalogue card;
// ejemplo is called only when the screen shows its example card, otra_tarjeta with the index
// of a further built-in card in DatosBienvenida::otras_tarjetas.
struct RespuestasBienvenida {
    std::function<void()> boton_principal;
    std::function<void()> boton_secundario;
    std::function<void(const std::filesystem::path&)> abrir;
    std::function<void()> ejemplo;
    std::function<void(std::size_t)> otra_tarjeta = {};
};

// Whether the screen shows its built-in cards beside a catalogue of `tarjetas_catalogo` cards.
bool con_tarjetas_propias(const DatosBienvenida& datos, std::size_t tarjetas_catalogo);
// The panel's content: the texts, the recent files, the built-in cards (example first) and
// the catalogue's cards, as datos.catalogo places them.
ContenidoBienvenida contenido_bienvenida(const DatosBienvenida& datos, std::vector<std::string> recientes,
                                         const std::vector<PlantillaBienvenida>& catalogo);
// Runs a choice. With an example the first card is it; the next `otras` cards are the further
// built-in ones; any other card opens its file, and a card without a file or beyond the list
// does nothing.
void aplicar_eleccion_bienvenida(const AccionBienvenida& eleccion, const std::vector<PlantillaBienvenida>& tarjetas,
                                 bool con_ejemplo, const RespuestasBienvenida& respuestas, std::size_t otras = 0);
// The program's catalogue cards, read from the catalogue file once per run, not every frame.
// Interface thread only.
const std::vector<PlantillaBienvenida>& catalogo_bienvenida(TipoModuloSuite tipo);
// One frame of the welcome screen: builds the content, draws the panel and runs the choice.
void pantalla_bienvenida(const PaletaSuite& paleta, const DatosBienvenida& datos, std::vector<std::string> recientes,
                         const RespuestasBienvenida& respuestas);

}  // namespace velto
