// Handing the session to another program of the suite, the control centre and help.
#include "tabro_ui/app.hpp"
#include "velto_servicios/lanzador.hpp"
#include "velto_servicios/modulos.hpp"

namespace tabro_ui {

// Hands the session over in a background job, unless one is already running. Unsaved changes or a
// session without a project file send a project built in memory; otherwise the saved file's path
// is enough.
void AppHoja::enviar_a_programa_suite(std::string_view id_programa, std::string_view nombre_programa) {
    if (trabajo) return;
    EntradaEnvio entrada;
    entrada.nombre_programa = std::string(nombre_programa);
    entrada.id_programa = std::string(id_programa);
    entrada.carpeta_programas = carpeta_programas;
    if (documento.cambios_sin_guardar || !documento.ruta_proyecto) {
        // The table is copied by blocks: the worker gets its own snapshot.
        entrada.proyecto_puente = construir_proyecto(tabla_activa ? tabla_activa->nombre_archivo : "Sesion_Velto");
    } else {
        entrada.archivo_proyecto = *documento.ruta_proyecto;
    }
    // A separate copy for the texts below: entrada is moved into the lambda in the same call, and
    // the order in which arguments are evaluated is not fixed.
    const std::string nombre(nombre_programa);
    trabajo.iniciar(
        "Abriendo " + nombre, "Preparando transferencia de datos hacia " + nombre + "...",
        [entrada = std::move(entrada)](EmisorTrabajoHoja& e) { trabajo_enviar_a_programa(entrada, e); });
}

void AppHoja::enviar_a_programa_suite(velto::TipoModuloSuite tipo) {
    enviar_a_programa_suite(velto::id_programa(tipo), velto::titulo(tipo));
}

// Unknown words are ignored without a message, and so are Tabro and Marvo; the control centre is
// started by abrir_centro_control instead.
void AppHoja::enviar_a_programa_por_palabra(std::string_view palabra) {
    const auto tipo = velto::tipo_por_palabra(palabra);
    if (!tipo || *tipo == velto::TipoModuloSuite::Tabro || *tipo == velto::TipoModuloSuite::Marvo) return;
    enviar_a_programa_suite(*tipo);
}

void AppHoja::abrir_centro_control() {
    if (auto r = velto::lanzar_modulo_en(carpeta_programas, "velto_marvo", std::nullopt); !r) {
        mensaje_estado = r.error();
        return;
    }
    mensaje_estado = "Velto Marvo iniciado.";
}

void AppHoja::abrir_ayuda() {
    const std::string_view tema = velto::palabra(velto::TipoModuloSuite::Tabro);
    // Only a failure writes to the status line; on success the previous message stays.
    if (auto r = velto::abrir_ayuda_centro_control_en(carpeta_programas, tema); !r) mensaje_estado = r.error();
}

}  // namespace tabro_ui
