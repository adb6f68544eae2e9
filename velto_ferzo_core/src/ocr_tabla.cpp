// Recognised text rebuilt into a table (lines, separator, header row, cell values), the
// legibility estimate and its warnings, and the one-file, folder and demonstration runs.
#include "velto_ferzo_core/ocr.hpp"

#include "tabro_core/archivo.hpp"
#include "tabro_core/celda.hpp"
#include "tabro_core/paralelo.hpp"
#include "tabro_core/rutas.hpp"
#include "tabro_core/texto.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

namespace ferzo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSinTexto = "El motor OCR no detectó texto legible en el archivo.";
constexpr std::string_view kUnaColumna = "Solo se detectó una columna; prueba ajustar el separador o editar el texto OCR.";
constexpr std::string_view kMotorDemo = "Demo Simulada (Vudiv Velto S.A. de C.V.)";
constexpr std::string_view kTablaDemo = "Remision_Escaneada_VudivVelto.png";

// Returns an owned copy, since tabro::recortar yields a view that lasts only as long as the bytes
// it looks at.
std::string recortado(std::string_view s) { return std::string(tabro::recortar(s)); }

// Empty pieces are kept, so a missing value does not move the ones after it: "a;;b" gives "a", ""
// and "b". There is at least one piece, and an empty line gives a single empty one.
std::vector<std::string> partir_recortando(std::string_view linea, char separador) {
    std::vector<std::string> piezas;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fin = linea.find(separador, inicio);
        piezas.push_back(recortado(linea.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio)));
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    return piezas;
}

// The words are views into `linea`, so its bytes must outlive the result. Reading goes by code
// point, and `antes` marks where the current one starts: a cut never falls inside a multi-byte
// character.
std::vector<std::string_view> palabras(std::string_view linea) {
    std::vector<std::string_view> r;
    std::size_t pos = 0, inicio = std::string_view::npos;
    while (pos < linea.size()) {
        const std::size_t antes = pos;
        const char32_t cp = tabro::siguiente_codigo(linea, pos);
        if (tabro::es_espacio_blanco(cp)) {
            if (inicio != std::string_view::npos) r.push_back(linea.substr(inicio, antes - inicio));
            inicio = std::string_view::npos;
        } else if (inicio == std::string_view::npos) {
            inicio = antes;
        }
    }
    if (inicio != std::string_view::npos) r.push_back(linea.substr(inicio));
    return r;
}

// Percentages shown whole: halves go to the even neighbour.
std::string porcentaje(float valor) { return std::to_string(static_cast<long long>(std::nearbyint(double{valor}))); }

// Letters of any script count, and so do number characters beyond the plain digits, such as "½" or
// a Roman numeral sign.
bool es_alfanumerico(char32_t cp) {
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC)) return true;
    const auto tipo = u_charType(static_cast<UChar32>(cp));
    return tipo == U_DECIMAL_DIGIT_NUMBER || tipo == U_LETTER_NUMBER || tipo == U_OTHER_NUMBER;
}

// The loop ends because siguiente_linea moves `inicio` forward past each line it returns.
std::size_t lineas_no_vacias(std::string_view texto) {
    std::size_t n = 0, inicio = 0;
    while (inicio < texto.size()) {
        if (!tabro::recortar(tabro::siguiente_linea(texto, inicio)).empty()) ++n;
    }
    return n;
}

}  // namespace

// At least two spaces must stay between columns and only one inside a value: that is how "Matriz
// CDMX" remains one cell when the rows are cut by wide gaps.
const std::string_view kTextoDemoOcr =
    "SKU    Concepto                          Almacen        Piezas  Importe\n"
    "00142  Sensor Industrial Optico Velto    Matriz CDMX    12      17766.00\n"
    "00208  Valvula Neumatica 3/4             Planta Bajio   30      18600.00\n"
    "00315  Rodamiento Sellado SK-9           Cedis Norte    45      15525.00\n"
    "00805  Escaner Codigo de Barras Velto    Matriz CDMX    4       9560.00";

