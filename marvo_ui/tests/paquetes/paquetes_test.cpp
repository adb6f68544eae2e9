/*
 * Checks the package panel's logic against real folders on disk: which modules an installation
 * holds, where a package source is found, what applying a selection copies or removes, and which
 * installer program is started to modify the suite. Most tests build a fresh temporary tree, make
 * an EstadoPaquetes over it, change its ticks and then compare message, log, refreshed selection
 * and files with exact expected values. Modules are addressed by row number in the module table,
 * so the first test fixes the order on which the others rely. The expected texts are Spanish, and
 * the language is a process-wide setting, so a test that changes it has to put it back.
 */
#include "marvo_ui/paquetes.hpp"

#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/manifiesto.hpp"

#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marvo {
namespace {

namespace fs = std::filesystem;
using velto::prueba::carpeta_nueva;
using velto::prueba::escribir_archivo;
using velto::prueba::leer_archivo;

// An environment with no running program's path or working folder unless given.
EntornoPaquetes entorno_prueba(std::optional<fs::path> trabajo = {}, bool desarrollo = false) {
    // The program path is left empty on purpose, so no source can be found by way of the test
    // binary's own location. What a search finds then depends on the arguments given here and on
    // the folders each test builds.
    return EntornoPaquetes{std::nullopt, std::move(trabajo), desarrollo};
}

// Each file's content names its id, so a test can tell from the text which program was copied.
// These are plain text files; tests that need a program to run make it with crear_programa
// instead.
void poner_programas(const fs::path& carpeta, std::initializer_list<std::string_view> ids) {
    for (auto id : ids) escribir_archivo(carpeta / id, "programa " + std::string(id) + "\n");
}

using velto::prueba::iguales_para_diff;

// A snapshot of a tree as strings that carry the content too, such as "importante.txt=no borrar".
// Comparing two snapshots therefore shows changed content as well as added or missing files.
std::vector<std::string> foto(const fs::path& carpeta) { return velto::prueba::contenido_arbol(carpeta, true); }

// Turns row numbers into the flag array used by both selections and detected components; solo({0,
// 3}) sets rows 0 and 3 and leaves the rest false. Rows are not range-checked, so each must be
// below kNumModulos.
std::array<bool, kNumModulos> solo(std::initializer_list<std::size_t> filas) {
    std::array<bool, kNumModulos> r{};
    for (auto f : filas) r[f] = true;
    return r;
}

// Makes the folder a recognised installation: a manifest that names it.
void reconocida(const fs::path& instalada) {
    // This manifest lists no entries at all: it is enough for the folder to be recognised, but
    // gives no path that could be removed.
    velto::ManifiestoInstalacion m;
    m.carpeta = instalada.string();
    EXPECT_TRUE(velto::escribir_manifiesto(m));
}

// The folder must be set before refrescar(), which reads from it what is installed and resets the
// selection to match. Ticks made by a test therefore have to come after this call.
EstadoPaquetes estado_en(const fs::path& instalada, std::string texto_origen = {}) {
    EstadoPaquetes e;
    e.carpeta_instalada = instalada;
    e.texto_origen = std::move(texto_origen);
    e.refrescar();
    return e;
}

// ---- The module table and what is installed ----

TEST(Paquetes, TablaDeModulos) {
    const auto tabla = tabla_modulos();
    // Stops the test on a wrong size, because the loop below reads ids[i] for each table row and
    // would run past the nine names if the table were longer.
    ASSERT_EQ(tabla.size(), 9u);
    const std::string_view ids[] = {"velto_marvo", "velto_tabro", "velto_vanta", "velto_rivel", "velto_dossa",
                                    "velto_ferzo", "velto_sulko", "velto_planca", "velto_cotra"};
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        EXPECT_EQ(tabla[i].id, ids[i]);
        // A row's position and its indice must agree: the flag arrays are read by position, while
        // titles are looked up by indice.
        EXPECT_EQ(static_cast<std::size_t>(tabla[i].indice), i);
        EXPECT_EQ(tabla[i].nombre, velto::titulo(tabla[i].indice));
    }
    EXPECT_EQ(tabla[3].nombre, "Velto Rivel");
    EXPECT_EQ(tabla[6].descripcion, "SQL local + Sulko+ HTTP/JSON cuando las funciones de red están activas");
}

