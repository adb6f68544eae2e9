// The folder batches: listing with its filter, order, sub-folders and link cycles; proposed
// names; the rename preview and its conflicts judged by file identity; the batch rename that
// never replaces; and the consolidation of a folder's tables.
#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include "archivos_prueba.hpp"
#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "pdf_prueba.hpp"
#include "ver_tabla.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;
namespace fs = std::filesystem;
using Textos = std::vector<std::string>;

// Runs proponer_nombre on names alone, with no files on disk: one table row for each rule, the
// result compared byte for byte.
TEST(NombresPropuestos, Reglas) {
    OpcionesRenombrado def;
    OpcionesRenombrado minus;
    minus.minusculas = true;
    // Positional initialisation, so the row depends on the field order of OpcionesRenombrado. With
    // the three switches off, inner blanks and accents stay, but outer blanks are still trimmed
    // and a forbidden sign still becomes "_": "Éxito*.md" gives "Éxito_.md".
    OpcionesRenombrado sin_nada{false, false, false, "", ""};
    OpcionesRenombrado con_bordes;
    // The blanks around the prefix go and its slash becomes "_", so " ../2024 " ends as ".._2024".
    // Nothing is put between prefix, stem and suffix: "dato.csv" gives ".._2024dato_v1_.csv".
    con_bordes.prefijo = " ../2024 ";
    con_bordes.sufijo = "_v1/ ";
    struct Caso {
        std::string actual;
        // A pointer, so rows share the few option sets above; those locals must outlive the table.
        const OpcionesRenombrado* opciones;
        std::string propuesto;
    };
    // With the default options a run of blanks and forbidden signs shrinks to one "_" and is
    // dropped at the end of the stem: "Año 2024: ventas?.xlsx" gives "Ano_2024_ventas.xlsx". Æ, ß
    // and ÿ are kept, the extension keeps its case, a stem with nothing left becomes "archivo",
    // and a byte that is not UTF-8 becomes U+FFFD. The last row splits its literals because
    // "\xFFa" would be read as one longer hexadecimal escape.
    const Caso casos[] = {
        {"Reporte Final (Copia).PDF", &def, "Reporte_Final_(Copia).PDF"},
        {"A\xC3\xB1o 2024: ventas?.xlsx", &def, "Ano_2024_ventas.xlsx"},
        {"  .csv", &def, "archivo.csv"},
        {"datos.", &def, "datos"},
        {".env", &def, ".env"},
        {"LEEME", &def, "LEEME"},
        {"\xC3\x8Dndice.TXT", &minus, "indice.txt"},
        {"\xC3\x86sop \xC3\x9F\xC3\xBF.txt", &def, "\xC3\x86sop_\xC3\x9F\xC3\xBF.txt"},
        {"a\t b\n.c", &def, "a_b.c"},
        {"  hola  mundo  .txt", &sin_nada, "hola  mundo.txt"},
        {"\xC3\x89xito*.md", &sin_nada, "\xC3\x89xito_.md"},
        {"STRASSE \xC3\x9F.TXT", &minus, "strasse_\xC3\x9F.txt"},
        {"dato.csv", &con_bordes, ".._2024dato_v1_.csv"},
        {"\xFF" "a b", &def, "\xEF\xBF\xBD" "a_b"},
    };
    for (const Caso& c : casos) EXPECT_EQ(proponer_nombre(c.actual, *c.opciones), c.propuesto) << c.actual;
}

// GoogleTest builds a new fixture object for each test, so tests share no files and may reuse the
// same names.
class Carpetas : public testing::Test {
protected:
    // Takes a name relative to the test folder, subfolders included, and gives back the full path.
    // The default content is one byte, for tests where only the name matters.
    fs::path archivo(std::string_view nombre, std::string_view contenido = "x") {
        const fs::path ruta = carpeta_ / nombre;
        // Needed for names such as "sub/y/w.csv"; folders that are already there are not an error.
        fs::create_directories(ruta.parent_path());
        ::prueba::escribir_archivo(ruta, contenido);
        return ruta;
    }
    // Flattens a listing to "name:extension" texts, so one comparison checks names, extensions,
    // order and count. A file without an extension ends in a bare colon, as "LEEME:".
    Textos nombres(const std::vector<ArchivoCarpeta>& archivos) {
        Textos r;
        for (const auto& a : archivos) r.push_back(a.nombre + ":" + a.extension);
        return r;
    }
    ::prueba::CarpetaPrueba carpeta_{"ferzo-carpeta"};
};

