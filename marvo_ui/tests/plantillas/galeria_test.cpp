/*
 * Covers how template folders become gallery entries and how those entries are then narrowed down.
 * A folder's catalogue entries come first, in catalogue order, followed by entries generated from
 * listed files that the catalogue does not name. The gallery joins the suite, personal and network
 * folders in that order. Other tests pin how a program is chosen for a file, how filters and
 * searches match, and how far up the suite's folder is looked for. Most tests build a real
 * temporary folder, since the results depend on what is on disk.
 */
#include "marvo_ui/plantillas.hpp"

#include "carpeta_temporal.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marvo {
namespace {

namespace fs = std::filesystem;
using T = velto::TipoModuloSuite;
using F = FiltroCategoriaPlantilla;

// Keeps the order and the duplicates, so comparing the result checks the sequence and the count as
// well as the names.
std::vector<std::string> nombres(const std::vector<PlantillaGaleria>& v) {
    std::vector<std::string> r;
    for (const auto& p : v) r.push_back(p.nombre);
    return r;
}

TEST(GaleriaPlantillas, CarpetaConCatalogoYArchivosSueltos) {
    ::prueba::CarpetaPrueba c("galeria");
    c.escribir("catalogo.json", R"({"plantillas": [
        {"nombre": "Compras A", "archivo": "a.csv", "categoria": "Compras", "miniatura": "Factura"},
        {"nombre": "Falta B", "archivo": "b.csv"}]})");
    c.escribir("a.csv", "x\n");
    c.escribir("c.xlsx", "x");
    c.escribir("notas.txt", "x");
    // A folder with a template extension is not a template, and the listing does not go down into
    // it, so d.csv stays out as well.
    fs::create_directories(c / "sub.csv");
    c.escribir("sub.csv/d.csv", "x");

    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::RedCompartida);
    // Two remain: the catalogued a.csv and the loose c.xlsx. The entry for b.csv has no file
    // behind it, and .txt is not a template extension.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], (PlantillaGaleria{"Compras A", "", "Compras", c / "a.csv", "velto_tabro",
                                      OrigenPlantilla::RedCompartida, T::Tabro, MiniaturaPlantilla::Factura}));
    // A generated entry takes its name from the file name without extension, its category from the
    // folder's origin, and its program and miniature from the extension.
    EXPECT_EQ(v[1], (PlantillaGaleria{"c", "Plantilla de archivo compatible con Velto Tabro", "Red Compartida",
                                      c / "c.xlsx", "velto_tabro", OrigenPlantilla::RedCompartida, T::Tabro,
                                      MiniaturaPlantilla::Tabla}));
}

TEST(GaleriaPlantillas, ArchivosSinCatalogoPorExtensionEnOrdenDeBytes) {
    ::prueba::CarpetaPrueba c("galeria");
    // Extensions match in either case (.CSV, .VSLK). The two .json files, the hidden file, the one
    // with no extension and the one ending in a bare dot are left out, so 15 files give 10
    // templates. The catalogue holds just "x", which is unreadable, so all ten are generated.
    for (const char* n : {"Plan_de_compras.CSV", "z.vrcp", "b.vfrz", "B.sql", "x.vdsh", "y.vplc", "w.vctr", "v.vdss",
                          "sin_extension", "punto.", ".oculto", "catalogo.json", "a.json", "u.VSLK", "t.vrvl"})
        c.escribir(n, "x");
    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::Corporativa);
    struct Esperado {
        std::string_view nombre;
        std::string_view id;
        T indice;
        MiniaturaPlantilla miniatura;
    };
    // Byte order puts capitals before lower case: B (0x42), P (0x50), then b (0x62). The result
    // therefore depends neither on the locale nor on the order in which the system lists the
    // folder. Underscores in the file name are shown as spaces.
    const Esperado esperados[] = {
        {"B", "velto_sulko", T::Sulko, MiniaturaPlantilla::Sql},
        {"Plan de compras", "velto_tabro", T::Tabro, MiniaturaPlantilla::Tabla},
        {"b", "velto_ferzo", T::Ferzo, MiniaturaPlantilla::Tabla},
        {"t", "velto_rivel", T::Rivel, MiniaturaPlantilla::Flujo},
        {"u", "velto_sulko", T::Sulko, MiniaturaPlantilla::Sql},
        {"v", "velto_dossa", T::Dossa, MiniaturaPlantilla::Reporte},
        {"w", "velto_cotra", T::Cotra, MiniaturaPlantilla::Auditoria},
        {"x", "velto_vanta", T::Vanta, MiniaturaPlantilla::Dashboard},
        {"y", "velto_planca", T::Planca, MiniaturaPlantilla::Formulario},
        {"z", "velto_rivel", T::Rivel, MiniaturaPlantilla::Flujo},
    };
    // Must stop the test on a mismatch, because the loop below indexes esperados by the size of v.
    ASSERT_EQ(v.size(), std::size(esperados)) << ::testing::PrintToString(nombres(v));
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].nombre, esperados[i].nombre);
        EXPECT_EQ(v[i].id_modulo, esperados[i].id);
        EXPECT_EQ(v[i].indice_modulo, esperados[i].indice);
        EXPECT_EQ(v[i].miniatura, esperados[i].miniatura);
        EXPECT_EQ(v[i].categoria, "Corporativa");
    }
    EXPECT_EQ(v[1].descripcion, "Plantilla de archivo compatible con Velto Tabro");
}

