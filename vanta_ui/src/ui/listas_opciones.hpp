// The open lists of the window's drop-downs: each draws its options as selectable labels
// between the caller's combo begin and end, marks the current one, and writes what is chosen
// into the caller's values at once. The caller owns the drop-down itself (identity, width,
// closed text).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velto_vanta_core/modelo.hpp"

namespace vanta_ui {

// A value and its label in a list.
template <class T>
struct OpcionLista {
    T valor;
    std::string_view etiqueta;
};

extern const std::array<OpcionLista<vanta::AgregacionKpi>, 7> kOpcionesAgregacionKpi;
extern const std::array<OpcionLista<vanta::FormatoValorKpi>, 5> kOpcionesFormatoKpi;
extern const std::array<OpcionLista<vanta::GranularidadTiempo>, 5> kOpcionesGranularidad;
extern const std::array<OpcionLista<vanta::AgregacionCruce>, 5> kOpcionesAgregacionCruce;

// The label of a value in its list; "" when it is not there.
template <class T, std::size_t N>
std::string_view etiqueta_opcion(const std::array<OpcionLista<T>, N>& opciones, T valor) {
    for (const OpcionLista<T>& o : opciones)
        if (o.valor == valor) return o.etiqueta;
    return {};
}

// Enumerations: choosing any option, the current one included, sets `cambiado`.
void lista_agregacion_kpi(vanta::AgregacionKpi& valor, bool& cambiado);
void lista_formato_kpi(vanta::FormatoValorKpi& valor, bool& cambiado);
void lista_granularidad(vanta::GranularidadTiempo& valor, bool& cambiado);
// `sin_columna` first (clears the value), then every column name.
void lista_columna_opcional(std::string_view sin_columna, std::span<const std::string> columnas,
                            std::optional<std::string>& valor, bool& cambiado);
// The aggregation of a card with a value column: any aggregation but "Conteo" chosen while
// no value column is set takes a copy of `columna_por_defecto`, when there is one.
void lista_agregacion_con_valor(vanta::AgregacionCruce& agregacion, std::optional<std::string>& columna_valor,
                                const std::optional<std::string>& columna_por_defecto, bool& cambiado);
// The workbook's sheets: the chosen name goes to `pedida`, also when it is the current one.
void lista_hojas(std::span<const std::string> hojas, const std::optional<std::string>& actual,
                 std::optional<std::string>& pedida);
// The column of the slicer about to be added; true when a different name was chosen.
bool lista_columna_nuevo_slicer(std::span<const std::string> columnas, std::string& columna);

}  // namespace vanta_ui
