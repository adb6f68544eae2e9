// The xls reader for Excel 97 and later: the compound file container, then the BIFF8
// records of the workbook stream (sheets, shared strings, formats, cells, cached formula
// results). Every length and offset read from the file is checked against the bytes.
#include "libro_interno.hpp"

#include "tabro_core/decodificacion.hpp"

#include <cstring>
#include <unordered_map>

namespace tabro {

namespace {

constexpr std::string_view kFirmaCfb = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The one value that ends a chain properly; cadena treats any other special mark as damage.
constexpr std::uint32_t kFinDeCadena = 0xFFFFFFFE;
// Numbers above this are marks and not sectors, so a start above it means that the structure is
// absent.
constexpr std::uint32_t kMaxSectorNormal = 0xFFFFFFFA;

constexpr std::string_view kTextoColumnaDeMas = "la hoja tiene más columnas de las permitidas";

std::string danado(std::string_view motivo) { return "libro xls dañado: " + std::string(motivo); }

// Copies a value from any position, aligned or not. The position is tested before the subtraction,
// so it cannot wrap around. On failure v keeps its value, which is why callers that ignore the
// result set it to zero first.
template <class T>
bool leer_en(std::string_view datos, std::size_t pos, T& v) {
    if (pos > datos.size() || datos.size() - pos < sizeof(T)) return false;
    std::memcpy(&v, datos.data() + pos, sizeof(T));
    return true;
}

// The compound file: sectors, the allocation table and the directory, enough to take
// one stream out.
class ArchivoCompuesto {
public:
    // Builds the tables in the order each depends on the last: header, list of table sectors,
    // allocation table, directory, mini table and ministream. cadena needs fat_ complete before it
    // can follow the directory, and flujo needs all of them.
    static std::expected<ArchivoCompuesto, std::string> abrir(std::string bytes) {
        ArchivoCompuesto a;
        a.bytes_ = std::move(bytes);
        std::string_view d = a.bytes_;
        if (!d.starts_with(kFirmaCfb) || d.size() < 512) return std::unexpected(danado("cabecera incompleta"));
        std::uint16_t desplazamiento = 0, desplazamiento_mini = 0;
        // The size test above covers the whole 512-byte header, so the header reads here cannot
        // fail and their results are not looked at.
        leer_en(d, 0x1E, desplazamiento);
        leer_en(d, 0x20, desplazamiento_mini);
        if (desplazamiento != 9 && desplazamiento != 12) return std::unexpected(danado("tamaño de sector"));
        if (desplazamiento_mini != 6) return std::unexpected(danado("tamaño de minisector"));
        // The header gives the size as a power of two: 9 means 512 bytes and 12 means 4096.
        a.sector_ = std::size_t{1} << desplazamiento;
        std::uint32_t sectores_fat = 0, primer_dir = 0, primer_minifat = 0, primer_difat = 0, sectores_difat = 0;
        leer_en(d, 0x2C, sectores_fat);
        leer_en(d, 0x30, primer_dir);
        leer_en(d, 0x38, a.corte_mini_);
        leer_en(d, 0x3C, primer_minifat);
        leer_en(d, 0x44, primer_difat);
        leer_en(d, 0x48, sectores_difat);
        // Sector s lies at (s + 1) * sector size: the header takes the place of sector -1.
        // Every loop below is bounded by how many sectors the file really holds, never by
        // a count the file declares.
        a.sectores_ = (d.size() - 1) / a.sector_;
        // A file of 1536 bytes with 512-byte sectors has 1535 / 512 = 2 sectors after the header,
        // so a table declared with 3 is refused before any memory is taken for it.
        if (sectores_fat > a.sectores_)
            return std::unexpected(danado("tabla de asignación más larga que el archivo"));
        // The allocation table's sectors: 109 in the header, the rest in the DIFAT chain.
        std::vector<std::uint32_t> sectores_tabla;
        for (std::size_t i = 0; i < 109 && sectores_tabla.size() < sectores_fat; ++i) {
            std::uint32_t s = 0;
            leer_en(d, 0x4C + 4 * i, s);
            sectores_tabla.push_back(s);
        }
        // One mark for each real sector: meeting one twice means a loop, so the walk ends even
        // when the declared count is enormous.
        std::vector<bool> visto_difat(a.sectores_);
        std::uint32_t difat = primer_difat;
        // The walk ends at the declared number of DIFAT sectors, at a mark, or when enough table
        // sectors are known, whichever comes first.
        for (std::uint32_t k = 0; k < sectores_difat && difat <= kMaxSectorNormal && sectores_tabla.size() < sectores_fat; ++k) {
            if (difat >= a.sectores_) return std::unexpected(danado("sector DIFAT fuera del archivo"));
            if (visto_difat[difat]) return std::unexpected(danado("cadena DIFAT en bucle"));
            visto_difat[difat] = true;
            auto bloque = a.sector(difat);
            if (!bloque) return std::unexpected(danado("sector DIFAT fuera del archivo"));
            // The last word of a DIFAT sector is the number of the next one, so a 512-byte sector
            // lists 128 - 1 = 127 table sectors.
            const std::size_t n = a.sector_ / 4 - 1;
            for (std::size_t i = 0; i < n && sectores_tabla.size() < sectores_fat; ++i) {
                std::uint32_t s = 0;
                leer_en(*bloque, 4 * i, s);
                sectores_tabla.push_back(s);
            }
            // Must come after the entries are read, since it replaces the sector being walked. If
            // the sector is cut short, difat keeps its value and another turn would report a loop.
            leer_en(*bloque, 4 * n, difat);
        }
        a.fat_.reserve(sectores_tabla.size() * (a.sector_ / 4));
        // The order of the list matters: entry i of fat_ belongs to sector i, so a table sector
        // that cannot be read ends the opening instead of being skipped, which would shift all the
        // later entries.
        for (std::uint32_t s : sectores_tabla) {
            auto bloque = a.sector(s);
            if (!bloque) return std::unexpected(danado("sector de la tabla de asignación fuera del archivo"));
            for (std::size_t i = 0; i + 4 <= bloque->size(); i += 4) {
                std::uint32_t v = 0;
                leer_en(*bloque, i, v);
                a.fat_.push_back(v);
            }
        }
        // The directory is an ordinary chain of full-size sectors, so it can be read as soon as
        // fat_ is complete.
        auto directorio = a.cadena(primer_dir, a.fat_, false);
        if (!directorio) return std::unexpected(directorio.error());
        a.directorio_ = std::move(*directorio);
        // One directory entry takes 128 bytes, and the first, the root, is read below.
        if (a.directorio_.size() < 128) return std::unexpected(danado("directorio vacío"));
        // A file without small streams has a mark here instead of a sector; the mini table is then
        // empty and any minisector asked for is refused by cadena.
        auto minifat = primer_minifat <= kMaxSectorNormal ? a.cadena(primer_minifat, a.fat_, false)
                                                          : std::expected<std::string, std::string>(std::string());
        if (!minifat) return std::unexpected(minifat.error());
        for (std::size_t i = 0; i + 4 <= minifat->size(); i += 4) {
            std::uint32_t v = 0;
            leer_en(*minifat, i, v);
            a.minifat_.push_back(v);
        }
        // The start sector in the root entry, at 0x74 like in any entry, is that of the
        // ministream, the container from which all minisectors are cut.
        std::uint32_t raiz_inicio = 0;
        leer_en(std::string_view(a.directorio_), 0x74, raiz_inicio);
        if (raiz_inicio <= kMaxSectorNormal) {
            auto mini = a.cadena(raiz_inicio, a.fat_, false);
            if (!mini) return std::unexpected(mini.error());
            a.ministream_ = std::move(*mini);
        }
        return a;
    }

