// The .vfrz document: the default layout byte for byte, the reading rules (defaults per
// member, strict types, enumeration names, duplicates, positions) and Python's judgement.
#include "velto_ferzo_core/perfil.hpp"

#include "json_python.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ferzo {
namespace {

// The expected text fixes more than the values: members come in this order, each level is indented
// by two blanks, whole distances keep a decimal ("4.0", not "4"), absent paths are written as null
// and no line feed follows the last brace. A new member or a changed default in the profile must
// be carried over here.
constexpr std::string_view kPredeterminado = R"({
  "version": 1,
  "nombre": "Perfil Vudiv Velto",
  "modo": "ExtractorPdf",
  "ruta_origen": null,
  "opciones_pdf": {
    "tolerancia_y": 4.0,
    "umbral_espacio_col": 18.0,
    "primera_fila_encabezados": true
  },
  "opciones_ocr": {
    "motor": "Automatico",
    "idioma": "es-MX",
    "ruta_tesseract": "",
    "separador": "Automatico",
    "primera_fila_encabezados": true,
    "ignorar_lineas_vacias": true,
    "max_paginas_pdf": 10
  },
  "formato_salida": "Excel",
  "ruta_carpeta": null,
  "incluir_subcarpetas": false,
  "extensiones_filtro": "csv, xlsx, json, xml, pdf",
  "incluir_col_origen": true,
  "opciones_renombrado": {
    "sin_acentos": true,
    "espacios_a_guion_bajo": true,
    "minusculas": false,
    "prefijo": "",
    "sufijo": ""
  }
})";

// Reads a text that must be accepted. A rejected one marks the test as failed, showing the text
// and its message, and the test goes on with a default profile. EXPECT is used because ASSERT can
// only leave a function that returns void.
PerfilVfrz leer(std::string_view texto) {
    auto p = PerfilVfrz::desde_json(texto);
    // The streamed part is evaluated only when the expectation fails, so error() is not asked of a
    // successful reading.
    EXPECT_TRUE(p) << texto << " -> " << p.error();
    return p.value_or(PerfilVfrz{});
}

TEST(PerfilVfrz, VacioEsElPredeterminadoYSeEscribeTalCual) {
    const PerfilVfrz p = leer("{}");
    EXPECT_EQ(p, PerfilVfrz::predeterminado());
    EXPECT_EQ(p.opciones_ocr, OpcionesOcr::predeterminadas());
    // Together with the next line this closes the circle: the default profile gives exactly this
    // text, and this text gives the default profile back.
    EXPECT_EQ(p.a_json().value(), kPredeterminado);
    EXPECT_EQ(leer(kPredeterminado), p);
    ::prueba::comprobar_con_python(p.a_json().value());
}

