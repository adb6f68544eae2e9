// Fuzz target: the Velto-TeX renderer. The input is one markup text, rendered over a small
// fixed table with its data macros and data tables. Rendering twice gives the same
// elements; every heading has a level of 1 to 3; every coloured run carries a colour that
// may reach HTML and LaTeX; every list of runs, formula and code block writes back as LaTeX
// that stays where it is put. On short texts the
// plain-text and formula conversions, done in one walk, must equal the rules done step by
// step as written (search from the start, replace, convert parts by the same rule).
#include "comun.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Contexto {
    dossa::PlantillaVdss plantilla = dossa::PlantillaVdss::por_defecto();
    tabro::TablaDatos tabla = velto_fuzz::tabla_pequena();
    tabro::TablasEnlazadas enlaces = velto_fuzz::enlaces_pequenos();
};

std::string reemplazar(std::string t, std::string_view de, std::string_view por) {
    for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + por.size())) t.replace(i, de.size(), por);
    return t;
}

std::string plano_paso_a_paso(std::string s) {
    s = reemplazar(reemplazar(reemplazar(reemplazar(std::move(s), "\\%", "%"), "\\$", "$"), "\\&", "&"), "\\_", "_");
    for (std::string_view c : {"\\textbf{", "\\textit{", "\\emph{", "\\underline{", "\\texttt{"}) {
        for (;;) {
            const std::size_t p = s.find(c);
            if (p == std::string::npos) break;
            const auto g = dossa::leer_vudiv_llaves(s, p + c.size() - 1);
            if (!g) break;
            s = s.substr(0, p) + g->texto + s.substr(g->fin);
        }
    }
    return s;
}

// The formula rule as written, recursive (the inputs it sees are short).
std::string matematica_paso_a_paso(std::string_view formula) {
    std::string s(tabro::recortar(formula));
    for (std::size_t p; (p = s.find("\\frac{")) != std::string::npos;) {
        const auto num = dossa::leer_vudiv_llaves(s, p + 5);
        if (!num || num->fin >= s.size() || s[num->fin] != '{') break;
        const auto den = dossa::leer_vudiv_llaves(s, num->fin);
        if (!den) break;
        s = s.substr(0, p) + "(" + matematica_paso_a_paso(num->texto) + ") / (" + matematica_paso_a_paso(den->texto) +
            ")" + s.substr(den->fin);
    }
    for (std::size_t p; (p = s.find("\\sqrt{")) != std::string::npos;) {
        const auto g = dossa::leer_vudiv_llaves(s, p + 5);
        if (!g) break;
        s = s.substr(0, p) + "√(" + matematica_paso_a_paso(g->texto) + ")" + s.substr(g->fin);
    }
    static constexpr std::pair<std::string_view, std::string_view> kReemplazos[] = {
        {"\\left(", "("},     {"\\right)", ")"},    {"\\left[", "["},      {"\\right]", "]"},     {"\\cdot", "·"},
        {"\\times", "×"},     {"\\div", "÷"},       {"\\pm", "±"},         {"\\leq", "≤"},        {"\\geq", "≥"},
        {"\\neq", "≠"},       {"\\approx", "≈"},    {"\\rightarrow", "→"}, {"\\Rightarrow", "⇒"}, {"\\infty", "∞"},
        {"\\sum", "∑"},       {"\\prod", "∏"},      {"\\Delta", "Δ"},      {"\\Sigma", "∑"},      {"\\alpha", "α"},
        {"\\beta", "β"},      {"\\gamma", "γ"},     {"\\delta", "δ"},      {"\\mu", "μ"},         {"\\sigma", "σ"},
        {"\\pi", "π"},        {"\\theta", "θ"},     {"\\lambda", "λ"},     {"\\omega", "ω"},      {"^{2}", "²"},
        {"^{3}", "³"},
    };
    for (const auto& [de, por] : kReemplazos) s = reemplazar(std::move(s), de, por);
    // Words wrapped in \text, \mathrm or \operatorname keep their group, without the name.
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        bool quitada = false;
        for (std::string_view w : {"\\text{", "\\mathrm{", "\\operatorname{"}) {
            if (std::string_view(s).substr(i, w.size()) == w && dossa::leer_vudiv_llaves(s, i + w.size() - 1)) {
                i += w.size() - 1;
                quitada = true;
                break;
            }
        }
        if (!quitada) r += s[i++];
    }
    r = reemplazar(std::move(r), "\\%", "%");
    std::erase_if(r, [](char c) { return c == '{' || c == '}'; });
    return r;
}

