// The step debugger. The parsed tree is evaluated in place: each node that produces a
// value is replaced by a literal of it, so the formula rendered after every step shows
// what has been computed so far. Nodes are addressed by their path from the root.
#include "tabro_engine/depurador.hpp"

#include "tabro_engine/funciones.hpp"

#include "tabro_core/numeros.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;
using Ruta = std::vector<SegmentoRuta>;

// escribir_operador indexes this table with the numeric value of OperadorBinario, so the entries
// must stay in the order of that enum. An operator added to one and not the other would shift the
// symbols printed in every step.
constexpr std::array<std::string_view, 13> kSimbolos = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=",
                                                        "Y", "O"};

// The ways depurar_llamada can walk a call. They differ in which arguments become steps: General
// evaluates them from left to right, the short-circuit and branching forms stop or skip, and
// LlamadaAgregado first offers the arguments to the aggregate unevaluated.
enum class FormaRecorrido : std::uint8_t { O, Y, Si, SiError, Cambiar, LlamadaBusqueda, LlamadaAgregado, General };

// How the debugger walks a call, from the registry's kind of its name. FILA keeps the
// general form: its arguments are evaluated (and reported) before it refuses them.
FormaRecorrido forma_de(const ExpresionFormula& llamada, const FuncionRegistrada* f) {
    // A name that is not in the registry still has its arguments debugged. The null pointer
    // travels on to general, which passes it with the name to aplicar_funcion_incorporada.
    if (!f) return FormaRecorrido::General;
    switch (f->clase) {
        case ClaseFuncion::FormaEspecial:
            switch (f->forma) {
                case FormaEspecial::O: return FormaRecorrido::O;
                case FormaEspecial::Y: return FormaRecorrido::Y;
                case FormaEspecial::Si: return FormaRecorrido::Si;
                case FormaEspecial::SiError: return FormaRecorrido::SiError;
                case FormaEspecial::Cambiar: return FormaRecorrido::Cambiar;
                case FormaEspecial::FilaActual: return FormaRecorrido::General;
            }
            return FormaRecorrido::General;
        case ClaseFuncion::Busqueda: return FormaRecorrido::LlamadaBusqueda;
        case ClaseFuncion::AgregadoColumna: return FormaRecorrido::LlamadaAgregado;
        case ClaseFuncion::AgregadoOIncorporada: {
            // Such a function aggregates when its one argument is a bare column. With [x] alone it
            // takes the column path; with [x] and a second argument, or with [x] + 1, it is an
            // ordinary call on values.
            const bool columna = llamada.hijos.size() == 1 && llamada.hijos[0].tipo == Tipo::Columna;
            return columna ? FormaRecorrido::LlamadaAgregado : FormaRecorrido::General;
        }
        case ClaseFuncion::Incorporada:
        case ClaseFuncion::Operador: return FormaRecorrido::General;
    }
    return FormaRecorrido::General;
}

// Builds the node that colocar puts in the tree in place of a computed one. Adding 0.0 turns a
// negative zero into a plain zero, as depurar_nodo does when it reads a number literal, and an
// empty cell becomes the empty literal.
ExpresionFormula literal_de(const ValorCelda& v) {
    switch (v.tipo()) {
        case ValorCelda::Tipo::Numero: return ExpresionFormula::de_numero(v.como_numero() + 0.0);
        case ValorCelda::Tipo::Texto: return ExpresionFormula::de_texto(std::string(v.como_texto()));
        case ValorCelda::Tipo::Booleano: return ExpresionFormula::de_booleano(v.como_booleano());
        case ValorCelda::Tipo::Vacia: break;
    }
    return ExpresionFormula::vacio();
}

// Where the chains whose first links the debugger has computed start again: link k's value
// stands in operand k + 1 and operands before it are no longer rendered. Keyed by node; the
// nodes of the working tree never move while it is debugged.
using InicioCadenas = std::unordered_map<const ExpresionFormula*, std::size_t>;

// A rendering that stops once it holds more than `limite` bytes (terminar cuts it there).
struct Escritura {
    std::string s;
    // Half of the largest size stands for no limit in practice and leaves room for the limite + 1
    // in hueco, which would wrap to 0 at the full maximum.
    std::size_t limite = std::numeric_limits<std::size_t>::max() / 2;
    const InicioCadenas* inicios = nullptr;

