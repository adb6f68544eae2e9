/*
 * Draws the packages panel over a temporary installation on disk and checks its texts, colours,
 * measures and requests. Instalacion holds the folders, the package state and the view state, and
 * its cuadro draws one frame with them. Tests change the selection, the source text or the files
 * between frames and look at the next frame, so what persists in the two states is tested too. The
 * click test draws the panel itself, and a few tests call the selection and folder functions
 * without drawing.
 */
#include "ui/vista_paquetes.hpp"

#include <gtest/gtest.h>

#include "clics_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "ui/miniaturas.hpp"
#include "velto_servicios/manifiesto.hpp"
#include "vistas_prueba.hpp"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using velto::prueba::carpeta_nueva;
using velto::prueba::escribir_archivo;

// Members are initialised in the order declared: raiz must stay above instalada and origen, which
// are built from it.
struct Instalacion {
    fs::path raiz = carpeta_nueva();
    fs::path instalada = raiz / "instalada";
    fs::path origen = raiz / "paquete";
    EntornoPaquetes entorno{std::nullopt, std::nullopt, false};
    EstadoPaquetes estado;
    EstadoVistaPaquetes vista;

    Instalacion() {
        fs::create_directories(instalada);
        fs::create_directories(origen);
        // A file with the right name is enough to be counted as installed, whatever it contains.
        // These two are the "2/9" the panel shows.
        escribir_archivo(instalada / "velto_marvo", "x");
        escribir_archivo(instalada / "velto_tabro", "x");
        estado.carpeta_instalada = instalada;
        // Comes last because it has to see both the folder path and the files in it. A test that
        // changes the installed folder later must refresh again.
        estado.refrescar();
    }
    // Adds files to the source without telling the view, so a test can see whether the view
    // notices them by its own search. Files from earlier calls stay, and the counts add up.
    void programas_en_origen(std::initializer_list<std::string_view> ids) {
        for (auto id : ids) escribir_archivo(origen / id, "x");
    }
    // The input is taken by value so that its pointer can be set to this object's entorno, which
    // outlives the frame. The panel runs inside the callback, so its requests are carried out
    // through p.
    SolicitudesPaquetes cuadro(velto::ArnesImGui& arnes, EntradaVistaPaquetes entrada, std::string* log = nullptr) {
        entrada.entorno = &entorno;
        SolicitudesPaquetes p;
        const std::string texto = prueba::textos_cuadro(arnes, [&] { p = dibujar_panel_paquetes(estado, vista, entrada, prueba::paleta()); });
        if (log != nullptr) *log = texto;
        return p;
    }
};

using prueba::contiene;

TEST(VistaPaquetes, SinOrigenAvisaYSinCambiosNoAplica) {
    Instalacion i;
    velto::ArnesImGui arnes(ImVec2(1280.0f, 1400.0f));
    std::string log;
    i.cuadro(arnes, {}, &log);
    EXPECT_TRUE(contiene(log, "Sin ejecutables en origen (necesario para agregar nuevos módulos)"));
    EXPECT_TRUE(contiene(log, "Sin cambios pendientes en la selección actual."));
    EXPECT_TRUE(contiene(log, "Programas de la Suite (2/9 instalados)"));
    EXPECT_TRUE(prueba::hay_color(arnes.datos_dibujo(), prueba::paleta().ambar.u32()));

    // The apply button's white label is drawn faded while nothing changes, whole once
    // something does.
    const ImU32 blanco = IM_COL32(255, 255, 255, 255);
    // Opaque white stands for the enabled label: while faded, its colour has a different value and
    // this exact one is missing from the frame.
    EXPECT_FALSE(prueba::hay_color(arnes.datos_dibujo(), blanco));
    i.estado.seleccion.docs = true;
    i.cuadro(arnes, {}, &log);
    EXPECT_TRUE(prueba::hay_color(arnes.datos_dibujo(), blanco));
}

TEST(VistaPaquetes, MarcarUnProgramaPintaSuBordeYSumaUno) {
    Instalacion i;
    velto::ArnesImGui arnes(ImVec2(1280.0f, 1400.0f));
    // Repeats the steps that give the border its colour: the module's colour, dimmed to 0.65, then
    // converted to straight alpha. The search is for an exact value, so a change to the panel's
    // factor must be made here as well.
    const ImU32 borde = a_alfa_directo(velto::multiplicar_gamma(velto::color_modulo(velto::TipoModuloSuite::Rivel), 0.65f)).u32();
    std::string log;
    i.cuadro(arnes, {}, &log);
    EXPECT_FALSE(prueba::hay_color(arnes.datos_dibujo(), borde));
    // Position 3 of the selection belongs to Rivel, the module whose colour was taken above. A
    // different order of modules would break this pairing.
    i.estado.seleccion.modulos[3] = true;
    i.cuadro(arnes, {}, &log);
    EXPECT_TRUE(prueba::hay_color(arnes.datos_dibujo(), borde));
    EXPECT_TRUE(contiene(log, "Cambios pendientes: +1 a instalar, -0 a retirar"));
    // Unticking brings the count back to nothing, so pending changes are the difference from what
    // is installed and not a tally of clicks.
    i.estado.seleccion.modulos[3] = false;
    i.cuadro(arnes, {}, &log);
    EXPECT_TRUE(contiene(log, "Sin cambios pendientes en la selección actual."));
}

