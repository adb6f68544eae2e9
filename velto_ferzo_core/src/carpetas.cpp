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
#include <cerrno>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace ferzo {

namespace fs = std::filesystem;

namespace {

struct Identidad {
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    friend bool operator==(const Identidad&, const Identidad&) = default;
    friend auto operator<=>(const Identidad&, const Identidad&) = default;
};

std::optional<Identidad> identidad(const fs::path& ruta, bool seguir_enlaces) {
    struct stat st {};
    const int r = seguir_enlaces ? ::stat(ruta.c_str(), &st) : ::lstat(ruta.c_str(), &st);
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
        // The folders on the way down, by identity: a link back into one of them is a cycle.
        const auto id = identidad(carpeta, true);
        if (id && std::find(camino_.begin(), camino_.end(), *id) != camino_.end()) return {};
        if (id) camino_.push_back(*id);
        std::error_code ec;
        fs::directory_iterator it(carpeta, ec);
        if (ec) return std::unexpected(error_carpeta(carpeta, ec));
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return std::unexpected(error_carpeta(carpeta, ec));
            const fs::path& ruta = it->path();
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
        if (id) camino_.pop_back();
        return {};
    }

    std::vector<ArchivoCarpeta> archivos;

private:
    static std::string error_carpeta(const fs::path& carpeta, const std::error_code& ec) {
        return "Error leyendo carpeta '" + tabro::ruta_como_texto(carpeta) + "': " + tabro::texto_error_sistema(ec.value());
    }

    bool subcarpetas_;
    const std::set<std::string, std::less<>>& filtro_;
    std::vector<Identidad> camino_;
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

// The name proposed with the prefix and suffix already mapped: a preview maps them once for
// all its files.
std::string proponer_con_bordes(std::string_view nombre, const OpcionesRenombrado& opciones, std::string_view prefijo,
                                std::string_view sufijo) {
    std::string raiz;
    std::optional<std::string> extension;
    if (tabro::utf8_valido(nombre)) {
        const std::size_t punto = nombre.rfind('.');
        if (punto != std::string_view::npos && punto != 0) {
            raiz = nombre.substr(0, punto);
            extension = std::string(nombre.substr(punto + 1));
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
    std::string nuevo;
    nuevo.reserve(prefijo.size() + raiz.size() + sufijo.size() + 8);
    nuevo += prefijo;
    nuevo += raiz;
    nuevo += sufijo;
    std::string ext = extension.value_or("");
    if (opciones.minusculas) {
        nuevo = tabro::a_minusculas(nuevo);
        ext = tabro::a_minusculas(ext);
    }
    if (!ext.empty()) {
        nuevo += '.';
        nuevo += ext;
    }
    return nuevo;
}

}  // namespace

std::string proponer_nombre(std::string_view nombre, const OpcionesRenombrado& opciones) {
    return proponer_con_bordes(nombre, opciones, mapear(tabro::recortar(opciones.prefijo), opciones),
                               mapear(tabro::recortar(opciones.sufijo), opciones));
}

std::vector<PropuestaRenombrado> previsualizar_renombrado(const std::vector<ArchivoCarpeta>& archivos,
                                                          const OpcionesRenombrado& opciones) {
    std::vector<PropuestaRenombrado> propuestas;
    propuestas.reserve(archivos.size());
    std::unordered_set<std::string> destinos;
    destinos.reserve(archivos.size());
    const std::string prefijo = mapear(tabro::recortar(opciones.prefijo), opciones);
    const std::string sufijo = mapear(tabro::recortar(opciones.sufijo), opciones);
    // Each folder's names read once, in ASCII lower case: a target whose name is not among
    // them is free without asking the disk for it (the preview follows every keystroke over
    // thousands of files); one that is gets its identity checked.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> nombres_por_carpeta;
    const auto puede_existir = [&](const fs::path& carpeta, std::string_view nombre) {
        auto [it, nueva] = nombres_por_carpeta.try_emplace(carpeta.native());
        if (nueva) {
            if (DIR* d = ::opendir(carpeta.c_str())) {
                it->second.emplace();
                while (const dirent* e = ::readdir(d)) it->second->insert(tabro::a_minusculas_ascii(e->d_name));
                ::closedir(d);
            }
        }
        return !it->second || it->second->contains(tabro::a_minusculas_ascii(nombre));
    };
    for (const ArchivoCarpeta& a : archivos) {
        PropuestaRenombrado p;
        p.ruta_actual = a.ruta;
        p.nombre_actual = tabro::nombre_archivo_unicode(a.ruta).value_or(a.nombre);
        p.nombre_nuevo = proponer_con_bordes(p.nombre_actual, opciones, prefijo, sufijo);
        const fs::path carpeta = a.ruta.has_parent_path() ? a.ruta.parent_path() : fs::path(".");
        p.ruta_nueva = carpeta / p.nombre_nuevo;
        p.cambia = p.nombre_nuevo != p.nombre_actual;
        const bool duplicado = !destinos.insert(tabro::a_minusculas_ascii(p.ruta_nueva.native())).second;
        bool ocupado = false;
        if (p.cambia && puede_existir(carpeta, p.nombre_nuevo)) {
            // Taken by what is there, not by the spelling: the same file under another
            // letter case is free, another file whose name differs only in case is not.
            if (const auto destino = identidad(p.ruta_nueva, false))
                ocupado = destino != identidad(p.ruta_actual, false);
        }
        p.conflicto = duplicado || ocupado;
        propuestas.push_back(std::move(p));
    }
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
            } else if (error == EEXIST && identidad(p.ruta_nueva, false) == identidad(p.ruta_actual, false)) {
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
        auto tabla = convertir_archivo_a_tabla(a.ruta, opciones_pdf);
        if (!tabla) {
            r.avisos.push_back(a.nombre + ": " + tabla.error());
            continue;
        }
        if (incluir_col_origen) insertar_columna_origen(*tabla, "Archivo_Origen", a.nombre);
        if (!primera) {
            primera = std::move(*tabla);
            continue;
        }
        // Rows are appended where they are, each copied once.
        if (!anexador) anexador.emplace(*primera);
        if (auto anexada = anexador->anexar(*tabla); !anexada) r.avisos.push_back(a.nombre + ": " + anexada.error().mensaje());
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
