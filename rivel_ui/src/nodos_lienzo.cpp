// The node canvas's geometry, texts and colours, and what its recorded requests do to the
// window state once the frame has been drawn.
#include <algorithm>
#include <cmath>
#include <string>

#include "comunes.hpp"
#include "rivel_ui/app.hpp"
#include "rivel_ui/lienzo.hpp"
#include "tabro_core/texto.hpp"

namespace rivel_ui {

namespace {

// Turns a flow into canvas geometry, short texts and colours, then applies the user's recorded
// gestures to the window state. Cards are stored in unscaled units; `rect_tarjeta` and the port
// centres multiply by the zoom, and wires, hit areas and bounding boxes are built on those scaled
// values. `CoberturaLienzo` keeps a bit grid of what earlier cards have covered, so its answers
// depend on the order of the calls. The text and colour functions only read the flow and a run
// record. `aplicar_solicitudes_lienzo` is where the flow, the selection and the pending connection
// change.
template <class T>
std::size_t indice_en(std::span<const T> puertos, T puerto) {
    const auto it = std::ranges::find(puertos, puerto);
    // A port the node doesn't have gives 0, the same answer as its first port, so callers can
    // always place it.
    return it == puertos.end() ? 0 : static_cast<std::size_t>(it - puertos.begin());
}

}  // namespace

// ---- geometry

float limitar(float v, float a, float b) { return std::min(std::max(v, a), b); }

float limitar_zoom(float zoom) { return limitar(zoom, kZoomMinimo, kZoomMaximo); }

// The box starts as the input card alone, so an empty flow still has a size to fit, and each node
// can only enlarge it. The smaller of the two ratios wins so that both axes fit: a 1080 x 580 host
// leaves 1000 x 500, and a 2000 x 800 box gives 0.5 and 0.625, hence 0.5 before the limits.
float zoom_encuadre(const rivel::FlujoVrvl& flujo, float ancho_host, float alto_host) {
    float x0 = kEntradaX, y0 = kEntradaY;
    float x1 = kEntradaX + kAnchoTarjeta, y1 = kEntradaY + kAltoTarjeta;
    for (const rivel::NodoRivel& n : flujo.nodos) {
        x0 = std::min(x0, n.pos_visual.x);
        y0 = std::min(y0, n.pos_visual.y);
        x1 = std::max(x1, n.pos_visual.x + kAnchoTarjeta);
        y1 = std::max(y1, n.pos_visual.y + kAltoTarjeta);
    }
    const float ancho = std::max(x1 - x0, kAnchoTarjeta), alto = std::max(y1 - y0, kAltoTarjeta);
    // The floors keep the ratios positive when the host is smaller than its 80 units of margin, or
    // has no size yet.
    const float sitio_x = std::max(ancho_host - 80.0f, 160.0f), sitio_y = std::max(alto_host - 80.0f, 140.0f);
    // The upper limit is the framing's own, not the `kZoomMaximo` that `limitar_zoom` uses.
    return limitar(std::min(sitio_x / ancho, sitio_y / alto), kZoomMinimo, kZoomEncuadreMaximo);
}

// Unscaled size, measured from the origin. It grows only right and down, leaving 600 units free
// past the farthest card: a card at x = 3000 asks for 3600 plus its width, while one near the
// origin leaves the 2600 minimum.
std::pair<float, float> extension_lienzo(const rivel::FlujoVrvl& flujo) {
    float ancho = 2600.0f, alto = 1600.0f;
    for (const rivel::NodoRivel& n : flujo.nodos) {
        ancho = std::max(ancho, n.pos_visual.x + kAnchoTarjeta + 600.0f);
        alto = std::max(alto, n.pos_visual.y + kAltoTarjeta + 600.0f);
    }
    return {ancho, alto};
}

// Spreads n ports so that the gaps between them and to both ends are equal; `k` counts from 0.
// With two ports on a height of 90 they fall at 30 and 60. A count of 0 is taken as 1, which gives
// the middle and avoids a position at the very bottom.
float y_puerto(float arriba, float alto, std::size_t k, std::size_t n) {
    return arriba + alto * static_cast<float>(k + 1) / static_cast<float>(std::max<std::size_t>(n, 1) + 1);
}

std::size_t indice_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto) {
    return indice_en(nodo.puertos_salida(), puerto);
}

std::size_t indice_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto) {
    return indice_en(nodo.puertos_entrada(), puerto);
}

// The size scales along with the position, so the result is in zoomed canvas coordinates, with no
// scroll offset applied.
RectanguloLienzo rect_tarjeta(rivel::PosicionVisual pos, float z) {
    return {pos.x * z, pos.y * z, (pos.x + kAnchoTarjeta) * z, (pos.y + kAltoTarjeta) * z};
}

