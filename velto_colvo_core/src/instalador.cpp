// Installing, modifying and removing the suite for the current user. Every path made is
// listed in the manifest before it is made, so an installation stopped midway is still
// removed whole; nothing unlisted is ever removed. The desktop's part of each run is
// escritorio.cpp's.
#include "velto_colvo_core/instalador.hpp"

#include "comunes.hpp"
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

namespace colvo {

using namespace interno;

namespace {

constexpr std::size_t kLimiteRegistroCambios = std::size_t{4} << 20;

template <class... A>
std::string texto(std::string_view plantilla, const A&... valores) {
    return fmt::format(fmt::runtime(plantilla), valores...);
}

std::optional<TextoDoble> problema_carpeta(const fs::path& carpeta) {
    if (!carpeta.is_absolute()) {
        return doble("La carpeta de instalación debe ser una ruta absoluta: '{}'.",
                     "The installation folder must be an absolute path: '{}'.", carpeta.string());
    }
    for (char c : carpeta.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return TextoDoble{"La carpeta de instalación no puede contener saltos de línea ni caracteres de control.",
                              "The installation folder cannot hold line breaks or control characters."};
        }
    }
    if (velto::es_carpeta_protegida(carpeta)) {
        return doble("No se puede usar '{}': es la raíz, la carpeta personal o una carpeta que la contiene.",
                     "'{}' cannot be used: it is the root, the home folder or a folder holding it.", carpeta.string());
    }
    return std::nullopt;
}

bool es_enlace(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

int contar_programas(const fs::path& carpeta) {
    int n = 0;
    for (const velto::ModuloSuite& m : velto::tabla_modulos()) n += es_archivo(carpeta / programa(m.id)) ? 1 : 0;
    return n;
}

TextoDoble texto_sin_programas(const std::optional<fs::path>& origen) {
    const bool enlaces = origen && std::ranges::any_of(velto::tabla_modulos(), [&](const velto::ModuloSuite& m) {
        return es_enlace(*origen / programa(m.id)) || es_enlace(*origen / "bin" / programa(m.id));
    });
    if (enlaces) {
        return doble("Los programas de Suite Velto en '{}' son enlaces simbólicos; el instalador solo copia archivos "
                     "reales.",
                     "The Suite Velto programs in '{}' are symbolic links; the installer copies only real files.",
                     origen->string());
    }
    return doble("No se encontraron programas de Suite Velto en la carpeta origen '{}'.",
                 "No Suite Velto programs were found in the source folder '{}'.",
                 origen ? origen->string() : std::string());
}

const TextoDoble kContenidas{"La carpeta de instalación y la carpeta origen no pueden contenerse una a otra.",
                             "The installation folder and the source folder cannot hold one another."};

struct Paquete {
    fs::path binarios;  // where the program files are
    fs::path carpeta;   // the package folder (the parent of a "bin" folder)
};

std::optional<Paquete> leer_paquete(const fs::path& origen) {
    if (contar_programas(origen / "bin") > 0) return Paquete{origen / "bin", origen};
    if (contar_programas(origen) > 0) return Paquete{origen, origen};
    return std::nullopt;
}

EstadoEnPaquete estado_programa(const fs::path& binarios, std::string_view id) {
    const fs::path ruta = binarios / programa(id);
    if (es_archivo(ruta)) return EstadoEnPaquete::Disponible;
    return es_enlace(ruta) ? EstadoEnPaquete::Enlace : EstadoEnPaquete::Falta;
}

// The first of the programs `quiere` asks for that the package cannot give, and why.
std::optional<TextoDoble> programa_no_disponible(const Paquete& p, const std::array<bool, kNumModulos>& quiere) {
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        if (!quiere[i]) continue;
        const std::string archivo = programa(velto::tabla_modulos()[i].id);
        switch (estado_programa(p.binarios, velto::tabla_modulos()[i].id)) {
            case EstadoEnPaquete::Disponible: break;
            case EstadoEnPaquete::Enlace:
                return doble("'{}' en '{}' es un enlace simbólico y el instalador solo copia archivos reales: "
                             "desmárcalo o usa un paquete sin enlaces.",
                             "'{}' in '{}' is a symbolic link and the installer copies only real files: untick it or "
                             "use a package without links.",
                             archivo, p.binarios.string());
            case EstadoEnPaquete::Falta:
                return doble("Falta '{}' en '{}'.", "'{}' is missing from '{}'.", archivo, p.binarios.string());
        }
    }
    return std::nullopt;
}

// `a` lies inside `b` or is `b` (canonically, where both exist).
bool dentro_de(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1);
    const fs::path cb = fs::weakly_canonical(b, ec2);
    if (ec1 || ec2) return false;
    auto ia = ca.begin();
    for (auto ib = cb.begin(); ib != cb.end(); ++ib, ++ia) {
        if (ib->empty()) continue;
        if (ia == ca.end() || *ia != *ib) return false;
    }
    return true;
}

// Two regular files whose bytes differ (a file that cannot be read differs).
bool distintos(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const auto ta = fs::file_size(a, ec1);
    const auto tb = fs::file_size(b, ec2);
    if (ec1 || ec2 || ta != tb) return true;
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    if (!fa || !fb) return true;
    std::vector<char> ba(std::size_t{1} << 16), bb(ba.size());
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return true;
    }
    return fa.bad() || fb.bad();
}

// ---- copying from the package ----------------------------------------------------------

struct Copia {
    std::string destino;  // relative to the installation folder
    fs::path origen;
    std::string componente;
    bool carpeta = false;
    bool desinstalador = false;  // the installer, copied as the installation's uninstaller
    bool reemplaza = false;      // over a file of the suite that differs
};