TEST_F(Carpetas, ListadoFiltroYOrden) {
    for (const char* n : {"b.txt", "B2.txt", "a.txt", "Datos.Csv", "LEEME", "hoja.xlsx", "sub/z.csv", "sub/y/w.csv"})
        archivo(n);
    // Five bytes instead of the default one, so the size check further down can tell this file
    // from the others.
    archivo("c.txt", "12345");
    struct Caso {
        std::string nombre;
        bool subcarpetas;
        // Entries are matched after trimming blanks, removing dots and ignoring case, so " .CSV"
        // selects "Datos.Csv". Entries left empty by that are dropped; if none remains, as with
        // ".." and " . ", the listing is unfiltered.
        Textos filtro;
        Textos esperado;
    };
    // Names found in subfolders carry their path from the listed folder, and the order applies to
    // that whole text: "sub/y/w.csv" comes before "sub/z.csv". Capitals sort before small letters,
    // so "B2.txt" precedes "a.txt".
    const Caso casos[] = {
        {"filtro con punto, mayusculas y vacio", false, {" .CSV", "xlsx", ""}, {"Datos.Csv:csv", "hoja.xlsx:xlsx"}},
        {"sin filtro, todo", false, {}, {"B2.txt:txt", "Datos.Csv:csv", "LEEME:", "a.txt:txt", "b.txt:txt", "c.txt:txt", "hoja.xlsx:xlsx"}},
        {"solo puntos es sin filtro", false, {"..", " . "}, {"B2.txt:txt", "Datos.Csv:csv", "LEEME:", "a.txt:txt", "b.txt:txt", "c.txt:txt", "hoja.xlsx:xlsx"}},
        {"con subcarpetas", true, {"csv"}, {"Datos.Csv:csv", "sub/y/w.csv:csv", "sub/z.csv:csv"}},
        {"orden de bytes", false, {"txt"}, {"B2.txt:txt", "a.txt:txt", "b.txt:txt", "c.txt:txt"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto r = listar_archivos_carpeta(carpeta_.ruta(), c.subcarpetas, c.filtro);
        // Stops here on failure, because the next line dereferences the result.
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(nombres(*r), c.esperado);
    }
    // The byte order is the order `LC_ALL=C sort` gives the names.
    const auto todos = listar_archivos_carpeta(carpeta_.ruta(), false, {});
    ASSERT_TRUE(todos);
    // Every name ends in a newline, as sort writes its lines, so the output can be compared with
    // the input unchanged.
    std::string lista;
    for (const auto& a : *todos) lista += a.nombre + "\n";
    ::prueba::OpcionesOrden c_locale;
    // Without this, sort would follow the locale of whoever runs the tests, and many locales put
    // "a.txt" before "B2.txt".
    c_locale.entorno = {"LC_ALL=C"};
    // Written after the listing was taken, so the helper file is not among the names being sorted.
    c_locale.entrada = carpeta_.escribir("nombres.txt", lista);
    EXPECT_EQ(::prueba::ejecutar({"sort"}, c_locale).texto, lista);
    // Must go before the next listing: "nombres.txt" sorts after "c.txt" and would be the last
    // entry that the checks below look at.
    fs::remove(carpeta_ / "nombres.txt");

    const auto r = listar_archivos_carpeta(carpeta_.ruta(), false, {"txt"});
    EXPECT_EQ(r->back().tamano_bytes, 5U);
    EXPECT_EQ(r->back().ruta, carpeta_ / "c.txt");

    // A path that exists but is a plain file is refused with its own message, not listed as an
    // empty folder.
    EXPECT_EQ(listar_archivos_carpeta(carpeta_ / "a.txt", false, {}).error(),
              "La ruta '" + (carpeta_ / "a.txt").string() + "' no es una carpeta válida.");
    if (geteuid() != 0) {  // root reads any folder
        fs::permissions(carpeta_ / "sub" / "y", fs::perms::none);
        // One unreadable subfolder makes the whole listing fail and is named in the error; it is
        // not skipped silently.
        const auto sin_permiso = listar_archivos_carpeta(carpeta_.ruta(), true, {});
        // Permissions are given back before any assertion, since a failed ASSERT leaves the test
        // at once and the folder would stay closed to the clean-up.
        fs::permissions(carpeta_ / "sub" / "y", fs::perms::owner_all);
        ASSERT_FALSE(sin_permiso);
        EXPECT_EQ(sin_permiso.error(), "Error leyendo carpeta '" + (carpeta_ / "sub" / "y").string() +
                                           "': Permiso denegado (Permission denied, os error 13)");
    }
}

TEST_F(Carpetas, EnlacesSeSiguenSinCiclos) {
    archivo("a.csv");
    archivo("sub/b.csv");
    archivo("otra/c.csv");
    // A relative target is resolved from the folder that holds the link, so "sub/arriba" leads
    // back to the listed folder and closes a cycle.
    fs::create_directory_symlink("..", carpeta_ / "sub" / "arriba");
    fs::create_directory_symlink(carpeta_ / "otra", carpeta_ / "sub" / "atajo");
    // A link to a file is listed under the link's own name, beside the file it points to.
    fs::create_symlink(carpeta_ / "a.csv", carpeta_ / "enlace.csv");
    // Its target does not exist: the link is left out of the result without making the listing
    // fail.
    fs::create_symlink(carpeta_ / "no_existe", carpeta_ / "roto.csv");
    const auto r = listar_archivos_carpeta(carpeta_.ruta(), true, {"csv"});
    ASSERT_TRUE(r) << r.error();
    // "otra" is reached first by its own name; the link to it in "sub" lists nothing again.
    EXPECT_EQ(nombres(*r), (Textos{"a.csv:csv", "enlace.csv:csv", "otra/c.csv:csv", "sub/b.csv:csv"}));
}

// Two links in each folder to the next, sixteen deep: the one file at the end is listed once,
// not once for each of the 65,536 ways down.
TEST_F(Carpetas, CadaCarpetaUnaVezPorMasEnlacesQueLaAlcancen) {
    constexpr int kNiveles = 16;
    archivo("real/x" + std::to_string(kNiveles) + "/fin.csv");
    fs::create_directories(carpeta_ / "lista");
    for (int i = 0; i < kNiveles; ++i) {
        // Level 0 is "lista" and level i is "real/x<i>"; the links of level 15 lead to "real/x16",
        // which holds the file.
        const fs::path aqui = i == 0 ? carpeta_ / "lista" : carpeta_ / "real" / ("x" + std::to_string(i));
        fs::create_directories(aqui);
        for (const char* enlace : {"a", "b"})
            fs::create_directory_symlink(carpeta_ / "real" / ("x" + std::to_string(i + 1)), aqui / enlace);
    }
    // The listing starts in "lista", with "real" outside it, so the file can be reached through
    // links alone.
    const auto r = listar_archivos_carpeta(carpeta_ / "lista", true, {});
    ASSERT_TRUE(r) << r.error();
    std::string camino;
    // Of two links to one folder the first in byte order is followed, so the expected path is "a/"
    // sixteen times and "b" appears nowhere.
    for (int i = 0; i < kNiveles; ++i) camino += "a/";
    EXPECT_EQ(nombres(*r), (Textos{camino + "fin.csv:csv"}));
}

TEST_F(Carpetas, PreviaYConflictos) {
    // Cleaning "Informe 1.pdf" gives the name of the next file. The first is in conflict because
    // its target is on the disk, the second because an earlier proposal already claimed that path,
    // although its own name does not change.
    archivo("Informe 1.pdf");
    archivo("Informe_1.pdf");
    archivo("LEEME");
    archivo("Reporte Final.csv");
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), false, {}).value();
    const auto p = previsualizar_renombrado(lista, OpcionesRenombrado{});
    Textos vista;
    for (const auto& x : p)
        vista.push_back(x.nombre_actual + ">" + x.nombre_nuevo + (x.cambia ? " cambia" : "") + (x.conflicto ? " conflicto" : ""));
    EXPECT_EQ(vista, (Textos{"Informe 1.pdf>Informe_1.pdf cambia conflicto", "Informe_1.pdf>Informe_1.pdf conflicto",
                             "LEEME>LEEME", "Reporte Final.csv>Reporte_Final.csv cambia"}));
    EXPECT_EQ(p[3].ruta_nueva, carpeta_ / "Reporte_Final.csv");
    // The count is of renames done: of four proposals, two are skipped for their conflict and
    // "LEEME" has nothing to change.
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    EXPECT_TRUE(fs::exists(carpeta_ / "Reporte_Final.csv"));
    EXPECT_TRUE(fs::exists(carpeta_ / "Informe 1.pdf"));
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "Informe_1.pdf").value(), "x");
}