    // The stream with this name (ASCII), from the directory.
    std::expected<std::string, std::string> flujo(std::u16string_view nombre) const {
        std::string_view dir = directorio_;
        for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
            std::uint16_t largo = 0;
            leer_en(dir, e + 0x40, largo);
            std::uint8_t tipo = static_cast<std::uint8_t>(dir[e + 0x42]);
            // The stored length is in bytes and includes the closing zero: "Workbook" has 8
            // characters, so 18 bytes, and (18 - 2) / 2 = 8. The limit of 64 keeps the name inside
            // its field. Type 2 is a stream; storages and free entries are passed over.
            if (tipo != 2 || largo < 2 || largo > 64 || static_cast<std::size_t>(largo - 2) / 2 != nombre.size()) continue;
            bool igual = true;
            for (std::size_t i = 0; i < nombre.size() && igual; ++i) {
                std::uint16_t c = 0;
                leer_en(dir, e + 2 * i, c);
                // Units are compared one by one, so the case must match exactly.
                igual = c == nombre[i];
            }
            if (!igual) continue;
            std::uint32_t inicio = 0, tamano = 0;
            leer_en(dir, e + 0x74, inicio);
            leer_en(dir, e + 0x78, tamano);
            // Streams smaller than the cutoff live in minisectors and are followed in the mini
            // table; the same start number would mean another place in the full table.
            std::expected<std::string, std::string> datos =
                tamano < corte_mini_ ? cadena(inicio, minifat_, true) : cadena(inicio, fat_, false);
            if (!datos) return datos;
            // A chain gives whole sectors, so it is usually longer than the stream and is cut to
            // size: 5000 bytes in 512-byte sectors come as 5120. A shorter chain means data is
            // lost, and it is refused.
            if (datos->size() < tamano) return std::unexpected(danado("flujo más corto que su tamaño"));
            datos->resize(tamano);
            return datos;
        }
        // abrir_xls_biff8 compares this exact text to tell an absent stream from a damaged one, so
        // the two must change together.
        return std::unexpected(std::string("no_encontrado"));
    }

private:
    // The last sector of a file may be cut; it is given with the bytes it has. Only a sector that
    // starts past the end gives nullopt. The sum is done in size_t, so that adding 1 does not wrap
    // a 32-bit number.
    std::optional<std::string_view> sector(std::uint32_t s) const {
        const std::size_t inicio = (std::size_t{s} + 1) * sector_;
        if (inicio >= bytes_.size()) return std::nullopt;
        return std::string_view(bytes_).substr(inicio, sector_);
    }

