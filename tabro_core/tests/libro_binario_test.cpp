// The binary workbook readers (xls: compound file and BIFF8; xlsb) against hostile and
// damaged input: the fixtures of data/hostiles (made by generar_binarios.py) and xlsb
// packages made here by a small writer.
#include "tabro_core/libro.hpp"

#include "archivos_prueba.hpp"
#include "xlsb_prueba.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace tabro;
using prueba::hostil;
using prueba::subida_de_memoria;
using prueba::Xlsb;

namespace {

// Opens the book and reads every sheet: an error or a result, never a crash. Returns the
// first error, or an empty text.
std::string abrir_y_leer_todo(const std::filesystem::path& ruta) {
    auto libro = abrir_libro(ruta);
    if (!libro) {
        EXPECT_FALSE(libro.error().empty());
        return libro.error();
    }
    std::string primero;
    for (const auto& nombre : libro->nombres_hojas()) {
        auto r = libro->leer_hoja(nombre);
        if (!r) {
            EXPECT_FALSE(r.error().empty());
            if (primero.empty()) primero = r.error();
        }
    }
    return primero;
}

// The sheet "Datos": shared and inline strings, an RK integer, a date, a boolean, an error
// and formulas with cached results.
std::string hoja_ejemplo() {
    using X = Xlsb;
    std::string h = X::registro(129, "") + X::registro(145, "");
    h += X::fila(1) + X::registro(6, X::celda(1, 0) + X::texto(u"Nombre")) + X::registro(7, X::celda(2, 0) + X::u32(0));
    h += X::fila(2) + X::registro(7, X::celda(1, 0) + X::u32(1)) + X::registro(2, X::celda(2, 0) + X::u32((42u << 2) | 2u)) +
         X::registro(5, X::celda(3, 1) + X::f64(45322.5));
    h += X::fila(3) + X::registro(4, X::celda(1, 0) + X::u8(1)) + X::registro(3, X::celda(3, 0) + X::u8(0x2A)) +
         X::registro(9, X::celda(4, 0) + X::f64(7.5) + X::u16(0) + X::u32(0));
    h += X::fila(5) + X::registro(8, X::celda(2, 0) + X::texto(u"calc") + X::u16(0) + X::u32(0)) +
         X::registro(62, X::celda(3, 0) + X::u8(0) + X::texto(u"rico")) + X::registro(11, X::celda(4, 0) + X::u8(0x07));
    return h + X::registro(146, "") + X::registro(130, "");
}

// Stored, not deflated, so that damage to the file reaches the records.
void empaquetar(const std::filesystem::path& ruta, const std::map<std::string, std::string>& partes) {
    Xlsb::empaquetar(ruta, partes, Xlsb::Zip::Almacenado);
}

}  // namespace

TEST(LibroBinario, XlsPequeno) {
    auto libro = abrir_libro(hostil("xls_pequeno.xls"));
    ASSERT_TRUE(libro) << libro.error();
    EXPECT_EQ(libro->formato(), FormatoLibro::Xls);
    EXPECT_EQ(libro->nombres_hojas(), (std::vector<std::string>{"Datos", "Otra"}));
    auto r = libro->leer_hoja("Datos");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->ancho, 2u);
    EXPECT_EQ(r->filas(), 5u);
    EXPECT_EQ(r->en(0, 0), CeldaLibro::de_texto("Nombre"));
    EXPECT_EQ(r->en(0, 1), CeldaLibro::de_texto("Cantidad"));
    EXPECT_EQ(r->en(1, 0), CeldaLibro::de_texto("ñandú"));
    EXPECT_EQ(r->en(1, 1), CeldaLibro::de_flotante(2.5));
    EXPECT_EQ(r->en(2, 0), CeldaLibro::de_entero(7));
    EXPECT_EQ(r->en(2, 1), CeldaLibro::de_entero(-3));
    EXPECT_EQ(r->en(3, 0), CeldaLibro::de_booleano(true));
    EXPECT_EQ(r->en(3, 1), CeldaLibro::de_error(ErrorCeldaLibro::NA));
    EXPECT_EQ(r->en(4, 0), CeldaLibro::de_texto("compartido"));
    EXPECT_EQ(r->en(4, 1), CeldaLibro::de_entero(42));
    auto otra = libro->leer_hoja("Otra");
    ASSERT_TRUE(otra);
    EXPECT_EQ(otra->en(0, 0), CeldaLibro::de_texto("solo"));
}

