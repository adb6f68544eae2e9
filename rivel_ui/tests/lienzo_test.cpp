// The node canvas: its texts and geometry as functions of the zoom and the state, the
// requests applied after drawing, and whole frames drawn headless with the pointer
// clicking ports, dragging cards and cancelling a connection.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "entorno_prueba.hpp"
#include "velto_rivel_core/demo.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace rivel_ui::prueba {
namespace {

using rivel::PuertoEntrada;
using rivel::PuertoSalida;

TEST(RecortarTexto, CuentaPuntosDeCodigo) {
    struct Caso {
        const char* texto;
        std::size_t n;
        const char* esperado;
    };
    const Caso casos[] = {
        {"Sucursal", 8, "Sucursal"},
        {"Sucursales", 8, "Sucurs.."},
        {"ñañañaña", 8, "ñañañaña"},          // 8 code points, 12 bytes: kept whole
        {"ñañañañaX", 8, "ñañaña.."},
        {"", 7, ""},
        {"abcdefghijklmnopqrstuvwxyz.csv", 25, "abcdefghijklmnopqrstuvw.."},
    };
    for (const Caso& c : casos) EXPECT_EQ(recortar_texto(c.texto, c.n), c.esperado) << c.texto;
}

TEST(GeometriaLienzo, PuertosZoomYExtension) {
    EXPECT_FLOAT_EQ(y_puerto(0.0f, 112.0f, 0, 1), 56.0f);
    EXPECT_FLOAT_EQ(y_puerto(0.0f, 112.0f, 0, 0), 56.0f);
    EXPECT_FLOAT_EQ(y_puerto(10.0f, 120.0f, 2, 3), 100.0f);
    EXPECT_FLOAT_EQ(limitar_zoom(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(limitar_zoom(0.01f), 0.35f);
    rivel::FlujoVrvl vacio;
    // Only the entry card: the widest room still gives no more than 1.35.
    EXPECT_FLOAT_EQ(zoom_encuadre(vacio, 4000.0f, 3000.0f), 1.35f);
    // A tiny host still counts 160 x 140 points of room.
    EXPECT_FLOAT_EQ(zoom_encuadre(vacio, 10.0f, 10.0f), 160.0f / 244.0f);
    rivel::FlujoVrvl ramas = rivel::flujo_demo_ramas();
    const float z = zoom_encuadre(ramas, 1000.0f, 700.0f);
    EXPECT_GE(z, 0.35f);
    EXPECT_LE(z, 1.35f);
    EXPECT_EQ(extension_lienzo(vacio), (std::pair{2600.0f, 1600.0f}));
    ramas.nodos[0].pos_visual = {3000.0f, 2000.0f};
    EXPECT_EQ(extension_lienzo(ramas), (std::pair{3000.0f + 244.0f + 600.0f, 2000.0f + 112.0f + 600.0f}));
}

// The boxes that decide what is drawn hold every point of the drawing: the curve sampled
// densely (ends apart, ahead, behind, stacked), the ports' rings and the card's frame.
TEST(GeometriaLienzo, LasCajasDeDibujoContienenCablesYTarjetas) {
    using P = std::pair<float, float>;
    const struct {
        P a, b;
    } cables[] = {{{100, 100}, {900, 500}}, {{900, 500}, {100, 100}}, {{400, 300}, {400, 900}},
                  {{500, 500}, {520, 480}}, {{0, 0}, {-800, 0}}};
    for (const float z : {0.35f, 1.0f, 2.0f}) {
        for (const auto& c : cables) {
            const auto [c1, c2] = controles_cable(c.a, c.b, z);
            const RectanguloLienzo caja = caja_cable(c.a, c.b, z, false);
            for (int i = 0; i <= 400; ++i) {
                const float t = static_cast<float>(i) / 400.0f, u = 1.0f - t;
                const float x = u * u * u * c.a.first + 3 * u * u * t * c1.first + 3 * u * t * t * c2.first +
                                t * t * t * c.b.first;
                const float y = u * u * u * c.a.second + 3 * u * u * t * c1.second + 3 * u * t * t * c2.second +
                                t * t * t * c.b.second;
                // Every point with the stroke's width around it.
                ASSERT_TRUE(caja.contiene(x - 2, y - 2) && caja.contiene(x + 2, y + 2)) << z << " " << t;
            }
            // The arrowhead reaches back from b by its length.
            EXPECT_TRUE(caja.contiene(c.b.first - escalar(9.0f, z, 5.5f, 13.0f), c.b.second));
            // A branch wire's pill sits at the middle, 8 z above it, at least 36 x 11.
            const RectanguloLienzo pastilla = caja_cable(c.a, c.b, z, true);
            const float cx = (c.a.first + c.b.first) / 2, cy = (c.a.second + c.b.second) / 2 - 8 * z;
            EXPECT_TRUE(pastilla.contiene(cx - 18, cy - 5.5f) && pastilla.contiene(cx + 18, cy + 5.5f));
        }
        const rivel::PosicionVisual pos{300.0f, 200.0f};
        const RectanguloLienzo tarjeta = rect_tarjeta(pos, z), caja = caja_tarjeta(pos, z);
        const float anillo = escalar(8.5f, z, 6.0f, 12.0f) + 1.0f;
        EXPECT_TRUE(caja.contiene(tarjeta.x0 - anillo, tarjeta.y0 - 1) && caja.contiene(tarjeta.x1 + anillo, tarjeta.y1));
        // A 32-character line of 8-point text from 12 z inside the card at the smallest zoom.
        if (z == 0.35f) {
            EXPECT_TRUE(caja.contiene(tarjeta.x0 + 12 * z + 32 * 8.0f, tarjeta.y0));
        }
    }
}

TEST(GeometriaLienzo, ElPuertoSobreLaTarjetaTomaElPuntero) {
    rivel::FlujoVrvl f = rivel::flujo_demo_ramas();
    const float z = 1.0f;
    const rivel::NodoRivel& n = f.nodos[1];
    const auto [sx, sy] = centro_puerto_salida(n, n.puertos_salida()[0], z);
    // A point just inside the card's right edge lies on the card and on its port.
    EXPECT_EQ(area_en_punto(f, z, sx - 3.0f, sy), (AreaLienzo{AreaLienzo::Tipo::Salida, 1, 0}));
    const auto [ex, ey] = centro_puerto_entrada(n, PuertoEntrada::Principal, z);
    EXPECT_EQ(area_en_punto(f, z, ex + 3.0f, ey), (AreaLienzo{AreaLienzo::Tipo::Entrada, 1, 0}));
    const RectanguloLienzo r = rect_tarjeta(n.pos_visual, z);
    EXPECT_EQ(area_en_punto(f, z, (r.x0 + r.x1) / 2, r.y0 + 20.0f), (AreaLienzo{AreaLienzo::Tipo::Tarjeta, 1}));
    EXPECT_EQ(area_en_punto(f, z, 5.0f, 5.0f), AreaLienzo{});
    const auto [dx, dy] = centro_puerto_datos(z);
    EXPECT_EQ(area_en_punto(f, z, dx, dy).tipo, AreaLienzo::Tipo::PuertoDatos);
}

// Cards offered top first over a grid from (0, 0) to (1000, 800): the lower one shows only
// where a whole cell of its body is left uncovered by the one over it.
TEST(CoberturaLienzo, UnaTarjetaSoloSeVeDondeLaDeArribaNoLaCubre) {
    const RectanguloLienzo t{100.0f, 100.0f, 344.0f, 212.0f};
    const auto movida = [&](float dx, float dy) { return RectanguloLienzo{t.x0 + dx, t.y0 + dy, t.x1 + dx, t.y1 + dy}; };
    struct Caso {
        const char* nombre;
        RectanguloLienzo arriba, abajo;
        bool se_ve;
    };
    const Caso casos[] = {
        {"en el mismo punto", t, t, false},
        {"un punto a la derecha", t, movida(1.0f, 0.0f), false},
        {"un punto arriba a la izquierda", t, movida(-1.0f, -1.0f), false},
        {"tres puntos abajo", t, movida(0.0f, 3.0f), false},
        {"ocho puntos a la derecha", t, movida(8.0f, 0.0f), true},
        {"ocho puntos abajo", t, movida(0.0f, 8.0f), true},
        {"la de arriba más a la derecha", movida(1.0f, 0.0f), t, true},
        {"lejos", t, movida(400.0f, 300.0f), true},
        {"pasado el borde de la rejilla", movida(700.0f, 0.0f), movida(700.0f, 0.0f), true},
        {"más pequeña que una celda", t, {120.0f, 120.0f, 122.0f, 122.0f}, true},
    };
    for (const Caso& c : casos) {
        CoberturaLienzo cobertura({0.0f, 0.0f, 1000.0f, 800.0f});
        EXPECT_TRUE(cobertura.mostrar_tarjeta(c.arriba, 8.0f)) << c.nombre;
        EXPECT_EQ(cobertura.mostrar_tarjeta(c.abajo, 8.0f), c.se_ve) << c.nombre;
    }
    // What lies beneath the card shows through its rounded corners and past its edges.
    CoberturaLienzo cobertura({0.0f, 0.0f, 1000.0f, 800.0f});
    ASSERT_TRUE(cobertura.mostrar_tarjeta(t, 8.0f));
    EXPECT_FALSE(cobertura.asoma({200.0f, 150.0f, 230.0f, 160.0f}));
    EXPECT_FALSE(cobertura.asoma({t.x0 + 1.0f, t.y0 + 10.0f, t.x0 + 3.0f, t.y1 - 10.0f}));
    EXPECT_TRUE(cobertura.asoma({t.x0 + 1.0f, t.y0 + 1.0f, t.x0 + 3.0f, t.y0 + 3.0f}));
    EXPECT_TRUE(cobertura.asoma({t.x1 - 10.0f, 150.0f, t.x1 + 1.0f, 160.0f}));
    EXPECT_TRUE(cobertura.asoma({900.0f, 150.0f, 1100.0f, 160.0f}));
    EXPECT_TRUE(cobertura.asoma({-5.0f, 150.0f, 10.0f, 160.0f}));
}

TEST(TextosLienzo, TarjetaDeEntrada) {
    rivel::FlujoVrvl f;
    const TextosEntrada sin = textos_entrada(f, nullptr);
    EXPECT_EQ(sin.archivo, "Sin tabla cargada");
    EXPECT_EQ(sin.tamano, "Abre CSV / Excel / .vtbr");
    EXPECT_EQ(sin.salidas, "Salidas conectadas: 0");
    const tabro::TablaDatos t = ::prueba::tabla_de_textos("ventas_del_mes_de_diciembre.csv", {"A", "B"}, {{"1", "2"}});
    f = rivel::flujo_demo_ramas();
    const TextosEntrada con = textos_entrada(f, &t);
    EXPECT_EQ(con.archivo, "ventas_del_mes_de_dicie..");
    EXPECT_EQ(con.tamano, "1 filas x 2 columnas");
    EXPECT_EQ(con.salidas, "Salidas conectadas: 1");
}

TEST(TextosLienzo, TarjetaDeNodoSegunNivelRegistroYEstado) {
    rivel::FlujoVrvl f = rivel::flujo_demo_ramas();
    const rivel::NodoRivel& n = f.nodos[1];  // the condition
    TextosTarjeta t = textos_tarjeta(f, 1, nullptr, 2);
    EXPECT_EQ(t.encabezado, "#2  Condicional");
    EXPECT_EQ(t.insignia, "N2");
    EXPECT_EQ(t.linea_estado, "Listo");
    EXPECT_EQ(t.conteos, "N2 • In:1 Out:2");
    EXPECT_FALSE(t.pastilla);

    t = textos_tarjeta(f, 1, nullptr, 0);
    EXPECT_EQ(t.insignia, "LIBRE");
    EXPECT_EQ(t.linea_estado, "Sin entrada conectada");

    f.nodos[1].jerarquia = "  1.2.3.4.5  ";
    f.nodos[1].numero_paso_manual = 9;
    f.nodos[1].habilitado = false;
    rivel::RegistroNodo r;
    r.id_nodo = n.id;
    r.estado = rivel::EstadoNodo::Exitoso;
    r.duracion_us = 1234;
    r.filas_entrada = 8;
    r.filas_salida = 5;
    t = textos_tarjeta(f, 1, &r, 2);
    EXPECT_EQ(t.encabezado, "#9  DESACTIVADO");
    EXPECT_EQ(t.insignia, "1.2.3..");
    EXPECT_EQ(t.pastilla, "8 -> 5 f");
    EXPECT_EQ(t.linea_estado, "OK • 1.23 ms");
    EXPECT_TRUE(t.conteos.starts_with("1.2.3.. • "));

    r.estado = rivel::EstadoNodo::Error;
    r.mensaje = "La columna no existe en la tabla";
    t = textos_tarjeta(f, 1, &r, 2);
    EXPECT_EQ(t.pastilla, "Error");
    EXPECT_EQ(t.linea_estado, "Error: La columna no ex..");
}

TEST(ColoresLienzo, CablesPorOrigenPuertoYEstado) {
    const velto::PaletaSuite p = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    const velto::ColorRgba defecto = velto::rgb(0xE5A93B);
    rivel::NodoRivel n;
    n.id = "n-1";
    const rivel::ConexionRivel principal{"n-1", PuertoSalida::Principal, "n-2", PuertoEntrada::Principal};
    const rivel::ConexionRivel rama{"n-1", PuertoSalida::RamaB, "n-2", PuertoEntrada::Principal};
    const rivel::ConexionRivel entrada{std::string(rivel::kIdEntrada), PuertoSalida::Principal, "n-2",
                                       PuertoEntrada::Principal};
    rivel::RegistroNodo r;
    r.estado = rivel::EstadoNodo::Error;
    EXPECT_EQ(color_cable(entrada, nullptr, nullptr, p, defecto), velto::rgb(0x28B472));
    EXPECT_EQ(color_cable(principal, &n, nullptr, p, defecto), defecto);
    EXPECT_EQ(color_cable(principal, &n, &r, p, defecto), velto::rgb(0xE0647A));
    r.estado = rivel::EstadoNodo::Omitido;
    EXPECT_EQ(color_cable(principal, &n, &r, p, defecto), p.borde);
    n.habilitado = false;
    EXPECT_EQ(color_cable(principal, &n, &r, p, defecto), velto::multiplicar_gamma(p.texto_suave, 0.45f));
    // A branch port keeps its own colour, disabled origin or not.
    EXPECT_EQ(color_cable(rama, &n, &r, p, defecto), velto::rgb(0xA87CF0));
}

// Every glyph the canvas and its menus write ("•", "—", "→", "−", "●" and accented letters).
TEST(GlifosLienzo, LaFuenteDeLaSuiteLosDibuja) {
    velto::ArnesImGui arnes;
    arnes.cuadro([] {
        // Without the font files the atlas holds the toolkit's own font alone.
        if (ImGui::GetIO().Fonts->Fonts.Size <= 1) GTEST_SKIP() << "sin las fuentes de la suite";
        for (velto::EstiloFuente estilo : {velto::EstiloFuente::Normal, velto::EstiloFuente::Negrita}) {
            ImFont* f = velto::fuente_suite(13.0f, estilo);
            for (ImWchar c : {0x2022, 0x2014, 0x2192, 0x2212, 0x25CF, 0x00F3, 0x00ED, 0x00C1})
                EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << std::hex << c;
        }
    });
}

class RivelLienzo : public EntornoRivel {
protected:
    // A basic flow of three chained steps laid out by the flow, nothing selected.
    AppFlujos& lista(std::size_t pasos = 3) {
        AppFlujos& a = crear();
        a.flujo = flujo_de("Ventas", pasos);
        a.flujo.auto_organizar();
        a.regenerar_script();
        a.nodo_seleccionado.reset();
        return a;
    }
    // One frame's content: the canvas filling the screen.
    void lienzo() {
        velto::en_ventana_completa([&] {
            origen = ImGui::GetCursorScreenPos();
            app->mostrar_lienzo(paleta, velto::rgb(0xE5A93B));
        });
    }
    void cuadro() { arnes.cuadro([&] { lienzo(); }); }
    // Whether the canvas's menu of that area is open (the canvas's scroll area reopened to
    // name it in its own id space).
    bool menu_abierto(const std::string& area) {
        bool abierto = false;
        arnes.cuadro([&] {
            lienzo();
            velto::en_ventana_completa([&] {
                ImGui::BeginChild("##rivel_lienzo");
                abierto = ImGui::IsPopupOpen(("##menu##" + area).c_str());
                ImGui::EndChild();
            });
        });
        return abierto;
    }
    void clic_derecho(ImVec2 p) {
        arnes.mover_raton(p);
        cuadro();
        arnes.clic(p, [&] { lienzo(); }, 1);
    }
    ImVec2 pantalla(std::pair<float, float> p) const { return ImVec2(origen.x + p.first, origen.y + p.second); }
    ImVec2 salida(std::size_t i, PuertoSalida p = PuertoSalida::Principal) const {
        return pantalla(centro_puerto_salida(app->flujo.nodos[i], p, app->zoom));
    }
    ImVec2 entrada(std::size_t i) const {
        return pantalla(centro_puerto_entrada(app->flujo.nodos[i], PuertoEntrada::Principal, app->zoom));
    }
    ImVec2 centro_tarjeta(std::size_t i) const {
        const RectanguloLienzo r = rect_tarjeta(app->flujo.nodos[i].pos_visual, app->zoom);
        return pantalla({(r.x0 + r.x1) / 2, r.y0 + 20.0f * app->zoom});
    }
    // The pointer rests on the point for a frame, then presses and releases there.
    void clic(ImVec2 p) {
        arnes.mover_raton(p);
        cuadro();
        arnes.clic(p, [&] { lienzo(); });
    }
    void arrastrar(ImVec2 desde, ImVec2 hasta) {
        arnes.mover_raton(desde);
        cuadro();
        arnes.boton_raton(0, true);
        cuadro();
        for (int k = 1; k <= 4; ++k) {
            arnes.mover_raton(ImVec2(desde.x + (hasta.x - desde.x) * k / 4, desde.y + (hasta.y - desde.y) * k / 4));
            cuadro();
        }
        arnes.boton_raton(0, false);
        cuadro();
    }
    velto::ArnesImGui arnes{ImVec2(1600.0f, 1000.0f)};
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    ImVec2 origen{};
};

TEST_F(RivelLienzo, ClicEnSalidaYLuegoEnEntradaConecta) {
    AppFlujos& a = lista();
    a.desconectar_nodo(a.flujo.nodos[2].id);
    a.modificado = false;
    cuadro();
    clic(salida(0));
    ASSERT_TRUE(a.conexion_pendiente);
    EXPECT_EQ(*a.conexion_pendiente, (std::pair{a.flujo.nodos[0].id, PuertoSalida::Principal}));
    EXPECT_EQ(a.mensaje_estado,
              "Puerto 'Out' seleccionado. Haz clic en una bolita de entrada destino (Esc cancela).");
    // The port lies over the card's edge, yet the card is not selected.
    EXPECT_FALSE(a.nodo_seleccionado);
    // An input port of the origin's own node does nothing.
    clic(entrada(0));
    EXPECT_TRUE(a.conexion_pendiente);
    clic(entrada(2));
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Conectado (Out) -> (In).");
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(a.flujo.conexiones_entrantes(a.flujo.nodos[2].id).front().conexion->origen_id, a.flujo.nodos[0].id);
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
}

TEST_F(RivelLienzo, ArrastrarDesdeLaEntradaDeDatosYSoltarSobreUnaEntrada) {
    AppFlujos& a = lista();
    a.desconectar_nodo(a.flujo.nodos[0].id);
    cuadro();
    arrastrar(pantalla(centro_puerto_datos(a.zoom)), entrada(0));
    EXPECT_FALSE(a.conexion_pendiente);
    ASSERT_EQ(a.flujo.conexiones_entrantes(a.flujo.nodos[0].id).size(), 1u);
    EXPECT_EQ(a.flujo.conexiones_entrantes(a.flujo.nodos[0].id).front().conexion->origen_id, rivel::kIdEntrada);
}

TEST_F(RivelLienzo, UnCicloSeRechazaYLaConexionSeSuelta) {
    AppFlujos& a = lista();
    cuadro();
    clic(salida(2));
    clic(entrada(0));
    EXPECT_EQ(a.mensaje_estado,
              "Esta conexión formaría un ciclo cerrado. Para iterar utiliza el bloque 'Ciclo / Bucle'.");
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_FALSE(a.modificado);
}

TEST_F(RivelLienzo, TarjetaSeleccionaConConexionPendienteYElFondoLaCancela) {
    AppFlujos& a = lista();
    cuadro();
    clic(salida(0));
    clic(salida(1));  // a second port moves the origin
    EXPECT_EQ(a.conexion_pendiente->first, a.flujo.nodos[1].id);
    clic(centro_tarjeta(2));
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[2].id);
    EXPECT_TRUE(a.conexion_pendiente);
    // While a connection is pending a drag on the background neither pans nor cancels.
    arrastrar(pantalla({1200.0f, 700.0f}), pantalla({1120.0f, 690.0f}));
    EXPECT_TRUE(a.conexion_pendiente);
    clic(pantalla({1200.0f, 700.0f}));
    EXPECT_FALSE(a.conexion_pendiente);
    EXPECT_EQ(a.mensaje_estado, "Conexión cancelada.");
    // The cancelling click did not pan: the card is where it was. A drag on the background
    // without a pending connection pans: the card moves with the pointer.
    clic(centro_tarjeta(0));
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[0].id);
    arrastrar(pantalla({1200.0f, 700.0f}), pantalla({1120.0f, 690.0f}));
    const ImVec2 c = centro_tarjeta(1);
    clic(ImVec2(c.x - 80.0f, c.y - 10.0f));
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[1].id);
}

