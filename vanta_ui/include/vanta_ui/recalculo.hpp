// The figures of the active page recomputed off the frame: the rows the page's slicers let
// through and each widget's result. A small page is computed in the frame; a large one on a
// worker of its own outside the job slot, where the newest request wins and the cards show
// "Calculando..." meanwhile. Every result is kept by widget with the widget's settings and
// the version of the rows it was computed over, so an edit that changes neither costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_vanta_core/modelo.hpp"
#include "velto_vanta_core/motor.hpp"

namespace vanta_ui {

inline constexpr std::string_view kCalculando = "Calculando...";

// Above this many rows a page is computed on the worker.
inline constexpr std::size_t kFilasEnCuadro = 50'000;
// Above this many rows visited over all the page's cards, too: 50,000 cards over a few
// thousand rows hold the frame as long as one card over millions.
inline constexpr std::size_t kVisitasEnCuadro = 10 * kFilasEnCuadro;

// Whether the cards asked for are computed in the frame rather than on the worker.
constexpr bool cabe_en_el_cuadro(std::size_t filas, std::size_t widgets) {
    return filas <= kFilasEnCuadro && (widgets == 0 || filas <= kVisitasEnCuadro / widgets);
}

struct PeticionRecalculo {
    std::uint64_t generacion = 0;
    std::uint64_t version_filas = 0;
    // The slicers to filter by; none: `filas` are the rows already active.
    std::optional<std::vector<vanta::SlicerDashboard>> slicers;
    std::vector<std::size_t> filas;
    std::vector<vanta::WidgetDashboard> widgets;
    std::vector<tabro::TablaEnlazada> enlazadas;
};

struct RespuestaRecalculo {
    std::uint64_t generacion = 0;
    std::uint64_t version_filas = 0;
    std::optional<std::vector<std::size_t>> filas;
    // The widgets asked for and, in the same order, their results.
    std::vector<vanta::WidgetDashboard> widgets;
    std::vector<vanta::DatosWidget> resultados;
};

// The work itself, the same in the frame and on the worker.
RespuestaRecalculo calcular_recalculo(PeticionRecalculo peticion, const tabro::TablaDatos& tabla);

class Recalculo {
public:
    struct Memo {
        vanta::TipoWidget tipo;
        std::uint64_t version_filas = 0;
        vanta::DatosWidget datos;
    };

    // The memo's result for a widget over the rows of this version, when it has one.
    const vanta::DatosWidget* memo(const vanta::WidgetDashboard& widget, std::uint64_t version_filas) const;
    void recordar(const vanta::WidgetDashboard& widget, std::uint64_t version_filas, const vanta::DatosWidget& datos);
    // Forgets the memo of widgets no longer on the page.
    void conservar_solo(std::span<const vanta::WidgetDashboard> widgets);

    // Starts the request on a worker; an earlier one still running is left to finish and
    // its answer dropped.
    void iniciar(PeticionRecalculo peticion, tabro::TablaDatos tabla);
    // The newest answer once it has come; older ones are dropped.
    std::optional<RespuestaRecalculo> tomar();
    bool ocupado() const { return pendiente_.has_value(); }
    // A new generation: any answer now running is outdated.
    std::uint64_t nueva_generacion() { return ++generacion_; }
    std::uint64_t generacion() const { return generacion_; }
    // Blocks until the running request answers (benchmarks and tests).
    std::optional<RespuestaRecalculo> esperar();

private:
    std::map<std::string, Memo> memo_;
    std::uint64_t generacion_ = 0;
    std::optional<velto::Receptor<RespuestaRecalculo>> pendiente_;
};

}  // namespace vanta_ui
