// A dashboard as one self-contained offline HTML page: inline style sheet, no script, no
// external reference; charts are inline SVG and tables HTML tables. Every text from the
// document or the data is escaped (after any shortening); colours come only from the
// theme tables, the accent enumeration and colour byte triples; numbers are written
// without locale and never as "nan" or "inf".
#pragma once

#include "velto_vanta_core/modelo.hpp"
#include "velto_vanta_core/motor.hpp"

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vanta {

// The whole page of the dashboard over the loaded table (before the data plan).
std::string exportar_dashboard_html(const DashboardVanta& dashboard, const tabro::TablaDatos& tabla,
                                    std::span<const tabro::TablaEnlazada> enlazadas);

// The page written in one atomic replacement of the file.
std::expected<void, tabro::ErrorTabla> guardar_dashboard_html(const std::filesystem::path& ruta,
                                                              const DashboardVanta& dashboard,
                                                              const tabro::TablaDatos& tabla,
                                                              std::span<const tabro::TablaEnlazada> enlazadas);

// The chip text of one slicer; none when it is inactive or does not filter.
std::optional<std::string> etiqueta_chip_slicer(const SlicerDashboard& slicer);
std::vector<std::string> chips_filtros_pagina(std::span<const SlicerDashboard> slicers);

// The text itself when it has at most n characters, else its first n - 3 and "...".
std::string truncar_etiqueta(std::string_view texto, std::size_t n);

// The colours a card body is drawn with.
struct ColoresCuerpo {
    ColorRgb acento;
    ColorRgb texto;
    ColorRgb tenue;
    ColorRgb borde;
};

// Appends the body of a card: a KPI value, an SVG chart, a table, or the message.
void html_cuerpo_widget(std::string& salida, const DatosWidget& datos, const ColoresCuerpo& colores);

// Appends a line chart (the main series, a dashed second one) over the y range.
void svg_serie_lineas(std::string& salida, std::span<const Punto> principal, std::span<const Punto> secundaria,
                      double y_min, double y_max, std::string_view leyenda_x, std::string_view leyenda_y,
                      const ColoresCuerpo& colores);

}  // namespace vanta
