// The formula evaluator: nodes, operators, the lazy special forms and the routing of a
// call to the column aggregates, the lookups, the special forms and the built-ins.
#include "tabro_engine/evaluador.hpp"

#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include "comunes.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;

using detalle::celda_o_vacia;
using integradas::invalido;
// Every number this evaluator computes is +0 rather than -0, as the built-in functions' are.
using integradas::numero;

// The numeric value of a purely arithmetic subtree whose leaves are number literals and
// number cells, computed without building intermediate values. Not a number as soon as
// anything else is met (a text, an empty cell, a call, a zero divisor, a result that is
// not finite): the caller then evaluates the subtree by the general rules, which give
// the same result for every tree this function accepts. (A NaN rather than an optional
// keeps the result in a register.)
constexpr double kSinNumero = std::numeric_limits<double>::quiet_NaN();

double numero_directo(const ExpresionFormula& e, const ContextoEvaluacion& ctx);

// Chains of at least this many operands are read from the operation's flat copy of them.
constexpr std::size_t kOperandosEnCopia = 8;

double aplicar_directo(OperadorBinario op, double a, double b) {
    double r = 0.0;
    switch (op) {
        case OperadorBinario::Suma: r = a + b; break;
        case OperadorBinario::Resta: r = a - b; break;
        case OperadorBinario::Multiplicacion: r = a * b; break;
        case OperadorBinario::Division: r = b == 0.0 ? kSinNumero : a / b; break;
        default: r = b == 0.0 ? kSinNumero : std::fmod(a, b); break;
    }
    return std::isfinite(r) ? r + 0.0 : kSinNumero;
}

// numero_directo of a chain of arithmetic laid out flat: the row's cells looked up once.
double leer_cadena_directa(std::span<const CacheOperacion::OperandoDirecto> operandos, const ContextoEvaluacion& ctx) {
    using T = CacheOperacion::OperandoDirecto::Tipo;
    const VistaFila fila = ctx.fila < ctx.tabla.filas.size() ? ctx.tabla.filas[ctx.fila] : VistaFila();
    double a = 0.0;
    for (std::size_t i = 0; i < operandos.size(); ++i) {
        const CacheOperacion::OperandoDirecto& o = operandos[i];
        double b = kSinNumero;
        if (o.tipo == T::Columna) {
            if (o.columna < fila.size()) {
                const ValorCelda& c = fila[o.columna];
                if (c.es_numero()) b = c.como_numero();
            }
            if (!std::isfinite(b)) return kSinNumero;
        } else {
            b = o.tipo == T::Numero ? o.numero : numero_directo(*o.nodo, ctx);
            if (std::isnan(b)) return kSinNumero;
        }
        a = i == 0 ? b : aplicar_directo(o.operador, a, b);
        if (std::isnan(a)) return kSinNumero;
    }
    return a;
}

double numero_directo(const ExpresionFormula& e, const ContextoEvaluacion& ctx) {
    switch (e.tipo) {
        case Tipo::Numero: return std::isfinite(e.numero) ? e.numero + 0.0 : kSinNumero;
        case Tipo::Columna: {
            if (!ctx.en_fila) return kSinNumero;
            const auto columna = ctx.cache ? ctx.cache->columna(e, ctx.tabla) : ctx.tabla.indice_columna(e.texto);
            if (!columna) return kSinNumero;
            const ValorCelda& c = celda_o_vacia(ctx.tabla, ctx.fila, *columna);
            return c.es_numero() && std::isfinite(c.como_numero()) ? c.como_numero() : kSinNumero;
        }
        case Tipo::Unaria:
            if (e.operador_unario != OperadorUnario::Negativo) return kSinNumero;
            return -numero_directo(e.operando(), ctx) + 0.0;
        case Tipo::Binaria: {
            // A chain of one level: all of its operators are arithmetic, or none is.
            if (e.operadores.front() > OperadorBinario::Modulo) return kSinNumero;
            if (ctx.cache && ctx.en_fila && e.hijos.size() >= kOperandosEnCopia) {
                const auto operandos = ctx.cache->cadena_directa(e, ctx.tabla);
                if (!operandos.empty()) return leer_cadena_directa(operandos, ctx);
            }
            double a = numero_directo(e.hijos[0], ctx);
            for (std::size_t i = 1; i < e.hijos.size() && !std::isnan(a); ++i) {
                const double b = numero_directo(e.hijos[i], ctx);
                if (std::isnan(b)) return kSinNumero;
                a = aplicar_directo(e.operadores[i - 1], a, b);
            }
            return a;
        }
        case Tipo::Llamada: {
            // A whole-column aggregate is answered from the operation's cache, so a row
            // formula such as [Importe]/SUMA([Importe]) stays on this path.
            const auto r = evaluar_agregado_columna(e.texto, e.argumentos(), ctx);
            if (!r || !*r || !(*r)->es_numero()) return kSinNumero;
            const double n = (*r)->como_numero();
            return std::isfinite(n) ? n + 0.0 : kSinNumero;
        }
        default: return kSinNumero;
    }
}

