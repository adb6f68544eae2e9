// The advanced blocks of a flow: conditions, gates, switch, fork, merge, loops, validation
// and labelling. Each block owns its input tables for the call, so the table it sends on
// is its input changed in place; the rows of a branch are copied once, into its own table.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "tabro_core/multitabla.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_engine/parser.hpp"
#include "tabro_engine/receta.hpp"
#include "velto_rivel_core/ejecutor.hpp"

namespace rivel {
namespace {

using tabro::TablaDatos;
using tabro::ValorCelda;
using Bloque = OperacionAvanzadaRivel;
using Resultado = std::expected<ResultadoBloque, std::string>;

// The most passes a repeating loop makes, whatever it asks for.
constexpr std::uint64_t kMaximoIteraciones = 100;

// The alias under which a merge by key sees its second branch.
constexpr std::string_view kAliasRamaB = "__rama_b__";

// Both overloads yield an unexpected text, so a block can return a plain message or a formula
// error through the same call.
std::unexpected<std::string> fallo(std::string texto) { return std::unexpected(std::move(texto)); }
std::unexpected<std::string> fallo(const tabro::ErrorFormula& error) { return std::unexpected(error.mensaje()); }

// A name or formula made of spaces counts as not given. The trimming serves this test alone:
// callers go on to use the text as it was written.
bool en_blanco(std::string_view texto) { return tabro::recortar(texto).empty(); }

// Whether the formula holds on each row of the table; the first failure in row order.
std::expected<std::vector<std::uint8_t>, tabro::ErrorEnFila> verdad_por_fila(const tabro::ExpresionFormula& formula,
                                                                             const TablaDatos& tabla,
                                                                             const tabro::TablasEnlazadas& alias) {
    // Bytes rather than vector<bool>, because repartir reads the result through a span, which
    // needs contiguous elements.
    std::vector<std::uint8_t> verdad(tabla.filas.size());
    auto hecho = tabro::evaluar_cada_fila(formula, tabla, alias,
                                          [&verdad](std::size_t fila, ValorCelda&& v) -> std::optional<tabro::ErrorFormula> {
                                              // Each result goes to the place of its own row
                                              // number, and just 0 or 1 is stored; the Xor of the
                                              // logic gate relies on that.
                                              verdad[fila] = es_verdadero(v) ? 1 : 0;
                                              return std::nullopt;
                                          });
    if (!hecho) return std::unexpected(std::move(hecho.error()));
    return verdad;
}

// The rows sent to the true port and to the false port.
struct Reparto {
    std::vector<std::size_t> si;
    std::vector<std::size_t> no;
};

// Each row lands in exactly one list and both lists come out ascending: {1, 0, 1} gives si = {0,
// 2} and no = {1}.
Reparto repartir(std::span<const std::uint8_t> verdad) {
    Reparto r;
    for (std::size_t i = 0; i < verdad.size(); ++i) (verdad[i] ? r.si : r.no).push_back(i);
    return r;
}

// Both ports get a table even when no row went their way; that one has the headers and no rows.
void enviar_si_no(ResultadoBloque& salida, const TablaDatos& tabla, const Reparto& r) {
    salida.salidas.emplace_back(PuertoSalida::Verdadero, tabla_con_filas(tabla, r.si));
    salida.salidas.emplace_back(PuertoSalida::Falso, tabla_con_filas(tabla, r.no));
}

// Every row's cell `columna` becomes its value in `valores`, each row first padded with
// empty cells up to the column count: a cell set as establecer_celda sets it, for all the
// rows at once.
void poner_columna(TablaDatos& tabla, std::size_t columna, std::vector<ValorCelda> valores) {
    // The column must already exist, since rows are padded to the table's current column count;
    // callers append a new column first.
    tabla.filas.poner_columna(columna, valores, tabla.columnas());
}

// The column of that name, or a new one appended under it.
std::size_t columna_o_nueva(TablaDatos& tabla, std::string_view nombre) {
    if (const auto c = tabla.indice_columna(nombre)) return *c;
    return tabla.agregar_columna(nombre);
}

// A cell's plain text, without a copy when it is a text.
std::string_view texto_de(const ValorCelda& celda, std::string& aparte) {
    // The view points into the cell or into `aparte`, so it must be used up before either changes.
    // Loops that share one `aparte` read the text before the next call.
    if (celda.es_texto()) return celda.como_texto();
    aparte = celda.a_texto();
    return aparte;
}

// A formula that does not parse, or that fails on a single row, fails the whole block and neither
// port gets a table. With 5 rows of which 2 hold, the ports get 2 and 3 rows.
Resultado ejecutar(const Bloque::CondicionalSi& b, TablaDatos tabla, const tabro::TablasEnlazadas& alias) {
    const auto formula = tabro::parsear_formula(b.formula_condicion);
    if (!formula) return fallo(formula.error());
    const auto verdad = verdad_por_fila(*formula, tabla, alias);
    // The error also carries its row number, but just the formula's message is passed on.
    if (!verdad) return fallo(verdad.error().error);
    const Reparto r = repartir(*verdad);
    ResultadoBloque salida;
    salida.texto = fmt::format("Condicional SI: {} filas en Sí • {} filas en No.", r.si.size(), r.no.size());
    enviar_si_no(salida, tabla, r);
    return salida;
}

std::string_view nombre_operador(OperadorLogico operador) {
    switch (operador) {
        case OperadorLogico::And: return "AND";
        case OperadorLogico::Or: return "OR";
        case OperadorLogico::Xor: return "XOR";
        case OperadorLogico::Not: return "NOT";
    }
    // Reached only by a value outside the four named ones, which the switch lets through.
    return "AND";
}

// Combines two conditions row by row, may write the outcome into a flag column, then splits the
// rows as the simple condition does. With Not, condition B is neither parsed nor evaluated, so
// whatever text it holds cannot fail the block.
Resultado ejecutar(const Bloque::PuertaLogica& b, TablaDatos tabla, const tabro::TablasEnlazadas& alias) {
    const bool con_b = b.operador != OperadorLogico::Not;
    const auto formula_a = tabro::parsear_formula(b.condicion_a);
    if (!formula_a) return fallo(formula_a.error());
    std::optional<tabro::ExpresionFormula> formula_b;
    if (con_b) {
        auto f = tabro::parsear_formula(b.condicion_b);
        if (!f) return fallo(f.error());
        formula_b = std::move(*f);
    }
    // Both conditions are evaluated on every row, also where the first alone decides: the
    // failure reported is the first in row order, the first condition's before the second's
    // on one row.
    auto a = verdad_por_fila(*formula_a, tabla, alias);
    // Starts as a success with an empty vector, so with Not the error checks below pass; the Not
    // case of the loop never indexes it.
    std::expected<std::vector<std::uint8_t>, tabro::ErrorEnFila> bs;
    if (con_b) bs = verdad_por_fila(*formula_b, tabla, alias);
    // If A fails on row 5 and B on row 2, this test is false and the next line reports B; if both
    // fail on row 3, A is reported. Once both lines are passed, A and B are known to hold values.
    if (!a && (bs || a.error().fila <= bs.error().fila)) return fallo(a.error().error);
    if (!bs) return fallo(bs.error().error);

    // The combined result overwrites A's vector, so from here on `verdad` is the outcome of the
    // gate and no longer condition A.
    std::vector<std::uint8_t>& verdad = *a;
    for (std::size_t i = 0; i < verdad.size(); ++i) {
        switch (b.operador) {
            case OperadorLogico::And: verdad[i] = verdad[i] && (*bs)[i]; break;
            case OperadorLogico::Or: verdad[i] = verdad[i] || (*bs)[i]; break;
            // Plain inequality is a correct exclusive or because both sides are 0 or 1.
            case OperadorLogico::Xor: verdad[i] = verdad[i] != (*bs)[i]; break;
            case OperadorLogico::Not: verdad[i] = !verdad[i]; break;
        }
    }
    if (!en_blanco(b.columna_bandera)) {
        // The flag is written before the rows are split, so both branches carry it. A column that
        // already has this name is overwritten.
        const std::size_t bandera = columna_o_nueva(tabla, b.columna_bandera);
        std::vector<ValorCelda> valores;
        valores.reserve(verdad.size());
        for (const std::uint8_t v : verdad) valores.push_back(ValorCelda::booleano(v != 0));
        poner_columna(tabla, bandera, std::move(valores));
        tabla.normalizar();
        // Set after normalizar, so Booleano is the type the column leaves with.
        tabla.tipos_columnas[bandera] = tabro::TipoColumna::Booleano;
    }
    const Reparto r = repartir(verdad);
    ResultadoBloque salida;
    salida.texto = fmt::format("Puerta {}: {} cumplen • {} no cumplen.", nombre_operador(b.operador), r.si.size(),
                               r.no.size());
    enviar_si_no(salida, tabla, r);
    return salida;
}

// Sends each row to A, B or the rest by comparing the cell's text with two cases. Cell and cases
// pass through the same normalisation: without case sensitivity, the case " Norte " and the cell
// "NORTE" both become "norte" and match.
Resultado ejecutar(const Bloque::SelectorSwitch& b, TablaDatos tabla, const tabro::TablasEnlazadas&) {
    const auto columna = tabla.indice_columna(b.columna);
    if (!columna) return fallo(fmt::format("Columna '{}' no encontrada para Switch.", b.columna));
    const auto normal = [&b](std::string_view texto) {
        const std::string_view recortado = tabro::recortar(texto);
        return b.sensible_mayusculas ? std::string(recortado) : tabro::a_minusculas(recortado);
    };
    const std::string caso_a = normal(b.caso_a);
    const std::string caso_b = normal(b.caso_b);
    std::vector<std::size_t> filas_a, filas_b, otras;
    std::string aparte;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        const std::string valor = normal(texto_de(tabla.celda(i, *columna), aparte));
        // An empty case never matches, not even an empty value.
        if (!caso_a.empty() && valor == caso_a) {
            filas_a.push_back(i);
        } else if (!caso_b.empty() && valor == caso_b) {
            // Tested after A, so when both cases normalise to the same text all matching rows go
            // to A and B stays empty.
            filas_b.push_back(i);
        } else {
            otras.push_back(i);
        }
    }
    ResultadoBloque salida;
    salida.texto = fmt::format("Switch [{}]: A={} f • B={} f • Otros={} f.", b.columna, filas_a.size(), filas_b.size(),
                               otras.size());
    // All three ports are sent, also those without rows.
    salida.salidas.emplace_back(PuertoSalida::RamaA, tabla_con_filas(tabla, filas_a));
    salida.salidas.emplace_back(PuertoSalida::RamaB, tabla_con_filas(tabla, filas_b));
    salida.salidas.emplace_back(PuertoSalida::RamaOtros, tabla_con_filas(tabla, otras));
    return salida;
}

Resultado ejecutar(const Bloque::BifurcarRama&, TablaDatos tabla, const tabro::TablasEnlazadas&) {
    ResultadoBloque salida;
    salida.texto = fmt::format("Tabla replicada en 2 ramas ({} filas c/u).", tabla.filas.size());
    // The copy has to come before the move on the next line, which leaves `tabla` without its
    // contents.
    salida.salidas.emplace_back(PuertoSalida::RamaA, tabla);
    salida.salidas.emplace_back(PuertoSalida::RamaB, std::move(tabla));
    return salida;
}

// Joins two branches by key, by appending, or by appending without duplicates. With one branch
// connected, that table passes through unchanged whatever the mode, so a missing key column is not
// refused in that case.
Resultado unir_ramas(const Bloque::UnirRamas& b, std::optional<TablaDatos> a, std::optional<TablaDatos> rama_b,
                     std::span<const tabro::TablaEnlazada> enlazadas) {
    if (!a && !rama_b) return fallo("Sin ramas conectadas.");
    ResultadoBloque salida;
    if (!a) {
        salida.texto = fmt::format("Solo entrada B conectada ({} filas conservadas).", rama_b->filas.size());
        salida.salidas.emplace_back(PuertoSalida::Principal, std::move(*rama_b));
        return salida;
    }
    if (!rama_b) {
        salida.texto = fmt::format("Solo entrada A conectada ({} filas conservadas).", a->filas.size());
        salida.salidas.emplace_back(PuertoSalida::Principal, std::move(*a));
        return salida;
    }
    const std::size_t filas_a = a->filas.size();
    const std::size_t filas_b = rama_b->filas.size();
    if (b.modo == ModoUnirRamas::CruzarPorClave) {
        if (en_blanco(b.columna_clave)) return fallo("Indica la columna clave para cruzar ambas ramas.");
        // The second branch joins the run's linked tables last, replacing one of its alias.
        tabro::TablasEnlazadas mapa = mapa_alias(enlazadas);
        // The map is built here from the linked tables instead of adding to the run's own alias
        // map, which this block must leave as it is. The move empties `rama_b`, so its row count
        // was taken earlier.
        mapa.agregar(kAliasRamaB, std::make_shared<const TablaDatos>(std::move(*rama_b)));
        // A left join limited to the first match, so that a row of A is neither lost nor repeated
        // when its key is missing or repeated in B. The key column has the same name on both
        // sides, and the prefix keeps B's columns apart from A's.
        tabro::PasoReceta paso{tabro::PasoReceta::UnirTabla{
            .alias_tabla_derecha = std::string(kAliasRamaB),
            .columna_izquierda = b.columna_clave,
            .columna_derecha = b.columna_clave,
            .tipo = tabro::TipoUnion::Izquierda,
            .solo_primera_coincidencia = true,
            .prefijo_derecha = "B_",
        }};
        // The step changes A in place and returns the status text, which is why A itself is sent
        // on below.
        auto texto = tabro::aplicar_paso_receta(paso, *a, mapa);
        if (!texto) return fallo(texto.error());
        salida.texto = std::move(*texto);
        salida.salidas.emplace_back(PuertoSalida::Principal, std::move(*a));
        return salida;
    }
    // The third argument gives the joined table the file name of branch A.
    auto unidas = tabro::anexar_tablas(*a, *rama_b, a->nombre_archivo);
    if (!unidas) return fallo(unidas.error().mensaje());
    if (b.modo == ModoUnirRamas::AnexarFilas) {
        salida.texto =
            fmt::format("Ramas anexadas: {} + {} = {} filas.", filas_a, filas_b, unidas->filas.size());
    } else {
        // Any mode other than the two tested above ends here. The removal stands in its own
        // statement because the row count in the text must be read after it: 3 + 2 rows with one
        // repeated give 1 removed and 4 left.
        const std::size_t quitadas = unidas->quitar_duplicados();
        salida.texto = fmt::format("Ramas unidas ({} + {}) sin duplicados ({} elim.) -> {} filas.", filas_a, filas_b,
                                   quitadas, unidas->filas.size());
    }
    salida.salidas.emplace_back(PuertoSalida::Principal, std::move(*unidas));
    return salida;
}

// The groups of rows by the exact text of one column, in order of first appearance.
std::vector<std::vector<std::size_t>> grupos_por_texto(const TablaDatos& tabla, std::size_t columna) {
    // For the values "B", "A", "B" the result is {0, 2}, {1}. Texts are neither trimmed nor
    // lower-cased, unlike in the switch, so "a" and "A" form two groups.
    std::vector<std::vector<std::size_t>> grupos;
    std::unordered_map<std::string, std::size_t> por_clave;
    std::string aparte;
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        const std::string_view clave = texto_de(tabla.celda(i, columna), aparte);
        // The position offered for a new key is the current count of groups, which becomes valid
        // when the next line appends the empty group. For a known key the stored position is kept.
        auto [it, nuevo] = por_clave.try_emplace(std::string(clave), grupos.size());
        if (nuevo) grupos.emplace_back();
        grupos[it->second].push_back(i);
    }
    return grupos;
}

