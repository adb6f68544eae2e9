// A `.vtbr` project opened by a program that works on its main table.
#include "velto_ui_common/apertura_proyecto.hpp"

#include <utility>

namespace velto {

// Spreads a project just read over the program's state, which destino gives access to, and returns
// its main table apart from the rest. The data path ends up empty when the project names no
// source, and the workbook sheets are forgotten.
std::optional<tabro::TablaDatos> instalar_proyecto_abierto(const DestinoProyecto& destino,
                                                           const std::filesystem::path& ruta,
                                                           tabro::ProyectoVtbr leido) {
    destino.ruta_proyecto = ruta;
    destino.ruta_datos.reset();
    if (leido.ruta_datos_origen) destino.ruta_datos = std::filesystem::path(*leido.ruta_datos_origen);
    destino.tablas_enlazadas = leido.tablas_enlazadas;
    destino.hojas_libro.clear();
    destino.hoja_actual.reset();
    // Moving from an optional leaves it engaged, so the reset is what makes the stored project
    // hold no table.
    std::optional<tabro::TablaDatos> principal = std::move(leido.tabla);
    leido.tabla.reset();
    destino.proyecto = std::move(leido);
    return principal;
}

}  // namespace velto
