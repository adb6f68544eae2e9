// Velto-TeX text written back as LaTeX source: plain text escaped, with every letter that
// pdflatex cannot set from its input (Greek and Cyrillic go through the fonts of their own
// encodings, anything else is a visible box), formulas as LaTeX math, verbatim code, and
// styled runs.
//
// A formula reaches the file as the user typed it only when it is made of what math mode
// takes: commands of a fixed list, balanced braces, "\left" paired with "\right", scripts
// and arguments where TeX wants them. Anything else in it prints as its own characters, or
// the whole formula falls back to its Unicode text made safe, so that no text of a report
// or of its data can run a command of its own or stop the compile.
#include "latex_llaves.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dossa {

namespace {

using detalle::npos;

// ---- letters ---------------------------------------------------------------------------

enum class EscrituraLetra : std::uint8_t { Latina, Griega, Cirilica, Ninguna };

struct TramoLetras {
    char32_t desde, hasta;
};

// What the utf8 input encoding sets in T1 text (with the text companion symbols), as
// pdflatex of TeX Live 2022 takes it: every character outside these stops the compile.
constexpr TramoLetras kLatinas[] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165}, {0x0168, 0x017E},
    {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01EB}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5},
    {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD},
    {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31},
    {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C}, {0x2010, 0x2016},
    {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2031}, {0x2039, 0x203B},
    {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E}, {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
    {0x20A6, 0x20A6}, {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117},
    {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A}, {0x27E8, 0x27E9},
    {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};
// What it sets in the LGR encoding of the Greek fonts (monotonic and polytonic Greek).
constexpr TramoLetras kGriegas[] = {
    {0x0259, 0x0259}, {0x0374, 0x0375}, {0x037A, 0x037A}, {0x037E, 0x037E}, {0x0384, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x03D8, 0x03DD}, {0x03DF, 0x03E1},
    {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57},
    {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4},
    {0x1FB6, 0x1FC4}, {0x1FC6, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FDD, 0x1FEF}, {0x1FF2, 0x1FF4},
    {0x1FF6, 0x1FFE}, {0x10144, 0x10147},
};
// What it sets in the T2A encoding of the Cyrillic fonts.
constexpr TramoLetras kCirilicas[] = {
    {0x0400, 0x045F}, {0x0490, 0x0493}, {0x0496, 0x049D}, {0x04A0, 0x04A5}, {0x04AA, 0x04AB},
    {0x04AE, 0x04B3}, {0x04B6, 0x04BB}, {0x04C0, 0x04C2}, {0x04D0, 0x04DF}, {0x04E2, 0x04E9},
    {0x04EC, 0x04F5}, {0x04F8, 0x04F9},
};

constexpr bool en_tramos(std::span<const TramoLetras> tramos, char32_t cp) {
    const auto it = std::upper_bound(tramos.begin(), tramos.end(), cp,
                                     [](char32_t c, const TramoLetras& t) { return c < t.desde; });
    return it != tramos.begin() && cp <= std::prev(it)->hasta;
}

EscrituraLetra escritura_de(char32_t cp) {
    if (en_tramos(kLatinas, cp)) return EscrituraLetra::Latina;
    if (en_tramos(kGriegas, cp)) return EscrituraLetra::Griega;
    if (en_tramos(kCirilicas, cp)) return EscrituraLetra::Cirilica;
    return EscrituraLetra::Ninguna;
}

// Unicode blanks that pdflatex has no glyph for, sorted: a space of their width, glue a line
// may break at for the breaking ones and a box or kern for the no-break ones. An empty text
// marks the line and paragraph separators, written as line ends.
struct BlancoLatex {
    char32_t cp;
    std::string_view latex;
};
constexpr BlancoLatex kBlancos[] = {
    {0x0085, ""},                 // next line
    {0x1680, " "},                // ogham space mark
    {0x2000, "\\enskip{}"},       // en quad
    {0x2001, "\\quad{}"},         // em quad
    {0x2002, "\\enskip{}"},       // en space
    {0x2003, "\\quad{}"},         // em space
    {0x2004, "\\hspace{.333em}"}, // three-per-em space
    {0x2005, "\\hspace{.25em}"},  // four-per-em space
    {0x2006, "\\hspace{.167em}"}, // six-per-em space
    {0x2007, "\\phantom{0}"},     // figure space
    {0x2008, "\\phantom{.}"},     // punctuation space
    {0x2009, "\\hspace{.2em}"},   // thin space
    {0x200A, "\\hspace{.1em}"},   // hair space
    {0x200B, "\\hspace{0pt}"},    // zero width space: only a place to break
    {0x2028, ""},                 // line separator
    {0x2029, ""},                 // paragraph separator
    {0x202F, "\\,"},              // narrow no-break space
    {0x205F, "\\hspace{.222em}"}, // medium mathematical space
    {0x3000, "\\quad{}"},         // ideographic space
};

const BlancoLatex* blanco_de(char32_t cp) {
    const auto* it = std::lower_bound(std::begin(kBlancos), std::end(kBlancos), cp,
                                      [](const BlancoLatex& b, char32_t c) { return b.cp < c; });
    return it != std::end(kBlancos) && it->cp == cp ? it : nullptr;
}

// A line end: a line feed, but never one that leaves an empty line, which TeX reads as the
// end of a paragraph and which stops the compile inside a heading, a table cell or a styled
// run. There the break is \endgraf, which ends the paragraph where one can end and does
// nothing inside a table cell.
void anexar_fin_de_linea(std::string& s) {
    const std::size_t ultimo = s.find_last_not_of(" \t");
    if (ultimo != npos && s[ultimo] == '\n') s += "\\endgraf";
    s += '\n';
}

// The commands of the preamble below that set a run of Greek or Cyrillic letters, and the
// box of a character that none of the fonts has.
constexpr std::string_view kComandoGriego = "\\VeltoGriego{";
constexpr std::string_view kComandoCirilico = "\\VeltoCirilico{";
constexpr std::string_view kSinLetra = "\\VeltoSinLetra{}";

// Plain text for LaTeX, composed to NFC first (a letter typed as a base and a combining
// accent is one letter of the fonts): the special characters escaped, runs of Greek and
// Cyrillic letters in their commands, blanks and line ends as TeX spaces and line ends, and
// a box for anything else pdflatex cannot set (a CJK character, a control character, a byte
// that is not UTF-8).
void anexar_escapado(std::string& s, std::string_view entrada) {
    std::string compuesto;
    std::string_view texto = entrada;
    if (!tabro::es_nfc(entrada)) {
        compuesto = tabro::componer_nfc(entrada);
        texto = compuesto;
    }
    EscrituraLetra abierta = EscrituraLetra::Latina;  // the run whose command is open
    const auto cerrar = [&] {
        if (abierta != EscrituraLetra::Latina) s += '}';
        abierta = EscrituraLetra::Latina;
    };
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            cerrar();
            ++i;
            switch (b) {
                case '#':
                case '$':
                case '%':
                case '&':
                case '_':
                case '{':
                case '}':
                    s += '\\';
                    s += static_cast<char>(b);
                    break;
                case '\\': s += "\\textbackslash{}"; break;
                case '^': s += "\\textasciicircum{}"; break;
                case '~': s += "\\textasciitilde{}"; break;
                case '\t': s += '\t'; break;
                case '\r':
                    if (i < texto.size() && texto[i] == '\n') break;  // CR LF is one line end
                    [[fallthrough]];
                case '\n':
                case '\f': anexar_fin_de_linea(s); break;
                default:
                    if (b < 0x20 || b == 0x7F) s += kSinLetra;  // TeX reads these as invalid
                    else s += static_cast<char>(b);
            }
            continue;
        }
        const std::size_t n = tabro::largo_utf8_valido(texto, i);
        if (n == 0) {
            cerrar();
            s += kSinLetra;
            ++i;
            continue;
        }
        std::size_t p = i;
        const char32_t cp = tabro::siguiente_codigo(texto, p);
        if (const BlancoLatex* blanco = blanco_de(cp)) {
            cerrar();
            if (blanco->latex.empty()) anexar_fin_de_linea(s);
            else s += blanco->latex;
            i += n;
            continue;
        }
        const EscrituraLetra e = escritura_de(cp);
        if (e != abierta) {
            cerrar();
            if (e == EscrituraLetra::Griega) s += kComandoGriego;
            if (e == EscrituraLetra::Cirilica) s += kComandoCirilico;
            if (e != EscrituraLetra::Ninguna) abierta = e;
        }
        if (e == EscrituraLetra::Ninguna) s += kSinLetra;
        else s.append(texto, i, n);
        i += n;
    }
    cerrar();
}

