// The reports tab: the summary cards' texts, the panel's buttons clicked headless, the
// order its requests run in, and its exports read back by Python's csv module and openpyxl.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "clics_prueba.hpp"
#include "entorno_prueba.hpp"
#include "json_prueba.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/arnes.hpp"

namespace tabro_ui::prueba {
namespace {

// Drives the reports panel without a display, from the button click to the file on disk. A click
// fills a SolicitudesPanelReportes, aplicar_solicitudes_reportes turns it into a save dialog or a
// background job, atender_dialogos takes the queued answer, and esperar_trabajo lets the job
// finish before anything is checked. Tests therefore keep that order and empty the requests
// between clicks. Exported files are read back by Python and compared with rows built from the
// same table, while the summary cards are checked as plain data without drawing.
const ImVec2 kPantallaReportes(1000.0f, 760.0f);

using tabro::json::ValorJson;

class Reportes : public EntornoHojaEnPantalla {
protected:
    AppHoja& abrir() {
        return abrir_en(kPantallaReportes);
    }

    // A table whose cells test the writers: separators, quotes and line breaks inside a
    // text, leading zeros, non-Latin text, empty cells, numbers and booleans.
    AppHoja& abrir_con_tabla() {
        // The cells are written as typed values instead of parsed text, so "007" stays a text and
        // 19.5 a number, whatever the column type says.
        AppHoja& a = abrir();
        TablaDatos t = TablaDatos::con_filas_vacias("catálogo.csv", {"Código", "Descripción", "Importe", "Activo"}, 4,
                                                    tabro::TipoColumna::Texto, "$");
        const char* textos[4][2] = {
            {"007", "Teclado, \"pro\""},
            {"0001", "línea 1\nlínea 2"},
            {"", "Ñandú € 日本 😀"},
            {"  espacios  ", "punto;y;coma\ttab"},
        };
        for (std::size_t f = 0; f < 4; ++f) {
            for (std::size_t c = 0; c < 2; ++c) {
                // Empty entries are skipped so that the cell stays truly empty. filas_libro
                // expects null for an empty cell, but a string for a text without characters.
                if (textos[f][c][0] != '\0') t.filas.mut(f)[c] = tabro::ValorCelda::texto(textos[f][c]);
            }
        }
        // A plain decimal, a value with many digits, a negative one and one small enough to be
        // written with an exponent.
        const double importes[4] = {19.5, 1234567.891, -0.125, 1e-7};
        for (std::size_t f = 0; f < 4; ++f) t.filas.mut(f)[2] = tabro::ValorCelda::numero(importes[f]);
        t.filas.mut(0)[3] = tabro::ValorCelda::booleano(true);
        t.filas.mut(1)[3] = tabro::ValorCelda::booleano(false);
        // A text in a column that otherwise holds booleans, while row 2 is left empty: a writer
        // has to go by the type of the cell and not of the column.
        t.filas.mut(3)[3] = tabro::ValorCelda::texto("sí");
        a.tabla_activa = std::move(t);
        // The table was replaced directly, so the derived views still describe the old state. They
        // must be marked and then recalculated before the panel or a filtered export uses
        // filas_visibles.
        a.marcar_vistas_sucias();
        a.actualizar_vistas_derivadas();
        return a;
    }

    std::function<void()> panel(AppHoja& a, SolicitudesPanelReportes& s) {
        // The returned function keeps references to both arguments, so they must outlive it.
        // Requests from successive clicks gather in the same s until the test empties it.
        return [&a, &s] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kPantallaReportes);
            ImGui::Begin("##base", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            // The panel's data is gathered again in each frame, so a saved path or a new row count
            // shows up without building the function again.
            mostrar_panel_reportes(a, a.datos_panel_reportes(), s);
            ImGui::End();
        };
    }

