// The sheet project document: fixed layout, defaults, load-time repairs, failures, saving.
#include "tabro_core/proyecto.hpp"

#include "json_python.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using tabro::ErrorTabla;
using tabro::ProyectoVtbr;
using tabro::TablaDatos;

namespace {

// Reduces a load to one string that tables of cases can compare: the error message, or "(ok)" when
// the text is accepted. The depth checks at the end of LecturasFallidas use the same helper to
// prove acceptance, so "(ok)" must never equal a real message.
std::string mensaje_de(std::string_view texto) {
    auto r = ProyectoVtbr::desde_json(texto);
    return r ? std::string("(ok)") : r.error().mensaje();
}

// Pins the written layout byte for byte: member order, indentation and defaults must all match the
// stored reference. A deliberate change of format therefore needs the reference file changed with
// it.
TEST(Proyecto, NuevoIgualAlArchivoDeReferencia) {
    ProyectoVtbr p;
    p.nombre = "proyecto";
    p.tabla = TablaDatos::nueva();
    auto texto = p.serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, ::prueba::leer_dato("proyecto_nuevo.vtbr"));
    ::prueba::comprobar_con_python(*texto);
}

// Only the version is required on reading, yet writing puts out the whole layout. The fields are
// checked one by one first, so that a wrong default is named before the whole text is compared.
TEST(Proyecto, SoloVersionSeEscribeConTodosLosMiembros) {
    auto p = ProyectoVtbr::desde_json(R"({"version": 1})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nombre, "");
    EXPECT_FALSE(p->tabla);
    EXPECT_FALSE(p->ruta_datos_origen);
    EXPECT_FALSE(p->columna_seleccionada);
    EXPECT_EQ(p->filtro, tabro::EstadoFiltro{});
    // Equality with a fresh EstadoFiltro would still hold if the default itself changed, so the
    // true value is pinned separately. The same goes for mostrar_metricas_formula below.
    EXPECT_TRUE(p->filtro.solo_columna_activa);
    EXPECT_EQ(p->pestana_activa, tabro::PestanaActiva::DatosYLimpieza);
    EXPECT_TRUE(p->recetas_vinculadas.empty());
    EXPECT_TRUE(p->metricas_personalizadas.empty());
    EXPECT_EQ(p->analisis_config, tabro::ConfigAnalisis{});
    EXPECT_TRUE(p->analisis_config.mostrar_metricas_formula);
    EXPECT_TRUE(p->tablas_enlazadas.empty());
    EXPECT_TRUE(p->relaciones.empty());
    EXPECT_FALSE(p->dashboard_vanta);
    auto texto = p->serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, ::prueba::leer_dato("proyecto_solo_version.vtbr"));
    ::prueba::comprobar_con_python(*texto);
    // The array form with only the version reads the same.
    auto q = ProyectoVtbr::desde_json("[1]");
    ASSERT_TRUE(q);
    EXPECT_EQ(*q, *p);
}

// Loading and saving a filled project must give back the original bytes. The field checks show
// that values reached the right members; the final comparison also catches a loss in members not
// checked here.
TEST(Proyecto, CompletoSeLeeYSeEscribeIgual) {
    std::string original = ::prueba::leer_dato("proyecto_completo.vtbr");
    auto p = ProyectoVtbr::desde_json(original);
    ASSERT_TRUE(p) << p.error().mensaje();
    EXPECT_EQ(p->nombre, "ventas");
    ASSERT_TRUE(p->tabla);
    EXPECT_EQ(p->tabla->simbolo_moneda, "€");
    // Comparing the optional with a number fails when it is empty too, so this proves that a
    // selection exists and that it is 2.
    EXPECT_EQ(p->columna_seleccionada, 2u);
    EXPECT_EQ(p->pestana_activa, tabro::PestanaActiva::EstadisticasYGraficas);
    ASSERT_EQ(p->relaciones.size(), 1u);
    EXPECT_EQ(p->relaciones[0].tipo_union, tabro::TipoUnion::AntiIzquierda);
    ASSERT_EQ(p->tablas_enlazadas.size(), 1u);
    EXPECT_FALSE(p->tablas_enlazadas[0].ruta_origen);
    auto texto = p->serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, original);
    ::prueba::comprobar_con_python(*texto);
}