TEST(VistaPaquetes, NombresEIdiomas) {
    struct Caso {
        bool red, ingles;
        std::vector<std::string_view> presentes, ausentes;
    };
    // With network functions on, the name gains a plus sign. "Velto Sulko" is also found inside
    // "Velto Sulko+", so the second case must list the longer name as absent. The English case
    // shows that the texts of the interface change language while log entries and messages stay as
    // they were stored.
    const Caso casos[] = {
        {true, false, {"Velto Sulko+", "Aplicar cambios ahora"}, {"Apply changes now"}},
        {false, false, {"Velto Sulko", "Instalado", "No instalado"}, {"Velto Sulko+"}},
        {false, true, {"Apply changes now", "Installed", "+ Instalado Velto Rivel (velto_rivel).", "Cambios aplicados: %s%n"},
         {"Aplicar cambios ahora"}},
    };
    for (const Caso& c : casos) {
        Instalacion i;
        i.estado.mensaje = MensajePaquetes{true, "Cambios aplicados: %s%n"};
        i.estado.registro = {"+ Instalado Velto Rivel (velto_rivel)."};
        velto::ArnesImGui arnes(ImVec2(1280.0f, 1600.0f));
        std::string log;
        i.cuadro(arnes, {.ingles = c.ingles, .funciones_red_activas = c.red}, &log);
        for (auto t : c.presentes) EXPECT_TRUE(contiene(log, t)) << t;
        for (auto t : c.ausentes) EXPECT_FALSE(contiene(log, t)) << t;
    }
}

TEST(VistaPaquetes, SelectorCanceladoNoCambiaNada) {
    Instalacion i;
    i.estado.texto_origen = "/antes";
    // An empty result is a cancelled dialog: the text typed before has to survive it.
    aplicar_carpeta_paquete(i.estado, std::nullopt);
    EXPECT_EQ(i.estado.texto_origen, "/antes");
    aplicar_carpeta_paquete(i.estado, i.origen);
    EXPECT_EQ(i.estado.texto_origen, i.origen.string());
    const auto d = peticion_carpeta_paquete(false);
    EXPECT_EQ(d.tipo, velto::TipoDialogo::Carpeta);
    EXPECT_EQ(d.titulo, "Elegir carpeta del paquete Suite Velto (bin/ o ZIP)");
    EXPECT_EQ(peticion_carpeta_paquete(true).titulo, "Select Suite Velto package folder (bin/ or unzipped)");

    // Through the file-dialog interface: a cancel, then a folder.
    velto::DialogosFalsos dialogos;
    // The answers are handed out in order, one for each request: the cancel first, then a folder
    // with a space in its name.
    dialogos.respuestas = {std::nullopt, i.raiz / "otro paquete"};
    for (const char* esperado : {"/antes", "otro paquete"}) {
        ASSERT_TRUE(dialogos.pedir(peticion_carpeta_paquete(false)));
        const auto r = dialogos.tomar_resultado();
        ASSERT_TRUE(r.has_value());
        // Set again in both rounds, so the cancel has a known text to keep and the folder has one
        // to replace.
        i.estado.texto_origen = "/antes";
        aplicar_carpeta_paquete(i.estado, r->ruta);
        EXPECT_TRUE(i.estado.texto_origen.ends_with(esperado)) << i.estado.texto_origen;
    }
}

// The source is searched again only when its text changes, an action runs or a second
// has passed; the count shows the folder "Aplicar" copies from.
TEST(VistaPaquetes, BusquedaDelOrigenGuardada) {
    Instalacion i;
    i.programas_en_origen({"velto_rivel", "velto_vanta"});
    // The spaces around the path must not keep the folder from being found.
    i.estado.texto_origen = " " + i.origen.string() + " ";
    velto::ArnesImGui arnes(ImVec2(1280.0f, 1400.0f));
    std::string log;
    // The time is passed in with the input, so the test can move past the one-second limit without
    // waiting.
    i.cuadro(arnes, {.ahora = 10.0}, &log);
    EXPECT_TRUE(contiene(log, "2/9 ejecutables disponibles en origen"));
    EXPECT_TRUE(contiene(log, i.origen.string()));

    i.programas_en_origen({"velto_dossa"});
    struct Paso {
        std::function<void()> antes;
        double ahora;
        int cuenta;
    };
    // The search at 10.0 found 2 programs, and a third was added after it. At 10.5 the stored
    // count stands; at 11.1 more than a second has passed and it becomes 3. The file added at 11.2
    // shows up at 11.3, when the added slash changes the text. The one added at 11.4 shows up at
    // 11.5 through invalidar. The steps depend on each other, so their order and times cannot be
    // changed singly.
    const Paso pasos[] = {
        {[] {}, 10.5, 2},
        {[] {}, 11.1, 3},
        {[&] { i.programas_en_origen({"velto_cotra"}); }, 11.2, 3},
        {[&] { i.estado.texto_origen = i.origen.string() + "/"; }, 11.3, 4},
        {[&] { i.programas_en_origen({"velto_ferzo"}); }, 11.4, 4},
        {[&] { i.vista.invalidar(); }, 11.5, 5},
    };
    for (const Paso& p : pasos) {
        p.antes();
        i.cuadro(arnes, {.ahora = p.ahora});
        EXPECT_EQ(i.vista.ejecutables, p.cuenta) << p.ahora;
    }
}

