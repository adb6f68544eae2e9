// The welcome view of the sheet, shown while no table is loaded; it gives back the user's
// choice as a document action.
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace tabro_ui {

std::optional<AccionDocumento> mostrar_bienvenida_hoja(const AppHoja& app, const velto::PaletaSuite& paleta) {
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Tabro, "Bienvenido a Velto Tabro",
        "Hoja tabular de alto rendimiento, fórmulas fx, protección de SKUs y Multi-Tabla. Abre un archivo "
        "CSV/Excel/ODS/.vtbr, arrástralo aquí o crea un documento en blanco.",
        "Crear documento en blanco...", "Abrir archivo...", std::nullopt};
    // The view only reads the application: the choice goes back as a document action.
    std::optional<AccionDocumento> accion;
    velto::pantalla_bienvenida(
        paleta, datos, app.config->archivos_recientes,
        {[&accion] { accion = AccionDocumento{AccionDocumento::NuevoDocumento{}}; },
         [&accion] { accion = AccionDocumento{AccionDocumento::AbrirDialogo{}}; },
         [&accion](const std::filesystem::path& ruta) { accion = AccionDocumento{AccionDocumento::AbrirRuta{ruta}}; },
         {}});
    return accion;
}

}  // namespace tabro_ui