// Outputs sit on the card's right edge. The rectangle is already scaled, so the height handed to
// `y_puerto` must not be multiplied by `z` again.
std::pair<float, float> centro_puerto_salida(const rivel::NodoRivel& nodo, rivel::PuertoSalida puerto, float z) {
    const RectanguloLienzo r = rect_tarjeta(nodo.pos_visual, z);
    return {r.x1, y_puerto(r.y0, r.y1 - r.y0, indice_puerto_salida(nodo, puerto), nodo.puertos_salida().size())};
}

// Inputs mirror the outputs on the left edge, spread by their own count, so a card's two sides
// needn't line up.
std::pair<float, float> centro_puerto_entrada(const rivel::NodoRivel& nodo, rivel::PuertoEntrada puerto, float z) {
    const RectanguloLienzo r = rect_tarjeta(nodo.pos_visual, z);
    return {r.x0, y_puerto(r.y0, r.y1 - r.y0, indice_puerto_entrada(nodo, puerto), nodo.puertos_entrada().size())};
}

// The input card has one port, halfway down its right side, where `y_puerto` would put a single
// port too.
std::pair<float, float> centro_puerto_datos(float z) {
    return {(kEntradaX + kAnchoTarjeta) * z, (kEntradaY + kAltoTarjeta / 2.0f) * z};
}

std::pair<std::pair<float, float>, std::pair<float, float>> controles_cable(std::pair<float, float> a,
                                                                            std::pair<float, float> b, float z) {
    // The reach is 45 % of the horizontal distance, but never under 52 z. At zoom 1, ends 200
    // apart give 90, and ends 50 apart give 52 rather than 22.5. The distance is absolute, so a
    // wire going backwards still leaves its origin to the right and enters its destination from
    // the left.
    const float d = std::max(52.0f * z, std::abs(b.first - a.first) * 0.45f);
    return {{a.first + d, a.second}, {b.first - d, b.second}};
}

RectanguloLienzo caja_cable(std::pair<float, float> a, std::pair<float, float> b, float z, bool con_etiqueta) {
    const auto [c1, c2] = controles_cable(a, b, z);
    // Half the widest stroke plus its antialiased fringe, and the arrowhead's length.
    const float borde = escalar(2.1f, z, 1.2f, 3.2f) / 2.0f + 1.0f + escalar(9.0f, z, 5.5f, 13.0f);
    // A cubic Bézier curve stays within the hull of its four points, so their extremes bound it.
    // The control points share the height of their ends, which is why they count only for x.
    RectanguloLienzo r{std::min({a.first, b.first, c1.first, c2.first}) - borde,
                       std::min({a.second, b.second}) - borde,
                       std::max({a.first, b.first, c1.first, c2.first}) + borde,
                       std::max({a.second, b.second}) + borde};
    // The pill is centred 8 z above the midpoint of the ends. Its box is joined to the wire's, so
    // a label can only enlarge the result.
    if (con_etiqueta) {
        // The pill and its label of at most ten code points, each no wider than the font is tall.
        const float cx = (a.first + b.first) / 2.0f, cy = (a.second + b.second) / 2.0f - 8.0f * z;
        const float medio_ancho = std::max({62.0f * z, 36.0f, 10.0f * escalar(9.5f, z, 7.0f, 18.0f)}) / 2.0f + 1.0f;
        const float medio_alto = std::max({16.0f * z, 11.0f, escalar(9.5f, z, 7.0f, 18.0f) * 1.5f}) / 2.0f + 1.0f;
        r = {std::min(r.x0, cx - medio_ancho), std::min(r.y0, cy - medio_alto), std::max(r.x1, cx + medio_ancho),
             std::max(r.y1, cy + medio_alto)};
    }
    return r;
}

RectanguloLienzo caja_tarjeta(rivel::PosicionVisual pos, float z) {
    RectanguloLienzo r = rect_tarjeta(pos, z);
    // A card's texts have at most 32 code points, each no wider than its font is tall (at
    // most the title's size), from 12 z inside either side; they may pass the far side.
    const float texto = 12.0f * z + 32.0f * escalar(13.0f, z, 8.0f, 22.0f) - (r.x1 - r.x0);
    // The largest ring around a port, with its stroke, and a line's height past the bottom.
    const float anillo = escalar(8.5f, z, 6.0f, 12.0f) + 2.0f;
    // Both sides get the same margin because a text may start from either one. The bottom must
    // hold a line of text as well as the ring, while the top needs the ring alone.
    const float lado = std::max(anillo, texto) + 1.0f, abajo = std::max(anillo, escalar(13.0f, z, 8.0f, 22.0f)) + 1.0f;
    r.x0 -= lado;
    r.x1 += lado;
    r.y0 -= anillo + 1.0f;
    r.y1 += abajo;
    return r;
}

