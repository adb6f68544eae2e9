// The drop-downs' option lists: fixed lists of values and labels, and lists of names.
#include "ui/listas_opciones.hpp"

#include <imgui.h>

#include "velto_ui_common/etiquetas.hpp"

namespace vanta_ui {

namespace {

// One selectable label per option; the option chosen in this frame, if any.
template <class T, std::size_t N>
void lista_enumeracion(const std::array<OpcionLista<T>, N>& opciones, T& valor, bool& cambiado) {
    for (std::size_t i = 0; i < N; ++i) {
        // Every row passes the same "op", so the pushed index is what keeps the rows apart for
        // ImGui.
        ImGui::PushID(static_cast<int>(i));
        if (velto::seleccionable_entero("op", opciones[i].etiqueta, opciones[i].valor == valor)) {
            valor = opciones[i].valor;
            // The flag is only ever raised here, never lowered, so a caller can pass one flag
            // through several controls and still see an earlier change.
            cambiado = true;
        }
        ImGui::PopID();
    }
}

// Column, sheet and other names come from the user's files: drawn whole, keyed by position.
std::optional<std::size_t> lista_nombres(std::span<const std::string> nombres, const std::string* actual) {
    std::optional<std::size_t> elegido;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // A null `actual` leaves every row unmarked. Repeated names are all marked when they equal
        // the current one, and only the index tells which of them was chosen.
        if (velto::seleccionable_entero("nombre", nombres[i], actual && *actual == nombres[i])) elegido = i;
        ImGui::PopID();
    }
    return elegido;
}

}  // namespace

using vanta::AgregacionCruce;
using vanta::AgregacionKpi;
using vanta::FormatoValorKpi;
using vanta::GranularidadTiempo;

// The size is written here and in the header's extern declaration, and both must agree. A size
// larger than the rows given still compiles and leaves value-initialised rows with empty labels at
// the end.
const std::array<OpcionLista<AgregacionKpi>, 7> kOpcionesAgregacionKpi = {{
    {AgregacionKpi::Conteo, "Conteo"},
    {AgregacionKpi::Suma, "Suma"},
    {AgregacionKpi::Promedio, "Promedio"},
    {AgregacionKpi::Minimo, "Mínimo"},
    {AgregacionKpi::Maximo, "Máximo"},
    {AgregacionKpi::Mediana, "Mediana"},
    {AgregacionKpi::Unicos, "Valores únicos"},
}};
const std::array<OpcionLista<FormatoValorKpi>, 5> kOpcionesFormatoKpi = {{
    {FormatoValorKpi::Automatico, "Automático"},
    {FormatoValorKpi::Numero, "Número (2 dec.)"},
    {FormatoValorKpi::Moneda, "Moneda"},
    {FormatoValorKpi::Porcentaje, "Porcentaje (%)"},
    {FormatoValorKpi::Entero, "Entero"},
}};
const std::array<OpcionLista<GranularidadTiempo>, 5> kOpcionesGranularidad = {{
    {GranularidadTiempo::Dia, "Día"},
    {GranularidadTiempo::Semana, "Semana"},
    {GranularidadTiempo::Mes, "Mes"},
    {GranularidadTiempo::Trimestre, "Trimestre"},
    {GranularidadTiempo::Anio, "Año"},
}};
const std::array<OpcionLista<AgregacionCruce>, 5> kOpcionesAgregacionCruce = {{
    {AgregacionCruce::Conteo, "Conteo"},
    {AgregacionCruce::Suma, "Suma"},
    {AgregacionCruce::Promedio, "Promedio"},
    {AgregacionCruce::Minimo, "Mínimo"},
    {AgregacionCruce::Maximo, "Máximo"},
}};

void lista_agregacion_kpi(AgregacionKpi& valor, bool& cambiado) {
    lista_enumeracion(kOpcionesAgregacionKpi, valor, cambiado);
}

void lista_formato_kpi(FormatoValorKpi& valor, bool& cambiado) {
    lista_enumeracion(kOpcionesFormatoKpi, valor, cambiado);
}

void lista_granularidad(GranularidadTiempo& valor, bool& cambiado) {
    lista_enumeracion(kOpcionesGranularidad, valor, cambiado);
}

void lista_columna_opcional(std::string_view sin_columna, std::span<const std::string> columnas,
                            std::optional<std::string>& valor, bool& cambiado) {
    // The mark depends on the optional being empty: a value that holds an empty string leaves this
    // row unmarked.
    if (velto::seleccionable_entero("sin_columna", sin_columna, !valor.has_value())) {
        valor.reset();
        cambiado = true;
    }
    // The pointer looks into `valor`, so the assignment waits until the whole list is drawn. If
    // the row above has just cleared `valor`, null is passed and no name is marked.
    if (auto i = lista_nombres(columnas, valor ? &*valor : nullptr)) {
        valor = columnas[*i];
        cambiado = true;
    }
}

void lista_agregacion_con_valor(AgregacionCruce& agregacion, std::optional<std::string>& columna_valor,
                                const std::optional<std::string>& columna_por_defecto, bool& cambiado) {
    // A separate flag is needed because `cambiado` may already be true from another control, which
    // would look like a choice made in this list.
    bool elegido = false;
    lista_enumeracion(kOpcionesAgregacionCruce, agregacion, elegido);
    if (!elegido) return;
    cambiado = true;
    const bool sin_valor = !columna_valor || columna_valor->empty();
    // With no value column and a default of "Ventas", going from "Conteo" to "Suma" sets the
    // column to "Ventas". Going back to "Conteo" leaves the column as it is, and a column already
    // set is not replaced.
    if (agregacion != AgregacionCruce::Conteo && sin_valor && columna_por_defecto) {
        columna_valor = *columna_por_defecto;
    }
}

void lista_hojas(std::span<const std::string> hojas, const std::optional<std::string>& actual,
                 std::optional<std::string>& pedida) {
    // With no choice in this frame `pedida` is left untouched, so a request already in it
    // survives.
    if (auto i = lista_nombres(hojas, actual ? &*actual : nullptr)) pedida = hojas[*i];
}

bool lista_columna_nuevo_slicer(std::span<const std::string> columnas, std::string& columna) {
    const std::optional<std::size_t> i = lista_nombres(columnas, &columna);
    // The names are compared as well as the index, so choosing the marked row, or another row with
    // the same text, reports no change.
    if (!i || columnas[*i] == columna) return false;
    columna = columnas[*i];
    return true;
}

}  // namespace vanta_ui
