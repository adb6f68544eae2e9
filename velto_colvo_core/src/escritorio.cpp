// The desktop integration of an installation: the files the desktop reads (desktop entries,
// shared-mime-info packages and icons), writing them with the default applications of
// mimeapps.list, taking them out again, and bringing the desktop's databases up to date.
#include "velto_colvo_core/instalador.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

#include "comunes.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

namespace colvo {

using namespace interno;

namespace {

constexpr std::string_view kSeccionPredeterminadas = "[Default Applications]";
constexpr std::string_view kMimeapps = "mimeapps.list";
// 4 MiB (4 × 1,048,576 bytes), the limit given to each read of mimeapps.list and of the
// applications cache.
constexpr std::size_t kLimiteMimeapps = std::size_t{4} << 20;

// The refusal integrar gives when argumento_exec finds a control character in the path of a
// program or of the uninstaller.
const TextoDoble kExecImposible{"la carpeta no se puede escribir en una entrada de escritorio",
                                "the folder cannot be written in a desktop entry"};

// The suite's documents; each goes to the program the launcher opens it with.
constexpr TipoDocumento kTipos[] = {
    {"vtbr", "Proyecto de Velto Tabro", "Velto Tabro project"},
    {"vrcp", "Receta de limpieza de Suite Velto", "Suite Velto cleaning recipe"},
    {"vdss", "Plantilla de reporte de Velto Dossa", "Velto Dossa report template"},
    {"vslk", "Espacio de trabajo SQL de Velto Sulko", "Velto Sulko SQL workspace"},
    {"vrvl", "Flujo de automatización de Velto Rivel", "Velto Rivel automation flow"},
    {"vdsh", "Dashboard de Velto Vanta", "Velto Vanta dashboard"},
    {"vplc", "Formulario de Velto Planca", "Velto Planca form"},
    {"vfrz", "Perfil de conector de Velto Ferzo", "Velto Ferzo connector profile"},
    {"vctr", "Comparación de Velto Cotra", "Velto Cotra comparison"},
};

// A value of a desktop entry's string keys: backslash and line breaks escaped.
std::string valor_cadena(std::string_view s) {
    // Works byte by byte, so UTF-8 text passes unchanged. The backslash is escaped as well, or a
    // folder named "a\n" in plain letters would be read back as a line break.
    std::string r;
    for (char c : s) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

// Every type ends in ";", the last one too, as list values in desktop entries are written. A
// program that opens no document gives an empty text, which texto_entrada_programa uses to leave
// the key out.
std::string tipos_de(std::string_view programa) {
    std::string r;
    for (const TipoDocumento& t : kTipos)
        if (programa_documento(t) == programa) r += tipo_mime(t) + ";";
    return r;
}

// One file that integrar will write. `raiz` with `ruta` is how the manifest names it and `base`
// with `ruta` is where it lands, so `base` must be the folder that `raiz` stands for. `componente`
// is a program's id or "suite".
struct ArchivoEscritorio {
    RaizManifiesto raiz;
    fs::path base;
    std::string ruta;
    std::string contenido;
    std::string componente;
    bool ejecutable = false;
};

// Makes the missing folders of `ruta` (relative to `base`), listing each one made. `vistas`
// holds the folders already made or found in this run, which are not looked at again.
std::expected<void, TextoDoble> asegurar_carpetas(ManifiestoInstalacion& m, RaizManifiesto raiz, const fs::path& base,
                                                  std::string_view ruta, std::unordered_set<std::string>& vistas) {
    // The base folder itself is made when missing but not listed in the manifest, so a removal
    // does not count it as the suite's. A failure here is not reported at once: it shows when the
    // first folder or file inside cannot be made.
    if (vistas.insert(base.native()).second) {
        std::error_code ec;
        fs::create_directories(base, ec);
    }
    fs::path actual = base;
    std::string rel;
    std::size_t inicio = 0;
    // Walks the path one folder at a time. "icons/hicolor/x.svg" gives `rel` "icons", then
    // "icons/hicolor", and stops at the file's name, which has no '/' after it.
    while (inicio < ruta.size()) {
        std::size_t fin = ruta.find('/', inicio);
        if (fin == std::string_view::npos) break;  // the last part is the file
        const std::string parte(ruta.substr(inicio, fin - inicio));
        actual /= parte;
        rel += (rel.empty() ? "" : "/") + parte;
        inicio = fin + 1;
        if (vistas.contains(actual.native())) continue;
        // Making the folder without looking first tells from the result who made it. Only a folder
        // this call created is listed; one that was there before is accepted and stays unlisted. A
        // symbolic link in its place is refused, because es_carpeta does not follow links.
        if (::mkdir(actual.c_str(), 0755) == 0) {
            m.anotar(raiz, rel, Tipo::Carpeta, std::string(kSuite));
        } else if (!(errno == EEXIST && es_carpeta(actual))) {
            return std::unexpected(texto_error_creando(actual, tabro::texto_error_sistema(errno)));
        }
        vistas.insert(actual.native());
    }
    return {};
}

std::vector<std::string> leer_lineas(const fs::path& archivo) {
    std::vector<std::string> lineas;
    auto t = tabro::leer_archivo(archivo, kLimiteMimeapps);
    if (!t) return lineas;
    std::size_t inicio = 0;
    // A final line break opens no extra empty line: "a\nb\n" and "a\nb" both give "a" and "b".
    // Blank lines in the middle are kept, so the file can be put together again as it was.
    while (inicio < t->size()) {
        std::size_t fin = t->find('\n', inicio);
        if (fin == std::string::npos) fin = t->size();
        lineas.push_back(t->substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return lineas;
}

// Puts `poner` ("type=entry.desktop") into the default applications of mimeapps.list and
// takes out the lines of `quitar` that still read exactly so; every other line stays.
// With a batch the new text joins it; otherwise it is written atomically at once.
std::expected<void, std::string> editar_mimeapps(const fs::path& archivo, const std::vector<std::string>& poner,
                                                 const std::vector<std::string>& quitar,
                                                 velto::LoteArchivos* lote = nullptr) {
    std::vector<std::string> lineas = leer_lineas(archivo);
    // Kept to compare at the end: when the edit changes no line, nothing is written.
    const std::vector<std::string> antes = lineas;
    // The type is what stands before the first '='. A line without '=' is its own key.
    auto clave = [](std::string_view l) { return l.substr(0, l.find('=')); };
    std::optional<std::size_t> cabecera;
    std::vector<std::string> nuevas;
    bool en_seccion = false;
    for (const std::string& l : lineas) {
        if (l.starts_with('[')) en_seccion = l == kSeccionPredeterminadas;
        // The position is counted in `nuevas`, not in `lineas`, because lines dropped earlier
        // shift everything after them. If the section appears twice, the last one receives the new
        // lines.
        if (l == kSeccionPredeterminadas) cabecera = nuevas.size();
        if (en_seccion && !l.starts_with('[')) {
            // The whole line has to match. If the user has since given the type to another
            // program, "type=other.desktop" differs from ours and stays.
            if (std::ranges::find(quitar, l) != quitar.end()) continue;
            // A line for a type about to be set is dropped whatever program it names, so
            // installing again replaces the default and never leaves two lines for one type in the
            // section.
            if (std::ranges::any_of(poner, [&](const std::string& p) { return clave(p) == clave(l); })) continue;
        }
        nuevas.push_back(l);
    }
    if (poner.empty() && cabecera) {
        // A section left empty by taking our lines out goes too (the header may be ours), with
        // the blank lines that stood in it.
        const auto inicio = nuevas.begin() + static_cast<std::ptrdiff_t>(*cabecera);
        auto fin = inicio + 1;
        while (fin != nuevas.end() && fin->empty()) ++fin;
        // The section goes only when nothing but blank lines stands between its header and the
        // next header or the end of the file. One remaining default keeps it whole.
        if (fin == nuevas.end() || fin->starts_with('[')) {
            // Noted before the erase, which invalidates `fin`. Trailing blank lines are trimmed
            // only when the section was the last one; otherwise they separate other sections and
            // stay.
            const bool al_final = fin == nuevas.end();
            nuevas.erase(inicio, fin);
            // The blank line put before the header when it was added at the end of the file.
            while (al_final && !nuevas.empty() && nuevas.back().empty()) nuevas.pop_back();
        }
    }
    if (!poner.empty()) {
        if (!cabecera) {
            // A blank line sets the new section apart from the text before it. Removal undoes
            // this: after "[X]" and "a=b", adding appends a blank line, the header and our line,
            // and taking our line out leaves "[X]" and "a=b" again.
            if (!nuevas.empty() && !nuevas.back().empty()) nuevas.emplace_back();
            nuevas.emplace_back(kSeccionPredeterminadas);
            cabecera = nuevas.size() - 1;
        }
        // The new lines go right under the header, ahead of the defaults already there, so they
        // cannot fall into a later section.
        nuevas.insert(nuevas.begin() + static_cast<std::ptrdiff_t>(*cabecera + 1), poner.begin(), poner.end());
    }
    // Nothing joins the batch in this case either; integrar sees that by the batch's size not
    // growing.
    if (nuevas == antes) return {};
    // Taking the suite's lines out left no line at all: a file with nothing in it goes rather
    // than stay empty (the suite made it, or it said nothing either way).
    if (nuevas.empty() && poner.empty() && !lote) {
        // A file that is already gone counts as done.
        if (::unlink(archivo.c_str()) != 0 && errno != ENOENT) return std::unexpected(tabro::texto_error_sistema(errno));
        return {};
    }
    // Each line gets its break, so a file whose last line had none gains one when it is rewritten.
    std::string t;
    for (const std::string& l : nuevas) t += l + "\n";
    if (auto r = tabro::crear_carpetas_padre(archivo); !r) return std::unexpected(r.error().detalle);
    if (lote) return lote->agregar(archivo, t);
    if (auto r = tabro::escribir_archivo_atomico(archivo, t); !r) return std::unexpected(r.error().detalle);
    return {};
}

// The folders of the shared MIME database the suite made: removed by hand once the database
// holds nothing else, never by a removal pass (update-mime-database needs them to take the
// suite's types out again).
bool es_base_mime(const EntradaManifiesto& x) {
    return x.raiz == RaizManifiesto::DatosUsuario && x.tipo == Tipo::Carpeta && (x.ruta == "mime" || x.ruta == "mime/packages");
}

// The applications cache update-desktop-database writes.
constexpr std::string_view kCacheAplicaciones = "applications/mimeinfo.cache";

// A cache with no application in it: its group header and blank lines only.
bool cache_sin_aplicaciones(const fs::path& archivo) {
    // A cache that cannot be read is taken to hold something, so it is kept.
    auto t = tabro::leer_archivo(archivo, kLimiteMimeapps);
    if (!t) return false;
    std::size_t inicio = 0;
    while (inicio < t->size()) {
        std::size_t fin = t->find('\n', inicio);
        if (fin == std::string::npos) fin = t->size();
        std::string_view l(t->data() + inicio, fin - inicio);
        inicio = fin + 1;
        // Lines ending in CR LF are compared without the CR.
        if (l.ends_with('\r')) l.remove_suffix(1);
        if (!l.empty() && l != "[MIME Cache]") return false;
    }
    return true;
}

// What update-mime-database writes at the top of a database.
constexpr std::string_view kGeneradosMime[] = {"XMLnamespaces", "aliases", "generic-icons", "globs",   "globs2",
                                               "icons",         "magic",   "mime.cache",    "subclasses", "treemagic",
                                               "types",         "version"};

// A folder that does not exist counts as empty. A file or a symbolic link in its place does not,
// nor does a folder that cannot be listed.
bool carpeta_sin_entradas(const fs::path& carpeta) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(carpeta, ec)) || (es_carpeta(carpeta) && fs::is_empty(carpeta, ec) && !ec);
}

// A desktop entry anywhere under the folder (the database reads sub-folders too).
bool hay_entradas_escritorio(const fs::path& carpeta) {
    // Stops at the first entry found. is_regular_file follows links, so a link to an existing
    // entry counts and a broken one does not.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::error_code ec_tipo;
        if (it->path().extension() == ".desktop" && it->is_regular_file(ec_tipo)) return true;
    }
    return false;
}

// The databases are an extra. A tool that is not installed is passed over without a word, and one
// that fails or takes over 60 seconds leaves a notice in the log; neither makes the run fail.
void ejecutar_herramienta(const char* nombre, const fs::path& carpeta, Registro& reg) {
    const auto herramienta = velto::buscar_programa(nombre);
    if (!herramienta) return;
    velto::PeticionProceso p;
    p.programa = *herramienta;
    p.argumentos = {carpeta.string()};
    p.tiempo_limite = std::chrono::seconds(60);
    auto r = velto::ejecutar_proceso(p);
    if (!r || r->codigo != 0) {
        reg(doble("! {} no terminó bien; el escritorio puede tardar en ver los cambios.",
                  "! {} did not end well; the desktop may take a while to see the changes.", nombre));
    }
}

}  // namespace

std::span<const TipoDocumento> tipos_documento() { return kTipos; }

// Goes through the launcher's own table of extensions, so the menu's file types, the default
// applications and the launcher agree on which program opens a document.
std::string_view programa_documento(const TipoDocumento& tipo) {
    return velto::id_programa(velto::modulo_para_extension(tipo.extension));
}

std::string tipo_mime(const TipoDocumento& tipo) { return "application/x-velto-" + std::string(tipo.extension); }

// Two layers of escaping, in this order. For the folder /a$b, quoting gives "/a\$b" and the key's
// escaping then doubles the backslash, so the file reads "/a\\$b". A backslash in the path
// therefore ends as four. Swapping the layers would give a different text.
std::optional<std::string> argumento_exec(std::string_view argumento) {
    std::string citado = "\"";
    for (char c : argumento) {
        // Compared as unsigned: where char is signed, the bytes of an accented letter are negative
        // and would pass for control characters, refusing a valid folder.
        const auto u = static_cast<unsigned char>(c);
        // Control characters cannot stand in a command line of a desktop entry.
        if (u < 0x20 || u == 0x7F) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
        // In Exec a single '%' starts a field code such as %f, so one that belongs to the path is
        // doubled.
        if (c == '%') citado += '%';
        citado += c;
    }
    citado += '"';
    // The key's own escaping comes on top of the quoting: "\\" in the file is one "\".
    return valor_cadena(citado);
}

// `exec` has to come from argumento_exec, since it is put in as it stands. The text is a single
// group ending in a line break, which lets integrar append one more key to hide the entry.
std::string texto_entrada_programa(const velto::ModuloSuite& m, const std::string& exec, bool con_tipos) {
    std::string t = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
    t += "Name=" + valor_cadena(m.nombre) + "\n";
    t += "Comment=" + valor_cadena(m.descripcion) + "\n";
    // %f stands outside the quoted program and is not doubled: the desktop puts the opened file
    // there, or nothing when the program starts from the menu.
    t += "Exec=" + exec + " %f\n";
    // The id is also the name of the .svg that integrar writes into the hicolor theme; the desktop
    // finds the icon by that name, without folder or extension.
    t += "Icon=" + std::string(m.id) + "\n";
    t += "Terminal=false\nStartupNotify=true\nCategories=Office;\n";
    if (con_tipos) {
        const std::string tipos = tipos_de(m.id);
        if (!tipos.empty()) t += "MimeType=" + tipos + "\n";
    }
    return t;
}

// The plain keys are in Spanish and the [en] ones replace them in an English session. There is no
// %f because the uninstaller opens no file.
std::string texto_entrada_desinstalar(const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Desinstalar Suite Velto\n"
           "Name[en]=Uninstall Suite Velto\n"
           "Comment=Retira Suite Velto de este usuario\nComment[en]=Removes Suite Velto for this user\n"
           "Exec=" +
           exec + "\nIcon=velto_marvo\nTerminal=false\nCategories=Settings;\n";
}

// A program without documents would give a package with no type in it; integrar does not write one
// for such a program.
std::string texto_paquete_mime(const velto::ModuloSuite& m) {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TipoDocumento& d : kTipos) {
        if (programa_documento(d) != m.id) continue;
        t += fmt::format("  <mime-type type=\"{}\">\n", tipo_mime(d));
        t += fmt::format("    <comment>{}</comment>\n", tabro::escapar_xml(d.comentario));
        t += fmt::format("    <comment xml:lang=\"en\">{}</comment>\n", tabro::escapar_xml(d.comentario_en));
        // The documents are declared a kind of JSON, so programs that handle JSON can still be
        // offered for them.
        t += "    <sub-class-of type=\"application/json\"/>\n";
        t += fmt::format("    <glob pattern=\"*.{}\"/>\n", d.extension);
        t += "  </mime-type>\n";
    }
    t += "</mime-info>\n";
    return t;
}

