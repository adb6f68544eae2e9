// Screenshots of the sheet's analysis tools for the smoke test under a virtual X server:
// the real window loop and the real frame update, with the state of one scene set once the
// table has loaded. Usage: capturas_analisis <datos.csv> <escena> <salida.png>; scenes are
// histograma, frecuencias, linea, dispersion, cruce, cruce_barras, diccionario, diccionario_en, depurador,
// motor, perfil.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tabro_ui/app.hpp"
#include "velto_ui_common/iconos.hpp"
#include "velto_servicios/trabajo.hpp"
#include "velto_ui_common/ventana_glfw.hpp"

namespace {

// Puts the app in the state of one scene by writing its fields directly, then refreshes the
// derived views so the next frame draws it. A name that matches no scene still gets the common
// part: column 3 selected and fresh views.
void preparar(tabro_ui::AppHoja& app, const std::string& escena) {
    using tabro::PestanaActiva;
    app.seleccion.columna_seleccionada = 3;
    // Fields written from here bypass the app's own methods, so the flags are raised by hand;
    // otherwise actualizar_vistas_derivadas would keep the old results.
    app.perfil_sucio = app.grafica_sucia = app.filas_visibles_sucias = true;
    const std::pair<const char*, std::uint8_t> graficas[] = {
        {"histograma", 0}, {"frecuencias", 1}, {"linea", 2}, {"dispersion", 3}};
    for (const auto& [nombre, tipo] : graficas) {
        if (escena == nombre) {
            app.pestana_activa = PestanaActiva::EstadisticasYGraficas;
            app.opcion_estadisticas = tipo;
            if (tipo == 1) app.seleccion.columna_seleccionada = 0;
            if (tipo == 3) app.columna_eje_x = 2;
            // The panels follow the chart number: 0 shows all three, 1 shows KPIs and composition,
            // 2 only KPIs, and 3 none.
            app.analisis_config.mostrar_kpis = tipo != 3;
            app.analisis_config.mostrar_metricas_tipo = tipo == 0;
            app.analisis_config.mostrar_composicion = tipo == 0 || tipo == 1;
            app.metricas_personalizadas.push_back({"Ticket medio", "=PROMEDIO([Importe])"});
            app.metricas_sucias = true;
        }
    }
    if (escena == "cruce" || escena == "cruce_barras") {
        app.seleccion.columna_seleccionada = 0;
        // The views are brought up to date with column 0 before the cross-tab window opens. This
        // also lowers the flags raised above.
        app.actualizar_vistas_derivadas();
        app.abrir_ventana_cruce(false);
        // back() on an empty vector is undefined, so the mode changes only if a window did open.
        if (!app.cruces.ventanas_cruce.empty() && escena == "cruce_barras") app.cruces.ventanas_cruce.back().modo = 1;
    }
    if (escena == "diccionario" || escena == "diccionario_en") {
        if (escena == "diccionario_en") app.config->idioma = velto::Idioma::Ingles;
        app.herramientas_formula.ventana_diccionario_abierta = true;
        app.herramientas_formula.funcion_diccionario = "BUSCARX";
        app.herramientas_formula.argumentos_asistente = {"[SKU]"};
    }
    if (escena == "depurador") app.enviar_formula_a_depurador("=SI([Importe] > 100, REDONDEAR([Importe] / 3, 2), 0)");
    if (escena == "motor") {
        app.herramientas_formula.ventana_motor_formulas_abierta = true;
        app.herramientas_formula.formula_kpi_ventana = "=SUMA([Importe]) / CONTAR([Importe])";
        // The formula has to be in place before this call, which takes no argument and works from
        // the window's state.
        app.evaluar_formula_ventana();
        app.herramientas_formula.formula_columna_calculada = "=REDONDEAR([Importe] * 1.16, 2)";
    }
    if (escena == "perfil") app.seleccion.columna_seleccionada = 1;
    app.actualizar_vistas_derivadas();
}

}  // namespace

int main(int argc, char** argv) {
    velto::GuardiaTrabajos guardia_trabajos;
    if (argc < 4) {
        std::fputs("uso: capturas_analisis <datos.csv> <escena> <salida.png>\n", stderr);
        return 2;
    }
    const std::filesystem::path datos = argv[1];
    const std::string escena = argv[2];
    const std::string salida = argv[3];
    const velto::IconoVentana icono = velto::crear_icono_ventana(velto::TipoModuloSuite::Tabro);
    velto::OpcionesVentanaSuite opciones = velto::opciones_ventana_suite(1280.0f, 800.0f, icono, std::nullopt);
    std::unique_ptr<tabro_ui::AppHoja> app;
    // Below zero until the scene is prepared, then the number of frames updated since.
    int cuadros_listos = -1;
    return velto::ejecutar_ventana_suite(opciones, "Velto Tabro", [&](velto::ContextoVentana& ventana) {
        if (!app) {
            app = std::make_unique<tabro_ui::AppHoja>(datos);
            app->estado_splash.activo = false;
        }
        // Waits until no job is running and a table is present. The negative counter makes the
        // scene be prepared just once.
        if (cuadros_listos < 0 && !app->trabajo && app->tabla_activa) {
            preparar(*app, escena);
            cuadros_listos = 0;
        }
        app->actualizar(ventana);
        if (cuadros_listos >= 0) ++cuadros_listos;
        // A few frames let the windows settle to their first size before the capture.
        if (cuadros_listos == 12) ventana.captura = salida;
        // The frame that prepares the scene ends with the counter at 1, the twelfth asks for the
        // capture and the thirteenth closes, so the capture request has its own frame before the
        // window goes.
        if (cuadros_listos == 13) ventana.pedir({velto::ComandoVentana::Tipo::Cerrar});
        // Asks for another frame at once; the count must advance without any user input.
        ventana.pedir_repintado(0.0);
    });
}
