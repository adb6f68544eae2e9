// Recursive-descent parser of the formula language: one function per precedence level.
#include "tabro_engine/parser.hpp"

#include "tokenizador.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tabro {

// Turns formula text into a tree of ExpresionFormula nodes. parsear_formula trims the text and
// drops a leading "=", the tokenizer splits it, and Parser reads the tokens with a cursor that
// only moves forward, building nodes through the factory functions below. The table kInfijos
// drives both the parsing of binary operators and nivel_operador. One maximum bounds two different
// things: the recursion open on the way down and the height of the tree built on the way up. The
// first error ends the parse.
ExpresionFormula ExpresionFormula::de_numero(double x) {
    ExpresionFormula e;
    e.tipo = Tipo::Numero;
    e.numero = x;
    return e;
}
ExpresionFormula ExpresionFormula::de_texto(std::string t) {
    ExpresionFormula e;
    e.tipo = Tipo::Texto;
    e.texto = std::move(t);
    return e;
}
ExpresionFormula ExpresionFormula::de_booleano(bool b) {
    ExpresionFormula e;
    e.tipo = Tipo::Booleano;
    e.booleano = b;
    return e;
}
// A default-constructed node stands for the empty value, so changing the defaults of the struct
// changes this.
ExpresionFormula ExpresionFormula::vacio() { return {}; }
// The name goes into texto, the field that text literals and function names also use; only tipo
// tells them apart.
ExpresionFormula ExpresionFormula::columna(std::string nombre) {
    ExpresionFormula e;
    e.tipo = Tipo::Columna;
    e.texto = std::move(nombre);
    return e;
}
ExpresionFormula ExpresionFormula::unaria(OperadorUnario op, ExpresionFormula operando) {
    ExpresionFormula e;
    e.tipo = Tipo::Unaria;
    e.operador_unario = op;
    e.hijos.push_back(std::move(operando));
    return e;
}
// Starts a chain with one operator and two children. A binary node always holds one child more
// than operators, with operadores[i] standing between hijos[i] and hijos[i + 1].
ExpresionFormula ExpresionFormula::binaria(OperadorBinario op, ExpresionFormula izquierda,
                                           ExpresionFormula derecha) {
    ExpresionFormula e;
    e.tipo = Tipo::Binaria;
    e.operadores.push_back(op);
    e.hijos.reserve(2);
    e.hijos.push_back(std::move(izquierda));
    e.hijos.push_back(std::move(derecha));
    return e;
}
// Adds one link to a binary node: a + b - c holds the children a, b, c and the operators +, -.
// Nothing is checked here, so the caller must make sure the node is binary and op has the same
// precedence as the chain.
void ExpresionFormula::encadenar(OperadorBinario op, ExpresionFormula derecha) {
    operadores.push_back(op);
    hijos.push_back(std::move(derecha));
}
ExpresionFormula ExpresionFormula::llamada(std::string nombre, std::vector<ExpresionFormula> argumentos) {
    ExpresionFormula e;
    e.tipo = Tipo::Llamada;
    e.texto = std::move(nombre);
    e.hijos = std::move(argumentos);
    return e;
}

namespace {

using TipoToken = TokenFormula::Tipo;

std::unexpected<ErrorFormula> error(std::string mensaje) {
    return std::unexpected(ErrorFormula::sintaxis(std::move(mensaje)));
}

// Infix operators and how tightly they bind (1 loosest); all are left-associative.
struct Infijo {
    TipoToken token;
    OperadorBinario operador;
    int precedencia;
};

// The parser looks rows up by token and nivel_operador by operator, so precedence is defined only
// here. The array size must grow with the rows.
constexpr std::array<Infijo, 13> kInfijos = {{
    {TipoToken::OLogico, OperadorBinario::O, 1},
    {TipoToken::YLogico, OperadorBinario::Y, 2},
    {TipoToken::Igual, OperadorBinario::Igual, 3},
    {TipoToken::Distinto, OperadorBinario::Distinto, 3},
    {TipoToken::Menor, OperadorBinario::Menor, 4},
    {TipoToken::MenorIgual, OperadorBinario::MenorIgual, 4},
    {TipoToken::Mayor, OperadorBinario::Mayor, 4},
    {TipoToken::MayorIgual, OperadorBinario::MayorIgual, 4},
    {TipoToken::Mas, OperadorBinario::Suma, 5},
    {TipoToken::Menos, OperadorBinario::Resta, 5},
    {TipoToken::Por, OperadorBinario::Multiplicacion, 6},
    {TipoToken::Div, OperadorBinario::Division, 6},
    {TipoToken::Mod, OperadorBinario::Modulo, 6},
}};

}  // namespace

