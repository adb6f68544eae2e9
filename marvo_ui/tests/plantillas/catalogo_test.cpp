/*
 * Pins the JSON form of the template catalogue: which texts leer accepts, what serializar writes,
 * and that the two agree. The reading tests compare whole parsed values, so a wrong default shows
 * up as clearly as a wrong field. The writing tests compare exact text, then pass it back through
 * leer and through Python's json.tool. The folder test goes through disk, where a missing
 * catalogue and an unreadable one both come back as an empty result.
 */
#include "marvo_ui/plantillas.hpp"

#include "carpeta_temporal.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace marvo {
namespace {

using M = MiniaturaPlantilla;

TEST(CatalogoPlantillas, LeeFormasAceptadasConSusValoresPorDefecto) {
    struct Caso {
        std::string_view texto;
        ArchivoCatalogoJson esperado;
    };
    // What a record becomes when it gives just a name and a file: empty description, category
    // "Personalizado", miniature Tabla and no suggested module.
    const RegistroCatalogoJson minimo{"A", "", "Personalizado", "a.csv", M::Tabla, std::nullopt};
    // Absent keys take defaults (version 1, empty list), unknown keys are skipped even when
    // nested, and a null module equals an absent one. A positional array form is read too: version
    // first, then records whose trailing fields may be left off, with a miniature also accepted as
    // {"Sql": null}. 4294967295 is the largest 32-bit unsigned version; one more is refused in the
    // next test.
    const Caso casos[] = {
        {"{}", {1, {}}},
        {" \n\t{ } \r\n", {1, {}}},
        {R"({"version": 0, "otra": [1, {"x": 2}]})", {0, {}}},
        {R"({"version": 4294967295})", {4294967295u, {}}},
        {R"({"plantillas": [{"nombre": "A", "archivo": "a.csv"}]})", {1, {minimo}}},
        {R"({"plantillas": [{"nombre": "A", "archivo": "a.csv", "modulo_sugerido": null, "extra": true}]})", {1, {minimo}}},
        {R"([3, [["A", "d", "c", "a.csv", {"Sql": null}, "Sulko"]]])",
         {3, {{"A", "d", "c", "a.csv", M::Sql, "Sulko"}}}},
        {R"([2, [["A", "", "Personalizado", "a.csv"]]])", {2, {minimo}}},
        {R"({"plantillas": [{"archivo": "a.csv", "nombre": "A", "miniatura": "DocumentoEnBlanco"}]})",
         {1, {{"A", "", "Personalizado", "a.csv", M::DocumentoEnBlanco, std::nullopt}}}},
    };
    for (const Caso& c : casos) {
        auto r = ArchivoCatalogoJson::leer(c.texto);
        ASSERT_TRUE(r) << c.texto << ": " << r.error();
        EXPECT_EQ(*r, c.esperado) << c.texto;
    }
}

TEST(CatalogoPlantillas, CualquierFaltaHaceIlegibleTodoElCatalogo) {
    // One bad record costs the whole catalogue; no partial list comes back. Miniature names are
    // case-sensitive ("tabla" fails), and the version must be a plain integer, so 1e0 fails though
    // it equals 1. Repeated known keys, trailing commas, a byte order mark and text after the
    // closing brace are refused, as is invalid UTF-8 even inside the value of an ignored key.
    const std::string_view casos[] = {
        R"({"plantillas": [{"nombre": "A"}]})",
        R"({"plantillas": [{"archivo": "a.csv"}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "a", "miniatura": "tabla"}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "a", "miniatura": {"Tabla": 1}}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "a", "miniatura": 3}]})",
        R"({"version": -1})",
        R"({"version": 1.5})",
        R"({"version": 1e0})",
        R"({"version": 4294967296})",
        R"({"version": 1, "version": 1})",
        R"({"plantillas": [{"nombre": "A", "nombre": "B", "archivo": "a"}]})",
        R"({"plantillas": [],})",
        R"({"plantillas": [{"nombre": "A", "archivo": "a"},]})",
        R"({} {})",
        R"({}x)",
        "\xEF\xBB\xBF{}",
        "{\"otra\": \"\xFF\"}",
        "{} \xC3",
        R"({"plantillas": [{"nombre": 1, "archivo": "a"}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "a", "modulo_sugerido": 3}]})",
        R"([1, [["A"]]])",
        "",
        "{",
    };
    for (std::string_view c : casos) EXPECT_FALSE(ArchivoCatalogoJson::leer(c)) << c;
}

TEST(CatalogoPlantillas, UnCatalogoVacioSonExactamenteCuatroLineas) {
    auto texto = ArchivoCatalogoJson{}.serializar();
    ASSERT_TRUE(texto);
    // An empty list stays on its own line as [], and no newline follows the last brace.
    EXPECT_EQ(*texto, "{\n  \"version\": 1,\n  \"plantillas\": []\n}");
}

TEST(CatalogoPlantillas, EscribeTodasLasClavesEnOrdenYNullSinModulo) {
    // The first record has no module and the second an empty description, to show that neither key
    // is dropped: they are written as null and "".
    ArchivoCatalogoJson a{7, {{"A", "d", "c", "a.csv", M::Flujo, std::nullopt}, {"B", "", "x", "b", M::Sql, "Sulko"}}};
    auto texto = a.serializar();
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto,
              "{\n  \"version\": 7,\n  \"plantillas\": [\n    {\n      \"nombre\": \"A\",\n      \"descripcion\": \"d\",\n"
              "      \"categoria\": \"c\",\n      \"archivo\": \"a.csv\",\n      \"miniatura\": \"Flujo\",\n"
              "      \"modulo_sugerido\": null\n    },\n    {\n      \"nombre\": \"B\",\n      \"descripcion\": \"\",\n"
              "      \"categoria\": \"x\",\n      \"archivo\": \"b\",\n      \"miniatura\": \"Sql\",\n"
              "      \"modulo_sugerido\": \"Sulko\"\n    }\n  ]\n}");
}

