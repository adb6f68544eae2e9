// The table of file kinds: each extension's reader in every program, extensions in any case
// and ones no program reads, and the open dialogs' filters against what their program reads.
#include "tabro_core/tipos_archivo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace tabro;

namespace {

constexpr ProgramaDatos kProgramas[] = {
    ProgramaDatos::Tabro, ProgramaDatos::Vanta, ProgramaDatos::Rivel, ProgramaDatos::Dossa, ProgramaDatos::Sulko,
    ProgramaDatos::Planca, ProgramaDatos::Cotra, ProgramaDatos::Ferzo, ProgramaDatos::MiembroZip,
};

// One letter per reader, '-' for none.
char letra(std::optional<LectorArchivo> lector) {
    if (!lector) return '-';
    switch (*lector) {
        case LectorArchivo::Delimitado: return 'd';
        case LectorArchivo::Libro: return 'l';
        case LectorArchivo::Proyecto: return 'p';
        case LectorArchivo::Json: return 'j';
        case LectorArchivo::JsonLineas: return 'n';
        case LectorArchivo::Xml: return 'x';
        case LectorArchivo::Pdf: return 'f';
        case LectorArchivo::Zip: return 'z';
    }
    return '?';
}

// What each program reads the file as, in the order of kProgramas.
std::string lectores(const std::filesystem::path& ruta) {
    std::string r;
    for (ProgramaDatos p : kProgramas) r += letra(lector_de_archivo(ruta, p));
    return r;
}

}  // namespace

TEST(TiposArchivo, LectorDeCadaProgramaPorExtension) {
    struct Caso {
        const char* ruta;
        // Tabro, Vanta, Rivel, Dossa, Sulko, Planca, Cotra, Ferzo, inside a ZIP.
        const char* lectores;
        bool tabulador;
    };
    const Caso casos[] = {
        {"a.csv", "ddddddddd", false},
        {"A.TSV", "ddddddddd", true},
        {"notas.txt", "dddddddd-", false},
        {"Ventas.XLSX", "lllllllll", false},
        {"a.xlsm", "llllllll-", false},
        {"a.XlsB", "lllll-ll-", false},
        {"a.xls", "llllllll-", false},
        {"a.Ods", "llllllll-", false},
        {"p.VTBR", "ppppppppp", false},
        {"d.json", "----j--jj", false},
        {"d.JSONL", "----n--nn", false},
        {"d.ndjson", "-------nn", false},
        {"r.Xml", "-------xx", false},
        {"doc.PDF", "-------ff", false},
        {"a.ZIP", "-------z-", false},
        {"ventas.csv.xlsx", "lllllllll", false},
        {"/datos/carpeta.xlsx/a.tsv", "ddddddddd", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta);
        EXPECT_EQ(lectores(c.ruta), c.lectores);
        const FilaTipoArchivo* tipo = tipo_de_archivo(c.ruta);
        ASSERT_NE(tipo, nullptr);
        EXPECT_EQ(tipo->tabulador, c.tabulador);
        EXPECT_EQ(tipo_de_extension(tipo->extension), tipo);
    }
}

// A name without an extension by the suite's rule, or with one in no row, is read by no
// program as a kind of its own.
TEST(TiposArchivo, ExtensionesQueNingunoLee) {
    for (const char* ruta : {"sin_extension", ".xlsx", "ventas.", "ventas.xlsxx", "ventas.dat", "ventas.c\xF3v",
                             "/datos/carpeta.xlsx/sin_extension", "a.png", "t.vdsh", "x.csv.bak"}) {
        SCOPED_TRACE(ruta);
        EXPECT_EQ(tipo_de_archivo(ruta), nullptr);
        EXPECT_EQ(lectores(ruta), "---------");
    }
    EXPECT_EQ(tipo_de_extension(""), nullptr);
    EXPECT_EQ(tipo_de_extension("c\xF3v"), nullptr);
    EXPECT_EQ(tipo_de_extension(" csv"), nullptr);
}

TEST(TiposArchivo, CadaExtensionUnaVezYLeidaPorAlguien) {
    std::set<std::string_view> vistas;
    for (const FilaTipoArchivo& t : tabla_tipos_archivo()) {
        SCOPED_TRACE(t.extension);
        EXPECT_TRUE(vistas.insert(t.extension).second);
        EXPECT_FALSE(t.extension.empty());
        for (char c : t.extension) EXPECT_FALSE(c >= 'A' && c <= 'Z');
        EXPECT_NE(t.programas, 0);
        EXPECT_EQ(tipo_de_extension(t.extension), &t);
    }
}

// Every extension a dialog's filters list is one its program reads, or one of the program's
// own documents; a dialog that links a table to the one open offers no project, which a
// link does not read.
TEST(TiposArchivo, FiltrosDeLosDialogosOfrecenLoQueSuProgramaLee) {
    struct Propios {
        ProgramaDatos programa;
        std::set<std::string> extensiones;
    };
    const Propios propios[] = {
        {ProgramaDatos::Vanta, {"vdsh"}},
        {ProgramaDatos::Rivel, {"vrvl", "vrcp"}},
        {ProgramaDatos::Dossa, {"vdss"}},
        {ProgramaDatos::Sulko, {"vslk", "sql"}},
        {ProgramaDatos::Planca, {"vplc"}},
        {ProgramaDatos::Ferzo, {"vfrz", "png", "jpg", "jpeg", "bmp", "tif", "tiff"}},
    };
    const auto es_propio = [&](ProgramaDatos p, const std::string& ext) {
        return std::any_of(std::begin(propios), std::end(propios),
                           [&](const Propios& x) { return x.programa == p && x.extensiones.contains(ext); });
    };
    const std::set<DialogoDatos> enlaces = {DialogoDatos::TabroEnlazar, DialogoDatos::RivelEnlazar};
    for (DialogoDatos d : kDialogosDatos) {
        SCOPED_TRACE(static_cast<int>(d));
        const ProgramaDatos programa = programa_del_dialogo(d);
        const auto filtros = filtros_dialogo(d);
        ASSERT_FALSE(filtros.empty());
        for (const FiltroTipos& f : filtros) {
            SCOPED_TRACE(f.nombre);
            EXPECT_FALSE(f.nombre.empty());
            EXPECT_FALSE(f.extensiones.empty());
            std::set<std::string> en_filtro;
            for (const std::string& ext : f.extensiones) {
                SCOPED_TRACE(ext);
                EXPECT_TRUE(en_filtro.insert(ext).second) << "repetida";
                const auto lector = lector_de_extension(ext, programa);
                EXPECT_TRUE(lector || es_propio(programa, ext));
                if (enlaces.contains(d)) {
                    EXPECT_NE(lector, LectorArchivo::Proyecto);
                }
            }
        }
    }
}