// The dashboard is free-form JSON, written with its keys sorted at each level rather than in input
// order. A repeated key keeps its last value: "d" arrives as 2 and then 4, and only 4 is written.
// Elsewhere a repeated project member such as "filtro" is an error.
TEST(Proyecto, TableroConMiembrosOrdenadosPorClave) {
    auto p = ProyectoVtbr::desde_json(R"({"version": 1, "dashboard_vanta": {"b": 1, "a": {"d": 2, "c": 3, "d": 4}}})");
    ASSERT_TRUE(p);
    auto texto = p->serializar();
    ASSERT_TRUE(texto);
    // Searches for a fragment because the rest of the document is covered by the reference files.
    // The exact spaces matter: two per level, counted from the root of the project.
    EXPECT_NE(texto->find("\"dashboard_vanta\": {\n    \"a\": {\n      \"c\": 3,\n      \"d\": 4\n    },\n    \"b\": 1\n  }"),
              std::string::npos)
        << *texto;
}

// Loading mends inconsistent data instead of rejecting it. The selected column depends on the
// table, so the index can only be judged once both members are known, whichever comes first in the
// text.
TEST(Proyecto, ReparacionesAlCargar) {
    // Needs three repairs at once: three headers but a single column type, and a currency symbol
    // that is only a space. Loading must pad the types to three with Automatico and replace the
    // symbol with "$".
    const std::string tabla3 = R"({"nombre_archivo": "t", "encabezados": ["a", "b", "c"], "filas": [],
                                   "tipos_columnas": ["Numero"], "simbolo_moneda": " "})";
    // Columns count from zero, so with three headers 3 is the first index out of range and the
    // selection is dropped. The next load uses 2, the last valid index, and must keep it.
    auto p = ProyectoVtbr::desde_json(R"({"version": 1, "columna_seleccionada": 3, "tabla": )" + tabla3 + "}");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->columna_seleccionada);
    ASSERT_TRUE(p->tabla);
    EXPECT_EQ(p->tabla->tipos_columnas.size(), 3u);
    EXPECT_EQ(p->tabla->tipos_columnas[2], tabro::TipoColumna::Automatico);
    EXPECT_EQ(p->tabla->simbolo_moneda, "$");

    p = ProyectoVtbr::desde_json(R"({"version": 1, "columna_seleccionada": 2, "tabla": )" + tabla3 + "}");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->columna_seleccionada, 2u);

    // Without a table no index is valid, not even 0.
    p = ProyectoVtbr::desde_json(R"({"version": 1, "columna_seleccionada": 0, "tabla": null})");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->columna_seleccionada);

    // Linked tables go through the same repairs as the main one, and a missing ruta_origen reads
    // as empty.
    p = ProyectoVtbr::desde_json(R"({"version": 1, "tablas_enlazadas": [{"alias": "x", "tabla": )" + tabla3 + "}]}");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tablas_enlazadas[0].tabla.tipos_columnas.size(), 3u);
    EXPECT_FALSE(p->tablas_enlazadas[0].ruta_origen);
}

// Forms the reader must accept besides the one it writes: an enum as an object with a null value,
// structs as arrays in field order, and whitespace after the document. Unknown members are
// skipped, even when they hold a number such as 1e999 that no double can represent.
TEST(Proyecto, LecturasAceptadas) {
    auto p = ProyectoVtbr::desde_json(
        R"({"version": 1, "relaciones": [{"columna_izquierda": "a", "tabla_derecha": "t", "columna_derecha": "b"}],
            "pestana_activa": {"Automatizacion": null}, "desconocido": {"x": [[[{"y": 1e999}]]]},
            "filtro": ["f"], "analisis_config": [false, true]} )"
        "\n\t\r ");
    ASSERT_TRUE(p) << p.error().mensaje();
    const auto& r = p->relaciones.at(0);
    EXPECT_EQ(r.nombre, "");
    EXPECT_EQ(r.tabla_izquierda, "Principal");
    EXPECT_EQ(r.tipo_union, tabro::TipoUnion::Izquierda);
    EXPECT_FALSE(r.solo_primera_coincidencia);
    EXPECT_EQ(p->pestana_activa, tabro::PestanaActiva::Automatizacion);
    EXPECT_EQ(p->filtro.texto, "f");
    // The array ["f"] gives only the first field, so the missing second one takes its default,
    // true, and not the false of an empty bool.
    EXPECT_TRUE(p->filtro.solo_columna_activa);
    EXPECT_FALSE(p->analisis_config.mostrar_kpis);
    EXPECT_TRUE(p->analisis_config.mostrar_grafica);
}

