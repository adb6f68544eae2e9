// The OCR engines: tesseract found by absolute path or the search path and run with an
// argument vector under a time limit, a scanned PDF's pages rendered for it by pdftoppm;
// Windows OCR, which this system does not have, answers with the messages of a system
// without PowerShell; and the engine choice of MotorOcr.
#include "velto_ferzo_core/ocr.hpp"

#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <span>

namespace ferzo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSinPowerShell = "No se pudo inicializar Windows.Media.Ocr en PowerShell.";
constexpr std::string_view kWindowsNoDisponible = "Error al invocar Windows OCR: no disponible en este sistema";
constexpr std::string_view kTesseractNoEncontrado = "No se encontró tesseract en el sistema ni en la ruta configurada.";
constexpr std::string_view kPdfEnTesseract =
    "Tesseract directo espera archivos de imagen (.png/.jpg/.tif); para PDFs escaneados instala pdftoppm y "
    "pdfinfo (poppler-utils).";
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

namespace {

std::expected<velto::ResultadoProceso, std::string> correr(const velto::PeticionProceso& p,
                                                          const EjecutorProcesos& ejecutor) {
    return ejecutor ? ejecutor(p) : velto::ejecutar_proceso(p);
}

// One tesseract run: its standard output, or the failure in the user's words.
std::expected<std::string, std::string> leer_con_tesseract(const velto::PeticionProceso& peticion,
                                                           const EjecutorProcesos& ejecutor) {
    auto r = correr(peticion, ejecutor);
    if (!r) return std::unexpected("No se pudo ejecutar Tesseract OCR: " + r.error());
    if (r->tiempo_agotado) return std::unexpected(std::string("Tesseract OCR falló: tiempo agotado."));
    if (r->codigo != 0)
        return std::unexpected("Tesseract OCR falló: " +
                               std::string(tabro::recortar(tabro::utf8_con_reemplazo(r->errores))));
    return tabro::utf8_con_reemplazo(r->salida);
}

struct PaginaPdf {
    double ancho = 0.0;
    double alto = 0.0;
    int giro = 0;
};

// "612 x 792 pts (letter)" from pdfinfo: width and height in points.
std::optional<std::pair<double, double>> leer_tamano(std::string_view t) {
    t = tabro::recortar(t);
    double ancho = 0.0, alto = 0.0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), ancho);
    if (r.ec != std::errc()) return std::nullopt;
    std::string_view resto(r.ptr, static_cast<std::size_t>(t.data() + t.size() - r.ptr));
    if (!resto.starts_with(" x ")) return std::nullopt;
    resto.remove_prefix(3);
    r = std::from_chars(resto.data(), resto.data() + resto.size(), alto);
    if (r.ec != std::errc()) return std::nullopt;
    return std::pair{ancho, alto};
}

// pdfinfo's page count and the sizes of the pages asked for. The metadata lines (title,
// author) come first and may hold anything, so the last line of each kind counts.
struct InformePdf {
    std::size_t paginas = 0;
    std::map<std::size_t, PaginaPdf> tamanos;
};
InformePdf leer_informe_pdf(std::string_view texto) {
    InformePdf informe;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::string_view linea = tabro::siguiente_linea(texto, inicio);
        if (linea.starts_with("Pages:")) {
            const std::string_view n = tabro::recortar(linea.substr(6));
            std::size_t valor = 0;
            if (std::from_chars(n.data(), n.data() + n.size(), valor).ec == std::errc()) informe.paginas = valor;
            continue;
        }
        if (!linea.starts_with("Page ")) continue;
        linea.remove_prefix(5);
        linea = tabro::recortar(linea);
        std::size_t numero = 0;
        const auto r = std::from_chars(linea.data(), linea.data() + linea.size(), numero);
        if (r.ec != std::errc()) continue;
        std::string_view resto =
            tabro::recortar(std::string_view(r.ptr, static_cast<std::size_t>(linea.data() + linea.size() - r.ptr)));
        if (resto.starts_with("size:")) {
            if (const auto tam = leer_tamano(resto.substr(5))) {
                informe.tamanos[numero].ancho = tam->first;
                informe.tamanos[numero].alto = tam->second;
            }
        } else if (resto.starts_with("rot:")) {
            const std::string_view g = tabro::recortar(resto.substr(4));
            int giro = 0;
            if (std::from_chars(g.data(), g.data() + g.size(), giro).ec == std::errc()) informe.tamanos[numero].giro = giro;
        }
    }
    return informe;
}