// A folder tree: folders and regular files, each folder's names in order. Links are never
// followed: each goes to `enlaces` (relative), and anything else is left out. The kinds come
// from the folder's listing, without a stat a name where the file system gives them.
void arbol_paquete(const fs::path& origen, const std::string& destino, const std::string& componente,
                   std::vector<Copia>& arbol, std::vector<std::string>& enlaces) {
    arbol.push_back({destino, origen, componente, true});
    struct Hijo {
        std::string nombre;
        bool carpeta;
    };
    std::vector<Hijo> hijos;
    std::error_code ec;
    for (fs::directory_iterator it(origen, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::error_code ec_tipo;
        if (it->is_symlink(ec_tipo) && !ec_tipo) {
            enlaces.push_back(destino + "/" + it->path().filename().string());
            continue;
        }
        if (ec_tipo) continue;
        const bool carpeta = it->is_directory(ec_tipo);
        const bool archivo = !ec_tipo && !carpeta && it->is_regular_file(ec_tipo);
        if (ec_tipo || (!carpeta && !archivo)) continue;
        hijos.push_back({it->path().filename().string(), carpeta});
    }
    std::ranges::sort(hijos, {}, &Hijo::nombre);
    for (const Hijo& h : hijos) {
        const std::string rel = destino + "/" + h.nombre;
        if (h.carpeta) {
            arbol_paquete(origen / h.nombre, rel, componente, arbol, enlaces);
        } else {
            arbol.push_back({rel, origen / h.nombre, componente, false});
        }
    }
}

struct Recurso {
    const char* nombre;
    const char* componente;
};
constexpr Recurso kRecursos[] = {{"plantillas", "suite"}, {"legal", "suite"}, {"docs", "docs"}, {"ejemplos", "ejemplos"}};

bool quiere_recurso(const Recurso& r, const SeleccionInstalacion& sel) {
    const std::string_view c = r.componente;
    return c == "docs" ? sel.docs : c == "ejemplos" ? sel.ejemplos : true;
}

// What a run copies, and what it leaves and why.
struct Plan {
    std::vector<Copia> copias;
    std::vector<std::string> ajenos;   // the user's files where the package has another (kept)
    std::vector<std::string> enlaces;  // the package's links, relative (never followed)
};

// The chosen programs and resources the installation lacks. Updating (with its manifest),
// also every file of the suite that differs from the package's and every file the package
// adds to a folder already there; a file the manifest does not list is the user's and stays.
Plan planear(const Paquete& p, const fs::path& carpeta, const SeleccionInstalacion& sel,
             const ManifiestoInstalacion* actualizar) {
    Plan plan;
    // A file of the package for `rel`: copied where nothing stands; updating, over a listed
    // file that differs.
    auto archivo = [&](const std::string& rel, const fs::path& origen, const std::string& componente) {
        const fs::path destino = carpeta / rel;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(destino, ec);
        if (!fs::exists(st)) {
            plan.copias.push_back({rel, origen, componente, false});
        } else if (actualizar && fs::is_regular_file(st) && distintos(origen, destino)) {
            if (actualizar->contiene(RaizManifiesto::Instalacion, rel)) {
                plan.copias.push_back({rel, origen, componente, false, false, true});
            } else {
                plan.ajenos.push_back(destino.string());
            }
        }
    };
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        const std::string_view id = velto::tabla_modulos()[i].id;
        if (!sel.modulos[i]) continue;
        // Updating, an installed program the package lacks (or links) stays as it is.
        switch (estado_programa(p.binarios, id)) {
            case EstadoEnPaquete::Disponible: archivo(programa(id), p.binarios / programa(id), std::string(id)); break;
            case EstadoEnPaquete::Enlace: plan.enlaces.push_back(programa(id)); break;
            case EstadoEnPaquete::Falta: break;
        }
    }
    for (const char* suelto : {"velto_colvo", "CHANGELOG.md"}) {
        const bool es_programa = std::string_view(suelto) == "velto_colvo";
        const fs::path origen = es_programa ? p.binarios / programa(suelto) : p.carpeta / suelto;
        if (es_archivo(origen)) {
            archivo(es_programa ? programa(suelto) : std::string(suelto), origen, std::string(kSuite));
        } else if (es_enlace(origen)) {
            plan.enlaces.push_back(origen.filename().string());
        }
    }
    for (const Recurso& r : kRecursos) {
        if (!quiere_recurso(r, sel)) continue;
        const fs::path fuente = p.carpeta / r.nombre;
        if (es_enlace(fuente)) {
            plan.enlaces.emplace_back(r.nombre);
            continue;
        }
        if (!es_carpeta(fuente) || (!actualizar && es_carpeta(carpeta / r.nombre))) continue;
        std::vector<Copia> arbol;
        arbol_paquete(fuente, r.nombre, r.componente, arbol, plan.enlaces);
        if (!actualizar) {
            std::ranges::move(arbol, std::back_inserter(plan.copias));
            continue;
        }
        // A folder whose place holds something else of the user's: nothing goes under it.
        std::optional<std::string> cerrada;
        for (Copia& c : arbol) {
            if (cerrada && c.destino.starts_with(*cerrada + "/")) continue;
            cerrada.reset();
            if (!c.carpeta) {
                archivo(c.destino, c.origen, c.componente);
                continue;
            }
            std::error_code ec;
            const fs::file_status st = fs::symlink_status(carpeta / c.destino, ec);
            if (!fs::exists(st)) {
                plan.copias.push_back(std::move(c));
            } else if (!fs::is_directory(st)) {
                plan.ajenos.push_back((carpeta / c.destino).string());
                cerrada = c.destino;
            } else if (actualizar->contiene(RaizManifiesto::Instalacion, c.destino)) {
                plan.copias.push_back(std::move(c));  // kept as it stands, listed again
            }
        }
    }
    return plan;
}

