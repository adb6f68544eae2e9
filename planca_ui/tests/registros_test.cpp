// The working record and the records panel's actions called directly: saving new and edited
// records, the next folio, editing, duplicating and deleting rows, the audit, the search
// over the kept row texts, the commands that replace the document and the unsaved-changes
// question, saving the form document and the theme and recent files in the configuration.
#include <fmt/format.h>

#include "entorno_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_planca_core/plantillas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace planca_ui::prueba {
namespace {

// Calls the application's actions directly, without drawing a frame, and reads back the status
// text, the document and the editing state. Rows mostly enter through capturar, which fills the
// named fields of the working record and saves it; whether that save appends or overwrites depends
// on fila_editando. Tests that write cells directly then call registros_cambiados before they
// audit, because the search and the audit work on data kept beside the rows. File dialogs are
// answered by the test and take effect only once atender_dialogos has run. The welcome tests
// follow a card choice into a request structure.
class PlancaRegistros : public EntornoPlanca {};

TEST_F(PlancaRegistros, GuardarEditarYEliminar) {
    AppFormularios& a = lista();
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    EXPECT_EQ(a.estado, "Nuevo registro #1 guardado en la tabla.");
    EXPECT_TRUE(a.sin_guardar);
    // The next record proposes the next folio at once.
    EXPECT_EQ(a.registro_actual[0], "REG-002");
    capturar(a, {{"Concepto", "Tinta"}, {"Importe", "20"}});
    capturar(a, {{"Concepto", "Clips"}, {"Importe", "30"}});
    ASSERT_EQ(a.proyecto.registros.filas.size(), 3u);

    // Rows are indexed from zero here and numbered from one in the messages, so index 2 is
    // reported as #3.
    a.editar_registro(2);
    EXPECT_EQ(a.estado, "Editando registro #3 en el formulario guiado.");
    EXPECT_TRUE(a.mostrar_errores);
    EXPECT_EQ(texto_boton_enviar(a.proyecto.plantilla.visual, a.fila_editando), "Actualizar registro #3");
    // With fila_editando set, the save overwrites row 2 instead of appending, then releases it:
    // the table stays at 3 rows and only the concept, column 1, is changed.
    capturar(a, {{"Concepto", "Grapas"}});
    EXPECT_EQ(a.estado, "Registro #3 actualizado correctamente.");
    EXPECT_FALSE(a.fila_editando);
    EXPECT_EQ(a.proyecto.registros.filas.size(), 3u);
    EXPECT_EQ(texto_celda_mostrada(a.proyecto.registros, 2, 1), "Grapas");

    // Deleting a row above the edited one keeps editing it, one index lower.
    a.editar_registro(2);
    // Rows are now Papel, Tinta, Grapas with index 2 being edited; removing index 0 moves Grapas
    // to index 1, so the link must follow it or the next save would overwrite the wrong row.
    a.aplicar_solicitudes_registros({.fila_a_eliminar = 0});
    EXPECT_EQ(a.estado, "Registro #1 eliminado.");
    EXPECT_EQ(a.fila_editando, std::optional<std::size_t>(1));
    // Deleting the edited row starts a new record; a row past the end is ignored.
    a.aplicar_solicitudes_registros({.fila_a_eliminar = 1});
    EXPECT_FALSE(a.fila_editando);
    EXPECT_FALSE(a.mostrar_errores);
    a.aplicar_solicitudes_registros({.fila_a_eliminar = 7});
    // Index 7 does not exist, so the status still reports the previous deletion. Of the 3 rows
    // only Tinta is left.
    EXPECT_EQ(a.estado, "Registro #2 eliminado.");
    EXPECT_EQ(a.proyecto.registros.filas.size(), 1u);
}

TEST_F(PlancaRegistros, RegistroInvalidoNoSeGuarda) {
    AppFormularios& a = lista();
    // The untouched default record does not meet the form's rules, so this save must stop before
    // it reaches the table.
    a.guardar_registro();
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_EQ(a.estado, fmt::format("Revisa {} campo(s) antes de guardar.", a.validacion_actual.errores.size()));
    // The expected message is built from the same error count, so it would also match with zero
    // errors; this check rules that out.
    EXPECT_GT(a.validacion_actual.errores.size(), 0u);
    EXPECT_TRUE(a.mostrar_errores);
    EXPECT_TRUE(a.proyecto.registros.filas.empty());
}

TEST_F(PlancaRegistros, DuplicarYDesvincular) {
    AppFormularios& a = lista();
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    // The copy goes into the working record, not into the table. No row is linked to it, so saving
    // it would append.
    a.aplicar_solicitudes_registros({.fila_a_duplicar = 0});
    EXPECT_EQ(a.estado, "Registro #1 copiado como nuevo borrador.");
    EXPECT_FALSE(a.fila_editando);
    EXPECT_TRUE(a.mostrar_errores);
    // The folio refuses duplicates: the copy fails until it changes.
    EXPECT_FALSE(a.validacion_actual.valido);
    a.editar_registro(0);
    // Releasing the row matters because a save while row 0 is still linked would overwrite it.
    a.desvincular_registro();
    EXPECT_EQ(a.estado, "Registro desvinculado para guardarse como fila nueva.");
    EXPECT_FALSE(a.fila_editando);
    a.limpiar_registro();
    EXPECT_EQ(a.estado, "Formulario limpio para nuevo registro.");
    // Only the first record was ever stored, so the proposal is again the second folio; the
    // unsaved copy does not use up a number.
    EXPECT_EQ(a.registro_actual[0], "REG-002");
}

TEST_F(PlancaRegistros, SugerirFolioDeLaRequisicion) {
    AppFormularios& a = lista();
    // Nothing is unsaved yet, so the template is applied at once, without the question about
    // changes.
    a.aplicar_plantilla(planca::plantilla_requisicion_compra());
    EXPECT_EQ(a.estado,
              fmt::format("Plantilla '{}' lista para captura.", planca::plantilla_requisicion_compra().nombre));
    EXPECT_EQ(a.proyecto.siguiente_folio(0, a.proyecto.registros), std::optional<std::string>("REQ-2026-006"));
    // Applying a template also renews the working record, whose folio must be the one the project
    // proposes for field 0.
    EXPECT_EQ(a.registro_actual[0], "REQ-2026-006");
}

TEST_F(PlancaRegistros, AuditoriaYBusqueda) {
    AppFormularios& a = lista();
    // An empty table passes the audit, and the filter for failing rows stays off.
    a.auditar_registros();
    EXPECT_EQ(a.estado, "Auditoría completa: los 0 registros cumplen todas las reglas.");
    EXPECT_FALSE(a.estado_es_error);
    EXPECT_FALSE(a.solo_con_errores);
    capturar(a, {{"Concepto", "mayo"}, {"Importe", "10"}});
    capturar(a, {{"Concepto", "junio"}, {"Importe", "20"}});
    // The search ignores the surrounding spaces and the letter case, so this finds "mayo" in row 0
    // and leaves out "junio".
    a.texto_busqueda = " MAYO ";
    EXPECT_EQ(a.filas_visibles(), std::vector<std::size_t>{0});
    // A new record appears in the search at once.
    capturar(a, {{"Concepto", "Mayoreo"}, {"Importe", "30"}});
    // Matching is by substring: "Mayoreo" contains "mayo", so row 2 joins row 0.
    EXPECT_EQ(a.filas_visibles(), (std::vector<std::size_t>{0, 2}));
    // A row that breaks a rule once stored (a required cell emptied).
    a.proyecto.registros.establecer_celda(1, 1, "");
    // Writing a cell directly bypasses the save, so the application has to be told that the rows
    // changed.
    a.registros_cambiados();
    // Row 1 does not contain "mayo"; with the search still set it would be hidden from the filter
    // check below.
    a.texto_busqueda.clear();
    a.auditar_registros();
    EXPECT_EQ(a.estado, "Auditoría detectó 1 fila(s) con reglas incumplidas.");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.solo_con_errores);
    EXPECT_EQ(a.filas_visibles(), std::vector<std::size_t>{1});
    a.aplicar_solicitudes_registros({.fila_a_eliminar = 1});
    EXPECT_TRUE(a.auditoria.empty());
    // Two correct rows remain and the search is empty, yet none is visible: the filter for failing
    // rows stays on after the last failure is deleted.
    EXPECT_TRUE(a.filas_visibles().empty());
}