TEST(GaleriaPlantillas, CatalogoIlegibleMuestraLosArchivosComoGenerados) {
    ::prueba::CarpetaPrueba c("galeria");
    // "Rara" is no known miniature, which makes the whole catalogue unreadable. The name tells
    // which path was taken: "A" would come from the catalogue, "a" from the file.
    c.escribir("catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "a.csv", "miniatura": "Rara"}]})");
    c.escribir("a.csv", "x");
    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::Personal);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nombre, "a");
    EXPECT_EQ(v[0].categoria, "Mis Plantillas");
}

TEST(GaleriaPlantillas, DosEntradasDelMismoArchivoDanDosPlantillas) {
    ::prueba::CarpetaPrueba c("galeria");
    c.escribir("catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "a.sql", "modulo_sugerido": " Sulko "},
        {"nombre": "B", "archivo": "a.sql", "modulo_sugerido": "Marvo"}]})");
    c.escribir("a.sql", "x");
    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::Personal);
    // Entries are not merged by file, and a.sql, being named by them, adds no third generated
    // entry.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(nombres(v), (std::vector<std::string>{"A", "B"}));
}

// Each catalogue entry as the folder holds it: a listed name, a subfolder, links, an absolute
// name (of this folder, with a doubled separator, or of another), a folder, a missing file.
// The listed files an entry names are not shown again as generated ones.
TEST(GaleriaPlantillas, EntradasDelCatalogoSegunLoQueHayEnLaCarpeta) {
    ::prueba::CarpetaPrueba otra("otra");
    const fs::path fuera = otra.escribir("fuera.csv", "x");
    ::prueba::CarpetaPrueba c("galeria");
    c.escribir("a.csv", "x");
    c.escribir("sub/b.csv", "x");
    c.escribir("c.csv", "x");
    c.escribir("d.csv", "x");
    // Each of these has a template extension, so what decides is the thing behind the name. A link
    // to a regular file counts as a file; a folder, a link to a folder and a link whose target
    // does not exist do not.
    fs::create_directories(c / "carpeta.csv");
    fs::create_symlink(fuera, c / "enlace.csv");
    fs::create_symlink(c / "falta.csv", c / "roto.csv");
    fs::create_symlink(otra.ruta(), c / "enlace_carpeta.csv");
    struct Caso {
        std::string archivo;
        std::optional<fs::path> ruta;  // none: the entry is left out
    };
    const std::string raiz = c.ruta().string();
    // An entry's path keeps the spelling of the catalogue: "sub//b.csv" keeps its doubled
    // separator and "sub/../d.csv" is not shortened. An absolute name stands as its own path, even
    // when it lies outside the folder.
    const Caso casos[] = {
        {"a.csv", c / "a.csv"},
        {"sub/b.csv", c / "sub/b.csv"},
        {"sub//b.csv", c / "sub//b.csv"},
        {"enlace.csv", c / "enlace.csv"},
        {"roto.csv", std::nullopt},
        {"enlace_carpeta.csv", std::nullopt},
        {"carpeta.csv", std::nullopt},
        {"falta.csv", std::nullopt},
        {"", std::nullopt},
        {raiz + "//c.csv", fs::path(raiz + "//c.csv")},
        {fuera.string(), fuera},
        {"sub/../d.csv", c / "sub/../d.csv"},
    };
    std::string catalogo = R"({"plantillas": [)";
    // The loop runs by reference, so &k equals casos just for the first element, which is the one
    // without a comma before it. The names go in unescaped and so must hold no quote or backslash.
    for (const Caso& k : casos)
        catalogo += std::string(&k == casos ? "" : ", ") + R"({"nombre": "E )" + k.archivo + R"(", "archivo": ")" +
                    k.archivo + R"("})";
    c.escribir("catalogo.json", catalogo + "]}");

    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::Personal);
    // Pairs of strings, because comparing fs::path values ignores doubled separators and would
    // hide a changed spelling.
    std::vector<std::pair<std::string, std::string>> obtenidas;
    for (const PlantillaGaleria& p : v) obtenidas.emplace_back(p.nombre, p.ruta);
    std::vector<std::pair<std::string, std::string>> esperadas;
    // The expected list follows the catalogue's order. c.csv gets no generated entry although its
    // absolute name has a doubled separator: it still counts as the listed file.
    for (const Caso& k : casos)
        if (k.ruta) esperadas.emplace_back("E " + k.archivo, k.ruta->string());
    // The generated ones: d.csv is named through "sub/..", which is not its listed name.
    esperadas.emplace_back("d", (c / "d.csv").string());
    EXPECT_EQ(obtenidas, esperadas);
}

