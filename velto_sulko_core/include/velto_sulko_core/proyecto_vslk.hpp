// The SQL workspace (ProyectoVslk): its tables, console script, saved queries and JSON
// draft, and its document form (.vslk), read strictly and written with a fixed layout.
#pragma once

#include "tabro_core/tabla.hpp"
#include "velto_sulko_core/sql_motor.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tabro::json {
class Escritor;
class Lector;
}  // namespace tabro::json

namespace sulko {

using tabro::ErrorTabla;

struct ConsultaGuardada {
    std::string nombre;
    std::string sql;
    std::string descripcion;

    friend bool operator==(const ConsultaGuardada&, const ConsultaGuardada&) = default;
};

struct ProyectoVslk {
    static constexpr std::uint32_t kVersionSoportada = 1;

    std::uint32_t version = kVersionSoportada;
    std::string nombre;
    MapaTablas tablas;
    std::string script_sql;
    std::vector<ConsultaGuardada> consultas_guardadas;
    std::string borrador_json;

    // The blank workspace the workbench starts with.
    static ProyectoVslk nuevo();
    // The example workspace: branches, sales orders, a script and four saved queries.
    static ProyectoVslk demo();

    // Reads a document: version required and equal to 1, the other members optional but
    // never null, a member named twice refused, a table named twice kept as the later one;
    // every table normalised.
    static std::expected<ProyectoVslk, ErrorTabla> desde_json(std::string_view texto);
    static std::expected<ProyectoVslk, ErrorTabla> cargar_archivo(const std::filesystem::path& ruta);

    // The document text: six members in fixed order, two-blank indent, no final line feed.
    std::expected<std::string, ErrorTabla> a_json() const;
    // Creates the missing folders and writes the document atomically: a failed save leaves
    // the previous file as it was.
    std::expected<void, ErrorTabla> guardar_archivo(const std::filesystem::path& ruta) const;

    friend bool operator==(const ProyectoVslk&, const ProyectoVslk&) = default;
};

// The saved query record, for documents that embed it.
void serializar(const ConsultaGuardada& c, tabro::json::Escritor& e);
bool deserializar(tabro::json::Lector& l, ConsultaGuardada& c);

// The starter script of a blank workspace.
std::string_view script_inicial_vslk();

}  // namespace sulko
