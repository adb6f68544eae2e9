/*
 * Checks how a help topic, given as a word or a document identifier, becomes an index into the
 * library. Known topics lead to a target document, and other text is searched for in fields such
 * as the description, but not in the body. An index holds just for the list it was looked up in,
 * since manuals found in docs change the order.
 */
#include "marvo_ui/visor_docs.hpp"

#include "carpeta_temporal.hpp"

#include <gtest/gtest.h>

namespace marvo {
namespace {

namespace fs = std::filesystem;

// The empty candidate list keeps any installed docs folder out, so the expected identifiers do not
// depend on the machine. The list is built once, on first use.
const std::vector<DocumentoAyuda>& biblioteca_incluida() {
    static const auto b = cargar_biblioteca_documentos(std::vector<fs::path>{});
    return b;
}

TEST(TemasAyuda, TablaDeTemasYBusquedaEnLaBibliotecaIncluida) {
    const auto& b = biblioteca_incluida();
    struct Caso {
        std::string_view tema;
        std::optional<std::string_view> id;
    };
    // Spaces around the topic and letter case do not matter, and a topic that is blank after
    // trimming finds nothing.
    const Caso casos[] = {
        {" Tabro ", "doc_embebido_02_Manual_Velto_Tabro.md"},
        {"vanta", "guia_pareto_y_rutas"},
        {"guia_que_app_usar", "guia_que_app_usar"},
        {"changelog", "doc_changelog_suite"},
        {"marvo", "doc_embebido_05_Manual_Velto_Marvo_y_Plantillas.md"},
        {"PLANTILLAS", "doc_embebido_05_Manual_Velto_Marvo_y_Plantillas.md"},
        {"ocr", "doc_embebido_06_Manual_Velto_Ferzo_y_OCR.md"},
        {"sql", "doc_embebido_07_Manual_Velto_Sulko.md"},
        {"dossa", "doc_embebido_03_Manual_Velto_Rivel_Vanta_y_Dossa.md"},
        {"cotra", "doc_embebido_08_Manual_Velto_Planca_y_Cotra.md"},
        {"baja_rotacion", "guia_margen_y_baja_rotacion"},
        {"inicio", "doc_embebido_01_Manual_General_e_Inicio_Rapido.md"},
        {"historial oficial", "doc_changelog_suite"},  // a description
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"zzzz", std::nullopt},
        {"aplanado", std::nullopt},  // only in a manual's body
    };
    for (const Caso& c : casos) {
        const auto i = buscar_documento_por_tema(b, c.tema);
        if (!c.id) {
            // The identifier is read only when an index came back, so the failure message cannot
            // dereference an empty optional.
            EXPECT_FALSE(i) << c.tema << " -> " << (i ? b[*i].id : "");
            continue;
        }
        ASSERT_TRUE(i) << c.tema;
        EXPECT_EQ(b[*i].id, *c.id) << c.tema;
    }
    EXPECT_EQ(buscar_documento_por_tema(b, "vanta"), 1u);
    EXPECT_EQ(buscar_documento_por_tema(b, "guia_que_app_usar"), 0u);
    EXPECT_FALSE(buscar_documento_por_tema({}, "tabro"));
}

TEST(TemasAyuda, ElManualDeDocsOElIncluido) {
    ::prueba::CarpetaPrueba c("temas");
    c.escribir("docs/02_Manual_Velto_Tabro.md", "# Tabro instalado");
    c.escribir("docs/01_Manual_General_e_Inicio_Rapido.md", "# General");
    const auto b = cargar_biblioteca_documentos(std::vector<fs::path>{c.ruta()});
    const auto tabro = buscar_documento_por_tema(b, "Tabro");
    ASSERT_TRUE(tabro);
    // A manual read from docs has an identifier made from its full path, so the topic has to reach
    // it by its file name.
    EXPECT_EQ(b[*tabro].ruta, c / "docs/02_Manual_Velto_Tabro.md");
    const auto marvo = buscar_documento_por_tema(b, "marvo");
    ASSERT_TRUE(marvo);
    EXPECT_EQ(b[*marvo].id, "doc_embebido_05_Manual_Velto_Marvo_y_Plantillas.md");
}

// A target no document names falls back to the text search of the topic itself.
TEST(TemasAyuda, SinDestinoBuscaElTema) {
    std::vector<DocumentoAyuda> b(2);
    b[0] = {"a", "Primero", "", "x", "", std::nullopt, CategoriaDocumento::Guias, {}, {}};
    b[1] = {"b", "Sobre Pareto", "", "x", "", std::nullopt, CategoriaDocumento::Guias, {}, {}};
    EXPECT_EQ(buscar_documento_por_tema(b, "pareto"), 1u);
    // The topic's target is tried before the text search, so document 0 now wins although document
    // 1 still has the word in its title.
    b[0].ruta = "/x/guia_pareto_y_rutas.md";
    EXPECT_EQ(buscar_documento_por_tema(b, "pareto"), 0u);  // found by its path
}

}  // namespace
}  // namespace marvo
