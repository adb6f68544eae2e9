// Cleaning recipes: a named list of table-cleaning steps replayed on any table whose
// headers carry the names the steps use, its one-line step descriptions, the run, and
// the recipe document (.vrcp) in which recipes are stored.
#pragma once

#include "tabro_engine/columnas_calculadas.hpp"
#include "tabro_engine/evaluador.hpp"

#include "tabro_core/celda.hpp"
#include "tabro_core/json.hpp"
#include "tabro_core/multitabla.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tabro {

struct PasoReceta {
    struct EliminarFilasVacias {
        friend bool operator==(const EliminarFilasVacias&, const EliminarFilasVacias&) = default;
    };
    struct EliminarDuplicados {
        friend bool operator==(const EliminarDuplicados&, const EliminarDuplicados&) = default;
    };
    struct FiltrarContiene {
        std::optional<std::string> columna;  // none: any cell
        std::string texto;
        friend bool operator==(const FiltrarContiene&, const FiltrarContiene&) = default;
    };
    struct RenombrarColumna {
        std::string actual;
        std::string nuevo;
        friend bool operator==(const RenombrarColumna&, const RenombrarColumna&) = default;
    };
    struct EliminarColumna {
        std::string nombre;
        friend bool operator==(const EliminarColumna&, const EliminarColumna&) = default;
    };
    struct CambiarTipoColumna {
        std::string nombre;
        TipoColumna tipo = TipoColumna::Automatico;
        friend bool operator==(const CambiarTipoColumna&, const CambiarTipoColumna&) = default;
    };
    struct AgregarColumnaCalculada {
        std::string nombre;
        std::string formula;
        TipoColumna tipo = TipoColumna::Automatico;
        friend bool operator==(const AgregarColumnaCalculada&, const AgregarColumnaCalculada&) = default;
    };
    struct UnirTabla {
        std::string alias_tabla_derecha;
        std::string columna_izquierda;
        std::string columna_derecha;
        TipoUnion tipo = TipoUnion::Izquierda;
        bool solo_primera_coincidencia = false;
        std::string prefijo_derecha;
        friend bool operator==(const UnirTabla&, const UnirTabla&) = default;
    };
    struct AnexarTabla {
        std::string alias_tabla;
        friend bool operator==(const AnexarTabla&, const AnexarTabla&) = default;
    };
    struct OrdenarPorColumna {
        std::string columna;
        bool ascendente = true;
        friend bool operator==(const OrdenarPorColumna&, const OrdenarPorColumna&) = default;
    };
    struct TransformarTextoColumna {
        std::string columna;
        TransformacionTexto transformacion;
        friend bool operator==(const TransformarTextoColumna&, const TransformarTextoColumna&) = default;
    };
    struct FiltrarFormula {
        std::string formula;
        friend bool operator==(const FiltrarFormula&, const FiltrarFormula&) = default;
    };

    // In document order: the index is the variant's place in the reader's messages.
    using Variante = std::variant<EliminarFilasVacias, EliminarDuplicados, FiltrarContiene, RenombrarColumna,
                                  EliminarColumna, CambiarTipoColumna, AgregarColumnaCalculada, UnirTabla,
                                  AnexarTabla, OrdenarPorColumna, TransformarTextoColumna, FiltrarFormula>;
    Variante paso;

    // The variant name as documents store it ("FiltrarContiene").
    std::string_view nombre_variante() const;
    // The one-line description the cleaning panel lists.
    std::string describir() const;

    void serializar(json::Escritor& e) const;
    static bool deserializar(json::Lector& l, PasoReceta& destino);

    friend bool operator==(const PasoReceta&, const PasoReceta&) = default;
};

// Label of a text transformation in descriptions and messages ("Convertir a MAYÚSCULAS").
std::string_view etiqueta_transformacion(const TransformacionTexto& t);
// Label of a join kind ("Izquierda (LEFT JOIN)").
std::string_view etiqueta_tipo_union(TipoUnion tipo);

// The text transformation in documents: "Mayusculas", or {"RellenarVacios": "<texto>"}.
void serializar(const TransformacionTexto& t, json::Escritor& e);
bool deserializar(json::Lector& l, TransformacionTexto& t);

struct ResumenReceta {
    std::vector<std::string> mensajes;  // one per step, in step order
    std::size_t pasos_aplicados = 0;
    std::size_t filas_antes = 0;
    std::size_t filas_despues = 0;
};

struct RecetaVrcp {
    static constexpr std::uint32_t kVersionSoportada = 1;

    std::uint32_t version = kVersionSoportada;
    std::string nombre = "Nueva receta";
    std::string descripcion;
    std::vector<PasoReceta> pasos;

    static RecetaVrcp nueva() { return {}; }

    // Applies the steps in order, changing the table in place; the first failing step
    // ends the run with its error and the steps before it stay applied.
    std::expected<ResumenReceta, ErrorFormula> ejecutar(TablaDatos& tabla, const TablasEnlazadas& enlaces) const;

    // The document text: four members in fixed order, two-blank indent, no final newline.
    std::expected<std::string, ErrorFormula> serializar() const;
    static std::expected<RecetaVrcp, ErrorFormula> desde_json(std::string_view texto);
    // Creates the missing folders and writes the document atomically.
    std::expected<void, ErrorFormula> guardar(const std::filesystem::path& ruta) const;

    friend bool operator==(const RecetaVrcp&, const RecetaVrcp&) = default;
};

// Whether a formula's value keeps a row in a formula filter: a finite non-zero number,
// true, or a text that reads "1", "si", "sí", "true" or "verdadero" once trimmed and
// lower-cased; any other text, an empty cell and NaN do not.
bool valor_afirmativo(const ValorCelda& valor);

// One step on the table; its result message or its error (the table is then as before,
// unless the caller drops it on failure: see TablaSiFalla).
std::expected<std::string, ErrorFormula> aplicar_paso_receta(const PasoReceta& paso, TablaDatos& tabla,
                                                             const TablasEnlazadas& enlaces,
                                                             TablaSiFalla si_falla = TablaSiFalla::Intacta);

}  // namespace tabro