// ---- formulas ------------------------------------------------------------------------------

// The symbols of a Unicode formula back to their commands for LaTeX math mode.
constexpr std::pair<std::string_view, std::string_view> kComandosMatematica[] = {
    {"·", "\\cdot "},  {"×", "\\times "},  {"÷", "\\div "},   {"±", "\\pm "},     {"≤", "\\leq "},
    {"≥", "\\geq "},   {"≠", "\\neq "},    {"≈", "\\approx "}, {"→", "\\rightarrow "}, {"⇒", "\\Rightarrow "},
    {"←", "\\leftarrow "}, {"∞", "\\infty "}, {"∑", "\\sum "},   {"∏", "\\prod "},   {"Δ", "\\Delta "},
    {"α", "\\alpha "}, {"β", "\\beta "},   {"γ", "\\gamma "},  {"δ", "\\delta "},  {"ε", "\\varepsilon "},
    {"θ", "\\theta "}, {"λ", "\\lambda "}, {"μ", "\\mu "},     {"π", "\\pi "},     {"σ", "\\sigma "},
    {"τ", "\\tau "},   {"φ", "\\phi "},    {"ω", "\\omega "},  {"°", "^\\circ "},  {"✓", "\\surd "},
};

// A character of a formula outside ASCII: its command, or the character in a text box.
void anexar_caracter_formula(std::string& r, std::string_view caracter) {
    const auto* p = std::find_if(std::begin(kComandosMatematica), std::end(kComandosMatematica),
                                 [&](const auto& e) { return e.first == caracter; });
    if (p != std::end(kComandosMatematica)) {
        r += p->second;
        return;
    }
    r += "\\mbox{";
    anexar_escapado(r, caracter);
    r += '}';
}

