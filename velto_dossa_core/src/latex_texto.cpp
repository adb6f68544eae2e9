// Velto-TeX inline text: the group readers, styled runs with symbols, plain text and
// formulas in Unicode (the way back into LaTeX is latex_escritura.cpp).
//
// Every reader here walks the text once. Groups are closed through a table of closing
// braces built in one pass (latex_llaves.hpp), and nested fractions and roots are worked
// through an explicit stack: a text of deep nesting costs time in its length and no stack.
#include "latex_llaves.hpp"

#include "velto_dossa_core/latex.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <limits>
#include <utility>

namespace dossa {

namespace detalle {

CierresLlaves::CierresLlaves(std::string_view texto) : texto_(texto) {
    // Sized before it is filled: a table over a whole document is never regrown and copied.
    grupos_.reserve(static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '{')));
    std::vector<std::size_t> abiertos;  // indexes into grupos_
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (!es_llave(texto[i])) continue;
        if (i > 0 && texto[i - 1] == '\\') {
            escapes_.push_back(i);
        } else if (texto[i] == '{') {
            abiertos.push_back(grupos_.size());
            grupos_.push_back({i, npos});
        } else if (!abiertos.empty()) {
            grupos_[abiertos.back()].cierre = i;
            abiertos.pop_back();
        }
    }
}

std::size_t CierresLlaves::cierre(std::size_t pos) const {
    if (pos >= texto_.size() || texto_[pos] != '{') return npos;
    // A group read from a "{" that itself follows a backslash: the table counts that brace
    // as escaped, so read it directly (callers never start there on a hot path).
    if (pos > 0 && texto_[pos - 1] == '\\') {
        const auto g = leer_vudiv_llaves(texto_, pos);
        return g ? g->fin - 1 : npos;
    }
    const auto it = std::lower_bound(grupos_.begin(), grupos_.end(), pos,
                                     [](const Grupo& g, std::size_t p) { return g.apertura < p; });
    return it != grupos_.end() && it->apertura == pos ? it->cierre : npos;
}

std::size_t CierresLlaves::escapes_entre(std::size_t desde, std::size_t hasta) const {
    return static_cast<std::size_t>(std::lower_bound(escapes_.begin(), escapes_.end(), hasta) -
                                    std::lower_bound(escapes_.begin(), escapes_.end(), desde));
}

std::string CierresLlaves::contenido(std::size_t apertura, std::size_t cierre) const {
    return contenido_grupo(texto_, apertura, cierre);
}

std::string contenido_grupo(std::string_view texto, std::size_t apertura, std::size_t cierre) {
    std::string s;
    s.reserve(cierre - apertura);
    for (std::size_t i = apertura + 1; i < cierre; ++i) {
        if (texto[i] == '\\' && i + 1 < cierre && es_llave(texto[i + 1])) continue;
        s += texto[i];
    }
    return s;
}