// The width a page is rendered at: twice its width in points, at least 1200 pixels (the
// page renderer's rule), and at most 10000, so a page that claims to be huge stays a page.
std::size_t ancho_render(const PaginaPdf& p) {
    const bool de_lado = ((p.giro % 180) + 180) % 180 == 90;
    const double ancho = de_lado ? p.alto : p.ancho;
    const double px = std::isfinite(ancho) ? std::round(ancho * 2.0) : 0.0;
    return static_cast<std::size_t>(std::clamp(px, 1200.0, 10000.0));
}

std::string detalle_fallo(const std::expected<velto::ResultadoProceso, std::string>& r) {
    if (!r) return r.error();
    if (r->tiempo_agotado) return "tiempo agotado.";
    return std::string(tabro::recortar(tabro::utf8_con_reemplazo(r->errores)));
}

// Runs of spaces kept, so that the columns of a table stay apart for the separators that
// split on two or more spaces.
std::vector<std::string> argumentos_tesseract(const std::string& entrada, std::string_view idioma,
                                              std::string_view psm) {
    return {entrada, "stdout", "-l", idioma_tesseract(idioma), "--psm", std::string(psm),
            "-c", "preserve_interword_spaces=1"};
}

// What two readings are compared by: spaces, blank lines and the '|' that table borders
// become do not count.
std::size_t letras_y_cifras(std::string_view texto) {
    std::size_t n = 0, pos = 0;
    while (pos < texto.size())
        if (u_isalnum(static_cast<UChar32>(tabro::siguiente_codigo(texto, pos)))) ++n;
    return n;
}

// One page or image. psm 6 (one uniform block) keeps a table's columns in line, but on some
// pages, such as a bordered table printed by a browser, it reads only the heading; psm 4
// (one column of text of variable sizes) then keeps the rows. Both always run: that psm 6
// read little shows only against the other reading (with paragraphs above such a table it
// gave 35 lines and still lost the cells), and the image is read, not rendered, again.
std::expected<std::string, std::string> leer_pagina(const fs::path& tesseract, const std::string& entrada,
                                                    std::optional<std::string> imagen, std::string_view idioma,
                                                    const EjecutorProcesos& ejecutor) {
    velto::PeticionProceso peticion;
    peticion.programa = tesseract;
    peticion.entrada = std::move(imagen);
    peticion.tiempo_limite = kTiempoLimiteTesseract;
    // One thread per run: folder runs start several at once, and tesseract's own threads
    // on a busy machine make one small image take seconds instead of a fraction of one.
    peticion.entorno = {"OMP_THREAD_LIMIT=1"};
    peticion.argumentos = argumentos_tesseract(entrada, idioma, "6");
    auto bloque = leer_con_tesseract(peticion, ejecutor);
    if (!bloque) return bloque;
    peticion.argumentos = argumentos_tesseract(entrada, idioma, "4");
    auto columna = leer_con_tesseract(peticion, ejecutor);
    // The second reading can only add: when it fails, the first stands.
    if (!columna) return bloque;
    const std::size_t de_bloque = letras_y_cifras(*bloque), de_columna = letras_y_cifras(*columna);
    // Markedly more, 1.25x: the printed table gave 93 vs 547; pages both read differ by <5%.
    if (de_columna > de_bloque && 4 * de_columna >= 5 * de_bloque) return columna;
    return bloque;
}

struct LecturaTesseract {
    std::string texto;
    std::size_t paginas = 1;
};

