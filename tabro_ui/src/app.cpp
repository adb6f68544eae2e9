// AppHoja's start, its derived views, the two resets, the configuration save, the recent
// documents, the interface language and the views' requests.
#include "tabro_ui/app.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tabro_core/perfil.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_engine/evaluador.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/trabajo.hpp"

namespace tabro_ui {

namespace {
constexpr std::size_t kMaxPuntosGrafica = 4000;
}

// When the preferences fail to load, the defaults stay in use and the global language is left
// untouched. The dialogs and the program folder are set before the initial file is opened, so that
// opening can rely on them.
AppHoja::AppHoja(std::optional<std::filesystem::path> ruta_inicial) {
    if (const auto& error = config.error_carga()) {
        mensaje_estado = "Aviso al cargar preferencias (" + error->mensaje() + "); se usan valores por defecto.";
    } else {
        velto::fijar_idioma_global(config->idioma);
        mensaje_estado = "Listo. Abre un CSV/Excel, un proyecto .vtbr o crea una tabla en blanco.";
    }
    dialogos = velto::crear_dialogos_archivo();
    carpeta_programas = velto::carpeta_programas_suite();
    if (ruta_inicial) abrir_archivo(*ruta_inicial);
}

AppHoja::~AppHoja() = default;

// Only marks; actualizar_vistas_derivadas does the recomputing. The version goes up with each
// call, so an editing job that started from version 4 can be told apart once the table is at 5.
void AppHoja::marcar_vistas_sucias() {
    ++version_tabla_;
    cruces.cruce_desactualizado = true;
    filtro_filas.invalidar();
    filas_visibles_sucias = true;
    perfil_sucio = true;
    grafica_sucia = true;
    resumen_sucio = true;
    metricas_sucias = true;
    for (VentanaCruce& v : cruces.ventanas_cruce) v.desactualizada = true;
}

// Each block runs only if its flag is up: it empties the old result, computes the new one if there
// is a table, and lowers the flag. Without a table the results stay empty, so nothing from a
// closed document remains on view.
void AppHoja::actualizar_vistas_derivadas() {
    const TablaDatos* tabla = tabla_activa ? &*tabla_activa : nullptr;
    if (filas_visibles_sucias) {
        filas_visibles.clear();
        if (tabla) {
            // No value means the filter is not limited to one column; that is also the case when
            // the option is on but no column is selected.
            const std::optional<std::size_t> columna = solo_columna_activa ? seleccion.columna_seleccionada : std::nullopt;
            filas_visibles = filtro_filas.filtrar(*tabla, columna, filtro_texto);
        }
        filas_visibles_sucias = false;
    }
    if (perfil_sucio) {
        perfil_columna.reset();
        if (tabla && seleccion.columna_seleccionada) perfil_columna = tabro::calcular_perfil_columna(*tabla, *seleccion.columna_seleccionada);
        perfil_sucio = false;
    }
    if (grafica_sucia) {
        puntos_grafica.clear();
        puntos_totales = 0;
        if (tabla && seleccion.columna_seleccionada) {
            // The flag says whether an X column was chosen; the 0 from value_or is just a filler
            // when none was.
            auto puntos = tabro::pares_para_grafica(*tabla, columna_eje_x.has_value(), columna_eje_x.value_or(0),
                                                    *seleccion.columna_seleccionada, kMaxPuntosGrafica);
            puntos_grafica = std::move(puntos.puntos);
            puntos_totales = puntos.total;
        }
        grafica_sucia = false;
    }
    if (resumen_sucio) {
        resumen_seleccion.reset();
        if (tabla && !seleccion.seleccion_multiple.empty()) {
            const std::vector<Celda> celdas(seleccion.seleccion_multiple.begin(), seleccion.seleccion_multiple.end());
            resumen_seleccion = tabro::resumen_seleccion(*tabla, celdas);
        }
        resumen_sucio = false;
    }
    if (metricas_sucias) {
        resultados_metricas.clear();
        if (tabla) {
            const tabro::TablasEnlazadas enlaces = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
            for (const tabro::MetricaPersonalizada& m : metricas_personalizadas) {
                ResultadoMetrica r{m.nombre, m.formula, false, {}};
                // A failing formula does not stop the others: its error text takes the place of
                // the value and es_error marks it, so the results keep the order of the metrics.
                if (auto valor = tabro::evaluar_formula_texto(m.formula, *tabla, enlaces)) {
                    r.texto = valor->a_texto();
                } else {
                    r.es_error = true;
                    r.texto = valor.error().mensaje();
                }
                resultados_metricas.push_back(std::move(r));
            }
        }
        metricas_sucias = false;
    }
    actualizar_ventanas_cruce();
}

// Recomputes the stale cross-tab windows, at once for a small table or in one job for a large one.
// The job's results come back through instalar_cruces_tabla, which matches them by window id and
// generation.
void AppHoja::actualizar_ventanas_cruce() {
    if (std::none_of(cruces.ventanas_cruce.begin(), cruces.ventanas_cruce.end(), [](const VentanaCruce& v) { return v.desactualizada; }))
        return;
    const TablaDatos* tabla = tabla_activa ? &*tabla_activa : nullptr;
    std::vector<std::size_t> filas_seleccion;
    for (const Celda& c : seleccion.seleccion_multiple) filas_seleccion.push_back(c.first);
    // Several selected cells can share a row, and each row must count once: cells in rows 5, 5 and
    // 2 give the list 2, 5.
    std::sort(filas_seleccion.begin(), filas_seleccion.end());
    filas_seleccion.erase(std::unique(filas_seleccion.begin(), filas_seleccion.end()), filas_seleccion.end());
    if (tabla && tabla->filas.size() >= kFilasCruceTablaEnSegundoPlano) {
        // Longer than a frame: one job computes every stale window over a copy of the table
        // (its rows are shared); while another job runs, the windows wait.
        if (trabajo) return;
        // The generation goes up before the job starts, so results of an earlier job no longer
        // match windows sent with this one.
        EntradaCrucesTabla entrada{++generacion_cruces_tabla_, *tabla, {}};
        for (VentanaCruce& v : cruces.ventanas_cruce) {
            if (!v.desactualizada) continue;
            PeticionCruceTabla p{v.id, v.columna_vudiv, v.columna_valor, v.agregacion, std::nullopt};
            // With nothing selected this is an empty list, not an absent one: absent stands for no
            // restriction.
            if (v.solo_seleccion) p.filas = filas_seleccion;
            entrada.peticiones.push_back(std::move(p));
            // Lowered when the job starts, not when it ends. If the window is changed meanwhile,
            // the flag rises again and the late result is refused.
            v.desactualizada = false;
            v.calculo_en_curso = entrada.generacion;
        }
        // The worker owns the inputs through the moved capture, so later edits to the windows or
        // the selection do not reach it.
        trabajo.iniciar("Cruce de datos", "Calculando cruces de datos...",
                                 [entrada = std::move(entrada)](EmisorTrabajoHoja& e) {
                                     trabajo_calcular_cruces_tabla(entrada, e);
                                 });
        return;
    }
    for (VentanaCruce& v : cruces.ventanas_cruce) {
        if (!v.desactualizada) continue;
        v.resultado.reset();
        // Forgets any job still computing this window; its late result then fails the generation
        // check and cannot overwrite this newer one.
        v.calculo_en_curso.reset();
        if (tabla) {
            std::optional<std::span<const std::size_t>> filas;
            if (v.solo_seleccion) filas = std::span<const std::size_t>(filas_seleccion);
            v.resultado = tabro::calcular_cruce(*tabla, v.columna_vudiv, v.columna_valor, v.agregacion, filas);
        }
        v.desactualizada = false;
    }
}

void AppHoja::instalar_cruces_tabla(CrucesTablaCalculados calculados) {
    for (auto& [id, resultado] : calculados.resultados) {
        for (VentanaCruce& v : cruces.ventanas_cruce) {
            // A window changed after the job started waits for its own computation.
            if (v.id != id || v.calculo_en_curso != calculados.generacion || v.desactualizada) continue;
            v.resultado = std::move(resultado);
            v.calculo_en_curso.reset();
        }
    }
}

// Clears what belongs to the document being left: workbook data, selection, pending edits, chart,
// recipe, history and grid state. The active table, the linked tables and the relations are kept;
// reemplazar_tabla_activa and limpiar_multitabla deal with those.
void AppHoja::reiniciar_estado_vista() {
    documento.ruta_libro_excel.reset();
    documento.hojas_excel.clear();
    documento.hoja_excel_actual.reset();
    seleccion.celda_seleccionada.reset();
    seleccion.seleccion_multiple.clear();
    resumen_seleccion.reset();
    barra_fx.edicion_celda_pendiente.reset();
    barra_fx.texto_barra_fx.clear();
    renombrar_columna_pendiente.reset();
    texto_renombrar_columna.clear();
    columna_eje_x.reset();
    puntos_grafica.clear();
    puntos_totales = 0;
    recetas.registro_receta.clear();
    herramientas_formula.resultado_ventana_formula.reset();
    vaciar_historial();
    orden_actual.reset();
    herramientas_formula.estado_depurador.reset();
    documento.dashboard_vanta.reset();
    barra_fx.cursor_barra_fx.reset();
    vista_hoja.arrastre_relleno.reset();
    barra_fx.enfocar_barra_fx = false;
    barra_fx.modo_formula_fx = false;
    errores_formula_celda.clear();
    filtro_filas.invalidar();
    cruces.cruce_desactualizado = true;
    vista_hoja.estado_grid = velto::EstadoGrid{};
}

namespace {

// Cells past which tables that go are freed on a worker.
constexpr std::size_t kCeldasSoltarAparte = std::size_t{1} << 18;

}  // namespace

// Takes ownership of the tables and frees them. Below the limit they are destroyed here on return;
// from 262144 cells in total they go to a worker, so the interface does not stall. For example,
// 30000 rows by 9 columns make 270000 cells and go to the worker.
void AppHoja::soltar_tablas(std::vector<TablaDatos> tablas) {
    std::size_t celdas = 0;
    // A table without columns still counts one cell per row, since its rows also take time to
    // free.
    for (const TablaDatos& t : tablas) celdas += t.filas.size() * std::max<std::size_t>(t.columnas(), 1);
    if (celdas >= kCeldasSoltarAparte) velto::soltar_en_segundo_plano(std::move(tablas));
}

void AppHoja::reemplazar_tabla_activa(std::optional<TablaDatos> nueva) {
    // The new table is in place before the old one is released.
    std::optional<TablaDatos> vieja = std::exchange(tabla_activa, std::move(nueva));
    if (!vieja) return;
    std::vector<TablaDatos> tablas;
    tablas.push_back(std::move(*vieja));
    soltar_tablas(std::move(tablas));
}

void AppHoja::vaciar_historial() {
    std::vector<TablaDatos> tablas;
    // The tables are moved out first, so that limpiar only drops emptied shells and the costly
    // release is left to soltar_tablas.
    for (auto* pila : {&documento.historial.pila_deshacer, &documento.historial.pila_rehacer})
        for (TablaDatos& t : *pila) tablas.push_back(std::move(t));
    documento.historial.limpiar();
    soltar_tablas(std::move(tablas));
}

void AppHoja::limpiar_multitabla() {
    cruces.tablas_enlazadas.clear();
    cruces.relaciones.clear();
    reiniciar_cruce();
}

// The indexes return to 0 because they point into lists that may have changed, and the old result
// goes with them.
void AppHoja::reiniciar_cruce() {
    cruces.indice_tabla_derecha = 0;
    cruces.columna_izquierda_cruce = 0;
    cruces.columna_derecha_cruce = 0;
    cruces.columnas_derecha_cruce.clear();
    cruces.resultado_cruce.reset();
    cruces.error_cruce.reset();
    cruces.renombrar_alias_pendiente.reset();
    cruces.texto_alias.clear();
    cruces.cruce_sin_elegir = false;
    cruces.cruce_desactualizado = true;
}

// A failed save is only reported in the status message; the settings in memory keep their new
// values.
void AppHoja::guardar_configuracion() {
    if (auto r = config.guardar(); !r) mensaje_estado = "No se pudo guardar la configuración: " + r.error().mensaje();
}

void AppHoja::cambiar_idioma(velto::Idioma idioma) {
    if (idioma == config->idioma) return;
    config->idioma = idioma;
    velto::fijar_idioma_global(idioma);
    guardar_configuracion();
    mensaje_estado = idioma == velto::Idioma::Ingles ? "Interface language switched to English."
                                                     : "Idioma de interfaz cambiado a Español.";
}

namespace {

constexpr float kZoomMinimo = 0.65f;
constexpr float kZoomMaximo = 2.0f;

}  // namespace

// The requests are independent, so several can be served in one frame, in this order.
void AppHoja::aplicar_solicitudes_chrome(SolicitudesChrome s) {
    if (s.accion_documento) solicitar_accion_documento(std::move(*s.accion_documento));
    if (s.guardar_proyecto) guardar_proyecto();
    if (s.exportar) pedir_exportacion(*s.exportar);
    if (s.enviar_a) enviar_a_programa_suite(s.enviar_a->id, s.enviar_a->nombre);
    if (s.abrir_centro_control) abrir_centro_control();
    // atender_cierre runs only when closing was asked for, and its answer can hold the window
    // open.
    if (s.cerrar_ventana && atender_cierre()) cerrar_ventana_pedido = true;
    if (s.pestana) pestana_activa = *s.pestana;
    if (s.zoom) cambiar_zoom(*s.zoom);
}

// Limits the zoom to 0.65–2.0, then ignores changes of up to about 0.005, so tiny movements do not
// write the configuration file. From 1.0, a request for 1.003 does nothing, while 2.5 is stored as
// 2.0.
void AppHoja::cambiar_zoom(float zoom) {
    const float nuevo = std::clamp(zoom, kZoomMinimo, kZoomMaximo);
    if (std::fabs(nuevo - config->zoom_tabla) <= 0.005f) return;
    config->zoom_tabla = nuevo;
    guardar_configuracion();
}

}  // namespace tabro_ui
