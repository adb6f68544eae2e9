// Copying a plan of folders and files on several threads, writing files in one batch, and
// removing many listed files on several threads: what a run leaves, in which order it tells
// its progress, and which failure it reports. Built with ThreadSanitizer too.
#include "velto_servicios/instalacion.hpp"
#include "velto_servicios/manifiesto.hpp"

#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::carpeta_nueva;
using prueba::escribir_archivo;
using prueba::iguales_para_diff;
using prueba::leer_archivo;


// The hidden names a copy or a batch leaves behind when it goes wrong.
std::vector<std::string> temporales(const fs::path& carpeta) {
    // The names come with their path under the folder, so a temporary in a subfolder counts too.
    // The marks are looked for anywhere in the name, since what follows them varies.
    std::vector<std::string> r;
    for (const std::string& n : prueba::contenido_arbol(carpeta))
        if (n.find(".copia-") != std::string::npos || n.find(".lote-") != std::string::npos) r.push_back(n);
    return r;
}

// Follows links and returns the twelve permission bits, the set-id and sticky ones included,
// without the file type. When stat fails the zeroed struct makes the result 0, after a failure has
// been recorded.
mode_t permisos(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The process's creation mask for one test.
class Mascara {
public:
    // umask sets the new mask and hands back the old one in a single call, which is the one way to
    // read it. The mask belongs to the whole process, so worker threads see it too.
    explicit Mascara(mode_t m) : antes_(::umask(m)) {}
    // Restoring in the destructor also covers an ASSERT that returns from the middle of a test;
    // otherwise the mask would leak into the tests that run after it in the same process.
    ~Mascara() { ::umask(antes_); }
    Mascara(const Mascara&) = delete;
    Mascara& operator=(const Mascara&) = delete;

private:
    mode_t antes_;
};

TEST(HilosInstalacion, LosElementosSeCopianEnOrdenConSusPermisosEnCualquierNumeroDeHilos) {
    const fs::path origen = carpeta_nueva() / "paquete";
    escribir_archivo(origen / "velto_tabro", std::string(3 << 20, 'p'));  // read ahead and sent to disk early
    escribir_archivo(origen / "vacio", "");
    escribir_archivo(origen / "CHANGELOG.md", "# Cambios\n");
    // Each of the 21 manuals holds its own number, 0 to 20 from d * 7 + f, so a file that lands
    // under another's name is noticed when the trees are compared.
    for (int d = 0; d < 3; ++d)
        for (int f = 0; f < 7; ++f)
            escribir_archivo(origen / "docs" / ("d" + std::to_string(d)) / ("m" + std::to_string(f) + ".md"),
                             "manual " + std::to_string(d * 7 + f));
    // Set after writing and with replace, so these modes do not depend on the mask the tests were
    // started with.
    fs::permissions(origen / "velto_tabro", fs::perms(0755), fs::perm_options::replace);
    fs::permissions(origen / "CHANGELOG.md", fs::perms(0640), fs::perm_options::replace);
    fs::permissions(origen / "docs" / "d1" / "m3.md", fs::perms(0600), fs::perm_options::replace);
    // An element is the path under the destination, the source and whether it is a folder. Folders
    // have no source and stand before the files that go in them.
    std::vector<ElementoCopia> plan = {{"velto_tabro", origen / "velto_tabro"}, {"vacio", origen / "vacio"},
                                       {"docs", {}, true}};
    for (int d = 0; d < 3; ++d) {
        const std::string sub = "docs/d" + std::to_string(d);
        plan.push_back({sub, {}, true});
        for (int f = 0; f < 7; ++f) plan.push_back({sub + "/m" + std::to_string(f) + ".md", origen / sub / ("m" + std::to_string(f) + ".md")});
    }
    plan.push_back({"CHANGELOG.md", origen / "CHANGELOG.md"});
    // The plan has 28 elements: 2 files, docs, three groups of a folder and 7 files, and the
    // changelog. The indices kept here are the 24 files: 0, 1, 4 to 10, 12 to 18 and 20 to 27.
    // Folders at 2, 3, 11 and 19 are left out because they give no progress notice.
    std::vector<std::size_t> archivos;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (!plan[i].carpeta) archivos.push_back(i);

    struct Caso {
        unsigned hilos;
        mode_t mascara;  // the permissions come out exact whatever it takes away
    };
    // Masks 077 and 027 are the telling ones: a plain create under 077 would turn 0755 into 0700
    // and 0640 into 0600. Mask 022 takes nothing from the three modes set above, and 0 checks that
    // no extra bits appear. A thread count of 0 has to give the same result as the others.
    for (const Caso c : {Caso{1, 022}, Caso{2, 077}, Caso{4, 0}, Caso{0, 027}}) {
        // Declared before the destination is made and inside the loop body, so the whole run
        // happens under this mask and the old one is back before the next case.
        const Mascara mascara(c.mascara);
        const fs::path destino = carpeta_nueva();
        std::vector<std::size_t> avisos;
        bool otro_hilo = false;
        const auto yo = std::this_thread::get_id();
        // The callback writes to plain variables without a lock. That holds because notices are
        // given on the calling thread, which is what otro_hilo checks; a notice from a worker
        // would also be a data race for ThreadSanitizer.
        auto r = copiar_elementos(destino, plan, [&](std::size_t i) {
            avisos.push_back(i);
            otro_hilo |= std::this_thread::get_id() != yo;
        }, c.hilos);
        ASSERT_TRUE(r) << c.hilos << ": " << r.error().error;
        EXPECT_EQ(*r, archivos.size());
        // Equality of the whole list asks for plan order, with no notice missing or repeated, even
        // when a later file is finished before an earlier one.
        EXPECT_EQ(avisos, archivos) << c.hilos;
        EXPECT_FALSE(otro_hilo) << c.hilos;
        EXPECT_TRUE(iguales_para_diff(origen, destino));
        EXPECT_EQ(permisos(destino / "velto_tabro"), 0755u) << c.hilos;
        EXPECT_EQ(permisos(destino / "CHANGELOG.md"), 0640u) << c.hilos;
        EXPECT_EQ(permisos(destino / "docs" / "d1" / "m3.md"), 0600u) << c.hilos;
        // No mode was set for this file, so it is compared with its source, which was written
        // before the case's mask took effect.
        EXPECT_EQ(permisos(destino / "docs" / "d2" / "m3.md"), permisos(origen / "docs" / "d2" / "m3.md")) << c.hilos;
        EXPECT_TRUE(temporales(destino).empty()) << c.hilos;
    }
}

TEST(HilosInstalacion, UnaCopiaDeElementosReemplazaArchivosYConservaCarpetas) {
    const fs::path origen = carpeta_nueva();
    escribir_archivo(origen / "a.md", "nuevo");
    const fs::path destino = carpeta_nueva();
    escribir_archivo(destino / "docs" / "a.md", "viejo");
    escribir_archivo(destino / "docs" / "mio.txt", "del usuario");
    // The folder docs is already there with a file the plan does not name. A folder element
    // accepts an existing folder and must not empty it, while the file element replaces the file
    // of the same name.
    const std::vector<ElementoCopia> plan = {{"docs", {}, true}, {"docs/a.md", origen / "a.md"}};
    auto r = copiar_elementos(destino, plan);
    ASSERT_TRUE(r) << r.error().error;
    EXPECT_EQ(leer_archivo(destino / "docs" / "a.md"), "nuevo");
    EXPECT_EQ(leer_archivo(destino / "docs" / "mio.txt"), "del usuario");
}

// Many folders go in stretches of folders held open at once; every file lands.
TEST(HilosInstalacion, UnaCopiaDeMuchasCarpetasLasRecorreTodas) {
    const fs::path origen = carpeta_nueva();
    std::vector<ElementoCopia> plan;
    // Each file holds the name of its folder, so one written through the wrong open folder would
    // be seen. Folder and file alternate in the plan, which makes 600 elements before the late
    // one.
    for (int d = 0; d < 300; ++d) {
        const std::string sub = "c" + std::to_string(d);
        escribir_archivo(origen / sub / "x.txt", sub);
        plan.push_back({sub, {}, true});
        plan.push_back({sub + "/x.txt", origen / sub / "x.txt"});
    }
    // A file whose folder was made a stretch before.
    plan.push_back({"c0/tarde.txt", origen / "c1" / "x.txt"});
    const fs::path destino = carpeta_nueva();
    // An empty callback is accepted: the progress is then told to nobody.
    auto r = copiar_elementos(destino, plan, {}, 2);
    ASSERT_TRUE(r) << r.error().error;
    // 300 files and the late one; the 300 folders are not counted.
    EXPECT_EQ(*r, 301u);
    EXPECT_EQ(leer_archivo(destino / "c299" / "x.txt"), "c299");
    EXPECT_EQ(leer_archivo(destino / "c0" / "tarde.txt"), "c1");
}

// The names under a folder, links marked "@" and folders "/", without following a link.
std::vector<std::string> nombres(const fs::path& carpeta) {
    std::vector<std::string> r;
    // The default options do not enter linked folders, so a link to a folder outside shows up as
    // one name and not as its contents.
    for (auto it = fs::recursive_directory_iterator(carpeta); it != fs::recursive_directory_iterator(); ++it) {
        std::string n = it->path().lexically_relative(carpeta).generic_string();
        // The link test comes first because is_directory looks through the link: a link to a
        // folder would otherwise be marked "/" like a real one.
        if (it->is_symlink()) n += "@";
        else if (it->is_directory()) n += "/";
        r.push_back(n);
    }
    // The iteration order is unspecified, and the lists compared with this one are written in
    // sorted order.
    std::ranges::sort(r);
    return r;
}

TEST(HilosInstalacion, UnaCopiaDeElementosSeDetieneEnElPrimerFalloEnOrden) {
    const fs::path origen = carpeta_nueva();
    for (int k = 0; k < 8; ++k) escribir_archivo(origen / ("f" + std::to_string(k)), std::to_string(k));
    fs::create_symlink(origen / "f0", origen / "enlace");
    // The target of the links placed in the destination. Whatever a copy wrote through one of them
    // would show up here, and its listing is checked after the cases.
    const fs::path fuera = carpeta_nueva();
    escribir_archivo(fuera / "intacto.txt", "intacto");
    struct Caso {
        const char* nombre;
        std::vector<ElementoCopia> plan;
        std::function<void(const fs::path&)> preparar;  // the destination before the copy
        // The position in the plan, folders counted: in the first case f0 is 0 and the folder that
        // fails is 1.
        std::size_t indice;
        std::string error;
        std::vector<std::string> quedan;  // what the destination holds afterwards (with one thread)
    };
    // In every case the elements before the failure stay in place and what stood in the way is
    // left as it was. A link where the plan wants a folder is refused even though it leads to one,
    // both as a folder element (EEXIST) and as a step in a file's path (ENOTDIR). A source that is
    // a link is refused as well, with ELOOP, instead of being followed.
    const Caso casos[] = {
        {"una carpeta donde hay un archivo",
         {{"f0", origen / "f0"}, {"docs", {}, true}, {"docs/f1", origen / "f1"}},
         [](const fs::path& d) { escribir_archivo(d / "docs", "archivo"); }, 1, "El archivo ya existe (File exists, os error 17)",
         {"docs", "f0"}},
        {"una carpeta donde hay un enlace",
         {{"docs", {}, true}, {"docs/f1", origen / "f1"}},
         [&](const fs::path& d) { fs::create_directory_symlink(fuera, d / "docs"); }, 0, "El archivo ya existe (File exists, os error 17)",
         {"docs@"}},
        {"un origen que falta",
         {{"f0", origen / "f0"}, {"falta", origen / "falta"}, {"f2", origen / "f2"}}, {}, 1,
         "No existe el archivo o la carpeta (No such file or directory, os error 2)", {"f0"}},
        {"un origen que es un enlace",
         {{"enlace", origen / "enlace"}}, {}, 0, "Demasiados niveles de enlaces simbólicos (Too many levels of symbolic links, os error 40)", {}},
        {"una carpeta donde iría el archivo",
         {{"f0", origen / "f0"}, {"f1", origen / "f1"}},
         [](const fs::path& d) { fs::create_directories(d / "f1" / "x"); }, 1, "Es una carpeta (Is a directory, os error 21)",
         {"f0", "f1/", "f1/x/"}},
        {"una carpeta de camino que es un enlace",
         {{"docs/f1", origen / "f1"}},
         [&](const fs::path& d) { fs::create_directory_symlink(fuera, d / "docs"); }, 0, "No es una carpeta (Not a directory, os error 20)",
         {"docs@"}},
    };
    for (const Caso& c : casos) {
        for (unsigned hilos : {1u, 3u}) {
            const fs::path destino = carpeta_nueva();
            // Cases with nothing to prepare hold an empty function, and calling that would throw.
            if (c.preparar) c.preparar(destino);
            auto r = copiar_elementos(destino, c.plan, {}, hilos);
            ASSERT_FALSE(r) << c.nombre;
            EXPECT_EQ(r.error().indice, c.indice) << c.nombre;
            EXPECT_EQ(r.error().error, c.error) << c.nombre;
            std::vector<std::string> quedan = nombres(destino);
            // With more threads the files after the failure may stand copied too.
            if (hilos > 1) std::erase(quedan, "f2");
            EXPECT_EQ(quedan, c.quedan) << c.nombre << " en " << hilos << " hilos";
        }
    }
    // Had docs/f1 been written through the link, f1 would be listed here.
    EXPECT_EQ(nombres(fuera), std::vector<std::string>{"intacto.txt"});

    // Nothing to copy is no failure, even into a folder that is not there; a folder that is
    // not there fails at the first element.
    EXPECT_EQ(copiar_elementos(carpeta_nueva() / "falta", {}), 0u);
    const std::vector<ElementoCopia> uno = {{"f0", origen / "f0"}};
    auto sin_carpeta = copiar_elementos(carpeta_nueva() / "falta", uno);
    ASSERT_FALSE(sin_carpeta);
    EXPECT_EQ(sin_carpeta.error().indice, 0u);
    EXPECT_EQ(sin_carpeta.error().error, "No existe el archivo o la carpeta (No such file or directory, os error 2)");

    // Two failures far apart: the first in order is the one told, and everything before it
    // is in place.
    std::vector<ElementoCopia> plan;
    for (int k = 0; k < 8; ++k) plan.push_back({"f" + std::to_string(k), origen / ("f" + std::to_string(k))});
    // With several threads the sixth element may fail before the third has been tried; the error
    // still has to name index 3. The files after it are not checked, since they may or may not
    // have been copied by then.
    plan[3].origen = origen / "falta3";
    plan[6].origen = origen / "falta6";
    for (unsigned hilos : {1u, 2u, 4u}) {
        const fs::path destino = carpeta_nueva();
        auto r = copiar_elementos(destino, plan, {}, hilos);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().indice, 3u) << hilos;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(leer_archivo(destino / ("f" + std::to_string(k))), std::to_string(k)) << hilos;
        // This also covers the files that were under way on other threads when the failure came.
        EXPECT_TRUE(temporales(destino).empty());
    }
}