// Lists the plan in the manifest and writes it, then copies (velto::copiar_elementos: each
// file under a temporary name renamed into place, on the threads the cores allow), the bar
// going from `desde` to `hasta`. The number of files copied, or the error.
std::expected<std::size_t, TextoDoble> copiar_plan(ManifiestoInstalacion& m, const fs::path& carpeta,
                                                   const std::vector<Copia>& plan, Registro& reg, float desde,
                                                   float hasta, bool actualizando = false) {
    std::vector<EntradaManifiesto> listadas;
    listadas.reserve(plan.size());
    for (const Copia& c : plan)
        listadas.push_back({RaizManifiesto::Instalacion, c.destino, c.carpeta ? Tipo::Carpeta : Tipo::Archivo, c.componente});
    m.anotar_todas(std::move(listadas));
    if (auto r = velto::escribir_manifiesto(m); !r) return std::unexpected(doble("{}{}", "{}{}", kSinManifiesto, r.error()));
    std::vector<velto::ElementoCopia> elementos;
    elementos.reserve(plan.size());
    for (const Copia& c : plan) elementos.push_back({c.destino, c.origen, c.carpeta});
    const std::size_t total = std::max<std::size_t>(plan.size(), 1);
    auto hecho = [&](std::size_t i) {
        const Copia& c = plan[i];
        // Programs and replaced files get a line of their own, and in an update every file it
        // adds; a new installation's resource files only move the bar.
        const bool es_programa = c.destino.find('/') == std::string::npos;
        const float fraccion = desde + (hasta - desde) * static_cast<float>(i + 1) / static_cast<float>(total);
        if (c.desinstalador) {
            reg(c.reemplaza ? doble("* {} (desinstalador, reemplazado)", "* {} (uninstaller, replaced)", c.destino)
                            : doble("+ {} (desinstalador)", "+ {} (uninstaller)", c.destino),
                fraccion);
        } else if (c.reemplaza) {
            reg(doble("* {} (reemplazado)", "* {} (replaced)", c.destino), fraccion);
        } else if (es_programa) {
            reg(igual("+ " + c.destino), fraccion);
        } else if (actualizando && !c.carpeta) {
            reg(doble("+ {} (agregado)", "+ {} (added)", c.destino), fraccion);
        } else if (reg.aviso) {
            reg.aviso(igual("  " + c.destino), fraccion);
        }
    };
    auto r = velto::copiar_elementos(carpeta, elementos, hecho);
    if (!r) {
        // What this run did not make leaves the list: the element that failed and, after it,
        // whatever does not stand as planned (a user's file where a folder would go).
        // Removing the installation then never takes what stands there instead.
        std::unordered_set<std::string> no_hechos;
        for (std::size_t i = r.error().indice; i < plan.size(); ++i) {
            const bool esta = plan[i].carpeta ? es_carpeta(carpeta / plan[i].destino) : es_archivo(carpeta / plan[i].destino);
            // A file it was to replace was listed before this run, and stays so.
            if (plan[i].reemplaza) continue;
            if (i == r.error().indice || !esta) no_hechos.insert(plan[i].destino);
        }
        std::erase_if(m.entradas, [&](const EntradaManifiesto& x) {
            return x.raiz == RaizManifiesto::Instalacion && x.tipo != Tipo::Asociacion && no_hechos.contains(x.ruta);
        });
        const Copia& c = plan[r.error().indice];
        const fs::path destino = carpeta / c.destino;
        if (c.carpeta) return std::unexpected(texto_error_creando(destino, r.error().error));
        if (c.desinstalador)
            return std::unexpected(doble("Error copiando el desinstalador: {}", "Error copying the uninstaller: {}", r.error().error));
        return std::unexpected(doble("Error copiando '{}' -> '{}': {}", "Error copying '{}' -> '{}': {}",
                                     c.origen.string(), destino.string(), r.error().error));
    }
    return *r;
}

// The newest version a change log names: its first level-2 heading that starts with a
// number ("## [2.1.0] - ..." or "## 2.1"), up to the bracket or blank after it.
std::optional<std::string> version_de_registro(std::string_view texto) {
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::string_view linea = tabro::siguiente_linea(texto, inicio);
        if (!linea.starts_with("## ")) continue;
        linea.remove_prefix(3);
        if (linea.starts_with('[')) linea.remove_prefix(1);
        const std::size_t largo = std::min(linea.find_first_of("] \t\r"), linea.size());
        const std::string_view version = linea.substr(0, largo);
        const bool valida = !version.empty() && version.size() <= 32 && version.front() >= '0' && version.front() <= '9' &&
                            std::ranges::all_of(version, [](char c) { return c > 0x20 && c < 0x7F; });
        if (valida) return std::string(version);
    }
    return std::nullopt;
}

// The version as a run's texts name it.
TextoDoble texto_version(const std::optional<std::string>& version) {
    if (version) return igual(*version);
    return {"desconocida", "unknown"};
}

// Every file (and link, and empty folder) under `carpeta`, links never followed, sorted:
// what the user keeps there once everything listed went.
std::vector<std::string> archivos_bajo(const fs::path& carpeta) {
    std::vector<std::string> r;
    std::error_code ec;
    if (!es_carpeta(carpeta)) {
        if (fs::exists(fs::symlink_status(carpeta, ec))) r.push_back(carpeta.string());
        return r;
    }
    for (fs::recursive_directory_iterator it(carpeta, fs::directory_options::none, ec), fin; !ec && it != fin;
         it.increment(ec)) {
        std::error_code ec_tipo;
        const bool carpeta_real = it->is_directory(ec_tipo) && !it->is_symlink(ec_tipo);
        if (!carpeta_real) {
            r.push_back(it->path().string());
        } else if (fs::is_empty(it->path(), ec_tipo) && !ec_tipo) {
            r.push_back(it->path().string() + "/");
        }
    }
    std::ranges::sort(r);
    return r;
}

