#include "marvo_ui/vistas/visor.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clics_prueba.hpp"
#include "plataforma_prueba.hpp"
#include "vistas_prueba.hpp"

namespace marvo {
namespace {

using T = TipoElementoDoc;
using Filas = std::vector<std::vector<std::string>>;

ElementoDoc el(T tipo, std::string texto = {}, Filas filas = {}, int bloque = 0) {
    return ElementoDoc{tipo, std::move(texto), std::move(filas), bloque};
}

TEST(Visor, LineasYSusElementos) {
    struct Caso {
        std::string_view nombre;
        std::string_view cuerpo;
        std::vector<ElementoDoc> esperado;
    };
    const Caso casos[] = {
        {"valla sin cerrar", "```\n  uno\ndos", {el(T::Codigo, "  uno\ndos", {}, 1)}},
        {"valla con lenguaje", "```python\nx = 1\n```\ndespués",
         {el(T::Codigo, "x = 1", {}, 1), el(T::Parrafo, "después")}},
        {"separador con dos puntos", "| a | b |\n|:---:|---:|\n| 1 | 2 |",
         {el(T::Tabla, {}, {{"a", "b"}, {"1", "2"}}, 1)}},
        {"tuberías sin guiones", "| a | b |\n| 1 | 2 |", {el(T::Parrafo, "| a | b |"), el(T::Parrafo, "| 1 | 2 |")}},
        {"cabecera en negrita y acentos graves", "| **Campo** | `tipo` |\n|---|---|",
         {el(T::Tabla, {}, {{"Campo", "tipo"}}, 1)}},
        {"filas cortas y ||x|", "| a | b | c |\n|---|---|---|\n| 1 |\n||x|",
         {el(T::Tabla, {}, {{"a", "b", "c"}, {"1"}, {"x"}}, 1)}},
        {"#### x", "#### x", {el(T::Parrafo, "#### x")}},
        {"#x", "#x", {el(T::Parrafo, "#x")}},
        {"títulos", "# Uno\n## Dos\n### Tres", {el(T::Titulo1, "Uno"), el(T::Titulo2, "Dos"), el(T::Titulo3, "Tres")}},
        {"----", "----", {el(T::Parrafo, "----")}},
        {"---", "  ---  ", {el(T::Regla)}},
        {"viñeta sangrada", "    - hijo\n* otra", {el(T::Vineta, "hijo"), el(T::Vineta, "otra")}},
        {"negrita y acentos graves quitados", "**Nota:** usa `SUMA` y *cursiva*_",
         {el(T::Parrafo, "Nota: usa SUMA y *cursiva*_")}},
        {"cita y marcadores solos", "> cita\n>\n#", {el(T::Cita, "cita"), el(T::Parrafo, ">"), el(T::Parrafo, "#")}},
        {"en blanco y CRLF", "a\r\n\r\nb", {el(T::Parrafo, "a"), el(T::Espacio), el(T::Parrafo, "b")}},
        {"numerada", "1. Paso", {el(T::Parrafo, "1. Paso")}},
        {"formato", "%s%n {}", {el(T::Parrafo, "%s%n {}")}},
        {"vacío", "", {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(clasificar_markdown(c.cuerpo), c.esperado) << c.nombre;
}

TEST(Visor, BloquesNumeradosEnOrden) {
    const auto e = clasificar_markdown("| a |\n|---|\n\n```\nx\n```\n```\ny\n```");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].tipo, T::Tabla);
    EXPECT_EQ(e[0].bloque, 1);
    EXPECT_EQ(e[2].bloque, 2);
    EXPECT_EQ(e[3].bloque, 3);
}

TEST(Visor, MarcasYFilas) {
    EXPECT_EQ(quitar_marcas_en_linea("***a** `b` _c_ [d](e)"), "*a b _c_ [d](e)");
    EXPECT_EQ(dividir_fila_tabla("|| a |  | **b** |||"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(dividir_fila_tabla("|"), (std::vector<std::string>{""}));
}

TEST(Visor, LineasLegales) {
    struct Caso {
        std::string_view linea;
        T tipo;
    };
    const Caso casos[] = {
        {"1.1 Objeto", T::LegalClausula}, {"  3. Uso", T::LegalClausula}, {"Art 2", T::LegalTexto},
        {"7", T::LegalTexto},            {"====", T::LegalSeparador},    {"", T::LegalTexto},
        {"2 términos, v1.0", T::LegalClausula},
    };
    for (const Caso& c : casos) {
        const auto e = clasificar_legal(c.linea);
        ASSERT_EQ(e.size(), c.linea.empty() ? 0u : 1u) << c.linea;
        if (!e.empty()) {
            EXPECT_EQ(e[0].tipo, c.tipo) << c.linea;
            EXPECT_EQ(e[0].texto, c.linea);
        }
    }
    const auto dos = clasificar_legal("a\n\nb");
    ASSERT_EQ(dos.size(), 3u);
    EXPECT_EQ(dos[1].texto, "");
}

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
    if (scroll) ImGui::SetNextWindowScroll(ImVec2(0.0f, *scroll));
    ImGui::BeginChild("cuerpo_documento", ImVec2(700.0f, alto), false);
    dibujar_visor_documentos(estado, d, prueba::paleta(), velto::rgb(0x7C6AF0));
    ImGui::EndChild();
}

TEST(Visor, ManualLargoDibujaSoloLoVisibleYSeClasificaUnaVez) {
    std::string cuerpo = "# Manual\n";
    for (int i = 0; i < 20000; ++i) cuerpo += fmt::format("Línea {} del manual con **negrita**\n", i);
    const DocumentoAyuda d = documento(cuerpo);
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 400.0f); });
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
    velto::ArnesImGui arnes(ImVec2(1280.0f, 2400.0f));
    EstadoVisorDocs estado;
    const std::string log = prueba::textos_cuadro(arnes, [&] { en_area(estado, d, 2300.0f); });
    EXPECT_NE(log.find("fila_60;valor"), std::string::npos);
    EXPECT_EQ(log.find("fila_61;"), std::string::npos);
    EXPECT_NE(log.find("Formato listo para Velto Tabro"), std::string::npos);
}

TEST(Visor, CopiarPoneElBloqueEnElPortapapeles) {
    velto::ArnesImGui arnes;
    EstadoVisorDocs estado;
    const std::string bloque = "  SELECT *\n  FROM t;  ";
    const DocumentoAyuda d = documento("Antes\n```sql\n" + bloque + "\n```\nDespués");
    const auto ui = [&] { velto::en_ventana_completa([&] { en_area(estado, d, 500.0f); }); };
    velto::prueba::Clicador clic(arnes, ui, velto::prueba::Barrido{4.0f, 2.0f, 8.0f, 5.0f});
    clic.cuadro();
    ImGuiWindow* area = velto::prueba::ventana_llamada("cuerpo_documento");
    ASSERT_NE(area, nullptr);
    const ImGuiID id = velto::prueba::id_en(area, "Copiar", {"visor_documentos", "doc_cod1"});
    ASSERT_TRUE(clic.pulsar("cuerpo_documento", id));
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), bloque);
}

}  // namespace
}  // namespace marvo
