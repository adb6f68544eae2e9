// The dashboard window's state: start-up, the job slot and what each job's result
// installs, the page's figures, and the operations that replace the table or the dashboard
// as a whole (data plan, wizard, new dashboard, demo data).
#include "vanta_ui/app.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_servicios/lanzador.hpp"

namespace vanta_ui {

namespace {

// The demo's seven columns and eighteen rows, each cell as the text it is parsed from.
constexpr std::array<std::string_view, 7> kEncabezadosDemo = {"Fecha", "Ruta", "Marca", "Producto",
                                                              "Unidades", "Venta", "Costo"};
// A row's cells follow the order of the headings, and tabla_demo reaches the date and money
// columns by position (0, 5 and 6). Moving a column here means changing those indexes too. Amounts
// carry no currency sign or thousands mark.
constexpr std::array<std::array<std::string_view, 7>, 18> kFilasDemo = {{
    {"2026-01-08", "Ruta Norte", "Velto Pro", "Sensor Aero S1", "160", "8000", "4300"},
    {"2026-01-14", "Ruta Norte", "Velto Lite", "Conector MX", "85", "2550", "1700"},
    {"2026-01-22", "Ruta Centro", "Velto Pro", "Sensor Aero S1", "210", "10500", "5600"},
    {"2026-01-28", "Ruta Sur", "Marca Aliada", "Adaptador USB", "35", "980", "720"},
    {"2026-02-05", "Ruta Centro", "Velto Pro", "Módulo Telemetría", "140", "7280", "4100"},
    {"2026-02-11", "Ruta Occidente", "Velto Pro", "Sensor Aero S1", "175", "8750", "4700"},
    {"2026-02-17", "Ruta Occidente", "Velto Lite", "Conector MX", "62", "1860", "1240"},
    {"2026-02-24", "Ruta Sur", "Velto Lite", "Arnes Compacto", "22", "660", "490"},
    {"2026-03-04", "Ruta Norte", "Velto Pro", "Módulo Telemetría", "118", "6136", "3420"},
    {"2026-03-10", "Ruta Centro", "Velto Lite", "Conector MX", "95", "2850", "1900"},
    {"2026-03-18", "Ruta Occidente", "Marca Aliada", "Adaptador USB", "18", "504", "380"},
    {"2026-03-26", "Ruta Sur", "Velto Pro", "Sensor Aero S1", "90", "4500", "2430"},
    {"2026-04-03", "Ruta Norte", "Marca Aliada", "Etiqueta Láser", "12", "360", "290"},
    {"2026-04-09", "Ruta Centro", "Marca Aliada", "Adaptador USB", "14", "392", "300"},
    {"2026-04-14", "Ruta Occidente", "Velto Pro", "Módulo Telemetría", "130", "6760", "3800"},
    {"2026-04-19", "Ruta Sur", "Velto Lite", "Conector MX", "48", "1440", "960"},
    {"2026-04-23", "Ruta Norte", "Velto Lite", "Arnes Compacto", "9", "270", "200"},
    {"2026-04-28", "Ruta Centro", "Velto Lite", "Etiqueta Láser", "8", "240", "195"},
}};

// The dimension keywords "Solo clave" keeps.
constexpr std::array<std::string_view, 12> kPalabrasClave = {"producto", "ruta",   "marca",  "categoria",
                                                             "categoría", "sucursal", "cliente", "region",
                                                             "región",   "canal",  "fecha",  "mes"};

}  // namespace

// Gives a file name stem without extension, which pedir_dialogo completes with ".vdsh", ".vtbr" or
// ".html". The name is trimmed before the ASCII conversion, and a name with nothing left becomes
// "dashboard", so the proposal is not a bare extension.
std::string nombre_archivo_seguro(std::string_view nombre) {
    std::string r = tabro::nombre_ascii_seguro(tabro::recortar(nombre), "-");
    return r.empty() ? std::string("dashboard") : r;
}

// The alternative stands in when the path yields no Unicode name. The result is for status lines
// and job titles; the path itself goes on being used to open or write the file.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa) {
    return tabro::nombre_archivo_unicode(ruta).value_or(std::string(alternativa));
}