    // Id of an icon-and-text button of the panel, or of a plain button.
    static ImGuiID id_boton(std::string_view texto, bool con_icono = true) {
        // The panel's window exists only once a frame has drawn it. Without it the id is 0, which
        // pulsar takes as "not there".
        const ImGuiWindow* panel = ventana_llamada("##reportes");
        if (panel == nullptr) return 0;
        const std::string etiqueta(texto);
        if (!con_icono) return id_en(panel, etiqueta.c_str());
        // Icon buttons share one item name, so the label has to go into the id to tell them apart;
        // a plain button is found by its label alone.
        return id_en(panel, "##boton_icono_texto", {etiqueta.c_str()});
    }

    // Clicks the panel's item; false when it is not there.
    bool pulsar(const std::function<void()>& ui, std::string_view texto, bool con_icono = true) {
        // Draws one frame first, so the window exists and its labels are current before the id is
        // looked up.
        arnes->cuadro(ui);
        const ImGuiID buscado = id_boton(texto, con_icono);
        return buscado != 0 && Clicador(*arnes, ui).pulsar("##reportes", buscado);
    }

    // The file read back by a Python reader, as JSON.
    ValorJson leer_con_python(const std::string& programa, const fs::path& archivo) {
        const fs::path guion = raiz / "leer.py";
        // The script is written again on each call, since the CSV and the workbook reader share
        // this file name.
        escribir_archivo(guion, programa);
        OpcionesOrden solo_salida;
        // Only standard output is wanted: a warning printed by Python would otherwise mix with the
        // JSON and spoil the parsing.
        solo_salida.con_errores = false;
        const Salida python = ejecutar({kPython, guion.string(), archivo.string()}, solo_salida);
        EXPECT_EQ(python.codigo, 0) << guion;
        const std::string& texto = python.texto;
        auto r = ::prueba::leer_valor(texto);
        // Output that is not JSON is reported together with its text. The empty value returned
        // then also fails the caller's comparison instead of ending the run.
        if (!r) {
            ADD_FAILURE() << r.error().texto() << "\n" << texto;
            return {};
        }
        return *std::move(r);
    }

};

// newline='' hands line breaks inside quoted cells to the csv module unchanged, and utf-8-sig
// drops a byte order mark if there is one, which would otherwise stick to the first header.
// json.dumps escapes non-ASCII characters, so the console's encoding does not matter.
constexpr const char* kLectorCsv = R"(import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f))))
)";

// openpyxl gives None for an empty cell, which arrives as null; numbers and booleans keep their
// types.
constexpr const char* kLectorXlsx = R"(import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))
)";

// The rows as the CSV module gives them: every cell as its plain text.
// The header row, as both readers give it.
ValorJson::Arreglo fila_encabezados(const TablaDatos& t) {
    ValorJson::Arreglo fila;
    for (const std::string& e : t.encabezados) fila.push_back({e});
    return fila;
}

// filas holds indexes into the whole table, in output order, so one function serves both the full
// and the filtered export. The CSV reader returns only strings, hence a_texto() even for numbers
// and booleans.
ValorJson filas_csv(const TablaDatos& t, const std::vector<std::size_t>& filas) {
    ValorJson::Arreglo r;
    r.push_back({fila_encabezados(t)});
    for (std::size_t f : filas) {
        ValorJson::Arreglo fila;
        for (std::size_t c = 0; c < t.columnas(); ++c) fila.push_back({t.celda(f, c).a_texto()});
        r.push_back({std::move(fila)});
    }
    return {std::move(r)};
}

// The rows as openpyxl gives them: texts, numbers, booleans and empty cells as such.
ValorJson filas_libro(const TablaDatos& t, const std::vector<std::size_t>& filas) {
    ValorJson::Arreglo r;
    r.push_back({fila_encabezados(t)});
    for (std::size_t f : filas) {
        ValorJson::Arreglo fila;
        for (std::size_t c = 0; c < t.columnas(); ++c) {
            const tabro::ValorCelda& v = t.celda(f, c);
            switch (v.tipo()) {
                // An empty braces value is JSON null, the counterpart of openpyxl's None.
                case tabro::ValorCelda::Tipo::Vacia: fila.push_back({}); break;
                case tabro::ValorCelda::Tipo::Numero: fila.push_back({v.como_numero()}); break;
                case tabro::ValorCelda::Tipo::Booleano: fila.push_back({v.como_booleano()}); break;
                default: fila.push_back({v.a_texto()}); break;
            }
        }
        r.push_back({std::move(fila)});
    }
    return {std::move(r)};
}