// Runs detection over small prepared folders and compares both the module count and the full
// component record, whose flags after the modules are docs, ejemplos and plantillas, in that
// order.
TEST(Paquetes, DeteccionEnUnaCarpeta) {
    struct Caso {
        std::string_view nombre;
        std::function<void(const fs::path&)> preparar;
        int cuenta;
        ComponentesInstalados esperado;
    };
    const Caso casos[] = {
        {"vacia", [](const fs::path&) {}, 0, {}},
        {"los nueve sin recursos",
         [](const fs::path& c) {
             // All nine programs and no resource folder: the count is 9 and the three resource
             // flags stay false, so resources are not inferred from the programs.
             for (const auto& m : tabla_modulos()) poner_programas(c, {m.id});
         },
         9, {solo({0, 1, 2, 3, 4, 5, 6, 7, 8}), false, false, false}},
        {"docs es un archivo, velto_tabro una carpeta, recursos debajo no cuentan",
         [](const fs::path& c) {
             // Traced: docs is a file, so its flag is false; velto_tabro is a folder and
             // velto_dossa lies one level down, so neither counts; velto_cotra is the one module
             // found, giving count 1 and row 8. An empty ejemplos folder is enough for its flag.
             escribir_archivo(c / "docs", "x");
             fs::create_directories(c / "velto_tabro");
             fs::create_directories(c / "ejemplos");
             poner_programas(c / "sub", {"velto_dossa"});
             escribir_archivo(c / "plantillas" / "catalogo.json", "{}");
             poner_programas(c, {"velto_cotra"});
         },
         1, {solo({8}), false, true, true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path carpeta = carpeta_nueva();
        c.preparar(carpeta);
        EXPECT_EQ(contar_modulos_en_carpeta(carpeta), c.cuenta);
        EXPECT_EQ(detectar_componentes_instalados(carpeta), c.esperado);
    }
    // A folder that does not exist counts as holding no modules rather than being an error.
    EXPECT_EQ(contar_modulos_en_carpeta(carpeta_nueva() / "no_existe"), 0);
}

// Covers how the selection is rebuilt from disk, and how marking one module by id starts from that
// rebuilt selection instead of from the current ticks.
TEST(Paquetes, RefrescarYMarcar) {
    const fs::path instalada = carpeta_nueva();
    poner_programas(instalada, {"velto_tabro"});
    fs::create_directories(instalada / "docs");
    EstadoPaquetes e = estado_en(instalada);
    EXPECT_FALSE(e.instalados.modulos[0]);
    // Row 0 is ticked although velto_marvo is not in the folder, as the line above shows. The
    // other ticks follow the disk: row 1 and docs.
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1}), true, false}));

    e.mensaje = MensajePaquetes{false, "antes"};
    // This tick is not applied before the next call, which refreshes first. The expected selection
    // has it false again, with row 3 added to what is installed.
    e.seleccion.ejemplos = true;
    marcar_modulo_para_instalar(e, "velto_rivel");
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1, 3}), true, false}));
    EXPECT_EQ(e.mensaje, (MensajePaquetes{true,
                                          "'Velto Rivel' marcado para instalarse. Verifica la carpeta origen y pulsa "
                                          "'Aplicar cambios ahora'."}));
    // An id must match exactly, including case. An unknown one leaves the message alone, yet the
    // selection is still refreshed: the tick on row 3 from the call above is gone.
    for (std::string_view id : {"VELTO_RIVEL", "velto_nada", ""}) {
        e.mensaje = MensajePaquetes{false, "sin cambio"};
        marcar_modulo_para_instalar(e, id);
        EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1}), true, false})) << id;
        EXPECT_EQ(e.mensaje, (MensajePaquetes{false, "sin cambio"})) << id;
    }
}

// Compares selection with installed components in memory, without touching the disk. The result
// holds additions first, then removals.
TEST(Paquetes, CambiosPendientes) {
    EstadoPaquetes e;
    e.seleccion = {solo({0, 1, 2, 3, 4, 5, 6, 7, 8}), true, true};
    // Nothing is installed and everything is ticked: nine modules plus docs and ejemplos make 11
    // additions.
    EXPECT_EQ(cambios_pendientes(e), (CambiosPendientes{11, 0}));
    // Additions are row 5 and ejemplos, removals row 2 and docs, hence {2, 2}. Row 1 is both
    // installed and ticked, so it counts on neither side.
    e.instalados = {solo({0, 1, 2}), true, false, true};
    e.seleccion = {solo({1, 5}), false, true};
    // Row 0 installed and unticked is never a removal.
    EXPECT_EQ(cambios_pendientes(e), (CambiosPendientes{2, 2}));
    // The selection now equals what is installed, except for plantillas, which is installed but
    // has no tick of its own and so never shows up as a pending change.
    e.seleccion = {solo({0, 1, 2}), true, false};
    EXPECT_EQ(cambios_pendientes(e), (CambiosPendientes{0, 0}));
}

// ---- The package source ----

