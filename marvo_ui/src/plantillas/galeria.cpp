// The template gallery: the templates of the suite, personal and shared folders, the
// program that opens each one, and the gallery's filters.
#include "marvo_ui/plantillas.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace marvo {

namespace fs = std::filesystem;
using velto::TipoModuloSuite;

namespace {

// Turns template folders into gallery entries and decides which entries a filter shows. Loading
// takes the suite, personal and shared folders in that order; in each one the catalogue's entries
// come first, followed by the remaining files whose extension is in the table below. A suggested
// program in the catalogue wins over the one the extension gives. Filtering works on lower-cased
// copies of an entry's texts, which a caller can prepare once and reuse for several searches.
// Nothing is kept between calls, so a change on disk shows only after loading again.
struct TipoArchivo {
    std::string_view extension;
    MiniaturaPlantilla miniatura;
};

// The kinds of file a folder gives templates for, each opened by the program the launcher
// opens it with; any other is left out.
constexpr TipoArchivo kTiposArchivo[] = {
    {"csv", MiniaturaPlantilla::Tabla},
    {"tsv", MiniaturaPlantilla::Tabla},
    {"xls", MiniaturaPlantilla::Tabla},
    {"xlsx", MiniaturaPlantilla::Tabla},
    {"xlsm", MiniaturaPlantilla::Tabla},
    {"ods", MiniaturaPlantilla::Tabla},
    {"vtbr", MiniaturaPlantilla::Tabla},
    {"vfrz", MiniaturaPlantilla::Tabla},
    {"sql", MiniaturaPlantilla::Sql},
    {"vslk", MiniaturaPlantilla::Sql},
    {"vdsh", MiniaturaPlantilla::Dashboard},
    {"vrvl", MiniaturaPlantilla::Flujo},
    {"vrcp", MiniaturaPlantilla::Flujo},
    {"vplc", MiniaturaPlantilla::Formulario},
    {"vctr", MiniaturaPlantilla::Auditoria},
    {"vdss", MiniaturaPlantilla::Reporte},
};

// The comparison is exact, so the extension must arrive in lower case and without its dot: "CSV"
// finds nothing. The pointer refers to the static table and stays valid.
const TipoArchivo* tipo_archivo(std::string_view extension_minuscula) {
    for (const TipoArchivo& t : kTiposArchivo)
        if (t.extension == extension_minuscula) return &t;
    return nullptr;
}

// The functions that hand these options out keep this order.
constexpr OpcionDocumentoEnBlanco kDocumentosEnBlanco[] = {
    {"velto_tabro", TipoModuloSuite::Tabro, "Hoja en blanco", "Blank sheet"},
    {"velto_vanta", TipoModuloSuite::Vanta, "Dashboard en blanco", "Blank dashboard"},
    {"velto_planca", TipoModuloSuite::Planca, "Formulario en blanco", "Blank form"},
    {"velto_sulko", TipoModuloSuite::Sulko, "Espacio SQL en blanco", "Blank SQL workspace"},
    {"velto_rivel", TipoModuloSuite::Rivel, "Flujo en blanco", "Blank flow"},
    {"velto_dossa", TipoModuloSuite::Dossa, "Reporte en blanco", "Blank report"},
    {"velto_cotra", TipoModuloSuite::Cotra, "Auditoría Cotra", "Cotra audit"},
    {"velto_ferzo", TipoModuloSuite::Ferzo, "Conector / OCR", "Connector / OCR"},
};

struct DatosFiltro {
    std::string_view etiqueta;
    std::string_view etiqueta_en;
    std::array<std::string_view, 6> palabras;  // looked for in the lower-cased category
};

// Indexed by FiltroCategoriaPlantilla, so the rows must keep the enum's order. The words are stems
// found anywhere in the category: "auditor" matches "sql y auditoría". Accents count, so "logíst"
// does not match "logistica". The rows without words are the ones coincide_filtro_textos decides
// in cases of their own; a new row without words and without a case would match nothing.
constexpr DatosFiltro kFiltros[] = {
    {"Todas", "All", {}},
    {"En blanco", "Blank", {}},
    {"Finanzas", "Finance", {"finanza", "presupuesto"}},
    {"Inventarios y Compras", "Inventory & Purchasing", {"inventario", "compra", "almac", "logíst", "producción"}},
    {"Seguimiento y Calendarios", "Tracking & Calendars",
     {"seguimiento", "calendario", "operaci", "cliente", "aeroespacial"}},
    {"BI y Reportes", "BI & Reports", {"bi", "reporte", "flujo", "anal", "marketing", "encuesta"}},
    {"SQL y Auditoría", "SQL & Audit", {"sql", "auditor", "ciberseguridad"}},
    {"Mis Plantillas", "My Templates", {}},
    {"Red Compartida", "Shared Network", {}},
};

// The categories the suite itself writes: the template editor's and the origins'.
struct CategoriaConocida {
    std::string_view es;
    std::string_view en;
};
// Looked up by the exact Spanish text, accents and capitals included.
constexpr CategoriaConocida kCategoriasConocidas[] = {
    {"Finanzas y Presupuestos", "Finance & Budgets"},
    {"Inventarios y Compras", "Inventory & Purchasing"},
    {"Seguimiento y Calendarios", "Tracking & Calendars"},
    {"BI y Reportes", "BI & Reports"},
    {"SQL y Auditoría", "SQL & Audit"},
    {"Personalizado", "Custom"},
    {"Corporativa", "Corporate"},
    {"Mis Plantillas", "My Templates"},
    {"Red Compartida", "Shared Network"},
};

// Used both to build a generated description and to recognise one later for translation, so a
// description made with another prefix would stay in Spanish.
constexpr std::string_view kDescripcionGenerada = "Plantilla de archivo compatible con ";
constexpr std::string_view kDescripcionGeneradaEn = "File template for ";

ModuloPlantilla modulo_de(TipoModuloSuite t) { return {velto::id_programa(t), t}; }

// A path's text with repeated separators as one: two paths with the same components give
// the same text.
std::string texto_comparable(std::string_view ruta) {
    std::string r;
    r.reserve(ruta.size());
    // A slash is dropped only when the last character kept is also one: "/a//b///c" becomes
    // "/a/b/c". Components "." and ".." stay as they are and no link is resolved.
    for (const char c : ruta)
        if (c != '/' || r.empty() || r.back() != '/') r.push_back(c);
    return r;
}

// The names of a folder's files, kept in one buffer: a folder of many templates costs no
// allocation per name.
struct NombresArchivos {
    std::string bytes;
    // Offsets rather than views, because appending to `bytes` can move the buffer and would leave
    // earlier views dangling.
    std::vector<std::pair<std::size_t, std::size_t>> tramos;  // offset and length of each name

