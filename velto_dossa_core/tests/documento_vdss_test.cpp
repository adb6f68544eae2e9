// The .vdss document: layout of the written text (checked against Python's json module),
// save and load of every section variant and of hostile texts, the reader's messages with
// their positions, defaults of missing keys, and the file operations' failures.
#include "velto_dossa_core/modelo.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dossa {
namespace {

namespace fs = std::filesystem;
using Sec = SeccionReporte;

// Characters that need escaping in JSON, control bytes with and without a short escape, and UTF-8
// characters of two, three and four bytes. The blanks after `\x1f` and `\x7f` matter: a hex escape
// in C++ takes all the hex digits that follow, so "\x1fdel" would be read as another, too large,
// value.
const std::string kHostil = "comillas \" barra \\ / salto\nretorno\r tab\t bs\b ff\f nul\x01\x1f del\x7f ñandú €𝄞 \\var{x}";

// One template holding every section variant and every KPI mode, with hostile texts.
PlantillaVdss plantilla_completa() {
    // Many fields leave their default value, because a key that is not written or not read back
    // would otherwise go unnoticed: the reader would fill in the default and the templates would
    // still be equal.
    PlantillaVdss p = PlantillaVdss::por_defecto();
    p.titulo = kHostil;
    p.organizacion = "Organización \"Ñ\"";
    p.estilo = EstiloPlantillaReporte::OperativoCompacto;
    p.orientacion = OrientacionReporte::Horizontal;
    // The folder ends in a backslash. If it were not escaped, it would escape the closing quote
    // and the string would run on into the next key.
    p.accion_salida = {true, "C:\\respaldos\\", true, "a@b.es", kHostil};
    p.ruta_logo = "/tmp/logo \"1\".png";
    p.mostrar_numero_pagina = false;
    p.estilo_doc = {TemaReporte::ArenaElegante, TipografiaReporte::MonoTecnico, "#0a0b0c", DensidadReporte::Compacta,
                    true, "CONFIDENCIAL"};
    p.modo_codigo_latex = true;
    p.codigo_latex_documento = "\\section{A}\n\\sum{Monto} 50\\% $x^{2}$";
    p.bloques.clear();
    // Includes the edges of the variants: empty lists, empty texts, a value column both absent and
    // present, and a `top_n` of 0 and of 18446744073709551615, the largest 64-bit number. That
    // last one is lost if it passes through a double on the way.
    const Sec::Variante secciones[] = {
        Sec::PortadaYResumen{kHostil, false},
        Sec::ResumenKpis{"KPIs",
                         {{"a", ModoKpiReporte::conteo_filas(), "", ""},
                          {"b", ModoKpiReporte::completitud_global(), "", "%"},
                          {"c", ModoKpiReporte::suma_columna("Monto \"x\""), "€", ""},
                          {"d", ModoKpiReporte::promedio_columna(""), "", ""},
                          {kHostil, ModoKpiReporte::formula_fx("=SUMA([Monto])\n"), kHostil, kHostil}}},
        Sec::ResumenKpis{"", {}},
        Sec::TablaAgrupada{"Ventas", "Región", std::nullopt, AgregacionReporte::Conteo, 0, false},
        Sec::TablaAgrupada{"Ventas", "Región", "Monto", AgregacionReporte::Maximo, 18446744073709551615u, true},
        Sec::CalidadDeDatos{"Calidad", 3},
        Sec::MuestraTabular{"Muestra", 7, {"A", kHostil, ""}},
        Sec::MuestraTabular{"Muestra", 25, {}},
        Sec::NotaConclusiones{"", ""},
        Sec::DestacadoCallout{"Hallazgo", NivelDestacado::Recomendacion, kHostil},
        Sec::DestacadoCallout{"x", NivelDestacado::Critico, "y"},
        Sec::FirmasAprobacion{"Firmas", {FirmanteReporte::por_defecto(), {kHostil, "", "Área"}}},
        Sec::FirmasAprobacion{"Firmas", {}},
        Sec::SaltoPagina{kHostil},
        Sec::BloqueLatex{"Código", "\\begin{itemize}\n  \\item \\textbf{a}\n\\end{itemize}", false},
    };
    // Visibility alternates from block to block, so both values are written and read and a flag
    // attached to the wrong block shows.
    bool visible = true;
    for (const auto& s : secciones) {
        // Each id raises the template's counter, which is saved as well: a loaded template must go
        // on with ids that its blocks do not use.
        p.bloques.push_back({p.nuevo_id_bloque(), visible, {s}});
        visible = !visible;
    }
    return p;
}

TEST(DocumentoVdss, GuardarYCargarDevuelveLaMismaPlantilla) {
    const ::prueba::CarpetaPrueba carpeta("velto-vdss");
    const fs::path& dir = carpeta.ruta();
    // The default-constructed template is not the same as `por_defecto()`: its counter, for one,
    // starts at 1 and not at 2.
    const PlantillaVdss plantillas[] = {PlantillaVdss::por_defecto(), plantilla_completa(), PlantillaVdss{}};
    for (const PlantillaVdss& p : plantillas) {
        // All three are saved to the same path, so the second and third saves also replace an
        // existing file.
        const fs::path ruta = dir / "plantilla.vdss";
        ASSERT_TRUE(guardar_plantilla_vdss(p, ruta));
        auto leida = cargar_plantilla_vdss(ruta);
        ASSERT_TRUE(leida) << leida.error().mensaje();
        EXPECT_EQ(*leida, p);
        // Writing the loaded template again must give the file's bytes. This catches what equality
        // of templates cannot, such as a change of key order or spacing between two saves.
        EXPECT_EQ(plantilla_vdss_a_json(*leida), *tabro::leer_archivo(ruta));
    }
}

TEST(DocumentoVdss, TextoEscritoDeUnaPlantillaSinBloques) {
    PlantillaVdss p = PlantillaVdss::por_defecto();
    p.bloques.clear();
    // Fixes the exact bytes: two blanks per level, keys in a set order, an empty list as `[]`,
    // unset options as null instead of left out, accents as they are and no newline at the end.
    // `siguiente_secuencia` stays at 2 although the blocks were cleared, so a removed block's id
    // is not handed out again.
    EXPECT_EQ(plantilla_vdss_a_json(p), R"({
  "version": 1,
  "titulo": "Reporte Ejecutivo Velto",
  "subtitulo": "Informe generado sin conexión con Velto Dossa",
  "organizacion": "Mi Organización",
  "autor": "Analista",
  "pie_pagina": "Generado con Velto Dossa",
  "estilo": "EjecutivoCorporativo",
  "orientacion": "Vertical",
  "bloques": [],
  "accion_salida": {
    "guardar_respaldo": false,
    "carpeta_respaldo": "",
    "generar_borrador_correo_eml": false,
    "correo_destino": "",
    "correo_asunto": "Entrega de Reporte Ejecutivo — Velto Dossa"
  },
  "siguiente_secuencia": 2,
  "ruta_logo": "",
  "mostrar_numero_pagina": true,
  "estilo_doc": {
    "tema": null,
    "tipografia": null,
    "acento_personalizado_hex": null,
    "densidad": "Estandar",
    "mostrar_indice_contenido": false,
    "etiqueta_clasificacion": ""
  },
  "modo_codigo_latex": false,
  "codigo_latex_documento": ""
})");
}

