// The chrome clicked headless: every control of the title bar, the tab row, the toolbar,
// the zoom bar, the script tab and the function catalogue is found on screen and does what
// it offers; disabled controls cannot be reached.
#include <imgui.h>

#include <functional>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "rivel_ui/comandos_cromo.hpp"
#include "ui/listas_eleccion.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"
#include "velto_ui_common/teclas.hpp"

namespace rivel_ui::prueba {
namespace {

using velto::prueba::id_en;
using velto::prueba::Tramo;

// The window's name is used both to draw it and to look it up. Widget ids are derived from the
// window, so both sides must use this one constant.
constexpr const char* kVentanaCromo = "Cromo de prueba";

// Fixture for driving the bars by real clicks. `lista` builds the app, `vista` wraps drawing code
// in a window, `clicador` joins that to the harness, and the id helpers name the widget to click.
// `lista` has to run before the first frame, because the drawing code dereferences `app`.
class RivelBarras : public EntornoRivel {
protected:
    // The sales table and a saved flow of three steps, the first selected.
    AppFlujos& lista() {
        // The flow is written to disk and opened from there, so the saving row has a file behind
        // it.
        AppFlujos& a = crear(escribir_vrvl("ventas.vrvl", "Ventas", 3).string());
        a.tabla_entrada = ventas();
        // Splash and welcome are off so that the rows begin on the plain chrome; the row that
        // needs the welcome turns it on itself.
        a.splash.activo = false;
        a.mostrar_bienvenida = false;
        // With no selection, "Hasta selección" and "Desconectar" are drawn disabled, so a step
        // must be selected for their clicks to work.
        a.nodo_seleccionado = a.flujo.nodos[0].id;
        return a;
    }
    // Draws `contenido` in a window of its own at the top of the screen.
    std::function<void()> vista(std::function<void(AppFlujos&, const velto::PaletaSuite&)> contenido,
                                float alto = 150.0f) {
        // `contenido` and `alto` are captured by value because the returned function outlives this
        // call. `app` is reached through `this` in each frame, so the frame draws the app the
        // fixture holds at that moment.
        return [this, contenido, alto] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(1280.0f, alto));
            // No decoration means no title bar or scrollbars of ImGui's own taking space from the
            // bars, and no saved settings means an earlier position or size is not restored over
            // the one set above.
            ImGui::Begin(kVentanaCromo, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            // The palette is worked out again in each frame, so a theme switched by a click shows
            // in the next one.
            contenido(*app, velto::PaletaSuite::para_tema(app->config->tema));
            // ImGui requires `End` after every `Begin`, whatever `Begin` returned.
            ImGui::End();
        };
    }
    // `alto` has to leave room for the content, since the window does not scroll: the tests pass
    // 60 for the zoom bar, 500 for the catalogue and 600 for the script tab.
    velto::prueba::Clicador clicador(std::function<void(AppFlujos&, const velto::PaletaSuite&)> contenido,
                                     float alto = 150.0f) {
        return velto::prueba::Clicador(arnes, vista(std::move(contenido), alto),
                                       velto::prueba::Barrido{4.0f, 3.0f, 12.0f, 7.0f});
    }
    // Draws the title bar and the toolbar together. Each drawing function returns its requests and
    // the app applies them; the title bar's are applied before the toolbar is drawn, so the
    // toolbar already sees their effect in the same frame.
    velto::prueba::Clicador cromo() {
        return clicador([this](AppFlujos& a, const velto::PaletaSuite& p) {
            a.aplicar_solicitudes_barra_titulo(mostrar_barra_titulo(a, arnes.ventana, p), arnes.ventana);
            a.aplicar_solicitudes_barra_herramientas(mostrar_barra_herramientas(a, p));
            // The harness forgets the close request once the frame ends.
            cierre_pedido |= arnes.ventana.cierre_solicitado;
        });
    }
    // ImGui knows the window only once it has been drawn, which is why the tests run one `cuadro`
    // before they ask for any id.
    static const ImGuiWindow* ventana() { return velto::prueba::ventana_llamada(kVentanaCromo); }
    // `bajo` lists the id scopes between the window and the widget, outermost first: `id("cerrar",
    // {"botones_ventana"})` is the label "cerrar" inside the scope "botones_ventana".
    static ImGuiID id(const char* etiqueta, std::initializer_list<Tramo> bajo = {}) {
        return id_en(ventana(), etiqueta, bajo);
    }
    // Icon buttons share one label and are told apart by icon number and tooltip. The tooltip is
    // thus part of the id: icon 20 has one id while it offers the light theme and another while it
    // offers the dark one.
    static ImGuiID icono(int n, const char* ayuda) { return id("##boton_solo_icono", {n, ayuda}); }
    // The label is shared here too, and the visible text is the scope, so rewording a button
    // changes its id.
    static ImGuiID con_texto(const char* etiqueta) { return id("##boton_icono_texto", {etiqueta}); }
    // Without `valor` one command of the type is enough; with it the command must also carry that
    // value, which separates maximizing (true) from restoring (false).
    bool pidio(velto::ComandoVentana::Tipo tipo, std::optional<bool> valor = std::nullopt) const {
        for (const velto::ComandoVentana& c : arnes.ventana.comandos)
            if (c.tipo == tipo && (!valor || c.valor == *valor)) return true;
        return false;
    }
    // As wide as the window `vista` draws, so the bars span the whole screen.
    velto::ArnesImGui arnes{ImVec2(1280.0f, 800.0f)};
    // Gathered with `|=` across frames, so a request seen in one frame is still known when the row
    // is checked.
    bool cierre_pedido = false;
};

// The entries of a popup the last click opened.
const ImGuiWindow* popup() {
    // This reads the context directly because the open popup stack is not part of ImGui's public
    // interface.
    ImGuiContext& g = *GImGui;
    // The last entry is the innermost popup. Its window is null until the popup is first drawn, so
    // a test draws one more frame after the click before using this.
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
}

// One row of the table: `preparar` changes the app before its first frame, `control` names the
// widget and `comprobar` looks at the result right after the click. `control` is a function, not a
// stored id, because the id can be computed only once the window exists.
struct CasoControl {
    const char* nombre;
    std::function<void(AppFlujos&)> preparar;
    std::function<ImGuiID()> control;
    std::function<void(AppFlujos&)> comprobar;
};

TEST_F(RivelBarras, CadaControlDeLasBarrasHaceLoQueOfrece) {
    // Builds a check that a job with this title has started. It must run before the job is waited
    // for, and its `ASSERT_TRUE` leaves only the lambda, just in time to avoid reading the title
    // of a job that is not there.
    auto trabajo = [](const char* titulo) {
        return [titulo](AppFlujos& a) {
            ASSERT_TRUE(a.trabajo);
            EXPECT_EQ(a.trabajo->estado.titulo, titulo);
        };
    };
    // For rows whose control already works in the state `lista` leaves.
    auto nada = [](AppFlujos&) {};
    // Rows that open a file dialog each expect exactly one request, so the count must start from
    // zero with each new app. The zoom rows start within one step of a limit, such as 0.4 or 1.95,
    // so that a single click has to stop at the limit.
    const std::vector<CasoControl> casos = {
        {"abrir", nada, [] { return icono(1, "Abrir .vrvl, .vrcp, .vtbr o CSV/Excel (Ctrl+O)"); },
         [this](AppFlujos&) { EXPECT_EQ(dialogos->peticiones.size(), 1u); }},
        {"guardar", [](AppFlujos& a) { a.modificado = true; }, [] { return icono(2, "Guardar flujo .vrvl (Ctrl+S)"); },
         [](AppFlujos& a) { EXPECT_EQ(a.mensaje_estado, "Flujo .vrvl guardado."); }},
        {"ejecutar", nada, [] { return icono(39, "Ejecutar flujo completo (F5)"); }, trabajo("Ejecutando 'Ventas'")},
        {"hasta", nada, [] { return icono(40, "Ejecutar hasta nodo seleccionado (F10)"); },
         trabajo("Ejecutando 'Ventas'")},
        {"tema", nada, [] { return icono(20, "Cambiar a tema claro"); },
         [](AppFlujos& a) { EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro); }},
        {"tema oscuro", [](AppFlujos& a) { a.config->tema = velto::TemaSuite::Claro; },
         [] { return icono(20, "Cambiar a tema oscuro"); },
         [](AppFlujos& a) { EXPECT_EQ(a.config->tema, velto::TemaSuite::Oscuro); }},
        // The test's program folder holds no help program: the launcher's own message.
        {"ayuda", nada, [] { return icono(47, "Centro de Ayuda y Guías Prácticas en Velto Marvo (F1)"); },
         [](AppFlujos& a) {
             EXPECT_TRUE(a.mensaje_estado.starts_with("No se pudo abrir la ayuda en Velto Marvo")) << a.mensaje_estado;
         }},
        {"atajos", nada, [] { return icono(21, "Ver atajos de teclado"); },
         [](AppFlujos& a) { EXPECT_TRUE(a.mostrar_atajos); }},
        {"vanta", nada, [] { return con_texto("Velto Vanta"); }, trabajo("Abriendo Velto Vanta")},
        {"tabro", nada, [] { return con_texto("Velto Tabro"); }, trabajo("Abriendo Velto Tabro")},
        {"cerrar", nada, [] { return id("cerrar", {"botones_ventana"}); },
         [this](AppFlujos&) { EXPECT_TRUE(cierre_pedido); }},
        {"maximizar", nada, [] { return id("maximizar", {"botones_ventana"}); },
         [this](AppFlujos&) { EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Maximizar, true)); }},
        {"restaurar", [this](AppFlujos&) { arnes.ventana.maximizada = true; },
         [] { return id("maximizar", {"botones_ventana"}); },
         [this](AppFlujos&) { EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Maximizar, false)); }},
        {"minimizar", nada, [] { return id("minimizar", {"botones_ventana"}); },
         [this](AppFlujos&) { EXPECT_TRUE(pidio(velto::ComandoVentana::Tipo::Minimizar)); }},
        // The tab row.
        {"pestana script", [](AppFlujos& a) { a.texto_script = "viejo"; }, [] { return con_texto("Editor Script"); },
         [](AppFlujos& a) {
             // The script was not marked as edited, so entering its tab replaces "viejo" with the
             // text generated from the diagram.
             EXPECT_EQ(a.pestana, Pestana::Script);
             EXPECT_NE(a.texto_script, "viejo");
         }},
        {"pestana laboratorio", [](AppFlujos& a) { a.mostrar_bienvenida = true; },
         [] { return con_texto("Laboratorio fx"); },
         [](AppFlujos& a) {
             // Choosing a tab must also take down the welcome, which was put up for this row.
             EXPECT_EQ(a.pestana, Pestana::Laboratorio);
             EXPECT_FALSE(a.mostrar_bienvenida);
         }},
        {"pestana lotes", nada, [] { return con_texto("Lotes (Batch)"); },
         [](AppFlujos& a) { EXPECT_EQ(a.pestana, Pestana::Lotes); }},
        {"pestana programador", nada, [] { return con_texto("Programador y Reportes"); },
         [](AppFlujos& a) { EXPECT_EQ(a.pestana, Pestana::Programador); }},
        {"pestana diagrama", [](AppFlujos& a) { a.pestana = Pestana::Lotes; },
         [] { return con_texto("Diagrama Visual"); }, [](AppFlujos& a) { EXPECT_EQ(a.pestana, Pestana::Diagrama); }},
        {"exportar receta", nada, [] { return id("Exportar .vrcp"); },
         [this](AppFlujos&) { EXPECT_EQ(dialogos->peticiones.size(), 1u); }},
        {"guardar como", nada, [] { return id("Guardar .vrvl..."); },
         [this](AppFlujos&) { EXPECT_EQ(dialogos->peticiones.size(), 1u); }},
        // The toolbar.
        {"ejecutar todo", nada, [] { return con_texto("Ejecutar Todo (F5)"); }, trabajo("Ejecutando 'Ventas'")},
        {"hasta seleccion", nada, [] { return con_texto("Hasta selección (F10)"); }, trabajo("Ejecutando 'Ventas'")},
        {"organizar",
         [](AppFlujos& a) {
             // A place far from the start of the canvas, so that a layout which really ran is seen
             // as a changed x.
             a.flujo.nodos[0].pos_visual = {900.0f, 900.0f};
         },
         [] { return con_texto("Auto-organizar"); },
         [](AppFlujos& a) {
             EXPECT_NE(a.flujo.nodos[0].pos_visual.x, 900.0f);
             // Arranging moves cards only and does not count as an edit; the loop cleared the mark
             // before the click.
             EXPECT_FALSE(a.modificado);
         }},
        {"conectar", nada, [] { return id("Conectar auto."); },
         [](AppFlujos& a) { EXPECT_EQ(a.mensaje_estado, "Flujo conectado automáticamente (3 conexiones)."); }},
        {"desconectar", nada, [] { return id("Desconectar"); },
         [](AppFlujos& a) { EXPECT_EQ(a.flujo.conexiones.size(), 1u); }},
        {"cancelar conexion",
         [](AppFlujos& a) {
             // Set by hand in place of a click on a port, because the cancel button is drawn only
             // while a connection is pending.
             a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
         },
         [] { return id("Cancelar##conexion"); },
         [](AppFlujos& a) { EXPECT_EQ(a.mensaje_estado, "Conexión cancelada."); }},
        {"cargar", nada, [] { return con_texto("Cargar datos / receta"); },
         [this](AppFlujos&) { EXPECT_EQ(dialogos->peticiones.size(), 1u); }},
        {"demo", nada, [] { return con_texto("Demo completo"); },
         [](AppFlujos& a) { EXPECT_NE(a.flujo.nombre, "Ventas"); }},
        {"alejar", [](AppFlujos& a) { a.zoom = 0.4f; }, [] { return id("\xE2\x88\x92##zoom_menos"); },
         [](AppFlujos& a) { EXPECT_EQ(a.zoom, kZoomMinimo); }},
        {"acercar", [](AppFlujos& a) { a.zoom = 1.95f; }, [] { return id("+##zoom_mas"); },
         [](AppFlujos& a) { EXPECT_EQ(a.zoom, kZoomMaximo); }},
        {"zoom 100", [](AppFlujos& a) { a.zoom = 1.15f; }, [] { return id("115%##zoom_100"); },
         [](AppFlujos& a) { EXPECT_EQ(a.zoom, 1.0f); }},
        {"encuadrar", nada, [] { return id("Encuadrar"); }, [](AppFlujos& a) { EXPECT_TRUE(a.encuadrar_pendiente); }},
        {"ampliar", nada, [] { return con_texto("Ampliar"); },
         [](AppFlujos& a) {
             EXPECT_TRUE(a.ampliar);
             // The negated "or" demands that all three panels are hidden; one still showing fails
             // it.
             EXPECT_FALSE(a.mostrar_pasos || a.mostrar_inspector || a.mostrar_previa);
         }},
        {"paneles", [](AppFlujos& a) { alternar_ampliar(a); }, [] { return con_texto("Paneles"); },
         [](AppFlujos& a) { EXPECT_TRUE(a.mostrar_pasos && a.mostrar_inspector && a.mostrar_previa); }},
        {"inspector", nada, [] { return con_texto("Inspector"); },
         [](AppFlujos& a) { EXPECT_FALSE(a.mostrar_inspector); }},
        {"previa", nada, [] { return con_texto("Previa / Consola"); },
         [](AppFlujos& a) { EXPECT_FALSE(a.mostrar_previa); }},
        {"pasos", [](AppFlujos& a) { a.pestana = Pestana::Script; }, [] { return con_texto("Pasos"); },
         [](AppFlujos& a) { EXPECT_FALSE(a.mostrar_pasos); }},
    };
    // Each row gets a new app, so no row depends on what an earlier one clicked.
    for (const CasoControl& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The reference is good for this turn only, since the next `lista` replaces the app.
        AppFlujos& a = lista();
        // Cleared before `preparar`, not after, so that the saving row can still mark the flow as
        // modified.
        a.modificado = false;
        c.preparar(a);
        auto clic = cromo();
        // This frame creates the window and lays out the controls in the prepared state; the id on
        // the next line depends on it.
        clic.cuadro();
        // A control that is not found ends the whole test here, and `SCOPED_TRACE` tells which row
        // it was.
        ASSERT_TRUE(clic.pulsar(kVentanaCromo, c.control()));
        c.comprobar(a);
        // The job must finish before the next turn replaces the app it belongs to. Rows that
        // started none pass through here as well.
        esperar_trabajo(a);
    }
}