// How math mode takes a command of the list.
enum class Clase : std::uint8_t {
    Simbolo,      // no argument
    Argumentos,   // that many arguments, in math mode
    Raiz,         // an optional "[index]", then one argument
    Texto,        // one brace group in text mode
    Delimitador,  // a delimiter follows ("\left(")
    Espacio,      // changes no script ("\quad", "\limits")
};

struct ComandoMatematico {
    std::string_view nombre;
    Clase clase;
    std::uint8_t argumentos = 0;
};

using C = Clase;
// Sorted by name, for the search.
constexpr ComandoMatematico kComandosPermitidos[] = {
    {"Big", C::Delimitador},      {"Bigg", C::Delimitador},   {"Bigl", C::Delimitador},     {"Bigr", C::Delimitador},
    {"Delta", C::Simbolo},        {"Downarrow", C::Simbolo},  {"Gamma", C::Simbolo},        {"Im", C::Simbolo},
    {"Lambda", C::Simbolo},       {"Leftarrow", C::Simbolo},  {"Leftrightarrow", C::Simbolo}, {"Omega", C::Simbolo},
    {"Phi", C::Simbolo},          {"Pi", C::Simbolo},         {"Pr", C::Simbolo},           {"Psi", C::Simbolo},
    {"Re", C::Simbolo},           {"Rightarrow", C::Simbolo}, {"Sigma", C::Simbolo},        {"Theta", C::Simbolo},
    {"Uparrow", C::Simbolo},      {"Upsilon", C::Simbolo},    {"Vert", C::Simbolo},         {"Xi", C::Simbolo},
    {"aleph", C::Simbolo},        {"alpha", C::Simbolo},      {"angle", C::Simbolo},        {"approx", C::Simbolo},
    {"arccos", C::Simbolo},       {"arcsin", C::Simbolo},     {"arctan", C::Simbolo},       {"arg", C::Simbolo},
    {"ast", C::Simbolo},          {"backslash", C::Simbolo},  {"bar", C::Argumentos, 1},    {"beta", C::Simbolo},
    {"big", C::Delimitador},      {"bigcap", C::Simbolo},     {"bigcup", C::Simbolo},       {"bigg", C::Delimitador},
    {"bigl", C::Delimitador},     {"bigr", C::Delimitador},   {"binom", C::Argumentos, 2},  {"boldsymbol", C::Argumentos, 1},
    {"bullet", C::Simbolo},       {"cap", C::Simbolo},        {"cdot", C::Simbolo},         {"cdots", C::Simbolo},
    {"checkmark", C::Simbolo},    {"chi", C::Simbolo},        {"circ", C::Simbolo},         {"cong", C::Simbolo},
    {"cos", C::Simbolo},          {"cosh", C::Simbolo},       {"cot", C::Simbolo},          {"csc", C::Simbolo},
    {"cup", C::Simbolo},          {"ddot", C::Argumentos, 1}, {"ddots", C::Simbolo},        {"deg", C::Simbolo},
    {"delta", C::Simbolo},        {"det", C::Simbolo},        {"dfrac", C::Argumentos, 2},  {"dim", C::Simbolo},
    {"displaystyle", C::Espacio}, {"div", C::Simbolo},        {"dot", C::Argumentos, 1},    {"dots", C::Simbolo},
    {"downarrow", C::Simbolo},    {"ell", C::Simbolo},        {"emptyset", C::Simbolo},     {"epsilon", C::Simbolo},
    {"equiv", C::Simbolo},        {"eta", C::Simbolo},        {"exists", C::Simbolo},       {"exp", C::Simbolo},
    {"forall", C::Simbolo},       {"frac", C::Argumentos, 2}, {"gamma", C::Simbolo},        {"gcd", C::Simbolo},
    {"ge", C::Simbolo},           {"geq", C::Simbolo},        {"gg", C::Simbolo},           {"hat", C::Argumentos, 1},
    {"hbar", C::Simbolo},         {"iff", C::Simbolo},        {"iiint", C::Simbolo},        {"iint", C::Simbolo},
    {"implies", C::Simbolo},      {"in", C::Simbolo},         {"inf", C::Simbolo},          {"infty", C::Simbolo},
    {"int", C::Simbolo},          {"iota", C::Simbolo},       {"kappa", C::Simbolo},        {"ker", C::Simbolo},
    {"lambda", C::Simbolo},       {"langle", C::Simbolo},     {"lceil", C::Simbolo},        {"ldots", C::Simbolo},
    {"le", C::Simbolo},           {"left", C::Delimitador},   {"leftarrow", C::Simbolo},    {"leftrightarrow", C::Simbolo},
    {"leq", C::Simbolo},          {"lfloor", C::Simbolo},     {"lim", C::Simbolo},          {"liminf", C::Simbolo},
    {"limits", C::Espacio},       {"limsup", C::Simbolo},     {"ll", C::Simbolo},           {"ln", C::Simbolo},
    {"log", C::Simbolo},          {"lvert", C::Simbolo},      {"mapsto", C::Simbolo},       {"mathbb", C::Argumentos, 1},
    {"mathbf", C::Argumentos, 1}, {"mathcal", C::Argumentos, 1}, {"mathit", C::Argumentos, 1}, {"mathrm", C::Argumentos, 1},
    {"mathsf", C::Argumentos, 1}, {"mathtt", C::Argumentos, 1}, {"max", C::Simbolo},          {"mbox", C::Texto},
    {"mid", C::Simbolo},          {"min", C::Simbolo},        {"mp", C::Simbolo},           {"mu", C::Simbolo},
    {"nabla", C::Simbolo},        {"ne", C::Simbolo},         {"neg", C::Simbolo},          {"neq", C::Simbolo},
    {"ni", C::Simbolo},           {"nolimits", C::Espacio},   {"not", C::Espacio},          {"notin", C::Simbolo},
    {"nu", C::Simbolo},           {"odot", C::Simbolo},       {"oint", C::Simbolo},         {"omega", C::Simbolo},
    {"operatorname", C::Argumentos, 1}, {"oplus", C::Simbolo}, {"otimes", C::Simbolo},      {"overbrace", C::Argumentos, 1},
    {"overline", C::Argumentos, 1}, {"parallel", C::Simbolo}, {"partial", C::Simbolo},      {"perp", C::Simbolo},
    {"phi", C::Simbolo},          {"pi", C::Simbolo},         {"pm", C::Simbolo},           {"prime", C::Simbolo},
    {"prod", C::Simbolo},         {"propto", C::Simbolo},     {"psi", C::Simbolo},          {"qquad", C::Espacio},
    {"quad", C::Espacio},         {"rangle", C::Simbolo},     {"rceil", C::Simbolo},        {"rfloor", C::Simbolo},
    {"rho", C::Simbolo},          {"right", C::Delimitador},  {"rightarrow", C::Simbolo},   {"rvert", C::Simbolo},
    {"sec", C::Simbolo},          {"setminus", C::Simbolo},   {"sigma", C::Simbolo},        {"sim", C::Simbolo},
    {"simeq", C::Simbolo},        {"sin", C::Simbolo},        {"sinh", C::Simbolo},         {"sqrt", C::Raiz},
    {"star", C::Simbolo},         {"subset", C::Simbolo},     {"subseteq", C::Simbolo},     {"sum", C::Simbolo},
    {"sup", C::Simbolo},          {"supset", C::Simbolo},     {"supseteq", C::Simbolo},     {"surd", C::Simbolo},
    {"tan", C::Simbolo},          {"tanh", C::Simbolo},       {"tau", C::Simbolo},          {"text", C::Texto},
    {"textbf", C::Texto},         {"textit", C::Texto},       {"textrm", C::Texto},         {"textstyle", C::Espacio},
    {"tfrac", C::Argumentos, 2},  {"theta", C::Simbolo},      {"tilde", C::Argumentos, 1},  {"times", C::Simbolo},
    {"to", C::Simbolo},           {"triangle", C::Simbolo},   {"underbrace", C::Argumentos, 1}, {"underline", C::Argumentos, 1},
    {"uparrow", C::Simbolo},      {"upsilon", C::Simbolo},    {"varepsilon", C::Simbolo},   {"varnothing", C::Simbolo},
    {"varphi", C::Simbolo},       {"varpi", C::Simbolo},      {"varrho", C::Simbolo},       {"varsigma", C::Simbolo},
    {"vartheta", C::Simbolo},     {"vdots", C::Simbolo},      {"vec", C::Argumentos, 1},    {"vee", C::Simbolo},
    {"vert", C::Simbolo},         {"wedge", C::Simbolo},      {"widehat", C::Argumentos, 1}, {"widetilde", C::Argumentos, 1},
    {"xi", C::Simbolo},           {"zeta", C::Simbolo},
};
static_assert(std::ranges::is_sorted(kComandosPermitidos, {}, &ComandoMatematico::nombre));

