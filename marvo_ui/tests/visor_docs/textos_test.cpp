// The built-in guides, manuals and change log read by pandoc as GitHub Markdown: their
// headings, tables, rules and code blocks stand where the documentation centre expects them.
#include "marvo_ui/visor_docs.hpp"

#include "carpeta_temporal.hpp"
#include "velto_servicios/version.hpp"
#include "visor_docs/textos_incluidos.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace marvo {
namespace {

// Runs pandoc through the shell with its output discarded; status 0 means that it was found and
// ran. The outline test is skipped otherwise.
bool hay_pandoc() { return std::system("pandoc --version >/dev/null 2>&1") == 0; }

// The structure lines of estructura_gfm.py for one text.
std::vector<std::string> estructura(std::string_view texto) {
    ::prueba::CarpetaPrueba c("textos");
    const auto md = c.escribir("t.md", texto);
    const auto salida = c / "estructura.txt";
    // VELTO_TEST_DATA has to be a string literal, since it is joined to its neighbours at compile
    // time. The single quotes keep a path with spaces as one argument.
    const std::string orden = "/usr/bin/python3 '" VELTO_TEST_DATA "/estructura_gfm.py' '" + md.string() + "' > '" +
                              salida.string() + "'";
    // EXPECT is used because ASSERT returns without a value, which a function that returns a
    // vector does not allow. The command is printed on failure so that it can be run by hand.
    EXPECT_EQ(std::system(orden.c_str()), 0) << orden;
    std::istringstream in(::prueba::leer_archivo(salida));
    std::vector<std::string> r;
    // One entry for each output line, in document order, such as TABLA or H2 1. Sintaxis de
    // fórmulas.
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

// A manual's title line: its name and the suite's version.
std::string titulo(std::string_view nombre) {
    // The script marks a first-level heading with H1. With the version taken from the constant, a
    // new release needs no edit to the manual titles below.
    return "H1 " + std::string(nombre) + " — Suite Velto " + std::string(velto::kVersionSuite);
}

struct Esperado {
    std::string_view archivo;
    std::vector<std::string> estructura;
};

// The whole outline of each text, in document order: H1 to H3 for headings, REGLA for a rule,
// TABLA for a table, CODIGO for a code block. A heading edited in a text has to be edited here
// too, and a release adds its entry to the change log's outline. Two tests loop over this table,
// so they do not cover a new text until it is listed.
const std::vector<Esperado>& esperados() {
    static const std::vector<Esperado> e = {
        {"guia_que_app_usar.md",
         {"H1 ¿Qué programa de Suite Velto uso según mi objetivo?", "TABLA",
          "H2 Flujo recomendado para análisis comercial y operativo"}},
        {"guia_pareto_y_rutas.md",
         {"H1 Cómo hacer un Pareto 80/20 y encontrar el producto más y menos vendido por ruta",
          "H2 Paso a paso en Velto Vanta", "H2 Consejos rápidos"}},
        {"guia_margen_y_baja_rotacion.md",
         {"H1 Margen por marca y productos de baja rotación", "H2 A. Calcular el margen por marca en Velto Vanta",
          "H2 B. Detectar los productos menos vendidos"}},
        {"guia_tiempo_flujos_y_carga.md",
         {"H1 Línea de tiempo, conexión entre programas y archivos grandes",
          "H2 1. Análisis por día, semana, mes o año", "H2 2. Pasar datos entre programas sin archivos intermedios",
          "H2 3. El indicador de progreso al cargar archivos pesados"}},
        {"01_Manual_General_e_Inicio_Rapido.md",
         {titulo("Manual General e Inicio Rápido"), "REGLA",
          "H2 1. Arquitectura: nueve programas y el centro de control", "TABLA", "REGLA",
          "H2 2. Instalación, uso portable y desinstalación limpia", "H3 Instalador gráfico velto_colvo",
          "H3 Modificar paquetes y agregar módulos", "H3 Desinstalación", "H3 Uso portable", "REGLA",
          "H2 3. Interfaz unificada y preferencias compartidas", "REGLA",
          "H2 4. Galería de plantillas y centro de documentación de Velto Marvo", "REGLA", "H2 5. Atajos globales",
          "TABLA"}},
        {"02_Manual_Velto_Tabro.md",
         {titulo("Manual de Velto Tabro"), "REGLA", "H2 1. Carga segura de archivos", "REGLA",
          "H2 2. Barra de fórmulas", "REGLA", "H2 3. Fórmulas vivas y congeladas", "REGLA",
          "H2 4. Tipos de datos y limpieza", "REGLA", "H2 5. Uniones multi-tabla y biblioteca de funciones", "REGLA",
          "H2 6. Salida y envío a otros programas"}},
        {"03_Manual_Velto_Rivel_Vanta_y_Dossa.md",
         {titulo("Manual de Velto Rivel, Velto Vanta y Velto Dossa"),
          "H2 Parte 1: Velto Rivel — automatización visual", "H3 1.1 Diagrama de nodos", "H3 1.2 Script equivalente",
          "CODIGO", "H3 1.3 Lotes y tareas programadas", "H2 Parte 2: Velto Vanta — dashboards",
          "H3 2.1 Páginas y widgets", "H3 2.2 Asistente y segmentadores", "H3 2.3 Exportación HTML",
          "H2 Parte 3: Velto Dossa — reportes", "H3 3.1 Secciones del reporte", "H3 3.2 Velto-TeX",
          "H3 3.3 Exportación"}},
        {"04_Referencia_Funciones_y_Comandos.md",
         {titulo("Referencia de Funciones, DSL y SQL"), "H2 1. Sintaxis de fórmulas",
          "H2 2. Catálogo de funciones", "H3 Matemáticas y trigonometría", "H3 Estadística", "H3 Lógica y control",
          "H3 Texto y conversión", "H3 Fecha y hora", "H3 Financieras", "H3 Búsqueda y multi-tabla",
          "H2 3. Comandos de automatización", "H2 4. SQL local", "H2 5. Parámetros de línea de comandos"}},
        {"05_Manual_Velto_Marvo_y_Plantillas.md",
         {titulo("Manual de Velto Marvo, Plantillas y Versiones"), "H2 1. Vista de aplicaciones",
          "H2 2. Galería de plantillas", "H2 3. Centro de documentación", "H2 4. Visor y verificador de versiones",
          "H2 5. Paquetes e instalación modular", "H2 6. Configuración"}},
        {"06_Manual_Velto_Ferzo_y_OCR.md",
         {titulo("Manual de Velto Ferzo y OCR Offline"), "H2 1. Extractor de PDF a tabla",
          "H2 2. OCR sin conexión", "H2 3. Conversor y utilidades de carpetas"}},
        {"07_Manual_Velto_Sulko.md",
         {titulo("Manual de Velto Sulko (SQL Local y JSON)"), "H2 1. Tablas locales",
          "H2 2. SQL soportado", "H2 3. Aplanado de JSON", "H2 4. Exportación y volcados SQL"}},
        {"08_Manual_Velto_Planca_y_Cotra.md",
         {titulo("Manual de Velto Planca y Velto Cotra"), "H2 Parte 1: Velto Planca — formularios",
          "H3 1.1 Diseño de formularios", "H3 1.2 Captura y exportación",
          "H2 Parte 2: Velto Cotra — comparación de tablas", "H3 2.1 Comparar por clave",
          "H3 2.2 Conciliación y auditoría"}},
        {"CHANGELOG.md",
         {"H1 Registro de Cambios (Changelog) — Suite Velto", "REGLA", "H2 [2.1.0] - Red local y plantillas personales",
          "H3 Novedades", "REGLA", "H2 [2.0.0] - Suite completa de nueve programas", "H3 Nuevos programas",
          "H3 Mejoras principales", "H3 Instalador, idioma y documentación", "REGLA", "H2 [1.0.0] - Primera versión"}},
    };
    return e;
}

// Pandoc serves as a reader independent of the viewer: a table or rule that it takes for plain
// text is absent from the outline, and the comparison fails.
TEST(TextosIncluidos, PandocLeeLosEncabezadosYTablasEsperados) {
    if (!hay_pandoc()) GTEST_SKIP() << "sin pandoc";
    for (const Esperado& e : esperados()) {
        const std::string_view texto = texto_incluido(e.archivo);
        // An unknown name gives an empty text, so a mistyped entry stops here before pandoc is run
        // on nothing.
        ASSERT_FALSE(texto.empty()) << e.archivo;
        EXPECT_EQ(estructura(texto), e.estructura) << e.archivo;
    }
}

// The manuals are titled with the suite's version, the one of version.hpp, and the change
// log's newest entry is that version: no text keeps the version's mark or another version.
TEST(TextosIncluidos, LosManualesYElRegistroNombranLaVersionDeLaSuite) {
    const std::string version(velto::kVersionSuite);
    // This walks the built-in texts themselves and not the outline table, so a version mark left
    // in an unlisted text is found too.
    for (const TextoIncluido& t : textos_incluidos()) {
        SCOPED_TRACE(t.nombre);
        EXPECT_EQ(t.contenido.find("@VERSION_SUITE@"), std::string_view::npos);
        // The manuals' file names start with 01 to 08. Guides and the change log carry no version
        // in their title, so they leave the loop here.
        if (!t.nombre.starts_with("0")) continue;
        // Without a line break find gives npos, and substr then returns the whole text.
        const std::string_view primera = t.contenido.substr(0, t.contenido.find('\n'));
        EXPECT_TRUE(primera.ends_with(" — Suite Velto " + version)) << primera;
    }
    const std::string_view registro = texto_incluido("CHANGELOG.md");
    // The leading line break ties the match to the start of a line, and the first match is the
    // newest entry because the log runs from new to old.
    const std::size_t entrada = registro.find("\n## [");
    ASSERT_NE(entrada, std::string_view::npos);
    // Skipping four characters, the line break, two hashes and a space, lands on the opening
    // bracket. For 2.1.0 the slice is 5 + 2 = 7 characters long, both brackets included.
    EXPECT_EQ(registro.substr(entrada + 4, version.size() + 2), "[" + version + "]");
}

// Only the forms the viewer draws: headings of one to three hashes followed by a space; no
// links, which it would show as typed.
TEST(TextosIncluidos, SoloElSubconjuntoDeMarkdownDelVisor) {
    for (const Esperado& e : esperados()) {
        std::istringstream in{std::string(texto_incluido(e.archivo))};
        for (std::string l; std::getline(in, l);) {
            // getline drops the LF but keeps a CR, so a text saved with CRLF line ends is caught
            // here.
            EXPECT_FALSE(l.ends_with('\r')) << e.archivo;
            if (l.starts_with("#")) {
                // Fences are not tracked, so a line inside a code block that starts with a hash
                // has to obey the same rule.
                EXPECT_TRUE(l.starts_with("# ") || l.starts_with("## ") || l.starts_with("### ")) << e.archivo << ": " << l;
            }
            // These two characters side by side are the middle of an inline link, whatever its
            // label and target.
            EXPECT_EQ(l.find("]("), std::string::npos) << e.archivo << ": " << l;
        }
    }
}

TEST(TextosIncluidos, LosManualesIncluidosSonLosOchoDelCentro) {
    ASSERT_EQ(manuales_incluidos().size(), 8u);
    // Each listed manual and guide has to name an existing text, because a wrong name gives an
    // empty text and no error, as the last check of this test confirms.
    for (std::string_view m : manuales_incluidos()) EXPECT_FALSE(texto_incluido(m).empty()) << m;
    for (const GuiaIncluida& g : guias_incluidas()) EXPECT_FALSE(texto_incluido(g.archivo).empty()) << g.id;
    EXPECT_FALSE(texto_incluido("CHANGELOG.md").empty());
    EXPECT_TRUE(texto_incluido("otro.md").empty());
}

}  // namespace
}  // namespace marvo