// A disabled control is drawn but a click on it does nothing; a control not offered is not
// drawn at all.
TEST_F(RivelBarras, LoDeshabilitadoNoHaceNadaYLoQueNoSeOfreceNoEsta) {
    // `dibujado` separates the two ways of being out of reach: true for a control that is on
    // screen but disabled, false for one that must not be found at all.
    struct Inerte {
        const char* nombre;
        std::function<void(AppFlujos&)> preparar;
        std::function<ImGuiID()> control;
        bool dibujado;
    };
    // Takes away the table `lista` loaded, so there is nothing to run, export or open elsewhere.
    auto sin_datos = [](AppFlujos& a) { a.tabla_entrada.reset(); };
    auto sin_seleccion = [](AppFlujos& a) { a.nodo_seleccionado.reset(); };
    // The last row gives the workbook a single sheet: with nothing to choose between, the selector
    // is left out. The menu test below uses three sheets and finds it.
    const std::vector<Inerte> casos = {
        {"sin datos: ejecutar", sin_datos, [] { return icono(39, "Ejecutar flujo completo (F5)"); }, true},
        {"sin datos: hasta", sin_datos, [] { return icono(40, "Ejecutar hasta nodo seleccionado (F10)"); }, true},
        {"sin datos: ejecutar todo", sin_datos, [] { return con_texto("Ejecutar Todo (F5)"); }, true},
        {"sin datos: exportar resultado", sin_datos, [] { return id("Exportar resultado"); }, true},
        {"sin datos: Vanta", sin_datos, [] { return con_texto("Velto Vanta"); }, false},
        {"sin datos: Tabro", sin_datos, [] { return con_texto("Velto Tabro"); }, false},
        {"sin selección: hasta", sin_seleccion, [] { return con_texto("Hasta selección (F10)"); }, true},
        {"sin selección: desconectar", sin_seleccion, [] { return id("Desconectar"); }, true},
        {"flujo vacío", [](AppFlujos& a) { a.flujo.nodos.clear(); }, [] { return id("Conectar auto."); }, true},
        {"fuera del diagrama: ampliar", [](AppFlujos& a) { a.pestana = Pestana::Script; },
         [] { return con_texto("Ampliar"); }, false},
        {"fuera del diagrama: zoom", [](AppFlujos& a) { a.pestana = Pestana::Lotes; }, [] { return id("Encuadrar"); },
         false},
        {"sin conexión pendiente", [](AppFlujos&) {}, [] { return id("Cancelar##conexion"); }, false},
        {"un libro de una hoja", [](AppFlujos& a) { a.hojas_libro = {"Unica"}; },
         [] { return id("##rivel_hoja_libro"); }, false},
    };
    for (const Inerte& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppFlujos& a = lista();
        c.preparar(a);
        // Status and connection count are taken after `preparar`, so the comparison shows only
        // what the click did.
        const std::string estado = a.mensaje_estado;
        const std::size_t conexiones = a.flujo.conexiones.size();
        auto clic = cromo();
        clic.cuadro();
        // An id is a hash and can be computed for a widget that was never drawn, so its absence is
        // tested by searching the screen for it.
        if (!c.dibujado) {
            EXPECT_FALSE(clic.buscar(kVentanaCromo, c.control()));
            continue;
        }
        // The press has to land on the disabled control; otherwise the checks below would pass
        // without having tested it.
        ASSERT_TRUE(clic.pulsar(kVentanaCromo, c.control()));
        // One more frame lets a popup opened by the click get its window, without which `popup`
        // would return null and hide it.
        clic.cuadro();
        EXPECT_FALSE(a.trabajo);
        // Matters for "Exportar resultado", which opens a menu when it is enabled.
        EXPECT_FALSE(popup());
        EXPECT_EQ(a.mensaje_estado, estado);
        // Matters for "Desconectar" and "Conectar auto.", whose effect would show in the
        // connections.
        EXPECT_EQ(a.flujo.conexiones.size(), conexiones);
    }
}

