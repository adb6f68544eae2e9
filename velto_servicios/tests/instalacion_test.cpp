/*
 * Runs the copy and package-record functions against real temporary folders and checks both what
 * they return and what is left on disk. A failure comes back as text in a result that tests false,
 * and nearly every such text is compared whole, so a change of wording breaks the test. The order
 * goes from the tree copy, through a single-file copy that replaces and one that refuses to, to
 * the JSON record that one function writes and another reads back. Each test makes its own
 * folders, so none depends on another having run.
 */
#include "velto_servicios/instalacion.hpp"

#include "ordenes_prueba.hpp"
#include "plataforma_prueba.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace velto {
namespace {

namespace fs = std::filesystem;
using prueba::carpeta_nueva;
using prueba::escribir_archivo;
using prueba::leer_archivo;

using prueba::iguales_para_diff;


TEST(Instalacion, CopiaDeUnArbol) {
    const fs::path origen = carpeta_nueva() / "docs";
    escribir_archivo(origen / "manual tabro.md", "# Tabro\n");
    escribir_archivo(origen / "guias" / "inicio.md", "hola\n");
    // Big enough that a copy stopping after one modest read would leave a shorter file and be
    // noticed by the tree comparison.
    escribir_archivo(origen / "guias" / "avanzado" / "sql.md", std::string(300000, 'x'));
    fs::create_directories(origen / "vacia");
    // Mode 0740 is not what a newly created file gets under the usual umask, so the permission
    // check further down cannot pass by accident.
    fs::permissions(origen / "manual tabro.md", fs::perms::owner_all | fs::perms::group_read);

    // The parent `instalada` does not exist yet either; the copy has to create the whole chain.
    const fs::path destino = carpeta_nueva() / "instalada" / "docs";
    auto r = copiar_directorio_recursivo(origen, destino);
    ASSERT_TRUE(r) << r.error();
    // Counts files only: the manual, `inicio.md` and `sql.md`. The folders `guias`, `avanzado` and
    // `vacia` add nothing.
    EXPECT_EQ(*r, 3u);
    EXPECT_TRUE(iguales_para_diff(origen, destino));
    EXPECT_EQ(fs::status(destino / "manual tabro.md").permissions(), fs::perms::owner_all | fs::perms::group_read);

    // Again over the copy: existing files are replaced.
    escribir_archivo(origen / "guias" / "inicio.md", "otra\n");
    // The copy merges into the target: a file that only the target has must survive, and the count
    // is again 3 because replaced files count like new ones.
    escribir_archivo(destino / "solo_destino.md", "x");
    ASSERT_EQ(copiar_directorio_recursivo(origen, destino), 3u);
    EXPECT_EQ(leer_archivo(destino / "guias" / "inicio.md"), "otra\n");
    EXPECT_TRUE(fs::exists(destino / "solo_destino.md"));

    const fs::path vacio = carpeta_nueva() / "vacio";
    fs::create_directories(vacio);
    const fs::path destino_vacio = carpeta_nueva() / "a" / "b";
    // Zero is a success here, not a failure, and the target folder is created even with nothing to
    // put in it.
    ASSERT_EQ(copiar_directorio_recursivo(vacio, destino_vacio), 0u);
    EXPECT_TRUE(fs::is_directory(destino_vacio));
}

// Links are neither followed nor copied: a cycle and a link to "/" bring nothing in.
TEST(Instalacion, LaCopiaNoSigueEnlaces) {
    const fs::path origen = carpeta_nueva() / "paquete";
    escribir_archivo(origen / "leeme.md", "x");
    escribir_archivo(origen / "sub" / "a.md", "a");
    // A relative link resolves from the folder that holds it, so `sub/ciclo` leads back to
    // `paquete`, and a copy that followed it would descend without end.
    fs::create_directory_symlink("..", origen / "sub" / "ciclo");
    fs::create_directory_symlink("/", origen / "raiz");
    fs::create_symlink("leeme.md", origen / "enlace.md");
    fs::create_symlink("/etc/passwd", origen / "passwd");
    const fs::path destino = carpeta_nueva() / "destino";
    auto r = copiar_directorio_recursivo(origen, destino);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 2u);
    EXPECT_EQ(prueba::contenido_arbol(destino), (std::vector<std::string>{"leeme.md", "sub/", "sub/a.md"}));

    // A source folder that is a link is refused as a whole.
    const fs::path enlace = carpeta_nueva() / "docs";
    fs::create_directory_symlink("/", enlace);
    r = copiar_directorio_recursivo(enlace, carpeta_nueva() / "x");
    ASSERT_FALSE(r);
    // The link does lead to a folder, so "Not a directory" shows that the link itself is examined
    // and not what it points to.
    EXPECT_EQ(r.error(), "Error leyendo '" + enlace.string() + "': No es una carpeta (Not a directory, os error 20)");