// Starts from an empty grid of 18 rows by 7 columns and fills it cell by cell, the text being read
// under the type its column has at that moment. Row 0, column 5 holds "8000" and is stored in a
// Moneda column; "Unidades" stays Automatico, so its type is not fixed here.
tabro::TablaDatos tabla_demo() {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias(
        "vudiv_velto_operacion_demo.csv", std::vector<std::string>(kEncabezadosDemo.begin(), kEncabezadosDemo.end()),
        kFilasDemo.size(), tabro::TipoColumna::Automatico, "$");
    // Types first, so the money columns are parsed as money.
    t.tipos_columnas[0] = tabro::TipoColumna::Fecha;
    t.tipos_columnas[5] = tabro::TipoColumna::Moneda;
    t.tipos_columnas[6] = tabro::TipoColumna::Moneda;
    for (std::size_t f = 0; f < kFilasDemo.size(); ++f) {
        for (std::size_t c = 0; c < kEncabezadosDemo.size(); ++c) t.establecer_celda(f, c, kFilasDemo[f][c]);
    }
    return t;
}

// A blank dashboard still gets a real table, five empty rows under three headings, so
// tabla_cargada is set and aplicar_plan_datos has something to derive the effective table from.
tabro::TablaDatos tabla_nuevo_tablero() {
    return tabro::TablaDatos::con_filas_vacias("Nuevo_Tablero", {"Columna 1", "Columna 2", "Columna 3"}, 5,
                                               tabro::TipoColumna::Automatico, "$");
}

// Returns the headings to leave out, not those to keep. Number, money, percentage and date columns
// stay whatever their heading; a column of another type stays when its lowercase heading contains
// a keyword. The match is by substring: "Semestre" stays because it contains "mes", while a text
// column "Observaciones" goes into the set.
std::set<std::string> columnas_solo_clave(const tabro::TablaDatos& tabla) {
    std::set<std::string> excluidas;
    for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) {
        switch (tabla.tipo_columna(c)) {
            case tabro::TipoColumna::Numero:
            case tabro::TipoColumna::Moneda:
            case tabro::TipoColumna::Porcentaje:
            case tabro::TipoColumna::Fecha: continue;
            default: break;
        }
        const std::string minusculas = tabro::a_minusculas(tabla.encabezados[c]);
        const bool clave = std::ranges::any_of(
            kPalabrasClave, [&](std::string_view p) { return minusculas.find(p) != std::string::npos; });
        if (!clave) excluidas.insert(tabla.encabezados[c]);
    }
    return excluidas;
}

// The free space wins over the minimum, and the result does not fall below zero. With a request of
// 500, limits 200 to 400 and 300 free, the clamp gives 400 and the free space cuts it to 300; with
// -20 free the result is 0. The minimum must not exceed the maximum, as std::clamp requires.
float ancho_panel_lateral(float pedido, float minimo, float maximo, float libre) {
    return std::max(0.0f, std::min(std::clamp(pedido, minimo, maximo), libre));
}

// The order matters: the configuration is read first because the language and the default
// separator come from it, and the initial file is opened last because abrir_archivo may start a
// job that uses that separator. The constructor does not wait for the file; its content is
// installed when atender_trabajo receives the result.
AppTablero::AppTablero(std::optional<std::string> ruta_inicial, std::optional<fs::path> ruta_config)
    : config(ruta_config ? std::move(*ruta_config) : velto::ruta_config_usuario()) {
    // A missing or unreadable configuration gives the defaults, silently.
    velto::fijar_idioma_global(config->idioma);
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();
    if (ruta_inicial) abrir_archivo(fs::path(std::move(*ruta_inicial)));
}

AppTablero::~AppTablero() = default;

// ---- jobs

bool AppTablero::atender_trabajo() {
    // The two handlers split what a job sends: its final message changes the window's state
    // through instalar_mensaje_trabajo, while a progress notice replaces the status text and
    // nothing else.
    return trabajo.atender([this](MensajeFinal final) { instalar_mensaje_trabajo(std::move(final)); },
                           [this](std::string_view aviso) { mensaje_estado = aviso; });
}