// A file whose name differs from the target only in letter case is another file here: the
// rename would have destroyed it.
TEST_F(Carpetas, MayusculasNoSonElMismoArchivo) {
    // This pair needs a file system that tells letter case apart; elsewhere the second write would
    // land on the first file and the listing would have two entries, not three.
    archivo("Informe.pdf", "mayusculas");
    archivo("informe.pdf", "minusculas");
    archivo("DATOS.CSV", "datos");
    OpcionesRenombrado minus;
    minus.minusculas = true;
    const auto p = previsualizar_renombrado(listar_archivos_carpeta(carpeta_.ruta(), false, {}).value(), minus);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[0].nombre_nuevo, "datos.csv");
    // "datos.csv" is not on the disk, so a change of letter case alone is free to go ahead.
    EXPECT_FALSE(p[0].conflicto);
    EXPECT_EQ(p[1].nombre_actual, "Informe.pdf");
    EXPECT_TRUE(p[1].conflicto);
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    // The three contents differ, so reading them back shows which file sits under each name and
    // that none was overwritten.
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "datos.csv").value(), "datos");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "informe.pdf").value(), "minusculas");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "Informe.pdf").value(), "mayusculas");
}

TEST_F(Carpetas, RenombrarNuncaReemplaza) {
    archivo("a b.txt", "primero");
    archivo("c d.txt", "segundo");
    const auto p = previsualizar_renombrado(listar_archivos_carpeta(carpeta_.ruta(), false, {}).value(), OpcionesRenombrado{});
    // Both targets are free when the preview is taken; the test depends on the second one being
    // occupied only afterwards.
    ASSERT_FALSE(p[0].conflicto);
    ASSERT_FALSE(p[1].conflicto);
    // Taken after the preview: the batch stops there, the earlier rename stays.
    archivo("c_d.txt", "ajeno");
    // Proposals are applied in order. "a b.txt" is renamed first, then "c d.txt" fails on the
    // occupied target; nothing is rolled back, and the error names the pair that failed.
    const auto r = aplicar_renombrado(p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Error renombrando 'c d.txt' -> 'c_d.txt': El archivo ya existe (File exists, os error 17)");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "a_b.txt").value(), "primero");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "c_d.txt").value(), "ajeno");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "c d.txt").value(), "segundo");
}

TEST_F(Carpetas, PrefijoNoSaleDeLaCarpeta) {
    archivo("sub/dato.csv", "d");
    OpcionesRenombrado o;
    // The slash becomes "_", so the prefix turns into part of a single file name and cannot act as
    // a step to the parent folder.
    o.prefijo = "../";
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), true, {}).value();
    const auto p = previsualizar_renombrado(lista, o);
    ASSERT_EQ(p.size(), 1U);
    // The new path is built on the file's own folder, "sub", not on the folder that was listed.
    EXPECT_EQ(p[0].ruta_nueva, carpeta_ / "sub" / ".._dato.csv");
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "sub" / ".._dato.csv").value(), "d");
}