TEST_F(RivelLienzo, ArrastrarUnaTarjetaAZoomDobleYHastaLaEsquina) {
    AppFlujos& a = lista();
    a.zoom = 2.0f;
    cuadro();
    const rivel::PosicionVisual antes = a.flujo.nodos[1].pos_visual;
    arrastrar(centro_tarjeta(1), ImVec2(centro_tarjeta(1).x + 100.0f, centro_tarjeta(1).y + 60.0f));
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[1].id);
    EXPECT_NEAR(a.flujo.nodos[1].pos_visual.x, antes.x + 50.0f, 0.01f);
    EXPECT_NEAR(a.flujo.nodos[1].pos_visual.y, antes.y + 30.0f, 0.01f);
    EXPECT_TRUE(a.modificado);
    a.zoom = 1.0f;
    cuadro();
    arrastrar(centro_tarjeta(0), ImVec2(origen.x + 1.0f, origen.y + 1.0f));
    EXPECT_EQ(a.flujo.nodos[0].pos_visual, (rivel::PosicionVisual{16.0f, 16.0f}));
}

// Only the cards near the view are laid out; a card held by the pointer stays laid out as it
// is dragged far past the view's edge, and keeps following the pointer there.
TEST_F(RivelLienzo, UnaTarjetaArrastradaFueraDeLaVistaSigueAlPuntero) {
    AppFlujos& a = lista();
    a.zoom = 1.0f;
    cuadro();
    const rivel::PosicionVisual antes = a.flujo.nodos[0].pos_visual;
    const ImVec2 desde = centro_tarjeta(0);
    arnes.mover_raton(desde);
    cuadro();
    arnes.boton_raton(0, true);
    cuadro();
    for (int k = 1; k <= 30; ++k) {
        arnes.mover_raton(ImVec2(desde.x + 100.0f * static_cast<float>(k), desde.y));
        cuadro();
    }
    arnes.boton_raton(0, false);
    cuadro();
    EXPECT_NEAR(a.flujo.nodos[0].pos_visual.x, antes.x + 3000.0f, 0.01f);
    EXPECT_TRUE(std::ranges::find(a.nodos_a_la_vista, a.flujo.nodos[0].id) == a.nodos_a_la_vista.end());
}