// Each case starts from default data and changes only what its lambda sets, then looks at one
// card: 0 is the table and filter, 1 the dimensions, 2 the project and 3 the save state. A filter
// made of blanks counts as none, and "  norte " is shown trimmed as 'norte'.
TEST_F(Reportes, TarjetasDeResumen) {
    const velto::PaletaSuite p = velto::PaletaSuite::para_tema(velto::TemaSuite::Claro);
    struct Caso {
        const char* nombre;
        std::function<void(DatosPanelReportes&)> preparar;
        std::size_t tarjeta;
        std::string valor;
        std::string detalle;
    } casos[] = {
        {"sin tabla", [](auto&) {}, 0, "Sin tabla cargada", "Sin filtro activo"},
        {"sin tabla: dimensiones", [](auto& d) { d.filas_visibles = 0; }, 1, "0 filas", "0 visibles • 0 cols"},
        {"filtro en blanco", [](auto& d) { d.filtro = " \t "; }, 0, "Sin tabla cargada", "Sin filtro activo"},
        {"filtro con blancos", [](auto& d) { d.filtro = "  norte "; }, 0, "Sin tabla cargada", "Filtro: 'norte'"},
        {"tabla", [](auto& d) { d.tabla = TablaResumida{"ventas.csv", 1200, 7}; d.filas_visibles = 35; }, 1,
         "1200 filas", "35 visibles • 7 cols"},
        {"tabla: nombre", [](auto& d) { d.tabla = TablaResumida{"ventas.csv", 1200, 7}; }, 0, "ventas.csv",
         "Sin filtro activo"},
        {"sin proyecto", [](auto&) {}, 2, "Sin archivo .vtbr", "Proyecto temporal"},
        {"proyecto", [](auto& d) { d.archivo_proyecto = "cierre.vtbr"; }, 2, "cierre.vtbr", "Proyecto vinculado"},
        {"guardado", [](auto&) {}, 3, "Todo guardado", "Vudiv Velto Tabro v2.0"},
        {"pendiente", [](auto& d) { d.cambios_pendientes = true; }, 3, "Cambios pendientes", "Vudiv Velto Tabro v2.0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosPanelReportes d;
        d.paleta = p;
        c.preparar(d);
        const auto tarjetas = tarjetas_resumen(d);
        EXPECT_EQ(tarjetas[c.tarjeta].valor, c.valor);
        EXPECT_EQ(tarjetas[c.tarjeta].detalle, c.detalle);
    }
    DatosPanelReportes d;
    d.paleta = p;
    // The save state is told by colour as well as text: green when saved, amber while changes are
    // pending.
    EXPECT_EQ(tarjetas_resumen(d)[3].color_valor, p.verde);
    d.cambios_pendientes = true;
    EXPECT_EQ(tarjetas_resumen(d)[3].color_valor, p.ambar);
}

TEST_F(Reportes, BotonesDelProyectoYDelInforme) {
    AppHoja& a = abrir_con_tabla();
    SolicitudesPanelReportes s;
    const auto ui = panel(a, s);

    // No project path: "Guardar proyecto" asks where.
    ASSERT_TRUE(pulsar(ui, "Guardar proyecto (.vtbr)"));
    // Without a path the request must not carry one; the panel asks for a dialog instead.
    EXPECT_FALSE(s.guardar_proyecto_en);
    // exchange hands over the requests and leaves s blank. Otherwise the next click would repeat
    // this one's request along with its own.
    a.aplicar_solicitudes_reportes(std::exchange(s, {}));
    ASSERT_EQ(dialogos->peticiones.size(), 1u);
    EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, "catálogo.vtbr");
    EXPECT_EQ(dialogos->peticiones[0].filtros.at(0).nombre, "Proyecto Velto Tabro");
    // The answer is queued only after the request has been seen; atender_dialogos then delivers it
    // and the save starts.
    dialogos->respuestas.push_back(raiz / "cierre.vtbr");
    a.documento.cambios_sin_guardar = true;
    a.atender_dialogos();
    esperar_trabajo(a);
    EXPECT_EQ(a.documento.ruta_proyecto, raiz / "cierre.vtbr");
    // The session card shows it in the next frame.
    EXPECT_EQ(tarjetas_resumen(a.datos_panel_reportes())[3].valor, "Todo guardado");
    EXPECT_EQ(tarjetas_resumen(a.datos_panel_reportes())[2].valor, "cierre.vtbr");

    // With a path: saved there without a dialog; "Guardar como..." always asks.
    ASSERT_TRUE(pulsar(ui, "Guardar proyecto (.vtbr)"));
    // The project now has a path, so the same button carries it in the request and the number of
    // dialogs stays at one.
    EXPECT_EQ(s.guardar_proyecto_en, raiz / "cierre.vtbr");
    a.aplicar_solicitudes_reportes(std::exchange(s, {}));
    esperar_trabajo(a);
    EXPECT_EQ(dialogos->peticiones.size(), 1u);
    ASSERT_TRUE(pulsar(ui, "Guardar como...", false));
    a.aplicar_solicitudes_reportes(std::exchange(s, {}));
    ASSERT_EQ(dialogos->peticiones.size(), 2u);
    EXPECT_EQ(dialogos->peticiones[1].nombre_propuesto, "cierre.vtbr");
    // nullopt stands for a cancelled dialog: no job may start from it.
    dialogos->respuestas.push_back(std::nullopt);
    a.atender_dialogos();
    EXPECT_FALSE(a.trabajo);

    ASSERT_TRUE(pulsar(ui, "Abrir proyecto (.vtbr)..."));
    EXPECT_TRUE(s.abrir_proyecto);
    ASSERT_TRUE(pulsar(ui, "Exportar a Velto Dossa"));
    EXPECT_TRUE(s.enviar_a_dossa);
    // The requests of the last two clicks were not applied, so s still holds them. No export may
    // be among them, which would point to a button wired to the wrong request.
    EXPECT_FALSE(s.exportar_csv || s.exportar_excel || s.exportar_csv_filtrado || s.exportar_excel_filtrado);
}