const ComandoMatematico* comando_permitido(std::string_view nombre) {
    const auto it = std::ranges::lower_bound(kComandosPermitidos, nombre, {}, &ComandoMatematico::nombre);
    return it != std::end(kComandosPermitidos) && it->nombre == nombre ? &*it : nullptr;
}

// What may follow "\left", "\right" and "\big": one character, or one of these commands.
constexpr std::string_view kDelimitadoresSimples = "()[]|/.<>";
constexpr std::string_view kComandosDelimitador[] = {"Downarrow", "Uparrow", "Vert",   "backslash", "downarrow",
                                                     "langle",    "lceil",   "lfloor", "lvert",     "rangle",
                                                     "rceil",     "rfloor",  "rvert",  "uparrow",   "vert"};
// Control symbols math mode takes: spaces, and escaped characters.
constexpr std::string_view kSimbolosControl = ",;:! {}|%#$&_";

bool es_letra(char c) { return tabro::es_letra_ascii(c); }

// One formula written for math mode, or none when it is not one math mode takes.
class EscritorFormula {
public:
    EscritorFormula(std::string_view f, bool alineada) : f_(f), alineada_(alineada) { niveles_.push_back({}); }

    std::optional<std::string> escribir() {
        r_.reserve(f_.size() + 16);
        while (i_ < f_.size()) {
            if (!paso()) return std::nullopt;
        }
        if (niveles_.size() != 1 || niveles_.back().pendientes != 0) return std::nullopt;
        // A "^^" would be read by TeX as a character code before anything else.
        if (r_.find("^^") != npos) return std::nullopt;
        return std::move(r_);
    }

private:
    struct Nivel {
        // '{' a group, 'L' after "\left", 'A' a command that is an argument; 0 the formula
        char tipo = 0;
        std::uint8_t pendientes = 0;  // arguments still owed to the last command or script
        bool superindice = false, subindice = false;  // scripts of the current nucleus
    };