TEST_F(PlancaRegistros, AuditoriaTrasGuardarEsLaCompleta) {
    // The audit kept across saves equals a fresh audit of every row, with failing rows and
    // duplicates stored beforehand.
    AppFormularios& a = lista();
    capturar(a, {{"Concepto", "uno"}, {"Importe", "1"}});
    capturar(a, {{"Concepto", "dos"}, {"Importe", "2"}});
    // Both rows now share a folio, and row 1 also loses its required concept, so row 1 fails for
    // two separate reasons.
    a.proyecto.registros.establecer_celda(0, 0, "REG-009");
    a.proyecto.registros.establecer_celda(1, 0, "REG-009");
    a.proyecto.registros.establecer_celda(1, 1, "");
    a.registros_cambiados();
    a.auditar_registros();
    // Audits every row again at each call and gathers the results in the same map type as
    // a.auditoria, so the comparison covers the row indices as well as their errors.
    const auto completa = [&] {
        MapaAuditoria m;
        for (auto& [fila, r] : a.proyecto.auditar_registros(a.proyecto.registros)) m.emplace(fila, std::move(r));
        return m;
    };
    EXPECT_EQ(a.auditoria.size(), 2u);
    // Compares after each save, so an error in one update cannot be hidden by a later one; the
    // printed index tells which save diverged.
    for (int i = 0; i < 4; ++i) {
        capturar(a, {{"Concepto", "más"}, {"Importe", "3"}});
        EXPECT_EQ(a.auditoria, completa()) << i;
    }
    // Editing a duplicate away clears both rows.
    a.editar_registro(0);
    // Only row 0 is saved, but row 1 must be judged again too, since its REG-009 is now unique.
    capturar(a, {{"Folio / ID", "REG-100"}});
    EXPECT_EQ(a.estado, "Registro #1 actualizado correctamente.");
    EXPECT_EQ(a.auditoria, completa());
    // Row 1 is still listed because of its empty concept; only its duplicate error has gone.
    EXPECT_EQ(a.auditoria.size(), 1u);
}