TEST_F(RivelBarras, UnSeleccionadoQueNoExisteEjecutaElFlujoEntero) {
    AppFlujos& a = lista();
    // An id that belongs to no step, as opposed to no selection at all.
    a.nodo_seleccionado = "no-existe";
    auto clic = cromo();
    clic.cuadro();
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, con_texto("Hasta selección (F10)")));
    esperar_trabajo(a);
    // The empty optional stands for a run with no step to stop at.
    EXPECT_FALSE(a.ultima_ejecucion_hasta);
    a.nodo_seleccionado = a.flujo.nodos[1].id;
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, icono(40, "Ejecutar hasta nodo seleccionado (F10)")));
    esperar_trabajo(a);
    // The value is the zero-based position of the step: `nodos[1]` was selected, so the run stops
    // at 1.
    EXPECT_EQ(a.ultima_ejecucion_hasta, 1u);
}

TEST_F(RivelBarras, MenuExportarResultadoYSelectorDeHoja) {
    // Both entries must lead to the file dialog, each starting from a new app and a closed menu.
    for (const char* entrada : {"CSV limpio (.csv)...", "Excel (.xlsx)..."}) {
        lista();
        auto clic = cromo();
        clic.cuadro();
        ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("Exportar resultado")));
        // The menu opened by the click gets its window in this frame.
        clic.cuadro();
        ASSERT_TRUE(popup());
        // The window is given as the function `popup`, not by name, and the entry's id is computed
        // from that same window.
        ASSERT_TRUE(clic.pulsar(popup, id_en(popup(), entrada)));
        EXPECT_EQ(dialogos->peticiones.size(), 1u);
        // The menu is looked at again a frame later, when the choice has closed it.
        clic.cuadro();
        EXPECT_FALSE(popup());
    }
    // Without a data path there is no workbook to read the sheet from, so the same choice starts
    // no job.
    for (const bool con_libro : {true, false}) {
        AppFlujos& a = lista();
        a.hojas_libro = {"Enero", "Febrero", "Marzo"};
        a.hoja_actual = "Febrero";
        if (con_libro) a.ruta_datos = raiz / "libro.xlsx";
        auto clic = cromo();
        clic.cuadro();
        ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("##rivel_hoja_libro")));
        clic.cuadro();
        ASSERT_TRUE(popup());
        // Entries share the label "##texto" and are scoped by position: 2 is "Marzo", which
        // differs from the current "Febrero", so the choice is a real change.
        ASSERT_TRUE(clic.pulsar(popup, id_en(popup(), "##texto", {2})));
        // An assertion, not an expectation, because the title is read through `a.trabajo` just
        // below.
        ASSERT_EQ(static_cast<bool>(a.trabajo), con_libro);
        if (con_libro) {
            EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo 'libro.xlsx'");
        }
        esperar_trabajo(a);
    }
}