TEST_F(RivelLienzo, ControlRuedaAcercaDentroDeLosLimites) {
    AppFlujos& a = lista();
    cuadro();
    arnes.mover_raton(pantalla({600.0f, 400.0f}));
    arnes.modificadores(true, false);
    for (int i = 0; i < 12; ++i) {
        arnes.rueda(1.0f);
        cuadro();
    }
    EXPECT_FLOAT_EQ(a.zoom, 2.0f);
    for (int i = 0; i < 30; ++i) {
        arnes.rueda(-1.0f);
        cuadro();
    }
    EXPECT_FLOAT_EQ(a.zoom, 0.35f);
    arnes.modificadores(false, false);
    a.encuadrar_pendiente = true;
    cuadro();
    EXPECT_FALSE(a.encuadrar_pendiente);
    EXPECT_LE(a.zoom, 1.35f);
}

TEST_F(RivelLienzo, ElClicDerechoAbreElMenuDelAreaDeEncima) {
    AppFlujos& a = lista();
    const std::string n1 = a.flujo.nodos[0].id, n2 = a.flujo.nodos[1].id;
    cuadro();
    clic_derecho(salida(1));
    EXPECT_TRUE(menu_abierto("salida_" + n2 + "_0"));
    EXPECT_FALSE(menu_abierto("tarjeta_" + n2));
    arnes.clic(pantalla({1200.0f, 700.0f}), [&] { lienzo(); });  // closes it
    clic_derecho(centro_tarjeta(0));
    EXPECT_TRUE(menu_abierto("tarjeta_" + n1));
    // Nothing was selected or started by the secondary click.
    EXPECT_FALSE(a.nodo_seleccionado);
    EXPECT_FALSE(a.conexion_pendiente);
}

