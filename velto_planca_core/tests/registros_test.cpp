// Saving a record into the records table and importing CSV files of responses, with files
// written by Python's csv module and by LibreOffice.
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/tabla_json.hpp"

#include "carpeta_temporal.hpp"
#include "formularios_prueba.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace planca {
namespace {

using tabro::TipoColumna;
using tabro::ValorCelda;

using prueba::campo;

// A new document with its columns synchronised, as the program holds it before saving.
ProyectoVplc documento_sincronizado(std::vector<CampoFormulario> campos) {
    ProyectoVplc d = prueba::documento_de(std::move(campos));
    d.sincronizar_columnas();
    return d;
}

TEST(GuardarRegistro, NuevoEditadoYRechazado) {
    CampoFormulario importe = campo("Importe", TipoCampo::Moneda);
    importe.min_valor = 10;
    CampoFormulario total = campo("Total", TipoCampo::Numero);
    total.formula_calculo = "=[Importe] * 2";
    ProyectoVplc d = documento_sincronizado({campo("Nombre"), importe, total});
    for (int i = 0; i < 5; ++i) ASSERT_EQ(d.guardar_registro({"n" + std::to_string(i), "$ 20", ""}, d.registros, false, 0), i);
    EXPECT_EQ(d.registros.filas[4].a_fila(), (tabro::Fila{ValorCelda::texto("n4"), ValorCelda::numero(20), ValorCelda::numero(40)}));

    // A refused record leaves the table byte for byte.
    const std::string antes = tabro::tabla_a_json(d.registros);
    const auto rechazado = d.guardar_registro({"x", "9", ""}, d.registros, false, 0);
    ASSERT_FALSE(rechazado);
    EXPECT_EQ(rechazado.error().error_de_campo(1), "El valor mínimo permitido es 10.");
    EXPECT_EQ(tabro::tabla_a_json(d.registros), antes);

    EXPECT_EQ(d.guardar_registro({"editado", "30", ""}, d.registros, true, 2), 2U);
    EXPECT_EQ(d.registros.celda(2, 0), ValorCelda::texto("editado"));
    EXPECT_EQ(d.registros.celda(2, 2), ValorCelda::numero(60));
    EXPECT_EQ(d.registros.filas.size(), 5U);
    EXPECT_EQ(d.guardar_registro({"nuevo", "30", ""}, d.registros, true, 5), 5U);
    EXPECT_EQ(d.registros.filas.size(), 6U);
}

TEST(GuardarRegistro, ColumnasCreciditasOcultosYColumnasPerdidas) {
    CampoFormulario requerido_oculto = campo("Detalle");
    requerido_oculto.obligatorio = true;
    requerido_oculto.visible_si_columna = "Mostrar";
    CampoFormulario casilla_oculta = campo("Acepta", TipoCampo::Casilla);
    casilla_oculta.visible_si_columna = "Mostrar";
    CampoFormulario folio = campo("Folio");
    folio.permitir_duplicado = false;
    ProyectoVplc d = documento_sincronizado({campo("Mostrar", TipoCampo::Casilla), requerido_oculto, casilla_oculta, folio});
    // A stored row written before the headers grew, with a column that no field uses.
    d.registros.encabezados = {"Mostrar", "Notas", "Folio"};
    d.registros.tipos_columnas = {TipoColumna::Booleano, TipoColumna::Texto, TipoColumna::Texto};
    d.registros.filas.push_back({ValorCelda::booleano(true), ValorCelda::texto("nota vieja")});
    d.registros.filas.push_back({ValorCelda::booleano(false), ValorCelda{}, ValorCelda::texto("F-1")});

    // Editing row 1 with its own folio; "Detalle" and "Acepta" have lost their columns and get
    // new ones at the end; hidden, they are stored empty and false.
    ASSERT_EQ(d.guardar_registro({"false", "texto", "true", "F-1"}, d.registros, true, 1), 1U);
    EXPECT_EQ(d.registros.encabezados, (std::vector<std::string>{"Mostrar", "Notas", "Folio", "Detalle", "Acepta"}));
    EXPECT_EQ(d.registros.tipos_columnas.back(), TipoColumna::Booleano);
    EXPECT_EQ(d.registros.filas[0].a_fila(),
              (tabro::Fila{ValorCelda::booleano(true), ValorCelda::texto("nota vieja"), ValorCelda{}, ValorCelda{}}));
    EXPECT_EQ(d.registros.filas[1].a_fila(), (tabro::Fila{ValorCelda::booleano(false), ValorCelda{}, ValorCelda::texto("F-1"),
                                                          ValorCelda{}, ValorCelda::booleano(false)}));

    // Editing row 0, which is shorter than the headers: it is widened, and "Notas" keeps its cell.
    ASSERT_EQ(d.guardar_registro({"true", "x", "sí", "F-2"}, d.registros, true, 0), 0U);
    EXPECT_EQ(d.registros.filas[0].a_fila(),
              (tabro::Fila{ValorCelda::booleano(true), ValorCelda::texto("nota vieja"), ValorCelda::texto("F-2"),
                           ValorCelda::texto("x"), ValorCelda::booleano(true)}));
    // The same folio as a new record is a duplicate of row 2 (1-based).
    const auto repetido = d.guardar_registro({"false", "", "", "f-1"}, d.registros, false, 0);
    ASSERT_FALSE(repetido);
    EXPECT_EQ(repetido.error().error_de_campo(3), "Valor duplicado: 'f-1' ya existe en la fila #2.");
}

// The form that imports: a folio refusing duplicates, a box, a field in capitals, an e-mail
// read by its label, a description and a total computed from the amount.
ProyectoVplc formulario_importacion() {
    CampoFormulario folio = campo("Folio", TipoCampo::FolioCodigo);
    folio.permitir_duplicado = false;
    CampoFormulario correo = campo("correo", TipoCampo::Correo);
    correo.etiqueta = "Correo electrónico";
    CampoFormulario clave = campo("Clave");
    clave.forzar_mayusculas = true;
    CampoFormulario total = campo("Total", TipoCampo::Numero);
    total.formula_calculo = "[Importe] * 2";
    ProyectoVplc d = documento_sincronizado({folio, campo("Activo", TipoCampo::Casilla), clave, correo, campo("Descripción"),
                                   campo("Importe"), total, campo("Sección", TipoCampo::Seccion)});
    d.registros.filas.push_back({ValorCelda::texto("F-1")});
    return d;
}

TEST(ImportarCsv, FilasCoincidenciasYErrores) {
    const prueba::CarpetaPrueba dir("vplc-csv");
    ProyectoVplc d = formulario_importacion();
    const auto ruta = dir.escribir("respuestas.csv",
                                   "Folio,Activo,Clave,Correo electrónico,Importe,Otra\n"
                                   "F-2,Sí,abc-12,ana@empresa.com,007,x\n"
                                   "f-1,X,b,luis@empresa.com,1250.50\n"
                                   "F-3,Verdadero\n");
    const auto r = d.importar_respuestas_csv(ruta);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (ResumenImportacionCsv{3, 1, 5}));
    ASSERT_EQ(d.registros.filas.size(), 4U);
    const auto celda = [&](std::size_t fila, std::string_view columna) {
        return d.registros.celda(fila, *d.registros.indice_columna(columna));
    };
    EXPECT_EQ(celda(1, "Activo"), ValorCelda::booleano(true));
    EXPECT_EQ(celda(2, "Activo"), ValorCelda::booleano(false));
    EXPECT_EQ(celda(3, "Activo"), ValorCelda::booleano(false));
    EXPECT_EQ(celda(1, "Clave"), ValorCelda::texto("ABC-12"));
    EXPECT_EQ(celda(1, "correo"), ValorCelda::texto("ana@empresa.com"));
    EXPECT_EQ(celda(1, "Importe"), ValorCelda::texto("007"));
    EXPECT_EQ(celda(1, "Total"), ValorCelda::numero(14));
    EXPECT_EQ(celda(2, "Importe"), ValorCelda::texto("1250.5"));
    EXPECT_EQ(celda(3, "Clave"), ValorCelda{});
    EXPECT_EQ(celda(3, "Descripción"), ValorCelda{});

