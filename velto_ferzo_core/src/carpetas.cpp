// The folder batches: the listing under an extension filter, normalised file names and the
// batch rename, and the consolidation of every file that reads as a table.
#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

namespace ferzo {

namespace fs = std::filesystem;

namespace {

struct Identidad {
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    friend bool operator==(const Identidad&, const Identidad&) = default;
    friend auto operator<=>(const Identidad&, const Identidad&) = default;
};

std::optional<Identidad> identidad(const char* ruta, bool seguir_enlaces) {
    struct stat st {};
    const int r = seguir_enlaces ? ::stat(ruta, &st) : ::lstat(ruta, &st);
    if (r != 0) return std::nullopt;
    return Identidad{st.st_dev, st.st_ino};
}

std::string extension_archivo(const fs::path& ruta) {
    const auto ext = tabro::extension_de_ruta(ruta.filename().native());
    if (!ext || !tabro::utf8_valido(*ext)) return {};
    return tabro::a_minusculas_ascii(*ext);
}

class Recorrido {
public:
    Recorrido(bool subcarpetas, const std::set<std::string, std::less<>>& filtro)
        : subcarpetas_(subcarpetas), filtro_(filtro) {}

    std::expected<void, std::string> recorrer(const fs::path& carpeta, const std::string& relativa) {
        // Every real folder is walked once, by identity, whatever links lead to it: a link back
        // into the walk is no cycle, and two links to one folder do not list it twice.
        if (const auto id = identidad(carpeta.c_str(), true); id && !vistas_.insert(*id).second) return {};
        std::error_code ec;
        fs::directory_iterator it(carpeta, ec);
        if (ec) return std::unexpected(error_carpeta(carpeta, ec));
        // In name order, so the path a folder is listed under does not depend on the order
        // the system gives the entries in.
        std::vector<fs::path> entradas;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return std::unexpected(error_carpeta(carpeta, ec));
            entradas.push_back(it->path());
        }
        std::sort(entradas.begin(), entradas.end(),
                  [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
        for (const fs::path& ruta : entradas) {
            struct stat st {};
            if (::stat(ruta.c_str(), &st) != 0) continue;  // an entry that cannot be read
            const std::string nombre = tabro::utf8_con_reemplazo(ruta.filename().native());
            const std::string relativo = relativa.empty() ? nombre : relativa + "/" + nombre;
            if (S_ISDIR(st.st_mode)) {
                if (!subcarpetas_) continue;
                if (auto r = recorrer(ruta, relativo); !r) return r;
            } else if (S_ISREG(st.st_mode)) {
                std::string ext = extension_archivo(ruta);
                if (!filtro_.empty() && !filtro_.contains(ext)) continue;
                archivos.push_back({ruta, relativo, std::move(ext), static_cast<std::uint64_t>(st.st_size)});
            }
        }
        return {};
    }

    std::vector<ArchivoCarpeta> archivos;

private:
    static std::string error_carpeta(const fs::path& carpeta, const std::error_code& ec) {
        return "Error leyendo carpeta '" + tabro::ruta_como_texto(carpeta) + "': " + tabro::texto_error_sistema(ec.value());
    }

    bool subcarpetas_;
    const std::set<std::string, std::less<>>& filtro_;
    std::set<Identidad> vistas_;
};

// The characters a name loses to "_" whatever the options.
constexpr std::u32string_view kProhibidos = U"\"*/:<>?\\|";

char32_t sin_acento(char32_t c) {
    if (c < 0xC0) return c;  // every accented letter of the table is past ASCII and Latin-1's signs
    struct Grupo {
        std::u32string_view letras;
        char32_t base;
    };
    static constexpr Grupo kGrupos[] = {
        {U"ÀÁÂÃÄÅ", U'A'}, {U"Ç", U'C'},     {U"ÈÉÊË", U'E'}, {U"ÌÍÎÏ", U'I'}, {U"Ñ", U'N'},
        {U"ÒÓÔÕÖ", U'O'},  {U"ÙÚÛÜ", U'U'},  {U"àáâãäå", U'a'}, {U"ç", U'c'}, {U"èéêë", U'e'},
        {U"ìíîï", U'i'},   {U"ñ", U'n'},     {U"òóôõö", U'o'}, {U"ùúûü", U'u'},
    };
    for (const Grupo& g : kGrupos)
        if (g.letras.find(c) != std::u32string_view::npos) return g.base;
    return c;
}

std::string mapear(std::string_view texto, const OpcionesRenombrado& o) {
    std::string r;
    r.reserve(texto.size());
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const auto b = static_cast<unsigned char>(texto[pos]);
        // Plain ASCII letters and digits stay as they are under every option.
        if (b < 0x80 && tabro::es_alfanumerico_ascii(static_cast<char>(b))) {
            r += static_cast<char>(b);
            ++pos;
            continue;
        }
        char32_t c = tabro::siguiente_codigo(texto, pos);
        if (kProhibidos.find(c) != std::u32string_view::npos) {
            c = U'_';
        } else if (o.espacios_a_guion_bajo && tabro::es_espacio_blanco(c)) {
            c = U'_';
        } else if (o.sin_acentos) {
            c = sin_acento(c);
        }
        tabro::anexar_utf8(r, c);
    }
    return r;
}

}  // namespace

std::expected<std::vector<ArchivoCarpeta>, std::string> listar_archivos_carpeta(
    const fs::path& ruta, bool incluir_subcarpetas, const std::vector<std::string>& extensiones) {
    std::error_code ec;
    if (!fs::is_directory(ruta, ec))
        return std::unexpected("La ruta '" + tabro::ruta_como_texto(ruta) + "' no es una carpeta válida.");
    std::set<std::string, std::less<>> filtro;
    for (const std::string& palabra : extensiones) {
        std::string_view p = tabro::recortar(palabra);
        while (!p.empty() && p.front() == '.') p.remove_prefix(1);
        if (!p.empty()) filtro.insert(tabro::a_minusculas_ascii(p));
    }
    Recorrido recorrido(incluir_subcarpetas, filtro);
    if (auto r = recorrido.recorrer(ruta, ""); !r) return std::unexpected(std::move(r.error()));
    std::stable_sort(recorrido.archivos.begin(), recorrido.archivos.end(),
                     [](const ArchivoCarpeta& a, const ArchivoCarpeta& b) { return a.nombre < b.nombre; });
    return std::move(recorrido.archivos);
}

namespace {

// A name's cleaned stem ("archivo" when nothing is left of it) and its extension (empty when
// none), which do not depend on the prefix and suffix.
struct PartesNombre {
    std::string raiz;
    std::string extension;
};

PartesNombre partes_nombre(std::string_view nombre, const OpcionesRenombrado& opciones) {
    std::string raiz;
    std::string extension;
    if (tabro::utf8_valido(nombre)) {
        const std::size_t punto = nombre.rfind('.');
        if (punto != std::string_view::npos && punto != 0) {
            raiz = nombre.substr(0, punto);
            extension = nombre.substr(punto + 1);
        } else {
            raiz = nombre;
        }
    } else {
        raiz = tabro::utf8_con_reemplazo(nombre);
    }
    raiz = mapear(raiz, opciones);
    if (opciones.espacios_a_guion_bajo) {
        std::string limpia;
        for (const char c : raiz)
            if (c != '_' || limpia.empty() || limpia.back() != '_') limpia += c;
        const std::size_t a = limpia.find_first_not_of('_');
        raiz = a == std::string::npos ? std::string() : limpia.substr(a, limpia.find_last_not_of('_') - a + 1);
    } else {
        raiz = std::string(tabro::recortar(raiz));
    }
    if (raiz.empty()) raiz = "archivo";
    return {std::move(raiz), std::move(extension)};
}

// The name proposed with the prefix and suffix already mapped.
std::string proponer_con_bordes(std::string_view nombre, const OpcionesRenombrado& opciones, std::string_view prefijo,
                                std::string_view sufijo) {
    PartesNombre partes = partes_nombre(nombre, opciones);
    std::string nuevo;
    nuevo.reserve(prefijo.size() + partes.raiz.size() + sufijo.size() + 8);
    nuevo += prefijo;
    nuevo += partes.raiz;
    nuevo += sufijo;
    if (opciones.minusculas) {
        nuevo = tabro::a_minusculas(nuevo);
        partes.extension = tabro::a_minusculas(partes.extension);
    }
    if (!partes.extension.empty()) {
        nuevo += '.';
        nuevo += partes.extension;
    }
    return nuevo;
}

// The capital sigma, the one letter whose lower case depends on its neighbours (final or
// not): a name holding it is lowered whole.
constexpr std::string_view kSigmaMayuscula = "\xCE\xA3";

// Eight bytes at once in ASCII lower case.
constexpr std::uint64_t minusculas_ascii_8(std::uint64_t x) noexcept {
    constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
    const std::uint64_t siete = x & (0x7F * kUnos);
    const std::uint64_t desde_a = siete + (0x80 - 'A') * kUnos;    // high bit: at least 'A'
    const std::uint64_t tras_z = siete + (0x80 - 'Z' - 1) * kUnos;  // high bit: past 'Z'
    const std::uint64_t mayusculas = (desde_a ^ tras_z) & ~x & (0x80 * kUnos);
    return x | (mayusculas >> 2);
}

// A hash of the text in ASCII lower case: texts equal but for ASCII letter case share it.
std::uint64_t hash_sin_mayusculas(std::string_view t) noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ t.size();
    const auto mezclar = [&h](std::uint64_t palabra) {
        h = (h ^ minusculas_ascii_8(palabra)) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    };
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        std::uint64_t palabra = 0;
        std::memcpy(&palabra, t.data() + i, 8);
        mezclar(palabra);
    }
    if (i < t.size()) {
        std::uint64_t palabra = 0;
        std::memcpy(&palabra, t.data() + i, t.size() - i);
        mezclar(palabra);
    }
    return h ^ (h >> 29);
}

}  // namespace

