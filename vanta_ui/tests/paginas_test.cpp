// The pages of the dashboard as the top bar edits them: adding, duplicating, deleting and
// renaming, the active page's canvas settings and the width a free layout is made for, and
// the top bar drawn headless (page icons, sheet combo).
#include <imgui.h>
#include <imgui_internal.h>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace vanta_ui::prueba {
namespace {

using velto::prueba::Clicador;
using velto::prueba::id_en;
using velto::prueba::Tramo;
using velto::prueba::ventana_llamada;

// A card left at the default position counts as not yet placed when its page switches to the free
// layout.
vanta::WidgetDashboard widget_libre(std::string id, float x = 0.0f, float y = 0.0f) {
    vanta::WidgetDashboard w;
    w.id = std::move(id);
    w.pos_x = x;
    w.pos_y = y;
    return w;
}

class VantaPaginas : public EntornoVanta {
protected:
    // A dashboard of `n` pages made by the top bar: "Página 1" ... "Página n", the first
    // active, nothing marked.
    AppTablero& con_paginas(std::size_t n) {
        AppTablero& a = crear();
        // The starting pages go first because agregar_pagina numbers a page by how many there are;
        // on an empty dashboard the names run from "Página 1" to "Página n".
        a.dashboard.paginas.clear();
        for (std::size_t i = 0; i < n; ++i) a.agregar_pagina();
        // Each addition makes the new page the active one and raises the three flags, so both are
        // put back and a test then sees only the effects of its own edits.
        a.dashboard.pagina_activa = 0;
        a.cambios_sin_guardar = a.refiltrar = a.recalcular = false;
        return a;
    }
    static std::vector<std::string> nombres(const AppTablero& a) {
        std::vector<std::string> r;
        for (const auto& p : a.dashboard.paginas) r.push_back(p.nombre);
        return r;
    }
};

TEST_F(VantaPaginas, AgregarConNombrePorCuentaYValores) {
    AppTablero& a = con_paginas(3);
    EXPECT_EQ(nombres(a), (std::vector<std::string>{"Página 1", "Página 2", "Página 3"}));
    // This reference points into the page list and is not read again after the deletion and the
    // addition below, which can move the elements.
    const vanta::PaginaDashboard& p = a.dashboard.paginas[2];
    EXPECT_EQ(p.columnas_cuadricula, 3);
    EXPECT_EQ(p.modo_lienzo, vanta::ModoLienzo::Cuadricula);
    EXPECT_EQ(p.tamano_rejilla, 20);
    EXPECT_TRUE(p.ajustar_a_rejilla);
    EXPECT_TRUE(p.widgets.empty() && p.slicers.empty());
    EXPECT_NE(a.dashboard.paginas[1].id, a.dashboard.paginas[2].id);
    // State left over from editing, planted to see what survives: the selection and the half-typed
    // range texts belong to the page being left, the rename field does not.
    a.renombrando_pagina = true;
    a.widget_seleccionado = "w-1";
    a.textos_rango["sl-1"] = {"1", ""};
    a.eliminar_pagina(1);
    // Two pages remain after the deletion, so the new one gets number 3 although a "Página 3"
    // already exists. Page ids, not names, tell pages apart.
    a.agregar_pagina();
    // k counts the pages, not the names in use.
    EXPECT_EQ(nombres(a), (std::vector<std::string>{"Página 1", "Página 3", "Página 3"}));
    EXPECT_EQ(a.dashboard.pagina_activa, 2u);
    EXPECT_FALSE(a.widget_seleccionado);
    EXPECT_TRUE(a.textos_rango.empty());
    EXPECT_TRUE(a.renombrando_pagina);  // adding leaves the field open
    EXPECT_TRUE(a.cambios_sin_guardar && a.refiltrar && a.recalcular);
}

TEST_F(VantaPaginas, DuplicarLaSegundaDeTres) {
    AppTablero& a = con_paginas(3);
    // Valid only until duplicar_pagina inserts into the list; the checks after it index the pages
    // again.
    vanta::PaginaDashboard& segunda = a.dashboard.paginas[1];
    segunda.nombre = "Ventas";
    segunda.widgets = {widget_libre("w-40"), widget_libre("w-41")};
    segunda.slicers = {{"sl-7", "Zona", true, {vanta::TipoSlicer::Categorias{"Zona", {"Norte"}}}}};
    a.renombrando_pagina = true;
    // Read before the copy, because pages and widgets draw their numbers from this one counter:
    // the page takes n and its two widgets n + 1 and n + 2, in order.
    const std::uint64_t n = a.dashboard.siguiente_secuencia;
    a.duplicar_pagina(1);
    ASSERT_EQ(a.dashboard.paginas.size(), 4u);
    // The copy sits right after its original, at index 2, and pushes "Página 3" to index 3.
    const vanta::PaginaDashboard& copia = a.dashboard.paginas[2];
    EXPECT_EQ(copia.nombre, "Ventas (copia)");
    EXPECT_EQ(a.dashboard.pagina_activa, 2u);
    EXPECT_EQ(copia.id, "pag-" + std::to_string(n));
    ASSERT_EQ(copia.widgets.size(), 2u);
    EXPECT_EQ(copia.widgets[0].id, "w-" + std::to_string(n + 1));
    EXPECT_EQ(copia.widgets[1].id, "w-" + std::to_string(n + 2));
    EXPECT_EQ(a.widget_seleccionado, copia.widgets[0].id);
    EXPECT_EQ(a.dashboard.paginas[1].widgets[0].id, "w-40");  // the original keeps its ids
    EXPECT_EQ(copia.slicers, a.dashboard.paginas[1].slicers);  // slicers copied whole, ids too
    EXPECT_FALSE(a.renombrando_pagina);
    EXPECT_TRUE(a.cambios_sin_guardar);
    // Cleared so that the next call shows whether it marks anything; index 4 equals the page count
    // and is the first one out of range.
    a.cambios_sin_guardar = false;
    a.duplicar_pagina(4);  // no such page
    EXPECT_EQ(a.dashboard.paginas.size(), 4u);
    EXPECT_FALSE(a.cambios_sin_guardar);
}

TEST_F(VantaPaginas, EliminarYLaPaginaQueQuedaActiva) {
    struct Caso {
        const char* que;
        std::size_t paginas;
        std::uint64_t activa;
        std::optional<std::size_t> eliminar;  // none: the active page
        std::vector<std::string> quedan;
        std::uint64_t activa_despues;
    };
    // The active index is kept, not the page it pointed to, and is lowered only when it falls past
    // the end. In the first case index 2 meant "Página 3" and afterwards means "Página 4"; in the
    // second, two pages remain and index 2 becomes 1. The last remaining page can't be deleted.
    const std::vector<Caso> casos = {
        {"page 1 of 4 while page 3 is active", 4, 2, 0, {"Página 2", "Página 3", "Página 4"}, 2},
        {"the active last page", 3, 2, std::nullopt, {"Página 1", "Página 2"}, 1},
        {"the active middle page", 3, 1, std::nullopt, {"Página 1", "Página 3"}, 1},
        {"a page after the active one", 3, 0, 2, {"Página 1", "Página 2"}, 0},
        {"active index past the end", 3, 9, std::nullopt, {"Página 1", "Página 2"}, 1},
        {"the only page", 1, 0, std::nullopt, {"Página 1"}, 0},
        {"the only page by index", 1, 0, 0, {"Página 1"}, 0},
        {"no such page", 2, 0, 5, {"Página 1", "Página 2"}, 0},
    };
    for (const Caso& c : casos) {
        AppTablero& a = con_paginas(c.paginas);
        // Each page gets one widget carrying the page's number, so the selected id later tells
        // which page was activated.
        for (std::size_t i = 0; i < c.paginas; ++i) a.dashboard.paginas[i].widgets = {widget_libre("w-p" + std::to_string(i + 1))};
        a.dashboard.pagina_activa = c.activa;
        if (c.eliminar) {
            a.eliminar_pagina(*c.eliminar);
        } else {
            a.eliminar_pagina_activa();
        }
        EXPECT_EQ(nombres(a), c.quedan) << c.que;
        EXPECT_EQ(a.dashboard.pagina_activa, c.activa_despues) << c.que;
        // A refused deletion leaves the list as long as it was, and then the dashboard must not be
        // marked as changed.
        const bool cambio = c.quedan.size() < c.paginas;
        EXPECT_EQ(a.cambios_sin_guardar, cambio) << c.que;
        if (cambio) {
            // "Página " takes 8 bytes in UTF-8, as the accented letter needs two, so substr(8)
            // leaves just the number. In the first case "Página 4" gives "w-p4": the first widget
            // of the page now active is selected.
            EXPECT_EQ(a.widget_seleccionado, "w-p" + c.quedan[c.activa_despues].substr(8)) << c.que;
        }
    }
}

TEST_F(VantaPaginas, RenombrarRecortaYUnNombreEnBlancoNoCambia) {
    struct Caso {
        const char* escrito;
        const char* queda;
        bool cambia;
    };
    const Caso casos[] = {{"  Ventas 2026  ", "Ventas 2026", true}, {"   ", "Página 2", false}, {"", "Página 2", false}};
    for (const Caso& c : casos) {
        AppTablero& a = con_paginas(2);
        a.dashboard.pagina_activa = 7;  // past the end: the last page, and the index corrected
        a.abrir_renombrar_pagina();
        EXPECT_TRUE(a.renombrando_pagina);
        EXPECT_EQ(a.nombre_pagina_editado, "Página 2");
        // Written straight into the buffer that the rename field edits, in place of typing.
        // Confirming closes the field in all three cases, but only a name with visible text is
        // stored and marks a change.
        a.nombre_pagina_editado = c.escrito;
        a.confirmar_renombrar_pagina();
        EXPECT_FALSE(a.renombrando_pagina);
        EXPECT_EQ(a.dashboard.paginas[1].nombre, c.queda) << c.escrito;
        EXPECT_EQ(a.cambios_sin_guardar, c.cambia) << c.escrito;
    }
}

TEST_F(VantaPaginas, ModoLibreYAnchoDelLienzo) {
    AppTablero& a = con_paginas(1);
    vanta::PaginaDashboard& p = a.dashboard.paginas[0];
    // All cards at the origin: switching to free lays them out.
    p.widgets = {widget_libre("w-1"), widget_libre("w-2", 0.5f, -0.5f)};
    // The second card's half-unit offsets still count as the origin, so no card is considered
    // placed and the layout runs.
    a.cambiar_modo_lienzo(vanta::ModoLienzo::Libre, 720.0f);
    EXPECT_EQ(p.modo_lienzo, vanta::ModoLienzo::Libre);
    EXPECT_EQ(p.widgets[0].pos_x, 20.0f);  // 16 snapped to the step of 20
    // Two cards stacked at (20, 20) would give a sum of 40; more than that means the second was
    // moved right or down.
    EXPECT_GT(p.widgets[1].pos_x + p.widgets[1].pos_y, 40.0f);
    EXPECT_TRUE(a.cambios_sin_guardar);
    // One card placed: every position stays.
    a.cambiar_modo_lienzo(vanta::ModoLienzo::Cuadricula, 720.0f);
    // 15 is not a multiple of the grid step of 20, so finding it intact after the switch shows
    // that positions are neither laid out again nor snapped.
    p.widgets = {widget_libre("w-1", 15.0f, 0.0f), widget_libre("w-2")};
    a.cambiar_modo_lienzo(vanta::ModoLienzo::Libre, 720.0f);
    EXPECT_EQ(p.widgets[0].pos_x, 15.0f);
    EXPECT_EQ(p.widgets[1].pos_x, 0.0f);
    // The mode in force changes nothing.
    a.cambios_sin_guardar = false;
    a.cambiar_modo_lienzo(vanta::ModoLienzo::Libre, 720.0f);
    EXPECT_FALSE(a.cambios_sin_guardar);

    struct Caso {
        float ventana;
        bool filtros, inspector;
        float ancho;
    };
    // The filter panel takes 260 and the inspector 300, so 1600 leaves 1040 with both, 1300 or
    // 1340 with one. The result never drops below 720: 900 with both panels would leave 340, and a
    // window of 500 gets 720 as well.
    const Caso casos[] = {{900.0f, true, true, 720.0f},  {1600.0f, true, true, 1040.0f}, {1600.0f, false, true, 1300.0f},
                          {1600.0f, true, false, 1340.0f}, {1600.0f, false, false, 1600.0f}, {500.0f, false, false, 720.0f}};
    for (const Caso& c : casos) {
        a.mostrar_panel_filtros = c.filtros;
        a.mostrar_inspector = c.inspector;
        EXPECT_EQ(a.ancho_lienzo_para(c.ventana), c.ancho) << c.ventana << c.filtros << c.inspector;
    }
    // "Auto-organizar" in a window 900 wide with both panels on lays out for 720, not 340.
    a.mostrar_panel_filtros = a.mostrar_inspector = true;
    p.widgets = {widget_libre("w-1", 15.0f), widget_libre("w-2"), widget_libre("w-3")};
    // Full-width cards make the layout depend on the canvas width; narrower ones might fall in the
    // same places at 720 and at 340.
    for (vanta::WidgetDashboard& w : p.widgets) w.ancho_columnas = 3;  // as wide as the canvas
    vanta::PaginaDashboard a_720 = p;
    vanta::PaginaDashboard a_340 = p;
    a_720.reacomodar_lienzo_libre(720.0f);
    a_340.reacomodar_lienzo_libre(340.0f);
    // If both widths gave the same layout, the final comparison would pass whichever one had been
    // used.
    ASSERT_NE(a_720.widgets, a_340.widgets);
    a.reacomodar_pagina_activa(a.ancho_lienzo_para(900.0f));
    EXPECT_EQ(p.widgets, a_720.widgets);
}

// The top bar drawn alone in a window as wide as the screen.
class VantaBarraSuperior : public VantaPaginas {
protected:
    void dibujar() {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1600.0f, 40.0f));
        ImGui::Begin("Barra", nullptr, ImGuiWindowFlags_NoDecoration);
        // The bar returns the requests made in this frame and they are applied at once, so a test
        // can check the dashboard right after a click.
        app->aplicar_solicitudes_barra_superior(mostrar_barra_superior(*app, paleta, app->tabla_efectiva.has_value()));
        ImGui::End();
    }
    ImGuiID id(const char* etiqueta) {
        // A frame is drawn first so that the window exists and reflects the latest state before
        // the id is worked out.
        clicador.cuadro();
        return id_en(ventana_llamada("Barra"), etiqueta);
    }
    // A page icon: the suite's icon buttons are keyed by their glyph and hover text.
    ImGuiID id_icono(int glifo, const char* ayuda) {
        clicador.cuadro();
        return id_en(ventana_llamada("Barra"), "##boton_solo_icono", {Tramo(glifo), Tramo(ayuda)});
    }
    bool hay(ImGuiID i) { return clicador.buscar("Barra", i).has_value(); }
    velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
    velto::ArnesImGui arnes{ImVec2(1600.0f, 300.0f)};
    // Declared after the harness it refers to, since members are built in order. The bar is a
    // single row: the sweep runs along y = 18 in steps of 8, and a second row at 58 would lie
    // below the 40-high window.
    Clicador clicador{arnes, [this] { dibujar(); },
                      velto::prueba::Barrido{.x0 = 4.0f, .y0 = 18.0f, .paso_x = 8.0f, .paso_y = 40.0f}};
};

