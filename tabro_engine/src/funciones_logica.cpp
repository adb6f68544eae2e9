// Built-in functions of logic and value tests: XOR, the kind tests, the first non-empty
// value, choosing by index and range membership.
#include "tabro_engine/funciones.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

namespace tabro {

using namespace integradas;

namespace {

using Args = ArgumentosFuncion;

// Answers logic and value tests for formulas: parity of true arguments, the kind of a cell, the
// first filled value, choice by index and membership of a range. The functions keep no state and
// depend on the table at the end, whose argument limits are checked before they run. Only the
// choice by index returns an error of its own. XOR counts its true arguments and holds for an odd
// count, so three true values give true.
ResultadoFormula xor_(Args a) {
    std::size_t verdaderos = 0;
    for (const auto& v : a)
        if (valor_es_verdadero(v)) ++verdaderos;
    return ValorCelda::booleano(verdaderos % 2 == 1);
}

ResultadoFormula es_vacia(Args a) { return ValorCelda::booleano(a[0].es_vacia()); }
ResultadoFormula es_numero(Args a) { return ValorCelda::booleano(a[0].es_numero()); }
ResultadoFormula es_texto(Args a) { return ValorCelda::booleano(a[0].es_texto()); }

// The value is returned as it stands, with its kind kept. The table allows a call without
// arguments, which gives an empty cell.
ResultadoFormula si_vacio(Args a) {
    for (const auto& v : a)
        if (!v.es_vacia()) return v;
    return ValorCelda::vacia();
}

ResultadoFormula elegir(Args a) {
    auto i = leer_numero(a[0], "El índice en ELEGIR debe ser numérico.");
    if (!i) return std::unexpected(i.error());
    const long long k = entero(*i);
    // The index itself occupies a[0], so the options are a[1] onwards and k needs no adjustment:
    // index 2 returns a[2].
    const auto opciones = static_cast<long long>(a.size() - 1);
    // Checked before the cast below, where a negative index would turn into a huge position.
    if (k < 1 || k > opciones)
        return invalido("ELEGIR: índice " + texto_entero(k) + " fuera de rango (1..=" +
                        texto_entero(opciones) + ").");
    return a[static_cast<std::size_t>(k)];
}

ResultadoFormula entre(Args a) {
    // Both limits belong to the range: 5 lies between 1 and 5.
    return ValorCelda::booleano(cumple_orden(a[0], a[1], Orden::MayorIgual) &&
                                cumple_orden(a[0], a[2], Orden::MenorIgual));
}

// The entry for NO has no implementation, so dispatching it as an ordinary function reports an
// unknown function.
constexpr FuncionRegistrada kFuncionesLogica[] = {
    {{"XOR"}, 1, kSinLimite, "XOR requiere al menos 1 argumento lógico.", xor_},
    {{"ES_VACIA", "ISBLANK"}, 1, 1, "ES_VACIA requiere 1 argumento.", es_vacia},
    {{"ES_NUMERO", "ISNUMBER"}, 1, 1, "ES_NUMERO requiere 1 argumento.", es_numero},
    {{"ES_TEXTO", "ISTEXT"}, 1, 1, "ES_TEXTO requiere 1 argumento.", es_texto},
    {{"SI_VACIO", "COALESCE"}, 0, kSinLimite, {}, si_vacio},
    {{"ELEGIR", "CHOOSE"}, 2, kSinLimite,
     "ELEGIR requiere al menos 2 argumentos: ELEGIR(indice, valor1, [valor2], ...).", elegir},
    {{"ENTRE", "BETWEEN"}, 3, 3, "ENTRE requiere 3 argumentos: ENTRE(valor, minimo, maximo).", entre},
    // The parser reads these words as the prefix negation, also before a parenthesis.
    {{"NO", "NOT"}, 1, 1, {}, nullptr, ClaseFuncion::Operador},
};

}  // namespace

std::span<const FuncionRegistrada> funciones_logica() { return kFuncionesLogica; }

}  // namespace tabro