// The preview's own pieces, named so that the preview's data may hold them.
namespace previa {

// An open-addressing set of entries known by number, compared through the caller: no
// allocation per entry, and its room kept when it is emptied for the next keystroke.
class IndiceEntradas {
public:
    void vaciar(std::size_t entradas) {
        const std::size_t celdas = std::bit_ceil(std::max<std::size_t>(16, entradas * 2));
        if (celdas_.size() == celdas) {
            std::fill(celdas_.begin(), celdas_.end(), 0);
        } else {
            celdas_.assign(celdas, 0);
        }
    }
    // The entry already there that `igual` takes for this one, or none after adding `id`.
    template <class Igual>
    std::optional<std::uint32_t> insertar(std::uint64_t hash, std::uint32_t id, Igual&& igual) {
        const std::uint64_t marca = hash & ~std::uint64_t{0xFFFFFFFF};
        const std::size_t mascara = celdas_.size() - 1;
        for (std::size_t k = static_cast<std::size_t>(hash) & mascara;; k = (k + 1) & mascara) {
            const std::uint64_t celda = celdas_[k];
            if (celda == 0) {
                celdas_[k] = marca | (std::uint64_t{id} + 1);
                return std::nullopt;
            }
            const auto otro = static_cast<std::uint32_t>((celda & 0xFFFFFFFF) - 1);
            if ((celda & ~std::uint64_t{0xFFFFFFFF}) == marca && igual(otro)) return otro;
        }
    }
    template <class Igual>
    bool contiene(std::uint64_t hash, Igual&& igual) const {
        if (celdas_.empty()) return false;
        const std::uint64_t marca = hash & ~std::uint64_t{0xFFFFFFFF};
        const std::size_t mascara = celdas_.size() - 1;
        for (std::size_t k = static_cast<std::size_t>(hash) & mascara;; k = (k + 1) & mascara) {
            const std::uint64_t celda = celdas_[k];
            if (celda == 0) return false;
            if ((celda & ~std::uint64_t{0xFFFFFFFF}) == marca &&
                igual(static_cast<std::uint32_t>((celda & 0xFFFFFFFF) - 1)))
                return true;
        }
    }

private:
    std::vector<std::uint64_t> celdas_;
};

// A range of bytes in one of the preview's texts.
struct TramoPrevia {
    std::size_t inicio = 0;
    std::size_t largo = 0;
    std::string_view en(const std::string& texto) const { return std::string_view(texto).substr(inicio, largo); }
};

TramoPrevia anexar_a_previa(std::string& texto, std::string_view parte) {
    const TramoPrevia t{texto.size(), parte.size()};
    texto += parte;
    return t;
}

}  // namespace previa

