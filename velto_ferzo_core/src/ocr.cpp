// The OCR engines: tesseract found by absolute path or the search path and run with an
// argument vector under a time limit; Windows OCR, which this system does not have, answers
// with the messages of a system without PowerShell; and the engine choice of MotorOcr.
#include "velto_ferzo_core/ocr.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace ferzo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSinPowerShell = "No se pudo inicializar Windows.Media.Ocr en PowerShell.";
constexpr std::string_view kWindowsNoDisponible = "Error al invocar Windows OCR: no disponible en este sistema";
constexpr std::string_view kTesseractNoEncontrado = "No se encontró tesseract en el sistema ni en la ruta configurada.";
constexpr std::string_view kPdfEnTesseract =
    "Tesseract directo espera archivos de imagen (.png/.jpg/.tif); para PDFs escaneados usa Windows OCR nativo.";
constexpr std::string_view kSugerenciaTesseract =
    " Si deseas usar Tesseract como respaldo, instálalo localmente o indica la ruta a tesseract.";

bool es_ejecutable_regular(const fs::path& ruta) {
    struct stat st {};
    return ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(ruta.c_str(), X_OK) == 0;
}

bool es_pdf(const fs::path& ruta) {
    const auto ext = tabro::extension_de_ruta(ruta.filename().native());
    return ext && tabro::iguales_sin_mayusculas_ascii(*ext, "pdf");
}

}  // namespace

EjecutorProcesos ejecutor_procesos_del_sistema() {
    return [](const velto::PeticionProceso& p) { return velto::ejecutar_proceso(p); };
}

std::optional<fs::path> buscar_tesseract(std::optional<std::string_view> ruta_configurada) {
    if (ruta_configurada) {
        const std::string_view recortada = tabro::recortar(*ruta_configurada);
        // Only an absolute path to a program named tesseract: a relative one would depend on
        // the working folder, and any other program is not what the options promise to run.
        if (!recortada.empty()) {
            const fs::path ruta{std::string(recortada)};
            if (ruta.is_absolute() && ruta.filename() == "tesseract" && es_ejecutable_regular(ruta)) return ruta;
        }
    }
    return velto::buscar_programa("tesseract");
}

EstadoMotoresOcr idiomas_ocr_windows(std::optional<std::string_view> ruta_configurada) {
    return {std::string(kSinPowerShell), buscar_tesseract(ruta_configurada), false};
}

std::expected<std::pair<std::string, std::size_t>, std::string> ejecutar_ocr_windows(const fs::path&,
                                                                                   const OpcionesOcr&) {
    return std::unexpected(std::string(kWindowsNoDisponible));
}

std::string idioma_tesseract(std::string_view idioma) {
    return tabro::empieza_sin_mayusculas_ascii(tabro::recortar(idioma), "en") ? "eng" : "spa";
}

std::expected<std::string, std::string> ejecutar_tesseract(const fs::path& ruta, const OpcionesOcr& opciones,
                                                           const EjecutorProcesos& ejecutor) {
    if (es_pdf(ruta)) return std::unexpected(std::string(kPdfEnTesseract));
    auto programa = buscar_tesseract(opciones.ruta_tesseract);
    if (!programa) return std::unexpected(std::string(kTesseractNoEncontrado));
    velto::PeticionProceso peticion;
    peticion.programa = std::move(*programa);
    peticion.argumentos = {velto::argumento_ruta_seguro(ruta.native()), "stdout", "-l",
                           idioma_tesseract(opciones.idioma), "--psm", "6"};
    peticion.tiempo_limite = kTiempoLimiteTesseract;
    // One thread per run: folder runs start several at once, and tesseract's own threads
    // on a busy machine make one small image take seconds instead of a fraction of one.
    peticion.entorno = {"OMP_THREAD_LIMIT=1"};
    auto r = ejecutor ? ejecutor(peticion) : velto::ejecutar_proceso(peticion);
    if (!r) return std::unexpected("No se pudo ejecutar Tesseract OCR: " + r.error());
    if (r->tiempo_agotado) return std::unexpected(std::string("Tesseract OCR falló: tiempo agotado."));
    if (r->codigo != 0)
        return std::unexpected("Tesseract OCR falló: " +
                               std::string(tabro::recortar(tabro::utf8_con_reemplazo(r->errores))));
    return tabro::utf8_con_reemplazo(r->salida);
}

std::expected<ReconocimientoOcr, std::string> reconocer_archivo(const fs::path& ruta, const OpcionesOcr& opciones,
                                                                const EjecutorProcesos& ejecutor) {
    const auto con_tesseract = [&]() -> std::expected<ReconocimientoOcr, std::string> {
        auto texto = ejecutar_tesseract(ruta, opciones, ejecutor);
        if (!texto) return std::unexpected(std::move(texto.error()));
        return ReconocimientoOcr{std::string(kMotorTesseract), std::move(*texto), 1};
    };
    if (opciones.motor == MotorOcr::TesseractLocal) return con_tesseract();
    auto windows = ejecutar_ocr_windows(ruta, opciones);
    if (opciones.motor == MotorOcr::WindowsOcr) {
        if (!windows) return std::unexpected(std::move(windows.error()));
        return ReconocimientoOcr{std::string(kMotorWindowsOcr), std::move(windows->first), windows->second};
    }
    if (windows && !tabro::recortar(windows->first).empty())
        return ReconocimientoOcr{std::string(kMotorWindowsOcr), std::move(windows->first), windows->second};
    const bool hay_tesseract = buscar_tesseract(opciones.ruta_tesseract).has_value();
    if (windows) {
        if (!hay_tesseract) return ReconocimientoOcr{std::string(kMotorWindowsOcr), {}, 1};
        return con_tesseract();
    }
    const std::string& w = windows.error();
    if (!hay_tesseract) return std::unexpected(w + std::string(kSugerenciaTesseract));
    auto t = con_tesseract();
    if (!t) return std::unexpected("Windows OCR falló (" + w + "); Tesseract también falló (" + t.error() + ").");
    return t;
}

}  // namespace ferzo
