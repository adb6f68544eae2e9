// Opening documents and data by their kind, the sheet picker's choice, the file dialogs, the
// reload (F5), saving the dashboard and the project, the HTML export and the hand-off to the
// sheet program.
#include <system_error>

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "vanta_ui/solicitudes.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/plataforma.hpp"

namespace vanta_ui {

namespace {

// Whether the path's metadata can be read.
bool existe(const fs::path& ruta) {
    // The error_code overload does not throw. A path whose state cannot be read gives false, so
    // the reload treats it like a missing file.
    std::error_code ec;
    return fs::exists(ruta, ec);
}

// Empty when the program's own path cannot be found; the dashboard job receives that absence as it
// is.
std::optional<fs::path> carpeta_del_programa() {
    if (auto p = velto::ruta_programa_actual()) return p->parent_path();
    return std::nullopt;
}

}  // namespace

// ---- opening

void AppTablero::dialogo_abrir_archivo() { pedir_dialogo(DialogoPendiente::Abrir); }

// While a job runs the request is dropped, and this is checked before preguntar so that the user
// is not asked about unsaved work for a file that would not be opened.
void AppTablero::abrir_archivo(const fs::path& ruta) {
    if (trabajo) return;
    if (!reemplazo.preguntar(cambios_sin_guardar, {ReemplazoPendiente::Tipo::Archivo, ruta})) abrir_archivo_confirmado(ruta);
}

// Projects, dashboards and data files open in this window, through the usual question about
// unsaved changes. A file of another module is passed to that program instead, leaving this
// window's document alone; a failed launch shows its error.
void AppTablero::abrir_reciente(const fs::path& ruta) {
    const velto::TipoModuloSuite tipo = velto::modulo_para_archivo(ruta);
    if (tipo == velto::TipoModuloSuite::Vanta || tipo == velto::TipoModuloSuite::Tabro) {
        abrir_archivo(ruta);
        return;
    }
    const std::string texto = tabro::ruta_como_texto(ruta);
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, velto::id_programa(tipo), texto); !r) {
        mensaje_estado = r.error();
        return;
    }
    mensaje_estado = "'" + nombre_archivo_o(ruta, texto) + "' se abre en " + std::string(velto::titulo(tipo)) + ".";
}

// Picks a job by the kind of file and returns at once; the document changes when the result is
// installed. The running job is checked again because reemplazar comes here without passing
// through abrir_archivo. The lambdas hold a copy of the path, since the caller's reference may not
// outlive the job.
void AppTablero::abrir_archivo_confirmado(const fs::path& ruta) {
    if (trabajo) return;
    const tabro::TipoArchivoTabla tipo = tipo_datos(ruta);
    const std::string nombre = nombre_archivo_o(ruta, "archivo");
    if (tipo == tabro::TipoArchivoTabla::Proyecto) {
        trabajo.iniciar("Abriendo '" + nombre + "'", "Leyendo proyecto unificado .vtbr...",
                        [r = ruta](EmisorVanta& e) { trabajo_abrir_proyecto(r, false, e); });
    } else if (tabro::extension_minuscula(ruta) == "vdsh") {
        // Taken as a plain value here so that the worker does not have to look at tabla_cargada,
        // which belongs to the window.
        const bool hay_tabla = tabla_cargada.has_value();
        trabajo.iniciar("Abriendo tablero '" + nombre + "'", "Cargando configuración visual...",
                        [r = ruta, hay_tabla, s = config->separador_por_defecto,
                         c = carpeta_del_programa()](EmisorVanta& e) { trabajo_abrir_tablero(r, hay_tabla, s, c, e); });
    } else if (tipo == tabro::TipoArchivoTabla::Libro) {
        // A book takes two jobs: this one lists its sheets, and cargar_excel reads the table once
        // a sheet has been picked.
        trabajo.iniciar("Inspeccionando '" + nombre + "'", "Listando hojas del libro Excel...",
                        [r = ruta](EmisorVanta& e) { trabajo_inspeccionar_libro(r, e); });
    } else {
        // Any remaining kind is read as separated text. The false flag marks it as a new document,
        // so the project link is dropped and a dashboard is generated.
        cargar_csv(ruta, false);
    }
}