TEST(Paquetes, BuscarFuentes) {
    // Paths in a case are written relative to raiz because the temporary folder is known only when
    // the case runs; the loop below makes them absolute.
    struct Caso {
        std::string_view nombre;
        std::function<void(const fs::path& raiz)> preparar;  // the installation folder is raiz/suite/inst
        std::optional<std::string> preferida;                 // relative to raiz
        bool desarrollo;                                      // the working folder is raiz/trabajo
        FuentesPaquete esperado;                              // relative to raiz
    };
    const Caso casos[] = {
        {"nada", [](const fs::path&) {}, "paquete", true, {}},
        {"bin del preferido",
         [](const fs::path& r) { poner_programas(r / "paquete" / "bin", {"velto_tabro"}); }, "paquete", false,
         {"paquete/bin", {}, {}, {}}},
        {"el preferido sin bin",
         [](const fs::path& r) { poner_programas(r / "paquete", {"velto_tabro"}); }, "paquete", false,
         {"paquete", {}, {}, {}}},
        {"bin gana a la carpeta misma",
         [](const fs::path& r) { poner_programas(r / "paquete" / "bin", {"velto_tabro"}); poner_programas(r / "paquete", {"velto_tabro"}); },
         "paquete", false, {"paquete/bin", {}, {}, {}}},
        {"la instalacion nunca es la fuente",
         [](const fs::path& r) {
             // The preferred folder is a link to the installation itself, so comparing the path
             // text would not notice it. Its velto_tabro and docs must both be passed over, and
             // the search goes on to the build output beside the installation.
             poner_programas(r / "suite" / "inst", {"velto_tabro"});
             fs::create_directories(r / "suite" / "inst" / "docs");
             fs::create_directory_symlink(r / "suite" / "inst", r / "enlace");
             poner_programas(r / "suite" / "target" / "debug", {"velto_rivel"});
         },
         "enlace", false, {"suite/target/debug", {}, {}, {}}},
        {"docs del padre de la instalacion aunque los programas vengan del preferido",
         [](const fs::path& r) {
             // Each kind of content is searched for separately: programs and examples come from
             // the preferred package, manuals from the installation's parent, and templates from
             // raiz, which is the parent of both package and suite.
             poner_programas(r / "paquete" / "bin", {"velto_tabro"});
             fs::create_directories(r / "suite" / "docs");
             fs::create_directories(r / "paquete" / "ejemplos");
             fs::create_directories(r / "plantillas");
         },
         "paquete", false, {"paquete/bin", "suite/docs", "paquete/ejemplos", "plantillas"}},
        {"carpeta de trabajo solo en desarrollo",
         [](const fs::path& r) { poner_programas(r / "trabajo" / "target" / "release", {"velto_dossa"}); },
         std::nullopt, true, {"trabajo/target/release", {}, {}, {}}},
        {"una compilacion de entrega no mira la carpeta de trabajo",
         [](const fs::path& r) {
             // Programs in two places a developer build accepts, plus a docs folder, all under the
             // working folder. With the flag off the result is empty, although the working folder
             // is still passed in.
             poner_programas(r / "trabajo" / "target" / "release", {"velto_dossa"});
             poner_programas(r / "trabajo" / "dist" / "Suite_Velto_Portable" / "bin", {"velto_dossa"});
             fs::create_directories(r / "trabajo" / "docs");
         },
         std::nullopt, false, {}},
        {"el portable de la carpeta de trabajo",
         [](const fs::path& r) { poner_programas(r / "trabajo" / "dist" / "Suite_Velto_Portable" / "bin", {"velto_dossa"}); },
         std::nullopt, true, {"trabajo/dist/Suite_Velto_Portable/bin", {}, {}, {}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path raiz = carpeta_nueva();
        const fs::path instalada = raiz / "suite" / "inst";
        fs::create_directories(instalada);
        fs::create_directories(raiz / "trabajo");
        c.preparar(raiz);
        std::optional<std::string> preferida;
        // An absent preference must stay absent: turning it into raiz itself would give the search
        // a starting folder the case did not ask for.
        if (c.preferida) preferida = (raiz / *c.preferida).string();
        // Keeps an expected "not found" as nullopt, so a case can demand that nothing was found
        // and not just leave the field unchecked.
        const auto absoluta = [&](const std::optional<fs::path>& p) {
            return p ? std::optional<fs::path>(raiz / *p) : std::nullopt;
        };
        const FuentesPaquete esperado{absoluta(c.esperado.binarios), absoluta(c.esperado.docs),
                                      absoluta(c.esperado.ejemplos), absoluta(c.esperado.plantillas)};
        const auto r = buscar_fuentes_paquete(preferida, instalada, entorno_prueba(raiz / "trabajo", c.desarrollo));
        EXPECT_EQ(r.binarios, esperado.binarios);
        EXPECT_EQ(r.docs, esperado.docs);
        EXPECT_EQ(r.ejemplos, esperado.ejemplos);
        EXPECT_EQ(r.plantillas, esperado.plantillas);
    }
}

// With no preferred folder given, the origin record stored in the installation leads to the
// source. The package lies under descargas, away from the installation's parents, so the record is
// what makes it findable.
TEST(Paquetes, OrigenComoBase) {
    const fs::path raiz = carpeta_nueva();
    const fs::path instalada = raiz / "suite" / "inst";
    const fs::path paquete = raiz / "descargas" / "Paquete";
    fs::create_directories(instalada);
    poner_programas(paquete / "bin", {"velto_vanta"});
    // The recorded path is wrapped in blanks, which must be trimmed before it is used as a folder.
    escribir_archivo(instalada / "origen_paquete.json", "{\"dir_origen\": \" " + paquete.string() + " \"}");
    EXPECT_EQ(buscar_fuentes_paquete(std::nullopt, instalada, entorno_prueba()).binarios, paquete / "bin");
    // A record holding just blanks counts as no record: after trimming it would be an empty path,
    // and the search must come back with nothing.
    escribir_archivo(instalada / "origen_paquete.json", "{\"dir_origen\": \"   \"}");
    EXPECT_EQ(buscar_fuentes_paquete(std::nullopt, instalada, entorno_prueba()).binarios, std::nullopt);
}

// Checks what a new state works out by itself: the installation folder from the program's path,
// the source text from the record or a search, and whether the folder had to be guessed.
TEST(Paquetes, EstadoAlIniciar) {
    const fs::path raiz = carpeta_nueva();
    // Program files in a BIN folder (capitals) found through the installation's parent.
    const fs::path paquete = raiz / "Paquete";
    // The installation sits inside BIN, so its parent holds the programs. The source text expected
    // below is one level higher, the package folder, which means the name bin is matched without
    // regard to case.
    const fs::path instalada = paquete / "BIN" / "inst";
    poner_programas(paquete / "BIN", {"velto_tabro"});
    poner_programas(instalada, {"velto_marvo"});
    fs::create_directories(instalada / "ejemplos");
    EstadoPaquetes e = EstadoPaquetes::nuevo({instalada / "velto_marvo", std::nullopt, false});
    EXPECT_EQ(e.carpeta_instalada, instalada);
    EXPECT_FALSE(e.carpeta_supuesta);
    EXPECT_EQ(e.texto_origen, paquete.string());
    // The first selection mirrors the disk: row 0 from velto_marvo and the ejemplos folder created
    // above; velto_tabro lies in the parent folder and is not ticked.
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0}), false, true}));
    EXPECT_TRUE(e.registro.empty());
    EXPECT_FALSE(e.mensaje);

    // The origin record wins, as written, even with the programs in its bin folder.
    const fs::path otro = raiz / "Otro";
    poner_programas(otro / "bin", {"velto_tabro"});
    // Written before the next state is made, since the record is read when the state is built. The
    // expected text is the folder as recorded, not its bin folder and not the BIN parent that the
    // search found earlier.
    ASSERT_TRUE(velto::escribir_origen_paquete(instalada, otro));
    EXPECT_EQ(EstadoPaquetes::nuevo({instalada / "velto_marvo", std::nullopt, false}).texto_origen, otro.string());

    // Nothing found: empty. No program path: the working folder, then ".", both guessed.
    const fs::path sola = carpeta_nueva() / "a" / "b";
    fs::create_directories(sola);
    EXPECT_EQ(EstadoPaquetes::nuevo({sola / "velto_marvo", std::nullopt, false}).texto_origen, "");
    e = EstadoPaquetes::nuevo({std::nullopt, sola, false});
    EXPECT_EQ(e.carpeta_instalada, sola);
    EXPECT_TRUE(e.carpeta_supuesta);
    // A bare file name has no parent path. With no working folder to fall back on, the state
    // settles on "." and marks it as guessed.
    e = EstadoPaquetes::nuevo({fs::path("velto_marvo"), std::nullopt, false});
    EXPECT_EQ(e.carpeta_instalada, fs::path("."));
    EXPECT_TRUE(e.carpeta_supuesta);
}

