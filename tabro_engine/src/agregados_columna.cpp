// Whole-column aggregates and the criterion test of the conditional ones.
//
// Within one operation (a formula applied to every row) an aggregate's result depends
// only on the function, its columns and its criterion or k, so it is computed once and
// kept in the operation's cache; [Importe]/SUMA([Importe]) then reads the column once,
// not once per row. The column the operation is writing row by row is never cached.
#include "tabro_engine/agregados.hpp"
#include "tabro_engine/evaluador.hpp"
#include "tabro_engine/funciones_argumentos.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabro {

using namespace integradas;

namespace {

using Agregado = FuncionAgregado;

constexpr std::string_view kAridadContar = "CONTAR requiere 1 argumento: CONTAR([Columna]).";
constexpr std::string_view kAridadBlancos = "CONTAR_BLANCOS requiere 1 argumento: CONTAR_BLANCOS([Columna]).";
constexpr std::string_view kAridadUnicos = "UNICOS requiere 1 argumento: UNICOS([Columna]).";
constexpr std::string_view kAridadMediana = "MEDIANA requiere 1 argumento: MEDIANA([Columna]).";
constexpr std::string_view kAridadVarianza = "VARIANZA requiere 1 argumento: VARIANZA([Columna]).";
constexpr std::string_view kAridadDesvest = "DESVEST requiere 1 argumento: DESVEST([Columna]).";
constexpr std::string_view kAridadPercentil = "PERCENTIL requiere 2 argumentos: PERCENTIL([Columna], k_entre_0_y_1).";
constexpr std::string_view kAridadContarSi = "CONTAR_SI requiere 2 argumentos: CONTAR_SI([Columna], criterio).";
constexpr std::string_view kAridadSumaSi =
    "SUMA_SI requiere 3 argumentos: SUMA_SI([ColCriterio], criterio, [ColSuma]).";
constexpr std::string_view kAridadPromedioSi =
    "PROMEDIO_SI requiere 3 argumentos: PROMEDIO_SI([ColCriterio], criterio, [ColPromedio]).";
constexpr std::string_view kAridadMinSi = "MIN_SI requiere 3 argumentos: MIN_SI([ColCriterio], criterio, [ColObjetivo]).";
constexpr std::string_view kAridadMaxSi = "MAX_SI requiere 3 argumentos: MAX_SI([ColCriterio], criterio, [ColObjetivo]).";

// The aggregates that are nothing else; SUMA, PROMEDIO, PRODUCTO, MIN and MAX are
// registered with the built-in functions, which answer them when their argument is not
// a single column reference.
constexpr FuncionRegistrada definir_agregado(std::array<std::string_view, 3> nombres, std::size_t argumentos,
                                             std::string_view mensaje, Agregado cual) {
    // Minimum and maximum receive the same count, so each aggregate defined here takes a fixed
    // number of arguments.
    return {.nombres = nombres,
            .minimo = argumentos,
            .maximo = argumentos,
            .mensaje_aridad = mensaje,
            .clase = ClaseFuncion::AgregadoColumna,
            .lectura = LecturaFilas::OtrasFilas,
            .agregado = cual};
}

// The counts matter beyond the arity message: calcular_agregado evaluates a second argument and
// resolves a third if they are there, and then reads both without a check. Registering SUMA_SI
// with 2 arguments, for instance, would make it read a target column that was not resolved.
constexpr FuncionRegistrada kAgregados[] = {
    definir_agregado({"MIN_COL"}, 1, "MIN_COL requiere 1 argumento: MIN_COL([Columna]).", Agregado::Min),
    definir_agregado({"MAX_COL"}, 1, "MAX_COL requiere 1 argumento: MAX_COL([Columna]).", Agregado::Max),
    definir_agregado({"MEDIANA", "MEDIAN"}, 1, kAridadMediana, Agregado::Mediana),
    definir_agregado({"VARIANZA", "VAR"}, 1, kAridadVarianza, Agregado::Varianza),
    definir_agregado({"DESVEST", "STDEV", "DESVEST_COL"}, 1, kAridadDesvest, Agregado::Desvest),
    definir_agregado({"PERCENTIL", "PERCENTILE"}, 2, kAridadPercentil, Agregado::Percentil),
    definir_agregado({"CONTAR", "COUNT"}, 1, kAridadContar, Agregado::Contar),
    definir_agregado({"CONTAR_BLANCOS", "COUNTBLANK"}, 1, kAridadBlancos, Agregado::ContarBlancos),
    definir_agregado({"UNICOS", "UNIQUE"}, 1, kAridadUnicos, Agregado::Unicos),
    definir_agregado({"CONTAR_SI", "COUNTIF"}, 2, kAridadContarSi, Agregado::ContarSi),
    definir_agregado({"SUMA_SI", "SUMIF"}, 3, kAridadSumaSi, Agregado::SumaSi),
    definir_agregado({"PROMEDIO_SI", "AVERAGEIF"}, 3, kAridadPromedioSi, Agregado::PromedioSi),
    definir_agregado({"MIN_SI", "MINIF"}, 3, kAridadMinSi, Agregado::MinSi),
    definir_agregado({"MAX_SI", "MAXIF"}, 3, kAridadMaxSi, Agregado::MaxSi),
};

// Infinities and not-a-number are skipped like text, so one bad cell cannot turn the result for
// the whole column into inf or nan.
bool numero_finito(const ValorCelda& v) { return v.es_numero() && std::isfinite(v.como_numero()); }

// A row shorter than the table reads as blank beyond its end. The blank cell is static because the
// caller gets a reference, which must stay valid after the return.
const ValorCelda& celda_de(VistaFila fila, std::size_t columna) {
    static const ValorCelda kVacia;
    return columna < fila.size() ? fila[columna] : kVacia;
}

// Collects the finite numbers in row order, as an own copy that the median and the percentile can
// sort without touching the table.
std::vector<double> numeros(const TablaDatos& tabla, std::size_t columna) {
    std::vector<double> r;
    for (const VistaFila& fila : tabla.filas)
        if (columna < fila.size() && numero_finito(fila[columna])) r.push_back(fila[columna].como_numero());
    return r;
}

// Smallest or largest, the first number kept on ties; none when there is no number.
template <bool kMenor>
struct Extremo {
    std::optional<double> valor;
    void tomar(double x) {
        // The strict comparison is what keeps the first of equals: with 0.0 followed by -0.0
        // neither is less than the other, so 0.0 stays.
        if (!valor || (kMenor ? x < *valor : x > *valor)) valor = x;
    }
    // Without any number the answer is a blank cell and not 0, which could be mistaken for a real
    // minimum or maximum.
    ValorCelda resultado() const { return valor ? ValorCelda::numero(*valor) : ValorCelda::vacia(); }
};

// Handles the aggregates that need nothing but the column. Text, blanks and non-finite numbers are
// left out of the arithmetic; the counting ones look at whether a cell is blank instead.
ValorCelda una_columna(Agregado a, const TablaDatos& tabla, std::size_t columna) {
    switch (a) {
        case Agregado::Suma:
        case Agregado::Promedio: {
            double suma = 0.0;
            std::size_t n = 0;
            for (const VistaFila& fila : tabla.filas)
                if (columna < fila.size() && numero_finito(fila[columna])) {
                    suma += fila[columna].como_numero();
                    ++n;
                }
            if (a == Agregado::Suma) return numero(suma);
            // A column without numbers averages 0; dividing by n there would give 0/0.
            return numero(n == 0 ? 0.0 : suma / static_cast<double>(n));
        }
        case Agregado::Producto: {
            double p = 1.0;
            // Tells an empty column from one whose product is really 1: without the flag the
            // starting value 1 would come out as the product of no numbers.
            bool alguno = false;
            for (const VistaFila& fila : tabla.filas)
                if (columna < fila.size() && numero_finito(fila[columna])) {
                    p *= fila[columna].como_numero();
                    alguno = true;
                }
            return numero(alguno ? p : 0.0);
        }
        case Agregado::Min:
        case Agregado::Max: {
            // Both extremes are tracked in the one loop and the requested one is picked at the
            // end.
            Extremo<true> menor;
            Extremo<false> mayor;
            for (const VistaFila& fila : tabla.filas)
                if (columna < fila.size() && numero_finito(fila[columna])) {
                    menor.tomar(fila[columna].como_numero());
                    mayor.tomar(fila[columna].como_numero());
                }
            return a == Agregado::Min ? menor.resultado() : mayor.resultado();
        }
        case Agregado::Mediana: {
            auto x = numeros(tabla, columna);
            if (x.empty()) return ValorCelda::vacia();
            std::sort(x.begin(), x.end());
            const std::size_t n = x.size();
            if (n % 2 == 1) return numero(x[n / 2]);
            // With an even count the two middle values are averaged: for 1, 3, 4, 10 they are x[1]
            // = 3 and x[2] = 4, giving 3.5. With three values the branch above returns x[1].
            return numero((x[n / 2 - 1] + x[n / 2]) * 0.5);
        }
        case Agregado::Varianza: return numero(varianza_muestral(numeros(tabla, columna)));
        // varianza_muestral gives 0 for fewer than two numbers, so the deviation of a single value
        // is 0 too.
        case Agregado::Desvest: return numero(std::sqrt(varianza_muestral(numeros(tabla, columna))));
        case Agregado::Contar:
        case Agregado::ContarBlancos: {
            std::size_t llenas = 0;
            for (const VistaFila& fila : tabla.filas)
                if (columna < fila.size() && !fila[columna].es_vacia()) ++llenas;
            // Blanks are found by subtraction so that rows too short to reach the column count as
            // blank: 5 rows of which 3 have a filled cell give 2.
            const std::size_t n = a == Agregado::Contar ? llenas : tabla.filas.size() - llenas;
            return numero(static_cast<double>(n));
        }
        case Agregado::Unicos: {
            // Cells are told apart by their text form, so a number and a text that are written
            // alike count as one value.
            std::unordered_set<std::string> vistos;
            for (const VistaFila& fila : tabla.filas)
                if (columna < fila.size() && !fila[columna].es_vacia()) vistos.insert(fila[columna].a_texto());
            return numero(static_cast<double>(vistos.size()));
        }
        default: return ValorCelda::vacia();
    }
}

// k is checked before the column is found to be empty, so a k outside the range is reported even
// when there is nothing to rank.
ResultadoFormula percentil(const TablaDatos& tabla, std::size_t columna, const ValorCelda& k_valor) {
    auto x = numeros(tabla, columna);
    const auto k = valor_como_numero(k_valor);
    if (!k) return invalido("PERCENTIL requiere un parámetro k numérico entre 0 y 1.");
    if (*k < 0 || *k > 1) return invalido("El percentil k debe estar entre 0 y 1 (ej. 0.90 para P90).");
    // This must come before percentil_ordenado, which computes size() - 1 and would wrap around on
    // an empty list.
    if (x.empty()) return ValorCelda::vacia();
    std::sort(x.begin(), x.end());
    return numero(percentil_ordenado(x, *k));
}

// Makes one pass that filters by the criterion column and accumulates sum, count and both extremes
// of the target column; the final switch picks the one asked for. CONTAR_SI does not read
// objetivo.
ValorCelda condicional(Agregado a, const TablaDatos& tabla, std::size_t criterio_col, const ValorCelda& criterio,
                       std::size_t objetivo) {
    const CriterioPreparado c(criterio);
    // A text cell's answer depends on its text alone, and criterion columns repeat a few
    // texts (branches, clients): each distinct text is compared once per pass.
    std::unordered_map<std::string_view, bool> por_texto;
    // The keys are views of the cells' text and not copies, so the map is good only for this pass,
    // while the table stays as it is.
    auto cumple = [&](const ValorCelda& celda) {
        // Cells that are not text skip the map and are compared each time.
        if (!celda.es_texto()) return c.coincide(celda);
        auto [it, nuevo] = por_texto.try_emplace(celda.como_texto(), false);
        if (nuevo) it->second = c.coincide(celda);
        return it->second;
    };
    double suma = 0.0;
    std::size_t n = 0;
    Extremo<true> menor;
    Extremo<false> mayor;
    for (const VistaFila& fila : tabla.filas) {
        // A row too short for the criterion column is tested as a blank cell and not skipped, so a
        // criterion that accepts blanks also accepts that row.
        if (!cumple(celda_de(fila, criterio_col))) continue;
        // CONTAR_SI counts matching rows whatever they hold. For the others n counts only matching
        // rows with a finite number in the target column.
        if (a == Agregado::ContarSi) {
            ++n;
            continue;
        }
        if (objetivo >= fila.size() || !numero_finito(fila[objetivo])) continue;
        const double x = fila[objetivo].como_numero();
        suma += x;
        ++n;
        menor.tomar(x);
        mayor.tomar(x);
    }
    switch (a) {
        case Agregado::ContarSi: return numero(static_cast<double>(n));
        case Agregado::SumaSi: return numero(suma);
        // Matching rows with 10, a text and 20 in the target column give 30 / 2 = 15: the text
        // does not enter the divisor. No number at all gives 0.
        case Agregado::PromedioSi: return numero(n == 0 ? 0.0 : suma / static_cast<double>(n));
        case Agregado::MinSi: return menor.resultado();
        // Only MAX_SI gets here, since calcular_agregado sends just the five conditional functions
        // to this one.
        default: return mayor.resultado();
    }
}

// The cache key: the call's argument nodes (within one operation a node always names the
// same function and columns), then the kind and exact text of its criterion or k.
std::string clave(std::span<const ExpresionFormula> argumentos, const ValorCelda* extra) {
    std::string k;
    const ExpresionFormula* nodo = argumentos.data();
    char bytes[sizeof nodo];
    std::memcpy(bytes, &nodo, sizeof bytes);
    k.append(bytes, sizeof bytes);
    if (extra) {
        // The kind goes before the text so that a number and a text written alike, which may
        // compare differently against the cells, get separate entries.
        k.push_back(static_cast<char>('0' + static_cast<int>(extra->tipo())));
        k += extra->a_texto();
    }
    return k;
}

}  // namespace