// The whole removal of a listed installation: desktop first, then the installation's own
// paths, the manifest and the folder when nothing listed is left. The folders made above
// it, and the databases' own, go after the databases are brought up to date
// (retirar_carpetas_restantes).
struct Retiro {
    std::vector<std::string> conservados;  // every file the user keeps in the installation
    std::size_t omitidos = 0;              // listed paths refused as unsafe
    bool completo = false;                 // the manifest went: nothing listed is left
};

Retiro retirar_todo(ManifiestoInstalacion& m, const EntornoInstalador& e, Registro& reg) {
    const fs::path carpeta(m.carpeta);
    Retiro r;
    const CuentaRetiro escritorio = retirar_integracion(m, e, reg);
    reg(TextoDoble{"Entradas de escritorio, iconos y tipos de archivo retirados.",
                   "Desktop entries, icons and file types removed."},
        0.3f);
    velto::InformeRetiro informe = velto::retirar_entradas(
        m, e.raices(carpeta), [](const EntradaManifiesto& x) { return x.raiz == RaizManifiesto::Instalacion; });
    for (const std::string& o : informe.omitidos) reg(igual("! " + o));
    for (const std::string& o : informe.errores) reg(igual("! " + o));
    reg(doble("- {} archivo(s) y carpeta(s) retirados.", "- {} file(s) and folder(s) removed.",
              escritorio.retirados + informe.retirados),
        0.6f);
    r.omitidos = escritorio.omitidos + informe.omitidos.size();
    const bool queda_listado = std::ranges::any_of(m.entradas, [](const EntradaManifiesto& x) {
        return x.raiz == RaizManifiesto::Instalacion && x.tipo != Tipo::Carpeta;
    });
    if (queda_listado || !informe.errores.empty()) {
        // Something listed could not go: the manifest stays for another try.
        (void)velto::escribir_manifiesto(m);
        for (const std::string& c : informe.conservados) std::ranges::move(archivos_bajo(c), std::back_inserter(r.conservados));
        std::ranges::sort(r.conservados);
        return r;
    }
    ::unlink((carpeta / velto::kArchivoManifiesto).c_str());
    r.completo = true;
    // Whatever stands in the folder now is the user's.
    const bool carpeta_propia = m.contiene(RaizManifiesto::Instalacion, "");
    if (!carpeta_propia || ::rmdir(carpeta.c_str()) != 0) {
        std::error_code ec;
        for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec))
            std::ranges::move(archivos_bajo(it->path()), std::back_inserter(r.conservados));
    }
    std::ranges::sort(r.conservados);
    return r;
}

// After a complete removal and the databases' update: the folders made outside the
// installation (above it, and the desktop's) go when they are empty.
void retirar_carpetas_restantes(ManifiestoInstalacion& m, const EntornoInstalador& e) {
    // An applications cache still standing holds other programs' types: it stays theirs.
    std::erase_if(m.entradas, [](const EntradaManifiesto& x) {
        return x.raiz == RaizManifiesto::Instalacion || es_cache_aplicaciones(x);
    });
    (void)velto::retirar_entradas(m, e.raices(fs::path(m.carpeta)));
}

// The suite's private temporary folder, whole (links in it go as links).
void retirar_cache(const EntornoInstalador& e, Registro& reg) {
    if (!e.cache_suite || !es_carpeta(*e.cache_suite)) return;
    std::error_code ec;
    fs::remove_all(*e.cache_suite, ec);
    if (ec) {
        reg(doble("! No se pudo retirar la carpeta temporal '{}': {}", "! The temporary folder '{}' could not be removed: {}",
                  e.cache_suite->string(), tabro::texto_error_sistema(ec.value())));
    } else {
        reg(doble("- Carpeta temporal de la suite retirada: {}", "- The suite's temporary folder was removed: {}",
                  e.cache_suite->string()));
    }
}

// The removal of an installation and what surrounds it, in its order.
Retiro retirar_instalacion(ManifiestoInstalacion& m, const EntornoInstalador& e, Registro& reg) {
    Retiro r = retirar_todo(m, e, reg);
    actualizar_bases(e, m, reg, 0.7f, 0.9f);
    if (r.completo) retirar_carpetas_restantes(m, e);
    return r;
}

std::string lista(const std::vector<std::string>& v) {
    std::string r;
    for (const std::string& s : v) r += (r.empty() ? "" : ", ") + s;
    return r;
}

// At most this many names in a final text; the log lists them all.
constexpr std::size_t kNombresEnTexto = 8;

// The names, the first kNombresEnTexto of them and a count of the rest.
TextoDoble lista_acotada(const std::vector<std::string>& v) {
    if (v.size() <= kNombresEnTexto) return igual(lista(v));
    const std::vector<std::string> primeros(v.begin(), v.begin() + kNombresEnTexto);
    return doble("{} y {} más (ver el registro)", "{} and {} more (see the log)", lista(primeros), v.size() - kNombresEnTexto);
}

// Each kept file in the log, and the final text's sentence naming them.
TextoDoble anotar_conservados(const std::vector<std::string>& conservados, Registro& reg) {
    if (conservados.empty()) return {};
    for (const std::string& c : conservados) reg(doble("  conservado: {}", "  kept: {}", c));
    return doble(" Se conservaron estos archivos del usuario: {}.", " These files of yours were kept: {}.",
                 lista_acotada(conservados));
}