    // The bytes of a chain of sectors (or minisectors). Each sector is taken at most once
    // and must exist, so a chain yields at most the bytes the file (or the ministream) holds.
    std::expected<std::string, std::string> cadena(std::uint32_t inicio, const std::vector<std::uint32_t>& tabla,
                                                   bool mini) const {
        const std::size_t tam = mini ? 64 : sector_;
        // Rounded up so that a partial last minisector counts: a ministream of 100 bytes has 2.
        // The ministream must be loaded before any mini chain is followed.
        const std::size_t existentes = mini ? (ministream_.size() + tam - 1) / tam : sectores_;
        std::vector<bool> visto(existentes);
        std::string salida;
        std::uint32_t s = inicio;
        // Only the end mark closes the chain. A free or reserved mark in the middle is above
        // kMaxSectorNormal and is reported as damage, not taken as an end.
        while (s != kFinDeCadena) {
            if (s > kMaxSectorNormal || s >= tabla.size() || s >= existentes)
                return std::unexpected(danado(mini ? "minisector fuera del flujo" : "sector fuera del archivo"));
            if (visto[s]) return std::unexpected(danado("cadena de sectores en bucle"));
            visto[s] = true;
            if (mini) {
                salida.append(std::string_view(ministream_).substr(std::size_t{s} * tam, tam));
            } else {
                auto b = sector(s);
                if (!b) return std::unexpected(danado("sector fuera del archivo"));
                salida.append(*b);
            }
            // The table entry of a sector is the number of the next one; s was tested against the
            // table size above.
            s = tabla[s];
        }
        return salida;
    }

    std::string bytes_;
    std::size_t sector_ = 512;
    std::size_t sectores_ = 0;  // whole or partial sectors after the header
    // Replaced by the value in the header; streams below it are read from the ministream.
    std::uint32_t corte_mini_ = 4096;
    // Entry s holds the sector that follows s; minifat_ does the same for minisectors.
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> minifat_;
    std::string directorio_;
    std::string ministream_;
};

// Record numbers of the workbook stream that this reader uses. A record with any other number is
// passed over by the default case, so adding one here has no effect until a case handles it.
enum Registro : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kModoFecha = 0x0022,
    kContinuar = 0x003C,
    kHoja = 0x0085,
    kMulRk = 0x00BD,
    kRichString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kEtiquetaSst = 0x00FD,
    kNumero = 0x0203,
    kEtiqueta = 0x0204,
    kBoolErr = 0x0205,
    kTexto = 0x0207,
    kRk = 0x027E,
    kFormato = 0x041E,
    kBof = 0x0809,
};

