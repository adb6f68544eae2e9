// The small replay driver every fuzz target is also built with, so that CTest can run
// the targets under the ordinary ASan + UBSan test build without a fuzzing engine:
//
//   fuzz_<objetivo> [--segundos S] [--semilla N] [--max-bytes N] [--limite-entrada S]
//                   [--diccionario ARCHIVO] [--salida CARPETA] [--reproductores RUTA] RUTA...
//
// Every file under each RUTA (a file, or a folder read one level deep, hidden files
// skipped) is run once, in name order, then every file under the --reproductores paths;
// then, for S seconds, inputs made from the RUTA files by simple random mutations (bit
// flips, truncations, byte insertions, repeated chunks, overwritten numbers, dictionary
// tokens, splices between two files) with a fixed seed. Reproducers are never mutated:
// they sit at the readers' limits by design, and their offspring would only measure how
// long a legitimately huge table takes to build.
// An input that crashes, trips a sanitizer, throws out of the target or runs longer than
// the per-input limit is written to the output folder and the run fails; otherwise the
// last line says how many inputs ran. No coverage feedback: the real engine
// (scripts/fuzz.sh) does the long searches, this only replays and shakes the corpus.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo);

// Sanitizer hooks; absent (null) in a build without sanitizers.
extern "C" void __sanitizer_set_death_callback(void (*)()) __attribute__((weak));
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

// Limits that make a runaway allocation a failure rather than a slow swap: one request
// over 1 GiB, or a resident size over 3 GiB, ends the run with a report. The environment's
// ASAN_OPTIONS still win for any option it names.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:allocator_may_return_null=0:hard_rss_limit_mb=3072:detect_leaks=1";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

namespace fs = std::filesystem;

struct Opciones {
    double segundos = 0.0;
    std::uint64_t semilla = 1;
    std::size_t max_bytes = std::size_t{1} << 20;
    unsigned limite_entrada = 20;  // seconds
    fs::path salida = ".";
    std::vector<fs::path> rutas;
    std::vector<fs::path> reproductores;
    std::vector<fs::path> diccionarios;
};

// What a signal handler or the death callback needs: plain globals.
std::string g_actual;
std::string g_origen;
std::string g_salida = ".";
const char* g_nombre = "fuzz";

void escribir(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Writes the current input beside the run and says where; async-signal-safe enough
// (no allocation beyond a fixed buffer).
void guardar_entrada_actual(const char* motivo) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : g_actual) h = (h ^ c) * 1099511628211ULL;
    char ruta[4096];
    std::snprintf(ruta, sizeof ruta, "%s/%s-%s-%016llx", g_salida.c_str(), motivo, g_nombre,
                  static_cast<unsigned long long>(h));
    int fd = ::open(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        escribir(fd, g_actual);
        ::close(fd);
    }
    char linea[8192];
    int n = std::snprintf(linea, sizeof linea,
                          "\n%s: %s on an input of %zu bytes (from %s), saved as %s\n", g_nombre, motivo,
                          g_actual.size(), g_origen.c_str(), ruta);
    if (n > 0) {
        escribir(2, std::string_view(linea, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof linea - 1)));
    }
    escribir(2, "first bytes:");
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < std::min<std::size_t>(g_actual.size(), 96); ++i) {
        auto c = static_cast<unsigned char>(g_actual[i]);
        char b[3] = {' ', hex[c >> 4], hex[c & 15]};
        escribir(2, std::string_view(b, 3));
    }
    escribir(2, "\n");
}

void al_morir() { guardar_entrada_actual("crash"); }

void al_vencer(int) {
    guardar_entrada_actual("timeout");
    if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
    ::_exit(3);
}

void al_terminar() {
    std::string que = "uncaught exception";
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            que += std::string(" (") + typeid(x).name() + ": " + x.what() + ")";
        } catch (...) {
        }
    }
    escribir(2, "\n" + que + "\n");
    guardar_entrada_actual("exception");
    if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
    ::_exit(4);
}

void al_senal(int senal) {
    guardar_entrada_actual(senal == SIGABRT ? "abort" : "signal");
    ::signal(senal, SIG_DFL);
    ::raise(senal);
}

// splitmix64: small, fixed and the same everywhere.
class Azar {
public:
    explicit Azar(std::uint64_t semilla) : s_(semilla) {}
    std::uint64_t siguiente() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, n); n > 0.
    std::size_t menor(std::size_t n) { return static_cast<std::size_t>(siguiente() % n); }
    bool una_de(unsigned n) { return menor(n) == 0; }

