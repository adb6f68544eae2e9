// The chrome at the top of the sheet driven headless: the quick-action catalogue, the
// quick-access bar, the ribbon with its filter and column toolbar, the control-centre
// pill, the zoom rules and the export buttons (their files read back by Python).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "tabro_ui/catalogo_acciones.hpp"
#include "tabro_ui/menus.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::AccionRapida;
// Runs the real drawing functions under a headless ImGui harness, clicks widgets through ids
// recomputed by hand, and checks the state left in AppHoja. The fixture's abrir creates the app
// and a clicker whose frame draws the quick-access bar and then the ribbon in one base window; the
// tests click through pulsar_boton or that clicker. Some tests skip the click and hand a request
// struct to the app, and others draw a single part in a window of their own. Ids are seeded with a
// live window's id, so a frame must run before one can be computed.
const ImVec2 kPantallaCinta(1280.0f, 400.0f);

class Cinta : public EntornoHojaEnPantalla {
protected:
    // Creates the clicker together with the app, and calling it again replaces both, as the width
    // test does once per width. The frame lambda outlives this call, so it copies pantalla and
    // reaches app and arnes through this.
    AppHoja& abrir(ImVec2 pantalla = kPantallaCinta) {
        AppHoja& a = abrir_en(pantalla);
        clicador.emplace(*arnes, [this, pantalla] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(pantalla);
            ImGui::Begin("##base", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            mostrar_barra_acceso_rapido(*app, arnes->ventana, paleta);
            mostrar_cinta_superior(*app, paleta);
            ImGui::End();
        });
        return a;
    }

    // For tests that need a table from the start: several of them dereference tabla_activa right
    // after this call.
    AppHoja& abrir_con_ventas(ImVec2 pantalla = kPantallaCinta) {
        AppHoja& a = abrir(pantalla);
        abrir_ventas(a);
        return a;
    }

    // An icon-and-text button of the ribbon, by its label (and the glyph id pushed before it).
    bool pulsar_boton(const char* texto, std::optional<int> glifo = std::nullopt, const char* bajo = nullptr) {
        // A frame is drawn first so that "##cinta" exists and reflects whatever state the test has
        // just changed.
        clicador->cuadro();
        const ImGuiWindow* w = ventana_llamada("##cinta");
        if (w == nullptr) return false;
        // Each hash seeds the next, as ImGui's id stack does: window, optional pushed string,
        // optional glyph, label, and last the fixed "##boton_icono_texto". Leaving out a level or
        // swapping two gives another id, and the click then finds nothing.
        ImGuiID semilla = w->ID;
        if (bajo != nullptr) semilla = ImHashStr(bajo, 0, semilla);
        // The glyph is hashed as the raw bytes of an int, which is how ImGui hashes an integer id;
        // hashing its text would not match.
        if (glifo) semilla = ImHashData(&*glifo, sizeof(int), semilla);
        return clicador->pulsar("##cinta", ImHashStr("##boton_icono_texto", 0, ImHashStr(texto, 0, semilla)));
    }

    // Empty until abrir runs, because the clicker needs the harness that abrir_en sets up.
    std::optional<Clicador> clicador;
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
};

