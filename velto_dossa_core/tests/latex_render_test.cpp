// The Velto-TeX renderer: every construct of the markup as elements, malformed input as
// text, deep nesting and a large document.
#include "latex_describir.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_engine/evaluador.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace dossa {
namespace {

using prueba::describir;
using tabro::ValorCelda;

// Reserves the final size first, so that the inputs with 100000 levels and the ten-megabyte
// document are built without repeated reallocation. Zero repetitions give an empty string.
std::string repetir(std::string_view s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

// The test framework builds a new fixture for each test, so a test may change the template or the
// table without affecting the others. The expected texts depend on these values: the title
// "Informe", the author "Ana" and sales that add up to 45.
struct Render : ::testing::Test {
    PlantillaVdss plantilla = [] {
        PlantillaVdss p;
        p.titulo = "Informe";
        p.autor = "Ana";
        return p;
    }();
    TablaDatos tabla = [] {
        TablaDatos d;
        d.nombre_archivo = "ventas.csv";
        d.encabezados = {"Region", "Ventas"};
        d.filas.push_back({ValorCelda::texto("Norte"), ValorCelda::numero(10)});
        d.filas.push_back({ValorCelda::texto("Sur"), ValorCelda::numero(30)});
        // A second "Norte" row makes grouping visible: Norte has 2 records with 10 + 5 = 15, a
        // mean of 7.5 and 15 / 45 = 33.3% of the total, while Sur has 1 record with 30, or 66.7%.
        d.filas.push_back({ValorCelda::texto("Norte"), ValorCelda::numero(5)});
        d.normalizar();
        return d;
    }();
    // Stays empty in all these tests, so formulas and macros have just the table above to work on.
    tabro::TablasEnlazadas enlaces;

    // The 95.0 must stay equal to the value given to expandir_macros_datos in the random test
    // below, which compares its result with this render.
    std::vector<ElementoLatex> render(std::string_view codigo) {
        return renderizar_codigo_latex(codigo, plantilla, tabla, enlaces, 95.0);
    }
};

TEST_F(Render, EjemplosDelRenderizador) {
    // Each pair is an input and the description of its elements. Several pairs pin choices that
    // are easy to change by accident: a line holding just a comment becomes blank and so splits a
    // paragraph, an unclosed or unknown command stays as text, an unclosed formula runs to the end
    // of the input, and the first \end{itemize} closes the outer list, leaving the second as a
    // paragraph. In \groupby the groups come out by falling sum, so Sur with 30 precedes Norte
    // with 15.
    const std::pair<std::string, std::string> casos[] = {
        {"", ""},
        {"% solo comentarios\n\\documentclass{article}\n\\usepackage{xcolor}\n\\begin{document}\n\\maketitle\n"
         "\\tableofcontents\n\\end{document}\n",
         ""},
        {"Hola\nmundo", "Parrafo[N:Hola mundo]"},
        {"Hola\n\nmundo", "Parrafo[N:Hola] Parrafo[N:mundo]"},
        {"Hola\n% comentario\nmundo", "Parrafo[N:Hola] Parrafo[N:mundo]"},
        {"  Hola  \r\n  mundo\r\n", "Parrafo[N:Hola mundo]"},
        {"Avance del 50\\% % comentario", "Parrafo[N:Avance del 50%]"},
        {"\\begin{verbatim}\n50% listo\n\\end{verbatim}", "Codigo(50% listo)"},
        {"\\begin{verbatim}\n% x\n\\end{verbatim} % c\n% y", "Codigo(% x)"},
        {"\\section*{Resumen \\textbf{2026}}", "Titulo1(Resumen 2026)"},
        {"\\subsection {Dos} resto", "Titulo2(Dos)"},
        {"\\subsubsection{A}", "Titulo3(A)"},
        {"\\section Ventas", "Parrafo[N:\\section Ventas]"},
        {"\\section{Abierto", "Parrafo[N:\\section{Abierto]"},
        {"\\hrule", "Regla"},
        {"\\hrule extra", "Parrafo[N:\\hrule extra]"},
        {"\\line\n\\hrulefill\n\\rule{1pt}{2pt}", "Regla Regla Regla"},
        {"\\newpage", "SaltoPagina"},
        {"\\newpage{}", "Parrafo[N:\\newpage{}]"},
        {"\\pagebreak\n\\clearpage", "SaltoPagina SaltoPagina"},
        {"\\title{X}\n\\maketitle", ""},
        {"Antes\n\\hrule\nDespués", "Parrafo[N:Antes] Regla Parrafo[N:Después]"},
        {"$$ E = mc^{2} $$ resto", "Ecuacion(E = mc²)"},
        {"\\[\na + b\n\\]", "Ecuacion(a + b)"},
        {"\\[ x \\] y", "Ecuacion(x)"},
        {"$$ a\nb\nc", "Ecuacion(a b c)"},
        {"$$$$", "Ecuacion()"},
        {"$", "Parrafo[N:$]"},
        {"\\begin{itemize}\n\\item Uno\n  continúa\n\\item Dos\n\\end{itemize}", "Lista([N:Uno continúa]|[N:Dos])"},
        {"\\begin{itemize}\nprevio\n\n\\item \\textbf{B}\n\\item   \n\\end{itemize}", "Lista([N:previo]|[B:B])"},
        {"\\begin{itemize}\n\\end{itemize}", ""},
        {"\\begin{itemize}\n\\item A\n\\begin{itemize}\n\\item B\n\\end{itemize}\n\\end{itemize}",
         "Lista([N:A \\begin{itemize}]|[N:B]) Parrafo[N:\\end{itemize}]"},
        {"\\begin{enumerate}\n\\item a\n\\end{enumerate}", "ListaOrdenada([N:a])"},
        {"\\begin{tabular}{lr}\nRegión & Ventas \\\\ \\hline\nNorte & 10 \\\\\n\\end{tabular}",
         "Tabla(Región;Ventas/Norte;10)"},
        {"\\begin{table}\n{lr} A & \\textbf{B} \\\\ \\toprule x \\& y & z & w \\\\ \\bottomrule\n\\end{table}",
         "Tabla(A;B/x \\;y;z;w)"},
        {"\\begin{tabular}\nsin celdas\n\\end{tabular}", ""},
        {"\\begin{callout}{warning}\n\\end{callout}", "Destacado(Advertencia|Advertencia / Atención|)"},
        {"\\begin{callout}{advertencia}[Stock bajo]\nQuedan \\textbf{3}\n\\end{callout}",
         "Destacado(Advertencia|Stock bajo|Quedan 3)"},
        {"\\begin{callout}[Stock bajo]{advertencia}\n\\end{callout}", "Destacado(Advertencia|Stock bajo|)"},
        {"\\begin{callout} [ ] {ÉXITO} x {Tip}\n\\end{callout}", "Destacado(Recomendacion|Recomendación|)"},
        {"\\begin{callout}{éxito}[a [b]] [c\n\\end{callout}", "Destacado(Exito|a [b]|)"},
        {"\\begin{callout}{raro}\n\\end{callout}", "Destacado(Info|Nota Informativa|)"},
        {"\\begin{callout}{crítico}\n\\end{callout}", "Destacado(Critico|Riesgo / Crítico|)"},
        {"\\begin{callout}{ OK }\n\\end{callout}", "Destacado(Exito|Logro / Cumplimiento|)"},
        {"\\begin{signatures}\nAna Ruiz\n|Gerente|\nMaría López | Gerente Comercial | Ventas \\\\\n"
         "a|b|c|d \\\\ \\\\\n\\end{signatures}",
         "Firmas(Ana Ruiz||;|Gerente|;María López|Gerente Comercial|Ventas;a|b|c)"},
        {"\\begin{signatures}\n  \\\\\n\\end{signatures}", ""},
        {"\\begin{Itemize}\n\\item x\n\\end{Itemize}", "Parrafo[N:\\item x]"},
        {"\\begin{center}\nA\n\\textit{B}\n\\end{center}", "Centrado[N:A\n][I:B]"},
        {"\\begin{quote}\nq\n\\end{quote}\n\\begin{quotation}\n\\end{quotation}", "Cita[N:q] Cita"},
        {"\\begin{equation*}\n\\frac{a}{b}\n\\end{equation*}\n\\begin{align}\nx\n\\end{align}",
         "Ecuacion((a) / (b)) Ecuacion(x)"},
        {"\\begin{lstlisting}\n  int x;\n\ty\n\\end{lstlisting}", "Codigo(  int x;\n\ty)"},
        {"\\begin{verbatim}\nx\ny", "Codigo(x\ny)"},
        {"\\begin {otro} opciones\n  a \n\\end{otro} basura\nfin", "Parrafo[N:a] Parrafo[N:fin]"},
        {"\\end{itemize}\n\\item suelto", "Parrafo[N:\\end{itemize} \\item suelto]"},
        {"\\begin{itemize", "Parrafo[N:\\begin{itemize]"},
        {"Texto \\var{titulo}\n\\section{\\var{autor}}", "Parrafo[N:Texto Informe] Titulo1(Ana)"},
        {"\\table[1]", "Tabla(Region;Ventas/Norte;10)"},
        {"párrafo\n\\groupby{Region}{Ventas}", "Parrafo[N:párrafo] Tabla(Region;Reg.;Suma de Ventas;%/Sur;1;30.00;66.7%/Norte;2;15.00;33.3%)"},
        {"\\groupby{Regoin}", "Destacado(Advertencia|Tabla \\groupby|No existe la columna 'Regoin'.)"},
        {"\\groupby{Region}{Ventas", "Parrafo[N:\\groupby{Region}{Ventas]"},
        {"Total \\sum{Ventas} y $\\frac{1}{2}$", "Parrafo[N:Total 45.00 y ][$:(1) / (2)]"},
    };
    // A mismatch is reported with its input and the loop goes on, so one run shows all the failing
    // cases.
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(describir(render(entrada)), esperado) << entrada;
}

// Nesting as deep as the text is long: no step may follow it on the stack, and none may
// read the same text again for every level.
TEST_F(Render, AnidamientoProfundo) {
    // At this depth a function calling itself once per level would need 100000 stack frames, and
    // rereading the rest of the text at each level would take billions of steps.
    constexpr std::size_t D = 100000;
    const std::string x = "x";
    // Owns both strings, because they are put together at run time from repeated pieces.
    struct Caso {
        std::string entrada;
        std::string esperado;
    };
    // Openers and closers are repeated apart, which nests them. With two levels the first case
    // would be \frac{\frac{x}{y}}{y}, giving "((x) / (y)) / (y)". The unclosed cases differ by
    // context: in a formula the braces go and \frac stays, while in a paragraph an unclosed
    // \textbf{ or \var{ remains exactly as written. The case with bytes 1 and 2 checks that
    // control characters in the input come through unchanged.
    const Caso casos[] = {
        {"$$" + repetir("\\frac{", D) + "x" + repetir("}{y}", D) + "$$",
         "Ecuacion(" + repetir("(", D) + "x" + repetir(") / (y)", D) + ")"},
        {"$$" + repetir("\\sqrt{", D) + "x" + repetir("}", D) + "$$",
         "Ecuacion(" + repetir("√(", D) + "x" + repetir(")", D) + ")"},
        {"$$" + repetir("\\frac{1}{\\sqrt{", D) + "x" + repetir("}}", D) + "$$",
         "Ecuacion(" + repetir("(1) / (√(", D) + "x" + repetir("))", D) + ")"},
        {"$$" + repetir("\\text{", D) + "x" + repetir("}", D) + "$$", "Ecuacion(x)"},
        {"$$" + repetir("\\frac{", D) + "$$", "Ecuacion(" + repetir("\\frac", D) + ")"},
        {repetir("{", D) + "a" + repetir("}", D), "Parrafo[N:" + repetir("{", D) + "a" + repetir("}", D) + "]"},
        {repetir("\\textbf{", D) + "a" + repetir("}", D), "Parrafo[B:a]"},
        {"\\textbf{" + repetir("\\emph{", D) + "a" + repetir("}", D) + "}", "Parrafo[B:a]"},
        {repetir("\\textbf{", D), "Parrafo[N:" + repetir("\\textbf{", D) + "]"},
        {repetir("\\var{", D), "Parrafo[N:" + repetir("\\var{", D) + "]"},
        {"\\section{" + repetir("{", D) + "T" + repetir("}", D) + "}",
         "Titulo1(" + repetir("{", D) + "T" + repetir("}", D) + ")"},
        {"\\begin{callout}" + repetir("[", D) + "{ok}\n\\end{callout}", "Destacado(Exito|Logro / Cumplimiento|)"},
        {"$$\x01\x02" + repetir("\\frac{", D) + "x" + repetir("}{y}", D) + "$$",
         "Ecuacion(\x01\x02" + repetir("(", D) + "x" + repetir(") / (y)", D) + ")"},
        {"$$" + repetir("\\frac{\\le ", D) + "x" + repetir("}{y}", D) + "$$",
         "Ecuacion(" + repetir("(\\le ", D) + "x" + repetir(") / (y)", D) + ")"},
    };
    for (const Caso& c : casos) {
        const std::string obtenido = describir(render(c.entrada));
        // Compared as a plain condition, since an equality check would print both strings whole,
        // hundreds of thousands of characters, on failure. The message keeps the first 40 bytes of
        // the input and 80 of the result.
        EXPECT_TRUE(obtenido == c.esperado) << c.entrada.substr(0, 40) << " -> " << obtenido.substr(0, 80);
    }
    // Escaped braces inside nested groups turn into real braces at every level, which changes
    // the groups around them: slower, but bounded.
    const auto ecuacion = render("$$" + repetir("\\frac{\\{", D / 10) + "x" + repetir("}{y}", D / 10) + "$$");
    // Must stop the test on failure, because the next line reads element 0. With 10000 levels,
    // just the kind and number of elements are checked here, not the text.
    ASSERT_EQ(ecuacion.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ElementoLatex::Ecuacion>(ecuacion[0].variante));
    // The escaped brace is the whole content of each group, so "\emph{\{} " must become "{ ". If
    // the brace it turns into were then taken as the opening of a group, the groups after it would
    // be paired wrongly.
    EXPECT_EQ(latex_a_texto_plano(repetir("\\emph{\\{} ", 200)), repetir("{ ", 200));
    const std::string plano = latex_a_texto_plano(repetir("\\emph{\\{} ", D));
    EXPECT_TRUE(plano.starts_with("{ "));
    // The long version is checked by its properties: one brace for each of the 100000 repetitions
    // and, below, no command name left over. The cast gives both sides the signed type that
    // std::count returns.
    EXPECT_EQ(std::count(plano.begin(), plano.end(), '{'), static_cast<std::ptrdiff_t>(D));
    EXPECT_EQ(plano.find("emph"), std::string::npos);
}

// The text written from every built-in template renders with every macro and data table
// resolved: nothing of the markup is left to show as text.
TEST_F(Render, TextoDeLasPlantillasIncorporadas) {
    // A failed ASSERT inside the loop ends the whole test, so the styles after it are not tried.
    for (const EstiloPlantillaReporte estilo : kEstilosPlantilla) {
        // The same template and table serve to build the blocks, write the text and render it, so
        // the macros are resolved against the data the template was made for.
        const PlantillaVdss p = PlantillaVdss::predeterminada_por_tipo(estilo, tabla);
        const std::string codigo = generar_codigo_latex_desde_bloques(p, tabla);
        const auto elementos = renderizar_codigo_latex(codigo, p, tabla, enlaces, 100.0);
        ASSERT_FALSE(elementos.empty());
        // The written text opens with \section{\var{titulo}}, so the first element also proves
        // that a macro inside a heading is replaced by the title.
        EXPECT_EQ(describir(elementos[0]), "Titulo1(" + p.titulo + ")");
        const std::string todo = describir(elementos);
        // The last two entries are not markup: a macro replaced by such a message would leave no
        // backslash command behind, and the other searches would miss it.
        for (const char* resto : {"\\var", "\\sum", "\\avg", "\\fx", "\\groupby", "\\table", "\\begin", "\\item",
                                  "\\textbf", "Columna '", "Error fx"})
            EXPECT_EQ(todo.find(resto), std::string::npos) << resto << " en " << todo;
    }
}

// The comment rule written plainly: a "%" not after a backslash ends its line, but inside
// verbatim blocks (whose closing line counts from its second character); every line ends
// in "\n", a "\r" before a line break dropped.
std::string sin_comentarios(std::string_view t) {
    // Serves as the reference for the random test below, so it works on the whole text in one
    // simple pass and shares no code with the renderer.
    std::string r;
    bool verbatim = false;
    // After the last line the index lands past the end and the loop stops. A text ending in a line
    // break therefore gets no extra blank line, one without a final break gains it, and an empty
    // text stays empty.
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t j = std::min(t.find('\n', i), t.size());
        std::string_view l = t.substr(i, j - i);
        // Drops a single "\r", and just before a real line break: "a\r\r\n" becomes "a\r\n", and a
        // "\r" at the very end of the text is kept.
        if (j < t.size() && l.ends_with('\r')) l.remove_suffix(1);
        i = j + 1;
        // Gives the position of the first comment sign from the given index on, or the line length
        // if there is none, so that the cut then keeps the whole line. In "50\% % nota" the sign
        // at index 3 follows a backslash and is skipped, and the one at index 5 cuts, leaving
        // "50\% ". It captures the line by reference and so sees it with the "\r" already removed.
        const auto corte = [&](std::size_t desde) {
            for (std::size_t k = desde; k < l.size(); ++k)
                if (l[k] == '%' && (k == 0 || l[k - 1] != '\\')) return k;
            return l.size();
        };
        if (!verbatim) {
            // The opening line is copied whole, even with a comment sign before the command. It is
            // not searched for a closing command, so a block opened and closed on one line stays
            // open for the next.
            if (l.find("\\begin{verbatim}") != std::string_view::npos) {
                verbatim = true;
            } else {
                l = l.substr(0, corte(0));
            }
        } else if (l.find("\\end{verbatim}") != std::string_view::npos) {
            verbatim = false;
            // Starting at index 1 keeps a "%" in the first column: "% \end{verbatim} % c" becomes
            // "% \end{verbatim} ".
            l = l.substr(0, corte(1));
        }
        r += l;
        r += '\n';
    }
    return r;
}

// The renderer strips comments and expands data macros a line at a time, and a text at a time
// from a macro whose group runs past its line, the result running ahead of the reading where
// values are longer than their macros: random texts of macros, groups across lines, escaped
// and unclosed braces (which send the closing search to the table of every group), comments,
// verbatim blocks and carriage returns render as the whole text stripped, then expanded.
TEST_F(Render, ComentariosYMacrosComoSobreElTextoEntero) {
    // Makes the value much longer than its macro: the 12 characters of \var{titulo} become 39, so
    // the expanded text outgrows what has been read. It must be set before the first render of the
    // test.
    plantilla.titulo = "Informe trimestral de ventas por región";
    // Pieces are joined without separators, so neighbours can form new constructs: "\var{", "ab"
    // and "}" in a row make a macro with an unknown name.
    constexpr std::string_view kPiezas[] = {
        "\\var{titulo}", "\\var{filas}",     "\\var{ autor }", "\\var {titulo}",     "\\var{ti\ntulo}",
        "\\var{",        "\\sum{Ventas}",    "\\count{Region}", "\\fx{1+2}",          "\\var{ti\\}tulo}",
        "{",              "}",                 "\\{",              "\\}",                 "\n",
        "\n\n",           " texto ",           "\\textbf{",        "$x$",                 "\\\\",
        "\\",            "ab",                "% nota \\var{",    "\\%",                 "\n\\begin{verbatim}\n",
        "\n\\end{verbatim}", "\r\r\n",          "\r",               "\\begin{itemize}\n\\item ", "$$ \\frac{",
    };
    // With a fixed seed this generator gives the same sequence on every platform, and taking
    // remainders avoids the library distributions, whose results may differ between
    // implementations. A failing text therefore comes back on each run.
    std::mt19937 azar(7);
    std::size_t comparados = 0;
    for (int caso = 0; caso < 600; ++caso) {
        std::string codigo;
        // The first 300 texts have 1 to 30 pieces, which keeps failures readable, and the other
        // 300 have up to 400, enough for groups that span many lines.
        const std::size_t piezas = 1 + azar() % (caso < 300 ? 30 : 400);
        for (std::size_t k = 0; k < piezas; ++k) codigo += kPiezas[azar() % std::size(kPiezas)];
        // Comments go first and macros second, over the entire text. In the other order a "%"
        // brought in by a value would be taken as the start of a comment.
        const std::string esperado = expandir_macros_datos(sin_comentarios(codigo), plantilla, tabla, enlaces, 95.0);
        // Rendering that text strips and expands it again: it is rendered with a "\r" before
        // every line break, which stripping takes away, and only where the rest changes nothing.
        std::string con_retornos;
        // Without the added "\r", a carriage return that belongs to the text would be lost:
        // "\r\r\n" strips to "\r\n", and a second stripping would leave "\n". With it, "\r\n" goes
        // in as "\r\r\n" and comes out as it was.
        for (const char c : esperado) con_retornos += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
        // A text is skipped when a second expansion would alter it, for instance because a
        // replaced value and its neighbours form a new macro, or when stripping does not give it
        // back. Comparing the two renders would then say nothing about the renderer.
        if (expandir_macros_datos(esperado, plantilla, tabla, enlaces, 95.0) != esperado ||
            sin_comentarios(con_retornos) != esperado)
            continue;
        ++comparados;
        EXPECT_EQ(describir(render(codigo)), describir(render(con_retornos))) << codigo;
    }
    // Guards the test against its own filter: if more and more texts were skipped, it would
    // otherwise pass while comparing hardly anything.
    EXPECT_GT(comparados, 200u);
}

TEST_F(Render, DocumentoDeDiezMegas) {
    // The block ends in a line break, so the heading of the next copy starts on its own line, and
    // no construct stays open that could swallow the following copy.
    const std::string bloque =
        "\\section{Ventas de \\var{titulo}}\n"
        "Elaborado por \\textbf{\\var{autor}} con \\var{filas} registros; total \\sum{Ventas} % nota\n"
        "y promedio $\\frac{\\text{Ventas}}{n} \\approx \\sqrt{x^{2}}$ sobre \\textcolor{#2563EB}{Norte}.\n"
        "\n"
        "\\begin{itemize}\n\\item Uno \\alpha\n\\item Dos\n\\end{itemize}\n"
        "\\begin{tabular}{ll}\nA & B \\\\ \\hline\n1 & 2 \\\\\n\\end{tabular}\n"
        "\\begin{callout}[Nota]{info}\nTexto del aviso.\n\\end{callout}\n"
        "$$ \\sum x_{i} \\cdot \\frac{1}{2} $$\n"
        "\\groupby{Region}{Ventas}[5]\n"
        "\\hrule\n";
    const std::vector<ElementoLatex> uno = render(bloque);
    // The eight are heading, paragraph, list, table, callout, formula, grouped table and rule. The
    // two text lines form one paragraph, as the comment ends the first without leaving a blank
    // line.
    ASSERT_EQ(uno.size(), 8u) << describir(uno);
    // Adding one after the integer division takes the size past ten megabytes: a block of 500
    // bytes would give 20971 + 1 copies, or 10486000 bytes against 10485760.
    const std::size_t veces = 10 * 1024 * 1024 / bloque.size() + 1;
    const std::vector<ElementoLatex> todos = render(repetir(bloque, veces));
    // The indices below rely on this count, so a mismatch has to end the test here.
    ASSERT_EQ(todos.size(), uno.size() * veces);
    // Copy k starts at element k * 8. The first, middle and last copies are compared with the
    // single render, which shows a state carried from one block to the next without comparing
    // every element.
    for (const std::size_t k : {std::size_t{0}, veces / 2, veces - 1})
        for (std::size_t i = 0; i < uno.size(); ++i) EXPECT_EQ(todos[k * uno.size() + i], uno[i]);
}

}  // namespace
}  // namespace dossa
