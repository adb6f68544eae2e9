// Copying package folders and program files, and the origin record.
#include "velto_servicios/instalacion.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

namespace {

// Closes a descriptor when it goes.
struct DescriptorCopia {
    int fd = -1;
    ~DescriptorCopia() {
        if (fd >= 0) ::close(fd);
    }
    int soltar() {
        const int r = fd;
        fd = -1;
        return r;
    }
};

std::string error_sistema(int numero) { return tabro::texto_error_sistema(numero); }

// Every byte of `origen` into `destino`: shared blocks on a file system that clones, else
// copied in the kernel where it can, else through a buffer. An errno, or 0.
int copiar_contenido(int origen, int destino) {
    if (::ioctl(destino, FICLONE, origen) == 0) return 0;
    (void)::posix_fadvise(origen, 0, 0, POSIX_FADV_SEQUENTIAL);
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

}  // namespace

namespace {

// A folder tree copied through descriptors: every name is opened relative to its folder,
// never followed when it is a link, and the path texts are only built for a message.
class CopiaArbol {
public:
    std::expected<std::size_t, std::string> copiar(const fs::path& origen, const fs::path& destino) {
        std::error_code ec;
        fs::create_directories(destino, ec);
        if (ec) return std::unexpected(error_creando(destino, ec.value()));
        // The source folder itself is never a link either.
        DescriptorCopia dir_origen{::open(origen.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (dir_origen.fd < 0) return std::unexpected(error_leyendo(origen, errno));
        DescriptorCopia dir_destino{::open(destino.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir_destino.fd < 0) return std::unexpected(error_creando(destino, errno));
        return carpeta(origen, destino, dir_origen.soltar(), dir_destino.soltar());
    }

private:
    static std::string error_creando(const fs::path& destino, int numero) {
        return "Error creando '" + destino.string() + "': " + error_sistema(numero);
    }
    static std::string error_leyendo(const fs::path& origen, int numero) {
        return "Error leyendo '" + origen.string() + "': " + error_sistema(numero);
    }

    // Takes both descriptors.
    std::expected<std::size_t, std::string> carpeta(const fs::path& origen, const fs::path& destino, int fd_origen,
                                                    int fd_destino) {
        DescriptorCopia salida{fd_destino};
        DIR* lista = ::fdopendir(fd_origen);
        if (lista == nullptr) {
            const int e = errno;
            ::close(fd_origen);
            return std::unexpected(error_leyendo(origen, e));
        }
        std::unique_ptr<DIR, int (*)(DIR*)> cierre(lista, ::closedir);
        std::size_t copiados = 0;
        while (const dirent* entrada = ::readdir(lista)) {
            const char* nombre = entrada->d_name;
            if (std::strcmp(nombre, ".") == 0 || std::strcmp(nombre, "..") == 0) continue;
            unsigned char tipo = entrada->d_type;
            if (tipo == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(lista), nombre, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                tipo = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            if (tipo == DT_DIR) {
                auto r = subcarpeta(origen / nombre, destino / nombre, ::dirfd(lista), salida.fd, nombre);
                if (!r) return r;
                copiados += *r;
            } else if (tipo == DT_REG) {
                if (const int e = archivo(::dirfd(lista), salida.fd, nombre); e != 0) {
                    return std::unexpected("Error copiando '" + (origen / nombre).string() + "' -> '" +
                                           (destino / nombre).string() + "': " + error_sistema(e));
                }
                ++copiados;
            }
        }
        return copiados;
    }

    std::expected<std::size_t, std::string> subcarpeta(const fs::path& origen, const fs::path& destino, int padre_origen,
                                                       int padre_destino, const char* nombre) {
        if (::mkdirat(padre_destino, nombre, 0777) != 0 && errno != EEXIST)
            return std::unexpected(error_creando(destino, errno));
        // An existing name that is a link is not written through.
        DescriptorCopia dir_destino{::openat(padre_destino, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (dir_destino.fd < 0) return std::unexpected(error_creando(destino, errno));
        DescriptorCopia dir_origen{::openat(padre_origen, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (dir_origen.fd < 0) return std::unexpected(error_leyendo(origen, errno));
        return carpeta(origen, destino, dir_origen.soltar(), dir_destino.soltar());
    }

    // One file: the target is replaced, never written through a link. An errno, or 0.
    static int archivo(int carpeta_origen, int carpeta_destino, const char* nombre) {
        DescriptorCopia entrada{::openat(carpeta_origen, nombre, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (entrada.fd < 0) return errno;
        struct stat st {};
        if (::fstat(entrada.fd, &st) != 0) return errno;
        if (!S_ISREG(st.st_mode)) return EINVAL;
        DescriptorCopia salida{::openat(carpeta_destino, nombre, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                   st.st_mode & 07777)};
        if (salida.fd < 0) return errno;
        if (const int e = copiar_contenido(entrada.fd, salida.fd); e != 0) return e;
        if (::close(salida.soltar()) != 0) return errno;
        return 0;
    }
};

}  // namespace

std::expected<std::size_t, std::string> copiar_directorio_recursivo(const fs::path& origen, const fs::path& destino) {
    return CopiaArbol().copiar(origen, destino);
}

namespace {

// Copies into a hidden temporary file beside `destino`, then puts it under that name:
// replacing what is there, or (sin_reemplazo) only when the name is free, which gives false.
std::expected<bool, std::string> copiar_archivo(const fs::path& origen, const fs::path& destino, bool sin_reemplazo,
                                                bool sincronizar = true) {
    mode_t modo = 0;
    int error = 0;
    DescriptorCopia entrada{abrir_origen(origen, modo, error)};
    if (entrada.fd < 0) return std::unexpected(error_sistema(error));
    const fs::path carpeta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    // A hidden name that no detection takes for the program.
    std::string temporal = (carpeta / ("." + destino.filename().string() + ".copia-XXXXXX")).string();
    DescriptorCopia salida{::mkostemp(temporal.data(), O_CLOEXEC)};
    if (salida.fd < 0) return std::unexpected(error_sistema(errno));
    auto abandonar = [&](int numero) -> std::expected<bool, std::string> {
        if (salida.fd >= 0) ::close(salida.soltar());
        ::unlink(temporal.c_str());
        return std::unexpected(error_sistema(numero));
    };
    if (::fchmod(salida.fd, modo) != 0) return abandonar(errno);
    if (const int e = copiar_contenido(entrada.fd, salida.fd); e != 0) return abandonar(e);
    if (sincronizar && ::fsync(salida.fd) != 0) return abandonar(errno);
    if (::close(salida.soltar()) != 0) return abandonar(errno);
    if (!sin_reemplazo) {
        if (::rename(temporal.c_str(), destino.c_str()) != 0) return abandonar(errno);
        return true;
    }
    // A hard link fails when the name exists, whatever stands there; the temporary name goes.
    // File systems without hard links may still rename without replacing.
    if (::link(temporal.c_str(), destino.c_str()) != 0) {
        int e = errno;
        if ((e == EPERM || e == EOPNOTSUPP) &&
            ::renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (e == EPERM || e == EOPNOTSUPP) e = errno;
        ::unlink(temporal.c_str());
        if (e == EEXIST) return false;
        return std::unexpected(error_sistema(e));
    }
    ::unlink(temporal.c_str());
    return true;
}

}  // namespace

std::expected<void, std::string> copiar_archivo_completo(const fs::path& origen, const fs::path& destino,
                                                         bool sincronizar) {
    auto r = copiar_archivo(origen, destino, false, sincronizar);
    if (!r) return std::unexpected(std::move(r.error()));
    return {};
}

std::expected<void, std::string> sincronizar_sistema_archivos(const fs::path& carpeta) {
    DescriptorCopia d{::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0 || ::syncfs(d.fd) != 0) return std::unexpected(error_sistema(errno));
    return {};
}

std::expected<bool, std::string> copiar_archivo_nuevo(const fs::path& origen, const fs::path& destino) {
    return copiar_archivo(origen, destino, true);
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
