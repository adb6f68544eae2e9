// The .vplc document: reading rules and messages with their place, the pretty and compact
// writers, the records table under "registros", and the text judged by Python's json module.
#include "velto_planca_core/modelo.hpp"

#include "tabro_core/archivo.hpp"

#include "carpeta_temporal.hpp"
#include "json_python.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace planca {
namespace {

using tabro::ValorCelda;

// Holds the four keys a template must have. "visual" is left out because the reader fills it with
// defaults.
constexpr std::string_view kPlantillaMinima =
    R"({"nombre": "F", "descripcion": "", "categoria": "", "campos": []})";
// The two formula maps that the writer puts out are absent here, since the reader does not require
// them.
constexpr std::string_view kRegistrosMinimos = R"({"nombre_archivo": "F.csv", "encabezados": [], "filas": []})";

// A document with only the required keys, the template's and the field's parts replaceable.
std::string documento(std::string_view plantilla = kPlantillaMinima, std::string_view version = "1") {
    // The version comes in as raw text, not as a number, so a test can splice in values of the
    // wrong type such as 1.0 or -1. All of it stays on one line, which keeps the columns of the
    // error messages easy to follow.
    return "{\"version\": " + std::string(version) + ", \"plantilla\": " + std::string(plantilla) +
           ", \"registros\": " + std::string(kRegistrosMinimos) + "}";
}
// The argument is spliced in as raw JSON, so it may be an object, an array or broken on purpose.
std::string con_campo(std::string_view campo) {
    return documento(R"({"nombre": "F", "descripcion": "", "categoria": "", "campos": [)" + std::string(campo) + "]}");
}
std::string con_visual(std::string_view visual) {
    return documento(R"({"nombre": "F", "descripcion": "", "categoria": "", "campos": [], "visual": )" +
                     std::string(visual) + "}");
}
// The closing brace is missing on purpose: campo_con adds more keys and then closes the object.
constexpr std::string_view kCampoMinimo =
    R"({"id": "a", "etiqueta": "A", "columna_destino": "A", "tipo": "TextoCorto", "obligatorio": false)";
// Needs at least one key in resto, or the comma before it would make the JSON invalid.
std::string campo_con(std::string_view resto) { return std::string(kCampoMinimo) + ", " + std::string(resto) + "}"; }

// The message for a text in which '§' marks where the reader stops (the marker removed).
struct CasoError {
    std::string texto;
    // Holds only the reason; the place is worked out from the marker in texto and added when
    // comparing.
    std::string mensaje;
};
std::string sin_marca(const std::string& t) {
    std::string r = t;
    // The marker takes two bytes in UTF-8, so its size is taken from the literal. The text must
    // contain it: erase throws when find returns npos.
    r.erase(r.find("§"), std::string_view("§").size());
    return r;
}
std::string lugar_de_marca(const std::string& t) {
    const std::size_t p = t.find("§");
    // Without a newline before the marker the line starts at 0; otherwise it starts one byte after
    // the last newline.
    const std::size_t inicio_linea = t.rfind('\n', p) == std::string::npos ? 0 : t.rfind('\n', p) + 1;
    const auto linea = 1 + std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(p), '\n');
    return " at line " + std::to_string(linea) + " column " + std::to_string(p - inicio_linea);
}