// A tab or a run of two or more spaces ends a cell, while a single space stays inside it: "Matriz
// CDMX    12" gives "Matriz CDMX" and "12". Blank cells are not emitted, so a value missing
// between two gaps moves the later ones one place to the left.
std::vector<std::string> dividir_por_espacios_multiples(std::string_view linea) {
    std::vector<std::string> celdas;
    std::string pendiente;
    int espacios = 0;
    const std::string_view texto = tabro::recortar(linea);
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const std::size_t antes = pos;
        const char32_t cp = tabro::siguiente_codigo(texto, pos);
        if (cp == U'\t') {
            if (const std::string_view p = tabro::recortar(pendiente); !p.empty()) {
                celdas.emplace_back(p);
                pendiente.clear();
            }
            espacios = 0;
        } else if (cp == U' ') {
            // The first space is added for now, as it may lie between two words. A second one
            // proves it a gap and closes the cell; further spaces are only counted.
            if (espacios == 0) {
                pendiente += ' ';
            } else if (espacios == 1) {
                // Trailing white space goes; leading white space stays in the cell.
                const std::string_view p = pendiente;
                // The length runs from the start of `p` to the end of the trimmed view, which
                // points into the same bytes. In "A\t B  C" the pending text is " B ", the offset
                // 1 plus the size 1 gives 2, and the cell is " B".
                if (const std::string_view r = tabro::recortar(p); !r.empty())
                    celdas.emplace_back(p.substr(0, static_cast<std::size_t>(r.data() - p.data()) + r.size()));
                pendiente.clear();
            }
            ++espacios;
        } else {
            // The bytes of the whole code point are copied, so accented letters stay intact. White
            // space other than tab and plain space also lands here and does not count towards a
            // gap.
            pendiente += texto.substr(antes, pos - antes);
            espacios = 0;
        }
    }
    if (const std::string_view p = tabro::recortar(pendiente); !p.empty()) celdas.emplace_back(p);
    return celdas;
}

// Every case gives at least one cell, even for an empty line. Cutting at a character keeps empty
// cells in place; cutting by gaps drops them.
std::vector<std::string> dividir_linea_ocr(std::string_view linea, SeparadorOcr separador) {
    switch (separador) {
    case SeparadorOcr::Tabulador: return partir_recortando(linea, '\t');
    case SeparadorOcr::PuntoYComa: return partir_recortando(linea, ';');
    case SeparadorOcr::BarraVertical: {
        // Bars touching either end are borders, not separators: "| a || b |" gives "a", "" and
        // "b". An empty first cell survives only if something stands between its bars, as the
        // space in "| | 5 |" does.
        std::string_view t = tabro::recortar(linea);
        while (!t.empty() && t.front() == '|') t.remove_prefix(1);
        while (!t.empty() && t.back() == '|') t.remove_suffix(1);
        return partir_recortando(t, '|');
    }
    case SeparadorOcr::UnaSolaColumna: return {recortado(linea)};
    case SeparadorOcr::Automatico:
    case SeparadorOcr::EspaciosMultiples: break;
    }
    auto celdas = dividir_por_espacios_multiples(linea);
    if (celdas.size() >= 2) return celdas;
    // Without a wide gap the line is cut at each blank, but only up to six words: "00142 Matriz
    // 12" becomes three cells. A line of seven or more stays one cell, so a sentence does not
    // widen the whole table.
    const auto p = palabras(linea);
    if (p.empty()) return {std::string()};
    if (p.size() <= 6) return {p.begin(), p.end()};
    return {recortado(linea)};
}

// Gives the share of readable characters, less 35 points times the share of the others; white
// space counts for neither. With 18 readable out of 20 it is 90 - 3.5 = 86.5. The 75 below which
// tabla_desde_texto_ocr warns is crossed when about 81% are readable.
float legibilidad_texto_ocr(std::string_view texto) {
    constexpr std::u32string_view kSignos = U"$%()+,-./:;_|";
    std::size_t total = 0, legibles = 0;
    std::size_t pos = 0;
    while (pos < texto.size()) {
        const char32_t cp = tabro::siguiente_codigo(texto, pos);
        if (tabro::es_espacio_blanco(cp)) continue;
        ++total;
        if (es_alfanumerico(cp) || kSignos.find(cp) != std::u32string_view::npos) ++legibles;
    }
    // Text without visible characters scores 0, which also keeps the division below from a zero
    // total.
    if (total == 0) return 0.0F;
    const auto n = static_cast<float>(total);
    const float estimada =
        100.0F * static_cast<float>(legibles) / n - 35.0F * static_cast<float>(total - legibles) / n;
    // The penalty takes the sum below zero once fewer than about 26% of the characters are
    // readable.
    return std::clamp(estimada, 0.0F, 100.0F);
}