    void anadir(std::string_view nombre) {
        tramos.emplace_back(bytes.size(), nombre.size());
        bytes.append(nombre);
    }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(bytes).substr(tramos[i].first, tramos[i].second);
    }
    // In byte order of the names.
    void ordenar() {
        // Only the spans are reordered; the bytes stay where they are. An index taken before
        // sorting may therefore name another file afterwards.
        std::sort(tramos.begin(), tramos.end(), [this](const auto& a, const auto& b) {
            return std::string_view(bytes).substr(a.first, a.second) < std::string_view(bytes).substr(b.first, b.second);
        });
    }
    // The position of `nombre` once sorted, none when it is not there.
    std::optional<std::size_t> buscar(std::string_view nombre) const {
        // A binary search, right only after ordenar and with no name added since.
        const auto i = std::lower_bound(tramos.begin(), tramos.end(), nombre, [this](const auto& t, std::string_view n) {
            return std::string_view(bytes).substr(t.first, t.second) < n;
        });
        // lower_bound gives the first name not less than the one sought, which can be a different
        // one: with "a.csv" and "c.csv", looking for "b.csv" stops at "c.csv". Hence the
        // comparison as well as the end check.
        if (i == tramos.end() || (*this)[static_cast<std::size_t>(i - tramos.begin())] != nombre) return std::nullopt;
        return static_cast<std::size_t>(i - tramos.begin());
    }
};

