// The packages section of the control centre: where the suite is, the package source, the
// nine programs and the resource folders with their ticks, and applying the selection. It
// writes ticks and the source field straight into EstadoPaquetes and returns what else the
// user asked for; the application carries those out after drawing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "marvo_ui/paquetes.hpp"
#include "velto_ui_common/dialogos.hpp"
#include "velto_ui_common/tema.hpp"

namespace marvo {

struct EntradaVistaPaquetes {
    bool ingles = false;
    bool funciones_red_activas = false;
    // The toolkit's clock in seconds (ImGui::GetTime()); the source search is kept this long.
    double ahora = 0.0;
    // What the source search asks of the process; none: the running process.
    const EntornoPaquetes* entorno = nullptr;
};

// The view's memory between frames: the source search and the executable count, kept until
// the source text changes, an action runs or a second passes, so a source on a slow or dead
// network mount is not searched sixty times a second.
struct EstadoVistaPaquetes {
    static constexpr double kVigencia = 1.0;
    bool valido = false;
    std::string texto_buscado;
    double instante = 0.0;
    FuentesPaquete fuentes;
    int ejecutables = 0;
    void invalidar() { valido = false; }
};

struct SolicitudesPaquetes {
    bool asistente = false;        // "Asistente ..." : abrir_asistente_modificacion
    bool refrescar = false;        // "Refrescar estado": EstadoPaquetes::refrescar
    bool elegir_carpeta = false;   // "Elegir carpeta...": peticion_carpeta_paquete
    bool aplicar = false;          // "Aplicar cambios ahora": aplicar_cambios_paquetes
    bool restablecer = false;      // "Restablecer": restablecer_seleccion
    bool marcar_completa = false;  // "Marcar Suite Completa": marcar_suite_completa
    bool alguna() const {
        return asistente || refrescar || elegir_carpeta || aplicar || restablecer || marcar_completa;
    }
};

// The whole section, header included, inside the current window.
SolicitudesPaquetes dibujar_panel_paquetes(EstadoPaquetes& estado, EstadoVistaPaquetes& vista,
                                          const EntradaVistaPaquetes& entrada, const velto::PaletaSuite& paleta);

// The folder picker of "Elegir carpeta...".
velto::PeticionDialogo peticion_carpeta_paquete(bool ingles);
// The picker's answer: a folder replaces texto_origen with its display text; a cancel
// (none) changes nothing.
void aplicar_carpeta_paquete(EstadoPaquetes& estado, const std::optional<std::filesystem::path>& elegida);
// The selection back to what is installed, the control centre ticked.
void restablecer_seleccion(EstadoPaquetes& estado);
// All nine programs, docs and ejemplos ticked.
void marcar_suite_completa(EstadoPaquetes& estado);

}  // namespace marvo
