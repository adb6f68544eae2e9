// The data plan applied to a loaded table: kept columns, dropped rows, calculated columns.
#include "velto_vanta_core/motor.hpp"

#include "tabro_core/texto.hpp"

#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace vanta {

namespace {

using tabro::TablaDatos;
using tabro::TipoColumna;
using tabro::ValorCelda;
using tabro::VistaFila;

// A calculated column with its operands already turned into column positions, so the row loop does
// no lookups by name. variante is the position of the operation in its variant.
struct CalculadaResuelta {
    std::string nombre;
    std::size_t variante;
    std::size_t a, b;
    TipoColumna tipo;
};

// A row may be shorter than the headings; a cell past its end is reported as null, which callers
// treat as absent.
const ValorCelda* celda_de_fila(VistaFila fila, std::size_t columna) {
    return columna < fila.size() ? &fila[columna] : nullptr;
}

bool sin_contenido(const ValorCelda* c) {
    return c == nullptr || c->es_vacia() || (c->es_texto() && tabro::recortar(c->como_texto()).empty());
}

// An empty cell is the answer whenever an operand is missing, is not a number or is not finite, so
// one bad input blanks the result of that row and nothing else.
ValorCelda valor_calculado(const CalculadaResuelta& op, VistaFila fila) {
    const ValorCelda* ca = celda_de_fila(fila, op.a);
    const ValorCelda* cb = celda_de_fila(fila, op.b);
    if (!ca || !cb || !ca->es_numero() || !cb->es_numero()) return {};
    const double a = ca->como_numero(), b = cb->como_numero();
    if (!std::isfinite(a) || !std::isfinite(b)) return {};
    switch (op.variante) {
        case 0: return ValorCelda::numero(a - b);
        // Margin over the first operand: 200 and 150 give (200 - 150) / 200 * 100 = 25. A first
        // operand within 1e-12 of zero gives an empty cell instead of a division.
        case 1: return std::fabs(a) > 1e-12 ? ValorCelda::numero((a - b) / a * 100) : ValorCelda{};
        case 2: return ValorCelda::numero(a * b);
        case 3: return std::fabs(b) > 1e-12 ? ValorCelda::numero(a / b) : ValorCelda{};
        default: return ValorCelda::numero(a + b);
    }
}

// The plan over the source's rows in order, until `conservar` rows are kept or `leer` read.
TablaDatos aplicar(const TablaDatos& fuente, const PlanDatosVanta& plan, std::size_t conservar, std::size_t leer) {
    // Stays empty when the name is blank or is not a column of the source, and then no row is
    // dropped for its value.
    std::optional<std::size_t> col_ceros;
    if (plan.descartar_ceros_en) {
        const std::string_view nombre = tabro::recortar(*plan.descartar_ceros_en);
        if (!nombre.empty()) col_ceros = fuente.indice_columna(nombre);
    }
    // Holds pointers to the sets inside the plan, not copies. Rules without values or for an
    // unknown column are left out here, so the row loop does not meet them.
    std::vector<std::pair<std::size_t, const std::set<std::string>*>> reglas;
    for (const ReglaExclusionCategoria& r : plan.exclusiones_categoria) {
        if (r.valores_excluidos.empty()) continue;
        if (auto i = fuente.indice_columna(r.columna)) reglas.emplace_back(*i, &r.valores_excluidos);
    }
    std::vector<std::size_t> conservadas;
    for (std::size_t j = 0; j < fuente.encabezados.size(); ++j)
        if (!plan.columnas_excluidas.contains(fuente.encabezados[j])) conservadas.push_back(j);
    // When the plan excludes every column the first is kept anyway, so a table with headings does
    // not end up with none.
    if (conservadas.empty() && !fuente.encabezados.empty()) conservadas.push_back(0);

    std::vector<CalculadaResuelta> calculadas;
    for (const ColumnaCalculadaVanta& c : plan.columnas_calculadas) {
        const std::string_view nombre = tabro::recortar(c.nombre);
        if (nombre.empty()) continue;
        const auto [na, nb] = c.operacion.columnas();
        // Operands are looked up in the source, not in the result. A calculated column can
        // therefore use a column that the plan excludes, but it cannot build on another calculated
        // one.
        const auto a = fuente.indice_columna(na), b = fuente.indice_columna(nb);
        if (!a || !b) continue;
        const std::size_t v = c.operacion.variante.index();
        // Type of the new column: a margin is a percentage, a quotient is a plain number, and a
        // difference, product or sum is currency as soon as one operand is.
        TipoColumna tipo = TipoColumna::Numero;
        if (v == 1) {
            tipo = TipoColumna::Porcentaje;
        } else if (v != 3 &&
                   (fuente.tipo_columna(*a) == TipoColumna::Moneda || fuente.tipo_columna(*b) == TipoColumna::Moneda)) {
            tipo = TipoColumna::Moneda;
        }
        calculadas.push_back({std::string(nombre), v, *a, *b, tipo});
    }

    TablaDatos r;
    r.nombre_archivo = fuente.nombre_archivo;
    r.simbolo_moneda = fuente.simbolo_moneda;
    // Kept columns come first and calculated ones after them. The row loop writes its cells in
    // this same order, so the two have to stay in step.
    for (const std::size_t j : conservadas) {
        r.encabezados.push_back(fuente.encabezados[j]);
        r.tipos_columnas.push_back(fuente.tipo_columna(j));
    }
    for (const CalculadaResuelta& c : calculadas) {
        r.encabezados.push_back(c.nombre);
        r.tipos_columnas.push_back(c.tipo);
    }

    // The excluded keys looked up by view: a text cell's key is its trimmed text, found
    // without building a string.
    struct Regla {
        std::size_t columna;
        std::unordered_set<std::string_view> valores;
    };
    std::vector<Regla> reglas_vistas;
    // The views point at the strings in the plan's own sets, which stay unchanged for the whole
    // call.
    for (const auto& [j, valores] : reglas) reglas_vistas.push_back({j, {valores->begin(), valores->end()}});
    // A row goes out as soon as one rule matches. Missing, empty and blank cells are all compared
    // as kCategoriaVacia, so excluding that key drops them.
    const auto excluida = [&](VistaFila fila) {
        for (const Regla& regla : reglas_vistas) {
            const ValorCelda* c = celda_de_fila(fila, regla.columna);
            if (c && c->es_texto()) {
                const std::string_view clave = tabro::recortar(c->como_texto());
                if (regla.valores.contains(clave.empty() ? kCategoriaVacia : clave)) return true;
            } else if (regla.valores.contains(categoria_de_celda(c))) {
                return true;
            }
        }
        return false;
    };

    tabro::ConstructorFilas filas(r.encabezados.size());
    // Counts every row visited, dropped ones too, because continue still runs the increment. With
    // conservar = 10 and leer = 100 the loop ends after 100 rows even if only 3 were kept.
    std::size_t leidas = 0;
    for (auto it = fuente.filas.begin(); it != fuente.filas.end() && leidas < leer && filas.filas() < conservar;
         ++it, ++leidas) {
        const VistaFila fila = *it;
        if (plan.descartar_filas_vacias) {
            bool vacia = true;
            // Only the kept columns are judged: a row whose sole content lies in an excluded
            // column counts as empty and goes.
            for (const std::size_t j : conservadas) vacia = vacia && sin_contenido(celda_de_fila(fila, j));
            if (vacia) continue;
        }
        if (col_ceros) {
            const ValorCelda* c = celda_de_fila(fila, *col_ceros);
            // Only finite numbers above zero stay. Negative numbers, texts and missing cells are
            // dropped along with the zeros.
            if (!c || !c->es_numero() || !std::isfinite(c->como_numero()) || !(c->como_numero() > 0)) continue;
        }
        if (excluida(fila)) continue;
        const std::span<ValorCelda> nueva = filas.nueva_fila();
        std::size_t k = 0;
        for (const std::size_t j : conservadas) {
            // For a short row the cell is left as it was created, but k advances all the same;
            // otherwise the calculated values would land under the wrong headings.
            if (j < fila.size()) nueva[k] = fila[j];
            ++k;
        }
        for (const CalculadaResuelta& c : calculadas) nueva[k++] = valor_calculado(c, fila);
    }
    r.filas = tabro::Filas::de_bloques(std::move(filas).terminar());
    return r;
}

}  // namespace

TablaDatos aplicar_plan_datos(const TablaDatos& fuente, const PlanDatosVanta& plan) {
    if (plan.es_neutro()) return fuente;
    // SIZE_MAX for both limits means the whole table is read.
    return aplicar(fuente, plan, SIZE_MAX, SIZE_MAX);
}

TablaDatos muestra_plan_datos(const TablaDatos& fuente, const PlanDatosVanta& plan, std::size_t conservar,
                              std::size_t leer) {
    // There is no shortcut for a neutral plan here, since the two row limits have to apply even
    // then.
    return aplicar(fuente, plan, conservar, leer);
}

}  // namespace vanta
