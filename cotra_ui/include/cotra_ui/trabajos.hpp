// Background jobs of the comparison window: what each worker gets, what it sends back,
// and the worker bodies. Workers see only their own input, never the window state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "velto_cotra_core/documento.hpp"
#include "velto_cotra_core/modelo.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace cotra_ui {

// The path sits outside the expected, so it comes back even when opening failed and `resultado`
// holds just the error text.
struct ProyectoAbierto {
    std::filesystem::path ruta;
    std::expected<cotra::ComparacionAbierta, std::string> resultado;
};
struct TablaCargada {
    std::filesystem::path ruta;
    std::expected<tabro::TablaDatos, std::string> resultado;
    // True puts the table on the base side, false on the compared side.
    bool es_base = true;
};
// One message carries two independent outcomes: the base table can arrive while the compared one
// brings an error text, so check both expecteds before reading a value.
struct TablasCargadas {
    std::filesystem::path ruta_base;
    std::filesystem::path ruta_comparada;
    std::expected<tabro::TablaDatos, std::string> base;
    std::expected<tabro::TablaDatos, std::string> comparada;
};
struct ComparacionTerminada {
    cotra::ResultadoComparacion resultado;
    // Generation of the tables and options compared.
    std::uint64_t generacion = 0;
};
// Unlike the expected-based results, `mensaje` and `error` can both be filled, so test `error`
// first.
struct ExportacionTerminada {
    std::string mensaje;
    std::optional<std::string> error;
};
// Same fields as ExportacionTerminada, but a separate type lets the variant tell a hand-off from a
// file export.
struct EnvioTerminado {
    std::string mensaje;
    std::optional<std::string> error;
};

using ResultadoTrabajo =
    std::variant<ProyectoAbierto, TablaCargada, TablasCargadas, ComparacionTerminada, ExportacionTerminada, EnvioTerminado>;
using EmisorCotra = velto::EmisorTrabajo<ResultadoTrabajo>;

// Holds its tables and options by value, so the window can change its own while the job runs.
struct EntradaComparar {
    tabro::TablaDatos base;
    tabro::TablaDatos comparada;
    cotra::OpcionesComparacion opciones;
    // Has to be set from the window's counter: if a job started as 4 ends when the counter is at
    // 5, its result is from older data. Left at 0, it matches just the counter's initial value.
    std::uint64_t generacion = 0;
};
struct EntradaEnvio {
    std::optional<std::filesystem::path> carpeta_programas;
    std::string id_programa;
    std::string nombre_programa;
};
// The four members must be taken together from one comparison, because decisions are addressed by
// result row.
struct EntradaConciliada {
    tabro::TablaDatos base;
    tabro::TablaDatos comparada;
    cotra::ResultadoComparacion resultado;
    std::vector<cotra::DecisionConciliacion> decisiones;
};

// The workers return nothing; their outcome travels through the emitter as a ResultadoTrabajo.
// Inputs taken by reference must outlive the call.
void trabajo_abrir_proyecto(const std::filesystem::path& ruta, EmisorCotra& e);
void trabajo_cargar_tabla(const std::filesystem::path& ruta, const std::string& lado, bool es_base, EmisorCotra& e);
void trabajo_cargar_tablas(const std::filesystem::path& base, const std::filesystem::path& comparada, EmisorCotra& e);
void trabajo_comparar(const EntradaComparar& entrada, EmisorCotra& e);
void trabajo_enviar_diferencias(const cotra::ResultadoComparacion& resultado, const EntradaEnvio& envio,
                                EmisorCotra& e);
void trabajo_enviar_conciliada(const EntradaConciliada& entrada, const EntradaEnvio& envio, EmisorCotra& e);
// Takes the same input as the hand-off above, with a destination path in place of a program.
void trabajo_exportar_conciliada(const EntradaConciliada& entrada, const std::filesystem::path& ruta, EmisorCotra& e);
void trabajo_exportar_diferencias(const cotra::ResultadoComparacion& resultado, bool solo_diferencias,
                                  const std::filesystem::path& ruta, EmisorCotra& e);
void trabajo_exportar_html(const cotra::ProyectoVctr& proyecto, const cotra::ResultadoComparacion& resultado,
                           const std::filesystem::path& ruta, const std::string& texto_exito, EmisorCotra& e);

// Writes a table as the main table of the bridge document and starts the program with it.
// The error text, or none.
std::optional<std::string> entregar_por_puente(const tabro::TablaDatos& tabla, const EntradaEnvio& envio,
                                               std::string_view texto_escritura, std::string_view texto_inicio,
                                               EmisorCotra& e);

}  // namespace cotra_ui
