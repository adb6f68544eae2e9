// The sheet's dialogs driven headless through their host: the unsaved-changes question
// with its three answers, find and replace, the fill series, the new document, the
// quick-action customisation and the shortcut guide.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clics_prueba.hpp"
#include "cierre_prueba.hpp"
#include "entorno_prueba.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_ui/catalogo_acciones.hpp"
#include "ui/vistas.hpp"

namespace tabro_ui::prueba {
namespace {

// Opens the sheet without a screen, sets dialog state straight on AppHoja, presses buttons by
// label and reads back what the press left in the application. Tests that press through clicador
// first call abrir or abrir_con_ventas, because these build it; its frames draw the dialogs alone.
// File dialogs are played in two halves: a press leaves a request in dialogos->peticiones, the
// test queues an answer, and atender_dialogos delivers it. Pure text and list helpers are checked
// directly from tables of cases, and the last test runs the complete update to see that input does
// not reach the sheet behind a question.
class Modales : public EntornoHojaEnPantalla {
protected:
    // The clicker can be built only after abrir_en, because it takes the harness by reference. Its
    // frame function captures this and looks up app when it runs, so it draws whichever
    // application is current. Calling abrir again replaces the earlier clicker.
    AppHoja& abrir() {
        AppHoja& a = abrir_en(ImVec2(1280.0f, 800.0f));
        clicador.emplace(*arnes, [this] { mostrar_modales(*app, paleta); });
        return a;
    }

    // For tests that dereference tabla_activa or count its rows: the sales table is already loaded
    // when this returns.
    AppHoja& abrir_con_ventas() {
        AppHoja& a = abrir();
        abrir_ventas(a);
        return a;
    }

    // Draws one frame before the lookup, so a dialog whose flag was set on the previous line
    // already has its window. A missing window gives false rather than a crash; callers assert on
    // the result where the press has to work.
    bool pulsar(const char* ventana, const char* etiqueta) {
        clicador->cuadro();
        const ImGuiWindow* w = ventana_llamada(ventana);
        if (w == nullptr) return false;
        return clicador->pulsar(ventana, id_en(w, etiqueta));
    }

    // ImGui keeps a window's record after it stops being drawn, so finding it by name is not
    // enough: Active tells whether the frame just drawn submitted it. That frame is a real one, so
    // calling this also lets a dialog correct its fields, which the fill tests rely on.
    bool ventana_visible(const char* nombre) {
        clicador->cuadro();
        const ImGuiWindow* w = ImGui::FindWindowByName(nombre);
        return w != nullptr && w->Active;
    }