// Chooses the installer by the message's type at compile time. The message is visited by non-const
// reference, so the installers can move tables and dashboards out of it; it must not be read again
// afterwards. A type with no branch here is ignored without an error.
void AppTablero::instalar_mensaje_trabajo(MensajeFinal mensaje) {
    std::visit(
        [this](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, ResultadoTrabajo::ProyectoLeido>) {
                instalar_proyecto_leido(m);
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::TableroLeido>) {
                instalar_tablero_leido(m);
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::LibroInspeccionado>) {
                if (!m.resultado) {
                    mensaje_estado = "Error al leer Excel: " + m.resultado.error();
                    return;
                }
                // Nothing is loaded yet: the sheet list and the book's path wait for the picker.
                // ruta_datos and the current table stay as they are until elegir_hoja_pendiente
                // starts the real load, so closing the picker leaves the data in place.
                hojas_excel = std::move(*m.resultado);
                libro_pendiente = m.ruta;
                mostrar_selector_hojas = true;
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::TablaLeida>) {
                instalar_tabla_leida(m);
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::HtmlExportado>) {
                mensaje_estado = m.error ? "Error al exportar HTML: " + *m.error
                                         : "Reporte Web HTML exportado en '" + m.nombre_archivo + "'.";
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::SesionEnviada>) {
                // The project's own file now holds the state as it was when the hand-off began.
                if (m.proyecto_escrito && m.edicion == edicion) cambios_sin_guardar = false;
                mensaje_estado = m.error ? *m.error : m.programa + " abierto con la sesión actual.";
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::ProyectoGuardado>) {
                instalar_proyecto_guardado(m);
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::PlanAplicado>) {
                instalar_plan_aplicado(m);
            } else if constexpr (std::is_same_v<T, ResultadoTrabajo::TableroGenerado>) {
                instalar_tablero_generado(m);
            }
        },
        mensaje);
}

// Installs a project in full, or with solo_datos takes its data and leaves the current dashboard
// standing. A failed read returns before the first assignment, so the open document is untouched.
// Everything needed from the project is taken out before it is moved into proyecto_base, which
// later saves start from.
void AppTablero::instalar_proyecto_leido(ResultadoTrabajo::ProyectoLeido& p) {
    if (!p.resultado) {
        mensaje_estado = "Error al abrir .vtbr: " + p.resultado.error();
        return;
    }
    tabro::ProyectoVtbr& proyecto = *p.resultado;
    ruta_proyecto = p.ruta;
    ruta_tablero.reset();
    ruta_datos.reset();
    if (proyecto.ruta_datos_origen) ruta_datos = fs::path(*proyecto.ruta_datos_origen);
    tablas_enlazadas = proyecto.tablas_enlazadas;
    hojas_excel.clear();
    hoja_excel.reset();
    // This is a copy on purpose: the project keeps its own table when it moves into proyecto_base,
    // and this one is moved into the window.
    std::optional<tabro::TablaDatos> tabla = proyecto.tabla;
    std::optional<vanta::DashboardVanta> convertido;
    std::string aviso;
    if (!p.solo_datos) {
        dashboard_no_convertido.reset();
        if (proyecto.dashboard_vanta) {
            auto d = vanta::DashboardVanta::desde_proyecto(*proyecto.dashboard_vanta);
            // A later version may hold what this program would drop on the next save.
            if (d && d->version > 1) d = std::unexpected(tabro::ErrorTabla::version_incompatible(d->version, 1));
            if (d) {
                convertido = std::move(*d);
            } else {
                // Kept as it is: the next save writes it back rather than dropping it.
                aviso = " El tablero guardado en el proyecto no se pudo leer y se conserva sin cambios: " +
                        d.error().mensaje();
            }
        }
    }
    // A non-empty notice is the sign that the stored dashboard could not be converted. Its raw
    // value has to be copied now, since the project is moved away on the next step.
    std::optional<tabro::json::ValorJson> valor_no_convertido;
    if (!aviso.empty()) valor_no_convertido = proyecto.dashboard_vanta;
    proyecto_base = std::move(proyecto);
    if (tabla) {
        // When the project brings no readable dashboard and this is not a data reload, the flag is
        // false and instalar_tabla generates a dashboard from the table. A converted one must be
        // in place before that call, because its data plan is applied there.
        const bool conservar = p.solo_datos || convertido.has_value();
        if (convertido) dashboard = std::move(*convertido);
        instalar_tabla(std::move(*tabla), conservar);
        cambios_sin_guardar = false;
        mensaje_estado = "Proyecto '" + nombre_archivo_o(p.ruta, "proyecto.vtbr") + "' cargado (" +
                         std::to_string(dashboard.paginas.size()) + " páginas BI)." + aviso;
        config.registrar_reciente(p.ruta, mensaje_estado);
    } else {
        // Without a table there is nothing to derive, so both tables are dropped and the
        // calculations are invalidated; the next recalcular_vista then clears the rows and results
        // of the previous document.
        tabla_cargada.reset();
        tabla_efectiva.reset();
        if (convertido) dashboard = std::move(*convertido);
        invalidar_calculos();
        mensaje_estado = "El proyecto .vtbr no contenía una tabla cargada." + aviso;
    }
    // Done last so that the raw value is paired with the dashboard that finally stands in for it.
    // construir_proyecto compares that snapshot with the current dashboard to tell whether the
    // user has touched it; a snapshot taken before instalar_tabla would differ from the generated
    // one at once.
    if (valor_no_convertido) dashboard_no_convertido.emplace(std::move(*valor_no_convertido), dashboard);
}

