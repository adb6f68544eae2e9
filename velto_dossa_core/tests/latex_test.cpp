// The Velto-TeX document written from blocks: the fixed opening, each section kind's
// text, hidden blocks and the trailer of a template without blocks.
#include "velto_dossa_core/latex.hpp"

#include <gtest/gtest.h>

namespace dossa {
namespace {

using Sec = SeccionReporte;

// Each expected text in these tests starts with this opening, compared byte for byte, including
// the blank line at its end. The macros stay unexpanded, because the writer produces editable
// source and values appear when it is rendered.
const std::string kCabecera =
    "% Documento Velto-TeX — Editable en código estilo LaTeX\n"
    "% Macros de datos en vivo: \\var{filas}, \\var{completitud}, \\sum{Col}, \\avg{Col}, \\fx{=...}, "
    "\\groupby{Cat}{Val}[10], \\table[12]\n"
    "\n"
    "\\section{\\var{titulo}}\n"
    "Elaborado para \\textbf{\\var{organizacion}} por \\textit{\\var{autor}}. Fuente activa: "
    "\\texttt{\\var{origen}} (\\var{filas} registros, completitud \\var{completitud}).\n"
    "\n";

// Builds a table with headers C0, C1 and so on but no rows. With zero columns it stands for a
// report without data.
TablaDatos con_columnas(std::size_t n) {
    TablaDatos d;
    for (std::size_t i = 0; i < n; ++i) d.encabezados.push_back("C" + std::to_string(i));
    return d;
}

// Puts one block per section in the given order, all with the same visibility. The sections arrive
// by value, so they can be moved into their blocks.
PlantillaVdss con_bloques(std::vector<Sec::Variante> secciones, bool visible = true) {
    PlantillaVdss p;
    // The identifier is taken from the template that will hold the block, and braces evaluate from
    // left to right, so it is obtained before the section is moved.
    for (auto& s : secciones) p.bloques.push_back({p.nuevo_id_bloque(), visible, {std::move(s)}});
    return p;
}

TEST(CodigoDesdeBloques, PlantillasSinBloquesVisibles) {
    const PlantillaVdss vacia;
    // With no blocks at all, a table that has columns adds a data sample of 12 rows after the
    // opening. Without columns there is nothing to sample and the opening stands alone.
    EXPECT_EQ(generar_codigo_latex_desde_bloques(vacia, con_columnas(3)),
              kCabecera + "\\subsection{Muestra de Datos}\n\\table[12]\n\n");
    EXPECT_EQ(generar_codigo_latex_desde_bloques(vacia, con_columnas(0)), kCabecera);
    // Hidden blocks still count as blocks: the template is not empty, so no sample is added even
    // though the table has three columns.
    const PlantillaVdss ocultos = con_bloques({Sec::SaltoPagina{}, Sec::NotaConclusiones{"t", "c"}}, false);
    EXPECT_EQ(generar_codigo_latex_desde_bloques(ocultos, con_columnas(3)), kCabecera);
}

TEST(CodigoDesdeBloques, TextoDeCadaSeccion) {
    // The text is what the section adds after the common opening.
    struct Caso {
        Sec::Variante seccion;
        std::string texto;
    };
    // Some fields shape the text and others do not reach it. A sample of 25 rows is limited to 20
    // while 7 stays 7, and a grouping without a value column writes "*" but leaves out its
    // aggregation. Notes, callouts and raw blocks lose their outer white space. A blank note still
    // keeps its heading, whereas a blank cover writes nothing. Titles go in unescaped, as "50%
    // real" shows.
    const Caso casos[] = {
        {Sec::ResumenKpis{"Indicadores", {{"Registros", ModoKpiReporte::conteo_filas(), "", ""}}},
         "\\subsection{Indicadores}\n\\begin{itemize}\n  \\item \\textbf{Registros:} \\var{filas}\n\\end{itemize}\n\n"},
        {Sec::ResumenKpis{"K",
                          {{"a", ModoKpiReporte::completitud_global(), "", "%"},
                           {"b", ModoKpiReporte::suma_columna("Monto"), "$", ""},
                           {"c", ModoKpiReporte::promedio_columna("Monto"), "", " u"},
                           {"d", ModoKpiReporte::formula_fx("=SUMA([A])"), "", ""}}},
         "\\subsection{K}\n\\begin{itemize}\n  \\item \\textbf{a:} \\var{completitud}%\n"
         "  \\item \\textbf{b:} $\\sum{Monto}\n  \\item \\textbf{c:} \\avg{Monto} u\n"
         "  \\item \\textbf{d:} \\fx{=SUMA([A])}\n\\end{itemize}\n\n"},
        {Sec::ResumenKpis{"Vacío", {}}, "\\subsection{Vacío}\n\\begin{itemize}\n\\end{itemize}\n\n"},
        {Sec::TablaAgrupada{"Ventas", "Region", "Ventas", AgregacionReporte::Promedio, 5, false},
         "\\subsection{Ventas}\n\\groupby{Region}{Ventas}[5]\n\n"},
        {Sec::TablaAgrupada{"Ventas", "Region", std::nullopt, AgregacionReporte::Conteo, 5, true},
         "\\subsection{Ventas}\n\\groupby{Region}{*}[5]\n\n"},
        {Sec::CalidadDeDatos{"Calidad", 3},
         "\\subsection{Calidad}\nIntegridad general evaluada: \\textbf{\\var{completitud}} sobre \\var{columnas} "
         "columnas analizadas en \\texttt{\\var{origen}}.\n\n"},
        {Sec::MuestraTabular{"M", 25, {"A"}}, "\\subsection{M}\n\\table[20]\n\n"},
        {Sec::MuestraTabular{"M", 7, {}}, "\\subsection{M}\n\\table[7]\n\n"},
        {Sec::NotaConclusiones{"Cierre", "  Texto \n"}, "\\subsection{Cierre}\nTexto\n\n"},
        {Sec::NotaConclusiones{"Cierre", " "}, "\\subsection{Cierre}\n\n\n"},
        {Sec::DestacadoCallout{"Hallazgo", NivelDestacado::Critico, "  Stock bajo  "},
         "\\begin{callout}[Hallazgo]{critico}\nStock bajo\n\\end{callout}\n\n"},
        {Sec::DestacadoCallout{"", NivelDestacado::Recomendacion, ""},
         "\\begin{callout}[]{recomendacion}\n\n\\end{callout}\n\n"},
        {Sec::FirmasAprobacion{"Firmas", {{"Ana Ruiz", "Gerencia", "Ventas"}, {"", "", ""}}},
         "\\subsection{Firmas}\n\\begin{signatures}\n  Ana Ruiz | Gerencia | Ventas \\\\\n   |  |  \\\\\n"
         "\\end{signatures}\n\n"},
        {Sec::SaltoPagina{"fin"}, "\\newpage\n\n"},
        {Sec::BloqueLatex{"No se escribe", "\n  $$ x $$  \n", true}, "$$ x $$\n\n"},
        {Sec::PortadaYResumen{"  Introducción  ", false}, "Introducción\n\n"},
        {Sec::PortadaYResumen{" \t ", true}, ""},
        {Sec::ResumenKpis{"50% real", {}}, "\\subsection{50% real}\n\\begin{itemize}\n\\end{itemize}\n\n"},
    };
    // Each section gets a template of its own with one visible block, so the full output can be
    // compared as opening plus section text.
    for (const Caso& c : casos) {
        const PlantillaVdss p = con_bloques({c.seccion});
        EXPECT_EQ(generar_codigo_latex_desde_bloques(p, con_columnas(2)), kCabecera + c.texto) << c.texto;
    }
    // Each callout level has its word.
    const std::pair<NivelDestacado, std::string_view> niveles[] = {
        {NivelDestacado::Info, "info"},
        {NivelDestacado::Exito, "exito"},
        {NivelDestacado::Advertencia, "advertencia"},
        {NivelDestacado::Critico, "critico"},
        {NivelDestacado::Recomendacion, "recomendacion"},
    };
    for (const auto& [nivel, palabra] : niveles) {
        const PlantillaVdss p = con_bloques({Sec::DestacadoCallout{"T", nivel, "c"}});
        // The search includes the bracket that closes the title and the line break after the
        // brace, so the word has to be the complete level argument. An empty table is enough here,
        // since the visible block keeps the data sample out.
        EXPECT_NE(generar_codigo_latex_desde_bloques(p, {}).find("]{" + std::string(palabra) + "}\n"), std::string::npos);
    }
}

TEST(CodigoDesdeBloques, OrdenYBloquesOcultos) {
    PlantillaVdss p = con_bloques({Sec::SaltoPagina{}, Sec::BloqueLatex{"", "uno", true}, Sec::BloqueLatex{"", "dos", true},
                                   Sec::BloqueLatex{"", "tres", true}});
    // Index 2 is the block with "dos". The expected text has "uno" and "tres" parted by the usual
    // single blank line, so a hidden block leaves no gap and the rest keep their order.
    p.bloques[2].visible = false;
    EXPECT_EQ(generar_codigo_latex_desde_bloques(p, con_columnas(1)), kCabecera + "\\newpage\n\nuno\n\ntres\n\n");
}

}  // namespace
}  // namespace dossa
