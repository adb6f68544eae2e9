// Copying package folders and program files, and the origin record.
#include "velto_servicios/instalacion.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

namespace {

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int soltar() {
        const int r = fd;
        fd = -1;
        return r;
    }
};

std::string error_sistema(int numero) { return tabro::texto_error_sistema(numero); }

// Every byte of `origen` into `destino`: in the kernel where it can, else through a buffer.
// An errno, or 0.
int copiar_contenido(int origen, int destino) {
    bool en_nucleo = true;
    while (en_nucleo) {
        const ssize_t n = ::copy_file_range(origen, nullptr, destino, nullptr, std::size_t{1} << 30, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
        en_nucleo = false;
    }
    static constexpr std::size_t kBufer = std::size_t{1} << 17;
    auto bufer = std::make_unique_for_overwrite<char[]>(kBufer);
    while (true) {
        const ssize_t leidos = ::read(origen, bufer.get(), kBufer);
        if (leidos == 0) return 0;
        if (leidos < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        ssize_t hecho = 0;
        while (hecho < leidos) {
            const ssize_t n = ::write(destino, bufer.get() + hecho, static_cast<std::size_t>(leidos - hecho));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : EIO;
            hecho += n;
        }
    }
}

// Opens a regular file for copying without following a link; its mode in `modo`.
int abrir_origen(const fs::path& origen, mode_t& modo, int& error) {
    const int fd = ::open(origen.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        return -1;
    }
    modo = st.st_mode & 07777;
    return fd;
}

// One file of a tree: the target is replaced, never written through a link.
int copiar_archivo(const fs::path& origen, const fs::path& destino) {
    mode_t modo = 0;
    int error = 0;
    Descriptor entrada{abrir_origen(origen, modo, error)};
    if (entrada.fd < 0) return error;
    Descriptor salida{::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, modo)};
    if (salida.fd < 0) return errno;
    if (const int e = copiar_contenido(entrada.fd, salida.fd); e != 0) return e;
    if (::close(salida.soltar()) != 0) return errno;
    return 0;
}

}  // namespace

std::expected<std::size_t, std::string> copiar_directorio_recursivo(const fs::path& origen, const fs::path& destino) {
    std::error_code ec;
    fs::create_directories(destino, ec);
    if (ec) return std::unexpected("Error creando '" + destino.string() + "': " + error_sistema(ec.value()));
    const auto leer_error = [&](int numero) {
        return std::unexpected("Error leyendo '" + origen.string() + "': " + error_sistema(numero));
    };
    if (fs::symlink_status(origen, ec).type() == fs::file_type::symlink) return leer_error(ELOOP);
    fs::directory_iterator it(origen, ec);
    if (ec) return leer_error(ec.value());
    std::size_t copiados = 0;
    for (const fs::directory_iterator fin; it != fin; it.increment(ec)) {
        std::error_code ec_tipo;
        const fs::file_type tipo = it->symlink_status(ec_tipo).type();
        if (ec_tipo) continue;
        const fs::path destino_entrada = destino / it->path().filename();
        if (tipo == fs::file_type::directory) {
            auto r = copiar_directorio_recursivo(it->path(), destino_entrada);
            if (!r) return r;
            copiados += *r;
        } else if (tipo == fs::file_type::regular) {
            if (const int e = copiar_archivo(it->path(), destino_entrada); e != 0) {
                return std::unexpected("Error copiando '" + it->path().string() + "' -> '" + destino_entrada.string() +
                                       "': " + error_sistema(e));
            }
            ++copiados;
        }
    }
    return copiados;
}

std::expected<void, std::string> copiar_archivo_completo(const fs::path& origen, const fs::path& destino) {
    mode_t modo = 0;
    int error = 0;
    Descriptor entrada{abrir_origen(origen, modo, error)};
    if (entrada.fd < 0) return std::unexpected(error_sistema(error));
    const fs::path carpeta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    // A hidden name that no detection takes for the program.
    std::string temporal = (carpeta / ("." + destino.filename().string() + ".copia-XXXXXX")).string();
    Descriptor salida{::mkostemp(temporal.data(), O_CLOEXEC)};
    if (salida.fd < 0) return std::unexpected(error_sistema(errno));
    auto abandonar = [&](int numero) -> std::expected<void, std::string> {
        if (salida.fd >= 0) ::close(salida.soltar());
        ::unlink(temporal.c_str());
        return std::unexpected(error_sistema(numero));
    };
    if (::fchmod(salida.fd, modo) != 0) return abandonar(errno);
    if (const int e = copiar_contenido(entrada.fd, salida.fd); e != 0) return abandonar(e);
    if (::fsync(salida.fd) != 0) return abandonar(errno);
    if (::close(salida.soltar()) != 0) return abandonar(errno);
    if (::rename(temporal.c_str(), destino.c_str()) != 0) return abandonar(errno);
    return {};
}

namespace {

struct MetaOrigenPaquete {
    std::string dir_origen;
};

constexpr json::CampoDe<MetaOrigenPaquete> kCamposOrigen[] = {
    json::campo<&MetaOrigenPaquete::dir_origen>("dir_origen", json::kRequerido),
};
constexpr json::RegistroDe<MetaOrigenPaquete> kRegistroOrigen{"MetaOrigenPaquete", kCamposOrigen};

// A record is a line of text; anything larger is not one.
constexpr std::size_t kLimiteRegistro = std::size_t{1} << 20;

}  // namespace

std::string texto_origen_paquete(const fs::path& dir_origen) {
    return json::escribir_documento([&](json::Escritor& e) {
        json::escribir_registro(e, kRegistroOrigen, MetaOrigenPaquete{tabro::ruta_como_texto(dir_origen)});
    });
}

std::expected<void, std::string> escribir_origen_paquete(const fs::path& carpeta_instalada, const fs::path& dir_origen) {
    auto r = tabro::escribir_archivo_atomico(carpeta_instalada / kArchivoOrigenPaquete, texto_origen_paquete(dir_origen));
    if (!r) return std::unexpected(r.error().detalle);
    return {};
}

std::optional<fs::path> leer_origen_paquete(const fs::path& carpeta_instalada) {
    auto texto = tabro::leer_archivo(carpeta_instalada / kArchivoOrigenPaquete, kLimiteRegistro);
    if (!texto) return std::nullopt;
    auto meta = json::leer_documento<MetaOrigenPaquete>(
        *texto, [](json::Lector& l, MetaOrigenPaquete& m) { return json::leer_registro_sobre(l, kRegistroOrigen, m); });
    if (!meta) return std::nullopt;
    const std::string_view dir = tabro::recortar(meta->dir_origen);
    if (dir.empty()) return std::nullopt;
    fs::path ruta{std::string(dir)};
    std::error_code ec;
    if (!fs::exists(ruta, ec)) return std::nullopt;
    return ruta;
}

}  // namespace velto
