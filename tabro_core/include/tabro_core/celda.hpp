// One cell of a table (ValorCelda) and the declared type of a column (TipoColumna),
// with the rules that turn typed text into a cell and a cell into the text it shows.
//
// A cell is 8 bytes: texts of up to 6 bytes live inside the cell, longer texts elsewhere,
// shared between the cell's copies. Tables of a million rows depend on this size.
#pragma once

#include "tabro_core/numeros.hpp"

#include <atomic>
#include <bit>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tabro {

enum class TipoColumna : std::uint8_t {
    Automatico,
    Texto,
    Numero,
    Moneda,
    Porcentaje,
    Fecha,
    Booleano,
};

// Longest text a formula or SQL text operation builds. Nested repetitions, substitutions
// and concatenations grow multiplicatively; past this the operation fails instead of
// exhausting memory.
inline constexpr std::size_t kLargoMaximoTexto = std::size_t{64} << 20;

inline constexpr TipoColumna kTiposColumna[] = {
    TipoColumna::Automatico, TipoColumna::Texto,      TipoColumna::Numero,  TipoColumna::Moneda,
    TipoColumna::Porcentaje, TipoColumna::Fecha,      TipoColumna::Booleano,
};

// "Automático", "Número", ... as the user sees them.
std::string_view nombre_visible(TipoColumna tipo);
// Variant name as documents store it ("Automatico", "Numero", ...).
std::string_view nombre_variante(TipoColumna tipo);
// Reverse of nombre_variante; false when the name is not a variant.
bool tipo_columna_desde_variante(std::string_view nombre, TipoColumna& tipo);

class TextosEnLote;

namespace detalle {
// A text longer than a cell holds, on the heap: shared by every copy of its cell (texts never
// change in place) and freed with the last.
struct TextoCompartido {
    std::atomic<std::uint32_t> usos;
    std::uint32_t largo;
    // The text's bytes follow.
};
}  // namespace detalle

// One 64-bit word. A number is its own bits. Every other value lies among the negative quiet
// NaNs (top 13 bits set), which no number takes, and a NaN is kept as one of two NaNs. The
// word is stored with those 13 bits flipped, so a stored word below 2^51 is no number, and
// then bits 48-50 tell the kind:
//   0: an empty cell (0: zeroed memory holds empty cells), the negative NaN (1), false (2),
//      true (3), or else the address of a longer text (bit 47 set for a text of a batch,
//      see tabro_core/textos_en_lote.hpp);
//   1-7: a text of 0-6 bytes held in bits 0-47, which are the cell's first bytes.
class ValorCelda {
public:
    enum class Tipo : std::uint8_t { Vacia, Numero, Texto, Booleano };

    ValorCelda() noexcept : b_(kVacia) {}
    ~ValorCelda() {
        if (es_largo()) soltar(b_);
    }
    ValorCelda(const ValorCelda& otro) : b_(otro.es_largo() ? compartir(otro.b_) : otro.b_) {}
    ValorCelda(ValorCelda&& otro) noexcept : b_(std::exchange(otro.b_, kVacia)) {}
    ValorCelda& operator=(const ValorCelda& otro) {
        const std::uint64_t nuevo = otro.es_largo() ? compartir(otro.b_) : otro.b_;
        if (es_largo()) soltar(b_);
        b_ = nuevo;
        return *this;
    }
    ValorCelda& operator=(ValorCelda&& otro) noexcept {
        if (this != &otro) {
            if (es_largo()) soltar(b_);
            b_ = std::exchange(otro.b_, kVacia);
        }
        return *this;
    }

    static ValorCelda vacia() noexcept { return {}; }
    static ValorCelda numero(double n) noexcept {
        if (n != n) return ValorCelda(std::signbit(n) ? kMenosNaN : kMasNaN ^ kVolteo);
        return ValorCelda(std::bit_cast<std::uint64_t>(n) ^ kVolteo);
    }
    static ValorCelda texto(std::string_view t);
    // The parts one after another, as texto() of their concatenation: a long text is built
    // once in its own block, with no copy of it on the way.
    static ValorCelda texto_unido(std::span<const std::string_view> partes);
    static ValorCelda booleano(bool b) noexcept { return ValorCelda(b ? kBitsVerdadero : kBitsFalso); }

    Tipo tipo() const noexcept {
        if (es_numero()) return Tipo::Numero;
        if (b_ >= kPrimerLargo) return Tipo::Texto;
        return b_ == kVacia ? Tipo::Vacia : Tipo::Booleano;
    }
    bool es_vacia() const noexcept { return b_ == kVacia; }
    bool es_numero() const noexcept { return b_ >= kPrimerNumero || b_ == kMenosNaN; }
    bool es_texto() const noexcept { return b_ - kPrimerLargo < kPrimerNumero - kPrimerLargo; }
    bool es_booleano() const noexcept { return (b_ | 1) == kBitsVerdadero; }

    // Payload accessors; each is only meaningful for its own variant.
    double como_numero() const noexcept { return std::bit_cast<double>(b_ ^ kVolteo); }
    bool como_booleano() const noexcept { return b_ == kBitsVerdadero; }
    std::string_view como_texto() const noexcept { return texto_de_palabra(b_); }

    // Plain text: what formulas, filters and conversions work on.
    std::string a_texto() const;
    // Display text without a column type.
    std::string texto_mostrado() const;
    // Row-filter containment; the needle is already trimmed and lower-cased.
    bool contiene_texto(std::string_view aguja) const;
    // Sort order between two cells: numbers first by IEEE totalOrder, then every other cell
    // by its trimmed lower-cased text ("verdadero"/"falso" for truth values) and then its
    // own bytes. A strict weak order for any mix of cells, NaN included.
    std::weak_ordering comparar_para_ordenar(const ValorCelda& otro) const;