namespace {

// Shared by the hit squares and by `margen_tarjeta`, so the margin follows if the square's size
// changes.
float medio_cuadro_puerto(float z) { return escalar(20.0f, z, 14.0f, 26.0f) / 2.0f; }

// Centred on the port, so half of the square hangs outside the card's edge.
RectanguloLienzo cuadro_puerto(std::pair<float, float> centro, float z) {
    const float medio = medio_cuadro_puerto(z);
    return {centro.first - medio, centro.second - medio, centro.first + medio, centro.second + medio};
}

}  // namespace

// Moving a card shifts its rectangle and its box equally, so the overhang measured at the origin
// holds for cards elsewhere at the same zoom. The largest of the four sides is taken, along with
// the half square a port reaches beyond the edge, and one more unit leaves room for rounding.
float margen_tarjeta(float z) {
    const RectanguloLienzo r = rect_tarjeta({0.0f, 0.0f}, z), c = caja_tarjeta({0.0f, 0.0f}, z);
    return std::max({r.x0 - c.x0, c.x1 - r.x1, r.y0 - c.y0, c.y1 - r.y1, medio_cuadro_puerto(z)}) + 1.0f;
}

// A wire with both ends at the origin: its stroke, arrowhead and pill reach as far from their
// ends' box as any wire's do, and its control points 52 z, which the box of a longer wire holds.
float margen_cable(float z) {
    // With both ends at 0 the box's sides are the overhang itself; the left and top ones are
    // negative, hence the sign changes below. The label is asked for because it gives the larger
    // box.
    const RectanguloLienzo c = caja_cable({0.0f, 0.0f}, {0.0f, 0.0f}, z, true);
    return std::max({-c.x0, c.x1, -c.y0, c.y1}) + 1.0f;
}

// The node index is checked by `at`, which throws when it is out of range; the port index is not,
// so it must be below the node's number of ports on that side.
RectanguloLienzo rect_area(const rivel::FlujoVrvl& flujo, const AreaLienzo& area, float z) {
    using T = AreaLienzo::Tipo;
    switch (area.tipo) {
        case T::Fondo: {
            const auto [ancho, alto] = extension_lienzo(flujo);
            return {0.0f, 0.0f, ancho * z, alto * z};
        }
        case T::PuertoDatos: return cuadro_puerto(centro_puerto_datos(z), z);
        case T::Tarjeta: {
            RectanguloLienzo r = rect_tarjeta(flujo.nodos.at(area.nodo).pos_visual, z);
            // Leaves a strip along each side of the card to the ports that sit there. It is 8
            // units wide at zoom 1 and never under 4, so at zoom 0.25 it is 4 and not 2.
            const float estrechar = std::max(8.0f * z, 4.0f);
            r.x0 += estrechar;
            r.x1 -= estrechar;
            return r;
        }
        case T::Entrada: {
            const rivel::NodoRivel& n = flujo.nodos.at(area.nodo);
            return cuadro_puerto(centro_puerto_entrada(n, n.puertos_entrada()[area.puerto], z), z);
        }
        // Outputs are resolved after the switch, so the function returns on every path.
        case T::Salida: break;
    }
    const rivel::NodoRivel& n = flujo.nodos.at(area.nodo);
    return cuadro_puerto(centro_puerto_salida(n, n.puertos_salida()[area.puerto], z), z);
}

// Tries the nodes in the flow's own order, so of two overlapping cards the later one in the list
// is found.
AreaLienzo area_en_punto(const rivel::FlujoVrvl& flujo, float z, float x, float y) {
    std::vector<std::size_t> todos(flujo.nodos.size());
    for (std::size_t i = 0; i < todos.size(); ++i) todos[i] = i;
    return area_en_punto(flujo, z, x, y, todos);
}

// `nodos` must go from back to front, since a later hit replaces an earlier one. Passing fewer
// indices narrows the search without changing the rule.
AreaLienzo area_en_punto(const rivel::FlujoVrvl& flujo, float z, float x, float y, std::span<const std::size_t> nodos) {
    // This default value is what the caller gets when nothing tested holds the point.
    AreaLienzo encima{};
    const auto probar = [&](const AreaLienzo& a) {
        if (rect_area(flujo, a, z).contiene(x, y)) encima = a;
    };
    probar({AreaLienzo::Tipo::PuertoDatos});
    for (const std::size_t i : nodos) {
        // The card goes before its ports so that a port wins where they overlap, and its outputs
        // win over its inputs. All of them replace whatever a card further back had claimed.
        probar({AreaLienzo::Tipo::Tarjeta, i});
        for (std::size_t k = 0; k < flujo.nodos[i].puertos_entrada().size(); ++k) probar({AreaLienzo::Tipo::Entrada, i, k});
        for (std::size_t k = 0; k < flujo.nodos[i].puertos_salida().size(); ++k) probar({AreaLienzo::Tipo::Salida, i, k});
    }
    return encima;
}

