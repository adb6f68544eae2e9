// The welcome screen: the suite's shared panel with this program's texts, recent files and
// templates (the built-in example first), and what each choice does.
#include <imgui.h>

#include "tabro_core/rutas.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"
#include "velto_ui_common/plantillas.hpp"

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
    velto::ContenidoBienvenida c;
    c.tipo = velto::TipoModuloSuite::Cotra;
    c.titulo = "Bienvenido a Velto Cotra";
    c.descripcion =
        "Compara dos tablas por clave compuesta o posición. Inicia una comparación en blanco, abre un .vctr o prueba "
        "el ejemplo.";
    c.texto_boton_principal = "Nueva comparación en blanco";
    c.texto_boton_secundario = "Abrir .vctr...";
    c.recientes = app.config->archivos_recientes;
    c.plantillas.push_back({"Ejemplo: Inventario Octubre vs Noviembre",
                            "Conciliación con clave SKU, altas, bajas y deltas de precio", std::nullopt,
                            velto::TipoModuloSuite::Cotra});
    // The catalogue is a file: read once, not every frame.
    static const std::vector<velto::PlantillaBienvenida> catalogo =
        velto::cargar_plantillas_modulo(velto::TipoModuloSuite::Cotra);
    c.plantillas.insert(c.plantillas.end(), catalogo.begin(), catalogo.end());

    const velto::AccionBienvenida eleccion = velto::panel_bienvenida(paleta, c);
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, velto::AccionBienvenida::BotonPrincipal>) {
                app.comparacion_en_blanco(false);
            } else if constexpr (std::is_same_v<T, velto::AccionBienvenida::BotonSecundario>) {
                app.pedir_dialogo(DialogoPendiente::AbrirVctr);
            } else if constexpr (std::is_same_v<T, velto::AccionBienvenida::AbrirReciente>) {
                abrir_archivo(app, e.ruta);
            } else if constexpr (std::is_same_v<T, velto::AccionBienvenida::ElegirPlantilla>) {
                if (e.indice == 0) {
                    app.comparacion_en_blanco(true);
                } else if (e.indice < c.plantillas.size() && c.plantillas[e.indice].ruta) {
                    abrir_archivo(app, *c.plantillas[e.indice].ruta);
                }
            }
        },
        eleccion.valor);
}

}  // namespace cotra_ui
