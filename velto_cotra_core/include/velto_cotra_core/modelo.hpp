// What a comparison reads and gives back: its options, the result with its rows, their
// states and their differing cells, and the per-row reconciliation decision that the
// window keeps beside the result.
#pragma once

#include "tabro_core/celda.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cotra {

// The defaults are those of a document whose "opciones" member is empty: every switch on,
// tolerance 0. A new comparison sets its tolerance itself (ProyectoVctr::nuevo).
struct OpcionesComparacion {
    std::vector<std::string> columnas_clave;
    bool ignorar_mayusculas = true;
    bool recortar_espacios = true;
    double tolerancia_numerica = 0.0;
    bool reportar_columnas_extras = true;
    std::vector<std::string> columnas_ignoradas;

    friend bool operator==(const OpcionesComparacion&, const OpcionesComparacion&) = default;
};

enum class EstadoFila : std::uint8_t {
    Identica = 0,
    Modificada = 1,
    EliminadaSoloA = 2,
    NuevaSoloB = 3,
};

// "Idéntica", "Modificada", "Eliminada (solo A)", "Nueva (solo B)".
std::string_view etiqueta_estado(EstadoFila estado);

// A changed cell names its column by position in the result's `columnas_comparadas`, not
// by a copy of the header: a long header over many changed rows would otherwise be held
// once per change.
struct CambioCelda {
    std::size_t columna = 0;  // index into ResultadoComparacion::columnas_comparadas
    std::optional<tabro::ValorCelda> valor_base;
    std::optional<tabro::ValorCelda> valor_comparada;
    std::optional<double> delta;             // B minus A, both finite numbers
    std::optional<double> delta_porcentual;  // delta / |A| * 100 when |A| > epsilon

    friend bool operator==(const CambioCelda&, const CambioCelda&) = default;
};

struct FilaComparada {
    std::optional<std::size_t> fila_base;       // 0-based; none for NuevaSoloB
    std::optional<std::size_t> fila_comparada;  // 0-based; none for EliminadaSoloA
    std::string clave;
    std::vector<CambioCelda> cambios;
    EstadoFila estado = EstadoFila::Identica;

    friend bool operator==(const FilaComparada&, const FilaComparada&) = default;
};

struct ResultadoComparacion {
    std::vector<std::string> columnas_comparadas;
    std::vector<std::string> columnas_solo_base;
    std::vector<std::string> columnas_solo_comparada;
    std::vector<FilaComparada> filas;
    std::size_t total_comparadas = 0;
    std::size_t filas_base = 0;
    std::size_t filas_comparada = 0;
    std::size_t identicas = 0;
    std::size_t modificadas = 0;
    std::size_t eliminadas = 0;
    std::size_t nuevas = 0;
    std::size_t celdas_modificadas = 0;
    // Notices for the user, in the order they arose.
    std::vector<std::string> avisos;

    // The Base A header of a change's column.
    std::string_view nombre_columna(const CambioCelda& cambio) const;

    friend bool operator==(const ResultadoComparacion&, const ResultadoComparacion&) = default;
};

enum class DecisionConciliacion : std::uint8_t {
    UsarA = 0,
    UsarB = 1,
    Omitir = 2,
};

// "Mantener Base (A)", "Usar Comparada (B)", "Omitir en resultado".
std::string_view etiqueta_decision(DecisionConciliacion decision);

// A delta as the audits show it: sign always written, two decimals ("+115.00", "-4.00").
std::string texto_delta(double delta);

// Entry k of the list, or UsarA when the list is shorter.
DecisionConciliacion decision_de_fila(const std::vector<DecisionConciliacion>& decisiones, std::size_t k);

}  // namespace cotra
