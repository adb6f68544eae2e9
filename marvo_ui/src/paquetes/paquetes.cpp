// The packages section's logic: detection, package source, apply and the installer.
#include "marvo_ui/paquetes.hpp"

#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/manifiesto.hpp"
#include "velto_servicios/plataforma.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <fmt/format.h>

#include <system_error>

namespace marvo {

namespace fs = std::filesystem;

namespace {

// The template is picked at run time by language, so fmt can't check it while compiling. A text
// that asks for more values than the call passes throws fmt::format_error; keep the placeholders
// of both languages in step with the calls.
template <class... A>
std::string texto(std::string_view plantilla, const A&... valores) {
    return fmt::format(fmt::runtime(plantilla), valores...);
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing;
// es_carpeta works the same way.
bool es_archivo_regular(const fs::path& ruta) {
    std::error_code ec;
    return fs::is_regular_file(ruta, ec);
}

bool es_carpeta(const fs::path& ruta) {
    std::error_code ec;
    return fs::is_directory(ruta, ec);
}

fs::path archivo_programa(const fs::path& carpeta, std::string_view id) {
    return carpeta / velto::nombre_archivo_programa(id);
}

std::string nombre_archivo(std::string_view id) { return velto::nombre_archivo_programa(id); }

// fs::canonical needs an existing path, so a folder that isn't there gives nullopt.
std::optional<fs::path> canonica(const fs::path& ruta) {
    std::error_code ec;
    fs::path r = fs::canonical(ruta, ec);
    if (ec) return std::nullopt;
    return r;
}

// The package folder of a program folder: its parent when it is a "bin" folder.
fs::path carpeta_paquete(const fs::path& binarios) {
    // "/p/Bin" gives "/p", as case is ignored. A bare "bin" has no parent part and is returned
    // unchanged.
    const std::string nombre = binarios.filename().string();
    if (tabro::iguales_sin_mayusculas_ascii(nombre, "bin") && binarios.has_parent_path()) return binarios.parent_path();
    return binarios;
}

// Blank text counts as no preference, which leaves the search to the recorded source and the
// neighbouring folders.
std::optional<std::string> origen_escrito(const EstadoPaquetes& estado) {
    const std::string_view t = tabro::recortar(estado.texto_origen);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

}  // namespace

// The working folder stays unset when it can't be read, and the users of carpeta_trabajo test for
// that. The desarrollo flag keeps its default here.
EntornoPaquetes EntornoPaquetes::actual() {
    EntornoPaquetes e;
    e.programa = velto::ruta_programa_actual();
    std::error_code ec;
    fs::path trabajo = fs::current_path(ec);
    if (!ec) e.carpeta_trabajo = std::move(trabajo);
    return e;
}

// buscar_fuentes_paquete takes any count above zero as the sign that a folder can supply programs.
int contar_modulos_en_carpeta(const fs::path& carpeta) {
    int n = 0;
    for (const ModuloSuite& m : tabla_modulos()) n += es_archivo_regular(archivo_programa(carpeta, m.id)) ? 1 : 0;
    return n;
}

// A program counts as installed when its file is there. For docs and ejemplos the folder alone is
// not enough once a manifest is recognised; the lambda below decides.
ComponentesInstalados detectar_componentes_instalados(const fs::path& carpeta) {
    ComponentesInstalados c;
    for (std::size_t i = 0; i < kNumModulos; ++i)
        c.modulos[i] = es_archivo_regular(archivo_programa(carpeta, tabla_modulos()[i].id));
    std::error_code error_absoluta;
    const auto manifiesto = velto::reconocer_instalacion(fs::absolute(carpeta, error_absoluta));
    // Without a recognised manifest the folder's presence is enough. With one, at least one listed
    // item that is not a folder must still exist. Example: the manifest lists docs/a.md, the user
    // deleted it and only docs/notas.txt of their own remains, so docs counts as not installed.
    const auto recurso = [&](std::string_view nombre) {
        if (!es_carpeta(carpeta / nombre)) return false;
        if (!manifiesto) return true;
        bool listado = false;
        for (const velto::EntradaManifiesto& e : manifiesto->entradas) {
            if (e.raiz != velto::RaizManifiesto::Instalacion || e.componente != nombre) continue;
            listado = true;
            std::error_code ec;
            if (e.tipo != velto::TipoEntradaManifiesto::Carpeta && fs::exists(carpeta / e.ruta, ec)) return true;
        }
        // A folder the manifest does not list at all was installed before it kept lists.
        return !listado;
    };
    c.docs = recurso("docs");
    c.ejemplos = recurso("ejemplos");
    // The gallery has no tick in the selection, so its folder's presence is all that is looked at.
    c.plantillas = es_carpeta(carpeta / "plantillas");
    return c;
}

// Reads the disk again and then sets the ticks to what is installed, so choices not yet applied
// are lost. Code that wants to keep a tick must set it after this call. Index 0, the control
// centre, is ticked even if its file was not found.
void EstadoPaquetes::refrescar() {
    instalados = detectar_componentes_instalados(carpeta_instalada);
    std::error_code ec;
    const auto reconocida = velto::reconocer_instalacion(fs::absolute(carpeta_instalada, ec));
    // Holds the reason only while the folder is not a recognised installation;
    // abrir_asistente_modificacion uses it both as a test and as the text to show.
    no_reconocida = reconocida ? std::nullopt : std::optional(reconocida.error());
    seleccion.modulos = instalados.modulos;
    seleccion.modulos[0] = true;
    seleccion.docs = instalados.docs;
    seleccion.ejemplos = instalados.ejemplos;
}

void marcar_modulo_para_instalar(EstadoPaquetes& estado, std::string_view id) {
    // The refresh comes first because it overwrites the selection and would erase the tick set
    // below. Other pending ticks go back to the installed state, and an unknown id changes nothing
    // beyond that.
    estado.refrescar();
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        if (tabla_modulos()[i].id != id) continue;
        estado.seleccion.modulos[i] = true;
        estado.mensaje = MensajePaquetes{true, texto(textos_paquetes().marcado, tabla_modulos()[i].nombre)};
        return;
    }
}

// Both sides are compared in canonical form, so links and ".." spellings of the same folder match.
// If either can't be resolved the answer is false.
bool es_carpeta_instalada(const std::optional<fs::path>& instalada_canonica, const fs::path& candidato) {
    if (!instalada_canonica) return false;
    auto c = canonica(candidato);
    return c && *c == *instalada_canonica;
}

// Builds a list of base folders in order of preference: the typed source, the recorded one, the
// installation's parent and, in development, the working folder and its portable build. Programs
// and each resource folder are then searched for separately, so they may come from different
// bases.
FuentesPaquete buscar_fuentes_paquete(std::optional<std::string_view> preferida, const fs::path& carpeta_instalada,
                                      const EntornoPaquetes& entorno) {
    const std::optional<fs::path> instalada = canonica(carpeta_instalada);
    std::vector<fs::path> bases;
    if (preferida && !preferida->empty()) bases.emplace_back(std::string(*preferida));
    if (auto origen = velto::leer_origen_paquete(carpeta_instalada)) bases.push_back(std::move(*origen));
    if (carpeta_instalada.has_parent_path()) bases.push_back(carpeta_instalada.parent_path());
    if (entorno.desarrollo && entorno.carpeta_trabajo) {
        bases.push_back(*entorno.carpeta_trabajo);
        bases.push_back(*entorno.carpeta_trabajo / "dist" / "Suite_Velto_Portable");
    }

    FuentesPaquete f;
    for (const fs::path& base : bases) {
        // Within a base, "bin" is tried before the base itself and the build folders. One program
        // is enough to win: if /p/bin holds one and /p holds all, /p/bin is taken. The installed
        // folder is skipped because it can't be the source of its own missing programs.
        for (fs::path candidato : {base / "bin", base, base / "target" / "release", base / "target" / "debug"}) {
            if (es_carpeta_instalada(instalada, candidato) || contar_modulos_en_carpeta(candidato) == 0) continue;
            f.binarios = std::move(candidato);
            break;
        }
        if (f.binarios) break;
    }

    std::vector<fs::path> entradas;
    // Each base is followed by its parent, since manuals can lie beside the program folder: for
    // the base /p/bin, /p/docs is found through /p.
    for (const fs::path& base : bases) {
        entradas.push_back(base);
        if (base.has_parent_path()) entradas.push_back(base.parent_path());
    }
    for (const fs::path& entrada : entradas) {
        if (es_carpeta_instalada(instalada, entrada)) continue;
        // Pointers to members let one loop fill the three fields. A field already set is left
        // alone, so the earliest folder in the list wins for each resource.
        for (auto [campo, nombre] : {std::pair{&FuentesPaquete::docs, "docs"}, std::pair{&FuentesPaquete::ejemplos, "ejemplos"},
                                     std::pair{&FuentesPaquete::plantillas, "plantillas"}}) {
            if (!(f.*campo) && es_carpeta(entrada / nombre)) f.*campo = entrada / nombre;
        }
    }
    return f;
}

EstadoPaquetes EstadoPaquetes::nuevo(const EntornoPaquetes& entorno) {
    EstadoPaquetes e;
    // The installation is the folder of the running program. When that is unknown the working
    // folder, or ".", stands in, and carpeta_supuesta then blocks both applying changes and
    // opening the wizard.
    if (entorno.programa && entorno.programa->has_parent_path()) {
        e.carpeta_instalada = entorno.programa->parent_path();
    } else {
        e.carpeta_instalada = entorno.carpeta_trabajo.value_or(fs::path("."));
        e.carpeta_supuesta = true;
    }
    // Needs carpeta_instalada to be set already, as all its detection starts from there.
    e.refrescar();
    const FuentesPaquete fuentes = buscar_fuentes_paquete(std::nullopt, e.carpeta_instalada, entorno);
    // A recorded source is shown even if the search found programs elsewhere. Otherwise the found
    // folder is reduced to its package, so /p/bin is shown as /p.
    if (auto origen = velto::leer_origen_paquete(e.carpeta_instalada)) {
        e.texto_origen = tabro::ruta_como_texto(*origen);
    } else if (fuentes.binarios) {
        e.texto_origen = tabro::ruta_como_texto(carpeta_paquete(*fuentes.binarios));
    }
    return e;
}

// Compares the ticks with the last detected state and doesn't touch the disk, so the counts are
// only as fresh as the last refrescar. Docs ticked but missing, with one installed program
// unticked, gives 1 to install and 1 to remove.
CambiosPendientes cambios_pendientes(const EstadoPaquetes& estado) {
    CambiosPendientes c;
    const auto& sel = estado.seleccion;
    const auto& inst = estado.instalados;
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        if (sel.modulos[i] && !inst.modulos[i]) ++c.a_instalar;
        // The control centre is never counted for removal.
        if (i > 0 && !sel.modulos[i] && inst.modulos[i]) ++c.a_retirar;
    }
    for (auto [quiere, hay] : {std::pair{sel.docs, inst.docs}, std::pair{sel.ejemplos, inst.ejemplos}}) {
        if (quiere && !hay) ++c.a_instalar;
        if (!quiere && hay) ++c.a_retirar;
    }
    return c;
}

namespace {

// The account of one apply run, passed through the steps in turn. Warnings go into the same log as
// notes but are also counted, and that count decides whether resultado reports success.
struct Ejecucion {
    int agregados = 0;
    int retirados = 0;
    int advertencias = 0;
    std::vector<std::string> registro;
    // The installation's manifest when it is a recognised one, else why it is not.
    std::optional<velto::ManifiestoInstalacion> manifiesto;
    std::string no_reconocida;
    fs::path carpeta;

