// Velto-TeX inline text: group readers, runs, plain text, formulas, LaTeX escaping and runs
// written as LaTeX; colours that may reach HTML and LaTeX; formula wrappers of words.
#include "latex_describir.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace dossa {
namespace {

using prueba::describir;
using TipoEstilo = EstiloFragmento::Tipo;

enum class Paso { Llaves, Corchetes, Fragmentos, Plano, Matematica, Escapar };

std::string aplicar(Paso paso, const std::string& entrada) {
    const auto grupo = [](const std::optional<GrupoLeido>& g) {
        return g ? g->texto + "|" + std::to_string(g->fin) : std::string("nada");
    };
    switch (paso) {
        case Paso::Llaves: return grupo(leer_vudiv_llaves(entrada, 0));
        case Paso::Corchetes: return grupo(leer_vudiv_corchetes(entrada, 0));
        case Paso::Fragmentos: return describir(texto_a_fragmentos(entrada));
        case Paso::Plano: return latex_a_texto_plano(entrada);
        case Paso::Matematica: return matematica_a_unicode(entrada);
        case Paso::Escapar: return escapar_latex(entrada);
    }
    return {};
}

struct CasoPaso {
    Paso paso;
    std::string entrada;
    std::string esperado;
};

TEST(TextoVeltoTex, EjemplosDeLaMarcaEnLinea) {
    const CasoPaso casos[] = {
        {Paso::Llaves, "{a {b} \\} c}", "a {b} } c|12"},
        {Paso::Llaves, "{a {b}", "nada"},
        {Paso::Llaves, "x{a}", "nada"},
        {Paso::Corchetes, "[a [b] c]x", "a [b] c|9"},
        {Paso::Corchetes, "[a \\]", "a \\|5"},
        {Paso::Fragmentos, "Total: \\textbf{50\\%}", "[N:Total: ][B:50%]"},
        {Paso::Fragmentos, "\\textbf {x}", "[B:x]"},
        {Paso::Fragmentos, "\\textbf x", "[N:\\textbf x]"},
        {Paso::Fragmentos, "\\textcolor{#16A34A}{listo}", "[C#16A34A:listo]"},
        {Paso::Fragmentos, "\\textcolor{red}", "[N:\\textcolor{red}]"},
        {Paso::Fragmentos, "a\\\\b", "[N:a\nb]"},
        {Paso::Fragmentos, "\\$5 y $x^{2}$", "[N:$5 y ][$:x²]"},
        {Paso::Fragmentos, "costo $5", "[N:costo $5]"},
        {Paso::Fragmentos, "\\alpha\\beta", "[N:αβ]"},
        {Paso::Fragmentos, "\\alpha x", "[N:α x]"},
        {Paso::Fragmentos, "\\Sigma", "[N:∑]"},
        {Paso::Fragmentos, "\\foo{bar}", "[N:\\foo{bar}]"},
        {Paso::Fragmentos, "{\\bf x}", "[N:{\\bf x}]"},
        {Paso::Fragmentos, "a $$ b", "[N:a ][$:][N: b]"},
        {Paso::Fragmentos, "Media $$ \\bar{x} \\approx \\alpha $$ fin", "[N:Media ][$$:\\barx ≈ α][N: fin]"},
        {Paso::Fragmentos, "a $$ b $ c", "[N:a ][$:][N: b $ c]"},
        {Paso::Fragmentos, "$$$$", "[$$:]"},
        {Paso::Fragmentos, "", ""},
        {Paso::Fragmentos, "\\emph{\\alpha} \\large{G}\\footnotesize {p}\\code{c}\\underline{u}\\it{i}",
         "[I:\\alpha][N: ][G:G][P:p][M:c][U:u][I:i]"},
        {Paso::Fragmentos, "fin\\", "[N:fin\\]"},
        {Paso::Fragmentos, "\\# \\& \\_ \\{ \\}", "[N:# & _ { }]"},
        {Paso::Plano, "\\textbf{a \\emph{b}}", "a b"},
        {Paso::Plano, "50\\% \\underline{real}", "50% real"},
        {Paso::Plano, "\\textbf{x} \\alpha \\\\ {y}", "x \\alpha \\\\ {y}"},
        {Paso::Plano, "\\textbf{abierto \\textbf{x}", "\\textbf{abierto \\textbf{x}"},
        {Paso::Plano, "\\textbf{a \\} b}", "a } b"},
        {Paso::Matematica, "a \\le b", "a \\le b"},
        {Paso::Matematica, "x_{i}", "x_i"},
        {Paso::Matematica, "x^{10}", "x^10"},
        {Paso::Matematica, "\\cdots", "·s"},
        {Paso::Matematica, "\\frac{a+1}{\\sqrt{b}}", "(a+1) / (√(b))"},
        {Paso::Matematica, "\\frac{a} {b}", "\\fraca b"},
        {Paso::Matematica, "\\left( x \\right)^{2}", "( x )²"},
        {Paso::Matematica, "\\sqrt[3]{x}", "\\sqrt[3]x"},
        {Paso::Matematica, "  E = mc^{2}  ", "E = mc²"},
        {Paso::Matematica, "\\frac{ \\frac{1}{2} }{\\sqrt{\\frac{a}{b}}} \\cdot y^{3}", "((1) / (2)) / (√((a) / (b))) · y³"},
        {Paso::Matematica, "\\left\\frac{a}{b}", "(a) / (b)"},
        {Paso::Escapar, "50% de C:\\datos", "50\\% de C:\\textbackslash{}datos"},
        {Paso::Escapar, "#$&_{}^~", "\\#\\$\\&\\_\\{\\}\\textasciicircum{}\\textasciitilde{}"},
    };
    for (const CasoPaso& c : casos) EXPECT_EQ(aplicar(c.paso, c.entrada), c.esperado) << c.entrada;
}

// A formula word written "\text{Eficiencia}" came out as "\textEficiencia", and "95\%" kept
// its backslash.
TEST(TextoVeltoTex, FormulasConPalabrasYPorcentajes) {
    const CasoPaso casos[] = {
        {Paso::Matematica, "\\text{Eficiencia} = 95\\%", "Eficiencia = 95%"},
        {Paso::Matematica, "\\mathrm{d}x", "dx"},
        {Paso::Matematica, "\\operatorname{max}(a, b)", "max(a, b)"},
        {Paso::Matematica, "\\frac{\\text{Ventas}}{100}", "(Ventas) / (100)"},
        {Paso::Matematica, "\\text{sin cerrar", "\\textsin cerrar"},
        {Paso::Fragmentos, "Margen $\\text{Margen} \\geq 20\\%$", "[N:Margen ][$:Margen ≥ 20%]"},
    };
    for (const CasoPaso& c : casos) EXPECT_EQ(aplicar(c.paso, c.entrada), c.esperado) << c.entrada;
}

TEST(TextoVeltoTex, ColoresAceptados) {
    const std::pair<std::string, std::optional<std::string>> casos[] = {
        {"#2563EB", "#2563EB"},
        {"  #16a34a ", "#16a34a"},
        {"#abc", "#aabbcc"},
        {"red", "red"},
        {"DarkBlue", "DarkBlue"},
        {"#12345", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"##2563EB", std::nullopt},
        {"red\" onmouseover=\"x", std::nullopt},
        {"red;background:url(x)", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
        {"azul oscuro", std::nullopt},
        {"", std::nullopt},
        {"HTML:2563EB", std::nullopt},
    };
    for (const auto& [texto, color] : casos) EXPECT_EQ(color_de_marcado(texto), color) << texto;
    // A run whose colour is not one of these keeps its text and no colour.
    EXPECT_EQ(describir(texto_a_fragmentos("a \\textcolor{red\"><b}{hola} \\textcolor{#abc}{x}")),
              "[N:a ][N:hola][N: ][C#aabbcc:x]");
}

TEST(TextoVeltoTex, FragmentosALatex) {
    const auto run = [](std::string t, EstiloFragmento e) { return FragmentoTexto{std::move(t), std::move(e)}; };
    struct CasoLatex {
        std::vector<FragmentoTexto> fragmentos;
        std::string latex;
    };
    const CasoLatex casos[] = {
        {{run("A&B", EstiloFragmento::con_color("#2563EB"))}, "\\textcolor[HTML]{2563EB}{A\\&B}"},
        {{run("x", EstiloFragmento::con_color("#16a34a"))}, "\\textcolor[HTML]{16A34A}{x}"},
        {{run("x", EstiloFragmento::con_color("#abc"))}, "\\textcolor[HTML]{AABBCC}{x}"},
        {{run("rojo", EstiloFragmento::con_color("red"))}, "\\textcolor{red}{rojo}"},
        {{run("x}y", EstiloFragmento::con_color("red}{\\input{/etc/passwd}"))}, "x\\}y"},
        {{run("a_b ", EstiloFragmento::de(TipoEstilo::Normal)), run("50%", EstiloFragmento::de(TipoEstilo::Negrita)),
          run("i", EstiloFragmento::de(TipoEstilo::Cursiva)), run("u", EstiloFragmento::de(TipoEstilo::Subrayado)),
          run("m", EstiloFragmento::de(TipoEstilo::Monoespaciado)), run("g", EstiloFragmento::de(TipoEstilo::Grande)),
          run("p", EstiloFragmento::de(TipoEstilo::Pequena)), run("x^2_{i}", EstiloFragmento::de(TipoEstilo::Matematica))},
         "a\\_b \\textbf{50\\%}\\textit{i}\\underline{u}\\texttt{m}{\\large g}{\\small p}$x^2_{i}$"},
        // A formula goes as it was written: its escapes stay single, a bare character from a
        // data value is escaped, and one whose braces do not balance falls back to its text.
        {texto_a_fragmentos("$\\text{Margen} \\geq 20\\%$ fin"), "$\\text{Margen} \\geq 20\\%$ fin"},
        {texto_a_fragmentos("$a \\& b \\# c$"), "$a \\& b \\# c$"},
        {{FragmentoTexto{"x", EstiloFragmento::de(TipoEstilo::Matematica), "a & 5% #1"}}, "$a \\& 5\\% \\#1$"},
        {{FragmentoTexto{"(a) / (b", EstiloFragmento::de(TipoEstilo::Matematica), "\\frac{a}{b"}}, "$(a) / (b$"},
        {{run("a & b # $", EstiloFragmento::de(TipoEstilo::Matematica))}, "$a \\& b \\# \\$$"},
        // A formula displayed inside a line is displayed; an empty one writes nothing.
        {texto_a_fragmentos("Media $$ \\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2} $$ fin"),
         "Media \\[\\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2}\\] fin"},
        {texto_a_fragmentos("a $$ b"), "a  b"},
    };
    for (const CasoLatex& c : casos) EXPECT_EQ(fragmentos_a_latex(c.fragmentos), c.latex) << c.latex;
}

// Text reaches LaTeX escaped, Greek and Cyrillic in the commands of their fonts, and any
// other character LaTeX cannot set as a visible box; verbatim code that would end its block
// early, or holds such letters, becomes escaped typewriter lines.
TEST(TextoVeltoTex, LetrasQueLatexPuedeEscribir) {
    const std::pair<std::string, std::string> casos[] = {
        {"Łódź, İstanbul, Ærø ñ €", "Łódź, İstanbul, Ærø ñ €"},
        {"α y Ωμέγα-Привет мир", "\\VeltoGriego{α} y \\VeltoGriego{Ωμέγα}-\\VeltoCirilico{Привет} \\VeltoCirilico{мир}"},
        {"东京 a", "\\VeltoSinLetra{}\\VeltoSinLetra{} a"},
        {"x\x01y\x7F z\xFF", "x\\VeltoSinLetra{}y\\VeltoSinLetra{} z\\VeltoSinLetra{}"},
        {"50% #1 {α}", "50\\% \\#1 \\{\\VeltoGriego{α}\\}"},
    };
    for (const auto& [texto, latex] : casos) EXPECT_EQ(escapar_latex(texto), latex) << texto;

    EXPECT_EQ(codigo_a_latex("if (a) {\n  b = \"ñ\"; % x\n}"),
              "\\begin{verbatim}\nif (a) {\n  b = \"ñ\"; % x\n}\n\\end{verbatim}\n");
    EXPECT_EQ(codigo_a_latex("x \\end{verbatim} \\input{y}\n  Привет"),
              "\\begin{flushleft}\\ttfamily\n\\mbox{}x\\ \\textbackslash{}end\\{verbatim\\}\\ \\textbackslash{}input\\{y\\}"
              "\\\\\n\\mbox{}\\ \\ \\VeltoCirilico{Привет}\n\\end{flushleft}\n");
}

// A letter typed as a base and a combining accent is written as the one letter the fonts
// have; Unicode blanks become TeX spaces of their kind and line separators line ends, and
// no text ever writes an empty line, which would end a paragraph inside a heading or a cell.
TEST(TextoVeltoTex, LetrasCompuestasYBlancosUnicode) {
    const std::pair<std::string, std::string> casos[] = {
        {"Cafe\xCC\x81 en Espan\xCC\x83" "a", "Café en España"},
        {"A\xCC\x8A" "ngstro\xCC\x88m", "Ångström"},
        {"\xCE\xB1\xCC\x81 \xD0\x98\xCC\x86", "\\VeltoGriego{ά} \\VeltoCirilico{Й}"},
        {"x\xCC\x81", "x\\VeltoSinLetra{}"},  // no letter to compose with: still a box
        {"a\xE2\x80\x83" "b\xE2\x80\x82" "c\xE3\x80\x80" "d", "a\\quad{}b\\enskip{}c\\quad{}d"},
        {"1\xE2\x80\x87" "000 10\xE2\x80\xAF%", "1\\phantom{0}000 10\\,\\%"},
        {"a\xE2\x80\x89" "b\xE2\x80\x8A" "c\xE2\x80\x8B" "d", "a\\hspace{.2em}b\\hspace{.1em}c\\hspace{0pt}d"},
        {"\xE1\x9A\x80" "a\xE2\x80\x84" "b\xE2\x80\x85" "c\xE2\x80\x86" "d\xE2\x80\x88" "e\xE2\x81\x9F" "f",
         " a\\hspace{.333em}b\\hspace{.25em}c\\hspace{.167em}d\\phantom{.}e\\hspace{.222em}f"},
        {"uno\xE2\x80\xA8" "dos\xC2\x85" "tres\fcuatro\r\ncinco\rseis\xE2\x80\xA9" "siete",
         "uno\ndos\ntres\ncuatro\ncinco\nseis\nsiete"},
        {"a\n\nb", "a\n\\endgraf\nb"},
        {"a\r\n \r\n\r\nb", "a\n \\endgraf\n\\endgraf\nb"},
        {"a\xE2\x80\xA8\xE2\x80\xA8" "b", "a\n\\endgraf\nb"},
        {"\n\x0C" "x", "\n\\endgraf\nx"},
    };
    for (const auto& [texto, latex] : casos) EXPECT_EQ(escapar_latex(texto), latex) << texto;

    // Formulas and code compose their letters too; code keeps its lines as lines.
    EXPECT_EQ(fuente_matematica_latex("\\text{Produccio\xCC\x81n} = x", false), "\\text{Producción} = x");
    EXPECT_EQ(formula_unicode_a_latex("e\xCC\x81 \xE2\x89\xA4 1"), "\\mbox{é} \\leq  1");
    EXPECT_EQ(codigo_a_latex("a = \"n\xCC\x83\"\fb\xE2\x80\xA8" "c"),
              "\\begin{verbatim}\na = \"ñ\"\nb\nc\n\\end{verbatim}\n");
    const std::vector negrita{FragmentoTexto{"Cafe\xCC\x81\xE2\x80\x83" "1", EstiloFragmento::de(TipoEstilo::Negrita)}};
    EXPECT_EQ(fragmentos_a_latex(negrita), "\\textbf{Café\\quad{}1}");
}

// A formula's source goes to LaTeX as typed when math mode takes it; a command math mode
// does not take prints as its name, and a formula that would stop TeX, or could run
// anything, is refused (the caller then writes its Unicode text).
TEST(TextoVeltoTex, FormulasComoLatex) {
    struct Caso {
        std::string fuente;
        bool alineada;
        std::optional<std::string> latex;
    };
    const Caso casos[] = {
        {"\\alpha + \\beta = \\gamma", false, "\\alpha + \\beta = \\gamma"},
        {"\\sum_{i=1}^{n} x_i \\leq \\sqrt{y} \\cdot \\pi", false, "\\sum_{i=1}^{n} x_i \\leq \\sqrt{y} \\cdot \\pi"},
        {"\\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2}", false,
         "\\bar{x} = \\frac{\\sum_{i=1}^{n} x_i}{n} \\approx \\alpha + \\beta^{2}"},
        {"\\frac12 + \\sqrt[3]{x} + \\left( a \\right)^2 + x''", false, "\\frac12 + \\sqrt[3]{x} + \\left( a \\right)^2 + x''"},
        {"e^\\frac{a}{b} + x_\\text{max} + \\sqrt\\alpha", false, "e^{\\frac{a}{b}} + x_{\\text{max}} + \\sqrt\\alpha"},
        {"\\text{Margen \\{α\\} 5\\%} \\geq 20\\%", false, "\\text{Margen \\{\\VeltoGriego{α}\\} 5\\%} \\geq 20\\%"},
        {"α ≤ ñ", false, "\\alpha  \\leq  \\mbox{ñ}"},
        {"a & 5% #1 $", false, "a \\& 5\\% \\#1 \\$"},
        {"a &= b \\\\\n\n c &= d", true, "a &= b \\\\\n  c &= d"},
        // What could run, read or end something prints as typed.
        {"\\input{/etc/passwd}", false, "\\backslash\\mathrm{input}{/etc/passwd}"},
        {"\\immediate\\write18{rm x}", false, "\\backslash\\mathrm{immediate}\\backslash\\mathrm{write}18{rm x}"},
        {"\\end{document} \\) \\[", false, "\\backslash\\mathrm{end}{document} \\backslash\\mbox{)} \\backslash\\mbox{[}"},
        {"\\frac\\foo2", false, "\\frac{\\backslash\\mathrm{foo}}2"},
        // What would stop TeX.
        {"{a", false, std::nullopt},
        {"a}", false, std::nullopt},
        {"x^", false, std::nullopt},
        {"x^2^3", false, std::nullopt},
        {"x_1_2", false, std::nullopt},
        {"x^2'", false, std::nullopt},
        {"^^5cinput", false, std::nullopt},
        {"\\frac{a}", false, std::nullopt},
        {"\\left( x", false, std::nullopt},
        {"\\left x \\right)", false, std::nullopt},
        {"( x \\right)", false, std::nullopt},
        {"{\\left( x } \\right)", false, std::nullopt},
        {"\\sqrt[\\input]{x}", false, std::nullopt},
        {"\\text{abierto", false, std::nullopt},
        {"a \\\\ b", false, std::nullopt},
        {"{a & b}", true, std::nullopt},
        {"x\\", false, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(fuente_matematica_latex(c.fuente, c.alineada), c.latex) << c.fuente;
    // Deep nesting is read without recursion.
    const std::string hondo = std::string(100000, '{') + "x" + std::string(100000, '}');
    EXPECT_EQ(fuente_matematica_latex(hondo, false), hondo);
    EXPECT_EQ(fuente_matematica_latex(std::string(100000, '{'), false), std::nullopt);
    // The Unicode text written instead is always one math mode takes.
    EXPECT_EQ(formula_unicode_a_latex("5% {a} x^"), "\\mbox{5\\% \\{a\\} x\\textasciicircum{}}");
    EXPECT_EQ(formula_unicode_a_latex("α ≤ β_1"), "\\alpha  \\leq  \\beta _1");
}

// The plain-text rule searches again from the start after each replacement: a replacement
// can form a new command, and escaped braces come out as real braces. The single walk must
// agree with doing it step by step as written.
std::string plano_paso_a_paso(std::string s) {
    const auto todo = [](std::string t, std::string_view de, std::string_view por) {
        for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + por.size()))
            t.replace(i, de.size(), por);
        return t;
    };
    s = todo(todo(todo(todo(std::move(s), "\\%", "%"), "\\$", "$"), "\\&", "&"), "\\_", "_");
    for (std::string_view c : {"\\textbf{", "\\textit{", "\\emph{", "\\underline{", "\\texttt{"}) {
        for (;;) {
            const std::size_t p = s.find(c);
            if (p == std::string::npos) break;
            const auto g = leer_vudiv_llaves(s, p + c.size() - 1);
            if (!g) break;
            s = s.substr(0, p) + g->texto + s.substr(g->fin);
        }
    }
    return s;
}

TEST(TextoVeltoTex, TextoPlanoIgualAlReemplazoPasoAPaso) {
    const char* casos[] = {
        "\\text\\textbf{bf{x}}",
        "\\textbf{\\textit{a\\}b}}",
        "\\\\textbf{{a}}",
        "\\textbf{\\{x\\}} y \\emph{\\textbf{z}}",
        "\\textbf{}{\\textbf{}}",
        "\\\\textbf{}{x}",
        "\\tex\\textbf{tbf{a}}",
        "\\textbf{a}\\textbf{b \\textbf{c}} \\texttt{\\underline{\\emph{d}}}",
        "\\textbf{a\\\\\\}b}",
        "\\textbf{x}\\textbf{",
    };
    for (const char* c : casos) EXPECT_EQ(latex_a_texto_plano(c), plano_paso_a_paso(c)) << c;
    // Random texts made of the pieces that matter.
    const char* piezas[] = {"\\textbf{", "\\emph{", "{", "}", "\\", "\\{", "\\}", "a", " ", "bf{", "\\text", "\\%"};
    std::uint32_t estado = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        const int largo = 1 + n % 14;
        for (int k = 0; k < largo; ++k) {
            estado = estado * 1103515245u + 12345u;
            s += piezas[(estado >> 16) % std::size(piezas)];
        }
        ASSERT_EQ(latex_a_texto_plano(s), plano_paso_a_paso(s)) << s;
    }
}


// The formula rule as written: search from the start, convert the parts by the same rule
// (recursively: the texts here are short), then the replacements, then the braces.
std::string matematica_paso_a_paso(std::string_view formula) {
    const auto todo = [](std::string t, std::string_view de, std::string_view por) {
        for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + por.size()))
            t.replace(i, de.size(), por);
        return t;
    };
    std::string s(tabro::recortar(formula));
    for (std::size_t p; (p = s.find("\\frac{")) != std::string::npos;) {
        const auto num = leer_vudiv_llaves(s, p + 5);
        if (!num || num->fin >= s.size() || s[num->fin] != '{') break;
        const auto den = leer_vudiv_llaves(s, num->fin);
        if (!den) break;
        s = s.substr(0, p) + "(" + matematica_paso_a_paso(num->texto) + ") / (" + matematica_paso_a_paso(den->texto) +
            ")" + s.substr(den->fin);
    }
    for (std::size_t p; (p = s.find("\\sqrt{")) != std::string::npos;) {
        const auto g = leer_vudiv_llaves(s, p + 5);
        if (!g) break;
        s = s.substr(0, p) + "√(" + matematica_paso_a_paso(g->texto) + ")" + s.substr(g->fin);
    }
    for (const auto& [de, por] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"\\left(", "("},     {"\\right)", ")"},    {"\\left[", "["},      {"\\right]", "]"},
             {"\\cdot", "·"},      {"\\times", "×"},     {"\\div", "÷"},        {"\\pm", "±"},
             {"\\leq", "≤"},       {"\\geq", "≥"},       {"\\neq", "≠"},        {"\\approx", "≈"},
             {"\\rightarrow", "→"}, {"\\Rightarrow", "⇒"}, {"\\infty", "∞"},     {"\\sum", "∑"},
             {"\\prod", "∏"},      {"\\Delta", "Δ"},     {"\\Sigma", "∑"},      {"\\alpha", "α"},
             {"\\beta", "β"},      {"\\gamma", "γ"},     {"\\delta", "δ"},      {"\\mu", "μ"},
             {"\\sigma", "σ"},     {"\\pi", "π"},        {"\\theta", "θ"},      {"\\lambda", "λ"},
             {"\\omega", "ω"},     {"^{2}", "²"},        {"^{3}", "³"}})
        s = todo(std::move(s), de, por);
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        bool quitada = false;
        for (std::string_view w : {"\\text{", "\\mathrm{", "\\operatorname{"}) {
            if (std::string_view(s).substr(i, w.size()) == w && leer_vudiv_llaves(s, i + w.size() - 1)) {
                i += w.size() - 1;
                quitada = true;
                break;
            }
        }
        if (!quitada) r += s[i++];
    }
    r = todo(std::move(r), "\\%", "%");
    std::erase_if(r, [](char c) { return c == '{' || c == '}'; });
    return r;
}

// Converted parts stand in their parent as marks, so that the parent's replacements skip
// them: the result must be the rule's all the same, marks' bytes in the formula included.
TEST(TextoVeltoTex, FormulasIgualAlReemplazoPasoAPaso) {
    const char* piezas[] = {"\\frac{", "\\sqrt{", "{", "}", "\\{", "\\}", "\\left", "(", "\\right", ")",
                            "\\le",    " ",       "a", "^{2}", "\\text{", "\\%", "\\cdot", "\x01", "\x02", "}{"};
    std::uint32_t estado = 777;
    for (int n = 0; n < 4000; ++n) {
        std::string s;
        const int largo = 1 + n % 16;
        for (int k = 0; k < largo; ++k) {
            estado = estado * 1103515245u + 12345u;
            s += piezas[(estado >> 16) % std::size(piezas)];
        }
        ASSERT_EQ(matematica_a_unicode(s), matematica_paso_a_paso(s)) << s;
    }
}

}  // namespace
}  // namespace dossa