void AppTablero::instalar_tablero_leido(ResultadoTrabajo::TableroLeido& t) {
    if (!t.resultado) {
        mensaje_estado = "Error al abrir .vdsh: " + t.resultado.error();
        return;
    }
    dashboard = std::move(*t.resultado);
    ruta_tablero = t.ruta;
    cambios_sin_guardar = false;
    // When the job also read the dashboard's data, path, linked tables, sheets and table are
    // replaced together. Otherwise the table in memory stays and the new dashboard's plan is run
    // over it, which is why the dashboard is assigned before this point.
    if (t.datos) {
        ruta_datos = t.datos->first;
        DatosCargados& d = t.datos->second;
        tablas_enlazadas = std::move(d.tablas_enlazadas);
        hojas_excel = std::move(d.hojas);
        hoja_excel = std::move(d.hoja);
        instalar_tabla(std::move(d.tabla), true);
    } else {
        aplicar_plan_datos();
    }
    seleccionar_primer_widget();
    mensaje_estado = "Tablero '" + nombre_archivo_o(t.ruta, "tablero.vdsh") + "' cargado.";
    config.registrar_reciente(t.ruta, mensaje_estado);
}

// conservar_tablero separates a reload, which keeps the project link and the dashboard, from a
// newly opened file. A failed read returns before any of this state changes.
void AppTablero::instalar_tabla_leida(ResultadoTrabajo::TablaLeida& t) {
    if (!t.resultado) {
        mensaje_estado = "Error al leer archivo: " + t.resultado.error();
        return;
    }
    if (!t.conservar_tablero) {
        // A data file opened anew is not the project's: Ctrl+S must not write this table into it.
        ruta_proyecto.reset();
        proyecto_base.reset();
    }
    ruta_datos = t.ruta;
    hojas_excel = std::move(t.hojas);
    hoja_excel = t.hoja;
    instalar_tabla(std::move(*t.resultado), t.conservar_tablero);
    // Set after instalar_tabla, because that call may replace the whole dashboard and carry over
    // the suggestion from before.
    dashboard.ruta_origen_sugerida = tabro::ruta_como_texto(t.ruta);
    const std::string hoja = t.hoja ? " [Hoja " + *t.hoja + "]" : std::string();
    // The row count comes from tabla_cargada, since the table in the result has already been moved
    // out.
    mensaje_estado = "Datos cargados desde '" + nombre_archivo_o(t.ruta, "archivo") + "'" + hoja + " (" +
                     std::to_string(tabla_cargada ? tabla_cargada->filas.size() : 0) + " filas).";
    config.registrar_reciente(t.ruta, mensaje_estado);
}

