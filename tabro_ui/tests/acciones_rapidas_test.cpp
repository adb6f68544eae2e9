// The quick-access bar's actions: what each one runs, with and without a table and with
// unsaved changes.
#include <gtest/gtest.h>

#include "entorno_prueba.hpp"

namespace tabro_ui::prueba {
namespace {

using tabro::AccionRapida;
using tabro::ValorCelda;

// Runs quick actions through AppHoja::ejecutar_accion_rapida and checks what they leave behind:
// requests to the file dialogs, the pending document action, window flags, the stored theme and
// the table's rows. A test starts from con_tabla, or from crear when it needs no table. File
// dialogs are never shown: an action leaves a request in `dialogos`, the test queues an answer,
// and atender_dialogos then acts on it.
class AccionesRapidas : public EntornoHoja {
protected:
    // The rows are chosen for the editing test: two equal "x" rows and one with an empty cell, so
    // removing duplicates and removing empty rows each take exactly one. The table is placed
    // directly in the state, without a load job.
    AppHoja& con_tabla(std::string nombre) {
        AppHoja& a = crear();
        TablaDatos tb;
        tb.nombre_archivo = std::move(nombre);
        tb.encabezados = {"A"};
        tb.filas.push_back({ValorCelda::texto("x")});
        tb.filas.push_back({ValorCelda::texto("x")});
        tb.filas.push_back({ValorCelda{}});
        tb.normalizar();
        a.tabla_activa = std::move(tb);
        return a;
    }
};

TEST_F(AccionesRapidas, LasExportacionesProponenNombreYFiltro) {
    struct Caso {
        const char* tabla;
        AccionRapida accion;
        std::string nombre;
        std::string filtro;
    };
    // The proposed name is "limpio_", the table's name without its extension, and the extension of
    // the export format: "libro.xlsx" as CSV gives "limpio_libro.csv". An empty table name falls
    // back to "datos".
    const Caso casos[] = {
        {"ventas.csv", AccionRapida::ExportarCsv, "limpio_ventas.csv", "Archivos CSV"},
        // CSV text is never offered under a workbook's name.
        {"libro.xlsx", AccionRapida::ExportarCsv, "limpio_libro.csv", "Archivos CSV"},
        {"ventas.csv", AccionRapida::ExportarExcel, "limpio_ventas.xlsx", "Libro de Excel"},
        {"", AccionRapida::ExportarExcel, "limpio_datos.xlsx", "Libro de Excel"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AppHoja& a = con_tabla(c.tabla);
        a.ejecutar_accion_rapida(c.accion);
        // ASSERT rather than EXPECT, because the next lines index the first request and would read
        // past an empty list.
        ASSERT_EQ(dialogos->peticiones.size(), 1u);
        EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Guardar);
        EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, c.nombre);
        ASSERT_EQ(dialogos->peticiones[0].filtros.size(), 1u);
        EXPECT_EQ(dialogos->peticiones[0].filtros[0].nombre, c.filtro);
        // A cancelled dialog starts nothing.
        dialogos->respuestas.push_back(std::nullopt);
        a.atender_dialogos();
        EXPECT_FALSE(a.trabajo);
    }
    // Without a table neither export gets as far as asking for a file name.
    AppHoja& a = crear();
    a.ejecutar_accion_rapida(AccionRapida::ExportarCsv);
    a.ejecutar_accion_rapida(AccionRapida::ExportarExcel);
    EXPECT_TRUE(dialogos->peticiones.empty());
}

TEST_F(AccionesRapidas, AbrirConCambiosPreguntaPrimero) {
    AppHoja& a = con_tabla("ventas.csv");
    a.documento.cambios_sin_guardar = true;
    // An older question is already pending, so the checks below show that a new request replaces
    // it instead of being dropped or queued.
    a.documento.accion_pendiente = AccionDocumento{AccionDocumento::CerrarVentana{}};
    a.ejecutar_accion_rapida(AccionRapida::AbrirArchivo);
    EXPECT_EQ(a.documento.accion_pendiente, AccionDocumento{AccionDocumento::AbrirDialogo{}});
    EXPECT_TRUE(dialogos->peticiones.empty());
    a.ejecutar_accion_rapida(AccionRapida::NuevoDocumento);
    EXPECT_EQ(a.documento.accion_pendiente, AccionDocumento{AccionDocumento::NuevoDocumento{}});

    // With nothing unsaved, the same action skips the question and asks for the open dialog at
    // once.
    AppHoja& b = con_tabla("ventas.csv");
    b.ejecutar_accion_rapida(AccionRapida::AbrirArchivo);
    EXPECT_FALSE(b.documento.accion_pendiente);
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].tipo, velto::TipoDialogo::Abrir);
}