    Nivel& nivel() { return niveles_.back(); }

    // A new nucleus, or one more argument of the command or script before it. A command
    // that was itself an argument closes its braces once it has all of its own.
    void atomo() {
        for (;;) {
            Nivel& n = nivel();
            if (n.pendientes == 0) {
                n.superindice = n.subindice = false;
                return;
            }
            if (--n.pendientes > 0 || n.tipo != 'A') return;
            niveles_.pop_back();
            r_ += '}';
        }
    }

    bool argumento_pendiente() { return nivel().pendientes > 0; }

    // Whether TeX reads the text as one token: a character or one command name.
    static bool una_ficha(std::string_view t) {
        if (t.size() == 1) return true;
        if (t.size() < 2 || t[0] != '\\') return false;
        if (!es_letra(t[1])) return t.size() == 2;
        std::size_t k = 1;
        while (k < t.size() && es_letra(t[k])) ++k;
        return k == t.size() || (k + 1 == t.size() && t[k] == ' ');
    }

    // Writes a piece that stands for one nucleus or argument: in braces when it is an
    // argument of more than one token, since TeX would take only its first otherwise.
    void pieza(std::string_view texto) {
        const bool argumento = argumento_pendiente() && !una_ficha(texto);
        if (argumento) r_ += '{';
        r_ += texto;
        if (argumento) r_ += '}';
        atomo();
    }

    // A command's name as written, with the blank that keeps a letter after it apart.
    std::string nombre_escrito(std::string_view nombre) const {
        std::string e = "\\";
        e += nombre;
        if (i_ < f_.size() && es_letra(f_[i_])) e += ' ';
        return e;
    }

    std::size_t blancos(std::size_t j) const {
        while (j < f_.size() && (f_[j] == ' ' || f_[j] == '\t' || f_[j] == '\n' || f_[j] == '\r')) ++j;
        return j;
    }

    // The delimiter after "\left", "\right" or "\big", written; false when there is none.
    bool delimitador() {
        i_ = blancos(i_);
        if (i_ >= f_.size()) return false;
        const char c = f_[i_];
        if (c != '\\') {
            if (kDelimitadoresSimples.find(c) == npos) return false;
            r_ += c;
            ++i_;
            return true;
        }
        if (i_ + 1 < f_.size() && (f_[i_ + 1] == '{' || f_[i_ + 1] == '}' || f_[i_ + 1] == '|')) {
            r_.append(f_, i_, 2);
            i_ += 2;
            return true;
        }
        std::size_t j = i_ + 1;
        while (j < f_.size() && es_letra(f_[j])) ++j;
        const std::string_view nombre = f_.substr(i_ + 1, j - i_ - 1);
        if (std::ranges::find(kComandosDelimitador, nombre) == std::end(kComandosDelimitador)) return false;
        i_ = j;
        r_ += nombre_escrito(nombre);
        return true;
    }