    // Empty until abrir runs, since the harness it needs does not exist before that.
    std::optional<Clicador> clicador;
    // Read by the clicker's frame function through this, so it has to live as long as the fixture.
    const velto::PaletaSuite paleta = velto::PaletaSuite::para_tema(velto::TemaSuite::Oscuro);
};

// The question is a fixed opening plus an ending chosen by the kind of action. The whole string is
// compared, so the path given to AbrirRuta must not show up in it.
TEST_F(Modales, DescripcionDeCadaAccionEnLaPregunta) {
    struct Caso {
        AccionDocumento accion;
        const char* final;
    } casos[] = {
        {{AccionDocumento::NuevoDocumento{}}, "crear un nuevo documento en blanco?"},
        {{AccionDocumento::AbrirRuta{"/tmp/otro.csv"}}, "abrir otro archivo?"},
        {{AccionDocumento::AbrirDialogo{}}, "abrir un archivo nuevo?"},
        {{AccionDocumento::AbrirProyectoDialogo{}}, "abrir otro proyecto .vtbr?"},
        {{AccionDocumento::CerrarVentana{}}, "cerrar Velto Tabro?"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(texto_cambios_sin_guardar(c.accion),
                  std::string("Hay cambios sin guardar en el documento actual. ¿Qué deseas hacer antes de ") + c.final);
    }
}

TEST_F(Modales, NuevoConCambiosQuedaPendienteYLaPreguntaDescartaOCancela) {
    AppHoja& a = abrir_con_ventas();
    // A copy, because the table behind tabla_activa may be replaced later and the row count must
    // come from before the requests.
    const TablaDatos original = *a.tabla_activa;
    // Set by hand, without a real edit: the flag alone is what makes the next request ask instead
    // of run.
    a.documento.cambios_sin_guardar = true;
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::NuevoDocumento{}}));
    // While the question is open the parked action has not started, so its own dialog must still
    // be closed.
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    // A second request replaces the parked one, and the question names the new one.
    a.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirDialogo{}}));
    EXPECT_TRUE(ventana_visible("Cambios sin guardar"));

    ASSERT_TRUE(pulsar("Cambios sin guardar", "Cancelar"));
    // Cancelling forgets the parked action but keeps the edits and their flag. The empty request
    // list below shows that the parked open did not slip through to a file dialog.
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_EQ(a.tabla_activa->filas.size(), original.filas.size());
    EXPECT_TRUE(dialogos->peticiones.empty());
    EXPECT_FALSE(ventana_visible("Cambios sin guardar"));

    // Discarding a parked new document opens the new-document dialog in the same frame; the
    // edits go once the new document is created.
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    ASSERT_TRUE(pulsar("Cambios sin guardar", "Descartar cambios"));
    EXPECT_FALSE(a.documento.accion_pendiente);
    // Discarding does not clear the flag by itself. Someone who then backs out of the new-document
    // dialog still has unsaved edits, so the flag falls only when the document is created.
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_TRUE(ventana_visible("Nuevo documento / proyecto"));
    ASSERT_TRUE(pulsar("Nuevo documento / proyecto", "Crear documento"));
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    // No name was entered in the test, so this is the default one with its extension.
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "Nueva_tabla.csv");
}

// The same question is answered twice with "save and continue": first the file dialog is
// cancelled, then a path is given. The parked action must survive the first round and run after
// the second.
TEST_F(Modales, GuardarYContinuarConservaLaPreguntaHastaQueSeGuarda) {
    AppHoja& a = abrir_con_ventas();
    a.documento.cambios_sin_guardar = true;
    a.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});

    // Without a project path the save asks where; a cancelled dialog keeps the question.
    ASSERT_TRUE(pulsar("Cambios sin guardar", "Guardar proyecto (.vtbr) y continuar"));
    // An assertion that stops the test, because the next line indexes the request.
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].filtros.at(0).nombre, "Proyecto Velto Tabro");
    dialogos->respuestas.push_back(std::nullopt);
    // The answer is queued after the press and handed over here; until this call the save is still
    // waiting for a path.
    a.atender_dialogos();
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::NuevoDocumento{}}));
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    EXPECT_TRUE(ventana_visible("Cambios sin guardar"));

    // A chosen path writes the project, and only then the parked action runs.
    ASSERT_TRUE(pulsar("Cambios sin guardar", "Guardar proyecto (.vtbr) y continuar"));
    dialogos->respuestas.push_back(raiz / "guardado.vtbr");
    a.atender_dialogos();
    // The project is written by a background job, so the file, the flag and the parked action can
    // be checked only once it has ended.
    esperar_trabajo(a);
    EXPECT_TRUE(fs::exists(raiz / "guardado.vtbr"));
    EXPECT_FALSE(a.documento.accion_pendiente);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
    // The flag is read without drawing another frame: finishing the save is enough to run the
    // parked action.
    EXPECT_TRUE(a.nuevo_documento.modal_nuevo_documento);
}

TEST_F(Modales, GuardarYContinuarQueFallaConservaLaPregunta) {
    AppHoja& a = abrir_con_ventas();
    // A folder stands where the project file should go: the write fails.
    fs::create_directories(raiz / "ocupado.vtbr" / "dentro");
    // With a path already set the save does not ask where, so the press goes straight to the write
    // that fails.
    a.documento.ruta_proyecto = raiz / "ocupado.vtbr";
    a.documento.cambios_sin_guardar = true;
    a.solicitar_accion_documento({AccionDocumento::CerrarVentana{}});
    ASSERT_TRUE(pulsar("Cambios sin guardar", "Guardar proyecto (.vtbr) y continuar"));
    esperar_trabajo(a);
    // A failed save must not let the close go ahead, or the edits would be lost: the action stays
    // parked and no close is requested.
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::CerrarVentana{}}));
    EXPECT_FALSE(a.cerrar_ventana_pedido);
    // Only the fixed start is compared; the rest carries the cause of the failure, printed here if
    // the check does not hold.
    EXPECT_TRUE(a.mensaje_estado.starts_with("Error al guardar proyecto .vtbr: ")) << a.mensaje_estado;
}

