/*
 * Follows personal templates through their life: saving a file as a template, deleting it, and
 * making a working copy to edit. Saving and deleting have to keep two things in step, the file in
 * the personal folder and its record in catalogo.json, so the tests check both after each
 * operation. They also pin what must survive: earlier files with the same name, an unreadable
 * catalogue's bytes, files outside the personal folder and the template a copy was made from.
 * Failures are checked through their messages, which tell the stages apart.
 */
#include "marvo_ui/plantillas.hpp"

#include "carpeta_prueba.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace marvo {
namespace {

namespace fs = std::filesystem;
using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;

// Whole seconds since the epoch. Tests read it before and after a call to bracket the number that
// the call puts in a file name.
std::int64_t ahora() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sorted because directory_iterator gives no fixed order and callers index the result.
std::vector<std::string> archivos(const fs::path& carpeta) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(carpeta)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

// Gives each test its own user folder. The declaration order matters: personal and origenes are
// built from usuario, and members are initialised in the order they are declared.
class Personales : public ::testing::Test {
protected:
    velto::prueba::CarpetaUsuario usuario{"personales"};
    fs::path personal = usuario.raiz() / "appdata/VudivVelto/SuiteVelto/Plantillas";
    fs::path origenes = usuario.raiz() / "origenes";
};

// Ties the path used by the fixture to the one the program computes; the other tests pass it in by
// hand.
TEST_F(Personales, CarpetaPersonalBajoAppdata) { EXPECT_EQ(carpeta_plantillas_personales(), personal); }

TEST_F(Personales, SanearNombre) {
    // Letters are lowered, and each character other than an ASCII letter or digit becomes one
    // underscore, so the two-byte ñ gives a single one: "Año" becomes "a_o". Underscores are then
    // trimmed at the ends but not merged inside, as "__A__b__" giving "a__b" shows. A name with
    // nothing left falls back to "mi_plantilla".
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"  Presupuesto Año 2025 ", "presupuesto_a_o_2025"}, {"", "mi_plantilla"}, {" ¡¿.,;! ", "mi_plantilla"},
        {"__A__b__", "a__b"}, {"Ventas-Q1", "ventas_q1"}, {"\xFF" "x", "x"},
    };
    for (auto [nombre, esperado] : casos) EXPECT_EQ(sanear_nombre_archivo(nombre), esperado) << nombre;
}

TEST_F(Personales, GuardarCreaArchivoYEntradaDelCatalogo) {
    escribir_archivo(origenes / "ventas.XLSX", "libro");
    // Name, category and description are stored trimmed. The file name is the cleaned name plus
    // the source's extension with its case kept, hence .XLSX.
    auto r = guardar_como_plantilla_personal(personal, origenes / "ventas.XLSX", "  Presupuesto Año 2025 ", " Finanzas ",
                                             " desc ", MiniaturaPlantilla::Presupuesto);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (PlantillaGaleria{"Presupuesto Año 2025", "desc", "Finanzas", personal / "presupuesto_a_o_2025.XLSX",
                                    "velto_tabro", OrigenPlantilla::Personal, velto::TipoModuloSuite::Tabro,
                                    MiniaturaPlantilla::Presupuesto}));
    EXPECT_EQ(leer_archivo(personal / "presupuesto_a_o_2025.XLSX"), "libro");
    auto catalogo = leer_catalogo_carpeta(personal);
    ASSERT_TRUE(catalogo);
    EXPECT_EQ(catalogo->version, 1u);
    ASSERT_EQ(catalogo->plantillas.size(), 1u);
    // The record holds the bare file name, not a path, and the program's short name "Tabro", not
    // the id "velto_tabro".
    EXPECT_EQ(catalogo->plantillas[0], (RegistroCatalogoJson{"Presupuesto Año 2025", "desc", "Finanzas",
                                                             "presupuesto_a_o_2025.XLSX", MiniaturaPlantilla::Presupuesto,
                                                             "Tabro"}));
    // The gallery shows it once, from the catalogue.
    const auto galeria = cargar_carpeta_plantillas(personal, OrigenPlantilla::Personal);
    ASSERT_EQ(galeria.size(), 1u);
    // The saved entry and the one loaded back must be equal field by field, so a caller can use
    // the returned value without reloading the folder.
    EXPECT_EQ(galeria[0], *r);
}