// The preview as it was first written: every folder read again for each preview, every
// path built with the path operator and every target's lower-case key kept apart. The
// preview kept between keystrokes must propose exactly what it proposes.
std::vector<PropuestaRenombrado> previa_de_referencia(const std::vector<ArchivoCarpeta>& archivos,
                                                      const OpcionesRenombrado& opciones) {
    // Device and inode together identify a file whatever its name is; an empty result means the
    // path could not be examined, as when nothing is there.
    const auto identidad = [](const std::string& ruta) -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat st {};
        // lstat does not follow links, so a link counts as a file of its own and a broken one
        // still occupies its name.
        if (::lstat(ruta.c_str(), &st) != 0) return std::nullopt;
        return std::pair{st.st_dev, st.st_ino};
    };
    // For each folder, its entry names in lower case. An empty optional means the folder could not
    // be opened, which is different from a folder with no entries.
    std::map<std::string, std::optional<std::set<std::string>>> nombres_por_carpeta;
    // A first sieve before asking the disk about a target. It ignores ASCII case, so it may let
    // through a name that is not there, and the identity check then decides.
    const auto puede_existir = [&](const fs::path& carpeta, const std::string& nombre) {
        // The insertion succeeds only the first time a folder is seen, so it is read once per call
        // however many files it holds.
        auto [it, nueva] = nombres_por_carpeta.try_emplace(carpeta.native());
        if (nueva) {
            if (DIR* d = ::opendir(carpeta.c_str())) {
                // The set is created only after the folder opens; on failure the optional stays
                // empty.
                it->second.emplace();
                while (const dirent* e = ::readdir(d)) it->second->insert(tabro::a_minusculas_ascii(e->d_name));
                ::closedir(d);
            }
        }
        // With a folder that could not be read the answer is "perhaps", which leaves the decision
        // to lstat.
        return !it->second || it->second->contains(tabro::a_minusculas_ascii(nombre));
    };
    std::vector<PropuestaRenombrado> propuestas;
    // Target paths claimed so far, in ASCII lower case. Proposals that change nothing claim theirs
    // too.
    std::unordered_set<std::string> destinos;
    for (const ArchivoCarpeta& a : archivos) {
        PropuestaRenombrado p;
        p.ruta_actual = a.ruta.native();
        // The last component of the path is preferred, since the listed name may carry subfolders,
        // as "sub/b.csv" does.
        p.nombre_actual = tabro::nombre_archivo_unicode(a.ruta).value_or(a.nombre);
        p.nombre_nuevo = proponer_nombre(p.nombre_actual, opciones);
        // A bare name such as "Sin Carpeta.txt" has no parent path; "." stands for the working
        // folder and gives opendir something to open.
        const fs::path carpeta = a.ruta.has_parent_path() ? a.ruta.parent_path() : fs::path(".");
        p.ruta_nueva = (carpeta / p.nombre_nuevo).native();
        p.cambia = p.nombre_nuevo != p.nombre_actual;
        // insert reports false when the key was already there, so the first proposal for a target
        // is unmarked and the later ones are duplicates.
        const bool duplicado = !destinos.insert(tabro::a_minusculas_ascii(p.ruta_nueva)).second;
        bool ocupado = false;
        // An unchanged name is not looked up, because the file found there would be the file
        // itself.
        if (p.cambia && puede_existir(carpeta, p.nombre_nuevo)) {
            // A target that is the same file as the source, for instance on a file system that
            // ignores case, is not a conflict. A missing target leaves the flag false.
            if (const auto destino = identidad(p.ruta_nueva)) ocupado = destino != identidad(p.ruta_actual);
        }
        p.conflicto = duplicado || ocupado;
        propuestas.push_back(std::move(p));
    }
    return propuestas;
}

