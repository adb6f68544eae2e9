// Something to work on without a file: the demo over the sample table, the blank report,
// and the wizard's answers prepared for the current table.
#include <utility>

#include "dossa_ui/app_reportes.hpp"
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

}  // namespace dossa_ui