// Splits the rows by the text of the group column, runs the calculated-column step on a separate
// table for each group, and puts the results back at the rows they came from. A failure in one
// group fails the whole block.
Resultado ciclo_por_vudiv(const Bloque::CicloBucle& b, const tabro::PasoReceta& paso, TablaDatos tabla,
                          const tabro::TablasEnlazadas& alias) {
    const auto columna_grupo = tabla.indice_columna(b.columna_vudiv);
    if (!columna_grupo) return fallo(fmt::format("Columna de agrupación '{}' no encontrada.", b.columna_vudiv));
    const auto grupos = grupos_por_texto(tabla, *columna_grupo);

    // Each group is calculated on its own rows only: aggregates see one group at a time.
    // The values are gathered first and written into the result's column at the end.
    const TablaDatos& entrada = tabla;
    const std::optional<std::size_t> objetivo_entrada = entrada.indice_columna(b.columna_objetivo);
    // A missing target gets the index it will have once appended: with 4 columns (0 to 3) it is 4.
    const std::size_t objetivo = objetivo_entrada ? *objetivo_entrada : entrada.columnas();
    std::vector<ValorCelda> valores(entrada.filas.size());
    // Starting from the present values means a row for which its group yields nothing keeps what
    // it had, instead of becoming empty.
    if (objetivo_entrada) {
        for (std::size_t i = 0; i < valores.size(); ++i) valores[i] = entrada.celda(i, objetivo);
    }
    tabro::TipoColumna tipo_grupos = tabro::TipoColumna::Automatico;
    for (const std::vector<std::size_t>& filas : grupos) {
        TablaDatos grupo = tabla_con_filas(entrada, filas);
        if (auto hecho = tabro::aplicar_paso_receta(paso, grupo, alias); !hecho) return fallo(hecho.error());
        // Also guards the subtraction below, which would wrap around with zero columns.
        if (grupo.columnas() == 0) continue;
        // The column is looked up again in the group's own table after the step. If the name is
        // not found there, the expected index is used, capped at the last column.
        const std::size_t columna =
            grupo.indice_columna(b.columna_objetivo).value_or(std::min(objetivo, grupo.columnas() - 1));
        // Row k of the group is row filas[k] of the input, because the list is ascending without
        // repeats and tabla_con_filas keeps that order. For the group {0, 2}, the value of its row
        // 1 goes to valores[2]. The second bound covers a step that returns fewer rows.
        for (std::size_t k = 0; k < filas.size() && k < grupo.filas.size(); ++k) {
            const tabro::VistaFila fila = grupo.filas[k];
            if (columna < fila.size()) valores[filas[k]] = fila[columna];
        }
        // The first group whose column has a definite type decides it; later groups do not change
        // it.
        if (tipo_grupos == tabro::TipoColumna::Automatico) tipo_grupos = grupo.tipo_columna(columna);
    }

    // Appended only now because `entrada` refers to this same table: a column added earlier would
    // also show up in the tables of the groups.
    if (!objetivo_entrada) tabla.agregar_columna(b.columna_objetivo);
    poner_columna(tabla, objetivo, std::move(valores));
    tabla.normalizar();
    // The type found in the groups fills in just for a column still Automatico; a type the column
    // already has wins.
    if (tabla.tipos_columnas[objetivo] == tabro::TipoColumna::Automatico) tabla.tipos_columnas[objetivo] = tipo_grupos;
    ResultadoBloque salida;
    salida.texto = fmt::format("Ciclo por vudiv [{}]: {} vudiv(s) procesados en [{}].", b.columna_vudiv, grupos.size(),
                               b.columna_objetivo);
    salida.salidas.emplace_back(PuertoSalida::Principal, std::move(tabla));
    return salida;
}