    // A target that is a link is not written through.
    const fs::path fuera = carpeta_nueva() / "fuera.txt";
    escribir_archivo(fuera, "intacto");
    const fs::path destino2 = carpeta_nueva() / "d2";
    fs::create_directories(destino2);
    fs::create_symlink(fuera, destino2 / "leeme.md");
    r = copiar_directorio_recursivo(origen, destino2);
    ASSERT_FALSE(r);
    // Error 40 is ELOOP, which Linux gives when a file is opened with O_NOFOLLOW and the last part
    // of its path is a link.
    EXPECT_EQ(r.error(), "Error copiando '" + (origen / "leeme.md").string() + "' -> '" + (destino2 / "leeme.md").string() +
                             "': Demasiados niveles de enlaces simbólicos (Too many levels of symbolic links, os error 40)");
    EXPECT_EQ(leer_archivo(fuera), "intacto");
}

TEST(Instalacion, ErroresDeLaCopia) {
    const fs::path base = carpeta_nueva();
    escribir_archivo(base / "archivo", "x");
    escribir_archivo(base / "origen" / "a.md", "a");
    fs::create_directories(base / "ocupado" / "a.md" / "dentro");
    struct Caso {
        fs::path origen, destino;
        std::string error;
    };
    // Each case fails at another stage, told apart by the start of the message: reading a source
    // that is missing, creating a target below a regular file, and copying onto a name taken by a
    // folder. `ocupado/a.md` is that folder.
    const Caso casos[] = {
        {base / "falta", base / "d1", "Error leyendo '" + (base / "falta").string() + "': No existe el archivo o la carpeta (No such file or directory, os error 2)"},
        {base / "origen", base / "archivo" / "d",
         "Error creando '" + (base / "archivo" / "d").string() + "': No es una carpeta (Not a directory, os error 20)"},
        {base / "origen", base / "ocupado",
         "Error copiando '" + (base / "origen" / "a.md").string() + "' -> '" + (base / "ocupado" / "a.md").string() +
             "': Es una carpeta (Is a directory, os error 21)"},
    };
    for (const auto& c : casos) {
        auto r = copiar_directorio_recursivo(c.origen, c.destino);
        ASSERT_FALSE(r) << c.destino;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(Instalacion, ArchivoDeProgramaCompletoONada) {
    const fs::path origen = carpeta_nueva() / "bin" / "velto_rivel";
    escribir_archivo(origen, "#!/bin/sh\necho rivel\n" + std::string(200000, '#'));
    fs::permissions(origen, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const fs::path instalada = carpeta_nueva();
    ASSERT_TRUE(copiar_archivo_completo(origen, instalada / "velto_rivel"));
    EXPECT_EQ(leer_archivo(instalada / "velto_rivel"), leer_archivo(origen));
    EXPECT_EQ(fs::status(instalada / "velto_rivel").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(prueba::contenido_arbol(instalada), (std::vector<std::string>{"velto_rivel"}));

    // The rename fails on a folder in the way: the copy made so far goes too.
    fs::create_directories(instalada / "velto_tabro" / "x");
    // This function returns the bare system text, without the "Error copiando" prefix and the
    // paths that the tree copy adds, so a caller that wants the names has to add them.
    auto r = copiar_archivo_completo(origen, instalada / "velto_tabro");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Es una carpeta (Is a directory, os error 21)");
    EXPECT_EQ(prueba::contenido_arbol(instalada), (std::vector<std::string>{"velto_rivel", "velto_tabro/", "velto_tabro/x/"}));

    r = copiar_archivo_completo(origen.parent_path(), instalada / "velto_dossa");
    ASSERT_FALSE(r);
    // Unlike the tree copy, a single-file copy does not create the missing parent folder.
    r = copiar_archivo_completo(origen, instalada / "falta" / "velto_dossa");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No existe el archivo o la carpeta (No such file or directory, os error 2)");
    EXPECT_FALSE(fs::exists(instalada / "velto_dossa"));
}

// Whatever stands under the name (a file, a link, even a dangling one, a folder) stays, and
// no temporary file is left behind.
TEST(Instalacion, CopiaNuevaNuncaReemplaza) {
    const fs::path origen = carpeta_nueva() / "plantilla.csv";
    escribir_archivo(origen, "a,b\n1,2\n");
    const fs::path destino = carpeta_nueva();
    escribir_archivo(destino / "archivo.csv", "mio");
    fs::create_symlink(destino / "archivo.csv", destino / "enlace.csv");
    fs::create_symlink(destino / "no_existe", destino / "colgante.csv");
    fs::create_directories(destino / "carpeta.csv");
    // A taken name is a successful result holding false, so callers must test both the result and
    // its value. Only a real failure, such as the missing folder at the end, gives an error.
    for (const char* nombre : {"archivo.csv", "enlace.csv", "colgante.csv", "carpeta.csv"}) {
        auto r = copiar_archivo_nuevo(origen, destino / nombre);
        ASSERT_TRUE(r) << nombre << ": " << r.error();
        EXPECT_FALSE(*r) << nombre;
    }
    EXPECT_EQ(leer_archivo(destino / "archivo.csv"), "mio");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(destino / "no_existe"));
    auto r = copiar_archivo_nuevo(origen, destino / "nueva.csv");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(leer_archivo(destino / "nueva.csv"), "a,b\n1,2\n");
    std::vector<std::string> nombres;
    // Directory iteration has no defined order, hence the sort before comparing.
    for (const auto& e : fs::directory_iterator(destino)) nombres.push_back(e.path().filename().string());
    std::sort(nombres.begin(), nombres.end());
    EXPECT_EQ(nombres, (std::vector<std::string>{"archivo.csv", "carpeta.csv", "colgante.csv", "enlace.csv",
                                                 "nueva.csv"}));
    EXPECT_TRUE(fs::is_symlink(destino / "enlace.csv"));
    r = copiar_archivo_nuevo(origen, destino / "falta" / "x.csv");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No existe el archivo o la carpeta (No such file or directory, os error 2)");
}

TEST(Instalacion, RegistroDeOrigen) {
    const fs::path instalada = carpeta_nueva();
    const fs::path paquete = carpeta_nueva() / "Paquete \"Velto\" \\ 2026";
    fs::create_directories(paquete);
    ASSERT_TRUE(escribir_origen_paquete(instalada, paquete));
    const std::string texto = leer_archivo(instalada / "origen_paquete.json");
    std::string escapado = paquete.string();
    // Puts a backslash before each quote or backslash. The step of 2 passes over the inserted
    // backslash and the character it escapes; with less, the search would find its own insertion
    // and never end. In `a"b` the quote is at 1, the text becomes `a\"b` and the search resumes at
    // 3, on the `b`.
    for (std::size_t p = 0; (p = escapado.find_first_of("\"\\", p)) != std::string::npos; p += 2) escapado.insert(p, "\\");
    EXPECT_EQ(texto, "{\n  \"dir_origen\": \"" + escapado + "\"\n}");
    EXPECT_TRUE(::prueba::json_valido_para_python(instalada / "origen_paquete.json"));
    EXPECT_EQ(leer_origen_paquete(instalada), paquete);

    struct Caso {
        std::string_view nombre;
        std::string registro;
        bool leido;
    };
    const std::string dir = paquete.string();
    // The path is trimmed after the JSON is decoded: the first record ends in the escape `\t`,
    // which becomes a tab and is dropped. A record must also name a folder that exists, and one
    // with a repeated key or text after its closing brace is refused as a whole.
    const Caso casos[] = {
        {"con blancos y otras claves", "  {\"otra\": 1, \"dir_origen\": \"  " + escapado + "\\t\"}\n\n", true},
        {"solo blancos", "{\"dir_origen\": \"   \"}", false},
        {"carpeta que no existe", "{\"dir_origen\": \"/no/existe/h7\"}", false},
        {"texto tras la llave", "{\"dir_origen\": \"" + escapado + "\"} x", false},
        {"sin dir_origen", "{\"origen\": \"" + escapado + "\"}", false},
        {"no es texto", "{\"dir_origen\": 5}", false},
        {"clave repetida", "{\"dir_origen\": \"" + escapado + "\", \"dir_origen\": \"" + escapado + "\"}", false},
        // Records read from arrays of values too, as every suite document.
        {"lista", "[\"" + escapado + "\"]", true},
        {"vacio", "", false},
    };
    for (const auto& c : casos) {
        escribir_archivo(instalada / "origen_paquete.json", c.registro);
        // A bad record gives no reason, just nullopt, the same answer as for a folder with no
        // record at all.
        EXPECT_EQ(leer_origen_paquete(instalada), c.leido ? std::optional<fs::path>(paquete) : std::nullopt) << c.nombre;
    }
    EXPECT_EQ(leer_origen_paquete(carpeta_nueva()), std::nullopt);
}

}  // namespace
}  // namespace velto
