// The formula tools' actions: sending a formula to the step debugger and analysing it,
// choosing a function in the dictionary and recording it as used, the formula-engine
// window's KPI formula, and the requests of the dictionary and of the formula-engine window.
#include <algorithm>

#include "formulas_hoja.hpp"
#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

// Chooses the formula by priority: the bar's text if it counts as a formula, then the calculated
// column's, then the KPI's. If none qualifies, the debugger's own formula is sent again, so the
// button still has something to work on. A column or KPI text of blanks only is passed over.
void AppHoja::depurar_formula_barra_fx() {
    std::string formula = herramientas_formula.formula_depurador;
    if (formulas::es_formula(barra_fx.texto_barra_fx)) {
        formula = barra_fx.texto_barra_fx;
    } else if (!tabro::recortar(herramientas_formula.formula_columna_calculada).empty()) {
        formula = herramientas_formula.formula_columna_calculada;
    } else if (!tabro::recortar(herramientas_formula.formula_kpi_ventana).empty()) {
        formula = herramientas_formula.formula_kpi_ventana;
    }
    // No row is passed, so the debugger takes the focus cell's row, or keeps its earlier row when
    // no cell is in focus.
    enviar_formula_a_depurador(formula);
}

// Stores the formula and row first and analyses last, because the analysis takes both from
// herramientas_formula and not from parameters.
void AppHoja::enviar_formula_a_depurador(std::string_view formula, std::optional<std::size_t> fila) {
    const std::string_view recortada = tabro::recortar(formula);
    // Blank text leaves the earlier formula in place, and the analysis below then runs on that
    // one. The new string is complete before it is assigned, so a view into formula_depurador
    // itself can be passed in.
    if (!recortada.empty()) herramientas_formula.formula_depurador = std::string(recortada);
    // A cell's own menu names its row: the focus cell may be another one.
    if (fila) {
        herramientas_formula.fila_depurador = *fila;
    } else if (seleccion.celda_seleccionada) {
        herramientas_formula.fila_depurador = seleccion.celda_seleccionada->first;
    }
    herramientas_formula.ventana_diccionario_abierta = true;
    herramientas_formula.diccionario_en_depurador = true;
    // Without a table the debugger still opens with the formula loaded; only the analysis, and
    // with it its status message, is left out.
    if (tabla_activa) analizar_pasos_depurador();
}

// Runs the stored formula through the engine and replaces both the step list and the current step.
// The row is clamped for this run only: with 5 rows, a stored row of 12 is analysed as row 4 while
// fila_depurador stays 12. An empty table uses row 0, which also keeps size() - 1 from wrapping
// around.
void AppHoja::analizar_pasos_depurador() {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla para depurar fórmulas.";
        return;
    }
    const TablaDatos& tabla = *tabla_activa;
    // The row is kept as entered; only the analysis reads it within the table.
    const std::size_t fila = tabla.filas.empty() ? 0 : std::min(herramientas_formula.fila_depurador, tabla.filas.size() - 1);
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    tabro::ResultadoDepuracion analisis =
        tabro::depurar_formula(herramientas_formula.formula_depurador, tabla, !herramientas_formula.modo_global_depurador, fila, enlaces);
    // A failed analysis opens on the step that failed, a successful one on its last step: 4 steps
    // give index 3. An empty list gives 0, since subtracting from a size of 0 would wrap.
    if (analisis.paso_error) {
        herramientas_formula.paso_depurador = *analisis.paso_error;
    } else {
        herramientas_formula.paso_depurador = analisis.pasos.empty() ? 0 : analisis.pasos.size() - 1;
    }
    // The move comes last because paso_error and pasos are still read above.
    herramientas_formula.estado_depurador = std::move(analisis);
}

// Choosing the function already shown returns early, so arguments typed for it survive. Another
// function starts with no arguments and the first one active.
void AppHoja::seleccionar_funcion_diccionario(std::string_view nombre) {
    if (nombre == herramientas_formula.funcion_diccionario) return;
    herramientas_formula.funcion_diccionario = std::string(nombre);
    herramientas_formula.argumentos_asistente.clear();
    herramientas_formula.argumento_activo = 0;
}

