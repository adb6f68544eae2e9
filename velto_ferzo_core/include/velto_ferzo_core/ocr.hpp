// OCR for the connector: the engines (tesseract, run as a child with an argument vector and
// a time limit, with scanned PDF pages rendered for it by pdftoppm; Windows OCR, which this
// system does not have and reports so), the choice between them, recognised text rebuilt
// into a table with its legibility estimate, and the one-file, folder and demonstration runs.
#pragma once

#include "velto_ferzo_core/perfil.hpp"

#include "tabro_core/tabla.hpp"
#include "velto_servicios/plataforma.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferzo {

// ---- engines ------------------------------------------------------------------------------

// How the engines start a child: the platform runner (velto::ejecutar_proceso) unless a test
// hands in its own. An empty one is the platform's.
using EjecutorProcesos =
    std::function<std::expected<velto::ResultadoProceso, std::string>(const velto::PeticionProceso&)>;
EjecutorProcesos ejecutor_procesos_del_sistema();

// A tesseract run that takes longer is ended: "Tesseract OCR falló: tiempo agotado.".
inline constexpr std::chrono::seconds kTiempoLimiteTesseract{120};

inline constexpr std::string_view kMotorWindowsOcr = "Windows OCR (Offline)";
inline constexpr std::string_view kMotorTesseract = "Tesseract OCR Local";

struct EstadoMotoresOcr {
    std::string mensaje;
    std::optional<std::filesystem::path> ruta_tesseract;
    bool windows_ocr_disponible = false;
};

// The text, engine label and page count of one recognised file.
struct ReconocimientoOcr {
    std::string motor;
    std::string texto;
    std::size_t paginas = 1;
};

// The tesseract program: the configured path when, trimmed, it is absolute and names an
// executable regular file called "tesseract"; else "tesseract" in the absolute folders of
// the search path. Never the working folder.
std::optional<std::filesystem::path> buscar_tesseract(std::optional<std::string_view> ruta_configurada);
// The engine check. Starts no process here: Windows OCR is not on this system.
EstadoMotoresOcr idiomas_ocr_windows(std::optional<std::string_view> ruta_configurada);
// Always "Error al invocar Windows OCR: no disponible en este sistema" here.
std::expected<std::pair<std::string, std::size_t>, std::string> ejecutar_ocr_windows(const std::filesystem::path& ruta,
                                                                                   const OpcionesOcr& opciones);
// tesseract IMAGE stdout -l spa|eng --psm 6, then again with --psm 4, whose reading is taken
// when it has at least 1.25 times the letters and digits; its standard output, untrimmed.
// A scanned PDF's first max_paginas_pdf pages (at least one) are rendered by pdftoppm at
// twice their width in points (at least 1200 pixels) and read one after the other from
// tesseract's input.
std::expected<std::string, std::string> ejecutar_tesseract(const std::filesystem::path& ruta, const OpcionesOcr& opciones,
                                                           const EjecutorProcesos& ejecutor = {});
// The engine chosen by `motor`, with the Automatico fallback to tesseract. With `paginas`
// (from 1), a PDF has only those pages read (at most max_paginas_pdf of them).
std::expected<ReconocimientoOcr, std::string> reconocer_archivo(const std::filesystem::path& ruta,
                                                                const OpcionesOcr& opciones,
                                                                const EjecutorProcesos& ejecutor = {},
                                                                std::span<const std::size_t> paginas = {});
// "eng" for a tag beginning with "en" (ASCII case ignored), else "spa".
std::string idioma_tesseract(std::string_view idioma);

// ---- text to table and runs -----------------------------------------------------------------

inline constexpr std::string_view kAvisoFidelidadOcr =
    "Aviso de fidelidad OCR: La precisión de los datos extraídos depende directamente de la resolución, "
    "iluminación, enfoque, inclinación y nitidez del archivo escaneado. Revisa folios, SKUs e importes antes de "
    "incorporarlos a reportes oficiales de Vudiv Velto S.A. de C.V.";

struct TablaTextoOcr {
    tabro::TablaDatos tabla;
    float legibilidad = 0.0F;  // 0 to 100
    std::vector<std::string> avisos;
};

struct ResultadoOcr {
    std::string motor;
    std::string texto;
    tabro::TablaDatos tabla;
    std::vector<std::string> avisos;
    std::string aviso_fidelidad;
    std::size_t paginas = 1;
    float legibilidad = 0.0F;
};

struct ResultadoOcrCarpeta {
    std::vector<std::string> errores;
    std::string texto;
    tabro::TablaDatos tabla;  // "OCR_Lote_Carpeta.xlsx": Archivo, Lineas, Estado, Texto_Extraido
    std::size_t total = 0;
    std::size_t correctos = 0;
};

TablaTextoOcr tabla_desde_texto_ocr(std::string_view texto, std::string_view nombre, const OpcionesOcr& opciones);
std::vector<std::string> dividir_linea_ocr(std::string_view linea, SeparadorOcr separador);
std::vector<std::string> dividir_por_espacios_multiples(std::string_view linea);
// The estimate alone, 0 to 100.
float legibilidad_texto_ocr(std::string_view texto);

std::expected<ResultadoOcr, std::string> ejecutar_ocr_archivo(const std::filesystem::path& ruta,
                                                              const OpcionesOcr& opciones,
                                                              const EjecutorProcesos& ejecutor = {},
                                                              std::span<const std::size_t> paginas = {});
// The built-in delivery note under the user's options; starts no process.
ResultadoOcr ocr_demostracion(const OpcionesOcr& opciones);
// png, jpg, jpeg, bmp, tif, tiff or webp, ASCII case ignored.
bool es_extension_imagen(const std::filesystem::path& ruta);
// Every image of the folder (one level), several at once, results in file-name order.
std::expected<ResultadoOcrCarpeta, std::string> ejecutar_ocr_carpeta(const std::filesystem::path& ruta,
                                                                     const OpcionesOcr& opciones,
                                                                     const EjecutorProcesos& ejecutor = {});

// The demonstration's fixed text.
extern const std::string_view kTextoDemoOcr;

}  // namespace ferzo
