// The xlsb reader: the binary records of workbook.bin, sharedStrings.bin, styles.bin and
// the worksheets, by their published layout. Every read is bounds-checked: a record that
// ends early makes the book unreadable, never a read past its end.
#include "libro_interno.hpp"

#include "tabro_core/decodificacion.hpp"

#include <cstring>

namespace tabro {

namespace {

// These are the type numbers that recorrer_registros hands to its callbacks. leer_hoja relies on
// the plain cell records filling 1 to 11 without a gap, because it filters with a comparison
// against kFormulaError.
enum RegistroXlsb : std::uint32_t {
    kFilaEncabezado = 0,    // BrtRowHdr
    kCeldaBlanca = 1,
    kCeldaRk = 2,
    kCeldaError = 3,
    kCeldaBool = 4,
    kCeldaReal = 5,
    kCeldaTexto = 6,
    kCeldaIsst = 7,
    kFormulaTexto = 8,
    kFormulaNumero = 9,
    kFormulaBool = 10,
    kFormulaError = 11,
    kElementoSst = 19,
    kFormatoNumero = 44,
    kEstiloXf = 47,
    kCeldaTextoRico = 62,
    kPropiedadesLibro = 153,
    kHojaLibro = 156,
    kInicioXfsCelda = 617,
    kFinXfsCelda = 618,
};

constexpr std::string_view kTextoDanado = "libro xlsb dañado: registro incompleto";

// A little-endian cursor over one record's payload.
class Cursor {
public:
    // The cursor only borrows the payload, so the bytes of the part must outlive it.
    explicit Cursor(std::string_view datos) : d_(datos) {}
    bool u8(std::uint8_t& v) { return leer(&v, 1); }
    bool u16(std::uint16_t& v) { return leer(&v, 2); }
    bool u32(std::uint32_t& v) { return leer(&v, 4); }
    bool f64(double& v) { return leer(&v, 8); }
    bool saltar(std::size_t n) {
        if (d_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    // XLWideString: a count of UTF-16 units and the units.
    bool texto(std::string& v) {
        std::uint32_t n = 0;
        if (!u32(n)) return false;
        // The count is compared with half of what is left instead of being doubled first, so a
        // huge count cannot overflow. With 11 bytes left, 5 units pass and 6 are refused.
        if (n > (d_.size() - pos_) / 2) return false;
        v = decodificar_utf16(d_.substr(pos_, std::size_t{n} * 2), false);
        pos_ += std::size_t{n} * 2;
        return true;
    }
    // XLNullableWideString: 0xFFFFFFFF is the absent string.
    bool texto_opcional(std::string& v) {
        std::uint32_t n = 0;
        // The count is read once to look for the absent mark. For any other value the position
        // goes back, since texto reads the count again itself. An absent string and a present
        // empty one both leave v empty.
        std::size_t antes = pos_;
        if (!u32(n)) return false;
        if (n == 0xFFFFFFFFu) {
            v.clear();
            return true;
        }
        pos_ = antes;
        return texto(v);
    }

private:
    // Copies n raw bytes and then advances. On failure neither the target nor the position
    // changes. memcpy is used because fields in a payload have no alignment, and the bytes are
    // reversed on a big-endian machine.
    bool leer(void* destino, std::size_t n) {
        if (d_.size() - pos_ < n) return false;
        std::memcpy(destino, d_.data() + pos_, n);
        if constexpr (std::endian::native == std::endian::big) {
            auto* b = static_cast<unsigned char*>(destino);
            for (std::size_t i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
        }
        pos_ += n;
        return true;
    }
    std::string_view d_;
    // Never greater than d_.size(), because each advance is checked first. The subtractions
    // d_.size() - pos_ depend on this: they are unsigned and would wrap.
    std::size_t pos_ = 0;
};

// Walks the records of a part: fn(type, payload) returns false to stop.
template <class F>
std::expected<void, std::string> recorrer_registros(std::string_view datos, F&& fn) {
    std::size_t i = 0;
    // Reads seven bits per byte, lowest group first, while the high bit says that another byte
    // follows. The bytes 9C 01 give 28 + (1 << 7) = 156, which is kHojaLibro. It returns false
    // only when the data runs out.
    auto varint = [&](int max_bytes, std::uint32_t& v) {
        v = 0;
        for (int k = 0; k < max_bytes; ++k) {
            if (i >= datos.size()) return false;
            auto b = static_cast<unsigned char>(datos[i++]);
            v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * k);
            if (!(b & 0x80)) return true;
        }
        // The last allowed byte ends the number even if its high bit is set, so a type holds at
        // most 14 bits and a length at most 28.
        return true;
    };
    while (i < datos.size()) {
        std::uint32_t tipo = 0, largo = 0;
        // The type must be read before the length, as both move i. By the last test i stands at
        // the payload and is at most datos.size(), so the subtraction cannot wrap.
        if (!varint(2, tipo) || !varint(4, largo) || largo > datos.size() - i)
            return std::unexpected(std::string(kTextoDanado));
        std::string_view carga = datos.substr(i, largo);
        // The position moves past the whole payload before the callback runs, so a callback may
        // leave trailing fields unread without upsetting the next record.
        i += largo;
        auto r = fn(tipo, carga);
        // An error from the callback ends the walk and is passed on as it is, while a plain false
        // ends it as a success.
        if (!r) return std::unexpected(r.error());
        if (!*r) break;
    }
    return {};
}

using ResultadoRegistro = std::expected<bool, std::string>;
ResultadoRegistro registro_danado() { return std::unexpected(std::string(kTextoDanado)); }

// Sheets are decoded against two tables: cadenas_, filled by leer_cadenas, and xf_es_fecha_,
// filled by leer_estilos. Cells refer to both by position, so each table must keep one entry per
// record, in file order.
class LectorXlsb final : public LectorPaquete {
public:
    LectorXlsb(std::unique_ptr<PaqueteZip> zip, PartesLibro partes, bool sistema_1904)
        : LectorPaquete(std::move(zip), std::move(partes), sistema_1904) {}

    std::expected<RangoHoja, std::string> leer_hoja(std::size_t indice) override {
        auto datos = leer_parte_hoja(indice);
        if (!datos) return std::unexpected(datos.error());
        AcumuladorRango acumulador;
        // Cell records carry no row of their own. They belong to the last row header seen, so this
        // value has to survive from one record to the next.
        std::uint32_t fila = 0;
        auto r = recorrer_registros(*datos, [&](std::uint32_t tipo, std::string_view carga) -> ResultadoRegistro {
            Cursor c(carga);
            if (tipo == kFilaEncabezado) {
                if (!c.u32(fila)) return registro_danado();
                if (fila >= kFilasMaximas) return std::unexpected(std::string("número de fila no válido"));
                return true;
            }
            // Other record types are skipped before any field is read, because their payloads do
            // not start with a column and a style and could be too short for them.
            if (tipo > kFormulaError && tipo != kCeldaTextoRico) return true;
            std::uint32_t columna = 0, estilo = 0;
            if (!c.u32(columna) || !c.u32(estilo)) return registro_danado();
            if (columna >= kColumnasMaximas)
                return std::unexpected(std::string("la hoja tiene más columnas de las permitidas"));
            // The style index takes the low 24 bits, and the top byte holds other flags. Without
            // the mask 0x01000005 would miss entry 5 of xf_es_fecha_ and a date would come out as
            // a number.
            estilo &= 0xFFFFFF;
            CeldaLibro celda;
            switch (tipo) {
                // A blank cell adds nothing to the range, though its column has already been
                // checked against the limit.
                case kCeldaBlanca: return true;
                case kCeldaRk: {
                    std::uint32_t rk = 0;
                    if (!c.u32(rk)) return registro_danado();
                    // Bit 1 marks an integer and bit 0 a division by 100, so the value is whole
                    // for certain only when the two bits are exactly 2. 1002 is the integer 250,
                    // while 1003 is 2.5 and must stay a float.
                    celda = numero(numero_rk(rk), estilo, (rk & 0x3) == 0x2);
                    break;
                }
                case kCeldaReal:
                // A formula record keeps its last computed result where a plain cell keeps its
                // value, so both share one branch. The formula itself comes later in the payload
                // and is left unread.
                case kFormulaNumero: {
                    double v = 0;
                    if (!c.f64(v)) return registro_danado();
                    celda = numero(v, estilo, false);
                    break;
                }
                case kCeldaError:
                case kFormulaError: {
                    std::uint8_t e = 0;
                    if (!c.u8(e)) return registro_danado();
                    // An unknown error code is not a failure: the cell stays as it was
                    // default-constructed and is still added.
                    if (auto k = error_binario(e)) celda = CeldaLibro::de_error(*k);
                    break;
                }
                case kCeldaBool:
                case kFormulaBool: {
                    std::uint8_t b = 0;
                    if (!c.u8(b)) return registro_danado();
                    celda = CeldaLibro::de_booleano(b != 0);
                    break;
                }
                case kCeldaTexto:
                case kFormulaTexto: {
                    std::string t;
                    if (!c.texto(t)) return registro_danado();
                    celda = CeldaLibro::de_texto(std::move(t));
                    break;
                }
                case kCeldaTextoRico: {
                    std::uint8_t banderas = 0;
                    std::string t;
                    // The flags are read just to reach the text. Formatting runs that may follow
                    // are ignored.
                    if (!c.u8(banderas) || !c.texto(t)) return registro_danado();
                    celda = CeldaLibro::de_texto(std::move(t));
                    break;
                }
                case kCeldaIsst: {
                    std::uint32_t i = 0;
                    if (!c.u32(i)) return registro_danado();
                    // An index past the table leaves the default-constructed cell and does not
                    // reject the sheet.
                    if (i < cadenas_.size()) celda = CeldaLibro::de_texto(cadenas_[i]);
                    break;
                }
                default: return true;
            }
            if (!acumulador.agregar(fila, columna, std::move(celda))) return std::unexpected(acumulador.error());
            return true;
        });
        if (!r) return std::unexpected(r.error());
        return acumulador.terminar();
    }

private:
    // The date test comes first, so a whole number with a date style, such as 45292, becomes a
    // date and not an integer. A style index outside the table counts as not a date.
    CeldaLibro numero(double v, std::uint32_t estilo, bool entero) const {
        if (estilo < xf_es_fecha_.size() && xf_es_fecha_[estilo]) return CeldaLibro::de_fecha_hora(v, sistema_1904_);
        if (entero) return CeldaLibro::de_entero(static_cast<std::int64_t>(v));
        return CeldaLibro::de_flotante(v);
    }

    std::expected<void, std::string> leer_cadenas(const std::string& ruta) override {
        auto datos = zip_->leer(ruta);
        if (!datos) return std::unexpected(datos.error());
        return recorrer_registros(*datos, [&](std::uint32_t tipo, std::string_view carga) -> ResultadoRegistro {
            if (tipo != kElementoSst) return true;
            Cursor c(carga);
            std::uint8_t banderas = 0;
            std::string t;
            // A damaged item stops the reading instead of being skipped, since a skipped one would
            // shift the index of all the strings after it.
            if (!c.u8(banderas) || !c.texto(t)) return registro_danado();
            cadenas_.push_back(std::move(t));
            return true;
        });
    }

    std::expected<void, std::string> leer_estilos(const std::string& ruta) override {
        auto datos = zip_->leer(ruta);
        if (!datos) return std::unexpected(datos.error());
        FormatosDeFecha propios;
        // Xf records also occur outside the cell section, for named styles. Counting those would
        // shift the positions that the cells' style indexes point to.
        bool en_xfs = false;
        return recorrer_registros(*datos, [&](std::uint32_t tipo, std::string_view carga) -> ResultadoRegistro {
            Cursor c(carga);
            if (tipo == kFormatoNumero) {
                std::uint16_t id = 0;
                std::string codigo;
                if (!c.u16(id) || !c.texto(codigo)) return registro_danado();
                // Custom formats must be known before the xf records that use them, because
                // es_fecha is asked as soon as an xf is read.
                propios.definir(id, codigo);
            } else if (tipo == kInicioXfsCelda) {
                en_xfs = true;
            } else if (tipo == kFinXfsCelda) {
                en_xfs = false;
            } else if (tipo == kEstiloXf && en_xfs) {
                // The parent is read just to step over its two bytes to the number format.
                std::uint16_t padre = 0, formato = 0;
                if (!c.u16(padre) || !c.u16(formato)) return registro_danado();
                xf_es_fecha_.push_back(propios.es_fecha(formato));
            }
            return true;
        });
    }
};

}  // namespace

// Takes ownership of the package. Names are appended to hojas only after the whole workbook part
// has been walked, so a failed read leaves the caller's list as it was.
std::expected<std::unique_ptr<Libro::Lector>, std::string> abrir_xlsb(std::unique_ptr<PaqueteZip> zip,
                                                                      std::vector<std::string>& hojas) {
    auto datos = zip->leer("xl/workbook.bin");
    if (!datos) return std::unexpected(datos.error());
    bool sistema_1904 = false;
    std::vector<std::string> nombres, ids;  // each sheet's name and relationship id
    auto r = recorrer_registros(*datos, [&](std::uint32_t tipo, std::string_view carga) -> ResultadoRegistro {
        Cursor c(carga);
        if (tipo == kPropiedadesLibro) {
            std::uint32_t banderas = 0;
            if (!c.u32(banderas)) return registro_danado();
            sistema_1904 = banderas & 0x1;
        } else if (tipo == kHojaLibro) {
            std::uint32_t estado = 0, id_pestana = 0;
            std::string rel, nombre;
            // The fields are read in their stored order, and the state and tab id only to get past
            // them. An absent relationship id becomes an empty entry, which keeps ids in step with
            // nombres.
            if (!c.u32(estado) || !c.u32(id_pestana) || !c.texto_opcional(rel) || !c.texto(nombre)) return registro_danado();
            nombres.push_back(std::move(nombre));
            ids.push_back(std::move(rel));
        }
        return true;
    });
    if (!r) return std::unexpected(r.error());
    hojas.insert(hojas.end(), std::make_move_iterator(nombres.begin()), std::make_move_iterator(nombres.end()));
    // The parts are located while zip is still held here, since the next line gives it away to the
    // reader.
    auto partes = ubicar_partes(*zip, "xl/_rels/workbook.bin.rels", ids, "xl/sharedStrings.bin", "xl/styles.bin");
    return std::make_unique<LectorXlsb>(std::move(zip), std::move(partes), sistema_1904);
}

}  // namespace tabro