TEST(DocumentoVplc, LosErroresDeLecturaDicenQueYDonde) {
    // Spread over three lines so that the line number in the message is tested too, not only the
    // column.
    const std::string sin_registros = "{\"version\": 1,\n \"plantilla\": " + std::string(kPlantillaMinima) + "\n}§";
    // The repeated key is refused as soon as it is read, before its value.
    std::string dup = documento(R"({"nombre": "F", "nombre"§: "G", "descripcion": "", "categoria": "", "campos": []})");
    // The document is level 1, the template 2: the 126th bracket of "x" opens level 128.
    const auto anidado = [](std::size_t n, std::string_view marca) {
        return documento(R"({"nombre": "F", "descripcion": "", "categoria": "", "campos": [], "x": )" +
                         std::string(n, '[') + std::string(marca) + std::string(n, ']') + "}");
    };
    const std::string profundo = anidado(126, "§");
    // With 125 brackets the deepest level is 127, which is still accepted. The key "x" is unknown
    // and its value is skipped, but skipped values count towards the depth as well.
    ASSERT_TRUE(ProyectoVplc::desde_json(anidado(125, "")));

    // The message lists the variants in enum order, so adding or moving a kind changes this text.
    const std::string kTipos =
        "`TextoCorto`, `TextoLargo`, `Numero`, `Moneda`, `Fecha`, `ListaOpciones`, `Casilla`, `FolioCodigo`, `Escala`, "
        "`Correo`, `Telefono`, `SeleccionMultiple`, `Seccion`, `NotaInformativa`";
    const std::string campo_folio =
        R"({"id": "a", "etiqueta": "A", "columna_destino": "A", "tipo": "Folio"§, "obligatorio": false})";
    // A missing key is only known at the closing brace, so its marker stands there, while a bad
    // value is reported right after the value. When several keys are missing the first one is
    // named: the field without "tipo" and "obligatorio" complains about "tipo". Structures may
    // also come as arrays in field order, which is why an array of the wrong size is a length
    // error and the number 7 a type error. Integers must fit their type, so 4294967296, one more
    // than a u32 holds, and 256 for a u8 are refused, and 1.0 is not taken as an integer.
    const std::vector<CasoError> tabla = {
        {sin_registros, "missing field `registros`"},
        {dup, "duplicate field `nombre`"},
        {con_visual(R"({"modo_lienzo": "libre"§})"), "unknown variant `libre`, expected `Cuadricula` or `Libre`"},
        {con_campo(campo_folio), "unknown variant `Folio`, expected one of " + kTipos},
        {"[1, " + std::string(kPlantillaMinima) + "]§", "invalid length 2, expected struct ProyectoVplc with 3 elements"},
        {documento(kPlantillaMinima, "1.0§"), "invalid type: floating point `1.0`, expected u32"},
        {documento(kPlantillaMinima, "-1§"), "invalid value: integer `-1`, expected u32"},
        {documento(kPlantillaMinima, "4294967296§"), "invalid value: integer `4294967296`, expected u32"},
        {con_visual(R"({"columnas_cuadricula": 300§})"), "invalid value: integer `300`, expected u8"},
        {"\xEF§\xBB\xBF" + documento(), "expected value"},  // at the mark's first byte
        {documento() + " \n x§", "trailing characters"},
        {profundo, "recursion limit exceeded"},
        {con_campo(R"({"id": "a", "etiqueta": "A", "columna_destino": "A", "tipo": "Numero"}§)"),
         "missing field `obligatorio`"},
        {con_campo(R"({"id": "a", "etiqueta": "A", "columna_destino": "A"}§)"), "missing field `tipo`"},
        {con_campo(campo_con(R"("min_longitud": 2.5§)")), "invalid type: floating point `2.5`, expected u64"},
        {con_campo(campo_con(R"("min_longitud": -1§)")), "invalid value: integer `-1`, expected u64"},
        {con_campo(campo_con(R"("opciones": null§)")), "invalid type: null, expected a sequence"},
        {con_campo(campo_con(R"("escala_max": 256§)")), "invalid value: integer `256`, expected u8"},
        {documento(R"({"nombre": "F", "descripcion": "", "categoria": "", "campos": [["a", "A", "A", "Numero"]§]})"),
         "invalid length 4, expected struct CampoFormulario with 27 elements"},
        {documento("7§"), "invalid type: integer `7`, expected struct PlantillaFormulario"},
    };
    for (const CasoError& c : tabla) {
        // The reader gets the text without the marker; the expected place is computed from the
        // text that still has it.
        const std::string texto = sin_marca(c.texto);
        const auto r = ProyectoVplc::desde_json(texto);
        // Must stop here on success, because the next line reads the error.
        ASSERT_FALSE(r) << texto;
        EXPECT_EQ(r.error().texto(), c.mensaje + lugar_de_marca(c.texto)) << texto;
    }
}

