// The documentation library: built-in guides and manuals, the files installed beside the
// programs (docs, ejemplos, legal, CHANGELOG.md) and the selections of the document list.
// Nothing here reports an error: what cannot be read falls back to a built-in or empty text.
#include "marvo_ui/visor_docs.hpp"

#include "marvo_ui/plantillas.hpp"
#include "textos_incluidos.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/version.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace marvo {

namespace fs = std::filesystem;
using velto::TipoModuloSuite;

namespace {

// A guide's title is its own (the guides are written in Spanish); its line in the list has
// an English twin.
constexpr GuiaIncluida kGuias[] = {
    {"guia_que_app_usar", "1. ¿Qué app de Suite Velto usar según mi objetivo?",
     "Mapa rápido de decisiones para empezar en 1 minuto", "A quick decision map to start in one minute",
     "guia://que-app-usar", TipoModuloSuite::Tabro, "guia_que_app_usar.md"},
    {"guia_pareto_y_rutas", "2. Caso Pareto 80/20 y Producto Más/Menos Vendido por Ruta",
     "Análisis comercial paso a paso en Velto Vanta", "Step-by-step sales analysis in Velto Vanta",
     "guia://pareto-y-rutas", TipoModuloSuite::Vanta, "guia_pareto_y_rutas.md"},
    {"guia_margen_y_baja_rotacion", "3. Caso Margen por Marca y Productos de Baja Rotación",
     "Cálculo rápido sin abrir Tabro + ranking Bottom N", "A quick calculation without opening Tabro + Bottom N ranking",
     "guia://margen-baja-rotacion", TipoModuloSuite::Vanta, "guia_margen_y_baja_rotacion.md"},
    {"guia_tiempo_flujos_y_carga", "4. Línea de Tiempo, Conexión entre Apps y Archivos Grandes",
     "Tendencias cronológicas, flujos y qué pasa al cargar archivos pesados",
     "Trends over time, flows between programs and what happens when heavy files load", "guia://tiempo-flujos-carga",
     TipoModuloSuite::Rivel, "guia_tiempo_flujos_y_carga.md"},
};

// Each name serves twice in cargar_biblioteca_documentos: it is compared with the file names found
// in docs, and it is the key passed to texto_incluido. A name must therefore match both spellings
// exactly.
constexpr std::string_view kManuales[] = {
    "01_Manual_General_e_Inicio_Rapido.md", "02_Manual_Velto_Tabro.md",
    "03_Manual_Velto_Rivel_Vanta_y_Dossa.md", "04_Referencia_Funciones_y_Comandos.md",
    "05_Manual_Velto_Marvo_y_Plantillas.md", "06_Manual_Velto_Ferzo_y_OCR.md",
    "07_Manual_Velto_Sulko.md",             "08_Manual_Velto_Planca_y_Cotra.md",
};

// Indexed by the numeric value of CategoriaDocumento in etiqueta_categoria, so the order here has
// to follow the enumerators.
constexpr std::string_view kCategorias[] = {"Guías Paso a Paso", "Manuales de Usuario", "Ejemplos Prácticos",
                                            "Documentos Legales"};
// Same positions as kCategorias; an entry added to one array needs its twin in the other.
constexpr std::string_view kCategoriasEn[] = {"Step-by-Step Guides", "User Manuals", "Practical Examples",
                                              "Legal Documents"};

// Both the file name searched for in the candidate folders and the key of the built-in text that
// replaces it.
constexpr std::string_view kArchivoChangelog = "CHANGELOG.md";
constexpr std::string_view kDescripcionLegal = "Documento oficial de Vudiv Velto";
constexpr std::string_view kDescripcionLegalEn = "Official document of Vudiv Velto";

// Split at line feeds, a carriage return before one dropped; a final line feed ends the
// last line rather than starting an empty one.
template <class F>
void por_lineas(std::string_view texto, F&& hacer) {
    // An empty text never calls hacer. "a\r\nb\n" calls it with "a" and then "b"; hacer returns
    // false to stop early.
    while (!texto.empty()) {
        const auto fin = texto.find('\n');
        std::string_view linea = texto.substr(0, fin);
        if (linea.ends_with('\r')) linea.remove_suffix(1);
        if (!hacer(linea)) return;
        // On the last line fin is npos, and fin + 1 would wrap to 0: remove_prefix would drop
        // nothing and the loop would not end.
        if (fin == std::string_view::npos) return;
        texto.remove_prefix(fin + 1);
    }
}

// The text after "# " on the first line that starts with it, trimmed.
std::optional<std::string> primer_titulo(std::string_view texto) {
    std::optional<std::string> r;
    por_lineas(texto, [&](std::string_view l) {
        // Deeper headings such as "## x" do not match, because the second character must be a
        // space.
        if (!l.starts_with("# ")) return true;
        r = std::string(tabro::recortar(l.substr(2)));
        return false;
    });
    return r;
}

// The underscore is one ASCII byte, which never occurs inside a multibyte UTF-8 sequence, so
// accented names survive a bytewise replacement.
std::string espaciado(std::string texto) {
    std::replace(texto.begin(), texto.end(), '_', ' ');
    return texto;
}

// A file that fails to read gives the same result as an empty one, so callers still list the
// document, with no text.
std::string leer_utf8_o_vacio(const fs::path& ruta) {
    auto t = tabro::leer_archivo_utf8(ruta, kLimiteDocumento);
    return t ? std::move(*t) : std::string();
}

// The regular files of a folder (links to one included), sorted by path.
std::vector<fs::path> archivos_de(const fs::path& carpeta) {
    std::vector<fs::path> r;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty list. An error while advancing
    // ends the loop and keeps the entries gathered so far.
    fs::directory_iterator it(carpeta, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Has its own error code: an entry whose type cannot be read is skipped and the walk goes
        // on.
        std::error_code ec_tipo;
        if (it->is_regular_file(ec_tipo) && !ec_tipo) r.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting keeps the document list the same from
    // one load to the next.
    std::sort(r.begin(), r.end());
    return r;
}

std::string texto_ruta(const fs::path& ruta) { return tabro::ruta_como_texto(ruta); }

// Checks UTF-8 over a stream of pieces: a sequence cut by a piece's end is completed by
// the next piece.
class ValidadorUtf8 {
public:
    // Returns false once the text is known to be invalid. A doubtful tail is held in pendiente_
    // and still returns true, so the verdict is complete only after terminar().
    bool anadir(std::string_view pieza) {
        if (!pendiente_.empty()) {
            // Complete the cut sequence with at most three bytes of the new piece.
            const std::size_t tomar = std::min<std::size_t>(pieza.size(), 4 - pendiente_.size());
            std::string union_ = pendiente_ + std::string(pieza.substr(0, tomar));
            // For "é" (C3 A9) cut after C3, pendiente_ holds one byte, the union starts C3 A9 and
            // n is 2.
            const std::size_t n = tabro::largo_utf8_valido(union_, 0);
            if (n == 0) {
                // Still fewer than four bytes and the piece is used up: the sequence may need more
                // than one further piece, so keep waiting. With four bytes at hand, or bytes left
                // over, the sequence is simply invalid.
                if (union_.size() < 4 && tomar == pieza.size()) {
                    pendiente_ = std::move(union_);
                    return true;
                }
                return false;
            }
            // Skips just the bytes the new piece contributed: 2 - 1 = 1 in the "é" case. The
            // subtraction cannot wrap, since the pending bytes alone did not form a valid sequence
            // and n is therefore larger than their count.
            pieza.remove_prefix(n - pendiente_.size());
            pendiente_.clear();
        }
        std::size_t i = 0;
        const std::size_t largo = pieza.size();
        while (i < largo) {
            // ASCII eight bytes at a time.
            while (i + 8 <= largo) {
                // memcpy reads the block without any alignment requirement. The mask tests the
                // high bit of all eight bytes at once, so byte order does not matter.
                std::uint64_t bloque = 0;
                std::memcpy(&bloque, pieza.data() + i, 8);
                if (bloque & 0x8080808080808080ULL) break;
                i += 8;
            }
            if (i >= largo) break;
            if (static_cast<unsigned char>(pieza[i]) < 0x80) {
                ++i;
                continue;
            }
            const std::size_t n = tabro::largo_utf8_valido(pieza, i);
            if (n == 0) {
                // A possibly cut sequence at the very end waits for the next piece.
                if (largo - i < 4) {
                    // At most three bytes are kept, which leaves room for at least one more in the
                    // four-byte union. They may also be plainly invalid; the next piece or
                    // terminar() then reveals it.
                    pendiente_.assign(pieza.substr(i));
                    return true;
                }
                return false;
            }
            i += n;
        }
        return true;
    }
    // To be asked after the last piece: bytes still pending mean the text ended inside a sequence.
    bool terminar() const { return pendiente_.empty(); }

private:
    std::string pendiente_;
};

}  // namespace

// The value is used as an index without a range check, so c must be one of the declared
// categories.
std::string_view etiqueta_categoria(CategoriaDocumento c, bool ingles) {
    return (ingles ? kCategoriasEn : kCategorias)[static_cast<std::size_t>(c)];
}

std::span<const GuiaIncluida> guias_incluidas() { return kGuias; }
std::span<const std::string_view> manuales_incluidos() { return kManuales; }

std::string_view texto_incluido(std::string_view nombre) {
    for (const TextoIncluido& t : textos_incluidos())
        if (t.nombre == nombre) return t.contenido;
    // An unknown name gives an empty view, which callers cannot tell from a built-in text that is
    // empty.
    return {};
}

// The order of candidatas is the priority: the first base holding the name wins. carpeta selects
// whether a folder or a regular file counts, and a query that fails counts as not found.
std::optional<fs::path> buscar_en_candidatas(std::span<const fs::path> candidatas, std::string_view nombre,
                                             bool carpeta) {
    for (const fs::path& base : candidatas) {
        const fs::path ruta = base / nombre;
        std::error_code ec;
        if (carpeta ? fs::is_directory(ruta, ec) : fs::is_regular_file(ruta, ec)) return ruta;
    }
    return std::nullopt;
}

// The built-in text is used both when no candidate has the file and when the one found cannot be
// read; later candidates are not tried after a failed read.
std::string cargar_changelog(std::span<const fs::path> candidatas) {
    if (auto ruta = buscar_en_candidatas(candidatas, kArchivoChangelog, false))
        if (auto t = tabro::leer_archivo_utf8(*ruta, kLimiteDocumento)) return std::move(*t);
    return std::string(texto_incluido(kArchivoChangelog));
}

// Reads the file in pieces and does two jobs at once: it validates all of it as UTF-8 and keeps
// its first lines. Reading goes on after the preview is full, because an invalid byte further down
// still turns the result into kEjemploNoTextual.
std::string vista_previa_ejemplo(const fs::path& ruta) {
    // The preview keeps at most this much, however long its lines are.
    constexpr std::size_t kLimiteVista = std::size_t{4} << 20;
    constexpr std::size_t kPieza = std::size_t{1} << 20;
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string(kEjemploNoTextual);
    // Closes the descriptor on every way out, including the early returns below.
    struct Cerrar {
        int fd;
        ~Cerrar() { ::close(fd); }
    } cerrar{fd};
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The buffer is overwritten by read before use, so it is left uninitialised; at 1 MiB it
    // belongs on the heap rather than the stack.
    auto pieza = std::make_unique_for_overwrite<char[]>(kPieza);
    ValidadorUtf8 validador;
    std::string vista;
    std::size_t lineas = 0;  // complete lines kept
    bool recogiendo = true;
    for (;;) {
        const ssize_t n = ::read(fd, pieza.get(), kPieza);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; the same read is tried again.
            if (errno == EINTR) continue;
            return std::string(kEjemploNoTextual);
        }
        if (n == 0) break;
        std::string_view datos(pieza.get(), static_cast<std::size_t>(n));
        if (!validador.anadir(datos)) return std::string(kEjemploNoTextual);
        while (recogiendo && !datos.empty()) {
            const auto fin = datos.find('\n');
            const std::string_view parte = datos.substr(0, fin);
            // Appends no more than the room left: with 4194300 bytes kept and a limit of 4194304,
            // a ten-byte part adds four. The min keeps the unsigned subtraction from wrapping.
            vista.append(parte.substr(0, kLimiteVista - std::min(vista.size(), kLimiteVista)));
            // The line continues in the next piece, so no separator is added and the next part is
            // joined directly to this one.
            if (fin == std::string_view::npos) break;
            // Looks at vista rather than parte because the carriage return may have come at the
            // end of the previous piece, with the line feed opening this one.
            if (vista.ends_with('\r')) vista.pop_back();
            // Stops before adding a separator, so a preview cut here does not end in a line feed.
            if (++lineas == kLineasEjemplo || vista.size() >= kLimiteVista) {
                recogiendo = false;
                break;
            }
            // "a\r\nb\n" becomes "a\nb\n" here, and the trimming after the loop leaves "a\nb".
            vista.push_back('\n');
            datos.remove_prefix(fin + 1);
        }
    }
    if (!validador.terminar()) return std::string(kEjemploNoTextual);
    if (recogiendo) {
        // The text ended without a line feed after its last line: drop the separator kept for
        // a line that never came, and a carriage return ending the text.
        if (vista.ends_with('\r')) vista.pop_back();
        if (vista.ends_with('\n')) vista.pop_back();
    }
    return vista;
}