using previa::anexar_a_previa;
using previa::IndiceEntradas;
using previa::TramoPrevia;

struct PreviaRenombrado::Datos {
    struct Archivo {
        std::string ruta;    // the listed path's text
        std::string nombre;  // the listed relative name
        std::string actual;  // the name a proposal starts from
        std::uint32_t carpeta = 0;
    };
    struct Carpeta {
        std::string base;  // the folder's text ready for a name after it
        // Its names are known (read, or no folder there); otherwise every target in it is
        // asked for on the disk.
        bool nombres_conocidos = false;
    };
    struct NombreExistente {
        std::uint32_t carpeta = 0;
        TramoPrevia nombre;
    };
    // Under the letter options they were cut with.
    struct Partes {
        TramoPrevia raiz;
        TramoPrevia raiz_minusculas;  // the stem lowered alone, when the options lower names
        TramoPrevia extension;        // lowered when the options lower names
        bool sigma = false;           // the stem holds a capital sigma
    };

    std::vector<Archivo> archivos;
    std::vector<Carpeta> carpetas;
    // The names each folder held, found by folder and name in ASCII lower case.
    std::string texto_existentes;
    std::vector<NombreExistente> existentes;
    IndiceEntradas indice_existentes;

    std::optional<std::array<bool, 3>> opciones_partes;
    std::string texto_partes;
    std::vector<Partes> partes;