TEST(PerfilVfrz, LecturasAceptadas) {
    struct Caso {
        std::string_view texto;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured a variable would not convert.
        void (*comprobar)(const PerfilVfrz&);
    };
    const Caso casos[] = {
        {R"({"nombre": "Solo"})",
         [](const PerfilVfrz& p) {
             PerfilVfrz esperado;
             esperado.nombre = "Solo";
             // Comparing whole profiles also catches a member other than nombre that moved away
             // from its default.
             EXPECT_EQ(p, esperado);
         }},
        {R"({"opciones_pdf": {"tolerancia_y": 2}})",
         [](const PerfilVfrz& p) {
             // An integer is accepted for a distance. The two members left out of the nested
             // object keep their own defaults, so a partial object does not blank the rest.
             EXPECT_EQ(p.opciones_pdf.tolerancia_y, 2.0F);
             EXPECT_EQ(p.opciones_pdf.umbral_espacio_col, 18.0F);
             EXPECT_TRUE(p.opciones_pdf.primera_fila_encabezados);
         }},
        {R"({"x": [1, {"y": 2}], "opciones_ocr": {"otro": null, "idioma": "en"}})",
         [](const PerfilVfrz& p) {
             EXPECT_EQ(p.opciones_ocr.idioma, "en");
             EXPECT_EQ(p.opciones_ocr.max_paginas_pdf, 10U);
             // Unknown keys are passed over at the top level and inside a nested object, whatever
             // their value, and are not kept for writing.
             EXPECT_EQ(p.a_json().value().find("otro"), std::string::npos);
         }},
        {R"({"formato_salida": "Vtbr"})", [](const PerfilVfrz& p) { EXPECT_EQ(p.formato_salida, FormatoSalidaConector::Vtbr); }},
        {R"({"formato_salida": {"Vtbr": null}})",
         [](const PerfilVfrz& p) { EXPECT_EQ(p.formato_salida, FormatoSalidaConector::Vtbr); }},
        {R"({"ruta_origen": null})", [](const PerfilVfrz& p) { EXPECT_FALSE(p.ruta_origen); }},
        {R"({"ruta_origen": ""})",
         [](const PerfilVfrz& p) {
             // An empty path is a value of its own, distinct from the null of the case above, and
             // stays "" when written.
             EXPECT_EQ(p.ruta_origen, std::optional<std::string>(""));
             EXPECT_NE(p.a_json().value().find(R"("ruta_origen": "",)"), std::string::npos);
         }},
        {R"({"version": 7})",
         [](const PerfilVfrz& p) {
             // Reading does not insist on version 1, and writing returns the number that was read
             // instead of resetting it.
             EXPECT_EQ(p.version, 7U);
             EXPECT_NE(p.a_json().value().find(R"("version": 7,)"), std::string::npos);
         }},
        {R"({"opciones_ocr": {"max_paginas_pdf": 0}, "opciones_pdf": {"tolerancia_y": 3}})",
         [](const PerfilVfrz& p) {
             // Zero is kept as given; it is not taken for a missing value and replaced by 10.
             EXPECT_EQ(p.opciones_ocr.max_paginas_pdf, 0U);
             EXPECT_NE(p.a_json().value().find(R"("tolerancia_y": 3.0,)"), std::string::npos);
         }},
        {R"({"opciones_pdf": {"tolerancia_y": 1e39, "umbral_espacio_col": null}})",
         [](const PerfilVfrz& p) {
             // Beyond the float range: infinite, written as null, which reads back as the default.
             EXPECT_TRUE(std::isinf(p.opciones_pdf.tolerancia_y));
             // A null distance reads as its default, while a null nombre is rejected in the table
             // of the next test.
             EXPECT_EQ(p.opciones_pdf.umbral_espacio_col, 18.0F);
             const std::string escrito = p.a_json().value();
             EXPECT_NE(escrito.find(R"("tolerancia_y": null,)"), std::string::npos);
             EXPECT_EQ(PerfilVfrz::desde_json(escrito).value().opciones_pdf.tolerancia_y, 4.0F);
         }},
        {R"([2, "Arreglo", "Carpetas"])",
         [](const PerfilVfrz& p) {
             // An array fills the members in the order they are written, and those past its end
             // take their defaults: three elements reach modo, so extensiones_filtro is untouched.
             EXPECT_EQ(p.version, 2U);
             EXPECT_EQ(p.nombre, "Arreglo");
             EXPECT_EQ(p.modo, ModoTrabajoConector::Carpetas);
             EXPECT_EQ(p.extensiones_filtro, "csv, xlsx, json, xml, pdf");
         }},
        {" \r\n\t{\"ruta_carpeta\": \"C:\\\\datos \\\"x\\\"\\u0001ñ\"}\n ",
         [](const PerfilVfrz& p) {
             // The C++ literal doubles the JSON escapes: four backslashes are two in the document
             // and one in the value. The blanks and line breaks around the object are accepted.
             EXPECT_EQ(p.ruta_carpeta, std::optional<std::string>("C:\\datos \"x\"\x01ñ"));
             // Only the backslash, the quotes and the control character are escaped again; ñ is
             // written as it is.
             EXPECT_NE(p.a_json().value().find(R"("ruta_carpeta": "C:\\datos \"x\"\u0001ñ",)"), std::string::npos);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const PerfilVfrz p = leer(c.texto);
        c.comprobar(p);
        // Written and read back, the profile is the same (an infinite distance aside).
        const std::string escrito = p.a_json().value();
        // An infinite distance is written as null and comes back as 4.0, so equality cannot hold
        // for that case.
        if (std::isfinite(p.opciones_pdf.tolerancia_y)) {
            EXPECT_EQ(leer(escrito), p);
        }
        EXPECT_NE(escrito.back(), '\n');
    }
}

TEST(PerfilVfrz, LecturasRechazadasConSuPosicion) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"{\n  \"formato_salida\": \"csv\"\n}",
         "Error leyendo perfil .vfrz: unknown variant `csv`, expected one of `Csv`, `Excel`, `Json`, `Jsonl`, `Xml`, "
         "`Vtbr` at line 2 column 25"},
        {R"({"version": -1})", "Error leyendo perfil .vfrz: invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {R"({"version": 1.5})",
         "Error leyendo perfil .vfrz: invalid type: floating point `1.5`, expected u32 at line 1 column 15"},
        {R"({"nombre": "a", "nombre": "b"})", "Error leyendo perfil .vfrz: duplicate field `nombre` at line 1 column 24"},
        {R"({} {})", "Error leyendo perfil .vfrz: trailing characters at line 1 column 4"},
        {R"({"incluir_subcarpetas": 1})",
         "Error leyendo perfil .vfrz: invalid type: integer `1`, expected a boolean at line 1 column 25"},
        {R"({"opciones_pdf": 3})",
         "Error leyendo perfil .vfrz: invalid type: integer `3`, expected struct OpcionesPdf at line 1 column 18"},
        {R"({"nombre": null})", "Error leyendo perfil .vfrz: invalid type: null, expected a string at line 1 column 15"},
        {R"({"modo": "extractorpdf"})",
         "Error leyendo perfil .vfrz: unknown variant `extractorpdf`, expected one of `ExtractorPdf`, `OcrEscaneo`, "
         "`ConversorUniversal`, `Carpetas` at line 1 column 23"},
        {R"({"opciones_ocr": {"max_paginas_pdf": -2}})",
         "Error leyendo perfil .vfrz: invalid value: integer `-2`, expected u64 at line 1 column 39"},
        {R"({"nombre": "x")", "Error leyendo perfil .vfrz: EOF while parsing an object at line 1 column 14"},
    };
    for (const auto& [texto, mensaje] : casos) {
        auto p = PerfilVfrz::desde_json(texto);
        // ASSERT ends the test at the first text wrongly accepted, because the next line needs an
        // error to read.
        ASSERT_FALSE(p) << texto;
        EXPECT_EQ(p.error(), mensaje) << texto;
    }
}