// Splits the criterion once into operator and operand so that coincide can be called for each row
// without parsing again. A criterion that is not text, is blank, or has no operator in front keeps
// the default operator and the value exactly as given, surrounding spaces included.
CriterioPreparado::CriterioPreparado(const ValorCelda& criterio) : valor_(criterio) {
    if (!criterio.es_texto()) return;
    const std::string_view t = recortar(criterio.como_texto());
    if (t.empty()) return;
    struct Prefijo {
        std::string_view texto;
        Operador operador;
    };
    // Two-character operators first, so ">=" is not read as ">" followed by "=".
    static constexpr Prefijo kPrefijos[] = {
        {">=", Operador::MayorIgual}, {"<=", Operador::MenorIgual}, {"<>", Operador::Distinto},
        {"!=", Operador::Distinto},   {">", Operador::Mayor},       {"<", Operador::Menor},
        {"=", Operador::Igual},
    };
    for (const auto& p : kPrefijos)
        if (t.starts_with(p.texto)) {
            operador_ = p.operador;
            // For ">=100" the operator is MayorIgual and the remaining "100" is parsed as the
            // operand.
            valor_ = parsear_numero_o_texto(t.substr(p.texto.size()));
            return;
        }
}

bool CriterioPreparado::coincide(const ValorCelda& celda) const {
    switch (operador_) {
        case Operador::Igual: return valores_iguales(celda, valor_);
        // An exact negation of equality, so blanks and cells of another kind pass whenever
        // valores_iguales does not hold them equal to the operand.
        case Operador::Distinto: return !valores_iguales(celda, valor_);
        case Operador::Mayor: return cumple_orden(celda, valor_, Orden::Mayor);
        case Operador::MayorIgual: return cumple_orden(celda, valor_, Orden::MayorIgual);
        case Operador::Menor: return cumple_orden(celda, valor_, Orden::Menor);
        case Operador::MenorIgual: return cumple_orden(celda, valor_, Orden::MenorIgual);
    }
    // The six operators return above; this only gives the function a result after the switch.
    return false;
}