// Puts all six fields of a proposal in one text, so two lists compare whole and a failure prints
// the rows that differ.
Textos vista_propuestas(const std::vector<PropuestaRenombrado>& propuestas) {
    Textos r;
    for (const PropuestaRenombrado& p : propuestas)
        r.push_back(p.ruta_actual + " | " + p.nombre_actual + " > " + p.ruta_nueva + " | " + p.nombre_nuevo +
                    (p.cambia ? " cambia" : "") + (p.conflicto ? " conflicto" : ""));
    return r;
}

// Random folders (letter cases, accents, blanks, forbidden signs, Greek sigmas, bytes that
// are no UTF-8, hidden files, extensions in every case, names that clean up to one result,
// folders whose names differ in case) under random keystrokes and ticks, each proposal list
// against the reference's; the preview and its proposal list live on from one keystroke to
// the next, as the window keeps them.
TEST_F(Carpetas, PreviaSostenidaIgualQueLaDeReferencia) {
    // No piece contains a slash, so a name built from these stays a single path component.
    constexpr const char* kPiezas[] = {
        "a",  "B",  "x",  "Informe", "informe", "INFORME", " ",  "  ", "_", "__", "-", ".", "\xC3\x89", "\xC3\xA9",
        "\xC3\xB1", "\xC3\x91", "\xC3\x9F", "\xCE\xA3", "\xCF\x83", "\xCF\x82", "\xCE\x91", "\xC4\xB0", "*", "?",
        ":", "\t", "\xFF", "2024", "7", "(1)", "\xE2\x80\x94"};
    constexpr const char* kExtensiones[] = {"",     ".csv", ".CSV", ".Csv", ".pdf", ".PDF", ".",
                                            ".tar.gz", ".\xC3\x89XT", ".\xCE\xA3", ".txt"};
    // The empty entry appears three times to make the top folder the likeliest place. "sub/" and
    // "Sub/" bring paths that differ only in case, and "d.ir/" a dot that belongs to the folder,
    // not to an extension.
    constexpr const char* kCarpetas[] = {"", "", "", "sub/", "Sub/", "sub/Interna/", "d.ir/"};
    constexpr const char* kBordes[] = {"", "x", "X", "2024 ", " pre ", "\xC3\x89", "../", "a/b", "\xCE\xA3",
                                       "\xCE\xA3x", "  ", "Informe", "informe_", "_", "\xC3\x91o", "*?"};
    for (std::uint64_t semilla = 1; semilla <= 24; ++semilla) {
        // Names the seed in a failure; the generator starts from it, so the same folder and
        // keystrokes can be produced again.
        SCOPED_TRACE(semilla);
        ::prueba::CarpetaPrueba carpeta("ferzo-previa");
        ::prueba::Azar azar(semilla * 0x9E3779B97F4A7C15ULL);
        // A number of attempts, not of files: names that are unusable or already taken are skipped
        // below.
        const std::size_t archivos = 4 + azar(40);
        std::vector<std::string> hechos;
        for (std::size_t i = 0; i < archivos; ++i) {
            std::string nombre;
            if (azar(6) == 0) nombre += '.';  // hidden
            if (!hechos.empty() && azar(5) == 0) {
                // A name close to one already made: another case, a blank for an underscore.
                nombre = hechos[azar(hechos.size())];
                for (char& c : nombre) {
                    if (azar(3) == 0)
                        c = tabro::es_minuscula_ascii(c) ? tabro::mayuscula_ascii(c) : tabro::minuscula_ascii(c);
                    // Turning "_" back into a blank makes names that the default options clean up
                    // to the same result.
                    if (c == '_' && azar(2) == 0) c = ' ';
                }
            } else {
                for (std::size_t k = 1 + azar(4); k > 0; --k) nombre += azar.de(kPiezas);
                nombre += azar.de(kExtensiones);
            }
            const std::string relativo = std::string(azar.de(kCarpetas)) + nombre;
            // These would name a folder or nothing at all, not a new file.
            if (nombre.empty() || nombre == "." || nombre == ".." || nombre.find('/') != std::string::npos) continue;
            std::error_code ec;
            fs::create_directories((carpeta / relativo).parent_path(), ec);
            // Skipped so that an existing file is not written again and the list of names made
            // holds only files really created.
            if (fs::exists(carpeta / relativo, ec)) continue;
            ::prueba::escribir_archivo(carpeta / relativo, "x");
            // Kept without its folder, so a near copy made later may land in the same folder or in
            // another one.
            hechos.push_back(nombre);
        }
        auto lista = listar_archivos_carpeta(carpeta.ruta(), true, {}).value();
        // Files listed from a folder that is not there, as a listing made elsewhere names them,
        // one without a folder (the working folder's) and one in the root folder.
        lista.push_back({"/no/existe/Informe Final.csv", "Informe Final.csv", "csv", 1});
        // Forms a pair with the entry before it: both aim at the same path apart from letter case,
        // in a folder that cannot be opened.
        lista.push_back({"/no/existe/informe_final.csv", "informe_final.csv", "csv", 1});
        lista.push_back({"Sin Carpeta.txt", "Sin Carpeta.txt", "txt", 1});
        lista.push_back({"/velto ferzo en la raiz.txt", "velto ferzo en la raiz.txt", "txt", 1});

        // Built after the last entry is added and used for all the keystrokes below, so whatever
        // it keeps must hold across changes of options.
        PreviaRenombrado previa(lista);
        EXPECT_TRUE(previa.es_de(lista));
        // The window's list holds another listing's proposals at first.
        std::vector<PropuestaRenombrado> propuestas(azar(80), PropuestaRenombrado{"/otra/ruta", "viejo", "/otra/nueva",
                                                                                   "nuevo", true, true});
        OpcionesRenombrado o;
        for (int tecla = 0; tecla < 14; ++tecla) {
            // Values 5 and 6 both fall to the default, so the prefix grows more often than any
            // other single change happens.
            switch (azar(7)) {
            case 0: o.sin_acentos = !o.sin_acentos; break;
            case 1: o.espacios_a_guion_bajo = !o.espacios_a_guion_bajo; break;
            case 2: o.minusculas = !o.minusculas; break;
            case 3: o.sufijo = azar.de(kBordes); break;
            case 4:
                // Removes one byte, not one character: a prefix ending in "É" is left with half of
                // it, so invalid UTF-8 is tried as well.
                if (!o.prefijo.empty()) o.prefijo.pop_back();
                break;
            default: o.prefijo += azar.de(kBordes); break;
            }
            SCOPED_TRACE("prefijo '" + o.prefijo + "' sufijo '" + o.sufijo + "' acentos " +
                         std::to_string(o.sin_acentos) + " espacios " + std::to_string(o.espacios_a_guion_bajo) +
                         " minusculas " + std::to_string(o.minusculas));
            previa.proponer(o, propuestas);
            const auto referencia = previa_de_referencia(lista, o);
            // The kept preview and the one-shot function are each held to the reference. ASSERT
            // ends the test at the first difference, while the traces still name the seed and
            // options.
            ASSERT_EQ(vista_propuestas(propuestas), vista_propuestas(referencia));
            ASSERT_EQ(vista_propuestas(previsualizar_renombrado(lista, o)), vista_propuestas(referencia));
        }
    }
}

