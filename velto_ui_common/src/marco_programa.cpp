// The frame shell: one order of steps for every program's window.
#include "velto_ui_common/marco_programa.hpp"

#include <optional>

#include "velto_ui_common/carga.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/pregunta.hpp"

namespace velto {

bool PartesPrograma::ocupado() {
    const DialogosArchivo* dialogos = dialogos_programa();
    return carga_programa() != nullptr || (dialogos != nullptr && dialogos->abierto());
}

void MarcoPrograma::cuadro(ContextoVentana& ventana, PartesPrograma& partes) {
    // The job's outcome, also while the splash shows.
    if (partes.atender_trabajo()) ventana.pedir_repintado(0.0);

    const TemaSuite tema = partes.tema_programa();
    if (tema_aplicado != tema) {
        aplicar_tema_suite(tema);
        tema_aplicado = tema;
    }
    const PaletaSuite paleta = partes.paleta_programa();

    const auto sondear = [&] {
        if (partes.sondeando()) ventana.pedir_repintado(partes.espera_sondeo());
    };

    const SplashPrograma splash = partes.splash_programa();
    if (splash.estado.activo) {
        mostrar_splash(ventana, splash.estado, paleta, splash.modulo, splash.subtitulo, splash.texto,
                       splash.titulo_propio);
        sondear();
        // A close asked for behind the splash is not lost.
        partes.atender_cierre(ventana, paleta);
        return;
    }

    bordes_redimension_ventana(ventana);
    // While a question is open nothing behind it takes a key or a dropped file.
    if (!hay_pregunta_modal() && !partes.preguntando()) {
        partes.atender_teclado();
        if (!ventana.archivos_soltados.empty() && !ventana.archivos_soltados.front().empty()) {
            partes.abrir_soltado(std::filesystem::path(ventana.archivos_soltados.front()));
        }
    }

    {
        // Behind a standing question, also one the keys just asked, the program's windows take
        // no input, whatever they read; a question drawn among them takes it.
        std::optional<EntradaRetenida> retenida;
        if (hay_pregunta_modal() || partes.preguntando()) retenida.emplace();
        partes.preparar_cuadro(ventana);
        partes.dibujar_programa(ventana, paleta);
    }

    partes.preguntar_reemplazo(paleta);
    DialogosArchivo* dialogos = partes.dialogos_programa();
    if (dialogos) dialogos->dibujar(paleta);
    partes.atender_dialogos();
    partes.tras_dialogos();
    partes.atender_cierre(ventana, paleta);

    if (const EstadoCarga* carga = partes.carga_programa()) {
        if (mostrar_carga(ventana, *carga, paleta, partes.color_carga())) partes.detener_trabajo();
    }
    sondear();
    if (dialogos && dialogos->abierto()) ventana.pedir_repintado(kSondeoDialogo);
}

}  // namespace velto
