// What the title bar and the toolbar recorded, applied after each is drawn: a command of
// the title bar; then row 1 in its drawing order (the document group, a page command, the
// active page's canvas settings, the sheet) and row 2 (a new widget, the wizard).
#include "vanta_ui/solicitudes.hpp"

namespace vanta_ui {

void AppTablero::aplicar_solicitudes_barra_titulo(SolicitudesBarraTitulo s) {
    if (!s.comando) return;
    switch (*s.comando) {
        case ComandoBarraTitulo::Abrir: dialogo_abrir_archivo(); break;
        case ComandoBarraTitulo::Guardar: guardar_rapido(); break;
        case ComandoBarraTitulo::Recargar: recargar_datos(); break;
        case ComandoBarraTitulo::AlternarTema: alternar_tema(); break;
        case ComandoBarraTitulo::AbrirAyuda: abrir_ayuda(); break;
        case ComandoBarraTitulo::EditarEnTabro: editar_en_tabro(); break;
    }
}

void AppTablero::aplicar_solicitudes_barra_herramientas(SolicitudesBarraHerramientas s) {
    aplicar_solicitudes_barra_superior(std::move(s.superior));
    aplicar_solicitudes_fila_vista(s.fila_vista);
}

void AppTablero::aplicar_solicitudes_barra_superior(SolicitudesBarraSuperior f) {
    if (f.documento) {
        switch (*f.documento) {
            case ComandoDocumento::GuardarTablero: guardar_tablero_como(); break;
            case ComandoDocumento::GuardarProyecto: guardar_proyecto_como(); break;
            case ComandoDocumento::ExportarHtml: exportar_html(); break;
            case ComandoDocumento::Presentacion: modo_presentacion = !modo_presentacion; break;
        }
    }
    if (f.pagina) {
        switch (*f.pagina) {
            case ComandoPagina::ConfirmarNombre: confirmar_renombrar_pagina(); break;
            case ComandoPagina::Renombrar: abrir_renombrar_pagina(); break;
            case ComandoPagina::Agregar: agregar_pagina(); break;
            case ComandoPagina::EliminarActiva: eliminar_pagina_activa(); break;
        }
    }
    // Each setting goes to the active page, held to the last one; nothing without pages.
    auto cambiar = [this](auto&& cambio) {
        if (vanta::PaginaDashboard* p = pagina_activa_ajustada()) {
            cambio(*p);
            marcar_cambio();
        }
    };
    if (f.modo_lienzo) cambiar_modo_lienzo(*f.modo_lienzo, f.ancho_lienzo);
    if (f.paso_rejilla) cambiar([paso = *f.paso_rejilla](vanta::PaginaDashboard& p) { p.tamano_rejilla = paso; });
    if (f.iman) cambiar([iman = *f.iman](vanta::PaginaDashboard& p) { p.ajustar_a_rejilla = iman; });
    if (f.reacomodar) reacomodar_pagina_activa(f.ancho_lienzo);
    if (f.columnas) cambiar([c = *f.columnas](vanta::PaginaDashboard& p) { p.columnas_cuadricula = c; });
    // The sheet already loaded is read again; without a data path the choice is dropped.
    if (f.hoja && ruta_datos) cargar_excel(*ruta_datos, std::move(f.hoja), true);
}

void AppTablero::aplicar_solicitudes_fila_vista(SolicitudesFilaVista s) {
    if (s.agregar_widget) agregar_widget(*s.agregar_widget);
    if (s.abrir_asistente) abrir_asistente();
}

}  // namespace vanta_ui