TEST(DocumentoVdss, SeccionesYModosEnSuForma) {
    struct Caso {
        Sec::Variante seccion;
        std::string_view texto;
    };
    const Caso casos[] = {
        {Sec::TablaAgrupada{"Ventas", "Region", std::nullopt, AgregacionReporte::Conteo, 10, true},
         "{\n  \"TablaAgrupada\": {\n    \"titulo\": \"Ventas\",\n    \"col_vudiv\": \"Region\",\n"
         "    \"col_valor\": null,\n    \"agregacion\": \"Conteo\",\n    \"top_n\": 10,\n"
         "    \"incluir_barras_visuales\": true\n  }\n}"},
        {Sec::ResumenKpis{"K", {{"T", ModoKpiReporte::suma_columna("Monto"), "", ""}}},
         "{\n  \"ResumenKpis\": {\n    \"titulo\": \"K\",\n    \"kpis\": [\n      {\n        \"titulo\": \"T\",\n"
         "        \"modo\": {\n          \"SumaColumna\": \"Monto\"\n        },\n        \"prefijo\": \"\",\n"
         "        \"sufijo\": \"\"\n      }\n    ]\n  }\n}"},
        {Sec::FirmasAprobacion{"F", {}}, "{\n  \"FirmasAprobacion\": {\n    \"titulo\": \"F\",\n    \"firmantes\": []\n  }\n}"},
        {Sec::SaltoPagina{"\x01/"}, "{\n  \"SaltoPagina\": {\n    \"etiqueta\": \"\\u0001/\"\n  }\n}"},
    };
    for (const Caso& c : casos) {
        // The section is written as the root of a document, so its indentation starts at zero here
        // and deeper inside a real template.
        const Sec s{c.seccion};
        EXPECT_EQ(json::escribir_documento([&s](json::Escritor& e) { serializar(s, e); }), c.texto);
    }
}

