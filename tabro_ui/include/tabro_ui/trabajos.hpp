// The sheet's background job: its messages, its final results and the worker bodies.
// A worker owns copies of its inputs, reads and writes files, and reports only through
// its channel; it never sees the application state.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabro_core/csv.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/trabajo.hpp"

namespace tabro_ui {

struct CsvCargado {
    std::filesystem::path ruta;
    std::variant<tabro::TablaDatos, std::string> resultado;
};

struct HojaExcelCargada {
    std::filesystem::path ruta;
    std::vector<std::string> hojas;
    std::optional<std::string> hoja;
    std::variant<tabro::TablaDatos, std::string> resultado;
};

struct ErrorLibroExcel {
    std::string texto;
};

struct ProyectoCargado {
    std::variant<tabro::ProyectoVtbr, std::string> resultado;
    std::filesystem::path ruta;
};

struct ProgramaIniciado {
    std::string nombre_programa;
    std::optional<std::string> error_inicio;
};

using ResultadoTrabajoHoja = std::variant<CsvCargado, HojaExcelCargada, ErrorLibroExcel, ProyectoCargado, ProgramaIniciado>;

struct Progreso {
    std::string texto;
    std::optional<float> fraccion;
};

struct Terminado {
    ResultadoTrabajoHoja resultado;
};

using MensajeTrabajoHoja = std::variant<Progreso, Terminado>;
using EmisorTrabajoHoja = velto::Emisor<MensajeTrabajoHoja>;

// The one job that may run: its channel and the loading overlay's state.
struct TrabajoHoja {
    velto::Receptor<MensajeTrabajoHoja> receptor;
    velto::EstadoCarga estado;
};

void trabajo_cargar_csv(const std::filesystem::path& ruta, tabro::SeparadorPorDefecto separador,
                        EmisorTrabajoHoja& emisor);
void trabajo_cargar_proyecto(const std::filesystem::path& ruta, EmisorTrabajoHoja& emisor);
void trabajo_cargar_libro(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                          EmisorTrabajoHoja& emisor);

// Inputs of the hand-off: the session to write as the bridge document, or a saved
// project passed unchanged; the program folder is where the launcher looks first.
struct EntradaEnvio {
    std::optional<tabro::ProyectoVtbr> proyecto_puente;
    std::string nombre_programa;
    std::string id_programa;
    std::optional<std::filesystem::path> archivo_proyecto;
    std::optional<std::filesystem::path> carpeta_programas;
};
void trabajo_enviar_a_programa(const EntradaEnvio& entrada, EmisorTrabajoHoja& emisor);

}  // namespace tabro_ui