TEST(DocumentoVplc, LeeLoQueFaltaConSusValoresPorDefecto) {
    const auto minimo = ProyectoVplc::desde_json(documento());
    ASSERT_TRUE(minimo) << minimo.error().texto();
    EXPECT_EQ(minimo->plantilla.visual, ConfigVisualForm::por_defecto());
    EXPECT_EQ(minimo->version, 1U);

    const auto libre = ProyectoVplc::desde_json(con_visual(R"({"modo_lienzo": "Libre"})"));
    ASSERT_TRUE(libre);
    // Only the mode differs from a default-constructed value, so this also checks that the other
    // settings keep their defaults when "visual" is present but incomplete.
    ConfigVisualForm esperado;
    esperado.modo_lienzo = ModoLienzoFormulario::Libre;
    EXPECT_EQ(libre->plantilla.visual, esperado);
    // A variant without data may also be written as an object with null. The whole number 8 is
    // accepted for a float and comes back out as 8.0.
    const auto objeto = ProyectoVplc::desde_json(con_visual(R"({"modo_lienzo": {"Libre": null}, "paso_rejilla_libre": 8})"));
    ASSERT_TRUE(objeto);
    EXPECT_EQ(objeto->plantilla.visual.modo_lienzo, ModoLienzoFormulario::Libre);
    EXPECT_EQ(objeto->plantilla.visual.paso_rejilla_libre, 8.0F);
    EXPECT_NE(objeto->a_json().find("\"paso_rejilla_libre\": 8.0,"), std::string::npos);

    // A field with only its five required keys, and one with a key no record defines.
    const auto campo = ProyectoVplc::desde_json(
        con_campo(R"({"obligatorio": true, "tipo": "FolioCodigo", "id": "f", "etiqueta": "F", "columna_destino": "F",
                      "extra": {"a": [1, {"b": null}]}, "min_valor": 5})"));
    ASSERT_TRUE(campo) << campo.error().texto();
    const CampoFormulario& c = campo->plantilla.campos.at(0);
    EXPECT_EQ(c.tipo, TipoCampo::FolioCodigo);
    // Pins the numeric value of the kind, which other tests rely on when they index tables by it.
    EXPECT_EQ(static_cast<int>(c.tipo), 7);
    // The limit is kept although the kind is FolioCodigo: the reader does not tie optional keys to
    // kinds.
    EXPECT_EQ(c.min_valor, 5.0);
    // These are the values for absent keys. They differ from CampoFormulario::por_defecto, which
    // places a new field at 20, 20.
    EXPECT_EQ(c.pos_x, 0.0F);
    EXPECT_EQ(c.pos_y, 0.0F);
    EXPECT_EQ(c.ancho_px, 340.0F);
    EXPECT_EQ(c.alto_px, 86.0F);
    EXPECT_EQ(c.escala_max, 5);
    EXPECT_EQ(c.ancho_cols, 1);
    EXPECT_TRUE(c.permitir_duplicado);
    EXPECT_FALSE(c.ancho_completo || c.forzar_mayusculas);
    EXPECT_TRUE(c.opciones.empty() && c.valor_defecto.empty() && c.mascara.empty() && c.formula_calculo.empty());
    EXPECT_FALSE(c.max_valor || c.min_longitud || c.max_longitud || c.patron_prefijo || c.color_acento_campo ||
                 c.visible_si_columna);
    // Unknown keys are skipped, not stored, so they are gone once the document is written again.
    EXPECT_EQ(campo->a_json().find("extra"), std::string::npos);

    // Version 7 is kept; blanks after the document are accepted.
    const auto siete = ProyectoVplc::desde_json(documento(kPlantillaMinima, "7") + " \r\n\t");
    ASSERT_TRUE(siete);
    EXPECT_EQ(siete->version, 7U);
    EXPECT_TRUE(siete->a_json().starts_with("{\n  \"version\": 7,\n"));
}