TEST_F(AccionesRapidas, LasVentanasYElTemaSeAlternanSinTocarElDocumento) {
    AppHoja& a = con_tabla("ventas.csv");
    const velto::TemaSuite tema = a.config->tema;
    for (const AccionRapida accion :
         {AccionRapida::MotorFormulas, AccionRapida::MultiTabla, AccionRapida::CambiarTema}) {
        // Run twice, each of these actions must end where it began.
        a.ejecutar_accion_rapida(accion);
        a.ejecutar_accion_rapida(accion);
    }
    EXPECT_FALSE(a.herramientas_formula.ventana_motor_formulas_abierta);
    EXPECT_FALSE(a.cruces.ventana_multitabla_abierta);
    EXPECT_EQ(a.config->tema, tema);
    a.ejecutar_accion_rapida(AccionRapida::CambiarTema);
    EXPECT_NE(a.config->tema, tema);
    // Read back from disk: changing the theme must also save the configuration, not just alter it
    // in memory.
    const auto guardada = velto::ConfigUsuario::cargar(ruta_config());
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->tema, a.config->tema);

    a.ejecutar_accion_rapida(AccionRapida::MotorFormulas);
    // Run twice and still open: this action opens the dictionary, where the formula engine's
    // action toggles its window.
    a.ejecutar_accion_rapida(AccionRapida::DiccionarioFormulas);
    a.ejecutar_accion_rapida(AccionRapida::DiccionarioFormulas);
    a.ejecutar_accion_rapida(AccionRapida::BuscarReemplazar);
    EXPECT_TRUE(a.herramientas_formula.ventana_motor_formulas_abierta);
    EXPECT_TRUE(a.herramientas_formula.ventana_diccionario_abierta);
    EXPECT_TRUE(a.buscar_reemplazar.modal_buscar_reemplazar);
    EXPECT_FALSE(a.documento.cambios_sin_guardar);
}

TEST_F(AccionesRapidas, LasDeEdicionLlamanALaOperacion) {
    AppHoja& a = con_tabla("ventas.csv");
    a.ejecutar_accion_rapida(AccionRapida::QuitarDuplicados);
    EXPECT_EQ(a.mensaje_estado, "Se eliminaron 1 filas duplicadas.");
    a.ejecutar_accion_rapida(AccionRapida::QuitarVacias);
    EXPECT_EQ(a.mensaje_estado, "Se eliminaron 1 filas vacías.");
    EXPECT_EQ(a.tabla_activa->filas.size(), 1u);
    // The rows went 3, 2, 1. Two undos return to 3, and a single redo repeats the removal of
    // duplicates, leaving 2.
    a.ejecutar_accion_rapida(AccionRapida::Deshacer);
    a.ejecutar_accion_rapida(AccionRapida::Deshacer);
    EXPECT_EQ(a.tabla_activa->filas.size(), 3u);
    a.ejecutar_accion_rapida(AccionRapida::Rehacer);
    EXPECT_EQ(a.mensaje_estado, "Acción reaplicada.");
    EXPECT_EQ(a.tabla_activa->filas.size(), 2u);
}

}  // namespace
}  // namespace tabro_ui::prueba