    // The errors are the audit's rows: the repeated folio, both where it was and where it came.
    const ResultadoAuditoria auditoria = d.auditar_registros(d.registros);
    ASSERT_EQ(auditoria.size(), 2U);
    EXPECT_EQ(auditoria[0].first, 0U);
    EXPECT_EQ(auditoria[1].first, 2U);
}

TEST(ImportarCsv, ArchivosQueNoSeImportan) {
    const prueba::CarpetaPrueba dir("vplc-csv");
    ProyectoVplc d = formulario_importacion();
    d.registros.encabezados.pop_back();  // synchronisation puts the column back
    const ProyectoVplc antes = d;
    const auto ninguna = d.importar_respuestas_csv(dir.escribir("otras.csv", "Nada,Tampoco\n1,2\n"));
    ASSERT_FALSE(ninguna);
    EXPECT_EQ(ninguna.error(), "Ninguna columna del CSV coincide con las columnas o etiquetas del formulario.");
    EXPECT_EQ(d.registros.filas.size(), 1U);
    EXPECT_EQ(d.registros.encabezados.size(), antes.registros.encabezados.size() + 1);

    const auto ruta = dir.ruta() / "no_existe.csv";
    const auto falta = d.importar_respuestas_csv(ruta);
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error(), "No se pudo cargar CSV '" + ruta.string() +
                                 "': Error de entrada/salida: No existe el archivo o la carpeta (No such file or directory, os error 2)");

    // A file name that is not UTF-8 names the table "Sin nombre"; the stem otherwise.
    const auto raro = dir.escribir("\xff.csv", "a\n1\n");
    const auto tabla = tabla_desde_csv(raro, tabro::SeparadorPorDefecto::Automatico);
    ASSERT_TRUE(tabla);
    EXPECT_EQ(tabla->nombre_archivo, "Sin nombre");
    EXPECT_EQ(tabla_desde_csv(dir.escribir("datos.v2.txt", "a;b\n1;2\n"), tabro::SeparadorPorDefecto::Automatico)
                  ->nombre_archivo,
              "datos.v2");
}

