// velto_bench_ferzo_hostiles <case> <path>: the connector's engines over small files that ask
// for far more than they hold, one case in a fresh process, printing "name=value" lines as
// velto_bench_caso does (bench/comparar.py reads them). A case ends in a result or in the
// engine's message, both counted as done; what it prints: "error" (1 when the engine refused,
// its text on standard error), "bytes_resultado" (what the result still holds resident once
// the operation's freed memory is given back), the operation's seconds and cost, and the
// size of the file ("bytes_archivo").
//
//   datos D        writes the files into D/hostiles (kept when there; a few hundred MB of
//                  disk at most, every large content made of one block deflated once):
//                  zip_200x50mb.zip (200 CSV members of 50 MB), zip_csv_1gib.zip (one CSV of
//                  1 GiB), zip_jsonl_1gib.zip (JSON Lines of 134 million records),
//                  pdf_xtj_256mib.pdf (one stream inflating to 256 MiB of "(x)Tj"),
//                  pdf_xtj_256mib_3.pdf (that stream three times), pdf_tj_38m.pdf (one TJ
//                  array of 38 million strings), xml_100k_atributos.xml and
//                  xml_200k_atributos.xml (one element of that many attributes), and the
//                  folder enlaces_20/ (two links in each folder to the next, twenty deep)
//   convertir F    convertir_archivo_a_tabla of F
//   pdf F          extraer_tabla_pdf of F's bytes
//   listar D       listar_archivos_carpeta of D with its sub-folders
#include "../par.hpp"
#include "informe.hpp"

#include "velto_ferzo_core/conversor.hpp"
#include "velto_ferzo_core/pdf_extractor.hpp"

#include "tabro_core/archivo.hpp"

#include <malloc.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velto_bench::fallar;
using velto_bench::informar;

// A content of `veces` copies of `bloque`, as one raw deflate stream (RFC 1951) made of the
// block deflated once: each copy ends in a full flush, which leaves the compressor as it
// started, so every copy compresses to the same bytes.
struct Desinflado {
    std::string datos;
    std::uint64_t largo = 0;
    std::uint32_t crc = 0;
    std::uint32_t adler = 1;
};

std::string desinflar(std::string_view entrada, int vaciado) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string salida(deflateBound(&z, static_cast<uLong>(entrada.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.data()));
    z.avail_in = static_cast<uInt>(entrada.size());
    z.next_out = reinterpret_cast<Bytef*>(salida.data());
    z.avail_out = static_cast<uInt>(salida.size());
    deflate(&z, vaciado);
    salida.resize(salida.size() - z.avail_out);
    deflateEnd(&z);
    return salida;
}

