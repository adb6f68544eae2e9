// Something to work on without a file: the demo over the sample table, the blank report,
// the wizard's answers prepared for the current table and the template made from them.
#include <utility>

#include "dossa_ui/app.hpp"
#include "dossa_ui/ventanas.hpp"
#include "tabro_core/texto.hpp"

namespace dossa_ui {

void AppReportes::cargar_demo() {
    ruta_datos.reset();
    ruta_proyecto.reset();
    proyecto.reset();
    const bool conservada = plantilla_modificada;
    instalar_tabla(tabla_demo(), false);
    mensaje_estado = "Reporte demo ejecutivo generado (10 filas).";
    if (conservada) mensaje_estado += " Se conservó la plantilla con cambios sin guardar.";
}

void AppReportes::pedir_nuevo_reporte() {
    if (!reemplazo.preguntar(plantilla_modificada, {std::nullopt})) nuevo_reporte();
}

void AppReportes::nuevo_reporte() {
    tabro::TablaDatos blanca = tabro::TablaDatos::con_filas_vacias(
        "Nuevo_Reporte", {"Columna 1", "Columna 2", "Columna 3"}, 5, tabro::TipoColumna::Automatico, "$");
    ruta_datos.reset();
    ruta_proyecto.reset();
    ruta_plantilla.reset();
    proyecto.reset();
    plantilla = dossa::PlantillaVdss::por_defecto();
    acento_hex = plantilla.estilo_doc.acento_hex(plantilla.estilo);
    bloque_seleccionado.reset();
    if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
    plantilla_modificada = false;
    acciones_salida_confirmadas = true;
    tabla = std::move(blanca);
    recompilar = true;
    mensaje_estado = "Nuevo reporte en blanco listo.";
}

void AppReportes::abrir_asistente() {
    const dossa::TipoDocumentoAsistente tipo = asistente.tipo_documento;
    if (tabla) {
        asistente = dossa::AsistenteReporte::aplicar_tipo_documento(tipo, *tabla);
    } else {
        asistente = dossa::AsistenteReporte::por_defecto();
        asistente.tipo_documento = tipo;
    }
    if (!tabro::recortar(plantilla.organizacion).empty()) asistente.organizacion = plantilla.organizacion;
    if (!tabro::recortar(plantilla.autor).empty()) asistente.autor = plantilla.autor;
    paso_asistente = 0;
    asistente_abierto = true;
}

void AppReportes::generar_desde_asistente() {
    // What the user set on the template before: kept over the generated one. Taken before a
    // blank report may replace the template, so a loaded template's actions survive too.
    const dossa::AccionSalidaReporte accion = plantilla.accion_salida;
    const std::string logo = plantilla.ruta_logo;
    const bool numerar = plantilla.mostrar_numero_pagina;
    const std::string pie = plantilla.pie_pagina;
    if (!tabla) nuevo_reporte();
    if (!tabla) return;
    dossa::PlantillaVdss nueva = asistente.generar_plantilla(*tabla);
    nueva.accion_salida = accion;
    nueva.ruta_logo = logo;
    nueva.mostrar_numero_pagina = numerar;
    if (!tabro::recortar(pie).empty()) nueva.pie_pagina = pie;
    plantilla = std::move(nueva);
    acento_hex = plantilla.estilo_doc.acento_hex(plantilla.estilo);
    bloque_seleccionado.reset();
    if (!plantilla.bloques.empty()) bloque_seleccionado = plantilla.bloques.front().id;
    plantilla_modificada = true;
    recompilar = true;
    mensaje_estado = "Reporte '" + plantilla.titulo + "' configurado con tema '" +
             std::string(nombre_visible_tema(asistente.tema)) + "'.";
    asistente_abierto = false;
}

}  // namespace dossa_ui
