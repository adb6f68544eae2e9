// Running a flow: the nodes in run order over the input table, each node's recipe step or
// advanced block, the tables it sends out per port, and one trace record per node. A run is
// a pure computation on the caller's thread: it reads its arguments, never changes the
// flow, and owns everything it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "tabro_engine/evaluador.hpp"
#include "velto_rivel_core/modelo.hpp"

namespace rivel {

// Not run (a previous node failed, or it lies past the stop node), ran, passed over
// (disabled, or nothing reached it), failed (the record's `mensaje` is the error text).
enum class EstadoNodo : std::uint8_t { Pendiente, Exitoso, Omitido, Error };

// "Pendiente", "Exitoso", "Omitido", "Error".
std::string_view etiqueta_estado(EstadoNodo estado);

// The fixed texts of the trace.
inline constexpr std::string_view kTextoErrorPrevio = "No ejecutado debido a un error en un paso previo.";
inline constexpr std::string_view kTextoFueraDeRango = "Fuera del rango de ejecución parcial.";
inline constexpr std::string_view kTextoRamaInactiva =
    "Rama inactiva (el nodo origen no produjo datos para este puerto).";
inline constexpr std::string_view kTextoDesconectado = "Nodo desconectado (sin señal de entrada).";
inline constexpr std::string_view kTextoDesactivado = "Paso desactivado (omitido; datos transferidos).";
inline constexpr std::string_view kTextoSinMemoria = "Memoria insuficiente para ejecutar este paso.";

// One table a node sent out: its preview (when the run kept the node's previews) and the
// row count of the whole table.
struct SalidaNodo {
    PuertoSalida puerto = PuertoSalida::Principal;
    std::optional<tabro::TablaDatos> tabla;
    std::uint64_t filas_totales = 0;
};

struct RegistroNodo {
    std::string id_nodo;
    std::string titulo;
    std::uint64_t nivel = 0;
    EstadoNodo estado = EstadoNodo::Pendiente;
    std::string mensaje;
    std::uint64_t duracion_us = 0;
    std::uint64_t filas_entrada = 0;
    std::uint64_t columnas_entrada = 0;
    std::uint64_t filas_salida = 0;
    std::uint64_t columnas_salida = 0;
    std::optional<tabro::TablaDatos> vista_previa;
    std::vector<SalidaNodo> salidas;
};

struct ResultadoEjecucion {
    std::uint64_t duracion_us = 0;
    // One per node, in the order of the flow's node list.
    std::vector<RegistroNodo> registros;
    // Absent when a node failed.
    std::optional<tabro::TablaDatos> tabla_resultado;
    bool exito = false;
};

// Runs the flow over `entrada` with the linked tables. `hasta` is the position in the node
// list of the node after which the run stops (ignored when past the list); `limite_vista`
// is how many rows the previews of the trace keep (0: whole tables). `con_previa`, when
// given, names the only nodes whose previews the trace keeps: every other record has its
// counts and its outputs' ports and row counts, without tables. A preview holds the table
// of its step as it was, so a long flow's trace would otherwise keep one version of the
// table per node. Never fails as a whole: a node's failure is in its record, in `exito`
// and in the missing result.
ResultadoEjecucion ejecutar_flujo(const FlujoVrvl& flujo, const tabro::TablaDatos& entrada,
                                  std::span<const tabro::TablaEnlazada> enlazadas, std::optional<std::size_t> hasta,
                                  std::uint64_t limite_vista,
                                  std::optional<std::span<const std::string>> con_previa = std::nullopt);

// The table with only its first `filas` rows (the whole table when 0 or when it is not
// longer); a cut copy drops the column and cell formulas.
tabro::TablaDatos vista_previa_tabla(const tabro::TablaDatos& tabla, std::uint64_t filas);

// The alias map the formulas of a run see: aliases trimmed and lower-cased, blank ones left
// out, the later of two equal ones kept.
tabro::TablasEnlazadas mapa_alias(std::span<const tabro::TablaEnlazada> enlazadas);

// What an advanced block sends out: its trace text and one table per port, in order.
struct ResultadoBloque {
    std::string texto;
    std::vector<std::pair<PuertoSalida, tabro::TablaDatos>> salidas;
};

// Runs one block over its inputs (either may be absent; only a merge reads the secondary
// one). `alias` is the run's alias map; `enlazadas` the linked tables themselves, which a
// merge by key needs to add its second branch to. The error text when it fails.
std::expected<ResultadoBloque, std::string> ejecutar_bloque_avanzado(const OperacionAvanzadaRivel& bloque,
                                                                     std::optional<tabro::TablaDatos> principal,
                                                                     std::optional<tabro::TablaDatos> secundaria,
                                                                     const tabro::TablasEnlazadas& alias,
                                                                     std::span<const tabro::TablaEnlazada> enlazadas);

// Whether a cell or a formula result counts as true: a finite non-zero number, true, or a
// text that reads "1", "si", "sí", "true" or "verdadero" once trimmed and lower-cased.
bool es_verdadero(const tabro::ValorCelda& valor);

// A copy of the table with only the rows named, in table order (a row named twice once);
// columns, types, symbol and column formulas as they are, cell formulas moved with their rows.
tabro::TablaDatos tabla_con_filas(const tabro::TablaDatos& tabla, std::span<const std::size_t> filas);

}  // namespace rivel