    // The brace group of a text command, as text ("{...}" with its characters escaped);
    // none when it does not open here or close. Inner braces only group; escaped ones and
    // the other escaped characters print.
    std::optional<std::string> grupo_de_texto() {
        const std::size_t a = blancos(i_);
        if (a >= f_.size() || f_[a] != '{') return std::nullopt;
        std::size_t profundidad = 0, j = a;
        std::string texto;
        for (; j < f_.size(); ++j) {
            const char c = f_[j];
            if (c == '\\' && j + 1 < f_.size()) {
                const char d = f_[++j];
                if (std::string_view("{}%$&_#").find(d) == npos) texto += c;
                texto += d;
                continue;
            }
            if (c == '{' && profundidad++ == 0) continue;
            if (c == '}' && --profundidad == 0) break;
            if (c != '{' && c != '}') texto += c;
        }
        if (j >= f_.size()) return std::nullopt;
        i_ = j + 1;
        std::string r = "{";
        anexar_escapado(r, texto);
        r += '}';
        return r;
    }

    bool comando() {
        std::size_t j = i_ + 1;
        if (j >= f_.size()) return false;  // a lone backslash at the end
        if (!es_letra(f_[j])) {
            const char c = f_[j];
            i_ = j + 1;
            if (c == '\\') {  // a new line of an aligned formula
                if (!alineada_ || niveles_.size() != 1 || argumento_pendiente()) return false;
                r_ += "\\\\";
                nivel().superindice = nivel().subindice = false;
                return true;
            }
            if (kSimbolosControl.find(c) != npos) {
                const std::string s{'\\', c};
                if (c == ',' || c == ';' || c == ':' || c == '!' || c == ' ') {
                    if (argumento_pendiente()) return false;
                    r_ += s;
                } else {
                    pieza(s);
                }
                return true;
            }
            // Any other control symbol prints as what was typed.
            std::string visible = "\\backslash\\mbox{";
            if (static_cast<unsigned char>(c) < 0x80) {
                anexar_escapado(visible, std::string_view(&c, 1));
            } else {
                const std::size_t n = std::max<std::size_t>(tabro::largo_utf8_valido(f_, j), 1);
                anexar_escapado(visible, f_.substr(j, n));
                i_ = j + n;
            }
            visible += '}';
            pieza(visible);
            return true;
        }
        while (j < f_.size() && es_letra(f_[j])) ++j;
        const std::string_view nombre = f_.substr(i_ + 1, j - i_ - 1);
        i_ = j;
        const ComandoMatematico* c = comando_permitido(nombre);
        if (!c) {  // a command math mode does not take here prints as its name
            pieza("\\backslash\\mathrm{" + std::string(nombre) + "}");
            return true;
        }
        const std::string escrito = nombre_escrito(nombre);
        switch (c->clase) {
            case C::Simbolo: pieza(escrito); return true;
            case C::Espacio:
                if (argumento_pendiente()) return false;
                r_ += escrito;
                return true;
            case C::Texto: {
                const auto grupo = grupo_de_texto();
                if (!grupo) return false;
                std::string texto = "\\";
                texto.append(nombre).append(*grupo);
                pieza(texto);
                return true;
            }
            case C::Delimitador:
                if (argumento_pendiente()) return false;
                if (nombre == "right") {
                    if (nivel().tipo != 'L') return false;
                    niveles_.pop_back();
                    r_ += escrito;
                    if (!delimitador()) return false;
                    atomo();
                    return true;
                }
                r_ += escrito;
                if (!delimitador()) return false;
                if (nombre == "left") niveles_.push_back({'L'});
                else atomo();
                return true;
            case C::Argumentos:
            case C::Raiz: {
                // As the argument of another command or of a script, in braces of its own
                // until its own arguments are read.
                if (argumento_pendiente()) {
                    niveles_.push_back({'A'});
                    r_ += '{';
                } else {
                    atomo();
                }
                r_ += escrito;
                if (c->clase == C::Raiz) {
                    const std::size_t k = blancos(i_);
                    if (k < f_.size() && f_[k] == '[') {
                        // An index of letters and digits only: "\sqrt[3]{x}".
                        std::size_t e = k + 1;
                        while (e < f_.size() && (es_letra(f_[e]) || (f_[e] >= '0' && f_[e] <= '9') || f_[e] == ' ')) ++e;
                        if (e >= f_.size() || f_[e] != ']') return false;
                        r_.append(f_, k, e + 1 - k);
                        i_ = e + 1;
                    }
                }
                nivel().pendientes = c->clase == C::Raiz ? 1 : c->argumentos;
                return true;
            }
        }
        return false;
    }