TEST_F(Personales, NombresRepetidosTomanElSiguienteNumeroSinReemplazar) {
    escribir_archivo(origenes / "a.sql", "uno");
    escribir_archivo(origenes / "b.sql", "dos");
    escribir_archivo(origenes / "c.sql", "tres");
    // The number added to a taken name is the current second modulo 10000, so the clock is read on
    // both sides of the call.
    const std::int64_t antes = ahora() % 10000;
    // "!!" cleans down to nothing, as the empty names below do, so the three saves compete for
    // mi_plantilla.sql. The first one gets it without a number.
    ASSERT_TRUE(guardar_como_plantilla_personal(personal, origenes / "a.sql", "!!", "", "", MiniaturaPlantilla::Sql));
    auto segunda = guardar_como_plantilla_personal(personal, origenes / "b.sql", "", "", "", MiniaturaPlantilla::Sql);
    ASSERT_TRUE(segunda);
    const std::int64_t despues = ahora() % 10000;
    const std::string nombre = fs::path(segunda->ruta).filename().string();
    ASSERT_TRUE(nombre.starts_with("mi_plantilla_") && nombre.ends_with(".sql")) << nombre;
    // The prefix has 13 characters and ".sql" has 4, together 17: from "mi_plantilla_4821.sql", 21
    // long, substr(13, 4) takes "4821".
    const auto n = std::stoll(nombre.substr(13, nombre.size() - 17));
    // Compared with both ends rather than as a range, because the modulo can wrap from 9999 to 0
    // between the two readings.
    EXPECT_TRUE(n == antes || n == despues) << nombre;
    // The numbered name taken as well: the next number, the earlier files untouched.
    auto tercera = guardar_como_plantilla_personal(personal, origenes / "c.sql", "", "", "", MiniaturaPlantilla::Sql);
    ASSERT_TRUE(tercera);
    EXPECT_NE(tercera->ruta, segunda->ruta);
    // Distinct contents per source show that no save wrote over an earlier one.
    EXPECT_EQ(leer_archivo(personal / "mi_plantilla.sql"), "uno");
    EXPECT_EQ(leer_archivo(segunda->ruta), "dos");
    EXPECT_EQ(leer_archivo(tercera->ruta), "tres");
    EXPECT_EQ(tercera->id_modulo, "velto_sulko");
    EXPECT_EQ(leer_catalogo_carpeta(personal)->plantillas.size(), 3u);
    EXPECT_EQ(leer_catalogo_carpeta(personal)->plantillas[2].modulo_sugerido, "Sulko");
}

TEST_F(Personales, SinExtensionEsCsvYLaVersionSeConserva) {
    escribir_archivo(origenes / "datos", "a;b");
    // A readable catalogue with a version other than the default and an unknown key, to show that
    // adding a record keeps the version it finds.
    escribir_archivo(personal / "catalogo.json", R"({"version": 3, "plantillas": [], "extra": 1})");
    auto r = guardar_como_plantilla_personal(personal, origenes / "datos", "Datos", "", "", MiniaturaPlantilla::Tabla);
    ASSERT_TRUE(r);
    // A source without an extension is saved as .csv, which is what lets the gallery recognise it
    // later.
    EXPECT_EQ(r->ruta, personal / "datos.csv");
    EXPECT_EQ(leer_catalogo_carpeta(personal)->version, 3u);
}