TEST_F(RivelBarras, EscribirElNombreDelFlujoLoMarca) {
    AppFlujos& a = lista();
    auto clic = cromo();
    clic.cuadro();
    // Typing in the name field renames the flow and marks it.
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("##rivel_nombre_flujo")));
    // The click gave the field the focus; the character waits in the harness until the next frame
    // hands it to ImGui.
    arnes.caracter('X');
    clic.cuadro();
    EXPECT_NE(a.flujo.nombre.find('X'), std::string::npos) << a.flujo.nombre;
    // "Ventas" has 6 letters, so 7 shows that the X was added to the name and did not replace it.
    // Its position is left open, as it depends on where the click put the caret.
    EXPECT_EQ(a.flujo.nombre.size(), 7u);
    EXPECT_TRUE(a.modificado);
}

TEST_F(RivelBarras, BarraDeZoomDelLienzo) {
    AppFlujos& a = lista();
    // One panel is hidden beforehand, so that leaving "Ampliar" can be seen to restore the earlier
    // arrangement and not simply show all three.
    a.mostrar_inspector = false;
    auto clic = clicador(
        [](AppFlujos& x, const velto::PaletaSuite& p) { x.aplicar_solicitudes_barra_zoom(barra_zoom_lienzo(x, p)); },
        60.0f);
    clic.cuadro();
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("Fit")));
    EXPECT_TRUE(a.encuadrar_pendiente);
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("Ampliar##ampliar_lienzo")));
    EXPECT_TRUE(a.ampliar);
    // Same button, new id: ImGui hashes the whole label including the part before "##", so the
    // change from "Ampliar" to "Paneles" changes it.
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("Paneles##ampliar_lienzo")));
    EXPECT_FALSE(a.ampliar);
    EXPECT_TRUE(a.mostrar_pasos && a.mostrar_previa);
    // Still hidden, as it was before the mode began.
    EXPECT_FALSE(a.mostrar_inspector);
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("+##zoom_mas")));
    // One step of 0.15 up from 1.0; the tolerance absorbs float rounding.
    EXPECT_NEAR(a.zoom, 1.15f, 1e-6f);
}