TEST_F(Reportes, SinTablaNoSeExporta) {
    AppHoja& a = abrir();
    SolicitudesPanelReportes s;
    const auto ui = panel(a, s);
    // pulsar only reports that the button was found and clicked. That nothing was requested is
    // shown below, by the missing dialogs.
    ASSERT_TRUE(pulsar(ui, "Exportar tabla completa (.csv)"));
    ASSERT_TRUE(pulsar(ui, "Exportar solo filas visibles (0) (.xlsx)"));
    a.aplicar_solicitudes_reportes(std::exchange(s, {}));
    EXPECT_TRUE(dialogos->peticiones.empty());
    // The project buttons stay enabled.
    ASSERT_TRUE(pulsar(ui, "Abrir proyecto (.vtbr)..."));
    EXPECT_TRUE(s.abrir_proyecto);
    // With no table to take a name from, the proposed file falls back to "datos".
    EXPECT_EQ(a.datos_panel_reportes().nombre_excel_completo, "limpio_datos.xlsx");
}

// Each export button asks its save dialog; the chosen file holds the table's cells as
// Python's csv module and openpyxl read them.
TEST_F(Reportes, ExportacionesSeLeenConPython) {
    if (!hay_openpyxl()) GTEST_SKIP() << "sin openpyxl";
    AppHoja& a = abrir_con_tabla();
    // Matches "Teclado" in row 0 despite the capital letter. The search must cover all columns, so
    // solo_columna_activa is switched off.
    a.filtro_texto = "teclado";
    a.solo_columna_activa = false;
    a.filas_visibles_sucias = true;
    a.actualizar_vistas_derivadas();
    const std::vector<std::size_t> visibles = a.filas_visibles;
    ASSERT_FALSE(visibles.empty());
    // The filter has to keep some rows and drop others, or the filtered exports would match the
    // full ones and prove nothing.
    ASSERT_LT(visibles.size(), 4u);
    const std::vector<std::size_t> todas = {0, 1, 2, 3};
    // The button label includes the number of visible rows, so the text to look for is built from
    // the real count.
    const std::string n = std::to_string(visibles.size());

    struct Caso {
        std::string boton;
        const char* propuesto;
        const char* elegido;
        const char* lector;
        const std::vector<std::size_t>* filas;
        bool libro;
    } casos[] = {
        {"Exportar tabla completa (.csv)", "limpio_catálogo.csv", "todo.csv", kLectorCsv, &todas, false},
        {"Exportar solo filas visibles (" + n + ") (.csv)", "filtrado_catálogo.csv", "visibles.csv", kLectorCsv,
         &visibles, false},
        {"Exportar tabla completa (.xlsx)", "limpio_catálogo.xlsx", "todo.xlsx", kLectorXlsx, &todas, true},
        {"Exportar solo filas visibles (" + n + ") (.xlsx)", "filtrado_catálogo.xlsx", "visibles.xlsx", kLectorXlsx,
         &visibles, true},
    };
    SolicitudesPanelReportes s;
    const auto ui = panel(a, s);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        // Cleared for each case so that the request at index 0 belongs to this button.
        dialogos->peticiones.clear();
        ASSERT_TRUE(pulsar(ui, c.boton));
        a.aplicar_solicitudes_reportes(std::exchange(s, {}));
        ASSERT_EQ(dialogos->peticiones.size(), 1u);
        EXPECT_EQ(dialogos->peticiones[0].nombre_propuesto, c.propuesto);
        dialogos->respuestas.push_back(raiz / c.elegido);
        a.atender_dialogos();
        esperar_trabajo(a);
        const ValorJson leido = leer_con_python(c.lector, raiz / c.elegido);
        // Expected rows come from the live table: as plain text for CSV, with their types for the
        // workbook.
        const ValorJson esperado =
            c.libro ? filas_libro(*a.tabla_activa, *c.filas) : filas_csv(*a.tabla_activa, *c.filas);
        EXPECT_TRUE(leido == esperado) << ::prueba::texto_compacto(leido) << "\n"
                                       << ::prueba::texto_compacto(esperado);
    }
}