namespace {

// Cap on the cells per axis. A grid at the cap on both axes takes 16384 x 16384 bits, that is 32
// MiB; what lies beyond it is treated as past the grid.
constexpr int kCeldasMaximas = 1 << 14;

// A place along one axis of the grid, in cells, as an index within 0..n (NaN at 0).
int celda_limitada(float v, int n) {
    if (!(v > 0.0f)) return 0;
    // Large values must leave before the cast, because converting a float that doesn't fit in an
    // int is undefined. With n = 10, -3 gives 0, 4.9 gives 4 and 12.7 gives 10.
    if (!(v < static_cast<float>(n))) return n;
    return static_cast<int>(v);
}

// The cells that [a, b] wholly holds along an axis whose cells start at `origen`, within 0..n;
// `recortadas` when the range reaches past the grid (or cannot be placed).
struct Celdas {
    // Half-open range: `fin` is one past the last cell, and equal values mean no cells.
    int primera = 0, fin = 0;
    bool recortadas = false;
};
Celdas celdas_dentro(float a, float b, float origen, int n) {
    // Rounding inwards drops the cells held only in part. A range from 1.2 to 4.7 cells gives 2 to
    // 4, that is cells 2 and 3, so a cell is never marked for a card that fills just a piece of
    // it.
    const float i0 = std::ceil((a - origen) / CoberturaLienzo::kLadoCelda);
    const float i1 = std::floor((b - origen) / CoberturaLienzo::kLadoCelda);
    // The negated comparison also catches NaN. A range too thin to hold a cell is merely empty;
    // one with NaN is flagged as `recortadas` too.
    if (!(i0 < i1)) return {0, 0, !(i0 == i0 && i1 == i1)};
    // A range from -1 to 3 keeps cells 0 to 2 and sets the flag, since nothing is known of the
    // part outside.
    return {celda_limitada(i0, n), celda_limitada(i1, n), !(i0 >= 0.0f && i1 <= static_cast<float>(n))};
}

// A run of `n` ones starting at `bit`: bit 3 with n = 2 gives binary 11000. A full word has its
// own case because shifting a 64-bit value by 64 is undefined. `bit + n` must not pass 64, which
// both callers ensure.
std::uint64_t mascara(int bit, int n) { return (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << bit; }

}  // namespace

CoberturaLienzo::CoberturaLienzo(const RectanguloLienzo& area) : x0_(area.x0), y0_(area.y0) {
    const auto celdas = [](float largo) {
        // Rounding up makes the last cell reach the area's edge even when it is only partly
        // inside. An empty, inverted or NaN length gives no cells.
        return celda_limitada(std::ceil(largo / kLadoCelda), kCeldasMaximas);
    };
    columnas_ = celdas(area.x1 - area.x0);
    filas_ = celdas(area.y1 - area.y0);
    // Each row starts on a new word, so rows can be addressed by multiplication; 70 columns take 2
    // words.
    palabras_ = (columnas_ + 63) / 64;
    bits_.assign(static_cast<std::size_t>(palabras_) * static_cast<std::size_t>(filas_), 0);
}

// Looks at whole words rather than single cells. Columns 60 to 70 are checked as 4 bits at the end
// of the first word and 6 at the start of the next. `c1` is exclusive, the range must lie within
// the grid, and an empty range counts as covered.
bool CoberturaLienzo::fila_cubierta(int fila, int c0, int c1) const {
    const std::uint64_t* palabras = &bits_[static_cast<std::size_t>(fila) * static_cast<std::size_t>(palabras_)];
    for (int c = c0; c < c1;) {
        const int n = std::min(64 - c % 64, c1 - c);
        const std::uint64_t m = mascara(c % 64, n);
        if ((palabras[c / 64] & m) != m) return false;
        c += n;
    }
    return true;
}

// Splits the range just as `fila_cubierta` does, but sets the bits. They are only ever added, so
// coverage grows from card to card.
void CoberturaLienzo::cubrir_fila(int fila, int c0, int c1) {
    std::uint64_t* palabras = &bits_[static_cast<std::size_t>(fila) * static_cast<std::size_t>(palabras_)];
    for (int c = c0; c < c1;) {
        const int n = std::min(64 - c % 64, c1 - c);
        palabras[c / 64] |= mascara(c % 64, n);
        c += n;
    }
}

// Tells whether a card needs drawing and, if so, records what it hides. It is judged against the
// cards passed earlier, so they must come from the front one backwards.
bool CoberturaLienzo::mostrar_tarjeta(const RectanguloLienzo& t, float radio_esquina) {
    // At most half the shorter side, so that the ranges shortened by `r` below can't turn inside
    // out.
    const float r = std::clamp(radio_esquina, 0.0f, std::min(t.x1 - t.x0, t.y1 - t.y0) / 2.0f);
    // The body: its whole height at the width between the corners, and its whole width at
    // the height between them.
    const Celdas filas = celdas_dentro(t.y0, t.y1, y0_, filas_);
    const Celdas filas_anchas = celdas_dentro(t.y0 + r, t.y1 - r, y0_, filas_);
    const Celdas estrechas = celdas_dentro(t.x0 + r, t.x1 - r, x0_, columnas_);
    const Celdas anchas = celdas_dentro(t.x0, t.x1, x0_, columnas_);
    // Rows between the corners use the card's full width; the others lose `r` at each side. The
    // rounded corners are thus left out, and whatever shows through them is not taken for hidden.
    const auto columnas = [&](int f) {
        return f >= filas_anchas.primera && f < filas_anchas.fin ? anchas : estrechas;
    };
    bool alguna = false, asoma_celda = false;
    // One uncovered cell is enough to show the card, so the scan stops there.
    for (int f = filas.primera; f < filas.fin && !asoma_celda; ++f) {
        const Celdas c = columnas(f);
        if (c.primera >= c.fin) continue;
        alguna = true;
        asoma_celda = !fila_cubierta(f, c.primera, c.fin);
    }
    // Coverage outside the grid is not recorded, so a card that reaches there can't be declared
    // hidden.
    const bool recortada = filas.recortadas || anchas.recortadas;
    // `alguna` matters for a card too small to hold a whole cell: nothing was tested, so it is
    // shown.
    if (alguna && !asoma_celda && !recortada) return false;
    // Only a shown card gets here; a hidden one would add nothing, its cells being set already.
    for (int f = filas.primera; f < filas.fin; ++f) {
        const Celdas c = columnas(f);
        if (c.primera < c.fin) cubrir_fila(f, c.primera, c.fin);
    }
    return true;
}

// Rounds outwards, unlike `celdas_dentro`: every cell the rectangle touches has to be covered. A
// span from 1.2 to 4.7 cells checks 1 to 4, so doubt ends in true, meaning it may be visible.
bool CoberturaLienzo::asoma(const RectanguloLienzo& r) const {
    const float c0 = std::floor((r.x0 - x0_) / kLadoCelda), c1 = std::floor((r.x1 - x0_) / kLadoCelda);
    const float f0 = std::floor((r.y0 - y0_) / kLadoCelda), f1 = std::floor((r.y1 - y0_) / kLadoCelda);
    // Past the grid, or not placed, nothing tells it is covered.
    if (!(c0 >= 0.0f && f0 >= 0.0f && c1 < static_cast<float>(columnas_) && f1 < static_cast<float>(filas_)))
        return true;
    for (int f = static_cast<int>(f0); f <= static_cast<int>(f1); ++f) {
        // The last column is inclusive here, and the added 1 turns it into the exclusive end that
        // `fila_cubierta` expects.
        if (!fila_cubierta(f, static_cast<int>(c0), static_cast<int>(c1) + 1)) return true;
    }
    return false;
}

// ---- texts

std::string recortar_texto(std::string_view texto, std::size_t n) {
    // The limit counts characters and not bytes, so an accented letter isn't charged twice.
    if (tabro::contar_caracteres(texto) <= n) return std::string(texto);
    // The two dots take up part of the limit: 20 characters with n = 18 keep 16 and gain "..".
    return std::string(tabro::primeros_caracteres(texto, n > 2 ? n - 2 : 0)) + "..";
}

std::string_view etiqueta_corta(rivel::PuertoSalida puerto) {
    switch (puerto) {
        case rivel::PuertoSalida::Principal: return "Out";
        case rivel::PuertoSalida::Verdadero: return "Sí";
        case rivel::PuertoSalida::Falso: return "No";
        case rivel::PuertoSalida::RamaA: return "A";
        case rivel::PuertoSalida::RamaB: return "B";
        // Leaves the switch to share the final return, which also answers for a value outside the
        // enumeration.
        case rivel::PuertoSalida::RamaOtros: break;
    }
    return "Otro";
}

std::string_view etiqueta_corta(rivel::PuertoEntrada puerto) {
    return puerto == rivel::PuertoEntrada::Principal ? "In" : "In B";
}

std::string_view categoria_nodo(const rivel::NodoRivel& nodo) {
    if (!nodo.avanzada) return rivel::nombre_categoria(rivel::categoria_paso(nodo.paso));
    // Indexed by the position of the alternative held in `operacion`, so the order here must
    // follow the variant's. A new alternative needs an entry in the same place.
    static constexpr std::string_view kBloques[] = {"Condicional", "Puerta Lógica", "Condicional",    "Ramas DAG",
                                                    "Ramas DAG",   "Ciclo / Bucle", "Validación QA", "Transformación"};
    return kBloques[nodo.avanzada->operacion.index()];
}

std::string titulo_menu_tarjeta(const rivel::NodoRivel& nodo, std::size_t indice) {
    // A number set by hand wins; otherwise the position counts from 1, so index 0 shows as 1.
    // `textos_tarjeta` numbers its heading by the same rule.
    const std::uint64_t numero = nodo.numero_paso_manual ? *nodo.numero_paso_manual : indice + 1;
    return std::to_string(numero) + ". " + nodo.titulo;
}

std::vector<std::pair<std::string, rivel::PuertoSalida>> entradas_conectar_desde_salida(const rivel::NodoRivel& nodo) {
    std::vector<std::pair<std::string, rivel::PuertoSalida>> entradas;
    // The port travels with its label, so the chosen entry can be connected without searching by
    // text.
    for (const rivel::PuertoSalida p : nodo.puertos_salida()) entradas.emplace_back("Bolita: " + nodo.etiqueta_puerto(p), p);
    return entradas;
}

// Looks up the card's connections just to count them; a caller that already holds both counts can
// use the other overload.
TextosTarjeta textos_tarjeta(const rivel::FlujoVrvl& flujo, std::size_t indice, const rivel::RegistroNodo* registro,
                             std::uint32_t nivel) {
    const std::string& id = flujo.nodos.at(indice).id;
    return textos_tarjeta(flujo, indice, registro, nivel, flujo.conexiones_entrantes(id).size(),
                          flujo.conexiones_salientes(id).size());
}

TextosTarjeta textos_tarjeta(const rivel::FlujoVrvl& flujo, std::size_t indice, const rivel::RegistroNodo* registro,
                             std::uint32_t nivel, std::size_t entrantes, std::size_t salientes) {
    const rivel::NodoRivel& nodo = flujo.nodos.at(indice);
    TextosTarjeta t;
    const std::uint64_t numero = nodo.numero_paso_manual ? *nodo.numero_paso_manual : indice + 1;
    std::string encabezado = "#";
    encabezado += std::to_string(numero);
    encabezado += "  ";
    encabezado += nodo.habilitado ? categoria_nodo(nodo) : std::string_view("DESACTIVADO");
    // The number and the spaces use up part of the 18. "#12  Validación QA" fits exactly, while
    // with number 123 it becomes "#123  Validación..".
    t.encabezado = recortar_texto(encabezado, 18);
    const std::string_view jerarquia = tabro::recortar(nodo.jerarquia);
    // The node's own hierarchy text comes first, if anything is left after trimming. Failing that,
    // level 3 reads "N3", and level 0 reads "LIBRE".
    t.insignia = !jerarquia.empty() ? recortar_texto(jerarquia, 7)
                 : nivel > 0        ? std::string("N").append(std::to_string(nivel))
                                    : std::string("LIBRE");
    t.titulo = recortar_texto(nodo.titulo, 26);
    t.resumen = recortar_texto(nodo.resumen(), 32);
    t.conteos = t.insignia + " • In:" + std::to_string(entrantes) + " Out:" + std::to_string(salientes);
    // Without a record the pill stays unset, and the status line can only tell whether the card
    // has a level.
    if (!registro) {
        t.linea_estado = nivel > 0 ? "Listo" : "Sin entrada conectada";
        return t;
    }
    switch (registro->estado) {
        case rivel::EstadoNodo::Exitoso:
            // Rows in and rows out: 120 and 95 read "120 -> 95 f".
            t.pastilla = std::to_string(registro->filas_entrada) + " -> " + std::to_string(registro->filas_salida) + " f";
            t.linea_estado = "OK • " + texto_milisegundos(registro->duracion_us) + " ms";
            break;
        case rivel::EstadoNodo::Error:
            t.pastilla = "Error";
            // Only the message is limited, so with its prefix the line can reach 25 characters.
            t.linea_estado = "Error: " + recortar_texto(registro->mensaje, 18);
            break;
        case rivel::EstadoNodo::Omitido:
        case rivel::EstadoNodo::Pendiente:
            t.pastilla = std::string(rivel::etiqueta_estado(registro->estado));
            t.linea_estado = *t.pastilla;
            break;
    }
    return t;
}

// Counts the connections that leave the input card, recognised by its reserved id.
TextosEntrada textos_entrada(const rivel::FlujoVrvl& flujo, const tabro::TablaDatos* tabla) {
    const auto salidas = std::ranges::count(flujo.conexiones, rivel::kIdEntrada, &rivel::ConexionRivel::origen_id);
    return textos_entrada(static_cast<std::size_t>(salidas), tabla);
}

TextosEntrada textos_entrada(std::size_t salidas, const tabro::TablaDatos* tabla) {
    // These texts stand when `tabla` is null; a loaded table replaces the first two and leaves the
    // count.
    TextosEntrada t{"Sin tabla cargada", "Abre CSV / Excel / .vtbr", "Salidas conectadas: " + std::to_string(salidas)};
    if (tabla) {
        t.archivo = recortar_texto(tabla->nombre_archivo, 25);
        t.tamano = std::to_string(tabla->filas.size()) + " filas x " + std::to_string(tabla->columnas()) + " columnas";
    }
    return t;
}

// ---- colours

std::optional<velto::ColorRgba> color_puerto_fijo(rivel::PuertoSalida puerto) {
    switch (puerto) {
        // No fixed colour, which lets `color_cable` go on to the node's state.
        case rivel::PuertoSalida::Principal: return std::nullopt;
        case rivel::PuertoSalida::Verdadero:
            return velto::kVerdeSuite;
        case rivel::PuertoSalida::Falso:
            return velto::kRojoSuite;
        case rivel::PuertoSalida::RamaA:
            return velto::kTurquesaSuite;
        case rivel::PuertoSalida::RamaB:
            return velto::kVioletaSuite;
        case rivel::PuertoSalida::RamaOtros: break;
    }
    return velto::kAmbarSuite;
}

velto::ColorRgba color_nodo(const rivel::NodoRivel& nodo) {
    const rivel::ColorRgb c = nodo.color();
    return {c.r, c.g, c.b, 255};
}

velto::ColorRgba color_estado(rivel::EstadoNodo estado, const velto::PaletaSuite& paleta) {
    switch (estado) {
        case rivel::EstadoNodo::Exitoso: return paleta.verde;
        case rivel::EstadoNodo::Error:
            return velto::kRojoSuite;
        case rivel::EstadoNodo::Omitido:
        // Skipped and pending nodes share the soft text colour, so only their label tells them
        // apart.
        case rivel::EstadoNodo::Pendiente: break;
    }
    return paleta.texto_suave;
}

// The first rule that applies wins: input card, fixed port colour, disabled origin, then the run's
// result. A "No" wire from a disabled node therefore stays red. `origen` and `registro` may be
// null.
velto::ColorRgba color_cable(const rivel::ConexionRivel& conexion, const rivel::NodoRivel* origen,
                             const rivel::RegistroNodo* registro, const velto::PaletaSuite& paleta,
                             velto::ColorRgba por_defecto) {
    if (conexion.origen_id == rivel::kIdEntrada) return velto::kVerdeSuite;
    if (auto fijo = color_puerto_fijo(conexion.puerto_origen)) return *fijo;
    if (origen && !origen->habilitado) return velto::multiplicar_gamma(paleta.texto_suave, 0.45f);
    if (!registro) return por_defecto;
    switch (registro->estado) {
        case rivel::EstadoNodo::Exitoso: return paleta.verde;
        case rivel::EstadoNodo::Error:
            return velto::kRojoSuite;
        case rivel::EstadoNodo::Omitido:
        case rivel::EstadoNodo::Pendiente: break;
    }
    return paleta.borde;
}

// ---- the requests, after drawing

void AppFlujos::aplicar_solicitudes_lienzo(SolicitudesLienzo s) {
    // The selected port belonged to the node selected before, so it is dropped along with it.
    if (s.nodo_pulsado) {
        nodo_seleccionado = std::move(s.nodo_pulsado);
        puerto_seleccionado.reset();
    }
    for (const auto& [id, delta] : s.movimientos) {
        const std::optional<std::size_t> k = indice().posicion(id);
        // A move whose node is no longer in the flow is ignored.
        if (!k) continue;
        rivel::PosicionVisual& p = flujo.nodos[*k].pos_visual;
        // Each axis stops at the margin on its own, so a card pushed against one edge still slides
        // along it. The excess is not kept: a card 5 units from the limit dragged 20 further stops
        // at the limit.
        p = {std::max(p.x + delta.x, kMargenArrastre), std::max(p.y + delta.y, kMargenArrastre)};
        // Only the moved card's entries of the index change.
        indice_.nodo_movido(flujo, *k);
        modificado = true;
    }
    // At most one of these three runs. A finished connection outranks a newly pressed port, and
    // that outranks a press on the background, which matters only while a connection is pending.
    if (s.conexion_solicitada) {
        const ConexionSolicitada& c = *s.conexion_solicitada;
        if (auto r = flujo.conectar(c.origen, c.puerto_origen, c.destino, c.puerto_destino); r) {
            marcar_flujo_cambiado();
            mensaje_estado = "Conectado (" + std::string(etiqueta_corta(c.puerto_origen)) + ") -> (" +
                             std::string(etiqueta_corta(c.puerto_destino)) + ").";
        } else {
            // A refused connection leaves its reason as the message and doesn't mark the flow as
            // changed.
            mensaje_estado = r.error();
        }
        // The pending port is released whether or not the connection was accepted, so another try
        // starts from a new port.
        conexion_pendiente.reset();
    } else if (s.puerto_pulsado) {
        mensaje_estado = "Puerto '" + std::string(etiqueta_corta(s.puerto_pulsado->second)) +
                         "' seleccionado. Haz clic en una bolita de entrada destino (Esc cancela).";
        // Moved only after the message has read the port from it.
        conexion_pendiente = std::move(s.puerto_pulsado);
    } else if (conexion_pendiente && s.fondo_pulsado) {
        conexion_pendiente.reset();
        mensaje_estado = "Conexión cancelada.";
    }
    // Independent of the connection above and of the input below. If several apply in one frame,
    // the last one's message remains.
    if (s.salida_a_desconectar) {
        flujo.desconectar_salida(s.salida_a_desconectar->first, s.salida_a_desconectar->second);
        marcar_flujo_cambiado();
        mensaje_estado = "Salida desconectada.";
    }
    if (s.entrada_a_desconectar) {
        flujo.desconectar_entrada(s.entrada_a_desconectar->first, s.entrada_a_desconectar->second);
        marcar_flujo_cambiado();
        mensaje_estado = "Entrada desconectada.";
    }
    if (s.accion_tarjeta) {
        std::visit(
            Visitante{
                [&](const AccionTarjeta::Inspeccionar& a) {
                    nodo_seleccionado = a.id;
                    puerto_seleccionado.reset();
                    mostrar_inspector = true;
                },
                [&](const AccionTarjeta::EjecutarHasta& a) {
                    if (a.indice < flujo.nodos.size()) {
                        // The action carries a position while the selection is kept by id, so the
                        // id is read here, within the check on the index.
                        nodo_seleccionado = flujo.nodos[a.indice].id;
                        puerto_seleccionado.reset();
                    }
                    ejecutar_flujo_en_segundo_plano(a.indice);
                },
                [&](const AccionTarjeta::AlternarHabilitado& a) {
                    const auto it = std::ranges::find(flujo.nodos, a.id, &rivel::NodoRivel::id);
                    if (it != flujo.nodos.end()) {
                        it->habilitado = !it->habilitado;
                        modificado = true;
                        ++generacion;
                        diagrama_cambiado();
                    }
                    regenerar_script();
                },
                [&](const AccionTarjeta::Desconectar& a) { desconectar_nodo(a.id); },
                [&](const AccionTarjeta::Duplicar& a) { duplicar_nodo(a.id); },
                [&](const AccionTarjeta::Mover& a) { mover_nodo(a.id, a.desplazamiento); },
                [&](const AccionTarjeta::Eliminar& a) { eliminar_nodo(a.id); },
            },
            s.accion_tarjeta->accion);
    }
    if (s.bienvenida) {
        switch (*s.bienvenida) {
            case SolicitudesLienzo::Bienvenida::DemoBasico: cargar_demo_basico(); break;
            case SolicitudesLienzo::Bienvenida::DemoAvanzado: cargar_demo_ramas(); break;
            case SolicitudesLienzo::Bienvenida::AbrirArchivo: abrir_archivo_dialogo(); break;
        }
    }
    if (s.accion_lienzo) {
        switch (s.accion_lienzo->codigo) {
            // No index means the whole flow; `EjecutarHasta` passes the card's position to the
            // same function.
            case AccionLienzo::Codigo::EjecutarTodo: ejecutar_flujo_en_segundo_plano(std::nullopt); break;
            case AccionLienzo::Codigo::AutoOrganizar:
                flujo.auto_organizar();
                diagrama_cambiado();
                modificado = true;
                break;
            case AccionLienzo::Codigo::ConectarEnCadena: conectar_flujo_automaticamente(); break;
            case AccionLienzo::Codigo::AgregarPaso: agregar_paso_receta(s.accion_lienzo->tipo); break;
            case AccionLienzo::Codigo::AgregarBloque:
                // `tipo` is read according to the action's code: a step number in the case above,
                // a `TipoBloqueAvanzado` value here.
                agregar_bloque_avanzado(static_cast<TipoBloqueAvanzado>(s.accion_lienzo->tipo));
                break;
            case AccionLienzo::Codigo::AbrirScript:
                // Regenerated before the tab changes, so that it opens on the flow as it stands
                // now.
                regenerar_script();
                pestana = Pestana::Script;
                break;
        }
    }
}

}  // namespace rivel_ui