// The data is a view into the workbook stream and is valid only while that string stays in place.
struct RegistroBiff {
    std::uint16_t tipo;
    std::string_view datos;
};

// Reads the records of the stream from an offset; a record whose length runs past the end
// makes the stream unreadable.
class LectorRegistros {
public:
    LectorRegistros(std::string_view flujo, std::size_t pos) : flujo_(flujo), pos_(pos) {}
    // nullopt at the end; an error string on a cut record.
    std::expected<std::optional<RegistroBiff>, std::string> siguiente() {
        // Ending exactly at a record boundary is a normal end, even without an EOF record;
        // leftover bytes too few for a header are an error.
        if (pos_ >= flujo_.size()) return std::optional<RegistroBiff>{};
        std::uint16_t tipo = 0, largo = 0;
        if (!leer_en(flujo_, pos_, tipo) || !leer_en(flujo_, pos_ + 2, largo))
            return std::unexpected(danado("registro incompleto"));
        // The 4 header bytes were read just above, so subtracting them cannot wrap. A record with
        // length 10 needs 14 bytes from its start.
        if (flujo_.size() - pos_ - 4 < largo) return std::unexpected(danado("registro incompleto"));
        RegistroBiff r{tipo, flujo_.substr(pos_ + 4, largo)};
        pos_ += 4 + std::size_t{largo};
        return std::optional<RegistroBiff>(r);
    }
    // The payloads of the CONTINUE records that follow, consumed.
    std::vector<std::string_view> continuaciones() {
        // Called right after siguiente, while the position is on the record that follows. It stops
        // without consuming at the first record of another kind. A cut continuation is left in
        // place too, and the next call to siguiente reports it.
        std::vector<std::string_view> partes;
        for (;;) {
            std::uint16_t tipo = 0, largo = 0;
            if (!leer_en(flujo_, pos_, tipo) || tipo != kContinuar || !leer_en(flujo_, pos_ + 2, largo)) break;
            if (flujo_.size() - pos_ - 4 < largo) break;
            partes.push_back(flujo_.substr(pos_ + 4, largo));
            pos_ += 4 + std::size_t{largo};
        }
        return partes;
    }

private:
    std::string_view flujo_;
    std::size_t pos_;
};

// Bytes of a record and its continuations. Characters of a string that cross into a
// continuation restart with a new flags byte there.
class CursorPartes {
public:
    explicit CursorPartes(std::vector<std::string_view> partes) : partes_(std::move(partes)) {}
    // Copies n bytes even when they are spread over several parts, with no flags byte between
    // them; only the characters of a string have that, and cadena handles it. On failure the bytes
    // already taken stay consumed, so the caller must give up on the record.
    bool bytes(void* destino, std::size_t n) {
        auto* d = static_cast<char*>(destino);
        while (n > 0) {
            if (!disponible()) return false;
            std::size_t k = std::min(n, partes_[i_].size() - pos_);
            std::memcpy(d, partes_[i_].data() + pos_, k);
            d += k;
            n -= k;
            pos_ += k;
        }
        return true;
    }
    bool saltar(std::size_t n) {
        while (n > 0) {
            if (!disponible()) return false;
            std::size_t k = std::min(n, partes_[i_].size() - pos_);
            n -= k;
            pos_ += k;
        }
        return true;
    }
    template <class T>
    bool valor(T& v) { return bytes(&v, sizeof(T)); }
    // Steps over empty parts first, so it is true only when no byte remains in any part.
    bool al_final() { return !disponible(); }

