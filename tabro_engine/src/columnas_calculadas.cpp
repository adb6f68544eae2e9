// Computed columns and the row-locality test of formulas.
#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_engine/funciones.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;

// Rows below this count are written by one thread: starting threads would cost more.
constexpr std::size_t kFilasPorPieza = 1u << 14;
// A computed column's texts are projected over all its rows once this fraction of them
// (one row at least) has given its value and they hold this fraction of the memory left:
// first rows far longer than the rest then refuse only a column that takes much anyway.
constexpr std::size_t kFilasDeMuestra = 64;
constexpr std::size_t kFraccionDeMuestra = 16;

// The value as a column of the given type stores it, the rule of typed input. A finite
// number bound for a numeric column is kept as it is: its shortest text reads back to the
// same number (-0 aside, stored as 0), so the trip through text is skipped.
ValorCelda como_tipo(ValorCelda valor, TipoColumna tipo) {
    switch (tipo) {
        case TipoColumna::Automatico: return valor;
        case TipoColumna::Numero:
        case TipoColumna::Moneda:
        case TipoColumna::Porcentaje:
            if (valor.es_numero() && std::isfinite(valor.como_numero())) {
                return valor.como_numero() == 0 ? ValorCelda::numero(0) : valor;
            }
            break;
        case TipoColumna::Texto:
        case TipoColumna::Fecha:
            // A text that typed input would keep as it is stays the same text, not a copy.
            if (valor.es_texto() && !valor.como_texto().empty() &&
                recortar(valor.como_texto()).size() == valor.como_texto().size()) {
                return valor;
            }
            break;
        case TipoColumna::Booleano: break;
    }
    if (valor.es_texto()) return parsear_valor_celda(valor.como_texto(), tipo);
    return parsear_valor_celda(valor.a_texto(), tipo);
}

// The cell of every row in the column of that name, each row's own to write, for values to
// go straight into their cells; none when a row is narrower than the header (its value
// widens it as the column is written). Every block shared with another table is copied
// first, so a write never copies a block while other rows are evaluated.
std::expected<std::vector<ValorCelda*>, ErrorFormula> celdas_en_sitio(TablaDatos& tabla, std::string_view nombre) {
    const auto columna = tabla.indice_columna(nombre);
    if (!columna) return {};
    const std::size_t ancho = tabla.columnas();
    for (const VistaFila& fila : tabla.filas) {
        if (fila.size() < ancho) return {};
    }
    std::vector<ValorCelda*> celdas;
    try {
        celdas.reserve(tabla.filas.size());
        for (const FilaMutable& fila : tabla.filas.mutables()) celdas.push_back(&fila[*columna]);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorFormula::de_tabla(ErrorTabla::operacion_invalida("memoria insuficiente")));
    }
    return celdas;
}

void reunir_columnas(const ExpresionFormula& e, const TablaDatos& tabla, std::vector<std::size_t>& columnas) {
    if (e.tipo == Tipo::Columna) {
        // [ANTERIOR] is found only when a real column has that name; else it reads the row above.
        if (const auto c = tabla.indice_columna(e.texto)) columnas.push_back(*c);
        return;
    }
    const FuncionRegistrada* f = e.tipo == Tipo::Llamada ? buscar_funcion(e.texto) : nullptr;
    const bool busqueda = f != nullptr && f->clase == ClaseFuncion::Busqueda;
    for (std::size_t i = 0; i < e.hijos.size(); ++i) {
        const ExpresionFormula& h = e.hijos[i];
        if (busqueda && h.tipo == Tipo::Columna && nombra_tabla_enlazada(f->busqueda, e.hijos.size(), i)) continue;
        reunir_columnas(h, tabla, columnas);
    }
}

}  // namespace

