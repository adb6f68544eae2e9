// The window state's side of the data-plan window and of the wizard: their requests, the
// plan applied and the dashboard generated. A large table's plan and generation run as a job
// under the loading overlay, a small one in the frame; what the user sees at the end is the
// same.
#include <algorithm>

#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

namespace {

std::string texto_plan_aplicado(const tabro::TablaDatos& t) {
    return "Plan de Datos aplicado (" + std::to_string(t.encabezados.size()) + " columnas, " +
           std::to_string(t.filas.size()) + " filas activas).";
}

// The comparison is strict, so a table with exactly kFilasEnCuadro rows still counts as small and
// is worked on in the frame.
bool grande(const tabro::TablaDatos& t) { return t.filas.size() > kFilasEnCuadro; }

}  // namespace

// The edited plan is stored before the buttons are looked at, so Apply works on what the user
// changed in this same frame. Restore wins over Apply and leaves the window open.
void AppTablero::aplicar_solicitudes_plan_datos(SolicitudesPlanDatos s) {
    if (s.plan) dashboard.plan_datos = std::move(*s.plan);
    if (s.restablecer) {
        aplicar_plan_ventana(true);
    } else if (s.aplicar) {
        aplicar_plan_ventana(false);
        mostrar_plan_datos = false;
    }
}

void AppTablero::aplicar_solicitudes_asistente(SolicitudesAsistente s) {
    if (s.generar) generar_desde_asistente();
}

// Nothing is done while a job runs. A large table goes to a job, whose message is later installed
// by instalar_plan_aplicado. A small table, or a large one with a neutral plan, is handled at once
// by aplicar_plan_datos, which fills tabla_efectiva.
void AppTablero::aplicar_plan_ventana(bool restablecer) {
    if (trabajo) return;
    if (restablecer) dashboard.plan_datos = vanta::PlanDatosVanta{};
    marcar_cambio();
    if (tabla_cargada && grande(*tabla_cargada) && !dashboard.plan_datos.es_neutro()) {
        trabajo.iniciar("Aplicando Plan de Datos", "Preparando columnas y filas del tablero...",
                        [t = *tabla_cargada, p = dashboard.plan_datos](EmisorVanta& e) {
                            velto::enviar_fin<MensajeFinal>(
                                e, ResultadoTrabajo::PlanAplicado{vanta::aplicar_plan_datos(t, p)});
                        });
        return;
    }
    aplicar_plan_datos();
    if (tabla_efectiva) mensaje_estado = texto_plan_aplicado(*tabla_efectiva);
}

void AppTablero::instalar_plan_aplicado(ResultadoTrabajo::PlanAplicado& p) {
    // The loaded table may have gone meanwhile: nothing to install over.
    if (!tabla_cargada) return;
    // The new table is put in place before the results computed from the old one are dropped. The
    // status text then reads tabla_efectiva, because p.efectiva has been moved from.
    tabla_efectiva = std::move(p.efectiva);
    invalidar_calculos();
    mensaje_estado = texto_plan_aplicado(*tabla_efectiva);
}

void AppTablero::generar_desde_asistente() {
    const tabro::TablaDatos* fuente = tabla_mostrada();
    if (!fuente || trabajo) return;
    // A copy, because fuente points at a table this window holds, and that table is replaced when
    // the generated dashboard is installed.
    tabro::TablaDatos tabla = *fuente;
    vanta::EstiloDashboard estilo = dashboard.estilo;
    std::optional<std::string> sugerida = fuente_sugerida();
    const std::string etiqueta(vanta::etiqueta_enfoque(roles_asistente.enfoque));
    // The steps shared by both routes. The lambda captures values and no `this`, so it can run on
    // the worker as well as in the frame.
    auto generar = [estilo, sugerida, etiqueta](tabro::TablaDatos t, const vanta::RolesAutoDashboard& roles) {
        ResultadoTrabajo::TableroGenerado g;
        g.dashboard = vanta::generar_auto_dashboard_personalizado(t, roles);
        // The generator returns a new dashboard, so the current style and suggested source are
        // carried over by hand. They were read before the old dashboard is replaced.
        g.dashboard.estilo = estilo;
        g.dashboard.ruta_origen_sugerida = sugerida;
        // The plan is applied while t still holds its rows; the next line moves them away.
        g.efectiva = vanta::aplicar_plan_datos(t, g.dashboard.plan_datos);
        g.cargada = std::move(t);
        g.etiqueta_tipo = etiqueta;
        return g;
    };
    mostrar_asistente = false;
    if (grande(tabla)) {
        trabajo.iniciar("Generando Dashboard Personalizado", "Construyendo páginas y métricas del tablero...",
                        [t = std::move(tabla), r = roles_asistente, generar](EmisorVanta& e) mutable {
                            velto::enviar_fin<MensajeFinal>(e, generar(std::move(t), r));
                        });
        return;
    }
    ResultadoTrabajo::TableroGenerado g = generar(std::move(tabla), roles_asistente);
    instalar_tablero_generado(g);
}

// Both routes end here, the job's through its final message. The three parts are replaced
// together, because the effective table comes from the loaded one and the dashboard's plan.
// Results and selection are renewed after that, as they refer to the new contents.
void AppTablero::instalar_tablero_generado(ResultadoTrabajo::TableroGenerado& g) {
    dashboard = std::move(g.dashboard);
    tabla_cargada = std::move(g.cargada);
    tabla_efectiva = std::move(g.efectiva);
    invalidar_calculos();
    seleccionar_primer_widget();
    // The typed range texts are kept by slicer id and belong to the slicers of the dashboard just
    // replaced.
    textos_rango.clear();
    marcar_cambio();
    mostrar_asistente = false;
    mensaje_estado = "Dashboard personalizado (" + g.etiqueta_tipo + ") generado con " +
                     std::to_string(dashboard.paginas.size()) + " páginas.";
}

}  // namespace vanta_ui
