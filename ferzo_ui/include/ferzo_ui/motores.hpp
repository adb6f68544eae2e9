// The connector engines the window's jobs call beyond the converter and the profile: the
// PDF extractor, the OCR engines and runs, and the folder listing, batch rename and
// consolidation. Their types and calls carry the engines' own names in namespace ferzo.
//
// STAND-INS: until these engines land in velto_ferzo_core, src/motores.cpp answers each call
// with the engine's own failure text (or an empty listing), so the jobs, their results and
// the window work end to end. When the engines land, delete this block of declarations and
// src/motores.cpp and include the engines' headers here instead; nothing else changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabro_core/tabla.hpp"
#include "velto_ferzo_core/perfil.hpp"

namespace ferzo {

// ---- PDF extractor ---------------------------------------------------------------------------

struct FragmentoPdf {
    std::string texto;
    std::uint32_t flujo = 0;
    float x = 0.0F;
    float y = 0.0F;
};

struct ResultadoPdf {
    tabro::TablaDatos tabla;
    std::string texto_crudo;
    std::vector<FragmentoPdf> fragmentos;
    std::size_t flujos = 0;
};

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view bytes, std::string_view nombre,
                                                           const OpcionesPdf& opciones);

// ---- OCR engines and runs ----------------------------------------------------------------------

struct EstadoMotoresOcr {
    std::string mensaje;
    std::optional<std::filesystem::path> ruta_tesseract;
    bool windows_ocr_disponible = false;
};

struct ResultadoOcr {
    std::string motor;
    std::string texto;
    tabro::TablaDatos tabla;
    std::vector<std::string> avisos;
    std::string aviso_fidelidad;
    std::uint64_t paginas = 1;
    float legibilidad = 0.0F;
};

struct ResultadoOcrCarpeta {
    std::vector<std::string> errores;
    std::string texto;
    tabro::TablaDatos tabla;
    std::size_t total = 0;
    std::size_t correctos = 0;
};

inline constexpr std::string_view kAvisoFidelidadOcr =
    "Aviso de fidelidad OCR: La precisión de los datos extraídos depende directamente de la resolución, "
    "iluminación, enfoque, inclinación y nitidez del archivo escaneado. Revisa folios, SKUs e importes antes de "
    "incorporarlos a reportes oficiales de Vudiv Velto S.A. de C.V.";

struct TablaTextoOcr {
    tabro::TablaDatos tabla;
    float legibilidad = 0.0F;  // 0 to 100
    std::vector<std::string> avisos;
};

// Recognised (or corrected) text rebuilt into a table with the OCR options; never fails.
TablaTextoOcr tabla_desde_texto_ocr(std::string_view texto, std::string_view nombre, const OpcionesOcr& opciones);

// The engine check; on Linux it starts no process.
EstadoMotoresOcr idiomas_ocr_windows(std::optional<std::string_view> ruta_tesseract);
std::expected<ResultadoOcr, std::string> ejecutar_ocr_archivo(const std::filesystem::path& ruta,
                                                             const OpcionesOcr& opciones);
std::expected<ResultadoOcrCarpeta, std::string> ejecutar_ocr_carpeta(const std::filesystem::path& carpeta,
                                                                    const OpcionesOcr& opciones);
ResultadoOcr ocr_demostracion(const OpcionesOcr& opciones);
bool es_extension_imagen(const std::filesystem::path& ruta);

// ---- folder listing, batch rename and consolidation --------------------------------------------

struct ArchivoCarpeta {
    std::filesystem::path ruta;
    std::string nombre;
    std::string extension;
    std::uint64_t tamano_bytes = 0;
};

struct PropuestaRenombrado {
    std::filesystem::path ruta_actual;
    std::string nombre_actual;
    std::filesystem::path ruta_nueva;
    std::string nombre_nuevo;
    bool cambia = false;
    bool conflicto = false;
};

struct ResultadoConsolidacion {
    tabro::TablaDatos tabla;
    std::vector<std::string> avisos;
};

std::expected<std::vector<ArchivoCarpeta>, std::string> listar_archivos_carpeta(
    const std::filesystem::path& carpeta, bool incluir_subcarpetas, const std::vector<std::string>& extensiones);
std::vector<PropuestaRenombrado> previsualizar_renombrado(const std::vector<ArchivoCarpeta>& archivos,
                                                          const OpcionesRenombrado& opciones);
std::expected<std::size_t, std::string> aplicar_renombrado(const std::vector<PropuestaRenombrado>& propuestas);
std::expected<ResultadoConsolidacion, std::string> consolidar_carpeta(const std::vector<ArchivoCarpeta>& archivos,
                                                                     bool incluir_col_origen,
                                                                     const OpcionesPdf& opciones_pdf);

}  // namespace ferzo