TEST_F(Personales, CatalogoIlegibleSeApartaAntesDeEscribirUnoNuevo) {
    escribir_archivo(origenes / "a.csv", "x");
    // Cut off in the middle of a record, so it cannot be read, yet it still names a template the
    // user may want back.
    const std::string roto = R"({"plantillas": [{"nombre": "Vieja", "archivo": "v.csv",)";
    escribir_archivo(personal / "catalogo.json", roto);
    ASSERT_TRUE(guardar_como_plantilla_personal(personal, origenes / "a.csv", "A", "", "", MiniaturaPlantilla::Tabla));
    const auto nombres = archivos(personal);
    // The indices below are fixed by sorting: "catalogo.json" is a prefix of the set-aside name
    // and so comes before it.
    ASSERT_EQ(nombres.size(), 3u) << ::testing::PrintToString(nombres);
    EXPECT_EQ(nombres[0], "a.csv");
    EXPECT_EQ(nombres[1], "catalogo.json");
    EXPECT_TRUE(nombres[2].starts_with("catalogo.json.danado-")) << nombres[2];
    // The old catalogue is moved aside byte for byte, and the new one starts with the saved
    // template as its single record.
    EXPECT_EQ(leer_archivo(personal / nombres[2]), roto);
    EXPECT_EQ(leer_catalogo_carpeta(personal)->plantillas.size(), 1u);
}

TEST_F(Personales, FallosDeGuardado) {
    auto r = guardar_como_plantilla_personal(personal, origenes / "falta.csv", "A", "", "", MiniaturaPlantilla::Tabla);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Selecciona un archivo de origen válido para convertir en plantilla.");
    escribir_archivo(origenes / "a.csv", "x");
    // A regular file where a parent folder is needed makes creating the folder fail whatever the
    // user's permissions are.
    escribir_archivo(usuario.raiz() / "archivo", "x");
    r = guardar_como_plantilla_personal(usuario.raiz() / "archivo" / "sub", origenes / "a.csv", "A", "", "",
                                        MiniaturaPlantilla::Tabla);
    ASSERT_FALSE(r);
    // Just the fixed beginning is compared; the rest of the message is left open.
    EXPECT_TRUE(r.error().starts_with("No se pudo crear carpeta de plantillas: ")) << r.error();
}

TEST_F(Personales, EliminarSoloPersonalesYTodasLasEntradasDelArchivo) {
    escribir_archivo(personal / "a.csv", "x");
    escribir_archivo(personal / "b.csv", "x");
    // Two records share a.csv and a fourth differs by case alone, to show which ones a deletion
    // takes.
    escribir_archivo(personal / "catalogo.json", R"({"plantillas": [
        {"nombre": "A1", "archivo": "a.csv"}, {"nombre": "B", "archivo": "b.csv"},
        {"nombre": "A2", "archivo": "a.csv"}, {"nombre": "A3", "archivo": "A.csv"}]})");
    PlantillaGaleria p{"A1", "", "", personal / "a.csv", "velto_tabro", OrigenPlantilla::Corporativa,
                       velto::TipoModuloSuite::Tabro, MiniaturaPlantilla::Tabla};
    // The origin alone decides here: the path does lie in the personal folder, and the deletion is
    // still refused with file and catalogue untouched.
    for (auto origen : {OrigenPlantilla::Corporativa, OrigenPlantilla::RedCompartida}) {
        p.origen = origen;
        auto r = eliminar_plantilla_personal(personal, p);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Solo se pueden eliminar plantillas personales.");
    }
    EXPECT_TRUE(fs::exists(personal / "a.csv"));
    EXPECT_EQ(leer_catalogo_carpeta(personal)->plantillas.size(), 4u);

    p.origen = OrigenPlantilla::Personal;
    ASSERT_TRUE(eliminar_plantilla_personal(personal, p));
    EXPECT_FALSE(fs::exists(personal / "a.csv"));
    const auto quedan = leer_catalogo_carpeta(personal)->plantillas;
    // Both a.csv records are gone, while "A.csv" stays because file names are compared with their
    // case. The remaining records keep their order.
    ASSERT_EQ(quedan.size(), 2u);
    EXPECT_EQ(quedan[0].nombre, "B");
    EXPECT_EQ(quedan[1].nombre, "A3");
    // Already gone by hand: still succeeds.
    ASSERT_TRUE(eliminar_plantilla_personal(personal, p));
}