// Targets taken on the disk: by another file under another case, by the same file under
// another case (free), by a name a proposal leaves behind, and two proposals on one target.
TEST_F(Carpetas, PreviaSostenidaConDestinosOcupados) {
    for (const char* n : {"Informe.pdf", "informe.pdf", "pre_a.csv", "a.csv", "B.csv", "pre_b.csv", "c d.txt",
                          "c_d.txt", "sub/a.csv", "Sub/A.csv"})
        archivo(n);
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), true, {}).value();
    PreviaRenombrado previa(lista);
    std::vector<PropuestaRenombrado> propuestas;
    struct Caso {
        std::string prefijo;
        bool minusculas;
    };
    // The options go back and forth and end where they began, so anything carried over from an
    // earlier prefix would show. "PRE_" without lower case aims "a.csv" at "PRE_a.csv", which
    // matches "pre_a.csv" only when case is ignored and is therefore free where the file system
    // tells case apart.
    for (const Caso& c : {Caso{"", false}, Caso{"pre_", false}, Caso{"PRE_", false}, Caso{"", true},
                          Caso{"pre_", true}, Caso{"p", false}, Caso{"", false}}) {
        SCOPED_TRACE(c.prefijo + (c.minusculas ? " minusculas" : ""));
        OpcionesRenombrado o;
        o.prefijo = c.prefijo;
        o.minusculas = c.minusculas;
        previa.proponer(o, propuestas);
        EXPECT_EQ(vista_propuestas(propuestas), vista_propuestas(previa_de_referencia(lista, o)));
    }
    // "a.csv" under "pre_" aims at the file "pre_a.csv"; "B.csv" under "pre_" in lower case at
    // "pre_b.csv"; "Informe.pdf" in lower case at the other file "informe.pdf".
    OpcionesRenombrado o;
    o.prefijo = "pre_";
    o.minusculas = true;
    std::map<std::string, bool> conflictos;
    // Keys are paths from the test folder: the cut removes its path and the slash after it.
    // Assigning through the key replaces the values of the earlier call.
    const auto leer_conflictos = [&] {
        for (const PropuestaRenombrado& p : propuestas)
            conflictos[p.ruta_actual.substr(carpeta_.ruta().native().size() + 1)] = p.conflicto;
    };
    previa.proponer(o, propuestas);
    leer_conflictos();
    EXPECT_TRUE(conflictos.at("a.csv"));
    EXPECT_TRUE(conflictos.at("B.csv"));
    // Only the prefix is cleared; lower case stays on for the checks that follow.
    o.prefijo.clear();
    previa.proponer(o, propuestas);
    leer_conflictos();
    EXPECT_TRUE(conflictos.at("Informe.pdf"));
    EXPECT_TRUE(conflictos.at("informe.pdf"));  // the target of the proposal before it
    EXPECT_FALSE(conflictos.at("B.csv"));       // its own name in another case
    // Whole paths are compared letter case aside: "Sub/a.csv" and "sub/a.csv" clash.
    EXPECT_FALSE(conflictos.at("Sub/A.csv"));
    EXPECT_TRUE(conflictos.at("sub/a.csv"));
}