    // XLUnicodeString body after its count: flags, optional runs and phonetic sizes, chars.
    bool cadena(std::size_t cch, std::string& salida) {
        std::uint8_t banderas = 0;
        if (!valor(banderas)) return false;
        std::uint16_t runs = 0;
        std::uint32_t ext = 0;
        // The two sizes come before the characters, but the data they describe comes after them,
        // so they are kept until the end of the method.
        if ((banderas & 0x08) && !valor(runs)) return false;
        if ((banderas & 0x04) && !valor(ext)) return false;
        bool alto = banderas & 0x01;
        std::u16string unidades;
        unidades.reserve(cch);
        while (unidades.size() < cch) {
            // This jump is made here and not left to disponible, which would move to the next part
            // silently and take the new flags byte for a character. It sits inside the loop, so a
            // string that ends exactly at the edge takes no flags byte from the next part.
            if (i_ < partes_.size() && pos_ >= partes_[i_].size()) {
                // A string continues in the next part with a fresh flags byte.
                ++i_;
                pos_ = 0;
                std::uint8_t b = 0;
                if (!valor(b)) return false;
                // The width may change in the middle: a string can start with one byte per
                // character and go on with two.
                alto = b & 0x01;
            }
            if (alto) {
                std::uint16_t u = 0;
                if (!valor(u)) return false;
                unidades.push_back(u);
            } else {
                std::uint8_t u = 0;
                if (!valor(u)) return false;
                // A one-byte character is the low half of its UTF-16 unit: byte 0xE9 becomes
                // U+00E9.
                unidades.push_back(u);
            }
        }
        std::string crudo(reinterpret_cast<const char*>(unidades.data()), unidades.size() * 2);
        // The units are in the order of the machine; the swap leaves crudo in little-endian order
        // everywhere before it is decoded.
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t i = 0; i + 1 < crudo.size(); i += 2) std::swap(crudo[i], crudo[i + 1]);
        }
        salida = decodificar_utf16(crudo, false);
        // Formatting runs take 4 bytes each, so 3 runs skip 12, followed by the phonetic data.
        // Without this the next string of a shared table would be read from the wrong place.
        return saltar(std::size_t{runs} * 4) && saltar(ext);
    }

private:
    // Moves to the next part with bytes left. Every plain read goes through here, so empty
    // continuations cause no failure.
    bool disponible() {
        while (i_ < partes_.size() && pos_ >= partes_[i_].size()) {
            ++i_;
            pos_ = 0;
        }
        return i_ < partes_.size();
    }
    std::vector<std::string_view> partes_;
    std::size_t i_ = 0;
    std::size_t pos_ = 0;
};