// Builds the list in a fixed order: guides, manuals on disk, built-in manuals not found there,
// changelog, examples, legal texts. The selection functions below return positions in this vector,
// so those stop being valid when it is rebuilt.
std::vector<DocumentoAyuda> cargar_biblioteca_documentos(std::span<const fs::path> candidatas) {
    std::vector<DocumentoAyuda> r;
    for (const GuiaIncluida& g : kGuias)
        r.push_back(DocumentoAyuda{std::string(g.id), std::string(g.titulo), std::string(g.descripcion),
                                   fs::path(std::string(g.ruta)), std::string(texto_incluido(g.archivo)),
                                   ProgramaSugerido{std::string(velto::id_programa(g.programa)), g.programa},
                                   CategoriaDocumento::Guias, {}, std::string(g.descripcion_en)});

    // The transparent comparator lets contains() below take a string_view without building a
    // string.
    std::set<std::string, std::less<>> vistos;
    if (auto docs = buscar_en_candidatas(candidatas, "docs", true)) {
        for (const fs::path& ruta : archivos_de(*docs)) {
            if (tabro::extension_de_ruta(ruta.native()) != "md") continue;
            std::string contenido = leer_utf8_o_vacio(ruta);
            // Recorded so that the built-in manual of the same name is left out further down; the
            // installed copy takes its place.
            if (auto nombre = tabro::nombre_archivo_unicode(ruta)) vistos.insert(std::move(*nombre));
            const std::string raiz = espaciado(tabro::raiz_nombre_unicode(ruta).value_or("Manual"));
            // The first heading names the document; without one, the file name with spaces for
            // underscores does.
            std::string titulo = primer_titulo(contenido).value_or(raiz);
            r.push_back(DocumentoAyuda{"doc_" + texto_ruta(ruta), std::move(titulo), raiz, ruta, std::move(contenido),
                                       std::nullopt, CategoriaDocumento::Manuales, {}, {}});
        }
    }
    for (std::string_view nombre : kManuales) {
        if (vistos.contains(nombre)) continue;
        std::string_view raiz = nombre;
        while (raiz.ends_with(".md")) raiz.remove_suffix(3);
        // "02_Manual_Velto_Tabro.md" becomes "02 Manual Velto Tabro", used in the description and
        // as the title when the text has no heading.
        const std::string espaciada = espaciado(std::string(raiz));
        const std::string_view texto = texto_incluido(nombre);
        r.push_back(DocumentoAyuda{"doc_embebido_" + std::string(nombre), primer_titulo(texto).value_or(espaciada),
                                   espaciada + " (Incluido)", fs::path("docs") / nombre, std::string(texto),
                                   std::nullopt, CategoriaDocumento::Manuales, {}, espaciada + " (Built-in)"});
    }

    // This search supplies just the path to show; cargar_changelog repeats it for the content.
    // With no file installed, the path is the bare name and the content the built-in text.
    const auto changelog = buscar_en_candidatas(candidatas, kArchivoChangelog, false);
    const std::string version(velto::kVersionSuite);
    r.push_back(DocumentoAyuda{"doc_changelog_suite", "Novedades y Changelog v" + version, "Historial oficial Suite Velto",
                               changelog.value_or(fs::path(kArchivoChangelog)), cargar_changelog(candidatas),
                               std::nullopt, CategoriaDocumento::Manuales, "What's New & Changelog v" + version,
                               "Official Suite Velto history"});

    if (auto ejemplos = buscar_en_candidatas(candidatas, "ejemplos", true)) {
        for (const fs::path& ruta : archivos_de(*ejemplos)) {
            // The program suggested for opening the example is worked out from its path, with no
            // module given explicitly.
            const ModuloPlantilla m = resolver_modulo_plantilla(ruta, std::nullopt);
            const auto nombre = tabro::nombre_archivo_unicode(ruta);
            const std::string programa(velto::titulo(m.indice_modulo));
            r.push_back(DocumentoAyuda{"ej_" + texto_ruta(ruta), nombre.value_or("Ejemplo"),
                                       "Ejemplo compatible con " + programa, ruta, vista_previa_ejemplo(ruta),
                                       ProgramaSugerido{std::string(m.id_modulo), m.indice_modulo},
                                       CategoriaDocumento::Ejemplos, nombre ? std::string() : std::string("Example"),
                                       "Example for " + programa});
        }
    }
    if (auto legal = buscar_en_candidatas(candidatas, "legal", true)) {
        for (const fs::path& ruta : archivos_de(*legal)) {
            r.push_back(DocumentoAyuda{"leg_" + texto_ruta(ruta),
                                       espaciado(tabro::raiz_nombre_unicode(ruta).value_or("Legal")),
                                       std::string(kDescripcionLegal), ruta, leer_utf8_o_vacio(ruta), std::nullopt,
                                       CategoriaDocumento::Legales, {}, std::string(kDescripcionLegalEn)});
        }
    }
    return r;
}

