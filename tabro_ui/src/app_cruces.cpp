// Floating cross-tab windows and user metrics: creating a window with its group and value
// columns, adding and removing metrics. Their results are derived views, recomputed by
// actualizar_vistas_derivadas.
#include <utility>

#include "tabro_core/texto.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

namespace {

// A column declared with another type fails this test and can still be chosen as the value column,
// but only by the second loop of columna_valor_para, which looks at its first cell.
bool tipo_numerico(tabro::TipoColumna tipo) {
    return tipo == tabro::TipoColumna::Numero || tipo == tabro::TipoColumna::Moneda ||
           tipo == tabro::TipoColumna::Porcentaje;
}

// The first column other than the group one declared numeric; else the first other one
// whose first cell holds a number.
std::optional<std::size_t> columna_valor_para(const TablaDatos& tabla, std::size_t grupo) {
    // This loop runs to its end before any cell is read, so a declared Moneda column at index 5
    // wins over an undeclared column at index 1 that happens to hold numbers.
    for (std::size_t c = 0; c < tabla.columnas(); ++c) {
        if (c != grupo && tipo_numerico(tabla.tipo_columna(c))) return c;
    }
    for (std::size_t c = 0; c < tabla.columnas(); ++c) {
        if (c != grupo && tabla.celda(0, c).es_numero()) return c;
    }
    // With no value, abrir_ventana_cruce counts with Conteo instead of adding up with Suma.
    return std::nullopt;
}

}  // namespace

void AppHoja::abrir_ventana_cruce(bool solo_seleccion) {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla antes de cruzar datos.";
        return;
    }
    const TablaDatos& tabla = *tabla_activa;
    if (tabla.columnas() == 0) return;
    // The selected index is clamped because it may exceed the current width: index 7 in a table of
    // 5 columns gives 4. The check for zero columns has to come first, since columnas() - 1 is
    // unsigned and would wrap.
    const std::size_t grupo = seleccion.columna_seleccionada ? std::min(*seleccion.columna_seleccionada, tabla.columnas() - 1) : 0;
    VentanaCruce v;
    v.id = cruces.contador_ventanas_cruce++;
    v.titulo = "Cruce de datos #" + std::to_string(v.id);
    v.columna_vudiv = grupo;
    v.columna_valor = columna_valor_para(tabla, grupo);
    v.agregacion = v.columna_valor ? tabro::AgregacionCruceTabla::Suma : tabro::AgregacionCruceTabla::Conteo;
    // A request limited to the selection needs a multiple selection. When that set is empty the
    // flag stays false, even if a single cell is selected.
    v.solo_seleccion = solo_seleccion && !seleccion.seleccion_multiple.empty();
    cruces.ventanas_cruce.push_back(std::move(v));
    actualizar_vistas_derivadas();
}

void AppHoja::agregar_metrica_personalizada() {
    // Both texts are trimmed first, so a field with nothing but spaces is refused like an empty
    // one. On refusal neither field is cleared.
    const std::string nombre(tabro::recortar(nombre_nueva_metrica));
    const std::string formula(tabro::recortar(formula_nueva_metrica));
    if (nombre.empty() || formula.empty()) {
        mensaje_estado = "Indica un nombre y una fórmula para la métrica.";
        return;
    }
    metricas_personalizadas.push_back(tabro::MetricaPersonalizada{nombre, formula});
    formula_nueva_metrica.clear();
    documento.cambios_sin_guardar = true;
    metricas_sucias = true;
    mensaje_estado = "Métrica '" + nombre + "' agregada al análisis.";
}

void AppHoja::eliminar_metrica_personalizada(std::size_t indice) {
    if (indice >= metricas_personalizadas.size()) return;
    // The name is moved out before the erase because the status text still needs it once the
    // element is gone.
    const std::string nombre = std::move(metricas_personalizadas[indice].nombre);
    metricas_personalizadas.erase(metricas_personalizadas.begin() + static_cast<std::ptrdiff_t>(indice));
    documento.cambios_sin_guardar = true;
    metricas_sucias = true;
    mensaje_estado = "Métrica '" + nombre + "' eliminada.";
}

}  // namespace tabro_ui