// ---- Applying the selection ----

// An installation beside a package: raiz/suite/inst holds velto_marvo and velto_tabro,
// listed in its manifest as the installer leaves them, raiz/Paquete/bin velto_rivel,
// velto_tabro and velto_marvo, raiz/Paquete/docs three manuals in two sub-folders and
// raiz/Paquete/plantillas a catalogue.
struct Instalacion {
    // Members are initialised in declaration order, and the two paths below are built from this
    // one, so raiz has to stay first.
    fs::path raiz = carpeta_nueva();
    fs::path instalada = raiz / "suite" / "inst";
    fs::path paquete = raiz / "Paquete";
    Instalacion() {
        poner_programas(instalada, {"velto_marvo", "velto_tabro"});
        poner_programas(paquete / "bin", {"velto_rivel", "velto_tabro", "velto_marvo"});
        // Owner-only rights with the execute bit set differ from what a newly written file
        // normally gets, so finding them on the installed copy shows that the permissions were
        // carried over from the source.
        fs::permissions(paquete / "bin" / "velto_rivel", fs::perms::owner_all);
        escribir_archivo(paquete / "docs" / "manual_tabro.md", "# Tabro\n");
        escribir_archivo(paquete / "docs" / "guias" / "inicio.md", "inicio\n");
        escribir_archivo(paquete / "docs" / "guias" / "sql" / "consultas.md", "select\n");
        escribir_archivo(paquete / "plantillas" / "catalogo.json", "{\"plantillas\": []}\n");
        velto::ManifiestoInstalacion m;
        m.carpeta = instalada.string();
        // Both programs are listed because removal works from the manifest: an unlisted
        // velto_tabro could not be retired by the tests that untick it.
        for (const char* id : {"velto_marvo", "velto_tabro"})
            m.anotar(velto::RaizManifiesto::Instalacion, id, velto::TipoEntradaManifiesto::Archivo, id);
        EXPECT_TRUE(velto::escribir_manifiesto(m));
    }
    // Reads the manifest again from disk at each call, so a test sees what the last run saved.
    // value() throws if the folder is no longer recognised, which fails the test.
    velto::ManifiestoInstalacion manifiesto() const { return velto::reconocer_instalacion(instalada).value(); }
    // The blanks around the source path are deliberate: the runs must trim them, as the origin
    // record compared in the tests shows.
    EstadoPaquetes estado() const { return estado_en(instalada, "  " + paquete.string() + " "); }
};

// The plain successful case: one module added, with its content, permissions, log, origin record
// and the state after the run all checked.
TEST(Paquetes, AgregarUnPrograma) {
    Instalacion i;
    EstadoPaquetes e = i.estado();
    e.seleccion.modulos[3] = true;
    // The result is returned and also stored in the state as its message; both are compared below.
    const MensajePaquetes m = aplicar_cambios_paquetes(e, entorno_prueba());
    const MensajePaquetes esperado{true,
                                   "Cambios aplicados: +1 agregado(s), -0 retirado(s). Para regenerar accesos directos "
                                   "en Escritorio/menú de aplicaciones puedes abrir el asistente."};
    EXPECT_EQ(m, esperado);
    EXPECT_EQ(e.mensaje, esperado);
    // The gallery has no tick: it is copied because the installation has no plantillas folder yet.
    // It appears in the log but is not counted, so the message says +1, not +2.
    EXPECT_EQ(e.registro, (std::vector<std::string>{"+ Instalado Velto Rivel (velto_rivel).",
                                                    "+ Galería de plantillas copiada (1 archivos en plantillas/)."}));
    EXPECT_EQ(leer_archivo(i.instalada / "velto_rivel"), "programa velto_rivel\n");
    EXPECT_EQ(fs::status(i.instalada / "velto_rivel").permissions(), fs::perms::owner_all);
    EXPECT_TRUE(iguales_para_diff(i.paquete / "plantillas", i.instalada / "plantillas"));
    EXPECT_EQ(leer_archivo(i.instalada / "origen_paquete.json"),
              "{\n  \"dir_origen\": \"" + i.paquete.string() + "\"\n}");
    // Refreshed: the selection is what is installed now.
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1, 3}), false, false}));
    // The run refreshes the state from disk, so the module just installed is no longer a pending
    // addition.
    EXPECT_EQ(cambios_pendientes(e), (CambiosPendientes{0, 0}));
}

