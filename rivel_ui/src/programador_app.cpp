// The scheduling side of the automation window, free of drawing: the batch tab's folder
// dialogs and requests, the scheduled task list, the programmer tab's requests (the list's,
// run now, take the open flow and data, crontab registration) and the run's job result.
#include <algorithm>
#include <set>

#include "rivel_ui/app.hpp"
#include "rivel_ui/solicitudes.hpp"
#include "tabro_core/rutas.hpp"

namespace rivel_ui {

namespace {

// Applies the requests of the batch and programmer tabs to the batch options, the task catalogue
// and the crontab. A dialog request leaves through pedir_dialogo_programador, and the chosen path
// is stored by aplicar_dialogo_programador. Task edits go through tarea_actual, which keeps the
// selected index in range, and are followed by a save of the catalogue. A task run gets its input
// when it starts, and instalar_tarea_ejecutada later writes its outcome back by task id. Saving
// may replace the catalogue, so task pointers have to be fetched again afterwards.
struct DatosDialogo {
    velto::TipoDialogo tipo;
    const char* titulo;
    std::vector<velto::FiltroArchivo> filtros;
};

DatosDialogo datos_dialogo(DialogoProgramador d) {
    using enum velto::TipoDialogo;
    switch (d) {
        case DialogoProgramador::CarpetaEntradaLote: return {Carpeta, "Seleccionar carpeta de entrada", {}};
        case DialogoProgramador::CarpetaSalidaLote: return {Carpeta, "Seleccionar carpeta destino", {}};
        case DialogoProgramador::DatosTarea:
            return {Abrir, "Seleccionar archivo de datos", velto::filtros_de(tabro::DialogoDatos::RivelDatosTarea)};
        case DialogoProgramador::FlujoTarea:
            return {Abrir, "Seleccionar flujo .vrvl", {{"Flujo Velto Rivel (.vrvl)", {"vrvl"}}}};
        case DialogoProgramador::CarpetaSalidaTarea: return {Carpeta, "Seleccionar carpeta de salida", {}};
        case DialogoProgramador::PlantillaTarea:
            return {Abrir, "Seleccionar plantilla .vdss", {{"Plantilla Velto Dossa (.vdss)", {"vdss"}}}};
        case DialogoProgramador::RespaldoTarea: return {Carpeta, "Carpeta de respaldo adicional", {}};
    }
    // Reached only by a value outside the enumerators listed above; the function still has to
    // return something.
    return {Abrir, "", {}};
}

}  // namespace

void AppFlujos::pedir_dialogo_programador(DialogoProgramador dialogo) {
    if (!dialogos) return;
    DatosDialogo d = datos_dialogo(dialogo);
    velto::PeticionDialogo p;
    p.tipo = d.tipo;
    p.titulo = d.titulo;
    p.filtros = std::move(d.filtros);
    // The enumerator travels as an integer label, so casting it back tells which field the chosen
    // path belongs to.
    p.etiqueta = static_cast<int>(dialogo);
    (void)dialogos->pedir(std::move(p));
}

// The two batch folders go into opciones_lote and return early, without needing a task or saving
// the catalogue. The other choices write a text path into the current task and end in one save.
void AppFlujos::aplicar_dialogo_programador(DialogoProgramador dialogo, const fs::path& ruta) {
    if (dialogo == DialogoProgramador::CarpetaEntradaLote) {
        opciones_lote.carpeta_entrada = ruta;
        // Only an empty output folder is filled in: choosing /datos gives /datos/salida_velto,
        // while a folder set earlier is kept.
        if (opciones_lote.carpeta_salida.empty()) opciones_lote.carpeta_salida = ruta / "salida_velto";
        return;
    }
    if (dialogo == DialogoProgramador::CarpetaSalidaLote) {
        opciones_lote.carpeta_salida = ruta;
        return;
    }
    rivel::TareaProgramadaRivel* t = tarea_actual();
    if (!t) return;
    std::string texto = tabro::ruta_como_texto(ruta);
    switch (dialogo) {
        case DialogoProgramador::DatosTarea: t->ruta_datos_entrada = std::move(texto); break;
        case DialogoProgramador::FlujoTarea: t->ruta_flujo_vrvl = std::move(texto); break;
        case DialogoProgramador::CarpetaSalidaTarea: t->carpeta_salida = std::move(texto); break;
        case DialogoProgramador::PlantillaTarea: t->ruta_plantilla_vdss = std::move(texto); break;
        case DialogoProgramador::RespaldoTarea: t->carpeta_respaldo = std::move(texto); break;
        // Leaves before the save below, since no field of the task was changed.
        default: return;
    }
    guardar_catalogo_tareas();
}

void AppFlujos::nueva_tarea() {
    // Two tasks with one scheduler name would share one crontab line: the number is the
    // first from the task count on whose name no task's line uses yet.
    std::set<std::string> en_uso;
    // Scheduler names are compared instead of ids, because it is the name that identifies the
    // crontab line.
    for (const rivel::TareaProgramadaRivel& t : catalogo_tareas.tareas) en_uso.insert(rivel::nombre_tarea_windows(t.id));
    // With 3 tasks the search starts at 4, and goes on to 5 if the name for tarea_velto_4 is
    // taken. After deletions the count alone could give a number still in use.
    std::size_t n = catalogo_tareas.tareas.size() + 1;
    while (en_uso.contains(rivel::nombre_tarea_windows("tarea_velto_" + std::to_string(n)))) ++n;
    rivel::TareaProgramadaRivel t = rivel::TareaProgramadaRivel::nueva();
    t.id = "tarea_velto_" + std::to_string(n);
    t.nombre = "Tarea Automatizada #" + std::to_string(n);
    catalogo_tareas.tareas.push_back(std::move(t));
    tarea_seleccionada = catalogo_tareas.tareas.size() - 1;
    // The text shown there was about the task selected before, so it is cleared whenever the
    // selection changes.
    estado_windows.reset();
    guardar_catalogo_tareas();
}

// The last remaining task is never removed. The catalogue is changed and saved first, and the
// crontab is dealt with after that.
void AppFlujos::eliminar_tarea() {
    auto& tareas = catalogo_tareas.tareas;
    if (tareas.size() < 2) return;
    const std::size_t i = std::min(tarea_seleccionada, tareas.size() - 1);
    // A copy, because the erase below destroys the task and the id is still needed for its crontab
    // line.
    const std::string id = tareas[i].id;
    tareas.erase(tareas.begin() + static_cast<std::ptrdiff_t>(i));
    // The same index now points at the task that followed. Deleting the last of three, index 2,
    // leaves two tasks and selects index 1.
    tarea_seleccionada = std::min(i, tareas.size() - 1);
    estado_windows.reset();
    guardar_catalogo_tareas();
    // A task that is gone must not keep running from cron; a line another task still
    // answers to stays. A task that never was registered has no line: nothing to say then.
    const std::string linea = rivel::nombre_tarea_windows(id);
    // Runs after the erase, so the deleted task is not counted as a user of its own line.
    const bool compartida = std::any_of(tareas.begin(), tareas.end(), [&](const rivel::TareaProgramadaRivel& t) {
        return rivel::nombre_tarea_windows(t.id) == linea;
    });
    if (!compartida) {
        if (auto r = rivel::eliminar_tarea_de_windows(id, ejecutor_crontab)) mensaje_estado = std::move(*r);
    }
}

// The index is stored as given; tarea_actual brings it into range when it is used.
void AppFlujos::seleccionar_tarea(std::size_t indice) {
    tarea_seleccionada = indice;
    estado_windows.reset();
}

// Returns null for an empty catalogue; otherwise it also corrects the stored selection, so index 5
// among 3 tasks becomes 2. The pointer leads into the vector, so adding, erasing or replacing
// tasks makes it invalid.
rivel::TareaProgramadaRivel* AppFlujos::tarea_actual() {
    auto& tareas = catalogo_tareas.tareas;
    if (tareas.empty()) return nullptr;
    tarea_seleccionada = std::min(tarea_seleccionada, tareas.size() - 1);
    return &tareas[tarea_seleccionada];
}

// Carries out every request that is set, in a fixed order: list changes, dialog, edits and their
// save, run, then crontab work. Anything after the list changes acts on the task selected by then.
void AppFlujos::aplicar_solicitudes_programador(const SolicitudesProgramador& p) {
    // The list's requests change which task the editor's requests are about.
    if (p.nueva) nueva_tarea();
    if (p.eliminar) eliminar_tarea();
    if (p.seleccionar) seleccionar_tarea(*p.seleccionar);
    if (p.dialogo) pedir_dialogo_programador(*p.dialogo);
    // A failure to open says nothing.
    if (p.abrir && abrir_externo) (void)abrir_externo(*p.abrir);
    rivel::TareaProgramadaRivel* t = tarea_actual();
    if (!t) return;
    bool modificada = p.modificado;
    if (p.usar_actual) {
        // A path the application does not have leaves the task's own path untouched, while the
        // name is always replaced.
        if (ruta_datos) t->ruta_datos_entrada = tabro::ruta_como_texto(*ruta_datos);
        if (ruta_flujo) t->ruta_flujo_vrvl = tabro::ruta_como_texto(*ruta_flujo);
        t->nombre = "Tarea — " + flujo.nombre;
        mensaje_estado = "Flujo y origen actuales vinculados a la tarea seleccionada.";
        modificada = true;
    }
    // Editor changes and usar_actual share this single save, made before the task is run or
    // registered.
    if (modificada) guardar_catalogo_tareas();
    if (p.ejecutar) ejecutar_tarea_en_segundo_plano();
    // Saving may have replaced the catalogue: the task is looked up again.
    t = tarea_actual();
    if (!t) return;
    if (p.registrar) {
        guardar_catalogo_tareas();
        t = tarea_actual();
        // Without the program's own path no crontab line can be built, so the error text is made
        // here and the crontab is not touched.
        std::expected<std::string, std::string> r =
            programa_cron ? rivel::registrar_tarea_en_windows(*t, *programa_cron, rivel::EntornoCron::actual(),
                                                              ejecutor_crontab)
                          : std::unexpected(std::string("No se pudo determinar la ruta de velto_rivel; la tarea no se "
                                                        "registró en cron."));
        mensaje_estado = r ? *r : r.error();
        estado_windows = mensaje_estado;
    }
    if (p.quitar) {
        auto r = rivel::eliminar_tarea_de_windows(t->id, ejecutor_crontab);
        mensaje_estado = r ? *r : r.error();
        estado_windows = mensaje_estado;
    }
    // Comes after registering and removing, so the answer reflects what those steps did in the
    // same frame.
    if (p.consultar) estado_windows = rivel::consultar_tarea_en_windows(t->id, ejecutor_crontab);
}

void AppFlujos::aplicar_solicitudes_pestana_lotes(const SolicitudesPestanaLotes& s) {
    if (s.dialogo) pedir_dialogo_programador(*s.dialogo);
    if (s.procesar) procesar_carpeta_en_segundo_plano();
}

// Does nothing while another job runs or when pending edits do not compile, so the task is never
// started with a script that failed.
void AppFlujos::ejecutar_tarea_en_segundo_plano() {
    if (trabajo) return;
    if (!compilar_edicion_pendiente()) return;
    guardar_catalogo_tareas();
    const rivel::TareaProgramadaRivel* t = tarea_actual();
    if (!t) return;
    EntradaTarea entrada{*t, tabla_entrada, flujo};
    const std::string nombre = t->nombre;
    // The lambda owns the input and is mutable, because a const capture could not be moved on into
    // the worker body.
    trabajo.iniciar("Ejecutando tarea '" + nombre + "'", "Generando datos y reporte de la tarea...",
                    [entrada = std::move(entrada)](EmisorRivel& e) mutable {
                        trabajo_tarea_programada(std::move(entrada), e);
                    });
}

// Tasks are matched by id, since positions may have changed during the run. If the task was
// deleted meanwhile no entry is updated, but the message and the result are still taken.
void AppFlujos::instalar_tarea_ejecutada(MensajeTrabajo::Tarea& m) {
    // Only the run's outcome is taken: the task's other fields stay as the catalogue has them.
    for (rivel::TareaProgramadaRivel& t : catalogo_tareas.tareas) {
        if (t.id != m.tarea.id) continue;
        t.ultima_ejecucion = m.tarea.ultima_ejecucion;
        t.ultimo_resultado = m.tarea.ultimo_resultado;
        t.ultimo_archivo_generado = m.tarea.ultimo_archivo_generado;
    }
    // Must come before the next line, which moves the result this text is read from.
    mensaje_estado = m.resultado.mensaje;
    resultado_tarea = std::move(m.resultado);
    guardar_catalogo_tareas();
}

}  // namespace rivel_ui
