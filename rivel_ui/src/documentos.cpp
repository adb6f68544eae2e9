// Opening documents by their kind, the file dialogs, saving the flow, the exports and the
// script compilation.
#include <algorithm>
#include <system_error>

#include "rivel_ui/app.hpp"
#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/tipos_archivo.hpp"
#include "tabro_engine/receta.hpp"
#include "velto_rivel_core/demo.hpp"

namespace rivel_ui {

namespace {

const velto::FiltroArchivo kFiltroFlujo{"Flujo Velto Rivel", {"vrvl"}};

}  // namespace

// Replaces the flow and whatever was derived from the old one, including typed script text. The
// file path and the modified mark are left to the caller because they depend on the source: a
// .vrvl keeps its path and counts as saved, a recipe has no path and counts as modified, and an
// example has no path and counts as unmodified.
void AppFlujos::instalar_flujo(rivel::FlujoVrvl nuevo) {
    flujo = std::move(nuevo);
    diagrama_cambiado();
    // Nothing selected: the palette's next step goes to the end of the chain.
    nodo_seleccionado.reset();
    descartar_resultado();
    regenerar_script();
    mostrar_bienvenida = false;
    lienzo_al_origen = true;
}

// The callbacks read the window when they are invoked, not when they are built, so sin_guardar
// sees whether a save has really succeeded. guardar_flujo may do no more than open a dialog.
velto::AccionesReemplazo<AppFlujos::ReemplazoPendiente> AppFlujos::acciones_reemplazo() {
    return {.guardar = [this] { guardar_flujo(); },
            .sin_guardar = [this] { return modificado; },
            .ocupado = [this] { return ocupado(); },
            .reemplazar =
                [this](ReemplazoPendiente r) {
                    // demo_ramas counts only when no document is set; otherwise the path decides.
                    if (r.documento) {
                        abrir_documento_confirmado(*r.documento);
                    } else {
                        instalar_demo(r.demo_ramas);
                    }
                }};
}

void AppFlujos::responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta) {
    reemplazo.responder(respuesta, acciones_reemplazo());
}

// Takes up a replacement that waits for a save. That save may go through a file dialog and finish
// well after the question was answered, or fail and leave the flow modified.
void AppFlujos::atender_reemplazo_tras_guardar() { reemplazo.atender_tras_guardar(acciones_reemplazo()); }

void AppFlujos::abrir_documento(const fs::path& ruta) {
    // Flows and recipes replace the open flow: not without the unsaved-changes question.
    const std::optional<std::string> extension = tabro::extension_minuscula(ruta);
    // True from preguntar means the question is now open, and the request waits in reemplazo until
    // it is answered. Data and projects skip the question because they leave the open flow in
    // place.
    if ((extension == "vrvl" || extension == "vrcp") && reemplazo.preguntar(modificado, {ruta, false})) return;
    abrir_documento_confirmado(ruta);
}

// Opens without asking, so unsaved changes must have been dealt with before. Flows and recipes are
// read at once, and an error returns before the current flow is touched. Projects and data go to a
// job, which reports when it ends.
void AppFlujos::abrir_documento_confirmado(const fs::path& ruta) {
    const std::optional<std::string> extension = tabro::extension_minuscula(ruta);
    if (extension == "vrvl") {
        auto cargado = rivel::FlujoVrvl::cargar_archivo(ruta);
        if (!cargado) {
            mensaje_estado = "Error al abrir .vrvl: " + cargado.error().mensaje();
            return;
        }
        instalar_flujo(std::move(*cargado));
        ruta_flujo = ruta;
        modificado = false;
        // Its test data, when there is no input yet and the file is still there.
        if (!tabla_entrada && flujo.ruta_datos_prueba) {
            const fs::path datos(*flujo.ruta_datos_prueba);
            // With the error code, a path that cannot be checked counts as absent instead of
            // throwing, and the flow opens without its data.
            std::error_code ec;
            if (fs::exists(datos, ec)) cargar_datos_en_segundo_plano(datos);
        }
        mensaje_estado =
            "Flujo '" + flujo.nombre + "' cargado (" + std::to_string(flujo.nodos.size()) + " nodos).";
        config.registrar_reciente(ruta, mensaje_estado);
        return;
    }
    if (extension == "vrcp") {
        // Reading and parsing fail with different error types. Both are turned into text here so
        // that a single branch reports them; the empty initial error is overwritten on every path.
        std::expected<tabro::RecetaVrcp, std::string> receta = std::unexpected(std::string());
        if (auto texto = tabro::leer_archivo_utf8(ruta); !texto) {
            receta = std::unexpected(texto.error().mensaje());
        } else if (auto leida = tabro::RecetaVrcp::desde_json(*texto); !leida) {
            receta = std::unexpected(leida.error().mensaje());
        } else {
            receta = std::move(*leida);
        }
        if (!receta) {
            mensaje_estado = "Error al abrir .vrcp: " + receta.error();
            return;
        }
        instalar_flujo(rivel::FlujoVrvl::desde_receta(std::move(*receta)));
        // Not saved as a flow yet: a save asks for its file.
        ruta_flujo.reset();
        modificado = true;
        mensaje_estado = "Receta .vrcp importada como diagrama (" + std::to_string(flujo.nodos.size()) + " pasos).";
        config.registrar_reciente(ruta, mensaje_estado);
        return;
    }
    // Whatever is neither a flow nor a recipe ends up here. Projects must be separated first, as
    // cargar_datos_en_segundo_plano switches off their recognition and would treat one as a table.
    if (tabro::lector_de_archivo(ruta, tabro::ProgramaDatos::Rivel) == tabro::LectorArchivo::Proyecto) {
        abrir_proyecto_en_segundo_plano(ruta);
        return;
    }
    cargar_datos_en_segundo_plano(ruta);
}