    bool paso() {
        const char c = f_[i_];
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') return comando();
        if (b >= 0x80) {
            const std::size_t n = tabro::largo_utf8_valido(f_, i_);
            std::string escrito;
            if (n == 0) {
                escrito = "\\mbox{" + std::string(kSinLetra) + "}";
                ++i_;
            } else {
                anexar_caracter_formula(escrito, f_.substr(i_, n));
                i_ += n;
            }
            pieza(escrito);
            return true;
        }
        ++i_;
        switch (c) {
            case '{':
                niveles_.push_back({'{'});
                r_ += '{';
                return true;
            case '}':
                // A group is one nucleus, or one argument of what stands before it.
                if (nivel().tipo != '{' || nivel().pendientes != 0) return false;
                niveles_.pop_back();
                r_ += '}';
                atomo();
                return true;
            case '^':
            case '_': {
                Nivel& n = nivel();
                bool& visto = c == '^' ? n.superindice : n.subindice;
                if (n.pendientes > 0 || visto) return false;
                visto = true;
                n.pendientes = 1;
                r_ += c;
                return true;
            }
            case '\'':
                if (nivel().pendientes > 0 || nivel().superindice) return false;
                r_ += c;
                return true;
            case '&':
                if (!alineada_) {
                    pieza("\\&");
                    return true;
                }
                if (niveles_.size() != 1 || nivel().pendientes != 0) return false;
                r_ += '&';
                nivel().superindice = nivel().subindice = false;
                return true;
            case '%':
            case '#':
            case '$': pieza(std::string{'\\', c}); return true;
            case '~':
                if (argumento_pendiente()) pieza("~");
                else r_ += '~';
                return true;
            case '\n': {
                // Lines stay as written, but never an empty one: TeX would end the
                // paragraph there, inside the formula.
                const std::size_t ultimo = r_.find_last_not_of(" \t");
                r_ += ultimo == npos || r_[ultimo] == '\n' ? ' ' : '\n';
                return true;
            }
            default:
                if (b <= 0x20 || b == 0x7F) {  // blanks and other controls: a blank
                    r_ += ' ';
                    return true;
                }
                pieza(std::string(1, c));
                return true;
        }
    }

    std::string_view f_;
    bool alineada_;
    std::size_t i_ = 0;
    std::string r_;
    std::vector<Nivel> niveles_;
};

// The Unicode text of a formula with its symbols back as commands, other characters in a
// text box, and what would end the formula early escaped.
std::string unicode_en_formula(std::string_view escrita) {
    const std::string compuesta = tabro::componer_nfc(escrita);
    const std::string_view f = compuesta;
    // Braces that pair up are kept (a subscript group); otherwise every brace is escaped.
    long abiertas = 0;
    bool pares = true;
    for (std::size_t i = 0; i < f.size() && pares; ++i) {
        if (f[i] == '{') ++abiertas;
        if (f[i] == '}') pares = --abiertas >= 0;
    }
    pares = pares && abiertas == 0;
    std::string r;
    std::size_t i = 0;
    while (i < f.size()) {
        const auto c = static_cast<unsigned char>(f[i]);
        if (c < 0x80) {
            if (f[i] == '%' || f[i] == '#' || f[i] == '&' || f[i] == '$') r += '\\';
            if (f[i] == '\\') r += "\\backslash ";
            else if (!pares && (f[i] == '{' || f[i] == '}')) r += std::string("\\") + f[i];
            else if (f[i] == '^' && i + 1 < f.size() && f[i + 1] == '^') r += "^{}";
            else if (c < 0x20 || c == 0x7F) r += ' ';
            else r += f[i];
            ++i;
            continue;
        }
        const std::size_t n = tabro::largo_utf8_valido(f, i);
        if (n == 0) {
            r += "\\mbox{" + std::string(kSinLetra) + "}";
            ++i;
            continue;
        }
        anexar_caracter_formula(r, f.substr(i, n));
        i += n;
    }
    return r;
}

// Code composed to NFC, with every Unicode line end (form feed, next line, line and
// paragraph separators) as a line feed: code keeps its lines as lines.
std::string lineas_de_codigo(std::string_view escrito) {
    const std::string compuesto = tabro::componer_nfc(escrito);
    std::string r;
    r.reserve(compuesto.size());
    for (std::size_t i = 0; i < compuesto.size();) {
        const auto b = static_cast<unsigned char>(compuesto[i]);
        if (b < 0x80 || tabro::largo_utf8_valido(compuesto, i) == 0) {
            r += b == '\f' ? '\n' : compuesto[i];
            ++i;
            continue;
        }
        const std::size_t desde = i;
        const BlancoLatex* blanco = blanco_de(tabro::siguiente_codigo(compuesto, i));
        if (blanco && blanco->latex.empty()) r += '\n';
        else r.append(compuesto, desde, i - desde);
    }
    return r;
}

// Whether text can stand between "\begin{verbatim}" and "\end{verbatim}": ASCII and letters
// of the T1 fonts, and no line that would end the block early.
bool cabe_en_verbatim(std::string_view texto) {
    if (texto.find("\\end{verbatim}") != npos) return false;
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return false;
            ++i;
            continue;
        }
        if (tabro::largo_utf8_valido(texto, i) == 0) return false;
        if (escritura_de(tabro::siguiente_codigo(texto, i)) != EscrituraLetra::Latina) return false;
    }
    return true;
}

}  // namespace

