// The figures of the active page recomputed off the frame: the rows the page's slicers let
// through and each widget's result. A small page is computed in the frame; a large one on a
// worker of its own outside the job slot, where the newest request wins and the cards show
// "Calculando..." meanwhile (a job slot of its own beside the window's). Every result is kept by widget with the widget's settings and
// the version of the rows it was computed over, so an edit that changes neither costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_servicios/ranura_trabajo.hpp"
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
    // One poll of the frame: the newest answer to instalar(RespuestaRecalculo&&) once it
    // has come (older ones are dropped); a worker of the newest request that ended without
    // one gives sin_resultado the slot's text. True when either happened.
    template <class Instalar, class SinResultado>
    bool atender(Instalar&& instalar, SinResultado&& sin_resultado) {
        return atender_pendiente(false, std::forward<Instalar>(instalar), std::forward<SinResultado>(sin_resultado));
    }
    // The same, blocking until the running request ends (benchmarks and tests).
    template <class Instalar, class SinResultado>
    bool esperar(Instalar&& instalar, SinResultado&& sin_resultado) {
        return atender_pendiente(true, std::forward<Instalar>(instalar), std::forward<SinResultado>(sin_resultado));
    }
    bool ocupado() const { return static_cast<bool>(pendiente_); }
    // A new generation: any answer now running is outdated.
    std::uint64_t nueva_generacion() { return ++generacion_; }
    std::uint64_t generacion() const { return generacion_; }

private:
    template <class Instalar, class SinResultado>
    bool atender_pendiente(bool esperando, Instalar&& instalar, SinResultado&& sin_resultado) {
        bool hecho = false;
        const auto respuesta = [&](RespuestaRecalculo r) {
            if (r.generacion != generacion_) return;
            hecho = true;
            instalar(std::move(r));
        };
        const auto sin_respuesta = [&](std::string_view aviso) {
            if (generacion_pendiente_ != generacion_) return;
            hecho = true;
            sin_resultado(aviso);
        };
        (void)(esperando ? pendiente_.esperar(respuesta, sin_respuesta) : pendiente_.atender(respuesta, sin_respuesta));
        return hecho;
    }

    std::map<std::string, Memo> memo_;
    std::uint64_t generacion_ = 0;
    std::uint64_t generacion_pendiente_ = 0;
    velto::RanuraTrabajo<RespuestaRecalculo> pendiente_;
};

}  // namespace vanta_ui