    // Same variant and equal payload; numbers by IEEE equality.
    friend bool operator==(const ValorCelda& a, const ValorCelda& b) noexcept;

    // Duplicate-row key: -0 is 0 and every NaN the same NaN.
    bool misma_clave(const ValorCelda& otro) const noexcept;
    std::size_t hash_clave() const noexcept;

    // Longest text kept inside the cell itself.
    static constexpr std::size_t kTextoEnCelda = 6;

    // The stored word, for grouping cells in bulk: two cells hold the same value (same kind
    // and payload, numbers by their bits) exactly when their words are equal, or when both
    // hold longer texts (es_texto_largo) of the same bytes.
    std::uint64_t palabra() const noexcept { return b_; }
    bool es_texto_largo() const noexcept { return es_largo(); }
    // The cell a word stands for when the word holds its value itself: any word but a longer
    // text's, which only its own cell holds (an empty cell for such a word).
    static ValorCelda de_palabra_propia(std::uint64_t palabra) noexcept {
        return palabra_de_texto_largo(palabra) ? ValorCelda() : ValorCelda(palabra);
    }
    // Whether a word is a number's, the negative NaN apart; and that number.
    static bool palabra_de_numero(std::uint64_t palabra) noexcept { return palabra >= kPrimerNumero; }
    static double numero_de_palabra(std::uint64_t palabra) noexcept { return std::bit_cast<double>(palabra ^ kVolteo); }
    static bool palabra_de_texto_largo(std::uint64_t palabra) noexcept {
        return palabra - kPrimerLargo < kPrimerCorto - kPrimerLargo;
    }
    // Where a longer text's word points (its length, then its bytes), to ask for it ahead.
    static const void* memoria_de_texto_largo(std::uint64_t palabra) noexcept {
        return reinterpret_cast<const void*>(palabra & kDireccion);
    }
    // The text of a word of a text cell, read where the word is stored (a short text lies in
    // the word itself), while the cell it came from lives.
    static std::string_view texto_de_palabra(const std::uint64_t& palabra) noexcept {
        if (const std::uint64_t clase = palabra >> 48; clase - 1 < 7)
            return {reinterpret_cast<const char*>(&palabra), static_cast<std::size_t>(clase - 1)};
        if (!palabra_de_texto_largo(palabra)) return {};
        const char* p = reinterpret_cast<const char*>(palabra & kDireccion);
        if ((palabra & kDeLote) != 0) return {p + 1, static_cast<unsigned char>(*p)};
        return {p + sizeof(detalle::TextoCompartido), reinterpret_cast<const detalle::TextoCompartido*>(p)->largo};
    }

private:
    friend class TextosEnLote;

    // The bits a stored word has flipped: the top 13, which every value but a number has set.
    static constexpr std::uint64_t kVolteo = 0xFFF8'0000'0000'0000;
    static constexpr std::uint64_t kMasNaN = 0x7FF8'0000'0000'0000;  // as a double, before flipping
    // Stored words.
    static constexpr std::uint64_t kVacia = 0;
    static constexpr std::uint64_t kMenosNaN = 1;
    static constexpr std::uint64_t kBitsFalso = 2;
    static constexpr std::uint64_t kBitsVerdadero = 3;
    static constexpr std::uint64_t kPrimerLargo = 4;
    static constexpr std::uint64_t kPrimerCorto = std::uint64_t{1} << 48;
    static constexpr std::uint64_t kPrimerNumero = std::uint64_t{1} << 51;
    static constexpr std::uint64_t kDeLote = std::uint64_t{1} << 47;
    static constexpr std::uint64_t kDireccion = kDeLote - 1;

    explicit ValorCelda(std::uint64_t b) noexcept : b_(b) {}
    bool es_largo() const noexcept { return b_ - kPrimerLargo < kPrimerCorto - kPrimerLargo; }
    // Another holder of the longer text of `b`: its bits (a copy of its own once the count
    // would overflow).
    static std::uint64_t compartir(std::uint64_t b);
    static void soltar(std::uint64_t b) noexcept;

    std::uint64_t b_;
};

static_assert(sizeof(ValorCelda) == 8);
static_assert(std::endian::native == std::endian::little, "short texts are the cell's first bytes");

// Typed input to a cell by the column's type.
ValorCelda parsear_valor_celda(std::string_view texto, TipoColumna tipo);
// The Automatico rule: a number, or else the trimmed text.
ValorCelda parsear_numero_o_texto(std::string_view texto);
// The number the rule above makes of an already trimmed text; nothing when it stays a text.
std::optional<double> numero_de_texto(std::string_view recortado);
// Display text by column type, for grids, reports and exports.
std::string formatear_celda_para_mostrar(const ValorCelda& celda, TipoColumna tipo,
                                         std::string_view simbolo_moneda);
// The same, but a number outside money and percentage columns shows every decimal it has
// up to 15 significant digits (numero_visible) instead of two: query results and the
// profile's frequent values, where 123.504 must not read 123.50.
std::string formatear_celda_visible(const ValorCelda& celda, TipoColumna tipo, std::string_view simbolo_moneda);

struct HashClaveCelda {
    std::size_t operator()(const ValorCelda& v) const noexcept { return v.hash_clave(); }
};

}  // namespace tabro
