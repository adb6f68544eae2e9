// One scheduled task run from start to finish without anyone watching: the input table,
// the flow, its run, and the output (a workbook, or a report with its backup copy and
// e-mail draft), every file replaced atomically. The outcome goes into the task's last-run
// fields; saving the catalogue is the caller's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "velto_rivel_core/modelo.hpp"
#include "velto_rivel_core/tareas.hpp"

namespace rivel {

struct ResultadoEjecucionTarea {
    std::uint64_t duracion_ms = 0;
    // The start, "2025-03-14 08:30:05 UTC".
    std::string fecha_hora;
    // Paths the report's output action wrote (backup copies) and its warnings.
    std::vector<std::string> archivos_respaldo;
    std::vector<std::string> avisos;
    // The outcome line, also stored in the task's `ultimo_resultado`.
    std::string mensaje;
    std::optional<std::string> archivo_generado;
    std::optional<std::string> borrador_eml;
    std::uint64_t filas_entrada = 0;
    std::uint64_t filas_salida = 0;
    bool exito = false;

    friend bool operator==(const ResultadoEjecucionTarea&, const ResultadoEjecucionTarea&) = default;
};

// The wall clock whose reading names the run and its files, in UTC.
using RelojUtc = std::function<std::chrono::system_clock::time_point()>;
inline std::chrono::system_clock::time_point reloj_del_sistema() { return std::chrono::system_clock::now(); }

// The texts of a run's failures, each followed by the detail.
inline constexpr std::string_view kTareaErrorEntrada = "Error al cargar datos de entrada: ";
inline constexpr std::string_view kTareaProyectoSinTabla = "El proyecto .vtbr no contiene una tabla activa.";
inline constexpr std::string_view kTareaSinEntrada = "Configura un archivo de datos origen o carga una tabla en el flujo.";
inline constexpr std::string_view kTareaErrorFlujo = "No se pudo cargar el flujo .vrvl: ";
inline constexpr std::string_view kTareaFalloFlujo = "Fallo en Velto Rivel: ";
inline constexpr std::string_view kTareaErrorCarpeta = "No se pudo crear carpeta de salida: ";
inline constexpr std::string_view kTareaErrorPlantilla = "Error al abrir plantilla .vdss: ";
inline constexpr std::string_view kTareaErrorReporte = "Error al compilar reporte de salida: ";
inline constexpr std::string_view kTareaErrorExcel = "Error al exportar Excel de salida: ";

// The folder of the outputs of a task with no output folder, inside the private per-user
// temporary folder.
inline constexpr std::string_view kCarpetaReportesTareas = "VudivVelto_Reportes";
// The organisation every task report names.
inline constexpr std::string_view kOrganizacionReportesTareas = "Vudiv Velto S.A. de C.V.";

// Runs the task. `tabla` and `flujo` stand in for an input path and a flow path the task
// does not have (the window passes its own; the scheduled start passes neither). Never
// fails otherwise than through the result's `exito` and `mensaje`.
ResultadoEjecucionTarea ejecutar_tarea_programada(TareaProgramadaRivel& tarea, const tabro::TablaDatos* tabla,
                                                  const FlujoVrvl* flujo, const RelojUtc& reloj = reloj_del_sistema);

}  // namespace rivel
