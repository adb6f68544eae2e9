// Texts the grid, the detail and the row menu show for a result row, row visibility, and
// the small name-list rules of the key columns and the ignored columns.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "cotra_ui/app.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_cotra_core/comparacion.hpp"

namespace cotra_ui {

namespace {

// Label and colour sit in one row so that etiqueta_estado_fila and color_estado_fila read the same
// entry for a state.
struct PresentacionEstado {
    std::string_view etiqueta;
    velto::ColorRgba color;
};
// The position of a row is the numeric value of cotra::EstadoFila, so a new or moved enumerator
// needs the same change here and in the % 4 of both lookups.
constexpr PresentacionEstado kEstados[] = {
    {"Idéntica", velto::kAzulSuite},
    {"Modificada", velto::kAmbarSuite},
    {"Eliminada (solo A)", velto::kRojoSuite},
    {"Nueva (solo B)", velto::kVerdeSuite},
};
// Indexed by the numeric value of FiltroFilas, so the order of the texts must follow that enum.
constexpr std::string_view kFiltros[] = {"Todas",       "Solo diferencias", "Idénticas",
                                         "Modificadas", "Solo en Base (A)", "Solo en Comparada (B)"};
constexpr std::string_view kDecisionesMenu[] = {"Mantener Base (A)", "Usar Comparada (B)", "Omitir en resultado"};

// An absent value becomes empty text, so a change with no base value reads "Total:  -> 5" in
// describir_cambio_celda.
std::string texto_plano(const std::optional<tabro::ValorCelda>& v) { return v ? v->a_texto() : std::string(); }

}  // namespace

// The remainder keeps the index inside the six texts: a value of 6 would wrap round to "Todas"
// instead of reading past the array.
std::string_view etiqueta_filtro(FiltroFilas filtro) { return kFiltros[static_cast<std::size_t>(filtro) % 6]; }

bool pasa_filtro_estado(FiltroFilas filtro, cotra::EstadoFila estado) {
    using cotra::EstadoFila;
    switch (filtro) {
        case FiltroFilas::Todas: return true;
        case FiltroFilas::SoloDiferencias: return estado != EstadoFila::Identica;
        case FiltroFilas::Identicas: return estado == EstadoFila::Identica;
        case FiltroFilas::Modificadas: return estado == EstadoFila::Modificada;
        case FiltroFilas::SoloEnBase: return estado == EstadoFila::EliminadaSoloA;
        case FiltroFilas::SoloEnComparada: return estado == EstadoFila::NuevaSoloB;
    }
    // Reached only with a value outside the enumerators; the row is then shown rather than hidden.
    return true;
}

// The search functions below compare against lowercased text and do not lower the needle
// themselves, so what the user types must pass through here first.
std::string preparar_busqueda(std::string_view texto) { return tabro::a_minusculas(tabro::recortar(texto)); }

// Joins the key and both sides of each changed cell, lowercased. The \x1f between pieces stops a
// match from spanning two values: "ab" and "cd" give "ab\x1fcd", which a search for "bc" does not
// find. Unchanged cells are not part of the text.
std::string texto_busqueda_fila(const cotra::FilaComparada& fila) {
    std::string t = tabro::a_minusculas(fila.clave);
    for (const auto& c : fila.cambios) {
        if (c.valor_base) {
            t += '\x1f';
            t += tabro::a_minusculas(c.valor_base->texto_mostrado());
        }
        if (c.valor_comparada) {
            t += '\x1f';
            t += tabro::a_minusculas(c.valor_comparada->texto_mostrado());
        }
    }
    return t;
}

// Gives one flag per compared column, in the order of columnas_comparadas, so that
// CambioCelda::columna can index it directly. An empty search flags every column, since find then
// succeeds at position 0.
std::vector<char> columnas_con_busqueda(const cotra::ResultadoComparacion& resultado, std::string_view busqueda) {
    std::vector<char> r;
    r.reserve(resultado.columnas_comparadas.size());
    for (const std::string& nombre : resultado.columnas_comparadas)
        r.push_back(tabro::a_minusculas(nombre).find(busqueda) != std::string::npos);
    return r;
}

// A row matches through its own text or because one of its changed cells lies in a column whose
// name matches. Searching "precio" therefore keeps rows where that column changed, even if no
// value contains the word. Column indexes beyond the flags count as no match.
bool fila_con_busqueda(std::string_view texto_fila, const cotra::FilaComparada& fila,
                       const std::vector<char>& columnas, std::string_view busqueda) {
    if (texto_fila.find(busqueda) != std::string_view::npos) return true;
    return std::any_of(fila.cambios.begin(), fila.cambios.end(),
                       [&](const cotra::CambioCelda& c) { return c.columna < columnas.size() && columnas[c.columna]; });
}

// Expects a search already prepared by preparar_busqueda. The state test runs first because it is
// far cheaper than building the row's text.
bool fila_visible(FiltroFilas filtro, std::string_view busqueda, const cotra::ResultadoComparacion& resultado,
                  const cotra::FilaComparada& fila) {
    if (!pasa_filtro_estado(filtro, fila.estado)) return false;
    if (busqueda.empty()) return true;
    // Both the row text and the column flags are rebuilt on each call; code that tests many rows
    // can build them once and call fila_con_busqueda directly.
    return fila_con_busqueda(texto_busqueda_fila(fila), fila, columnas_con_busqueda(resultado, busqueda), busqueda);
}

std::string describir_cambio_celda(const cotra::ResultadoComparacion& resultado, const cotra::CambioCelda& cambio) {
    std::string t(resultado.nombre_columna(cambio));
    t += ": " + texto_plano(cambio.valor_base) + " -> " + texto_plano(cambio.valor_comparada);
    // The plus flag writes the sign for gains too: 2.5 gives "+2.50" and -3 gives "-3.00".
    if (cambio.delta) t += " (" + fmt::format("{:+.2f}", *cambio.delta) + ")";
    return t;
}

// Recorded changes take priority over the state; the fixed sentences are used only when the row
// has none. A modified row without changes yields empty text.
std::string resumen_cambios_fila(const cotra::ResultadoComparacion& resultado, const cotra::FilaComparada& fila) {
    if (!fila.cambios.empty()) {
        std::string t;
        for (std::size_t i = 0; i < fila.cambios.size(); ++i) {
            if (i > 0) t += " | ";
            t += describir_cambio_celda(resultado, fila.cambios[i]);
        }
        return t;
    }
    switch (fila.estado) {
        case cotra::EstadoFila::Identica: return "Sin diferencias en columnas comunes";
        case cotra::EstadoFila::EliminadaSoloA: return "Presente en Base A; ausente en Comparada B";
        case cotra::EstadoFila::NuevaSoloB: return "Registro agregado en Comparada B; ausente en Base A";
        case cotra::EstadoFila::Modificada: return "";
    }
    return "";
}

// Tabs separate key, state and changes, so a paste into a spreadsheet fills three cells.
std::string resumen_fila_portapapeles(const cotra::ResultadoComparacion& resultado, const cotra::FilaComparada& fila) {
    return fila.clave + "\t" + std::string(etiqueta_estado_fila(fila.estado)) + "\t" +
           resumen_cambios_fila(resultado, fila);
}

// Yields the dash when there is no row, no such column or no cell at that position, while a cell
// that exists goes through the formatter. Names match after trimming and ignoring ASCII case, and
// the first of several equal headers wins.
std::string texto_celda_columna(const tabro::TablaDatos& tabla, std::optional<std::size_t> fila,
                                std::string_view columna) {
    static constexpr std::string_view kRaya = "—";
    if (!fila) return std::string(kRaya);
    const std::string_view buscada = tabro::recortar(columna);
    std::optional<std::size_t> c;
    for (std::size_t j = 0; j < tabla.encabezados.size(); ++j) {
        if (tabro::iguales_sin_mayusculas_ascii(tabro::recortar(tabla.encabezados[j]), buscada)) {
            c = j;
            break;
        }
    }
    if (!c || *fila >= tabla.filas.size()) return std::string(kRaya);
    const auto& celdas = tabla.filas[*fila];
    // A row may hold fewer cells than there are headers, so its own length is checked too.
    if (*c >= celdas.size()) return std::string(kRaya);
    // The type list may be shorter than the headers; columns beyond it are formatted as
    // Automatico.
    const tabro::TipoColumna tipo =
        *c < tabla.tipos_columnas.size() ? tabla.tipos_columnas[*c] : tabro::TipoColumna::Automatico;
    return tabro::formatear_celda_para_mostrar(celdas[*c], tipo, tabla.simbolo_moneda);
}

// Edits the list in place and keeps the order of the survivors. With {"id", "Total"}, base {"ID",
// "Total"} and comparada {"Id"}, only "id" stays.
void conservar_nombres_en_ambas(std::vector<std::string>& nombres, const std::vector<std::string>& base,
                                const std::vector<std::string>& comparada) {
    auto en = [](const std::vector<std::string>& lista, std::string_view n) {
        return std::any_of(lista.begin(), lista.end(),
                           [&](const std::string& h) { return tabro::iguales_sin_mayusculas_ascii(h, n); });
    };
    std::erase_if(nombres, [&](const std::string& n) { return !en(base, n) || !en(comparada, n); });
}

// Removes every entry equal to the name, not just the first.
void quitar_nombre_sin_mayusculas(std::vector<std::string>& nombres, std::string_view nombre) {
    std::erase_if(nombres, [&](const std::string& n) { return tabro::iguales_sin_mayusculas_ascii(n, nombre); });
}

// Returns the header as base spells it, or nothing. The words are sought as substrings of the
// lowercased header, so "Folio factura" qualifies through "folio". "codigo" and "código" are both
// listed because the search compares bytes.
std::optional<std::string> detectar_columna_clave(const std::vector<std::string>& base,
                                                  const std::vector<std::string>& comparada) {
    static constexpr std::string_view kPalabras[] = {"id", "sku", "folio", "clave", "codigo", "código"};
    for (const std::string& h : base) {
        const bool comun = std::any_of(comparada.begin(), comparada.end(), [&](const std::string& o) {
            return tabro::iguales_sin_mayusculas_ascii(tabro::recortar(h), tabro::recortar(o));
        });
        if (!comun) continue;
        // Only the first common header is considered.
        const std::string baja = tabro::a_minusculas(h);
        for (std::string_view p : kPalabras) {
            if (baja.find(p) != std::string::npos) return h;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Trims each piece and drops the empty ones: "a, ,b," gives {"a", "b"}. Duplicates are kept.
std::vector<std::string> dividir_columnas_ignoradas(std::string_view texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    // Equality is allowed because substr accepts a start equal to the size and returns an empty
    // piece. After the last piece inicio becomes size + 1, which ends the loop.
    while (inicio <= texto.size()) {
        std::size_t fin = texto.find(',', inicio);
        if (fin == std::string_view::npos) fin = texto.size();
        const std::string_view pieza = tabro::recortar(texto.substr(inicio, fin - inicio));
        if (!pieza.empty()) r.emplace_back(pieza);
        inicio = fin + 1;
    }
    return r;
}

double limitar_tolerancia(double valor) {
    // NaN needs its own test: its comparisons are all false, so std::clamp would hand it back
    // unchanged. Other values are limited, so -5 becomes 0 and 2500 becomes 1000.
    if (std::isnan(valor)) return 0.0;
    return std::clamp(valor, 0.0, 1000.0);
}

// The separator goes only between items, so one item comes back as it is and an empty list gives
// empty text.
std::string unir(const std::vector<std::string>& textos, std::string_view separador) {
    std::string r;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        if (i > 0) r += separador;
        r += textos[i];
    }
    return r;
}

std::string_view etiqueta_estado_fila(cotra::EstadoFila estado) {
    return kEstados[static_cast<std::size_t>(estado) % 4].etiqueta;
}
velto::ColorRgba color_estado_fila(cotra::EstadoFila estado) {
    return kEstados[static_cast<std::size_t>(estado) % 4].color;
}
// Follows the numeric order of DecisionConciliacion, with the remainder keeping the index within
// the three menu texts.
std::string_view etiqueta_decision_menu(cotra::DecisionConciliacion decision) {
    return kDecisionesMenu[static_cast<std::size_t>(decision) % 3];
}

std::optional<std::string> nombre_archivo_ruta(const fs::path& ruta) { return tabro::nombre_archivo_unicode(ruta); }

}  // namespace cotra_ui