TEST_F(RivelBarras, PestanaScript) {
    AppFlujos& a = lista();
    // Goes through the real tab switch, so the text starts as the script of the diagram.
    elegir_pestana(a, Pestana::Script);
    // Kept under a name because the key press further down must draw the same content as the
    // clicks.
    const auto contenido = [](AppFlujos& x, const velto::PaletaSuite& p) {
        x.aplicar_solicitudes_pestana_script(contenido_pestana_script(x, p));
    };
    auto clic = clicador(contenido, 600.0f);
    clic.cuadro();
    // Inserts append and mark the script edited.
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("ORDENAR")));
    // Only the end is compared, since what stands before it was generated from the flow.
    EXPECT_TRUE(a.texto_script.ends_with("\nORDENAR \"Importe\" DESC"));
    EXPECT_TRUE(a.script_editado);
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, id("ANEXAR")));
    // The second insert comes after the first one's DESC, on a line of its own.
    EXPECT_TRUE(a.texto_script.ends_with("DESC\nANEXAR \"OtraTabla\""));
    // Regenerating drops the typed text.
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, con_texto("Regenerar desde Diagrama")));
    EXPECT_FALSE(a.script_editado);
    EXPECT_EQ(a.texto_script, rivel::generar_script_flujo(a.flujo));
    // A script with an error: its diagnostics listed, the diagram unchanged.
    a.texto_script = "LIMPIAR_VACIAS\nNO_VALE\n";
    // The text was assigned directly, not typed, so the mark has to be set by hand.
    a.script_editado = true;
    ASSERT_TRUE(clic.pulsar(kVentanaCromo, con_texto("Compilar Script -> Diagrama")));
    // `LIMPIAR_VACIAS` is a valid command, so the only message is the one for `NO_VALE`.
    ASSERT_EQ(a.mensajes_script.size(), 1u);
    EXPECT_EQ(a.flujo.nodos.size(), 3u);
    // The list of diagnostics is drawn from the messages, so it appears in the frame after the
    // compile.
    clic.cuadro();
    EXPECT_TRUE(velto::prueba::ventana_llamada("##rivel_diagnosticos_script"));
    // The Tab key stays in the editor and types into the script.
    a.mensajes_script.clear();
    // Cleared so that the mark checked at the end can come only from the Tab key.
    a.script_editado = false;
    // The editor sits in a scrolling child window. Its id derives from that child, and the click
    // has to be aimed at it.
    const ImGuiWindow* editor = velto::prueba::ventana_llamada("##rivel_script_desplazable");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(clic.pulsar("##rivel_script_desplazable", id_en(editor, "##rivel_texto_script")));
    // ImGui normally uses Tab to move the focus to the next widget, so the text field must take it
    // as input. The press draws frames of its own, hence the same content and height as the
    // clicker.
    arnes.pulsar_tecla(velto::kTeclaTab, vista(contenido, 600.0f));
    clic.cuadro();
    EXPECT_NE(a.texto_script.find('\t'), std::string::npos);
    EXPECT_TRUE(a.script_editado);
}