// BIFF8 can address 65536 columns; every reader stops at a sheet's 16384.
TEST(LibroBinario, XlsColumnaFueraDeLaHoja) {
    auto libro = abrir_libro(hostil("xls_columna_fuera.xls"));
    ASSERT_TRUE(libro) << libro.error();
    auto fuera = libro->leer_hoja("Fuera");
    ASSERT_FALSE(fuera);
    EXPECT_EQ(fuera.error(), "la hoja tiene más columnas de las permitidas");
    auto borde = libro->leer_hoja("Borde");
    ASSERT_TRUE(borde) << borde.error();
    EXPECT_EQ(borde->ancho, 16384u);
    EXPECT_EQ(borde->en(0, 16383), CeldaLibro::de_texto("XFD"));
}

TEST(LibroBinario, XlsbColumnaFueraDeLaHoja) {
    prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta / "fuera.xlsb";
    using X = Xlsb;
    empaquetar(ruta, Xlsb::partes(X::registro(129, "") + X::fila(0) + X::registro(6, X::celda(16384, 0) + X::texto(u"XFE"))));
    auto libro = abrir_libro(ruta);
    ASSERT_TRUE(libro) << libro.error();
    auto r = libro->leer_hoja("Datos");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "la hoja tiene más columnas de las permitidas");
}

// 1 KiB that declares 2^32 - 1 allocation-table sectors and a DIFAT chain looping on
// itself: refused at once, in a few bytes of memory (it used to grow towards 16 GiB).
TEST(LibroBinario, XlsDifatEnBucle) {
    for (const char* archivo : {"xls_difat_en_bucle.xls", "xls_difat_en_bucle_grande.xls"}) {
        SCOPED_TRACE(archivo);
        std::expected<Libro, std::string> libro = std::unexpected(std::string());
        const std::size_t subida = subida_de_memoria([&] { libro = abrir_libro(hostil(archivo)); });
        ASSERT_FALSE(libro);
        EXPECT_TRUE(libro.error().starts_with("libro xls dañado: ")) << libro.error();
        EXPECT_LT(subida, std::size_t{16} << 20);
    }
    auto grande = abrir_libro(hostil("xls_difat_en_bucle_grande.xls"));
    ASSERT_FALSE(grande);
    EXPECT_EQ(grande.error(), "libro xls dañado: cadena DIFAT en bucle");
}

// 440 KiB whose allocation table has 102400 entries and whose Workbook chain loops after
// one sector: refused at the first repeated sector (it used to follow the loop 102400
// times, some 50 MB of copies).
TEST(LibroBinario, XlsCadenaEnBucle) {
    std::expected<Libro, std::string> libro = std::unexpected(std::string());
    const std::size_t subida = subida_de_memoria([&] { libro = abrir_libro(hostil("xls_cadena_en_bucle.xls")); });
    ASSERT_FALSE(libro);
    EXPECT_EQ(libro.error(), "libro xls dañado: cadena de sectores en bucle");
    EXPECT_LT(subida, std::size_t{16} << 20);
}

// Truncated and damaged copies of the xls fixtures and of an xlsb package: an error or a
// result, never a crash, a hang or a runaway allocation.
TEST(LibroBinario, ArchivosTruncadosYDanados) {
    prueba::CarpetaPrueba carpeta;
    empaquetar(carpeta / "base.xlsb", Xlsb::partes(hoja_ejemplo()));
    const std::vector<std::filesystem::path> fuentes = {
        hostil("xls_pequeno.xls"), hostil("xls_columna_fuera.xls"), hostil("xls_difat_en_bucle.xls"),
        hostil("xls_difat_en_bucle_grande.xls"), hostil("xls_cadena_en_bucle.xls"), carpeta / "base.xlsb",
    };
    for (const auto& fuente : fuentes) {
        SCOPED_TRACE(fuente.filename().string());
        const std::string bytes = prueba::leer_archivo(fuente);
        ASSERT_FALSE(bytes.empty());
        prueba::truncar_y_danar(bytes, [&](const std::string& contenido) {
            const std::size_t subida =
                subida_de_memoria([&] { (void)abrir_y_leer_todo(carpeta.escribir("prueba", contenido)); });
            EXPECT_LT(subida, std::size_t{64} << 20);
        });
    }
}