    void anotar(std::string linea) { registro.push_back(std::move(linea)); }
    void advertir(std::string linea) {
        ++advertencias;
        registro.push_back(std::move(linea));
    }
};

// Filled by position in aplicar_cambios_paquetes. All five fields share one type, so swapping two
// of them would still compile and show the wrong text.
struct TextosRecurso {
    std::string_view sin_origen, instalados, error_copia, retirados, error_retiro;
};

using velto::RaizManifiesto;
using TipoListado = velto::TipoEntradaManifiesto;

// Lists a copied folder tree (the folder, its folders and files) under its component.
void anotar_arbol(Ejecucion& ej, const std::string& nombre) {
    // In a folder that is not a recognised installation the copy stays unlisted, so
    // retirar_listado will refuse to remove it.
    if (!ej.manifiesto) return;
    ej.manifiesto->anotar(RaizManifiesto::Instalacion, nombre, TipoListado::Carpeta, nombre);
    std::error_code ec;
    const fs::path raiz = ej.carpeta / nombre;
    // The error_code forms keep the walk from throwing; an error ends it, and the entries noted so
    // far stay.
    for (auto it = fs::recursive_directory_iterator(raiz, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Paths are kept relative to the installation and with forward slashes on every platform,
        // such as docs/guia/a.md.
        const std::string rel = it->path().lexically_relative(ej.carpeta).generic_string();
        std::error_code ec_tipo;
        // Tested first because is_directory follows links and would list a linked folder as a real
        // one.
        if (it->is_symlink(ec_tipo)) continue;
        if (it->is_directory(ec_tipo)) {
            ej.manifiesto->anotar(RaizManifiesto::Instalacion, rel, TipoListado::Carpeta, nombre);
        } else {
            ej.manifiesto->anotar(RaizManifiesto::Instalacion, rel, TipoListado::Archivo, nombre);
        }
    }
}

// Removes the listed paths of one component (a program id, "docs" or "ejemplos"); what the
// user added stays. The error text when nothing could be removed.
std::optional<std::string> retirar_listado(Ejecucion& ej, const std::string& componente, const std::string& nombre) {
    // Without a manifest there is no telling the suite's files from the user's, so nothing is
    // deleted and the reason is returned.
    if (!ej.manifiesto) return ej.no_reconocida;
    // A component with no entries is refused as well, instead of passing for a removal that
    // succeeded with nothing to do.
    const bool listado = std::ranges::any_of(ej.manifiesto->entradas, [&](const velto::EntradaManifiesto& e) {
        return e.raiz == RaizManifiesto::Instalacion && e.componente == componente;
    });
    if (!listado) return std::string(textos_paquetes().sin_manifiesto);
    const velto::InformeRetiro inf =
        velto::retirar_entradas(*ej.manifiesto, velto::RaicesManifiesto::actuales(ej.carpeta),
                                [&](const velto::EntradaManifiesto& e) {
                                    return e.raiz == RaizManifiesto::Instalacion && e.componente == componente;
                                });
    // Only the first error is returned, and the note about kept items is then left out.
    if (!inf.errores.empty()) return inf.errores.front();
    // These items don't make the removal a failure. They are joined into one log line, "a" and "b"
    // as "a, b".
    if (!inf.ajenos.empty()) {
        std::string lista;
        for (const std::string& a : inf.ajenos) lista += (lista.empty() ? "" : ", ") + a;
        ej.anotar(texto(textos_paquetes().conservados, nombre, lista));
    }
    return std::nullopt;
}

// One resource folder (docs, ejemplos): copied when wanted and missing, its listed paths
// removed when installed and unticked.
void aplicar_recurso(Ejecucion& ej, const std::string& nombre, bool quiere, bool hay,
                     const std::optional<fs::path>& fuente, const TextosRecurso& t) {
    const fs::path destino = ej.carpeta / nombre;
    // When the wish and the state agree neither branch runs, so an installed folder is not copied
    // again.
    if (quiere && !hay) {
        if (!fuente) return ej.advertir(std::string(t.sin_origen));
        auto r = velto::copiar_directorio_recursivo(*fuente, destino);
        // Listed before the result is checked, so that files from a copy that failed halfway are
        // in the manifest and can be removed later.
        anotar_arbol(ej, nombre);
        if (!r) return ej.advertir(texto(t.error_copia, r.error()));
        ej.anotar(texto(t.instalados, *r));
        ++ej.agregados;
    } else if (!quiere && hay) {
        if (auto error = retirar_listado(ej, nombre, nombre + "/")) return ej.advertir(texto(t.error_retiro, *error));
        ej.anotar(std::string(t.retirados));
        ++ej.retirados;
    }
}

void aplicar_programas(Ejecucion& ej, const EstadoPaquetes& estado, const SeleccionPaquetes& seleccion,
                       const FuentesPaquete& fuentes) {
    // Each program is handled on its own: a failure adds a warning and the loop goes on with the
    // next, so one run can be partly applied.
    for (std::size_t i = 0; i < kNumModulos; ++i) {
        const ModuloSuite& m = tabla_modulos()[i];
        const std::string archivo = nombre_archivo(m.id);
        const fs::path destino = estado.carpeta_instalada / archivo;
        const bool quiere = seleccion.modulos[i];
        // Read from the disk again, not from the state's last detection, which may be out of date.
        const bool hay = es_archivo_regular(destino);
        if (quiere && !hay) {
            // The refusal before this leaves no wanted program without a source folder.
            const fs::path origen = *fuentes.binarios / archivo;
            // A source folder qualifies with a single program in it, so the one wanted here may
            // still be absent.
            if (!es_archivo_regular(origen)) {
                ej.advertir(texto(textos_paquetes().falta, archivo, fuentes.binarios->string()));
                continue;
            }
            if (auto r = velto::copiar_archivo_completo(origen, destino); !r) {
                ej.advertir(texto(textos_paquetes().error_instalando, m.nombre, r.error()));
                continue;
            }
            // Unlike a resource folder, a program is listed only after its copy succeeded.
            if (ej.manifiesto)
                ej.manifiesto->anotar(RaizManifiesto::Instalacion, archivo, TipoListado::Archivo, std::string(m.id));
            ej.anotar(texto(textos_paquetes().instalado, m.nombre, archivo));
            ++ej.agregados;
        } else if (!quiere && hay) {
            // The control centre is the program at index 0 and is not removed here. This adds a
            // note, not a warning, so the run can still count as a success.
            if (i == 0) {
                ej.anotar(std::string(textos_paquetes().centro_permanece));
                continue;
            }
            // A program file the manifest doesn't list is left in place, since it may not have
            // come from the suite.
            if (!ej.manifiesto || !ej.manifiesto->contiene(RaizManifiesto::Instalacion, archivo)) {
                ej.advertir(texto(textos_paquetes().no_listado, m.nombre, archivo,
                                  ej.manifiesto ? std::string(textos_paquetes().sin_manifiesto) : ej.no_reconocida));
                continue;
            }
            // The filter picks the single path of this program, not its whole component as
            // retirar_listado does.
            const velto::InformeRetiro inf = velto::retirar_entradas(
                *ej.manifiesto, velto::RaicesManifiesto::actuales(ej.carpeta), [&](const velto::EntradaManifiesto& e) {
                    return e.raiz == RaizManifiesto::Instalacion && e.ruta == archivo;
                });
            // A skipped entry also means the file was not removed, so it counts as a failure here.
            // An error text is preferred over a skipped item when there are both.
            if (!inf.errores.empty() || !inf.omitidos.empty()) {
                ej.advertir(texto(textos_paquetes().no_retirado, m.nombre, inf.errores.empty() ? inf.omitidos.front() : inf.errores.front()));
                continue;
            }
            ej.anotar(texto(textos_paquetes().retirado, m.nombre, archivo));
            ++ej.retirados;
        }
    }
}

// An empty log means nothing had to be done. A log with only notes, such as the control centre
// staying, still reports changes applied, with 0 added and 0 removed.
MensajePaquetes resultado(const Ejecucion& ej) {
    if (ej.registro.empty()) return {true, std::string(textos_paquetes().sin_cambios)};
    if (ej.advertencias == 0) return {true, texto(textos_paquetes().aplicados, ej.agregados, ej.retirados)};
    return {false, texto(textos_paquetes().con_advertencias, ej.advertencias, ej.agregados, ej.retirados)};
}

}  // namespace

// The language is looked up at each call, so a switch of language takes effect on the next text
// fetched.
const TextosPaquetes& textos_paquetes() {
    return velto::idioma_global_ingles() ? kTextosPaquetesEn : kTextosPaquetes;
}

MensajePaquetes aplicar_cambios_paquetes(EstadoPaquetes& estado, const EntornoPaquetes& entorno) {
    // Each return goes through here, refusals included. The refresh sets the ticks back to what is
    // on the disk, so after a refused or partial run they show the real state and not the user's
    // wish.
    const auto terminar = [&](std::vector<std::string> registro, MensajePaquetes mensaje) {
        estado.registro = std::move(registro);
        estado.mensaje = mensaje;
        estado.refrescar();
        return mensaje;
    };
    // A guessed installation folder is not the suite's: unticking manuals there would
    // delete some other folder's docs.
    if (estado.carpeta_supuesta)
        return terminar({}, {false, texto(textos_paquetes().carpeta_supuesta, estado.carpeta_instalada.string())});

    const std::optional<std::string> preferida = origen_escrito(estado);
    const SeleccionPaquetes seleccion = estado.seleccion;
    const FuentesPaquete fuentes = buscar_fuentes_paquete(preferida, estado.carpeta_instalada, entorno);
    // Taken once before any change; the resource steps below compare against this picture.
    const ComponentesInstalados hay = detectar_componentes_instalados(estado.carpeta_instalada);

    // Refuses before anything is touched if a wanted program has no source folder, which is also
    // what lets aplicar_programas dereference fuentes.binarios. A run that only removes programs
    // needs no source and goes on.
    bool falta_programa = false;
    for (std::size_t i = 0; i < kNumModulos; ++i) falta_programa |= seleccion.modulos[i] && !hay.modulos[i];
    if (falta_programa && !fuentes.binarios) return terminar({}, {false, std::string(textos_paquetes().sin_binarios)});

    Ejecucion ej;
    {
        std::error_code ec;
        // anotar_arbol works out its relative paths from this folder, and the manifest is looked
        // up with it too.
        ej.carpeta = fs::absolute(estado.carpeta_instalada, ec);
        auto reconocida = velto::reconocer_instalacion(ej.carpeta);
        // An unrecognised folder doesn't stop the run: copies go ahead without being listed, while
        // removals end in a warning that carries this reason.
        if (reconocida) {
            ej.manifiesto = std::move(*reconocida);
        } else {
            ej.no_reconocida = reconocida.error();
        }
    }
    aplicar_programas(ej, estado, seleccion, fuentes);
    aplicar_recurso(ej, "docs", seleccion.docs, hay.docs, fuentes.docs,
                    {textos_paquetes().docs_sin_origen, textos_paquetes().docs_instalados, textos_paquetes().docs_error_copia, textos_paquetes().docs_retirados,
                     textos_paquetes().docs_error_retiro});
    aplicar_recurso(ej, "ejemplos", seleccion.ejemplos, hay.ejemplos, fuentes.ejemplos,
                    {textos_paquetes().ejemplos_sin_origen, textos_paquetes().ejemplos_instalados, textos_paquetes().ejemplos_error_copia,
                     textos_paquetes().ejemplos_retirados, textos_paquetes().ejemplos_error_retiro});
    // The gallery is copied whenever it is missing and a source has one, without a tick. It
    // appears in the log but not in the count of added components.
    if (fuentes.plantillas && !es_carpeta(estado.carpeta_instalada / "plantillas")) {
        auto r = velto::copiar_directorio_recursivo(*fuentes.plantillas, estado.carpeta_instalada / "plantillas");
        anotar_arbol(ej, "plantillas");
        if (r) ej.anotar(texto(textos_paquetes().galeria_copiada, *r));
    }
    // A failure to write the record is not reported: the next start finds the source again.
    if (fuentes.binarios &&
        velto::escribir_origen_paquete(estado.carpeta_instalada, carpeta_paquete(*fuentes.binarios)) && ej.manifiesto) {
        ej.manifiesto->anotar(RaizManifiesto::Instalacion, std::string(velto::kArchivoOrigenPaquete),
                              TipoListado::Archivo, "suite");
    }
    // The manifest lists what this run made and no longer what it removed.
    if (ej.manifiesto) (void)velto::escribir_manifiesto(*ej.manifiesto);

    // Worked out before the log is moved away on the next line, because resultado tests whether it
    // is empty.
    const MensajePaquetes mensaje = resultado(ej);
    return terminar(std::move(ej.registro), mensaje);
}

// Starts the first installer found and returns the text to show; the error side carries the reason
// it could not.
std::expected<std::string, std::string> abrir_asistente_modificacion(const EstadoPaquetes& estado,
                                                                     const EntornoPaquetes& entorno) {
    // The wizard refuses a folder that is not an installation: it is not offered one.
    if (estado.carpeta_supuesta || estado.no_reconocida) {
        return std::unexpected(texto(textos_paquetes().sin_instalacion, estado.no_reconocida.value_or(
                                                              texto(textos_paquetes().carpeta_supuesta, estado.carpeta_instalada.string()))));
    }
    const std::optional<std::string> origen = origen_escrito(estado);
    const std::string colvo = nombre_archivo("velto_colvo");
    // Order is preference: the installed copies come first, then those around the typed source,
    // then development builds.
    std::vector<fs::path> candidatos = {estado.carpeta_instalada / nombre_archivo("velto_uninstall"),
                                        estado.carpeta_instalada / colvo};
    if (origen) {
        const fs::path o{*origen};
        candidatos.push_back(o / colvo);
        candidatos.push_back(o / "bin" / colvo);
        if (o.has_parent_path()) candidatos.push_back(o.parent_path() / colvo);
    }
    if (entorno.desarrollo && entorno.carpeta_trabajo) {
        candidatos.push_back(*entorno.carpeta_trabajo / "target" / "release" / colvo);
        candidatos.push_back(*entorno.carpeta_trabajo / "target" / "debug" / colvo);
    }
    // Points into candidatos, so the vector must not change from here on.
    const fs::path* elegido = nullptr;
    for (const fs::path& c : candidatos) {
        if (es_archivo_regular(c)) {
            elegido = &c;
            break;
        }
    }
    if (elegido == nullptr) return std::unexpected(std::string(textos_paquetes().sin_asistente));

    // Folders that begin with "-" go as "./-…", so the installer cannot read them as options.
    std::vector<std::string> argumentos = {"--modificar", "--ruta",
                                           velto::argumento_ruta_seguro(estado.carpeta_instalada.string())};
    // Passed only when the user typed a source.
    if (origen) {
        argumentos.emplace_back("--origen");
        argumentos.push_back(velto::argumento_ruta_seguro(*origen));
    }
    // A relative path is started as a path, never looked up in the search path.
    const fs::path programa = elegido->has_parent_path() ? *elegido : fs::path(".") / *elegido;
    if (auto r = velto::iniciar_programa(programa, argumentos); !r)
        return std::unexpected(texto(textos_paquetes().asistente_no_abierto, elegido->string(), r.error()));
    // If the file name can't be given as Unicode text, the message falls back to the installer's
    // usual name.
    return texto(textos_paquetes().asistente_abierto, tabro::nombre_archivo_unicode(*elegido).value_or(colvo));
}

}  // namespace marvo
