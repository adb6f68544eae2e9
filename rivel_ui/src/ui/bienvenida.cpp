// The welcome screen: the suite's shared panel with this program's texts, its two built-in
// examples ahead of the catalogue's templates, and the choice as a request.
#include "rivel_ui/solicitudes.hpp"
#include "ui/vistas.hpp"
#include "velto_ui_common/bienvenida.hpp"

namespace rivel_ui {

SolicitudesBienvenida mostrar_pantalla_bienvenida(const AppFlujos& app, const velto::PaletaSuite& paleta) {
    // The second example stands right after the first, before the catalogue's cards.
    const velto::DatosBienvenida datos{
        velto::TipoModuloSuite::Rivel, "Bienvenido a Velto Rivel",
        "IDE visual de flujos ETL, condicionales y ramas avanzadas, scripts, Laboratorio fx y tareas programadas.",
        "Nuevo flujo en blanco", "Abrir archivo / receta...",
        velto::TextoEntrada{"Ejemplo Básico: Limpieza y Margen Comercial",
                            "Datos sucios de ejemplo con flujo lineal de 7 pasos ejecutado"},
        {{"Ejemplo Avanzado: Condicional SI/SINO, Ramas y Ciclo",
          "Bifurcación Mayoreo/Menudeo, unión de ramas y subtotales por sucursal", std::nullopt,
          velto::TipoModuloSuite::Rivel}}};
    SolicitudesBienvenida s;
    // The shared rule of what a choice means, recorded instead of carried out.
    velto::pantalla_bienvenida(paleta, datos, app.config->archivos_recientes,
                               {[&s] { s.en_blanco = true; }, [&s] { s.abrir_dialogo = true; },
                                [&s](const fs::path& ruta) { s.abrir = ruta; }, [&s] { s.demo_basico = true; },
                                [&s](std::size_t) { s.demo_ramas = true; }});
    return s;
}

}  // namespace rivel_ui
