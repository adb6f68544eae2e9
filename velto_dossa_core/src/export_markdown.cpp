// The compiled report as Markdown: a straight walk over the sections, texts as stored.
#include "velto_dossa_core/exportes.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "velto_dossa_core/export_pdf.hpp"

#include <algorithm>

namespace dossa {

namespace {

using detalle::decimales;
using detalle::en_blanco;
using detalle::texto_plano;

// Separators go only between cells, while the outer pipes are written always. The cells "a" and
// "b" give "| a | b |", and the text of each cell is inserted as it is.
void fila_tubos(std::string& md, std::span<const std::string> celdas) {
    md += "| ";
    for (std::size_t i = 0; i < celdas.size(); ++i) {
        if (i) md += " | ";
        md += celdas[i];
    }
    md += " |\n";
}

void tabla_tubos(std::string& md, std::span<const std::string> encabezados,
                 std::span<const std::vector<std::string>> filas) {
    fila_tubos(md, encabezados);
    // Markdown recognises a table by this row of dashes, which needs as many cells as the header
    // row, so its length is taken from the headers and not from the data.
    std::vector<std::string> guiones(encabezados.size(), "---");
    fila_tubos(md, guiones);
    for (const auto& fila : filas) fila_tubos(md, fila);
    // The blank line ends the table; without it, the text that follows could be read as one more
    // row.
    md += '\n';
}

void firmantes_markdown(std::string& md, std::span<const FirmanteReporte> lista) {
    for (const FirmanteReporte& f : lista) md += "- **" + f.nombre + "** — " + f.cargo + " (" + f.area + ")\n";
    md += '\n';
}

// Highlighted sections and highlighted elements share this form: a quotation whose first line
// holds the level label and the title in bold, and whose second line starts the content.
void destacado(std::string& md, NivelDestacado nivel, std::string_view titulo, std::string_view contenido) {
    md += "> **[";
    md += etiqueta_destacado(nivel);
    md += "] ";
    md += titulo;
    md += "**\n> ";
    md += contenido;
    md += "\n\n";
}

void elementos_markdown(std::string& md, std::span<const ElementoLatex> lista) {
    for (const ElementoLatex& e : lista) {
        std::visit(
            [&]<class E>(const E& x) {
                if constexpr (std::is_same_v<E, ElementoLatex::Titulo>) {
                    // Levels are held between 1 and 4, so 0 gives "#" and 6 gives "####". The
                    // clamp also keeps a negative level from turning into a huge string length in
                    // the cast below.
                    const int n = std::clamp<int>(x.nivel, 1, 4);
                    md += std::string(std::size_t(n), '#') + " " + x.texto + "\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Parrafo> ||
                                     std::is_same_v<E, ElementoLatex::Centrado>) {
                    // Only the plain text of the fragments is kept, so a centred element reads
                    // exactly like a paragraph in this format.
                    md += texto_plano(x.fragmentos) + "\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Lista>) {
                    // Ordered items are numbered from 1 with the index plus one, so the third item
                    // starts with "3. ". The blank line after the loop closes the list.
                    for (std::size_t i = 0; i < x.items.size(); ++i)
                        md += (x.ordenada ? std::to_string(i + 1) + ". " : std::string("- ")) + texto_plano(x.items[i]) +
                              "\n";
                    md += '\n';
                } else if constexpr (std::is_same_v<E, ElementoLatex::Cita>) {
                    md += "> " + texto_plano(x.fragmentos) + "\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Destacado>) {
                    destacado(md, x.nivel, x.titulo, x.contenido);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Tabla>) {
                    tabla_tubos(md, x.encabezados, x.filas);
                } else if constexpr (std::is_same_v<E, ElementoLatex::Ecuacion>) {
                    // The formula is written from its display text between the dollar fences,
                    // while the LaTeX export tries the formula's source first.
                    md += "$$\n" + x.texto + "\n$$\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Codigo>) {
                    md += "```\n" + x.texto + "\n```\n\n";
                } else if constexpr (std::is_same_v<E, ElementoLatex::Firmas>) {
                    firmantes_markdown(md, x.firmantes);
                } else {
                    // Rules and page breaks share this branch because Markdown has no pages. The
                    // assertion stops compilation if another alternative ever falls through to
                    // here.
                    static_assert(std::is_same_v<E, ElementoLatex::Regla> || std::is_same_v<E, ElementoLatex::SaltoPagina>);
                    // The leading line break matters: dashes directly under a line of text would
                    // turn that text into a heading instead of drawing a rule.
                    md += "\n---\n\n";
                }
            },
            e.variante);
    }
}

}  // namespace

std::string generar_markdown_reporte(const ReporteCompilado& r) {
    std::string md;
    md.reserve(8 * 1024);
    md += "# " + r.titulo + "\n";
    if (!en_blanco(r.subtitulo)) {
        md += '*';
        // The subtitle is trimmed because Markdown does not take an asterisk followed by a space
        // as the start of emphasis.
        md += tabro::recortar(r.subtitulo);
        md += "*\n";
    }
    // The leading line break separates the quotation from the title or subtitle, which end with a
    // single line break.
    md += "\n> **Organización:** " + r.organizacion + "  |  **Autor:** " + r.autor + "\n\n";
    for (const SeccionCompilada& seccion : r.secciones) {
        std::visit(
            [&]<class S>(const S& s) {
                if constexpr (std::is_same_v<S, SeccionCompilada::Portada>) {
                    if (!en_blanco(s.texto_introduccion)) md += s.texto_introduccion + "\n\n";
                    if (s.mostrar_metadatos) {
                        // The three metadata entries form one list, and only the last ends with a
                        // blank line, which closes it before the next section.
                        md += "- **Fuente:** `" + s.fuente + "`\n";
                        md += "- **Dimensiones:** " + std::to_string(s.filas) + " filas x " + std::to_string(s.columnas) +
                              " columnas\n";
                        md += "- **Completitud global:** " + decimales(s.completitud, 1) + "%\n\n";
                    }
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Kpis>) {
                    // The colon after the dashes aligns the value column to the right. Header,
                    // dashes and rows are written by hand here because tabla_tubos writes plain
                    // dashes for every column.
                    md += "## " + s.titulo + "\n\n| Indicador | Valor | Detalle |\n| --- | ---: | --- |\n";
                    for (const KpiCompilado& k : s.valores)
                        md += "| " + k.titulo + " | **" + k.valor + "** | " + k.detalle + " |\n";
                    md += '\n';
                } else if constexpr (std::is_same_v<S, SeccionCompilada::TablaAgrupada>) {
                    md += "## " + s.titulo + "\n\n| " + s.col_vudiv + " | Registros | " + s.etiqueta_valor +
                          " | % |\n| --- | ---: | ---: | ---: |\n";
                    // The shared helper supplies the divisor, so the percentages match the LaTeX
                    // export. A value of 30 over a divisor of 120 is 30 / 120 * 100 = 25 percent.
                    const double t = detalle::divisor_total(s.total);
                    for (const FilaAgrupada& f : s.filas)
                        md += "| " + f.etiqueta + " | " + std::to_string(f.conteo) + " | " +
                              tabro::formatear_numero_miles(f.valor, 2) + " | " + decimales(f.valor / t * 100.0, 1) +
                              "% |\n";
                    md += '\n';
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Calidad>) {
                    md += "## " + s.titulo +
                          "\n\n| Columna | Tipo | Completitud | Vacíos | Únicos | Rango / Top |\n"
                          "| --- | --- | ---: | ---: | ---: | --- |\n";
                    for (const FilaCalidad& f : s.filas)
                        md += "| " + f.columna + " | " + f.tipo + " | " + decimales(f.completitud, 1) + "% | " +
                              std::to_string(f.vacios) + " | " + std::to_string(f.unicos) + " | " + f.rango_top + " |\n";
                    md += '\n';
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Muestra>) {
                    // The heading states how many rows the sample holds against the full count, so
                    // ten stored rows out of 250 read as "10 de 250".
                    md += "## " + s.titulo + " (mostrando " + std::to_string(s.filas.size()) + " de " +
                          std::to_string(s.total_filas) + " filas)\n\n";
                    tabla_tubos(md, s.encabezados, s.filas);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Nota>) {
                    md += "## " + s.titulo + "\n\n" + s.contenido + "\n\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Destacado>) {
                    // No "##" heading is written for this kind, since the title already stands
                    // inside the quotation.
                    destacado(md, s.nivel, s.titulo, s.contenido);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Firmas>) {
                    md += "## " + s.titulo + "\n\n";
                    firmantes_markdown(md, s.firmantes);
                } else if constexpr (std::is_same_v<S, SeccionCompilada::SaltoPagina>) {
                    md += "\n---\n\n";
                } else if constexpr (std::is_same_v<S, SeccionCompilada::BloqueLatex>) {
                    // The block's own heading is optional and is left out when blank; its elements
                    // follow in stored order either way.
                    if (s.mostrar_titulo && !en_blanco(s.titulo)) md += "## " + s.titulo + "\n\n";
                    elementos_markdown(md, s.elementos);
                } else {
                    static_assert(std::is_same_v<S, SeccionCompilada::Aviso>);
                    md += "## " + s.titulo + "\n\n> Aviso: " + s.mensaje + "\n\n";
                }
            },
            seccion.variante);
    }
    // Whatever a section writes ends with a blank line, and so does the author line, so these
    // dashes are read as a rule and not as the underline of a heading. Keep that ending when a
    // section kind is added.
    if (!en_blanco(r.pie_pagina)) md += "---\n*" + std::string(tabro::recortar(r.pie_pagina)) + "*\n";
    return md;
}

// The text is generated completely before the file is touched, and the outcome of the write goes
// back to the caller as it is.
std::expected<void, ErrorTabla> exportar_reporte_markdown(const std::filesystem::path& ruta, const ReporteCompilado& r) {
    return tabro::escribir_archivo_atomico(ruta, generar_markdown_reporte(r));
}

}  // namespace dossa