// Leaves either the value as text or an error message in resultado_ventana_formula. A missing
// table is reported through the same field, so the window has one place to read.
void AppHoja::evaluar_formula_ventana() {
    if (!tabla_activa) {
        herramientas_formula.resultado_ventana_formula = std::unexpected(std::string("No hay tabla activa para evaluar."));
        return;
    }
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    auto r = tabro::evaluar_formula_texto(herramientas_formula.formula_kpi_ventana, *tabla_activa, enlaces);
    if (r) {
        herramientas_formula.resultado_ventana_formula = r->a_texto();
    } else {
        herramientas_formula.resultado_ventana_formula = std::unexpected(r.error().mensaje());
    }
}

void AppHoja::registrar_funcion_usada(std::string_view nombre) {
    tabro::registrar_funcion_reciente(config->funciones_recientes, nombre);
    guardar_configuracion();
}

// Applies each request that is present, in an order that matters: choosing a function clears the
// assistant's arguments, so arguments arriving in the same call must be stored after it or they
// would be lost.
void AppHoja::aplicar_solicitudes_diccionario(SolicitudesDiccionario s) {
    if (s.en_depurador) herramientas_formula.diccionario_en_depurador = *s.en_depurador;
    if (s.alternar_pantalla_completa) herramientas_formula.diccionario_maximizado = !herramientas_formula.diccionario_maximizado;
    if (s.categoria) herramientas_formula.diccionario_categoria = *s.categoria;
    if (s.limpiar_busqueda) herramientas_formula.diccionario_busqueda.clear();
    if (s.seleccionar_funcion) seleccionar_funcion_diccionario(*s.seleccionar_funcion);
    if (s.argumentos) herramientas_formula.argumentos_asistente = std::move(*s.argumentos);
    if (s.argumento_activo) herramientas_formula.argumento_activo = *s.argumento_activo;
    if (s.tarjeta) {
        const SolicitudTarjetaFuncion& t = *s.tarjeta;
        // Every card action counts as a use, so this stands before the switch.
        registrar_funcion_usada(t.funcion);
        switch (t.accion) {
            case AccionTarjetaFuncion::PegarEjemplo:
            case AccionTarjetaFuncion::UsarFormula: preparar_formula_en_barra_fx(t.formula); break;
            case AccionTarjetaFuncion::DepurarEjemplo:
            case AccionTarjetaFuncion::Depurar: enviar_formula_a_depurador(t.formula); break;
            case AccionTarjetaFuncion::ColumnaCalculada:
                // Only loads the formula and opens the engine window; applying it to a column is a
                // separate request of that window.
                herramientas_formula.formula_columna_calculada = t.formula;
                herramientas_formula.ventana_motor_formulas_abierta = true;
                mensaje_estado = "Fórmula " + t.funcion + " cargada en Columna Calculada.";
                break;
            case AccionTarjetaFuncion::KpiGlobal:
                herramientas_formula.formula_kpi_ventana = t.formula;
                herramientas_formula.ventana_motor_formulas_abierta = true;
                mensaje_estado = "Fórmula " + t.funcion + " cargada en KPI flotante.";
                break;
        }
    }
    // The row goes in before the analysis that uses it. When a step and an analysis come together,
    // the analysis has the last word on the current step.
    if (s.fila) herramientas_formula.fila_depurador = *s.fila;
    if (s.paso) herramientas_formula.paso_depurador = *s.paso;
    if (s.analizar_pasos) analizar_pasos_depurador();
    if (s.a_barra_fx) preparar_formula_en_barra_fx(*s.a_barra_fx);
}

void AppHoja::aplicar_solicitudes_motor_formulas(SolicitudesMotorFormulas s) {
    if (s.alternar_pantalla_completa) herramientas_formula.motor_formulas_maximizado = !herramientas_formula.motor_formulas_maximizado;
    if (s.tipo_columna) herramientas_formula.tipo_columna_calculada = *s.tipo_columna;
    if (s.depurar) enviar_formula_a_depurador(*s.depurar);
    if (s.a_barra_fx) preparar_formula_en_barra_fx(*s.a_barra_fx);
    if (s.evaluar) evaluar_formula_ventana();
    // The text is appended, not substituted, and this happens before aplicar_columna so that
    // applying in the same call includes it.
    if (s.insertar_en_columna) herramientas_formula.formula_columna_calculada += *s.insertar_en_columna;
    if (s.aplicar_columna) aplicar_columna_calculada();
    if (s.abrir_multitabla) cruces.ventana_multitabla_abierta = true;
    if (s.diccionario) cambiar_ventana_diccionario(*s.diccionario);
}

}  // namespace tabro_ui
