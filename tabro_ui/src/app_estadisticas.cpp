// What the statistics panel asked for, carried out after the panel; with it the number
// format of the statistics cards, the charts' hover texts and the order of the analysis
// blocks.
#include "tabro_ui/app.hpp"
#include "velto_servicios/modulos.hpp"

#include <cmath>

#include "tabro_core/celda.hpp"
#include "tabro_core/numeros.hpp"

namespace tabro_ui {

// Picks the first column when the statistics tab is active and none is selected. An existing
// selection is kept, and a table without columns is left alone.
void AppHoja::elegir_columna_estadisticas() {
    if (pestana_activa != tabro::PestanaActiva::EstadisticasYGraficas || seleccion.columna_seleccionada || !tabla_activa ||
        tabla_activa->columnas() == 0)
        return;
    seleccion.columna_seleccionada = 0;
    mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[0] + "'";
    // The flags have to be set before actualizar_vistas_derivadas, so that it finds the chart, the
    // visible rows and the profile marked for the new column.
    grafica_sucia = true;
    filas_visibles_sucias = true;
    perfil_sucio = true;
    actualizar_vistas_derivadas();
}

// Carries out the requests in a fixed order, with the hand-off last, so the session sent already
// holds the other changes. If marcar_cambios was set, enviar_a_programa_suite sees unsaved changes
// and sends a project built in memory instead of the older file.
void AppHoja::aplicar_solicitudes_estadisticas(SolicitudesEstadisticas s) {
    if (s.marcar_cambios) documento.cambios_sin_guardar = true;
    if (s.tipo_columna) cambiar_tipo_columna(s.tipo_columna->first, s.tipo_columna->second);
    if (s.opcion_estadisticas) opcion_estadisticas = *s.opcion_estadisticas;
    if (s.columna_eje_x) {
        // Choosing the same axis again does not mark the chart for rebuilding.
        if (*s.columna_eje_x != columna_eje_x) {
            columna_eje_x = *s.columna_eje_x;
            grafica_sucia = true;
        }
        actualizar_vistas_derivadas();
    }
    if (s.seleccionar_columna) {
        const std::size_t k = *s.seleccionar_columna;
        seleccion.columna_seleccionada = k;
        if (tabla_activa && k < tabla_activa->columnas())
            mensaje_estado = "Columna seleccionada: '" + tabla_activa->encabezados[k] + "'";
        grafica_sucia = true;
        filas_visibles_sucias = true;
        perfil_sucio = true;
        actualizar_vistas_derivadas();
    }
    if (s.quitar_metrica) eliminar_metrica_personalizada(*s.quitar_metrica);
    if (s.agregar_metrica) agregar_metrica_personalizada();
    if (s.enviar_a_vanta) enviar_a_programa_suite(velto::TipoModuloSuite::Vanta);
}

// Formats with two decimals according to the column type. Percentages are not scaled: 12.5 is
// shown as 12.5 percent, not as 1250.
std::string formatear_numero_estadistica(tabro::TipoColumna tipo, std::string_view simbolo_moneda, double valor) {
    switch (tipo) {
        case tabro::TipoColumna::Moneda: {
            // The sign goes in front of the symbol, -0 included.
            std::string r = std::signbit(valor) ? "-" : "";
            r += simbolo_moneda;
            // The absolute value is used because the sign is already written; -5 with the symbol
            // "$" starts with "-$" and has no second minus.
            r += tabro::formatear_numero_miles(std::fabs(valor), 2);
            return r;
        }
        case tabro::TipoColumna::Porcentaje: return tabro::numero_fijo(valor, 2) + "%";
        default: return tabro::numero_fijo(valor, 2);
    }
}

// Only the second value of the point, the bar's height, is shown, without decimals; the range text
// comes from the name.
std::string etiqueta_histograma(std::string_view nombre, std::pair<double, double> punto) {
    return "Rango: " + std::string(nombre) + "\nFrecuencia: " + tabro::numero_fijo(punto.second, 0);
}

std::string etiqueta_frecuencias(std::string_view nombre, std::pair<double, double> punto) {
    return std::string(nombre) + "\nFrecuencia: " + tabro::numero_fijo(punto.second, 0);
}

// Returns the enabled blocks in the order of the array, so moving an entry there moves its block
// in the result. With only the first and fourth switches on, the result is Kpis, then Grafica.
std::vector<BloqueAnalisis> bloques_analisis_visibles(const tabro::ConfigAnalisis& config) {
    // The quartile switch has no block of its own: the analysis by type shows them.
    const std::pair<bool, BloqueAnalisis> kBloques[] = {
        {config.mostrar_kpis, BloqueAnalisis::Kpis},
        {config.mostrar_metricas_tipo, BloqueAnalisis::MetricasTipo},
        {config.mostrar_composicion, BloqueAnalisis::Composicion},
        {config.mostrar_grafica, BloqueAnalisis::Grafica},
        {config.mostrar_top_frecuentes, BloqueAnalisis::TopFrecuentes},
        {config.mostrar_metricas_formula, BloqueAnalisis::MetricasFormula},
    };
    std::vector<BloqueAnalisis> r;
    for (const auto& [visible, bloque] : kBloques)
        if (visible) r.push_back(bloque);
    return r;
}

}  // namespace tabro_ui
