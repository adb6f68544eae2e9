// The compiled report as the source of a standalone LaTeX article (Letter paper): report
// texts escaped, Velto-TeX blocks written back as the LaTeX their elements stand for.
#include "velto_dossa_core/exportes.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>

namespace dossa {

namespace {

using detalle::decimales;
using detalle::en_blanco;

// Report text passes through here before it is joined to markup. Apply it to the stored text
// alone, since markup passed through it would be escaped as well.
std::string esc(std::string_view t) { return escapar_latex(t); }

// Whether a display formula has lines to align ("\\" or a bare "&"), which "\[" alone
// does not accept.
bool con_alineacion(std::string_view f) {
    // A backslash takes the character after it along, so an escaped ampersand does not count as
    // alignment. In "a \& b" the scan steps from the backslash onto '&', finds it is not a second
    // backslash and moves on, and the result is false.
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '&') return true;
        // A backslash in the last position is skipped here, which keeps the read of the following
        // character within the text.
        if (f[i] != '\\' || i + 1 == f.size()) continue;
        if (f[++i] == '\\') return true;
    }
    return false;
}

std::string formula_exhibida(const ElementoLatex::Ecuacion& e) {
    // The same flag goes to the conversion and later picks the wrapper, so the body and the
    // environment around it agree on whether there are lines to align.
    const bool alinear = con_alineacion(e.fuente);
    const auto escrita = fuente_matematica_latex(e.fuente, alinear);
    // When the source yields nothing usable, the formula is rebuilt from its Unicode text. The
    // optional is tested first, because the emptiness check dereferences it.
    if (!escrita || escrita->empty()) return "\\[\n" + formula_unicode_a_latex(e.texto) + "\n\\]\n\n";
    if (alinear) return "\\[\n\\begin{aligned}\n" + *escrita + "\n\\end{aligned}\n\\]\n\n";
    return "\\[\n" + *escrita + "\n\\]\n\n";
}

// A table wider than the text is scaled down to its width; a narrower one keeps its size.
void abrir_tabla(std::string& tex, std::string_view columnas) {
    // The natural width is compared with the line width inside TeX, because the size of the table
    // is only known when it is typeset. The "!" keeps the proportions, and the final "%" stops the
    // line break from adding a space inside the box.
    tex += "\\noindent\\resizebox{\\ifdim\\width>\\linewidth\\linewidth\\else\\width\\fi}{!}{%\n\\begin{tabular}{";
    tex += columnas;
    tex += "}\\toprule\n";
}

// This closes what abrir_tabla left open, in reverse order: the tabular first, then the brace of
// \resizebox. A table opened without this call leaves the braces of the document unbalanced.
void cerrar_tabla(std::string& tex) { tex += "\\bottomrule\\end{tabular}}\n\n"; }

void encabezado_seccion(std::string& tex, std::string_view titulo) { tex += "\\section*{" + esc(titulo) + "}\n"; }

// Each cell is escaped on its own and the separators are added afterwards, so only these
// ampersands act as column breaks. The cells "a" and "b" give "a & b", and an empty row gives an
// empty string.
std::string unir_escapado(std::span<const std::string> celdas) {
    std::string r;
    for (std::size_t i = 0; i < celdas.size(); ++i) {
        if (i) r += " & ";
        r += esc(celdas[i]);
    }
    return r;
}

void tabla_simple(std::string& tex, std::span<const std::string> encabezados,
                  std::span<const std::vector<std::string>> filas) {
    // A markup table's rows may be longer than its headers: one more cell than the columns
    // would stop pdflatex.
    std::size_t columnas = std::max<std::size_t>(encabezados.size(), 1);
    // The widest row sets the number of columns. Two headers over a row of three cells give "lll";
    // the header line then has one cell fewer, which LaTeX accepts.
    for (const auto& fila : filas) columnas = std::max(columnas, fila.size());
    abrir_tabla(tex, std::string(columnas, 'l'));
    tex += unir_escapado(encabezados) + " \\\\\\midrule\n";
    for (const auto& fila : filas) tex += unir_escapado(fila) + " \\\\\n";
    cerrar_tabla(tex);
}

// The last parameter is a TeX length placed after each signer. Signature sections pass 6mm and
// signature elements inside a block pass 4mm, so both share the same layout with different
// spacing.
void firmantes_latex(std::string& tex, std::span<const FirmanteReporte> lista, std::string_view espacio) {
    for (const FirmanteReporte& f : lista)
        tex += "\\noindent\\rule{55mm}{0.4pt}\\\\ \\textbf{" + esc(f.nombre) + "} — " + esc(f.cargo) + " (" +
               esc(f.area) + ")\\par\\vspace{" + std::string(espacio) + "}\n";
}

