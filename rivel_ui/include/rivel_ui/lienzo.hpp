// The node canvas without the toolkit: the requests its areas and menus record while it
// draws, and the geometry, colours and texts of its cards, ports and wires as functions of
// the zoom and the state, so that tests check them without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velto_rivel_core/ejecutor.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_ui_common/color.hpp"
#include "velto_ui_common/tema.hpp"

namespace rivel_ui {

// ---- requests recorded while drawing, applied after drawing

struct AccionTarjeta {
    struct Inspeccionar { std::string id; };
    struct EjecutarHasta { std::size_t indice = 0; };
    struct AlternarHabilitado { std::string id; };
    struct Desconectar { std::string id; };
    struct Duplicar { std::string id; };
    struct Mover { std::string id; int desplazamiento = 0; };
    struct Eliminar { std::string id; };
    std::variant<Inspeccionar, EjecutarHasta, AlternarHabilitado, Desconectar, Duplicar, Mover, Eliminar> accion;
};

struct AccionLienzo {
    enum class Codigo : std::uint8_t { EjecutarTodo, AutoOrganizar, ConectarEnCadena, AgregarPaso, AgregarBloque,
                                       AbrirScript };
    Codigo codigo = Codigo::EjecutarTodo;
    // The step or block kind for AgregarPaso and AgregarBloque.
    std::uint8_t tipo = 0;
};

struct ConexionSolicitada {
    std::string origen;
    rivel::PuertoSalida puerto_origen = rivel::PuertoSalida::Principal;
    std::string destino;
    rivel::PuertoEntrada puerto_destino = rivel::PuertoEntrada::Principal;
};

// One frame's requests: each holds its last write, except the moves, which add up.
struct SolicitudesLienzo {
    std::optional<std::string> nodo_pulsado;
    std::vector<std::pair<std::string, rivel::PosicionVisual>> movimientos;
    std::optional<std::pair<std::string, rivel::PuertoSalida>> puerto_pulsado;
    std::optional<ConexionSolicitada> conexion_solicitada;
    std::optional<std::pair<std::string, rivel::PuertoSalida>> salida_a_desconectar;
    std::optional<std::pair<std::string, rivel::PuertoEntrada>> entrada_a_desconectar;
    std::optional<AccionTarjeta> accion_tarjeta;
    std::optional<AccionLienzo> accion_lienzo;
    // A primary click on the empty background (cancels a pending connection).
    bool fondo_pulsado = false;
    // A button of the empty canvas's welcome card.
    enum class Bienvenida : std::uint8_t { DemoBasico, DemoAvanzado, AbrirArchivo };
    std::optional<Bienvenida> bienvenida;
};

// ---- geometry (canvas units unless the name says screen)

inline constexpr float kAnchoTarjeta = 244.0f;
inline constexpr float kAltoTarjeta = 112.0f;
inline constexpr float kEntradaX = 40.0f;
inline constexpr float kEntradaY = 40.0f;
inline constexpr float kZoomMinimo = 0.35f;
inline constexpr float kZoomMaximo = 2.0f;
inline constexpr float kZoomEncuadreMaximo = 1.35f;
// Cards dragged past the top-left corner stop here.
inline constexpr float kMargenArrastre = 16.0f;

float limitar(float v, float a, float b);
// A length that scales with the zoom within its limits: clamp(base z, minimo, maximo).
inline float escalar(float base, float z, float minimo, float maximo) { return limitar(base * z, minimo, maximo); }
float limitar_zoom(float zoom);
// The zoom that fits the entry card and every node card into a host of that size.
float zoom_encuadre(const rivel::FlujoVrvl& flujo, float ancho_host, float alto_host);
// The canvas extent in canvas units.
std::pair<float, float> extension_lienzo(const rivel::FlujoVrvl& flujo);
// The y of the k-th (0-based) of n ports on a card side; n = 0 counts as 1.
float y_puerto(float arriba, float alto, std::size_t k, std::size_t n);
// The 0-based place of a port among the side's ports: its first occurrence, else 0.
std::size_t indice_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto);
std::size_t indice_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto);