// Runs one calculated-column step either group by group or several times over the whole table. An
// existing target column passes its current type to the step, so recalculating does not ask for
// another one.
Resultado ejecutar(const Bloque::CicloBucle& b, TablaDatos tabla, const tabro::TablasEnlazadas& alias) {
    if (en_blanco(b.columna_objetivo)) return fallo("Indica la columna objetivo para el ciclo.");
    const auto existente = tabla.indice_columna(b.columna_objetivo);
    const tabro::PasoReceta paso{tabro::PasoReceta::AgregarColumnaCalculada{
        .nombre = b.columna_objetivo,
        .formula = b.formula_iteracion,
        .tipo = existente ? tabla.tipo_columna(*existente) : tabro::TipoColumna::Automatico,
    }};
    if (b.modo == ModoCiclo::IterarPorVudiv) return ciclo_por_vudiv(b, paso, std::move(tabla), alias);

    // Zero counts as one pass and 100 is the ceiling: 0 gives 1, 7 gives 7, 250 gives 100.
    const std::uint64_t pasadas = b.iteraciones == 0 ? 1 : std::min(b.iteraciones, kMaximoIteraciones);
    const bool con_parada = !en_blanco(b.condicion_parada);
    std::uint64_t hechas = 0;
    for (; hechas < pasadas; ++hechas) {
        if (con_parada) {
            // Checked before each pass, against the table as the last pass left it. A condition
            // true from the start gives 0 passes, and the table goes on unchanged, without a new
            // target column.
            const auto parada = tabro::evaluar_formula_texto(b.condicion_parada, tabla, alias);
            if (!parada) return fallo(parada.error());
            if (es_verdadero(*parada)) break;
        }
        // The passes are cumulative: each works on the table the one before changed.
        if (auto hecho = tabro::aplicar_paso_receta(paso, tabla, alias); !hecho) return fallo(hecho.error());
    }
    ResultadoBloque salida;
    salida.texto = fmt::format("Ciclo completado: {} iteración(es) sobre [{}].", hechas, b.columna_objetivo);
    salida.salidas.emplace_back(PuertoSalida::Principal, std::move(tabla));
    return salida;
}