TEST(HilosInstalacion, UnLoteLlegaEnteroAlConfirmarseYNadaSiSeAbandona) {
    const fs::path carpeta = carpeta_nueva();
    escribir_archivo(carpeta / "viejo.txt", "antes");
    fs::permissions(carpeta / "viejo.txt", fs::perms(0600), fs::perm_options::replace);
    escribir_archivo(carpeta / "destino_real.txt", "real");
    fs::create_symlink(carpeta / "destino_real.txt", carpeta / "enlace.txt");
    fs::create_directories(carpeta / "sub");
    {
        // The inner block destroys the batch before the final checks, so they also cover what its
        // destructor does after a confirmation.
        LoteArchivos lote;
        // Without a mode the batch takes the one of the file it replaces, 0600 here; the next call
        // gives its own.
        ASSERT_TRUE(lote.agregar(carpeta / "viejo.txt", "después"));
        ASSERT_TRUE(lote.agregar(carpeta / "sub" / "nuevo.desktop", "[Desktop Entry]\n", 0755));
        // Given a link, the batch writes to the file it points to: the link must stay a link, and
        // destino_real.txt gets the text.
        ASSERT_TRUE(lote.agregar(carpeta / "enlace.txt", "por el enlace"));
        ASSERT_TRUE(lote.sincronizar_tambien(carpeta));
        // The folder added for syncing does not count: three files were added.
        EXPECT_EQ(lote.size(), 3u);
        // Nothing shows under the targets before the batch is confirmed.
        EXPECT_EQ(leer_archivo(carpeta / "viejo.txt"), "antes");
        EXPECT_FALSE(fs::exists(carpeta / "sub" / "nuevo.desktop"));
        // One temporary per file, already written when agregar returns. Two are in the folder
        // itself and one is in sub, and the search is recursive, so the count is 3.
        EXPECT_EQ(temporales(carpeta).size(), 3u);
        auto r = lote.confirmar();
        ASSERT_TRUE(r) << r.error().error;
    }
    EXPECT_EQ(leer_archivo(carpeta / "viejo.txt"), "después");
    EXPECT_EQ(permisos(carpeta / "viejo.txt"), 0600u);  // the replaced file's own
    EXPECT_EQ(leer_archivo(carpeta / "sub" / "nuevo.desktop"), "[Desktop Entry]\n");
    EXPECT_EQ(permisos(carpeta / "sub" / "nuevo.desktop"), 0755u);
    EXPECT_TRUE(fs::is_symlink(carpeta / "enlace.txt"));
    EXPECT_EQ(leer_archivo(carpeta / "destino_real.txt"), "por el enlace");
    EXPECT_TRUE(temporales(carpeta).empty());

    // Dropped, or abandoned, before it is confirmed: the targets stay as they were.
    {
        // Never confirmed: leaving this block runs the destructor, which has to remove both
        // temporaries.
        LoteArchivos lote;
        ASSERT_TRUE(lote.agregar(carpeta / "viejo.txt", "nunca"));
        ASSERT_TRUE(lote.agregar(carpeta / "otro.txt", "nunca"));
    }
    // This batch lives until the end of the test, so the check for leftover temporaries below
    // proves that abandonar itself removed them and did not leave that to the destructor.
    LoteArchivos abandonado;
    ASSERT_TRUE(abandonado.agregar(carpeta / "viejo.txt", "nunca"));
    abandonado.abandonar();
    EXPECT_TRUE(abandonado.confirmar());  // nothing left in it
    EXPECT_EQ(leer_archivo(carpeta / "viejo.txt"), "después");
    EXPECT_FALSE(fs::exists(carpeta / "otro.txt"));
    EXPECT_TRUE(temporales(carpeta).empty());
}

