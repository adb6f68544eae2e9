// STAND-INS for the connector engines that are not yet in velto_ferzo_core (see
// ferzo_ui/motores.hpp): each call checks what is cheap to check and answers with the
// engine's own failure text, so the jobs report as they will. Delete this file when the
// engines land.
#include "ferzo_ui/motores.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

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

namespace {

std::vector<std::string> por_espacios_multiples(std::string_view linea) {
    std::vector<std::string> celdas;
    std::string pendiente;
    int espacios = 0;
    auto cerrar = [&] {
        const std::string_view t = tabro::recortar(pendiente);
        if (!t.empty()) celdas.emplace_back(t);
        pendiente.clear();
    };
    for (char c : tabro::recortar(linea)) {
        if (c == '\t') {
            if (!tabro::recortar(pendiente).empty()) cerrar();
            espacios = 0;
        } else if (c == ' ') {
            if (++espacios == 2) {
                cerrar();
            } else if (espacios == 1) {
                pendiente += c;
            }
        } else {
            pendiente += c;
            espacios = 0;
        }
    }
    cerrar();
    return celdas;
}

std::vector<std::string> partir_en(std::string_view linea, char separador) {
    std::vector<std::string> celdas;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fin = linea.find(separador, inicio);
        celdas.emplace_back(tabro::recortar(linea.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio)));
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    return celdas;
}

std::vector<std::string> dividir(std::string_view linea, SeparadorOcr separador) {
    switch (separador) {
        case SeparadorOcr::Tabulador: return partir_en(linea, '\t');
        case SeparadorOcr::PuntoYComa: return partir_en(linea, ';');
        case SeparadorOcr::BarraVertical: {
            std::string_view t = tabro::recortar(linea);
            while (!t.empty() && t.front() == '|') t.remove_prefix(1);
            while (!t.empty() && t.back() == '|') t.remove_suffix(1);
            return partir_en(t, '|');
        }
        case SeparadorOcr::UnaSolaColumna: return {std::string(tabro::recortar(linea))};
        default: break;
    }
    std::vector<std::string> celdas = por_espacios_multiples(linea);
    if (celdas.size() >= 2) return celdas;
    std::vector<std::string> palabras;
    std::size_t i = 0;
    const std::string_view t = tabro::recortar(linea);
    while (i < t.size()) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
        const std::size_t inicio = i;
        while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
        if (i > inicio) palabras.emplace_back(t.substr(inicio, i - inicio));
    }
    if (palabras.empty()) return {std::string()};
    if (palabras.size() <= 6) return palabras;
    return {std::string(t)};
}

}  // namespace

TablaTextoOcr tabla_desde_texto_ocr(std::string_view texto, std::string_view nombre, const OpcionesOcr& opciones) {
    std::vector<std::string_view> lineas;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fin = texto.find('\n', inicio);
        std::string_view l = texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio);
        while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (!opciones.ignorar_lineas_vacias || !tabro::recortar(l).empty()) lineas.push_back(l);
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    TablaTextoOcr r;
    if (lineas.empty()) {
        r.tabla = crear_tabla(std::string(nombre), {"Texto_OCR"}, 0, TipoColumna::Texto, "$");
        r.avisos.emplace_back("El motor OCR no detectó texto legible en el archivo.");
        return r;
    }
    SeparadorOcr separador = opciones.separador;
    if (separador == SeparadorOcr::Automatico) {
        const std::size_t muestra = std::min<std::size_t>(lineas.size(), 20);
        auto mitad = [&](char c) {
            std::size_t n = 0;
            for (std::size_t i = 0; i < muestra; ++i) n += lineas[i].find(c) != std::string_view::npos;
            return n * 2 >= muestra;
        };
        separador = mitad('\t')   ? SeparadorOcr::Tabulador
                    : mitad('|') ? SeparadorOcr::BarraVertical
                    : mitad(';') ? SeparadorOcr::PuntoYComa
                                 : SeparadorOcr::EspaciosMultiples;
    }
    std::vector<std::vector<std::string>> filas;
    std::size_t columnas = 1;
    for (std::string_view l : lineas) {
        filas.push_back(dividir(l, separador));
        columnas = std::max(columnas, filas.back().size());
    }
    for (auto& f : filas) f.resize(columnas);
    std::vector<std::string> encabezados;
    std::size_t desde = 0;
    if (opciones.primera_fila_encabezados && filas.size() >= 2) {
        for (std::size_t c = 0; c < columnas; ++c) {
            std::string e(tabro::recortar(filas[0][c]));
            encabezados.push_back(e.empty() ? "Columna_" + std::to_string(c + 1) : e);
        }
        desde = 1;
    } else {
        for (std::size_t c = 0; c < columnas; ++c) encabezados.push_back("Columna_" + std::to_string(c + 1));
    }
    r.tabla = crear_tabla(std::string(nombre), std::move(encabezados), filas.size() - desde, TipoColumna::Automatico, "$");
    for (std::size_t f = desde; f < filas.size(); ++f) {
        for (std::size_t c = 0; c < columnas; ++c) {
            r.tabla.filas.mut(f - desde)[c] = tabro::parsear_numero_o_texto(tabro::recortar(filas[f][c]));
        }
    }
    // The legibility estimate on ASCII classes only; the engine's own counts Unicode.
    std::size_t n = 0;
    std::size_t a = 0;
    for (unsigned char c : texto) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if ((c & 0xC0) == 0x80) continue;
        ++n;
        if (c >= 0x80 || std::isalnum(c) || std::string_view("$%()+,-./:;_|").find(static_cast<char>(c)) != std::string_view::npos) ++a;
    }
    if (n > 0) {
        const float nf = static_cast<float>(n);
        r.legibilidad = std::clamp(100.0F * static_cast<float>(a) / nf - 35.0F * static_cast<float>(n - a) / nf, 0.0F, 100.0F);
    }
    if (r.legibilidad < 75.0F) {
        r.avisos.push_back("Legibilidad estimada baja (" + std::to_string(std::lrint(r.legibilidad)) +
                           "%). Revisa el texto reconocido antes de exportar.");
    }
    if (columnas == 1 && separador != SeparadorOcr::UnaSolaColumna) {
        r.avisos.emplace_back("Solo se detectó una columna; prueba ajustar el separador o editar el texto OCR.");
    }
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
