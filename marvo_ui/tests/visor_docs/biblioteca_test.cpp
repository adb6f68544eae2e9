/*
 * Checks how the help library is assembled from built-in texts and files on disk, then previewed
 * and filtered. The library tests lay out a temporary folder, pass it as a candidate and check the
 * result by index, so they fix the order too: guides, manuals, change log, examples, legal texts.
 * A document added to the built-in set therefore shifts the counts and later indices. The preview
 * tests read single files, and the selection test uses documents built by hand.
 */
#include "marvo_ui/visor_docs.hpp"

#include "carpeta_temporal.hpp"
#include "velto_servicios/version.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace marvo {
namespace {

namespace fs = std::filesystem;
using C = CategoriaDocumento;

std::vector<std::string> ids(const std::vector<DocumentoAyuda>& v) {
    std::vector<std::string> r;
    for (const auto& d : v) r.push_back(d.id);
    return r;
}

TEST(BibliotecaDocumentos, SinNadaInstaladoSonTreceDocumentosIncluidos) {
    ::prueba::CarpetaPrueba vacia("docs");
    // No docs folder or change log is written under either candidate, so the 13 documents are the
    // built-in 4 guides, 8 manuals and change log.
    const std::vector<fs::path> candidatas{vacia.ruta() / "bin", vacia.ruta()};
    const auto b = cargar_biblioteca_documentos(candidatas);
    ASSERT_EQ(b.size(), 13u) << ::testing::PrintToString(ids(b));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].categoria, C::Guias);
        ASSERT_TRUE(b[i].programa_sugerido);
        EXPECT_FALSE(b[i].contenido.empty());
    }
    EXPECT_EQ(b[0].id, "guia_que_app_usar");
    EXPECT_EQ(b[0].ruta, fs::path("guia://que-app-usar"));
    EXPECT_EQ(b[1].programa_sugerido, (ProgramaSugerido{"velto_vanta", velto::TipoModuloSuite::Vanta}));
    EXPECT_EQ(b[3].programa_sugerido->id, "velto_rivel");
    for (std::size_t i = 4; i < 12; ++i) {
        EXPECT_TRUE(b[i].id.starts_with("doc_embebido_")) << b[i].id;
        EXPECT_TRUE(b[i].descripcion.ends_with(" (Incluido)")) << b[i].descripcion;
        EXPECT_EQ(b[i].categoria, C::Manuales);
        EXPECT_FALSE(b[i].programa_sugerido);
    }
    EXPECT_EQ(b[4].id, "doc_embebido_01_Manual_General_e_Inicio_Rapido.md");
    EXPECT_EQ(b[4].titulo, "Manual General e Inicio Rápido — Suite Velto " + std::string(velto::kVersionSuite));
    // The description is the file name without its extension and with spaces for underscores, so
    // it lacks the accents of the title.
    EXPECT_EQ(b[4].descripcion, "01 Manual General e Inicio Rapido (Incluido)");
    EXPECT_EQ(b[4].ruta, fs::path("docs/01_Manual_General_e_Inicio_Rapido.md"));
    EXPECT_EQ(b[8].titulo, "Manual de Velto Marvo, Plantillas y Versiones — Suite Velto " + std::string(velto::kVersionSuite));
    EXPECT_EQ(b[12].id, "doc_changelog_suite");
    EXPECT_EQ(b[12].titulo, "Novedades y Changelog v" + std::string(velto::kVersionSuite));
    EXPECT_EQ(b[12].ruta, fs::path("CHANGELOG.md"));
    EXPECT_EQ(b[12].contenido, texto_incluido("CHANGELOG.md"));
    EXPECT_EQ(cargar_changelog(candidatas), texto_incluido("CHANGELOG.md"));
}

