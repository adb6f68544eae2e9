// Recursive-descent parser of the formula language: one function per precedence level.
#include "tabro_engine/parser.hpp"

#include "tokenizador.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tabro {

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
ExpresionFormula ExpresionFormula::vacio() { return {}; }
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
ExpresionFormula ExpresionFormula::binaria(OperadorBinario op, ExpresionFormula izquierda,
                                           ExpresionFormula derecha) {
    ExpresionFormula e;
    e.tipo = Tipo::Binaria;
    e.operador_binario = op;
    e.hijos.reserve(2);
    e.hijos.push_back(std::move(izquierda));
    e.hijos.push_back(std::move(derecha));
    return e;
}
ExpresionFormula ExpresionFormula::llamada(std::string nombre, std::vector<ExpresionFormula> argumentos) {
    ExpresionFormula e;
    e.tipo = Tipo::Llamada;
    e.texto = std::move(nombre);
    e.hijos = std::move(argumentos);
    return e;
}

namespace {

using T = TokenFormula::Tipo;
using Resultado = std::expected<ExpresionFormula, ErrorFormula>;

std::unexpected<ErrorFormula> error(std::string mensaje) {
    return std::unexpected(ErrorFormula::sintaxis(std::move(mensaje)));
}

std::unexpected<ErrorFormula> error_profundidad() {
    return error("La fórmula supera el máximo de " + std::to_string(kProfundidadMaximaFormula) +
                 " niveles de anidamiento.");
}

struct OperadorNivel {
    T token;
    OperadorBinario operador;
};

constexpr std::array<OperadorNivel, 1> kNivelO = {{{T::OLogico, OperadorBinario::O}}};
constexpr std::array<OperadorNivel, 1> kNivelY = {{{T::YLogico, OperadorBinario::Y}}};
constexpr std::array<OperadorNivel, 2> kNivelIgualdad = {{
    {T::Igual, OperadorBinario::Igual},
    {T::Distinto, OperadorBinario::Distinto},
}};
constexpr std::array<OperadorNivel, 4> kNivelComparacion = {{
    {T::Menor, OperadorBinario::Menor},
    {T::MenorIgual, OperadorBinario::MenorIgual},
    {T::Mayor, OperadorBinario::Mayor},
    {T::MayorIgual, OperadorBinario::MayorIgual},
}};
constexpr std::array<OperadorNivel, 2> kNivelSuma = {{
    {T::Mas, OperadorBinario::Suma},
    {T::Menos, OperadorBinario::Resta},
}};
constexpr std::array<OperadorNivel, 3> kNivelProducto = {{
    {T::Por, OperadorBinario::Multiplicacion},
    {T::Div, OperadorBinario::Division},
    {T::Mod, OperadorBinario::Modulo},
}};

struct Constante {
    std::string_view nombre;
    ExpresionFormula::Tipo tipo;
    bool valor;
};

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

class Parser {
public:
    explicit Parser(std::vector<TokenFormula> tokens) : tokens_(std::move(tokens)) {}

    Resultado ejecutar() {
        auto raiz = expresion();
        if (!raiz) return raiz;
        if (cursor_ < tokens_.size()) {
            return error("Tokens inesperados al final de la fórmula: " +
                         forma_depuracion(tokens_[cursor_]));
        }
        return raiz;
    }

private:
    // Nodes carry their height while the tree is built, so a chain of infix operators
    // (a left-deep tree built by a loop, not by recursion) is bounded like nesting is.
    struct Parcial {
        ExpresionFormula nodo;
        std::size_t altura = 1;
    };
    using ResultadoParcial = std::expected<Parcial, ErrorFormula>;

    const TokenFormula* actual() const {
        return cursor_ < tokens_.size() ? &tokens_[cursor_] : nullptr;
    }
    bool es(T tipo) const { return cursor_ < tokens_.size() && tokens_[cursor_].tipo == tipo; }

    Resultado expresion() {
        auto r = nivel_o();
        if (!r) return std::unexpected(std::move(r.error()));
        return std::move(r->nodo);
    }

    // Guards every recursive descent (parentheses, call arguments, prefix operators).
    template <class F>
    ResultadoParcial anidado(F&& f) {
        if (++anidamiento_ > kProfundidadMaximaFormula) return error_profundidad();
        auto r = f();
        --anidamiento_;
        return r;
    }

    static std::expected<std::size_t, ErrorFormula> altura_nueva(std::size_t hijos) {
        if (hijos + 1 > kProfundidadMaximaFormula) return error_profundidad();
        return hijos + 1;
    }

    template <std::size_t N, class Siguiente>
    ResultadoParcial nivel(const std::array<OperadorNivel, N>& operadores, Siguiente siguiente) {
        auto izquierda = (this->*siguiente)();
        if (!izquierda) return izquierda;
        while (const TokenFormula* t = actual()) {
            auto op = std::find_if(operadores.begin(), operadores.end(),
                                   [&](const OperadorNivel& o) { return o.token == t->tipo; });
            if (op == operadores.end()) break;
            ++cursor_;
            auto derecha = (this->*siguiente)();
            if (!derecha) return derecha;
            auto h = altura_nueva(std::max(izquierda->altura, derecha->altura));
            if (!h) return std::unexpected(std::move(h.error()));
            izquierda = Parcial{ExpresionFormula::binaria(op->operador, std::move(izquierda->nodo),
                                                          std::move(derecha->nodo)),
                                *h};
        }
        return izquierda;
    }