// What was written becomes the new proyecto_base, so the next save builds on it. The edit number
// decides whether the unsaved mark goes: a save begun at edit 7 clears it if the count is still 7,
// but not if marcar_cambio raised it to 8 during the write.
void AppTablero::instalar_proyecto_guardado(ResultadoTrabajo::ProyectoGuardado& g) {
    if (!g.resultado) {
        mensaje_estado = "Error al guardar .vtbr: " + g.resultado.error();
        return;
    }
    proyecto_base = std::move(*g.resultado);
    // An edit made while the file was written is not in it.
    if (g.edicion == edicion) cambios_sin_guardar = false;
    // A save without a dialog went to the path already in ruta_proyecto, so there is no path to
    // adopt or recent entry to record.
    if (!g.con_dialogo) {
        mensaje_estado = "Dashboard guardado dentro del proyecto .vtbr.";
        return;
    }
    ruta_proyecto = g.ruta;
    mensaje_estado = "Proyecto completo '" + nombre_archivo_o(g.ruta, "proyecto.vtbr") + "' guardado.";
    config.registrar_reciente(g.ruta, mensaje_estado);
}

// ---- the page's figures

std::optional<std::size_t> AppTablero::indice_pagina_activa() const {
    if (dashboard.paginas.empty()) return std::nullopt;
    // Holds a stored index that is too high to the last page: with 3 pages and pagina_activa at 9
    // the result is 2. The empty case has returned already, so the subtraction cannot wrap around.
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(dashboard.pagina_activa, dashboard.paginas.size() - 1));
}

// Brings filas_activas and resultados_widgets in line with the active page. refiltrar asks for the
// rows to be filtered again, recalcular for the widgets' figures; both flags are consumed here.
// Remembered figures are reused when the rows have not changed, and the rest are computed at once
// if the work is small or handed to the worker if it is not.
void AppTablero::recalcular_vista() {
    const std::optional<std::size_t> pagina = indice_pagina_activa();
    if (!tabla_efectiva || !pagina) {
        filas_activas.clear();
        refiltro_pendiente = false;
        // With a table but no page there are no slicers to apply, so every row counts as active:
        // 18 rows give the indexes 0 to 17.
        if (tabla_efectiva) {
            filas_activas.resize(tabla_efectiva->filas.size());
            std::iota(filas_activas.begin(), filas_activas.end(), std::size_t{0});
        }
        // A new generation is taken when there are results or a request to leave behind; with
        // nothing to discard, repeated calls do not advance it.
        if (!resultados_widgets.empty() || refiltrar || recalcular) (void)recalculo.nueva_generacion();
        resultados_widgets.clear();
        refiltrar = recalcular = false;
        return;
    }
    if (!refiltrar && !recalcular) return;
    const vanta::PaginaDashboard& p = dashboard.paginas[*pagina];
    // A filter still being computed on the worker is computed again with the new request,
    // whose answer replaces it.
    const bool refiltra = refiltrar || refiltro_pendiente;
    // Remembered results are looked up by this number, so raising it keeps figures of the old rows
    // from being taken for the new ones. A filter that is merely still pending keeps the number it
    // was given when it was asked for.
    if (refiltrar) ++version_filas;
    refiltrar = recalcular = false;
    const std::uint64_t generacion = recalculo.nueva_generacion();
    recalculo.conservar_solo(p.widgets);
    resultados_widgets.clear();
    std::vector<vanta::WidgetDashboard> faltan;
    for (const vanta::WidgetDashboard& w : p.widgets) {
        // A remembered result is usable when the rows stand, so a refilter skips the lookup. On a
        // page of three widgets with one remembered, that one is shown straight away and two go
        // into the request.
        if (const vanta::DatosWidget* m = refiltra ? nullptr : recalculo.memo(w, version_filas)) {
            resultados_widgets.insert_or_assign(w.id, *m);
        } else {
            // The work needs a widget's id and kind alone: its title and subtitle, whatever
            // their length, are not copied into the request.
            vanta::WidgetDashboard& f = faltan.emplace_back();
            f.id = w.id;
            f.tipo = w.tipo;
        }
    }
    if (!refiltra && faltan.empty()) return;
    PeticionRecalculo peticion{generacion, version_filas, std::nullopt, {}, std::move(faltan), tablas_enlazadas};
    // The request carries one of two things: the slicers, when the rows must be worked out, or the
    // active rows, when just the figures are missing.
    if (refiltra) {
        peticion.slicers = p.slicers;
    } else {
        peticion.filas = filas_activas;
    }
    // Small work is finished within this call and goes through the same aplicar_recalculo as a
    // worker's answer, so both routes leave the same state.
    if (cabe_en_el_cuadro(tabla_efectiva->filas.size(), peticion.widgets.size())) {
        aplicar_recalculo(calcular_recalculo(std::move(peticion), *tabla_efectiva));
        return;
    }
    // The rows of the old filter may not even exist in a new table.
    if (refiltra) filas_activas.clear();
    // Remembers that filas_activas is not yet valid. If a widget changes before the answer
    // arrives, recalcular alone is set; this mark makes the new request send the slicers again
    // instead of the emptied row list.
    refiltro_pendiente = refiltra;
    recalculo.iniciar(std::move(peticion), *tabla_efectiva);
}

