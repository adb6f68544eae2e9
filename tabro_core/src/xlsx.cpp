// A table as an .xlsx workbook over libxlsxwriter (through libro_xlsx_en_bytes). The
// library has no column autofit: column widths are estimated here from the written texts.
#include "tabro_core/xlsx.hpp"

#include "tabro_core/decodificacion.hpp"
#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx_escritura.hpp"

#include <xlsxwriter.h>

#include <cmath>

namespace tabro {

namespace {

// Writes a table as a workbook of one sheet and gives back its bytes. guardar_tabla_xlsx hands a
// callback to libro_xlsx_en_bytes, which opens the book, has rellenar_libro_tabla fill it, closes
// it and reads it back. The book is opened in constant memory mode, where a finished row cannot be
// revisited, so the header goes first and the rows follow downwards. Text widths gather along the
// way and are applied after the last row; the first error ends the export without bytes.
constexpr std::string_view kHojaPorDefecto = "Datos";
constexpr std::string_view kDemasiadasColumnas = "Demasiadas columnas para formato .xlsx.";
constexpr std::string_view kDemasiadasFilas = "Demasiadas filas para formato .xlsx.";
// The largest value of the 16-bit lxw_col_t: column 65536 would wrap to 0 in the cast. The library
// itself already refuses columns from index 16384 on.
constexpr std::size_t kMaxColumnaEscrita = 65535;
constexpr std::size_t kMaxFilasAjuste = 5000;
constexpr std::size_t kMaxCaracteresHoja = 31;

ErrorTabla error_escritor(lxw_error e) { return ErrorTabla::excel(lxw_strerror(e)); }

// Widths measured on the written texts.
void medir(AnchosColumnasXlsx* anchos, std::size_t columna, std::string_view texto, double factor = 1.0) {
    if (anchos) anchos->medir(columna, static_cast<double>(contar_caracteres(texto)) * factor);
}

// One table row at one sheet row; the cells written before an error stay in the sheet.
std::expected<void, ErrorTabla> escribir_fila_xlsx(lxw_worksheet* hoja, std::uint32_t fila_hoja, VistaFila fila,
                                                   std::string& buffer, AnchosColumnasXlsx* anchos) {
    for (std::size_t i = 0; i < fila.size(); ++i) {
        if (i > kMaxColumnaEscrita) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasColumnas)));
        const ValorCelda& celda = fila[i];
        const auto columna = static_cast<lxw_col_t>(i);
        lxw_error e = LXW_NO_ERROR;
        switch (celda.tipo()) {
            // Neither written nor measured; later cells keep their columns, since `i` still
            // advances.
            case ValorCelda::Tipo::Vacia: continue;
            case ValorCelda::Tipo::Numero: {
                double x = celda.como_numero();
                if (std::isfinite(x)) {
                    e = worksheet_write_number(hoja, fila_hoja, columna, x, nullptr);
                    medir(anchos, i, celda.a_texto());
                } else {
                    // A spreadsheet program reports a book with NaN or infinity as corrupt.
                    buffer = celda.a_texto();
                    e = worksheet_write_string(hoja, fila_hoja, columna, buffer.c_str(), nullptr);
                    medir(anchos, i, buffer);
                }
                break;
            }
            case ValorCelda::Tipo::Texto:
                buffer.assign(celda.como_texto());
                e = worksheet_write_string(hoja, fila_hoja, columna, buffer.c_str(), nullptr);
                medir(anchos, i, buffer);
                break;
            case ValorCelda::Tipo::Booleano:
                e = worksheet_write_boolean(hoja, fila_hoja, columna, celda.como_booleano() ? 1 : 0, nullptr);
                // The longer of the two words a boolean shows, so the column fits either.
                medir(anchos, i, "FALSE");
                break;
        }
        // Catches the library's own limits too, such as a text of more than 32767 characters.
        if (e != LXW_NO_ERROR) return std::unexpected(error_escritor(e));
    }
    return {};
}

