// Copying package folders and program files, and the origin record.
#include "velto_servicios/instalacion.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <unordered_map>
#include <vector>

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
    std::string hoja = ".";
    hoja += destino.filename().string();
    hoja += ".copia-XXXXXX";
    std::string temporal = (carpeta / hoja).string();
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

namespace {

// The process's file creation mask, read without setting it (umask() sets it for every
// thread at once); none when the system does not tell.
std::optional<mode_t> mascara_creacion() {
    auto t = tabro::leer_archivo("/proc/self/status", std::size_t{1} << 16);
    if (!t) return std::nullopt;
    const std::size_t p = t->find("\nUmask:");
    if (p == std::string::npos) return std::nullopt;
    std::size_t i = p + 7;
    while (i < t->size() && ((*t)[i] == ' ' || (*t)[i] == '\t')) ++i;
    mode_t m = 0;
    std::size_t digitos = 0;
    for (; i < t->size() && (*t)[i] >= '0' && (*t)[i] <= '7'; ++i, ++digitos) m = static_cast<mode_t>(m * 8 + ((*t)[i] - '0'));
    if (digitos == 0) return std::nullopt;
    return m & 0777;
}

// Files at or above this size are read ahead as a stream and sent to the disk as soon as
// they are copied.
constexpr off_t kArchivoGrande = off_t{1} << 20;
// At most this many destination folders, and as many source folders, stand open at once:
// a longer plan goes in stretches.
constexpr std::size_t kCarpetasAbiertasCopia = 128;
// More threads than this only queue on the same folders' locks.
constexpr unsigned kMaxHilos = 4;

class CopiaElementos {
public:
    CopiaElementos(std::span<const ElementoCopia> elementos, const std::function<void(std::size_t)>& hecho)
        : elementos_(elementos), hecho_(hecho), mascara_(mascara_creacion()) {
        std::random_device azar;
        semilla_ = (static_cast<std::uint64_t>(azar()) << 32) ^ azar();
    }
    ~CopiaElementos() { cerrar_carpetas(); }
    CopiaElementos(const CopiaElementos&) = delete;
    CopiaElementos& operator=(const CopiaElementos&) = delete;

    std::expected<std::size_t, FalloCopia> copiar(const fs::path& carpeta, unsigned hilos) {
        if (elementos_.empty()) return 0;
        raiz_.fd = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (raiz_.fd < 0) return std::unexpected(FalloCopia{0, error_sistema(errno)});
        hilos_ = std::clamp(hilos == 0 ? tabro::nucleos_disponibles() : hilos, 1u, kMaxHilos);
        std::size_t copiados = 0;
        std::size_t i = 0;
        while (i < elementos_.size()) {
            // One stretch: its folders made and opened in order, then its files copied.
            std::vector<Tarea> tareas;
            std::optional<FalloCopia> fallo_carpeta;
            for (; i < elementos_.size() && (destinos_.size() + origenes_.size() < 2 * kCarpetasAbiertasCopia); ++i) {
                const ElementoCopia& e = elementos_[i];
                if (e.carpeta) {
                    if (const int err = hacer_carpeta(e.destino); err != 0) {
                        fallo_carpeta = FalloCopia{i, error_sistema(err)};
                        break;
                    }
                    continue;
                }
                tareas.push_back(preparar(i, e));
            }
            auto r = copiar_tareas(tareas);
            cerrar_carpetas();
            if (!r) return r;
            copiados += *r;
            if (fallo_carpeta) return std::unexpected(std::move(*fallo_carpeta));
        }
        return copiados;
    }

private:
    struct Tarea {
        std::size_t indice = 0;
        int carpeta_origen = -1;
        int carpeta_destino = -1;
        int error = 0;  // found while preparing: the copy fails with it
        std::string nombre_origen;
        std::string nombre;
    };

    static std::pair<std::string_view, std::string_view> partir(std::string_view ruta) {
        const std::size_t barra = ruta.rfind('/');
        if (barra == std::string_view::npos) return {{}, ruta};
        return {ruta.substr(0, barra), ruta.substr(barra + 1)};
    }

