/*
 * Draws help documents with the viewer in a test harness and checks the result, either in the text
 * logged during a frame or in what the viewer leaves in its state and windows. The tests build a
 * document with documento and draw it through en_area. One EstadoVisorDocs is passed to successive
 * frames because it holds the parsed elements, their heights and the table column widths. Scroll
 * ranges are read after a second frame, since ImGui works them out from the content measured in
 * the one before.
 */
#include "ui/visor.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clics_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "vistas_prueba.hpp"

namespace marvo {
namespace {

using T = TipoElementoDoc;

// The id and title are the same for whatever is built here, so when a test swaps documents in one
// state, the viewer cannot tell them apart by those two fields.
DocumentoAyuda documento(std::string contenido, CategoriaDocumento categoria = CategoriaDocumento::Manuales) {
    DocumentoAyuda d;
    d.id = "manual";
    d.titulo = "Manual";
    d.contenido = std::move(contenido);
    d.categoria = categoria;
    return d;
}

// The viewer inside a scroll area of the given height, as the application draws it.
void en_area(EstadoVisorDocs& estado, const DocumentoAyuda& d, float alto, std::optional<float> scroll = {}) {
    // This applies to the next window begun, so it has to come before BeginChild. Without a value
    // the child keeps the position it had in the previous frame.
    if (scroll) ImGui::SetNextWindowScroll(ImVec2(0.0f, *scroll));
    ImGui::BeginChild("cuerpo_documento", ImVec2(700.0f, alto), false);
    dibujar_visor_documentos(estado, d, prueba::paleta(), velto::rgb(0x7C6AF0));
    ImGui::EndChild();
}

// One heading and 20,000 lines give 20,001 elements, far more than fit in 400 units of height. The
// bound of 60 drawn elements therefore fails if the viewer goes through the whole text instead of
// the part in view.
TEST(Visor, ManualLargoDibujaSoloLoVisibleYSeClasificaUnaVez) {
    std::string cuerpo = "# Manual\n";
    for (int i = 0; i < 20000; ++i) cuerpo += fmt::format("Línea {} del manual con **negrita**\n", i);
    const DocumentoAyuda d = documento(cuerpo);
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
    // The address of the elements is kept to compare after the next frame: classifying the text
    // again would normally put them in new storage, even with equal contents.
    const ElementoDoc* primero = estado.elementos.data();
    ASSERT_EQ(estado.elementos.size(), 20001u);
    EXPECT_LT(estado.dibujados, 60u);
    EXPECT_NE(log.find("Línea 3 del manual con negrita"), std::string::npos);
    EXPECT_EQ(log.find("Línea 1000 del"), std::string::npos);

    // Scrolled to the middle: the lines there, nothing from the start, the same elements.
    float alto_total = 0.0f;
    for (float a : estado.alturas) alto_total += a;
    log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f, alto_total / 2.0f); });
    EXPECT_EQ(estado.elementos.data(), primero);
    EXPECT_LT(estado.dibujados, 60u);
    EXPECT_EQ(log.find("Línea 3 del"), std::string::npos);
    EXPECT_NE(log.find("Línea 100"), std::string::npos);

    // Another document is classified anew.
    const DocumentoAyuda otro = documento("## Otro\n");
    prueba::textos_cuadro(arnes, [&] { en_area(estado, otro, 400.0f); });
    ASSERT_EQ(estado.elementos.size(), 1u);
    EXPECT_EQ(estado.elementos[0].tipo, T::Titulo2);
}

// Documents may hold percent signs. If the viewer passed their text as a printf format, %s and %n
// would use arguments that do not exist, so the text has to be found in the log unchanged.
TEST(Visor, TextosComoSeEscribieron) {
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    const DocumentoAyuda d = documento("Valor %s%n y %d\n> cita %x");
    const std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
    EXPECT_NE(log.find("Valor %s%n y %d"), std::string::npos);
    EXPECT_NE(log.find("cita %x"), std::string::npos);
}

TEST(Visor, TextoLegalEnUnaTarjeta) {
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    const DocumentoAyuda d = documento("LICENCIA\n====\n1.1 Objeto\nTexto %s", CategoriaDocumento::Legales);
    const std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
    for (const char* t : {"LICENCIA", "1.1 Objeto", "Texto %s"}) EXPECT_NE(log.find(t), std::string::npos) << t;
    // An empty legal text still draws its card.
    const DocumentoAyuda vacio = documento("", CategoriaDocumento::Legales);
    // The state still holds the first text's elements at this point, so the check for an empty
    // list also shows that they are dropped.
    prueba::textos_cuadro(arnes, [&] { en_area(estado, vacio, 400.0f); });
    EXPECT_TRUE(estado.elementos.empty());
    EXPECT_TRUE(prueba::hay_color(arnes.datos_dibujo(), prueba::paleta().fondo_tarjeta.u32()));
}

