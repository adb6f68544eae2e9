// The headless run of a scheduled task: every failure's message and what the task keeps of
// it, the output names from a fixed clock, the inputs a task can have, and the reports with
// their actions, judged by openpyxl, pdftotext and Python's email parser.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "carpeta_temporal.hpp"
#include "flujos_prueba.hpp"
#include "ordenes_prueba.hpp"
#include "salidas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "xlsb_prueba.hpp"
#include "velto_rivel_core/ejecucion_tarea.hpp"

namespace rivel {
namespace {

namespace fs = std::filesystem;
using tabro::PasoReceta;

// The first two are the instant of reloj_fijo, once as the task notes it and once as it appears in
// file names. Change all three together.
constexpr std::string_view kFecha = "2025-03-14 08:30:05 UTC";
constexpr std::string_view kSello = "20250314_083005";
constexpr std::string_view kAnterior = "/reportes/anterior.xlsx";

std::chrono::system_clock::time_point reloj_fijo() {
    using namespace std::chrono;
    // sys_days counts in UTC, so the result does not depend on the time zone of the machine.
    return sys_days{year{2025} / 3 / 14} + hours{8} + minutes{30} + seconds{5};
}

// A task that reads `entrada` and writes a workbook into `salida`, with a previous outcome.
TareaProgramadaRivel tarea_excel(const fs::path& entrada, const fs::path& salida) {
    TareaProgramadaRivel t;
    t.id = "cierre";
    t.nombre = "Cierre";
    t.ruta_datos_entrada = entrada.string();
    // With this flag off the task exports a plain workbook; with it on, as in tarea_reporte, it
    // compiles a report from a template.
    t.vincular_dossa = false;
    t.carpeta_salida = salida.string();
    t.nombre_base_salida = "Cierre diario";
    // A previous output is set so that the tests can tell a field left alone by a failure from one
    // that was cleared.
    t.ultimo_archivo_generado = std::string(kAnterior);
    return t;
}

TareaProgramadaRivel tarea_reporte(const fs::path& entrada, const fs::path& salida, FormatoSalidaTarea formato) {
    TareaProgramadaRivel t = tarea_excel(entrada, salida);
    t.vincular_dossa = true;
    t.formato_reporte = formato;
    // The outer blanks are there on purpose: the Markdown test checks that the title arrives
    // without them.
    t.titulo_reporte = "  Cierre de marzo  ";
    return t;
}

// The task is passed by reference because a run writes its date, result and last file into it, and
// the tests look at both the task and the returned result.
ResultadoEjecucionTarea correr_tarea(TareaProgramadaRivel& t, const tabro::TablaDatos* tabla = nullptr,
                               const FlujoVrvl* flujo = nullptr) {
    return ejecutar_tarea_programada(t, tabla, flujo, reloj_fijo);
}

// Every failure, in the order the steps meet them: its message, the rows known so far, no
// output, and the task's last run noted while its last output stays.
TEST(TareaProgramada, MensajesDeFallo) {
    prueba::CarpetaPrueba carpeta;
    const fs::path ventas = carpeta.escribir("ventas.csv", kVentas);
    const fs::path salida = carpeta / "salida";
    const fs::path sin_tabla = carpeta.escribir("sin_tabla.vtbr", R"({"version": 1, "nombre": "vacío"})");
    const fs::path flujo_roto = carpeta.escribir("roto.vrvl", "{\"version\": 2, ");
    const fs::path un_archivo = carpeta.escribir("un_archivo", "x");
    // The third of four steps names a column that does not exist, so the message must point at
    // that step and not at the first or the last.
    const FlujoVrvl falla_tercero = cadena({nodo_paso("1", filtro("=[Cantidad] > 0")), nodo_paso("2"),
                                            nodo_paso("3", filtro("=[NoExiste] > 0")), nodo_paso("4")});

    struct Caso {
        std::string nombre;
        TareaProgramadaRivel tarea;
        // Not owned. The flow it points to is a local of the test and outlives the list of cases.
        const FlujoVrvl* flujo;
        std::string mensaje;   // exact, or the start when `prefijo`
        bool prefijo;
        std::uint64_t filas_entrada;
        std::uint64_t filas_salida;
    };
    std::vector<Caso> casos;
    auto caso = [&](std::string nombre, auto cambiar, const FlujoVrvl* flujo, std::string mensaje, bool prefijo,
                    std::uint64_t entrada, std::uint64_t salida_filas, bool reporte = false) {
        // Each case starts from a fresh, valid task and changes one thing, so the failure seen
        // comes from that change and not from an earlier case.
        TareaProgramadaRivel t = reporte ? tarea_reporte(ventas, salida, FormatoSalidaTarea::Markdown)
                                         : tarea_excel(ventas, salida);
        cambiar(t);
        casos.push_back({std::move(nombre), std::move(t), flujo, std::move(mensaje), prefijo, entrada, salida_filas});
    };
    const auto nada = [](TareaProgramadaRivel&) {};
    // The row counts show how far the run got: 0 and 0 while the input is not loaded, 3 and 0 once
    // it is but the flow has not finished, 3 and 3 when only the output is left.
    caso("entrada que falta", [&](auto& t) { t.ruta_datos_entrada = (carpeta / "falta.csv").string(); }, nullptr,
         "Error al cargar datos de entrada: Error de entrada/salida: ", true, 0, 0);
    caso("proyecto sin tabla", [&](auto& t) { t.ruta_datos_entrada = sin_tabla.string(); }, nullptr,
         "Error al cargar datos de entrada: El proyecto .vtbr no contiene una tabla activa.", false, 0, 0);
    caso("sin entrada", [](auto& t) { t.ruta_datos_entrada = "   "; }, nullptr,
         "Configura un archivo de datos origen o carga una tabla en el flujo.", false, 0, 0);
    caso("flujo ilegible", [&](auto& t) { t.ruta_flujo_vrvl = flujo_roto.string(); }, nullptr,
         "No se pudo cargar el flujo .vrvl: Error al procesar JSON: ", true, 3, 0);
    caso("flujo que falta", [&](auto& t) { t.ruta_flujo_vrvl = (carpeta / "falta.vrvl").string(); }, nullptr,
         "No se pudo cargar el flujo .vrvl: Error de entrada/salida: ", true, 3, 0);
    caso("paso que falla", nada, &falla_tercero,
         "Fallo en Velto Rivel: Paso 'Paso 3': Columna no encontrada: '[NoExiste]'", false, 3, 0);
    // The folder is asked for below a plain file, so creating it fails even for a user with full
    // rights, which a test based on permissions could not promise.
    caso("carpeta de salida", [&](auto& t) { t.carpeta_salida = (un_archivo / "sub").string(); }, nullptr,
         "No se pudo crear carpeta de salida: No es una carpeta (Not a directory, os error 20)", false, 3, 3);
    caso("plantilla", [&](auto& t) { t.ruta_plantilla_vdss = (carpeta / "falta.vdss").string(); }, nullptr,
         "Error al abrir plantilla .vdss: Error de entrada/salida: ", true, 3, 3, true);
    // A folder where the output goes: the file cannot replace it.
    fs::create_directories(salida / ("Cierre_diario_" + std::string(kSello) + ".md"));
    fs::create_directories(salida / ("Cierre_diario_" + std::string(kSello) + ".xlsx"));
    caso("reporte", nada, nullptr, "Error al compilar reporte de salida: ", true, 3, 3, true);
    caso("excel", nada, nullptr, "Error al exportar Excel de salida: Error de entrada/salida: ", true, 3, 3);

    // The cases run only now, with all files and folders in place. The two folders that block the
    // output names do not disturb the earlier cases, which fail before they write.
    for (Caso& c : casos) {
        const ResultadoEjecucionTarea r = correr_tarea(c.tarea, nullptr, c.flujo);
        if (c.prefijo)
            EXPECT_TRUE(r.mensaje.starts_with(c.mensaje)) << c.nombre << ": " << r.mensaje;
        else
            EXPECT_EQ(r.mensaje, c.mensaje) << c.nombre;
        EXPECT_FALSE(r.exito) << c.nombre;
        EXPECT_EQ(r.fecha_hora, kFecha) << c.nombre;
        EXPECT_FALSE(r.archivo_generado) << c.nombre;
        EXPECT_FALSE(r.borrador_eml) << c.nombre;
        EXPECT_TRUE(r.archivos_respaldo.empty() && r.avisos.empty()) << c.nombre;
        EXPECT_EQ(r.filas_entrada, c.filas_entrada) << c.nombre;
        EXPECT_EQ(r.filas_salida, c.filas_salida) << c.nombre;
        EXPECT_EQ(c.tarea.ultima_ejecucion, kFecha) << c.nombre;
        EXPECT_EQ(c.tarea.ultimo_resultado, r.mensaje) << c.nombre;
        // The last output still names the earlier file, so a failed run does not make the task
        // lose its latest good report.
        EXPECT_EQ(c.tarea.ultimo_archivo_generado, kAnterior) << c.nombre;
    }
    EXPECT_EQ(prueba::leer_archivo(ventas), kVentas);
}

// With a fixed clock the workbook is Cierre_diario_20250314_083005.xlsx, and openpyxl reads
// the flow's result in it.
TEST(TareaProgramada, SalidaExcelConNombreYSello) {
    prueba::CarpetaPrueba carpeta;
    const fs::path ventas = carpeta.escribir("ventas.csv", kVentas);
    // The filter drops one of the three rows, so a result of 2 proves that the flow read from the
    // file was applied.
    FlujoVrvl flujo = cadena({nodo_paso("1", filtro("=[Cantidad] > 0"))});
    ASSERT_TRUE(flujo.guardar_archivo(carpeta / "filtro.vrvl"));
    // Neither folder exists, so the run has to create both levels. The blanks added to the two
    // paths below must be trimmed before the files are opened.
    TareaProgramadaRivel t = tarea_excel(ventas, carpeta / "salida" / "nueva");
    t.ruta_datos_entrada = "  " + t.ruta_datos_entrada + " ";
    t.ruta_flujo_vrvl = " " + (carpeta / "filtro.vrvl").string() + "  ";

    const ResultadoEjecucionTarea r = correr_tarea(t);
    const fs::path esperado = carpeta / "salida" / "nueva" / "Cierre_diario_20250314_083005.xlsx";
    EXPECT_TRUE(r.exito) << r.mensaje;
    EXPECT_EQ(r.mensaje, "Flujo ejecutado y exportado a Excel (2 filas).");
    EXPECT_EQ(r.archivo_generado, esperado.string());
    EXPECT_EQ(r.fecha_hora, kFecha);
    EXPECT_EQ(r.filas_entrada, 3u);
    EXPECT_EQ(r.filas_salida, 2u);
    EXPECT_TRUE(r.archivos_respaldo.empty() && r.avisos.empty() && !r.borrador_eml);
    EXPECT_EQ(t.ultima_ejecucion, kFecha);
    EXPECT_EQ(t.ultimo_resultado, r.mensaje);
    EXPECT_EQ(t.ultimo_archivo_generado, esperado.string());
    ASSERT_TRUE(fs::is_regular_file(esperado));
    // The skip comes after the checks that need no Python, so those still count on a machine
    // without openpyxl.
    if (!prueba::hay_openpyxl()) GTEST_SKIP() << "python3-openpyxl no está instalado";
    const auto leido = filas_por_openpyxl(carpeta, esperado);
    EXPECT_EQ(leido.codigo, 0) << leido.texto;
    EXPECT_EQ(leido.texto, "Sucursal|Cantidad\nNorte|5\nCentro|12\n");
}

TEST(TareaProgramada, SelloDeTiempo) {
    prueba::CarpetaPrueba carpeta;
    TareaProgramadaRivel t = tarea_excel(carpeta.escribir("v.csv", kVentas), carpeta.ruta());
    // The outer blanks are trimmed, then ñ, the spaces and the slash each become an underscore:
    // "Año 2025 / cierre" gives A_o_2025___cierre. The slash must go, or the name would point into
    // another folder. The ñ gives one underscore although it takes two bytes.
    t.nombre_base_salida = "  Año 2025 / cierre ";
    // Thirty hours before 1970 falls on 30 December 1969. Such a time is held at the start of 1970
    // in both the date and the file name.
    const auto antes_de_1970 = [] { return std::chrono::system_clock::time_point(std::chrono::hours(-30)); };
    const ResultadoEjecucionTarea r = ejecutar_tarea_programada(t, nullptr, nullptr, antes_de_1970);
    EXPECT_EQ(r.fecha_hora, "1970-01-01 00:00:00 UTC");
    EXPECT_EQ(r.archivo_generado, (carpeta / "A_o_2025___cierre_19700101_000000.xlsx").string());
    // A base name made of blanks falls back to velto_tarea.
    t.nombre_base_salida = " ";
    EXPECT_EQ(correr_tarea(t).archivo_generado, (carpeta / "velto_tarea_20250314_083005.xlsx").string());
}

// Where the input comes from: the task's file by its extension, else the window's table;
// the flow from the task's file, else the window's flow, else none.
TEST(TareaProgramada, EntradasYFlujos) {
    prueba::CarpetaPrueba carpeta;
    const tabro::TablaDatos ventana = prueba::tabla_de_textos("ventana.csv", {"Cantidad"}, {{"1"}, {"2"}});
    // Keeps one of the two rows in the window's table, so the row count tells whether this flow
    // was applied.
    const FlujoVrvl quita_uno = cadena({nodo_paso("1", filtro("=[Cantidad] > 1"))});

    TareaProgramadaRivel t = tarea_excel("", carpeta.ruta());
    ResultadoEjecucionTarea r = correr_tarea(t, &ventana);
    EXPECT_EQ(r.mensaje, "Flujo ejecutado y exportado a Excel (2 filas).");
    r = correr_tarea(t, &ventana, &quita_uno);
    EXPECT_EQ(r.mensaje, "Flujo ejecutado y exportado a Excel (1 filas).");
    EXPECT_EQ(r.filas_entrada, 2u);
    // A flow path made of blanks counts as none, so the window's flow still applies and leaves one
    // row. The empty flow that follows passes both rows through.
    t.ruta_flujo_vrvl = "   ";
    EXPECT_EQ(correr_tarea(t, &ventana, &quita_uno).filas_salida, 1u);
    FlujoVrvl vacio;
    EXPECT_EQ(correr_tarea(t, &ventana, &vacio).filas_salida, 2u);

    // A file given wins over the window's table: upper-case TSV with blanks around its path,
    // its separator detected.
    t.ruta_datos_entrada = " " + carpeta.escribir("datos.TSV", "a;b;c\n1;2;3\n4;5;6\n7;8;9\n").string() + " ";
    // Three rows can only come from the file, since the window's table has two.
    r = correr_tarea(t, &ventana);
    EXPECT_TRUE(r.exito) << r.mensaje;
    EXPECT_EQ(r.filas_entrada, 3u);

    // A binary workbook goes to the workbook reader.
    using Xb = ::prueba::Xlsb;
    // The sheet is put together record by record: a row with the headings SKU and Costo, then one
    // row of data.
    std::string hoja = Xb::registro(129, "") + Xb::registro(145, "");
    hoja += Xb::fila(0) + Xb::registro(6, Xb::celda(0, 0) + Xb::texto(u"SKU")) +
            Xb::registro(6, Xb::celda(1, 0) + Xb::texto(u"Costo"));
    // 007 is stored as text and must keep its zeros, while 1.5 is stored as a number.
    hoja += Xb::fila(1) + Xb::registro(6, Xb::celda(0, 0) + Xb::texto(u"007")) +
            Xb::registro(5, Xb::celda(1, 0) + Xb::f64(1.5));
    hoja += Xb::registro(146, "") + Xb::registro(130, "");
    Xb::empaquetar(carpeta / "libro.xlsb", Xb::partes(hoja));
    t.ruta_datos_entrada = (carpeta / "libro.xlsb").string();
    r = correr_tarea(t);
    EXPECT_TRUE(r.exito) << r.mensaje;
    EXPECT_EQ(r.filas_entrada, 1u);
    if (prueba::hay_openpyxl()) {
        const auto leido = filas_por_openpyxl(carpeta, *r.archivo_generado);
        EXPECT_EQ(leido.texto, "SKU|Costo\n007|1.5\n");
    }
}

// A task without an output folder writes into VudivVelto_Reportes inside the private
// per-user temporary folder.
TEST(TareaProgramada, CarpetaDeSalidaPorDefecto) {
    prueba::CarpetaPrueba carpeta;
    // Points the cache at the test's own folder, so the default path can be predicted and the
    // user's real cache is not touched.
    prueba::VariableEntorno cache("XDG_CACHE_HOME", (carpeta / "cache").string());
    TareaProgramadaRivel t = tarea_excel(carpeta.escribir("v.csv", kVentas), "");
    t.carpeta_salida = "  ";
    const ResultadoEjecucionTarea r = correr_tarea(t);
    const fs::path esperado = carpeta / "cache" / "velto" / "VudivVelto_Reportes" / "Cierre_diario_20250314_083005.xlsx";
    EXPECT_TRUE(r.exito) << r.mensaje;
    EXPECT_EQ(r.archivo_generado, esperado.string());
    EXPECT_TRUE(fs::is_regular_file(esperado));
    // The permission bits must be exactly those of the owner, 0700, with nothing for group or
    // others.
    EXPECT_EQ(fs::status(carpeta / "cache" / "velto").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The default template of the task's style, its title replaced and the organisation set;
// a backup copy, and a backup folder that cannot be made only warns.
TEST(TareaProgramada, ReporteMarkdownYRespaldo) {
    prueba::CarpetaPrueba carpeta;
    TareaProgramadaRivel t =
        tarea_reporte(carpeta.escribir("ventas.csv", kVentas), carpeta / "salida", FormatoSalidaTarea::Markdown);
    t.carpeta_respaldo = (carpeta / "respaldo").string();
    ResultadoEjecucionTarea r = correr_tarea(t);
    const fs::path md = carpeta / "salida" / "Cierre_diario_20250314_083005.md";
    ASSERT_TRUE(r.exito) << r.mensaje;
    EXPECT_EQ(r.mensaje, "Completado (3 -> 3 filas): Cierre_diario_20250314_083005.md");
    EXPECT_EQ(r.archivo_generado, md.string());
    EXPECT_EQ(t.ultimo_archivo_generado, md.string());
    EXPECT_EQ(r.archivos_respaldo, std::vector<std::string>{(carpeta / "respaldo" / md.filename()).string()});
    EXPECT_TRUE(r.avisos.empty());
    EXPECT_FALSE(r.borrador_eml);
    const std::string texto = prueba::leer_archivo(md);
    EXPECT_NE(texto.find("Vudiv Velto S.A. de C.V."), std::string::npos) << texto;
    EXPECT_NE(texto.find("Cierre de marzo"), std::string::npos) << texto;
    // The title is in the text, but not with the two blanks it had in the task.
    EXPECT_EQ(texto.find("  Cierre de marzo"), std::string::npos);
    EXPECT_EQ(prueba::leer_archivo(carpeta / "respaldo" / md.filename()), texto);

    // The backup path leads through ventas.csv, a file, so the folder cannot be made. The report
    // itself is already written, so the run still succeeds and the trouble goes into avisos. With
    // the fixed clock this second run has the same output name and replaces the first report.
    t.carpeta_respaldo = (carpeta / "ventas.csv" / "respaldo").string();
    r = correr_tarea(t);
    EXPECT_TRUE(r.exito) << r.mensaje;
    EXPECT_TRUE(r.archivos_respaldo.empty());
    EXPECT_EQ(r.avisos, std::vector<std::string>{"No se pudo crear carpeta de respaldo: No es una carpeta (Not a directory, os error 20)"});

    // The remaining formats differ here by their extension, taken from extension_salida. A backup
    // folder made of blanks means no backup, and so no warning either.
    for (const FormatoSalidaTarea f : {FormatoSalidaTarea::HtmlOffline, FormatoSalidaTarea::ExcelMultiHoja}) {
        t.formato_reporte = f;
        t.carpeta_respaldo = "  ";
        r = correr_tarea(t);
        EXPECT_TRUE(r.exito) << r.mensaje;
        EXPECT_TRUE(r.archivo_generado->ends_with("Cierre_diario_20250314_083005." + std::string(extension_salida(f))));
        EXPECT_TRUE(fs::is_regular_file(*r.archivo_generado));
        EXPECT_TRUE(r.archivos_respaldo.empty() && r.avisos.empty());
    }
}

// A PDF report shows its title to pdftotext; its draft names the recipient and a subject
// whose line break could not start a header of its own, as Python's email parser reads it.
TEST(TareaProgramada, ReportePdfYBorrador) {
    prueba::CarpetaPrueba carpeta;
    TareaProgramadaRivel t =
        tarea_reporte(carpeta.escribir("ventas.csv", kVentas), carpeta / "salida", FormatoSalidaTarea::PdfNativo);
    t.generar_borrador_eml = true;
    t.correo_destino = "ana@example.com";
    t.correo_asunto = "Cierre\r\nBcc: intruso@example.com";
    const ResultadoEjecucionTarea r = correr_tarea(t);
    ASSERT_TRUE(r.exito) << r.mensaje;
    const fs::path pdf = carpeta / "salida" / "Cierre_diario_20250314_083005.pdf";
    EXPECT_EQ(r.archivo_generado, pdf.string());
    // The draft lies beside the report and takes its name, with _borrador before the extension.
    const fs::path eml = carpeta / "salida" / "Cierre_diario_20250314_083005_borrador.eml";
    EXPECT_EQ(r.borrador_eml, eml.string());
    EXPECT_TRUE(prueba::leer_archivo(pdf).starts_with("%PDF-"));

    if (prueba::hay_programa("pdftotext")) {
        const auto texto = prueba::ejecutar({"pdftotext", pdf.string(), "-"});
        EXPECT_EQ(texto.codigo, 0) << texto.texto;
        EXPECT_NE(texto.texto.find("Cierre de marzo"), std::string::npos) << texto.texto;
    }
    // The script prints the recipient, the subject, Bcc, X-Unsent and whether the body names the
    // PDF. Using a separate parser checks what a mail program would see, not just the bytes
    // written.
    const auto correo = prueba::python(carpeta, R"(
import email, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=policy.default)
print(m["To"]); print(m["Subject"]); print(m["Bcc"]); print(m["X-Unsent"])
print("Cierre_diario_20250314_083005.pdf" in m.get_content())
)",
                                       {eml.string()});
    EXPECT_EQ(correo.codigo, 0) << correo.texto;
    // The line break is removed and the rest joined, so the whole text stays in the subject and
    // Bcc prints as None. X-Unsent with 1 is what some mail programs use to open a message for
    // editing.
    EXPECT_EQ(correo.texto, "ana@example.com\nCierreBcc: intruso@example.com\nNone\n1\nTrue\n");
}

}  // namespace
}  // namespace rivel
