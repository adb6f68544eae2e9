// The automation tab's host and the cleaning recipe of the open document: loading, saving
// and running it, and the recipe files linked to the project.
#include <algorithm>
#include <utility>

#include "tabro_core/archivo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_engine/busquedas.hpp"
#include "tabro_ui/app.hpp"
#include "velto_servicios/modulos.hpp"

namespace tabro_ui {

// Loads, saves and runs the recipe being edited, and keeps the list of recipe paths linked to the
// project. The automation tab reads its data from datos_panel_automatizacion and answers with a
// record that aplicar_solicitudes_automatizacion carries out in a fixed order through the other
// methods. They share recetas.receta_en_edicion: loading replaces it, the step requests edit it,
// and ejecutar_receta applies it to the active table.
void AppHoja::cargar_receta(const std::filesystem::path& ruta) {
    // A failed read and a failed parse both end up as one error type here, so the single check
    // below reports either.
    std::expected<tabro::RecetaVrcp, tabro::ErrorFormula> receta;
    if (auto bytes = tabro::leer_archivo(ruta)) {
        receta = tabro::RecetaVrcp::desde_json(*bytes);
    } else {
        const tabro::ErrorTabla& e = bytes.error();
        receta = std::unexpected(
            tabro::ErrorFormula::io_receta(e.tipo == tabro::ErrorTabla::Tipo::Io ? e.detalle : e.mensaje()));
    }
    // The recipe being edited is replaced only after a full success; a bad file leaves it
    // untouched.
    if (!receta) {
        mensaje_estado = "Error al cargar receta: " + receta.error().mensaje();
        return;
    }
    recetas.receta_en_edicion = std::move(*receta);
    mensaje_estado = "Receta '" + recetas.receta_en_edicion.nombre + "' cargada (" +
                     std::to_string(recetas.receta_en_edicion.pasos.size()) + " pasos).";
}

void AppHoja::guardar_receta_en(const std::filesystem::path& ruta_pedida) {
    const std::filesystem::path ruta = tabro::con_extension_por_defecto(ruta_pedida, "vrcp");
    if (auto r = recetas.receta_en_edicion.guardar(ruta); !r) {
        mensaje_estado = "Error al guardar receta: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Receta '" + tabro::nombre_archivo_unicode(ruta).value_or("receta.vrcp") + "' guardada.";
}

void AppHoja::ejecutar_receta() {
    if (!tabla_activa) {
        mensaje_estado = "Carga o crea una tabla para ejecutar la receta.";
        return;
    }
    // The steps run on a copy (its rows are shared until a step changes them): a step that
    // fails leaves the active table exactly as it was, and a success is one undo step.
    TablaDatos copia = *tabla_activa;
    // One context serves the whole run, since the steps write to the copy and not to the linked
    // tables.
    const tabro::ContextoTablas contexto = tabro::crear_tablas_enlazadas(cruces.tablas_enlazadas);
    // Step by step, so that a failure says which step it was.
    tabro::ResumenReceta resumen;
    resumen.filas_antes = copia.filas.size();
    for (std::size_t i = 0; i < recetas.receta_en_edicion.pasos.size(); ++i) {
        const tabro::PasoReceta& paso = recetas.receta_en_edicion.pasos[i];
        // Each step receives the table as the previous one left it, so the order of the steps
        // matters.
        auto mensaje = tabro::aplicar_paso_receta(paso, copia, contexto);
        if (!mensaje) {
            // Steps are counted from one for the user: a failure at i = 2 reads "paso 3". The
            // return comes before the history, the selection or the log has been changed.
            mensaje_estado = "Error al ejecutar receta: paso " + std::to_string(i + 1) + " (" + paso.describir() +
                             "): " + mensaje.error().mensaje();
            return;
        }
        resumen.mensajes.push_back(std::move(*mensaje));
    }
    resumen.pasos_aplicados = recetas.receta_en_edicion.pasos.size();
    resumen.filas_despues = copia.filas.size();
    // The history must receive the old table, so it is recorded before the copy replaces it.
    documento.historial.registrar(*tabla_activa);
    tabla_activa = std::move(copia);
    recetas.registro_receta = std::move(resumen.mensajes);
    // The selection and the pending edit are tied to cell positions, which the steps may have
    // removed or moved.
    seleccion.celda_seleccionada.reset();
    barra_fx.edicion_celda_pendiente.reset();
    seleccion.seleccion_multiple.clear();
    documento.cambios_sin_guardar = true;
    marcar_vistas_sucias();
    mensaje_estado = "Receta '" + recetas.receta_en_edicion.nombre + "' ejecutada: " + std::to_string(resumen.pasos_aplicados) +
                     " pasos (" + std::to_string(resumen.filas_antes) + " -> " +
                     std::to_string(resumen.filas_despues) + " filas).";
}

void AppHoja::vincular_receta() {
    // An owned copy is needed because the source text is cleared two lines further on.
    const std::string ruta(tabro::recortar(recetas.texto_receta_vincular));
    if (ruta.empty()) return;
    recetas.texto_receta_vincular.clear();
    // Paths are compared as exact text. A duplicate still empties the input box, but neither
    // changes the list nor marks the document.
    if (std::find(documento.recetas_vinculadas.begin(), documento.recetas_vinculadas.end(), ruta) != documento.recetas_vinculadas.end()) return;
    documento.recetas_vinculadas.push_back(ruta);
    documento.cambios_sin_guardar = true;
    mensaje_estado = "Receta '" + ruta + "' vinculada al proyecto.";
}

void AppHoja::desvincular_receta(std::size_t indice) {
    if (indice >= documento.recetas_vinculadas.size()) return;
    // The path is moved out before the erase so that the message can still name it.
    const std::string ruta = std::move(documento.recetas_vinculadas[indice]);
    documento.recetas_vinculadas.erase(documento.recetas_vinculadas.begin() + static_cast<std::ptrdiff_t>(indice));
    documento.cambios_sin_guardar = true;
    mensaje_estado = "Receta '" + ruta + "' desvinculada del proyecto.";
}

DatosPanelAutomatizacion AppHoja::datos_panel_automatizacion() const {
    DatosPanelAutomatizacion d;
    d.hay_tabla = tabla_activa.has_value();
    // A filter of blanks only counts as no filter.
    d.hay_filtro = !tabro::recortar(filtro_texto).empty();
    if (tabla_activa) d.columnas = tabla_activa->encabezados;
    return d;
}

void AppHoja::aplicar_solicitudes_automatizacion(SolicitudesPanelAutomatizacion s) {
    // The settings are stored first because the actions further down read them.
    if (s.tipo_calculada) herramientas_formula.tipo_columna_calculada = *s.tipo_calculada;
    if (s.columna_filtro) recetas.receta_columna_filtro = *s.columna_filtro;
    if (s.dialogo_receta) pedir_dialogo_paneles(*s.dialogo_receta);
    if (s.eliminar_filas_vacias) eliminar_filas_vacias();
    if (s.eliminar_duplicados) eliminar_filas_duplicadas();
    if (s.aplicar_filtro_permanente) aplicar_filtro_permanente();
    if (s.aplicar_columna_calculada) aplicar_columna_calculada();
    if (s.agregar_paso) recetas.receta_en_edicion.pasos.push_back(std::move(*s.agregar_paso));
    // A step added just above goes to the end, so it does not shift the index to remove.
    if (s.quitar_paso && *s.quitar_paso < recetas.receta_en_edicion.pasos.size()) {
        recetas.receta_en_edicion.pasos.erase(recetas.receta_en_edicion.pasos.begin() + static_cast<std::ptrdiff_t>(*s.quitar_paso));
    }
    // Running and saving come before loading, so they use the recipe that was on screen and not
    // the one about to replace it.
    if (s.ejecutar_receta) ejecutar_receta();
    if (s.guardar_receta_en) guardar_receta_en(*s.guardar_receta_en);
    if (s.cargar_receta) cargar_receta(*s.cargar_receta);
    if (s.desvincular_receta) desvincular_receta(*s.desvincular_receta);
    if (s.vincular_receta) vincular_receta();
    if (s.enviar_a_rivel) enviar_a_programa_suite(velto::TipoModuloSuite::Rivel);
}

}  // namespace tabro_ui