// Python's json module reads every document we write, and writes exactly our bytes back
// for the same ordered object (two-blank indentation, non-ASCII as is, no final newline).
TEST(DocumentoVdss, PythonLeeYReescribeLosMismosBytes) {
    const ::prueba::CarpetaPrueba carpeta("velto-vdss");
    const fs::path& dir = carpeta.ruta();
    PlantillaVdss vacia;
    vacia.bloques.clear();
    const PlantillaVdss plantillas[] = {PlantillaVdss::por_defecto(), plantilla_completa(), vacia,
                                       PlantillaVdss::predeterminada_por_tipo(EstiloPlantillaReporte::ResumenFinanciero,
                                                                              TablaDatos{})};
    // The script's path goes in first, since it is the interpreter's first argument, but the file
    // need not exist until `ejecutar` is called below.
    std::vector<std::string> orden = {::prueba::kPython, (dir / "igual.py").string()};
    for (std::size_t i = 0; i < std::size(plantillas); ++i) {
        const fs::path ruta = dir / ("p" + std::to_string(i) + ".vdss");
        ASSERT_TRUE(guardar_plantilla_vdss(plantillas[i], ruta));
        orden.push_back(ruta.string());
        // A check per file, before the joint comparison, tells a document Python cannot read from
        // one it merely writes differently.
        EXPECT_TRUE(::prueba::json_valido_para_python(ruta));
    }
    const fs::path guion = dir / "igual.py";
    ASSERT_TRUE(tabro::escribir_archivo_atomico(guion, R"(import collections, json, sys
malos = []
for ruta in sys.argv[1:]:
    with open(ruta, 'rb') as f:
        crudo = f.read()
    obj = json.loads(crudo.decode('utf-8'), object_pairs_hook=collections.OrderedDict)
    if json.dumps(obj, indent=2, ensure_ascii=False).encode('utf-8') != crudo:
        malos.append(ruta)
print(' '.join(malos))
sys.exit(1 if malos else 0)
)"));
    const ::prueba::Salida python = ::prueba::ejecutar(orden);
    // The output is added to the failure message because it names the documents that differ.
    EXPECT_EQ(python.codigo, 0) << python.texto;
}

TEST(DocumentoVdss, TextoNoUtf8SeEscribeComoReemplazo) {
    PlantillaVdss p = PlantillaVdss::por_defecto();
    // Each 0xE9 byte opens a three-byte sequence in UTF-8, but what follows is a letter or a dot,
    // so neither sequence is complete.
    p.titulo = "informe \xE9t\xE9.csv";  // a file name in a single-byte code page
    const std::string texto = plantilla_vdss_a_json(p);
    auto leida = plantilla_vdss_desde_json(texto);
    ASSERT_TRUE(leida) << leida.error().mensaje();
    // Each stray byte becomes one U+FFFD and the text around it survives. The document is
    // therefore always readable, but the first bytes cannot be recovered: for such texts, saving
    // and loading does not return the same template.
    EXPECT_EQ(leida->titulo, "informe \uFFFDt\uFFFD.csv");
}

// ---- reading ---------------------------------------------------------------------------

std::string con_seccion(std::string_view seccion) {
    // Puts the section in the only block of an otherwise minimal document. The text before it is
    // 54 characters long, so the section starts at column 55; changing this prefix shifts all the
    // columns expected in the message table.
    return std::string(R"({"version": 1, "bloques": [{"id": "sec-1", "seccion": )") + std::string(seccion) + "}]}";
}

Sec::Variante leer_seccion(std::string_view seccion) {
    auto p = plantilla_vdss_desde_json(con_seccion(seccion));
    // The streamed message is evaluated only when the check fails, so `error()` is not called on a
    // result that holds a template.
    EXPECT_TRUE(p) << seccion << ": " << p.error().mensaje();
    // Gives a default variant after a failed read, so the caller's comparison still runs and the
    // remaining cases are tried too.
    if (!p) return {};
    return p->bloques.at(0).seccion.variante;
}

TEST(DocumentoVdss, ClavesAusentesTomanSusValores) {
    auto p = plantilla_vdss_desde_json(R"({"version": 1})");
    ASSERT_TRUE(p);
    PlantillaVdss esperada;
    // The blocks are cleared because a missing `bloques` key means an empty list, whatever a new
    // template starts with.
    esperada.bloques.clear();
    EXPECT_EQ(*p, esperada);
    EXPECT_EQ(p->siguiente_secuencia, 1u);
    EXPECT_TRUE(p->mostrar_numero_pagina);
    EXPECT_EQ(p->estilo, EstiloPlantillaReporte::EjecutivoCorporativo);
    EXPECT_EQ(p->estilo_doc, EstiloDocumentoReporte{});
    // A structure may also come as an array with its fields in order. `version` is the first, and
    // the fields beyond the end of the array take their defaults.
    EXPECT_EQ(plantilla_vdss_desde_json("[1]"), p);
    EXPECT_EQ(plantilla_vdss_desde_json(" \r\n\t{\"version\": 1}\n "), p);
    // Unknown keys are skipped with their whole value, nested ones included, wherever they stand.
    EXPECT_EQ(plantilla_vdss_desde_json(R"({"comentario": {"a": [1, 2, {"b": null}]}, "version": 1, "x": "y"})"), p);

    // A choice without data may be written as a string or as an object whose single key holds
    // null. An explicit null for the theme equals leaving it out.
    auto forma_objeto = plantilla_vdss_desde_json(
        R"({"version": 1, "orientacion": {"Horizontal": null}, "estilo_doc": {"tema": null, "densidad": {"Amplia": null}}})");
    ASSERT_TRUE(forma_objeto);
    EXPECT_EQ(forma_objeto->orientacion, OrientacionReporte::Horizontal);
    EXPECT_EQ(forma_objeto->estilo_doc.densidad, DensidadReporte::Amplia);
    EXPECT_FALSE(forma_objeto->estilo_doc.tema);

    // The first block is an array: id, visibility, section. The second is an object with its keys
    // in another order, without `visible`, which is then true, and with an unknown key inside the
    // section.
    auto bloque = plantilla_vdss_desde_json(R"({"version": 1, "bloques": [["sec-4", false, {"SaltoPagina": []}],
        {"seccion": {"SaltoPagina": {"otra": 1}}, "id": "sec-5"}]})");
    ASSERT_TRUE(bloque) << bloque.error().mensaje();
    EXPECT_FALSE(bloque->bloques[0].visible);
    EXPECT_TRUE(bloque->bloques[1].visible);
    EXPECT_EQ(bloque->bloques[1].id, "sec-5");

    struct Caso {
        std::string_view seccion;
        Sec::Variante esperada;
    };
    // Required keys are given in each case and the rest take their defaults, among them 24
    // columns, 25 sample rows and 10 groups. A `top_n` of 0 is kept as 0: the reader does not
    // bring it into range, that happens when the report is compiled. In the signature list, `{}`
    // and `[]` both give the default signer, and a lone `cargo` changes only that field.
    const Caso casos[] = {
        {R"({"SaltoPagina": {}})", Sec::SaltoPagina{""}},
        {R"({"PortadaYResumen": {"texto_introduccion": "i"}})", Sec::PortadaYResumen{"i", true}},
        {R"({"CalidadDeDatos": {"titulo": "c"}})", Sec::CalidadDeDatos{"c", 24}},
        {R"({"MuestraTabular": {"titulo": "m"}})", Sec::MuestraTabular{"m", 25, {}}},
        {R"({"TablaAgrupada": {"titulo": "t", "col_vudiv": "g"}})",
         Sec::TablaAgrupada{"t", "g", std::nullopt, AgregacionReporte::Conteo, 10, true}},
        {R"({"TablaAgrupada": {"col_valor": null, "top_n": 0, "col_vudiv": "g", "titulo": "t", "kpis": [1]}})",
         Sec::TablaAgrupada{"t", "g", std::nullopt, AgregacionReporte::Conteo, 0, true}},
        {R"({"TablaAgrupada": ["t", "g", "v", {"Promedio": null}, 18446744073709551615, false]})",
         Sec::TablaAgrupada{"t", "g", "v", AgregacionReporte::Promedio, 18446744073709551615u, false}},
        {R"({"NotaConclusiones": ["Cierre", "Texto"]})", Sec::NotaConclusiones{"Cierre", "Texto"}},
        {R"({"DestacadoCallout": {"titulo": "t", "contenido": "c"}})",
         Sec::DestacadoCallout{"t", NivelDestacado::Info, "c"}},
        {R"({"DestacadoCallout": {"titulo": "t", "contenido": "c", "nivel": {"Critico": null}}})",
         Sec::DestacadoCallout{"t", NivelDestacado::Critico, "c"}},
        {R"({"BloqueLatex": {"titulo": "t", "codigo": "\\x"}})", Sec::BloqueLatex{"t", "\\x", true}},
        {R"({"ResumenKpis": {"titulo": "k", "kpis": [{"titulo": "a", "modo": "ConteoFilas"},
            {"titulo": "b", "modo": {"CompletitudGlobal": null}}, ["c", {"SumaColumna": "Monto"}],
            {"modo": {"FormulaFx": "=1"}, "titulo": "d", "sufijo": "%"}]}})",
         Sec::ResumenKpis{"k",
                          {{"a", ModoKpiReporte::conteo_filas(), "", ""},
                           {"b", ModoKpiReporte::completitud_global(), "", ""},
                           {"c", ModoKpiReporte::suma_columna("Monto"), "", ""},
                           {"d", ModoKpiReporte::formula_fx("=1"), "", "%"}}}},
        {R"({"FirmasAprobacion": {"titulo": "f", "firmantes": [{}, [], {"cargo": "Auditor"}]}})",
         Sec::FirmasAprobacion{"f",
                               {FirmanteReporte::por_defecto(), FirmanteReporte::por_defecto(),
                                {"Nombre del Responsable", "Auditor", "Operaciones"}}}},
    };
    // The case's text is added to the message, since the loop alone would not tell which case
    // failed.
    for (const Caso& c : casos) EXPECT_EQ(leer_seccion(c.seccion), c.esperada) << c.seccion;
}