// Follows one installation through several runs: adding manuals, removing them around a user's
// link, adding them again, and finally finding a link where the docs folder was.
TEST(Paquetes, ManualesYEjemplos) {
    Instalacion i;
    EstadoPaquetes e = i.estado();
    e.seleccion.docs = true;
    e.seleccion.ejemplos = true;
    e.seleccion.modulos[1] = false;
    auto m = aplicar_cambios_paquetes(e, entorno_prueba());
    // The log has a fixed order: program removal, manuals, examples, gallery. Lines starting with
    // "!" are warnings.
    EXPECT_EQ(e.registro, (std::vector<std::string>{"- Retirado Velto Tabro (velto_tabro).",
                                                    "+ Manuales instalados (3 archivos en docs/).",
                                                    "! No se encontró ejemplos/ en la carpeta origen del paquete.",
                                                    "+ Galería de plantillas copiada (1 archivos en plantillas/)."}));
    // One addition (docs), one removal (velto_tabro) and one warning (no ejemplos in the package).
    // A single warning makes the result unsuccessful, even though the other changes were carried
    // out.
    EXPECT_EQ(m, (MensajePaquetes{false, "Operación finalizada con 1 advertencia(s): +1 agregado(s), -1 retirado(s)."}));
    EXPECT_TRUE(iguales_para_diff(i.paquete / "docs", i.instalada / "docs"));
    EXPECT_FALSE(fs::exists(i.instalada / "velto_tabro"));

    // What was added is listed; what was removed is no longer.
    const velto::ManifiestoInstalacion listado = i.manifiesto();
    EXPECT_TRUE(listado.contiene(velto::RaizManifiesto::Instalacion, "docs/guias/sql/consultas.md"));
    EXPECT_TRUE(listado.contiene(velto::RaizManifiesto::Instalacion, "plantillas/catalogo.json"));
    EXPECT_TRUE(listado.contiene(velto::RaizManifiesto::Instalacion, "origen_paquete.json"));
    EXPECT_FALSE(listado.contiene(velto::RaizManifiesto::Instalacion, "velto_tabro"));

    // Unticking the manuals removes only listed paths: a link the user put there stays, and so
    // does what it points at; the log names it.
    const fs::path fuera = i.raiz / "fuera";
    escribir_archivo(fuera / "importante.txt", "no borrar");
    // The link goes inside the installed docs folder and points outside the installation, so a
    // removal that followed it would delete importante.txt.
    fs::create_directory_symlink(fuera, i.instalada / "docs" / "enlace");
    e.seleccion.docs = false;
    m = aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_EQ(e.registro, (std::vector<std::string>{"• Se conservaron los archivos del usuario en docs/: " +
                                                        (i.instalada / "docs" / "enlace").string(),
                                                    "- Manuales de usuario (docs/) retirados."}));
    // Keeping a user's file is logged with "•" and is not a warning, so the run still succeeds.
    EXPECT_TRUE(m.exito);
    EXPECT_TRUE(fs::is_symlink(i.instalada / "docs" / "enlace"));
    // One entry is left in docs, the link: the three manuals are gone, and so are the guias
    // folders that the removal emptied.
    EXPECT_EQ(std::distance(fs::directory_iterator(i.instalada / "docs"), fs::directory_iterator()), 1);
    EXPECT_EQ(foto(fuera), (std::vector<std::string>{"importante.txt=no borrar"}));
    // The folder kept for the user's link holds no manual: the panel shows them removed,
    // unticked, with nothing pending.
    EXPECT_FALSE(e.instalados.docs);
    EXPECT_FALSE(e.seleccion.docs);
    EXPECT_EQ(cambios_pendientes(e), (CambiosPendientes{0, 0}));
    // Ticked again, the manuals are copied back beside the user's link.
    e.seleccion.docs = true;
    aplicar_cambios_paquetes(e, entorno_prueba());
    // The manuals come first in the log because the earlier runs left no other change pending: the
    // refresh had already cleared the ejemplos tick, as nothing was installed for it.
    EXPECT_EQ(e.registro.front(), "+ Manuales instalados (3 archivos en docs/).");
    EXPECT_TRUE(e.instalados.docs);
    EXPECT_TRUE(fs::is_symlink(i.instalada / "docs" / "enlace"));

    // A link in place of the listed folder holds none of the manuals: not counted as
    // installed, and a run touches neither it nor what it points at.
    e.seleccion.docs = false;
    // Takes the manuals out once more so that docs holds just the link. The two removals below
    // rely on this, because fs::remove deletes a folder only when it is empty.
    aplicar_cambios_paquetes(e, entorno_prueba());
    // Deletes the link itself and not its target, so fuera is still there to be linked again in
    // place of docs.
    fs::remove(i.instalada / "docs" / "enlace");
    fs::remove(i.instalada / "docs");
    fs::create_directory_symlink(fuera, i.instalada / "docs");
    e.refrescar();
    EXPECT_FALSE(e.instalados.docs);
    aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_TRUE(fs::is_symlink(i.instalada / "docs"));
    EXPECT_EQ(foto(fuera), (std::vector<std::string>{"importante.txt=no borrar"}));
}