void AppTablero::cargar_csv(const fs::path& ruta, bool conservar_tablero) {
    if (trabajo) return;
    // The separator is settled before the job starts, while the configuration can be read from the
    // window, and travels to the worker by value.
    const tabro::SeparadorPorDefecto separador =
        tabro::separador_de_archivo(ruta, opciones_datos(config->separador_por_defecto));
    trabajo.iniciar("Cargando '" + nombre_archivo_o(ruta, "datos.csv") + "'",
                    "Leyendo registros CSV / TSV en segundo plano...",
                    [r = ruta, separador, conservar_tablero](EmisorVanta& e) {
                        trabajo_cargar_csv(r, separador, conservar_tablero, e);
                    });
}

void AppTablero::cargar_excel(const fs::path& ruta, std::optional<std::string> hoja, bool conservar_tablero) {
    if (trabajo) return;
    trabajo.iniciar("Cargando '" + nombre_archivo_o(ruta, "libro.xlsx") + "'", "Leyendo libro Excel...",
                    [r = ruta, h = std::move(hoja), conservar_tablero](EmisorVanta& e) {
                        trabajo_cargar_excel(r, h, conservar_tablero, e);
                    });
}

// Reads the data again under the current dashboard: a project is opened for its data alone, and
// the other two routes pass the flag that keeps the dashboard. A book uses the sheet remembered in
// hoja_excel, so the picker does not appear.
void AppTablero::cargar_datos_origen(const fs::path& ruta) {
    if (trabajo) return;
    const tabro::TipoArchivoTabla tipo = tipo_datos(ruta);
    if (tipo == tabro::TipoArchivoTabla::Proyecto) {
        trabajo.iniciar("Recargando '" + nombre_archivo_o(ruta, "datos") + "'", "Leyendo datos desde .vtbr...",
                        [r = ruta](EmisorVanta& e) { trabajo_abrir_proyecto(r, true, e); });
    } else if (tipo == tabro::TipoArchivoTabla::Libro) {
        cargar_excel(ruta, hoja_excel, true);
    } else {
        cargar_csv(ruta, true);
    }
}

// The cases go from the most specific. A project with no separate data file is read again for its
// data; with no data path otherwise, the plan is reapplied to the table in memory; a data path
// that is gone leaves the table as it was and says so. A project whose file has disappeared, with
// no data path, falls into the second case.
void AppTablero::recargar_datos() {
    if (trabajo) return;
    if (ruta_proyecto && existe(*ruta_proyecto) && !ruta_datos) {
        cargar_datos_origen(*ruta_proyecto);
        return;
    }
    if (!ruta_datos) {
        aplicar_plan_datos();
        mensaje_estado = "Cachés recalculados sobre la tabla en memoria.";
        return;
    }
    if (!existe(*ruta_datos)) {
        mensaje_estado = "El archivo de origen ya no existe en disco.";
        return;
    }
    cargar_datos_origen(*ruta_datos);
}

// If a sheet and a close were both recorded, the choice wins. Closing forgets the waiting book
// without touching the loaded table.
void AppTablero::aplicar_solicitudes_selector_hoja(SolicitudesSelectorHoja s) {
    if (s.hoja) {
        elegir_hoja_pendiente(*s.hoja);
    } else if (s.cerrar) {
        mostrar_selector_hojas = false;
        libro_pendiente.reset();
    }
}

void AppTablero::elegir_hoja_pendiente(const std::string& hoja) {
    // The path is copied into the job during this call, so the pending one can be cleared right
    // after. Passing false treats the book as a new document.
    if (libro_pendiente) cargar_excel(*libro_pendiente, hoja, false);
    mostrar_selector_hojas = false;
    libro_pendiente.reset();
}

// ---- dialogs