TEST(HilosInstalacion, UnLoteQueFallaDiceCualYNoDejaTemporales) {
    const fs::path carpeta = carpeta_nueva();
    // A folder with something in it, so that no file can be renamed over it.
    fs::create_directories(carpeta / "ocupado" / "x");
    struct Caso {
        const char* nombre;
        std::function<std::expected<void, std::string>(LoteArchivos&)> agregar;
        std::string error;
    };
    const Caso casos[] = {
        {"su carpeta no existe", [&](LoteArchivos& l) { return l.agregar(carpeta / "falta" / "a.txt", "x"); },
         "No existe el archivo o la carpeta (No such file or directory, os error 2)"},
        {"una carpeta por sincronizar que no existe", [&](LoteArchivos& l) { return l.sincronizar_tambien(carpeta / "falta"); },
         "No existe el archivo o la carpeta (No such file or directory, os error 2)"},
    };
    for (const Caso& c : casos) {
        LoteArchivos lote;
        // These failures come straight from adding, before any confirmation, and leave the batch
        // without the element that failed.
        auto r = c.agregar(lote);
        ASSERT_FALSE(r) << c.nombre;
        EXPECT_EQ(r.error(), c.error) << c.nombre;
        EXPECT_EQ(lote.size(), 0u);
    }
    // A folder in the way of the second file: the first stands renamed, the third never
    // shows, and no temporary file stays.
    LoteArchivos lote;
    ASSERT_TRUE(lote.agregar(carpeta / "a.txt", "a"));
    // Adding a target that is a folder succeeds; the clash comes out when confirmar renames the
    // temporary onto it.
    ASSERT_TRUE(lote.agregar(carpeta / "ocupado", "b"));
    ASSERT_TRUE(lote.agregar(carpeta / "c.txt", "c"));
    auto r = lote.confirmar();
    ASSERT_FALSE(r);
    // The index counts the added files from 0, so the second is 1. It is optional because a
    // failure need not belong to one file.
    EXPECT_EQ(r.error().indice, std::optional<std::size_t>(1));
    EXPECT_EQ(r.error().ruta, carpeta / "ocupado");
    EXPECT_EQ(r.error().error, "Es una carpeta (Is a directory, os error 21)");
    // The exact listing also rules out temporaries. The batch is still alive at this point, so
    // confirmar cleaned them up by itself.
    EXPECT_EQ(prueba::contenido_arbol(carpeta), (std::vector<std::string>{"a.txt", "ocupado/", "ocupado/x/"}));
}