// Installs an answer, whether computed here or by the worker. Rows are present when the request
// included a filter, and their arrival ends the pending state. The loop stops at the shorter of
// the two lists.
void AppTablero::aplicar_recalculo(RespuestaRecalculo r) {
    if (r.filas) {
        filas_activas = std::move(*r.filas);
        refiltro_pendiente = false;
    }
    for (std::size_t i = 0; i < r.widgets.size() && i < r.resultados.size(); ++i) {
        // Remembered under the answer's own row version, the one it was computed from. This must
        // come before the next line, which moves the result away.
        recalculo.recordar(r.widgets[i], r.version_filas, r.resultados[i]);
        resultados_widgets.insert_or_assign(r.widgets[i].id, std::move(r.resultados[i]));
    }
}

bool AppTablero::atender_recalculo() {
    return recalculo.atender([this](RespuestaRecalculo r) { aplicar_recalculo(std::move(r)); },
                             [this](std::string_view aviso) { mensaje_estado = aviso; });
}

void AppTablero::esperar_recalculo() {
    (void)recalculo.esperar([this](RespuestaRecalculo r) { aplicar_recalculo(std::move(r)); },
                            [this](std::string_view aviso) { mensaje_estado = aviso; });
}

// An index out of range is ignored. Slicers and widgets belong to the page, so both flags are
// raised; the half-typed range texts and an open rename are dropped because they referred to the
// page being left. The dashboard is not marked as changed.
void AppTablero::seleccionar_pagina(std::size_t indice) {
    if (indice >= dashboard.paginas.size()) return;
    dashboard.pagina_activa = indice;
    seleccionar_primer_widget();
    textos_rango.clear();
    renombrando_pagina = false;
    refiltrar = recalcular = true;
}

// Leaves no selection when there is no page or the page has no widget, so an id from an earlier
// dashboard or page does not linger.
void AppTablero::seleccionar_primer_widget() {
    widget_seleccionado.reset();
    if (const std::optional<std::size_t> i = indice_pagina_activa()) {
        const vanta::PaginaDashboard& p = dashboard.paginas[*i];
        if (!p.widgets.empty()) widget_seleccionado = p.widgets.front().id;
    }
}

// ---- replacing the table or the dashboard

std::optional<std::string> AppTablero::fuente_sugerida() const {
    // The path of the data actually open takes precedence over the one stored in the dashboard.
    if (ruta_datos) return tabro::ruta_como_texto(*ruta_datos);
    return dashboard.ruta_origen_sugerida;
}

// Prefers the table as loaded over the one the plan produced, so a saved project or an export
// receives the columns the plan leaves out as well. The pointer leads into the optional members:
// it must not be kept past a change of either table.
const tabro::TablaDatos* AppTablero::tabla_mostrada() const {
    if (tabla_cargada) return &*tabla_cargada;
    if (tabla_efectiva) return &*tabla_efectiva;
    return nullptr;
}

