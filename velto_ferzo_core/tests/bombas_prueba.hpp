// Small files that inflate to a great deal, written fast for the tests and the benchmarks:
// a content of many copies of one block becomes one deflate stream made of that block
// deflated once, inside a ZIP archive or a PDF's content streams written by hand.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

// A content of `veces` copies of `bloque`, as one raw deflate stream (RFC 1951) made of the
// block deflated once: each copy ends in a full flush, which leaves the compressor as it
// started, so every copy compresses to the same bytes.
struct Desinflado {
    std::string datos;
    std::uint64_t largo = 0;
    std::uint32_t crc = 0;
    std::uint32_t adler = 1;
};

inline std::string desinflar(std::string_view entrada, int vaciado) {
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

inline Desinflado repetido(std::string_view cabeza, std::string_view bloque, std::uint64_t veces, std::string_view cola) {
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

inline void poner(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A ZIP archive whose members all hold the same deflated content, written by hand (ZIP64
// records for members past 4 GiB of content), so that hundreds of large members cost one
// deflation.
inline void escribir_zip(const std::filesystem::path& ruta, const std::vector<std::string>& nombres, const Desinflado& d) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    std::string central;
    std::uint64_t pos = 0;
    const bool zip64 = d.largo >= 0xFFFFFFFFULL;
    // From the version needed to the extra field's length, the same in both headers; then the
    // name and the 64-bit sizes.
    const auto comunes = [&](std::string& s, const std::string& nombre) {
        poner(s, zip64 ? 45 : 20, 2);
        poner(s, 0, 2);
        poner(s, 8, 2);
        poner(s, 0, 4);
        poner(s, d.crc, 4);
        poner(s, zip64 ? 0xFFFFFFFFULL : d.datos.size(), 4);
        poner(s, zip64 ? 0xFFFFFFFFULL : d.largo, 4);
        poner(s, nombre.size(), 2);
        poner(s, zip64 ? 20 : 0, 2);
    };
    const auto nombre_y_tamanos = [&](std::string& s, const std::string& nombre) {
        s += nombre;
        if (!zip64) return;
        poner(s, 1, 2);
        poner(s, 16, 2);
        poner(s, d.largo, 8);
        poner(s, d.datos.size(), 8);
    };
    for (const std::string& nombre : nombres) {
        std::string local;
        poner(local, 0x04034b50, 4);
        comunes(local, nombre);
        nombre_y_tamanos(local, nombre);
        f.write(local.data(), static_cast<std::streamsize>(local.size()));
        f.write(d.datos.data(), static_cast<std::streamsize>(d.datos.size()));
        poner(central, 0x02014b50, 4);
        poner(central, zip64 ? 45 : 20, 2);
        comunes(central, nombre);
        central.append(2 + 2 + 2 + 4, '\0');  // comment, disk and attributes
        poner(central, pos, 4);
        nombre_y_tamanos(central, nombre);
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
inline void escribir_pdf(const std::filesystem::path& ruta, const Desinflado& d, int flujos) {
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

inline std::string repetir(std::string_view s, std::size_t veces) {
    std::string r;
    r.reserve(s.size() * veces);
    for (std::size_t i = 0; i < veces; ++i) r += s;
    return r;
}

}  // namespace prueba
