// The Velto-TeX input shared by the renderer's micro-benchmark, its whole-process driver
// (bench/proceso/dossa.cpp) and the data generator: report markup of any size and the
// sales table its data macros read.
#pragma once

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/evaluador.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace velto_bench {

struct EntradaLatex {
    dossa::PlantillaVdss plantilla;
    tabro::TablaDatos tabla;
    tabro::TablasEnlazadas enlaces;
};

// A sales table of 200 rows over 8 regions, as the report's data.
inline EntradaLatex entrada_latex() {
    EntradaLatex r;
    r.plantilla.titulo = "Reporte Ejecutivo";
    r.plantilla.autor = "Analista";
    r.tabla.nombre_archivo = "ventas.csv";
    r.tabla.encabezados = {"Region", "Ventas", "Margen"};
    for (int i = 0; i < 200; ++i) {
        r.tabla.filas.push_back({tabro::ValorCelda::texto("Region " + std::to_string(i % 8)),
                                 tabro::ValorCelda::numero(1000.0 + i * 37.5),
                                 tabro::ValorCelda::numero(i % 13 * 1.25)});
    }
    r.tabla.normalizar();
    return r;
}

// The completeness figure the renderer is given, as a compiled report passes it.
inline constexpr double kCompletitudLatex = 97.5;

// Everything a report's markup holds: headings, styled paragraphs with symbols and inline
// formulas, lists, a table, a callout, display formulas, data macros and data tables.
inline constexpr std::string_view kBloqueLatex =
    "\\subsection{Resultados de \\var{titulo}}\n"
    "Elaborado por \\textbf{\\var{autor}} sobre \\var{filas} registros de \\texttt{\\var{origen}}: el margen\n"
    "medio es \\emph{estable} y la variación $\\Delta = \\frac{x_{1} - x_{0}}{x_{0}} \\approx 3\\%$ queda\n"
    "por debajo del objetivo \\textcolor{#2563EB}{\\alpha \\le 5\\%}. % nota interna\n"
    "\n"
    "\\begin{itemize}\n"
    "  \\item Ventas totales: \\sum{Ventas} con promedio \\avg{Margen}\n"
    "  \\item Regiones con \\underline{crecimiento} sostenido \\checkmark\n"
    "\\end{itemize}\n"
    "\\begin{tabular}{lrr}\n"
    "Región & Ventas & Margen \\\\ \\hline\n"
    "Norte & 1,250.00 & 12.5 \\\\\n"
    "Sur & 980.50 & 9.75 \\\\\n"
    "\\end{tabular}\n"
    "\\begin{callout}[Riesgo de inventario]{advertencia}\n"
    "Tres sucursales quedan bajo el stock mínimo.\n"
    "\\end{callout}\n"
    "$$ \\sigma = \\sqrt{\\frac{\\sum (x_{i} - \\mu)^{2}}{n}} $$\n"
    "\\groupby{Region}{Ventas}[5]\n"
    "\\hrule\n"
    "\n";

// Whole blocks up to at least `bytes` bytes of markup.
inline std::string documento_latex(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + kBloqueLatex.size());
    while (s.size() < bytes) s += kBloqueLatex;
    return s;
}

}  // namespace velto_bench