void AppTablero::pedir_dialogo(DialogoPendiente dialogo) {
    // The label carries the dialog's kind through to atender_dialogos, which casts it back to
    // decide what to do with the path. Saving is the default type, and the open case alone changes
    // it.
    velto::PeticionDialogo p;
    p.etiqueta = static_cast<int>(dialogo);
    p.tipo = velto::TipoDialogo::Guardar;
    // A blank name proposes "tablero.vdsh" here, while the HTML case relies on
    // nombre_archivo_seguro and proposes "dashboard.html".
    const bool sin_nombre = tabro::recortar(dashboard.nombre).empty();
    switch (dialogo) {
        case DialogoPendiente::Abrir:
            p.tipo = velto::TipoDialogo::Abrir;
            p.titulo = "Abrir proyecto, tablero o datos — Velto Vanta";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::VantaAbrir);
            break;
        case DialogoPendiente::GuardarTablero:
            p.titulo = "Guardar tablero Velto Vanta (.vdsh)";
            p.filtros = {{"Tablero Velto Vanta", {"vdsh"}}};
            p.nombre_propuesto = sin_nombre ? "tablero.vdsh" : nombre_archivo_seguro(dashboard.nombre) + ".vdsh";
            break;
        case DialogoPendiente::GuardarProyecto: {
            p.titulo = "Guardar proyecto completo (.vtbr)";
            p.filtros = {{"Proyecto Velto Tabro", {"vtbr"}}};
            const bool con_nombre = tabla_efectiva && !tabro::recortar(tabla_efectiva->nombre_archivo).empty();
            p.nombre_propuesto =
                con_nombre ? nombre_archivo_seguro(tabla_efectiva->nombre_archivo) + ".vtbr" : "proyecto_velto.vtbr";
            break;
        }
        case DialogoPendiente::ExportarHtml:
            p.titulo = "Exportar Dashboard Interactivo Estático (.html)";
            p.filtros = {{"Página Web HTML", {"html"}}};
            p.nombre_propuesto = nombre_archivo_seguro(dashboard.nombre) + ".html";
            break;
    }
    if (dialogos) dialogos->pedir(std::move(p));
}

// The answer arrives in a later call than the request, so the window may have changed in between.
// The functions called here therefore check again for themselves, as exportar_html_en does with
// the running job and the table.
void AppTablero::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    if (!r || !r->ruta) return;  // cancelled: nothing happens
    const fs::path& ruta = *r->ruta;
    switch (static_cast<DialogoPendiente>(r->etiqueta)) {
        case DialogoPendiente::Abrir: abrir_archivo(ruta); break;
        case DialogoPendiente::GuardarTablero: guardar_tablero_en(ruta); break;
        case DialogoPendiente::GuardarProyecto: guardar_proyecto_en(ruta); break;
        case DialogoPendiente::ExportarHtml: exportar_html_en(ruta); break;
    }
}

// ---- saving

tabro::ProyectoVtbr AppTablero::construir_proyecto() const {
    // Starts from the project last read or written, so the parts this window does not set survive
    // a save. Name, table, data path, linked tables and dashboard are then set from the current
    // state; the project's own name stays unless it is blank.
    tabro::ProyectoVtbr p = proyecto_base.value_or(tabro::ProyectoVtbr{});
    if (!proyecto_base || tabro::recortar(p.nombre).empty()) p.nombre = dashboard.nombre;
    p.tabla.reset();
    if (const tabro::TablaDatos* t = tabla_mostrada()) p.tabla = *t;
    p.ruta_datos_origen.reset();
    if (ruta_datos) p.ruta_datos_origen = tabro::ruta_como_texto(*ruta_datos);
    p.tablas_enlazadas = tablas_enlazadas;
    p.dashboard_vanta.reset();
    if (dashboard_no_convertido && dashboard_no_convertido->second == dashboard) {
        // A dashboard this program could not read goes back as it came while untouched.
        p.dashboard_vanta = dashboard_no_convertido->first;
    } else if (auto valor = dashboard.a_valor_json()) {
        p.dashboard_vanta = std::move(*valor);
    }
    return p;
}

