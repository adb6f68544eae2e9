// The headless task mode: the flag on the command line, the catalogue, one task run and the
// exit code. Nothing here touches a window or the display.
#include "rivel_ui/modo_tarea.hpp"

#include <ostream>

#include "velto_rivel_core/ejecucion_tarea.hpp"
#include "velto_rivel_core/programador.hpp"

namespace rivel_ui {

std::optional<TareaPedida> tarea_pedida(std::span<const std::string> argumentos) {
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a != kBanderaTarea && a != kBanderaTareaHex) continue;
        TareaPedida pedida;
        if (i + 1 < argumentos.size()) pedida.id = argumentos[i + 1];
        if (a == kBanderaTareaHex) {
            pedida.desde_programador = true;
            if (auto id = rivel::decodificar_id_hex(pedida.id)) {
                pedida.id = std::move(*id);
            } else {
                pedida.valida = false;
            }
        }
        return pedida;
    }
    return std::nullopt;
}

ResultadoTareaSinVentana correr_tarea_programada(rivel::TareaProgramadaRivel& tarea) {
    const rivel::ResultadoEjecucionTarea r = rivel::ejecutar_tarea_programada(tarea, nullptr, nullptr);
    return {r.exito, r.mensaje};
}

int ejecutar_tarea_sin_ventana(const TareaPedida& pedida, const std::filesystem::path& catalogo,
                               std::ostream& errores) {
    rivel::CatalogoTareasRivel cargado = rivel::CatalogoTareasRivel::cargar(catalogo);
    rivel::TareaProgramadaRivel* tarea = nullptr;
    if (pedida.valida) {
        for (rivel::TareaProgramadaRivel& t : cargado.tareas) {
            if (t.id == pedida.id) {
                tarea = &t;
                break;
            }
        }
    }
    if (!tarea) {
        errores << "No se encontró la tarea programada '" << pedida.id << "'.\n";
        return 1;
    }
    // The crontab keeps a switched-off task's line; the switch is honoured here.
    if (pedida.desde_programador && !tarea->activa) return 0;
    const ResultadoTareaSinVentana r = correr_tarea_programada(*tarea);
    // Only this task's outcome is written back, under the catalogue's lock: a catalogue the
    // window saved meanwhile keeps its edits, and one that could not be read is left alone.
    (void)rivel::registrar_ultima_ejecucion(catalogo, tarea->id, tarea->ultima_ejecucion, tarea->ultimo_resultado,
                                            tarea->ultimo_archivo_generado);
    if (!r.exito) {
        errores << r.mensaje << '\n';
        return 1;
    }
    return 0;
}

}  // namespace rivel_ui
