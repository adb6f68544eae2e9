// The Velto-TeX document written from a template's visible blocks. Template texts go in
// as they are: a "%" in a title starts a comment when the document is rendered.
#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace dossa {

namespace {

// The macros stay as text here and get their values when the document is expanded, so the same
// document follows changes in the data.
constexpr std::string_view kCabecera =
    "% Documento Velto-TeX — Editable en código estilo LaTeX\n"
    "% Macros de datos en vivo: \\var{filas}, \\var{completitud}, \\sum{Col}, \\avg{Col}, \\fx{=...}, "
    "\\groupby{Cat}{Val}[10], \\table[12]\n"
    "\n"
    "\\section{\\var{titulo}}\n"
    "Elaborado para \\textbf{\\var{organizacion}} por \\textit{\\var{autor}}. Fuente activa: "
    "\\texttt{\\var{origen}} (\\var{filas} registros, completitud \\var{completitud}).\n"
    "\n";

constexpr std::string_view kLineaCalidad =
    "Integridad general evaluada: \\textbf{\\var{completitud}} sobre \\var{columnas} columnas analizadas en "
    "\\texttt{\\var{origen}}.";

// In the order of NivelDestacado; read back by the renderer's level words.
constexpr std::string_view kPalabrasNivel[] = {"info", "exito", "advertencia", "critico", "recomendacion"};

// The largest 64-bit number has 20 digits, so the buffer is enough and the error code needs no
// test. to_chars writes no terminator, hence the end taken from r.ptr.
void anexar_decimal(std::string& s, std::uint64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    s.append(buf, r.ptr);
}

void anexar_encabezado(std::string& s, std::string_view titulo) {
    s += "\\subsection{";
    s += titulo;
    s += "}\n";
}

// The row count and the completeness take no argument and return at once; the other kinds share
// the ending that appends m.texto and the brace, so a sum over "Ventas" gives \sum{Ventas}.
void anexar_macro_valor(std::string& s, const ModoKpiReporte& m) {
    using T = ModoKpiReporte::Tipo;
    switch (m.tipo) {
        case T::ConteoFilas: s += "\\var{filas}"; return;
        case T::CompletitudGlobal: s += "\\var{completitud}"; return;
        case T::SumaColumna: s += "\\sum{"; break;
        case T::PromedioColumna: s += "\\avg{"; break;
        case T::FormulaFx: s += "\\fx{"; break;
    }
    s += m.texto;
    s += '}';
}

// One overload per section type, because std::visit must be able to call it with each alternative.
// The member is a reference, so the const operators can still append to the caller's string.
struct Escritura {
    std::string& s;

    void operator()(const SeccionReporte::PortadaYResumen& v) const {
        const std::string_view t = tabro::recortar(v.texto_introduccion);
        if (t.empty()) return;
        s += t;
        s += "\n\n";
    }
    void operator()(const SeccionReporte::ResumenKpis& v) const {
        anexar_encabezado(s, v.titulo);
        s += "\\begin{itemize}\n";
        for (const KpiReporte& k : v.kpis) {
            s += "  \\item \\textbf{";
            s += k.titulo;
            s += ":} ";
            s += k.prefijo;
            anexar_macro_valor(s, k.modo);
            s += k.sufijo;
            s += '\n';
        }
        s += "\\end{itemize}\n\n";
    }
    void operator()(const SeccionReporte::TablaAgrupada& v) const {
        anexar_encabezado(s, v.titulo);
        s += "\\groupby{";
        s += v.col_vudiv;
        s += "}{";
        // Without a value column the "*" makes comando_groupby count rows instead of adding up a
        // column, as in \groupby{Zona}{*}[10].
        s += v.col_valor ? std::string_view(*v.col_valor) : std::string_view("*");
        s += "}[";
        anexar_decimal(s, v.top_n);
        s += "]\n\n";
    }
    void operator()(const SeccionReporte::CalidadDeDatos& v) const {
        anexar_encabezado(s, v.titulo);
        s += kLineaCalidad;
        s += "\n\n";
    }
    void operator()(const SeccionReporte::MuestraTabular& v) const {
        anexar_encabezado(s, v.titulo);
        s += "\\table[";
        // Capped at 20, below the 80 that comando_table admits; a 0 goes out as [0] and is raised
        // to 1 there.
        anexar_decimal(s, std::min<std::uint64_t>(v.max_filas, 20));
        s += "]\n\n";
    }
    void operator()(const SeccionReporte::NotaConclusiones& v) const {
        anexar_encabezado(s, v.titulo);
        s += tabro::recortar(v.contenido);
        s += "\n\n";
    }
    void operator()(const SeccionReporte::DestacadoCallout& v) const {
        s += "\\begin{callout}[";
        s += v.titulo;
        s += "]{";
        // The level's numeric value is the index, with no range check, so a new level needs its
        // word at the same place in the table.
        s += kPalabrasNivel[static_cast<std::size_t>(v.nivel)];
        s += "}\n";
        s += tabro::recortar(v.contenido);
        s += "\n\\end{callout}\n\n";
    }
    void operator()(const SeccionReporte::FirmasAprobacion& v) const {
        anexar_encabezado(s, v.titulo);
        s += "\\begin{signatures}\n";
        for (const FirmanteReporte& f : v.firmantes) {
            s += "  ";
            s += f.nombre;
            s += " | ";
            s += f.cargo;
            s += " | ";
            s += f.area;
            // Each row ends in a space and two backslashes; the doubled ones here are C++ escapes.
            s += " \\\\\n";
        }
        s += "\\end{signatures}\n\n";
    }
    void operator()(const SeccionReporte::SaltoPagina&) const { s += "\\newpage\n\n"; }
    void operator()(const SeccionReporte::BloqueLatex& v) const {
        s += tabro::recortar(v.codigo);
        s += "\n\n";
    }
};

}  // namespace

std::string generar_codigo_latex_desde_bloques(const PlantillaVdss& plantilla, const TablaDatos& tabla) {
    std::string s(kCabecera);
    for (const BloqueReporte& b : plantilla.bloques) {
        // Blocks come out in template order, and a hidden one leaves no trace, not even its
        // heading.
        if (b.visible) std::visit(Escritura{s}, b.seccion.variante);
    }
    // Asks for no blocks at all: a template whose blocks are all hidden gets the header alone,
    // without this sample table.
    if (plantilla.bloques.empty() && tabla.columnas() > 0) s += "\\subsection{Muestra de Datos}\n\\table[12]\n\n";
    return s;
}

}  // namespace dossa