ResultadoFormula evaluar_columna(const ExpresionFormula& nodo, const ContextoEvaluacion& ctx) {
    const std::string& nombre = nodo.texto;
    if (!ctx.en_fila) {
        return invalido("La referencia '[" + nombre + "]' en una métrica global debe ir dentro de una agregación (ej. SUMA([" +
                        nombre + "])).");
    }
    const auto columna = ctx.cache ? ctx.cache->columna(nodo, ctx.tabla) : ctx.tabla.indice_columna(nombre);
    if (columna) return celda_o_vacia(ctx.tabla, ctx.fila, *columna);
    // A real column named ANTERIOR or prev was found above and takes precedence.
    if (ctx.permitir_anterior &&
        (iguales_sin_mayusculas_ascii(nombre, "ANTERIOR") || iguales_sin_mayusculas_ascii(nombre, "prev"))) {
        if (ctx.fila == 0) return ValorCelda::numero(0.0);
        return celda_o_vacia(ctx.tabla, ctx.fila - 1, ctx.columna_actual);
    }
    return std::unexpected(ErrorFormula::columna_no_encontrada(nombre));
}

// ---- Special forms -------------------------------------------------------------------

using Forma = FormaEspecial;

constexpr FuncionRegistrada definir_forma(std::array<std::string_view, 3> nombres, std::size_t minimo,
                                          std::size_t maximo, std::string_view mensaje, Forma cual) {
    return {.nombres = nombres,
            .minimo = minimo,
            .maximo = maximo,
            .mensaje_aridad = mensaje,
            .clase = ClaseFuncion::FormaEspecial,
            .forma = cual};
}

constexpr FuncionRegistrada kFormas[] = {
    definir_forma({"SI", "IF"}, 3, 3, "SI requiere 3 argumentos: SI(condicion, si_verdadero, si_falso).", Forma::Si),
    definir_forma({"Y", "AND"}, 1, kSinLimite, "Y requiere al menos 1 condición: Y(cond1, cond2, ...).", Forma::Y),
    definir_forma({"O", "OR"}, 1, kSinLimite, "O requiere al menos 1 condición: O(cond1, cond2, ...).", Forma::O),
    definir_forma({"FILA", "ROW"}, 0, 0, "FILA() / N no recibe argumentos.", Forma::FilaActual),
    definir_forma({"CAMBIAR", "SWITCH"}, 3, kSinLimite,
                  "CAMBIAR requiere al menos 3 argumentos: CAMBIAR(valor, caso1, res1, ..., [defecto]).",
                  Forma::Cambiar),
    definir_forma({"SI_ERROR", "IFERROR"}, 2, 2,
                  "SI_ERROR requiere 2 argumentos: SI_ERROR(expresion, valor_respaldo).", Forma::SiError),
};