// Fixes both the wording and the position of each error. Columns count from 1 and usually point at
// the last character read: in {"version": 1.0} the number fills columns 13 to 15, so 15 is
// reported.
TEST(Proyecto, LecturasFallidas) {
    const std::string pre = "Error al procesar JSON: ";
    // Builds n opening brackets followed by n closing ones, which is valid JSON of depth n. Only
    // the depth can therefore make these cases fail.
    auto anidado = [](int n) { return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']'); };
    // Some cases fix an order of checks. Version 2 with a numeric "nombre" reports the type error,
    // so the version is judged only after the whole document has parsed. A repeated "filtro" is
    // reported at the end of its second key, before the value. For depth, the outer object counts
    // as one level: with "dashboard_vanta" the brackets start at column 35, and the 127th, at
    // column 161, opens level 128 and fails. In [["x"]] the optional ruta_origen is filled by
    // default, so the length reported is 2, not 1.
    const std::pair<std::string, std::string> casos[] = {
        {"{}", pre + "missing field `version` at line 1 column 2"},
        {"{\n  \"nombre\": \"x\"\n}", pre + "missing field `version` at line 3 column 1"},
        {R"({"version": 2})", "Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {R"({"version": 0})", "Versión de formato incompatible: se encontró v0 y la máxima soportada es v1"},
        {R"({"version": 2, "nombre": 5})", pre + "invalid type: integer `5`, expected a string at line 1 column 26"},
        {R"({"version": 1.0})", pre + "invalid type: floating point `1.0`, expected u32 at line 1 column 15"},
        {R"({"version": "1"})", pre + "invalid type: string \"1\", expected u32 at line 1 column 15"},
        {R"({"version": -1})", pre + "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {R"({"version": 4294967296})", pre + "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {"{\"version\": 1,\n \"filtro\": {},\n \"filtro\": {}}", pre + "duplicate field `filtro` at line 3 column 9"},
        {"\xEF\xBB\xBF{\"version\": 1}", pre + "expected value at line 1 column 1"},
        {"", pre + "EOF while parsing a value at line 1 column 0"},
        {R"({"version": 1} {})", pre + "trailing characters at line 1 column 16"},
        {R"({"version": 1}x)", pre + "trailing characters at line 1 column 15"},
        {R"({"version": 1, "dashboard_vanta": )" + anidado(127) + "}", pre + "recursion limit exceeded at line 1 column 161"},
        // An unknown member counts its depth like any other.
        {R"({"version": 1, "otro": )" + anidado(127) + "}", pre + "recursion limit exceeded at line 1 column 150"},
        {R"({"version": 1, "otro": )" + anidado(100'000) + "}", pre + "recursion limit exceeded at line 1 column 150"},
        {R"({"version": 1, "filtro": {"otro": )" + anidado(126) + "}}", pre + "recursion limit exceeded at line 1 column 160"},
        {R"({"version": 1, "pestana_activa": "Datos"})",
         pre + "unknown variant `Datos`, expected one of `DatosYLimpieza`, `EstadisticasYGraficas`, `Automatizacion`, "
               "`ReportesYExportacion` at line 1 column 40"},
        {R"({"version": 1, "pestana_activa": null})", pre + "expected value at line 1 column 34"},
        {R"({"version": 1, "relaciones": [{"columna_izquierda": "a", "tabla_derecha": "t", "columna_derecha": "b", "tipo_union": "Left"}]})",
         pre + "unknown variant `Left`, expected one of `Izquierda`, `Interna`, `Derecha`, `Completa`, `AntiIzquierda`, "
               "`SemiIzquierda` at line 1 column 123"},
        {R"({"version": 1, "relaciones": [{"tabla_derecha": "t", "columna_derecha": "b"}]})",
         pre + "missing field `columna_izquierda` at line 1 column 76"},
        {R"({"version": 1, "relaciones": [["n", "Principal", "a"]]})",
         pre + "invalid length 3, expected struct RelacionTablas with 7 elements at line 1 column 53"},
        {R"({"version": 1, "metricas_personalizadas": [["m"]]})",
         pre + "invalid length 1, expected struct MetricaPersonalizada with 2 elements at line 1 column 48"},
        {R"({"version": 1, "metricas_personalizadas": [["m", "f", 1]]})", pre + "trailing characters at line 1 column 55"},
        {R"({"version": 1, "tablas_enlazadas": [{"alias": "x", "tabla": null}]})",
         pre + "invalid type: null, expected struct TablaDatos at line 1 column 64"},
        {R"({"version": 1, "tablas_enlazadas": [["x"]]})",
         pre + "invalid length 2, expected struct TablaEnlazada with 3 elements at line 1 column 41"},
        {"[]", pre + "invalid length 0, expected struct ProyectoVtbr with 13 elements at line 1 column 2"},
        {R"({"version": 1, "filtro": null})", pre + "invalid type: null, expected struct EstadoFiltro at line 1 column 29"},
        {R"({"version": 1, "analisis_config": 1})", pre + "invalid type: integer `1`, expected struct ConfigAnalisis at line 1 column 35"},
        {R"({"version": 1, "columna_seleccionada": -1})", pre + "invalid value: integer `-1`, expected u64 at line 1 column 41"},
        {R"({"version": 1, "columna_seleccionada": 1.5})", pre + "invalid type: floating point `1.5`, expected u64 at line 1 column 42"},
        {R"({"version": 1, "recetas_vinculadas": "a"})", pre + "invalid type: string \"a\", expected a sequence at line 1 column 40"},
        {R"({"version": 1, "recetas_vinculadas": [null]})", pre + "invalid type: null, expected a string at line 1 column 42"},
        {R"({"version": 1 "nombre": ""})", pre + "expected `,` or `}` at line 1 column 15"},
        {R"({"version": 1, "nombre": "sin fin)", pre + "EOF while parsing a string at line 1 column 33"},
    };
    for (const auto& [texto, mensaje] : casos) EXPECT_EQ(mensaje_de(texto), mensaje) << texto;

    // Compares the error as a value, found version first and supported one second, since the
    // messages above show only its text.
    auto r = ProyectoVtbr::desde_json(R"({"version": 3})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ErrorTabla::version_incompatible(3, 1));
    // The accepted side of the depth limit: 126 brackets plus the outer object make 127 levels.
    // One more bracket is the failing case in the table.
    EXPECT_EQ(mensaje_de(R"({"version": 1, "dashboard_vanta": )" + anidado(126) + "}"), "(ok)");
    EXPECT_EQ(mensaje_de(R"({"version": 1, "otro": )" + anidado(126) + "}"), "(ok)");
}

// ---- saving -------------------------------------------------------------------------

TEST(ProyectoGuardar, CreaCarpetasYReemplazaElArchivo) {
    const prueba::CarpetaPrueba temporal;
    const auto& dir = temporal.ruta();
    auto ruta = dir / "a" / "b" / "p.vtbr";
    ProyectoVtbr p;
    p.nombre = "uno";
    ASSERT_TRUE(p.guardar(ruta));
    p.nombre = "dos";
    ASSERT_TRUE(p.guardar(ruta));
    auto q = ProyectoVtbr::cargar(ruta);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->nombre, "dos");
    std::size_t archivos = 0;
    // Counts the entries beside the saved file. More than one would mean that a save left a
    // temporary file behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(ruta.parent_path())) ++archivos;
    EXPECT_EQ(archivos, 1u);
}

// A file that is missing, not UTF-8 or not a document fails with the reader's error.
TEST(ProyectoGuardar, CargarLoQueNoEsUnProyecto) {
    const prueba::CarpetaPrueba temporal;
    const struct {
        const char* nombre;
        const char* bytes;  // none: the file is missing
        ErrorTabla::Tipo tipo;
    } casos[] = {{"falta.vtbr", nullptr, ErrorTabla::Tipo::Io},
                 {"latin1.vtbr", "{\"version\": 1, \"nombre\": \"a\xF1o\"}", ErrorTabla::Tipo::Io},
                 {"roto.vtbr", "{\"version\": 1,", ErrorTabla::Tipo::Json},
                 {"nuevo.vtbr", "{\"version\": 2}", ErrorTabla::Tipo::VersionIncompatible}};
    for (const auto& c : casos) {
        // A null pointer only builds the path, so the file really is absent. Otherwise the bytes
        // are written as they stand, including the lone \xF1 that is not valid UTF-8 and must be
        // reported as Io, not Json.
        const auto ruta = c.bytes ? temporal.escribir(c.nombre, c.bytes) : temporal / c.nombre;
        const auto p = ProyectoVtbr::cargar(ruta);
        ASSERT_FALSE(p) << c.nombre;
        EXPECT_EQ(p.error().tipo, c.tipo) << c.nombre << ": " << p.error().mensaje();
    }
}

// A big project is written to the file in pieces; the file holds exactly the document text.
TEST(ProyectoGuardar, ProyectoGrandeEnPiezas) {
    const prueba::CarpetaPrueba temporal;
    const auto& dir = temporal.ruta();
    ProyectoVtbr p;
    TablaDatos t;
    t.nombre_archivo = "grande.csv";
    t.encabezados = {"a", "b", "c"};
    // The numbers alternate between whole and half values and the booleans between true and false,
    // so a piece lost or repeated at a boundary would change the text.
    for (int i = 0; i < 20000; ++i)
        t.filas.push_back(tabro::Fila{tabro::ValorCelda::numero(i * 0.5), tabro::ValorCelda::texto("fila"),
                                      tabro::ValorCelda::booleano(i % 2 == 0)});
    p.tabla = std::move(t);
    ASSERT_TRUE(p.guardar(dir / "g.vtbr"));
    auto texto = p.serializar();
    ASSERT_TRUE(texto);
    // Guards the test itself: a text under 2 MiB might no longer exercise writing in pieces.
    ASSERT_GT(texto->size(), std::size_t{2} << 20);
    EXPECT_EQ(*tabro::leer_archivo(dir / "g.vtbr"), *texto);
}

// Long texts outgrow the room the text reserves by its cell count: the text grows as it
// is written and still equals the file, and reads back as the same project.
TEST(ProyectoGuardar, TextoQueSuperaLoReservado) {
    const prueba::CarpetaPrueba temporal;
    const auto& dir = temporal.ruta();
    ProyectoVtbr p;
    TablaDatos t;
    t.nombre_archivo = "largo.csv";
    t.encabezados = {"a", "b"};
    // Each row holds a 300-character text, so 6000 rows give 1,800,000 characters per table. The
    // letter changes from row to row, which makes misplaced text visible.
    for (int i = 0; i < 6000; ++i)
        t.filas.push_back(tabro::Fila{tabro::ValorCelda::texto(std::string(300, static_cast<char>('a' + i % 26))),
                                      tabro::ValorCelda::numero(i)});
    // The final comparison needs this: loading pads the column types, and none are set here for
    // the two headers, so the project read back would differ from p.
    t.normalizar();  // as loading leaves it
    // Copies the table before the next line moves it away; swapping the two would link an emptied
    // table. Both copies are needed to pass 4 MiB, as their long texts alone come to 3,600,000
    // characters.
    p.tablas_enlazadas.push_back({"Enlazada", std::nullopt, t});
    p.tabla = std::move(t);
    auto texto = p.serializar();
    ASSERT_TRUE(texto);
    ASSERT_GT(texto->size(), std::size_t{4} << 20);
    ASSERT_TRUE(p.guardar(dir / "l.vtbr"));
    EXPECT_EQ(*tabro::leer_archivo(dir / "l.vtbr"), *texto);
    auto leido = ProyectoVtbr::desde_json(*texto);
    ASSERT_TRUE(leido);
    EXPECT_EQ(*leido, p);
}

// Covers two points of failure in a save: creating the folders, and putting the finished file in
// place. Both must come back as Io errors, with the existing entries untouched.
TEST(ProyectoGuardar, FalloDejaIntactoElArchivoAnterior) {
    const prueba::CarpetaPrueba temporal;
    const auto& dir = temporal.ruta();
    // The parent "folder" is a file: the folders cannot be created.
    auto archivo = dir / "ocupado";
    ASSERT_TRUE(tabro::escribir_archivo_atomico(archivo, "antes"));
    ProyectoVtbr p;
    auto r = p.guardar(archivo / "p.vtbr");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Io);
    // Checks only the prefix, by searching backwards from position 0, because the rest of the
    // message can vary with the system.
    EXPECT_EQ(r.error().mensaje().rfind("Error de entrada/salida: ", 0), 0u);
    EXPECT_EQ(*tabro::leer_archivo(archivo), "antes");
    // The target is a folder: the rename fails and nothing is left behind.
    auto carpeta = dir / "carpeta.vtbr";
    std::filesystem::create_directory(carpeta);
    r = p.guardar(carpeta);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Io);
    std::size_t archivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++archivos;
    // The two entries are "ocupado" and "carpeta.vtbr". A third would be a temporary file from one
    // of the failed saves.
    EXPECT_EQ(archivos, 2u);
}

}  // namespace
