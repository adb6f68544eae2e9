// The formula evaluator: the value of a parsed formula for one row of a table (row mode)
// or once over the whole table (global mode), the operators, the lazy special forms,
// the routing of a call, and the value conversions every function of the language shares.
#pragma once

#include "tabro_engine/errores.hpp"
#include "tabro_engine/parser.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/tabla.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tabro {

// The linked tables a formula may name, built once per operation by the caller.
struct TablasEnlazadas {
    // Alias trimmed and lower-cased -> the table.
    std::map<std::string, std::shared_ptr<const TablaDatos>> tablas;
    // Key indexes built by the lookups on first use: (alias, key column) -> index. Map
    // nodes never move, so an index handed out stays valid while the context lives.
    mutable std::map<std::pair<std::string, std::size_t>, IndiceClave> indices_clave;

    // Enters a table under its alias trimmed and lower-cased (normalizar_alias, busquedas.hpp);
    // a blank alias is skipped and a later table whose alias normalises to the same text
    // replaces the earlier one.
    void agregar(std::string_view alias, std::shared_ptr<const TablaDatos> tabla);
};

// What one operation (one formula applied to the rows of a table) works out once and
// reuses on every row. Not safe to share between threads.
class CacheOperacion {
public:
    CacheOperacion() = default;
    // Resolves every column reference of the formula against the table's headers; the
    // headers must not change while the cache is in use (cells may).
    CacheOperacion(const ExpresionFormula& formula, const TablaDatos& tabla);

    // The column a reference node designates in `tabla`, or none.
    std::optional<std::size_t> columna(const ExpresionFormula& nodo, const TablaDatos& tabla) const {
        if (&tabla == tabla_) {
            // Formulas name few columns: a short scan is the quickest lookup.
            if (referencias_.size() <= 8) {
                for (const Referencia& r : referencias_) {
                    if (r.nodo == &nodo) return r.columna;
                }
            }
            // The operands of a chain lie one after another, so a long sum of columns asks
            // for its references in the order they are kept: the one after the last found
            // comes first.
            if (siguiente_ < referencias_.size() && referencias_[siguiente_].nodo == &nodo)
                return referencias_[siguiente_++].columna;
        }
        return buscar_columna(nodo, tabla);
    }

    // One operand of a long chain of arithmetic, laid out flat for the evaluator's direct
    // path: a number, a column of the table, or any other node.
    struct OperandoDirecto {
        enum class Tipo : std::uint8_t { Numero, Columna, Otro };
        Tipo tipo = Tipo::Otro;
        OperadorBinario operador = OperadorBinario::Suma;  // the link before it
        std::size_t columna = 0;                            // Columna; past every row when absent
        double numero = 0.0;                                // Numero: not a number when not finite
        const ExpresionFormula* nodo = nullptr;             // Otro
    };
    // The operands of a chain of arithmetic over `tabla`, made on the first call: asked for
    // on every row, they are read from one array instead of the tree. None for a table
    // other than the operation's own.
    std::span<const OperandoDirecto> cadena_directa(const ExpresionFormula& cadena, const TablaDatos& tabla);

    // Results of whole-column aggregates, kept by the aggregates under keys of their own.
    std::unordered_map<std::string, ResultadoFormula> agregados;
    // Aggregates of a single column argument (SUMA([Importe])), by their argument node: they
    // are asked for on every row, and a formula holds few of them, so a short scan.
    std::vector<std::pair<const ExpresionFormula*, ResultadoFormula>> agregados_de_columna;

private:
    std::optional<std::size_t> buscar_columna(const ExpresionFormula& nodo, const TablaDatos& tabla) const;

    struct Referencia {
        const ExpresionFormula* nodo;
        std::optional<std::size_t> columna;
    };
    const TablaDatos* tabla_ = nullptr;
    std::vector<Referencia> referencias_;  // ordered by node address
    mutable std::size_t siguiente_ = 0;     // after the reference last found
    // The chains laid out so far, by their node: a formula may hold thousands of them, each
    // asked for on every row. (Map nodes never move, so a span handed out stays valid.)
    std::unordered_map<const ExpresionFormula*, std::vector<OperandoDirecto>> cadenas_;
};

// The context of one evaluation, passed unchanged down the tree.
struct ContextoEvaluacion {
    const TablaDatos& tabla;
    const TablasEnlazadas& enlaces;
    bool en_fila = true;  // false: global mode
    std::size_t fila = 0;
    bool permitir_anterior = false;  // [ANTERIOR] / [prev] read the previous row
    std::size_t columna_actual = 0;  // the column [ANTERIOR] reads
    CacheOperacion* cache = nullptr;
};

