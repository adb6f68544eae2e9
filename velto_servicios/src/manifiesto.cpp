// The install manifest: its document, recognising an installation and removing what it lists.
#include "velto_servicios/manifiesto.hpp"

#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include <dirent.h>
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

std::expected<fs::path, std::string> ruta_listada(const RaicesManifiesto& raices, const EntradaManifiesto& entrada) {
    const auto raiz = carpeta_raiz(raices, entrada.raiz);
    if (!raiz || !raiz->is_absolute()) return std::unexpected(std::string("su carpeta base no se conoce"));
    const std::string_view ruta = entrada.ruta;
    if (ruta.starts_with('/')) return std::unexpected(std::string("es una ruta absoluta"));
    const auto base = canonica(*raiz);
    if (!base) return std::unexpected("su carpeta base '" + raiz->string() + "' no existe");
    fs::path actual = *base;
    std::size_t inicio = 0;
    while (inicio < ruta.size()) {
        std::size_t fin = ruta.find('/', inicio);
        if (fin == std::string_view::npos) fin = ruta.size();
        const std::string_view parte = ruta.substr(inicio, fin - inicio);
        if (parte.empty() || parte == "." || parte == "..")
            return std::unexpected(std::string("contiene '..', '.' o partes vacías"));
        actual /= std::string(parte);
        // Every folder on the way must be a real folder: a link there would lead outside.
        if (fin < ruta.size()) {
            struct stat st {};
            if (::lstat(actual.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                return std::unexpected(std::string("pasa por un enlace o un archivo que lleva fuera de su carpeta"));
        }
        inicio = fin + 1;
    }
    return actual;
}

namespace {

// The names in a folder that the manifest does not list (at most a few, for the message).
std::vector<std::string> nombres_ajenos(const fs::path& carpeta, const ManifiestoInstalacion& m,
                                        const RaicesManifiesto& raices, std::size_t limite) {
    std::vector<fs::path> listadas;
    for (const EntradaManifiesto& e : m.entradas) {
        if (e.tipo == TipoEntradaManifiesto::Asociacion) continue;
        if (auto r = ruta_listada(raices, e)) listadas.push_back(std::move(*r));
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

    std::vector<bool> quitar(m.entradas.size(), false);
    std::vector<fs::path> conservadas;
    for (std::size_t i : orden) {
        const EntradaManifiesto& e = m.entradas[i];
        auto ruta = ruta_listada(raices, e);
        if (!ruta) {
            informe.omitidos.push_back(fmt::format("'{}' se omitió: {}.", descripcion_entrada(e), ruta.error()));
            continue;
        }
        struct stat st {};
        if (::lstat(ruta->c_str(), &st) != 0) {
            if (errno == ENOENT) quitar[i] = true;  // already gone
            else informe.errores.push_back(fmt::format("'{}': {}", ruta->string(), tabro::texto_error_sistema(errno)));
            continue;
        }
        int resultado = 0;
        if (e.tipo == TipoEntradaManifiesto::Carpeta && S_ISDIR(st.st_mode)) {
            resultado = ::rmdir(ruta->c_str());
            if (resultado != 0 && (errno == ENOTEMPTY || errno == EEXIST)) {
                conservadas.push_back(*ruta);
                continue;
            }
        } else if (S_ISDIR(st.st_mode)) {
            informe.omitidos.push_back(fmt::format("'{}' se omitió: es una carpeta y no figura como tal.", ruta->string()));
            continue;
        } else {
            // A file, or whatever stands in its place: a link goes as a link.
            resultado = ::unlink(ruta->c_str());
        }
        if (resultado != 0) {
            informe.errores.push_back(fmt::format("'{}': {}", ruta->string(), tabro::texto_error_sistema(errno)));
            continue;
        }
        quitar[i] = true;
        ++informe.retirados;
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
