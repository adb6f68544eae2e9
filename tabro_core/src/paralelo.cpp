// Pieces side by side; see paralelo.hpp.
#include "tabro_core/paralelo.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace tabro {

namespace detalle {

namespace {

std::optional<std::uint64_t> entero(std::string_view texto) {
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) texto.remove_suffix(1);
    std::uint64_t v = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
    return v;
}

// The cores a quota of `cuota` microseconds every `periodo` allows, rounded up.
std::optional<unsigned> nucleos_de_cuota(std::uint64_t cuota, std::uint64_t periodo) {
    if (periodo == 0 || cuota == 0) return std::nullopt;
    const std::uint64_t n = cuota / periodo + (cuota % periodo != 0);
    return static_cast<unsigned>(std::min<std::uint64_t>(n, std::numeric_limits<unsigned>::max()));
}

// The whole text of a small file (a control group's setting), none when it cannot be opened.
// Plain reads: counting the cores is the first thing many a process does, and a stream
// would first bring in the library's stream and locale code.
std::optional<std::string> leer_texto(const std::string& ruta) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string texto;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texto.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return texto;
}

std::optional<unsigned> menor(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The quota of the group at `grupo` below each of `montajes` and of every group above it:
// a group is held by its ancestors' quotas too. `leer` receives each group's folder with a
// final separator.
template <class Leer>
std::optional<unsigned> cuota_por_grupos(std::initializer_list<std::string_view> montajes, std::string_view grupo,
                                         const Leer& leer) {
    // The group's components, empty ones (repeated or final separators) left out.
    std::vector<std::string_view> partes;
    for (std::size_t i = 0; i < grupo.size();) {
        const std::size_t j = std::min(grupo.find('/', i), grupo.size());
        if (j > i) partes.push_back(grupo.substr(i, j - i));
        i = j + 1;
    }
    std::optional<unsigned> n;
    std::string carpeta;
    for (std::size_t k = partes.size() + 1; k-- > 0;) {
        for (const std::string_view m : montajes) {
            carpeta.assign(m);
            carpeta += '/';
            for (std::size_t i = 0; i < k; ++i) carpeta.append(partes[i]).append("/");
            n = menor(n, leer(carpeta));
        }
    }
    return n;
}

}  // namespace

