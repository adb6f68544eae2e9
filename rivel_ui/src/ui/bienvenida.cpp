// The welcome screen: the suite's shared panel with this program's texts, its two built-in
// examples ahead of the catalogue's templates, and the choice as a request.
#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace rivel_ui {

SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppFlujos& app, const velto::PaletaSuite& paleta) {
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
    SolicitudesBienvenida s;
    if (const auto* t = std::get_if<velto::AccionBienvenida::ElegirPlantilla>(&eleccion.valor); t && t->indice == 1) {
        s.demo_ramas = true;
        return s;
    }
    // The shared rule of what a choice means, recorded instead of carried out.
    velto::aplicar_eleccion_bienvenida(eleccion, contenido.plantillas, true,
                                       {[&s] { s.en_blanco = true; }, [&s] { s.abrir_dialogo = true; },
                                        [&s](const fs::path& ruta) { s.abrir = ruta; },
                                        [&s] { s.demo_basico = true; }});
    return s;
}

}  // namespace rivel_ui