// Pins the size of the catalogue and both of its ends, so adding, removing or moving an action at
// either end has to be reflected here.
TEST_F(Cinta, CatalogoDeAccionesRapidas) {
    EXPECT_EQ(accion_rapida::todas().size(), 15u);
    EXPECT_EQ(accion_rapida::todas().front(), AccionRapida::GuardarProyecto);
    EXPECT_EQ(accion_rapida::todas().back(), AccionRapida::CambiarTema);
    // The two texts differ only when there is a shortcut: the help text puts one space before
    // "(F9)" and the menu text puts two. Without a shortcut, as in "Exportar CSV", they are equal.
    struct Caso {
        AccionRapida accion;
        const char* ayuda;
        const char* menu;
    } casos[] = {
        {AccionRapida::ExportarCsv, "Exportar CSV", "Exportar CSV"},
        {AccionRapida::DepurarFormula, "Depurar fórmula (F9)", "Depurar fórmula  (F9)"},
        {AccionRapida::GuardarProyecto, "Guardar proyecto (Ctrl+S)", "Guardar proyecto  (Ctrl+S)"},
        {AccionRapida::QuitarVacias, "Quitar filas vacías", "Quitar filas vacías"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(accion_rapida::texto_ayuda(c.accion), c.ayuda);
        EXPECT_EQ(accion_rapida::texto_menu(c.accion), c.menu);
    }
    // Counts the actions without a shortcut: 6 of the 15, which leaves 9 that have one.
    int sin_atajo = 0;
    for (AccionRapida accion : accion_rapida::todas()) sin_atajo += accion_rapida::atajo(accion) ? 0 : 1;
    EXPECT_EQ(sin_atajo, 6);
    EXPECT_EQ(accion_rapida::glifo(AccionRapida::CambiarTema), velto::IconoSuite::Radio);
    // Only the equality of the two colours is fixed, so both may change together.
    EXPECT_EQ(accion_rapida::color(AccionRapida::QuitarDuplicados), accion_rapida::color(AccionRapida::CambiarTema));
}

// Checks the order of precedence: the project's file name, then the table's name, then "Sin
// documento".
TEST_F(Cinta, EtiquetaDelDocumento) {
    AppHoja& a = abrir();
    EXPECT_EQ(etiqueta_documento(a), "Sin documento");
    a.tabla_activa = TablaDatos::con_filas_vacias("Nueva_tabla", {"A"}, 1, tabro::TipoColumna::Automatico, "$");
    EXPECT_EQ(etiqueta_documento(a), "Nueva_tabla");
    a.documento.ruta_proyecto = raiz / "informe.vtbr";
    EXPECT_EQ(etiqueta_documento(a), "informe.vtbr");
    // A project name that is not UTF-8 gives way to the table's name.
    a.documento.ruta_proyecto = raiz / std::string("mal\xff.vtbr");
    // The byte 0xFF never occurs in valid UTF-8. The path is still set here, so the fallback
    // depends on its name and not on whether there is a project.
    EXPECT_EQ(etiqueta_documento(a), "Nueva_tabla");
}

// The same click is tried with and without unsaved changes. With them it only records
// NuevoDocumento as the pending action: the dialog stays closed and the table stays loaded.
TEST_F(Cinta, NuevoConCambiosSinGuardarQuedaPendiente) {
    AppHoja& a = abrir_con_ventas();
    a.documento.cambios_sin_guardar = true;
    ASSERT_TRUE(pulsar_boton("Nuevo"));
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::NuevoDocumento{}}));
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    ASSERT_TRUE(a.tabla_activa);
    // Without changes it runs at once.
    a.documento.accion_pendiente.reset();
    // The pending action was cleared as well, so finding none after the next click shows that this
    // click recorded none.
    a.documento.cambios_sin_guardar = false;
    ASSERT_TRUE(pulsar_boton("Nuevo"));
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
}

// A true result from pulsar_boton means that the button was found, not that it acted: the disabled
// buttons here return true and leave the state as it was.
TEST_F(Cinta, BotonesDeComandoActuanOSeDeshabilitan) {
    AppHoja& a = abrir();
    // Without a table the table group does nothing, nor undo without history; the
    // dictionary toggles.
    EXPECT_TRUE(pulsar_boton("Buscar/Reemp."));
    EXPECT_FALSE(a.buscar_reemplazar.modal_buscar_reemplazar);
    // A known text is planted in the status so that any message written by the undo click would
    // show up.
    a.mensaje_estado = "sin cambios";
    EXPECT_TRUE(pulsar_boton("Deshacer"));
    EXPECT_EQ(a.mensaje_estado, "sin cambios");
    // The window has two modes. A click closes it only when it is already open as the dictionary;
    // when it is open as the debugger, the click keeps it open and clears
    // diccionario_en_depurador.
    ASSERT_TRUE(pulsar_boton("Diccionario fx"));
    EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta);
    EXPECT_FALSE(a.herramientas_formula.diccionario_en_depurador);
    ASSERT_TRUE(pulsar_boton("Diccionario fx"));
    EXPECT_FALSE(a.herramientas_formula.ventana_diccionario_abierta);
    // From debugger mode a click switches the window to the dictionary.
    a.herramientas_formula.ventana_diccionario_abierta = true;
    a.herramientas_formula.diccionario_en_depurador = true;
    ASSERT_TRUE(pulsar_boton("Diccionario fx"));
    EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta);
    EXPECT_FALSE(a.herramientas_formula.diccionario_en_depurador);
    ASSERT_TRUE(pulsar_boton("Multi-Tabla"));
    EXPECT_TRUE(a.cruces.ventana_multitabla_abierta);

    a.abrir_archivo(fs::path(VELTO_TEST_DATA) / "ventas.csv");
    // The load is waited for and the derived views refreshed before clicking, so the button that
    // did nothing above now meets a table.
    esperar_trabajo(a);
    a.actualizar_vistas_derivadas();
    ASSERT_TRUE(pulsar_boton("Buscar/Reemp."));
    EXPECT_TRUE(a.buscar_reemplazar.modal_buscar_reemplazar);
}

