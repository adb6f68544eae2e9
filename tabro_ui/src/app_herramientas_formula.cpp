// The formula tools' actions: sending a formula to the step debugger and analysing it,
// choosing a function in the dictionary and recording it as used, the formula-engine
// window's KPI formula, and the requests of the dictionary and of the formula-engine window.
#include <algorithm>

#include "formulas_hoja.hpp"
#include "tabro_core/acciones_rapidas.hpp"
#include "tabro_engine/depurador.hpp"
#include "tabro_ui/app.hpp"

namespace tabro_ui {

void AppHoja::depurar_formula_barra_fx() {
    std::string formula = formula_depurador;
    if (formulas::es_formula(texto_barra_fx)) {
        formula = texto_barra_fx;
    } else if (!tabro::recortar(formula_columna_calculada).empty()) {
        formula = formula_columna_calculada;
    } else if (!tabro::recortar(formula_kpi_ventana).empty()) {
        formula = formula_kpi_ventana;
    }
    enviar_formula_a_depurador(formula);
}

void AppHoja::enviar_formula_a_depurador(std::string_view formula, std::optional<std::size_t> fila) {
    const std::string_view recortada = tabro::recortar(formula);
    if (!recortada.empty()) formula_depurador = std::string(recortada);
    // A cell's own menu names its row: the focus cell may be another one.
    if (fila) {
        fila_depurador = *fila;
    } else if (celda_seleccionada) {
        fila_depurador = celda_seleccionada->first;
    }
    ventana_diccionario_abierta = true;
    diccionario_en_depurador = true;
    if (tabla_activa) analizar_pasos_depurador();
}

void AppHoja::analizar_pasos_depurador() {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla para depurar fórmulas.";
        return;
    }
    const TablaDatos& tabla = *tabla_activa;
    // The row is kept as entered; only the analysis reads it within the table.
    const std::size_t fila = tabla.filas.empty() ? 0 : std::min(fila_depurador, tabla.filas.size() - 1);
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(tablas_enlazadas);
    tabro::ResultadoDepuracion analisis =
        tabro::depurar_formula(formula_depurador, tabla, !modo_global_depurador, fila, enlaces);
    if (analisis.paso_error) {
        paso_depurador = *analisis.paso_error;
    } else {
        paso_depurador = analisis.pasos.empty() ? 0 : analisis.pasos.size() - 1;
    }
    estado_depurador = std::move(analisis);
}

void AppHoja::seleccionar_funcion_diccionario(std::string_view nombre) {
    if (nombre == funcion_diccionario) return;
    funcion_diccionario = std::string(nombre);
    argumentos_asistente.clear();
    argumento_activo = 0;
}

void AppHoja::evaluar_formula_ventana() {
    if (!tabla_activa) {
        resultado_ventana_formula = std::unexpected(std::string("No hay tabla activa para evaluar."));
        return;
    }
    const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(tablas_enlazadas);
    auto r = tabro::evaluar_formula_texto(formula_kpi_ventana, *tabla_activa, enlaces);
    if (r) {
        resultado_ventana_formula = r->a_texto();
    } else {
        resultado_ventana_formula = std::unexpected(r.error().mensaje());
    }
}

void AppHoja::registrar_funcion_usada(std::string_view nombre) {
    tabro::registrar_funcion_reciente(config->funciones_recientes, nombre);
    guardar_configuracion();
}

void AppHoja::aplicar_solicitudes_diccionario(SolicitudesDiccionario s) {
    if (s.en_depurador) diccionario_en_depurador = *s.en_depurador;
    if (s.alternar_pantalla_completa) diccionario_maximizado = !diccionario_maximizado;
    if (s.categoria) diccionario_categoria = *s.categoria;
    if (s.limpiar_busqueda) diccionario_busqueda.clear();
    if (s.insertar_en_argumento && argumento_activo < argumentos_asistente.size())
        argumentos_asistente[argumento_activo] += *s.insertar_en_argumento;
    if (s.tarjeta) {
        const SolicitudTarjetaFuncion& t = *s.tarjeta;
        registrar_funcion_usada(t.funcion);
        switch (t.accion) {
            case AccionTarjetaFuncion::PegarEjemplo:
            case AccionTarjetaFuncion::UsarFormula: preparar_formula_en_barra_fx(t.formula); break;
            case AccionTarjetaFuncion::DepurarEjemplo:
            case AccionTarjetaFuncion::Depurar: enviar_formula_a_depurador(t.formula); break;
            case AccionTarjetaFuncion::ColumnaCalculada:
                formula_columna_calculada = t.formula;
                ventana_motor_formulas_abierta = true;
                mensaje_estado = "Fórmula " + t.funcion + " cargada en Columna Calculada.";
                break;
            case AccionTarjetaFuncion::KpiGlobal:
                formula_kpi_ventana = t.formula;
                ventana_motor_formulas_abierta = true;
                mensaje_estado = "Fórmula " + t.funcion + " cargada en KPI flotante.";
                break;
        }
    }
    if (s.fila_depurador) fila_depurador = *s.fila_depurador;
    if (s.paso_depurador) paso_depurador = *s.paso_depurador;
    if (s.analizar_pasos) analizar_pasos_depurador();
    if (s.a_barra_fx) preparar_formula_en_barra_fx(*s.a_barra_fx);
}

void AppHoja::aplicar_solicitudes_motor_formulas(SolicitudesMotorFormulas s) {
    if (s.alternar_pantalla_completa) motor_formulas_maximizado = !motor_formulas_maximizado;
    if (s.tipo_columna) tipo_columna_calculada = *s.tipo_columna;
    if (s.depurar) enviar_formula_a_depurador(*s.depurar);
    if (s.a_barra_fx) preparar_formula_en_barra_fx(*s.a_barra_fx);
    if (s.evaluar) evaluar_formula_ventana();
    if (s.insertar_en_columna) formula_columna_calculada += *s.insertar_en_columna;
    if (s.aplicar_columna) aplicar_columna_calculada();
    if (s.abrir_multitabla) ventana_multitabla_abierta = true;
    if (s.diccionario) cambiar_ventana_diccionario(*s.diccionario);
}

}  // namespace tabro_ui
