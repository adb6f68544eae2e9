// The binary workbook readers (xls: compound file and BIFF8; xlsb) against hostile and
// damaged input: the fixtures of data/hostiles (made by generar_binarios.py) and xlsb
// packages made here by a small writer.
#include "tabro_core/libro.hpp"

#include "archivos_prueba.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace tabro;
using T = CeldaLibro::Tipo;

namespace {

std::filesystem::path hostil(std::string_view nombre) {
    return std::filesystem::path(VELTO_TEST_DATA) / "hostiles" / nombre;
}

std::size_t estado_kb(std::string_view clave) {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.starts_with(clave)) return std::stoull(linea.substr(clave.size())) * 1024;
    return 0;
}

// How far the resident memory rose while `fn` ran (the peak is reset first).
template <class F>
std::size_t subida_de_memoria(F&& fn) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::size_t antes = estado_kb("VmRSS:");
    fn();
    const std::size_t pico = estado_kb("VmHWM:");
    return pico > antes ? pico - antes : 0;
}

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

// The minimal xlsb package: records by the published layout, zipped with libzip.
struct Xlsb {
    static std::string registro(std::uint32_t tipo, const std::string& carga) {
        std::string r;
        do {
            std::uint8_t b = tipo & 0x7F;
            tipo >>= 7;
            if (tipo) b |= 0x80;
            r.push_back(static_cast<char>(b));
        } while (tipo);
        auto n = static_cast<std::uint32_t>(carga.size());
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            r.push_back(static_cast<char>(b));
        } while (n);
        return r + carga;
    }
    static std::string bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }
    static std::string u8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }
    static std::string u16(std::uint16_t v) { return bytes(&v, 2); }
    static std::string u32(std::uint32_t v) { return bytes(&v, 4); }
    static std::string f64(double v) { return bytes(&v, 8); }
    static std::string texto(std::u16string_view t) {
        std::string r = u32(static_cast<std::uint32_t>(t.size()));
        for (char16_t c : t) r += u16(c);
        return r;
    }
    static std::string celda(std::uint32_t col, std::uint32_t estilo) { return u32(col) + u32(estilo); }
    static std::string fila(std::uint32_t f) { return registro(0, u32(f) + std::string(13, '\0')); }

    static std::string libro() {
        std::string r = registro(131, "") + registro(153, u32(0) + u32(0) + texto(u"")) + registro(143, "");
        r += registro(156, u32(0) + u32(1) + texto(u"rId1") + texto(u"Datos"));
        r += registro(156, u32(0) + u32(2) + texto(u"rId2") + texto(u"Otra"));
        return r + registro(144, "") + registro(132, "");
    }
    static std::string relaciones() {
        const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + tipo + "worksheet\" Target=\"worksheets/sheet1.bin\"/>"
               "<Relationship Id=\"rId2\" Type=\"" + tipo + "worksheet\" Target=\"worksheets/sheet2.bin\"/>"
               "<Relationship Id=\"rIdS\" Type=\"" + tipo + "sharedStrings\" Target=\"sharedStrings.bin\"/>"
               "<Relationship Id=\"rIdE\" Type=\"" + tipo + "styles\" Target=\"styles.bin\"/></Relationships>";
    }
    static std::string cadenas() {
        std::string r = registro(159, u32(2) + u32(2));
        r += registro(19, u8(0) + texto(u"Cantidad")) + registro(19, u8(0) + texto(u"\u00F1and\u00FA"));
        return r + registro(160, "");
    }
    // xf 0 general, xf 1 a custom date format, xf 2 the builtin date 14.
    static std::string estilos() {
        std::string r = registro(278, "");
        r += registro(615, u32(1)) + registro(44, u16(164) + texto(u"yyyy\\-mm\\-dd")) + registro(616, "");
        const std::string resto(12, '\0');
        r += registro(617, u32(3)) + registro(47, u16(0xFFFF) + u16(0) + resto) + registro(47, u16(0) + u16(164) + resto) +
             registro(47, u16(0) + u16(14) + resto);
        return r + registro(618, "") + registro(279, "");
    }
    static std::string hoja() {
        std::string h = registro(129, "") + registro(145, "");
        h += fila(1) + registro(6, celda(1, 0) + texto(u"Nombre")) + registro(7, celda(2, 0) + u32(0));
        h += fila(2) + registro(7, celda(1, 0) + u32(1)) + registro(2, celda(2, 0) + u32((42u << 2) | 2u)) +
             registro(5, celda(3, 1) + f64(45322.5));
        h += fila(3) + registro(4, celda(1, 0) + u8(1)) + registro(3, celda(3, 0) + u8(0x2A)) +
             registro(9, celda(4, 0) + f64(7.5) + u16(0) + u32(0));
        h += fila(5) + registro(8, celda(2, 0) + texto(u"calc") + u16(0) + u32(0)) +
             registro(62, celda(3, 0) + u8(0) + texto(u"rico")) + registro(11, celda(4, 0) + u8(0x07));
        return h + registro(146, "") + registro(130, "");
    }
    static std::string hoja_vacia() { return registro(129, "") + registro(145, "") + registro(146, "") + registro(130, ""); }

    static std::map<std::string, std::string> partes(const std::string& hoja1) {
        return {
            {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"xl/workbook.bin", libro()},
            {"xl/_rels/workbook.bin.rels", relaciones()},
            {"xl/worksheets/sheet1.bin", hoja1},
            {"xl/worksheets/sheet2.bin", hoja_vacia()},
            {"xl/sharedStrings.bin", cadenas()},
            {"xl/styles.bin", estilos()},
        };
    }

    // Stored (not deflated), so that damage to the file reaches the records.
    static void empaquetar(const std::filesystem::path& ruta, const std::map<std::string, std::string>& partes) {
        int error = 0;
        zip_t* z = zip_open(ruta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        for (const auto& [nombre, datos] : partes) {
            zip_source_t* s = zip_source_buffer(z, datos.data(), datos.size(), 0);
            const zip_int64_t i = zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE);
            ASSERT_GE(i, 0);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
};

// Truncated copies and copies with eight bytes flipped at every step.
template <class F>
void truncar_y_danar(const std::string& bytes, F&& probar) {
    const std::size_t paso = std::max<std::size_t>(1, bytes.size() / 41);
    for (std::size_t n = 0; n < bytes.size(); n += paso) probar(bytes.substr(0, n));
    for (std::size_t pos = 0; pos + 8 < bytes.size(); pos += paso) {
        std::string danado = bytes;
        for (std::size_t k = 0; k < 8; ++k) danado[pos + k] = static_cast<char>(danado[pos + k] ^ 0x5A);
        probar(danado);
    }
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
    Xlsb::empaquetar(ruta, Xlsb::partes(X::registro(129, "") + X::fila(0) + X::registro(6, X::celda(16384, 0) + X::texto(u"XFE"))));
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
    Xlsb::empaquetar(carpeta / "base.xlsb", Xlsb::partes(Xlsb::hoja()));
    const std::vector<std::filesystem::path> fuentes = {
        hostil("xls_pequeno.xls"), hostil("xls_columna_fuera.xls"), hostil("xls_difat_en_bucle.xls"),
        hostil("xls_difat_en_bucle_grande.xls"), hostil("xls_cadena_en_bucle.xls"), carpeta / "base.xlsb",
    };
    for (const auto& fuente : fuentes) {
        SCOPED_TRACE(fuente.filename().string());
        const std::string bytes = prueba::leer_bytes(fuente);
        ASSERT_FALSE(bytes.empty());
        truncar_y_danar(bytes, [&](const std::string& contenido) {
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
    const auto base = Xlsb::partes(Xlsb::hoja());
    {
        Xlsb::empaquetar(carpeta / "entero.xlsb", base);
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
        truncar_y_danar(datos, [&, &nombre = nombre](const std::string& contenido) {
            auto partes = base;
            partes[nombre] = contenido;
            const auto ruta = carpeta / "parte.xlsb";
            Xlsb::empaquetar(ruta, partes);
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
    X::empaquetar(carpeta / "estilos.xlsb", partes);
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
