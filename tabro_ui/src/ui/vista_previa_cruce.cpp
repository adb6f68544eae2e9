// The grid of a join result's preview: the row number, then the first 50 rows of the
// result as they display by their column's type, every column of the result (the
// virtualised grid draws only the columns in view, so a result of hundreds of columns
// costs what the visible ones cost).
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"
#include "velto_ui_common/grid.hpp"

namespace tabro_ui {

namespace {

constexpr float kAltoMaximo = 190.0f;
constexpr float kAnchoColumnaMinimo = 80.0f;
constexpr float kAnchoColumnaMaximo = 260.0f;
constexpr float kTamFuente = 13.0f;

bool sigue_valida(const VistaPreviaGuardada& g, const TablaDatos& tabla, std::size_t filas) {
    if (g.filas_totales != tabla.filas.size() || g.celdas.size() != filas || g.encabezados != tabla.encabezados ||
        g.simbolo_moneda != tabla.simbolo_moneda) {
        return false;
    }
    for (std::size_t c = 0; c < g.tipos.size(); ++c) {
        if (g.tipos[c] != tabla.tipo_columna(c)) return false;
    }
    for (std::size_t i = 0; i < filas; ++i) {
        const auto& fila = tabla.filas[i];
        const std::vector<tabro::ValorCelda>& guardada = g.celdas[i];
        if (fila.size() != guardada.size()) return false;
        for (std::size_t j = 0; j < guardada.size(); ++j) {
            if (!(fila[j] == guardada[j])) return false;
        }
    }
    return true;
}

}  // namespace

const VistaPreviaConAnchos& vista_previa_cruce_con_anchos(VistaPreviaGuardada& g, const TablaDatos& tabla) {
    const std::size_t filas = std::min(tabla.filas.size(), kMaxFilasVistaPreviaCruce);
    if (sigue_valida(g, tabla, filas)) return g;
    g.encabezados = tabla.encabezados;
    g.tipos.clear();
    for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) g.tipos.push_back(tabla.tipo_columna(c));
    g.simbolo_moneda = tabla.simbolo_moneda;
    g.filas_totales = tabla.filas.size();
    g.celdas.assign(filas, {});
    for (std::size_t i = 0; i < filas; ++i) {
        for (const tabro::ValorCelda& v : tabla.filas[i]) g.celdas[i].push_back(v);
    }
    g.vista = vista_previa_cruce(tabla, kMaxFilasVistaPreviaCruce);
    g.anchos = anchos_vista_previa_cruce(g.vista, kTamFuente);
    return g;
}

std::vector<float> anchos_vista_previa_cruce(const VistaPreviaCruce& v, float tam_fuente) {
    std::vector<float> anchos(v.encabezados.size(), kAnchoColumnaMinimo);
    for (std::size_t c = 0; c < v.encabezados.size(); ++c) {
        float w = velto::medir_texto(v.encabezados[c], tam_fuente, velto::EstiloFuente::Negrita).x;
        for (const FilaVistaPrevia& f : v.filas) {
            if (c < f.celdas.size()) w = std::max(w, velto::medir_texto(f.celdas[c], tam_fuente).x);
        }
        anchos[c] = std::clamp(w + 14.0f, kAnchoColumnaMinimo, kAnchoColumnaMaximo);
    }
    return anchos;
}

std::size_t mostrar_vista_previa_cruce(AppHoja& app, const TablaDatos& tabla, const velto::PaletaSuite& paleta,
                                       float ancho) {
    const VistaPreviaConAnchos& guardada = vista_previa_cruce_con_anchos(app.cruces.vista_previa_guardada, tabla);
    const VistaPreviaCruce& v = guardada.vista;
    const std::vector<float>& anchos = guardada.anchos;
    velto::ModeloGrid m;
    m.filas = v.filas.size();
    m.columnas = v.encabezados.size();
    m.anchos = anchos;
    m.ancho_numeros = 44.0f;
    m.texto_celda = [&v](std::size_t f, std::size_t c, std::string& texto) { texto = v.filas[f].celdas[c]; };
    m.texto_encabezado = [&v](std::size_t c, std::string& texto) { texto = v.encabezados[c]; };
    // As high as its rows need (header, rows and the scroll bar's band), at most 190.
    const float alto = std::min(kAltoMaximo, m.alto_encabezado + static_cast<float>(m.filas) * m.alto_fila + 16.0f);
    // Rows of an earlier, longer result may leave the grid scrolled past the end.
    if (app.cruces.estado_vista_previa_cruce.primera_fila >= std::max<std::size_t>(m.filas, 1)) {
        app.cruces.estado_vista_previa_cruce.primera_fila = 0;
    }
    const ImVec2 origen = ImGui::GetCursorScreenPos();
    velto::grid_virtual("##vista_previa_cruce", m, app.cruces.estado_vista_previa_cruce, paleta, ImVec2(ancho, alto));
    // The corner over the row numbers names them.
    velto::dibujar_texto(ImGui::GetWindowDrawList(), ImVec2(origen.x + 6.0f, origen.y + 6.0f), "#", 12.5f,
                         velto::EstiloFuente::Negrita, paleta.texto);
    return v.filas.size();
}

}  // namespace tabro_ui