TEST_F(Cinta, BarraDeFiltroYColumna) {
    AppHoja& a = abrir_con_ventas();
    const TablaDatos& t = *a.tabla_activa;
    // No column and a column past the end (99) read the same, so a stale index gives "Ninguna"
    // instead of reading outside the headers. The type label likewise falls back to "Automático".
    EXPECT_EQ(etiqueta_solo_en(t, std::nullopt), "Solo en: Ninguna");
    EXPECT_EQ(etiqueta_solo_en(t, 99), "Solo en: Ninguna");
    EXPECT_EQ(etiqueta_solo_en(t, 0), "Solo en: " + t.encabezados[0]);
    EXPECT_EQ(etiqueta_tipo_columna(t, 99), "Tipo: Automático");

    // "Limpiar" empties the filter; the row returns on the next frames.
    a.filtro_texto = "   ";
    // The filter holds three blanks, which is not an empty string. A frame runs with it set so
    // that the button is looked up in the toolbar drawn for that state.
    clicador->cuadro();
    ASSERT_TRUE(clicador->pulsar("##cinta", id_en(ventana_llamada("##cinta"), "Limpiar")));
    EXPECT_TRUE(a.filtro_texto.empty());

    // Column tools show only with a selected column; "Col -" removes it with undo.
    const std::size_t columnas = a.tabla_activa->columnas();
    // Here false means that the button is not drawn at all, unlike a disabled button, which is
    // still found.
    EXPECT_FALSE(pulsar_boton("Asc", static_cast<int>(velto::IconoSuite::OrdenAscendente)));
    EXPECT_FALSE(a.orden_actual);
    a.seleccion.columna_seleccionada = 0;
    // The selection changes which tools are drawn, so the clicker is told to forget before it
    // searches again.
    clicador->olvidar();
    // The label "Col" is not enough to name this button: its id also carries the minus glyph and
    // the pushed string "columna".
    ASSERT_TRUE(pulsar_boton("Col", static_cast<int>(velto::IconoSuite::Menos), "columna"));
    EXPECT_EQ(a.tabla_activa->columnas(), columnas - 1);
    // Exactly one undo step: loading the table left no history, and removing the column adds a
    // single entry.
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);

    // "Cruzar sel." with an empty multi-selection opens a window on the whole table.
    a.seleccion.seleccion_multiple.clear();
    ASSERT_TRUE(pulsar_boton("Cruzar sel.", static_cast<int>(velto::IconoSuite::TablaReglas)));
    ASSERT_EQ(a.cruces.ventanas_cruce.size(), 1u);
    EXPECT_FALSE(a.cruces.ventanas_cruce[0].solo_seleccion);

    // "Rellenar..." without a selected column passes none: the dialog starts on column 0.
    a.seleccion.columna_seleccionada.reset();
    // Starts from 1 so that the 0 expected below can only come from opening the dialog.
    a.relleno.rellenar_columna = 1;
    ASSERT_TRUE(pulsar_boton("Rellenar...", static_cast<int>(velto::IconoSuite::Sigma)));
    EXPECT_TRUE(a.relleno.modal_rellenar_serie);
    EXPECT_EQ(a.relleno.rellenar_columna, 0u);

    // The toolbar is not on the other tabs, and its fields keep their values there.
    a.pestana_activa = tabro::PestanaActiva::EstadisticasYGraficas;
    a.filtro_texto = "x";
    clicador->olvidar();
    // The button was found a few lines above, so failing to find it now is due to the change of
    // tab.
    EXPECT_FALSE(pulsar_boton("Cruzar sel.", static_cast<int>(velto::IconoSuite::TablaReglas)));
    EXPECT_EQ(a.filtro_texto, "x");
}

