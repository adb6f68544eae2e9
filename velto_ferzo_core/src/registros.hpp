// Flat records into a table, one record at a time: the shared last step of the JSON, JSON
// Lines and XML readers. A record is handed over as its fields in the order they were
// found; the builder orders them by name (a later field of the same name replaces an
// earlier one) and gives each name its column on first appearance. Records become the
// table's rows a block at a time, as they come: a block of records that fill most of the
// columns known then becomes rows of that width at once; one that leaves most of them empty
// keeps only the cells it has until the table is built, so a table mostly of padding is
// refused having held no more than its records.
#pragma once

#include "velto_ferzo_core/conversor.hpp"

#include "tabro_core/tabla.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferzo::detalle {

struct CampoPlano {
    std::string nombre;
    ValorCelda valor;
};

inline constexpr std::string_view kSinRegistros = "No se encontraron registros tabulares en los datos.";
inline constexpr std::string_view kSinCampos = "Los registros no contienen campos o columnas.";

class ConstructorRegistros {
public:
    // Within the memory the system has now, or the one given.
    ConstructorRegistros();
    explicit ConstructorRegistros(std::size_t memoria) : memoria_(memoria) {}
    // Takes the fields (the list is left empty, its room kept for the next record). Once
    // what is held and the table it will make no longer fit in the memory there was when the
    // builder started, further records are dropped and terminar says why: readers stop
    // reading then (agotado).
    void agregar(std::vector<CampoPlano>& campos);
    bool agotado() const noexcept { return motivo_.has_value(); }
    // `bytes_origen` is the size of what the records were read from: a table far larger than
    // its source (records that each bring new columns) is refused with the table core's
    // reason, before its rows are padded.
    std::expected<TablaDatos, std::string> terminar(std::string nombre, std::size_t bytes_origen) &&;

private:
    // A block of records, as rows of `filas.celdas` (every row as wide as the columns were
    // when it closed) or, when most of those cells would be empty, as the records' own cells
    // with their columns, each record ending where the next starts.
    struct Bloque {
        tabro::Filas::CeldasBloque filas;
        std::vector<ValorCelda> celdas;
        std::vector<std::uint32_t> columnas;
        std::vector<std::size_t> fines;
    };
    // The open block's records into a Bloque.
    void cerrar_bloque();

    std::vector<std::string> columnas_;
    std::unordered_map<std::string, std::size_t> indice_;
    // The names of the last record and their columns: records of one shape skip the lookups.
    std::vector<std::string> previos_;
    std::vector<std::size_t> columnas_previas_;
    // The open block's records, as a Bloque keeps them when they stay records.
    std::vector<ValorCelda> celdas_;
    std::vector<std::uint32_t> columnas_celdas_;
    std::vector<std::size_t> fines_;
    std::vector<Bloque> bloques_;
    std::size_t filas_ = 0;
    std::size_t presentes_ = 0;
    std::size_t bytes_texto_ = 0;
    std::size_t bytes_registros_ = 0;  // of the blocks kept as records
    std::size_t memoria_;
    std::optional<std::string> motivo_;
};

// The reason a table of `filas` rows by `columnas` columns, of which the source holds at
// most `celdas_presentes`, is not built, or none.
std::optional<std::string> demasiado_grande(std::size_t filas, std::size_t columnas, std::size_t celdas_presentes,
                                            std::size_t bytes_texto, std::size_t bytes_origen);
// The same within `memoria` bytes instead of what the system has.
std::optional<std::string> demasiado_grande(std::size_t filas, std::size_t columnas, std::size_t celdas_presentes,
                                            std::size_t bytes_texto, std::size_t bytes_origen, std::size_t memoria);

// The record's fields in byte order of their names, the last of equal names kept.
void ordenar_campos(std::vector<CampoPlano>& campos);

}  // namespace ferzo::detalle