// Judges the table as a whole with one formula, so a single port receives all of its rows, unlike
// the row conditions, which fill both.
Resultado ejecutar(const Bloque::CompuertaValidacion& b, TablaDatos tabla, const tabro::TablasEnlazadas& alias) {
    const auto valor = tabro::evaluar_formula_texto(b.formula_agregada, tabla, alias);
    if (!valor) return fallo(valor.error());
    ResultadoBloque salida;
    if (es_verdadero(*valor)) {
        salida.texto = fmt::format("Validación aprobada ({} filas).", tabla.filas.size());
        salida.salidas.emplace_back(PuertoSalida::Verdadero, std::move(tabla));
        return salida;
    }
    const std::string_view propia = tabro::recortar(b.mensaje_alerta);
    std::string alerta = propia.empty() ? "Validación fallida: " + b.formula_agregada : std::string(propia);
    // Stopping returns the alert as the block's error and sends no table; otherwise the alert
    // becomes the status text and the table leaves through the false port.
    if (b.detener_si_falla) return fallo(std::move(alerta));
    salida.texto = alerta + " -> Desviado por rama No.";
    salida.salidas.emplace_back(PuertoSalida::Falso, std::move(tabla));
    return salida;
}

Resultado ejecutar(const Bloque::EtiquetarRama& b, TablaDatos tabla, const tabro::TablasEnlazadas&) {
    if (en_blanco(b.columna_etiqueta)) return fallo("Indica el nombre de la columna de etiqueta.");
    // An existing column is reused and all its values are replaced. A table without rows still
    // gains the column.
    const std::size_t columna = columna_o_nueva(tabla, b.columna_etiqueta);
    // The label read by the column's type, as typing it into each cell would.
    const ValorCelda etiqueta = tabro::parsear_valor_celda(b.valor_etiqueta, tabla.tipo_columna(columna));
    // The label is parsed once and copied to all rows, so they hold the same value; the status
    // text shows the label as written, not as parsed.
    poner_columna(tabla, columna, std::vector<ValorCelda>(tabla.filas.size(), etiqueta));
    ResultadoBloque salida;
    salida.texto = fmt::format("Etiquetadas {} fila(s) con [{}] = '{}'.", tabla.filas.size(), b.columna_etiqueta,
                               b.valor_etiqueta);
    salida.salidas.emplace_back(PuertoSalida::Principal, std::move(tabla));
    return salida;
}