// Each link of the package in the log, and the final text's sentence counting them.
TextoDoble anotar_enlaces(const std::vector<std::string>& enlaces, Registro& reg) {
    if (enlaces.empty()) return {};
    for (const std::string& l : enlaces) {
        reg(doble("! Se omitió '{}' del paquete: es un enlace simbólico, y el instalador solo copia archivos y "
                  "carpetas reales.",
                  "! '{}' of the package was skipped: it is a symbolic link, and the installer copies only real files "
                  "and folders.",
                  l));
    }
    return doble(" Se omitieron {} elemento(s) del paquete por ser enlaces simbólicos: {}.",
                 " {} item(s) of the package were skipped for being symbolic links: {}.", enlaces.size(),
                 lista_acotada(enlaces));
}

TextoDoble operator+(const TextoDoble& a, const TextoDoble& b) { return {a.es + b.es, a.en + b.en}; }

}  // namespace

// ---- surroundings ------------------------------------------------------------------------

EntornoInstalador EntornoInstalador::actual() {
    EntornoInstalador e;
    e.datos_usuario = velto::carpeta_datos_usuario();
    e.escritorio = velto::carpeta_escritorio_usuario();
    e.config_escritorio = velto::carpeta_config_escritorio();
    e.programa = velto::ruta_programa_actual();
    // Where the programs put their private temporary folder (an XDG path only when absolute).
    const std::optional<std::string> cache = velto::variable_entorno("XDG_CACHE_HOME");
    if (cache && fs::path(*cache).is_absolute()) {
        e.cache_suite = fs::path(*cache) / "velto";
    } else if (const auto home = velto::carpeta_personal_usuario()) {
        e.cache_suite = *home / ".cache" / "velto";
    }
    return e;
}

velto::RaicesManifiesto EntornoInstalador::raices(const fs::path& instalacion) const {
    return {instalacion, datos_usuario, escritorio};
}

fs::path carpeta_instalacion_por_defecto(const EntornoInstalador& e) {
    return e.datos_usuario / "VudivVelto" / "SuiteVelto";
}

std::optional<fs::path> origen_por_defecto(const EntornoInstalador& e) {
    if (!e.programa || !e.programa->has_parent_path()) return std::nullopt;
    const fs::path carpeta = e.programa->parent_path();
    // The installed copy is no package: its installation names the one it came from.
    if (velto::reconocer_instalacion(carpeta)) return velto::leer_origen_paquete(carpeta);
    if (contar_programas(carpeta) == 0) return std::nullopt;
    if (carpeta.filename() == "bin" && carpeta.has_parent_path()) return carpeta.parent_path();
    return carpeta;
}

std::expected<ManifiestoInstalacion, TextoDoble> instalacion_reconocida(const fs::path& carpeta) {
    auto m = velto::reconocer_instalacion(carpeta);
    if (m) return std::move(*m);
    // The shared layer says why in Spanish; the English twin follows the same checks.
    std::error_code ec;
    std::string_view porque = "its manifest (manifiesto_instalacion.json) does not read or names another folder.";
    if (!carpeta.is_absolute()) {
        porque = "the path is not absolute.";
    } else if (velto::es_carpeta_protegida(carpeta)) {
        porque = "it is the root, the home folder or a folder holding it.";
    } else if (!fs::is_directory(carpeta, ec)) {
        porque = "it is not a folder.";
    } else if (!fs::exists(carpeta / velto::kArchivoManifiesto, ec)) {
        porque = "it holds no manifest (manifiesto_instalacion.json).";
    }
    return std::unexpected(
        TextoDoble{m.error(), texto("'{}' is not a recognised Suite Velto installation: {}", carpeta.string(), porque)});
}

std::optional<std::string> version_instalada(const fs::path& carpeta) {
    auto t = tabro::leer_archivo(carpeta / "CHANGELOG.md", kLimiteRegistroCambios);
    return t ? version_de_registro(*t) : std::nullopt;
}

std::optional<std::string> version_de_paquete(const fs::path& origen) {
    const std::optional<Paquete> p = leer_paquete(origen);
    return p ? version_instalada(p->carpeta) : std::nullopt;
}

std::size_t ContenidoPaquete::disponibles() const {
    return static_cast<std::size_t>(std::ranges::count(programas, EstadoEnPaquete::Disponible));
}

std::optional<TextoDoble> problema_paquete(const fs::path& origen) {
    if (leer_paquete(origen)) return std::nullopt;
    return texto_sin_programas(origen);
}

ContenidoPaquete leer_contenido_paquete(const fs::path& origen) {
    ContenidoPaquete c;
    const std::optional<Paquete> p = leer_paquete(origen);
    // A package of links only still tells which programs it links.
    const fs::path binarios = p ? p->binarios : es_carpeta(origen / "bin") ? origen / "bin" : origen;
    for (std::size_t i = 0; i < kNumModulos; ++i) c.programas[i] = estado_programa(binarios, velto::tabla_modulos()[i].id);
    if (!p) return c;
    c.carpeta = p->carpeta;
    // Besides the programs: the installer, the change log and every resource's tree.
    if (es_enlace(p->binarios / programa("velto_colvo"))) c.enlaces.push_back(programa("velto_colvo"));
    if (es_enlace(p->carpeta / "CHANGELOG.md")) c.enlaces.emplace_back("CHANGELOG.md");
    for (const Recurso& r : kRecursos) {
        const fs::path fuente = p->carpeta / r.nombre;
        std::vector<Copia> arbol;
        if (es_enlace(fuente)) {
            c.enlaces.emplace_back(r.nombre);
        } else if (es_carpeta(fuente)) {
            arbol_paquete(fuente, r.nombre, r.componente, arbol, c.enlaces);
        }
    }
    return c;
}

SeleccionInstalacion seleccion_completa() {
    SeleccionInstalacion s;
    s.modulos.fill(true);
    s.docs = s.ejemplos = true;
    return s;
}