TEST(BibliotecaDocumentos, ManualesDeDocsReemplazanASusGemelos) {
    ::prueba::CarpetaPrueba c("docs");
    // A hash needs a space after it to make a heading, so neither line counts and the title falls
    // back to the file's stem, zz.
    c.escribir("docs/zz.md", "Sin título\n#Pegado\n");
    // The bare hash is passed over, the first real heading beats the later one, and its trailing
    // spaces and CR are cut.
    c.escribir("docs/02_Manual_Velto_Tabro.md", "intro\r\n#\r\n# Mi Tabro  \r\n# Otro\n");
    // The extension is matched in lower case, so this file is left out, as are the .txt file and
    // the directory below.
    c.escribir("docs/Notas.MD", "# Notas");
    // Bytes that are not UTF-8 leave the document in the list with an empty body; its title loses
    // just the last extension.
    c.escribir("docs/a.md.md", "\xFF no es texto");
    c.escribir("docs/leeme.txt", "# no");
    fs::create_directories(c / "docs/sub.md");
    const std::vector<fs::path> candidatas{c.ruta()};
    const auto b = cargar_biblioteca_documentos(candidatas);
    // Four guides, the three accepted files in name order, the seven built-in manuals that have no
    // file of the same name, and the change log: 15 in all.
    ASSERT_EQ(b.size(), 4u + 3u + 7u + 1u) << ::testing::PrintToString(ids(b));
    const fs::path docs = c / "docs";
    EXPECT_EQ(b[4].id, "doc_" + (docs / "02_Manual_Velto_Tabro.md").string());
    EXPECT_EQ(b[4].titulo, "Mi Tabro");
    EXPECT_EQ(b[4].descripcion, "02 Manual Velto Tabro");
    EXPECT_EQ(b[4].ruta, docs / "02_Manual_Velto_Tabro.md");
    EXPECT_EQ(b[5].ruta, docs / "a.md.md");
    EXPECT_EQ(b[5].titulo, "a.md");
    EXPECT_EQ(b[5].contenido, "");
    EXPECT_EQ(b[6].titulo, "zz");
    EXPECT_EQ(b[7].id, "doc_embebido_01_Manual_General_e_Inicio_Rapido.md");
    // The file in docs displaced the built-in manual 02, so 03 follows 01 directly.
    EXPECT_EQ(b[8].id, "doc_embebido_03_Manual_Velto_Rivel_Vanta_y_Dossa.md");
    EXPECT_EQ(b[14].id, "doc_changelog_suite");
}

TEST(BibliotecaDocumentos, LaPrimeraCandidataConDocsGanaAunqueEsteVacia) {
    ::prueba::CarpetaPrueba c("docs");
    // An empty docs folder is enough to end the search, so the manual under dos is not used and
    // the eight built-in ones stay.
    fs::create_directories(c / "uno/docs");
    c.escribir("dos/docs/01_Manual_General_e_Inicio_Rapido.md", "# Otro");
    c.escribir("dos/CHANGELOG.md", "# Cambios propios");
    c.escribir("tres/CHANGELOG.md", "# No");
    const std::vector<fs::path> candidatas{c / "uno", c / "dos", c / "tres"};
    const auto b = cargar_biblioteca_documentos(candidatas);
    ASSERT_EQ(b.size(), 13u);
    EXPECT_TRUE(b[4].id.starts_with("doc_embebido_"));
    // The change log is looked for separately from docs: uno has none, so dos supplies it, ahead
    // of tres.
    EXPECT_EQ(b[12].ruta, c / "dos/CHANGELOG.md");
    EXPECT_EQ(b[12].contenido, "# Cambios propios");
    // An unreadable change log falls back to the built-in one, not to the next candidate.
    c.escribir("dos/CHANGELOG.md", "\xC3(");
    EXPECT_EQ(cargar_changelog(candidatas), texto_incluido("CHANGELOG.md"));
}

