// Pieces shared by the workbook readers: the reader interface, the zip package, the
// streaming XML parser and the collector that turns scattered cells into a rectangle.
#pragma once

#include "tabro_core/archivo_memoria.hpp"
#include "tabro_core/libro.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabro {

inline constexpr std::uint32_t kFilasMaximas = 1048576;
inline constexpr std::uint32_t kColumnasMaximas = 16384;
// Beyond this many cells in the used rectangle a sheet is refused rather than read.
inline constexpr std::size_t kCeldasMaximas = std::size_t{1} << 25;
// A package part inflates to at most kRazonParte times its packed size once past
// kGraciaParte, and never beyond kBytesParteMaximos.
inline constexpr std::uint64_t kGraciaParte = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kRazonParte = 100;
inline constexpr std::uint64_t kBytesParteMaximos = std::uint64_t{2} << 30;

class Libro::Lector {
public:
    virtual ~Lector() = default;
    virtual std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) = 0;
};

// What the table made from a sheet may take: beyond this the sheet is refused, whatever
// memory the machine has.
inline constexpr std::uint64_t kBytesTablaMaximos = std::uint64_t{4} << 30;
// The longest text one cell may hold.
inline constexpr std::size_t kBytesTextoCelda = (std::size_t{1} << 24) - 1;

// A cell reduced to its stored form, its text already kept by a collector (or in the
// book's shared texts); `costo` is what its text will take in the table.
struct CeldaCompacta {
    std::uint32_t cabecera = 0;  // kind and flags, without the column
    std::uint64_t dato = 0;
    std::uint64_t costo = 0;
    bool vacia() const noexcept { return cabecera == 0; }
};

// Texts kept once for a whole book (the shared strings of an xlsx): their bytes one after
// another and where each starts, four bytes a text (the part they come from is never
// near 4 GiB), with one more start where the last one ends.
struct BancoTextos {
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
    std::vector<std::uint32_t, AsignadorCeldas<std::uint32_t>> inicios{0};
    // False when the text is too long for a cell.
    bool agregar(std::string_view texto);
    std::size_t size() const noexcept { return inicios.empty() ? 0 : inicios.size() - 1; }
    // The text cell of entry i (i < size()).
    CeldaCompacta celda(std::size_t i) const;
};

// Cells as they come, then the used rectangle. Cells are kept compact and sparse; the
// table they will become is estimated as they arrive, so that a sheet too large for it
// is refused before its cells are all read.
class AcumuladorRango {
public:
    explicit AcumuladorRango(std::shared_ptr<const std::string> banco = nullptr) : banco_(std::move(banco)) {}

    // False (with the reason in error()) when the sheet is too large.
    bool agregar(std::uint32_t fila, std::uint32_t columna, const CeldaLibro& celda);
    // The same cell in `repeticiones` columns from `columna` on, its text kept once.
    bool agregar(std::uint32_t fila, std::uint32_t columna, const CeldaCompacta& celda,
                 std::uint32_t repeticiones = 1);
    // Keeps the cell's text in this collector; empty when the text is too long.
    std::optional<CeldaCompacta> compactar(const CeldaLibro& celda);
    const std::string& error() const noexcept { return error_; }
    // Takes over the cells of another collector, after its own.
    void unir(AcumuladorRango&& otro);
    std::expected<RangoHoja, std::string> terminar();

private:
    bool fallo(std::string motivo);
    bool comprobar_tamano();
    void guardar(std::uint32_t fila, std::uint32_t cabecera, std::uint64_t dato);

    std::shared_ptr<const std::string> banco_;
    RangoHoja r_;
    bool desordenado_ = false;
    std::uint32_t ultima_fila_ = 0;
    std::uint32_t ultima_columna_ = 0;
    std::uint32_t f0_ = UINT32_MAX, f1_ = 0, c0_ = UINT32_MAX, c1_ = 0;
    std::uint64_t costo_textos_ = 0;
    std::string error_;
};

// Bytes the table of a `filas` by `ancho` rectangle takes, without its long texts.
std::uint64_t bytes_tabla(std::uint64_t filas, std::uint64_t ancho) noexcept;