    ResultadoParcial nivel_o() { return nivel(kNivelO, &Parser::nivel_y); }
    ResultadoParcial nivel_y() { return nivel(kNivelY, &Parser::nivel_igualdad); }
    ResultadoParcial nivel_igualdad() { return nivel(kNivelIgualdad, &Parser::nivel_comparacion); }
    ResultadoParcial nivel_comparacion() { return nivel(kNivelComparacion, &Parser::nivel_suma); }
    ResultadoParcial nivel_suma() { return nivel(kNivelSuma, &Parser::nivel_producto); }
    ResultadoParcial nivel_producto() { return nivel(kNivelProducto, &Parser::nivel_prefijo); }

    std::optional<OperadorUnario> operador_prefijo() const {
        const TokenFormula* t = actual();
        if (!t) return std::nullopt;
        if (t->tipo == T::Menos) return OperadorUnario::Negativo;
        if (t->tipo == T::NoLogico) return OperadorUnario::No;
        if (t->tipo == T::Ident && t->texto.size() <= 6) {
            const std::string mayus = a_mayusculas(t->texto);
            if (mayus == "NO" || mayus == "NOT") return OperadorUnario::No;
        }
        return std::nullopt;
    }

    ResultadoParcial nivel_prefijo() {
        const auto op = operador_prefijo();
        if (!op) return primario();
        ++cursor_;
        auto operando = anidado([this] { return nivel_prefijo(); });
        if (!operando) return operando;
        auto h = altura_nueva(operando->altura);
        if (!h) return std::unexpected(std::move(h.error()));
        return Parcial{ExpresionFormula::unaria(*op, std::move(operando->nodo)), *h};
    }

    ResultadoParcial primario() {
        if (cursor_ >= tokens_.size()) return error("Expresión incompleta al final de la fórmula.");
        TokenFormula& t = tokens_[cursor_++];
        switch (t.tipo) {
            case T::Numero: return Parcial{ExpresionFormula::de_numero(t.numero + 0.0)};
            case T::Texto: return Parcial{ExpresionFormula::de_texto(std::move(t.texto))};
            case T::Columna: return Parcial{ExpresionFormula::columna(std::move(t.texto))};
            case T::ParIzq: {
                auto interior = anidado([this] { return nivel_o(); });
                if (!interior) return interior;
                if (!es(T::ParDer)) return error("Falta paréntesis de cierre ')'.");
                ++cursor_;
                return interior;
            }
            case T::Ident:
                if (es(T::ParIzq)) return llamada(t.texto);
                return identificador(t.texto);
            default: return error("Token inesperado: " + forma_depuracion(t));
        }
    }

    ResultadoParcial llamada(const std::string& nombre) {
        ++cursor_;  // the "("
        std::vector<ExpresionFormula> argumentos;
        std::size_t alto = 0;
        if (!es(T::ParDer)) {
            while (true) {
                auto argumento = anidado([this] { return nivel_o(); });
                if (!argumento) return argumento;
                alto = std::max(alto, argumento->altura);
                argumentos.push_back(std::move(argumento->nodo));
                if (!es(T::Coma)) break;
                ++cursor_;
            }
        }
        if (!es(T::ParDer)) return error("Falta ')' al cerrar llamada a función '" + nombre + "'.");
        ++cursor_;
        auto h = altura_nueva(alto);
        if (!h) return std::unexpected(std::move(h.error()));
        return Parcial{ExpresionFormula::llamada(a_mayusculas(nombre), std::move(argumentos)), *h};
    }

    static ResultadoParcial identificador(const std::string& nombre) {
        const std::string mayus = a_mayusculas(nombre);
        for (const Constante& c : kConstantes) {
            if (c.nombre != mayus) continue;
            switch (c.tipo) {
                case ExpresionFormula::Tipo::Booleano: return Parcial{ExpresionFormula::de_booleano(c.valor)};
                case ExpresionFormula::Tipo::Llamada: return Parcial{ExpresionFormula::llamada("FILA", {})};
                default: return Parcial{ExpresionFormula::vacio()};
            }
        }
        return error("Identificador '" + nombre + "' inesperado; usa '[" + nombre +
                     "]' para columnas o '" + nombre + "(...)' para funciones.");
    }

    std::vector<TokenFormula> tokens_;
    std::size_t cursor_ = 0;
    std::size_t anidamiento_ = 0;
};

}  // namespace

std::expected<ExpresionFormula, ErrorFormula> parsear_formula(std::string_view texto) {
    std::string_view preparado = recortar(texto);
    if (preparado.starts_with('=')) preparado = recortar(preparado.substr(1));
    if (preparado.empty()) return error("La fórmula está vacía.");
    auto tokens = tokenizar_formula(preparado);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    return Parser(std::move(*tokens)).ejecutar();
}

}  // namespace tabro
