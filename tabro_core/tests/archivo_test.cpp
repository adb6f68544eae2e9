// Atomic writes: the previous file survives any failure and no temporary file stays; whole-file
// reads and the errors they show.
#include "tabro_core/archivo.hpp"
#include "tabro_core/archivo_memoria.hpp"

#include "carpeta_temporal.hpp"
#include "json_python.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <random>
#include <sys/stat.h>

using tabro::ErrorTabla;

namespace {

std::size_t entradas(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// A file large enough to be read in pieces side by side comes back byte for byte, at any
// length around a piece's edge.
TEST(Archivo, EnMemoriaLeidoPorPiezas) {
    const prueba::CarpetaPrueba carpeta;
    const auto& dir = carpeta.ruta();
    std::mt19937 azar(7);
    std::string bytes(std::size_t{13} << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(azar());
    for (std::size_t largo : {bytes.size(), (std::size_t{12} << 20) + 1, std::size_t{9} << 20, (std::size_t{6} << 20) - 1, std::size_t{1}}) {
        const auto ruta = dir / ("f" + std::to_string(largo));
        ASSERT_TRUE(tabro::escribir_archivo_atomico(ruta, std::string_view(bytes).substr(0, largo)));
        tabro::ArchivoEnMemoria archivo;
        ASSERT_TRUE(archivo.abrir(ruta));
        EXPECT_TRUE(archivo.bytes() == std::string_view(bytes).substr(0, largo)) << largo;
    }
}

TEST(Archivo, EscribeYReemplaza) {
    const prueba::CarpetaPrueba carpeta;
    const auto& dir = carpeta.ruta();
    auto ruta = dir / "x.txt";
    ASSERT_TRUE(tabro::escribir_archivo_atomico(ruta, "uno"));
    ::chmod(ruta.c_str(), 0640);
    ASSERT_TRUE(tabro::escribir_archivo_atomico(ruta, std::string(200000, 'z')));
    EXPECT_EQ(*tabro::leer_archivo(ruta), std::string(200000, 'z'));
    struct stat st {};
    ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entradas(dir), 1u);
}

TEST(Archivo, FalloAMitadDejaElArchivoAnterior) {
    const prueba::CarpetaPrueba carpeta;
    const auto& dir = carpeta.ruta();
    auto ruta = dir / "p.vtbr";
    ASSERT_TRUE(tabro::escribir_archivo_atomico(ruta, "anterior"));
    auto r = tabro::escribir_archivo_atomico(ruta, [](tabro::SalidaArchivo& s) -> std::expected<void, ErrorTabla> {
        s.escribir(std::string(300000, 'a'));
        return std::unexpected(ErrorTabla::io("disco lleno"));
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ErrorTabla::io("disco lleno"));
    EXPECT_EQ(*tabro::leer_archivo(ruta), "anterior");
    EXPECT_EQ(entradas(dir), 1u);
}

TEST(Archivo, EnlaceSimbolicoSeConserva) {
    const prueba::CarpetaPrueba carpeta;
    const auto& dir = carpeta.ruta();
    ASSERT_TRUE(tabro::escribir_archivo_atomico(dir / "real.txt", "a"));
    std::filesystem::create_symlink("real.txt", dir / "enlace.txt");
    ASSERT_TRUE(tabro::escribir_archivo_atomico(dir / "enlace.txt", "b"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "enlace.txt"));
    EXPECT_EQ(*tabro::leer_archivo(dir / "real.txt"), "b");
}

// A read cap ends a file, or a device without end, one byte past it.
TEST(Archivo, LecturaConTope) {
    const prueba::CarpetaPrueba carpeta;
    const auto ruta = carpeta.ruta() / "x.json";
    ASSERT_TRUE(tabro::escribir_archivo_atomico(ruta, std::string(100000, 'a')));
    EXPECT_EQ(tabro::leer_archivo(ruta, 100000).value_or("").size(), 100000u);
    for (std::size_t tope : {std::size_t{0}, std::size_t{99999}}) {
        auto r = tabro::leer_archivo_utf8(ruta, tope);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().detalle, "file is larger than " + std::to_string(tope) + " bytes");
    }
    auto cero = tabro::leer_archivo("/dev/zero", 1 << 20);
    ASSERT_FALSE(cero);
    EXPECT_EQ(cero.error().detalle, "file is larger than 1048576 bytes");
}

TEST(Archivo, ErroresDelSistema) {
    auto r = tabro::leer_archivo("/no/existe/x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje(), "Error de entrada/salida: No existe el archivo o la carpeta (No such file or directory, os error 2)");
    auto w = tabro::escribir_archivo_atomico("/no/existe/x", "a");
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().tipo, ErrorTabla::Tipo::Io);
    // The suite's words first; the system's text and number only as the detail after them.
    const std::pair<int, std::string_view> casos[] = {
        {ELOOP, "Demasiados niveles de enlaces simbólicos (Too many levels of symbolic links, os error 40)"},
        {EACCES, "Permiso denegado (Permission denied, os error 13)"},
        {ENOSPC, "No queda espacio en el dispositivo (No space left on device, os error 28)"},
        {9999, "Error del sistema (Unknown error 9999, os error 9999)"},
    };
    for (const auto& [numero, texto] : casos) EXPECT_EQ(tabro::texto_error_sistema(numero), texto);
}

// A read that failed names its file when the failure is the file's: an input/output error,
// or any reader's error on a file that is not there. Other errors, and one that names the file
// already, are left as they are.
TEST(Archivo, ErrorDeLecturaNombraElArchivo) {
    const prueba::CarpetaPrueba carpeta;
    const std::filesystem::path existe = carpeta.escribir("existe.csv", "a\n");
    const std::filesystem::path falta = carpeta / "falta.csv";
    const std::string no_existe = tabro::texto_error_sistema(ENOENT);
    struct Caso {
        const char* nombre;
        ErrorTabla error;
        std::filesystem::path ruta;
        std::string mensaje;
    };
    const Caso casos[] = {
        {"falta", ErrorTabla::io(no_existe), falta, "Error de entrada/salida: '" + falta.string() + "': " + no_existe},
        {"otro lector sobre un archivo que falta", ErrorTabla::excel("Cannot detect file format"), falta,
         "Error de entrada/salida: '" + falta.string() + "': " + no_existe},
        {"no se lee", ErrorTabla::io("Permiso denegado"), existe,
         "Error de entrada/salida: '" + existe.string() + "': Permiso denegado"},
        {"ya nombrado", ErrorTabla::excel(falta.string() + ": " + no_existe), falta,
         "Error al procesar archivo Excel: " + falta.string() + ": " + no_existe},
        {"su contenido", ErrorTabla::csv("comilla sin cerrar"), existe, "Error al procesar CSV: comilla sin cerrar"},
    };
    for (const Caso& c : casos) EXPECT_EQ(tabro::error_de_lectura(c.error, c.ruta), c.mensaje) << c.nombre;
}

}  // namespace