TEST_F(PlancaRegistros, GuardarFormularioYRecientes) {
    AppFormularios& a = lista();
    // The argument is false for a plain save and true for "Guardar como". Without a path yet, even
    // the plain save has to ask for one.
    a.guardar_formulario(false);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "Nuevo_Formulario.vplc");
    EXPECT_EQ(dialogos->peticiones[0].titulo, "Guardar formulario .vplc");
    const fs::path ruta = raiz / "req.vplc";
    responder(ruta);
    a.atender_dialogos();
    a.atender_dialogos();
    // A successful save makes the chosen path the document's own and puts it first among the
    // recent files.
    EXPECT_EQ(a.ruta_actual, ruta);
    EXPECT_EQ(etiqueta_documento(a), "req.vplc");
    EXPECT_EQ(a.config->archivos_recientes.front(), ruta.string());
    // "Guardar como" proposes the fixed name again; a plain save writes in place.
    a.guardar_formulario(true);
    EXPECT_EQ(dialogos->peticiones.back().nombre_propuesto, "Nuevo_Formulario.vplc");
    // An empty answer is a cancelled dialog. It must leave ruta_actual alone, because the plain
    // save further down relies on that path.
    responder(std::nullopt);
    a.atender_dialogos();
    a.atender_dialogos();
    capturar(a, {{"Concepto", "Sillas"}, {"Importe", "5"}});
    EXPECT_EQ(etiqueta_documento(a), "req.vplc • Sin guardar");
    a.guardar_formulario(false);
    // Still the two earlier requests: with a known path the save asks nothing.
    EXPECT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_FALSE(a.sin_guardar);
    // A write that fails keeps the old file and the unsaved mark.
    const std::string antes = leer(ruta);
    // A directory that already has the target's name makes the write fail.
    fs::create_directories(raiz / "ocupado.vplc");
    capturar(a, {{"Concepto", "Mesas"}, {"Importe", "7"}});
    a.guardar_en(raiz / "ocupado.vplc");
    EXPECT_TRUE(a.estado_es_error);
    EXPECT_TRUE(a.estado.starts_with("Error al guardar archivo .vplc: ")) << a.estado;
    EXPECT_TRUE(a.sin_guardar);
    // The path must not move to the failed target, or the next plain save would go there.
    EXPECT_EQ(a.ruta_actual, ruta);
    EXPECT_EQ(leer(ruta), antes);
}

TEST_F(PlancaRegistros, ReemplazoConCambiosPregunta) {
    AppFormularios& a = lista();
    // The saved row leaves unsaved changes, which is what makes the template wait for an answer.
    capturar(a, {{"Concepto", "Papel"}, {"Importe", "10"}});
    a.aplicar_plantilla(planca::plantilla_encuesta_marketing());
    ASSERT_TRUE(a.reemplazo.pendiente);
    // While the question is open the document is untouched; the template is only held as pending.
    EXPECT_EQ(a.proyecto.registros.filas.size(), 1u);
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Cancelar);
    EXPECT_FALSE(a.reemplazo.pendiente);
    EXPECT_EQ(a.proyecto.registros.filas.size(), 1u);
    // Save first: through the dialog, then the template is applied.
    a.aplicar_plantilla(planca::plantilla_encuesta_marketing());
    // The document has no path, so this answer opens the save dialog, and the template must wait
    // until the file is written.
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Guardar);
    responder(raiz / "antes.vplc");
    a.atender_dialogos();
    // Runs after the dialogs are attended: the pending template may replace the document only once
    // its save has finished.
    a.atender_reemplazo_tras_guardar();
    a.atender_dialogos();
    a.atender_reemplazo_tras_guardar();
    EXPECT_TRUE(fs::exists(raiz / "antes.vplc"));
    EXPECT_EQ(a.proyecto.plantilla.nombre, planca::plantilla_encuesta_marketing().nombre);
    // The blank form discards on request and opens the designer unmodified.
    a.formulario_en_blanco();
    a.responder_reemplazo(velto::RespuestaCambiosSinGuardar::Descartar);
    EXPECT_EQ(a.proyecto.plantilla.nombre, "Formulario Nuevo — Vudiv Velto");
    EXPECT_FALSE(a.sin_guardar);
    EXPECT_TRUE(a.modo_diseno);
    a.ir_a_captura();
    EXPECT_FALSE(a.modo_diseno);
}