TEST_F(Modales, BuscarYReemplazarSeQuedaAbiertoYSeDeshace) {
    AppHoja& a = abrir_con_ventas();
    // Copied before any replacement, as the reference for both the changed cells and the undo.
    const TablaDatos original = *a.tabla_activa;
    a.buscar_reemplazar.modal_buscar_reemplazar = true;
    // No column is selected yet, so the label has its own text for that; with index 1 selected it
    // becomes that column's header.
    EXPECT_EQ(etiqueta_columna_busqueda(a), "Sin columna");
    a.seleccion.columna_seleccionada = 1;
    EXPECT_EQ(etiqueta_columna_busqueda(a), a.tabla_activa->encabezados[1]);

    // Nothing to find: the button is disabled.
    a.buscar_reemplazar.texto_buscar.clear();
    a.mensaje_estado = "sin cambios";
    // The result is deliberately not asserted, since a disabled button may not be pressable at
    // all. The marker text left in mensaje_estado shows whether anything ran.
    pulsar("Buscar y Reemplazar", "Reemplazar todo");
    EXPECT_EQ(a.mensaje_estado, "sin cambios");
    // A text that is nowhere: 0 cells, no undo step, the dialog stays.
    a.buscar_reemplazar.texto_buscar = "no está en la tabla";
    ASSERT_TRUE(pulsar("Buscar y Reemplazar", "Reemplazar todo"));
    EXPECT_EQ(a.mensaje_estado, "Buscar y reemplazar: 0 celdas actualizadas.");
    // A replacement that changes nothing must leave no empty undo step and must not mark the
    // document as changed.
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());
    EXPECT_FALSE(a.documento.cambios_sin_guardar);

    // Replacing every "a" by nothing changes cells, keeps the dialog open, and undoes in one step.
    a.buscar_reemplazar.texto_buscar = "a";
    a.buscar_reemplazar.texto_reemplazar.clear();
    ASSERT_TRUE(pulsar("Buscar y Reemplazar", "Reemplazar todo"));
    EXPECT_TRUE(a.buscar_reemplazar.modal_buscar_reemplazar);
    EXPECT_NE(a.mensaje_estado, "Buscar y reemplazar: 0 celdas actualizadas.");
    // Many cells may change in one press, yet they form a single entry, so one undo restores them
    // together.
    EXPECT_EQ(a.documento.historial.pila_deshacer.size(), 1u);
    EXPECT_TRUE(a.documento.cambios_sin_guardar);
    // Guards the loop below: if no cell differed, its inner check would not run and the test would
    // pass without proving anything.
    bool cambio = false;
    for (std::size_t f = 0; f < original.filas.size(); ++f) {
        for (std::size_t c = 0; c < original.columnas(); ++c) {
            const std::string antes = original.celda(f, c).a_texto();
            const std::string ahora = a.tabla_activa->celda(f, c).a_texto();
            // Cells that read the same as before are skipped, so the test does not fix which cells
            // the replacement reaches, only that a changed one has no "a" left.
            if (antes != ahora) {
                cambio = true;
                EXPECT_EQ(ahora.find('a'), std::string::npos) << ahora;
            }
        }
    }
    EXPECT_TRUE(cambio);
    a.deshacer();
    for (std::size_t f = 0; f < original.filas.size(); ++f) {
        // The cells themselves are compared here, not their text as above.
        for (std::size_t c = 0; c < original.columnas(); ++c)
            EXPECT_EQ(a.tabla_activa->celda(f, c), original.celda(f, c)) << f << "," << c;
    }

    ASSERT_TRUE(pulsar("Buscar y Reemplazar", "Cerrar"));
    EXPECT_FALSE(a.buscar_reemplazar.modal_buscar_reemplazar);
}