// The effective table is derived from the loaded one, never from its own previous value, so
// changing a plan does not stack on the last. Call it after replacing tabla_cargada or editing the
// plan.
void AppTablero::aplicar_plan_datos() {
    if (!tabla_cargada) {
        tabla_efectiva.reset();
    } else {
        // A neutral plan gives a copy, which shares the loaded table's row blocks.
        tabla_efectiva = vanta::aplicar_plan_datos(*tabla_cargada, dashboard.plan_datos);
    }
    invalidar_calculos();
}

// The cached categories and ranges go, and both flags make the next recalcular_vista rebuild rows
// and figures.
void AppTablero::invalidar_calculos() {
    cache_categorias.clear();
    cache_rangos.clear();
    refiltrar = recalcular = true;
}

// Shared by the loaders. Keeping the dashboard is honoured when some page has a widget; one with
// none is replaced by a generated dashboard even if the caller asked to keep it.
void AppTablero::instalar_tabla(tabro::TablaDatos tabla, bool conservar_tablero) {
    const bool con_widgets = std::ranges::any_of(dashboard.paginas,
                                                 [](const vanta::PaginaDashboard& p) { return !p.widgets.empty(); });
    if (!conservar_tablero || !con_widgets) {
        // Read before the assignment below, because fuente_sugerida may take its answer from the
        // dashboard about to be replaced. The dashboard is likewise generated before the table is
        // moved into tabla_cargada.
        std::optional<std::string> sugerida = fuente_sugerida();
        dashboard = vanta::generar_auto_dashboard_ejecutivo(tabla);
        dashboard.ruta_origen_sugerida = std::move(sugerida);
        cambios_sin_guardar = false;
    }
    tabla_cargada = std::move(tabla);
    aplicar_plan_datos();
    if (tabla_efectiva && !tabla_efectiva->encabezados.empty() && columna_nuevo_slicer.empty()) {
        columna_nuevo_slicer = tabla_efectiva->encabezados.front();
    }
    seleccionar_primer_widget();
    textos_rango.clear();
}

void AppTablero::abrir_asistente() {
    const tabro::TablaDatos* tabla = tabla_mostrada();
    if (!tabla) {
        mensaje_estado = "Carga datos primero para usar el Asistente.";
        return;
    }
    roles_asistente = vanta::RolesAutoDashboard::detectar(*tabla, vanta::EnfoqueAutoDashboard::VentasYRutas);
    // Detection starts from the table alone; a plan the user has already set is carried into the
    // wizard instead of being lost.
    if (!dashboard.plan_datos.es_neutro()) roles_asistente.plan_datos = dashboard.plan_datos;
    paso_asistente = 0;
    mostrar_asistente = true;
}

// preguntar returns true when the question about unsaved changes has to be put first. The
// replacement then waits with its kind and is carried out through reemplazar; otherwise it happens
// now.
void AppTablero::nuevo_tablero() {
    if (!reemplazo.preguntar(cambios_sin_guardar, {ReemplazoPendiente::Tipo::Nuevo, {}})) instalar_nuevo_tablero();
}

void AppTablero::cargar_dataset_demo() {
    if (!reemplazo.preguntar(cambios_sin_guardar, {ReemplazoPendiente::Tipo::Demo, {}})) instalar_dataset_demo();
}

// Clearing the project and dashboard paths makes the next guardar_rapido ask for a file rather
// than write the blank dashboard over the previous document. The new dashboard is assigned before
// the plan is applied, since the plan is read from it.
void AppTablero::instalar_nuevo_tablero() {
    ruta_datos.reset();
    ruta_proyecto.reset();
    ruta_tablero.reset();
    proyecto_base.reset();
    dashboard = vanta::DashboardVanta::nuevo();
    tabla_cargada = tabla_nuevo_tablero();
    aplicar_plan_datos();
    // The new dashboard has no widget: a selection left from before would name none.
    widget_seleccionado.reset();
    cambios_sin_guardar = false;
    textos_rango.clear();
    mensaje_estado = "Nuevo tablero BI en blanco creado.";
}