// A zip package held in memory.
class PaqueteZip {
public:
    static std::expected<std::unique_ptr<PaqueteZip>, std::string> abrir(std::string bytes);
    // The same over a file read whole into memory of our own and kept open (see
    // ArchivoEnMemoria's `conservar`): the pages of a part go back to the system as its
    // reading passes them, and are read from the file again if they are wanted again.
    static std::expected<std::unique_ptr<PaqueteZip>, std::string> abrir(std::unique_ptr<ArchivoEnMemoria> archivo);
    ~PaqueteZip();
    PaqueteZip(const PaqueteZip&) = delete;
    PaqueteZip& operator=(const PaqueteZip&) = delete;

    bool contiene(std::string_view nombre) const;
    // The inflated size the package declares for an entry.
    std::optional<std::uint64_t> tamano(std::string_view nombre) const;
    std::expected<std::string, std::string> leer(std::string_view nombre) const;
    // Feeds the entry to `consumidor` in pieces; stops early when it returns false. The
    // entry's file pages go back behind the reading, unless `se_leera_otra_vez` tells that
    // the same entry is read again soon (they would only be read from the file again).
    template <class F>
    std::expected<void, std::string> recorrer(std::string_view nombre, F&& consumidor,
                                              bool se_leera_otra_vez = false) const {
        return recorrer_impl(nombre, [](void* ctx, const char* d, std::size_t n) {
            return (*static_cast<F*>(ctx))(std::string_view(d, n));
        }, &consumidor, se_leera_otra_vez);
    }

    // What libzip reads the package from (libro_paquete.cpp).
    struct Fuente;

private:
    PaqueteZip();
    static std::expected<std::unique_ptr<PaqueteZip>, std::string> abrir(std::unique_ptr<PaqueteZip> paquete);
    std::expected<void, std::string> recorrer_impl(std::string_view nombre,
                                                   bool (*fn)(void*, const char*, std::size_t), void* ctx,
                                                   bool se_leera_otra_vez) const;
    std::optional<std::uint64_t> indice(std::string_view nombre) const;
    std::string bytes_;
    std::unique_ptr<ArchivoEnMemoria> archivo_;
    std::unique_ptr<Fuente> fuente_;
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

// The entry parsed as it is inflated; `se_leera_otra_vez` as for PaqueteZip::recorrer.
std::expected<void, std::string> analizar_xml(const PaqueteZip& zip, std::string_view entrada,
                                              LectorXml& lector, bool se_leera_otra_vez = false);
std::expected<void, std::string> analizar_xml_texto(std::string_view xml, LectorXml& lector);
// One UTF-8 document given in consecutive pieces, parsed in place.
std::expected<void, std::string> analizar_xml_trozos(std::span<const std::string_view> trozos, LectorXml& lector);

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
    // Only where that part is, the shared parts loaded first.
    std::expected<std::string, std::string> ruta_parte_hoja(std::size_t indice);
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

// The 1900-system serial of an ISO date or date-time without a time zone
// ("2024-01-31", "2024-01-31T08:30:00.5"); none for other texts or days before 1900.
std::optional<double> serial_de_fecha_iso(std::string_view texto);

// "A1"-style reference; none when malformed or outside the sheet.
bool leer_referencia(std::string_view ref, std::uint32_t& fila, std::uint32_t& columna) noexcept;

// Whether a number format code shows a date or time.
bool codigo_formato_es_fecha(std::string_view codigo);
bool formato_integrado_es_fecha(std::uint32_t id) noexcept;

// Whether each number format of a book shows a date, by id: the formats the book defines
// (the last definition of an id counting), the built-in ones for the other ids.
class FormatosDeFecha {
public:
    void definir(std::uint32_t id, std::string_view codigo) {
        propios_.insert_or_assign(id, codigo_formato_es_fecha(codigo));
    }
    bool es_fecha(std::uint32_t id) const {
        const auto it = propios_.find(id);
        return it != propios_.end() ? it->second : formato_integrado_es_fecha(id);
    }

private:
    std::unordered_map<std::uint32_t, bool> propios_;
};

// Error texts of the spreadsheet (#DIV/0!, #N/A, ...) to their kind.
std::optional<ErrorCeldaLibro> error_desde_texto(std::string_view texto) noexcept;
// The error codes stored by the binary formats (xls and xlsb) to their kind.
std::optional<ErrorCeldaLibro> error_binario(std::uint8_t codigo) noexcept;
// An RK number of the binary formats: a 30-bit integer or the top of a double, maybe
// scaled by 1/100.
double numero_rk(std::uint32_t rk) noexcept;

// A book in a zip package, by the parts it holds: xlsx, xlsb or ods.
std::expected<Libro, std::string> abrir_libro_zip(std::unique_ptr<PaqueteZip> zip);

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