std::optional<unsigned> nucleos_de_afinidad() {
    // The mask may be larger than cpu_set_t on a machine with many processors.
    for (int procesadores = CPU_SETSIZE; procesadores <= (1 << 16); procesadores *= 4) {
        const std::size_t tamano = CPU_ALLOC_SIZE(procesadores);
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> mascara(CPU_ALLOC(procesadores),
                                                                       [](cpu_set_t* m) { CPU_FREE(m); });
        if (!mascara) return std::nullopt;
        CPU_ZERO_S(tamano, mascara.get());
        if (::sched_getaffinity(0, tamano, mascara.get()) == 0) {
            const int n = CPU_COUNT_S(tamano, mascara.get());
            if (n <= 0) return std::nullopt;
            return static_cast<unsigned>(n);
        }
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<unsigned> nucleos_de_cpu_max(std::string_view texto) {
    const std::size_t espacio = texto.find(' ');
    if (espacio == std::string_view::npos) return std::nullopt;
    const auto cuota = entero(texto.substr(0, espacio));  // "max" is no quota
    const auto periodo = entero(texto.substr(espacio + 1));
    if (!cuota || !periodo) return std::nullopt;
    return nucleos_de_cuota(*cuota, *periodo);
}

std::optional<unsigned> nucleos_de_cfs(std::string_view cuota, std::string_view periodo) {
    const auto c = entero(cuota);  // "-1" is no quota
    const auto p = entero(periodo);
    if (!c || !p) return std::nullopt;
    return nucleos_de_cuota(*c, *p);
}

std::optional<unsigned> nucleos_de_cgroup(std::string_view grupos, std::string_view raiz) {
    std::optional<unsigned> n;
    const std::string unificada = std::string(raiz) + "/unified";
    const std::string cpu = std::string(raiz) + "/cpu";
    for (std::size_t inicio = 0; inicio < grupos.size();) {
        const std::size_t fin = std::min(grupos.find('\n', inicio), grupos.size());
        const std::string_view linea = grupos.substr(inicio, fin - inicio);
        inicio = fin + 1;
        // "id:controllers:path"; cgroup v2 has id 0 and no controllers.
        const std::size_t a = linea.find(':');
        const std::size_t b = a == std::string_view::npos ? a : linea.find(':', a + 1);
        if (b == std::string_view::npos) continue;
        const std::string_view controladores = linea.substr(a + 1, b - a - 1);
        const std::string_view grupo = linea.substr(b + 1);
        if (controladores.empty()) {
            n = menor(n, cuota_por_grupos({raiz, unificada}, grupo, [](const std::string& d) {
                          const auto t = leer_texto(d + "cpu.max");
                          return t ? nucleos_de_cpu_max(*t) : std::nullopt;
                      }));
            continue;
        }
        bool es_cpu = false;
        for (std::size_t i = 0; i <= controladores.size();) {
            const std::size_t j = std::min(controladores.find(',', i), controladores.size());
            es_cpu = es_cpu || controladores.substr(i, j - i) == "cpu";
            i = j + 1;
        }
        if (!es_cpu) continue;
        const std::string propia = std::string(raiz) + "/" + std::string(controladores);
        n = menor(n, cuota_por_grupos({propia, cpu}, grupo, [](const std::string& d) {
                      const auto c = leer_texto(d + "cpu.cfs_quota_us");
                      const auto p = leer_texto(d + "cpu.cfs_period_us");
                      return c && p ? nucleos_de_cfs(*c, *p) : std::nullopt;
                  }));
    }
    return n;
}

std::optional<unsigned> nucleos_de_cgroup() {
    const auto grupos = leer_texto("/proc/self/cgroup");
    return grupos ? nucleos_de_cgroup(*grupos, "/sys/fs/cgroup") : std::nullopt;
}

}  // namespace detalle

unsigned nucleos_disponibles() {
    // The group's quota is read once; the mask, a system call, each time, so a thread
    // pinned meanwhile is followed.
    static const std::optional<unsigned> cuota = detalle::nucleos_de_cgroup();
    const auto afinidad = detalle::nucleos_de_afinidad();
    // The processors on line (a file read) only where the mask cannot be read.
    unsigned n = afinidad ? *afinidad : static_cast<unsigned>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    if (cuota) n = std::min(n, *cuota);
    return std::max(1u, n);
}

unsigned piezas_para(std::size_t bytes, std::size_t bytes_por_pieza, unsigned maximo) {
    const std::size_t por_tamano = bytes_por_pieza == 0 ? 1 : bytes / bytes_por_pieza + 1;
    // One piece whatever the cores: they are not counted (the control group's files read).
    if (por_tamano <= 1 || maximo <= 1) return 1;
    const unsigned nucleos = nucleos_disponibles();
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>({por_tamano, nucleos, maximo})));
}

namespace {

std::string texto_de_fallo(const std::exception_ptr& fallo) {
    try {
        std::rethrow_exception(fallo);
    } catch (const std::bad_alloc&) {
        return "memoria insuficiente";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "fallo desconocido";
    }
}

}  // namespace

namespace {

// The calling thread's processors, to be given to the threads that run its pieces: a thread
// pinned meanwhile is followed (the size of cpu_set_t covers 1,024 processors; past that the
// threads keep their own mask).
struct Mascara {
    cpu_set_t procesadores;
    bool leida = false;
    static Mascara de_este_hilo() noexcept {
        Mascara m;
        CPU_ZERO(&m.procesadores);
        m.leida = ::sched_getaffinity(0, sizeof m.procesadores, &m.procesadores) == 0;
        return m;
    }
};

// One call of en_paralelo: its pieces and how many are still running on other threads.
struct Llamada {
    const std::function<void(std::size_t)>* correr = nullptr;
    std::mutex m;
    std::condition_variable hecho;
    std::size_t pendientes = 0;
};

// A thread kept between calls, waiting for its next piece: starting a thread costs tens of
// microseconds on an idle machine and a whole scheduler slice (4 ms) on a busy one, where a
// parked thread woken up runs at once; a load, a sort and a write of 100k rows start some 60.
struct Obrero {
    std::mutex m;
    std::condition_variable aviso;
    Llamada* llamada = nullptr;
    std::size_t pieza = 0;
    cpu_set_t procesadores;
    bool con_procesadores = false;
    std::thread hilo;
};

// The threads waiting for a piece. Never destroyed: its threads wait without running while
// static objects are destroyed, and a static object that runs pieces then still finds it.
// In a child process (fork) the parent's threads are not there: the child starts afresh.
class Obreros {
public:
    static Obreros& todos() {
        static const bool registrado = [] {
            actual_ = new Obreros;
            ::pthread_atfork(nullptr, nullptr, [] {
                // The parent's stay reachable from the child's, for a leak checker.
                Obreros* nuevos = new Obreros;
                nuevos->anteriores_ = actual_;
                actual_ = nuevos;
            });
            return true;
        }();
        (void)registrado;
        return *actual_;
    }