TEST_F(Personales, EliminarNuncaBorraFueraDeLaCarpetaPersonal) {
    // The personal folder lies four levels below the user's root, so four ".." steps from it
    // arrive at this file.
    const fs::path fuera = usuario.raiz() / "importante.csv";
    escribir_archivo(fuera, "no tocar");
    escribir_archivo(personal / "catalogo.json",
                     R"({"plantillas": [{"nombre": "X", "archivo": "../../../../importante.csv"},
                                         {"nombre": "Y", "archivo": "importante.csv"}]})");
    fs::create_directories(personal / "enlace");
    fs::remove(personal / "enlace");
    // Makes a path that begins with the personal folder as text but leads outside it once the link
    // is followed.
    fs::create_directory_symlink(usuario.raiz(), personal / "enlace");
    // The same outside file reached in three ways: by climbing with "..", by its absolute path and
    // through the link.
    for (const fs::path& ruta : {personal / "../../../../importante.csv", fuera, personal / "enlace/importante.csv"}) {
        PlantillaGaleria p{"X", "", "", ruta, "velto_tabro", OrigenPlantilla::Personal, velto::TipoModuloSuite::Tabro,
                           MiniaturaPlantilla::Tabla};
        // The call reports success in these cases although the file stays; what it may still
        // change is the catalogue.
        ASSERT_TRUE(eliminar_plantilla_personal(personal, p)) << ruta;
        EXPECT_EQ(leer_archivo(fuera), "no tocar") << ruta;
    }
    // The entry that names it by its bare file name went; the other names it otherwise.
    const auto quedan = leer_catalogo_carpeta(personal)->plantillas;
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan[0].nombre, "X");
}

TEST_F(Personales, EliminarNoReescribeUnCatalogoIlegible) {
    escribir_archivo(personal / "a.csv", "x");
    escribir_archivo(personal / "catalogo.json", "{roto");
    PlantillaGaleria p{"A", "", "", personal / "a.csv", "velto_tabro", OrigenPlantilla::Personal,
                       velto::TipoModuloSuite::Tabro, MiniaturaPlantilla::Tabla};
    ASSERT_TRUE(eliminar_plantilla_personal(personal, p));
    // Unlike saving, deleting has no new record to write, so an unreadable catalogue is left in
    // place as it was. The template file is removed all the same.
    EXPECT_EQ(leer_archivo(personal / "catalogo.json"), "{roto");
    EXPECT_FALSE(fs::exists(personal / "a.csv"));
}