SeleccionInstalacion seleccion_instalada(const fs::path& carpeta, const EntornoInstalador& e) {
    SeleccionInstalacion s;
    for (std::size_t i = 0; i < kNumModulos; ++i) s.modulos[i] = es_archivo(carpeta / programa(velto::tabla_modulos()[i].id));
    s.docs = es_carpeta(carpeta / "docs");
    s.ejemplos = es_carpeta(carpeta / "ejemplos");
    auto m = velto::reconocer_instalacion(carpeta);
    if (!m) return s;
    s.menu = s.escritorio = s.tipos_archivo = false;
    for (const EntradaManifiesto& x : m->entradas) {
        if (x.tipo == Tipo::Asociacion) s.tipos_archivo = true;
        if (x.raiz == RaizManifiesto::Escritorio && x.tipo == Tipo::Archivo) s.escritorio = true;
        if (x.raiz == RaizManifiesto::DatosUsuario && x.ruta.starts_with("applications/velto_") &&
            x.ruta != "applications/velto_uninstall.desktop") {
            auto t = tabro::leer_archivo(e.datos_usuario / x.ruta, 1 << 16);
            if (t && t->find("NoDisplay=true") == std::string::npos) s.menu = true;
        }
    }
    return s;
}

// ---- running -------------------------------------------------------------------------------

namespace {

// A modification, or (`actualizar`) an update from a package: the components unchosen go,
// those chosen and missing come, and updating, every file of the suite that differs from
// the package's is replaced.
ResultadoInstalador cambiar(const fs::path& carpeta, const std::optional<fs::path>& origen,
                            const SeleccionInstalacion& sel, const EntornoInstalador& e, const AvisoProgreso& aviso,
                            bool actualizar) {
    Registro reg{aviso, {}};
    auto reconocida = instalacion_reconocida(carpeta);
    if (!reconocida) return reg.fin(false, reconocida.error());
    ManifiestoInstalacion m = std::move(*reconocida);
    const SeleccionInstalacion actual = seleccion_instalada(carpeta, e);

    std::vector<std::string> retirar;  // components
    std::array<bool, kNumModulos> nuevos{};
    bool agrega = false;
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        const std::string id(velto::tabla_modulos()[i].id);
        if (actual.modulos[i] && !sel.modulos[i]) retirar.push_back(id);
        nuevos[i] = sel.modulos[i] && !actual.modulos[i];
        agrega |= nuevos[i];
    }
    if (actual.docs && !sel.docs) retirar.emplace_back("docs");
    if (actual.ejemplos && !sel.ejemplos) retirar.emplace_back("ejemplos");
    agrega |= (sel.docs && !actual.docs) || (sel.ejemplos && !actual.ejemplos);

    std::optional<Paquete> paquete;
    if (origen) paquete = leer_paquete(*origen);
    if ((agrega || actualizar) && !paquete) return reg.fin(false, texto_sin_programas(origen));
    if (paquete && (dentro_de(carpeta, paquete->carpeta) || dentro_de(paquete->carpeta, carpeta)))
        return reg.fin(false, kContenidas);
    if (paquete) {
        if (auto falta = programa_no_disponible(*paquete, nuevos)) return reg.fin(false, *falta);
    }
    std::vector<std::string> ocupados;
    for (const std::string& p : programas_en_ejecucion(carpeta))
        if (std::ranges::find(retirar, p) != retirar.end()) ocupados.push_back(p);
    if (!ocupados.empty()) {
        return reg.fin(false, doble("Cierra estos programas antes de modificar la instalación: {}.",
                                    "Close these programs before modifying the installation: {}.", lista(ocupados)));
    }

