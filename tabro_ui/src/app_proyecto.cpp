// Project saving, the suggested file names and the exports of the active table.
#include <span>

#include "tabro_core/archivo.hpp"
#include "tabro_core/xlsx.hpp"
#include "tabro_ui/app.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/csv.hpp"

namespace tabro_ui {

tabro::ProyectoVtbr AppHoja::construir_proyecto(std::string nombre) const {
    tabro::ProyectoVtbr p;
    p.version = tabro::ProyectoVtbr::kVersionSoportada;
    p.nombre = std::move(nombre);
    p.tabla = tabla_activa;
    p.ruta_datos_origen = ruta_datos_origen;
    if (columna_seleccionada) p.columna_seleccionada = *columna_seleccionada;
    p.filtro = tabro::EstadoFiltro{filtro_texto, solo_columna_activa};
    p.pestana_activa = pestana_activa;
    p.recetas_vinculadas = recetas_vinculadas;
    p.metricas_personalizadas = metricas_personalizadas;
    p.analisis_config = analisis_config;
    p.tablas_enlazadas = tablas_enlazadas;
    p.relaciones = relaciones;
    p.dashboard_vanta = dashboard_vanta;
    return p;
}

std::filesystem::path AppHoja::nombre_proyecto_sugerido() const {
    if (ruta_proyecto) {
        if (auto nombre = tabro::nombre_archivo_unicode(*ruta_proyecto)) return *nombre;
    }
    if (tabla_activa) {
        return tabro::raiz_nombre_unicode(tabla_activa->nombre_archivo).value_or("proyecto") + ".vtbr";
    }
    return "proyecto.vtbr";
}

bool AppHoja::guardar_proyecto_en(const std::filesystem::path& ruta_pedida) {
    const std::filesystem::path ruta = tabro::con_extension_por_defecto(ruta_pedida, "vtbr");
    const tabro::ProyectoVtbr proyecto = construir_proyecto(tabro::raiz_nombre_unicode(ruta).value_or("proyecto"));
    if (auto r = proyecto.guardar(ruta); !r) {
        mensaje_estado = "Error al guardar proyecto .vtbr: " + r.error().mensaje();
        return false;
    }
    ruta_proyecto = ruta;
    cambios_sin_guardar = false;
    registrar_reciente(ruta);
    mensaje_estado = "Proyecto '" + tabro::nombre_archivo_unicode(ruta).value_or("proyecto.vtbr") + "' guardado.";
    return true;
}

void AppHoja::guardar_proyecto() {
    if (ruta_proyecto) {
        const std::filesystem::path ruta = *ruta_proyecto;
        guardar_proyecto_en(ruta);
        return;
    }
    pedir_dialogo({velto::TipoDialogo::Guardar, "Guardar proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}},
                   nombre_proyecto_sugerido().string(), {}, 0},
                  EtiquetaDialogo::GuardarProyecto);
}

void AppHoja::guardar_y_continuar() {
    if (!ruta_proyecto) {
        // The held action goes on when the dialog's save succeeds (atender_dialogos).
        pedir_dialogo({velto::TipoDialogo::Guardar, "Guardar proyecto", {{"Proyecto Velto Tabro", {"vtbr"}}},
                       nombre_proyecto_sugerido().string(), {}, 0},
                      EtiquetaDialogo::GuardarProyectoYContinuar);
        return;
    }
    const std::filesystem::path ruta = *ruta_proyecto;
    if (!guardar_proyecto_en(ruta) || !accion_pendiente) return;
    AccionDocumento accion = std::move(*accion_pendiente);
    accion_pendiente.reset();
    ejecutar_accion_documento(std::move(accion));
}

void AppHoja::exportar_csv(const std::filesystem::path& ruta) {
    if (!tabla_activa) return;
    if (auto r = tabro::exportar_tabla_csv_hoja(*tabla_activa, ruta); !r) {
        mensaje_estado = "Error al exportar CSV: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Archivo CSV exportado correctamente.";
}

void AppHoja::exportar_csv_filtrado(const std::filesystem::path& ruta) {
    if (!tabla_activa) return;
    if (auto r = tabro::exportar_tabla_csv_hoja(*tabla_activa, ruta, std::span<const std::size_t>(filas_visibles)); !r) {
        mensaje_estado = "Error al exportar CSV filtrado: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Exportadas " + std::to_string(filas_visibles.size()) + " filas visibles a CSV correctamente.";
}

namespace {

std::expected<void, tabro::ErrorTabla> escribir_xlsx(const TablaDatos& tabla, const std::filesystem::path& ruta,
                                                    std::optional<std::span<const std::size_t>> filas) {
    auto bytes = tabro::guardar_tabla_xlsx(tabla, filas);
    if (!bytes) return std::unexpected(bytes.error());
    return tabro::escribir_archivo_atomico(ruta, *bytes);
}

}  // namespace

void AppHoja::exportar_excel(const std::filesystem::path& ruta) {
    if (!tabla_activa) return;
    if (auto r = escribir_xlsx(*tabla_activa, ruta, std::nullopt); !r) {
        mensaje_estado = "Error al exportar Excel: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Archivo Excel (.xlsx) exportado.";
}

void AppHoja::exportar_excel_filtrado(const std::filesystem::path& ruta) {
    if (!tabla_activa) return;
    if (auto r = escribir_xlsx(*tabla_activa, ruta, std::span<const std::size_t>(filas_visibles)); !r) {
        mensaje_estado = "Error al exportar Excel filtrado: " + r.error().mensaje();
        return;
    }
    mensaje_estado = "Exportadas " + std::to_string(filas_visibles.size()) + " filas visibles a Excel (.xlsx).";
}

std::string AppHoja::base_nombre_exportacion() const {
    if (!tabla_activa) return "datos";
    return tabro::raiz_nombre_unicode(tabla_activa->nombre_archivo).value_or("datos");
}

void AppHoja::pedir_exportacion(EtiquetaDialogo etiqueta) {
    if (!tabla_activa) return;
    const std::string& nombre = tabla_activa->nombre_archivo;
    const std::string base = base_nombre_exportacion();
    const velto::FiltroArchivo csv{"Archivos CSV", {"csv"}};
    const velto::FiltroArchivo xlsx{"Libro de Excel", {"xlsx"}};
    velto::PeticionDialogo p{velto::TipoDialogo::Guardar, "Exportar", {}, {}, {}, 0};
    switch (etiqueta) {
        case EtiquetaDialogo::ExportarCsv:
            p.filtros = {csv};
            p.nombre_propuesto = "limpio_" + nombre;
            break;
        case EtiquetaDialogo::ExportarCsvFiltrado:
            p.filtros = {csv};
            p.nombre_propuesto = "filtrado_" + nombre;
            break;
        case EtiquetaDialogo::ExportarExcel:
            p.filtros = {xlsx};
            p.nombre_propuesto = "limpio_" + base + ".xlsx";
            break;
        case EtiquetaDialogo::ExportarExcelFiltrado:
            p.filtros = {xlsx};
            p.nombre_propuesto = "filtrado_" + base + ".xlsx";
            break;
        default: return;
    }
    pedir_dialogo(std::move(p), etiqueta);
}

DatosPanelReportes AppHoja::datos_panel_reportes() const {
    DatosPanelReportes d;
    d.filtro = filtro_texto;
    if (tabla_activa) d.tabla = TablaResumida{tabla_activa->nombre_archivo, tabla_activa->filas.size(), tabla_activa->columnas()};
    if (ruta_proyecto) d.archivo_proyecto = tabro::nombre_archivo_unicode(*ruta_proyecto);
    d.filas_visibles = filas_visibles.size();
    d.cambios_pendientes = cambios_sin_guardar;
    const std::string base = base_nombre_exportacion();
    d.nombre_excel_completo = "limpio_" + base + ".xlsx";
    d.nombre_excel_visible = "filtrado_" + base + ".xlsx";
    return d;
}

void AppHoja::aplicar_solicitudes_reportes(SolicitudesPanelReportes s) {
    if (s.exportar_csv) exportar_csv(*s.exportar_csv);
    if (s.exportar_csv_filtrado) exportar_csv_filtrado(*s.exportar_csv_filtrado);
    if (s.exportar_excel) exportar_excel(*s.exportar_excel);
    if (s.exportar_excel_filtrado) exportar_excel_filtrado(*s.exportar_excel_filtrado);
    if (s.guardar_proyecto_en) guardar_proyecto_en(*s.guardar_proyecto_en);
    if (s.abrir_proyecto) solicitar_accion_documento({AccionDocumento::AbrirProyectoDialogo{}});
    if (s.enviar_a_dossa) enviar_a_programa_suite("velto_dossa", "Velto Dossa");
}

}  // namespace tabro_ui