void AppFlujos::abrir_archivo_dialogo() { pedir_dialogo(DialogoPendiente::Abrir); }

// Only asks for the dialog; the chosen path is collected later by atender_dialogos. The enum value
// travels as the tag that tells it which command the path belongs to. The type starts as a save
// dialog, and the two opening cases override it.
void AppFlujos::pedir_dialogo(DialogoPendiente dialogo) {
    velto::PeticionDialogo p;
    p.etiqueta = static_cast<int>(dialogo);
    p.tipo = velto::TipoDialogo::Guardar;
    const std::string base = nombre_archivo_flujo(flujo.nombre);
    switch (dialogo) {
        case DialogoPendiente::Abrir:
            p.tipo = velto::TipoDialogo::Abrir;
            p.titulo = "Abrir flujo, receta, proyecto o datos — Velto Rivel";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::RivelAbrir);
            break;
        case DialogoPendiente::GuardarFlujo:
            p.titulo = "Guardar flujo visual Velto Rivel (.vrvl)";
            p.filtros = {kFiltroFlujo};
            p.nombre_propuesto = base + ".vrvl";
            break;
        case DialogoPendiente::ExportarCsv:
            p.titulo = "Exportar resultado a CSV";
            p.filtros = {{"Archivo CSV", {"csv"}}};
            p.nombre_propuesto = "resultado_" + base + ".csv";
            break;
        case DialogoPendiente::ExportarExcel:
            p.titulo = "Exportar resultado a Excel";
            p.filtros = {{"Libro Excel", {"xlsx"}}};
            p.nombre_propuesto = "resultado_" + base + ".xlsx";
            break;
        case DialogoPendiente::ExportarReceta:
            p.titulo = "Exportar Receta compatible con Velto Tabro (.vrcp)";
            p.filtros = {{"Receta Velto Tabro", {"vrcp"}}};
            // The proposal uses the name a_receta gives the recipe, so the file matches its
            // contents even if that differs from the flow's name.
            p.nombre_propuesto = nombre_archivo_flujo(flujo.a_receta().nombre) + ".vrcp";
            break;
        case DialogoPendiente::EnlazarTabla:
            p.tipo = velto::TipoDialogo::Abrir;
            p.titulo = "Enlazar tabla auxiliar para UNIR / BUSCARX";
            p.filtros = velto::filtros_de(tabro::DialogoDatos::RivelEnlazar);
            break;
    }
    if (dialogos) dialogos->pedir(std::move(p));
}

// Hands a chosen path to the command that asked for it. The export functions receive the path this
// time, so they write instead of asking again.
void AppFlujos::atender_dialogos() {
    if (!dialogos) return;
    auto r = dialogos->tomar_resultado();
    if (!r || !r->ruta) return;  // cancelled: nothing happens
    fs::path ruta = std::move(*r->ruta);
    // Both enums share one tag, so the scheduler's values must start at CarpetaEntradaLote and
    // stay above those of DialogoPendiente. An overlap would send a path to the wrong command.
    if (r->etiqueta >= static_cast<int>(DialogoProgramador::CarpetaEntradaLote)) {
        aplicar_dialogo_programador(static_cast<DialogoProgramador>(r->etiqueta), ruta);
        return;
    }
    switch (static_cast<DialogoPendiente>(r->etiqueta)) {
        case DialogoPendiente::Abrir: abrir_documento(ruta); break;
        case DialogoPendiente::GuardarFlujo: guardar_flujo_en(ruta); break;
        case DialogoPendiente::ExportarCsv: exportar_resultado_csv(std::move(ruta)); break;
        case DialogoPendiente::ExportarExcel: exportar_resultado_excel(std::move(ruta)); break;
        case DialogoPendiente::ExportarReceta: exportar_receta_vrcp(std::move(ruta)); break;
        case DialogoPendiente::EnlazarTabla: enlazar_tabla_desde(ruta); break;
    }
}