// A folder that can be entered but not listed still gives its catalogue's entries.
TEST(GaleriaPlantillas, CarpetaQueNoSeListaDaLasEntradasDelCatalogo) {
    ::prueba::CarpetaPrueba c("galeria");
    c.escribir("a.csv", "x");
    c.escribir("catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "a.csv"},
        {"nombre": "F", "archivo": "falta.csv"}]})");
    // Write and execute without read lets a file be opened by a known name while listing the
    // folder fails.
    fs::permissions(c.ruta(), fs::perms::owner_write | fs::perms::owner_exec);
    const auto v = cargar_carpeta_plantillas(c.ruta(), OrigenPlantilla::Personal);
    // Restored before the first assertion, since a failed ASSERT returns at once and would leave
    // the folder unlistable.
    fs::permissions(c.ruta(), fs::perms::owner_all);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].nombre, "A");
    EXPECT_EQ(v[0].ruta, (c / "a.csv").string());
    // Where the folder can be listed all the same (as the superuser), a.csv is not repeated.
    EXPECT_EQ(v.size(), 1u);
}

TEST(GaleriaPlantillas, ResolverModulo) {
    struct Caso {
        std::string_view ruta;
        std::optional<std::string_view> sugerido;
        T esperado;
    };
    // A suggestion that names a program beats the extension: "dossa" on a.xlsx gives Dossa, not
    // Tabro. It is matched after trimming, in either case, with or without the velto_ prefix.
    // Marvo itself is not accepted as a target, so a.sql with "Marvo" falls back to its extension
    // and gives Sulko, as do unknown and empty suggestions. With no usable suggestion and no known
    // extension the result is Tabro.
    const Caso casos[] = {
        {"a.csv", " Sulko ", T::Sulko},   {"a.csv", "VELTO_COTRA", T::Cotra}, {"a.sql", "Marvo", T::Sulko},
        {"a.sql", "velto_marvo", T::Sulko}, {"a.vdsh", "otra", T::Vanta},    {"a.vdsh", "", T::Vanta},
        {"a.vrcp", std::nullopt, T::Rivel}, {"a.VFRZ", std::nullopt, T::Ferzo}, {"a", std::nullopt, T::Tabro},
        {"a.txt", std::nullopt, T::Tabro},  {"a.png", "planca", T::Planca},   {"a.xlsx", "dossa", T::Dossa},
    };
    for (const Caso& c : casos) {
        const auto m = resolver_modulo_plantilla(std::string(c.ruta), c.sugerido);
        EXPECT_EQ(m.indice_modulo, c.esperado) << c.ruta << " " << c.sugerido.value_or("-");
        // The id has to follow the index; the two are returned together and must not name
        // different programs.
        EXPECT_EQ(m.id_modulo, velto::id_programa(c.esperado));
    }
}

TEST(GaleriaPlantillas, FiltrosDeCategoriaProgramaYBusqueda) {
    const PlantillaGaleria p{"Control de Stock", "Inventario mensual", "Logística Combinado", "/x/a.csv",
                             "velto_tabro", OrigenPlantilla::Personal, T::Tabro, MiniaturaPlantilla::Tabla};
    struct Caso {
        F categoria;
        std::uint8_t modulo;
        std::string_view busqueda;
        bool pasa;
    };
    // Program number 0 means no program filter; 1 lets this Tabro template through and 6 does not.
    // The search text is trimmed and compared without regard to case, accented letters included,
    // so "LOGÍSTICA" finds "Logística". It can match the name, description, category or program,
    // and a search of blanks alone filters nothing out.
    const Caso casos[] = {
        {F::Todas, 0, "", true},
        {F::EnBlanco, 0, "", false},
        {F::Finanzas, 0, "", false},
        {F::InventariosCompras, 0, "", true},  // "logíst" in full lower case
        {F::BiReportes, 0, "", true},          // the "bi" of Combinado
        {F::SqlAuditoria, 0, "", false},
        {F::MisPlantillas, 0, "", true},
        {F::RedCompartidaFiltro, 0, "", false},
        {F::Todas, 1, "", true},
        {F::Todas, 6, "", false},
        {F::Todas, 0, "  TABRO ", true},  // the program's display name
        {F::Todas, 0, "STOCK", true},
        {F::Todas, 0, "mensual", true},
        {F::Todas, 0, "LOGÍSTICA", true},
        {F::Todas, 0, "nada", false},
        {F::Todas, 0, " \t ", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(p.coincide_filtro(c.categoria, c.modulo, c.busqueda), c.pasa)
            << static_cast<int>(c.categoria) << " " << int{c.modulo} << " '" << c.busqueda << "'";
}

TEST(GaleriaPlantillas, DocumentosEnBlancoPorPrograma) {
    // Zero again means no filter and gives the full list of eight in its fixed order; a program's
    // number keeps just that program's documents.
    const auto todos = filtrar_documentos_en_blanco(0);
    ASSERT_EQ(todos.size(), 8u);
    EXPECT_EQ(todos.front().titulo, "Hoja en blanco");
    EXPECT_EQ(todos.back().titulo, "Conector / OCR");
    const auto sql = filtrar_documentos_en_blanco(6);
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0].titulo, "Espacio SQL en blanco");
    const auto cotra = filtrar_documentos_en_blanco(8);
    ASSERT_EQ(cotra.size(), 1u);
    EXPECT_EQ(cotra[0], (OpcionDocumentoEnBlanco{"velto_cotra", T::Cotra, "Auditoría Cotra", "Cotra audit"}));
}