// At the width the window gives the section, the source line's count and folder move to
// the next line instead of running past the card's edge.
TEST(VistaPaquetes, LineaDelOrigenNoPasaDelBorde) {
    struct Caso {
        bool ingles;
        bool con_origen;
    };
    // Both languages are tried with and without a source, since the texts on the line and their
    // widths differ in the four cases.
    const Caso casos[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Caso& c : casos) {
        Instalacion i;
        if (c.con_origen) {
            i.programas_en_origen({"velto_rivel"});
            i.estado.texto_origen = i.origen.string();
        }
        velto::ArnesImGui arnes(ImVec2(1050.0f, 1400.0f));
        std::string log;
        i.cuadro(arnes, {.ingles = c.ingles}, &log);
        EXPECT_TRUE(contiene(log, c.con_origen ? "1/9" : "(")) << log;
        // Takes the rightmost vertex of all draw lists, so lines and backgrounds count as well as
        // text.
        float derecha = 0.0f;
        const ImDrawData* datos = arnes.datos_dibujo();
        for (int l = 0; l < datos->CmdListsCount; ++l)
            for (const ImDrawVert& v : datos->CmdLists[l]->VtxBuffer) derecha = std::max(derecha, v.pos.x);
        // The window's own outline reaches one point past its edge.
        EXPECT_LE(derecha, 1051.0f) << c.ingles << " " << c.con_origen;
    }
}

// The installer's modify wizard is offered only for a recognised installation: on any other
// folder a click on its button asks for nothing (the installer would refuse the folder).
TEST(VistaPaquetes, AsistenteSoloEnUnaInstalacion) {
    for (const bool instalacion : {false, true}) {
        SCOPED_TRACE(instalacion);
        Instalacion i;
        if (instalacion) {
            velto::ManifiestoInstalacion m;
            m.carpeta = i.instalada.string();
            ASSERT_TRUE(velto::escribir_manifiesto(m));
        }
        // The constructor refreshed the state before the manifest was written, so without this
        // call the folder would still count as not recognised.
        i.estado.refrescar();
        EXPECT_EQ(i.estado.no_reconocida.has_value(), !instalacion);
        velto::ArnesImGui arnes;
        SolicitudesPaquetes p;
        const EntradaVistaPaquetes entrada{.entorno = &i.entorno};
        velto::prueba::Clicador clic(arnes, [&] {
            velto::en_ventana_completa([&] {
                const SolicitudesPaquetes s = dibujar_panel_paquetes(i.estado, i.vista, entrada, prueba::paleta());
                // The request comes back in the frame of the click, and frames drawn after it
                // return a new, empty result. Storing just the one that asks keeps it from being
                // overwritten.
                if (s.asistente) p = s;
            });
        }, velto::prueba::Barrido{4.0f, 2.0f, 12.0f, 6.0f});
        clic.cuadro();
        ImGuiWindow* w = velto::prueba::ventana_llamada("##arnes");
        ASSERT_NE(w, nullptr);
        const ImGuiID boton =
            velto::prueba::id_en(w, "Asistente (accesos directos y tipos de archivo)", {"vista_paquetes"});
        // The click has to land in both cases: the button is there for an unrecognised folder too,
        // and the difference lies in the request.
        ASSERT_TRUE(clic.pulsar("##arnes", boton));
        EXPECT_EQ(p.asistente, instalacion);
    }
}

TEST(VistaPaquetes, SeleccionesDeLosBotones) {
    Instalacion i;
    marcar_suite_completa(i.estado);
    // Two of the nine programs are already installed, which leaves seven to add. The count of nine
    // therefore includes selections besides the programs.
    EXPECT_EQ(cambios_pendientes(i.estado), (CambiosPendientes{9, 0}));
    restablecer_seleccion(i.estado);
    EXPECT_EQ(cambios_pendientes(i.estado), (CambiosPendientes{0, 0}));
    // Resetting goes back to what is installed and not to an empty selection, so an installed
    // program stays ticked.
    EXPECT_TRUE(i.estado.seleccion.modulos[0]);
}

}  // namespace
}  // namespace marvo