std::vector<std::size_t> columnas_leidas(const ExpresionFormula& expresion, const TablaDatos& tabla) {
    std::vector<std::size_t> r;
    reunir_columnas(expresion, tabla, r);
    std::ranges::sort(r);
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

std::optional<ErrorFormula> referencia_circular(const ExpresionFormula& expresion, std::size_t columna,
                                                const TablaDatos& tabla) {
    if (columna >= tabla.columnas()) return std::nullopt;
    // What each column's formula reads, worked out when the walk first reaches it.
    std::map<std::size_t, std::vector<std::size_t>> lecturas;
    const auto leidas = [&](std::size_t c) -> const std::vector<std::size_t>& {
        auto it = lecturas.find(c);
        if (it == lecturas.end()) {
            std::vector<std::size_t> r;
            if (c == columna) {
                r = columnas_leidas(expresion, tabla);
            } else if (const auto f = tabla.formulas_columna.find(c); f != tabla.formulas_columna.end()) {
                if (const auto arbol = parsear_formula(f->second)) r = columnas_leidas(*arbol, tabla);
            }
            it = lecturas.emplace(c, std::move(r)).first;
        }
        return it->second;
    };
    // Depth first from the column, keeping the path walked; each column is entered once.
    std::vector<std::size_t> camino{columna};
    std::vector<std::size_t> siguiente{0};
    std::set<std::size_t> vistas{columna};
    while (!camino.empty()) {
        const std::vector<std::size_t>& l = leidas(camino.back());
        if (siguiente.back() == l.size()) {
            camino.pop_back();
            siguiente.pop_back();
            continue;
        }
        const std::size_t d = l[siguiente.back()++];
        if (d == columna) {
            std::string cadena;
            for (const std::size_t c : camino) cadena += "[" + tabla.encabezados[c] + "] -> ";
            return ErrorFormula::referencia_circular(cadena + "[" + tabla.encabezados[columna] + "]");
        }
        if (vistas.insert(d).second) {
            camino.push_back(d);
            siguiente.push_back(0);
        }
    }
    return std::nullopt;
}

bool es_local_a_la_fila(const ExpresionFormula& e) {
    switch (e.tipo) {
        case Tipo::Numero:
        case Tipo::Texto:
        case Tipo::Booleano:
        case Tipo::Vacio: return true;
        case Tipo::Columna:
            return !iguales_sin_mayusculas_ascii(e.texto, "ANTERIOR") && !iguales_sin_mayusculas_ascii(e.texto, "prev");
        case Tipo::Unaria: return es_local_a_la_fila(e.operando());
        case Tipo::Binaria:
            return std::ranges::all_of(e.hijos, [](const ExpresionFormula& a) { return es_local_a_la_fila(a); });
        case Tipo::Llamada: {
            const LecturaFilas lectura = lectura_de_filas(e.texto);
            if (lectura == LecturaFilas::OtrasFilas) return false;
            if (lectura == LecturaFilas::OtrasFilasConUnaColumna && e.hijos.size() == 1 &&
                e.hijos[0].tipo == Tipo::Columna) {
                return false;
            }
            return std::ranges::all_of(e.hijos, [](const ExpresionFormula& a) { return es_local_a_la_fila(a); });
        }
    }
    return true;
}

std::expected<void, ErrorEnFila> evaluar_cada_fila(const ExpresionFormula& formula, const TablaDatos& tabla,
                                                  const TablasEnlazadas& enlaces, const ReceptorFila& recibir) {
    // Rows are cut into pieces that run side by side, each touching only its own rows. A
    // formula that reads only its own row is evaluated by pieces, each with its own
    // evaluation over the unchanged table; the error reported is the first in row order,
    // as one pass would give. Any other formula (lookups, whole columns, the previous
    // row) shares state between rows and runs as one piece.
    const std::size_t n = tabla.filas.size();
    const std::size_t piezas = es_local_a_la_fila(formula) ? piezas_para(n, kFilasPorPieza) : 1;
    std::vector<std::optional<ErrorEnFila>> errores(piezas);
    const auto evaluar = [&](std::size_t k) {
        EvaluacionEnFilas evaluacion(formula, tabla, enlaces);
        for (std::size_t fila = k * n / piezas; fila < (k + 1) * n / piezas; ++fila) {
            auto v = evaluacion.evaluar(fila);
            if (!v) {
                errores[k] = ErrorEnFila{fila, std::move(v.error())};
                return;
            }
            if (auto error = recibir(fila, std::move(*v))) {
                errores[k] = ErrorEnFila{fila, std::move(*error)};
                return;
            }
        }
    };
    if (auto hecho = en_paralelo(piezas, evaluar); !hecho) {
        return std::unexpected(
            ErrorEnFila{0, ErrorFormula::de_tabla(ErrorTabla::operacion_invalida(std::move(hecho.error())))});
    }
    for (auto& error : errores) {
        if (error) return std::unexpected(std::move(*error));
    }
    return {};
}

std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces) {
    return agregar_columna_calculada(tabla, nombre, formula, tipo, enlaces, memoria_disponible());
}