// Requests of one frame run in their order; a request after a write waits for it.
TEST_F(Reportes, SolicitudesDeUnCuadroEnOrden) {
    AppHoja& a = abrir_con_tabla();
    SolicitudesPanelReportes s;
    // A path set in the request goes straight to the export, without a save dialog.
    s.exportar_excel = raiz / "informe.xlsx";
    s.enviar_a_dossa = true;
    a.aplicar_solicitudes_reportes(s);
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Exportando Excel 'informe.xlsx'");
    // Steps the jobs by hand and stops when the title changes, so the moment between the two can
    // be examined. The short sleep avoids a busy loop while there is nothing to attend to.
    while (a.trabajo && a.trabajo->estado.titulo.starts_with("Exportando")) {
        if (!a.atender_trabajo()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The workbook must already be on disk when the second job begins.
    EXPECT_TRUE(fs::exists(raiz / "informe.xlsx"));
    ASSERT_TRUE(a.trabajo);
    EXPECT_EQ(a.trabajo->estado.titulo, "Abriendo Velto Dossa");
    esperar_trabajo(a);

    // With unsaved changes, opening a project waits for the question instead of asking
    // for a file.
    a.documento.cambios_sin_guardar = true;
    SolicitudesPanelReportes abrir;
    abrir.abrir_proyecto = true;
    a.aplicar_solicitudes_reportes(abrir);
    // The action is stored until the question about unsaved changes is answered; asking for a file
    // first could lead to losing those changes.
    EXPECT_EQ(a.documento.accion_pendiente, (AccionDocumento{AccionDocumento::AbrirProyectoDialogo{}}));
    EXPECT_TRUE(dialogos->peticiones.empty());
}

}  // namespace
}  // namespace tabro_ui::prueba