    // Full means past the limit, not at it: a text of exactly `limite` bytes is complete and
    // terminar returns it without an ellipsis.
    bool llena() const { return s.size() > limite; }
    // How many bytes may still be written before the rendering is full.
    std::size_t hueco() const { return llena() ? 0 : limite + 1 - s.size(); }
    // The operand a chain is rendered from. Without a map, or for a chain with no link computed
    // yet, that is operand 0, so the whole chain is written.
    std::size_t inicio(const ExpresionFormula& cadena) const {
        if (!inicios) return 0;
        const auto it = inicios->find(&cadena);
        return it == inicios->end() ? 0 : it->second;
    }
};

void escribir(const ExpresionFormula& e, Escritura& w);

// A side of a binary operator: in parentheses when it is itself one.
void escribir_lado(const ExpresionFormula& h, Escritura& w) {
    // The parentheses do not depend on precedence: a nested chain gets them even where the grammar
    // would not need them, so the grouping of the tree can be read from the text.
    const bool parentesis = h.tipo == Tipo::Binaria;
    if (parentesis) w.s += '(';
    escribir(h, w);
    if (parentesis) w.s += ')';
}

void escribir_operador(OperadorBinario op, Escritura& w) {
    w.s += ' ';
    w.s += kSimbolos[static_cast<std::size_t>(op)];
    w.s += ' ';
}

// A chain is written as the tree it stands for, ((a + b) + c) + d, from where it starts again.
void escribir_cadena(const ExpresionFormula& e, Escritura& w) {
    const std::size_t n = e.hijos.size();
    const std::size_t desde = w.inicio(e);
    // One parenthesis opens for each link but the last. With 4 operands from 0 that is 2, giving
    // ((a + b) + c) + d; once the first link is computed, the start is 1 and one is left, (v + c)
    // + d. hueco bounds the run, so a very long chain does not write thousands of them into a
    // short text.
    if (n - desde > 2) w.s.append(std::min(n - desde - 2, w.hueco()), '(');
    escribir_lado(e.hijos[desde], w);
    for (std::size_t i = desde + 1; i < n && !w.llena(); ++i) {
        // Operator i - 1 joins operands i - 1 and i, so a chain has one operator fewer than
        // operands.
        escribir_operador(e.operadores[i - 1], w);
        escribir_lado(e.hijos[i], w);
        // Closes the group this operand completes. The last operand belongs to the outermost link,
        // which has no parentheses of its own here.
        if (i + 1 < n) w.s += ')';
    }
}

void escribir(const ExpresionFormula& e, Escritura& w) {
    // A full rendering makes the remaining recursion return at once, so a cut text costs about its
    // limit and not the size of the tree. Closing marks may still be added after that; terminar
    // cuts them off.
    if (w.llena()) return;
    std::string& s = w.s;
    switch (e.tipo) {
        case Tipo::Numero: s += numero_texto_plano(e.numero); return;
        case Tipo::Texto:
            s += '"';
            for (std::size_t i = 0; i < e.texto.size() && !w.llena(); ++i) {
                if (e.texto[i] == '"') s += '\\';
                s += e.texto[i];
            }
            s += '"';
            return;
        case Tipo::Booleano: s += e.booleano ? "VERDADERO" : "FALSO"; return;
        case Tipo::Vacio: s += "VACIA"; return;
        case Tipo::Columna:
            s += '[';
            s += e.texto;
            s += ']';
            return;
        case Tipo::Unaria:
            s += e.operador_unario == OperadorUnario::Negativo ? "-" : "!";
            escribir_lado(e.operando(), w);
            return;
        case Tipo::Binaria: escribir_cadena(e, w); return;
        case Tipo::Llamada:
            s += e.texto;
            s += '(';
            for (std::size_t i = 0; i < e.hijos.size() && !w.llena(); ++i) {
                if (i > 0) s += ", ";
                escribir(e.hijos[i], w);
            }
            s += ')';
            return;
    }
}

// The text of a rendering, cut at its limit on a character boundary with an ellipsis.
std::string terminar(Escritura w) {
    if (w.s.size() <= w.limite) return std::move(w.s);
    // The text is longer than the limit, so the byte at `corte` exists. If it continues a UTF-8
    // character, the cut moves back to that character's first byte: with a limit of 240 and a
    // two-byte letter at bytes 239 and 240, the text is cut to 239 bytes and the ellipsis follows.
    std::size_t corte = w.limite;
    while (corte > 0 && (static_cast<unsigned char>(w.s[corte]) & 0xC0) == 0x80) --corte;
    w.s.resize(corte);
    w.s += "\u2026";
    return std::move(w.s);
}