TEST_F(RivelLienzo, LienzoVacioOfreceLosEjemplos) {
    AppFlujos& a = crear();
    a.splash.activo = false;
    cuadro();
    // "Demo Básico", the first button of the welcome card beside the entry card, below its
    // texts (whose height depends on the fonts at hand): clicked down the card until hit.
    ImVec2 boton = pantalla({397.0f, 100.0f});
    for (; boton.y < origen.y + 210.0f && a.flujo.nodos.empty(); boton.y += 6.0f) clic(boton);
    EXPECT_EQ(a.flujo, rivel::flujo_demo_basico());
    boton.y -= 6.0f;
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);
    // With data and no nodes there is no welcome card: the same click adds nothing.
    a.flujo.nodos.clear();
    a.flujo.conexiones.clear();
    cuadro();
    clic(boton);
    EXPECT_TRUE(a.flujo.nodos.empty());
}

TEST(MenusLienzo, EncabezadoYSalidasParaConectar) {
    rivel::FlujoVrvl f = rivel::flujo_demo_ramas();
    rivel::NodoRivel& condicion = f.nodos[1];
    EXPECT_EQ(titulo_menu_tarjeta(f.nodos[2], 2), "3. " + f.nodos[2].titulo);
    condicion.numero_paso_manual = 12;
    EXPECT_EQ(titulo_menu_tarjeta(condicion, 1), "12. " + condicion.titulo);
    using E = std::vector<std::pair<std::string, PuertoSalida>>;
    EXPECT_EQ(entradas_conectar_desde_salida(f.nodos[0]), (E{{"Bolita: Out", PuertoSalida::Principal}}));
    rivel::NodoRivel selector;
    selector.avanzada = rivel::OperacionAvanzadaRivel{rivel::OperacionAvanzadaRivel::SelectorSwitch{"Zona", "", "", false}};
    const E esperadas{{"Bolita: A", PuertoSalida::RamaA}, {"Bolita: B", PuertoSalida::RamaB},
                      {"Bolita: Otro", PuertoSalida::RamaOtros}};
    EXPECT_EQ(entradas_conectar_desde_salida(selector), esperadas);
    rivel::NodoRivel si;
    si.avanzada = rivel::OperacionAvanzadaRivel{rivel::OperacionAvanzadaRivel::CondicionalSi{"=1", "", ""}};
    EXPECT_EQ(entradas_conectar_desde_salida(si),
              (E{{"Bolita: Sí", PuertoSalida::Verdadero}, {"Bolita: No", PuertoSalida::Falso}}));
}

