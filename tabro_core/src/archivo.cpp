// Whole-file reads and atomic writes through a temporary file in the same folder.
#include "tabro_core/archivo.hpp"

#include "comunes.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tabro {

namespace {

// Reads whole files into memory and replaces files so that the target name holds either the old
// content or the complete new one. escribir_archivo_atomico creates a temporary beside the target,
// lets a producer write to it through SalidaArchivo, then flushes, syncs, closes and renames it,
// in that order. SalidaArchivo gathers small writes in a buffer and keeps its first error, after
// which it refuses further writes. System error numbers become ErrorTabla messages through
// texto_error_sistema.
constexpr std::size_t kBufer = 1 << 16;
constexpr std::size_t kTramoDisco = 8 << 20;

ErrorTabla error_io(int numero) { return ErrorTabla::io(texto_error_sistema(numero)); }

using detalle::decimal;

// ".<name>.tmp-<pid>-<n>" beside the target; created exclusively, so a clash only retries.
std::filesystem::path nombre_temporal(const std::filesystem::path& ruta, unsigned intento) {
    // The counter is shared by the threads of the process, so simultaneous writes to one target
    // take different numbers, and the process id separates programs.
    static std::atomic<unsigned> contador{0};
    std::string nombre = ".";
    nombre.append(ruta.filename().string());
    nombre.append(".tmp-");
    nombre.append(decimal(static_cast<std::size_t>(::getpid())));
    nombre.push_back('-');
    nombre.append(decimal(contador.fetch_add(1) + intento));
    return ruta.parent_path() / nombre;
}

// A write may take only part of the bytes, so it goes on from where the last one stopped. `err` is
// set only on failure.
bool escribir_todo(int fd, const char* p, std::size_t n, int& err) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

// Lets the atomic write build the output, flush it after the producer ends and read its stored
// error.
struct SalidaArchivoAcceso {
    static SalidaArchivo crear(int fd) { return SalidaArchivo(fd); }
    static bool vaciar(SalidaArchivo& s) { return s.vaciar(); }
    static int error(const SalidaArchivo& s) { return s.errno_; }
};

namespace {

struct ErrorConocido {
    int numero;
    std::string_view texto;
};

// The suite's own words for the errors a user meets; the system's text follows as detail.
constexpr ErrorConocido kErroresSistema[] = {
    {EPERM, "Operación no permitida"},
    {ENOENT, "No existe el archivo o la carpeta"},
    {ESRCH, "No existe el proceso"},
    {EINTR, "Llamada al sistema interrumpida"},
    {EIO, "Fallo de lectura o escritura en el dispositivo"},
    {ENXIO, "No existe el dispositivo o la dirección"},
    {E2BIG, "Lista de argumentos demasiado larga"},
    {ENOEXEC, "El archivo no es un programa ejecutable"},
    {EBADF, "Descriptor de archivo no válido"},
    {ECHILD, "No hay procesos hijos"},
    {EAGAIN, "Recurso no disponible por ahora"},
    {ENOMEM, "Memoria insuficiente"},
    {EACCES, "Permiso denegado"},
    {EFAULT, "Dirección no válida"},
    {EBUSY, "El dispositivo o recurso está ocupado"},
    {EEXIST, "El archivo ya existe"},
    {EXDEV, "No se puede enlazar entre dispositivos distintos"},
    {ENODEV, "No existe el dispositivo"},
    {ENOTDIR, "No es una carpeta"},
    {EISDIR, "Es una carpeta"},
    {EINVAL, "Argumento no válido"},
    {ENFILE, "Demasiados archivos abiertos en el sistema"},
    {EMFILE, "Demasiados archivos abiertos"},
    {ETXTBSY, "El archivo del programa está en uso"},
    {EFBIG, "El archivo es demasiado grande"},
    {ENOSPC, "No queda espacio en el dispositivo"},
    {ESPIPE, "Posicionamiento no válido"},
    {EROFS, "Sistema de archivos de solo lectura"},
    {EMLINK, "Demasiados enlaces"},
    {EPIPE, "Tubería rota"},
    {ENAMETOOLONG, "Nombre de archivo demasiado largo"},
    {ENOTEMPTY, "La carpeta no está vacía"},
    {ELOOP, "Demasiados niveles de enlaces simbólicos"},
    {EOVERFLOW, "Valor demasiado grande para su tipo"},
    {ENOTSUP, "Operación no admitida"},
    {EADDRINUSE, "La dirección ya está en uso"},
    {ENETUNREACH, "La red no es accesible"},
    {ECONNRESET, "El otro extremo reinició la conexión"},
    {ETIMEDOUT, "Se agotó el tiempo de conexión"},
    {ECONNREFUSED, "Conexión rechazada"},
    {EHOSTUNREACH, "No hay ruta hasta el equipo"},
    {ESTALE, "Referencia de archivo caducada"},
    {EDQUOT, "Cuota de disco superada"},
};

}  // namespace

// A number missing from the table gets the generic words, still followed by the system's message
// and the number, as in "(..., os error 2)" for ENOENT.
std::string texto_error_sistema(int numero) {
    std::string_view propio = "Error del sistema";
    for (const ErrorConocido& e : kErroresSistema) {
        if (e.numero == numero) {
            propio = e.texto;
            break;
        }
    }
    std::string s(propio);
    s += " (";
    s += std::system_category().message(numero);
    s += ", os error ";
    // An int of 32 bits needs at most 11 characters with its sign, so the conversion cannot run
    // out of room.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, numero);
    s.append(buf, r.ptr);
    s += ')';
    return s;
}

std::string error_de_lectura(const ErrorTabla& error, const std::filesystem::path& ruta) {
    std::error_code ec;
    // Missing means that the check itself worked and found nothing; a failed check, such as a
    // folder that cannot be searched, does not count.
    const bool falta = !std::filesystem::exists(ruta, ec) && !ec;
    if (error.tipo != ErrorTabla::Tipo::Io && !falta) return error.mensaje();
    const std::string nombre = ruta_como_texto(ruta);
    // A detail that already names the file is left alone, so the path is not shown twice.
    if (error.detalle.find(nombre) != std::string::npos) return error.mensaje();
    // An error of another kind reaches this point only when the file is missing, and that absence
    // is reported in its place.
    const std::string detalle = error.tipo == ErrorTabla::Tipo::Io ? error.detalle : texto_error_sistema(ENOENT);
    return ErrorTabla::io("'" + nombre + "': " + detalle).mensaje();
}

// The pending bytes are dropped only once they are all written. A failure stays in errno_, so
// every later call returns false as well.
bool SalidaArchivo::vaciar() {
    if (errno_ != 0) return false;
    if (!escribir_todo(fd_, pendiente_.data(), pendiente_.size(), errno_)) return false;
    anotar(pendiente_.size());
    pendiente_.clear();
    return true;
}

// Starts the disk writes of what is already written while the rest is produced, so that
// the final fsync of a big file has little left to do.
void SalidaArchivo::anotar(std::size_t n) {
    escritos_ += n;
    // Only the stretch not yet sent is passed on, once it reaches 8 MiB. The result is ignored
    // because this is just a head start: the final fsync is what reports whether the data reached
    // the disk.
    if (escritos_ - enviados_ >= kTramoDisco) {
        (void)::sync_file_range(fd_, static_cast<off_t>(enviados_), static_cast<off_t>(escritos_ - enviados_),
                                SYNC_FILE_RANGE_WRITE);
        enviados_ = escritos_;
    }
}

bool SalidaArchivo::escribir(std::string_view bytes) {
    if (errno_ != 0) return false;
    // With 60,000 bytes pending, 5,000 more fit in the 65,536 of the buffer; 10,000 more would
    // flush it first and then wait in it alone.
    if (pendiente_.size() + bytes.size() <= kBufer) {
        pendiente_ += bytes;
        return true;
    }
    // What is pending must go out before a large piece is written directly, or the bytes would
    // land out of order.
    if (!vaciar()) return false;
    if (bytes.size() >= kBufer) {
        if (!escribir_todo(fd_, bytes.data(), bytes.size(), errno_)) return false;
        anotar(bytes.size());
        return true;
    }
    pendiente_ += bytes;
    return true;
}

std::expected<void, ErrorTabla> escribir_archivo_atomico(const std::filesystem::path& ruta_pedida,
                                                         const ProductorArchivo& producir) {
    // A link is followed so that the file it names is replaced, not the link.
    std::filesystem::path ruta = ruta_pedida;
    std::error_code ec;
    if (std::filesystem::is_symlink(ruta, ec)) {
        auto destino = std::filesystem::weakly_canonical(ruta, ec);
        if (!ec) ruta = destino;
    }
    struct stat previo {};
    bool habia = ::stat(ruta.c_str(), &previo) == 0;

    std::filesystem::path temporal;
    int fd = -1;
    // Only a name already taken leads to another try, up to 100; any other error, such as a folder
    // without permission, ends at once.
    for (unsigned intento = 0; intento < 100 && fd < 0; ++intento) {
        temporal = nombre_temporal(ruta, intento);
        fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return std::unexpected(error_io(errno));
    }
    if (fd < 0) return std::unexpected(error_io(EEXIST));

    // Every failure from here up to the rename goes through this, which removes the temporary and
    // leaves the target untouched.
    auto abandonar = [&](ErrorTabla e) -> std::expected<void, ErrorTabla> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporal.c_str());
        return std::unexpected(std::move(e));
    };

    // The replacement takes the permission bits of the file it replaces. The mask drops the file
    // type, and fchmod is used because the mode given to open is cut by the process's umask.
    if (habia) (void)::fchmod(fd, previo.st_mode & 07777);
    SalidaArchivo salida = SalidaArchivoAcceso::crear(fd);
    auto r = producir(salida);
    if (!r) return abandonar(std::move(r.error()));
    // Also catches a write that failed inside a producer that ignored it, since the stored error
    // makes this flush fail.
    if (!SalidaArchivoAcceso::vaciar(salida)) return abandonar(error_io(SalidaArchivoAcceso::error(salida)));
    // The content must be on disk before the rename; otherwise a power cut could leave the
    // target's name on an incomplete file.
    if (::fsync(fd) != 0) return abandonar(error_io(errno));
    int cerrado = ::close(fd);
    // Tells abandonar that the descriptor is gone: closing the number again could close a file
    // another thread has just opened.
    fd = -1;
    if (cerrado != 0) return abandonar(error_io(errno));
    if (::rename(temporal.c_str(), ruta.c_str()) != 0) return abandonar(error_io(errno));
    // The rename itself reaches the disk with the folder.
    std::string carpeta = ruta.has_parent_path() ? ruta.parent_path().string() : std::string(".");
    // The target is already replaced by now, so a folder that cannot be opened or synced does not
    // turn the write into a failure.
    int dfd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::expected<void, ErrorTabla> escribir_archivo_atomico(const std::filesystem::path& ruta,
                                                         std::string_view bytes) {
    return escribir_archivo_atomico(ruta, [bytes](SalidaArchivo& s) -> std::expected<void, ErrorTabla> {
        // The result can be ignored: the flush after the producer returns the stored error.
        s.escribir(bytes);
        return {};
    });
}

