// The batch over a folder: which files, in what order, what each gets, the folder failures,
// stopping at the first failure, and outputs that Python's csv, openpyxl and json.tool read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "carpeta_temporal.hpp"
#include "flujos_prueba.hpp"
#include "json_python.hpp"
#include "ordenes_prueba.hpp"
#include "salidas_prueba.hpp"
#include "tablas_prueba.hpp"
#include "velto_rivel_core/lote.hpp"

namespace rivel {
namespace {

namespace fs = std::filesystem;
using tabro::PasoReceta;

PasoReceta quitar_columna(std::string nombre) { return {PasoReceta::EliminarColumna{std::move(nombre)}}; }

// Step nodes in list order: a basic flow.
FlujoVrvl basico(std::vector<PasoReceta> pasos) {
    // Ids and titles count from 1 ("1", "Paso 1"), which is how failure messages in the advanced
    // test name a node. No steps gives a flow with neither nodes nor links, which the batch runs
    // as a plain load and write.
    FlujoVrvl f;
    for (std::size_t i = 0; i < pasos.size(); ++i) f.nodos.push_back(nodo_paso(std::to_string(i + 1), pasos[i]));
    f.reconectar_en_cadena();
    return f;
}

OpcionesLote opciones(const fs::path& entrada, const fs::path& salida) {
    // Starts from the defaults, so a test that sets nothing more writes CSV, uses the "procesado_"
    // prefix and goes on after a failure.
    OpcionesLote o = OpcionesLote::nuevas();
    o.carpeta_entrada = entrada;
    o.carpeta_salida = salida;
    return o;
}

std::vector<std::string> archivos(const ResumenLote& r) {
    std::vector<std::string> a;
    for (const ResultadoArchivoLote& e : r.archivos) a.push_back(e.archivo);
    return a;
}

TEST(Lote, OpcionesNuevas) {
    const OpcionesLote o = OpcionesLote::nuevas();
    EXPECT_TRUE(o.carpeta_entrada.empty());
    EXPECT_TRUE(o.carpeta_salida.empty());
    EXPECT_EQ(o.extensiones, "csv,tsv,xlsx,xls,ods,vtbr");
    EXPECT_EQ(o.prefijo_salida, "procesado_");
    EXPECT_FALSE(o.detener_en_error);
    EXPECT_EQ(o.tipo_salida, FormatoSalidaLote::Csv);
    // Pins the number behind the enumerator, so reordering the formats makes this fail.
    EXPECT_EQ(static_cast<int>(FormatoSalidaLote::Excel), 1);
    EXPECT_EQ(extension_salida_lote(FormatoSalidaLote::Proyecto), "vtbr");
}

// Commas, semicolons and spaces all separate; leading dots are dropped and letters lowered. In
// "..Tsv  ods,,." the first piece becomes "tsv" and the final lone dot becomes nothing. Text made
// only of separators gives the empty set, which archivo_admitido_lote takes as no restriction.
TEST(Lote, ExtensionesAdmitidas) {
    struct Caso {
        std::string_view texto;
        std::set<std::string> admitidas;
    };
    const std::vector<Caso> casos = {
        {".CSV; xlsx", {"csv", "xlsx"}},
        {"csv,tsv,xlsx,xls,ods,vtbr", {"csv", "tsv", "xlsx", "xls", "ods", "vtbr"}},
        {"", {}},
        {" ,; ;,", {}},
        {"..Tsv  ods,,.", {"tsv", "ods"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(extensiones_admitidas(c.texto), c.admitidas) << c.texto;
}

TEST(Lote, ArchivoAdmitido) {
    prueba::CarpetaPrueba carpeta;
    const fs::directory_entry csv(carpeta.escribir("A.CSV", "a\n"));
    const fs::directory_entry sin(carpeta.escribir("LEEME", "a\n"));
    // A folder whose name ends in an admitted extension: the name alone isn't enough, the entry
    // has to be a file.
    fs::create_directory(carpeta / "sub.csv");
    const fs::directory_entry sub(carpeta / "sub.csv");
    // todas is left empty and so admits every file, even LEEME, which has no extension; solo_csv
    // also shows that A.CSV matches in spite of its capitals.
    const std::set<std::string> solo_csv{"csv"}, todas;
    EXPECT_TRUE(archivo_admitido_lote(csv, solo_csv));
    EXPECT_TRUE(archivo_admitido_lote(csv, todas));
    EXPECT_FALSE(archivo_admitido_lote(sin, solo_csv));
    EXPECT_TRUE(archivo_admitido_lote(sin, todas));
    EXPECT_FALSE(archivo_admitido_lote(sub, solo_csv));
    EXPECT_FALSE(archivo_admitido_lote(sub, todas));
}

// The folder checks come before any file is handled, so each failure yields a single entry that
// carries the folder's path instead of a file name. It counts as an error but not as processed:
// procesados 0, con_error 1.
TEST(Lote, FallosDeCarpeta) {
    prueba::CarpetaPrueba carpeta;
    const fs::path archivo = carpeta.escribir("no_es_carpeta.csv", kVentas);
    fs::create_directory(carpeta / "entrada");

    struct Caso {
        fs::path entrada;
        fs::path salida;
        std::string archivo;
        std::string mensaje;
    };
    // The input is first a plain file, then a missing path. In the third case the input is good,
    // but the output would lie beneath a plain file, so the folder can't be created and the
    // system's error text ends up in the message.
    const std::vector<Caso> casos = {
        {archivo, carpeta / "salida", archivo.string(), std::string(kLoteSinCarpetaEntrada)},
        {carpeta / "falta", carpeta / "salida", (carpeta / "falta").string(), std::string(kLoteSinCarpetaEntrada)},
        {carpeta / "entrada", archivo / "sub", (archivo / "sub").string(),
         "No se pudo preparar la carpeta de salida: No es una carpeta (Not a directory, os error 20)"},
    };
    for (const Caso& c : casos) {
        const ResumenLote r = ejecutar_lote_carpeta(basico({}), opciones(c.entrada, c.salida), {});
        // Only the path and the message are set; comparing whole entries also checks that the rest
        // keeps its defaults, with no output name, no rows and no success.
        ResultadoArchivoLote e;
        e.archivo = c.archivo;
        e.mensaje = c.mensaje;
        EXPECT_EQ(r.archivos, std::vector<ResultadoArchivoLote>{e}) << c.mensaje;
        EXPECT_EQ(r.procesados, 0u);
        EXPECT_EQ(r.exitosos, 0u);
        EXPECT_EQ(r.con_error, 1u);
    }
    EXPECT_FALSE(fs::exists(carpeta / "salida")) << "a missing input folder stops before the output folder is made";
}

// Files in byte order of their names; only the admitted ones; a file no loader claims is
// read as delimited text when every file is admitted.
TEST(Lote, ArchivosYOrden) {
    prueba::CarpetaPrueba carpeta;
    const fs::path entrada = carpeta / "entrada";
    carpeta.escribir("entrada/b.csv", kVentas);
    carpeta.escribir("entrada/C.csv", kVentas);
    carpeta.escribir("entrada/A.CSV", kVentas);
    carpeta.escribir("entrada/c.txt", kVentas);
    carpeta.escribir("entrada/datos.dat", kVentas);
    fs::copy_file(fs::path(VELTO_SOURCE_DIR) / "tabro_core/tests/data/libros/libreoffice.xlsx", entrada / "a.xlsx");
    // Neither this folder nor the file inside it shows up in any expected list: the batch doesn't
    // go down into subfolders.
    fs::create_directory(entrada / "sub.csv");
    carpeta.escribir("entrada/sub.csv/dentro.csv", kVentas);

    struct Caso {
        std::string extensiones;
        std::vector<std::string> archivos;
    };
    // Byte order puts capitals before small letters, hence A.CSV, C.csv, a.xlsx, b.csv. The last
    // two cases admit everything, one with an empty text and one with separators alone, and add
    // c.txt and datos.dat.
    const std::vector<Caso> casos = {
        {"csv,tsv,xlsx,xls,ods,vtbr", {"A.CSV", "C.csv", "a.xlsx", "b.csv"}},
        {"csv", {"A.CSV", "C.csv", "b.csv"}},
        {"", {"A.CSV", "C.csv", "a.xlsx", "b.csv", "c.txt", "datos.dat"}},
        {" ;, ", {"A.CSV", "C.csv", "a.xlsx", "b.csv", "c.txt", "datos.dat"}},
    };
    for (const Caso& c : casos) {
        // A new output folder for each case, apart from the input, so the results of one case
        // can't be listed as input in the next.
        prueba::CarpetaPrueba salida;
        OpcionesLote o = opciones(entrada, salida.ruta());
        o.extensiones = c.extensiones;
        const ResumenLote r = ejecutar_lote_carpeta(basico({}), o, {});
        EXPECT_EQ(archivos(r), c.archivos) << c.extensiones;
        EXPECT_EQ(r.exitosos, c.archivos.size()) << c.extensiones;
        EXPECT_EQ(r.procesados, c.archivos.size()) << c.extensiones;
        for (const ResultadoArchivoLote& e : r.archivos) EXPECT_TRUE(e.exito) << e.archivo << ": " << e.mensaje;
    }
}

// One output per input in the chosen form, named with the prefix and the input's stem; the
// outputs read back with Python's csv, openpyxl and json.tool.
TEST(Lote, SalidasLeidasPorPython) {
    prueba::CarpetaPrueba carpeta;
    carpeta.escribir("entrada/ventas.csv", kVentas);
    // Drops the Sur row, whose amount is 0, so every format should report 3 rows in and 2 out with
    // one step run.
    const FlujoVrvl flujo = basico({filtro("=[Cantidad] > 0")});
    // The flow doesn't use this table. It is passed to check that a project output carries the
    // linked tables along with the result.
    tabro::TablaEnlazada enlazada{"Extra", std::string("/datos/extra.csv"),
                                  prueba::tabla_de_textos("extra.csv", {"k"}, {{"1"}})};

    struct Caso {
        FormatoSalidaLote formato;
        std::string salida;
    };
    for (const Caso& c : std::vector<Caso>{{FormatoSalidaLote::Csv, "procesado_ventas.csv"},
                                           {FormatoSalidaLote::Excel, "procesado_ventas.xlsx"},
                                           {FormatoSalidaLote::Proyecto, "procesado_ventas.vtbr"}}) {
        // Neither "salida" nor "nueva" exists before the first round, so the batch has to create
        // the whole path; later rounds find it in place and add their own file.
        OpcionesLote o = opciones(carpeta / "entrada", carpeta / "salida" / "nueva");
        o.tipo_salida = c.formato;
        const ResumenLote r = ejecutar_lote_carpeta(flujo, o, std::span(&enlazada, 1));
        // In order: input name, message, output name, rows read, rows left and success. The output
        // name is given without its folder.
        ResultadoArchivoLote esperado{"ventas.csv", "3 -> 2 filas (1 pasos ejecutados).", c.salida, 3, 2, true};
        ASSERT_EQ(r.archivos, std::vector<ResultadoArchivoLote>{esperado});
        EXPECT_EQ(r.procesados, 1u);
        EXPECT_EQ(r.exitosos, 1u);
        EXPECT_EQ(r.con_error, 0u);
        EXPECT_TRUE(fs::exists(carpeta / "salida" / "nueva" / c.salida));
    }
    const fs::path salida = carpeta / "salida" / "nueva";
    // The script joins parsed cells with "|", so the comparison is about the values a CSV reader
    // sees and not about how the writer quoted them.
    const auto csv = prueba::python(carpeta, R"(
import csv, sys
for fila in csv.reader(open(sys.argv[1], encoding="utf-8", newline="")): print("|".join(fila))
)",
                                    {(salida / "procesado_ventas.csv").string()});
    EXPECT_EQ(csv.codigo, 0) << csv.texto;
    EXPECT_EQ(csv.texto, "Sucursal|Cantidad\nNorte|5\nCentro|12\n");

    // openpyxl may be missing where the tests run; only this check is then left out, and the
    // existence of the workbook was already tested above.
    if (prueba::hay_openpyxl()) {
        const auto xlsx = filas_por_openpyxl(carpeta, salida / "procesado_ventas.xlsx");
        EXPECT_EQ(xlsx.codigo, 0) << xlsx.texto;
        EXPECT_EQ(xlsx.texto, "Sucursal|Cantidad\nNorte|5\nCentro|12\n");
    }

    const fs::path vtbr = salida / "procesado_ventas.vtbr";
    EXPECT_TRUE(prueba::json_valido_para_python(vtbr));
    // Beyond being valid JSON, the project must load again with its own reader: named after the
    // input's stem, pointing at the full input path, and holding the 2 filtered rows, not the 3
    // original ones.
    auto proyecto = tabro::ProyectoVtbr::desde_json(prueba::leer_archivo(vtbr));
    ASSERT_TRUE(proyecto) << proyecto.error().mensaje();
    EXPECT_EQ(proyecto->version, 1u);
    EXPECT_EQ(proyecto->nombre, "ventas");
    EXPECT_EQ(proyecto->ruta_datos_origen, (carpeta / "entrada" / "ventas.csv").string());
    ASSERT_TRUE(proyecto->tabla);
    EXPECT_EQ(proyecto->tabla->filas.size(), 2u);
    ASSERT_EQ(proyecto->tablas_enlazadas.size(), 1u);
    EXPECT_EQ(proyecto->tablas_enlazadas[0].alias, "Extra");
    EXPECT_EQ(proyecto->tablas_enlazadas[0].ruta_origen, "/datos/extra.csv");
    EXPECT_EQ(proyecto->tablas_enlazadas[0].tabla.filas.size(), 1u);
}

// A file name that is not text is shown as "archivo" and its output is named "salida".
TEST(Lote, NombreQueNoEsTexto) {
    prueba::CarpetaPrueba carpeta;
    // The byte FF can't occur in UTF-8, so this name has no text form. The escape ends at the dot;
    // a hexadecimal digit straight after it would be read as part of the escape.
    carpeta.escribir("entrada/ventas\xFF.csv", kVentas);
    const ResumenLote r = ejecutar_lote_carpeta(basico({}), opciones(carpeta / "entrada", carpeta / "salida"), {});
    ResultadoArchivoLote esperado{"archivo", "3 -> 3 filas (0 pasos ejecutados).", "procesado_salida.csv", 3, 3, true};
    EXPECT_EQ(r.archivos, std::vector<ResultadoArchivoLote>{esperado});
    // With no steps, the CSV written must match the input byte for byte, so this also checks that
    // the file was really read despite its name.
    EXPECT_EQ(prueba::leer_archivo(carpeta / "salida" / "procesado_salida.csv"), kVentas);
}

// Outputs written into the input folder during the run are not picked up by it; a second
// run processes them like any other file, replacing its own earlier outputs.
TEST(Lote, UnaCarpetaDeEntradaYSalida) {
    prueba::CarpetaPrueba carpeta;
    carpeta.escribir("ventas.csv", kVentas);
    carpeta.escribir("zeta.csv", kVentas);
    const OpcionesLote o = opciones(carpeta.ruta(), carpeta.ruta());
    // procesado_ventas.csv already exists when zeta.csv gets its turn, yet it isn't listed: the
    // set of files is settled before the first output is written.
    EXPECT_EQ(archivos(ejecutar_lote_carpeta(basico({}), o, {})), (std::vector<std::string>{"ventas.csv", "zeta.csv"}));
    // Now the earlier outputs are inputs too and sort first, as "p" comes before "v". Each is read
    // before ventas.csv or zeta.csv writes over it later in the same run.
    EXPECT_EQ(archivos(ejecutar_lote_carpeta(basico({}), o, {})),
              (std::vector<std::string>{"procesado_ventas.csv", "procesado_zeta.csv", "ventas.csv", "zeta.csv"}));
    EXPECT_EQ(prueba::leer_archivo(carpeta / "ventas.csv"), kVentas);
}

// A file that fails to load, run or write is recorded and the batch goes on, unless it is
// told to stop at the first failure.
TEST(Lote, FallosDeArchivoYDetenerEnError) {
    // One file per outcome, in name order: a succeeds, b is no workbook, c is a project without a
    // table, and d loads and runs but can't be written.
    prueba::CarpetaPrueba carpeta;
    carpeta.escribir("entrada/a.csv", kVentas);
    carpeta.escribir("entrada/b.xlsx", "no es un libro");
    carpeta.escribir("entrada/c.vtbr", R"({"version": 1, "nombre": "sin tabla"})");
    carpeta.escribir("entrada/d.csv", kVentas);
    fs::create_directories(carpeta / "salida" / "procesado_d.csv");  // a folder in the output's place

    const ResumenLote sigue = ejecutar_lote_carpeta(basico({}), opciones(carpeta / "entrada", carpeta / "salida"), {});
    ASSERT_EQ(archivos(sigue), (std::vector<std::string>{"a.csv", "b.xlsx", "c.vtbr", "d.csv"}));
    EXPECT_TRUE(sigue.archivos[0].exito);
    // Failed entries as expected, their messages by how they start.
    const std::vector<ResultadoArchivoLote> fallidos = {
        {"b.xlsx", "Error al procesar archivo Excel: ", std::nullopt, 0, 0, false},
        {"c.vtbr", "El archivo .vtbr no contiene ninguna tabla.", std::nullopt, 0, 0, false},
        {"d.csv", "Error al escribir salida: Error de entrada/salida: ", std::nullopt, 3, 3, false},
    };
    for (std::size_t i = 0; i < fallidos.size(); ++i) {
        // Entry 0 is the success, hence the shift by one. Once the start of the message is
        // checked, the copy takes the expected short text, so the comparison below covers the
        // other fields without depending on the wording of library or system errors.
        ResultadoArchivoLote obtenido = sigue.archivos[i + 1];
        EXPECT_TRUE(obtenido.mensaje.starts_with(fallidos[i].mensaje)) << obtenido.mensaje;
        obtenido.mensaje = fallidos[i].mensaje;
        EXPECT_EQ(obtenido, fallidos[i]) << fallidos[i].archivo;
    }
    EXPECT_EQ(sigue.procesados, 4u);
    EXPECT_EQ(sigue.exitosos, 1u);
    EXPECT_EQ(sigue.con_error, 3u);

    OpcionesLote o = opciones(carpeta / "entrada", carpeta / "salida");
    o.detener_en_error = true;
    const ResumenLote detenido = ejecutar_lote_carpeta(basico({}), o, {});
    // The file that fails is still recorded and counted as processed; c.vtbr and d.csv after it
    // don't appear at all.
    EXPECT_EQ(archivos(detenido), (std::vector<std::string>{"a.csv", "b.xlsx"}));
    EXPECT_EQ(detenido.procesados, 2u);
    EXPECT_EQ(detenido.exitosos, 1u);
    EXPECT_EQ(detenido.con_error, 1u);
    EXPECT_EQ(prueba::leer_archivo(carpeta / "entrada" / "b.xlsx"), "no es un libro");
}

// A basic flow runs its recipe: a failing second step of three leaves the rows of the first,
// and the linked tables reach the steps by their trimmed, lower-cased alias.
TEST(Lote, FlujoBasico) {
    prueba::CarpetaPrueba carpeta;
    carpeta.escribir("entrada/ventas.csv", kVentas);
    const OpcionesLote o = opciones(carpeta / "entrada", carpeta / "salida");

    // The filter leaves 2 of 3 rows, then the second step fails. The entry keeps that partial
    // count, 3 and 2, but no output is written, so a half-processed table never reaches the
    // folder.
    const ResumenLote fallo = ejecutar_lote_carpeta(
        basico({filtro("=[Cantidad] > 0"), quitar_columna("NoExiste"), quitar_columna("Sucursal")}), o, {});
    ResultadoArchivoLote esperado{"ventas.csv", "Error al aplicar flujo: Columna no encontrada: '[NoExiste]'",
                                  std::nullopt, 3, 2, false};
    EXPECT_EQ(fallo.archivos, std::vector<ResultadoArchivoLote>{esperado});
    EXPECT_EQ(fallo.con_error, 1u);
    EXPECT_FALSE(fs::exists(carpeta / "salida" / "procesado_ventas.csv"));

    FlujoVrvl anexa = basico({PasoReceta{PasoReceta::AnexarTabla{"extra"}}, quitar_columna("Sucursal")});
    // This step would fail on its unknown column if it ran. Being disabled, it is left out of both
    // the run and the count, so the message says 2 steps and not 3.
    anexa.nodos.push_back(nodo_paso("apagado", filtro("=[NoExiste] > 0")));
    anexa.nodos.back().habilitado = false;
    // The step asks for "extra" and the table is called "  EXTRA ", so they meet only once the
    // alias is trimmed and lowered. The appended row makes 3 + 1 = 4, and its 7 ends the output.
    const std::vector<tabro::TablaEnlazada> enlazadas = {
        {"  EXTRA ", std::nullopt, prueba::tabla_de_textos("extra.csv", {"Sucursal", "Cantidad"}, {{"Oeste", "7"}})},
    };
    const ResumenLote r = ejecutar_lote_carpeta(anexa, o, enlazadas);
    ASSERT_EQ(r.archivos.size(), 1u);
    EXPECT_EQ(r.archivos[0].mensaje, "3 -> 4 filas (2 pasos ejecutados).");
    EXPECT_EQ(prueba::leer_archivo(carpeta / "salida" / "procesado_ventas.csv"), "Cantidad\n5\n0\n12\n7\n");
}

// An advanced flow runs through the graph executor: its steps are the nodes that ran, and a
// failure names the node's title and its error.
TEST(Lote, FlujoAvanzado) {
    prueba::CarpetaPrueba carpeta;
    carpeta.escribir("entrada/ventas.csv", kVentas);
    const OpcionesLote o = opciones(carpeta / "entrada", carpeta / "salida");

    // A link from a port other than Principal makes the flow advanced; nothing arrives there.
    FlujoVrvl f;
    f.nodos = {nodo_paso("1", filtro("=[Cantidad] > 0")), nodo_paso("2", quitar_columna("Sucursal")),
               nodo_paso("3", quitar_columna("NoExiste"))};
    enlazar(f, std::string(kIdEntrada), "1");
    enlazar(f, "1", "2");
    // Node 1 is a plain step and sends its result through Principal, so nothing leaves by Falso.
    // Node 3 gets no data, doesn't run, and its unknown column causes no failure: 2 steps ran out
    // of 3 nodes.
    enlazar(f, "1", "3", PuertoSalida::Falso);
    ASSERT_TRUE(f.es_avanzado());
    const ResumenLote bien = ejecutar_lote_carpeta(f, o, {});
    ASSERT_EQ(bien.archivos.size(), 1u);
    EXPECT_EQ(bien.archivos[0].mensaje, "3 -> 2 filas (2 pasos ejecutados).");
    EXPECT_EQ(prueba::leer_archivo(carpeta / "salida" / "procesado_ventas.csv"), "Cantidad\n5\n12\n");

    // A second link into the same input of node 3, possible because enlazar skips the checks of
    // conectar. This one does bring data, so node 3 runs and fails.
    enlazar(f, "2", "3");
    const ResumenLote mal = ejecutar_lote_carpeta(f, o, {});
    // Unlike a basic flow, a failed graph run doesn't report partial rows: the filter had left 2,
    // but the entry shows 3 and 3, the rows that were loaded.
    ResultadoArchivoLote esperado{"ventas.csv",
                                  "Error al aplicar flujo: Paso 3: Columna no encontrada: '[NoExiste]'",
                                  std::nullopt, 3, 3, false};
    EXPECT_EQ(mal.archivos, std::vector<ResultadoArchivoLote>{esperado});
}

// A validation gate that stops a file fails that file with the gate's title and alert; a
// file that passes goes on through the gate's true port.
TEST(Lote, CompuertaQueDetieneUnArchivo) {
    prueba::CarpetaPrueba carpeta;
    // The amounts add up to 1200, which breaks the gate's rule of less than 100; those of
    // ventas.csv add up to 17 and pass.
    carpeta.escribir("entrada/grande.csv", "Sucursal,Cantidad\nNorte,500\nSur,700\n");
    carpeta.escribir("entrada/ventas.csv", kVentas);
    FlujoVrvl f;
    // The alert has spaces around it on purpose; the expected message shows it trimmed after the
    // title "Bloque g".
    f.nodos = {nodo_bloque("g", {OperacionAvanzadaRivel::CompuertaValidacion{"=SUMA([Cantidad]) < 100", true,
                                                                             " Totales fuera de rango "}}),
               nodo_paso("q", quitar_columna("Sucursal"))};
    enlazar(f, std::string(kIdEntrada), "g");
    enlazar(f, "g", "q", PuertoSalida::Verdadero);
    const ResumenLote r = ejecutar_lote_carpeta(f, opciones(carpeta / "entrada", carpeta / "salida"), {});
    // grande.csv comes first by name and fails, and ventas.csv is still processed because the
    // options don't ask to stop. The gate counts as a step, so with the column removal the message
    // says 2. A stopped file reports its loaded rows, 2 and 2.
    const std::vector<ResultadoArchivoLote> esperados = {
        {"grande.csv", "Error al aplicar flujo: Bloque g: Totales fuera de rango", std::nullopt, 2, 2, false},
        {"ventas.csv", "3 -> 3 filas (2 pasos ejecutados).", "procesado_ventas.csv", 3, 3, true},
    };
    EXPECT_EQ(r.archivos, esperados);
    EXPECT_EQ(r.con_error, 1u);
    EXPECT_FALSE(fs::exists(carpeta / "salida" / "procesado_grande.csv"));
    EXPECT_EQ(prueba::leer_archivo(carpeta / "salida" / "procesado_ventas.csv"), "Cantidad\n5\n0\n12\n");
}

}  // namespace
}  // namespace rivel
