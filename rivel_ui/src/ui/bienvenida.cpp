// The welcome screen: the suite's shared panel with this program's texts, its two built-in
// examples ahead of the catalogue's templates, and what each choice does.
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace rivel_ui {

void mostrar_pantalla_bienvenida(AppFlujos& app, const velto::PaletaSuite& paleta) {
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Rivel, "Bienvenido a Velto Rivel",
        "IDE visual de flujos ETL, condicionales y ramas avanzadas, scripts, Laboratorio fx y tareas programadas.",
        "Nuevo flujo en blanco", "Abrir archivo / receta...",
        velto::TextoEntrada{"Ejemplo Básico: Limpieza y Margen Comercial",
                            "Datos sucios de ejemplo con flujo lineal de 7 pasos ejecutado"}};
    velto::ContenidoBienvenida contenido = velto::contenido_bienvenida(
        datos, app.config->archivos_recientes, velto::catalogo_bienvenida(velto::TipoModuloSuite::Rivel));
    // The second example stands right after the first, before the catalogue's cards.
    contenido.plantillas.insert(contenido.plantillas.begin() + 1,
                                {"Ejemplo Avanzado: Condicional SI/SINO, Ramas y Ciclo",
                                 "Bifurcación Mayoreo/Menudeo, unión de ramas y subtotales por sucursal", std::nullopt,
                                 velto::TipoModuloSuite::Rivel});
    const velto::AccionBienvenida eleccion = velto::panel_bienvenida(paleta, contenido);
    if (const auto* t = std::get_if<velto::AccionBienvenida::ElegirPlantilla>(&eleccion.valor); t && t->indice == 1) {
        app.cargar_demo_ramas();
        return;
    }
    velto::aplicar_eleccion_bienvenida(eleccion, contenido.plantillas, true,
                                       {[&app] { app.mostrar_bienvenida = false; },
                                        [&app] { app.abrir_archivo_dialogo(); },
                                        [&app](const fs::path& ruta) { app.abrir_documento(ruta); },
                                        [&app] { app.cargar_demo_basico(); }});
}

}  // namespace rivel_ui