TEST(BibliotecaDocumentos, EjemplosYTextosLegales) {
    ::prueba::CarpetaPrueba c("docs");
    std::string csv;
    for (int i = 1; i <= 200; ++i) csv += "fila " + std::to_string(i) + "\r\n";
    c.escribir("ejemplos/ventas.csv", csv);
    // The explicit length keeps the zero bytes, at which a plain C string would end. 0x89 cannot
    // start a UTF-8 character, hence the placeholder text.
    c.escribir("ejemplos/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    c.escribir("ejemplos/tablero.vdsh", "{}\n");
    c.escribir("legal/Aviso_de_Privacidad.txt", "1. Datos\ntexto");
    c.escribir("legal/roto.txt", "\xFE");
    const auto b = cargar_biblioteca_documentos(std::vector<fs::path>{c.ruta()});
    ASSERT_EQ(b.size(), 13u + 3u + 2u);
    const DocumentoAyuda& png = b[13];
    EXPECT_EQ(png.titulo, "logo.png");
    EXPECT_EQ(png.contenido, "(Archivo binario o vista no textual)");
    EXPECT_EQ(png.descripcion, "Ejemplo compatible con Velto Tabro");
    EXPECT_EQ(png.id, "ej_" + (c / "ejemplos/logo.png").string());
    EXPECT_EQ(png.categoria, C::Ejemplos);
    const DocumentoAyuda& tablero = b[14];
    EXPECT_EQ(tablero.descripcion, "Ejemplo compatible con Velto Vanta");
    EXPECT_EQ(tablero.programa_sugerido, (ProgramaSugerido{"velto_vanta", velto::TipoModuloSuite::Vanta}));
    const DocumentoAyuda& ventas = b[15];
    std::string sesenta;
    // Lines are joined by a lone LF with none after the last, so 60 rows hold 59 breaks and the
    // CRs are gone.
    for (int i = 1; i <= 60; ++i) sesenta += (i > 1 ? "\n" : "") + ("fila " + std::to_string(i));
    EXPECT_EQ(ventas.contenido, sesenta);
    EXPECT_EQ(b[16].titulo, "Aviso de Privacidad");
    EXPECT_EQ(b[16].descripcion, "Documento oficial de Vudiv Velto");
    EXPECT_EQ(b[16].contenido, "1. Datos\ntexto");
    EXPECT_EQ(b[16].categoria, C::Legales);
    EXPECT_EQ(b[17].titulo, "roto");
    EXPECT_EQ(b[17].contenido, "");
}

TEST(BibliotecaDocumentos, VistaPreviaDeEjemplo) {
    ::prueba::CarpetaPrueba c("vista");
    struct Caso {
        std::string bytes;
        std::string esperado;
    };
    const std::string no_textual("(Archivo binario o vista no textual)");
    // A final break ends a line without opening another: one break after the letter gives no empty
    // line, two give one. A CR is cut at the end of a line, even of a last line that has no LF.
    const Caso casos[] = {
        {"", ""},
        {"a", "a"},
        {"a\n", "a"},
        {"a\n\n", "a\n"},
        {"a\r\nb\r", "a\nb"},
        {"ñ\nü", "ñ\nü"},
        {"a\n\xC3", no_textual},
        {"a\n\xED\xA0\x80", no_textual},  // a surrogate
        {std::string(61, '\n') + "\xFF", no_textual},  // past the kept lines, still checked
    };
    for (const Caso& k : casos) {
        const auto ruta = c.escribir("e.txt", k.bytes);
        EXPECT_EQ(vista_previa_ejemplo(ruta), k.esperado) << ::testing::PrintToString(k.bytes);
    }
    EXPECT_EQ(vista_previa_ejemplo(c / "falta.txt"), no_textual);
}

// A long example read in pieces: a multi-byte character cut at every possible place of a
// piece's end still reads, and a bad byte far past the kept lines still counts.
TEST(BibliotecaDocumentos, VistaPreviaDeUnEjemploGrandePorPiezas) {
    ::prueba::CarpetaPrueba c("vista");
    // The tail starts 0 to 3 bytes before the 1 MiB mark: with a shift of 1 the mark falls after
    // the first byte of the three-byte €, with 2 after the second.
    for (std::size_t desfase = 0; desfase < 4; ++desfase) {
        std::string texto(std::size_t{1} << 20, 'x');
        texto.resize(texto.size() - desfase);
        texto[10] = '\n';
        for (int i = 0; i < 3000; ++i) texto += "€ñ𝄞\n";
        const auto ruta = c.escribir("g.txt", texto);
        const std::string vista = vista_previa_ejemplo(ruta);
        EXPECT_NE(vista, "(Archivo binario o vista no textual)") << desfase;
        EXPECT_EQ(std::count(vista.begin(), vista.end(), '\n'), 59) << desfase;
        {
            // The enclosing block closes the stream, so the bytes are written out before the
            // preview reads the file. They begin a four-byte character and leave it unfinished.
            std::ofstream f(ruta, std::ios::app | std::ios::binary);
            f << "\xF0\x9D";
        }
        EXPECT_EQ(vista_previa_ejemplo(ruta), "(Archivo binario o vista no textual)") << desfase;
    }
}

TEST(BibliotecaDocumentos, SeleccionesDeLaLista) {
    std::vector<DocumentoAyuda> b(4);
    // The searched words sit in a title, a body and a description, and letter case is ignored, for
    // accented letters too.
    b[0] = {"g", "Guía Ñandú", "d", "x", "cuerpo", std::nullopt, C::Guias, {}, {}};
    b[1] = {"l1", "Aviso", "Documento oficial", "x", "Cláusula PRIVACIDAD", std::nullopt, C::Legales, {}, {}};
    b[2] = {"l2", "Términos", "Documento oficial", "x", "uso", std::nullopt, C::Legales, {}, {}};
    b[3] = {"m", "Manual", "privacidad en la descripción", "x", "", std::nullopt, C::Manuales, {}, {}};
    EXPECT_EQ(seleccionar_documentos(b, kTodasLasCategorias, ""), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(seleccionar_documentos(b, 3, "privacidad"), (std::vector<std::size_t>{1}));
    EXPECT_EQ(seleccionar_documentos(b, kTodasLasCategorias, "privacidad"), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(seleccionar_documentos(b, kTodasLasCategorias, "ñandú"), (std::vector<std::size_t>{0}));
    EXPECT_EQ(seleccionar_documentos(b, 2, ""), (std::vector<std::size_t>{}));
    // Index 9 is past the end of the four documents, so it must be skipped and not read.
    const std::vector<std::size_t> todos{0, 1, 2, 3, 9};
    EXPECT_EQ(documentos_de_categoria(todos, b, C::Legales), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(etiqueta_categoria(C::Ejemplos), "Ejemplos Prácticos");
}

}  // namespace
}  // namespace marvo