// Returns an extended copy, so the caller's path stays valid for the node it still has to replace
// after its child is done.
Ruta hijo(const Ruta& ruta, SegmentoRuta::Tipo tipo, std::size_t indice = 0) {
    Ruta r = ruta;
    r.push_back({tipo, indice});
    return r;
}

// The step texts (formula, detail, title) of one debugging are written whole while their
// total stays within this; past it each is cut to kLargoPasoRecortado bytes. A formula of
// a hundred thousand terms takes as many steps, each of which would otherwise carry the
// whole formula again.
constexpr std::size_t kTextoMaximoPasos = std::size_t{16} << 20;
// Also the least length a text is allowed when the budget has run out, so late steps still show
// the beginning of their formula. The ellipsis comes on top of it.
constexpr std::size_t kLargoPasoRecortado = 240;

// Walks one formula and keeps the three things its steps share: the working tree, the starts of
// half-computed chains and the text budget. Children are debugged before their parent's step is
// recorded, so steps come innermost first, with `nivel` telling the depth. One object serves one
// debugging, because the walk overwrites the tree.
class Depurador {
public:
    Depurador(ExpresionFormula raiz, const TablaDatos& tabla, bool en_fila, std::size_t fila,
              const TablasEnlazadas& enlaces)
        : raiz_(std::move(raiz)), ctx_{tabla, enlaces, en_fila, fila, false, 0, nullptr} {}

    // Evaluates the node at the path and returns its value or error. Literals return directly and
    // record no step; a column, operator or call records its own and, on success, leaves a literal
    // in its place. A formula that is just 5 therefore yields a value and no steps.
    ResultadoFormula depurar_nodo(const Ruta& ruta, std::size_t nivel) {
        const ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
        switch (nodo.tipo) {
            case Tipo::Numero: return ValorCelda::numero(nodo.numero + 0.0);
            case Tipo::Texto: return ValorCelda::texto(nodo.texto);
            case Tipo::Booleano: return ValorCelda::booleano(nodo.booleano);
            case Tipo::Vacio: return ValorCelda::vacia();
            case Tipo::Columna: return columna(ruta, nivel);
            case Tipo::Unaria: return unaria(ruta, nivel);
            case Tipo::Binaria: return binaria(ruta, nivel);
            case Tipo::Llamada: return depurar_llamada(ruta, nivel);
        }
        return ValorCelda::vacia();
    }

    // Moves the steps out, so it is called once, after depurar_nodo has returned.
    std::vector<PasoDepuracion> tomar_pasos() { return std::move(pasos_); }

private:
    // A text of a step, within what is left of the budget.
    template <class Escribir>
    std::string texto_paso(Escribir&& escribir_en) {
        Escritura w;
        // While the budget lasts, a text may use all that remains of it. With 100 bytes left the
        // limit is 240, not 100.
        w.limite = std::max(restante_, kLargoPasoRecortado);
        w.inicios = &inicios_;
        escribir_en(w);
        std::string t = terminar(std::move(w));
        // The subtraction is clamped because a text can be longer than what is left: with 100
        // remaining, a text cut to 240 bytes plus its ellipsis takes the budget to 0 instead of
        // wrapping around.
        restante_ -= std::min(restante_, t.size());
        return t;
    }
    // Renders the node as it stands at this moment. Called before the children are debugged it
    // shows the source form, called after them it shows their values.
    std::string texto_de(const Ruta& ruta) {
        return texto_paso([&](Escritura& w) { escribir(nodo_en_ruta(raiz_, ruta), w); });
    }
    std::string titulo(std::string_view antes, std::string_view texto, std::string_view despues) {
        return texto_paso([&](Escritura& w) {
            w.s += antes;
            w.s += texto;
            w.s += despues;
        });
    }