TEST_F(Carpetas, PreviaSabeDeQueListado) {
    archivo("a b.csv");
    archivo("c d.csv");
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), false, {}).value();
    const PreviaRenombrado previa(lista);
    EXPECT_TRUE(previa.es_de(lista));
    auto otra = lista;
    // Same number of entries and same names, with one path changed: a comparison of counts or
    // names would miss it.
    otra[1].ruta = carpeta_ / "e f.csv";
    EXPECT_FALSE(previa.es_de(otra));
    otra = lista;
    otra[0].nombre = "sub/a b.csv";  // the same path listed from another folder
    EXPECT_FALSE(previa.es_de(otra));
    otra = lista;
    otra.pop_back();
    EXPECT_FALSE(previa.es_de(otra));
    EXPECT_FALSE(previa.es_de({}));
    // A preview built from nothing belongs to the empty listing and to no other.
    EXPECT_TRUE(PreviaRenombrado().es_de({}));
    EXPECT_FALSE(PreviaRenombrado().es_de(lista));
    // An empty preview proposes nothing.
    std::vector<PropuestaRenombrado> propuestas(3);
    PreviaRenombrado().proponer(OpcionesRenombrado{}, propuestas);
    EXPECT_TRUE(propuestas.empty());
}

TEST_F(Carpetas, Consolidacion) {
    archivo("a.csv", "id,nombre\n1,ana\n2,beto\n");
    // The fields come in the opposite order to the columns of "a.csv"; the expected row shows that
    // values are placed by column name, not by position.
    archivo("b.json", R"([{"nombre": "carla", "id": 3}])");
    archivo("c.json", "{roto");
    archivo("d.bin", "");
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), false, {}).value();
    // The flag asks for the source column, "Archivo_Origen". Files that give no table do not stop
    // the batch: each leaves a notice that starts with its name.
    const auto r = consolidar_carpeta(lista, true, OpcionesPdf{});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->tabla.nombre_archivo, "Consolidado_Velto_Ferzo.csv");
    EXPECT_EQ(ver(r->tabla), (Lineas{"Archivo_Origen|id|nombre|", "T:a.csv|N:1|T:ana|", "T:a.csv|N:2|T:beto|",
                                     "T:b.json|N:3|T:carla|"}));
    ASSERT_EQ(r->avisos.size(), 2U);
    EXPECT_TRUE(r->avisos[0].starts_with("c.json: ")) << r->avisos[0];
    EXPECT_EQ(r->avisos[1], "d.bin: Extensión '.bin' no soportada por el Conversor Universal.");

    // Takes one good file and the broken one, without the source column. The fixed table name is
    // used even when a single file contributes rows.
    const auto una = consolidar_carpeta({lista[0], lista[2]}, false, OpcionesPdf{});
    ASSERT_TRUE(una) << una.error();
    EXPECT_EQ(una->tabla.nombre_archivo, "Consolidado_Velto_Ferzo.csv");
    EXPECT_EQ(ver(una->tabla), (Lineas{"id|nombre|", "N:1|T:ana|", "N:2|T:beto|"}));
    EXPECT_EQ(una->avisos.size(), 1U);

    // An empty selection and a selection in which no file gives a table are separate errors.
    EXPECT_EQ(consolidar_carpeta({}, true, OpcionesPdf{}).error(), "No hay archivos seleccionados para consolidar.");
    EXPECT_EQ(consolidar_carpeta({lista[2]}, true, OpcionesPdf{}).error(),
              "Ninguno de los archivos de la carpeta pudo consolidarse como tabla.");
}

