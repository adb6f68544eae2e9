// The install manifest: its document, recognising an installation and removing what it lists.
#include "velto_servicios/manifiesto.hpp"

#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/paralelo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

namespace {

constexpr std::array<std::string_view, 3> kNombresRaiz = {"Instalacion", "DatosUsuario", "Escritorio"};
constexpr std::array<std::string_view, 4> kNombresTipo = {"Archivo", "Carpeta", "Enlace", "Asociacion"};

struct FormatoRaiz {
    static bool leer(json::Lector& l, RaizManifiesto& v) { return json::leer_nombre(l, kNombresRaiz, v); }
    static void escribir(json::Escritor& e, RaizManifiesto v) { e.cadena(kNombresRaiz[static_cast<std::size_t>(v)]); }
};
struct FormatoTipo {
    static bool leer(json::Lector& l, TipoEntradaManifiesto& v) { return json::leer_nombre(l, kNombresTipo, v); }
    static void escribir(json::Escritor& e, TipoEntradaManifiesto v) {
        e.cadena(kNombresTipo[static_cast<std::size_t>(v)]);
    }
};

constexpr json::CampoDe<EntradaManifiesto> kCamposEntrada[] = {
    json::campo<&EntradaManifiesto::raiz, FormatoRaiz>("raiz", json::kRequerido),
    json::campo<&EntradaManifiesto::ruta>("ruta", json::kRequerido),
    json::campo<&EntradaManifiesto::tipo, FormatoTipo>("tipo", json::kRequerido),
    json::campo<&EntradaManifiesto::componente>("componente"),
};
constexpr json::RegistroDe<EntradaManifiesto> kRegistroEntrada{"EntradaManifiesto", kCamposEntrada};

}  // namespace

void serializar(const EntradaManifiesto& e, json::Escritor& w) { json::escribir_registro(w, kRegistroEntrada, e); }
bool deserializar(json::Lector& l, EntradaManifiesto& e) { return json::leer_registro_sobre(l, kRegistroEntrada, e); }

namespace {

constexpr json::CampoDe<ManifiestoInstalacion> kCamposManifiestoInstalacion[] = {
    json::campo<&ManifiestoInstalacion::version>("version"),
    json::campo<&ManifiestoInstalacion::carpeta>("carpeta", json::kRequerido),
    json::campo<&ManifiestoInstalacion::entradas>("entradas"),
};
constexpr json::RegistroDe<ManifiestoInstalacion> kRegistroManifiestoInstalacion{"ManifiestoInstalacion", kCamposManifiestoInstalacion};

// A manifest of a big installation is a few MB; anything far larger is not one.
constexpr std::size_t kLimiteManifiesto = std::size_t{64} << 20;

std::string no_reconocida(const fs::path& carpeta, std::string_view porque) {
    return fmt::format("'{}' no es una instalación reconocida de Suite Velto: {}", carpeta.string(), porque);
}

std::optional<fs::path> canonica(const fs::path& ruta) {
    std::error_code ec;
    fs::path r = fs::canonical(ruta, ec);
    if (ec) return std::nullopt;
    return r;
}

// `a` is `b` or one of its ancestors, component by component.
bool contiene_o_iguala(const fs::path& a, const fs::path& b) {
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
        if (ia->empty()) continue;  // the trailing "" of "/x/"
        if (ib == b.end() || *ia != *ib) return false;
    }
    return true;
}

int profundidad(std::string_view ruta) {
    return ruta.empty() ? 0 : 1 + static_cast<int>(std::count(ruta.begin(), ruta.end(), '/'));
}

std::optional<fs::path> carpeta_raiz(const RaicesManifiesto& r, RaizManifiesto raiz) {
    switch (raiz) {
        case RaizManifiesto::Instalacion: return r.instalacion;
        case RaizManifiesto::DatosUsuario: return r.datos_usuario;
        case RaizManifiesto::Escritorio: return r.escritorio;
    }
    return std::nullopt;
}

std::string descripcion_entrada(const EntradaManifiesto& e) {
    return std::string(kNombresRaiz[static_cast<std::size_t>(e.raiz)]) + ":" + e.ruta;
}

}  // namespace

void ManifiestoInstalacion::anotar(RaizManifiesto raiz, std::string ruta, TipoEntradaManifiesto tipo,
                                   std::string componente) {
    if (contiene(raiz, ruta)) return;
    entradas.push_back({raiz, std::move(ruta), tipo, std::move(componente)});
}