TablaTextoOcr tabla_desde_texto_ocr(std::string_view texto, std::string_view nombre, const OpcionesOcr& opciones) {
    std::vector<std::string_view> lineas;
    // Text ending in a line break yields one more, empty line after it, which becomes a row when
    // empty lines are not ignored.
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = texto.find('\n', inicio);
        std::string_view linea = texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio);
        while (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        if (!opciones.ignorar_lineas_vacias || !tabro::recortar(linea).empty()) lineas.push_back(linea);
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
    }
    TablaTextoOcr r;
    // Reached only when empty lines are ignored: otherwise even empty text leaves one empty line
    // in the list, and the table gets one row.
    if (lineas.empty()) {
        r.tabla = tabro::TablaDatos::con_filas_vacias(std::string(nombre), {"Texto_OCR"}, 0, tabro::TipoColumna::Texto,
                                                      "$");
        r.avisos.emplace_back(kSinTexto);
        return r;
    }

    SeparadorOcr separador = opciones.separador;
    if (separador == SeparadorOcr::Automatico) {
        // The first 20 lines at most decide for the whole text. A character wins if it appears in
        // half of them or more: 2 lines out of 4, 3 out of 5.
        const std::size_t muestra = std::min<std::size_t>(lineas.size(), 20);
        const auto al_menos_mitad = [&](char c) {
            std::size_t n = 0;
            for (std::size_t i = 0; i < muestra; ++i) n += lineas[i].find(c) != std::string_view::npos ? 1 : 0;
            return n * 2 >= muestra;
        };
        // The order settles ties: text with both tabs and semicolons in half its lines is cut at
        // the tabs.
        separador = al_menos_mitad('\t')  ? SeparadorOcr::Tabulador
                    : al_menos_mitad('|') ? SeparadorOcr::BarraVertical
                    : al_menos_mitad(';') ? SeparadorOcr::PuntoYComa
                                          : SeparadorOcr::EspaciosMultiples;
    }
    std::vector<std::vector<std::string>> filas;
    filas.reserve(lineas.size());
    std::size_t columnas = 1;
    for (const std::string_view linea : lineas) {
        filas.push_back(dividir_linea_ocr(linea, separador));
        // The widest row sets the number of columns for the header and for each row built below,
        // so no cell index can pass the end of a row.
        columnas = std::max(columnas, filas.back().size());
    }

    // A single line stays data even when headers are asked for; otherwise the table would have a
    // header and no rows.
    const bool con_encabezados = opciones.primera_fila_encabezados && filas.size() >= 2;
    std::vector<std::string> encabezados;
    for (std::size_t i = 0; i < columnas; ++i) {
        // Columns past the end of the header row, or blank in it, are named by position: a header
        // of two cells over rows of four adds "Columna_3" and "Columna_4".
        std::string propio = con_encabezados && i < filas[0].size() ? recortado(filas[0][i]) : std::string();
        encabezados.push_back(propio.empty() ? "Columna_" + std::to_string(i + 1) : std::move(propio));
    }
    r.tabla = tabro::TablaDatos::con_filas_vacias(std::string(nombre), std::move(encabezados), 0,
                                                  tabro::TipoColumna::Automatico, "$");
    tabro::ConstructorFilas constructor(columnas);
    for (std::size_t f = con_encabezados ? 1 : 0; f < filas.size(); ++f) {
        const auto celdas = constructor.nueva_fila();
        for (std::size_t i = 0; i < filas[f].size(); ++i)
            celdas[i] = tabro::parsear_numero_o_texto(tabro::recortar(filas[f][i]));
    }
    r.tabla.filas = tabro::Filas::de_bloques(std::move(constructor).terminar());

    r.legibilidad = legibilidad_texto_ocr(texto);
    // The unrounded value is compared, so 74.8 still warns although the message shows 75%.
    if (r.legibilidad < 75.0F)
        r.avisos.push_back("Legibilidad estimada baja (" + porcentaje(r.legibilidad) +
                           "%). Revisa el texto reconocido antes de exportar.");
    if (columnas == 1 && separador != SeparadorOcr::UnaSolaColumna) r.avisos.emplace_back(kUnaColumna);
    return r;
}

