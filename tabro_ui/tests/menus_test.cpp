// The sheet's small menus driven headless: each entry is found by hovering the open menu
// and clicked; the test then looks at the request record, the state and whether the menu
// closed. The records are also carried out by hand, to check their order.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {

// Runs each menu function inside a real popup and checks what a click leaves behind. A test wraps
// the menu call with en_menu, draws one frame so that the popup exists, and then asks pulsar to
// find an entry by its id and click it. Most menus only fill a request record, which the test
// passes to an aplicar_ method of the sheet to see its effect; a few entries change the state
// directly. Waiting dialogs are answered from a queue and background work is awaited before the
// files on disk are checked.
const ImVec2 kPantallaMenus(900.0f, 900.0f);

// Holds what the tests share: the sheet, the popup wrapper and the item lookup. The lookup reads
// ImGui's internal popup stack, so it depends on the menu being the first popup open.
class Menus : public EntornoHojaEnPantalla {
protected:
    AppHoja& abrir() {
        return abrir_en(kPantallaMenus);
    }

    AppHoja& abrir_con_ventas() {
        AppHoja& a = abrir();
        abrir_ventas(a);
        return a;
    }

    // A frame function that draws `contenido` inside a popup opened at (10, 10).
    std::function<void()> en_menu(std::function<void()> contenido) {
        // Set here and not inside the frame function, so each call to en_menu opens the popup just
        // once. The flag belongs to the fixture: if two frame functions were made before drawing
        // either, the first one drawn would use up the opening.
        abrir_menu_ = true;
        // The returned function keeps its own copy of the content, but the tests' lambdas capture
        // records and locals by reference. It must not be called after those locals, or the
        // fixture, are gone.
        return [this, contenido = std::move(contenido)] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kPantallaMenus);
            ImGui::Begin("##base", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            // Opening on every frame would bring the menu back right after an entry closed it, and
            // menu_abierto() could then never report the closing.
            if (abrir_menu_) {
                // The popup's id depends on the window it is opened from, so OpenPopup and
                // BeginPopup both have to run inside the same base window.
                ImGui::OpenPopup("menu");
                abrir_menu_ = false;
            }
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            if (ImGui::BeginPopup("menu")) {
                contenido();
                // ImGui wants EndPopup only when BeginPopup returned true, whereas End below must
                // run whatever Begin returned.
                ImGui::EndPopup();
            }
            ImGui::End();
        };
    }

    // Counts any open popup, not this menu by name. It is enough here because the frame function
    // opens no other.
    static bool menu_abierto() { return GImGui->OpenPopupStack.Size > 0; }

    // Id of an item drawn straight in the menu, or under one pushed integer id.
    ImGuiID id(const char* etiqueta, std::optional<int> bajo = std::nullopt) const {
        ImGuiID semilla = GImGui->OpenPopupStack[0].Window->ID;
        // A pushed integer is hashed by its raw bytes, so the size must be that of an int for the
        // result to match the one ImGui computes.
        if (bajo) semilla = ImHashData(&*bajo, sizeof(int), semilla);
        // A length of 0 tells ImHashStr to read up to the terminating null. The whole label
        // counts, so the shortcut text and double spaces in a label must match exactly.
        return ImHashStr(etiqueta, 0, semilla);
    }

    // The open menu's window.
    static const ImGuiWindow* menu() { return menu_abierto() ? GImGui->OpenPopupStack[0].Window : nullptr; }

    // The menu hovered row by row until the item reports itself hovered.
    std::optional<ImVec2> buscar(const std::function<void()>& ui, ImGuiID buscado) {
        return Clicador(*arnes, ui, kBarridoMenu).buscar(menu, buscado);
    }

    // Clicks the item; false when it is not in the menu. The layout may change after it.
    bool pulsar(const std::function<void()>& ui, ImGuiID item) { return Clicador(*arnes, ui, kBarridoMenu).pulsar(menu, item); }

    void cuadro(const std::function<void()>& ui) { arnes->cuadro(ui); }

    // Fixed to the dark theme and independent of the configuration, so a test that changes the
    // theme does not change the colours passed to the menus.
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);

private:
    // Menu rows are short and wide.
    static constexpr Barrido kBarridoMenu{10.0f, 2.0f, 14.0f, 4.0f};
    // True from en_menu until the next frame drawn, which opens the popup and clears it.
    bool abrir_menu_ = false;
};