    // An idle thread, or a new one; none when none can be started.
    Obrero* tomar(const Mascara& mascara) noexcept {
        {
            const std::lock_guard cierre(m_);
            if (!libres_.empty()) {
                Obrero* o = libres_.back();
                libres_.pop_back();
                return o;
            }
        }
        try {
            auto nuevo = std::make_unique<Obrero>();
            nuevo->procesadores = mascara.procesadores;
            nuevo->con_procesadores = mascara.leida;
            Obrero* o = nuevo.get();
            o->hilo = std::thread([this, o] { esperar(*o); });
            o->hilo.detach();
            nuevo.release();
            return o;
        } catch (...) {
            return nullptr;
        }
    }

    static void encargar(Obrero& o, Llamada& llamada, std::size_t pieza, const Mascara& mascara) noexcept {
        const std::lock_guard cierre(o.m);
        if (mascara.leida && (!o.con_procesadores || !CPU_EQUAL(&o.procesadores, &mascara.procesadores))) {
            o.procesadores = mascara.procesadores;
            o.con_procesadores = true;
        }
        o.llamada = &llamada;
        o.pieza = pieza;
        o.aviso.notify_one();
    }

private:
    [[noreturn]] void esperar(Obrero& o) noexcept {
        cpu_set_t puestos;
        CPU_ZERO(&puestos);
        bool con_puestos = ::sched_getaffinity(0, sizeof puestos, &puestos) == 0;
        while (true) {
            Llamada* llamada;
            std::size_t pieza;
            {
                std::unique_lock cierre(o.m);
                o.aviso.wait(cierre, [&] { return o.llamada != nullptr; });
                llamada = std::exchange(o.llamada, nullptr);
                pieza = o.pieza;
                if (o.con_procesadores && (!con_puestos || !CPU_EQUAL(&puestos, &o.procesadores))) {
                    puestos = o.procesadores;
                    con_puestos = ::sched_setaffinity(0, sizeof puestos, &puestos) == 0;
                }
            }
            (*llamada->correr)(pieza);
            // Back among the idle before the call hears it is done, so a call that follows
            // at once finds it there (without room in the list it waits unused).
            try {
                const std::lock_guard cierre(m_);
                libres_.push_back(&o);
            } catch (...) {
            }
            const std::lock_guard cierre(llamada->m);
            if (--llamada->pendientes == 0) llamada->hecho.notify_one();
        }
    }

    static inline Obreros* actual_ = nullptr;
    Obreros* anteriores_ = nullptr;
    std::mutex m_;
    std::vector<Obrero*> libres_;
};

}  // namespace

std::expected<void, std::string> en_paralelo(std::size_t piezas, const std::function<void(std::size_t)>& pieza) {
    if (piezas == 0) return {};
    std::vector<std::exception_ptr> fallos;
    std::vector<std::size_t> sin_hilo;
    try {
        fallos.resize(piezas);
        sin_hilo.reserve(piezas);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("memoria insuficiente"));
    }
    const std::function<void(std::size_t)> correr = [&](std::size_t k) noexcept {
        try {
            pieza(k);
        } catch (...) {
            fallos[k] = std::current_exception();
        }
    };
    Llamada llamada;
    llamada.correr = &correr;
    llamada.pendientes = piezas - 1;
    if (piezas > 1) {
        const Mascara mascara = Mascara::de_este_hilo();
        for (std::size_t k = 1; k < piezas; ++k) {
            // A piece whose thread cannot be started runs here.
            if (Obrero* o = Obreros::todos().tomar(mascara)) {
                Obreros::encargar(*o, llamada, k, mascara);
            } else {
                sin_hilo.push_back(k);
            }
        }
        // Those pieces are not waited for: while they are counted the count cannot reach 0.
        const std::lock_guard cierre(llamada.m);
        llamada.pendientes -= sin_hilo.size();
    }
    correr(0);
    for (std::size_t k : sin_hilo) correr(k);
    {
        std::unique_lock cierre(llamada.m);
        llamada.hecho.wait(cierre, [&] { return llamada.pendientes == 0; });
    }
    for (const auto& f : fallos)
        if (f) return std::unexpected(texto_de_fallo(f));
    return {};
}

}  // namespace tabro
