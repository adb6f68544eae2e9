// Worker bodies of the sheet's background jobs: loading a delimited text file, a workbook
// sheet or a project, and handing the session to another program.
#include "tabro_ui/trabajos.hpp"

#include <utility>

#include "tabro_core/archivo.hpp"
#include "tabro_core/cargadores.hpp"
#include "velto_ui_common/lanzador.hpp"

namespace tabro_ui {

namespace {

void progreso(EmisorTrabajoHoja& emisor, std::string texto, float fraccion) {
    emisor.enviar(Progreso{std::move(texto), fraccion});
}

void terminar(EmisorTrabajoHoja& emisor, ResultadoTrabajoHoja resultado) {
    emisor.enviar(Terminado{std::move(resultado)});
}

}  // namespace

void trabajo_cargar_csv(const std::filesystem::path& ruta, tabro::SeparadorPorDefecto separador,
                        EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Interpretando filas, delimitadores y tipos...", 0.5f);
    CsvCargado r{ruta, std::string()};
    if (auto tabla = tabro::cargar_tabla_csv(ruta, separador)) {
        r.resultado = std::move(*tabla);
    } else {
        r.resultado = tabla.error().mensaje();
    }
    terminar(emisor, std::move(r));
}

void trabajo_cargar_proyecto(const std::filesystem::path& ruta, EmisorTrabajoHoja& emisor) {
    progreso(emisor, "Cargando datos del proyecto...", 0.45f);
    ProyectoCargado r{std::string(), ruta};
    auto bytes = tabro::leer_archivo(ruta);
    if (!bytes) {
        r.resultado = bytes.error().mensaje();
    } else if (auto proyecto = tabro::ProyectoVtbr::desde_json(*bytes)) {
        r.resultado = std::move(*proyecto);
    } else {
        r.resultado = proyecto.error().mensaje();
    }
    terminar(emisor, std::move(r));
}

void trabajo_cargar_libro(const std::filesystem::path& ruta, const std::optional<std::string>& hoja,
                          EmisorTrabajoHoja& emisor) {
    auto hojas = tabro::listar_hojas_excel(ruta);
    if (!hojas) {
        terminar(emisor, ErrorLibroExcel{"Error al leer libro Excel: " + hojas.error().mensaje()});
        return;
    }
    std::optional<std::string> elegida = hoja;
    if (!elegida && !hojas->empty()) elegida = hojas->front();
    progreso(emisor, "Cargando hoja '" + elegida.value_or("Hoja1") + "'...", 0.55f);
    HojaExcelCargada r{ruta, std::move(*hojas), elegida, std::string()};
    if (auto tabla = tabro::cargar_tabla_hoja_excel(ruta, elegida)) {
        r.resultado = std::move(*tabla);
    } else {
        r.resultado = tabla.error().mensaje();
    }
    terminar(emisor, std::move(r));
}

void trabajo_enviar_a_programa(const EntradaEnvio& entrada, EmisorTrabajoHoja& emisor) {
    std::filesystem::path argumento;
    if (entrada.archivo_proyecto) {
        argumento = *entrada.archivo_proyecto;
    } else {
        progreso(emisor, "Escribiendo archivo puente .vtbr...", 0.5f);
        const std::string fallo = "No se pudo preparar la sesión para " + entrada.nombre_programa + ": ";
        auto puente = velto::ruta_puente_sesion();
        if (!puente) {
            terminar(emisor, ProgramaIniciado{entrada.nombre_programa, fallo + tabro::ErrorTabla::io(puente.error()).mensaje()});
            return;
        }
        const tabro::ProyectoVtbr sin_tabla;
        const tabro::ProyectoVtbr& proyecto = entrada.proyecto_puente ? *entrada.proyecto_puente : sin_tabla;
        if (auto guardado = proyecto.guardar(*puente); !guardado) {
            terminar(emisor, ProgramaIniciado{entrada.nombre_programa, fallo + guardado.error().mensaje()});
            return;
        }
        argumento = std::move(*puente);
    }
    progreso(emisor, "Iniciando " + entrada.nombre_programa + "...", 0.85f);
    ProgramaIniciado r{entrada.nombre_programa, std::nullopt};
    if (auto lanzado = velto::lanzar_modulo_en(entrada.carpeta_programas, entrada.id_programa, argumento.native());
        !lanzado) {
        r.error_inicio = lanzado.error();
    }
    terminar(emisor, std::move(r));
}

}  // namespace tabro_ui
