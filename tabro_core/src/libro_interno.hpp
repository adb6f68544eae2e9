// Pieces shared by the workbook readers: the reader interface, the zip package, the
// streaming XML parser and the collector that turns scattered cells into a rectangle.
#pragma once

#include "tabro_core/libro.hpp"

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabro {

inline constexpr std::uint32_t kFilasMaximas = 1048576;
inline constexpr std::uint32_t kColumnasMaximas = 16384;
// Beyond this many cells in the used rectangle a sheet is refused rather than read.
inline constexpr std::size_t kCeldasMaximas = std::size_t{1} << 25;

class Libro::Lector {
public:
    virtual ~Lector() = default;
    virtual std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) = 0;
};

// Cells as they come, then the used rectangle.
class AcumuladorRango {
public:
    // False (with the reason in error()) when the sheet is too large.
    bool agregar(std::uint32_t fila, std::uint32_t columna, CeldaLibro celda);
    const std::string& error() const noexcept { return error_; }
    // Takes over the cells of another collector, after its own.
    void unir(AcumuladorRango&& otro);
    std::expected<RangoHoja, std::string> terminar();

private:
    struct Posicionada {
        std::uint32_t fila;
        std::uint32_t columna;
        CeldaLibro celda;
    };
    // A deque, so that its blocks are freed while the rectangle fills up.
    std::deque<Posicionada> celdas_;
    std::string error_;
};

// A zip package held in memory.
class PaqueteZip {
public:
    static std::expected<std::unique_ptr<PaqueteZip>, std::string> abrir(std::string bytes);
    ~PaqueteZip();
    PaqueteZip(const PaqueteZip&) = delete;
    PaqueteZip& operator=(const PaqueteZip&) = delete;

    bool contiene(std::string_view nombre) const;
    std::expected<std::string, std::string> leer(std::string_view nombre) const;
    // Feeds the entry to `consumidor` in pieces; stops early when it returns false.
    template <class F>
    std::expected<void, std::string> recorrer(std::string_view nombre, F&& consumidor) const {
        return recorrer_impl(nombre, [](void* ctx, const char* d, std::size_t n) {
            return (*static_cast<F*>(ctx))(std::string_view(d, n));
        }, &consumidor);
    }

private:
    PaqueteZip() = default;
    std::expected<void, std::string> recorrer_impl(std::string_view nombre,
                                                   bool (*fn)(void*, const char*, std::size_t),
                                                   void* ctx) const;
    std::optional<std::uint64_t> indice(std::string_view nombre) const;
    std::string bytes_;
    void* zip_ = nullptr;
};

// Streaming XML parse of a zip entry. Names reach the handlers without their prefix.
class LectorXml {
public:
    virtual ~LectorXml() = default;
    virtual void inicio(std::string_view nombre, const char** atributos) = 0;
    virtual void fin(std::string_view nombre) = 0;
    virtual void texto(std::string_view) {}
    // Stops the parse early from a handler (not an error).
    void detener() noexcept { detener_ = true; }
    bool detenido() const noexcept { return detener_; }
    // Same for a fault found by a handler.
    void fallar(std::string motivo) {
        if (error_.empty()) error_ = std::move(motivo);
        detener_ = true;
    }
    const std::string& error() const noexcept { return error_; }

private:
    bool detener_ = false;
    std::string error_;
};

std::expected<void, std::string> analizar_xml(const PaqueteZip& zip, std::string_view entrada,
                                              LectorXml& lector);
std::expected<void, std::string> analizar_xml_texto(std::string_view xml, LectorXml& lector);

// The local part of an XML name ("x:c" -> "c").
std::string_view nombre_local(std::string_view nombre) noexcept;
// Value of an attribute by its local name, or none.
std::optional<std::string_view> atributo(const char** atributos, std::string_view nombre) noexcept;

// Relationships of a package part: id -> target path inside the package.
struct Relacion {
    std::string id;
    std::string tipo;
    std::string destino;
};
std::vector<Relacion> leer_relaciones(const PaqueteZip& zip, std::string_view ruta_rels,
                                      std::string_view carpeta_base);

// Where a zip-packaged book (xlsx, xlsb) keeps its parts, from the workbook's relationships.
struct PartesLibro {
    std::vector<std::string> hojas;  // one per sheet; empty when no relationship names it
    std::string cadenas;
    std::string estilos;
};
// `ids_hojas`: each sheet's relationship id, in order. `cadenas` and `estilos` are the
// usual paths, kept when the relationships name none.
PartesLibro ubicar_partes(const PaqueteZip& zip, std::string_view ruta_rels,
                          const std::vector<std::string>& ids_hojas, std::string cadenas, std::string estilos);

// Reader of a zip-packaged book: the sheets' parts, with the shared strings and the cell
// styles read once, when the first sheet is.
class LectorPaquete : public Libro::Lector {
protected:
    LectorPaquete(std::unique_ptr<PaqueteZip> zip, PartesLibro partes, bool sistema_1904)
        : zip_(std::move(zip)), partes_(std::move(partes)), sistema_1904_(sistema_1904) {}

    // The bytes of a sheet's part, the shared parts loaded first.
    std::expected<std::string, std::string> leer_parte_hoja(std::size_t indice);
    // Fill cadenas_ and xf_es_fecha_ from parts that exist.
    virtual std::expected<void, std::string> leer_cadenas(const std::string& ruta) = 0;
    virtual std::expected<void, std::string> leer_estilos(const std::string& ruta) = 0;

    std::unique_ptr<PaqueteZip> zip_;
    PartesLibro partes_;
    bool sistema_1904_;
    std::vector<std::string> cadenas_;
    std::vector<bool> xf_es_fecha_;

private:
    bool comunes_cargados_ = false;
};

// "A1"-style reference; none when malformed or outside the sheet.
bool leer_referencia(std::string_view ref, std::uint32_t& fila, std::uint32_t& columna) noexcept;

// Whether a number format code shows a date or time.
bool codigo_formato_es_fecha(std::string_view codigo);
bool formato_integrado_es_fecha(std::uint32_t id) noexcept;

// Error texts of the spreadsheet (#DIV/0!, #N/A, ...) to their kind.
std::optional<ErrorCeldaLibro> error_desde_texto(std::string_view texto) noexcept;
// The error codes stored by the binary formats (xls and xlsb) to their kind.
std::optional<ErrorCeldaLibro> error_binario(std::uint8_t codigo) noexcept;
// An RK number of the binary formats: a 30-bit integer or the top of a double, maybe
// scaled by 1/100.
double numero_rk(std::uint32_t rk) noexcept;

// Readers by format.
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xlsx(
    std::unique_ptr<PaqueteZip> zip, std::vector<std::string>& hojas);
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xlsb(
    std::unique_ptr<PaqueteZip> zip, std::vector<std::string>& hojas);
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_ods(
    std::unique_ptr<PaqueteZip> zip, std::vector<std::string>& hojas);
// Excel 97 and later (BIFF8) by our own reader of the bytes; older books through FreeXL.
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls(
    const std::filesystem::path& ruta, std::string bytes, std::vector<std::string>& hojas);
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls_biff8(std::string bytes,
                                                                           std::vector<std::string>& hojas);
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls_freexl(
    const std::filesystem::path& ruta, std::vector<std::string>& hojas);
// Marks a book that is not BIFF8, for the fallback.
inline constexpr std::string_view kNoEsBiff8 = "libro xls anterior a Excel 97";

}  // namespace tabro