// The names of the folder's regular files (links to one included), in the listing's order;
// an entry that cannot be read is skipped, a listing that cannot be opened gives none.
NombresArchivos archivos_regulares(const fs::path& carpeta) {
    NombresArchivos r;
    DIR* dir = ::opendir(carpeta.c_str());
    if (!dir) return r;
    // The descriptor belongs to `dir` and is closed with it, so it must not be closed separately.
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view nombre = e->d_name;
        if (nombre == "." || nombre == "..") continue;
        bool regular = e->d_type == DT_REG;
        // Some file systems do not report a type, and a link's type says nothing of its target, so
        // these two cases cost a stat. The zero flag makes fstatat follow links; a link whose
        // target is gone fails here and is left out.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            regular = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        // The name is copied at once, since the next readdir may overwrite the entry.
        if (regular) r.anadir(nombre);
    }
    ::closedir(dir);
    return r;
}

// The file name without its last extension, underscores as spaces; "Plantilla" when that
// leaves nothing or is not text.
std::string nombre_generado(std::string_view nombre) {
    // Only the last extension goes, and a dot in first place is not taken for one:
    // "informe_ventas.v2.xlsx" gives "informe ventas.v2", while ".csv" stays whole.
    const auto punto = nombre.rfind('.');
    if (punto != std::string_view::npos && punto > 0) nombre = nombre.substr(0, punto);
    if (nombre.empty() || !tabro::utf8_valido(nombre)) return "Plantilla";
    std::string r(nombre);
    std::replace(r.begin(), r.end(), '_', ' ');
    return r;
}

// resolver_modulo_plantilla over the path's text.
ModuloPlantilla modulo_de_texto(std::string_view ruta, std::optional<std::string_view> modulo_sugerido) {
    // The suggestion is tried first. " Velto_Sulko " is trimmed and lower-cased to "velto_sulko",
    // loses its six-character prefix and is looked up as "sulko", so the identifier and the short
    // word are both accepted.
    if (modulo_sugerido) {
        std::string palabra = tabro::a_minusculas_ascii(tabro::recortar(*modulo_sugerido));
        if (palabra.starts_with("velto_")) palabra.erase(0, 6);
        // A word that is not recognised, or that names Marvo itself, is no error: the extension
        // decides instead.
        if (auto t = velto::tipo_por_palabra(palabra); t && *t != TipoModuloSuite::Marvo) return modulo_de(*t);
    }
    // The table acts as a gate: only extensions listed there are passed on to
    // modulo_para_extension. Any other, such as "pdf", ends at the default program below.
    if (auto ext = tabro::extension_de_ruta(ruta); ext && tabro::utf8_valido(*ext))
        if (const TipoArchivo* t = tipo_archivo(tabro::a_minusculas_ascii(*ext))) return modulo_de(velto::modulo_para_extension(t->extension));
    return modulo_de(TipoModuloSuite::Tabro);
}

}  // namespace

