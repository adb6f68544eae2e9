// The views' requests applied after drawing: the title row's commands and send-to buttons,
// the mode tabs and the export menu, the welcome screen's choice, the working mode's cards
// and the rename options. Each record is applied in its field order.
#include "ferzo_ui/solicitudes.hpp"

#include "velto_servicios/lanzador.hpp"

namespace ferzo_ui {

void AppConector::aplicar_solicitudes_fila_titulo(const SolicitudesFilaTitulo& s, velto::ContextoVentana& ventana) {
    velto::aplicar_accion_boton_ventana(ventana, s.ventana, ventana.maximizada.value_or(false));
    if (s.comando) {
        switch (*s.comando) {
            case ComandoTitulo::AbrirArchivo: dialogo_abrir_archivo(); break;
            case ComandoTitulo::ElegirCarpeta: dialogo_elegir_carpeta(); break;
            case ComandoTitulo::GuardarPerfil: guardar_perfil(); break;
            case ComandoTitulo::Ayuda: abrir_ayuda(); break;
            case ComandoTitulo::AlternarTema: alternar_tema(); break;
        }
    }
    if (s.enviar_a) enviar_tabla_a_modulo(s.enviar_a->id_programa, s.enviar_a->nombre);
}

void AppConector::aplicar_solicitudes_fila_modos(const SolicitudesFilaModos& s) {
    if (s.modo) {
        perfil.modo = *s.modo;
        mostrar_bienvenida = false;
    }
    if (s.exportar) exportar_tabla(*s.exportar);
}

void AppConector::aplicar_solicitudes_bienvenida(const SolicitudesBienvenida& s) {
    if (s.en_blanco) mostrar_bienvenida = false;
    if (s.abrir_dialogo) dialogo_abrir_archivo();
    if (s.abrir) abrir_ruta(*s.abrir);
    if (s.demo_ocr) cargar_demo_ocr();
    if (s.modo) {
        perfil.modo = *s.modo;
        mostrar_bienvenida = false;
    }
}

void AppConector::aplicar_solicitudes_vista_modo(const SolicitudesVistaModo& s) {
    if (s.abrir_pdf) dialogo_abrir_pdf();
    // A drag asks in every frame its value changes; while a job runs the last request waits.
    if (s.reextraer_pdf) pedir_reextraccion_pdf();
    if (s.abrir_ocr) dialogo_abrir_ocr();
    if (s.ocr_carpeta) iniciar_ocr_carpeta();
    if (s.ejecutar_ocr) ejecutar_ocr();
    if (s.demo_ocr) cargar_demo_ocr();
    if (s.usar_ruta_tesseract) usar_ruta_tesseract();
    if (s.reconstruir_tabla) reconstruir_tabla_desde_texto();
    if (s.abrir_archivo) dialogo_abrir_archivo();
    if (s.exportar) exportar_tabla(perfil.formato_salida);
    if (s.elegir_carpeta) dialogo_elegir_carpeta();
    if (s.escanear && carpeta) escanear_carpeta(fs::path(*carpeta));
    if (s.consolidar) iniciar_consolidacion();
    if (s.abrir_en_tabro) enviar_tabla_a_modulo("velto_tabro", "Velto Tabro");
    if (s.accion_tabla) {
        if (const auto* e = std::get_if<AccionMenuTabla::Enviar>(&s.accion_tabla->valor)) {
            enviar_tabla_a_modulo(e->id_programa, e->nombre);
        } else if (const auto* x = std::get_if<AccionMenuTabla::Exportar>(&s.accion_tabla->valor)) {
            exportar_tabla(x->formato);
        }
    }
    // The file manager opens the file's folder (no file manager can be asked to select it).
    if (s.mostrar_en_explorador) {
        if (auto r = velto::mostrar_en_explorador(*s.mostrar_en_explorador); !r) estado = r.error();
    }
    if (s.ocr_del_pdf) {
        // A PDF whose text reads on some pages has only the others read with OCR.
        std::vector<std::size_t> paginas;
        if (resultado_pdf) paginas = resultado_pdf->paginas_ilegibles;
        perfil.modo = ferzo::ModoTrabajoConector::OcrEscaneo;
        ejecutar_ocr(std::move(paginas));
    }
}

void AppConector::aplicar_solicitudes_renombrado(const SolicitudesRenombrado& s) {
    if (s.aplicar) pedir_renombrado();
    if (s.recalcular) recalcular_renombrado();
}

void AppConector::aplicar_solicitudes_pregunta_renombrado(const SolicitudesPreguntaRenombrado& s) {
    if (!s.renombrar) return;
    renombrado_por_confirmar = false;
    if (*s.renombrar) iniciar_renombrado();
}

}  // namespace ferzo_ui