// The merge reads both inputs; every other block needs the principal one.
struct Despacho {
    // References to the caller's optionals, so the object must not outlive that call. They also
    // let the const operators below move the tables out.
    std::optional<TablaDatos>& principal;
    std::optional<TablaDatos>& secundaria;
    const tabro::TablasEnlazadas& alias;
    std::span<const tabro::TablaEnlazada> enlazadas;

    // Being no template, this overload is preferred for UnirRamas, which accepts a missing input.
    Resultado operator()(const Bloque::UnirRamas& b) const {
        return unir_ramas(b, std::move(principal), std::move(secundaria), enlazadas);
    }
    template <class B>
    Resultado operator()(const B& b) const {
        // Checked before the dereference on the next line. A secondary table, if one is connected,
        // is ignored by these blocks.
        if (!principal) return fallo("Sin tabla de entrada.");
        return ejecutar(b, std::move(*principal), alias);
    }
};

}  // namespace

std::expected<ResultadoBloque, std::string> ejecutar_bloque_avanzado(const OperacionAvanzadaRivel& bloque,
                                                                     std::optional<tabro::TablaDatos> principal,
                                                                     std::optional<tabro::TablaDatos> secundaria,
                                                                     const tabro::TablasEnlazadas& alias,
                                                                     std::span<const tabro::TablaEnlazada> enlazadas) {
    // The tables arrive by value and live until this call returns, which covers the references the
    // dispatcher holds during the visit.
    return std::visit(Despacho{principal, secundaria, alias, enlazadas}, bloque.operacion);
}