// Keeps the whole workbook stream and the tables that abrir_xls_biff8 gathered from its first
// part. Each sheet is read on demand from its own offset, with a fresh accumulator, and nothing
// here changes between reads.
class LectorBiff8 final : public Libro::Lector {
public:
    LectorBiff8(std::string flujo, std::vector<std::uint32_t> posiciones, std::vector<std::string> cadenas,
                std::vector<bool> xf_es_fecha, bool sistema_1904)
        : flujo_(std::move(flujo)), posiciones_(std::move(posiciones)), cadenas_(std::move(cadenas)),
          xf_es_fecha_(std::move(xf_es_fecha)), sistema_1904_(sistema_1904) {}

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        if (indice >= posiciones_.size()) return std::unexpected(std::string("la hoja no tiene contenido legible"));
        LectorRegistros lector(flujo_, posiciones_[indice]);
        AcumuladorRango acumulador;
        // The formula cell whose text result comes in the next STRING record.
        bool espera_texto = false;
        // The STRING record carries no position of its own, so the place of the formula is kept
        // until it arrives.
        std::uint16_t fila_formula = 0, col_formula = 0;
        bool primero = true;
        for (;;) {
            auto r = lector.siguiente();
            if (!r) return std::unexpected(r.error());
            if (!*r) break;
            const RegistroBiff& reg = **r;
            if (primero) {
                // The offset comes from the sheet list; requiring a BOF there catches one that
                // points into the middle of other data.
                if (reg.tipo != kBof) return std::unexpected(danado("la hoja no empieza con BOF"));
                primero = false;
                continue;
            }
            if (reg.tipo == kEof) break;
            std::string_view d = reg.datos;
            std::uint16_t fila = 0, col = 0, xf = 0;
            // Takes fila and col by reference and so uses their values at the time of the call.
            // The multiple-number and formula-text cases depend on it: they change the position
            // and then call this.
            auto celda = [&](CeldaLibro c) -> std::expected<void, std::string> {
                // The sheet limit of every reader, though BIFF8 can address 65536 columns.
                if (col >= kColumnasMaximas) return std::unexpected(std::string(kTextoColumnaDeMas));
                if (!acumulador.agregar(fila, col, std::move(c))) return std::unexpected(acumulador.error());
                return {};
            };
            auto cabecera = [&] { return leer_en(d, 0, fila) && leer_en(d, 2, col) && leer_en(d, 4, xf); };
            // Starts as success, so a record that yields no cell passes the common test after the
            // switch.
            std::expected<void, std::string> hecho;
            switch (reg.tipo) {
                case kEtiquetaSst: {
                    std::uint32_t i = 0;
                    if (!cabecera() || !leer_en(d, 6, i)) return std::unexpected(danado("celda incompleta"));
                    // An index beyond the shared strings adds no cell, and the reading goes on.
                    if (i < cadenas_.size()) hecho = celda(CeldaLibro::de_texto(cadenas_[i]));
                    break;
                }
                case kEtiqueta:
                case kRichString: {
                    std::uint16_t cch = 0;
                    if (!cabecera() || !leer_en(d, 6, cch)) return std::unexpected(danado("celda incompleta"));
                    // The successful read of cch at 6 proves that there are at least 8 bytes, so
                    // the cut at 8 is within the data.
                    CursorPartes c({d.substr(8)});
                    std::string t;
                    if (!c.cadena(cch, t)) return std::unexpected(danado("texto incompleto"));
                    hecho = celda(CeldaLibro::de_texto(std::move(t)));
                    break;
                }
                case kNumero: {
                    double v = 0;
                    if (!cabecera() || !leer_en(d, 6, v)) return std::unexpected(danado("celda incompleta"));
                    hecho = celda(numero(v, xf, false));
                    break;
                }
                case kRk: {
                    std::uint32_t rk = 0;
                    if (!cabecera() || !leer_en(d, 6, rk)) return std::unexpected(danado("celda incompleta"));
                    // Only the low bits 10 give an integer cell. With 11 the integer is divided by
                    // 100, so 31 is 0.07 and must stay a floating number.
                    hecho = celda(numero(numero_rk(rk), xf, (rk & 0x3) == 0x2));
                    break;
                }
                case kMulRk: {
                    if (!leer_en(d, 0, fila) || !leer_en(d, 2, col) || d.size() < 6)
                        return std::unexpected(danado("celda incompleta"));
                    // The record has 4 bytes of position, then 6 bytes per cell (format and
                    // number), and 2 bytes with the last column. With 18 bytes, (18 - 6) / 6 = 2
                    // cells, at offsets 4 and 10.
                    const std::size_t n = (d.size() - 6) / 6;
                    // The loop stops at the first refused cell, so a column at the limit ends it
                    // before col could wrap around its 16 bits.
                    for (std::size_t k = 0; k < n && hecho; ++k, ++col) {
                        std::uint32_t rk = 0;
                        leer_en(d, 4 + 6 * k, xf);
                        leer_en(d, 6 + 6 * k, rk);
                        hecho = celda(numero(numero_rk(rk), xf, (rk & 0x3) == 0x2));
                    }
                    break;
                }
                case kBoolErr: {
                    std::uint8_t valor = 0, es_error = 0;
                    if (!cabecera() || !leer_en(d, 6, valor) || !leer_en(d, 7, es_error))
                        return std::unexpected(danado("celda incompleta"));
                    // The second byte says how to read the first: as a truth value or as an error
                    // code. A code that error_binario does not know adds no cell.
                    if (!es_error) hecho = celda(CeldaLibro::de_booleano(valor != 0));
                    else if (auto e = error_binario(valor)) hecho = celda(CeldaLibro::de_error(*e));
                    break;
                }
                case kFormula: {
                    std::uint8_t v[8];
                    if (!cabecera() || d.size() < 14) return std::unexpected(danado("fórmula incompleta"));
                    std::memcpy(v, d.data() + 6, 8);
                    // The 8 result bytes are a double unless the last two are 0xFF, a pattern that
                    // marks another kind: the first byte tells which, and the third holds the
                    // truth value or error code.
                    if (v[6] == 0xFF && v[7] == 0xFF) {
                        if (v[0] == 0) {
                            espera_texto = true;
                            fila_formula = fila;
                            col_formula = col;
                        }
                        else if (v[0] == 1) hecho = celda(CeldaLibro::de_booleano(v[2] != 0));
                        else if (v[0] == 2) {
                            if (auto e = error_binario(v[2])) hecho = celda(CeldaLibro::de_error(*e));
                        } else if (v[0] == 3) {
                            // Kind 3 is an empty text and has no STRING record after it, so the
                            // cell is added at once.
                            hecho = celda(CeldaLibro::de_texto(std::string()));
                        }
                    } else {
                        double x = 0;
                        leer_en(d, 6, x);
                        hecho = celda(numero(x, xf, false));
                    }
                    break;
                }
                case kTexto: {
                    // A STRING record that no formula waits for is ignored, since its place would
                    // be unknown.
                    if (!espera_texto) break;
                    std::vector<std::string_view> partes{d};
                    // A long result goes on in continuation records. They are taken here so that
                    // CursorPartes can join them and the main loop resumes after them.
                    for (auto p : lector.continuaciones()) partes.push_back(p);
                    CursorPartes c(std::move(partes));
                    std::uint16_t cch = 0;
                    std::string t;
                    if (!c.valor(cch) || !c.cadena(cch, t)) return std::unexpected(danado("texto de fórmula incompleto"));
                    // The position is put back before calling celda, and the wait ends so that a
                    // second STRING record cannot write over the cell.
                    fila = fila_formula;
                    col = col_formula;
                    espera_texto = false;
                    hecho = celda(CeldaLibro::de_texto(std::move(t)));
                    break;
                }
                default: break;
            }
            if (!hecho) return std::unexpected(hecho.error());
        }
        return acumulador.terminar();
    }