TEST_F(VantaBarraSuperior, IconoDeEliminarSoloConDosPaginas) {
    AppTablero& a = con_paginas(1);
    EXPECT_FALSE(hay(id_icono(13, "Eliminar página activa")));
    ASSERT_TRUE(clicador.pulsar("Barra", id_icono(12, "Agregar nueva página al dashboard")));
    EXPECT_EQ(a.dashboard.paginas.size(), 2u);
    EXPECT_TRUE(hay(id_icono(13, "Eliminar página activa")));
    // The rename icon opens the field on the active page's name; "OK" takes the new one.
    ASSERT_TRUE(clicador.pulsar("Barra", id_icono(14, "Renombrar página activa")));
    EXPECT_TRUE(a.renombrando_pagina);
    EXPECT_EQ(a.nombre_pagina_editado, "Página 2");
    // The spaces around the name check that the button goes through the same trimming as
    // confirmar_renombrar_pagina.
    a.nombre_pagina_editado = " Mapa ";
    ASSERT_TRUE(clicador.pulsar("Barra", id("OK")));
    EXPECT_EQ(a.dashboard.paginas[1].nombre, "Mapa");
    EXPECT_FALSE(a.renombrando_pagina);
}

TEST_F(VantaBarraSuperior, CombinadoDeHojasRecargaConElTableroConservado) {
    AppTablero& a = con_paginas(1);
    a.hojas_excel = {"Ventas"};
    EXPECT_FALSE(hay(id("##vanta_hoja_excel")));  // one sheet: no combo
    EXPECT_EQ(texto_combo_hoja(std::nullopt), "Hoja: Hoja");
    EXPECT_EQ(texto_combo_hoja("Ventas"), "Hoja: Ventas");
    // Two sheets: the combo; choosing the loaded sheet reads it again, keeping the dashboard.
    a.cargar_dataset_demo();
    a.agregar_pagina();
    // Copied after adding a page by hand, so a dashboard generated anew by the load would differ
    // from it.
    const vanta::DashboardVanta antes = a.dashboard;
    a.ruta_datos = fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros/libreoffice.xlsx";
    a.hojas_excel = {"Hoja1", "Segunda", "Vacía"};
    a.hoja_excel = "Hoja1";
    ASSERT_TRUE(clicador.pulsar("Barra", id("##vanta_hoja_excel")));
    // Dear ImGui gives a first-level combo's popup this name. It is looked up on each call because
    // the window doesn't exist until the combo is first opened.
    const auto lista = [] { return ImGui::FindWindowByName("##Combo_00"); };
    // A second clicker with the default sweep, because the bar's covers one row only and the list
    // opens outside it. Both share the harness, and so the same screen and mouse.
    Clicador en_lista(arnes, [this] { dibujar(); });
    // The popup is drawn on the frame after the click that opens it.
    en_lista.cuadro();
    ASSERT_TRUE(lista());
    const auto punto = en_lista.buscar(lista, id_en(lista(), "##nombre", {Tramo(0)}));
    ASSERT_TRUE(punto);
    arnes.clic(*punto, [this] { dibujar(); });
    ASSERT_TRUE(a.trabajo);
    esperar_trabajo(a);
    EXPECT_TRUE(a.mensaje_estado.starts_with("Datos cargados desde 'libreoffice.xlsx' [Hoja Hoja1]"))
        << a.mensaje_estado;
    EXPECT_EQ(a.dashboard.paginas, antes.paginas);
    // Without a data path the choice is dropped.
    a.ruta_datos.reset();
    ASSERT_TRUE(clicador.pulsar("Barra", id("##vanta_hoja_excel")));
    // The same three sheets are listed again, so the point found earlier still falls on the first
    // one.
    en_lista.cuadro();
    arnes.clic(*punto, [this] { dibujar(); });
    EXPECT_FALSE(a.trabajo);
}

}  // namespace
}  // namespace vanta_ui::prueba