TEST(DocumentoVdss, MensajesDelLectorConSuPosicion) {
    struct Caso {
        std::string documento;
        std::string mensaje;
    };
    const std::string kSecciones =
        "expected one of `PortadaYResumen`, `ResumenKpis`, `TablaAgrupada`, `CalidadDeDatos`, `MuestraTabular`, "
        "`NotaConclusiones`, `DestacadoCallout`, `FirmasAprobacion`, `SaltoPagina`, `BloqueLatex`";
    // The required fields come first and are valid, so the error can only arise in what is passed.
    // That text starts at column 107: in `"top_n": -1` the last digit falls on column 117.
    auto agrupada = [](std::string_view resto) {
        return con_seccion(std::string(R"({"TablaAgrupada": {"titulo": "t", "col_vudiv": "g", )") + std::string(resto) +
                           "}}");
    };
    // Wraps one indicator in a list that is otherwise valid, so that the message is about the
    // indicator itself.
    auto kpi = [](std::string_view k) {
        return con_seccion(std::string(R"({"ResumenKpis": {"titulo": "k", "kpis": [)") + std::string(k) + "]}}");
    };
    // For a wrong value the column is that of its last character: in `{"version": -1}` it is 14,
    // the digit. An empty text reports column 0, and columns restart on each line. In arrays the
    // length is the index of the first required element missing: `["sec-1"]` gives 2, because
    // visibility has a default and the section has none. In the nesting case the outer object is
    // level 1, so the 127th bracket, at column 21 + 126 = 147, opens level 128 and is refused.
    const Caso casos[] = {
        {"{}", "missing field `version` at line 1 column 2"},
        {"[]", "invalid length 0, expected struct PlantillaVdss with 16 elements at line 1 column 2"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{\"version\": 1}", "expected value at line 1 column 1"},
        {"{\"version\": 1} x", "trailing characters at line 1 column 16"},
        {"{\"version\": 1,}", "trailing comma at line 1 column 15"},
        {"{\"version\": 1, \"titulo\": \"a\",\n \"titulo\": \"b\"}", "duplicate field `titulo` at line 2 column 9"},
        {"{\"version\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {"{\"version\": 1.0}", "invalid type: floating point `1.0`, expected u32 at line 1 column 15"},
        {"{\"version\": 4294967296}", "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {"{\"version\": \"1\"}", "invalid type: string \"1\", expected u32 at line 1 column 15"},
        {"{\"version\": 1, \"siguiente_secuencia\": -2}",
         "invalid value: integer `-2`, expected u64 at line 1 column 40"},
        {"{\"version\": 1, \"orientacion\": \"horizontal\"}",
         "unknown variant `horizontal`, expected `Vertical` or `Horizontal` at line 1 column 42"},
        {"{\"version\": 1, \"orientacion\": {\"Horizontal\": 1}}",
         "invalid type: integer `1`, expected unit at line 1 column 46"},
        {"{\"version\": 1, \"orientacion\": {\"Horizontal\": null, \"Vertical\": null}}",
         "expected value at line 1 column 49"},
        {"{\"version\": 1, \"estilo\": \"Otro\"}",
         "unknown variant `Otro`, expected one of `EjecutivoCorporativo`, `AuditoriaCalidad`, `OperativoCompacto`, "
         "`ResumenFinanciero` at line 1 column 31"},
        {"{\"version\": 1, \"estilo\": 2}", "expected value at line 1 column 26"},
        {"{\"version\": 1, \"estilo_doc\": {\"tema\": \"Rosa\"}}",
         "unknown variant `Rosa`, expected one of `CorporativoRosa`, `AzulEjecutivo`, `GrafitoMinimal`, "
         "`EsmeraldaFinanciero`, `BorgonaEditorial`, `AeroespacialCian`, `AmbarIndustrial`, `AcademicoLatex`, "
         "`IndigoTecnologico`, `ArenaElegante` at line 1 column 44"},
        {"{\"version\": 1, \"estilo_doc\": \"x\"}",
         "invalid type: string \"x\", expected struct EstiloDocumentoReporte at line 1 column 32"},
        {"{\"version\": 1, \"accion_salida\": 1}",
         "invalid type: integer `1`, expected struct AccionSalidaReporte at line 1 column 33"},
        {"{\"version\": 1, \"ruta_logo\": null}", "invalid type: null, expected a string at line 1 column 32"},
        {"{\"version\": 1, \"mostrar_numero_pagina\": 1}",
         "invalid type: integer `1`, expected a boolean at line 1 column 41"},
        {"{\"version\": 1, \"bloques\": {}}", "invalid type: map, expected a sequence at line 1 column 26"},
        {"{\"version\": 1, \"bloques\": [{\"id\": \"sec-1\"",  "EOF while parsing an object at line 1 column 41"},
        {"{\"version\": 1, \"x\": " + std::string(128, '[') + std::string(128, ']') + "}",
         "recursion limit exceeded at line 1 column 147"},
        {"{\"version\": 1, \"bloques\": [{\"seccion\": {\"SaltoPagina\": {}}}]}",
         "missing field `id` at line 1 column 59"},
        {"{\"version\": 1, \"bloques\": [[\"sec-1\"]]}",
         "invalid length 2, expected struct BloqueReporte with 3 elements at line 1 column 36"},
        {"{\"version\": 1, \"bloques\": [[]]}",
         "invalid length 0, expected struct BloqueReporte with 3 elements at line 1 column 29"},
        {con_seccion("\"SaltoPagina\""), "invalid type: unit variant, expected struct variant at line 1 column 67"},
        {con_seccion("\"Otra\""), "unknown variant `Otra`, " + kSecciones + " at line 1 column 60"},
        {con_seccion("{\"notaConclusiones\": {}}"),
         "unknown variant `notaConclusiones`, " + kSecciones + " at line 1 column 73"},
        {con_seccion("{}"), "expected value at line 1 column 56"},
        {con_seccion("5"), "expected value at line 1 column 55"},
        {con_seccion("null"), "expected value at line 1 column 55"},
        {con_seccion("{\"SaltoPagina\": {}, \"BloqueLatex\": {}}"), "expected value at line 1 column 72"},
        {con_seccion("{\"TablaAgrupada\": {\"titulo\": \"t\"}}"), "missing field `col_vudiv` at line 1 column 87"},
        {con_seccion("{\"TablaAgrupada\": {}}"), "missing field `titulo` at line 1 column 74"},
        {agrupada("\"top_n\": -1"), "invalid value: integer `-1`, expected usize at line 1 column 117"},
        {agrupada("\"top_n\": 10.0"), "invalid type: floating point `10.0`, expected usize at line 1 column 119"},
        {agrupada("\"top_n\": 1e1"), "invalid type: floating point `10.0`, expected usize at line 1 column 118"},
        {agrupada("\"top_n\": -0"), "invalid type: floating point `-0.0`, expected usize at line 1 column 117"},
        {agrupada("\"top_n\": 18446744073709551616"),
         "invalid type: floating point `1.8446744073709552e19`, expected usize at line 1 column 135"},
        {agrupada("\"agregacion\": 3"), "expected value at line 1 column 121"},
        {agrupada("\"agregacion\": null"), "expected value at line 1 column 121"},
        {con_seccion("{\"TablaAgrupada\": {\"titulo\": null, \"col_vudiv\": \"g\"}}"),
         "invalid type: null, expected a string at line 1 column 87"},
        {con_seccion("{\"NotaConclusiones\": [\"Cierre\"]}"),
         "invalid length 1, expected struct variant SeccionReporte::NotaConclusiones with 2 elements at line 1 "
         "column 85"},
        {con_seccion("{\"NotaConclusiones\": [\"Cierre\", \"Texto\", \"x\"]}"), "trailing characters at line 1 column 96"},
        {con_seccion("{\"DestacadoCallout\": [\"Hallazgo\"]}"),
         "invalid length 2, expected struct variant SeccionReporte::DestacadoCallout with 3 elements at line 1 "
         "column 87"},
        {con_seccion("{\"DestacadoCallout\": {\"titulo\": \"t\", \"contenido\": \"c\", \"nivel\": \"critico\"}}"),
         "unknown variant `critico`, expected one of `Info`, `Exito`, `Advertencia`, `Critico`, `Recomendacion` at "
         "line 1 column 127"},
        {con_seccion("{\"BloqueLatex\": 7}"),
         "invalid type: integer `7`, expected struct variant SeccionReporte::BloqueLatex at line 1 column 71"},
        {kpi("{\"titulo\": \"a\", \"modo\": \"SumaColumna\"}"),
         "invalid type: unit variant, expected newtype variant at line 1 column 132"},
        {kpi("{\"titulo\": \"a\", \"modo\": {\"SumaColumna\": null}}"),
         "invalid type: null, expected a string at line 1 column 139"},
        {kpi("{\"titulo\": \"a\", \"modo\": {\"ConteoFilas\": 1}}"),
         "invalid type: integer `1`, expected unit at line 1 column 136"},
        {kpi("{\"titulo\": \"a\"}"), "missing field `modo` at line 1 column 110"},
        {kpi("[\"Ventas\"]"), "invalid length 1, expected struct KpiReporte with 4 elements at line 1 column 105"},
        {kpi("\"Ventas\""), "invalid type: string \"Ventas\", expected struct KpiReporte at line 1 column 103"},
    };
    for (const Caso& c : casos) {
        auto r = plantilla_vdss_desde_json(c.documento);
        // An ASSERT, because asking a successful result for its error would not be valid.
        ASSERT_FALSE(r) << c.documento;
        EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Json) << c.documento;
        EXPECT_EQ(r.error().mensaje(), "Error al procesar JSON: " + c.mensaje) << c.documento;
        // Setting the environment variable, even to an empty text, prints each document with its
        // message, which helps when comparing or extending the table.
        if (std::getenv("VER_MENSAJES")) std::printf("%s\n    %s\n", c.documento.c_str(), r.error().mensaje().c_str());
    }
}

TEST(DocumentoVdss, VersionIncompatibleTrasLeerTodo) {
    struct Caso {
        std::string_view documento;
        std::string_view mensaje;
    };
    // The version is checked only after the whole document has been read: in the last case the
    // wrong type of `titulo` is reported and not version 2. Zero is refused as well, so only 1
    // passes. The value 4294967295 still fits in 32 bits and reaches the version check; one more
    // is already a reading error, as the table above shows.
    const Caso casos[] = {
        {R"({"version": 2})", "Versión de formato incompatible: se encontró v2 y la máxima soportada es v1"},
        {R"({"version": 0})", "Versión de formato incompatible: se encontró v0 y la máxima soportada es v1"},
        {R"({"version": 4294967295, "titulo": "x"})",
         "Versión de formato incompatible: se encontró v4294967295 y la máxima soportada es v1"},
        {R"({"version": 2, "titulo": 5})",
         "Error al procesar JSON: invalid type: integer `5`, expected a string at line 1 column 26"},
    };
    for (const Caso& c : casos) {
        auto r = plantilla_vdss_desde_json(c.documento);
        ASSERT_FALSE(r) << c.documento;
        EXPECT_EQ(r.error().mensaje(), c.mensaje);
    }
}

// Every prefix of a written document, and every document with one byte changed, ends in
// a template or a message: never a crash.
TEST(DocumentoVdss, DocumentosTruncadosYDanados) {
    const std::string texto = plantilla_vdss_a_json(plantilla_completa());
    // The length stays below the full size, so the closing brace is missing from each cut and all
    // of them must fail. The first is the empty text.
    for (std::size_t n = 0; n < texto.size(); n += 3) {
        // The view has no zero byte at its end: the reader must stop by length, or it would read
        // on into the rest of the text and accept it.
        auto r = plantilla_vdss_desde_json(std::string_view(texto).substr(0, n));
        ASSERT_FALSE(r) << n;
        EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Json);
        // Even a cut inside an escape or a multi-byte character must end in a JSON message with a
        // position.
        EXPECT_NE(r.error().mensaje().find(" at line "), std::string::npos);
    }
    // Bytes that open, close or separate structures, start escapes or numbers, or are not valid in
    // UTF-8, and a zero byte in mid-text.
    const char danos[] = {'\0', '"', '{', ']', ',', '\\', '-', '9', '\xFF'};
    for (std::size_t i = 0; i < texto.size(); i += 5) {
        std::string danado = texto;
        // The position advances by 5 and the list has 9 entries. As these share no factor, all
        // nine bytes take their turn within 45 positions instead of the same few coming back.
        danado[i] = danos[i % std::size(danos)];
        auto r = plantilla_vdss_desde_json(danado);
        // Success is allowed: a letter inside a title changed to `9` still leaves a valid
        // document. What is required is that a failure explains itself.
        if (!r) {
            EXPECT_FALSE(r.error().mensaje().empty());
        }
    }
}

// ---- files -------------------------------------------------------------------------------

TEST(DocumentoVdss, ErroresDeArchivo) {
    const ::prueba::CarpetaPrueba carpeta("velto-vdss");
    const fs::path& dir = carpeta.ruta();
    auto escribir = [&](std::string_view nombre, std::string_view bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(dir / nombre, std::ios::binary) << bytes;
        return dir / nombre;
    };
    // A lone 0xF1 byte is stopped when the file is read, before any JSON is parsed, so the error
    // is one of input and carries no line or column.
    auto r = cargar_plantilla_vdss(escribir("latin1.vdss", "{\"version\": 1, \"titulo\": \"Informe de a\xF1o\"}"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), "Error de entrada/salida: stream did not contain valid UTF-8");

    // A byte order mark is valid UTF-8, so it passes that check and the JSON reader refuses it at
    // the first column. It is not skipped.
    r = cargar_plantilla_vdss(escribir("bom.vdss", "\xEF\xBB\xBF{\"version\": 1}"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), "Error al procesar JSON: expected value at line 1 column 1");

    r = cargar_plantilla_vdss(dir / "no_existe.vdss");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::Io);
    // Only the start is compared, because the rest of the text depends on the system.
    EXPECT_TRUE(r.error().mensaje().starts_with("Error de entrada/salida: ")) << r.error().mensaje();

    r = cargar_plantilla_vdss(escribir("v2.vdss", "{\"version\": 2}"));
    ASSERT_FALSE(r);
    // An old or newer format has its own error type, so a caller can tell it from a damaged
    // document.
    EXPECT_EQ(r.error().tipo, ErrorTabla::Tipo::VersionIncompatible);

    // Nested folders are created; the extension is the caller's business.
    const fs::path anidada = dir / "a" / "b" / "plantilla.json";
    ASSERT_TRUE(guardar_plantilla_vdss(PlantillaVdss::por_defecto(), anidada));
    EXPECT_EQ(cargar_plantilla_vdss(anidada), PlantillaVdss::por_defecto());

    // A folder that cannot be created: nothing written.
    escribir("archivo", "x");
    // A regular file stands where a folder is needed. This fails for any user, whereas a folder
    // without write permission would not stop a privileged one.
    auto g = guardar_plantilla_vdss(PlantillaVdss::por_defecto(), dir / "archivo" / "sub" / "p.vdss");
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().tipo, ErrorTabla::Tipo::Io);
}