// Parses the criterion on each call. A loop over many cells should build one CriterioPreparado and
// reuse it, as condicional does.
bool coincide_criterio(const ValorCelda& celda, const ValorCelda& criterio) {
    return CriterioPreparado(criterio).coincide(celda);
}

// Divides by n - 1: for 2, 4, 6 the mean is 4, the squares add up to 8 and the result is 8 / 2 =
// 4. Fewer than two numbers give 0, which also avoids dividing by zero.
double varianza_muestral(std::span<const double> numeros) {
    const std::size_t n = numeros.size();
    if (n < 2) return 0.0;
    double suma = 0.0;
    for (double x : numeros) suma += x;
    const double media = suma / static_cast<double>(n);
    double cuadrados = 0.0;
    for (double x : numeros) cuadrados += (x - media) * (x - media);
    return cuadrados / static_cast<double>(n - 1);
}

double percentil_ordenado(std::span<const double> x, double k) {
    const double p = k * static_cast<double>(x.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(p));
    // When p is whole, j equals i and the value is taken as it is; for k = 1 that is the last
    // element, so j does not run past the end.
    const auto j = static_cast<std::size_t>(std::ceil(p));
    return x[i] + (x[j] - x[i]) * (p - static_cast<double>(i));
}

namespace {

// Within one operation a call without criterion gives the same result on every row;
// only an aggregate ever stores a result under its argument nodes.
RespuestaLlamada guardado_de_columna(std::span<const ExpresionFormula> argumentos, const ContextoEvaluacion& contexto) {
    // Calls with a criterion or k are left out because their result can change from row to row
    // with that argument; calcular_agregado looks them up once it has evaluated it.
    if (!contexto.cache || argumentos.size() != 1) return std::nullopt;
    for (const auto& [nodo, resultado] : contexto.cache->agregados_de_columna) {
        // The address of the argument is the whole test; the function name is not compared.
        if (nodo == argumentos.data()) return resultado;
    }
    return std::nullopt;
}

// An empty optional means that the call is not an aggregate and someone else should answer it; an
// error means that it is one and failed.
RespuestaLlamada calcular_agregado(const FuncionRegistrada& def, std::string_view nombre,
                                   std::span<const ExpresionFormula> argumentos, const ContextoEvaluacion& contexto) {
    auto* guardados = contexto.cache ? &contexto.cache->agregados : nullptr;
    auto* de_columna = contexto.cache ? &contexto.cache->agregados_de_columna : nullptr;
    if (def.clase == ClaseFuncion::AgregadoOIncorporada) {
        // This class has no arity message here: SUMA with two arguments, or with an expression
        // such as [A]*2, is handed back instead of rejected.
        if (argumentos.size() != 1 || argumentos[0].tipo != ExpresionFormula::Tipo::Columna) return std::nullopt;
    } else if (def.clase != ClaseFuncion::AgregadoColumna) {
        return std::nullopt;
    } else if (!def.aridad_valida(argumentos.size())) {
        return invalido(def.mensaje_aridad);
    }

    const TablaDatos& tabla = contexto.tabla;
    // Turns an argument into a column position. With a cache the position is asked of it by node;
    // without one the name is searched in the table.
    auto resolver = [&](const ExpresionFormula& arg) -> std::expected<std::size_t, ErrorFormula> {
        auto nombre_col = exigir_referencia_columna(arg, nombre);
        if (!nombre_col) return std::unexpected(nombre_col.error());
        const auto col = contexto.cache ? contexto.cache->columna(arg, tabla) : tabla.indice_columna(*nombre_col);
        if (!col) return std::unexpected(ErrorFormula::columna_no_encontrada(std::string(*nombre_col)));
        return *col;
    };

    // Reading the first argument is sound because the checks above let through either exactly one
    // argument or a count valid for the table of aggregates, where the least is 1.
    const auto col1 = resolver(argumentos[0]);
    if (!col1) return std::unexpected(col1.error());

    std::optional<ValorCelda> extra;
    if (argumentos.size() > 1) {
        // The ban on the previous row applies to this copy only. The test for the column being
        // written, further down, still needs the flag from the original context.
        ContextoEvaluacion sub = contexto;
        sub.permitir_anterior = false;
        // Evaluated on every row even if the result is already stored, because its value is part
        // of the cache key.
        auto v = evaluar_expresion(argumentos[1], sub);
        if (!v) return v;
        extra = std::move(*v);
    }
    std::optional<std::size_t> col2;
    if (argumentos.size() > 2) {
        const auto c = resolver(argumentos[2]);
        if (!c) return std::unexpected(c.error());
        col2 = *c;
    }

    // Percentil and the conditional functions read extra, and those with a target also col2,
    // without testing them: the arity check has made sure that those arguments exist.
    auto calcular = [&]() -> ResultadoFormula {
        switch (def.agregado) {
            case Agregado::Percentil: return percentil(tabla, *col1, *extra);
            // The criterion column is repeated as the target only to fill the parameter, which a
            // count does not read.
            case Agregado::ContarSi: return condicional(def.agregado, tabla, *col1, *extra, *col1);
            case Agregado::SumaSi:
            case Agregado::PromedioSi:
            case Agregado::MinSi:
            case Agregado::MaxSi: return condicional(def.agregado, tabla, *col1, *extra, *col2);
            default: return una_columna(def.agregado, tabla, *col1);
        }
    };

    // A column being filled row by row changes under the operation: never cache it.
    const bool escrita = contexto.en_fila && contexto.permitir_anterior &&
                         (*col1 == contexto.columna_actual || col2 == contexto.columna_actual);
    // The two cache pointers are null together, so testing one also covers de_columna below.
    if (!guardados || escrita) return calcular();

    if (argumentos.size() == 1) {
        auto r = calcular();
        // Stored by node address for guardado_de_columna. Both public entry points ask it first,
        // so a repeated call does not get here and add a second entry.
        de_columna->emplace_back(argumentos.data(), r);
        return r;
    }
    std::string k = clave(argumentos, extra ? &*extra : nullptr);
    if (auto it = guardados->find(k); it != guardados->end()) return it->second;
    auto r = calcular();
    // Errors are stored as well: a k of 2 in PERCENTIL is reported again for the next row without
    // reading the column.
    guardados->emplace(std::move(k), r);
    return r;
}

}  // namespace

std::span<const FuncionRegistrada> funciones_agregados() { return kAgregados; }

RespuestaLlamada evaluar_agregado_columna(std::string_view nombre, std::span<const ExpresionFormula> argumentos,
                                          const ContextoEvaluacion& contexto) {
    // The cache is asked before the name: a row formula asks here for every call it holds.
    if (auto r = guardado_de_columna(argumentos, contexto)) return r;
    // An unknown name yields an empty optional and not an error, which leaves the caller free to
    // try other kinds of function.
    const FuncionRegistrada* def = buscar_funcion(nombre);
    if (!def) return std::nullopt;
    return calcular_agregado(*def, nombre, argumentos, contexto);
}

// For callers that already hold the definition: it saves the search by name but asks the cache
// first in the same way.
RespuestaLlamada evaluar_agregado_columna(const FuncionRegistrada& funcion, std::string_view nombre,
                                          std::span<const ExpresionFormula> argumentos,
                                          const ContextoEvaluacion& contexto) {
    if (auto r = guardado_de_columna(argumentos, contexto)) return r;
    return calcular_agregado(funcion, nombre, argumentos, contexto);
}

}  // namespace tabro