// The truth of an argument, or its error.
std::expected<bool, ErrorFormula> verdad(const ExpresionFormula& e, const ContextoEvaluacion& ctx) {
    auto v = evaluar_expresion(e, ctx);
    if (!v) return std::unexpected(std::move(v.error()));
    return valor_es_verdadero(*v);
}

ResultadoFormula evaluar_forma(const FuncionRegistrada& f, std::span<const ExpresionFormula> args,
                               const ContextoEvaluacion& ctx) {
    if (!f.aridad_valida(args.size())) return invalido(std::string(f.mensaje_aridad));
    const Forma forma = f.forma;
    switch (forma) {
        case Forma::Si: {
            const auto c = verdad(args[0], ctx);
            if (!c) return std::unexpected(c.error());
            return evaluar_expresion(args[*c ? 1 : 2], ctx);
        }
        case Forma::Y:
        case Forma::O: {
            // Y stops at the first value that is not true, O at the first true one.
            const bool corta_con = forma == Forma::O;
            for (const ExpresionFormula& a : args) {
                const auto c = verdad(a, ctx);
                if (!c) return std::unexpected(c.error());
                if (*c == corta_con) return ValorCelda::booleano(corta_con);
            }
            return ValorCelda::booleano(!corta_con);
        }
        case Forma::FilaActual:
            if (!ctx.en_fila) return invalido("FILA() / N solo puede evaluarse en contexto de fila, no como métrica global.");
            return numero(static_cast<double>(ctx.fila) + 1.0);
        case Forma::Cambiar: {
            auto valor = evaluar_expresion(args[0], ctx);
            if (!valor) return valor;
            const std::size_t pares = (args.size() - 1) / 2;
            for (std::size_t p = 0; p < pares; ++p) {
                auto caso = evaluar_expresion(args[1 + 2 * p], ctx);
                if (!caso) return caso;
                if (valores_iguales(*valor, *caso)) return evaluar_expresion(args[2 + 2 * p], ctx);
            }
            if (args.size() % 2 == 0) return evaluar_expresion(args.back(), ctx);
            return ValorCelda::vacia();
        }
        case Forma::SiError: {
            auto valor = evaluar_expresion(args[0], ctx);
            if (valor) return valor;
            return evaluar_expresion(args[1], ctx);
        }
    }
    return ValorCelda::vacia();
}

// A function of argument values; a name without one (unknown, or the NO operator written
// as a call) gives FuncionDesconocida once its arguments are evaluated.
ResultadoFormula aplicar_incorporada(const FuncionRegistrada* f, const std::string& nombre,
                                     std::span<const ExpresionFormula> args, const ContextoEvaluacion& ctx) {
    // Arguments are evaluated left to right before the name is looked up, so the first
    // argument error wins over an unknown name.
    constexpr std::size_t kEnLinea = 8;
    std::array<ValorCelda, kEnLinea> en_linea;
    std::vector<ValorCelda> en_monticulo;
    std::span<ValorCelda> valores;
    if (args.size() <= kEnLinea) {
        valores = std::span<ValorCelda>(en_linea.data(), args.size());
    } else {
        en_monticulo.resize(args.size());
        valores = en_monticulo;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto v = evaluar_expresion(args[i], ctx);
        if (!v) return v;
        valores[i] = std::move(*v);
    }
    return aplicar_funcion_incorporada(f, nombre, valores);
}

// The registry names the one part of the engine that answers the call; the aggregates
// with a built-in form fall through to it when their argument is not one column.
ResultadoFormula evaluar_llamada(const ExpresionFormula& nodo, const ContextoEvaluacion& ctx) {
    const std::string& nombre = nodo.texto;
    const auto args = nodo.argumentos();
    const FuncionRegistrada* f = buscar_funcion(nombre);
    if (f) {
        switch (f->clase) {
            case ClaseFuncion::AgregadoColumna:
            case ClaseFuncion::AgregadoOIncorporada:
                if (auto r = evaluar_agregado_columna(*f, nombre, args, ctx)) return std::move(*r);
                break;
            case ClaseFuncion::Busqueda:
                if (auto r = evaluar_busqueda(*f, nombre, args, ctx)) return std::move(*r);
                break;
            case ClaseFuncion::FormaEspecial: return evaluar_forma(*f, args, ctx);
            case ClaseFuncion::Incorporada:
            case ClaseFuncion::Operador: break;
        }
    }
    return aplicar_incorporada(f, nombre, args, ctx);
}

