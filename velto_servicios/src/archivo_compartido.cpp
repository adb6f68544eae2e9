// Files several programs share: an advisory lock on a "<file>.lock" beside the file, and a
// file that cannot be read set aside under a dated name rather than written over.
#include "velto_servicios/archivo_compartido.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tabro_core/archivo.hpp"
#include "velto_servicios/telemetria.hpp"

namespace velto {

namespace fs = std::filesystem;

CerrojoArchivo::CerrojoArchivo(const fs::path& ruta) {
    if (ruta.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(ruta.parent_path(), ec);
    }
    fs::path candado = ruta;
    candado += ".lock";
    fd_ = open(candado.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

CerrojoArchivo::~CerrojoArchivo() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
}

std::expected<fs::path, std::string> apartar_archivo_danado(const fs::path& ruta) {
    std::string marca = fecha_utc_texto();
    std::replace(marca.begin(), marca.end(), ':', '-');
    fs::path aparte = ruta;
    aparte += ".danado-" + marca;
    std::error_code ec;
    for (int n = 2; fs::symlink_status(aparte, ec).type() != fs::file_type::not_found && n < 100; ++n) {
        aparte = ruta;
        aparte += ".danado-" + marca + "-" + std::to_string(n);
    }
    fs::rename(ruta, aparte, ec);
    if (ec) return std::unexpected(tabro::texto_error_sistema(ec.value()));
    return aparte;
}

}  // namespace velto