TEST(PerfilVfrz, UnPerfilCompletoVuelveIgualYPythonLoLee) {
    PerfilVfrz p;
    // The largest value of an unsigned 32-bit integer.
    p.version = 4294967295U;
    p.nombre = "Perfil \"raro\"\t\\ ñ";
    p.modo = ModoTrabajoConector::ConversorUniversal;
    p.ruta_origen = "/tmp/a b.pdf";
    // 0.1F has no exact binary form and 1e30F is very large, so the written digits must be enough
    // to recover the same float.
    p.opciones_pdf = {0.1F, 1e30F, false};
    p.opciones_ocr.motor = MotorOcr::TesseractLocal;
    p.opciones_ocr.separador = SeparadorOcr::UnaSolaColumna;
    // This value needs all 64 bits; passing through a double, exact only up to 2^53, would change
    // it.
    p.opciones_ocr.max_paginas_pdf = UINT64_MAX;
    p.formato_salida = FormatoSalidaConector::Jsonl;
    p.ruta_carpeta = "";
    // The last of the control characters that JSON requires to be escaped, U+0000 to U+001F.
    p.opciones_renombrado.prefijo = "\x1f";
    const std::string texto = p.a_json().value();
    EXPECT_EQ(leer(texto), p);
    ::prueba::comprobar_con_python(texto);
}

}  // namespace
}  // namespace ferzo