TEST_F(Menus, ProyectoPideLaAccionDeDocumentoYSeCierra) {
    AppHoja& a = abrir();
    struct Caso {
        const char* boton;
        AccionDocumento esperada;
    } casos[] = {
        {"Nuevo documento / proyecto... (Ctrl+N)", {AccionDocumento::NuevoDocumento{}}},
        {"Abrir proyecto (.vtbr)...", {AccionDocumento::AbrirProyectoDialogo{}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        // A new record for each case, so an action left by the previous entry cannot satisfy the
        // check.
        SolicitudesCinta s;
        auto ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
        cuadro(ui);
        ASSERT_TRUE(pulsar(ui, id(c.boton)));
        // Only the record is compared. It is never applied here, so no document is created and no
        // dialog is asked for.
        EXPECT_EQ(s.accion_documento, c.esperada);
        EXPECT_FALSE(menu_abierto());
    }
}

// A cell text or column name holding "##" or "###" is shown whole in the cell's menu and
// its entry still filters by the whole text.
TEST_F(Menus, TextosConAlmohadillasEnterosEnElMenuDeCelda) {
    abrir();
    struct Caso {
        std::string texto;
        std::string columna;
    };
    const Caso casos[] = {{"a##b", "Ventas##2024"}, {"x###y", "Hoja###1"}, {"##", "###"}};
    // Returns how many vertices the menu's window drew. Each visible character adds its own, so
    // hidden characters lower the count.
    auto vertices = [&](const DatosMenuCelda& d) {
        SolicitudesHoja s;
        const auto ui = en_menu([&] { menu_contextual_celda(d, s); });
        // With the mouse away no row is highlighted, and a highlight would add vertices to one of
        // the two counts.
        arnes->raton_fuera();
        cuadro(ui);
        // An auto-sized popup is measured on its first frame, so the count is taken from a second
        // one, when its size is known.
        cuadro(ui);
        return GImGui->OpenPopupStack[0].Window->DrawList->VtxBuffer.Size;
    };
    for (const Caso& c : casos) {
        DatosMenuCelda d;
        d.columna = 2;
        d.texto = c.texto;
        d.nombre_columna = c.columna;
        d.modo_formula = true;
        // The plain twin keeps the length: "a##b" becomes "aXXb", four characters in both. If the
        // menu cut the text at the hashes, only "a" would be drawn and the counts would differ.
        DatosMenuCelda llano = d;
        std::ranges::replace(llano.texto, '#', 'X');
        std::ranges::replace(llano.nombre_columna, '#', 'X');
        EXPECT_EQ(vertices(d), vertices(llano)) << c.texto;

        SolicitudesHoja s;
        const auto ui = en_menu([&] { menu_contextual_celda(d, s); });
        cuadro(ui);
        // The entry has a fixed id that does not contain the cell's text, so the lookup works
        // whatever hashes the text holds.
        ASSERT_TRUE(pulsar(ui, id("##filtrar_por_valor"))) << c.texto;
        EXPECT_EQ(s.filtrar_por_valor, (std::pair<std::size_t, std::string>{2, c.texto}));
    }
}

TEST_F(Menus, ProyectoGuardaEnSuRutaOPregunta) {
    AppHoja& a = abrir_con_ventas();
    SolicitudesCinta s;
    auto ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    // Without a project path "Guardar" asks, and so does "Guardar como" always.
    for (const char* boton : {"Guardar proyecto (Ctrl+S)", "Guardar proyecto como (.vtbr)..."}) {
        SCOPED_TRACE(boton);
        // The previous round's save left a path behind. Without the reset the entry would be
        // tested with a project path already set.
        a.documento.ruta_proyecto.reset();
        ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
        cuadro(ui);
        ASSERT_TRUE(pulsar(ui, id(boton)));
        EXPECT_FALSE(menu_abierto());
        a.aplicar_solicitudes_cinta(s);
        ASSERT_EQ(dialogos->peticiones.size(), 1u);
        EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "ventas.vtbr");
        EXPECT_EQ(dialogos->peticiones[0].filtros.at(0).nombre, "Proyecto Velto Tabro");
        // The answer is queued before atender_dialogos runs, because that call is what consumes
        // it.
        dialogos->respuestas.push_back(raiz / "elegido.vtbr");
        a.atender_dialogos();
        // Saving runs as background work, so the path and the file are looked at only after it has
        // ended.
        esperar_trabajo(a);
        EXPECT_EQ(a.documento.ruta_proyecto, raiz / "elegido.vtbr");
        dialogos->peticiones.clear();
        // The file goes but the document keeps its path after the last round. The later "Guardar"
        // must then create the file again, which makes the exists check below prove a real write.
        fs::remove(raiz / "elegido.vtbr");
    }
    // With one, "Guardar" writes there without a dialog; a cancelled "Guardar como" does nothing.
    ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Guardar proyecto (Ctrl+S)")));
    a.aplicar_solicitudes_cinta(s);
    esperar_trabajo(a);
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_TRUE(fs::exists(raiz / "elegido.vtbr"));
    ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Guardar proyecto como (.vtbr)...")));
    a.aplicar_solicitudes_cinta(s);
    // An empty answer stands for a cancelled dialog. No work may start, and the earlier path must
    // survive.
    dialogos->respuestas.push_back(std::nullopt);
    a.atender_dialogos();
    EXPECT_FALSE(a.trabajo);
    EXPECT_EQ(a.documento.ruta_proyecto, raiz / "elegido.vtbr");
    // The save entries do not use the document action, so it is still empty after all the clicks.
    EXPECT_FALSE(s.accion_documento);
}

TEST_F(Menus, RecientesAbrenSuEntradaYSeLimpian) {
    AppHoja& a = abrir();
    // Two entries with the same file name, and one without a file-name component.
    a.config->archivos_recientes = {"/datos/norte/ventas.csv", "/datos/sur/ventas.csv", "/"};
    SolicitudesCinta s;
    auto ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    // Each recent entry sits under its list index, so the two files named ventas.csv have
    // different ids. Index 1 is the one from "sur", and the full path in the action proves the
    // right one was taken.
    ASSERT_TRUE(pulsar(ui, id("##reciente", 1)));
    EXPECT_EQ(s.accion_documento, (AccionDocumento{AccionDocumento::AbrirRuta{"/datos/sur/ventas.csv"}}));
    EXPECT_FALSE(menu_abierto());

    s.accion_documento.reset();
    ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("##reciente", 2)));
    EXPECT_EQ(s.accion_documento, (AccionDocumento{AccionDocumento::AbrirRuta{"/"}}));

    // Drops the recorded AbrirRuta. Otherwise applying the record below would also try to open "/"
    // instead of only clearing the list.
    s = {};
    ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Limpiar recientes")));
    a.aplicar_solicitudes_cinta(s);
    EXPECT_TRUE(a.config->archivos_recientes.empty());
    // Loaded again from disk, which shows that the clearing was saved and not just made in memory.
    EXPECT_TRUE(velto::ConfigUsuario::cargar(ruta_config())->archivos_recientes.empty());
    EXPECT_FALSE(menu_abierto());
    // With an empty list the entry is still there.
    ui = en_menu([&] { mostrar_menu_proyecto(a, s); });
    cuadro(ui);
    EXPECT_TRUE(pulsar(ui, id("Limpiar recientes")));
}