// Gives 0, looser than any real level, for an operator that is not in the table.
int nivel_operador(OperadorBinario op) noexcept {
    for (const Infijo& i : kInfijos) {
        if (i.operador == op) return i.precedencia;
    }
    return 0;
}

namespace {

// valor matters only in rows of type Booleano.
struct Constante {
    std::string_view nombre;
    ExpresionFormula::Tipo tipo;
    bool valor;
};

// Names are written in upper case because identificador upper-cases the input before comparing.
// The rows of type Llamada all become the same call to FILA.
constexpr std::array<Constante, 10> kConstantes = {{
    {"TRUE", ExpresionFormula::Tipo::Booleano, true},
    {"VERDADERO", ExpresionFormula::Tipo::Booleano, true},
    {"FALSE", ExpresionFormula::Tipo::Booleano, false},
    {"FALSO", ExpresionFormula::Tipo::Booleano, false},
    {"NULL", ExpresionFormula::Tipo::Vacio, false},
    {"VACIO", ExpresionFormula::Tipo::Vacio, false},
    {"VACIA", ExpresionFormula::Tipo::Vacio, false},
    {"N", ExpresionFormula::Tipo::Llamada, false},
    {"ROW", ExpresionFormula::Tipo::Llamada, false},
    {"FILA", ExpresionFormula::Tipo::Llamada, false},
}};

// The grammar's levels (O, Y, equality, comparison, sum, product, prefix, primary) are
// parsed by precedence climbing: one function for all infix levels, with far fewer stack
// frames per nesting level than one function per level. The operators of one level
// associate to the left; their chain is read in a loop into one node. Functions return
// false on the first error, kept in error_.
class Parser {
public:
    // Takes the tokens over. primario moves texts out of them, so one Parser serves for one run.
    explicit Parser(std::vector<TokenFormula> tokens) : tokens_(std::move(tokens)) {}

    std::expected<ExpresionFormula, ErrorFormula> ejecutar() {
        Nodo raiz;
        // Dereferencing error_ relies on each false result having passed through fallar, which
        // sets it.
        if (!expresion(1, raiz)) return std::unexpected(std::move(*error_));
        // expresion stops at the first token that cannot continue it, so what is left over is an
        // error: in "1 2" the 2 remains.
        if (cursor_ < tokens_.size()) {
            return error("Tokens inesperados al final de la fórmula: " + forma_depuracion(tokens_[cursor_]));
        }
        return std::move(raiz.expresion);
    }

private:
    // A node and the height of its tree: the levels of binding climbed count with the
    // nesting, a chain of one level once.
    struct Nodo {
        ExpresionFormula expresion;
        // A leaf has height 1, and primario leaves this default untouched for literals and
        // columns.
        std::size_t altura = 1;
    };

    bool fallar(std::string mensaje) {
        error_ = ErrorFormula::sintaxis(std::move(mensaje));
        return false;
    }
    bool fallar_profundidad() {
        return fallar("La fórmula supera el máximo de " + std::to_string(kProfundidadMaximaFormula) +
                      " niveles de anidamiento.");
    }
    // Within the limit this is true; beyond it, the right side records the error and supplies the
    // false.
    bool altura_dentro(std::size_t altura) { return altura <= kProfundidadMaximaFormula || fallar_profundidad(); }

    // Past the last token this is false, so callers can test for a token without checking the end
    // first.
    bool es(TipoToken tipo) const { return cursor_ < tokens_.size() && tokens_[cursor_].tipo == tipo; }