std::string_view preambulo_escrituras_latex() {
    // Each encoding where TeX Live's language packages bring its fonts (texlive-lang-greek,
    // texlive-lang-cyrillic); on a machine without them, the document still compiles and
    // those letters print as a framed question mark, as a character no font has.
    return "\\DeclareRobustCommand*{\\VeltoSinLetra}{\\fbox{?}}\n"
           "\\DeclareRobustCommand*{\\VeltoEnCodificacion}[2]{{\\fontencoding{#1}\\selectfont#2}}\n"
           "\\newcommand*{\\VeltoGriego}[1]{\\VeltoSinLetra}\n"
           "\\newcommand*{\\VeltoCirilico}[1]{\\VeltoSinLetra}\n"
           "\\IfFileExists{lgrenc.def}{\\IfFileExists{lgrcmr.fd}{\\usepackage[LGR,T1]{fontenc}"
           "\\renewcommand*{\\VeltoGriego}{\\VeltoEnCodificacion{LGR}}}{}}{}\n"
           "\\IfFileExists{t2aenc.def}{\\IfFileExists{t2acmr.fd}{\\usepackage[T2A,T1]{fontenc}"
           "\\renewcommand*{\\VeltoCirilico}{\\VeltoEnCodificacion{T2A}}}{}}{}\n"
           "\\pdfstringdefDisableCommands{\\def\\VeltoEnCodificacion#1#2{#2}\\def\\VeltoSinLetra{?}}\n";
}

std::optional<std::string> fuente_matematica_latex(std::string_view fuente, bool alineada) {
    const std::string compuesta = tabro::componer_nfc(fuente);
    return EscritorFormula(compuesta, alineada).escribir();
}

std::string formula_unicode_a_latex(std::string_view formula) {
    std::string r = unicode_en_formula(formula);
    // Scripts left without their argument ("x^") would still stop TeX: then the whole text
    // goes in a text box.
    if (EscritorFormula(r, false).escribir()) return r;
    std::string caja = "\\mbox{";
    anexar_escapado(caja, formula);
    caja += '}';
    return caja;
}

std::string codigo_a_latex(std::string_view escrito) {
    const std::string lineas = lineas_de_codigo(escrito);
    const std::string_view texto = lineas;
    if (cabe_en_verbatim(texto)) return "\\begin{verbatim}\n" + std::string(texto) + "\n\\end{verbatim}\n";
    // Typewriter lines with every character escaped: the blanks kept, a line per line.
    std::string s = "\\begin{flushleft}\\ttfamily\n";
    std::size_t desde = 0;
    for (;;) {
        std::size_t fin = texto.find('\n', desde);
        std::string_view linea = texto.substr(desde, fin == npos ? npos : fin - desde);
        if (linea.ends_with('\r')) linea.remove_suffix(1);
        std::string escrita;
        anexar_escapado(escrita, linea);
        s += "\\mbox{}";
        for (const char c : escrita) {
            if (c == ' ' || c == '\t') s += "\\ ";
            else s += c;
        }
        if (fin == npos) break;
        s += "\\\\\n";
        desde = fin + 1;
    }
    s += "\n\\end{flushleft}\n";
    return s;
}

std::string escapar_latex(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    anexar_escapado(s, texto);
    return s;
}

std::string fragmentos_a_latex(std::span<const FragmentoTexto> fragmentos) {
    using T = EstiloFragmento::Tipo;
    std::string s;
    for (const FragmentoTexto& f : fragmentos) {
        const auto envolver = [&](std::string_view abre, std::string_view cierra) {
            s += abre;
            anexar_escapado(s, f.texto);
            s += cierra;
        };
        switch (f.estilo.tipo) {
            case T::Normal: anexar_escapado(s, f.texto); break;
            case T::Negrita: envolver("\\textbf{", "}"); break;
            case T::Cursiva: envolver("\\textit{", "}"); break;
            case T::Subrayado: envolver("\\underline{", "}"); break;
            case T::Monoespaciado: envolver("\\texttt{", "}"); break;
            case T::Grande: envolver("{\\large ", "}"); break;
            case T::Pequena: envolver("{\\small ", "}"); break;
            case T::Matematica: {
                // An empty formula writes nothing: "$$" would open display math.
                auto fuente = fuente_matematica_latex(f.fuente, false);
                const std::string escrita = fuente && !tabro::recortar(*fuente).empty()
                                                ? std::move(*fuente)
                                                : formula_unicode_a_latex(f.texto);
                if (tabro::recortar(escrita).empty()) break;
                s += f.exhibida ? "\\[" : "$";
                s += escrita;
                s += f.exhibida ? "\\]" : "$";
                break;
            }
            case T::Color: {
                // xcolor reads hex colours in its HTML model, in upper case; a colour that is
                // not one of ours is left out rather than written into the document.
                const auto color = color_de_marcado(f.estilo.color);
                if (!color) {
                    anexar_escapado(s, f.texto);
                } else if (color->starts_with('#')) {
                    envolver("\\textcolor[HTML]{" + tabro::a_mayusculas_ascii(std::string_view(*color).substr(1)) +
                                 "}{",
                             "}");
                } else {
                    envolver("\\textcolor{" + *color + "}{", "}");
                }
                break;
            }
        }
    }
    return s;
}

}  // namespace dossa