// ---- Operators -----------------------------------------------------------------------

std::expected<std::pair<double, double>, ErrorFormula> ambos_numeros(const ValorCelda& l, const ValorCelda& r,
                                                                     std::string_view mensaje) {
    const auto a = valor_como_numero(l);
    const auto b = valor_como_numero(r);
    if (!a || !b) return invalido(std::string(mensaje));
    return std::pair{*a, *b};
}

}  // namespace

std::span<const FuncionRegistrada> formas_especiales() { return kFormas; }

ResultadoFormula aplicar_operador_unario(OperadorUnario operador, const ValorCelda& valor) {
    if (operador == OperadorUnario::No) return ValorCelda::booleano(!valor_es_verdadero(valor));
    if (valor.es_vacia()) return ValorCelda::vacia();
    const auto x = valor_como_numero(valor);
    if (!x) return invalido("El operador unario '-' requiere un valor numérico.");
    return numero(-*x);
}

namespace {

// A value as + joins it: a text as it is (its bytes shared, not copied), anything else its
// plain text.
ValorCelda como_texto_para_unir(const ValorCelda& v) { return v.es_texto() ? v : ValorCelda::texto(v.a_texto()); }

// The texts one after another, or the error of a text longer than the language allows,
// found before anything is built.
ResultadoFormula unir_textos(std::span<const ValorCelda> partes) {
    std::size_t largo = 0;
    for (const ValorCelda& p : partes) largo += p.como_texto().size();
    if (largo > kLargoMaximoTexto) return integradas::texto_demasiado_largo("+");
    std::vector<std::string_view> vistas;
    vistas.reserve(partes.size());
    for (const ValorCelda& p : partes) vistas.push_back(p.como_texto());
    return ValorCelda::texto_unido(vistas);
}

}  // namespace

ResultadoFormula aplicar_operador_binario(const ValorCelda& l, OperadorBinario operador, const ValorCelda& r) {
    using Op = OperadorBinario;
    switch (operador) {
        case Op::Suma:
            if (l.es_texto() || r.es_texto()) {
                const ValorCelda partes[] = {como_texto_para_unir(l), como_texto_para_unir(r)};
                return unir_textos(partes);
            }
            if (l.es_vacia() && r.es_vacia()) return ValorCelda::vacia();
            return numero(valor_como_numero(l).value_or(0.0) + valor_como_numero(r).value_or(0.0));
        case Op::Resta:
            if (l.es_vacia() && r.es_vacia()) return ValorCelda::vacia();
            return numero(valor_como_numero(l).value_or(0.0) - valor_como_numero(r).value_or(0.0));
        case Op::Multiplicacion: {
            if (l.es_vacia() || r.es_vacia()) return ValorCelda::vacia();
            const auto n = ambos_numeros(l, r, "La multiplicación requiere valores numéricos.");
            if (!n) return std::unexpected(n.error());
            return numero(n->first * n->second);
        }
        case Op::Division: {
            if (l.es_vacia() || r.es_vacia()) return ValorCelda::vacia();
            const auto n = ambos_numeros(l, r, "La división requiere valores numéricos.");
            if (!n) return std::unexpected(n.error());
            if (n->second == 0.0) return std::unexpected(ErrorFormula::division_por_cero());
            return numero(n->first / n->second);
        }
        case Op::Modulo: {
            if (l.es_vacia() || r.es_vacia()) return ValorCelda::vacia();
            const auto n = ambos_numeros(l, r, "El módulo '%' requiere valores numéricos.");
            if (!n) return std::unexpected(n.error());
            if (n->second == 0.0) return std::unexpected(ErrorFormula::division_por_cero());
            return numero(std::fmod(n->first, n->second));
        }
        case Op::Igual: return ValorCelda::booleano(valores_iguales(l, r));
        case Op::Distinto: return ValorCelda::booleano(!valores_iguales(l, r));
        case Op::Menor: return ValorCelda::booleano(comparar_valores(l, r) < 0);
        case Op::MenorIgual: return ValorCelda::booleano(comparar_valores(l, r) <= 0);
        case Op::Mayor: return ValorCelda::booleano(comparar_valores(l, r) > 0);
        case Op::MayorIgual: return ValorCelda::booleano(comparar_valores(l, r) >= 0);
        case Op::Y: return ValorCelda::booleano(valor_es_verdadero(l) && valor_es_verdadero(r));
        case Op::O: return ValorCelda::booleano(valor_es_verdadero(l) || valor_es_verdadero(r));
    }
    return ValorCelda::vacia();
}