    // Renders the whole tree, so a caller that has a value must place it first. Step numbers start
    // at 1, while positions in the vector start at 0.
    void anotar(std::size_t nivel, std::string titulo, std::string detalle, ResultadoPaso resultado) {
        std::string expresion = texto_paso([&](Escritura& w) { escribir(raiz_, w); });
        pasos_.push_back({pasos_.size() + 1, nivel, std::move(titulo), std::move(detalle), std::move(expresion),
                          std::move(resultado)});
    }

    // The value takes the place of the node at the path, or of a chain's first links up to
    // link `enlace` (the whole chain at its last link).
    void colocar(const Ruta& ruta, std::optional<std::size_t> enlace, const ValorCelda& valor) {
        ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
        // In a + b + c + d there are 3 operators. Link 0 puts its value in operand 1 and link 1 in
        // operand 2, each becoming the new start; link 2 is the last, so the whole node is
        // replaced. The joined operands stay in the vector, since removing them would move the
        // later nodes and break both their paths and the keys of inicios_.
        if (enlace && *enlace + 1 < nodo.operadores.size()) {
            nodo.hijos[*enlace + 1] = literal_de(valor);
            inicios_[&nodo] = *enlace + 1;
            return;
        }
        // The node stops being a chain, so its start is dropped before the literal overwrites it.
        inicios_.erase(&nodo);
        nodo = literal_de(valor);
    }

    ResultadoFormula registrar_paso(const Ruta& ruta, std::size_t nivel, std::string titulo, std::string detalle,
                                    ValorCelda valor, std::optional<std::size_t> enlace = std::nullopt) {
        // The value goes in before the step is noted, so the step's formula already shows it. The
        // detail was rendered by the caller earlier and keeps the form from before the
        // replacement.
        colocar(ruta, enlace, valor);
        anotar(nivel, std::move(titulo), std::move(detalle), valor);
        return valor;
    }

    // The tree is left as it is, so the step shows the failing part still in place. The step keeps
    // the message, and the error itself goes back to the caller, where SI_ERROR may capture it.
    ResultadoFormula registrar_paso_error(std::size_t nivel, std::string titulo, std::string detalle,
                                          ErrorFormula error) {
        anotar(nivel, std::move(titulo), std::move(detalle), std::unexpected(error.mensaje()));
        return std::unexpected(std::move(error));
    }

    // A recorded outcome: a value step or an error step with the matching title.
    ResultadoFormula registrar(const Ruta& ruta, std::size_t nivel, ResultadoFormula r, std::string titulo,
                               std::string titulo_error, std::string detalle,
                               std::optional<std::size_t> enlace = std::nullopt) {
        if (r) return registrar_paso(ruta, nivel, std::move(titulo), std::move(detalle), std::move(*r), enlace);
        return registrar_paso_error(nivel, std::move(titulo_error), std::move(detalle), std::move(r.error()));
    }

    ResultadoFormula columna(const Ruta& ruta, std::size_t nivel) {
        const std::string nombre = nodo_en_ruta(raiz_, ruta).texto;
        std::string detalle = "[" + nombre + "]";
        // A formula evaluated without a row has no cell to read. Columns inside an aggregate do
        // not come here when evaluar_agregado_columna takes the call, because their nodes are
        // passed on unevaluated.
        if (!ctx_.en_fila) {
            return registrar_paso_error(
                nivel, "Error al leer columna [" + nombre + "]", std::move(detalle),
                ErrorFormula::argumentos_invalidos("La referencia '[" + nombre +
                                                   "]' en una métrica global debe ir dentro de una agregación."));
        }
        const auto c = ctx_.tabla.indice_columna(nombre);
        if (!c) {
            return registrar_paso_error(nivel, "Columna [" + nombre + "] no encontrada", std::move(detalle),
                                        ErrorFormula::columna_no_encontrada(nombre));
        }
        // The title counts rows from 1, so row index 0 is shown as fila 1.
        return registrar_paso(ruta, nivel,
                              "Leer [" + nombre + "] (fila " + std::to_string(ctx_.fila + 1) + ")", std::move(detalle),
                              ctx_.tabla.celda(ctx_.fila, *c));
    }

