// The file dialogs of the connector window (open a file, a PDF or a scan for OCR, choose a
// folder, save the profile, the OCR batch's folder and the export's destination), what
// their answers start, and saving the profile.
#include "ferzo_ui/app.hpp"

namespace ferzo_ui {

// Sends a request under the label that atender_dialogos will later use to choose the action. The
// label given here replaces any already in the request; without a dialog service the command does
// nothing.
void AppConector::pedir_dialogo(velto::PeticionDialogo peticion, int etiqueta) {
    if (!dialogos) return;
    peticion.etiqueta = etiqueta;
    (void)dialogos->pedir(std::move(peticion));
}

void AppConector::dialogo_abrir_archivo() {
    velto::PeticionDialogo p;
    p.titulo = "Abrir archivo para Velto Ferzo";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::FerzoAbrir);
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::AbrirArchivo));
}

void AppConector::dialogo_elegir_carpeta() {
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Carpeta;
    p.titulo = "Seleccionar carpeta de trabajo — Velto Ferzo";
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::ElegirCarpeta));
}

void AppConector::dialogo_abrir_pdf() {
    velto::PeticionDialogo p;
    p.titulo = "Seleccionar PDF tabular";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::FerzoPdf);
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::AbrirPdf));
}

void AppConector::dialogo_abrir_ocr() {
    velto::PeticionDialogo p;
    p.titulo = "Seleccionar imagen o PDF escaneado para OCR";
    p.filtros = velto::filtros_de(tabro::DialogoDatos::FerzoOcr);
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::AbrirOcr));
}

// A profile that already has a file is written straight to it. Otherwise the path is asked for
// first, and the saving happens when the answer arrives.
void AppConector::guardar_perfil() {
    if (ruta_perfil) {
        guardar_perfil_en(*ruta_perfil);
        return;
    }
    velto::PeticionDialogo p;
    p.tipo = velto::TipoDialogo::Guardar;
    p.filtros = {{"Perfil Velto Ferzo", {"vfrz"}}};
    p.nombre_propuesto = "perfil_velto_ferzo.vfrz";
    pedir_dialogo(std::move(p), static_cast<int>(DialogoPendiente::GuardarPerfil));
}

// Writes at once, without the job slot. If writing fails, neither the path nor perfil_guardado
// changes, so the settings still count as unsaved.
void AppConector::guardar_perfil_en(const fs::path& ruta) {
    if (auto escrito = guardar_perfil_vfrz(perfil, ruta); !escrito) {
        estado = std::move(escrito.error());
        return;
    }
    // When called from guardar_perfil, ruta refers to this same member; assigning a path to itself
    // is harmless.
    ruta_perfil = ruta;
    perfil_guardado = perfil;
    estado = "Perfil .vfrz guardado correctamente.";
}

void AppConector::atender_dialogos() {
    if (!dialogos) return;
    auto respuesta = dialogos->tomar_resultado();
    // A cancelled dialog ends its command without a change or a word.
    if (!respuesta || !respuesta->ruta) return;
    // A reference into respuesta, which lives until the end of this method.
    const fs::path& ruta = *respuesta->ruta;
    const int etiqueta = respuesta->etiqueta;
    // Export labels are tested before the switch, since ExportarBase plus a format need not be a
    // named value. Every other label must therefore stay below ExportarBase.
    if (etiqueta >= static_cast<int>(DialogoPendiente::ExportarBase)) {
        const int formato = etiqueta - static_cast<int>(DialogoPendiente::ExportarBase);
        // Vtbr is the upper limit: a format placed after it would have its answers ignored until
        // this test is changed.
        if (formato <= static_cast<int>(ferzo::FormatoSalidaConector::Vtbr)) {
            exportar_tabla_en(static_cast<ferzo::FormatoSalidaConector>(formato), ruta);
        }
        return;
    }
    switch (static_cast<DialogoPendiente>(etiqueta)) {
        case DialogoPendiente::AbrirArchivo:
        // The PDF dialog shares the general routing, so the file is handled by its real type, and
        // a PDF opened in OCR mode goes to OCR.
        case DialogoPendiente::AbrirPdf: abrir_ruta(ruta); break;
        case DialogoPendiente::AbrirOcr: abrir_para_ocr(ruta); break;
        case DialogoPendiente::ElegirCarpeta:
            // The welcome screen stays until the user leaves it.
            perfil.modo = ferzo::ModoTrabajoConector::Carpetas;
            escanear_carpeta(ruta);
            break;
        case DialogoPendiente::GuardarPerfil: guardar_perfil_en(ruta); break;
        case DialogoPendiente::CarpetaOcr: iniciar_ocr_carpeta_en(ruta); break;
        // Not reached, as the test above already returned for this label; it keeps the switch
        // complete.
        case DialogoPendiente::ExportarBase: break;
    }
}

}  // namespace ferzo_ui
