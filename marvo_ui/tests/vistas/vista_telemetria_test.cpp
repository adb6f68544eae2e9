/*
 * Checks the telemetry section: the choice of mode, the filter on events, the texts drawn for
 * local and network data, and the requests that clicks produce. Events come from evento and single
 * frames from seccion, which can also hand back the requests. The section keeps no state between
 * calls here: it draws what its input says and returns what the user asked for. The click tests
 * therefore store requests outside the drawing callback, and changing the input is left to the
 * test, in the application's place.
 */
#include "ui/vista_telemetria.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clics_prueba.hpp"
#include "vistas_prueba.hpp"

namespace marvo {
namespace {

using velto::EventoTelemetria;

// The time and the machine are fixed, so events differ just in the parts a test passes.
EventoTelemetria evento(std::string modulo, std::string accion = "lanzar_modulo", std::string detalle = {},
                        bool lan = false) {
    EventoTelemetria e;
    e.timestamp_utc = "2026-03-05T07:08:09Z";
    e.equipo = "PC-01";
    e.modulo = std::move(modulo);
    e.accion = std::move(accion);
    e.detalle = std::move(detalle);
    e.sincronizado_red = lan;
    return e;
}

using prueba::contiene;

// Draws one frame. The section's requests are returned inside the callback, so a caller that wants
// them passes p.
std::string seccion(velto::ArnesImGui& arnes, const EntradaVistaTelemetria& e, SolicitudesTelemetria* p = nullptr) {
    return prueba::textos_cuadro(arnes, [&] {
        const auto r = mostrar_seccion_telemetria(e, prueba::paleta());
        if (p != nullptr) *p = r;
    });
}

TEST(VistaTelemetria, ModosDeTelemetria) {
    const auto pal = prueba::paleta();
    struct Caso {
        bool funciones, telemetria;
        std::string_view etiqueta;
        velto::ColorRgba color;
    };
    // With network functions off the mode is offline whatever the telemetry switch says. With them
    // on, the switch decides between the other two.
    const Caso casos[] = {
        {false, false, "100% Local Offline", pal.verde},
        {false, true, "100% Local Offline", pal.verde},
        {true, false, "Local (Red disponible)", pal.ambar},
        {true, true, "Local + Red LAN", pal.acento},
    };
    for (const Caso& c : casos) {
        const ModoTelemetria m = modo_telemetria(c.funciones, c.telemetria, pal);
        EXPECT_EQ(m.etiqueta, c.etiqueta);
        EXPECT_EQ(m.color, c.color);
    }
    EXPECT_EQ(texto_cambio_telemetria_red(true), "Telemetría Local + Red activada.");
    EXPECT_EQ(texto_cambio_telemetria_red(false), "Telemetría restringida a solo catálogo local.");
}

TEST(VistaTelemetria, FiltroExactoYCientoCincuentaFilas) {
    const std::vector<EventoTelemetria> eventos = {evento("Velto Tabro"), evento("velto tabro"), evento("Velto Tabro "),
                                                   evento("Velto Vanta")};
    // The filter compares whole names: different capitals or one space at the end are enough to
    // leave an event out. What it returns are positions in the original list, not copies of
    // events.
    EXPECT_EQ(eventos_visibles(eventos, "Velto Tabro"), (std::vector<std::size_t>{0}));
    // An empty filter lets all events through.
    EXPECT_EQ(eventos_visibles(eventos, "").size(), 4u);
    EXPECT_TRUE(eventos_visibles(eventos, "Velto Cotra").empty());

    std::vector<EventoTelemetria> muchos;
    for (int i = 0; i < 200; ++i) muchos.push_back(evento("Velto Rivel", "lanzar_modulo", fmt::format("n{}", i)));
    const auto visibles = eventos_visibles(muchos, "Velto Rivel");
    // The limit keeps the first 150 matches in list order, positions 0 to 149.
    ASSERT_EQ(visibles.size(), 150u);
    EXPECT_EQ(visibles.front(), 0u);
    EXPECT_EQ(visibles.back(), 149u);
    velto::ArnesImGui arnes;
    const std::string log = seccion(arnes, {.eventos = muchos});
    // The totals are counted over all 200 events, though the list below them stops at 150 rows.
    // Counting just the rows shown would give 150 here.
    EXPECT_TRUE(contiene(log, "200  •  0 fallos"));
    EXPECT_TRUE(contiene(log, "Velto Rivel (200)"));
    EXPECT_TRUE(contiene(log, "— n0"));
    EXPECT_FALSE(contiene(log, "— n150"));
}

// A detail longer than the row ends in "…" and the row's "LAN" mark still shows; a short
// one is drawn whole.
TEST(VistaTelemetria, DetalleLargoSeCortaAntesDeLaMarca) {
    std::string largo;
    // Forty numbered steps make a text of several hundred characters, so its start can still be
    // recognised once the end is cut off.
    for (int i = 0; i < 40; ++i) largo += fmt::format("paso {} aplicado; ", i);
    const std::vector<EventoTelemetria> eventos = {evento("Velto Marvo", "modificar_paquetes", largo, true),
                                                   evento("Velto Tabro", "lanzar_modulo", "corto", false)};
    velto::ArnesImGui arnes;
    const std::string log = seccion(arnes, {.eventos = eventos});
    EXPECT_FALSE(contiene(log, largo)) << log;
    EXPECT_TRUE(contiene(log, "— paso 0 aplicado; ")) << log;
    EXPECT_TRUE(contiene(log, "…")) << log;
    EXPECT_TRUE(contiene(log, "LAN")) << log;
    EXPECT_TRUE(contiene(log, "— corto")) << log;
}

TEST(VistaTelemetria, RedApagadaSoloAviso) {
    velto::ArnesImGui arnes;
    const std::vector<EventoTelemetria> eventos = {evento("Velto Marvo", "inicio_sesion", "", false),
                                                   evento("Velto Tabro", "abrir", "%s%n {} ##oculto", true)};
    const std::string log = seccion(arnes, {.eventos = eventos, .servidor_red_url = "http://srv:8080"});
    for (auto t : {"100% Local Offline", "• Desactivada (Modo Offline)", "Ir a Configuración de Red ->",
                   "— %s%n {} ##oculto", "LAN", "Con el modo Offline predeterminado"})
        EXPECT_TRUE(contiene(log, t)) << t;
    // With the network off these controls must be missing altogether, not just disabled.
    for (auto t : {"Actualizar equipos LAN", "Enviar pulso", "Enviar eventos locales"}) EXPECT_FALSE(contiene(log, t)) << t;
    // The session start has no detail: no dash after its action.
    EXPECT_FALSE(contiene(log, "inicio_sesion —"));
    EXPECT_FALSE(contiene(log, "inicio_sesion  —"));

    SolicitudesTelemetria p;
    SolicitudesTelemetria vistas;
    const EntradaVistaTelemetria e{.eventos = eventos};
    const auto ui = [&] {
        velto::en_ventana_completa([&] {
            p = mostrar_seccion_telemetria(e, prueba::paleta());
            // A click takes several frames, and p is replaced in each of them. The flag is
            // gathered with |= so that the frame with the request is not lost when a later one
            // returns false.
            vistas.ir_configuracion |= p.ir_configuracion;
        });
    };
    velto::prueba::Clicador clic(arnes, ui, velto::prueba::Barrido{4.0f, 2.0f, 30.0f, 6.0f});
    // Creates the section's scrolling window, which has to exist before its button's id can be
    // worked out.
    clic.cuadro();
    ImGuiWindow* w = velto::prueba::ventana_llamada("telemetria_desplazable");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clic.pulsar("telemetria_desplazable", velto::prueba::id_en(w, "Ir a Configuración de Red ->")));
    EXPECT_TRUE(vistas.ir_configuracion);
}

TEST(VistaTelemetria, RedEncendida) {
    velto::ResumenTelemetriaRed resumen;
    resumen.total_equipos = 3;
    resumen.total_eventos_red = 41;
    resumen.equipos = {{"PC-07", "2.1.0", "2026-03-05", "Velto Tabro", 12}};
    const velto::ResultadoResumenRed ok = resumen;
    // A reply without machines is different from no reply: the totals are still shown, as zero.
    const velto::ResultadoResumenRed vacio = velto::ResumenTelemetriaRed{};
    // The error holds a percent code to show that text from the network is drawn as it is and not
    // used as a format.
    const velto::ResultadoMensajeRed pulso = std::unexpected(std::string("Error al conectar con 'x': %s"));
    struct Caso {
        std::string_view nombre;
        EntradaVistaTelemetria entrada;
        std::vector<std::string_view> presentes, ausentes;
    };
    const Caso casos[] = {
        {"sin url",
         {.funciones_red_activas = true, .servidor_red_url = "  "},
         {"Configura la URL del servidor en Configuración.", "Local (Red disponible)"},
         {"Equipos reportados"}},
        {"url ftp",
         {.funciones_red_activas = true, .telemetria_red_activa = true, .servidor_red_url = "ftp://srv"},
         {"Configura la URL del servidor en Configuración.", "Local + Red LAN"},
         {}},
        {"resumen",
         {.funciones_red_activas = true, .servidor_red_url = "http://srv/", .ultimo_pulso = &pulso, .resumen_red = &ok},
         {"Equipos reportados en LAN: 3   |   Eventos recibidos por servidor: 41", "PC-07", "Último: Velto Tabro",
          "Eventos: 12", "Error al conectar con 'x': %s"},
         {"Configura la URL", "Uso global en red:"}},
        {"resumen vacío",
         {.funciones_red_activas = true, .servidor_red_url = "http://srv", .resumen_red = &vacio},
         {"Equipos reportados en LAN: 0"},
         {"Uso global en red:", "Último:"}},
    };
    for (const Caso& c : casos) {
        velto::ArnesImGui arnes;
        const std::string log = seccion(arnes, c.entrada);
        for (auto t : c.presentes) EXPECT_TRUE(contiene(log, t)) << c.nombre << ": " << t;
        for (auto t : c.ausentes) EXPECT_FALSE(contiene(log, t)) << c.nombre << ": " << t;
    }
}

// Ticking the box asks for network telemetry on; the mode card follows the application's
// state, so it changes from the next frame once the application applies the request.
TEST(VistaTelemetria, CasillaDeTelemetriaDeRed) {
    velto::ArnesImGui arnes;
    // Not const, and captured by reference: the drawing callback sees whatever the test changes in
    // it later.
    EntradaVistaTelemetria e{.funciones_red_activas = true, .servidor_red_url = "http://srv"};
    std::optional<bool> pedido;
    const auto ui = [&] {
        velto::en_ventana_completa([&] {
            const auto p = mostrar_seccion_telemetria(e, prueba::paleta());
            // Frames without a click carry no value and must not erase the one already stored.
            // Being optional, it can also tell a request to switch off from no request.
            if (p.telemetria_red) pedido = p.telemetria_red;
        });
    };
    velto::prueba::Clicador clic(arnes, ui, velto::prueba::Barrido{4.0f, 2.0f, 40.0f, 6.0f});
    clic.cuadro();
    ImGuiWindow* w = velto::prueba::ventana_llamada("telemetria_desplazable");
    ASSERT_NE(w, nullptr);
    const ImGuiID casilla =
        velto::prueba::id_en(w, "Enviar eventos locales al servidor LAN automáticamente (Telemetría Local + Red)");
    ASSERT_TRUE(clic.pulsar("telemetria_desplazable", casilla));
    ASSERT_EQ(pedido, std::optional<bool>(true));
    // The section has not changed its input: the request was returned, but the mode stays as
    // before until someone applies it.
    EXPECT_TRUE(contiene(seccion(arnes, e), "Local (Red disponible)"));
    // Does the application's part by copying the request into the state, and the next frame shows
    // the new mode.
    e.telemetria_red_activa = *pedido;
    EXPECT_TRUE(contiene(seccion(arnes, e), "Local + Red LAN"));
}

}  // namespace
}  // namespace marvo
