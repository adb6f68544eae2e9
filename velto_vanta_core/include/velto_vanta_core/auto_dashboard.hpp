// Whole dashboards built from a table in one step: the column classifier, the roles the
// auto-dashboard wizard starts from, the standard executive dashboard and the dashboard of
// one analysis approach. Nothing here computes figures: the cards do that later.
#pragma once

#include "velto_vanta_core/modelo.hpp"

#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vanta {

struct ClasificacionColumnas {
    std::vector<std::size_t> numericas;   // measures, then the other numeric columns
    std::vector<std::size_t> categoricas;  // by closeness of their distinct count to 8
    std::vector<std::size_t> fechas;       // declared Fecha
    friend bool operator==(const ClasificacionColumnas&, const ClasificacionColumnas&) = default;
};

ClasificacionColumnas clasificar_columnas(const tabro::TablaDatos& tabla);

// The first header that contains a keyword, keyword order first, then column order.
std::optional<std::string> columna_por_palabras(const tabro::TablaDatos& tabla, std::span<const std::size_t> numericas,
                                                std::span<const std::string_view> palabras, bool solo_numericas);

enum class EnfoqueAutoDashboard : std::uint8_t {
    AnalisisGeneral,
    VentasYRutas,
    LogisticaYDistribucion,
    RentabilidadYMargenes,
    InventarioYBajaRotacion,
    MarketingYClientes,
};
inline constexpr std::size_t kNumEnfoques = 6;
// "Análisis General", "Ventas y Rutas Comerciales", ...
std::string_view etiqueta_enfoque(EnfoqueAutoDashboard e);

struct RolesAutoDashboard {
    EnfoqueAutoDashboard enfoque = EnfoqueAutoDashboard::AnalisisGeneral;
    PlanDatosVanta plan_datos;
    std::optional<std::string> entidad;
    std::optional<std::string> segmento;
    std::optional<std::string> metrica;
    std::optional<std::string> costo;
    std::optional<std::string> fecha;
    bool calcular_margen = false;
    bool incluir_baja_rotacion = false;
    bool incluir_histograma = true;

    // The roles guessed from the headers for an approach.
    static RolesAutoDashboard detectar(const tabro::TablaDatos& tabla, EnfoqueAutoDashboard enfoque);
    friend bool operator==(const RolesAutoDashboard&, const RolesAutoDashboard&) = default;
};

DashboardVanta generar_auto_dashboard_ejecutivo(const tabro::TablaDatos& tabla);
DashboardVanta generar_auto_dashboard_personalizado(const tabro::TablaDatos& tabla, const RolesAutoDashboard& roles);

}  // namespace vanta