std::string texto_icono(const velto::ModuloSuite& m) {
    // Each colour part takes two hexadecimal digits, padded with zero: 10 is written 0A. Without
    // the padding the colour would come out short.
    const velto::ColorRgb c = velto::color_rgb(m.indice);
    // The initial of the program's word ("Tabro" -> "T") on a rounded square of its colour.
    const char inicial = m.nombre.size() > 6 ? m.nombre[6] : 'V';
    return fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
        "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" fill=\"#{:02X}{:02X}{:02X}\"/>\n"
        "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" fill=\"none\" stroke=\"#FFFFFF\" "
        "stroke-opacity=\"0.35\" stroke-width=\"2\"/>\n"
        "  <text x=\"32\" y=\"44\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"32\" font-weight=\"bold\" "
        "fill=\"#FFFFFF\" text-anchor=\"middle\">{}</text>\n"
        "</svg>\n",
        c.r, c.g, c.b, inicial);
}

// ---- the desktop's part of a run ------------------------------------------------------

namespace interno {

bool es_cache_aplicaciones(const EntradaManifiesto& x) {
    return x.raiz == RaizManifiesto::DatosUsuario && x.tipo == Tipo::Archivo && x.ruta == kCacheAplicaciones;
}

// Works from what is on the disk now, so a run calls it after its entries and packages have been
// written or taken out.
void actualizar_bases(const EntornoInstalador& e, const ManifiestoInstalacion& m, Registro& reg, float desde,
                      float hasta) {
    const fs::path aplicaciones = e.datos_usuario / "applications";
    if (es_carpeta(aplicaciones)) {
        const fs::path cache = e.datos_usuario / kCacheAplicaciones;
        if (!hay_entradas_escritorio(aplicaciones)) {
            // With no desktop entry left the cache has nothing to describe, so it goes even when
            // the manifest does not list it or the tools are turned off.
            if (es_archivo(cache)) ::unlink(cache.c_str());
        } else if (e.actualizar_bases) {
            reg(TextoDoble{"Actualizando la base de datos de aplicaciones del escritorio...",
                           "Updating the desktop's applications database..."},
                desde);
            ejecutar_herramienta("update-desktop-database", aplicaciones, reg);
        }
        // Looked at after the tool has run, because the tool writes the cache again. Entries that
        // name no file type can leave it with only its header; it is then taken away if the
        // manifest lists it as the suite's.
        const bool propia = std::ranges::any_of(m.entradas, es_cache_aplicaciones);
        if (propia && es_archivo(cache) && cache_sin_aplicaciones(cache)) ::unlink(cache.c_str());
    }
    const fs::path mime = e.datos_usuario / "mime";
    if (!es_carpeta(mime)) return;
    // The manifest lists "mime" only when a run of the suite made that folder. A database that was
    // there before is rebuilt below and never taken apart.
    const bool propia = m.contiene(RaizManifiesto::DatosUsuario, "mime");
    if (propia && carpeta_sin_entradas(mime / "packages")) {
        // Files are deleted by known name only. Anything else in the folder stays, and the rmdir
        // calls then fail and leave its folder standing.
        for (std::string_view n : kGeneradosMime)
            if (es_archivo(mime / n)) ::unlink((mime / n).c_str());
        // The type contains a '/', so for vctr this is "mime/application/x-velto-vctr.xml", the
        // file the tool generates for that type.
        for (const TipoDocumento& t : tipos_documento()) {
            const fs::path generado = mime / (tipo_mime(t) + ".xml");
            if (es_archivo(generado)) ::unlink(generado.c_str());
        }
        ::rmdir((mime / "application").c_str());  // only when nothing else is in it
        ::rmdir((mime / "packages").c_str());
        ::rmdir(mime.c_str());
        return;
    }
    if (e.actualizar_bases && es_carpeta(mime / "packages")) {
        // The second half of this step's share of the bar: from 0.8 to 0.9 it shows 0.85.
        reg(TextoDoble{"Actualizando la base de datos de tipos de archivo...", "Updating the file types database..."},
            desde + (hasta - desde) * 0.5f);
        ejecutar_herramienta("update-mime-database", mime, reg);
    }
}

// Default applications are lines inside a file shared with other programs, so they are edited out
// of mimeapps.list; the files and folders go through retirar_entradas.
CuentaRetiro retirar_integracion(ManifiestoInstalacion& m, const EntornoInstalador& e, Registro& reg) {
    std::vector<std::string> quitar;
    for (const EntradaManifiesto& x : m.entradas)
        if (x.tipo == Tipo::Asociacion) quitar.push_back(x.ruta);
    if (!quitar.empty() && e.config_escritorio) {
        if (auto r = editar_mimeapps(*e.config_escritorio / kMimeapps, {}, quitar); !r) {
            reg(doble("! No se pudo actualizar {}: {}", "! {} could not be updated: {}", kMimeapps, r.error()));
        } else {
            // The associations leave the manifest only once mimeapps.list has been updated. After
            // a failure, or without a configuration folder, they stay listed.
            std::erase_if(m.entradas, [](const EntradaManifiesto& x) { return x.tipo == Tipo::Asociacion; });
        }
    }
    // Takes what lies outside the installation folder. The MIME folders and the applications cache
    // are held back for actualizar_bases, which must run its tools before it can tell whether they
    // are still needed.
    const velto::InformeRetiro informe = velto::retirar_entradas(m, e.raices(fs::path(m.carpeta)), [](const EntradaManifiesto& x) {
        return x.raiz != RaizManifiesto::Instalacion && !es_base_mime(x) && !es_cache_aplicaciones(x);
    });
    for (const std::string& o : informe.omitidos) reg(igual("! " + o));
    for (const std::string& o : informe.errores) reg(igual("! " + o));
    // Paths that failed with an error are only logged; the count carries the removed and the
    // refused ones.
    return {informe.retirados, informe.omitidos.size()};
}

// The files are first gathered in memory, then listed in the manifest, and only then written. A
// run cut short in between leaves a manifest that already names its files, so a removal can find
// them.
std::expected<void, TextoDoble> integrar(ManifiestoInstalacion& m, const fs::path& carpeta,
                                         const SeleccionInstalacion& sel, const EntornoInstalador& e, Registro& reg,
                                         velto::LoteArchivos& lote) {
    std::vector<ArchivoEscritorio> archivos;
    std::vector<std::string> asociaciones;
    for (const velto::ModuloSuite& mod : velto::tabla_modulos()) {
        // Asks the disk, not the selection, so programs installed by an earlier run get their
        // entries too. The programs must already be in their place when this is called.
        if (!es_archivo(carpeta / programa(mod.id))) continue;
        const std::string id(mod.id);
        const auto exec = argumento_exec((carpeta / programa(mod.id)).string());
        // Refused while everything is still in memory: no desktop file or manifest line has been
        // written yet.
        if (!exec) return std::unexpected(kExecImposible);
        archivos.push_back({RaizManifiesto::DatosUsuario, e.datos_usuario, "icons/hicolor/scalable/apps/" + id + ".svg",
                            texto_icono(mod), id});
        std::string entrada = texto_entrada_programa(mod, *exec, sel.tipos_archivo);
        if (sel.menu || sel.tipos_archivo) {
            // Opening documents needs the entry; without menu entries it stays hidden.
            archivos.push_back({RaizManifiesto::DatosUsuario, e.datos_usuario, "applications/" + id + ".desktop",
                                sel.menu ? entrada : entrada + "NoDisplay=true\n", id});
        }
        // The shortcut takes the entry without NoDisplay, even when the menu's copy is hidden. It
        // is marked executable (0755) because many desktops start a shortcut only then.
        if (sel.escritorio && e.escritorio)
            archivos.push_back({RaizManifiesto::Escritorio, *e.escritorio, id + ".desktop", entrada, id, true});
        const bool con_tipos = std::ranges::any_of(tipos_documento(), [&](const TipoDocumento& t) { return programa_documento(t) == mod.id; });
        if (sel.tipos_archivo && con_tipos) {
            archivos.push_back({RaizManifiesto::DatosUsuario, e.datos_usuario, "mime/packages/" + id + ".xml",
                                texto_paquete_mime(mod), id});
            // One line per type, in the form editar_mimeapps expects:
            // "application/x-velto-vctr=velto_cotra.desktop".
            for (const TipoDocumento& t : tipos_documento())
                if (programa_documento(t) == mod.id) asociaciones.push_back(tipo_mime(t) + "=" + id + ".desktop");
        }
    }
    // Written by the rules, but GLib looks for the program before it turns "%%" back into "%".
    if (carpeta.string().find('%') != std::string::npos) {
        reg(TextoDoble{"! La carpeta contiene '%': los escritorios basados en GLib (GNOME, Xfce) no arrancan sus "
                       "entradas; si el menú no abre los programas, instala en otra carpeta.",
                       "! The folder holds '%': GLib-based desktops (GNOME, Xfce) do not start its entries; if the "
                       "menu does not open the programs, install into another folder."});
    }
    const auto exec_desinstalar = argumento_exec((carpeta / programa("velto_uninstall")).string());
    if (!exec_desinstalar) return std::unexpected(kExecImposible);
    // Written whatever the choices are, so the uninstaller keeps its menu entry even without menu
    // entries for the programs.
    archivos.push_back({RaizManifiesto::DatosUsuario, e.datos_usuario, "applications/velto_uninstall.desktop",
                        texto_entrada_desinstalar(*exec_desinstalar), std::string(kSuite)});

    for (const ArchivoEscritorio& a : archivos) m.anotar(a.raiz, a.ruta, Tipo::Archivo, a.componente);
    // The desktop's tool makes the applications cache where there was none: the suite's then.
    std::error_code ec_cache;
    if (e.actualizar_bases && !fs::exists(fs::symlink_status(e.datos_usuario / kCacheAplicaciones, ec_cache)))
        m.anotar(RaizManifiesto::DatosUsuario, std::string(kCacheAplicaciones), Tipo::Archivo, std::string(kSuite));
    for (const std::string& a : asociaciones) {
        // Takes the program's id back out of the line. In
        // "application/x-velto-vctr=velto_cotra.desktop" the '=' is at 24 of 44 characters, so it
        // takes 44 - 24 - 1 - 8 = 11 characters from 25: "velto_cotra".
        const std::string id = a.substr(a.find('=') + 1, a.size() - a.find('=') - 1 - std::string_view(".desktop").size());
        m.anotar(RaizManifiesto::Instalacion, a, Tipo::Asociacion, id);
    }
    if (auto r = velto::escribir_manifiesto(m); !r) return std::unexpected(doble("{}{}", "{}{}", kSinManifiesto, r.error()));

    // Shared by all the files, so "icons/hicolor/scalable/apps" is made or checked once and not
    // again for each program.
    std::unordered_set<std::string> vistas;
    for (const ArchivoEscritorio& a : archivos) {
        if (auto r = asegurar_carpetas(m, a.raiz, a.base, a.ruta, vistas); !r) return r;
        const fs::path destino = a.base / a.ruta;
        if (auto r = lote.agregar(destino, a.contenido, a.ejecutable ? 0755u : 0644u); !r)
            return std::unexpected(doble("Error escribiendo '{}': {}", "Error writing '{}': {}", destino.string(), r.error()));
    }
    std::optional<std::size_t> mimeapps;  // its place in the batch
    if (!asociaciones.empty() && e.config_escritorio) {
        // The size before the edit is the index mimeapps.list gets if it joins the batch. It does
        // not join when its lines are already right, and `mimeapps` then stays empty.
        const std::size_t antes = lote.size();
        if (auto r = editar_mimeapps(*e.config_escritorio / kMimeapps, asociaciones, {}, &lote); !r)
            return std::unexpected(doble("no se pudo actualizar {}: {}", "{} could not be updated: {}", kMimeapps, r.error()));
        if (lote.size() > antes) mimeapps = antes;
    }
    if (auto r = lote.confirmar(); !r) {
        const velto::LoteArchivos::Fallo& f = r.error();
        // A failure without an index belongs to no single file: it is the saving to disk of a
        // whole folder.
        if (!f.indice) return std::unexpected(texto_guardar_en_disco(f.ruta, f.error));
        // `f.indice` holds a value here, so an empty `mimeapps` never equals it and the failure is
        // reported as that of an ordinary file.
        if (f.indice == mimeapps)
            return std::unexpected(doble("no se pudo actualizar {}: {}", "{} could not be updated: {}", kMimeapps, f.error));
        return std::unexpected(doble("Error escribiendo '{}': {}", "Error writing '{}': {}", f.ruta.string(), f.error));
    }
    // The first writing came before the folders were made; this one adds those that
    // asegurar_carpetas listed, so that a removal can take them out too.
    if (auto r = velto::escribir_manifiesto(m); !r) return std::unexpected(doble("{}{}", "{}{}", kSinManifiesto, r.error()));
    int accesos = 0;
    for (const ArchivoEscritorio& a : archivos) accesos += a.raiz == RaizManifiesto::Escritorio ? 1 : 0;
    reg(doble("Entradas de escritorio, iconos y tipos de archivo listos ({} en el escritorio, {} tipos).",
              "Desktop entries, icons and file types ready ({} on the desktop, {} types).", accesos, asociaciones.size()),
        0.88f);
    return {};
}

}  // namespace interno

}  // namespace colvo
