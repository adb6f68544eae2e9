// Cleaning recipes: the steps' descriptions and the run over a table.
#include "tabro_engine/receta.hpp"

#include "tabro_engine/columnas_calculadas.hpp"

#include "comunes.hpp"

#include "tabro_core/cargadores.hpp"
#include "tabro_core/texto.hpp"

#include <array>
#include <cmath>
#include <type_traits>

namespace tabro {
namespace {

using detalle::Visitante;

// Indexed by the numeric value of TipoUnion in etiqueta_tipo_union, so the order here must follow
// that enum. Reordering one without the other compiles and shows the wrong label.
constexpr std::array<std::string_view, 6> kEtiquetasUnion = {
    "Izquierda (LEFT JOIN)", "Interna (INNER JOIN)",       "Derecha (RIGHT JOIN)",
    "Completa (FULL OUTER)", "Solo sin cruce (ANTI LEFT)", "Solo con cruce (SEMI LEFT)",
};

// Indexed by the numeric value of TransformacionTexto::Tipo. These texts go only into messages and
// descriptions; the document uses its own names, kTransformaciones in receta_documento.cpp, so a
// label can be reworded without affecting saved recipes.
constexpr std::array<std::string_view, 5> kEtiquetasTransformacion = {
    "Limpiar espacios extra (Trim)", "Convertir a MAYÚSCULAS", "Convertir a minúsculas",
    "Formato Título (Capitalizar)",  "Rellenar celdas vacías",
};

// Indexed by paso.index(), so the entries must follow the order of the alternatives in
// PasoReceta::Variante. The names are also written to the document and matched against kVariantes
// in receta_documento.cpp when read back, so a name changed in one list alone makes newly written
// recipes unreadable.
constexpr std::array<std::string_view, 12> kNombresVariante = {
    "EliminarFilasVacias", "EliminarDuplicados", "FiltrarContiene",   "RenombrarColumna",
    "EliminarColumna",     "CambiarTipoColumna", "AgregarColumnaCalculada", "UnirTabla",
    "AnexarTabla",         "OrdenarPorColumna",  "TransformarTextoColumna", "FiltrarFormula",
};

std::string n(std::size_t x) { return std::to_string(x); }

std::unexpected<ErrorFormula> no_encontrada(std::string_view nombre) {
    return std::unexpected(ErrorFormula::columna_no_encontrada(std::string(nombre)));
}

using Resultado = std::expected<std::string, ErrorFormula>;

// Visitor with one overload per kind of step: it changes the table in place and returns the
// message for the summary, or the error. There is no generic overload, so a new variant without
// one here does not compile. It holds references, which is enough because it is built for a single
// std::visit call.
struct Aplicar {
    TablaDatos& tabla;
    const TablasEnlazadas& enlaces;
    TablaSiFalla si_falla;