std::expected<void, ErrorTabla> crear_carpetas_padre(const std::filesystem::path& ruta) {
    std::filesystem::path padre = ruta.parent_path();
    // A bare file name has no parent to create, and create_directories would fail on an empty
    // path.
    if (padre.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(padre, ec);
    if (ec) return std::unexpected(error_io(ec.value()));
    return {};
}

std::expected<std::string, ErrorTabla> leer_archivo(const std::filesystem::path& ruta, std::size_t limite) {
    int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(error_io(errno));
    std::string datos;
    struct stat st {};
    // The announced size is only a hint: the file may change while it is read.
    std::size_t capacidad = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kBufer;
    // One byte past the limit tells a file of exactly `limite` bytes from a longer one.
    const std::size_t tope = limite == SIZE_MAX ? SIZE_MAX : limite + 1;
    capacidad = std::min(capacidad, tope);
    std::size_t usado = 0;
    for (;;) {
        // Grows only when full, doubling up to `tope`. The extra byte over the announced size
        // leaves room for the read that finds the end: a file of 100 bytes gets 101, so the second
        // read returns 0 without growing.
        if (usado == datos.size()) datos.resize(std::min(std::max(capacidad, datos.size() * 2), tope));
        ssize_t n = ::read(fd, datos.data() + usado, datos.size() - usado);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return std::unexpected(error_io(e));
        }
        if (n == 0) break;
        usado += static_cast<std::size_t>(n);
        // With a limit of 10 the buffer stops at 11 bytes: a file of 10 ends normally, while an
        // eleventh byte is refused here before the rest is read.
        if (usado > limite) {
            ::close(fd);
            return std::unexpected(ErrorTabla::io("file is larger than " + std::to_string(limite) + " bytes"));
        }
    }
    ::close(fd);
    // Cuts off the unused tail of the buffer, so the text holds just the bytes read.
    datos.resize(usado);
    return datos;
}

std::expected<std::string, ErrorTabla> leer_archivo_utf8(const std::filesystem::path& ruta, std::size_t limite) {
    auto datos = leer_archivo(ruta, limite);
    // A read error passes through unchanged; only content that was read is checked.
    if (datos && !utf8_valido(*datos)) return std::unexpected(ErrorTabla::io("stream did not contain valid UTF-8"));
    return datos;
}

}  // namespace tabro
