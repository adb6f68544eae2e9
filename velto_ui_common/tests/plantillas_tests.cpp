/*
 * Checks how the template catalogue is found and read, using real files in fresh folders. A list
 * of candidate folders is built from the program's path and a second folder, the first one that
 * holds a catalogue is chosen, and its entries are filtered by module and by whether their file
 * exists. A malformed entry empties the whole result, while an entry whose file is missing is
 * merely left out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "plataforma_prueba.hpp"
#include "velto_ui_common/plantillas.hpp"

namespace velto {
namespace {

namespace fs = std::filesystem;

using prueba::carpeta_nueva;
void escribir(const fs::path& ruta, std::string_view texto) { prueba::escribir_archivo(ruta, texto); }

TEST(Catalogo, Candidatos) {
    // The first path is a program, so its own name is dropped and the climb starts at its folder;
    // the second is a folder and counts itself. The first climb gives four levels and the second
    // two, in that order. Neither reaches the root here, though a program placed directly in it
    // does, as the next case shows.
    const auto c = candidatos_carpeta_catalogo(fs::path("/a/b/c/d/prog"), fs::path("/w/x"));
    const std::vector<fs::path> esperado = {"/a/b/c/d/plantillas", "/a/b/c/plantillas", "/a/b/plantillas",
                                            "/a/plantillas",       "/w/x/plantillas",    "/w/plantillas"};
    EXPECT_EQ(c, esperado);
    const auto corto = candidatos_carpeta_catalogo(fs::path("/prog"), std::nullopt);
    EXPECT_EQ(corto, std::vector<fs::path>{"/plantillas"});
    EXPECT_TRUE(candidatos_carpeta_catalogo(std::nullopt, std::nullopt).empty());
}

TEST(Catalogo, TerceraCarpetaCuandoLasPrimerasNoTienenCatalogo) {
    const fs::path raiz = carpeta_nueva();
    fs::create_directories(raiz / "a/b/c/plantillas");
    fs::create_directories(raiz / "a/b/plantillas");
    escribir(raiz / "a/plantillas/catalogo.json", "{}");
    const auto c = candidatos_carpeta_catalogo(raiz / "a/b/c/prog", std::nullopt);
    // The two nearer folders exist but hold no catalogo.json, so the name of the folder alone is
    // not enough to choose it.
    EXPECT_EQ(buscar_carpeta_catalogo_en(c), raiz / "a/plantillas");
    fs::remove_all(raiz);
}

std::vector<PlantillaBienvenida> cargar(std::string_view json, TipoModuloSuite tipo = TipoModuloSuite::Tabro) {
    static int n = 0;
    // A new subfolder for each call, so a result remembered for an earlier path cannot answer for
    // this one. The files that the entries name are written before loading, because entries
    // without an existing file are dropped.
    const fs::path raiz = carpeta_nueva() / ("p" + std::to_string(n++));
    escribir(raiz / "catalogo.json", json);
    escribir(raiz / "ventas.csv", "a,b\n");
    escribir(raiz / "informe.vdss", "{}");
    fs::create_directories(raiz / "sub");
    return cargar_plantillas_modulo_en(raiz, tipo);
}

TEST(Catalogo, PalabraDelModulo) {
    const auto r = cargar(R"({"plantillas": [
        {"nombre": "A", "archivo": "ventas.csv", "modulo_sugerido": " TABRO "},
        {"nombre": "B", "archivo": "ventas.csv", "modulo_sugerido": "tabro1"},
        {"nombre": "C", "archivo": "ventas.csv", "modulo_sugerido": "tab ro"},
        {"nombre": "D", "archivo": "informe.vdss", "modulo_sugerido": "dossa"},
        {"nombre": "E", "archivo": "ventas.csv", "modulo_sugerido": "Tabro"}]})");
    // The module word is compared without outer blanks or regard to case, so " TABRO " matches. A
    // blank inside or an extra character does not. The entries that remain keep the catalogue's
    // order.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].nombre, "A");
    EXPECT_EQ(r[1].nombre, "E");
    EXPECT_EQ(r[0].tipo, TipoModuloSuite::Tabro);
    ASSERT_TRUE(r[0].ruta);
    EXPECT_EQ(r[0].ruta->filename(), "ventas.csv");
}

TEST(Catalogo, ArchivosQueNoSonArchivos) {
    const auto r = cargar(R"({"plantillas": [
        {"nombre": "A", "archivo": "sub", "modulo_sugerido": "tabro"},
        {"nombre": "B", "archivo": "", "modulo_sugerido": "tabro"},
        {"nombre": "C", "archivo": "falta.csv", "modulo_sugerido": "tabro"},
        {"nombre": "D", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})");
    // A folder, an empty name and a missing file each drop only their own entry; the valid one
    // after them survives.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nombre, "D");
}

TEST(Catalogo, Detalle) {
    const auto r = cargar(R"({"plantillas": [
        {"nombre": "1", "archivo": "ventas.csv", "modulo_sugerido": "tabro", "categoria": "Finanzas", "descripcion": "Ventas"},
        {"nombre": "2", "archivo": "ventas.csv", "modulo_sugerido": "tabro", "categoria": "  ", "descripcion": "Ventas"},
        {"nombre": "3", "archivo": "ventas.csv", "modulo_sugerido": "tabro", "categoria": "Finanzas", "descripcion": " "},
        {"nombre": "4", "archivo": "ventas.csv", "modulo_sugerido": "tabro", "categoria": " ", "descripcion": " "}]})");
    ASSERT_EQ(r.size(), 4u);
    // Category and description are joined by a bullet only when both have text; a blank one is
    // left out along with the bullet. When both are blank the result is still a single blank, not
    // an empty string.
    EXPECT_EQ(r[0].detalle, "Finanzas • Ventas");
    EXPECT_EQ(r[1].detalle, "Ventas");
    EXPECT_EQ(r[2].detalle, "Finanzas");
    EXPECT_EQ(r[3].detalle, " ");
}

TEST(Catalogo, ArchivosIlegiblesDanListaVacia) {
    // One bad entry rejects the whole catalogue: the first case has a valid B next to an A without
    // a file name. The rest cover a repeated key, null or a number where text is expected, text
    // after the end, lists of six and three items, a byte that is not valid UTF-8, and cut or
    // empty input.
    const char* casos[] = {
        R"({"plantillas": [{"nombre": "A", "modulo_sugerido": "tabro"}, {"nombre": "B", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})",
        R"({"plantillas": [{"nombre": "A", "nombre": "B", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "ventas.csv", "modulo_sugerido": null}]})",
        R"({"plantillas": [{"nombre": 5, "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})",
        R"({"plantillas": [{"nombre": "A", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]} x)",
        R"({"plantillas": [["A", "", "", "ventas.csv", "tabro", "sobra"]]})",
        R"({"plantillas": [["A", "", ""]]})",
        "{\"plantillas\": [{\"nombre\": \"\xff\", \"archivo\": \"ventas.csv\", \"modulo_sugerido\": \"tabro\"}]}",
        R"({"plantillas": [)",
        "",
    };
    for (const char* c : casos) EXPECT_TRUE(cargar(c).empty()) << c;
}

TEST(Catalogo, FormasAceptadas) {
    EXPECT_TRUE(cargar("{}").empty());
    EXPECT_TRUE(cargar(R"({"plantillas": []})").empty());
    // An entry may also be a list, with the name first, the file fourth and the module word fifth.
    // Leaving out the fifth item is accepted, but the entry then belongs to no module asked for
    // here. Unknown keys are skipped whatever they hold, even nested objects.
    const auto r = cargar(R"({"version": 3, "plantillas": [
        ["Posicional", "desc", "", "ventas.csv", "tabro"],
        ["Sin modulo", "", "", "ventas.csv"],
        {"nombre": "Extra", "archivo": "ventas.csv", "modulo_sugerido": "tabro", "autor": {"x": [1, 2]}, "id": 7}]})");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].nombre, "Posicional");
    EXPECT_EQ(r[0].detalle, "desc");
    EXPECT_EQ(r[1].nombre, "Extra");
}

TEST(Catalogo, SeLeeDeNuevoCuandoCambiaElArchivo) {
    const fs::path raiz = carpeta_nueva();
    escribir(raiz / "ventas.csv", "a\n");
    escribir(raiz / "catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})");
    EXPECT_EQ(cargar_plantillas_modulo_en(raiz, TipoModuloSuite::Tabro).size(), 1u);
    // Asking again with nothing changed must give the same answer.
    EXPECT_EQ(cargar_plantillas_modulo_en(raiz, TipoModuloSuite::Tabro).size(), 1u);
    // Two writes this close together may share a timestamp on a coarse file clock; the new text
    // differs in length as well.
    escribir(raiz / "catalogo.json", R"({"plantillas": [{"nombre": "A", "archivo": "ventas.csv", "modulo_sugerido": "tabro"},
                                                        {"nombre": "B", "archivo": "ventas.csv", "modulo_sugerido": "tabro"}]})");
    EXPECT_EQ(cargar_plantillas_modulo_en(raiz, TipoModuloSuite::Tabro).size(), 2u);
    // An entry's file is checked on every call.
    fs::remove(raiz / "ventas.csv");
    // The catalogue itself has not changed here; both entries disappear only because the file they
    // name is gone.
    EXPECT_TRUE(cargar_plantillas_modulo_en(raiz, TipoModuloSuite::Tabro).empty());
    fs::remove_all(raiz);
}

}  // namespace
}  // namespace velto