void ManifiestoInstalacion::anotar_todas(std::vector<EntradaManifiesto> nuevas) {
    auto clave = [](const EntradaManifiesto& e) {
        std::string c(1, static_cast<char>('0' + static_cast<int>(e.raiz)));
        c += e.ruta;
        return c;
    };
    std::unordered_set<std::string> vistas;
    vistas.reserve(entradas.size() + nuevas.size());
    for (const EntradaManifiesto& e : entradas) vistas.insert(clave(e));
    entradas.reserve(entradas.size() + nuevas.size());
    for (EntradaManifiesto& e : nuevas)
        if (vistas.insert(clave(e)).second) entradas.push_back(std::move(e));
}

bool ManifiestoInstalacion::contiene(RaizManifiesto raiz, std::string_view ruta) const {
    return std::ranges::any_of(entradas, [&](const EntradaManifiesto& e) { return e.raiz == raiz && e.ruta == ruta; });
}

std::string texto_manifiesto(const ManifiestoInstalacion& m) {
    std::string t =
        json::escribir_documento([&](json::Escritor& e) { json::escribir_registro(e, kRegistroManifiestoInstalacion, m); });
    t += '\n';
    return t;
}

std::expected<ManifiestoInstalacion, std::string> leer_texto_manifiesto(std::string_view texto) {
    auto m = json::leer_documento<ManifiestoInstalacion>(texto, [](json::Lector& l, ManifiestoInstalacion& v) {
        return json::leer_registro_sobre(l, kRegistroManifiestoInstalacion, v);
    });
    if (!m) return std::unexpected(m.error().texto());
    return std::move(*m);
}

std::expected<void, std::string> escribir_manifiesto(const ManifiestoInstalacion& m) {
    auto r = tabro::escribir_archivo_atomico(fs::path(m.carpeta) / kArchivoManifiesto, texto_manifiesto(m));
    if (!r) return std::unexpected(r.error().detalle);
    return {};
}

bool es_carpeta_protegida(const fs::path& carpeta) {
    std::vector<fs::path> formas = {carpeta.lexically_normal()};
    if (auto c = canonica(carpeta)) formas.push_back(*c);
    std::vector<fs::path> hogares;
    if (auto h = carpeta_personal_usuario()) {
        hogares.push_back(h->lexically_normal());
        if (auto c = canonica(*h)) hogares.push_back(*c);
    }
    for (const fs::path& f : formas) {
        if (f == f.root_path() || f.relative_path().empty()) return true;
        for (const fs::path& h : hogares)
            if (contiene_o_iguala(f, h)) return true;
    }
    return false;
}

std::expected<ManifiestoInstalacion, std::string> reconocer_instalacion(const fs::path& carpeta) {
    if (!carpeta.is_absolute()) return std::unexpected(no_reconocida(carpeta, "la ruta no es absoluta."));
    if (es_carpeta_protegida(carpeta))
        return std::unexpected(no_reconocida(carpeta, "es la raíz, la carpeta personal o una carpeta que la contiene."));
    std::error_code ec;
    if (!fs::is_directory(carpeta, ec)) return std::unexpected(no_reconocida(carpeta, "no es una carpeta."));
    auto texto = tabro::leer_archivo(carpeta / kArchivoManifiesto, kLimiteManifiesto);
    if (!texto) {
        return std::unexpected(no_reconocida(carpeta, "no se pudo leer " + std::string(kArchivoManifiesto) + " (" +
                                                          texto.error().detalle + ")."));
    }
    auto m = leer_texto_manifiesto(*texto);
    if (!m) return std::unexpected(no_reconocida(carpeta, std::string(kArchivoManifiesto) + ": " + m.error()));
    const auto propia = canonica(carpeta);
    const auto nombrada = canonica(fs::path(m->carpeta));
    if (!propia || !nombrada || *propia != *nombrada || !fs::path(m->carpeta).is_absolute())
        return std::unexpected(no_reconocida(carpeta, "el manifiesto nombra otra carpeta ('" + m->carpeta + "')."));
    return std::move(*m);
}

RaicesManifiesto RaicesManifiesto::actuales(const fs::path& instalacion) {
    return {instalacion, carpeta_datos_usuario(), carpeta_escritorio_usuario()};
}