TEST_F(Modales, VistaPreviaYAvisoDelRelleno) {
    // The third case trims the prefix. The padding applies to whole, non-negative numbers: with
    // three zeros 0.5 and 1.5 stay as they are while 1 and 2 become 001 and 002, and with two
    // zeros -2 and -1 stay while 0 becomes 00.
    struct Caso {
        double inicio;
        double paso;
        const char* prefijo;
        std::uint32_t ceros;
        const char* vista;
    } casos[] = {
        {1.0, 1.0, "", 0, "Vista previa: 1, 2, 3, 4, ..."},
        {1.0, 1.0, "FOL-", 4, "Vista previa: FOL-0001, FOL-0002, FOL-0003, FOL-0004, ..."},
        {1.0, 1.0, "  FOL- ", 4, "Vista previa: FOL-0001, FOL-0002, FOL-0003, FOL-0004, ..."},
        {0.5, 0.5, "", 3, "Vista previa: 0.5, 001, 1.5, 002, ..."},
        {-2.0, 1.0, "", 2, "Vista previa: -2, -1, 00, 01, ..."},
        {0.1, 0.2, "", 0, "Vista previa: 0.1, 0.30000000000000004, 0.5, 0.7000000000000001, ..."},
    };
    // The last case fixes how terms are computed: start plus index times step gives 0.1 + 3 * 0.2
    // = 0.7000000000000001, while adding the step to the previous term would give 0.5 + 0.2 = 0.7.
    // The preview shows the doubles unrounded.
    for (const Caso& c : casos) EXPECT_EQ(vista_previa_serie(c.inicio, c.paso, c.prefijo, c.ceros), c.vista);
    // Filling to row 100 in a table of 25 adds 100 - 25 = 75 rows. An end at or before the last
    // row adds none, and then there is no notice at all.
    EXPECT_EQ(aviso_filas_nuevas(100, 25), "Se agregarán 75 fila(s) nuevas automáticamente al final (actual: 25).");
    EXPECT_FALSE(aviso_filas_nuevas(25, 25));
    EXPECT_FALSE(aviso_filas_nuevas(3, 25));
}

TEST_F(Modales, RellenoMuestraSuErrorHastaCerrarYCancelarNoRellena) {
    AppHoja& a = abrir_con_ventas();
    const TablaDatos original = *a.tabla_activa;
    // Column 99 lies past the table's columns, yet the dialog still has to open.
    a.abrir_modal_rellenar_serie(true, 99);
    ASSERT_TRUE(a.relleno.modal_rellenar_serie);
    // A column left over from a wider table is pulled back when the dialog is drawn.
    a.relleno.rellenar_columna = 50;
    // This frame does the correction checked on the next line: 50 becomes the index of the last
    // column.
    EXPECT_TRUE(ventana_visible("Rellenar serie o fórmula"));
    EXPECT_EQ(a.relleno.rellenar_columna, original.columnas() - 1);

    a.relleno.rellenar_con_formula = true;
    // An equals sign followed by blanks counts as no formula.
    a.relleno.formula_relleno = "=  ";
    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "Aplicar relleno"));
    EXPECT_EQ(a.relleno.error_rellenar_serie, "Escribe una fórmula (por ejemplo =N o =[ANTERIOR] + 1).");
    // On an error the dialog stays open with its message, and no rows have been added.
    EXPECT_TRUE(a.relleno.modal_rellenar_serie);
    EXPECT_EQ(a.tabla_activa->filas.size(), original.filas.size());

    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "Cancelar"));
    EXPECT_FALSE(a.relleno.modal_rellenar_serie);
    // Cancelling also drops the error, so the dialog does not show an old message the next time it
    // opens.
    EXPECT_FALSE(a.relleno.error_rellenar_serie);
    EXPECT_TRUE(a.documento.historial.pila_deshacer.empty());

    // A series fill closes the dialog.
    a.abrir_modal_rellenar_serie(true, 0);
    a.relleno.rellenar_con_formula = false;
    a.relleno.rellenar_prefijo = "FOL-";
    a.relleno.rellenar_ceros = 4;
    // Rows are counted from 1 and the end is included: 1 to 2 fills indexes 0 and 1, and four
    // digits turn 1 into 0001 after the prefix.
    a.relleno.rellenar_desde = 1;
    a.relleno.rellenar_hasta = 2;
    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "Aplicar relleno"));
    EXPECT_FALSE(a.relleno.modal_rellenar_serie);
    EXPECT_FALSE(a.relleno.error_rellenar_serie);
    EXPECT_EQ(a.tabla_activa->celda(0, 0).a_texto(), "FOL-0001");
    EXPECT_EQ(a.tabla_activa->celda(1, 0).a_texto(), "FOL-0002");
}