namespace {

ResultadoFormula evaluar_nodo(const ExpresionFormula& e, const ContextoEvaluacion& ctx, bool directo);

// A chain of one level, link by link from the left, as the tree ((a op b) op c) would be:
// every operand is evaluated in turn and the first error ends it. A chain of Y (O) stops at
// the first operand that is not true (that is true), which decides it. A run of + over a
// text grows one text in place, so a long sum of texts costs its length, not its square.
ResultadoFormula evaluar_cadena(const ExpresionFormula& e, const ContextoEvaluacion& ctx, bool directo) {
    const OperadorBinario primero = e.operadores.front();
    if (primero == OperadorBinario::Y || primero == OperadorBinario::O) {
        const bool es_o = primero == OperadorBinario::O;
        for (const ExpresionFormula& operando : e.hijos) {
            auto v = evaluar_nodo(operando, ctx, directo);
            if (!v) return v;
            if (valor_es_verdadero(*v) == es_o) return ValorCelda::booleano(es_o);
        }
        return ValorCelda::booleano(!es_o);
    }
    auto acumulado = evaluar_nodo(e.hijos[0], ctx, directo);
    if (!acumulado) return acumulado;
    // While the value so far is a text, it is the texts to join, held as they are.
    std::vector<ValorCelda> partes;
    std::size_t largo = 0;
    const auto anadir = [&](const ValorCelda& v) {
        partes.push_back(como_texto_para_unir(v));
        largo += partes.back().como_texto().size();
    };
    for (std::size_t i = 1; i < e.hijos.size(); ++i) {
        auto b = evaluar_nodo(e.hijos[i], ctx, directo);
        if (!b) return b;
        const OperadorBinario op = e.operadores[i - 1];
        if (op == OperadorBinario::Suma && (!partes.empty() || acumulado->es_texto() || b->es_texto())) {
            if (partes.empty()) anadir(*acumulado);
            anadir(*b);
            if (largo > kLargoMaximoTexto) return integradas::texto_demasiado_largo("+");
            continue;
        }
        if (!partes.empty()) {
            acumulado = unir_textos(partes);
            if (!acumulado) return acumulado;
            partes.clear();
            largo = 0;
        }
        acumulado = aplicar_operador_binario(*acumulado, op, *b);
        if (!acumulado) return acumulado;
    }
    if (!partes.empty()) return unir_textos(partes);
    return acumulado;
}

// `directo`: whether arithmetic subtrees may first try numero_directo. After a failed try
// the subtree is evaluated without it, so no node is visited more than twice.
ResultadoFormula evaluar_nodo(const ExpresionFormula& e, const ContextoEvaluacion& ctx, bool directo) {
    switch (e.tipo) {
        case Tipo::Numero: return numero(e.numero);
        case Tipo::Texto: return ValorCelda::texto(e.texto);
        case Tipo::Booleano: return ValorCelda::booleano(e.booleano);
        case Tipo::Vacio: return ValorCelda::vacia();
        case Tipo::Columna: return evaluar_columna(e, ctx);
        case Tipo::Unaria: {
            auto x = evaluar_nodo(e.operando(), ctx, directo);
            if (!x) return x;
            return aplicar_operador_unario(e.operador_unario, *x);
        }
        case Tipo::Binaria:
            if (directo && e.operadores.front() <= OperadorBinario::Modulo) {
                if (const double r = numero_directo(e, ctx); !std::isnan(r)) return ValorCelda::numero(r);
                directo = false;
            }
            return evaluar_cadena(e, ctx, directo);
        case Tipo::Llamada: return evaluar_llamada(e, ctx);
    }
    return ValorCelda::vacia();
}

}  // namespace