// Selecting a column or a cell and typing a filter shows more controls in the ribbon; the
// ribbon keeps its height, so the grid below it does not move, at any window width.
TEST_F(Cinta, SeleccionarYFiltrarNoCambianElAltoDeLaCinta) {
    // The app is opened anew for each width, so no selection or filter carries over from the
    // previous one.
    for (const float ancho : {1920.0f, 1280.0f, 1000.0f, 820.0f, 460.0f}) {
        SCOPED_TRACE(ancho);
        AppHoja& a = abrir_con_ventas(ImVec2(ancho, 600.0f));
        // Runs three frames before measuring, because ImGui sizes content from what earlier frames
        // laid out and one frame after a change may still show the old height. A missing window
        // gives 0.
        const auto alto = [&] {
            for (int i = 0; i < 3; ++i) clicador->cuadro();
            const ImGuiWindow* w = ventana_llamada("##cinta");
            return w == nullptr ? 0.0f : w->Size.y;
        };
        const float sin_seleccion = alto();
        // Guards the comparisons below: if the ribbon were missing, each height would be 0 and
        // they would all agree.
        EXPECT_GT(sin_seleccion, 60.0f);
        a.seleccion.columna_seleccionada = 1;
        a.seleccion.celda_seleccionada = Celda{0, 1};
        EXPECT_EQ(alto(), sin_seleccion);
        a.filtro_texto = "teclado";
        // The filter is assigned directly and not typed, so the visible rows must be marked dirty
        // by hand or the refresh would have no reason to redo them.
        a.filas_visibles_sucias = true;
        a.actualizar_vistas_derivadas();
        EXPECT_EQ(alto(), sin_seleccion);
        // Drops the selection but keeps the filter, so the height is also checked with the filter
        // alone.
        a.seleccion.columna_seleccionada.reset();
        a.seleccion.celda_seleccionada.reset();
        EXPECT_EQ(alto(), sin_seleccion);
    }
}