    IndiceEntradas destinos;
    std::string unida;  // a name lowered whole

    static std::uint64_t hash_existente(std::uint32_t carpeta, std::string_view nombre) noexcept {
        return hash_sin_mayusculas(nombre) ^ (std::uint64_t{carpeta} * 0xD6E8FEB86659FD93ULL);
    }

    void leer_carpeta(std::uint32_t indice, const fs::path& carpeta) {
        DIR* d = ::opendir(carpeta.c_str());
        if (d == nullptr) {
            // Nothing can be in a folder that is not there; one that cannot be read may still
            // hold the target.
            carpetas[indice].nombres_conocidos = errno == ENOENT || errno == ENOTDIR;
            return;
        }
        carpetas[indice].nombres_conocidos = true;
        while (const dirent* e = ::readdir(d))
            existentes.push_back({indice, anexar_a_previa(texto_existentes, e->d_name)});
        ::closedir(d);
    }

    bool puede_existir(std::uint32_t carpeta, std::string_view nombre) const {
        if (!carpetas[carpeta].nombres_conocidos) return true;
        return indice_existentes.contiene(hash_existente(carpeta, nombre), [&](std::uint32_t otro) {
            const NombreExistente& e = existentes[otro];
            return e.carpeta == carpeta && tabro::iguales_sin_mayusculas_ascii(e.nombre.en(texto_existentes), nombre);
        });
    }

    void cortar_partes(const OpcionesRenombrado& opciones) {
        const std::array<bool, 3> clave{opciones.sin_acentos, opciones.espacios_a_guion_bajo, opciones.minusculas};
        if (opciones_partes == clave) return;
        opciones_partes = clave;
        texto_partes.clear();
        partes.clear();
        partes.reserve(archivos.size());
        for (const Archivo& a : archivos) {
            const PartesNombre n = partes_nombre(a.actual, opciones);
            Partes p;
            p.raiz = anexar_a_previa(texto_partes, n.raiz);
            p.sigma = n.raiz.find(kSigmaMayuscula) != std::string::npos;
            if (opciones.minusculas) {
                p.raiz_minusculas = anexar_a_previa(texto_partes, tabro::a_minusculas(n.raiz));
                p.extension = anexar_a_previa(texto_partes, tabro::a_minusculas(n.extension));
            } else {
                p.extension = anexar_a_previa(texto_partes, n.extension);
            }
            partes.push_back(p);
        }
    }
};

PreviaRenombrado::PreviaRenombrado() = default;
PreviaRenombrado::PreviaRenombrado(PreviaRenombrado&&) noexcept = default;
PreviaRenombrado& PreviaRenombrado::operator=(PreviaRenombrado&&) noexcept = default;
PreviaRenombrado::~PreviaRenombrado() = default;

