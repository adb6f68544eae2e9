// The visual designer's place in the central panel: a card naming the form and its
// components until the designer canvas and property panel are built.
#include <imgui.h>

#include <fmt/format.h>

#include "ui/vistas.hpp"
#include "velto_ui_common/fuentes.hpp"

namespace planca_ui {

using velto::EstiloFuente;

void mostrar_disenador(AppFormularios& app, const velto::PaletaSuite& paleta) {
    velto::MarcoTarjeta marco = velto::marco_tarjeta(paleta);
    velto::comenzar_marco(marco, ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
    velto::texto_estilo(fmt::format("Estudio Visual — {}", app.proyecto.plantilla.nombre), 16.0f, EstiloFuente::Negrita,
                        paleta.texto);
    velto::texto_estilo(fmt::format("{} componentes en la plantilla. El lienzo de diseño y el panel de propiedades "
                                    "llegan en la siguiente versión; usa \"Captura Guiada\" para capturar registros.",
                                    app.proyecto.plantilla.campos.size()),
                        12.0f, EstiloFuente::Normal, paleta.texto_suave);
    velto::terminar_marco();
}

}  // namespace planca_ui