// What a file's reader leaves out of the rows it gives is named beside them, after the file:
// an archive's members that give no table, a PDF's unreadable page.
TEST_F(Carpetas, ConsolidacionNombraLoQueCadaArchivoOmite) {
    ::prueba::CarpetaPrueba guion("ferzo-carpeta-zip");
    // The script gets a folder of its own, so that only the archive it makes ends up in the folder
    // being listed.
    const auto zip = ::prueba::python(guion, R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('b.csv', 'Columna 1,Columna 2\nx,y\n')
    z.writestr('roto.json', '[')
    z.writestr('foto.png', 'PNG')
)", {(carpeta_ / "a.zip").string()});
    ASSERT_EQ(zip.codigo, 0) << zip.texto;
    archivo("c.pdf", prueba_pdf::pagina_legible_y_otra_imagen());
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), false, {}).value();
    // No source column is asked for; "Archivo_ZIP" comes from the archive's own reader.
    const auto r = consolidar_carpeta(lista, false, OpcionesPdf{});
    ASSERT_TRUE(r) << r.error();
    // The member's headers were chosen to equal the names given to the PDF's columns, so both rows
    // share them; the PDF's row has an empty cell under "Archivo_ZIP".
    EXPECT_EQ(ver(r->tabla),
              (Lineas{"Archivo_ZIP|Columna 1|Columna 2|", "T:b.csv|T:x|T:y|", "V:|T:Producto|T:Precio|"}));
    // Notices follow the order of the files, one text per file, even when an archive leaves out
    // several members.
    EXPECT_EQ(r->avisos, (Textos{"a.zip: Se omitieron 2 miembros del ZIP: 'roto.json' no se pudo leer (JSON inválido "
                                 "en 'roto.json': EOF while parsing a list at line 1 column 1); 'foto.png' es de un "
                                 "tipo que no se lee dentro de un ZIP.",
                                 "c.pdf: Texto no legible en 1 de 2 páginas: use OCR para ellas (página 2)."}));
}

}  // namespace
}  // namespace ferzo
