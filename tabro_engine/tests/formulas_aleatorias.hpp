// Test support: random formulas that mix chains of one operator with nesting, each with its
// value worked out apart, on a tree of two sides per operator walked recursively, by the
// rules of the language (the operators on values, Y and O short-circuiting, the first error
// winning). Formulas stay shallow and short enough for that walk.
#pragma once

#include "tabro_engine/evaluador.hpp"

#include "tabro_core/numeros.hpp"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tabro::prueba {

// A row the formulas read: [A] = 2, [B] = the text "3", [C] empty, [D] = true; [Falta] is
// no column.
inline TablaDatos tabla_formulas_aleatorias() {
    TablaDatos t;
    t.encabezados = {"A", "B", "C", "D"};
    t.filas = Filas{Fila{ValorCelda::numero(2), ValorCelda::texto("3"), ValorCelda::vacia(),
                         ValorCelda::booleano(true)}};
    t.normalizar();
    return t;
}

struct FormulaAleatoria {
    std::string texto;
    ResultadoFormula valor;
};

class GeneradorFormulas {
public:
    explicit GeneradorFormulas(std::uint32_t semilla) : azar_(semilla) {}

    // `largo_maximo`: the most operands a chain takes.
    FormulaAleatoria formula(std::size_t largo_maximo) {
        largo_maximo_ = largo_maximo;
        hojas_ = 4 * largo_maximo;
        const auto raiz = expresion(1, 0);
        return {raiz->texto, valor(*raiz)};
    }

private:
    struct Nodo {
        std::string texto;
        ResultadoFormula hoja = ValorCelda::vacia();  // a leaf's value
        bool es_hoja = true;
        bool unaria = false;
        OperadorUnario op_unario = OperadorUnario::Negativo;
        OperadorBinario op = OperadorBinario::Suma;
        std::unique_ptr<Nodo> izquierda, derecha;
    };
    using PNodo = std::unique_ptr<Nodo>;

    struct Simbolo {
        std::string_view texto;
        OperadorBinario op;
    };
    static std::vector<Simbolo> simbolos(int nivel) {
        using O = OperadorBinario;
        switch (nivel) {
            case 1: return {{" O ", O::O}, {" || ", O::O}};
            case 2: return {{" Y ", O::Y}, {" && ", O::Y}};
            case 3: return {{" = ", O::Igual}, {" <> ", O::Distinto}};
            case 4: return {{" < ", O::Menor}, {" <= ", O::MenorIgual}, {" > ", O::Mayor}, {" >= ", O::MayorIgual}};
            case 5: return {{" + ", O::Suma}, {" - ", O::Resta}};
            // A zero divisor ends a formula: division and remainder are rarer.
            default:
                return {{" * ", O::Multiplicacion}, {" * ", O::Multiplicacion}, {" * ", O::Multiplicacion},
                        {" * ", O::Multiplicacion}, {" * ", O::Multiplicacion}, {" * ", O::Multiplicacion},
                        {" / ", O::Division},       {" % ", O::Modulo}};
        }
    }

    std::size_t entre(std::size_t a, std::size_t b) { return std::uniform_int_distribution<std::size_t>(a, b)(azar_); }
    bool cada(std::size_t n) { return entre(1, n) == 1; }

    PNodo hoja() {
        if (hojas_ > 0) --hojas_;
        static const struct {
            std::string_view texto;
            ResultadoFormula valor;
        } kHojas[] = {
            {"0", ValorCelda::numero(0)},
            {"1", ValorCelda::numero(1)},
            {"2", ValorCelda::numero(2)},
            {"2.5", ValorCelda::numero(2.5)},
            {"7", ValorCelda::numero(7)},
            {"'4'", ValorCelda::texto("4")},
            {"VERDADERO", ValorCelda::booleano(true)},
            {"FALSO", ValorCelda::booleano(false)},
            {"[A]", ValorCelda::numero(2)},
            {"[B]", ValorCelda::texto("3")},
            {"[D]", ValorCelda::booleano(true)},
            // Rarer: values that most operators refuse or pass through.
            {"'a'", ValorCelda::texto("a")},
            {"''", ValorCelda::texto("")},
            {"VACIO", ValorCelda::vacia()},
            {"[C]", ValorCelda::vacia()},
            {"[Falta]", std::unexpected(ErrorFormula::columna_no_encontrada("Falta"))},
        };
        constexpr std::size_t kComunes = 11;
        constexpr std::size_t kFalta = std::size(kHojas) - 1;
        const auto& h = kHojas[cada(400) ? kFalta : cada(12) ? entre(kComunes, kFalta - 1) : entre(0, kComunes - 1)];
        auto n = std::make_unique<Nodo>();
        n->texto = h.texto;
        n->hoja = h.valor;
        return n;
    }

