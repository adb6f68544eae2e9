// Background jobs of the connector window: the final result of each kind of job, the
// inputs the starters copy, and the worker bodies. Workers get their own copies, never the
// window state, and every path through a body ends with exactly one result.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ferzo_ui/motores.hpp"
#include "tabro_core/proyecto.hpp"
#include "tabro_core/tabla.hpp"
#include "velto_ferzo_core/perfil.hpp"
#include "velto_servicios/ranura_trabajo.hpp"

namespace ferzo_ui {

namespace fs = std::filesystem;

// A folder as a scan leaves it: its files, their rename proposals and the preview that
// recomputes them at every keystroke (its folders read by the scan, not by the window).
struct ListadoCarpeta {
    fs::path carpeta;
    std::vector<ferzo::ArchivoCarpeta> archivos;
    std::vector<ferzo::PropuestaRenombrado> propuestas;
    ferzo::PreviaRenombrado previa;
};

namespace ResultadoTrabajoConector {

struct PerfilAbierto {
    fs::path ruta;
    struct Perfil {
        ferzo::PerfilVfrz perfil;
        std::optional<ListadoCarpeta> listado;
    };
    std::expected<Perfil, std::string> resultado;
};
struct PdfExtraido {
    std::expected<ferzo::ResultadoPdf, std::string> resultado;
};
struct OcrArchivo {
    std::expected<ferzo::ResultadoOcr, std::string> resultado;
};
struct OcrCarpeta {
    struct Lote {
        ferzo::ResultadoOcr ocr;
        std::size_t correctos = 0;
        std::size_t total = 0;
    };
    std::expected<Lote, std::string> resultado;
};
struct ArchivoConvertido {
    fs::path ruta;
    std::expected<ferzo::ResultadoConversion, std::string> resultado;
};
struct CarpetaEscaneada {
    fs::path carpeta;
    std::expected<ListadoCarpeta, std::string> resultado;
};
struct CarpetaConsolidada {
    std::expected<ferzo::ResultadoConsolidacion, std::string> resultado;
};
struct RenombradoAplicado {
    bool fallo = false;
    std::string mensaje;
};
struct Exportacion {
    std::string exito;
    std::optional<std::string> error;
};
struct EnvioModulo {
    std::string exito;
    std::optional<std::string> error;
};

}  // namespace ResultadoTrabajoConector

using ResultadoTrabajo =
    std::variant<ResultadoTrabajoConector::PerfilAbierto, ResultadoTrabajoConector::PdfExtraido,
                 ResultadoTrabajoConector::OcrArchivo, ResultadoTrabajoConector::OcrCarpeta,
                 ResultadoTrabajoConector::ArchivoConvertido, ResultadoTrabajoConector::CarpetaEscaneada,
                 ResultadoTrabajoConector::CarpetaConsolidada, ResultadoTrabajoConector::RenombradoAplicado,
                 ResultadoTrabajoConector::Exportacion, ResultadoTrabajoConector::EnvioModulo>;
using EmisorFerzo = velto::EmisorTrabajo<ResultadoTrabajo>;

// ---- profile files

// The profile written atomically: a failed write leaves the previous file as it was.
std::expected<void, std::string> guardar_perfil_vfrz(const ferzo::PerfilVfrz& perfil, const fs::path& ruta);
std::expected<ferzo::PerfilVfrz, std::string> leer_perfil_vfrz(const fs::path& ruta);

// The profile's extension filter split at "," and ";", pieces trimmed, empty ones dropped.
std::vector<std::string> palabras_extension(std::string_view filtro);

// ---- table outputs

struct FormatoSalida {
    ferzo::FormatoSalidaConector formato;
    std::string_view extension;
    std::string_view nombre;  // what the save dialog's filter and the overlay call it
};
const FormatoSalida& formato_salida(ferzo::FormatoSalidaConector formato);
// "<stem of the table's file name>.<extension>", "datos_ferzo" for a missing stem.
std::string nombre_exportacion(const tabro::TablaDatos& tabla, ferzo::FormatoSalidaConector formato);
// The sheet project that carries a table to a .vtbr file or another program.
tabro::ProyectoVtbr proyecto_de_tabla(const tabro::TablaDatos& tabla, std::optional<std::string> ruta_datos_origen);

// ---- worker bodies

// What a job that ran out of memory tells, as its failure.
inline constexpr std::string_view kSinMemoriaTrabajo =
    "Memoria insuficiente para terminar la operación: libera memoria o trabaja con un archivo más pequeño.";

void trabajo_abrir_perfil(const fs::path& ruta, EmisorFerzo& e);
void trabajo_extraer_pdf(const fs::path& ruta, const ferzo::OpcionesPdf& opciones, EmisorFerzo& e);
void trabajo_escanear_carpeta(const fs::path& carpeta, bool incluir_subcarpetas,
                              const ferzo::OpcionesRenombrado& opciones, const std::vector<std::string>& extensiones,
                              EmisorFerzo& e);
void trabajo_consolidar_carpeta(const std::vector<ferzo::ArchivoCarpeta>& archivos, bool incluir_col_origen,
                                const ferzo::OpcionesPdf& opciones, EmisorFerzo& e);
void trabajo_ocr_archivo(const fs::path& ruta, const ferzo::OpcionesOcr& opciones, EmisorFerzo& e,
                         const std::vector<std::size_t>& paginas = {});
void trabajo_aplicar_renombrado(const std::vector<ferzo::PropuestaRenombrado>& propuestas, EmisorFerzo& e);
void trabajo_convertir_archivo(const fs::path& ruta, const ferzo::OpcionesPdf& opciones, EmisorFerzo& e);
void trabajo_ocr_carpeta(const fs::path& carpeta, const ferzo::OpcionesOcr& opciones, EmisorFerzo& e);
void trabajo_exportar_tabla(const tabro::TablaDatos& tabla, const fs::path& ruta, ferzo::FormatoSalidaConector formato,
                            std::string exito, EmisorFerzo& e);

struct EntradaEnvio {
    tabro::ProyectoVtbr documento;
    std::optional<fs::path> carpeta_programas;
    std::string id_programa;
    std::string nombre;
};
void trabajo_enviar_tabla(const EntradaEnvio& entrada, EmisorFerzo& e);

// A folder OCR run as one OCR result: its summary table, its errors as the warnings and the
// share of images read as the legibility.
ferzo::ResultadoOcr resultado_ocr_de_carpeta(ferzo::ResultadoOcrCarpeta lote);

}  // namespace ferzo_ui
