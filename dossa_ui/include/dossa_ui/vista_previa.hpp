// The report preview: the compiled report as one long sheet of paper. Its geometry and
// colours are free functions of the sizes and the compiled report, checked without drawing.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "dossa_ui/app.hpp"
#include "dossa_ui/solicitudes.hpp"
#include "velto_dossa_core/compilador.hpp"
#include "velto_ui_common/parrafo_rico.hpp"

namespace dossa_ui {

struct ColoresHoja {
    velto::ColorRgba papel;
    velto::ColorRgba contorno;
    velto::ColorRgba tinta;
    velto::ColorRgba texto_secundario;
    velto::ColorRgba fondo_suave;
    velto::ColorRgba acento;
    friend bool operator==(const ColoresHoja&, const ColoresHoja&) = default;
};
ColoresHoja colores_hoja(const dossa::ReporteCompilado& reporte);

// 1040 points for a landscape page, else 790.
float ancho_pagina(dossa::OrientacionReporte orientacion);

struct GeometriaHoja {
    float ancho = 0.0f;      // the sheet's width
    float izquierda = 0.0f;  // the space left of it, a multiple of 1/32
    friend bool operator==(const GeometriaHoja&, const GeometriaHoja&) = default;
};
// The sheet in `disponible` points: as wide as the page, but never over the room (less 16)
// and never under 300, centred in that room.
GeometriaHoja geometria_hoja(float disponible, dossa::OrientacionReporte orientacion);
// The width W the sheet's content takes.
float ancho_contenido_hoja(float ancho_hoja);

// KPI cards: how many go in each row (at most 4, all rows as wide as the first), and the
// width of one card in content width W.
std::vector<std::size_t> filas_tarjetas_kpi(std::size_t kpis);
float ancho_tarjeta_kpi(float ancho_contenido, std::size_t kpis);
// The size of a card's value: 21 points, or the largest smaller size of the bold face at
// which it fits the card's inner width, rather than breaking it over lines.
float tamano_valor_kpi(std::string_view valor, float ancho_tarjeta);
// Signatures: columns of up to three, and one column's width.
float ancho_columna_firmas(float ancho_contenido, std::size_t firmantes);

// Grouped tables: the largest absolute value (at least 1e-9), the divisor of the shares
// (the total, 1 when it is about 0), and a bar's width on its 105-point track.
double maximo_barras(std::span<const dossa::FilaAgrupada> filas);
double divisor_porcentaje(double total);
float ancho_barra(double valor, double maximo);

// The runs of a rendered paragraph at base size s, default colour c and accent a.
std::vector<velto::TramoRico> tramos_parrafo(std::span<const dossa::FragmentoTexto> fragmentos, float s,
                                             velto::ColorRgba c, velto::ColorRgba a);

// Draws the preview of `reporte_compilado` into the region and returns the sheet menu's
// choice; nothing without a compiled report. `vista` keeps the wide tables' scroll.
SolicitudesVistaPrevia panel_vista_previa(const AppReportes& app, EstadoVistaPrevia& vista, const PaletaDiseno& paleta);

// A table of this many columns or fewer is drawn as a table on the sheet; a wider one goes
// to the grid, which takes any number of columns.
bool tabla_cabe_en_hoja(std::size_t columnas);

}  // namespace dossa_ui