    // Updating, the version installed and the package's, read before anything is replaced.
    const TextoDoble version_antes = texto_version(version_instalada(carpeta));
    const TextoDoble version_nueva = texto_version(paquete ? version_instalada(paquete->carpeta) : std::nullopt);
    if (actualizar) {
        reg(doble("Actualizando la instalación de '{}' (versión {}) desde '{}' (versión {}).",
                  "Updating the installation in '{}' (version {}) from '{}' (version {}).", carpeta.string(),
                  version_antes, paquete->carpeta.string(), version_nueva),
            0.0f);
    } else {
        reg(doble("Modificando la instalación de '{}'.", "Modifying the installation in '{}'.", carpeta.string()), 0.0f);
    }
    if (actualizar) {
        for (std::size_t i = 0; i < kNumModulos; ++i) {
            const std::string_view id = velto::tabla_modulos()[i].id;
            if (sel.modulos[i] && !nuevos[i] && estado_programa(paquete->binarios, id) == EstadoEnPaquete::Falta) {
                reg(doble("! '{}' no está en el paquete: se conserva el que está instalado.",
                          "! '{}' is not in the package: the installed one is kept.", programa(id)));
            }
        }
    }
    retirar_integracion(m, e, reg);
    reg(TextoDoble{"Entradas de escritorio y tipos de archivo retirados para escribirlos de nuevo.",
                   "Desktop entries and file types removed to be written again."},
        0.1f);
    int retirados = 0;
    std::vector<std::string> conservados;
    for (const std::string& c : retirar) {
        velto::InformeRetiro inf = velto::retirar_entradas(
            m, e.raices(carpeta), [&](const EntradaManifiesto& x) { return x.componente == c; });
        for (const std::string& o : inf.omitidos) reg(igual("! " + o));
        for (const std::string& o : inf.errores) reg(igual("! " + o));
        for (const std::string& k : inf.conservados) std::ranges::move(archivos_bajo(k), std::back_inserter(conservados));
        reg(igual("- " + c), 0.1f + 0.1f * static_cast<float>(retirados + 1) / static_cast<float>(retirar.size()));
        ++retirados;
    }
    std::size_t copiados = 0;
    std::vector<std::string> reemplazados;
    std::vector<std::string> agregados;  // files, updating
    std::vector<std::string> enlaces;
    // The origin record and the desktop files, flushed with the copies.
    velto::LoteArchivos lote;
    if (paquete) {
        Plan plan = planear(*paquete, carpeta, sel, actualizar ? &m : nullptr);
        // The uninstaller is the installer that runs the update, when it differs.
        const fs::path desinstalador = carpeta / programa("velto_uninstall");
        if (actualizar && e.programa && es_archivo(*e.programa) && es_archivo(desinstalador) &&
            m.contiene(RaizManifiesto::Instalacion, programa("velto_uninstall")) && distintos(*e.programa, desinstalador)) {
            plan.copias.push_back({programa("velto_uninstall"), *e.programa, std::string(kSuite), false, true, true});
        }
        for (const Copia& c : plan.copias) {
            if (c.reemplaza) {
                reemplazados.push_back(c.destino);
            } else if (!c.carpeta) {
                agregados.push_back(c.destino);
            }
        }
        enlaces = std::move(plan.enlaces);
        conservados.insert(conservados.end(), plan.ajenos.begin(), plan.ajenos.end());
        auto r = copiar_plan(m, carpeta, plan.copias, reg, 0.2f, 0.8f, actualizar);
        if (r) {
            if (auto g = lote.sincronizar_tambien(carpeta); !g) r = std::unexpected(texto_guardar_en_disco(carpeta, g.error()));
        }
        if (!r) {
            (void)velto::escribir_manifiesto(m);
            return reg.fin(false, doble("La modificación no se completó: {}", "The modification was not completed: {}", r.error()));
        }
        copiados = *r;
        if (lote.agregar(carpeta / velto::kArchivoOrigenPaquete, velto::texto_origen_paquete(paquete->carpeta))) {
            m.anotar(RaizManifiesto::Instalacion, std::string(velto::kArchivoOrigenPaquete), Tipo::Archivo,
                     std::string(kSuite));
        }
    }
    if (auto r = integrar(m, carpeta, sel, e, reg, lote); !r) {
        lote.abandonar();
        (void)velto::escribir_manifiesto(m);
        return reg.fin(false, doble("La modificación no se completó: {}", "The modification was not completed: {}", r.error()));
    }
    actualizar_bases(e, m, reg, 0.9f, 0.98f);
    std::ranges::sort(conservados);
    const TextoDoble notas = anotar_conservados(conservados, reg) + anotar_enlaces(enlaces, reg);
    ResultadoInstalador hecho;
    if (actualizar) {
        TextoDoble texto = doble("Instalación actualizada a la versión {} (antes {}): {} archivo(s) reemplazado(s), {} "
                                 "agregado(s), {} componente(s) retirado(s).",
                                 "Installation updated to version {} (was {}): {} file(s) replaced, {} added, {} "
                                 "component(s) removed.",
                                 version_nueva, version_antes, reemplazados.size(), copiados - reemplazados.size(),
                                 retirados);
        if (!reemplazados.empty()) {
            texto = texto + doble(" Reemplazados: {}.", " Replaced: {}.", lista_acotada(reemplazados));
        }
        if (!agregados.empty()) texto = texto + doble(" Agregados: {}.", " Added: {}.", lista_acotada(agregados));
        hecho = reg.fin(true, texto + notas, conservados);
    } else {
        hecho = reg.fin(true,
                        doble("Instalación modificada: {} archivo(s) agregado(s), {} componente(s) retirado(s).",
                              "Installation modified: {} file(s) added, {} component(s) removed.", copiados, retirados) +
                            notas,
                        conservados);
    }
    hecho.reemplazados = std::move(reemplazados);
    if (actualizar) hecho.agregados = std::move(agregados);
    return hecho;
}

}  // namespace