TEST(CatalogoPlantillas, LosTextosVanYVuelvenIgualesTambienLosEscapes) {
    ArchivoCatalogoJson a{1, {}};
    // One record per miniature, cast from its index, so a miniature whose written name leer did
    // not know would fail here. Odd indices carry a module and even ones none.
    for (std::size_t i = 0; i < kNumMiniaturas; ++i) {
        a.plantillas.push_back({"Año \"2025\" \\ ñ/ü\n\t\r\b\f\x01\x1F é", std::string("línea\nsegunda"),
                                "Categoría", "carpeta/a b.csv", static_cast<M>(i),
                                i % 2 ? std::optional<std::string>("Tabro") : std::nullopt});
    }
    auto texto = a.serializar();
    ASSERT_TRUE(texto);
    EXPECT_NE(texto->find(R"(\"2025\" \\ ñ/ü\n\t\r\b\f\u0001\u001f é)"), std::string::npos) << *texto;
    auto r = ArchivoCatalogoJson::leer(*texto);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, a);
}

TEST(CatalogoPlantillas, NoEscribeLoQueNoPodriaLeer) {
    // Byte 0xFF cannot occur in UTF-8 and leer would refuse it, so serializar must fail instead of
    // producing a catalogue that is lost on the next read.
    ArchivoCatalogoJson a{1, {{"\xFF", "", "", "a", M::Tabla, std::nullopt}}};
    EXPECT_FALSE(a.serializar());
}

TEST(CatalogoPlantillas, PythonAceptaLoQueEscribimos) {
    if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin python3";
    ::prueba::CarpetaPrueba carpeta("catalogo");
    ArchivoCatalogoJson a{1, {{"Año \"x\"\n", "\x01", "c", "a.csv", M::Factura, "Tabro"}}};
    for (const ArchivoCatalogoJson& c : {ArchivoCatalogoJson{}, a}) {
        auto texto = c.serializar();
        ASSERT_TRUE(texto);
        const auto ruta = carpeta.escribir("catalogo.json", *texto);
        // json.tool exits non-zero on text it cannot parse, so the exit status is the whole check
        // and its output is discarded.
        const std::string orden = "/usr/bin/python3 -m json.tool '" + ruta.string() + "' >/dev/null";
        EXPECT_EQ(std::system(orden.c_str()), 0) << *texto;
    }
}

TEST(CatalogoPlantillas, LeerDeCarpetaDaNadaSiFaltaOEsIlegible) {
    ::prueba::CarpetaPrueba carpeta("catalogo");
    EXPECT_FALSE(leer_catalogo_carpeta(carpeta.ruta()));
    // "Nada" names no miniature, so the file exists but counts as unreadable, with the same empty
    // result as no file.
    carpeta.escribir("catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "a", "miniatura": "Nada"}]})");
    EXPECT_FALSE(leer_catalogo_carpeta(carpeta.ruta()));
    carpeta.escribir("catalogo.json", R"({"version": 2})");
    ASSERT_TRUE(leer_catalogo_carpeta(carpeta.ruta()));
    EXPECT_EQ(leer_catalogo_carpeta(carpeta.ruta())->version, 2u);
}

TEST(CatalogoPlantillas, NombresYEtiquetasDeMiniatura) {
    // The name is the identifier's own spelling without accents, as catalogues store it; the label
    // is separate display text.
    EXPECT_EQ(nombre_miniatura(M::Auditoria), "Auditoria");
    EXPECT_EQ(etiqueta_miniatura(M::Auditoria), "Auditoría comparativa");
    EXPECT_EQ(etiqueta_miniatura(M::DocumentoEnBlanco), "En blanco");
}

}  // namespace
}  // namespace marvo