// LaTeX written from the markup that cannot break out of where it is put: braces that pair
// up (escaped ones aside), no "$" that would open or close math, no "^^" that TeX would read
// as a character code, no byte TeX rejects.
void comprobar_latex(std::string_view latex, std::string_view de) {
    long abiertas = 0;
    for (std::size_t i = 0; i < latex.size(); ++i) {
        const auto c = static_cast<unsigned char>(latex[i]);
        if (c == '\\') {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) velto_fuzz::fallo(std::string(de) + ": a control byte");
        if (c == '$') velto_fuzz::fallo(std::string(de) + ": a bare $ in " + std::string(latex));
        if (c == '{') ++abiertas;
        if (c == '}' && --abiertas < 0) velto_fuzz::fallo(std::string(de) + ": a brace closes nothing");
    }
    if (abiertas != 0) velto_fuzz::fallo(std::string(de) + ": a brace left open");
    if (latex.find("^^") != std::string_view::npos) velto_fuzz::fallo(std::string(de) + ": a ^^ sequence");
}

void comprobar_fragmentos(const std::vector<dossa::FragmentoTexto>& fragmentos) {
    for (const dossa::FragmentoTexto& f : fragmentos) {
        if (f.estilo.tipo == dossa::EstiloFragmento::Tipo::Color && dossa::color_de_marcado(f.estilo.color) != f.estilo.color)
            velto_fuzz::fallo("a run carries a colour that is not one of ours: " + f.estilo.color);
        if (f.estilo.tipo == dossa::EstiloFragmento::Tipo::Matematica) {
            if (const auto l = dossa::fuente_matematica_latex(f.fuente, false)) comprobar_latex(*l, "an inline formula");
            comprobar_latex(dossa::formula_unicode_a_latex(f.texto), "an inline formula's Unicode text");
        } else {
            comprobar_latex(dossa::fragmentos_a_latex(std::span(&f, 1)), "a run");
        }
    }
    (void)dossa::fragmentos_a_latex(fragmentos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
    static const Contexto ctx;
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    const auto elementos = dossa::renderizar_codigo_latex(texto, ctx.plantilla, ctx.tabla, ctx.enlaces, 80.0);
    if (dossa::renderizar_codigo_latex(texto, ctx.plantilla, ctx.tabla, ctx.enlaces, 80.0) != elementos)
        velto_fuzz::fallo("the same text renders twice differently");
    for (const dossa::ElementoLatex& e : elementos) {
        using E = dossa::ElementoLatex;
        if (const auto* t = std::get_if<E::Titulo>(&e.variante); t && (t->nivel < 1 || t->nivel > 3))
            velto_fuzz::fallo("a heading of level " + std::to_string(t->nivel));
        if (const auto* p = std::get_if<E::Parrafo>(&e.variante)) comprobar_fragmentos(p->fragmentos);
        if (const auto* c = std::get_if<E::Cita>(&e.variante)) comprobar_fragmentos(c->fragmentos);
        if (const auto* c = std::get_if<E::Centrado>(&e.variante)) comprobar_fragmentos(c->fragmentos);
        if (const auto* l = std::get_if<E::Lista>(&e.variante))
            for (const auto& item : l->items) comprobar_fragmentos(item);
        if (const auto* q = std::get_if<E::Ecuacion>(&e.variante)) {
            for (const bool alineada : {false, true})
                if (const auto l = dossa::fuente_matematica_latex(q->fuente, alineada)) comprobar_latex(*l, "a formula");
            comprobar_latex(dossa::formula_unicode_a_latex(q->texto), "a formula's Unicode text");
        }
        if (const auto* c = std::get_if<E::Codigo>(&e.variante)) {
            const std::string l = dossa::codigo_a_latex(c->texto);
            const std::string fin = "\\end{verbatim}\n";
            if (l.starts_with("\\begin{verbatim}") ? l.find("\\end{verbatim}") != l.size() - fin.size()
                                                   : (comprobar_latex(l, "code"), false))
                velto_fuzz::fallo("code ends its verbatim block early");
        }
    }
    if (largo <= 4096) {
        if (dossa::latex_a_texto_plano(texto) != plano_paso_a_paso(std::string(texto)))
            velto_fuzz::fallo("plain text differs from the rule done step by step");
        if (dossa::matematica_a_unicode(texto) != matematica_paso_a_paso(texto))
            velto_fuzz::fallo("a formula differs from the rule done step by step");
    }
    velto_fuzz::detalle(std::to_string(elementos.size()) + " elements");
    return 0;
}
