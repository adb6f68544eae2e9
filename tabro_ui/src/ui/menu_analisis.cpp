// The statistics tab's "Personalizar análisis" menu: which blocks of the analysis show.
#include <imgui.h>

#include "ui/vistas.hpp"

namespace tabro_ui {

namespace {

// Names the chart component the statistics tab draws with (velto_ui_common/graficos.hpp).
constexpr const char* kGrafica = "Gráfica interactiva (Velto Gráficos)";

struct Bloque {
    const char* texto;
    bool tabro::ConfigAnalisis::*campo;
};

}  // namespace

void mostrar_menu_bloques_analisis(tabro::ConfigAnalisis& config, bool& cambiado, const velto::PaletaSuite& paleta) {
    const Bloque bloques[] = {
        {"Tarjetas KPI generales", &tabro::ConfigAnalisis::mostrar_kpis},
        {"Análisis específico por tipo", &tabro::ConfigAnalisis::mostrar_metricas_tipo},
        {"Cuartiles Q1 / Mediana / Q3", &tabro::ConfigAnalisis::mostrar_percentiles},
        {"Composición de tipos", &tabro::ConfigAnalisis::mostrar_composicion},
        {kGrafica, &tabro::ConfigAnalisis::mostrar_grafica},
        {"Top 5 valores frecuentes", &tabro::ConfigAnalisis::mostrar_top_frecuentes},
        {"Métricas personalizadas (Fórmulas)", &tabro::ConfigAnalisis::mostrar_metricas_formula},
    };
    etiqueta_fuerte("Bloques visibles", paleta);
    for (const Bloque& b : bloques) {
        if (ImGui::Checkbox(b.texto, &(config.*b.campo))) cambiado = true;
    }
}

}  // namespace tabro_ui
