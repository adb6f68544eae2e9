// The compiled report and its table as an Excel workbook over libxlsxwriter: the executive
// summary, one sheet per grouped table, the first data-quality profile and the whole table.
// The book is written through tabro's workbook writer, so nothing reaches the target
// before the end.
#include "velto_dossa_core/exportes.hpp"

#include "export_texto_comun.hpp"

#include "tabro_core/texto.hpp"
#include "tabro_core/xlsx_escritura.hpp"

#include <xlsxwriter.h>

#include <charconv>
#include <cmath>

namespace dossa {

namespace {

namespace fs = std::filesystem;
using tabro::ValorCelda;

constexpr std::string_view kDemasiadasColumnas = "Demasiadas columnas para .xlsx.";
constexpr std::string_view kDemasiadasFilas = "Demasiadas filas para .xlsx.";
// Keeps the cast to lxw_col_t from wrapping: that type has 16 bits, so column 65536 would land on
// column 0. The narrower limit of the .xlsx format is checked by libxlsxwriter itself, whose error
// code reaches comprobar.
constexpr std::size_t kMaxColumna = 65535;
// Counts data rows without the header: a table of 5000 rows still gets fitted columns, one of 5001
// keeps the default widths.
constexpr std::size_t kMaxFilasAjuste = 5000;
// Excel's own limit on the length of a sheet name.
constexpr std::size_t kMaxCaracteresHoja = 31;

ErrorTabla error_excel(std::string_view motivo) {
    return ErrorTabla::excel(std::string(motivo));
}

// One sheet being written: every write checks the limits first, and the first failure is
// kept and stops every later write.
class Hoja {
public:
    Hoja(lxw_worksheet* h, std::optional<ErrorTabla>& error) : hoja_(h), error_(error) {}

    void texto(std::size_t fila, std::size_t col, std::string_view t, lxw_format* formato = nullptr) {
        if (!posicion_valida(fila, col)) return;
        // A longer text would be cut by the writer; the user asked for the whole cell.
        if (tabro::contar_caracteres(t) > kMaxCaracteresCeldaXlsx) {
            error_ = ErrorTabla::excel("Un texto de la fila " + std::to_string(fila + 1) + " supera los " +
                                       std::to_string(kMaxCaracteresCeldaXlsx) + " caracteres que admite una celda .xlsx.");
            return;
        }
        // The view need not end in a NUL, which the C call requires, so the text is copied first;
        // one buffer per sheet is reused to spare an allocation for each cell.
        buffer_.assign(t);
        comprobar(worksheet_write_string(hoja_, lxw_row_t(fila), lxw_col_t(col), buffer_.c_str(), formato));
        // Widths are measured in characters, not bytes, so accented text does not widen its
        // column.
        medir(col, tabro::contar_caracteres(t));
    }
    void numero(std::size_t fila, std::size_t col, double x) {
        // Tested before the position because texto makes its own position check and also measures
        // the replacement word.
        if (!std::isfinite(x)) {
            // A workbook holding NaN or infinity as a number is reported as damaged.
            texto(fila, col, std::isnan(x) ? "NaN" : x > 0 ? "inf" : "-inf");
            return;
        }
        if (!posicion_valida(fila, col)) return;
        comprobar(worksheet_write_number(hoja_, lxw_row_t(fila), lxw_col_t(col), x, nullptr));
        char buf[64];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, at most 24 characters, so the buffer cannot overflow. 1234.5 counts as 6
        // characters.
        auto r = std::to_chars(buf, buf + sizeof buf, x);
        medir(col, std::size_t(r.ptr - buf));
    }
    void booleano(std::size_t fila, std::size_t col, bool b) {
        if (!posicion_valida(fila, col)) return;
        comprobar(worksheet_write_boolean(hoja_, lxw_row_t(fila), lxw_col_t(col), b ? 1 : 0, nullptr));
        // Five characters hold FALSE as well as TRUE, so the value itself does not matter.
        medir(col, 5);
    }
    // Call it after the last write of the sheet: it applies the widths gathered so far, and cells
    // written later would not count. A failure here is stored like that of any write.
    void ajustar_anchos() {
        if (error_) return;
        if (auto r = anchos_.aplicar(hoja_); !r) error_ = r.error();
    }

private:
    // Must pass before any cast to the library's row and column types, which are narrower than
    // size_t. It also returns false once an error is stored, which is how a failure turns the
    // remaining writes into no-ops.
    bool posicion_valida(std::size_t fila, std::size_t col) {
        if (error_) return false;
        if (col > kMaxColumna) {
            error_ = error_excel(kDemasiadasColumnas);
            return false;
        }
        if (fila > 0xFFFFFFFFu) {
            error_ = error_excel(kDemasiadasFilas);
            return false;
        }
        return true;
    }
    // Turns a library error code into the stored error, for instance a row beyond what the format
    // admits; an earlier error is never overwritten.
    void comprobar(lxw_error e) {
        if (e != LXW_NO_ERROR && !error_) error_ = error_excel(lxw_strerror(e));
    }
    void medir(std::size_t col, std::size_t caracteres) { anchos_.medir(col, double(caracteres)); }

