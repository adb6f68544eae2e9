// The welcome view of the sheet, shown while no table is loaded; it gives back the user's
// choice as a document action.
#include <variant>
#include <vector>

#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/plantillas.hpp"

namespace tabro_ui {

std::optional<AccionDocumento> mostrar_bienvenida_hoja(const AppHoja& app, const velto::PaletaSuite& paleta) {
    // The catalogue is a file: read once, not every frame.
    static const std::vector<velto::PlantillaBienvenida> plantillas =
        velto::cargar_plantillas_modulo(velto::TipoModuloSuite::Tabro);
    velto::ContenidoBienvenida c;
    c.tipo = velto::TipoModuloSuite::Tabro;
    c.titulo = "Bienvenido a Velto Tabro";
    c.descripcion =
        "Hoja tabular de alto rendimiento, fórmulas fx, protección de SKUs y Multi-Tabla. Abre un archivo "
        "CSV/Excel/ODS/.vtbr, arrástralo aquí o crea un documento en blanco.";
    c.texto_boton_principal = "Crear documento en blanco...";
    c.texto_boton_secundario = "Abrir archivo...";
    c.recientes = app.config->archivos_recientes;
    c.plantillas = plantillas;
    const velto::AccionBienvenida a = velto::panel_bienvenida(paleta, c);
    if (std::holds_alternative<velto::AccionBienvenida::BotonPrincipal>(a.valor)) {
        return AccionDocumento{AccionDocumento::NuevoDocumento{}};
    }
    if (std::holds_alternative<velto::AccionBienvenida::BotonSecundario>(a.valor)) {
        return AccionDocumento{AccionDocumento::AbrirDialogo{}};
    }
    if (const auto* r = std::get_if<velto::AccionBienvenida::AbrirReciente>(&a.valor)) {
        return AccionDocumento{AccionDocumento::AbrirRuta{r->ruta}};
    }
    if (const auto* p = std::get_if<velto::AccionBienvenida::ElegirPlantilla>(&a.valor)) {
        if (p->indice < plantillas.size() && plantillas[p->indice].ruta)
            return AccionDocumento{AccionDocumento::AbrirRuta{*plantillas[p->indice].ruta}};
    }
    return std::nullopt;
}

}  // namespace tabro_ui
