// Test surroundings of the editing surfaces: a designer state over a fresh configuration
// folder with fake dialogs, a small sales table, and a template built from given sections.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dossa_ui/app.hpp"
#include "velto_ui_common/arnes.hpp"
#include "entorno_programa.hpp"

namespace dossa_ui::prueba {

namespace sec = dossa::seccion;

// Region (text), Sucursal (text), Ingreso (currency), Unidades (automatic): four rows.
inline tabro::TablaDatos tabla_ventas() {
    tabro::TablaDatos t;
    t.nombre_archivo = "ventas.csv";
    t.encabezados = {"Region", "Sucursal", "Ingreso", "Unidades"};
    t.tipos_columnas = {tabro::TipoColumna::Texto, tabro::TipoColumna::Texto, tabro::TipoColumna::Moneda,
                        tabro::TipoColumna::Automatico};
    const char* regiones[] = {"Norte", "Sur", "Norte", "Centro"};
    for (int i = 0; i < 4; ++i)
        t.filas.push_back(tabro::Fila{tabro::ValorCelda::texto(regiones[i]), tabro::ValorCelda::texto("S"),
                                      tabro::ValorCelda::numero(100.0 * (i + 1)), tabro::ValorCelda::numero(i)});
    return t;
}

class EntornoEdicion : public velto::prueba::EntornoPrograma<AppReportes> {
protected:
    EntornoEdicion() : EntornoPrograma("dossa_ui") {}
    void SetUp() override {
        EntornoPrograma::SetUp();
        app = std::make_unique<AppReportes>(raiz / "appdata" / "config.json");
        app->dialogos = dialogos_falsos();
    }

    // The template becomes these sections, ids "sec-1" ... in order, the first selected;
    // the flags are cleared.
    void con_secciones(std::vector<dossa::SeccionReporte::Variante> secciones) {
        dossa::PlantillaVdss& p = app->plantilla;
        p.bloques.clear();
        p.siguiente_secuencia = 1;
        for (auto& s : secciones) p.bloques.push_back({p.nuevo_id_bloque(), true, {std::move(s)}});
        app->bloque_seleccionado.reset();
        if (!p.bloques.empty()) app->bloque_seleccionado = p.bloques.front().id;
        app->plantilla_modificada = false;
        app->recompilar = false;
    }

    std::vector<std::string> ids() const {
        std::vector<std::string> r;
        for (const auto& b : app->plantilla.bloques) r.push_back(b.id);
        return r;
    }
};

// The frame body inside a window covering the screen, as ArnesImGui::cuadro_en_ventana.
inline std::function<void()> en_ventana(std::function<void()> fn) {
    return [fn = std::move(fn)] { velto::en_ventana_completa(fn); };
}

// Clicks down a vertical line, one fresh try per point, until `logrado` holds after the
// click; `preparar` rebuilds the state before each try. Returns the y that worked.
inline std::optional<float> clic_en_linea(velto::ArnesImGui& arnes, float x, float y0, float y1,
                                          const std::function<void()>& preparar, const std::function<void()>& cuadro,
                                          const std::function<bool()>& logrado, float paso = 3.0f) {
    for (float y = y0; y <= y1; y += paso) {
        preparar();
        arnes.raton_fuera();
        arnes.cuadro_en_ventana(cuadro);
        arnes.cuadro_en_ventana(cuadro);
        arnes.clic(ImVec2(x, y), en_ventana(cuadro));
        if (logrado()) return y;
    }
    return std::nullopt;
}

}  // namespace dossa_ui::prueba