bool es_extension_imagen(const fs::path& ruta) {
    const auto ext = tabro::extension_de_ruta(ruta.filename().native());
    // File names may hold any bytes, so the extension is checked as UTF-8 before it is lowered and
    // compared. "FOTO.JPG" matches; a PDF does not, so the folder run passes over it.
    if (!ext || !tabro::utf8_valido(*ext)) return false;
    const std::string e = tabro::a_minusculas_ascii(*ext);
    for (const std::string_view valida : {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "webp"})
        if (e == valida) return true;
    return false;
}

std::expected<ResultadoOcr, std::string> ejecutar_ocr_archivo(const fs::path& ruta, const OpcionesOcr& opciones,
                                                              const EjecutorProcesos& ejecutor,
                                                              std::span<const std::size_t> paginas) {
    std::error_code ec;
    (void)fs::status(ruta, ec);
    // A path whose state cannot be read gets the same message as one that is missing.
    if (ec || !fs::exists(ruta, ec))
        return std::unexpected("El archivo '" + tabro::ruta_como_texto(ruta) + "' no existe.");
    const std::string nombre = tabro::nombre_archivo_unicode(ruta).value_or("escaneo_ocr");
    auto reconocido = reconocer_archivo(ruta, opciones, ejecutor, paginas);
    if (!reconocido) return std::unexpected(std::move(reconocido.error()));
    TablaTextoOcr t = tabla_desde_texto_ocr(reconocido->texto, nombre, opciones);
    // Pages asked for past the limit are named, not dropped in silence.
    const std::size_t limite = std::max<std::size_t>(static_cast<std::size_t>(opciones.max_paginas_pdf), 1);
    // Both conditions are needed for the message to be true: with 12 pages asked for and a limit
    // of 5, it is added only if exactly 5 were read.
    if (paginas.size() > limite && reconocido->paginas == limite)
        t.avisos.push_back("Solo se leyeron con OCR las primeras " + std::to_string(limite) + " de las " +
                           std::to_string(paginas.size()) +
                           " páginas pedidas (el máximo de páginas PDF de las opciones de OCR).");
    // The text is moved out here, so the table has to be built from it before this point.
    return ResultadoOcr{std::move(reconocido->motor), std::move(reconocido->texto), std::move(t.tabla),
                        std::move(t.avisos),          std::string(kAvisoFidelidadOcr), reconocido->paginas,
                        t.legibilidad};
}

// Needs neither a file nor an engine: the fixed text goes through the same table building as a
// real scan, so the options given still shape the result.
ResultadoOcr ocr_demostracion(const OpcionesOcr& opciones) {
    TablaTextoOcr t = tabla_desde_texto_ocr(kTextoDemoOcr, kTablaDemo, opciones);
    return ResultadoOcr{std::string(kMotorDemo),  std::string(kTextoDemoOcr),      std::move(t.tabla), std::move(t.avisos),
                        std::string(kAvisoFidelidadOcr), 1, t.legibilidad};
}