// The table's one sheet: the header row in bold, then the rows, widths fitted up to 5000 rows.
std::expected<void, ErrorTabla> rellenar_libro_tabla(lxw_workbook* libro, const TablaDatos& tabla,
                                                     std::optional<std::span<const std::size_t>> filas) {
    const std::string nombre_hoja = nombre_hoja_xlsx(tabla.nombre_archivo);
    // Checked first because it returns the reason, while workbook_add_worksheet gives only null on
    // failure.
    if (lxw_error e = workbook_validate_sheet_name(libro, nombre_hoja.c_str()); e != LXW_NO_ERROR)
        return std::unexpected(error_escritor(e));
    lxw_worksheet* hoja = workbook_add_worksheet(libro, nombre_hoja.c_str());
    if (!hoja) return std::unexpected(ErrorTabla::excel("no se pudo crear la hoja"));
    lxw_format* negrita = workbook_add_format(libro);
    // The format belongs to the workbook and is freed with it.
    format_set_bold(negrita);

    AnchosColumnasXlsx anchos;
    std::string buffer;
    for (std::size_t j = 0; j < tabla.encabezados.size(); ++j) {
        if (j > kMaxColumnaEscrita) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasColumnas)));
        const std::string& encabezado = tabla.encabezados[j];
        if (lxw_error e = worksheet_write_string(hoja, 0, static_cast<lxw_col_t>(j), encabezado.c_str(), negrita);
            e != LXW_NO_ERROR)
            return std::unexpected(error_escritor(e));
        // The factor allows for bold: 10 characters count as 11, and aplicar adds 2, for a width
        // of 13.
        medir(&anchos, j, encabezado, 1.1);
    }

    // Counts the rows written and is also the sheet row: the first data row gets 1, below the
    // header at 0.
    std::uint64_t contador = 0;
    auto escribir = [&](VistaFila fila) -> std::expected<void, ErrorTabla> {
        ++contador;
        if (contador > UINT32_MAX) return std::unexpected(ErrorTabla::excel(std::string(kDemasiadasFilas)));
        // Past 5000 rows the widths are not fitted, so nothing more is measured.
        AnchosColumnasXlsx* medidos = contador <= kMaxFilasAjuste ? &anchos : nullptr;
        return escribir_fila_xlsx(hoja, static_cast<std::uint32_t>(contador), fila, buffer, medidos);
    };
    // No selection means the whole table; an empty one writes the header alone.
    if (filas) {
        // Rows follow the order of the selection, repeats included, and an index out of range
        // leaves no gap. With 5 rows, the selection 2, 99, 0 puts row 2 at sheet row 1 and row 0
        // at sheet row 2.
        for (std::size_t indice : *filas) {
            if (indice >= tabla.filas.size()) continue;
            if (auto r = escribir(tabla.filas[indice]); !r) return std::unexpected(r.error());
        }
    } else {
        for (const VistaFila& fila : tabla.filas)
            if (auto r = escribir(fila); !r) return std::unexpected(r.error());
    }
    // With 5001 rows no width is set at all, not even those measured from the headers.
    if (contador <= kMaxFilasAjuste) return anchos.aplicar(hoja);
    return {};
}

}  // namespace

// Cuts the folder, then the last extension, then the characters a sheet name may not hold:
// "datos/ventas.norte.csv" gives "ventas.norte".
std::string nombre_hoja_xlsx(std::string_view nombre_archivo) {
    std::string_view componente = nombre_archivo;
    if (auto p = componente.find_last_of("\\/"); p != std::string_view::npos) componente.remove_prefix(p + 1);
    std::string_view raiz = componente;
    if (raiz != "..") {
        auto punto = raiz.rfind('.');
        // A dot in first place is no extension, so ".csv" stays whole.
        if (punto != std::string_view::npos && punto > 0) raiz = raiz.substr(0, punto);
    }
    if (raiz.empty() || !utf8_valido(raiz)) return std::string(kHojaPorDefecto);
    std::string limpio;
    // Going byte by byte is sound in UTF-8, where these ASCII values do not occur inside a longer
    // character.
    for (char c : raiz)
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) limpio.push_back(c);
    std::string nombre(primeros_caracteres(recortar(limpio), kMaxCaracteresHoja));
    // Reached when nothing is left after the cleaning, as with "[?].csv".
    if (nombre.empty()) return std::string(kHojaPorDefecto);
    return nombre;
}

std::expected<std::string, ErrorTabla> guardar_tabla_xlsx(const TablaDatos& tabla,
                                                          std::optional<std::span<const std::size_t>> filas) {
    // Capturing by reference works because libro_xlsx_en_bytes runs the callback before it
    // returns.
    return libro_xlsx_en_bytes([&](lxw_workbook* libro) { return rellenar_libro_tabla(libro, tabla, filas); });
}

}  // namespace tabro