ResultadoFormula evaluar_expresion(const ExpresionFormula& e, const ContextoEvaluacion& ctx) {
    return evaluar_nodo(e, ctx, true);
}

ResultadoFormula evaluar_expresion(const ExpresionFormula& expresion, const TablaDatos& tabla, bool en_fila,
                                   std::size_t fila, bool permitir_anterior, std::size_t columna_actual,
                                   const TablasEnlazadas& enlaces) {
    const ContextoEvaluacion ctx{tabla, enlaces, en_fila, fila, permitir_anterior, columna_actual, nullptr};
    return evaluar_expresion(expresion, ctx);
}

ResultadoFormula evaluar_en_fila(const ExpresionFormula& expresion, const TablaDatos& tabla, std::size_t fila,
                                 bool permitir_anterior, std::size_t columna_actual,
                                 const TablasEnlazadas& enlaces) {
    return evaluar_expresion(expresion, tabla, true, fila, permitir_anterior, columna_actual, enlaces);
}

ResultadoFormula evaluar_formula_texto(std::string_view formula, const TablaDatos& tabla,
                                       const TablasEnlazadas& enlaces) {
    const auto arbol = parsear_formula(formula);
    if (!arbol) return std::unexpected(arbol.error());
    CacheOperacion cache(*arbol, tabla);
    const ContextoEvaluacion ctx{tabla, enlaces, false, 0, false, 0, &cache};
    return evaluar_expresion(*arbol, ctx);
}

// ---- Per-operation cache ---------------------------------------------------------------

CacheOperacion::CacheOperacion(const ExpresionFormula& formula, const TablaDatos& tabla) : tabla_(&tabla) {
    std::vector<const ExpresionFormula*> pendientes{&formula};
    while (!pendientes.empty()) {
        const ExpresionFormula* e = pendientes.back();
        pendientes.pop_back();
        if (e->tipo == Tipo::Columna) referencias_.push_back({e, tabla.indice_columna(e->texto)});
        for (const ExpresionFormula& h : e->hijos) pendientes.push_back(&h);
    }
    std::ranges::sort(referencias_, std::less<>{}, &Referencia::nodo);
}

std::optional<std::size_t> CacheOperacion::buscar_columna(const ExpresionFormula& nodo,
                                                          const TablaDatos& tabla) const {
    if (&tabla == tabla_) {
        const auto it = std::ranges::lower_bound(referencias_, &nodo, std::less<>{}, &Referencia::nodo);
        if (it != referencias_.end() && it->nodo == &nodo) {
            siguiente_ = static_cast<std::size_t>(it - referencias_.begin()) + 1;
            return it->columna;
        }
    }
    return tabla.indice_columna(nodo.texto);
}