// Many files in many folders go on several threads, the folders held open in stretches;
// a user's file keeps its folder, and nothing outside is touched.
TEST(HilosInstalacion, UnRetiroDeMuchosArchivosLosQuitaTodosYConservaLoAjeno) {
    const fs::path instalacion = carpeta_nueva() / "Suite";
    const fs::path fuera = carpeta_nueva();
    escribir_archivo(fuera / "importante.txt", "no tocar");
    ManifiestoInstalacion m;
    m.carpeta = instalacion.string();
    using T = TipoEntradaManifiesto;
    // A folder is noted before what it holds, so the removal has to work from the inside out by
    // itself.
    m.anotar(RaizManifiesto::Instalacion, "docs", T::Carpeta, "docs");
    int archivos = 0;
    for (int d = 0; d < 300; ++d) {
        const std::string sub = "docs/d" + std::to_string(d);
        m.anotar(RaizManifiesto::Instalacion, sub, T::Carpeta, "docs");
        // The first 10 folders get 40 files and the other 290 get 2, which makes 400 + 580 = 980
        // files, some folders full and most nearly empty.
        for (int f = 0; f < (d < 10 ? 40 : 2); ++f, ++archivos) {
            const std::string ruta = sub + "/m" + std::to_string(f) + ".md";
            escribir_archivo(instalacion / ruta, ruta);
            m.anotar(RaizManifiesto::Instalacion, ruta, T::Archivo, "docs");
        }
    }
    // This file is never noted in the manifest, so it counts as somebody else's and must keep both
    // d7 and its parent docs.
    escribir_archivo(instalacion / "docs" / "d7" / "mio.txt", "del usuario");
    // The link is noted as a link: removing it must take the link and leave its target outside
    // alone.
    fs::create_symlink(fuera / "importante.txt", instalacion / "docs" / "d8" / "m0.md.enlace");
    m.anotar(RaizManifiesto::Instalacion, "docs/d8/m0.md.enlace", T::Enlace, "docs");
    const InformeRetiro informe = retirar_entradas(m, {instalacion, std::nullopt, std::nullopt});
    EXPECT_TRUE(informe.errores.empty());
    EXPECT_TRUE(informe.omitidos.empty());
    // In numbers, 980 + 1 + 299 = 1280. The manifest had 1282 entries with docs and its 300
    // subfolders, which leaves the 2 checked at the end.
    EXPECT_EQ(informe.retirados, archivos + 1 + 299);  // every file, the link, every folder but d7
    // The inner folder comes first: docs is found not to be empty after d7 has been kept.
    EXPECT_EQ(informe.conservados, (std::vector<std::string>{(instalacion / "docs" / "d7").string(),
                                                             (instalacion / "docs").string()}));
    EXPECT_EQ(informe.ajenos, std::vector<std::string>{(instalacion / "docs" / "d7" / "mio.txt").string()});
    EXPECT_EQ(prueba::contenido_arbol(instalacion), (std::vector<std::string>{"docs/", "docs/d7/", "docs/d7/mio.txt"}));
    EXPECT_EQ(leer_archivo(fuera / "importante.txt"), "no tocar");
    // The call takes the manifest and drops the removed entries from it, so what remains describes
    // what is still on disk.
    EXPECT_EQ(m.entradas.size(), 2u);  // the two folders kept
}

}  // namespace
}  // namespace velto
