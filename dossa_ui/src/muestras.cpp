// Something to work on without a file: the sample table, the blank report, and the
// wizard's answers prepared for the current table.
#include <array>
#include <string_view>
#include <utility>

#include "dossa_ui/app_reportes.hpp"
#include "tabro_core/texto.hpp"

namespace dossa_ui {

namespace {

constexpr std::array<std::array<std::string_view, 6>, 10> kFilasDemo = {{
    {"Centro", "CDMX Sur", "Bebidas", "210", "7560", "2150"},
    {"Norte", "Monterrey", "Bebidas", "172", "6190", "1840"},
    {"Occidente", "Guadalajara", "Bebidas", "145", "5220", "1480"},
    {"Centro", "CDMX Norte", "Botanas", "126", "4030", "1120"},
    {"Bajío", "León", "Bebidas", "112", "4120", "1190"},
    {"Occidente", "Zapopan", "Botanas", "98", "3140", "920"},
    {"Occidente", "Guadalajara", "Lácteos", "115", "3980", "1050"},
    {"Bajío", "Querétaro", "Lácteos", "90", "3240", "850"},
    {"Norte", "Monterrey", "Lácteos", "84", "2890", "710"},
    {"Sur", "Mérida", "Higiene", "73", "2780", "790"},
}};

}  // namespace

tabro::TablaDatos tabla_demo() {
    tabro::TablaDatos t = tabro::TablaDatos::con_filas_vacias(
        "resultados_comerciales_2026.csv", {"Region", "Sucursal", "Categoria", "Unidades", "Ingreso", "Margen"},
        kFilasDemo.size(), tabro::TipoColumna::Automatico, "$");
    t.tipos_columnas[4] = tabro::TipoColumna::Moneda;
    t.tipos_columnas[5] = tabro::TipoColumna::Moneda;
    for (std::size_t f = 0; f < kFilasDemo.size(); ++f) {
        for (std::size_t c = 0; c < kFilasDemo[f].size(); ++c) t.establecer_celda(f, c, kFilasDemo[f][c]);
    }
    return t;
}

void AppReportes::cargar_demo() {
    ruta_datos.reset();
    ruta_proyecto.reset();
    proyecto.reset();
    const bool conservada = plantilla_modificada;
    instalar_tabla(tabla_demo(), false);
    estado = "Reporte demo ejecutivo generado (10 filas).";
    if (conservada) estado += " Se conservó la plantilla con cambios sin guardar.";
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
    estado = "Nuevo reporte en blanco listo.";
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
