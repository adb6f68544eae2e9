// The page's rows and widget results, computed in the frame or on a worker, and the memo
// that keeps each widget's result while neither its settings nor its rows change.
#include "vanta_ui/recalculo.hpp"

#include <algorithm>
#include <string_view>

#include "tabro_core/paralelo.hpp"

namespace vanta_ui {

RespuestaRecalculo calcular_recalculo(PeticionRecalculo peticion, const tabro::TablaDatos& tabla) {
    RespuestaRecalculo r;
    r.generacion = peticion.generacion;
    r.version_filas = peticion.version_filas;
    vanta::CacheColumnas cache;
    cache.usar_version(peticion.version_filas);
    std::span<const std::size_t> filas = peticion.filas;
    if (peticion.slicers) {
        r.filas = vanta::filtrar_filas_por_slicers(tabla, *peticion.slicers, &cache);
        filas = *r.filas;
    }
    const std::vector<vanta::WidgetDashboard>& widgets = peticion.widgets;
    r.resultados.resize(widgets.size());
    // A large page's cards side by side, each thread with a column cache of its own (the
    // cache serves one thread at a time); a small one in this thread with the filter's cache.
    const std::size_t piezas = cabe_en_el_cuadro(filas.size(), widgets.size())
                                   ? 1
                                   : std::min<std::size_t>(tabro::nucleos_disponibles(), widgets.size());
    // Bytes, not a vector<bool>: threads write neighbouring entries.
    std::vector<std::uint8_t> hechos(widgets.size(), 0);
    if (piezas > 1) {
        (void)tabro::en_paralelo(piezas, [&](std::size_t pieza) {
            vanta::CacheColumnas propia;
            propia.usar_version(peticion.version_filas);
            for (std::size_t i = pieza; i < widgets.size(); i += piezas) {
                r.resultados[i] =
                    vanta::calcular_datos_widget(widgets[i].tipo, tabla, filas, peticion.enlazadas, &propia);
                hechos[i] = 1;
            }
        });
    }
    // Whatever a piece that failed left undone.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (hechos[i] == 0) {
            r.resultados[i] = vanta::calcular_datos_widget(widgets[i].tipo, tabla, filas, peticion.enlazadas, &cache);
        }
    }
    r.widgets = std::move(peticion.widgets);
    return r;
}

const vanta::DatosWidget* Recalculo::memo(const vanta::WidgetDashboard& widget, std::uint64_t version_filas) const {
    auto it = memo_.find(widget.id);
    if (it == memo_.end() || it->second.version_filas != version_filas || !(it->second.tipo == widget.tipo)) {
        return nullptr;
    }
    return &it->second.datos;
}

void Recalculo::recordar(const vanta::WidgetDashboard& widget, std::uint64_t version_filas,
                         const vanta::DatosWidget& datos) {
    memo_.insert_or_assign(widget.id, Memo{widget.tipo, version_filas, datos});
}

void Recalculo::conservar_solo(std::span<const vanta::WidgetDashboard> widgets) {
    // Sorted ids: a page of tens of thousands of cards is checked in n log n, not n².
    std::vector<std::string_view> ids;
    ids.reserve(widgets.size());
    for (const vanta::WidgetDashboard& w : widgets) ids.emplace_back(w.id);
    std::ranges::sort(ids);
    std::erase_if(memo_, [&](const auto& par) { return !std::ranges::binary_search(ids, std::string_view(par.first)); });
}

void Recalculo::iniciar(PeticionRecalculo peticion, tabro::TablaDatos tabla) {
    // The newest request wins: an outdated run is not waited for here, it only finishes
    // into a channel nobody reads (its worker joined by the process at exit).
    generacion_pendiente_ = peticion.generacion;
    pendiente_.reemplazar(
        [p = std::move(peticion), t = std::move(tabla)](velto::EmisorTrabajo<RespuestaRecalculo>& e) mutable {
            velto::enviar_fin(e, calcular_recalculo(std::move(p), t));
        });
}

}  // namespace vanta_ui
