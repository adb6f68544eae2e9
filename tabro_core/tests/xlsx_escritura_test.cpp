// The shared workbook writer: what the filling callback writes reaches the bytes and the
// target, its failures leave nothing behind, and numbers keep their '.' under a locale
// that writes decimal commas.
#include "tabro_core/xlsx_escritura.hpp"

#include "tabro_core/libro.hpp"

#include "libro_interno.hpp"

#include "archivos_prueba.hpp"
#include "ordenes_prueba.hpp"

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace tabro;

namespace {

// One sheet "Hoja" with the number 1.5 in A1 and a text in B1, made at a fixed time (the
// writer stamps the present second otherwise, and two writes could differ by it).
std::expected<void, ErrorTabla> un_numero(lxw_workbook* libro) {
    lxw_doc_properties propiedades{};
    propiedades.created = 1700000000;
    workbook_set_properties(libro, &propiedades);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Hoja");
    if (!hoja) return std::unexpected(ErrorTabla::excel("sin hoja"));
    worksheet_write_number(hoja, 0, 0, 1.5, nullptr);
    worksheet_write_string(hoja, 0, 1, "uno y medio", nullptr);
    return {};
}

bool vacia(const std::filesystem::path& carpeta) {
    return std::filesystem::directory_iterator(carpeta) == std::filesystem::directory_iterator();
}

}  // namespace

TEST(LibroXlsxEscrito, LoRellenadoLlegaAlDestino) {
    prueba::CarpetaPrueba carpeta;
    const auto destino = carpeta / "libro.xlsx";
    ASSERT_TRUE(guardar_libro_xlsx(destino, un_numero));
    auto libro = abrir_libro(destino);
    ASSERT_TRUE(libro) << libro.error();
    auto r = libro->leer_hoja("Hoja");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->en(0, 0), CeldaLibro::de_flotante(1.5));
    EXPECT_EQ(r->en(0, 1), CeldaLibro::de_texto("uno y medio"));
    EXPECT_EQ(prueba::leer_archivo(destino), *libro_xlsx_en_bytes(un_numero));
}

TEST(LibroXlsxEscrito, LosFallosNoDejanNada) {
    prueba::CarpetaPrueba carpeta;
    std::filesystem::create_directory(carpeta / "tmp");
    // TMPDIR in the test's folder, so what the writer leaves there can be seen.
    const prueba::VariableEntorno tmpdir("TMPDIR", (carpeta / "tmp").string());
    const auto destino = carpeta.escribir("libro.xlsx", "anterior");

    struct Caso {
        const char* nombre;
        RellenarLibroXlsx rellenar;
        std::filesystem::path destino;
        ErrorTabla::Tipo tipo;
    };
    const Caso casos[] = {
        {"el relleno falla", [](lxw_workbook*) -> std::expected<void, ErrorTabla> {
             return std::unexpected(ErrorTabla::operacion_invalida("alto"));
         }, destino, ErrorTabla::Tipo::OperacionInvalida},
        {"la carpeta del destino falta", un_numero, carpeta / "falta" / "libro.xlsx", ErrorTabla::Tipo::Excel},
    };
    for (const Caso& c : casos) {
        const auto r = guardar_libro_xlsx(c.destino, c.rellenar);
        ASSERT_FALSE(r) << c.nombre;
        EXPECT_EQ(r.error().tipo, c.tipo) << c.nombre;
        EXPECT_EQ(prueba::leer_archivo(destino), "anterior") << c.nombre;
        EXPECT_TRUE(vacia(carpeta / "tmp")) << c.nombre;
    }
    EXPECT_FALSE(std::filesystem::exists(carpeta / "falta"));
    ASSERT_TRUE(libro_xlsx_en_bytes(un_numero));
    EXPECT_TRUE(vacia(carpeta / "tmp"));
}

namespace {

// A locale whose LC_NUMERIC writes decimal commas: an installed one, else es_ES compiled by
// localedef (from the sources in Debian's `locales`) into `carpeta` and loaded from there
// through LOCPATH, which glibc reads whenever it loads a locale. Null when neither works.
locale_t locale_de_comas(const prueba::CarpetaPrueba& carpeta) {
    for (const char* nombre : {"es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "es_MX.UTF-8"})
        if (const locale_t l = newlocale(LC_NUMERIC_MASK, nombre, static_cast<locale_t>(nullptr))) return l;
    // Exit status 1 for warnings, the locale written all the same.
    (void)prueba::ejecutar({"localedef", "-i", "es_ES", "-f", "UTF-8", (carpeta / "es_ES.UTF-8").string()});
    const prueba::VariableEntorno locpath("LOCPATH", (carpeta / "").string());
#if defined(__SANITIZE_ADDRESS__)
    // glibc's newlocale never frees its copy of the LOCPATH folder list: not ours to report.
    const __lsan::ScopedDisabler sin_fugas;
#endif
    return newlocale(LC_NUMERIC_MASK, "es_ES.UTF-8", static_cast<locale_t>(nullptr));
}

}  // namespace

// The library prints numbers with the thread's locale; a comma there would corrupt the book.
TEST(LibroXlsxEscrito, NumerosConPuntoBajoUnLocaleDeComas) {
    prueba::CarpetaPrueba carpeta;
    const locale_t comas = locale_de_comas(carpeta);
    if (!comas) GTEST_SKIP() << "no hay instalado un locale con coma decimal y localedef no pudo crear es_ES.UTF-8 "
                                "(sus fuentes vienen en el paquete `locales`)";
    ASSERT_STREQ(nl_langinfo_l(RADIXCHAR, comas), ",");
    const locale_t anterior = uselocale(comas);
    auto bytes = libro_xlsx_en_bytes(un_numero);
    uselocale(anterior);
    freelocale(comas);
    ASSERT_TRUE(bytes) << bytes.error().mensaje();
    auto zip = PaqueteZip::abrir(*bytes);
    ASSERT_TRUE(zip);
    auto hoja = (*zip)->leer("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(hoja);
    EXPECT_NE(hoja->find("<v>1.5</v>"), std::string::npos) << *hoja;
}