    lxw_worksheet* hoja_;
    // Refers to the single error of rellenar_libro, shared by all the sheets of the book, so a
    // failure in one also silences the next. That variable must outlive the Hoja.
    std::optional<ErrorTabla>& error_;
    std::string buffer_;
    tabro::AnchosColumnasXlsx anchos_;
};

// The formats belong to the workbook, which frees them when it is closed; these pointers must not
// be freed here or used with another book.
struct Formatos {
    lxw_format* titulo;
    lxw_format* subtitulo;
    lxw_format* encabezado_seccion;
    lxw_format* cabecera;
    lxw_format* etiqueta;
};

Formatos crear_formatos(lxw_workbook* libro, ColorRgb acento) {
    // Packs the channels as 0xRRGGBB, the layout libxlsxwriter expects: r 0x12, g 0x34, b 0x56
    // give 0x123456.
    const lxw_color_t color = (lxw_color_t(acento.r) << 16) | (lxw_color_t(acento.g) << 8) | acento.b;
    Formatos f{};
    f.titulo = workbook_add_format(libro);
    format_set_bold(f.titulo);
    format_set_font_size(f.titulo, 15);
    format_set_font_color(f.titulo, color);
    f.subtitulo = workbook_add_format(libro);
    format_set_italic(f.subtitulo);
    format_set_font_color(f.subtitulo, 0x475569);
    f.encabezado_seccion = workbook_add_format(libro);
    format_set_bold(f.encabezado_seccion);
    format_set_font_size(f.encabezado_seccion, 12);
    format_set_font_color(f.encabezado_seccion, 0x0F172A);
    f.cabecera = workbook_add_format(libro);
    format_set_bold(f.cabecera);
    format_set_font_color(f.cabecera, 0xFFFFFF);
    format_set_pattern(f.cabecera, LXW_PATTERN_SOLID);
    format_set_bg_color(f.cabecera, color);
    f.etiqueta = workbook_add_format(libro);
    format_set_bold(f.etiqueta);
    return f;
}

double redondear_decima(double x) { return std::round(x * 10.0) / 10.0; }

void hoja_resumen(Hoja& h, const ReporteCompilado& r, const Formatos& f) {
    h.texto(0, 0, r.titulo, f.titulo);
    h.texto(1, 0, r.subtitulo, f.subtitulo);
    h.texto(2, 0, "Organización: " + r.organizacion + " | Autor: " + r.autor);
    // First row of the next block; row 3 stays blank under the heading. Each branch below advances
    // it past its own rows plus one blank row, so a branch that writes more rows must also change
    // its increment.
    std::size_t fila = 4;
    for (const SeccionCompilada& seccion : r.secciones) {
        // The chain has no final else, so grouped tables, quality profiles and any other
        // alternative write nothing here and leave the row untouched.
        std::visit(
            [&]<class S>(const S& s) {
                if constexpr (std::is_same_v<S, SeccionCompilada::Portada>) {
                    h.texto(fila, 0, "Contexto", f.encabezado_seccion);
                    h.texto(fila + 1, 0, s.texto_introduccion);
                    h.texto(fila + 2, 0, "Origen: " + s.fuente + " (" + std::to_string(s.filas) + " filas, " +
                                             std::to_string(s.columnas) + " columnas, " +
                                             detalle::decimales(s.completitud, 1) + "% completitud)");
                    fila += 4;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Kpis>) {
                    h.texto(fila, 0, s.titulo, f.encabezado_seccion);
                    h.texto(fila + 1, 0, "Indicador", f.cabecera);
                    h.texto(fila + 1, 1, "Valor", f.cabecera);
                    h.texto(fila + 1, 2, "Detalle", f.cabecera);
                    for (std::size_t i = 0; i < s.valores.size(); ++i) {
                        h.texto(fila + 2 + i, 0, s.valores[i].titulo, f.etiqueta);
                        h.texto(fila + 2 + i, 1, s.valores[i].valor);
                        h.texto(fila + 2 + i, 2, s.valores[i].detalle);
                    }
                    // With 3 values and a start at row 8: title at 8, header at 9, values at 10 to
                    // 12, blank row 13, and the next block at 14.
                    fila += s.valores.size() + 3;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Nota> ||
                                     std::is_same_v<S, SeccionCompilada::Destacado>) {
                    h.texto(fila, 0, s.titulo, f.encabezado_seccion);
                    h.texto(fila + 1, 0, s.contenido);
                    fila += 3;
                } else if constexpr (std::is_same_v<S, SeccionCompilada::Firmas>) {
                    h.texto(fila, 0, s.titulo, f.encabezado_seccion);
                    for (std::size_t i = 0; i < s.firmantes.size(); ++i) {
                        const FirmanteReporte& p = s.firmantes[i];
                        h.texto(fila + 1 + i, 0, p.nombre + " — " + p.cargo + " (" + p.area + ")");
                    }
                    fila += s.firmantes.size() + 2;
                }
            },
            seccion.variante);
    }
    h.ajustar_anchos();
}

void hoja_agrupada(Hoja& h, const SeccionCompilada::TablaAgrupada& s, const Formatos& f) {
    h.texto(0, 0, s.titulo, f.encabezado_seccion);
    h.texto(1, 0, s.col_vudiv, f.cabecera);
    h.texto(1, 1, "Registros", f.cabecera);
    h.texto(1, 2, s.etiqueta_valor, f.cabecera);
    h.texto(1, 3, "% Total", f.cabecera);
    // With a total of 80, a group worth 30 gets 37.5. When the total is nearly zero the divisor is
    // 1, so groups worth 0 show 0 instead of the NaN of 0/0.
    const double t = detalle::divisor_total(s.total);
    for (std::size_t i = 0; i < s.filas.size(); ++i) {
        const FilaAgrupada& g = s.filas[i];
        h.texto(2 + i, 0, g.etiqueta);
        h.numero(2 + i, 1, double(g.conteo));
        h.numero(2 + i, 2, g.valor);
        // Stored as 37.5, not as the fraction 0.375. Each share is rounded on its own, so three
        // equal groups show 33.3 each and add up to 99.9.
        h.numero(2 + i, 3, redondear_decima(g.valor / t * 100.0));
    }
    h.ajustar_anchos();
}

void hoja_calidad(Hoja& h, const SeccionCompilada::Calidad& s, const Formatos& f) {
    h.texto(0, 0, s.titulo, f.encabezado_seccion);
    // The order must match the column indexes 0 to 5 written in the loop below.
    static constexpr std::string_view kCabeceras[] = {"Columna", "Tipo", "Completitud %", "Vacíos", "Únicos",
                                                      "Resumen / Rango"};
    for (std::size_t c = 0; c < std::size(kCabeceras); ++c) h.texto(1, c, kCabeceras[c], f.cabecera);
    for (std::size_t i = 0; i < s.filas.size(); ++i) {
        const FilaCalidad& q = s.filas[i];
        h.texto(2 + i, 0, q.columna);
        h.texto(2 + i, 1, q.tipo);
        // Already a percentage, so it is rounded without scaling.
        h.numero(2 + i, 2, redondear_decima(q.completitud));
        h.numero(2 + i, 3, double(q.vacios));
        h.numero(2 + i, 4, double(q.unicos));
        h.texto(2 + i, 5, q.rango_top);
    }
    h.ajustar_anchos();
}

void hoja_datos(Hoja& h, const TablaDatos& tabla, const Formatos& f) {
    for (std::size_t c = 0; c < tabla.encabezados.size(); ++c) h.texto(0, c, tabla.encabezados[c], f.cabecera);
    for (std::size_t i = 0; i < tabla.filas.size(); ++i) {
        const auto& fila = tabla.filas[i];
        // Runs over the row's own length, not the header's: a short row leaves its last columns
        // empty, and a longer one writes cells without a heading.
        for (std::size_t j = 0; j < fila.size(); ++j) {
            const ValorCelda& v = fila[j];
            // Each value keeps its type, so numbers and booleans do not become text; an empty
            // value creates no cell and does not count for the width.
            switch (v.tipo()) {
                case ValorCelda::Tipo::Vacia: break;
                case ValorCelda::Tipo::Numero: h.numero(i + 1, j, v.como_numero()); break;
                case ValorCelda::Tipo::Texto: h.texto(i + 1, j, v.como_texto()); break;
                case ValorCelda::Tipo::Booleano: h.booleano(i + 1, j, v.como_booleano()); break;
            }
        }
    }
    if (tabla.filas.size() <= kMaxFilasAjuste) h.ajustar_anchos();
}

// The sheets in their order: summary, one per grouped table, the first quality profile,
// the data; the first failure stops every later write.
std::expected<void, ErrorTabla> rellenar_libro(lxw_workbook* libro, const ReporteCompilado& r, const TablaDatos& tabla) {
    const Formatos f = crear_formatos(libro, r.estilo_doc.color_acento(r.estilo));
    std::optional<ErrorTabla> error;
    // Adds a sheet only while no error is stored, so callers can chain sheets without checking in
    // between. The library returns null for a name it rejects, such as a repeated one.
    auto nueva_hoja = [&](const std::string& nombre) -> std::optional<Hoja> {
        if (error) return std::nullopt;
        lxw_worksheet* w = workbook_add_worksheet(libro, nombre.c_str());
        if (!w) {
            error = error_excel("no se pudo crear la hoja " + nombre);
            return std::nullopt;
        }
        return Hoja(w, error);
    };

    if (auto h = nueva_hoja("Resumen Ejecutivo")) hoja_resumen(*h, r, f);
    std::size_t numero = 0;
    // Remembered here and written after the loop, so its sheet follows all the grouped ones
    // wherever the section stands in the report.
    const SeccionCompilada::Calidad* calidad = nullptr;
    for (const SeccionCompilada& s : r.secciones) {
        if (const auto* g = std::get_if<SeccionCompilada::TablaAgrupada>(&s.variante)) {
            // The number counts grouped tables, not sections, which keeps the names distinct: a
            // second grouped table in fifth place is still Agrupacion_2.
            if (auto h = nueva_hoja(nombre_hoja_valido("Agrupacion_" + std::to_string(++numero)))) hoja_agrupada(*h, *g, f);
        } else if (const auto* q = std::get_if<SeccionCompilada::Calidad>(&s.variante); q && !calidad) {
            calidad = q;
        }
    }
    if (calidad)
        if (auto h = nueva_hoja("Calidad de Datos")) hoja_calidad(*h, *calidad, f);
    if (auto h = nueva_hoja("Datos")) hoja_datos(*h, tabla, f);
    if (error) return std::unexpected(*error);
    return {};
}

}  // namespace

std::string nombre_hoja_valido(std::string_view texto) {
    std::string limpio;
    // Going byte by byte does not break UTF-8, since these ASCII characters never occur inside a
    // multibyte sequence.
    for (char c : texto)
        if (std::string_view("*/:?[\\]").find(c) == std::string_view::npos) limpio.push_back(c);
    std::string nombre(tabro::primeros_caracteres(limpio, kMaxCaracteresHoja));
    return nombre.empty() ? std::string("Hoja") : nombre;
}

std::expected<void, ErrorTabla> exportar_reporte_xlsx(const fs::path& ruta, const ReporteCompilado& r,
                                                      const TablaDatos& tabla) {
    // guardar_libro_xlsx supplies the workbook; rellenar_libro only fills it and returns the first
    // error, without closing it.
    return tabro::guardar_libro_xlsx(ruta, [&](lxw_workbook* libro) { return rellenar_libro(libro, r, tabla); });
}

}  // namespace dossa