TEST_F(RivelLienzo, SolicitudesDeMenusSeAplicanDespuesDeDibujar) {
    AppFlujos& a = lista();
    const std::string n2 = a.flujo.nodos[1].id;
    SolicitudesLienzo s;
    s.accion_tarjeta = AccionTarjeta{AccionTarjeta::AlternarHabilitado{n2}};
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_FALSE(a.flujo.nodos[1].habilitado);
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));

    s = {};
    s.salida_a_desconectar = std::pair{n2, PuertoSalida::Principal};
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.mensaje_estado, "Salida desconectada.");
    EXPECT_TRUE(a.flujo.conexiones_salientes(n2).empty());

    s = {};
    a.conexion_pendiente = std::pair{n2, PuertoSalida::Principal};
    s.accion_lienzo = AccionLienzo{AccionLienzo::Codigo::ConectarEnCadena};
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (3 conexiones).");
    EXPECT_FALSE(a.conexion_pendiente);

    s = {};
    s.accion_tarjeta = AccionTarjeta{AccionTarjeta::Inspeccionar{n2}};
    a.mostrar_inspector = false;
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.nodo_seleccionado, n2);
    EXPECT_TRUE(a.mostrar_inspector);

    s = {};
    s.accion_lienzo = AccionLienzo{AccionLienzo::Codigo::AgregarBloque, 5};
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.flujo.buscar_nodo(*a.nodo_seleccionado)->titulo, "Ciclo por [Columna 1]");

    s = {};
    s.accion_lienzo = AccionLienzo{AccionLienzo::Codigo::AbrirScript};
    a.script_editado = true;
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.pestana, Pestana::Script);
    EXPECT_FALSE(a.script_editado);

    // "Desconectar salidas de Entrada" on an entry without links still marks and reports.
    s = {};
    a.flujo.desconectar_salida(rivel::kIdEntrada, PuertoSalida::Principal);
    a.modificado = false;
    s.salida_a_desconectar = std::pair{std::string(rivel::kIdEntrada), PuertoSalida::Principal};
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_TRUE(a.modificado);
    EXPECT_EQ(a.mensaje_estado, "Salida desconectada.");

    // The welcome card's first button: the basic example, installed and run.
    s = {};
    a.modificado = false;
    s.bienvenida = SolicitudesLienzo::Bienvenida::DemoBasico;
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_EQ(a.flujo, rivel::flujo_demo_basico());
    EXPECT_TRUE(a.trabajo);
    esperar_trabajo(a);

    // A move naming a node that is gone changes nothing.
    s = {};
    a.modificado = false;
    s.movimientos.emplace_back("n-borrado", rivel::PosicionVisual{10.0f, 10.0f});
    a.aplicar_solicitudes_lienzo(std::move(s));
    EXPECT_FALSE(a.modificado);
}