// Without a recognised installation, or for what its manifest does not list, nothing is
// removed; additions are still made.
TEST(Paquetes, SoloSeRetiraLoListadoDeUnaInstalacionReconocida) {
    Instalacion i;
    fs::create_directories(i.instalada / "ejemplos");
    escribir_archivo(i.instalada / "ejemplos" / "mio.csv", "a");
    EstadoPaquetes e = i.estado();
    e.seleccion.ejemplos = false;
    e.seleccion.modulos[1] = false;
    // The manifest is deleted after the state was built, so the ticks and folders are as before
    // and the folder's recognition is the one thing that changed when the run starts.
    fs::remove(i.instalada / velto::kArchivoManifiesto);
    const MensajePaquetes m = aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_FALSE(m.exito);
    // Two refused removals and one more line for the gallery, which is still copied because
    // plantillas is missing here.
    ASSERT_EQ(e.registro.size(), 3u);
    EXPECT_TRUE(e.registro[0].starts_with("! No se retiró Velto Tabro (velto_tabro): '" + i.instalada.string() +
                                          "' no es una instalación reconocida de Suite Velto"))
        << e.registro[0];
    EXPECT_TRUE(e.registro[1].starts_with("! No se pudo retirar ejemplos/: '")) << e.registro[1];
    EXPECT_TRUE(fs::exists(i.instalada / "velto_tabro"));
    EXPECT_EQ(leer_archivo(i.instalada / "ejemplos" / "mio.csv"), "a");

    // Recognised, but the examples were never listed.
    Instalacion j;
    // This second installation keeps its manifest, which lists just the two programs. The examples
    // folder therefore stays, even though it is empty, and the log gives the missing entry as the
    // reason.
    fs::create_directories(j.instalada / "ejemplos");
    EstadoPaquetes f = j.estado();
    f.seleccion.ejemplos = false;
    aplicar_cambios_paquetes(f, entorno_prueba());
    EXPECT_EQ(f.registro.front(), "! No se pudo retirar ejemplos/: no figura en el manifiesto de la instalación");
    EXPECT_TRUE(fs::is_directory(j.instalada / "ejemplos"));
}

TEST(Paquetes, ProgramaQueFaltaEnLaFuente) {
    Instalacion i;
    // An existing plantillas folder, even an empty one, keeps the gallery from being copied, so
    // the log holds just the line under test.
    fs::create_directories(i.instalada / "plantillas");
    EstadoPaquetes e = i.estado();
    // Row 8 is velto_cotra, which the package's bin does not hold. The run warns and adds nothing:
    // +0, -0 and an unsuccessful result.
    e.seleccion.modulos[8] = true;
    const auto m = aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_EQ(e.registro,
              (std::vector<std::string>{"! Falta 'velto_cotra' en '" + (i.paquete / "bin").string() + "'."}));
    EXPECT_EQ(m, (MensajePaquetes{false, "Operación finalizada con 1 advertencia(s): +0 agregado(s), -0 retirado(s)."}));
}

TEST(Paquetes, UnaCopiaFallidaNoDejaMedioPrograma) {
    Instalacion i;
    // A non-empty folder occupies the name the program should get, which makes the copy fail. A
    // folder does not count as an installed module, so ticking row 3 below is still an addition.
    fs::create_directories(i.instalada / "velto_rivel" / "ocupado");
    EstadoPaquetes e = i.estado();
    e.seleccion.modulos[3] = true;
    const auto antes = foto(i.instalada);
    aplicar_cambios_paquetes(e, entorno_prueba());
    // The failed program and the gallery copy: one error does not stop the rest of the run.
    ASSERT_EQ(e.registro.size(), 2u);
    EXPECT_EQ(e.registro[0], "! Error instalando Velto Rivel: Es una carpeta (Is a directory, os error 21)");
    std::vector<std::string> despues = foto(i.instalada);
    // Picks out the entries a run may write even when the program fails: templates, origin record
    // and manifest. They are dropped from both snapshots, since the manifest was there before the
    // run. What remains must be equal, so a leftover partial or temporary file would show up.
    auto registros = [](const std::string& n) {
        return n.starts_with("plantillas") || n.starts_with("origen_") || n.starts_with("manifiesto_");
    };
    std::vector<std::string> antes_sin = antes;
    std::erase_if(despues, registros);
    std::erase_if(antes_sin, registros);
    EXPECT_EQ(despues, antes_sin);
}

// Without a source the run must stop before any step, removals included, although removing
// velto_tabro and docs would need nothing from a package.
TEST(Paquetes, SinFuenteNoSeTocaNada) {
    const fs::path raiz = carpeta_nueva();
    const fs::path instalada = raiz / "suite" / "inst";
    poner_programas(instalada, {"velto_marvo", "velto_tabro"});
    fs::create_directories(instalada / "docs");
    // A build output in the working folder: taken by a developer build only.
    poner_programas(raiz / "trabajo" / "target" / "release", {"velto_rivel"});
    EstadoPaquetes e = estado_en(instalada, "  ");
    e.seleccion.modulos[3] = true;
    e.seleccion.modulos[1] = false;
    e.seleccion.docs = false;
    // The snapshot covers raiz, not just the installation, so a change in the working folder would
    // be noticed as well.
    const auto antes = foto(raiz);
    const auto m = aplicar_cambios_paquetes(e, entorno_prueba(raiz / "trabajo", false));
    EXPECT_EQ(m, (MensajePaquetes{false, "No se encontraron binarios de origen (velto_*). Selecciona la carpeta del "
                                         "paquete (bin/ o ZIP descomprimido)."}));
    EXPECT_TRUE(e.registro.empty());
    EXPECT_EQ(foto(raiz), antes);
    // The refused run still refreshes the selection: the tick on row 3 is dropped, and those on
    // row 1 and docs come back because both are still installed.
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1}), true, false}));

    e.seleccion.modulos[3] = true;
    // The same folders with the developer flag on: the build output is now accepted. That source
    // has no templates, and their absence is not logged as a warning.
    aplicar_cambios_paquetes(e, entorno_prueba(raiz / "trabajo", true));
    EXPECT_EQ(e.registro, (std::vector<std::string>{"+ Instalado Velto Rivel (velto_rivel)."}));
}

