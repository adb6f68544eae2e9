// Scheduled tasks: the task record, the catalogue document tareas_rivel.json beside the
// suite configuration, its reading rules, and the writes shared by the window and the runs
// cron starts (under the file's lock, replaced atomically, never over a file that could
// not be read).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/json.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_dossa_core/modelo.hpp"

namespace rivel {

enum class FrecuenciaTarea : std::uint8_t { Manual, CadaHora, Diaria, Semanal, Mensual };
enum class FormatoSalidaTarea : std::uint8_t { PdfNativo, HtmlOffline, ExcelMultiHoja, Markdown };

std::string_view nombre_variante(FrecuenciaTarea f);
std::string_view nombre_variante(FormatoSalidaTarea f);
// "pdf", "html", "xlsx", "md".
std::string_view extension_salida(FormatoSalidaTarea f);

std::string hora_hhmm_por_defecto();
std::string dia_semana_por_defecto();
std::string nombre_base_por_defecto();

struct TareaProgramadaRivel {
    std::string id;
    std::string nombre;
    bool activa = true;
    FrecuenciaTarea frecuencia = FrecuenciaTarea::Diaria;
    std::string hora_hhmm = hora_hhmm_por_defecto();
    std::string dia_semana = dia_semana_por_defecto();
    std::uint8_t dia_mes = 1;
    std::string ruta_datos_entrada;
    std::optional<std::string> ruta_flujo_vrvl;
    bool vincular_dossa = true;
    std::optional<std::string> ruta_plantilla_vdss;
    dossa::EstiloPlantillaReporte estilo_reporte = dossa::EstiloPlantillaReporte::EjecutivoCorporativo;
    FormatoSalidaTarea formato_reporte = FormatoSalidaTarea::PdfNativo;
    std::string titulo_reporte;
    std::string carpeta_salida;
    std::string nombre_base_salida = nombre_base_por_defecto();
    std::optional<std::string> carpeta_respaldo;
    bool generar_borrador_eml = false;
    std::string correo_destino;
    std::string correo_asunto;
    std::optional<std::string> ultima_ejecucion;
    std::optional<std::string> ultimo_resultado;
    std::optional<std::string> ultimo_archivo_generado;

    // What "Nueva tarea" starts from, and the sample task of the fallback catalogue.
    static TareaProgramadaRivel nueva();
    static TareaProgramadaRivel de_ejemplo();
    // The same task with every file and folder path made absolute (cron starts the program
    // in another folder than the window's).
    TareaProgramadaRivel con_rutas_absolutas() const;

    friend bool operator==(const TareaProgramadaRivel&, const TareaProgramadaRivel&) = default;
};

// The record's reading, as the catalogue reader uses it.
bool leer_tarea_programada(tabro::json::Lector& l, TareaProgramadaRivel& destino);
bool leer_lista_tareas(tabro::json::Lector& l, std::vector<TareaProgramadaRivel>& destino);
// The field of a key (0 to 22 in table order); none for a key the record does not know.
std::optional<std::size_t> identificar_campo_tarea(std::string_view clave);
bool identificar_frecuencia_tarea(tabro::json::Lector& l, FrecuenciaTarea& destino);
bool identificar_estilo_reporte(tabro::json::Lector& l, dossa::EstiloPlantillaReporte& destino);
bool identificar_formato_salida(tabro::json::Lector& l, FormatoSalidaTarea& destino);
void escribir_campo_frecuencia(tabro::json::Escritor& e, FrecuenciaTarea f);
void escribir_campo_estilo_reporte(tabro::json::Escritor& e, dossa::EstiloPlantillaReporte estilo);
void escribir_campo_formato_salida(tabro::json::Escritor& e, FormatoSalidaTarea f);

struct CatalogoTareasRivel {
    std::uint32_t version = 1;
    std::vector<TareaProgramadaRivel> tareas;

    // Version 1 with the one sample task.
    static CatalogoTareasRivel de_ejemplo();
    static std::expected<CatalogoTareasRivel, tabro::json::ErrorJson> deserializar(std::string_view texto);
    std::string serializar() const;
    // The catalogue, or the sample one when the file cannot be read or decoded.
    static CatalogoTareasRivel cargar(const std::filesystem::path& ruta);
    // Creates the folders and replaces the file atomically; the message the caller shows.
    std::expected<void, std::string> guardar(const std::filesystem::path& ruta) const;

    const TareaProgramadaRivel* buscar(std::string_view id) const;

    friend bool operator==(const CatalogoTareasRivel&, const CatalogoTareasRivel&) = default;
};

// tareas_rivel.json in the folder of the suite configuration.
std::filesystem::path ruta_catalogo_tareas();

// The catalogue as a program holds it: what it loaded and why a file that exists did not
// load (the sample catalogue stands in for it then).
struct CatalogoCargado {
    CatalogoTareasRivel catalogo;
    std::optional<std::string> error;
};
CatalogoCargado cargar_catalogo(const std::filesystem::path& ruta);

// The window's save: under the file's lock the file is read afresh; a run that finished
// meanwhile keeps its newer last-run fields; paths are stored absolute; the file is
// replaced atomically. A file that cannot be read is first set aside when `apartar` is
// true (`aviso` then says where it went), else nothing is written. Gives what was written.
std::expected<CatalogoTareasRivel, std::string> guardar_catalogo_tareas(const std::filesystem::path& ruta,
                                                                       const CatalogoTareasRivel& catalogo,
                                                                       bool apartar, std::string& aviso);

// A run's outcome: under the lock only that task's three last-run fields change. A file
// that cannot be read, or that no longer holds the task, is left as it is.
std::expected<void, std::string> registrar_ultima_ejecucion(const std::filesystem::path& ruta, std::string_view id,
                                                           const std::optional<std::string>& ultima_ejecucion,
                                                           const std::optional<std::string>& ultimo_resultado,
                                                           const std::optional<std::string>& ultimo_archivo);

}  // namespace rivel