// Screen-size geometry from the canvas origin, at zoom z.
struct RectanguloLienzo {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool contiene(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool corta(const RectanguloLienzo& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
RectanguloLienzo rect_tarjeta(rivel::PosicionVisual pos, float z);
// The centre of an output (right edge) or input (left edge) port of a node's card.
std::pair<float, float> centro_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto, float z);
std::pair<float, float> centro_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto, float z);
std::pair<float, float> centro_puerto_datos(float z);

// What a drawing covers, so that the canvas leaves out whatever lies outside the view.
// A wire is a cubic curve from a to b whose control points lie `d` to the right of a and
// to the left of b.
std::pair<std::pair<float, float>, std::pair<float, float>> controles_cable(std::pair<float, float> a,
                                                                            std::pair<float, float> b, float z);
// The box of a wire's drawing: the curve lies within the box of its ends and control points;
// the stroke, the arrowhead at b and, on a branch wire, the label pill at its middle widen it.
RectanguloLienzo caja_cable(std::pair<float, float> a, std::pair<float, float> b, float z, bool con_etiqueta);
// The box of a card's drawing (a node's or the entry's): the card, the rings of its ports,
// and its texts, which at small zooms run past the card's sides.
RectanguloLienzo caja_tarjeta(rivel::PosicionVisual pos, float z);
// How far, in screen points at zoom z, a card's drawing and its ports' areas reach past its
// rectangle (rect_tarjeta), and a wire's drawing past the box of its ends and control points.
float margen_tarjeta(float z);
float margen_cable(float z);

// The canvas's reactive areas, in creation order: a later one takes the pointer.
struct AreaLienzo {
    enum class Tipo : std::uint8_t { Fondo, PuertoDatos, Tarjeta, Entrada, Salida };
    Tipo tipo = Tipo::Fondo;
    std::size_t nodo = 0;
    // The port's place among the node's input or output ports.
    std::size_t puerto = 0;
    friend bool operator==(const AreaLienzo&, const AreaLienzo&) = default;
};
RectanguloLienzo rect_area(const rivel::FlujoVrvl& flujo, const AreaLienzo& area, float z);
// The area that takes the pointer at a point measured from the canvas origin; `nodos`, in
// list order, are the only nodes whose areas are looked at (every node when not given).
AreaLienzo area_en_punto(const rivel::FlujoVrvl& flujo, float z, float x, float y);
AreaLienzo area_en_punto(const rivel::FlujoVrvl& flujo, float z, float x, float y, std::span<const std::size_t> nodos);

// Which of the canvas's drawings show, judged by the cells (kLadoCelda screen points a side)
// of a grid over an area around the view. Cards are offered from the one drawn last, on top,
// down: a card shows when its body (its rectangle without the squares of its rounded corners)
// wholly holds a cell that no card shown before holds, and then covers the cells it wholly
// holds. Cards at one point, or so near it that no whole cell tells them apart, show once, and
// so the canvas draws at most a card for each cell of its view, whatever overlaps. Wires lie
// beneath every card: a piece of one shows when it touches a cell no card covers.
class CoberturaLienzo {
public:
    static constexpr float kLadoCelda = 4.0f;
    explicit CoberturaLienzo(const RectanguloLienzo& area);
    // A card whose body reaches past the grid, or holds no whole cell of it, shows.
    bool mostrar_tarjeta(const RectanguloLienzo& tarjeta, float radio_esquina);
    // Whether the rectangle touches a cell that no card covers, or reaches past the grid.
    bool asoma(const RectanguloLienzo& r) const;

private:
    bool fila_cubierta(int fila, int c0, int c1) const;
    void cubrir_fila(int fila, int c0, int c1);
    float x0_ = 0.0f, y0_ = 0.0f;
    int columnas_ = 0, filas_ = 0, palabras_ = 0;
    std::vector<std::uint64_t> bits_;
};

// The most vertices that one drawing of the canvas takes in a draw list at any zoom: a card
// (the entry's or a node's, with its texts, its run pill and its ports with their labels and
// rings), and a wire with its arrowhead and label pill. The canvas goes on in a new list
// before one of them could take a list past what 16-bit indices number.
inline constexpr int kVerticesTarjeta = 4096;
inline constexpr int kVerticesCable = 1024;

// ---- texts

// The text when it has at most n code points, else its first n - 2 and "..".
std::string recortar_texto(std::string_view texto, std::size_t n);
// "Out", "Sí", "No", "A", "B", "Otro"; "In", "In B".
std::string_view etiqueta_corta(rivel::PuertoSalida puerto);
std::string_view etiqueta_corta(rivel::PuertoEntrada puerto);
// The category in a card's header ("Filtro", "Condicional", ...).
std::string_view categoria_nodo(const rivel::NodoRivel& nodo);

// The card menu's heading: "<step number>. <title>".
std::string titulo_menu_tarjeta(const rivel::NodoRivel& nodo, std::size_t indice);
// The entries of "Conectar desde salida...": "Bolita: <label>" per output port, in order.
std::vector<std::pair<std::string, rivel::PuertoSalida>> entradas_conectar_desde_salida(const rivel::NodoRivel& nodo);

// What one node card reads. `registro` is the node's record of the last run; `nivel` its
// depth from the data entry (0: not reached).
struct TextosTarjeta {
    std::string encabezado;
    // The badge: the trimmed hierarchy, else "N<level>", else "LIBRE".
    std::string insignia;
    std::string titulo;
    std::string resumen;
    std::string linea_estado;
    std::string conteos;
    // Only with a record.
    std::optional<std::string> pastilla;
};
TextosTarjeta textos_tarjeta(const rivel::FlujoVrvl& flujo, std::size_t indice, const rivel::RegistroNodo* registro,
                             std::uint32_t nivel);
// The same with the counts of links into and out of the node given.
TextosTarjeta textos_tarjeta(const rivel::FlujoVrvl& flujo, std::size_t indice, const rivel::RegistroNodo* registro,
                             std::uint32_t nivel, std::size_t entrantes, std::size_t salientes);

// The entry card's three lines under its title.
struct TextosEntrada {
    std::string archivo;
    std::string tamano;
    std::string salidas;
};
TextosEntrada textos_entrada(const rivel::FlujoVrvl& flujo, const tabro::TablaDatos* tabla);
// The same with the count of links that leave the entry given.
TextosEntrada textos_entrada(std::size_t salidas, const tabro::TablaDatos* tabla);

// ---- colours

// A port's fixed colour; none for Principal, which takes the node's.
std::optional<velto::ColorRgba> color_puerto_fijo(rivel::PuertoSalida puerto);
velto::ColorRgba color_nodo(const rivel::NodoRivel& nodo);
// The colour of a link, from its origin, its port and the origin's record of the last run.
velto::ColorRgba color_cable(const rivel::ConexionRivel& conexion, const rivel::NodoRivel* origen,
                             const rivel::RegistroNodo* registro, const velto::PaletaSuite& paleta,
                             velto::ColorRgba por_defecto);
velto::ColorRgba color_estado(rivel::EstadoNodo estado, const velto::PaletaSuite& paleta);

}  // namespace rivel_ui
