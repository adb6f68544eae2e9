// Small files that ask for gigabytes, each read by its engine in a child process held to
// 256 MB more address space than it had (as `ulimit -v` holds a program): every one ends in
// its clear message, or a result, and the child ends normally. The engines weigh what they
// would take against that memory before they take it.
#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "bombas_prueba.hpp"
#include "carpeta_temporal.hpp"
#include "memoria_prueba.hpp"

#include "tabro_core/archivo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ferzo {
namespace {

namespace fs = std::filesystem;

// The address space a child may add. AddressSanitizer keeps up to 256 MB of freed blocks
// mapped (its quarantine), which a program without it gives back: that is added.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMargen = std::size_t{512} << 20;
#else
constexpr std::size_t kMargen = std::size_t{256} << 20;
#endif

std::string resumen(const std::expected<ResultadoConversion, std::string>& r) {
    if (!r) return r.error();
    return "filas:" + std::to_string(r->tabla.filas.size());
}

TEST(Hostiles, CadaUnoTerminaConSuMensajeBajoUnTopeDeMemoria) {
    ::prueba::CarpetaPrueba carpeta("ferzo-hostiles");
    const std::string filas_csv = ::prueba::repetir("1,2\n", 1 << 18);  // 1 MiB
    std::vector<std::string> sucursales;
    for (int i = 0; i < 200; ++i) sucursales.push_back("sucursal_" + std::to_string(i) + ".csv");
    const fs::path doscientos = carpeta / "doscientos.zip";
    ::prueba::escribir_zip(doscientos, sucursales, ::prueba::repetido("a,b\n", filas_csv, 50, ""));
    const fs::path csv = carpeta / "csv_1gib.zip";
    ::prueba::escribir_zip(csv, {"grande.csv"}, ::prueba::repetido("a,b\n", filas_csv, 1023, ""));
    // Its table takes 1.61 GB with the archive's column in every row (1.34 GB without it), past
    // the 1.5 GB the child may take: refused before any row is built.
    const fs::path csv_256 = carpeta / "csv_256mib.zip";
    ::prueba::escribir_zip(csv_256, {"grande.csv"}, ::prueba::repetido("a,b\n", filas_csv, 256, ""));
    const fs::path jsonl = carpeta / "jsonl_1gib.zip";
    ::prueba::escribir_zip(jsonl, {"eventos.jsonl"},
                           ::prueba::repetido("", ::prueba::repetir("{\"a\":1}\n", 1 << 17), 1024, ""));
    // A member that declares a few bytes and inflates to a gigabyte.
    ::prueba::Desinflado miente = ::prueba::repetido("v\n", filas_csv, 1024, "");
    miente.largo = 10;
    const fs::path mentira = carpeta / "miente.zip";
    ::prueba::escribir_zip(mentira, {"pocos.csv"}, miente);
    const ::prueba::Desinflado xtj = ::prueba::repetido("BT ", ::prueba::repetir("(x)Tj", (1 << 20) / 5), 256, " ET");
    const fs::path pdf = carpeta / "xtj.pdf";
    ::prueba::escribir_pdf(pdf, xtj, 1);
    const fs::path pdf3 = carpeta / "xtj_3.pdf";
    ::prueba::escribir_pdf(pdf3, xtj, 3);
    const fs::path enlaces = carpeta / "enlaces";
    for (int i = 0; i < 20; ++i) {
        const fs::path aqui = i == 0 ? enlaces : carpeta / "real" / std::to_string(i);
        fs::create_directories(aqui);
        for (const char* e : {"a", "b"}) fs::create_directory_symlink(carpeta / "real" / std::to_string(i + 1), aqui / e);
    }
    carpeta.escribir("real/20/fin.csv", "a\n1\n");

    const std::string zip = "No se puede convertir el ZIP '";
    const std::string pdf_no = "No se puede extraer el texto del PDF: su contenido necesita más de los ";
    const auto convertir = [](fs::path r) { return [r] { return resumen(convertir_archivo_a_tabla(r, OpcionesPdf{})); }; };
    const auto extraer = [](fs::path r) {
        return [r] {
            const auto r_pdf = extraer_tabla_pdf(tabro::leer_archivo(r).value(), "x", OpcionesPdf{});
            return r_pdf ? "fragmentos:" + std::to_string(r_pdf->cantidad_fragmentos) : r_pdf.error();
        };
    };
    struct Caso {
        std::string nombre;
        std::function<std::string()> trabajo;
        std::string inicio;  // of what the child says
        std::string fin;
        std::size_t margen = kMargen;
    };
    const Caso casos[] = {
        {"200 CSV de 50 MB en 10 MB", convertir(doscientos), zip + doscientos.string() + "': al descomprimir 'sucursal_",
         " MB, la memoria disponible para la tabla."},
        {"un CSV de 1 GiB en 1 MB", convertir(csv), zip + csv.string() + "': al descomprimir 'grande.csv' sus miembros",
         ""},
        {"134 millones de líneas JSON en 1,5 MB", convertir(jsonl),
         zip + jsonl.string() + "': al descomprimir 'eventos.jsonl' sus miembros", ""},
        // Weighed with the column it will get, before any row is built.
        {"un CSV de 256 MiB con 1,5 GB", convertir(csv_256),
         zip + csv_256.string() +
             "': 'grande.csv' es demasiado grande (la tabla de 67108864 filas y 3 columnas necesitaría unos 1793 MB de "
             "memoria y solo hay ",
         " MB disponibles).", std::size_t{1536} << 20},
        {"un miembro que declara 10 bytes", convertir(mentira),
         zip + mentira.string() + "': 'pocos.csv' se descomprime en más de los 10 bytes que declara.", ""},
        {"un flujo de 256 MiB de (x)Tj", extraer(pdf), pdf_no, " MB de memoria disponibles."},
        {"el mismo flujo tres veces", extraer(pdf3), pdf_no, " MB de memoria disponibles."},
        {"dos enlaces a la siguiente, 20 niveles",
         [&] { return "archivos:" + std::to_string(listar_archivos_carpeta(enlaces, true, {}).value().size()); },
         "archivos:1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto dicho = ::prueba::dicho_con_tope_de_memoria(c.margen, c.trabajo);
        ASSERT_TRUE(dicho) << "el proceso no terminó normalmente";
        EXPECT_TRUE(dicho->starts_with(c.inicio)) << *dicho;
        EXPECT_TRUE(dicho->ends_with(c.fin)) << *dicho;
    }
}

}  // namespace
}  // namespace ferzo