// The canvas scrolled to (x, y) in `a`, drawn once more: the scroll is applied on the frame
// after it is set.
void desplazar_lienzo(velto::ArnesImGui& a, const std::function<void()>& lienzo, ImVec2 p) {
    a.cuadro([&] {
        lienzo();
        velto::en_ventana_completa([&] {
            ImGui::BeginChild("##rivel_lienzo");
            ImGui::SetScrollX(p.x);
            ImGui::SetScrollY(p.y);
            ImGui::EndChild();
        });
    });
    a.cuadro(lienzo);
}

// What the last frame handed the renderer; lists past 65,536 vertices are allowed, as the
// window's renderer draws them.
int vertices(const velto::ArnesImGui& a) { return a.datos_dibujo()->TotalVtxCount; }
void listas_grandes(velto::ArnesImGui& a) {
    a.cuadro([] { ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset; });
}

// A 200-node diagram at zoom 2 scrolled to its middle draws the few cards in view, not the
// whole diagram; the pointer still finds a card in view.
TEST_F(RivelLienzo, SoloSeDibujaLoQueCortaLaVista) {
    AppFlujos& a = lista(200);
    a.zoom = 2.0f;
    const auto [ancho, alto] = extension_lienzo(a.flujo);
    const auto dibujar = [&] { lienzo(); };
    velto::ArnesImGui entero(ImVec2(ancho * a.zoom + 40.0f, alto * a.zoom + 40.0f));
    listas_grandes(entero);
    for (int i = 0; i < 2; ++i) entero.cuadro(dibujar);
    const int todo = vertices(entero);

    listas_grandes(arnes);
    cuadro();
    const ImVec2 d(300.0f, std::round(alto * a.zoom / 2.0f));
    desplazar_lienzo(arnes, dibujar, d);
    const RectanguloLienzo vista{d.x, d.y, d.x + 1500.0f, d.y + 900.0f};
    std::vector<std::size_t> a_la_vista;
    for (std::size_t i = 0; i < a.flujo.nodos.size(); ++i)
        if (rect_tarjeta(a.flujo.nodos[i].pos_visual, a.zoom).corta(vista)) a_la_vista.push_back(i);
    ASSERT_GE(a_la_vista.size(), 2u);
    ASSERT_LE(a_la_vista.size(), 12u);
    const int parte = vertices(arnes);
    EXPECT_LT(parte * 8, todo) << parte << " vértices de " << todo;

    const std::size_t i = a_la_vista.front();
    const RectanguloLienzo r = rect_tarjeta(a.flujo.nodos[i].pos_visual, a.zoom);
    const ImVec2 centro(origen.x - d.x + (r.x0 + r.x1) / 2.0f, origen.y - d.y + r.y0 + 40.0f);
    clic(centro);
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[i].id);
}

// Every list the last frame handed the renderer numbers its vertices with 16-bit indices
// alone: fewer than 65,536, none drawn from a vertex offset.
void listas_sin_desborde(const velto::ArnesImGui& a) {
    const ImDrawData* d = a.datos_dibujo();
    for (int i = 0; i < d->CmdListsCount; ++i) {
        const ImDrawList* l = d->CmdLists[i];
        EXPECT_LT(l->VtxBuffer.Size, 1 << 16) << l->_OwnerName;
        for (const ImDrawCmd& c : l->CmdBuffer) EXPECT_EQ(c.VtxOffset, 0u) << l->_OwnerName;
    }
}

// What the canvas's own lists, its window's and its layers', hold: no tooltip or menu.
int vertices_lienzo(const velto::ArnesImGui& a) {
    const ImDrawData* d = a.datos_dibujo();
    int n = 0;
    for (int i = 0; i < d->CmdListsCount; ++i) {
        if (std::string_view(d->CmdLists[i]->_OwnerName).find("##rivel_lienzo") != std::string_view::npos)
            n += d->CmdLists[i]->VtxBuffer.Size;
    }
    return n;
}