ResultadoInstalador instalar(const fs::path& carpeta, const fs::path& origen, const SeleccionInstalacion& sel,
                             const EntornoInstalador& e, const AvisoProgreso& aviso) {
    Registro reg{aviso, {}};
    if (auto p = problema_carpeta(carpeta)) return reg.fin(false, *p);
    if (velto::reconocer_instalacion(carpeta)) return cambiar(carpeta, origen, sel, e, aviso, true);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(carpeta, ec))) {
        if (!es_carpeta(carpeta) || !fs::is_empty(carpeta, ec)) {
            return reg.fin(false, doble("'{}' ya existe y no es una instalación de Suite Velto ni una carpeta vacía; "
                                        "elige otra carpeta.",
                                        "'{}' already exists and is neither a Suite Velto installation nor an empty "
                                        "folder; choose another folder.",
                                        carpeta.string()));
        }
    }
    const auto paquete = leer_paquete(origen);
    if (!paquete) return reg.fin(false, texto_sin_programas(origen));
    if (dentro_de(carpeta, paquete->carpeta) || dentro_de(paquete->carpeta, carpeta)) return reg.fin(false, kContenidas);
    if (std::ranges::none_of(sel.modulos, [](bool b) { return b; }))
        return reg.fin(false, TextoDoble{"Elige al menos un programa para instalar.", "Choose at least one program to install."});
    if (auto falta = programa_no_disponible(*paquete, sel.modulos)) return reg.fin(false, *falta);
    const fs::path desinstalador = e.programa && es_archivo(*e.programa) ? *e.programa : paquete->binarios / programa("velto_colvo");
    if (!es_archivo(desinstalador)) {
        return reg.fin(false, TextoDoble{"No se encontró el instalador para copiarlo como velto_uninstall.",
                                         "The installer was not found to copy it as velto_uninstall."});
    }

    reg(doble("Instalando Suite Velto en '{}' desde '{}'.", "Installing Suite Velto into '{}' from '{}'.", carpeta.string(),
              paquete->carpeta.string()),
        0.0f);
    // The folders made on the way inside the user's data folder are listed too.
    ManifiestoInstalacion m;
    m.carpeta = carpeta.string();
    std::vector<fs::path> hechas;
    for (fs::path p = carpeta; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        hechas.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(carpeta, ec);
    if (ec) return reg.fin(false, texto_error_creando(carpeta, tabro::texto_error_sistema(ec.value())));
    for (const fs::path& h : hechas) {
        if (h == carpeta) continue;
        if (dentro_de(h, e.datos_usuario) && h != e.datos_usuario) {
            const fs::path rel = fs::weakly_canonical(h, ec).lexically_relative(fs::weakly_canonical(e.datos_usuario, ec));
            m.anotar(RaizManifiesto::DatosUsuario, rel.generic_string(), Tipo::Carpeta, std::string(kSuite));
        }
    }
    // A folder the user made (empty) stays theirs: only one made here goes at the end.
    if (std::ranges::find(hechas, carpeta) != hechas.end())
        m.anotar(RaizManifiesto::Instalacion, "", Tipo::Carpeta, std::string(kSuite));
    m.anotar(RaizManifiesto::Instalacion, programa("velto_uninstall"), Tipo::Archivo, std::string(kSuite));
    m.anotar(RaizManifiesto::Instalacion, std::string(velto::kArchivoOrigenPaquete), Tipo::Archivo, std::string(kSuite));

    // The origin record and the desktop files, flushed with the copies.
    velto::LoteArchivos lote;
    auto deshacer = [&](const TextoDoble& porque) {
        lote.abandonar();
        reg(doble("! {}", "! {}", porque));
        retirar_instalacion(m, e, reg);
        return reg.fin(false, doble("La instalación no se completó: {} Se retiró lo que se había instalado.",
                                    "The installation was not completed: {} What had been installed was removed.", porque));
    };
    Plan plan = planear(*paquete, carpeta, sel, nullptr);
    plan.copias.push_back({programa("velto_uninstall"), desinstalador, std::string(kSuite), false, true});
    auto copiados = copiar_plan(m, carpeta, plan.copias, reg, 0.05f, 0.8f);
    if (!copiados) return deshacer(copiados.error());
    if (auto r = lote.sincronizar_tambien(carpeta); !r) return deshacer(texto_guardar_en_disco(carpeta, r.error()));
    if (auto r = lote.agregar(carpeta / velto::kArchivoOrigenPaquete, velto::texto_origen_paquete(paquete->carpeta)); !r) {
        return deshacer(
            doble("Error escribiendo {}: {}", "Error writing {}: {}", velto::kArchivoOrigenPaquete, r.error()));
    }
    if (auto r = integrar(m, carpeta, sel, e, reg, lote); !r) return deshacer(r.error());
    actualizar_bases(e, m, reg, 0.9f, 0.98f);
    return reg.fin(true, doble("Suite Velto quedó instalada en '{}' ({} archivos).",
                               "Suite Velto was installed in '{}' ({} files).", carpeta.string(), *copiados) +
                             anotar_enlaces(plan.enlaces, reg));
}

ResultadoInstalador modificar(const fs::path& carpeta, const std::optional<fs::path>& origen,
                              const SeleccionInstalacion& sel, const EntornoInstalador& e, const AvisoProgreso& aviso) {
    return cambiar(carpeta, origen, sel, e, aviso, false);
}

ResultadoInstalador desinstalar(const fs::path& carpeta, const EntornoInstalador& e, const AvisoProgreso& aviso) {
    Registro reg{aviso, {}};
    auto reconocida = instalacion_reconocida(carpeta);
    if (!reconocida) return reg.fin(false, reconocida.error());
    ManifiestoInstalacion m = std::move(*reconocida);
    if (const auto ocupados = programas_en_ejecucion(carpeta); !ocupados.empty()) {
        return reg.fin(false, doble("Cierra estos programas antes de desinstalar: {}.",
                                    "Close these programs before uninstalling: {}.", lista(ocupados)));
    }
    reg(doble("Desinstalando Suite Velto de '{}'.", "Uninstalling Suite Velto from '{}'.", carpeta.string()), 0.0f);
    const Retiro r = retirar_instalacion(m, e, reg);
    // The suite's temporary folder goes with an uninstall the user asked for, never with the
    // rollback of an installation that failed: other installations may be using it.
    if (r.completo) retirar_cache(e, reg);
    const TextoDoble conservados = anotar_conservados(r.conservados, reg);
    if (!r.completo && r.omitidos > 0) {
        // A damaged manifest: what it lists outside the installation's folders is never touched.
        return reg.fin(false,
                       doble("La desinstalación no se completó: se omitieron {} entrada(s) del manifiesto que no son "
                             "seguras (ver el registro); el manifiesto queda en '{}'.",
                             "The uninstall was not completed: {} manifest entr(y/ies) that are not safe were skipped "
                             "(see the log); the manifest stays in '{}'.",
                             r.omitidos, carpeta.string()) +
                           conservados,
                       r.conservados);
    }
    if (!r.completo) {
        return reg.fin(false,
                       TextoDoble{"La desinstalación no se completó; vuelve a intentarlo tras cerrar los programas.",
                                  "The uninstall was not completed; try again after closing the programs."} +
                           conservados,
                       r.conservados);
    }
    return reg.fin(true,
                   doble("Suite Velto se desinstaló de '{}'.", "Suite Velto was uninstalled from '{}'.", carpeta.string()) +
                       conservados,
                   r.conservados);
}

}  // namespace colvo