Desinflado repetido(std::string_view cabeza, std::string_view bloque, std::uint64_t veces, std::string_view cola) {
    Desinflado d;
    const std::string de_bloque = desinflar(bloque, Z_FULL_FLUSH);
    const auto crc_de = [](std::string_view s) {
        return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    const auto adler_de = [](std::string_view s) {
        return static_cast<std::uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    const std::uint32_t crc_bloque = crc_de(bloque), adler_bloque = adler_de(bloque);
    d.datos = desinflar(cabeza, Z_FULL_FLUSH);
    d.crc = crc_de(cabeza);
    d.adler = adler_de(cabeza);
    d.largo = cabeza.size();
    d.datos.reserve(d.datos.size() + de_bloque.size() * veces + 64);
    for (std::uint64_t i = 0; i < veces; ++i) {
        d.datos += de_bloque;
        d.crc = static_cast<std::uint32_t>(crc32_combine(d.crc, crc_bloque, static_cast<z_off_t>(bloque.size())));
        d.adler = static_cast<std::uint32_t>(adler32_combine(d.adler, adler_bloque, static_cast<z_off_t>(bloque.size())));
    }
    d.largo += bloque.size() * veces;
    d.datos += desinflar(cola, Z_FINISH);
    d.crc = static_cast<std::uint32_t>(crc32_combine(d.crc, crc_de(cola), static_cast<z_off_t>(cola.size())));
    d.adler = static_cast<std::uint32_t>(adler32_combine(d.adler, adler_de(cola), static_cast<z_off_t>(cola.size())));
    d.largo += cola.size();
    return d;
}

void poner(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A ZIP archive whose members all hold the same deflated content, written by hand (ZIP64
// records for members past 4 GiB of content), so that hundreds of large members cost one
// deflation.
void escribir_zip(const fs::path& ruta, const std::vector<std::string>& nombres, const Desinflado& d) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    std::string central;
    std::uint64_t pos = 0;
    const bool zip64 = d.largo >= 0xFFFFFFFFULL;
    for (const std::string& nombre : nombres) {
        std::string local;
        poner(local, 0x04034b50, 4);
        poner(local, zip64 ? 45 : 20, 2);
        poner(local, 0, 2);
        poner(local, 8, 2);
        poner(local, 0, 4);
        poner(local, d.crc, 4);
        poner(local, zip64 ? 0xFFFFFFFFULL : d.datos.size(), 4);
        poner(local, zip64 ? 0xFFFFFFFFULL : d.largo, 4);
        poner(local, nombre.size(), 2);
        poner(local, zip64 ? 20 : 0, 2);
        local += nombre;
        if (zip64) {
            poner(local, 1, 2);
            poner(local, 16, 2);
            poner(local, d.largo, 8);
            poner(local, d.datos.size(), 8);
        }
        f.write(local.data(), static_cast<std::streamsize>(local.size()));
        f.write(d.datos.data(), static_cast<std::streamsize>(d.datos.size()));
        poner(central, 0x02014b50, 4);
        poner(central, zip64 ? 45 : 20, 2);
        poner(central, zip64 ? 45 : 20, 2);
        poner(central, 0, 2);
        poner(central, 8, 2);
        poner(central, 0, 4);
        poner(central, d.crc, 4);
        poner(central, zip64 ? 0xFFFFFFFFULL : d.datos.size(), 4);
        poner(central, zip64 ? 0xFFFFFFFFULL : d.largo, 4);
        poner(central, nombre.size(), 2);
        poner(central, zip64 ? 20 : 0, 2);
        poner(central, 0, 2);
        poner(central, 0, 2);
        poner(central, 0, 2);
        poner(central, 0, 4);
        poner(central, pos, 4);
        central += nombre;
        if (zip64) {
            poner(central, 1, 2);
            poner(central, 16, 2);
            poner(central, d.largo, 8);
            poner(central, d.datos.size(), 8);
        }
        pos += local.size() + d.datos.size();
    }
    f.write(central.data(), static_cast<std::streamsize>(central.size()));
    std::string fin;
    poner(fin, 0x06054b50, 4);
    poner(fin, 0, 4);
    poner(fin, nombres.size(), 2);
    poner(fin, nombres.size(), 2);
    poner(fin, central.size(), 4);
    poner(fin, pos, 4);
    poner(fin, 0, 2);
    f.write(fin.data(), static_cast<std::streamsize>(fin.size()));
}

// A PDF of `flujos` copies of one FlateDecode content stream.
void escribir_pdf(const fs::path& ruta, const Desinflado& d, int flujos) {
    std::string zlib = "\x78\xDA";
    zlib += d.datos;
    for (int i = 3; i >= 0; --i) zlib += static_cast<char>((d.adler >> (8 * i)) & 0xFF);
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f << "%PDF-1.4\n";
    for (int i = 0; i < flujos; ++i) {
        f << i + 1 << " 0 obj\n<< /Length " << zlib.size() << " /Filter /FlateDecode >>\nstream\n";
        f.write(zlib.data(), static_cast<std::streamsize>(zlib.size()));
        f << "\nendstream\nendobj\n";
    }
    f << "%%EOF\n";
}

std::string repetir(std::string_view s, std::size_t veces) {
    std::string r;
    r.reserve(s.size() * veces);
    for (std::size_t i = 0; i < veces; ++i) r += s;
    return r;
}

int datos(const fs::path& raiz) {
    const fs::path d = raiz / "hostiles";
    fs::create_directories(d);
    const auto falta = [&](const char* nombre) { return !fs::exists(d / nombre); };
    // 1 MiB blocks of short rows: "1,2\n" makes 3 columns with the member's own.
    const std::string filas_csv = repetir("1,2\n", 1 << 18);
    if (falta("zip_200x50mb.zip")) {
        std::vector<std::string> nombres;
        for (int i = 0; i < 200; ++i) nombres.push_back("sucursal_" + std::to_string(i) + ".csv");
        escribir_zip(d / "zip_200x50mb.zip", nombres, repetido("a,b\n", filas_csv, 50, ""));
    }
    // Within the most a member may inflate to (1 GiB), so the table is weighed.
    if (falta("zip_csv_1gib.zip")) escribir_zip(d / "zip_csv_1gib.zip", {"grande.csv"}, repetido("a,b\n", filas_csv, 1023, ""));
    if (falta("zip_jsonl_1gib.zip"))
        escribir_zip(d / "zip_jsonl_1gib.zip", {"eventos.jsonl"},
                     repetido("", repetir("{\"a\":1}\n", 1 << 17), 1024, ""));
    const std::string xtj = repetir("(x)Tj", (1 << 20) / 5);
    if (falta("pdf_xtj_256mib.pdf") || falta("pdf_xtj_256mib_3.pdf")) {
        const Desinflado flujo = repetido("BT ", xtj, 256, " ET");
        escribir_pdf(d / "pdf_xtj_256mib.pdf", flujo, 1);
        escribir_pdf(d / "pdf_xtj_256mib_3.pdf", flujo, 3);
    }
    if (falta("pdf_tj_38m.pdf"))
        escribir_pdf(d / "pdf_tj_38m.pdf", repetido("BT [", repetir("(x)", 1000000), 38, "] TJ ET"), 1);
    for (const int n : {100000, 200000}) {
        const std::string nombre = "xml_" + std::to_string(n / 1000) + "k_atributos.xml";
        if (!falta(nombre.c_str())) continue;
        std::string xml = "<r><v";
        for (int i = 0; i < n; ++i) xml += " a" + std::to_string(i) + "=\"1\"";
        xml += "/><v/></r>";
        velto_bench::escribir_archivo((d / nombre).string(), xml);
    }
    if (falta("enlaces_20")) {
        const fs::path lista = d / "enlaces_20";
        const auto real = [&](int i) {
            std::string nombre = "x";
            nombre += std::to_string(i);
            return d / "enlaces_20_real" / nombre;
        };
        for (int i = 0; i < 20; ++i) {
            const fs::path aqui = i == 0 ? lista : real(i);
            fs::create_directories(aqui);
            for (const char* enlace : {"a", "b"}) fs::create_directory_symlink(real(i + 1), aqui / enlace);
        }
        fs::create_directories(d / "enlaces_20_real" / "x20");
        velto_bench::escribir_archivo((d / "enlaces_20_real" / "x20" / "fin.csv").string(), "a\n1\n");
    }
    return 0;
}

// The end of every case: what the result still holds once the freed memory is given back.
void terminar(const velto_bench::Cronometro& reloj, double inicio, bool error, const std::string& mensaje) {
    reloj.informar_operacion();
    malloc_trim(0);
    informar("error", error ? 1 : 0);
    informar("bytes_resultado", std::max(0.0, velto_bench::residente() - inicio));
    if (error) fallar(mensaje);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view caso = argc > 1 ? argv[1] : "";
    if (argc != 3) return fallar("uso: velto_bench_ferzo_hostiles <caso> <ruta> (véase bench/README.md)");
    const fs::path ruta = argv[2];
    if (caso == "datos") return datos(ruta);
    std::error_code ec;
    informar("bytes_archivo", fs::is_regular_file(ruta, ec) ? static_cast<double>(fs::file_size(ruta, ec)) : 0.0);
    const double inicio = velto_bench::residente();
    if (caso == "convertir") {
        const velto_bench::Cronometro reloj;
        auto tabla = ferzo::convertir_archivo_a_tabla(ruta, ferzo::OpcionesPdf{});
        terminar(reloj, inicio, !tabla, tabla ? "" : tabla.error());
        if (tabla) informar("control", static_cast<double>(tabla->filas.size()));
        return 0;
    }
    if (caso == "pdf") {
        auto bytes = tabro::leer_archivo(ruta);
        if (!bytes) return fallar(bytes.error().mensaje());
        const velto_bench::Cronometro reloj;
        auto r = ferzo::extraer_tabla_pdf(*bytes, "pdf", ferzo::OpcionesPdf{});
        terminar(reloj, inicio, !r, r ? "" : r.error());
        if (r) informar("control", static_cast<double>(r->fragmentos.size()));
        return 0;
    }
    if (caso == "listar") {
        const velto_bench::Cronometro reloj;
        auto lista = ferzo::listar_archivos_carpeta(ruta, true, {});
        terminar(reloj, inicio, !lista, lista ? "" : lista.error());
        if (lista) informar("control", static_cast<double>(lista->size()));
        return 0;
    }
    return fallar("uso: velto_bench_ferzo_hostiles <caso> <ruta> (véase bench/README.md)");
}