// The dialog's buttons reach the fields they name once the window was drawn; the mode's
// switch shows the other section in the same frame.
TEST_F(Modales, RellenoBotonesCambianSusCampos) {
    AppHoja& a = abrir_con_ventas();
    a.abrir_modal_rellenar_serie(true, 0);
    // Starting values unlike 1 and 100, so the button's effect can be told from what was there
    // before.
    a.relleno.rellenar_desde = 7;
    a.relleno.rellenar_hasta = 9;
    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "1..100"));
    EXPECT_EQ(a.relleno.rellenar_desde, 1u);
    EXPECT_EQ(a.relleno.rellenar_hasta, 100u);
    a.relleno.rellenar_con_formula = false;
    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "Con fórmula (N, [ANTERIOR], ...)"));
    EXPECT_TRUE(a.relleno.rellenar_con_formula);
    // This button belongs to the formula section, so it is there to press only because the
    // previous press switched the mode.
    ASSERT_TRUE(pulsar("Rellenar serie o fórmula", "Múltiplos (=N * 10)"));
    EXPECT_EQ(a.relleno.formula_relleno, "=N * 10");
    // Rows past the limit are pulled back, the end never before the start.
    a.relleno.rellenar_desde = 600000;
    // 3 is within the limit by itself. It moves because the start, pulled back from 600000 to
    // kFilaMaximaRelleno, is now above it, and the end is raised to meet the start.
    a.relleno.rellenar_hasta = 3;
    a.relleno.rellenar_ceros = 40;
    EXPECT_TRUE(ventana_visible("Rellenar serie o fórmula"));
    EXPECT_EQ(a.relleno.rellenar_desde, kFilaMaximaRelleno);
    EXPECT_EQ(a.relleno.rellenar_hasta, kFilaMaximaRelleno);
    EXPECT_EQ(a.relleno.rellenar_ceros, kCerosMaximosRelleno);
    EXPECT_TRUE(a.relleno.modal_rellenar_serie);
}

TEST_F(Modales, RellenoSinColumnasNoSeMuestra) {
    AppHoja& a = abrir();
    // A table that exists but has no columns, which is different from having no table: there is no
    // last column to pull the choice back to.
    a.tabla_activa = TablaDatos{};
    a.relleno.modal_rellenar_serie = true;
    EXPECT_FALSE(ventana_visible("Rellenar serie o fórmula"));
    // Drawing drops the request instead of just skipping it, so the dialog does not pop up later
    // when a table with columns arrives.
    EXPECT_FALSE(a.relleno.modal_rellenar_serie);
}

