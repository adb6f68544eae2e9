// The folder batches: listing with its filter, order, sub-folders and link cycles; proposed
// names; the rename preview and its conflicts judged by file identity; the batch rename that
// never replaces; and the consolidation of a folder's tables.
#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/archivo.hpp"

#include "carpeta_temporal.hpp"
#include "ordenes_prueba.hpp"
#include "ver_tabla.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ferzo {
namespace {

using prueba::Lineas;
using prueba::ver;
namespace fs = std::filesystem;
using Textos = std::vector<std::string>;

TEST(NombresPropuestos, Reglas) {
    OpcionesRenombrado def;
    OpcionesRenombrado minus;
    minus.minusculas = true;
    OpcionesRenombrado sin_nada{false, false, false, "", ""};
    OpcionesRenombrado con_bordes;
    con_bordes.prefijo = " ../2024 ";
    con_bordes.sufijo = "_v1/ ";
    struct Caso {
        std::string actual;
        const OpcionesRenombrado* opciones;
        std::string propuesto;
    };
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

class Carpetas : public testing::Test {
protected:
    fs::path archivo(std::string_view nombre, std::string_view contenido = "x") {
        const fs::path ruta = carpeta_ / nombre;
        fs::create_directories(ruta.parent_path());
        ::prueba::escribir_archivo(ruta, contenido);
        return ruta;
    }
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
    archivo("c.txt", "12345");
    struct Caso {
        std::string nombre;
        bool subcarpetas;
        Textos filtro;
        Textos esperado;
    };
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
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(nombres(*r), c.esperado);
    }
    // The byte order is the order `LC_ALL=C sort` gives the names.
    const auto todos = listar_archivos_carpeta(carpeta_.ruta(), false, {});
    ASSERT_TRUE(todos);
    std::string lista;
    for (const auto& a : *todos) lista += a.nombre + "\n";
    ::prueba::OpcionesOrden c_locale;
    c_locale.entorno = {"LC_ALL=C"};
    c_locale.entrada = carpeta_.escribir("nombres.txt", lista);
    EXPECT_EQ(::prueba::ejecutar({"sort"}, c_locale).texto, lista);
    fs::remove(carpeta_ / "nombres.txt");

    const auto r = listar_archivos_carpeta(carpeta_.ruta(), false, {"txt"});
    EXPECT_EQ(r->back().tamano_bytes, 5U);
    EXPECT_EQ(r->back().ruta, carpeta_ / "c.txt");

    EXPECT_EQ(listar_archivos_carpeta(carpeta_ / "a.txt", false, {}).error(),
              "La ruta '" + (carpeta_ / "a.txt").string() + "' no es una carpeta válida.");
    if (geteuid() != 0) {  // root reads any folder
        fs::permissions(carpeta_ / "sub" / "y", fs::perms::none);
        const auto sin_permiso = listar_archivos_carpeta(carpeta_.ruta(), true, {});
        fs::permissions(carpeta_ / "sub" / "y", fs::perms::owner_all);
        ASSERT_FALSE(sin_permiso);
        EXPECT_EQ(sin_permiso.error(), "Error leyendo carpeta '" + (carpeta_ / "sub" / "y").string() +
                                           "': Permission denied (os error 13)");
    }
}

TEST_F(Carpetas, EnlacesSeSiguenSinCiclos) {
    archivo("a.csv");
    archivo("sub/b.csv");
    archivo("otra/c.csv");
    fs::create_directory_symlink("..", carpeta_ / "sub" / "arriba");
    fs::create_directory_symlink(carpeta_ / "otra", carpeta_ / "sub" / "atajo");
    fs::create_symlink(carpeta_ / "a.csv", carpeta_ / "enlace.csv");
    fs::create_symlink(carpeta_ / "no_existe", carpeta_ / "roto.csv");
    const auto r = listar_archivos_carpeta(carpeta_.ruta(), true, {"csv"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(nombres(*r), (Textos{"a.csv:csv", "enlace.csv:csv", "otra/c.csv:csv", "sub/atajo/c.csv:csv", "sub/b.csv:csv"}));
}

TEST_F(Carpetas, PreviaYConflictos) {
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
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    EXPECT_TRUE(fs::exists(carpeta_ / "Reporte_Final.csv"));
    EXPECT_TRUE(fs::exists(carpeta_ / "Informe 1.pdf"));
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "Informe_1.pdf").value(), "x");
}

// A file whose name differs from the target only in letter case is another file here: the
// rename would have destroyed it.
TEST_F(Carpetas, MayusculasNoSonElMismoArchivo) {
    archivo("Informe.pdf", "mayusculas");
    archivo("informe.pdf", "minusculas");
    archivo("DATOS.CSV", "datos");
    OpcionesRenombrado minus;
    minus.minusculas = true;
    const auto p = previsualizar_renombrado(listar_archivos_carpeta(carpeta_.ruta(), false, {}).value(), minus);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[0].nombre_nuevo, "datos.csv");
    EXPECT_FALSE(p[0].conflicto);
    EXPECT_EQ(p[1].nombre_actual, "Informe.pdf");
    EXPECT_TRUE(p[1].conflicto);
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "datos.csv").value(), "datos");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "informe.pdf").value(), "minusculas");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "Informe.pdf").value(), "mayusculas");
}