    ResultadoFormula unaria(const Ruta& ruta, std::size_t nivel) {
        // Taken before the operand is debugged: the success title quotes the operation as it was
        // written, while the detail and the error title show the operand's value.
        const std::string antes = texto_de(ruta);
        auto x = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::Operando), nivel + 1);
        if (!x) return x;
        std::string despues = texto_de(ruta);
        const OperadorUnario op = nodo_en_ruta(raiz_, ruta).operador_unario;
        // Both titles are rendered before the outcome is known, and each takes its share of the
        // text budget.
        return registrar(ruta, nivel, aplicar_operador_unario(op, *x), titulo("Operación unaria '", antes, "'"),
                         titulo("Error en operación unaria '", despues, "'"), despues);
    }

    // A chain is debugged as the tree ((x0 op x1) op x2) ... it stands for: the node of link
    // k lies (links - 1 - k) levels below the chain's own, and its value takes the place of
    // the operands it joined. The links are walked in a loop, however many there are.
    ResultadoFormula binaria(const Ruta& ruta, std::size_t nivel) {
        const std::size_t enlaces = nodo_en_ruta(raiz_, ruta).operadores.size();
        // For a + b + c at level 0 there are 2 links: a is debugged at level 2, link 0 at level 1
        // with b at 2, and link 1 at level 0 with c at 1.
        auto a = depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::LadoIzquierdo), nivel + enlaces);
        // An error in any link ends the loop and is returned, so the later operands get no steps.
        for (std::size_t k = 0; k < enlaces && a; ++k) a = depurar_enlace(ruta, k, nivel + enlaces - 1 - k, *a);
        return a;
    }

    // The text of link k as it stands: its left value, the operator, its right operand.
    std::string texto_enlace(const Ruta& ruta, std::size_t k) {
        return texto_paso([&](Escritura& w) {
            const ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
            // From link 1 on, operand k holds the value of the link before it, placed there by
            // colocar. This is why links must be debugged in order.
            escribir_lado(nodo.hijos[k], w);
            escribir_operador(nodo.operadores[k], w);
            escribir_lado(nodo.hijos[k + 1], w);
        });
    }

    // Link k of a chain, its left side's value `a` already computed.
    ResultadoFormula depurar_enlace(const Ruta& ruta, std::size_t k, std::size_t nivel, const ValorCelda& a) {
        const OperadorBinario op = nodo_en_ruta(raiz_, ruta).operadores[k];
        const Ruta derecha = hijo(ruta, SegmentoRuta::Tipo::LadoDerecho, k);
        if (op == OperadorBinario::Y || op == OperadorBinario::O) {
            const bool es_o = op == OperadorBinario::O;
            const bool izquierda = valor_es_verdadero(a);
            // O is settled by a true left side and Y by a false one, so in both cases the result
            // equals es_o. The right operand is not evaluated and appears in the detail as
            // written.
            if (izquierda == es_o) {
                return registrar_paso(ruta, nivel,
                                      es_o ? "Operador O con cortocircuito en verdadero"
                                           : "Operador Y con cortocircuito en falso",
                                      texto_enlace(ruta, k), ValorCelda::booleano(es_o), k);
            }
            auto b = depurar_nodo(derecha, nivel + 1);
            if (!b) return b;
            // The left side did not decide, so the truth of the right side is the result, given as
            // a boolean whatever the operand's type.
            return registrar_paso(ruta, nivel, es_o ? "Evaluar operador lógico O" : "Evaluar operador lógico Y",
                                  texto_enlace(ruta, k), ValorCelda::booleano(valor_es_verdadero(*b)), k);
        }
        auto b = depurar_nodo(derecha, nivel + 1);
        if (!b) return b;
        // Rendered once the right operand is done, so the title reads as a calculation on values,
        // such as 2 * 3.
        std::string texto = texto_enlace(ruta, k);
        return registrar(ruta, nivel, aplicar_operador_binario(a, op, *b), titulo("Calcular '", texto, "'"),
                         titulo("Error al calcular '", texto, "'"), texto, k);
    }

    ResultadoFormula argumento(const Ruta& ruta, std::size_t i, std::size_t nivel) {
        return depurar_nodo(hijo(ruta, SegmentoRuta::Tipo::Argumento, i), nivel + 1);
    }

    ResultadoFormula aridad(std::size_t nivel, std::string_view nombre_forma, std::string mensaje,
                            std::string detalle) {
        return registrar_paso_error(nivel, "Argumentos inválidos en " + std::string(nombre_forma), std::move(detalle),
                                    ErrorFormula::argumentos_invalidos(std::move(mensaje)));
    }

    ResultadoFormula depurar_llamada(const Ruta& ruta, std::size_t nivel) {
        const ExpresionFormula& nodo = nodo_en_ruta(raiz_, ruta);
        const std::string nombre = nodo.texto;
        const std::size_t k = nodo.hijos.size();
        const FuncionRegistrada* f = buscar_funcion(nombre);
        // The walk is chosen before any argument is debugged: afterwards a column argument would
        // be a literal and forma_de could no longer recognise an aggregate.
        const FormaRecorrido forma = forma_de(nodo, f);
        switch (forma) {
            case FormaRecorrido::O:
            case FormaRecorrido::Y: return o_y(ruta, nivel, nombre, k, forma == FormaRecorrido::O);
            case FormaRecorrido::Si: return si(ruta, nivel, *f, k);
            case FormaRecorrido::SiError: return si_error(ruta, nivel, *f, k);
            case FormaRecorrido::Cambiar: return cambiar(ruta, nivel, *f, k);
            case FormaRecorrido::LlamadaBusqueda: return busqueda(ruta, nivel, *f, nombre, k);
            case FormaRecorrido::LlamadaAgregado: return agregado(ruta, nivel, *f, nombre);
            case FormaRecorrido::General: return general(ruta, nivel, f, nombre, k);
        }
        return ValorCelda::vacia();
    }

    // The call forms of O and Y, with any number of conditions. As in depurar_enlace, es_o is also
    // the truth value that settles the result, so one loop serves both.
    ResultadoFormula o_y(const Ruta& ruta, std::size_t nivel, const std::string& nombre, std::size_t k, bool es_o) {
        if (k == 0) {
            return aridad(nivel, es_o ? "O" : "Y",
                          es_o ? "O requiere al menos 1 condición." : "Y requiere al menos 1 condición.",
                          texto_de(ruta));
        }
        for (std::size_t i = 0; i < k; ++i) {
            auto v = argumento(ruta, i, nivel);
            if (!v) return v;
            if (valor_es_verdadero(*v) == es_o) {
                std::string titulo = es_o ? "O(" + nombre + ") cortocircuita en Verdadero en arg "
                                          : "Y(" + nombre + ") cortocircuita en Falso en arg ";
                titulo += std::to_string(i + 1);
                return registrar_paso(ruta, nivel, std::move(titulo), texto_de(ruta), ValorCelda::booleano(es_o));
            }
        }
        // No condition decided, so the result is the opposite of the deciding value: false for O,
        // true for Y.
        return registrar_paso(ruta, nivel,
                              es_o ? "Ninguna condición de O se cumplió" : "Todas las condiciones de Y se cumplieron",
                              texto_de(ruta), ValorCelda::booleano(!es_o));
    }

    ResultadoFormula si(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), std::string(f.mensaje_aridad), texto_de(ruta));
        }
        auto c = argumento(ruta, 0, nivel);
        if (!c) return c;
        const bool verdadera = valor_es_verdadero(*c);
        // One branch is debugged. The other stays in the tree as written until the call is
        // replaced, so its errors cannot surface and it has no steps.
        auto v = argumento(ruta, verdadera ? 1 : 2, nivel);
        if (!v) return v;
        return registrar_paso(ruta, nivel, verdadera ? "SI elige rama verdadera" : "SI elige rama falsa",
                              texto_de(ruta), std::move(*v));
    }

    ResultadoFormula si_error(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), std::string(f.mensaje_aridad), texto_de(ruta));
        }
        auto v = argumento(ruta, 0, nivel);
        // The fallback is not evaluated when the first argument succeeds.
        if (v) return registrar_paso(ruta, nivel, "SI_ERROR conserva valor sin errores", texto_de(ruta), std::move(*v));
        const std::string capturado = v.error().mensaje();
        // The steps of the failed argument, its error step included, stay in the list ahead of
        // those of the fallback. A failure in the fallback is not captured here.
        auto respaldo = argumento(ruta, 1, nivel);
        if (!respaldo) return respaldo;
        return registrar_paso(ruta, nivel, "SI_ERROR capturó error (" + capturado + ") -> aplica respaldo",
                              texto_de(ruta), std::move(*respaldo));
    }

    ResultadoFormula cambiar(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f, std::size_t k) {
        // The debugger's message is shorter than the evaluator's.
        if (!f.aridad_valida(k)) {
            return aridad(nivel, f.nombre(), "CAMBIAR requiere al menos 3 argumentos.", texto_de(ruta));
        }
        auto valor = argumento(ruta, 0, nivel);
        if (!valor) return valor;
        // After the tested value come pairs of case and result, with pair p at arguments 2p - 1
        // and 2p. With 6 arguments there are 2 pairs, at 1-2 and 3-4, and argument 5 is the
        // default; with 5 there are 2 pairs and no default.
        const std::size_t pares = (k - 1) / 2;
        for (std::size_t p = 1; p <= pares; ++p) {
            // Cases are evaluated one at a time until one matches, so later cases, and the results
            // of cases that did not match, record no steps.
            auto caso = argumento(ruta, 2 * p - 1, nivel);
            if (!caso) return caso;
            if (valores_iguales(*valor, *caso)) {
                auto r = argumento(ruta, 2 * p, nivel);
                if (!r) return r;
                return registrar_paso(ruta, nivel, "CAMBIAR coincide en caso " + std::to_string(p), texto_de(ruta),
                                      std::move(*r));
            }
        }
        // Without a default argument the result is an empty cell. An even argument count means one
        // is left over after the value and the pairs, and that is the default.
        ValorCelda defecto;
        if (k % 2 == 0) {
            auto d = argumento(ruta, k - 1, nivel);
            if (!d) return d;
            defecto = std::move(*d);
        }
        return registrar_paso(ruta, nivel, "CAMBIAR aplica valor por defecto", texto_de(ruta), std::move(defecto));
    }

    // The searched value is shown as a step of its own; INDICE has none.
    ResultadoFormula busqueda(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f,
                              const std::string& nombre, std::size_t k) {
        // The value itself is not needed here: debugging the argument leaves a literal in the
        // tree, and evaluar_busqueda receives that literal among its arguments below.
        if (k >= 1 && f.busqueda != FuncionBusqueda::Indice) {
            auto v = argumento(ruta, 0, nivel);
            if (!v) return v;
        }
        std::string detalle = texto_de(ruta);
        const std::vector<ExpresionFormula> argumentos = nodo_en_ruta(raiz_, ruta).hijos;
        auto r = evaluar_busqueda(f, nombre, argumentos, ctx_);
        // An empty optional means the evaluator did not take the call, which is reported as an
        // unknown function; an error inside it is an outcome of the search.
        if (!r) r = std::unexpected(ErrorFormula::funcion_desconocida(nombre));
        return registrar(ruta, nivel, std::move(*r), "Cruce/Búsqueda " + nombre + "(...)",
                         "Error en búsqueda " + nombre, std::move(detalle));
    }

    ResultadoFormula agregado(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada& f,
                              const std::string& nombre) {
        std::string detalle = texto_de(ruta);
        auto r = evaluar_agregado_columna(f, nombre, nodo_en_ruta(raiz_, ruta).hijos, ctx_);
        // When the aggregate declines these arguments, the call is debugged as an ordinary one,
        // with a step for each argument that needs computing.
        if (!r) return general(ruta, nivel, &f, nombre, nodo_en_ruta(raiz_, ruta).hijos.size());
        return registrar(ruta, nivel, std::move(*r), "Agregación " + nombre + "(...)", "Error en agregación " + nombre,
                         std::move(detalle));
    }

    // Evaluates the arguments in order and stops at the first error, which is returned without a
    // step for the call itself, since the argument has already recorded it.
    ResultadoFormula general(const Ruta& ruta, std::size_t nivel, const FuncionRegistrada* f,
                             const std::string& nombre, std::size_t k) {
        std::vector<ValorCelda> valores;
        valores.reserve(k);
        for (std::size_t i = 0; i < k; ++i) {
            auto v = argumento(ruta, i, nivel);
            if (!v) return v;
            valores.push_back(std::move(*v));
        }
        std::string detalle = texto_de(ruta);
        ResultadoFormula r;
        // The current row depends on the context and not on argument values, so it is answered
        // here. Its arguments were debugged above even though any at all makes the call fail.
        if (f && f->clase == ClaseFuncion::FormaEspecial && f->forma == FormaEspecial::FilaActual) {
            if (k > 0) {
                r = std::unexpected(ErrorFormula::argumentos_invalidos(std::string(f->mensaje_aridad)));
            } else if (!ctx_.en_fila) {
                r = std::unexpected(ErrorFormula::argumentos_invalidos(
                    "FILA() / N solo puede evaluarse en una fila, no como métrica global."));
            } else {
                // Rows are numbered from 1 for the user: row index 0 gives 1.
                r = ValorCelda::numero(static_cast<double>(ctx_.fila) + 1.0);
            }
        } else {
            r = aplicar_funcion_incorporada(f, nombre, valores);
        }
        return registrar(ruta, nivel, std::move(r), "Ejecutar " + nombre + "(...)", "Error al ejecutar " + nombre,
                         std::move(detalle));
    }

    // The working tree. Nodes are overwritten in place and no vector of children changes size,
    // which keeps paths and the node addresses in inicios_ valid.
    ExpresionFormula raiz_;
    ContextoEvaluacion ctx_;
    std::vector<PasoDepuracion> pasos_;
    InicioCadenas inicios_;
    std::size_t restante_ = kTextoMaximoPasos;
};

}  // namespace