// A connection made from a port keeps the toolbar's height at every width, so the canvas under
// it stays where the drag began; the notice's cut part shows on hover.
TEST_F(RivelBarras, ConectandoNoCambiaElAltoDeLaBarra) {
    // Narrow to wide, because the room left for the notice depends on the width.
    for (const float ancho : {1280.0f, 1600.0f, 1920.0f}) {
        SCOPED_TRACE(ancho);
        // Each width needs a screen of its own; the fixture's harness is fixed at 1280.
        velto::ArnesImGui pantalla(ImVec2(ancho, 900.0f));
        AppFlujos& a = lista();
        // Draws the whole application, since the canvas's place depends on everything above it.
        // Two frames let sizes measured in the first take effect in the second. The result is -1
        // when the canvas is not found.
        const auto lienzo_y = [&] {
            pantalla.cuadro([&] { a.actualizar(pantalla.ventana); });
            pantalla.cuadro([&] { a.actualizar(pantalla.ventana); });
            const ImGuiWindow* w = velto::prueba::ventana_llamada("##rivel_lienzo");
            return w == nullptr ? -1.0f : w->Pos.y;
        };
        const float antes = lienzo_y();
        // Rules out -1, which would otherwise equal itself below and pass with no canvas.
        ASSERT_GT(antes, 0.0f);
        a.conexion_pendiente = std::pair{a.flujo.nodos[0].id, rivel::PuertoSalida::Principal};
        // Compared exactly: even a part of a pixel would move the canvas under a drag.
        EXPECT_EQ(lienzo_y(), antes);
        a.conexion_pendiente.reset();
        // The app is dropped here while `pantalla`, which drew it, still exists; as a member of
        // the fixture it would otherwise outlive it.
        app.reset();
    }
}

