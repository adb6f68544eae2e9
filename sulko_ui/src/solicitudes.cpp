// The views' requests applied after drawing: the title bar's and the tab strip's commands,
// the side panel, the welcome screen's choice, the console, the result area, the connector
// tab and the visual table builder. Each record is applied in its field order.
#include "sulko_ui/solicitudes.hpp"

namespace sulko_ui {

void AppSulko::aplicar_comando_barra(ComandoBarra comando) {
    switch (comando) {
        case ComandoBarra::Nuevo: nuevo_espacio(); break;
        case ComandoBarra::Abrir: dialogo_abrir(); break;
        case ComandoBarra::Guardar: guardar_proyecto(false); break;
        case ComandoBarra::GuardarComo: guardar_proyecto(true); break;
        case ComandoBarra::CargarEjemplo: cargar_ejemplo(); break;
        case ComandoBarra::AlternarTema: alternar_tema(); break;
        case ComandoBarra::Ayuda: abrir_ayuda(); break;
        case ComandoBarra::RecargarConfiguracion: recargar_configuracion(); break;
        case ComandoBarra::Importar: dialogo_importar(); break;
        case ComandoBarra::EjecutarSql:
            pestana = 0;
            ejecutar_sql();
            break;
        case ComandoBarra::AbrirSql: dialogo_abrir_sql(); break;
        case ComandoBarra::GuardarSql: dialogo_guardar_sql(); break;
        case ComandoBarra::GuardarConsulta: guardar_consulta(); break;
    }
}

void AppSulko::aplicar_solicitudes_barra_superior(const SolicitudesBarraSuperior& s, velto::ContextoVentana& ventana) {
    if (s.comando) aplicar_comando_barra(*s.comando);
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
    if (s.lanzar) lanzar_programa(velto::id_programa(*s.lanzar));
}

void AppSulko::aplicar_solicitudes_pestanas(const SolicitudesPestanas& s) {
    if (s.comando) aplicar_comando_barra(*s.comando);
}

void AppSulko::aplicar_solicitudes_panel_lateral(const SolicitudesPanelLateral& s) {
    if (s.importar) dialogo_importar();
    aplicar_solicitudes_esquema(s.esquema);
    aplicar_accion_consulta(s.consulta);
}

void AppSulko::aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& s) {
    if (s.nuevo) nuevo_espacio();
    if (s.abrir_dialogo) dialogo_abrir();
    if (s.abrir) abrir_ruta(*s.abrir);
    if (s.ejemplo) cargar_ejemplo();
}

void AppSulko::aplicar_solicitudes_consola(const SolicitudesConsola& s) {
    if (s.plantilla) insertar_plantilla(*s.plantilla);
    if (s.script_editado) cambios_sin_guardar = true;
    if (s.comando) aplicar_comando_barra(*s.comando);
}

void AppSulko::aplicar_solicitudes_resultado(const SolicitudesResultado& s) {
    if (s.guardar_tabla) guardar_resultado_como_tabla();
    if (s.limpiar) limpiar_resultado();
    if (s.exportar && resultado && resultado->tabla_resultado) exportar_tabla(*resultado->tabla_resultado, *s.exportar);
    if (s.enviar_a && resultado && resultado->tabla_resultado) {
        enviar_tabla(*resultado->tabla_resultado, std::string(velto::id_programa(*s.enviar_a)),
                     std::string(velto::titulo(*s.enviar_a)));
    }
    if (s.filtro) aplicar_filtro_celda(*s.filtro);
}

void AppSulko::aplicar_solicitudes_conector(const SolicitudesConector& s) {
    if (s.recargar_configuracion) recargar_configuracion();
    if (s.abrir_marvo) lanzar_programa("velto_marvo");
    if (s.consultar_api) consultar_api();
    if (s.enviar_credencial) {
        confirmar_credencial_http = false;
        if (*s.enviar_credencial) consultar_api(true);
    }
    if (s.cargar_json) dialogo_cargar_json();
    if (s.refrescar_rutas) refrescar_rutas_json();
    if (s.json_editado) cambios_sin_guardar = true;
    if (s.refrescar_rutas || s.actualizar_vista_previa) actualizar_vista_previa_json();
    if (s.importar) importar_json_como_tabla();
}

void AppSulko::aplicar_solicitudes_constructor(const SolicitudesConstructor& s) {
    if (s.agregar_columna) agregar_columna_visual();
    if (s.quitar_columna) quitar_columna_visual(*s.quitar_columna);
    if (s.crear_tabla) crear_tabla_visual(*s.crear_tabla);
    if (s.copiar_a_consola) {
        proyecto.script_sql = *s.copiar_a_consola;
        pestana = 0;
        cambios_sin_guardar = true;
    }
}

}  // namespace sulko_ui