// The import looks duplicates up in an index that grows with the table; its count of rows
// with errors must equal validating each imported row, by the plain scan, against the rows
// before it.
TEST(ImportarCsv, ElIndiceDeLaImportacionIgualaAlRecorridoSimple) {
    const prueba::CarpetaPrueba dir("vplc-csv");
    std::mt19937 azar(58);
    const std::vector<std::string> valores = {"a", "A", "b-1", "B-1", "c", "ñ", "Ñ", "", "7", "7.0"};
    for (int ronda = 0; ronda < 20; ++ronda) {
        CampoFormulario uno = campo("Uno");
        uno.permitir_duplicado = false;
        CampoFormulario dos = campo("Dos");
        dos.permitir_duplicado = ronda % 2 == 0;
        dos.obligatorio = ronda % 3 == 0;
        ProyectoVplc d = documento_sincronizado({uno, dos});
        d.registros.filas.push_back({ValorCelda::texto("a"), ValorCelda::numero(7)});
        std::string csv = "Uno,Dos\n";
        const int filas = static_cast<int>(azar() % 40);
        for (int i = 0; i < filas; ++i) csv += valores[azar() % valores.size()] + "," + valores[azar() % valores.size()] + "\n";
        const auto r = d.importar_respuestas_csv(dir.escribir("r.csv", csv));
        ASSERT_TRUE(r) << r.error();
        std::uint64_t errores = 0;
        for (std::size_t k = 1; k < d.registros.filas.size(); ++k) {
            tabro::TablaDatos antes = d.registros;
            antes.filas.resize(k);
            errores += !d.validar_registro(d.registro_desde_fila(d.registros, k), antes, false, 0).valido;
        }
        EXPECT_EQ(r->filas_con_errores, errores) << csv;
        EXPECT_EQ(r->filas_importadas, static_cast<std::uint64_t>(filas));
    }
}