// ---- saving and exporting

bool AppFlujos::compilar_edicion_pendiente() {
    // True also means there was nothing to compile. On false the message is already set and
    // callers must stop, or they would save or run a diagram older than the visible text. Checking
    // only the script tab fits elegir_pestana, which compiles on leaving it.
    if (pestana == Pestana::Script && script_editado) return compilar_script();
    return true;
}

// Writes to the known file or, for a flow without one, asks for it. The pending script edit is
// compiled first so the file holds what was typed. If writing fails, the flow stays marked as
// modified and replacing it still raises the question.
void AppFlujos::guardar_flujo() {
    if (!compilar_edicion_pendiente()) return;
    if (!ruta_flujo) {
        guardar_flujo_como();
        return;
    }
    if (auto r = flujo.guardar_archivo(*ruta_flujo); !r) {
        mensaje_estado = "Error al guardar .vrvl: " + r.error().mensaje();
        return;
    }
    modificado = false;
    mensaje_estado = "Flujo .vrvl guardado.";
}

void AppFlujos::guardar_flujo_como() {
    if (!compilar_edicion_pendiente()) return;
    pedir_dialogo(DialogoPendiente::GuardarFlujo);
}

// The new path is adopted only after the write succeeds. A failed save under another name
// therefore leaves later saves going to the earlier file.
void AppFlujos::guardar_flujo_en(const fs::path& ruta) {
    if (auto r = flujo.guardar_archivo(ruta); !r) {
        mensaje_estado = "Error al guardar .vrvl: " + r.error().mensaje();
        return;
    }
    ruta_flujo = ruta;
    modificado = false;
    mostrar_bienvenida = false;
    mensaje_estado = "Archivo .vrvl guardado correctamente.";
    config.registrar_reciente(ruta, mensaje_estado);
}

// The last result comes first, then the input, so a run that ended without a table shows the input
// again. The pointer is into the window's own state and is valid only until that result or input
// is replaced; jobs take a copy.
const tabro::TablaDatos* AppFlujos::tabla_actual() const {
    if (resultado && resultado->tabla_resultado) return &*resultado->tabla_resultado;
    if (tabla_entrada) return &*tabla_entrada;
    return nullptr;
}

void AppFlujos::exportar_resultado_csv(std::optional<fs::path> ruta) { exportar_tabla(FormatoExportacion::Csv, std::move(ruta)); }

void AppFlujos::exportar_resultado_excel(std::optional<fs::path> ruta) {
    exportar_tabla(FormatoExportacion::Excel, std::move(ruta));
}

// Runs twice for one export: without a path it opens the dialog, and atender_dialogos calls again
// with the path chosen. The table is looked up each time, so what is written is the table current
// when the dialog closes.
void AppFlujos::exportar_tabla(FormatoExportacion formato, std::optional<fs::path> ruta) {
    const tabro::TablaDatos* tabla = tabla_actual();
    if (!tabla) {
        mensaje_estado = "No hay tabla para exportar.";
        return;
    }
    const bool csv = formato == FormatoExportacion::Csv;
    if (!ruta) {
        pedir_dialogo(csv ? DialogoPendiente::ExportarCsv : DialogoPendiente::ExportarExcel);
        return;
    }
    // A large table takes longer than a frame to write: the export runs as a job.
    if (trabajo) return;
    // The job gets its own copy of the table, so a new run or another input can replace the
    // original while the file is being written.
    trabajo.iniciar(csv ? "Exportando resultado a CSV" : "Exportando resultado a Excel",
                    nombre_archivo_o(*ruta, csv ? "resultado.csv" : "resultado.xlsx"),
                    [formato, t = *tabla, r = std::move(*ruta)](EmisorRivel& e) { trabajo_exportar_tabla(formato, t, r, e); });
}