// A flow whose steps all stand at one point, opened as the window opens a document, draws
// what one of its cards draws however many steps it has, and hardly more when its steps stand
// a few points apart; a click on the card selects the step drawn on top, the last.
TEST_F(RivelLienzo, UnaPilaDePasosSeDibujaUnaVezYElClicEligeElDeArriba) {
    const auto abrir = [&](std::size_t pasos, float desorden) {
        rivel::FlujoVrvl f = flujo_de("Pila", pasos);
        for (std::size_t k = 0; k < pasos; ++k) {
            f.nodos[k].pos_visual = {400.0f + desorden * static_cast<float>(k % 7),
                                     300.0f + desorden * static_cast<float>(k % 5)};
        }
        const fs::path ruta = raiz / "pila.vrvl";
        EXPECT_TRUE(f.guardar_archivo(ruta).has_value());
        AppFlujos& a = crear();
        a.abrir_documento(ruta);
        EXPECT_EQ(a.flujo.nodos.size(), pasos);
        cuadro();
        cuadro();
        listas_sin_desborde(arnes);
        return vertices(arnes);
    };
    const int uno = abrir(1, 0.0f);
    const int pila = abrir(2000, 0.0f);
    EXPECT_EQ(abrir(8000, 0.0f), pila);
    EXPECT_LT(pila, uno * 2) << pila << " vértices frente a " << uno;
    EXPECT_EQ(app->nodos_a_la_vista, std::vector<std::string>{app->flujo.nodos.back().id});
    clic(centro_tarjeta(7999));
    EXPECT_EQ(app->nodo_seleccionado, app->flujo.nodos.back().id);

    const int desordenada = abrir(8000, 1.0f);
    EXPECT_LT(desordenada, uno * 2) << desordenada << " vértices frente a " << uno;
    clic(centro_tarjeta(4000));
    EXPECT_EQ(app->nodo_seleccionado, app->flujo.nodos.back().id);
}

// A diagram zoomed out over hundreds of cards draws more vertices than a list numbers: the
// canvas spreads them over lists that a renderer without vertex offsets draws (the toolkit
// would stop the program otherwise), and its cards still take the pointer.
TEST_F(RivelLienzo, MuchasTarjetasSeRepartenEnListasQueSusIndicesNumeran) {
    AppFlujos& a = lista(400);
    for (std::size_t k = 0; k < a.flujo.nodos.size(); ++k) {
        a.flujo.nodos[k].pos_visual = {40.0f + 260.0f * static_cast<float>(k % 16),
                                       200.0f + 125.0f * static_cast<float>(k / 16)};
    }
    a.diagrama_cambiado();
    a.zoom = kZoomMinimo;
    arnes.cuadro([] { ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset; });
    cuadro();
    cuadro();
    EXPECT_GT(vertices(arnes), 1 << 16);
    listas_sin_desborde(arnes);
    // The canvas's own list first, then its layers in the order they were drawn.
    std::vector<std::string> listas;
    const ImDrawData* d = arnes.datos_dibujo();
    for (int i = 0; i < d->CmdListsCount; ++i) {
        const std::string_view dueno = d->CmdLists[i]->_OwnerName;
        if (dueno.find("##rivel_lienzo") == std::string_view::npos) continue;
        const std::size_t capa = dueno.find("##capa_");
        listas.emplace_back(capa == std::string_view::npos ? "" : dueno.substr(capa, dueno.find('_', capa + 7) - capa));
    }
    ASSERT_GE(listas.size(), 3u);
    for (std::size_t k = 0; k < listas.size(); ++k)
        EXPECT_EQ(listas[k], k == 0 ? std::string() : "##capa_" + std::to_string(k - 1));
    clic(centro_tarjeta(200));
    EXPECT_EQ(a.nodo_seleccionado, a.flujo.nodos[200].id);
}

