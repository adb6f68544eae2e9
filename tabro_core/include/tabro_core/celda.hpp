// One cell of a table (ValorCelda) and the declared type of a column (TipoColumna),
// with the rules that turn typed text into a cell and a cell into the text it shows.
//
// A cell is 16 bytes: texts of up to 14 bytes live inside the cell, longer texts in one
// heap block the cell owns. Tables of a million rows depend on this size.
#pragma once

#include "tabro_core/numeros.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

class ValorCelda {
public:
    enum class Tipo : std::uint8_t { Vacia, Numero, Texto, Booleano };

    ValorCelda() noexcept { vaciar_bytes(); }
    ~ValorCelda() {
        if (etiqueta() == kTextoLargo) liberar();
    }
    ValorCelda(const ValorCelda& otro) {
        if (otro.etiqueta() == kTextoLargo) {
            copiar_de(otro);
        } else {
            copiar_bytes(otro);
        }
    }
    ValorCelda(ValorCelda&& otro) noexcept {
        copiar_bytes(otro);
        otro.vaciar_bytes();
    }
    ValorCelda& operator=(const ValorCelda& otro) {
        if (this != &otro) {
            if (etiqueta() == kTextoLargo) liberar();
            if (otro.etiqueta() == kTextoLargo) {
                copiar_de(otro);
            } else {
                copiar_bytes(otro);
            }
        }
        return *this;
    }
    ValorCelda& operator=(ValorCelda&& otro) noexcept {
        if (this != &otro) {
            if (etiqueta() == kTextoLargo) liberar();
            copiar_bytes(otro);
            otro.vaciar_bytes();
        }
        return *this;
    }

    static ValorCelda vacia() noexcept { return {}; }
    static ValorCelda numero(double n) noexcept {
        ValorCelda v;
        v.d_.numero = n;
        v.d_.bytes[15] = kNumero;
        return v;
    }
    static ValorCelda texto(std::string_view t);
    static ValorCelda booleano(bool b) noexcept {
        ValorCelda v;
        v.d_.bytes[0] = b ? 1 : 0;
        v.d_.bytes[15] = kBooleano;
        return v;
    }

    Tipo tipo() const noexcept {
        switch (etiqueta()) {
            case kNumero: return Tipo::Numero;
            case kBooleano: return Tipo::Booleano;
            case kTextoCorto:
            case kTextoLargo: return Tipo::Texto;
            default: return Tipo::Vacia;
        }
    }
    bool es_vacia() const noexcept { return etiqueta() == kVacia; }
    bool es_numero() const noexcept { return etiqueta() == kNumero; }
    bool es_texto() const noexcept { return etiqueta() == kTextoCorto || etiqueta() == kTextoLargo; }
    bool es_booleano() const noexcept { return etiqueta() == kBooleano; }

    // Payload accessors; each is only meaningful for its own variant.
    double como_numero() const noexcept { return d_.numero; }
    bool como_booleano() const noexcept { return d_.bytes[0] != 0; }
    std::string_view como_texto() const noexcept {
        if (etiqueta() == kTextoCorto) return {d_.bytes, static_cast<std::size_t>(d_.bytes[14])};
        if (etiqueta() == kTextoLargo) return {d_.largo.ptr, d_.largo.len};
        return {};
    }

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

private:
    static constexpr std::uint8_t kVacia = 0;
    static constexpr std::uint8_t kNumero = 1;
    static constexpr std::uint8_t kTextoCorto = 2;
    static constexpr std::uint8_t kTextoLargo = 3;
    static constexpr std::uint8_t kBooleano = 4;
    static constexpr std::size_t kMaxCorto = 14;

    union Datos {
        double numero;
        struct {
            char* ptr;
            std::uint32_t len;
        } largo;
        char bytes[16];
    };

    std::uint8_t etiqueta() const noexcept { return static_cast<std::uint8_t>(d_.bytes[15]); }
    void vaciar_bytes() noexcept {
        for (char& b : d_.bytes) b = 0;
    }
    void copiar_bytes(const ValorCelda& otro) noexcept { d_ = otro.d_; }
    void copiar_de(const ValorCelda& otro);
    void liberar() noexcept;

    Datos d_;
};

static_assert(sizeof(ValorCelda) == 16);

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
