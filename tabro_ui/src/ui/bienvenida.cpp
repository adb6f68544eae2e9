// The welcome view of the sheet, shown while no table is loaded.
#include <variant>
#include <vector>

#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/plantillas.hpp"

namespace tabro_ui {

void mostrar_bienvenida_hoja(AppHoja& app, const velto::PaletaSuite& paleta) {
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
    c.recientes = app.config.archivos_recientes;
    c.plantillas = plantillas;
    const velto::AccionBienvenida a = velto::panel_bienvenida(paleta, c);
    if (std::holds_alternative<velto::AccionBienvenida::BotonPrincipal>(a.valor)) {
        app.solicitar_accion_documento({AccionDocumento::NuevoDocumento{}});
    } else if (std::holds_alternative<velto::AccionBienvenida::BotonSecundario>(a.valor)) {
        app.solicitar_accion_documento({AccionDocumento::AbrirDialogo{}});
    } else if (const auto* r = std::get_if<velto::AccionBienvenida::AbrirReciente>(&a.valor)) {
        app.solicitar_accion_documento({AccionDocumento::AbrirRuta{r->ruta}});
    } else if (const auto* p = std::get_if<velto::AccionBienvenida::ElegirPlantilla>(&a.valor)) {
        if (p->indice < plantillas.size() && plantillas[p->indice].ruta)
            app.solicitar_accion_documento({AccionDocumento::AbrirRuta{*plantillas[p->indice].ruta}});
    }
}

}  // namespace tabro_ui
