// STAND-INS for the connector engines that are not yet in velto_ferzo_core (see
// ferzo_ui/motores.hpp): each call checks what is cheap to check and answers with the
// engine's own failure text, so the jobs report as they will. Delete this file when the
// engines land.
#include "ferzo_ui/motores.hpp"

#include <array>

#include "tabro_core/celda.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"
#include "velto_ferzo_core/conversor.hpp"

namespace ferzo {

namespace fs = std::filesystem;

std::expected<ResultadoPdf, std::string> extraer_tabla_pdf(std::string_view bytes, std::string_view,
                                                           const OpcionesPdf&) {
    if (bytes.size() < 4) return std::unexpected(std::string("El archivo no parece contener flujos PDF válidos (o está vacío)."));
    return std::unexpected(std::string(
        "No se encontraron fragmentos de texto extraíbles en el PDF (puede ser un PDF escaneado como imagen o cifrado)."));
}

EstadoMotoresOcr idiomas_ocr_windows(std::optional<std::string_view>) {
    // There is no Windows OCR on Linux: the check reports it without starting a process.
    return {"No se pudo inicializar Windows.Media.Ocr en PowerShell.", std::nullopt, false};
}

std::expected<ResultadoOcr, std::string> ejecutar_ocr_archivo(const fs::path& ruta, const OpcionesOcr&) {
    std::error_code ec;
    if (!fs::exists(ruta, ec)) return std::unexpected("El archivo '" + tabro::ruta_como_texto(ruta) + "' no existe.");
    return std::unexpected(std::string("No se encontró tesseract.exe en el sistema ni en la ruta configurada."));
}

std::expected<ResultadoOcrCarpeta, std::string> ejecutar_ocr_carpeta(const fs::path& carpeta, const OpcionesOcr&) {
    const std::string texto = tabro::ruta_como_texto(carpeta);
    std::error_code ec;
    if (!fs::is_directory(carpeta, ec)) return std::unexpected("'" + texto + "' no es una carpeta válida.");
    return std::unexpected("No se encontraron imágenes compatibles (.png, .jpg, .bmp, .tif, .webp) en '" + texto + "'.");
}

ResultadoOcr ocr_demostracion(const OpcionesOcr&) {
    // The delivery note in fixed columns starting at 0, 7, 41, 56 and 64.
    static constexpr std::array<std::array<std::string_view, 5>, 5> kFilas = {{
        {"SKU", "Concepto", "Almacen", "Piezas", "Importe"},
        {"00142", "Sensor Industrial Optico Velto", "Matriz CDMX", "12", "17766.00"},
        {"00208", "Valvula Neumatica 3/4", "Planta Bajio", "30", "18600.00"},
        {"00315", "Rodamiento Sellado SK-9", "Cedis Norte", "45", "15525.00"},
        {"00805", "Escaner Codigo de Barras Velto", "Matriz CDMX", "4", "9560.00"},
    }};
    static constexpr std::array<std::size_t, 4> kAnchos = {7, 34, 15, 8};
    ResultadoOcr r;
    r.motor = "Demo Simulada (Vudiv Velto S.A. de C.V.)";
    for (std::size_t f = 0; f < kFilas.size(); ++f) {
        if (f > 0) r.texto += '\n';
        for (std::size_t c = 0; c < 5; ++c) {
            std::string celda(kFilas[f][c]);
            if (c < kAnchos.size()) celda.resize(kAnchos[c], ' ');
            r.texto += celda;
        }
    }
    std::vector<std::string> encabezados(kFilas[0].begin(), kFilas[0].end());
    r.tabla = crear_tabla("Remision_Escaneada_VudivVelto.png", std::move(encabezados), kFilas.size() - 1,
                          TipoColumna::Automatico, "$");
    for (std::size_t f = 1; f < kFilas.size(); ++f) {
        for (std::size_t c = 0; c < 5; ++c) r.tabla.filas.mut(f - 1)[c] = tabro::parsear_numero_o_texto(kFilas[f][c]);
    }
    r.aviso_fidelidad = std::string(kAvisoFidelidadOcr);
    r.paginas = 1;
    r.legibilidad = 100.0F;
    return r;
}

bool es_extension_imagen(const fs::path& ruta) {
    static constexpr std::array<std::string_view, 7> kImagenes = {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "webp"};
    const auto extension = tabro::extension_minuscula(ruta);
    if (!extension) return false;
    for (std::string_view e : kImagenes) {
        if (*extension == e) return true;
    }
    return false;
}

std::expected<std::vector<ArchivoCarpeta>, std::string> listar_archivos_carpeta(const fs::path& carpeta, bool,
                                                                                 const std::vector<std::string>&) {
    std::error_code ec;
    if (!fs::is_directory(carpeta, ec)) {
        return std::unexpected("La ruta '" + tabro::ruta_como_texto(carpeta) + "' no es una carpeta válida.");
    }
    return std::vector<ArchivoCarpeta>{};
}

std::vector<PropuestaRenombrado> previsualizar_renombrado(const std::vector<ArchivoCarpeta>& archivos,
                                                          const OpcionesRenombrado&) {
    std::vector<PropuestaRenombrado> propuestas;
    for (const ArchivoCarpeta& a : archivos) propuestas.push_back({a.ruta, a.nombre, a.ruta, a.nombre, false, false});
    return propuestas;
}

std::expected<std::size_t, std::string> aplicar_renombrado(const std::vector<PropuestaRenombrado>& propuestas) {
    for (const PropuestaRenombrado& p : propuestas) {
        if (!p.cambia || p.conflicto) continue;
        return std::unexpected("Error renombrando '" + p.nombre_actual + "' -> '" + p.nombre_nuevo +
                               "': el renombrado en lote no está disponible en esta versión");
    }
    return std::size_t{0};
}

std::expected<ResultadoConsolidacion, std::string> consolidar_carpeta(const std::vector<ArchivoCarpeta>& archivos, bool,
                                                                     const OpcionesPdf&) {
    if (archivos.empty()) return std::unexpected(std::string("No hay archivos seleccionados para consolidar."));
    return std::unexpected(std::string("Ninguno de los archivos de la carpeta pudo consolidarse como tabla."));
}

}  // namespace ferzo