TEST_F(Carpetas, RenombrarNuncaReemplaza) {
    archivo("a b.txt", "primero");
    archivo("c d.txt", "segundo");
    const auto p = previsualizar_renombrado(listar_archivos_carpeta(carpeta_.ruta(), false, {}).value(), OpcionesRenombrado{});
    ASSERT_FALSE(p[0].conflicto);
    ASSERT_FALSE(p[1].conflicto);
    // Taken after the preview: the batch stops there, the earlier rename stays.
    archivo("c_d.txt", "ajeno");
    const auto r = aplicar_renombrado(p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Error renombrando 'c d.txt' -> 'c_d.txt': File exists (os error 17)");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "a_b.txt").value(), "primero");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "c_d.txt").value(), "ajeno");
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "c d.txt").value(), "segundo");
}

TEST_F(Carpetas, PrefijoNoSaleDeLaCarpeta) {
    archivo("sub/dato.csv", "d");
    OpcionesRenombrado o;
    o.prefijo = "../";
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), true, {}).value();
    const auto p = previsualizar_renombrado(lista, o);
    ASSERT_EQ(p.size(), 1U);
    EXPECT_EQ(p[0].ruta_nueva, carpeta_ / "sub" / ".._dato.csv");
    EXPECT_EQ(aplicar_renombrado(p).value(), 1U);
    EXPECT_EQ(tabro::leer_archivo(carpeta_ / "sub" / ".._dato.csv").value(), "d");
}

TEST_F(Carpetas, Consolidacion) {
    archivo("a.csv", "id,nombre\n1,ana\n2,beto\n");
    archivo("b.json", R"([{"nombre": "carla", "id": 3}])");
    archivo("c.json", "{roto");
    archivo("d.bin", "");
    const auto lista = listar_archivos_carpeta(carpeta_.ruta(), false, {}).value();
    const auto r = consolidar_carpeta(lista, true, OpcionesPdf{});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->tabla.nombre_archivo, "Consolidado_Velto_Ferzo.csv");
    EXPECT_EQ(ver(r->tabla), (Lineas{"Archivo_Origen|id|nombre|", "T:a.csv|N:1|T:ana|", "T:a.csv|N:2|T:beto|",
                                     "T:b.json|N:3|T:carla|"}));
    ASSERT_EQ(r->avisos.size(), 2U);
    EXPECT_TRUE(r->avisos[0].starts_with("c.json: ")) << r->avisos[0];
    EXPECT_EQ(r->avisos[1], "d.bin: Extensión '.bin' no soportada por el Conversor Universal.");

    const auto una = consolidar_carpeta({lista[0], lista[2]}, false, OpcionesPdf{});
    ASSERT_TRUE(una) << una.error();
    EXPECT_EQ(una->tabla.nombre_archivo, "Consolidado_Velto_Ferzo.csv");
    EXPECT_EQ(ver(una->tabla), (Lineas{"id|nombre|", "N:1|T:ana|", "N:2|T:beto|"}));
    EXPECT_EQ(una->avisos.size(), 1U);

    EXPECT_EQ(consolidar_carpeta({}, true, OpcionesPdf{}).error(), "No hay archivos seleccionados para consolidar.");
    EXPECT_EQ(consolidar_carpeta({lista[2]}, true, OpcionesPdf{}).error(),
              "Ninguno de los archivos de la carpeta pudo consolidarse como tabla.");
}

}  // namespace
}  // namespace ferzo