// A document with every kind of value the writer must get right.
ProyectoVplc completo() {
    PlantillaFormulario p;
    // Mixes characters that must be escaped, the quote and the tab, with ones that must stay as
    // they are, the slash and the accented letters.
    p.nombre = "Compras \"Norte\"\t/ ñandú";
    p.descripcion = "línea\nsegunda \x01";
    p.categoria = "Compras";
    CampoFormulario a = CampoFormulario::por_defecto();
    a.tipo = TipoCampo::Moneda;
    a.min_valor = 0.1;
    a.max_valor = 1e300;
    a.min_longitud = 2;
    // This value does not fit exactly in a double, so it shows whether the integer is written and
    // read as an integer.
    a.max_longitud = std::numeric_limits<std::uint64_t>::max();
    // An optional text that is present but empty has to stay distinct from an absent one after a
    // round trip.
    a.patron_prefijo = "";
    a.opciones = {"Rojo", "Verde"};
    // The float must be written with the digits a float needs; widened to double it would show as
    // 0.10000000149 and so on.
    a.pos_x = 0.1F;
    a.ancho_px = 1e-7F;
    a.color_acento_campo = "#FF0000";
    a.visible_si_columna = "Tipo";
    a.visible_si_valor = "A|B";
    a.formula_calculo = "=[Cantidad] * [Precio]";
    CampoFormulario s = CampoFormulario::por_defecto();
    s.tipo = TipoCampo::Seccion;
    p.campos = {a, s};
    ProyectoVplc d = ProyectoVplc::desde_plantilla(p);
    // The rows are pushed directly and have one or two cells, so the document must keep rows of
    // unequal length as they are.
    d.registros.filas.push_back({ValorCelda::numero(7)});
    d.registros.filas.push_back({ValorCelda::texto("a\t\"b\"")});
    d.registros.filas.push_back({ValorCelda::booleano(true), ValorCelda{}});
    d.registros.filas.push_back({ValorCelda::numero(1e21), ValorCelda::numero(-1.5e-7)});
    return d;
}