// Only an invalid or unreadable folder, or one without images, fails the call. An image that fails
// becomes an "Error" row and the others go on. Subfolders are not entered.
std::expected<ResultadoOcrCarpeta, std::string> ejecutar_ocr_carpeta(const fs::path& ruta, const OpcionesOcr& opciones,
                                                                     const EjecutorProcesos& ejecutor) {
    const std::string ruta_txt = tabro::ruta_como_texto(ruta);
    std::error_code ec;
    if (!fs::is_directory(ruta, ec)) return std::unexpected("'" + ruta_txt + "' no es una carpeta válida.");
    struct Imagen {
        fs::path ruta;
        std::string nombre;  // empty when not valid text (sorts first)
    };
    std::vector<Imagen> imagenes;
    fs::directory_iterator it(ruta, ec);
    if (ec)
        return std::unexpected("No se pudo leer la carpeta '" + ruta_txt + "': " +
                               tabro::texto_error_sistema(ec.value()));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code ec_entrada;
        // An entry whose type cannot be read counts as not regular and is skipped.
        if (!it->is_regular_file(ec_entrada) || !es_extension_imagen(it->path())) continue;
        imagenes.push_back({it->path(), tabro::nombre_archivo_unicode(it->path()).value_or("")});
    }
    // Names compare byte by byte, so "10.png" comes before "2.png" and capitals before small
    // letters.
    std::stable_sort(imagenes.begin(), imagenes.end(),
                     [](const Imagen& a, const Imagen& b) { return a.nombre < b.nombre; });
    if (imagenes.empty())
        return std::unexpected("No se encontraron imágenes compatibles (.png, .jpg, .bmp, .tif, .webp) en '" +
                               ruta_txt + "'.");

    // The images run side by side; their results are taken in file-name order.
    std::vector<std::optional<std::expected<ResultadoOcr, std::string>>> resultados(imagenes.size());
    std::atomic<std::size_t> siguiente{0};
    const std::size_t a_la_vez = std::min<std::size_t>(imagenes.size(), tabro::nucleos_disponibles());
    // Each worker takes the next index from the shared counter, so no two write the same slot and
    // no lock is needed. `resultados` must keep its size meanwhile, and en_paralelo must return
    // only once its workers are done, as they hold these locals by reference. `ejecutor` is shared
    // too and has to bear calls at the same time.
    const auto hecho = tabro::en_paralelo(a_la_vez, [&](std::size_t) {
        for (std::size_t i = siguiente++; i < imagenes.size(); i = siguiente++)
            resultados[i] = ejecutar_ocr_archivo(imagenes[i].ruta, opciones, ejecutor);
    });

    ResultadoOcrCarpeta r;
    r.total = imagenes.size();
    r.tabla = tabro::TablaDatos::con_filas_vacias("OCR_Lote_Carpeta.xlsx", {"Archivo", "Lineas", "Estado", "Texto_Extraido"},
                                                  0, tabro::TipoColumna::Automatico, "$");
    // The types follow the order of the column names above, and the row builder's width of 4 must
    // match both.
    r.tabla.tipos_columnas = {tabro::TipoColumna::Texto, tabro::TipoColumna::Numero, tabro::TipoColumna::Texto,
                              tabro::TipoColumna::Texto};
    std::vector<std::string> bloques;
    tabro::ConstructorFilas constructor(4);
    for (std::size_t i = 0; i < imagenes.size(); ++i) {
        const std::string nombre = imagenes[i].nombre.empty() ? std::string("imagen") : imagenes[i].nombre;
        // A slot left empty means its image was never finished: the row then carries the error of
        // the parallel run, or "sin resultado" if it reported none.
        std::expected<ResultadoOcr, std::string> res =
            resultados[i] ? std::move(*resultados[i])
                          : std::unexpected(hecho ? std::string("sin resultado") : hecho.error());
        const auto fila = constructor.nueva_fila();
        fila[0] = tabro::ValorCelda::texto(nombre);
        if (res) {
            ++r.correctos;
            const std::string texto = recortado(res->texto);
            bloques.push_back("=== " + nombre + " ===\n" + texto);
            fila[1] = tabro::ValorCelda::numero(static_cast<double>(lineas_no_vacias(res->texto)));
            fila[2] = tabro::ValorCelda::texto("OK (~" + porcentaje(res->legibilidad) + "%)");
            // Stored as text outright, unlike the cells of a single scan, so recognised text such
            // as "00142" is not turned into a number.
            fila[3] = tabro::ValorCelda::texto(texto);
        } else {
            // Failures go to `errores` and to the table but not to the joined text, which holds
            // only the images that were read.
            r.errores.push_back(nombre + ": " + res.error());
            fila[1] = tabro::ValorCelda::numero(0);
            fila[2] = tabro::ValorCelda::texto("Error");
            fila[3] = tabro::ValorCelda::texto(res.error());
        }
    }
    r.tabla.filas = tabro::Filas::de_bloques(std::move(constructor).terminar());
    for (std::size_t i = 0; i < bloques.size(); ++i) {
        if (i > 0) r.texto += "\n\n";
        r.texto += bloques[i];
    }
    return r;
}

}  // namespace ferzo