std::span<const CacheOperacion::OperandoDirecto> CacheOperacion::cadena_directa(const ExpresionFormula& cadena,
                                                                               const TablaDatos& tabla) {
    if (&tabla != tabla_) return {};
    if (const auto it = cadenas_.find(&cadena); it != cadenas_.end()) return it->second;
    std::vector<OperandoDirecto> operandos(cadena.hijos.size());
    for (std::size_t i = 0; i < operandos.size(); ++i) {
        const ExpresionFormula& h = cadena.hijos[i];
        OperandoDirecto& o = operandos[i];
        if (i > 0) o.operador = cadena.operadores[i - 1];
        o.nodo = &h;
        if (h.tipo == Tipo::Numero) {
            o.tipo = OperandoDirecto::Tipo::Numero;
            o.numero = std::isfinite(h.numero) ? h.numero + 0.0 : kSinNumero;
        } else if (h.tipo == Tipo::Columna) {
            o.tipo = OperandoDirecto::Tipo::Columna;
            o.columna = columna(h, tabla).value_or(std::numeric_limits<std::size_t>::max());
        }
    }
    return cadenas_.emplace(&cadena, std::move(operandos)).first->second;
}

EvaluacionEnFilas::EvaluacionEnFilas(const ExpresionFormula& formula, const TablaDatos& tabla,
                                     const TablasEnlazadas& enlaces, bool permitir_anterior,
                                     std::size_t columna_actual)
    : formula_(formula),
      tabla_(tabla),
      enlaces_(enlaces),
      permitir_anterior_(permitir_anterior),
      columna_actual_(columna_actual),
      cache_(formula, tabla) {}

ResultadoFormula EvaluacionEnFilas::evaluar(std::size_t fila) {
    // Rows are mostly evaluated in order and each row's cells live in their own block of
    // memory: asking for a row a little ahead hides most of the wait for its cells.
    constexpr std::size_t kAdelanto = 8;
    if (fila + kAdelanto < tabla_.filas.size()) __builtin_prefetch(tabla_.filas[fila + kAdelanto].data());
    const ContextoEvaluacion ctx{tabla_, enlaces_, true, fila, permitir_anterior_, columna_actual_, &cache_};
    return evaluar_expresion(formula_, ctx);
}

// ---- Support for the column functions and the lookups ---------------------------------

std::expected<std::size_t, ErrorFormula> indice_columna_remota(const TablaDatos& tabla, std::string_view alias,
                                                               std::string_view nombre) {
    if (const auto c = tabla.indice_columna(nombre)) return *c;
    return std::unexpected(
        ErrorFormula::columna_no_encontrada(std::string(alias) + ".[" + std::string(nombre) + "]"));
}

std::expected<std::string_view, ErrorFormula> exigir_referencia_columna(const ExpresionFormula& argumento,
                                                                        std::string_view funcion) {
    if (argumento.tipo == Tipo::Columna) return std::string_view(argumento.texto);
    return invalido("La función '" + std::string(funcion) +
                    "' espera una referencia a columna entre corchetes, ej. [Columna].");
}

std::expected<std::string, ErrorFormula> nombre_desde_argumento(const ExpresionFormula& argumento,
                                                                const ContextoEvaluacion& contexto,
                                                                std::string_view funcion, std::string_view que) {
    if (argumento.tipo == Tipo::Columna) return argumento.texto;
    ContextoEvaluacion sin_anterior = contexto;
    sin_anterior.permitir_anterior = false;
    auto valor = evaluar_expresion(argumento, sin_anterior);
    if (!valor) return std::unexpected(std::move(valor.error()));
    const std::string texto = valor->a_texto();
    const std::string_view nombre = recortar(texto);
    if (nombre.empty()) {
        return invalido(std::string(funcion) + " requiere un texto válido para " + std::string(que) + ".");
    }
    return std::string(nombre);
}

std::expected<std::vector<double>, ErrorFormula> numeros_de_columna(const TablaDatos& tabla,
                                                                    std::string_view nombre) {
    const auto columna = tabla.indice_columna(nombre);
    if (!columna) return std::unexpected(ErrorFormula::columna_no_encontrada(std::string(nombre)));
    std::vector<double> numeros;
    for (const VistaFila& fila : tabla.filas) {
        if (*columna >= fila.size()) continue;
        const ValorCelda& c = fila[*columna];
        if (c.es_numero() && std::isfinite(c.como_numero())) numeros.push_back(c.como_numero());
    }
    return numeros;
}

}  // namespace tabro