// busqueda must arrive already in lower case, since just the document's side is converted here. An
// empty search accepts every document of the category, and the result keeps the library's order.
std::vector<std::size_t> seleccionar_documentos(const std::vector<DocumentoAyuda>& biblioteca, std::uint8_t categoria,
                                                std::string_view busqueda) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < biblioteca.size(); ++i) {
        const DocumentoAyuda& d = biblioteca[i];
        if (categoria != kTodasLasCategorias && categoria != static_cast<std::uint8_t>(d.categoria)) continue;
        // The test stops at the first field that matches, so the whole content is converted to
        // lower case only when title and description have failed.
        if (!busqueda.empty() && tabro::a_minusculas(d.titulo).find(busqueda) == std::string::npos &&
            tabro::a_minusculas(d.descripcion).find(busqueda) == std::string::npos &&
            tabro::a_minusculas(d.contenido).find(busqueda) == std::string::npos)
            continue;
        r.push_back(i);
    }
    return r;
}

// Narrows an earlier selection to one category and keeps its order. Positions beyond the end of
// biblioteca are skipped rather than read.
std::vector<std::size_t> documentos_de_categoria(std::span<const std::size_t> indices,
                                                 const std::vector<DocumentoAyuda>& biblioteca,
                                                 CategoriaDocumento categoria) {
    std::vector<std::size_t> r;
    for (std::size_t i : indices)
        if (i < biblioteca.size() && biblioteca[i].categoria == categoria) r.push_back(i);
    return r;
}

}  // namespace marvo