TEST_F(RivelBarras, CatalogoDeFunciones) {
    AppFlujos& a = lista();
    a.formula_laboratorio = "";
    // The search shortens the list, which brings the SUMA entry within reach of a click.
    a.busqueda_catalogo = "suma";
    auto clic = clicador([](AppFlujos& x, const velto::PaletaSuite& p) { mostrar_catalogo_formulas(x, p); }, 500.0f);
    clic.cuadro();
    std::size_t suma = 0;
    // Each "Insertar" button is scoped by its entry's position in the full catalogue, not in the
    // filtered list, so that position is looked up here.
    for (std::size_t i = 0; i < tabro::CATALOGO_FUNCIONES.size(); ++i)
        if (tabro::CATALOGO_FUNCIONES[i].nombre == "SUMA") suma = i;
    const ImGuiWindow* lista_w = velto::prueba::ventana_llamada("##rivel_catalogo_lista");
    ASSERT_NE(lista_w, nullptr);
    ASSERT_TRUE(clic.pulsar("##rivel_catalogo_lista", id_en(lista_w, "Insertar", {static_cast<int>(suma)})));
    // The formula was empty, so the insert also supplies the leading "=".
    EXPECT_EQ(a.formula_laboratorio, "=SUMA([Columna])");
}

}  // namespace
}  // namespace rivel_ui::prueba