    // The open destination folder at `ruta` (relative, "" for the root), opened part by part
    // without following a link when it was not opened in this stretch. -1 and errno.
    int carpeta_destino(std::string_view ruta) {
        if (ruta.empty()) return raiz_.fd;
        if (auto it = destinos_.find(std::string(ruta)); it != destinos_.end()) return it->second;
        const auto [padre, nombre] = partir(ruta);
        const int fd_padre = carpeta_destino(padre);
        if (fd_padre < 0) return -1;
        const int fd = ::openat(fd_padre, std::string(nombre).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        destinos_.emplace(std::string(ruta), fd);
        return fd;
    }

    // An errno, or 0.
    int hacer_carpeta(std::string_view ruta) {
        const auto [padre, nombre] = partir(ruta);
        const int fd_padre = carpeta_destino(padre);
        if (fd_padre < 0) return errno;
        const std::string hoja(nombre);
        const bool hecha = ::mkdirat(fd_padre, hoja.c_str(), 0755) == 0;
        if (!hecha && errno != EEXIST) return errno;
        const int fd = ::openat(fd_padre, hoja.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A file or a link stands under the folder's name.
        if (fd < 0) return hecha ? errno : EEXIST;
        auto [it, nueva] = destinos_.try_emplace(std::string(ruta), fd);
        if (!nueva) {
            ::close(it->second);
            it->second = fd;
        }
        return 0;
    }

    int carpeta_origen(const fs::path& carpeta) {
        const std::string clave = carpeta.empty() ? std::string(".") : carpeta.native();
        if (auto it = origenes_.find(clave); it != origenes_.end()) return it->second;
        const int fd = ::open(clave.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        origenes_.emplace(clave, fd);
        return fd;
    }

    Tarea preparar(std::size_t i, const ElementoCopia& e) {
        Tarea t;
        t.indice = i;
        t.nombre_origen = e.origen.filename().string();
        const auto [padre, nombre] = partir(e.destino);
        t.nombre = std::string(nombre);
        t.carpeta_origen = carpeta_origen(e.origen.parent_path());
        if (t.carpeta_origen < 0) {
            t.error = errno;
            return t;
        }
        t.carpeta_destino = carpeta_destino(padre);
        if (t.carpeta_destino < 0) t.error = errno;
        return t;
    }

    void cerrar_carpetas() {
        for (auto& [ruta, fd] : destinos_) ::close(fd);
        for (auto& [ruta, fd] : origenes_) ::close(fd);
        destinos_.clear();
        origenes_.clear();
    }

    // Hands out a stretch's files so that each thread works in a folder of its own while
    // one is left: creating and renaming in a folder wait for that folder's lock. Within a
    // folder the files go in order; a thread leaves a folder only when it has no file left.
    class Reparto {
    public:
        static constexpr std::size_t kNinguno = static_cast<std::size_t>(-1);

        explicit Reparto(const std::vector<Tarea>& tareas) {
            for (std::size_t k = 0; k < tareas.size(); ++k) {
                if (k == 0 || tareas[k].carpeta_destino != tareas[k - 1].carpeta_destino) grupos_.push_back({k, k, k});
                grupos_.back().fin = k + 1;
            }
        }

        // The next file for a thread that was in `grupo` (updated), none past `limite`;
        // kNinguno when none is left.
        std::size_t tomar(std::size_t& grupo, std::size_t limite) {
            const std::lock_guard<std::mutex> cierre(mutex_);
            if (grupo != kNinguno) {
                Grupo& g = grupos_[grupo];
                if (g.siguiente < g.fin && g.siguiente <= limite) return g.siguiente++;
                --g.dentro;
                grupo = kNinguno;
            }
            while (primero_ < grupos_.size() && grupos_[primero_].siguiente >= grupos_[primero_].fin) ++primero_;
            std::size_t elegido = kNinguno;
            for (std::size_t k = primero_; k < grupos_.size(); ++k) {
                const Grupo& g = grupos_[k];
                if (g.siguiente >= g.fin || g.siguiente > limite) continue;
                if (g.dentro == 0) {
                    elegido = k;
                    break;
                }
                if (elegido == kNinguno) elegido = k;  // every folder left has a thread: share the first
            }
            if (elegido == kNinguno) return kNinguno;
            grupo = elegido;
            ++grupos_[elegido].dentro;
            return grupos_[elegido].siguiente++;
        }

    private:
        struct Grupo {
            std::size_t inicio, fin, siguiente;
            unsigned dentro = 0;
        };
        std::mutex mutex_;
        std::vector<Grupo> grupos_;
        std::size_t primero_ = 0;
    };

    // The stretch's files on the threads; `hecho` on this one, in order.
    std::expected<std::size_t, FalloCopia> copiar_tareas(const std::vector<Tarea>& tareas) {
        const std::size_t n = tareas.size();
        if (n == 0) return 0;
        // 0 pending, -1 in place, an errno when it failed.
        auto estado = std::make_unique<std::atomic<int>[]>(n);
        // The first file that failed: no file after it is started, every one before it is.
        std::atomic<std::size_t> primer_fallo{Reparto::kNinguno};
        Reparto reparto(tareas);
        std::size_t avisados = 0;
        auto avisar = [&] {
            for (; avisados < n && estado[avisados].load(std::memory_order_acquire) == -1; ++avisados)
                if (hecho_) hecho_(tareas[avisados].indice);
        };
        const auto piezas = static_cast<std::size_t>(std::min<std::size_t>(hilos_, n));
        auto r = tabro::en_paralelo(piezas, [&](std::size_t pieza) {
            std::size_t grupo = Reparto::kNinguno;
            while (true) {
                const std::size_t k = reparto.tomar(grupo, primer_fallo.load(std::memory_order_acquire));
                if (k == Reparto::kNinguno) break;
                const int err = copiar_archivo(tareas[k]);
                estado[k].store(err == 0 ? -1 : err, std::memory_order_release);
                if (err != 0) {
                    std::size_t previo = primer_fallo.load();
                    while (k < previo && !primer_fallo.compare_exchange_weak(previo, k)) {
                    }
                }
                if (pieza == 0) avisar();
            }
        });
        if (!r) return std::unexpected(FalloCopia{tareas[0].indice, r.error()});
        avisar();
        if (avisados < n) {
            const int err = estado[avisados].load();
            return std::unexpected(FalloCopia{tareas[avisados].indice, error_sistema(err > 0 ? err : EIO)});
        }
        return n;
    }

    std::string nombre_temporal(const std::string& nombre, std::uint64_t intento) const {
        static constexpr char kLetras[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::uint64_t v = (semilla_ + intento) * 0x9E3779B97F4A7C15ULL;
        std::string r = ".";
        r += nombre;
        r += ".copia-";
        for (int k = 0; k < 6; ++k, v /= 62) r.push_back(kLetras[v % 62]);
        return r;
    }

    // An errno, or 0.
    int copiar_archivo(const Tarea& t) {
        if (t.error != 0) return t.error;
        DescriptorCopia entrada{::openat(t.carpeta_origen, t.nombre_origen.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (entrada.fd < 0) return errno;
        struct stat st {};
        if (::fstat(entrada.fd, &st) != 0) return errno;
        if (!S_ISREG(st.st_mode)) return EINVAL;
        const mode_t modo = st.st_mode & 07777;
        std::string temporal;
        DescriptorCopia salida;
        for (unsigned intento = 0; intento < 100 && salida.fd < 0; ++intento) {
            temporal = nombre_temporal(t.nombre, contador_.fetch_add(1, std::memory_order_relaxed));
            salida.fd = ::openat(t.carpeta_destino, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
            if (salida.fd < 0 && errno != EEXIST) return errno;
        }
        if (salida.fd < 0) return EEXIST;
        auto abandonar = [&](int numero) {
            if (salida.fd >= 0) ::close(salida.soltar());
            ::unlinkat(t.carpeta_destino, temporal.c_str(), 0);
            return numero;
        };
        // The mask took bits away (or is unknown): the exact permissions are put back.
        if ((!mascara_ || (modo & *mascara_) != 0) && ::fchmod(salida.fd, modo) != 0) return abandonar(errno);
        if (const int e = copiar_bytes(entrada.fd, salida.fd, st.st_size); e != 0) return abandonar(e);
        // A big file starts on its way to the disk now, while the others are copied; the
        // caller's flush then waits for less. A small one is left to that flush, which
        // writes it from outside the threads here.
        if (st.st_size >= kArchivoGrande) (void)::sync_file_range(salida.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (::close(salida.soltar()) != 0) return abandonar(errno);
        if (::renameat(t.carpeta_destino, temporal.c_str(), t.carpeta_destino, t.nombre.c_str()) != 0)
            return abandonar(errno);
        return 0;
    }

    // `tamano` bytes of `origen` (until its end when fstat said 0): shared blocks where the
    // file systems clone, else copied in the kernel, else through a buffer. An errno, or 0.
    int copiar_bytes(int origen, int destino, off_t tamano) {
        if (clonar_.load(std::memory_order_relaxed) && tamano > 0) {
            if (::ioctl(destino, FICLONE, origen) == 0) return 0;
            // Not on these file systems: no other file of the copy tries again.
            if (errno == EOPNOTSUPP || errno == EXDEV || errno == EINVAL || errno == ENOTTY || errno == ENOSYS ||
                errno == EBADF || errno == EPERM)
                clonar_.store(false, std::memory_order_relaxed);
        }
        if (tamano >= kArchivoGrande) (void)::posix_fadvise(origen, 0, 0, POSIX_FADV_SEQUENTIAL);
        off_t copiados = 0;
        while (tamano == 0 || copiados < tamano) {
            const ssize_t n = ::copy_file_range(origen, nullptr, destino, nullptr, std::size_t{1} << 30, 0);
            if (n == 0) return 0;
            if (n > 0) {
                copiados += n;
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
            // Not in the kernel: the rest through a buffer, from where it stands.
            return copiar_contenido(origen, destino);
        }
        return 0;
    }

    std::span<const ElementoCopia> elementos_;
    const std::function<void(std::size_t)>& hecho_;
    std::optional<mode_t> mascara_;
    std::uint64_t semilla_ = 0;
    std::atomic<std::uint64_t> contador_{0};
    std::atomic<bool> clonar_{true};
    unsigned hilos_ = 1;
    DescriptorCopia raiz_;
    std::unordered_map<std::string, int> destinos_;
    std::unordered_map<std::string, int> origenes_;
};

}  // namespace

std::expected<std::size_t, FalloCopia> copiar_elementos(const fs::path& carpeta, std::span<const ElementoCopia> elementos,
                                                        const std::function<void(std::size_t)>& hecho, unsigned hilos) {
    return CopiaElementos(elementos, hecho).copiar(carpeta, hilos);
}

std::expected<void, std::string> sincronizar_sistema_archivos(const fs::path& carpeta) {
    DescriptorCopia d{::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0 || ::syncfs(d.fd) != 0) return std::unexpected(error_sistema(errno));
    return {};
}

namespace {

// ".<name>.lote-<pid>-<n>" beside the target; created exclusively, so a clash only retries.
fs::path nombre_temporal_lote(const fs::path& ruta) {
    static std::atomic<unsigned long> contador{0};
    std::string nombre = ".";
    nombre += ruta.filename().string();
    nombre += ".lote-";
    nombre += std::to_string(::getpid());
    nombre += '-';
    nombre += std::to_string(contador.fetch_add(1));
    return ruta.parent_path() / nombre;
}

bool escribir_bytes_todos(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

LoteArchivos::~LoteArchivos() { abandonar(); }

void LoteArchivos::anotar_sistema(unsigned long dispositivo, const fs::path& carpeta) {
    if (std::ranges::none_of(sistemas_, [&](const Sistema& s) { return s.dispositivo == dispositivo; }))
        sistemas_.push_back({dispositivo, carpeta});
}

std::expected<void, std::string> LoteArchivos::agregar(const fs::path& ruta_pedida, std::string_view bytes,
                                                       std::optional<unsigned> modo) {
    // A link is followed so that the file it names is replaced, not the link.
    fs::path ruta = ruta_pedida;
    std::error_code ec;
    if (fs::is_symlink(ruta, ec)) {
        auto destino = fs::weakly_canonical(ruta, ec);
        if (!ec) ruta = destino;
    }
    struct stat previo {};
    const bool habia = ::stat(ruta.c_str(), &previo) == 0;
    fs::path temporal;
    DescriptorCopia fd;
    for (unsigned intento = 0; intento < 100 && fd.fd < 0; ++intento) {
        temporal = nombre_temporal_lote(ruta);
        fd.fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd.fd < 0 && errno != EEXIST) return std::unexpected(error_sistema(errno));
    }
    if (fd.fd < 0) return std::unexpected(error_sistema(EEXIST));
    auto abandonar_este = [&](int numero) -> std::expected<void, std::string> {
        ::close(fd.soltar());
        ::unlink(temporal.c_str());
        return std::unexpected(error_sistema(numero));
    };
    if (modo || habia) {
        if (::fchmod(fd.fd, modo ? static_cast<mode_t>(*modo) : previo.st_mode & 07777) != 0) return abandonar_este(errno);
    }
    if (!escribir_bytes_todos(fd.fd, bytes)) return abandonar_este(errno);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return abandonar_este(errno);
    if (::close(fd.soltar()) != 0) {
        const int e = errno;
        ::unlink(temporal.c_str());
        return std::unexpected(error_sistema(e));
    }
    try {
        archivos_.push_back({ruta, temporal, false});
        anotar_sistema(st.st_dev, temporal.parent_path());
    } catch (...) {
        ::unlink(temporal.c_str());
        throw;
    }
    return {};
}

std::expected<void, std::string> LoteArchivos::sincronizar_tambien(const fs::path& carpeta) {
    struct stat st {};
    if (::stat(carpeta.c_str(), &st) != 0) return std::unexpected(error_sistema(errno));
    anotar_sistema(st.st_dev, carpeta);
    return {};
}

std::expected<void, LoteArchivos::Fallo> LoteArchivos::confirmar() {
    // Every byte on disk before any name changes.
    for (const Sistema& s : sistemas_) {
        if (auto r = sincronizar_sistema_archivos(s.carpeta); !r) return std::unexpected(Fallo{std::nullopt, s.carpeta, r.error()});
    }
    std::vector<fs::path> carpetas;
    for (std::size_t i = 0; i < archivos_.size(); ++i) {
        Archivo& a = archivos_[i];
        if (a.puesto) continue;
        if (::rename(a.temporal.c_str(), a.destino.c_str()) != 0) {
            Fallo fallo{i, a.destino, error_sistema(errno)};
            abandonar();
            return std::unexpected(std::move(fallo));
        }
        a.puesto = true;
        fs::path carpeta = a.temporal.parent_path();
        if (std::ranges::find(carpetas, carpeta) == carpetas.end()) carpetas.push_back(std::move(carpeta));
    }
    // The renames themselves reach the disk with their folders.
    for (const fs::path& c : carpetas) {
        DescriptorCopia d{::open(c.empty() ? "." : c.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (d.fd >= 0) (void)::fsync(d.fd);
    }
    archivos_.clear();
    sistemas_.clear();
    return {};
}

void LoteArchivos::abandonar() {
    for (const Archivo& a : archivos_)
        if (!a.puesto) ::unlink(a.temporal.c_str());
    archivos_.clear();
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
