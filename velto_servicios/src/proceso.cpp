// Running another program to completion and reading what it writes: argument vector, input
// text, bounded output, time limit, its own process group. The file dialogs, crontab,
// OCR and the desktop databases all start their children here.
#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velto {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

namespace {

// Between SIGTERM and SIGKILL when a child is ended.
constexpr auto kGraciaTerminar = std::chrono::seconds(1);

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        if (this != &otro) {
            cerrar();
            fd_ = std::exchange(otro.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { cerrar(); }

    int fd() const noexcept { return fd_; }
    bool abierto() const noexcept { return fd_ >= 0; }
    void cerrar() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Tubo {
    Descriptor lectura;
    Descriptor escritura;
};

// Both ends close-on-exec from the start: a program another thread starts meanwhile must
// not inherit them (an inherited write end would keep the reads here waiting for that
// program to end too). The child's own copies, made by dup2, stay open across its exec.
std::expected<Tubo, int> crear_tubo() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
    return Tubo{Descriptor(fds[0]), Descriptor(fds[1])};
}

void sin_bloqueo(const Descriptor& d) { fcntl(d.fd(), F_SETFL, fcntl(d.fd(), F_GETFL) | O_NONBLOCK); }

enum class Lectura : unsigned char { Datos, Nada, Fin };

// Standard output or error as it arrives: kept up to the limit, the rest read and dropped
// so the child never blocks on a full pipe.
struct Lector {
    Descriptor tubo;
    std::string* destino = nullptr;
    bool* truncado = nullptr;
    std::size_t limite = 0;

    // One read of what is there; the pipe is closed at its end.
    Lectura leer() {
        char buf[16384];
        const ssize_t n = ::read(tubo.fd(), buf, sizeof buf);
        if (n > 0) {
            const auto leidos = static_cast<std::size_t>(n);
            const std::size_t cabe = std::min(leidos, limite - std::min(limite, destino->size()));
            destino->append(buf, cabe);
            if (cabe < leidos) *truncado = true;
            return Lectura::Datos;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Lectura::Nada;
        tubo.cerrar();
        return Lectura::Fin;
    }
};

// SIGPIPE blocked on this thread while it writes the child's input, so a child that stops
// reading gives EPIPE here instead of ending the program.
class SinSigpipe {
public:
    SinSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &anterior_);
    }
    ~SinSigpipe() { pthread_sigmask(SIG_SETMASK, &anterior_, nullptr); }
    SinSigpipe(const SinSigpipe&) = delete;
    SinSigpipe& operator=(const SinSigpipe&) = delete;

    // Takes the SIGPIPE an EPIPE left pending, so it is not delivered once unblocked.
    void descartar() {
        timespec cero{};
        while (sigtimedwait(&pipe_, nullptr, &cero) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t pipe_{};
    sigset_t anterior_{};
};

std::string error_inicio(const fs::path& programa, int numero) {
    return "No se pudo iniciar '" + programa.string() + "': " + tabro::texto_error_sistema(numero);
}

}  // namespace

std::optional<fs::path> buscar_programa(std::string_view nombre) {
    if (nombre.empty() || nombre.find('/') != std::string_view::npos) return std::nullopt;
    const char* ruta = std::getenv("PATH");
    if (ruta == nullptr) return std::nullopt;
    std::string_view resto(ruta);
    while (true) {
        const std::size_t fin = resto.find(':');
        const std::string_view carpeta = resto.substr(0, fin);
        // Empty and relative entries stand for the working folder, which is never searched.
        if (!carpeta.empty() && carpeta.front() == '/') {
            fs::path p = fs::path(std::string(carpeta)) / std::string(nombre);
            struct stat st {};
            if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0) return p;
        }
        if (fin == std::string_view::npos) break;
        resto.remove_prefix(fin + 1);
    }
    return std::nullopt;
}

std::expected<ResultadoProceso, std::string> ejecutar_proceso(const PeticionProceso& peticion,
                                                              std::stop_token parada) {
    const std::string nombre = peticion.programa.string();
    fs::path ejecutable = peticion.programa;
    if (nombre.find('/') == std::string::npos) {
        auto encontrado = buscar_programa(nombre);
        if (!encontrado) return std::unexpected(error_inicio(peticion.programa, ENOENT));
        ejecutable = std::move(*encontrado);
    }

    auto salida = crear_tubo();
    auto errores = crear_tubo();
    std::expected<Tubo, int> entrada = Tubo{};
    if (peticion.entrada) entrada = crear_tubo();
    for (const auto* t : {&salida, &errores, &entrada}) {
        if (!*t) return std::unexpected(error_inicio(peticion.programa, t->error()));
    }

    std::vector<char*> argv;
    argv.reserve(peticion.argumentos.size() + 2);
    argv.push_back(const_cast<char*>(nombre.c_str()));
    for (const std::string& a : peticion.argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    if (peticion.entrada) {
        posix_spawn_file_actions_adddup2(&acciones, entrada->lectura.fd(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&acciones, salida->escritura.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acciones, errores->escritura.fd(), STDERR_FILENO);
    // Its own process group, so ending it ends what it started; signals as a fresh program
    // expects them, whatever this thread blocks or the program ignores.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&atributos, 0);
    sigset_t vacio;
    sigemptyset(&vacio);
    posix_spawnattr_setsigmask(&atributos, &vacio);
    sigset_t por_defecto;
    sigemptyset(&por_defecto);
    sigaddset(&por_defecto, SIGPIPE);
    posix_spawnattr_setsigdefault(&atributos, &por_defecto);

    // The caller's environment, with the request's variables in place of their namesakes.
    std::vector<char*> entorno;
    if (!peticion.entorno.empty()) {
        const auto nombre_de = [](std::string_view v) { return v.substr(0, v.find('=')); };
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view nombre_var = nombre_de(*e);
            if (std::none_of(peticion.entorno.begin(), peticion.entorno.end(),
                             [&](const std::string& v) { return nombre_de(v) == nombre_var; }))
                entorno.push_back(*e);
        }
        for (const std::string& v : peticion.entorno) entorno.push_back(const_cast<char*>(v.c_str()));
        entorno.push_back(nullptr);
    }

    pid_t pid = 0;
    const int error = posix_spawn(&pid, ejecutable.c_str(), &acciones, &atributos, argv.data(),
                                  entorno.empty() ? environ : entorno.data());
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    salida->escritura.cerrar();
    errores->escritura.cerrar();
    entrada->lectura.cerrar();
    if (error != 0) return std::unexpected(error_inicio(peticion.programa, error));

    ResultadoProceso r;
    Lector lectores[] = {
        {std::move(salida->lectura), &r.salida, &r.salida_truncada, peticion.limite_salida},
        {std::move(errores->lectura), &r.errores, &r.errores_truncados, peticion.limite_salida},
    };
    for (const Lector& l : lectores) sin_bloqueo(l.tubo);
    Descriptor escritura = std::move(entrada->escritura);
    std::string_view pendiente = peticion.entrada ? std::string_view(*peticion.entrada) : std::string_view();
    if (escritura.abierto()) {
        sin_bloqueo(escritura);
        if (pendiente.empty()) escritura.cerrar();
    }
    SinSigpipe sin_sigpipe;

    const Reloj::time_point inicio = Reloj::now();
    std::optional<Reloj::time_point> vence;
    if (peticion.tiempo_limite) vence = inicio + *peticion.tiempo_limite;
    std::optional<Reloj::time_point> matar_en;  // set once SIGTERM went
    bool matado = false;
    int estado = 0;
    bool recogido = false;
    while (true) {
        const pid_t w = waitpid(pid, &estado, WNOHANG);
        if (w == pid) {
            recogido = true;
            break;
        }
        // Reaped by someone else: its exit code is lost.
        if (w < 0 && errno != EINTR) break;
        const Reloj::time_point ahora = Reloj::now();
        if (!matar_en) {
            if (parada.stop_requested()) {
                r.detenido = true;
            } else if (vence && ahora >= *vence) {
                r.tiempo_agotado = true;
            }
            if (r.detenido || r.tiempo_agotado) {
                // Not reaped yet, so the group's id is still this child's.
                kill(-pid, SIGTERM);
                matar_en = ahora + kGraciaTerminar;
                escritura.cerrar();
            }
        } else if (!matado && ahora >= *matar_en) {
            kill(-pid, SIGKILL);
            matado = true;
        }

        pollfd fds[3];
        nfds_t n = 0;
        for (const Lector& l : lectores) {
            if (l.tubo.abierto()) fds[n++] = pollfd{l.tubo.fd(), POLLIN, 0};
        }
        const bool escribiendo = escritura.abierto();
        if (escribiendo) fds[n++] = pollfd{escritura.fd(), POLLOUT, 0};
        // With pipes open the child's exit usually shows as their end and wakes the poll;
        // with all closed only the short wait does.
        auto espera = n > 0 ? std::chrono::milliseconds(50) : std::chrono::milliseconds(5);
        if (vence && !matar_en) {
            const auto falta = std::chrono::ceil<std::chrono::milliseconds>(*vence - ahora);
            espera = std::clamp(falta, std::chrono::milliseconds(0), espera);
        }
        if (poll(fds, n, static_cast<int>(espera.count())) <= 0) continue;
        nfds_t i = 0;
        for (Lector& l : lectores) {
            if (!l.tubo.abierto()) continue;
            if (fds[i].revents != 0) l.leer();
            ++i;
        }
        if (escribiendo && fds[i].revents != 0) {
            const ssize_t escritos = ::write(escritura.fd(), pendiente.data(), pendiente.size());
            if (escritos > 0) {
                pendiente.remove_prefix(static_cast<std::size_t>(escritos));
                if (pendiente.empty()) escritura.cerrar();
            } else if (escritos < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                // The child stopped reading: the rest of its input is dropped.
                if (errno == EPIPE) sin_sigpipe.descartar();
                escritura.cerrar();
            }
        }
    }

    // The child is gone, so all it wrote is in the pipes already; what a program it left
    // behind still writes is not waited for. Reads are bounded by the pipes' capacity.
    for (Lector& l : lectores) {
        for (int i = 0; i < 64 && l.tubo.abierto(); ++i) {
            if (l.leer() != Lectura::Datos) break;
        }
    }
    if (recogido && WIFEXITED(estado)) {
        r.codigo = WEXITSTATUS(estado);
    } else if (recogido && WIFSIGNALED(estado)) {
        r.senal = WTERMSIG(estado);
    }
    return r;
}

}  // namespace velto
