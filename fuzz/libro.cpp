// Fuzz target: workbooks (xlsx and xlsm, xlsb, xls, ods) as the spreadsheet import opens
// them: the book, then every sheet. The reader takes a path, so the input goes to a
// private temporary file first. A book or sheet that does not read must say why.
//
// Before writing, the CRC-32 of every stored (uncompressed) zip entry is set to match its
// bytes, so that mutations of the stored seeds (corpus/libro/*-stored.*) reach the XML and
// binary parts instead of ending at the zip's checksum. A crash input therefore reproduces
// through this target (or after the same fix), not always through the programs.
#include "comun.hpp"

#include "tabro_core/libro.hpp"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::uint32_t leer32(const std::string& d, std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[p])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 3])) << 24;
}
std::uint16_t leer16(const std::string& d, std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[p]) | static_cast<unsigned char>(d[p + 1]) << 8);
}
void escribir32(std::string& d, std::size_t p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[p + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Local headers of stored entries get the CRC of their data; each central directory
// record of a stored entry takes the CRC of the local header it points to.
void reparar_crc_zip(std::string& d) {
    if (d.size() < 30 || d.compare(0, 4, "PK\x03\x04") != 0) return;
    for (std::size_t p = 0; p + 30 <= d.size(); ++p) {
        if (d.compare(p, 4, "PK\x03\x04") != 0) continue;
        if (leer16(d, p + 8) != 0 || (leer16(d, p + 6) & 0x8) != 0) continue;  // stored, sizes in the header
        const std::size_t tam = leer32(d, p + 18);
        const std::size_t inicio = p + 30 + leer16(d, p + 26) + leer16(d, p + 28);
        if (inicio > d.size() || tam > d.size() - inicio) continue;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(d.data() + inicio), static_cast<uInt>(tam)));
        escribir32(d, p + 14, crc);
    }
    for (std::size_t p = 0; p + 46 <= d.size(); ++p) {
        if (d.compare(p, 4, "PK\x01\x02") != 0 || leer16(d, p + 10) != 0) continue;
        const std::size_t local = leer32(d, p + 42);
        if (local + 30 > d.size() || d.compare(local, 4, "PK\x03\x04") != 0) continue;
        escribir32(d, p + 16, leer32(d, local + 14));
    }
}

// One temporary file per process, rewritten for every input and removed at exit.
class ArchivoTemporal {
public:
    ArchivoTemporal() {
        const char* tmp = std::getenv("TMPDIR");
        std::string plantilla = std::string(tmp && *tmp ? tmp : "/tmp") + "/velto-fuzz-libro-XXXXXX";
        fd_ = ::mkstemp(plantilla.data());
        if (fd_ < 0) velto_fuzz::fallo("cannot create the temporary workbook file");
        ruta_ = plantilla;
    }
    ~ArchivoTemporal() {
        ::close(fd_);
        ::unlink(ruta_.c_str());
    }
    const std::filesystem::path& escribir(const std::string& bytes) {
        if (::ftruncate(fd_, 0) != 0) velto_fuzz::fallo("cannot truncate the temporary workbook file");
        std::size_t hecho = 0;
        while (hecho < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + hecho, bytes.size() - hecho, static_cast<off_t>(hecho));
            if (n <= 0) velto_fuzz::fallo("cannot write the temporary workbook file");
            hecho += static_cast<std::size_t>(n);
        }
        return ruta_;
    }

private:
    int fd_ = -1;
    std::filesystem::path ruta_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static ArchivoTemporal archivo;
    std::string bytes(reinterpret_cast<const char*>(datos), largo);
    reparar_crc_zip(bytes);
    auto libro = tabro::abrir_libro(archivo.escribir(bytes));
    if (!libro) {
        if (libro.error().empty()) velto_fuzz::fallo("a book that does not open gives no reason");
        velto_fuzz::detalle(libro.error());
        return 0;
    }
    for (const std::string& hoja : libro->nombres_hojas()) {
        auto rango = libro->leer_hoja(hoja);
        if (!rango && rango.error().empty()) velto_fuzz::fallo("a sheet that does not read gives no reason");
        if (velto_fuzz::detallar()) {
            velto_fuzz::detalle("sheet '" + hoja + "': " +
                                (rango ? std::to_string(rango->filas()) + " x " + std::to_string(rango->ancho)
                                       : rango.error()));
        }
    }
    return 0;
}
