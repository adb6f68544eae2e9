// Flat records into a table, one record at a time: the shared last step of the JSON, JSON
// Lines and XML readers. A record is handed over as its fields in the order they were
// found; the builder orders them by name (a later field of the same name replaces an
// earlier one), gives each name its column on first appearance and keeps the row, so the
// records never exist all at once as maps.
#pragma once

#include "velto_ferzo_core/conversor.hpp"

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
    // Takes the fields (the list is left empty, its room kept for the next record).
    void agregar(std::vector<CampoPlano>& campos);
    std::size_t registros() const noexcept { return fines_.size(); }
    std::expected<TablaDatos, std::string> terminar(std::string nombre) &&;

private:
    std::vector<std::string> columnas_;
    std::unordered_map<std::string, std::size_t> indice_;
    // The names of the last record and their columns: records of one shape skip the lookups.
    std::vector<std::string> previos_;
    std::vector<std::size_t> columnas_previas_;
    // Each row as wide as the columns were when it came, one after another.
    std::vector<ValorCelda> celdas_;
    std::vector<std::size_t> fines_;
};

// The record's fields in byte order of their names, the last of equal names kept.
void ordenar_campos(std::vector<CampoPlano>& campos);

}  // namespace ferzo::detalle