// The cases build on each other: each starts from the setting the previous one left. "Claro
// industrial" writes the first time, and the second time it is already chosen and writes nothing.
TEST_F(Menus, PreferenciasGuardanSoloLoQueCambia) {
    AppHoja& a = abrir();
    SolicitudesCinta s;
    auto ui = en_menu([&] { mostrar_menu_preferencias(a, s); });
    struct Caso {
        const char* opcion;
        std::function<bool(const velto::ConfigUsuario&)> vale;
        bool escribe;
    } casos[] = {
        {"Oscuro industrial", [](const auto& c) { return c.tema == velto::TemaSuite::Oscuro; }, false},
        {"Claro industrial", [](const auto& c) { return c.tema == velto::TemaSuite::Claro; }, true},
        {"Claro industrial", [](const auto& c) { return c.tema == velto::TemaSuite::Claro; }, false},
        {"English (EN)", [](const auto& c) { return c.idioma == velto::Idioma::Ingles; }, true},
        {"English (EN)", [](const auto& c) { return c.idioma == velto::Idioma::Ingles; }, false},
        {"Punto y coma (;)",
         [](const auto& c) { return c.separador_por_defecto == velto::SeparadorPorDefecto::PuntoYComa; }, true},
        {"Punto y coma (;)",
         [](const auto& c) { return c.separador_por_defecto == velto::SeparadorPorDefecto::PuntoYComa; }, false},
        {"Tabulado (TSV)",
         [](const auto& c) { return c.separador_por_defecto == velto::SeparadorPorDefecto::Tabulador; }, true},
    };
    cuadro(ui);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcion);
        // With the file deleted before every click, its presence afterwards tells whether this
        // very choice was saved.
        fs::remove(ruta_config());
        ASSERT_TRUE(pulsar(ui, id(c.opcion)));
        // Hands over the record and leaves an empty one in its place. The frame function still
        // refers to s, so a leftover request would be applied again in the next case.
        a.aplicar_solicitudes_cinta(std::exchange(s, {}));
        EXPECT_TRUE(c.vale(*a.config));
        EXPECT_EQ(fs::exists(ruta_config()), c.escribe);
        if (c.escribe) {
            EXPECT_TRUE(c.vale(*velto::ConfigUsuario::cargar(ruta_config())));
        }
        EXPECT_TRUE(menu_abierto());
    }
    ASSERT_TRUE(pulsar(ui, id("Personalizar acciones rápidas...")));
    EXPECT_EQ(s.comando, ComandoCinta::PersonalizarAcciones);
    a.aplicar_solicitudes_cinta(std::exchange(s, {}));
    EXPECT_TRUE(a.modal_acciones_rapidas);
    EXPECT_FALSE(menu_abierto());
}