    Resultado operator()(const PasoReceta::EliminarFilasVacias&) const {
        return "Filas vacías eliminadas: " + n(tabla.quitar_filas_vacias()) + ".";
    }
    Resultado operator()(const PasoReceta::EliminarDuplicados&) const {
        return "Filas duplicadas eliminadas: " + n(tabla.quitar_duplicados()) + ".";
    }
    // A step without a column passes an empty optional to the row search. A column that is named
    // but missing is an error instead, so a misspelt name never turns into a wider search, and the
    // table is still untouched at that point.
    Resultado operator()(const PasoReceta::FiltrarContiene& p) const {
        std::optional<std::size_t> columna;
        if (p.columna) {
            columna = tabla.indice_columna(*p.columna);
            if (!columna) return no_encontrada(*p.columna);
        }
        const auto filas = tabla.indices_filas_filtradas(columna, p.texto);
        // conservar_filas takes the rows to keep, not those to drop; what it returns is reported
        // as the number dropped.
        const std::size_t descartadas = tabla.conservar_filas(filas);
        return "Filtro aplicado ('" + p.texto + "'): " + n(descartadas) + " filas descartadas.";
    }
    Resultado operator()(const PasoReceta::RenombrarColumna& p) const {
        const auto columna = tabla.indice_columna(p.actual);
        if (!columna) return no_encontrada(p.actual);
        // A false result is reported to the user as an empty new name.
        if (!tabla.renombrar_columna(*columna, p.nuevo)) {
            return std::unexpected(
                ErrorFormula::argumentos_invalidos("El nuevo nombre de columna no puede estar vacío."));
        }
        return "Columna '" + p.actual + "' renombrada a '" + p.nuevo + "'.";
    }
    Resultado operator()(const PasoReceta::EliminarColumna& p) const {
        const auto columna = tabla.indice_columna(p.nombre);
        if (!columna) return no_encontrada(p.nombre);
        tabla.eliminar_columna(*columna);
        return "Columna '" + p.nombre + "' eliminada.";
    }
    Resultado operator()(const PasoReceta::CambiarTipoColumna& p) const {
        const auto columna = tabla.indice_columna(p.nombre);
        if (!columna) return no_encontrada(p.nombre);
        tabla.convertir_tipo_columna(*columna, p.tipo);
        return "Columna '" + p.nombre + "' convertida a " + std::string(nombre_visible(p.tipo)) + ".";
    }
    Resultado operator()(const PasoReceta::AgregarColumnaCalculada& p) const {
        // memoria_disponible() is asked again for each calculated column, not once per recipe, so
        // earlier steps can influence the figure. This is the only step that uses si_falla.
        const auto r =
            agregar_columna_calculada(tabla, p.nombre, p.formula, p.tipo, enlaces, memoria_disponible(), si_falla);
        if (!r) return std::unexpected(r.error());
        return "Columna calculada '" + p.nombre + "' aplicada.";
    }
    // The linked table, the left column and the right column are looked up in that order and the
    // first failure is returned. The join is built apart in union_, so the table keeps its
    // contents unless the whole join succeeds.
    Resultado operator()(const PasoReceta::UnirTabla& p) const {
        const auto derecha = tabla_enlazada_por_alias(enlaces, p.alias_tabla_derecha);
        if (!derecha) return std::unexpected(derecha.error());
        const auto izquierda = tabla.indice_columna(p.columna_izquierda);
        if (!izquierda) return no_encontrada(p.columna_izquierda);
        const auto clave_derecha = indice_columna_remota(**derecha, p.alias_tabla_derecha, p.columna_derecha);
        if (!clave_derecha) return std::unexpected(clave_derecha.error());
        OpcionesUnion opciones;
        opciones.prefijo_derecha = p.prefijo_derecha;
        // The result replaces the table, so it takes over the table's own name and the later steps
        // and the caller go on seeing the same one.
        opciones.nombre_resultado = tabla.nombre_archivo;
        opciones.columna_izquierda = *izquierda;
        opciones.columna_derecha = *clave_derecha;
        opciones.solo_primera_coincidencia = p.solo_primera_coincidencia;
        // The right key column is left out of every recipe join; the step has no field to ask for
        // it.
        opciones.incluir_clave_derecha = false;
        opciones.tipo_union = p.tipo;
        auto union_ = unir_tablas(tabla, **derecha, opciones);
        // The join reports its own error type, so only its text is carried over into a formula
        // error. AnexarTabla does the same.
        if (!union_) return std::unexpected(ErrorFormula::argumentos_invalidos(union_.error().mensaje()));
        // tabla refers to the caller's table, so this replaces it for the steps that follow, and
        // the index in izquierda no longer applies. Only the table is moved out of union_; its row
        // counts stay valid for the message below.
        tabla = std::move(union_->tabla);
        return "Unión " + std::string(etiqueta_tipo_union(p.tipo)) + " con '" + p.alias_tabla_derecha + "' (" +
               n(union_->filas_izquierda) + " -> " + n(union_->filas_resultado) + " filas).";
    }
    Resultado operator()(const PasoReceta::AnexarTabla& p) const {
        const auto otra = tabla_enlazada_por_alias(enlaces, p.alias_tabla);
        if (!otra) return std::unexpected(otra.error());
        // As in the join, the combined table is built first and moved in only on success. The
        // total in the message is read from tabla after that move, so it already includes the
        // appended rows.
        auto combinada = anexar_tablas(tabla, **otra, tabla.nombre_archivo);
        if (!combinada) return std::unexpected(ErrorFormula::argumentos_invalidos(combinada.error().mensaje()));
        tabla = std::move(*combinada);
        return "Anexada tabla '" + p.alias_tabla + "' (+" + n((*otra)->filas.size()) + " filas, total " +
               n(tabla.filas.size()) + ").";
    }
    Resultado operator()(const PasoReceta::OrdenarPorColumna& p) const {
        const auto columna = tabla.indice_columna(p.columna);
        if (!columna) return no_encontrada(p.columna);
        // The flag expected here is the opposite of the step's: an ascending sort passes false.
        tabla.ordenar_por_columna(*columna, !p.ascendente);
        return "Tabla ordenada por '" + p.columna + "' (" + (p.ascendente ? "ascendente" : "descendente") + ").";
    }
    Resultado operator()(const PasoReceta::TransformarTextoColumna& p) const {
        const auto columna = tabla.indice_columna(p.columna);
        if (!columna) return no_encontrada(p.columna);
        const std::size_t cambiadas = tabla.transformar_texto_columna(*columna, p.transformacion);
        return "Transformación '" + std::string(etiqueta_transformacion(p.transformacion)) + "' aplicada en '" +
               p.columna + "' (" + n(cambiadas) + " celdas actualizadas).";
    }
    // The formula is parsed once and evaluated for each row, and rows are removed only after the
    // last one has been evaluated. An error in the formula or in a single row therefore ends the
    // step with the table unchanged.
    Resultado operator()(const PasoReceta::FiltrarFormula& p) const {
        const auto arbol = parsear_formula(p.formula);
        if (!arbol) return std::unexpected(arbol.error());
        std::vector<std::size_t> conservadas;
        {
            // The inner block ends the evaluation, which reads the table row by row, before
            // conservar_filas changes those rows.
            EvaluacionEnFilas evaluacion(*arbol, tabla, enlaces);
            for (std::size_t fila = 0; fila < tabla.filas.size(); ++fila) {
                const auto v = evaluacion.evaluar(fila);
                if (!v) return std::unexpected(v.error());
                // Indices are collected in ascending order. With three rows giving 5, "no" and
                // true, conservadas is {0, 2} and one row is dropped.
                if (valor_afirmativo(*v)) conservadas.push_back(fila);
            }
        }
        const std::size_t descartadas = tabla.conservar_filas(conservadas);
        return "Filtro por fórmula aplicado: " + n(conservadas.size()) + " filas conservadas (" + n(descartadas) +
               " descartadas).";
    }
};

// Returns an owned string so that describir can join it with +, which std::string_view does not
// offer.
std::string etiqueta_tipo(TipoColumna t) { return std::string(nombre_visible(t)); }

}  // namespace

// Unlike the general truth test, an arbitrary text (yes, x, ok) is not affirmative: a
// filter drops its row.
bool valor_afirmativo(const ValorCelda& v) {
    switch (v.tipo()) {
        // NaN and the infinities do not count as affirmative, although they differ from zero.
        case ValorCelda::Tipo::Numero: return std::isfinite(v.como_numero()) && v.como_numero() != 0.0;
        case ValorCelda::Tipo::Booleano: return v.como_booleano();
        case ValorCelda::Tipo::Texto: {
            // Spaces at the ends and letter case do not matter, so " Si " passes. The text must
            // then equal one of the listed words: the text "2" fails, while the number 2 passes.
            const std::string t = a_minusculas(recortar(v.como_texto()));
            return t == "1" || t == "si" || t == "sí" || t == "true" || t == "verdadero";
        }
        case ValorCelda::Tipo::Vacia: break;
    }
    return false;
}

// The view points to a string literal, so it stays valid after t is gone.
std::string_view etiqueta_transformacion(const TransformacionTexto& t) {
    return kEtiquetasTransformacion[static_cast<std::size_t>(t.tipo)];
}

std::string_view etiqueta_tipo_union(TipoUnion tipo) { return kEtiquetasUnion[static_cast<std::size_t>(tipo)]; }

// PasoReceta::serializar writes this name as the step's tag, so it is part of the document format
// and not just a label.
std::string_view PasoReceta::nombre_variante() const { return kNombresVariante[paso.index()]; }

// Each handler states std::string as its return type because std::visit needs the same type from
// all of them, and some return plain literals. The text depends only on the step, so it can be
// shown before the recipe runs and without checking that the columns exist.
std::string PasoReceta::describir() const {
    return std::visit(
        Visitante{
            [](const EliminarFilasVacias&) -> std::string { return "Eliminar filas completamente vacías"; },
            [](const EliminarDuplicados&) -> std::string { return "Eliminar filas duplicadas"; },
            [](const FiltrarContiene& p) -> std::string {
                if (!p.columna) return "Conservar filas que contengan '" + p.texto + "'";
                return "Conservar filas donde '[" + *p.columna + "]' contenga '" + p.texto + "'";
            },
            [](const RenombrarColumna& p) -> std::string {
                return "Renombrar columna '[" + p.actual + "]' -> '" + p.nuevo + "'";
            },
            [](const EliminarColumna& p) -> std::string { return "Eliminar columna '[" + p.nombre + "]'"; },
            [](const CambiarTipoColumna& p) -> std::string {
                return "Convertir '[" + p.nombre + "]' a tipo " + etiqueta_tipo(p.tipo);
            },
            [](const AgregarColumnaCalculada& p) -> std::string {
                return "Columna calculada '" + p.nombre + "' (" + etiqueta_tipo(p.tipo) + ") = " + p.formula;
            },
            [](const UnirTabla& p) -> std::string {
                return "Unir (" + std::string(etiqueta_tipo_union(p.tipo)) + ") con '" + p.alias_tabla_derecha +
                       "' por [" + p.columna_izquierda + "] = [" + p.columna_derecha + "]";
            },
            [](const AnexarTabla& p) -> std::string { return "Anexar filas de tabla '" + p.alias_tabla + "'"; },
            [](const OrdenarPorColumna& p) -> std::string {
                return "Ordenar por '[" + p.columna + "]' (" + (p.ascendente ? "Ascendente" : "Descendente") + ")";
            },
            [](const TransformarTextoColumna& p) -> std::string {
                return "Transformar '[" + p.columna + "]': " + std::string(etiqueta_transformacion(p.transformacion));
            },
            [](const FiltrarFormula& p) -> std::string { return "Filtrar filas donde se cumpla: " + p.formula; },
        },
        paso);
}

// Applies one step to the table in place. ejecutar calls it without si_falla and so takes the
// default.
std::expected<std::string, ErrorFormula> aplicar_paso_receta(const PasoReceta& paso, TablaDatos& tabla,
                                                             const TablasEnlazadas& enlaces, TablaSiFalla si_falla) {
    return std::visit(Aplicar{tabla, enlaces, si_falla}, paso.paso);
}

// Runs the steps in order on the same table, each one working on the result of the one before. The
// first error stops the run and there is no rollback: if the third of five steps fails, tabla
// keeps the effect of the first two and their messages are lost. A caller that needs the original
// on failure must pass a copy.
std::expected<ResumenReceta, ErrorFormula> RecetaVrcp::ejecutar(TablaDatos& tabla,
                                                                const TablasEnlazadas& enlaces) const {
    ResumenReceta resumen;
    resumen.filas_antes = tabla.filas.size();
    resumen.mensajes.reserve(pasos.size());
    for (const PasoReceta& paso : pasos) {
        auto mensaje = aplicar_paso_receta(paso, tabla, enlaces);
        if (!mensaje) return std::unexpected(std::move(mensaje.error()));
        resumen.mensajes.push_back(std::move(*mensaje));
    }
    // Reached only when no step failed, so the count is the whole list. An empty recipe succeeds
    // with 0 steps and equal row counts.
    resumen.pasos_aplicados = pasos.size();
    resumen.filas_despues = tabla.filas.size();
    return resumen;
}

}  // namespace tabro