// These texts also become the category of generated entries, and categoria_mostrada looks them up
// in kCategoriasConocidas. Changing one here means changing its row there, or its English form is
// lost.
std::string_view etiqueta_origen(OrigenPlantilla o) {
    switch (o) {
        case OrigenPlantilla::Corporativa: return "Corporativa";
        case OrigenPlantilla::Personal: return "Mis Plantillas";
        case OrigenPlantilla::RedCompartida: return "Red Compartida";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about an enumerator left out.
    return "Corporativa";
}

std::string_view etiqueta_filtro(FiltroCategoriaPlantilla f, bool ingles) {
    const DatosFiltro& d = kFiltros[static_cast<std::size_t>(f)];
    return ingles ? d.etiqueta_en : d.etiqueta;
}

// A category outside the known ones, such as one a user typed, is shown unchanged in English too.
// The result may be a view of the argument, so it must not outlive it.
std::string_view categoria_mostrada(std::string_view categoria, bool ingles) {
    if (!ingles) return categoria;
    for (const CategoriaConocida& c : kCategoriasConocidas)
        if (c.es == categoria) return c.en;
    return categoria;
}

std::string descripcion_mostrada(const PlantillaGaleria& p, bool ingles) {
    const std::string_view programa = velto::titulo(p.indice_modulo);
    // The length test makes the prefix and the program's title meet exactly, with nothing between
    // them and no overlap. A description that merely starts the same way is the template's own
    // text and is returned as it is.
    if (ingles && p.descripcion.size() == kDescripcionGenerada.size() + programa.size() &&
        p.descripcion.starts_with(kDescripcionGenerada) && p.descripcion.ends_with(programa))
        return std::string(kDescripcionGeneradaEn) + std::string(programa);
    return p.descripcion;
}

std::span<const OpcionDocumentoEnBlanco> opciones_documento_en_blanco() { return kDocumentosEnBlanco; }

// Zero stands for all programs; any other value is compared with the program's enum value as a
// number.
std::vector<OpcionDocumentoEnBlanco> filtrar_documentos_en_blanco(std::uint8_t modulo) {
    std::vector<OpcionDocumentoEnBlanco> r;
    for (const OpcionDocumentoEnBlanco& o : kDocumentosEnBlanco)
        if (modulo == 0 || static_cast<std::uint8_t>(o.indice_modulo) == modulo) r.push_back(o);
    return r;
}

ModuloPlantilla resolver_modulo_plantilla(const fs::path& ruta, std::optional<std::string_view> modulo_sugerido) {
    return modulo_de_texto(ruta.native(), modulo_sugerido);
}

// The result holds copies, so it has to be made again when the entry's name, description, category
// or program changes.
TextosBusquedaPlantilla TextosBusquedaPlantilla::de(const PlantillaGaleria& p) {
    return {tabro::a_minusculas(p.nombre), tabro::a_minusculas(p.descripcion), tabro::a_minusculas(p.categoria),
            tabro::a_minusculas(velto::titulo(p.indice_modulo))};
}

// The search text gets the same lower-casing as the entry's texts; without it, a capital letter
// typed by the user would find nothing.
std::string clave_busqueda_plantillas(std::string_view busqueda) {
    return tabro::a_minusculas(tabro::recortar(busqueda));
}

// Program, filter and search text must all agree. The comparisons are plain byte searches, so
// `textos` has to be made from this same `p` and `buscado` has to come from
// clave_busqueda_plantillas.
bool coincide_filtro_textos(const PlantillaGaleria& p, const TextosBusquedaPlantilla& textos,
                            FiltroCategoriaPlantilla filtro, std::uint8_t modulo, std::string_view buscado) {
    if (modulo != 0 && static_cast<std::uint8_t>(p.indice_modulo) != modulo) return false;
    switch (filtro) {
        case FiltroCategoriaPlantilla::Todas: break;
        // Blank documents are not gallery entries; they come from filtrar_documentos_en_blanco, so
        // no template matches here.
        case FiltroCategoriaPlantilla::EnBlanco: return false;
        case FiltroCategoriaPlantilla::MisPlantillas:
            if (p.origen != OrigenPlantilla::Personal) return false;
            break;
        case FiltroCategoriaPlantilla::RedCompartidaFiltro:
            if (p.origen != OrigenPlantilla::RedCompartida) return false;
            break;
        default: {
            const auto& palabras = kFiltros[static_cast<std::size_t>(filtro)].palabras;
            // One word is enough: "finanzas y presupuestos" matches through "finanza". Rows with
            // fewer than six words leave empty views in the array, and these must be skipped
            // because an empty word is found in any category.
            const bool alguna = std::any_of(palabras.begin(), palabras.end(), [&](std::string_view w) {
                return !w.empty() && textos.categoria.find(w) != std::string::npos;
            });
            if (!alguna) return false;
        }
    }
    // A search of blanks alone was trimmed to nothing, so it does not narrow the result.
    if (buscado.empty()) return true;
    // A single field must contain the whole search text; words spread over the name and the
    // category do not add up to a match.
    for (const std::string* campo : {&textos.nombre, &textos.descripcion, &textos.categoria, &textos.programa})
        if (campo->find(buscado) != std::string::npos) return true;
    return false;
}

// Prepares the entry's four texts on each call. To test many entries repeatedly, keep the prepared
// texts and call coincide_filtro_textos instead.
bool PlantillaGaleria::coincide_filtro(FiltroCategoriaPlantilla filtro, std::uint8_t modulo,
                                       std::string_view busqueda) const {
    return coincide_filtro_textos(*this, TextosBusquedaPlantilla::de(*this), filtro, modulo,
                                  clave_busqueda_plantillas(busqueda));
}

// Climbs from the program's folder through at most five levels, then adds the working folder last.
// "/opt/velto/bin/marvo" gives "/opt/velto/bin", "/opt/velto", "/opt" and "/". A program path
// without a folder part contributes nothing.
std::vector<fs::path> carpetas_base_candidatas(const std::optional<fs::path>& programa,
                                               const std::optional<fs::path>& trabajo) {
    std::vector<fs::path> c;
    if (programa && programa->has_parent_path()) {
        fs::path carpeta = programa->parent_path();
        for (int i = 0; i < 5; ++i) {
            c.push_back(carpeta);
            // The root is its own parent and a relative path runs out of parents; without this
            // check the root would be added again until the fifth round.
            if (!carpeta.has_parent_path() || carpeta.parent_path() == carpeta) break;
            carpeta = carpeta.parent_path();
        }
    }
    if (trabajo) c.push_back(*trabajo);
    return c;
}

// The first match wins, so the order of the candidates is their priority. A candidate that cannot
// be examined counts as having no such folder, and the search goes on.
std::optional<fs::path> buscar_carpeta_plantillas_suite(std::span<const fs::path> candidatas) {
    for (const fs::path& base : candidatas) {
        std::error_code ec;
        if (fs::is_directory(base / "plantillas", ec)) return base / "plantillas";
    }
    return std::nullopt;
}

// A folder that is missing or cannot be examined gives an empty list rather than an error, so one
// absent origin does not stop the others from loading.
std::vector<PlantillaGaleria> cargar_carpeta_plantillas(const fs::path& carpeta, OrigenPlantilla origen) {
    std::vector<PlantillaGaleria> r;
    std::error_code ec;
    if (!fs::is_directory(carpeta, ec)) return r;

    // The listing's own order differs between file systems; byte order of the names does not.
    NombresArchivos nombres = archivos_regulares(carpeta);
    // Must come before the catalogue is read: buscar needs sorted names, and `catalogada` is
    // indexed by the sorted positions.
    nombres.ordenar();
    std::string carpeta_texto = carpeta.native();
    if (!carpeta_texto.ends_with('/')) carpeta_texto += '/';
    // Ends in a slash, so that with the folder "/t/a" a path such as "/t/ab/x.csv" is not taken
    // for one inside it.
    const std::string prefijo = texto_comparable(carpeta_texto);
    // The listed files a catalogue entry names: they are not listed again as generated ones.
    std::vector<bool> catalogada(nombres.tramos.size());

    if (auto catalogo = leer_catalogo_carpeta(carpeta)) {
        r.reserve(catalogo->plantillas.size() + nombres.tramos.size());
        for (RegistroCatalogoJson& e : catalogo->plantillas) {
            // carpeta / archivo as text: an absolute name stands alone.
            std::string ruta = e.archivo.starts_with('/') ? std::move(e.archivo) : carpeta_texto + e.archivo;
            // An entry naming a file of this folder is a regular file when the listing holds it
            // (links already followed there); any other entry, or a name the listing lacks
            // (created since, or told apart by a file system that ignores case), is looked up.
            const std::string comparable = texto_comparable(ruta);
            // Empty means the entry still has to be looked up on disk. In "/t", "a.csv" becomes
            // "/t/a.csv" and is sought in the listing as "a.csv"; "sub/b.csv" has a slash after
            // the prefix, so it goes to is_regular_file.
            std::optional<std::size_t> listada;
            if (comparable.starts_with(prefijo)) {
                const std::string_view nombre = std::string_view(comparable).substr(prefijo.size());
                if (nombre.find('/') == std::string_view::npos) listada = nombres.buscar(nombre);
            }
            if (listada)
                catalogada[*listada] = true;
            else if (!fs::is_regular_file(fs::path(ruta), ec))
                continue;
            // Resolved before the push below moves `ruta` away.
            const ModuloPlantilla m = modulo_de_texto(
                ruta, e.modulo_sugerido ? std::optional<std::string_view>(*e.modulo_sugerido) : std::nullopt);
            // Two catalogue entries naming the same file both stay, each with its own texts.
            r.push_back(PlantillaGaleria{std::move(e.nombre), std::move(e.descripcion), std::move(e.categoria),
                                         std::move(ruta), std::string(m.id_modulo), origen, m.indice_modulo,
                                         e.miniatura});
        }
    } else {
        r.reserve(nombres.tramos.size());
    }

    for (std::size_t i = 0; i < nombres.tramos.size(); ++i) {
        if (catalogada[i]) continue;
        const std::string_view nombre = nombres[i];
        // Files with no extension, or with one outside the table, are left out here; a catalogue
        // entry can still list such a file, since that path does not consult the table.
        const auto ext = tabro::extension_de_ruta(nombre);
        if (!ext || !tabro::utf8_valido(*ext)) continue;
        const TipoArchivo* tipo = tipo_archivo(tabro::a_minusculas_ascii(*ext));
        if (!tipo) continue;
        std::string ruta;
        ruta.reserve(carpeta_texto.size() + nombre.size());
        ruta.append(carpeta_texto).append(nombre);
        const ModuloPlantilla m = modulo_de(velto::modulo_para_extension(tipo->extension));
        std::string descripcion;
        descripcion.reserve(kDescripcionGenerada.size() + velto::titulo(m.indice_modulo).size());
        // Prefix and title with nothing else, the exact form descripcion_mostrada recognises.
        descripcion.append(kDescripcionGenerada).append(velto::titulo(m.indice_modulo));
        r.push_back(PlantillaGaleria{nombre_generado(nombre), std::move(descripcion),
                                     std::string(etiqueta_origen(origen)), std::move(ruta), std::string(m.id_modulo),
                                     origen, m.indice_modulo, tipo->miniatura});
    }
    return r;
}

// Compares the paths by component and without touching the disk: "/t/p", "/t/p/" and "/t//p" are
// the same folder. A link to the folder, or a route through "..", counts as a different one.
bool misma_carpeta(const fs::path& a, const fs::path& b) {
    if (a.native() == b.native()) return true;
    auto ia = a.begin();
    auto ib = b.begin();
    const auto salta_vacios = [](fs::path::iterator& i, const fs::path& p) {
        while (i != p.end() && i->empty()) ++i;
    };
    for (;;) {
        salta_vacios(ia, a);
        salta_vacios(ib, b);
        // Both must run out together; when only one has ended, it is a parent of the other.
        if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
        if (ia->native() != ib->native()) return false;
        ++ia;
        ++ib;
    }
}

// The order of the calls is the order of the result: suite, personal, shared. A missing suite
// folder or an empty shared one is simply skipped.
std::vector<PlantillaGaleria> cargar_galeria_plantillas(const std::optional<fs::path>& carpeta_suite,
                                                        const fs::path& carpeta_personal,
                                                        std::optional<std::string_view> carpeta_red) {
    std::vector<PlantillaGaleria> r;
    const auto anexar = [&r](std::vector<PlantillaGaleria> v) {
        r.insert(r.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    };
    if (carpeta_suite) anexar(cargar_carpeta_plantillas(*carpeta_suite, OrigenPlantilla::Corporativa));
    anexar(cargar_carpeta_plantillas(carpeta_personal, OrigenPlantilla::Personal));
    if (carpeta_red && !carpeta_red->empty()) {
        const fs::path red{std::string(*carpeta_red)};
        // With the shared folder set to the personal one, each template would otherwise appear
        // twice, under two origins.
        if (!misma_carpeta(red, carpeta_personal))
            anexar(cargar_carpeta_plantillas(red, OrigenPlantilla::RedCompartida));
    }
    return r;
}

}  // namespace marvo