// A save that fails midway (here the file-size limit stops the write) leaves the previous
// file whole and no temporary file behind.
TEST(DocumentoVdss, GuardadoFallidoConservaElArchivoAnterior) {
    const ::prueba::CarpetaPrueba carpeta("velto-vdss");
    const fs::path& dir = carpeta.ruta();
    const fs::path ruta = dir / "plantilla.vdss";
    const PlantillaVdss anterior = plantilla_completa();
    ASSERT_TRUE(guardar_plantilla_vdss(anterior, ruta));
    // The bytes are kept before the failing save, as they are what the file must still hold
    // afterwards.
    const std::string bytes = *tabro::leer_archivo(ruta);

    PlantillaVdss nueva = anterior;
    // 100000 characters are far more than the 4096 bytes allowed below, so the write is certain to
    // hit the limit.
    nueva.codigo_latex_documento = std::string(100000, 'x');
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, the signal
    // leaves the write to fail with an error that the code under test can report. It must be
    // ignored before the save starts.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit corto = limite;
    // Only the soft limit is lowered. An unprivileged process can raise that one again up to the
    // hard limit, but could not undo a lower hard limit.
    corto.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &corto), 0);
    auto g = guardar_plantilla_vdss(nueva, ruta);
    ::setrlimit(RLIMIT_FSIZE, &limite);
    // The limit is put back first and the signal second, so the default action does not return
    // while the short limit still holds.
    std::signal(SIGXFSZ, senal);
    // The checks wait until limit and signal are restored: an ASSERT leaves the test at once, and
    // the 4096-byte limit would then stay in force for the tests that follow in this process.
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().tipo, ErrorTabla::Tipo::Io);
    // The old bytes are intact, so the new content did not go straight into the target file.
    EXPECT_EQ(*tabro::leer_archivo(ruta), bytes);
    EXPECT_EQ(cargar_plantilla_vdss(ruta), anterior);
    // The test has the folder to itself, so exactly one entry means that the partly written file
    // was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

    // Replacing a longer file with a shorter template leaves nothing of the old one.
    ASSERT_TRUE(guardar_plantilla_vdss(PlantillaVdss{}, ruta));
    EXPECT_EQ(cargar_plantilla_vdss(ruta), PlantillaVdss{});
}

}  // namespace
}  // namespace dossa