// The row and column tools go as one group: after the filter when they all fit on its line,
// else together on the next one, for a table of three rows and one of a million (whose
// count widens the filter's part): "Cruzar sel." is never alone on a line, with or without
// a selected column. Observed as a user would: along the line of "Cruzar sel.", the pointer
// also finds "+ Fila", the first tool.
TEST_F(Cinta, LasHerramientasDeLaBarraDeFiltroVanJuntasEnUnaLinea) {
    AppHoja& a = abrir();
    std::vector<tabro::TablaDatos> tablas;
    tablas.push_back(tabla_de_textos("ventas.csv", {"Producto", "Precio"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    tablas.push_back(tabro::TablaDatos::con_filas_vacias("millon.csv", {"id", "nombre"}, 1'000'000,
                                                         tabro::TipoColumna::Automatico, "$"));
    for (tabro::TablaDatos& tabla : tablas) {
        SCOPED_TRACE(tabla.filas.size());
        // The visible rows are filled in by hand as 0, 1, 2... so that each row counts as visible.
        // This has to come before the table is moved into the app, since its size is read here.
        a.filas_visibles.resize(tabla.filas.size());
        std::iota(a.filas_visibles.begin(), a.filas_visibles.end(), std::size_t{0});
        a.tabla_activa = std::move(tabla);
        for (const float ancho : {1000.0f, 1264.0f, 1600.0f, 2000.0f}) {
            for (const bool con_columna : {false, true}) {
                SCOPED_TRACE(testing::Message() << ancho << (con_columna ? " con columna" : " sin columna"));
                a.seleccion.columna_seleccionada = con_columna ? std::optional<std::size_t>(1) : std::nullopt;
                a.seleccion.celda_seleccionada = con_columna ? std::optional<Celda>(Celda{0, 1}) : std::nullopt;
                // Written by the lambda on each frame and read after it, so they describe the last
                // frame drawn.
                ImVec2 cruzar_min, cruzar_max;
                float primera_linea = 0.0f;
                ImGuiID ventana = 0;
                const auto barra = [&] {
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(ancho, 200.0f));
                    ImGui::Begin("##barra_filtro_sola", nullptr,
                                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                    primera_linea = ImGui::GetCursorScreenPos().y;
                    // The requests are thrown away: this test looks only at the layout, and the
                    // pointer hovers without clicking.
                    SolicitudesCinta s;
                    mostrar_barra_filtro(a, s, paleta);
                    // GetItemRectMin and GetItemRectMax describe the last item submitted, so this
                    // relies on "Cruzar sel." being the last thing the toolbar draws. Anything
                    // drawn in between, or a tool added after it, would change which rectangle is
                    // measured.
                    cruzar_min = ImGui::GetItemRectMin();
                    cruzar_max = ImGui::GetItemRectMax();
                    ventana = ImGui::GetCurrentWindow()->ID;
                    ImGui::End();
                };
                arnes->cuadro(barra);
                // The second frame lets the layout settle, and its rectangles are the ones used
                // below.
                arnes->cuadro(barra);
                const int icono = static_cast<int>(velto::IconoSuite::Mas);
                // The same chain as in pulsar_boton, written out because the seed is this test's
                // own window: glyph, then "Fila", then the button's fixed suffix.
                const ImGuiID fila = ImHashStr("##boton_icono_texto", 0,
                                               ImHashStr("Fila", 0, ImHashData(&icono, sizeof icono, ventana)));
                bool hallada = false;
                const float y = (cruzar_min.y + cruzar_max.y) * 0.5f;
                // Sweeps the pointer at mid-height from x = 2 in steps of 6 (2, 8, 14...) up to
                // the left edge of "Cruzar sel.", stopping at the first hit. If the two buttons
                // were on different lines, this height would never cross "+ Fila".
                for (float x = 2.0f; x < cruzar_min.x && !hallada; x += 6.0f) {
                    arnes->mover_raton(ImVec2(x, y));
                    arnes->cuadro(barra);
                    // ImGui works out HoveredId while the items are submitted, so it is read only
                    // after a frame with the pointer in its new place.
                    hallada = GImGui->HoveredId == fila;
                }
                // Takes the pointer away so that the next case does not start with a tool hovered.
                arnes->raton_fuera();
                EXPECT_TRUE(hallada) << "\"Cruzar sel.\" no está en la línea de \"+ Fila\"";
                // A wide window holds the whole toolbar on one line.
                if (ancho >= 2000.0f) {
                    // The top of "Cruzar sel." must lie less than one frame height below the point
                    // where the toolbar began, which puts it on the first line.
                    EXPECT_LT(cruzar_min.y, primera_linea + ImGui::GetFrameHeight());
                }
            }
        }
    }
}

// The cases run in order on one app, and each starts from the zoom the previous one left. 0.5 and
// 3.0 are held to the limits 0.65 and 2.0; 2.004 ends at the 2.0 already in force, and 1.254 at
// the 1.25 already in force, so neither is written.
TEST_F(Cinta, ZoomSeAcotaYSoloSeGuardaCuandoCambia) {
    AppHoja& a = abrir();
    struct Caso {
        float pedido;
        float esperado;
        bool escrito;
    } casos[] = {
        {0.5f, 0.65f, true}, {3.0f, 2.0f, true}, {2.004f, 2.0f, false}, {1.25f, 1.25f, true}, {1.254f, 1.25f, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        // With the file deleted before each request, its existence afterwards is the proof that
        // this request wrote it.
        fs::remove(ruta_config());
        SolicitudesCinta s;
        s.zoom = c.pedido;
        a.aplicar_solicitudes_cinta(s);
        EXPECT_FLOAT_EQ(a.config->zoom_tabla, c.esperado);
        EXPECT_EQ(fs::exists(ruta_config()), c.escrito);
    }
    // Resetting the workspace brings 100% and every panel back, and says so.
    a.config->mostrar_barra_estado = false;
    SolicitudesCinta s;
    s.restablecer_espacio = true;
    a.aplicar_solicitudes_cinta(s);
    // The last case left the zoom at 1.25, so 1.0 is a real change made by the reset.
    EXPECT_FLOAT_EQ(a.config->zoom_tabla, 1.0f);
    EXPECT_TRUE(a.config->mostrar_barra_estado);
    EXPECT_EQ(a.mensaje_estado, "Espacio de trabajo restablecido.");
}

TEST_F(Cinta, BarraDeAccesoRapido) {
    AppHoja& a = abrir();
    // Replaces the configured actions with three known ones, so the positions 0, 1 and 2 used
    // below are fixed.
    a.config->acciones_rapidas = {AccionRapida::Deshacer, AccionRapida::BuscarReemplazar, AccionRapida::MotorFormulas};
    clicador->cuadro();
    const ImGuiWindow* w = ventana_llamada("##barra_acceso_rapido");
    ASSERT_NE(w, nullptr);
    // Rebuilds the id of an icon-only button: position, glyph, help text, then a fixed suffix. As
    // the position is part of it, the same action in another slot has a different id.
    auto boton = [&](int posicion, AccionRapida accion) {
        const int glifo = static_cast<int>(accion_rapida::glifo(accion));
        const std::string ayuda = accion_rapida::texto_ayuda(accion);
        ImGuiID semilla = ImHashData(&posicion, sizeof(int), w->ID);
        semilla = ImHashData(&glifo, sizeof(int), semilla);
        semilla = ImHashStr(ayuda.c_str(), 0, semilla);
        return ImHashStr("##boton_solo_icono", 0, semilla);
    };
    // Undo and find-and-replace are disabled without history or table; the engine window is not.
    a.mensaje_estado = "sin cambios";
    clicador->pulsar("##barra_acceso_rapido", boton(0, AccionRapida::Deshacer));
    clicador->pulsar("##barra_acceso_rapido", boton(1, AccionRapida::BuscarReemplazar));
    EXPECT_EQ(a.mensaje_estado, "sin cambios");
    EXPECT_FALSE(a.buscar_reemplazar.modal_buscar_reemplazar);
    ASSERT_TRUE(clicador->pulsar("##barra_acceso_rapido", boton(2, AccionRapida::MotorFormulas)));
    EXPECT_TRUE(a.herramientas_formula.ventana_motor_formulas_abierta);

    // The theme toggle switches and writes the configuration each time.
    const ImGuiID tema = ImHashStr("##cambiar_tema", 0, w->ID);
    ASSERT_TRUE(clicador->pulsar("##barra_acceso_rapido", tema));
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    // The theme is read back from the file, which shows that the click saved it and did not only
    // change it in memory.
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->tema, velto::TemaSuite::Claro);
    ASSERT_TRUE(clicador->pulsar("##barra_acceso_rapido", tema));
    EXPECT_EQ(velto::ConfigUsuario::cargar(ruta_config())->tema, velto::TemaSuite::Oscuro);
    // The text names the theme the click leads to, not the one in use.
    EXPECT_STREQ(texto_boton_tema(velto::TemaSuite::Claro), "Cambiar a tema Oscuro");
    EXPECT_STREQ(texto_boton_tema(velto::TemaSuite::Oscuro), "Cambiar a tema Claro");

    // Closing with unsaved changes asks first.
    a.documento.cambios_sin_guardar = true;
    SolicitudesBarraRapida s;
    // The request is built by hand in place of a click on the window's close button. The app
    // records it as pending and does not raise cerrar_ventana_pedido.
    s.peticion_ventana = velto::AccionBotonVentana::Cerrar;
    a.aplicar_solicitudes_barra_rapida(s);
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
    EXPECT_FALSE(a.cerrar_ventana_pedido);
}

TEST_F(Cinta, CentroDeControlYProgramasSinInstalarDanElMensajeDelLanzador) {
    AppHoja& a = abrir_con_ventas();
    // No program in the program folder nor on the search path.
    const char* ruta = std::getenv("PATH");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    // An unset PATH, which getenv reports as null, becomes an empty string.
    const std::string camino = ruta != nullptr ? ruta : "";
    setenv("PATH", (raiz / "vacio").c_str(), 1);
    clicador->cuadro();
    const ImGuiWindow* w = ventana_llamada("##cinta");
    ASSERT_NE(w, nullptr);
    const ImGuiID chip = ImHashStr("##chip_modulo", 0, ImHashStr("Marvo", 0, w->ID));
    ASSERT_TRUE(clicador->pulsar("##cinta", chip));
    EXPECT_FALSE(a.mensaje_estado.empty());
    // The launcher's exact wording is left open: there must be some message, and it must not be
    // the one for success.
    EXPECT_NE(a.mensaje_estado, "Velto Marvo iniciado.");
    const std::string mensaje_marvo = a.mensaje_estado;

    // The "Suite Velto" menu lists the programs; a row starts the hand-off and closes it.
    ASSERT_TRUE(clicador->pulsar("##cinta", id_en(w, "Suite Velto")));
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    const ImGuiWindow* menu = GImGui->OpenPopupStack[0].Window;
    // ImGui makes up the names of popup windows, so the name is taken from the open popup itself.
    // It is kept as a copy because the click closes the menu.
    const std::string nombre_menu = menu->Name;
    ASSERT_TRUE(clicador->pulsar(nombre_menu, id_en(menu, "Velto Cotra  •  Auditoría comparativa")));
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    esperar_trabajo(a);
    // PATH is restored only after the hand-off's job has ended, so its search still runs with the
    // replaced path.
    setenv("PATH", camino.c_str(), 1);
    EXPECT_NE(a.mensaje_estado, mensaje_marvo);
    EXPECT_NE(a.mensaje_estado.find("velto_cotra"), std::string::npos) << a.mensaje_estado;
}

// The visible rows exported from the export card's buttons, read back by Python's csv
// module and by openpyxl.
TEST_F(Cinta, ExportacionDeFilasVisiblesSeLeeConPython) {
    AppHoja& a = abrir();
    a.tabla_activa = TablaDatos::con_filas_vacias("Nueva_tabla", {"Código", "Precio"}, 3, tabro::TipoColumna::Automatico,
                                                  "$");
    // The second value holds a comma and quotes, so its row reads back intact only if the CSV is
    // quoted and escaped properly.
    const char* valores[3][2] = {{"A-1", "10"}, {"B, \"2\"", "20.5"}, {"A-3", "30"}};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t c = 0; c < 2; ++c) a.tabla_activa->establecer_celda(f, c, valores[f][c]);
    }
    a.marcar_vistas_sucias();
    // The lower-case "a-" has to match "A-1" and "A-3" but not "B, \"2\"", which leaves 2 of the 3
    // rows and shows that the filter ignores case.
    a.filtro_texto = "a-";
    a.solo_columna_activa = false;
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    ASSERT_EQ(a.filas_visibles.size(), 2u);

    std::optional<EtiquetaDialogo> pedido;
    // A second clicker on the same harness, whose frames draw only the export buttons and not the
    // ribbon.
    Clicador botones(*arnes, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("##exportar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        // Only a frame with a request overwrites pedido; a later frame without one would otherwise
        // erase the click's result before the test reads it.
        if (auto p = botones_exportar_tabla(true, a.filas_visibles.size(), 300.0f, paleta)) pedido = p;
        ImGui::End();
    });
    // The CSV dialogs are offered a name without extension and the file still ends in ".csv", so
    // saving adds it. The Excel ones already propose ".xlsx", and it is not doubled.
    struct Caso {
        const char* boton;
        EtiquetaDialogo esperado;
        const char* propuesto;
        const char* archivo;
    } casos[] = {
        {"Exportar solo filas visibles (2) (.csv)", EtiquetaDialogo::ExportarCsvFiltrado, "filtrado_Nueva_tabla",
         "filtrado_Nueva_tabla.csv"},
        {"Exportar solo filas visibles (2) (.xlsx)", EtiquetaDialogo::ExportarExcelFiltrado,
         "filtrado_Nueva_tabla.xlsx", "filtrado_Nueva_tabla.xlsx"},
        {"Exportar tabla completa (.csv)", EtiquetaDialogo::ExportarCsv, "limpio_Nueva_tabla", "limpio_Nueva_tabla.csv"},
        {"Exportar tabla completa (.xlsx)", EtiquetaDialogo::ExportarExcel, "limpio_Nueva_tabla.xlsx",
         "limpio_Nueva_tabla.xlsx"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        pedido.reset();
        botones.cuadro();
        const ImGuiWindow* w = ventana_llamada("##exportar");
        ASSERT_TRUE(botones.pulsar("##exportar", ImHashStr("##boton_icono_texto", 0, ImHashStr(c.boton, 0, w->ID))));
        ASSERT_EQ(pedido, c.esperado);
        // Emptied so that the single request expected below belongs to this case.
        dialogos->peticiones.clear();
        a.pedir_exportacion(*pedido);
        ASSERT_EQ(dialogos->peticiones.size(), 1u);
        EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, c.propuesto);
        // The fake dialog answers with the very name it was offered, inside the test's folder. The
        // answer has to be queued before atender_dialogos collects it, and the export's job must
        // end before the file is looked for.
        dialogos->respuestas.push_back(raiz / dialogos->peticiones[0].nombre_propuesto);
        a.atender_dialogos();
        esperar_trabajo(a);
        ASSERT_TRUE(fs::exists(raiz / c.archivo)) << a.mensaje_estado;
    }
    // CSV files are compared row by row in full, workbooks only by their first column. The
    // encoding utf-8-sig accepts the file with or without a byte order mark, and each assert
    // carries the rows read so that a failure shows them.
    const std::string lector = R"(
import csv, sys, openpyxl
raiz = sys.argv[1]
def csv_filas(nombre):
    with open(raiz + '/' + nombre, newline='', encoding='utf-8-sig') as f:
        return [fila for fila in csv.reader(f)]
def xlsx_filas(nombre):
    hoja = openpyxl.load_workbook(raiz + '/' + nombre).active
    return [['' if v is None else str(v) for v in fila] for fila in hoja.iter_rows(values_only=True)]
visibles = [['Código', 'Precio'], ['A-1', '10'], ['A-3', '30']]
todas = [['Código', 'Precio'], ['A-1', '10'], ['B, "2"', '20.5'], ['A-3', '30']]
assert csv_filas('filtrado_Nueva_tabla.csv') == visibles, csv_filas('filtrado_Nueva_tabla.csv')
assert csv_filas('limpio_Nueva_tabla.csv') == todas, csv_filas('limpio_Nueva_tabla.csv')
assert [f[0] for f in xlsx_filas('filtrado_Nueva_tabla.xlsx')] == [f[0] for f in visibles], xlsx_filas('filtrado_Nueva_tabla.xlsx')
assert [f[0] for f in xlsx_filas('limpio_Nueva_tabla.xlsx')] == [f[0] for f in todas], xlsx_filas('limpio_Nueva_tabla.xlsx')
)";
    escribir_archivo(raiz / "lector.py", lector);
    const Salida python = ejecutar({kPython, (raiz / "lector.py").string(), raiz.string()});
    // A failed Python assert ends the script with a non-zero code, and its output is added to the
    // test's message.
    EXPECT_EQ(python.codigo, 0) << python.texto;
}

// An ending of ".csv" is kept in either case and not added twice, ".xlsx" is replaced by ".csv",
// and a name without extension stays without one.
TEST_F(Cinta, NombresPropuestosDeExportacion) {
    struct Caso {
        const char* tabla;
        const char* csv;
    } casos[] = {
        {"Nueva_tabla", "limpio_Nueva_tabla"},
        {"ventas.csv", "limpio_ventas.csv"},
        {"VENTAS.CSV", "limpio_VENTAS.CSV"},
        {"libro.xlsx", "limpio_libro.csv"},
    };
    for (const Caso& c : casos) EXPECT_EQ(nombre_exportacion_csv("limpio_", c.tabla), c.csv);
}

}  // namespace
}  // namespace tabro_ui::prueba