private:
    std::uint64_t s_;
};

// Tokens in libFuzzer's and AFL's dictionary form: `name="value"` or `"value"` per line,
// with \\, \" and \xNN escapes; '#' starts a comment line.
std::vector<std::string> leer_diccionario(const fs::path& ruta) {
    std::vector<std::string> tokens;
    std::ifstream f(ruta);
    std::string linea;
    while (std::getline(f, linea)) {
        auto a = linea.find('"');
        auto b = linea.rfind('"');
        if (linea.empty() || linea[0] == '#' || a == std::string::npos || b <= a) continue;
        std::string t;
        for (std::size_t i = a + 1; i < b; ++i) {
            if (linea[i] != '\\' || i + 1 >= b) {
                t.push_back(linea[i]);
                continue;
            }
            char c = linea[++i];
            if (c == 'x' && i + 2 < b) {
                t.push_back(static_cast<char>(std::stoi(linea.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                t.push_back(c);
            }
        }
        if (!t.empty()) tokens.push_back(std::move(t));
    }
    return tokens;
}

struct Entrada {
    std::string nombre;
    std::string bytes;
};

class Mutador {
public:
    Mutador(const std::vector<Entrada>& corpus, const std::vector<std::string>& tokens, std::size_t max_bytes,
            std::uint64_t semilla)
        : corpus_(corpus), tokens_(tokens), max_(max_bytes), azar_(semilla) {}

    // A new input and a short description of its origin.
    std::string generar(std::string& origen) {
        std::string d;
        if (corpus_.empty() || azar_.una_de(64)) {
            d = aleatorio();
            origen = "random bytes";
        } else {
            const Entrada& base = corpus_[azar_.menor(corpus_.size())];
            d = base.bytes;
            origen = "mutation of " + base.nombre;
        }
        const std::size_t pasos = 1 + azar_.menor(azar_.una_de(4) ? 12 : 4);
        for (std::size_t i = 0; i < pasos; ++i) mutar(d);
        if (d.size() > max_) d.resize(max_);
        return d;
    }

private:
    std::string aleatorio() {
        std::string d(azar_.menor(64), '\0');
        for (char& c : d) c = static_cast<char>(azar_.siguiente());
        return d;
    }

    // A place in [0, size]; near the start more often, where headers live.
    std::size_t posicion(const std::string& d) {
        if (d.empty()) return 0;
        if (azar_.una_de(4)) return azar_.menor(std::min<std::size_t>(d.size(), 64) + 1);
        return azar_.menor(d.size() + 1);
    }

    void mutar(std::string& d) {
        static constexpr unsigned char kBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, '"', '\\', '\'', '{', '}',
                                                   '[', ']', '(', ')', ',', ';', '\t', '\n', '\r', '0', '9',
                                                   '-', '.', 'e', '<', '>', '&', '=', ' ', 0xC3, 0xEF};
        static constexpr std::uint32_t kEnteros[] = {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFu, 0x8000u, 0xFFFFu,
                                                     0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
        static constexpr std::string_view kNumeros[] = {
            "0", "-1", "1e308", "-1e308", "1e-400", "999999999", "2147483648", "4294967295", "4294967296",
            "18446744073709551616", "1048576", "16384", "1000000000", "NaN", "0.000000001", "9e9999", "65535"};
        switch (azar_.menor(11)) {
            case 0:  // flip one bit
                if (!d.empty()) d[azar_.menor(d.size())] ^= static_cast<char>(1u << azar_.menor(8));
                break;
            case 1:  // set one byte
                if (!d.empty()) {
                    char c = azar_.una_de(2) ? static_cast<char>(kBytes[azar_.menor(std::size(kBytes))])
                                             : static_cast<char>(azar_.siguiente());
                    d[posicion(d) % d.size()] = c;
                }
                break;
            case 2:  // truncate
                d.resize(d.empty() ? 0 : azar_.menor(d.size()));
                break;
            case 3: {  // erase a range
                if (d.empty()) break;
                std::size_t a = azar_.menor(d.size());
                d.erase(a, 1 + azar_.menor(std::min<std::size_t>(d.size() - a, 128)));
                break;
            }
            case 4: {  // insert random or special bytes
                std::string ins(1 + azar_.menor(8), '\0');
                for (char& c : ins)
                    c = azar_.una_de(2) ? static_cast<char>(kBytes[azar_.menor(std::size(kBytes))])
                                        : static_cast<char>(azar_.siguiente());
                d.insert(posicion(d), ins);
                break;
            }
            case 5: {  // repeat a chunk in place, a few or many times
                if (d.empty()) break;
                std::size_t a = azar_.menor(d.size());
                std::string trozo = d.substr(a, 1 + azar_.menor(std::min<std::size_t>(d.size() - a, 256)));
                std::size_t veces = azar_.una_de(4) ? 1 + azar_.menor(1000) : 1 + azar_.menor(4);
                std::string rep;
                for (std::size_t i = 0; i < veces && rep.size() < max_; ++i) rep += trozo;
                d.insert(a, rep);
                break;
            }
            case 6: {  // overwrite a binary integer (sizes, counts, offsets of binary formats)
                if (d.size() < 4) break;
                std::uint32_t v = kEnteros[azar_.menor(std::size(kEnteros))];
                std::size_t ancho = azar_.una_de(2) ? 4 : 2;
                std::size_t p = azar_.menor(d.size() - ancho + 1);
                for (std::size_t i = 0; i < ancho; ++i) d[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
                break;
            }
            case 7: {  // replace a run of digits by an extreme number (counts, repeats, sizes in text)
                std::size_t inicio = d.empty() ? 0 : azar_.menor(d.size());
                std::size_t a = inicio;
                while (a < d.size() && (d[a] < '0' || d[a] > '9')) ++a;
                if (a == d.size()) break;
                std::size_t b = a;
                while (b < d.size() && d[b] >= '0' && d[b] <= '9') ++b;
                d.replace(a, b - a, kNumeros[azar_.menor(std::size(kNumeros))]);
                break;
            }
            case 8:  // insert a dictionary token
                if (!tokens_.empty()) d.insert(posicion(d), tokens_[azar_.menor(tokens_.size())]);
                break;
            case 9: {  // splice: a prefix of this with a suffix of another file
                if (corpus_.empty()) break;
                const std::string& otro = corpus_[azar_.menor(corpus_.size())].bytes;
                std::size_t a = d.empty() ? 0 : azar_.menor(d.size() + 1);
                std::size_t b = otro.empty() ? 0 : azar_.menor(otro.size() + 1);
                d = d.substr(0, a) + otro.substr(b);
                break;
            }
            default: {  // copy a chunk elsewhere
                if (d.size() < 2) break;
                std::size_t a = azar_.menor(d.size());
                std::string trozo = d.substr(a, 1 + azar_.menor(std::min<std::size_t>(d.size() - a, 64)));
                d.insert(azar_.menor(d.size() + 1), trozo);
                break;
            }
        }
    }

    const std::vector<Entrada>& corpus_;
    const std::vector<std::string>& tokens_;
    std::size_t max_;
    Azar azar_;
};

[[noreturn]] void uso(const char* programa, const std::string& motivo) {
    std::fprintf(stderr,
                 "%s: %s\nuse: %s [--segundos S] [--semilla N] [--max-bytes N] [--limite-entrada S] "
                 "[--diccionario ARCHIVO] [--salida CARPETA] [--reproductores RUTA] RUTA...\n",
                 programa, motivo.c_str(), programa);
    std::exit(2);
}

Opciones leer_opciones(int argc, char** argv) {
    Opciones o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) uso(argv[0], "missing value after " + std::string(a));
            return argv[++i];
        };
        try {
            if (a == "--segundos") o.segundos = std::stod(valor());
            else if (a == "--semilla") o.semilla = std::stoull(valor());
            else if (a == "--max-bytes") o.max_bytes = std::stoull(valor());
            else if (a == "--limite-entrada") o.limite_entrada = static_cast<unsigned>(std::stoul(valor()));
            else if (a == "--diccionario") o.diccionarios.emplace_back(valor());
            else if (a == "--salida") o.salida = valor();
            else if (a == "--reproductores") o.reproductores.emplace_back(valor());
            else if (a.starts_with("--")) uso(argv[0], "unknown option " + std::string(a));
            else o.rutas.emplace_back(a);
        } catch (const std::logic_error&) {
            uso(argv[0], "bad value for " + std::string(a));
        }
    }
    return o;
}

std::vector<Entrada> leer_entradas(const std::vector<fs::path>& rutas, std::size_t max_bytes,
                                   std::size_t& omitidas) {
    std::vector<fs::path> archivos;
    for (const fs::path& r : rutas) {
        std::error_code ec;
        if (fs::is_directory(r, ec)) {
            std::vector<fs::path> aqui;
            for (const auto& e : fs::directory_iterator(r)) {
                if (e.is_regular_file() && !e.path().filename().string().starts_with('.')) aqui.push_back(e.path());
            }
            std::sort(aqui.begin(), aqui.end());
            archivos.insert(archivos.end(), aqui.begin(), aqui.end());
        } else if (fs::is_regular_file(r, ec)) {
            archivos.push_back(r);
        } else {
            std::fprintf(stderr, "%s: no such file or folder: %s\n", g_nombre, r.c_str());
            std::exit(2);
        }
    }
    std::vector<Entrada> entradas;
    for (const fs::path& a : archivos) {
        std::ifstream f(a, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (bytes.size() > max_bytes) {
            ++omitidas;
            continue;
        }
        entradas.push_back({a.string(), std::move(bytes)});
    }
    return entradas;
}

double ahora() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    g_nombre = argc > 0 ? argv[0] : "fuzz";
    if (const char* barra = std::strrchr(g_nombre, '/')) g_nombre = barra + 1;
    Opciones o = leer_opciones(argc, argv);
    if (o.rutas.empty()) uso(argv[0], "no corpus given");
    g_salida = o.salida.string();
    g_actual.reserve(o.max_bytes);

#if !defined(__SANITIZE_ADDRESS__)
    // Without ASan's allocator limits, the address space is capped instead, so that a
    // runaway allocation fails (bad_alloc escaping the target) instead of swapping.
    rlimit lim{rlim_t{6} << 30, rlim_t{6} << 30};
    ::setrlimit(RLIMIT_AS, &lim);
#endif
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(al_morir);
    std::set_terminate(al_terminar);
    std::signal(SIGALRM, al_vencer);
    std::signal(SIGABRT, al_senal);
#if !defined(__SANITIZE_ADDRESS__)
    std::signal(SIGSEGV, al_senal);
    std::signal(SIGBUS, al_senal);
    std::signal(SIGFPE, al_senal);
#endif

    std::size_t omitidas = 0;
    const std::vector<Entrada> corpus = leer_entradas(o.rutas, o.max_bytes, omitidas);
    const std::vector<Entrada> reproductores = leer_entradas(o.reproductores, o.max_bytes, omitidas);
    std::vector<std::string> tokens;
    for (const fs::path& d : o.diccionarios) {
        auto t = leer_diccionario(d);
        tokens.insert(tokens.end(), t.begin(), t.end());
    }

    double mas_lenta = 0.0;
    std::string nombre_mas_lenta;
    auto correr = [&](std::string_view origen) {
        g_origen.assign(origen);
        ::alarm(o.limite_entrada);
        double t0 = ahora();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(g_actual.data()), g_actual.size());
        double t = ahora() - t0;
        ::alarm(0);
        if (t > mas_lenta) {
            mas_lenta = t;
            nombre_mas_lenta.assign(origen);
        }
    };

    const double inicio = ahora();
    for (const auto* lista : {&corpus, &reproductores}) {
        for (const Entrada& e : *lista) {
            g_actual = e.bytes;
            correr(e.nombre);
        }
    }
    const double fin_corpus = ahora();

    std::size_t mutadas = 0;
    if (o.segundos > 0.0) {
        Mutador m(corpus, tokens, o.max_bytes, o.semilla);
        const double limite = fin_corpus + o.segundos;
        std::string origen;
        while (ahora() < limite) {
            g_actual = m.generar(origen);
            correr(origen);
            ++mutadas;
        }
    }
    std::printf("%s: %zu corpus files and %zu reproducers (%zu over %zu bytes skipped) in %.2f s, %zu mutated "
                "inputs in %.2f s (seed %llu); slowest input %.3f s (%s)\n",
                g_nombre, corpus.size(), reproductores.size(), omitidas, o.max_bytes, fin_corpus - inicio, mutadas,
                ahora() - fin_corpus,
                static_cast<unsigned long long>(o.semilla), mas_lenta, nombre_mas_lenta.c_str());
    return 0;
}