    // An operand that binds at least as tightly as `nivel` (7: a prefix or a primary).
    PNodo expresion(int nivel, std::size_t profundidad) {
        // Once the formula holds its share of leaves it only closes what it opened.
        const bool crecer = hojas_ > 0 && profundidad < 12;
        if (nivel == 7) {
            if (crecer && cada(8)) {
                auto n = std::make_unique<Nodo>();
                n->es_hoja = false;
                n->unaria = true;
                n->op_unario = cada(2) ? OperadorUnario::Negativo : OperadorUnario::No;
                n->izquierda = expresion(7, profundidad + 1);
                n->texto = (n->op_unario == OperadorUnario::Negativo ? "-" : "NO ") + n->izquierda->texto;
                return n;
            }
            if (crecer && cada(5)) {
                auto n = expresion(1, profundidad + 1);
                n->texto = "(" + n->texto + ")";
                return n;
            }
            return hoja();
        }
        // Most levels are passed through; a chain of this level now and then, sometimes
        // long, sometimes starting with a chain of its own level in parentheses.
        if (!crecer || !cada(3)) return expresion(nivel + 1, profundidad);
        const auto ops = simbolos(nivel);
        const std::size_t operandos = cada(4) ? entre(2, largo_maximo_) : entre(2, 4);
        PNodo izquierda;
        if (cada(6)) {
            izquierda = expresion(nivel, profundidad + 1);
            izquierda->texto = "(" + izquierda->texto + ")";
        } else {
            izquierda = expresion(nivel + 1, profundidad + 1);
        }
        for (std::size_t i = 1; i < operandos; ++i) {
            const Simbolo& s = ops[entre(0, ops.size() - 1)];
            auto n = std::make_unique<Nodo>();
            n->es_hoja = false;
            n->op = s.op;
            n->derecha = expresion(nivel + 1, profundidad + 1);
            n->texto = std::move(izquierda->texto);
            // The words O and Y before a parenthesis name the functions.
            const bool palabra = s.texto == " O " || s.texto == " Y ";
            n->texto += palabra && n->derecha->texto.starts_with('(') ? ops[1].texto : s.texto;
            n->texto += n->derecha->texto;
            n->izquierda = std::move(izquierda);
            izquierda = std::move(n);
        }
        return izquierda;
    }

    static ResultadoFormula valor(const Nodo& n) {
        if (n.es_hoja) return n.hoja;
        auto a = valor(*n.izquierda);
        if (!a) return a;
        if (n.unaria) return aplicar_operador_unario(n.op_unario, *a);
        if (n.op == OperadorBinario::Y || n.op == OperadorBinario::O) {
            const bool es_o = n.op == OperadorBinario::O;
            if (valor_es_verdadero(*a) == es_o) return ValorCelda::booleano(es_o);
            auto b = valor(*n.derecha);
            if (!b) return b;
            return ValorCelda::booleano(valor_es_verdadero(*b));
        }
        auto b = valor(*n.derecha);
        if (!b) return b;
        return aplicar_operador_binario(*a, n.op, *b);
    }

    std::mt19937 azar_;
    std::size_t largo_maximo_ = 4;
    std::size_t hojas_ = 0;  // leaves the formula may still take
};

}  // namespace tabro::prueba
