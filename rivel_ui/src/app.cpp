// The automation window's state: start-up, the job slot and what each job's result
// installs, and the commands that start jobs.
#include "rivel_ui/app.hpp"

#include <fmt/format.h>

#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_rivel_core/programador.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_ui_common/apertura_proyecto.hpp"

namespace rivel_ui {

// Trims and normalises the flow's name into a base name for the save dialogs, which add the
// extension themselves. When normalising leaves nothing, the fixed name stands in, so a proposal
// never consists of an extension alone.
std::string nombre_archivo_flujo(std::string_view nombre) {
    std::string r = rivel::normalizar_identificador(tabro::recortar(nombre));
    return r.empty() ? std::string("flujo_velto") : r;
}

// Dividing by 1000 turns microseconds into milliseconds, and two decimals are kept: 1234567 gives
// "1234.57".
std::string texto_milisegundos(std::uint64_t duracion_us) {
    return fmt::format("{:.2f}", static_cast<double>(duracion_us) / 1000.0);
}

// The alternative is used when the path yields no file name. The result is an own string, so the
// view passed in need not outlive the call.
std::string nombre_archivo_o(const fs::path& ruta, std::string_view alternativa) {
    return tabro::nombre_archivo_unicode(ruta).value_or(std::string(alternativa));
}

// Each path left out falls back to the user's own file, so a caller can point the window at other
// files. The document is opened last because that may already start a job, read the configuration
// or write the status text.
AppFlujos::AppFlujos(std::optional<std::string> documento, std::optional<fs::path> ruta_config,
                     std::optional<fs::path> ruta_catalogo_tareas)
    : config(ruta_config ? std::move(*ruta_config) : velto::ruta_config_usuario()),
      ruta_catalogo(ruta_catalogo_tareas ? std::move(*ruta_catalogo_tareas) : rivel::ruta_catalogo_tareas()) {
    // A missing or unreadable configuration gives the defaults, silently.
    velto::fijar_idioma_global(config->idioma);
    // The text is generated from the initial flow, so script and diagram agree before anything is
    // edited.
    texto_script = rivel::generar_script_flujo(flujo);
    catalogo_tareas = rivel::CatalogoTareasRivel::cargar(ruta_catalogo);
    carpeta_programas = velto::carpeta_programas_suite();
    dialogos = velto::crear_dialogos_archivo();
    // With a document named, the welcome view stays hidden even if opening it fails; the error is
    // then read in the status text.
    mostrar_bienvenida = !documento;
    if (documento) abrir_documento(fs::path(std::move(*documento)));
}

AppFlujos::~AppFlujos() = default;

// ---- jobs

bool AppFlujos::atender_trabajo() {
    // Results and progress notices reach the window state through these two callbacks. The job
    // functions started in this class capture copies or a shared constant input and never the
    // window itself, so the flow and tables can change while a job runs.
    return trabajo.atender([this](ResultadoTrabajo final) { instalar_mensaje_trabajo(std::move(final)); },
                           [this](std::string_view aviso) { mensaje_estado = aviso; });
}

// Drops the result together with its previews, which describe the same run. Raising the generation
// also covers a run still under way: started at generation 4, it ends when the window is at 5, and
// instalar_mensaje_trabajo refuses it.
void AppFlujos::descartar_resultado() {
    resultado.reset();
    previas.olvidar();
    ++generacion;
}

// A preview needs both a result and a selected node. The notice is collected apart from that, so
// one left by an earlier request still reaches the status text after the selection is gone.
void AppFlujos::mirar_previa_seleccionada() {
    if (resultado && nodo_seleccionado) previas.mirar(*nodo_seleccionado, *resultado);
    if (auto aviso = previas.tomar_aviso()) mensaje_estado = std::move(*aviso);
}

// The order of the checks matters. A busy job slot ends the call before the script is compiled, so
// a refused command leaves the diagram alone; a pending script edit is compiled next, so the run
// uses what was typed. A failed compilation has already written its own message. An empty hasta
// sets no stopping point.
void AppFlujos::ejecutar_flujo_en_segundo_plano(std::optional<std::size_t> hasta) {
    if (trabajo) return;
    if (!compilar_edicion_pendiente()) return;
    if (!tabla_entrada) {
        mensaje_estado = "Carga datos de entrada (o usa Datos Demo) antes de ejecutar.";
        return;
    }
    std::string detalle = "Procesando " + std::to_string(tabla_entrada->filas.size()) + " filas a través de " +
                          std::to_string(flujo.nodos.size()) + " pasos...";
    // The run works on copies of the flow and tables, stamped with the current generation. This
    // has to follow the compilation above, which raises the generation: stamped earlier, the run's
    // result would be refused on arrival. Holding the copy through a shared pointer means that
    // passing the job function around does not copy the tables again.
    auto entrada = std::make_shared<const EntradaEjecucion>(EntradaEjecucion{
        flujo, *tabla_entrada, tablas_enlazadas, hasta, generacion, nodos_con_previa(nodo_seleccionado, nodos_a_la_vista)});
    trabajo.iniciar("Ejecutando '" + flujo.nombre + "'", std::move(detalle),
                    [entrada = std::move(entrada)](EmisorRivel& e) { trabajo_ejecutar_flujo(entrada, e); });
}

void AppFlujos::ejecutar_hasta_seleccion() {
    // Translates the selected id into a position in flujo.nodos, counted from 0: the third node
    // gives 2. With no selection, or an id that is not in the list, it stays empty and the whole
    // flow is run.
    std::optional<std::size_t> hasta;
    if (nodo_seleccionado) {
        for (std::size_t i = 0; i < flujo.nodos.size(); ++i) {
            if (flujo.nodos[i].id == *nodo_seleccionado) {
                hasta = i;
                break;
            }
        }
    }
    ejecutar_flujo_en_segundo_plano(hasta);
}

// Loads one sheet as the input table. The path and sheet name are captured by value because the
// caller's references may be gone before the job runs.
void AppFlujos::abrir_libro_excel(const fs::path& ruta, std::optional<std::string> hoja) {
    if (trabajo) return;
    trabajo.iniciar("Abriendo '" + nombre_archivo_o(ruta, "libro.xlsx") + "'", "Leyendo libro Excel...",
                    [r = ruta, h = std::move(hoja)](EmisorRivel& e) { trabajo_hoja_excel(r, h, e); });
}

void AppFlujos::cargar_datos_en_segundo_plano(const fs::path& ruta) {
    if (trabajo) return;
    const std::string nombre = nombre_archivo_o(ruta, "datos");
    // Workbooks by their extension, every other file as delimited text (a project is opened
    // as one before it comes here); a .tsv file always with tabs.
    tabro::OpcionesCarga opciones;
    opciones.programa = tabro::ProgramaDatos::Rivel;
    opciones.tipos.proyecto = false;
    opciones.separador = config->separador_por_defecto;
    opciones.tsv_con_tabulador = true;
    // A workbook is first asked for its sheets rather than loaded as text. If the job answers with
    // HojasLibro, the sheet selector opens, and a later call to abrir_libro_excel loads the chosen
    // sheet.
    if (tabro::tipo_archivo_tabla(ruta, opciones) == tabro::TipoArchivoTabla::Libro) {
        trabajo.iniciar("Abriendo '" + nombre + "'", "Leyendo hojas del libro Excel...",
                        [r = ruta](EmisorRivel& e) { trabajo_hojas_libro(r, e); });
        return;
    }
    // The separator is settled before the job starts, so the job receives a plain value and does
    // not read the configuration from its own function.
    const tabro::SeparadorPorDefecto separador = tabro::separador_de_archivo(ruta, opciones);
    trabajo.iniciar("Cargando '" + nombre + "'", "Leyendo registros CSV / TSV en segundo plano...",
                    [r = ruta, separador](EmisorRivel& e) { trabajo_csv(r, separador, e); });
}

void AppFlujos::abrir_proyecto_en_segundo_plano(const fs::path& ruta) {
    if (trabajo) return;
    trabajo.iniciar("Abriendo '" + nombre_archivo_o(ruta, "proyecto.vtbr") + "'",
                    "Leyendo proyecto .vtbr y tablas enlazadas...",
                    [r = ruta](EmisorRivel& e) { trabajo_proyecto(r, e); });
}

// The batch needs no input table, since its rows come from the folder's files, but a pending
// script edit is compiled first as for a normal run. Flow, options and linked tables are copied.
// Its outcome carries no generation because only a summary is shown.
void AppFlujos::procesar_carpeta_en_segundo_plano() {
    if (trabajo) return;
    if (!compilar_edicion_pendiente()) return;
    EntradaLote entrada{flujo, opciones_lote, tablas_enlazadas};
    trabajo.iniciar("Procesando carpeta por lotes", "Ejecutando flujo sobre los archivos de la carpeta...",
                    [entrada = std::move(entrada)](EmisorRivel& e) { trabajo_lote(entrada, e); });
}

void AppFlujos::enviar_tabla_a_modulo(std::string_view id_programa, std::string_view nombre) {
    if (trabajo) return;
    // The last project travels on with the flow's table in place of its own.
    EntradaEnvio envio{proyecto.value_or(tabro::ProyectoVtbr{}), carpeta_programas, std::string(id_programa),
                       std::string(nombre)};
    envio.proyecto.nombre = flujo.nombre;
    // The table and the source path are cleared before being set, so that a window without them
    // does not send on those of the project opened earlier. tabla_actual prefers the last result
    // over the input.
    envio.proyecto.tabla.reset();
    if (const tabro::TablaDatos* t = tabla_actual()) envio.proyecto.tabla = *t;
    envio.proyecto.tablas_enlazadas = tablas_enlazadas;
    envio.proyecto.ruta_datos_origen.reset();
    if (ruta_datos) envio.proyecto.ruta_datos_origen = tabro::ruta_como_texto(*ruta_datos);
    const std::string n(nombre);
    trabajo.iniciar("Abriendo " + n, "Enviando resultado del flujo hacia " + n + "...",
                    [envio = std::move(envio)](EmisorRivel& e) { trabajo_enviar_resultado(envio, e); });
}

// Installs a finished job's outcome, one branch for each kind of message. For projects, sheet
// lists and data, an error returns before any state is touched, so the tables in use remain as
// they were.
void AppFlujos::instalar_mensaje_trabajo(ResultadoTrabajo mensaje) {
    if (auto* p = std::get_if<MensajeTrabajo::Proyecto>(&mensaje)) {
        if (!p->resultado) {
            mensaje_estado = "Error al abrir .vtbr: " + p->resultado.error();
            return;
        }
        // The main table becomes the input; the project keeps the rest.
        tabla_entrada = velto::instalar_proyecto_abierto(
            {ruta_proyecto, ruta_datos, tablas_enlazadas, hojas_libro, hoja_actual, proyecto}, p->ruta,
            std::move(*p->resultado));
        // The old result has to go along with the old input: tabla_actual puts a result before the
        // input, so a leftover one would still be shown, exported and sent in place of the new
        // table.
        descartar_resultado();
        resultado_laboratorio.reset();
        mostrar_bienvenida = false;
        mensaje_estado = tabla_entrada ? "Proyecto .vtbr cargado (" + std::to_string(tabla_entrada->filas.size()) +
                                             " filas, " + std::to_string(tabla_entrada->columnas()) + " columnas, " +
                                             std::to_string(tablas_enlazadas.size()) + " tablas enlazadas)."
                                       : "Proyecto .vtbr abierto (sin tabla cargada).";
        config.registrar_reciente(p->ruta, mensaje_estado);
    } else if (auto* h = std::get_if<MensajeTrabajo::HojasLibro>(&mensaje)) {
        if (!h->resultado) {
            mensaje_estado = "Error al leer libro Excel: " + h->resultado.error();
            return;
        }
        // No table changes here. The names go to the selector, libro_pendiente keeps the path they
        // belong to, and the current input stays in use until a Datos message arrives.
        hojas_libro = std::move(*h->resultado);
        libro_pendiente = h->ruta;
        mostrar_selector_hoja = true;
    } else if (auto* d = std::get_if<MensajeTrabajo::Datos>(&mensaje)) {
        if (!d->resultado) {
            mensaje_estado = "Error al cargar datos: " + d->resultado.error();
            return;
        }
        ruta_datos = d->ruta;
        // A saved flow remembers its test data; that alone does not make it modified.
        flujo.ruta_datos_prueba = tabro::ruta_como_texto(d->ruta);
        hojas_libro = std::move(d->hojas);
        hoja_actual = d->hoja;
        tabla_entrada = std::move(*d->resultado);
        descartar_resultado();
        resultado_laboratorio.reset();
        mostrar_bienvenida = false;
        const std::string hoja = d->hoja ? " (hoja '" + *d->hoja + "')" : std::string();
        mensaje_estado = "Datos '" + nombre_archivo_o(d->ruta, "archivo") + "'" + hoja + " listos para probar el flujo.";
        config.registrar_reciente(d->ruta, mensaje_estado);
    } else if (auto* x = std::get_if<MensajeTrabajo::Ejecucion>(&mensaje)) {
        // Made from a flow or data replaced meanwhile: its trace would not match them.
        if (x->generacion != generacion) {
            mensaje_estado = std::string(kEjecucionDescartada);
            return;
        }
        ultima_ejecucion_hasta = x->hasta;
        const std::string ms = texto_milisegundos(x->resultado.duracion_us);
        if (x->resultado.exito) {
            // A successful run without a result table reports the input count on both sides: 1200
            // rows read give "1200 -> 1200".
            const std::uint64_t salida =
                x->resultado.tabla_resultado ? x->resultado.tabla_resultado->filas.size() : x->filas_entrada;
            mensaje_estado = "Flujo ejecutado en " + ms + " ms (" + std::to_string(x->filas_entrada) + " -> " +
                             std::to_string(salida) + " filas).";
        } else {
            mensaje_estado = "Ejecución detenida por error en " + ms + " ms. Revisa la consola.";
            mostrar_consola_error = true;
        }
        // A failed run is installed too, so its trace can be inspected. The result must be in its
        // final place before previas receives it, and the status text above must be built before
        // this move empties the message.
        resultado = std::move(x->resultado);
        previas.instalar(std::move(x->entrada), *resultado);
    } else if (auto* l = std::get_if<MensajeTrabajo::Lote>(&mensaje)) {
        // r refers into the message, so the text is composed before the summary is moved out
        // below.
        const rivel::ResumenLote& r = l->resumen;
        mensaje_estado = "Lote finalizado: " + std::to_string(r.procesados) + " procesados (" +
                         std::to_string(r.exitosos) + " exitosos, " + std::to_string(r.con_error) + " con error).";
        resultado_lote = std::move(l->resumen);
    } else if (auto* en = std::get_if<MensajeTrabajo::Envio>(&mensaje)) {
        mensaje_estado = en->error ? std::move(*en->error) : en->nombre_programa + " abierto con el resultado actual.";
    } else if (auto* ex = std::get_if<MensajeTrabajo::Exportacion>(&mensaje)) {
        mensaje_estado = ex->error ? std::move(*ex->error) : std::move(ex->texto_exito);
    } else if (auto* ta = std::get_if<MensajeTrabajo::Tarea>(&mensaje)) {
        instalar_tarea_ejecutada(*ta);
    } else if (auto* te = std::get_if<MensajeTrabajo::TablaEnlazada>(&mensaje)) {
        instalar_tabla_enlazada(std::move(*te));
    }
}

// ---- other commands

void AppFlujos::marcar_flujo_cambiado() {
    // To be called after an edit to the diagram. Regenerating the script discards typed text,
    // which is why compilar_script does not come through here. The last result stays on view, but
    // the raised generation refuses a run that was started before the edit.
    modificado = true;
    regenerar_script();
    ++generacion;
    diagrama_cambiado();
}

const IndiceFlujo& AppFlujos::indice() const {
    // The cached index is updated on each call, so callers need no refresh of their own. The
    // reference is to that shared cache, and a later call may change what it shows. The result
    // pointer is null when there is none.
    indice_.actualizar(flujo, revision_diagrama, resultado ? &*resultado : nullptr);
    return indice_;
}

void AppFlujos::guardar_catalogo_tareas() {
    // Read afresh under the file's lock: a run that ended meanwhile keeps its outcome, and
    // a file that could not be read is kept aside rather than overwritten.
    std::string aviso;
    auto escrito = rivel::guardar_catalogo_tareas(ruta_catalogo, catalogo_tareas, true, aviso);
    if (!escrito) {
        mensaje_estado = escrito.error();
        return;
    }
    // The catalogue as written, with outcomes merged from the file, becomes the window's copy. On
    // failure the return above keeps the edits in memory, so saving can be tried again.
    catalogo_tareas = std::move(*escrito);
    if (!aviso.empty()) mensaje_estado = std::move(aviso);
}

void AppFlujos::alternar_tema() {
    config->tema = config->tema == velto::TemaSuite::Oscuro ? velto::TemaSuite::Claro : velto::TemaSuite::Oscuro;
    // The next frame applies the new look.
    marco.tema_aplicado.reset();
    // Only the keys this window changed are written, under the file's lock, over what other
    // programs saved meanwhile.
    (void)config.guardar();  // a failed write keeps the new theme for this window
}

void AppFlujos::lanzar_programa(std::string_view id) {
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, id, std::nullopt); !r) mensaje_estado = r.error();
}

void AppFlujos::abrir_ayuda() {
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, "rivel"); !r) mensaje_estado = r.error();
}

std::array<float, 4> AppFlujos::color_fondo() const {
    // Channels go from 0-255 to 0-1, so 51 becomes 0.2. The theme's alpha is not used: the
    // background is fully opaque.
    const velto::ColorRgba c = velto::PaletaSuite::para_tema(config->tema).fondo_base;
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, 1.0f};
}

}  // namespace rivel_ui