void AppTablero::instalar_dataset_demo() {
    tabro::TablaDatos tabla = tabla_demo();
    ruta_datos.reset();
    ruta_proyecto.reset();
    ruta_tablero.reset();
    proyecto_base.reset();
    // Roles and dashboard are worked out while the local table still holds its rows; it is moved
    // into the window afterwards.
    const vanta::RolesAutoDashboard roles =
        vanta::RolesAutoDashboard::detectar(tabla, vanta::EnfoqueAutoDashboard::VentasYRutas);
    dashboard = vanta::generar_auto_dashboard_personalizado(tabla, roles);
    tabla_cargada = std::move(tabla);
    aplicar_plan_datos();
    seleccionar_primer_widget();
    textos_rango.clear();
    cambios_sin_guardar = false;
    mensaje_estado = "Dataset comercial demo cargado (Pareto, Rutas, Márgenes, Baja Rotación y Línea de Tiempo).";
}

void AppTablero::incluir_todas_columnas() { dashboard.plan_datos.columnas_excluidas.clear(); }

// Edits the plan's exclusions and nothing more: the effective table follows at the next
// aplicar_plan_datos. Without a table, the list is simply left empty.
void AppTablero::solo_columnas_clave() {
    dashboard.plan_datos.columnas_excluidas.clear();
    if (const tabro::TablaDatos* t = tabla_mostrada()) {
        dashboard.plan_datos.columnas_excluidas = columnas_solo_clave(*t);
    }
}

// The flag says that something is unsaved; the counter tells a job that finishes later whether
// more edits came after its copy was taken.
void AppTablero::marcar_cambio() {
    cambios_sin_guardar = true;
    ++edicion;
}

// ---- replacing a modified dashboard

void AppTablero::reemplazar(const ReemplazoPendiente& r) {
    // These calls skip the question, which has been answered by now; going through nuevo_tablero
    // or abrir_archivo would ask it again.
    switch (r.tipo) {
        case ReemplazoPendiente::Tipo::Archivo: abrir_archivo_confirmado(r.ruta); break;
        case ReemplazoPendiente::Tipo::Nuevo: instalar_nuevo_tablero(); break;
        case ReemplazoPendiente::Tipo::Demo: instalar_dataset_demo(); break;
    }
}

// The state is read when an action is called, not when this set is built. That matters for saving:
// guardar_rapido writes a .vdsh before returning but saves a project as a job, so the unsaved mark
// may clear well after the call, and atender_reemplazo_tras_guardar looks again with the same
// actions.
velto::AccionesReemplazo<AppTablero::ReemplazoPendiente> AppTablero::acciones_reemplazo() {
    return {.guardar = [this] { guardar_rapido(); },
            .sin_guardar = [this] { return cambios_sin_guardar; },
            .ocupado = [this] { return ocupado(); },
            .reemplazar = [this](ReemplazoPendiente r) { reemplazar(r); }};
}

void AppTablero::responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta) {
    reemplazo.responder(respuesta, acciones_reemplazo());
}

void AppTablero::atender_reemplazo_tras_guardar() { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

// ---- other commands

void AppTablero::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    // The next frame applies the new look.
    marco.tema_aplicado.reset();
    // Only the keys this window changed are written, under the file's lock, over what other
    // programs saved meanwhile; a failed write keeps the new theme for this window.
    (void)config.guardar();
}

void AppTablero::abrir_ayuda() {
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "vanta"); !r) mensaje_estado = r.error();
}

std::array<float, 4> AppTablero::color_fondo() const {
    // Channels are given from 0 to 1, so the 8-bit values are divided by 255: 18 becomes about
    // 0.07.
    if (config->tema == velto::TemaSuite::Oscuro) return {18.0f / 255.0f, 22.0f / 255.0f, 28.0f / 255.0f, 1.0f};
    return {242.0f / 255.0f, 244.0f / 255.0f, 247.0f / 255.0f, 1.0f};
}

}  // namespace vanta_ui