std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces,
                                                                   std::size_t disponible, TablaSiFalla si_falla) {
    const std::string_view recortado = recortar(nombre);
    if (recortado.empty()) {
        return std::unexpected(
            ErrorFormula::argumentos_invalidos("El nombre de la columna calculada no puede estar vacío."));
    }
    const auto arbol = parsear_formula(formula);
    if (!arbol) return std::unexpected(arbol.error());

    // The values, then the column's cells, and every text too long for its cell: counted as
    // they come, so that a column of texts that keep growing stops before it takes more than
    // the system has (an overcommitted allocation does not fail, the program is ended later),
    // and projected over every row once enough rows have come, so that it stops at its first
    // rows instead of near the end.
    const std::size_t filas = tabla.filas.size();
    const std::size_t celdas =
        filas > disponible / (2 * sizeof(ValorCelda)) ? disponible + 1 : 2 * filas * sizeof(ValorCelda);
    const auto sin_memoria = [&](std::size_t necesarios) {
        return ErrorFormula::de_tabla(ErrorTabla::operacion_invalida(
            "la columna calculada '" + std::string(recortado) + "' necesitaría más de " +
            std::to_string(necesarios >> 20) + " MB de memoria y solo hay " + std::to_string(disponible >> 20) +
            " MB disponibles"));
    };
    if (celdas > disponible) return std::unexpected(sin_memoria(celdas));
    const std::size_t muestra = std::max<std::size_t>(filas / kFilasDeMuestra, 1);
    std::atomic<std::size_t> hechas{0};
    std::atomic<std::size_t> textos{0};
    const auto contar = [&](const ValorCelda& valor) -> std::optional<ErrorFormula> {
        const std::size_t n = hechas.fetch_add(1, std::memory_order_relaxed) + 1;
        if (!valor.es_texto() || valor.como_texto().size() <= ValorCelda::kTextoEnCelda) return std::nullopt;
        const std::size_t largo = valor.como_texto().size();
        const std::size_t hasta_ahora = textos.fetch_add(largo, std::memory_order_relaxed) + largo;
        if (hasta_ahora > disponible - celdas) return sin_memoria(celdas + hasta_ahora);
        if (n < muestra || hasta_ahora < (disponible - celdas) / kFraccionDeMuestra) return std::nullopt;
        const double proyectados =
            static_cast<double>(hasta_ahora) / static_cast<double>(n) * static_cast<double>(filas);
        if (proyectados <= static_cast<double>(disponible - celdas)) return std::nullopt;
        return sin_memoria(celdas + static_cast<std::size_t>(std::min(proyectados, 0x1p63)));
    };

    // Where each value goes: straight into its cell when it may (see celdas_en_sitio), else
    // into a list written afterwards.
    std::vector<ValorCelda*> en_sitio;
    if (si_falla == TablaSiFalla::Desechable && es_local_a_la_fila(*arbol)) {
        if (auto c = celdas_en_sitio(tabla, recortado)) {
            en_sitio = std::move(*c);
        } else {
            return std::unexpected(std::move(c.error()));
        }
    }
    std::vector<ValorCelda> valores(en_sitio.empty() ? filas : 0);
    const auto evaluado =
        evaluar_cada_fila(*arbol, tabla, enlaces, [&](std::size_t fila, ValorCelda&& v) -> std::optional<ErrorFormula> {
            ValorCelda valor = como_tipo(std::move(v), tipo);
            if (auto error = contar(valor)) return error;
            (en_sitio.empty() ? valores[fila] : *en_sitio[fila]) = std::move(valor);
            return std::nullopt;
        });
    if (!evaluado) return std::unexpected(std::move(evaluado.error().error));
    if (!en_sitio.empty()) {
        tabla.normalizar();
        const std::size_t columna = *tabla.indice_columna(recortado);
        tabla.tipos_columnas[columna] = tipo;
        return columna;
    }

    tabla.normalizar();
    const auto existente = tabla.indice_columna(recortado);
    const std::size_t columna = existente ? *existente : tabla.columnas();
    const std::size_t ancho = existente ? tabla.columnas() : tabla.columnas() + 1;

    // Everything that may run out of memory comes first: the header's room, then the new
    // column block by block; when memory runs out the table is as it was.
    std::string encabezado;
    try {
        if (!existente) {
            encabezado = recortado;
            tabla.encabezados.reserve(tabla.encabezados.size() + 1);
            tabla.tipos_columnas.reserve(tabla.tipos_columnas.size() + 1);
        }
        tabla.filas.poner_columna(columna, valores, ancho);
    } catch (const std::exception& e) {
        const std::string texto = dynamic_cast<const std::bad_alloc*>(&e) ? "memoria insuficiente" : e.what();
        return std::unexpected(ErrorFormula::de_tabla(ErrorTabla::operacion_invalida(texto)));
    }
    if (!existente) {
        tabla.encabezados.push_back(std::move(encabezado));
        tabla.tipos_columnas.push_back(tipo);
    }
    tabla.tipos_columnas[columna] = tipo;
    return columna;
}

}  // namespace tabro
