// Combining two tables: appending rows by column name, joining on one key column each,
// and the key index that joins and linked-table lookups share.
#pragma once

#include "tabro_core/celda.hpp"
#include "tabro_core/tabla.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabro {

enum class TipoUnion : std::uint8_t {
    Izquierda,
    Interna,
    Derecha,
    Completa,
    AntiIzquierda,
    SemiIzquierda,
};

inline constexpr TipoUnion kTiposUnion[] = {
    TipoUnion::Izquierda,     TipoUnion::Interna,       TipoUnion::Derecha,
    TipoUnion::Completa,      TipoUnion::AntiIzquierda, TipoUnion::SemiIzquierda,
};

// Variant name as documents and recipes store it ("Izquierda", ...).
std::string_view nombre_variante(TipoUnion tipo);
// The six names in variant order, for the document readers.
std::span<const std::string_view> nombres_variante_tipo_union();
// Reverse of nombre_variante, case-sensitive; false when the name is not a variant.
bool tipo_union_desde_variante(std::string_view nombre, TipoUnion& tipo);

// The one rule by which two cells are the same key: trimmed, lower-cased text; numbers
// by their shortest text (-0 is "0"); booleans "true"/"false". None for an empty cell,
// a blank text or a number that is not finite.
std::optional<std::string> texto_clave(const ValorCelda& valor);
// Same rule writing into a reused buffer; false when the value has no key text.
bool texto_clave_en(const ValorCelda& valor, std::string& destino);

// Key text -> ascending row indexes, built once and read many times: one flat
// open-addressing table over one block of key texts and one block of row indexes.
class MapaClaves {
public:
    std::span<const std::size_t> buscar(std::string_view clave) const;
    std::size_t size() const noexcept { return entradas_.size(); }
    bool empty() const noexcept { return entradas_.empty(); }
    // The i-th key, in order of first appearance in the column, and its rows.
    std::string_view clave(std::size_t i) const noexcept {
        return std::string_view(textos_).substr(entradas_[i].inicio_texto, entradas_[i].largo_texto);
    }
    std::span<const std::size_t> filas(std::size_t i) const noexcept {
        return std::span<const std::size_t>(filas_).subspan(entradas_[i].inicio_filas, entradas_[i].cuenta);
    }

private:
    friend struct ConstructorMapaClaves;
    struct Entrada {
        std::size_t inicio_texto = 0, largo_texto = 0, inicio_filas = 0, cuenta = 0;
    };
    std::string textos_;
    std::vector<Entrada> entradas_;
    std::vector<std::size_t> filas_;
    std::vector<std::uint64_t> ranuras_;  // (high half of the hash << 32) | (entry + 1); 0 is free
    std::size_t mascara_ = 0;
};

struct IndiceClave {
    MapaClaves filas_por_clave;
    std::size_t filas_sin_clave = 0;

    // Ascending row indexes holding the value's key text; empty without a key text.
    std::span<const std::size_t> filas(const ValorCelda& clave) const;
    std::optional<std::size_t> primera_fila(const ValorCelda& clave) const;
    bool contiene(const ValorCelda& clave) const;
    std::size_t contar(const ValorCelda& clave) const;

    // Lookup by a key text already computed with texto_clave.
    std::span<const std::size_t> filas_de_texto(std::string_view texto) const;
};

std::expected<IndiceClave, ErrorTabla> indexar_columna_clave(const TablaDatos& tabla,
                                                             std::size_t columna);

std::expected<TablaDatos, ErrorTabla> anexar_tablas(const TablaDatos& base, const TablaDatos& otra,
                                                    std::string_view nombre);

// Tables appended one after another below a first one, with the result anexar_tablas gives
// pair by pair (each table's columns matched by trimmed header without letter case,
// unmatched ones added at the end), but each row copied once: appending m tables costs
// their rows, not m rebuilds of everything appended so far.
class AnexadorTablas {
public:
    explicit AnexadorTablas(const TablaDatos& base);
    // Fails, changing nothing, when neither the tables so far nor `otra` have columns.
    std::expected<void, ErrorTabla> anexar(const TablaDatos& otra);
    std::size_t columnas() const noexcept { return encabezados_.size(); }
    // The columns there would be once `otra` is appended: its headers match the ones there.
    std::size_t columnas_con(const TablaDatos& otra) const;
    std::size_t filas() const noexcept { return fines_.size(); }
    // Named `nombre` trimmed, or "<first table's name> (Anexada)" when it is blank.
    TablaDatos terminar(std::string_view nombre) &&;

private:
    std::string nombre_base_;
    std::string simbolo_moneda_;
    std::vector<std::string> encabezados_;
    std::vector<TipoColumna> tipos_;
    std::unordered_map<std::string, std::size_t> por_nombre_;
    // Every row's cells one after another; a row ends where the next starts.
    std::vector<ValorCelda> celdas_;
    std::vector<std::size_t> fines_;
};

struct OpcionesUnion {
    std::vector<std::size_t> columnas_derecha;  // empty: every right column
    std::string prefijo_derecha;                // blank: "Der_"
    std::string nombre_resultado;               // blank: "<izquierda> + <derecha>"
    std::size_t columna_izquierda = 0;
    std::size_t columna_derecha = 0;
    bool solo_primera_coincidencia = false;
    bool incluir_clave_derecha = false;
    TipoUnion tipo_union = TipoUnion::Izquierda;
};

struct ResultadoUnion {
    TablaDatos tabla;
    std::size_t filas_izquierda = 0;
    std::size_t filas_derecha = 0;
    std::size_t filas_resultado = 0;
    std::size_t emparejadas = 0;
    std::size_t solo_izquierda = 0;
    std::size_t solo_derecha = 0;
    std::size_t claves_vacias_izquierda = 0;
    std::size_t claves_vacias_derecha = 0;
    std::size_t columnas_resultado = 0;
};

// The left table's live formulas come along: its column formulas stay on their columns and
// each cell formula goes with its row, to every result row made from that row (none to the
// rows made from the right table alone). The right table's formulas are not brought.
std::expected<ResultadoUnion, ErrorTabla> unir_tablas(const TablaDatos& izquierda,
                                                      const TablaDatos& derecha,
                                                      const OpcionesUnion& opciones);

std::expected<std::vector<std::size_t>, ErrorTabla> columnas_derecha_a_traer(
    const TablaDatos& derecha, const OpcionesUnion& opciones);

struct EncabezadosUnion {
    std::vector<std::string> encabezados;
    std::vector<TipoColumna> tipos;
};

// Left headers, then the brought right headers; a name that collides (case-insensitive)
// gets the prefix, then "_2", "_3", ... until it is free.
EncabezadosUnion encabezados_union(const TablaDatos& izquierda, const TablaDatos& derecha,
                                   std::span<const std::size_t> traidas, std::string_view prefijo);

// One result row: n_izquierda left cells, then the brought right cells; a missing side
// (nullopt) gives empty cells.
Fila fila_unida(std::optional<VistaFila> fila_izquierda, std::size_t n_izquierda,
                std::optional<VistaFila> fila_derecha, std::span<const std::size_t> traidas);

}  // namespace tabro