// The core; recursive over the tree.
ResultadoFormula evaluar_expresion(const ExpresionFormula& expresion, const ContextoEvaluacion& contexto);
ResultadoFormula evaluar_expresion(const ExpresionFormula& expresion, const TablaDatos& tabla, bool en_fila,
                                   std::size_t fila, bool permitir_anterior, std::size_t columna_actual,
                                   const TablasEnlazadas& enlaces);
// One row; for many rows of one operation use EvaluacionEnFilas.
ResultadoFormula evaluar_en_fila(const ExpresionFormula& expresion, const TablaDatos& tabla, std::size_t fila,
                                 bool permitir_anterior, std::size_t columna_actual,
                                 const TablasEnlazadas& enlaces);
// Parses and evaluates once in global mode.
ResultadoFormula evaluar_formula_texto(std::string_view formula, const TablaDatos& tabla,
                                       const TablasEnlazadas& enlaces);

// One formula applied to many rows of one table: column names are resolved once and
// whole-column results are kept for the whole operation. The formula, the table and
// the linked tables must outlive it, and the table's headers must not change meanwhile.
class EvaluacionEnFilas {
public:
    EvaluacionEnFilas(const ExpresionFormula& formula, const TablaDatos& tabla, const TablasEnlazadas& enlaces,
                      bool permitir_anterior = false, std::size_t columna_actual = 0);
    ResultadoFormula evaluar(std::size_t fila);

private:
    const ExpresionFormula& formula_;
    const TablaDatos& tabla_;
    const TablasEnlazadas& enlaces_;
    bool permitir_anterior_;
    std::size_t columna_actual_;
    CacheOperacion cache_;
};

// Operators on values already computed (the step debugger calls them directly).
ResultadoFormula aplicar_operador_unario(OperadorUnario operador, const ValorCelda& valor);
ResultadoFormula aplicar_operador_binario(const ValorCelda& izquierda, OperadorBinario operador,
                                          const ValorCelda& derecha);

// The conversions and comparisons shared by every function of the language.
std::optional<double> valor_como_numero(const ValorCelda& valor);
bool valor_es_verdadero(const ValorCelda& valor);
bool valores_iguales(const ValorCelda& a, const ValorCelda& b);
// less, equivalent, greater, or unordered when the two are not comparable.
std::partial_ordering comparar_valores(const ValorCelda& a, const ValorCelda& b);
// A text read as a finite decimal number: optional sign, digits with an optional point
// (".5" and "5." too), optional exponent, white space around it trimmed.
std::optional<double> texto_como_numero(std::string_view texto);

// A family that may take a call answers with a value or an error, or with std::nullopt
// when the call is not one of its own (the evaluator then offers it to the next).
using RespuestaLlamada = std::optional<ResultadoFormula>;

// Whole-column aggregates such as SUMA([Importe]); offered every call first.
RespuestaLlamada evaluar_agregado_columna(std::string_view nombre, std::span<const ExpresionFormula> argumentos,
                                          const ContextoEvaluacion& contexto);
// Lookups into linked tables; offered every call second.
RespuestaLlamada evaluar_busqueda(std::string_view nombre, std::span<const ExpresionFormula> argumentos,
                                  const ContextoEvaluacion& contexto);
// The same two for a call whose registry entry is already known (funciones.hpp); `nombre`
// is the name as called, which some messages repeat.
struct FuncionRegistrada;
RespuestaLlamada evaluar_agregado_columna(const FuncionRegistrada& funcion, std::string_view nombre,
                                          std::span<const ExpresionFormula> argumentos,
                                          const ContextoEvaluacion& contexto);
RespuestaLlamada evaluar_busqueda(const FuncionRegistrada& funcion, std::string_view nombre,
                                  std::span<const ExpresionFormula> argumentos, const ContextoEvaluacion& contexto);

// Support for the column functions and the lookups.
std::expected<const TablaDatos*, ErrorFormula> tabla_enlazada_por_alias(const TablasEnlazadas& enlaces,
                                                                       std::string_view alias);
std::expected<std::size_t, ErrorFormula> indice_columna_remota(const TablaDatos& tabla, std::string_view alias,
                                                               std::string_view nombre);
// The name of a column-reference node (a view into the node).
std::expected<std::string_view, ErrorFormula> exigir_referencia_columna(const ExpresionFormula& argumento,
                                                                        std::string_view funcion);
std::expected<std::string, ErrorFormula> nombre_desde_argumento(const ExpresionFormula& argumento,
                                                                const ContextoEvaluacion& contexto,
                                                                std::string_view funcion, std::string_view que);
std::expected<std::vector<double>, ErrorFormula> numeros_de_columna(const TablaDatos& tabla, std::string_view nombre);

}  // namespace tabro