TEST(Paquetes, SinCambiosPendientes) {
    Instalacion i;
    // Without this folder the gallery would be copied and the log would not be empty.
    fs::create_directories(i.instalada / "plantillas");
    EstadoPaquetes e = i.estado();
    const auto m = aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_EQ(m, (MensajePaquetes{true, "No había cambios pendientes respecto al estado actual."}));
    EXPECT_TRUE(e.registro.empty());
    // The origin record is written even when nothing else changes, so a source folder the user has
    // entered is remembered.
    EXPECT_EQ(leer_archivo(i.instalada / "origen_paquete.json"), "{\n  \"dir_origen\": \"" + i.paquete.string() + "\"\n}");

    // The control centre's own file stays, and says so.
    e.seleccion.modulos[0] = false;
    aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_EQ(e.registro, (std::vector<std::string>{"• Velto Marvo permanece instalado mientras esté abierto (usa "
                                                    "Desinstalar Suite Velto para quitar toda la suite)."}));
    EXPECT_TRUE(fs::exists(i.instalada / "velto_marvo"));
}

// A guessed installation folder (the working folder) is never changed: unticking the
// manuals there must not delete that folder's docs.
TEST(Paquetes, CarpetaSupuestaNoSeModifica) {
    Instalacion i;
    fs::create_directories(i.instalada / "docs");
    escribir_archivo(i.instalada / "docs" / "propio.md", "de otro");
    EstadoPaquetes e = EstadoPaquetes::nuevo({std::nullopt, i.instalada, false});
    ASSERT_TRUE(e.carpeta_supuesta);
    // A valid package is set as source, so the guessed folder is the one reason left for the run
    // to refuse.
    e.texto_origen = i.paquete.string();
    e.seleccion.docs = false;
    e.seleccion.modulos[1] = false;
    e.seleccion.modulos[3] = true;
    // Covers the package as well as the installation. The equal snapshot below also means that no
    // origin record and no gallery were written, unlike in a run on a known folder.
    const auto antes = foto(i.raiz);
    const auto m = aplicar_cambios_paquetes(e, entorno_prueba());
    EXPECT_EQ(m, (MensajePaquetes{false, "No se pudo determinar la carpeta de instalación de Velto Marvo (se supuso '" +
                                             i.instalada.string() + "'); no se copió ni retiró nada."}));
    EXPECT_EQ(foto(i.raiz), antes);
    EXPECT_EQ(e.seleccion, (SeleccionPaquetes{solo({0, 1}), true, false}));
}

// ---- The installer in modify mode ----

TEST(Paquetes, AsistenteDeModificacion) {
    // Where a case puts a program: the installation, the package folder, the package's bin, or
    // target/debug under the working folder.
    enum Donde { Instalada, Origen, OrigenBin, Trabajo };
    struct Caso {
        std::string_view nombre;
        // A name ending in "/" makes a folder of that name instead of a program, for the case
        // where a folder must not be taken for the wizard.
        std::vector<std::pair<Donde, std::string_view>> programas;
        std::string texto_origen;  // "{paquete}" stands for the package folder
        bool desarrollo;
        std::string_view iniciado;  // empty: none found
        // Whether the started program must also receive --origen and the package path; a blank
        // source text must leave both out.
        bool con_origen;
    };
    const Caso casos[] = {
        {"la copia de desinstalacion gana", {{Instalada, "velto_uninstall"}, {Instalada, "velto_colvo"}}, "{paquete}", false,
         "velto_uninstall", true},
        {"colvo del bin del origen", {{OrigenBin, "velto_colvo"}}, " {paquete} ", false, "velto_colvo", true},
        {"origen en blanco: tres argumentos", {{Instalada, "velto_colvo"}}, "   ", false, "velto_colvo", false},
        {"una carpeta velto_uninstall no cuenta", {{Instalada, "velto_uninstall/"}, {Origen, "velto_colvo"}},
         "{paquete}", false, "velto_colvo", true},
        {"salida de compilacion solo en desarrollo", {{Trabajo, "velto_colvo"}}, "", true, "velto_colvo", false},
        {"una compilacion de entrega no la inicia", {{Trabajo, "velto_colvo"}}, "", false, "", false},
        {"ninguno", {}, "{paquete}", true, "", false},
        // A folder that is not an installation is not offered to the wizard, which would
        // refuse it.
        {"no es una instalación", {{Instalada, "velto_colvo"}}, "{paquete}", false, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const fs::path raiz = carpeta_nueva();
        // This path and the package path contain a space, so an argument split at blanks would not
        // match the expected list.
        const fs::path instalada = raiz / "mi suite";
        const fs::path paquete = raiz / "Paquete 2026";
        const fs::path trabajo = raiz / "trabajo";
        const fs::path salida = raiz / "args.txt";
        for (const fs::path& p : {instalada, paquete / "bin", trabajo / "target" / "debug"}) fs::create_directories(p);
        // The case's name decides whether a manifest is written, so renaming that row means
        // changing this text too; otherwise the folder would be recognised and the case would test
        // something else.
        const bool instalacion = c.nombre != "no es una instalación";
        if (instalacion) reconocida(instalada);
        for (const auto& [donde, nombre] : c.programas) {
            const fs::path carpeta = donde == Instalada ? instalada
                                     : donde == Origen  ? paquete
                                     : donde == OrigenBin ? paquete / "bin"
                                                          : trabajo / "target" / "debug";
            if (nombre.ends_with('/')) fs::create_directories(carpeta / nombre.substr(0, nombre.size() - 1));
            else velto::prueba::crear_programa(carpeta, nombre, salida);
        }
        std::string origen = c.texto_origen;
        // 9 is the length of "{paquete}". Blanks around the marker are kept, so " {paquete} "
        // becomes a padded path that has to be trimmed before it is passed on.
        if (auto p = origen.find("{paquete}"); p != std::string::npos) origen.replace(p, 9, paquete.string());
        EstadoPaquetes e = estado_en(instalada, origen);
        const auto r = abrir_asistente_modificacion(e, entorno_prueba(trabajo, c.desarrollo));
        if (c.iniciado.empty()) {
            ASSERT_FALSE(r);
            // Two different refusals: a recognised folder with no wizard to start, and a folder
            // that is not an installation, where velto_colvo is present but must not be started.
            if (instalacion) {
                EXPECT_EQ(r.error(), "No se encontró velto_uninstall ni velto_colvo para abrir el asistente.");
            } else {
                EXPECT_TRUE(r.error().starts_with("El asistente de modificación se abre solo sobre una instalación de "
                                                  "Suite Velto: '" + instalada.string() +
                                                  "' no es una instalación reconocida de Suite Velto"))
                    << r.error();
                EXPECT_TRUE(r.error().ends_with("Para instalar la suite, ejecuta velto_colvo desde el paquete."));
            }
            // The missing output file backs up the error: no recording program had run by this
            // point.
            EXPECT_FALSE(fs::exists(salida));
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, "Asistente de modificación abierto (" + std::string(c.iniciado) + ").");
        // The started program runs on its own, so its output may not exist yet when the call
        // returns, and the test has to wait for it.
        auto texto = velto::prueba::esperar_archivo(salida);
        ASSERT_TRUE(texto);
        auto l = velto::prueba::lineas(*texto);
        // The first line recorded is the program's own path, checked by its ending and then
        // removed so that the rest can be compared as arguments.
        EXPECT_TRUE(l[0].ends_with("/" + std::string(c.iniciado))) << l[0];
        l.erase(l.begin());
        std::vector<std::string> esperado = {"[--modificar]", "[--ruta]", "[" + instalada.string() + "]"};
        if (c.con_origen) esperado.insert(esperado.end(), {"[--origen]", "[" + paquete.string() + "]"});
        EXPECT_EQ(l, esperado);
    }
    EXPECT_TRUE(velto::prueba::esperar_sin_hijos_terminados());
}

// A wizard that is found but cannot be started gives an error naming it, with no quiet fallback to
// the next candidate.
TEST(Paquetes, AsistenteQueNoArranca) {
    const fs::path instalada = carpeta_nueva();
    escribir_archivo(instalada / "velto_uninstall", "no es un programa");
    // Read and write rights without the execute bit make the start fail, although the file exists
    // and is the first choice.
    fs::permissions(instalada / "velto_uninstall", fs::perms::owner_read | fs::perms::owner_write);
    // A second candidate stands ready in the same folder; the expected error still names
    // velto_uninstall, so the choice is not made again after a failure.
    poner_programas(instalada, {"velto_colvo"});
    reconocida(instalada);
    const auto r = abrir_asistente_modificacion(estado_en(instalada), entorno_prueba());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("No se pudo abrir '" + (instalada / "velto_uninstall").string() + "': ")) << r.error();
}