// An empty path gives the root. The path must fit the tree's present shape: a segment that leads
// into a node already replaced by a literal has no child to follow.
const ExpresionFormula& nodo_en_ruta(const ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta) {
    const ExpresionFormula* nodo = &raiz;
    for (const SegmentoRuta& s : ruta) {
        switch (s.tipo) {
            case SegmentoRuta::Tipo::Operando:
            case SegmentoRuta::Tipo::LadoIzquierdo: nodo = &nodo->hijos[0]; break;
            // Right sides are numbered by link, so link 0 has its right side in operand 1. The
            // left side has a segment type of its own and is operand 0.
            case SegmentoRuta::Tipo::LadoDerecho: nodo = &nodo->hijos[s.indice + 1]; break;
            case SegmentoRuta::Tipo::Argumento: nodo = &nodo->hijos[s.indice]; break;
        }
    }
    return *nodo;
}

ExpresionFormula& nodo_en_ruta(ExpresionFormula& raiz, std::span<const SegmentoRuta> ruta) {
    // Dropping const is valid because the root came in as non-const; the walk itself is written
    // once, in the const overload.
    return const_cast<ExpresionFormula&>(nodo_en_ruta(static_cast<const ExpresionFormula&>(raiz), ruta));
}

std::string expresion_a_texto(const ExpresionFormula& expresion) {
    // With no limit and no chain starts set, the expression is written whole and from its first
    // operand.
    Escritura w;
    escribir(expresion, w);
    return std::move(w.s);
}