TEST(DocumentoVplc, ElEscritorBonitoSigueLaFormaDelDocumento) {
    ProyectoVplc nuevo = ProyectoVplc::desde_plantilla(PlantillaFormulario{});
    const std::string vacio = nuevo.a_json();
    EXPECT_TRUE(vacio.starts_with("{\n  \"version\": 1,\n")) << vacio;
    EXPECT_TRUE(vacio.ends_with("\n}")) << vacio;
    EXPECT_NE(vacio.find("\"campos\": [],"), std::string::npos);
    EXPECT_NE(vacio.find("\"filas\": [],"), std::string::npos);
    // Empty maps stay on one line as {}, and the text ends at the last brace without a newline.
    EXPECT_NE(vacio.find("\"formulas_columna\": {},\n    \"formulas_celda\": {}\n  }\n}"), std::string::npos) << vacio;

    const ProyectoVplc d = completo();
    const std::string texto = d.a_json();
    // A cell with a value is an object with one key named after its type. It sits at eight spaces:
    // two each for the document, the records, the list of rows and the row.
    EXPECT_NE(texto.find("        {\n          \"Numero\": 7.0\n        }"), std::string::npos) << texto;
    // The empty cell has no data, so it is written as a bare string and not as an object.
    EXPECT_NE(texto.find("        \"Vacia\""), std::string::npos);
    EXPECT_NE(texto.find(R"("Texto": "a\t\"b\"")"), std::string::npos);
    EXPECT_NE(texto.find("\"Numero\": 1e21"), std::string::npos);
    EXPECT_NE(texto.find("\\u0001"), std::string::npos);
    EXPECT_NE(texto.find("\"max_longitud\": 18446744073709551615,"), std::string::npos);
    EXPECT_NE(texto.find("\"pos_x\": 0.1,"), std::string::npos);
    EXPECT_NE(texto.find("\"pos_y\": 20.0,"), std::string::npos);

    // Write, read, write gives the same bytes and an equal document.
    const auto leido = ProyectoVplc::desde_json(texto);
    ASSERT_TRUE(leido) << leido.error().texto();
    EXPECT_EQ(*leido, d);
    EXPECT_EQ(leido->a_json(), texto);
    // Python gives an independent opinion; the program's own reader could share a mistake with its
    // writer and still pass the round trip.
    prueba::comprobar_con_python(texto);
    prueba::comprobar_con_python(vacio);

    // The compact template: no blank outside the texts, and it reads as the same template.
    const std::string compacto = d.plantilla.a_json_compacto();
    // No blank follows the colons or commas, while the blanks inside the name are kept.
    EXPECT_TRUE(compacto.starts_with(R"({"nombre":"Compras \"Norte\"\t/ ñandú","descripcion":)")) << compacto;
    EXPECT_EQ(compacto.find('\n'), std::string::npos);
    // The compact text is only a template, so it is put inside a minimal document before
    // ProyectoVplc can read it.
    const auto envuelto = ProyectoVplc::desde_json(documento(compacto));
    ASSERT_TRUE(envuelto) << envuelto.error().texto();
    EXPECT_EQ(envuelto->plantilla, d.plantilla);
    prueba::comprobar_con_python(compacto);
}

TEST(DocumentoVplc, UnaMedidaNoFinitaSeEscribeDeModoQueElDocumentoAbra) {
    ProyectoVplc d = completo();
    const float inf = std::numeric_limits<float>::infinity();
    // JSON has no NaN or infinity, so each kind of number needs a way out: plain measures, an
    // optional limit and a cell are all tried here.
    d.plantilla.visual.paso_rejilla_libre = std::numeric_limits<float>::quiet_NaN();
    d.plantilla.campos[0].pos_x = inf;
    d.plantilla.campos[0].pos_y = -inf;
    d.plantilla.campos[0].ancho_px = std::numeric_limits<float>::quiet_NaN();
    d.plantilla.campos[0].alto_px = inf;
    d.plantilla.campos[0].min_valor = std::numeric_limits<double>::infinity();
    d.registros.filas.push_back({ValorCelda::numero(std::numeric_limits<double>::quiet_NaN())});
    const std::string texto = d.a_json();
    const auto leido = ProyectoVplc::desde_json(texto);
    ASSERT_TRUE(leido) << leido.error().texto();
    const CampoFormulario& c = leido->plantilla.campos[0];
    EXPECT_EQ(leido->plantilla.visual.paso_rejilla_libre, 20.0F);
    // The infinite positions and sizes read back as the values an absent key gets: 0, 0, 340 and
    // 86. The optional limit becomes absent.
    EXPECT_EQ(c.pos_x, 0.0F);
    EXPECT_EQ(c.pos_y, 0.0F);
    EXPECT_EQ(c.ancho_px, 340.0F);
    EXPECT_EQ(c.alto_px, 86.0F);
    EXPECT_FALSE(c.min_valor);
    // completo() leaves four rows, so the pushed one is row 4. A cell keeps its NaN, and isnan is
    // needed because NaN is not equal to itself.
    EXPECT_TRUE(std::isnan(leido->registros.celda(4, 0).como_numero()));
    // The documents differ by now, so stability is checked on the text: writing what was read
    // gives the same bytes.
    EXPECT_EQ(leido->a_json(), texto);
    prueba::comprobar_con_python(texto);
}

TEST(DocumentoVplc, GuardarEscribeElTextoBonitoSinDejarMedioArchivo) {
    const prueba::CarpetaPrueba dir("vplc");
    const ProyectoVplc d = completo();
    // Nothing here creates the folder "sub", so the save has to do it.
    const auto ruta = dir.ruta() / "sub" / "form.vplc";
    ASSERT_TRUE(d.guardar_archivo(ruta));
    EXPECT_EQ(prueba::leer_archivo(ruta), d.a_json());
    EXPECT_TRUE(prueba::json_valido_para_python(ruta));
    const auto abierto = ProyectoVplc::cargar_archivo(ruta);
    ASSERT_TRUE(abierto) << abierto.error().mensaje();
    EXPECT_EQ(*abierto, d);
    const auto roto = ProyectoVplc::cargar_archivo(dir.escribir("roto.vplc", "{\"version\": 1}"));
    ASSERT_FALSE(roto);
    // The text has 14 bytes and the missing key is noticed at its closing brace, hence column 14.
    // The prefix is added by the file error around the reader's own message.
    EXPECT_EQ(roto.error().mensaje(), "Error al procesar JSON: missing field `plantilla` at line 1 column 14");
    // The byte F1 followed by a quote is not valid UTF-8. It is reported as a read error of type
    // Io, not as a JSON error.
    const auto latin1 = ProyectoVplc::cargar_archivo(dir.escribir("latin1.vplc", "{\"version\": \"\xf1\"}"));
    ASSERT_FALSE(latin1);
    EXPECT_EQ(latin1.error().tipo, tabro::ErrorTabla::Tipo::Io);
    EXPECT_EQ(ProyectoVplc::cargar_archivo(dir.ruta() / "falta.vplc").error().tipo, tabro::ErrorTabla::Tipo::Io);
    // A folder in the file's place: the save fails and leaves nothing behind.
    std::filesystem::create_directories(dir.ruta() / "carpeta.vplc");
    EXPECT_FALSE(d.guardar_archivo(dir.ruta() / "carpeta.vplc"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.ruta() / "carpeta.vplc"));
}

}  // namespace
}  // namespace planca