// The texts say what happens here: no ".exe" names, no Windows folders or wizard.
TEST(Paquetes, TextosDeEstaPlataforma) {
    for (std::string_view t : kTextosPaquetes.todos()) {
        ASSERT_FALSE(t.empty());
        for (std::string_view windows : {".exe", "\\", "Asistente Windows", "Menú Inicio", "Programador Windows"})
            EXPECT_EQ(t.find(windows), std::string_view::npos) << t;
    }
    // The module descriptions come from the module table, not from the text table, and so need
    // their own check.
    for (const auto& m : tabla_modulos()) EXPECT_EQ(m.descripcion.find("Windows"), std::string_view::npos) << m.descripcion;
}

// Every text has an English twin that takes the same values in the same number, and the
// process-wide language chooses between them.
TEST(Paquetes, CadaTextoTieneSuGemeloIngles) {
    // Counts "{}" places. The search resumes two characters on, past the pair just found: in "a {}
    // b {}" it finds positions 2 and 7, then nothing, and returns 2.
    const auto huecos = [](std::string_view t) {
        std::size_t n = 0;
        for (std::size_t i = t.find("{}"); i != std::string_view::npos; i = t.find("{}", i + 2)) ++n;
        return n;
    };
    const auto es = kTextosPaquetes.todos();
    const auto en = kTextosPaquetesEn.todos();
    // Texts are paired by position, so both tables must list them in the same order and the
    // English one must be at least as long.
    for (std::size_t i = 0; i < es.size(); ++i) {
        SCOPED_TRACE(es[i]);
        EXPECT_FALSE(en[i].empty());
        EXPECT_NE(en[i], es[i]);
        // A twin with more or fewer places would not fit the values the code passes for the
        // Spanish text.
        EXPECT_EQ(huecos(en[i]), huecos(es[i])) << en[i];
    }
    // Compares addresses, not contents: the function must hand out one of the two shared tables,
    // and the Spanish one is the default here.
    EXPECT_EQ(&textos_paquetes(), &kTextosPaquetes);
    velto::fijar_idioma_global(true);
    EXPECT_EQ(&textos_paquetes(), &kTextosPaquetesEn);
    // The state is built after the switch and the message made from it is English, so the language
    // is looked up when the text is produced.
    EstadoPaquetes estado = estado_en(carpeta_nueva());
    marcar_modulo_para_instalar(estado, "velto_rivel");
    ASSERT_TRUE(estado.mensaje);
    EXPECT_EQ(estado.mensaje->texto, "'Velto Rivel' ticked to be installed. Check the source folder and press 'Apply "
                                     "changes now'.");
    // Back to Spanish, because the setting outlives this test and the others in the same process
    // compare Spanish texts.
    velto::fijar_idioma_global(false);
}

}  // namespace
}  // namespace marvo