// Response files as Python's csv module writes them in three encodings, and as LibreOffice
// exports them with ';'.
TEST(ImportarCsv, ArchivosDeHerramientasReales) {
    const prueba::CarpetaPrueba dir("vplc-csv");
    const prueba::Salida py = prueba::python(dir, R"(import csv
filas = [["Folio", "Descripción", "Importe", "Activo"], ["F-2", "Café", "1,250.50", "sí"],
         ["F-3", "Jalapeño", "", "0"], ["F-2", "Té", "3", "true"]]
for nombre, codificacion in [("utf8.csv", "utf-8-sig"), ("utf16.csv", "utf-16"), ("cp1252.csv", "cp1252")]:
    with open(nombre, "w", newline="", encoding=codificacion) as f:
        csv.writer(f).writerows(filas)
)");
    ASSERT_EQ(py.codigo, 0) << py.texto;
    EXPECT_EQ(prueba::leer_archivo(dir.ruta() / "utf16.csv").substr(0, 2), "\xff\xfe");
    for (const std::string nombre : {"utf8.csv", "utf16.csv", "cp1252.csv"}) {
        ProyectoVplc d = formulario_importacion();
        const auto r = d.importar_respuestas_csv(dir.ruta() / nombre);
        ASSERT_TRUE(r) << nombre << ": " << r.error();
        EXPECT_EQ(*r, (ResumenImportacionCsv{3, 1, 4})) << nombre;
        EXPECT_EQ(d.registros.celda(1, *d.registros.indice_columna("Descripción")), ValorCelda::texto("Café")) << nombre;
        EXPECT_EQ(d.registros.celda(2, *d.registros.indice_columna("Descripción")), ValorCelda::texto("Jalapeño"))
            << nombre;
        // "1,250.50" is a text to the loader, and a number to the calculation.
        EXPECT_EQ(d.registros.celda(1, *d.registros.indice_columna("Importe")), ValorCelda::texto("1,250.50")) << nombre;
        EXPECT_EQ(d.registros.celda(1, *d.registros.indice_columna("Total")), ValorCelda::numero(2501)) << nombre;
    }

    if (!prueba::hay_programa("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    const auto salida = dir.ruta() / "libreoffice";
    std::filesystem::create_directories(salida);
    const prueba::Salida lo = prueba::convertir_con_libreoffice(dir.ruta() / "utf8.csv", "csv:Text - txt - csv (StarCalc):59,34,76,1",
                                                                salida, "CSV:44,34,76,1");
    ASSERT_EQ(lo.codigo, 0) << lo.texto;
    const std::string exportado = prueba::leer_archivo(salida / "utf8.csv");
    ASSERT_TRUE(exportado.starts_with("\"Folio\";\"Descripción\";\"Importe\";\"Activo\"\n")) << exportado;
    ProyectoVplc d = formulario_importacion();
    const auto r = d.importar_respuestas_csv(salida / "utf8.csv");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (ResumenImportacionCsv{3, 1, 4}));
    EXPECT_EQ(d.registros.celda(3, *d.registros.indice_columna("Descripción")), ValorCelda::texto("Té"));
    // LibreOffice wrote the amount as the number 1250.5, captured as its text.
    EXPECT_EQ(d.registros.celda(1, *d.registros.indice_columna("Importe")), ValorCelda::texto("1250.5"));
    EXPECT_EQ(d.registros.celda(3, *d.registros.indice_columna("Activo")), ValorCelda::booleano(true));
}

}  // namespace
}  // namespace planca