void elementos_latex(std::string& tex, std::span<const ElementoLatex> lista) {
    for (const ElementoLatex& e : lista) {
        std::visit(
            [&]<class E>(const E& x) {
                if constexpr (std::is_same_v<E, ElementoLatex::Titulo>) {
                    // Level 1 is a section and level 2 a subsection. Any other value, 0 included,
                    // becomes a subsubsection, so no level is left without a command.
                    const char* cmd = x.nivel == 1 ? "\\section{" : x.nivel == 2 ? "\\subsection{" : "\\subsubsection{";
                    tex += cmd + esc(x.texto) + "}\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Parrafo>) {
                    tex += fragmentos_a_latex(x.fragmentos) + "\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Lista>) {
                    const char* entorno = x.ordenada ? "enumerate" : "itemize";
                    // The explicit std::string is needed because two character pointers cannot be
                    // joined with "+". The same environment name is used to open and to close the
                    // list.
                    tex += std::string("\\begin{") + entorno + "}\n";
                    for (const auto& item : x.items) tex += "  \\item " + fragmentos_a_latex(item) + "\n";
                    tex += std::string("\\end{") + entorno + "}\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Cita>) {
                    tex += "\\begin{quote}\n" + fragmentos_a_latex(x.fragmentos) + "\n\\end{quote}\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Destacado>) {
                    // The box takes 0.96 of the line width because \fbox adds its own padding and
                    // frame outside the inner \parbox.
                    tex += "\\noindent\\fbox{\\parbox{0.96\\linewidth}{\\textbf{" + esc(x.titulo) + "} \\\\ " +
                           esc(x.contenido) + "}}\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Tabla>) {
                    // Rows keep their own lengths here, and tabla_simple widens the column
                    // specification to the longest of them.
                    tabla_simple(tex, x.encabezados, x.filas);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Ecuacion>) {
                    tex += formula_exhibida(x);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Codigo>) {
                    // Code is handed over raw instead of through esc, so the conversion of its
                    // characters is left entirely to codigo_a_latex.
                    tex += codigo_a_latex(x.texto) + "\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Firmas>) {
                    firmantes_latex(tex, x.firmantes, "4mm");
                } else if constexpr (std::is_same_v<E, ElementoLatex::Centrado>) {
                    tex += "\\begin{center}\n" + fragmentos_a_latex(x.fragmentos) + "\n\\end{center}\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Regla>) {
                    tex += "\\noindent\\hrule\n\n";
                } else {
                    // The condition depends on the visited type, so it is checked for whatever
                    // reaches this last branch. A new alternative in the variant stops compilation
                    // here until it gets a branch of its own.
                    static_assert(std::is_same_v<E, ElementoLatex::SaltoPagina>);
                    tex += "\\newpage\n\n";
                }
            },
            e.variante);
    }
}

}  // namespace