PreviaRenombrado::PreviaRenombrado(const std::vector<ArchivoCarpeta>& archivos) : d_(std::make_unique<Datos>()) {
    Datos& d = *d_;
    d.archivos.reserve(archivos.size());
    std::unordered_map<std::string, std::uint32_t> carpetas;
    for (const ArchivoCarpeta& a : archivos) {
        const fs::path carpeta = a.ruta.has_parent_path() ? a.ruta.parent_path() : fs::path(".");
        auto [it, nueva] = carpetas.try_emplace(carpeta.native(), static_cast<std::uint32_t>(d.carpetas.size()));
        if (nueva) {
            // A name joins the folder as the path operator joins it: a separator after a
            // folder that ends in a name.
            std::string base = (carpeta / "x").native();
            base.pop_back();
            d.carpetas.push_back({std::move(base), false});
            d.leer_carpeta(it->second, carpeta);
        }
        d.archivos.push_back({a.ruta.native(), a.nombre, tabro::nombre_archivo_unicode(a.ruta).value_or(a.nombre),
                              it->second});
    }
    d.indice_existentes.vaciar(d.existentes.size());
    for (std::uint32_t i = 0; i < d.existentes.size(); ++i) {
        const Datos::NombreExistente& e = d.existentes[i];
        // Equal names in one folder under another case are one entry: only whether the name
        // may be there counts.
        (void)d.indice_existentes.insertar(Datos::hash_existente(e.carpeta, e.nombre.en(d.texto_existentes)), i,
                                           [&](std::uint32_t otro) {
                                               const Datos::NombreExistente& o = d.existentes[otro];
                                               return o.carpeta == e.carpeta &&
                                                      tabro::iguales_sin_mayusculas_ascii(
                                                          o.nombre.en(d.texto_existentes),
                                                          e.nombre.en(d.texto_existentes));
                                           });
    }
}

bool PreviaRenombrado::es_de(const std::vector<ArchivoCarpeta>& archivos) const {
    if (!d_) return archivos.empty();
    if (d_->archivos.size() != archivos.size()) return false;
    for (std::size_t i = 0; i < archivos.size(); ++i) {
        const Datos::Archivo& a = d_->archivos[i];
        if (a.ruta != archivos[i].ruta.native() || a.nombre != archivos[i].nombre) return false;
    }
    return true;
}

void PreviaRenombrado::proponer(const OpcionesRenombrado& opciones, std::vector<PropuestaRenombrado>& propuestas) {
    if (!d_) d_ = std::make_unique<Datos>();
    Datos& d = *d_;
    d.cortar_partes(opciones);
    const std::string prefijo = mapear(tabro::recortar(opciones.prefijo), opciones);
    const std::string sufijo = mapear(tabro::recortar(opciones.sufijo), opciones);
    const std::string prefijo_minusculas = opciones.minusculas ? tabro::a_minusculas(prefijo) : std::string();
    const std::string sufijo_minusculas = opciones.minusculas ? tabro::a_minusculas(sufijo) : std::string();
    const bool bordes_sigma =
        prefijo.find(kSigmaMayuscula) != std::string::npos || sufijo.find(kSigmaMayuscula) != std::string::npos;

    propuestas.resize(d.archivos.size());
    d.destinos.vaciar(d.archivos.size());
    for (std::size_t i = 0; i < d.archivos.size(); ++i) {
        const Datos::Archivo& a = d.archivos[i];
        const Datos::Partes& partes = d.partes[i];
        PropuestaRenombrado& p = propuestas[i];
        p.ruta_actual.assign(a.ruta);
        p.nombre_actual.assign(a.actual);
        std::string& nuevo = p.nombre_nuevo;
        nuevo.clear();
        if (!opciones.minusculas) {
            nuevo += prefijo;
            nuevo += partes.raiz.en(d.texto_partes);
            nuevo += sufijo;
        } else if (bordes_sigma || partes.sigma) {
            d.unida.assign(prefijo);
            d.unida += partes.raiz.en(d.texto_partes);
            d.unida += sufijo;
            nuevo.assign(tabro::a_minusculas(d.unida));
        } else {
            // Every other letter lowers alone: the parts lowered apart join into the whole.
            nuevo += prefijo_minusculas;
            nuevo += partes.raiz_minusculas.en(d.texto_partes);
            nuevo += sufijo_minusculas;
        }
        if (const std::string_view ext = partes.extension.en(d.texto_partes); !ext.empty()) {
            nuevo += '.';
            nuevo += ext;
        }
        const Datos::Carpeta& carpeta = d.carpetas[a.carpeta];
        p.ruta_nueva.assign(carpeta.base);
        p.ruta_nueva += nuevo;
        p.cambia = nuevo != a.actual;
        const auto id = static_cast<std::uint32_t>(i);
        const bool duplicado = d.destinos
                                   .insertar(hash_sin_mayusculas(p.ruta_nueva), id,
                                             [&](std::uint32_t otro) {
                                                 return tabro::iguales_sin_mayusculas_ascii(
                                                     propuestas[otro].ruta_nueva, p.ruta_nueva);
                                             })
                                   .has_value();
        bool ocupado = false;
        if (p.cambia && d.puede_existir(a.carpeta, nuevo)) {
            // Taken by what is there, not by the spelling: the same file under another
            // letter case is free, another file whose name differs only in case is not.
            if (const auto destino = identidad(p.ruta_nueva.c_str(), false))
                ocupado = destino != identidad(p.ruta_actual.c_str(), false);
        }
        p.conflicto = duplicado || ocupado;
    }
}

