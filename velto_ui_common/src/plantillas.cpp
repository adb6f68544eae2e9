// Reading the template catalogue.
#include "velto_ui_common/plantillas.hpp"

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

namespace velto {

namespace fs = std::filesystem;
namespace json = tabro::json;

// Finds the folder that holds catalogo.json, parses that file and turns its entries into the
// welcome templates of one module type. The folder is looked for near the executable first and
// then near the working directory. The parsed entries pass through a cache shared by the whole
// process, while the filtering by module and the check that the template's file exists run again
// on each load. A missing folder or an unreadable catalogue ends as an empty list, so callers
// cannot tell it from a catalogue with no match.
std::vector<fs::path> candidatos_carpeta_catalogo(const std::optional<fs::path>& ejecutable,
                                                  const std::optional<fs::path>& trabajo) {
    std::vector<fs::path> c;
    if (ejecutable && ejecutable->has_parent_path()) {
        fs::path carpeta = ejecutable->parent_path();
        // Climbs at most four folders: /opt/velto/bin/app gives plantillas under /opt/velto/bin,
        // /opt/velto, /opt and /.
        for (int i = 0; i < 4; ++i) {
            c.push_back(carpeta / "plantillas");
            // The root is its own parent and a bare relative name has none; without this stop the
            // same folder would be listed again.
            if (!carpeta.has_parent_path() || carpeta.parent_path() == carpeta) break;
            carpeta = carpeta.parent_path();
        }
    }
    if (trabajo) {
        c.push_back(*trabajo / "plantillas");
        if (trabajo->has_parent_path() && trabajo->parent_path() != *trabajo) {
            c.push_back(trabajo->parent_path() / "plantillas");
        }
    }
    return c;
}

// The first candidate wins, so the order of the list is the priority. The error code keeps an
// inaccessible path from throwing; it just counts as not found.
std::optional<fs::path> buscar_carpeta_catalogo_en(const std::vector<fs::path>& candidatos) {
    for (const fs::path& c : candidatos) {
        std::error_code ec;
        if (fs::is_regular_file(c / "catalogo.json", ec)) return c;
    }
    return std::nullopt;
}

std::optional<fs::path> buscar_carpeta_catalogo() {
    std::optional<fs::path> ejecutable;
    std::error_code ec;
    // The link names the running program whatever the working directory is. If it cannot be read,
    // only the candidates near the working directory remain.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) ejecutable = exe;
    std::optional<fs::path> trabajo;
    fs::path cwd = fs::current_path(ec);
    if (!ec) trabajo = cwd;
    return buscar_carpeta_catalogo_en(candidatos_carpeta_catalogo(ejecutable, trabajo));
}

namespace {

// The order is tied to leer_entrada, whose case numbers are positions in this table; moving a
// field here means moving its case too.
constexpr json::Campo kCamposEntrada[] = {
    {"nombre", true}, {"descripcion"}, {"categoria"}, {"archivo", true}, {"modulo_sugerido"},
};
constexpr json::Registro kRegistroEntrada{"EntradaCatalogoJson", kCamposEntrada};
constexpr json::Campo kCamposCatalogo[] = {{"plantillas"}};
constexpr json::Registro kRegistroCatalogo{"CatalogoJson", kCamposCatalogo};

bool leer_entrada(json::Lector& l, EntradaCatalogoJson& e) {
    return json::leer_registro(l, kRegistroEntrada, [&](json::Lector& lector, std::size_t i) {
        switch (i) {
            case 0: return lector.leer_cadena(e.nombre);
            case 1: return lector.leer_cadena(e.descripcion);
            case 2: return lector.leer_cadena(e.categoria);
            case 3: return lector.leer_cadena(e.archivo);
            default: return lector.leer_cadena(e.modulo_sugerido);
        }
    });
}

bool leer_catalogo(json::Lector& l, std::vector<EntradaCatalogoJson>& entradas) {
    // The table has a single field, so the index is not looked at.
    return json::leer_registro(l, kRegistroCatalogo, [&](json::Lector& lector, std::size_t) {
        if (!lector.abrir_arreglo(json::esperado::kSecuencia)) return false;
        for (;;) {
            bool hay = false;
            if (!lector.siguiente_elemento(hay)) return false;
            // The end of the array is the only successful way out; a failed element stops the
            // whole reading.
            if (!hay) return true;
            EntradaCatalogoJson e;
            if (!leer_entrada(lector, e)) return false;
            entradas.push_back(std::move(e));
        }
    });
}

// One cached reading with the time and size the file had. A failed reading is kept as well, so a
// broken catalogue is not parsed again until it changes.
struct CatalogoGuardado {
    fs::file_time_type modificado;
    std::uintmax_t tamano = 0;
    std::optional<std::vector<EntradaCatalogoJson>> entradas;  // none: unreadable
};

std::optional<std::vector<EntradaCatalogoJson>> leer_archivo_catalogo(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return std::nullopt;
    const std::string texto = ss.str();
    // A text that the replacement would alter is refused whole, rather than shown with substituted
    // characters.
    if (tabro::utf8_con_reemplazo(texto) != texto) return std::nullopt;
    auto r = leer_catalogo_json(texto);
    if (!r) return std::nullopt;
    return std::move(*r);
}

// The parsed catalogue of a file, read again only when its time or size changed.
std::optional<std::vector<EntradaCatalogoJson>> catalogo_en_cache(const fs::path& ruta) {
    static std::mutex mutex;
    static std::map<fs::path, CatalogoGuardado> cache;
    std::error_code ec1;
    std::error_code ec2;
    // The time and size are taken before the content. If the file changes in between, the newer
    // content is stored under the older stamp, and the next call sees the difference and reads
    // again.
    const auto modificado = fs::last_write_time(ruta, ec1);
    const auto tamano = fs::file_size(ruta, ec2);
    if (ec1 || ec2) return std::nullopt;
    // Held through the reading too, so two threads asking at once do not both parse the file.
    std::lock_guard bloqueo(mutex);
    auto it = cache.find(ruta);
    if (it != cache.end() && it->second.modificado == modificado && it->second.tamano == tamano) {
        return it->second.entradas;
    }
    CatalogoGuardado g{modificado, tamano, leer_archivo_catalogo(ruta)};
    // Copied before g is moved into the cache; the caller gets its own list and needs no lock to
    // use it.
    auto entradas = g.entradas;
    cache[ruta] = std::move(g);
    return entradas;
}

}  // namespace

json::Resultado<std::vector<EntradaCatalogoJson>> leer_catalogo_json(std::string_view texto) {
    return json::leer_documento<std::vector<EntradaCatalogoJson>>(texto, leer_catalogo);
}

std::vector<PlantillaBienvenida> plantillas_del_catalogo(const std::vector<EntradaCatalogoJson>& entradas,
                                                         const fs::path& carpeta, TipoModuloSuite tipo) {
    std::vector<PlantillaBienvenida> r;
    const std::string_view palabra_tipo = palabra(tipo);
    for (const EntradaCatalogoJson& e : entradas) {
        // Spaces around the module and ASCII case do not matter, but the rest must match the
        // type's word exactly.
        if (!tabro::iguales_sin_mayusculas_ascii(tabro::recortar(e.modulo_sugerido), palabra_tipo)) continue;
        const fs::path ruta = carpeta / fs::path(e.archivo);
        std::error_code ec;
        if (e.archivo.empty() || !fs::is_regular_file(ruta, ec)) continue;
        const bool hay_categoria = !tabro::recortar(e.categoria).empty();
        const bool hay_descripcion = !tabro::recortar(e.descripcion).empty();
        std::string detalle;
        if (hay_categoria && hay_descripcion) {
            detalle = e.categoria + " • " + e.descripcion;
        } else if (hay_categoria) {
            detalle = e.categoria;
        } else {
            // Also taken when both are blank, so the detail may be empty or just spaces.
            detalle = e.descripcion;
        }
        r.push_back(PlantillaBienvenida{e.nombre, std::move(detalle), ruta, tipo});
    }
    return r;
}

std::vector<PlantillaBienvenida> cargar_plantillas_modulo_en(const fs::path& carpeta, TipoModuloSuite tipo) {
    const auto entradas = catalogo_en_cache(carpeta / "catalogo.json");
    if (!entradas) return {};
    return plantillas_del_catalogo(*entradas, carpeta, tipo);
}

std::vector<PlantillaBienvenida> cargar_plantillas_modulo(TipoModuloSuite tipo) {
    const auto carpeta = buscar_carpeta_catalogo();
    if (!carpeta) return {};
    return cargar_plantillas_modulo_en(*carpeta, tipo);
}

}  // namespace velto