TEST_F(Menus, VistaEligeEntreDiccionarioYDepurador) {
    AppHoja& a = abrir();
    // Each frame's record carried out after the menu, as the ribbon does.
    auto ui = en_menu([&] {
        SolicitudesCinta s;
        mostrar_menu_vista(a, contar_ventanas_flotantes(a), s);
        a.aplicar_solicitudes_cinta(std::move(s));
    });
    // Both entries share one window: one flag says it is open, the other which page it shows. An
    // entry closes the window only if its own page is showing. From open with the debugger page,
    // clicking the dictionary gives open with the dictionary page, while clicking the debugger
    // closes the window and leaves the page flag true.
    struct Caso {
        const char* casilla;
        bool abierta, depurador;  // before
        bool abierta_despues, depurador_despues;
    } casos[] = {
        {"Diccionario de Fórmulas (fx)", false, false, true, false},
        {"Diccionario de Fórmulas (fx)", true, false, false, false},
        // Ticking the dictionary while the debugger page shows switches the page back.
        {"Diccionario de Fórmulas (fx)", true, true, true, false},
        {"Depurador Paso a Paso (Evaluar fx)", true, false, true, true},
        {"Depurador Paso a Paso (Evaluar fx)", false, false, true, true},
        {"Depurador Paso a Paso (Evaluar fx)", true, true, false, true},
    };
    cuadro(ui);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.casilla) + (c.abierta ? " abierta" : "") + (c.depurador ? " depurador" : ""));
        // Both flags are set by hand before each click, so these cases do not depend on their
        // order.
        a.herramientas_formula.ventana_diccionario_abierta = c.abierta;
        a.herramientas_formula.diccionario_en_depurador = c.depurador;
        ASSERT_TRUE(pulsar(ui, id(c.casilla)));
        EXPECT_EQ(a.herramientas_formula.ventana_diccionario_abierta, c.abierta_despues);
        EXPECT_EQ(a.herramientas_formula.diccionario_en_depurador, c.depurador_despues);
        EXPECT_TRUE(menu_abierto());
    }
}