TEST_F(PlancaRegistros, BienvenidaSinCatalogo) {
    AppFormularios& a = crear();
    const velto::DatosBienvenida datos = datos_bienvenida();
    // With an empty catalogue the module offers its own example as the single card.
    const auto tarjetas = velto::contenido_bienvenida(datos, {}, {}).plantillas;
    ASSERT_EQ(tarjetas.size(), 1u);
    EXPECT_EQ(tarjetas[0].nombre, "Ejemplo: Requisición de Compra");
    SolicitudesBienvenida s;
    // The second list tells how many cards come from the catalogue. With 0 of them, card 0 is the
    // module's own example. The choice only fills s; the application acts on it in the next call.
    velto::aplicar_eleccion_bienvenida({velto::AccionBienvenida::ElegirPlantilla{0}}, tarjetas,
                                       velto::con_tarjetas_propias(datos, 0), respuestas_bienvenida(s));
    a.aplicar_solicitudes_bienvenida(s);
    EXPECT_FALSE(a.mostrar_bienvenida);
    EXPECT_EQ(a.proyecto.plantilla.nombre, planca::plantilla_requisicion_compra().nombre);
    EXPECT_EQ(a.estado, fmt::format("Plantilla '{}' lista para captura.", a.proyecto.plantilla.nombre));
}

// Needs no application, because the check ends at the filled request.
TEST(PlancaBienvenida, ElCatalogoOcupaElLugarDelEjemplo) {
    const velto::DatosBienvenida datos = datos_bienvenida();
    const std::vector<velto::PlantillaBienvenida> catalogo = {
        {"Encuesta", "Marketing", fs::path("/plantillas/encuesta.vplc"), velto::TipoModuloSuite::Planca}};
    // The catalogue's card replaces the example instead of being listed beside it, so there is
    // still one card.
    const auto tarjetas = velto::contenido_bienvenida(datos, {}, catalogo).plantillas;
    ASSERT_EQ(tarjetas.size(), 1u);
    EXPECT_EQ(tarjetas[0].nombre, "Encuesta");
    SolicitudesBienvenida s;
    // The same index 0 now falls within the catalogue's single card, so the request carries that
    // card's path instead of the example.
    velto::aplicar_eleccion_bienvenida({velto::AccionBienvenida::ElegirPlantilla{0}}, tarjetas,
                                       velto::con_tarjetas_propias(datos, catalogo.size()), respuestas_bienvenida(s));
    EXPECT_FALSE(s.requisicion);
    EXPECT_EQ(s.abrir, fs::path("/plantillas/encuesta.vplc"));
}

TEST_F(PlancaRegistros, TemaEscribeSoloSuClave) {
    fs::create_directories(ruta_config().parent_path());
    // Written before the application is created, so that it starts with the dark theme and this
    // separator.
    escribir("appdata/config.json", "{\"tema\": \"Oscuro\", \"separador_por_defecto\": \"PuntoYComa\"}");
    AppFormularios& a = lista();
    // Another program changes its own key meanwhile.
    escribir("appdata/config.json", "{\"tema\": \"Oscuro\", \"separador_por_defecto\": \"Tabulador\"}");
    // The application loaded "PuntoYComa"; writing back its whole loaded configuration would undo
    // the other program's "Tabulador".
    a.alternar_tema();
    EXPECT_EQ(a.config->tema, velto::TemaSuite::Claro);
    // The window's clear colour follows the theme: its first component is 242/255 in the light
    // theme and 18/255 in the dark one.
    EXPECT_EQ(a.color_limpieza()[0], 242.0f / 255.0f);
    const std::string texto = leer(ruta_config());
    EXPECT_NE(texto.find("\"Claro\""), std::string::npos) << texto;
    EXPECT_NE(texto.find("Tabulador"), std::string::npos) << texto;
    a.alternar_tema();
    EXPECT_NE(leer(ruta_config()).find("\"Oscuro\""), std::string::npos);
    EXPECT_EQ(a.color_limpieza()[0], 18.0f / 255.0f);
}

}  // namespace
}  // namespace planca_ui::prueba