std::size_t cierre_por_delante(std::string_view texto, std::size_t pos, std::size_t& trabajo, std::size_t presupuesto) {
    std::size_t nivel = 0;
    for (std::size_t i = pos; i < texto.size(); ++i) {
        if (++trabajo > presupuesto) return kSinPresupuesto;
        if (!es_llave(texto[i]) || (i > 0 && texto[i - 1] == '\\')) continue;
        if (texto[i] == '{') {
            ++nivel;
        } else if (nivel > 0 && --nivel == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string reemplazar_todo(std::string_view texto, std::string_view de, std::string_view por) {
    std::size_t i = texto.find(de);
    if (i == std::string_view::npos) return std::string(texto);
    std::string s;
    s.reserve(texto.size());
    std::size_t desde = 0;
    while (i != std::string_view::npos) {
        s.append(texto, desde, i - desde);
        s += por;
        desde = i + de.size();
        i = texto.find(de, desde);
    }
    s.append(texto, desde);
    return s;
}

}  // namespace detalle

using detalle::CierresLlaves;
using detalle::es_llave;
using detalle::reemplazar_todo;

namespace {

using detalle::npos;

std::string_view cadena(const char* s) { return s; }

struct Simbolo {
    std::string_view nombre;
    std::string_view caracter;
};

constexpr Simbolo kSimbolos[] = {
    {"alpha", "α"},      {"beta", "β"},     {"gamma", "γ"},      {"delta", "δ"},    {"epsilon", "ε"},
    {"varepsilon", "ε"}, {"theta", "θ"},    {"lambda", "λ"},     {"mu", "μ"},       {"pi", "π"},
    {"sigma", "σ"},      {"tau", "τ"},      {"phi", "φ"},        {"omega", "ω"},    {"Delta", "Δ"},
    {"sum", "∑"},        {"Sigma", "∑"},    {"pm", "±"},         {"times", "×"},    {"div", "÷"},
    {"cdot", "·"},       {"le", "≤"},       {"leq", "≤"},        {"ge", "≥"},       {"geq", "≥"},
    {"ne", "≠"},         {"neq", "≠"},      {"approx", "≈"},     {"to", "→"},       {"rightarrow", "→"},
    {"Rightarrow", "⇒"}, {"leftarrow", "←"}, {"infty", "∞"},     {"circ", "°"},     {"checkmark", "✓"},
    {"prod", "∏"},
};

struct ComandoEstilo {
    std::string_view nombre;
    EstiloFragmento::Tipo tipo;
};

using T = EstiloFragmento::Tipo;
constexpr ComandoEstilo kEstilos[] = {
    {"textbf", T::Negrita},       {"bf", T::Negrita},          {"textit", T::Cursiva},   {"it", T::Cursiva},
    {"emph", T::Cursiva},         {"underline", T::Subrayado}, {"texttt", T::Monoespaciado},
    {"code", T::Monoespaciado},   {"textcolor", T::Color},     {"large", T::Grande},     {"Large", T::Grande},
    {"small", T::Pequena},        {"footnotesize", T::Pequena},
};

// In this order: each replacement sees the text the earlier ones left.
constexpr std::pair<std::string_view, std::string_view> kReemplazosMatematica[] = {
    {"\\left(", "("},     {"\\right)", ")"},    {"\\left[", "["},      {"\\right]", "]"},     {"\\cdot", "·"},
    {"\\times", "×"},     {"\\div", "÷"},       {"\\pm", "±"},         {"\\leq", "≤"},        {"\\geq", "≥"},
    {"\\neq", "≠"},       {"\\approx", "≈"},    {"\\rightarrow", "→"}, {"\\Rightarrow", "⇒"}, {"\\infty", "∞"},
    {"\\sum", "∑"},       {"\\prod", "∏"},      {"\\Delta", "Δ"},      {"\\Sigma", "∑"},      {"\\alpha", "α"},
    {"\\beta", "β"},      {"\\gamma", "γ"},     {"\\delta", "δ"},      {"\\mu", "μ"},         {"\\sigma", "σ"},
    {"\\pi", "π"},        {"\\theta", "θ"},     {"\\lambda", "λ"},     {"\\omega", "ω"},
};

// Commands of formulas that only wrap words: their argument is kept, their name goes.
constexpr std::string_view kEnvolturasMatematica[] = {"\\text{", "\\mathrm{", "\\operatorname{"};

constexpr std::string_view kComandosPlanos[] = {"\\textbf{", "\\textit{", "\\emph{", "\\underline{", "\\texttt{"};

std::size_t fin_de_letras(std::string_view t, std::size_t i) {
    while (i < t.size() && tabro::es_letra_ascii(t[i])) ++i;
    return i;
}

using detalle::saltar_blancos;

// ---- plain text --------------------------------------------------------------------------

// One command of the plain-text rule: while the command occurs, its first occurrence and
// its group give way to the group's text, searching again from the start.
//
// Done in one walk: the command and its closing brace are struck out in place, which leaves
// every other group closing where it did. A step that would change more than that (a group
// holding escaped braces, which come out as real braces; a struck-out command that leaves a
// backslash before a brace, or the start of the command, behind it) is done as written, on
// the whole text, and the walk starts again. Such steps are rare in a real document; a text
// made of nothing else would take time in the square of its length, so past a budget of work
// they are struck out like the others.
std::string pasada_comando(std::string t, std::string_view comando) {
    const std::size_t largo = comando.size();
    const std::size_t presupuesto = std::max<std::size_t>(4 * t.size(), std::size_t{1} << 22);
    std::size_t trabajo = 0;
    for (;;) {
        if (t.find(comando) == npos) return t;
        const std::size_t n = t.size();
        const CierresLlaves cierres(t);
        std::vector<char> quitado(n, 0);  // closing braces already struck out
        std::string sal;
        sal.reserve(n);
        const auto coincide = [&](std::size_t i) {
            std::size_t k = 0;
            for (; i < n; ++i) {
                if (quitado[i]) continue;
                if (t[i] != comando[k]) return npos;
                if (++k == largo) return i;
            }
            return npos;
        };
        const auto siguiente = [&](std::size_t j) {
            while (j < n && quitado[j]) ++j;
            return j;
        };
        const auto anexar_resto = [&](std::size_t desde) {
            for (std::size_t j = desde; j < n; ++j)
                if (!quitado[j]) sal += t[j];
        };
        bool otra_vuelta = false;
        std::size_t i = 0;
        while (i < n) {
            if (quitado[i]) {
                ++i;
                continue;
            }
            const std::size_t q = t[i] == '\\' ? coincide(i) : npos;
            if (q == npos) {
                sal += t[i++];
                continue;
            }
            const std::size_t e = cierres.cierre(q);
            if (e == npos) {  // the first occurrence does not close: this command is done
                anexar_resto(i);
                return sal;
            }
            bool sencillo = cierres.escapes_entre(q + 1, e) == 0;
            quitado[e] = 1;
            const std::size_t sig = siguiente(q + 1);
            if (sencillo && !sal.empty() && sal.back() == '\\' && sig < n && es_llave(t[sig])) sencillo = false;
            for (std::size_t k = 1; sencillo && k < largo && k <= sal.size(); ++k) {
                if (std::string_view(sal).substr(sal.size() - k) == comando.substr(0, k)) sencillo = false;
            }
            if (sencillo || trabajo > presupuesto) {
                i = q + 1;
                continue;
            }
            trabajo += n;
            quitado[e] = 0;
            const std::size_t p = sal.size();
            anexar_resto(i);
            const auto g = leer_vudiv_llaves(sal, p + largo - 1);
            if (!g) return sal;
            t = sal.substr(0, p) + g->texto + sal.substr(g->fin);
            otra_vuelta = true;
            break;
        }
        if (!otra_vuelta) return sal;
    }
}

// ---- formulas ------------------------------------------------------------------------------

// A fraction or root already converted stands in its parent's text as a mark (two bytes
// the formula does not hold, around its number), so that the parent's own replacements never
// walk it again: a converted part without backslashes and braces is left alone by them anyway.
// A part with backslashes goes back into the parent's text, as the rule has it, until a budget
// of such work is spent (only a formula built for it gets there).

struct Fuente {
    std::string texto;
    CierresLlaves cierres;
    std::vector<std::size_t> fracciones;  // positions of "\frac{"
    std::vector<std::size_t> raices;      // positions of "\sqrt{"

    explicit Fuente(std::string t) : texto(std::move(t)), cierres(texto) {
        for (std::size_t i = texto.find("\\frac{"); i != npos; i = texto.find("\\frac{", i + 1))
            fracciones.push_back(i);
        for (std::size_t i = texto.find("\\sqrt{"); i != npos; i = texto.find("\\sqrt{", i + 1)) raices.push_back(i);
    }
    Fuente(const Fuente&) = delete;
    Fuente& operator=(const Fuente&) = delete;
};

// One formula being converted: a range of a source text, first its fractions, then its roots.
struct Marco {
    const Fuente* f = nullptr;
    std::size_t a = 0, b = 0;
    bool raices = false;  // phase: false fractions, true roots
    std::size_t pos = 0;
    std::string salida;
    bool cambio = false;
    enum class Espera : std::uint8_t { Nada, Numerador, Denominador, Radicando } espera = Espera::Nada;
    std::string numerador;
    std::size_t reanudar = 0, den_a = 0, den_b = 0;
};

class ConversorMatematica {
public:
    explicit ConversorMatematica(std::string_view formula)
        : presupuesto_(std::max<std::size_t>(4 * formula.size(), std::size_t{1} << 22)) {
        std::array<bool, 256> presente{};
        for (const char c : formula) presente[static_cast<unsigned char>(c)] = true;
        for (const unsigned b : {0x01u, 0x03u, 0x05u, 0x0Eu, 0x10u, 0x12u, 0x14u, 0x16u, 0x18u, 0x1Au, 0x1Cu, 0xF5u,
                                 0xF7u, 0xF9u, 0xFBu, 0xFDu}) {
            if (!presente[b] && !presente[b + 1]) {
                marca_ = static_cast<char>(b);
                fin_marca_ = static_cast<char>(b + 1);
                usar_marcas_ = true;
                break;
            }
        }
        fuentes_.emplace_back(std::string(formula));
    }

    std::string convertir() {
        const Fuente& raiz = fuentes_.front();
        pila_.push_back(marco(raiz, 0, raiz.texto.size(), false));
        std::string resultado;
        bool hay_resultado = false;
        while (!pila_.empty()) {
            if (hay_resultado) {
                recibir(pila_.back(), std::move(resultado));
                hay_resultado = false;
            }
            if (auto hijo = avanzar(pila_.back())) {
                pila_.push_back(std::move(*hijo));
                continue;
            }
            resultado = reemplazos(std::move(pila_.back().salida));
            pila_.pop_back();
            hay_resultado = true;
        }
        // Without converted parts there are no marks to expand.
        return usar_marcas_ && !bloques_.empty() ? expandir(resultado) : resultado;
    }

private:
    // The formula in [a, b) of the source; a group's text (between braces at a - 1 and b)
    // reads its escaped braces as braces.
    Marco marco(const Fuente& f, std::size_t a, std::size_t b, bool grupo = true) {
        const Fuente* fuente = &f;
        if (grupo && f.cierres.escapes_entre(a, b) > 0 && trabajo_ + (b - a) <= presupuesto_) {
            trabajo_ += b - a;
            // Escaped braces become real braces in the group's text: read it apart.
            fuente = &fuentes_.emplace_back(f.cierres.contenido(a - 1, b));
            a = 0;
            b = fuente->texto.size();
        }
        const std::string_view todo(fuente->texto);
        const std::string_view recortado = tabro::recortar(todo.substr(a, b - a));
        Marco m;
        m.f = fuente;
        m.a = recortado.empty() ? a : static_cast<std::size_t>(recortado.data() - todo.data());
        m.b = m.a + recortado.size();
        m.pos = m.a;
        return m;
    }

    // The next child to convert, or none when this formula's text is complete.
    std::optional<Marco> avanzar(Marco& m) {
        for (;;) {
            const Fuente& f = *m.f;
            const auto& lugares = m.raices ? f.raices : f.fracciones;
            const auto it = std::lower_bound(lugares.begin(), lugares.end(), m.pos);
            std::size_t e1 = npos, e2 = npos;
            if (it != lugares.end() && *it + 6 <= m.b) {
                e1 = f.cierres.cierre(*it + 5);
                if (e1 >= m.b) e1 = npos;
                if (e1 != npos && !m.raices) {
                    e2 = e1 + 1 < m.b ? f.cierres.cierre(e1 + 1) : npos;
                    if (e2 >= m.b) e1 = npos;
                }
            }
            if (e1 != npos) {
                m.salida.append(f.texto, m.pos, *it - m.pos);
                if (m.raices) {
                    m.reanudar = e1 + 1;
                    m.espera = Marco::Espera::Radicando;
                } else {
                    m.reanudar = e2 + 1;
                    m.den_a = e1 + 2;
                    m.den_b = e2;
                    m.espera = Marco::Espera::Numerador;
                }
                return marco(f, *it + 6, e1);
            }
            // No more of this kind, or one that does not close: the phase ends here.
            if (m.raices) {
                m.salida.append(f.texto, m.pos, m.b - m.pos);
                return std::nullopt;
            }
            if (m.cambio) {
                m.salida.append(f.texto, m.pos, m.b - m.pos);
                if (m.salida.find("\\sqrt{") == npos) return std::nullopt;  // no roots to read
                m.f = &fuentes_.emplace_back(std::move(m.salida));
                m.salida.clear();
                m.a = 0;
                m.b = m.f->texto.size();
            }
            m.raices = true;
            m.pos = m.a;
        }
    }

    void recibir(Marco& m, std::string r) {
        switch (m.espera) {
            case Marco::Espera::Nada: return;
            case Marco::Espera::Numerador:
                m.numerador = std::move(r);
                m.espera = Marco::Espera::Denominador;
                pila_.push_back(marco(*m.f, m.den_a, m.den_b));
                return;
            case Marco::Espera::Denominador:
                insertar(m, "(" + m.numerador + ") / (" + r + ")");
                m.cambio = true;
                break;
            case Marco::Espera::Radicando: insertar(m, "√(" + r + ")"); break;
        }
        m.numerador.clear();
        m.espera = Marco::Espera::Nada;
        m.pos = m.reanudar;
    }

    void insertar(Marco& m, std::string parte) {
        if (!usar_marcas_ || (parte.find('\\') != npos && trabajo_ + parte.size() <= presupuesto_)) {
            trabajo_ += parte.size();
            m.salida += parte;  // the parent's replacements must see it again
            return;
        }
        m.salida += marca_;
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, bloques_.size());
        m.salida.append(buf, r.ptr);
        m.salida += fin_marca_;
        bloques_.push_back(std::move(parte));
    }

    bool bloque_abre_parentesis(std::string_view s, std::size_t i) const {
        if (!usar_marcas_ || i >= s.size() || s[i] != marca_) return false;
        std::size_t k = 0;
        std::from_chars(s.data() + i + 1, s.data() + s.size(), k);
        return k < bloques_.size() && bloques_[k].starts_with('(');
    }

    std::string reemplazos(std::string s) {
        // Every pattern is a backslash and a letter on, and no replacement writes a backslash:
        // a letter that follows no backslash now never starts a match later.
        std::array<bool, 256> tras_barra{};
        for (std::size_t i = s.find('\\'); i != npos && i + 1 < s.size(); i = s.find('\\', i + 1))
            tras_barra[static_cast<unsigned char>(s[i + 1])] = true;
        for (const auto& [de, por] : kReemplazosMatematica) {
            if (!tras_barra[static_cast<unsigned char>(de[1])]) continue;
            if (de == "\\left(") {
                // "\left" before a converted fraction meets the fraction's "(".
                std::string r;
                r.reserve(s.size());
                std::size_t i = 0;
                for (std::size_t j = s.find("\\left"); j != npos; j = s.find("\\left", j)) {
                    if (j + 5 < s.size() && (s[j + 5] == '(' || bloque_abre_parentesis(s, j + 5))) {
                        r.append(s, i, j - i);
                        if (s[j + 5] == '(') {
                            r += '(';
                            j += 6;
                        } else {
                            j += 5;
                        }
                        i = j;
                    } else {
                        j += 5;
                    }
                }
                r.append(s, i);
                s = std::move(r);
                continue;
            }
            if (s.find(de) != npos) s = reemplazar_todo(s, de, por);
        }
        if (s.find("^{") != npos) s = reemplazar_todo(reemplazar_todo(s, "^{2}", "²"), "^{3}", "³");
        s = quitar_envolturas(std::move(s));
        if (s.find("\\%") != npos) s = reemplazar_todo(s, "\\%", "%");
        std::erase_if(s, es_llave);
        return s;
    }

    // "\text{Eficiencia}" is the word "Eficiencia": the name goes when its group closes, and
    // its braces go with all the others.
    static std::string quitar_envolturas(std::string s) {
        if (s.find('\\') == npos) return s;
        bool alguna = false;
        for (const std::string_view w : kEnvolturasMatematica) alguna = alguna || s.find(w) != npos;
        if (!alguna) return s;
        const CierresLlaves cierres(s);
        std::string r;
        r.reserve(s.size());
        for (std::size_t i = 0; i < s.size();) {
            bool quitada = false;
            if (s[i] == '\\') {
                for (const std::string_view w : kEnvolturasMatematica) {
                    if (std::string_view(s).substr(i, w.size()) == w && cierres.cierre(i + w.size() - 1) != npos) {
                        i += w.size() - 1;
                        quitada = true;
                        break;
                    }
                }
            }
            if (!quitada) r += s[i++];
        }
        return r;
    }

    std::string expandir(const std::string& s) const {
        std::string r;
        std::vector<std::pair<const std::string*, std::size_t>> pila{{&s, 0}};
        while (!pila.empty()) {
            const std::string& t = *pila.back().first;
            std::size_t i = pila.back().second;
            if (i >= t.size()) {
                pila.pop_back();
                continue;
            }
            if (t[i] == marca_) {
                const std::size_t fin = t.find(fin_marca_, i);
                std::size_t k = 0;
                std::from_chars(t.data() + i + 1, t.data() + fin, k);
                pila.back().second = fin + 1;
                pila.emplace_back(&bloques_[k], 0);
                continue;
            }
            std::size_t j = t.find(marca_, i);
            if (j == npos) j = t.size();
            r.append(t, i, j - i);
            pila.back().second = j;
        }
        r.shrink_to_fit();  // the formula is kept in a run: without the room its growth left
        return r;
    }

    bool usar_marcas_ = false;
    char marca_ = 0, fin_marca_ = 0;
    std::size_t presupuesto_;
    std::size_t trabajo_ = 0;
    std::deque<Fuente> fuentes_;
    std::vector<std::string> bloques_;
    std::vector<Marco> pila_;
};

}  // namespace

// ---- groups -----------------------------------------------------------------------------------

std::optional<GrupoLeido> leer_vudiv_llaves(std::string_view texto, std::size_t pos) {
    if (pos >= texto.size() || texto[pos] != '{') return std::nullopt;
    std::string s;
    std::size_t nivel = 0;
    for (std::size_t i = pos; i < texto.size();) {
        const char c = texto[i];
        if (c == '\\' && i + 1 < texto.size() && es_llave(texto[i + 1])) {
            s += texto[i + 1];
            i += 2;
            continue;
        }
        if (c == '{') {
            if (nivel > 0) s += c;
            ++nivel;
        } else if (c == '}') {
            if (nivel == 1) return GrupoLeido{std::move(s), i + 1};
            s += c;
            --nivel;
        } else {
            s += c;
        }
        ++i;
    }
    return std::nullopt;
}

std::optional<GrupoLeido> leer_vudiv_corchetes(std::string_view texto, std::size_t pos) {
    if (pos >= texto.size() || texto[pos] != '[') return std::nullopt;
    std::size_t nivel = 0;
    for (std::size_t i = pos; i < texto.size(); ++i) {
        if (texto[i] == '[') {
            ++nivel;
        } else if (texto[i] == ']' && --nivel == 0) {
            return GrupoLeido{std::string(texto.substr(pos + 1, i - pos - 1)), i + 1};
        }
    }
    return std::nullopt;
}

// ---- colours ------------------------------------------------------------------------------

std::optional<std::string> color_de_marcado(std::string_view texto) {
    const std::string_view c = tabro::recortar(texto);
    if (c.starts_with('#')) {
        const std::string_view hex = c.substr(1);
        if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
        if (!std::all_of(hex.begin(), hex.end(), [](char h) { return tabro::valor_hex(h) >= 0; }))
            return std::nullopt;
        if (hex.size() == 6) return std::string(c);
        std::string r = "#";
        for (const char h : hex) r.append(2, h);
        return r;
    }
    if (c.empty() || !std::all_of(c.begin(), c.end(), tabro::es_letra_ascii)) return std::nullopt;
    return std::string(c);
}

// ---- runs ---------------------------------------------------------------------------------------

std::vector<FragmentoTexto> texto_a_fragmentos(std::string_view t) {
    std::vector<FragmentoTexto> runs;
    std::string pendiente;
    // Runs leave as copies of their exact size; `pendiente` keeps its buffer for the next.
    const auto volcar = [&] {
        if (pendiente.empty()) return;
        runs.push_back({pendiente, EstiloFragmento::de(T::Normal)});
        pendiente.clear();
    };
    std::optional<CierresLlaves> cierres;
    const auto grupo = [&](std::size_t pos) -> std::optional<GrupoLeido> {
        if (pos >= t.size() || t[pos] != '{') return std::nullopt;
        if (!cierres) cierres.emplace(t);
        const std::size_t e = cierres->cierre(pos);
        if (e == npos) return std::nullopt;
        return GrupoLeido{cierres->contenido(pos, e), e + 1};
    };
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c == '$') {
            const bool escapado = i > 0 && t[i - 1] == '\\';
            // "$$ ... $$" inside a line is a displayed formula; a "$$" that nothing closes
            // stays an empty formula.
            const std::size_t cierre_doble =
                !escapado && i + 1 < n && t[i + 1] == '$' ? t.find("$$", i + 2) : npos;
            const std::size_t cierre = cierre_doble != npos ? cierre_doble
                                       : i + 1 < n && !escapado ? t.find('$', i + 1)
                                                                : npos;
            if (cierre == npos) {
                pendiente += c;
                ++i;
                continue;
            }
            volcar();
            const bool exhibida = cierre_doble != npos;
            const std::size_t desde = i + (exhibida ? 2 : 1);
            const std::string_view formula = tabro::recortar(t.substr(desde, cierre - desde));
            runs.push_back(
                {matematica_a_unicode(formula), EstiloFragmento::de(T::Matematica), std::string(formula), exhibida});
            i = cierre + (exhibida ? 2 : 1);
            continue;
        }
        if (c != '\\' || i + 1 == n) {
            pendiente += c;
            ++i;
            continue;
        }
        const char d = t[i + 1];
        if (cadena("#$%&_{}").find(d) != npos) {
            pendiente += d;
            i += 2;
            continue;
        }
        if (d == '\\') {
            pendiente += '\n';
            i += 2;
            continue;
        }
        const std::size_t fin_nombre = fin_de_letras(t, i + 1);
        const std::string_view nombre = t.substr(i + 1, fin_nombre - i - 1);
        const std::size_t tras_blancos = saltar_blancos(t, fin_nombre);
        const auto estilo = std::find_if(std::begin(kEstilos), std::end(kEstilos),
                                         [&](const ComandoEstilo& e) { return e.nombre == nombre; });
        if (estilo != std::end(kEstilos)) {
            auto g = grupo(tras_blancos);
            if (g && estilo->tipo == T::Color) {
                auto g2 = grupo(saltar_blancos(t, g->fin));
                if (g2) {
                    volcar();
                    auto color = color_de_marcado(g->texto);
                    runs.push_back({latex_a_texto_plano(g2->texto),
                                    color ? EstiloFragmento::con_color(std::move(*color)) : EstiloFragmento::de(T::Normal)});
                    i = g2->fin;
                    continue;
                }
            } else if (g) {
                volcar();
                runs.push_back({latex_a_texto_plano(g->texto), EstiloFragmento::de(estilo->tipo)});
                i = g->fin;
                continue;
            }
        }
        const auto simbolo = std::find_if(std::begin(kSimbolos), std::end(kSimbolos),
                                          [&](const Simbolo& s) { return s.nombre == nombre; });
        if (simbolo != std::end(kSimbolos)) {
            pendiente += simbolo->caracter;
            i = fin_nombre;
            continue;
        }
        pendiente += '\\';
        ++i;
    }
    volcar();
    runs.shrink_to_fit();
    return runs;
}

std::string latex_a_texto_plano(std::string_view texto) {
    if (texto.find('\\') == npos) return std::string(texto);  // every step below starts at a backslash
    std::string s = reemplazar_todo(texto, "\\%", "%");
    s = reemplazar_todo(s, "\\$", "$");
    s = reemplazar_todo(s, "\\&", "&");
    s = reemplazar_todo(s, "\\_", "_");
    for (const std::string_view comando : kComandosPlanos) s = pasada_comando(std::move(s), comando);
    return s;
}

std::string matematica_a_unicode(std::string_view formula) { return ConversorMatematica(formula).convertir(); }

}  // namespace dossa