// No table is needed, since a recipe holds steps and not rows. It is written directly instead of
// through a job, so it also works while one is running.
void AppFlujos::exportar_receta_vrcp(std::optional<fs::path> ruta) {
    if (!compilar_edicion_pendiente()) return;
    if (!ruta) {
        pedir_dialogo(DialogoPendiente::ExportarReceta);
        return;
    }
    const tabro::RecetaVrcp receta = flujo.a_receta();
    if (auto r = receta.guardar(*ruta); !r) {
        mensaje_estado = "Error al exportar .vrcp: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Receta .vrcp exportada (" + std::to_string(receta.pasos.size()) +
                     " pasos activos listos para Velto Tabro).";
}

// ---- script

void AppFlujos::regenerar_script() {
    // Overwrites whatever was typed, so a caller that wants to keep an edit must look at
    // script_editado first. The messages go too, as they belong to the replaced text.
    texto_script = rivel::generar_script_flujo(flujo);
    script_editado = false;
    mensajes_script.clear();
}

// Builds a new diagram from the typed text. On every failure it returns false with the diagram,
// the text and script_editado unchanged, so the edit stays pending and can be corrected.
bool AppFlujos::compilar_script() {
    // The script holds advanced blocks only as comments: compiling it over a diagram that has
    // them would drop them and their links without a word, so the diagram stays as it is.
    const auto avanzados = static_cast<std::size_t>(
        std::ranges::count_if(flujo.nodos, [](const rivel::NodoRivel& n) { return n.avanzada.has_value(); }));
    if (avanzados > 0) {
        mensaje_estado = "El script no describe los " + std::to_string(avanzados) +
                         " bloque(s) avanzado(s) del diagrama: compilarlo los borraría. Quítalos del diagrama "
                         "antes de compilar o sigue editando el diagrama.";
        return false;
    }
    auto compilado = rivel::compilar_script(texto_script);
    if (!compilado) {
        mensaje_estado = "El script tiene " + std::to_string(compilado.error().size()) + " error(es) de sintaxis.";
        // The errors are moved only after the status text has counted them.
        mensajes_script = std::move(compilado.error());
        return false;
    }
    rivel::FlujoVrvl nuevo = std::move(*compilado);
    // The test data path is carried over from the replaced flow, so compiling does not detach the
    // flow from its data.
    nuevo.ruta_datos_prueba = flujo.ruta_datos_prueba;
    nuevo.auto_organizar();
    // instalar_flujo is not used here because it would regenerate the script over the user's text
    // and send the canvas back to its origin.
    flujo = std::move(nuevo);
    diagrama_cambiado();
    // The selection names a node of the replaced diagram, so it cannot be kept for the new one.
    nodo_seleccionado.reset();
    // The script text stays as typed.
    script_editado = false;
    mensajes_script.clear();
    modificado = true;
    // Besides dropping the old result, this raises the generation, so a run still working on the
    // previous diagram is refused when it ends.
    descartar_resultado();
    mensaje_estado = "Script compilado correctamente (" + std::to_string(flujo.nodos.size()) + " pasos generados).";
    return true;
}

// ---- examples

void AppFlujos::cargar_demo_basico() {
    // When the question has to be asked, the example is installed later by acciones_reemplazo; the
    // empty path marks the request as an example, and the flag says which one.
    if (!reemplazo.preguntar(modificado, {std::nullopt, false})) instalar_demo(false);
}

void AppFlujos::cargar_demo_ramas() {
    if (!reemplazo.preguntar(modificado, {std::nullopt, true})) instalar_demo(true);
}

void AppFlujos::instalar_demo(bool ramas) {
    // The input is replaced along with the flow, so the example runs on its own table and not on
    // data loaded earlier.
    tabla_entrada = ramas ? rivel::tabla_demo_ramas() : rivel::tabla_demo_basica();
    instalar_flujo(ramas ? rivel::flujo_demo_ramas() : rivel::flujo_demo_basico());
    // The advanced example shows its condition, the second node.
    if (ramas && flujo.nodos.size() > 1) nodo_seleccionado = flujo.nodos[1].id;
    mostrar_bloques_avanzados = ramas;
    // A half-made connection or a selected port refers to the previous diagram.
    conexion_pendiente.reset();
    puerto_seleccionado.reset();
    // An untouched example counts as having nothing to save, so opening something else does not
    // raise the question.
    modificado = false;
    // An example is a new flow: Ctrl+S asks for its file rather than writing it over the
    // flow opened before.
    ruta_flujo.reset();
    // Comes last, once table and flow are both in place. If another job holds the slot, the call
    // returns at once and the example appears without a result.
    ejecutar_flujo_en_segundo_plano(std::nullopt);
}

}  // namespace rivel_ui