// The one rule of truth for conditions, gates, stop conditions and validation in these blocks;
// changing it changes how all of them branch.
bool es_verdadero(const tabro::ValorCelda& valor) { return tabro::valor_afirmativo(valor); }

// Gives a table with the chosen rows in table order, whatever the order of the list. Positions
// past the end and repeats are dropped: for 5 rows, {3, 1, 3, 9} gives rows 1 and 3.
tabro::TablaDatos tabla_con_filas(const tabro::TablaDatos& tabla, std::span<const std::size_t> filas) {
    const std::size_t total = tabla.filas.size();
    std::vector<std::size_t> orden;
    orden.reserve(filas.size());
    for (const std::size_t i : filas)
        if (i < total) orden.push_back(i);
    if (!std::ranges::is_sorted(orden)) std::ranges::sort(orden);
    // unique drops only neighbouring repeats, so it depends on the sort above. Without repeats, a
    // size equal to the total proves that all rows were chosen.
    orden.erase(std::unique(orden.begin(), orden.end()), orden.end());
    // Every row: the copy shares the table's rows until one of the two changes them.
    if (orden.size() == total) return tabla;

    // The rows are copied one by one, never the whole table: a branch of a few rows of a
    // large table costs those rows.
    TablaDatos r;
    // The fields are copied by hand to avoid copying the rows. A field added to TablaDatos must be
    // added here too, or partial branches would lose it while full copies kept it.
    r.nombre_archivo = tabla.nombre_archivo;
    r.encabezados = tabla.encabezados;
    r.tipos_columnas = tabla.tipos_columnas;
    r.simbolo_moneda = tabla.simbolo_moneda;
    r.formulas_columna = tabla.formulas_columna;
    for (const std::size_t i : orden) r.filas.push_back(tabla.filas[i]);
    // Cell formulas go with their rows, by the rule of TablaDatos::conservar_filas: those of
    // rows past the table's end move up by the count of rows left out.
    for (const auto& [clave, formula] : tabla.formulas_celda) {
        const auto celda = tabro::parsear_clave_celda(clave);
        // A key that cannot be read as a cell position is left out of the branch.
        if (!celda) continue;
        const auto [fila, columna] = *celda;
        std::size_t nueva = 0;
        if (fila >= total) {
            // With 10 rows of which 4 stay, a formula at row 12 moves to 12 - 6 = 6. The result is
            // never below the count of kept rows, so it cannot collide with the formula of a kept
            // row.
            nueva = fila - (total - orden.size());
        } else {
            // The binary search needs the sorted list, and the position found is the new row
            // number. With {2, 5, 7}, a formula of row 5 moves to row 1 and one of row 4 is
            // dropped.
            const auto it = std::ranges::lower_bound(orden, fila);
            if (it == orden.end() || *it != fila) continue;
            nueva = static_cast<std::size_t>(it - orden.begin());
        }
        r.formulas_celda[tabro::clave_formula_celda(nueva, columna)] = formula;
    }
    return r;
}

}  // namespace rivel
