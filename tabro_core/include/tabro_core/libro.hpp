// Reading spreadsheet workbooks: xlsx and xlsm, xlsb, xls and ods, told apart by their
// content. A sheet is delivered as the bounding rectangle of its used cells, typed as
// the file stores them; a formula cell gives its cached value, or nothing.
#pragma once

#include "tabro_core/tabla.hpp"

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

// A cell of a range seen in place: its text points into the range.
struct VistaCeldaLibro {
    CeldaLibro::Tipo tipo = CeldaLibro::Tipo::Vacia;
    bool booleano = false;
    bool sistema_1904 = false;
    ErrorCeldaLibro error = ErrorCeldaLibro::NA;
    std::int64_t entero = 0;
    double numero = 0.0;
    std::string_view texto;

    CeldaLibro celda() const;
};

// The bounding rectangle of a sheet's used cells. Only the cells that hold something are
// stored, row after row, about twelve bytes each; texts that many cells share are kept
// once. A rectangle of two far-apart cells costs two cells, not the area between them.
class RangoHoja {
public:
    std::size_t ancho = 0;
    std::size_t fila_inicial = 0;     // sheet position of the first cell, 0-based
    std::size_t columna_inicial = 0;

    // Row-major cells of a rectangle `ancho` wide; the last row may be short.
    static RangoHoja desde_celdas(std::size_t ancho, const std::vector<CeldaLibro>& celdas);

    std::size_t filas() const noexcept { return alto_; }
    bool vacio() const noexcept { return guardadas_ == 0; }
    // How many cells hold something.
    std::size_t celdas_guardadas() const noexcept { return guardadas_; }
    // Cell at (fila, columna) of the rectangle; an empty cell outside it.
    CeldaLibro en(std::size_t fila, std::size_t columna) const;

    // fn(fila, columna, VistaCeldaLibro) for every stored cell, row by row and by column
    // within a row; positions are relative to the rectangle.
    template <class F>
    void recorrer(F&& fn) const {
        for (std::size_t k = 0; k < indice_filas_.size(); ++k) {
            const auto [fila, desde] = indice_filas_[k];
            const std::size_t hasta = k + 1 < indice_filas_.size() ? indice_filas_[k + 1].inicio : guardadas_;
            for (std::size_t i = desde; i < hasta; ++i) {
                const Bloque& b = bloques_[i / kCeldasPorBloque];
                const std::size_t o = i % kCeldasPorBloque;
                fn(std::size_t{fila} - fila_inicial, columna_de(b.cabeceras[o]) - columna_inicial,
                   vista(b.cabeceras[o], b.datos[o]));
            }
        }
    }
    // Same, giving back each piece of storage once its cells have been seen: the range
    // is empty afterwards.
    template <class F>
    void consumir(F&& fn) {
        std::size_t soltados = 0;
        recorrer([&](std::size_t fila, std::size_t columna, const VistaCeldaLibro& celda) {
            fn(fila, columna, celda);
            ++soltados;
            if (soltados % kCeldasPorBloque == 0) liberar_bloque(soltados / kCeldasPorBloque - 1);
        });
        *this = RangoHoja{};
    }

private:
    friend class AcumuladorRango;
    static constexpr std::size_t kCeldasPorBloque = std::size_t{1} << 16;
    // A full block's arrays have pages of their own: a block given back while the table
    // is built returns its memory to the system at once.
    struct Bloque {
        std::vector<std::uint32_t, AsignadorCeldas<std::uint32_t>> cabeceras;  // column, kind and flags
        std::vector<std::uint64_t, AsignadorCeldas<std::uint64_t>> datos;      // number, or where the text is
    };
    struct InicioFila {
        std::uint32_t fila;    // sheet row
        std::uint32_t inicio;  // index of its first cell (a range holds fewer than 2^32)
    };
    static std::size_t columna_de(std::uint32_t cabecera) noexcept { return cabecera & 0x3FFFu; }
    VistaCeldaLibro vista(std::uint32_t cabecera, std::uint64_t dato) const noexcept;
    void liberar_bloque(std::size_t b) noexcept;

    std::vector<Bloque> bloques_;
    std::vector<InicioFila, AsignadorCeldas<InicioFila>> indice_filas_;  // pages of its own, as the blocks
    std::size_t guardadas_ = 0;
    std::size_t alto_ = 0;
    std::string textos_;                          // texts of this range
    std::shared_ptr<const std::string> banco_;    // texts shared with the book (xlsx strings)
};

enum class FormatoLibro : std::uint8_t { Xlsx, Xlsb, Xls, Ods };

class PaqueteZip;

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
    friend std::expected<Libro, std::string> abrir_libro_bytes(std::string bytes, const std::filesystem::path& ruta);
    friend std::expected<Libro, std::string> abrir_libro_zip(std::unique_ptr<PaqueteZip> zip);
    Libro(FormatoLibro formato, std::unique_ptr<Lector> lector, std::vector<std::string> hojas);

    FormatoLibro formato_;
    std::unique_ptr<Lector> lector_;
    std::vector<std::string> hojas_;
};

// Opens a workbook; the format comes from the file's content, not its name.
std::expected<Libro, std::string> abrir_libro(const std::filesystem::path& ruta);
// The same over bytes already in memory (a member of an archive). An xls older than Excel 97
// is read through its file at `ruta`: without a path it is refused.
std::expected<Libro, std::string> abrir_libro_bytes(std::string bytes, const std::filesystem::path& ruta = {});

// The calendar text of a serial day number in Excel's 1900 or 1904 date system:
// "YYYY-MM-DD HH:MM:SS", with ".mmm" when the time, rounded to the millisecond, is not a
// whole second. Empty when the serial is outside the calendar (before 1900 in the 1904
// system, negative in the 1900 one, past 9999, NaN).
std::string texto_fecha_serial(double serial, bool sistema_1904);

}  // namespace tabro