TEST_F(Menus, VistaRegistraSusSolicitudes) {
    AppHoja& a = abrir();
    SolicitudesCinta s;
    auto ui = en_menu([&] { mostrar_menu_vista(a, contar_ventanas_flotantes(a), s); });
    cuadro(ui);
    // No table: find and replace cannot be ticked.
    ASSERT_TRUE(pulsar(ui, id("Buscar y Reemplazar")));
    EXPECT_FALSE(a.buscar_reemplazar.modal_buscar_reemplazar);
    // No floating window open (the guide and the fill dialog do not count): hiding is off.
    a.modal_atajos = true;
    a.relleno.modal_rellenar_serie = true;
    ASSERT_TRUE(pulsar(ui, id("Ocultar todas las ventanas flotantes")));
    EXPECT_FALSE(s.ocultar_ventanas_flotantes);
    EXPECT_TRUE(menu_abierto());

    // This entry changes the configuration at once and only records that it changed, while the
    // zoom further down is just recorded and left for later.
    ASSERT_TRUE(pulsar(ui, id("Barra de estado")));
    EXPECT_FALSE(a.config->mostrar_barra_estado);
    EXPECT_TRUE(s.configuracion_cambiada);
    ASSERT_TRUE(pulsar(ui, id("Mostrar \"NULL\" en celdas vacías")));
    EXPECT_TRUE(a.mostrar_null_en_vacias);
    ASSERT_TRUE(pulsar(ui, id("125%")));
    EXPECT_EQ(s.zoom, 1.25f);
    EXPECT_TRUE(menu_abierto());

    // Unticking the cross window below closes it, and closed windows are not counted. This one
    // stays open so that hiding remains available afterwards.
    a.cruces.ventana_multitabla_abierta = true;
    VentanaCruce cruce;
    cruce.id = 7;
    cruce.titulo = "Región";
    a.cruces.ventanas_cruce.push_back(cruce);
    // The entry is drawn under the window's own id, 7, and not under its position in the list,
    // which is 0.
    ASSERT_TRUE(pulsar(ui, id("Cruce: Región", 7)));
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].abierta);
    ASSERT_TRUE(pulsar(ui, id("Ocultar todas las ventanas flotantes")));
    EXPECT_TRUE(s.ocultar_ventanas_flotantes);
    EXPECT_FALSE(menu_abierto());

    // Each pair joins a label to the record field it must set, through a pointer to member. Both
    // entries close the menu, so it is opened again for each.
    for (auto [boton, campo] : {std::pair{"+ Nueva ventana de Cruce", &SolicitudesCinta::nueva_ventana_cruce},
                                std::pair{"Restablecer espacio de trabajo", &SolicitudesCinta::restablecer_espacio}}) {
        SCOPED_TRACE(boton);
        ui = en_menu([&] { mostrar_menu_vista(a, contar_ventanas_flotantes(a), s); });
        cuadro(ui);
        ASSERT_TRUE(pulsar(ui, id(boton)));
        EXPECT_TRUE(s.*campo);
        EXPECT_FALSE(menu_abierto());
    }
}

// Puts many requests in a single record whose effects collide on purpose, so the final state
// reveals the order in which they were carried out.
TEST_F(Menus, CintaAplicaSusSolicitudesEnOrden) {
    AppHoja& a = abrir_con_ventas();
    a.config->mostrar_panel_perfil = false;
    // Neither the reset value nor the requested one. It should go from 0.8 to 1.0 with the reset
    // and then to 1.5; the opposite order would end at 1.0.
    a.config->zoom_tabla = 0.8f;
    a.herramientas_formula.ventana_diccionario_abierta = true;
    a.modal_atajos = true;
    a.relleno.modal_rellenar_serie = true;
    a.herramientas_formula.ventana_motor_formulas_abierta = true;
    a.abrir_ventana_cruce(false);
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 1u);
    // The text transformation names no column and acts on the selected one, here 0. The column
    // type carries its own column, 2.
    a.seleccion.columna_seleccionada = 0;
    // With unsaved changes the new document must not replace the table at once, so the action is
    // kept pending and the other results can still be checked.
    a.documento.cambios_sin_guardar = true;

    SolicitudesCinta s;
    s.configuracion_cambiada = true;
    s.restablecer_espacio = true;
    s.ocultar_ventanas_flotantes = true;
    s.zoom = 1.5f;  // after the reset's 1.0
    s.transformacion_texto = tabro::TransformacionTexto{tabro::TransformacionTexto::Tipo::Mayusculas, {}};
    s.tipo_columna = std::pair{std::size_t{2}, tabro::TipoColumna::Moneda};
    s.nueva_ventana_cruce = true;  // after the hiding, so it stays open
    s.accion_documento = AccionDocumento{AccionDocumento::NuevoDocumento{}};
    a.aplicar_solicitudes_cinta(s);

    EXPECT_EQ(a.config->zoom_tabla, 1.5f);
    EXPECT_TRUE(a.config->mostrar_panel_perfil);
    const auto guardada = velto::ConfigUsuario::cargar(ruta_config());
    EXPECT_EQ(guardada->zoom_tabla, 1.5f);
    EXPECT_TRUE(guardada->mostrar_panel_perfil);
    EXPECT_FALSE(a.herramientas_formula.ventana_diccionario_abierta || a.modal_atajos || a.relleno.modal_rellenar_serie ||
                 a.herramientas_formula.ventana_motor_formulas_abierta);
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 2u);
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].abierta);
    EXPECT_TRUE(a.cruces.ventanas_cruce[1].abierta);
    // The accented letter is converted too, so the change to capitals is not limited to plain
    // ASCII.
    EXPECT_EQ(a.tabla_activa->celda(1, 0).a_texto(), "RATÓN");
    EXPECT_EQ(a.tabla_activa->tipo_columna(2), tabro::TipoColumna::Moneda);
    // The document action comes last and waits for the unsaved-changes question.
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::NuevoDocumento{}}));
    // Two cross windows exist but the first was hidden, so only the one created after the hiding
    // counts.
    EXPECT_EQ(contar_ventanas_flotantes(a), 1u);

    // A window asked for the selection keeps to it only when there is one.
    for (bool con_seleccion : {false, true}) {
        SCOPED_TRACE(con_seleccion);
        // Emptied in each round so that the first one really runs without a selection.
        a.seleccion.seleccion_multiple.clear();
        if (con_seleccion) a.seleccion.seleccion_multiple = {Celda{0, 0}, Celda{2, 0}};
        SolicitudesCinta seleccion;
        seleccion.cruce_de_seleccion = true;
        a.aplicar_solicitudes_cinta(seleccion);
        // The newest window is the last in the list; those from earlier steps stay in front of it.
        EXPECT_EQ(a.cruces.ventanas_cruce.back().solo_seleccion, con_seleccion);
    }
}