// The preamble is written first, then the title block, the sections in their stored order and the
// footer. Packages and colour definitions have to stay ahead of \begin{document}.
std::string generar_documento_latex(const ReporteCompilado& r) {
    std::string tex;
    // This is only a starting capacity that saves reallocations; a longer report grows the string
    // as usual.
    tex.reserve(16 * 1024);
    tex += "% Exportado desde Velto Dossa — Suite Velto\n"
           "\\documentclass[11pt,letterpaper]{article}\n"
           "\\usepackage[utf8]{inputenc}\n"
           "\\usepackage[T1]{fontenc}\n"
           // Without shorthands a '"' or "<<" from the data prints as it is.
           "\\usepackage[spanish,es-noshorthands]{babel}\n";
    tex += std::string("\\usepackage[margin=18mm") + (r.orientacion == OrientacionReporte::Horizontal ? ",landscape" : "") +
           "]{geometry}\n";
    tex += "\\usepackage{booktabs,array,xcolor,hyperref}\n";
    // The table and formula helpers depend on these packages: \resizebox comes from graphicx,
    // "aligned" from amsmath, and the table rules from booktabs in the line before.
    tex += "\\usepackage{amsmath,amssymb,graphicx}\n";
    tex += preambulo_escrituras_latex();
    // The HTML colour model takes bare hexadecimal digits, so the first character of the accent
    // string is dropped. The string must not be empty, because substr(1) would then throw.
    tex += "\\definecolor{VeltoAccent}{HTML}{" + r.estilo_doc.acento_hex(r.estilo).substr(1) + "}\n";
    tex += "\\title{" + esc(r.titulo) + "}\n";
    tex += "\\author{" + esc(r.autor) + " — " + esc(r.organizacion) + "}\n";
    // An empty \date keeps \maketitle from printing the current day, so the same report gives the
    // same title block whenever it is typeset.
    tex += "\\date{}\n\\begin{document}\n\\maketitle\n\n";
    if (!en_blanco(r.subtitulo)) tex += "\\begin{center}\\textit{" + esc(r.subtitulo) + "}\\end{center}\n\n";
    for (const SeccionCompilada& seccion : r.secciones) {
        std::visit(
            [&]<class S>(const S& s) {
                if constexpr (std::is_same_v<S, SeccionCompilada::Portada>) {
                    if (!en_blanco(s.texto_introduccion)) tex += esc(s.texto_introduccion) + "\n\n";
                    // Completeness is printed as a percentage already, without multiplying by 100,
                    // unlike the shares in the grouped table.
                    if (s.mostrar_metadatos)
                        tex += "\\noindent\\textbf{Origen:} " + esc(s.fuente) + " \\quad \\textbf{Filas:} " +
                               std::to_string(s.filas) + " \\quad \\textbf{Columnas:} " + std::to_string(s.columnas) +
                               " \\quad \\textbf{Completitud:} " + decimales(s.completitud, 1) + "\\%\n\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Kpis>) {
                    encabezado_seccion(tex, s.titulo);
                    // The specification must have one letter for each cell written below: three
                    // here, four in the grouped table and six in the quality table.
                    abrir_tabla(tex, "lrl");
                    tex += "Indicador & Valor & Detalle \\\\\\midrule\n";
                    for (const KpiCompilado& k : s.valores)
                        tex += esc(k.titulo) + " & \\textbf{" + esc(k.valor) + "} & " + esc(k.detalle) + " \\\\\n";
                    cerrar_tabla(tex);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::TablaAgrupada>) {
                    encabezado_seccion(tex, s.titulo);
                    abrir_tabla(tex, "lrrr");
                    tex += esc(s.col_vudiv) + " & Reg. & " + esc(s.etiqueta_valor) +
                           " & \\% \\\\\\midrule\n";
                    // The divisor comes from a helper shared with the Markdown export, so both
                    // show the same shares. With a divisor of 200, a value of 25 is 25 / 200 * 100
                    // = 12.5 percent.
                    const double t = detalle::divisor_total(s.total);
                    for (const FilaAgrupada& f : s.filas)
                        tex += esc(f.etiqueta) + " & " + std::to_string(f.conteo) + " & " +
                               esc(tabro::formatear_numero_miles(f.valor, 2)) + " & " +
                               decimales(f.valor / t * 100.0, 1) + "\\% \\\\\n";
                    cerrar_tabla(tex);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Calidad>) {
                    encabezado_seccion(tex, s.titulo);
                    abrir_tabla(tex, "llrrrl");
                    tex += "Columna & Tipo & Completa & Vacíos & Únicos & Rango "
                           "\\\\\\midrule\n";
                    for (const FilaCalidad& f : s.filas)
                        tex += esc(f.columna) + " & " + esc(f.tipo) + " & " + decimales(f.completitud, 1) + "\\% & " +
                               std::to_string(f.vacios) + " & " + std::to_string(f.unicos) + " & " + esc(f.rango_top) +
                               " \\\\\n";
                    cerrar_tabla(tex);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Muestra>) {
                    encabezado_seccion(tex, s.titulo);
                    tabla_simple(tex, s.encabezados, s.filas);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Nota> ||
                                     std::is_same_v<S, SeccionCompilada::Destacado>) {
                    // Notes and highlighted sections come out alike in this format: a heading and
                    // the escaped content, without the highlight level.
                    encabezado_seccion(tex, s.titulo);
                    tex += esc(s.contenido) + "\n\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Firmas>) {
                    encabezado_seccion(tex, s.titulo);
                    firmantes_latex(tex, s.firmantes, "6mm");
                    tex += '\n';
                } else if constexpr (std::is_same_v<S, SeccionCompilada::SaltoPagina>) {
                    tex += "\\newpage\n\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::BloqueLatex>) {
                    // The heading needs both the flag and a title with visible text, so a blank
                    // title never leaves an empty \section*.
                    if (s.mostrar_titulo && !en_blanco(s.titulo)) encabezado_seccion(tex, s.titulo);
                    elementos_latex(tex, s.elementos);
                } else {
                    static_assert(std::is_same_v<S, SeccionCompilada::Aviso>);
                    encabezado_seccion(tex, s.titulo);
                    tex += esc(s.mensaje) + "\n";
                }
            },
            seccion.variante);
    }
    // The footer is written once, after the last section. The \vfill pushes it towards the bottom
    // of the page where the text ends, so it is not repeated on the pages before.
    if (!en_blanco(r.pie_pagina)) tex += "\n\\vfill\\noindent\\hrule\\smallskip\\footnotesize{" + esc(r.pie_pagina) + "}\n";
    tex += "\\end{document}\n";
    return tex;
}

// The whole document exists in memory before the writer is called, and the writer's result is
// returned unchanged, so the caller sees its error directly.
std::expected<void, ErrorTabla> exportar_reporte_latex(const std::filesystem::path& ruta, const ReporteCompilado& r) {
    return tabro::escribir_archivo_atomico(ruta, generar_documento_latex(r));
}

}  // namespace dossa