// The most one card or one wire draws stays within what the canvas leaves it in a list before
// it starts another: a step and every kind of block, disabled, with the longest texts a card
// shows and a run's largest figures, the rings of a connection being made to its inputs and of
// its output under the pointer, at the smallest, the usual and the largest zoom; a wire with
// its label pill.
TEST_F(RivelLienzo, UnaTarjetaYUnCableCabenEnLoQueElLienzoLesDeja) {
    std::vector<std::optional<rivel::OperacionAvanzadaRivel>> bloques{std::nullopt};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (bloques.push_back(rivel::OperacionAvanzadaRivel{
             std::variant_alternative_t<I, rivel::OperacionAvanzadaRivel::Variante>{}}),
         ...);
    }(std::make_index_sequence<std::variant_size_v<rivel::OperacionAvanzadaRivel::Variante>>{});
    std::string largo;
    for (int i = 0; i < 40; ++i) largo += "€";
    constexpr std::uint64_t kMucho = ~std::uint64_t{0};
    const rivel::PosicionVisual lejos{40'000.0f, 40'000.0f};
    for (const auto& bloque : bloques) {
        for (const float z : {kZoomMinimo, 1.0f, kZoomMaximo}) {
            AppFlujos& a = crear();
            a.flujo = flujo_de("Cotas", 3);
            a.flujo.conexiones.clear();
            rivel::NodoRivel& n = a.flujo.nodos[1];
            n.avanzada = bloque;
            if (bloque) {
                if (auto* s = std::get_if<rivel::OperacionAvanzadaRivel::SelectorSwitch>(&n.avanzada->operacion))
                    s->columna = largo;
                if (auto* b = std::get_if<rivel::OperacionAvanzadaRivel::BifurcarRama>(&n.avanzada->operacion))
                    b->etiqueta_rama_a = b->etiqueta_rama_b = largo;
            }
            n.titulo = n.jerarquia = largo;
            n.habilitado = false;
            n.numero_paso_manual = kMucho;
            a.flujo.nodos[0].pos_visual = {40.0f, 400.0f};
            n.pos_visual = {400.0f, 300.0f};
            a.flujo.nodos[2].pos_visual = lejos;
            rivel::RegistroNodo registro;
            registro.id_nodo = n.id;
            registro.estado = rivel::EstadoNodo::Exitoso;
            registro.duracion_us = registro.filas_entrada = registro.filas_salida = kMucho;
            a.resultado = rivel::ResultadoEjecucion{};
            a.resultado->registros.push_back(registro);
            a.nodo_seleccionado = n.id;
            a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, PuertoSalida::Principal};
            a.zoom = z;
            a.diagrama_cambiado();
            arnes.mover_raton(ImVec2(1500.0f, 950.0f));
            cuadro();
            arnes.mover_raton(salida(1, n.puertos_salida().back()));
            cuadro();
            cuadro();
            const int con_tarjeta = vertices_lienzo(arnes);
            // The card moved beneath the far one: the canvas keeps its extent.
            n.pos_visual = lejos;
            a.diagrama_cambiado();
            cuadro();
            cuadro();
            EXPECT_LE(con_tarjeta - vertices_lienzo(arnes), kVerticesTarjeta)
                << (bloque ? bloque->operacion.index() : 99) << " a zoom " << z;
        }
    }
    // A branch wire with its label between two cards in view.
    for (const float z : {kZoomMinimo, 1.0f, kZoomMaximo}) {
        AppFlujos& a = crear();
        a.flujo = flujo_de("Cable", 2);
        a.flujo.conexiones.clear();
        rivel::NodoRivel& n = a.flujo.nodos[0];
        n.avanzada = rivel::OperacionAvanzadaRivel{rivel::OperacionAvanzadaRivel::BifurcarRama{largo, largo}};
        n.pos_visual = {100.0f, 300.0f};
        a.flujo.nodos[1].pos_visual = {500.0f, 600.0f};
        a.zoom = z;
        a.diagrama_cambiado();
        cuadro();
        cuadro();
        const int sin_cable = vertices_lienzo(arnes);
        ASSERT_TRUE(a.flujo.conectar(n.id, PuertoSalida::RamaA, a.flujo.nodos[1].id, PuertoEntrada::Principal));
        a.diagrama_cambiado();
        cuadro();
        cuadro();
        EXPECT_GT(vertices_lienzo(arnes), sin_cable);
        EXPECT_LE(vertices_lienzo(arnes) - sin_cable, kVerticesCable) << z;
    }
}

// A wire between two cards that both lie outside the view is drawn where it crosses the
// view, and left out where it does not.
TEST_F(RivelLienzo, UnCableQueCruzaLaVistaSeDibujaAunqueSusTarjetasNo) {
    AppFlujos& a = lista(2);
    a.zoom = 1.0f;
    a.flujo.nodos[0].pos_visual = {40.0f, 2000.0f};
    a.flujo.nodos[1].pos_visual = {4000.0f, 2000.0f};
    const auto enlace = std::ranges::find_if(a.flujo.conexiones, [&](const rivel::ConexionRivel& c) {
        return c.origen_id == a.flujo.nodos[0].id && c.destino_id == a.flujo.nodos[1].id;
    });
    ASSERT_NE(enlace, a.flujo.conexiones.end());
    const rivel::ConexionRivel cable = *enlace;
    const auto dibujar = [&] { lienzo(); };
    const auto contar = [&](ImVec2 d, bool con_cable) {
        std::erase(a.flujo.conexiones, cable);
        if (con_cable) a.flujo.conexiones.push_back(cable);
        desplazar_lienzo(arnes, dibujar, d);
        return vertices(arnes);
    };
    cuadro();
    // The wire runs along y = 2056 from x = 284 to x = 4000; neither card reaches the view.
    const ImVec2 cruza(1800.0f, 1500.0f), lejos(1800.0f, 0.0f);
    for (std::size_t i = 0; i < 2; ++i)
        ASSERT_FALSE(caja_tarjeta(a.flujo.nodos[i].pos_visual, 1.0f).corta({cruza.x, cruza.y, cruza.x + 1600.0f, cruza.y + 1000.0f}));
    EXPECT_GT(contar(cruza, true), contar(cruza, false));
    EXPECT_EQ(contar(lejos, true), contar(lejos, false));
}

// A newly installed flow, and a fit, show the canvas from its top-left corner, wherever the
// user had scrolled the one before.
TEST_F(RivelLienzo, UnFlujoNuevoYElEncuadreVuelvenAlOrigen) {
    AppFlujos& a = lista(40);
    a.zoom = 1.6f;
    const auto desplazamiento = [&] {
        ImVec2 d{};
        arnes.cuadro([&] {
            lienzo();
            velto::en_ventana_completa([&] {
                ImGui::BeginChild("##rivel_lienzo");
                d = ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY());
                ImGui::EndChild();
            });
        });
        return d;
    };
    const auto desplazar = [&] {
        arnes.cuadro([&] {
            lienzo();
            velto::en_ventana_completa([&] {
                ImGui::BeginChild("##rivel_lienzo");
                ImGui::SetScrollX(500.0f);
                ImGui::SetScrollY(300.0f);
                ImGui::EndChild();
            });
        });
        cuadro();
    };
    cuadro();
    desplazar();
    ASSERT_GT(desplazamiento().x, 0.0f);
    a.modificado = false;
    a.cargar_demo_basico();
    esperar_trabajo(a);
    cuadro();
    EXPECT_EQ(desplazamiento().x, 0.0f);
    EXPECT_EQ(desplazamiento().y, 0.0f);
    a.zoom = 1.6f;
    desplazar();
    ASSERT_GT(desplazamiento().x, 0.0f);
    a.encuadrar_pendiente = true;
    cuadro();
    EXPECT_EQ(desplazamiento().x, 0.0f);
}

}  // namespace
}  // namespace rivel_ui::prueba