// The three lists each fill their own field of one record, which is applied once at the end.
// Clicking a list changes nothing in the table by itself.
TEST_F(Menus, ListasDeColumnaActuanSobreSuColumna) {
    AppHoja& a = abrir_con_ventas();
    SolicitudesMenusHoja s;
    auto ui = en_menu([&] { mostrar_lista_tipos_columna(2, s.tipo_columna); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Moneda")));
    EXPECT_FALSE(menu_abierto());
    EXPECT_EQ(s.tipo_columna, (std::pair{std::size_t{2}, tabro::TipoColumna::Moneda}));

    ui = en_menu([&] { mostrar_lista_ajustes_texto_columna(0, s.ajuste_texto); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("MAYÚSCULAS")));
    EXPECT_FALSE(menu_abierto());

    ui = en_menu([&] { mostrar_submenu_enviar_a_suite(s.enviar_a_suite); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Velto Sulko (SQL)")));
    EXPECT_EQ(s.enviar_a_suite, "sulko");
    EXPECT_FALSE(menu_abierto());

    // Another column is selected: each request still acts on the column of its menu.
    a.seleccion.columna_seleccionada = 1;
    a.aplicar_solicitudes_menus_hoja(s);
    EXPECT_EQ(a.tabla_activa->tipo_columna(2), tabro::TipoColumna::Moneda);
    EXPECT_EQ(a.tabla_activa->tipo_columna(1), tabro::TipoColumna::Automatico);
    // Adjusting the text moves the selection from column 1 to the column of its menu, 0.
    EXPECT_EQ(a.seleccion.columna_seleccionada, 0u);
    EXPECT_EQ(a.tabla_activa->celda(0, 0).a_texto(), "TECLADO");
    // Column 1 was the selected one when the record was applied, so its untouched cell shows that
    // the adjustment did not follow the old selection.
    EXPECT_EQ(a.tabla_activa->celda(0, 1).a_texto(), "2");
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Sulko");
    // The launch has to finish first, because the loop below expects no work to be running after
    // each word.
    esperar_trabajo(a);

    // The sheet itself, the control centre and words of no program start nothing.
    for (std::string palabra : {"tabro", "marvo", "Sulko", "velto_sulko", ""}) {
        SolicitudesMenusHoja otra;
        otra.enviar_a_suite = palabra;
        a.aplicar_solicitudes_menus_hoja(otra);
        EXPECT_FALSE(a.trabajo) << palabra;
    }
}

TEST_F(Menus, TransformarColumnaDeLaCinta) {
    AppHoja& a = abrir();
    std::optional<tabro::TransformacionTexto> t;
    auto ui = en_menu([&] { mostrar_menu_texto_columna(t, a.texto_relleno_vacias); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Convertir a minúsculas")));
    EXPECT_EQ(t, (tabro::TransformacionTexto{tabro::TransformacionTexto::Tipo::Minusculas, {}}));
    EXPECT_FALSE(menu_abierto());
    // An empty fill text asks to fill with an empty text.
    a.texto_relleno_vacias.clear();
    ui = en_menu([&] { mostrar_menu_texto_columna(t, a.texto_relleno_vacias); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Aplicar relleno a vacíos")));
    // The optional still held the lower-case request, so this also proves that it was replaced. A
    // present but empty text is different from no request at all.
    EXPECT_EQ(t, (tabro::TransformacionTexto{tabro::TransformacionTexto::Tipo::RellenarVacios, ""}));
}

// The menu records the format, applying the record asks for a destination, and answering the
// dialog starts the writing. The proposed name is the document's name with "limpio_" in front.
TEST_F(Menus, ExportarPideElDialogoYEscribe) {
    AppHoja& a = abrir_con_ventas();
    struct Caso {
        const char* boton;
        const char* propuesto;
        const char* elegido;
    } casos[] = {
        {"Exportar CSV (.csv)...", "limpio_ventas.csv", "menu.csv"},
        {"Exportar Excel (.xlsx)...", "limpio_ventas.xlsx", "menu.xlsx"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        SolicitudesCinta s;
        auto ui = en_menu([&] { mostrar_menu_exportar(s.exportar); });
        cuadro(ui);
        ASSERT_TRUE(pulsar(ui, id(c.boton)));
        EXPECT_FALSE(menu_abierto());
        a.aplicar_solicitudes_cinta(s);
        ASSERT_FALSE(dialogos->peticiones.empty());
        // Requests are not cleared between the cases, so the latest one is read.
        EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, c.propuesto);
        dialogos->respuestas.push_back(raiz / c.elegido);
        a.atender_dialogos();
        esperar_trabajo(a);
        EXPECT_TRUE(fs::exists(raiz / c.elegido));
    }
}

TEST_F(Menus, BloquesDeAnalisisMarcanElCambio) {
    abrir();
    tabro::ConfigAnalisis config;
    bool cambiado = false;
    // This menu edits the configuration it is given and raises a flag, with no request record in
    // between.
    auto ui = en_menu([&] { mostrar_menu_bloques_analisis(config, cambiado, paleta); });
    cuadro(ui);
    EXPECT_FALSE(cambiado);
    ASSERT_TRUE(pulsar(ui, id("Composición de tipos")));
    // The blocks start out visible, so one click hides them.
    EXPECT_FALSE(config.mostrar_composicion);
    EXPECT_TRUE(cambiado);
    EXPECT_TRUE(menu_abierto());
    ASSERT_TRUE(pulsar(ui, id("Gráfica interactiva (Velto Gráficos)")));
    EXPECT_FALSE(config.mostrar_grafica);
}

// The cases form a sequence over one list. "Deshacer" starts in the middle, is removed, and when
// ticked again comes back at the end, after "Alternar tema", and not in its old place.
TEST_F(Menus, BarraRapidaQuitaOAnadeAlFinal) {
    AppHoja& a = abrir();
    a.config->acciones_rapidas = {tabro::AccionRapida::GuardarProyecto, tabro::AccionRapida::Deshacer,
                                 tabro::AccionRapida::ExportarCsv};
    struct Caso {
        const char* casilla;
        std::vector<tabro::AccionRapida> despues;
    } casos[] = {
        {"Deshacer  (Ctrl+Z)", {tabro::AccionRapida::GuardarProyecto, tabro::AccionRapida::ExportarCsv}},
        {"Alternar tema",
         {tabro::AccionRapida::GuardarProyecto, tabro::AccionRapida::ExportarCsv, tabro::AccionRapida::CambiarTema}},
        {"Deshacer  (Ctrl+Z)",
         {tabro::AccionRapida::GuardarProyecto, tabro::AccionRapida::ExportarCsv, tabro::AccionRapida::CambiarTema,
          tabro::AccionRapida::Deshacer}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.casilla);
        SolicitudesBarraRapida s;
        // Built again in every round although the menu stays open, because the function refers to
        // that round's record.
        auto ui = en_menu([&] { mostrar_menu_opciones_barra_rapida(a.config->acciones_rapidas, s, paleta); });
        cuadro(ui);
        ASSERT_TRUE(pulsar(ui, id(c.casilla)));
        EXPECT_TRUE(menu_abierto());
        a.aplicar_solicitudes_barra_rapida(s);
        EXPECT_EQ(a.config->acciones_rapidas, c.despues);
        EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->acciones_rapidas, c.despues);
        EXPECT_FALSE(a.modal_acciones_rapidas);
    }
    SolicitudesBarraRapida s;
    auto ui = en_menu([&] { mostrar_menu_opciones_barra_rapida(a.config->acciones_rapidas, s, paleta); });
    cuadro(ui);
    ASSERT_TRUE(pulsar(ui, id("Ordenar y personalizar...")));
    EXPECT_FALSE(menu_abierto());
    a.aplicar_solicitudes_barra_rapida(s);
    EXPECT_TRUE(a.modal_acciones_rapidas);
}

TEST_F(Menus, ListaDeProgramasEntregaLaTablaYSeCierra) {
    AppHoja& a = abrir_con_ventas();
    SolicitudesCinta s;
    auto ui = en_menu([&] { mostrar_menu_enviar_a_programa(s.enviar_a, paleta); });
    cuadro(ui);
    // The sheet itself and the control centre are not offered.
    for (const char* ausente : {"Velto Tabro", "Velto Marvo"}) {
        for (const char* sufijo : {"", "  •  "}) EXPECT_FALSE(buscar(ui, id((std::string(ausente) + sufijo).c_str())));
    }
    ASSERT_TRUE(pulsar(ui, id("Velto Planca  •  Formularios con validación")));
    EXPECT_FALSE(menu_abierto());
    a.aplicar_solicitudes_cinta(s);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Planca");
    esperar_trabajo(a);
}

// The preview of a join result draws its first 50 rows; rows shorter than the headers and
// results wider than the toolkit's grid are drawn without reading past a row.
TEST_F(Menus, VistaPreviaDelCruceMuestraCincuentaFilas) {
    AppHoja& a = abrir();
    tabro::TablaDatos izquierda = tabro::TablaDatos::con_filas_vacias("pedidos.csv", {"Id", "Cliente"}, 120,
                                                                      tabro::TipoColumna::Automatico, "$");
    // The keys repeat 0, 1, 2, so 40 of the 120 left rows have key 1, the only one filled in on
    // the right.
    for (std::size_t f = 0; f < 120; ++f) {
        izquierda.establecer_celda(f, 0, std::to_string(f % 3));
        izquierda.establecer_celda(f, 1, "c" + std::to_string(f));
    }
    tabro::TablaDatos derecha = tabro::TablaDatos::con_filas_vacias("clientes.csv", {"Id", "Nombre"}, 2,
                                                                    tabro::TipoColumna::Automatico, "$");
    derecha.establecer_celda(0, 0, "1");
    derecha.establecer_celda(0, 1, "Ana");
    auto union_ = tabro::unir_tablas(izquierda, derecha, tabro::OpcionesUnion{});
    ASSERT_TRUE(union_);
    // All 120 rows are expected although 80 have no partner, so the default join keeps the
    // unmatched rows on the left. It also leaves more rows than the 50 the preview draws.
    ASSERT_EQ(union_->tabla.filas.size(), 120u);

    tabro::TablaDatos corta;
    corta.encabezados = {"A", "B", "C"};
    // Adds three rows with no cells yet under three headers; only the first row then gets a value.
    corta.filas.resize(3);
    corta.establecer_celda(0, 0, "x");
    tabro::TablaDatos ancha;
    for (int c = 0; c < 100; ++c) ancha.encabezados.push_back("C" + std::to_string(c));
    ancha.filas.resize(1);
    // The only value sits in the last of the 100 columns, so the row reaches the full width of its
    // headers.
    ancha.establecer_celda(0, 99, "z");

    struct Caso {
        const char* nombre;
        const tabro::TablaDatos* tabla;
        std::size_t filas;
    } casos[] = {{"union", &union_->tabla, 50}, {"corta", &corta, 3}, {"ancha", &ancha, 1}, {"vacia", &derecha, 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::size_t dibujadas = 0;
        cuadro([&] {
            ImGui::Begin("##previa");
            dibujadas = mostrar_vista_previa_cruce(a, *c.tabla, paleta, 600.0f);
            // The shortcut guide's rows are drawn in the same window; nothing is checked about
            // them beyond drawing without failing.
            mostrar_filas_guia_atajos(paleta);
            ImGui::End();
        });
        EXPECT_EQ(dibujadas, c.filas);
    }
}

}  // namespace
}  // namespace tabro_ui::prueba
