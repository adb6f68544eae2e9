// Reading spreadsheet workbooks: xlsx and xlsm, xlsb, xls and ods, told apart by their
// content. A sheet is delivered as the bounding rectangle of its used cells, typed as
// the file stores them; a formula cell gives its cached value, or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

enum class ErrorCeldaLibro : std::uint8_t { Div0, NA, Name, Null, Num, Ref, Value, GettingData };

// One cell as the workbook stores it.
struct CeldaLibro {
    enum class Tipo : std::uint8_t {
        Vacia,
        Entero,
        Flotante,
        Texto,
        Booleano,
        FechaHora,      // serial day number; `sistema_1904` tells the date system
        FechaHoraIso,   // text as stored
        DuracionIso,    // text as stored
        Error,
    };
    Tipo tipo = Tipo::Vacia;
    bool booleano = false;
    bool sistema_1904 = false;
    ErrorCeldaLibro error = ErrorCeldaLibro::NA;
    std::int64_t entero = 0;
    double numero = 0.0;
    std::string texto;

    static CeldaLibro vacia() { return {}; }
    static CeldaLibro de_entero(std::int64_t v) {
        CeldaLibro c;
        c.tipo = Tipo::Entero;
        c.entero = v;
        return c;
    }
    static CeldaLibro de_flotante(double v) {
        CeldaLibro c;
        c.tipo = Tipo::Flotante;
        c.numero = v;
        return c;
    }
    static CeldaLibro de_texto(std::string t) {
        CeldaLibro c;
        c.tipo = Tipo::Texto;
        c.texto = std::move(t);
        return c;
    }
    static CeldaLibro de_booleano(bool b) {
        CeldaLibro c;
        c.tipo = Tipo::Booleano;
        c.booleano = b;
        return c;
    }
    static CeldaLibro de_fecha_hora(double serial, bool sistema_1904) {
        CeldaLibro c;
        c.tipo = Tipo::FechaHora;
        c.numero = serial;
        c.sistema_1904 = sistema_1904;
        return c;
    }
    static CeldaLibro de_fecha_hora_iso(std::string t) {
        CeldaLibro c;
        c.tipo = Tipo::FechaHoraIso;
        c.texto = std::move(t);
        return c;
    }
    static CeldaLibro de_duracion_iso(std::string t) {
        CeldaLibro c;
        c.tipo = Tipo::DuracionIso;
        c.texto = std::move(t);
        return c;
    }
    static CeldaLibro de_error(ErrorCeldaLibro e) {
        CeldaLibro c;
        c.tipo = Tipo::Error;
        c.error = e;
        return c;
    }

    friend bool operator==(const CeldaLibro&, const CeldaLibro&) = default;
};

// A rectangle of cells stored row after row. `celdas.size()` may end inside a row.
struct RangoHoja {
    std::size_t ancho = 0;
    std::size_t fila_inicial = 0;     // sheet position of the first cell, 0-based
    std::size_t columna_inicial = 0;
    std::vector<CeldaLibro> celdas;

    std::size_t filas() const noexcept { return ancho == 0 ? 0 : (celdas.size() + ancho - 1) / ancho; }
    bool vacio() const noexcept { return celdas.empty(); }
    // Cell at (fila, columna) of the rectangle; an empty cell past the end.
    const CeldaLibro& en(std::size_t fila, std::size_t columna) const noexcept;
};

enum class FormatoLibro : std::uint8_t { Xlsx, Xlsb, Xls, Ods };

// An open workbook. Errors are texts in the reader's own words.
class Libro {
public:
    class Lector;  // one per format

    Libro(Libro&&) noexcept;
    Libro& operator=(Libro&&) noexcept;
    ~Libro();

    FormatoLibro formato() const noexcept { return formato_; }
    // Sheet names in the book's order.
    const std::vector<std::string>& nombres_hojas() const noexcept { return hojas_; }
    // The used range of the named sheet.
    std::expected<RangoHoja, std::string> leer_hoja(std::string_view nombre);

private:
    friend std::expected<Libro, std::string> abrir_libro(const std::filesystem::path& ruta);
    Libro(FormatoLibro formato, std::unique_ptr<Lector> lector, std::vector<std::string> hojas);

    FormatoLibro formato_;
    std::unique_ptr<Lector> lector_;
    std::vector<std::string> hojas_;
};

// Opens a workbook; the format comes from the file's content, not its name.
std::expected<Libro, std::string> abrir_libro(const std::filesystem::path& ruta);

// The calendar text of a serial day number in Excel's 1900 or 1904 date system:
// "YYYY-MM-DD HH:MM:SS", with ".mmm" when the time, rounded to the millisecond, is not a
// whole second. Empty when the serial is outside the calendar (negative, past 9999, NaN).
std::string texto_fecha_serial(double serial, bool sistema_1904);

}  // namespace tabro