std::string proponer_nombre(std::string_view nombre, const OpcionesRenombrado& opciones) {
    return proponer_con_bordes(nombre, opciones, mapear(tabro::recortar(opciones.prefijo), opciones),
                               mapear(tabro::recortar(opciones.sufijo), opciones));
}

std::vector<PropuestaRenombrado> previsualizar_renombrado(const std::vector<ArchivoCarpeta>& archivos,
                                                          const OpcionesRenombrado& opciones) {
    PreviaRenombrado previa(archivos);
    std::vector<PropuestaRenombrado> propuestas;
    previa.proponer(opciones, propuestas);
    return propuestas;
}

std::expected<std::size_t, std::string> aplicar_renombrado(const std::vector<PropuestaRenombrado>& propuestas) {
    std::size_t renombrados = 0;
    for (const PropuestaRenombrado& p : propuestas) {
        if (!p.cambia || p.conflicto) continue;
        int error = 0;
        if (::renameat2(AT_FDCWD, p.ruta_actual.c_str(), AT_FDCWD, p.ruta_nueva.c_str(), RENAME_NOREPLACE) != 0) {
            error = errno;
            if (error == EINVAL || error == ENOSYS) {
                // A file system without the flag: a new link fails when the name is taken.
                error = ::link(p.ruta_actual.c_str(), p.ruta_nueva.c_str()) == 0 && ::unlink(p.ruta_actual.c_str()) == 0
                            ? 0
                            : errno;
            } else if (error == EEXIST &&
                       identidad(p.ruta_nueva.c_str(), false) == identidad(p.ruta_actual.c_str(), false)) {
                // The same file under another letter case, on a case-blind file system.
                error = std::rename(p.ruta_actual.c_str(), p.ruta_nueva.c_str()) == 0 ? 0 : errno;
            }
        }
        if (error != 0)
            return std::unexpected("Error renombrando '" + p.nombre_actual + "' -> '" + p.nombre_nuevo +
                                   "': " + tabro::texto_error_sistema(error));
        ++renombrados;
    }
    return renombrados;
}

std::expected<ResultadoConsolidacion, std::string> consolidar_carpeta(const std::vector<ArchivoCarpeta>& archivos,
                                                                      bool incluir_col_origen,
                                                                      const OpcionesPdf& opciones_pdf) {
    constexpr std::string_view kNombre = "Consolidado_Velto_Ferzo.csv";
    if (archivos.empty()) return std::unexpected(std::string("No hay archivos seleccionados para consolidar."));
    ResultadoConsolidacion r;
    std::optional<TablaDatos> primera;
    std::optional<tabro::AnexadorTablas> anexador;
    for (const ArchivoCarpeta& a : archivos) {
        auto convertida = convertir_archivo_a_tabla(a.ruta, opciones_pdf);
        if (!convertida) {
            r.avisos.push_back(a.nombre + ": " + convertida.error());
            continue;
        }
        TablaDatos& tabla = convertida->tabla;
        if (incluir_col_origen) insertar_columna_origen(tabla, "Archivo_Origen", a.nombre);
        if (!primera) {
            primera = std::move(tabla);
        } else {
            // Rows are appended where they are, each copied once.
            if (!anexador) anexador.emplace(*primera);
            if (auto anexada = anexador->anexar(tabla); !anexada) {
                r.avisos.push_back(a.nombre + ": " + anexada.error().mensaje());
                continue;
            }
        }
        // What the file's reader left out of the rows it gave (an archive's members, a PDF's
        // pages) is named beside them.
        if (!convertida->aviso.empty()) r.avisos.push_back(a.nombre + ": " + convertida->aviso);
    }
    if (!primera) return std::unexpected(std::string("Ninguno de los archivos de la carpeta pudo consolidarse como tabla."));
    if (anexador) {
        r.tabla = std::move(*anexador).terminar(kNombre);
    } else {
        r.tabla = std::move(*primera);
        r.tabla.nombre_archivo = kNombre;
    }
    return r;
}

}  // namespace ferzo
