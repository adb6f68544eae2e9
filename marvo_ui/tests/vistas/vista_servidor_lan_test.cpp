/*
 * Draws the LAN server catalogue from results built by hand, with no server involved, and checks
 * the logged text and the counters kept in the view's state. The smaller cases go through
 * servidor, which starts from a new state and draws one frame. The large catalogue keeps one state
 * over several frames, because the stored row layout, the scrolling and the change to a smaller
 * catalogue are what it tests.
 */
#include "ui/vista_servidor_lan.hpp"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "vistas_prueba.hpp"

namespace marvo {
namespace {

using prueba::contiene;

TEST(VistaServidorLan, TamanosDeArchivo) {
    // Units go up by 1024: 1023 is the last size in bytes, and 1536 / 1024 gives 1.5 KB. KB has
    // one decimal, MB and GB two. GB is the largest unit, so the highest 64-bit value, just under
    // 2^64, divided by 2^30 rounds to 17179869184.00 GB.
    const std::pair<std::uint64_t, std::string_view> casos[] = {
        {0, "0 B"},           {1023, "1023 B"},           {1024, "1.0 KB"},
        {1536, "1.5 KB"},     {1048576, "1.00 MB"},       {5u * 1073741824ull / 2, "2.50 GB"},
        {~0ull, "17179869184.00 GB"},
    };
    for (auto [b, t] : casos) EXPECT_EQ(texto_tamano_bytes(b), t) << b;
}

// The state is local, so no layout from an earlier case can affect the next one.
std::string servidor(velto::ArnesImGui& arnes, const EntradaServidorLan& e) {
    EstadoVistaServidorLan estado;
    return prueba::textos_cuadro(arnes, [&] { mostrar_catalogo_servidor_lan(e, estado, prueba::paleta()); });
}

TEST(VistaServidorLan, PestanaServidor) {
    velto::EstadoServidorLan cat;
    cat.nombre_servidor = "Servidor Central";
    cat.version_suite_actual = "2.2.0";
    // Differs on purpose from the two packages in the list: the heading must say "2 elementos",
    // the number of packages actually held.
    cat.total_paquetes = 5;
    velto::PaqueteServidorLan a;
    a.nombre = "Velto Suite";
    a.version = "2.2.0";
    a.categoria = "suite";
    a.archivo = "suite.zip";
    a.tamano_bytes = 1536;
    a.fecha_subida = "2026-01-02";
    a.notas = "Notas %s%n";
    a.es_actualizacion_suite = true;
    // The spaces around the checksum must be trimmed. Left in, they would put two spaces after
    // "SHA-256:", which the catalogue case lists as absent.
    a.sha256 = " 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 ";
    velto::PaqueteServidorLan b = a;
    b.sha256 = {};
    b.nombre = "Plantillas";
    // Notes made of spaces, together with the empty checksum, give a row without its optional
    // lines.
    b.notas = "   ";
    b.es_actualizacion_suite = false;
    cat.paquetes = {a, b};
    velto::EstadoServidorLan sin_version = cat;
    // A blank version counts as none, and the whole "Servidor:" line is left out while the
    // packages are still shown.
    sin_version.version_suite_actual = "  ";
    velto::EstadoServidorLan vacio = cat;
    vacio.paquetes.clear();
    // The cases hold pointers to these results, so they need names and must live as long as the
    // table.
    const velto::ResultadoCatalogoRed r1 = cat, r2 = sin_version, r3 = vacio;
    const velto::ResultadoCatalogoRed fallo = std::unexpected(std::string("El servidor devolvió HTTP 500"));
    struct Caso {
        std::string_view nombre;
        EntradaServidorLan entrada;
        std::vector<std::string_view> presentes, ausentes;
    };
    const Caso casos[] = {
        {"desconectado", {false, "http://srv", &r1},
         {"Modo Offline o sin URL configurada. Activa Funciones de Red en Configuración.", "Configurar Red ->"},
         {"Servidor:", "Velto Suite", "Pulsa"}},
        {"url inválida", {true, "srv", nullptr}, {"Configurar Red ->"}, {"Pulsa"}},
        {"sin consultar", {true, "http://srv/version.json", nullptr},
         {"Conectado a: http://srv", "Actualizar catálogo", "Abrir portal web LAN", "Pulsa 'Actualizar catálogo'"},
         {"Configurar Red"}},
        {"catálogo", {true, "http://srv", &r1},
         {"Servidor: Servidor Central  |  Última versión de Suite publicada: v2.2.0  |  2 elementos", "Velto Suite",
          "v2.2.0", "[suite]", "Actualización oficial Suite Velto", "suite.zip • 1.5 KB • 2026-01-02", "Notas %s%n",
          "SHA-256: 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08", "Descargar"},
         {"SHA-256:  "}},
        {"sin versión", {true, "http://srv", &r2}, {"Velto Suite", "Plantillas"}, {"Servidor:"}},
        {"sin paquetes", {true, "http://srv", &r3}, {"El repositorio del servidor aún no tiene paquetes cargados."}, {}},
        {"fallo", {true, "http://srv", &fallo}, {"El servidor devolvió HTTP 500"}, {"Servidor:"}},
    };
    for (const Caso& c : casos) {
        velto::ArnesImGui arnes;
        const std::string log = servidor(arnes, c.entrada);
        for (auto t : c.presentes) EXPECT_TRUE(contiene(log, t)) << c.nombre << ": " << t;
        for (auto t : c.ausentes) EXPECT_FALSE(contiene(log, t)) << c.nombre << ": " << t;
    }
}

// A catalogue of 2,000 packages: a frame lays out the rows in view only, the list's end is
// reached by scrolling, and a small catalogue in its place keeps nothing of the large one's
// room.
TEST(VistaServidorLan, SoloLasFilasALaVista) {
    velto::EstadoServidorLan grande;
    for (int i = 0; i < 2000; ++i) {
        velto::PaqueteServidorLan p;
        p.nombre = "Paquete numero " + std::to_string(i);
        p.archivo = "p.zip";
        // Rows of every shape: with and without a checksum and notes.
        if (i % 2 == 0) p.sha256 = std::string(64, 'a');
        if (i % 3 == 0) p.notas = "Notas largas del paquete " + std::string(5000, 'x');
        grande.paquetes.push_back(std::move(p));
    }
    const velto::ResultadoCatalogoRed r = grande;
    const EntradaServidorLan entrada{true, "http://srv", &r};
    EstadoVistaServidorLan estado;
    velto::ArnesImGui arnes;
    const auto cuadro = [&] {
        return prueba::textos_cuadro(arnes, [&] {
            // The fixed height limits how many rows are in view, which is what the bound of 20
            // drawn rows relies on.
            ImGui::BeginChild("pestana", ImVec2(0.0f, 600.0f));
            mostrar_catalogo_servidor_lan(entrada, estado, prueba::paleta());
            ImGui::EndChild();
        });
    };
    cuadro();
    // The second frame is the one checked, after the first has given the windows their content
    // size.
    std::string log = cuadro();
    EXPECT_TRUE(contiene(log, "Paquete numero 0")) << log;
    EXPECT_FALSE(contiene(log, "Paquete numero 1999"));
    EXPECT_GT(estado.dibujados, 0u);
    EXPECT_LT(estado.dibujados, 20u);
    // A line too long for the row is cut, not wrapped.
    EXPECT_TRUE(contiene(log, "…"));
    for (ImGuiWindow* w : arnes.contexto()->Windows) {
        // The value is far beyond the end: ImGui limits it to the real maximum when the window is
        // next begun. The window is found by part of its name because a child's full name also
        // includes its parent's.
        if (std::string_view(w->Name).find("catalogo_lan") != std::string_view::npos) ImGui::SetScrollY(w, 1e9f);
    }
    cuadro();
    log = cuadro();
    EXPECT_TRUE(contiene(log, "Paquete numero 1999")) << log;
    EXPECT_FALSE(contiene(log, "Paquete numero 0\n"));
    EXPECT_LT(estado.dibujados, 20u);

    velto::EstadoServidorLan pequeno;
    pequeno.paquetes.assign(grande.paquetes.begin(), grande.paquetes.begin() + 3);
    const velto::ResultadoCatalogoRed r3 = pequeno;
    const EntradaServidorLan entrada3{true, "http://srv", &r3};
    // The state still holds the layout of the 2,000 rows and has to be told that the catalogue was
    // replaced.
    estado.invalidar();
    prueba::textos_cuadro(arnes, [&] { mostrar_catalogo_servidor_lan(entrada3, estado, prueba::paleta()); });
    EXPECT_EQ(estado.dibujados, 3u);
    // Capacity is checked and not size, since clearing a vector keeps its memory. The bound of 4
    // for inicios leaves space for one entry more than the three rows.
    EXPECT_LE(estado.formas.capacity(), 3u);
    EXPECT_LE(estado.inicios.capacity(), 4u);
}

}  // namespace
}  // namespace marvo