ResultadoDepuracion depurar_formula(std::string_view texto, const TablaDatos& tabla, bool en_fila, std::size_t fila,
                                    const TablasEnlazadas& enlaces) {
    ResultadoDepuracion resultado{ValorCelda::vacia(), std::nullopt, std::string(texto), {}};
    auto arbol = parsear_formula(texto);
    if (!arbol) {
        std::string mensaje = arbol.error().mensaje();
        // A formula that does not parse still yields one step, numbered 1, so a caller can show
        // the syntax error like any other. The failing position 0 is an index into the steps, not
        // a step number.
        resultado.pasos.push_back({1, 0, "Error de sintaxis al parsear la fórmula", std::string(texto),
                                   std::string(texto), std::unexpected(mensaje)});
        resultado.resultado = std::unexpected(std::move(mensaje));
        resultado.paso_error = 0;
        return resultado;
    }
    Depurador depurador(std::move(*arbol), tabla, en_fila, fila, enlaces);
    // The empty path starts the walk at the root, at level 0.
    auto valor = depurador.depurar_nodo({}, 0);
    resultado.pasos = depurador.tomar_pasos();
    if (valor) {
        resultado.resultado = std::move(*valor);
        // Returning here leaves paso_error empty, even if SI_ERROR captured an error whose step is
        // in the list.
        return resultado;
    }
    resultado.resultado = std::unexpected(valor.error().mensaje());
    // A step has failed when its result holds a message instead of a value. The index kept below
    // counts from 0, one less than the number shown in the step.
    const auto primero = std::ranges::find_if(resultado.pasos, [](const PasoDepuracion& p) { return !p.resultado; });
    if (primero != resultado.pasos.end()) {
        resultado.paso_error = static_cast<std::size_t>(primero - resultado.pasos.begin());
    }
    return resultado;
}

}  // namespace tabro
