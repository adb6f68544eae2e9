// Computed columns and the row-locality test of formulas.
#include "tabro_engine/columnas_calculadas.hpp"

#include "tabro_core/texto.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tabro {
namespace {

using Tipo = ExpresionFormula::Tipo;

// Functions that read rows other than the current one whatever their arguments.
constexpr std::array<std::string_view, 49> kLeenOtrasFilas = {
    "VAR",        "COUNT",       "STDEV",       "SUMIF",            "MINIF",
    "MAXIF",      "MATCH",       "INDEX",       "CONTAR",           "COUNTA",
    "MEDIAN",     "MIN_SI",      "MAX_SI",      "SUMIFS",           "INDICE",
    "CONTARA",    "MEDIANA",     "DESVEST",     "COUNTIF",          "SUMA_SI",
    "BUSCARX",    "XLOOKUP",     "BUSCARV",     "VLOOKUP",          "SUMA_EN",
    "VARIANZA",   "COUNTIFS",    "PERCENTIL",   "CONTAR_SI",        "AVERAGEIF",
    "EXISTE_EN",  "CONTAR_EN",   "COINCIDIR",   "PERCENTILE",       "DESVEST_COL",
    "PROMEDIO_SI", "PROMEDIO_EN", "SUMA_SI_CONJUNTO", "CONTAR_SI_CONJUNTO", "EXISTS_IN",
    "COUNT_IN",   "SUM_IN",      "AVG_IN",      "CONTAR_BLANCOS",   "COUNTBLANK",
    "UNICOS",     "UNIQUE",      "MIN_COL",     "MAX_COL",
};

// Functions that read a whole column only in their one-argument column form.
constexpr std::array<std::string_view, 9> kColumnaConUnArgumento = {
    "SUM", "SUMA", "AVG", "AVERAGE", "PROMEDIO", "MIN", "MAX", "PRODUCT", "PRODUCTO",
};

bool contiene(std::span<const std::string_view> lista, std::string_view nombre) {
    return std::ranges::find(lista, nombre) != lista.end();
}

bool igual_ascii_sin_mayusculas(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto bajar = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return bajar(x) == bajar(y);
    });
}

}  // namespace

bool es_local_a_la_fila(const ExpresionFormula& e) {
    switch (e.tipo) {
        case Tipo::Numero:
        case Tipo::Texto:
        case Tipo::Booleano:
        case Tipo::Vacio: return true;
        case Tipo::Columna:
            return !igual_ascii_sin_mayusculas(e.texto, "ANTERIOR") && !igual_ascii_sin_mayusculas(e.texto, "prev");
        case Tipo::Unaria: return es_local_a_la_fila(e.operando());
        case Tipo::Binaria: return es_local_a_la_fila(e.izquierda()) && es_local_a_la_fila(e.derecha());
        case Tipo::Llamada: {
            if (contiene(kLeenOtrasFilas, e.texto)) return false;
            if (contiene(kColumnaConUnArgumento, e.texto) && e.hijos.size() == 1 && e.hijos[0].tipo == Tipo::Columna) {
                return false;
            }
            return std::ranges::all_of(e.hijos, [](const ExpresionFormula& a) { return es_local_a_la_fila(a); });
        }
    }
    return true;
}

std::expected<std::size_t, ErrorFormula> agregar_columna_calculada(TablaDatos& tabla, std::string_view nombre,
                                                                   std::string_view formula, TipoColumna tipo,
                                                                   const TablasEnlazadas& enlaces) {
    const std::string_view recortado = recortar(nombre);
    if (recortado.empty()) {
        return std::unexpected(
            ErrorFormula::argumentos_invalidos("El nombre de la columna calculada no puede estar vacío."));
    }
    const auto arbol = parsear_formula(formula);
    if (!arbol) return std::unexpected(arbol.error());

    std::vector<ValorCelda> valores;
    valores.reserve(tabla.filas.size());
    {
        EvaluacionEnFilas evaluacion(*arbol, tabla, enlaces);
        for (std::size_t fila = 0; fila < tabla.filas.size(); ++fila) {
            auto v = evaluacion.evaluar(fila);
            if (!v) return std::unexpected(std::move(v.error()));
            if (tipo == TipoColumna::Automatico) {
                valores.push_back(std::move(*v));
            } else {
                valores.push_back(parsear_valor_celda(v->a_texto(), tipo));
            }
        }
    }

    tabla.normalizar();
    std::size_t columna = 0;
    if (const auto existente = tabla.indice_columna(recortado)) {
        columna = *existente;
    } else {
        columna = tabla.agregar_columna(recortado);
    }
    if (tabla.tipos_columnas.size() <= columna) tabla.tipos_columnas.resize(tabla.columnas(), TipoColumna::Automatico);
    tabla.tipos_columnas[columna] = tipo;
    const std::size_t ancho = tabla.columnas();
    std::size_t i = 0;
    for (Fila& fila : tabla.filas.mutables()) {
        if (fila.size() < ancho) fila.resize(ancho);
        fila[columna] = std::move(valores[i++]);
    }
    return columna;
}

}  // namespace tabro