TEST(Visor, EjemploDeDoscientasLineasMuestraSesenta) {
    const auto carpeta = velto::prueba::carpeta_nueva();
    std::string texto;
    for (int i = 1; i <= 200; ++i) texto += fmt::format("fila_{};valor\n", i);
    velto::prueba::escribir_archivo(carpeta / "ventas.csv", texto);
    DocumentoAyuda d = documento(vista_previa_ejemplo(carpeta / "ventas.csv"), CategoriaDocumento::Ejemplos);
    d.ruta = carpeta / "ventas.csv";
    d.programa_sugerido = ProgramaSugerido{"velto_tabro", velto::TipoModuloSuite::Tabro};
    // The display and the area are made tall enough for far more than 60 lines. In a short area,
    // row 61 could be missing just because it was out of view, and the check would prove nothing.
    velto::ArnesImGui arnes(ImVec2(1280.0f, 2400.0f));
    EstadoVisorDocs estado;
    const std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 2300.0f); });
    EXPECT_NE(log.find("fila_60;valor"), std::string::npos);
    EXPECT_EQ(log.find("fila_61;"), std::string::npos);
    EXPECT_NE(log.find("Formato listo para Velto Tabro"), std::string::npos);
}

// Code blocks and example previews scroll sideways instead of wrapping.
TEST(Visor, LineasLargasSeDesplazanDeLado) {
    // With 400 letters and no spaces the line is much wider than the 700 units of the area.
    const std::string larga(400, 'x');
    DocumentoAyuda manual = documento("```\n" + larga + "\n```");
    DocumentoAyuda ejemplo = documento(larga + "\nfin", CategoriaDocumento::Ejemplos);
    for (const auto& [d, hija] : {std::pair{&manual, "doc_cod1"}, std::pair{&ejemplo, "vista_previa_ejemplo"}}) {
        velto::ArnesImGui arnes;
        EstadoVisorDocs estado;
        prueba::textos_cuadro(arnes, [&] { en_area(estado, *d, 400.0f); });
        // The first frame measures the content and the second turns it into ScrollMax, which is
        // read below.
        prueba::textos_cuadro(arnes, [&] { en_area(estado, *d, 400.0f); });
        const ImGuiWindow* w = velto::prueba::ventana_llamada(hija);
        ASSERT_NE(w, nullptr) << hija;
        EXPECT_GT(w->ScrollMax.x, 1000.0f) << hija;
        // A low height shows that the line stayed whole: wrapped, 400 characters would take
        // several rows and make the child taller.
        EXPECT_LT(w->Size.y, 80.0f) << hija;
    }
}

// A table of a document may have any number of columns: every one is laid out and reached
// by scrolling sideways, and only the cells in view are drawn.
TEST(Visor, TablasDeCualquierAncho) {
    for (const int columnas : {65, 200, 1000}) {
        std::string encabezado = "|", separador = "|", fila = "|";
        for (int c = 0; c < columnas; ++c) {
            encabezado += fmt::format(" col{} |", c);
            separador += " --- |";
            fila += fmt::format(" v{} |", c);
        }
        const DocumentoAyuda d = documento("# Tabla\n" + encabezado + "\n" + separador + "\n" + fila + "\n" + fila);
        velto::ArnesImGui arnes;
        EstadoVisorDocs estado;
        prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
        prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
        ImGuiWindow* w = velto::prueba::ventana_llamada("doc_tbl_scroll1");
        ASSERT_NE(w, nullptr) << columnas;
        EXPECT_GT(w->ScrollMax.x, 1000.0f) << columnas;
        const std::vector<float>& anchos = estado.anchos_tablas.at(1);
        ASSERT_EQ(anchos.size(), static_cast<std::size_t>(columnas));
        float total = 0.0f;
        // A column takes its stored width plus 14 units, so 65 columns add 910 units to the sum of
        // their widths. The scrollable content must match this total, or the last columns could
        // not be reached.
        for (const float a : anchos) total += a + 14.0f;
        EXPECT_NEAR(w->ContentSize.x, total, 1.0f) << columnas;
        // The grid's far end, scrolled to: a screen's worth of cells drawn, not the row.
        ImGui::SetScrollX(w, w->ScrollMax.x);
        prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
        // A glyph takes four vertices. Columns 100 to 999 have 14 glyphs over the three rows, such
        // as "col100", "v100" and "v100", so drawing them all would need about 50,400 vertices for
        // text alone.
        EXPECT_LT(w->DrawList->VtxBuffer.Size, 8000) << columnas;
    }
}

TEST(Visor, CopiarPoneElBloqueEnElPortapapeles) {
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    // The spaces at both ends and the inner line break are there to show that the block is copied
    // exactly, without trimming.
    const std::string bloque = "  SELECT *\n  FROM t;  ";
    const DocumentoAyuda d = documento("Antes\n```sql\n" + bloque + "\n```\nDespués");
    const auto ui = [&] { velto::en_ventana_completa([&] { en_area(estado, d, 500.0f); }); };
    velto::prueba::Clicador clic(arnes, ui, velto::prueba::Barrido{4.0f, 2.0f, 8.0f, 5.0f});
    // A frame has to be drawn before the lookup below, because ImGui creates the window the first
    // time it is begun.
    clic.cuadro();
    ImGuiWindow* area = velto::prueba::ventana_llamada("cuerpo_documento");
    ASSERT_NE(area, nullptr);
    // The button's id depends on the ids pushed around it, so the path must list them from the
    // outside in, as the viewer pushes them.
    const ImGuiID id = velto::prueba::id_en(area, "Copiar", {"visor_documentos", "doc_cod1"});
    ASSERT_TRUE(clic.pulsar("cuerpo_documento", id));
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), bloque);
}

}  // namespace
}  // namespace marvo