TEST_F(Modales, EncabezadosDeDocumentoNuevo) {
    using E = EstiloEncabezadosNuevo;
    // Typed headers are trimmed and blank ones dropped, so in the first case "Precio" moves up to
    // second place. Missing ones are named by their position, extra ones are cut, and the list is
    // ignored when the style is Numerados.
    struct Caso {
        E estilo;
        std::size_t columnas;
        const char* lista;
        std::vector<std::string> esperados;
    } casos[] = {
        {E::Personalizados, 4, " Código , , Precio", {"Código", "Precio", "Columna 3", "Columna 4"}},
        {E::Personalizados, 2, "a,b,c", {"a", "b"}},
        {E::Personalizados, 2, "", {"Columna 1", "Columna 2"}},
        {E::Numerados, 3, "x", {"Columna 1", "Columna 2", "Columna 3"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(encabezados_documento_nuevo(c.estilo, c.columnas, c.lista), c.esperados);
    const auto letras = encabezados_documento_nuevo(E::Letras, 28, "");
    // Must hold before the indexing and the end() - 3 below.
    ASSERT_EQ(letras.size(), 28u);
    EXPECT_EQ(letras[0], "A");
    // The letters go on as in a spreadsheet: the 26th column is Z, the 27th AA and the 28th AB.
    EXPECT_EQ(std::vector<std::string>(letras.end() - 3, letras.end()), (std::vector<std::string>{"Z", "AA", "AB"}));
}

TEST_F(Modales, DocumentoNuevoSeCreaDesdeElDialogo) {
    AppHoja& a = abrir();
    a.nuevo_documento.modal_nuevo_documento = true;
    // The blanks around the name go and the extension is added, giving "Inventario.csv".
    a.nuevo_documento.nuevo_nombre_tabla = "  Inventario ";
    a.nuevo_documento.nuevo_num_columnas = 4;
    a.nuevo_documento.nuevo_num_filas = 3;
    a.nuevo_documento.nuevo_estilo_encabezados = EstiloEncabezadosNuevo::Personalizados;
    a.nuevo_documento.nuevo_encabezados = " Código , , Precio";
    ASSERT_TRUE(pulsar("Nuevo documento / proyecto", "Crear documento"));
    EXPECT_FALSE(a.nuevo_documento.modal_nuevo_documento);
    ASSERT_TRUE(a.tabla_activa);
    EXPECT_EQ(a.tabla_activa->nombre_archivo, "Inventario.csv");
    EXPECT_EQ(a.tabla_activa->encabezados, (std::vector<std::string>{"Código", "Precio", "Columna 3", "Columna 4"}));
    EXPECT_EQ(a.mensaje_estado, "Documento en blanco creado (3 filas, 4 columnas).");
}

TEST_F(Modales, PersonalizacionAlternaMueveYRestablece) {
    AppHoja& a = abrir();
    using A = tabro::AccionRapida;
    a.config->acciones_rapidas = {A::Deshacer};
    a.modal_acciones_rapidas = true;
    const char* ventana = "Personalizar Botones de Acción Rápida";
    // Reads the file again at each call, so comparing it with the list in memory shows that the
    // change was really written.
    auto orden = [&] { return velto::ConfigUsuario::cargar(ruta_config())->acciones_rapidas; };

    // Ticking appends at the end and writes the configuration at once.
    clicador->cuadro();
    const ImGuiWindow* lista = ventana_llamada("##disponibles");
    ASSERT_NE(lista, nullptr);
    const int clave = static_cast<int>(A::GuardarProyecto);
    // Rebuilds the id the toolkit gives the checkbox: the list's window id, then the action pushed
    // as an integer, then the label. The key has to be an int, because its raw bytes are what is
    // hashed; another width would give a different id.
    const ImGuiID casilla = ImHashStr("Guardar proyecto", 0, ImHashData(&clave, sizeof(int), lista->ID));
    ASSERT_TRUE(clicador->pulsar("##disponibles", casilla));
    EXPECT_EQ(a.config->acciones_rapidas, (std::vector<A>{A::Deshacer, A::GuardarProyecto}));
    EXPECT_EQ(orden(), a.config->acciones_rapidas);

    // "Subir" on the second row moves it first.
    const ImGuiWindow* filas = ventana_llamada("##orden");
    ASSERT_NE(filas, nullptr);
    const int segunda = 1;
    // Widgets inside a table are hashed under the table's own id, so the chain here is window,
    // table, row index, button label. Row index 1 is the second row.
    const ImGuiID tabla = ImHashStr("##filas_orden", 0, filas->ID);
    ASSERT_TRUE(clicador->pulsar("##orden", ImHashStr("Subir", 0, ImHashData(&segunda, sizeof(int), tabla))));
    EXPECT_EQ(a.config->acciones_rapidas, (std::vector<A>{A::GuardarProyecto, A::Deshacer}));
    EXPECT_EQ(orden(), a.config->acciones_rapidas);

    ASSERT_TRUE(pulsar(ventana, "Restablecer por defecto"));
    std::vector<std::string> etiquetas;
    // The defaults are compared by their labels, as the user reads them, in order.
    for (A accion : a.config->acciones_rapidas) etiquetas.emplace_back(accion_rapida::etiqueta(accion));
    EXPECT_EQ(etiquetas, (std::vector<std::string>{"Guardar proyecto", "Deshacer", "Rehacer", "Abrir archivo",
                                                   "Buscar y reemplazar", "Diccionario de fórmulas",
                                                   "Cruces Multi-Tabla"}));
    EXPECT_EQ(orden(), a.config->acciones_rapidas);
    EXPECT_TRUE(a.modal_acciones_rapidas);
    ASSERT_TRUE(pulsar(ventana, "Cerrar"));
    EXPECT_FALSE(a.modal_acciones_rapidas);
}

// At the dialog's first size (520 x 430) every row of the order list shows its whole label,
// the longest ones ("6. Diccionario de fórmulas", "15. Alternar tema") included, beside
// its "Subir" and "Bajar": no label runs under the buttons' column.
TEST_F(Modales, PersonalizacionMuestraCadaEtiquetaEnteraASuTamanoInicial) {
    AppHoja& a = abrir();
    using A = tabro::AccionRapida;
    // Gathered into a vector so the full set can stand beside the default list in the same array.
    std::vector<A> todas;
    for (A accion : accion_rapida::todas()) todas.push_back(accion);
    const std::vector<A> listas[] = {
        {A::GuardarProyecto, A::Deshacer, A::Rehacer, A::AbrirArchivo, A::BuscarReemplazar, A::DiccionarioFormulas,
         A::MultiTabla},
        todas,
    };
    for (const std::vector<A>& lista : listas) {
        SCOPED_TRACE(lista.size());
        a.config->acciones_rapidas = lista;
        a.modal_acciones_rapidas = true;
        // Column widths settle over several frames, since the toolkit lays out a table with the
        // content measured in the previous one; checking after the first could read unsettled
        // sizes.
        for (int i = 0; i < 3; ++i) clicador->cuadro();
        const ImGuiWindow* dialogo = ImGui::FindWindowByName("Personalizar Botones de Acción Rápida");
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->Size.x, 520.0f);
        EXPECT_EQ(dialogo->Size.y, 430.0f);
        const ImGuiWindow* filas = ventana_llamada("##orden");
        ASSERT_NE(filas, nullptr);
        const ImGuiTable* tabla = ImGui::TableFindByID(id_en(filas, "##filas_orden"));
        ASSERT_NE(tabla, nullptr);
        // Must hold before the columns are indexed up to 2.
        ASSERT_EQ(tabla->ColumnsCount, 3);
        const ImGuiTableColumn& etiquetas = tabla->Columns[0];
        // The widest label's right edge must stay inside its column. The half pixel absorbs
        // rounding.
        EXPECT_LE(etiquetas.ContentMaxXUnfrozen, etiquetas.WorkMaxX + 0.5f);
        // The last column is measured against the window's visible area instead, because there the
        // window's edge is what would cut the button.
        EXPECT_LE(tabla->Columns[2].ContentMaxXUnfrozen, filas->InnerClipRect.Max.x + 0.5f) << "\"Bajar\" queda cortado";
    }
}

TEST_F(Modales, MoverFueraDeLaListaNoHaceNada) {
    AppHoja& a = abrir();
    using A = tabro::AccionRapida;
    a.config->acciones_rapidas = {A::Deshacer, A::Rehacer};
    // Three moves lead outside the list: before the start, past the end, and from a position that
    // does not exist. The fourth is a valid swap, showing that moves do work.
    struct Caso {
        std::size_t posicion;
        int desplazamiento;
        std::vector<A> despues;
    } casos[] = {
        {0, -1, {A::Deshacer, A::Rehacer}},
        {1, +1, {A::Deshacer, A::Rehacer}},
        {5, -1, {A::Deshacer, A::Rehacer}},
        {0, +1, {A::Rehacer, A::Deshacer}},
    };
    for (const Caso& c : casos) {
        // Put back for each case, since a move changes the list.
        a.config->acciones_rapidas = {A::Deshacer, A::Rehacer};
        SolicitudesPersonalizacion s;
        s.mover = {{c.posicion, c.desplazamiento}};
        // Applied without drawing, so positions that the dialog's own rows would not offer can be
        // tried.
        a.aplicar_solicitudes_personalizacion(s);
        EXPECT_EQ(a.config->acciones_rapidas, c.despues) << c.posicion << " " << c.desplazamiento;
    }
}

TEST_F(Modales, GuiaDeAtajosSeCierra) {
    AppHoja& a = abrir();
    a.modal_atajos = true;
    EXPECT_TRUE(ventana_visible("Atajos de Teclado de Velto Tabro"));
    ASSERT_TRUE(pulsar("Atajos de Teclado de Velto Tabro", "Cerrar"));
    EXPECT_FALSE(a.modal_atajos);
    EXPECT_FALSE(ventana_visible("Atajos de Teclado de Velto Tabro"));
}

// Behind each open question (the close, Ctrl+O, Ctrl+N, opening a project) the table, its
// tabs, the status and the selected cell's editor stay as they are, whatever is typed,
// pressed, clicked or wheeled (the ribbon, the grid, copy, paste, delete, undo): text typed
// over the selected cell opens no editor behind the question, and Enter after "Cancelar"
// commits nothing.
TEST_F(Modales, NadaDetrasDeLaPreguntaReacciona) {
    struct Caso {
        const char* nombre;
        // Left empty for the close, which keeps the helper's default way of asking; the other
        // cases replace it.
        std::function<void(AppHoja&, const std::function<void()>& ui)> preguntar;
    };
    const Caso casos[] = {
        {"cierre", {}},
        {"Ctrl+O",
         [this](AppHoja&, const std::function<void()>& ui) {
             const int o[] = {'O'};
             arnes->pulsar_teclas(o, true, ui);
         }},
        {"Ctrl+N",
         [this](AppHoja&, const std::function<void()>& ui) {
             const int n[] = {'N'};
             arnes->pulsar_teclas(n, true, ui);
         }},
        {"abrir proyecto",
         [](AppHoja& a, const std::function<void()>&) {
             a.solicitar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = abrir_con_ventas();
        // Without unsaved changes these requests would run at once and no question would open.
        a.documento.cambios_sin_guardar = true;
        a.seleccionar_celda(2, 0, false, false);
        // Runs the application's full update rather than the dialogs alone, so the ribbon, the
        // grid and the shortcuts are there to react wrongly.
        const std::function<void()> ui = [&] { a.actualizar(arnes->ventana); };
        // A fingerprint of what must not change: every cell's text, the number of file dialogs
        // asked for, and whether a job is running. An action that slipped past the question would
        // show in one of them.
        const auto documento = [&] {
            std::string celdas;
            for (std::size_t f = 0; f < a.tabla_activa->filas.size(); ++f)
                for (std::size_t col = 0; col < a.tabla_activa->columnas(); ++col)
                    celdas += a.tabla_activa->filas[f][col].a_texto() + ";";
            return celdas + "|" + std::to_string(dialogos->peticiones.size()) + "|" + (a.trabajo ? "trabajo" : "");
        };
        velto::prueba::PreguntaPrueba pregunta{.documento = documento};
        if (c.preguntar) pregunta.preguntar = [&] { c.preguntar(a, ui); };
        // The wider snapshot adds the status, the active tab, a pending cell edit, the formula
        // bar's text and a pending column rename, so state outside the table is watched too.
        velto::prueba::nada_detras_de_la_pregunta(*arnes, ui, [&] {
            return documento() + "|" + a.mensaje_estado + "|" + std::to_string(static_cast<int>(a.pestana_activa)) +
                   "|" + (a.barra_fx.edicion_celda_pendiente ? "editando" : "") + "|" + a.barra_fx.texto_barra_fx + "|" +
                   (a.renombrar_columna_pendiente ? "renombrando" : "");
        }, pregunta);
        EXPECT_EQ(a.tabla_activa->celda(2, 0).a_texto(), "Monitor");
        // The question must end cancelled, with the edits still unsaved.
        EXPECT_FALSE(a.documento.accion_pendiente);
        EXPECT_TRUE(a.documento.cambios_sin_guardar);
    }
}

}  // namespace
}  // namespace tabro_ui::prueba