void AppTablero::iniciar_guardado_proyecto(const fs::path& ruta, bool con_dialogo) {
    if (trabajo) return;
    // A large table takes longer than a frame to write: the save runs as a job.
    trabajo.iniciar("Guardando '" + nombre_archivo_o(ruta, "proyecto.vtbr") + "'", "Preparando proyecto .vtbr...",
                    [p = construir_proyecto(), r = ruta, con_dialogo, n = edicion](EmisorVanta& e) mutable {
                        trabajo_guardar_proyecto(std::move(p), r, con_dialogo, n, e);
                    });
}

// An open project takes precedence over a .vdsh path, and with neither the save dialog opens. The
// .vdsh is written within this call, so its mark can be cleared here; the project's is cleared
// when its job reports back.
void AppTablero::guardar_rapido() {
    if (ruta_proyecto) {
        iniciar_guardado_proyecto(*ruta_proyecto, false);
        return;
    }
    if (ruta_tablero) {
        if (auto r = dashboard.guardar_archivo(*ruta_tablero); !r) {
            mensaje_estado = "Error al guardar .vdsh: " + r.error().mensaje();
            return;
        }
        cambios_sin_guardar = false;
        mensaje_estado = "Tablero .vdsh guardado.";
        return;
    }
    guardar_tablero_como();
}

void AppTablero::guardar_tablero_como() { pedir_dialogo(DialogoPendiente::GuardarTablero); }

void AppTablero::guardar_proyecto_como() { pedir_dialogo(DialogoPendiente::GuardarProyecto); }

// The path is adopted after the write succeeds, so a failed save leaves both the earlier target
// and the unsaved mark in place.
void AppTablero::guardar_tablero_en(const fs::path& ruta) {
    if (auto r = dashboard.guardar_archivo(ruta); !r) {
        mensaje_estado = "Error al guardar .vdsh: " + r.error().mensaje();
        return;
    }
    ruta_tablero = ruta;
    cambios_sin_guardar = false;
    mensaje_estado = "Tablero '" + nombre_archivo_o(ruta, "tablero.vdsh") + "' guardado.";
    config.registrar_reciente(ruta, mensaje_estado);
}

void AppTablero::guardar_proyecto_en(const fs::path& ruta) { iniciar_guardado_proyecto(ruta, true); }

// ---- export and hand-off

void AppTablero::exportar_html() {
    // Checked before the dialog opens, to avoid asking for a path that could not be used.
    if (trabajo) return;
    if (!tabla_mostrada()) {
        mensaje_estado = "Carga datos antes de exportar a Web HTML.";
        return;
    }
    pedir_dialogo(DialogoPendiente::ExportarHtml);
}

// The same conditions are tested again because a job may have started, or the table may have gone,
// while the dialog was open.
void AppTablero::exportar_html_en(const fs::path& ruta) {
    if (trabajo) return;
    const tabro::TablaDatos* tabla = tabla_mostrada();
    if (!tabla) {
        mensaje_estado = "Carga datos antes de exportar a Web HTML.";
        return;
    }
    std::string nombre = nombre_archivo_o(ruta, "dashboard.html");
    EntradaExportacion entrada{ruta, dashboard, *tabla, tablas_enlazadas, nombre};
    trabajo.iniciar("Exportando '" + nombre + "'", "Renderizando gráficas SVG e indicadores HTML5...",
                    [entrada = std::move(entrada)](EmisorVanta& e) { trabajo_exportar_html(entrada, e); });
}

// The hand-off uses construir_proyecto, so the other program receives the session with its unsaved
// edits. The edit number goes along so that the result clears the mark just when the project file
// was written and nothing changed since.
void AppTablero::editar_en_tabro() {
    if (trabajo) return;
    // The unsaved mark is cleared when the worker reports the project's file written, not
    // before: a failed write keeps the work marked as unsaved.
    EntradaSesion entrada{construir_proyecto(), ruta_proyecto, carpeta_programas, edicion};
    trabajo.iniciar("Enviando sesión a Velto Tabro", "Preparando archivo de proyecto .vtbr...",
                    [entrada = std::move(entrada)](EmisorVanta& e) { trabajo_sesion_tabro(entrada, e); });
}

}  // namespace vanta_ui
