// The welcome screen: the suite's shared screen with this program's texts and its built-in
// example; the choice is recorded.
#include <imgui.h>

#include "cotra_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace cotra_ui {

SolicitudesBienvenida pantalla_bienvenida(const AppComparador& app, const velto::PaletaSuite& paleta) {
    SolicitudesBienvenida s;
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Cotra, "Bienvenido a Velto Cotra",
        "Compara dos tablas por clave compuesta o posición. Inicia una comparación en blanco, abre un .vctr o prueba "
        "el ejemplo.",
        "Nueva comparación en blanco", "Abrir .vctr...",
        velto::TextoEntrada{"Ejemplo: Inventario Octubre vs Noviembre",
                            "Conciliación con clave SKU, altas, bajas y deltas de precio"}};
    // The shared rule of what a choice means, recorded instead of carried out.
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&s] { s.en_blanco = true; }, [&s] { s.abrir_dialogo = true; },
                                [&s](const fs::path& ruta) { s.abrir = ruta; }, [&s] { s.ejemplo = true; }});
    return s;
}

}  // namespace cotra_ui