    const Infijo* infijo_en_cursor() const {
        if (cursor_ >= tokens_.size()) return nullptr;
        for (const Infijo& i : kInfijos) {
            if (i.token == tokens_[cursor_].tipo) return &i;
        }
        return nullptr;
    }

    // Every recursive descent that nests (parentheses, call arguments, prefix operators).
    bool entrar() { return ++anidamiento_ <= kProfundidadMaximaFormula || fallar_profundidad(); }
    // Failing paths skip this call, which does no harm because the parse ends at the first error.
    void salir() { --anidamiento_; }

    // An expression whose infix operators bind at least as tightly as `minima`.
    bool expresion(int minima, Nodo& salida) {
        if (!prefijo(salida)) return false;
        while (const Infijo* op = infijo_en_cursor()) {
            // A looser operator is left unread for an outer call with a lower minimum.
            if (op->precedencia < minima) break;
            ++cursor_;
            Nodo derecha;
            // Asking for one level more on the right gives left association. In 2 + 3 * 4 the
            // right side takes 3 * 4, as 6 >= 6; in 10 - 4 - 3 it stops at the second minus, as 5
            // < 6, and this loop takes it.
            if (!expresion(op->precedencia + 1, derecha)) return false;
            ExpresionFormula& izquierda = salida.expresion;
            // a + b - c is one chain: the left side, a chain of this level (also one written in
            // parentheses, which has no node of its own), takes one more link.
            if (izquierda.tipo == ExpresionFormula::Tipo::Binaria &&
                nivel_operador(izquierda.operadores.front()) == op->precedencia) {
                // A link adds a sibling, not a level, so 1 + 2 + 3 keeps height 2 and a long sum
                // stays clear of the limit. Only a tall right side can raise the height.
                const std::size_t altura = std::max(salida.altura, derecha.altura + 1);
                if (!altura_dentro(altura)) return false;
                izquierda.encadenar(op->operador, std::move(derecha.expresion));
                salida.altura = altura;
                continue;
            }
            // The new node stands above both sides: in 2 + 3 * 4 the heights are 1 and 2, which
            // gives 3.
            const std::size_t altura = std::max(salida.altura, derecha.altura) + 1;
            if (!altura_dentro(altura)) return false;
            // izquierda refers to salida.expresion itself. This works because the new node is
            // complete, with the old one moved into it, before the assignment takes place.
            salida.expresion = ExpresionFormula::binaria(op->operador, std::move(izquierda),
                                                         std::move(derecha.expresion));
            salida.altura = altura;
        }
        return true;
    }

    std::optional<OperadorUnario> operador_prefijo() const {
        if (cursor_ >= tokens_.size()) return std::nullopt;
        const TokenFormula& t = tokens_[cursor_];
        if (t.tipo == TipoToken::Menos) return OperadorUnario::Negativo;
        if (t.tipo == TipoToken::NoLogico) return OperadorUnario::No;
        // The word forms arrive as plain identifiers. The size test avoids upper-casing longer
        // names. Since this runs before primario, NO(x) is read as a prefix operator on a
        // parenthesised expression, not as a function call.
        if (t.tipo == TipoToken::Ident && t.texto.size() <= 6) {
            const std::string mayus = a_mayusculas(t.texto);
            if (mayus == "NO" || mayus == "NOT") return OperadorUnario::No;
        }
        return std::nullopt;
    }

    // The operand is another prefix expression, not a full one, so prefixes can be stacked and
    // bind tighter than any infix operator: NOT a = b means (NOT a) = b.
    bool prefijo(Nodo& salida) {
        const auto op = operador_prefijo();
        if (!op) return primario(salida);
        ++cursor_;
        if (!entrar() || !prefijo(salida)) return false;
        salir();
        if (!altura_dentro(salida.altura + 1)) return false;
        salida.expresion = ExpresionFormula::unaria(*op, std::move(salida.expresion));
        ++salida.altura;
        return true;
    }