private:
    // The date format is looked at first, so an integer RK with a date style becomes a date and
    // not a whole number. A style beyond the table counts as no date.
    CeldaLibro numero(double v, std::uint16_t xf, bool entero) const {
        if (xf < xf_es_fecha_.size() && xf_es_fecha_[xf]) return CeldaLibro::de_fecha_hora(v, sistema_1904_);
        if (entero) return CeldaLibro::de_entero(static_cast<std::int64_t>(v));
        return CeldaLibro::de_flotante(v);
    }

    std::string flujo_;
    std::vector<std::uint32_t> posiciones_;
    std::vector<std::string> cadenas_;
    std::vector<bool> xf_es_fecha_;
    bool sistema_1904_;
};

}  // namespace

// Reads the global part of the workbook stream up to its EOF: sheet names and offsets, date
// system, formats, styles and shared strings. The cells are left for LectorBiff8. hojas is filled
// along the way, so after an error it may already hold some names.
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xls_biff8(std::string bytes,
                                                                           std::vector<std::string>& hojas) {
    auto archivo = ArchivoCompuesto::abrir(std::move(bytes));
    if (!archivo) return std::unexpected(archivo.error());
    auto flujo = archivo->flujo(u"Workbook");
    if (!flujo) {
        if (flujo.error() != "no_encontrado") return std::unexpected(flujo.error());
        // A "Book" stream without "Workbook" marks the older format. The fixed code kNoEsBiff8
        // lets the caller recognise it; abrir_libro_bytes turns it into a message.
        if (archivo->flujo(u"Book")) return std::unexpected(std::string(kNoEsBiff8));
        return std::unexpected(std::string("el archivo no contiene un libro de Excel"));
    }
    // A view into *flujo, as are all the records below. The string may be moved into the reader
    // only after the last use of d.
    std::string_view d = *flujo;
    LectorRegistros lector(d, 0);
    std::vector<std::uint32_t> posiciones;
    std::vector<std::string> cadenas;
    FormatosDeFecha formatos;
    std::vector<std::uint16_t> xf_formato;
    bool sistema_1904 = false;
    bool primero = true;
    for (;;) {
        auto r = lector.siguiente();
        if (!r) return std::unexpected(r.error());
        if (!*r) break;
        const RegistroBiff& reg = **r;
        if (primero) {
            std::uint16_t version = 0;
            if (reg.tipo != kBof || !leer_en(reg.datos, 0, version)) return std::unexpected(danado("falta el registro BOF"));
            // 0x0500 under the newer stream name is still the older format and gives the same code
            // as a "Book" stream; 0x0600 is the only version read here.
            if (version == 0x0500) return std::unexpected(std::string(kNoEsBiff8));
            if (version != 0x0600) return std::unexpected(std::string("libro xls de versión desconocida"));
            primero = false;
            continue;
        }
        if (reg.tipo == kEof) break;
        std::string_view x = reg.datos;
        switch (reg.tipo) {
            case kHoja: {
                std::uint32_t pos = 0;
                std::uint8_t tipo = 0, cch = 0;
                // The offset takes bytes 0 to 3, the type byte 5 and the name length byte 6. Byte
                // 4, the visibility, is not read, so hidden sheets are listed like the rest.
                if (!leer_en(x, 0, pos) || !leer_en(x, 5, tipo) || !leer_en(x, 6, cch))
                    return std::unexpected(danado("hoja incompleta"));
                CursorPartes c({x.substr(7)});
                std::string nombre;
                if (!c.cadena(cch, nombre)) return std::unexpected(danado("nombre de hoja incompleto"));
                if (tipo != 0) break;  // charts and macro sheets hold no cells
                // Name and offset are added together, after the type test, so an index into hojas
                // is also the index into posiciones_ that leer_hoja receives.
                hojas.push_back(std::move(nombre));
                posiciones.push_back(pos);
                break;
            }
            case kModoFecha: {
                std::uint16_t v = 0;
                leer_en(x, 0, v);
                // Without this record, or with any value but 1, the 1900 system applies.
                sistema_1904 = v == 1;
                break;
            }
            case kFormato: {
                std::uint16_t id = 0, cch = 0;
                if (!leer_en(x, 0, id) || !leer_en(x, 2, cch)) return std::unexpected(danado("formato incompleto"));
                CursorPartes c({x.substr(4)});
                std::string codigo;
                if (!c.cadena(cch, codigo)) return std::unexpected(danado("formato incompleto"));
                formatos.definir(id, codigo);
                break;
            }
            case kXf: {
                std::uint16_t fmt = 0;
                if (!leer_en(x, 2, fmt)) return std::unexpected(danado("estilo incompleto"));
                // Cells name their style by its position among these records, so each one must be
                // added in order, whatever its format.
                xf_formato.push_back(fmt);
                break;
            }
            case kSst: {
                std::vector<std::string_view> partes{x};
                for (auto p : lector.continuaciones()) partes.push_back(p);
                CursorPartes c(std::move(partes));
                std::uint32_t total = 0, unicas = 0;
                // The first count is the uses in the whole workbook and is only stepped over; the
                // second, the distinct strings, bounds the loop.
                if (!c.valor(total) || !c.valor(unicas)) return std::unexpected(danado("tabla de cadenas incompleta"));
                // No memory is reserved from the declared count. A table that ends early between
                // two strings is accepted with those it has, while one cut inside a string is an
                // error.
                for (std::uint32_t i = 0; i < unicas && !c.al_final(); ++i) {
                    std::uint16_t cch = 0;
                    std::string t;
                    if (!c.valor(cch) || !c.cadena(cch, t)) return std::unexpected(danado("tabla de cadenas incompleta"));
                    cadenas.push_back(std::move(t));
                }
                break;
            }
            default: break;
        }
    }
    // Resolved after the loop, when all the formats are known, so the order of the FORMAT and XF
    // records does not matter. Each cell then needs just one lookup by style.
    std::vector<bool> xf_es_fecha;
    xf_es_fecha.reserve(xf_formato.size());
    for (std::uint16_t f : xf_formato)
        xf_es_fecha.push_back(formatos.es_fecha(f));
    // Every offset must fall inside the stream. Otherwise LectorRegistros would take it as a
    // normal end and leer_hoja would give an empty sheet without any error.
    for (std::uint32_t p : posiciones)
        if (p >= d.size()) return std::unexpected(danado("hoja fuera del flujo"));
    return std::make_unique<LectorBiff8>(std::move(*flujo), std::move(posiciones), std::move(cadenas),
                                         std::move(xf_es_fecha), sistema_1904);
}

}  // namespace tabro
