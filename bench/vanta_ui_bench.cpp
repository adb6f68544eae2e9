// The dashboard's card bodies in the headless toolkit context: a frame of a page of 12 cards
// (5,000-point trend and scatter, a 30 x 20 heat matrix, a 100-row pivot, bars, Pareto,
// doughnut, time line, histogram and segmented bars), CPU time (bound 4 ms).
#include <benchmark/benchmark.h>

#if __has_include("vanta_ui/cuerpos.hpp")

#include <cmath>
#include <string>
#include <vector>

#include "vanta_ui/cuerpos.hpp"
#include "velto_ui_common/arnes.hpp"

namespace {

using D = vanta::DatosWidget;

// Each card's data is built in its own local, several filled together in one loop, and copied into
// the vector at the end in the order the page shows them.
std::vector<D> pagina_de_12() {
    std::vector<D> v;
    D::LineaTendencia t{{}, {}, "Venta", "Costo", 5000, 0, 0};
    D::Dispersion s{0.91, {}, "Venta", "Costo", 5000};
    for (int i = 0; i < 5000; ++i) {
        const double x = i, y = std::sin(i * 0.01) * 1000.0 + i * 0.5;
        t.puntos.emplace_back(x, y);
        if (i % 10 == 0) t.media_movil.emplace_back(x, y * 0.9);
        // The x positions jump about instead of rising: 37 and 5000 share no factor, so the 5,000
        // points take each whole x from 0 to 4999 once. For i = 136, 5032 wraps to 32.
        s.puntos.emplace_back(std::fmod(i * 37.0, 5000.0), y);
    }
    D::MatrizCruce m{"Ruta", "Mes", {}, {}, "Suma", 0, 0, true};
    for (int c = 0; c < 20; ++c) m.columnas.push_back("Columna " + std::to_string(c));
    for (int f = 0; f < 30; ++f) {
        vanta::FilaMatriz fila{"Fila " + std::to_string(f), {}, std::nullopt, std::nullopt, 0};
        for (int c = 0; c < 20; ++c) fila.valores.push_back((f * 20 + c) * 13.0);
        // Values rise along the row, so the last cell is its maximum and the first its minimum;
        // both are read only after the row is filled.
        fila.maximo = std::pair<std::string, double>{"Columna 19", fila.valores.back()};
        fila.minimo = std::pair<std::string, double>{"Columna 0", fila.valores.front()};
        m.filas.push_back(std::move(fila));
    }
    // The last cell, row 29 and column 19, holds (29 * 20 + 19) * 13, the largest in the matrix.
    m.maximo = 599 * 13.0;
    D::TablaPivot p{"Producto", "Suma de Venta", {}, 0};
    for (int f = 0; f < 100; ++f) {
        p.filas.push_back({"Producto " + std::to_string(f), static_cast<std::uint64_t>(f * 3), f * 101.5});
        p.total += f * 101.5;
    }
    D::BarrasCategoria b{std::nullopt, {}, "Suma de Venta", 0, 0, true, false, true};
    D::Pareto pa{{}, 0, 0};
    D::DonaComposicion dona{{}, 0};
    D::LineaTiempo tiempo{{}, "Venta", 0, 0, true, false, vanta::GranularidadTiempo::Mes};
    D::Histograma h{{}, "Venta", 1000, 50, 48, 12, true};
    D::BarrasSegmentadas seg{{}, {}, "Suma", 0, true};
    double acumulado = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string e = "Categoría " + std::to_string(i);
        b.filas.push_back({e, 100.0 * (12 - i), 5, 8.0});
        // The share is added before the row is stored, so each row's running total includes
        // itself: 8, 16, up to 96. The flag is true through i = 8 (72) and false from i = 9 (80).
        acumulado = std::min(acumulado + 8.0, 100.0);
        pa.filas.push_back({e, 100.0 * (12 - i), 8.0, acumulado, acumulado < 80});
        if (i < 6) dona.segmentos.push_back({e, 10.0 + i, 16.0, vanta::kPaletaSeries[i]});
        tiempo.puntos.push_back({"2026-" + std::to_string(i + 1), 50.0 + i, 50.0 * (i + 1), 3});
        h.intervalos.push_back({e, i * 10.0, i * 10.0 + 10.0, static_cast<std::uint64_t>(i * 7 % 13), 8.0});
        seg.categorias.push_back(e);
    }
    // The sum of the six segments, 10 + 11 + ... + 15; it changes with their values or number.
    dona.total = 75;
    for (int k = 0; k < 4; ++k) {
        vanta::SerieSegmento serie{"Segmento " + std::to_string(k), {}, vanta::kPaletaSeries[k]};
        for (int i = 0; i < 12; ++i) serie.valores.push_back(10.0 + k + i);
        seg.series.push_back(std::move(serie));
    }
    // Copied once the series are complete, so the two segmented cards differ only in stacking.
    D::BarrasSegmentadas agrupadas = seg;
    agrupadas.apiladas = false;
    v = {D{t}, D{s}, D{m}, D{p}, D{b}, D{pa}, D{dona}, D{tiempo}, D{h}, D{seg}, D{agrupadas}, D{b}};
    return v;
}

void cuadro_pagina_12_tarjetas(benchmark::State& state) {
    velto::ArnesImGui arnes(ImVec2(1600.0f, 1000.0f));
    // As the window's OpenGL 3.2 renderer does: a list may hold more than 65,536 vertices.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const std::vector<D> tarjetas = pagina_de_12();
    const vanta_ui::PaletaTablero paleta =
        vanta_ui::paleta_estilo(vanta::EstiloDashboard{}, vanta_ui::PaletaTablero::para_tema(velto::TemaSuite::Oscuro))
            .paleta;
    // ImGui tells windows apart by name, so the ids must differ between cards and stay the same
    // from frame to frame.
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < tarjetas.size(); ++i) ids.push_back("w-" + std::to_string(i));
    auto pagina = [&] {
        for (std::size_t i = 0; i < tarjetas.size(); ++i) {
            // Four cards to a row: card 5 lands at (400, 330). Position and size apply to the next
            // Begin, so they come before it.
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(i % 4) * 400.0f, static_cast<float>(i / 4) * 330.0f));
            ImGui::SetNextWindowSize(ImVec2(390.0f, 320.0f));
            ImGui::Begin(ids[i].c_str(), nullptr, ImGuiWindowFlags_NoDecoration);
            vanta_ui::cuerpo_widget(tarjetas[i], ids[i], velto::kAzulSuite, paleta);
            ImGui::End();
        }
    };
    // The pointer over the trend, so its nearest-point search runs too.
    arnes.mover_raton(ImVec2(200.0f, 160.0f));
    // Untimed frames first, since ImGui creates the windows on the first one and finds the hovered
    // window from earlier layout.
    for (int i = 0; i < 3; ++i) arnes.cuadro(pagina);
    for (auto _ : state) arnes.cuadro(pagina);
}
BENCHMARK(cuadro_pagina_12_tarjetas)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

// Outside the #if, so the program still has a main when the header is absent.
BENCHMARK_MAIN();