    bool primario(Nodo& salida) {
        if (cursor_ >= tokens_.size()) return fallar("Expresión incompleta al final de la fórmula.");
        // The cursor is already past this token inside the switch, so es looks at the one that
        // follows.
        TokenFormula& t = tokens_[cursor_++];
        switch (t.tipo) {
            // Adding 0.0 turns a negative zero into a positive one and leaves other values
            // unchanged.
            case TipoToken::Numero: salida.expresion = ExpresionFormula::de_numero(t.numero + 0.0); return true;
            case TipoToken::Texto: salida.expresion = ExpresionFormula::de_texto(std::move(t.texto)); return true;
            case TipoToken::Columna: salida.expresion = ExpresionFormula::columna(std::move(t.texto)); return true;
            case TipoToken::ParIzq:
                // Parentheses restart at the loosest level and write straight into salida. They
                // add to the nesting count but not to the height of the tree.
                if (!entrar() || !expresion(1, salida)) return false;
                salir();
                if (!es(TipoToken::ParDer)) return fallar("Falta paréntesis de cierre ')'.");
                ++cursor_;
                return true;
            case TipoToken::Ident:
                // An opening parenthesis decides between a call and a bare name. The text is
                // passed by reference, which stays valid because tokens_ is never resized during
                // the parse.
                if (es(TipoToken::ParIzq)) return llamada(t.texto, salida);
                return identificador(t.texto, salida);
            default: return fallar("Token inesperado: " + forma_depuracion(t));
        }
    }

    bool llamada(const std::string& nombre, Nodo& salida) {
        ++cursor_;  // the "("
        std::vector<ExpresionFormula> argumentos;
        // Stays 0 without arguments, so such a call has height 1 like any leaf.
        std::size_t altura = 0;
        if (!es(TipoToken::ParDer)) {
            // One entry covers all the arguments, since they are read one after another at the
            // same depth.
            if (!entrar()) return false;
            while (true) {
                Nodo argumento;
                if (!expresion(1, argumento)) return false;
                altura = std::max(altura, argumento.altura);
                argumentos.push_back(std::move(argumento.expresion));
                // After a comma another expression is required, so F(1,) fails at the closing
                // parenthesis.
                if (!es(TipoToken::Coma)) break;
                ++cursor_;
            }
            salir();
        }
        if (!es(TipoToken::ParDer)) return fallar("Falta ')' al cerrar llamada a función '" + nombre + "'.");
        ++cursor_;
        if (!altura_dentro(altura + 1)) return false;
        // The name is stored in upper case. Whether the function exists and takes this many
        // arguments is not checked here.
        salida.expresion = ExpresionFormula::llamada(a_mayusculas(nombre), std::move(argumentos));
        salida.altura = altura + 1;
        return true;
    }

    bool identificador(const std::string& nombre, Nodo& salida) {
        const std::string mayus = a_mayusculas(nombre);
        for (const Constante& c : kConstantes) {
            if (c.nombre != mayus) continue;
            switch (c.tipo) {
                case ExpresionFormula::Tipo::Booleano: salida.expresion = ExpresionFormula::de_booleano(c.valor); break;
                case ExpresionFormula::Tipo::Llamada: salida.expresion = ExpresionFormula::llamada("FILA", {}); break;
                default: salida.expresion = ExpresionFormula::vacio(); break;
            }
            return true;
        }
        // A bare name is never taken for a column, so the message shows both valid spellings.
        return fallar("Identificador '" + nombre + "' inesperado; usa '[" + nombre + "]' para columnas o '" + nombre +
                      "(...)' para funciones.");
    }

    std::vector<TokenFormula> tokens_;
    std::size_t cursor_ = 0;
    // Counts the levels open at this moment and falls again on the way out, unlike altura, which
    // describes finished trees.
    std::size_t anidamiento_ = 0;
    std::optional<ErrorFormula> error_;
};

}  // namespace

std::expected<ExpresionFormula, ErrorFormula> parsear_formula(std::string_view texto) {
    std::string_view preparado = recortar(texto);
    // Only one "=" is dropped, and the rest is trimmed again: " = 1+2" becomes "1+2".
    if (preparado.starts_with('=')) preparado = recortar(preparado.substr(1));
    // Catches both a blank text and a lone "=".
    if (preparado.empty()) return error("La fórmula está vacía.");
    auto tokens = tokenizar_formula(preparado);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    return Parser(std::move(*tokens)).ejecutar();
}

}  // namespace tabro