// A scanned PDF: pdfinfo counts its pages and gives their sizes, pdftoppm renders each of
// the first `max_paginas_pdf` (at least one) as a PNG on its standard output, and tesseract
// reads that from its standard input.
std::expected<LecturaTesseract, std::string> leer_pdf_escaneado(const fs::path& ruta, const fs::path& tesseract,
                                                                const OpcionesOcr& opciones,
                                                                const EjecutorProcesos& ejecutor,
                                                                std::span<const std::size_t> seleccion) {
    const auto pdfinfo = velto::buscar_programa("pdfinfo");
    const auto pdftoppm = velto::buscar_programa("pdftoppm");
    if (!pdfinfo || !pdftoppm) return std::unexpected(std::string(kPdfEnTesseract));
    const std::string archivo = velto::argumento_ruta_seguro(ruta.native());
    const std::uint64_t limite = std::max<std::uint64_t>(opciones.max_paginas_pdf, 1);
    // The pages asked for, in order, at most `limite` of them; else the first `limite`.
    std::vector<std::size_t> elegidas;
    for (const std::size_t p : seleccion)
        if (p > 0 && (elegidas.empty() || p > elegidas.back()) && elegidas.size() < limite) elegidas.push_back(p);
    const std::size_t primera = elegidas.empty() ? 1 : elegidas.front();
    const std::uint64_t ultima = elegidas.empty() ? limite : elegidas.back();

    velto::PeticionProceso info;
    info.programa = *pdfinfo;
    info.argumentos = {"-f", std::to_string(primera), "-l", std::to_string(ultima), archivo};
    info.entorno = {"LC_ALL=C"};
    const auto ri = correr(info, ejecutor);
    if (!ri || ri->tiempo_agotado || ri->codigo != 0)
        return std::unexpected("No se pudo leer el PDF escaneado: " + detalle_fallo(ri));
    const InformePdf informe = leer_informe_pdf(ri->salida);
    if (informe.paginas == 0) return std::unexpected(std::string("No se pudo leer el PDF escaneado: no tiene páginas."));
    if (elegidas.empty()) {
        for (std::size_t i = 1; i <= std::min<std::uint64_t>(informe.paginas, limite); ++i) elegidas.push_back(i);
    } else {
        std::erase_if(elegidas, [&](std::size_t p) { return p > informe.paginas; });
        if (elegidas.empty())
            return std::unexpected(std::string("No se pudo leer el PDF escaneado: no tiene las páginas pedidas."));
    }

    LecturaTesseract lectura{{}, elegidas.size()};
    for (const std::size_t i : elegidas) {
        const auto p = informe.tamanos.find(i);
        const std::string n = std::to_string(i);
        velto::PeticionProceso render;
        render.programa = *pdftoppm;
        render.argumentos = {"-f", n, "-l", n, "-png", "-scale-to-x",
                             std::to_string(ancho_render(p == informe.tamanos.end() ? PaginaPdf{} : p->second)),
                             "-scale-to-y", "-1", archivo};
        render.tiempo_limite = kTiempoLimiteTesseract;
        render.limite_salida = std::size_t{256} << 20;
        auto imagen = correr(render, ejecutor);
        if (!imagen || imagen->tiempo_agotado || imagen->codigo != 0 || imagen->salida_truncada) {
            const std::string detalle =
                imagen && imagen->salida_truncada ? std::string("imagen demasiado grande.") : detalle_fallo(imagen);
            return std::unexpected("No se pudo renderizar la página " + n + " del PDF escaneado: " + detalle);
        }
        // Both readings of the page take the one rendered image from their input.
        auto texto = leer_pagina(tesseract, "stdin", std::move(imagen->salida), opciones.idioma, ejecutor);
        if (!texto) return std::unexpected(std::move(texto.error()));
        // Pages follow one another line after line.
        if (!lectura.texto.empty() && lectura.texto.back() != '\n') lectura.texto += '\n';
        lectura.texto += *texto;
    }
    return lectura;
}

std::expected<LecturaTesseract, std::string> leer_tesseract(const fs::path& ruta, const OpcionesOcr& opciones,
                                                            const EjecutorProcesos& ejecutor,
                                                            std::span<const std::size_t> paginas = {}) {
    const bool pdf = es_pdf(ruta);
    if (pdf && (!velto::buscar_programa("pdfinfo") || !velto::buscar_programa("pdftoppm")))
        return std::unexpected(std::string(kPdfEnTesseract));
    auto programa = buscar_tesseract(opciones.ruta_tesseract);
    if (!programa) return std::unexpected(std::string(kTesseractNoEncontrado));
    if (pdf) return leer_pdf_escaneado(ruta, *programa, opciones, ejecutor, paginas);
    auto texto = leer_pagina(*programa, velto::argumento_ruta_seguro(ruta.native()), std::nullopt, opciones.idioma,
                             ejecutor);
    if (!texto) return std::unexpected(std::move(texto.error()));
    return LecturaTesseract{std::move(*texto), 1};
}

}  // namespace

std::expected<std::string, std::string> ejecutar_tesseract(const fs::path& ruta, const OpcionesOcr& opciones,
                                                           const EjecutorProcesos& ejecutor) {
    auto lectura = leer_tesseract(ruta, opciones, ejecutor);
    if (!lectura) return std::unexpected(std::move(lectura.error()));
    return std::move(lectura->texto);
}

std::expected<ReconocimientoOcr, std::string> reconocer_archivo(const fs::path& ruta, const OpcionesOcr& opciones,
                                                                const EjecutorProcesos& ejecutor,
                                                                std::span<const std::size_t> paginas) {
    const auto con_tesseract = [&]() -> std::expected<ReconocimientoOcr, std::string> {
        auto lectura = leer_tesseract(ruta, opciones, ejecutor, paginas);
        if (!lectura) return std::unexpected(std::move(lectura.error()));
        return ReconocimientoOcr{std::string(kMotorTesseract), std::move(lectura->texto), lectura->paginas};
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
