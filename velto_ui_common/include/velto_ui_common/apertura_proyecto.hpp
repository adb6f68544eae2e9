// What a program that works on one table takes from a `.vtbr` project it opens: the
// project's file and the data file it was loaded from, its linked tables, the project kept
// for its other settings, and the main table, which the program installs its own way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tabro_core/proyecto.hpp"

namespace velto {

// The parts of a program's state an opened project fills.
struct DestinoProyecto {
    std::optional<std::filesystem::path>& ruta_proyecto;
    std::optional<std::filesystem::path>& ruta_datos;
    std::vector<tabro::TablaEnlazada>& tablas_enlazadas;
    // A workbook's sheets, which an opened project leaves behind.
    std::vector<std::string>& hojas_libro;
    std::optional<std::string>& hoja_actual;
    std::optional<tabro::ProyectoVtbr>& proyecto;
};

// Fills `destino` from the project read from `ruta`, but its main table, which comes back
// (none when the project holds no table).
std::optional<tabro::TablaDatos> instalar_proyecto_abierto(const DestinoProyecto& destino,
                                                           const std::filesystem::path& ruta,
                                                           tabro::ProyectoVtbr leido);

}  // namespace velto
