// The welcome screen: the suite's shared screen with this program's texts, its built-in
// example, and what each choice does.
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace cotra_ui {

namespace {

void abrir_archivo(AppComparador& app, fs::path ruta) {
    if (tabro::extension_minuscula(ruta) == std::optional<std::string>("vctr")) {
        app.abrir_proyecto(std::move(ruta));
    } else {
        app.cargar_tabla_lado(std::move(ruta), true);
    }
}

}  // namespace

void pantalla_bienvenida(AppComparador& app, const velto::PaletaSuite& paleta) {
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Cotra, "Bienvenido a Velto Cotra",
        "Compara dos tablas por clave compuesta o posición. Inicia una comparación en blanco, abre un .vctr o prueba "
        "el ejemplo.",
        "Nueva comparación en blanco", "Abrir .vctr...",
        velto::TextoEntrada{"Ejemplo: Inventario Octubre vs Noviembre",
                            "Conciliación con clave SKU, altas, bajas y deltas de precio"}};
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&app] { app.comparacion_en_blanco(false); },
                                [&app] { app.pedir_dialogo(DialogoPendiente::AbrirVctr); },
                                [&app](const fs::path& ruta) { abrir_archivo(app, ruta); },
                                [&app] { app.comparacion_en_blanco(true); }});
}

}  // namespace cotra_ui