namespace {

// Resolves listed paths for one removal: each root made canonical once, and each folder on
// the way looked at once, however many entries pass through it.
class Resolutor {
public:
    explicit Resolutor(const RaicesManifiesto& raices) : raices_(raices) {}

    std::expected<fs::path, std::string> resolver(const EntradaManifiesto& entrada) {
        const auto raiz = carpeta_raiz(raices_, entrada.raiz);
        if (!raiz || !raiz->is_absolute()) return std::unexpected(std::string("su carpeta base no se conoce"));
        const std::string_view ruta = entrada.ruta;
        // The base folders themselves are the user's (the desktop, the data folder): never listed.
        if (ruta.empty()) return std::unexpected(std::string("nombra su carpeta base"));
        if (ruta.starts_with('/')) return std::unexpected(std::string("es una ruta absoluta"));
        // A NUL would cut the path short of what was checked; no name of ours holds a control character.
        if (std::ranges::any_of(ruta, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            return std::unexpected(std::string("contiene caracteres de control"));
        auto& base = bases_[static_cast<std::size_t>(entrada.raiz)];
        if (!base) base = canonica(*raiz);
        if (!*base) return std::unexpected("su carpeta base '" + raiz->string() + "' no existe");
        fs::path actual = **base;
        std::size_t inicio = 0;
        while (inicio < ruta.size()) {
            std::size_t fin = ruta.find('/', inicio);
            if (fin == std::string_view::npos) fin = ruta.size();
            const std::string_view parte = ruta.substr(inicio, fin - inicio);
            if (parte.empty() || parte == "." || parte == "..")
                return std::unexpected(std::string("contiene '..', '.' o partes vacías"));
            actual /= std::string(parte);
            // Every folder on the way must be a real folder: a link there would lead outside.
            if (fin < ruta.size() && !carpetas_vistas_.contains(actual.native())) {
                struct stat st {};
                if (::lstat(actual.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                    return std::unexpected(std::string("pasa por un enlace o un archivo que lleva fuera de su carpeta"));
                carpetas_vistas_.insert(actual.native());
            }
            inicio = fin + 1;
        }
        return actual;
    }

private:
    const RaicesManifiesto& raices_;
    std::array<std::optional<std::optional<fs::path>>, 3> bases_;
    std::unordered_set<std::string> carpetas_vistas_;
};

}  // namespace

std::expected<fs::path, std::string> ruta_listada(const RaicesManifiesto& raices, const EntradaManifiesto& entrada) {
    return Resolutor(raices).resolver(entrada);
}

namespace {

// The names in a folder that the manifest does not list (at most a few, for the message).
std::vector<std::string> nombres_ajenos(const fs::path& carpeta, const ManifiestoInstalacion& m,
                                        const RaicesManifiesto& raices, std::size_t limite) {
    std::vector<fs::path> listadas;
    Resolutor resolutor(raices);
    for (const EntradaManifiesto& e : m.entradas) {
        if (e.tipo == TipoEntradaManifiesto::Asociacion) continue;
        if (auto r = resolutor.resolver(e)) listadas.push_back(std::move(*r));
    }
    std::vector<std::string> ajenos;
    std::error_code ec;
    for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
        if (std::ranges::find(listadas, it->path()) != listadas.end()) continue;
        ajenos.push_back(it->path().string());
        if (ajenos.size() >= limite) break;
    }
    std::ranges::sort(ajenos);
    return ajenos;
}

}  // namespace

namespace {

// The folders of one removal, opened once each (as paths: no read permission needed): a
// root at its canonical path, every folder below it relative to the one above, never
// through a link. The entries are then removed
// relative to their folder, so no path is resolved again per entry and no link swapped in
// on the way leads outside.
class CarpetasAbiertas {
public:
    explicit CarpetasAbiertas(const RaicesManifiesto& raices) : raices_(raices) {}
    ~CarpetasAbiertas() {
        cerrar();
        for (const auto& b : bases_)
            if (b && b->fd >= 0) ::close(b->fd);
    }
    CarpetasAbiertas(const CarpetasAbiertas&) = delete;
    CarpetasAbiertas& operator=(const CarpetasAbiertas&) = delete;

    // Where an entry stands: its folder's descriptor and its own name, with the path text
    // for the messages.
    struct Lugar {
        int carpeta = -1;
        std::string nombre;
        fs::path ruta;
    };
    // The entry's place; a reason to skip it (omitida) or, with `ya_no_esta`, nothing:
    // a folder on its way is gone, so it is gone too. `error`: the system refused to open
    // a folder on the way.
    struct Resultado {
        std::optional<Lugar> lugar;
        std::string omitida;
        std::string error;
        bool ya_no_esta = false;
    };

    Resultado buscar(const EntradaManifiesto& entrada) {
        Resultado r;
        const auto raiz = carpeta_raiz(raices_, entrada.raiz);
        if (!raiz || !raiz->is_absolute()) {
            r.omitida = "su carpeta base no se conoce";
            return r;
        }
        const std::string_view ruta = entrada.ruta;
        if (ruta.empty()) {
            r.omitida = "nombra su carpeta base";
            return r;
        }
        if (ruta.starts_with('/')) {
            r.omitida = "es una ruta absoluta";
            return r;
        }
        if (std::ranges::any_of(ruta, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
            r.omitida = "contiene caracteres de control";
            return r;
        }
        for (std::size_t inicio = 0; inicio <= ruta.size();) {
            std::size_t fin = ruta.find('/', inicio);
            if (fin == std::string_view::npos) fin = ruta.size();
            const std::string_view parte = ruta.substr(inicio, fin - inicio);
            if (parte.empty() || parte == "." || parte == "..") {
                r.omitida = "contiene '..', '.' o partes vacías";
                return r;
            }
            inicio = fin + 1;
        }
        auto& base = bases_[static_cast<std::size_t>(entrada.raiz)];
        if (!base) {
            Base b;
            if (auto c = canonica(*raiz)) {
                b.ruta = std::move(*c);
                b.fd = ::open(b.ruta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                b.error = b.fd < 0 ? errno : 0;
            }
            base = std::move(b);
        }
        if (base->ruta.empty()) {
            r.omitida = "su carpeta base '" + raiz->string() + "' no existe";
            return r;
        }
        const std::size_t barra = ruta.rfind('/');
        const std::string_view padre = barra == std::string_view::npos ? std::string_view() : ruta.substr(0, barra);
        const std::string nombre(barra == std::string_view::npos ? ruta : ruta.substr(barra + 1));
        fs::path texto = base->ruta / std::string(ruta);
        if (base->fd < 0) {
            r.error = fmt::format("'{}': {}", texto.string(), tabro::texto_error_sistema(base->error));
            return r;
        }
        const Abierta a = abrir(entrada.raiz, *base, padre);
        if (a.error == ENOENT) {
            r.ya_no_esta = true;
        } else if (a.error == ELOOP || a.error == ENOTDIR) {
            r.omitida = "pasa por un enlace o un archivo que lleva fuera de su carpeta";
        } else if (a.error != 0) {
            r.error = fmt::format("'{}': {}", texto.string(), tabro::texto_error_sistema(a.error));
        } else {
            r.lugar = Lugar{a.fd, nombre, std::move(texto)};
        }
        return r;
    }

    std::size_t abiertas() const { return carpetas_.size(); }
    // Closes the folders below the roots; the places found so far no longer serve.
    void cerrar() {
        for (auto& [clave, a] : carpetas_)
            if (a.fd >= 0) ::close(a.fd);
        carpetas_.clear();
    }

private:
    struct Base {
        fs::path ruta;  // canonical; empty when the root does not exist
        int fd = -1;
        int error = 0;
    };
    struct Abierta {
        int fd = -1;
        int error = 0;
    };

    // The folder `ruta` below the root (its descriptor), or the errno that stopped it.
    Abierta abrir(RaizManifiesto raiz, const Base& base, std::string_view ruta) {
        if (ruta.empty()) return {base.fd, 0};
        std::string clave(1, static_cast<char>('0' + static_cast<int>(raiz)));
        clave += ruta;
        if (auto it = carpetas_.find(clave); it != carpetas_.end()) return it->second;
        const std::size_t barra = ruta.rfind('/');
        Abierta padre = barra == std::string_view::npos ? Abierta{base.fd, 0} : abrir(raiz, base, ruta.substr(0, barra));
        Abierta a;
        if (padre.error != 0) {
            a.error = padre.error;
        } else {
            const std::string nombre(barra == std::string_view::npos ? ruta : ruta.substr(barra + 1));
            a.fd = ::openat(padre.fd, nombre.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            a.error = a.fd < 0 ? errno : 0;
        }
        carpetas_.emplace(std::move(clave), a);
        return a;
    }

    const RaicesManifiesto& raices_;
    std::array<std::optional<Base>, 3> bases_;
    std::unordered_map<std::string, Abierta> carpetas_;
};

// At most this many folders stand open at once: a longer removal goes in stretches.
constexpr std::size_t kCarpetasAbiertasRetiro = 256;
// Removing a file that reached the disk may wait on the device (its blocks freed and, where
// the file system is mounted with discard, discarded one file at a time, each a round trip
// to the disk): the threads mostly wait, so several a core overlap those waits, up to a
// point past which the device gives no more.
constexpr std::size_t kHilosRetiroPorNucleo = 8;
constexpr std::size_t kMaxHilosRetiro = 16;

}  // namespace

InformeRetiro retirar_entradas(ManifiestoInstalacion& m, const RaicesManifiesto& raices,
                               const std::function<bool(const EntradaManifiesto&)>& elegir) {
    InformeRetiro informe;
    std::vector<std::size_t> orden;
    for (std::size_t i = 0; i < m.entradas.size(); ++i) {
        const EntradaManifiesto& e = m.entradas[i];
        if (e.tipo == TipoEntradaManifiesto::Asociacion) continue;
        if (e.raiz == RaizManifiesto::Instalacion && e.ruta.empty()) continue;
        if (elegir && !elegir(e)) continue;
        orden.push_back(i);
    }
    // Files and links first, then folders from the deepest up.
    std::ranges::stable_sort(orden, [&](std::size_t a, std::size_t b) {
        const EntradaManifiesto& x = m.entradas[a];
        const EntradaManifiesto& y = m.entradas[b];
        const bool cx = x.tipo == TipoEntradaManifiesto::Carpeta;
        const bool cy = y.tipo == TipoEntradaManifiesto::Carpeta;
        if (cx != cy) return !cx;
        return cx && profundidad(x.ruta) > profundidad(y.ruta);
    });

    // What happened to each entry of `orden`, reported in that order at the end.
    enum class Final : std::uint8_t { Retirada, YaNoEstaba, Omitida, Error, Conservada };
    struct Paso {
        Final final = Final::Error;
        std::string texto;  // the reason or the error
        fs::path ruta;
    };
    std::vector<Paso> pasos(orden.size());
    CarpetasAbiertas carpetas(raices);
    // The entry at `k` of `orden`: its place, or its outcome when it has none.
    auto lugar = [&](std::size_t k) -> std::optional<CarpetasAbiertas::Lugar> {
        const EntradaManifiesto& e = m.entradas[orden[k]];
        CarpetasAbiertas::Resultado r = carpetas.buscar(e);
        if (r.lugar) return std::move(r.lugar);
        if (r.ya_no_esta) {
            pasos[k].final = Final::YaNoEstaba;
        } else if (!r.omitida.empty()) {
            pasos[k] = {Final::Omitida, fmt::format("'{}' se omitió: {}.", descripcion_entrada(e), r.omitida), {}};
        } else {
            pasos[k] = {Final::Error, std::move(r.error), {}};
        }
        return std::nullopt;
    };
    auto error_sistema = [](const fs::path& ruta, int numero) {
        return fmt::format("'{}': {}", ruta.string(), tabro::texto_error_sistema(numero));
    };
    // A file, or whatever stands in its place: a link goes as a link; a folder is refused.
    auto retirar_archivo = [&](std::size_t k, const CarpetasAbiertas::Lugar& l) {
        Paso& p = pasos[k];
        p.ruta = l.ruta;
        if (::unlinkat(l.carpeta, l.nombre.c_str(), 0) == 0) {
            p.final = Final::Retirada;
            return;
        }
        const int e = errno;
        struct stat st {};
        if (e == ENOENT) {
            p.final = Final::YaNoEstaba;
        } else if (e == EISDIR || (e == EPERM && ::fstatat(l.carpeta, l.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                   S_ISDIR(st.st_mode))) {
            p = {Final::Omitida, fmt::format("'{}' se omitió: es una carpeta y no figura como tal.", l.ruta.string()), l.ruta};
        } else {
            p = {Final::Error, error_sistema(l.ruta, e), l.ruta};
        }
    };

    // A folder, only when empty; a file or a link standing where it was goes as one.
    auto retirar_carpeta = [&](std::size_t k, const CarpetasAbiertas::Lugar& l) {
        Paso& p = pasos[k];
        p.ruta = l.ruta;
        if (::unlinkat(l.carpeta, l.nombre.c_str(), AT_REMOVEDIR) == 0) {
            p.final = Final::Retirada;
        } else if (errno == ENOTEMPTY || errno == EEXIST) {
            p.final = Final::Conservada;
        } else if (errno == ENOENT) {
            p.final = Final::YaNoEstaba;
        } else if (errno == ENOTDIR) {
            retirar_archivo(k, l);
        } else {
            p = {Final::Error, error_sistema(l.ruta, errno), l.ruta};
        }
    };
    // The entries of `orden` from `desde` on while `junto(k)` holds, in stretches of folders
    // opened once, on the threads the cores allow.
    auto retirar_tramos = [&](std::size_t desde, const std::function<bool(std::size_t)>& junto,
                              const std::function<void(std::size_t, const CarpetasAbiertas::Lugar&)>& retirar) {
        std::size_t k = desde;
        while (k < orden.size() && junto(k)) {
            std::vector<std::pair<std::size_t, CarpetasAbiertas::Lugar>> tramo;
            for (; k < orden.size() && junto(k) && carpetas.abiertas() < kCarpetasAbiertasRetiro; ++k)
                if (auto l = lugar(k)) tramo.emplace_back(k, std::move(*l));
            std::atomic<std::size_t> siguiente{0};
            const std::size_t hilos =
                std::min<std::size_t>({tramo.size(), kHilosRetiroPorNucleo * tabro::nucleos_disponibles(), kMaxHilosRetiro});
            auto r = tabro::en_paralelo(hilos, [&](std::size_t) {
                for (std::size_t j; (j = siguiente.fetch_add(1, std::memory_order_relaxed)) < tramo.size();)
                    retirar(tramo[j].first, tramo[j].second);
            });
            if (!r) {
                // No thread could run a piece: the rest here, one by one.
                for (std::size_t j = siguiente.load(); j < tramo.size(); ++j) retirar(tramo[j].first, tramo[j].second);
            }
            carpetas.cerrar();
        }
        return k;
    };
    auto es_carpeta = [&](std::size_t k) { return m.entradas[orden[k]].tipo == TipoEntradaManifiesto::Carpeta; };
    // Files and links, all at once.
    std::size_t hecho = retirar_tramos(0, [&](std::size_t j) { return !es_carpeta(j); }, retirar_archivo);
    // Folders from the deepest up: those of one depth under one root at once (none holds
    // another), each depth after the one below it.
    while (hecho < orden.size()) {
        const EntradaManifiesto& primera = m.entradas[orden[hecho]];
        const int nivel = profundidad(primera.ruta);
        hecho = retirar_tramos(hecho, [&](std::size_t j) {
            const EntradaManifiesto& e = m.entradas[orden[j]];
            return e.raiz == primera.raiz && profundidad(e.ruta) == nivel;
        }, retirar_carpeta);
    }

    std::vector<bool> quitar(m.entradas.size(), false);
    std::vector<fs::path> conservadas;
    for (std::size_t k = 0; k < orden.size(); ++k) {
        Paso& p = pasos[k];
        switch (p.final) {
            case Final::Retirada:
                ++informe.retirados;
                quitar[orden[k]] = true;
                break;
            case Final::YaNoEstaba: quitar[orden[k]] = true; break;
            case Final::Omitida: informe.omitidos.push_back(std::move(p.texto)); break;
            case Final::Error: informe.errores.push_back(std::move(p.texto)); break;
            case Final::Conservada: conservadas.push_back(std::move(p.ruta)); break;
        }
    }
    for (const fs::path& c : conservadas) {
        informe.conservados.push_back(c.string());
        for (std::string& n : nombres_ajenos(c, m, raices, 20)) {
            if (std::ranges::find(conservadas, fs::path(n)) == conservadas.end()) informe.ajenos.push_back(std::move(n));
        }
    }
    std::vector<EntradaManifiesto> quedan;
    for (std::size_t i = 0; i < m.entradas.size(); ++i)
        if (!quitar[i]) quedan.push_back(std::move(m.entradas[i]));
    m.entradas = std::move(quedan);
    return informe;
}

}  // namespace velto