TEST_F(Personales, CopiaDeTrabajoEnDocumentos) {
    const fs::path documentos = usuario.raiz() / "Documentos";
    fs::create_directories(documentos);
    // The documents folder is taken from this file, so XDG_CONFIG_HOME has to point at its parent
    // before the copy is made.
    escribir_archivo(usuario.raiz() / "xdg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documentos.string() + "\"\n");
    setenv("XDG_CONFIG_HOME", (usuario.raiz() / "xdg").c_str(), 1);
    // The destructor clears the variable on every way out, including the early return of a failed
    // ASSERT, so later tests in the process do not inherit it.
    struct Restaurar {
        ~Restaurar() { unsetenv("XDG_CONFIG_HOME"); }
    } restaurar;
    escribir_archivo(origenes / "Inventario.csv", "a,b\n");
    const PlantillaGaleria p{"Inventario", "", "", origenes / "Inventario.csv", "velto_tabro",
                             OrigenPlantilla::Corporativa, velto::TipoModuloSuite::Tabro, MiniaturaPlantilla::Tabla};
    const std::int64_t antes = ahora();
    // A configured folder made of blanks counts as not configured, so the copy goes to the default
    // place under the documents folder.
    auto r = crear_copia_de_trabajo(p, std::nullopt, fs::path("   "));
    ASSERT_TRUE(r) << r.error();
    const std::int64_t despues = ahora();
    EXPECT_EQ(r->parent_path(), documentos / "Vudiv Velto" / "Trabajos");
    const std::string nombre = r->filename().string();
    ASSERT_TRUE(nombre.starts_with("Inventario_") && nombre.ends_with(".csv")) << nombre;
    // "Inventario_" has 11 characters and ".csv" has 4, together 15: a 25-character name such as
    // "Inventario_1700000000.csv" leaves the 10 digits. Here the seconds are used whole, not
    // modulo 10000.
    const auto s = std::stoll(nombre.substr(11, nombre.size() - 15));
    EXPECT_TRUE(s >= antes && s <= despues + 1) << nombre;
    EXPECT_EQ(leer_archivo(*r), "a,b\n");
    // A second copy in the same second takes another name; the first stays.
    escribir_archivo(*r, "editada");
    auto otra = crear_copia_de_trabajo(p, std::nullopt, std::nullopt);
    ASSERT_TRUE(otra);
    EXPECT_NE(*otra, *r);
    EXPECT_EQ(leer_archivo(*r), "editada");
    EXPECT_EQ(leer_archivo(origenes / "Inventario.csv"), "a,b\n");
}

TEST_F(Personales, CopiaDeTrabajoEnCarpetaConfiguradaODestinoElegido) {
    // No extension, and a file name unlike the template's name "P". The copy is named after the
    // file, "plan_" and a number, and gets .csv.
    escribir_archivo(origenes / "plan", "x");
    const PlantillaGaleria p{"P", "", "", origenes / "plan", "velto_tabro", OrigenPlantilla::Personal,
                             velto::TipoModuloSuite::Tabro, MiniaturaPlantilla::Tabla};
    // Neither level of this folder exists yet; the call creates both.
    auto r = crear_copia_de_trabajo(p, std::nullopt, usuario.raiz() / "trabajos/nuevos");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->parent_path(), usuario.raiz() / "trabajos/nuevos");
    EXPECT_TRUE(r->filename().string().starts_with("plan_"));
    EXPECT_TRUE(r->filename().string().ends_with(".csv"));
    // A chosen destination takes the place of the folder and the numbered name, and its missing
    // parent folder is created too.
    auto elegido = crear_copia_de_trabajo(p, usuario.raiz() / "elegida/copia.csv", std::nullopt);
    ASSERT_TRUE(elegido);
    EXPECT_EQ(leer_archivo(*elegido), "x");

    const PlantillaGaleria falta{"F", "", "", origenes / "falta.csv", "velto_tabro", OrigenPlantilla::Personal,
                                 velto::TipoModuloSuite::Tabro, MiniaturaPlantilla::Tabla};
    auto e = crear_copia_de_trabajo(falta, std::nullopt, usuario.raiz() / "trabajos");
    ASSERT_FALSE(e);
    EXPECT_TRUE(e.error().starts_with("No se pudo crear copia de trabajo desde la plantilla: ")) << e.error();
    // A regular file again blocks the creation of a folder. The same obstacle gives a different
    // message depending on whether the path came from the configured folder or from a chosen
    // destination, which tells the user which setting to change.
    escribir_archivo(usuario.raiz() / "bloqueo", "x");
    e = crear_copia_de_trabajo(p, std::nullopt, usuario.raiz() / "bloqueo/sub");
    ASSERT_FALSE(e);
    EXPECT_TRUE(e.error().starts_with("No se pudo crear carpeta de trabajo: ")) << e.error();
    e = crear_copia_de_trabajo(p, usuario.raiz() / "bloqueo/sub/x.csv", std::nullopt);
    ASSERT_FALSE(e);
    EXPECT_TRUE(e.error().starts_with("No se pudo preparar carpeta destino: ")) << e.error();
}

}  // namespace
}  // namespace marvo