TEST(GaleriaPlantillas, CarpetaDeRedIgualALaPersonalSeCargaUnaVez) {
    ::prueba::CarpetaPrueba suite("suite");
    ::prueba::CarpetaPrueba personal("personal");
    suite.escribir("s.csv", "x");
    personal.escribir("p.csv", "x");
    // Same folder, different text: the trailing separators must not make the personal templates
    // appear twice.
    const std::string con_barra = personal.ruta().string() + "//";
    EXPECT_EQ(nombres(cargar_galeria_plantillas(suite.ruta(), personal.ruta(), con_barra)),
              (std::vector<std::string>{"s", "p"}));
    const std::string suite_txt = suite.ruta().string();
    // Just the personal folder is checked for being the same as the network one. A network folder
    // equal to the suite's is loaded again, and its templates carry the shared origin.
    const auto v = cargar_galeria_plantillas(suite.ruta(), personal.ruta(), suite_txt);
    EXPECT_EQ(nombres(v), (std::vector<std::string>{"s", "p", "s"}));
    EXPECT_EQ(v[2].origen, OrigenPlantilla::RedCompartida);
    // No suite folder, a personal folder that does not exist and an empty network path each add
    // nothing, and none of them is an error.
    EXPECT_EQ(nombres(cargar_galeria_plantillas(std::nullopt, personal.ruta() / "falta", std::string_view(""))),
              std::vector<std::string>{});
    EXPECT_TRUE(misma_carpeta("/a//b/", "/a/b"));
    EXPECT_FALSE(misma_carpeta("/a/B", "/a/b"));
}

TEST(GaleriaPlantillas, CarpetaDeLaSuiteHastaCuatroNivelesArriba) {
    ::prueba::CarpetaPrueba c("suite");
    // The program file itself is never created; its path alone is enough. Counting from bin as
    // level 0, n5 is 1, n4 is 2, n3 is 3, n2 is 4 and n1 is 5.
    const fs::path programa = c / "r/n1/n2/n3/n4/n5/bin/velto_marvo";
    fs::create_directories(programa.parent_path());
    const fs::path dos = c / "r/n1/n2/n3/n4";  // two levels above the program's folder
    fs::create_directories(dos / "plantillas");
    auto cand = carpetas_base_candidatas(programa, std::nullopt);
    // The program's folder plus four levels up, bin to n2. The list does not depend on what
    // exists, so it can be reused below while the folders change; the search looks at the disk on
    // each call.
    EXPECT_EQ(cand.size(), 5u);
    EXPECT_EQ(buscar_carpeta_plantillas_suite(cand), dos / "plantillas");
    // Removed so that the next search cannot stop at this nearer folder.
    fs::remove_all(dos / "plantillas");
    fs::create_directories(c / "r/n1/n2/plantillas");  // four levels up
    EXPECT_EQ(buscar_carpeta_plantillas_suite(cand), c / "r/n1/n2/plantillas");
    fs::remove_all(c / "r/n1/n2/plantillas");
    fs::create_directories(c / "r/n1/plantillas");  // five levels up
    EXPECT_FALSE(buscar_carpeta_plantillas_suite(cand));
    // The second argument adds one more base after the others, which makes n1 reachable although
    // it is five levels up.
    EXPECT_EQ(buscar_carpeta_plantillas_suite(carpetas_base_candidatas(programa, c / "r/n1")), c / "r/n1/plantillas");
    // The root is its own parent, so the climb ends there instead of listing "/" five times.
    EXPECT_EQ(carpetas_base_candidatas(fs::path("/velto_marvo"), fs::path("/t")),
              (std::vector<fs::path>{"/", "/t"}));
}

}  // namespace
}  // namespace marvo