// The same for each part of the xlsb package, packed again whole, so that the damage
// reaches the records rather than the zip's checks.
TEST(LibroBinario, XlsbPartesTruncadasYDanadas) {
    prueba::CarpetaPrueba carpeta;
    const auto base = Xlsb::partes(hoja_ejemplo());
    {
        empaquetar(carpeta / "entero.xlsb", base);
        auto libro = abrir_libro(carpeta / "entero.xlsb");
        ASSERT_TRUE(libro) << libro.error();
        auto r = libro->leer_hoja("Datos");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->en(0, 1), CeldaLibro::de_texto("Cantidad"));
        EXPECT_EQ(r->en(1, 0), CeldaLibro::de_texto("ñandú"));
        EXPECT_EQ(r->en(1, 1), CeldaLibro::de_entero(42));
        EXPECT_EQ(r->en(1, 2), CeldaLibro::de_fecha_hora(45322.5, false));
        EXPECT_EQ(r->en(4, 2), CeldaLibro::de_texto("rico"));
    }
    for (const auto& [nombre, datos] : base) {
        if (nombre == "[Content_Types].xml") continue;
        SCOPED_TRACE(nombre);
        prueba::truncar_y_danar(datos, [&, &nombre = nombre](const std::string& contenido) {
            auto partes = base;
            partes[nombre] = contenido;
            const auto ruta = carpeta / "parte.xlsb";
            empaquetar(ruta, partes);
            (void)abrir_y_leer_todo(ruta);
        });
    }
}

// A styles part of 200000 number formats and 200000 cell styles: one look-up per style,
// not a walk over every format (40 billion comparisons).
TEST(LibroBinario, XlsbMuchosEstilos) {
    using X = Xlsb;
    std::string estilos = X::registro(278, "") + X::registro(615, X::u32(200000));
    for (std::uint32_t i = 0; i < 200000; ++i)
        estilos += X::registro(44, X::u16(static_cast<std::uint16_t>(164 + i % 60000)) + X::texto(i % 2 ? u"0.00" : u"yyyy-mm-dd"));
    estilos += X::registro(616, "") + X::registro(617, X::u32(200000));
    const std::string resto(12, '\0');
    for (std::uint32_t i = 0; i < 200000; ++i)
        estilos += X::registro(47, X::u16(0) + X::u16(static_cast<std::uint16_t>(164 + i % 60000)) + resto);
    estilos += X::registro(618, "") + X::registro(279, "");
    auto partes = X::partes(X::registro(129, "") + X::fila(0) + X::registro(5, X::celda(0, 1) + X::f64(45322.0)) +
                            X::registro(5, X::celda(1, 2) + X::f64(1.5)));
    partes["xl/styles.bin"] = estilos;
    prueba::CarpetaPrueba carpeta;
    empaquetar(carpeta / "estilos.xlsb", partes);
    const auto inicio = std::chrono::steady_clock::now();
    auto libro = abrir_libro(carpeta / "estilos.xlsb");
    ASSERT_TRUE(libro) << libro.error();
    auto r = libro->leer_hoja("Datos");
    ASSERT_TRUE(r) << r.error();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
    // Style 1 has format 165, last defined as "0.00"; style 2 has format 166, "yyyy-mm-dd".
    EXPECT_EQ(r->en(0, 0), CeldaLibro::de_flotante(45322.0));
    EXPECT_EQ(r->en(0, 1), CeldaLibro::de_fecha_hora(1.5, false));
}
