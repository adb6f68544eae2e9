// Opening tables and templates: the choice of reader by extension, the load jobs, the
// sheet choice and what each result replaces in the state.
#include <utility>

#include "dossa_ui/app.hpp"
#include "tabro_core/carga_archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ui_common/apertura_proyecto.hpp"

namespace dossa_ui {

namespace {

// Starts with a space because it is appended to a finished status sentence when a loaded table
// leaves an edited template in place.
constexpr std::string_view kNotaPlantillaConservada = " Se conservó la plantilla con cambios sin guardar.";

// Gives the name shown as a job's detail; `alternativa` is used only when the path yields no file
// name.
std::string nombre_o(const fs::path& ruta, std::string_view alternativa) {
    return tabro::nombre_archivo_unicode(ruta).value_or(std::string(alternativa));
}

}  // namespace

void AppReportes::abrir_con_dialogo() { pedir_dialogo(DialogoPendiente::Abrir); }

void AppReportes::abrir_ruta(const fs::path& ruta) {
    if (tabro::extension_minuscula(ruta) == "vdss") {
        // Read at once, whatever the job slot holds; unsaved edits are not lost unasked.
        if (reemplazo.preguntar(plantilla_modificada, {ruta})) {
            mensaje_estado = "La plantilla actual tiene cambios sin guardar.";
            // The path travels inside the pending replacement, so nothing is lost by returning:
            // once the question is answered, acciones_reemplazo opens it through abrir_plantilla.
            return;
        }
        abrir_plantilla(ruta);
        return;
    }
    // There is one job slot. This must come before the status texts below, or a refused request
    // would announce a load that never starts.
    if (rechazar_si_ocupado()) return;
    // Workbooks and projects by their extension, every other file as delimited text; a
    // .tsv file always with tabs.
    tabro::OpcionesCarga opciones;
    opciones.programa = tabro::ProgramaDatos::Dossa;
    opciones.separador = config->separador_por_defecto;
    opciones.tsv_con_tabulador = true;
    const auto tipo = tabro::tipo_archivo_tabla(ruta, opciones);
    if (!tipo) {
        mensaje_estado = "Error al cargar datos: " + tipo.error().mensaje();
        return;
    }
    switch (*tipo) {
        case tabro::TipoArchivoTabla::Proyecto:
            mensaje_estado = "Cargando proyecto .vtbr en segundo plano...";
            // The lambda copies the path, since `ruta` is a reference to the caller's object and
            // the worker may run after this call has returned.
            iniciar_trabajo("Cargando proyecto .vtbr", nombre_o(ruta, "proyecto.vtbr"),
                            [r = ruta](EmisorDossa& e) { trabajo_cargar_proyecto(r, e); });
            return;
        case tabro::TipoArchivoTabla::Libro:
            // A workbook takes two jobs: this one only lists the sheets, and its result either
            // opens the sheet picker or starts cargar_hoja.
            mensaje_estado = "Inspeccionando libro Excel...";
            iniciar_trabajo("Leyendo archivo Excel", nombre_o(ruta, "libro.xlsx"),
                            [r = ruta](EmisorDossa& e) { trabajo_listar_hojas(r, e); });
            return;
        case tabro::TipoArchivoTabla::Delimitado:
        // Both kinds leave the switch and go to the text loader below.
        case tabro::TipoArchivoTabla::Json: break;
    }
    const tabro::SeparadorPorDefecto separador = tabro::separador_de_archivo(ruta, opciones);
    mensaje_estado = "Importando archivo tabular...";
    iniciar_trabajo("Cargando datos tabulares", nombre_o(ruta, "datos.csv"),
                    [r = ruta, separador](EmisorDossa& e) { trabajo_cargar_csv(r, separador, e); });
}

void AppReportes::abrir_plantilla(const fs::path& ruta) {
    // Loaded into a local first, so a file that cannot be read changes only the status text and
    // the current template stays as it was.
    auto cargada = dossa::cargar_plantilla_vdss(ruta);
    if (!cargada) {
        mensaje_estado = "Error al abrir .vdss: " + cargada.error().mensaje();
        return;
    }
    plantilla = std::move(*cargada);
    acento_hex = plantilla.estilo_doc.acento_hex(plantilla.estilo);
    ruta_plantilla = ruta;
    // The selection is a block id of the previous template, so it is cleared before the first new
    // block is chosen; a template without blocks ends with no selection.
    bloque_seleccionado.reset();
    if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
    plantilla_modificada = false;
    recompilar = true;
    // Output actions and logo that come from a file start unconfirmed, whereas instalar_tabla sets
    // both flags for a template generated here.
    acciones_salida_confirmadas = false;
    logo_confiable = false;
    salida_pendiente.reset();
    mensaje_estado = "Plantilla '" + plantilla.titulo + "' cargada.";
    config.registrar_reciente(ruta, mensaje_estado);
}

// The state is handed over as functions rather than values, so it is read when asked, for instance
// after `guardar` has changed it.
velto::AccionesReemplazo<AppReportes::ReemplazoPendiente> AppReportes::acciones_reemplazo() {
    return {.guardar = [this] { guardar_plantilla(false); },
            .sin_guardar = [this] { return plantilla_modificada; },
            .ocupado = [this] { return ocupado(); },
            .reemplazar =
                [this](ReemplazoPendiente r) {
                    // A replacement that carries no path stands for a new report.
                    if (r.plantilla) {
                        abrir_plantilla(*r.plantilla);
                    } else {
                        nuevo_reporte();
                    }
                }};
}

void AppReportes::responder_reemplazo(velto::RespuestaCambiosSinGuardar respuesta) {
    // `pendiente` is tested before responder gets the answer, so cancelling sets the text only if
    // a replacement was really waiting.
    if (respuesta == velto::RespuestaCambiosSinGuardar::Cancelar && reemplazo.pendiente)
        mensaje_estado = "La plantilla conserva sus cambios sin guardar.";
    reemplazo.responder(respuesta, acciones_reemplazo());
}

void AppReportes::cargar_hoja(const fs::path& libro, std::optional<std::string> hoja) {
    if (rechazar_si_ocupado()) return;
    // The fallback is only display text; the worker still receives the empty optional. The name is
    // taken before the lambda moves `hoja` away.
    const std::string nombre = hoja.value_or("Primera hoja");
    mensaje_estado = "Cargando hoja '" + nombre + "' en segundo plano...";
    iniciar_trabajo("Cargando hoja Excel", nombre,
                    [r = libro, h = std::move(hoja)](EmisorDossa& e) { trabajo_cargar_hoja_excel(r, h, e); });
}

// Callers pass true when the template has a file. So a template from a file stays even if
// unedited, an edited one without a file stays too, and only an unedited one without a file is
// regenerated for the new table.
void AppReportes::instalar_tabla(tabro::TablaDatos nueva_tabla, bool conservar_plantilla) {
    // A template with unsaved edits is never thrown away: it stays over the new table.
    if (!conservar_plantilla && !plantilla_modificada) {
        // Keeps the current kind of report and rebuilds the template from the new table, which
        // therefore may only be moved into `tabla` afterwards.
        plantilla = dossa::PlantillaVdss::predeterminada_por_tipo(plantilla.estilo, nueva_tabla);
        bloque_seleccionado.reset();
        if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
        plantilla_modificada = false;
        // The regenerated template is not the file it may have come from: saving must not
        // overwrite that file with it, and that file's output actions are gone.
        ruta_plantilla.reset();
        acciones_salida_confirmadas = true;
        logo_confiable = true;
    }
    tabla = std::move(nueva_tabla);
    // Needed even when the template was kept, since the compiled report still shows the previous
    // table.
    recompilar = true;
}

// Exactly one branch runs per finished job. The load branches return on an error before replacing
// any data, so a failed load leaves the table and template in use.
void AppReportes::aplicar_resultado_trabajo(ResultadoTrabajo resultado) {
    if (auto* p = std::get_if<mensaje::Proyecto>(&resultado)) {
        if (!p->resultado) {
            mensaje_estado = "Error al abrir .vtbr: " + p->resultado.error();
            return;
        }
        std::optional<tabro::TablaDatos> principal = velto::instalar_proyecto_abierto(
            {ruta_proyecto, ruta_datos, tablas_enlazadas, hojas_libro, hoja_actual, proyecto}, p->ruta,
            std::move(*p->resultado));
        // A project without a main table also drops the old one, and the next recompilation then
        // clears the compiled report; the template is not touched.
        if (!principal) {
            tabla.reset();
            recompilar = true;
            mensaje_estado = "El proyecto .vtbr no tiene tabla cargada.";
            return;
        }
        // True only for an edited template without a file. One that has a file is kept as well,
        // but without the note.
        const bool conservada = !ruta_plantilla && plantilla_modificada;
        instalar_tabla(std::move(*principal), ruta_plantilla.has_value());
        mensaje_estado = "Proyecto .vtbr cargado en Velto Dossa.";
        if (conservada) mensaje_estado += kNotaPlantillaConservada;
        config.registrar_reciente(p->ruta, mensaje_estado);
    } else if (auto* h = std::get_if<mensaje::HojasLibro>(&resultado)) {
        if (!h->resultado) {
            mensaje_estado = "Error al leer Excel: " + h->resultado.error();
            return;
        }
        std::vector<std::string>& hojas = *h->resultado;
        // With three sheets the user must choose, so the path waits in libro_pendiente and no data
        // changes yet. A single sheet is loaded at once, and an empty list calls cargar_hoja
        // without a name.
        if (hojas.size() > 1) {
            hojas_libro = std::move(hojas);
            libro_pendiente = h->ruta;
            selector_hoja_abierto = true;
            mensaje_estado = "Selecciona la hoja de Excel que deseas importar.";
            return;
        }
        std::optional<std::string> unica;
        if (!hojas.empty()) unica = std::move(hojas.front());
        // Starts a second job from the result of the first, so the slot must already be free here
        // or cargar_hoja refuses.
        cargar_hoja(h->ruta, std::move(unica));
    } else if (auto* t = std::get_if<mensaje::TablaCargada>(&resultado)) {
        if (!t->resultado) {
            mensaje_estado = "Error al cargar datos: " + t->resultado.error();
            return;
        }
        ruta_datos = t->ruta;
        hojas_libro = std::move(t->hojas);
        hoja_actual = t->hoja;
        const bool conservada = !ruta_plantilla && plantilla_modificada;
        instalar_tabla(std::move(*t->resultado), ruta_plantilla.has_value());
        // A sheet name tells a workbook from delimited text; it was copied into hoja_actual, not
        // moved, so it can still be read here.
        mensaje_estado = t->hoja ? "Hoja '" + *t->hoja + "' cargada en Velto Dossa." : "Datos CSV cargados para generar reporte.";
        if (conservada) mensaje_estado += kNotaPlantillaConservada;
        config.registrar_reciente(t->ruta, mensaje_estado);
    } else if (auto* x = std::get_if<mensaje::Exportacion>(&resultado)) {
        if (x->error) {
            mensaje_estado = "Error al exportar " + x->etiqueta + ": " + *x->error;
            return;
        }
        // Uses the report the worker sent back, which is the one exported; the template may have
        // been recompiled since.
        anunciar_exportacion(x->ruta, x->etiqueta, x->reporte);
        // The hint is for labels containing "HTML" and only when the exported report names a logo
        // that is not confirmed. It is appended, so it must follow the announcement.
        if (x->etiqueta.find("HTML") != std::string::npos && !opciones_html().logo_confirmado &&
            !tabro::recortar(x->reporte.ruta_logo).empty())
            mensaje_estado += " | logo de la plantilla sin incluir: elígelo con \"Elegir logo...\"";
    } else if (auto* b = std::get_if<mensaje::Puente>(&resultado)) {
        mensaje_estado = b->error ? std::move(*b->error) : b->nombre + " abierto con los datos actuales.";
    } else if (auto* f = std::get_if<mensaje::Fallo>(&resultado)) {
        mensaje_estado = std::move(f->texto);
    }
}

}  // namespace dossa_ui
